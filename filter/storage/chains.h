// FixFix layout: the chains of 36-byte blocks in "FixDeferFix   0" that hold a record's long
// texts and its variable-data item list.
#ifndef MPP_FILTER_STORAGE_CHAINS_H
#define MPP_FILTER_STORAGE_CHAINS_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/record_index.h"

namespace mpp {

// A stored chain reference is the complement of the chain's offset.
inline bool ChainRefPresentA(uint32_t r) { return r != 0 && r != 0xFFFFFFFFu; }
inline bool ChainRefPresentB(uint32_t r) { return (r >> 24) == 0xFF && r != 0xFFFFFFFFu; }

// Reads the chain at offset as 16-bit text into target (released first); target stays empty
// when the chain is refused.
void ReadChainText(StreamReader* r, HandleBuffer* target, uint32_t offset, ProcState* ps);
// Reads the chain at offset as bytes into an empty target (count = bytes).
void ReadChainBytes(StreamReader* r, HandleBuffer* target, uint32_t offset, ProcState* ps);
// Reads the item list chain at offset of kind's "FixDeferFix   0" and applies each item to the
// kind's current decoded record.
void ReadVarItems(RecordKind kind, uint32_t offset, ProcState* ps);

}  // namespace mpp

#endif
