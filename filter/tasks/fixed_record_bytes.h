// A task's fixed record held as bytes while it is decoded (its fields are decoded by the layout
// tables of fixed_layout.h), and the loads and amounts the decoders share. The
// bytes are read through the stream reader, so bytes past the end of the stream read as 0xFF,
// as the reader delivers them.
#ifndef MPP_FILTER_TASKS_FIXED_RECORD_BYTES_H
#define MPP_FILTER_TASKS_FIXED_RECORD_BYTES_H

#include <cstdint>
#include <cstring>

#include "filter/io/stream_reader.h"
#include "filter/storage/record_fields.h"
#include "filter/storage/storage_internal.h"

namespace mpp::task_bytes {

inline constexpr uint32_t kLargestRecord = 366;

struct RecordBytes {
    uint8_t bytes[kLargestRecord];
    uint32_t start;  // position of the record in its stream
};

// Reads size bytes (at most kLargestRecord) from the reader's position.
inline void ReadRecord(StreamReader* r, uint32_t size, RecordBytes* out) {
    out->start = ReaderTell(r);
    for (uint32_t i = 0; i < size; ++i) out->bytes[i] = static_cast<uint8_t>(ReadByte(r));
}

inline uint32_t U32(const RecordBytes& r, uint32_t at) { return storage::LoadU32(r.bytes + at); }
inline uint64_t U64(const RecordBytes& r, uint32_t at) { return U32(r, at) | uint64_t{U32(r, at + 4)} << 32; }

// A 32-bit amount in the low four bytes of an 8-byte value, the upper four 0.
inline Amount8 Low32(uint32_t v) {
    Amount8 a{};
    std::memcpy(a.bytes, &v, sizeof v);
    return a;
}
inline uint32_t Low32Of(const Amount8& a) {
    uint32_t v;
    std::memcpy(&v, a.bytes, sizeof v);
    return v;
}
inline double DoubleOf(const Amount8& a) {
    double v;
    std::memcpy(&v, a.bytes, sizeof v);
    return v;
}
inline Amount8 FromDouble(double v) {
    Amount8 a;
    std::memcpy(a.bytes, &v, sizeof v);
    return a;
}

}  // namespace mpp::task_bytes

#endif
