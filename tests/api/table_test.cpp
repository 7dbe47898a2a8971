// A table kept column by column gives back every cell as it was added: the typed value, the
// text (made again from the value, or kept where it says more), the marks, rows shorter and
// longer than the others.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "mppfilter/mppfilter.h"

namespace {

using mppfilter::Cell;
using mppfilter::CellType;
using mppfilter::DateTime;
using mppfilter::Duration;

// Nothing checks that value fits type, so the caller must pass the alternative that belongs to it.
// That is why the integer cases spell out int64_t. bare marks a text that is just the number, and
// number holds the plain literal where the text dresses it up, as "1234.5" for "£1,234.50".
Cell Make(CellType type, std::string text, decltype(Cell::value) value = {}, bool bare = false, std::string number = {},
          bool missing = false) {
    Cell cell;
    cell.type = type;
    cell.text = std::move(text);
    cell.value = std::move(value);
    cell.bare_number = bare;
    cell.number = std::move(number);
    cell.missing = missing;
    return cell;
}

// Takes the parts as they are, without checking the calendar, so that cases such as 30 February of
// year 0 can be built.
DateTime At(int32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, bool has_time) {
    return DateTime{.year = year, .month = month, .day = day, .hour = hour, .minute = minute, .has_time = has_time};
}

// Compares field by field, so that a failure names the part that was lost. Durations need a branch
// of their own because a NaN in hours would make a plain comparison of equal cells fail.
void ExpectSame(const Cell& got, const Cell& want) {
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.bare_number, want.bare_number);
    EXPECT_EQ(got.number, want.number);
    EXPECT_EQ(got.missing, want.missing);
    // NaN hours (a material's work) compare by their bits.
    if (want.type == CellType::kDuration) {
        const Duration& a = got.duration();
        const Duration& b = want.duration();
        EXPECT_EQ(a.amount, b.amount);
        EXPECT_EQ(a.unit, b.unit);
        // Both must be NaN or neither. NaN equals nothing, itself included, so the hours are
        // compared as numbers only when the wanted ones are a number.
        EXPECT_EQ(std::isnan(a.hours), std::isnan(b.hours));
        if (!std::isnan(b.hours)) {
            EXPECT_EQ(a.hours, b.hours);
        }
        EXPECT_EQ(a.estimated, b.estimated);
        EXPECT_EQ(a.elapsed, b.elapsed);
    } else {
        EXPECT_TRUE(got.value == want.value);
    }
}

// The cells of one column, row after row: the values whose text is made again and those whose
// text says more, in one column as a file mixes them.
const std::vector<Cell>& Cases() {
    // The order matters: TypedArraysHoldTheValues picks rows by number, counted from 0, so row 4
    // is "50%", row 12 the first date and row 24 the flag "Yes". A case put in the middle shifts
    // those numbers. The vector is static, so the reference handed out stays valid for the whole
    // run.
    static const std::vector<Cell> cases = {
        Make(CellType::kEmpty, ""),
        Make(CellType::kEmpty, "NA", {}, false, "", true),
        Make(CellType::kInteger, "12", int64_t{12}, true),
        Make(CellType::kInteger, "-7", int64_t{-7}, true),
        Make(CellType::kInteger, "50%", int64_t{50}),
        Make(CellType::kInteger, "9223372036854775807", std::numeric_limits<int64_t>::max(), true),
        Make(CellType::kReal, "0.5", 0.5, true),
        Make(CellType::kReal, "£1,234.50", 1234.5, false, "1234.5"),
        Make(CellType::kReal, "$0.10", 0.1, false, "0.1000"),  // a literal of its own
        Make(CellType::kReal, "40.00/hr", 40.0),
        Make(CellType::kText, "Lay the foundations"),
        Make(CellType::kText, ""),  // a text that is empty (no rendering of a value)
        Make(CellType::kDateTime, "2011-07-06T08:00", At(2011, 7, 6, 8, 0, true)),
        Make(CellType::kDateTime, "2011-07-06T00:00", At(2011, 7, 6, 0, 0, true)),
        Make(CellType::kDateTime, "1899-12-30", At(1899, 12, 30, 0, 0, false)),
        Make(CellType::kDateTime, "Mon 06/07/11", At(2011, 7, 6, 17, 0, true)),  // a text of its own
        Make(CellType::kDateTime, "0000-02-30", At(0, 2, 30, 0, 0, false)),      // no such day
        Make(CellType::kDateTime, "far", At(2000000000, 1, 1, 0, 0, false)),
        Make(CellType::kDuration, "8 hrs", Duration{8, "hrs", 8, false, false}),
        Make(CellType::kDuration, "2 edays?", Duration{2, "edays", 48, true, true}),
        Make(CellType::kDuration, "0 hrs", Duration{0.00038, "hrs", 0.00038, false, false}),
        Make(CellType::kDuration, "1.5 days", Duration{1.5, "days", 12, false, false}),
        Make(CellType::kDuration, "10 metre", Duration{10, "metre", std::nan(""), false, false}),
        Make(CellType::kDuration, "1,000", Duration{1000, "", std::nan(""), false, false}, false, "1000"),
        Make(CellType::kFlag, "Yes", true),
        Make(CellType::kFlag, "No", false),
        Make(CellType::kText, "NA"),  // the word, read without the value forms
    };
    return cases;
}

