// Decoding a task's "FixedData" record by its layout table, and choosing the layout by FileId
// and the task records' size S (what the document's field map says, else what the "FixedMeta"
// slots measure, task_reader.cpp):
//
//   FileId       S = 264   S = 206   S = 202   any other S
//   1224         264       206       264       264
//   1226, 1228   264       206       —         —
//   1233         —         —         202       —
//
// (— : the record's fields are not decoded.)
#include <algorithm>
#include <initializer_list>

#include "filter/storage/record_index.h"
#include "filter/tasks/fixed_data_layouts.h"
#include "filter/tasks/fixed_record_bytes.h"
#include "filter/tasks/outline_number.h"
#include "filter/tasks/task_fixed.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_state.h"

namespace mpp {

namespace fixed_data {

namespace {

using T = TaskRecord;
using enum FieldForm;

constexpr FixedField<T> kLeading[] = {
    At<&T::early_finish, kTimeDay>(8), At<&T::late_start, kTimeDay>(12), At<&T::stop, kTimeDay>(16),
    At<&T::free_slack, kU32>(24),      At<&T::start_slack, kU32>(28),    At<&T::finish_slack, kU32>(32),
    At<&T::outline_level, kU16>(40),
};
static_assert(AscendingOffsets(kLeading));

// The amount's double minus another's.
Amount8 Difference(const Amount8& a, const Amount8& b) {
    // Both amounts must hold the bytes of a double. Amounts packed by Low32 are integers and would
    // give a meaningless difference.
    return task_bytes::FromDouble(task_bytes::DoubleOf(a) - task_bytes::DoubleOf(b));
}

// The values worked out from the fields once they are read.
void Derive(const TaskLayout& layout, uint32_t blocks_read, ProcState* ps) {
    TaskRecord& t = StateOf<TaskRecord>(ps);
    if ((t.duration_unit & kEstimatedDuration) != 0) t.estimated = 1;
    // A task without a name neither advances nor changes the outline number.
    if (t.name.handle != 0) AdvanceOutlineNumber(static_cast<uint16_t>(t.outline_level), ps);
    if (layout.extra_day_zero_is_none) {
        for (uint16_t* day : {&t.extra_date_a, &t.extra_date_b})
            if (*day == 0) *day = kNoDay;
    }
    t.work_variance = Difference(t.work, t.baseline_work);
    if (blocks_read >= layout.cost_variance_after) t.cost_variance = Difference(t.cost, t.baseline_cost);
    if (layout.scheduled) {
        t.scheduled_duration = t.duration;
        t.scheduled_start = t.start;
        t.scheduled_finish = t.finish;
    }
}

// Decodes the record's fields that lie within its space (the bytes before the next record),
// then its bounded blocks up to the first that lies outside the bounds.
void Decode(const task_bytes::RecordBytes& bytes, const TaskLayout& layout, uint32_t bound, uint32_t space,
            ProcState* ps) {
    TaskRecord& t = StateOf<TaskRecord>(ps);
    DecodeFixedFieldsWithin(bytes.bytes, layout.leading, space, &t);
    DecodeFixedFieldsWithin(bytes.bytes, layout.fields, space, &t);
    uint32_t read = 0;
    for (; read < layout.block_count; ++read) {
        const uint32_t offset = layout.blocks[read].offset;
        if (!(bytes.start + offset < bound && offset < space)) break;
        DecodeFixedFieldsWithin(bytes.bytes, layout.blocks[read].fields, space, &t);
    }
    Derive(layout, read, ps);
}

}  // namespace

const TaskFields kLeadingFields = LayoutOf(kLeading);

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
    const TaskState& s = StateOf<TaskState>(ps);
    const uint32_t size = FixedDataLayout(ps->doc.file_id, s.record_size);
    if (size == 0) return;
    const fixed_data::TaskLayout& layout = size == 264   ? fixed_data::kLayout264
                                           : size == 206 ? fixed_data::kLayout206
                                                         : fixed_data::kLayout202;
    StreamReader* r = ps->doc.streams[kStorageTasks][kStreamFixedData].reader;
    const uint32_t start = ReaderTell(r) - kDecodingStart;
    ReaderSeek(r, start, kReaderSeekSet);
    task_bytes::RecordBytes bytes;
    task_bytes::ReadRecord(r, layout.size, &bytes);
    // A record may have less space than the layout's size before the next record (task_reader.cpp).
    const uint32_t room = RecordSpace(kRecordTask, start, ps);
    const uint32_t space = room != 0 ? std::min(s.record_size, room) : s.record_size;
    fixed_data::Decode(bytes, layout, s.data_bound, space, ps);
}

}  // namespace mpp
