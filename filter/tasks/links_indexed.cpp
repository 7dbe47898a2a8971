// The links of the FixedMeta layout: a directory of slots in TBkndCons "FixedMeta", each naming
// a record in "FixedData" that holds the two unique IDs, the type and the lag.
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
// "FixedData" record (20 bytes):
//   0            u32    not used
//   4            u32    the predecessor's unique ID
//   8            u32    the successor's unique ID
//   12           u16    link type: 0 finish-to-finish, 1 finish-to-start, 2 start-to-finish,
//                       3 start-to-start
//   14           u16    lag unit code (FileId 1233: the lag, i32)
//   16           i32    lag in tenths of a minute (FileId 1233: 18, u16, the lag unit code)
#include "filter/io/stream_reader.h"
#include "filter/tasks/links.h"
#include "filter/tasks/link_state.h"
#include "filter/tasks/links_table.h"
#include "mpp/filter.h"

namespace mpp {

namespace {

constexpr uint32_t kMetaSlotCount = 8;
constexpr uint32_t kMetaFirstSlot = 16;
constexpr uint32_t kSlotSize = 10;
constexpr uint32_t kSlotRecordOffset = 4;

constexpr uint32_t kRecordPredecessor = 4;
constexpr uint32_t kRecordSuccessor = 8;
constexpr uint32_t kRecordNeeds = kRecordSuccessor + 4;
constexpr uint32_t kRecordType = 12;

// Where the lag and its unit lie after the type; Project 2013 and later swapped them.
struct LagPlace {
    uint32_t unit;
    uint32_t lag;
};
constexpr LagPlace kLagPlace{14, 16};
constexpr LagPlace kLagPlace2013{18, 14};
constexpr uint32_t kRecordSize = 20;

static_assert(kRecordPredecessor + 4 == kRecordSuccessor && kRecordSuccessor + 4 == kRecordType,
              "the two unique IDs and the type are read one after the other");
static_assert(kLagPlace.lag + 4 == kRecordSize && kLagPlace2013.unit + 2 == kRecordSize);

}  // namespace

void ReadIndexedLinks(ProcState* ps) {
    StreamReader* meta = ps->doc.streams[kStorageLinks][kStreamFixedMeta].reader;
    StreamReader* data = ps->doc.streams[kStorageLinks][kStreamFixedData].reader;
    if (meta == nullptr || data == nullptr || StateOf<LinkState>(ps).table.exists) return;
    const uint32_t meta_size = ReaderSize(meta);
    const uint32_t data_size = ReaderSize(data);
    ReaderSeek(meta, kMetaSlotCount, kReaderSeekSet);
    const uint32_t stated = ReadU32(meta);
    // The count comes from the file: only slots that lie wholly in "FixedMeta" are read.
    const uint32_t room = meta_size < kMetaFirstSlot ? 0 : (meta_size - kMetaFirstSlot) / kSlotSize;
    const uint32_t count = stated < room ? stated : room;
    if (count == 0) return;
    BeginLinkTable(count, ps);
    const LagPlace place = ps->doc.file_id == MPP_FILEID_PROJECT2013 ? kLagPlace2013 : kLagPlace;
    for (uint32_t i = 0; i < count; ++i) {
        ReaderSeek(meta, kMetaFirstSlot + i * kSlotSize + kSlotRecordOffset, kReaderSeekSet);
        const uint32_t at = ReadU32(meta);
        // A record that does not lie wholly in "FixedData" names no tasks: its IDs would read
        // as 0xFFFFFFFF, or one of them would.
        if (at > data_size || data_size - at < kRecordNeeds) continue;
        ReaderSeek(data, at + kRecordPredecessor, kReaderSeekSet);
        const uint32_t predecessor = ReadU32(data);
        const uint32_t successor = ReadU32(data);
        // A record that the end of the stream cuts short after the two IDs is a plain
        // finish-to-start link.
        if (data_size - at < kRecordSize) {
            AddLink(predecessor, successor, kFinishToStart, 0, 0, ps);
            continue;
        }
        const uint16_t type = static_cast<uint16_t>(ReadU16(data));
        ReaderSeek(data, at + place.unit, kReaderSeekSet);
        const uint16_t lag_unit = static_cast<uint16_t>(ReadU16(data));
        ReaderSeek(data, at + place.lag, kReaderSeekSet);
        const int32_t lag = static_cast<int32_t>(ReadU32(data));
        AddLink(predecessor, successor, type, lag_unit, lag, ps);
    }
    FinishLinkTable(ps);
}

}  // namespace mpp
