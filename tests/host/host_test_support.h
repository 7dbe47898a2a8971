// Small helpers shared by the host tests.
#ifndef MPP_TESTS_HOST_HOST_TEST_SUPPORT_H
#define MPP_TESTS_HOST_HOST_TEST_SUPPORT_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/services/storage.h"
#include "mpp/storage.h"

namespace mpp::testing {

// Lets a unique_ptr end an object's life through its own Close operation instead of delete.
struct CloseObject {
    void operator()(StorageObject* object) const {
        if (object != nullptr) object->ops.Close(object);
    }
};
using ObjectPtr = std::unique_ptr<StorageObject, CloseObject>;

// The error and message are dropped, so a refused file shows as a null pointer alone; call
// OpenCompoundBytes directly where the reason matters.
inline ObjectPtr OpenBytes(const std::vector<uint8_t>& bytes, const std::string& path = "mem.mpp") {
    host::OpenError error{};
    std::string message;
    return ObjectPtr(host::OpenCompoundBytes(bytes, path, &error, &message));
}

// Kind 11 or 12 by name; null when the object refuses.
inline ObjectPtr OpenNamed(StorageObject* parent, uint32_t kind, std::string_view name) {
    // Zeroed first, so the bytes after the copied name are NUL; the name passed in needs no
    // terminator of its own.
    OpenNameRequest request{};
    request.parent = parent;
    std::memcpy(request.name, name.data(), name.size());
    StorageObject* child = nullptr;
    if (parent->ops.OpenChild(parent, &child, kind, &request, 1) != 0) return nullptr;
    return ObjectPtr(child);
}

// Null when the stream refuses the range, so a test can check bounds by comparing with null.
inline ObjectPtr OpenRange(StorageObject* stream, uint64_t begin, uint64_t end) {
    OpenRangeRequest request{stream, begin, end};
    StorageObject* child = nullptr;
    if (stream->ops.OpenChild(stream, &child, MPP_OPEN_RANGE, &request, 1) != 0) return nullptr;
    return ObjectPtr(child);
}

// Reads from the current position to the end in chunks of `chunk` bytes.
inline std::vector<uint8_t> ReadRest(StorageObject* stream, uint32_t chunk = 4096) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(chunk);
    uint32_t count = 0;
    // A nonzero status or a zero count ends the loop, and what was read before that is returned.
    while (stream->ops.Read(stream, buffer.data(), chunk, &count) == 0 && count > 0) {
        out.insert(out.end(), buffer.begin(), buffer.begin() + count);
    }
    return out;
}

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mpphost-XXXXXX").string();
        // mkdtemp writes the final name into pattern itself. On failure the path stays empty,
        // which the destructor checks before removing anything.
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempDir() {
        // The error_code overload keeps a failed cleanup from throwing out of the destructor.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the directory while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace mpp::testing

#endif
