/*
 * mpp/support.h — the support-filter area, shared between the filter and the host's support
 * filters.
 *
 * While a note or an embedded view item is converted, the filter hands a host support filter the
 * area below (48,952 bytes at offset 576 of ProcState, inside ResumeData). The support filter
 * keeps its own working state at the start of the area and writes its output through the saved
 * routine table with the saved host values.
 *
 *   offset  size    content
 *   0       46,384  the support filter's own working state
 *   46,384  1,184   saved copy of the output routine table
 *   47,568  8       first host value
 *   47,576  8       second host value
 *   47,584  8       the ProcState that owns the area
 *   47,592  16      zero
 *   47,608  1,264   context area handed to FASwitchFilterContext
 *   48,872  8       input: the byte-range stream object, then the StreamReader over it
 *   48,880  2       1028 (u16)
 *   48,882  6       zero
 *   48,888  48      routine block filled by FAOpenSupportFilter
 *   48,936  8       support filter handle
 *   48,944  4       result of FAOpenSupportFilter
 *   48,948  4       zero
 */
#ifndef MPP_SUPPORT_H
#define MPP_SUPPORT_H

#include <stdint.h>

#include "mpp/host.h"
#include "mpp/output.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    MPP_SUPPORT_AREA_OFFSET = 576,
    MPP_SUPPORT_AREA_SIZE = 48952,
    MPP_SUPPORT_WORK_SIZE = 46384,
    MPP_SUPPORT_CONTEXT_SIZE = 1264,
    MPP_SUPPORT_INPUT_CODE = 1028,
    MPP_SUPPORT_OPEN_CODE = 0x404,
    MPP_SUPPORT_RUN_CODE = 1056784
};

typedef struct SupportFilterArea {
    uint8_t work[MPP_SUPPORT_WORK_SIZE];
    OutputRoutineTable saved_routines;
    HostValue user1;
    HostValue user2;
    void* owner; /* the ProcState */
    uint8_t zero1[16];
    uint8_t context[MPP_SUPPORT_CONTEXT_SIZE];
    void* input; /* the range's StorageObject, then the filter's StreamReader over it */
    uint16_t input_code;
    uint8_t zero2[6];
    SupportRoutineBlock block;
    uint64_t handle;
    uint32_t open_result;
    uint32_t zero3;
} SupportFilterArea;

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(SupportFilterArea) == MPP_SUPPORT_AREA_SIZE, "support-filter area size");
static_assert(__builtin_offsetof(SupportFilterArea, saved_routines) == 46384, "");
static_assert(__builtin_offsetof(SupportFilterArea, user1) == 47568, "");
static_assert(__builtin_offsetof(SupportFilterArea, user2) == 47576, "");
static_assert(__builtin_offsetof(SupportFilterArea, owner) == 47584, "");
static_assert(__builtin_offsetof(SupportFilterArea, context) == 47608, "");
static_assert(__builtin_offsetof(SupportFilterArea, input) == 48872, "");
static_assert(__builtin_offsetof(SupportFilterArea, input_code) == 48880, "");
static_assert(__builtin_offsetof(SupportFilterArea, block) == 48888, "");
static_assert(__builtin_offsetof(SupportFilterArea, handle) == 48936, "");
static_assert(__builtin_offsetof(SupportFilterArea, open_result) == 48944, "");
#endif

#endif /* MPP_SUPPORT_H */
