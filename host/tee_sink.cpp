/*
 * Passes each output call on to two sinks, the first always before the second, with the same
 * arguments. The calls are plain and nested, so the first sink has returned before the second one
 * starts, and a slow sink delays the caller. Nothing is buffered, copied or counted here: pointers
 * and text references go on as received, and both sinks read the caller's own memory. Break is the
 * one call with an answer to choose between; the others return nothing.
 */
#include "host/tee_sink.h"

namespace mpp::host {

void TeeSink::Char(uint32_t c) {
    first_->Char(c);
    second_->Char(c);
}
void TeeSink::Special(uint32_t code) {
    first_->Special(code);
    second_->Special(code);
}
// The first sink's answer is returned for each break code, not just the record break. If the first
// answers 1 and the second 0, the caller gets 1; with the sinks swapped it gets 0, so the sink
// that decides must be passed first.
int32_t TeeSink::Break(uint32_t code) {
    const int32_t answer = first_->Break(code);
    // Called even when the first sink has answered non-zero, so that both sinks see the same
    // sequence of calls.
    second_->Break(code);
    return answer;
}
void TeeSink::Value(const void* value, const FieldDef* field) {
    first_->Value(value, field);
    second_->Value(value, field);
}
void TeeSink::FieldsBegin() {
    first_->FieldsBegin();
    second_->FieldsBegin();
}
void TeeSink::FieldsEnd() {
    first_->FieldsEnd();
    second_->FieldsEnd();
}
void TeeSink::SectionBegin(uint32_t a, uint32_t b, uint32_t c) {
    first_->SectionBegin(a, b, c);
    second_->SectionBegin(a, b, c);
}
void TeeSink::Fatal(uint32_t code) {
    first_->Fatal(code);
    second_->Fatal(code);
}
void TeeSink::GroupBegin(uint32_t tag, uint32_t value, const void* data) {
    first_->GroupBegin(tag, value, data);
    second_->GroupBegin(tag, value, data);
}
void TeeSink::GroupEnd(uint32_t tag, uint32_t value) {
    first_->GroupEnd(tag, value);
    second_->GroupEnd(tag, value);
}
void TeeSink::Name(const std::u16string& text, uint32_t charset, uint64_t handle) {
    first_->Name(text, charset, handle);
    second_->Name(text, charset, handle);
}
void TeeSink::TypedPrefix(uint32_t mask) {
    first_->TypedPrefix(mask);
    second_->TypedPrefix(mask);
}
void TeeSink::TypedValue(uint32_t type, const void* value) {
    first_->TypedValue(type, value);
    second_->TypedValue(type, value);
}
void TeeSink::Item(uint32_t item, uint32_t count) {
    first_->Item(item, count);
    second_->Item(item, count);
}
// The record pointer goes on unchecked, so it must satisfy the stricter of the two sinks:
// TraceSink, for one, reads its first element without a null test.
void TeeSink::ItemKind(uint32_t kind, uint32_t count, const uint32_t* record21) {
    first_->ItemKind(kind, count, record21);
    second_->ItemKind(kind, count, record21);
}
void TeeSink::Charset(uint32_t charset) {
    first_->Charset(charset);
    second_->Charset(charset);
}
void TeeSink::HostString(uint32_t id) {
    first_->HostString(id);
    second_->HostString(id);
}
void TeeSink::Attribute(uint32_t attribute, uint32_t value, uint32_t a, uint32_t b) {
    first_->Attribute(attribute, value, a, b);
    second_->Attribute(attribute, value, a, b);
}
void TeeSink::FieldName(const std::u16string& name, uint64_t handle) {
    first_->FieldName(name, handle);
    second_->FieldName(name, handle);
}
void TeeSink::FieldKind(uint32_t first, uint32_t second, uint32_t third) {
    first_->FieldKind(first, second, third);
    second_->FieldKind(first, second, third);
}
void TeeSink::SectionName(const std::u16string& name, uint64_t handle) {
    first_->SectionName(name, handle);
    second_->SectionName(name, handle);
}
void TeeSink::FieldBegin() {
    first_->FieldBegin();
    second_->FieldBegin();
}
void TeeSink::DocumentCharset(uint32_t charset) {
    first_->DocumentCharset(charset);
    second_->DocumentCharset(charset);
}
// The length travels as a count of 16-bit units, so the text needs no terminator and may contain
// zero units.
void TeeSink::Run(const uint16_t* chars, uint32_t count, uint32_t charset) {
    first_->Run(chars, count, charset);
    second_->Run(chars, count, charset);
}
void TeeSink::HandOver(const uint16_t* chars, uint32_t length, uint32_t charset) {
    first_->HandOver(chars, length, charset);
    second_->HandOver(chars, length, charset);
}
void TeeSink::TextAttribute(uint32_t a, uint32_t b, uint32_t on, uint32_t d) {
    first_->TextAttribute(a, b, on, d);
    second_->TextAttribute(a, b, on, d);
}

}  // namespace mpp::host
