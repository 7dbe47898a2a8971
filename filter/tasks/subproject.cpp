// The file name of a subproject task (FixedMeta layout), from the project's "Props" stream.
//
// "Props" holds, from offset 16, blocks of a 12-byte header and L bytes:
//   +0   u32  L, the length of the block after its header
//   +4   u32  property ID; 0x024000A2: the subprojects
//   +8   u32  not used
//
// The subprojects block, from R (its first byte after the header):
//   R + 0    u32  not used
//   R + 4    u32  not used
//   R + 8    u32  N: entries are read while the counter c, starting at 28 and 16 more for each
//                 entry, stays below N
//   R + 12        the entries, each a u32 H and, for types 1 and 8, three u32 U, V and one not
//                 used; the entry's type is the byte at R + 16 + (H & 0x1FFFF)
// For an entry of type 1 or 8: the task's unique ID is the u32 at R + (U & 0x1FFFF); with
// S := R + (V & 0x1FFFF) + 18 and T := S + (the u32 at S) + 28, the u32 M at T gives the file
// name, M - 6 bytes of UTF-16 text at T + 10.
//
// The blocks are walked once per document: the entries go into a table sorted by unique ID (in
// walk order within one ID), so that a task finds its file name without reading "Props" again.
// A walk that meets no subprojects block sets the document's no-subproject-data flag.
#include <algorithm>

#include "filter/frame/memory.h"
#include "filter/storage/record_index.h"
#include "filter/tasks/side_streams.h"
#include "filter/tasks/side_tables.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_var_data.h"

