// The public API (mppfilter/mppfilter.h) over the host's driver and document model.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>
#include <optional>

#include "host/api/api_bridge.h"
#include "host/api/driver.h"
#include "host/api/table_access.h"
#include "host/services/storage.h"
#include "host/services/strings.h"
#include "host/services/support_filters.h"
#include "host/model/trace.h"
#include "mpp/filter.h"
#include "mpp/output.h"

namespace mppfilter {

// ---- Errors ------------------------------------------------------------------------------------

std::string_view CategoryName(ErrorCategory category) {
    switch (category) {
        case ErrorCategory::kUnreadable: return "unreadable";
        case ErrorCategory::kNotProject: return "not a project";
        case ErrorCategory::kPassword: return "password";
        case ErrorCategory::kVersionMismatch: return "version mismatch";
        case ErrorCategory::kDamaged: return "damaged";
        case ErrorCategory::kOutOfMemory: return "out of memory";
        case ErrorCategory::kNoFilter: return "no filter";
    }
    return "error";
}

namespace {

std::string ErrorText(const std::string& file, const std::string& format, const std::string& cause) {
    return file + ": " + (format.empty() ? "" : format + ": ") + cause;
}

}  // namespace

Error::Error(ErrorCategory category, std::string file, std::string format, std::string cause, Progress progress)
    : std::runtime_error(ErrorText(file, format, cause)),
      category_(category),
      file_(std::move(file)),
      format_(std::move(format)),
      cause_(std::move(cause)),
      progress_(std::move(progress)) {}

// ---- Values ------------------------------------------------------------------------------------

std::string DateTime::ToString() const {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", year, month, day);
    if (!has_time) return buf;
    n += std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), "T%02u:%02u", hour, minute);
    if (second != 0 || millisecond != 0)
        n += std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), ":%02u", second);
    if (millisecond != 0) std::snprintf(buf + n, sizeof buf - static_cast<size_t>(n), ".%03u", millisecond);
    return buf;
}

int Section::ColumnIndex(std::string_view column) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == column) return static_cast<int>(i);
    return -1;
}

const Table* Project::Find(std::string_view key) const {
    for (const Table& table : tables)
        if (table.section.key == key) return &table;
    return nullptr;
}

const Property* Project::FindProperty(uint32_t code) const {
    for (const Property& property : properties)
        if (property.code == code) return &property;
    return nullptr;
}

Visitor::~Visitor() = default;

void Collector::OnBegin(const FileInfo& file) { project_->file = file; }
void Collector::OnProperty(const Property& property) { project_->properties.push_back(property); }
void Collector::OnItem(const Item& item) { project_->items.push_back(item); }
void Collector::OnSectionBegin(const Section& section) { project_->tables.emplace_back(section); }
Table* Collector::RecordsInto() { return project_->tables.empty() ? nullptr : &project_->tables.back(); }
void Collector::OnRecord(const Section&, const Row& row) { project_->tables.back().AddRow(row); }
void Collector::OnEnd(bool opened, bool complete) {
    opened_ = opened;
    complete_ = complete;
}

}  // namespace mppfilter

