// Values that a record cannot hold: a date after the last day Microsoft Project has, a cost that
// is no number, a code outside its list. They are damage, not values: the writers of the row
// write such a field empty and note what it was; the read loop, once the row is written, tells
// the host that the record's stream is damaged (each kind of value once a row), so that the
// reading ends reported as damaged. One check for each kind of value, here.
#ifndef MPP_FILTER_VALUES_VALUE_CHECKS_H
#define MPP_FILTER_VALUES_VALUE_CHECKS_H

#include <cstdint>

#include "filter/frame/proc_state.h"

namespace mpp {

// Day numbers count from 31 December 1983 (day 0); Microsoft Project's dates run from
// 1 January 1984 (day 1) to 31 December 2149.
inline constexpr uint16_t kLastDay = 60631;

// The day to write for a stored day: 0xFFFF (no date) for 0xFFFF, for day 0 (the day before the
// first that Microsoft Project holds, which saves write for a baseline never set where others
// write 0xFFFF) and for a day after kLastDay, which is noted as damage.
uint16_t PossibleDay(uint16_t day, ProcState* ps);

// Whether a stored amount is a number (finite); NaN or infinite is noted as damage.
bool PossibleAmount(double amount, ProcState* ps);

// Whether code lies within a list of count codes (0 to count - 1); one beyond is noted as damage.
bool PossibleCode(uint32_t code, uint32_t count, ProcState* ps);

// The MPP_DAMAGE_* kinds of value noted since the last call, a bit each (1 << kind); clears them.
uint32_t TakeImpossibleValues(ProcState* ps);

}  // namespace mpp

#endif
