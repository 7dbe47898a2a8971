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

constexpr uint32_t kMiniFatStartAt = 0x3C;
constexpr uint32_t kMiniCutoffAt = 0x38;
constexpr uint32_t kMiniSector = 64;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint8_t kTypeRoot = 5;

// A chain of sectors (or of mini sectors) as far as it holds, and why it stops short.
struct Chain {
    std::vector<uint32_t> units;
    std::string fault;  // empty when it holds exactly the units asked for
};

class Directory {
public:
    Directory(uint64_t file_size, const ReadAt& read) : file_size_(file_size), read_(read) {}

    // False (with fault_ set when the file is a compound document) when there is no directory
    // to walk.
    bool Load() {
        uint8_t header[kHeaderSize];
        if (file_size_ < kHeaderSize || !read_(0, kHeaderSize, header)) return false;
        for (size_t i = 0; i < sizeof kSignature; ++i)
            if (header[i] != kSignature[i]) return false;
        const uint16_t shift = U16(header + kSectorShiftAt);
        if (shift != 9 && shift != 12) return Fault("its compound-document header gives no sector size");
        sector_ = uint32_t{1} << shift;
        wide_sizes_ = U16(header + kMajorVersionAt) == 4;
        sectors_ = file_size_ / sector_ - 1;  // the header takes the place of the first sector
        mini_cutoff_ = U32(header + kMiniCutoffAt);
        std::vector<uint32_t> fat_sectors;
        for (size_t i = 0; i < kHeaderDifatEntries; ++i) {
            const uint32_t s = U32(header + kHeaderDifatAt + 4 * i);
            if (s < kLastSector) fat_sectors.push_back(s);
        }
        // Further FAT sectors are listed in the DIFAT chain, its last word the next DIFAT sector.
        std::vector<uint8_t> block(sector_);
        uint32_t next = U32(header + kDifatStartAt);
        for (uint64_t hops = 0; next < kLastSector && hops < sectors_; ++hops) {
            if (!Sector(next, block.data()))
                return Fault("its compound-document DIFAT sector " + std::to_string(next) + Beyond(next));
            structure_.push_back(next);
            for (size_t i = 0; i + 1 < sector_ / 4; ++i) {
                const uint32_t s = U32(block.data() + 4 * i);
                if (s < kLastSector) fat_sectors.push_back(s);
            }
            next = U32(block.data() + sector_ - 4);
        }
        for (uint32_t s : fat_sectors) {
            if (fat_.size() >= sectors_) break;
            if (!Sector(s, block.data())) {
                Fault("its compound-document FAT sector " + std::to_string(s) + Beyond(s));
                break;
            }
            structure_.push_back(s);
            for (size_t i = 0; i < sector_ / 4; ++i) fat_.push_back(U32(block.data() + 4 * i));
        }
        // The directory's own chain.
        std::set<uint32_t> seen;
        for (uint32_t s = U32(header + kDirectoryStartAt); s < kLastSector;) {
            if (!seen.insert(s).second) {
                Fault("its compound-document directory's chain of sectors loops at sector " + std::to_string(s));
                break;
            }
            const size_t at = entries_.size();
            entries_.resize(at + sector_);
            if (!Sector(s, entries_.data() + at)) {
                entries_.resize(at);
                Fault("its compound-document directory sector " + std::to_string(s) + Beyond(s));
                break;
            }
            directory_sectors_.push_back(s);
            structure_.push_back(s);
            s = s < fat_.size() ? fat_[s] : kLastSector;
        }
        if (entries_.empty()) return Fault("its compound-document directory holds no entry");
        // The root entry has no siblings.
        for (uint32_t link : {kLeftAt, kRightAt}) {
            if (U32(Entry(0) + link) == kNoEntry) continue;
            patches_.push_back({EntryAt(0) + link, kNoEntry});
            Fault("its compound-document directory sector " + std::to_string(directory_sectors_[0]) +
                  " holds a root entry that links to siblings");
        }
        if (Entry(0)[kTypeAt] != kTypeRoot) {
            return Fault("its compound-document directory sector " + std::to_string(directory_sectors_[0]) +
                         " holds no root entry");
        }
        // The MiniFAT and the mini stream (the root entry's chain) that hold the small streams.
        const Chain minifat = FatChain(U32(header + kMiniFatStartAt), 0);
        for (uint32_t s : minifat.units) {
            if (!Sector(s, block.data())) break;
            structure_.push_back(s);
            for (size_t i = 0; i < sector_ / 4; ++i) mini_fat_.push_back(U32(block.data() + 4 * i));
        }
        const uint64_t mini_size = Size(0);
        const Chain mini_stream = FatChain(U32(Entry(0) + kStartAt), Units(mini_size, sector_));
        structure_.insert(structure_.end(), mini_stream.units.begin(), mini_stream.units.end());
        mini_units_ = std::min<uint64_t>(mini_size, uint64_t{mini_stream.units.size()} * sector_) / kMiniSector;
        return true;
    }

