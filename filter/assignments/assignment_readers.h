// The assignment readers behind ReadAssignment: the FixFix records, the walk of the assignment
// index, the "FixedData" record formats and the variable data of the FixedMeta layout.
#ifndef MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_READERS_H
#define MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_READERS_H

#include <cstdint>

#include "filter/assignments/assignment_record.h"
#include "filter/frame/proc_state.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/fixed_layout.h"

namespace mpp {

// ---- FixFix layout -----------------------------------------------------------------------------

// Decodes the next record of TBkndAssn "FixFix   0" at or after ps->resume.head.record_position
// and moves the position past it. The record's first word, or 0xFFFFFFFF when no record follows
// (or either assignment stream is absent).
uint32_t ReadFixFixAssignment(ProcState* ps);

// ---- FixedMeta layout --------------------------------------------------------------------------

// Moves the assignment index's cursor onto the record with the smallest unique ID above last_key
// (0: the first record) and seeks "FixedData" to that record's offset 4. Its unique ID, or 0 when
// none follows (a unique ID of 0xFFFFFFFF is not a record). The cursor is only a starting point:
// any last_key gives the same answer, in time proportional to how far the answer lies from it.
uint32_t NextAssignmentEntry(uint32_t last_key, ProcState* ps);

// A "FixedData" record format: its fields after the 12 bytes every format begins with, and which
// of the stop and resume days stands for the actual start's presence (the other for the actual
// finish's): the formats differ there.
struct FixedDataFormat {
    FixedLayout<AssignmentRecord> layout;
    bool resume_marks_start;
};

// FileId 1224 and 1226, 1228, 1233.
extern const FixedDataFormat kFixedData1224;
extern const FixedDataFormat kFixedData1228;
extern const FixedDataFormat kFixedData1233;

// The format of the document's "FixedData" records (FixedMeta layout), as the assignment index
// measured them when it was built.
const FixedDataFormat& FixedDataFormatOf(const ProcState* ps);

// Reads the record at offset record of r's stream in the given format: the fields every format
// begins with (the task's and the resource's unique IDs), then the format's own that end within
// the record's first space bytes.
void ReadFixedDataRecord(StreamReader* r, uint32_t record, const FixedLayout<AssignmentRecord>& layout,
                         AssignmentRecord* a, uint32_t space = kLargestFixedRecord);

// The same for a record of the assignment index (record: its offset in "FixedData"), within the
// space up to the next record.
void ReadIndexedRecord(StreamReader* r, uint32_t record, const FixedLayout<AssignmentRecord>& layout,
                       AssignmentRecord* a, const ProcState* ps);

// FixedMeta layout: gathers, once per document, what each resource's row takes from its
// assignments into the assigned-work table (filter/lookups/assigned_work.h): the sums of their work
// and actual work, and the peak of their units.
void GatherAssignedWork(ProcState* ps);

// Decodes the next assignment after ps->resume.head.last_assignment_key in the given format,
// with its variable data and derived values. Its unique ID, or 0xFFFFFFFF when none follows.
uint32_t ReadFixedDataAssignment(const FixedDataFormat& format, ProcState* ps);

// Applies the current record's "VarMeta" entries (the record under the index cursor) to the
// assignment record: the 12-byte form of FileId 1226, 1228 and 1233, or the 8-byte form of 1224.
void ReadAssignmentVarData(ProcState* ps);

// ---- Custom flags ------------------------------------------------------------------------------

// Sets the record's custom flag i + 1 for every bit i of flags (the slot's or the FixFix record's
// bits); a flag already set stays set.
void SetCustomFlags(uint32_t flags, AssignmentRecord* a);

// ---- Derived values ----------------------------------------------------------------------------

// Percent work complete and the two variances, from the amounts of the record (FixFix: u32 cells,
// percent in hundredths; FixedMeta: doubles, whole percent). An assignment without a resource has
// a work variance of 0.
void DeriveFixFixValues(AssignmentRecord* a);
void DeriveFixedMetaValues(AssignmentRecord* a);

// ---- Value cells -------------------------------------------------------------------------------

namespace cells {

// A u32 in a cell's first four bytes, the other four 0 (FixFix amounts); a double (FixedMeta).
void SetU32(ValueCell* cell, uint32_t v);
uint32_t U32(const ValueCell& cell);
void SetDouble(ValueCell* cell, double v);
double Double(const ValueCell& cell);

}  // namespace cells

}  // namespace mpp

#endif
