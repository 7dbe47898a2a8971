// Small project files for the section tests, built in code: each record kind's storage with the
// streams its layout reads, holding one record (or, on request, none that counts), and a way to
// drive a document through section and read calls and look at what each call sent.
#ifndef MPP_TESTS_SECTIONS_PROJECT_FILES_H
#define MPP_TESTS_SECTIONS_PROJECT_FILES_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "filter/frame/proc_state.h"
#include "tests/filter/harness.h"
#include "tests/fixtures/compound.h"

namespace mpp::testing {

// What a kind's storage holds.
enum class Records {
    kAbsent,      // no sub-storage
    kOne,         // the layout's streams with one record
    kNone,        // FixedMeta: the streams, but the only slot is masked off (no usable slot)
    kNoVarMeta,   // FixedMeta: one record, but no "VarMeta"
    kSummaryOnly  // FixedMeta tasks: the project summary task and no other task
};

struct ProjectShape {
    uint16_t file_id = MPP_FILEID_PROJECT2010;
    Records tasks = Records::kOne;
    Records resources = Records::kOne;
    Records assignments = Records::kOne;
    // The unique ID of the one assignment's resource (0xFFFF0001: no resource); its task is the
    // task of unique ID 1.
    uint32_t assignment_resource_uid = 1;
    // kSummaryOnly: the project summary task's own name; empty: none (the document's title is
    // "Plan").
    std::u16string summary_name = u"Summary";
    // FixFix: the size of TBkndRsc "FixFix   0" (its records start at 784).
    uint32_t fixfix_resource_bytes = 784 + 196;
    // FixFix: TBkndRsc "FixFix   0" as given, when not empty.
    std::vector<uint8_t> fixfix_resources;
    // FixFix: TBkndCal "FixFix   0" and "FixDeferFix   0" when not empty.
    std::vector<uint8_t> calendar_records;
    std::vector<uint8_t> calendar_names;
    // FixedMeta: "CV_iew" "VarMeta" (with a small "Var2Data") in the second root storage, when
    // not empty.
    std::vector<uint8_t> view_var_meta;
};

ProjectShape Shape(uint16_t file_id, Records tasks = Records::kOne, Records resources = Records::kOne,
                   Records assignments = Records::kOne);

// The root storage of a FileId ("   114" …).
std::string RootStorageName(uint16_t file_id);
bool IsFixedMeta(uint16_t file_id);

std::vector<uint8_t> ProjectFile(const ProjectShape& shape);
// Opens ProjectFile(shape) in h as its FileId; VwStreamOpen's result.
int32_t OpenProject(Harness& h, const ProjectShape& shape);

// TBkndCal "FixFix   0" with one 36-byte record per {key, base key, name reference}.
struct CalendarRecord {
    uint32_t key;
    uint32_t base_key;
    uint32_t name_ref;
    uint32_t working_times_ref = 0;  // ChainRef of its own working times (0: the default week)
};
std::vector<uint8_t> CalendarRecords(const std::vector<CalendarRecord>& records);

// What one entry-point call sent.
struct Call {
    bool read;  // VwStreamRead (otherwise VwStreamSection)
    std::vector<std::string> lines;
};

using ReadCall = std::function<void(ProcState*)>;

// Section and read calls as a host makes them, until the end-of-document break (a bounded
// number of calls). Every call runs guarded; a fatal error ends the drive. Null read: VwStreamRead.
std::vector<Call> Drive(Harness& h, const ReadCall& read = nullptr);

// The names of the sections announced in calls and the number of fields each defined.
struct Announced {
    std::string name;
    size_t fields;
    bool operator==(const Announced&) const = default;
};
std::vector<Announced> Sections(const std::vector<Call>& calls);

// The records of the section named name, each as its fields, each field as the lines that fill
// it (from its begin to its end, both excluded); with attributes, a date's time of day and the
// other attributes inside the records too (never the section's date origin).
using FieldLines = std::vector<std::string>;
std::vector<std::vector<FieldLines>> RecordsOf(const std::vector<Call>& calls, const std::string& name,
                                               bool attributes = false);

// All lines of the calls, in order.
std::vector<std::string> AllLines(const std::vector<Call>& calls);
// The lines of the read calls only, one vector per call.
std::vector<std::vector<std::string>> ReadCalls(const std::vector<Call>& calls);

}  // namespace mpp::testing

#endif
