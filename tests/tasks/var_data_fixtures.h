// Project files for the task variable-data tests, built in code: the task "VarMeta"/"Var2Data"
// of either directory form, the second fixed part, the calendar and outline-code streams and
// "Props", around task slots that the record index is built from.
#ifndef MPP_TESTS_TASKS_VAR_DATA_FIXTURES_H
#define MPP_TESTS_TASKS_VAR_DATA_FIXTURES_H

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "filter/frame/memory.h"
#include "filter/storage/record_index.h"
#include "filter/calendars/calendar_table.h"
#include "filter/tasks/task_kind.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_var_data.h"
#include "host/services/memory.h"
#include "tests/filter/harness.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/compound.h"
#include "tests/storage/storage_support.h"

namespace mpp::testing::var_data {

using fixtures::Bytes;

inline std::optional<std::u16string> Text(const HandleBuffer& b) {
    if (b.handle == 0) return std::nullopt;
    return std::u16string(b.units, b.units + b.count);
}

// The data of a text item: UTF-16 units and the terminating 0 unit, as Microsoft Project writes.
inline std::vector<uint8_t> TextData(std::u16string_view text) { return Bytes().utf16(text); }
// A time of day and a day, as dates are stored.
inline std::vector<uint8_t> DateData(uint16_t time, uint16_t day) { return Bytes().u16(time).u16(day); }

// "Var2Data" items and the "VarMeta" entries that point at them, in either form. Counted entries
// come first; stale ones (past the header's count) after them.
class VarMetaBuilder {
public:
    explicit VarMetaBuilder(bool old_form = false) : old_form_(old_form) {}

    // Appends an item (u32 size, then data) to "Var2Data" and an entry for it.
    VarMetaBuilder& Item(uint32_t unique_id, uint16_t type, const std::vector<uint8_t>& data) {
        return Entry(unique_id, type, Append(data), counted_);
    }
    VarMetaBuilder& Text(uint32_t unique_id, uint16_t type, std::u16string_view text) {
        return Item(unique_id, type, TextData(text));
    }
    // An entry pointing at an offset of "Var2Data" as given.
    VarMetaBuilder& Entry(uint32_t unique_id, uint16_t type, uint32_t offset) {
        return Entry(unique_id, type, offset, counted_);
    }
    // An entry left behind by a deleted task: past the header's count.
    VarMetaBuilder& Stale(uint32_t unique_id, uint16_t type, const std::vector<uint8_t>& data) {
        return Entry(unique_id, type, Append(data), stale_);
    }
    // Bytes appended to "Var2Data" without an entry; returns their offset.
    uint32_t Raw(const std::vector<uint8_t>& bytes) {
        const auto at = static_cast<uint32_t>(data_.size());
        data_.insert(data_.end(), bytes.begin(), bytes.end());
        return at;
    }

    std::vector<uint8_t> Meta() const {
        const size_t size = old_form_ ? 8 : 12;
        Bytes b;
        // Header: not used, not used, the entry count, not used, then the "Var2Data" size (as
        // the files have it: with a 0 before it, the header would read as an entry of unique ID 0).
        b.u32(0xFADFADBA)
            .u32(0)
            .u32(static_cast<uint32_t>(counted_.size() / size))
            .u32(0)
            .u32(0)
            .u32(static_cast<uint32_t>(data_.size()));
        b.raw(counted_).raw(stale_);
        return b;
    }
    const std::vector<uint8_t>& Data() const { return data_; }

private:
    uint32_t Append(const std::vector<uint8_t>& data) {
        return Raw(Bytes().u32(static_cast<uint32_t>(data.size())).raw(data));
    }
    VarMetaBuilder& Entry(uint32_t unique_id, uint16_t type, uint32_t offset, std::vector<uint8_t>& to) {
        Bytes e;
        if (old_form_)
            e.u16(static_cast<uint16_t>(unique_id)).u16(type).u32(offset);
        else
            e.u32(unique_id).u32(offset).u16(type).u16(0);
        to.insert(to.end(), e.data().begin(), e.data().end());
        return *this;
    }

