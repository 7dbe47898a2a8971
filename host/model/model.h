// The document model: what the filter's output routines deliver, as sections of records of
// typed fields.
//
// ModelSink is an OutputSink that turns the calls into sections (key, name, columns) and
// records, and hands each to a DocumentConsumer as soon as it is complete: the section when its
// field list is closed, each record at its record break, the end of the section at its section
// break. A writer that consumes the stream holds one record at a time, however large the file;
// Document is the consumer that keeps everything, for callers that want the whole tables.
//
// Beside the sections the filter delivers the document's properties, the number layouts their
// values refer to and the embedded items of the view storage, each as a tagged group (SO_GROUP_BEGIN …
// SO_GROUP_END) outside any record. The model hands each to the consumer when its group closes.
//
// Fields follow the record protocol: a field begins with SO_VALUE (a typed value, or none) or
// SO_FIELD_BEGIN and ends with SO_SPECIAL (13); what arrives in between (characters, runs, handed-over
// buffers, host strings, text attributes) belongs to it. An end without a begin is an empty
// field, so that later fields stay in their columns.
#ifndef MPP_HOST_MODEL_H
#define MPP_HOST_MODEL_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/services/charset.h"
#include "host/model/output.h"

namespace mpp::host {

// Field kind codes of SO_FIELD_KIND that decide how a typed value is read.
inline constexpr uint32_t kKindDate = 0x60689;       // first code: a day number
inline constexpr uint32_t kValueUnsigned = 0x10000;  // third codes: the value's width and form
inline constexpr uint32_t kValueSigned = 0x10001;
inline constexpr uint32_t kValueFloat = 0x10002;
inline constexpr uint32_t kValueDouble = 0x10004;
inline constexpr uint32_t kValueEmbedded = 0x10014;  // content follows as text, no scalar

// A calendar date, as its Julian day number, with the time of day a date-time carries
// (SO_ATTRIBUTE MPP_ATTR_TIME_OF_DAY after its day).
inline constexpr uint32_t kTenthsPerDay = 14400;  // tenths of a minute in a day
struct Date {
    int64_t julian_day = 0;
    int32_t tenths = -1;  // of a minute since midnight, 0 to 14,399; -1: a date without a time
    bool has_time() const { return tenths >= 0; }
    bool operator==(const Date&) const = default;
};

using TypedValue = std::variant<uint32_t, int32_t, float, double, Date>;

// A SO_TEXT_ATTRIBUTE text attribute (bold on around a summary task's name, off after it), with the
// position in the field's text where it was set.
struct TextAttribute {
    size_t at = 0;  // byte offset in Field::text
    uint32_t a = 0, b = 0, on = 0, d = 0;
};

// How a field's typed value and its characters make its text.
enum class ValueForm {
    kInText,         // the value's digits stand at value_at among the characters ("8 hrs")
    kShownNumber,    // the characters show the value ("£1.00"); typed writers write the number
    kShownText,      // the characters are the text ("1 min?"); the value is for comparing
    kShownQuantity,  // the characters show the value, a material's work in its label ("10 metre")
};

// What the filter marked a field as (SO_SPECIAL after the field's begin): the words that follow
// are no text.
enum class Mark : uint8_t {
    kNone,
    kMissing,  // MPP_SPECIAL_MISSING: the field has no value; "NA" (or a blank) follows
    kFlag,     // MPP_SPECIAL_FLAG: a yes/no flag; "Yes" or "No" follows
};

// (ModelSink empties a field for the next record member by member: a member added here is to be
// emptied there too.)
struct Field {
    std::optional<TypedValue> value;  // the value SO_VALUE began the field with, if it had one
    size_t value_at = 0;              // byte offset in text where the value stands
    ValueForm form = ValueForm::kInText;
    Mark mark = Mark::kNone;
    std::string text;       // UTF-8: characters and host strings, in order
    bool embedded = false;  // begun as embedded content (notes)
    std::vector<TextAttribute> attributes;
};

struct Record {
    std::vector<Field> fields;
};

struct Column {
    std::string name;  // UTF-8
    uint32_t first = 0, second = 0, third = 0;
    // The type of value the column holds (MPP_VALUE_TYPE_*), as its field definition declared
    // it (SO_ATTRIBUTE MPP_ATTR_VALUE_TYPE); 0 where it declared none.
    uint32_t value_type = 0;
    // The field kind declares dates: its values are day numbers (with their time of day).
    bool DeclaresDates() const { return first == kKindDate; }
};

struct Section {
    size_t index = 0;  // 0 for the first section of the document
    std::string key;   // "summary", "tasks", "resources", "assignments"; "section<index>" otherwise
    std::string name;  // as announced, UTF-8
    std::vector<Column> columns;
    uint32_t date_origin = 0;  // Julian day of day number 0 (SO_ATTRIBUTE 84); 0 until announced
};

// ---- Document properties, number layouts and embedded items ------------------------------------

// Group tags of SO_GROUP_BEGIN and SO_GROUP_END.
inline constexpr uint32_t kPropertyGroup = 0xA0010004;      // value: the property's tag
inline constexpr uint32_t kPropertyNameGroup = 0x201C0000;  // a user-defined property's own name
inline constexpr uint32_t kLayoutGroup = 0xA0100000;        // value: the layout's mask
inline constexpr uint32_t kItemGroup = 0xA00A0000;          // value: the embedded item's ID

// Masks of the number layouts (SO_TYPED_PREFIX names the one a value is written under).
inline constexpr uint32_t kIntegerLayout = 0xDFFFFFFF;  // integers, and elapsed times in minutes
inline constexpr uint32_t kDateLayout = 0xEFFFFFFF;     // days since the announced origin
inline constexpr uint32_t kRealLayout = 0xCFFFFFFF;

// Host strings a boolean property is written as.
inline constexpr uint32_t kHostStringYes = 65837;
inline constexpr uint32_t kHostStringNo = 65838;

// A moment in UTC, as property sets store their times: a civil day (Julian day number) and the
// time of day.
struct DateTime {
    int64_t julian_day = 0;
    int64_t milliseconds = 0;  // since midnight, 0 to 86,399,999
    bool operator==(const DateTime&) const = default;
};

// An amount of time in minutes (the total editing time).
struct Minutes {
    double value = 0;
    bool operator==(const Minutes&) const = default;
};

// What a property holds: nothing (an empty text, a zero date, a type the filter does not
// decode), text, a 32-bit integer, a real number, a boolean, a moment, an elapsed time, or the
// texts of a string vector.
using PropertyValue =
    std::variant<std::monostate, std::string, int32_t, double, bool, DateTime, Minutes, std::vector<std::string>>;

struct Property {
    uint32_t code = 0;          // host property code: 6 title, 4 author, 61 company …; 500 up user-defined
    uint32_t tag = 0;           // as the group was opened: the code for texts, else type × 65,536 + code
    std::string name;           // English name, the file's own name for a user-defined one, or "Property <code>"
    bool user_defined = false;  // it came with a name of its own
    PropertyValue value;
    uint32_t layout = 0;  // mask of the number layout its value was written under; 0: none
};

// A number layout the filter defined for the values that name its mask: the host format codes
// (SO_SPECIAL) and characters between them in order, and the limits it gives (SO_ATTRIBUTE 128 with the
// number after it). Kept for a host that formats numbers as the file's application does; the
// model's own rendering does not use them.
struct NumberLayout {
    struct Part {
        uint32_t code = 0;  // a format code, or 0 for text
        std::string text;   // UTF-8, when code is 0
    };
    struct Limit {
        uint32_t a = 0, b = 0, mask = 0;  // the attribute's arguments
        double value = 0;                 // the number that followed it
    };
    uint32_t mask = 0;
    std::vector<Part> parts;
    std::vector<Limit> limits;
};

// An embedded item of the view storage: the page set-up's headers (kind 0), footers (kind 1)
// and legends (kind 2).
struct EmbeddedItem {
    uint32_t id = 0;
    int kind = 2;                // SO_ITEM_KIND 14 before it: 0; 22: 1; none: 2
    std::vector<uint8_t> bytes;  // as stored in the file, when the host's converter passed them on
    std::string text;            // what the converter wrote, UTF-8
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
    // The filter sends every property and layout before its first section, and the embedded
    // items between the document summary and the tasks.
    virtual void OnProperty(const Property& /*property*/) {}
    virtual void OnNumberLayout(const NumberLayout& /*layout*/) {}
    virtual void OnItem(const EmbeddedItem& /*item*/) {}
};

class ModelSink : public OutputSink {
public:
    explicit ModelSink(DocumentConsumer* consumer) : consumer_(consumer) {}