    // Walks the tree from the root entry, then marks every stream whose chain shares a sector
    // with another chain.
    void Collect(DirectoryListing* out) {
        std::set<uint32_t> seen{0};
        Walk(Child(0), &seen, out);
        // Every storage and stream a writer leaves in the directory is in its tree: one that no
        // entry links to was cut off by a damaged entry (a sector of entries copied or changed).
        for (uint32_t i = 1; i < Count(); ++i) {
            const uint8_t type = Entry(i)[kTypeAt];
            if ((type == kTypeStorage || type == kTypeStream) && seen.count(i) == 0) {
                Fault("its compound-document directory sector " + std::to_string(DirectorySector(i)) + " holds entry " +
                      std::to_string(i) + " (\"" + Name(i) + "\"), which no entry links to");
                break;
            }
        }
        std::vector<uint8_t> uses(sectors_, 0), mini_uses(mini_units_, 0);
        auto count = [](std::vector<uint8_t>& in, uint32_t u) {
            if (u < in.size() && in[u] < 2) ++in[u];
        };
        for (uint32_t s : structure_) count(uses, s);
        for (const Stream& st : streams_)
            for (uint32_t u : st.chain.units) count(st.mini ? mini_uses : uses, u);
        for (const Stream& st : streams_) {
            ListedEntry& e = out->storages[st.parent][st.index];
            const std::vector<uint8_t>& in = st.mini ? mini_uses : uses;
            if (!e.fault.empty()) continue;
            for (uint32_t u : st.chain.units) {
                if (in[u] > 1) {
                    e.fault = "cannot be read whole: its " + std::string(st.mini ? "mini " : "") + "sector " +
                              std::to_string(u) + " also belongs to another stream";
                    break;
                }
            }
        }
        out->fault = fault_;
    }

    const std::string& fault() const { return fault_; }

private:
    struct Stream {
        std::string parent;
        size_t index;  // in the parent's entries
        bool mini;
        Chain chain;
    };

    bool Fault(std::string why) {
        if (fault_.empty()) fault_ = std::move(why);
        return false;
    }
    std::string Beyond(uint32_t s) const {
        return s >= sectors_ ? " lies beyond the end of the file" : " cannot be read";
    }
    static uint64_t Units(uint64_t size, uint32_t unit) { return (size + unit - 1) / unit; }

    bool Sector(uint32_t s, uint8_t* out) const {
        if (s >= sectors_) return false;
        return read_((uint64_t{s} + 1) * sector_, sector_, out);
    }
    uint32_t Count() const { return static_cast<uint32_t>(entries_.size() / kEntrySize); }
    const uint8_t* Entry(uint32_t i) const { return entries_.data() + uint64_t{i} * kEntrySize; }
    uint32_t Child(uint32_t i) const { return U32(Entry(i) + kChildAt); }
    uint32_t DirectorySector(uint32_t i) const { return directory_sectors_[i / (sector_ / kEntrySize)]; }
    uint64_t EntryAt(uint32_t i) const {
        return (uint64_t{DirectorySector(i)} + 1) * sector_ + uint64_t{i % (sector_ / kEntrySize)} * kEntrySize;
    }

    // Follows a chain through table from start, its units below limit; want 0 takes it as far as it
    // goes, otherwise it must hold exactly want units.
    static Chain Follow(uint32_t start, const std::vector<uint32_t>& table, uint64_t limit, uint64_t want,
                        const char* unit) {
        Chain c;
        std::set<uint32_t> seen;
        const std::string of = want != 0 ? " of its " + std::to_string(want) : "";
        for (uint32_t s = start; s != kEndOfChain;) {
            if (want != 0 && c.units.size() == want) {
                c.fault = "its chain of " + std::string(unit) + "s runs on past its size";
                break;
            }
            if (s >= kLastSector) {
                c.fault = "its chain of " + std::string(unit) + "s breaks after " + std::to_string(c.units.size()) + of;
                break;
            }
            if (s >= limit || s >= table.size()) {
                c.fault = "its " + std::string(unit) + " " + std::to_string(s) + " lies beyond the end of the " +
                          (std::string(unit) == "sector" ? "file" : "mini stream");
                break;
            }
            if (!seen.insert(s).second) {
                c.fault = "its chain of " + std::string(unit) + "s loops at " + std::to_string(s);
                break;
            }
            c.units.push_back(s);
            s = table[s];
        }
        if (c.fault.empty() && c.units.size() < want)
            c.fault = "its chain of " + std::string(unit) + "s ends after " + std::to_string(c.units.size()) + of;
        return c;
    }
    Chain FatChain(uint32_t start, uint64_t want) const {
        if (want == 0 && start >= kLastSector) return {};
        return Follow(start, fat_, sectors_, want, "sector");
    }

