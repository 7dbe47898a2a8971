// Prints each resource's total work: the Work of its assignments, added up in hours. A
// material resource's work is a quantity of its material label, not time (its hours are NaN):
// it is left out.
//   resource_work plan.mpp
#include <mppfilter/mppfilter.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

// Streams the assignments: only the running totals are held, however large the file.
struct WorkByResource : mppfilter::Visitor {
    std::map<std::string, double> hours;
    int name = -1, work = -1;
    void OnSectionBegin(const mppfilter::Section& s) override {
        name = s.key == "assignments" ? s.ColumnIndex("Resource Name") : -1;
        work = s.ColumnIndex("Work");
    }
    void OnRecord(const mppfilter::Section&, const mppfilter::Row& row) override {
        if (name < 0 || work < 0 || static_cast<size_t>(work) >= row.cells.size()) return;
        const mppfilter::Cell& cell = row.cells[static_cast<size_t>(work)];
        if (cell.type == mppfilter::CellType::kDuration && !std::isnan(cell.duration().hours))
            hours[row.cells[static_cast<size_t>(name)].text] += cell.duration().hours;
    }
};

int main(int argc, char** argv) {
    if (argc != 2) return std::fprintf(stderr, "usage: resource_work FILE.mpp\n"), 1;
    WorkByResource totals;
    try {
        mppfilter::Stream(argv[1], totals);
    } catch (const mppfilter::Error& e) {
        return std::fprintf(stderr, "%s\n", e.what()), static_cast<int>(e.category());
    }
    for (const auto& [resource, hours] : totals.hours) std::printf("%s\t%g hrs\n", resource.c_str(), hours);
}
