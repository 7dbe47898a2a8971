/*
 * Turns the raw words of one task slot into task record fields. Two constant tables, one for
 * FileId 1233 and one for the rest, pair a bit with a record byte, and a single loop applies
 * whichever table the FileId selects. The custom flags are returned rather than stored, shifted so
 * that each layout yields the same numbering. The placeholder test reads the slot alone, so it
 * needs no task record.
 */
#include "filter/tasks/slot_flags.h"

#include "filter/storage/storage_internal.h"
#include "filter/tasks/task_record.h"
#include "filter/values/value_state.h"

namespace mpp {

namespace {

using storage::LoadU16;
using storage::LoadU32;
using T = TaskRecord;

// The enumerators index the words array built in ApplySlotFlags, so both must keep the same order.
enum class SlotWord : uint8_t { kFlags2, kFlags3, kWord14 };

struct SlotFlagRule {
    SlotWord word;
    uint32_t mask;
    uint8_t T::*field;
    // Stored instead of a plain 1 because the effort driven column tests bit 0x8; a 1 there would
    // show "No".
    uint8_t value;
};

// FileId 1224, 1226, 1228.
constexpr SlotFlagRule kSlotFlags[] = {
    {SlotWord::kFlags2, 0x4, &T::blank_row, 1},
    {SlotWord::kFlags2, 0x20, &T::milestone, 1},
    {SlotWord::kFlags2, 0x40, &T::critical, 1},
    {SlotWord::kFlags2, 0x400, &T::summary, 1},
    {SlotWord::kFlags2, 0x4000, &T::marked, 1},
    {SlotWord::kFlags2, 0x80000, &T::rollup, 1},
    {SlotWord::kFlags2, 0x800000, &T::hide_bar, 1},
    {SlotWord::kFlags2, 0x10000000, &T::effort_driven, 8},
    {SlotWord::kFlags3, 0x20, &T::overallocated, 1},
    {SlotWord::kFlags3, 0x40, &T::task_flag_f73, 1},
    {SlotWord::kFlags3, 0x200, &T::leveling_can_split, 1},
    {SlotWord::kFlags3, 0x400, &T::level_assignments, 1},
    {SlotWord::kFlags3, 0x2000, &T::estimated, 1},
};

// FileId 1233.
constexpr SlotFlagRule kSlotFlags1233[] = {
    {SlotWord::kFlags2, 0x4000, &T::critical, 1},
    {SlotWord::kFlags2, 0x20000, &T::milestone, 1},
    {SlotWord::kFlags3, 0x2, &T::marked, 1},
    {SlotWord::kFlags3, 0x4, &T::rollup, 1},
    {SlotWord::kFlags3, 0x8, &T::summary, 1},
    {SlotWord::kFlags3, 0x80, &T::hide_bar, 1},
    {SlotWord::kFlags3, 0x800, &T::effort_driven, 8},
    {SlotWord::kWord14, 0x8000, &T::task_flag_f73, 1},
    {SlotWord::kWord14, 0x20000, &T::leveling_can_split, 1},
    {SlotWord::kWord14, 0x40000, &T::level_assignments, 1},
};

// Custom flags, by FileId (see the slot layout in the header).
constexpr uint32_t kSlotFlagsWord = 0;
constexpr uint32_t kPlaceholder = 0x4;
constexpr uint32_t kFlags1To10At = 24;   // 1233
constexpr uint32_t kFlags11To20At = 33;  // 1233
constexpr uint32_t kFlagsWord1228At = 35;
constexpr uint32_t kExtraWordAt = 37;           // 1224, 1226
// Bit 0 is masked out because numbering starts at flag 1.
constexpr uint32_t kCustomFlagBits = 0x1FFFFE;  // bits 1-20
constexpr uint32_t kTenFlagBits = 0x7FE;        // bits 1-10

template <size_t n>
void Apply(const SlotFlagRule (&rules)[n], const uint32_t (&words)[3], TaskRecord& task) {
    // A clear bit leaves its field alone, so a value already in the record survives.
    for (const SlotFlagRule& r : rules)
        if ((words[static_cast<uint8_t>(r.word)] & r.mask) != 0) task.*r.field = r.value;
}

}  // namespace

void ApplySlotFlags(uint16_t file_id, uint32_t flags2, uint32_t flags3, uint32_t word14, ProcState* ps) {
    TaskRecord& task = StateOf<TaskRecord>(ps);
    const uint32_t words[3] = {flags2, flags3, word14};
    if (file_id == MPP_FILEID_PROJECT2013)
        Apply(kSlotFlags1233, words, task);
    else
        Apply(kSlotFlags, words, task);
}

uint32_t SlotCustomFlags(uint16_t file_id, const TaskSlot& slot) {
    switch (file_id) {
        case MPP_FILEID_PROJECT2013:
            // The second word's bit 1 moves to bit 11, flag 11, directly above flag 10 from the
            // first word.
            return (LoadU16(slot + kFlags1To10At) & kTenFlagBits) | (LoadU16(slot + kFlags11To20At) & kTenFlagBits)
                                                                        << 10;
        // Flag 1 sits in bit 6 and flag 20 in bit 25; the shift brings them to bits 1 and 20.
        case MPP_FILEID_PROJECT2010: return (LoadU32(slot + kFlagsWord1228At) >> 5) & kCustomFlagBits;
        default: return (LoadU32(slot + kExtraWordAt) >> 4) & kCustomFlagBits;
    }
}

// Tests the word at offset 0, not flags2, where the same mask sets blank_row.
bool SlotIsPlaceholder(const TaskSlot& slot) { return (LoadU32(slot + kSlotFlagsWord) & kPlaceholder) != 0; }

}  // namespace mpp
