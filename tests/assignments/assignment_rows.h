// An assignment section as a host model receives it, for the row tests: the section announced as
// the section driver announces it, tasks and resources entered into the summary tables the rows
// look them up in, and an assignment record filled in code and written as one row.
#ifndef MPP_TESTS_ASSIGNMENTS_ASSIGNMENT_ROWS_H
#define MPP_TESTS_ASSIGNMENTS_ASSIGNMENT_ROWS_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "filter/assignments/assignment_record.h"
#include "filter/frame/proc_state.h"
#include "filter/resources/resource_record.h"
#include "filter/tasks/task_record.h"
#include "host/model/model.h"
#include "host/model/tee_sink.h"
#include "host/model/trace.h"
#include "tests/filter/harness.h"

namespace mpp::testing {

class AssignmentRows {
public:
    // The document is not opened: only the FileId and its layout are set.
    explicit AssignmentRows(uint16_t file_id);
    // Releases the tables the rows were given, as closing the document would.
    ~AssignmentRows();

    ProcState* ps() { return h_.ps(); }
    Harness& harness() { return h_; }
    // The assignment record, cleared as the read loop leaves it before each assignment.
    AssignmentRecord& a() { return mpp::StateOf<mpp::AssignmentRecord>(ps()); }
    // UTF-16 text in its own host handle, as the readers leave a text in a record.
    HandleBuffer Text(std::u16string_view text);

    // Enters a task (unique ID uid, ID id, named) into the TaskTable; fill sets more of its record.
    void AddTask(uint32_t uid, uint32_t id, std::u16string_view name,
                 const std::function<void(TaskRecord&)>& fill = nullptr);
    // Enters a resource into the ResourceSummaryTable.
    void AddResource(uint32_t uid, uint32_t id, std::u16string_view name,
                     const std::function<void(ResourceRecord&)>& fill = nullptr);

    // Writes the assignment record as a row and ends the record; the rendered cells of the row
    // (none for a record without fields).
    std::vector<std::string> Row();
    // Row(), then one cell.
    std::string Cell(uint32_t column);
    // For each field of the last row, how many SO_VALUE and SO_FIELD_BEGIN calls began it.
    std::vector<int> FieldBegins() const;
    size_t announced() const;

private:
    host::Document doc_;
    host::ModelSink model_{&doc_};
    host::TraceSink trace_;
    host::TeeSink tee_{&trace_, &model_};
    Harness h_;  // after the sinks: closing the document still writes to them
};

}  // namespace mpp::testing

#endif
