// MppInit, the library's exported table of names, laid out at compile time: the eleven stream
// names, then the host string IDs of the value texts (given as runs of consecutive indexes taking
// consecutive IDs) and of the task, resource and assignment columns, from the kinds' column
// tables.
#include <cstddef>
#include <cstdint>

#include "filter/assignments/assignment_columns.h"
#include "filter/frame/export.h"
#include "filter/resources/resource_columns.h"
#include "filter/tasks/task_columns.h"
#include "filter/values/schemas.h"
#include "mpp/filter.h"

namespace {

using mpp::KindColumns;
using mpp::kAssignmentColumns;
using mpp::kResourceColumns;
using mpp::kTaskColumns;

struct IdRun {
    uint16_t first_column;
    uint16_t last_column;
    uint32_t first_id;
};

constexpr IdRun kValueTextRuns[] = {
    {0, 2, 79859}, {3, 12, 79849}, {13, 20, 79836}, {21, 23, 79862}, {24, 28, 79844}, {29, 36, 79865},
};

constexpr const char16_t* kStreamNames[] = {
    u"FixFix   0",
    u"FixDeferFix   0",
    u"FixedMeta",
    u"FixedData",
    u"VarMeta",
    u"Var2Data",
    u"Fixed2Meta",
    u"Fixed2Data",
    u"\x05SummaryInformation",
    u"\005DocumentSummaryInformation",
    u"Props",
};

// Not constexpr: reaching it while MppInit is laid out stops the compilation.
inline void NamesDoNotFit() {}

template <size_t N>
constexpr bool RunsCover(const IdRun (&runs)[N], uint32_t count) {
    uint32_t next = 0;
    for (const IdRun& run : runs) {
        if (run.first_column != next || run.last_column < run.first_column) return false;
        next = run.last_column + 1u;
    }
    return next == count;
}
static_assert(RunsCover(kValueTextRuns, MPP_VALUE_TEXT_COUNT));

// The host string IDs of the first columns of a kind's table (those MppInit lists); the table has
// at least as many.
template <size_t M>
constexpr void PutNames(uint8_t (&ids)[M][4], const KindColumns& columns) {
    if (columns.columns < M) NamesDoNotFit();
    for (size_t c = 0; c < M; ++c)
        for (int i = 0; i < 4; ++i) ids[c][i] = static_cast<uint8_t>(columns.names[c] >> (8 * i));
}


template <size_t N, size_t M>
constexpr void PutRuns(uint8_t (&ids)[M][4], const IdRun (&runs)[N]) {
    for (const IdRun& run : runs)
        for (uint32_t c = run.first_column; c <= run.last_column; ++c) {
            uint32_t id = run.first_id + (c - run.first_column);
            for (int i = 0; i < 4; ++i) ids[c][i] = static_cast<uint8_t>(id >> (8 * i));
        }
}

constexpr MppInitData MakeInit() {
    MppInitData init{};
    size_t at = 0;
    for (const char16_t* name : kStreamNames) {
        for (const char16_t* p = name;; ++p) {
            if (at + 2 > sizeof init.names) NamesDoNotFit();
            init.names[at++] = static_cast<uint8_t>(*p & 0xFF);
            init.names[at++] = static_cast<uint8_t>(*p >> 8);
            if (*p == 0) break;
        }
    }
    if (at != sizeof init.names) NamesDoNotFit();
    PutRuns(init.value_texts, kValueTextRuns);
    PutNames(init.task_columns, kTaskColumns);
    PutNames(init.resource_columns, kResourceColumns);
    PutNames(init.assignment_columns, kAssignmentColumns);
    return init;
}

}  // namespace

// The kinds' tables name at least the columns MppInit lists (the exported lists keep their
// length); a kind's columns after them are its own (the assignments' Stop and Resume), named by
// the table alone.
static_assert(kTaskColumns.columns >= MPP_TASK_COLUMN_MAX);
static_assert(kResourceColumns.columns >= MPP_RESOURCE_COLUMN_MAX);
static_assert(kAssignmentColumns.columns >= MPP_ASSIGNMENT_COLUMN_MAX);

MPP_EXPORT constinit const MppInitData MppInit = MakeInit();
