// The structure-aware target's mutator: the input stays a valid compound document, and one of
// its project streams (the record streams, the chains, "Props", the property sets, the view
// storage's streams) has its bytes, its length or one of its counts changed. An input that is no
// compound document (or none with a project stream) is mutated as plain bytes.
#include "fuzz/read_document.h"
#include "tests/fixtures/compound.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string_view>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

using mpp::fixtures::Node;

constexpr std::array<std::string_view, 9> kProjectStreams = {
    "FixedMeta",
    "FixedData",
    "VarMeta",
    "Var2Data",
    "Props",
    "FixFix   0",
    "FixDeferFix   0",
    "\x05SummaryInformation",
    "\x05"
    "DocumentSummaryInformation",
};

// Values a count or a length most often goes wrong with.
constexpr std::array<uint32_t, 12> kInterestingValues = {
    0, 1, 2, 0x7F, 0x80, 0xFF, 0xFFFF, 0x10000, 4096, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
};

bool IsProjectStream(const Node& node, bool in_view_storage) {
    if (node.is_storage) return false;
    return in_view_storage ||
           std::find(kProjectStreams.begin(), kProjectStreams.end(), node.name) != kProjectStreams.end();
}

void CollectStreams(Node& storage, bool in_view_storage, std::vector<Node*>* streams) {
    for (Node& child : storage.children) {
        if (child.is_storage)
            CollectStreams(child, in_view_storage || child.name == "CV_iew", streams);
        else if (IsProjectStream(child, in_view_storage))
            streams->push_back(&child);
    }
}

void PutLittleEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, size_t width) {
    for (size_t i = 0; i < width && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// One change to one stream's bytes, chosen by the generator.
void MutateStream(std::vector<uint8_t>& bytes, size_t max_growth, std::mt19937& random) {
    auto below = [&](size_t n) { return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    switch (below(6)) {
        case 0: {  // the bytes, through libFuzzer's own mutations
            const size_t size = bytes.size();
            bytes.resize(size + max_growth);
            bytes.resize(LLVMFuzzerMutate(bytes.data(), size, bytes.size()));
            break;
        }
        case 1:  // cut short
            bytes.resize(below(bytes.size() + 1));
            break;
        case 2: {  // a count or length near the start (the headers), set to a telling value
            if (bytes.empty()) break;
            const size_t at = below(std::min<size_t>(bytes.size(), 64)) & ~size_t{1};
            PutLittleEndian(bytes, at, kInterestingValues[below(kInterestingValues.size())], below(2) ? 4 : 2);
            break;
        }
        case 3: {  // the same anywhere in the stream, aligned as the records are
            if (bytes.empty()) break;
            const size_t at = below(bytes.size()) & ~size_t{1};
            PutLittleEndian(bytes, at, kInterestingValues[below(kInterestingValues.size())], below(2) ? 4 : 2);
            break;
        }
        case 4: {  // a run of the stream repeated in place (records duplicated)
            if (bytes.empty()) break;
            const size_t from = below(bytes.size());
            const size_t length = std::min({bytes.size() - from, max_growth, below(256) + 1});
            const std::vector<uint8_t> run(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                           bytes.begin() + static_cast<std::ptrdiff_t>(from + length));
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size() + 1)), run.begin(), run.end());
            break;
        }
        default:  // a small value nudged by one: an off-by-one in a count
            if (bytes.empty()) break;
            {
                const size_t at = below(bytes.size());
                bytes[at] = static_cast<uint8_t>(bytes[at] + (below(2) ? 1 : 0xFF));
            }
            break;
    }
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
    std::mt19937 random(seed);
    try {
        Node root = mpp::fixtures::ReadCompound(std::vector<uint8_t>(data, data + size));
        std::vector<Node*> streams;
        CollectStreams(root, false, &streams);
        if (!streams.empty()) {
            Node* stream = streams[std::uniform_int_distribution<size_t>(0, streams.size() - 1)(random)];
            const size_t max_growth = max_size > size ? std::min<size_t>(max_size - size, 4096) : 0;
            MutateStream(stream->bytes, max_growth, random);
            const std::vector<uint8_t> written = mpp::fixtures::WriteCompound(root);
            if (written.size() <= max_size) {
                std::memcpy(data, written.data(), written.size());
                return written.size();
            }
        }
    } catch (const std::runtime_error&) {
        // Not a compound document libgsf can read or write whole: fall back to plain bytes.
    }
    return LLVMFuzzerMutate(data, size, max_size);
}
