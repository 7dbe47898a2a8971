// JSON and JSON Lines. Both are written as the records arrive: the JSON document's header goes
// out with its first section (a file the filter refuses prints nothing), each row as soon as
// its record is complete, and the closing of the document after the run. The properties come
// before the first section and the embedded items between sections, so the document's
// properties go out with its header and its items with its closing.
#include <set>

#include "writer.h"

namespace mppcat {
namespace {

// {"code", "name", "value"}: a property as both formats write it.
void AppendPropertyObject(std::string* out, const mppfilter::Property& property) {
    *out += "{\"code\":" + std::to_string(property.code) + ",\"name\":";
    AppendJsonString(out, property.name);
    *out += ",\"value\":";
    AppendJsonPropertyValue(out, property);
    *out += '}';
}

// {"id", "kind", "size", "text"}: an item as both formats write it.
void AppendItemObject(std::string* out, const mppfilter::Item& item) {
    *out += "{\"id\":" + std::to_string(item.id) + ",\"kind\":" + std::to_string(item.kind) +
            ",\"size\":" + std::to_string(item.bytes.size()) + ",\"text\":";
    AppendJsonString(out, item.text);
    *out += '}';
}

class JsonWriter : public Writer {
public:
    explicit JsonWriter(Destination* destination) : destination_(destination) {}

    void OnBegin(const FileInfo& info) override { info_ = info; }

    void OnSectionBegin(const mppfilter::Section& section) override {
        if (!Start()) return;
        std::string s = first_section_ ? "\n{\"key\":" : ",\n{\"key\":";
        first_section_ = false;
        AppendJsonString(&s, section.key);
        s += ",\"name\":";
        AppendJsonString(&s, section.name);
        s += ",\"columns\":[";
        for (size_t i = 0; i < section.columns.size(); ++i) {
            if (i != 0) s += ',';
            AppendJsonString(&s, section.columns[i].name);
        }
        s += "],\"rows\":[";
        first_row_ = true;
        rows_.Flush(out_);
        *out_ << s;
    }

    void OnRecord(const mppfilter::Section&, const mppfilter::Row& row) override {
        if (out_ == nullptr) return;
        std::string& text = rows_.text();
        text += first_row_ ? "\n[" : ",\n[";
        first_row_ = false;
        for (size_t i = 0; i < row.cells.size(); ++i) {
            if (i != 0) text += ',';
            AppendJsonCell(&text, row.cells[i]);
        }
        text += ']';
        rows_.Written(out_);
    }

    void OnSectionEnd(const mppfilter::Section&) override {
        rows_.Flush(out_);
        if (out_ != nullptr) *out_ << "]}";
    }

    void OnProperty(const mppfilter::Property& property) override {
        // Only the filter's order puts every property before the first section; one that came
        // later would find the array written already.
        if (started_) return;
        properties_ += properties_.empty() ? "\n" : ",\n";
        AppendPropertyObject(&properties_, property);
    }

    void OnItem(const mppfilter::Item& item) override {
        items_ += items_.empty() ? "\n" : ",\n";
        AppendItemObject(&items_, item);
    }

    void OnEnd(bool opened, bool complete) override {
        rows_.Flush(out_);  // a section the reading left open
        if (!opened && !started_) return;
        if (!Start()) return;
        // A reading that stopped part way says so in the document's last member.
        *out_ << "\n],\"items\":[" << items_ << (items_.empty() ? "]" : "\n]")
              << (complete ? "" : ",\"complete\":false") << "}\n";
        destination_->Close();
    }

    std::string error() const override { return destination_->error(); }
    bool TypedCells() const override { return false; }  // AppendJsonCell writes texts and numbers

private:
    bool Start() {
        if (started_) return out_ != nullptr;
        started_ = true;
        out_ = destination_->Open("document", ".json");
        if (out_ == nullptr) return false;
        std::string s = "{\"file\":";
        AppendJsonString(&s, info_.path, InvalidBytes::kSurrogateEscape);
        s += ",\"fileId\":" + std::to_string(info_.file_id) + ",\"format\":";
        AppendJsonString(&s, info_.format_name);
        s += ",\"properties\":[" + properties_ + (properties_.empty() ? "]" : "\n]") + ",\"sections\":[";
        *out_ << s;
        return true;
    }

