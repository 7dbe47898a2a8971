// The tables of the record kinds' descriptors, by RecordKind, and of the document tables'.
#include <iterator>

#include "filter/assignments/assignment_kind.h"
#include "filter/calendar_rows/calendar_sections.h"
#include "filter/properties/field_aliases.h"
#include "filter/properties/lookup_values.h"
#include "filter/properties/project_settings.h"
#include "filter/resources/resource_kind.h"
#include "filter/storage/record_kind.h"
#include "filter/tasks/links.h"
#include "filter/tasks/task_kind.h"

namespace mpp {

namespace {

// Entry order is section order: the section driver and the read loop both walk these positions
// upward, and kind_done and kind_absent use the same index.
constexpr const RecordKindOps* kKinds[] = {&kTaskKind, &kResourceKind, &kAssignmentKind};
static_assert(std::size(kKinds) == kRecordKindCount);

// By DocumentTable.
constexpr const RecordKindOps* kTables[] = {&kCalendarTable,    &kCalendarHoursTable, &kCalendarExceptionsTable,
                                            &kFieldsTable,      &kProjectTable,       &kLinksTable,
                                            &kLookupValuesTable};
// Checks the count only, not the order. A position is also the table's bit in the 16-bit
// tables_done, so kLinksTable at 5 has bit 32, and a seventeenth table would have none.
static_assert(std::size(kTables) == kDocumentTableCount);

}  // namespace

// No range check: kind must be below kRecordKindCount, as the callers' loops ensure.
const RecordKindOps& KindOps(RecordKind kind) { return *kKinds[kind]; }

const RecordKindOps& TableOps(DocumentTable table) { return *kTables[table]; }

}  // namespace mpp
