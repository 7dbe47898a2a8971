// mppcat: opens Microsoft Project files, identifies their version and runs them through the
// filter.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "host/driver.h"
#include "host/storage.h"
#include "host/strings.h"
#include "host/trace.h"
#include "report.h"

namespace {

struct Options {
    std::vector<std::string> files;
    bool trace = false;
    uint16_t file_id = 0;  // 0: identify
    std::string filter_path;
    uint32_t buffer_kb = 0;
};

void Fail(const std::string& file, const std::string& cause) {
    std::cerr << "mppcat: " << file << ": " << cause << "\n";
}

int RunFile(const mpp::host::FilterLibrary& filter, const Options& options, const std::string& path,
            bool several) {
    using namespace mpp::host;
    OpenError error = OpenError::kNone;
    std::string message;
    StorageObject* file = OpenCompoundFile(path, &error, &message);
    if (file == nullptr) {
        mppcat::Outcome outcome = mppcat::FromOpenError(error, message);
        Fail(path, outcome.message);
        return outcome.exit_code;
    }
    Identification id = IdentifyFileId(file);
    uint16_t file_id = options.file_id != 0 ? options.file_id : id.file_id;
    if (file_id == 0) {
        file->ops.Close(file);
        Fail(path, "not a Microsoft Project file (no project storage)");
        return mppcat::kExitNotProject;
    }
    std::string format = filter.DisplayName(file_id);
    if (format.empty()) format = "unknown version";
    format += " (" + std::to_string(file_id) + ")";

    TraceSink trace;
    RunResult run = RunDocument(filter, file, file_id, trace);
    file->ops.Close(file);
    mppcat::Outcome outcome = mppcat::FromRun(run);

    if (several && options.trace) std::cout << "== " << path << "\n";
    if (outcome.exit_code == mppcat::kExitOk) std::cout << path << ": " << format << ", opened\n";
    if (options.trace)
        for (const std::string& line : trace.lines()) std::cout << line << "\n";
    if (outcome.exit_code != mppcat::kExitOk) Fail(path, format + ": " + outcome.message);
    return outcome.exit_code;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app{"mppcat: read Microsoft Project (.mpp) files"};
    app.add_option("files", options.files, "Project files to read")->required();
    app.add_flag("--trace", options.trace, "Print every output-routine call of the filter, one a line");
    app.add_option("--file-id", options.file_id, "Read as this FileId (1223 … 1233) instead of identifying it")
        ->check(CLI::IsMember({1223, 1224, 1225, 1226, 1228, 1233}));
    app.add_option("--filter", options.filter_path, "The filter library to load (default: next to mppcat)");
    app.add_option("--buffer-kb", options.buffer_kb, "Stream reader buffer size in KB (default 2)")
        ->check(CLI::Range(1, 65535));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : mppcat::kExitUsage;
    }

    if (options.buffer_kb != 0) mpp::host::SetReaderBufferKb(options.buffer_kb);
    std::string path = options.filter_path.empty() ? mpp::host::FilterLibrary::DefaultPath() : options.filter_path;
    std::string error;
    auto filter = mpp::host::FilterLibrary::Load(path, &error);
    if (!filter) {
        std::cerr << "mppcat: cannot load the filter library: " << error << "\n";
        return mppcat::kExitNoFilter;
    }
    int exit_code = mppcat::kExitOk;
    for (const std::string& file : options.files)
        exit_code = std::max(exit_code, RunFile(*filter, options, file, options.files.size() > 1));
    return exit_code;
}
