// The "VarMeta" directories of the FixedMeta layout (the entries through which a record reaches
// its variable data, in both forms), the cached sizes of "VarMeta" and "Var2Data", and counted
// texts of "Var2Data".
#include <algorithm>
#include <cstdint>

#include "filter/frame/memory.h"
#include "filter/storage/record_index.h"
#include "filter/storage/record_kind.h"
#include "filter/storage/storage_internal.h"
#include "filter/storage/storage_state.h"

namespace mpp {

namespace {

// Header: u32 at 8, K, the number of entries that belong to live records; the entries from 24.
// Entries past the K-th are left over from deleted records (Microsoft Project does not clear
// them) and belong to no record.
constexpr uint32_t kCountWord = 8;
constexpr uint32_t kFirstEntry = 24;
// New form (FileId 1226, 1228, 1233), entry:
//   offset 0  u32  unique ID of the record
//   offset 4  u32  offset of the item in "Var2Data"
//   offset 8  u16  item type
//   offset 10 u16  not used
constexpr uint32_t kEntrySize = 12;
// Old form (FileId 1224), entry:
//   offset 0  u16  low half of the unique ID
//   offset 2  u16  item type code
//   offset 4  u32  offset of the item in "Var2Data"
constexpr uint32_t kOldEntrySize = 8;

StreamReader* KindReader(RecordKind kind, StreamId stream, ProcState* ps) {
    return ps->doc.streams[StorageOfKind(kind)][stream].reader;
}

uint32_t CachedSize(uint32_t* cache, StreamReader* r) {
    if (r == nullptr) return 0;
    if (*cache == 0) *cache = ReaderSize(r);
    return *cache;
}

bool IsOldForm(const ProcState* ps) { return ps->doc.file_id == MPP_FILEID_PROJECT2000; }

// The end of the entries the header counts, within the stream; taken once per kind and
// document (the entry size is the document's form).
uint64_t CountedEnd(RecordKind kind, StreamReader* r, uint32_t size, uint32_t entry_size, ProcState* ps) {
    StorageState& st = StateOf<StorageState>(ps);
    if (st.var_meta_counted[kind] != 0) return st.var_meta_counted_end[kind];
    uint64_t end = 0;
    if (size >= kFirstEntry) {
        ReaderSeek(r, kCountWord, kReaderSeekSet);
        end = std::min<uint64_t>(kFirstEntry + uint64_t{ReadU32(r)} * entry_size, size);
    }
    st.var_meta_counted_end[kind] = static_cast<uint32_t>(end);  // within the stream's u32 size
    st.var_meta_counted[kind] = 1;
    return end;
}

// Old form: where each low half's first counted entry lies, sorted by the low half; taken once
// per document, so that a record finds its run without reading the directory from its start.
const OldVarMetaStarts& OldStarts(RecordKind kind, StreamReader* r, uint32_t size, ProcState* ps) {
    OldVarMetaStarts& starts = StateOf<StorageState>(ps).old_var_meta[kind];
    if (starts.built) return starts;
    starts.built = 1;
    const uint64_t end = CountedEnd(kind, r, size, kOldEntrySize, ps);
    if (end <= kFirstEntry) return starts;
    const auto entries = static_cast<uint32_t>((end - kFirstEntry) / kOldEntrySize);
    starts.starts =
        static_cast<OldVarMetaStart*>(AllocLocked(ps, uint64_t{entries} * sizeof(OldVarMetaStart), &starts.handle));
    ReaderSeek(r, kFirstEntry, kReaderSeekSet);
    for (uint32_t i = 0; i < entries; ++i) {
        starts.starts[i].low_id = static_cast<uint16_t>(ReadU16(r));
        starts.starts[i].position = kFirstEntry + i * kOldEntrySize;
        ReadU32(r);
        ReadU16(r);
    }
    // Stable by position, so that the first of each low half stays first; then one per low half.
    std::stable_sort(starts.starts, starts.starts + entries,
                     [](const OldVarMetaStart& a, const OldVarMetaStart& b) { return a.low_id < b.low_id; });
    const OldVarMetaStart* last =
        std::unique(starts.starts, starts.starts + entries,
                    [](const OldVarMetaStart& a, const OldVarMetaStart& b) { return a.low_id == b.low_id; });
    starts.count = static_cast<uint32_t>(last - starts.starts);
    return starts;
}

// Old form: the position of the first counted entry of low_id, 0 when there is none.
uint32_t OldFirstEntry(RecordKind kind, uint16_t low_id, StreamReader* r, uint32_t size, ProcState* ps) {
    const OldVarMetaStarts& starts = OldStarts(kind, r, size, ps);
    const OldVarMetaStart* begin = starts.starts;
    const OldVarMetaStart* end = begin + starts.count;
    const OldVarMetaStart* at =
        std::lower_bound(begin, end, low_id, [](const OldVarMetaStart& s, uint16_t id) { return s.low_id < id; });
    return at != end && at->low_id == low_id ? at->position : 0;
}

}  // namespace

void CheckOldVarMetaOwners(RecordKind kind, ProcState* ps) {
    StreamReader* r = KindReader(kind, kStreamVarMeta, ps);
    if (r == nullptr) return;
    const OldVarMetaStarts& starts = OldStarts(kind, r, VarMetaSize(kind, ps), ps);
    const IndexNode* head = FirstIndexNode(kind, ps);
    uint32_t nodes = 0;
    for (const IndexNode* n = head; n != nullptr; n = n->next) ++nodes;
    if (starts.count == 0 || nodes == 0) return;
    auto* low_ids = static_cast<uint16_t*>(
        AllocLocked(ps, uint64_t{nodes} * sizeof(uint16_t), &StateOf<StorageState>(ps).scratch_table));
    uint32_t filled = 0;
    for (const IndexNode* n = head; n != nullptr; n = n->next)
        low_ids[filled++] = static_cast<uint16_t>(n->entry->unique_id & 0xFFFF);
    std::sort(low_ids, low_ids + nodes);
    for (uint32_t i = 0; i < starts.count; ++i) {
        const uint16_t low_id = starts.starts[i].low_id;
        if (low_id != 0 && !std::binary_search(low_ids, low_ids + nodes, low_id)) {
            ReportVarDataDamage(kind, kStreamVarMeta, MPP_DAMAGE_ENTRY, ps);
            break;
        }
    }
    FreeHandle(&StateOf<StorageState>(ps).scratch_table);
}

uint32_t VarMetaSize(RecordKind kind, ProcState* ps) {
    return CachedSize(&StateOf<StorageState>(ps).var_meta_size[kind], KindReader(kind, kStreamVarMeta, ps));
}

uint32_t FixedMetaSize(RecordKind kind, ProcState* ps) {
    return CachedSize(&StateOf<StorageState>(ps).fixed_meta_size[kind], KindReader(kind, kStreamFixedMeta, ps));
}

uint32_t Var2DataSize(RecordKind kind, ProcState* ps) {
    return CachedSize(&StateOf<StorageState>(ps).var2_data_size[kind], KindReader(kind, kStreamVar2Data, ps));
}

void ReportVarDataDamage(RecordKind kind, StreamId stream, uint32_t what, ProcState* ps) {
    ReportDamage(KindReader(kind, stream, ps), what);
    StateOf<StorageState>(ps).var_data_damaged[kind] = 1;
}

bool VarDataDamaged(RecordKind kind, const ProcState* ps) {
    return StateOf<StorageState>(ps).var_data_damaged[kind] != 0;
}

void ScanVarMeta(RecordKind kind, uint32_t unique_id, uint32_t first_var_meta, VarMetaVisit visit, void* context,
                 ProcState* ps) {
    StreamReader* r = KindReader(kind, kStreamVarMeta, ps);
    if (r == nullptr) return;
    const uint32_t size = VarMetaSize(kind, ps);
    const bool old_form = IsOldForm(ps);
    const uint32_t entry_size = old_form ? kOldEntrySize : kEntrySize;
    uint64_t at = first_var_meta;
    uint32_t wanted = unique_id;
    if (old_form) {
        wanted = unique_id & 0xFFFF;
        at = OldFirstEntry(kind, static_cast<uint16_t>(wanted), r, size, ps);
    }
    if (at < kFirstEntry) return;
    const uint64_t end = CountedEnd(kind, r, size, entry_size, ps);
    bool matched = false;
    for (; at + entry_size <= end; at += entry_size) {
        ReaderSeek(r, static_cast<uint32_t>(at), kReaderSeekSet);
        const uint32_t id = old_form ? ReadU16(r) : ReadU32(r);
        if (id != wanted) {
            if (matched) return;
            continue;
        }
        VarMetaItem item;
        item.position = static_cast<uint32_t>(at);
        if (old_form) {
            item.type = ReadU16(r);
            item.offset = ReadU32(r);
        } else {
            item.offset = ReadU32(r);
            item.type = ReadU16(r);
        }
        visit(item, context, ps);
        matched = true;
    }
}

bool VarMetaHasType(RecordKind kind, uint32_t type, ProcState* ps) {
    StreamReader* r = KindReader(kind, kStreamVarMeta, ps);
    if (r == nullptr) return false;
    const bool old_form = IsOldForm(ps);
    const uint32_t entry_size = old_form ? kOldEntrySize : kEntrySize;
    const uint32_t type_at = old_form ? 2 : 8;
    const uint64_t end = CountedEnd(kind, r, VarMetaSize(kind, ps), entry_size, ps);
    for (uint64_t at = kFirstEntry; at + entry_size <= end; at += entry_size) {
        ReaderSeek(r, static_cast<uint32_t>(at + type_at), kReaderSeekSet);
        if (ReadU16(r) == type) return true;
    }
    return false;
}

uint32_t OldCodeShift(RecordKind kind, uint16_t marker, uint16_t shift, ProcState* ps) {
    StorageState& st = StateOf<StorageState>(ps);
    if (st.old_code_shift_known[kind] == 0) {
        st.old_code_shift_known[kind] = 1;
        const bool shifted = !VarMetaHasType(kind, marker, ps) && VarMetaHasType(kind, marker + shift, ps);
        st.old_code_shift[kind] = shifted ? shift : 0;
    }
    return st.old_code_shift[kind];
}

void ReleaseVarMetaStarts(ProcState* ps) {
    for (OldVarMetaStarts& starts : StateOf<StorageState>(ps).old_var_meta) {
        FreeHandle(&starts.handle);
        starts = OldVarMetaStarts{};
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
