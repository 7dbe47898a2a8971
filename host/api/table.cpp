// A project's tables, column by column (mppfilter::Table, mppfilter::ColumnCells): each column
// a set of typed arrays, a cell's text kept only where it is not what its value would show.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "host/api/api_bridge.h"
#include "host/api/table_access.h"

namespace mppfilter {

// Howard Hinnant's algorithms.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so a leap day falls at the end of its year and month lengths
    // follow one formula. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080;
    // 4 * 146097 + 135080 - 719468 gives day 0.
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero, so a negative year is shifted by 399 first; this rounds the
    // era down and keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with day 0 as 1970-01-01. For z = 0 the shifted count 719468 gives
// era 4 and doe 135080, then yoe 369, doy 306, mp 10, d 1 and m 1; since m <= 2 the year is 369 +
// 1600 + 1 = 1970.
CivilDate CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Counts from 1970-01-01 with no time zone applied. Fields are not checked: an hour of 25 simply
// runs into the next day, which SetDate notices when it converts back. The hour is widened first
// so the arithmetic is done in 64 bits.
int64_t MillisecondsOf(const DateTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * kMsPerDay +
           ((int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}

DateTime DateTimeOf(int64_t ms, bool has_time) {
    // Rounds down for times before 1970 too, so the rest of the day is not negative: ms = -1 gives
    // day -1 and in_day 86399999, that is 1969-12-31 at 23:59:59.999.
    const int64_t days = (ms >= 0 ? ms : ms - (kMsPerDay - 1)) / kMsPerDay;
    const auto in_day = static_cast<uint32_t>(ms - days * kMsPerDay);
    const CivilDate civil = CivilFromDays(days);
    DateTime out;
    out.year = static_cast<int32_t>(civil.year);
    out.month = civil.month;
    out.day = civil.day;
    out.hour = in_day / 3600000;
    out.minute = in_day / 60000 % 60;
    out.second = in_day / 1000 % 60;
    out.millisecond = in_day % 1000;
    out.has_time = has_time;
    return out;
}

void AppendInteger(std::string* out, int64_t n) {
    // The longest int64_t takes 20 characters with its sign, so the conversion cannot run out of
    // room and its error code is not looked at.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
    out->append(buf, static_cast<size_t>(end - buf));
}

// The shortest literal that reads back to the same double.
void AppendReal(std::string* out, double d) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, d).ptr;
    out->append(buf, static_cast<size_t>(end - buf));
}

// An amount as a duration shows it: two decimals at most, without trailing zeros.
void AppendAmount(std::string* out, double d) {
    // Fixed notation writes out every digit: the largest double has 309 before the point, so with
    // sign, point and two decimals it needs 313 characters.
    char buf[400];
    const auto [end, error] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 2);
    if (error != std::errc()) return;
    char* last = end;
    while (last > buf && last[-1] == '0') --last;
    // Two decimals were asked for, so the zeros stripped from a finite amount stop at the point at
    // the latest: "2.50" becomes "2.5" and "100.00" becomes "100", not "1".
    if (last > buf && last[-1] == '.') --last;
    out->append(buf, static_cast<size_t>(last - buf));
}

