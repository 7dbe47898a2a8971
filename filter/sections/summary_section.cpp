// The document summary section: seven fields, one per summary slot, named and typed as the task
// columns that show the same values of a task: Start, Finish, Duration, Work, Cost, % Complete,
// % Work Complete. The slots' values are the texts Microsoft Project showed on the saving machine
// (8-bit texts in the document's character set); each is delivered as the value it shows, with
// that text where the task column shows one, or as its text alone where it reads as no value of
// its slot (summary_values.h). The slots' labels are the same seven names in the saving
// version's words and language ("Scheduled Start", "Início Agendado") and do not name the fields.
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/properties/property_state.h"
#include "filter/properties/summary_values.h"
#include "filter/sections/sections.h"
#include "filter/values/project_formats.h"
#include "filter/values/schemas.h"
#include "filter/values/value_writers.h"
#include "mpp/host.h"

namespace mpp {

namespace {

constexpr uint32_t kSlotTextSize = sizeof(SummarySlot::value);
static_assert(sizeof(SummarySlot::label) == kSlotTextSize);

// The value texts of a character set with this bit are sent byte by byte, whatever its lead
// bytes would say.
constexpr uint32_t kBytewiseCharsetBit = 0x100;

constexpr uint32_t kFieldNameUnits = 64;

struct SlotUnits {
    uint16_t unit[kSlotTextSize];
    uint32_t count;
    SummaryText Text() const { return {unit, count}; }
};

// The text up to its NUL (at most the slot's 20 bytes) in 16-bit characters. With join, a lead
// byte of the character set and the byte after it make one character, lead * 256 + trail; a
// lead byte with no trail byte in the text (the last of the slot, or before the NUL) stays a
// character of its own, so that nothing past the text is read.
SlotUnits Widen(const char (&text)[kSlotTextSize], uint32_t charset, bool join) {
    SlotUnits out{};
    for (uint32_t i = 0; i < kSlotTextSize && text[i] != '\0'; ++i) {
        uint32_t byte = static_cast<uint8_t>(text[i]);
        uint32_t next = i + 1 < kSlotTextSize ? static_cast<uint8_t>(text[i + 1]) : 0;
        if (join && next != 0 && UTIsLeadByte(charset, byte) != 0) {
            out.unit[out.count++] = static_cast<uint16_t>(byte * 256 + next);
            ++i;
        } else {
            out.unit[out.count++] = static_cast<uint16_t>(byte);
        }
    }
    return out;
}

// What each slot holds, in slot order, and the task column that shows the same value of a task
// (its name and kind).
enum class SlotValue : uint8_t { kDate, kDuration, kWork, kMoney, kPercent };
struct SlotField {
    SlotValue value;
    uint32_t task_column;
};
constexpr SlotField kSlotFields[kSummarySlotCount] = {
    {SlotValue::kDate, 2},  {SlotValue::kDate, 3},    {SlotValue::kDuration, 1}, {SlotValue::kWork, 5},
    {SlotValue::kMoney, 6}, {SlotValue::kPercent, 8}, {SlotValue::kPercent, 9},
};

}  // namespace

// The values are read from their texts, not from records of either layout: each field has the
// kind its task column has in the FixedMeta layout (doubles for work and money).
void AnnounceDocumentSummary(ProcState* ps) {
    BeginSection(kNameDocumentSummarySection, ps);
    out::Charset(ps, ps->doc.charset);
    out::FieldsBegin(ps);
    for (const SlotField& f : kSlotFields) {
        const FieldKind kind = ColumnKindInLayout(kRecordTask, f.task_column, true);
        const FieldKindCodes codes = CodesOfKind(kind, true);
        uint16_t name[kFieldNameUnits] = {};
        UTGetWordString(ColumnNameId(kRecordTask, f.task_column), name, kFieldNameUnits, 0);
        name[kFieldNameUnits - 1] = 0;
        out::FieldName(ps, out::Name(ps, name, MPP_CHARSET_UTF16, _UTwstrlen(name)));
        out::FieldKind(ps, codes.first, codes.second, codes.third);
        out::Attribute(ps, MPP_ATTR_END_FIELD_DEF, 2, 0, 0);
    }
    out::FieldsEnd(ps);
    out::Attribute(ps, MPP_ATTR_DATE_ORIGIN, MPP_DATE_ORIGIN_JULIAN, 0, 0);
}

namespace {

// The summary slots are the document's own data: nothing to clear or release between reads.
void Nothing(ProcState*) {}

// The section's one record, until it has been delivered.
uint32_t ReadSummaryRecord(ProcState* ps) { return ps->resume.head.summary_done ? kNoRecord : 0; }

// FILETIME counts 100-nanosecond intervals from 1 January 1601, 139,886 days before the day
// numbers' origin.
constexpr uint64_t kFileTimePerDay = 864000000000ull;
constexpr uint64_t kFileTimeOriginDays = 139886;

// The day the document was last saved (SummaryInformation), 0 when it says none.
uint16_t LastSavedDay(ProcState* ps) {
    const uint32_t at = StateOf<PropertyState>(ps).last_saved_position;
    StreamReader* r = ps->doc.summary_information.reader;
    if (at == 0 || r == nullptr) return 0;
    ReaderSeek(r, at + 4, kReaderSeekSet);
    const uint64_t low = ReadU32(r);
    const uint64_t high = ReadU32(r);
    const uint64_t days = ((high << 32) | low) / kFileTimePerDay;
    if (days <= kFileTimeOriginDays || days - kFileTimeOriginDays >= 0xFFFF) return 0;
    return static_cast<uint16_t>(days - kFileTimeOriginDays);
}

void PutSlotText(const SlotUnits& text, ProcState* ps) {
    for (uint32_t i = 0; i < text.count; ++i) out::Char(ps, text.unit[i]);
}

// A value with the slot's text after it, the text being what shows it.
void PutShown(double value, uint32_t special, const SlotUnits& text, ProcState* ps) {
    out::Value(ps, &value);
    out::Special(ps, special);
    PutSlotText(text, ps);
}

void PutSummaryDate(const SummaryDate& date, ProcState* ps) {
    uint32_t day = date.day;
    out::Value(ps, &day);
    if (date.timed && WantsForm(ps, MPP_VALUE_FORM_TIME_OF_DAY))
        out::Attribute(ps, MPP_ATTR_TIME_OF_DAY, date.time, 0, 0);
}

// One slot's field: its value as the task column shows it, or its text alone.
void PutSlot(const SlotField& field, const SlotUnits& text, const SummaryDate& date, ProcState* ps) {
    const ProjectFormats& f = Formats(ps);
    const SummaryTime time{static_cast<double>(f.minutes_per_day), static_cast<double>(f.minutes_per_week),
                           static_cast<double>(f.days_per_month)};
    double number = 0;
    int32_t percent = 0;
    switch (field.value) {
        case SlotValue::kDate:
            if (date.known) return PutSummaryDate(date, ps);
            break;
        case SlotValue::kDuration:
            if (ReadSummaryHours(text.Text(), time, &number)) {
                const auto hours = static_cast<float>(number);
                out::Value(ps, &hours);
                out::Special(ps, MPP_SPECIAL_SHOWN_TEXT);
                return PutSlotText(text, ps);
            }
            break;
        case SlotValue::kWork:
            if (ReadSummaryHours(text.Text(), time, &number)) return PutShown(number, MPP_SPECIAL_SHOWN_TEXT, text, ps);
            break;
        case SlotValue::kMoney:
            if (ReadSummaryMoney(text.Text(), &number)) return PutShown(number, MPP_SPECIAL_SHOWN_NUMBER, text, ps);
            break;
        case SlotValue::kPercent:
            if (ReadSummaryPercent(text.Text(), &percent)) {
                out::Value(ps, &percent);
                return;
            }
            break;
    }
    out::FieldBegin(ps);
    PutSlotText(text, ps);
}

// One field per summary slot.
void EmitSummaryRow(ProcState* ps) {
    const uint32_t charset = ps->doc.charset;
    const bool join = (charset & kBytewiseCharsetBit) == 0;
    SlotUnits texts[kSummarySlotCount];
    for (uint32_t i = 0; i < kSummarySlotCount; ++i) texts[i] = Widen(ps->doc.summary[i].value, charset, join);
    // The start and the finish are written in one order of day, month and year.
    SummaryDate dates[2];
    ReadSummaryDates(texts[0].Text(), texts[1].Text(), LastSavedDay(ps), &dates[0], &dates[1]);
    for (uint32_t i = 0; i < kSummarySlotCount; ++i) {
        PutSlot(kSlotFields[i], texts[i], i < 2 ? dates[i] : SummaryDate{}, ps);
        out::EndField(ps);
    }
}

}  // namespace

const RecordKindOps kSummaryKind = {
    .clear = &Nothing,
    .read_next = &ReadSummaryRecord,
    .emit_row = &EmitSummaryRow,
    .release_texts = &Nothing,
    .decoded = nullptr,
    .notes = nullptr,
    .fixfix_items = nullptr,
    .var_items = nullptr,
    .column_type = nullptr,
};

}  // namespace mpp
