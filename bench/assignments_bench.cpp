// Reading whole projects of growing size through the shipped filter: R resources, R tasks and 5R
// assignments (generated projects: in the Project 2010 layout each assignment has two
// variable-data items, in the Project 98 layout an item list), in both layouts. The time per
// assignment must stay flat from the small project to the large one.
//
//   bench_assignments --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_support.h"
#include "mpp/filter.h"

namespace {

using namespace mpp::fixtures;

constexpr uint32_t kAssignmentsPerResource = 5;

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

void ReadProject(benchmark::State& state, uint16_t file_id) {
    const auto resources = static_cast<uint32_t>(state.range(0));
    ProjectSize size;
    size.file_id = file_id;
    size.tasks = resources;
    size.resources = resources;
    size.assignments = kAssignmentsPerResource * resources;
    const std::vector<uint8_t>& bytes = mpp::bench::ProjectBytes(size);
    uint64_t rows = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark's loop variable
        CountingSink sink;
        if (!mpp::bench::ReadWhole(state, bytes, file_id, sink)) return;
        rows = sink.wide_records();
    }
    const uint64_t assignments = uint64_t{kAssignmentsPerResource} * resources;
    // Task and resource rows are wide records too: every one of the three kinds must be there.
    if (rows < assignments + uint64_t{2} * resources) state.SkipWithError("rows are missing");
    state.counters["assignments"] = static_cast<double>(assignments);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["ns/assignment"] = mpp::bench::PerRow(assignments);
    state.SetComplexityN(static_cast<int64_t>(assignments));
}

void Project2010Layout(benchmark::State& state) { ReadProject(state, MPP_FILEID_PROJECT2010); }
void Project98Layout(benchmark::State& state) { ReadProject(state, MPP_FILEID_PROJECT98); }

BENCHMARK(Project2010Layout)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(Project98Layout)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
