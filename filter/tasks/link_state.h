// Per-document working state of the task rows, kept in ProcState: the LinkTable behind the
// predecessor and successor columns, and the calendar names of the calendar column. Both are
// built on first use, only read afterwards, and released by VwStreamClose.
#ifndef MPP_FILTER_TASKS_LINK_STATE_H
#define MPP_FILTER_TASKS_LINK_STATE_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/working_data.h"
#include "mpp/output.h"

namespace mpp {

// One link as one task's column lists it: the task whose column it is (key), the other task
// written there, and the link's place among the stored links, which keeps their stored order.
struct LinkEnd {
    uint32_t key;       // unique ID of the task whose column lists the link
    uint32_t other;     // unique ID of the task written in that column (by its ID)
    uint32_t ordinal;   // the link's position in its stream
    uint16_t type;      // 0 FF, 1 FS, 2 SF, 3 SS; kHiddenLink: listed, not written
    uint16_t lag_unit;  // the lag's duration-format code, as the lag writer reads it
    int32_t lag;        // tenths of a minute (percentage units: the percentage)
};
static_assert(sizeof(LinkEnd) == 20);

inline constexpr uint16_t kHiddenLink = 0xFFFF;
inline constexpr uint16_t kFinishToStart = 1;

// The ends of one side, sorted by (key, ordinal) once the links are read, so that a task's list
// is one run found by binary search.
struct LinkList {
    MppHandle handle;
    LinkEnd* ends;  // locked while the document is open
    uint32_t count;
    uint32_t capacity;
};

// A task's ID (its row number, which the link columns show) by its unique ID (which the links
// store).
struct TaskIdOfUniqueId {
    uint32_t unique_id;
    uint32_t id;
};

// The IDs of the document's tasks, sorted by unique ID: made from the task index when the first
// link column is written, because a task's successors usually come after it.
struct TaskIds {
    MppHandle handle;
    TaskIdOfUniqueId* ids;  // locked while the document is open
    uint32_t count;
    uint8_t built;
    uint8_t reserved[3];
};

// The links of TBkndCons: for each task its predecessors (keyed by the successor) and its
// successors (keyed by the predecessor). A table exists once a link record has been read.
struct LinkTable {
    LinkList predecessors;
    LinkList successors;
    TaskIds task_ids;
    uint8_t exists;
    uint8_t reserved[7];
};

struct LinkState {
    LinkTable table;
};

template <>
struct WorkSlot<LinkState> : WorkSlotAt<LinkState, &WorkingData::links> {};

}  // namespace mpp

#endif