    // Answer 1 (pause) to every nth record break; 0: never pause.
    void set_pause_every(uint64_t n) { pause_every_ = n; }
    // The bytes a host converter runs on (a note or an embedded item): kept with the embedded
    // item whose group is open, ignored otherwise.
    void ConvertedBytes(std::span<const uint8_t> bytes);
    // Ends a section left open when the document stopped early (a fatal error). A record cut
    // short is dropped: only records that reached their break are delivered, and likewise only
    // properties and items whose group closed.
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
    void GroupBegin(uint32_t tag, uint32_t value, const void* data) override;
    void GroupEnd(uint32_t tag, uint32_t value) override;
    void TypedPrefix(uint32_t mask) override;
    void TypedValue(uint32_t type, const void* value) override;
    void ItemKind(uint32_t kind, uint32_t count, const uint32_t* record21) override;

private:
    enum class GroupKind { kOther, kProperty, kPropertyName, kLayout, kItem };
    struct OpenGroup {
        uint32_t tag;
        GroupKind kind;
    };
    // The property whose group is open, as it builds up.
    struct PendingProperty {
        Property property;
        std::string text;  // its characters, UTF-8
        std::string name;  // its own name, UTF-8
        bool named = false;
        std::optional<PropertyValue> value;  // a typed value or a boolean
    };

