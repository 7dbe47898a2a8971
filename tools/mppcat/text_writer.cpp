// Plain text for search and e-discovery indexers: every property's value, then the texts people
// wrote into the records (names, notes, text fields, contacts, links, codes) and the embedded
// items' texts, as UTF-8, one value a line. A value's own line breaks become spaces so that a
// line is always one value; empty values are left out. The fields Microsoft Project computes or
// shows as numbers, dates and choices ("NA", "0 hrs", "As Soon As Possible") are no one's words
// and stay out. "document.txt" in a directory.
#include <algorithm>
#include <cctype>

#include "writer.h"

namespace mppcat {
namespace {

// The fields that hold what people wrote, by column name; with the numbered ones "Text1" …
// "Text30" and "Outline Code1" … "Outline Code10".
constexpr std::string_view kTextFields[] = {
    "Name",
    "Resource Name",
    "Notes",
    "Contact",
    "Hyperlink",
    "Hyperlink Address",
    "Hyperlink SubAddress",
    "Subproject File",
    "Initials",
    "Group",
    "Code",
    "E-Mail Address",
    "Windows User Account",
    "Phonetics",
};
constexpr std::string_view kNumberedTextFields[] = {"Text", "Outline Code"};
// An assignment's task and resource names repeat those of its task and resource.
constexpr std::string_view kRepeatedInAssignments[] = {"Name", "Resource Name"};

bool IsTextField(const std::string& section, std::string_view column) {
    if (section == "assignments" && std::find(std::begin(kRepeatedInAssignments), std::end(kRepeatedInAssignments),
                                              column) != std::end(kRepeatedInAssignments))
        return false;
    if (std::find(std::begin(kTextFields), std::end(kTextFields), column) != std::end(kTextFields)) return true;
    for (std::string_view prefix : kNumberedTextFields) {
        if (column.size() <= prefix.size() || column.substr(0, prefix.size()) != prefix) continue;
        const std::string_view number = column.substr(prefix.size());
        if (std::all_of(number.begin(), number.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return true;
    }
    return false;
}

// The last line of a text whose reading stopped part way, for the person who reads it. Any line
// could also be a value: a program tells an incomplete text by mppcat's exit status.
constexpr std::string_view kIncompleteLine =
    "[incomplete: the reading stopped part way; the lines above are what was read before it]";

class TextWriter : public Writer {
public:
    explicit TextWriter(Destination* destination) : destination_(destination) {}

    void OnProperty(const mppfilter::Property& property) override { Line(property.text); }

    void OnItem(const mppfilter::Item& item) override { Line(item.text); }

    void OnSectionBegin(const mppfilter::Section& section) override {
        text_columns_.clear();
        for (size_t i = 0; i < section.columns.size(); ++i)
            if (IsTextField(section.key, section.columns[i].name)) text_columns_.push_back(i);
    }

    void OnRecord(const mppfilter::Section&, const mppfilter::Row& row) override {
        for (size_t column : text_columns_)
            if (column < row.cells.size()) Line(row.cells[column].text);
    }

    // A reading that stopped part way ends the text with a line that says so (also a text that
    // had no value to write).
    void OnEnd(bool opened, bool complete) override {
        if (opened && !complete)
            if (std::ostream* out = Out()) *out << kIncompleteLine << '\n';
        if (out_ != nullptr) destination_->Close();
        out_ = nullptr;
    }

    std::string error() const override { return destination_->error(); }

private:
    void Line(const std::string& value) {
        line_.clear();
        AppendTextLine(&line_, value);
        if (line_.empty()) return;
        if (std::ostream* out = Out()) *out << line_ << '\n';
    }

    // The text's file, made with its first line; null when it cannot be made.
    std::ostream* Out() {
        if (out_ == nullptr && !opened_) {
            opened_ = true;
            out_ = destination_->Open("document", ".txt");
        }
        return out_;
    }

    Destination* destination_;
    std::ostream* out_ = nullptr;
    bool opened_ = false;
    std::string line_;
    std::vector<size_t> text_columns_;  // of the section being read
};

}  // namespace

std::unique_ptr<Writer> MakeTextWriter(Destination* destination) { return std::make_unique<TextWriter>(destination); }

}  // namespace mppcat
