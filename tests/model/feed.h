// Drives a sink through the host's real output routines, the way the filter calls them, so
// that a test states a delivery in a few lines: sections with their field lists, then fields
// and breaks.
#ifndef MPP_TESTS_MODEL_FEED_H
#define MPP_TESTS_MODEL_FEED_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/model/model.h"
#include "host/model/output.h"
#include "mpp/output.h"

namespace mpp::testing {

// The three SO_FIELD_KIND codes of a field kind.
struct Kind {
    uint32_t first = 0, second = 0, third = 0;
};
inline constexpr Kind kTextKind{0, 0, 0x10000};  // text, flags and u32 numbers
inline constexpr Kind kDateKind{0x60689, 0xA14100, 0x10001};
inline constexpr Kind kFloatKind{2, 8, 0x10002};          // durations and work with their unit
inline constexpr Kind kDoubleKind{0x10002, 24, 0x10004};  // costs
inline constexpr Kind kSignedKind{0x20000, 24, 0x10001};  // percentages
inline constexpr Kind kNotesKind{0, 0, 0x10014};
inline constexpr Kind kSummaryKind{0, 0, 0x1000B};  // the document summary's slots

struct ColumnSpec {
    std::u16string name;
    Kind kind;
    uint32_t value_type = 0;  // MPP_VALUE_TYPE_* declared with the field; 0: none
};

class Feed {
public:
    explicit Feed(host::OutputSink* sink) : session_(sink) {}

    host::Session& session() { return session_; }

    // SO_NAME: registers a name in a character set; returns its handle.
    MppHandle Name(const std::u16string& text, uint32_t charset = MPP_CHARSET_UTF16) {
        MppHandle handle = 0;
        R<SoRtn51Fn>(SO_NAME)(reinterpret_cast<const uint16_t*>(text.data()), charset,
                              static_cast<uint32_t>(text.size()), &handle, U(), 0);
        return handle;
    }
    // A whole section announcement: begin, name, field list and (origin != 0) date origin.
    void Section(const std::u16string& name, const std::vector<ColumnSpec>& columns,
                 uint32_t origin = MPP_DATE_ORIGIN_JULIAN, uint32_t names_charset = MPP_CHARSET_UTF16) {
        R<SoRtn18Fn>(SO_SECTION)(2, 0, 0, U(), 0);
        R<SoRtn102Fn>(SO_SECTION_NAME)(Name(name), 1, U(), 0);
        R<SoRtn13Fn>(SO_FIELDS_BEGIN)(U(), 0);
        for (const ColumnSpec& c : columns) {
            R<SoRtn100Fn>(SO_FIELD_NAME)(10, Name(c.name, names_charset), 1, U(), 0);
            R<SoRtn101Fn>(SO_FIELD_KIND)(c.kind.first, c.kind.second, c.kind.third, U(), 0);
            if (c.value_type != 0) R<SoRtn99Fn>(SO_ATTRIBUTE)(MPP_ATTR_VALUE_TYPE, c.value_type, 0, 0, U(), 0);
            R<SoRtn99Fn>(SO_ATTRIBUTE)(MPP_ATTR_END_FIELD_DEF, 2, 0, 0, U(), 0);
        }
        R<SoRtn17Fn>(SO_FIELDS_END)(U(), 0);
        if (origin != 0) R<SoRtn99Fn>(SO_ATTRIBUTE)(MPP_ATTR_DATE_ORIGIN, origin, 0, 0, U(), 0);
    }