namespace mpp::host {

mppfilter::DateTime MakeDate(const Date& date) {
    const CivilDay civil = CivilFromJulianDay(date.julian_day);
    mppfilter::DateTime out;
    out.year = static_cast<int32_t>(civil.year);
    out.month = civil.month;
    out.day = civil.day;
    if (date.has_time()) {
        const auto tenths = static_cast<uint32_t>(date.tenths);
        out.hour = tenths / 600;
        out.minute = tenths / 10 % 60;
        out.second = tenths % 10 * 6;
        out.has_time = true;
    }
    return out;
}

mppfilter::CellType DeclaredType(const Column& column) {
    using mppfilter::CellType;
    switch (column.value_type) {
        case MPP_VALUE_TYPE_INTEGER: return CellType::kInteger;
        case MPP_VALUE_TYPE_REAL: return CellType::kReal;
        case MPP_VALUE_TYPE_TEXT: return CellType::kText;
        case MPP_VALUE_TYPE_DATE: return CellType::kDateTime;
        case MPP_VALUE_TYPE_DURATION: return CellType::kDuration;
        case MPP_VALUE_TYPE_FLAG: return CellType::kFlag;
        default: break;
    }
    // Without a declared type, a field kind of day numbers still declares dates.
    return column.DeclaresDates() ? CellType::kDateTime : CellType::kEmpty;
}

mppfilter::DateTime MakeDateTime(const DateTime& moment) {
    const CivilDay civil = CivilFromJulianDay(moment.julian_day);
    mppfilter::DateTime out;
    out.year = static_cast<int32_t>(civil.year);
    out.month = civil.month;
    out.day = civil.day;
    const auto ms = static_cast<uint32_t>(moment.milliseconds);
    out.hour = ms / 3600000 % 24;
    out.minute = ms / 60000 % 60;
    out.second = ms / 1000 % 60;
    out.millisecond = ms % 1000;
    out.has_time = true;
    return out;
}

mppfilter::Cell MakeCell(const Field& field) {
    mppfilter::Cell cell;
    FillCell(field, &cell);
    return cell;
}

namespace {

// The words Microsoft Project shows for a value the field does not have.
constexpr std::string_view kMissingText = "NA";

// The cell's text, number, bare_number and missing; its type kEmpty, no value. Returns the
// field's type as far as the text tells it: missing, empty or neither (kText).
FieldType RenderCellText(const Field& field, mppfilter::Cell* cell) {
    cell->type = mppfilter::CellType::kEmpty;
    cell->value = std::monostate{};
    cell->missing = field.mark == Mark::kMissing;
    if (cell->missing) {
        cell->text.assign(kMissingText);
        cell->number.clear();
        cell->bare_number = false;
        return FieldType::kMissing;
    }
    // The rendering goes straight into the cell's own strings: a number shown otherwise ("£1.00")
    // keeps its literal in number and the shown form in text.
    const Cell::Kind kind = RenderCell(field, &cell->text, &cell->number);
    if (kind == Cell::Kind::kNumber && !cell->number.empty()) cell->text.swap(cell->number);
    cell->bare_number = kind == Cell::Kind::kNumber && cell->number.empty();
    return kind == Cell::Kind::kEmpty ? FieldType::kEmpty : FieldType::kText;
}

}  // namespace

void FillCellText(const Field& field, mppfilter::Cell* out) { RenderCellText(field, out); }

void FillCell(const Field& field, mppfilter::Cell* out) {
    mppfilter::Cell& cell = *out;
    if (RenderCellText(field, &cell) != FieldType::kText) return;
    mppfilter::TableAccess::Entry entry;
    mppfilter::DateTime date;
    mppfilter::TableAccess::SetTyped(&entry, TypeOf(field), &date, false);
    mppfilter::TableAccess::SetValue(&cell, entry);
}

mppfilter::Property MakeProperty(const Property& property) {
    struct Convert {
        mppfilter::PropertyValue operator()(std::monostate) const { return {}; }
        mppfilter::PropertyValue operator()(const std::string& text) const { return text; }
        mppfilter::PropertyValue operator()(int32_t n) const { return n; }
        mppfilter::PropertyValue operator()(double d) const { return d; }
        mppfilter::PropertyValue operator()(bool b) const { return b; }
        mppfilter::PropertyValue operator()(const DateTime& moment) const { return MakeDateTime(moment); }
        mppfilter::PropertyValue operator()(Minutes minutes) const { return mppfilter::Minutes{minutes.value}; }
        mppfilter::PropertyValue operator()(const std::vector<std::string>& texts) const { return texts; }
    };
    mppfilter::Property out;
    out.code = property.code;
    out.name = property.name;
    out.user_defined = property.user_defined;
    out.value = std::visit(Convert{}, property.value);
    out.text = RenderPropertyValue(property.value);
    return out;
}

template <typename Call>
void VisitorBridge::Guarded(Call&& call) {
    if (exception_) return;
    try {
        call();
    } catch (...) {
        exception_ = std::current_exception();
    }
}

VisitorBridge::VisitorBridge(mppfilter::Visitor* visitor, std::vector<std::string> sections,
                             std::vector<std::string> columns)
    : visitor_(visitor), typed_(visitor->TypedCells()), sections_(std::move(sections)), columns_(std::move(columns)) {}

namespace {

bool Among(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void VisitorBridge::OnSectionBegin(const Section& section) {
    Guarded([&] {
        ++progress_.sections;
        progress_.section = section.key;
        skipped_ = !sections_.empty() && !Among(sections_, section.key);
        into_ = nullptr;
        if (skipped_) return;
        section_.index = section.index;
        section_.key = section.key;
        section_.name = section.name;
        section_.columns.clear();
        kept_.clear();
        for (size_t i = 0; i < section.columns.size(); ++i) {
            const Column& column = section.columns[i];
            if (!columns_.empty() && !Among(columns_, column.name)) continue;
            section_.columns.push_back({column.name, DeclaredType(column)});
            kept_.push_back(i);
        }
        visitor_->OnSectionBegin(section_);
        if (typed_) into_ = visitor_->RecordsInto();
    });
}

void VisitorBridge::OnRecord(const Section&, const Record& record) {
    if (record.fields.empty() || skipped_) return;
    Guarded([&] {
        ++progress_.records;
        if (into_ != nullptr) {
            // With every column kept, the positions are the fields' own (a record may hold more).
            mppfilter::TableAccess::AddRecord(into_, record, columns_.empty() ? nullptr : &kept_, &scratch_);
            return;
        }
        // The row's cells are remade in place, their strings' room kept from record to record.
        size_t width = record.fields.size();
        if (!columns_.empty()) {
            width = 0;
            while (width < kept_.size() && kept_[width] < record.fields.size()) ++width;
        }
        row_.cells.resize(width);
        for (size_t i = 0; i < width; ++i) {
            const Field& field = record.fields[columns_.empty() ? i : kept_[i]];
            if (typed_)
                FillCell(field, &row_.cells[i]);
            else
                FillCellText(field, &row_.cells[i]);
        }
        visitor_->OnRecord(section_, row_);
    });
}

void VisitorBridge::OnSectionEnd(const Section&) {
    if (skipped_) return;
    Guarded([&] { visitor_->OnSectionEnd(section_); });
}

void VisitorBridge::OnProperty(const Property& property) {
    Guarded([&] { visitor_->OnProperty(MakeProperty(property)); });
}

void VisitorBridge::OnItem(const EmbeddedItem& item) {
    Guarded([&] { visitor_->OnItem({item.id, item.kind, item.bytes, item.text}); });
}

namespace {

using mppfilter::ErrorCategory;

struct Failure {
    ErrorCategory category;
    std::string cause;
};

std::optional<Failure> OpenFailure(OpenError error, const std::string& os_message) {
    switch (error) {
        case OpenError::kNone: return std::nullopt;
        case OpenError::kUnreadable: return Failure{ErrorCategory::kUnreadable, os_message};
        case OpenError::kEmpty: return Failure{ErrorCategory::kNotProject, "the file is empty"};
        case OpenError::kNotCompound:
            return Failure{ErrorCategory::kNotProject, "not a Microsoft Project file (not an OLE2 compound document)"};
        case OpenError::kDamaged: return Failure{ErrorCategory::kDamaged, os_message};
        case OpenError::kOutOfMemory: return Failure{ErrorCategory::kOutOfMemory, os_message};
    }
    return Failure{ErrorCategory::kNotProject, "not a Microsoft Project file"};
}

std::optional<Failure> RunFailure(const RunResult& run) {
    if (!run.error.empty()) return Failure{ErrorCategory::kOutOfMemory, run.error};
    if (run.fatal_code == MPP_FATAL_MEMORY)
        return Failure{ErrorCategory::kOutOfMemory, "out of memory while reading the file"};
    if (run.fatal_code != 0)
        return Failure{ErrorCategory::kDamaged, "the file is damaged (its data is invalid or cut short)"};
    if (run.stalled) return Failure{ErrorCategory::kDamaged, "reading stopped before the end of the document"};
    switch (run.open_result) {
        case MPP_OPEN_OK: return std::nullopt;
        case MPP_OPEN_UNREADABLE:
            return Failure{ErrorCategory::kNotProject, "not a Microsoft Project file (no readable SummaryInformation)"};
        case MPP_OPEN_PROTECTED: return Failure{ErrorCategory::kPassword, "the file is password-protected"};
        case MPP_OPEN_NOT_PROJECT:
            return Failure{ErrorCategory::kNotProject, "not a Microsoft Project file (no project storage)"};
        case MPP_OPEN_WRONG_VERSION:
            return Failure{ErrorCategory::kVersionMismatch, "the file's version does not match the format asked for"};
        default:
            return Failure{ErrorCategory::kNotProject,
                           "the filter refused the file (result " + std::to_string(run.open_result) + ")"};
    }
}

// The file this library was loaded from; "" when it cannot be told.
std::string ThisLibraryPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ThisLibraryPath), &info) == 0 || info.dli_fname == nullptr) return "";
    return info.dli_fname;
}

