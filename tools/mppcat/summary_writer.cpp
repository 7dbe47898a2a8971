// The terminal summary: what a user wants to see first about a file. It keeps the row counts,
// the first few task rows and three of the document's properties only.
#include <algorithm>
#include <utility>

#include "writer.h"

namespace mppcat {
namespace {

constexpr size_t kMaxCellWidth = 40;
constexpr size_t kMaxPropertyWidth = 72;
constexpr int64_t kMaxIndentLevels = 10;  // a deeper task is indented as level 10
// The properties shown first, when the file has them.
constexpr uint32_t kPropertyTitle = 6, kPropertyAuthor = 4, kPropertyCompany = 61;
// OnEnd walks this array, so the lines print in this order whatever order the properties arrived
// in.
constexpr uint32_t kHeadlineProperties[] = {kPropertyTitle, kPropertyAuthor, kPropertyCompany};
// The task columns shown, by their names.
constexpr const char* kPreviewColumns[] = {"ID", "Name", "Duration", "Start", "Finish"};

// Counts the bytes that do not continue a UTF-8 sequence, so a two-byte "é" counts as one.
size_t Width(const std::string& s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// One line of at most width characters: control characters become spaces, and a longer text
// is cut at a character boundary and marked with an ellipsis.
std::string Fit(std::string s, size_t width = kMaxCellWidth) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    if (Width(s) <= width) return s;
    // Stops at the lead byte of character number width, leaving room for the ellipsis: "abcdef" at
    // width 4 stops at 'd' and gives "abc…". The width must be at least 1, because width - 1 is
    // unsigned.
    size_t chars = 0, at = 0;
    for (; at < s.size(); ++at) {
        if ((s[at] & 0xC0) != 0x80 && chars++ == width - 1) break;
    }
    return s.substr(0, at) + "\xE2\x80\xA6";
}

// The min keeps the unsigned subtraction from wrapping; a text already wider than width comes back
// unpadded.
std::string Pad(const std::string& s, size_t width) { return s + std::string(width - std::min(width, Width(s)), ' '); }

class SummaryWriter : public Writer {
public:
    SummaryWriter(std::ostream* out, size_t task_rows, SummaryTotals* totals)
        : out_(out), task_rows_(task_rows), totals_(totals) {}

    void OnBegin(const FileInfo& info) override { info_ = info; }

    void OnSectionBegin(const mppfilter::Section& section) override {
        sections_.push_back({section.name.empty() ? section.key : section.name, 0});
        preview_section_ = section.key == "tasks" && header_.empty();
        if (!preview_section_) return;
        outline_level_ = section.ColumnIndex("Outline Level");
        for (const std::string name : kPreviewColumns) {
            for (size_t i = 0; i < section.columns.size(); ++i) {
                if (section.columns[i].name != name) continue;
                preview_columns_.push_back(i);
                header_.push_back(name);
                break;
            }
        }
    }

    void OnRecord(const mppfilter::Section&, const mppfilter::Row& row) override {
        ++sections_.back().rows;
        if (!preview_section_ || preview_.size() >= task_rows_) return;
        std::vector<std::string> shown;
        for (size_t i = 0; i < preview_columns_.size(); ++i) {
            const size_t column = preview_columns_[i];
            shown.push_back(column < row.cells.size() ? Fit(Shown(row, row.cells[column], header_[i])) : "");
        }
        preview_.push_back(std::move(shown));
    }

    void OnSectionEnd(const mppfilter::Section&) override {
        // Taken here because sections_.back() is still the task section; the next section pushes
        // its own entry.
        if (preview_section_) preview_rows_total_ = sections_.back().rows;
        preview_section_ = false;
    }

    void OnProperty(const mppfilter::Property& property) override {
        if (std::find(std::begin(kHeadlineProperties), std::end(kHeadlineProperties), property.code) ==
            std::end(kHeadlineProperties))
            return;
        std::string value = Fit(property.text, kMaxPropertyWidth);
        // An empty value is dropped, so it neither prints a bare label nor hides a later property
        // with the same code.
        if (!value.empty()) headline_.push_back({property.code, property.name, std::move(value)});
    }

