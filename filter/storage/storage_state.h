// Working state of the storage readers, kept in ProcState.
#ifndef MPP_FILTER_STORAGE_STORAGE_STATE_H
#define MPP_FILTER_STORAGE_STORAGE_STATE_H

#include <cstdint>

#include "filter/frame/handle_buffer.h"

namespace mpp {

struct StorageState {
    HandleBuffer item_list;  // the item list of one ReadVarItems call
    HandleBuffer hyperlink;  // a hyperlink chain until it is split
    uint32_t var_meta_size[3];   // cached "VarMeta" and "Var2Data" sizes by kind, 0: not taken
    uint32_t var2_data_size[3];
};

}  // namespace mpp

#endif
