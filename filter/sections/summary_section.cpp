// The document summary section: seven fields, Start, Finish, Duration, Work, Cost, % Complete and
// % Work Complete, defined and written as the task columns that show the same values of a task.
//
// Their values are the project's own where the file holds them. The project summary task's
// fixed record (unique ID 0) holds all seven in both layouts, and is read ahead of the task
// section for them; "Props" holds the project's start and finish, of which the one the project
// is not scheduled from is the schedule's (project_formats.h). Only a field that neither holds
// is read from its summary slot's text, which Microsoft Project wrote as it showed the value on
// the saving machine, at the last save of the properties (summary_values.h): an 8-bit text in
// the document's character set, in that machine's words, separators and order of day and month,
// often without the time of day. A text that reads as no value of its slot, or as a date whose
// day and month could stand either way, is delivered as its text. The slots' labels are the same
// seven names in the saving version's words and language ("Scheduled Start", "Início Agendado")
// and do not name the fields.
#include <cmath>

#include "filter/frame/routines.h"
#include "filter/properties/summary_values.h"
#include "filter/sections/sections.h"
#include "filter/sections/summary_state.h"
#include "filter/tasks/task_kind.h"
#include "filter/tasks/task_record.h"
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

void AnnounceDocumentSummary(ProcState* ps) {
    BeginSection(kNameDocumentSummarySection, ps);
    out::Charset(ps, ps->doc.charset);
    out::FieldsBegin(ps);
    for (const SlotField& f : kSlotFields)
        DefineField(kRecordTask, ColumnKind(kRecordTask, f.task_column, ps), f.task_column, ps);
    out::FieldsEnd(ps);
    out::Attribute(ps, MPP_ATTR_DATE_ORIGIN, MPP_DATE_ORIGIN_JULIAN, 0, 0);
}

namespace {

// The record borrows the task record, which the task section clears before its first task.
void ClearSummary(ProcState* ps) {
    ClearTaskRecord(ps);
    StateOf<SummaryState>(ps) = SummaryState{};
}

// The section's one record, until it has been delivered: the project summary task's record and
// the project's dates, where the file holds them. The record is read as the task section reads
// it, by the task index (the records' size and spaces), which the section call before built.
uint32_t ReadSummaryRecord(ProcState* ps) {
    if (ps->resume.head.summary_done) return kNoRecord;
    SummaryState& s = StateOf<SummaryState>(ps);
    s.from_task = ReadProjectSummaryFixed(ps) ? 1 : 0;
    s.dates = ReadProjectDates(ps->doc.props.reader);
    return 0;
}

// The project's start (which 0) or finish (1) as the record or "Props" holds it; no date where
// neither does (day 0 is none either). Of the dates in "Props" only the schedule's is the project
// summary task's. A record's day past the last the writers take as damage, as on the task row.
DayTime RecordDate(const SummaryState& s, uint32_t which, ProcState* ps) {
    const TaskRecord& task = StateOf<TaskRecord>(ps);
    const DayTime& own = which == 0 ? task.start : task.finish;
    if (s.from_task && own.day != kNoDay && own.day != 0) return own;
    const ProjectDates& d = s.dates;
    const bool scheduled = d.schedule_known && (which == 0) == (d.from_finish != 0);
    const DayTime& props = which == 0 ? d.start : d.finish;
    return scheduled ? props : DayTime{kNoDay, 0};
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
    if (date.timed)
        PutDateTime(DayTime{date.day, date.time}, ps);
    else
        PutDate(date.day, ps);
}

// Work in hours in the form its column declares (as the task column's writer sends it): a double
// in the FixedMeta layout, whole hours in the FixFix layout.
void PutShownWork(double hours, const SlotUnits& text, ProcState* ps) {
    if (ps->doc.fixed_meta_layout) return PutShown(hours, MPP_SPECIAL_SHOWN_TEXT, text, ps);
    const auto whole = static_cast<int32_t>(std::lround(hours));
    out::Value(ps, &whole);
    out::Special(ps, MPP_SPECIAL_SHOWN_TEXT);
    PutSlotText(text, ps);
}

// One slot's field from its text: the value it shows, in the form of the field's task column,
// or the text alone; an empty text is a missing value, written as the empty field it was.
void PutSlot(const SlotField& field, const SlotUnits& text, const SummaryDate& date, ProcState* ps) {
    if (text.count == 0) return PutMissing("", ps);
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
            if (ReadSummaryHours(text.Text(), time, &number)) return PutShownWork(number, text, ps);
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

// One field per summary slot: the record's value, else the value of the slot's text.
void EmitSummaryRow(ProcState* ps) {
    const SummaryState& s = StateOf<SummaryState>(ps);
    const uint32_t charset = ps->doc.charset;
    const bool join = (charset & kBytewiseCharsetBit) == 0;
    SlotUnits texts[kSummarySlotCount];
    for (uint32_t i = 0; i < kSummarySlotCount; ++i) texts[i] = Widen(ps->doc.summary[i].value, charset, join);
    // The start and the finish texts are written in one order of day, month and year.
    SummaryDate dates[2];
    ReadSummaryDates(texts[0].Text(), texts[1].Text(), &dates[0], &dates[1]);
    for (uint32_t i = 0; i < kSummarySlotCount; ++i) {
        const SlotField& field = kSlotFields[i];
        if (field.value == SlotValue::kDate) {
            const DayTime d = RecordDate(s, i, ps);
            if (d.day != kNoDay)
                PutDateTime(d, ps);
            else
                PutSlot(field, texts[i], dates[i], ps);
        } else if (s.from_task) {
            WriteProjectSummaryColumn(field.task_column, ps);
        } else {
            PutSlot(field, texts[i], SummaryDate{}, ps);
        }
        out::EndField(ps);
    }
}

}  // namespace

namespace {

// The document summary shows the project summary task's record, read by the task index.
bool StartSummarySection(ProcState* ps) {
    if (!ps->doc.kind_absent[kRecordTask]) BuildTaskIndex(ps);
    return true;
}

}  // namespace

const RecordKindOps kSummaryKind = {
    .storage = kStorageTasks,  // its values come from the project summary task's record
    .section_name = kNameDocumentSummarySection,
    .pause = PausePolicy::kOneRecord,
    .fixed_meta_shape = nullptr,
    .ends_document = false,
    .build_lookups = nullptr,
    .start_section = &StartSummarySection,
    .announced = nullptr,
    .begin_read = nullptr,
    .delivered = nullptr,
    .stays_open_after_pause = nullptr,
    .clear = &ClearSummary,
    .read_next = &ReadSummaryRecord,
    .emit_row = &EmitSummaryRow,
    .release_texts = &ReleaseTaskTexts,
    .decoded = nullptr,
    .notes = nullptr,
    .fixfix_items = nullptr,
    .var_items = nullptr,
    .columns = nullptr,
};

}  // namespace mpp
