// Decoding an assignment's fixed record by its format table, and the "FixedData" records of the
// FixedMeta layout.
#include "filter/assignments/assignment_readers.h"
#include "filter/io/stream_reader.h"
#include "filter/sections/sections.h"
#include "filter/storage/record_index.h"

namespace mpp {

namespace {

using A = AssignmentRecord;
using enum FieldForm;

// Every "FixedData" format begins alike:
//   offset  width  meaning
//   0       u32    unique ID of the assignment (the index key, taken from the index)
//   4       u32    unique ID of the task
//   8       u32    unique ID of the resource; upper half 0xFFFF: not assigned to a resource
// The resource's unique ID is a whole u32 in every format: read as a u16 it would turn the
// marker of an assignment without a resource (0xFFFF0001) into resource 1.
constexpr RecordField kStart[] = {
    At<&A::task_uid, kU32>(4),
    At<&A::resource_uid, kU32>(8),
};
constexpr RecordLayout kStartLayout = {kStart, 2};

// The records of this layout keep no format for their delays: Microsoft Project shows them in
// the project's duration format (the exports' LevelingDelayFormat is the project's, days).
constexpr uint16_t kDelayInProjectFormat = 21;

}  // namespace

void ReadRecordFields(StreamReader* r, uint32_t record, const RecordLayout& layout, AssignmentRecord* a) {
    for (uint32_t i = 0; i < layout.count; ++i) {
        const RecordField& f = layout.fields[i];
        ReaderSeek(r, record + f.offset, kReaderSeekSet);
        void* field = f.field(*a);
        switch (f.form) {
            case FieldForm::kU32: *static_cast<uint32_t*>(field) = ReadU32(r); break;
            case FieldForm::kU16: *static_cast<uint16_t*>(field) = static_cast<uint16_t>(ReadU16(r)); break;
            case FieldForm::kByte:
                *static_cast<uint16_t*>(field) = static_cast<uint16_t>(static_cast<uint32_t>(ReadByte(r)) & 0xFF);
                break;
            case FieldForm::kF64: ReadRaw(r, static_cast<ValueCell*>(field)->value, 8); break;
            // A 48-bit amount keeps its low part only: the layout's amounts are 32-bit cells.
            case FieldForm::kU32Cell:
            case FieldForm::kU48Cell: cells::SetU32(static_cast<ValueCell*>(field), ReadU32(r)); break;
        }
    }
}

void ReadFixedDataRecord(StreamReader* r, uint32_t record, const RecordLayout& layout, AssignmentRecord* a) {
    ReadRecordFields(r, record, kStartLayout, a);
    ReadRecordFields(r, record, layout, a);
}

uint32_t ReadFixedDataAssignment(const RecordLayout& layout, ProcState* ps) {
    ResumeHeader& head = ps->resume.head;
    const uint32_t unique_id = NextAssignmentEntry(head.last_assignment_key, ps);
    StreamReader* data = ps->doc.streams[kStorageAssignments][kStreamFixedData].reader;
    if (unique_id == 0 || data == nullptr) return kNoRecord;

    AssignmentRecord& a = ps->work.assignment;
    a.assignment_uid = unique_id;
    const uint32_t record = ps->doc.indexes[kRecordAssignment].cursor->entry->record_offset;
    ReadFixedDataRecord(data, record, layout, &a);
    a.delay_unit = kDelayInProjectFormat;

    ReadAssignmentVarData(ps);
    DeriveFixedMetaValues(&a);
    return unique_id;
}

}  // namespace mpp
