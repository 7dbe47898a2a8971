// CSV: one table per section, a header row of column names, then a line per record (RFC 4180:
// CRLF line ends, fields quoted when they must be). In a directory the document's properties
// get a table of their own, properties.csv: code, name and value, one line per property. On
// stdout the one table runs through every file of the run: a first column names the file, and
// the header of the first file serves all.
#include <map>

#include "writer.h"

namespace mppcat {
namespace {

class CsvWriter : public SectionFileWriter {
public:
    CsvWriter(Destination* destination, StreamState* state)
        : SectionFileWriter(destination, ".csv"), stream_(destination->to_directory() ? nullptr : state) {}

    void OnBegin(const FileInfo& info) override {
        file_field_.clear();
        AppendCsvField(&file_field_, info.path);
        file_field_ += ',';
    }

    void OnSectionBegin(const mppfilter::Section& section) override {
        SectionFileWriter::OnSectionBegin(section);
        if (out_ == nullptr) return;
        order_.clear();
        if (stream_ != nullptr && stream_->csv_header_written) {
            MatchHeader(section);
            return;
        }
        line_.clear();
        if (stream_ != nullptr) {
            line_ = "file,";
            stream_->csv_header = UniqueLabels(section.columns);
            stream_->csv_header_written = true;
        }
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
        if (stream_ != nullptr) line += file_field_;
        // A value the field does not have is an empty field.
        const auto field = [&](size_t i) {
            if (i < row.cells.size() && !row.cells[i].missing) AppendCsvField(&line, row.cells[i].text);
        };
        if (stream_ == nullptr || order_.empty()) {
            for (size_t i = 0; i < row.cells.size(); ++i) {
                if (i != 0) line += ',';
                field(i);
            }
        } else {
            for (size_t i = 0; i < order_.size(); ++i) {
                if (i != 0) line += ',';
                if (order_[i] >= 0) field(static_cast<size_t>(order_[i]));
            }
        }
        line += "\r\n";
        rows_.Written(out_);
    }

    std::string warning() const override { return warning_; }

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
    // A later file's section on stdout: its columns in the order of the header of the first, by
    // their labels; those the header lacks are left out and told.
    void MatchHeader(const mppfilter::Section& section) {
        const std::vector<std::string> labels = UniqueLabels(section.columns);
        std::map<std::string, int> position;
        for (size_t i = 0; i < labels.size(); ++i) position.emplace(labels[i], static_cast<int>(i));
        size_t found = 0;
        for (const std::string& label : stream_->csv_header) {
            const auto it = position.find(label);
            order_.push_back(it == position.end() ? -1 : it->second);
            if (it != position.end()) ++found;
        }
        if (const size_t left_out = labels.size() - found; left_out > 0)
            warning_ = section.key + ": " + std::to_string(left_out) + (left_out == 1 ? " column" : " columns") +
                       " that the first file's header lacks left out (--out DIR keeps each file's own table)";
    }

    StreamState* stream_;     // on stdout; null in a directory
    std::string file_field_;  // on stdout: the file's name as the rows' first field, with its comma
    std::vector<int> order_;  // a later file on stdout: each header column's position, or -1
    std::string warning_;
    std::string line_;
    std::string properties_;  // the lines of properties.csv
};

}  // namespace

std::unique_ptr<Writer> MakeCsvWriter(Destination* destination, StreamState* state) {
    return std::make_unique<CsvWriter>(destination, state);
}

std::unique_ptr<Writer> MakeCsvWriter(Destination* destination) { return MakeCsvWriter(destination, nullptr); }

}  // namespace mppcat
