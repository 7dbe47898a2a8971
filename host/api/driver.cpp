#include "host/api/driver.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/services/memory.h"
#include "host/services/storage.h"
#include "host/services/strings.h"

namespace mpp::host {

// ---- The library -----------------------------------------------------------------------------

// The host interface version the driver announces to VwGetRtns: the newest, which also hands
// out VwDoSpecial.
constexpr uint16_t kHostInterfaceVersion = 30;

std::unique_ptr<FilterLibrary> FilterLibrary::Load(const std::string& path, std::string* error) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        *error = why != nullptr ? why : "cannot load " + path;
        return nullptr;
    }
    auto get_rtns = reinterpret_cast<void (*)(VwRoutineTable*, uint16_t)>(dlsym(handle, "VwGetRtns"));
    if (get_rtns == nullptr) {
        *error = path + " is not a filter library (no VwGetRtns)";
        dlclose(handle);
        return nullptr;
    }
    std::unique_ptr<FilterLibrary> lib(new FilterLibrary());
    lib->handle_ = handle;
    get_rtns(&lib->table_, kHostInterfaceVersion);
    lib->overlay_ = static_cast<const OverlayIdEntry*>(dlsym(handle, "MppOverlayId"));
    for (int i : {VW_STREAM_OPEN, VW_STREAM_SECTION, VW_STREAM_READ, VW_ALLOC_PROC, VW_FREE_PROC, VW_LOCAL_UP,
                  VW_SET_SO_RTN, VW_SET_USER, VW_STREAM_CLOSE, VW_GET_DATA, VW_SET_DATA}) {
        if (lib->table_.entry[i] == nullptr) {
            *error = path + ": the entry-point table lacks entry " + std::to_string(i);
            return nullptr;
        }
    }
    return lib;
}

std::string FilterLibrary::DefaultPath() {
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = readlink("/proc/self/exe", buf.data(), PATH_MAX);
    if (n <= 0) return "libmppfilter.so.1";
    std::string exe(buf.data(), static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/libmppfilter.so.1";
}

FilterLibrary::~FilterLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
}

std::string FilterLibrary::DisplayName(uint16_t file_id) const {
    if (overlay_ == nullptr) return "";
    for (int i = 0; i < MPP_OVERLAY_COUNT; ++i) {
        const OverlayIdEntry& e = overlay_[i];
        if ((e.file_id[0] | e.file_id[1] << 8) != file_id) continue;
        // The filter's name of the oldest version runs the number into the product's name
        // ("Microsoft Project98"); users read every version as "Microsoft Project 98".
        std::string name(e.name, strnlen(e.name, sizeof e.name));
        constexpr std::string_view kProduct = "Microsoft Project";
        if (name.size() > kProduct.size() && name.compare(0, kProduct.size(), kProduct) == 0 &&
            std::isdigit(static_cast<unsigned char>(name[kProduct.size()])) != 0)
            name.insert(kProduct.size(), " ");
        return name;
    }
    return "";
}

// ---- Identification --------------------------------------------------------------------------

