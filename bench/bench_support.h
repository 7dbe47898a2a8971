// What the benchmark programs share: the generated projects they read (made once per size) and a
// whole read of one through the shipped filter library.
#ifndef MPP_BENCH_BENCH_SUPPORT_H
#define MPP_BENCH_BENCH_SUPPORT_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "host/api/driver.h"
#include "host/model/output.h"
#include "host/services/storage.h"
#include "tests/fixtures/compound.h"
#include "tests/fixtures/large_project.h"

namespace mpp::bench {

// The generated project of a size, written once and kept for the program's life.
inline const std::vector<uint8_t>& ProjectBytes(const fixtures::ProjectSize& size) {
    static std::map<std::tuple<uint16_t, uint32_t, uint32_t, uint32_t>, std::vector<uint8_t>> cache;
    auto& bytes = cache[{size.file_id, size.tasks, size.resources.value_or(0), size.assignments.value_or(0)}];
    if (bytes.empty()) bytes = fixtures::WriteCompound(fixtures::LargeProject(fixtures::PlanProject(size)));
    return bytes;
}

inline const host::FilterLibrary& Filter() {
    static const std::unique_ptr<host::FilterLibrary> filter = [] {
        std::string error;
        auto loaded = host::FilterLibrary::Load(MPP_FILTER_PATH, &error);
        if (!loaded) throw std::runtime_error(error);
        return loaded;
    }();
    return *filter;
}

// Reads the whole document of bytes into sink; false (and the benchmark skipped with the reason)
// when the file does not open or the filter does not read it to its end.
inline bool ReadWhole(benchmark::State& state, const std::vector<uint8_t>& bytes, uint16_t file_id,
                      host::OutputSink& sink) {
    host::OpenError error{};
    std::string message;
    StorageObject* file = host::OpenCompoundBytes(bytes, "/tmp/bench.mpp", &error, &message);
    if (file == nullptr) {
        state.SkipWithError(message.c_str());
        return false;
    }
    const host::RunResult run = host::RunDocument(Filter(), file, file_id, sink);
    file->ops.Close(file);
    if (run.open_result != 0 || run.fatal_code != 0 || run.stalled) {
        state.SkipWithError("the filter did not read the project");
        return false;
    }
    return true;
}

// A per-row time counter over rows.
inline benchmark::Counter PerRow(uint64_t rows) {
    return benchmark::Counter(static_cast<double>(rows),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace mpp::bench

#endif
