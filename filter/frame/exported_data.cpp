// The library's read-only exported data: MppOverlayId and version (MppInit, which names the kinds'
// columns, is laid out above the kinds: document/init_data.cpp).
#include <cstddef>
#include <cstdint>

#include "filter/frame/export.h"
#include "mpp/filter.h"

namespace {

// Splits the id low byte first, as VwGetInfo joins it again. A long name is cut one short of the
// field, and the zeroed last byte ends it.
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

// VwGetInfo reports the ids in this order, and VwStreamOpen shows the first entry's name for
// whichever version it opens. An id added here also needs a row in kVersions, or FindVersion
// treats it as Project 98.
MPP_EXPORT const OverlayIdEntry MppOverlayId[MPP_OVERLAY_COUNT] = {
    Overlay(1223, "Microsoft Project98"),    Overlay(1224, "Microsoft Project 2000"),
    Overlay(1225, "Microsoft Project 2002"), Overlay(1226, "Microsoft Project 2007"),
    Overlay(1228, "Microsoft Project 2010"), Overlay(1233, "Microsoft Project 2013"),
};

// Points at the leading NUL, so the readable text starts at version + 1.
MPP_EXPORT const char* const version = kVersionText;
