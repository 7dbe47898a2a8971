/*
 * Turns the two ways a read can fail, at opening the file and during the filter's run, into an
 * exit code paired with a one-line message for the user.
 */
#include "report.h"

#include "mpp/filter.h"
#include "mpp/output.h"

namespace mppcat {

Outcome FromOpenError(mpp::host::OpenError error, const std::string& os_message) {
    switch (error) {
        case mpp::host::OpenError::kNone: return {};
        case mpp::host::OpenError::kUnreadable: return {kExitUnreadable, os_message};
        case mpp::host::OpenError::kNotCompound:
            return {kExitNotProject, "not a Microsoft Project file (not an OLE2 compound document)"};
    }
    // Reached only by a value outside the enumerators above; the switch has no default, so
    // compilers can warn when a new one is left unhandled.
    return {kExitNotProject, "not a Microsoft Project file"};
}

// The order decides which cause is told: a run that opened with MPP_OPEN_OK but then hit a fatal
// code or stalled is still a failure, so open_result comes last.
Outcome FromRun(const mpp::host::RunResult& run) {
    if (!run.error.empty()) return {kExitOutOfMemory, run.error};
    if (run.fatal_code == MPP_FATAL_MEMORY) return {kExitOutOfMemory, "out of memory while reading the file"};
    // Memory exhaustion has already returned above, so every other nonzero code counts as damage.
    if (run.fatal_code != 0)
        return {kExitDamaged, "the file is damaged (its data is invalid or cut short)"};
    if (run.stalled) return {kExitDamaged, "reading stopped before the end of the document"};
    switch (run.open_result) {
        case MPP_OPEN_OK: return {};
        case MPP_OPEN_UNREADABLE:
            return {kExitNotProject, "not a Microsoft Project file (no readable SummaryInformation)"};
        case MPP_OPEN_PROTECTED: return {kExitProtected, "the file is password-protected"};
        case MPP_OPEN_NOT_PROJECT: return {kExitNotProject, "not a Microsoft Project file (no project storage)"};
        case MPP_OPEN_WRONG_VERSION:
            return {kExitWrongVersion, "the file's version does not match the format asked for"};
        default: return {kExitNotProject, "the filter refused the file (result " + std::to_string(run.open_result) + ")"};
    }
}

}  // namespace mppcat
