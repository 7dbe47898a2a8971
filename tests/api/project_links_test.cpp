// The project and links sections of real files through the public API, in both layouts: each
// column's cells of the type it declares, the lag a duration in its own unit with its hours.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mppfilter/mppfilter.h"

namespace {

namespace fs = std::filesystem;
using mppfilter::CellType;

// EXPECT rather than ASSERT because gtest's fatal checks cannot leave a function that returns a
// value. An absent cell fails the test under its column's name, and the default Cell lets the
// caller's checks go on.
mppfilter::Cell CellOf(const mppfilter::Table& table, size_t row, const char* column) {
    const std::optional<mppfilter::Cell> cell = table.Get(row, column);
    EXPECT_TRUE(cell.has_value()) << column;
    return cell.value_or(mppfilter::Cell{});
}

TEST(ProjectAndLinks, TypedCellsOfBothLayouts) {
    struct Case {
        const char* file;
        const char* version;
    };
    const mppfilter::Reader reader(MPP_FILTER_PATH);
    for (const Case& c :
         {Case{"task-links-project2010-mpp14.mpp", "14.0.7011.1000"}, Case{"task-links-project98-mpp8.mpp", ""}}) {
        SCOPED_TRACE(c.file);
        const fs::path path = fs::path(MPP_CORPUS_DIR) / "generated" / "task-links" / c.file;
        // GTEST_SKIP returns from the test body, so an absent file ends the whole loop and not
        // only its own case.
        if (!fs::exists(path)) GTEST_SKIP() << "corpus file absent: " << path;
        const mppfilter::Project project = reader.Read(path.string());

        const mppfilter::Table* settings = project.Find("project");
        ASSERT_NE(settings, nullptr);
        ASSERT_EQ(settings->size(), 1u);
        const mppfilter::Cell start = CellOf(*settings, 0, "Start");
        // Fatal, since date_time() on the next line has a meaning only for a cell of this type.
        // The integer cells below follow the same order.
        ASSERT_EQ(start.type, CellType::kDateTime);
        EXPECT_EQ(start.date_time().ToString(), "2014-10-17T08:00");
        const mppfilter::Cell minutes = CellOf(*settings, 0, "Minutes per Day");
        ASSERT_EQ(minutes.type, CellType::kInteger);
        EXPECT_EQ(minutes.integer(), 480);
        const mppfilter::Cell calendar = CellOf(*settings, 0, "Calendar Unique ID");
        ASSERT_EQ(calendar.type, CellType::kInteger);
        EXPECT_EQ(calendar.integer(), 1);
        const mppfilter::Cell status = CellOf(*settings, 0, "Status Date");
        // A date the project leaves unset is an empty cell carrying the missing mark, which tells
        // it from a cell that is merely blank.
        EXPECT_EQ(status.type, CellType::kEmpty);
        EXPECT_TRUE(status.missing);
        EXPECT_EQ(CellOf(*settings, 0, "Week Starts On").text, "Monday");
        // For the second file the expected text is empty, yet the cell itself has to be there, or
        // CellOf fails.
        EXPECT_EQ(CellOf(*settings, 0, "Application Version").text, c.version);

        const mppfilter::Table* links = project.Find("links");
        ASSERT_NE(links, nullptr);
        ASSERT_EQ(links->size(), 8u);
        // The second pair of tasks: a finish-to-start link a day late; the sixth start-to-finish.
        struct Link {
            // Counted from 0. In these cases row r links task 2r+1 to task 2r+2: row 5 holds 11
            // and 12.
            size_t row;
            int64_t predecessor, successor;
            const char* type;
            // The lag as written, in its own unit, while hours is the same lag in working time:
            // with 480 minutes a day, 2 days are 16 hours and 1 wk of five such days is 40.
            double amount;
            const char* unit;
            double hours;
        };
        for (const Link& l : {Link{1, 3, 4, "FS", 1, "day", 8}, Link{5, 11, 12, "SF", 2, "days", 16},
                              Link{3, 7, 8, "FS", 1, "wk", 40}}) {
            SCOPED_TRACE(l.row);
            EXPECT_EQ(CellOf(*links, l.row, "Predecessor Unique ID").integer(), l.predecessor);
            EXPECT_EQ(CellOf(*links, l.row, "Successor Unique ID").integer(), l.successor);
            EXPECT_EQ(CellOf(*links, l.row, "Type").text, l.type);
            const mppfilter::Cell lag = CellOf(*links, l.row, "Lag");
            ASSERT_EQ(lag.type, CellType::kDuration);
            EXPECT_EQ(lag.duration().amount, l.amount);
            EXPECT_EQ(lag.duration().unit, l.unit);
            EXPECT_DOUBLE_EQ(lag.duration().hours, l.hours);
            const mppfilter::Cell percentage = CellOf(*links, l.row, "Lag Is Percentage");
            ASSERT_EQ(percentage.type, CellType::kFlag);
            EXPECT_FALSE(percentage.flag());
            // The lag is a duration here, so the percentage column must be present but hold
            // nothing, not a 0.
            EXPECT_TRUE(CellOf(*links, l.row, "Lag Percent").empty());
        }
    }
}

}  // namespace