// libmppfilter.so.1 (the filter of the interface this host speaks) beside this library; beside
// the running program when this library's own place cannot be found.
std::string DefaultFilterPath() {
    const std::string self = ThisLibraryPath();
    const size_t slash = self.rfind('/');
    if (slash != std::string::npos) return self.substr(0, slash) + "/libmppfilter.so.1";
    return FilterLibrary::DefaultPath();
}

// The filter finds the host's services by name among the globally loaded libraries. A program
// that loaded this library privately (a Python extension, a plug-in) did not put it there, so
// it is promoted before the filter is loaded.
void MakeHostServicesGlobal() {
    const std::string self = ThisLibraryPath();
    if (self.empty()) return;
    if (void* handle = dlopen(self.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NOLOAD)) dlclose(handle);
}

// How far a reading that stopped got, for its message: "; 2 sections and 14 records were read,
// the last of tasks" (nothing before the first section).
std::string HowFar(const mppfilter::Progress& progress) {
    if (progress.sections == 0) return "";
    return "; " + std::to_string(progress.sections) + (progress.sections == 1 ? " section and " : " sections and ") +
           std::to_string(progress.records) + (progress.records == 1 ? " record were" : " records were") + " read" +
           (progress.section.empty() ? "" : ", the last of " + progress.section);
}

