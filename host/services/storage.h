// StorageObjects over OLE2 compound documents (libgsf), and the test doubles built on them.
#ifndef MPP_HOST_STORAGE_H
#define MPP_HOST_STORAGE_H

#include <cstdint>
#include <string>
#include <vector>

#include "mpp/storage.h"

namespace mpp::host {

enum class OpenError {
    kNone,
    kUnreadable,   // the OS refused the file (missing, permissions, a directory…): message says why
    kEmpty,        // a file of no bytes
    kNotCompound,  // readable, but not an OLE2 compound document (text, …)
    kDamaged,      // a compound document whose header or directory is damaged or cut off
    kOutOfMemory,  // no room for the compound-document library to read its directory
};

// Opens a compound document from a file. On success returns its root storage object, which
// records `path` for IOFillDPathNameA; on failure returns null and sets *error and *message.
// The caller releases the object with its Close operation.
StorageObject* OpenCompoundFile(const std::string& path, OpenError* error, std::string* message);

// The same over bytes held in memory (copied); `path` is the name reported for it.
StorageObject* OpenCompoundBytes(const std::vector<uint8_t>& bytes, const std::string& path, OpenError* error,
                                 std::string* message);

// Names of the direct children of a storage object (storages and streams), in directory order;
// empty for a stream.
std::vector<std::string> ChildNames(StorageObject* storage);

// Reads the whole stream `name` of a storage into *out; false when it does not exist.
bool ReadChildStream(StorageObject* storage, const std::string& name, std::vector<uint8_t>* out);

// A damaged stream: its path from the root ("   114/TBkndTask/FixedData") and why, e.g.
// "cannot be read whole"; an empty path with a reason when the damage is the compound
// document's structure itself ("its compound-document directory sector 3 …"); an empty reason
// when there is none.
struct StreamDamage {
    std::string stream;
    std::string reason;
};

// The first stream of object's document that the directory lists and that could not be opened
// or read whole (its blocks missing from the file, its size beyond it or wrongly 0), or that the
// filter found damaged; an empty path when every stream opened so far was sound. Any object of
// the document answers for all of them.
StreamDamage DocumentDamageOf(StorageObject* object);

// Records that object (a stream) holds damaged data, for reason; the first such note of the
// document is the one kept.
void NoteStreamDamage(StorageObject* object, const char* reason);

// StorageObjects created and not yet closed, over the whole process.
uint64_t LiveStorageObjectCount();

// Counts of operations made on a counting wrapper and on every object opened through it.
struct CallCounts {
    uint64_t close = 0, read = 0, seek = 0, tell = 0, query = 0, open_child = 0, seek64 = 0, tell64 = 0;
    uint64_t Total() const { return close + read + seek + tell + query + open_child + seek64 + tell64; }
};

struct WrapOptions {
    CallCounts* counts = nullptr;   // where to count (may be null)
    uint64_t fail_read_at = 0;      // the n-th Read (1-based, over the whole wrapped tree) fails; 0 never
    bool offer_64bit = true;        // false: Seek64/Tell64 are null
    bool query24_allows_64 = true;  // the answer to Query 24 (true: 0)
};

// Wraps `inner` (taking ownership: closing the wrapper closes it). Children opened through the
// wrapper are wrapped the same way and share its counts and read countdown.
StorageObject* WrapStorage(StorageObject* inner, const WrapOptions& options);

}  // namespace mpp::host

#endif
