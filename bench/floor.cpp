// mpp_floor FILE...: the raw-read floor of a project file. Opens each compound document with
// libgsf and reads every stream of every storage once, as any reader of the file must at least
// do; prints the number of streams and bytes read. The benchmark script runs it beside mppcat.
#include <gsf/gsf.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Totals {
    uint64_t streams = 0;
    uint64_t bytes = 0;
};

// Reads input and, when it is a storage, every child below it.
bool ReadAll(GsfInput* input, std::vector<guint8>& buffer, Totals* totals) {
    // A storage has a count of children (perhaps 0), a stream has none (-1).
    const int children = GSF_IS_INFILE(input) ? gsf_infile_num_children(GSF_INFILE(input)) : -1;
    if (children >= 0) {
        GsfInfile* storage = GSF_INFILE(input);
        for (int i = 0; i < children; ++i) {
            GsfInput* child = gsf_infile_child_by_index(storage, i);
            if (child == nullptr) return false;
            const bool ok = ReadAll(child, buffer, totals);
            g_object_unref(child);
            if (!ok) return false;
        }
        return true;
    }
    gsf_off_t left = gsf_input_size(input);
    while (left > 0) {
        const size_t n = left < static_cast<gsf_off_t>(buffer.size()) ? static_cast<size_t>(left) : buffer.size();
        if (gsf_input_read(input, n, buffer.data()) == nullptr) return false;
        left -= static_cast<gsf_off_t>(n);
        totals->bytes += n;
    }
    ++totals->streams;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argc > 0 ? argv[0] : "mpp_floor");
        return 2;
    }
    gsf_init();
    std::vector<guint8> buffer(size_t{64} * 1024);
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        GError* error = nullptr;
        GsfInput* file = gsf_input_stdio_new(argv[i], &error);
        GsfInfile* ole = file != nullptr ? gsf_infile_msole_new(file, &error) : nullptr;
        Totals totals;
        if (ole == nullptr || !ReadAll(GSF_INPUT(ole), buffer, &totals)) {
            std::fprintf(stderr, "%s: cannot read %s%s%s\n", argv[0], argv[i], error != nullptr ? ": " : "",
                         error != nullptr ? error->message : "");
            status = 1;
        } else {
            std::printf("%s: %llu streams, %llu bytes\n", argv[i], static_cast<unsigned long long>(totals.streams),
                        static_cast<unsigned long long>(totals.bytes));
        }
        if (error != nullptr) g_error_free(error);
        if (ole != nullptr) g_object_unref(ole);
        if (file != nullptr) g_object_unref(file);
    }
    gsf_shutdown();
    return status;
}
