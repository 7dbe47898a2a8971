// Reading whole projects of growing size through the shipped filter: R resources, R tasks and 5R
// assignments (generated projects: in the Project 2010 layout each assignment has two
// variable-data items, in the Project 98 layout an item list), in both layouts. The time per assignment must stay flat from the small project to the large one.
//
//   bench_assignments --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/driver.h"
#include "host/output.h"
#include "host/storage.h"
#include "mpp/filter.h"
#include "tests/fixtures/compound.h"
#include "tests/fixtures/large_project.h"

namespace {

using namespace mpp::fixtures;

constexpr uint32_t kAssignmentsPerResource = 5;

// ---- Reading -----------------------------------------------------------------------------------

// Counts the assignment rows that carry fields, and nothing else.
class CountingSink : public mpp::host::OutputSink {
public:
    void Special(uint32_t code) override {
        if (code == MPP_SPECIAL_END_FIELD) ++fields_;
    }
    int32_t Break(uint32_t code) override {
        if (code == MPP_BREAK_RECORD && fields_ >= 166) ++wide_records_;
        fields_ = 0;
        return 0;
    }
    uint64_t wide_records() const { return wide_records_; }

private:
    uint64_t fields_ = 0;
    uint64_t wide_records_ = 0;
};

const mpp::host::FilterLibrary& Filter() {
    static const std::unique_ptr<mpp::host::FilterLibrary> filter = [] {
        std::string error;
        auto loaded = mpp::host::FilterLibrary::Load(MPP_FILTER_PATH, &error);
        if (!loaded) throw std::runtime_error(error);
        return loaded;
    }();
    return *filter;
}

const std::vector<uint8_t>& ProjectBytes(uint16_t file_id, uint32_t resources) {
    static std::map<std::pair<uint16_t, uint32_t>, std::vector<uint8_t>> cache;
    auto& bytes = cache[{file_id, resources}];
    if (bytes.empty()) {
        ProjectSize size;
        size.file_id = file_id;
        size.tasks = resources;
        size.resources = resources;
        size.assignments = kAssignmentsPerResource * resources;
        bytes = WriteCompound(LargeProject(PlanProject(size)));
    }
    return bytes;
}

void ReadProject(benchmark::State& state, uint16_t file_id) {
    const auto resources = static_cast<uint32_t>(state.range(0));
    const std::vector<uint8_t>& bytes = ProjectBytes(file_id, resources);
    uint64_t rows = 0;
    for (auto _ : state) {
        mpp::host::OpenError error{};
        std::string message;
        StorageObject* file = mpp::host::OpenCompoundBytes(bytes, "/tmp/bench.mpp", &error, &message);
        if (file == nullptr) {
            state.SkipWithError(message.c_str());
            return;
        }
        CountingSink sink;
        const mpp::host::RunResult run = mpp::host::RunDocument(Filter(), file, file_id, sink);
        file->ops.Close(file);
        if (run.open_result != 0 || run.fatal_code != 0 || run.stalled) {
            state.SkipWithError("the filter did not read the project");
            return;
        }
        rows = sink.wide_records();
    }
    const uint64_t assignments = uint64_t{kAssignmentsPerResource} * resources;
    // Task and resource rows are wide records too: every one of the three kinds must be there.
    if (rows < assignments + 2 * resources) state.SkipWithError("rows are missing");
    state.counters["assignments"] = static_cast<double>(assignments);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["ns/assignment"] =
        benchmark::Counter(static_cast<double>(assignments), benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
    state.SetComplexityN(static_cast<int64_t>(assignments));
}

void Project2010Layout(benchmark::State& state) { ReadProject(state, MPP_FILEID_PROJECT2010); }
void Project98Layout(benchmark::State& state) { ReadProject(state, MPP_FILEID_PROJECT98); }

BENCHMARK(Project2010Layout)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(Project98Layout)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
