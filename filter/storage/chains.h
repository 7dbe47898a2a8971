// FixFix layout: the chains of 36-byte blocks in "FixDeferFix   0" that hold a record's long
// texts and its variable-data item list.
//
//   block:  offset 0  u32  stream offset of the next block (not followed from the last block)
//           offset 4  32   data
//   chain data, across its blocks: u32 payload length L, then L payload bytes (so the first
//   block carries 28 payload bytes and every later block 32)
#ifndef MPP_FILTER_STORAGE_CHAINS_H
#define MPP_FILTER_STORAGE_CHAINS_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/record_index.h"

namespace mpp {

// A stored chain reference R is the complement of the chain's offset. Rule A: R is present when
// neither 0 nor 0xFFFFFFFF. Rule B: R is present when its top byte is 0xFF and it is not
// 0xFFFFFFFF (the chain lies below 16 MB and not at 0).
inline bool ChainRefPresentA(uint32_t r) { return r != 0 && r != 0xFFFFFFFFu; }
inline bool ChainRefPresentB(uint32_t r) { return (r >> 24) == 0xFF && r != 0xFFFFFFFFu; }

// The kind's "FixDeferFix   0" reader, null when the stream is absent.
StreamReader* FixDeferFixReader(RecordKind kind, ProcState* ps);

// The chain readers take a present stream's reader (not null) and leave it anywhere.

// Reads the chain at offset as 16-bit text into target, releasing what target held first: ceil(L/2)
// units (an odd L takes the byte after the payload into the last unit), count = units read.
// Target stays empty when no chain starts there (offset past the end, L of 0 or 0xFFFFFFFF) or
// when offset + L passes the end of the stream. A link that leads out of the stream ends the text
// there; a link that loops repeats blocks but never makes the text longer than L.
void ReadChainText(StreamReader* r, HandleBuffer* target, uint32_t offset, ProcState* ps);

// Reads the chain at offset as L bytes into target (released first; count = bytes read). Refused
// like ReadChainText, except that offset + L may pass the end (a chain's later blocks may lie
// before its first); refused instead when L exceeds what the blocks the stream can hold carry.
void ReadChainBytes(StreamReader* r, HandleBuffer* target, uint32_t offset, ProcState* ps);

// Reads the item list chain at offset of kind's "FixDeferFix   0" and applies each item to the
// kind's decoded record in ps by the kind's item table. Types the table does not list are passed
// over; the walk stops at the first item whose header or payload would run past the list, and an
// item whose payload is shorter than its form reads is passed over.
void ReadVarItems(RecordKind kind, uint32_t offset, ProcState* ps);

}  // namespace mpp

#endif
