// The record index lists: insertion, walking and release.
#include "filter/storage/record_index.h"

#include <cstring>

#include "filter/frame/memory.h"
#include "filter/storage/record_kind.h"
#include "filter/storage/storage_state.h"

namespace mpp {

// Keeps each index as a doubly linked list in ascending key order, reached through a cursor that
// can rest on any node. InsertIndexNode walks from the cursor towards the key, so nearly sorted
// input costs few steps. It leaves the cursor on the new node, or returns false with the cursor on
// the node that already holds the key, whose entry stays. The lookups rewind from the cursor
// without moving it, and the release functions free the lists and the working buffers.
bool InsertIndexNode(IndexNode** cursor, const IndexEntry& entry, uint32_t key, ProcState* ps) {
    // The neighbours of the new node; the walk moves the cursor towards the key.
    IndexNode* before = nullptr;
    IndexNode* after = nullptr;
    for (IndexNode* at = *cursor; at != nullptr;) {
        *cursor = at;
        if (key == at->key) return false;
        if (key < at->key) {
            // The gap lies just before this node. With keys 10, 20, 30 and the cursor on 30, key
            // 15 steps back to 20 and links between 10 and 20; an upward walk overshoots by one
            // node and ends here too.
            if (at->previous == nullptr || key > at->previous->key) {
                before = at->previous;
                after = at;
                break;
            }
            at = at->previous;
        } else {
            if (at->next == nullptr) {
                before = at;
                break;
            }
            at = at->next;
        }
    }

    // Both handles stay in ProcState until the node is linked: a fatal error in between leaves
    // them to ReleaseStorageBuffers.
    StorageState& st = StateOf<StorageState>(ps);
    auto* copy = static_cast<IndexEntry*>(AllocLocked(ps, sizeof(IndexEntry), &st.fresh_entry));
    *copy = entry;
    copy->handle = st.fresh_entry;
    auto* node = static_cast<IndexNode*>(AllocLocked(ps, sizeof(IndexNode), &st.fresh_node));
    node->key = key;
    node->entry = copy;
    node->handle = st.fresh_node;
    node->previous = before;
    node->next = after;
    if (before != nullptr) before->next = node;
    if (after != nullptr) after->previous = node;
    // The list now owns both blocks through the handles stored in them; left set, these two would
    // make ReleaseStorageBuffers free linked memory.
    st.fresh_entry = 0;
    st.fresh_node = 0;
    *cursor = node;
    return true;
}

IndexNode* IndexHead(IndexNode* cursor) {
    if (cursor == nullptr) return nullptr;
    while (cursor->previous != nullptr) cursor = cursor->previous;
    return cursor;
}

IndexNode* IndexTail(IndexNode* cursor) {
    if (cursor == nullptr) return nullptr;
    while (cursor->next != nullptr) cursor = cursor->next;
    return cursor;
}

uint32_t NextWalkId(RecordKind kind, uint32_t wanted, uint32_t key, const ProcState* ps) {
    if (!IdBeyondSlots(kind, key, ps)) return wanted;
    ReportDamage(RecordStream(StorageOfKind(kind), kStreamFixedData, ps));
    return key;
}

IndexNode* FirstIndexNode(RecordKind kind, const ProcState* ps) { return IndexHead(ps->doc.indexes[kind].cursor); }

// The bound is exclusive: with keys 1, 4, 9, key 4 gives the node of 9 and key 9 gives null.
IndexNode* FirstIndexNodeAbove(RecordKind kind, uint32_t key, const ProcState* ps) {
    IndexNode* node = FirstIndexNode(kind, ps);
    while (node != nullptr && node->key <= key) node = node->next;
    return node;
}

void ReleaseIndexes(ProcState* ps) {
    for (RecordIndexRoot& root : ps->doc.indexes) {
        for (IndexNode* node = IndexHead(root.cursor); node != nullptr;) {
            // The link and both handles lie inside the blocks about to be freed, so they are
            // copied out first.
            IndexNode* next = node->next;
            MppHandle entry = node->entry->handle;
            MppHandle own = node->handle;
            FreeHandle(&entry);
            FreeHandle(&own);
            node = next;
        }
        root.cursor = nullptr;
        // Lets BuildIndexOnce build this index again; while built is set it returns at once.
        root.built = 0;
    }
    // These cursors must not outlive the nodes freed above.
    ps->resume.head.task_cursor = nullptr;
    ps->resume.head.resource_cursor = nullptr;
}

void ReleaseStorageBuffers(ProcState* ps) {
    StorageState& st = StateOf<StorageState>(ps);
    FreeHandleBuffer(&st.item_list);
    FreeHandleBuffer(&st.hyperlink);
    FreeHandleBuffer(&st.text_scratch);
    FreeHandle(&st.scratch_table);
    FreeHandle(&st.fresh_entry);
    FreeHandle(&st.fresh_node);
    std::memset(st.var_meta_size, 0, sizeof st.var_meta_size);
    std::memset(st.var2_data_size, 0, sizeof st.var2_data_size);
    std::memset(st.fixed_meta_size, 0, sizeof st.fixed_meta_size);
    std::memset(st.var_data_damaged, 0, sizeof st.var_data_damaged);
    std::memset(st.var_meta_counted_end, 0, sizeof st.var_meta_counted_end);
    std::memset(st.var_meta_counted, 0, sizeof st.var_meta_counted);
    std::memset(st.old_code_shift, 0, sizeof st.old_code_shift);
    std::memset(st.old_code_shift_known, 0, sizeof st.old_code_shift_known);
    ReleaseVarMetaStarts(ps);
    for (RecordOffsets& r : st.record_offsets) {
        FreeHandle(&r.handle);
        // Clears the pointer and count along with the handle, so RecordSpace answers 0 instead of
        // searching a freed table.
        r = RecordOffsets{};
    }
    for (MappedCodes& m : st.mapped_codes) {
        FreeHandle(&m.handle);
        m = MappedCodes{};
    }
}

}  // namespace mpp
