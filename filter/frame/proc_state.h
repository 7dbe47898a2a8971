// ProcState: all of one document's state, in one host memory handle of 63,600 bytes.
//
// The host sees the sizes and offsets in mpp/filter.h and the support-filter area in
// mpp/support.h; everything else here is the filter's own. Nothing the filter allocates is owned
// by a stack frame (the host's fatal-error routine does not return): every table, text and
// reader hangs off this structure and is released by VwStreamClose.
//
//   offset  size    content
//   0       576     ResumeHeader: read position, section flags, last keys, outline counters,
//                   the view item counter
//   576     48,952  SupportFilterArea
//   49,528  8       not used
//   49,536  12,848  DocumentData, then WorkingData (records and subsystem state), then spare
//   62,384  1,184   OutputRoutineTable
//   63,568  16      host values; 63,584: 8 bytes not used; 63,592: the state's own handle
#ifndef MPP_FILTER_FRAME_PROC_STATE_H
#define MPP_FILTER_FRAME_PROC_STATE_H

#include <cstddef>
#include <cstdint>
#include <new>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/working_data.h"
#include "mpp/filter.h"
#include "mpp/output.h"
#include "mpp/storage.h"
#include "mpp/support.h"

namespace mpp {

struct StreamReader;  // filter/io/stream_reader.h
struct IndexNode;     // the record indexes

// A stream of the document and the reader over it; a null reader is an absent stream.
struct StreamSlot {
    StreamReader* reader;
    StorageObject* stream;
};
static_assert(sizeof(StreamSlot) == 16);

// The sub-storages the filter opens, in slot order.
enum StorageId : uint32_t {
    kStorageCalendars,     // "TBkndCal"
    kStorageResources,     // "TBkndRsc"
    kStorageAssignments,   // "TBkndAssn"
    kStorageTasks,         // "TBkndTask"
    kStorageLinks,         // "TBkndCons"
    kStorageOutlineCodes,  // "TBkndOutlCode"
    kStorageView,          // "CV_iew", inside the second root storage
    kStorageCount
};

// The eight record stream names of MppInit, in its order; each sub-storage has one slot for each.
enum StreamId : uint32_t {
    kStreamFixFix,       // "FixFix   0"
    kStreamFixDeferFix,  // "FixDeferFix   0"
    kStreamFixedMeta,
    kStreamFixedData,
    kStreamVarMeta,
    kStreamVar2Data,
    kStreamFixed2Meta,
    kStreamFixed2Data,
    kStreamPerStorage
};

// Names of MppInit beyond the eight record streams.
enum : uint32_t {
    kNameSummaryInformation = 8,
    kNameDocumentSummaryInformation = 9,
    kNameProps = 10,
    kInitNameCount = 11
};

// One of the document summary's seven field slots (texts in the document's character set).
struct SummarySlot {
    char value[20];
    char label[20];
};

enum : uint32_t { kSummarySlotCount = 7, kOutlineLevels = 256, kFileNameSize = 256 };

// The record kinds, in the order of their sections; the state kept per kind is indexed by them.
enum RecordKind : uint32_t { kRecordTask = 0, kRecordResource = 1, kRecordAssignment = 2, kRecordKindCount = 3 };

// The document's tables, whose sections follow the record kinds': each one's rows come from
// tables the document holds once (the calendars and their working times, the fields' aliases,
// the project's settings, the links), not from a record stream of its own.
enum DocumentTable : uint32_t {
    kTableCalendars = 0,
    kTableCalendarHours = 1,
    kTableCalendarExceptions = 2,
    kTableFields = 3,
    kTableProject = 4,
    kTableLinks = 5,
    kTableLookupValues = 6,
    kDocumentTableCount = 7
};

// ---- ResumeData ------------------------------------------------------------------------------

struct ResumeHeader {
    uint32_t record_position;  // position in the record stream being read (FixFix assignments)
    uint16_t summary_done;     // section flags: the document summary's, then each record kind's
    uint16_t kind_done[kRecordKindCount];
    uint16_t calendars_read;
    uint16_t task_iteration_started;
    uint16_t project_summary_done;
    uint16_t outline_depth;  // current depth of the outline counters
    uint32_t last_task_id;
    uint32_t last_resource_id;
    uint32_t last_assignment_key;
    IndexNode* task_cursor;  // saved walk cursors of the task and resource indexes
    IndexNode* resource_cursor;
    uint16_t outline_counters[kOutlineLevels];
    uint16_t inherited_level;
    uint8_t task_critical;  // the current task's critical flag, for assignment rows
    uint8_t no_subproject_data;
    uint32_t view_item_counter;  // embedded view items attempted so far
    uint16_t tables_done;        // a bit (1 << DocumentTable) for each document table's section done
    uint16_t reserved1;
    uint32_t table_row;  // where the document table being read goes on (its own numbering)
};
static_assert(sizeof(ResumeHeader) == MPP_SUPPORT_AREA_OFFSET);
// A saved ResumeData keeps its section flags where they always were: the document summary's, then
// the tasks', the resources' and the assignments'.
static_assert(offsetof(ResumeHeader, summary_done) == 4 && offsetof(ResumeHeader, kind_done) == 6);
static_assert(offsetof(ResumeHeader, calendars_read) == 12);

struct ResumeData {
    ResumeHeader head;
    SupportFilterArea support;
    uint8_t tail[8];
};
static_assert(sizeof(ResumeData) == MPP_RESUME_DATA_SIZE);
static_assert(offsetof(ResumeData, support) == MPP_SUPPORT_AREA_OFFSET);

// ---- The open document's working data --------------------------------------------------------

struct RecordIndexRoot {
    IndexNode* cursor;  // insertion cursor; the head is found through previous links
    uint16_t built;
    // FixedMeta layout: the size of the kind's fixed records by the document's field map
    // (storage/field_map.h), taken when the index is built; 0: the map gives none.
    uint16_t record_size;
    uint32_t slots;  // FixedMeta layout: the slots of the kind's "FixedMeta", which bound its IDs
};

struct DocumentData {
    uint32_t charset;          // the document character set
    uint16_t properties_read;  // one-time work of the section driver
    uint16_t links_built;
    uint16_t view_scanned;
    uint16_t kind_absent[kRecordKindCount];  // 1: the document has no records of the kind
    uint16_t file_id;
    uint16_t fixed_meta_layout;  // 1: FixedMeta layout (1224, 1226, 1228, 1233)
    uint32_t view_item_id;
    uint16_t tables_absent;  // a bit (1 << DocumentTable) for each document table without rows
    uint16_t lookups_built;  // the lookup tables read before the first section
    uint16_t reserved0;
    StorageObject* root;  // the root storage and the second root storage
    StorageObject* root2;
    StorageObject* storages[kStorageCount];
    StreamSlot streams[kStorageCount][kStreamPerStorage];
    StreamSlot props;                // "Props" of the root storage
    StreamSlot summary_information;  // the two property sets of the file itself
    StreamSlot document_summary_information;
    SummarySlot summary[kSummarySlotCount];
    RecordIndexRoot indexes[kRecordKindCount];
    char file_name[kFileNameSize];  // NUL-terminated, empty when unknown
    StreamSlot application_props;   // the file's own "Props" (its saving application)
};

// What remains before the routine table holds the decoded records and the subsystems' working
// state (filter/frame/working_data.h), then spare room.
inline constexpr size_t kWorkingAreaSize = MPP_ROUTINE_TABLE_OFFSET - MPP_RESUME_DATA_SIZE - sizeof(DocumentData);
static_assert(sizeof(WorkingData) <= kWorkingAreaSize, "the working data must fit before the routine table");

}  // namespace mpp

