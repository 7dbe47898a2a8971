// Calls of the host's output routines, one typed wrapper per routine ID. The routine table holds
// generic pointers; each wrapper casts its slot to the routine's signature and passes the two host
// values last.
#ifndef MPP_FILTER_FRAME_ROUTINES_H
#define MPP_FILTER_FRAME_ROUTINES_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "mpp/output.h"

namespace mpp::out {

// Fn has to be the signature of the very routine that id names: the cast is unchecked, so a wrong
// pair compiles and then calls the host with mismatched arguments.
template <typename Fn>
inline Fn Routine(const ProcState* ps, uint32_t id) {
    // IDs count from 1 and slots from 0, so ID 1 is slot[0]; id must not be 0, which would wrap to
    // the largest index.
    return reinterpret_cast<Fn>(ps->routines.slot[id - 1]);
}

inline int32_t Char(ProcState* ps, uint32_t c) { return Routine<SoRtn1Fn>(ps, SO_CHAR)(c, ps->user1, ps->user2); }
inline void Special(ProcState* ps, uint32_t code) { Routine<SoRtn2Fn>(ps, SO_SPECIAL)(code, ps->user1, ps->user2); }
inline void EndField(ProcState* ps) { Special(ps, MPP_SPECIAL_END_FIELD); }
inline int32_t Break(ProcState* ps, uint32_t code) {
    return Routine<SoRtn5Fn>(ps, SO_BREAK)(code, 0, ps->user1, ps->user2);
}
inline void Value(ProcState* ps, const void* value) { Routine<SoRtn9Fn>(ps, SO_VALUE)(value, ps->user1, ps->user2); }
inline void FieldsBegin(ProcState* ps) { Routine<SoRtn13Fn>(ps, SO_FIELDS_BEGIN)(ps->user1, ps->user2); }
inline void FieldsEnd(ProcState* ps) { Routine<SoRtn17Fn>(ps, SO_FIELDS_END)(ps->user1, ps->user2); }
inline void SectionBegin(ProcState* ps) { Routine<SoRtn18Fn>(ps, SO_SECTION)(2, 0, 0, ps->user1, ps->user2); }
inline void GroupBegin(ProcState* ps, uint32_t tag, uint32_t value, const void* data) {
    Routine<SoRtn49Fn>(ps, SO_GROUP_BEGIN)(tag, value, data, ps->user1, ps->user2);
}
inline void GroupEnd(ProcState* ps, uint32_t tag, uint32_t value) {
    Routine<SoRtn50Fn>(ps, SO_GROUP_END)(tag, value, ps->user1, ps->user2);
}
inline MppHandle Name(ProcState* ps, const uint16_t* text, uint32_t charset, uint32_t length) {
    MppHandle handle = 0;
    Routine<SoRtn51Fn>(ps, SO_NAME)(text, charset, length, &handle, ps->user1, ps->user2);
    return handle;
}
inline void TypedPrefix(ProcState* ps, uint32_t mask) {
    Routine<SoRtn61Fn>(ps, SO_TYPED_PREFIX)(2, 0, mask, ps->user1, ps->user2);
}
inline void TypedValue(ProcState* ps, uint32_t type, const void* value) {
    Routine<SoRtn62Fn>(ps, SO_TYPED_VALUE)(type, 0, value, ps->user1, ps->user2);
}
inline void Item(ProcState* ps, uint32_t item, uint32_t count) {
    Routine<SoRtn73Fn>(ps, SO_ITEM)(0, item, count, ps->user1, ps->user2);
}
inline void ItemKind(ProcState* ps, uint32_t kind, uint32_t count, const void* record84) {
    Routine<SoRtn76Fn>(ps, SO_ITEM_KIND)(kind, count, record84, ps->user1, ps->user2);
}
inline void Charset(ProcState* ps, uint32_t charset) {
    Routine<SoRtn90Fn>(ps, SO_CHARSET)(charset, ps->user1, ps->user2);
}
inline void HostString(ProcState* ps, uint32_t id) { Routine<SoRtn97Fn>(ps, SO_HOST_STRING)(id, ps->user1, ps->user2); }
inline void Attribute(ProcState* ps, uint32_t attribute, uint32_t value, uint32_t a, uint32_t b) {
    Routine<SoRtn99Fn>(ps, SO_ATTRIBUTE)(attribute, value, a, b, ps->user1, ps->user2);
}
inline void FieldName(ProcState* ps, MppHandle name) {
    Routine<SoRtn100Fn>(ps, SO_FIELD_NAME)(10, name, 1, ps->user1, ps->user2);
}
inline void FieldKind(ProcState* ps, uint32_t first, uint32_t second, uint32_t third) {
    Routine<SoRtn101Fn>(ps, SO_FIELD_KIND)(first, second, third, ps->user1, ps->user2);
}
inline void SectionName(ProcState* ps, MppHandle name) {
    Routine<SoRtn102Fn>(ps, SO_SECTION_NAME)(name, 1, ps->user1, ps->user2);
}
inline void FieldBegin(ProcState* ps) { Routine<SoRtn103Fn>(ps, SO_FIELD_BEGIN)(ps->user1, ps->user2); }
inline void DocumentCharset(ProcState* ps, uint32_t charset) {
    Routine<SoRtn105Fn>(ps, SO_DOC_CHARSET)(charset, 0, 0, ps->user1, ps->user2);
}
inline void Run(ProcState* ps, const uint16_t* chars, uint32_t count, uint32_t charset) {
    Routine<SoRtn129Fn>(ps, SO_RUN)(chars, count, charset, ps->user1, ps->user2);
}
inline uint16_t* Borrow(ProcState* ps, uint32_t capacity) {
    uint16_t* buffer = nullptr;
    Routine<SoRtn131Fn>(ps, SO_BORROW)(&buffer, capacity, ps->user1, ps->user2);
    return buffer;
}
inline void HandOver(ProcState* ps, uint32_t length, uint32_t charset) {
    Routine<SoRtn132Fn>(ps, SO_HAND_OVER)(length, charset, ps->user1, ps->user2);
}
inline void TextAttribute(ProcState* ps, bool on) {
    Routine<SoRtn141Fn>(ps, SO_TEXT_ATTRIBUTE)(8, 2, on ? 1 : 0, 0, ps->user1, ps->user2);
}

// Reports a fatal condition (MPP_FATAL_DATA, MPP_FATAL_MEMORY) to the host, whose routine does
// not return. A host that installed no routine for it would let the call come back; the document
// cannot continue then, so the process stops rather than read on from a broken state.
[[noreturn]] void Fatal(ProcState* ps, uint32_t code);

}  // namespace mpp::out

#endif
