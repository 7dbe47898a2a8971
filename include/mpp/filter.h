/*
 * mpp/filter.h — what the filter library exports, and the records it shares with the host.
 *
 * The host loads the library, calls VwGetRtns for the entry-point table and from then on reaches
 * the filter only through that table. Declarations and layouts only.
 *
 * Per-document state (ProcState), 63,600 bytes, allocated by the filter in one host handle:
 *
 *   offset  size    content
 *   0       49,536  ResumeData: what the host may save (VwGetData) and restore (VwSetData)
 *   576     48,952    the support-filter area inside ResumeData (mpp/support.h)
 *   49,536  12,848  the document's working data (the filter's own)
 *   62,384  1,184   OutputRoutineTable (mpp/output.h)
 *   63,568  16      the two host values of VwSetUser
 *   63,584  8       not used
 *   63,592  8       the host handle that holds the ProcState itself
 */
#ifndef MPP_FILTER_H
#define MPP_FILTER_H

#include <stdint.h>

#include "mpp/output.h"
#include "mpp/storage.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ProcState ProcState; /* opaque to the host */

enum {
    MPP_PROCSTATE_SIZE = 63600,
    MPP_RESUME_DATA_SIZE = 49536,
    MPP_ROUTINE_TABLE_OFFSET = 62384,
    MPP_HOST_VALUES_OFFSET = 63568,
    MPP_PROCSTATE_HANDLE_OFFSET = 63592,
    MPP_INIT_SIZE = 3972
};

/* FileId: the version the host identified, passed to VwStreamOpen. */
enum {
    MPP_FILEID_PROJECT98 = 1223,   /* FixFix layout, root storage "   1" */
    MPP_FILEID_PROJECT2000 = 1224, /* FixedMeta layout, "   19" */
    MPP_FILEID_PROJECT2002 = 1225, /* FixFix layout, "   1" */
    MPP_FILEID_PROJECT2007 = 1226, /* FixedMeta layout, "   112" */
    MPP_FILEID_PROJECT2010 = 1228, /* FixedMeta layout, "   114" */
    MPP_FILEID_PROJECT2013 = 1233  /* FixedMeta layout, "   114" */
};

/* VwStreamOpen results. */
enum {
    MPP_OPEN_OK = 0,
    MPP_OPEN_UNREADABLE = 9,    /* "\x05SummaryInformation" missing or cut short */
    MPP_OPEN_PROTECTED = 11,    /* password-protected */
    MPP_OPEN_NOT_PROJECT = 12,  /* not a storage, or no root storage */
    MPP_OPEN_WRONG_VERSION = 14 /* FileId 1224 given a Project 2007 file */
};

/* The open record VwStreamOpen fills. */
typedef struct OpenRecord {
    uint32_t magic;   /* 122 */
    uint32_t charset; /* 0x14b00000 */
    uint8_t reserved[16];
    char display_name[40]; /* NUL-terminated */
    uint8_t more[64];      /* host's own */
} OpenRecord;

/* One entry of MppOverlayId (36 bytes, no padding). */
typedef struct OverlayIdEntry {
    uint8_t file_id[2]; /* u16 little-endian */
    uint8_t marker;     /* 0x7A */
    char name[33];      /* NUL-terminated display name */
} OverlayIdEntry;

enum { MPP_OVERLAY_COUNT = 6 };

/* Entry points. The host values and routine IDs are described in mpp/output.h. */
typedef int32_t (*VwStreamOpenFn)(StorageObject* file, uint16_t file_id, uint32_t ignored, OpenRecord* record,
                                  ProcState* state);
typedef int32_t (*VwStreamSectionFn)(uint32_t ignored, ProcState* state);
typedef int32_t (*VwStreamReadFn)(uint32_t ignored, ProcState* state);
typedef int32_t (*VwStreamTellFn)(uint32_t ignored, ProcState* state);
typedef int32_t (*VwStreamSeekFn)(uint32_t ignored, ProcState* state);
typedef int32_t (*VwGetInfoFn)(void* out, uint16_t info_type);
typedef void (*VwGetDataFn)(void* destination, ProcState* state);
typedef void (*VwSetDataFn)(const void* source, ProcState* state);
typedef void (*VwLocalUpFn)(uint64_t value, uint64_t* out, ProcState* state);
typedef void (*VwLocalDownFn)(uint64_t value, uint64_t* out);
typedef ProcState* (*VwAllocProcFn)(void);
typedef void (*VwFreeProcFn)(ProcState* state);
typedef void (*VwSetUserFn)(HostValue first, HostValue second, ProcState* state);
typedef void (*VwSetSoRtnFn)(uint16_t id, SoRoutine routine, ProcState* state);
typedef void (*VwStreamCloseFn)(StorageObject* file, ProcState* state);
typedef int32_t (*VwStreamReadRecordFn)(uint32_t ignored, ProcState* state);
typedef int32_t (*VwDoSpecialFn)(uint32_t a, uint32_t b, uint32_t c, ProcState* state);

/* The entry-point table VwGetRtns fills, by index. */
enum {
    VW_STREAM_OPEN = 0,
    VW_STREAM_SECTION = 1,
    VW_STREAM_READ = 2,
    VW_STREAM_TELL = 3,
    VW_STREAM_SEEK = 4,
    VW_GET_INFO = 5,
    VW_GET_DATA = 6,
    VW_SET_DATA = 7,
    VW_LOCAL_UP = 8,
    VW_LOCAL_DOWN = 9,
    VW_ALLOC_PROC = 10,
    VW_FREE_PROC = 11,
    VW_SET_USER = 12,
    VW_SET_SO_RTN = 13,
    VW_STREAM_CLOSE = 14,
    VW_STREAM_READ_RECORD = 17,
    VW_DO_SPECIAL = 18, /* from host interface version 19 */
    VW_ENTRY_COUNT = 36
};

