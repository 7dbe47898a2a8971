// What the task row and link tests share: a task section announced to a host model as the
// section driver announces it, a task record filled in code and written as one row, and small
// project files with the streams a test lays out.
#ifndef MPP_TESTS_TASKS_ROW_SUPPORT_H
#define MPP_TESTS_TASKS_ROW_SUPPORT_H

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "filter/frame/memory.h"
#include "filter/frame/routines.h"
#include "filter/sections/record_readers.h"
#include "filter/tasks/task_kind.h"
#include "filter/values/schemas.h"
#include "filter/sections/sections.h"
#include "filter/tasks/task_record.h"
#include "host/model/model.h"
#include "host/model/tee_sink.h"
#include "host/model/trace.h"
#include "tests/filter/harness.h"
#include "tests/fixtures/compound.h"
#include "tests/fixtures/property_sets.h"

namespace mpp::testing {

inline bool FixedMetaFileId(uint16_t file_id) { return file_id != 1223 && file_id != 1225; }

// A compound file with an empty SummaryInformation and the root storage of file_id holding
// storages.
inline std::vector<uint8_t> ProjectWith(uint16_t file_id, std::vector<fixtures::Node> storages) {
    std::string root = "   1";
    if (file_id == 1224) root = "   19";
    if (file_id == 1226) root = "   112";
    if (file_id == 1228 || file_id == 1233) root = "   114";
    return fixtures::WriteCompound(
        fixtures::Root({fixtures::SummaryInformationStream({}), fixtures::Storage(root, std::move(storages))}));
}

// UTF-16 text in a locked host handle, as the readers leave a text in a record.
inline HandleBuffer HostText(ProcState* ps, std::u16string_view text) {
    HandleBuffer b{};
    auto* units = static_cast<uint16_t*>(AllocLocked(ps, (text.size() + 1) * 2, &b.handle));
    std::memcpy(units, text.data(), text.size() * 2);
    b.units = units;
    b.count = static_cast<uint32_t>(text.size());
    return b;
}

// Every day of the task record marked "no date", as the read loop leaves it before a task.
inline void NoDates(TaskRecord& t) {
    for (DayTime* d : {&t.start, &t.finish, &t.early_start, &t.early_finish, &t.late_start, &t.late_finish,
                       &t.actual_start, &t.actual_finish, &t.baseline_start, &t.baseline_finish, &t.constraint_date,
                       &t.stop, &t.resume, &t.created, &t.scheduled_start, &t.scheduled_finish})
        d->day = kNoDay;
    for (uint16_t* d : {&t.deadline, &t.extra_date_a, &t.extra_date_b, &t.baseline_deliverable_start,
                        &t.baseline_deliverable_finish, &t.baseline_estimated_start, &t.baseline_estimated_finish})
        *d = kNoDay;
    for (DayTime* series : {t.custom_start, t.custom_finish, t.custom_date, t.baseline_n_start, t.baseline_n_finish})
        for (int i = 0; i < 10; ++i) series[i].day = kNoDay;
    for (uint16_t* series : {t.baseline_n_deliverable_start, t.baseline_n_deliverable_finish,
                             t.baseline_n_estimated_start, t.baseline_n_estimated_finish})
        for (int i = 0; i < 10; ++i) series[i] = kNoDay;
}

// One column's characters as a link writer sends them; with mark_begin, "|" for the field's
// begin.
class ColumnSink : public host::OutputSink {
public:
    explicit ColumnSink(bool mark_begin) : mark_begin_(mark_begin) {}
    std::string got;
    void Char(uint32_t c) override { got += static_cast<char>(c); }
    void FieldBegin() override {
        if (mark_begin_) got += "|";
    }

private:
    bool mark_begin_;
};

// What write sends for the task of unique_id in h's open document.
inline std::string ColumnOf(Harness& h, uint32_t unique_id, void (*write)(ProcState*), bool mark_begin = true) {
    ColumnSink sink(mark_begin);
    host::OutputSink* before = h.session().sink;
    h.session().sink = &sink;
    mpp::StateOf<mpp::TaskRecord>(h.ps()).unique_id = unique_id;
    h.Guard([&] { write(h.ps()); });
    h.session().sink = before;
    return sink.got;
}

// A task section of one FileId as the host model receives it. The state is that of a section
// that has started (no project summary row) unless SummaryRow() says otherwise.
class TaskRows {
public:
    // Without bytes the document is not opened: only the FileId and its layout are set.
    explicit TaskRows(uint16_t file_id, const std::vector<uint8_t>& file = {}) {
        if (!file.empty()) open_result_ = h_.Open(file, file_id);
        ProcState* p = ps();
        p->doc.file_id = file_id;
        p->doc.fixed_meta_layout = FixedMetaFileId(file_id) ? 1 : 0;
        h_.session().sink = &tee_;
        h_.Guard([&] {
            BeginSection(kTaskKind.section_name, p);
            DefineFields(kRecordTask, p);
            out::Attribute(p, MPP_ATTR_DATE_ORIGIN, MPP_DATE_ORIGIN_JULIAN, 0, 0);
        });
        p->resume.head.task_iteration_started = 1;
        Clear();
    }

