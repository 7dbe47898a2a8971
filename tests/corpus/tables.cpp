#include "tests/corpus/tables.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>

#include "host/services/storage.h"

namespace mpp::testing {

std::vector<std::string> NextInTests() {
    std::vector<std::string> parts;
    std::ifstream in(MPP_NEXT_IN_TESTS);
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        parts.push_back(line.substr(first, line.find_last_not_of(" \t\r") - first + 1));
    }
    return parts;
}

std::vector<std::string> ExportedCorpusFiles(const std::string& corpus_dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::vector<std::string> folders = {"generated", "incoming"};
    for (const std::string& part : NextInTests()) folders.push_back("next/" + part);
    for (const std::string& folder : folders) {
        const fs::path dir = fs::path(corpus_dir) / folder;
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.path().extension() == ".mpp") files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

ReadFile ReadTables(const host::FilterLibrary& filter, const std::string& path) {
    ReadFile out;
    host::OpenError error;
    std::string message;
    StorageObject* file = host::OpenCompoundFile(path, &error, &message);
    if (file == nullptr) return out;
    out.file_id = host::IdentifyFileId(file).file_id;
    host::ModelSink sink(&out.document);
    out.run = host::RunDocument(filter, file, out.file_id, sink);
    sink.Finish();
    file->ops.Close(file);
    return out;
}

TableView::TableView(const host::Document::Table* table) : table_(table) {
    if (table_ == nullptr) return;
    for (size_t i = 0; i < table_->section.columns.size(); ++i) columns_.emplace(table_->section.columns[i].name, i);
}

size_t TableView::rows() const { return table_ == nullptr ? 0 : table_->records.size(); }

std::string TableView::Cell(size_t row, const std::string& name) const {
    auto it = columns_.find(name);
    if (table_ == nullptr || it == columns_.end() || row >= table_->records.size()) return "";
    const host::Record& r = table_->records[row];
    if (it->second >= r.fields.size()) return "";
    return host::RenderCell(r.fields[it->second]).text;
}

std::string TableView::Shown(size_t row, const std::string& name) const {
    auto it = columns_.find(name);
    if (table_ == nullptr || it == columns_.end() || row >= table_->records.size()) return "";
    const host::Record& r = table_->records[row];
    if (it->second >= r.fields.size()) return "";
    return host::CellText(host::RenderCell(r.fields[it->second]));
}

std::optional<size_t> TableView::RowWhere(const std::string& column, const std::string& value) const {
    for (size_t i = 0; i < rows(); ++i)
        if (SameNumber(Cell(i, column), value)) return i;
    return std::nullopt;
}

std::string XmlDate(const std::string& xml) { return xml.size() >= 10 ? xml.substr(0, 10) : xml; }

std::string XmlMinute(const std::string& xml) {
    static const std::regex kDateTime(R"((\d{4}-\d\d-\d\dT\d\d:\d\d)(:\d\d)?)");
    std::smatch m;
    if (!std::regex_match(xml, m, kDateTime)) return xml;
    return m[2].matched && m[2].str() != ":00" ? m[0].str() : m[1].str();
}

bool SameDate(const std::string& cell, const std::string& xml) {
    if (cell.find('T') != std::string::npos) return cell == XmlMinute(xml);
    return cell == XmlDate(xml);
}

std::optional<double> XmlMinutes(const std::string& xml) {
    std::smatch m;
    static const std::regex kDuration(R"(-?PT(\d+)H(\d+)M(\d+(?:\.\d+)?)S)");
    if (!std::regex_match(xml, m, kDuration)) return std::nullopt;
    double minutes = std::stod(m[1]) * 60 + std::stod(m[2]) + std::stod(m[3]) / 60;
    return xml[0] == '-' ? -minutes : minutes;
}

std::optional<double> CellMinutes(const std::string& cell) {
    std::smatch m;
    static const std::regex kCell(R"((-?[0-9.eE+-]+) (e?)(min|hr|day|wk|mon)s?\??)");
    if (!std::regex_match(cell, m, kCell)) return std::nullopt;
    struct Unit {
        const char* name;
        double minutes, elapsed_minutes;
    };
    static const Unit kUnits[] = {
        {"min", 1, 1}, {"hr", 60, 60}, {"day", 480, 1440}, {"wk", 2400, 10080}, {"mon", 9600, 43200}};
    const bool elapsed = m[2].length() != 0;
    for (const Unit& u : kUnits)
        if (m[3] == u.name) return std::stod(m[1]) * (elapsed ? u.elapsed_minutes : u.minutes);
    return std::nullopt;
}

bool SameNumber(const std::string& a, const std::string& b) {
    if (a == b) return true;
    char* end_a = nullptr;
    char* end_b = nullptr;
    double x = std::strtod(a.c_str(), &end_a);
    double y = std::strtod(b.c_str(), &end_b);
    if (a.empty() || b.empty() || *end_a != '\0' || *end_b != '\0') return false;
    return std::fabs(x - y) <= 1e-6 * std::max(1.0, std::fabs(y));
}

std::string CustomFamily(const std::string& custom_name) {
    static const std::regex kName(R"(([A-Za-z ]+?)(\d+))");
    std::smatch m;
    return std::regex_match(custom_name, m, kName) ? m[1].str() : custom_name;
}

bool SameCustomValue(const std::string& family, const std::string& cell, const std::string& xml) {
    if (family == "Text" || family == "Outline Code") return cell == xml;
    if (family == "Flag") return cell == (xml == "1" ? "Yes" : "No");
    if (family == "Start" || family == "Finish" || family == "Date") return SameDate(cell, xml);
    if (family == "Duration") {
        auto a = CellMinutes(cell);
        auto b = XmlMinutes(xml);
        return a && b && std::fabs(*a - *b) < 0.5;
    }
    if (family == "Cost") {
        // The XML writes a cost in hundredths of the currency unit ("100" for 1.00).
        char* end = nullptr;
        const double hundredths = std::strtod(xml.c_str(), &end);
        if (xml.empty() || *end != '\0') return false;
        return SameNumber(cell, std::to_string(hundredths / 100));
    }
    return SameNumber(cell, xml);  // Number
}

namespace {

const KnownDifference* Explain(const Difference& d, const std::vector<KnownDifference>& known) {
    for (const KnownDifference& k : known)
        if ((std::string(k.column) == "*" || d.column == k.column) &&
            std::regex_search(d.file, std::regex(k.file_pattern)))
            return &k;
    return nullptr;
}

}  // namespace

std::vector<Difference> Unexplained(const std::vector<Difference>& all, const std::vector<KnownDifference>& known) {
    std::vector<Difference> out;
    for (const Difference& d : all)
        if (Explain(d, known) == nullptr) out.push_back(d);
    return out;
}

void Report(const std::string& title, const std::vector<Difference>& all, const std::vector<KnownDifference>& known) {
    std::map<std::pair<std::string, std::string>, std::vector<const Difference*>> groups;
    for (const Difference& d : all) groups[{d.file, d.column}].push_back(&d);
    if (groups.empty()) return;
    std::cout << "== " << title << ": differences by file and column\n";
    for (const auto& [where, list] : groups) {
        const KnownDifference* k = Explain(*list.front(), known);
        std::cout << where.first << " / " << where.second << ": " << list.size() << " row(s)"
                  << (k != nullptr ? std::string(" — known: ") + k->reason : std::string(" — UNEXPLAINED")) << "\n";
        for (size_t i = 0; i < list.size() && i < 3; ++i)
            std::cout << "    " << list[i]->key << ": ours \"" << list[i]->ours << "\", XML \"" << list[i]->theirs
                      << "\"\n";
    }
}

}  // namespace mpp::testing
