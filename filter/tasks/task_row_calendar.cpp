// The task row's calendar column: the name of the task's calendar ("None" when it has none or
// its name is not found).
#include "filter/calendars/calendar_table.h"
#include "filter/frame/routines.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_row.h"
#include "filter/values/value_writers.h"

namespace mpp {

void WriteCalendarName(uint32_t, ProcState* ps) {
    out::FieldBegin(ps);
    const uint32_t calendar = StateOf<TaskRecord>(ps).calendar_unique_id;
    if (NamesCalendar(calendar)) {
        // A task that names a calendar in a file without the calendars' records is damaged.
        RequireCalendarRecords(ps);
        if (PutCalendarName(calendar, ps)) return;
    }
    PutText("None", ps);
}

}  // namespace mpp
