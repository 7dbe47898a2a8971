// Opening a project file: the version's storages and streams into their slots, the open record,
// the file name and the password test; and closing, which releases all of it.
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "filter/assignments/assignment_readers.h"
#include "filter/calendar_rows/calendar_sections.h"
#include "filter/calendars/calendar_table.h"
#include "filter/document/layouts.h"
#include "filter/frame/entry_points.h"
#include "filter/frame/proc_state.h"
#include "filter/io/stream_reader.h"
#include "filter/properties/document_properties.h"
#include "filter/resources/resource_readers.h"
#include "filter/storage/record_index.h"
#include "filter/storage/record_kind.h"
#include "filter/lookups/lookup_tables.h"
#include "filter/tasks/links.h"
#include "filter/tasks/task_reader.h"
#include "filter/tasks/task_var_data.h"
#include "filter/values/notes.h"
#include "filter/values/value_writers.h"
#include "mpp/host.h"

namespace mpp {

namespace {

// SummaryInformation: the first section's offset, and within a section the property count that
// follows the section's size word.
constexpr uint32_t kPropertySetFirstSectionOffset = 44;
constexpr uint32_t kSectionPropertyCount = 4;
constexpr uint32_t kPropertySecurity = 19;  // bit 0: the document has a password to open it

StorageObject* OpenStorage(StorageObject* parent, const char* name) {
    if (parent == nullptr) return nullptr;
    OpenNameRequest request{};
    request.parent = parent;
    std::strncpy(request.name, name, sizeof request.name - 1);
    StorageObject* child = nullptr;
    if (parent->ops.OpenChild(parent, &child, MPP_OPEN_STORAGE, &request, 1) != 0) return nullptr;
    return child;
}

void CloseStorage(StorageObject** storage) {
    if (*storage != nullptr) (*storage)->ops.Close(*storage);
    *storage = nullptr;
}

void FillOpenRecord(OpenRecord* record) {
    if (record == nullptr) return;
    record->magic = 122;
    record->charset = MPP_CHARSET_UTF16;
    std::strncpy(record->display_name, MppOverlayId[0].name, sizeof record->display_name - 1);
}

void TakeFileName(StorageObject* file, ProcState* ps) {
    PathRecord path{};
    ps->doc.file_name[0] = '\0';
    if (IOFillDPathNameA(file, &path) != 0) return;
    const char* name = UTGetFileNameFromPath(path.path);
    if (name != nullptr) {
        // A longer name is cut at 255 bytes; the file name only labels the document.
        std::strncpy(ps->doc.file_name, name, kFileNameSize - 1);
        ps->doc.file_name[kFileNameSize - 1] = '\0';
    }
    SYSNativeFree(path.path);
}

int32_t OpenStorages(StorageObject* file, const VersionInfo& info, ProcState* ps) {
    if (file->ops.Query(file, MPP_QUERY_NOT_STORAGE, 0) != 0) return MPP_OPEN_NOT_PROJECT;
    ps->doc.root = OpenStorage(file, info.root);
    if (ps->doc.root == nullptr) {
        if (info.file_id == MPP_FILEID_PROJECT2000) {
            StorageObject* newer = OpenStorage(file, FindVersion(MPP_FILEID_PROJECT2007).root);
            if (newer != nullptr) {
                CloseStorage(&newer);
                return MPP_OPEN_WRONG_VERSION;
            }
        }
        return MPP_OPEN_NOT_PROJECT;
    }
    for (uint32_t s = 0; s < kStorageView; ++s) ps->doc.storages[s] = OpenStorage(ps->doc.root, kStorageNames[s]);
    ps->doc.root2 = OpenStorage(file, info.second_root);
    if (ps->doc.root2 != nullptr)
        for (const StorageId s : {kStorageView, kStorageTables})
            ps->doc.storages[s] = OpenStorage(ps->doc.root2, kStorageNames[s]);
    return MPP_OPEN_OK;
}

// A record stream and the stream it is read with: the index and the records, the entries and
// the items. A storage holds both or neither; one without the other has lost it.
uint32_t Partner(uint32_t stream) {
    switch (stream) {
        case kStreamFixedMeta: return kStreamFixedData;
        case kStreamFixedData: return kStreamFixedMeta;
        case kStreamVarMeta: return kStreamVar2Data;
        case kStreamVar2Data: return kStreamVarMeta;
        default: return kStreamPerStorage;
    }
}

void OpenStreams(StorageObject* file, const VersionInfo& info, ProcState* ps) {
    uint16_t name[64];
    StreamPlan plan = LayoutStreams(info.fixed_meta);
    for (uint32_t i = 0; i < plan.count; ++i) {
        const StreamPlace& place = plan.places[i];
        OpenChildStream(ps->doc.storages[place.storage], InitName(place.stream, name),
                        &ps->doc.streams[place.storage][place.stream]);
    }
    for (uint32_t i = 0; i < plan.count; ++i) {
        const StreamPlace& place = plan.places[i];
        const uint32_t partner = Partner(place.stream);
        const StreamSlot* streams = ps->doc.streams[place.storage];
        if (partner != kStreamPerStorage && streams[place.stream].stream == nullptr &&
            streams[partner].stream != nullptr)
            ReportStorageDamage(ps->doc.storages[place.storage], MPP_DAMAGE_MISSING);
    }
    OpenChildStream(ps->doc.root, InitName(kNameProps, name), &ps->doc.props);
    OpenChildStream(file, InitName(kNameSummaryInformation, name), &ps->doc.summary_information);
    OpenChildStream(file, InitName(kNameDocumentSummaryInformation, name), &ps->doc.document_summary_information);
    uint32_t n = 0;
    for (; info.application_props[n] != 0 && n + 1 < std::size(name); ++n) name[n] = info.application_props[n];
    name[n] = 0;
    OpenChildStream(file, name, &ps->doc.application_props);
}

// 0, 9 (no readable SummaryInformation) or 11 (password-protected).
int32_t TestProtection(ProcState* ps) {
    StreamReader* r = ps->doc.summary_information.reader;
    if (r == nullptr) return MPP_OPEN_UNREADABLE;
    uint32_t size = ReaderSize(r);
    ReaderSeek(r, kPropertySetFirstSectionOffset, kReaderSeekSet);
    uint32_t section = ReadU32(r);
    ReaderSeek(r, section + kSectionPropertyCount, kReaderSeekSet);
    uint32_t count = ReadU32(r);
    if (count == 0xFFFFFFFFu) return MPP_OPEN_UNREADABLE;
    // The count comes from the file: the walk stops where the stream ends, however large it is.
    for (uint32_t i = 0; i < count && ReaderTell(r) + 8 <= size; ++i) {
        uint32_t id = ReadU32(r);
        uint32_t offset = ReadU32(r);
        if (id != kPropertySecurity) continue;
        uint32_t next = ReaderTell(r);
        uint32_t at = section + offset;
        // A value past the end would read as 0xFFFFFFFF, whose bit 0 would call a cut-short
        // file protected: it is a cut-short file.
        if (at < section || at > size || size - at < 8) return MPP_OPEN_UNREADABLE;
        ReaderSeek(r, at, kReaderSeekSet);
        ReadU32(r);  // the value's type
        uint32_t value = ReadU32(r);
        if (value & 1u) return MPP_OPEN_PROTECTED;
        ReaderSeek(r, next, kReaderSeekSet);
    }
    return MPP_OPEN_OK;
}

void ReleaseStorage(StorageId storage, ProcState* ps) {
    for (StreamSlot& slot : ps->doc.streams[storage]) ReleaseSlot(&slot);
}

}  // namespace

}  // namespace mpp

