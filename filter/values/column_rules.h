// Row columns as data, for every record kind: each kind keeps one table of its columns over its
// own row (the record, or the record with what its row needs beside it). A line names a column
// or a run of consecutive columns, its name, its kind of value, the formats that have it and its
// rule: the layout it serves and the writer of its value with the type of value it writes;
// column first + k of a run shows element base + k of its field. What is built from the table
// at compile time checks that every column has exactly one rule in each layout, a type, a kind
// and a format, that a run stays inside its field, and lays out by column what the rows, the
// field definitions and the exported column names read.
#ifndef MPP_FILTER_VALUES_COLUMN_RULES_H
#define MPP_FILTER_VALUES_COLUMN_RULES_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "filter/frame/proc_state.h"
#include "filter/frame/routines.h"
#include "filter/storage/member_traits.h"
#include "filter/storage/record_fields.h"
#include "filter/values/schemas.h"
#include "filter/values/value_writers.h"

namespace mpp {

// The layouts a rule serves.
enum class RuleLayout : uint8_t { kBoth, kFixFix, kFixedMeta };

// Begins a column's field and writes its value (the row ends the field); k is the element.
template <typename Row>
using RuleWrite = void (*)(const Row& row, uint32_t k, ProcState* ps);

// A column's writer and the type of the values it writes. A rule maker pairs the writer of its
// form with the form's type; a table may also name a writer declared with its type, by the
// address of that constant ColumnWriter.
template <typename Row>
struct ColumnWriter {
    constexpr ColumnWriter(RuleWrite<Row> w, ColumnType t) : write(w), type(t) {}
    // Implicit, so that a table's line names the declared writer as it would name a function.
    constexpr ColumnWriter(const ColumnWriter* declared) : write(declared->write), type(declared->type) {}

    RuleWrite<Row> write;
    ColumnType type;
};

// How a column is written: the layout the rule serves, the element of its field that the first
// column of its run shows, the condition (a row type's code; 0: none) under which it is written
// empty, how many elements its field has (a run's last column must show one of them), and the
// writer. A row type gives WrittenEmpty(when): true when the column is written empty on this row.
inline constexpr uint16_t kAnyElements = 0xFFFF;  // a writer of no array field: any run

template <typename Row>
struct ColumnRule {
    RuleLayout layout;
    uint8_t base;
    uint8_t when;
    uint16_t elements;
    ColumnWriter<Row> writer;
};

// One line of a kind's column table: a column or a run of consecutive columns, the host string
// that names its first column (column first + k is named name + k), the kind of value it holds
// (its field definition), the formats whose rows have it, and its rule. A column whose rule
// depends on the layout has a line for each layout, with the same name and formats.
template <typename Row>
struct Column {
    uint16_t first;
    uint16_t last;
    uint32_t name;
    FieldKind kind;
    FormatSet formats;
    ColumnRule<Row> rule;
};

// ---- Rule makers every kind shares -------------------------------------------------------------

// A writer of its own (no field's elements to check).
template <typename Row>
constexpr ColumnRule<Row> Writes(ColumnWriter<Row> writer) {
    return {RuleLayout::kBoth, 0, 0, kAnyElements, writer};
}
template <typename Row>
constexpr ColumnRule<Row> Writes(const ColumnWriter<Row>* declared) {
    return Writes(ColumnWriter<Row>(declared));
}
// The rule in one layout only.
template <typename Row>
constexpr ColumnRule<Row> In(ColumnRule<Row> rule, RuleLayout layout) {
    rule.layout = layout;
    return rule;
}
// The rule, but the column written empty on a row where the condition holds.
template <typename Row, typename Code>
constexpr ColumnRule<Row> When(ColumnRule<Row> rule, Code when) {
    rule.when = static_cast<uint8_t>(when);
    return rule;
}
// A writer over an element of member: the run from element base.
template <auto member, typename Row>
constexpr ColumnRule<Row> Series(ColumnWriter<Row> writer, uint8_t base) {
    return {RuleLayout::kBoth, base, 0,
            static_cast<uint16_t>(member_traits::Elements<member_traits::FieldOf<member>>::kCount), writer};
}

namespace column_rules {

// Not constexpr and never defined: reaching one of these while a table is built at compile
// time is a compile error.
void ColumnHasNoRule();
void ColumnHasTwoRules();
void RunEndsBeforeItBegins();
void RuleHasNoType();
void RunDoesNotFitItsField();
void KindIsNoColumnKind();
void LayoutsDisagreeOnNameOrFormats();
void ColumnIsInNoFormat();

}  // namespace column_rules

// The columns of a table: one past its last column.
template <typename Row, size_t n>
constexpr uint32_t ColumnsOf(const Column<Row> (&table)[n]) {
    uint32_t columns = 0;
    for (const Column<Row>& c : table)
        if (c.last + 1u > columns) columns = c.last + 1u;
    return columns;
}

// What a table gives each column, laid out by column so that a row's lookups are an index: its
// line in each layout (0: FixFix, 1: FixedMeta), its kind and its type of value in each layout,
// its name, and for each format the columns of its rows in order.
template <uint32_t columns>
struct ColumnFacts {
    uint8_t line[2][columns];
    FieldKind kind[2][columns];
    ColumnType type[2][columns];
    uint32_t name[columns];
    uint16_t order[kFormatCount][columns];
    uint16_t count[kFormatCount];
};

template <uint32_t columns, typename Row, size_t n>
constexpr ColumnFacts<columns> FactsOf(const Column<Row> (&table)[n]) {
    static_assert(n < 256, "line numbers are bytes");
    ColumnFacts<columns> facts{};
    bool taken[2][columns] = {};
    FormatSet formats[columns] = {};
    for (size_t i = 0; i < n; ++i) {
        const Column<Row>& line = table[i];
        const ColumnRule<Row>& rule = line.rule;
        if (line.last < line.first) column_rules::RunEndsBeforeItBegins();
        if (rule.writer.type == ColumnType::kUntyped) column_rules::RuleHasNoType();
        if (rule.elements != kAnyElements && rule.base + (line.last - line.first) >= rule.elements)
            column_rules::RunDoesNotFitItsField();
        if (line.kind == kNoColumnKind || line.kind > kLastFieldKind) column_rules::KindIsNoColumnKind();
        if (line.formats == 0) column_rules::ColumnIsInNoFormat();
        for (uint32_t layout = 0; layout < 2; ++layout) {
            if (rule.layout == (layout == 0 ? RuleLayout::kFixedMeta : RuleLayout::kFixFix)) continue;
            for (uint32_t c = line.first; c <= line.last; ++c) {
                if (taken[layout][c]) column_rules::ColumnHasTwoRules();
                const uint32_t name = line.name + (c - line.first);
                if ((taken[1 - layout][c] && (facts.name[c] != name || formats[c] != line.formats)))
                    column_rules::LayoutsDisagreeOnNameOrFormats();
                taken[layout][c] = true;
                facts.line[layout][c] = static_cast<uint8_t>(i);
                facts.kind[layout][c] = line.kind;
                facts.type[layout][c] = rule.writer.type;
                facts.name[c] = name;
                formats[c] = line.formats;
            }
        }
    }
    for (const auto& layout : taken)
        for (bool t : layout)
            if (!t) column_rules::ColumnHasNoRule();
    for (uint32_t f = 0; f < kFormatCount; ++f)
        for (uint32_t c = 0; c < columns; ++c)
            if ((formats[c] & FormatBit(f)) != 0) facts.order[f][facts.count[f]++] = static_cast<uint16_t>(c);
    return facts;
}

// A kind's table with what it gives each column.
template <typename Row, uint32_t columns>
struct ColumnTable {
    const Column<Row>* lines;
    ColumnFacts<columns> facts;

