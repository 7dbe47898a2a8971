// The links of the FixedMeta layout: a directory of slots in TBkndCons "FixedMeta", each naming
// a record in "FixedData" that holds the two unique IDs. Types and lags are not read.
//
// "FixedMeta":
//   offset       width  meaning
//   0            u32    not used
//   4            u32    not used
//   8            u32    K, the number of slots
//   12           u32    not used
//   16 + 10 * i  10     slot i:
//     +0         u32      not used
//     +4         u32      offset of the link's record in "FixedData"
//     +8         u16      not used
//
// "FixedData" record:
//   0            u32    not used
//   4            u32    the predecessor's unique ID
//   8            u32    the successor's unique ID
//   12           ...    not used
#include "filter/io/stream_reader.h"
#include "filter/tasks/links.h"
#include "filter/tasks/links_table.h"

namespace mpp {

namespace {

constexpr uint32_t kMetaSlotCount = 8;
constexpr uint32_t kMetaFirstSlot = 16;
constexpr uint32_t kSlotSize = 10;
constexpr uint32_t kSlotRecordOffset = 4;

constexpr uint32_t kRecordPredecessor = 4;
constexpr uint32_t kRecordSuccessor = 8;
constexpr uint32_t kRecordNeeds = kRecordSuccessor + 4;

static_assert(kRecordPredecessor + 4 == kRecordSuccessor, "the two unique IDs are read one after the other");

}  // namespace

void ReadIndexedLinks(ProcState* ps) {
    StreamReader* meta = ps->doc.streams[kStorageLinks][kStreamFixedMeta].reader;
    StreamReader* data = ps->doc.streams[kStorageLinks][kStreamFixedData].reader;
    if (meta == nullptr || data == nullptr || ps->work.links.table.exists) return;
    const uint32_t meta_size = ReaderSize(meta);
    const uint32_t data_size = ReaderSize(data);
    ReaderSeek(meta, kMetaSlotCount, kReaderSeekSet);
    const uint32_t stated = ReadU32(meta);
    // The count comes from the file: only slots that lie wholly in "FixedMeta" are read.
    const uint32_t room = meta_size < kMetaFirstSlot ? 0 : (meta_size - kMetaFirstSlot) / kSlotSize;
    const uint32_t count = stated < room ? stated : room;
    if (count == 0) return;
    BeginLinkTable(count, false, ps);
    for (uint32_t i = 0; i < count; ++i) {
        ReaderSeek(meta, kMetaFirstSlot + i * kSlotSize + kSlotRecordOffset, kReaderSeekSet);
        const uint32_t at = ReadU32(meta);
        // A record that does not lie wholly in "FixedData" names no tasks: its IDs would read
        // as 0xFFFFFFFF, or one of them would.
        if (at > data_size || data_size - at < kRecordNeeds) continue;
        ReaderSeek(data, at + kRecordPredecessor, kReaderSeekSet);
        const uint32_t predecessor = ReadU32(data);
        const uint32_t successor = ReadU32(data);
        AddLink(predecessor, successor, 0, 0, 0, ps);
    }
    FinishLinkTable(ps);
}

}  // namespace mpp
