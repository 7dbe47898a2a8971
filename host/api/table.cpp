// A project's tables, column by column (mppfilter::Table, mppfilter::ColumnCells): each column
// a set of typed arrays, a cell's text kept only where it is not what its value would show.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "mppfilter/mppfilter.h"

namespace mppfilter {

// Howard Hinnant's algorithms.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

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

int64_t MillisecondsOf(const DateTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * kMsPerDay +
           ((int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}

DateTime DateTimeOf(int64_t ms, bool has_time) {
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
    char buf[400];
    const auto [end, error] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 2);
    if (error != std::errc()) return;
    char* last = end;
    while (last > buf && last[-1] == '0') --last;
    if (last > buf && last[-1] == '.') --last;
    out->append(buf, static_cast<size_t>(last - buf));
}

// The text a cell of this type and value shows when its text says no more than the value.
void AppendMadeText(std::string* out, const Cell& cell) {
    switch (cell.type) {
        case CellType::kEmpty:
            if (cell.missing) out->append("NA");
            return;
        case CellType::kText: return;
        case CellType::kInteger:
            if (const auto* n = std::get_if<int64_t>(&cell.value)) AppendInteger(out, *n);
            return;
        case CellType::kReal:
            if (const auto* d = std::get_if<double>(&cell.value)) AppendReal(out, *d);
            return;
        case CellType::kDateTime:
            if (const auto* t = std::get_if<DateTime>(&cell.value)) out->append(t->ToString());
            return;
        case CellType::kDuration:
            if (const auto* d = std::get_if<Duration>(&cell.value)) {
                AppendAmount(out, d->amount);
                out->push_back(' ');
                out->append(d->unit);
                if (d->estimated) out->push_back('?');
            }
            return;
        case CellType::kFlag:
            if (const auto* f = std::get_if<bool>(&cell.value)) out->append(*f ? "Yes" : "No");
            return;
    }
}

}  // namespace

void ColumnCells::SparseTexts::Add(size_t row, std::string_view text) {
    rows.push_back(static_cast<uint32_t>(row));
    bytes.append(text);
    ends.push_back(bytes.size());
}

std::string_view ColumnCells::SparseTexts::Of(size_t row) const {
    const auto at = std::lower_bound(rows.begin(), rows.end(), static_cast<uint32_t>(row));
    if (at == rows.end() || *at != row) return {};
    const auto i = static_cast<size_t>(at - rows.begin());
    const uint64_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes).substr(begin, ends[i] - begin);
}

double ColumnCells::real(size_t row) const { return std::bit_cast<double>(values_[row]); }

DateTime ColumnCells::date_time(size_t row) const {
    if ((marks_[row] & kOwnDate) != 0) {
        const auto at = std::lower_bound(dates_.begin(), dates_.end(), static_cast<uint32_t>(row),
                                         [](const auto& kept, uint32_t r) { return kept.first < r; });
        if (at != dates_.end() && at->first == row) return at->second;
    }
    return DateTimeOf(milliseconds(row), (marks_[row] & kHasTime) != 0);
}

Duration ColumnCells::duration(size_t row) const {
    Duration d;
    d.hours = hours(row);
    if (!amounts_.empty()) {
        d.amount = amounts_[row];
        d.unit = unit_names_[units_[row]];
    }
    d.estimated = (marks_[row] & kEstimated) != 0;
    d.elapsed = (marks_[row] & kElapsed) != 0;
    return d;
}

std::string ColumnCells::text(size_t row) const {
    if ((marks_[row] & kOwnText) != 0) return std::string(texts_.Of(row));
    std::string out;
    AppendMadeText(&out, cell(row));
    return out;
}

Cell ColumnCells::cell(size_t row) const {
    Cell out;
    const uint16_t marks = marks_[row];
    if ((marks & kAbsent) != 0) return out;
    out.type = type(row);
    out.missing = (marks & kMissing) != 0;
    out.bare_number = (marks & kBareNumber) != 0;
    switch (out.type) {
        case CellType::kEmpty:
        case CellType::kText: break;
        case CellType::kInteger: out.value = integer(row); break;
        case CellType::kReal: out.value = real(row); break;
        case CellType::kDateTime: out.value = date_time(row); break;
        case CellType::kDuration: out.value = duration(row); break;
        case CellType::kFlag: out.value = flag(row); break;
    }
    if ((marks & kOwnText) != 0)
        out.text.assign(texts_.Of(row));
    else
        AppendMadeText(&out.text, out);
    if ((marks & kOwnNumber) != 0) {
        out.number.assign(numbers_.Of(row));
    } else if ((marks & kMadeNumber) != 0) {
        AppendReal(&out.number, out.real());
    }
    return out;
}

