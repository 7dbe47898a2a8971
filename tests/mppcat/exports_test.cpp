// The filter library exports exactly its entry points and data, nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "tests/mppcat/run.h"

namespace {

TEST(Exports, DynamicSymbolTableHoldsExactlyTheEntryPointsAndData) {
    // -D reads the dynamic symbol table, the names a loader can look up, and --defined-only leaves
    // out the symbols the library imports.
    mpp::testing::Ran r = mpp::testing::RunProgram({"/usr/bin/nm", "-D", "--defined-only", MPP_FILTER_PATH});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::set<std::string> names;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // nm puts the name last, after address and type: "0000000000001139 T MppInit" gives
        // "MppInit".
        std::string name = line.substr(line.rfind(' ') + 1);
        // A versioned symbol such as "name@@V1" is cut to "name"; without an '@', find returns
        // npos and the whole name stays.
        names.insert(name.substr(0, name.find('@')));
    }
    const std::set<std::string> expected = {
        "VwGetRtns",
        "VwStreamOpen",
        "VwStreamSection",
        "VwStreamRead",
        "VwStreamTell",
        "VwStreamSeek",
        "VwGetInfo",
        "VwGetData",
        "VwSetData",
        "VwLocalUp",
        "VwLocalDown",
        "VwAllocProc",
        "VwFreeProc",
        "VwSetUser",
        "VwSetSoRtn",
        "VwStreamClose",
        "VwStreamReadRecord",
        "VwDoSpecial",
        "VwGetSectionDataFunc",
        "VwSetSectionDataFunc",
        "SODummy",
        "MppInit",
        "MppOverlayId",
        "version",
    };
    // Set equality fails both on a missing entry point and on an extra, leaked symbol.
    EXPECT_EQ(names, expected);
}

}  // namespace
