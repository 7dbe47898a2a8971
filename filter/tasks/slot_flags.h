// What a task's "FixedMeta" slot says about the task beyond where its record lies: the flag
// bytes of the task record (from the slot's flag words 2 and 3 and word 14), its custom flags,
// and whether the slot holds a task at all.
//
// Task slot, 47 bytes, offsets within the slot:
//   0   u32  slot flags (bit 0x4: the record is a 16-byte placeholder, see SlotIsPlaceholder)
//   4   u32  offset of the record in "FixedData"
//   8   u32  flags2
//   12  u16  flags3
//   14  u32  word14
//   24  u16  FileId 1233: custom flags 1-10 in bits 1-10
//   33  u16  FileId 1233: custom flags 11-20 in bits 1-10
//   35  u32  FileId 1228: custom flag i in bit i + 5
//   37  u32  extra word; FileId 1224, 1226: custom flag i in bit i + 4
#ifndef MPP_FILTER_TASKS_SLOT_FLAGS_H
#define MPP_FILTER_TASKS_SLOT_FLAGS_H

#include <cstdint>

#include "filter/frame/proc_state.h"

namespace mpp {

inline constexpr uint32_t kTaskSlotSize = 47;
// The slots are counted from offset 16 of "FixedMeta" (the index's item numbers count the same
// way), so slot n starts at 16 + 47 n; the first task slot is n = 4, at 204.
inline constexpr uint32_t kTaskSlotBase = 16;

using TaskSlot = uint8_t[kTaskSlotSize];

// Stores 1 (F59: 8) into each flag byte of the task record whose bit is set in the slot's words,
// by the FileId's table; clears nothing. Also sets the value writers' estimated flag.
void ApplySlotFlags(uint16_t file_id, uint32_t flags2, uint32_t flags3, uint32_t word14, ProcState* ps);

// The custom flags word of the task record (bit i is custom flag i, i = 1..20) from the slot.
uint32_t SlotCustomFlags(uint16_t file_id, const TaskSlot& slot);

// True when the slot's record is not a task record but a 16-byte placeholder (the row of a
// blank or deleted task). FileId 1224, 1226 and 1228 mark these rows blank through flags2 as
// well; in 1233 the placeholder's two leading words stand in the older order (unique ID, then
// ID), so the index files it under a wrong ID.
bool SlotIsPlaceholder(const TaskSlot& slot);

}  // namespace mpp

#endif
