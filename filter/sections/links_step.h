// The section driver's second one-time step: the task links of TBkndCons.
#ifndef MPP_FILTER_SECTIONS_LINKS_STEP_H
#define MPP_FILTER_SECTIONS_LINKS_STEP_H

#include "filter/frame/proc_state.h"

namespace mpp {

// Builds the document's task-link tables, which the task rows' predecessor and successor
// columns read. Called once per open document, before the task section.
void BuildTaskLinks(ProcState* ps);

}  // namespace mpp

#endif
