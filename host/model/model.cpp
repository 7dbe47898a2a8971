#include "host/model/model.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "host/model/properties.h"
#include "host/services/strings.h"
#include "mpp/output.h"
#include "mpp/units.h"

namespace mpp::host {

DocumentConsumer::~DocumentConsumer() = default;

namespace {

constexpr uint32_t kSectionNameIds[] = {79757, 79758, 79759, 79760, 80500, 80501, 80502, 80390, 80391, 80392, 80393};
constexpr const char* kSectionKeys[] = {"summary",   "tasks",          "resources",           "assignments",
                                        "calendars", "calendar_hours", "calendar_exceptions", "project",
                                        "links",     "fields",         "lookup_values"};

template <typename T>
T Load(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Numbers in decimal; floats and doubles in the shortest form that reads back to the same value.
template <typename T>
void AppendNumber(std::string* out, T v) {
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(v)) {
            out->append(std::isnan(v) ? "NaN" : v > 0 ? "Infinity" : "-Infinity");
            return;
        }
    }
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, v);
    out->append(buf, result.ptr);
}

template <typename T>
std::string Shortest(T v) {
    std::string text;
    AppendNumber(&text, v);
    return text;
}

// A Julian day as YYYY-MM-DD.
void AppendJulianDay(std::string* out, int64_t julian_day) {
    const CivilDay civil = CivilFromJulianDay(julian_day);
    if (civil.year < 0 || civil.year > 9999) {
        // Years outside four digits keep their sign and digits.
        char buf[80];
        const int n = std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(civil.year),
                                    civil.month, civil.day);
        out->append(buf, static_cast<size_t>(n));
        return;
    }
    const auto digit = [](uint64_t n) { return static_cast<char>('0' + n % 10); };
    const auto year = static_cast<uint64_t>(civil.year);
    const char text[10] = {digit(year / 1000),
                           digit(year / 100),
                           digit(year / 10),
                           digit(year),
                           '-',
                           digit(civil.month / 10),
                           digit(civil.month),
                           '-',
                           digit(civil.day / 10),
                           digit(civil.day)};
    out->append(text, sizeof text);
}

// A date as YYYY-MM-DD, and a date-time's time of day after it: THH:MM, then :SS when a tenth of
// a minute gives seconds.
void AppendDate(std::string* out, const Date& date) {
    AppendJulianDay(out, date.julian_day);
    if (!date.has_time()) return;
    const auto tenths = static_cast<uint32_t>(date.tenths);
    const uint32_t hour = tenths / 600, minute = tenths / 10 % 60, second = tenths % 10 * 6;
    const auto digit = [](uint32_t n) { return static_cast<char>('0' + n % 10); };
    const char time[9] = {'T', digit(hour / 10),   digit(hour),  ':', digit(minute / 10), digit(minute),
                          ':', digit(second / 10), digit(second)};
    out->append(time, second != 0 ? 9 : 6);
}

// A text of spaces alone (or none): the file's empty text.
bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

bool IsFiniteNumber(const TypedValue& value) {
    if (const auto* f = std::get_if<float>(&value)) return std::isfinite(*f);
    if (const auto* d = std::get_if<double>(&value)) return std::isfinite(*d);
    return !std::holds_alternative<Date>(value);
}

}  // namespace

std::string SectionKeyForName(const std::string& name) {
    for (size_t i = 0; i < std::size(kSectionNameIds); ++i)
        if (name == HostStringUtf8(kSectionNameIds[i])) return kSectionKeys[i];
    return "";
}

// ---- ModelSink ---------------------------------------------------------------------------------

std::string ModelSink::NameText(const std::u16string& units, uint64_t handle) {
    const uint32_t charset = handle != 0 && handle <= name_charsets_.size() ? name_charsets_[handle - 1]
                                                                            : MPP_CHARSET_UTF16;
    TextDecoder decoder;
    decoder.Add(reinterpret_cast<const uint16_t*>(units.data()), units.size(), charset);
    std::string text;
    decoder.Flush(&text);
    return text;
}

