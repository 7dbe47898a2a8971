#include "filter/values/notes.h"

#include <cstring>

#include "filter/frame/memory.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/record_kind.h"
#include "filter/values/notes_state.h"
#include "filter/values/value_writers.h"
#include "mpp/host.h"
#include "mpp/support.h"

namespace mpp {

namespace {

// A view entry in "CV_iew" "Var2Data":
//   offset  width  content
//   0       4      total length (not used)
//   4       36     nine u32 lengths: three for kind 0, three for kind 1, three for kind 2
//   40      …      the sub-items' bytes, back to back in the order of their lengths
constexpr uint32_t kEntryLengthsAt = 4;
constexpr uint32_t kEntryItemsAt = 40;
constexpr uint32_t kEntryLengths = 9;
constexpr uint32_t kLengthsPerKind = 3;

// The heading of an embedded item before its group: SO_ITEM_KIND (code, counter, record whose first
// word is record_word) and SO_ITEM for kinds 0 and 1; nothing for kind 2.
struct ItemHeading {
    bool announced;
    uint32_t kind_code;
    uint32_t record_word;
};
constexpr ItemHeading kItemHeadings[] = {{true, 14, 8}, {true, 22, 4}, {false, 0, 0}};
constexpr uint32_t kItemRecordWords = 21;  // the 84-byte embedded-item record

// Writes an embedded item's heading and opens its group, once its support filter has opened.
void WriteItemHeading(uint32_t kind, ProcState* ps) {
    uint32_t counter = ps->resume.head.view_item_counter;
    ps->doc.view_item_id += counter;
    uint32_t id = ps->doc.view_item_id;
    const ItemHeading& heading = kItemHeadings[kind < 3 ? kind : 2];
    if (heading.announced) {
        uint32_t record[kItemRecordWords] = {heading.record_word};
        out::ItemKind(ps, heading.kind_code, counter, record);
        out::Item(ps, id, counter);
    }
    out::GroupBegin(ps, kEmbeddedItemTag, id, nullptr);
}

using HeadingFn = void (*)(uint32_t kind, ProcState* ps);

void CallRoutine(SupportRoutineFn routine, uint32_t code, SupportFilterArea* area) {
    // The block is the host's: a slot it left empty is a routine it does not need.
    if (routine != nullptr) routine(code, area);
}

void CloseSupportFilter(ProcState* ps) {
    SupportRunState& run = StateOf<SupportRunState>(ps);
    if (run.filter_open == 0) return;
    run.filter_open = 0;
    FACloseSupportFilter(run.handle);
    run.handle = 0;
}

// The nested run; heading (when not null) is written once the support filter has opened and
// before it runs.
bool RunNested(StorageObject* range, HeadingFn heading, uint32_t kind, ProcState* ps) {
    SupportFilterArea& area = ps->resume.support;
    SupportRunState& run = StateOf<SupportRunState>(ps);
    std::memset(&area, 0, sizeof area);
    area.input_code = MPP_SUPPORT_INPUT_CODE;
    area.input = range;
    area.open_result =
        static_cast<uint32_t>(FAOpenSupportFilter(range, MPP_SUPPORT_OPEN_CODE, &area.block, &area.handle));
    if (area.open_result != 0) return false;
    run.handle = area.handle;
    run.filter_open = 1;

    std::memcpy(&area.saved_routines, &ps->routines, sizeof area.saved_routines);
    area.user1 = ps->user1;
    area.user2 = ps->user2;
    area.owner = ps;
    if (heading != nullptr) heading(kind, ps);

    run.reader = CreateReader(range);
    if (run.reader == nullptr) {
        // The support filter would have no input: release it unrun.
        CloseSupportFilter(ps);
        return true;
    }
    area.input = run.reader;
    CallRoutine(area.block.routine[MPP_SUPPORT_READ_INPUT], MPP_SUPPORT_RUN_CODE, &area);
    CallRoutine(area.block.routine[MPP_SUPPORT_CONVERT], 0, &area);

    // The rest of the run goes on in the ProcState the host hands back (normally this one).
    auto* next = static_cast<ProcState*>(FASwitchFilterContext(area.context, &area.saved_routines));
    if (next == nullptr) next = ps;
    std::memcpy(&next->routines, &area.saved_routines, sizeof next->routines);
    CallRoutine(area.block.routine[MPP_SUPPORT_END_RUN], 0, &area);
    CloseSupportFilter(ps);
    FreeReader(run.reader);
    run.reader = nullptr;
    area.input = nullptr;
    return true;
}

// [begin, end) of stream as a range object held by the run state; null when it does not open.
StorageObject* OpenRange(StorageObject* stream, uint64_t begin, uint64_t end, ProcState* ps) {
    if (stream == nullptr) return nullptr;
    OpenRangeRequest request{stream, begin, end};
    StorageObject* range = nullptr;
    if (stream->ops.OpenChild(stream, &range, MPP_OPEN_RANGE, &request, 1) != 0) return nullptr;
    StateOf<SupportRunState>(ps).range = range;
    return range;
}

void CloseRange(ProcState* ps) {
    StorageObject*& range = StateOf<SupportRunState>(ps).range;
    if (range == nullptr) return;
    StorageObject* closing = range;
    range = nullptr;
    closing->ops.Close(closing);
}

// ---- A range over a note's text buffer --------------------------------------------------------

MemoryRange* Memory(StorageObject* object) { return reinterpret_cast<MemoryRange*>(object); }

int32_t MemoryClose(StorageObject* object) {
    MemoryRange* m = Memory(object);
    m->bytes = nullptr;
    m->size = 0;
    m->position = 0;
    return 0;
}

int32_t MemoryRead(StorageObject* object, void* buffer, uint32_t capacity, uint32_t* count) {
    MemoryRange* m = Memory(object);
    const uint32_t left = m->position < m->size ? m->size - m->position : 0;
    const uint32_t n = capacity < left ? capacity : left;
    if (n != 0) std::memcpy(buffer, m->bytes + m->position, n);
    m->position += n;
    *count = n;
    return 0;
}

// From the start the offset is a position; from the end a signed step. A target before the start
// fails and leaves the position as it was.
int32_t MemorySeek(StorageObject* object, int32_t whence, uint32_t offset) {
    MemoryRange* m = Memory(object);
    int64_t target = offset;
    if (whence == MPP_SEEK_END) target = int64_t{m->size} + static_cast<int32_t>(offset);
    if (target < 0 || target > UINT32_MAX) return 1;
    m->position = static_cast<uint32_t>(target);
    return 0;
}

int32_t MemoryTell(StorageObject* object, uint32_t* position) {
    *position = Memory(object)->position;
    return 0;
}

// Not a storage, and no 64-bit positions: answers non-zero to every question.
int32_t MemoryQuery(StorageObject*, uint32_t, uint32_t) { return 1; }

int32_t MemoryOpenChild(StorageObject*, StorageObject** child, uint32_t, void*, uint32_t) {
    *child = nullptr;
    return 1;
}

constexpr StorageOps kMemoryRangeOps = {MemoryClose, MemoryRead,      MemorySeek, MemoryTell,
                                        MemoryQuery, MemoryOpenChild, nullptr,    nullptr};

// A range over the bytes of a note's text buffer, held by the run state like any range.
StorageObject* OpenTextRange(const HandleBuffer& text, ProcState* ps) {
    MemoryRange& m = StateOf<SupportRunState>(ps).memory;
    m = MemoryRange{{kMemoryRangeOps}, reinterpret_cast<const uint8_t*>(text.units), text.count * 2u, 0};
    StateOf<SupportRunState>(ps).range = &m.object;
    return &m.object;
}

}  // namespace

bool RunSupportFilter(StorageObject* range, ProcState* ps) { return RunNested(range, nullptr, 0, ps); }

void PutNotes(RecordKind kind, ProcState* ps) {
    const RecordNotes notes = KindOps(kind).notes(ps);
    // The FixedMeta layout gives a note as a range of "Var2Data"; the FixFix layout reads it from
    // its chain into the text buffer.
    const bool in_text = *notes.begin == 0 && notes.text->handle != 0 && notes.text->count != 0;
    if (*notes.begin == 0 && !in_text) {
        out::FieldBegin(ps);  // no note: an empty field
        return;
    }
    out::Value(ps, nullptr);
    StorageObject* var2data = ps->doc.streams[StorageOfKind(kind)][kStreamVar2Data].stream;
    StorageObject* range = in_text ? OpenTextRange(*notes.text, ps) : OpenRange(var2data, *notes.begin, *notes.end, ps);
    if (range != nullptr) {
        RunSupportFilter(range, ps);
        CloseRange(ps);
    }
    FreeHandleBuffer(notes.text);
    *notes.begin = 0;
    *notes.end = 0;
    out::Charset(ps, MPP_CHARSET_UTF16);
}

void DeliverViewItems(uint32_t offset, ProcState* ps) {
    StreamReader* r = ps->doc.streams[kStorageView][kStreamVar2Data].reader;
    if (r == nullptr) return;
    ReaderSeek(r, offset, kReaderSeekSet);
    ReadU32(r);  // the entry's total length
    if (ps->doc.view_item_id == 0) ps->doc.view_item_id = kViewItemIdBase;

    uint32_t lengths[kEntryLengths] = {};
    // An offset this close to the 32-bit limit has no lengths after it: seeking on would wrap
    // back to the stream's start and read unrelated bytes as lengths.
    if (offset <= UINT32_MAX - kEntryItemsAt) {
        ReaderSeek(r, offset + kEntryLengthsAt, kReaderSeekSet);
        for (uint32_t& length : lengths) length = ReadU32(r);
    }
    uint64_t begin = static_cast<uint64_t>(offset) + kEntryItemsAt;
    for (uint32_t i = 0; i < kEntryLengths; ++i) {
        if (lengths[i] == 0) continue;
        if (begin > UINT32_MAX) break;  // past any offset of the stream
        DeliverEmbeddedItem(i / kLengthsPerKind, static_cast<uint32_t>(begin), lengths[i], ps);
        begin += lengths[i];
    }
    out::Charset(ps, MPP_CHARSET_UTF16);
}

void DeliverEmbeddedItem(uint32_t kind, uint32_t begin, uint32_t length, ProcState* ps) {
    ++ps->resume.head.view_item_counter;
    StorageObject* var2data = ps->doc.streams[kStorageView][kStreamVar2Data].stream;
    StorageObject* range = OpenRange(var2data, begin, static_cast<uint64_t>(begin) + length, ps);
    if (range == nullptr) return;
    if (RunNested(range, &WriteItemHeading, kind, ps)) out::GroupEnd(ps, kEmbeddedItemTag, ps->doc.view_item_id);
    CloseRange(ps);
}

void ReleaseSupportRun(ProcState* ps) {
    SupportRunState& run = StateOf<SupportRunState>(ps);
    if (run.reader != nullptr) {
        FreeReader(run.reader);
        run.reader = nullptr;
        ps->resume.support.input = nullptr;
    }
    // The support filter may still refer to the range: it goes before the range is closed.
    CloseSupportFilter(ps);
    CloseRange(ps);
}

}  // namespace mpp
