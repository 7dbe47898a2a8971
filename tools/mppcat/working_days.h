// Whether a day is working in a calendar, from the calendar sections: the calendar's exceptions
// and then its bases', then the working week of the nearest calendar that sets the weekday.
#ifndef MPP_TOOLS_MPPCAT_WORKING_DAYS_H
#define MPP_TOOLS_MPPCAT_WORKING_DAYS_H

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mppfilter/mppfilter.h"

namespace mppcat {

class WorkingDays {
public:
    // A row of the calendars, calendar_hours or calendar_exceptions section; others are ignored.
    void Add(const mppfilter::Section& section, const mppfilter::Row& row);

    // The unique ID of the calendar of that name, if the file holds one.
    std::optional<int64_t> IdOf(const std::string& name) const;

    // Whether `day` (days since 1970-01-01) is working in the calendar. Where exceptions overlap,
    // Microsoft Project takes a calendar's own before its base's and, within one calendar, a day
    // range (a daily exception) before a yearly one, a yearly one before a monthly one and a
    // monthly one before a weekly one, whatever their order in the file; of two of one kind, the
    // first. A calendar the file does not hold works Monday to Friday.
    bool Working(int64_t calendar, int64_t day) const;
    // Of overlapping exceptions of one calendar, the one of the highest precedence wins, by its
    // Recurrence ("" for a day range).
    static int Precedence(const std::string& recurrence);

private:
    struct Exception {
        int64_t first = 0, last = 0;  // days
        bool working = false;
        std::string recurrence, days_of_week;
        int64_t period = 1;
        int64_t month_day = 0;                   // monthly and yearly: the day of the month, or 0
        std::string month_position, month_item;  // or "Second" "Friday"
        std::string month;                       // yearly: "May"
        int rank = 0;                            // which wins where exceptions overlap: the highest
    };
    // Whether the exception covers the day.
    static bool Falls(const Exception& e, int64_t day);

    struct Calendar {
        int64_t base = -1;
        std::array<std::optional<bool>, 7> week;  // by weekday from Sunday; none: the base's
        std::vector<Exception> exceptions;        // as the file gives them
    };
    std::vector<const Calendar*> Chain(int64_t calendar) const;

    std::map<int64_t, Calendar> by_id_;
    std::map<std::string, int64_t> id_of_name_;
};

}  // namespace mppcat

#endif  // MPP_TOOLS_MPPCAT_WORKING_DAYS_H