    Destination* destination_;
    FileInfo info_;
    std::ostream* out_ = nullptr;
    bool started_ = false;
    bool first_section_ = true;
    bool first_row_ = true;
    RowBlock rows_;                   // on their way to out_
    std::string properties_, items_;  // the array members, as written
};

}  // namespace

std::vector<std::string> UniqueLabels(const std::vector<mppfilter::Column>& columns) {
    std::vector<std::string> labels;
    std::set<std::string> seen;
    for (size_t i = 0; i < columns.size(); ++i) {
        std::string label = columns[i].name.empty() ? "Field " + std::to_string(i + 1) : columns[i].name;
        if (seen.count(label) != 0) {
            std::string unique;
            int n = 2;
            do {
                unique = label + " (" + std::to_string(n++) + ")";
            } while (seen.count(unique) != 0);
            label = std::move(unique);
        }
        seen.insert(label);
        labels.push_back(std::move(label));
    }
    return labels;
}

namespace {

class JsonlWriter : public SectionFileWriter {
public:
    explicit JsonlWriter(Destination* destination) : SectionFileWriter(destination, ".jsonl") {}

    void OnBegin(const FileInfo& info) override {
        path_ = info.path;
        file_ = "{\"file\":";
        AppendJsonString(&file_, path_, InvalidBytes::kSurrogateEscape);
    }

    // A property and an item are lines of their own kind: on stdout where they come, in a
    // directory in properties.jsonl and items.jsonl.
    void OnProperty(const mppfilter::Property& property) override {
        std::string line = file_ + ",\"property\":";
        AppendPropertyObject(&line, property);
        line += "}\n";
        Put(line, &properties_);
    }

    void OnItem(const mppfilter::Item& item) override {
        std::string line = file_ + ",\"item\":";
        AppendItemObject(&line, item);
        line += "}\n";
        Put(line, &items_);
    }

    // On stdout a reading that stopped part way ends with an object of its own, no record's:
    // {"file": …, "complete": false}, named as in the JSON document (a directory gets the file
    // INCOMPLETE instead).
    void OnEnd(bool opened, bool complete) override {
        FlushRows();  // the rows of a section the reading left open come first
        if (opened && destination()->to_directory()) {
            for (const auto& [stem, lines] : {std::pair{"properties", &properties_}, std::pair{"items", &items_}})
                if (std::ostream* out = destination()->Open(stem, ".jsonl")) *out << *lines;
        }
        if (opened && !complete && !destination()->to_directory())
            if (std::ostream* out = destination()->Open("", "")) *out << file_ << ",\"complete\":false}\n";
        SectionFileWriter::OnEnd(opened, complete);
    }

    void OnSectionBegin(const mppfilter::Section& section) override {
        SectionFileWriter::OnSectionBegin(section);
        // Each column's key, written once for the section.
        keys_.clear();
        for (const std::string& label : UniqueLabels(section.columns)) keys_.push_back(Key(label));
        row_count_ = 0;
        prefix_ = file_;
        prefix_ += ",\"section\":";
        AppendJsonString(&prefix_, section.key);
        prefix_ += ",\"row\":";
    }

    void OnRecord(const mppfilter::Section&, const mppfilter::Row& row) override {
        if (out_ == nullptr) return;
        std::string& line = rows_.text();
        line += prefix_;
        line += std::to_string(row_count_++);
        line += ",\"fields\":{";
        for (size_t i = 0; i < row.cells.size(); ++i) {
            if (i != 0) line += ',';
            // A record longer than its field list keeps its extra fields, by position.
            line += i < keys_.size() ? keys_[i] : Key("Field " + std::to_string(i + 1));
            AppendJsonCell(&line, row.cells[i]);
        }
        line += "}}\n";
        rows_.Written(out_);
    }

    bool TypedCells() const override { return false; }  // AppendJsonCell writes texts and numbers

private:
    // A label as a member's key: the JSON string and its colon.
    static std::string Key(const std::string& label) {
        std::string key;
        AppendJsonString(&key, label);
        key += ':';
        return key;
    }

    // A property's or an item's line: on stdout after the rows before it, in a directory kept
    // for its file.
    void Put(const std::string& line, std::string* kept) {
        if (destination()->to_directory()) {
            *kept += line;
            return;
        }
        FlushRows();
        if (std::ostream* out = destination()->Open("", "")) *out << line;
    }

    std::string path_;
    std::string file_;                // the lines' start: {"file":<path>
    std::string properties_, items_;  // in a directory: the lines of properties.jsonl and items.jsonl
    std::vector<std::string> keys_;
    uint64_t row_count_ = 0;
    std::string prefix_;
};

}  // namespace

std::unique_ptr<Writer> MakeJsonWriter(Destination* destination) { return std::make_unique<JsonWriter>(destination); }
std::unique_ptr<Writer> MakeJsonlWriter(Destination* destination) { return std::make_unique<JsonlWriter>(destination); }

}  // namespace mppcat
