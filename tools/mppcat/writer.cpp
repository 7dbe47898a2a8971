// What the writers share: where their files go, the section filter and the quoting of JSON and
// CSV text.
#include "writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <system_error>

namespace mppcat {

// ---- Destination -------------------------------------------------------------------------------

// ---- Checked writes ----------------------------------------------------------------------------

bool CheckedFileBuffer::WriteAll(const char* p, size_t n) {
    // Loops because write(2) may take fewer bytes than asked: of 100 bytes with 60 taken, p moves
    // on 60 and the next call gets the last 40. Once error_ is set the loop is never entered
    // again, so a descriptor that has failed gets no later bytes.
    while (n > 0 && error_ == 0) {
        const ssize_t done = ::write(fd_, p, n);
        if (done < 0) {
            // A signal that interrupts the call before anything was written is no failure, so the
            // same bytes are tried again.
            if (errno == EINTR) continue;
            error_ = errno;
        } else if (done == 0) {
            // A write that takes nothing for a nonzero count sets no errno. It is recorded as EIO
            // so that the loop ends and error() has a reason to give.
            error_ = EIO;
        } else {
            p += done;
            n -= static_cast<size_t>(done);
        }
    }
    return error_ == 0;
}

// Empties the buffer whether or not the write went through. After a failure the buffered bytes are
// dropped, and error_, which is never reset, keeps this and every later Drain false.
bool CheckedFileBuffer::Drain() {
    const bool ok = WriteAll(pbase(), static_cast<size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + sizeof buffer_);
    return ok;
}

CheckedFileBuffer::int_type CheckedFileBuffer::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    // An eof argument asks only for room, with no character to store. The answer must differ from
    // eof, since eof would tell the stream that the flush failed.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    // Drain has just made the whole buffer free, so there is room for this one character.
    pbump(1);
    return c;
}

std::streamsize CheckedFileBuffer::xsputn(const char* s, std::streamsize n) {
    const auto room = static_cast<std::streamsize>(epptr() - pptr());
    // Here n is at most the buffer's 64 KiB, so the cast to int for pbump loses nothing. A block
    // that exactly fills the room is still only copied, and the next character or block sends it
    // out.
    if (n <= room) {
        std::memcpy(pptr(), s, static_cast<size_t>(n));
        pbump(static_cast<int>(n));
        return n;
    }
    // A block larger than the room left goes out at once, after what is buffered.
    if (!Drain() || !WriteAll(s, static_cast<size_t>(n))) return 0;
    return n;
}

// buffer_ is declared before previous_ and so is already built when std::cout is pointed at it
// here.
CheckedStdout::CheckedStdout() : previous_(std::cout.rdbuf(&buffer_)) {}

// Flushes while std::cout still points at buffer_. Restoring the old buffer first would leave the
// last bytes in buffer_, whose destructor does not write them.
CheckedStdout::~CheckedStdout() {
    std::cout.flush();
    std::cout.rdbuf(previous_);
}

std::string CheckedStdout::Flush() {
    std::cout.flush();
    // Asks the buffer and not the stream's state, because only the buffer keeps the errno. As that
    // error stays, each later call reports the same first failure.
    if (buffer_.error() == 0) return "";
    return std::string("cannot write to standard output: ") + std::strerror(buffer_.error());
}

// ---- Destination -------------------------------------------------------------------------------

