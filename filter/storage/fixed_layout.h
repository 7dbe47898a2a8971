// Fixed record layouts as data: a table of fields, each a byte offset within the record, the way
// the field is stored there and the member of the decoded record it fills. One engine decodes
// every kind's fixed records (tasks, resources, assignments) from such tables, read from the
// record's bytes; the table makers check at compile time that a member suits the stored form,
// that an array element lies inside its array and that a table lists its offsets in order.
#ifndef MPP_FILTER_STORAGE_FIXED_LAYOUT_H
#define MPP_FILTER_STORAGE_FIXED_LAYOUT_H

#include <cstdint>
#include <type_traits>

#include "filter/io/stream_reader.h"
#include "filter/storage/member_traits.h"
#include "filter/storage/record_fields.h"

namespace mpp {

// How a field is stored in a fixed record.
enum class FieldForm : uint8_t {
    kByte,      // one byte
    kBit,       // one bit of a byte (the field's bit), 0 or 1
    kU16,       // u16
    kU32,       // u32
    kDuration,  // u32 duration; 0xFFFF0000 (no duration) reads as 0
    kU48,       // u32 low part and u16 high part, kept as the low 32 bits
    kEight,     // 8 bytes copied unchanged (an IEEE double)
    kTimeDay,   // u16 time of day, then u16 day, into a DayTime
};

// What the field fills: an integer of 1, 2 or 4 bytes (widened or cut to its width), an 8-byte
// value (a ValueCell's value area, an Amount8 or a double; integer forms land in its low four
// bytes and clear the upper four), or a whole DayTime.
enum class FieldTarget : uint8_t { kU8, kU16, kU32, kEight, kDayTime };

template <typename Record>
struct FixedField {
    uint16_t offset;
    FieldForm form;
    FieldTarget target;
    uint8_t bit;  // kBit: the bit of the byte
    void* (*field)(Record& record);
};

template <typename Record>
struct FixedLayout {
    const FixedField<Record>* fields;  // in ascending offset order
    uint32_t count;
};

// The bytes a field of the form takes in the record.
constexpr uint32_t FieldWidth(FieldForm form) {
    switch (form) {
        case FieldForm::kByte:
        case FieldForm::kBit: return 1;
        case FieldForm::kU16: return 2;
        case FieldForm::kU32:
        case FieldForm::kDuration:
        case FieldForm::kTimeDay: return 4;
        case FieldForm::kU48: return 6;
        case FieldForm::kEight: return 8;
    }
    return 0;
}

// Stores the field whose bytes start at `at` into `out`.
void StoreFixedField(FieldForm form, FieldTarget target, uint8_t bit, const uint8_t* at, void* out);

// The largest record a layout may describe, and the bytes up to the end of a layout's last field.
inline constexpr uint32_t kLargestFixedRecord = 512;

template <typename Record>
uint32_t LayoutSpan(const FixedLayout<Record>& layout) {
    uint32_t span = 0;
    for (uint32_t i = 0; i < layout.count; ++i) {
        const uint32_t end = layout.fields[i].offset + FieldWidth(layout.fields[i].form);
        if (end > span) span = end;
    }
    return span;
}

// Decodes the fields of the layout that end within the first limit bytes of the record, from
// the record's bytes (at least LayoutSpan of them, or limit); the others are left as they are.
template <typename Record>
void DecodeFixedFieldsWithin(const uint8_t* bytes, const FixedLayout<Record>& layout, uint32_t limit, Record* record) {
    for (uint32_t i = 0; i < layout.count; ++i) {
        const FixedField<Record>& f = layout.fields[i];
        if (f.offset + FieldWidth(f.form) > limit) continue;
        StoreFixedField(f.form, f.target, f.bit, bytes + f.offset, f.field(*record));
    }
}

// Decodes every field of the layout from the record's bytes (at least LayoutSpan of them).
template <typename Record>
void DecodeFixedFields(const uint8_t* bytes, const FixedLayout<Record>& layout, Record* record) {
    DecodeFixedFieldsWithin(bytes, layout, kLargestFixedRecord, record);
}

// Reads bytes[from] to bytes[count - 1] (count at most kLargestFixedRecord) from the reader's
// position on; bytes past the end of the stream read as 0xFF, as the reader delivers them.
void ReadRecordTail(StreamReader* r, uint32_t from, uint32_t count, uint8_t* bytes);

// Reads count bytes of r's stream from offset start into bytes, as ReadRecordTail.
void ReadRecordBytes(StreamReader* r, uint32_t start, uint32_t count, uint8_t* bytes);

// Reads the record at offset start of r's stream as far as the layout reaches and decodes its
// fields that end within the first limit bytes.
template <typename Record>
void ReadFixedFieldsWithin(StreamReader* r, uint32_t start, const FixedLayout<Record>& layout, uint32_t limit,
                           Record* record) {
    uint8_t bytes[kLargestFixedRecord];
    ReadRecordBytes(r, start, LayoutSpan(layout), bytes);
    DecodeFixedFieldsWithin(bytes, layout, limit, record);
}

// Reads the record at offset start of r's stream as far as the layout reaches and decodes it.
template <typename Record>
void ReadFixedFields(StreamReader* r, uint32_t start, const FixedLayout<Record>& layout, Record* record) {
    ReadFixedFieldsWithin(r, start, layout, kLargestFixedRecord, record);
}

// ---- Table makers -------------------------------------------------------------------------------

namespace fixed_fields {

using member_traits::RecordOf;
template <auto member>
using Element = member_traits::ElementOf<member>;

// The element index of an array member (a member that is no array has index 0 only), and for a
// DayTime filled by an integer form, its day.
template <auto member, uint32_t index, bool whole_day_time>
void* FieldOf(RecordOf<member>& record) {
    auto& field = record.*member;
    using Field = std::remove_reference_t<decltype(field)>;
    auto& element = [&]() -> auto& {
        if constexpr (std::is_array_v<Field>) {
            static_assert(index < std::extent_v<Field>, "the element lies outside the array");
            return field[index];
        } else {
            static_assert(index == 0, "only an array has elements");
            return field;
        }
    }
    ();
    if constexpr (std::is_same_v<Element<member>, DayTime> && !whole_day_time)
        return &element.day;
    else
        return &element;
}

template <auto member>
void* TimeOf(RecordOf<member>& record) {
    return &(record.*member).time;
}

template <typename T>
constexpr FieldTarget TargetOf() {
    if constexpr (std::is_same_v<T, uint8_t>) return FieldTarget::kU8;
    if constexpr (std::is_same_v<T, uint16_t>) return FieldTarget::kU16;
    if constexpr (std::is_same_v<T, uint32_t>) return FieldTarget::kU32;
    if constexpr (std::is_same_v<T, DayTime>) return FieldTarget::kU16;  // its day
    return FieldTarget::kEight;
}

template <typename T>
inline constexpr bool kEightBytes = std::is_same_v<T, ValueCell> || std::is_same_v<T, Amount8> ||
                                    std::is_same_v<T, double>;

template <FieldForm form, typename T>
constexpr bool Suits() {
    constexpr bool integer = std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t> || std::is_same_v<T, uint32_t> ||
                             std::is_same_v<T, DayTime>;
    switch (form) {
        case FieldForm::kByte:
        case FieldForm::kBit:
        case FieldForm::kU16: return integer;
        case FieldForm::kU32:
        case FieldForm::kDuration: return integer || kEightBytes<T>;
        case FieldForm::kU48:
        case FieldForm::kEight: return kEightBytes<T>;
        case FieldForm::kTimeDay: return std::is_same_v<T, DayTime>;
    }
    return false;
}

}  // namespace fixed_fields

// A table entry: the field at offset fills element index of member (a DayTime: its day, or with
// kTimeDay the whole date), checked at compile time against the member's type.
template <auto member, FieldForm form, uint32_t index = 0>
consteval FixedField<fixed_fields::RecordOf<member>> At(uint16_t offset) {
    using T = fixed_fields::Element<member>;
    static_assert(fixed_fields::Suits<form, T>(), "the member's type does not suit the form");
    constexpr bool whole = form == FieldForm::kTimeDay;
    constexpr FieldTarget target = whole ? FieldTarget::kDayTime : fixed_fields::TargetOf<T>();
    return {offset, form, target, 0, &fixed_fields::FieldOf<member, index, whole>};
}

// A u16 time of day into a DayTime's time.
template <auto member>
consteval FixedField<fixed_fields::RecordOf<member>> TimeAt(uint16_t offset) {
    static_assert(std::is_same_v<fixed_fields::Element<member>, DayTime>, "a time fills a DayTime's time");
    return {offset, FieldForm::kU16, FieldTarget::kU16, 0, &fixed_fields::TimeOf<member>};
}

// Bit `bit` of the byte at offset, 0 or 1, into an integer member.
template <auto member, uint8_t bit>
consteval FixedField<fixed_fields::RecordOf<member>> BitAt(uint16_t offset) {
    static_assert(bit < 8, "a byte has eight bits");
    using T = fixed_fields::Element<member>;
    static_assert(fixed_fields::Suits<FieldForm::kBit, T>(), "a bit fills an integer");
    return {offset, FieldForm::kBit, fixed_fields::TargetOf<T>(), bit, &fixed_fields::FieldOf<member, 0, false>};
}

// True when a table lists its fields in ascending offsets, none overlapping the next (bits of
// one byte follow each other in ascending order), and the last one ends inside the largest record.
template <typename Record, uint32_t n>
consteval bool AscendingOffsets(const FixedField<Record> (&fields)[n]) {
    for (uint32_t i = 1; i < n; ++i) {
        const FixedField<Record>& a = fields[i - 1];
        const FixedField<Record>& b = fields[i];
        const bool same_byte = a.form == FieldForm::kBit && b.form == FieldForm::kBit && a.offset == b.offset;
        if (same_byte ? b.bit <= a.bit : b.offset < a.offset + FieldWidth(a.form)) return false;
    }
    return n == 0 || fields[n - 1].offset + FieldWidth(fields[n - 1].form) <= kLargestFixedRecord;
}

template <typename Record, uint32_t n>
constexpr FixedLayout<Record> LayoutOf(const FixedField<Record> (&fields)[n]) {
    return {fields, n};
}

}  // namespace mpp

#endif
