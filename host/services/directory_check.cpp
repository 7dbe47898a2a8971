#include "host/services/directory_check.h"

#include <glib.h>

#include <algorithm>
#include <set>
#include <utility>

namespace mpp::host {
namespace {

// The compound document's header.
constexpr uint64_t kHeaderSize = 512;
constexpr uint32_t kSectorShiftAt = 0x1E;
constexpr uint32_t kMajorVersionAt = 0x1A;
constexpr uint32_t kDirectoryStartAt = 0x30;
constexpr uint32_t kDifatStartAt = 0x44;
constexpr uint32_t kHeaderDifatAt = 0x4C;
constexpr uint32_t kHeaderDifatEntries = 109;
constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// A sector number at or above this is a marker (end of chain, free, FAT, DIFAT), not a sector.
constexpr uint32_t kLastSector = 0xFFFFFFFA;

// One directory entry.
constexpr uint32_t kEntrySize = 128;
constexpr uint32_t kNameAt = 0x00, kNameLengthAt = 0x40, kTypeAt = 0x42;
constexpr uint32_t kLeftAt = 0x44, kRightAt = 0x48, kChildAt = 0x4C;
constexpr uint32_t kStartAt = 0x74, kSizeAt = 0x78;
constexpr uint8_t kTypeStorage = 1, kTypeStream = 2;
constexpr uint32_t kNoEntry = 0xFFFFFFFF;

uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

class Directory {
public:
    Directory(uint64_t file_size, const ReadAt& read) : file_size_(file_size), read_(read) {}

    bool Load() {
        uint8_t header[kHeaderSize];
        if (file_size_ < kHeaderSize || !read_(0, kHeaderSize, header)) return false;
        for (size_t i = 0; i < sizeof kSignature; ++i)
            if (header[i] != kSignature[i]) return false;
        const uint16_t shift = U16(header + kSectorShiftAt);
        if (shift != 9 && shift != 12) return false;
        sector_ = uint32_t{1} << shift;
        wide_sizes_ = U16(header + kMajorVersionAt) == 4;
        sectors_ = file_size_ / sector_ - 1;  // the header takes the place of the first sector
        std::vector<uint32_t> fat_sectors;
        for (size_t i = 0; i < kHeaderDifatEntries; ++i) {
            const uint32_t s = U32(header + kHeaderDifatAt + 4 * i);
            if (s < kLastSector) fat_sectors.push_back(s);
        }
        // Further FAT sectors are listed in the DIFAT chain, its last word the next DIFAT sector.
        std::vector<uint8_t> block(sector_);
        uint32_t next = U32(header + kDifatStartAt);
        for (uint64_t hops = 0; next < kLastSector && hops < sectors_; ++hops) {
            if (!Sector(next, block.data())) return false;
            for (size_t i = 0; i + 1 < sector_ / 4; ++i) {
                const uint32_t s = U32(block.data() + 4 * i);
                if (s < kLastSector) fat_sectors.push_back(s);
            }
            next = U32(block.data() + sector_ - 4);
        }
        for (uint32_t s : fat_sectors) {
            if (fat_.size() >= sectors_ || !Sector(s, block.data())) break;
            for (size_t i = 0; i < sector_ / 4; ++i) fat_.push_back(U32(block.data() + 4 * i));
        }
        // The directory's own chain.
        std::set<uint32_t> seen;
        for (uint32_t s = U32(header + kDirectoryStartAt); s < kLastSector && seen.insert(s).second;) {
            const size_t at = entries_.size();
            entries_.resize(at + sector_);
            if (!Sector(s, entries_.data() + at)) {
                entries_.resize(at);
                break;
            }
            s = s < fat_.size() ? fat_[s] : kLastSector;
        }
        return !entries_.empty();
    }

    // Walks the tree from the root entry.
    void Collect(DirectoryListing* out) const {
        std::set<uint32_t> seen{0};
        Walk(Child(0), &seen, out);
    }

private:
    bool Sector(uint32_t s, uint8_t* out) const {
        if (s >= sectors_) return false;
        return read_((uint64_t{s} + 1) * sector_, sector_, out);
    }
    uint32_t Count() const { return static_cast<uint32_t>(entries_.size() / kEntrySize); }
    const uint8_t* Entry(uint32_t i) const { return entries_.data() + uint64_t{i} * kEntrySize; }
    uint32_t Child(uint32_t i) const { return U32(Entry(i) + kChildAt); }

    std::string Name(uint32_t i) const {
        const uint8_t* e = Entry(i);
        const size_t units = std::min<size_t>(U16(e + kNameLengthAt), 64) / 2;
        std::vector<gunichar2> name;
        for (size_t u = 0; u < units && U16(e + kNameAt + 2 * u) != 0; ++u) name.push_back(U16(e + kNameAt + 2 * u));
        gchar* utf8 = g_utf16_to_utf8(name.data(), static_cast<glong>(name.size()), nullptr, nullptr, nullptr);
        std::string text = utf8 != nullptr ? utf8 : "";
        g_free(utf8);
        return text;
    }

    uint64_t Size(uint32_t i) const {
        const uint8_t* e = Entry(i);
        // Files of the 512-byte sector version may leave garbage in the size's high word.
        return wide_sizes_ ? U32(e + kSizeAt) | uint64_t{U32(e + kSizeAt + 4)} << 32 : U32(e + kSizeAt);
    }

    // Every entry reachable from the root's children, with its storage's path (a work list, not
    // recursion: a damaged directory may nest storages as deep as it has entries).
    void Walk(uint32_t first, std::set<uint32_t>* seen, DirectoryListing* out) const {
        std::vector<std::pair<uint32_t, std::string>> pending{{first, ""}};
        while (!pending.empty()) {
            const auto [i, parent] = pending.back();
            pending.pop_back();
            if (i == kNoEntry || i >= Count() || !seen->insert(i).second) continue;
            const uint8_t* e = Entry(i);
            pending.emplace_back(U32(e + kLeftAt), parent);
            pending.emplace_back(U32(e + kRightAt), parent);
            const std::string name = Name(i);
            if (e[kTypeAt] == kTypeStorage) {
                std::string path = parent;
                if (!path.empty()) path += '/';
                path += name;
                pending.emplace_back(Child(i), std::move(path));
                (*out)[parent].push_back({name, false});
            } else if (e[kTypeAt] == kTypeStream) {
                const uint64_t size = Size(i);
                (*out)[parent].push_back({name, size > file_size_ || (size == 0 && U32(e + kStartAt) < kLastSector)});
            }
        }
    }

    uint64_t file_size_;
    const ReadAt& read_;
    uint32_t sector_ = 512;
    bool wide_sizes_ = false;
    uint64_t sectors_ = 0;
    std::vector<uint32_t> fat_;
    std::vector<uint8_t> entries_;
};

}  // namespace

DirectoryListing ListDirectory(uint64_t file_size, const ReadAt& read) {
    DirectoryListing listing;
    Directory directory(file_size, read);
    if (directory.Load()) directory.Collect(&listing);
    return listing;
}

}  // namespace mpp::host
