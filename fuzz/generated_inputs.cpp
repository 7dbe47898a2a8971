#include "fuzz/generated_inputs.h"

#include <stdexcept>
#include <string_view>

#include "tests/fixtures/bytes.h"
#include "tests/fixtures/compound.h"
#include "tests/fixtures/project_sample.h"

namespace mpp::fuzz {
namespace {

using fixtures::Bytes;
using fixtures::Node;

// ---- The compound document's own tables, read from its bytes ----------------------------------

constexpr size_t kSectorShiftAt = 0x1E;
constexpr size_t kDirectoryStartAt = 0x30;
constexpr size_t kFatSectorsAt = 0x4C;  // the header's first 109 FAT sector numbers
constexpr size_t kHeaderFatSectors = 109;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr size_t kEntrySize = 128;
constexpr size_t kEntryNameLengthAt = 0x40;  // bytes, the terminating NUL included
constexpr size_t kEntrySizeAt = 0x78;

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    if (at + 4 > b.size()) throw std::runtime_error("compound document cut short");
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

class Layout {
public:
    explicit Layout(const std::vector<uint8_t>& bytes) : bytes_(bytes), sector_(size_t{1} << bytes.at(kSectorShiftAt)) {
        for (size_t i = 0; i < kHeaderFatSectors; ++i) {
            const uint32_t s = U32At(bytes, kFatSectorsAt + 4 * i);
            if (s >= kEndOfChain) break;
            for (size_t k = 0; k < sector_ / 4; ++k) fat_at_.push_back(SectorAt(s) + 4 * k);
        }
    }

    // The file offset of each sector of the chain from first, in order.
    std::vector<size_t> Chain(uint32_t first) const {
        std::vector<size_t> sectors;
        for (uint32_t s = first; s < kEndOfChain && sectors.size() < fat_at_.size(); s = U32At(bytes_, fat_at_.at(s)))
            sectors.push_back(SectorAt(s));
        return sectors;
    }

    // The file offset of the directory entry named name (UTF-8 below 0x80 only).
    size_t Entry(std::string_view name) const {
        for (size_t sector : Chain(U32At(bytes_, kDirectoryStartAt)))
            for (size_t at = sector; at < sector + sector_; at += kEntrySize) {
                const size_t length = bytes_.at(at + kEntryNameLengthAt) | bytes_.at(at + kEntryNameLengthAt + 1) << 8;
                if (length != 2 * (name.size() + 1)) continue;
                bool same = true;
                for (size_t i = 0; i < name.size() && same; ++i)
                    same = bytes_.at(at + 2 * i) == static_cast<uint8_t>(name[i]) && bytes_.at(at + 2 * i + 1) == 0;
                if (same) return at;
            }
        throw std::runtime_error("no directory entry " + std::string(name));
    }

private:
    size_t SectorAt(uint32_t s) const { return (size_t{s} + 1) * sector_; }

    const std::vector<uint8_t>& bytes_;
    size_t sector_;
    std::vector<size_t> fat_at_;  // file offset of each FAT entry
};

// Sets the size the directory gives the stream: a size past its chain leaves the stream's
// last bytes unreadable.
void SetStreamSize(std::vector<uint8_t>& bytes, std::string_view name, uint32_t size) {
    Bytes patched(bytes);
    patched.put_u32_at(Layout(bytes).Entry(name) + kEntrySizeAt, size);
    bytes = patched.data();
}

// ---- The inputs -------------------------------------------------------------------------------

// The summary information's section claims four billion properties, and the directory gives
// the stream 2 KB more than its chain holds: the walk that looks for the password property
// stood at the first unreadable byte, failing two reads for each claimed property (a hang).
std::vector<uint8_t> UnreadablePropertyWalk() {
    Node root = fixtures::ProjectSample();
    constexpr uint32_t kSection = 48, kStreamSize = 5000;
    Bytes set;
    set.u16(0xFFFE).u16(0).u32(0x00020006).zeros(16).u32(1).zeros(16).u32(kSection);
    set.at(kSection).u32(kStreamSize - kSection).u32(0xFFFFFFF0);
    for (uint32_t id = 100; set.size() + 8 <= kStreamSize; ++id) set.u32(id).u32(8);
    fixtures::FindNode(root, {"\x05SummaryInformation"})->bytes = set.data();
    std::vector<uint8_t> bytes = fixtures::WriteCompound(root);
    SetStreamSize(bytes, "\x05SummaryInformation", kStreamSize + 2048);
    return bytes;
}

}  // namespace

std::vector<GeneratedInput> GeneratedInputs() {
    return {
        // Undamaged: the outline numbers of nested tasks were counted through a pointer one
        // before their counters (every real file with tasks showed it).
        {"the sample project", fixtures::WriteCompound(fixtures::ProjectSample())},
        {"a property walk over a stream that cannot be read whole", UnreadablePropertyWalk()},
    };
}

}  // namespace mpp::fuzz
