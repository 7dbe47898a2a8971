// The task item tables of both "VarMeta" forms.
//
// The 12-byte form (FileId 1226, 1228, 1233), by item type.
//
// Baselines 1-10 follow two formulas: for baseline B = 1-5 the type is b + 11 * (B - 1), for
// B = 6-10 it is b' + 11 * (B - 6); the further per-baseline values are b + 7 * (B - 1) for all
// ten. The rows below give b and b'.
//
// Besides the types long documented for this form, Microsoft Project's own files carry the
// custom dates (265-274), custom starts and finishes (52-65 in steps of 3, then 282-291 in
// alternation), the unit codes of the custom durations (183-185, 337-343) and the baseline
// duration's unit code (179); without them those columns would stay empty. The units are
// Microsoft Project's duration-format codes (3 minutes, 5 hours, 7 days, 39 estimated days...).
//
// The 8-byte form (FileId 1224) names its fields by codes that the document's field map turns
// into the item types of the 12-byte form (task_var_data.cpp), which this form's items then read
// by the table of that form, but for the types of kOldByType, whose items hold their value
// otherwise (the outline codes' value IDs without a tag; the item that marks flag word A, type
// 144, code 0x4D00 in most saves). Its table by code, below, reads a document without a field
// map, with the codes of most saves: code 0x1A00 is custom start 2 there (a directory without
// 0x0B00 numbers every code 0x0F00 higher, task_var_data.cpp). The custom durations' unit codes
// follow their amounts (amount 0x3700 + 0x200 * k, unit 0x3800 + 0x200 * k). The outline codes
// 1-10 are the value IDs of 0x7B00-0x8400 (texts in TBkndOutlCode, tables/outline_codes.cpp). The
// baselines 1-10 lie together in the field map of code 0xA300 (which the document's field map
// does not name), named by the 12-byte form's types (the same b and b' as there): their
// duration's value holds its unit code after its amount (or the unit stands apart under its own
// type, as in the 12-byte form).
#include <iterator>

#include "filter/tasks/task_record.h"
#include "filter/tasks/task_var_items.h"

