// The slots of a task's or a resource's second fixed part: "Fixed2Meta", a 16-byte header (its
// third u32 counts the slots), then one slot per "FixedMeta" item number, whose u32 at 4 is the
// offset of the record's entry in "Fixed2Data". The entries are of one size per kind and lie in
// slot order: the first slot (item 0, no record) points at 0, the next two at the second and
// third entries.
//
// The slot size grows with the saving build, not only with the file format (resources 49, 50 and
// 51 bytes, tasks 86, 92, 93, 94 and 96), and the stream may hold slots past the counted ones, left
// from earlier saves as in "FixedMeta" (assignment__assignment-deletion__sf248.mpp counts 7 of its
// 26 resource slots and 6 of its 42 task slots), so that neither the format nor the count fixes it.
// The size is the smallest at which the second and third slots point at the second and third
// entries of "Fixed2Data"; where no size does (a project without the first records), the bytes
// after the header divided by the count.
#ifndef MPP_FILTER_STORAGE_FIXED2_SLOTS_H
#define MPP_FILTER_STORAGE_FIXED2_SLOTS_H

#include <cstdint>

#include "filter/io/stream_reader.h"

namespace mpp {

inline constexpr uint32_t kFixed2Header = 16;
inline constexpr uint32_t kFixed2CountAt = 8;

// The slot size of a "Fixed2Meta" stream of meta_size bytes whose header counts count slots
// (count > 0), beside a "Fixed2Data" of data_size bytes; 0 when the stream holds no whole slot.
uint32_t Fixed2SlotSize(StreamReader* meta, uint32_t meta_size, uint32_t count, uint32_t data_size);

}  // namespace mpp

#endif
