// Reading whole projects of growing size through the shipped filter: R resources, R tasks and 5R
// assignments (each with two variable-data items), in the Project 2010 layout and in the Project 98
// layout. The time per assignment must stay flat from the small project to the large one.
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
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/compound.h"
#include "tests/fixtures/property_sets.h"

namespace {

using namespace mpp::fixtures;

constexpr uint32_t kAssignmentsPerResource = 5;

// ---- Project 2010 layout (FileId 1228) ---------------------------------------------------------

// A 47-byte task slot or 37-byte resource slot: flags, record offset, zeros.
void Slot(Bytes& meta, uint32_t size, uint32_t flags, uint32_t offset) {
    const size_t at = meta.size();
    meta.u32(flags).u32(offset).pad_to(at + size);
}

// "FixedMeta"/"FixedData"/"VarMeta"/"Var2Data" of tasks: three placeholder stubs, the project
// summary task (slot 3, record of 206 bytes) and the tasks of unique IDs 1..n, named.
std::vector<Node> TaskStorage(uint32_t n) {
    constexpr uint32_t kStubs = 3, kRecord = 206, kSlot = 47;
    Bytes data, meta, var_meta, var2;
    for (uint32_t i = 0; i < kStubs; ++i) data.u16(static_cast<uint16_t>(i)).u16(0xFFFF).zeros(12);
    data.zeros(kRecord);  // the project summary task
    for (uint32_t uid = 1; uid <= n; ++uid) data.u32(uid).u32(uid).zeros(kRecord - 8);
    const uint32_t slots = kStubs + 1 + n;
    meta.u32(0).u32(0).u32(slots).u32(static_cast<uint32_t>(data.size()));
    for (uint32_t i = 0; i < kStubs; ++i) Slot(meta, kSlot, 0x4, 16 * i);
    Slot(meta, kSlot, 0x10000, 16 * kStubs);
    for (uint32_t i = 0; i < n; ++i) Slot(meta, kSlot, 0x10000, 16 * kStubs + kRecord * (i + 1));
    var2.u32(0);
    var_meta.u32(0).u32(0).u32(n + 1).u32(0).u32(0).u32(0);
    for (uint32_t uid = 0; uid <= n; ++uid) {
        var_meta.u32(uid).u32(static_cast<uint32_t>(var2.size())).u16(14).u16(0);  // the name
        var2.u32(8).utf16(u"Task", false);
    }
    Bytes fixed2_meta, fixed2_data;
    fixed2_meta.u32(0).u32(0).u32(slots).u32(0);
    for (uint32_t i = 0; i < slots; ++i) {
        const size_t at = fixed2_meta.size();
        fixed2_meta.u32(0).u32(16 * i).pad_to(at + 93);
        fixed2_data.zeros(16);
    }
    return {Stream("FixedMeta", meta),     Stream("FixedData", data),         Stream("VarMeta", var_meta),
            Stream("Var2Data", var2),      Stream("Fixed2Meta", fixed2_meta), Stream("Fixed2Data", fixed2_data)};
}

// Resources of unique IDs and IDs 1..n, 188-byte records, each named in "Var2Data".
std::vector<Node> ResourceStorage(uint32_t n) {
    constexpr uint32_t kRecord = 188, kSlot = 37;
    Bytes meta, data, var_meta, var2;
    meta.pad_to(8).u32(n).pad_to(53);
    var2.u32(0);
    var_meta.u32(0).u32(0).u32(n).u32(0).u32(0).u32(0);
    for (uint32_t uid = 1; uid <= n; ++uid) {
        Slot(meta, kSlot, 1, static_cast<uint32_t>(data.size()));
        data.u32(uid).u32(uid).zeros(kRecord - 8);
        var_meta.u32(uid).u32(static_cast<uint32_t>(var2.size())).u16(1).u16(0);  // the name
        var2.u32(6).utf16(u"Res", false);
    }
    return {Stream("FixedMeta", meta), Stream("FixedData", data), Stream("VarMeta", var_meta), Stream("Var2Data", var2)};
}

// Assignments of unique IDs 1..n over the tasks and resources in turn, 110-byte records, each with
// a baseline work and a custom text 1 item.
std::vector<Node> AssignmentStorage(uint32_t n, uint32_t tasks, uint32_t resources) {
    constexpr uint32_t kRecord = 110, kSlot = 34;
    Bytes meta, data, var_meta, var2;
    meta.zeros(16);
    var2.u32(0);
    var_meta.u32(0).u32(0).u32(2 * n).u32(0).u32(0).u32(0);
    for (uint32_t uid = 1; uid <= n; ++uid) {
        Slot(meta, kSlot, 1, static_cast<uint32_t>(data.size()));
        const size_t at = data.size();
        data.u32(uid).u32(uid % tasks + 1).u32(uid % resources + 1)
            .pad_to(at + 46).f64(10000.0)  // units
            .pad_to(at + 62).f64(1200.0)   // actual work
            .f64(4800.0)                   // work
            .pad_to(at + kRecord);
        var_meta.u32(uid).u32(static_cast<uint32_t>(var2.size())).u16(16).u16(0);
        var2.u32(8).f64(4000.0);
        var_meta.u32(uid).u32(static_cast<uint32_t>(var2.size())).u16(88).u16(0);
        var2.u32(10).utf16(u"Text");
    }
    return {Stream("FixedMeta", meta), Stream("FixedData", data), Stream("VarMeta", var_meta), Stream("Var2Data", var2)};
}

std::vector<uint8_t> Project2010(uint32_t resources) {
    const uint32_t tasks = resources, assignments = kAssignmentsPerResource * resources;
    return WriteCompound(Root({SummaryInformationStream({}),
                               Storage("   114", {Storage("TBkndTask", TaskStorage(tasks)),
                                                  Storage("TBkndRsc", ResourceStorage(resources)),
                                                  Storage("TBkndAssn", AssignmentStorage(assignments, tasks, resources))})}));
}

// ---- Project 98 layout (FileId 1223) -----------------------------------------------------------

// Item lists of "FixDeferFix   0" are chains of 36-byte blocks; one block holds a list of up to
// 28 bytes.
uint32_t AddChain(Bytes& defer, const std::vector<uint8_t>& payload) {
    const auto at = static_cast<uint32_t>(defer.size());
    defer.u32(0).u32(static_cast<uint32_t>(payload.size())).raw(payload).pad_to(at + 36);
    return ~at;
}

std::vector<uint8_t> Project98(uint32_t resources) {
    const uint32_t tasks = resources, assignments = kAssignmentsPerResource * resources;
    // One name chain that every task and resource names (a record without a name is no row).
    Bytes names;
    names.zeros(36);  // no chain at 0
    const uint32_t name = AddChain(names, Bytes().utf16(u"Name", false));
    // Tasks: 316-byte records from 1264 (the u16 at 1236 has its low three bits set).
    Bytes task_records;
    task_records.pad_to(1236).u16(7).pad_to(1264);
    for (uint32_t uid = 1; uid <= tasks; ++uid) {
        const size_t at = task_records.size();
        task_records.u32(uid).u32(uid).pad_to(at + 264).u32(name).pad_to(at + 316);
    }
    // Resources: 196-byte records from 784, ending with a record of unique ID -1.
    Bytes resource_records;
    resource_records.pad_to(784);
    for (uint32_t uid = 1; uid <= resources + 1; ++uid) {
        const size_t at = resource_records.size();
        resource_records.u32(uid <= resources ? uid : 0xFFFFFFFF).u32(uid).pad_to(at + 156).u32(name).u32(0xFFFFFFFF)
            .pad_to(at + 196);
    }
    // Assignments: 204-byte records, each with an item list of custom duration 1 and its unit.
    Bytes records, defer;
    defer.zeros(36);  // no chain at 0
    for (uint32_t key = 1; key <= assignments; ++key) {
        const uint32_t list = AddChain(defer, Bytes().u32(4).u32(149).u32(600).u32(4).u32(159).u32(5));
        const size_t at = records.size();
        records.u32(key).zeros(12).u32(key % tasks + 1).u32(key % resources + 1)
            .pad_to(at + 80).u32(10000)                 // units
            .u32(4800).u16(0)                           // work
            .pad_to(at + 96).u32(1200).u16(0)           // actual work
            .pad_to(at + 200).u32(list);
    }
    return WriteCompound(Root({SummaryInformationStream({}),
                               Storage("   1", {Storage("TBkndTask", {Stream("FixFix   0", task_records),
                                                                      Stream("FixDeferFix   0", names)}),
                                                Storage("TBkndRsc", {Stream("FixFix   0", resource_records),
                                                                     Stream("FixDeferFix   0", names)}),
                                                Storage("TBkndAssn", {Stream("FixFix   0", records),
                                                                      Stream("FixDeferFix   0", defer)})})}));
}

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
    if (bytes.empty()) bytes = file_id == MPP_FILEID_PROJECT98 ? Project98(resources) : Project2010(resources);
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