void ModelSink::Name(const std::u16string&, uint32_t charset, uint64_t handle) {
    if (handle == 0) return;
    if (name_charsets_.size() < handle) name_charsets_.resize(handle, MPP_CHARSET_UTF16);
    name_charsets_[handle - 1] = charset;
}

void ModelSink::SectionBegin(uint32_t, uint32_t, uint32_t) {
    // Groups belong between sections: one still open now never closes, and must not take the
    // section's text.
    DropGroups();
    if (in_section_) EndSection();
    section_ = Section{};
    section_.index = section_count_++;
    section_.key = "section" + std::to_string(section_.index);
    in_section_ = true;
    announced_ = false;
    ClearRecord();
    field_open_ = false;
}

void ModelSink::SectionName(const std::u16string& name, uint64_t handle) {
    if (!in_section_ || announced_) return;
    section_.name = NameText(name, handle);
    std::string key = SectionKeyForName(section_.name);
    if (!key.empty()) section_.key = std::move(key);
}

void ModelSink::FieldName(const std::u16string& name, uint64_t handle) {
    if (!in_section_ || announced_) return;
    Column column;
    column.name = NameText(name, handle);
    section_.columns.push_back(std::move(column));
}

void ModelSink::FieldKind(uint32_t first, uint32_t second, uint32_t third) {
    if (!in_section_ || announced_ || section_.columns.empty()) return;
    Column& column = section_.columns.back();
    column.first = first;
    column.second = second;
    column.third = third;
}

void ModelSink::FieldsEnd() {
    if (in_section_ && !announced_) AnnounceSection();
}

void ModelSink::Attribute(uint32_t attribute, uint32_t value, uint32_t a, uint32_t b) {
    if (attribute == MPP_ATTR_NUMBER_LAYOUT && Receiver() == GroupKind::kLayout) {
        layout_->limits.push_back({value, a, b, 0});
        return;
    }
    if (attribute == MPP_ATTR_VALUE_TYPE) {
        // Inside a field definition: the type of the column just named.
        if (in_section_ && !announced_ && !section_.columns.empty()) section_.columns.back().value_type = value;
        return;
    }
    if (attribute == MPP_ATTR_TIME_OF_DAY) {
        // The time of the date the open field began with; a time past the day's end is none.
        if (!InRecords() || !field_open_ || !field_->value || value >= kTenthsPerDay) return;
        if (auto* date = std::get_if<Date>(&*field_->value)) date->tenths = static_cast<int32_t>(value);
        return;
    }
    if (attribute != MPP_ATTR_DATE_ORIGIN) return;
    // Property dates count from their own origin (1601-01-01), announced outside the sections.
    if (in_section_ && property_ == std::nullopt)
        section_.date_origin = value;
    else
        value_origin_ = value;
}

void ModelSink::AnnounceSection() {
    announced_ = true;
    consumer_->OnSectionBegin(section_);
}

void ModelSink::OpenField() {
    if (!announced_) AnnounceSection();
    if (fields_used_ < record_.fields.size()) {
        // The field in this place in an earlier record, emptied, with the room of its text.
        Field& field = record_.fields[fields_used_];
        field.value.reset();
        field.value_at = 0;
        field.form = ValueForm::kInText;
        field.mark = Mark::kNone;
        field.text.clear();
        field.embedded = false;
        field.attributes.clear();
        field_ = &field;
    } else {
        field_ = &record_.fields.emplace_back();
    }
    ++fields_used_;
    field_open_ = true;
}

void ModelSink::FlushText() { decoder_.Flush(&field_->text); }

void ModelSink::CloseField() {
    FlushText();
    field_open_ = false;
}

void ModelSink::DeliverRecord() {
    if (!announced_) AnnounceSection();
    record_.fields.resize(fields_used_);
    consumer_->OnRecord(section_, record_);
    ClearRecord();
}

void ModelSink::ClearRecord() { fields_used_ = 0; }

void ModelSink::FieldBegin() {
    if (!in_section_) return;
    if (field_open_) CloseField();
    OpenField();
}