std::ostream* Destination::Open(const std::string& stem, const std::string& extension) {
    // Standard output is one stream for all outputs, so the stem and extension play no part there.
    if (!to_directory()) return stdout_;
    // Close gives false for any error kept so far, not just one of the file it closes. After the
    // first failure every later Open in a directory therefore returns null.
    if (!Close()) return nullptr;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) {
        error_ = "cannot create " + dir_.string() + ": " + ec.message();
        return nullptr;
    }
    // A repeated stem is numbered from 2 until the name is free: "tasks" with ".csv" gives
    // "tasks.csv", then "tasks-2.csv". A fixed name skips the numbering. used_ knows only the
    // names this object gave out, so a file left by an earlier run is replaced by the rename in
    // Close.
    std::string name = fixed_name_.empty() ? stem + extension : fixed_name_;
    for (int n = 2; fixed_name_.empty() && used_.count(name) != 0; ++n)
        name.assign(stem).append("-").append(std::to_string(n)).append(extension);
    used_.insert(name);
    auto file = std::make_unique<OpenFile>();
    file->final_path = dir_ / name;
    // The temporary name is in the same directory as the final one, which keeps the rename within
    // one file system. For "tasks.csv" it is ".tasks.csv.partial".
    file->temporary_path = dir_ / ("." + name + ".partial");
    // A link left in the directory would take the output elsewhere.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file->final_path, ec))) {
        error_ = "will not write through the symbolic link " + file->final_path.string();
        return nullptr;
    }
    // The rename at the end would fail on a directory there: say so before writing into it.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(file->final_path, ec))) {
        error_ = "cannot create " + file->final_path.string() + ": " + std::strerror(EISDIR);
        return nullptr;
    }
    // O_NOFOLLOW: a link at the temporary name is refused too.
    const int fd = ::open(file->temporary_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Names the final path, the one the user knows, although it is the temporary file that
        // could not be opened.
        error_ = "cannot create " + file->final_path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    file->buffer = std::make_unique<CheckedFileBuffer>(fd);
    // The stream holds a plain pointer to the buffer. OpenFile declares the buffer first, so the
    // stream is destroyed before it.
    file->stream = std::make_unique<std::ostream>(file->buffer.get());
    file_ = std::move(file);
    return file_->stream.get();
}

// Finishes a file in a fixed order: flush, close, rename. Each step can reveal a failure of the
// data before it, and the final name is given only when none did. With a stream and no directory
// the result is always true, so a failed write there has to be learned from the stream or its
// buffer.
bool Destination::Close() {
    if (!to_directory()) {
        stdout_->flush();
        return true;
    }
    if (file_ == nullptr) return error_.empty();
    // Taking the file out of file_ first makes a second Close, such as the destructor's, find
    // nothing to do.
    std::unique_ptr<OpenFile> file = std::move(file_);
    file->stream->flush();
    int why = file->buffer->error();
    // The descriptor is closed even when a write has failed, since CheckedFileBuffer leaves that
    // to its user. The error of close counts only if no earlier one was found, because the first
    // is the cause.
    if (::close(file->buffer->fd()) != 0 && why == 0) why = errno;
    if (why == 0 && std::rename(file->temporary_path.c_str(), file->final_path.c_str()) != 0) why = errno;
    if (why != 0) {
        std::error_code ignored;
        // The incomplete temporary file is removed, and whatever stood at the final name before
        // stays as it was. A failure to remove it is ignored so that it cannot hide the real
        // reason.
        std::filesystem::remove(file->temporary_path, ignored);
        if (error_.empty()) error_ = "cannot write " + file->final_path.string() + ": " + std::strerror(why);
    }
    return error_.empty();
}

// A failure found here can no longer be read from error(), so a caller who needs the outcome calls
// Close before the object goes.
Destination::~Destination() { Close(); }

// ---- ItemExtractor -----------------------------------------------------------------------------

