// The column-table engine: a column's rule in each layout, the element a run's column shows, the
// condition that writes a column empty, and what the table gives each column: its type of value
// and kind in each layout, its name, and each format's columns in order.
#include "filter/values/column_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/filter/harness.h"

namespace {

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

// Names 100, 101-103, 200 and 300; column 4 is in the 2007 format and later only, column 5 in
// the FixedMeta layout's formats.
constexpr mpp::Column<Row> kLines[] = {
    {0, 0, 100, 4, mpp::kAllFormats, mpp::Series<&Record::digits>(mpp::ColumnWriter<Row>{&Digit, kNumber}, 0)},
    {1, 3, 101, 3, mpp::kAllFormats, mpp::Series<&Record::digits>(mpp::ColumnWriter<Row>{&Digit, kNumber}, 2)},
    {4, 4, 200, 5, mpp::kFrom2007, mpp::In(mpp::Writes(mpp::ColumnWriter<Row>{&FixFixOnly, kText}), kFixFix)},
    {4, 4, 200, 1, mpp::kFrom2007, mpp::In(mpp::Writes(mpp::ColumnWriter<Row>{&FixedMetaOnly, kDate}), kFixedMeta)},
    {5, 5, 300, 15, mpp::kFixedMetaFormats, mpp::When(mpp::Writes(&kMarked), 1)},  // empty where condition 1 holds
};
constexpr auto kTable = mpp::MakeColumnTable<mpp::ColumnsOf(kLines)>(kLines);
constexpr mpp::KindColumns kView = kTable.View();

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

TEST(ColumnRules, EachColumnsFactsFromItsLine) {
    static_assert(kView.columns == 6);
    struct Expected {
        mpp::ColumnType fixfix_type, fixed_meta_type;
        mpp::FieldKind fixfix_kind, fixed_meta_kind;
        uint32_t name;
    };
    const Expected expected[] = {{kNumber, kNumber, 4, 4, 100}, {kNumber, kNumber, 3, 3, 101},
                                 {kNumber, kNumber, 3, 3, 102}, {kNumber, kNumber, 3, 3, 103},
                                 {kText, kDate, 5, 1, 200},     {kFlag, kFlag, 15, 15, 300}};
    for (uint32_t column = 0; column < std::size(expected); ++column) {
        SCOPED_TRACE(testing::Message() << "column " << column);
        EXPECT_EQ(kView.types[0][column], expected[column].fixfix_type);
        EXPECT_EQ(kView.types[1][column], expected[column].fixed_meta_type);
        EXPECT_EQ(kView.kinds[0][column], expected[column].fixfix_kind);
        EXPECT_EQ(kView.kinds[1][column], expected[column].fixed_meta_kind);
        EXPECT_EQ(kView.names[column], expected[column].name);
    }
}

TEST(ColumnRules, EachFormatHasItsColumnsInOrder) {
    // By format: Project 98, FileId 1224, 2002, 2007, 2010, 2013.
    const std::vector<uint16_t> expected[mpp::kFormatCount] = {
        {0, 1, 2, 3}, {0, 1, 2, 3, 5}, {0, 1, 2, 3}, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5},
    };
    for (uint32_t f = 0; f < mpp::kFormatCount; ++f)
        EXPECT_EQ(std::vector<uint16_t>(kView.order[f], kView.order[f] + kView.count[f]), expected[f])
            << "FileId " << mpp::kFormatFileIds[f];
}

}  // namespace
