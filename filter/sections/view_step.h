// The section driver's one-time view step: the embedded items of the view storage "CV_iew".
#ifndef MPP_FILTER_SECTIONS_VIEW_STEP_H
#define MPP_FILTER_SECTIONS_VIEW_STEP_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/values/notes.h"  // DeliverViewItems

namespace mpp {

// Walks the "CV_iew" "VarMeta" directory and hands every entry of the embedded-item type to
// DeliverViewItems. Does nothing unless both "CV_iew" streams are open, nor for Project 98.
void ScanViewItems(ProcState* ps);

}  // namespace mpp

#endif