// "YYYY-MM-DD", then "THH:MM" with a time, ":SS" when the seconds are not 0 and ".mmm" when
// the milliseconds are not: DateTime::ToString, made without a format string for the years 0
// to 9999.
void AppendDate(std::string* out, const DateTime& t) {
    // The helper below writes exactly two digits, and a value above 99 would give a character that
    // is no digit. Dates outside these limits take the slower ToString instead.
    if (t.year < 0 || t.year > 9999 || t.month > 99 || t.day > 99 || t.hour > 99 || t.minute > 99 || t.second > 99 ||
        t.millisecond > 999) {
        out->append(t.ToString());
        return;
    }
    // The longest form, with seconds and milliseconds, takes 10 + 6 + 3 + 4 = 23 characters. A
    // longer form needs a larger buffer.
    char buf[24];
    const auto two = [](char* at, uint32_t n) {
        at[0] = static_cast<char>('0' + n / 10);
        at[1] = static_cast<char>('0' + n % 10);
    };
    const auto year = static_cast<uint32_t>(t.year);
    two(buf, year / 100);
    two(buf + 2, year % 100);
    buf[4] = '-';
    two(buf + 5, t.month);
    buf[7] = '-';
    two(buf + 8, t.day);
    size_t n = 10;
    if (t.has_time) {
        buf[n] = 'T';
        two(buf + n + 1, t.hour);
        buf[n + 3] = ':';
        two(buf + n + 4, t.minute);
        n += 6;
        // Milliseconds alone also bring in the seconds, so that the fraction has something to
        // follow: 08:00 and 250 ms is written "T08:00:00.250".
        if (t.second != 0 || t.millisecond != 0) {
            buf[n] = ':';
            two(buf + n + 1, t.second);
            n += 3;
        }
        if (t.millisecond != 0) {
            buf[n] = '.';
            buf[n + 1] = static_cast<char>('0' + t.millisecond / 100);
            two(buf + n + 2, t.millisecond % 100);
            n += 4;
        }
    }
    out->append(buf, n);
}

}  // namespace

// The text a cell of this entry shows when its text says no more than the value.
void TableAccess::AppendMadeText(std::string* out, const Entry& e) {
    switch (e.type) {
        case CellType::kEmpty:
            // Only a missing value shows as "NA"; a cell that is merely empty adds nothing.
            if ((e.marks & ColumnCells::kMissing) != 0) out->append("NA");
            return;
        // A text has no value to make it from, which is why Add keeps the text of such cells.
        case CellType::kText: return;
        case CellType::kInteger: AppendInteger(out, static_cast<int64_t>(e.value)); return;
        case CellType::kReal: AppendReal(out, std::bit_cast<double>(e.value)); return;
        case CellType::kDateTime:
            // own_date goes first: where SetDate has set it, the milliseconds in value do not give
            // the date back.
            AppendDate(out, e.own_date != nullptr
                                ? *e.own_date
                                : DateTimeOf(static_cast<int64_t>(e.value), (e.marks & ColumnCells::kHasTime) != 0));
            return;
        case CellType::kDuration:
            // Made from the amount and unit as shown, not from the hours in value: 2.5 with unit
            // "d", when estimated, gives "2.5 d?".
            AppendAmount(out, e.amount);
            out->push_back(' ');
            out->append(e.unit);
            if ((e.marks & ColumnCells::kEstimated) != 0) out->push_back('?');
            return;
        case CellType::kFlag: out->append(e.value != 0 ? "Yes" : "No"); return;
    }
}

// A date-time as an entry: milliseconds where they hold it exactly, else the date-time itself.
void TableAccess::SetDate(Entry* e, const DateTime& t) {
    if (t.has_time) e->marks |= ColumnCells::kHasTime;
    // Years far beyond any calendar's are kept as they are, not in milliseconds.
    constexpr int32_t kYears = 100000;
    const bool in_range = t.year > -kYears && t.year < kYears;
    const int64_t ms = in_range ? MillisecondsOf(t) : 0;
    e->value = static_cast<uint64_t>(ms);
    // Converting back shows whether milliseconds hold the date. A date the calendar lacks, such as
    // 31 February 2023, comes back as 3 March and so is kept whole.
    if (!in_range || !(DateTimeOf(ms, t.has_time) == t)) {
        e->marks |= ColumnCells::kOwnDate;
        // Only the address is taken, so t must live until the entry has been used;
        // ColumnCells::Add copies the date into dates_.
        e->own_date = &t;
    }
}

