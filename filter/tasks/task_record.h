// TaskRecord: the decoded current task, a region of ProcState. The read loop clears it before
// each task and then sets every day field to kNoDay, so that a date the record does not carry
// reads as missing. The comment on each group names the task row columns that show it.
//
// Work and cost amounts are Amount8: doubles in the FixedMeta layout, the truncated 48-bit
// amount as a u32 in the low four bytes in the FixFix layout. Texts are UTF-16 in HandleBuffers;
// a text is present when its buffer has a handle.
#ifndef MPP_FILTER_TASKS_TASK_RECORD_H
#define MPP_FILTER_TASKS_TASK_RECORD_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/working_data.h"
#include "filter/storage/record_fields.h"

namespace mpp {

// 256 levels of at most five digits, joined by dots, and the NUL.
inline constexpr uint32_t kOutlineNumberSize = 256 * 6;

// The schedule flags' bit of a manually scheduled task (Task Mode, column 380).
inline constexpr uint8_t kScheduleManual = 0x08;

// A manually scheduled task's own start, finish and duration with its unit code, as the second
// fixed part keeps them (FileId 1228 and 1233); present: they were read.
struct ManualSchedule {
    DayTime start;
    DayTime finish;
    uint32_t duration;
    uint16_t duration_unit;
    uint8_t present;
    uint8_t reserved;
};

struct TaskRecord {
    // Identity: ID (11), the row key; unique ID (10), which finds variable data and links.
    uint32_t id;
    uint32_t unique_id;

    // Texts: name (0), WBS (78), contact (56), subproject file (72), hyperlink (48, 49, 50; 47
    // joins address and sub-address), custom texts 1-30 (169-198).
    HandleBuffer name;
    HandleBuffer wbs;
    HandleBuffer contact;
    HandleBuffer subproject_file;
    HyperlinkTexts hyperlink;
    HandleBuffer custom_text[30];
    // FixFix notes text (item 247), released by the notes writer (199).
    HandleBuffer notes_text;

    // Outline: level (67; 0 for the project summary task) and number (68, 0), as 8-bit text.
    uint32_t outline_level;
    uint32_t outline_number_length;
    char outline_number[kOutlineNumberSize];

    // Calendar unique ID (337, 339; 0 or 0xFFFFFFFF: none); outline code value IDs 1-10 (281-290;
    // 0: none); notes range in "Var2Data" (199; begin 0: no notes).
    uint32_t calendar_unique_id;
    uint32_t outline_code_value[10];
    uint32_t notes_begin;
    uint32_t notes_end;

    // Dates with time of day: start (2, 14), finish (3, 17), early and late start and finish
    // (22-25), actual start and finish (13, 16), baseline start and finish (12, 15; 14, 17),
    // constraint date (55), stop and resume (70, 71), created (57), scheduled start and finish
    // (376, 377: the start and finish as the layouts that schedule manually copy them).
    DayTime start;
    DayTime finish;
    DayTime early_start;
    DayTime early_finish;
    DayTime late_start;
    DayTime late_finish;
    DayTime actual_start;
    DayTime actual_finish;
    DayTime baseline_start;
    DayTime baseline_finish;
    DayTime constraint_date;
    DayTime stop;
    DayTime resume;
    DayTime created;
    DayTime scheduled_start;
    DayTime scheduled_finish;

    // Day-only dates: deadline (274), extra dates A and B (335, 336; the system's own columns,
    // their meaning not known), baseline deliverable start and finish (251, 250) and baseline
    // estimated start and finish (373, 374).
    uint16_t deadline;
    uint16_t extra_date_a;
    uint16_t extra_date_b;
    uint16_t baseline_deliverable_start;
    uint16_t baseline_deliverable_finish;
    uint16_t baseline_estimated_start;
    uint16_t baseline_estimated_finish;

    // Date-time series: custom starts (159-168), finishes (109-118) and dates (89-98); baseline N
    // start and finish (230-239, 220-229).
    DayTime custom_start[10];
    DayTime custom_finish[10];
    DayTime custom_date[10];
    DayTime baseline_n_start[10];
    DayTime baseline_n_finish[10];

    // Day-only date series: baseline N deliverable start and finish (262-271, 252-261); baseline N
    // estimated start and finish (352-361, 362-371: copies of the baseline N days).
    uint16_t baseline_n_deliverable_start[10];
    uint16_t baseline_n_deliverable_finish[10];
    uint16_t baseline_n_estimated_start[10];
    uint16_t baseline_n_estimated_finish[10];

    // Durations in tenths of a minute with unit codes: duration (1, 21), baseline duration (18,
    // 21), actual and remaining duration (19, 20), leveling delay (28).
    uint32_t duration;
    uint32_t baseline_duration;
    uint32_t actual_duration;
    uint32_t remaining_duration;
    uint32_t leveling_delay;
    uint16_t duration_unit;
    uint16_t baseline_duration_unit;
    uint16_t leveling_delay_unit;

