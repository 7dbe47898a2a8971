// StorageObjects over libgsf's OLE2 reader.
//
// Each object owns one reference to a GsfInput (a GsfInfile for storages), so objects can be
// closed in any order: a child keeps what it reads from alive after its parent is gone.
//
// Positions are our own, not gsf's: gsf refuses to seek past the end of a stream, but the filter
// may park its position there and expects the next Read to report the end. Every Read therefore
// seeks the gsf input to the object's position first, which also lets a byte range share its
// parent's GsfInput without disturbing it.
#include <fcntl.h>
#include <gsf/gsf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

#include "host/services/directory_check.h"
#include "host/services/memory.h"
#include "host/services/storage.h"
#include "host/services/storage_internal.h"

namespace mpp::host {
namespace {

std::atomic<uint64_t> g_live_objects{0};

// ---- Keeping libgsf quiet -----------------------------------------------------------------------
//
// libgsf reports some damage in a file through g_return_if_fail criticals as well as through the
// GError we check, and glib prints those on stderr. Bad input is an ordinary outcome for a file
// reader, so messages raised while this file is inside a gsf call are dropped; libgsf messages
// from anywhere else in the process still reach glib's default handler.

thread_local int t_quiet_depth = 0;

void GsfLogHandler(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    if (t_quiet_depth > 0) return;
    g_log_default_handler(domain, level, message, nullptr);
}

void InitGsfOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        // Some of its warnings carry no domain of their own.
        // glib's own checks of the arguments libgsf hands on (a damaged name) report as "GLib".
        for (const char* domain : {static_cast<const char*>(nullptr), "libgsf", "libgsf:msole", "GLib"}) {
            g_log_set_handler(domain, levels, GsfLogHandler, nullptr);
        }
    });
}

class QuietGsf {
public:
    QuietGsf() { ++t_quiet_depth; }
    ~QuietGsf() { --t_quiet_depth; }
    QuietGsf(const QuietGsf&) = delete;
    QuietGsf& operator=(const QuietGsf&) = delete;
};

// ---- The object ---------------------------------------------------------------------------------

enum class Kind { kStorage, kStream };

// What every object opened from one root knows of the document's damage.
struct DocumentDamage {
    // The first stream that the document's structure promised and that could not be opened or
    // read whole, and why (no stream but a reason: the structure itself); empty while there is
    // none.
    StreamDamage first;
    // The directory as the file lists it. An entry libgsf leaves out of its tree, or one whose
    // size cannot be right (libgsf would open it empty), is damage once it is asked for.
    DirectoryListing listing;
};

struct GsfObject {
    StorageObject base;  // first, so that the StorageObject* the filter holds is this object
    Kind kind;
    GsfInput* input;    // one reference owned; a GsfInfile when kind is kStorage
    uint64_t begin;     // where byte 0 of this object lies in `input` (non-zero for ranges)
    uint64_t size;      // bytes visible through this object
    uint64_t position;  // relative to begin; may lie past size
    std::optional<std::string> root_path;
    std::string path;  // the names from the root down to this object, joined by '/'; "" for the root
    std::shared_ptr<DocumentDamage> damage;  // shared by every object opened from the same root
    // Blocks of a stream read at once for the small reads that follow: the filter reads a few
    // kilobytes at a time, in several streams by turns and within a stream often in two places
    // by turns (a record and the chain it refers to), and each read of libgsf costs a seek and a
    // read of the file. The one read last is ahead[last_ahead].
    struct Block {
        std::vector<uint8_t> bytes;
        uint64_t start = 0;
    };
    Block ahead[2];
    unsigned last_ahead = 0;
};
static_assert(std::is_standard_layout_v<GsfObject>, "the StorageObject must be reachable by cast");

GsfObject* Self(StorageObject* object) { return reinterpret_cast<GsfObject*>(object); }

bool IsStream(const GsfObject* self) { return self->kind == Kind::kStream; }