TEST(ColumnTable, EveryCellComesBackAsItWasAdded) {
    mppfilter::Table table;
    // The second column holds the same plain integer in each row, so the mixed column is tested
    // beside a uniform one and both must keep the same number of rows.
    for (const Cell& cell : Cases()) table.AddRow({{cell, Make(CellType::kInteger, "1", int64_t{1}, true)}});
    ASSERT_EQ(table.size(), Cases().size());
    ASSERT_EQ(table.columns().size(), 2u);
    for (size_t r = 0; r < Cases().size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r) + ": " + Cases()[r].text);
        const mppfilter::Row row = table.row(r);
        ASSERT_EQ(row.cells.size(), 2u);
        ExpectSame(row.cells[0], Cases()[r]);
        // The text is also read straight from the column, without a Row being put together, and
        // has to agree with the cell's.
        EXPECT_EQ(table.columns()[0].text(r), Cases()[r].text);
    }
}

TEST(ColumnTable, TypedArraysHoldTheValues) {
    mppfilter::Table table;
    for (const Cell& cell : Cases()) table.AddRow({{cell}});
    // One column holds cells of several types. Its accessors take the table's row number, not a
    // position among the cells of one type, so the fifth row's integer is asked for as 4.
    const mppfilter::ColumnCells& cells = table.columns()[0];
    EXPECT_EQ(cells.integer(4), 50);
    EXPECT_EQ(cells.real(7), 1234.5);
    // Milliseconds from 1970-01-01: 15161 days of 86400000 and 8 hours more.
    EXPECT_EQ(cells.milliseconds(12), int64_t{1309939200000});   // 2011-07-06T08:00
    // Days before 1970 count backwards: 25569 days give the negative value. The cell has no time
    // of day, so it stands for midnight.
    EXPECT_EQ(cells.milliseconds(14), int64_t{-2209161600000});  // 1899-12-30
    // The case is 2 elapsed days of 24 hours each, so the array holds 48 and not the amount 2.
    EXPECT_EQ(cells.hours(19), 48);
    EXPECT_TRUE(cells.flag(24));
    EXPECT_TRUE(cells.missing(1));
}

TEST(ColumnTable, RowsShorterAndLongerThanTheOthersKeepTheirWidth) {
    mppfilter::Table table;
    // Only two columns are declared. The third has to come from the longest row added below.
    table.section.columns = {{"A", CellType::kInteger}, {"B", CellType::kText}};
    const Cell one = Make(CellType::kInteger, "1", int64_t{1}, true);
    const Cell text = Make(CellType::kText, "x");
    table.AddRow({{one}});
    // Adds a third column after row 0 is already stored, so row 0 must read as absent there, just
    // as it does in column B, which it never filled.
    table.AddRow({{one, text, text}});
    // A row without cells still counts as a row: the size becomes 3 and the last row has width 0.
    table.AddRow({});
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.columns().size(), 3u);
    EXPECT_EQ(table.rows()[0].cells.size(), 1u);
    EXPECT_EQ(table.rows()[1].cells.size(), 3u);
    EXPECT_EQ(table.rows().back().cells.size(), 0u);
    EXPECT_TRUE(table.columns()[1].absent(0));
    EXPECT_TRUE(table.columns()[2].absent(0));
    // Get gives no value for a cell its row does not reach, and equally for a row past the end,
    // such as row 3 of 3 below.
    EXPECT_FALSE(table.Get(0, "B").has_value());
    ASSERT_TRUE(table.Get(1, "B").has_value());
    EXPECT_EQ(table.Get(1, "B")->text, "x");
    EXPECT_FALSE(table.Get(3, "A").has_value());
    // Walking the rows yields each one at its own width, 1 + 3 + 0 cells, and not 3 rows of 3.
    size_t seen = 0;
    for (const mppfilter::Row& row : table.rows()) seen += row.cells.size();
    EXPECT_EQ(seen, 4u);
}

}  // namespace
