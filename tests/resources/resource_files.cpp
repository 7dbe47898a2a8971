/*
 * Builds complete Project files in memory for the resource tests and runs them through the shipped
 * filter. FixedMetaFile and FixFixFile each turn a plain description into the streams of one
 * storage layout, and both end in WithPropertySets, which adds the property sets and writes the
 * compound file. While a builder runs, the current size of a data stream serves as the offset
 * noted in a slot, entry or reference, so that offset has to be taken before the bytes it points
 * at are appended. ReadProject takes the finished bytes back in, and Resources and Column pick the
 * delivered values out of its result.
 */
#include "tests/resources/resource_files.h"

#include <bit>
#include <stdexcept>

#include "host/services/storage.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/compound.h"
#include "tests/fixtures/large_project.h"
#include "tests/fixtures/property_sets.h"

namespace mpp::testing {

using fixtures::Bytes;
using fixtures::Node;
using fixtures::Storage;
using fixtures::Stream;

namespace {

std::vector<uint8_t> Utf16(const std::u16string& text, bool nul) {
    Bytes b;
    b.utf16(text, nul);
    return b;
}

// The root storage's name is derived from file_id, so this must be the same FileId the project
// nodes were laid out for; otherwise name and record layout disagree.
std::vector<uint8_t> WithPropertySets(uint16_t file_id, std::vector<Node> project) {
    std::vector<Node> top = {
        fixtures::SummaryInformationStream({fixtures::LpstrProperty(fixtures::kPidTitle, "Plan")}),
        fixtures::DocumentSummaryInformationStream({}),
        Storage(fixtures::RootStorageName(file_id), std::move(project)),
    };
    return fixtures::WriteCompound(fixtures::Root(top));
}

// ---- FixedMeta ---------------------------------------------------------------------------------

constexpr uint32_t kResourceFirstSlot = 53;
// The header takes 16 bytes and slot 0 the next 37, which puts the first resource's slot at 16 +
// 37 = 53, the second's at 90, and resource i's at 53 + 37 * i.
constexpr uint32_t kResourceSlotSize = 37;

// FixedData record of FileId 1224, 1226, 1228 (188 bytes; 172 without the baselines) or 1233
// (172 bytes).
std::vector<uint8_t> FixedDataRecord(const FmResource& r, uint16_t file_id, bool baselines) {
    Bytes b;
    // This version has a field order of its own and no place for the baselines, so the baselines
    // argument has no effect here. The kind word, regular work and overtime work of r are not
    // written either: a test that sets them for FileId 1233 changes nothing in the file.
    if (file_id == 1233) {
        b.u32(r.id)
            .u32(r.unique_id)  // ID first in this version
            .f64(r.units)
            .f64(r.standard_rate)
            .f64(r.overtime_rate)
            .f64(0)  // actual cost
            .f64(r.cost)
            .f64(r.work)
            .f64(r.actual_work)
            .f64(0)  // overtime work
            .f64(r.cost_per_use)
            .u8(r.accrual)
            .u8(0)
            .f64(0)  // remaining cost
            .f64(r.remaining_work)
            .f64(r.peak)
            .f64(0)
            .f64(0)
            .f64(0)
            .f64(0)
            .f64(0)  // regular work … actual overtime cost
            .f64(r.remaining_overtime_cost)
            .at(154)
            .u32(r.calendar_id)
            .u16(0)
            .u16(r.date1)
            .u16(0)
            .u16(r.date2)
            .u32(0)
            .at(170)
            .u8(r.non_work)
            .u8(0);
        // The eight-byte fields run up to offset 154, the calendar ID and dates fill 154 to 170,
        // and two single bytes complete the 172. A field added or widened above shifts what
        // follows it and breaks these positions.
        b.at(172);
        return b;
    }
    b.u32(r.unique_id)
        .u32(r.id)
        .u32(r.kind_word)
        .u8(r.accrual)
        .u8(0)
        .u8(r.non_work)
        .u8(0)
        .u32(r.calendar_id)
        .u16(0)
        .u16(r.date1)
        .u16(0)
        .u16(r.date2)
        .f64(r.standard_rate)
        .f64(r.overtime_rate)
        .f64(r.units)
        .f64(r.work)
        .f64(r.actual_work);
    // Leaving out the baselines moves the later fields, not just the end. Overtime work sits at 76
    // with baselines and at 68 without; peak, which comes before the baseline cost, at 124 or 116;
    // remaining overtime cost, after both, at 180 or 164.
    if (baselines) b.f64(r.baseline_work);
    b.f64(r.overtime_work)
        .f64(r.cost_per_use)
        .f64(r.remaining_work)
        .f64(r.regular_work)
        .f64(0)
        .f64(0)  // actual and remaining overtime work
        .f64(r.peak)
        .f64(0)  // actual cost
        .f64(r.cost);
    if (baselines) b.f64(r.baseline_cost);
    b.f64(0)
        .f64(0)
        .f64(0)  // remaining, overtime and actual overtime cost
        .f64(r.remaining_overtime_cost);
    b.at(baselines ? 188 : 172);
    return b;
}

std::vector<Node> ResourceStorage(const FmProject& p) {
    const bool old_form = p.file_id == 1224;
    Bytes meta, data, var_meta, var2, fixed2_meta, fixed2_data;
    // The header's slot count counts from 16 on: one slot before the first resource's.
    meta.pad_to(8).u32(static_cast<uint32_t>(p.resources.size() + 1)).pad_to(kResourceFirstSlot);
    var2.u32(0);  // no item at offset 0
    // Entries are collected first and written after the loop, because "VarMeta" carries their
    // number in its header, ahead of the entries themselves.
    struct Entry {
        uint32_t unique_id;
        uint32_t offset;
        uint16_t type;
    };
    std::vector<Entry> entries;
    // A size set by the test wins over the FileId's default. It has to be at least 36, since the
    // booking flags are written at byte 35 of the slot.
    const uint32_t fixed2_slot = p.fixed2_slot != 0 ? p.fixed2_slot : p.file_id == 1226 ? 49 : 50;
    fixed2_meta.pad_to(8).u32(static_cast<uint32_t>(p.resources.size() + 1)).pad_to(16);
    // "Fixed2Data": 40-byte entries in slot order, a GUID and 24 bytes; the first slot's (item 0,
    // no resource) at 0.
    constexpr size_t kFixed2Entry = 40;
    // With the first 40 bytes taken by item 0, the GUID of resource i lies at 40 * (i + 1): 40 for
    // the first, 80 for the second.
    fixed2_data.zeros(kFixed2Entry);
    for (size_t i = 0; i < p.resources.size(); ++i) {
        const FmResource& r = p.resources[i];
        Bytes slot;
        slot.u32(r.slot_flags)
            .u32(static_cast<uint32_t>(data.size()))  // record offset in "FixedData"
            .u32(r.flags2)
            .u16(r.flags3)
            .u32(0)  // word 14
            .pad_to(kResourceSlotSize);
        std::vector<uint8_t> slot_bytes = slot;
        // Applied after the regular fields, so a test can overwrite any byte of the slot, the
        // flags and the record offset included. An offset of 37 or more throws std::out_of_range
        // instead of lengthening the slot, which would shift all later ones.
        for (auto [at, value] : r.slot_bytes) slot_bytes.at(at) = value;
        meta.raw(slot_bytes);
        data.raw(FixedDataRecord(r, p.file_id, !p.saved_by_2013));
        std::vector<Item> items = r.items;
        // Goes into the copy of the item list, leaving the caller's project untouched, and before
        // the loop, so that the code shift below applies to it as well.
        if (old_form) items.push_back({0x8F00, Bytes().u32(0).u32(0)});
        for (const Item& item : items) {
            const uint16_t type = static_cast<uint16_t>(item.type + (old_form && p.saved_by_2013 ? 0x200 : 0));
            // The offset is that of the size word, not of the data after it. The first item is
            // therefore at 4, and if it holds 10 bytes the next one is at 4 + 4 + 10 = 18.
            entries.push_back({r.unique_id, static_cast<uint32_t>(var2.size()), type});
            var2.u32(static_cast<uint32_t>(item.data.size())).raw(item.data);
        }
        // Second fixed part, slot item number i + 1.
        const size_t at = 16 + (i + 1) * fixed2_slot;
        // With 50-byte slots the first resource's slot starts at 16 + 50 = 66; padding up to there
        // leaves item 0 as zeros. Kind flags end up at byte 8 of the slot and booking flags at
        // byte 35.
        fixed2_meta.pad_to(at)
            .u32(0)
            .u32(static_cast<uint32_t>(fixed2_data.size()))  // GUID offset
            .u8(r.kind_flags)
            .pad_to(at + 35)
            .u8(r.booking_flags)
            .pad_to(at + fixed2_slot);
        if (r.guid.empty())
            fixed2_data.zeros(16);
        else
            fixed2_data.guid(r.guid);
        fixed2_data.zeros(kFixed2Entry - 16);
    }
    // Without resources the stream is just the 16-byte header, shorter than one slot, and stepping
    // back a whole slot from its end would leave the buffer.
    if (!p.resources.empty()) {
        const std::vector<uint8_t> written = fixed2_meta;
        const std::vector<uint8_t> last(written.end() - fixed2_slot, written.end());
        // The header's count was written earlier and stays as it is, so these copies lie beyond
        // the counted slots.
        for (uint32_t i = 0; i < p.fixed2_leftover; ++i) fixed2_meta.raw(last);
    }
    if (old_form) {
        var_meta.pad_to(8).u32(static_cast<uint32_t>(entries.size())).pad_to(24);
        // An entry takes 8 bytes here and 12 in the other form, with type and offset in swapped
        // order. The unique ID has only 16 bits, so IDs in a FileId 1224 project must stay below
        // 65536 to remain distinct.
        for (const Entry& e : entries) var_meta.u16(static_cast<uint16_t>(e.unique_id)).u16(e.type).u32(e.offset);
    } else {
        var_meta.pad_to(8).u32(static_cast<uint32_t>(entries.size())).pad_to(24);
        for (const Entry& e : entries) var_meta.u32(e.unique_id).u32(e.offset).u16(e.type).u16(0);
    }
    std::vector<Node> streams = {Stream("FixedMeta", meta), Stream("FixedData", data), Stream("VarMeta", var_meta),
                                 Stream("Var2Data", var2)};
    // The second fixed part is built for FileId 1224 too but dropped here, so kind flags, booking
    // flags and GUIDs have no effect in that version.
    if (!old_form) {
        streams.push_back(Stream("Fixed2Meta", fixed2_meta));
        streams.push_back(Stream("Fixed2Data", fixed2_data));
    }
    return streams;
}

std::vector<Node> CalendarStorage(const FmProject& p) {
    const bool old_form = p.file_id == 1224;
    Bytes meta, data, var_meta, var2;
    var2.u32(0);
    std::vector<std::pair<uint32_t, uint32_t>> names;  // key, offset
    // FileId 1224 gets no calendar count, only zeros up to the first slot at 56; the others carry
    // the count at 8 and start their slots at 16.
    if (old_form)
        meta.pad_to(56);
    else
        meta.pad_to(8).u32(static_cast<uint32_t>(p.calendars.size())).pad_to(16);
    for (const FmCalendar& c : p.calendars) {
        // Slots are 10 bytes long. Records take 8 bytes in FileId 1224 and 12 in the others, so
        // the second calendar's record offset is 8 or 12.
        meta.u32(0).u32(static_cast<uint32_t>(data.size())).u16(0);  // flags, record offset
        // A base calendar's base key is 0xFFFFFFFF in FileId 1226 and 1228, 0 in 1233 (base_key 0).
        if (old_form)
            data.u32(c.key).u32(c.base_key);
        else if (p.file_id == 1233)
            data.u32(c.base_key).u32(0).u32(c.key);
        else
            data.u32(c.key).u32(c.base_key == 0 ? 0xFFFFFFFF : c.base_key).u32(0);
        // A calendar without a name gets no entry at all, which is why the count in "VarMeta"
        // comes from names and can be lower than the number of calendars.
        if (!c.name.empty()) {
            names.push_back({c.key, static_cast<uint32_t>(var2.size())});
            std::vector<uint8_t> text = Utf16(c.name, true);
            // The size counts bytes and includes the terminating 0 unit: "Standard" gives 9 units,
            // so 18.
            var2.u32(static_cast<uint32_t>(text.size())).raw(text);
        }
    }
    var_meta.pad_to(8).u32(static_cast<uint32_t>(names.size())).pad_to(24);
    for (auto [key, offset] : names) {
        if (old_form)
            var_meta.u16(static_cast<uint16_t>(key)).u16(0x0100).u32(offset);
        else
            var_meta.u32(key).u32(offset).u16(1).u16(0);
    }
    std::vector<Node> streams = {Stream("FixedMeta", meta), Stream("FixedData", data), Stream("VarMeta", var_meta),
                                 Stream("Var2Data", var2)};
    if (!old_form) {
        // "Fixed2Meta": 16-byte header (slot count at 8), then 20-byte slots with the GUID's offset
        // at 4, one per calendar in "FixedMeta" order.
        Bytes fixed2_meta, fixed2_data;
        fixed2_meta.pad_to(8).u32(static_cast<uint32_t>(p.calendars.size())).pad_to(16);
        for (const FmCalendar& c : p.calendars) {
            fixed2_meta.u32(0).u32(static_cast<uint32_t>(fixed2_data.size())).zeros(12);
            if (c.guid.empty())
                fixed2_data.zeros(16);
            else
                fixed2_data.guid(c.guid);
        }
        streams.push_back(Stream("Fixed2Meta", fixed2_meta));
        streams.push_back(Stream("Fixed2Data", fixed2_data));
    }
    return streams;
}

// ---- FixFix ------------------------------------------------------------------------------------

// "FixDeferFix   0" being written: chains of 36-byte blocks, each a link and 32 bytes of data.
class Chains {
public:
    Chains() { bytes_.zeros(4); }  // no chain starts at 0
    // Appends a chain holding payload; returns its reference (the complement of its offset).
    uint32_t Add(const std::vector<uint8_t>& payload) {
        // The length word is part of the chained data and uses up 4 of the first block's 32 bytes.
        // A payload of 16 bytes fits one block; one of 40 makes 44 bytes and takes two. An empty
        // payload still gets a block, for its length.
        std::vector<uint8_t> data = Bytes().u32(static_cast<uint32_t>(payload.size()));
        data.insert(data.end(), payload.begin(), payload.end());
        const uint32_t start = static_cast<uint32_t>(bytes_.size());
        for (size_t at = 0; at < data.size(); at += 32) {
            const size_t block = bytes_.size();
            // The last block has a link as well, to the place where the next chain would start, so
            // the end of a payload follows from its length word and not from the links.
            bytes_.u32(static_cast<uint32_t>(block + 36));  // the next block follows
            for (size_t k = at; k < at + 32; ++k) bytes_.u8(k < data.size() ? data[k] : 0);
        }
        // The first chain starts at 4 and has the reference 0xFFFFFFFB. An offset of 0 would give
        // 0xFFFFFFFF, which is written elsewhere to mean no text.
        return ~start;
    }
    uint32_t AddText(const std::u16string& text) { return Add(Utf16(text, false)); }
    std::vector<uint8_t> bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

}  // namespace

Item TextItem(uint16_t type, const std::u16string& text) { return {type, Utf16(text, true)}; }
Item DoubleItem(uint16_t type, double v) { return {type, Bytes().f64(v)}; }
Item U32Item(uint16_t type, uint32_t v) { return {type, Bytes().u32(v)}; }
// The parameters are day first, the stored words time first.
Item DayItem(uint16_t type, uint16_t day, uint16_t time) { return {type, Bytes().u16(time).u16(day)}; }

Item HyperlinkItem(uint16_t type, const std::u16string& text, const std::u16string& address,
                   const std::u16string& sub_address) {
    Bytes b;
    b.u32(0).zeros(8);  // total size (filled in below), 8 bytes not used
    uint32_t kind = 0;
    // Each part has a 12-byte head with its size in bytes and its number (0 text, 1 address, 2
    // sub-address). Empty parts keep their head, so the smallest item is 12 + 3 * 12 = 48 bytes.
    for (const std::u16string* part : {&text, &address, &sub_address}) {
        std::vector<uint8_t> units = Utf16(*part, false);
        b.u32(static_cast<uint32_t>(units.size())).u32(kind++).u32(0).raw(units);
    }
    // The total is known only now, and it counts the leading 12 bytes too.
    b.put_u32_at(0, static_cast<uint32_t>(b.size()));
    return {type, b};
}

// Takes the ID before the unique ID, the reverse of the field order in FfResource. The item list
// stays switched on, so the record refers to a list that is empty, not to none.
FfResource NamedFfResource(uint32_t id, uint32_t unique_id, const std::u16string& name) {
    FfResource r;
    r.id = id;
    r.unique_id = unique_id;
    r.name = name;
    return r;
}

// Assignments: "FixedMeta" slots of 34 bytes from 16 (flags, record offset), records of the
// unique ID, the task's and the resource's unique IDs, then by FileId the units, the start and
// finish (u16 time of day, u16 day) actual work and work.
struct AssignmentOffsets {
    // Byte offsets within a record, apart from size, which is the record's length. Start and
    // finish give the time word; the day word is 2 bytes further on.
    uint32_t size, units, start, finish, actual_work, work;
};

AssignmentOffsets AssignmentOffsetsOf(uint16_t file_id) {
    switch (file_id) {
        case 1233: return {110, 12, 52, 56, 28, 20};
        case 1228: return {110, 46, 12, 16, 62, 54};
        default: return {142, 54, 12, 16, 70, 62};
    }
}

std::vector<Node> AssignmentStorage(const FmProject& p) {
    const AssignmentOffsets at = AssignmentOffsetsOf(p.file_id);
    Bytes meta, data;
    meta.pad_to(8).u32(static_cast<uint32_t>(p.assignments.size())).pad_to(16);
    for (const FmAssignment& a : p.assignments) {
        const size_t slot = meta.size();
        meta.u32(1).u32(static_cast<uint32_t>(data.size())).pad_to(slot + 34);
        const size_t record = data.size();
        // The record is padded to full length first because the fields below are put into bytes
        // that already exist. In FileId 1228 the second record starts at 110, so its units go to
        // 110 + 46 = 156.
        data.u32(a.unique_id).u32(a.task_uid).u32(a.resource_uid).pad_to(record + at.size);
        // The bit pattern of the double is stored, not a converted integer, so fractions survive.
        data.put_u64_at(record + at.units, std::bit_cast<uint64_t>(a.units));
        data.put_u16_at(record + at.start, a.start_time).put_u16_at(record + at.start + 2, a.start_day);
        data.put_u16_at(record + at.finish, a.finish_time).put_u16_at(record + at.finish + 2, a.finish_day);
        data.put_u64_at(record + at.actual_work, std::bit_cast<uint64_t>(a.actual_work));
        data.put_u64_at(record + at.work, std::bit_cast<uint64_t>(a.work));
    }
    return {Stream("FixedMeta", meta), Stream("FixedData", data)};
}

std::vector<uint8_t> FixedMetaFile(const FmProject& project) {
    std::vector<Node> storages = {Storage("TBkndRsc", ResourceStorage(project))};
    // Depends on the flag, not on the list: a project without calendars still gets the storage,
    // with streams that hold no records. Assignments differ, as an empty list leaves their storage
    // out.
    if (project.calendar_streams) storages.push_back(Storage("TBkndCal", CalendarStorage(project)));
    if (!project.assignments.empty()) storages.push_back(Storage("TBkndAssn", AssignmentStorage(project)));
    return WithPropertySets(project.file_id, storages);
}

std::vector<uint8_t> FixFixFile(const FfProject& project) {
    Chains chains;
    Bytes records;
    records.pad_to(784);
    for (const FfResource& r : project.resources) {
        // One Chains object serves the names, item texts and lists of all resources, so its stream
        // is taken only after the loop.
        uint32_t name_ref = r.name.empty() ? 0 : chains.AddText(r.name);
        uint32_t list_ref = 0;
        if (r.item_list) {
            Bytes list;
            for (const FfItem& item : r.items) {
                std::vector<uint8_t> payload = item.payload;
                // Text and bytes replace a payload given directly, and bytes win if both are set.
                // What the list then holds is a 4-byte reference. These chains have to be added
                // before the list's own, because the list contains their references.
                if (!item.text.empty()) payload = Bytes().u32(chains.AddText(item.text));
                if (!item.bytes.empty())
                    payload = Bytes().u32(chains.Add(std::vector<uint8_t>(item.bytes.begin(), item.bytes.end())));
                list.u32(static_cast<uint32_t>(payload.size())).u32(item.type).raw(payload);
            }
            // An empty list still becomes a chain, of length 0, with a real reference; only
            // item_list = false leaves the 0.
            list_ref = chains.Add(list);
        }
        // Records are 196 bytes long, so the first is at 784, the second at 980, and the second's
        // name reference at 980 + 156 = 1136. No end record is added: a test that wants one puts
        // it into resources.
        const size_t at = records.size();
        records.u32(r.unique_id)
            .u32(r.id)
            .u32(r.flags2)
            .u32(r.flags_word)
            .u16(0)
            .u16(0)
            .u16(3)  // accrual code: prorated
            .u16(0)  // option code
            .u32(r.calendar_id)
            .u16(0)
            .u16(0xFFFF)
            .u16(0)
            .u16(0xFFFF)  // dates 1 and 2: none
            .f64(10)
            .f64(15)  // rates
            .u32(r.units)
            .u32(r.work)
            .u16(0)
            .u32(r.actual_work)
            .u16(0)
            .pad_to(at + 110)
            .u32(r.peak)
            .pad_to(at + 156)
            .u32(name_ref)
            .u32(0xFFFFFFFFu)  // text 1: none
            .pad_to(at + 192)
            .u32(list_ref);
        records.at(at + 196);
    }

    std::vector<Node> storages = {
        Storage("TBkndRsc", {Stream("FixFix   0", records), Stream("FixDeferFix   0", chains.bytes())})};
    if (project.calendar_list) {
        // The calendar storage has a "FixDeferFix   0" of its own, so its names need separate
        // chains; a reference from the resource chains would point into the wrong stream.
        Chains names;
        Bytes calendars;
        calendars.pad_to(108);
        for (const FfCalendar& c : project.calendars) {
            const size_t at = calendars.size();
            // The name reference lands at offset 20 of the 36-byte record. The base key is written
            // as given, without the replacement of 0 that CalendarStorage makes for some FileIds.
            calendars.u32(c.key).u32(c.base_key).zeros(12).u32(c.name.empty() ? 0 : names.AddText(c.name)).zeros(12);
            calendars.at(at + 36);
        }
        storages.push_back(
            Storage("TBkndCal", {Stream("FixFix   0", calendars), Stream("FixDeferFix   0", names.bytes())}));
    }
    return WithPropertySets(project.file_id, storages);
}

TableView Resources(const ReadBytes& read) { return TableView(read.resources()); }

std::vector<std::string> Column(const TableView& t, const std::string& name) {
    std::vector<std::string> out;
    for (size_t i = 0; i < t.rows(); ++i) out.push_back(t.Cell(i, name));
    return out;
}

ReadBytes ReadProject(const std::vector<uint8_t>& bytes, uint16_t file_id, uint64_t pause_every) {
    // Loaded on the first call and shared by the later ones. If loading throws, the static stays
    // uninitialized and the next call tries again.
    static std::unique_ptr<host::FilterLibrary> filter = [] {
        std::string error;
        auto loaded = host::FilterLibrary::Load(MPP_FILTER_PATH, &error);
        if (!loaded) throw std::runtime_error(error);
        return loaded;
    }();
    ReadBytes out;
    host::OpenError error{};
    std::string message;
    StorageObject* file = host::OpenCompoundBytes(bytes, "/tmp/resources.mpp", &error, &message);
    if (file == nullptr) throw std::runtime_error(message);
    host::ModelSink sink(&out.document);
    sink.set_pause_every(pause_every);
    // A run that ends in an error does not throw here: its result is returned in out.run for the
    // test to check, unlike a failure to load the filter or open the bytes.
    out.run = host::RunDocument(*filter, file, file_id, sink);
    sink.Finish();
    file->ops.Close(file);
    return out;
}

}  // namespace mpp::testing
