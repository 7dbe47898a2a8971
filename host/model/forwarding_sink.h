// The base of the host's sinks that pass output calls on: every call goes to the sinks behind
// it, in order, and a record break is answered by the first of them (0 when there is none). A
// sink built on it overrides only the calls it does something with and passes each of those on
// by calling the base's.
#ifndef MPP_HOST_FORWARDING_SINK_H
#define MPP_HOST_FORWARDING_SINK_H

#include <array>

#include "host/model/output.h"

namespace mpp::host {

class ForwardingSink : public OutputSink {
public:
    explicit ForwardingSink(OutputSink* first = nullptr, OutputSink* second = nullptr) : targets_{first, second} {}

    // Whether any sink is behind this one.
    bool forwards() const { return targets_[0] != nullptr || targets_[1] != nullptr; }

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
    // Calls the sink operation on each sink behind this one.
    template <auto operation, typename... Args>
    void Forward(const Args&... args) {
        for (OutputSink* target : targets_)
            if (target != nullptr) (target->*operation)(args...);
    }

    std::array<OutputSink*, 2> targets_;
};

}  // namespace mpp::host

#endif
