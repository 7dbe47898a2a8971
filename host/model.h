// The document model: what the filter's output routines deliver, as sections of records of
// typed fields.
//
// ModelSink is an OutputSink that turns the calls into sections (key, name, columns) and
// records, and hands each to a DocumentConsumer as soon as it is complete: the section when its
// field list is closed, each record at its record break, the end of the section at its section
// break. A writer that consumes the stream holds one record at a time, however large the file;
// Document is the consumer that keeps everything, for callers that want the whole tables.
//
// Fields follow the record protocol: a field begins with SoRtn9 (a typed value, or none) or
// SoRtn103 and ends with SoRtn2 (13); what arrives in between (characters, runs, handed-over
// buffers, host strings, text attributes) belongs to it. An end without a begin is an empty
// field, so that later fields stay in their columns.
#ifndef MPP_HOST_MODEL_H
#define MPP_HOST_MODEL_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/charset.h"
#include "host/output.h"

namespace mpp::host {

// Field kind codes of SoRtn101 that decide how a typed value is read.
inline constexpr uint32_t kKindDate = 0x60689;       // first code: a day number
inline constexpr uint32_t kValueUnsigned = 0x10000;  // third codes: the value's width and form
inline constexpr uint32_t kValueSigned = 0x10001;
inline constexpr uint32_t kValueFloat = 0x10002;
inline constexpr uint32_t kValueDouble = 0x10004;
inline constexpr uint32_t kValueEmbedded = 0x10014;  // content follows as text, no scalar

// A calendar date, as its Julian day number.
struct Date {
    int64_t julian_day = 0;
    bool operator==(const Date&) const = default;
};

using TypedValue = std::variant<uint32_t, int32_t, float, double, Date>;

// A SoRtn141 text attribute (bold on around a summary task's name, off after it), with the
// position in the field's text where it was set.
struct TextAttribute {
    size_t at = 0;  // byte offset in Field::text
    uint32_t a = 0, b = 0, on = 0, d = 0;
};

struct Field {
    std::optional<TypedValue> value;  // the value SoRtn9 began the field with, if it had one
    size_t value_at = 0;              // byte offset in text where the value stands
    std::string text;                 // UTF-8: characters and host strings, in order
    bool embedded = false;            // begun as embedded content (notes)
    std::vector<TextAttribute> attributes;
};

struct Record {
    std::vector<Field> fields;
};

struct Column {
    std::string name;  // UTF-8
    uint32_t first = 0, second = 0, third = 0;
};

struct Section {
    size_t index = 0;  // 0 for the first section of the document
    std::string key;   // "summary", "tasks", "resources", "assignments"; "section<index>" otherwise
    std::string name;  // as announced, UTF-8
    std::vector<Column> columns;
    uint32_t date_origin = 0;  // Julian day of day number 0 (SoRtn99 84); 0 until announced
};

// Receives the model's stream. The references are valid during the call only.
class DocumentConsumer {
public:
    virtual ~DocumentConsumer();
    virtual void OnSectionBegin(const Section& /*section*/) {}
    // Every record, including records without fields (the filter's way of passing over a task
    // without a name, or an assignment whose task or resource is unknown).
    virtual void OnRecord(const Section& /*section*/, const Record& /*record*/) {}
    virtual void OnSectionEnd(const Section& /*section*/) {}
};

class ModelSink : public OutputSink {
public:
    explicit ModelSink(DocumentConsumer* consumer) : consumer_(consumer) {}

    // Answer 1 (pause) to every nth record break; 0: never pause.
    void set_pause_every(uint64_t n) { pause_every_ = n; }
    // Ends a section left open when the document stopped early (a fatal error). A record cut
    // short is dropped: only records that reached their break are delivered.
    void Finish();

    uint64_t record_breaks() const { return record_breaks_; }
    uint64_t pauses() const { return pauses_; }

    void Char(uint32_t c) override;
    void Special(uint32_t code) override;
    int32_t Break(uint32_t code) override;
    void Value(const void* value, const FieldDef* field) override;
    void FieldsEnd() override;
    void SectionBegin(uint32_t a, uint32_t b, uint32_t c) override;
    void Name(const std::u16string& text, uint32_t charset, uint64_t handle) override;
    void Charset(uint32_t charset) override;
    void HostString(uint32_t id) override;
    void Attribute(uint32_t attribute, uint32_t value, uint32_t a, uint32_t b) override;
    void FieldName(const std::u16string& name, uint64_t handle) override;
    void FieldKind(uint32_t first, uint32_t second, uint32_t third) override;
    void SectionName(const std::u16string& name, uint64_t handle) override;
    void FieldBegin() override;
    void Run(const uint16_t* chars, uint32_t count, uint32_t charset) override;
    void HandOver(const uint16_t* chars, uint32_t length, uint32_t charset) override;
    void TextAttribute(uint32_t a, uint32_t b, uint32_t on, uint32_t d) override;

private:
    // A name of SoRtn51 in UTF-8, decoded in the set it was registered with.
    std::string NameText(const std::u16string& units, uint64_t handle);
    void OpenField();
    void CloseField();
    void FlushText();
    void AnnounceSection();
    void EndSection();
    // Between the field list and the section break: where characters belong to fields.
    bool InRecords() const { return in_section_ && announced_; }

    DocumentConsumer* consumer_;
    uint64_t pause_every_ = 0;
    uint64_t record_breaks_ = 0;
    uint64_t pauses_ = 0;

    std::vector<uint32_t> name_charsets_;  // by handle - 1, as SoRtn51 registered them
    uint32_t charset_ = 0x14b00000;        // the set of SoRtn90, for SoRtn1 characters
    TextDecoder decoder_;

    bool in_section_ = false;
    bool announced_ = false;  // the current section was handed to the consumer
    size_t section_count_ = 0;
    Section section_;
    Record record_;
    bool field_open_ = false;
    Field field_;
};

// The whole document in memory: the simplest consumer, for callers that want the tables.
class Document : public DocumentConsumer {
public:
    struct Table {
        Section section;
        std::vector<Record> records;
        bool ended = false;  // its section break arrived
    };
    std::vector<Table> tables;

    const Table* Find(const std::string& key) const;

    void OnSectionBegin(const Section& section) override;
    void OnRecord(const Section& section, const Record& record) override;
    void OnSectionEnd(const Section& section) override;
};

// The key of a section announced under this name: the names of the host strings 79757 to 79760
// give "summary", "tasks", "resources" and "assignments"; other names give "".
std::string SectionKeyForName(const std::string& name);

// ---- Rendering: one cell per field, shared by every writer -------------------------------------

struct Cell {
    enum class Kind { kEmpty, kNumber, kText };
    Kind kind = Kind::kEmpty;
    std::string text;  // kNumber: a JSON number literal; kText: UTF-8
    bool operator==(const Cell&) const = default;
};

// A field that carries nothing is empty; a field that holds a typed number and nothing else is
// a number; anything else is text: the rendered value in its place among the field's
// characters ("8 hrs", "50%", "Yes", "2014-11-11").
Cell RenderCell(const Field& field);

// A typed value as text: integers in decimal, floats and doubles in the shortest form that
// reads back to the same value of their own precision, dates as YYYY-MM-DD; a value that is
// not a finite number as "NaN", "Infinity" or "-Infinity".
std::string RenderValue(const TypedValue& value);

// The civil date of a Julian day number, as YYYY-MM-DD (years before 1 or after 9999 keep
// their sign and digits).
std::string FormatJulianDay(int64_t julian_day);

}  // namespace mpp::host

#endif
