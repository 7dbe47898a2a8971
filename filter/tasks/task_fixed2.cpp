// The second fixed part of a task (FileId 1226, 1228, 1233): its GUID, schedule flags and, where
// the version has manual scheduling, the manual start, finish and duration; from TBkndTask
// "Fixed2Meta" and "Fixed2Data".
//
// "Fixed2Meta":
//   offset              width  meaning
//   0                   8      not used
//   8                   u32    K, the number of slots
//   12                  u32    not used
//   16 + n * slot size         slot n (n: the task's item number in "FixedMeta"):
//     +4                u32      offset of the task's 64-byte entry in "Fixed2Data"
//     +8                byte     X, schedule flags
//     +9                byte     Y, schedule flags (FileId 1233)
//
// "Fixed2Data" at that offset, the task's entry:
//   +0                  16     the task's GUID
//   +50                 u16×2  manual start (time, day)        FileId 1228, 1233
//   +54                 u16×2  manual finish (time, day)
//   +58                 u32    manual duration (tenths of a minute)
//   +62                 u16    its unit code
// The manual values are what Microsoft Project shows as Start, Finish and Duration of a manually
// scheduled task; an auto-scheduled task holds its scheduled ones there. Project 2007's entries
// (FileId 1226, also when Project 2010 and later save in that format) hold other data at these
// offsets.
//
// The slot size grows with the saving version, not only with the file format: Project 2007
// writes 86-byte slots, Project 2010 92, later versions 93, 94 or 96; a size fixed by the FileId
// would misplace every slot after the first. It is found from the slots themselves
// (storage/fixed2_slots.h): the bytes after the header divided by K would take the slots left
// past the counted ones for parts of the counted ones.
#include "filter/tasks/side_tables.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_var_data.h"

#include "filter/frame/routines.h"
#include "filter/storage/fixed2_slots.h"
#include "filter/storage/storage_internal.h"
#include "filter/tasks/side_streams.h"
#include "filter/values/value_state.h"
#include "filter/values/value_writers.h"

namespace mpp {

namespace {

constexpr uint32_t kSlotDataOffset = 4;
constexpr uint32_t kSlotFlagsX = 8;
constexpr uint32_t kSlotFlagsEnd = 10;  // the slot bytes read: up to Y
constexpr uint32_t kManualStart = 50;
constexpr uint32_t kManualFinish = 54;
constexpr uint32_t kManualDuration = 58;
constexpr uint32_t kManualDurationUnit = 62;
constexpr uint32_t kManualEnd = 64;

// What the second fixed part holds, by FileId.
struct SecondFixedPart {
    uint16_t file_id;
    bool flags_in_y;       // the schedule flags are Y AND (0xF0 OR X >> 4), not X
    bool manual_schedule;  // the entry keeps the manual start, finish and duration
};
constexpr SecondFixedPart kSecondFixedParts[] = {
    {MPP_FILEID_PROJECT2007, false, false},
    {MPP_FILEID_PROJECT2010, false, true},
    {MPP_FILEID_PROJECT2013, true, true},
};

const SecondFixedPart* SecondFixedPartOf(uint16_t file_id) {
    for (const SecondFixedPart& p : kSecondFixedParts)
        if (p.file_id == file_id) return &p;
    return nullptr;
}

DayTime TimeDayAt(const uint8_t* at) {
    return {static_cast<uint16_t>(storage::LoadU16(at + 2)), static_cast<uint16_t>(storage::LoadU16(at))};
}

// The manual values of the entry at offset, when the entry is whole.
void ReadManualSchedule(StreamReader* r, uint32_t offset, uint32_t size, ManualSchedule* out) {
    if (offset > size || size - offset < kManualEnd) return;
    ReaderSeek(r, offset + kManualStart, kReaderSeekSet);
    uint8_t bytes[kManualEnd - kManualStart];
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(ReadByte(r));
    out->start = TimeDayAt(bytes + (kManualStart - kManualStart));
    out->finish = TimeDayAt(bytes + (kManualFinish - kManualStart));
    out->duration = storage::LoadU32(bytes + (kManualDuration - kManualStart));
    out->duration_unit = static_cast<uint16_t>(storage::LoadU16(bytes + (kManualDurationUnit - kManualStart)));
    out->present = 1;
}

}  // namespace

void ReadTaskFixed2(uint32_t slot, ProcState* ps) {
    const SecondFixedPart* part = SecondFixedPartOf(ps->doc.file_id);
    if (part == nullptr) return;
    StreamReader* meta = ps->doc.streams[kStorageTasks][kStreamFixed2Meta].reader;
    StreamReader* data = ps->doc.streams[kStorageTasks][kStreamFixed2Data].reader;
    if (meta == nullptr || data == nullptr) return;
    TaskSideTables& t = StateOf<TaskSideTables>(ps);
    const uint32_t size = CachedStreamSize(&t.task_fixed2_meta_size, meta);
    const uint32_t data_size = CachedStreamSize(&t.task_fixed2_data_size, data);
    if (t.task_fixed2_slot_size == 0) {
        ReaderSeek(meta, kFixed2CountAt, kReaderSeekSet);
        const uint32_t count = size < kFixed2Header ? 0 : ReadU32(meta);
        if (count == 0) out::Fatal(ps, MPP_FATAL_DATA);
        t.task_fixed2_slot_size = Fixed2SlotSize(meta, size, count, data_size) + 1;
    }
    const uint32_t slot_size = t.task_fixed2_slot_size - 1;

    // A count larger than the stream can hold leaves slots too small to read: nothing is read.
    const uint64_t at = kFixed2Header + uint64_t{slot} * slot_size;
    if (slot_size < kSlotFlagsEnd || at + kSlotFlagsEnd > size) return;
    ReaderSeek(meta, static_cast<uint32_t>(at + kSlotDataOffset), kReaderSeekSet);
    const uint32_t entry = ReadU32(meta);
    ReaderSeek(meta, static_cast<uint32_t>(at + kSlotFlagsX), kReaderSeekSet);
    const auto x = static_cast<uint8_t>(ReadByte(meta));
    const auto y = static_cast<uint8_t>(ReadByte(meta));
    StateOf<TaskRecord>(ps).schedule_flags = part->flags_in_y ? static_cast<uint8_t>(y & (0xF0 | x >> 4)) : x;

    ReadGuidAt(data, entry, data_size, &StateOf<ValueState>(ps).guids[kGuidTask]);
    if (part->manual_schedule) ReadManualSchedule(data, entry, data_size, &StateOf<TaskRecord>(ps).manual);
}

void ApplyManualSchedule(ProcState* ps) {
    TaskRecord& t = StateOf<TaskRecord>(ps);
    if ((t.schedule_flags & kScheduleManual) == 0 || t.manual.present == 0) return;
    t.start = t.manual.start;
    t.finish = t.manual.finish;
    t.duration = t.manual.duration;
    t.duration_unit = t.manual.duration_unit;
}

}  // namespace mpp
