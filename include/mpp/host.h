/*
 * mpp/host.h — services the host supplies to the filter.
 *
 * The filter imports these functions by name; they are resolved when the host loads the filter
 * (the host's runtime library is already part of the process). Declarations only.
 */
#ifndef MPP_HOST_H
#define MPP_HOST_H

#include <stdint.h>

#include "mpp/output.h"
#include "mpp/storage.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Memory handles (opaque, 0 = none) ------------------------------------------------------ */

/* A new block of size bytes, or 0 when memory is exhausted. The contents are not cleared. */
MppHandle SYSNativeAlloc(uint64_t size);
/* The block's address, valid until the matching SYSNativeUnlock; locks nest. Null for handle 0
 * or a handle that does not exist. */
void* SYSNativeLock(MppHandle handle);
void SYSNativeUnlock(MppHandle handle);
/* Resizes an unlocked block keeping its contents; 0 (and the old block untouched) when the
 * handle is locked, unknown, or memory is exhausted. */
MppHandle SYSNativeReAlloc(MppHandle handle, uint64_t size);
void SYSNativeFree(MppHandle handle);

/* ---- Strings, options, character sets ------------------------------------------------------- */

/* Copies the NUL-terminated host string id into buffer (capacity 16-bit units, NUL included);
 * an unknown id gives an empty string. Returns the length in units. */
int32_t UTGetWordString(uint32_t id, uint16_t* buffer, uint32_t capacity, uint32_t zero);
/* Length of a NUL-terminated UTF-16 text in 16-bit units. */
uint32_t _UTwstrlen(const uint16_t* text);  // NOLINT(bugprone-reserved-identifier): the name hosts export
/* Non-zero when byte is the first byte of a double-byte character in the character set. */
int32_t UTIsLeadByte(uint32_t charset, uint32_t byte);

enum { MPP_OPTION_READER_BUFFER_KB = 112, MPP_OPTION_VALUE_FORMS = 113 };

/* Option 113: the value forms the host asks for beyond the plain ones, as a mask in the first
 * u32 (see mpp/output.h for the calls each one adds). A host that does not set the option gets
 * the plain forms only.
 *   MPP_VALUE_FORM_TIME_OF_DAY: a date-time's time of day follows its day number.
 *   MPP_VALUE_FORM_MARKS: a missing value and a yes/no flag are marked as such before their
 *     words ("NA", "Yes", "No"), so that a host can tell them from a text that reads the same.
 *   MPP_VALUE_FORM_PLAIN_NAMES: a task's name is sent as stored, without the indentation of
 *     its outline level (the Outline Level column gives the depth).
 *   MPP_VALUE_FORM_COLUMN_TYPES: each field definition of the task, resource and assignment
 *     sections declares the type of value its column holds (MPP_ATTR_VALUE_TYPE). */
enum {
    MPP_VALUE_FORM_TIME_OF_DAY = 1,
    MPP_VALUE_FORM_MARKS = 2,
    MPP_VALUE_FORM_PLAIN_NAMES = 4,
    MPP_VALUE_FORM_COLUMN_TYPES = 8
};

/* Global option id into buffer (*size bytes available, updated to the bytes written); 0 when
 * the option is set. Option 112: the first u32 is the stream reader's buffer size in KB; option
 * 113: the first u32 is a mask of MPP_VALUE_FORM_*. */
int32_t UTGetGlobalOption(uint32_t id, void* buffer, uint32_t* size);

/* ---- The file's path ------------------------------------------------------------------------ */

typedef struct PathRecord {
    uint64_t reserved; /* set to 0 by the caller */
    MppHandle path;    /* filled on success: the path, freed by the caller with SYSNativeFree */
    uint64_t more[6];  /* host's own */
} PathRecord;

/* Fills record for the file object; 0 on success. */
int32_t IOFillDPathNameA(StorageObject* file, PathRecord* record);
/* The NUL-terminated 8-bit file name (no directories) of a path handle; valid until the handle
 * is freed. */
const char* UTGetFileNameFromPath(MppHandle path);

/* ---- Support filters ------------------------------------------------------------------------ */

/* The block of routines a support filter hands back (six pointers; the filter calls the three
 * named below, in that order). Each takes (code, area). */
typedef int32_t (*SupportRoutineFn)(uint32_t code, void* area);
enum {
    MPP_SUPPORT_READ_INPUT = 0, /* (MPP_SUPPORT_RUN_CODE, area): take in the input */
    MPP_SUPPORT_CONVERT = 1,    /* (0, area): convert it and write through the saved routines */
    MPP_SUPPORT_END_RUN = 4,    /* (0, area), after FASwitchFilterContext: let the input go */
    MPP_SUPPORT_ROUTINES = 6
};
typedef struct SupportRoutineBlock {
    SupportRoutineFn routine[MPP_SUPPORT_ROUTINES];
} SupportRoutineBlock;

/* Opens a support filter for the byte range object input; 0 on success, non-zero when no
 * support filter is available for the range's format. */
int32_t FAOpenSupportFilter(StorageObject* input, uint32_t code, SupportRoutineBlock* block, uint64_t* handle);
/* Ends the nested run: returns the ProcState the filter continues with. */
void* FASwitchFilterContext(void* context_area, OutputRoutineTable* saved_routines);
void FACloseSupportFilter(uint64_t handle);

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(SupportRoutineBlock) == 48, "six routine pointers");
#endif

#endif /* MPP_HOST_H */
