// The part of ProcState after the document data: room for the decoded current records and the
// working state of each subsystem. The frame knows only the size and alignment of each room;
// what lies in it is declared by its subsystem, in its own header, which names its room with a
// WorkSlot specialization (checked there against the room's size and alignment). Code reaches
// a subsystem's state with StateOf<T>(ps) (filter/frame/proc_state.h).
#ifndef MPP_FILTER_FRAME_WORKING_DATA_H
#define MPP_FILTER_FRAME_WORKING_DATA_H

#include <cstddef>
#include <type_traits>

namespace mpp {

inline constexpr size_t kWorkAlignment = 8;

// Bytes of a fixed size for one subsystem's state.
template <size_t size>
struct alignas(kWorkAlignment) WorkRoom {
    unsigned char bytes[size];
};

// Each room leaves a little space for its state to grow; a state that outgrows it fails to
// compile at its WorkSlot, and the room (within what ProcState leaves, checked there) is made
// larger.
struct WorkingData {
    WorkRoom<448> storage;        // the storage readers' buffers
    WorkRoom<128> calendars;      // the calendar table
    WorkRoom<192> calendar_rows;  // the calendar sections' current row
    WorkRoom<4096> task;          // the decoded task
    WorkRoom<2560> resource;      // the decoded resource
    WorkRoom<2368> assignment;    // the decoded assignment
    WorkRoom<160> values;         // the value writers
    WorkRoom<160> support_run;    // a support-filter run in progress
    WorkRoom<64> tasks;           // the task readers
    WorkRoom<128> task_tables;    // the task readers' side tables
    WorkRoom<224> links;          // task links
    WorkRoom<96> resources;       // the resource readers
    WorkRoom<160> properties;     // the document properties
    WorkRoom<32> summary;         // the document summary's record
    WorkRoom<224> lookups;        // the lookup tables
};

// The room of WorkingData that holds State: a subsystem specializes WorkSlot<State> as
// WorkSlotAt<State, &WorkingData::room> next to State's declaration.
template <typename State>
struct WorkSlot;

template <typename State, auto room>
struct WorkSlotAt {
    static constexpr auto kRoom = room;
    using Room = std::remove_reference_t<decltype(std::declval<WorkingData&>().*room)>;
    static_assert(sizeof(State) <= sizeof(Room), "the state has outgrown its room in WorkingData");
    static_assert(alignof(State) <= alignof(Room), "the state needs a stricter alignment than its room");
    // The state lives in bytes that nothing constructs or destroys: ProcState starts zeroed,
    // and the subsystems clear their own state.
    static_assert(std::is_trivially_copyable_v<State> && std::is_trivially_destructible_v<State>,
                  "the state must be plain data");
};

}  // namespace mpp

#endif
