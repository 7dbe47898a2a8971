// mpp_fuzz_replay PATH...: feeds the findings made again in code (generated_inputs.cpp), then
// every file given and every regular file but dot files in every folder given, in name order,
// to the fuzz targets' entry point, without libFuzzer (it builds with any compiler). A finding
// shows as the crash, sanitizer report or abort it was, a hang as a test past its time limit.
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
    LLVMFuzzerInitialize(&argc, &argv);
    const std::vector<fs::path> inputs = Inputs(argc, argv);
    const std::vector<mpp::fuzz::GeneratedInput> generated = mpp::fuzz::GeneratedInputs();
    for (const mpp::fuzz::GeneratedInput& input : generated) {
        std::fprintf(stderr, "replaying %s (%zu bytes)\n", input.name.c_str(), input.bytes.size());
        LLVMFuzzerTestOneInput(input.bytes.data(), input.bytes.size());
    }
    for (const fs::path& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.eof() && !in) {
            std::fprintf(stderr, "mpp_fuzz_replay: cannot read %s\n", path.c_str());
            return 2;
        }
        std::fprintf(stderr, "replaying %s (%zu bytes)\n", path.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::fprintf(stderr, "mpp_fuzz_replay: %zu inputs read without a finding\n", generated.size() + inputs.size());
    return 0;
}
