// The table of the record kinds' descriptors, by RecordKind.
#include "filter/assignments/assignment_kind.h"
#include "filter/resources/resource_kind.h"
#include "filter/storage/record_kind.h"
#include "filter/tasks/task_kind.h"

namespace mpp {

namespace {

constexpr const RecordKindOps* kKinds[] = {&kTaskKind, &kResourceKind, &kAssignmentKind};

}  // namespace

const RecordKindOps& KindOps(RecordKind kind) { return *kKinds[kind]; }

}  // namespace mpp