void ModelSink::Value(const void* value, const FieldDef*) {
    if (!in_section_) return;
    if (!field_open_) OpenField();
    // The field's position in the record, not the session's: a field ended without a begin
    // still takes its column here.
    const size_t index = fields_used_ - 1;
    if (index >= section_.columns.size()) return;
    const Column& column = section_.columns[index];
    if (column.third == kValueEmbedded) field_->embedded = true;
    if (value == nullptr) return;

    std::optional<mpp::host::TypedValue> typed;
    switch (column.third) {
        case kValueUnsigned: typed = Load<uint32_t>(value); break;
        case kValueSigned: typed = Load<int32_t>(value); break;
        case kValueFloat: typed = Load<float>(value); break;
        case kValueDouble: typed = Load<double>(value); break;
        default: return;  // no scalar behind the pointer
    }
    if (column.DeclaresDates() && section_.date_origin != 0) {
        const int64_t day = std::holds_alternative<uint32_t>(*typed)  ? int64_t{std::get<uint32_t>(*typed)}
                            : std::holds_alternative<int32_t>(*typed) ? int64_t{std::get<int32_t>(*typed)}
                                                                      : int64_t{-1};
        if (day >= 0) typed = Date{int64_t{section_.date_origin} + day};
    }
    FlushText();
    if (!field_->value) {
        field_->value = typed;
        field_->value_at = field_->text.size();
    } else {
        // A second value in one field stays in its place, as text.
        AppendShownValue(&field_->text, *typed);
    }
}

void ModelSink::Char(uint32_t c) {
    if (Receiver() != GroupKind::kOther) {
        const uint16_t unit = static_cast<uint16_t>(c);
        AddGroupText(&unit, 1, charset_);
        return;
    }
    if (!InRecords()) return;
    if (!field_open_) OpenField();
    decoder_.AddTo(&field_->text, c, charset_);
}

void ModelSink::Run(const uint16_t* chars, uint32_t count, uint32_t charset) {
    if (chars == nullptr) return;
    if (Receiver() != GroupKind::kOther) {
        AddGroupText(chars, count, charset);
        return;
    }
    if (!InRecords()) return;
    if (!field_open_) OpenField();
    decoder_.AddTo(&field_->text, chars, count, charset);
}

void ModelSink::HandOver(const uint16_t* chars, uint32_t length, uint32_t charset) { Run(chars, length, charset); }

void ModelSink::HostString(uint32_t id) {
    if (Receiver() == GroupKind::kProperty) {
        if (id == kHostStringYes || id == kHostStringNo) {
            property_->value = id == kHostStringYes;
        } else {
            FlushGroupText();
            property_->text += HostStringUtf8(id);
        }
        return;
    }
    if (!InRecords()) return;
    if (!field_open_) OpenField();
    FlushText();
    field_->text += HostStringUtf8(id);
}

void ModelSink::Charset(uint32_t charset) { charset_ = charset; }

void ModelSink::TextAttribute(uint32_t a, uint32_t b, uint32_t on, uint32_t d) {
    if (!in_section_ || !field_open_) return;
    FlushText();
    field_->attributes.push_back({field_->text.size(), a, b, on, d});
}

void ModelSink::Special(uint32_t code) {
    if (Receiver() == GroupKind::kLayout) {
        FlushGroupText();
        layout_->parts.push_back({code, {}});
        return;
    }
    if (!InRecords()) return;
    if ((code == MPP_SPECIAL_SHOWN_NUMBER || code == MPP_SPECIAL_SHOWN_TEXT || code == MPP_SPECIAL_SHOWN_QUANTITY) &&
        field_open_ && field_->value) {
        // What follows shows the value; what came before it stays.
        FlushText();
        field_->form = code == MPP_SPECIAL_SHOWN_NUMBER ? ValueForm::kShownNumber
                       : code == MPP_SPECIAL_SHOWN_TEXT ? ValueForm::kShownText
                                                        : ValueForm::kShownQuantity;
        return;
    }
    if ((code == MPP_SPECIAL_MISSING || code == MPP_SPECIAL_FLAG) && field_open_) {
        field_->mark = code == MPP_SPECIAL_MISSING ? Mark::kMissing : Mark::kFlag;
        return;
    }
    if (code != MPP_SPECIAL_END_FIELD) return;
    if (!field_open_) OpenField();  // an end without a begin: the field holds nothing
    CloseField();
}

