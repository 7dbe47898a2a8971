// The column schemas: where a column's kind depends on the layout, which codes a kind sends in
// each layout, and where a column's name comes from.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "filter/storage/record_kind.h"
#include "filter/values/schemas.h"
#include "host/services/strings.h"

namespace {

using mpp::ColumnKindInLayout;
using mpp::RecordKind;

TEST(SectionsSchema, ColumnKindsThatDependOnTheLayout) {
    struct Case {
        RecordKind section;
        uint32_t column;
        mpp::FieldKind fixed_meta, fixfix;
    };
    const Case cases[] = {
        {mpp::kRecordResource, 3, 12, 6},
        {mpp::kRecordResource, 234, 12, 6},
        // Their neighbours keep one kind; so do the priorities (numbers in both layouts) and
        // the slacks (signed hours, as floats like the variances).
        {mpp::kRecordTask, 7, 4, 4},
        {mpp::kRecordAssignment, 11, 4, 4},
        {mpp::kRecordTask, 26, 8, 8},
        {mpp::kRecordTask, 27, 8, 8},
        {mpp::kRecordTask, 276, 8, 8},
        {mpp::kRecordTask, 277, 8, 8},
        {mpp::kRecordTask, 6, 0, 0},
        {mpp::kRecordTask, 8, 6, 6},
        {mpp::kRecordResource, 4, 7, 7},
        {mpp::kRecordResource, 235, 5, 5},
        // The last three task columns, and others.
        {mpp::kRecordTask, 378, 5, 5},
        {mpp::kRecordTask, 379, 5, 5},
        {mpp::kRecordTask, 380, 5, 5},
        {mpp::kRecordTask, 2, 1, 1},
        {mpp::kRecordResource, 1, 5, 5},
        {mpp::kRecordAssignment, 1, 5, 5},
        // The assignments' stop and resume, after MppInit's lists: dates.
        {mpp::kRecordAssignment, 266, 1, 1},
        {mpp::kRecordAssignment, 267, 1, 1},
        // Past the section's table: kind 5, not a read past the table.
        {mpp::kRecordTask, 381, 5, 5},
        {mpp::kRecordAssignment, 268, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "section " << c.section << " column " << c.column);
        EXPECT_EQ(ColumnKindInLayout(c.section, c.column, true), c.fixed_meta);
        EXPECT_EQ(ColumnKindInLayout(c.section, c.column, false), c.fixfix);
    }
}

TEST(SectionsSchema, KindCodesByLayout) {
    struct Case {
        mpp::FieldKind kind;
        bool fixed_meta;
        mpp::FieldKindCodes codes;
    };
    const Case cases[] = {
        // Money is a double in both layouts: currency units with their hundredths.
        {0, true, {0x10002, 24, 0x10004}}, {0, false, {0x10002, 24, 0x10004}}, {10, false, {0x10002, 24, 0x10004}},
        {2, false, {2, 184, 0x10001}},     {6, true, {0x20000, 24, 0x10001}},  {6, false, {0x20000, 168, 0x10001}},
        {9, true, {0, 200, 0x10000}},      {9, false, {0, 200, 0x10001}},      {1, false, {0x60689, 0xA14100, 0x10001}},
        {15, true, {0, 0, 0x10014}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int{c.kind} << (c.fixed_meta ? " FixedMeta" : " FixFix"));
        mpp::FieldKindCodes got = mpp::CodesOfKind(c.kind, c.fixed_meta);
        EXPECT_EQ(got.first, c.codes.first);
        EXPECT_EQ(got.second, c.codes.second);
        EXPECT_EQ(got.third, c.codes.third);
    }
}

TEST(SectionsSchema, ColumnNamesComeFromTheSectionsOwnTable) {
    struct Case {
        RecordKind section;
        uint32_t column;
        uint32_t id;
    };
    const Case cases[] = {
        {mpp::kRecordTask, 0, 79536},
        {mpp::kRecordTask, 57, 79749},
        {mpp::kRecordTask, 380, 79832},
        {mpp::kRecordResource, 10, 79546},
        {mpp::kRecordResource, 238, 80026},
        {mpp::kRecordAssignment, 0, 79547},
        {mpp::kRecordAssignment, 265, 80065},
        {mpp::kRecordResource, 239, 0},
        // The columns the filter adds after MppInit's lists take the names of the task's stop and
        // resume.
        {mpp::kRecordAssignment, 266, 79605},
        {mpp::kRecordAssignment, 267, 79606},
        {mpp::kRecordAssignment, 268, 0},
        {mpp::kRecordTask, 381, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "section " << c.section << " column " << c.column);
        EXPECT_EQ(mpp::ColumnNameId(c.section, c.column), c.id);
    }
}

// Every column of each kind's table, the kind's own columns after MppInit's lists included, is
// named by a host string, and no two columns of a section have one name (tables are addressed by
// column name).
TEST(SectionsSchema, EveryColumnHasAHostStringNameOfItsOwn) {
    for (RecordKind kind : {mpp::kRecordTask, mpp::kRecordResource, mpp::kRecordAssignment}) {
        std::map<std::string, uint32_t> first_column;
        const uint32_t columns = mpp::KindOps(kind).columns->columns;
        for (uint32_t column = 0; column < columns; ++column) {
            SCOPED_TRACE(testing::Message() << "section " << kind << " column " << column);
            const std::string name = mpp::host::HostStringUtf8(mpp::ColumnNameId(kind, column));
            EXPECT_FALSE(name.empty());
            const auto [at, inserted] = first_column.emplace(name, column);
            EXPECT_TRUE(inserted || name.empty()) << "\"" << name << "\" also names column " << at->second;
        }
    }
}

}  // namespace
