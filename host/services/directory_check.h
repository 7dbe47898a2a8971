// The compound document's own structure, checked where libgsf cannot tell: a stream whose
// directory entry gives a size that cannot be right, a stream whose chain of sectors does not
// hold its size (broken, looping, running past the end of the file, longer than the size or
// sharing sectors with another chain), and a directory tree that links to entries that are no
// entries. libgsf leaves some of these out of its tree, opens others empty or short, and reads
// others through whatever sectors the damaged chain names, so without this check a stream would
// read as absent, empty or partly garbage and its loss as success.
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
    std::string name;  // UTF-8
    // Why the stream cannot be read whole ("has a size in the directory that cannot be right",
    // "cannot be read whole: …"); empty when its size and chain agree.
    std::string fault;
    bool bad_size = false;  // a size larger than the file, or 0 while its first sector is a real one
    // The bytes from the start of the stream that its chain holds (its size when sound).
    uint64_t readable = 0;
    uint64_t size = 0;   // as the directory gives it
    bool small = false;  // held in the mini stream
};

// The entries of every storage by its path ("" for the root's children, "   114/TBkndTask"
// below), and the first fault of the structure itself. libgsf drops an entry of a bad size
// together with the siblings it links, so an entry listed here and missing from libgsf's tree is
// damage too. No entries when the header, the FAT or the directory cannot be read: `fault` then
// says where.
struct DirectoryListing {
    std::map<std::string, std::vector<ListedEntry>> storages;
    std::string fault;  // e.g. "its compound-document directory sector 3 links to an entry that is no entry"
    // Words of the file to change before libgsf reads it: it drops a stream entry whose size
    // runs past the end of the file, and the siblings a root entry links to, without freeing
    // them. The sizes are set to 0 (streams it opens empty) and the root's links to none; the
    // listing keeps the damage as the file has it.
    struct Patch {
        uint64_t at;
        uint32_t value;
    };
    std::vector<Patch> patches;
};
DirectoryListing ListDirectory(uint64_t file_size, const ReadAt& read);

}  // namespace mpp::host

#endif
