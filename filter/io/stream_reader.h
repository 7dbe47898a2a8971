// StreamReader: a buffered, forward-reading cursor with random seeks over one host stream, from
// which the record decoders take little-endian (and a few big-endian) integers.
//
// At the end of the stream a byte reads as -1 and every later read fails again, so a u16 read
// wholly past the end gives 0xFFFF and a u32 0xFFFFFFFF: callers test for these values. Bytes
// the host cannot read (a damaged stream) read the same, and the position moves to the end. Reads
// never touch the host stream while the bytes are in the buffer; a refill first checks that the
// host stream is still where the buffer ends (another reader of the same object may have moved
// it) and seeks it back if not.
#ifndef MPP_FILTER_IO_STREAM_READER_H
#define MPP_FILTER_IO_STREAM_READER_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "mpp/storage.h"

namespace mpp {

struct StreamReader {
    int32_t remaining;      // bytes left in the buffer after the cursor
    uint32_t valid;         // bytes held in the buffer
    int64_t start;          // stream offset of the buffer's first byte
    uint8_t* cursor;        // next byte to deliver
    StorageObject* stream;  // the host stream read
    uint8_t* buffer;
    uint32_t capacity;  // buffer size in bytes
};

enum : uint32_t { kDefaultReaderCapacity = 2048 };
enum : int32_t { kReaderSeekSet = 0, kReaderSeekCurrent = 1, kReaderSeekEnd = 2 };

// A reader over stream, with the buffer size of host option 112 (KB) or 2,048 bytes. Null when
// memory for the reader or its buffer cannot be had (nothing is reported to the host).
StreamReader* CreateReader(StorageObject* stream);
// Frees the reader and its buffer; returns the stream it was bound to (not closed).
StorageObject* FreeReader(StreamReader* reader);

// Position of the next byte, as callers keep it.
inline uint32_t ReaderTell(const StreamReader* r) { return static_cast<uint32_t>(r->start + r->valid - r->remaining); }

// 0 on success, -1 when the host refused the seek (the buffer is then empty).
int32_t ReaderSeek(StreamReader* r, uint32_t offset, int32_t whence);
// The stream's size (seek to the end and tell); the cursor is left at the end. 0 when unknown.
uint32_t ReaderSize(StreamReader* r);
// Called when the buffer is used up: the next byte (0..255) or -1.
int32_t ReaderRefill(StreamReader* r);

// Tells the host that the stream r reads holds damaged data the reading goes on past, what being
// what is damaged (MPP_DAMAGE_*); nothing when r is null.
inline void ReportDamage(const StreamReader* r, uint32_t what = MPP_DAMAGE_RECORD_ID) {
    if (r != nullptr && r->stream != nullptr) r->stream->ops.Query(r->stream, MPP_QUERY_DAMAGED, what);
}

// The same for a storage (what: MPP_DAMAGE_MISSING); nothing when it is null.
inline void ReportStorageDamage(StorageObject* storage, uint32_t what) {
    if (storage != nullptr) storage->ops.Query(storage, MPP_QUERY_DAMAGED, what);
}

inline int32_t ReadByte(StreamReader* r) {
    if (--r->remaining < 0) return ReaderRefill(r);
    return *r->cursor++;
}
inline uint32_t ReadU16(StreamReader* r) {
    uint32_t b0 = static_cast<uint32_t>(ReadByte(r)) & 0xFF;
    uint32_t b1 = static_cast<uint32_t>(ReadByte(r)) & 0xFF;
    return b0 + 256 * b1;
}
inline uint32_t ReadU16BE(StreamReader* r) {
    uint32_t b0 = static_cast<uint32_t>(ReadByte(r)) & 0xFF;
    uint32_t b1 = static_cast<uint32_t>(ReadByte(r)) & 0xFF;
    return 256 * b0 + b1;
}
inline uint32_t ReadU32(StreamReader* r) {
    uint32_t low = ReadU16(r);
    return low + 65536 * ReadU16(r);
}
inline uint32_t ReadU32BE(StreamReader* r) {
    uint32_t high = ReadU16BE(r);
    return 65536 * high + ReadU16BE(r);
}
// A 48-bit amount: u32 low, then u16 high.
inline double Read48(StreamReader* r) {
    uint32_t low = ReadU32(r);
    uint32_t high = ReadU16(r);
    return static_cast<double>(high) * 4294967296.0 + static_cast<double>(low);
}
// Copies 4 or 8 bytes into out; any other count reads nothing.
void ReadRaw(StreamReader* r, void* out, uint32_t count);

// ---- Stream slots ----------------------------------------------------------------------------

// Opens the stream name (UTF-16, NUL-terminated) of parent into slot: 0, or 12 when the parent is
// null or the stream cannot be opened. The reader may be null when memory is short; the stream
// is still held by the slot and closed when the slot is released.
int32_t OpenChildStream(StorageObject* parent, const uint16_t* name, StreamSlot* slot);
// Frees the slot's reader and closes its stream; both become null.
void ReleaseSlot(StreamSlot* slot);

// Narrows a UTF-16 name into an 8-bit request name (each unit's low byte), NUL-terminated.
void NarrowName(const uint16_t* name, char* out, uint32_t capacity);

}  // namespace mpp

#endif
