// The second fixed part of a FixedMeta resource (FileId 1226, 1228, 1233): its slot in TBkndRsc
// "Fixed2Meta" and its GUID in "Fixed2Data".
//
// "Fixed2Meta": a 16-byte header of four u32 (the third the slot count), then one slot per
// index item number at 16 + item number × slot size; the slot is 49 bytes in Project 2007's
// format, 50 in later ones and 51 in Project 2016 builds from 16.0.17830 on (found from the
// slots themselves, storage/fixed2_slots.h). A slot read as 50 bytes long where it is 51 reads
// the kind flags of the slots after the first from their neighbours' bytes: the budget cost
// resources of timephased-budget-baseline.mpp read as materials without the budget flag.
//
//   slot offset  width  field
//   4            u32    offset of the resource's GUID in "Fixed2Data" (16 bytes)
//   8            byte   kind flags: 0x10 cost resource; the budget flag (0x20; 0x40 in 1233)
//   35           byte   flags B: 0x04, 0x08 proposed booking
#include "filter/frame/routines.h"
#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_record.h"
#include "filter/resources/resource_state.h"
#include "filter/storage/fixed2_slots.h"
#include "filter/values/value_state.h"

namespace mpp {

namespace {

constexpr uint32_t kGuidOffsetAt = 4;
constexpr uint32_t kKindFlagsAt = 8;
constexpr uint32_t kFlagsBAt = 35;
constexpr uint32_t kGuidSize = 16;

}  // namespace

void ReadResourceFixed2(uint32_t item_number, ProcState* ps) {
    StreamReader* meta = ps->doc.streams[kStorageResources][kStreamFixed2Meta].reader;
    StreamReader* data = ps->doc.streams[kStorageResources][kStreamFixed2Data].reader;
    if (meta == nullptr || data == nullptr) return;
    uint32_t& slot_size = StateOf<ResourceState>(ps).sizes.fixed2_slot;
    if (slot_size == 0) {
        ReaderSeek(meta, kFixed2CountAt, kReaderSeekSet);
        const uint32_t count = ReadU32(meta);
        if (count == 0) out::Fatal(ps, MPP_FATAL_DATA);
        slot_size = Fixed2SlotSize(meta, ResourceStreamSize(kStreamFixed2Meta, ps), count,
                                   ResourceStreamSize(kStreamFixed2Data, ps));
    }

    // A slot or GUID outside its stream is not there: the fields stay 0.
    const uint64_t slot = kFixed2Header + uint64_t{item_number} * slot_size;
    if (slot_size <= kFlagsBAt || slot + kFlagsBAt + 1 > ResourceStreamSize(kStreamFixed2Meta, ps)) return;
    ResourceRecord& rec = StateOf<ResourceRecord>(ps);
    ReaderSeek(meta, static_cast<uint32_t>(slot + kGuidOffsetAt), kReaderSeekSet);
    const uint32_t guid_at = ReadU32(meta);
    ReaderSeek(meta, static_cast<uint32_t>(slot + kKindFlagsAt), kReaderSeekSet);
    rec.kind_flags = static_cast<uint8_t>(ReadByte(meta));
    ReaderSeek(meta, static_cast<uint32_t>(slot + kFlagsBAt), kReaderSeekSet);
    rec.booking_flags = static_cast<uint8_t>(ReadByte(meta));

    if (uint64_t{guid_at} + kGuidSize > ResourceStreamSize(kStreamFixed2Data, ps)) return;
    ReaderSeek(data, guid_at, kReaderSeekSet);
    uint8_t bytes[kGuidSize];
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(ReadByte(data));
    GuidSlot* guids = StateOf<ValueState>(ps).guids;
    SetGuid(&guids[kGuidResource], bytes);
    guids[kGuidCalendar] = guids[kGuidResource];
}

}  // namespace mpp
