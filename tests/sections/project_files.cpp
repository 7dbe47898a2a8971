#include "tests/sections/project_files.h"

#include "filter/frame/entry_points.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/property_sets.h"

namespace mpp::testing {

using fixtures::Bytes;
using fixtures::Node;
using fixtures::Storage;
using fixtures::Stream;

namespace {

// Slot flags: 1 passes every kind's mask; 2 is masked off for all three kinds.
constexpr uint32_t kUsableSlot = 1;
constexpr uint32_t kMaskedSlot = 2;

// A FixedMeta directory of one slot at first_slot (its record at offset 0 of "FixedData"),
// followed by slot_tail further bytes.
std::vector<uint8_t> FixedMeta(uint32_t first_slot, uint32_t slot_size, bool usable) {
    Bytes b;
    b.pad_to(8)
        .u32((first_slot - 16) / slot_size + 1)  // header: the slot count, from 16 on
        .pad_to(first_slot)
        .u32(usable ? kUsableSlot : kMaskedSlot)  // slot flags
        .u32(0)                                   // record offset in "FixedData"
        .u32(0)                                   // flags2
        .u16(0)                                   // flags3
        .u32(0)                                   // word14
        .pad_to(first_slot + slot_size)
        .u32(0);  // the assignments' extra word lies in the next slot
    return b;
}

// A "FixedData" record whose two leading words (ID and unique ID in either order) are 1; for an
// assignment (unique ID, task unique ID) followed by the resource's unique ID.
std::vector<uint8_t> FixedData(uint32_t third_word = 0) { return Bytes().u32(1).u32(1).u32(third_word).zeros(188); }

// Six header words, the entry count (the third) 0; Project 2000's entries would follow from
// offset 24 as well.
std::vector<uint8_t> VarMeta() { return Bytes().zeros(24); }

struct FixedMetaKind {
    const char* storage;
    uint32_t first_slot;
    uint32_t slot_size;
    bool second_fixed_part;
};
constexpr FixedMetaKind kTasks = {"TBkndTask", 204, 47, true};
constexpr FixedMetaKind kResources = {"TBkndRsc", 53, 37, true};
constexpr FixedMetaKind kAssignments = {"TBkndAssn", 16, 34, false};

// The task storage of a project that has no task but its summary task, laid out as Microsoft
// Project writes it: four slots in "FixedMeta", three for its leading 16-byte stubs and the last
// for the summary task's record (its first word 0), which reaches to the bound (the header's
// fourth word, the size of "FixedData"); a name item of unique ID 0 in the variable data.
void AddSummaryOnlyTasks(uint16_t file_id, const std::u16string& name, std::vector<Node>* project) {
    const uint32_t record_size = file_id == MPP_FILEID_PROJECT2013   ? 202
                                 : file_id == MPP_FILEID_PROJECT2010 ? 206
                                                                     : 264;
    constexpr uint32_t kSummaryAt = 48;
    const uint32_t data_size = kSummaryAt + record_size;
    Bytes meta;
    meta.u32(0).u32(0).u32(4).u32(data_size);  // header: the slot count, the "FixedData" bound
    Bytes data;
    for (uint32_t slot = 0; slot < 4; ++slot) {
        const uint32_t record = slot * 16;
        // Slot flags: 4 for the stubs, a record's for the summary task.
        meta.u32(slot == 3 ? 0x20000 : 4)
            .u32(record)
            .u32(slot == 3 ? 0x743 : 4)
            .u16(0)
            .u32(0)
            .pad_to(16 + 47 * (slot + 1));
        if (slot < 3) data.u32(0xFFFF0000u + slot).zeros(12);
    }
    data.zeros(record_size);  // the summary record: IDs 0, 0
    constexpr uint16_t kNameItem = 14;
    const std::vector<uint8_t> text = Bytes().utf16(name);
    const std::vector<uint8_t> var2 = Bytes().u32(0).u32(static_cast<uint32_t>(text.size())).raw(text);
    const uint32_t entries = name.empty() ? 0 : 1;
    // FileId 1224's directory entries are 8 bytes (low half of the unique ID, type, offset) and
    // name a task with type 0x0B00; the later ones' are 12 bytes (unique ID, offset, type).
    Bytes var_meta;
    var_meta.u32(0xFADFADBA).u32(0).u32(entries).u32(0).u32(0).u32(static_cast<uint32_t>(var2.size()));
    if (entries == 0)
        ;
    else if (file_id == MPP_FILEID_PROJECT2000)
        var_meta.u16(0).u16(0x0B00).u32(4);  // unique ID 0: its name
    else
        var_meta.u32(0).u32(4).u16(kNameItem).u16(0);
    project->push_back(Storage(
        "TBkndTask",
        {Stream("FixedMeta", meta), Stream("FixedData", data), Stream("VarMeta", var_meta), Stream("Var2Data", var2),
         Stream("Fixed2Meta", Bytes().pad_to(8).u32(1).u32(0)), Stream("Fixed2Data", Bytes().zeros(4))}));
}

void AddFixedMeta(const FixedMetaKind& kind, Records records, uint32_t third_word, std::vector<Node>* project) {
    if (records == Records::kAbsent) return;
    std::vector<Node> streams = {
        Stream("FixedMeta", FixedMeta(kind.first_slot, kind.slot_size, records != Records::kNone)),
        Stream("FixedData", FixedData(third_word)),
        Stream("Var2Data", Bytes().u32(0)),
    };
    if (records != Records::kNoVarMeta) streams.push_back(Stream("VarMeta", VarMeta()));
    if (kind.second_fixed_part) {
        // The header alone: its slot count (the third word) is 1, as a file's never is 0.
        streams.push_back(Stream("Fixed2Meta", Bytes().pad_to(8).u32(1).u32(0)));
        streams.push_back(Stream("Fixed2Data", Bytes().zeros(4)));
    }
    project->push_back(Storage(kind.storage, streams));
}

// TBkndTask "FixFix   0" of 316-byte records (the u16 at 1236 has its low three bits set), one
// record with ID 1; with indexed false its status byte keeps it out of the index.
std::vector<uint8_t> FixFixTasks(bool indexed) {
    constexpr uint32_t kFirst = 1264, kSize = 316;
    Bytes b;
    b.pad_to(1236)
        .u16(7)
        .pad_to(kFirst)
        .u32(1)  // unique ID
        .u32(1)  // ID
        .pad_to(kFirst + 272)
        .u32(0)  // must be 0 for the record to count
        .pad_to(kFirst + kSize - 30)
        .u8(indexed ? 0 : 1)  // status byte
        .pad_to(kFirst + kSize);
    return b;
}

std::vector<uint8_t> FixFixResources(uint32_t size) {
    Bytes b;
    b.pad_to(784);
    if (size >= 784 + 8) b.u32(1).u32(1);  // unique ID, ID
    if (b.size() < size) b.pad_to(size);
    std::vector<uint8_t> bytes = b;
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> FixFixAssignments(uint32_t resource_uid) {
    Bytes b;
    b.u32(1)  // key
        .pad_to(16)
        .u32(1)  // the task's unique ID
        .u32(resource_uid)
        .pad_to(200)
        .u32(0xFFFFFFFFu)  // no variable data (and not an empty slot)
        .u32(0xFFFFFFFFu)  // the next record's key ends the list
        .pad_to(408);
    return b;
}

void AddFixFix(const ProjectShape& shape, std::vector<Node>* project) {
    const std::vector<uint8_t> no_chains = Bytes().u32(0);
    if (shape.tasks != Records::kAbsent)
        project->push_back(Storage("TBkndTask", {Stream("FixFix   0", FixFixTasks(shape.tasks != Records::kNone)),
                                                 Stream("FixDeferFix   0", no_chains)}));
    if (shape.resources != Records::kAbsent)
        project->push_back(Storage("TBkndRsc", {Stream("FixFix   0", shape.fixfix_resources.empty()
                                                                         ? FixFixResources(shape.fixfix_resource_bytes)
                                                                         : shape.fixfix_resources),
                                                Stream("FixDeferFix   0", no_chains)}));
    if (shape.assignments != Records::kAbsent)
        project->push_back(Storage("TBkndAssn", {Stream("FixFix   0", FixFixAssignments(shape.assignment_resource_uid)),
                                                 Stream("FixDeferFix   0", no_chains)}));
    if (!shape.calendar_records.empty()) {
        std::vector<Node> calendars = {Stream("FixFix   0", shape.calendar_records)};
        if (!shape.calendar_names.empty()) calendars.push_back(Stream("FixDeferFix   0", shape.calendar_names));
        project->push_back(Storage("TBkndCal", calendars));
    }
}

}  // namespace

ProjectShape Shape(uint16_t file_id, Records tasks, Records resources, Records assignments) {
    ProjectShape s;
    s.file_id = file_id;
    s.tasks = tasks;
    s.resources = resources;
    s.assignments = assignments;
    return s;
}

int32_t OpenProject(Harness& h, const ProjectShape& shape) { return h.Open(ProjectFile(shape), shape.file_id); }

bool IsFixedMeta(uint16_t file_id) {
    return file_id == MPP_FILEID_PROJECT2000 || file_id == MPP_FILEID_PROJECT2007 ||
           file_id == MPP_FILEID_PROJECT2010 || file_id == MPP_FILEID_PROJECT2013;
}

std::string RootStorageName(uint16_t file_id) {
    switch (file_id) {
        case MPP_FILEID_PROJECT2000: return "   19";
        case MPP_FILEID_PROJECT2007: return "   112";
        case MPP_FILEID_PROJECT2010:
        case MPP_FILEID_PROJECT2013: return "   114";
        default: return "   1";
    }
}

std::vector<uint8_t> ProjectFile(const ProjectShape& shape) {
    std::vector<Node> project;
    if (IsFixedMeta(shape.file_id)) {
        if (shape.tasks == Records::kSummaryOnly)
            AddSummaryOnlyTasks(shape.file_id, shape.summary_name, &project);
        else
            AddFixedMeta(kTasks, shape.tasks, 0, &project);
        AddFixedMeta(kResources, shape.resources, 0, &project);
        AddFixedMeta(kAssignments, shape.assignments, shape.assignment_resource_uid, &project);
    } else {
        AddFixFix(shape, &project);
    }
    if (project.empty()) project.push_back(Storage("TBkndOutlCode", {}));
    std::vector<Node> top = {
        fixtures::SummaryInformationStream({fixtures::LpstrProperty(fixtures::kPidTitle, "Plan")}),
        fixtures::DocumentSummaryInformationStream({}),
        Storage(RootStorageName(shape.file_id), project),
    };
    if (!shape.view_var_meta.empty()) {
        // The second root storage: "   2" and the root storage's version suffix.
        std::string second = RootStorageName(shape.file_id);
        second[3] = '2';
        top.push_back(Storage(
            second, {Storage("CV_iew", {Stream("VarMeta", shape.view_var_meta), Stream("Var2Data", Bytes().u32(0))})}));
    }
    return fixtures::WriteCompound(fixtures::Root(top));
}

std::vector<uint8_t> CalendarRecords(const std::vector<CalendarRecord>& records) {
    Bytes b;
    b.pad_to(108);
    for (const CalendarRecord& r : records) {
        size_t start = b.size();
        b.u32(r.key)          // the calendar's key
            .u32(r.base_key)  // its base calendar's key
            .zeros(12)
            .u32(r.name_ref)  // ChainRef of its name
            .zeros(8)
            .u32(r.working_times_ref);
        b.at(start + 36);
    }
    return b;
}

std::vector<Call> Drive(Harness& h, const ReadCall& read) {
    constexpr int kMaxSectionCalls = 16;
    constexpr int kMaxReadCalls = 1000;
    host::Session& session = h.session();
    std::vector<Call> calls;
    auto run = [&](bool is_read) {
        size_t before = h.trace().lines().size();
        bool ok = h.Guard([&] {
            if (!is_read)
                VwStreamSection(0, h.ps());
            else if (read)
                read(h.ps());
            else
                VwStreamRead(0, h.ps());
        });
        const std::vector<std::string>& lines = h.trace().lines();
        calls.push_back(
            {is_read, std::vector<std::string>(lines.begin() + static_cast<ptrdiff_t>(before), lines.end())});
        return ok;
    };
    for (int s = 0; s < kMaxSectionCalls && !session.document_ended; ++s) {
        session.section_ended = false;
        if (!run(false)) return calls;
        for (int r = 0; r < kMaxReadCalls && !session.section_ended && !session.document_ended; ++r)
            if (!run(true)) return calls;
    }
    return calls;
}

std::vector<Announced> Sections(const std::vector<Call>& calls) {
    std::vector<Announced> out;
    for (const std::string& line : AllLines(calls)) {
        if (line.rfind("102 SectionName", 0) == 0) {
            size_t open = line.find('"'), close = line.rfind('"');
            out.push_back({line.substr(open + 1, close - open - 1), 0});
        } else if (line.rfind("100 FieldName", 0) == 0 && !out.empty()) {
            ++out.back().fields;
        }
    }
    return out;
}

std::vector<std::vector<FieldLines>> RecordsOf(const std::vector<Call>& calls, const std::string& name,
                                               bool attributes) {
    std::vector<std::vector<FieldLines>> records;
    bool named = false, inside = false;  // the section is the one named; its records have begun
    std::vector<FieldLines> fields;
    FieldLines field;
    for (const std::string& line : AllLines(calls)) {
        if (line.rfind("102 SectionName", 0) == 0) {
            named = line.find("\"" + name + "\"") != std::string::npos;
        } else if (line.rfind("17 FieldsEnd", 0) == 0) {
            inside = named;
        } else if (!inside || (!attributes && line.rfind("99 Attribute", 0) == 0) ||
                   line.rfind("99 Attribute 84 ", 0) == 0) {  // the section's date origin
        } else if (line == "5 Break 5 record") {
            records.push_back(fields);
            fields.clear();
        } else if (line == "5 Break 3 section") {
            inside = false;
        } else if (line == "2 Special 0xd") {
            fields.push_back(field);
            field.clear();
        } else if (line != "103 FieldBegin") {
            field.push_back(line);
        }
    }
    return records;
}

std::vector<std::string> AllLines(const std::vector<Call>& calls) {
    std::vector<std::string> out;
    for (const Call& c : calls) out.insert(out.end(), c.lines.begin(), c.lines.end());
    return out;
}

std::vector<std::vector<std::string>> ReadCalls(const std::vector<Call>& calls) {
    std::vector<std::vector<std::string>> out;
    for (const Call& c : calls)
        if (c.read) out.push_back(c.lines);
    return out;
}

}  // namespace mpp::testing