    Harness& harness() { return h_; }
    ProcState* ps() { return h_.ps(); }
    TaskRecord& task() { return mpp::StateOf<mpp::TaskRecord>(ps()); }
    int32_t open_result() const { return open_result_; }
    // The calls of the last row, one line each.
    const std::vector<std::string>& trace() const { return trace_.lines(); }
    uint32_t fatal_code() { return h_.session().fatal_code; }

    // A fresh task record: zero, with every date missing.
    void Clear() {
        std::memset(static_cast<void*>(&task()), 0, sizeof(TaskRecord));
        NoDates(task());
    }
    void Name(std::u16string_view name) { task().name = HostText(ps(), name); }
    void SummaryRow(bool on) { ps()->resume.head.task_iteration_started = on ? 0 : 1; }

    // Writes the task record as a row and ends the record; false when the filter reported a fatal
    // error. The row's fields are in fields(), rendered in cells().
    bool Emit() {
        trace_.clear();
        const size_t before = Records();
        ok_ = h_.Guard([&] {
            EmitTaskRow(ps());
            out::Break(ps(), MPP_BREAK_RECORD);
        });
        fields_ = Records() > before ? doc_.tables.back().records.back().fields : std::vector<host::Field>{};
        return ok_;
    }
    // Emit(), then the rendered cells of the row (empty for a record without fields).
    std::vector<std::string> Row() {
        Emit();
        return cells();
    }
    // Emit(), then one rendered cell.
    std::string Cell(uint32_t column) {
        Emit();
        if (column >= fields_.size()) return "<no field " + std::to_string(column) + ">";
        return host::RenderCell(fields_[column]).text;
    }

    const std::vector<host::Field>& fields() const { return fields_; }
    std::vector<std::string> cells() const {
        std::vector<std::string> out;
        for (const host::Field& f : fields_) out.push_back(host::RenderCell(f).text);
        return out;
    }
    // The columns the section announced.
    size_t announced() const { return doc_.tables.empty() ? 0 : doc_.tables.back().section.columns.size(); }

    // For each field of the last row, how many SO_VALUE and SO_FIELD_BEGIN calls began it.
    std::vector<int> FieldBegins() const {
        std::vector<int> begins;
        int current = 0;
        for (const std::string& line : trace_.lines()) {
            if (line.rfind("9 ", 0) == 0 || line.rfind("103 ", 0) == 0) ++current;
            if (line == "2 Special 0xd") {  // the end of a field
                begins.push_back(current);
                current = 0;
            }
        }
        return begins;
    }

private:
    size_t Records() const { return doc_.tables.empty() ? 0 : doc_.tables.back().records.size(); }

    host::Document doc_;
    host::ModelSink model_{&doc_};
    host::TraceSink trace_;
    host::TeeSink tee_{&trace_, &model_};
    Harness h_;  // after the sinks: closing the document still writes to them
    int32_t open_result_ = 0;
    bool ok_ = true;
    std::vector<host::Field> fields_;
};

}  // namespace mpp::testing

#endif