void ItemExtractor::OnItem(const mppfilter::Item& item) {
    // The item is passed on before anything is written, so the next visitor sees every item even
    // when extraction fails.
    next_->OnItem(item);
    // The first failure ends extraction for the rest of the run, while later items are still
    // passed on.
    if (!error_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) {
        error_ = "cannot create " + dir_.string() + ": " + ec.message();
        return;
    }
    // Item IDs are unique within a document; a repeated one still gets a file of its own.
    const std::string stem = std::to_string(item.id);
    std::string name = stem + ".rtf";
    // Two items with the ID 7 become "7.rtf" and "7-2.rtf".
    for (int n = 2; used_.count(name) != 0; ++n) name = stem + "-" + std::to_string(n) + ".rtf";
    used_.insert(name);
    const std::filesystem::path path = dir_ / name;
    // O_NOFOLLOW: a link left in the directory does not take the bytes elsewhere.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error_ = "cannot create " + path.string() + ": " + std::strerror(errno);
        return;
    }
    size_t done = 0;
    while (done < item.bytes.size()) {
        const ssize_t n = ::write(fd, item.bytes.data() + done, item.bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // Saved before close, which may set errno itself. The message below takes this value when
    // bytes are missing and that of close when all were written.
    const int write_errno = errno;
    if (::close(fd) != 0 || done != item.bytes.size()) {
        error_ = "cannot write " + path.string() + ": " +
                 std::strerror(done != item.bytes.size() ? write_errno : errno);
        return;
    }
    ++written_;
}

// ---- SectionFilter -----------------------------------------------------------------------------

bool SectionFilter::Selected(const mppfilter::Section& section) const {
    // The answer depends on the key alone, so the begin, records and end of one section are all
    // passed on or all held back, without any state between the calls.
    return keys_.empty() || std::find(keys_.begin(), keys_.end(), section.key) != keys_.end();
}

void SectionFilter::OnSectionBegin(const mppfilter::Section& section) {
    if (Selected(section)) next_->OnSectionBegin(section);
}

void SectionFilter::OnRecord(const mppfilter::Section& section, const mppfilter::Row& row) {
    if (Selected(section)) next_->OnRecord(section, row);
}

void SectionFilter::OnSectionEnd(const mppfilter::Section& section) {
    if (Selected(section)) next_->OnSectionEnd(section);
}

// ---- ColumnFilter ------------------------------------------------------------------------------

ColumnFilter::ColumnFilter(std::vector<std::string> names, mppfilter::Visitor* next)
    : ForwardingVisitor(next), names_(std::move(names)), matched_(names_.size(), false) {}

// Works out once per section which columns go on, in section_ and keep_, and OnRecord then picks
// cells by position. With the names "Finish" and "Name" and the columns ID, Name, Start, Finish,
// keep_ is 3, 1. A name given twice yields its column twice.
void ColumnFilter::OnSectionBegin(const mppfilter::Section& section) {
    if (names_.empty()) {
        passing_ = true;
        next_->OnSectionBegin(section);
        return;
    }
    section_ = section;
    section_.columns.clear();
    keep_.clear();
    for (size_t n = 0; n < names_.size(); ++n) {
        const int at = section.ColumnIndex(names_[n]);
        if (at < 0) continue;
        // Set once and never cleared, so a name found in any one section counts as matched for the
        // whole reading.
        matched_[n] = true;
        keep_.push_back(static_cast<size_t>(at));
        section_.columns.push_back(section.columns[static_cast<size_t>(at)]);
    }
    passing_ = !keep_.empty();
    if (passing_) next_->OnSectionBegin(section_);
}

void ColumnFilter::OnRecord(const mppfilter::Section& section, const mppfilter::Row& row) {
    if (!passing_) return;
    if (names_.empty()) {
        next_->OnRecord(section, row);
        return;
    }
    // row_ is filled anew for each record, so the next visitor must copy whatever it wants to keep
    // after the call. Its cells stay in step with the columns of section_, as both follow keep_.
    row_.cells.clear();
    // A row shorter than its section's column list has an empty cell where it ends early.
    for (size_t at : keep_) row_.cells.push_back(at < row.cells.size() ? row.cells[at] : mppfilter::Cell{});
    next_->OnRecord(section_, row_);
}

void ColumnFilter::OnSectionEnd(const mppfilter::Section& section) {
    if (passing_) next_->OnSectionEnd(names_.empty() ? section : section_);
    // Until the next section begins, records are dropped.
    passing_ = false;
}

std::vector<std::string> ColumnFilter::unmatched() const {
    std::vector<std::string> names;
    for (size_t n = 0; n < names_.size(); ++n)
        if (!matched_[n]) names.push_back(names_[n]);
    return names;
}

// ---- Aliases -----------------------------------------------------------------------------------

void AddAlias(const mppfilter::Section& section, const mppfilter::Row& row, Aliases* aliases) {
    // The columns are looked up for each row, so the caller need not prepare anything. A section
    // lacking one of the three adds no alias.
    const int table = section.ColumnIndex("Table"), field = section.ColumnIndex("Field"),
              alias = section.ColumnIndex("Alias");
    if (table < 0 || field < 0 || alias < 0) return;
    const auto text = [&](int at) {
        return static_cast<size_t>(at) < row.cells.size() ? row.cells[static_cast<size_t>(at)].text : std::string();
    };
    std::string key = text(table);
    // Aliases are looked up by section key, which is in lower case, so a table named "Tasks" is
    // kept under "tasks". Only A to Z are changed, independent of the locale.
    for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (!text(field).empty() && !text(alias).empty()) (*aliases)[key][text(field)] = text(alias);
}

// Gives from a project already in memory what AliasCollector gathers during a reading. Without a
// fields section the map is empty, and AliasNamer then renames nothing.
Aliases AliasesOf(const mppfilter::Project& project) {
    Aliases aliases;
    if (const mppfilter::Table* fields = project.Find("fields"))
        for (size_t r = 0; r < fields->size(); ++r) AddAlias(fields->section, fields->row(r), &aliases);
    return aliases;
}

void AliasNamer::OnSectionBegin(const mppfilter::Section& section) {
    const auto names = aliases_.find(section.key);
    renamed_ = names != aliases_.end();
    if (!renamed_) return next_->OnSectionBegin(section);
    // The section is const and belongs to the caller, so a copy is renamed. Columns without an
    // alias keep their names.
    section_ = section;
    for (mppfilter::Column& column : section_.columns)
        if (const auto alias = names->second.find(column.name); alias != names->second.end())
            column.name = alias->second;
    next_->OnSectionBegin(section_);
}

void AliasNamer::OnRecord(const mppfilter::Section& section, const mppfilter::Row& row) {
    // The row goes on untouched: renaming changes neither the number nor the order of the columns,
    // so its cells still fit.
    next_->OnRecord(renamed_ ? section_ : section, row);
}

void AliasNamer::OnSectionEnd(const mppfilter::Section& section) {
    next_->OnSectionEnd(renamed_ ? section_ : section);
    renamed_ = false;
}

// ---- Quoting -----------------------------------------------------------------------------------

size_t Utf8Length(std::string_view s, size_t i) {
    // i must be less than s.size(), as the first byte is read without a check. The cast matters
    // where char is signed: a byte such as 0xE9 would otherwise compare as negative.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    size_t n = 0;
    // The range allowed for the second byte, narrowed below for four lead bytes. After E0 it
    // starts at A0 and after F0 at 90, which shuts out overlong forms; after ED it ends at 9F,
    // shutting out surrogates; after F4 it ends at 8F, the limit of U+10FFFF. So ED A0 80, which
    // would be U+D800, gives 0.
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
        // ASCII bytes end here too, so callers deal with bytes below 0x80 before they ask.
        return 0;
    }
    // A sequence cut off by the end of the text is not valid, and this test also keeps the reads
    // below within s.
    if (i + n > s.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return n;
}

namespace {

// Where the run of characters from `from` that stand for themselves in a JSON string ends.
size_t PlainEnd(std::string_view s, size_t from) {
    size_t end = from;
    while (end < s.size()) {
        const auto b = static_cast<unsigned char>(s[end]);
        // Bytes from 0x80 stop the run even when they are good UTF-8, because they have to be
        // checked as a sequence first. DEL (0x7F) needs no escape in JSON and passes.
        if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\') break;
        ++end;
    }
    return end;
}

}  // namespace

constexpr char kHex[] = "0123456789abcdef";

std::string NameAsText(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        const size_t n = c < 0x80 ? 1 : Utf8Length(name, i);
        if (n == 0) {
            out.append("\\udc");
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
            ++i;
        } else {
            out.append(name.substr(i, n));
            i += n;
        }
    }
    return out;
}

