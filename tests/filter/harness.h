// A host for one ProcState of the statically linked filter: the host's routines over a trace,
// the fatal-error jump, and the files the tests open.
#ifndef MPP_TESTS_FILTER_HARNESS_H
#define MPP_TESTS_FILTER_HARNESS_H

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

#include "filter/frame/proc_state.h"
#include "host/model/output.h"
#include "host/services/storage.h"
#include "host/model/trace.h"
#include "mpp/filter.h"
#include "tests/fixtures/compound.h"

extern "C" {
int32_t VwStreamOpen(StorageObject*, uint16_t, uint32_t, OpenRecord*, ProcState*);
void VwStreamClose(StorageObject*, ProcState*);
ProcState* VwAllocProc(void);
void VwFreeProc(ProcState*);
void VwLocalUp(uint64_t, uint64_t*, ProcState*);
void VwSetSoRtn(uint16_t, SoRoutine, ProcState*);
void VwSetUser(HostValue, HostValue, ProcState*);
}

namespace mpp::testing {

class Harness {
public:
    Harness();
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    ProcState* ps() { return ps_; }
    host::TraceSink& trace() { return trace_; }
    host::Session& session() { return session_; }

    // Runs f with the fatal-error jump armed; false when the filter reported a fatal error.
    template <typename F>
    __attribute__((noinline)) bool Guard(F&& f) {
        session_.jump_armed = true;
        if (setjmp(session_.jump) != 0) return false;
        f();
        session_.jump_armed = false;
        return true;
    }

    // Opens bytes as the file (optionally behind a counting wrapper) and calls VwStreamOpen.
    int32_t Open(const std::vector<uint8_t>& file, uint16_t file_id, const host::WrapOptions* wrap = nullptr,
                 const std::string& path = "/tmp/project.mpp");
    // VwStreamClose and the file's own Close.
    void Close();
    StorageObject* file() { return file_; }
    const OpenRecord& record() const { return record_; }

private:
    host::TraceSink trace_;
    host::Session session_{&trace_};
    ProcState* ps_ = nullptr;
    StorageObject* file_ = nullptr;
    OpenRecord record_{};
};

}  // namespace mpp::testing

#endif