using namespace mpp;

MPP_EXPORT int32_t VwStreamOpen(StorageObject* file, uint16_t file_id, uint32_t, OpenRecord* record, ProcState* ps) {
    std::memset(static_cast<void*>(ps), 0, MPP_ROUTINE_TABLE_OFFSET);
    FillOpenRecord(record);
    const VersionInfo& info = FindVersion(file_id);
    ps->doc.file_id = file_id;
    TakeFileName(file, ps);
    ps->doc.fixed_meta_layout = info.fixed_meta ? 1 : 0;
    ReadValueForms(ps);

    int32_t result = OpenStorages(file, info, ps);
    if (result == MPP_OPEN_OK) {
        OpenStreams(file, info, ps);
        result = TestProtection(ps);
    }
    if (result != MPP_OPEN_OK) VwStreamClose(file, ps);
    return result;
}

MPP_EXPORT void VwStreamClose(StorageObject*, ProcState* ps) {
    // A support filter interrupted by a fatal error still holds a range of a stream slot.
    ReleaseSupportRun(ps);
    // Record streams, storage by storage.
    if (ps->doc.fixed_meta_layout) {
        for (StorageId s : {kStorageTasks, kStorageResources, kStorageAssignments, kStorageCalendars, kStorageLinks})
            ReleaseStorage(s, ps);
        ReleaseSlot(&ps->doc.props);
        ReleaseStorage(kStorageOutlineCodes, ps);
        ReleaseStorage(kStorageView, ps);
        ReleaseStorage(kStorageTables, ps);
    } else {
        for (StorageId s : {kStorageTasks, kStorageResources, kStorageAssignments, kStorageLinks, kStorageCalendars})
            ReleaseStorage(s, ps);
    }
    // A layout opens only its own streams, but release every slot so that none can outlive the
    // document whatever was opened.
    for (uint32_t s = 0; s < kStorageCount; ++s) ReleaseStorage(static_cast<StorageId>(s), ps);
    ReleaseSlot(&ps->doc.props);

    for (StorageId s : {kStorageResources, kStorageTasks, kStorageAssignments, kStorageLinks, kStorageCalendars,
                        kStorageOutlineCodes, kStorageView, kStorageTables})
        CloseStorage(&ps->doc.storages[s]);
    ReleaseSlot(&ps->doc.summary_information);
    ReleaseSlot(&ps->doc.document_summary_information);
    ReleaseSlot(&ps->doc.application_props);
    CloseStorage(&ps->doc.root);
    CloseStorage(&ps->doc.root2);

    ReleaseCalendarRows(ps);
    ReleaseCalendars(ps);
    ReleaseIndexes(ps);
    ReleaseTaskReading(ps);
    ReleaseStorageBuffers(ps);
    // A fatal error in the middle of a row leaves the current records holding their texts.
    for (uint32_t kind = 0; kind < kRecordKindCount; ++kind) KindOps(static_cast<RecordKind>(kind)).release_texts(ps);
    ReleasePropertyTables(ps);
    ReleaseTaskLinks(ps);
    ReleaseResourceTables(ps);
    ReleaseTaskSideTables(ps);
    ReleaseLookupTables(ps);
}
