// A FixedMeta resource's variable data: its TBkndRsc "VarMeta" entries, each naming an item of
// "Var2Data", applied to the resource record by the resource item tables.
//
// Two directory forms: FileId 1226, 1228 and 1233 list 12-byte entries with a u16 item type;
// FileId 1224 lists 8-byte entries with a u16 type code.
#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_record.h"
#include "filter/resources/resource_state.h"
#include "filter/storage/record_index.h"

namespace mpp {

namespace {

// FileId 1224 files saved by Project 2013 number every code 0x200 higher: their names come as
// 0x0300, initials as 0x0500, and the item every resource carries (0x8F00 in the other saves)
// as 0x9100.
constexpr uint16_t kOldCommonCode = 0x8F00;
constexpr uint16_t kProject2013Shift = 0x200;

}  // namespace

void ReadResourceVarData(const IndexEntry& entry, ProcState* ps) {
    if (entry.unique_id == 0) return;
    if (ps->doc.streams[kStorageResources][kStreamVarMeta].reader == nullptr ||
        ps->doc.streams[kStorageResources][kStreamVar2Data].reader == nullptr)
        return;
    VarDataQuirks quirks;
    if (ps->doc.file_id == MPP_FILEID_PROJECT2000)
        quirks.old_code_offset = OldCodeShift(kRecordResource, kOldCommonCode, kProject2013Shift, ps);
    ReadVarData(kRecordResource, entry.unique_id, entry.first_var_meta, quirks, ps);
}

}  // namespace mpp
