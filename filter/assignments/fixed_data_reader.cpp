// Decoding an assignment's fixed record by its format table, and the "FixedData" records of the
// FixedMeta layout.
#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/custom_flag_bits.h"
#include "filter/storage/record_kind.h"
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
constexpr FixedField<A> kStart[] = {
    At<&A::task_uid, kU32>(4),
    At<&A::resource_uid, kU32>(8),
};
constexpr FixedLayout<A> kStartLayout = LayoutOf(kStart);

// The assignment's custom flags 1-20 are bits of its "FixedMeta" slot (storage/custom_flag_bits.h):
//   FileId        flag 10 at bit   flags 11-20 from bit
//   1224, 1226    230              240
//   1228          225              235
//   1233          160              203
// (The assignment-flags saves of Project 2003 and 2016 against their XML exports, each with flag
// i set on assignment i alone; the Project 2007 and 2010 saves with every flag set on one of two
// assignments, whose variable data holds the same flags under types 16394-16413.)
//
// FileId 1233 slots are read by the order of Project 2013 SP1 and later builds, whose mark is
// bit 113: 1,167 of the 1,168 assignment slots of the corpus's 1233 saves set it (builds 15.0.4535
// to 16.0.19725; the custom texts of the assignment-text saves of 2013, 2016 and 2019 sit at the
// same bits). The one slot without it, of a Project 2013 build 15.0.4433 save, marks its fixed
// fields two bits lower (111 and 112 where the later builds mark an assignment with actual work
// at 113 and 114) and five more bits (165, 166, 257, 263, 264) beside five variable-data items
// (baseline work, cost, start and finish, and type 267) that its Project 2010 sibling holds byte
// for byte without a flag; in the later order they would read as flags 5 and 6.
constexpr CustomFlagBits kSlotFlagBits = TenthFirstFlagBits(230, 240);
constexpr CustomFlagBits kSlotFlagBits1228 = TenthFirstFlagBits(225, 235);
constexpr uint16_t kSlotOrderMark1233 = 113;
constexpr CustomFlagBits kSlotFlagBits1233 = TenthFirstFlagBits(160, 203, kSlotOrderMark1233);

const CustomFlagBits& SlotFlagBits(uint16_t file_id) {
    switch (file_id) {
        case MPP_FILEID_PROJECT2013: return kSlotFlagBits1233;
        case MPP_FILEID_PROJECT2010: return kSlotFlagBits1228;
        default: return kSlotFlagBits;
    }
}

// The records of this layout keep no format for their delays: Microsoft Project shows them in
// the project's duration format (the exports' LevelingDelayFormat is the project's, days).
constexpr uint16_t kDelayInProjectFormat = 21;

}  // namespace

void ReadFixedDataRecord(StreamReader* r, uint32_t record, const FixedLayout<AssignmentRecord>& layout,
                         AssignmentRecord* a, uint32_t space) {
    ReadFixedFields(r, record, kStartLayout, a);
    ReadFixedFieldsWithin(r, record, layout, space, a);
}

void ReadIndexedRecord(StreamReader* r, uint32_t record, const FixedLayout<AssignmentRecord>& layout,
                       AssignmentRecord* a, const ProcState* ps) {
    // The fields beyond the record's space are the next record's: a save of the 142-byte records
    // over a project of the 110-byte ones leaves records in the 110 bytes they had.
    const uint32_t space = RecordSpace(kRecordAssignment, record, ps);
    ReadFixedDataRecord(r, record, layout, a, space != 0 ? space : kLargestFixedRecord);
}

uint32_t ReadFixedDataAssignment(const FixedDataFormat& format, ProcState* ps) {
    ResumeHeader& head = ps->resume.head;
    const uint32_t unique_id = NextAssignmentEntry(head.last_assignment_key, ps);
    StreamReader* data = ps->doc.streams[kStorageAssignments][kStreamFixedData].reader;
    if (unique_id == 0 || data == nullptr) return kNoRecord;

    AssignmentRecord& a = StateOf<AssignmentRecord>(ps);
    a.assignment_uid = unique_id;
    const IndexEntry& entry = *ps->doc.indexes[kRecordAssignment].cursor->entry;
    ReadIndexedRecord(data, entry.record_offset, format.layout, &a, ps);
    a.start_day2 = format.resume_marks_start ? a.resume.day : a.stop.day;
    a.finish_day2 = format.resume_marks_start ? a.stop.day : a.resume.day;
    a.delay_unit = kDelayInProjectFormat;
    SetCustomFlags(ReadSlotCustomFlags(kRecordAssignment, entry, SlotFlagBits(ps->doc.file_id), ps), &a);

    ReadAssignmentVarData(ps);
    DeriveFixedMetaValues(&a);
    return unique_id;
}

}  // namespace mpp
