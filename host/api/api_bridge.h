// Between the document model and the public API: the model's sections, records, properties and
// items turned into the public types and handed to a Visitor. The library's reading uses it,
// and so do tests that drive a Visitor with a document made up in code.
#ifndef MPP_HOST_API_BRIDGE_H
#define MPP_HOST_API_BRIDGE_H

#include <exception>
#include <string>
#include <vector>

#include "host/model/model.h"
#include "host/api/table_access.h"
#include "mppfilter/mppfilter.h"

namespace mpp::host {

// The public cell of a field: its rendering (RenderCell) and its typed value.
mppfilter::Cell MakeCell(const Field& field);
// The same into a cell already made, every member replaced (its strings' room reused).
void FillCell(const Field& field, mppfilter::Cell* cell);
// Only the cell's text, number and bare_number; its type is kEmpty and it holds no value.
void FillCellText(const Field& field, mppfilter::Cell* cell);
mppfilter::DateTime MakeDateTime(const DateTime& moment);
// A field's date, with its time of day when it carries one.
mppfilter::DateTime MakeDate(const Date& date);
// The public type of a column: its declared MPP_VALUE_TYPE_*; without one (or an unknown one)
// kDateTime for a field kind of dates, else kEmpty.
mppfilter::CellType DeclaredType(const Column& column);
mppfilter::Property MakeProperty(const Property& property);

// Passes the model's stream on to a Visitor in the public types. Records without fields (the
// filter passing over a task or an assignment) are not passed on. An exception a Visitor call
// throws must not unwind through the filter: the first one is kept (see exception()) and
// nothing more is passed on.
class VisitorBridge : public DocumentConsumer {
public:
    // Only the sections of these keys and the columns of these names are passed on, every one
    // where a list is empty.
    explicit VisitorBridge(mppfilter::Visitor* visitor, std::vector<std::string> sections = {},
                           std::vector<std::string> columns = {});

    void OnSectionBegin(const Section& section) override;
    void OnRecord(const Section& section, const Record& record) override;
    void OnSectionEnd(const Section& section) override;
    void OnProperty(const Property& property) override;
    void OnItem(const EmbeddedItem& item) override;

    const mppfilter::Progress& progress() const { return progress_; }
    std::exception_ptr exception() const { return exception_; }

private:
    template <typename Call>
    void Guarded(Call&& call);

    mppfilter::Visitor* visitor_;
    bool typed_;  // the visitor wants typed cells
    std::vector<std::string> sections_, columns_;
    bool skipped_ = false;              // the current section is not passed on
    std::vector<size_t> kept_;          // with columns_: the positions of the kept columns
    mppfilter::Table* into_ = nullptr;  // where the visitor takes the records as they are
    mppfilter::TableAccess::Scratch scratch_;
    mppfilter::Section section_;
    mppfilter::Row row_;
    mppfilter::Progress progress_;
    std::exception_ptr exception_;
};

}  // namespace mpp::host

#endif