    std::string Name(uint32_t i) const {
        const uint8_t* e = Entry(i);
        const size_t units = std::min<size_t>(U16(e + kNameLengthAt), 64) / 2;
        std::vector<gunichar2> name;
        for (size_t u = 0; u < units && U16(e + kNameAt + 2 * u) != 0; ++u) name.push_back(U16(e + kNameAt + 2 * u));
        if (name.empty()) return "";  // glib takes no null string, even of length 0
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

    // The stream entry i (of parent) as listed: its size checked against the file and its chain.
    ListedEntry ListStream(uint32_t i, const std::string& parent, size_t index) {
        const uint8_t* e = Entry(i);
        const uint64_t size = Size(i);
        const uint32_t start = U32(e + kStartAt);
        ListedEntry listed{Name(i), "", size > file_size_ || (size == 0 && start < kLastSector), 0};
        if (size > file_size_) {
            patches_.push_back({EntryAt(i) + kSizeAt, 0});
            patches_.push_back({EntryAt(i) + kSizeAt + 4, 0});
        }
        if (listed.bad_size) {
            listed.fault = "has a size in the directory that cannot be right";
            return listed;
        }
        listed.size = size;
        if (size == 0) return listed;
        const bool mini = size < mini_cutoff_;
        listed.small = mini;
        const uint32_t unit = mini ? kMiniSector : sector_;
        Chain chain = mini ? Follow(start, mini_fat_, mini_units_, Units(size, unit), "mini sector")
                           : FatChain(start, Units(size, unit));
        listed.readable = std::min<uint64_t>(size, uint64_t{chain.units.size()} * unit);
        if (!chain.fault.empty()) listed.fault = "cannot be read whole: " + chain.fault;
        streams_.push_back({parent, index, mini, std::move(chain)});
        return listed;
    }

    // Every entry reachable from the root's children, with its storage's path (a work list, not
    // recursion: a damaged directory may nest storages as deep as it has entries). A link to an
    // entry that is not there, is no storage or stream, or is linked twice is the directory's
    // damage.
    void Walk(uint32_t first, std::set<uint32_t>* seen, DirectoryListing* out) {
        struct Link {
            uint32_t to, from;  // the entry linked, and the entry that links it
            std::string parent;
        };
        std::vector<Link> pending{{first, 0, ""}};
        while (!pending.empty()) {
            const Link link = pending.back();
            pending.pop_back();
            const uint32_t i = link.to;
            if (i == kNoEntry) continue;
            const std::string where = "its compound-document directory sector " +
                                      std::to_string(DirectorySector(link.from)) + " holds an entry that links to ";
            if (i >= Count()) {
                Fault(where + "entry " + std::to_string(i) + ", beyond the directory's end");
                continue;
            }
            if (!seen->insert(i).second) {
                Fault(where + "entry " + std::to_string(i) + " that another entry links to as well");
                continue;
            }
            const uint8_t* e = Entry(i);
            if (e[kTypeAt] != kTypeStorage && e[kTypeAt] != kTypeStream) {
                Fault(where + "entry " + std::to_string(i) + " (in sector " + std::to_string(DirectorySector(i)) +
                      "), which is no storage or stream");
                continue;
            }
            pending.push_back({U32(e + kLeftAt), i, link.parent});
            pending.push_back({U32(e + kRightAt), i, link.parent});
            std::vector<ListedEntry>& siblings = out->storages[link.parent];
            if (e[kTypeAt] == kTypeStorage) {
                const std::string name = Name(i);
                std::string path = link.parent;
                if (!path.empty()) path += '/';
                path += name;
                pending.push_back({Child(i), i, std::move(path)});
                siblings.push_back({name, "", false, 0});
            } else {
                siblings.push_back(ListStream(i, link.parent, siblings.size()));
            }
        }
    }

    uint64_t file_size_;
    const ReadAt& read_;
    uint32_t sector_ = 512;
    bool wide_sizes_ = false;
    uint64_t sectors_ = 0;
    uint32_t mini_cutoff_ = 4096;
    uint64_t mini_units_ = 0;
    std::vector<uint32_t> fat_, mini_fat_;
    std::vector<uint8_t> entries_;
    std::vector<uint32_t> directory_sectors_;
    std::vector<uint32_t> structure_;  // the sectors of the FAT, DIFAT, directory, MiniFAT and mini stream
    std::vector<Stream> streams_;
    std::string fault_;

public:
    std::vector<DirectoryListing::Patch> patches_;
};

}  // namespace

DirectoryListing ListDirectory(uint64_t file_size, const ReadAt& read) {
    DirectoryListing listing;
    Directory directory(file_size, read);
    if (directory.Load())
        directory.Collect(&listing);
    else
        listing.fault = directory.fault();
    listing.patches = std::move(directory.patches_);
    return listing;
}

}  // namespace mpp::host
