// ResourceRecord: the decoded current resource, a region of ProcState. Before each resource it
// is cleared and its dates (date1, date2 and the three custom date series) set to kNoDay. The
// comment on each group names the resource row columns that show it.
//
// Numbers are ValueCells whose address goes to the host: in the FixFix layout a u32 in the
// first four bytes (from a 32-bit or 48-bit field) or, for the two rates and the custom numbers
// and costs, the 8 bytes as stored; in the FixedMeta layout the 8 bytes of a double.
#ifndef MPP_FILTER_RESOURCES_RESOURCE_RECORD_H
#define MPP_FILTER_RESOURCES_RESOURCE_RECORD_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/working_data.h"
#include "filter/storage/record_fields.h"

namespace mpp {

struct ResourceRecord {
    // Identity: ID, the resource's position number (11); unique ID (10).
    uint32_t id;
    uint32_t unique_id;

    // Texts: name (0), initials (1), group (2), code (9), e-mail address (12), hyperlink (39, 40,
    // 41; 38 joins address and sub-address), unit label (213, and after the amounts of non-work
    // resources), the texts of the columns Resource Text 5-7 (214-216), base calendar name (8,
    // FixedMeta layout), custom texts 1-30 (141-170).
    HandleBuffer name;
    HandleBuffer initials;
    HandleBuffer group;
    HandleBuffer code;
    HandleBuffer email_address;
    HyperlinkTexts hyperlink;
    HandleBuffer unit_label;
    HandleBuffer text5;
    HandleBuffer text6;
    HandleBuffer text7;
    HandleBuffer base_calendar_name;
    HandleBuffer custom_text[30];
    // Notes text of the notes writer's buffer for resources (211).
    HandleBuffer notes_text;

    // Notes range in the resource "Var2Data" (211; begin 0: no notes).
    uint32_t notes_begin;
    uint32_t notes_end;

    // Codes and flags: accrual code 1-3 (7), option code (50), non-work (0: work resource,
    // otherwise material or cost), kind flags (0x10 cost resource; 0x20, 0x40 in FileId 1233, the
    // budget flag), booking flags (0x08 proposed: 219 Booking Type; 0x04: 218, the column Resource
    // Flag 0x04, whose meaning is not known), can level (45, FixedMeta layout, from the slot
    // flags), flags word (45 and 91-110, FixFix layout), flags2 word (47).
    uint8_t accrual_code;
    uint8_t option_code;
    uint16_t non_work;
    uint8_t kind_flags;
    uint8_t booking_flags;
    uint16_t can_level;
    uint32_t flags_word;
    uint32_t flags2_word;

    // Unique ID of the resource's calendar (8).
    uint32_t calendar_id;

    // The dates of the columns Resource Date 1 and 2 (32, 33); their time words are read and not
    // used.
    DayTime date1;
    DayTime date2;

    // Maximum units (3, 235), standard and overtime rates (4, 5), cost per use (6).
    ValueCell units;
    ValueCell standard_rate;
    ValueCell overtime_rate;
    ValueCell cost_per_use;

    // Work: work (13), baseline (24), actual (25), remaining (26), overtime (27), actual overtime
    // (28), remaining overtime (29), variance (30), regular (31).
    ValueCell work;
    ValueCell baseline_work;
    ValueCell actual_work;
    ValueCell remaining_work;
    ValueCell overtime_work;
    ValueCell actual_overtime_work;
    ValueCell remaining_overtime_work;
    ValueCell work_variance;
    ValueCell regular_work;

    // Cost: cost (14), baseline (16), actual (17), remaining (18), overtime (19), actual overtime
    // (20), remaining overtime (21), variance (22).
    ValueCell cost;
    ValueCell baseline_cost;
    ValueCell actual_cost;
    ValueCell remaining_cost;
    ValueCell overtime_cost;
    ValueCell actual_overtime_cost;
    ValueCell remaining_overtime_cost;
    ValueCell cost_variance;

    // Percent work complete (15), peak units (234; 235 compares them with the maximum units),
    // item count (48).
    uint32_t percent_work_complete;
    ValueCell peak;
    uint32_t item_count;

    // Custom costs 1-10 (51-60, 8 bytes used) and numbers 1-20 (111-130).
    ValueCell custom_cost[10];
    ValueCell custom_number[20];

    // Custom dates (61-70, the time word kept and not used), finishes (81-90), starts (131-140).
    DayTime custom_date[10];
    uint16_t custom_finish[10];
    uint16_t custom_start[10];

    // Custom durations 1-10: amount in tenths of a minute and unit code (71-80).
    uint32_t custom_duration[10];
    uint16_t custom_duration_unit[10];

    // Baselines 1-10: cost (171-180), work (181-190), budget cost (191-200), budget work
    // (201-210); budget cost and work (220, 221), baseline budget cost and work (222, 223).
    ValueCell baseline_n_cost[10];
    ValueCell baseline_n_work[10];
    ValueCell baseline_n_budget_cost[10];
    ValueCell baseline_n_budget_work[10];
    ValueCell budget_cost;
    ValueCell budget_work;
    ValueCell baseline_budget_cost;
    ValueCell baseline_budget_work;

    // Outline code value keys 1-10 (224-233).
    uint32_t outline_value[10];

    // Custom flags 1-20 of the FixedMeta layout (91-110), flag n at bit n - 1, from the
    // resource's "FixedMeta" slot.
    uint32_t custom_flags;

    // The expected ID has no record: its row is delivered empty.
    uint8_t gap;
    uint8_t reserved[3];
};

template <>
struct WorkSlot<ResourceRecord> : WorkSlotAt<ResourceRecord, &WorkingData::resource> {};

}  // namespace mpp

#endif