namespace mpp {

namespace {

constexpr uint32_t kFirstBlock = 16;
constexpr uint32_t kBlockHeaderSize = 12;
constexpr uint32_t kBlockPropertyId = 4;
constexpr uint32_t kSubprojectsProperty = 0x024000A2;

constexpr uint32_t kEntryLimit = 8;  // N, within the block
constexpr uint32_t kFirstEntry = 12;
constexpr uint32_t kFirstCounter = 28;
constexpr uint32_t kCounterStep = 16;
constexpr uint32_t kTypeBase = 16;
constexpr uint32_t kOffsetMask = 0x1FFFF;
constexpr uint32_t kNameHeaderSkip = 18;  // S := R + (V & mask) + 18
constexpr uint32_t kNameLengthSkip = 28;  // T := S + (u32 at S) + 28
constexpr uint32_t kNameTextAt = 10;      // the text at T + 10
constexpr uint32_t kNameLengthExtra = 6;  // M - 6 bytes

bool IsSubprojectType(uint32_t type) { return type == 1 || type == 8; }

uint32_t U32At(StreamReader* r, uint64_t at) {
    ReaderSeek(r, static_cast<uint32_t>(at), kReaderSeekSet);
    return ReadU32(r);
}

uint32_t ByteAt(StreamReader* r, uint64_t at) {
    ReaderSeek(r, static_cast<uint32_t>(at), kReaderSeekSet);
    return static_cast<uint32_t>(ReadByte(r)) & 0xFF;
}

// Walks the entries of the subprojects block whose bytes run from block to end; with out, records
// each entry of type 1 or 8 into out from element n on. Returns the number of such entries.
uint32_t WalkBlock(StreamReader* r, uint64_t block, uint64_t end, uint32_t size, SubprojectEntry* out, uint32_t n) {
    uint32_t found = 0;
    const uint32_t limit = U32At(r, block + kEntryLimit);
    if (limit <= kFirstEntry) return 0;
    uint64_t at = block + kFirstEntry;
    for (uint64_t c = kFirstCounter; at + 4 <= end; c += kCounterStep) {
        const uint32_t h = U32At(r, at);
        at += 4;
        const uint64_t type_at = block + kTypeBase + (h & kOffsetMask);
        const uint32_t type = type_at < size ? ByteAt(r, type_at) : 0xFF;
        if (IsSubprojectType(type)) {
            if (at + 12 > end) break;
            const uint32_t u = U32At(r, at);
            const uint32_t v = U32At(r, at + 4);
            at += 12;
            if (out != nullptr) {
                const uint64_t s = block + (v & kOffsetMask) + kNameHeaderSkip;
                const uint64_t t = s + U32At(r, s) + kNameLengthSkip;
                const uint32_t m = t + 4 <= size ? U32At(r, t) : 0;
                SubprojectEntry& e = out[n + found];
                e.unique_id = U32At(r, block + (u & kOffsetMask));
                e.order = n + found;
                // A length of 6 or less names no text (0 would read as "take the stored length").
                e.text_offset = m > kNameLengthExtra && t + kNameTextAt <= size ? static_cast<uint32_t>(t + kNameTextAt)
                                                                                : 0;
                e.text_length = e.text_offset != 0 ? m - kNameLengthExtra : 0;
            }
            ++found;
        }
        if (c >= limit) break;
    }
    return found;
}

// Walks the blocks; returns the entries found (recorded into out when it is given) and sets
// *seen when a subprojects block was met. After a subprojects block the walk goes on at the
// block's end, like after any other block.
uint32_t WalkProps(StreamReader* r, uint32_t size, SubprojectEntry* out, bool* seen) {
    uint32_t n = 0;
    for (uint64_t at = kFirstBlock; at + kBlockHeaderSize <= size;) {
        const uint32_t length = U32At(r, at);
        const uint32_t property = U32At(r, at + kBlockPropertyId);
        const uint64_t body = at + kBlockHeaderSize;
        const uint64_t end = std::min<uint64_t>(body + length, size);
        if (property == kSubprojectsProperty) {
            *seen = true;
            n += WalkBlock(r, body, end, size, out, n);
        }
        at = body + length;
    }
    return n;
}

void BuildSubprojects(StreamReader* r, ProcState* ps) {
    SubprojectEntries& table = StateOf<TaskSideTables>(ps).subprojects;
    table.built = 1;
    const uint32_t size = CachedStreamSize(&StateOf<TaskSideTables>(ps).props_size, r);
    bool seen = false;
    const uint32_t count = WalkProps(r, size, nullptr, &seen);
    if (!seen) {
        ps->resume.head.no_subproject_data = 1;
        return;
    }
    if (count == 0) return;
    table.entries =
        static_cast<SubprojectEntry*>(AllocLocked(ps, uint64_t{count} * sizeof(SubprojectEntry), &table.handle));
    WalkProps(r, size, table.entries, &seen);
    std::sort(table.entries, table.entries + count, [](const SubprojectEntry& a, const SubprojectEntry& b) {
        return a.unique_id != b.unique_id ? a.unique_id < b.unique_id : a.order < b.order;
    });
    table.count = count;
}

}  // namespace

void FindSubprojectFile(ProcState* ps) {
    StreamReader* r = ps->doc.props.reader;
    if (!ps->doc.fixed_meta_layout || r == nullptr || ps->resume.head.no_subproject_data) return;
    SubprojectEntries& table = StateOf<TaskSideTables>(ps).subprojects;
    if (!table.built) BuildSubprojects(r, ps);
    const uint32_t unique_id = StateOf<TaskRecord>(ps).unique_id;
    const SubprojectEntry* begin = table.entries;
    const SubprojectEntry* end = begin + table.count;
    const SubprojectEntry* at =
        std::lower_bound(begin, end, unique_id, [](const SubprojectEntry& e, uint32_t id) { return e.unique_id < id; });
    if (at == end || at->unique_id != unique_id || at->text_offset == 0) return;
    ReadCountedText(r, &StateOf<TaskRecord>(ps).subproject_file, at->text_offset, at->text_length,
                    StateOf<TaskSideTables>(ps).props_size, ps);
}

}  // namespace mpp