    // What was read, also of a reading that stopped part way: then a last line says so.
    void OnEnd(bool opened, bool complete) override {
        if (!opened) return;
        Write(*out_);
        if (totals_ != nullptr) Add(totals_);
        if (!complete)
            *out_ << "\n  Incomplete: the reading stopped part way; these are the sections and rows read before it.\n";
    }

private:
    // A cell as the preview shows it: a date by its day, a name indented two spaces a level of
    // its outline, every other cell (a missing value's "NA" too) as its text.
    std::string Shown(const mppfilter::Row& row, const mppfilter::Cell& cell, const std::string& column) const {
        if (cell.type == mppfilter::CellType::kDateTime) return cell.text.substr(0, cell.text.find('T'));
        if (column != "Name" || outline_level_ < 0 || static_cast<size_t>(outline_level_) >= row.cells.size())
            return cell.text;
        const mppfilter::Cell& level = row.cells[static_cast<size_t>(outline_level_)];
        const int64_t depth = level.type == mppfilter::CellType::kInteger ? level.integer() : 0;
        return std::string(2 * static_cast<size_t>(std::clamp<int64_t>(depth, 0, kMaxIndentLevels)), ' ') + cell.text;
    }

    void Add(SummaryTotals* totals) const {
        ++totals->opened;
        for (const Entry& e : sections_) {
            auto it = std::find_if(totals->rows.begin(), totals->rows.end(),
                                   [&](const auto& t) { return t.first == e.name; });
            if (it == totals->rows.end()) it = totals->rows.insert(totals->rows.end(), {e.name, 0});
            it->second += e.rows;
        }
    }

    void Write(std::ostream& out) const {
        out << info_.path << ": " << info_.format_name << " (" << info_.file_id << "), opened\n";
        bool headline = false;
        for (uint32_t code : kHeadlineProperties) {
            for (const Headline& h : headline_) {
                if (h.code != code) continue;
                out << "  " << Pad(h.name, 7) << "  " << h.value << "\n";
                headline = true;
                break;
            }
        }
        if (headline) out << "\n";
        if (sections_.empty()) out << "  no sections\n";
        size_t name_width = 0;
        for (const Entry& e : sections_) name_width = std::max(name_width, Width(e.name));
        for (const Entry& e : sections_)
            out << "  " << Pad(e.name, name_width) << "  " << e.rows << (e.rows == 1 ? " row\n" : " rows\n");
        if (preview_.empty()) return;
        out << "\n  Tasks, the first " << preview_.size() << " of " << preview_rows_total_ << ":\n";
        std::vector<size_t> widths;
        for (size_t c = 0; c < header_.size(); ++c) {
            size_t w = Width(header_[c]);
            for (const auto& row : preview_) w = std::max(w, Width(row[c]));
            widths.push_back(w);
        }
        auto print = [&](const std::vector<std::string>& cells) {
            std::string line = " ";
            for (size_t c = 0; c < cells.size(); ++c)
                line += " " + Pad(cells[c], c + 1 < cells.size() ? widths[c] + 1 : 0);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out << line << "\n";
        };
        print(header_);
        for (const auto& row : preview_) print(row);
    }

    struct Entry {
        std::string name;
        uint64_t rows;
    };
    std::ostream* out_;
    size_t task_rows_;
    SummaryTotals* totals_;
    FileInfo info_;
    std::vector<Entry> sections_;
    bool preview_section_ = false;
    std::vector<size_t> preview_columns_;
    int outline_level_ = -1;  // the task section's Outline Level column
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> preview_;
    uint64_t preview_rows_total_ = 0;
    struct Headline {
        uint32_t code;
        std::string name, value;
    };
    std::vector<Headline> headline_;  // as they came
};

}  // namespace

std::unique_ptr<Writer> MakeSummaryWriter(std::ostream* out, size_t task_rows, SummaryTotals* totals) {
    return std::make_unique<SummaryWriter>(out, task_rows, totals);
}

}  // namespace mppcat
