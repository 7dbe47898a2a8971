#include "working_days.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace mppcat {
namespace {

constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

size_t WeekdayOf(int64_t day) { return static_cast<size_t>(((day + 4) % 7 + 7) % 7); }

const mppfilter::Cell* CellAt(const mppfilter::Section& section, const mppfilter::Row& row, const char* column) {
    const int at = section.ColumnIndex(column);
    if (at < 0 || static_cast<size_t>(at) >= row.cells.size()) return nullptr;
    return &row.cells[static_cast<size_t>(at)];
}

std::string Text(const mppfilter::Section& section, const mppfilter::Row& row, const char* column) {
    const mppfilter::Cell* cell = CellAt(section, row, column);
    return cell == nullptr || cell->missing ? std::string() : cell->text;
}

int64_t Integer(const mppfilter::Section& section, const mppfilter::Row& row, const char* column, int64_t none) {
    const mppfilter::Cell* cell = CellAt(section, row, column);
    return cell != nullptr && cell->type == mppfilter::CellType::kInteger ? cell->integer() : none;
}

std::optional<int64_t> Day(const mppfilter::Cell* cell) {
    if (cell == nullptr || cell->type != mppfilter::CellType::kDateTime) return std::nullopt;
    const mppfilter::DateTime& d = cell->date_time();
    return mppfilter::DaysFromCivil(d.year, d.month, d.day);
}

}  // namespace

// Where exceptions of one calendar overlap, the saves of one calendar with a non-working
// exception over working ones of the other kinds (a task's finish counts the days) show the
// daily one winning over every other kind and the yearly one over the monthly and weekly ones.
int WorkingDays::Precedence(const std::string& recurrence) {
    if (recurrence.empty() || recurrence == "Daily") return 3;
    if (recurrence == "Yearly") return 2;
    if (recurrence == "Monthly") return 1;
    return 0;
}

void WorkingDays::Add(const mppfilter::Section& section, const mppfilter::Row& row) {
    if (section.key == "calendars") {
        const int64_t id = Integer(section, row, "Unique ID", -1);
        by_id_[id].base = Integer(section, row, "Base Calendar Unique ID", -1);
        id_of_name_.emplace(Text(section, row, "Name"), id);
    } else if (section.key == "calendar_hours") {
        const int64_t day = Integer(section, row, "Day", 0);  // 1 Sunday to 7 Saturday
        const std::string type = Text(section, row, "Day Type");
        if (day >= 1 && day <= 7 && (type == "Working" || type == "Nonworking"))
            by_id_[Integer(section, row, "Calendar Unique ID", -1)].week[static_cast<size_t>(day - 1)] = type ==
                                                                                                         "Working";
    } else if (section.key == "calendar_exceptions") {
        const std::optional<int64_t> start = Day(CellAt(section, row, "Start"));
        const std::optional<int64_t> finish = Day(CellAt(section, row, "Finish"));
        if (!start || !finish || *finish < *start) return;
        const mppfilter::Cell* working = CellAt(section, row, "Working");
        Exception e{*start,
                    *finish,
                    working != nullptr && working->type == mppfilter::CellType::kFlag && working->flag(),
                    Text(section, row, "Recurrence"),
                    Text(section, row, "Days of Week"),
                    std::max<int64_t>(1, Integer(section, row, "Period", 1)),
                    Integer(section, row, "Month Day", 0),
                    Text(section, row, "Month Position"),
                    Text(section, row, "Month Item"),
                    Text(section, row, "Month"),
                    0};
        e.rank = Precedence(e.recurrence);
        by_id_[Integer(section, row, "Calendar Unique ID", -1)].exceptions.push_back(std::move(e));
    }
}

std::optional<int64_t> WorkingDays::IdOf(const std::string& name) const {
    const auto it = id_of_name_.find(name);
    if (it == id_of_name_.end()) return std::nullopt;
    return it->second;
}

std::vector<const WorkingDays::Calendar*> WorkingDays::Chain(int64_t calendar) const {
    std::vector<const Calendar*> chain;  // the calendar, then its bases; a loop of bases ends
    for (int64_t id = calendar; chain.size() < 8;) {
        const auto it = by_id_.find(id);
        if (it == by_id_.end()) break;
        chain.push_back(&it->second);
        id = it->second.base;
    }
    return chain;
}

bool WorkingDays::Working(int64_t calendar, int64_t day) const {
    const std::vector<const Calendar*> chain = Chain(calendar);
    for (const Calendar* c : chain) {
        const Exception* winner = nullptr;
        for (const Exception& e : c->exceptions)
            if ((winner == nullptr || e.rank > winner->rank) && Falls(e, day)) winner = &e;
        if (winner != nullptr) return winner->working;
    }
    const size_t weekday = WeekdayOf(day);
    for (const Calendar* c : chain)
        if (c->week[weekday]) return *c->week[weekday];
    return weekday >= 1 && weekday <= 5;
}

// Every day from the start to the finish, or every Nth; the days of the week it names every Nth
// week, weeks counted from the Sunday before the start; a day of every Nth month, by its number
// or its place ("the second Friday"); a day of a month every year, likewise.
bool WorkingDays::Falls(const Exception& e, int64_t d) {
    if (d < e.first || d > e.last) return false;
    const std::string_view weekday = kWeekdays[WeekdayOf(d)];
    if (e.recurrence.empty()) return true;
    if (e.recurrence == "Daily") return (d - e.first) % e.period == 0;
    if (e.recurrence == "Weekly") {
        const int64_t week0 = e.first - static_cast<int64_t>(WeekdayOf(e.first));
        return e.days_of_week.find(weekday) != std::string::npos && ((d - week0) / 7) % e.period == 0;
    }
    const mppfilter::CivilDate c = mppfilter::CivilFromDays(d);
    // The day of its month: by number, or by its place among the month's days of its weekday.
    const auto day_of_month = [&] {
        if (e.month_day > 0) return c.day == e.month_day;
        if (e.month_item != weekday) return false;
        constexpr std::array<const char*, 4> kPlaces = {"First", "Second", "Third", "Fourth"};
        if (e.month_position == "Last") return mppfilter::CivilFromDays(d + 7).month != c.month;
        const size_t place = (c.day - 1) / 7;
        return place < kPlaces.size() && e.month_position == kPlaces[place];
    };
    if (e.recurrence == "Monthly") {
        const mppfilter::CivilDate start = mppfilter::CivilFromDays(e.first);
        const int64_t months = (c.year - start.year) * 12 + c.month - start.month;
        return months % e.period == 0 && day_of_month();
    }
    if (e.recurrence == "Yearly") {
        constexpr std::array<const char*, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                             "May",       "June",     "July",     "August",
                                                             "September", "October",  "November", "December"};
        return e.month == kMonthNames[c.month - 1] && day_of_month();
    }
    return false;
}

}  // namespace mppcat
