// The XML exports the corpus tests compare with are read as Microsoft Project wrote them.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/corpus/mspdi.h"

namespace {

namespace fs = std::filesystem;
using namespace mpp::testing;

// Only joins path text and touches no file, so it is harmless at static initialization when the
// corpus is absent; each test checks for itself and skips.
const fs::path kGenerated = fs::path(MPP_CORPUS_DIR) / "generated";

TEST(Mspdi, EveryExportParsesWithItsTasks) {
    if (!fs::exists(kGenerated)) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    size_t exports = 0;
    for (const auto& e : fs::recursive_directory_iterator(kGenerated)) {
        if (e.path().extension() != ".xml") continue;
        std::optional<MspdiProject> p = ReadMspdi(e.path().string());
        // Has to stop the test, because the next lines dereference the result.
        ASSERT_TRUE(p) << e.path();
        EXPECT_FALSE(p->tasks.empty()) << e.path();
        for (const MspdiRecord& t : p->tasks) EXPECT_FALSE(t.Get("UID").empty()) << e.path();
        ++exports;
    }
    // Guards against a folder that exists but holds few exports, where the loop would pass having
    // checked almost nothing.
    EXPECT_GT(exports, 50u);
}

TEST(Mspdi, CustomFieldsBaselinesAndPairs) {
    fs::path text = kGenerated / "task-text" / "task-text-project2010-mpp14.mpp";
    if (!fs::exists(text)) GTEST_SKIP() << "no corpus at " << MPP_CORPUS_DIR;
    std::string xml = PairedMspdi(text.string());
    EXPECT_EQ(fs::path(xml).filename(), "task-text-project2010-mspdi.xml");
    std::optional<MspdiProject> p = ReadMspdi(xml);
    ASSERT_TRUE(p);
    bool text1 = false;
    // The key "Text1" appears only if the field's ID was resolved through the project's
    // ExtendedAttributes; an unresolved one would start with "FieldID ".
    for (const MspdiRecord& t : p->tasks) text1 = text1 || t.custom.count("Text1") != 0;
    EXPECT_TRUE(text1);
    // A 2000 save pairs with the nearest later export of its category.
    EXPECT_EQ(fs::path(PairedMspdi((kGenerated / "task-text" / "task-text-project2000-mpp9.mpp").string())).filename(),
              "task-text-project2003-mspdi.xml");
    std::optional<MspdiProject> b =
        ReadMspdi((kGenerated / "task-baselines" / "task-baselines-project2010-mspdi.xml").string());
    ASSERT_TRUE(b);
    bool baseline1 = false;
    // This key is built from a nested Baseline element whose Number is 1, so finding it in one
    // task shows that baselines are flattened into the fields.
    for (const MspdiRecord& t : b->tasks) baseline1 = baseline1 || t.fields.count("Baseline1.Cost") != 0;
    EXPECT_TRUE(baseline1);
}

}  // namespace
