// The writers every row emitter shares: texts, numbers, durations, work, variances, link types,
// lags and GUIDs, in the forms the host receives them.
//
// A field value begins with exactly one SO_VALUE (a typed value) or SO_FIELD_BEGIN (none); characters
// after it belong to the same field; the row emitter ends the field with SO_SPECIAL (13). Writers
// marked "begins the field" make that first call themselves; the others write only characters,
// after the caller has begun the field. Every typed number they send is a single-precision float.
#ifndef MPP_FILTER_VALUES_VALUE_WRITERS_H
#define MPP_FILTER_VALUES_VALUE_WRITERS_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/storage/record_fields.h"
#include "filter/values/value_state.h"

namespace mpp {

// Each byte up to the NUL as one character (zero-extended).
void PutText(const char* text, ProcState* ps);
// The units of a text the filter holds, stopping before the first 0 unit or after count units.
void PutHandleText(const HandleBuffer* text, ProcState* ps);
// Decimal digits, no leading zeros; 0 is "0".
void PutDecimal(uint32_t value, ProcState* ps);
// Begins the field: (day1, time1) minus (day2, time2) in working time, as PutShownSpan writes
// it.
void PutHoursVariance(uint16_t day1, uint16_t time1, uint16_t day2, uint16_t time2, ProcState* ps);
// "FF", "FS", "SF", "SS" for 0 to 3; anything else writes nothing.
void PutLinkType(uint16_t type, ProcState* ps);
// The lag's magnitude (tenths of a minute; for a percentage unit the percentage) in its own unit
// (mpp/units.h), as Microsoft Project shows it: "2 days", "1 hr", "1.5 wks", "3 edays", "50%". The caller
// writes the sign.
void PutLag(uint32_t amount, uint16_t unit, ProcState* ps);
// Whether a lag of this unit code is a percentage of the predecessor's duration.
bool IsPercentLag(uint16_t unit);
// The GUID of slot 0, 1 or 3 as 8-4-4-4-12 uppercase hex digits; the slot is cleared afterwards.
void PutGuid(uint16_t slot, ProcState* ps);
// Fills slot from the 16 bytes at offset of r, whose stream is size bytes long; leaves it as it
// was when the bytes do not lie wholly inside the stream.
void ReadGuidAt(StreamReader* r, uint32_t offset, uint32_t size, GuidSlot* slot);

// Money and durations as Microsoft Project shows them. Each begins the field with its typed
// value and then writes the shown form after the SO_SPECIAL code that tells so: money as a double
// in currency units, shown with the project's symbol, its place and decimals ("£1,234.50",
// "0.0X"; the file does not keep the separators of the saving machine's locale: digits are
// grouped by "," and the decimals follow "."); a duration as a float in hours,
// whatever its unit, so that columns compare, shown in the unit of its format ("1 min",
// "2 days?", "5 edays").
void PutMoney(double amount, ProcState* ps);
// A rate per time unit ("£26.00/hr"); per is the unit's text after the slash.
void PutRate(double amount, const char* per, ProcState* ps);
// amount: tenths of a minute; format: the stored duration format code (mpp/units.h: 3 minutes …
// 12 elapsed months; 32 more for an estimated duration; any other: the project's format).
void PutShownDuration(double amount, uint16_t format, ProcState* ps);
// A span of working time that has no format of its own (a slack, a start or finish variance;
// tenths of a minute, negative when it runs backwards): typed in hours, shown in the project's
// duration format ("10 days", "-1 day").
void PutShownSpan(double amount, ProcState* ps);
// Begins the field: a material's work, a quantity counted in its label, not time (a double),
// shown with up to two decimals and grouped thousands, then the label as PutLabel writes it
// ("1,000 metre"; "2.5" without a label).
void PutShownQuantity(double quantity, const HandleBuffer& label, ProcState* ps);
// " " and the material label, when it has a text; nothing otherwise.
void PutLabel(const HandleBuffer& label, ProcState* ps);
// The format without its estimated mark.
uint16_t NotEstimated(uint16_t format);
// A stored money amount as currency units: the file keeps hundredths.
double MoneyOfHundredths(double hundredths);
// A cell of a money column: the FixedMeta layout's double or the FixFix layout's signed 32-bit
// integer.
double CellNumber(const ValueCell& cell, bool is_double);

// The value forms the host asked for (option 113), read once when the document is opened.
void ReadValueForms(ProcState* ps);
// Whether the host asked for a value form (MPP_VALUE_FORM_*).
bool WantsForm(const ProcState* ps, uint32_t form);

// Shared value forms. Where the host asked for them (option 113), a missing value and a flag are
// marked as such after SO_FIELD_BEGIN, and a date-time's time of day follows its day.
void PutMissing(ProcState* ps);                    // begins the field: "NA"
void PutMissing(const char* word, ProcState* ps);  // begins the field: the missing value's word
// Begins the field: the day as a u32, or the missing word ("NA" unless given) for no day.
void PutDate(uint16_t day, ProcState* ps);
void PutDate(uint16_t day, const char* missing, ProcState* ps);
// The same for a date-time: its time of day (tenths of a minute) follows the day.
void PutDateTime(DayTime date, ProcState* ps);
void PutDateTime(DayTime date, const char* missing, ProcState* ps);
// Begins the field of a yes/no flag; its word follows.
void BeginFlag(ProcState* ps);
void PutYesNo(bool yes, ProcState* ps);                     // begins the field: "Yes" or "No"
void PutFileText(const HandleBuffer& text, ProcState* ps);  // begins the field: the text
// Begins the field: a task's priority as the number Microsoft Project gives it (0 to 1,000). The
// FixedMeta layout stores the number; the FixFix layout a level from 0 (Lowest) to 9 (Do Not
// Level), which is the number (level + 1) × 100 (Medium, 4, is 500). A level outside them is
// no priority: the field is empty.
void PutPriority(uint32_t stored, ProcState* ps);
// The host string ID of value text index (0-36) of MppInit.
uint32_t ValueTextHostId(uint32_t index);
// Begins the field: value text start + code when code lies inside the sub-table of size texts
// from start; a code beyond it is damage (value_checks.h) and the field stays empty.
void PutValueTextOrCode(uint32_t start, uint32_t size, uint32_t code, ProcState* ps);

// Work amounts are kept in thousandths of a minute (60,000 an hour); Microsoft Project shows
// them in hours. A material's work is kept on the same scale, one unit of its label for an
// hour: its quantity is WorkHours of the amount.
double WorkHours(double thousandths_of_minute);
// Units are kept in hundredths of a percent (10,000 for 100%); Microsoft Project shows percent.
// A material's units are kept on the same scale, one unit of its label for 100%.
double UnitsPercent(double hundredths_of_percent);
double UnitsQuantity(double hundredths_of_percent);
// A percentage of the FixFix layout, kept in hundredths of a percent (10,000 for 100%), in whole
// percent as Microsoft Project shows it: the hundredths dropped, as 99.99% is not yet 100%.
int32_t WholePercent(int32_t hundredths);
// A work or units cell as Microsoft Project shows it, in the form its column declares: the
// FixedMeta layout's double keeps its fraction; the FixFix layout's signed 32-bit integer stays
// an integer, rounded to whole (halves away from zero). The cell's other bytes are kept.
ValueCell WorkHoursCell(const ValueCell& amount, bool fixed_meta);
// Begins the field: a work cell (thousandths of a minute) in hours, then " hrs"; with a
// material's label (a material resource's, or an assignment to one, in the FixedMeta layout),
// the work is a quantity on the same scale, one unit of the label for an hour (10 metres as
// 600,000), shown as the quantity and the label.
void PutWorkCell(const ValueCell& amount, bool fixed_meta, const HandleBuffer* material_label, ProcState* ps);
ValueCell UnitsPercentCell(const ValueCell& units, bool fixed_meta);

}  // namespace mpp

#endif
