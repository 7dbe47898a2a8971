// The hot paths of reading a large project, each on its own, over generated projects of N tasks
// (N / 5 resources, 2 N assignments): the stream reader, the FixFix chain reads, the task index
// build, row emission through the shipped filter (into a sink that discards, and into the
// document model) and JSON writing of rows already read.
//
//   bench_hot_paths --benchmark_counters_tabular=true [--benchmark_filter=Index]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "filter/frame/memory.h"
#include "filter/frame/proc_state.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/chains.h"
#include "filter/storage/record_index.h"
#include "host/model/model.h"
#include "mppfilter/mppfilter.h"
#include "tests/filter/harness.h"
#include "tools/mppcat/writer.h"

namespace {

using mpp::testing::Harness;

const std::vector<uint8_t>& ProjectBytes(uint16_t file_id, uint32_t tasks) {
    mpp::fixtures::ProjectSize size;
    size.file_id = file_id;
    size.tasks = tasks;
    return mpp::bench::ProjectBytes(size);
}

// Opens the project of the benchmark's size in h; false (the benchmark skipped) when it does not open.
bool OpenProject(benchmark::State& state, Harness& h, uint16_t file_id) {
    if (h.Open(ProjectBytes(file_id, static_cast<uint32_t>(state.range(0))), file_id) == 0) return true;
    state.SkipWithError("the project does not open");
    return false;
}

// ---- Stream reader -----------------------------------------------------------------------------

// Every u32 of the task "FixedData", front to back.
void StreamReaderSequential(benchmark::State& state) {
    Harness h;
    if (!OpenProject(state, h, 1228)) return;
    mpp::StreamReader* r = h.ps()->doc.streams[mpp::kStorageTasks][mpp::kStreamFixedData].reader;
    const uint32_t size = mpp::ReaderSize(r);
    uint64_t sum = 0;
    for (auto _ : state) {
        mpp::ReaderSeek(r, 0, mpp::kReaderSeekSet);
        for (uint32_t at = 0; at + 4 <= size; at += 4) sum += mpp::ReadU32(r);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    h.Close();
}

// A seek and a u32 at every slot of the task "FixedMeta" and at the record it names, as the
// index build and the record reader do.
void StreamReaderSeeks(benchmark::State& state) {
    Harness h;
    if (!OpenProject(state, h, 1228)) return;
    mpp::StreamReader* meta = h.ps()->doc.streams[mpp::kStorageTasks][mpp::kStreamFixedMeta].reader;
    mpp::StreamReader* data = h.ps()->doc.streams[mpp::kStorageTasks][mpp::kStreamFixedData].reader;
    constexpr uint32_t kFirstSlot = 16, kSlot = 47;
    const uint32_t size = mpp::ReaderSize(meta);
    uint64_t sum = 0, slots = 0;
    for (auto _ : state) {
        slots = 0;
        for (uint32_t at = kFirstSlot; at + kSlot <= size; at += kSlot, ++slots) {
            mpp::ReaderSeek(meta, at + 4, mpp::kReaderSeekSet);
            mpp::ReaderSeek(data, mpp::ReadU32(meta), mpp::kReaderSeekSet);
            sum += mpp::ReadU32(data);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["slots"] = static_cast<double>(slots);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * slots));
    h.Close();
}

// ---- Chain reads -------------------------------------------------------------------------------

// Every task name of a Project 98 file, read from its chain in "FixDeferFix   0".
void ChainTexts(benchmark::State& state) {
    Harness h;
    if (!OpenProject(state, h, 1223)) return;
    ProcState* ps = h.ps();
    mpp::StreamReader* records = ps->doc.streams[mpp::kStorageTasks][mpp::kStreamFixFix].reader;
    mpp::StreamReader* chains = ps->doc.streams[mpp::kStorageTasks][mpp::kStreamFixDeferFix].reader;
    constexpr uint32_t kFirst = 1264, kRecord = 316, kNameRef = 264;
    std::vector<uint32_t> names;
    for (uint32_t at = kFirst; at + kRecord <= mpp::ReaderSize(records); at += kRecord) {
        mpp::ReaderSeek(records, at + kNameRef, mpp::kReaderSeekSet);
        names.push_back(~mpp::ReadU32(records));
    }
    mpp::HandleBuffer text{};
    uint64_t units = 0;
    for (auto _ : state) {
        units = 0;
        const bool ok = h.Guard([&] {
            for (uint32_t offset : names) {
                mpp::ReadChainText(chains, &text, offset, ps);
                units += text.count;
            }
        });
        if (!ok) state.SkipWithError("a chain read failed");
    }
    h.Guard([&] { mpp::FreeHandleBuffer(&text); });
    state.counters["units"] = static_cast<double>(units);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
    h.Close();
}

// ---- Index builds ------------------------------------------------------------------------------

// The task index of a FileId 1228 file: its slots, then the "VarMeta" runs attached to it.
void TaskIndexBuild(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = ProjectBytes(1228, static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Harness h;
        if (h.Open(bytes, 1228) != 0) {
            state.SkipWithError("the project does not open");
            return;
        }
        state.ResumeTiming();
        const bool ok = h.Guard([&] {
            mpp::BuildFixedMetaIndex(mpp::kRecordTask, h.ps());
            mpp::AttachVarMeta(mpp::kRecordTask, h.ps());
        });
        state.PauseTiming();
        if (!ok) state.SkipWithError("the index build failed");
        h.Close();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// ---- Row emission ------------------------------------------------------------------------------

// Discards every output routine call but counts the records.
class CountingSink : public mpp::host::OutputSink {
public:
    int32_t Break(uint32_t code) override {
        if (code == MPP_BREAK_RECORD) ++records_;
        return 0;
    }
    uint64_t records() const { return records_; }

private:
    uint64_t records_ = 0;
};

// Receives the model's records and drops them.
class DroppingConsumer : public mpp::host::DocumentConsumer {
public:
    void OnRecord(const mpp::host::Section&, const mpp::host::Record&) override { ++records_; }
    uint64_t records() const { return records_; }

private:
    uint64_t records_ = 0;
};

// The whole document through the shipped filter; into_model: through the document model too.
void RowEmission(benchmark::State& state, uint16_t file_id, bool into_model) {
    const std::vector<uint8_t>& bytes = ProjectBytes(file_id, static_cast<uint32_t>(state.range(0)));
    uint64_t records = 0;
    for (auto _ : state) {
        CountingSink counting;
        DroppingConsumer dropping;
        mpp::host::ModelSink model(&dropping);
        mpp::host::OutputSink& sink = into_model ? static_cast<mpp::host::OutputSink&>(model) : counting;
        if (!mpp::bench::ReadWhole(state, bytes, file_id, sink)) return;
        if (into_model) model.Finish();
        records = into_model ? dropping.records() : counting.records();
    }
    state.counters["rows"] = static_cast<double>(records);
    state.counters["ns/row"] = mpp::bench::PerRow(records);
    state.SetComplexityN(state.range(0));
}

void FilterRows1223(benchmark::State& s) { RowEmission(s, 1223, false); }
void FilterRows1228(benchmark::State& s) { RowEmission(s, 1228, false); }
void FilterRows1233(benchmark::State& s) { RowEmission(s, 1233, false); }
void ModelRows1223(benchmark::State& s) { RowEmission(s, 1223, true); }
void ModelRows1228(benchmark::State& s) { RowEmission(s, 1228, true); }
void ModelRows1233(benchmark::State& s) { RowEmission(s, 1233, true); }

// ---- JSON writing ------------------------------------------------------------------------------

// Keeps what the library delivered, to hand it to a writer again and again.
class Recording : public mppfilter::Visitor {
public:
    void OnBegin(const mppfilter::FileInfo& file) override { file_ = file; }
    void OnProperty(const mppfilter::Property& p) override { properties_.push_back(p); }
    void OnSectionBegin(const mppfilter::Section& s) override { sections_.push_back({s, {}}); }
    void OnRecord(const mppfilter::Section&, const mppfilter::Row& row) override {
        sections_.back().second.push_back(row);
    }

    uint64_t Replay(mppfilter::Visitor& v) const {
        uint64_t rows = 0;
        v.OnBegin(file_);
        for (const auto& p : properties_) v.OnProperty(p);
        for (const auto& [section, section_rows] : sections_) {
            v.OnSectionBegin(section);
            for (const auto& row : section_rows) v.OnRecord(section, row);
            rows += section_rows.size();
            v.OnSectionEnd(section);
        }
        v.OnEnd(true, true);
        return rows;
    }

private:
    mppfilter::FileInfo file_;
    std::vector<mppfilter::Property> properties_;
    std::vector<std::pair<mppfilter::Section, std::vector<mppfilter::Row>>> sections_;
};

// Counts what is written and keeps none of it.
class CountingBuffer : public std::streambuf {
public:
    uint64_t bytes = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        bytes += static_cast<uint64_t>(n);
        return n;
    }
    int_type overflow(int_type c) override {
        ++bytes;
        return traits_type::not_eof(c);
    }
};

void JsonWriting(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = ProjectBytes(1228, static_cast<uint32_t>(state.range(0)));
    Recording recording;
    mppfilter::Options options;
    options.file_id = 1228;
    mppfilter::Reader(MPP_FILTER_PATH).Stream(bytes, "bench.mpp", recording, options);
    uint64_t rows = 0, written = 0;
    for (auto _ : state) {
        CountingBuffer buffer;
        std::ostream out(&buffer);
        mppcat::Destination destination = mppcat::Destination::Stdout(out);
        std::unique_ptr<mppcat::Writer> writer = mppcat::MakeJsonWriter(&destination);
        rows = recording.Replay(*writer);
        written = buffer.bytes;
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["ns/row"] = mpp::bench::PerRow(rows);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
    state.SetComplexityN(state.range(0));
}

BENCHMARK(StreamReaderSequential)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(StreamReaderSeeks)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ChainTexts)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(TaskIndexBuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(FilterRows1223)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(FilterRows1228)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(FilterRows1233)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(ModelRows1223)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(ModelRows1228)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(ModelRows1233)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(JsonWriting)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
