// AssignmentRecord: the decoded current assignment, a region of ProcState. Before each
// assignment it is cleared and its days set to kNoDay (start, finish, the second start day, the
// baseline start and finish, the three custom date series and the baseline N days). The comment
// on each group names the assignment row columns that show it.
//
// Numbers are ValueCells: an IEEE double in the FixedMeta layout, a u32 in the FixFix layout
// (custom numbers and costs there: the 8 bytes of their item).
#ifndef MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_RECORD_H
#define MPP_FILTER_ASSIGNMENTS_ASSIGNMENT_RECORD_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/working_data.h"
#include "filter/storage/record_fields.h"

namespace mpp {

struct AssignmentRecord {
    // Keys: the FixFix record's first word (0xFFFFFFFF ends the section); the FixedMeta unique ID
    // (the index key); the assigned task's and resource's unique IDs (a resource ID whose upper
    // 16 bits are 0xFFFF: not assigned to a resource).
    uint32_t assignment_key;
    uint32_t assignment_uid;
    uint32_t task_uid;
    uint32_t resource_uid;

    // Start and finish; second start and finish days, tested for presence only (the FixedMeta
    // layout takes them from the stop and resume); baseline start and finish.
    DayTime start;
    DayTime finish;
    uint16_t start_day2;
    uint16_t finish_day2;
    DayTime baseline_start;
    DayTime baseline_finish;

    // Stop and resume (266, 267): where the work done stops and where the work left resumes. The
    // FixedMeta records keep them (a record not yet started holds its start in both); the FixFix
    // records keep two copies of the start in an unstarted record, and which is which is not known.
    DayTime stop;
    DayTime resume;

    // Units (40, 44); work (9), actual work (19), baseline work (18) and work variance (25, work -
    // baseline work); remaining (20), regular (24), overtime (21), remaining overtime (23) and
    // actual overtime work (22). The FixedMeta layout's rows show the resource's overtime amounts.
    ValueCell units;
    ValueCell work;
    ValueCell actual_work;
    ValueCell baseline_work;
    ValueCell work_variance;
    ValueCell remaining_work;
    ValueCell regular_work;
    ValueCell overtime_work;
    ValueCell remaining_overtime_work;
    ValueCell actual_overtime_work;

    // Cost (8), baseline cost (26) and cost variance (32, cost - baseline cost); actual (27),
    // remaining (28), overtime (29), actual overtime (30) and remaining overtime cost (31).
    ValueCell cost;
    ValueCell baseline_cost;
    ValueCell cost_variance;
    ValueCell actual_cost;
    ValueCell remaining_cost;
    ValueCell overtime_cost;
    ValueCell actual_overtime_cost;
    ValueCell remaining_overtime_cost;

    // Percent work complete: whole percent (FixedMeta layout) or hundredths (FixFix layout).
    int32_t percent_work_complete;

    // Assignment delay (39) and leveling delay (42) in tenths of a minute, and their common unit
    // code.
    uint32_t assignment_delay;
    uint32_t leveling_delay;
    uint16_t delay_unit;

    // Cost rate table 0-4.
    uint16_t cost_rate_table;

    // FixFix flag words 0-2 (of 204-byte records; the custom flags are taken from them).
    uint32_t flags_word[3];

    // Index into the eight work contour names (45).
    uint32_t work_contour;

    // Custom texts 1-30 (136-165), numbers 1-20, costs 1-10.
    HandleBuffer custom_text[30];
    ValueCell custom_number[20];
    ValueCell custom_cost[10];

    // Custom durations 1-10 (66-75) and their unit codes.
    uint32_t custom_duration[10];
    uint16_t custom_duration_unit[10];

    // Custom dates 1-10, days only (56-65); custom finishes 1-10 (76-85) and starts 1-10
    // (126-135).
    uint16_t custom_date[10];
    DayTime custom_finish[10];
    DayTime custom_start[10];

    // Custom flags 1-20 (86-105; bit 0 is the flag), in both layouts; outline code keys 1-10.
    uint16_t custom_flag[20];
    uint32_t outline_code_key[10];

    // Hyperlink (35, 36, 37; 34 joins address and sub-address).
    HyperlinkTexts hyperlink;

    // Baselines 1-10: cost, work, start and finish days.
    ValueCell baseline_n_cost[10];
    ValueCell baseline_n_work[10];
    uint16_t baseline_n_start_day[10];
    uint16_t baseline_n_finish_day[10];

    // Budget work and cost, baseline budget work and cost, and per baseline 1-10.
    ValueCell budget_work;
    ValueCell budget_cost;
    ValueCell baseline_budget_work;
    ValueCell baseline_budget_cost;
    ValueCell baseline_n_budget_work[10];
    ValueCell baseline_n_budget_cost[10];

    // Notes (166): the FixFix notes text buffer for assignments, and the range of the note in the
    // assignment "Var2Data" (begin 0: no note).
    HandleBuffer notes_text;
    uint32_t notes_begin;
    uint32_t notes_end;
};

// The assignment has no resource: the upper 16 bits of its resource unique ID are 0xFFFF (a
// task without resources keeps one such assignment record).
inline bool HasNoResource(const AssignmentRecord& a) {
    constexpr uint32_t kNoResourceHalf = 0xFFFF0000u;
    return (a.resource_uid & kNoResourceHalf) == kNoResourceHalf;
}

template <>
struct WorkSlot<AssignmentRecord> : WorkSlotAt<AssignmentRecord, &WorkingData::assignment> {};

}  // namespace mpp

#endif
