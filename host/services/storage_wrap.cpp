// A StorageObject that forwards to another one, counting every call and injecting faults, so that
// tests can see exactly which host calls the filter makes.
#include <cstdint>

#include "host/services/storage.h"
#include "host/services/storage_internal.h"

namespace mpp::host {
namespace {

// What a wrapper and every wrapper opened through it have in common; freed with the last of them.
struct Shared {
    // The options are copied here, but counts inside them stays a pointer, so its target must
    // outlive the last wrapper; even closing counts through it.
    WrapOptions options;
    // Runs over the root and the children opened through it together, so fail_read_at numbers
    // reads across all of them.
    uint64_t reads = 0;
    // Wrappers still open: raised in NewWrapper, lowered in WrapClose.
    uint64_t users = 0;
};

struct Wrapper {
    StorageObject base;  // first, so that the StorageObject* handed out is this object
    // Closed by WrapClose, so whoever wraps an object closes the wrapper and not the inner object
    // as well.
    StorageObject* inner;
    Shared* shared;
};

Wrapper* Self(StorageObject* object) { return reinterpret_cast<Wrapper*>(object); }

// The member pointer picks the counter; null counts turns counting off.
void Count(Wrapper* self, uint64_t CallCounts::*field) {
    if (CallCounts* counts = self->shared->options.counts) ++(counts->*field);
}

// Declared early because WrapOpenChild calls it while its own body needs WrapOpenChild's address.
StorageObject* NewWrapper(StorageObject* inner, Shared* shared);

int32_t WrapClose(StorageObject* object) {
    Wrapper* self = Self(object);
    Count(self, &CallCounts::close);
    // The status is kept in a local because self is gone by the return. The wrapper is released
    // even if the inner close reports an error.
    const int32_t status = self->inner->ops.Close(self->inner);
    if (--self->shared->users == 0) delete self->shared;
    delete self;
    detail::StorageObjectClosed();
    return status;
}

int32_t WrapRead(StorageObject* object, void* buffer, uint32_t capacity, uint32_t* count) {
    Wrapper* self = Self(object);
    Count(self, &CallCounts::read);
    const uint64_t fail_at = self->shared->options.fail_read_at;
    // Counting starts at 1 and goes on after the fault: with fail_read_at 3, reads 1 and 2 pass,
    // read 3 fails without reaching the inner object, and read 4 passes again. Zero injects
    // nothing.
    if (++self->shared->reads == fail_at && fail_at != 0) {
        if (count != nullptr) *count = 0;
        return 1;
    }
    return self->inner->ops.Read(self->inner, buffer, capacity, count);
}

int32_t WrapSeek(StorageObject* object, int32_t whence, uint32_t offset) {
    Wrapper* self = Self(object);
    Count(self, &CallCounts::seek);
    return self->inner->ops.Seek(self->inner, whence, offset);
}

int32_t WrapTell(StorageObject* object, uint32_t* position) {
    Wrapper* self = Self(object);
    Count(self, &CallCounts::tell);
    return self->inner->ops.Tell(self->inner, position);
}

int32_t WrapQuery(StorageObject* object, uint32_t code, uint32_t argument) {
    Wrapper* self = Self(object);
    Count(self, &CallCounts::query);
    // Answered from the options alone; the inner object is not asked.
    if (code == MPP_QUERY_NO_64BIT) return self->shared->options.query24_allows_64 ? 0 : 1;
    return self->inner->ops.Query(self->inner, code, argument);
}

int32_t WrapOpenChild(StorageObject* object, StorageObject** child, uint32_t kind, void* request, uint32_t last) {
    Wrapper* self = Self(object);
    Count(self, &CallCounts::open_child);
    const int32_t status = self->inner->ops.OpenChild(self->inner, child, kind, request, last);
    // Children get the same Shared, so their calls land in the same counters. A failed open leaves
    // *child as the inner object left it.
    if (status == 0 && child != nullptr && *child != nullptr) {
        *child = NewWrapper(*child, self->shared);
    }
    return status;
}

int32_t WrapSeek64(StorageObject* object, int32_t whence, uint64_t offset) {
    Wrapper* self = Self(object);
    Count(self, &CallCounts::seek64);
    return self->inner->ops.Seek64(self->inner, whence, offset);
}

int32_t WrapTell64(StorageObject* object, uint64_t* position) {
    Wrapper* self = Self(object);
    Count(self, &CallCounts::tell64);
    return self->inner->ops.Tell64(self->inner, position);
}

StorageObject* NewWrapper(StorageObject* inner, Shared* shared) {
    // Only offer what the inner object can do: a null there would be called through otherwise.
    const bool offer_64bit = shared->options.offer_64bit && inner->ops.Seek64 != nullptr &&
                             inner->ops.Tell64 != nullptr;
    // Seek64 and Tell64 start out null and are filled in only as a pair.
    StorageOps ops = {WrapClose, WrapRead, WrapSeek, WrapTell, WrapQuery, WrapOpenChild, nullptr, nullptr};
    if (offer_64bit) {
        ops.Seek64 = WrapSeek64;
        ops.Tell64 = WrapTell64;
    }
    ++shared->users;
    auto* wrapper = new Wrapper{{ops}, inner, shared};
    detail::StorageObjectCreated();
    return &wrapper->base;
}

}  // namespace

namespace detail {

// A wrapper is recognised by its Close pointer, which is local to this file; wrappers around
// wrappers are peeled one by one.
StorageObject* Unwrapped(StorageObject* object) {
    while (object != nullptr && object->ops.Close == WrapClose) object = Self(object)->inner;
    return object;
}

}  // namespace detail

StorageObject* WrapStorage(StorageObject* inner, const WrapOptions& options) {
    if (inner == nullptr) return nullptr;
    // Shared starts with no users; NewWrapper makes it one.
    return NewWrapper(inner, new Shared{options});
}

}  // namespace mpp::host
