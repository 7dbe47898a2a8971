// The file-path services: the filter asks for the path of the document it reads and shows the
// file name part.
#include <cstring>
#include <string>

#include "host/services/memory.h"
#include "host/services/storage_internal.h"
#include "mpp/host.h"

extern "C" {

int32_t IOFillDPathNameA(StorageObject* file, PathRecord* record) {
    if (record == nullptr) return 1;
    const std::string* path = mpp::host::detail::RootPath(file);
    if (path == nullptr) return 1;
    const MppHandle handle = SYSNativeAlloc(path->size() + 1);
    if (handle == 0) return 1;
    auto* bytes = static_cast<char*>(SYSNativeLock(handle));
    std::memcpy(bytes, path->c_str(), path->size() + 1);
    SYSNativeUnlock(handle);
    record->path = handle;
    return 0;
}

// The handle stays locked so the text stays put; the caller frees it with SYSNativeFree, which
// releases locked blocks too.
const char* UTGetFileNameFromPath(MppHandle path) {
    const uint64_t size = mpp::host::HandleSize(path);
    auto* text = static_cast<const char*>(SYSNativeLock(path));
    // Any handle can be passed here; only one holding NUL-terminated text is read as a path.
    if (text == nullptr || std::memchr(text, '\0', size) == nullptr) {
        SYSNativeUnlock(path);
        return "";
    }
    const char* slash = std::strrchr(text, '/');
    return slash != nullptr ? slash + 1 : text;
}

}  // extern "C"
