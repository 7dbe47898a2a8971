// Reads one input as a project file through mppfilter::Reader (filter, host services, document
// model and cell rendering) into a visitor that discards what it is given but measures it as a
// compact writer would write it. Output beyond kOutputFactor times the input is a finding: a
// walk that makes rows the file cannot hold. The process is stopped then, so that libFuzzer keeps
// the input. Errors the reader reports (damage, not a project …) are the expected outcome of
// most inputs; anything else escaping (a std::bad_alloc, a crash) is a finding too.
#include "fuzz/read_document.h"

#include <mppfilter/mppfilter.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

namespace {

constexpr uint64_t kOutputFactor = 100;

class DiscardingVisitor : public mppfilter::Visitor {
public:
    explicit DiscardingVisitor(size_t input_size) : limit_(kOutputFactor * input_size) {}

    void OnBegin(const mppfilter::FileInfo& file) override { Count(file.format_name.size() + 16); }
    void OnProperty(const mppfilter::Property& property) override {
        Count(property.name.size() + property.text.size() + 8);
    }
    void OnItem(const mppfilter::Item& item) override { Count(item.bytes.size() + item.text.size() + 16); }
    void OnSectionBegin(const mppfilter::Section& section) override {
        uint64_t bytes = section.key.size() + section.name.size() + 16;
        for (const mppfilter::Column& column : section.columns) bytes += column.name.size() + 3;
        Count(bytes);
    }
    // A row is at least its brackets and one separator a cell, however empty its cells are.
    void OnRecord(const mppfilter::Section& /*section*/, const mppfilter::Row& row) override {
        uint64_t bytes = 2;
        for (const mppfilter::Cell& cell : row.cells) bytes += cell.text.size() + 1;
        Count(bytes);
    }

private:
    void Count(uint64_t bytes) {
        written_ += bytes;
        if (written_ <= limit_) return;
        std::fprintf(stderr, "runaway output: more than %llu bytes from an input of %llu\n",
                     static_cast<unsigned long long>(limit_), static_cast<unsigned long long>(limit_ / kOutputFactor));
        std::abort();
    }

    uint64_t limit_;
    uint64_t written_ = 0;
};

// Loaded once, before the first input, so that the filter library's coverage is known from the
// start.
const mppfilter::Reader& SharedReader() {
    static const mppfilter::Reader reader;
    return reader;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    SharedReader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DiscardingVisitor visitor(size);
    try {
        SharedReader().Stream(std::span<const uint8_t>(data, size), "input.mpp", visitor);
    } catch (const mppfilter::Error&) {
        // The reader's own verdict on a bad file: what a user would see as a one-line message.
    }
    return 0;
}
