// A sink that writes every output routine call as one line: the trace behind `mppcat --trace`
// and behind the tests, which compare the filter's calls with what a document must produce.
// Given a sink, it passes every call on to it after writing the line (a trace beside the model).
#ifndef MPP_HOST_TRACE_H
#define MPP_HOST_TRACE_H

#include <string>
#include <vector>

#include "host/model/forwarding_sink.h"

namespace mpp::host {

class TraceSink : public ForwardingSink {
public:
    explicit TraceSink(OutputSink* next = nullptr) : ForwardingSink(next) {}

    // Each call becomes one line "<id> <Name> <arguments>", e.g. `51 Name "Tasks" cs=0x14b00000`.
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    // Answer given to record breaks (SO_BREAK code 5) when no sink is behind the trace (else that
    // sink's answer is given); 1 asks the filter to pause.
    void set_record_answer(int32_t answer) { record_answer_ = answer; }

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
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    std::vector<std::string> lines_;
    int32_t record_answer_ = 0;
};

// The text quoted for a trace line: printable characters as they are, others as \uXXXX.
std::string Quoted(const std::u16string& units);
std::string Hex(uint64_t v);

}  // namespace mpp::host

#endif