int32_t ModelSink::Break(uint32_t code) {
    if (code == MPP_BREAK_RECORD) {
        ++record_breaks_;
        if (in_section_) {
            if (field_open_) CloseField();
            DeliverRecord();
        }
        if (pause_every_ != 0 && record_breaks_ % pause_every_ == 0) {
            ++pauses_;
            return MPP_BREAK_ANSWER_PAUSE;
        }
        return 0;
    }
    if ((code == MPP_BREAK_SECTION || code == MPP_BREAK_DOCUMENT) && in_section_) {
        // Fields that never got their record break are still the section's last record.
        if (field_open_) CloseField();
        if (fields_used_ != 0) DeliverRecord();
        EndSection();
    }
    return 0;
}

void ModelSink::EndSection() {
    if (!announced_) AnnounceSection();
    consumer_->OnSectionEnd(section_);
    in_section_ = false;
    announced_ = false;
    ClearRecord();
    field_open_ = false;
}

void ModelSink::DropGroups() {
    groups_.clear();
    property_.reset();
    layout_.reset();
    item_.reset();
    std::string lost;
    group_decoder_.Flush(&lost);
    group_text_ = nullptr;
}

void ModelSink::Finish() {
    DropGroups();
    if (!in_section_) return;
    ClearRecord();
    field_open_ = false;
    std::string dropped;
    decoder_.Flush(&dropped);
    EndSection();
}

// ---- Property, layout and item groups ----------------------------------------------------------

ModelSink::GroupKind ModelSink::InnermostReceiver() const {
    for (auto it = groups_.rbegin(); it != groups_.rend(); ++it)
        if (it->kind != GroupKind::kOther) return it->kind;
    return GroupKind::kOther;
}

std::string* ModelSink::GroupText() {
    switch (Receiver()) {
        case GroupKind::kProperty: return &property_->text;
        case GroupKind::kPropertyName: return &property_->name;
        case GroupKind::kItem: return &item_->text;
        case GroupKind::kLayout:
            // Characters between the format codes are a part of their own.
            if (layout_->parts.empty() || layout_->parts.back().code != 0) layout_->parts.push_back({0, {}});
            return &layout_->parts.back().text;
        case GroupKind::kOther: break;
    }
    return nullptr;
}

void ModelSink::AddGroupText(const uint16_t* units, size_t count, uint32_t charset) {
    if (count == 0) return;
    std::string* target = GroupText();
    if (target != group_text_) {
        FlushGroupText();
        group_text_ = target;
    }
    group_decoder_.Add(units, count, charset);
}

void ModelSink::FlushGroupText() {
    if (group_text_ != nullptr) group_decoder_.Flush(group_text_);
    group_text_ = nullptr;
}

void ModelSink::GroupBegin(uint32_t tag, uint32_t value, const void* data) {
    FlushGroupText();
    GroupKind kind = GroupKind::kOther;
    switch (tag) {
        case kPropertyGroup: {
            // A property opened inside another one ends it: what it held so far is delivered,
            // and its groups are no longer open.
            if (property_) EndProperty();
            std::erase_if(groups_, [](const OpenGroup& g) {
                return g.kind == GroupKind::kProperty || g.kind == GroupKind::kPropertyName;
            });
            kind = GroupKind::kProperty;
            property_.emplace(PendingProperty{});
            property_->property.tag = value;
            // The code comes with the group; without it the tag's low half is the code.
            uint32_t code = value & 0xFFFF;
            if (data != nullptr) std::memcpy(&code, data, sizeof code);
            property_->property.code = code;
            break;
        }
        case kPropertyNameGroup:
            if (!property_) break;
            kind = GroupKind::kPropertyName;
            property_->named = true;
            break;
        case kLayoutGroup:
            kind = GroupKind::kLayout;
            layout_.emplace();
            layout_->mask = value;
            break;
        case kItemGroup:
            kind = GroupKind::kItem;
            item_.emplace();
            item_->id = value;
            item_->kind = next_item_kind_;
            next_item_kind_ = 2;
            break;
        default: break;
    }
    // A layout or an item opened while one of its kind is open replaces it: only the groups
    // that close are delivered.
    if (kind == GroupKind::kLayout || kind == GroupKind::kItem)
        std::erase_if(groups_, [&](const OpenGroup& g) { return g.kind == kind; });
    groups_.push_back({tag, kind});
}

