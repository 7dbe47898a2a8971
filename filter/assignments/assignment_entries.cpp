// Walking the assignment index of the FixedMeta layout, one record per call.
#include "filter/assignments/assignment_readers.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/record_index.h"

namespace mpp {

namespace {

// A record's first word is its unique ID (the index key); the reader continues after it.
constexpr uint32_t kAfterUniqueId = 4;
// A unique ID that cannot be delivered: the read loop takes it for the end of the section.
constexpr uint32_t kEndKey = 0xFFFFFFFFu;

// The node with the smallest key above key, searched from node towards it. Sequential reading
// finds it one step from the cursor, so a whole section costs time linear in its records;
// searching from the head for each record, or trying key + 1, key + 2, ... for sparse unique
// IDs, would not.
IndexNode* NodeAbove(IndexNode* node, uint32_t key) {
    if (node == nullptr) return nullptr;
    if (node->key > key) {
        while (node->previous != nullptr && node->previous->key > key) node = node->previous;
        return node;
    }
    while (node != nullptr && node->key <= key) node = node->next;
    return node;
}

}  // namespace

uint32_t NextAssignmentEntry(uint32_t last_key, ProcState* ps) {
    RecordIndexRoot& index = ps->doc.indexes[kRecordAssignment];
    IndexNode* found = last_key == 0 ? IndexHead(index.cursor) : NodeAbove(index.cursor, last_key);
    if (found == nullptr || found->key == kEndKey) return 0;
    index.cursor = found;
    StreamReader* data = ps->doc.streams[kStorageAssignments][kStreamFixedData].reader;
    if (data != nullptr) ReaderSeek(data, found->entry->record_offset + kAfterUniqueId, kReaderSeekSet);
    return found->key;
}

}  // namespace mpp
