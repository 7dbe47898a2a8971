// The entry points that live outside the frame (opening and closing, sections, reading), declared
// once with their export marking.
#ifndef MPP_FILTER_FRAME_ENTRY_POINTS_H
#define MPP_FILTER_FRAME_ENTRY_POINTS_H

#include <cstdint>

#include "filter/frame/export.h"
#include "mpp/filter.h"

MPP_EXPORT int32_t VwStreamOpen(StorageObject* file, uint16_t file_id, uint32_t ignored, OpenRecord* record,
                                ProcState* ps);
MPP_EXPORT void VwStreamClose(StorageObject* file, ProcState* ps);
MPP_EXPORT int32_t VwStreamSection(uint32_t ignored, ProcState* ps);
MPP_EXPORT int32_t VwStreamRead(uint32_t ignored, ProcState* ps);

#endif