// Sets the type, the value and the marks that belong to the value; the marks for a missing value
// or a bare number are the caller's. The date is written to *date, which must outlive the entry
// because own_date may point at it.
void TableAccess::SetTyped(Entry* e, const mpp::host::TypedField& typed, DateTime* date, bool in_milliseconds) {
    using mpp::host::FieldType;
    switch (typed.type) {
        case FieldType::kEmpty:
        // Neither has a value, so the entry stays as the caller made it.
        case FieldType::kMissing: break;
        case FieldType::kText: e->type = CellType::kText; break;
        case FieldType::kInteger:
            e->type = CellType::kInteger;
            e->value = static_cast<uint64_t>(typed.integer);
            break;
        case FieldType::kReal:
            e->type = CellType::kReal;
            e->value = std::bit_cast<uint64_t>(typed.real);
            break;
        case FieldType::kDateTime:
            e->type = CellType::kDateTime;
            *date = mpp::host::MakeDate(typed.date);
            if (in_milliseconds) {
                SetDate(e, *date);
            } else {
                // Sets neither value nor marks. That is enough for AppendMadeText and SetValue,
                // which look at own_date first, but not for ColumnCells::Add: without kOwnDate,
                // date_time() would not look for the date in dates_.
                e->own_date = date;
            }
            break;
        case FieldType::kFlag:
            e->type = CellType::kFlag;
            e->value = typed.flag ? 1 : 0;
            break;
        case FieldType::kDuration:
            e->type = CellType::kDuration;
            // A duration is held twice: its length in hours as the bits of value, and the amount
            // with its unit as it is shown.
            e->value = std::bit_cast<uint64_t>(typed.duration.hours);
            e->amount = typed.duration.amount;
            e->unit = typed.duration.unit;
            if (typed.duration.estimated) e->marks |= ColumnCells::kEstimated;
            if (typed.duration.elapsed) e->marks |= ColumnCells::kElapsed;
            break;
    }
}

// Fills only type and value. The texts and the missing and bare_number flags are set by
// ColumnCells::cell.
void TableAccess::SetValue(Cell* cell, const Entry& e) {
    cell->type = e.type;
    switch (e.type) {
        case CellType::kEmpty:
        case CellType::kText: cell->value = std::monostate{}; break;
        case CellType::kInteger: cell->value = static_cast<int64_t>(e.value); break;
        case CellType::kReal: cell->value = std::bit_cast<double>(e.value); break;
        case CellType::kDateTime:
            cell->value = e.own_date != nullptr
                              ? *e.own_date
                              : DateTimeOf(static_cast<int64_t>(e.value), (e.marks & ColumnCells::kHasTime) != 0);
            break;
        case CellType::kDuration:
            cell->value = Duration{e.amount, std::string(e.unit), std::bit_cast<double>(e.value),
                                   (e.marks & ColumnCells::kEstimated) != 0, (e.marks & ColumnCells::kElapsed) != 0};
            break;
        case CellType::kFlag: cell->value = e.value != 0; break;
    }
}

// Appends one row, giving every column exactly one cell so that a row number means the same in
// each. kept, when given, lists the field indexes that become columns 0, 1, 2 and so on; it must
// be ascending and the same for each record of the table, or fields would land in other columns.
void TableAccess::AddRecord(Table* table, const mpp::host::Record& record, const std::vector<size_t>* kept,
                            Scratch* scratch) {
    using mpp::host::Field;
    using mpp::host::Mark;
    const size_t rows = table->size();
    // The fields of the row: every one, or those of the kept columns up to the record's end.
    size_t width = kept == nullptr ? record.fields.size() : 0;
    // Stops at the first kept index past the record's end: with kept {0, 2, 5} and a record of 4
    // fields, width is 2 and the row takes fields 0 and 2.
    if (kept != nullptr)
        while (width < kept->size() && (*kept)[width] < record.fields.size()) ++width;
    // A record wider than those before it opens new columns, which first get an absent cell for
    // each earlier row so that they line up with the others.
    while (table->columns_.size() < width) {
        ColumnCells& added = table->columns_.emplace_back();
        for (size_t r = 0; r < rows; ++r) added.AddAbsent();
    }
    for (size_t c = 0; c < table->columns_.size(); ++c) {
        ColumnCells& column = table->columns_[c];
        if (c >= width) {
            column.AddAbsent();
            continue;
        }
        const Field& field = record.fields[kept == nullptr ? c : (*kept)[c]];
        Entry e;
        std::string_view text, number;
        // Declared outside the branch below because e.own_date may point at it until column.Add
        // has copied it.
        DateTime date;
        if (field.mark == Mark::kMissing) {
            e.marks = ColumnCells::kMissing;
            text = "NA";
        } else {
            // As the rendering of every writer makes it (mpp::host::FillCell).
            const mpp::host::Cell::Kind kind = mpp::host::RenderCell(field, &scratch->text, &scratch->number);
            // After the swap, text holds what RenderCell left in number, and number what it left
            // in text. With number empty nothing moves, and the next line marks the cell as a bare
            // number, one with a single text.
            if (kind == mpp::host::Cell::Kind::kNumber && !scratch->number.empty()) scratch->text.swap(scratch->number);
            if (kind == mpp::host::Cell::Kind::kNumber && scratch->number.empty()) e.marks |= ColumnCells::kBareNumber;
            text = scratch->text;
            number = scratch->number;
            if (kind != mpp::host::Cell::Kind::kEmpty) SetTyped(&e, mpp::host::TypeOf(field), &date, true);
        }
        // text and number may be views into scratch, so made has to be a buffer of its own: Add
        // clears it while it still reads them.
        column.Add(e, text, number, &scratch->made);
    }
    // The width tells a cell the record did not have from one that was there but empty; row() and
    // Get() stop at it.
    table->widths_.push_back(static_cast<uint32_t>(width));
}