void ModelSink::GroupEnd(uint32_t tag, uint32_t) {
    FlushGroupText();
    // The innermost group of the tag closes, with any left open inside it. The value is not
    // compared: a name group closes with 0xFFFFFFFF.
    auto it = std::find_if(groups_.rbegin(), groups_.rend(), [&](const OpenGroup& g) { return g.tag == tag; });
    if (it == groups_.rend()) return;
    const size_t at = static_cast<size_t>(groups_.rend() - it) - 1;
    while (groups_.size() > at) {
        const GroupKind kind = groups_.back().kind;
        groups_.pop_back();
        if (kind == GroupKind::kProperty) {
            EndProperty();
        } else if (kind == GroupKind::kLayout && layout_) {
            consumer_->OnNumberLayout(*layout_);
            layout_.reset();
        } else if (kind == GroupKind::kItem) {
            EndItem();
        }
    }
}

void ModelSink::TypedPrefix(uint32_t mask) {
    if (Receiver() == GroupKind::kProperty) property_->property.layout = mask;
}

void ModelSink::TypedValue(uint32_t type, const void* value) {
    if (value == nullptr) return;
    const GroupKind receiver = Receiver();
    if (receiver == GroupKind::kLayout) {
        // The number after a limit attribute.
        if (type == 4 && !layout_->limits.empty()) layout_->limits.back().value = Load<double>(value);
        return;
    }
    if (receiver != GroupKind::kProperty) return;
    PendingProperty& p = *property_;
    if (type == 1) {
        // Every integer property is a signed 32-bit one in the file.
        p.value = Load<int32_t>(value);
        return;
    }
    if (type != 4) return;
    const double number = Load<double>(value);
    if (p.property.layout == kIntegerLayout) {
        p.value = Minutes{number};  // a real number under the integer layout: an elapsed time
        return;
    }
    // Days from the announced origin; a day count no calendar holds stays a number.
    if (p.property.layout == kDateLayout && value_origin_ != 0 && std::isfinite(number) && std::fabs(number) < 1e9) {
        double whole = std::floor(number);
        int64_t milliseconds = std::llround((number - whole) * 86400000.0);
        int64_t day = int64_t{value_origin_} + static_cast<int64_t>(whole);
        if (milliseconds >= 86400000) {
            milliseconds -= 86400000;
            ++day;
        }
        p.value = DateTime{day, milliseconds};
        return;
    }
    p.value = number;
}

void ModelSink::ItemKind(uint32_t kind, uint32_t, const uint32_t*) {
    next_item_kind_ = kind == 14 ? 0 : kind == 22 ? 1 : 2;
}

void ModelSink::ConvertedBytes(std::span<const uint8_t> bytes) {
    if (item_) item_->bytes.assign(bytes.begin(), bytes.end());
}

void ModelSink::EndProperty() {
    if (!property_) return;
    FlushGroupText();
    PendingProperty p = std::move(*property_);
    property_.reset();
    Property& property = p.property;
    property.user_defined = p.named && !p.name.empty();
    property.name = PropertyName(property.code, property.user_defined ? p.name : std::string());
    constexpr uint32_t kTypeStringVector = 0x101E;
    if (p.value) {
        property.value = std::move(*p.value);
    } else if (property.tag >> 16 == kTypeStringVector) {
        // The elements, as the filter separates them with the character 0x0E.
        std::vector<std::string> texts;
        size_t from = 0;
        for (size_t at; (at = p.text.find('\x0E', from)) != std::string::npos; from = at + 1)
            texts.push_back(p.text.substr(from, at - from));
        texts.push_back(p.text.substr(from));
        if (p.text.empty()) texts.clear();
        property.value = std::move(texts);
    } else if (!p.text.empty()) {
        property.value = std::move(p.text);
    }
    consumer_->OnProperty(property);
}

