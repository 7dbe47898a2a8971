// The assignment records of the FixFix layout: TBkndAssn "FixFix   0", read in stream order.
#include <cstdint>

#include "filter/assignments/assignment_readers.h"
#include "filter/assignments/assignment_record.h"
#include "filter/storage/record_kind.h"
#include "filter/storage/chains.h"
#include "filter/storage/custom_flag_bits.h"

namespace mpp {

namespace {

using A = AssignmentRecord;
using enum FieldForm;

// Records of 204 bytes (Project 98 saves) or 238 bytes (Project 2000 and 2003 saves in this
// layout), back to back from offset 0; offsets within a record, 48-bit amounts kept as their low
// 32 bits:
//   offset  width  meaning
//   0       u32    key; 0xFFFFFFFF: no record follows
//   4       u32    flag word 0
//   8       u32    flag word 1 (custom flags 1-10)
//   12      u32    flag word 2 (custom flags 11-20)
//   16      u32    unique ID of the task
//   20      u32    unique ID of the resource; upper half 0xFFFF: not assigned to a resource
//   24      u16    start time; 26 u16 start day
//   28      u16    finish time; 30 u16 finish day
//   36      u32    assignment delay; 40 u16 the delays' unit code; 42 u32 leveling delay
//   62      u16    cost rate table, 0-4
//   64      u16    baseline start time; 66 u16 baseline start day
//   68      u16    baseline finish time; 70 u16 baseline finish day
//   80      u32    units, hundredths of a percent
//   84      u48    work             90  u48  overtime work     96  u48  actual work
//   102     u48    actual overtime work    108 u48  regular work     114 u48  remaining work
//   120     u48    remaining overtime work    126 u48  baseline work     132 u48  cost
//   138     u48    actual cost    144 u48  remaining cost     150 u48  overtime cost
//   156     u48    remaining overtime cost    162 u48  baseline cost
//   200     u32    204-byte record: ChainRef of its item list; 0: an empty slot
//   200     u32    238-byte record: not a chain reference (0 or 1 in the files seen)
//   206     u64    238-byte record: the field bitmap, the custom flags among its bits
//   234     u32    238-byte record: ChainRef of its item list; 0: an empty slot
// The resource's unique ID is a whole u32: read as a u16 it would turn the marker of an
// assignment without a resource (0xFFFF0001) into resource 1.
//
// Custom flags 1-20 (storage/custom_flag_bits.h). A 204-byte record keeps them in flag words 1
// and 2: flag 10 at bit 12 of word 1, flags 1-9 at its bits 13-21, flags 11-20 at bits 0-9 of
// word 2. A 238-byte record (Project 2000 and 2003 saving in this format) keeps them where the
// task records of those saves keep theirs, in its field bitmap: the bitmap of every such record
// has exactly 20 bits clear, 13-22 and 28-37, which are flags 10, 1-9 and 11-20, and the flag
// words hold whatever the saving program's memory held (0x20D04FE0 0x00693E48 0x0008D8A2 in
// most saves of the corpus, which would read as flags 1, 4, 7, 9, 10, 12, 16 and 18).
constexpr FixedField<A> kFields[] = {
    At<&A::assignment_key, kU32>(0),
    At<&A::flags_word, kU32, 0>(4),
    At<&A::flags_word, kU32, 1>(8),
    At<&A::flags_word, kU32, 2>(12),
    At<&A::task_uid, kU32>(16),
    At<&A::resource_uid, kU32>(20),
    TimeAt<&A::start>(24),
    At<&A::start, kU16>(26),
    TimeAt<&A::finish>(28),
    At<&A::finish, kU16>(30),
    At<&A::assignment_delay, kU32>(36),
    At<&A::delay_unit, kU16>(40),
    At<&A::leveling_delay, kU32>(42),
    At<&A::cost_rate_table, kU16>(62),
    TimeAt<&A::baseline_start>(64),
    At<&A::baseline_start, kU16>(66),
    TimeAt<&A::baseline_finish>(68),
    At<&A::baseline_finish, kU16>(70),
    At<&A::units, kU32>(80),
    At<&A::work, kU48>(84),
    At<&A::overtime_work, kU48>(90),
    At<&A::actual_work, kU48>(96),
    At<&A::actual_overtime_work, kU48>(102),
    At<&A::regular_work, kU48>(108),
    At<&A::remaining_work, kU48>(114),
    At<&A::remaining_overtime_work, kU48>(120),
    At<&A::baseline_work, kU48>(126),
    At<&A::cost, kU48>(132),
    At<&A::actual_cost, kU48>(138),
    At<&A::remaining_cost, kU48>(144),
    At<&A::overtime_cost, kU48>(150),
    At<&A::remaining_overtime_cost, kU48>(156),
    At<&A::baseline_cost, kU48>(162),
};
static_assert(AscendingOffsets(kFields));
constexpr FixedLayout<A> kLayout = LayoutOf(kFields);

constexpr uint32_t kShortRecord = 204;
constexpr uint32_t kLongRecord = 238;
constexpr uint32_t kShortItemList = 200;
constexpr uint32_t kLongItemList = 234;
constexpr uint32_t kEndOfRecords = 0xFFFFFFFFu;

constexpr CustomFlagBits kWordFlagBits = TenthFirstFlagBits(12, 32);  // from flag word 1 on
constexpr uint32_t kFieldBitmap = 206;
constexpr CustomFlagBits kBitmapFlagBits = TenthFirstFlagBits(13, 28);

struct Slot {
    uint32_t size;
    uint32_t item_list;  // the ChainRef of the record's item list; 0 for an empty slot
};

uint32_t WordAt(StreamReader* r, uint64_t offset) {
    if (offset > UINT32_MAX) return kEndOfRecords;
    ReaderSeek(r, static_cast<uint32_t>(offset), kReaderSeekSet);
    return ReadU32(r);
}

// The size of the slot at p, settled before the slot is taken for empty. A word at offset 200
// whose complement lies inside "FixDeferFix   0" (defer_size bytes) is a 204-byte record's item
// list, as is 0xFFFFFFFF (no list). Any other word makes the slot 238 bytes long, empty when its
// word at 234 is 0, except a word of 0: an empty 204-byte slot has it too, and a 238-byte record
// has its item list at 234 then. Testing offset 200 for 0 before the size is known would walk a
// stream of 238-byte records whose word 200 is 0 in 204-byte steps and read garbage. Not checked:
// that a 238-byte record with a 0 at offset 200 and no item list is one; it is taken for an
// empty 204-byte slot.
Slot SettleSlot(StreamReader* r, uint32_t p, uint32_t defer_size) {
    const uint32_t short_list = WordAt(r, uint64_t{p} + kShortItemList);
    if (~short_list <= defer_size) return {kShortRecord, short_list};
    const uint32_t long_list = WordAt(r, uint64_t{p} + kLongItemList);
    if (short_list == 0 && !(ChainRefPresentA(long_list) && ~long_list < defer_size)) return {kShortRecord, 0};
    return {kLongRecord, long_list};
}

uint32_t FixFixCustomFlags(StreamReader* r, uint32_t p, uint32_t record_size, const AssignmentRecord& a) {
    uint8_t bytes[8];
    if (record_size == kLongRecord) {
        ReaderSeek(r, p + kFieldBitmap, kReaderSeekSet);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(ReadByte(r));
        return CustomFlagsOf(bytes, kBitmapFlagBits);
    }
    for (uint32_t i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(a.flags_word[1 + i / 4] >> (8 * (i % 4)));
    return CustomFlagsOf(bytes, kWordFlagBits);
}

}  // namespace

uint32_t ReadFixFixAssignment(ProcState* ps) {
    StreamReader* r = ps->doc.streams[kStorageAssignments][kStreamFixFix].reader;
    StreamReader* defer = ps->doc.streams[kStorageAssignments][kStreamFixDeferFix].reader;
    if (r == nullptr || defer == nullptr) return kNoRecord;
    const uint32_t size = ReaderSize(r);
    const uint32_t defer_size = ReaderSize(defer);

    // Empty slots are passed over; past the end of the stream every word reads 0xFFFFFFFF, so
    // the walk ends there.
    uint32_t& p = ps->resume.head.record_position;
    Slot slot{};
    for (;;) {
        if (p >= size) return kNoRecord;
        slot = SettleSlot(r, p, defer_size);
        if (slot.item_list != 0) break;
        if (uint64_t{p} + slot.size > UINT32_MAX) return kNoRecord;
        p += slot.size;
    }
    if (WordAt(r, p) == kEndOfRecords) return kNoRecord;

    AssignmentRecord& a = StateOf<AssignmentRecord>(ps);
    ReadFixedFields(r, p, kLayout, &a);
    a.start_day2 = a.start.day;
    a.finish_day2 = a.finish.day;
    DeriveFixFixValues(&a);
    SetCustomFlags(FixFixCustomFlags(r, p, slot.size, a), &a);

    const uint32_t list = ~slot.item_list;
    if (list != 0 && list != 0xFFFFFFFFu) ReadVarItems(kRecordAssignment, list, ps);
    p = uint64_t{p} + slot.size > UINT32_MAX ? UINT32_MAX : p + slot.size;
    return a.assignment_key;
}

}  // namespace mpp