// The sink of Reader::Discard: everything the filter delivers goes, only the sections begun and
// the records that held a field are counted, and pauses are answered as the model answers them.
class DiscardSink : public OutputSink {
public:
    explicit DiscardSink(uint64_t pause_every) : pause_every_(pause_every) {}
    void SectionBegin(uint32_t, uint32_t, uint32_t) override {
        ++progress_.sections;
        fields_ = false;
    }
    void FieldBegin() override { fields_ = true; }
    void Value(const void*, const FieldDef*) override { fields_ = true; }
    void Special(uint32_t code) override {
        if (code == MPP_SPECIAL_END_FIELD) fields_ = true;
    }
    int32_t Break(uint32_t code) override {
        if (code != MPP_BREAK_RECORD) {
            fields_ = false;
            return 0;
        }
        if (fields_) ++progress_.records;
        fields_ = false;
        ++breaks_;
        return pause_every_ != 0 && breaks_ % pause_every_ == 0 ? MPP_BREAK_ANSWER_PAUSE : 0;
    }
    const mppfilter::Progress& progress() const { return progress_; }

private:
    uint64_t pause_every_;
    uint64_t breaks_ = 0;
    bool fields_ = false;  // a field arrived since the last break
    mppfilter::Progress progress_;
};

}  // namespace

}  // namespace mpp::host

namespace mppfilter {

struct Reader::Impl {
    std::unique_ptr<mpp::host::FilterLibrary> filter;

