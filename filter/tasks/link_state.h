// Per-document working state of the task rows, kept in ProcState: the LinkTable behind the
// predecessor and successor columns, and the calendar names of the calendar column. Both are
// built on first use, only read afterwards, and released by VwStreamClose.
#ifndef MPP_FILTER_TASKS_LINK_STATE_H
#define MPP_FILTER_TASKS_LINK_STATE_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"
#include "mpp/output.h"

namespace mpp {

// One link as one task's column lists it: the task whose column it is (key), the other task
// written there, and the link's place among the stored links, which keeps their stored order.
struct LinkEnd {
    uint32_t key;       // unique ID of the task whose column lists the link
    uint32_t other;     // unique ID written in that column
    uint32_t ordinal;   // the link's position in its stream
    uint16_t type;      // FixFix: 0 FF, 1 FS, 2 SF, 3 SS; kHiddenLink: listed, not written
    uint16_t lag_unit;  // FixFix only, as the lag writer reads it
    int32_t lag;        // FixFix only: tenths of a minute (unit 19: a percentage)
};
static_assert(sizeof(LinkEnd) == 20);

inline constexpr uint16_t kHiddenLink = 0xFFFF;

// The ends of one side, sorted by (key, ordinal) once the links are read, so that a task's list
// is one run found by binary search.
struct LinkList {
    MppHandle handle;
    LinkEnd* ends;      // locked while the document is open
    uint32_t count;
    uint32_t capacity;
};

// The links of TBkndCons: for each task its predecessors (keyed by the successor) and its
// successors (keyed by the predecessor). A table exists once a link record has been read; a
// document whose table does not exist writes " " in both link columns.
struct LinkTable {
    LinkList predecessors;
    LinkList successors;
    uint8_t exists;
    uint8_t fixfix;     // FixFix layout: entries carry types and lags, each task's list is unique
    uint8_t reserved[6];
};

// Where each calendar's name lies in the calendar "Var2Data": the first type-1 "VarMeta" entry
// of each calendar unique ID, sorted by unique ID. Built by the first task that names a calendar.
struct CalendarNameRef {
    uint32_t unique_id;
    uint32_t offset;    // of the name item in "Var2Data"
    uint32_t position;  // of the entry in "VarMeta": the first of a unique ID's entries wins
};

struct CalendarNames {
    MppHandle handle;
    CalendarNameRef* refs;  // locked while the document is open
    uint32_t count;
    uint32_t var2data_size;
    uint8_t built;
    uint8_t reserved[7];
    HandleBuffer name;      // the name being written; empty between rows
};

struct LinkState {
    LinkTable table;
    CalendarNames calendars;
};

}  // namespace mpp

#endif