typedef struct VwRoutineTable {
    void (*entry[VW_ENTRY_COUNT])(void);
} VwRoutineTable;

/* Marks an old name kept for code built against earlier versions of this header. */
#if defined(__GNUC__) || defined(__clang__)
#define MPP_DEPRECATED_NAME(use) __attribute__((deprecated("use " use)))
#else
#define MPP_DEPRECATED_NAME(use)
#endif

/*
 * VwGetInfo types. The answers of the opaque types are fixed values whose meaning lies with the
 * host; the filter gives them as they stand.
 */
enum {
    VW_INFO_RESUME_SIZE = 1,      /* u16 49,536: the size of ResumeData */
    VW_INFO_STATE_PREFIX = 2,     /* u16 62,384: bytes before the routine table */
    VW_INFO_INIT_SIZE = 3,        /* u16 3,972 */
    VW_INFO_OPAQUE_400 = 4,       /* u16 400 */
    VW_INFO_OPAQUE_440 = 5,       /* u16 440 */
    VW_INFO_FILEID_COUNT = 6,     /* u16 6 */
    VW_INFO_FILEIDS = 7,          /* six u16 */
    VW_INFO_BUILD_DATE = 8,       /* "Aug 20 2018" */
    VW_INFO_BUILD_TIME = 9,       /* "15:56:08" */
    VW_INFO_SAVED_DATA_SIZE = 10, /* u16 49,536: the bytes VwGetData and VwSetData copy */
    VW_INFO_OPAQUE_ZERO_U16 = 11, /* u16 0 */
    VW_INFO_BYTE_ORDER = 12,      /* u32 0x12345678, stored in the filter's byte order */
    VW_INFO_OPAQUE_ZERO_U32 = 13, /* u32 0 */

    /* The names these types had before. */
    VW_INFO_FOUR MPP_DEPRECATED_NAME("VW_INFO_OPAQUE_400") = VW_INFO_OPAQUE_400,
    VW_INFO_FIVE MPP_DEPRECATED_NAME("VW_INFO_OPAQUE_440") = VW_INFO_OPAQUE_440,
    VW_INFO_RESUME_SIZE_AGAIN MPP_DEPRECATED_NAME("VW_INFO_SAVED_DATA_SIZE") = VW_INFO_SAVED_DATA_SIZE,
    VW_INFO_ELEVEN MPP_DEPRECATED_NAME("VW_INFO_OPAQUE_ZERO_U16") = VW_INFO_OPAQUE_ZERO_U16,
    VW_INFO_TWELVE MPP_DEPRECATED_NAME("VW_INFO_BYTE_ORDER") = VW_INFO_BYTE_ORDER,
    VW_INFO_THIRTEEN MPP_DEPRECATED_NAME("VW_INFO_OPAQUE_ZERO_U32") = VW_INFO_OPAQUE_ZERO_U32
};

/* Exported functions and data. */
void VwGetRtns(VwRoutineTable* table, uint16_t host_version);
void VwGetSectionDataFunc(void);
void VwSetSectionDataFunc(void);
int32_t SODummy(void);

extern const OverlayIdEntry MppOverlayId[MPP_OVERLAY_COUNT];
/* MppInit, 3,972 bytes: eleven NUL-terminated UTF-16LE stream names packed from byte 0, then
 * little-endian u32 host string IDs: 37 value texts, then the task, resource and assignment
 * column names (column c of a section uses entry c). Byte arrays keep the layout free of
 * padding and of the host's byte order. */
typedef struct MppInitData {
    uint8_t names[280];
    uint8_t value_texts[37][4];
    uint8_t task_columns[381][4];
    uint8_t resource_columns[239][4];
    uint8_t assignment_columns[266][4];
} MppInitData;
extern const MppInitData MppInit;
extern const char* const version;

enum {
    MPP_INIT_VALUE_TEXTS = 280,
    MPP_INIT_TASK_COLUMNS = 428,
    MPP_INIT_RESOURCE_COLUMNS = 1952,
    MPP_INIT_ASSIGNMENT_COLUMNS = 2908,
    MPP_VALUE_TEXT_COUNT = 37,
    MPP_TASK_COLUMN_MAX = 381,
    MPP_RESOURCE_COLUMN_MAX = 239,
    MPP_ASSIGNMENT_COLUMN_MAX = 266
};

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(MppInitData) == MPP_INIT_SIZE, "MppInit is 3,972 bytes");
static_assert(__builtin_offsetof(MppInitData, value_texts) == MPP_INIT_VALUE_TEXTS, "");
static_assert(__builtin_offsetof(MppInitData, task_columns) == MPP_INIT_TASK_COLUMNS, "");
static_assert(__builtin_offsetof(MppInitData, resource_columns) == MPP_INIT_RESOURCE_COLUMNS, "");
static_assert(__builtin_offsetof(MppInitData, assignment_columns) == MPP_INIT_ASSIGNMENT_COLUMNS, "");
static_assert(sizeof(OverlayIdEntry) == 36, "MppOverlayId entries are 36 bytes");
static_assert(sizeof(VwRoutineTable) == 36 * sizeof(void*), "36 entry points");
static_assert(__builtin_offsetof(OpenRecord, display_name) == 24, "display name at byte 24");
#endif

#endif /* MPP_FILTER_H */
