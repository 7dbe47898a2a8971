/*
 * mpp/units.h — the units durations, work, delays and lags are shown in.
 *
 * One table for the filter, which shows each stored amount in the unit of its duration-format
 * code, and for a host that reads a shown amount's unit back ("2 edays?": 2 elapsed days,
 * estimated). Amounts are stored in tenths of a minute. A code 32 more than a unit's is the same
 * unit marked estimated (shown with "?" after the word). The words follow a space after the
 * amount: `one` where the amount shows as 1, `many` otherwise.
 */
#ifndef MPP_UNITS_H
#define MPP_UNITS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* How long a unit is. A working day, week or month is as long as the project says (its minutes
 * per day, minutes per week and days per month); `tenths` then gives the default project's
 * (8-hour days, 40-hour weeks, 20-day months), which a lag is shown in. A percentage (a lag of
 * a part of its predecessor's duration) is no time: the amount is the percentage itself. */
enum {
    MPP_SPAN_FIXED = 0,
    MPP_SPAN_WORKING_DAY = 1,
    MPP_SPAN_WORKING_WEEK = 2,
    MPP_SPAN_WORKING_MONTH = 3,
    MPP_SPAN_PERCENT = 4
};

/* A code this much above a unit's is the unit marked estimated. */
enum { MPP_UNIT_ESTIMATED = 32 };

typedef struct MppUnit {
    uint16_t code;    /* the duration-format code a record stores */
    uint8_t span;     /* MPP_SPAN_* */
    uint8_t elapsed;  /* 1: elapsed time (24-hour days, 7-day weeks, 30-day months) */
    uint32_t tenths;  /* tenths of a minute per unit (0 for a percentage) */
    const char* one;  /* " day" */
    const char* many; /* " days" */
} MppUnit;

enum { MPP_UNIT_COUNT = 12, MPP_UNIT_HOURS = 5 /* the code of hours */ };

#ifdef __cplusplus
} /* extern "C" */
#endif

#ifdef __cplusplus
#define MPP_UNITS_TABLE inline constexpr
#else
#define MPP_UNITS_TABLE static const
#endif

MPP_UNITS_TABLE MppUnit kMppUnits[] = {
    {3, MPP_SPAN_FIXED, 0, 10, " min", " mins"},
    {4, MPP_SPAN_FIXED, 1, 10, " emin", " emins"},
    {5, MPP_SPAN_FIXED, 0, 600, " hr", " hrs"},
    {6, MPP_SPAN_FIXED, 1, 600, " ehr", " ehrs"},
    {7, MPP_SPAN_WORKING_DAY, 0, 4800, " day", " days"},
    {8, MPP_SPAN_FIXED, 1, 14400, " eday", " edays"},
    {9, MPP_SPAN_WORKING_WEEK, 0, 24000, " wk", " wks"},
    {10, MPP_SPAN_FIXED, 1, 100800, " ewk", " ewks"},
    {11, MPP_SPAN_WORKING_MONTH, 0, 96000, " mon", " mons"},
    {12, MPP_SPAN_FIXED, 1, 432000, " emon", " emons"},
    {19, MPP_SPAN_PERCENT, 0, 0, "%", "%"},
    {20, MPP_SPAN_PERCENT, 1, 0, "e%", "e%"},
};

#undef MPP_UNITS_TABLE

#ifdef __cplusplus
static_assert(sizeof kMppUnits / sizeof kMppUnits[0] == MPP_UNIT_COUNT, "MPP_UNIT_COUNT counts kMppUnits");
#endif

#endif /* MPP_UNITS_H */