int32_t GsfClose(StorageObject* object);
int32_t GsfRead(StorageObject* object, void* buffer, uint32_t capacity, uint32_t* count);
int32_t GsfSeek(StorageObject* object, int32_t whence, uint32_t offset);
int32_t GsfTell(StorageObject* object, uint32_t* position);
int32_t GsfQuery(StorageObject* object, uint32_t code, uint32_t argument);
int32_t GsfOpenChild(StorageObject* object, StorageObject** child, uint32_t kind, void* request, uint32_t last);
int32_t GsfSeek64(StorageObject* object, int32_t whence, uint64_t offset);
int32_t GsfTell64(StorageObject* object, uint64_t* position);

constexpr StorageOps kGsfOps = {GsfClose, GsfRead, GsfSeek, GsfTell, GsfQuery, GsfOpenChild, GsfSeek64, GsfTell64};

constexpr int32_t kOk = 0;
constexpr int32_t kFailed = 1;

// Takes over the caller's reference to input. The object shares damage (a new record for null).
StorageObject* NewObject(Kind kind, GsfInput* input, uint64_t begin, uint64_t size, std::string path,
                         std::shared_ptr<DocumentDamage> damage) {
    if (damage == nullptr) damage = std::make_shared<DocumentDamage>();
    auto* self =
        new GsfObject{{kGsfOps}, kind, input, begin, size, 0, std::nullopt, std::move(path), std::move(damage), {}, 0};
    detail::StorageObjectCreated();
    return &self->base;
}

// Ours when it carries our operations (a wrapper carries its own).
GsfObject* AsGsfObject(StorageObject* object) {
    object = detail::Unwrapped(object);
    if (object == nullptr || object->ops.Close != GsfClose) return nullptr;
    return Self(object);
}

std::string ChildPath(const GsfObject* parent, const char* name) {
    const std::string child = name != nullptr && *name != '\0' ? name : "(unnamed)";
    return parent->path.empty() ? child : parent->path + "/" + child;
}

// Remembers the first damaged stream of the document.
void NoteDamage(GsfObject* self, std::string path, std::string reason) {
    if (self->damage->first.reason.empty()) self->damage->first = {std::move(path), std::move(reason)};
}

constexpr const char* kCannotReadWhole = "cannot be read whole";

int32_t GsfClose(StorageObject* object) {
    GsfObject* self = Self(object);
    g_object_unref(self->input);
    delete self;
    detail::StorageObjectClosed();
    return kOk;
}

// How much a small read of a stream takes in at once.
constexpr uint64_t kReadAhead = uint64_t{32} * 1024;

// The block that holds the n bytes at the position, or null.
const GsfObject::Block* InAhead(GsfObject* self, uint64_t n) {
    for (unsigned i : {self->last_ahead, 1 - self->last_ahead}) {
        const GsfObject::Block& b = self->ahead[i];
        if (self->position >= b.start && self->position - b.start <= b.bytes.size() &&
            b.bytes.size() - (self->position - b.start) >= n) {
            self->last_ahead = i;
            return &b;
        }
    }
    return nullptr;
}

// Reads the kReadAhead bytes from the position on into the block read longest ago; null (and
// that block emptied) when they cannot all be read: damage further on is for a read that asks
// for those bytes to find.
const GsfObject::Block* FillAhead(GsfObject* self) {
    const uint64_t n = std::min(kReadAhead, self->size - self->position);
    self->last_ahead = 1 - self->last_ahead;
    GsfObject::Block& b = self->ahead[self->last_ahead];
    try {
        b.bytes.resize(n);
    } catch (const std::bad_alloc&) {
        // No room to read ahead (the call comes from the filter, which no exception may cross):
        // the read goes to libgsf as it is.
        b.bytes.clear();
        return nullptr;
    }
    QuietGsf quiet;
    if (gsf_input_seek(self->input, static_cast<gsf_off_t>(self->begin + self->position), G_SEEK_SET) ||
        gsf_input_read(self->input, n, b.bytes.data()) == nullptr) {
        b.bytes.clear();
        return nullptr;
    }
    b.start = self->position;
    return &b;
}

