// The LinkTable and the two link columns.
//
// Every link is kept twice: once in the predecessor list under its successor, once in the
// successor list under its predecessor. Each list is sorted by (task, stored order) when the
// links have been read, so a task's column is one run of its list, found by binary search: the
// rows of a large project cost a logarithm each, not a pass over every link.
#include "filter/tasks/link_state.h"
#include "filter/tasks/links.h"

#include <algorithm>
#include <iterator>

#include "filter/frame/memory.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/tasks/links_table.h"
#include "filter/tasks/task_reader.h"
#include "filter/storage/record_index.h"
#include "filter/tasks/task_record.h"
#include "filter/values/value_writers.h"
#include "mpp/host.h"

namespace mpp {

namespace {

void CreateList(LinkList* list, uint32_t capacity, ProcState* ps) {
    // One end more than needed, so that a table for no links still holds a handle.
    list->ends = static_cast<LinkEnd*>(AllocLocked(ps, (uint64_t{capacity} + 1) * sizeof(LinkEnd), &list->handle));
    list->count = 0;
    list->capacity = capacity;
}

void Append(LinkList* list, const LinkEnd& end) {
    if (list->count < list->capacity) list->ends[list->count++] = end;
}

bool ByKeyThenOrder(const LinkEnd& a, const LinkEnd& b) {
    return a.key != b.key ? a.key < b.key : a.ordinal < b.ordinal;
}

// Keeps the first link of each (task, other task) pair in its stored place: two tasks are linked
// once at most, so a later copy is no link of its own. Sorted by pair, the later copies follow
// their first and are dropped; the survivors are put back in stored order by the caller.
void DropRepeatedPairs(LinkList* list) {
    LinkEnd* begin = list->ends;
    LinkEnd* end = list->ends + list->count;
    std::sort(begin, end, [](const LinkEnd& a, const LinkEnd& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.other != b.other ? a.other < b.other : a.ordinal < b.ordinal;
    });
    end = std::unique(begin, end,
                      [](const LinkEnd& a, const LinkEnd& b) { return a.key == b.key && a.other == b.other; });
    list->count = static_cast<uint32_t>(end - begin);
}

// The run of list under key: [*first, *first + count).
uint32_t FindRun(const LinkList& list, uint32_t key, const LinkEnd** first) {
    const LinkEnd* begin = list.ends;
    const LinkEnd* end = list.ends + list.count;
    const LinkEnd* lower = std::lower_bound(begin, end, key, [](const LinkEnd& e, uint32_t k) { return e.key < k; });
    const LinkEnd* upper = std::upper_bound(lower, end, key, [](uint32_t k, const LinkEnd& e) { return k < e.key; });
    *first = lower;
    return static_cast<uint32_t>(upper - lower);
}

// The IDs of the task index's records by unique ID; the first record of a unique ID wins, and
// the placeholders of deleted tasks are no tasks.
void BuildTaskIds(ProcState* ps) {
    TaskIds& t = StateOf<LinkState>(ps).table.task_ids;
    t.built = 1;
    uint32_t nodes = 0;
    for (IndexNode* n = FirstIndexNode(kRecordTask, ps); n != nullptr; n = NextIndexNode(n)) ++nodes;
    t.ids =
        static_cast<TaskIdOfUniqueId*>(AllocLocked(ps, (uint64_t{nodes} + 1) * sizeof(TaskIdOfUniqueId), &t.handle));
    uint32_t count = 0;
    for (IndexNode* n = FirstIndexNode(kRecordTask, ps); n != nullptr; n = NextIndexNode(n))
        if (!IsPlaceholderTask(*n->entry, ps)) t.ids[count++] = TaskIdOfUniqueId{n->entry->unique_id, n->key};
    std::stable_sort(t.ids, t.ids + count,
                     [](const TaskIdOfUniqueId& a, const TaskIdOfUniqueId& b) { return a.unique_id < b.unique_id; });
    TaskIdOfUniqueId* last =
        std::unique(t.ids, t.ids + count,
                    [](const TaskIdOfUniqueId& a, const TaskIdOfUniqueId& b) { return a.unique_id == b.unique_id; });
    t.count = static_cast<uint32_t>(last - t.ids);
}

// The ID of the task with unique_id; false when the document has no such task.
bool FindTaskId(uint32_t unique_id, uint32_t* id, ProcState* ps) {
    TaskIds& t = StateOf<LinkState>(ps).table.task_ids;
    if (!t.built) BuildTaskIds(ps);
    const TaskIdOfUniqueId* begin = t.ids;
    const TaskIdOfUniqueId* end = t.ids + t.count;
    const TaskIdOfUniqueId* at =
        std::lower_bound(begin, end, unique_id, [](const TaskIdOfUniqueId& e, uint32_t u) { return e.unique_id < u; });
    if (at == end || at->unique_id != unique_id) return false;
    *id = at->id;
    return true;
}

// One link as Microsoft Project lists it: the other task's ID, then the type and the signed lag
// in the lag's own unit ("3SS+2 days", "4FS-1 hr"); a finish-to-start link without lag is the
// bare ID.
void WriteLink(uint32_t id, const LinkEnd& e, ProcState* ps) {
    PutDecimal(id, ps);
    if (e.type == kFinishToStart && e.lag == 0) return;
    PutLinkType(e.type, ps);
    if (e.lag > 0) {
        out::Char(ps, '+');
        PutLag(static_cast<uint32_t>(e.lag), e.lag_unit, ps);
    } else if (e.lag < 0) {
        out::Char(ps, '-');
        // Negated as unsigned, so that the most negative lag has a magnitude too.
        PutLag(0u - static_cast<uint32_t>(e.lag), e.lag_unit, ps);
    }
}

// The list of the current task in one column, joined by ",". A hidden link, and a link to a task
// the document does not hold, are not written, and take no separator either.
void WriteLinkColumn(const LinkList& list, ProcState* ps) {
    out::FieldBegin(ps);
    const LinkTable& table = StateOf<LinkState>(ps).table;
    // A document without links has empty link columns, as a task without links has.
    if (!table.exists) return;
    const LinkEnd* first = nullptr;
    const uint32_t n = FindRun(list, StateOf<TaskRecord>(ps).unique_id, &first);
    bool written = false;
    for (uint32_t i = 0; i < n; ++i) {
        const LinkEnd& e = first[i];
        uint32_t id = 0;
        if (e.type == kHiddenLink || !FindTaskId(e.other, &id, ps)) continue;
        if (written) out::Char(ps, ',');
        WriteLink(id, e, ps);
        written = true;
    }
}

void FreeList(LinkList* list) {
    FreeHandle(&list->handle);
    *list = LinkList{};
}

}  // namespace

void BeginLinkTable(uint32_t capacity, ProcState* ps) {
    LinkTable& table = StateOf<LinkState>(ps).table;
    if (table.exists) return;
    CreateList(&table.predecessors, capacity, ps);
    CreateList(&table.successors, capacity, ps);
    table.exists = 1;
}

void AddLink(uint32_t predecessor, uint32_t successor, uint16_t type, uint16_t lag_unit, int32_t lag, ProcState* ps) {
    LinkTable& table = StateOf<LinkState>(ps).table;
    // A task is not linked to itself: such a record (both ends 0 in a deleted link's slot) is no
    // link.
    if (predecessor == successor) return;
    const uint32_t ordinal = table.predecessors.count;
    Append(&table.predecessors, LinkEnd{successor, predecessor, ordinal, type, lag_unit, lag});
    Append(&table.successors, LinkEnd{predecessor, successor, ordinal, type, lag_unit, lag});
}

void FinishLinkTable(ProcState* ps) {
    LinkTable& table = StateOf<LinkState>(ps).table;
    for (LinkList* list : {&table.predecessors, &table.successors}) {
        DropRepeatedPairs(list);
        std::sort(list->ends, list->ends + list->count, ByKeyThenOrder);
    }
}

void WritePredecessors(ProcState* ps) { WriteLinkColumn(StateOf<LinkState>(ps).table.predecessors, ps); }
void WriteSuccessors(ProcState* ps) { WriteLinkColumn(StateOf<LinkState>(ps).table.successors, ps); }

namespace {

// Field kinds (schemas.h): a 32-bit integer, characters, hours as a float.
constexpr FieldKind kIntegerKind = 6, kTextKind = 5, kHoursKind = 8;
constexpr uint32_t kNameLinksSection = 80391;

constexpr TableColumn kLinkColumns[] = {
    {80420, kIntegerKind, ColumnType::kNumber},  // Predecessor Unique ID
    {80421, kIntegerKind, ColumnType::kNumber},  // Successor Unique ID
    {79611, kTextKind, ColumnType::kText},       // Type
    {80422, kHoursKind, ColumnType::kDuration},  // Lag
    {80423, kTextKind, ColumnType::kFlag},       // Lag Is Percentage
    {80424, kIntegerKind, ColumnType::kNumber},  // Lag Percent
};

void PutUniqueId(uint32_t unique_id, ProcState* ps) {
    const auto n = static_cast<int32_t>(unique_id);
    out::Value(ps, &n);
    out::EndField(ps);
}

// The next link from the place ResumeData keeps on, of the predecessor lists (by successor, in
// stored order), that Microsoft Project shows: a hidden link is none. A link of a task the file
// does not hold is damage of the link records (no save keeps one: deleting a task deletes its
// links), which the host hears on their stream ("FixFix   0", "FixedData"); it is passed over.
uint32_t ReadNextLink(ProcState* ps) {
    const LinkTable& table = StateOf<LinkState>(ps).table;
    uint32_t& row = ps->resume.head.table_row;
    for (; table.exists && row < table.predecessors.count; ++row) {
        const LinkEnd& e = table.predecessors.ends[row];
        if (e.type == kHiddenLink) continue;
        uint32_t id = 0;
        if (FindTaskId(e.key, &id, ps) && FindTaskId(e.other, &id, ps)) return row++;
        const StreamSlot* streams = ps->doc.streams[kStorageLinks];
        ReportDamage(streams[ps->doc.fixed_meta_layout ? kStreamFixedData : kStreamFixFix].reader, MPP_DAMAGE_OWNER);
    }
    return kNoRecord;
}

// The link ReadNextLink found last.
void EmitLinkRow(ProcState* ps) {
    const LinkEnd& e = StateOf<LinkState>(ps).table.predecessors.ends[ps->resume.head.table_row - 1];
    PutUniqueId(e.other, ps);
    PutUniqueId(e.key, ps);
    out::FieldBegin(ps);
    PutLinkType(e.type, ps);
    out::EndField(ps);
    // A lag is a duration in its own unit or a percentage of the predecessor's duration; the
    // column of the other form holds no value.
    const bool percent = IsPercentLag(e.lag_unit);
    if (percent)
        PutMissing("", ps);
    else
        PutShownDuration(static_cast<double>(e.lag), e.lag_unit, ps);
    out::EndField(ps);
    PutYesNo(percent, ps);
    out::EndField(ps);
    if (percent)
        out::Value(ps, &e.lag);
    else
        PutMissing("", ps);
    out::EndField(ps);
}

bool HasLinks(ProcState* ps) { return StateOf<LinkState>(ps).table.exists != 0; }
}  // namespace

const RecordKindOps kLinksTable = DocumentTableKind(kStorageLinks, kNameLinksSection, PausePolicy::kOnePerCall,
                                                    &HasLinks, &ReadNextLink, &EmitLinkRow, kLinkColumns,
                                                    std::size(kLinkColumns));

void ReleaseTaskLinks(ProcState* ps) {
    LinkState& state = StateOf<LinkState>(ps);
    FreeList(&state.table.predecessors);
    FreeList(&state.table.successors);
    FreeHandle(&state.table.task_ids.handle);
    state.table = LinkTable{};
}

}  // namespace mpp