    // Writes column (below columns) of the row by its rule in the layout.
    void Write(uint32_t column, bool fixed_meta, const Row& row, ProcState* ps) const {
        const Column<Row>& line = lines[facts.line[fixed_meta ? 1 : 0][column]];
        const ColumnRule<Row>& rule = line.rule;
        if (rule.when != 0 && row.WrittenEmpty(rule.when)) {
            out::FieldBegin(ps);
            return;
        }
        rule.writer.write(row, rule.base + (column - line.first), ps);
    }

    // What the schemas read of the kind's columns.
    constexpr KindColumns View() const {
        KindColumns view{columns, facts.name, {facts.kind[0], facts.kind[1]}, {facts.type[0], facts.type[1]},
                         {},      facts.count};
        for (uint32_t f = 0; f < kFormatCount; ++f) view.order[f] = facts.order[f];
        return view;
    }
};

// MakeColumnTable<ColumnsOf(table)>(table).
template <uint32_t columns, typename Row, size_t n>
constexpr ColumnTable<Row, columns> MakeColumnTable(const Column<Row> (&table)[n]) {
    return {table, FactsOf<columns>(table)};
}

// ---- Forms every kind's rows share -------------------------------------------------------------
// Over a row whose `record` is the decoded record.

// Element k of an array member, or the member itself.
template <auto member, typename Record>
const auto& RuleElement(const Record& record, uint32_t k) {
    const auto& field = record.*member;
    if constexpr (std::is_array_v<std::remove_reference_t<decltype(field)>>) {
        return field[k];
    } else {
        (void)k;
        return field;
    }
}

// SO_FIELD_BEGIN and the text; nothing more when the buffer is empty.
template <auto member, typename Row>
void WriteText(const Row& row, uint32_t k, ProcState* ps) {
    PutFileText(RuleElement<member>(row.record, k), ps);
}

template <auto member, typename Row>
constexpr ColumnWriter<Row> TextForm{&WriteText<member, Row>, ColumnType::kText};

// A hyperlink part: the three texts live in one member.
template <HandleBuffer HyperlinkTexts::*part, typename Row>
void WriteHyperlinkText(const Row& row, uint32_t, ProcState* ps) {
    PutFileText(row.record.hyperlink.*part, ps);
}

template <HandleBuffer HyperlinkTexts::*part, typename Row>
constexpr ColumnWriter<Row> HyperlinkTextForm{&WriteHyperlinkText<part, Row>, ColumnType::kText};

}  // namespace mpp

#endif