int32_t GsfRead(StorageObject* object, void* buffer, uint32_t capacity, uint32_t* count) {
    if (count == nullptr) return kFailed;
    *count = 0;
    GsfObject* self = Self(object);
    if (!IsStream(self) || (buffer == nullptr && capacity > 0)) return kFailed;
    if (self->position >= self->size) return kOk;
    const uint64_t n = std::min<uint64_t>(capacity, self->size - self->position);
    if (n == 0) return kOk;  // gsf answers a zero-byte read like an error
    // A read as large as a block, or one that ends the stream, goes to libgsf as it is.
    const GsfObject::Block* block = InAhead(self, n);
    if (block == nullptr && n < kReadAhead && self->size - self->position > n) block = FillAhead(self);
    if (block != nullptr) {
        std::memcpy(buffer, block->bytes.data() + (self->position - block->start), n);
        self->position += n;
        *count = static_cast<uint32_t>(n);
        return kOk;
    }
    QuietGsf quiet;
    if (gsf_input_seek(self->input, static_cast<gsf_off_t>(self->begin + self->position), G_SEEK_SET)) {
        return kFailed;
    }
    if (gsf_input_read(self->input, n, static_cast<guint8*>(buffer)) == nullptr) {
        NoteDamage(self, self->path, kCannotReadWhole);
        return kFailed;
    }
    self->position += n;
    *count = static_cast<uint32_t>(n);
    return kOk;
}

// The new position for an offset taken from the start (whence other than MPP_SEEK_END) or from
// the end. From the end the offset is a two's-complement signed value, so callers can step back
// from the end; a result before the start fails and leaves the position unchanged.
int32_t SeekTo(GsfObject* self, int32_t whence, int64_t offset) {
    if (!IsStream(self)) return kFailed;
    int64_t target = offset;
    if (whence == MPP_SEEK_END && __builtin_add_overflow(static_cast<int64_t>(self->size), offset, &target)) {
        return kFailed;
    }
    if (target < 0) return kFailed;
    self->position = static_cast<uint64_t>(target);
    return kOk;
}

int32_t GsfSeek(StorageObject* object, int32_t whence, uint32_t offset) {
    // Read from the start, the 32-bit offset is a position; from the end it steps either way.
    const int64_t signed_offset = whence == MPP_SEEK_END ? static_cast<int64_t>(static_cast<int32_t>(offset))
                                                         : static_cast<int64_t>(offset);
    return SeekTo(Self(object), whence, signed_offset);
}

int32_t GsfSeek64(StorageObject* object, int32_t whence, uint64_t offset) {
    return SeekTo(Self(object), whence, static_cast<int64_t>(offset));
}

int32_t GsfTell(StorageObject* object, uint32_t* position) {
    GsfObject* self = Self(object);
    if (position == nullptr || !IsStream(self)) return kFailed;
    if (self->position > std::numeric_limits<uint32_t>::max()) return kFailed;
    *position = static_cast<uint32_t>(self->position);
    return kOk;
}

int32_t GsfTell64(StorageObject* object, uint64_t* position) {
    GsfObject* self = Self(object);
    if (position == nullptr || !IsStream(self)) return kFailed;
    *position = self->position;
    return kOk;
}

// The reason a damage report names, by what the filter found.
const char* DamageReason(uint32_t what) {
    switch (what) {
        case MPP_DAMAGE_ITEM_BOUNDS: return "holds an item that runs past its end";
        case MPP_DAMAGE_ENTRY: return "holds an entry that names no record or no item";
        case MPP_DAMAGE_OWNER: return "holds an assignment of a task or resource the file does not hold";
        case MPP_DAMAGE_DATE: return "holds a date after 2149 (written as no date)";
        case MPP_DAMAGE_AMOUNT: return "holds a cost that is no number (written as none)";
        case MPP_DAMAGE_CODE: return "holds a code outside its list (written empty)";
        case MPP_DAMAGE_PROPERTY_SET: return "holds a property set whose structure is damaged";
        case MPP_DAMAGE_HEADER: return "counts more entries in its header than it holds";
        case MPP_DAMAGE_MISSING: return "lacks a record stream that its other record streams are read with";
        default: return "holds a record the file cannot number";
    }
}

