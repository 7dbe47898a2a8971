// mppcat's exit codes; with several files the highest wins.
#ifndef MPP_TOOLS_MPPCAT_REPORT_H
#define MPP_TOOLS_MPPCAT_REPORT_H

#include "mppfilter/mppfilter.h"

namespace mppcat {

// The library's error categories carry the exit codes of their failures.
enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 1,
    kExitUnreadable = static_cast<int>(mppfilter::ErrorCategory::kUnreadable),
    kExitNotProject = static_cast<int>(mppfilter::ErrorCategory::kNotProject),
    kExitProtected = static_cast<int>(mppfilter::ErrorCategory::kPassword),
    kExitWrongVersion = static_cast<int>(mppfilter::ErrorCategory::kVersionMismatch),
    kExitDamaged = static_cast<int>(mppfilter::ErrorCategory::kDamaged),
    kExitOutOfMemory = static_cast<int>(mppfilter::ErrorCategory::kOutOfMemory),
    kExitNoFilter = static_cast<int>(mppfilter::ErrorCategory::kNoFilter),
    kExitOutput = 9,  // an output file could not be written
};

constexpr int ExitCodeFor(mppfilter::ErrorCategory category) { return static_cast<int>(category); }

}  // namespace mppcat

#endif
