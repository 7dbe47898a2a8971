// The ResourceSummaryTable that the assignment rows look resources up in: one entry per unique
// ID, found by unique ID, with NUL-terminated copies of the texts; and what closing a document
// frees, also after memory ran out in the middle of the resource section.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filter/frame/entry_points.h"
#include "filter/resources/resource_state.h"
#include "filter/lookups/resource_summary.h"
#include "host/services/memory.h"
#include "tests/filter/harness.h"
#include "tests/resources/resource_files.h"

namespace {

using namespace mpp::testing;
using mpp::FindResourceSummary;
using mpp::ResourceSummaryEntry;

// Section and read calls until the end of the document (or a fatal error); false on a fatal
// error.
bool ReadAll(Harness& h) {
    for (int call = 0; call < 1000 && !h.session().document_ended; ++call) {
        if (!h.Guard([&] { VwStreamSection(0, h.ps()); })) return false;
        h.session().section_ended = false;
        while (!h.session().section_ended && !h.session().document_ended)
            if (!h.Guard([&] { VwStreamRead(0, h.ps()); })) return false;
    }
    return h.session().document_ended;
}

// The copy as the writers show it: up to its first 0 unit (a counted text of the file keeps the
// 0 it ends with).
std::u16string Copy(const mpp::HandleBuffer& text) {
    if (text.handle == 0) return u"(none)";
    EXPECT_EQ(text.units[text.count], 0) << "not NUL-terminated";
    EXPECT_EQ(text.reserved, text.count + 1);
    std::u16string units(text.units, text.units + text.count);
    return units.substr(0, units.find(u'\0'));
}

// Thirty resources (more than the first capacity), the third reusing the first's unique ID.
FfProject ThirtyResources() {
    FfProject p;
    for (uint32_t id = 1; id <= 30; ++id) {
        const std::u16string name = u"R" + std::u16string(1, static_cast<char16_t>(u'A' + id % 26));
        p.resources.push_back(NamedFfResource(id, id == 3 ? 100 : 99 + id, name));
    }
    return p;
}

TEST(ResourceSummary, OneEntryPerUniqueIdFoundByIt) {
    Harness h;
    FfProject p = ThirtyResources();
    ASSERT_EQ(h.Open(FixFixFile(p), p.file_id), 0);
    ASSERT_TRUE(ReadAll(h));
    const mpp::ResourceSummaryTable& table = mpp::StateOf<mpp::LookupTables>(h.ps()).resources;
    EXPECT_EQ(table.used, 29u);  // the third resource is not added again
    const ResourceSummaryEntry* first = FindResourceSummary(100, h.ps());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 1u);
    EXPECT_EQ(Copy(first->name), u"RB");
    EXPECT_EQ(Copy(first->unit_label), u"(none)");
    for (uint32_t id = 4; id <= 30; ++id) {
        const ResourceSummaryEntry* e = FindResourceSummary(99 + id, h.ps());
        ASSERT_NE(e, nullptr) << id;
        EXPECT_EQ(e->id, id);
    }
    EXPECT_EQ(FindResourceSummary(0, h.ps()), nullptr);
    EXPECT_EQ(FindResourceSummary(500, h.ps()), nullptr);
}

// The entry of a FixedMeta resource: its kind, and the copies the assignment rows write.
TEST(ResourceSummary, EntriesOfFixedMetaResources) {
    FmProject p;
    p.file_id = 1226;
    FmResource material;
    material.id = 1;
    material.unique_id = 7;
    material.non_work = 1;
    material.peak = 250;
    material.items = {TextItem(1, u"Cement"), TextItem(2, u"C"), TextItem(3, u"Stock"), TextItem(299, u"bag")};
    FmResource cost;
    cost.id = 2;
    cost.unique_id = 9;
    cost.non_work = 1;
    cost.kind_flags = 0x10;
    p.resources = {material, cost};
    Harness h;
    ASSERT_EQ(h.Open(FixedMetaFile(p), p.file_id), 0);
    ASSERT_TRUE(ReadAll(h));
    const ResourceSummaryEntry* m = FindResourceSummary(7, h.ps());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Copy(m->name), u"Cement");
    EXPECT_EQ(Copy(m->initials), u"C");
    EXPECT_EQ(Copy(m->group), u"Stock");
    EXPECT_EQ(Copy(m->unit_label), u"bag");
    EXPECT_EQ(m->non_work, 1u);
    double peak = 0;
    std::memcpy(&peak, m->peak.value, sizeof peak);
    EXPECT_EQ(peak, 250.0);
    const ResourceSummaryEntry* c = FindResourceSummary(9, h.ps());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind_flags, 0x10u);
    EXPECT_EQ(c->id, 2u);
}

// Every allocation of the resource section may fail: the document stops with code 30, and
// closing it frees every handle the filter took, the summary table's included. (The document
// properties before the section tolerate a failed allocation; those runs complete.)
TEST(ResourceSummary, ExhaustedMemoryStopsTheDocumentWithoutALeak) {
    FfProject p = ThirtyResources();
    const std::vector<uint8_t> bytes = FixFixFile(p);
    uint64_t last_failure = 0;
    for (uint64_t countdown = 1; countdown < last_failure + 20; ++countdown) {
        SCOPED_TRACE(countdown);
        const uint64_t before = mpp::host::LiveHandleCount();
        {
            Harness h;
            ASSERT_EQ(h.Open(bytes, p.file_id), 0);
            mpp::host::FailAllocationAfter(countdown);
            const bool completed = ReadAll(h);
            mpp::host::FailAllocationAfter(0);
            if (!completed) {
                EXPECT_EQ(h.session().fatal_code, MPP_FATAL_MEMORY);
                last_failure = countdown;
            }
        }
        EXPECT_EQ(mpp::host::LiveHandleCount(), before);
    }
    EXPECT_NE(last_failure, 0u) << "no allocation of the section failed";
}

}  // namespace
