/*
 * Turns short descriptions of a project into the bytes of a compound file, runs the filter's
 * reading calls on them and hands back the task records it decoded. Two builders serve the two
 * storage forms: fixed records with chained blocks, and records located through slots that hold
 * their offsets. ReadTaskSection swaps in its own row callback, which copies the record state
 * before passing the row on to the normal output. That callback takes no context argument, so it
 * finds its target through file-level pointers that are set for the length of one read.
 * TaskRowFields works afterwards from the trace that the same harness collected.
 */
#include "filter/tasks/task_record.h"
#include "tests/tasks/reader_support.h"

#include <algorithm>
#include <cstring>

#include "filter/frame/entry_points.h"
#include "filter/sections/record_readers.h"
#include "filter/tasks/task_kind.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/compound.h"
#include "tests/fixtures/property_sets.h"

namespace mpp::testing {

using fixtures::Bytes;
using fixtures::Node;
using fixtures::Storage;
using fixtures::Stream;

std::vector<uint8_t> U16Bytes(uint16_t v) { return Bytes().u16(v); }
std::vector<uint8_t> U32Bytes(uint32_t v) { return Bytes().u32(v); }
std::vector<uint8_t> F64Bytes(double v) { return Bytes().f64(v); }

namespace {

// Grows the buffer when a patch runs past its end. Builders of fixed-size records therefore resize
// after patching, or a long patch would shift the records behind it.
void Put(std::vector<uint8_t>& bytes, const Patch& p) {
    if (p.at + p.bytes.size() > bytes.size()) bytes.resize(p.at + p.bytes.size());
    std::copy(p.bytes.begin(), p.bytes.end(), bytes.begin() + p.at);
}
void Put(std::vector<uint8_t>& bytes, uint32_t at, const std::vector<uint8_t>& v) { Put(bytes, Patch{at, v}); }

std::vector<uint8_t> Utf16Bytes(const std::u16string& s) { return Bytes().utf16(s, false); }

// The "Props" stream goes inside the project's root storage, beside the task storage. Empty props
// leave the stream out, which is how a test gets a file without a field map.
Node Document(const std::string& root, std::vector<Node> storages, const std::vector<uint8_t>& props) {
    if (!props.empty()) storages.push_back(Stream("Props", props));
    return fixtures::Root({
        fixtures::SummaryInformationStream({fixtures::LpstrProperty(fixtures::kPidTitle, "Plan")}),
        fixtures::DocumentSummaryInformationStream({}),
        Storage(root, std::move(storages)),
    });
}

// "FixDeferFix   0": chains of 36-byte blocks (a link, then 32 data bytes; the chain's data is
// its u32 length and its payload), laid one after another from offset 36 on.
class Chains {
public:
    // The 36 zero bytes in front keep offset 0 free, since a link of 0 marks the last block of a
    // chain.
    Chains() : bytes_(36, 0) {}
    // The chain reference (the complement of the chain's offset).
    uint32_t Add(const std::vector<uint8_t>& payload) {
        const uint32_t start = static_cast<uint32_t>(bytes_.size());
        std::vector<uint8_t> data = Bytes().u32(static_cast<uint32_t>(payload.size()));
        data.insert(data.end(), payload.begin(), payload.end());
        // Rounds up, and the length word alone already needs a block, so an empty payload still
        // gets one. A 40-byte payload makes 44 data bytes and (44 + 31) / 32 = 2 blocks.
        const size_t blocks = (data.size() + 31) / 32;
        for (size_t k = 0; k < blocks; ++k) {
            // Links are absolute offsets in the stream. A two-block chain starting at 36 has 72 in
            // its first block and 0 in its second.
            const uint32_t next = k + 1 < blocks ? start + static_cast<uint32_t>(36 * (k + 1)) : 0;
            std::vector<uint8_t> block = Bytes().u32(next);
            // Zeros fill the last block, so the next chain starts on a multiple of 36. With 44
            // data bytes the second block holds 12 of them and 20 zeros.
            for (size_t i = 0; i < 32; ++i) block.push_back(32 * k + i < data.size() ? data[32 * k + i] : 0);
            bytes_.insert(bytes_.end(), block.begin(), block.end());
        }
        // A chain at offset 36 gives 0xFFFFFFDB. A record field left at 0 therefore differs from
        // the reference to any chain made here.
        return ~start;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Project 2010 and 2013 share the default name, so the two differ by file ID and record layout,
// not by root storage.
std::string IndexedRoot(uint16_t file_id) {
    switch (file_id) {
        case MPP_FILEID_PROJECT2000: return "   19";
        case MPP_FILEID_PROJECT2007: return "   112";
        default: return "   114";
    }
}

constexpr uint32_t kStubSize = 16;
constexpr uint32_t kStubs = 3;  // the placeholder slots before the summary task's
// Slots count from 0, so the summary task's number equals the number of stubs before it, and task
// i has slot i + 4. Changing kStubs means changing this too.
constexpr uint32_t kSummarySlot = 3;
constexpr uint32_t kSlotSize = 47;

uint32_t RecordSize(const IndexedProject& p, const IndexedTask& t) { return t.placeholder ? kStubSize : p.record_size; }

}  // namespace

// For comparing ASCII names in tests: a code unit from 0x80 up becomes one '?', so a surrogate
// pair gives two.
std::string Utf8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// ---- FixFix ------------------------------------------------------------------------------------

std::vector<uint8_t> FixFixProjectFile(const FixFixProject& project) {
    const bool long_records = project.record_size == 366;
    const uint32_t first = long_records ? 1464 : 1264;
    const uint32_t name_at = 264, items_at = long_records ? 362 : 312;
    Chains chains;
    // The project summary task's record stands just before the first task's; the layout word at
    // 1236 lies within it.
    constexpr uint32_t kLayoutWord = 1236;
    // The summary record is placed backwards from the first task: 1264 - 316 = 948, or 1464 - 366
    // = 1098. The tasks then follow without a gap.
    const uint32_t summary_at = first - project.record_size;
    std::vector<uint8_t> records = Bytes().pad_to(summary_at);
    std::vector<FixFixTask> tasks = {{.id = 0, .unique_id = 0, .level = 0, .name = u"Project"}};
    // Within the record the layout word is at 1236 - 948 = 288 or 1236 - 1098 = 138. It goes in
    // before the caller's summary patches, so one of those can replace it.
    tasks[0].record.push_back({kLayoutWord - summary_at, U16Bytes(long_records ? 0 : 7)});
    tasks[0].record.insert(tasks[0].record.end(), project.summary_record.begin(), project.summary_record.end());
    tasks.insert(tasks.end(), project.tasks.begin(), project.tasks.end());
    for (const FixFixTask& t : tasks) {
        std::vector<uint8_t> r(project.record_size, 0);
        Put(r, 0, U32Bytes(t.unique_id));
        Put(r, 4, U32Bytes(t.id));
        Put(r, 48, U16Bytes(t.level));
        // Counted from the end because the sizes differ: offset 286 in 316-byte records, 336 in
        // 366-byte ones.
        r[project.record_size - 30] = 0xFF;  // status byte of a task record
        // A task without a name gets no chain and its reference stays 0, unless a patch sets it.
        if (!t.name.empty()) Put(r, name_at, U32Bytes(chains.Add(Utf16Bytes(t.name))));
        if (t.item_type != 0) Put(r, items_at, U32Bytes(chains.Add(Bytes().u32(2).u32(t.item_type).u16(t.item_value))));
        // The caller's patches come last and win over the fields set above. The resize after them
        // drops whatever lies beyond the record.
        for (const Patch& p : t.record) Put(r, p);
        r.resize(project.record_size);
        records.insert(records.end(), r.begin(), r.end());
    }
    std::vector<Node> storages = {
        Storage("TBkndTask", {Stream("FixFix   0", records), Stream("FixDeferFix   0", chains.bytes())})};
    // Without calendar records the whole storage is left out, which is the "no calendar list"
    // case. Otherwise the records start at offset 108.
    if (!project.calendar_records.empty()) {
        std::vector<uint8_t> calendars = Bytes().pad_to(108);
        calendars.insert(calendars.end(), project.calendar_records.begin(), project.calendar_records.end());
        storages.push_back(Storage("TBkndCal", {Stream("FixFix   0", calendars)}));
    }
    return fixtures::WriteCompound(Document("   1", storages, project.props));
}

// ---- FixedMeta ---------------------------------------------------------------------------------

uint32_t IndexedRecordOffset(const IndexedProject& project, size_t i) {
    // After the stubs and the summary record.
    uint32_t at = kStubs * kStubSize + (project.summary_space != 0 ? project.summary_space : project.record_size);
    // Must add up the same sizes as the loop that writes "FixedData", because the slots point
    // here. With 264-byte records the first task is at 48 + 264 = 312, or at 48 + 206 = 254 when
    // the summary has 206 bytes. The index must be that of an existing task.
    for (size_t k = 0; k < i; ++k) at += project.tasks[k].gap_before + RecordSize(project, project.tasks[k]);
    return at + project.tasks[i].gap_before;
}

// The streams are tied together by number: slot n of "FixedMeta" and entry n of "Fixed2Meta"
// belong to the same task, while names are found by unique ID. "FixedData" comes first since the
// header of "FixedMeta" records its length.
std::vector<uint8_t> IndexedProjectFile(const IndexedProject& project) {
    const bool id_first = project.file_id == MPP_FILEID_PROJECT2013;
    const uint32_t slots = kSummarySlot + 1 + static_cast<uint32_t>(project.tasks.size());

    // "FixedData": the stubs, the summary task's record, the tasks' records.
    std::vector<uint8_t> data;
    for (uint32_t i = 0; i < kStubs; ++i) {
        std::vector<uint8_t> stub = Bytes().u16(static_cast<uint16_t>(i)).u16(0xFFFF).zeros(12);
        data.insert(data.end(), stub.begin(), stub.end());
    }
    const uint32_t summary_bytes = project.summary_space != 0 ? project.summary_space : project.record_size;
    std::vector<uint8_t> summary(project.record_size, 0);
    for (const Patch& p : project.summary_record) Put(summary, p);
    // Patches are applied at full record size and then cut. With 264-byte records and a space of
    // 206, the last 58 bytes are lost and the next record begins where they would have been.
    summary.resize(summary_bytes);
    data.insert(data.end(), summary.begin(), summary.end());
    for (const IndexedTask& t : project.tasks) {
        // The filler is not zero, so a read that strays into the gap yields visible garbage
        // instead of plausible empty fields.
        data.insert(data.end(), t.gap_before, 0xEE);
        std::vector<uint8_t> r(RecordSize(project, t), 0);
        // Project 2013 records begin with the ID and then the unique ID. Placeholders keep the
        // other order there as well.
        const bool this_id_first = id_first && !t.placeholder;
        Put(r, 0, U32Bytes(this_id_first ? t.id : t.unique_id));
        Put(r, 4, U32Bytes(this_id_first ? t.unique_id : t.id));
        for (const Patch& p : t.record) Put(r, p);
        r.resize(RecordSize(project, t));
        data.insert(data.end(), r.begin(), r.end());
    }
    // Zero keeps the last record whole. With two 206-byte tasks the last starts at 48 + 206 + 206
    // = 460, so a cut of 158 leaves a stream of 618 bytes.
    if (project.last_record_bytes != 0 && !project.tasks.empty())
        data.resize(IndexedRecordOffset(project, project.tasks.size() - 1) + project.last_record_bytes);

    // "FixedMeta": the header and one slot per record.
    const uint32_t counted = project.counted_tasks == IndexedProject::kEveryTask
                                 ? slots
                                 : kSummarySlot + 1 +
                                       std::min(project.counted_tasks, static_cast<uint32_t>(project.tasks.size()));
    // The count at offset 8 can be lower than the number of slots that follow: the surplus slots
    // are still written, so a test can see whether the reader stops at the count.
    std::vector<uint8_t> meta = Bytes().u32(0).u32(0).u32(counted).u32(static_cast<uint32_t>(data.size()));
    meta.resize(16 + slots * kSlotSize, 0);
    // Fills the first 18 bytes of a slot: flags at 0, offset at 4, flags2 at 8, the 16-bit flags3
    // at 12 and word14 at 14. The rest stays zero until a task's own patches reach it.
    auto slot = [&](uint32_t n, uint32_t flags, uint32_t offset, uint32_t flags2, uint16_t flags3, uint32_t word14) {
        const uint32_t at = 16 + n * kSlotSize;
        Put(meta, at, Bytes().u32(flags).u32(offset).u32(flags2).u16(flags3).u32(word14));
    };
    for (uint32_t i = 0; i < kStubs; ++i) slot(i, 0x4, i * kStubSize, 0x4, 0, 0);
    slot(kSummarySlot, 0x10000, kStubs * kStubSize, 0, 0, 0);
    for (size_t i = 0; i < project.tasks.size(); ++i) {
        const IndexedTask& t = project.tasks[i];
        const uint32_t n = kSummarySlot + 1 + static_cast<uint32_t>(i);
        // A placeholder has bit 0x4 set and keeps just bit 0x2 of the flags the test asked for.
        const uint32_t flags = t.placeholder ? 0x4 | (t.slot_flags & 0x2) : t.slot_flags;
        slot(n, flags, IndexedRecordOffset(project, i), t.flags2, t.flags3, t.word14);
        for (const Patch& p : t.slot) Put(meta, 16 + n * kSlotSize + p.at, p.bytes);
    }
    meta.resize(16 + slots * kSlotSize);

    // "VarMeta" and "Var2Data": the names.
    std::vector<uint8_t> var2 = Bytes().u32(0);
    std::vector<std::pair<uint32_t, uint32_t>> names;  // unique ID, offset
    auto add_name = [&](uint32_t unique_id, const std::u16string& name) {
        if (name.empty()) return;
        // Offsets start at 4, after the leading word. "Project" takes a length of 14 bytes plus
        // its text, which puts the next name at 4 + 4 + 14 = 22.
        names.push_back({unique_id, static_cast<uint32_t>(var2.size())});
        std::vector<uint8_t> item = Bytes().u32(static_cast<uint32_t>(2 * name.size())).utf16(name, false);
        var2.insert(var2.end(), item.begin(), item.end());
    };
    add_name(0, u"Project");
    for (const IndexedTask& t : project.tasks)
        if (!t.placeholder) add_name(t.unique_id, t.name);
    Bytes var_meta;
    // Project 2000 entries take 8 bytes with a 16-bit unique ID, the later ones 12 bytes with a
    // 32-bit one. In the short form an ID of 65536 would wrap to 0, the summary task's.
    if (project.file_id == MPP_FILEID_PROJECT2000) {
        var_meta.u32(0).u32(0).u32(static_cast<uint32_t>(names.size())).u32(0).u32(0).u32(0);  // the count at 8
        for (const auto& [unique_id, offset] : names)
            var_meta.u16(static_cast<uint16_t>(unique_id)).u16(0x0B00).u32(offset);
    } else {
        var_meta.u32(0).u32(0).u32(static_cast<uint32_t>(names.size())).u32(0).u32(0).u32(0);
        for (const auto& [unique_id, offset] : names) var_meta.u32(unique_id).u32(offset).u16(14).u16(0);
    }

    // "Fixed2Meta" and "Fixed2Data": a 64-byte entry per slot, beginning with a GUID whose bytes
    // are all the slot's number.
    const uint32_t fixed2_slot = project.file_id == MPP_FILEID_PROJECT2007 ? 86 : 93;
    constexpr uint32_t kFixed2Entry = 64;
    std::vector<uint8_t> fixed2_meta = Bytes().u32(0).u32(0).u32(slots).u32(0);
    std::vector<uint8_t> fixed2_data;
    for (uint32_t n = 0; n < slots; ++n) {
        std::vector<uint8_t> s(fixed2_slot, 0);
        Put(s, 4, U32Bytes(kFixed2Entry * n));
        std::vector<uint8_t> entry(kFixed2Entry, static_cast<uint8_t>(n));
        std::fill(entry.begin() + 16, entry.end(), 0);
        if (n > kSummarySlot) {
            const IndexedTask& t = project.tasks[n - kSummarySlot - 1];
            // Nothing trims these two buffers afterwards, so patches must fit: growth would move
            // the later entries off their 64 * n offsets. A manual schedule of 14 bytes at 50 ends
            // exactly at 64.
            for (const Patch& p : t.fixed2_slot) Put(s, p);
            for (const Patch& p : t.fixed2_entry) Put(entry, p);
        }
        fixed2_meta.insert(fixed2_meta.end(), s.begin(), s.end());
        fixed2_data.insert(fixed2_data.end(), entry.begin(), entry.end());
    }

    return fixtures::WriteCompound(Document(
        IndexedRoot(project.file_id),
        {Storage("TBkndTask",
                 {Stream("FixedMeta", meta), Stream("FixedData", data), Stream("VarMeta", var_meta),
                  Stream("Var2Data", var2), Stream("Fixed2Meta", fixed2_meta), Stream("Fixed2Data", fixed2_data)})},
        project.props));
}

// ---- Reading -----------------------------------------------------------------------------------

namespace {

// These point at locals of the running ReadTaskSection, so reads must not be nested or run in
// parallel.
TaskSection* g_section = nullptr;
TaskRowHook g_on_row = nullptr;
void* g_row_context = nullptr;
const RecordKindOps* g_tasks = nullptr;  // the task descriptor the read calls use

const RecordKindOps& CapturingKinds(RecordKind kind) { return kind == kRecordTask ? *g_tasks : KindOps(kind); }

void CaptureTaskRow(ProcState* ps) {
    ReadTask t;
    // A bytewise copy, so the name inside it is still a handle into the filter's state. The text
    // is copied out separately below while that handle is current.
    std::memcpy(static_cast<void*>(&t.record), &mpp::StateOf<mpp::TaskRecord>(ps), sizeof t.record);
    const HandleBuffer& name = mpp::StateOf<mpp::TaskRecord>(ps).name;
    for (uint32_t i = 0; name.handle != 0 && i < name.count && name.units[i] != 0; ++i)
        t.name.push_back(static_cast<char16_t>(name.units[i]));
    g_section->tasks.push_back(t);
    // The hook runs between capture and output: what it changes in the state can reach the emitted
    // row but not the captured copy.
    if (g_on_row != nullptr) g_on_row(ps, g_row_context);
    EmitTaskRow(ps);
}

}  // namespace

TaskSection ReadTaskSection(Harness& h, const std::vector<uint8_t>& file, uint16_t file_id, bool pause,
                            TaskRowHook on_row, void* context) {
    TaskSection out;
    if (h.Open(file, file_id) != 0) {
        out.fatal = true;
        return out;
    }
    h.trace().set_record_answer(pause ? 1 : 0);
    // A copy of the real descriptor with one callback replaced, so decoding and navigation stay
    // those of the filter.
    RecordKindOps tasks = kTaskKind;
    tasks.emit_row = &CaptureTaskRow;
    g_tasks = &tasks;
    const ReadSections readers = {.summary = StreamSections().summary, .kind = &CapturingKinds};
    g_section = &out;
    g_on_row = on_row;
    g_row_context = context;
    host::Session& session = h.session();
    ProcState* ps = h.ps();
    size_t tasks_from = 0;  // the trace line where the task section was announced
    // The limits of 6 sections and 100000 reads per section turn a reader that makes no progress
    // into a failed expectation instead of a hang.
    for (int s = 0; s < 6 && !session.document_ended && !out.ended && !out.fatal; ++s) {
        session.section_ended = false;
        if (!h.Guard([&] { VwStreamSection(0, ps); })) out.fatal = true;
        if (ps->resume.head.summary_done && tasks_from == 0) tasks_from = h.trace().lines().size();
        for (int r = 0; r < 100000 && !out.fatal && !session.section_ended && !session.document_ended; ++r) {
            // Sampled before the call, so the read during which the summary becomes done is not
            // counted as a task read.
            const bool reading_tasks = ps->resume.head.summary_done != 0;
            if (!h.Guard([&] { ReadRecords(readers, ps); })) out.fatal = true;
            if (reading_tasks) ++out.read_calls;
        }
        if (ps->resume.head.kind_done[kRecordTask]) out.ended = true;
    }
    // The section and the descriptor are locals about to go out of scope, so no pointer to them
    // may remain.
    g_section = nullptr;
    g_on_row = nullptr;
    g_tasks = nullptr;
    const std::vector<std::string>& lines = h.trace().lines();
    for (size_t i = tasks_from; i < lines.size(); ++i)
        if (lines[i].rfind("5 Break 5", 0) == 0) ++out.record_breaks;
    return out;
}

// Row 0 is the summary task's when the file has one, as those built here do. Trace lines that
// belong to one field are joined with " | ".
std::vector<std::string> TaskRowFields(Harness& h, size_t n) {
    std::vector<std::string> fields;
    std::string field;
    bool in_tasks = false, in_rows = false;
    size_t row = 0;
    for (const std::string& line : h.trace().lines()) {
        if (line.find("SectionName") != std::string::npos) in_tasks = line.find("\"Tasks\"") != std::string::npos;
        if (!in_tasks) continue;
        if (line == "17 FieldsEnd") {
            in_rows = true;
            continue;
        }
        if (!in_rows) continue;
        if (line.rfind("5 Break 5", 0) == 0) {
            // Compares before counting, so the break that closes row n ends the search, and breaks
            // of earlier rows just move on.
            if (row++ == n) break;
            fields.clear();
        } else if (line == "2 Special 0xd") {
            // An empty field is kept as an empty string, so an index into the result remains the
            // column's number.
            if (row == n) fields.push_back(field);
            field.clear();
        } else if (row == n) {
            field += (field.empty() ? "" : " | ") + line;
        }
    }
    return fields;
}

// Steps through the first section with a single read and then announces the next, using the
// filter's own readers. The test can then drive the task functions by hand, and no rows are
// captured.
bool AnnounceTasks(Harness& h, const std::vector<uint8_t>& file, uint16_t file_id) {
    if (h.Open(file, file_id) != 0) return false;
    ProcState* ps = h.ps();
    return h.Guard([&] {
        VwStreamSection(0, ps);
        VwStreamRead(0, ps);
        VwStreamSection(0, ps);
    });
}

}  // namespace mpp::testing