    // The group that receives what arrives now: the innermost one the model reads. While one
    // of a kind is on the stack, its pending object (property_, layout_, item_) exists.
    GroupKind Receiver() const { return groups_.empty() ? GroupKind::kOther : InnermostReceiver(); }
    GroupKind InnermostReceiver() const;
    // Where text goes while that group is open; null when nothing takes it.
    std::string* GroupText();
    void AddGroupText(const uint16_t* units, size_t count, uint32_t charset);
    void FlushGroupText();
    void EndProperty();
    void EndItem();
    // Forgets the open groups and what they held.
    void DropGroups();

    // A name of SO_NAME in UTF-8, decoded in the set it was registered with.
    std::string NameText(const std::u16string& units, uint64_t handle);
    void OpenField();
    void CloseField();
    // Hands the record to the consumer, then empties it.
    void DeliverRecord();
    // Empties the record; its fields stay for the room of their texts.
    void ClearRecord();
    void FlushText();
    void AnnounceSection();
    void EndSection();
    // Between the field list and the section break: where characters belong to fields.
    bool InRecords() const { return in_section_ && announced_; }

    DocumentConsumer* consumer_;
    uint64_t pause_every_ = 0;
    uint64_t record_breaks_ = 0;
    uint64_t pauses_ = 0;

    std::vector<uint32_t> name_charsets_;  // by handle - 1, as SO_NAME registered them
    uint32_t charset_ = 0x14b00000;        // the set of SO_CHARSET, for SO_CHAR characters
    TextDecoder decoder_;

    bool in_section_ = false;
    bool announced_ = false;  // the current section was handed to the consumer
    size_t section_count_ = 0;
    Section section_;
    Record record_;
    bool field_open_ = false;
    Field* field_ = nullptr;  // while field_open_: the open field, the record's last
    // The fields of the record so far; record_.fields holds more when an earlier record had more,
    // kept to be emptied and reused.
    size_t fields_used_ = 0;

    std::vector<OpenGroup> groups_;
    TextDecoder group_decoder_;          // text of the open group, flushed into …
    std::string* group_text_ = nullptr;  // … the string it was added for
    uint32_t value_origin_ = 0;          // Julian day of a property date's day 0 (SO_ATTRIBUTE 84)
    std::optional<PendingProperty> property_;
    std::optional<NumberLayout> layout_;
    std::optional<EmbeddedItem> item_;
    int next_item_kind_ = 2;  // from SO_ITEM_KIND, for the next item group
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
    std::vector<Property> properties;
    std::vector<NumberLayout> layouts;
    std::vector<EmbeddedItem> items;

    const Table* Find(const std::string& key) const;
    // The first property of a code, or null.
    const Property* FindProperty(uint32_t code) const;