    bool old_form_;
    std::vector<uint8_t> data_{0, 0, 0, 0};  // no item at offset 0
    std::vector<uint8_t> counted_, stale_;
};

// A task slot of FileId file_id: its record starts with the unique ID and the ID, in the order of
// the version (FileId 1233: the ID first).
inline SlotRecord TaskSlot(uint16_t file_id, uint32_t unique_id, uint32_t id) {
    if (file_id == MPP_FILEID_PROJECT2013) return SlotRecord{1, id, unique_id};
    return SlotRecord{1, unique_id, id};
}

// The streams of a FixedMeta project beyond the task records.
struct TaskFileShape {
    uint16_t file_id = MPP_FILEID_PROJECT2010;
    std::vector<SlotRecord> slots;  // TaskSlot()
    VarMetaBuilder var_data;
    std::vector<fixtures::Node> task_streams;  // more TBkndTask streams ("Fixed2Meta", ...)
    std::vector<fixtures::Node> storages;      // more sub-storages and root streams ("Props")
};

// A project of FileId file_id with one task (unique ID 7, ID 1) and an empty "VarMeta" of the
// version's form.
inline TaskFileShape OneTask(uint16_t file_id) {
    TaskFileShape shape;
    shape.file_id = file_id;
    shape.slots = {TaskSlot(file_id, 7, 1)};
    shape.var_data = VarMetaBuilder(file_id == MPP_FILEID_PROJECT2000);
    return shape;
}

inline std::vector<uint8_t> TaskFile(const TaskFileShape& shape) {
    std::vector<fixtures::Node> task = FixedMetaStreams(kRecordTask, shape.slots);
    task.push_back(fixtures::Stream("VarMeta", shape.var_data.Meta()));
    task.push_back(fixtures::Stream("Var2Data", shape.var_data.Data()));
    for (const fixtures::Node& n : shape.task_streams) task.push_back(n);
    std::vector<fixtures::Node> storages = {fixtures::Storage("TBkndTask", task)};
    for (const fixtures::Node& n : shape.storages) storages.push_back(n);
    return ProjectFile(shape.file_id, storages);
}

// A document opened through the filter with its task index built, and the reading of one task's
// variable data the way the task reader does it.
class TaskDocument {
public:
    ~TaskDocument() { Close(); }

    void Open(const std::vector<uint8_t>& file, uint16_t file_id) {
        ASSERT_EQ(h_.Open(file, file_id), 0);
        ASSERT_TRUE(h_.Guard([&] {
            BuildFixedMetaIndex(kRecordTask, ps());
            AttachVarMeta(kRecordTask, ps());
        }));
    }
    void Open(const TaskFileShape& shape) { Open(TaskFile(shape), shape.file_id); }

    // Clears the task record and reads unique_id's variable data with the walk cursor on its
    // index entry (none for unique ID 0, or when no record has it); false on a fatal error.
    bool Read(uint32_t unique_id) {
        Clear();
        IndexNode* node = nullptr;
        for (IndexNode* n = FirstIndexNode(kRecordTask, ps()); n != nullptr && unique_id != 0; n = n->next)
            if (n->entry->unique_id == unique_id) node = n;
        ps()->resume.head.task_cursor = node;
        mpp::StateOf<mpp::TaskRecord>(ps()).unique_id = unique_id;
        return h_.Guard([&] { ReadTaskVarData(unique_id, ps()); });
    }
    // Releases the record's texts and zeroes it, with every day field "no date".
    void Clear() {
        ReleaseTaskTexts(ps());
        std::memset(static_cast<void*>(&mpp::StateOf<mpp::TaskRecord>(ps())), 0, sizeof(TaskRecord));
    }
    // Closes the document; the handles it allocated must all be freed then.
    void Close() {
        if (h_.file() == nullptr) return;
        Clear();
        h_.Close();
        EXPECT_EQ(host::LiveHandleCount(), handles_before_) << "handles left after closing";
    }

    ProcState* ps() { return h_.ps(); }
    TaskRecord& task() { return mpp::StateOf<mpp::TaskRecord>(h_.ps()); }
    Harness& harness() { return h_; }

private:
    Harness h_;
    const uint64_t handles_before_ = host::LiveHandleCount();
};

}  // namespace mpp::testing::var_data

#endif
