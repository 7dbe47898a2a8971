/*
 * Writes each output call as a line of text and then passes the call on through ForwardingSink.
 * The overrides share one pattern: format the arguments, append the line with Add, forward the
 * same arguments. The line comes first, so it is in the trace before a sink behind it acts. Break
 * also has to choose an answer for the filter, and values are decoded by the kind recorded in
 * their field definition. Pointers are read only during the call; the lines hold copies.
 */
#include "host/model/trace.h"

#include <cstdio>
#include <cstring>

namespace mpp::host {

// Lower-case digits without padding, so 0 gives 0x0. The longest result, 16 digits with prefix and
// terminator, takes 19 of the 24 bytes.
std::string Hex(uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string Quoted(const std::u16string& units) {
    std::string out = "\"";
    for (char16_t c : units) {
        if (c == u'"' || c == u'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out + "\"";
}

namespace {

std::string Num(uint64_t v) { return std::to_string(v); }

// A typed value by the third code of its field kind.
std::string DecodeValue(const void* value, const FieldDef* field) {
    // Null is tested before the definition, so an empty value shows as "null" even where the
    // section defined no field.
    if (value == nullptr) return "null";
    if (field == nullptr) return "?";
    // The kind decides how many bytes are read, 4 or 8, so the value must match its definition.
    // memcpy is used because the pointer carries no promise of alignment. For other kinds the
    // value is not read at all.
    switch (field->third) {
        case 0x10000: {
            uint32_t v;
            std::memcpy(&v, value, 4);
            return "u32 " + Num(v);
        }
        case 0x10001: {
            int32_t v;
            std::memcpy(&v, value, 4);
            // Num takes an unsigned 64-bit number and would print -1 as 18446744073709551615, so
            // signed values are converted directly.
            return "i32 " + std::to_string(v);
        }
        case 0x10002: {
            float v;
            std::memcpy(&v, value, 4);
            return "f32 " + std::to_string(v);
        }
        case 0x10004: {
            double v;
            std::memcpy(&v, value, 8);
            return "f64 " + std::to_string(v);
        }
        default: return "kind " + Hex(field->third);
    }
}

}  // namespace

void TraceSink::Char(uint32_t c) {
    char buf[32];
    // The apostrophe goes to the hexadecimal form too, since it is the delimiter: A gives 'A', an
    // apostrophe gives 0x0027.
    if (c >= 0x20 && c < 0x7F && c != '\'')
        std::snprintf(buf, sizeof buf, "1 Char '%c'", static_cast<char>(c));
    else
        std::snprintf(buf, sizeof buf, "1 Char 0x%04x", c);
    Add(buf);
    ForwardingSink::Char(c);
}
void TraceSink::Special(uint32_t code) {
    Add("2 Special " + Hex(code));
    ForwardingSink::Special(code);
}
int32_t TraceSink::Break(uint32_t code) {
    const char* what = code == MPP_BREAK_RECORD     ? "record"
                       : code == MPP_BREAK_SECTION  ? "section"
                       : code == MPP_BREAK_DOCUMENT ? "document"
                                                    : "?";
    Add("5 Break " + Num(code) + " " + what);
    const int32_t answer = ForwardingSink::Break(code);
    // A real sink's answer has priority. Without one, the preset answer applies to record breaks
    // only: with it set to 1, a record break returns 1 and a section break 0.
    if (forwards()) return answer;
    return code == MPP_BREAK_RECORD ? record_answer_ : 0;
}
void TraceSink::Value(const void* value, const FieldDef* field) {
    Add("9 Value " + DecodeValue(value, field));
    ForwardingSink::Value(value, field);
}
void TraceSink::FieldsBegin() {
    Add("13 FieldsBegin");
    ForwardingSink::FieldsBegin();
}
void TraceSink::FieldsEnd() {
    Add("17 FieldsEnd");
    ForwardingSink::FieldsEnd();
}
void TraceSink::SectionBegin(uint32_t a, uint32_t b, uint32_t c) {
    Add("18 SectionBegin " + Num(a) + " " + Num(b) + " " + Num(c));
    ForwardingSink::SectionBegin(a, b, c);
}
void TraceSink::Fatal(uint32_t code) {
    // OnFatal jumps away after the sink returns, so the line has to be written within this call to
    // survive in the trace.
    Add("20 Fatal " + Num(code));
    ForwardingSink::Fatal(code);
}
void TraceSink::GroupBegin(uint32_t tag, uint32_t value, const void* data) {
    std::string d = "null";
    // Data that is not null must have at least 4 readable bytes. The arrow marks a number read
    // through the pointer, as against "null" for no data.
    if (data != nullptr) {
        uint32_t v;
        std::memcpy(&v, data, 4);
        d = "->" + Num(v);
    }
    Add("49 GroupBegin " + Hex(tag) + " " + Hex(value) + " " + d);
    ForwardingSink::GroupBegin(tag, value, data);
}
void TraceSink::GroupEnd(uint32_t tag, uint32_t value) {
    Add("50 GroupEnd " + Hex(tag) + " " + Hex(value));
    ForwardingSink::GroupEnd(tag, value);
}
void TraceSink::Name(const std::u16string& text, uint32_t charset, uint64_t handle) {
    // The handle is written as #n, as in the FieldName and SectionName lines, so a later use can
    // be matched to its registration.
    Add("51 Name " + Quoted(text) + " cs=" + Hex(charset) + " -> #" + Num(handle));
    ForwardingSink::Name(text, charset, handle);
}
void TraceSink::TypedPrefix(uint32_t mask) {
    Add("61 TypedPrefix " + Hex(mask));
    ForwardingSink::TypedPrefix(mask);
}
void TraceSink::TypedValue(uint32_t type, const void* value) {
    std::string v = "null";
    // Here the type argument itself selects the decoding, not a field definition: type 1 reads 4
    // bytes, type 4 reads 8. Other types show their number and the value stays unread.
    if (value != nullptr && type == 1) {
        uint32_t u;
        std::memcpy(&u, value, 4);
        v = "u32 " + Num(u);
    } else if (value != nullptr && type == 4) {
        double d;
        std::memcpy(&d, value, 8);
        v = "f64 " + std::to_string(d);
    } else if (value != nullptr) {
        v = "type " + Num(type);
    }
    Add("62 TypedValue " + v);
    ForwardingSink::TypedValue(type, value);
}
void TraceSink::Item(uint32_t item, uint32_t count) {
    Add("73 Item " + Hex(item) + " " + Num(count));
    ForwardingSink::Item(item, count);
}
void TraceSink::ItemKind(uint32_t kind, uint32_t count, const uint32_t* record21) {
    // Reads the first word without a null check and relies on the caller to pass a record;
    // OnItemKind always supplies one, zeroed if need be.
    Add("76 ItemKind " + Num(kind) + " " + Num(count) + " first=" + Num(record21[0]));
    ForwardingSink::ItemKind(kind, count, record21);
}
void TraceSink::Charset(uint32_t charset) {
    Add("90 Charset " + Hex(charset));
    ForwardingSink::Charset(charset);
}
void TraceSink::HostString(uint32_t id) {
    Add("97 HostString " + Num(id));
    ForwardingSink::HostString(id);
}
void TraceSink::Attribute(uint32_t attribute, uint32_t value, uint32_t a, uint32_t b) {
    Add("99 Attribute " + Num(attribute) + " " + Num(value) + " " + Num(a) + " " + Num(b));
    ForwardingSink::Attribute(attribute, value, a, b);
}
void TraceSink::FieldName(const std::u16string& name, uint64_t handle) {
    Add("100 FieldName #" + Num(handle) + " " + Quoted(name));
    ForwardingSink::FieldName(name, handle);
}
void TraceSink::FieldKind(uint32_t first, uint32_t second, uint32_t third) {
    Add("101 FieldKind " + Hex(first) + " " + Num(second) + " " + Hex(third));
    ForwardingSink::FieldKind(first, second, third);
}
void TraceSink::SectionName(const std::u16string& name, uint64_t handle) {
    Add("102 SectionName #" + Num(handle) + " " + Quoted(name));
    ForwardingSink::SectionName(name, handle);
}
void TraceSink::FieldBegin() {
    Add("103 FieldBegin");
    ForwardingSink::FieldBegin();
}
void TraceSink::DocumentCharset(uint32_t charset) {
    Add("105 DocumentCharset " + Hex(charset));
    ForwardingSink::DocumentCharset(charset);
}
void TraceSink::Run(const uint16_t* chars, uint32_t count, uint32_t charset) {
    // Copies exactly count units, so the run needs no terminator. OnRun has already made the count
    // 0 for null characters.
    std::u16string text(reinterpret_cast<const char16_t*>(chars), count);
    Add("129 Run " + Quoted(text) + " cs=" + Hex(charset));
    ForwardingSink::Run(chars, count, charset);
}
void TraceSink::HandOver(const uint16_t* chars, uint32_t length, uint32_t charset) {
    // The length must lie within the lent buffer; OnHandOver cuts it to size before the call gets
    // here.
    std::u16string text(reinterpret_cast<const char16_t*>(chars), length);
    Add("132 HandOver " + Quoted(text) + " cs=" + Hex(charset));
    ForwardingSink::HandOver(chars, length, charset);
}
void TraceSink::TextAttribute(uint32_t a, uint32_t b, uint32_t on, uint32_t d) {
    Add("141 TextAttribute " + Num(a) + " " + Num(b) + " " + Num(on) + " " + Num(d));
    ForwardingSink::TextAttribute(a, b, on, d);
}

}  // namespace mpp::host