    void OnSectionBegin(const Section& section) override;
    void OnRecord(const Section& section, const Record& record) override;
    void OnSectionEnd(const Section& section) override;
    void OnProperty(const Property& property) override;
    void OnNumberLayout(const NumberLayout& layout) override;
    void OnItem(const EmbeddedItem& item) override;
};

// The key of a section announced under this name: the names of the host strings 79757 to 79760
// give "summary", "tasks", "resources" and "assignments"; other names give "".
std::string SectionKeyForName(const std::string& name);

// ---- Rendering: one cell per field, shared by every writer -------------------------------------

struct Cell {
    enum class Kind { kEmpty, kNumber, kText };
    Cell() = default;
    Cell(Kind k, std::string t, std::string s = {}) : kind(k), text(std::move(t)), shown(std::move(s)) {}
    Kind kind = Kind::kEmpty;
    std::string text;   // kNumber: a JSON number literal; kText: UTF-8
    std::string shown;  // kNumber: how a writer of text shows it when not as text ("£1.00")
    bool operator==(const Cell&) const = default;
};

// What a writer of text writes for a cell: the shown form of a number that has one, else its
// text ("" for an empty cell).
const std::string& CellText(const Cell& cell);

// A field that carries nothing is empty, and so is one whose text holds only spaces (the file's
// way of writing an empty text); a field that holds a typed number and nothing else is a
// number, and so is one whose characters only show its number (money: the number, shown as
// "£1.00"); anything else is text: the rendered value in its place among the field's
// characters ("8 hrs", "50%", "Yes", "2014-11-11"), or the characters alone where they show
// the value in a form of their own ("1 min", "2 edays?").
Cell RenderCell(const Field& field);
// The same into the buffers of a cell already made (its text and shown form are replaced), so
// that a writer that renders record after record reuses their room; returns the cell's kind.
Cell::Kind RenderCell(const Field& field, std::string* text, std::string* shown);

// ---- Typing: one type per field, decided here for every writer ----------------------------------

enum class FieldType : uint8_t { kEmpty, kMissing, kInteger, kReal, kText, kDateTime, kDuration, kFlag };

// A duration as shown and its length in hours.
struct DurationValue {
    double amount = 0;      // 8 of "8 hrs?", 2 of "2 edays"
    std::string_view unit;  // as shown ("hrs", "Mins", "days"), in the field's text
    double hours = 0;
    bool estimated = false;  // shown with "?"
    bool elapsed = false;    // an elapsed unit ("e…")
};

// A field's type and typed value.
struct TypedField {
    FieldType type = FieldType::kEmpty;
    int64_t integer = 0;     // kInteger
    double real = 0;         // kReal, and a kInteger's value as a double
    Date date;               // kDateTime
    DurationValue duration;  // kDuration: its unit points into the field's text
    bool flag = false;       // kFlag: "Yes"
};

// The type of a field, from what the filter sent and how it marked it, never from how its text
// reads:
//   kMissing   marked missing (whatever its word: "NA", a blank)
//   kFlag      marked a flag; set when its word is "Yes"
//   kEmpty     nothing, or only spaces, and no value
//   kText      characters without a value, and a value whose characters say more than it does
//              (shown in a form of their own that is no duration)
//   kDateTime  a date's value, with the time of day when it came with one
//   kDuration  a value shown as a duration ("2 days?", "1 min", "8 hrs"): its amount and unit
//              as shown, its hours the value itself (the filter sends durations, work and slack
//              in hours of the project's own working day, week and month), minutes shown after
//              a value ("2.5 Mins") in sixtieths of an hour
//   kInteger   a whole value of an integer column, also decorated ("50%")
//   kReal      any other number, also decorated or shown ("£1.00": 1.0)
// A field without marks (a host that did not ask for them) is typed by the same rules: its
// "NA", "Yes" and "No" are texts.
TypedField TypeOf(const Field& field);

// A typed value as text: integers in decimal, floats and doubles in the shortest form that
// reads back to the same value of their own precision, dates as YYYY-MM-DD and date-times as
// YYYY-MM-DDTHH:MM (":SS" after it when the seconds are not 0); a value that is not a finite
// number as "NaN", "Infinity" or "-Infinity".
std::string RenderValue(const TypedValue& value);
// The same, appended to *out.
void AppendValue(std::string* out, const TypedValue& value);
// A value among a field's characters as Microsoft Project shows it ("2 hrs", "12.5%"):
// floats and doubles with at most two decimals, without trailing zeros or an exponent; other
// values as AppendValue writes them. The field's typed value keeps every digit.
void AppendShownValue(std::string* out, const TypedValue& value);

// The civil date of a Julian day number (proleptic Gregorian).
struct CivilDay {
    int64_t year = 0;
    unsigned month = 0, day = 0;
};
CivilDay CivilFromJulianDay(int64_t julian_day);

// The civil date of a Julian day number, as YYYY-MM-DD (years before 1 or after 9999 keep
// their sign and digits).
std::string FormatJulianDay(int64_t julian_day);

// A moment as an ISO 8601 date-time in UTC: YYYY-MM-DDTHH:MM:SSZ, with .mmm when it has
// milliseconds.
std::string FormatDateTime(const DateTime& moment);

// A property's value as text, for writers without types of their own: "" for nothing, text as
// it is, numbers as RenderValue writes them, booleans as the host strings "Yes" and "No",
// moments by FormatDateTime, the texts of a vector joined by "; ".
std::string RenderPropertyValue(const PropertyValue& value);

}  // namespace mpp::host

#endif
