// The host's output routines, as C++: the filter's calls arrive at an OutputSink with their
// arguments decoded, in order.
//
// Fatal errors. The routine for ID 20 never returns to the filter: it records the code and
// longjmps back to the driver's call into the filter (Session::jump, set by the driver around
// every entry-point call). setjmp/longjmp was chosen over a C++ exception because it works
// whatever the filter was compiled with: the filter is built without exceptions and with no
// promise of unwind tables, and a C host could load it the same way. It is safe because the
// filter keeps nothing owned by its stack frames (all of a document's state lives in its
// ProcState, released by VwStreamClose) and because no host frame with a destructor lies between
// the driver's setjmp and the routine's longjmp.
#ifndef MPP_HOST_OUTPUT_H
#define MPP_HOST_OUTPUT_H

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

#include "mpp/filter.h"
#include "mpp/output.h"

namespace mpp::host {

// A field definition of the current section: its name and the three codes of SO_FIELD_KIND.
struct FieldDef {
    std::u16string name;
    uint32_t first = 0, second = 0, third = 0;
};

// Receives the filter's output. Every method has a do-nothing default; Break answers 0 (go on).
class OutputSink {
public:
    virtual ~OutputSink();
    virtual void Char(uint32_t /*c*/) {}
    virtual void Special(uint32_t /*code*/) {}
    virtual int32_t Break(uint32_t /*code*/) { return 0; }
    // A field's typed value; `value` is null for a field begun without one. `field` is the
    // definition the value belongs to, when the section defined one at this position.
    virtual void Value(const void* /*value*/, const FieldDef* /*field*/) {}
    virtual void FieldsBegin() {}
    virtual void FieldsEnd() {}
    virtual void SectionBegin(uint32_t /*a*/, uint32_t /*b*/, uint32_t /*c*/) {}
    virtual void Fatal(uint32_t /*code*/) {}
    virtual void GroupBegin(uint32_t /*tag*/, uint32_t /*value*/, const void* /*data*/) {}
    virtual void GroupEnd(uint32_t /*tag*/, uint32_t /*value*/) {}
    virtual void Name(const std::u16string& /*text*/, uint32_t /*charset*/, uint64_t /*handle*/) {}
    virtual void TypedPrefix(uint32_t /*mask*/) {}
    virtual void TypedValue(uint32_t /*type*/, const void* /*value*/) {}
    virtual void Item(uint32_t /*item*/, uint32_t /*count*/) {}
    virtual void ItemKind(uint32_t /*kind*/, uint32_t /*count*/, const uint32_t* /*record21*/) {}
    virtual void Charset(uint32_t /*charset*/) {}
    virtual void HostString(uint32_t /*id*/) {}
    virtual void Attribute(uint32_t /*attribute*/, uint32_t /*value*/, uint32_t /*a*/, uint32_t /*b*/) {}
    virtual void FieldName(const std::u16string& /*name*/, uint64_t /*handle*/) {}
    virtual void FieldKind(uint32_t /*first*/, uint32_t /*second*/, uint32_t /*third*/) {}
    virtual void SectionName(const std::u16string& /*name*/, uint64_t /*handle*/) {}
    virtual void FieldBegin() {}
    virtual void DocumentCharset(uint32_t /*charset*/) {}
    virtual void Run(const uint16_t* /*chars*/, uint32_t /*count*/, uint32_t /*charset*/) {}
    virtual void HandOver(const uint16_t* /*chars*/, uint32_t /*length*/, uint32_t /*charset*/) {}
    virtual void TextAttribute(uint32_t /*a*/, uint32_t /*b*/, uint32_t /*on*/, uint32_t /*d*/) {}
};

// One document's connection between the filter and a sink: the first host value of VwSetUser
// points to it.
struct Session {
    explicit Session(OutputSink* s) : sink(s) {}

    OutputSink* sink;
    std::jmp_buf jump{};
    bool jump_armed = false;      // a driver call is in progress and can take the fatal jump
    uint32_t fatal_code = 0;      // the code of the last SO_FATAL, 0 when none
    uint64_t calls = 0;           // output routine calls so far
    bool section_ended = false;   // a section break (SO_BREAK code 3) was sent
    bool document_ended = false;  // an end-of-document break (code 2) was sent

    // Names registered through SO_NAME; a handle is the index + 1.
    std::vector<std::u16string> names;
    // Field definitions of the current section and the position of the field being written.
    std::vector<FieldDef> fields;
    bool defining_fields = false;
    bool in_field = false;
    size_t field_index = 0;
    // The buffer lent by SO_BORROW until SO_HAND_OVER.
    std::vector<uint16_t> borrowed;

    const std::u16string* NameOf(uint64_t handle) const;
};

// The host's routine for an output routine ID, or null for an ID it does not implement.
SoRoutine HostRoutine(uint16_t id);

// The field definition the next value belongs to, or null.
const FieldDef* CurrentField(const Session& session);

}  // namespace mpp::host

#endif
