// The compound document's own directory, checked where libgsf cannot tell: a stream whose
// directory entry gives a size that cannot be right. libgsf leaves such an entry out of its
// tree (a size beyond the file) or opens it as empty (a size of 0 over sectors that hold data),
// so without this check the stream would read as absent or empty and its loss as success.
#ifndef MPP_HOST_DIRECTORY_CHECK_H
#define MPP_HOST_DIRECTORY_CHECK_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mpp::host {

// Reads count bytes at offset of the file into out; false when they are not all there.
using ReadAt = std::function<bool(uint64_t offset, uint32_t count, uint8_t* out)>;

// One entry the directory lists.
struct ListedEntry {
    std::string name;       // UTF-8
    bool bad_size = false;  // a stream whose size cannot be right: larger than the file, or 0
                            // while its first sector is a real one (an empty stream has none)
};

// The entries of every storage by its path ("" for the root's children, "   114/TBkndTask"
// below). libgsf drops an entry of a bad size together with the siblings it links, so an entry
// listed here and missing from libgsf's tree is damage too. Nothing when the header, the FAT or
// the directory cannot be read: libgsf reports those itself.
using DirectoryListing = std::map<std::string, std::vector<ListedEntry>>;
DirectoryListing ListDirectory(uint64_t file_size, const ReadAt& read);

}  // namespace mpp::host

#endif
