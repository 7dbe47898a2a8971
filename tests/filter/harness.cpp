/*
 * Prepares one ProcState with the host's routines and session, then runs in-memory compound
 * documents through the frame's open and close calls. One document is open at a time, so Open
 * closes the previous one first. The destructor closes the last before freeing the state.
 */
#include "tests/filter/harness.h"

#include <stdexcept>

namespace mpp::testing {

Harness::Harness() {
    ps_ = VwAllocProc();
    if (ps_ == nullptr) throw std::runtime_error("no ProcState");
    uint64_t local = 0;
    VwLocalUp(0, &local, ps_);
    // Must follow VwLocalUp, which resets every slot; ids without a host routine keep its dummy.
    for (uint16_t id = 1; id <= MPP_ROUTINE_SLOTS; ++id)
        if (SoRoutine r = host::HostRoutine(id)) VwSetSoRtn(id, r, ps_);
    VwSetUser(reinterpret_cast<HostValue>(&session_), 0, ps_);
}

Harness::~Harness() {
    Close();
    VwFreeProc(ps_);
}

int32_t Harness::Open(const std::vector<uint8_t>& bytes, uint16_t file_id, const host::WrapOptions* wrap,
                      const std::string& path) {
    Close();
    host::OpenError error = host::OpenError::kNone;
    std::string message;
    file_ = host::OpenCompoundBytes(bytes, path, &error, &message);
    if (file_ == nullptr) throw std::runtime_error("fixture is not a compound document: " + message);
    if (wrap != nullptr) file_ = host::WrapStorage(file_, *wrap);
    int32_t rc = -1;
    if (!Guard([&] { rc = VwStreamOpen(file_, file_id, 0, &record_, ps_); })) return -1;
    return rc;
}

void Harness::Close() {
    if (file_ == nullptr) return;
    // Guard's result is ignored so that the storage is closed even if VwStreamClose does not
    // finish.
    Guard([&] { VwStreamClose(file_, ps_); });
    file_->ops.Close(file_);
    file_ = nullptr;
}

}  // namespace mpp::testing