// Rows must come in ascending order, as Of searches them by halves. The texts lie end to end in
// bytes, ends holding where each stops: "ab" for row 3 and "c" for row 7 give ends {2, 3}, so row
// 7 reads bytes 2 to 3.
void ColumnCells::SparseTexts::Add(size_t row, std::string_view text) {
    rows.push_back(static_cast<uint32_t>(row));
    bytes.append(text);
    ends.push_back(bytes.size());
}

// Gives an empty view for a row without a text. The view points into bytes, so a later Add can
// invalidate it.
std::string_view ColumnCells::SparseTexts::Of(size_t row) const {
    const auto at = std::lower_bound(rows.begin(), rows.end(), static_cast<uint32_t>(row));
    if (at == rows.end() || *at != row) return {};
    const auto i = static_cast<size_t>(at - rows.begin());
    const uint64_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes).substr(begin, ends[i] - begin);
}

// The type is not checked: the bits are a real only where the cell's type is kReal.
double ColumnCells::real(size_t row) const { return std::bit_cast<double>(values_[row]); }

DateTime ColumnCells::date_time(size_t row) const {
    if ((marks_[row] & kOwnDate) != 0) {
        // dates_ is in row order because Add appends to it row by row, so a binary search finds
        // the row's date.
        const auto at = std::lower_bound(dates_.begin(), dates_.end(), static_cast<uint32_t>(row),
                                         [](const auto& kept, uint32_t r) { return kept.first < r; });
        if (at != dates_.end() && at->first == row) return at->second;
    }
    return DateTimeOf(milliseconds(row), (marks_[row] & kHasTime) != 0);
}

Duration ColumnCells::duration(size_t row) const {
    Duration d;
    d.hours = hours(row);
    d.amount = std::bit_cast<double>(amounts_[row]);
    d.unit = unit_names_[units_[row]];
    d.estimated = (marks_[row] & kEstimated) != 0;
    d.elapsed = (marks_[row] & kElapsed) != 0;
    return d;
}

// own_date is left unset even when kOwnDate is marked. text() and cell() fetch the date into a
// local and point the entry at it before making a text or value.
ColumnCells::Entry ColumnCells::EntryAt(size_t row) const {
    Entry e;
    e.type = type(row);
    e.marks = marks_[row];
    e.value = values_[row];
    if (e.type == CellType::kDuration) {
        e.amount = std::bit_cast<double>(amounts_[row]);
        e.unit = unit_names_[units_[row]];
    }
    return e;
}

std::string ColumnCells::text(size_t row) const {
    // A kept text wins; without the mark, the text was found equal to the made one when the cell
    // was added, so making it again loses nothing.
    if ((marks_[row] & kOwnText) != 0) return std::string(texts_.Of(row));
    std::string out;
    Entry e = EntryAt(row);
    DateTime own;
    if ((e.marks & kOwnDate) != 0) {
        own = date_time(row);
        e.own_date = &own;
    }
    TableAccess::AppendMadeText(&out, e);
    return out;
}

