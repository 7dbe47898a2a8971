// Task project files built in code for the task reader tests, and a host loop that reads the
// task section and keeps a copy of every decoded task as the row emitter receives it.
#ifndef MPP_TESTS_TASKS_READER_SUPPORT_H
#define MPP_TESTS_TASKS_READER_SUPPORT_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "filter/frame/proc_state.h"
#include "filter/tasks/task_record.h"
#include "tests/filter/harness.h"

namespace mpp::testing {

// Bytes to lay over a record or slot at an offset.
struct Patch {
    uint32_t at;
    std::vector<uint8_t> bytes;
};
std::vector<uint8_t> U16Bytes(uint16_t v);
std::vector<uint8_t> U32Bytes(uint32_t v);
std::vector<uint8_t> F64Bytes(double v);

// ---- FixFix layout (FileId 1223) ---------------------------------------------------------------

struct FixFixTask {
    uint32_t id = 0;
    uint32_t unique_id = 0;
    uint16_t level = 1;
    std::u16string name = {};        // empty: no name chain
    std::vector<Patch> record = {};  // over the zero-filled record (after the fields above)
    // An item list of one Low-word item (type, value), 0 type: none.
    uint32_t item_type = 0;
    uint16_t item_value = 0;
};

struct FixFixProject {
    uint32_t record_size = 316;  // or 366
    std::vector<FixFixTask> tasks = {};
    // TBkndCal "FixFix   0" after its header: the 36-byte calendar records (none: no stream).
    std::vector<uint8_t> calendar_records = {};
};

// The chain offsets the builder uses, so that a test can look for what it wrote.
std::vector<uint8_t> FixFixProjectFile(const FixFixProject& project);

// ---- FixedMeta layout (FileId 1224, 1226, 1228, 1233) -------------------------------------------

struct IndexedTask {
    uint32_t id = 0;
    uint32_t unique_id = 0;
    uint32_t slot_flags = 0x10000;
    uint32_t flags2 = 0;
    uint16_t flags3 = 0;
    uint32_t word14 = 0;
    std::vector<Patch> slot = {};          // over the 47-byte slot
    std::vector<Patch> record = {};        // over the zero-filled record
    bool placeholder = false;              // a 16-byte stub: unique ID then ID whatever the FileId, flags 4
                                           // (6 when slot_flags has 2: a deleted null task)
    uint32_t gap_before = 0;               // bytes no slot points at before the record (old records)
    std::u16string name = {};              // the "VarMeta" name item (type 14)
    std::vector<Patch> fixed2_slot = {};   // over the task's "Fixed2Meta" slot (X at 8, Y at 9)
    std::vector<Patch> fixed2_entry = {};  // over its 64-byte "Fixed2Data" entry, after the GUID
};

struct IndexedProject {
    uint16_t file_id = MPP_FILEID_PROJECT2010;
    uint32_t record_size = 206;           // of the summary task's and every task's record
    std::vector<IndexedTask> tasks = {};  // in slot order, from the first task slot (204) on
    std::vector<Patch> summary_record = {};
    // The "FixedData" stream ends this many bytes into the last record (0: the record is whole);
    // the header's bound is the stream size.
    uint32_t last_record_bytes = 0;
    // The header counts the slots of this many tasks; the slots of the tasks after them are left
    // over from an earlier save (kEveryTask: all are counted).
    static constexpr uint32_t kEveryTask = 0xFFFFFFFF;
    uint32_t counted_tasks = kEveryTask;
    // The bytes the summary task's record takes before the first task's (0: record_size): a
    // summary record left shorter than the records after it.
    uint32_t summary_space = 0;
    // The root storage's "Props" stream (empty: none).
    std::vector<uint8_t> props = {};
};

// Offset of the record of task i (in tasks) in "FixedData".
uint32_t IndexedRecordOffset(const IndexedProject& project, size_t i);
std::vector<uint8_t> IndexedProjectFile(const IndexedProject& project);

// ---- Reading -----------------------------------------------------------------------------------

// A task as the row emitter received it.
struct ReadTask {
    TaskRecord record;
    std::u16string name;
    std::string outline_number() const { return record.outline_number; }
};

struct TaskSection {
    std::vector<ReadTask> tasks;  // the rows the read loop delivered, in order (not the summary row)
    size_t read_calls = 0;
    size_t record_breaks = 0;  // record breaks sent while the task section was read
    bool ended = false;        // the task section's break was sent
    bool fatal = false;
};

// Called with each decoded task before its row is written (while its texts are still held).
using TaskRowHook = void (*)(ProcState* ps, void* context);

// Opens file as file_id in h, announces sections until the task section, and reads it: with
// pause set the host answers 1 to every record break, so that every row takes a read call of
// its own; on_row, when given, sees every task. The document stays open in h for further looks
// at its state.
TaskSection ReadTaskSection(Harness& h, const std::vector<uint8_t>& file, uint16_t file_id, bool pause = false,
                            TaskRowHook on_row = nullptr, void* context = nullptr);

// The fields of row n (0: the first, the project summary task's where the file has one) that the
// trace shows after the task section's field list, each its output calls joined by " | ".
std::vector<std::string> TaskRowFields(Harness& h, size_t n);

// Opens file as file_id in h and makes the section calls and the document summary's read call
// up to the announcement of the task section (the task index is built); false on a fatal error.
bool AnnounceTasks(Harness& h, const std::vector<uint8_t>& file, uint16_t file_id);

std::string Utf8(const std::u16string& s);

}  // namespace mpp::testing

#endif
