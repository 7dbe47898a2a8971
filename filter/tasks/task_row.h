// The task row's columns. Most follow a handful of regular forms and are listed as data, one
// line per column or series of columns (task_columns.h); the columns with rules of their own are
// written by code (task_row.cpp, task_row_calendar.cpp), reached through the same table.
#ifndef MPP_FILTER_TASKS_TASK_ROW_H
#define MPP_FILTER_TASKS_TASK_ROW_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/tasks/task_record.h"
#include "filter/values/column_forms.h"
#include "filter/values/column_rules.h"

namespace mpp {

// The row the column rules write: the task record, its layout and whether it is the project
// summary row (the FixedMeta layout's first row, written while the task section has not started).
struct TaskRow {
    // The condition of the columns shown on the project summary row only.
    static constexpr uint8_t kOffSummaryRow = 1;

    const TaskRecord& record;
    bool fixed_meta;
    bool summary_row;

    bool WrittenEmpty(uint8_t when) const { return when == kOffSummaryRow && !summary_row; }
};

template <>
struct ColumnRowOf<TaskRecord> {
    using Type = TaskRow;
};

// Work (thousandths of a minute) in hours, then " hrs": a double in the FixedMeta layout, whole
// hours in the FixFix layout.
void PutTaskWorkHours(double amount, ProcState* ps);
// A slack (tenths of a minute, signed) in hours, shown in the project's duration format.
void PutTaskSlack(uint32_t slack, ProcState* ps);

// The columns with rules of their own.
void WriteTaskName(uint32_t, ProcState* ps);             // 0
void WriteTaskPredecessors(uint32_t, ProcState* ps);     // 4
void WriteTaskPriority(uint32_t, ProcState* ps);         // 7
void WriteStartVariance(uint32_t, ProcState* ps);        // 14
void WriteFinishVariance(uint32_t, ProcState* ps);       // 17
void WriteDurationVariance(uint32_t, ProcState* ps);     // 21
void WriteTotalSlack(uint32_t, ProcState* ps);           // 27
void WriteLevelingDelay(uint32_t, ProcState* ps);        // 28
void WriteHyperlinkTarget(uint32_t, ProcState* ps);      // 47
void WriteAlwaysNo(uint32_t, ProcState* ps);             // 51
void WriteOutlineNumberColumn(uint32_t, ProcState* ps);  // 68
void WriteSummaryFlag(uint32_t, ProcState* ps);          // 74
void WriteTaskSuccessors(uint32_t, ProcState* ps);       // 75
void WriteWbs(uint32_t, ProcState* ps);                  // 78
void WriteTaskNotes(uint32_t, ProcState* ps);            // 199
void WriteRegularWork(uint32_t, ProcState* ps);          // 35
void WriteInheritedFlag(uint32_t, ProcState* ps);        // 275
void WriteEarnedValueMethod(uint32_t, ProcState* ps);    // 278
// 337: "None" for a task without a calendar, or whose calendar has no name in the calendar
// "VarMeta"/"Var2Data"; else the name. A task naming a calendar in a file without the calendar
// "FixedData" and "FixedMeta" is damaged data (fatal).
void WriteCalendarName(uint32_t, ProcState* ps);
void WriteTaskGuid(uint32_t, ProcState* ps);          // 338
void WriteCalendarGuid(uint32_t, ProcState* ps);      // 339
void WriteDocumentFileName(uint32_t, ProcState* ps);  // 340
void WriteSchedulingMode(uint32_t, ProcState* ps);    // 380

}  // namespace mpp

#endif