void AppendJsonString(std::string* out, std::string_view s, InvalidBytes invalid) {
    // Most texts are plain ASCII: they and their quotes go in with one copy.
    if (PlainEnd(s, 0) == s.size()) {
        const size_t at = out->size();
        // Two more than the text, for the quotes. The string is appended to whatever out already
        // holds.
        out->resize(at + s.size() + 2);
        char* p = out->data() + at;
        p[0] = '"';
        // An empty view may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (!s.empty()) std::memcpy(p + 1, s.data(), s.size());
        p[s.size() + 1] = '"';
        return;
    }
    out->push_back('"');
    for (size_t i = 0; i < s.size();) {
        // A run of characters that stand for themselves goes at once.
        const size_t plain = PlainEnd(s, i);
        if (plain != i) {
            out->append(s.substr(i, plain - i));
            i = plain;
            continue;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const size_t n = Utf8Length(s, i);
            if (n == 0) {
                if (invalid == InvalidBytes::kReplace) {
                    out->append("\\ufffd");
                } else {
                    out->append("\\udc");
                    out->push_back(kHex[c >> 4]);
                    out->push_back(kHex[c & 0xF]);
                }
                // Only one byte is skipped, so good text right after a broken sequence survives:
                // E2 82 41 gives two replacements and then "A".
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

void AppendJsonCell(std::string* out, const mppfilter::Cell& cell) {
    // A value the field does not have is null; money goes as its number: the document's currency
    // and decimals are for the eye.
    if (cell.missing) {
        out->append("null");
    } else if (!cell.number.empty()) {
        out->append(cell.number);
    } else if (cell.bare_number) {
        // Written without quotes or a check, so the text of a cell marked bare_number must already
        // be a valid JSON number.
        out->append(cell.text);
    } else {
        AppendJsonString(out, cell.text);
    }
}

void AppendJsonPropertyValue(std::string* out, const mppfilter::Property& property) {
    using mppfilter::Minutes;
    const mppfilter::PropertyValue& value = property.value;
    if (std::holds_alternative<std::monostate>(value)) {
        out->append("null");
    } else if (const auto* b = std::get_if<bool>(&value)) {
        out->append(*b ? "true" : "false");
    } else if (const auto* texts = std::get_if<std::vector<std::string>>(&value)) {
        out->push_back('[');
        for (size_t i = 0; i < texts->size(); ++i) {
            if (i != 0) out->push_back(',');
            AppendJsonString(out, (*texts)[i]);
        }
        out->push_back(']');
    } else {
        // The value's type decides only whether quotes are needed; what is written is
        // property.text in both cases. A type not listed here goes as a string.
        const bool number = std::holds_alternative<int32_t>(value) ||
                            (std::holds_alternative<double>(value) && std::isfinite(std::get<double>(value))) ||
                            (std::holds_alternative<Minutes>(value) && std::isfinite(std::get<Minutes>(value).value));
        // A number JSON cannot write ("NaN", "Infinity") goes as its text.
        if (number)
            out->append(property.text);
        else
            AppendJsonString(out, property.text);
    }
}

void AppendTextLine(std::string* out, std::string_view s) {
    // out may already hold other text. Measuring from here keeps the trimming at both ends from
    // touching it.
    const size_t start = out->size();
    bool space = false;  // a run of line breaks and control characters is one space
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) {
            space = true;
            ++i;
            continue;
        }
        // The space is written only once a further character follows, so breaks at the start or
        // end leave none. "A\r\nB" becomes "A B". Ordinary spaces beside a break are kept as well,
        // so only the break itself shrinks to one.
        if (space && out->size() > start) out->push_back(' ');
        space = false;
        if (c == ' ' && out->size() == start) {  // leading blanks (an outline's indentation) go
            ++i;
            continue;
        }
        if (c < 0x80) {
            out->push_back(static_cast<char>(c));
            ++i;
        } else if (const size_t n = Utf8Length(s, i); n == 0) {
            out->append("\xEF\xBF\xBD");
            ++i;
        } else {
            out->append(s.substr(i, n));
            i += n;
        }
    }
    // Nor do trailing ones.
    while (out->size() > start && out->back() == ' ') out->pop_back();
}

void AppendCsvField(std::string* out, std::string_view s) {
    // An empty text takes this path and adds nothing, not even quotes.
    if (s.find_first_of(",\"\r\n") == std::string_view::npos) {
        out->append(s);
        return;
    }
    out->push_back('"');
    for (char c : s) {
        // A quote inside the field is doubled, so 5" pipe, long is written as "5"" pipe, long".
        // Line breaks stay as they are within the quotes.
        if (c == '"') out->push_back('"');
        out->push_back(c);
    }
    out->push_back('"');
}

}  // namespace mppcat