Cell ColumnCells::cell(size_t row) const {
    Cell out;
    const uint16_t marks = marks_[row];
    // A cell its row never had comes back as a default Cell, without the missing flag.
    if ((marks & kAbsent) != 0) return out;
    out.missing = (marks & kMissing) != 0;
    out.bare_number = (marks & kBareNumber) != 0;
    Entry e = EntryAt(row);
    DateTime own;
    if ((marks & kOwnDate) != 0) {
        own = date_time(row);
        e.own_date = &own;
    }
    TableAccess::SetValue(&out, e);
    if ((marks & kOwnText) != 0)
        out.text.assign(texts_.Of(row));
    else
        TableAccess::AppendMadeText(&out.text, e);
    if ((marks & kOwnNumber) != 0) {
        out.number.assign(numbers_.Of(row));
    } else if ((marks & kMadeNumber) != 0) {
        // Reads the value SetValue has just put into the cell, so this has to come after it. Add
        // sets kMadeNumber only for reals.
        AppendReal(&out.number, out.real());
    }
    return out;
}

// Each array indexed by row gets an entry here too, as in Add; leaving one out would shift every
// later row of the column.
void ColumnCells::AddAbsent() {
    types_.push_back(static_cast<uint8_t>(CellType::kEmpty));
    marks_.push_back(kAbsent);
    values_.push_back(0);
    AddDuration(nullptr);
}

void ColumnCells::AddDuration(const Entry* duration) {
    // Rows without a duration still take a place in both arrays, which duration() and EntryAt
    // index by row.
    if (duration == nullptr) {
        amounts_.push_back(0);
        units_.push_back(0);
        return;
    }
    amounts_.push_back(std::bit_cast<uint64_t>(duration->amount));
    // Columns show few units: the last one used is tried first.
    uint16_t unit = units_.size() == 0 ? 0 : units_.back();
    if (unit_names_[unit] != duration->unit) {
        const auto found = std::find(unit_names_.begin(), unit_names_.end(), duration->unit);
        if (found != unit_names_.end()) {
            unit = static_cast<uint16_t>(found - unit_names_.begin());
        } else if (unit_names_.size() <= std::numeric_limits<uint16_t>::max()) {
            unit = static_cast<uint16_t>(unit_names_.size());
            unit_names_.emplace_back(duration->unit);
        }
    }
    units_.push_back(unit);
}

// Stores one cell across the arrays, with its text and number only where AppendMadeText or
// AppendReal would not give them back. text() and cell() rebuild the rest with the same functions,
// so a change to how a value is written must serve both sides.
void ColumnCells::Add(const Entry& entry, std::string_view text, std::string_view number, std::string* made) {
    // Taken before the arrays grow, so it is the index of the cell being added and the key for its
    // texts and date.
    const size_t row = size();
    uint16_t marks = entry.marks;
    // The texts are kept only where they are not what the value makes. Keeping one that is
    // would be no fault, only room: a text, and a number shown otherwise than as its literal,
    // is kept without making the value's.
    bool own = true;
    switch (entry.type) {
        case CellType::kText: break;
        case CellType::kEmpty: own = text != ((marks & kMissing) != 0 ? "NA" : ""); break;
        case CellType::kFlag: own = text != (entry.value != 0 ? "Yes" : "No"); break;
        case CellType::kInteger:
        case CellType::kReal:
            // A number with a separate literal keeps its shown text without comparison; a bare one
            // goes on to be compared with its literal.
            if ((marks & kBareNumber) == 0) break;
            [[fallthrough]];
        default:
            // Dates and durations come here as well: for 1 March 2024 at 08:00, "2024-03-01T08:00"
            // is not stored but "01.03.24" is.
            made->clear();
            TableAccess::AppendMadeText(made, entry);
            own = text != *made;
            break;
    }
    if (own) {
        marks |= kOwnText;
        texts_.Add(row, text);
    }
    if (!number.empty()) {
        // made stays empty for types other than kReal, so their number is kept. For a real of 0.1,
        // "0.1" is only marked as made, while "0.10" is stored.
        made->clear();
        if (entry.type == CellType::kReal) AppendReal(made, std::bit_cast<double>(entry.value));
        if (number == *made) {
            marks |= kMadeNumber;
        } else {
            marks |= kOwnNumber;
            numbers_.Add(row, number);
        }
    }
    if (entry.own_date != nullptr) dates_.emplace_back(static_cast<uint32_t>(row), *entry.own_date);
    types_.push_back(static_cast<uint8_t>(entry.type));
    marks_.push_back(marks);
    values_.push_back(entry.value);
    AddDuration(entry.type == CellType::kDuration ? &entry : nullptr);
}

