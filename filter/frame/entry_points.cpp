// The library's entry points: the table the host fetches, per-document state, routine
// installation and the calls that only answer fixed values.
#include <cstring>

#include "filter/frame/export.h"
#include "filter/frame/proc_state.h"
#include "filter/frame/routines.h"
#include "mpp/filter.h"
#include "mpp/host.h"

#include "filter/frame/entry_points.h"

namespace {

// Gives entry points of different signatures one pointer type for the table. The host has to cast
// an entry back to its real signature before calling it.
template <typename Fn>
void (*Entry(Fn fn))(void) {
    return reinterpret_cast<void (*)(void)>(fn);
}

// Copying bytes lets out have no particular alignment, and exactly two bytes are written.
void PutU16(void* out, uint16_t v) { std::memcpy(out, &v, sizeof v); }
void PutU32(void* out, uint32_t v) { std::memcpy(out, &v, sizeof v); }

SoRoutine DummyRoutine() { return reinterpret_cast<SoRoutine>(&SODummy); }

}  // namespace

MPP_EXPORT int32_t SODummy(void) { return 0; }
MPP_EXPORT void VwGetSectionDataFunc(void) {}
MPP_EXPORT void VwSetSectionDataFunc(void) {}

MPP_EXPORT int32_t VwStreamTell(uint32_t, ProcState*) { return 0; }
MPP_EXPORT int32_t VwStreamSeek(uint32_t, ProcState*) { return 0; }
MPP_EXPORT int32_t VwStreamReadRecord(uint32_t, ProcState*) { return 0; }
MPP_EXPORT int32_t VwDoSpecial(uint32_t, uint32_t, uint32_t, ProcState*) { return 0; }

MPP_EXPORT int32_t VwGetInfo(void* out, uint16_t type) {
    switch (type) {
        case VW_INFO_RESUME_SIZE:
        case VW_INFO_SAVED_DATA_SIZE: PutU16(out, MPP_RESUME_DATA_SIZE); return 1;
        case VW_INFO_STATE_PREFIX: PutU16(out, MPP_ROUTINE_TABLE_OFFSET); return 1;
        case VW_INFO_INIT_SIZE: PutU16(out, MPP_INIT_SIZE); return 1;
        case VW_INFO_OPAQUE_400: PutU16(out, 400); return 1;
        case VW_INFO_OPAQUE_440: PutU16(out, 440); return 1;
        case VW_INFO_FILEID_COUNT: PutU16(out, MPP_OVERLAY_COUNT); return 1;
        case VW_INFO_FILEIDS:
            for (int i = 0; i < MPP_OVERLAY_COUNT; ++i) {
                uint16_t id = static_cast<uint16_t>(MppOverlayId[i].file_id[0] | MppOverlayId[i].file_id[1] << 8);
                PutU16(static_cast<uint8_t*>(out) + size_t{2} * i, id);
            }
            return 1;
        case VW_INFO_BUILD_DATE: std::memcpy(out, "Aug 20 2018", 12); return 1;
        case VW_INFO_BUILD_TIME: std::memcpy(out, "15:56:08", 9); return 1;
        case VW_INFO_OPAQUE_ZERO_U16: PutU16(out, 0); return 1;
        case VW_INFO_BYTE_ORDER: PutU32(out, 0x12345678u); return 1;
        case VW_INFO_OPAQUE_ZERO_U32: PutU32(out, 0); return 1;
        default: return 0;  // 0 and every type above 13
    }
}

// The block stays locked until VwFreeProc, so the returned address holds for the state's whole
// life.
MPP_EXPORT ProcState* VwAllocProc(void) {
    MppHandle handle = SYSNativeAlloc(MPP_PROCSTATE_SIZE);
    if (handle == 0) return nullptr;
    auto* ps = static_cast<ProcState*>(SYSNativeLock(handle));
    if (ps == nullptr) {
        SYSNativeFree(handle);
        return nullptr;
    }
    std::memset(static_cast<void*>(ps), 0, MPP_PROCSTATE_SIZE);
    // Must follow the memset, which would wipe the handle.
    ps->own_handle = handle;
    return ps;
}

