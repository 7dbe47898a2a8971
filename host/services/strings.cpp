// Host string resources, global options and character-set facts the filter asks the host for.
#include "host/services/strings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "host/services/charset.h"
#include "mpp/host.h"

namespace mpp::host {
namespace {

// ---- String resources ---------------------------------------------------------------------------

struct HostStringEntry {
    // The lookup key. Gaps are allowed, as between 79609 and 79611, but a repeated ID is not.
    uint32_t id;
    // Views a string literal, which lives as long as the program, so the views that HostString
    // hands out stay valid without a copy. Two IDs may share a text: 79547 and 79744 are both
    // "ID".
    std::u16string_view text;
};

// Sorted by id (checked below at compile time), so lookups can bisect. Add entries anywhere in
// id order; nothing else needs to change.
constexpr HostStringEntry kHostStrings[] = {
    {65837, u"Yes"},
    {65838, u"No"},
    // Column names. Tasks take 79536 on; resources and assignments reuse many of the same IDs
    // (79614-79733 are the custom fields of all three), so each name must fit every section that
    // uses it. Names given by a flag or code only are neutral until real files tell what they are.
    {79536, u"Name"},
    {79537, u"Duration"},
    {79538, u"Start"},
    {79539, u"Finish"},
    {79540, u"Predecessors"},
    {79541, u"Work"},
    {79542, u"Cost"},
    {79543, u"Priority"},
    {79544, u"% Complete"},
    {79545, u"% Work Complete"},
    {79546, u"Unique ID"},
    {79547, u"ID"},
    {79548, u"Baseline Start"},
    {79549, u"Actual Start"},
    {79550, u"Start Variance"},
    {79551, u"Baseline Finish"},
    {79552, u"Actual Finish"},
    {79553, u"Finish Variance"},
    {79554, u"Baseline Duration"},
    {79555, u"Actual Duration"},
    {79556, u"Remaining Duration"},
    {79557, u"Duration Variance"},
    {79558, u"Early Start"},
    {79559, u"Early Finish"},
    {79560, u"Late Start"},
    {79561, u"Late Finish"},
    {79562, u"Free Slack"},
    {79563, u"Total Slack"},
    {79564, u"Leveling Delay"},
    {79565, u"Baseline Work"},
    {79566, u"Actual Work"},
    {79567, u"Remaining Work"},
    {79568, u"Overtime Work"},
    {79569, u"Actual Overtime Work"},
    {79570, u"Remaining Overtime Work"},
    {79571, u"Regular Work"},
    {79572, u"Work Variance"},
    {79573, u"Fixed Cost"},
    {79574, u"Baseline Cost"},
    {79575, u"Actual Cost"},
    {79576, u"Remaining Cost"},
    {79577, u"Overtime Cost"},
    {79578, u"Actual Overtime Cost"},
    {79579, u"Remaining Overtime Cost"},
    {79580, u"Fixed Cost Accrual"},
    {79581, u"Cost Variance"},
    {79582, u"Cost Rate Table"},
    {79583, u"Hyperlink Href"},
    {79584, u"Hyperlink"},
    {79585, u"Hyperlink Address"},
    {79586, u"Hyperlink SubAddress"},
    {79587, u"Constant Flag"},
    {79588, u"Assignment Delay"},
    {79589, u"Assignment Units"},
    {79590, u"Constraint Type"},
    {79591, u"Constraint Date"},
    {79592, u"Contact"},
    {79593, u"Critical"},
    {79594, u"Effort Driven"},
    {79595, u"Hide Bar"},
    {79596, u"Level Assignments"},
    {79597, u"Leveling Can Split"},
    {79598, u"Flag Bit 0x80000"},
    {79599, u"Marked"},
    {79600, u"Milestone"},
    {79601, u"Item Count"},
    {79602, u"Outline Level"},
    {79603, u"Outline Number"},
    {79604, u"Rollup"},
    {79605, u"Stop"},
    {79606, u"Resume"},
    {79607, u"Subproject File"},
    {79608, u"Task Flag F73"},
    {79609, u"Summary"},
    {79611, u"Type"},
    {79612, u"Work Contour"},
    {79613, u"WBS"},
    {79614, u"Cost1"},
    {79615, u"Cost2"},
    {79616, u"Cost3"},
    {79617, u"Cost4"},
    {79618, u"Cost5"},
    {79619, u"Cost6"},
    {79620, u"Cost7"},
    {79621, u"Cost8"},
    {79622, u"Cost9"},
    {79623, u"Cost10"},
    {79624, u"Date1"},
    {79625, u"Date2"},
    {79626, u"Date3"},
    {79627, u"Date4"},
    {79628, u"Date5"},
    {79629, u"Date6"},
    {79630, u"Date7"},
    {79631, u"Date8"},
    {79632, u"Date9"},
    {79633, u"Date10"},
    {79634, u"Duration1"},
    {79635, u"Duration2"},
    {79636, u"Duration3"},
    {79637, u"Duration4"},
    {79638, u"Duration5"},
    {79639, u"Duration6"},
    {79640, u"Duration7"},
    {79641, u"Duration8"},
    {79642, u"Duration9"},
    {79643, u"Duration10"},
    {79644, u"Finish1"},
    {79645, u"Finish2"},
    {79646, u"Finish3"},
    {79647, u"Finish4"},
    {79648, u"Finish5"},
    {79649, u"Finish6"},
    {79650, u"Finish7"},
    {79651, u"Finish8"},
    {79652, u"Finish9"},
    {79653, u"Finish10"},
    {79654, u"Flag1"},
    {79655, u"Flag2"},
    {79656, u"Flag3"},
    {79657, u"Flag4"},
    {79658, u"Flag5"},
    {79659, u"Flag6"},
    {79660, u"Flag7"},
    {79661, u"Flag8"},
    {79662, u"Flag9"},
    {79663, u"Flag10"},
    {79664, u"Flag11"},
    {79665, u"Flag12"},
    {79666, u"Flag13"},
    {79667, u"Flag14"},
    {79668, u"Flag15"},
    {79669, u"Flag16"},
    {79670, u"Flag17"},
    {79671, u"Flag18"},
    {79672, u"Flag19"},
    {79673, u"Flag20"},
    {79674, u"Number1"},
    {79675, u"Number2"},
    {79676, u"Number3"},
    {79677, u"Number4"},
    {79678, u"Number5"},
    {79679, u"Number6"},
    {79680, u"Number7"},
    {79681, u"Number8"},
    {79682, u"Number9"},
    {79683, u"Number10"},
    {79684, u"Number11"},
    {79685, u"Number12"},
    {79686, u"Number13"},
    {79687, u"Number14"},
    {79688, u"Number15"},
    {79689, u"Number16"},
    {79690, u"Number17"},
    {79691, u"Number18"},
    {79692, u"Number19"},
    {79693, u"Number20"},
    {79694, u"Start1"},
    {79695, u"Start2"},
    {79696, u"Start3"},
    {79697, u"Start4"},
    {79698, u"Start5"},
    {79699, u"Start6"},
    {79700, u"Start7"},
    {79701, u"Start8"},
    {79702, u"Start9"},
    {79703, u"Start10"},
    {79704, u"Text1"},
    {79705, u"Text2"},
    {79706, u"Text3"},
    {79707, u"Text4"},
    {79708, u"Text5"},
    {79709, u"Text6"},
    {79710, u"Text7"},
    {79711, u"Text8"},
    {79712, u"Text9"},
    {79713, u"Text10"},
    {79714, u"Text11"},
    {79715, u"Text12"},
    {79716, u"Text13"},
    {79717, u"Text14"},
    {79718, u"Text15"},
    {79719, u"Text16"},
    {79720, u"Text17"},
    {79721, u"Text18"},
    {79722, u"Text19"},
    {79723, u"Text20"},
    {79724, u"Text21"},
    {79725, u"Text22"},
    {79726, u"Text23"},
    {79727, u"Text24"},
    {79728, u"Text25"},
    {79729, u"Text26"},
    {79730, u"Text27"},
    {79731, u"Text28"},
    {79732, u"Text29"},
    {79733, u"Text30"},
    // Resource columns, and the resource fields that assignment rows repeat.
    {79734, u"Resource Name"},
    {79735, u"Initials"},
    {79736, u"Group"},
    {79737, u"Max Units"},
    {79738, u"Standard Rate"},
    {79739, u"Overtime Rate"},
    {79740, u"Cost Per Use"},
    {79741, u"Accrue At"},
    {79742, u"Base Calendar"},
    {79743, u"Code"},
    {79744, u"ID"},
    {79745, u"E-Mail Address"},
    {79746, u"Resource Date 1"},
    {79747, u"Resource Date 2"},
    {79748, u"Resource Option"},
    {79749, u"Created"},
    {79750, u"Resource ID"},
    {79751, u"Resource Group"},
    {79752, u"Assignment Flag"},
    {79753, u"Peak"},
    {79754, u"Resource Initials"},
    {79755, u"Can Level"},
    {79756, u"Successors"},
    // Section names; 79761 is the notes column of all three sections.
    {79757, u"Document Summary"},
    {79758, u"Tasks"},
    {79759, u"Resources"},
    {79760, u"Assignments"},
    {79761, u"Notes"},
    // Budgets, outline codes and the fields added by Project 2007 and 2010.
    {79792, u"Baseline1 Budget Cost"},
    {79793, u"Baseline2 Budget Cost"},
    {79794, u"Baseline3 Budget Cost"},
    {79795, u"Baseline4 Budget Cost"},
    {79796, u"Baseline5 Budget Cost"},
    {79797, u"Baseline6 Budget Cost"},
    {79798, u"Baseline7 Budget Cost"},
    {79799, u"Baseline8 Budget Cost"},
    {79800, u"Baseline9 Budget Cost"},
    {79801, u"Baseline10 Budget Cost"},
    {79802, u"Baseline1 Budget Work"},
    {79803, u"Baseline2 Budget Work"},
    {79804, u"Baseline3 Budget Work"},
    {79805, u"Baseline4 Budget Work"},
    {79806, u"Baseline5 Budget Work"},
    {79807, u"Baseline6 Budget Work"},
    {79808, u"Baseline7 Budget Work"},
    {79809, u"Baseline8 Budget Work"},
    {79810, u"Baseline9 Budget Work"},
    {79811, u"Baseline10 Budget Work"},
    {79812, u"Budget Cost"},
    {79813, u"Budget Work"},
    {79814, u"Outline Code1"},
    {79815, u"Outline Code2"},
    {79816, u"Outline Code3"},
    {79817, u"Outline Code4"},
    {79818, u"Outline Code5"},
    {79819, u"Outline Code6"},
    {79820, u"Outline Code7"},
    {79821, u"Outline Code8"},
    {79822, u"Outline Code9"},
    {79823, u"Outline Code10"},
    {79824, u"Scheduled Duration"},
    {79825, u"Scheduled Start"},
    {79826, u"Scheduled Finish"},
    {79827, u"Baseline Estimated Duration"},
    {79828, u"Baseline Estimated Start"},
    {79829, u"Baseline Estimated Finish"},
    {79830, u"Active"},
    {79831, u"Schedule Flag 0x20"},
    {79832, u"Task Mode"},
    {79833, u"Baseline Budget Cost"},
    {79834, u"Baseline Budget Work"},
    {79835, u"Task Calendar"},
    // Value texts: constraint types (13-20 of MppInit's value-text table), the resource option
    // (24-28), priorities (3-12), task types (0-2), accrual (21-23) and work contours (29-36).
    {79836, u"As Soon As Possible"},
    {79837, u"As Late As Possible"},
    {79838, u"Must Start On"},
    {79839, u"Must Finish On"},
    {79840, u"Start No Earlier Than"},
    {79841, u"Start No Later Than"},
    {79842, u"Finish No Earlier Than"},
    {79843, u"Finish No Later Than"},
    {79844, u"Resource Option 0"},
    {79845, u"Resource Option 1"},
    {79846, u"Resource Option 2"},
    {79847, u"Resource Option 3"},
    {79848, u"Resource Option 4"},
    {79849, u"Lowest"},
    {79850, u"Very Low"},
    {79851, u"Lower"},
    {79852, u"Low"},
    {79853, u"Medium"},
    {79854, u"High"},
    {79855, u"Higher"},
    {79856, u"Very High"},
    {79857, u"Highest"},
    {79858, u"Do Not Level"},
    {79859, u"Fixed Units"},
    {79860, u"Fixed Duration"},
    {79861, u"Fixed Work"},
    {79862, u"Start"},
    {79863, u"End"},
    {79864, u"Prorated"},
    {79865, u"Flat"},
    {79866, u"Back Loaded"},
    {79867, u"Front Loaded"},
    {79868, u"Double Peak"},
    {79869, u"Early Peak"},
    {79870, u"Late Peak"},
    {79871, u"Bell"},
    {79872, u"Turtle"},
    // Baselines 1-10.
    {79936, u"Baseline1 Cost"},
    {79937, u"Baseline2 Cost"},
    {79938, u"Baseline3 Cost"},
    {79939, u"Baseline4 Cost"},
    {79940, u"Baseline5 Cost"},
    {79941, u"Baseline6 Cost"},
    {79942, u"Baseline7 Cost"},
    {79943, u"Baseline8 Cost"},
    {79944, u"Baseline9 Cost"},
    {79945, u"Baseline10 Cost"},
    {79946, u"Baseline1 Duration"},
    {79947, u"Baseline2 Duration"},
    {79948, u"Baseline3 Duration"},
    {79949, u"Baseline4 Duration"},
    {79950, u"Baseline5 Duration"},
    {79951, u"Baseline6 Duration"},
    {79952, u"Baseline7 Duration"},
    {79953, u"Baseline8 Duration"},
    {79954, u"Baseline9 Duration"},
    {79955, u"Baseline10 Duration"},
    // The assignment rows deliver baseline N start under 79956-79965 and finish under
    // 79966-79975; the names follow the task rows, which deliver them the other way round.
    {79956, u"Baseline1 Finish"},
    {79957, u"Baseline2 Finish"},
    {79958, u"Baseline3 Finish"},
    {79959, u"Baseline4 Finish"},
    {79960, u"Baseline5 Finish"},
    {79961, u"Baseline6 Finish"},
    {79962, u"Baseline7 Finish"},
    {79963, u"Baseline8 Finish"},
    {79964, u"Baseline9 Finish"},
    {79965, u"Baseline10 Finish"},
    {79966, u"Baseline1 Start"},
    {79967, u"Baseline2 Start"},
    {79968, u"Baseline3 Start"},
    {79969, u"Baseline4 Start"},
    {79970, u"Baseline5 Start"},
    {79971, u"Baseline6 Start"},
    {79972, u"Baseline7 Start"},
    {79973, u"Baseline8 Start"},
    {79974, u"Baseline9 Start"},
    {79975, u"Baseline10 Start"},
    {79976, u"Baseline1 Work"},
    {79977, u"Baseline2 Work"},
    {79978, u"Baseline3 Work"},
    {79979, u"Baseline4 Work"},
    {79980, u"Baseline5 Work"},
    {79981, u"Baseline6 Work"},
    {79982, u"Baseline7 Work"},
    {79983, u"Baseline8 Work"},
    {79984, u"Baseline9 Work"},
    {79985, u"Baseline10 Work"},
    // Further task fields, deliverables, GUIDs and the Project 2010 estimated copies.
    {79986, u"Estimated"},
    {79987, u"Task Numeric Code"},
    {79988, u"Deadline"},
    {79989, u"Inherited Flag"},
    {79990, u"Start Slack"},
    {79991, u"Finish Slack"},
    {79992, u"Earned Value Method"},
    {79993, u"Baseline Deliverable Start"},
    {79994, u"Baseline Deliverable Finish"},
    {79995, u"Baseline Fixed Cost"},
    {79996, u"Baseline1 Deliverable Finish"},
    {79998, u"Baseline2 Deliverable Finish"},
    {79999, u"Baseline3 Deliverable Finish"},
    {80000, u"Baseline4 Deliverable Finish"},
    {80001, u"Baseline5 Deliverable Finish"},
    {80002, u"Baseline6 Deliverable Finish"},
    {80003, u"Baseline7 Deliverable Finish"},
    {80004, u"Baseline8 Deliverable Finish"},
    {80005, u"Baseline9 Deliverable Finish"},
    {80006, u"Baseline10 Deliverable Finish"},
    {80007, u"Baseline1 Deliverable Start"},
    {80008, u"Baseline2 Deliverable Start"},
    {80009, u"Baseline3 Deliverable Start"},
    {80010, u"Baseline4 Deliverable Start"},
    {80011, u"Baseline5 Deliverable Start"},
    {80012, u"Baseline6 Deliverable Start"},
    {80013, u"Baseline7 Deliverable Start"},
    {80014, u"Baseline8 Deliverable Start"},
    {80015, u"Baseline9 Deliverable Start"},
    {80016, u"Baseline10 Deliverable Start"},
    {80017, u"GUID"},
    {80018, u"Material Label"},
    {80019, u"Resource Text 5"},
    {80020, u"Resource Text 6"},
    {80021, u"Resource Text 7"},
    {80022, u"Budget"},
    {80023, u"Resource Flag 0x04"},
    {80024, u"Booking Type"},
    {80025, u"Baseline Fixed Cost Accrual"},
    {80026, u"Project"},
    {80028, u"Overallocated"},
    {80029, u"Resource Type"},
    {80030, u"Calendar GUID"},
    {80031, u"Calendar GUID"},
    {80032, u"Extra Date A"},
    {80033, u"Extra Date B"},
    {80036, u"Baseline1 Estimated Duration"},
    {80037, u"Baseline2 Estimated Duration"},
    {80038, u"Baseline3 Estimated Duration"},
    {80039, u"Baseline4 Estimated Duration"},
    {80040, u"Baseline5 Estimated Duration"},
    {80041, u"Baseline6 Estimated Duration"},
    {80042, u"Baseline7 Estimated Duration"},
    {80043, u"Baseline8 Estimated Duration"},
    {80044, u"Baseline9 Estimated Duration"},
    {80045, u"Baseline10 Estimated Duration"},
    {80046, u"Baseline1 Estimated Start"},
    {80047, u"Baseline2 Estimated Start"},
    {80048, u"Baseline3 Estimated Start"},
    {80049, u"Baseline4 Estimated Start"},
    {80050, u"Baseline5 Estimated Start"},
    {80051, u"Baseline6 Estimated Start"},
    {80052, u"Baseline7 Estimated Start"},
    {80053, u"Baseline8 Estimated Start"},
    {80054, u"Baseline9 Estimated Start"},
    {80055, u"Baseline10 Estimated Start"},
    {80056, u"Baseline1 Estimated Finish"},
    {80057, u"Baseline2 Estimated Finish"},
    {80058, u"Baseline3 Estimated Finish"},
    {80059, u"Baseline4 Estimated Finish"},
    {80060, u"Baseline5 Estimated Finish"},
    {80061, u"Baseline6 Estimated Finish"},
    {80062, u"Baseline7 Estimated Finish"},
    {80063, u"Baseline8 Estimated Finish"},
    {80064, u"Baseline9 Estimated Finish"},
    {80065, u"Baseline10 Estimated Finish"},
    {80066, u"Baseline1 Fixed Cost"},
    {80067, u"Baseline2 Fixed Cost"},
    {80068, u"Baseline3 Fixed Cost"},
    {80069, u"Baseline4 Fixed Cost"},
    {80070, u"Baseline5 Fixed Cost"},
    {80071, u"Baseline6 Fixed Cost"},
    {80072, u"Baseline7 Fixed Cost"},
    {80073, u"Baseline8 Fixed Cost"},
    {80074, u"Baseline9 Fixed Cost"},
    {80075, u"Baseline10 Fixed Cost"},
    {80076, u"Baseline1 Fixed Cost Accrual"},
    {80077, u"Baseline2 Fixed Cost Accrual"},
    {80078, u"Baseline3 Fixed Cost Accrual"},
    {80079, u"Baseline4 Fixed Cost Accrual"},
    {80080, u"Baseline5 Fixed Cost Accrual"},
    {80081, u"Baseline6 Fixed Cost Accrual"},
    {80082, u"Baseline7 Fixed Cost Accrual"},
    {80083, u"Baseline8 Fixed Cost Accrual"},
    {80084, u"Baseline9 Fixed Cost Accrual"},
    {80085, u"Baseline10 Fixed Cost Accrual"},
    // The document sections' names and their columns of their own.
    {80390, u"Project"},
    {80391, u"Links"},
    {80392, u"Fields"},
    {80393, u"Lookup Values"},
    {80400, u"Schedule From"},
    {80401, u"Status Date"},
    {80402, u"Current Date"},
    {80403, u"Calendar"},
    {80404, u"Currency Symbol"},
    {80405, u"Currency Symbol Position"},
    {80406, u"Currency Digits"},
    {80407, u"Minutes per Day"},
    {80408, u"Minutes per Week"},
    {80409, u"Days per Month"},
    {80410, u"Week Starts On"},
    {80411, u"Default Start Time"},
    {80412, u"Default Finish Time"},
    {80413, u"Last Saved"},
    {80414, u"Application Version"},
    {80415, u"Calendar Unique ID"},
    {80420, u"Predecessor Unique ID"},
    {80421, u"Successor Unique ID"},
    {80422, u"Lag"},
    {80423, u"Lag Is Percentage"},
    {80424, u"Lag Percent"},
    {80430, u"Table"},
    {80431, u"Field ID"},
    {80432, u"Field"},
    {80433, u"Alias"},
    {80434, u"Value ID"},
    {80435, u"Parent Value ID"},
    {80436, u"Level"},
    {80437, u"Value"},
    {80438, u"Number"},
    {80439, u"Description"},
    {80440, u"Order"},

    // The calendar sections: their names, then their columns'.
    {80500, u"Calendars"},
    {80501, u"Calendar Hours"},
    {80502, u"Calendar Exceptions"},
    {80510, u"Unique ID"},
    {80511, u"Name"},
    {80512, u"Base Calendar Unique ID"},
    {80513, u"Base Calendar"},
    {80514, u"Is Base Calendar"},
    {80515, u"Resource Unique ID"},
    {80516, u"Calendar Unique ID"},
    {80517, u"Day"},
    {80518, u"Day Name"},
    {80519, u"Day Type"},
    {80520, u"Working"},
    {80521, u"Hours"},
    {80522, u"From 1"},
    {80523, u"To 1"},
    {80524, u"From 2"},
    {80525, u"To 2"},
    {80526, u"From 3"},
    {80527, u"To 3"},
    {80528, u"From 4"},
    {80529, u"To 4"},
    {80530, u"From 5"},
    {80531, u"To 5"},
    {80532, u"Position"},
    {80533, u"Start"},
    {80534, u"Finish"},
    {80535, u"Recurrence"},
    {80536, u"Recurrence Type"},
    {80537, u"Period"},
    {80538, u"Days of Week"},
    {80539, u"Month Day"},
    {80540, u"Month Position"},
    {80541, u"Month Item"},
    {80542, u"Month"},
    {80543, u"Occurrences"},
    {80544, u"By Occurrences"},
    {80545, u"GUID"},
};

// Compares each entry with the one before it, which is enough to prove the order of the whole
// table. It is constexpr so that the static_assert below can run it during the build, at no cost
// at run time.
constexpr bool StrictlyIncreasingIds() {
    for (size_t i = 1; i < std::size(kHostStrings); ++i) {
        // Equality fails too: of two entries with the same ID the bisecting lookup would find only
        // the first, and the other text could not be reached.
        if (kHostStrings[i - 1].id >= kHostStrings[i].id) return false;
    }
    return true;
}
// FindHostString relies on this. In an unsorted table the bisection could miss IDs that are
// present, so a misplaced entry stops the build instead.
static_assert(StrictlyIncreasingIds(), "kHostStrings must be sorted by id without duplicates");

// ---- Lead bytes of the double-byte character sets -----------------------------------------------

struct LeadByteRange {
    // Compared as a whole 32-bit value. In these rows the upper half is 0x1000 plus the code page
    // number: 0x13A4 less 0x1000 is 0x3A4, which is 932.
    uint32_t charset;
    // Both ends belong to the range.
    uint8_t first;
    uint8_t last;
};

// A character set whose lead bytes are not contiguous takes several rows, and the gaps between
// them matter: for 0x13B50000 the byte 0xC9 lies between 0xB0-0xC8 and 0xCA-0xFD and so is no lead
// byte. The order of the rows is free, because UTIsLeadByte looks through them until one matches.
constexpr LeadByteRange kLeadByteRanges[] = {
    {0x13A40000, 0x81, 0x9F},                                                      // Shift-JIS, code page 932
    {0x13A40000, 0xE0, 0xFC}, {0x13A80000, 0x81, 0xFE},                            // GBK, code page 936
    {0x13B50000, 0xA1, 0xAC},                                                      // Korean, code page 949
    {0x13B50000, 0xB0, 0xC8}, {0x13B50000, 0xCA, 0xFD}, {0x13B60000, 0xA1, 0xC6},  // Big5, code page 950
    {0x13B60000, 0xC9, 0xF9},
};

// ---- Options ------------------------------------------------------------------------------------

constexpr const char* kReaderBufferEnv = "MPP_READER_BUFFER_KB";
// Limits the environment's value only; SetReaderBufferKb stores whatever number it is given.
constexpr uint32_t kReaderBufferEnvMax = 65535;

// Guards g_reader_buffer_kb, which all threads share. The value forms below are kept per thread
// and need no lock.
std::mutex g_option_mutex;
// Empty means that the program has set nothing and the environment variable decides. A stored 0 is
// a set value, not the same as empty.
std::optional<uint32_t> g_reader_buffer_kb;
// The value forms this thread's readings ask the filter for (option 113).
thread_local uint32_t t_value_forms = 0;

// Gives the variable's value in KB, or nothing if it is unset or not a whole number from 1 to
// kReaderBufferEnvMax. A bad value is treated just like a missing one, with no message. Nothing is
// cached, so a change to the variable shows at the next call.
std::optional<uint32_t> ReaderBufferKbFromEnvironment() {
    const char* text = std::getenv(kReaderBufferEnv);
    if (text == nullptr) return std::nullopt;
    // from_chars works on a range and does not look for a terminator, so the end has to be found
    // first. It is also what tells whether the whole text was used.
    const char* end = text + std::strlen(text);
    uint32_t kb = 0;
    // "64" passes. "64k" parses as 64 but stops at the k, so stop differs from end. An empty text,
    // a leading blank or a minus sign gives an error, as does 4294967296, which overflows 32 bits.
    // "0" and "70000" parse but fall outside the range.
    const auto [stop, error] = std::from_chars(text, end, kb);
    if (error != std::errc{} || stop != end || kb == 0 || kb > kReaderBufferEnvMax) return std::nullopt;
    return kb;
}

// What the program set through SetReaderBufferKb wins over the environment, which is consulted
// only when nothing is set.
std::optional<uint32_t> ReaderBufferKb() {
    {
        // The inner block releases the lock before the environment is read; the mutex is there for
        // the stored option alone.
        std::lock_guard lock(g_option_mutex);
        // Tests whether a value is present, not whether it is nonzero, so a stored 0 is returned
        // and hides the environment variable.
        if (g_reader_buffer_kb) return g_reader_buffer_kb;
    }
    return ReaderBufferKbFromEnvironment();
}

}  // namespace

namespace {

// The entry of an ID, or null.
const HostStringEntry* FindHostString(uint32_t id) {
    // Finds the first entry whose ID is not below the one asked for, which is the match if there
    // is one and otherwise the next higher entry, or the end.
    const auto* it = std::lower_bound(std::begin(kHostStrings), std::end(kHostStrings), id,
                                      [](const HostStringEntry& e, uint32_t key) { return e.id < key; });
    // The end test must come first, since the end pointer may not be read. Asking for 79610, which
    // has no entry, lands on 79611; the IDs differ, so the result is null.
    return it == std::end(kHostStrings) || it->id != id ? nullptr : it;
}

}  // namespace

// Looks up the text without copying it. An unknown ID gives nullopt, so callers can tell it from a
// text that is empty; HostStringUtf8 and UTGetWordString both fold the two cases into one.
std::optional<std::u16string_view> HostString(uint32_t id) {
    const HostStringEntry* entry = FindHostString(id);
    if (entry == nullptr) return std::nullopt;
    return entry->text;
}

// Returns a copy of the converted text, which the caller may change freely, or an empty string for
// an unknown ID.
std::string HostStringUtf8(uint32_t id) {
    // The model and the writers ask for the same few texts ("Yes", "No", units) for every cell:
    // the table's UTF-8 forms are converted once, on the first call, and never change after it.
    static const std::vector<std::string> utf8 = [] {
        // C++ runs the initializer of a local static once even if several threads arrive together;
        // the others wait until it is done. After that the vector is only read, so no lock is
        // needed.
        std::vector<std::string> all;
        all.reserve(std::size(kHostStrings));
        // Must keep the table's order and skip nothing: the position in this vector is what ties a
        // converted text to its entry.
        for (const HostStringEntry& e : kHostStrings) all.push_back(Utf8(std::u16string(e.text)));
        return all;
    }();
    const HostStringEntry* entry = FindHostString(id);
    if (entry == nullptr) return {};
    // The distance from the start of the table is the entry's index, and the converted text has
    // the same one. ID 65838 is the second entry, so it gives utf8[1], "No".
    return utf8[static_cast<size_t>(entry - std::begin(kHostStrings))];
}

// Affects the calling thread only and holds until that thread sets it again. A reading must
// therefore set the forms on the same thread on which the filter will ask for them. Zero, the
// initial value, means none are asked for, and UTGetGlobalOption then reports the option as not
// available.
void SetValueForms(uint32_t forms) { t_value_forms = forms; }
uint32_t ValueForms() { return t_value_forms; }

// Sets the size for all threads, or with nullopt drops it so that the environment variable counts
// again. The change applies to later queries; a value already handed out stays as it was.
void SetReaderBufferKb(std::optional<uint32_t> kb) {
    // ReaderBufferKb takes the same lock, so a reader sees either the old optional or the new one,
    // never a flag from one and a number from the other.
    std::lock_guard lock(g_option_mutex);
    g_reader_buffer_kb = kb;
}

}  // namespace mpp::host

