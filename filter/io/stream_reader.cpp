#include "filter/io/stream_reader.h"

#include <cstdlib>
#include <cstring>

#include "mpp/host.h"

namespace mpp {

namespace {

uint32_t BufferCapacity() {
    uint8_t option[16] = {};
    uint32_t size = sizeof option;
    if (UTGetGlobalOption(MPP_OPTION_READER_BUFFER_KB, option, &size) == 0) {
        // The bytes are taken as little-endian on any machine: 4, 0, 0, 0 is 4 KB, a buffer of
        // 4,096 bytes.
        uint32_t kb = static_cast<uint32_t>(option[0]) | static_cast<uint32_t>(option[1]) << 8 |
                      static_cast<uint32_t>(option[2]) << 16 | static_cast<uint32_t>(option[3]) << 24;
        // A setting of 0 would leave no buffer (every stream would read as empty), and one past
        // 4 GB would wrap the byte count: both keep the default.
        if (kb != 0 && kb < UINT32_MAX / 1024) return kb * 1024;
    }
    return kDefaultReaderCapacity;
}

bool Has64Bit(StorageObject* s) {
    return s->ops.Query(s, MPP_QUERY_NO_64BIT, 0) == 0 && s->ops.Seek64 != nullptr && s->ops.Tell64 != nullptr;
}

void Empty(StreamReader* r) {
    r->valid = 0;
    r->remaining = 0;
    r->cursor = r->buffer + 1;
}

// After a read the host refused (the stream's blocks are missing from the file), the bytes
// from here on read as past the end and the reader stands at the stream's end: a walk bounded
// by the stream's size then stops instead of asking for the same unreadable bytes again and
// again. A position already past the end stays where it is.
void StandAtEnd(StreamReader* r) {
    uint32_t size = 0;
    StorageObject* s = r->stream;
    if (s->ops.Seek(s, MPP_SEEK_END, 0) == 0 && s->ops.Tell(s, &size) == 0 && size > r->start) r->start = size;
}

}  // namespace

StreamReader* CreateReader(StorageObject* stream) {
    // Zeroed fields mean an empty buffer at offset 0, so the first ReadByte refills.
    auto* r = static_cast<StreamReader*>(std::calloc(1, sizeof(StreamReader)));
    if (r == nullptr) return nullptr;
    r->capacity = BufferCapacity();
    // One spare byte: an empty reader's cursor points one past the buffer's start.
    r->buffer = static_cast<uint8_t*>(std::malloc(r->capacity + 1u));
    if (r->buffer == nullptr) {
        std::free(r);
        return nullptr;
    }
    r->stream = stream;
    r->cursor = r->buffer;
    return r;
}

StorageObject* FreeReader(StreamReader* r) {
    StorageObject* stream = r->stream;
    std::free(r->buffer);
    std::free(r);
    return stream;
}

int32_t ReaderSeek(StreamReader* r, uint32_t offset, int32_t whence) {
    int64_t target;
    if (whence == kReaderSeekCurrent) {
        // The sum wraps at 32 bits, which lets a step back work: from 100, an offset of 0xFFFFFFFC
        // gives 96.
        target = static_cast<uint32_t>(ReaderTell(r) + offset);
    } else if (whence == kReaderSeekEnd) {
        uint32_t told = 0;
        if (r->stream->ops.Seek(r->stream, MPP_SEEK_END, offset) != 0) return -1;
        if (r->stream->ops.Tell(r->stream, &told) != 0) return -1;
        target = told;
    } else {
        target = offset;
    }
    // With start 2048 and valid 2048, a target of 3000 leaves remaining at 1096 and the cursor 952
    // bytes into the buffer.
    if (r->start <= target && target < r->start + r->valid) {
        r->remaining = static_cast<int32_t>(r->start + r->valid - target);
        r->cursor = r->buffer + (target - r->start);
        return 0;
    }
    // valid has to become 0 along with the new start, because ReaderRefill adds valid to start to
    // find where to read.
    r->valid = 0;
    r->remaining = 0;
    r->start = target;
    if (r->stream->ops.Seek(r->stream, MPP_SEEK_SET, static_cast<uint32_t>(target)) != 0) return -1;
    return 0;
}

uint32_t ReaderSize(StreamReader* r) {
    if (ReaderSeek(r, 0, kReaderSeekEnd) != 0) return 0;
    return ReaderTell(r);
}

int32_t ReaderRefill(StreamReader* r) {
    StorageObject* s = r->stream;
    r->start += r->valid;
    int32_t status;
    if (Has64Bit(s)) {
        uint64_t told = 0;
        status = s->ops.Tell64(s, &told);
        if (status == 0 && static_cast<int64_t>(told) != r->start)
            status = s->ops.Seek64(s, MPP_SEEK_SET, static_cast<uint64_t>(r->start));
    } else {
        uint32_t told = 0;
        status = s->ops.Tell(s, &told);
        if (status == 0 && told != r->start) status = s->ops.Seek(s, MPP_SEEK_SET, static_cast<uint32_t>(r->start));
    }
    if (status != 0) {
        Empty(r);
        return -1;
    }
    uint32_t got = 0;
    if (s->ops.Read(s, r->buffer, r->capacity, &got) != 0 || got > r->capacity) {
        got = 0;
        StandAtEnd(r);
    }
    r->valid = got;
    r->cursor = r->buffer + 1;
    if (got == 0) {
        r->remaining = 0;
        return -1;
    }
    r->remaining = static_cast<int32_t>(got) - 1;
    return r->buffer[0];
}

void ReadRaw(StreamReader* r, void* out, uint32_t count) {
    if (count != 4 && count != 8) return;
    auto* p = static_cast<uint8_t*>(out);
    for (uint32_t i = 0; i < count; ++i) p[i] = static_cast<uint8_t>(ReadByte(r));
}

// capacity must be at least 1, for the NUL; a longer name is cut to capacity - 1 units.
void NarrowName(const uint16_t* name, char* out, uint32_t capacity) {
    uint32_t i = 0;
    for (; i + 1 < capacity && name[i] != 0; ++i) out[i] = static_cast<char>(name[i] & 0xFF);
    out[i] = '\0';
}

// The slot is overwritten without a release, so it must be empty on entry; when the open fails it
// is left as it was.
int32_t OpenChildStream(StorageObject* parent, const uint16_t* name, StreamSlot* slot) {
    if (parent == nullptr) return MPP_OPEN_NOT_PROJECT;
    OpenNameRequest request{};
    request.parent = parent;
    NarrowName(name, request.name, sizeof request.name);
    StorageObject* child = nullptr;
    if (parent->ops.OpenChild(parent, &child, MPP_OPEN_STREAM, &request, 1) != 0 || child == nullptr)
        return MPP_OPEN_NOT_PROJECT;
    slot->stream = child;
    slot->reader = CreateReader(child);
    return 0;
}

void ReleaseSlot(StreamSlot* slot) {
    if (slot->reader != nullptr) FreeReader(slot->reader);
    // The stream is closed even when no reader could be made over it: the slot still owns it.
    if (slot->stream != nullptr) slot->stream->ops.Close(slot->stream);
    // Cleared so that a second release does nothing.
    slot->reader = nullptr;
    slot->stream = nullptr;
}

}  // namespace mpp
