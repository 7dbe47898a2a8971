// Marks the library's exported names; everything else is hidden (see filter/exports.map).
#ifndef MPP_FILTER_FRAME_EXPORT_H
#define MPP_FILTER_FRAME_EXPORT_H

#define MPP_EXPORT extern "C" __attribute__((visibility("default")))

#endif
