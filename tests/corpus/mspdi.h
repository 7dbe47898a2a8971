// Microsoft Project's own XML export (MSPDI) of the corpus projects: the truth the filter's
// tables are compared with.
#ifndef MPP_TESTS_CORPUS_MSPDI_H
#define MPP_TESTS_CORPUS_MSPDI_H

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mpp::testing {

using Fields = std::map<std::string, std::string>;

// One task, resource or assignment: its simple elements by name ("UID", "Name", "Start", …);
// custom fields by their field name ("Text1", "Number3", …, from the project's
// ExtendedAttributes); baselines as "Baseline<N>.<element>" ("Baseline0.Cost"); predecessor
// links in order.
struct MspdiRecord {
    Fields fields;
    Fields custom;
    std::vector<Fields> predecessors;

    std::string Get(const std::string& name) const {
        auto it = fields.find(name);
        return it == fields.end() ? std::string() : it->second;
    }
};

struct MspdiProject {
    Fields fields;  // the project's own simple elements
    std::vector<MspdiRecord> tasks, resources, assignments;
};

// Parses an export; nullopt when the file cannot be read or is not an MSPDI document.
std::optional<MspdiProject> ReadMspdi(const std::string& path);

// The export paired with a generated corpus file: same category and saving year, or else the
// nearest later year of the category. "" when there is none.
std::string PairedMspdi(const std::string& mpp_path);

// A task's links as Microsoft Project's Predecessors and Successors columns show them, from the
// export's PredecessorLink elements: the other task's ID, the type and the signed lag in its
// LagFormat unit, with the working day, week and month of the project's MinutesPerDay,
// MinutesPerWeek and DaysPerMonth ("3SS+2 days"); a finish-to-start link without lag is the bare
// ID. Predecessors in the export's order; successors in the order of the tasks that name them.
// A LagFormat the export gives no time unit for reads "?".
std::string XmlPredecessorsText(const MspdiProject& project, const MspdiRecord& task);
std::string XmlSuccessorsText(const MspdiProject& project, const MspdiRecord& task);

}  // namespace mpp::testing

#endif
