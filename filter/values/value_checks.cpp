// The checks of the values a record cannot hold (value_checks.h).
#include "filter/values/value_checks.h"

#include <cmath>

#include "filter/values/value_state.h"
#include "mpp/storage.h"

namespace mpp {

namespace {

constexpr uint16_t kNoDate = 0xFFFF;

// Noting the same kind twice sets the same bit; the mask has eight bits, so what must stay below
// 8.
void Note(uint32_t what, ProcState* ps) { StateOf<ValueState>(ps).impossible |= static_cast<uint8_t>(1u << what); }

}  // namespace

uint16_t PossibleDay(uint16_t day, ProcState* ps) {
    if (day == 0) return kNoDate;
    // 0xFFFF is itself above kLastDay and must be let through, or each empty date would count as
    // damage.
    if (day > kLastDay && day != kNoDate) {
        Note(MPP_DAMAGE_DATE, ps);
        return kNoDate;
    }
    return day;
}

bool PossibleAmount(double amount, ProcState* ps) {
    if (std::isfinite(amount)) return true;
    Note(MPP_DAMAGE_AMOUNT, ps);
    return false;
}

// With a count of 10, code 9 passes and 10 is noted; a count of 0 refuses every code.
bool PossibleCode(uint32_t code, uint32_t count, ProcState* ps) {
    if (code < count) return true;
    Note(MPP_DAMAGE_CODE, ps);
    return false;
}

uint32_t TakeImpossibleValues(ProcState* ps) {
    uint8_t& noted = StateOf<ValueState>(ps).impossible;
    const uint32_t taken = noted;
    noted = 0;
    return taken;
}

}  // namespace mpp
