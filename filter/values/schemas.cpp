#include "filter/values/schemas.h"

#include <cstddef>

#include "filter/frame/routines.h"
#include "mpp/host.h"

namespace mpp {

namespace {

// ---- Column counts -----------------------------------------------------------------------------

struct SchemaSize {
    uint16_t file_id;
    uint16_t columns[3];  // by RecordKind: tasks, resources, assignments
    bool notes_appended;  // the task and resource notes columns follow the columns counted
};

// Project 98, 2000 and 2002 (and any unknown FileId, read as Project 98) share the smallest
// schema, which is the first row. Its column lists end before the notes columns of the later
// schemas, although these formats keep task and resource notes too: their rows carry the notes
// column as one more column after the others.
constexpr SchemaSize kSchemaSizes[] = {
    {MPP_FILEID_PROJECT98, {199, 171, 166}, true},
    {MPP_FILEID_PROJECT2007, {342, 239, 246}, false},
    {MPP_FILEID_PROJECT2010, {381, 239, 266}, false},
    {MPP_FILEID_PROJECT2013, {381, 239, 266}, false},
};

// The notes column of each section in the later schemas, which the smallest schema appends after
// its columns; assignments have none there.
constexpr uint32_t kAppendedNotesColumn[3] = {199, 211, 0};

const SchemaSize& SchemaOf(const ProcState* ps) {
    const SchemaSize* size = &kSchemaSizes[0];
    for (const SchemaSize& s : kSchemaSizes)
        if (s.file_id == ps->doc.file_id) size = &s;
    return *size;
}

constexpr uint32_t kMaxColumns[3] = {MPP_TASK_COLUMN_MAX, MPP_RESOURCE_COLUMN_MAX, MPP_ASSIGNMENT_COLUMN_MAX};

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
};

constexpr FieldKind kUnusedKind = 11;
constexpr FieldKind kLastKind = 15;

// The runs laid out per column, one row per layout (0: FixFix, 1: FixedMeta), so that a row
// emitter's lookup per field is an index.
struct KindTable {
    FieldKind kind[2][MPP_TASK_COLUMN_MAX];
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
        bool taken[MPP_TASK_COLUMN_MAX] = {};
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
static_assert(RunsAreSound(kTaskKinds, MPP_TASK_COLUMN_MAX));
static_assert(RunsAreSound(kResourceKinds, MPP_RESOURCE_COLUMN_MAX));
static_assert(RunsAreSound(kAssignmentKinds, MPP_ASSIGNMENT_COLUMN_MAX));

constexpr KindTable kKindTables[3] = {
    Expand(kTaskKinds, kTaskDefaultKind),
    Expand(kResourceKinds, kResourceDefaultKind),
    Expand(kAssignmentKinds, kAssignmentDefaultKind),
};
constexpr FieldKind kDefaultKinds[3] = {kTaskDefaultKind, kResourceDefaultKind, kAssignmentDefaultKind};

// ---- Field kind codes --------------------------------------------------------------------------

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

uint32_t SectionIndex(RecordKind section) { return section <= kRecordAssignment ? section : kRecordTask; }

}  // namespace

uint32_t ColumnCount(RecordKind section, const ProcState* ps) {
    const SchemaSize& size = SchemaOf(ps);
    const uint32_t s = SectionIndex(section);
    return size.columns[s] + (size.notes_appended && kAppendedNotesColumn[s] != 0 ? 1 : 0);
}

ColumnOrder ColumnOrderOf(RecordKind section, const ProcState* ps) {
    const SchemaSize& size = SchemaOf(ps);
    const uint32_t s = SectionIndex(section);
    if (!size.notes_appended || kAppendedNotesColumn[s] == 0) return {};
    return {size.columns[s], kAppendedNotesColumn[s]};
}

uint32_t ColumnAt(RecordKind section, uint32_t position, const ProcState* ps) {
    return ColumnOrderOf(section, ps).At(position);
}

FieldKind ColumnKindInLayout(RecordKind section, uint32_t column, bool fixed_meta) {
    uint32_t s = SectionIndex(section);
    if (column >= kMaxColumns[s]) return kDefaultKinds[s];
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
    if (column >= kMaxColumns[SectionIndex(section)]) return 0;
    const uint8_t* id = kColumnNames[SectionIndex(section)][column];
    return static_cast<uint32_t>(id[0]) | static_cast<uint32_t>(id[1]) << 8 | static_cast<uint32_t>(id[2]) << 16 |
           static_cast<uint32_t>(id[3]) << 24;
}

void DefineField(RecordKind section, FieldKind kind, uint32_t column, ProcState* ps) {
    uint16_t name[kFieldNameCapacity] = {};
    UTGetWordString(ColumnNameId(section, column), name, kFieldNameCapacity, 0);
    name[kFieldNameCapacity - 1] = 0;  // a host that fills the buffer to the brim still ends it
    MppHandle handle = out::Name(ps, name, MPP_CHARSET_UTF16, _UTwstrlen(name));
    out::FieldName(ps, handle);
    FieldKindCodes codes = CodesOfKind(kind, ps->doc.fixed_meta_layout != 0);
    out::FieldKind(ps, codes.first, codes.second, codes.third);
    out::Attribute(ps, MPP_ATTR_END_FIELD_DEF, 2, 0, 0);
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