namespace {

StorageObject* OpenByName(StorageObject* parent, const std::string& name, uint32_t kind) {
    if (parent == nullptr) return nullptr;
    OpenNameRequest request{};
    request.parent = parent;
    std::strncpy(request.name, name.c_str(), sizeof request.name - 1);
    StorageObject* child = nullptr;
    if (parent->ops.OpenChild(parent, &child, kind, &request, 1) != 0) return nullptr;
    return child;
}

// Closes a storage object when it goes out of scope.
struct Closer {
    StorageObject* object;
    ~Closer() {
        if (object != nullptr) object->ops.Close(object);
    }
};

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    if (at + 4 > b.size()) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// "Microsoft.Project 15.0" from the CompObj stream's user-type name, or "".
std::string SavingApplication(StorageObject* file) {
    std::vector<uint8_t> compobj;
    if (!ReadChildStream(file,
                         "\x01"
                         "CompObj",
                         &compobj))
        return "";
    const std::string marker = "Microsoft.Project ";
    std::string text(compobj.begin(), compobj.end());
    size_t at = text.find(marker);
    if (at == std::string::npos) return "";
    size_t end = at + marker.size();
    while (end < text.size() && (isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) ++end;
    return text.substr(at, end - at);
}

}  // namespace

// The project summary task's record is the first whose slot points at a record beginning with 0;
// the next slot whose record does not begin with 0 is the first task.
uint32_t MeasureTaskRecordSize(StorageObject* root) {
    StorageObject* tasks = OpenByName(root, "TBkndTask", MPP_OPEN_STORAGE);
    Closer close_tasks{tasks};
    std::vector<uint8_t> meta, data;
    if (tasks == nullptr || !ReadChildStream(tasks, "FixedMeta", &meta) || !ReadChildStream(tasks, "FixedData", &data))
        return 0;
    constexpr size_t kFirstSlot = 16, kSlotSize = 47;
    uint32_t slots = U32At(meta, 8);
    bool seen_summary = false;
    uint32_t summary = 0;
    for (size_t i = 0; i < slots && kFirstSlot + kSlotSize * i + 8 <= meta.size(); ++i) {
        uint32_t offset = U32At(meta, kFirstSlot + kSlotSize * i + 4);
        uint32_t first_word = U32At(data, offset);
        if (first_word == 0) {
            if (!seen_summary) summary = offset;
            seen_summary = true;
        } else if (seen_summary) {
            return offset - summary;
        }
    }
    return 0;
}

namespace {

struct RootStorage {
    const char* name;
    uint16_t file_id;
};
// Newest first: a file holding several root storages is read by its newest.
constexpr RootStorage kRoots[] = {
    {"   114", MPP_FILEID_PROJECT2010},
    {"   112", MPP_FILEID_PROJECT2007},
    {"   19", MPP_FILEID_PROJECT2000},
    {"   1", MPP_FILEID_PROJECT98},
};
// The FileIds that read another's root storage.
constexpr RootStorage kSharedRoots[] = {
    {"   114", MPP_FILEID_PROJECT2013},
    {"   1", MPP_FILEID_PROJECT2002},
};

// The root storage a FileId reads, or null for a FileId this host does not know.
const char* RootOf(uint16_t file_id) {
    for (const RootStorage& root : kRoots)
        if (root.file_id == file_id) return root.name;
    for (const RootStorage& root : kSharedRoots)
        if (root.file_id == file_id) return root.name;
    return nullptr;
}

bool HasChild(StorageObject* file, const char* name) {
    const std::vector<std::string> names = ChildNames(file);
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

Identification IdentifyFileId(StorageObject* file) {
    Identification id;
    for (const RootStorage& root : kRoots) {
        if (!HasChild(file, root.name)) continue;
        id.root = root.name;
        id.file_id = root.file_id;
        break;
    }
    if (id.file_id != MPP_FILEID_PROJECT2010) return id;

    id.application = SavingApplication(file);
    if (!id.application.empty()) {
        int major = std::atoi(id.application.c_str() + std::strlen("Microsoft.Project "));
        id.file_id = major >= 15 ? MPP_FILEID_PROJECT2013 : MPP_FILEID_PROJECT2010;
        id.how = "saving application";
        return id;
    }
    StorageObject* root = OpenByName(file, id.root, MPP_OPEN_STORAGE);
    Closer close_root{root};
    uint32_t size = MeasureTaskRecordSize(root);
    if (size == 202) id.file_id = MPP_FILEID_PROJECT2013;
    id.how = size != 0 ? "task record size " + std::to_string(size) : kUndecidedHow;
    return id;
}

uint16_t ContradictedBy(StorageObject* file, const Identification& id, uint16_t file_id, std::string* why) {
    const char* root = RootOf(file_id);
    if (id.file_id == 0 || root == nullptr || id.file_id == file_id) return 0;
    if (!HasChild(file, root)) {
        *why = std::string("with no \"") + root + "\" storage";
        return id.file_id;
    }
    // The same root storage: only a decided mark (the saving application, the task record's
    // size) tells the versions that share it apart.
    if (id.root != root || id.how.empty() || id.how == kUndecidedHow) return 0;
    *why = "by its " + id.how;
    return id.file_id;
}

// ---- Running a document ----------------------------------------------------------------------

namespace {

// Calls f with the fatal-error jump armed; false when the filter called SO_FATAL. Nothing with a
// destructor lives in this frame, which the jump may leave.
template <typename F>
__attribute__((noinline)) bool Guarded(Session& session, F&& f) {
    session.jump_armed = true;
    if (setjmp(session.jump) != 0) return false;
    f();
    session.jump_armed = false;
    return true;
}

// A bound on read calls that produce nothing: the filter is then stuck, not slow.
constexpr int kMaxSilentReads = 2;

}  // namespace

RunResult RunDocument(const FilterLibrary& filter, StorageObject* file, uint16_t file_id, OutputSink& sink,
                      const RunOptions& options) {
    RunResult result;
    auto alloc = filter.entry<VwAllocProcFn>(VW_ALLOC_PROC);
    auto free_proc = filter.entry<VwFreeProcFn>(VW_FREE_PROC);
    auto local_up = filter.entry<VwLocalUpFn>(VW_LOCAL_UP);
    auto set_rtn = filter.entry<VwSetSoRtnFn>(VW_SET_SO_RTN);
    auto set_user = filter.entry<VwSetUserFn>(VW_SET_USER);
    auto open = filter.entry<VwStreamOpenFn>(VW_STREAM_OPEN);
    auto section = filter.entry<VwStreamSectionFn>(VW_STREAM_SECTION);
    auto read = filter.entry<VwStreamReadFn>(VW_STREAM_READ);
    auto close = filter.entry<VwStreamCloseFn>(VW_STREAM_CLOSE);
    auto get_data = filter.entry<VwGetDataFn>(VW_GET_DATA);
    auto set_data = filter.entry<VwSetDataFn>(VW_SET_DATA);

    ProcState* ps = alloc();
    if (ps == nullptr) {
        result.error = "out of memory before reading the file";
        return result;
    }
    // A failed allocation that the filter passed over (a property table, the file's name) still
    // lost what it was for: the run ends as out of memory whatever the filter made of it.
    const uint64_t failed_before = FailedAllocationsOnThisThread();
    auto note_failed_allocations = [&result, failed_before] {
        if (FailedAllocationsOnThisThread() != failed_before) result.fatal_code = MPP_FATAL_MEMORY;
    };
    Session session(&sink);
    uint64_t local = 0;
    local_up(0, &local, ps);
    for (uint16_t id = 1; id <= MPP_ROUTINE_SLOTS; ++id)
        if (SoRoutine r = HostRoutine(id)) set_rtn(id, r, ps);
    set_user(reinterpret_cast<HostValue>(&session), 0, ps);

    // The filter asks for option 113 when it opens the document; the calling thread's own
    // setting is back once the run is over.
    struct FormsOfRun {
        uint32_t before = ValueForms();
        explicit FormsOfRun(uint32_t forms) { SetValueForms(forms); }
        ~FormsOfRun() { SetValueForms(before); }
    } forms_of_run(options.value_forms);

    OpenRecord record{};
    int32_t rc = -1;
    if (!Guarded(session, [&] { rc = open(file, file_id, 0, &record, ps); })) {
        result.fatal_code = session.fatal_code;
        result.fatal_at_open = true;
        Guarded(session, [&] { close(file, ps); });
        free_proc(ps);
        note_failed_allocations();
        return result;
    }
    result.open_result = rc;
    if (rc != MPP_OPEN_OK) {
        free_proc(ps);
        note_failed_allocations();
        return result;
    }

    std::vector<uint8_t> saved;
    bool ok = true;
    while (ok && !options.open_only && !session.document_ended) {
        session.section_ended = false;
        ok = Guarded(session, [&] { section(0, ps); });
        int silent = 0;
        while (ok && !session.section_ended && !session.document_ended) {
            uint64_t before = session.calls;
            ok = Guarded(session, [&] { read(0, ps); });
            if (!ok) break;
            if (session.calls != before) {
                silent = 0;
            } else if (++silent >= kMaxSilentReads) {
                result.stalled = true;
                ok = false;
                break;
            }
            if (options.save_and_restore) {
                saved.resize(MPP_RESUME_DATA_SIZE);
                get_data(saved.data(), ps);
                set_data(saved.data(), ps);
            }
        }
    }
    if (session.fatal_code != 0) result.fatal_code = session.fatal_code;
    Guarded(session, [&] { close(file, ps); });
    free_proc(ps);
    note_failed_allocations();
    return result;
}

}  // namespace mpp::host
