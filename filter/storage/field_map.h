// The document's field map of a record kind: for every field the kind's records keep, where they
// keep it. Microsoft Project writes it into the root storage's "Props" stream, one block for each
// kind, in every FixedMeta file; it is what tells how long the kind's fixed records are and, in
// the 8-byte "VarMeta" form, which field each type code names (the versions that write that form
// number their codes differently).
//
// "Props" holds, from offset 16, blocks of a 12-byte header and L bytes:
//   +0   u32  L, the length of the block after its header
//   +4   u32  property ID (the kind's map: see the kinds)
//   +8   u32  not used
// A map's block is a list of 28-byte entries, one for each field:
//   +0   u32  not used here
//   +4   u16  the field's offset in the kind's fixed record; 0xFFFF: the record does not hold it
//   +6   u16  0x02CC: the field is a variable-data item of code CC (the 8-byte "VarMeta" form's
//             type code CC00); anything else: it is not
//   +8   u32  not used here
//   +12  u32  field ID: the kind in its upper half (tasks 0x0B40), in its lower half the field's
//             number, which is the item type of the 12-byte "VarMeta" form
//   +16  u32  not used here
//   +20  u32  upper half: the bytes the field takes in the fixed record
//   +24  u32  not used here
#ifndef MPP_FILTER_STORAGE_FIELD_MAP_H
#define MPP_FILTER_STORAGE_FIELD_MAP_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/record_index.h"

namespace mpp {

// The codes of the 8-byte "VarMeta" form: the upper byte of the u16 type code.
inline constexpr uint32_t kVarCodeCount = 256;

struct FieldMap {
    // Where the last field that the map places in the fixed record ends: the record's size (0:
    // the map places none).
    uint32_t record_size;
    // The item type (field number) that each code of the 8-byte form names; 0: none.
    uint16_t code_types[kVarCodeCount];
};

// Where each record kind's map is: its block's property ID and the kind in its field IDs' upper
// half (tasks, resources, assignments, by RecordKind).
struct FieldMapPlace {
    uint32_t property;
    uint32_t field_kind;
};
inline constexpr FieldMapPlace kFieldMapPlaces[3] = {{0x03000014, 0x0B40}, {0x03000015, 0x0C40}, {0x03000017, 0x0F40}};

// The block of a property ID in a "Props" stream: where its bytes begin and how many; false when
// the stream holds none before a header that does not fit.
bool FindPropsBlock(StreamReader* r, uint32_t property, uint32_t* at, uint32_t* length);

// The size of a map's entries.
inline constexpr uint32_t kFieldMapEntrySize = 28;
// Where an entry keeps its field ID.
inline constexpr uint32_t kFieldMapEntryField = 12;

// Reads the map at place from the "Props" stream of r (null: no stream), taking only the entries
// whose field ID is of the place's kind. False, with *out all zero, when the stream holds no
// such block or the block does not fit in the stream; a block's fields beyond the largest fixed
// record are no fixed record's and are passed over.
bool ReadFieldMap(StreamReader* r, FieldMapPlace place, FieldMap* out);

// The size of kind's fixed records by the document's map ("Props"), 0 when it gives none.
uint32_t MappedRecordSize(RecordKind kind, ProcState* ps);

// The item type that each code of kind's 8-byte "VarMeta" form names by the document's map
// (kVarCodeCount entries, 0 for a code the map does not name), read the first time it is asked
// for and kept until the document is closed; null when the document has no map of the kind.
const uint16_t* MappedCodeTypes(RecordKind kind, ProcState* ps);

}  // namespace mpp

#endif
