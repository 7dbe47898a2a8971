/*
 * Parses a project's XML export with libxml2 into plain string maps, and renders task links as
 * text for comparison with table cells. ReadMspdi collects the custom field names first, then
 * reads tasks, resources and assignments through ReadList and ReadRecord, which need those names.
 * The link functions work only on the finished MspdiProject: they look up task IDs and the
 * project's working-time lengths in it. PairedMspdi is independent of the parsing and picks an
 * export by file name alone.
 */
#include "tests/corpus/mspdi.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace mpp::testing {

namespace {

namespace fs = std::filesystem;

// libxml2 keeps the namespace apart from the name, so an export's default namespace does not
// disturb these comparisons.
std::string Name(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

// xmlNodeGetContent returns an allocated copy that the caller must release, hence the copy into a
// string before xmlFree.
std::string Text(const xmlNode* n) {
    xmlChar* c = xmlNodeGetContent(n);
    std::string s = c != nullptr ? reinterpret_cast<const char*>(c) : "";
    xmlFree(c);
    return s;
}

// Whitespace between tags is kept as text nodes, so each walk over children has to filter with
// this.
bool IsElement(const xmlNode* n) { return n->type == XML_ELEMENT_NODE; }

// Whether the element holds only text (no child elements).
bool IsSimple(const xmlNode* n) {
    for (const xmlNode* c = n->children; c != nullptr; c = c->next)
        if (IsElement(c)) return false;
    return true;
}

// Nested elements are skipped, and of several children with one name the last wins.
Fields SimpleChildren(const xmlNode* n) {
    Fields f;
    for (const xmlNode* c = n->children; c != nullptr; c = c->next)
        if (IsElement(c) && IsSimple(c)) f[Name(c)] = Text(c);
    return f;
}

const xmlNode* Child(const xmlNode* n, const std::string& name) {
    for (const xmlNode* c = n->children; c != nullptr; c = c->next)
        if (IsElement(c) && Name(c) == name) return c;
    return nullptr;
}

// Simple children become fields directly. Of the nested ones only the three kinds below are kept;
// others are dropped.
MspdiRecord ReadRecord(const xmlNode* n, const Fields& field_names) {
    MspdiRecord r;
    for (const xmlNode* c = n->children; c != nullptr; c = c->next) {
        if (!IsElement(c)) continue;
        std::string name = Name(c);
        if (IsSimple(c)) {
            r.fields[name] = Text(c);
        } else if (name == "ExtendedAttribute") {
            Fields e = SimpleChildren(c);
            auto it = field_names.find(e["FieldID"]);
            // An ID the project does not define stays visible under the key "FieldID " plus the
            // ID, instead of being lost.
            r.custom[it != field_names.end() ? it->second : "FieldID " + e["FieldID"]] = e["Value"];
        } else if (name == "Baseline") {
            Fields b = SimpleChildren(c);
            // The number moves into the key, so several baselines share one map: Number 1 with
            // Cost 50 becomes "Baseline1.Cost" = "50".
            for (const auto& [k, v] : b)
                if (k != "Number") r.fields["Baseline" + b["Number"] + "." + k] = v;
        } else if (name == "PredecessorLink") {
            r.predecessors.push_back(SimpleChildren(c));
        }
    }
    return r;
}

// A missing list gives an empty vector, the same as a list without items.
std::vector<MspdiRecord> ReadList(const xmlNode* project, const char* list, const char* item,
                                  const Fields& field_names) {
    std::vector<MspdiRecord> out;
    const xmlNode* l = Child(project, list);
    if (l == nullptr) return out;
    for (const xmlNode* c = l->children; c != nullptr; c = c->next)
        if (IsElement(c) && Name(c) == item) out.push_back(ReadRecord(c, field_names));
    return out;
}

}  // namespace

std::optional<MspdiProject> ReadMspdi(const std::string& path) {
    // The parser may not fetch anything over the network and prints no messages; a failure shows
    // only as a null document.
    xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    if (doc == nullptr) return std::nullopt;
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (root == nullptr || Name(root) != "Project") {
        xmlFreeDoc(doc);
        return std::nullopt;
    }
    Fields field_names;  // FieldID → FieldName
    if (const xmlNode* ea = Child(root, "ExtendedAttributes")) {
        for (const xmlNode* c = ea->children; c != nullptr; c = c->next) {
            if (!IsElement(c)) continue;
            Fields f = SimpleChildren(c);
            field_names[f["FieldID"]] = f["FieldName"];
            // Assignments carry a custom field under its secondary ID (0x0F40...).
            if (f.count("SecondaryPID") != 0) field_names[f["SecondaryPID"]] = f["FieldName"];
        }
    }
    // Everything below is copied into strings, so the document can be freed before the project is
    // returned.
    MspdiProject p;
    p.fields = SimpleChildren(root);
    p.tasks = ReadList(root, "Tasks", "Task", field_names);
    p.resources = ReadList(root, "Resources", "Resource", field_names);
    p.assignments = ReadList(root, "Assignments", "Assignment", field_names);
    xmlFreeDoc(doc);
    return p;
}

std::string PairedMspdi(const std::string& mpp_path) {
    fs::path p(mpp_path);
    std::smatch m;
    std::string name = p.filename().string();
    // A leading X is left out of the category, so such a file pairs with the same exports as its
    // namesake without it.
    if (!std::regex_match(name, m, std::regex(R"(X?(.*)-project(\d+)-mpp\d+\.mpp)"))) return "";
    std::string category = m[1];
    int year = std::stoi(m[2]);
    std::string best;
    // Larger than any real year, so the first export that qualifies is taken.
    int best_year = 1 << 30;
    for (const auto& e : fs::directory_iterator(p.parent_path())) {
        std::smatch x;
        std::string n = e.path().filename().string();
        if (!std::regex_match(n, x, std::regex(R"((.*)-project(\d+)-mspdi\.xml)")) || x[1] != category) continue;
        int y = std::stoi(x[2]);
        // For a 2000 save beside exports of 2003 and 2010, 2003 wins; an export older than the
        // save never qualifies.
        if (y >= year && y < best_year) {
            best_year = y;
            best = e.path().string();
        }
    }
    return best;
}

namespace {

// An absent or empty element gives the fallback; other text must start with a number, or std::stod
// throws.
double ProjectNumber(const MspdiProject& project, const char* name, double fallback) {
    auto it = project.fields.find(name);
    return it == project.fields.end() || it->second.empty() ? fallback : std::stod(it->second);
}

// The lag counts tenths of a minute, so an hour is 600 and a default day of 480 minutes is 4800.
// The e-units are elapsed time and ignore the project's settings: an eday is 24 hours, 14400.
std::string LagText(const MspdiProject& project, long lag, int format) {
    const double day = 10.0 * ProjectNumber(project, "MinutesPerDay", 480);
    const double week = 10.0 * ProjectNumber(project, "MinutesPerWeek", 2400);
    const double month = day * ProjectNumber(project, "DaysPerMonth", 20);
    struct Unit {
        int format;
        double tenths;
        const char* one;
        const char* many;
    };
    const Unit units[] = {{3, 10, "min", "mins"},       {4, 10, "emin", "emins"},    {5, 600, "hr", "hrs"},
                          {6, 600, "ehr", "ehrs"},      {7, day, "day", "days"},     {8, 14400, "eday", "edays"},
                          {9, week, "wk", "wks"},       {10, 100800, "ewk", "ewks"}, {11, month, "mon", "mons"},
                          {12, 432000, "emon", "emons"}};
    for (const Unit& u : units) {
        if (u.format != format) continue;
        char number[32];
        std::snprintf(number, sizeof number, "%.2f", static_cast<double>(std::labs(lag)) / u.tenths);
        std::string n = number;
        // Strips trailing zeros and then a bare point: "2.00" becomes "2", "1.50" becomes "1.5".
        // The point stops the stripping, so "10.00" keeps its 10.
        n.erase(n.find_last_not_of('0') + 1);
        if (n.back() == '.') n.pop_back();
        // The singular depends on the rounded text, not on the exact lag.
        return std::string(lag < 0 ? "-" : "+") + n + " " + (n == "1" ? u.one : u.many);
    }
    return "?";
}

// An ID that no task has yields "?" and the unique ID, so a dangling link stays visible in the
// comparison.
std::string TaskId(const MspdiProject& project, const std::string& unique_id) {
    for (const MspdiRecord& t : project.tasks)
        if (t.Get("UID") == unique_id) return t.Get("ID");
    return "?" + unique_id;
}

// One link as the columns show it, naming the task of other_uid.
std::string LinkText(const MspdiProject& project, const Fields& link, const std::string& other_uid) {
    static const char* const kTypes[] = {"FF", "FS", "SF", "SS"};
    // Absent elements default to finish-to-start, no lag and days. Type 3 with lag 9600 in format
    // 7 on task ID 3 gives "3SS+2 days".
    const int type = link.count("Type") ? std::stoi(link.at("Type")) : 1;
    const long lag = link.count("LinkLag") ? std::stol(link.at("LinkLag")) : 0;
    const int format = link.count("LagFormat") ? std::stoi(link.at("LagFormat")) : 7;
    std::string text = TaskId(project, other_uid);
    if (type == 1 && lag == 0) return text;
    text += type >= 0 && type < 4 ? kTypes[type] : "?";
    if (lag != 0) text += LagText(project, lag, format);
    return text;
}

}  // namespace

std::string XmlPredecessorsText(const MspdiProject& project, const MspdiRecord& task) {
    std::string text;
    for (const Fields& link : task.predecessors) {
        auto uid = link.find("PredecessorUID");
        if (uid == link.end()) continue;
        text += (text.empty() ? "" : ",") + LinkText(project, link, uid->second);
    }
    return text;
}

// Links are stored only on the successor, so every task's predecessors are searched for this one,
// and the text names the task that holds the link.
std::string XmlSuccessorsText(const MspdiProject& project, const MspdiRecord& task) {
    std::string text;
    const std::string uid = task.Get("UID");
    for (const MspdiRecord& other : project.tasks)
        for (const Fields& link : other.predecessors) {
            auto named = link.find("PredecessorUID");
            if (named != link.end() && named->second == uid)
                text += (text.empty() ? "" : ",") + LinkText(project, link, other.Get("UID"));
        }
    return text;
}

}  // namespace mpp::testing
