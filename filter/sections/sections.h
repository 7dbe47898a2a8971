// What the section driver and the read loop share: the section names, the announcement of a
// section, the document summary section and the tests for a kind's record streams.
#ifndef MPP_FILTER_SECTIONS_SECTIONS_H
#define MPP_FILTER_SECTIONS_SECTIONS_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/record_index.h"

namespace mpp {

// Host string IDs of the section names.
enum : uint32_t {
    kNameDocumentSummarySection = 79757,
    kNameTasksSection = 79758,
    kNameResourcesSection = 79759,
    kNameAssignmentsSection = 79760,
};

// Readers' result when no record follows.
inline constexpr uint32_t kNoRecord = 0xFFFFFFFFu;

inline StreamReader* RecordStream(StorageId storage, StreamId stream, const ProcState* ps) {
    return ps->doc.streams[storage][stream].reader;
}

// A kind has records to read when its storage's record stream of either layout is open.
inline bool HasRecordStreams(StorageId storage, const ProcState* ps) {
    return RecordStream(storage, kStreamFixFix, ps) != nullptr || RecordStream(storage, kStreamFixedMeta, ps) != nullptr;
}

// The start of a section: the section begins and receives its name (the field list follows).
void BeginSection(uint32_t name_id, ProcState* ps);

// Builds a FixedMeta index once per document, with its variable-data directory when the kind's
// "VarMeta" is open. True when a slot of "FixedMeta" passed the flag test in this build (false
// when the index was built before).
bool BuildIndexOnce(RecordKind kind, StorageId storage, ProcState* ps);

// The document summary section: its announcement with the seven fields named by the summary
// slots' labels, and its one record of the slots' values.
void AnnounceDocumentSummary(ProcState* ps);
void WriteDocumentSummaryRecord(ProcState* ps);

}  // namespace mpp

#endif
