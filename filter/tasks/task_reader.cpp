// Finding and decoding task records: the walk over the task index in either layout, the project
// summary task that opens the task section of FileId 1226, 1228 and 1233, and the order in which
// a task's fixed record, its variable data and the side tables fill the task record.
#include "filter/tasks/task_reader.h"

#include <algorithm>
#include <cstring>

#include "filter/calendars/calendar_table.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/tasks/task_kind.h"
#include "filter/storage/record_kind.h"
#include "filter/storage/chains.h"
#include "filter/storage/record_index.h"
#include "filter/lookups/task_table.h"
#include "filter/tasks/slot_flags.h"
#include "filter/tasks/task_critical.h"
#include "filter/tasks/task_dates.h"
#include "filter/tasks/task_fixed.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_state.h"
#include "filter/tasks/task_var_data.h"
#include "filter/values/value_state.h"

namespace mpp {

namespace {

// Task "FixedMeta": the header (record_index.h), then 47-byte slots from offset 16 (slot_flags.h).
constexpr uint32_t kSlotFields = 18;  // the slot's words up to word14
// Every record of "FixedData" begins with two u32 words (the IDs) and a u16 read before decoding.
constexpr uint32_t kRecordIdWords = 8;

// Task "FixFix   0":
//   offset 1236           u16  layout word: low three bits all set for 316-byte records,
//                              otherwise they are 366 bytes long
//   offset 1264 or 1464        the first task record; the project summary task's just before
// Record, offsets within it:
//   offset 0             u32  unique ID
//   offset 4             u32  ID
//   offset 272 or 322    u32  0 for a task record
//   offset size - 30     u8   status byte: 0 or 0xFF for a task record
constexpr uint32_t kFixFixLayoutWord = 1236;
constexpr uint32_t kShortLayoutBits = 0x7;
constexpr FixFixRecordShape kShortTasks = {1264, 316, 272, 30};
constexpr FixFixRecordShape kLongTasks = {1464, 366, 322, 30};

StreamReader* TaskStream(StreamId stream, const ProcState* ps) { return RecordStream(kStorageTasks, stream, ps); }

uint32_t FixFixRecordSize(ProcState* ps) { return FixFixTaskRecords(ps).record_size; }

// The 47 bytes of an indexed task's "FixedMeta" slot.
void ReadSlot(const IndexEntry& entry, TaskSlot* slot, ProcState* ps) {
    StreamReader* meta = TaskStream(kStreamFixedMeta, ps);
    ReaderSeek(meta, kTaskSlotBase + entry.item_number * kTaskSlotSize, kReaderSeekSet);
    for (uint8_t& b : *slot) b = static_cast<uint8_t>(ReadByte(meta));
}

// What the complete task record settles before it is remembered: its critical flag, and the
// project summary task's as the project's, which the assignments of unique ID 0 show.
void SettleTask(ProcState* ps) {
    TaskRecord& task = StateOf<TaskRecord>(ps);
    SettleCritical(task, ps->doc.file_id, ps->doc.fixed_meta_layout != 0);
    if (task.unique_id == 0) ps->resume.head.task_critical = task.critical;
}

// Index entries below the wanted ID are passed over: a key the walk has gone beyond.
bool PassedOver(const IndexNode* node, uint32_t wanted) { return node->key < wanted; }

// FixFix layout: decodes the record at position of "FixFix   0" into the task record, with its name
// and its item list, and remembers the task; false when the record ends the task list.
bool DecodeFixFixTaskAt(uint32_t position, ProcState* ps) {
    TaskRecord& task = StateOf<TaskRecord>(ps);
    const uint32_t size = FixFixRecordSize(ps);
    ReaderSeek(TaskStream(kStreamFixFix, ps), position, kReaderSeekSet);
    const FixFixTaskRefs refs = DecodeFixFixTask(size, ps);
    if (task.unique_id == kNoRecord) return false;
    StreamReader* chains = FixDeferFixReader(kRecordTask, ps);
    if (chains != nullptr && ChainRefPresentB(refs.name)) ReadChainText(chains, &task.name, ~refs.name, ps);
    SettleTask(ps);
    RememberTask(ps);
    // The item list is looked for in "FixDeferFix   0", which bounds it: its chains often lie
    // beyond the size of "FixFix   0" (every task after the sixth of a 19-task project).
    if (chains != nullptr && ChainRefPresentA(refs.items)) ReadVarItems(kRecordTask, ~refs.items, ps);
    return true;
}

uint32_t ReadNextFixFixTask(ProcState* ps) {
    const uint32_t position = NextFixFixTask(ps->resume.head.last_task_id, ps);
    if (position == 0 || !DecodeFixFixTaskAt(position, ps)) return kNoRecord;
    return StateOf<TaskRecord>(ps).id;
}

// FixFix layout: the project summary task's record stands just before the first task record,
// with unique ID and ID 0. Its position, or 0 when the stream has no such record.
uint32_t FixFixSummaryPosition(ProcState* ps) {
    StreamReader* r = TaskStream(kStreamFixFix, ps);
    if (r == nullptr) return 0;
    const FixFixRecordShape& records = FixFixTaskRecords(ps);
    const uint32_t size = records.record_size;
    const uint32_t first = records.first_record;
    if (ReaderSize(r) < first) return 0;
    ReaderSeek(r, first - size, kReaderSeekSet);
    const uint32_t unique_id = ReadU32(r);
    const uint32_t id = ReadU32(r);
    return unique_id == 0 && id == 0 ? first - size : 0;
}

uint32_t ReadNextIndexedTask(bool positioned, ProcState* ps) {
    TaskRecord& task = StateOf<TaskRecord>(ps);
    ResumeHeader& head = ps->resume.head;
    if (!positioned) {
        const uint32_t id = NextIndexedTask(head.last_task_id + 1, ps);
        if (id == 0) return kNoRecord;
        task.id = id;
        // A blank row reads the variable data of unique ID 0, the project summary task's: its
        // name is what lets the row be written (as a row of empty fields).
        ReadTaskVarData(task.unique_id, ps);
        if (!task.blank_row) ReadTaskFixed2(head.task_cursor->entry->item_number, ps);
        if (!task.blank_row) ReadU16(TaskStream(kStreamFixedData, ps));  // record offset 8, not used
    }
    if (!task.blank_row) {
        DecodeFixedDataTask(ps);
        ApplyManualSchedule(ps);
        // A calendar that no calendar slot carries leaves the task without a calendar GUID.
        if (NamesCalendar(task.calendar_unique_id)) ReadGuidOfCalendar(task.calendar_unique_id, ps);
        SettleTask(ps);
        RememberTask(ps);
    }
    if (task.unique_id != 0) FindSubprojectFile(ps);
    return task.id;
}

// The project summary task's slot in "FixedMeta": the first slot whose record's first word is 0.
struct SummaryRecord {
    bool found;
    uint32_t slot;    // its number (the second fixed part is found by it)
    uint32_t record;  // its record's offset in "FixedData"
    uint32_t flags2, flags3, word14;
    uint32_t record_size;  // the task record size measured from it; 0: not measured
};

// Reads the "FixedMeta" header (keeping the "FixedData" bound) and the slots the header counts
// up to the summary task's. The walk stops at the end of "FixedMeta" whatever the slot count
// says.
SummaryRecord FindSummaryRecord(ProcState* ps) {
    StreamReader* meta = TaskStream(kStreamFixedMeta, ps);
    StreamReader* data = TaskStream(kStreamFixedData, ps);
    SummaryRecord summary{};
    if (meta == nullptr || data == nullptr) return summary;
    const uint32_t meta_size = ReaderSize(meta);
    ReaderSeek(meta, kFixedMetaSlotCountAt, kReaderSeekSet);
    const uint32_t slots = ReadU32(meta);
    StateOf<TaskState>(ps).data_bound = ReadU32(meta);
    for (uint32_t i = 0; i < slots; ++i) {
        const uint32_t at = kTaskSlotBase + i * kTaskSlotSize;
        if (at > meta_size || meta_size - at < kSlotFields) break;
        ReaderSeek(meta, at + 4, kReaderSeekSet);
        const uint32_t record = ReadU32(meta);
        const uint32_t flags2 = ReadU32(meta);
        const uint32_t flags3 = ReadU16(meta);
        const uint32_t word14 = ReadU32(meta);
        ReaderSeek(data, record, kReaderSeekSet);
        if (ReadU32(data) == 0) {
            summary = {true, i, record, flags2, flags3, word14, 0};
            break;
        }
    }
    return summary;
}

// The summary record, its slot's flags applied to the task record, and the task records' size:
// where the document's field map says that their last field ends, else as the slots measure it,
// over every slot (ShortestRecordSpan), not as the distance from the summary task's record to the
// next slot's: that record may lie far from it (in a project whose tasks were deleted and added
// again); the last record reaches to the bound, which is the end of the records. The map and the
// slots differ where Microsoft Project 2007 has saved a project that an earlier save had written
// with the 206-byte records: the summary task's record keeps its place and its 206 bytes, the
// 264-byte records of the tasks follow it, and the summary's fields beyond its space are the next
// record's (fixed_data_task.cpp leaves them unread).
SummaryRecord MeasureTaskRecords(ProcState* ps) {
    SummaryRecord summary = FindSummaryRecord(ps);
    if (summary.found) {
        const uint32_t end = std::min(StateOf<TaskState>(ps).data_bound, ReaderSize(TaskStream(kStreamFixedData, ps)));
        summary.record_size = ShortestRecordSpan(kRecordTask, end, ps);
    }
    const uint32_t mapped = ps->doc.indexes[kRecordTask].record_size;
    StateOf<TaskState>(ps).record_size = mapped != 0 ? mapped : summary.record_size;
    if (summary.found) ApplySlotFlags(ps->doc.file_id, summary.flags2, summary.flags3, summary.word14, ps);
    return summary;
}

}  // namespace

const FixFixRecordShape& FixFixTaskRecords(ProcState* ps) {
    uint32_t& size = StateOf<TaskState>(ps).fixfix_record_size;
    StreamReader* r = TaskStream(kStreamFixFix, ps);
    if (size == 0 && r != nullptr) {
        ReaderSeek(r, kFixFixLayoutWord, kReaderSeekSet);
        size = (ReadU16(r) & kShortLayoutBits) == kShortLayoutBits ? kShortTasks.record_size : kLongTasks.record_size;
    }
    return size == kShortTasks.record_size ? kShortTasks : kLongTasks;
}

void RememberTask(ProcState* ps) {
    const TaskRecord& task = StateOf<TaskRecord>(ps);
    KeepTask({.id = task.id,
              .unique_id = task.unique_id,
              .baseline_start_day = static_cast<int16_t>(task.baseline_start.day),
              .baseline_finish_day = static_cast<int16_t>(task.baseline_finish.day),
              .priority = task.priority,
              .flag_word_a = task.flag_word_a,
              .outline_level = task.outline_level,
              .critical = task.critical,
              .reserved = {},
              .name = {}},
             task.name, ps);
}

void ClearTaskRecord(ProcState* ps) {
    ReleaseTaskTexts(ps);
    std::memset(static_cast<void*>(&StateOf<TaskRecord>(ps)), 0, sizeof StateOf<TaskRecord>(ps));
    ResetTaskDates(ps);
    StateOf<ValueState>(ps).guids[kGuidTask] = GuidSlot{};
    StateOf<ValueState>(ps).guids[kGuidCalendar] = GuidSlot{};
}

uint32_t NextFixFixTask(uint32_t after_id, ProcState* ps) {
    IndexNode*& cursor = ps->resume.head.task_cursor;
    IndexNode* candidate;
    if (cursor != nullptr) {
        candidate = cursor->next != nullptr ? cursor->next : cursor;
    } else {
        candidate = FirstIndexNode(kRecordTask, ps);
        if (candidate == nullptr) return 0;
        cursor = candidate;
    }
    if (candidate->key != after_id + 1) return 0;
    const IndexEntry& entry = *candidate->entry;
    ReaderSeek(TaskStream(kStreamFixFix, ps), entry.record_offset + kRecordIdWords, kReaderSeekSet);
    StateOf<TaskRecord>(ps).unique_id = entry.unique_id;
    cursor = candidate;
    return entry.record_offset;
}

bool IsPlaceholderTask(const IndexEntry& entry, ProcState* ps) {
    if (ps->doc.file_id != MPP_FILEID_PROJECT2013 || TaskStream(kStreamFixedMeta, ps) == nullptr) return false;
    TaskSlot slot;
    ReadSlot(entry, &slot, ps);
    return SlotIsPlaceholder(slot);
}

uint32_t NextIndexedTask(uint32_t wanted, ProcState* ps) {
    IndexNode*& cursor = ps->resume.head.task_cursor;
    IndexNode* candidate = cursor != nullptr ? cursor->next : FirstIndexNode(kRecordTask, ps);
    while (candidate != nullptr && PassedOver(candidate, wanted)) {
        cursor = candidate;
        candidate = candidate->next;
    }
    if (candidate == nullptr) return 0;
    // The index numbers the rows 1 to n, a null task's included: the next record is the next
    // row, at its own ID.
    wanted = candidate->key;
    TaskRecord& task = StateOf<TaskRecord>(ps);
    const IndexEntry& entry = *candidate->entry;
    const uint16_t file_id = ps->doc.file_id;
    TaskSlot slot;
    ReadSlot(entry, &slot, ps);
    ReaderSeek(TaskStream(kStreamFixedData, ps), entry.record_offset + kRecordIdWords, kReaderSeekSet);
    task.unique_id = entry.unique_id;
    task.custom_flags = SlotCustomFlags(file_id, slot);
    ApplySlotFlags(file_id, entry.flags2, entry.flags3, entry.word14, ps);
    // A placeholder's 16 bytes are no task record: its row is blank whatever flags2 says.
    if (SlotIsPlaceholder(slot)) task.blank_row = 1;
    cursor = candidate;
    return wanted;
}

uint32_t ReadNextTask(bool positioned, ProcState* ps) {
    return ps->doc.fixed_meta_layout ? ReadNextIndexedTask(positioned, ps) : ReadNextFixFixTask(ps);
}

// The project summary row as the task record holds it, then the record's end; nothing of it carries over
// into the first task.
void EmitProjectSummaryRow(ProcState* ps) {
    KeepSummaryName(StateOf<TaskRecord>(ps).name, ps);
    EmitTaskRow(ps);
    out::Break(ps, MPP_BREAK_RECORD);  // the answer is not used: the first task follows
    ClearTaskRecord(ps);
}

void BeginTaskSection(ProcState* ps) {
    if (!ps->doc.fixed_meta_layout) {
        // Project 98 files keep the project summary task as a record of their own, and Microsoft
        // Project lists it: its row comes first, as in the later formats. The task kind's read of
        // the first task sets the started flag.
        const uint32_t summary = FixFixSummaryPosition(ps);
        if (summary != 0 && DecodeFixFixTaskAt(summary, ps)) EmitProjectSummaryRow(ps);
        return;
    }
    const SummaryRecord summary = MeasureTaskRecords(ps);
    // FileId 1224 keeps the project summary task as the later versions do (its slot, its record
    // and its variable data under unique ID 0), and Microsoft Project lists it: its row comes
    // first there too, when the file has its slot.
    if (summary.found || ps->doc.file_id != MPP_FILEID_PROJECT2000) {
        if (summary.found)
            ReaderSeek(TaskStream(kStreamFixedData, ps), summary.record + kRecordIdWords + 2, kReaderSeekSet);
        ReadTaskVarData(0, ps);
        ReadNextTask(true, ps);
        ReadTaskFixed2(summary.slot, ps);
        ApplyManualSchedule(ps);
        EmitProjectSummaryRow(ps);
    }
    ps->resume.head.task_iteration_started = 1;
}

bool ReadProjectSummaryFixed(ProcState* ps) {
    if (!ps->doc.fixed_meta_layout) {
        const uint32_t summary = FixFixSummaryPosition(ps);
        if (summary == 0) return false;
        ReaderSeek(TaskStream(kStreamFixFix, ps), summary, kReaderSeekSet);
        // The project summary task's outline level (0) ends any outline; the walk's depth is
        // the task section's to keep.
        ResumeHeader& head = ps->resume.head;
        const uint16_t depth = head.outline_depth;
        DecodeFixFixTask(FixFixRecordSize(ps), ps);
        head.outline_depth = depth;
        return true;
    }
    const SummaryRecord summary = MeasureTaskRecords(ps);
    if (!summary.found || FixedDataLayout(ps->doc.file_id, summary.record_size) == 0) return false;
    ReaderSeek(TaskStream(kStreamFixedData, ps), summary.record + kRecordIdWords + 2, kReaderSeekSet);
    DecodeFixedDataTask(ps);
    return true;
}

bool HasProjectSummaryRow(ProcState* ps) { return ps->doc.fixed_meta_layout && FindSummaryRecord(ps).found; }

void ReleaseTaskReading(ProcState* ps) {
    TaskState& s = StateOf<TaskState>(ps);
    s.record_size = 0;
    s.data_bound = 0;
    s.fixfix_record_size = 0;
}

}  // namespace mpp