void ModelSink::EndItem() {
    if (!item_) return;
    consumer_->OnItem(*item_);
    item_.reset();
}

// ---- Document ----------------------------------------------------------------------------------

const Document::Table* Document::Find(const std::string& key) const {
    for (const Table& t : tables)
        if (t.section.key == key) return &t;
    return nullptr;
}

const Property* Document::FindProperty(uint32_t code) const {
    for (const Property& p : properties)
        if (p.code == code) return &p;
    return nullptr;
}

void Document::OnSectionBegin(const Section& section) { tables.push_back({section, {}, false}); }
void Document::OnProperty(const Property& property) { properties.push_back(property); }
void Document::OnNumberLayout(const NumberLayout& layout) { layouts.push_back(layout); }
void Document::OnItem(const EmbeddedItem& item) { items.push_back(item); }

void Document::OnRecord(const Section&, const Record& record) {
    if (!tables.empty()) tables.back().records.push_back(record);
}

void Document::OnSectionEnd(const Section& section) {
    if (tables.empty()) return;
    tables.back().section = section;  // with what was announced after its field list
    tables.back().ended = true;
}

// ---- Rendering ---------------------------------------------------------------------------------

CivilDay CivilFromJulianDay(int64_t julian_day) {
    // Days since 1970-01-01 (Julian day 2,440,588), then the civil calendar by eras of 400 years.
    int64_t z = julian_day - 2440588 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {year, static_cast<unsigned>(month), static_cast<unsigned>(day)};
}

std::string FormatJulianDay(int64_t julian_day) {
    std::string text;
    AppendJulianDay(&text, julian_day);
    return text;
}

std::string FormatDateTime(const DateTime& moment) {
    int64_t ms = moment.milliseconds;
    char time[32];
    std::snprintf(time, sizeof time, "T%02u:%02u:%02u", static_cast<unsigned>(ms / 3600000 % 24),
                  static_cast<unsigned>(ms / 60000 % 60), static_cast<unsigned>(ms / 1000 % 60));
    std::string text = FormatJulianDay(moment.julian_day) + time;
    if (ms % 1000 != 0) {
        std::snprintf(time, sizeof time, ".%03u", static_cast<unsigned>(ms % 1000));
        text += time;
    }
    return text + "Z";
}

std::string RenderPropertyValue(const PropertyValue& value) {
    struct Render {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(int32_t n) const { return std::to_string(n); }
        std::string operator()(double d) const { return Shortest(d); }
        std::string operator()(bool b) const { return HostStringUtf8(b ? kHostStringYes : kHostStringNo); }
        std::string operator()(const DateTime& moment) const { return FormatDateTime(moment); }
        std::string operator()(Minutes minutes) const { return Shortest(minutes.value); }
        std::string operator()(const std::vector<std::string>& texts) const {
            std::string joined;
            for (size_t i = 0; i < texts.size(); ++i) joined += (i == 0 ? "" : "; ") + texts[i];
            return joined;
        }
    };
    return std::visit(Render{}, value);
}

void AppendValue(std::string* out, const TypedValue& value) {
    std::visit(
        [out](auto v) {
            if constexpr (std::is_same_v<decltype(v), Date>)
                AppendDate(out, v);
            else
                AppendNumber(out, v);
        },
        value);
}

namespace {

// Microsoft Project shows numbers with two decimals.
constexpr int kShownDecimals = 2;

void AppendShownNumber(std::string* out, double v) {
    if (!std::isfinite(v)) {
        AppendNumber(out, v);
        return;
    }
    // Room for the 309 digits of the largest double, its sign, point and decimals.
    char buf[330];
    const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, kShownDecimals);
    const char* end = result.ptr;
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
    // A value that rounds to zero has no sign.
    if (end - buf == 2 && buf[0] == '-' && buf[1] == '0') {
        out->push_back('0');
        return;
    }
    out->append(buf, static_cast<size_t>(end - buf));
}

}  // namespace

