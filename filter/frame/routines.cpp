/*
 * Hands a fatal code to the host's routine and aborts if control comes back.
 */
#include "filter/frame/routines.h"

#include <cstdlib>

namespace mpp::out {

void Fatal(ProcState* ps, uint32_t code) {
    Routine<SoRtn20Fn>(ps, SO_FATAL)(code, ps->user1, ps->user2);
    std::abort();
}

}  // namespace mpp::out