    // Reads an opened file (or the failure to open it) into the visitor, or without one into a
    // sink that discards everything; returns how far it got.
    Progress Run(StorageObject* file, const std::optional<mpp::host::Failure>& open_failure, const std::string& path,
                 Visitor* visitor, const Options& options) const;
    // Opens a file, or a compound document given as its bytes, and reads it as Run does.
    Progress ReadPath(const std::string& path, Visitor* visitor, const Options& options) const;
    Progress ReadBytes(std::span<const uint8_t> bytes, const std::string& name, Visitor* visitor,
                       const Options& options) const;
};

Reader::Reader(const std::string& filter_library) : impl_(std::make_unique<Impl>()) {
    const std::string path = filter_library.empty() ? mpp::host::DefaultFilterPath() : filter_library;
    mpp::host::MakeHostServicesGlobal();
    std::string error;
    impl_->filter = mpp::host::FilterLibrary::Load(path, &error);
    if (!impl_->filter) throw Error(ErrorCategory::kNoFilter, path, "", error);
}

Reader::~Reader() = default;
Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;

Progress Reader::Impl::Run(StorageObject* file, const std::optional<mpp::host::Failure>& open_failure,
                           const std::string& path, Visitor* visitor, const Options& options) const {
    using namespace mpp::host;
    if (file == nullptr) throw Error(open_failure->category, path, "", open_failure->cause);
    const Identification id = IdentifyFileId(file);
    const uint16_t file_id = options.file_id != 0 ? options.file_id : id.file_id;
    if (file_id == 0) {
        // A damaged directory may have lost the project storage with the rest.
        const StreamDamage damage = mpp::host::DocumentDamageOf(file);
        file->ops.Close(file);
        if (!damage.reason.empty() && damage.stream.empty())
            throw Error(ErrorCategory::kDamaged, path, "", "the file is damaged: " + damage.reason);
        throw Error(ErrorCategory::kNotProject, path, "", "not a Microsoft Project file (no project storage)");
    }
    FileInfo info{path, file_id, filter->DisplayName(file_id)};
    if (info.format_name.empty()) info.format_name = "unknown version";
    const std::string format = info.format_name + " (" + std::to_string(file_id) + ")";
    // A FileId asked for that the file itself shows it is not would read its records in the
    // wrong layout.
    std::string why;
    if (const uint16_t found = options.file_id != 0 ? ContradictedBy(file, id, options.file_id, &why) : 0) {
        file->ops.Close(file);
        const std::string name = filter->DisplayName(found);
        throw Error(ErrorCategory::kVersionMismatch, path, format,
                    "the file's version does not match the FileId asked for: it is " +
                        (name.empty() ? "unknown version" : name) + " (" + std::to_string(found) + "), " + why);
    }

    // The visitor's side (the model and the bridge into the public types), or the discarding sink.
    std::optional<VisitorBridge> bridge;
    std::optional<ModelSink> model;
    std::optional<DiscardSink> discard;
    if (visitor != nullptr) {
        bridge.emplace(visitor, options.sections, options.columns);
        model.emplace(&*bridge);
        model->set_pause_every(options.pause_every);
        // The converters hand over the bytes of every range they run on: the model keeps those
        // of the embedded items. The handler and the notes format are this thread's.
        SetConvertedBytesHandler(
            [&model](HostValue, const std::vector<uint8_t>& bytes) { model->ConvertedBytes(bytes); });
    } else {
        discard.emplace(options.pause_every);
    }
    OutputSink& target = model ? static_cast<OutputSink&>(*model) : *discard;
    SetNotesFormat(options.notes == NotesFormat::kRtf ? mpp::host::NotesFormat::kRtf
                                                      : mpp::host::NotesFormat::kPlainText);
    if (options.buffer_kb != 0) SetReaderBufferKb(options.buffer_kb);
    TraceSink trace(&target);  // writes each call's line, then hands it on
    OutputSink& sink = options.trace ? static_cast<OutputSink&>(trace) : target;

    if (visitor != nullptr) visitor->OnBegin(info);
    RunOptions run_options;
    run_options.save_and_restore = options.save_and_restore;
    run_options.value_forms = options.value_forms ? kAllValueForms : 0;
    const RunResult run = RunDocument(*filter, file, file_id, sink, run_options);
    const StreamDamage damage = mpp::host::DocumentDamageOf(file);
    file->ops.Close(file);
    SetConvertedBytesHandler({});
    if (model) model->Finish();
    std::optional<Failure> failure = RunFailure(run);
    // A stream the directory promises that cannot be read whole is damage, also when the filter
    // read on without it or took the file for no project for want of it.
    if (!damage.reason.empty() &&
        (!failure || failure->category == ErrorCategory::kDamaged || failure->category == ErrorCategory::kNotProject))
        failure =
            Failure{ErrorCategory::kDamaged,
                    "the file is damaged: " +
                        (damage.stream.empty() ? damage.reason : "stream \"" + damage.stream + "\" " + damage.reason)};
    // A visitor's exception goes to the caller once the reading is over; running out of memory
    // in the model or a visitor is the reading's own failure.
    std::exception_ptr thrown = bridge ? bridge->exception() : nullptr;
    if (thrown) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) {
            failure = Failure{ErrorCategory::kOutOfMemory, "out of memory while reading the file"};
            thrown = nullptr;
        } catch (...) {
        }
    }
    if (visitor != nullptr) visitor->OnEnd(run.open_result == MPP_OPEN_OK, !failure && !thrown);
    if (options.trace)
        for (const std::string& line : trace.lines()) options.trace(line);
    if (thrown) std::rethrow_exception(thrown);
    Progress progress = bridge ? bridge->progress() : discard->progress();
    if (failure) throw Error(failure->category, path, format, failure->cause + HowFar(progress), progress);
    return progress;
}