// Frees only the state block. Tables, texts and readers hanging off it have to be released first,
// by VwStreamClose.
MPP_EXPORT void VwFreeProc(ProcState* ps) {
    if (ps == nullptr) return;
    // The handle lives inside the block it frees, so it is copied out first.
    MppHandle handle = ps->own_handle;
    if (handle == 0) return;
    SYSNativeUnlock(handle);
    SYSNativeFree(handle);
}

// Resets the whole routine table to the dummy, so it has to run before VwSetSoRtn; a later call
// would drop the installed routines.
MPP_EXPORT void VwLocalUp(uint64_t value, uint64_t* out, ProcState* ps) {
    *out = value;
    for (SoRoutine& slot : ps->routines.slot) slot = DummyRoutine();
}

MPP_EXPORT void VwLocalDown(uint64_t value, uint64_t* out) { *out = value; }

MPP_EXPORT void VwSetSoRtn(uint16_t id, SoRoutine routine, ProcState* ps) {
    if (id < 1 || id > MPP_ROUTINE_SLOTS || id == MPP_ROUTINE_FIRST_UNUSED || id == MPP_ROUTINE_SECOND_UNUSED) return;
    ps->routines.slot[id - 1] = routine != nullptr ? routine : DummyRoutine();
}

// Both values lie behind the routine table, outside the part VwStreamOpen clears, so they survive
// opening another document.
MPP_EXPORT void VwSetUser(HostValue first, HostValue second, ProcState* ps) {
    ps->user1 = first;
    ps->user2 = second;
}

// The copy includes the index cursors as plain pointers, so it can be restored only while the
// indexes they point into still exist.
MPP_EXPORT void VwGetData(void* destination, ProcState* ps) {
    std::memcpy(destination, &ps->resume, MPP_RESUME_DATA_SIZE);
}

MPP_EXPORT void VwSetData(const void* source, ProcState* ps) {
    std::memcpy(static_cast<void*>(&ps->resume), source, MPP_RESUME_DATA_SIZE);
}

// The host version decides how much of the table is written. Version 23, for example, gets
// VW_DO_SPECIAL and nulls in 19 to 22, while 23 to 33 keep what the host put there. Version 0 gets
// only the nulls in 34 and 35.
MPP_EXPORT void VwGetRtns(VwRoutineTable* table, uint16_t host_version) {
    auto* e = table->entry;
    if (host_version == 0) {
        e[34] = e[35] = nullptr;
        return;
    }
    e[VW_STREAM_OPEN] = Entry(&VwStreamOpen);
    e[VW_STREAM_SECTION] = Entry(&VwStreamSection);
    e[VW_STREAM_READ] = Entry(&VwStreamRead);
    e[VW_STREAM_TELL] = Entry(&VwStreamTell);
    e[VW_STREAM_SEEK] = Entry(&VwStreamSeek);
    e[VW_GET_INFO] = Entry(&VwGetInfo);
    e[VW_GET_DATA] = Entry(&VwGetData);
    e[VW_SET_DATA] = Entry(&VwSetData);
    e[VW_LOCAL_UP] = Entry(&VwLocalUp);
    e[VW_LOCAL_DOWN] = Entry(&VwLocalDown);
    e[VW_ALLOC_PROC] = Entry(&VwAllocProc);
    e[VW_FREE_PROC] = Entry(&VwFreeProc);
    e[VW_SET_USER] = Entry(&VwSetUser);
    e[VW_SET_SO_RTN] = Entry(&VwSetSoRtn);
    e[VW_STREAM_CLOSE] = Entry(&VwStreamClose);
    e[15] = e[16] = nullptr;
    e[VW_STREAM_READ_RECORD] = Entry(&VwStreamReadRecord);
    e[34] = e[35] = nullptr;
    if (host_version >= 19) e[VW_DO_SPECIAL] = Entry(&VwDoSpecial);
    if (host_version >= 23)
        for (int i = 19; i <= 22; ++i) e[i] = nullptr;
    if (host_version >= 30)
        for (int i = 23; i <= 33; ++i) e[i] = nullptr;
}
