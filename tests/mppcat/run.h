// Runs a program and collects its exit code, stdout and stderr.
#ifndef MPP_TESTS_MPPCAT_RUN_H
#define MPP_TESTS_MPPCAT_RUN_H

#include <string>
#include <vector>

namespace mpp::testing {

struct Ran {
    int exit_code = -1;
    std::string out, err;
};

// Runs argv[0] with the arguments (no shell involved).
Ran RunProgram(const std::vector<std::string>& argv);

}  // namespace mpp::testing

#endif