// Turns a whole Cell back into an entry, the reverse of cell(). The value is read through get_if,
// so a cell whose type and value disagree does not throw; its entry just keeps the default value.
void ColumnCells::Add(const Cell& cell) {
    Entry e;
    e.type = cell.type;
    if (cell.missing) e.marks |= kMissing;
    if (cell.bare_number) e.marks |= kBareNumber;
    switch (cell.type) {
        case CellType::kEmpty:
        case CellType::kText: break;
        case CellType::kInteger:
            if (const auto* n = std::get_if<int64_t>(&cell.value)) e.value = static_cast<uint64_t>(*n);
            break;
        case CellType::kReal:
            if (const auto* d = std::get_if<double>(&cell.value)) e.value = std::bit_cast<uint64_t>(*d);
            break;
        case CellType::kDateTime:
            // The entry may now point into cell, which lives until the Add below has copied the
            // date.
            if (const auto* t = std::get_if<DateTime>(&cell.value)) TableAccess::SetDate(&e, *t);
            break;
        case CellType::kDuration:
            if (const auto* d = std::get_if<Duration>(&cell.value)) {
                e.value = std::bit_cast<uint64_t>(d->hours);
                e.amount = d->amount;
                e.unit = d->unit;
                if (d->estimated) e.marks |= kEstimated;
                if (d->elapsed) e.marks |= kElapsed;
            }
            break;
        case CellType::kFlag:
            if (const auto* f = std::get_if<bool>(&cell.value)) e.value = *f ? 1 : 0;
            break;
    }
    std::string made;
    Add(e, cell.text, cell.number, &made);
}

// ---- Rows ----------------------------------------------------------------------------------------

Row RowRange::Iterator::operator*() const { return table_->row(row_); }
size_t RowRange::size() const { return table_->size(); }
Row RowRange::operator[](size_t row) const { return table_->row(row); }

Row Table::row(size_t row) const {
    Row out;
    // row is not checked here and must be below size(). Cells past the row's own width are left
    // out, so rows of one table can differ in length.
    const size_t width = widths_[row];
    out.cells.reserve(width);
    for (size_t c = 0; c < width; ++c) out.cells.push_back(columns_[c].cell(row));
    return out;
}

std::optional<Cell> Table::Get(size_t row, std::string_view column) const {
    const int at = section.ColumnIndex(column);
    // Nothing is returned for an unknown column, a row past the end or a column beyond this row's
    // width. A cell that is there but empty is returned as a Cell.
    if (at < 0 || row >= size() || static_cast<size_t>(at) >= widths_[row]) return std::nullopt;
    return columns_[static_cast<size_t>(at)].cell(row);
}

// Keeps the columns level as AddRecord does. After rows of 2 and then 3 cells, the third column
// holds an absent cell and a real one, and widths_ is {2, 3}.
void Table::AddRow(const Row& row) {
    const size_t rows = size();
    while (columns_.size() < row.cells.size()) {
        ColumnCells& added = columns_.emplace_back();
        for (size_t r = 0; r < rows; ++r) added.AddAbsent();
    }
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (c < row.cells.size())
            columns_[c].Add(row.cells[c]);
        else
            columns_[c].AddAbsent();
    }
    widths_.push_back(static_cast<uint32_t>(row.cells.size()));
}

}  // namespace mppfilter