namespace mpp {

namespace {

using enum VarForm;
using T = TaskRecord;

// Baselines 1-5 from b, 6-10 from b' (types b .. b + 44 and b' .. b' + 44, 11 apart) but their
// durations, the same in the 12-byte form and in the 8-byte form's field map.
constexpr VarItemRule kBaselineFields[] = {
    VarSeries<&T::baseline_n_start, kDayTime, &T::baseline_n_estimated_start>(482, 526, 11),
    VarSeries<&T::baseline_n_start, kDayTime, &T::baseline_n_estimated_start>(544, 588, 11, 5),
    VarSeries<&T::baseline_n_finish, kDayTime, &T::baseline_n_estimated_finish>(483, 527, 11),
    VarSeries<&T::baseline_n_finish, kDayTime, &T::baseline_n_estimated_finish>(545, 589, 11, 5),
    VarSeries<&T::baseline_n_cost, kEight>(484, 528, 11),
    VarSeries<&T::baseline_n_cost, kEight>(546, 590, 11, 5),
    VarSeries<&T::baseline_n_work, kEight>(485, 529, 11),
    VarSeries<&T::baseline_n_work, kEight>(547, 591, 11, 5),
    VarSeries<&T::baseline_n_duration_unit, kWord>(488, 532, 11),
    VarSeries<&T::baseline_n_duration_unit, kWord>(550, 594, 11, 5),
    VarSeries<&T::baseline_n_fixed_cost, kEight>(489, 533, 11),
    VarSeries<&T::baseline_n_fixed_cost, kEight>(551, 595, 11, 5),
};

constexpr VarItemRule kCurrentFormOwn[] = {
    VarSingle<&T::baseline_work, kEight>(1),
    VarSingle<&T::baseline_cost, kEight>(6),
    VarSingle<&T::name, kText>(14),
    VarSingle<&T::notes_begin, kRange, &T::notes_end>(15),
    VarSingle<&T::wbs, kText>(16),
    VarSingle<&T::baseline_duration, kLong, &T::baseline_estimated_duration>(27),
    VarSingle<&T::baseline_start, kDayTime, &T::baseline_estimated_start>(43),
    VarSingle<&T::baseline_finish, kDayTime, &T::baseline_estimated_finish>(44),
    VarSeries<&T::custom_text, kText>(51, 66, 3),       // custom texts 1-6
    VarSeries<&T::custom_start, kDayTime>(52, 64, 3),   // custom starts 1-5
    VarSeries<&T::custom_finish, kDayTime>(53, 65, 3),  // custom finishes 1-5
    VarSeries<&T::custom_text, kText>(67, 70, 1, 6),    // custom texts 7-10
    VarSeries<&T::custom_number, kEight>(87, 91),       // custom numbers 1-5
    VarSeries<&T::custom_duration, kLong>(103, 105),    // custom durations 1-3
    VarSeries<&T::custom_cost, kEight>(106, 108),       // custom costs 1-3
    VarSingle<&T::contact, kText>(112),
    VarSingle<&T::item_count, kCount>(118),
    VarSingle<&T::baseline_duration_unit, kWord>(179),
    VarSeries<&T::custom_duration_unit, kWord>(183, 185),  // units of custom durations 1-3
    VarSingle<&T::inherited_flag, kByte>(203),
    VarSingle<&T::hyperlink, kHyperlink>(215),
    VarSeries<&T::custom_cost, kEight>(258, 264, 1, 3),          // custom costs 4-10
    VarSeries<&T::custom_date, kDayTime>(265, 274),              // custom dates 1-10
    VarSeries<&T::custom_duration, kLong>(275, 281, 1, 3),       // custom durations 4-10
    VarSeries<&T::custom_start, kDayTime>(282, 290, 2, 5),       // custom starts 6-10
    VarSeries<&T::custom_finish, kDayTime>(283, 291, 2, 5),      // custom finishes 6-10
    VarSeries<&T::custom_number, kEight>(302, 316, 1, 5),        // custom numbers 6-20
    VarSeries<&T::custom_text, kText>(317, 336, 1, 10),          // custom texts 11-30
    VarSeries<&T::custom_duration_unit, kWord>(337, 343, 1, 3),  // units of custom durations 4-10
    VarSeries<&T::outline_code_value, kOutlineValue>(417, 435, 2),

    // Baselines 1-5 from b, 6-10 from b' (kBaselineFields); their durations here.
    VarSeries<&T::baseline_n_duration, kLong, &T::baseline_n_estimated_duration>(487, 531, 11),
    VarSeries<&T::baseline_n_duration, kLong, &T::baseline_n_estimated_duration>(549, 593, 11, 5),

    VarSingle<&T::task_numeric_code, kWord>(1119),
    VarSingle<&T::earned_value_method, kByte>(1122),
    VarSingle<&T::budget_work, kEight>(1171),  // column 312
    VarSingle<&T::budget_cost, kEight>(1172),  // column 311
    VarSingle<&T::baseline_deliverable_start, kDay>(1174),
    VarSingle<&T::baseline_deliverable_finish, kDay>(1175),
    VarSingle<&T::baseline_budget_work, kEight>(1176),  // column 314
    VarSingle<&T::baseline_budget_cost, kEight>(1177),  // column 313

    // Per baseline B = 1-10: b + 7 * (B - 1).
    VarSeries<&T::baseline_n_fixed_cost_accrual, kWord>(1180, 1243, 7),
    VarSeries<&T::baseline_n_deliverable_start, kDay>(1181, 1244, 7),
    VarSeries<&T::baseline_n_deliverable_finish, kDay>(1182, 1245, 7),
    VarSeries<&T::baseline_n_budget_work, kEight>(1183, 1246, 7),
    VarSeries<&T::baseline_n_budget_cost, kEight>(1184, 1247, 7),
};
constexpr auto kCurrentForm = JoinedRules(kCurrentFormOwn, kBaselineFields);
static_assert(TypesAreClaimedOnce(kCurrentForm));

constexpr VarItemRule kOldForm[] = {
    VarSingle<&T::wbs, kText>(0x0A00),
    VarSingle<&T::name, kText>(0x0B00),
    VarSingle<&T::contact, kText>(0x0C00),
    VarSeries<&T::custom_text, kText>(0x0E00, 0x1700, 0x100),           // custom texts 1-10
    VarSeries<&T::custom_start, kDayTime>(0x1800, 0x2A00, 0x200),       // custom starts 1-10
    VarSeries<&T::custom_finish, kDayTime>(0x1900, 0x2B00, 0x200),      // custom finishes 1-10
    VarSeries<&T::custom_number, kEight>(0x2D00, 0x3600, 0x100),        // custom numbers 1-10
    VarSeries<&T::custom_duration, kLong>(0x3700, 0x4900, 0x200),       // custom durations 1-10
    VarSeries<&T::custom_duration_unit, kWord>(0x3800, 0x4A00, 0x200),  // their unit codes
    VarSingle<&T::flag_word_a, kFlagWordA>(0x4D00),
    VarSingle<&T::item_count, kCount>(0x4E00),
    VarSeries<&T::custom_date, kDayTime>(0x5000, 0x5900, 0x100),      // custom dates 1-10
    VarSeries<&T::custom_text, kText>(0x5A00, 0x6D00, 0x100, 10),     // custom texts 11-30
    VarSeries<&T::custom_number, kEight>(0x6E00, 0x7700, 0x100, 10),  // custom numbers 11-20
    VarSeries<&T::outline_code_value, kLong>(0x7B00, 0x8400, 0x100),  // outline codes 1-10
    VarSingle<&T::hyperlink, kHyperlink>(0x8500),
    VarSeries<&T::custom_cost, kEight>(0x8600, 0x8F00, 0x100),  // custom costs 1-10
    VarSingle<&T::notes_begin, kRange, &T::notes_end>(0x9000),
};
static_assert(TypesAreClaimedOnce(kOldForm));

constexpr uint16_t kOldFieldMap = 0xA300;
constexpr uint16_t kTaskFieldTag = 0x0B40;

// The baselines, as in the 12-byte form, but their durations: the value holds its unit code
// after its amount.
constexpr VarItemRule kOldFieldMapDurations[] = {
    VarSeries<&T::baseline_n_duration, kDuration, &T::baseline_n_duration_unit>(487, 531, 11),
    VarSeries<&T::baseline_n_duration, kDuration, &T::baseline_n_duration_unit>(549, 593, 11, 5),
};
constexpr auto kOldFieldMapFields = JoinedRules(kOldFieldMapDurations, kBaselineFields);
static_assert(TypesAreClaimedOnce(kOldFieldMapFields));

// The 8-byte form's items whose document's field map names them by type, where they hold their
// value otherwise than the 12-byte form's (the outline codes' value IDs stand without a tag).
constexpr VarItemRule kOldByType[] = {
    VarSingle<&T::flag_word_a, kFlagWordA>(144),
    VarSeries<&T::outline_code_value, kLong>(417, 435, 2),  // outline codes 1-10
};
static_assert(TypesAreClaimedOnce(kOldByType));

}  // namespace

constexpr VarItemTables kTaskVarItems = {
    {kCurrentForm.data(), static_cast<uint32_t>(kCurrentForm.size())},
    {kOldForm, static_cast<uint32_t>(std::size(kOldForm))},
    {kOldFieldMap, kTaskFieldTag, {kOldFieldMapFields.data(), static_cast<uint32_t>(kOldFieldMapFields.size())}},
    {kOldByType, static_cast<uint32_t>(std::size(kOldByType))},
};

}  // namespace mpp
