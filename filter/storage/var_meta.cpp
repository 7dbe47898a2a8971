// The "VarMeta" directories of the FixedMeta layout, the cached sizes of "VarMeta" and "Var2Data",
// and counted texts of "Var2Data".
#include <cstdint>

#include "filter/frame/memory.h"
#include "filter/storage/record_index.h"
#include "filter/storage/storage_internal.h"
#include "filter/storage/storage_state.h"

namespace mpp {

namespace {

// New form (FileId 1226, 1228, 1233), entry:
//   offset 0  u32  unique ID of the record
//   offset 4  u32  offset of the item in "Var2Data"
//   offset 8  u16  item type
//   offset 10 u16  not used
constexpr uint32_t kEntrySize = 12;
constexpr uint32_t kUniqueIdSize = 4;
// Old form (FileId 1224), 8-byte entries from offset 24:
//   offset 0  u16  low half of the unique ID
//   offset 2  u16  item type code
//   offset 4  u32  offset of the item in "Var2Data"
constexpr uint32_t kOldFirstEntry = 24;
constexpr uint32_t kOldEntrySize = 8;

StreamReader* KindReader(RecordKind kind, StreamId stream, ProcState* ps) {
    return ps->doc.streams[StorageOfKind(kind)][stream].reader;
}

uint32_t CachedSize(uint32_t* cache, StreamReader* r) {
    if (r == nullptr) return 0;
    if (*cache == 0) *cache = ReaderSize(r);
    return *cache;
}

}  // namespace

uint32_t VarMetaSize(RecordKind kind, ProcState* ps) {
    return CachedSize(&StateOf<StorageState>(ps).var_meta_size[kind], KindReader(kind, kStreamVarMeta, ps));
}

uint32_t Var2DataSize(RecordKind kind, ProcState* ps) {
    return CachedSize(&StateOf<StorageState>(ps).var2_data_size[kind], KindReader(kind, kStreamVar2Data, ps));
}

void ScanVarMeta(RecordKind kind, uint32_t unique_id, uint32_t first_var_meta, VarMetaStride stride,
                 VarMetaVisit visit, void* context, ProcState* ps) {
    StreamReader* r = KindReader(kind, kStreamVarMeta, ps);
    const uint32_t size = VarMetaSize(kind, ps);
    bool matched = false;
    for (uint64_t at = first_var_meta; at + kUniqueIdSize <= size;) {
        ReaderSeek(r, static_cast<uint32_t>(at), kReaderSeekSet);
        if (ReadU32(r) != unique_id) {
            if (matched) return;
            at += static_cast<uint32_t>(stride);
            continue;
        }
        if (size - at < kEntrySize) return;
        VarMetaItem item;
        item.position = static_cast<uint32_t>(at);
        item.offset = ReadU32(r);
        item.type = ReadU16(r);
        visit(item, context, ps);
        matched = true;
        at += kEntrySize;
    }
}

void ScanVarMetaOld(RecordKind kind, uint32_t unique_id, bool end_after_run, VarMetaVisit visit, void* context,
                    ProcState* ps) {
    StreamReader* r = KindReader(kind, kStreamVarMeta, ps);
    const uint32_t size = VarMetaSize(kind, ps);
    bool matched = false;
    for (uint64_t at = kOldFirstEntry; at + kOldEntrySize <= size; at += kOldEntrySize) {
        ReaderSeek(r, static_cast<uint32_t>(at), kReaderSeekSet);
        const uint32_t low_id = ReadU16(r);
        VarMetaItem item;
        item.position = static_cast<uint32_t>(at);
        item.type = ReadU16(r);
        item.offset = ReadU32(r);
        if (low_id != (unique_id & 0xFFFF)) {
            if (matched && end_after_run) return;
            continue;
        }
        visit(item, context, ps);
        matched = true;
    }
}

void ReadCountedText(StreamReader* r, HandleBuffer* target, uint32_t offset, uint32_t length, uint32_t bound,
                     ProcState* ps) {
    if (bound == 0 || offset > bound) return;
    ReaderSeek(r, offset, kReaderSeekSet);
    uint64_t start = offset;
    if (length == 0) {
        length = ReadU32(r);
        start += 4;
    }
    if (length == 0 || start > bound || bound - start < length) return;
    FreeHandleBuffer(target);
    const uint32_t units = length / 2;
    uint16_t* text = storage::AllocText(target, units, ps);
    uint32_t read = 0;
    while (read < units) {
        const uint16_t unit = static_cast<uint16_t>(ReadU16(r));
        text[read++] = unit;
        if (unit == 0) break;
    }
    target->count = read;
}

}  // namespace mpp
