// A calendar's record in TBkndCal "FixedData" of FileId 1226, 1228 and 1233: three u32 words,
// its unique ID, the unique ID of the calendar it is based on and the resource it belongs to, in
// an order that differs by format:
//   FileId 1226, 1228: 0 unique ID, 4 base calendar (0xFFFFFFFF: it is a base calendar),
//                      8 resource
//   FileId 1233:       0 base calendar (0: it is a base calendar), 4 resource (0xFFFFFFFF: none),
//                      8 unique ID
// The first slots of the calendar "FixedMeta" point at 16-byte records of another kind, whose
// words read so never give a calendar's unique ID.
#ifndef MPP_FILTER_STORAGE_CALENDAR_RECORDS_H
#define MPP_FILTER_STORAGE_CALENDAR_RECORDS_H

#include <cstdint>

#include "mpp/filter.h"

namespace mpp {

struct CalendarRecordForm {
    uint32_t unique_id_at;
    uint32_t base_at;
};

inline constexpr CalendarRecordForm kCalendarRecord = {0, 4};
inline constexpr CalendarRecordForm kCalendarRecord1233 = {8, 0};
inline constexpr uint32_t kCalendarRecordSize = 12;

constexpr const CalendarRecordForm& CalendarRecordOf(uint16_t file_id) {
    return file_id == MPP_FILEID_PROJECT2013 ? kCalendarRecord1233 : kCalendarRecord;
}

}  // namespace mpp

#endif
