// The assignment readers behind ReadAssignment: the FixFix records, the walk of the assignment
// index, the "FixedData" record formats and the variable data of the FixedMeta layout.
#ifndef MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_READERS_H
#define MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_READERS_H

#include <cstdint>
#include <type_traits>

#include "filter/assignments/assignment_record.h"
#include "filter/frame/proc_state.h"
#include "filter/io/stream_reader.h"

namespace mpp {

// ---- Record formats ---------------------------------------------------------------------------

// How a field is stored in a fixed record: its width and the field type it fills.
enum class FieldForm : uint8_t {
    kU32,      // u32 into a uint32_t
    kU16,      // u16 into a uint16_t (days, times, codes)
    kByte,     // one byte into a uint16_t
    kF64,      // 8 bytes into a ValueCell, unchanged (FixedMeta amounts)
    kU32Cell,  // u32 into a ValueCell (FixFix units)
    kU48Cell,  // u32 low part and u16 high part, kept as the low 32 bits in a ValueCell (FixFix
               // work and cost)
};

struct RecordField {
    uint16_t offset;
    FieldForm form;
    void* (*field)(AssignmentRecord& a);
};

struct RecordLayout {
    const RecordField* fields;  // in ascending offset order
    uint32_t count;
};

// Reads every field of layout from the record at offset record of r's stream. Each field is read
// at its own offset, so a layout may leave gaps; a field past the end of the stream gets what the
// reader gives there (0xFF bytes).
void ReadRecordFields(StreamReader* r, uint32_t record, const RecordLayout& layout, AssignmentRecord* a);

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

// The "FixedData" record formats after the 12 bytes they all begin with: FileId 1224 and 1226,
// 1228, 1233.
extern const RecordLayout kFixedData1224;
extern const RecordLayout kFixedData1228;
extern const RecordLayout kFixedData1233;

// Reads the record at offset record of r's stream in the given format: the fields every format
// begins with (the task's and the resource's unique IDs), then the format's own.
void ReadFixedDataRecord(StreamReader* r, uint32_t record, const RecordLayout& layout, AssignmentRecord* a);

// Decodes the next assignment after ps->resume.head.last_assignment_key in the given format,
// with its variable data and derived values. Its unique ID, or 0xFFFFFFFF when none follows.
uint32_t ReadFixedDataAssignment(const RecordLayout& layout, ProcState* ps);

// Applies the current record's "VarMeta" entries (the record under the index cursor) to the
// assignment record: the 12-byte form of FileId 1226, 1228 and 1233, or the 8-byte form of 1224.
void ReadAssignmentVarData(ProcState* ps);

// ---- Derived values ----------------------------------------------------------------------------

// Percent work complete and the two variances, from the amounts of the record (FixFix: u32 cells,
// percent in hundredths; FixedMeta: doubles, whole percent). An assignment without a resource has
// a work variance of 0.
void DeriveFixFixValues(AssignmentRecord* a);
void DeriveFixedMetaValues(AssignmentRecord* a);

// ---- Closing -----------------------------------------------------------------------------------

// Frees the readers' per-document tables.
void ReleaseAssignmentTables(ProcState* ps);

// ---- Value cells -------------------------------------------------------------------------------

namespace cells {

// A u32 in a cell's first four bytes, the other four 0 (FixFix amounts); a double (FixedMeta).
void SetU32(ValueCell* cell, uint32_t v);
uint32_t U32(const ValueCell& cell);
void SetDouble(ValueCell* cell, double v);
double Double(const ValueCell& cell);

}  // namespace cells

// ---- Field accessors for the record format tables ----------------------------------------------

namespace fixed_fields {

template <typename M>
struct MemberOf;
template <typename F>
struct MemberOf<F AssignmentRecord::*> {
    using Field = F;
};

// The field a table entry fills: element index of an array member, a DayTime's day.
template <auto member, uint32_t index>
void* FieldOf(AssignmentRecord& a) {
    auto& field = a.*member;
    using Field = std::remove_reference_t<decltype(field)>;
    if constexpr (std::is_array_v<Field>) {
        static_assert(index < std::extent_v<Field>, "the element lies outside the array");
        return &field[index];
    } else if constexpr (std::is_same_v<Field, DayTime>) {
        return &field.day;
    } else {
        return &field;
    }
}

template <auto member>
void* TimeOf(AssignmentRecord& a) {
    return &(a.*member).time;
}

template <auto member>
using Target = std::remove_all_extents_t<typename MemberOf<decltype(member)>::Field>;

template <FieldForm form, typename T>
constexpr bool Suits() {
    switch (form) {
        case FieldForm::kU32: return std::is_same_v<T, uint32_t>;
        case FieldForm::kU16: return std::is_same_v<T, uint16_t> || std::is_same_v<T, DayTime>;
        case FieldForm::kByte: return std::is_same_v<T, uint16_t>;
        case FieldForm::kF64:
        case FieldForm::kU32Cell:
        case FieldForm::kU48Cell: return std::is_same_v<T, ValueCell>;
    }
    return false;
}

}  // namespace fixed_fields

// A table entry: the field at offset fills element index of member (a DayTime: its day), checked
// at compile time against the field's type.
template <auto member, FieldForm form, uint32_t index = 0>
consteval RecordField At(uint16_t offset) {
    static_assert(fixed_fields::Suits<form, fixed_fields::Target<member>>(), "the field's type does not suit the form");
    return {offset, form, &fixed_fields::FieldOf<member, index>};
}

// A u16 time of day into a DayTime's time.
template <auto member>
consteval RecordField TimeAt(uint16_t offset) {
    static_assert(std::is_same_v<fixed_fields::Target<member>, DayTime>, "a time fills a DayTime's time");
    return {offset, FieldForm::kU16, &fixed_fields::TimeOf<member>};
}

// True when a table lists its fields in ascending, distinct offsets.
template <uint32_t n>
consteval bool AscendingOffsets(const RecordField (&fields)[n]) {
    for (uint32_t i = 1; i < n; ++i)
        if (fields[i].offset <= fields[i - 1].offset) return false;
    return true;
}

}  // namespace mpp

#endif
