// A sink that hands every output call to two sinks in turn: a trace beside the model, for
// instance. The record break's answer is the first sink's; the second's is ignored.
#ifndef MPP_HOST_TEE_SINK_H
#define MPP_HOST_TEE_SINK_H

#include "host/output.h"

namespace mpp::host {

// Being an OutputSink itself, a tee can be one side of another tee, which gives three sinks served
// in order. An output call added to OutputSink needs a forwarding override here too, or neither
// sink would receive it through the tee.
class TeeSink : public OutputSink {
public:
    // Keeps the bare pointers without a null check, so both must point to live sinks for as long
    // as calls arrive. The order matters: the first argument is served first and decides what
    // Break returns.
    TeeSink(OutputSink* first, OutputSink* second) : first_(first), second_(second) {}

    void Char(uint32_t c) override;
    void Special(uint32_t code) override;
    int32_t Break(uint32_t code) override;
    void Value(const void* value, const FieldDef* field) override;
    void FieldsBegin() override;
    void FieldsEnd() override;
    void SectionBegin(uint32_t a, uint32_t b, uint32_t c) override;
    void Fatal(uint32_t code) override;
    void GroupBegin(uint32_t tag, uint32_t value, const void* data) override;
    void GroupEnd(uint32_t tag, uint32_t value) override;
    void Name(const std::u16string& text, uint32_t charset, uint64_t handle) override;
    void TypedPrefix(uint32_t mask) override;
    void TypedValue(uint32_t type, const void* value) override;
    void Item(uint32_t item, uint32_t count) override;
    void ItemKind(uint32_t kind, uint32_t count, const uint32_t* record21) override;
    void Charset(uint32_t charset) override;
    void HostString(uint32_t id) override;
    void Attribute(uint32_t attribute, uint32_t value, uint32_t a, uint32_t b) override;
    void FieldName(const std::u16string& name, uint64_t handle) override;
    void FieldKind(uint32_t first, uint32_t second, uint32_t third) override;
    void SectionName(const std::u16string& name, uint64_t handle) override;
    void FieldBegin() override;
    void DocumentCharset(uint32_t charset) override;
    void Run(const uint16_t* chars, uint32_t count, uint32_t charset) override;
    void HandOver(const uint16_t* chars, uint32_t length, uint32_t charset) override;
    void TextAttribute(uint32_t a, uint32_t b, uint32_t on, uint32_t d) override;

private:
    // Neither sink is owned: there is no destructor here that deletes them, so whoever created
    // them must release them, after the last call through the tee.
    OutputSink* first_;
    OutputSink* second_;
};

}  // namespace mpp::host

#endif
