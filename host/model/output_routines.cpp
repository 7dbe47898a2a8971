// The output routines the host installs: C functions that find their Session through the first
// host value and hand the decoded call to its sink, keeping track of the field being written.
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "host/model/output.h"

namespace mpp::host {

// Defined out of line so that the destructor, the one virtual here without an inline body, has a
// single home in this source file.
OutputSink::~OutputSink() = default;

// A handle is checked at both ends before the shift to an index: with two names registered, handle
// 2 gives names[1], while 0 and 3 give null. The pointer refers into the vector, so a later OnName
// may leave it dangling; use it within the same call.
const std::u16string* Session::NameOf(uint64_t handle) const {
    if (handle == 0 || handle > names.size()) return nullptr;
    return &names[handle - 1];
}

// The index may run past the definitions, when a record has more fields than the section defined
// or none were defined, and the answer is then null. The pointer refers into the vector and lasts
// only until the definitions change.
const FieldDef* CurrentField(const Session& s) {
    return s.field_index < s.fields.size() ? &s.fields[s.field_index] : nullptr;
}

namespace {

// Recovers the session from the first host value, which must be the address of a live Session. It
// also counts the call, so a routine must go through here exactly once or the total is wrong.
Session& S(HostValue u1) {
    auto* s = reinterpret_cast<Session*>(u1);
    ++s->calls;
    return *s;
}

// The length counts 16-bit units, not bytes, and no terminator is looked for. Null text gives an
// empty string whatever the length.
std::u16string Units(const uint16_t* text, uint32_t length) {
    std::u16string out;
    if (text != nullptr) out.assign(reinterpret_cast<const char16_t*>(text), length);
    return out;
}

extern "C" {

int32_t OnChar(uint32_t c, HostValue u1, HostValue) {
    Session& s = S(u1);
    s.sink->Char(c);
    return 0;
}

int32_t OnSpecial(uint32_t code, HostValue u1, HostValue) {
    Session& s = S(u1);
    s.sink->Special(code);
    // An end without a begin is an empty field: it still takes its column.
    if (code == MPP_SPECIAL_END_FIELD) {
        // Only an end moves the position on, so several values inside one field share a
        // definition. With begin, value, end, end, begin, value, the first value meets fields[0],
        // the second end takes the index from 1 to 2, and the last value meets fields[2].
        s.in_field = false;
        ++s.field_index;
    }
    return 0;
}

int32_t OnBreak(uint32_t code, uint32_t, HostValue u1, HostValue) {
    Session& s = S(u1);
    // Each break, whatever its code, puts the position back to the first column. The definitions
    // are kept, so the next record is matched against the same list.
    s.in_field = false;
    s.field_index = 0;
    if (code == MPP_BREAK_SECTION) s.section_ended = true;
    if (code == MPP_BREAK_DOCUMENT) s.document_ended = true;
    // The sink's answer goes back to the filter unchanged; this is the one routine here whose
    // result is not a fixed 0.
    return s.sink->Break(code);
}

int32_t OnValue(const void* value, HostValue u1, HostValue) {
    Session& s = S(u1);
    // The index stays put here; marking the field open lets a following OnFieldBegin notice that
    // this one had no end.
    s.in_field = true;  // a value may begin its field
    s.sink->Value(value, CurrentField(s));
    return 0;
}

int32_t OnFieldsBegin(HostValue u1, HostValue) {
    Session& s = S(u1);
    // A new list replaces the old one instead of extending it, so positions count from the first
    // definition of this list.
    s.fields.clear();
    s.defining_fields = true;
    s.sink->FieldsBegin();
    return 0;
}

int32_t OnFieldsEnd(HostValue u1, HostValue) {
    Session& s = S(u1);
    s.defining_fields = false;
    s.sink->FieldsEnd();
    return 0;
}

int32_t OnSection(uint32_t a, uint32_t b, uint32_t c, HostValue u1, HostValue) {
    Session& s = S(u1);
    // The old definitions must go before the new section's values arrive, or those values would be
    // decoded by the wrong kinds. Until new ones come, CurrentField answers null.
    s.fields.clear();
    s.in_field = false;
    s.field_index = 0;
    s.sink->SectionBegin(a, b, c);
    return 0;
}

int32_t OnFatal(uint32_t code, HostValue u1, HostValue) {
    Session& s = S(u1);
    // The code is stored before the jump because the driver has no other result to read: the
    // filter's call does not return normally.
    s.fatal_code = code;
    s.sink->Fatal(code);
    if (s.jump_armed) {
        // Disarmed first, since the jump target is good only while the driver's call is active. A
        // further fatal call before the driver arms it again reaches the abort below instead of a
        // stale target.
        s.jump_armed = false;
        // The value 1 makes setjmp return nonzero, which the driver can tell from the direct
        // return of 0. Keep locals with destructors out of this function: jumping over them is
        // undefined behaviour.
        std::longjmp(s.jump, 1);
    }
    // Called outside any driver call: there is nowhere to go back to.
    std::abort();
}

int32_t OnGroupBegin(uint32_t tag, uint32_t value, const void* data, HostValue u1, HostValue) {
    S(u1).sink->GroupBegin(tag, value, data);
    return 0;
}

int32_t OnGroupEnd(uint32_t tag, uint32_t value, HostValue u1, HostValue) {
    S(u1).sink->GroupEnd(tag, value);
    return 0;
}

int32_t OnName(const uint16_t* text, uint32_t charset, uint32_t length, MppHandle* out, HostValue u1, HostValue) {
    Session& s = S(u1);
    s.names.push_back(Units(text, length));
    // Taken after the push, so the size is already index + 1: the first name gets handle 1. Equal
    // texts are not merged; each registration gets its own handle.
    uint64_t handle = s.names.size();
    if (out != nullptr) *out = handle;
    s.sink->Name(s.names.back(), charset, handle);
    return 0;
}

int32_t OnTypedPrefix(uint32_t, uint32_t, uint32_t mask, HostValue u1, HostValue) {
    S(u1).sink->TypedPrefix(mask);
    return 0;
}

int32_t OnTypedValue(uint32_t type, uint32_t, const void* value, HostValue u1, HostValue) {
    S(u1).sink->TypedValue(type, value);
    return 0;
}

int32_t OnItem(uint32_t, uint32_t item, uint32_t count, HostValue u1, HostValue) {
    S(u1).sink->Item(item, count);
    return 0;
}

int32_t OnItemKind(uint32_t kind, uint32_t count, const void* record, HostValue u1, HostValue) {
    // The record is copied into 21 aligned words (84 bytes), so a non-null record must be at least
    // that long. A null one becomes all zeros, which lets sinks read the words without a null
    // check. The copy lives only for the length of the sink's call.
    uint32_t words[21] = {};
    if (record != nullptr) std::memcpy(words, record, sizeof words);
    S(u1).sink->ItemKind(kind, count, words);
    return 0;
}

int32_t OnCharset(uint32_t charset, HostValue u1, HostValue) {
    S(u1).sink->Charset(charset);
    return 0;
}

int32_t OnHostString(uint32_t id, HostValue u1, HostValue) {
    S(u1).sink->HostString(id);
    return 0;
}

int32_t OnAttribute(uint32_t attribute, uint32_t value, uint32_t a, uint32_t b, HostValue u1, HostValue) {
    S(u1).sink->Attribute(attribute, value, a, b);
    return 0;
}

int32_t OnFieldName(uint32_t, MppHandle handle, uint32_t, HostValue u1, HostValue) {
    Session& s = S(u1);
    const std::u16string* name = s.NameOf(handle);
    FieldDef def;
    // An unknown handle still adds a definition, with an empty name. Skipping it would shift each
    // later column onto its neighbour's definition.
    if (name != nullptr) def.name = *name;
    s.fields.push_back(def);
    s.sink->FieldName(def.name, handle);
    return 0;
}

int32_t OnFieldKind(uint32_t first, uint32_t second, uint32_t third, HostValue u1, HostValue) {
    Session& s = S(u1);
    // The codes belong to the definition added last, so OnFieldName has to come first. With no
    // definition yet, the codes go to the sink only.
    if (!s.fields.empty()) {
        FieldDef& def = s.fields.back();
        def.first = first;
        def.second = second;
        def.third = third;
    }
    s.sink->FieldKind(first, second, third);
    return 0;
}

int32_t OnSectionName(MppHandle handle, uint32_t, HostValue u1, HostValue) {
    Session& s = S(u1);
    const std::u16string* name = s.NameOf(handle);
    // For an unknown handle the sink gets a temporary empty string that ends with this statement,
    // so a sink must copy the name to keep it.
    s.sink->SectionName(name != nullptr ? *name : std::u16string(), handle);
    return 0;
}

int32_t OnFieldBegin(HostValue u1, HostValue) {
    Session& s = S(u1);
    // A field begun while another is open means the previous one was never ended; count it so
    // that later values still meet their own definitions.
    if (s.in_field) ++s.field_index;
    s.in_field = true;
    s.sink->FieldBegin();
    return 0;
}

int32_t OnDocCharset(uint32_t charset, uint32_t, uint32_t, HostValue u1, HostValue) {
    S(u1).sink->DocumentCharset(charset);
    return 0;
}

int32_t OnRun(const uint16_t* chars, uint32_t count, uint32_t charset, HostValue u1, HostValue) {
    // Null characters are reported as a run of length 0, so a sink that builds a string from
    // pointer and count reads nothing.
    S(u1).sink->Run(chars, chars != nullptr ? count : 0, charset);
    return 0;
}

int32_t OnBorrow(uint16_t** buffer, uint32_t capacity, HostValue u1, HostValue) {
    Session& s = S(u1);
    // Refilling drops the earlier contents and may move the storage, so a pointer lent before must
    // not be used after a second borrow.
    s.borrowed.assign(capacity, 0);
    if (buffer != nullptr) *buffer = capacity != 0 ? s.borrowed.data() : nullptr;
    return 0;
}

int32_t OnHandOver(uint32_t length, uint32_t charset, HostValue u1, HostValue) {
    Session& s = S(u1);
    // The filter's length is cut to what was lent: after a borrow of 4 units, a hand-over of 10
    // passes on 4.
    if (length > s.borrowed.size()) length = static_cast<uint32_t>(s.borrowed.size());
    s.sink->HandOver(s.borrowed.data(), length, charset);
    return 0;
}

int32_t OnTextAttribute(uint32_t a, uint32_t b, uint32_t on, uint32_t d, HostValue u1, HostValue) {
    S(u1).sink->TextAttribute(a, b, on, d);
    return 0;
}

}  // extern "C"

// Erases the signature so that functions with different parameters fit in one table. The caller
// must convert the pointer back to the routine's real type, since calling it through another is
// undefined behaviour.
template <typename Fn>
SoRoutine R(Fn fn) {
    return reinterpret_cast<SoRoutine>(fn);
}

struct RoutineEntry {
    uint16_t id;
    SoRoutine routine;
};

// A routine becomes reachable only through its entry here. The search takes the first match, so an
// ID should appear once; the order is otherwise free.
const RoutineEntry kRoutines[] = {
    {SO_CHAR, R(&OnChar)},
    {SO_SPECIAL, R(&OnSpecial)},
    {SO_BREAK, R(&OnBreak)},
    {SO_VALUE, R(&OnValue)},
    {SO_FIELDS_BEGIN, R(&OnFieldsBegin)},
    {SO_FIELDS_END, R(&OnFieldsEnd)},
    {SO_SECTION, R(&OnSection)},
    {SO_FATAL, R(&OnFatal)},
    {SO_GROUP_BEGIN, R(&OnGroupBegin)},
    {SO_GROUP_END, R(&OnGroupEnd)},
    {SO_NAME, R(&OnName)},
    {SO_TYPED_PREFIX, R(&OnTypedPrefix)},
    {SO_TYPED_VALUE, R(&OnTypedValue)},
    {SO_ITEM, R(&OnItem)},
    {SO_ITEM_KIND, R(&OnItemKind)},
    {SO_CHARSET, R(&OnCharset)},
    {SO_HOST_STRING, R(&OnHostString)},
    {SO_ATTRIBUTE, R(&OnAttribute)},
    {SO_FIELD_NAME, R(&OnFieldName)},
    {SO_FIELD_KIND, R(&OnFieldKind)},
    {SO_SECTION_NAME, R(&OnSectionName)},
    {SO_FIELD_BEGIN, R(&OnFieldBegin)},
    {SO_DOC_CHARSET, R(&OnDocCharset)},
    {SO_RUN, R(&OnRun)},
    {SO_BORROW, R(&OnBorrow)},
    {SO_HAND_OVER, R(&OnHandOver)},
    {SO_TEXT_ATTRIBUTE, R(&OnTextAttribute)},
};

}  // namespace

SoRoutine HostRoutine(uint16_t id) {
    for (const RoutineEntry& e : kRoutines)
        if (e.id == id) return e.routine;
    return nullptr;
}

}  // namespace mpp::host
