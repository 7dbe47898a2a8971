// The per-document task state: the TaskTable (first entry of a unique ID kept, names copied,
// lookups on large projects), the outline counters at their edges and the reset of a task's
// dates.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "filter/frame/memory.h"
#include "filter/tasks/outline_number.h"
#include "filter/tasks/task_dates.h"
#include "filter/tasks/task_reader.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_state.h"
#include "filter/lookups/task_table.h"
#include "host/services/memory.h"
#include "tests/filter/harness.h"

namespace {

using namespace mpp;
using namespace mpp::testing;

// Frees the old buffer before allocating, so repeated calls on one record hold a single handle.
// The allocation has room for one unit more than count says: "odd" takes 8 bytes and gives a count
// of 3, without a terminator.
void SetName(TaskRecord& task, const std::u16string& name, ProcState* ps) {
    FreeHandleBuffer(&task.name);
    auto* units = static_cast<uint16_t*>(AllocLocked(ps, 2 * name.size() + 2, &task.name.handle));
    for (size_t i = 0; i < name.size(); ++i) units[i] = name[i];
    task.name.units = units;
    task.name.count = static_cast<uint32_t>(name.size());
}

// For the buffers the lookup tables keep, whose count includes the terminator. A buffer from
// SetName would lose its last character here. Writing i + 1 < count rather than i < count - 1
// keeps a count of 0 from wrapping, so an empty buffer gives an empty string.
std::u16string Text(const HandleBuffer& b) {
    std::u16string s;
    for (uint32_t i = 0; i + 1 < b.count; ++i) s.push_back(static_cast<char16_t>(b.units[i]));
    return s;
}

// Tens of thousands of tasks are remembered and found again quickly; the first task of a unique
// ID is the one kept, with a NUL-terminated copy of its name; closing frees every copy.
TEST(TaskTableEntries, RememberedAndFoundByUniqueId) {
    // Taken before the harness exists and compared after the inner block has destroyed it, so a
    // name copy left unfreed shows up as a higher count.
    const uint64_t handles = host::LiveHandleCount();
    {
        Harness h;
        ProcState* ps = h.ps();
        TaskRecord& task = mpp::StateOf<mpp::TaskRecord>(ps);
        constexpr uint32_t kTasks = 50000;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(h.Guard([&] {
            for (uint32_t i = 1; i <= kTasks; ++i) {
                task.id = i;
                // The largest product, 50000 * 7919 = 395950000, fits in 32 bits, so nothing wraps
                // and all the IDs differ.
                task.unique_id = i * 7919u;  // spread over the hash, none 0
                task.priority = static_cast<uint16_t>(i % 1000);
                task.baseline_start.day = 0xFFFF;
                SetName(task, i % 2 ? u"odd" : u"", ps);
                // Even tasks reach RememberTask without a name buffer. The next SetName frees the
                // same name again, so FreeHandleBuffer must accept a buffer that is already freed.
                if (i % 2 == 0) FreeHandleBuffer(&task.name);
                RememberTask(ps);
            }
            task.id = 99;  // the same unique ID again: not remembered
            task.unique_id = 7919u;
            RememberTask(ps);
            FreeHandleBuffer(&task.name);
        }));
        const TaskTable& t = mpp::StateOf<mpp::LookupTables>(ps).tasks;
        // 50001 calls leave 50000 entries. The first pass of the loop below also shows that the
        // repeated ID kept id 1 and did not take 99.
        EXPECT_EQ(t.used, kTasks);
        for (uint32_t i = 1; i <= kTasks; ++i) {
            const TaskTableEntry* e = FindTaskByUniqueId(i * 7919u, ps);
            ASSERT_NE(e, nullptr) << i;
            ASSERT_EQ(e->id, i);
            ASSERT_EQ(e->priority, i % 1000);
            // The day stored as 0xFFFF reads as -1 in the entry, where it is signed.
            ASSERT_EQ(e->baseline_start_day, -1);
            if (i % 2) {
                // Three letters and the terminator: the copy counts one unit more than the
                // record's name did.
                ASSERT_EQ(e->name.count, 4u);
                ASSERT_EQ(e->name.units[3], 0u);
                ASSERT_EQ(Text(e->name), u"odd");
            } else {
                ASSERT_EQ(e->name.handle, 0u);
            }
        }
        // 5 is no multiple of 7919, so no task above has it.
        EXPECT_EQ(FindTaskByUniqueId(5, ps), nullptr);
        EXPECT_EQ(FindTaskByUniqueId(0, ps), nullptr);
        // The clock started before the first insertion, so the limit covers filling the table as
        // well as the lookups.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        ReleaseTaskTable(ps);
        EXPECT_EQ(mpp::StateOf<mpp::LookupTables>(ps).tasks.used, 0u);
        // A lookup after the release must still work and find nothing.
        EXPECT_EQ(FindTaskByUniqueId(7919u, ps), nullptr);
    }
    EXPECT_EQ(host::LiveHandleCount(), handles);
}

TEST(TaskTableEntries, NoUniqueIdNeverEnters) {
    Harness h;
    ProcState* ps = h.ps();
    // Both values mean that a task has no unique ID.
    for (uint32_t unique_id : {0u, 0xFFFFFFFFu}) {
        mpp::StateOf<mpp::TaskRecord>(ps).unique_id = unique_id;
        ASSERT_TRUE(h.Guard([&] { RememberTask(ps); }));
    }
    EXPECT_EQ(mpp::StateOf<mpp::LookupTables>(ps).tasks.used, 0u);
}

TEST(TaskTableEntries, TheSummaryNameIsKeptOnce) {
    Harness h;
    ProcState* ps = h.ps();
    ASSERT_TRUE(h.Guard([&] {
        SetName(mpp::StateOf<mpp::TaskRecord>(ps), u"Plan", ps);
        KeepSummaryName(mpp::StateOf<mpp::TaskRecord>(ps).name, ps);
        // This frees the record's "Plan" buffer, so the kept name can only be read below if it is
        // a copy of its own.
        SetName(mpp::StateOf<mpp::TaskRecord>(ps), u"Other", ps);
        KeepSummaryName(mpp::StateOf<mpp::TaskRecord>(ps).name, ps);
        FreeHandleBuffer(&mpp::StateOf<mpp::TaskRecord>(ps).name);
    }));
    EXPECT_EQ(Text(mpp::StateOf<mpp::LookupTables>(ps).summary_name), u"Plan");
    EXPECT_EQ(mpp::StateOf<mpp::LookupTables>(ps).summary_name.count, 5u);
    // Releasing the task table frees the summary name too.
    ReleaseTaskTable(ps);
    EXPECT_EQ(mpp::StateOf<mpp::LookupTables>(ps).summary_name.handle, 0u);
}

// ---- Outline numbers ---------------------------------------------------------------------------

std::string Advance(ProcState* ps, uint16_t level) {
    // The counters live in ps and carry over from call to call, so each result below depends on
    // the calls before it.
    AdvanceOutlineNumber(level, ps);
    return mpp::StateOf<mpp::TaskRecord>(ps).outline_number;
}

TEST(TaskOutlineNumber, EdgesOfTheCounters) {
    Harness h;
    ProcState* ps = h.ps();
    // Going deeper uses a new level's counter as it stands, and only a further task at that level
    // raises it. Starting from 1 thus makes the first number 1.
    for (uint16_t& c : ps->resume.head.outline_counters) c = 1;
    EXPECT_EQ(Advance(ps, 1), "1");
    EXPECT_EQ(Advance(ps, 3), "1.1.1");  // deeper by two: both new levels start at 1
    EXPECT_EQ(Advance(ps, 3), "1.1.2");
    EXPECT_EQ(Advance(ps, 0), "");  // the summary task: every counter starts again
    EXPECT_EQ(ps->resume.head.outline_depth, 0u);
    EXPECT_EQ(Advance(ps, 2), "1.1");
    // Index 1 is level 2. The next call goes from level 2 to 3, leaves this counter alone and
    // prints nothing between the two dots.
    ps->resume.head.outline_counters[1] = 0;  // a counter of 0 gives no digits
    EXPECT_EQ(Advance(ps, 3), "1..1");
    // Levels past 256 are numbered with 256 counters.
    const std::string deep = Advance(ps, 300);
    EXPECT_EQ(ps->resume.head.outline_depth, 256u);
    // 256 numbers take 255 dots, and a counter without digits keeps its dot.
    EXPECT_EQ(std::count(deep.begin(), deep.end(), '.'), 255);
    EXPECT_EQ(mpp::StateOf<mpp::TaskRecord>(ps).outline_number_length, deep.size());
}

// ---- Dates -------------------------------------------------------------------------------------

// Every day number of the task record reads as missing; times and other fields stay.
TEST(TaskDates, ResetMarksEveryDayMissing) {
    Harness h;
    ProcState* ps = h.ps();
    TaskRecord& t = mpp::StateOf<mpp::TaskRecord>(ps);
    // With every day at 0 beforehand, the values checked below are the ones the reset wrote.
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    t.start.time = 480;
    t.duration = 7;
    ResetTaskDates(ps);
    for (const DayTime* d :
         {&t.start, &t.finish, &t.early_start, &t.early_finish, &t.late_start, &t.late_finish, &t.actual_start,
          &t.actual_finish, &t.baseline_start, &t.baseline_finish, &t.constraint_date, &t.stop, &t.resume, &t.created,
          &t.scheduled_start, &t.scheduled_finish})
        EXPECT_EQ(d->day, kNoDay);
    // The list copies these days, so it has to be built after the reset.
    for (uint16_t day : {t.deadline, t.extra_date_a, t.extra_date_b, t.baseline_deliverable_start,
                         t.baseline_deliverable_finish, t.baseline_estimated_start, t.baseline_estimated_finish})
        EXPECT_EQ(day, kNoDay);
    // The arrays decay to pointers here and lose their length, so the 10 in the loops must match
    // their size.
    for (const DayTime* series :
         {t.custom_start, t.custom_finish, t.custom_date, t.baseline_n_start, t.baseline_n_finish})
        for (int i = 0; i < 10; ++i) EXPECT_EQ(series[i].day, kNoDay);
    for (const uint16_t* series : {t.baseline_n_deliverable_start, t.baseline_n_deliverable_finish,
                                   t.baseline_n_estimated_start, t.baseline_n_estimated_finish})
        for (int i = 0; i < 10; ++i) EXPECT_EQ(series[i], kNoDay);
    EXPECT_EQ(t.start.time, 480u);
    EXPECT_EQ(t.duration, 7u);
    // Still 0 from the memset: the reset writes the days one by one and does not fill the whole
    // record.
    EXPECT_EQ(t.priority, 0u);
}

}  // namespace
