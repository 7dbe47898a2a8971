/*
 * Relays output calls to at most two sinks, the first slot before the second. Apart from the
 * break, each method hands its arguments unchanged to the header's Forward template, which skips
 * empty slots and calls the named operation through a member pointer, so a target's own override
 * runs. Nothing is buffered, so a target sees calls in the order they arrive here.
 */
#include "host/model/forwarding_sink.h"

namespace mpp::host {

void ForwardingSink::Char(uint32_t c) { Forward<&OutputSink::Char>(c); }
void ForwardingSink::Special(uint32_t code) { Forward<&OutputSink::Special>(code); }
// Written out because Forward discards return values. Both sinks get the break even once the
// answer is settled: ModelSink, for one, delivers its record from this call.
int32_t ForwardingSink::Break(uint32_t code) {
    int32_t answer = 0;
    bool answered = false;
    for (OutputSink* target : targets_) {
        // With only the second slot filled, the second sink's answer is the one returned.
        if (target == nullptr) continue;
        const int32_t a = target->Break(code);
        // A flag marks the first answer because 0 is itself an answer: if the first sink returns 0
        // and the second asks for a pause, the result is 0.
        if (!answered) answer = a;
        answered = true;
    }
    return answer;
}
void ForwardingSink::Value(const void* value, const FieldDef* field) { Forward<&OutputSink::Value>(value, field); }
void ForwardingSink::FieldsBegin() { Forward<&OutputSink::FieldsBegin>(); }
void ForwardingSink::FieldsEnd() { Forward<&OutputSink::FieldsEnd>(); }
void ForwardingSink::SectionBegin(uint32_t a, uint32_t b, uint32_t c) { Forward<&OutputSink::SectionBegin>(a, b, c); }
void ForwardingSink::Fatal(uint32_t code) { Forward<&OutputSink::Fatal>(code); }
void ForwardingSink::GroupBegin(uint32_t tag, uint32_t value, const void* data) {
    Forward<&OutputSink::GroupBegin>(tag, value, data);
}
void ForwardingSink::GroupEnd(uint32_t tag, uint32_t value) { Forward<&OutputSink::GroupEnd>(tag, value); }
// ModelSink files the charset under the handle and looks it up in FieldName and SectionName, so
// handles must pass through unaltered.
void ForwardingSink::Name(const std::u16string& text, uint32_t charset, uint64_t handle) {
    Forward<&OutputSink::Name>(text, charset, handle);
}
void ForwardingSink::TypedPrefix(uint32_t mask) { Forward<&OutputSink::TypedPrefix>(mask); }
void ForwardingSink::TypedValue(uint32_t type, const void* value) { Forward<&OutputSink::TypedValue>(type, value); }
void ForwardingSink::Item(uint32_t item, uint32_t count) { Forward<&OutputSink::Item>(item, count); }
void ForwardingSink::ItemKind(uint32_t kind, uint32_t count, const uint32_t* record21) {
    Forward<&OutputSink::ItemKind>(kind, count, record21);
}
void ForwardingSink::Charset(uint32_t charset) { Forward<&OutputSink::Charset>(charset); }
void ForwardingSink::HostString(uint32_t id) { Forward<&OutputSink::HostString>(id); }
void ForwardingSink::Attribute(uint32_t attribute, uint32_t value, uint32_t a, uint32_t b) {
    Forward<&OutputSink::Attribute>(attribute, value, a, b);
}
void ForwardingSink::FieldName(const std::u16string& name, uint64_t handle) {
    Forward<&OutputSink::FieldName>(name, handle);
}
void ForwardingSink::FieldKind(uint32_t first, uint32_t second, uint32_t third) {
    Forward<&OutputSink::FieldKind>(first, second, third);
}
void ForwardingSink::SectionName(const std::u16string& name, uint64_t handle) {
    Forward<&OutputSink::SectionName>(name, handle);
}
void ForwardingSink::FieldBegin() { Forward<&OutputSink::FieldBegin>(); }
void ForwardingSink::DocumentCharset(uint32_t charset) { Forward<&OutputSink::DocumentCharset>(charset); }
void ForwardingSink::Run(const uint16_t* chars, uint32_t count, uint32_t charset) {
    Forward<&OutputSink::Run>(chars, count, charset);
}
// Kept apart from Run so that a target can treat the two differently; ModelSink handles both
// alike.
void ForwardingSink::HandOver(const uint16_t* chars, uint32_t length, uint32_t charset) {
    Forward<&OutputSink::HandOver>(chars, length, charset);
}
void ForwardingSink::TextAttribute(uint32_t a, uint32_t b, uint32_t on, uint32_t d) {
    Forward<&OutputSink::TextAttribute>(a, b, on, d);
}

}  // namespace mpp::host
