/*
 * Fills the filter's record state by hand, has a row written from it and gives back what a host
 * would see. The output goes through a tee: the model supplies the rendered cells, the trace the
 * raw calls behind them. Tasks and resources must be entered before the row that looks them up,
 * and a row must be written before its field begins can be counted.
 */
#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_record.h"
#include "filter/tasks/task_reader.h"
#include "filter/tasks/task_record.h"
#include "tests/assignments/assignment_rows.h"

#include <gtest/gtest.h>

#include <cstring>

#include "filter/frame/memory.h"
#include "filter/frame/routines.h"
#include "filter/lookups/resource_summary.h"
#include "filter/assignments/assignment_kind.h"
#include "filter/sections/record_readers.h"
#include "filter/values/schemas.h"
#include "filter/sections/sections.h"
#include "filter/lookups/task_table.h"

namespace mpp::testing {

AssignmentRows::AssignmentRows(uint16_t file_id) {
    ProcState* p = ps();
    p->doc.file_id = file_id;
    p->doc.fixed_meta_layout = file_id == 1223 || file_id == 1225 ? 0 : 1;
    // The sink must be in place before the section begins, or the announced columns would not
    // reach the model.
    h_.session().sink = &tee_;
    EXPECT_TRUE(h_.Guard([&] {
        BeginSection(kAssignmentKind.section_name, p);
        DefineFields(kRecordAssignment, p);
        out::Attribute(p, MPP_ATTR_DATE_ORIGIN, MPP_DATE_ORIGIN_JULIAN, 0, 0);
        ClearAssignmentRecord(p);
    }));
}

// The destructor body runs while the members still live, so the sinks can take whatever closing
// writes.
AssignmentRows::~AssignmentRows() {
    h_.Guard([&] { VwStreamClose(nullptr, ps()); });
}

// count leaves out the extra unit allocated at the end. Whoever puts the buffer in a record must
// see to its release.
HandleBuffer AssignmentRows::Text(std::u16string_view text) {
    HandleBuffer b{};
    auto* units = static_cast<uint16_t*>(AllocLocked(ps(), (text.size() + 1) * 2, &b.handle));
    std::memcpy(units, text.data(), text.size() * 2);
    b.units = units;
    b.count = static_cast<uint32_t>(text.size());
    return b;
}

void AssignmentRows::AddTask(uint32_t uid, uint32_t id, std::u16string_view name,
                             const std::function<void(TaskRecord&)>& fill) {
    TaskRecord& t = mpp::StateOf<mpp::TaskRecord>(ps());
    // The record is shared state, so it is zeroed first to keep one task's values out of the next.
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    t.unique_id = uid;
    t.id = id;
    if (!name.empty()) t.name = Text(name);
    // Runs after the basic fields are set, so it can override them.
    if (fill) fill(t);
    EXPECT_TRUE(h_.Guard([&] { RememberTask(ps()); }));
    // Released only after RememberTask has read the record.
    FreeHandleBuffer(&t.name);
}

void AssignmentRows::AddResource(uint32_t uid, uint32_t id, std::u16string_view name,
                                 const std::function<void(ResourceRecord&)>& fill) {
    ResourceRecord& r = mpp::StateOf<mpp::ResourceRecord>(ps());
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.unique_id = uid;
    r.id = id;
    if (!name.empty()) r.name = Text(name);
    if (fill) fill(r);
    EXPECT_TRUE(h_.Guard([&] { AddResourceSummary(ps()); }));
    // Covers the texts fill may have set with Text(); those left alone are zeroed buffers.
    for (HandleBuffer* text : {&r.name, &r.unit_label, &r.initials, &r.group}) FreeHandleBuffer(text);
}

std::vector<std::string> AssignmentRows::Row() {
    // Leaves only this row's calls in the trace for FieldBegins to count.
    trace_.clear();
    const size_t before = doc_.tables.empty() ? 0 : doc_.tables.back().records.size();
    EXPECT_TRUE(h_.Guard([&] {
        EmitAssignmentRow(ps());
        out::Break(ps(), MPP_BREAK_RECORD);
    }));
    std::vector<std::string> cells;
    // Without a new record, the last one belongs to an earlier row and must not be returned.
    if (doc_.tables.empty() || doc_.tables.back().records.size() == before) return cells;
    for (const host::Field& f : doc_.tables.back().records.back().fields) cells.push_back(host::RenderCell(f).text);
    return cells;
}

// Each call writes another row. A column past the end gives a marker such as "<no field 40>",
// which shows up in the failed comparison.
std::string AssignmentRows::Cell(uint32_t column) {
    const std::vector<std::string> cells = Row();
    return column < cells.size() ? cells[column] : "<no field " + std::to_string(column) + ">";
}

std::vector<int> AssignmentRows::FieldBegins() const {
    std::vector<int> begins;
    int current = 0;
    for (const std::string& line : trace_.lines()) {
        // Prefix tests; the space keeps "9 " from matching a longer number. Two such lines before
        // the end mark give 2, none gives 0.
        if (line.rfind("9 ", 0) == 0 || line.rfind("103 ", 0) == 0) ++current;
        if (line == "2 Special 0xd") {  // the end of a field
            begins.push_back(current);
            current = 0;
        }
    }
    return begins;
}

size_t AssignmentRows::announced() const { return doc_.tables.empty() ? 0 : doc_.tables.back().section.columns.size(); }

}  // namespace mpp::testing
