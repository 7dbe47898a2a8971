// mpp_fuzz_replay [--corpus DIR] PATH...: feeds the findings made again in code
// (generated_inputs.cpp), then every file given and every regular file but dot files in every
// folder given, in name order, to the fuzz targets' entry point, without libFuzzer (it builds with
// any compiler). A file named *.recipe is a damaged copy of a corpus file kept as its changes
// (tests/mppcat/recipes.py describes the lines): the changes are made to the corpus file under
// DIR, and a recipe whose file is absent is skipped. A finding shows as the crash, sanitizer
// report or abort it was, a hang as a test past its time limit.
//
// mpp_fuzz_replay --write DIR writes the generated inputs into DIR instead (numbered files), to
// look at them with mppcat or to seed a fuzz run.
#include "fuzz/generated_inputs.h"
#include "fuzz/read_document.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> Inputs(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path path = argv[i];
        if (!fs::is_directory(path)) {
            inputs.push_back(path);
            continue;
        }
        std::vector<fs::path> in_folder;
        for (const fs::directory_entry& entry : fs::directory_iterator(path))
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                in_folder.push_back(entry.path());
        std::sort(in_folder.begin(), in_folder.end());
        inputs.insert(inputs.end(), in_folder.begin(), in_folder.end());
    }
    return inputs;
}

std::optional<std::vector<uint8_t>> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.eof() && !in) return std::nullopt;
    return bytes;
}

// The damaged copy a recipe makes of its corpus file; nullopt (with why) when it cannot be made.
std::optional<std::vector<uint8_t>> ApplyRecipe(const fs::path& recipe, const fs::path& corpus, std::string* why) {
    std::ifstream in(recipe);
    std::optional<std::vector<uint8_t>> bytes;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string op;
        if (!(words >> op) || op[0] == '#' || op == "expect") continue;
        if (op == "file") {
            std::string rel;
            words >> rel;
            bytes = ReadFile(corpus / rel);
            if (!fs::is_regular_file(corpus / rel) || !bytes) {
                *why = "no corpus file " + (corpus / rel).string();
                return std::nullopt;
            }
            continue;
        }
        if (!bytes) {
            *why = "a change before the file line";
            return std::nullopt;
        }
        std::vector<uint8_t>& b = *bytes;
        size_t at = 0, to = 0, n = 0;
        std::string hex;
        if (op == "set" && words >> at >> hex && hex.size() % 2 == 0 && at + hex.size() / 2 <= b.size()) {
            for (size_t i = 0; i < hex.size(); i += 2)
                b[at + i / 2] = static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16));
        } else if (op == "cut" && words >> n && n <= b.size()) {
            b.resize(n);
        } else if (op == "copy" && words >> at >> to >> n && at + n <= b.size() && to + n <= b.size()) {
            std::copy(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n),
                      b.begin() + static_cast<std::ptrdiff_t>(to));
        } else {
            *why = "a line that does not fit the file: " + line;
            return std::nullopt;
        }
    }
    if (!bytes) *why = "no file line";
    return bytes;
}

}  // namespace

int WriteGenerated(const fs::path& dir) {
    fs::create_directories(dir);
    int n = 0;
    for (const mpp::fuzz::GeneratedInput& input : mpp::fuzz::GeneratedInputs()) {
        const fs::path path = dir / ("generated-" + std::to_string(++n) + ".mpp");
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(input.bytes.data()), static_cast<std::streamsize>(input.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "mpp_fuzz_replay: cannot write %s\n", path.c_str());
            return 2;
        }
        std::printf("%s: %s\n", path.c_str(), input.name.c_str());
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--write") return WriteGenerated(argv[2]);
    fs::path corpus;
    if (argc >= 3 && std::string_view(argv[1]) == "--corpus") {
        corpus = argv[2];
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    const std::vector<fs::path> inputs = Inputs(argc, argv);
    const std::vector<mpp::fuzz::GeneratedInput> generated = mpp::fuzz::GeneratedInputs();
    for (const mpp::fuzz::GeneratedInput& input : generated) {
        std::fprintf(stderr, "replaying %s (%zu bytes)\n", input.name.c_str(), input.bytes.size());
        LLVMFuzzerTestOneInput(input.bytes.data(), input.bytes.size());
    }
    for (const fs::path& path : inputs) {
        std::optional<std::vector<uint8_t>> read;
        if (path.extension() == ".recipe") {
            std::string why;
            read = ApplyRecipe(path, corpus, &why);
            if (!read && why.rfind("no corpus file", 0) == 0) {
                std::fprintf(stderr, "skipping %s: %s\n", path.c_str(), why.c_str());
                continue;
            }
            if (!read) {
                std::fprintf(stderr, "mpp_fuzz_replay: %s: %s\n", path.c_str(), why.c_str());
                return 2;
            }
        } else {
            read = ReadFile(path);
        }
        if (!read) {
            std::fprintf(stderr, "mpp_fuzz_replay: cannot read %s\n", path.c_str());
            return 2;
        }
        const std::vector<uint8_t>& bytes = *read;
        std::fprintf(stderr, "replaying %s (%zu bytes)\n", path.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::fprintf(stderr, "mpp_fuzz_replay: %zu inputs read without a finding\n", generated.size() + inputs.size());
    return 0;
}
