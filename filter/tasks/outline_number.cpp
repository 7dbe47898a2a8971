/*
 * Turns the outline levels of successive tasks into dotted numbers; the counters and the last
 * depth stay in ResumeHeader between calls, so the calls must follow task order.
 */
#include "filter/tasks/outline_number.h"
#include "filter/tasks/task_record.h"

namespace mpp {

void AdvanceOutlineNumber(uint16_t level, ProcState* ps) {
    ResumeHeader& head = ps->resume.head;
    // The counter of outline level l (1 … 256).
    auto counter = [&head](uint32_t l) -> uint16_t& { return head.outline_counters[l - 1]; };
    const uint32_t depth = head.outline_depth;
    if (level < depth) {
        // Deeper counters restart at 1 here because a later descent uses them without
        // incrementing: after 1.2.3, level 2 gives 1.3, then level 3 gives 1.3.1.
        for (uint32_t l = level + 1u; l <= kOutlineLevels; ++l) counter(l) = 1;
        if (level != 0) ++counter(level);
    } else if (level == depth && level <= kOutlineLevels && level != 0) {
        ++counter(level);
    }

    TaskRecord& task = StateOf<TaskRecord>(ps);
    uint32_t length = 0;
    if (level == 0) {
        head.outline_depth = 0;
    } else {
        const uint32_t levels = level < uint32_t{kOutlineLevels} ? uint32_t{level} : uint32_t{kOutlineLevels};
        for (uint32_t l = 1; l <= levels; ++l) {
            if (l > 1) task.outline_number[length++] = '.';
            // Five places hold the largest uint16_t, 65535; digits arrive lowest first and are
            // copied out reversed.
            char digits[5];
            uint32_t n = 0;
            for (uint32_t v = counter(l); v != 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
            while (n > 0) task.outline_number[length++] = digits[--n];
        }
        head.outline_depth = static_cast<uint16_t>(levels);
    }
    task.outline_number[length] = '\0';
    task.outline_number_length = length;
}

}  // namespace mpp