Progress Reader::Impl::ReadPath(const std::string& path, Visitor* visitor, const Options& options) const {
    mpp::host::OpenError error = mpp::host::OpenError::kNone;
    std::string message;
    StorageObject* file = mpp::host::OpenCompoundFile(path, &error, &message);
    return Run(file, mpp::host::OpenFailure(error, message), path, visitor, options);
}

Progress Reader::Impl::ReadBytes(std::span<const uint8_t> bytes, const std::string& name, Visitor* visitor,
                                 const Options& options) const {
    mpp::host::OpenError error = mpp::host::OpenError::kNone;
    std::string message;
    StorageObject* file =
        mpp::host::OpenCompoundBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), name, &error, &message);
    return Run(file, mpp::host::OpenFailure(error, message), name, visitor, options);
}

void Reader::Stream(const std::string& path, Visitor& visitor, const Options& options) const {
    impl_->ReadPath(path, &visitor, options);
}

void Reader::Stream(std::span<const uint8_t> bytes, const std::string& name, Visitor& visitor,
                    const Options& options) const {
    impl_->ReadBytes(bytes, name, &visitor, options);
}

Progress Reader::Discard(const std::string& path, const Options& options) const {
    return impl_->ReadPath(path, nullptr, options);
}

Progress Reader::Discard(std::span<const uint8_t> bytes, const std::string& name, const Options& options) const {
    return impl_->ReadBytes(bytes, name, nullptr, options);
}

Project Reader::Read(const std::string& path, const Options& options) const {
    Project project;
    Collector collector(&project);
    Stream(path, collector, options);
    return project;
}

Project Reader::Read(std::span<const uint8_t> bytes, const std::string& name, const Options& options) const {
    Project project;
    Collector collector(&project);
    Stream(bytes, name, collector, options);
    return project;
}

namespace {

const Reader& DefaultReader() {
    static const Reader reader;  // loaded on first use; a failure to load is thrown each time
    return reader;
}

}  // namespace

Project Read(const std::string& path, const Options& options) { return DefaultReader().Read(path, options); }
void Stream(const std::string& path, Visitor& visitor, const Options& options) {
    DefaultReader().Stream(path, visitor, options);
}

}  // namespace mppfilter