void AppendShownValue(std::string* out, const TypedValue& value) {
    if (const auto* f = std::get_if<float>(&value))
        AppendShownNumber(out, *f);
    else if (const auto* d = std::get_if<double>(&value))
        AppendShownNumber(out, *d);
    else
        AppendValue(out, value);
}

std::string RenderValue(const TypedValue& value) {
    std::string text;
    AppendValue(&text, value);
    return text;
}

const std::string& CellText(const Cell& cell) {
    return cell.kind == Cell::Kind::kNumber && !cell.shown.empty() ? cell.shown : cell.text;
}

Cell::Kind RenderCell(const Field& field, std::string* text, std::string* shown) {
    text->clear();
    shown->clear();
    // Only spaces: the file's empty text (" " for no predecessors, no notes, …).
    const auto characters = [&] {
        if (Blank(field.text)) return Cell::Kind::kEmpty;
        text->assign(field.text);
        return Cell::Kind::kText;
    };
    if (!field.value) return characters();
    if (field.form == ValueForm::kShownNumber && IsFiniteNumber(*field.value)) {
        AppendValue(text, *field.value);
        shown->assign(field.text);
        return Cell::Kind::kNumber;
    }
    // A material's work without a label is its quantity alone ("1,000"): a number, as shown.
    if (field.form == ValueForm::kShownQuantity && IsFiniteNumber(*field.value) &&
        field.text.find(' ') == std::string::npos) {
        AppendShownValue(text, *field.value);
        shown->assign(field.text);
        return Cell::Kind::kNumber;
    }
    if (field.form != ValueForm::kInText) return characters();
    if (field.text.empty() && IsFiniteNumber(*field.value)) {
        AppendValue(text, *field.value);
        return Cell::Kind::kNumber;
    }
    const size_t at = std::min(field.value_at, field.text.size());
    text->append(field.text, 0, at);
    AppendShownValue(text, *field.value);
    text->append(field.text, at);
    return Cell::Kind::kText;
}

// ---- Typing ------------------------------------------------------------------------------------

namespace {

// The units a duration, work or delay is shown in are the filter's (mpp/units.h). Those of a
// fixed length have their hours there; the project's working days, weeks and months have the
// length of the project's own, which only the filter knows: a field shows one in a form of its
// own, its value in hours.
struct DurationUnit {
    std::string_view text;
    double hours;  // 0: as long as the project says
    bool elapsed;
};

// The words of every time unit, without the space before them.
constexpr size_t kUnitWords =
    2 * static_cast<size_t>(std::count_if(std::begin(kMppUnits), std::end(kMppUnits),
                                          [](const MppUnit& unit) { return unit.span != MPP_SPAN_PERCENT; }));
constexpr std::array<DurationUnit, kUnitWords> UnitWords() {
    std::array<DurationUnit, kUnitWords> words{};
    size_t n = 0;
    for (const MppUnit& unit : kMppUnits) {
        if (unit.span == MPP_SPAN_PERCENT) continue;
        const double hours = unit.span == MPP_SPAN_FIXED ? unit.tenths / 600.0 : 0;
        for (std::string_view word : {std::string_view(unit.one), std::string_view(unit.many)})
            words[n++] = {word.substr(1), hours, unit.elapsed != 0};
    }
    return words;
}
constexpr std::array<DurationUnit, kUnitWords> kDurationUnits = UnitWords();

// The letters the units begin with.
constexpr std::string_view kUnitInitials = "mhdwe";
static_assert(std::all_of(kDurationUnits.begin(), kDurationUnits.end(), [](const DurationUnit& unit) {
    return !unit.text.empty() && kUnitInitials.find(unit.text.front()) != std::string_view::npos;
}));

// The units are ASCII: letters compare without the locale's case tables.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// The unit `after` a number names (" hrs", " edays?", "d"), with its estimate mark; null when it
// names none (a percent sign, "/hr").
const DurationUnit* UnitAfter(std::string_view after, DurationValue* duration) {
    duration->estimated = false;
    if (!after.empty() && after.back() == '?') {
        duration->estimated = true;
        after.remove_suffix(1);
    }
    if (!after.empty() && after.front() == ' ') after.remove_prefix(1);
    // Most texts after a number ("%", "/hr") begin with no unit's letter.
    if (after.empty() || kUnitInitials.find(AsciiLower(after.front())) == std::string_view::npos) return nullptr;
    for (const DurationUnit& unit : kDurationUnits) {
        if (!SameLetters(after, unit.text)) continue;
        duration->unit = after;
        duration->elapsed = unit.elapsed;
        return &unit;
    }
    return nullptr;
}

struct NumberOf {
    bool whole = false;  // an integer column's value
    int64_t integer = 0;
    double real = 0;
};

NumberOf Number(const TypedValue& value) {
    if (const auto* u = std::get_if<uint32_t>(&value)) return {true, *u, static_cast<double>(*u)};
    if (const auto* i = std::get_if<int32_t>(&value)) return {true, *i, static_cast<double>(*i)};
    if (const auto* f = std::get_if<float>(&value)) return {false, 0, static_cast<double>(*f)};
    return {false, 0, std::get<double>(value)};
}

bool IsYes(std::string_view word) { return word == "Yes"; }

}  // namespace

