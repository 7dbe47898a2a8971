// The library's read-only exported data: MppOverlayId, MppInit and version.
//
// MppInit is laid out at compile time from the tables below: the eleven stream names, then the
// host string IDs of the value texts and of the task, resource and assignment columns. The ID
// tables are given as runs of consecutive columns taking consecutive IDs.
#include <array>
#include <cstddef>
#include <cstdint>

#include "filter/frame/export.h"
#include "mpp/filter.h"

namespace {

struct IdRun {
    uint16_t first_column;
    uint16_t last_column;
    uint32_t first_id;
};

constexpr IdRun kValueTextRuns[] = {
    {0, 2, 79859}, {3, 12, 79849}, {13, 20, 79836}, {21, 23, 79862}, {24, 28, 79844}, {29, 36, 79865},
};

constexpr IdRun kTaskColumnRuns[] = {
    {0, 56, 79536},    {57, 57, 79749},   {58, 74, 79593},   {75, 75, 79756},   {76, 198, 79611},  {199, 199, 79761},
    {200, 249, 79936}, {250, 250, 79994}, {251, 251, 79993}, {252, 252, 79996}, {253, 271, 79998}, {272, 278, 79986},
    {279, 279, 79995}, {280, 280, 80025}, {281, 290, 79814}, {291, 310, 80066}, {311, 312, 79812}, {313, 314, 79833},
    {315, 334, 79792}, {335, 336, 80032}, {337, 337, 79835}, {338, 338, 80017}, {339, 339, 80031}, {340, 340, 80026},
    {341, 341, 80028}, {342, 371, 80036}, {372, 374, 79827}, {375, 377, 79824}, {378, 380, 79830},
};

constexpr IdRun kResourceColumnRuns[] = {
    {0, 9, 79734},     {10, 10, 79546},   {11, 12, 79744},   {13, 14, 79541},   {15, 15, 79545},   {16, 21, 79574},
    {22, 23, 79581},   {24, 29, 79565},   {30, 30, 79572},   {31, 31, 79571},   {32, 33, 79746},   {34, 34, 79549},
    {35, 35, 79552},   {36, 36, 79548},   {37, 37, 79551},   {38, 44, 79583},   {45, 45, 79755},   {46, 46, 79564},
    {47, 47, 79598},   {48, 48, 79601},   {49, 49, 79612},   {50, 50, 79748},   {51, 170, 79614},  {171, 180, 79936},
    {181, 190, 79976}, {191, 210, 79792}, {211, 211, 79761}, {212, 212, 79611}, {213, 219, 80018}, {220, 221, 79812},
    {222, 223, 79833}, {224, 233, 79814}, {234, 234, 79753}, {235, 235, 80028}, {236, 236, 80030}, {237, 237, 80017},
    {238, 238, 80026},
};

constexpr IdRun kAssignmentColumnRuns[] = {
    {0, 0, 79547},     {1, 1, 79536},     {2, 2, 79734},     {3, 4, 79750},     {5, 5, 79754},     {6, 7, 79538},
    {8, 8, 79542},     {9, 9, 79541},     {10, 10, 79545},   {11, 11, 79543},   {12, 17, 79548},   {18, 25, 79565},
    {26, 31, 79574},   {32, 40, 79581},   {41, 41, 79752},   {42, 42, 79564},   {43, 43, 79598},   {44, 44, 79753},
    {45, 45, 79612},   {46, 165, 79614},  {166, 166, 79761}, {167, 176, 79936}, {177, 186, 79976}, {187, 206, 79956},
    {207, 216, 79814}, {217, 217, 79593}, {218, 218, 79602}, {219, 219, 80029}, {220, 220, 79546}, {221, 221, 80026},
    {222, 223, 79812}, {224, 225, 79833}, {226, 245, 79792}, {246, 265, 80046},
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
static_assert(RunsCover(kTaskColumnRuns, MPP_TASK_COLUMN_MAX));
static_assert(RunsCover(kResourceColumnRuns, MPP_RESOURCE_COLUMN_MAX));
static_assert(RunsCover(kAssignmentColumnRuns, MPP_ASSIGNMENT_COLUMN_MAX));

// Not constexpr: reaching it while MppInit is laid out stops the compilation.
inline void NamesDoNotFit() {}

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
    PutRuns(init.task_columns, kTaskColumnRuns);
    PutRuns(init.resource_columns, kResourceColumnRuns);
    PutRuns(init.assignment_columns, kAssignmentColumnRuns);
    return init;
}

constexpr OverlayIdEntry Overlay(uint16_t file_id, const char* name) {
    OverlayIdEntry e{};
    e.file_id[0] = static_cast<uint8_t>(file_id & 0xFF);
    e.file_id[1] = static_cast<uint8_t>(file_id >> 8);
    e.marker = 0x7A;
    for (size_t i = 0; name[i] != '\0' && i + 1 < sizeof e.name; ++i) e.name[i] = name[i];
    return e;
}

// A NUL byte, then the version text.
constexpr char kVersionText[] = "\0NUV_VER=8.5.4.7.1808200001";

}  // namespace

MPP_EXPORT const OverlayIdEntry MppOverlayId[MPP_OVERLAY_COUNT] = {
    Overlay(1223, "Microsoft Project98"),    Overlay(1224, "Microsoft Project 2000"),
    Overlay(1225, "Microsoft Project 2002"), Overlay(1226, "Microsoft Project 2007"),
    Overlay(1228, "Microsoft Project 2010"), Overlay(1233, "Microsoft Project 2013"),
};

MPP_EXPORT constinit const MppInitData MppInit = MakeInit();

MPP_EXPORT const char* const version = kVersionText;
