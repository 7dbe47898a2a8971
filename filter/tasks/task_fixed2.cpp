// The second fixed part of a task (FileId 1226, 1228, 1233): its GUID and schedule flags, from
// TBkndTask "Fixed2Meta" and "Fixed2Data".
//
// "Fixed2Meta":
//   offset              width  meaning
//   0                   8      not used
//   8                   u32    K, the number of slots
//   12                  u32    not used
//   16 + n * slot size         slot n (n: the task's item number in "FixedMeta"):
//     +4                u32      offset of the task's 64-byte entry in "Fixed2Data"
//     +8                byte     X, schedule flags
//     +9                byte     Y, schedule flags (FileId 1233)
//
// "Fixed2Data" at that offset: the task's GUID, 16 bytes.
//
// The slot size is the bytes after the header divided by K. It grows with the saving version, not
// only with the file format: Project 2007 writes 86-byte slots, Project 2010 92, later versions 93,
// 94 or 96; a size fixed by the FileId would misplace every slot after the first.
#include "filter/tasks/task_var_data.h"

#include "filter/frame/routines.h"
#include "filter/tasks/side_streams.h"

namespace mpp {

namespace {

constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kSlotCount = 8;
constexpr uint32_t kSlotDataOffset = 4;
constexpr uint32_t kSlotFlagsX = 8;
constexpr uint32_t kSlotFlagsEnd = 10;  // the slot bytes read: up to Y
constexpr uint32_t kGuidSize = 16;

bool HasSecondFixedPart(uint16_t file_id) {
    return file_id == MPP_FILEID_PROJECT2007 || file_id == MPP_FILEID_PROJECT2010 ||
           file_id == MPP_FILEID_PROJECT2013;
}

}  // namespace

void ReadGuidAt(StreamReader* r, uint32_t offset, uint32_t size, GuidSlot* slot) {
    if (offset > size || size - offset < kGuidSize) return;
    ReaderSeek(r, offset, kReaderSeekSet);
    uint8_t bytes[kGuidSize];
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(ReadByte(r));
    SetGuid(slot, bytes);
}

void ReadTaskFixed2(uint32_t slot, ProcState* ps) {
    const uint16_t file_id = ps->doc.file_id;
    if (!HasSecondFixedPart(file_id)) return;
    StreamReader* meta = ps->doc.streams[kStorageTasks][kStreamFixed2Meta].reader;
    StreamReader* data = ps->doc.streams[kStorageTasks][kStreamFixed2Data].reader;
    if (meta == nullptr || data == nullptr) return;
    TaskSideTables& t = ps->work.task_tables;
    const uint32_t size = CachedStreamSize(&t.task_fixed2_meta_size, meta);
    ReaderSeek(meta, kSlotCount, kReaderSeekSet);
    const uint32_t count = size < kHeaderSize ? 0 : ReadU32(meta);
    if (count == 0) out::Fatal(ps, MPP_FATAL_DATA);

    // A count larger than the stream can hold leaves slots too small to read: nothing is read.
    const uint32_t slot_size = (size - kHeaderSize) / count;
    const uint64_t at = kHeaderSize + uint64_t{slot} * slot_size;
    if (slot_size < kSlotFlagsEnd || at + kSlotFlagsEnd > size) return;
    ReaderSeek(meta, static_cast<uint32_t>(at + kSlotDataOffset), kReaderSeekSet);
    const uint32_t guid_offset = ReadU32(meta);
    ReaderSeek(meta, static_cast<uint32_t>(at + kSlotFlagsX), kReaderSeekSet);
    const auto x = static_cast<uint8_t>(ReadByte(meta));
    const auto y = static_cast<uint8_t>(ReadByte(meta));
    ps->work.task.schedule_flags = file_id == MPP_FILEID_PROJECT2013 ? static_cast<uint8_t>(y & (0xF0 | x >> 4)) : x;

    ReadGuidAt(data, guid_offset, CachedStreamSize(&t.task_fixed2_data_size, data), &ps->work.values.guids[kGuidTask]);
}

}  // namespace mpp
