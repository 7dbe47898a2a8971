// Writing a task row: one field per column of the document's task section, in column order, each
// by its column rule (task_columns.h), then the release of the task record's texts.
//
// The row reads the task record as the readers left it and changes nothing in it but its texts;
// beyond it, it keeps the inherited-flag level across rows (in ResumeData, so that it survives a
// pause) and the estimated flag that the work writer reads.
#include <cmath>

#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/record_index.h"
#include "filter/lookups/document_title.h"
#include "filter/tasks/task_kind.h"
#include "filter/values/schemas.h"
#include "filter/tasks/fixed_record_bytes.h"
#include "filter/tasks/links.h"
#include "filter/tasks/task_critical.h"
#include "filter/tasks/task_fixed.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_columns.h"
#include "filter/tasks/task_row.h"
#include "filter/tasks/task_var_data.h"
#include "filter/values/notes.h"
#include "filter/values/value_state.h"
#include "filter/values/value_writers.h"
#include "mpp/filter.h"
#include "mpp/host.h"

namespace mpp {

namespace {

const TaskRecord& Task(const ProcState* ps) { return StateOf<TaskRecord>(ps); }

// The project summary row: the FixedMeta layout's first row, written while the task section has
// not started.
bool OnProjectSummaryRow(const ProcState* ps) { return ps->resume.head.task_iteration_started == 0; }

void SendU32(uint32_t value, ProcState* ps) { out::Value(ps, &value); }

// A whole number of hours as the 32-bit integer a column declares: the nearest, halves away from
// zero.
void SendWholeHours(double hours, ProcState* ps) {
    SendU32(static_cast<uint32_t>(static_cast<int32_t>(std::lround(hours))), ps);
}

// The outline number as the readers built it, up to its NUL; a number that fills the whole
// buffer without one stops at its end.
void PutOutlineNumber(const TaskRecord& task, ProcState* ps) {
    for (uint32_t i = 0; i < kOutlineNumberSize && task.outline_number[i] != '\0'; ++i)
        out::Char(ps, static_cast<uint8_t>(task.outline_number[i]));
}

// Column 0 opened as every row opens it: the field begun, then four spaces per outline level,
// unless the host asked for names as stored. A level beyond the outline's 256 is indented as
// level 256.
void BeginNameField(ProcState* ps) {
    out::FieldBegin(ps);
    if (WantsForm(ps, MPP_VALUE_FORM_PLAIN_NAMES)) return;
    const uint32_t level = Task(ps).outline_level < kOutlineLevels ? Task(ps).outline_level : kOutlineLevels;
    for (uint32_t i = 0; i < level; ++i) PutText("    ", ps);
}

// The columns a blank row fills: its unique ID and its ID.
constexpr uint32_t kUniqueIdColumn = 10;
constexpr uint32_t kIdColumn = 11;

// A blank row (a null task, or an ID without a record): column 0 opened as every row opens it,
// then its ID and, when it has a record, its unique ID, so that it can be told apart and keyed
// (unique ID 0 is the project summary task's, never a blank row's); every other column empty.
void WriteBlankRow(uint32_t columns, ProcState* ps) {
    const TaskRecord& task = Task(ps);
    BeginNameField(ps);
    out::EndField(ps);
    for (uint32_t c = 1; c < columns; ++c) {
        if (c == kIdColumn)
            SendU32(task.id, ps);
        else if (c == kUniqueIdColumn && task.unique_id != 0)
            SendU32(task.unique_id, ps);
        else
            out::FieldBegin(ps);
        out::EndField(ps);
    }
}

}  // namespace

// Work in hours, in the form its column declares: a double in the FixedMeta layout, so the hours
// keep their fractions; a 32-bit integer in the FixFix layout, so whole hours.
void PutTaskWorkHours(double amount, ProcState* ps) {
    if (ps->doc.fixed_meta_layout) {
        const double hours = WorkHours(amount);
        out::Value(ps, &hours);
    } else {
        SendWholeHours(WorkHours(amount), ps);
    }
    PutText(" hrs", ps);
}

// A slack is stored as a signed 32-bit count of tenths of a minute in every layout: negative
// where the task must finish before its chain can (-8 hours is 0xFFFFED40). Its columns hold
// the hours as a float, shown in the project's duration format as Microsoft Project shows them.
void PutTaskSlack(uint32_t slack, ProcState* ps) { PutShownSpan(static_cast<int32_t>(slack), ps); }

// ---- The columns with rules of their own --------------------------------------------------------

// The task's name. The project summary task of a file that keeps no name for it (Project 2000 and
// 2002 saves, some Project 98 files) is named by the project's title, as Microsoft Project shows it.
void PutTaskName(const TaskRecord& task, ProcState* ps) {
    if (task.name.handle == 0 && OnProjectSummaryRow(ps))
        PutDocumentTitle(ps);
    else
        PutHandleText(&task.name, ps);
}

void WriteTaskName(uint32_t, ProcState* ps) {
    const TaskRecord& task = Task(ps);
    BeginNameField(ps);
    // The name alone, as Microsoft Project shows it in every layout: the outline number has a
    // column of its own.
    if (!ps->doc.fixed_meta_layout) {
        PutTaskName(task, ps);
        return;
    }
    // A summary task's name is set off (bold) by the host; every name ends the attribute.
    if (task.summary) out::TextAttribute(ps, true);
    PutTaskName(task, ps);
    out::TextAttribute(ps, false);
}

void WriteTaskPredecessors(uint32_t, ProcState* ps) { WritePredecessors(ps); }
void WriteTaskSuccessors(uint32_t, ProcState* ps) { WriteSuccessors(ps); }

void WriteTaskPriority(uint32_t, ProcState* ps) { PutPriority(Task(ps).priority, ps); }

void WriteStartVariance(uint32_t, ProcState* ps) {
    const TaskRecord& t = Task(ps);
    PutHoursVariance(t.start.day, t.start.time, t.baseline_start.day, t.baseline_start.time, ps);
}

void WriteFinishVariance(uint32_t, ProcState* ps) {
    const TaskRecord& t = Task(ps);
    PutHoursVariance(t.finish.day, t.finish.time, t.baseline_finish.day, t.baseline_finish.time, ps);
}

// The duration less the baseline duration, shown in the duration's unit; a difference is not
// estimated, whatever the duration is.
void WriteDurationVariance(uint32_t, ProcState* ps) {
    const TaskRecord& t = Task(ps);
    const double difference = static_cast<double>(t.duration) - static_cast<double>(t.baseline_duration);
    PutShownDuration(difference, NotEstimated(t.duration_unit), ps);
}

// The FixFix layout stores the total slack, except in the records of Project 98 files saved by
// Project 2000 and 2003, where the decoder works it out when it can: a total slack not known is
// an empty field. The FixedMeta layout works it out from the start and finish slack
// (TotalSlackOf).
void WriteTotalSlack(uint32_t, ProcState* ps) {
    const TaskRecord& t = Task(ps);
    if (!ps->doc.fixed_meta_layout && t.total_slack_known == 0) {
        out::FieldBegin(ps);
        return;
    }
    PutTaskSlack(static_cast<uint32_t>(TotalSlackOf(t, ps->doc.fixed_meta_layout != 0)), ps);
}

// A delay is signed: a project scheduled from its finish levels tasks earlier.
void WriteLevelingDelay(uint32_t, ProcState* ps) {
    const TaskRecord& t = Task(ps);
    PutShownDuration(static_cast<int32_t>(t.leveling_delay), t.leveling_delay_unit, ps);
}

// The FixFix layout stores the regular work. The FixedMeta layout does not: there it is work
// minus overtime work (which that layout never fills, so it is the work).
void WriteRegularWork(uint32_t, ProcState* ps) {
    const TaskRecord& t = Task(ps);
    if (!ps->doc.fixed_meta_layout) {
        PutTaskWorkHours(task_bytes::Low32Of(t.regular_work), ps);
        return;
    }
    PutTaskWorkHours(task_bytes::DoubleOf(t.work) - task_bytes::DoubleOf(t.overtime_work), ps);
}

void WriteHyperlinkTarget(uint32_t, ProcState* ps) {
    const HyperlinkTexts& h = Task(ps).hyperlink;
    out::FieldBegin(ps);
    PutHandleText(&h.address, ps);
    if (h.sub_address.handle != 0 && h.sub_address.count != 0) {
        PutText("#", ps);
        PutHandleText(&h.sub_address, ps);
    }
}

void WriteAlwaysNo(uint32_t, ProcState* ps) { PutYesNo(false, ps); }

void WriteOutlineNumberColumn(uint32_t, ProcState* ps) {
    out::FieldBegin(ps);
    if (OnProjectSummaryRow(ps))
        PutText("0", ps);
    else
        PutOutlineNumber(Task(ps), ps);
}

void WriteSummaryFlag(uint32_t, ProcState* ps) {
    const TaskRecord& t = Task(ps);
    PutYesNo((t.summary & 1u) != 0, ps);
}

// The stored WBS code; without one, the outline number ("0" for the project summary task).
void WriteWbs(uint32_t, ProcState* ps) {
    const TaskRecord& t = Task(ps);
    out::FieldBegin(ps);
    if (t.wbs.handle != 0)
        PutHandleText(&t.wbs, ps);
    else if (OnProjectSummaryRow(ps))
        PutText("0", ps);
    else
        PutOutlineNumber(t, ps);
}

// A note is converted by a host support filter into the field; a task without one gets " ".
void WriteTaskNotes(uint32_t, ProcState* ps) { PutNotes(kRecordTask, ps); }

// A task lies below a task with the inherited flag when its outline level is greater than that
// task's, until a task at or above that level comes; the level lives in ResumeData.
void WriteInheritedFlag(uint32_t, ProcState* ps) {
    const TaskRecord& t = Task(ps);
    uint16_t& level = ps->resume.head.inherited_level;
    bool yes = false;
    if (t.inherited_flag) {
        yes = true;
        level = static_cast<uint16_t>(t.outline_level);
    } else if (level != 0 && t.outline_level > level) {
        yes = true;
    } else {
        level = 0;
    }
    PutYesNo(yes, ps);
}

void WriteEarnedValueMethod(uint32_t, ProcState* ps) {
    out::FieldBegin(ps);
    PutText(Task(ps).earned_value_method ? "Physical % Complete" : "% Complete", ps);
}

void WriteTaskGuid(uint32_t, ProcState* ps) {
    out::FieldBegin(ps);
    PutGuid(kGuidTask, ps);
}

void WriteCalendarGuid(uint32_t, ProcState* ps) {
    out::FieldBegin(ps);
    PutGuid(kGuidCalendar, ps);
}

void WriteDocumentFileName(uint32_t, ProcState* ps) {
    out::FieldBegin(ps);
    PutText(ps->doc.file_name, ps);
}

void WriteSchedulingMode(uint32_t, ProcState* ps) {
    out::FieldBegin(ps);
    PutText(Task(ps).schedule_flags & kScheduleManual ? "Manually Scheduled" : "Auto Scheduled", ps);
}

// ---- The row --------------------------------------------------------------------------------------

namespace {

// The row of the task record.
TaskRow RowOfRecord(bool summary_row, ProcState* ps) {
    return TaskRow{Task(ps), ps->doc.fixed_meta_layout != 0, summary_row};
}

}  // namespace

void WriteProjectSummaryColumn(uint32_t column, ProcState* ps) {
    const TaskRow row = RowOfRecord(true, ps);
    kTaskColumnTable.Write(column, row.fixed_meta, row, ps);
}

// A task without a name (no name item, or one of length 0) gets a record without fields; a blank
// row of the FixedMeta layout gets its fields, all but its IDs empty, whatever name the readers
// left in it. The project summary row is the project's own and is written also without a name
// of its own (Project 2000 and 2002 saves keep none for it; the project's title stands in). Once
// the tasks' variable data was found damaged, a task without a name may have lost it there: it
// is written with what was read, its name empty, so that the row is not lost with it.
void EmitTaskRow(ProcState* ps) {
    const TaskRecord& task = Task(ps);
    const uint32_t columns = ColumnCount(kRecordTask, ps);
    if (ps->doc.fixed_meta_layout && task.blank_row) {
        WriteBlankRow(columns, ps);
    } else if (task.name.handle != 0 || OnProjectSummaryRow(ps) || VarDataDamaged(kRecordTask, ps)) {
        const TaskRow row = RowOfRecord(OnProjectSummaryRow(ps), ps);
        const ColumnOrder order = ColumnOrderOf(kRecordTask, ps);
        for (uint32_t position = 0; position < columns; ++position) {
            kTaskColumnTable.Write(order.At(position), row.fixed_meta, row, ps);
            out::EndField(ps);
        }
    }
    ReleaseTaskTexts(ps);
}

}  // namespace mpp