    // Slack: free slack (26), total slack (27, FixFix layout), start and finish slack (276, 277).
    uint32_t free_slack;
    uint32_t total_slack;
    uint32_t start_slack;
    uint32_t finish_slack;

    // Custom durations 1-10 with unit codes (99-108); baseline N durations with unit codes
    // (210-219); baseline N estimated durations, baseline estimated duration, scheduled duration
    // (342-351, 372, 375).
    uint32_t custom_duration[10];
    uint16_t custom_duration_unit[10];
    uint32_t baseline_n_duration[10];
    uint16_t baseline_n_duration_unit[10];
    uint32_t baseline_n_estimated_duration[10];
    uint32_t baseline_estimated_duration;
    uint32_t scheduled_duration;

    // Work: work (5), baseline (29), actual (30), remaining (31), overtime (32), actual overtime
    // (33), remaining overtime (34), regular (35), variance (36).
    Amount8 work;
    Amount8 baseline_work;
    Amount8 actual_work;
    Amount8 remaining_work;
    Amount8 overtime_work;
    Amount8 actual_overtime_work;
    Amount8 remaining_overtime_work;
    Amount8 regular_work;
    Amount8 work_variance;

    // Cost: cost (6), fixed (37), baseline (38), actual (39), remaining (40), overtime (41),
    // actual overtime (42), remaining overtime (43), variance (45).
    Amount8 cost;
    Amount8 fixed_cost;
    Amount8 baseline_cost;
    Amount8 actual_cost;
    Amount8 remaining_cost;
    Amount8 overtime_cost;
    Amount8 actual_overtime_cost;
    Amount8 remaining_overtime_cost;
    Amount8 cost_variance;

    // Percent complete and percent work complete (8, 9).
    uint32_t percent_complete;
    uint32_t percent_work_complete;

    // Custom costs 1-10 (79-88) and numbers 1-20 (139-158): the 8 bytes as stored.
    Amount8 custom_cost[10];
    Amount8 custom_number[20];

    // Baselines 1-10 (doubles): cost (200-209), work (240-249), fixed cost (291-300); the
    // baseline fixed cost (279).
    double baseline_n_cost[10];
    double baseline_n_work[10];
    double baseline_n_fixed_cost[10];
    double baseline_fixed_cost;

    // Project budget values: budget cost and work (311, 312), baseline budget cost and work
    // (313, 314), baseline N budget cost (315-324) and work (325-334).
    double budget_cost;
    double budget_work;
    double baseline_budget_cost;
    double baseline_budget_work;
    double baseline_n_budget_cost[10];
    double baseline_n_budget_work[10];

    // Codes: constraint type (54), task type (76), priority (7), fixed cost accrual (44, 280),
    // baseline N fixed cost accrual (301-310), task numeric code (273).
    uint16_t constraint_type;
    uint16_t task_type;
    uint16_t priority;
    uint16_t fixed_cost_accrual;
    uint16_t baseline_n_fixed_cost_accrual[10];
    uint16_t task_numeric_code;

    // Flag word A, whose bit 0x80000 the column Flag Bit 0x80000 shows (63, and the assignments'
    // 43): a column of the system's own, what the bit stands for is not known; custom flags
    // (119-138: bit i + 1 is custom flag i); item count (66).
    uint32_t flag_word_a;
    uint32_t custom_flags;
    uint32_t item_count;

    // Flag bytes, each shown by one column: Critical (58; also the assignments' 217: the record's
    // flag, settled by SettleCritical once the record is complete), Effort Driven (59), Hide Bar
    // (60), Level Assignments (61), Leveling Can Split (62), Marked (64), Milestone (65), Rollup
    // (69), Task Flag F73 (73), Overallocated (341). What F73 stands for is not known: its column
    // carries the system's own name, and it is clear in every task of the corpus (README). Then:
    // summary (74; bold name in the FixedMeta layout);
    // estimated (272); inherited flag (275); earned value method (278);
    // schedule flags from "Fixed2Meta" (378-380); blank row: the row of an ID without a record,
    // emitted empty.
    uint8_t critical;
    uint8_t effort_driven;
    uint8_t hide_bar;
    uint8_t level_assignments;
    uint8_t leveling_can_split;
    uint8_t marked;
    uint8_t milestone;
    uint8_t rollup;
    uint8_t task_flag_f73;
    uint8_t overallocated;
    uint8_t summary;
    uint8_t estimated;
    uint8_t inherited_flag;
    uint8_t earned_value_method;
    uint8_t schedule_flags;
    uint8_t blank_row;
    // The FixFix layout's total slack (27) is known: kept by the record, or worked out from its
    // early and late dates.
    uint8_t total_slack_known;

    // The manual start, finish and duration (2, 3, 1 when the task is manually scheduled; the
    // scheduled ones stay in the scheduled duration, start and finish for 375-377).
    ManualSchedule manual;
};

template <>
struct WorkSlot<TaskRecord> : WorkSlotAt<TaskRecord, &WorkingData::task> {};

}  // namespace mpp

#endif
