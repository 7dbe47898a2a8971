// The column-rule engine: a column's rule in each layout, the element a run's column shows, the
// condition that writes a column empty, and the type of value each column holds.
#include "filter/values/column_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/filter/harness.h"

namespace {

using mpp::ColumnRule;
using enum mpp::RuleLayout;
using enum mpp::ColumnType;

struct Record {
    uint8_t digits[6];
};

struct Row {
    const Record& record;
    bool empty_marked;  // the row on which condition 1 holds

    bool WrittenEmpty(uint8_t when) const { return when == 1 && empty_marked; }
};

void Put(char c, ProcState* ps) {
    mpp::out::FieldBegin(ps);
    mpp::out::Char(ps, static_cast<uint8_t>(c));
}

void Digit(const Row& row, uint32_t k, ProcState* ps) { Put(static_cast<char>('0' + row.record.digits[k]), ps); }
void FixFixOnly(const Row&, uint32_t, ProcState* ps) { Put('F', ps); }
void FixedMetaOnly(const Row&, uint32_t, ProcState* ps) { Put('M', ps); }
void Marked(const Row&, uint32_t, ProcState* ps) { Put('x', ps); }

// A writer declared with its type, as a table may name it.
constexpr mpp::ColumnWriter<Row> kMarked{&Marked, kFlag};

constexpr ColumnRule<Row> kRules[] = {
    {0, 0, kBoth, 0, 0, {&Digit, kNumber}},       // element 0
    {1, 3, kBoth, 2, 0, {&Digit, kNumber}},       // elements 2, 3, 4
    {4, 4, kFixFix, 0, 0, {&FixFixOnly, kText}},  // one column, a rule per layout
    {4, 4, kFixedMeta, 0, 0, {&FixedMetaOnly, kDate}},
    {5, 5, kBoth, 0, 1, &kMarked},  // empty where condition 1 holds
};
constexpr auto kTable = mpp::MakeColumnRules<6>(kRules);

class Fields : public mpp::host::OutputSink {
public:
    std::string got;
    void Char(uint32_t c) override { got += static_cast<char>(c); }
    void FieldBegin() override { got += "|"; }
};

TEST(ColumnRules, EachColumnByItsRuleInTheLayout) {
    struct Case {
        bool fixed_meta, empty_marked;
        std::string written;
    };
    const Record record{{1, 9, 2, 3, 4, 9}};
    for (const Case& c : {Case{false, false, "|1|2|3|4|F|x"}, Case{true, false, "|1|2|3|4|M|x"},
                          Case{false, true, "|1|2|3|4|F|"}, Case{true, true, "|1|2|3|4|M|"}}) {
        mpp::testing::Harness h;
        Fields sink;
        h.session().sink = &sink;
        const Row row{record, c.empty_marked};
        for (uint32_t column = 0; column < 6; ++column) kTable.Write(column, c.fixed_meta, row, h.ps());
        EXPECT_EQ(sink.got, c.written) << "FixedMeta " << c.fixed_meta << ", marked " << c.empty_marked;
    }
}

TEST(ColumnRules, EachColumnHasItsRulesTypeInTheLayout) {
    // By column: the FixFix type, the FixedMeta type; column 6 lies beyond the table.
    const mpp::ColumnType expected[][2] = {{kNumber, kNumber}, {kNumber, kNumber}, {kNumber, kNumber},
                                           {kNumber, kNumber}, {kText, kDate},     {kFlag, kFlag},
                                           {kText, kText}};
    for (uint32_t column = 0; column < std::size(expected); ++column) {
        EXPECT_EQ(kTable.Type(column, false), expected[column][0]) << "column " << column;
        EXPECT_EQ(kTable.Type(column, true), expected[column][1]) << "column " << column;
    }
}

}  // namespace
