// What the gsf-backed objects and the wrappers around them need from each other. Not for the
// filter or the programs: they use host/services/storage.h.
#ifndef MPP_HOST_STORAGE_INTERNAL_H
#define MPP_HOST_STORAGE_INTERNAL_H

#include <string>

#include "mpp/storage.h"

namespace mpp::host::detail {

// Bookkeeping behind LiveStorageObjectCount, for every kind of object this library creates.
void StorageObjectCreated();
void StorageObjectClosed();

// The object at the bottom of a chain of WrapStorage wrappers; `object` itself when it is none.
StorageObject* Unwrapped(StorageObject* object);

// The path a root object of OpenCompoundFile/OpenCompoundBytes was opened under (also through
// wrappers); null for every other object.
const std::string* RootPath(StorageObject* object);

}  // namespace mpp::host::detail

#endif