    void Begin() { R<SoRtn103Fn>(SO_FIELD_BEGIN)(U(), 0); }
    void Value(const void* value) { R<SoRtn9Fn>(SO_VALUE)(value, U(), 0); }
    void Char(uint32_t c) { R<SoRtn1Fn>(SO_CHAR)(c, U(), 0); }
    void Chars(const std::u16string& text) {
        for (char16_t c : text) Char(c);
    }
    void End() { R<SoRtn2Fn>(SO_SPECIAL)(MPP_SPECIAL_END_FIELD, U(), 0); }
    int32_t Break(uint32_t code) { return R<SoRtn5Fn>(SO_BREAK)(code, 0, U(), 0); }
    void Charset(uint32_t charset) { R<SoRtn90Fn>(SO_CHARSET)(charset, U(), 0); }
    void HostString(uint32_t id) { R<SoRtn97Fn>(SO_HOST_STRING)(id, U(), 0); }
    void Run(const std::vector<uint16_t>& units, uint32_t charset) {
        R<SoRtn129Fn>(SO_RUN)(units.data(), static_cast<uint32_t>(units.size()), charset, U(), 0);
    }
    // Borrows a buffer of the units' size, fills it and hands it over.
    void HandOver(const std::vector<uint16_t>& units, uint32_t charset) {
        uint16_t* buffer = nullptr;
        R<SoRtn131Fn>(SO_BORROW)(&buffer, static_cast<uint32_t>(units.size()), U(), 0);
        for (size_t i = 0; i < units.size(); ++i) buffer[i] = units[i];
        R<SoRtn132Fn>(SO_HAND_OVER)(static_cast<uint32_t>(units.size()), charset, U(), 0);
    }
    void Bold(bool on) { R<SoRtn141Fn>(SO_TEXT_ATTRIBUTE)(8, 2, on ? 1 : 0, 0, U(), 0); }
    void Special(uint32_t code) { R<SoRtn2Fn>(SO_SPECIAL)(code, U(), 0); }
    void Attribute(uint32_t attribute, uint32_t value, uint32_t a = 0, uint32_t b = 0) {
        R<SoRtn99Fn>(SO_ATTRIBUTE)(attribute, value, a, b, U(), 0);
    }

    // Tagged groups and the typed values inside them (properties, layouts, embedded items).
    void GroupBegin(uint32_t tag, uint32_t value, const void* data = nullptr) {
        R<SoRtn49Fn>(SO_GROUP_BEGIN)(tag, value, data, U(), 0);
    }
    void GroupEnd(uint32_t tag, uint32_t value) { R<SoRtn50Fn>(SO_GROUP_END)(tag, value, U(), 0); }
    void TypedPrefix(uint32_t mask) { R<SoRtn61Fn>(SO_TYPED_PREFIX)(2, 0, mask, U(), 0); }
    void TypedU32(uint32_t value) { R<SoRtn62Fn>(SO_TYPED_VALUE)(1, 0, &value, U(), 0); }
    void TypedDouble(double value) { R<SoRtn62Fn>(SO_TYPED_VALUE)(4, 0, &value, U(), 0); }
    void ItemKind(uint32_t kind, uint32_t count) {
        uint32_t record[21] = {kind == 14 ? 8u : 4u};
        R<SoRtn76Fn>(SO_ITEM_KIND)(kind, count, record, U(), 0);
    }
    void Item(uint32_t id, uint32_t count) { R<SoRtn73Fn>(SO_ITEM)(0, id, count, U(), 0); }

    // A property group, opened with its tag and its code, closed with its tag.
    void PropertyBegin(uint32_t tag, uint32_t code) { GroupBegin(host::kPropertyGroup, tag, &code); }
    void PropertyEnd(uint32_t tag) { GroupEnd(host::kPropertyGroup, tag); }
    // A user-defined property's own name, right after its group opens.
    void PropertyName(uint32_t tag, uint32_t code, const std::vector<uint16_t>& units, uint32_t charset) {
        GroupBegin(host::kPropertyNameGroup, tag, &code);
        if (!units.empty()) Run(units, charset);
        GroupEnd(host::kPropertyNameGroup, 0xFFFFFFFF);
    }
    // A FILETIME value: the origin 1601-01-01, the date layout's mask, the days since.
    void DateValue(double days) {
        Attribute(MPP_ATTR_DATE_ORIGIN, 2305814);
        TypedPrefix(host::kDateLayout);
        TypedDouble(days);
    }

    // One field of text: begin, the characters, end.
    void TextField(const std::u16string& text) {
        Begin();
        Chars(text);
        End();
    }
    // One field holding a typed value and then characters (a unit word).
    template <typename T>
    void ValueField(T value, const std::u16string& text = u"") {
        Value(&value);
        Chars(text);
        End();
    }
    int32_t EndRecord() { return Break(MPP_BREAK_RECORD); }
    void EndSection() { Break(MPP_BREAK_SECTION); }
    void EndDocument() { Break(MPP_BREAK_DOCUMENT); }

private:
    HostValue U() { return reinterpret_cast<HostValue>(&session_); }
    template <typename Fn>
    static Fn R(uint16_t id) {
        return reinterpret_cast<Fn>(host::HostRoutine(id));
    }

    host::Session session_;
};

// A model over an in-memory document, fed through the routines.
struct DocumentFeed {
    host::Document document;
    host::ModelSink model{&document};
    Feed feed{&model};
};

}  // namespace mpp::testing

#endif
