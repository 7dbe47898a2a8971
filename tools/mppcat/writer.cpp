// What the writers share: where their files go, the section filter and the quoting of JSON and
// CSV text.
#include "writer.h"

#include <algorithm>
#include <system_error>

namespace mppcat {

// ---- Destination -------------------------------------------------------------------------------

std::ostream* Destination::Open(const std::string& stem, const std::string& extension) {
    if (!to_directory()) return stdout_;
    if (!Close()) return nullptr;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) {
        error_ = "cannot create " + dir_.string() + ": " + ec.message();
        return nullptr;
    }
    std::string name = stem + extension;
    for (int n = 2; used_.count(name) != 0; ++n) name = stem + "-" + std::to_string(n) + extension;
    used_.insert(name);
    file_path_ = dir_ / name;
    file_.open(file_path_, std::ios::binary | std::ios::trunc);
    if (!file_) {
        error_ = "cannot create " + file_path_.string();
        return nullptr;
    }
    return &file_;
}

bool Destination::Close() {
    if (!to_directory()) {
        stdout_->flush();
        return true;
    }
    if (!file_.is_open()) return error_.empty();
    file_.close();
    if (!file_ && error_.empty()) error_ = "cannot write " + file_path_.string();
    file_.clear();
    return error_.empty();
}

// ---- SectionFilter -----------------------------------------------------------------------------

bool SectionFilter::Selected(const mpp::host::Section& section) const {
    return keys_.empty() || std::find(keys_.begin(), keys_.end(), section.key) != keys_.end();
}

void SectionFilter::OnSectionBegin(const mpp::host::Section& section) {
    if (Selected(section)) next_->OnSectionBegin(section);
}

void SectionFilter::OnRecord(const mpp::host::Section& section, const mpp::host::Record& record) {
    if (Selected(section) && !record.fields.empty()) next_->OnRecord(section, record);
}

void SectionFilter::OnSectionEnd(const mpp::host::Section& section) {
    if (Selected(section)) next_->OnSectionEnd(section);
}

// ---- Quoting -----------------------------------------------------------------------------------

namespace {

// The length of the UTF-8 sequence starting at s[i], 0 when it is not one (overlong forms and
// surrogates included).
size_t Utf8Length(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

void AppendJsonString(std::string* out, std::string_view s) {
    out->push_back('"');
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const size_t n = Utf8Length(s, i);
            if (n == 0) {
                out->append("\\ufffd");
                ++i;
            } else {
                out->append(s.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"': out->append("\\\""); break;
            case '\\': out->append("\\\\"); break;
            case '\n': out->append("\\n"); break;
            case '\r': out->append("\\r"); break;
            case '\t': out->append("\\t"); break;
            default:
                if (c < 0x20) {
                    static const char kHex[] = "0123456789abcdef";
                    out->append("\\u00");
                    out->push_back(kHex[c >> 4]);
                    out->push_back(kHex[c & 0xF]);
                } else {
                    out->push_back(static_cast<char>(c));
                }
        }
        ++i;
    }
    out->push_back('"');
}

void AppendJsonCell(std::string* out, const mpp::host::Cell& cell) {
    if (cell.kind == mpp::host::Cell::Kind::kNumber) {
        out->append(cell.text);
    } else {
        AppendJsonString(out, cell.text);
    }
}

void AppendCsvField(std::string* out, std::string_view s) {
    if (s.find_first_of(",\"\r\n") == std::string_view::npos) {
        out->append(s);
        return;
    }
    out->push_back('"');
    for (char c : s) {
        if (c == '"') out->push_back('"');
        out->push_back(c);
    }
    out->push_back('"');
}

}  // namespace mppcat