extern "C" {

// Copies the text of an ID into the caller's buffer as zero-terminated UTF-16 and returns its
// length without the terminator. The capacity counts 16-bit units, not bytes, and includes the
// terminator. The last parameter is accepted but has no effect.
int32_t UTGetWordString(uint32_t id, uint16_t* buffer, uint32_t capacity, uint32_t) {
    // With no room even for the terminator nothing is written. The test also protects the
    // subtraction below, where a capacity of 0 would wrap round to 4294967295.
    if (buffer == nullptr || capacity == 0) return 0;
    // An unknown ID becomes an empty text, so the buffer still ends up terminated and the result
    // is 0.
    const std::u16string_view text = mpp::host::HostString(id).value_or(u"");
    // One unit is kept back for the terminator. "Yes" with a capacity of 3 is cut to "Ye" and
    // returns 2; with a capacity of 4 it fits and returns 3. A cut is not reported in any other
    // way.
    const size_t length = std::min<size_t>(text.size(), capacity - 1);
    // Converts unit by unit, since char16_t and uint16_t are distinct types even though they hold
    // the same values.
    std::copy_n(text.begin(), length, buffer);
    buffer[length] = 0;
    return static_cast<int32_t>(length);
}

// Counts 16-bit units up to the terminating zero, not characters: a surrogate pair counts as 2.
// Null gives 0; any other text must be terminated, because there is no upper limit to the search.
uint32_t _UTwstrlen(const uint16_t* text) {
    if (text == nullptr) return 0;
    uint32_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

// Returns 1 if the byte starts a two-byte character in the given character set. A character set
// without rows in the table, such as a single-byte one, gives 0 for every byte.
int32_t UTIsLeadByte(uint32_t charset, uint32_t byte) {
    for (const auto& range : mpp::host::kLeadByteRanges) {
        // The byte is compared at its full 32-bit width, so a value above 0xFF matches no row
        // rather than being cut down to one that might.
        if (range.charset == charset && byte >= range.first && byte <= range.last) return 1;
    }
    return 0;
}

// A buffer too small for the value is refused (with *size set to the bytes needed) rather than
// answered with success: a caller that only checks the status would otherwise use garbage.
int32_t UTGetGlobalOption(uint32_t id, void* buffer, uint32_t* size) {
    // The size is both input and output: the buffer's bytes going in, the value's bytes coming
    // out. Without it neither can be exchanged, so the call is refused before the ID is looked at.
    if (size == nullptr) return 1;
    if (id == MPP_OPTION_VALUE_FORMS) {
        // Taken once into a local, which also gives memcpy an address to copy from. It is the
        // calling thread's value, so the answer depends on which thread asks.
        const uint32_t forms = mpp::host::ValueForms();
        // No forms set means that the option has no value. *size is left alone here, unlike in the
        // refusal for a small buffer, so the two failures can be told apart by it.
        if (forms == 0) return 1;
        // A null buffer takes this path too and so works as a query for the size: the status is 1
        // and *size becomes 4.
        if (buffer == nullptr || *size < sizeof(uint32_t)) {
            *size = sizeof(uint32_t);
            return 1;
        }
        // Copied as bytes because the buffer is untyped and need not be aligned for a uint32_t. A
        // larger buffer is fine: with *size 16 only the first 4 bytes are written and *size comes
        // back as 4.
        std::memcpy(buffer, &forms, sizeof(uint32_t));
        *size = sizeof(uint32_t);
        return 0;
    }
    // These two options are the only ones answered. Any other ID fails with *size and the buffer
    // untouched.
    if (id != MPP_OPTION_READER_BUFFER_KB) return 1;
    // Asked anew at each call, so the answer follows SetReaderBufferKb and the environment. The
    // number is in KB and is passed on without conversion to bytes.
    const std::optional<uint32_t> kb = mpp::host::ReaderBufferKb();
    // Neither the program nor the environment gives a usable size, so the option counts as not set
    // and the caller is left to its own default.
    if (!kb) return 1;
    // Checked only after a value is known to exist, so a size of 4 is announced only when a second
    // call with a big enough buffer can be answered.
    if (buffer == nullptr || *size < sizeof(uint32_t)) {
        *size = sizeof(uint32_t);
        return 1;
    }
    // The expression &*kb is the address of the number inside the optional, not of the optional
    // itself; the check above guarantees that there is one.
    std::memcpy(buffer, &*kb, sizeof(uint32_t));
    *size = sizeof(uint32_t);
    return 0;
}

}  // extern "C"
