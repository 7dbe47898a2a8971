// Support filters: FAOpenSupportFilter picks a converter by the range's first bytes and hands
// the filter its routine block (StartRun reads the input, ConvertRun converts it and writes the
// result through the saved routines, EndRun ends the run); FASwitchFilterContext returns the
// filter to its ProcState and FACloseSupportFilter releases the converter.
#include <algorithm>
#include <iterator>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/services/rtf.h"
#include "host/services/support_filters.h"
#include "mpp/host.h"
#include "mpp/support.h"

namespace mpp::host {

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kNoSupportFilter = 1;
constexpr int32_t kFailed = 1;
constexpr size_t kReadChunk = size_t{64} * 1024;

struct Converter {
    StorageObject* input;        // the range it was opened on; the filter owns and closes it
    std::vector<uint8_t> bytes;  // the input, read by StartRun
    bool loaded = false;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<uint64_t, std::unique_ptr<Converter>> open;
    uint64_t next_handle = 1;
};

// Per thread, so that threads reading documents at the same time each keep their own: a
// document runs on one thread from start to end, its converters included.
thread_local ConvertedBytesHandler t_bytes_handler;
thread_local NotesFormat t_notes_format = NotesFormat::kPlainText;

Registry& Converters() {
    static Registry registry;
    return registry;
}

// The converter of an area's handle; null for a handle that is not open. Converters are only
// erased by FACloseSupportFilter, which the filter calls after the routines.
Converter* ConverterOf(const SupportFilterArea* area) {
    if (area == nullptr) return nullptr;
    Registry& r = Converters();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.open.find(area->handle);
    return it != r.open.end() ? it->second.get() : nullptr;
}

// Up to capacity bytes from the start of input; false when the object refuses a seek or read.
bool ReadFromStart(StorageObject* input, size_t capacity, std::vector<uint8_t>* out) {
    out->clear();
    if (input->ops.Seek(input, MPP_SEEK_SET, 0) != 0) return false;
    while (out->size() < capacity) {
        size_t want = std::min(kReadChunk, capacity - out->size());
        size_t at = out->size();
        out->resize(at + want);
        uint32_t count = 0;
        int32_t status = input->ops.Read(input, out->data() + at, static_cast<uint32_t>(want), &count);
        out->resize(at + (status == 0 ? std::min<size_t>(count, want) : 0));
        if (status != 0) return false;
        if (count == 0) break;
    }
    return true;
}

void Emit(const SupportFilterArea* area, const std::u16string& text) {
    if (text.empty()) return;
    auto run = reinterpret_cast<SoRtn129Fn>(area->saved_routines.slot[SO_RUN - 1]);
    if (run == nullptr) return;
    run(reinterpret_cast<const uint16_t*>(text.data()), static_cast<uint32_t>(text.size()), MPP_CHARSET_UTF16,
        area->user1, area->user2);
}

extern "C" {

// MPP_SUPPORT_READ_INPUT: takes in the input.
int32_t StartRun(uint32_t code, void* area_pointer) {
    auto* area = static_cast<SupportFilterArea*>(area_pointer);
    Converter* c = ConverterOf(area);
    if (c == nullptr || code != MPP_SUPPORT_RUN_CODE) return kFailed;
    // A range that cannot be read converts as empty: the filter has already begun its field.
    if (!ReadFromStart(c->input, kMaxSupportInputBytes, &c->bytes)) c->bytes.clear();
    c->loaded = true;
    return kOk;
}

// MPP_SUPPORT_CONVERT: converts and writes.
int32_t ConvertRun(uint32_t, void* area_pointer) {
    auto* area = static_cast<SupportFilterArea*>(area_pointer);
    Converter* c = ConverterOf(area);
    if (c == nullptr || !c->loaded) return kFailed;
    if (t_bytes_handler) t_bytes_handler(area->user1, c->bytes);
    Emit(area, GetNotesFormat() == NotesFormat::kRtf ? RtfSourceText(c->bytes) : RtfToText(c->bytes));
    return kOk;
}

// MPP_SUPPORT_END_RUN: the run is over; the input is let go.
int32_t EndRun(uint32_t, void* area_pointer) {
    Converter* c = ConverterOf(static_cast<SupportFilterArea*>(area_pointer));
    if (c == nullptr) return kFailed;
    c->bytes = {};
    c->loaded = false;
    return kOk;
}

// The routines the filter does not call do nothing rather than leave a null slot.
int32_t NoRoutine(uint32_t, void*) { return kOk; }

}  // extern "C"

}  // namespace

void SetNotesFormat(NotesFormat format) { t_notes_format = format; }
NotesFormat GetNotesFormat() { return t_notes_format; }

void SetConvertedBytesHandler(ConvertedBytesHandler handler) { t_bytes_handler = std::move(handler); }

uint64_t LiveSupportFilterCount() {
    Registry& r = Converters();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.open.size();
}

}  // namespace mpp::host

using namespace mpp::host;

extern "C" {

int32_t FAOpenSupportFilter(StorageObject* input, uint32_t code, SupportRoutineBlock* block, uint64_t* handle) {
    if (input == nullptr || block == nullptr || handle == nullptr || code != MPP_SUPPORT_OPEN_CODE)
        return kNoSupportFilter;
    std::vector<uint8_t> head;
    if (!ReadFromStart(input, 5, &head) || !LooksLikeRtf(head)) return kNoSupportFilter;
    input->ops.Seek(input, MPP_SEEK_SET, 0);

    auto converter = std::make_unique<Converter>();
    converter->input = input;
    Registry& r = Converters();
    std::lock_guard<std::mutex> lock(r.mutex);
    uint64_t id = r.next_handle++;
    r.open.emplace(id, std::move(converter));
    *handle = id;
    *block = SupportRoutineBlock{};
    std::fill(std::begin(block->routine), std::end(block->routine), &NoRoutine);
    block->routine[MPP_SUPPORT_READ_INPUT] = &StartRun;
    block->routine[MPP_SUPPORT_CONVERT] = &ConvertRun;
    block->routine[MPP_SUPPORT_END_RUN] = &EndRun;
    return kOk;
}

// The context area lives inside a SupportFilterArea, whose owner field names the ProcState to go
// back to.
void* FASwitchFilterContext(void* context_area, OutputRoutineTable*) {
    if (context_area == nullptr) return nullptr;
    auto* area = reinterpret_cast<SupportFilterArea*>(static_cast<unsigned char*>(context_area) -
                                                      offsetof(SupportFilterArea, context));
    return area->owner;
}

void FACloseSupportFilter(uint64_t handle) {
    Registry& r = Converters();
    std::unique_ptr<Converter> closing;
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.open.find(handle);
    if (it == r.open.end()) return;
    closing = std::move(it->second);
    r.open.erase(it);
}

}  // extern "C"