struct ProcState {
    mpp::ResumeData resume;
    mpp::DocumentData doc;
    mpp::WorkingData work;
    uint8_t spare[mpp::kWorkingAreaSize - sizeof(mpp::WorkingData)];
    OutputRoutineTable routines;
    HostValue user1;
    HostValue user2;
    uint8_t reserved[8];
    MppHandle own_handle;
};

static_assert(sizeof(ProcState) == MPP_PROCSTATE_SIZE);
static_assert(offsetof(ProcState, resume) == 0);
static_assert(offsetof(ProcState, doc) == MPP_RESUME_DATA_SIZE);
static_assert(offsetof(ProcState, routines) == MPP_ROUTINE_TABLE_OFFSET);
static_assert(offsetof(ProcState, user1) == MPP_HOST_VALUES_OFFSET);
static_assert(offsetof(ProcState, user2) == MPP_HOST_VALUES_OFFSET + 8);
static_assert(offsetof(ProcState, own_handle) == MPP_PROCSTATE_HANDLE_OFFSET);

namespace mpp {

// The working state of type State in ps (its subsystem names its room with WorkSlot).
template <typename State>
State& StateOf(ProcState* ps) {
    return *std::launder(reinterpret_cast<State*>((ps->work.*WorkSlot<State>::kRoom).bytes));
}

template <typename State>
const State& StateOf(const ProcState* ps) {
    return *std::launder(reinterpret_cast<const State*>((ps->work.*WorkSlot<State>::kRoom).bytes));
}

}  // namespace mpp

#endif  // MPP_FILTER_FRAME_PROC_STATE_H