int32_t GsfQuery(StorageObject* object, uint32_t code, uint32_t argument) {
    switch (code) {
        case MPP_QUERY_NOT_STORAGE: return IsStream(Self(object)) ? kFailed : kOk;
        case MPP_QUERY_NO_64BIT: return kOk;
        case MPP_QUERY_DAMAGED: {
            GsfObject* self = Self(object);
            if (IsStream(self))
                NoteDamage(self, self->path, DamageReason(argument));
            else  // a storage's damage names the storage in its own words
                NoteDamage(self, "",
                           (self->path.empty() ? std::string("its root storage") : "storage \"" + self->path + "\"") +
                               " " + DamageReason(argument));
            return kOk;
        }
        default: return kFailed;
    }
}

// ---- Names --------------------------------------------------------------------------------------

void AppendUtf16UnitLowBytes(uint32_t code_point, std::string* out) {
    if (code_point >= 0x10000) {
        const uint32_t v = code_point - 0x10000;
        out->push_back(static_cast<char>((0xD800 + (v >> 10)) & 0xFF));
        out->push_back(static_cast<char>((0xDC00 + (v & 0x3FF)) & 0xFF));
    } else {
        out->push_back(static_cast<char>(code_point & 0xFF));
    }
}

// The name as the filter spells it: the directory stores UTF-16, gsf hands it over as UTF-8, and
// the filter narrows each UTF-16 unit to its low byte.
std::string NarrowedName(const char* utf8) {
    std::string out;
    if (!g_utf8_validate(utf8, -1, nullptr)) return utf8;  // not from a UTF-16 name; keep as is
    for (const char* p = utf8; *p != '\0'; p = g_utf8_next_char(p)) {
        AppendUtf16UnitLowBytes(g_utf8_get_char(p), &out);
    }
    return out;
}

// gsf's msole reader makes every directory entry a GsfInfile; a stream has -1 children, a
// storage (even an empty one) zero or more.
bool IsStorageInput(GsfInput* input) { return GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0; }

// What libgsf allocates to open a stream, with room to spare: a small stream's bytes and its
// blocks' list, a large stream's list of blocks (grown by doubling).
uint64_t GsfRoomToOpen(const ListedEntry& entry) {
    constexpr uint64_t kSpare = uint64_t{64} * 1024;
    const uint64_t blocks = entry.size / (entry.small ? 64 : 512) + 1;
    return (entry.small ? entry.size : 0) + uint64_t{2} * 4 * blocks + kSpare;
}

// The child of that name; null when there is none, and also (noting the damage) when the
// directory lists it but its blocks cannot be found or its size does not fit the file. A stream
// whose chain does not hold its size is damage too; *readable is then the bytes it holds.
GsfInput* ChildByNarrowedName(GsfObject* self, std::string_view name, uint64_t* readable) {
    const ListedEntry* listed = nullptr;
    const auto& storages = self->damage->listing.storages;
    if (auto it = storages.find(self->path); it != storages.end()) {
        for (const ListedEntry& entry : it->second)
            if (NarrowedName(entry.name.c_str()) == name) listed = &entry;
    }
    *readable = std::numeric_limits<uint64_t>::max();
    if (listed != nullptr && !listed->fault.empty()) {
        NoteDamage(self, ChildPath(self, listed->name.c_str()), listed->fault);
        if (listed->bad_size) return nullptr;
        *readable = listed->readable;
    }
    // libgsf reads a small stream whole when it opens it, and lists a large one's blocks: an
    // allocation of its that fails ends the process, so the room is checked first.
    if (listed != nullptr && !RoomFor(GsfRoomToOpen(*listed))) {
        NoteFailedAllocation();
        return nullptr;
    }
    GsfInfile* infile = GSF_INFILE(self->input);
    const int n = gsf_infile_num_children(infile);
    for (int i = 0; i < n; ++i) {
        const char* child_name = gsf_infile_name_by_index(infile, i);
        if (child_name != nullptr && NarrowedName(child_name) == name) {
            GsfInput* child = gsf_infile_child_by_index(infile, i);
            if (child == nullptr) NoteDamage(self, ChildPath(self, child_name), kCannotReadWhole);
            return child;
        }
    }
    if (listed != nullptr)
        NoteDamage(self, ChildPath(self, listed->name.c_str()), "cannot be found from the directory's tree");
    return nullptr;
}

