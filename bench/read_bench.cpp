// mpp_read_bench MODE FILE [RUNS]: one file read in this process RUNS times (default 1) through
// the public API, printing each run's wall time in milliseconds on a line. MODE is "read" (the
// whole document, Reader::Read) or "discard" (Reader::Discard: the filter alone). The benchmark
// script runs it under /usr/bin/time for the peak resident memory.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mppfilter/mppfilter.h"

int main(int argc, char** argv) {
    if (argc < 3 || (std::string_view(argv[1]) != "read" && std::string_view(argv[1]) != "discard")) {
        std::fprintf(stderr, "usage: %s read|discard FILE [RUNS]\n", argc > 0 ? argv[0] : "mpp_read_bench");
        return 2;
    }
    const bool whole = std::string_view(argv[1]) == "read";
    const int runs = argc > 3 ? std::atoi(argv[3]) : 1;
    try {
        const mppfilter::Reader reader;
        for (int i = 0; i < runs; ++i) {
            const auto began = std::chrono::steady_clock::now();
            size_t rows = 0;
            if (whole) {
                const mppfilter::Project project = reader.Read(argv[2]);
                for (const mppfilter::Table& table : project.tables) rows += table.size();
            } else {
                rows = reader.Discard(argv[2]).records;
            }
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - began;
            std::printf("%.3f %zu\n", took.count(), rows);
        }
    } catch (const mppfilter::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return static_cast<int>(e.category());
    }
    return 0;
}
