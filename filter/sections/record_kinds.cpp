// The tables of the record kinds' descriptors, by RecordKind, and of the document sections'.
#include <iterator>

#include "filter/assignments/assignment_kind.h"
#include "filter/properties/project_settings.h"
#include "filter/resources/resource_kind.h"
#include "filter/storage/record_kind.h"
#include "filter/storage/document_kind.h"
#include "filter/tasks/links.h"
#include "filter/tasks/task_kind.h"

namespace mpp {

namespace {

constexpr const RecordKindOps* kKinds[] = {&kTaskKind, &kResourceKind, &kAssignmentKind};

constexpr const DocumentKindOps* kDocumentKinds[] = {&kProjectSettingsKind, &kLinksKind};
static_assert(std::size(kDocumentKinds) == kDocumentKindCount && kDocumentKindCount <= kDocumentSectionRoom);

}  // namespace

const RecordKindOps& KindOps(RecordKind kind) { return *kKinds[kind]; }

const DocumentKindOps& DocumentKind(uint32_t section) { return *kDocumentKinds[section]; }

}  // namespace mpp