int32_t OpenNamedChild(GsfObject* self, StorageObject** child, bool want_storage, const OpenNameRequest* request) {
    if (IsStream(self)) return kFailed;
    const std::string_view name(request->name, strnlen(request->name, sizeof request->name));
    QuietGsf quiet;
    uint64_t readable = 0;
    GsfInput* input = ChildByNarrowedName(self, name, &readable);
    if (input == nullptr) return kFailed;
    if (IsStorageInput(input) != want_storage) {
        g_object_unref(input);
        return kFailed;
    }
    // A stream whose chain breaks is read as far as it holds, whatever the reads ask for.
    const uint64_t size = want_storage ? 0 : std::min(static_cast<uint64_t>(gsf_input_size(input)), readable);
    *child = NewObject(want_storage ? Kind::kStorage : Kind::kStream, input, 0, size,
                       ChildPath(self, gsf_input_name(input)), self->damage);
    return kOk;
}

// The parent named in the request is not consulted: a wrapper passes its own address there, and
// the object asked is the parent by definition.
int32_t OpenRange(GsfObject* self, StorageObject** child, const OpenRangeRequest* request) {
    if (!IsStream(self)) return kFailed;
    if (request->begin > request->end || request->end > self->size) return kFailed;
    g_object_ref(self->input);
    *child = NewObject(Kind::kStream, self->input, self->begin + request->begin, request->end - request->begin,
                       self->path, self->damage);
    return kOk;
}

int32_t GsfOpenChild(StorageObject* object, StorageObject** child, uint32_t kind, void* request, uint32_t) {
    if (child == nullptr) return kFailed;
    *child = nullptr;
    if (request == nullptr) return kFailed;
    GsfObject* self = Self(object);
    switch (kind) {
        case MPP_OPEN_STORAGE:
        case MPP_OPEN_STREAM:
            return OpenNamedChild(self, child, kind == MPP_OPEN_STORAGE, static_cast<const OpenNameRequest*>(request));
        case MPP_OPEN_RANGE: return OpenRange(self, child, static_cast<const OpenRangeRequest*>(request));
        default: return kFailed;
    }
}

// ---- Opening documents --------------------------------------------------------------------------

void Report(OpenError* error, std::string* message, OpenError e, std::string text) {
    if (error != nullptr) *error = e;
    if (message != nullptr) *message = std::move(text);
}

// True when source begins with the compound document's signature.
bool HasCompoundSignature(GsfInput* source) {
    static constexpr guint8 kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    guint8 head[sizeof kSignature];
    return gsf_input_seek(source, 0, G_SEEK_SET) == FALSE && gsf_input_read(source, sizeof head, head) != nullptr &&
           std::memcmp(head, kSignature, sizeof head) == 0;
}

// libgsf drops some damaged directory entries without freeing them (DirectoryListing::patches):
// the file is handed over from memory with those entries mended, still damage by the listing.
// Takes over the reference to source; returns it unchanged when the copy cannot be made.
GsfInput* WithoutWhatGsfLeaks(GsfInput* source, const DirectoryListing& listing) {
    const gsf_off_t size = gsf_input_size(source);
    std::vector<guint8> bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return source;
    }
    if (gsf_input_seek(source, 0, G_SEEK_SET) ||
        (size > 0 && gsf_input_read(source, bytes.size(), bytes.data()) == nullptr))
        return source;
    for (const DirectoryListing::Patch& patch : listing.patches) {
        if (patch.at + 4 > bytes.size()) continue;
        for (int i = 0; i < 4; ++i) bytes[patch.at + i] = static_cast<guint8>(patch.value >> (8 * i));
    }
    GsfInput* copy = gsf_input_memory_new_clone(bytes.data(), size);
    if (copy == nullptr) return source;
    g_object_unref(source);
    return copy;
}