TypedField TypeOf(const Field& field) {
    TypedField typed;
    switch (field.mark) {
        case Mark::kMissing: typed.type = FieldType::kMissing; return typed;
        case Mark::kFlag:
            typed.type = FieldType::kFlag;
            typed.flag = IsYes(field.text);
            return typed;
        case Mark::kNone: break;
    }
    if (!field.value) {
        typed.type = Blank(field.text) ? FieldType::kEmpty : FieldType::kText;
        return typed;
    }
    if (const auto* date = std::get_if<Date>(&*field.value)) {
        typed.type = FieldType::kDateTime;
        typed.date = *date;
        return typed;
    }
    const NumberOf number = Number(*field.value);
    if (field.form == ValueForm::kShownQuantity) {
        // A material's work: the quantity, in the label shown after it ("10 metre"); no time,
        // so it has no hours.
        const std::string_view text = field.text;
        const size_t space = text.find(' ');
        typed.type = FieldType::kDuration;
        typed.duration.amount = number.real;
        typed.duration.unit = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        typed.duration.hours = std::numeric_limits<double>::quiet_NaN();
        return typed;
    }
    if (field.form == ValueForm::kShownText) {
        // A duration shown in its own unit ("2 days?"): the amount and unit as shown, the hours
        // the value itself.
        const std::string_view text = field.text;
        double amount = 0;
        const char* begin = text.data();
        const auto [end, error] = std::from_chars(begin, begin + text.size(), amount);
        if (error == std::errc() && end != begin &&
            UnitAfter(text.substr(static_cast<size_t>(end - begin)), &typed.duration) != nullptr) {
            typed.type = FieldType::kDuration;
            typed.duration.amount = amount;
            typed.duration.hours = number.real;
            return typed;
        }
        typed.type = Blank(field.text) ? FieldType::kEmpty : FieldType::kText;
        return typed;
    }
    // A value with its unit after it ("8 hrs", "2.5 Mins"): hours by the unit's length.
    if (field.form == ValueForm::kInText && field.value_at == 0) {
        const DurationUnit* unit = UnitAfter(field.text, &typed.duration);
        if (unit != nullptr && unit->hours != 0) {
            typed.type = FieldType::kDuration;
            typed.duration.amount = number.real;
            typed.duration.hours = number.real * unit->hours;
            return typed;
        }
    }
    typed.real = number.real;
    if (number.whole) {
        typed.type = FieldType::kInteger;
        typed.integer = number.integer;
    } else {
        typed.type = FieldType::kReal;
    }
    return typed;
}

Cell RenderCell(const Field& field) {
    Cell cell;
    cell.kind = RenderCell(field, &cell.text, &cell.shown);
    return cell;
}

}  // namespace mpp::host
