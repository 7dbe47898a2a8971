// A task's variable data in both "VarMeta" forms: every item type of the two tables into its
// field, the baseline formulas at their edges, hyperlinks, outline-code value items, and the
// entries that must not reach a task (stale ones, the directory's header, other tasks').
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "filter/tasks/task_record.h"
#include "tests/tasks/var_data_fixtures.h"

namespace {

using namespace mpp;
using namespace mpp::testing::var_data;
using mpp::fixtures::Bytes;

std::string Utf8(const std::optional<std::u16string>& text) {
    if (!text) return "(none)";
    std::string out;
    for (char16_t c : *text) out += c == 0 ? '|' : static_cast<char>(c);
    return out;
}
std::string Num(uint64_t v) { return std::to_string(v); }
// A date-time as day@time.
std::string At(const mpp::DayTime& d) { return Num(d.day) + "@" + Num(d.time); }
std::string Dbl(const void* eight) {
    double d;
    std::memcpy(&d, eight, 8);
    char text[32];
    std::snprintf(text, sizeof text, "%g", d);
    return text;
}
std::vector<uint8_t> F64(double v) { return Bytes().f64(v); }
std::vector<uint8_t> U32(uint32_t v) { return Bytes().u32(v); }
std::vector<uint8_t> U16(uint16_t v) { return Bytes().u16(v); }

// One item and what it must put into the task record, read back as text.
struct ItemCase {
    uint16_t type;
    std::vector<uint8_t> data;
    // Reads back one field, or several joined by spaces when an item fills more than one, so that
    // a single string also covers the day and duration copies.
    std::function<std::string(const TaskRecord&)> field;
    std::string expected;
};

// A task (unique ID 7, ID 1) holding the cases' items, read; each case checked on the record.
void ExpectItems(uint16_t file_id, const std::vector<ItemCase>& cases) {
    // The shape is filled completely before the document opens; items are added to it, not to the
    // open file.
    TaskFileShape shape = OneTask(file_id);
    // The name's code depends on the form: 0x0B00 in the old one, 14 in the new. In the old form
    // it also settles how 0x1A00 is read, so the old-form cases depend on this item.
    shape.var_data.Text(7, file_id == MPP_FILEID_PROJECT2000 ? 0x0B00 : 14, u"task");  // named like every task
    // All items go to one task before a single read, so an item that spills into another case's
    // field is caught as well. Two cases must therefore not fill the same field, as the later one
    // would replace the earlier value.
    for (const ItemCase& c : cases) shape.var_data.Item(7, c.type, c.data);
    TaskDocument doc;
    doc.Open(shape);
    // A failed read ends this helper here, since the record would hold nothing worth comparing.
    ASSERT_TRUE(doc.Read(7));
    // The type is printed in decimal, so old-form code 0x0A00 appears as 2560 in a failure
    // message.
    for (const ItemCase& c : cases) EXPECT_EQ(c.field(doc.task()), c.expected) << "type " << c.type;
}

TEST(TaskVarItems, EveryTypeOfTheNewFormFillsItsField) {
    using T = TaskRecord;
    const std::vector<ItemCase> cases = {
        {1, F64(3060000), [](const T& t) { return Dbl(&t.baseline_work); }, "3.06e+06"},
        {6, F64(100), [](const T& t) { return Dbl(&t.baseline_cost); }, "100"},
        {16, TextData(u"1.2"), [](const T& t) { return Utf8(Text(t.wbs)); }, "1.2|"},
        {27, U32(52800), [](const T& t) { return Num(t.baseline_duration) + " " + Num(t.baseline_estimated_duration); },
         "52800 52800"},
        {43, DateData(5400, 11049),
         [](const T& t) {
             return Num(t.baseline_start.day) + " " + Num(t.baseline_start.time) + " " +
                    Num(t.baseline_estimated_start);
         },
         "11049 5400 11049"},
        {44, DateData(6000, 11018),
         [](const T& t) { return Num(t.baseline_finish.day) + " " + Num(t.baseline_estimated_finish); }, "11018 11018"},
        {51, TextData(u"t1"), [](const T& t) { return Utf8(Text(t.custom_text[0])); }, "t1|"},
        {66, TextData(u"t6"), [](const T& t) { return Utf8(Text(t.custom_text[5])); }, "t6|"},
        {67, TextData(u"t7"), [](const T& t) { return Utf8(Text(t.custom_text[6])); }, "t7|"},
        {70, TextData(u"t10"), [](const T& t) { return Utf8(Text(t.custom_text[9])); }, "t10|"},
        {317, TextData(u"t11"), [](const T& t) { return Utf8(Text(t.custom_text[10])); }, "t11|"},
        {336, TextData(u"t30"), [](const T& t) { return Utf8(Text(t.custom_text[29])); }, "t30|"},
        {52, DateData(5400, 10959), [](const T& t) { return At(t.custom_start[0]); }, "10959@5400"},
        {64, DateData(5400, 10963), [](const T& t) { return At(t.custom_start[4]); }, "10963@5400"},
        {282, DateData(5400, 10964), [](const T& t) { return At(t.custom_start[5]); }, "10964@5400"},
        {290, DateData(5400, 10968), [](const T& t) { return At(t.custom_start[9]); }, "10968@5400"},
        {53, DateData(10200, 8273), [](const T& t) { return At(t.custom_finish[0]); }, "8273@10200"},
        {65, DateData(10200, 8277), [](const T& t) { return At(t.custom_finish[4]); }, "8277@10200"},
        {283, DateData(10200, 8278), [](const T& t) { return At(t.custom_finish[5]); }, "8278@10200"},
        {291, DateData(10200, 8282), [](const T& t) { return At(t.custom_finish[9]); }, "8282@10200"},
        {265, DateData(5400, 10959), [](const T& t) { return At(t.custom_date[0]); }, "10959@5400"},
        {274, DateData(10800, 10968), [](const T& t) { return At(t.custom_date[9]); }, "10968@10800"},
        {87, F64(1.5), [](const T& t) { return Dbl(&t.custom_number[0]); }, "1.5"},
        {91, F64(5), [](const T& t) { return Dbl(&t.custom_number[4]); }, "5"},
        {302, F64(6), [](const T& t) { return Dbl(&t.custom_number[5]); }, "6"},
        {316, F64(-20), [](const T& t) { return Dbl(&t.custom_number[19]); }, "-20"},
        {103, U32(4800), [](const T& t) { return Num(t.custom_duration[0]); }, "4800"},
        {105, U32(14400), [](const T& t) { return Num(t.custom_duration[2]); }, "14400"},
        {275, U32(19200), [](const T& t) { return Num(t.custom_duration[3]); }, "19200"},
        {281, U32(10), [](const T& t) { return Num(t.custom_duration[9]); }, "10"},
        {183, U16(7), [](const T& t) { return Num(t.custom_duration_unit[0]); }, "7"},
        {185, U16(39), [](const T& t) { return Num(t.custom_duration_unit[2]); }, "39"},
        {337, U16(5), [](const T& t) { return Num(t.custom_duration_unit[3]); }, "5"},
        {343, U16(3), [](const T& t) { return Num(t.custom_duration_unit[9]); }, "3"},
        {106, F64(12.5), [](const T& t) { return Dbl(&t.custom_cost[0]); }, "12.5"},
        {108, F64(3), [](const T& t) { return Dbl(&t.custom_cost[2]); }, "3"},
        {258, F64(4), [](const T& t) { return Dbl(&t.custom_cost[3]); }, "4"},
        {264, F64(10), [](const T& t) { return Dbl(&t.custom_cost[9]); }, "10"},
        {112, TextData(u"wade"), [](const T& t) { return Utf8(Text(t.contact)); }, "wade|"},
        {118, Bytes().zeros(36), [](const T& t) { return Num(t.item_count); }, "3"},
        {179, U16(7), [](const T& t) { return Num(t.baseline_duration_unit); }, "7"},
        {203, {1}, [](const T& t) { return Num(t.inherited_flag); }, "1"},
        {1119, U16(273), [](const T& t) { return Num(t.task_numeric_code); }, "273"},
        {1122, {2}, [](const T& t) { return Num(t.earned_value_method); }, "2"},
        {1171, F64(11), [](const T& t) { return Dbl(&t.budget_work); }, "11"},
        {1172, F64(12), [](const T& t) { return Dbl(&t.budget_cost); }, "12"},
        {1176, F64(21), [](const T& t) { return Dbl(&t.baseline_budget_work); }, "21"},
        {1177, F64(22), [](const T& t) { return Dbl(&t.baseline_budget_cost); }, "22"},
        {1174, DateData(480, 9000), [](const T& t) { return Num(t.baseline_deliverable_start); }, "9000"},
        {1175, DateData(1020, 9001), [](const T& t) { return Num(t.baseline_deliverable_finish); }, "9001"},
    };
    ExpectItems(MPP_FILEID_PROJECT2010, cases);
}

// Baselines 1-5 count from 482, 6-10 from 544, 11 types apart; the per-baseline values count from
// 1180, 7 apart. The cases sit at the edges of each formula.
TEST(TaskVarItems, BaselineFormulasAtTheirEdges) {
    using T = TaskRecord;
    const std::vector<ItemCase> cases = {
        {482, DateData(0, 100),
         [](const T& t) { return At(t.baseline_n_start[0]) + " " + Num(t.baseline_n_estimated_start[0]); },
         "100@0 100"},
        {526, DateData(0, 105),
         [](const T& t) { return At(t.baseline_n_start[4]) + " " + Num(t.baseline_n_estimated_start[4]); },
         "105@0 105"},
        {544, DateData(0, 106),
         [](const T& t) { return At(t.baseline_n_start[5]) + " " + Num(t.baseline_n_estimated_start[5]); },
         "106@0 106"},
        {588, DateData(0, 110), [](const T& t) { return At(t.baseline_n_start[9]); }, "110@0"},
        {527, DateData(0, 205),
         [](const T& t) { return At(t.baseline_n_finish[4]) + " " + Num(t.baseline_n_estimated_finish[4]); },
         "205@0 205"},
        {545, DateData(0, 206), [](const T& t) { return At(t.baseline_n_finish[5]); }, "206@0"},
        {589, DateData(0, 210), [](const T& t) { return Num(t.baseline_n_estimated_finish[9]); }, "210"},
        {528, F64(500), [](const T& t) { return Dbl(&t.baseline_n_cost[4]); }, "500"},
        {546, F64(600), [](const T& t) { return Dbl(&t.baseline_n_cost[5]); }, "600"},
        {590, F64(1000), [](const T& t) { return Dbl(&t.baseline_n_cost[9]); }, "1000"},
        {529, F64(5), [](const T& t) { return Dbl(&t.baseline_n_work[4]); }, "5"},
        {547, F64(6), [](const T& t) { return Dbl(&t.baseline_n_work[5]); }, "6"},
        {531, U32(55),
         [](const T& t) { return Num(t.baseline_n_duration[4]) + " " + Num(t.baseline_n_estimated_duration[4]); },
         "55 55"},
        {549, U32(66),
         [](const T& t) { return Num(t.baseline_n_duration[5]) + " " + Num(t.baseline_n_estimated_duration[5]); },
         "66 66"},
        {560, U32(77), [](const T& t) { return Num(t.baseline_n_duration[6]); }, "77"},  // 549 + 11: baseline 7
        {593, U32(1010), [](const T& t) { return Num(t.baseline_n_duration[9]); }, "1010"},
        {532, U16(7), [](const T& t) { return Num(t.baseline_n_duration_unit[4]); }, "7"},
        {550, U16(5), [](const T& t) { return Num(t.baseline_n_duration_unit[5]); }, "5"},
        {533, F64(15), [](const T& t) { return Dbl(&t.baseline_n_fixed_cost[4]); }, "15"},
        {551, F64(16), [](const T& t) { return Dbl(&t.baseline_n_fixed_cost[5]); }, "16"},
        {595, F64(20), [](const T& t) { return Dbl(&t.baseline_n_fixed_cost[9]); }, "20"},
        {1180, U16(1), [](const T& t) { return Num(t.baseline_n_fixed_cost_accrual[0]); }, "1"},
        {1208, U16(2), [](const T& t) { return Num(t.baseline_n_fixed_cost_accrual[4]); }, "2"},
        {1215, U16(3), [](const T& t) { return Num(t.baseline_n_fixed_cost_accrual[5]); }, "3"},
        {1222, U16(3), [](const T& t) { return Num(t.baseline_n_fixed_cost_accrual[6]); }, "3"},  // 1180 + 42
        {1243, U16(2), [](const T& t) { return Num(t.baseline_n_fixed_cost_accrual[9]); }, "2"},
        {1181, DateData(0, 300), [](const T& t) { return Num(t.baseline_n_deliverable_start[0]); }, "300"},
        {1244, DateData(0, 310), [](const T& t) { return Num(t.baseline_n_deliverable_start[9]); }, "310"},
        {1182, DateData(0, 400), [](const T& t) { return Num(t.baseline_n_deliverable_finish[0]); }, "400"},
        {1245, DateData(0, 410), [](const T& t) { return Num(t.baseline_n_deliverable_finish[9]); }, "410"},
        {1183, F64(7), [](const T& t) { return Dbl(&t.baseline_n_budget_work[0]); }, "7"},
        {1246, F64(8), [](const T& t) { return Dbl(&t.baseline_n_budget_work[9]); }, "8"},
        {1184, F64(9), [](const T& t) { return Dbl(&t.baseline_n_budget_cost[0]); }, "9"},
        {1247, F64(10), [](const T& t) { return Dbl(&t.baseline_n_budget_cost[9]); }, "10"},
    };
    ExpectItems(MPP_FILEID_PROJECT2013, cases);
}

TEST(TaskVarItems, EveryCodeOfTheOldFormFillsItsField) {
    using T = TaskRecord;
    const std::vector<ItemCase> cases = {
        {0x0A00, TextData(u"1.1"), [](const T& t) { return Utf8(Text(t.wbs)); }, "1.1|"},
        {0x0C00, TextData(u"wade"), [](const T& t) { return Utf8(Text(t.contact)); }, "wade|"},
        {0x0E00, TextData(u"t1"), [](const T& t) { return Utf8(Text(t.custom_text[0])); }, "t1|"},
        {0x1700, TextData(u"t10"), [](const T& t) { return Utf8(Text(t.custom_text[9])); }, "t10|"},
        {0x5A00, TextData(u"t11"), [](const T& t) { return Utf8(Text(t.custom_text[10])); }, "t11|"},
        {0x6D00, TextData(u"t30"), [](const T& t) { return Utf8(Text(t.custom_text[29])); }, "t30|"},
        {0x1800, DateData(4800, 8273), [](const T& t) { return At(t.custom_start[0]); }, "8273@4800"},
        {0x1A00, DateData(4800, 8274), [](const T& t) { return At(t.custom_start[1]) + " " + Utf8(Text(t.name)); },
         "8274@4800 task|"},
        {0x2A00, DateData(4800, 8282), [](const T& t) { return At(t.custom_start[9]); }, "8282@4800"},
        {0x1900, DateData(10200, 8273), [](const T& t) { return At(t.custom_finish[0]); }, "8273@10200"},
        {0x2B00, DateData(10200, 8282), [](const T& t) { return At(t.custom_finish[9]); }, "8282@10200"},
        {0x2D00, F64(1), [](const T& t) { return Dbl(&t.custom_number[0]); }, "1"},
        {0x3600, F64(10), [](const T& t) { return Dbl(&t.custom_number[9]); }, "10"},
        {0x6E00, F64(11), [](const T& t) { return Dbl(&t.custom_number[10]); }, "11"},
        {0x7700, F64(20), [](const T& t) { return Dbl(&t.custom_number[19]); }, "20"},
        {0x8600, F64(1.25), [](const T& t) { return Dbl(&t.custom_cost[0]); }, "1.25"},
        {0x8F00, F64(10), [](const T& t) { return Dbl(&t.custom_cost[9]); }, "10"},
        {0x3700, U32(4800), [](const T& t) { return Num(t.custom_duration[0]); }, "4800"},
        {0x4900, U32(48000), [](const T& t) { return Num(t.custom_duration[9]); }, "48000"},
        {0x3800, U16(7), [](const T& t) { return Num(t.custom_duration_unit[0]); }, "7"},
        {0x4A00, U16(3), [](const T& t) { return Num(t.custom_duration_unit[9]); }, "3"},
        {0x5000, DateData(4800, 8273), [](const T& t) { return At(t.custom_date[0]); }, "8273@4800"},
        {0x5900, DateData(4800, 8282), [](const T& t) { return At(t.custom_date[9]); }, "8282@4800"},
        {0x4D00, U16(0), [](const T& t) { return Num(t.flag_word_a); }, "524288"},
        {0x4E00, Bytes().zeros(24), [](const T& t) { return Num(t.item_count); }, "2"},
        {0x7B00, U32(1), [](const T& t) { return Num(t.outline_code_value[0]); }, "1"},
        {0x8400, U32(10), [](const T& t) { return Num(t.outline_code_value[9]); }, "10"},
    };
    ExpectItems(MPP_FILEID_PROJECT2000, cases);
}

// The field map (code 0xA300) of the old form: one item holding fields named by the new form's
// types, each value reaching to the next. Baselines 1 and 6 from their two formulas; a duration
// with its unit in its value, or beside it under its own type; fields of another kind's tag, of
// types not read, or whose value lies outside the item, passed over.
Bytes FieldMap(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& fields) {
    const uint32_t header = 8 + 8 * static_cast<uint32_t>(fields.size());
    uint32_t length = header;
    for (const auto& f : fields) length += static_cast<uint32_t>(f.second.size());
    Bytes b;
    b.u32(length).u32(static_cast<uint32_t>(fields.size()));
    uint32_t at = header;
    for (const auto& f : fields) {
        b.u32(f.first).u32(at);
        at += static_cast<uint32_t>(f.second.size());
    }
    for (const auto& f : fields) b.raw(f.second);
    return b;
}

TEST(TaskVarItems, TheOldFormsFieldMapHoldsTheBaselines) {
    using T = TaskRecord;
    constexpr uint32_t kTask = 0x0B400000, kResource = 0x0C400000;
    const Bytes map = FieldMap({
        {kTask | 482, DateData(4800, 11050)},                // baseline 1 start
        {kTask | 483, DateData(10200, 11051)},               // baseline 1 finish
        {kTask | 484, F64(20000)},                           // baseline 1 cost
        {kTask | 485, F64(2880000)},                         // baseline 1 work
        {kTask | 487, Bytes().u32(57600).u16(7).u16(0x63)},  // baseline 1 duration, days
        {kTask | 544, DateData(4800, 11060)},                // baseline 6 start
        {kTask | 549, U32(4800)},                            // baseline 6 duration
        {kTask | 550, U16(5)},                               // its unit, apart: hours
        {kTask | 595, F64(12.5)},                            // baseline 10 fixed cost
        {kResource | 484, F64(99)},                          // another kind's field
        {kTask | 1119, U16(3)},                              // a type the map does not read
    });
    struct Case {
        std::function<std::string(const TaskRecord&)> field;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {[](const T& t) {
             return Num(t.baseline_n_start[0].day) + "T" + Num(t.baseline_n_start[0].time) + " " +
                    Num(t.baseline_n_finish[0].day) + "T" + Num(t.baseline_n_finish[0].time) + " " +
                    Dbl(&t.baseline_n_cost[0]) + " " + Dbl(&t.baseline_n_work[0]) + " " +
                    Num(t.baseline_n_duration[0]) + " " + Num(t.baseline_n_duration_unit[0]);
         },
         "11050T4800 11051T10200 20000 2.88e+06 57600 7"},
        {[](const T& t) {
             return Num(t.baseline_n_start[5].day) + " " + Num(t.baseline_n_duration[5]) + " " +
                    Num(t.baseline_n_duration_unit[5]) + " " + Dbl(&t.baseline_n_fixed_cost[9]);
         },
         "11060 4800 5 12.5"},
        {[](const T& t) { return Dbl(&t.baseline_n_cost[5]) + " " + Num(t.task_numeric_code); }, "0 0"},
    };
    TaskFileShape shape = OneTask(MPP_FILEID_PROJECT2000);
    shape.var_data.Text(7, 0x0B00, u"task").Item(7, 0xA300, map);
    TaskDocument doc;
    doc.Open(shape);
    ASSERT_TRUE(doc.Read(7));
    for (const Case& c : cases) EXPECT_EQ(c.field(doc.task()), c.expected);
}

TEST(TaskVarItems, AFieldMapWhoseValuesLieOutsideItIsNotRead) {
    // Two fields of which the second's value would start past the item's end, and a count larger
    // than the item can hold.
    Bytes map;
    map.u32(32).u32(2).u32(0x0B400000 | 484).u32(24).u32(0x0B400000 | 495).u32(400).f64(7);
    Bytes overcounted;
    overcounted.u32(16).u32(1000).u32(0x0B400000 | 484).u32(16);
    for (const Bytes* item : {&map, &overcounted}) {
        TaskFileShape shape = OneTask(MPP_FILEID_PROJECT2000);
        shape.var_data.Text(7, 0x0B00, u"task").Item(7, 0xA300, *item);
        TaskDocument doc;
        doc.Open(shape);
        ASSERT_TRUE(doc.Read(7));
        EXPECT_EQ(Dbl(&doc.task().baseline_n_cost[0]), item == &map ? "7" : "0");
        EXPECT_EQ(Dbl(&doc.task().baseline_n_cost[1]), "0");
    }
}

// Texts, numbers and dates whose data is shorter than what the form reads, or whose text runs
// past "Var2Data", leave their fields as they were.
TEST(TaskVarItems, ItemsTooShortForTheirFormAreNotRead) {
    TaskFileShape shape = OneTask(MPP_FILEID_PROJECT2010);
    shape.var_data
        .Item(7, 87, U32(1))                                                   // a number of 4 bytes
        .Item(7, 265, U16(9))                                                  // a date without its day
        .Item(7, 103, U16(600))                                                // a duration of 2 bytes
        .Entry(7, 14, 0xFFFFF0);                                               // a name outside the stream
    const uint32_t past = shape.var_data.Raw(Bytes().u32(400).utf16(u"cut"));  // says 400 bytes
    shape.var_data.Entry(7, 16, past);
    TaskDocument doc;
    doc.Open(shape);
    ASSERT_TRUE(doc.Read(7));
    EXPECT_EQ(Dbl(&doc.task().custom_number[0]), "0");
    EXPECT_EQ(doc.task().custom_date[0].day, 0);
    EXPECT_EQ(doc.task().custom_duration[0], 0u);
    EXPECT_EQ(Text(doc.task().name), std::nullopt);
    EXPECT_EQ(Text(doc.task().wbs), std::nullopt);
}

TEST(TaskVarItems, ASecondNameReplacesTheFirst) {
    TaskFileShape shape = OneTask(MPP_FILEID_PROJECT2010);
    shape.var_data.Text(7, 14, u"first").Text(7, 14, u"second");
    TaskDocument doc;
    doc.Open(shape);
    ASSERT_TRUE(doc.Read(7));
    EXPECT_EQ(Text(doc.task().name), std::u16string(u"second\0", 7));
}

// Hyperlink data: its u32 size and 8 bytes, then three parts of a u32 length L, the u32 kind, 4
// bytes not used and L bytes of text (text, address, sub-address); a part of length 0 leaves its
// text empty.
std::vector<uint8_t> Hyperlink(std::u16string_view text, std::u16string_view address, std::u16string_view sub) {
    Bytes b;
    b.u32(0).u32(0).u32(0);
    uint32_t kind = 0;
    for (std::u16string_view part : {text, address, sub}) {
        const uint32_t length = part.empty() ? 0 : static_cast<uint32_t>(2 * (part.size() + 1));
        b.u32(length).u32(kind++).u32(12);
        if (length != 0) b.utf16(part);
    }
    return b.put_u32_at(0, static_cast<uint32_t>(b.size()));
}

TEST(TaskVarItems, HyperlinksOfBothForms) {
    struct Case {
        const char* name;
        uint16_t file_id;
        uint16_t type;
        std::vector<uint8_t> data;
        std::string text, address, sub_address;
    };
    const Case cases[] = {
        {"three parts", MPP_FILEID_PROJECT2010, 215, Hyperlink(u"Home", u"a.htm", u"b"), "Home|", "a.htm|", "b|"},
        {"no text", MPP_FILEID_PROJECT2007, 215, Hyperlink(u"", u"a.htm", u"b"), "(none)", "a.htm|", "b|"},
        {"no sub-address", MPP_FILEID_PROJECT2013, 215, Hyperlink(u"x", u"a.htm", u""), "x|", "a.htm|", "(none)"},
        {"old form", MPP_FILEID_PROJECT2000, 0x8500, Hyperlink(u"x", u"y", u"z"), "x|", "y|", "z|"},
        // The second part says it is longer than the item: it and the third are not read.
        {"a part past the item", MPP_FILEID_PROJECT2010, 215, Bytes(Hyperlink(u"x", u"", u"")).put_u32_at(12 + 16, 400),
         "x|", "(none)", "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskFileShape shape = OneTask(c.file_id);
        shape.var_data.Item(7, c.type, c.data).Text(9, c.type, u"another task's");
        TaskDocument doc;
        doc.Open(shape);
        ASSERT_TRUE(doc.Read(7));
        const HyperlinkTexts& h = doc.task().hyperlink;
        EXPECT_EQ(Utf8(Text(h.text)), c.text);
        EXPECT_EQ(Utf8(Text(h.address)), c.address);
        EXPECT_EQ(Utf8(Text(h.sub_address)), c.sub_address);
    }
}

TEST(TaskVarItems, OutlineCodeValuesOnlyFromValueTags) {
    // u16 tag, u32 value ID, then 20 bytes that are not read.
    auto item = [](uint16_t tag, uint32_t value_id) { return Bytes().u16(tag).u32(value_id).zeros(20); };
    TaskFileShape shape = OneTask(MPP_FILEID_PROJECT2010);
    shape.var_data
        .Item(7, 417, item(0x0701, 11))   // code 1
        .Item(7, 419, item(0x0401, 12))   // code 2, as Project 2013 writes it
        .Item(7, 421, item(0x0601, 13))   // code 3: not a value tag
        .Item(7, 435, item(0x0701, 20));  // code 10
    TaskDocument doc;
    doc.Open(shape);
    ASSERT_TRUE(doc.Read(7));
    const uint32_t* v = doc.task().outline_code_value;
    EXPECT_EQ(std::vector<uint32_t>(v, v + 10), (std::vector<uint32_t>{11, 12, 0, 0, 0, 0, 0, 0, 0, 20}));
}

TEST(TaskVarItems, TheNotesRangeIsTheItemsData) {
    TaskFileShape shape = OneTask(MPP_FILEID_PROJECT2010);
    shape.var_data.Text(7, 14, u"a");               // at 4, 8 bytes with its size word
    shape.var_data.Item(7, 15, Bytes().zeros(50));  // at 12: data from 16 to 66
    TaskDocument doc;
    doc.Open(shape);
    ASSERT_TRUE(doc.Read(7));
    EXPECT_EQ(doc.task().notes_begin, 16u);
    EXPECT_EQ(doc.task().notes_end, 66u);
}

// ---- Which entries reach a task ------------------------------------------------------------------

// Tasks with unique IDs 7 and 8 (IDs 1 and 2) and the project summary task (unique ID 0).
TaskFileShape ThreeTasks(uint16_t file_id) {
    TaskFileShape shape = OneTask(file_id);
    // TaskSlot takes the unique ID before the ID; the other two tasks come from OneTask.
    shape.slots.push_back(TaskSlot(file_id, 8, 2));
    return shape;
}

TEST(TaskVarEntries, StaleEntriesPastTheCountReachNoTask) {
    for (uint16_t file_id : {MPP_FILEID_PROJECT2000, MPP_FILEID_PROJECT2013}) {
        SCOPED_TRACE(file_id);
        const bool old_form = file_id == MPP_FILEID_PROJECT2000;
        const uint16_t name = old_form ? 0x0B00 : 14, wbs = old_form ? 0x0A00 : 16;
        TaskFileShape shape = ThreeTasks(file_id);
        shape.var_data.Text(0, name, u"project")
            .Text(8, name, u"eight")
            .Stale(8, wbs, TextData(u"stale wbs"))  // right after 8's run
            .Stale(7, name, TextData(u"deleted"))   // 7 has nothing counted
            .Stale(0, wbs, TextData(u"stale"));
        TaskDocument doc;
        doc.Open(shape);
        ASSERT_TRUE(doc.Read(8));
        EXPECT_EQ(Utf8(Text(doc.task().name)), "eight|");
        EXPECT_EQ(Text(doc.task().wbs), std::nullopt);
        ASSERT_TRUE(doc.Read(7));
        EXPECT_EQ(Text(doc.task().name), std::nullopt);
        ASSERT_TRUE(doc.Read(0));
        EXPECT_EQ(Utf8(Text(doc.task().name)), "project|");
        EXPECT_EQ(Text(doc.task().wbs), std::nullopt);
    }
}

// The header's fourth word is 0 and its sixth the "Var2Data" size: read as an entry, it would give
// the summary task an item of the type that size names (here 332, custom text 26, pointing at the
// first item).
TEST(TaskVarEntries, TheHeaderIsNotReadAsAnEntryOfTheSummaryTask) {
    TaskFileShape shape = ThreeTasks(MPP_FILEID_PROJECT2010);
    // The name is the first item stored, the one a misread header would point at. The loop below
    // then pads the data to 332 bytes, so that the size word equals a valid item type.
    shape.var_data.Text(0, 14, u"project");
    while (shape.var_data.Data().size() < 332) shape.var_data.Raw({0});
    TaskDocument doc;
    doc.Open(shape);
    ASSERT_TRUE(doc.Read(0));
    EXPECT_EQ(Utf8(Text(doc.task().name)), "project|");
    // Type 332 is custom text 26: 332 - 317 = 15 past custom text 11, which is index 10 + 15 = 25.
    EXPECT_EQ(Text(doc.task().custom_text[25]), std::nullopt);
    // Read again (as for every blank row): the same.
    ASSERT_TRUE(doc.Read(0));
    // A second read of the same task must find the name again, so the search may not depend on a
    // position left behind by the first.
    EXPECT_EQ(Utf8(Text(doc.task().name)), "project|");
}

TEST(TaskVarEntries, OnlyTheTasksOwnRunIsRead) {
    TaskFileShape shape = ThreeTasks(MPP_FILEID_PROJECT2010);
    // The entries for 7 stand on both sides of the one for 8. In the new form the run ends at the
    // first entry of another task, so the WBS in the second group is left out.
    shape.var_data.Text(7, 14, u"seven").Text(8, 14, u"eight").Text(7, 16, u"later run");
    TaskDocument doc;
    doc.Open(shape);
    ASSERT_TRUE(doc.Read(7));
    EXPECT_EQ(Utf8(Text(doc.task().name)), "seven|");
    EXPECT_EQ(Text(doc.task().wbs), std::nullopt);
}

// The entries of one task lie together: a later run under the same low half belongs to another
// task (one whose unique ID differs above the low half) and is not read.
TEST(TaskVarEntries, TheOldFormMatchesTheLowHalfOfTheUniqueIdInItsFirstRun) {
    TaskFileShape shape = ThreeTasks(MPP_FILEID_PROJECT2000);
    shape.slots = {TaskSlot(shape.file_id, 0x10007, 1), TaskSlot(shape.file_id, 8, 2)};
    shape.var_data.Text(7, 0x0B00, u"seven")
        .Text(7, 0x0A00, u"1.7")
        .Text(8, 0x0B00, u"eight")
        .Text(7, 0x0C00, u"later run");
    TaskDocument doc;
    doc.Open(shape);
    ASSERT_TRUE(doc.Read(0x10007));
    EXPECT_EQ(Utf8(Text(doc.task().name)), "seven|");
    EXPECT_EQ(Utf8(Text(doc.task().wbs)), "1.7|");
    EXPECT_EQ(Text(doc.task().contact), std::nullopt);
}

// Microsoft Project names tasks with 0x0B00 and writes custom start 2 as 0x1A00; files whose
// directory has no 0x0B00 at all (Project 2010 saving a 2010-format project in this format) number
// every code 0x0F00 higher, the names 0x1A00, text 1 0x1D00 (custom finish 3 where codes are not
// shifted).
TEST(TaskVarEntries, OldFormCodesOfADirectoryWithoutNameCode0B00Are0F00Higher) {
    struct Case {
        const char* name;
        bool names_at_0b00;
        std::string name_of_7;
        uint16_t start2_of_7;
        std::string text1_of_7;
        uint16_t finish3_of_7;
    };
    const Case cases[] = {
        {"names at 0x0B00", true, "(none)", 8274, "(none)", 8300},
        {"names at 0x1A00", false, "x|", 0, "t1|", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskFileShape shape = ThreeTasks(MPP_FILEID_PROJECT2000);
        if (c.names_at_0b00) {
            shape.var_data.Text(8, 0x0B00, u"eight").Item(7, 0x1A00, DateData(4800, 8274));
            shape.var_data.Item(7, 0x1D00, DateData(4800, 8300));
        } else {
            shape.var_data.Text(8, 0x1A00, u"eight").Item(7, 0x1A00, TextData(u"x"));
            shape.var_data.Item(7, 0x1D00, TextData(u"t1")).Item(7, 0x0E00, TextData(u"below the shift"));
        }
        TaskDocument doc;
        doc.Open(shape);
        ASSERT_TRUE(doc.Read(7));
        EXPECT_EQ(Utf8(Text(doc.task().name)), c.name_of_7);
        EXPECT_EQ(doc.task().custom_start[1].day, c.start2_of_7);
        EXPECT_EQ(Utf8(Text(doc.task().custom_text[0])), c.text1_of_7);
        EXPECT_EQ(doc.task().custom_finish[2].day, c.finish3_of_7);
        ASSERT_TRUE(doc.Read(8));
        EXPECT_EQ(Utf8(Text(doc.task().name)), "eight|");
    }
}

// The 8-byte form's codes name the fields that the document's field map gives them ("Props"):
// most saves name their tasks with 0x0B00 and give custom start 2 0x1A00, those of the 206-byte
// task records number the same fields 15 codes higher and give the codes below new fields. A
// document without a map reads the codes of most saves (unless it has no name code 0x0B00, as
// above). The notes (0x9000 there) come through either way.
TEST(TaskVarEntries, OldFormCodesNameTheFieldsOfTheDocumentsFieldMap) {
    using mpp::testing::FieldMapEntry;
    constexpr uint32_t kTask = 0x0B400000;
    struct Item {
        uint16_t code;
        std::vector<uint8_t> data;
    };
    struct Case {
        const char* name;
        std::vector<FieldMapEntry> map;  // empty: no "Props"
        std::vector<Item> items;
        std::string name_text, text1;
        uint16_t start2;
        uint32_t baseline_duration;
    };
    const std::vector<Item> usual = {{0x0B00, TextData(u"Name")},
                                     {0x0E00, TextData(u"one")},
                                     {0x1A00, DateData(4800, 8274)},
                                     {0x9000, TextData(u"{rtf}")}};
    const Case cases[] = {
        {"no map", {}, usual, "Name|", "one|", 8274, 0},
        {"the usual codes",
         {{kTask | 14, 0xFFFF, 0, 0x0B},
          {kTask | 51, 0xFFFF, 0, 0x0E},
          {kTask | 55, 0xFFFF, 0, 0x1A},
          {kTask | 15, 0xFFFF, 0, 0x90}},
         usual,
         "Name|",
         "one|",
         8274,
         0},
        {"codes 15 higher",
         {{kTask | 27, 0xFFFF, 0, 0x07},
          {kTask | 0xCA, 0xFFFF, 0, 0x0B},
          {kTask | 14, 0xFFFF, 0, 0x1A},
          {kTask | 51, 0xFFFF, 0, 0x1D},
          {kTask | 15, 0xFFFF, 0, 0x9F}},
         {{0x0700, U32(4800)},
          {0x0B00, TextData(u"not the name")},
          {0x1A00, TextData(u"Name")},
          {0x1D00, TextData(u"one")},
          {0x9F00, TextData(u"{rtf}")}},
         "Name|",
         "one|",
         0,
         4800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskFileShape shape = OneTask(MPP_FILEID_PROJECT2000);
        for (const Item& item : c.items) shape.var_data.Item(7, item.code, item.data);
        if (!c.map.empty())
            shape.storages.push_back(fixtures::Stream("Props", mpp::testing::FieldMapProps(0x03000014, c.map)));
        TaskDocument doc;
        doc.Open(shape);
        ASSERT_TRUE(doc.Read(7));
        EXPECT_EQ(Utf8(Text(doc.task().name)), c.name_text);
        EXPECT_EQ(Utf8(Text(doc.task().custom_text[0])), c.text1);
        EXPECT_EQ(doc.task().custom_start[1].day, c.start2);
        EXPECT_EQ(doc.task().baseline_duration, c.baseline_duration);
        EXPECT_NE(doc.task().notes_begin, 0u);
        EXPECT_EQ(doc.task().notes_end - doc.task().notes_begin, 12u);  // "{rtf}" and its 0 unit
    }
}

TEST(TaskVarEntries, TheFixFixLayoutHasNoVarMeta) {
    mpp::testing::Harness h;
    ASSERT_EQ(h.Open(mpp::testing::ProjectFile(MPP_FILEID_PROJECT98, {}), MPP_FILEID_PROJECT98), 0);
    EXPECT_TRUE(h.Guard([&] { ReadTaskVarData(0, h.ps()); }));
    EXPECT_EQ(mpp::StateOf<mpp::TaskRecord>(h.ps()).name.handle, 0u);
}

}  // namespace
