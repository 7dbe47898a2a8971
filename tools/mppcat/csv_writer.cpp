// CSV: one table per section, a header row of column names, then a line per record (RFC 4180:
// CRLF line ends, fields quoted when they must be).
#include "writer.h"

namespace mppcat {
namespace {

class CsvWriter : public SectionFileWriter {
public:
    explicit CsvWriter(Destination* destination) : SectionFileWriter(destination, ".csv") {}

    void OnSectionBegin(const mpp::host::Section& section) override {
        SectionFileWriter::OnSectionBegin(section);
        if (out_ == nullptr) return;
        line_.clear();
        for (size_t i = 0; i < section.columns.size(); ++i) {
            if (i != 0) line_ += ',';
            AppendCsvField(&line_, section.columns[i].name);
        }
        line_ += "\r\n";
        *out_ << line_;
    }

    void OnRecord(const mpp::host::Section&, const mpp::host::Record& record) override {
        if (out_ == nullptr) return;
        line_.clear();
        for (size_t i = 0; i < record.fields.size(); ++i) {
            if (i != 0) line_ += ',';
            AppendCsvField(&line_, mpp::host::RenderCell(record.fields[i]).text);
        }
        line_ += "\r\n";
        *out_ << line_;
    }

private:
    std::string line_;
};

}  // namespace

std::unique_ptr<Writer> MakeCsvWriter(Destination* destination) { return std::make_unique<CsvWriter>(destination); }

}  // namespace mppcat
