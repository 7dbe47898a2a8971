// How mppcat reports the outcome of one file: one line for the user and an exit code.
#ifndef MPP_TOOLS_MPPCAT_REPORT_H
#define MPP_TOOLS_MPPCAT_REPORT_H

#include <string>

#include "host/driver.h"
#include "host/storage.h"

namespace mppcat {

// Exit codes; with several files the highest wins.
enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 1,
    kExitUnreadable = 2,     // the OS could not read the file
    kExitNotProject = 3,     // not a Microsoft Project file
    kExitProtected = 4,      // password-protected
    kExitWrongVersion = 5,   // the file's version does not match the format asked for
    kExitDamaged = 6,        // the filter found damaged data while reading
    kExitOutOfMemory = 7,
    kExitNoFilter = 8,       // the filter library could not be loaded
    kExitOutput = 9,         // an output file could not be written
};

struct Outcome {
    int exit_code = kExitOk;
    std::string message;  // the cause, for stderr; empty on success
};

// The outcome of opening the file with the compound-document library.
Outcome FromOpenError(mpp::host::OpenError error, const std::string& os_message);
// The outcome of running the filter over a document.
Outcome FromRun(const mpp::host::RunResult& run);

}  // namespace mppcat

#endif
