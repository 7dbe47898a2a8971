/*
 * Holds the fixed tables that tell the opening code which storages and streams to look for, and
 * the lookups over them. A FileId selects a version row, whose fixed_meta flag then selects the
 * list of record streams to open. Each stream in a list is given by its index into MppInit's
 * packed names, which InitName unpacks into a caller's buffer. Nothing here keeps changing state,
 * so calls may come in any order.
 */
#include "filter/document/layouts.h"

#include "mpp/filter.h"

namespace mpp {

namespace {

// Project 98 has to stay the first row, because FindVersion falls back to it.
constexpr VersionInfo kVersions[] = {
    {MPP_FILEID_PROJECT98, "   1", "   2", false, u"Props"},
    {MPP_FILEID_PROJECT2000, "   19", "   29", true, u"Props9"},
    {MPP_FILEID_PROJECT2002, "   1", "   2", false, u"Props"},
    {MPP_FILEID_PROJECT2007, "   112", "   212", true, u"Props12"},
    {MPP_FILEID_PROJECT2010, "   114", "   214", true, u"Props14"},
    {MPP_FILEID_PROJECT2013, "   114", "   214", true, u"Props14"},
};

constexpr StreamPlace kFixFixStreams[] = {
    {kStorageTasks, kStreamFixFix},       {kStorageTasks, kStreamFixDeferFix},
    {kStorageResources, kStreamFixFix},   {kStorageResources, kStreamFixDeferFix},
    {kStorageAssignments, kStreamFixFix}, {kStorageAssignments, kStreamFixDeferFix},
    {kStorageCalendars, kStreamFixFix},   {kStorageCalendars, kStreamFixDeferFix},
    {kStorageLinks, kStreamFixFix},
};

// Not every storage has all six streams: assignments list no Fixed2 pair, links only the fixed
// pair, and the view only the variable one.
constexpr StreamPlace kFixedMetaStreams[] = {
    {kStorageTasks, kStreamFixedMeta},
    {kStorageTasks, kStreamFixedData},
    {kStorageTasks, kStreamVarMeta},
    {kStorageTasks, kStreamVar2Data},
    {kStorageTasks, kStreamFixed2Meta},
    {kStorageTasks, kStreamFixed2Data},
    {kStorageResources, kStreamFixedMeta},
    {kStorageResources, kStreamFixedData},
    {kStorageResources, kStreamVarMeta},
    {kStorageResources, kStreamVar2Data},
    {kStorageResources, kStreamFixed2Meta},
    {kStorageResources, kStreamFixed2Data},
    {kStorageAssignments, kStreamFixedMeta},
    {kStorageAssignments, kStreamFixedData},
    {kStorageAssignments, kStreamVarMeta},
    {kStorageAssignments, kStreamVar2Data},
    {kStorageCalendars, kStreamFixedMeta},
    {kStorageCalendars, kStreamFixedData},
    {kStorageCalendars, kStreamVarMeta},
    {kStorageCalendars, kStreamVar2Data},
    {kStorageCalendars, kStreamFixed2Meta},
    {kStorageCalendars, kStreamFixed2Data},
    {kStorageLinks, kStreamFixedMeta},
    {kStorageLinks, kStreamFixedData},
    {kStorageOutlineCodes, kStreamFixedMeta},
    {kStorageOutlineCodes, kStreamFixedData},
    {kStorageOutlineCodes, kStreamVarMeta},
    {kStorageOutlineCodes, kStreamVar2Data},
    {kStorageOutlineCodes, kStreamFixed2Meta},
    {kStorageOutlineCodes, kStreamFixed2Data},
    {kStorageView, kStreamVarMeta},
    {kStorageView, kStreamVar2Data},
};

// Takes the length from the array's type, so a plan's count follows its table when rows are added.
template <typename T, uint32_t N>
constexpr uint32_t CountOf(const T (&)[N]) {
    return N;
}

}  // namespace

const char* const kStorageNames[kStorageCount] = {
    "TBkndCal", "TBkndRsc", "TBkndAssn", "TBkndTask", "TBkndCons", "TBkndOutlCode", "CV_iew",
};

const VersionInfo& FindVersion(uint16_t file_id) {
    for (const VersionInfo& v : kVersions)
        if (v.file_id == file_id) return v;
    return kVersions[0];
}

// The plan points into a table of static lifetime, so the caller has nothing to release.
StreamPlan LayoutStreams(bool fixed_meta) {
    if (fixed_meta) return {kFixedMetaStreams, CountOf(kFixedMetaStreams)};
    return {kFixFixStreams, CountOf(kFixFixStreams)};
}

// For index 1 the skip passes the ten units of "FixFix   0" and their terminator, 22 bytes. An
// index past the last name gives an empty string.
const uint16_t* InitName(uint32_t index, uint16_t (&out)[64]) {
    const uint8_t* p = MppInit.names;
    const uint8_t* end = MppInit.names + sizeof MppInit.names;
    // Names are packed one after another; skip index of them.
    for (uint32_t skipped = 0; skipped < index && p + 1 < end; p += 2)
        if (p[0] == 0 && p[1] == 0) ++skipped;
    uint32_t n = 0;
    // Stops at 63 units to leave room for the terminator.
    for (; n + 1 < 64 && p + 1 < end; p += 2) {
        uint16_t unit = static_cast<uint16_t>(p[0] | p[1] << 8);
        if (unit == 0) break;
        out[n++] = unit;
    }
    out[n] = 0;
    return out;
}

}  // namespace mpp
