// The project's own settings for showing money and durations: its currency symbol, where the
// symbol stands and how many decimals money shows, the format of a duration stored without
// one, and the working minutes of a day and a week and the days of a month that days, weeks
// and months of duration count.
#ifndef MPP_FILTER_VALUES_PROJECT_FORMATS_H
#define MPP_FILTER_VALUES_PROJECT_FORMATS_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/storage/record_fields.h"
#include "filter/values/value_state.h"

namespace mpp {

// The document's formats, read from its "Props" stream the first time they are asked for.
const ProjectFormats& Formats(ProcState* ps);

// Reads the formats from a "Props" stream of size bytes (r may be null: the defaults).
void ReadProjectFormats(StreamReader* r, ProjectFormats* formats);

// The project's start and finish as "Props" keeps them, and which of them the project is
// scheduled from.
struct ProjectDates {
    DayTime start;  // day kNoDay: none
    DayTime finish;
    uint8_t schedule_known;  // the file says which date the project is scheduled from
    uint8_t from_finish;     // scheduled from its finish (else from its start)
};

// Reads them from a "Props" stream (r may be null: none).
ProjectDates ReadProjectDates(StreamReader* r);

// The project's settings that "Props" keeps beside its formats, as Project Information and the
// Options show them.
inline constexpr uint16_t kNoSetting = 0xFFFF;
inline constexpr uint32_t kCalendarNameRoom = 64;
struct ProjectSettings {
    ProjectDates dates;
    DayTime current;         // the current date
    DayTime status;          // the status date
    DayTime saved;           // the last save
    uint16_t week_start;     // 0 Sunday to 6 Saturday; kNoSetting: not kept
    uint16_t default_start;  // tenths of a minute since midnight; kNoSetting: not kept
    uint16_t default_finish;
    uint16_t calendar_length;  // the project calendar's name, UTF-16
    uint16_t calendar[kCalendarNameRoom];
};

// Reads them from a "Props" stream (r may be null: none).
ProjectSettings ReadProjectSettings(StreamReader* r);

}  // namespace mpp

#endif
