// Choosing the "FixedData" layout of a task record, by FileId and the record size measured from
// the "FixedMeta" slots:
//
//   FileId       S = 264   S = 206   S = 202   any other S
//   1224         264       206       264       264
//   1226, 1228   264       206       —         —
//   1233         —         —         202       —
//
// (— : the record's fields are not decoded.)
#include "filter/tasks/fixed_data_layouts.h"
#include "filter/tasks/outline_number.h"
#include "filter/tasks/task_fixed.h"

namespace mpp {

namespace fixed_data {

// The level is stored for every task, but the outline number moves only when the name handle is
// nonzero, so the name must be set before the record is decoded.
void DecodeOutlineLevel(const FixedDataRecord& r, uint32_t at, ProcState* ps) {
    const uint16_t level = task_bytes::U16(r.bytes, at);
    ps->work.task.outline_level = level;
    if (ps->work.task.name.handle != 0) AdvanceOutlineNumber(level, ps);
}

void DecodeDurationFormat(const FixedDataRecord& r, uint32_t at, ProcState* ps) {
    TaskRecord& t = ps->work.task;
    t.duration_unit = task_bytes::U16(r.bytes, at);
    // The flag is only ever set here: a clear bit leaves an earlier value of estimated in place.
    // The bit also stays in duration_unit, so a unit of 0x27 is kept as 0x27 and sets the flag.
    if ((t.duration_unit & kEstimatedDuration) != 0) t.estimated = 1;
}

void DecodeLeadingFields(const FixedDataRecord& record, ProcState* ps) {
    constexpr uint32_t kEarlyFinishDay = 10;
    constexpr uint32_t kLateStartDay = 14;
    constexpr uint32_t kStop = 16;
    constexpr uint32_t kFreeSlack = 24;
    constexpr uint32_t kStartSlack = 28;
    constexpr uint32_t kFinishSlack = 32;
    constexpr uint32_t kOutlineLevel = 40;
    using task_bytes::TimeDay;
    using task_bytes::U16;
    using task_bytes::U32;
    const task_bytes::RecordBytes& r = record.bytes;
    TaskRecord& t = ps->work.task;
    // Only the day is stored for these two dates; their time of day keeps whatever the task
    // already held.
    t.early_finish.day = U16(r, kEarlyFinishDay);
    t.late_start.day = U16(r, kLateStartDay);
    t.stop = TimeDay(r, kStop);
    t.free_slack = U32(r, kFreeSlack);
    t.start_slack = U32(r, kStartSlack);
    t.finish_slack = U32(r, kFinishSlack);
    DecodeOutlineLevel(record, kOutlineLevel, ps);
}

Amount8 Difference(const Amount8& a, const Amount8& b) {
    // Both amounts must hold the bytes of a double. Amounts packed by Low32 are integers and would
    // give a meaningless difference.
    return task_bytes::FromDouble(task_bytes::DoubleOf(a) - task_bytes::DoubleOf(b));
}

}  // namespace fixed_data

uint32_t FixedDataLayout(uint16_t file_id, uint32_t measured) {
    switch (file_id) {
        // The fallback to 264 does not change the measured size, so Bounded still tests against
        // the real one: at a measured size of 240, the block at 240 is skipped.
        case MPP_FILEID_PROJECT2000: return measured == 206 ? 206 : 264;
        case MPP_FILEID_PROJECT2007:
        case MPP_FILEID_PROJECT2010: return measured == 264 || measured == 206 ? measured : 0;
        case MPP_FILEID_PROJECT2013: return measured == 202 ? 202 : 0;
        default: return 0;
    }
}

void DecodeFixedDataTask(ProcState* ps) {
    constexpr uint32_t kDecodingStart = 10;  // where the reader stands: the record's IDs and a u16 are read
    const TaskState& s = ps->work.tasks;
    const uint32_t layout = FixedDataLayout(ps->doc.file_id, s.record_size);
    // Nothing has been read yet, so the reader stays where it stood and the task's fields are
    // unchanged.
    if (layout == 0) return;
    StreamReader* r = ps->doc.streams[kStorageTasks][kStreamFixedData].reader;
    // Steps back over the bytes already read, so that offsets count from the record start: a
    // reader at 274 gives 264. The reader must be at least 10 bytes in, or the unsigned
    // subtraction wraps.
    const uint32_t start = ReaderTell(r) - kDecodingStart;
    ReaderSeek(r, start, kReaderSeekSet);
    fixed_data::FixedDataRecord record;
    // Fills only the layout's bytes, not the measured size; the rest of the buffer stays
    // uninitialized, so a decoder must not load past its layout. The reader ends at start +
    // layout.
    task_bytes::ReadRecord(r, layout, &record.bytes);
    // A position in the stream, compared with start + offset, whereas the measured size is
    // compared with the offset alone.
    record.bound = s.data_bound;
    record.measured = s.record_size;
    switch (layout) {
        case 264: fixed_data::Decode264(record, ps); break;
        case 206: fixed_data::Decode206(record, ps); break;
        // Only 202 gets here, as 0 has already returned.
        default: fixed_data::Decode202(record, ps); break;
    }
}

}  // namespace mpp
