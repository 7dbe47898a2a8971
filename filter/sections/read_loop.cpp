// VwStreamRead: delivers the records of the announced section. With no section announced, the
// document ends.
#include "filter/frame/entry_points.h"
#include "filter/frame/proc_state.h"
#include "filter/frame/routines.h"

MPP_EXPORT int32_t VwStreamRead(uint32_t, ProcState* ps) {
    mpp::out::Break(ps, MPP_BREAK_DOCUMENT);
    return 0;
}
