#include "filter/sections/view_step.h"

#include "filter/io/stream_reader.h"
#include "filter/sections/sections.h"

namespace mpp {

namespace {

// "CV_iew" "VarMeta": six u32 header words, the third the entry count, then the entries.
//   Project 2000 (8 bytes):   u16 not used, u16 type, u32 offset in "Var2Data"
//   later versions (12 bytes): u32 not used, u32 offset in "Var2Data", u16 type, u16 not used
constexpr uint32_t kHeaderWords = 6;
constexpr uint32_t kEntryCountWord = 2;
constexpr uint32_t kFirstEntry = kHeaderWords * 4;

struct EntryForm {
    uint32_t size;
    uint32_t item_type;  // the type of an entry that holds embedded items
    bool type_first;     // the type comes before the offset
};
constexpr EntryForm kProject2000Entry = {8, 0x300, true};
constexpr EntryForm kLaterEntry = {12, 20, false};

}  // namespace

void ScanViewItems(ProcState* ps) {
    StreamReader* meta = RecordStream(kStorageView, kStreamVarMeta, ps);
    if (meta == nullptr || RecordStream(kStorageView, kStreamVar2Data, ps) == nullptr) return;
    if (ps->doc.file_id == MPP_FILEID_PROJECT98) return;
    const EntryForm& form = ps->doc.file_id == MPP_FILEID_PROJECT2000 ? kProject2000Entry : kLaterEntry;

    uint32_t size = ReaderSize(meta);
    ReaderSeek(meta, 0, kReaderSeekSet);
    uint32_t header[kHeaderWords];
    for (uint32_t& word : header) word = ReadU32(meta);
    uint32_t count = header[kEntryCountWord];
    // The count comes from the file: entries past the stream's end could only read as 0xFFFF
    // types, so the walk stops there. Each entry is sought by its position because delivering
    // an item reads other streams in between.
    uint64_t at = kFirstEntry;
    for (uint32_t i = 0; i < count && at < size; ++i, at += form.size) {
        ReaderSeek(meta, static_cast<uint32_t>(at), kReaderSeekSet);
        uint32_t type = 0, offset = 0;
        if (form.type_first) {
            ReadU16(meta);
            type = ReadU16(meta);
            offset = ReadU32(meta);
        } else {
            ReadU32(meta);
            offset = ReadU32(meta);
            type = ReadU16(meta);
        }
        if (type == form.item_type) DeliverViewItems(offset, ps);
    }
}

}  // namespace mpp