// Takes over the caller's reference to source.
StorageObject* OpenSource(GsfInput* source, const std::string& path, OpenError* error, std::string* message) {
    GError* err = nullptr;
    GsfInfile* infile = nullptr;
    auto damage = std::make_shared<DocumentDamage>();
    {
        QuietGsf quiet;
        const ReadAt read = [source](uint64_t offset, uint32_t count, uint8_t* out) {
            return gsf_input_seek(source, static_cast<gsf_off_t>(offset), G_SEEK_SET) == FALSE &&
                   gsf_input_read(source, count, out) != nullptr;
        };
        try {
            damage->listing = ListDirectory(static_cast<uint64_t>(gsf_input_size(source)), read);
        } catch (const std::bad_alloc&) {
            g_object_unref(source);
            Report(error, message, OpenError::kOutOfMemory, "out of memory before reading the file");
            return nullptr;
        }
        if (!damage->listing.patches.empty()) source = WithoutWhatGsfLeaks(source, damage->listing);
        // libgsf keeps the whole FAT and the directory, and ends the process when it finds no
        // room for them.
        const uint64_t file_size = static_cast<uint64_t>(gsf_input_size(source));
        if (!RoomFor(2 * (file_size / 128) + uint64_t{1024} * 1024)) {
            g_object_unref(source);
            Report(error, message, OpenError::kOutOfMemory, "out of memory before reading the file");
            return nullptr;
        }
        const bool compound = HasCompoundSignature(source);
        gsf_input_seek(source, 0, G_SEEK_SET);
        infile = gsf_infile_msole_new(source, &err);
        if (infile == nullptr && compound) {
            // The signature says compound document: its header or directory is damaged or cut off.
            std::string text = "the file is damaged: " +
                               (damage->listing.fault.empty()
                                    ? std::string("its compound-document directory cannot be read")
                                    : damage->listing.fault);
            if (err != nullptr) text += std::string(" (") + err->message + ")";
            g_clear_error(&err);
            g_object_unref(source);
            Report(error, message, OpenError::kDamaged, std::move(text));
            return nullptr;
        }
    }
    g_object_unref(source);
    if (infile == nullptr) {
        std::string text = "not an OLE2 compound document";
        if (err != nullptr) text += std::string(" (") + err->message + ")";
        g_clear_error(&err);
        Report(error, message, OpenError::kNotCompound, std::move(text));
        return nullptr;
    }
    // Damage of the structure itself (a directory entry linked twice or to no entry, a FAT sector
    // cut off) is the document's, whatever the filter goes on to read.
    const std::string structure_fault = damage->listing.fault;
    StorageObject* root = NewObject(Kind::kStorage, GSF_INPUT(infile), 0, 0, "", std::move(damage));
    Self(root)->root_path = path;
    if (!structure_fault.empty()) NoteDamage(Self(root), "", structure_fault);
    Report(error, message, OpenError::kNone, {});
    return root;
}

StorageObject* NotCompound(OpenError* error, std::string* message) {
    Report(error, message, OpenError::kEmpty, "the file is empty");
    return nullptr;
}

// Closes fd (when not -1) and reports why the file could not be used.
StorageObject* Unreadable(int fd, std::string why, OpenError* error, std::string* message) {
    if (fd >= 0) close(fd);
    Report(error, message, OpenError::kUnreadable, std::move(why));
    return nullptr;
}

}  // namespace

namespace detail {

void StorageObjectCreated() { g_live_objects.fetch_add(1, std::memory_order_relaxed); }
void StorageObjectClosed() { g_live_objects.fetch_sub(1, std::memory_order_relaxed); }

const std::string* RootPath(StorageObject* object) {
    GsfObject* self = AsGsfObject(object);
    if (self == nullptr || !self->root_path) return nullptr;
    return &*self->root_path;
}

}  // namespace detail

