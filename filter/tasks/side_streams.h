// Helpers the task side readers share: stream sizes taken once.
#ifndef MPP_FILTER_TASKS_SIDE_STREAMS_H
#define MPP_FILTER_TASKS_SIDE_STREAMS_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/io/stream_reader.h"
#include "filter/values/value_state.h"

namespace mpp {

// The size of r's stream, taken at the first call and kept in *cache (0: not yet taken; an empty
// stream is measured again, which costs one seek). 0 for an absent stream.
inline uint32_t CachedStreamSize(uint32_t* cache, StreamReader* r) {
    if (r == nullptr) return 0;
    if (*cache == 0) *cache = ReaderSize(r);
    return *cache;
}

}  // namespace mpp

#endif
