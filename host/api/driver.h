// The driver: loads the filter library, identifies a file's version and runs one document
// through the filter's entry points in the order a host must call them.
#ifndef MPP_HOST_DRIVER_H
#define MPP_HOST_DRIVER_H

#include <cstdint>
#include <memory>
#include <string>

#include "host/model/output.h"
#include "mpp/filter.h"
#include "mpp/host.h"
#include "mpp/storage.h"

namespace mpp::host {

// The loaded filter library. Everything is taken from the entry-point table of VwGetRtns.
class FilterLibrary {
public:
    // Loads the library at path; null with *error set when it cannot be loaded or lacks VwGetRtns.
    static std::unique_ptr<FilterLibrary> Load(const std::string& path, std::string* error);
    // The library's default place: libmppfilter.so next to the running executable.
    static std::string DefaultPath();
    ~FilterLibrary();
    FilterLibrary(const FilterLibrary&) = delete;
    FilterLibrary& operator=(const FilterLibrary&) = delete;

    const VwRoutineTable& table() const { return table_; }
    template <typename Fn>
    Fn entry(int index) const {
        return reinterpret_cast<Fn>(table_.entry[index]);
    }
    // The display name MppOverlayId gives a FileId, or "" when the library has none for it.
    std::string DisplayName(uint16_t file_id) const;

private:
    FilterLibrary() = default;
    void* handle_ = nullptr;
    VwRoutineTable table_{};
    const OverlayIdEntry* overlay_ = nullptr;
};

// How a file's version was found.
struct Identification {
    uint16_t file_id = 0;     // 0: not a Microsoft Project file
    std::string root;         // the project's root storage, e.g. "   114"
    std::string application;  // the saving application from "\x01CompObj", when stated
    std::string how;          // what decided between FileIds sharing a root storage
};

// Identifies the FileId from the root storages (the newest wins when there are several):
// "   1" 1223, "   19" 1224, "   112" 1226, "   114" 1228 or 1233. For "   114" the saving
// application named in "\x01CompObj" decides ("Microsoft.Project 14.0": 1228, 15.0 and later:
// 1233); without it, the size of a task record in "FixedData" (202 bytes: 1233).
Identification IdentifyFileId(StorageObject* file);
// Identification::how when nothing told 1228 and 1233 apart.
inline constexpr const char* kUndecidedHow = "no saving application, no tasks";

// The FileId the file's own version marks give when they rule file_id out, else 0: the root
// storage file_id reads is missing, or (for FileIds that share a root storage) the saving
// application or the task record's size decided for another; *why says which ("with no "   112"
// storage", "by its saving application"). 0 also for a FileId this host does not know and for a
// file identified as no project at all: the filter then decides.
uint16_t ContradictedBy(StorageObject* file, const Identification& id, uint16_t file_id, std::string* why);

// The size of a task record in the project root storage's TBkndTask "FixedData": the distance
// from the project summary task's record to the next task's. 0 when it cannot be measured.
uint32_t MeasureTaskRecordSize(StorageObject* project_root);

// What happened to one document.
struct RunResult {
    int32_t open_result = -1;  // VwStreamOpen's result, -1 when it was not reached
    uint32_t fatal_code = 0;   // SO_FATAL code when the filter stopped on a fatal error
    bool fatal_at_open = false;
    bool stalled = false;  // the filter stopped producing output without ending the document
    std::string error;     // a failure of the host itself (no ProcState, …)
};

// Every value form the host knows to ask the filter for (option 113, mpp/host.h).
inline constexpr uint32_t kAllValueForms = MPP_VALUE_FORM_TIME_OF_DAY | MPP_VALUE_FORM_MARKS |
                                           MPP_VALUE_FORM_PLAIN_NAMES | MPP_VALUE_FORM_COLUMN_TYPES;

struct RunOptions {
    bool open_only = false;  // open and close, deliver nothing
    // The value forms the run asks the filter for: all of them, unless a caller wants the plain
    // calls (0).
    uint32_t value_forms = kAllValueForms;
    // Resume through VwGetData/VwSetData after every pause, as a host that saves and restores
    // the state between calls would.
    bool save_and_restore = false;
};

// Runs one document: VwAllocProc, VwLocalUp, routines and host values, VwStreamOpen, then
// section and read calls until the end-of-document break, VwStreamClose, VwFreeProc. The sink
// receives every output call.
RunResult RunDocument(const FilterLibrary& filter, StorageObject* file, uint16_t file_id, OutputSink& sink,
                      const RunOptions& options = {});

}  // namespace mpp::host

#endif
