#include "filter/values/schemas.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "filter/frame/routines.h"
#include "filter/storage/record_kind.h"
#include "filter/values/value_writers.h"
#include "mpp/host.h"

namespace mpp {

namespace {

// ---- Column counts -----------------------------------------------------------------------------

// The columns a schema carries after its listed ones, in their order.
struct AddedColumns {
    const uint16_t* columns;
    uint32_t count;
};

template <size_t n>
constexpr AddedColumns Added(const uint16_t (&columns)[n]) {
    return {columns, static_cast<uint32_t>(n)};
}

// Project 98 and 2002 (FixFix layout): the notes of tasks and resources, which the smallest
// schema does not list.
constexpr uint16_t kFixFixTaskAdded[] = {199};
constexpr uint16_t kFixFixResourceAdded[] = {211};
// Project 2000 to 2003 (FileId 1224) files hold more than the smallest schema lists, and more
// than the Project 98 format: the notes; baselines 1-10 (their cost, duration, finish, start,
// work and fixed cost); the deadline; the start and finish slack; the outline codes 1-10; the
// resource type (work, material, cost). Their rows carry these columns of the later schemas after
// their own, as those schemas number them.
constexpr uint16_t kFileId1224TaskAdded[] = {
    199,                                               // notes
    200, 201, 202, 203, 204, 205, 206, 207, 208, 209,  // baseline N cost
    210, 211, 212, 213, 214, 215, 216, 217, 218, 219,  // duration
    220, 221, 222, 223, 224, 225, 226, 227, 228, 229,  // finish
    230, 231, 232, 233, 234, 235, 236, 237, 238, 239,  // start
    240, 241, 242, 243, 244, 245, 246, 247, 248, 249,  // work
    274,                                               // deadline
    276, 277,                                          // slack
    281, 282, 283, 284, 285, 286, 287, 288, 289, 290,  // outline codes
    291, 292, 293, 294, 295, 296, 297, 298, 299, 300,  // fixed cost
};
constexpr uint16_t kFileId1224ResourceAdded[] = {
    211,                                               // notes
    212,                                               // type
    224, 225, 226, 227, 228, 229, 230, 231, 232, 233,  // outline codes
};
// Every FixedMeta schema: the assignments' stop and resume, which no list names (the filter's
// own columns after MppInit's).
constexpr uint16_t kAssignmentAdded[] = {MPP_ASSIGNMENT_COLUMN_MAX, MPP_ASSIGNMENT_COLUMN_MAX + 1};

struct SchemaSize {
    uint16_t file_id;
    uint16_t columns[3];    // the listed columns, by RecordKind: tasks, resources, assignments
    AddedColumns added[3];  // the columns after them
};

constexpr AddedColumns kNone{nullptr, 0};

// Project 98 (and any unknown FileId, read as Project 98) is the first row.
constexpr SchemaSize kSchemaSizes[] = {
    {MPP_FILEID_PROJECT98, {199, 171, 166}, {Added(kFixFixTaskAdded), Added(kFixFixResourceAdded), kNone}},
    {MPP_FILEID_PROJECT2000,
     {199, 171, 166},
     {Added(kFileId1224TaskAdded), Added(kFileId1224ResourceAdded), Added(kAssignmentAdded)}},
    {MPP_FILEID_PROJECT2002, {199, 171, 166}, {Added(kFixFixTaskAdded), Added(kFixFixResourceAdded), kNone}},
    {MPP_FILEID_PROJECT2007, {342, 239, 246}, {kNone, kNone, Added(kAssignmentAdded)}},
    {MPP_FILEID_PROJECT2010, {381, 239, 266}, {kNone, kNone, Added(kAssignmentAdded)}},
    {MPP_FILEID_PROJECT2013, {381, 239, 266}, {kNone, kNone, Added(kAssignmentAdded)}},
};

const SchemaSize& SchemaOf(const ProcState* ps) {
    const SchemaSize* size = &kSchemaSizes[0];
    for (const SchemaSize& s : kSchemaSizes)
        if (s.file_id == ps->doc.file_id) size = &s;
    return *size;
}

// Every added column lies at or beyond its schema's listed columns, within the columns the
// filter knows, once.
constexpr bool AddedColumnsAreSound() {
    for (const SchemaSize& s : kSchemaSizes)
        for (uint32_t k = 0; k < 3; ++k) {
            const AddedColumns& a = s.added[k];
            for (uint32_t i = 0; i < a.count; ++i) {
                if (a.columns[i] < s.columns[k] || a.columns[i] >= kSectionColumns[k]) return false;
                for (uint32_t j = 0; j < i; ++j)
                    if (a.columns[j] == a.columns[i]) return false;
            }
        }
    return true;
}
static_assert(AddedColumnsAreSound());

// ---- Column kinds ------------------------------------------------------------------------------

// Which layout a run of columns applies to; a few columns hold another form of value in the
// FixFix layout than in the FixedMeta layout.
enum Layouts : uint8_t { kBothLayouts, kFixedMetaOnly, kFixFixOnly };

struct KindRun {
    uint16_t first;
    uint16_t last;
    FieldKind kind;
    Layouts layouts = kBothLayouts;
};

// Every task column not listed has kind 1. The priority (7; 11 of the assignments) is a number
// in both layouts, the FixFix layout's level given as the number it stands for; the slacks (26,
// 27, 276, 277) are durations in hours like the variances (kind 8), their sign kept.
constexpr FieldKind kTaskDefaultKind = 1;
constexpr KindRun kTaskKinds[] = {
    {6, 6, 0},      {37, 43, 0},
    {45, 45, 0},    {79, 88, 0},
    {200, 209, 0},  {279, 279, 0},
    {291, 300, 0},  {311, 311, 0},
    {313, 313, 0},  {315, 324, 0},
    {29, 30, 2},    {32, 36, 2},
    {240, 249, 2},  {312, 312, 2},
    {314, 314, 2},  {325, 334, 2},
    {139, 158, 3},  {4, 4, 4},
    {10, 11, 4},    {66, 67, 4},
    {75, 75, 4},    {7, 7, 4, kBothLayouts},
    {0, 0, 5},      {44, 44, 5},
    {46, 54, 5},    {56, 56, 5},
    {58, 65, 5},    {68, 69, 5},
    {72, 74, 5},    {76, 78, 5},
    {119, 138, 5},  {169, 198, 5},
    {272, 272, 5},  {275, 275, 5},
    {278, 278, 5},  {280, 290, 5},
    {301, 310, 5},  {337, 341, 5},
    {378, 380, 5},  {8, 9, 6},
    {1, 1, 8},      {14, 14, 8},
    {17, 21, 8},    {28, 28, 8},
    {99, 108, 8},   {210, 219, 8},
    {342, 351, 8},  {372, 372, 8},
    {375, 375, 8},  {26, 27, 8},
    {276, 277, 8},  {5, 5, 13},
    {31, 31, 13},   {273, 273, 14},
    {199, 199, 15},
};

// Every resource column not listed has kind 5.
constexpr FieldKind kResourceDefaultKind = 5;
constexpr KindRun kResourceKinds[] = {
    {6, 6, 0},
    {14, 14, 0},
    {16, 21, 0},
    {51, 60, 0},
    {171, 180, 0},
    {191, 200, 0},
    {220, 220, 0},
    {222, 222, 0},
    {32, 35, 1},
    {61, 70, 1},
    {81, 90, 1},
    {131, 140, 1},
    {24, 25, 2},
    {27, 30, 2},
    {181, 190, 2},
    {201, 210, 2},
    {221, 221, 2},
    {223, 223, 2},
    {111, 130, 3},
    {10, 11, 4},
    {48, 48, 4},
    {15, 15, 6},
    {3, 3, 6, kFixFixOnly},
    {234, 234, 6, kFixFixOnly},
    {4, 5, 7},
    {71, 80, 8},
    {22, 22, 10},
    {3, 3, 12, kFixedMetaOnly},
    {234, 234, 12, kFixedMetaOnly},
    {13, 13, 13},
    {26, 26, 13},
    {31, 31, 13},
    {211, 211, 15},
};

// Every assignment column not listed has kind 5.
constexpr FieldKind kAssignmentDefaultKind = 5;
constexpr KindRun kAssignmentKinds[] = {
    {8, 8, 0},
    {26, 31, 0},
    {46, 55, 0},
    {167, 176, 0},
    {222, 222, 0},
    {224, 224, 0},
    {226, 235, 0},
    {6, 7, 1},
    {12, 13, 1},
    {15, 16, 1},
    {56, 65, 1},
    {76, 85, 1},
    {126, 135, 1},
    {187, 206, 1},
    {246, 265, 1},
    {18, 19, 2},
    {21, 23, 2},
    {106, 125, 3},
    {0, 0, 4},
    {3, 3, 4},
    {218, 218, 4},
    {220, 220, 4},
    {11, 11, 4, kBothLayouts},
    {10, 10, 6},
    {14, 14, 8},
    {17, 17, 8},
    {39, 39, 8},
    {42, 42, 8},
    {66, 75, 8},
    {32, 32, 10},
    {40, 40, 12},
    {44, 44, 12},
    {9, 9, 13},
    {20, 20, 13},
    {24, 25, 13},
    {177, 186, 13},
    {223, 223, 13},
    {225, 225, 13},
    {236, 245, 13},
    {166, 166, 15},
    {266, 267, 1},  // stop, resume
};

constexpr FieldKind kUnusedKind = 11;
constexpr FieldKind kLastKind = 15;

// The runs laid out per column, one row per layout (0: FixFix, 1: FixedMeta), so that a row
// emitter's lookup per field is an index.
constexpr uint32_t kWidestSection = std::max({kTaskColumnLimit, kResourceColumnLimit, kAssignmentColumnLimit});
struct KindTable {
    FieldKind kind[2][kWidestSection];
};

constexpr bool Applies(const KindRun& run, int fixed_meta) {
    return run.layouts == kBothLayouts || (run.layouts == kFixedMetaOnly) == (fixed_meta == 1);
}

template <size_t N>
constexpr KindTable Expand(const KindRun (&runs)[N], FieldKind fallback) {
    KindTable table{};
    for (auto& row : table.kind)
        for (FieldKind& k : row) k = fallback;
    for (int layout = 0; layout < 2; ++layout)
        for (const KindRun& run : runs)
            if (Applies(run, layout))
                for (uint32_t c = run.first; c <= run.last; ++c) table.kind[layout][c] = run.kind;
    return table;
}

// Each column is given at most one kind per layout, inside the section's largest schema, and
// every kind is one the codes table below defines for columns.
template <size_t N>
constexpr bool RunsAreSound(const KindRun (&runs)[N], uint32_t columns) {
    for (int layout = 0; layout < 2; ++layout) {
        bool taken[kWidestSection] = {};
        for (const KindRun& run : runs) {
            if (run.first > run.last || run.last >= columns) return false;
            if (run.kind == kUnusedKind || run.kind > kLastKind) return false;
            if (!Applies(run, layout)) continue;
            for (uint32_t c = run.first; c <= run.last; ++c) {
                if (taken[c]) return false;
                taken[c] = true;
            }
        }
    }
    return true;
}
static_assert(RunsAreSound(kTaskKinds, kTaskColumnLimit));
static_assert(RunsAreSound(kResourceKinds, kResourceColumnLimit));
static_assert(RunsAreSound(kAssignmentKinds, kAssignmentColumnLimit));

constexpr KindTable kKindTables[3] = {
    Expand(kTaskKinds, kTaskDefaultKind),
    Expand(kResourceKinds, kResourceDefaultKind),
    Expand(kAssignmentKinds, kAssignmentDefaultKind),
};
constexpr FieldKind kDefaultKinds[3] = {kTaskDefaultKind, kResourceDefaultKind, kAssignmentDefaultKind};

// ---- Field kind codes --------------------------------------------------------------------------

// The value forms of the third code: how the host reads what SO_VALUE points to.
constexpr uint32_t kValueFormFloat = 0x10002;
constexpr uint32_t kValueFormDouble = 0x10004;

// The second and third codes depend on the layout for some kinds: a FixedMeta record holds
// doubles where a FixFix record holds 32-bit integers. Money (kinds 0 and 10) is a double in
// both: the files keep hundredths, and the value sent is in currency units.
struct KindCodes {
    uint32_t first;
    uint32_t second_fixed_meta, second_fixfix;
    uint32_t third_fixed_meta, third_fixfix;
};

constexpr KindCodes kKindCodes[kLastKind + 1] = {
    /* 0 */ {0x10002, 24, 24, 0x10004, 0x10004},
    /* 1 */ {0x60689, 0xA14100, 0xA14100, 0x10001, 0x10001},
    /* 2 */ {2, 184, 184, 0x10004, 0x10001},
    /* 3 */ {0, 0, 0, 0x10004, 0x10004},
    /* 4 */ {0, 0, 0, 0x10000, 0x10000},
    /* 5 */ {0, 0, 0, 0x10000, 0x10000},
    /* 6 */ {0x20000, 24, 168, 0x10001, 0x10001},
    /* 7 */ {0x10002, 8, 8, 0x10004, 0x10004},
    /* 8 */ {2, 8, 8, 0x10002, 0x10002},
    /* 9 */ {0, 200, 200, 0x10000, 0x10001},
    /* 10 */ {0x10002, 24, 24, 0x10004, 0x10004},
    /* 11, no column */ {0, 0, 0, 0x10000, 0x10000},
    /* 12 */ {2, 24, 24, 0x10004, 0x10001},
    /* 13 */ {2, 184, 184, 0x10004, 0x10001},
    /* 14 */ {0x20000, 24, 168, 0x10001, 0x10001},
    /* 15 */ {0, 0, 0, 0x10014, 0x10014},
};

constexpr FieldKind kFallbackKind = 5;

// ---- Column names ------------------------------------------------------------------------------

constexpr uint32_t kFieldNameCapacity = 256;

// The host string IDs of the section's column names, by RecordKind.
constexpr const uint8_t (*kColumnNames[3])[4] = {MppInit.task_columns, MppInit.resource_columns,
                                                 MppInit.assignment_columns};
constexpr uint32_t kListedColumns[3] = {MPP_TASK_COLUMN_MAX, MPP_RESOURCE_COLUMN_MAX, MPP_ASSIGNMENT_COLUMN_MAX};

// The names of the columns the filter adds after MppInit's lists: the assignments' stop and
// resume take the names of the task columns that show a task's stop and resume.
constexpr uint32_t kStopName = 79605, kResumeName = 79606;
constexpr uint32_t kAddedAssignmentNames[] = {kStopName, kResumeName};
static_assert(std::size(kAddedAssignmentNames) == kAssignmentColumnLimit - MPP_ASSIGNMENT_COLUMN_MAX);
static_assert(kTaskColumnLimit == MPP_TASK_COLUMN_MAX && kResourceColumnLimit == MPP_RESOURCE_COLUMN_MAX,
              "tasks and resources add no columns of their own: their names would go here");

uint32_t SectionIndex(RecordKind section) { return section <= kRecordAssignment ? section : kRecordTask; }

}  // namespace

uint32_t ColumnCount(RecordKind section, const ProcState* ps) {
    const SchemaSize& size = SchemaOf(ps);
    const uint32_t s = SectionIndex(section);
    return size.columns[s] + size.added[s].count;
}

ColumnOrder ColumnOrderOf(RecordKind section, const ProcState* ps) {
    const SchemaSize& size = SchemaOf(ps);
    const uint32_t s = SectionIndex(section);
    return {size.columns[s], size.added[s].columns};
}

uint32_t ColumnAt(RecordKind section, uint32_t position, const ProcState* ps) {
    return ColumnOrderOf(section, ps).At(position);
}

FieldKind ColumnKindInLayout(RecordKind section, uint32_t column, bool fixed_meta) {
    uint32_t s = SectionIndex(section);
    if (column >= kSectionColumns[s]) return kDefaultKinds[s];
    return kKindTables[s].kind[fixed_meta ? 1 : 0][column];
}

FieldKind ColumnKind(RecordKind section, uint32_t column, const ProcState* ps) {
    return ColumnKindInLayout(section, column, ps->doc.fixed_meta_layout != 0);
}

FieldKindCodes CodesOfKind(FieldKind kind, bool fixed_meta) {
    const KindCodes& c = kKindCodes[kind <= kLastKind ? kind : kFallbackKind];
    return fixed_meta ? FieldKindCodes{c.first, c.second_fixed_meta, c.third_fixed_meta}
                      : FieldKindCodes{c.first, c.second_fixfix, c.third_fixfix};
}

uint32_t ColumnNameId(RecordKind section, uint32_t column) {
    const uint32_t s = SectionIndex(section);
    if (column >= kSectionColumns[s]) return 0;
    if (column >= kListedColumns[s]) return kAddedAssignmentNames[column - kListedColumns[s]];
    const uint8_t* id = kColumnNames[s][column];
    return static_cast<uint32_t>(id[0]) | static_cast<uint32_t>(id[1]) << 8 | static_cast<uint32_t>(id[2]) << 16 |
           static_cast<uint32_t>(id[3]) << 24;
}

uint32_t ValueTypeCode(ColumnType type, const FieldKindCodes& codes) {
    switch (type) {
        case ColumnType::kNumber:
            return codes.third == kValueFormFloat || codes.third == kValueFormDouble ? MPP_VALUE_TYPE_REAL
                                                                                     : MPP_VALUE_TYPE_INTEGER;
        case ColumnType::kDate: return MPP_VALUE_TYPE_DATE;
        case ColumnType::kDuration: return MPP_VALUE_TYPE_DURATION;
        case ColumnType::kFlag: return MPP_VALUE_TYPE_FLAG;
        case ColumnType::kText:
        case ColumnType::kUntyped: break;
    }
    return MPP_VALUE_TYPE_TEXT;
}

namespace {

// One field definition by its name's host string, its kind and what it holds.
void DefineNamedField(uint32_t name_id, FieldKind kind, ColumnType type, ProcState* ps) {
    uint16_t name[kFieldNameCapacity] = {};
    UTGetWordString(name_id, name, kFieldNameCapacity, 0);
    name[kFieldNameCapacity - 1] = 0;  // a host that fills the buffer to the brim still ends it
    MppHandle handle = out::Name(ps, name, MPP_CHARSET_UTF16, _UTwstrlen(name));
    out::FieldName(ps, handle);
    FieldKindCodes codes = CodesOfKind(kind, ps->doc.fixed_meta_layout != 0);
    out::FieldKind(ps, codes.first, codes.second, codes.third);
    if (WantsForm(ps, MPP_VALUE_FORM_COLUMN_TYPES))
        out::Attribute(ps, MPP_ATTR_VALUE_TYPE, ValueTypeCode(type, codes), 0, 0);
    out::Attribute(ps, MPP_ATTR_END_FIELD_DEF, 2, 0, 0);
}

}  // namespace

void DefineField(RecordKind section, FieldKind kind, uint32_t column, ProcState* ps) {
    const bool fixed_meta = ps->doc.fixed_meta_layout != 0;
    DefineNamedField(ColumnNameId(section, column), kind, KindOps(section).column_type(column, fixed_meta), ps);
}

void DefineTableFields(const TableColumn* columns, uint32_t count, ProcState* ps) {
    out::FieldsBegin(ps);
    for (uint32_t i = 0; i < count; ++i) DefineNamedField(columns[i].name_id, columns[i].kind, columns[i].type, ps);
    out::FieldsEnd(ps);
}

void DefineFields(RecordKind section, ProcState* ps) {
    out::FieldsBegin(ps);
    uint32_t count = ColumnCount(section, ps);
    for (uint32_t position = 0; position < count; ++position) {
        const uint32_t column = ColumnAt(section, position, ps);
        DefineField(section, ColumnKind(section, column, ps), column, ps);
    }
    out::FieldsEnd(ps);
}

}  // namespace mpp
