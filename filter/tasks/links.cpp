// The LinkTable and the two link columns.
//
// Every link is kept twice: once in the predecessor list under its successor, once in the
// successor list under its predecessor. Each list is sorted by (task, stored order) when the
// links have been read, so a task's column is one run of its list, found by binary search: the
// rows of a large project cost a logarithm each, not a pass over every link.
#include "filter/tasks/links.h"

#include <algorithm>

#include "filter/frame/memory.h"
#include "filter/frame/routines.h"
#include "filter/tasks/links_table.h"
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

// Keeps the first link of each (task, other task) pair in its stored place: sorted by pair, the
// later copies follow their first and are dropped; the survivors are put back in stored order.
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

void WriteFixFixEntry(const LinkEnd& e, ProcState* ps) {
    PutDecimal(e.other, ps);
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

// The list of the current task in one column: unique IDs joined by ",". A FixFix entry carries
// its type and signed lag; a hidden entry writes nothing, not even its separator, so a hidden
// last entry leaves the separator of the entry before it at the end.
void WriteLinkColumn(const LinkList& list, ProcState* ps) {
    out::FieldBegin(ps);
    const LinkTable& table = ps->work.links.table;
    if (!table.exists) {
        PutText(" ", ps);
        return;
    }
    const LinkEnd* first = nullptr;
    const uint32_t n = FindRun(list, ps->work.task.unique_id, &first);
    for (uint32_t i = 0; i < n; ++i) {
        const LinkEnd& e = first[i];
        if (table.fixfix) {
            if (e.type == kHiddenLink) continue;
            WriteFixFixEntry(e, ps);
        } else {
            PutDecimal(e.other, ps);
        }
        if (i + 1 < n) out::Char(ps, ',');
    }
}

void FreeList(LinkList* list) {
    FreeHandle(&list->handle);
    *list = LinkList{};
}

}  // namespace

void BeginLinkTable(uint32_t capacity, bool fixfix, ProcState* ps) {
    LinkTable& table = ps->work.links.table;
    if (table.exists) return;
    CreateList(&table.predecessors, capacity, ps);
    CreateList(&table.successors, capacity, ps);
    table.fixfix = fixfix ? 1 : 0;
    table.exists = 1;
}

void AddLink(uint32_t predecessor, uint32_t successor, uint16_t type, uint16_t lag_unit, int32_t lag,
             ProcState* ps) {
    LinkTable& table = ps->work.links.table;
    const uint32_t ordinal = table.predecessors.count;
    Append(&table.predecessors, LinkEnd{successor, predecessor, ordinal, type, lag_unit, lag});
    Append(&table.successors, LinkEnd{predecessor, successor, ordinal, type, lag_unit, lag});
}

void FinishLinkTable(ProcState* ps) {
    LinkTable& table = ps->work.links.table;
    for (LinkList* list : {&table.predecessors, &table.successors}) {
        if (table.fixfix) DropRepeatedPairs(list);
        std::sort(list->ends, list->ends + list->count, ByKeyThenOrder);
    }
}

void WritePredecessors(ProcState* ps) { WriteLinkColumn(ps->work.links.table.predecessors, ps); }
void WriteSuccessors(ProcState* ps) { WriteLinkColumn(ps->work.links.table.successors, ps); }

void ReleaseTaskLinks(ProcState* ps) {
    LinkState& state = ps->work.links;
    FreeList(&state.table.predecessors);
    FreeList(&state.table.successors);
    state.table = LinkTable{};
    FreeHandle(&state.calendars.handle);
    FreeHandleBuffer(&state.calendars.name);
    state.calendars = CalendarNames{};
}

}  // namespace mpp