void ColumnCells::AddAbsent() {
    types_.push_back(static_cast<uint8_t>(CellType::kEmpty));
    marks_.push_back(kAbsent);
    values_.push_back(0);
    AddDuration(size() - 1, nullptr);
}

void ColumnCells::AddDuration(size_t row, const Duration* duration) {
    if (duration == nullptr && amounts_.empty()) return;
    if (amounts_.empty()) {
        amounts_.resize(row);
        units_.resize(row);
        unit_names_.emplace_back();
    }
    if (duration == nullptr) {
        amounts_.push_back(0);
        units_.push_back(0);
        return;
    }
    amounts_.push_back(duration->amount);
    // Columns show few units: the last one used is tried first.
    uint16_t unit = units_.empty() ? 0 : units_.back();
    if (unit_names_[unit] != duration->unit) {
        const auto found = std::find(unit_names_.begin(), unit_names_.end(), duration->unit);
        if (found != unit_names_.end()) {
            unit = static_cast<uint16_t>(found - unit_names_.begin());
        } else if (unit_names_.size() <= std::numeric_limits<uint16_t>::max()) {
            unit = static_cast<uint16_t>(unit_names_.size());
            unit_names_.push_back(duration->unit);
        }
    }
    units_.push_back(unit);
}

void ColumnCells::Add(const Cell& cell) {
    const size_t row = size();
    uint16_t marks = 0;
    if (cell.missing) marks |= kMissing;
    if (cell.bare_number) marks |= kBareNumber;
    uint64_t value = 0;
    const Duration* duration = nullptr;
    switch (cell.type) {
        case CellType::kEmpty:
        case CellType::kText: break;
        case CellType::kInteger:
            if (const auto* n = std::get_if<int64_t>(&cell.value)) value = static_cast<uint64_t>(*n);
            break;
        case CellType::kReal:
            if (const auto* d = std::get_if<double>(&cell.value)) value = std::bit_cast<uint64_t>(*d);
            break;
        case CellType::kDateTime:
            if (const auto* t = std::get_if<DateTime>(&cell.value)) {
                // Years far beyond any calendar's are kept as they are, not in milliseconds.
                constexpr int32_t kYears = 100000;
                const bool in_range = t->year > -kYears && t->year < kYears;
                const int64_t ms = in_range ? MillisecondsOf(*t) : 0;
                value = static_cast<uint64_t>(ms);
                if (t->has_time) marks |= kHasTime;
                if (!in_range || !(DateTimeOf(ms, t->has_time) == *t)) {
                    marks |= kOwnDate;
                    dates_.emplace_back(static_cast<uint32_t>(row), *t);
                }
            }
            break;
        case CellType::kDuration:
            if (const auto* d = std::get_if<Duration>(&cell.value)) {
                duration = d;
                value = std::bit_cast<uint64_t>(d->hours);
                if (d->estimated) marks |= kEstimated;
                if (d->elapsed) marks |= kElapsed;
            }
            break;
        case CellType::kFlag:
            if (const auto* f = std::get_if<bool>(&cell.value)) value = *f ? 1 : 0;
            break;
    }
    // The texts are kept only where they are not what the value makes.
    std::string made;
    AppendMadeText(&made, cell);
    if (cell.text != made) {
        marks |= kOwnText;
        texts_.Add(row, cell.text);
    }
    if (!cell.number.empty()) {
        made.clear();
        if (cell.type == CellType::kReal) AppendReal(&made, std::bit_cast<double>(value));
        if (cell.number == made) {
            marks |= kMadeNumber;
        } else {
            marks |= kOwnNumber;
            numbers_.Add(row, cell.number);
        }
    }
    types_.push_back(static_cast<uint8_t>(cell.type));
    marks_.push_back(marks);
    values_.push_back(value);
    AddDuration(row, duration);
}

// ---- Rows ----------------------------------------------------------------------------------------

Row RowRange::Iterator::operator*() const { return table_->row(row_); }
size_t RowRange::size() const { return table_->size(); }
Row RowRange::operator[](size_t row) const { return table_->row(row); }

Row Table::row(size_t row) const {
    Row out;
    const size_t width = widths_[row];
    out.cells.reserve(width);
    for (size_t c = 0; c < width; ++c) out.cells.push_back(columns_[c].cell(row));
    return out;
}

std::optional<Cell> Table::Get(size_t row, std::string_view column) const {
    const int at = section.ColumnIndex(column);
    if (at < 0 || row >= size() || static_cast<size_t>(at) >= widths_[row]) return std::nullopt;
    return columns_[static_cast<size_t>(at)].cell(row);
}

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
