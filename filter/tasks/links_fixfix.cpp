// The links of the FixFix layout: TBkndCons "FixFix   0", one 36-byte record per link from the
// start of the stream.
//
//   offset  width  meaning
//   0       u32    0xFFFFFFFF: no link follows; any other value: not used
//   4       8      not used
//   12      u32    the predecessor's unique ID
//   16      u32    the successor's unique ID
//   20      u16    link type: 0 finish-to-finish, 1 finish-to-start, 2 start-to-finish,
//                  3 start-to-start
//   22      u16    lag unit code
//   24      i32    lag (tenths of a minute; unit 19: a percentage)
//   28      u32    2: a link that keeps its place in the lists but is not written
//   32      u32    not used
#include "filter/io/stream_reader.h"
#include "filter/tasks/link_state.h"
#include "filter/tasks/links.h"
#include "filter/tasks/links_table.h"

namespace mpp {

namespace {

constexpr uint32_t kLinkRecordSize = 36;
constexpr uint32_t kLinkEndMarker = 0;
constexpr uint32_t kLinkPredecessor = 12;
constexpr uint32_t kLinkSuccessor = 16;
constexpr uint32_t kLinkType = 20;
constexpr uint32_t kLinkLagUnit = 22;
constexpr uint32_t kLinkLag = 24;
constexpr uint32_t kLinkHidden = 28;

constexpr uint32_t kNoMoreLinks = 0xFFFFFFFFu;
constexpr uint32_t kHiddenMark = 2;

static_assert(kLinkPredecessor + 4 == kLinkSuccessor && kLinkSuccessor + 4 == kLinkType &&
                  kLinkType + 2 == kLinkLagUnit && kLinkLagUnit + 2 == kLinkLag && kLinkLag + 4 == kLinkHidden,
              "the fields from the predecessor to the hidden mark are read one after another");

}  // namespace

void ReadFixFixLinks(ProcState* ps) {
    StreamReader* r = ps->doc.streams[kStorageLinks][kStreamFixFix].reader;
    if (r == nullptr || StateOf<LinkState>(ps).table.exists) return;
    const uint32_t size = ReaderSize(r);
    // A record is read when its leading word lies in the stream (its later fields read past the
    // end as 0xFFFF..., as the stream reader gives them); no more records than that can follow.
    const uint32_t room = size < 4 ? 0 : (size - 4) / kLinkRecordSize + 1;
    uint32_t count = 0;
    for (; count < room; ++count) {
        ReaderSeek(r, count * kLinkRecordSize + kLinkEndMarker, kReaderSeekSet);
        if (ReadU32(r) == kNoMoreLinks) break;
    }
    // No link record, no table: the link columns are then empty.
    if (count == 0) return;
    BeginLinkTable(count, ps);
    for (uint32_t i = 0; i < count; ++i) {
        ReaderSeek(r, i * kLinkRecordSize + kLinkPredecessor, kReaderSeekSet);
        const uint32_t predecessor = ReadU32(r);
        const uint32_t successor = ReadU32(r);
        const uint16_t type = static_cast<uint16_t>(ReadU16(r));
        const uint16_t lag_unit = static_cast<uint16_t>(ReadU16(r));
        const int32_t lag = static_cast<int32_t>(ReadU32(r));
        const bool hidden = ReadU32(r) == kHiddenMark;
        AddLink(predecessor, successor, hidden ? kHiddenLink : type, lag_unit, lag, ps);
    }
    FinishLinkTable(ps);
}

}  // namespace mpp