// glib allocates for itself as libgsf starts, and ends the process when it cannot.
constexpr uint64_t kRoomToStart = uint64_t{4} * 1024 * 1024;

StorageObject* OpenCompoundFile(const std::string& path, OpenError* error, std::string* message) {
    if (!RoomFor(kRoomToStart)) {
        Report(error, message, OpenError::kOutOfMemory, "out of memory before reading the file");
        return nullptr;
    }
    InitGsfOnce();
    // Opened here rather than by gsf so that the caller gets the OS's own reason on failure.
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer before its type is seen.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Unreadable(-1, std::strerror(errno), error, message);
    struct stat st {};
    if (fstat(fd, &st) != 0) return Unreadable(fd, std::strerror(errno), error, message);
    // open() accepts a directory; only reading it fails.
    if (S_ISDIR(st.st_mode)) return Unreadable(fd, std::strerror(EISDIR), error, message);
    if (!S_ISREG(st.st_mode)) return Unreadable(fd, "not a regular file", error, message);
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return Unreadable(fd, std::strerror(errno), error, message);
    if (st.st_size == 0) {
        close(fd);
        return NotCompound(error, message);
    }
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr) return Unreadable(fd, std::strerror(errno), error, message);
    GsfInput* source = gsf_input_stdio_new_FILE(path.c_str(), file, FALSE);  // closes file when done
    if (source == nullptr) {
        std::fclose(file);
        return Unreadable(-1, "cannot read the file", error, message);
    }
    return OpenSource(source, path, error, message);
}

StorageObject* OpenCompoundBytes(const std::vector<uint8_t>& bytes, const std::string& path, OpenError* error,
                                 std::string* message) {
    if (!RoomFor(kRoomToStart)) {
        Report(error, message, OpenError::kOutOfMemory, "out of memory before reading the file");
        return nullptr;
    }
    InitGsfOnce();
    if (bytes.empty()) return NotCompound(error, message);
    GsfInput* source = gsf_input_memory_new_clone(bytes.data(), static_cast<gsf_off_t>(bytes.size()));
    if (source == nullptr) {
        Report(error, message, OpenError::kUnreadable, std::strerror(ENOMEM));
        return nullptr;
    }
    return OpenSource(source, path, error, message);
}

std::vector<std::string> ChildNames(StorageObject* storage) {
    std::vector<std::string> names;
    GsfObject* self = AsGsfObject(storage);
    if (self == nullptr || IsStream(self)) return names;
    GsfInfile* infile = GSF_INFILE(self->input);
    const int n = gsf_infile_num_children(infile);
    for (int i = 0; i < n; ++i) {
        const char* name = gsf_infile_name_by_index(infile, i);
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}

bool ReadChildStream(StorageObject* storage, const std::string& name, std::vector<uint8_t>* out) {
    OpenNameRequest request{};
    if (storage == nullptr || out == nullptr || name.size() >= sizeof request.name) return false;
    request.parent = storage;
    std::memcpy(request.name, name.data(), name.size());
    StorageObject* stream = nullptr;
    if (storage->ops.OpenChild(storage, &stream, MPP_OPEN_STREAM, &request, 1) != 0) return false;
    out->clear();
    uint8_t chunk[64 * 1024];
    uint32_t count = 0;
    bool ok = true;
    while ((ok = stream->ops.Read(stream, chunk, sizeof chunk, &count) == 0) && count > 0) {
        out->insert(out->end(), chunk, chunk + count);
    }
    stream->ops.Close(stream);
    return ok;
}

StreamDamage DocumentDamageOf(StorageObject* object) {
    GsfObject* self = AsGsfObject(object);
    return self != nullptr ? self->damage->first : StreamDamage{};
}

void NoteStreamDamage(StorageObject* object, const char* reason) {
    if (GsfObject* self = AsGsfObject(object)) NoteDamage(self, self->path, reason);
}

uint64_t LiveStorageObjectCount() { return g_live_objects.load(std::memory_order_relaxed); }

}  // namespace mpp::host
