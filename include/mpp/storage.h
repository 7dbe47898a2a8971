/*
 * mpp/storage.h — the host's storage and stream objects, as the filter sees them.
 *
 * A storage (an OLE2 directory) or a stream is a StorageObject: an object whose first bytes are
 * the eight operation pointers below, in this order. The host may put anything after them. Every
 * operation takes the object first and returns a status, 0 meaning success.
 *
 * This header holds layouts and declarations only; no logic.
 */
#ifndef MPP_STORAGE_H
#define MPP_STORAGE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct StorageObject StorageObject;

/* Seek origins understood by StorageOps.Seek and Seek64. */
enum {
    MPP_SEEK_SET = 0, /* from the start of the stream */
    MPP_SEEK_END = 2  /* from the end of the stream (offset 0: the size) */
};

/* Query codes. */
enum {
    MPP_QUERY_NOT_STORAGE = 4, /* non-zero: the object is not a storage (the file is refused) */
    MPP_QUERY_NO_64BIT = 24,   /* zero: Seek64 and Tell64 may be used, when both are present */
    /* Sent by the filter, answer ignored: the stream holds damaged data that the filter read
     * past; the argument says what (MPP_DAMAGE_*). A host may note it and report the reading as
     * damaged once it ends; one that does not know the code refuses it, and nothing changes. */
    MPP_QUERY_DAMAGED = 0x100
};

/* What MPP_QUERY_DAMAGED found damaged (its argument). */
enum {
    MPP_DAMAGE_RECORD_ID = 0,   /* a record whose ID the file cannot number */
    MPP_DAMAGE_ITEM_BOUNDS = 1, /* a variable-data item that runs past the end of its stream */
    MPP_DAMAGE_ENTRY = 2,       /* a directory entry that names no record, or points past the items */
    MPP_DAMAGE_OWNER = 3,       /* an assignment of a task or resource that the file does not hold */
    /* A record's value that cannot be (the filter writes the field empty): */
    MPP_DAMAGE_DATE = 4,         /* a date after 31 December 2149 */
    MPP_DAMAGE_AMOUNT = 5,       /* a cost that is no number (NaN or infinite) */
    MPP_DAMAGE_CODE = 6,         /* a code outside its list (a task type, a constraint type, ...) */
    MPP_DAMAGE_PROPERTY_SET = 7, /* a property set whose header, section list or property places are damaged */
    MPP_DAMAGE_HEADER = 8,       /* a record index whose header counts more entries than it holds */
    MPP_DAMAGE_MISSING = 9       /* (sent on a storage) it lacks a record stream that its others are read with */
};

/* OpenChild kinds and the request each takes. */
enum {
    MPP_OPEN_RANGE = 8,   /* a byte range [begin, end) of a stream: OpenRangeRequest */
    MPP_OPEN_STREAM = 11, /* a stream of a storage, by name: OpenNameRequest */
    MPP_OPEN_STORAGE = 12 /* a sub-storage of a storage, by name: OpenNameRequest */
};

enum { MPP_OPEN_NAME_SIZE = 256 };

/* Kinds 11 and 12. The name is NUL-terminated 8-bit text; a UTF-16 name is narrowed to the low
 * byte of each unit ("\x05SummaryInformation" keeps its leading 0x05). */
typedef struct OpenNameRequest {
    StorageObject* parent;
    char name[MPP_OPEN_NAME_SIZE];
} OpenNameRequest;

/* Kind 8. The child is a stream object limited to [begin, end) of the parent stream. */
typedef struct OpenRangeRequest {
    StorageObject* parent;
    uint64_t begin;
    uint64_t end;
} OpenRangeRequest;

typedef int32_t (*StorageCloseFn)(StorageObject* self);
/* Reads up to capacity bytes; *count receives the number read, 0 at the end of the stream. */
typedef int32_t (*StorageReadFn)(StorageObject* self, void* buffer, uint32_t capacity, uint32_t* count);
typedef int32_t (*StorageSeekFn)(StorageObject* self, int32_t whence, uint32_t offset);
typedef int32_t (*StorageTellFn)(StorageObject* self, uint32_t* position);
typedef int32_t (*StorageQueryFn)(StorageObject* self, uint32_t code, uint32_t zero);
/* request points to an OpenNameRequest or an OpenRangeRequest by kind; last is always 1. */
typedef int32_t (*StorageOpenChildFn)(StorageObject* self, StorageObject** child, uint32_t kind, void* request,
                                      uint32_t last);
typedef int32_t (*StorageSeek64Fn)(StorageObject* self, int32_t whence, uint64_t offset);
typedef int32_t (*StorageTell64Fn)(StorageObject* self, uint64_t* position);

/* The operation table every StorageObject begins with. Seek64 and Tell64 may be null. */
typedef struct StorageOps {
    StorageCloseFn Close;
    StorageReadFn Read;
    StorageSeekFn Seek;
    StorageTellFn Tell;
    StorageQueryFn Query;
    StorageOpenChildFn OpenChild;
    StorageSeek64Fn Seek64;
    StorageTell64Fn Tell64;
} StorageOps;

struct StorageObject {
    StorageOps ops;
};

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(StorageOps) == 64, "eight operation pointers");
static_assert(sizeof(OpenNameRequest) == 8 + 256, "parent then a 256-byte name");
static_assert(sizeof(OpenRangeRequest) == 24, "parent, begin, end");
#endif

#endif /* MPP_STORAGE_H */
