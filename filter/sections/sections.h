// What the section driver and the read loop share: the section names, the announcement of a
// section, the document summary section and the tests for a kind's record streams.
#ifndef MPP_FILTER_SECTIONS_SECTIONS_H
#define MPP_FILTER_SECTIONS_SECTIONS_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/record_index.h"
#include "filter/storage/record_kind.h"

namespace mpp {

// Host string ID of the document summary's section name (the record kinds' are in their
// descriptors).
enum : uint32_t {
    kNameDocumentSummarySection = 79757,
};

// The start of a section: the section begins and receives its name (the field list follows).
void BeginSection(uint32_t name_id, ProcState* ps);

// The document summary section: its announcement with the seven fields named by the summary
// slots' labels, and the descriptor of its one record of the slots' values.
void AnnounceDocumentSummary(ProcState* ps);
extern const RecordKindOps kSummaryKind;

}  // namespace mpp

#endif
