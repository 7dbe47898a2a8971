// The task row's columns. Most follow a handful of regular forms and are listed as data, one
// rule per column or series of columns (task_columns.cpp); the columns with rules of their own
// are written by code (task_row.cpp, task_row_calendar.cpp), reached through the same table.
#ifndef MPP_FILTER_TASKS_TASK_ROW_H
#define MPP_FILTER_TASKS_TASK_ROW_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/tasks/task_record.h"

namespace mpp {

// How a column's value reaches the host. Every form begins its field with exactly one SoRtn9 or
// SoRtn103; the row ends it.
enum class TaskForm : uint8_t {
    kTyped,         // SoRtn9 with the field as held: u32, double or the 8 bytes of an Amount8
    kWorkHours,     // a work amount (thousandths of a minute) in hours, then " hrs"
    kSlackHours,    // a slack (tenths of a minute, signed) in whole hours, then " hrs"
    kSmall,         // SoRtn9 with the u16 field widened to a u32
    kDate,          // the day as a u32, or SoRtn103 and the rule's missing-date word
    kDuration,      // a duration (tenths of a minute) shown in the unit of its format field
    kMoney,         // money stored in hundredths, shown in currency units
    kMoneyUnits,    // money stored in currency units (the custom costs)
    kText,          // SoRtn103 and the text; nothing more when the buffer is empty
    kFlag,          // "Yes" when the field and the rule's mask have a bit in common, else "No"
    kFlagSeries,    // the same with bit (first bit + element) of the field
    kHostText,      // the value text at the sub-table's start + the field, when within it
    kAccrual,       // "Start" for 1, "End" for 2, "Prorated" otherwise
    kOutlineCode,   // the text of the outline-code value the field names (0: none)
    kEmpty,         // SoRtn103 only
    kSummaryTyped,  // kTyped on the project summary row, empty on every other row
    kSummaryHours,  // kWorkHours on the project summary row, empty on every other row
    kSummaryMoney,  // kMoney on the project summary row, empty on every other row
    kOwnRule,       // written by the rule's function
};

// The word a missing date writes.
enum class MissingDay : uint8_t { kNA, kBlank };

struct TaskColumnRule {
    uint16_t first;  // first column of the series
    uint16_t last;   // last column; column first + k shows element base + k of the field
    TaskForm form;
    MissingDay missing;
    uint8_t base;         // element of the field that column first shows
    uint8_t table_start;  // kHostText: the sub-table's first value text; kFlagSeries: first bit
    uint8_t table_size;   // kHostText: the number of value texts in the sub-table
    uint32_t mask;        // kFlag
    // The field's element k: its address (kTyped, kText and kSummaryTyped), its work amount in
    // thousandths of a minute (kWorkHours, kSummaryHours; an Amount8 is read by the layout) or
    // its value widened to u32 (the other forms).
    const void* (*address)(const TaskRecord& task, uint32_t k);
    double (*amount)(const TaskRecord& task, uint32_t k, bool fixed_meta);
    uint32_t (*value)(const TaskRecord& task, uint32_t k);
    uint32_t (*unit)(const TaskRecord& task, uint32_t k);  // kDuration; null: format 0
    void (*own)(uint32_t k, ProcState* ps);                 // kOwnRule
};

// The rule of column (below the largest column count, 381), found in constant time.
const TaskColumnRule& TaskColumn(uint32_t column);

// The columns with rules of their own.
void WriteTaskName(uint32_t, ProcState* ps);                 // 0
void WriteTaskPredecessors(uint32_t, ProcState* ps);         // 4
void WriteTaskPriority(uint32_t, ProcState* ps);             // 7
void WriteStartVariance(uint32_t, ProcState* ps);            // 14
void WriteFinishVariance(uint32_t, ProcState* ps);           // 17
void WriteDurationVariance(uint32_t, ProcState* ps);         // 21
void WriteTotalSlack(uint32_t, ProcState* ps);               // 27
void WriteLevelingDelay(uint32_t, ProcState* ps);            // 28
void WriteHyperlinkTarget(uint32_t, ProcState* ps);          // 47
void WriteAlwaysNo(uint32_t, ProcState* ps);                 // 51
void WriteOutlineNumberColumn(uint32_t, ProcState* ps);      // 68
void WriteSummaryFlag(uint32_t, ProcState* ps);              // 74
void WriteTaskSuccessors(uint32_t, ProcState* ps);           // 75
void WriteWbs(uint32_t, ProcState* ps);                      // 78
void WriteTaskNotes(uint32_t, ProcState* ps);                // 199
void WriteRegularWork(uint32_t, ProcState* ps);              // 35
void WriteInheritedFlag(uint32_t, ProcState* ps);            // 275
void WriteEarnedValueMethod(uint32_t, ProcState* ps);        // 278
// 337: "None" for a task without a calendar, or whose calendar has no name in the calendar
// "VarMeta"/"Var2Data"; else the name. A task naming a calendar in a file without the calendar
// "FixedData" and "FixedMeta" is damaged data (fatal).
void WriteCalendarName(uint32_t, ProcState* ps);
void WriteTaskGuid(uint32_t, ProcState* ps);                 // 338
void WriteCalendarGuid(uint32_t, ProcState* ps);             // 339
void WriteDocumentFileName(uint32_t, ProcState* ps);         // 340
void WriteSchedulingMode(uint32_t, ProcState* ps);           // 380

}  // namespace mpp

#endif
