// Chains of "FixDeferFix   0" and the variable-data item lists they carry.
#include "filter/storage/chains.h"

#include <algorithm>
#include <cstring>

#include "filter/frame/memory.h"
#include "filter/storage/hyperlinks.h"
#include "filter/storage/record_kind.h"
#include "filter/storage/storage_internal.h"
#include "filter/storage/storage_state.h"
#include "filter/storage/var_items.h"

namespace mpp {

using storage::AllocText;
using storage::LoadU16;
using storage::LoadU32;

namespace {

// Chain block and chain data (see chains.h).
constexpr uint32_t kBlockDataOffset = 4;
constexpr uint32_t kBlockSize = 36;
constexpr uint32_t kBlockDataSize = 32;
constexpr uint32_t kChainLengthSize = 4;
constexpr uint32_t kFirstBlockPayload = kBlockDataSize - kChainLengthSize;  // 28

// Item of an item list:
//   offset 0  u32  N, payload length
//   offset 4  u32  item type
//   offset 8  N    payload
constexpr uint32_t kItemLength = 0;
constexpr uint32_t kItemType = 4;
constexpr uint32_t kItemHeaderSize = 8;

// Work contour: the u32 in bytes 24-27 of the contour chain's text, units 12 and 13.
constexpr uint32_t kContourLowUnit = 12;

const uint8_t* Bytes(const HandleBuffer& b) { return reinterpret_cast<const uint8_t*>(b.units); }

struct ChainHead {
    uint32_t link;    // the first block's link word
    uint32_t length;  // L
};

// Reads the head of the chain at offset; false when no chain can start there. The reader is
// left at the first payload byte.
bool ReadChainHead(StreamReader* r, uint32_t offset, uint32_t size, ChainHead* head) {
    if (offset > size) return false;
    ReaderSeek(r, offset, kReaderSeekSet);
    head->link = ReadU32(r);
    head->length = ReadU32(r);
    return head->length != 0 && head->length != 0xFFFFFFFFu;
}

// Reads total units of unit bytes across the chain's blocks, the reader standing at the first
// block's payload; take(i) reads unit i where the reader stands. Returns the units read, fewer
// than total when a link leads to a block outside the stream. Every unit read counts towards
// total, so a loop of links ends like any other chain.
template <typename Take>
uint32_t WalkChain(StreamReader* r, uint32_t size, uint32_t link, uint32_t total, uint32_t unit, Take take) {
    uint32_t left_in_block = kFirstBlockPayload / unit;
    uint32_t done = 0;
    for (; done < total; ++done, --left_in_block) {
        if (left_in_block == 0) {
            if (link > size || size - link < kBlockDataOffset + unit) break;
            ReaderSeek(r, link, kReaderSeekSet);
            link = ReadU32(r);
            left_in_block = kBlockDataSize / unit;
        }
        take(done);
    }
    return done;
}

// Payload bytes the form reads; an item with fewer is passed over.
constexpr uint32_t PayloadRead(ItemForm form) {
    switch (form) {
        case ItemForm::kLowWord: return 2;
        case ItemForm::kEight: return 8;
        case ItemForm::kShortBytes: return 0;  // reads N bytes, at most 8
        default: return 4;
    }
}

void CopyShortBytes(uint8_t* field, const uint8_t* payload, uint32_t n) {
    if (n <= 7) std::memset(field + n, 0, 8 - n);
    std::memcpy(field, payload, std::min<uint32_t>(n, 8));
    if (field[0] == 0) std::memset(field, 0, 8);
}

// Splits the hyperlink chain at offset into the three texts.
void SplitHyperlinkChain(StreamReader* r, uint32_t offset, HyperlinkTexts* out, ProcState* ps) {
    HandleBuffer* raw = &StateOf<StorageState>(ps).hyperlink;
    ReadChainBytes(r, raw, offset, ps);
    SplitHyperlink(Bytes(*raw), raw->count, out, ps);
    FreeHandleBuffer(raw);
}

void ApplyItem(RecordKind kind, StreamReader* r, uint32_t type, const uint8_t* payload, uint32_t n, ProcState* ps) {
    const RecordKindOps& ops = KindOps(kind);
    const ItemRule* rule = FindItemRule(ops.fixfix_items(), type);
    if (rule == nullptr || n < PayloadRead(rule->form)) return;
    void* field = rule->field(ops.decoded(ps), rule->base + (type - rule->first) / rule->step);
    HandleBuffer* scratch = &StateOf<StorageState>(ps).text_scratch;
    switch (rule->form) {
        case ItemForm::kText: ReadChainText(r, static_cast<HandleBuffer*>(field), ~LoadU32(payload), ps); break;
        case ItemForm::kTextIfHigh:
            if (ChainRefPresentB(LoadU32(payload)))
                ReadChainText(r, static_cast<HandleBuffer*>(field), ~LoadU32(payload), ps);
            break;
        case ItemForm::kHighWord: *static_cast<uint16_t*>(field) = static_cast<uint16_t>(LoadU16(payload + 2)); break;
        case ItemForm::kTimeDay: {
            auto* date = static_cast<DayTime*>(field);
            date->time = static_cast<uint16_t>(LoadU16(payload));
            date->day = static_cast<uint16_t>(LoadU16(payload + 2));
            break;
        }
        case ItemForm::kLowWord: *static_cast<uint16_t*>(field) = static_cast<uint16_t>(LoadU16(payload)); break;
        case ItemForm::kLong: *static_cast<uint32_t*>(field) = LoadU32(payload); break;
        case ItemForm::kEight: std::memcpy(field, payload, 8); break;
        case ItemForm::kShortBytes: CopyShortBytes(static_cast<uint8_t*>(field), payload, n); break;
        case ItemForm::kCount:
            ReadChainText(r, scratch, ~LoadU32(payload), ps);
            *static_cast<uint32_t*>(field) = scratch->count / rule->divisor;
            FreeHandleBuffer(scratch);
            break;
        case ItemForm::kHyperlink:
            SplitHyperlinkChain(r, ~LoadU32(payload), static_cast<HyperlinkTexts*>(field), ps);
            break;
        case ItemForm::kContour:
            ReadChainText(r, scratch, ~LoadU32(payload), ps);
            if (scratch->handle != 0) {
                // Units past the end of the text count as 0.
                auto unit = [&](uint32_t i) -> uint32_t { return i < scratch->count ? scratch->units[i] : 0; };
                *static_cast<uint32_t*>(field) = unit(kContourLowUnit) | unit(kContourLowUnit + 1) << 16;
            }
            FreeHandleBuffer(scratch);
            break;
    }
}

}  // namespace

const ItemRule* FindItemRule(ItemTable table, uint32_t type) {
    return item_rules::FindRule(table.rules, table.count, type);
}

StreamReader* FixDeferFixReader(RecordKind kind, ProcState* ps) {
    return ps->doc.streams[StorageOfKind(kind)][kStreamFixDeferFix].reader;
}

void ReadChainText(StreamReader* r, HandleBuffer* target, uint32_t offset, ProcState* ps) {
    FreeHandleBuffer(target);
    const uint32_t size = ReaderSize(r);
    ChainHead head;
    if (!ReadChainHead(r, offset, size, &head) || uint64_t{offset} + head.length > size) return;
    const uint32_t units = head.length / 2 + head.length % 2;
    uint16_t* text = AllocText(target, units, ps);
    target->count =
        WalkChain(r, size, head.link, units, 2, [&](uint32_t i) { text[i] = static_cast<uint16_t>(ReadU16(r)); });
}

void ReadChainBytes(StreamReader* r, HandleBuffer* target, uint32_t offset, ProcState* ps) {
    FreeHandleBuffer(target);
    const uint32_t size = ReaderSize(r);
    ChainHead head;
    if (!ReadChainHead(r, offset, size, &head)) return;
    const uint64_t blocks = (uint64_t{head.length} + kChainLengthSize + kBlockDataSize - 1) / kBlockDataSize;
    if (blocks * kBlockSize > size) return;
    auto* bytes = static_cast<uint8_t*>(AllocLocked(ps, head.length, &target->handle));
    target->units = reinterpret_cast<uint16_t*>(bytes);
    target->count = WalkChain(r, size, head.link, head.length, 1,
                              [&](uint32_t i) { bytes[i] = static_cast<uint8_t>(ReadByte(r)); });
}

void ReadVarItems(RecordKind kind, uint32_t offset, ProcState* ps) {
    StreamReader* r = FixDeferFixReader(kind, ps);
    if (r == nullptr) return;
    HandleBuffer* list = &StateOf<StorageState>(ps).item_list;
    ReadChainBytes(r, list, offset, ps);
    const uint8_t* bytes = Bytes(*list);
    const uint32_t length = list->count;
    for (uint32_t at = 0; length - at >= kItemHeaderSize;) {
        const uint32_t n = LoadU32(bytes + at + kItemLength);
        const uint32_t type = LoadU32(bytes + at + kItemType);
        at += kItemHeaderSize;
        if (n > length - at) break;
        ApplyItem(kind, r, type, bytes + at, n, ps);
        at += n;
    }
    FreeHandleBuffer(list);
}

}  // namespace mpp
