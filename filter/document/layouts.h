// The versions of project file the filter reads (by FileId), their root storages, and the
// storages and streams each layout opens.
#ifndef MPP_FILTER_DOCUMENT_LAYOUTS_H
#define MPP_FILTER_DOCUMENT_LAYOUTS_H

#include <cstdint>

#include "filter/frame/proc_state.h"

namespace mpp {

struct VersionInfo {
    uint16_t file_id;
    const char* root;         // the root storage of the project
    const char* second_root;  // holds the view storage "CV_iew"
    bool fixed_meta;          // FixedMeta layout (otherwise FixFix)
    // The file's own "Props" stream beside the root storage, which names the saving application.
    const char16_t* application_props;
};

// The version of a FileId; any unknown value reads as Project 98.
const VersionInfo& FindVersion(uint16_t file_id);

// Sub-storage names in StorageId order.
extern const char* const kStorageNames[kStorageCount];

// A stream opened into the slot (storage, stream).
struct StreamPlace {
    StorageId storage;
    StreamId stream;
};

struct StreamPlan {
    const StreamPlace* places;
    uint32_t count;
};

// The record streams each layout opens, in opening order.
StreamPlan LayoutStreams(bool fixed_meta);

// The UTF-16 form of MppInit name index (0..10) into out (NUL-terminated); returns out.
const uint16_t* InitName(uint32_t index, uint16_t (&out)[64]);

}  // namespace mpp

#endif
