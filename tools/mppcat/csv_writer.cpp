// CSV: one table per section, a header row of column names, then a line per record (RFC 4180:
// CRLF line ends, fields quoted when they must be). In a directory the document's properties
// get a table of their own, properties.csv: code, name and value, one line per property.
#include "writer.h"

namespace mppcat {
namespace {

class CsvWriter : public SectionFileWriter {
public:
    explicit CsvWriter(Destination* destination) : SectionFileWriter(destination, ".csv") {}

    void OnSectionBegin(const mppfilter::Section& section) override {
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

    void OnRecord(const mppfilter::Section&, const mppfilter::Row& row) override {
        if (out_ == nullptr) return;
        std::string& line = rows_.text();
        for (size_t i = 0; i < row.cells.size(); ++i) {
            if (i != 0) line += ',';
            // A value the field does not have is an empty field.
            if (!row.cells[i].missing) AppendCsvField(&line, row.cells[i].text);
        }
        line += "\r\n";
        rows_.Written(out_);
    }

    void OnProperty(const mppfilter::Property& property) override {
        std::string& line = properties_;
        AppendCsvField(&line, std::to_string(property.code));
        line += ',';
        AppendCsvField(&line, property.name);
        line += ',';
        AppendCsvField(&line, property.text);
        line += "\r\n";
    }

    // The table of properties is written last, so that the sections stream while it fills; a
    // document without properties still gets its header line. On stdout, where CSV carries one
    // section, there is no room for it.
    void OnEnd(bool opened, bool complete) override {
        FlushRows();  // before another file is opened
        if (opened && destination()->to_directory()) {
            if (std::ostream* out = destination()->Open("properties", ".csv"))
                *out << "code,name,value\r\n" << properties_;
        }
        SectionFileWriter::OnEnd(opened, complete);
    }

    bool TypedCells() const override { return false; }  // the cells' texts only

private:
    std::string line_;
    std::string properties_;  // the lines of properties.csv
};

}  // namespace

std::unique_ptr<Writer> MakeCsvWriter(Destination* destination) { return std::make_unique<CsvWriter>(destination); }

}  // namespace mppcat
