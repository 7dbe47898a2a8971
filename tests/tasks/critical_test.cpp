// Whether a task is critical: the record's flag where the format keeps it, else worked out from
// the total slack of an unfinished task; and the total slack of the FixedMeta layout from the
// start and finish slack.
#include <gtest/gtest.h>

#include <cstring>

#include "filter/tasks/task_critical.h"

namespace {

using mpp::TaskRecord;

constexpr uint32_t Tenths(int32_t hours) { return static_cast<uint32_t>(hours * 600); }

TEST(TaskCritical, TheFlagOrTheSlack) {
    struct Case {
        const char* what;
        uint16_t file_id;
        bool fixed_meta;
        uint8_t flag;
        bool manual;
        int32_t start_slack_hours, finish_slack_hours;
        uint32_t percent_complete;
        uint8_t critical;
    };
    const Case cases[] = {
        // The older formats keep the flag, whatever the slack says.
        {"1224 flag set, slack", 1224, true, 1, false, 8, 8, 0, 1},
        {"1224 flag clear, no slack", 1224, true, 0, false, 0, 0, 0, 0},
        {"1226 flag set, complete", 1226, true, 1, false, 0, 0, 100, 1},
        {"FixFix flag set", 1223, false, 1, false, 0, 0, 0, 1},
        {"FixFix flag clear", 1223, false, 0, false, 0, 0, 0, 0},
        // The 2010 formats keep it for manually scheduled tasks only.
        {"1228 manual, flag set, slack", 1228, true, 1, true, 8, 8, 0, 1},
        {"1233 manual, flag clear, no slack", 1233, true, 0, true, 0, 0, 0, 0},
        // ... and an automatically scheduled task is critical when its total slack is 0 or less and
        // it is not complete.
        {"1228 auto, no slack, flag clear", 1228, true, 0, false, 0, 0, 0, 1},
        {"1233 auto, no finish slack", 1233, true, 0, false, 16, 0, 40, 1},
        {"1228 auto, negative slack", 1228, true, 0, false, -8, -8, 0, 1},
        {"1233 auto, negative start slack", 1233, true, 0, false, -8, 16, 0, 1},
        {"1228 auto, slack, flag set", 1228, true, 1, false, 8, 16, 0, 0},
        {"1233 auto, no slack, complete", 1233, true, 1, false, 0, 0, 100, 0},
        {"1233 auto, no slack, 99%", 1233, true, 0, false, 0, 0, 99, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaskRecord t;
        std::memset(static_cast<void*>(&t), 0, sizeof t);
        t.critical = c.flag;
        t.schedule_flags = c.manual ? mpp::kScheduleManual : 0;
        t.start_slack = Tenths(c.start_slack_hours);
        t.finish_slack = Tenths(c.finish_slack_hours);
        t.percent_complete = c.percent_complete;
        mpp::SettleCritical(t, c.file_id, c.fixed_meta);
        EXPECT_EQ(t.critical, c.critical);
    }
}

TEST(TaskCritical, TotalSlackOfEitherLayout) {
    struct Case {
        bool fixed_meta;
        int32_t total, start, finish;  // hours
        int32_t expected;
    };
    const Case cases[] = {
        {false, -3, 5, 7, -3},                         // the FixFix record keeps it
        {true, 99, 8, 16, 8},                          // the smaller ...
        {true, 99, 16, 8, 8},  {true, 99, -8, 4, -8},  // ... as signed numbers
        {true, 99, 8, 0, 0},                           // no finish slack: none
        {true, 99, 0, 12, 12},                         // no start slack: the finish slack
    };
    for (const Case& c : cases) {
        TaskRecord t;
        std::memset(static_cast<void*>(&t), 0, sizeof t);
        t.total_slack = Tenths(c.total);
        t.start_slack = Tenths(c.start);
        t.finish_slack = Tenths(c.finish);
        EXPECT_EQ(mpp::TotalSlackOf(t, c.fixed_meta), c.expected * 600)
            << c.fixed_meta << " " << c.start << " " << c.finish;
    }
}

}  // namespace
