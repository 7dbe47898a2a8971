// Row columns as data, for every record kind: a rule names a column or a run of consecutive
// columns, the layout it serves and the writer of its value with the type of value it writes;
// column first + k of a run shows element base + k of its field. Each kind keeps one table of
// rules over its own row (the record, or the record with what its row needs beside it); the
// index built from the table at compile time checks that every column has exactly one rule in
// each layout and that every rule has a type, and finds a column's rule in constant time.
#ifndef MPP_FILTER_VALUES_COLUMN_RULES_H
#define MPP_FILTER_VALUES_COLUMN_RULES_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "filter/frame/proc_state.h"
#include "filter/frame/routines.h"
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

// A row type gives WrittenEmpty(when): true when a rule's condition `when` (not 0, a code of the
// kind's own) writes the column empty on this row.
template <typename Row>
struct ColumnRule {
    uint16_t first;
    uint16_t last;
    RuleLayout layout;
    uint8_t base;  // element of the field that column first shows
    uint8_t when;  // 0, or the condition under which the column is written empty
    ColumnWriter<Row> writer;
};

namespace column_rules {

// Not constexpr and never defined: reaching one of these while an index is built at compile
// time is a compile error.
void ColumnHasNoRule();
void ColumnHasTwoRules();
void RunEndsBeforeItBegins();
void RuleHasNoType();

}  // namespace column_rules

// Each column's rule in each layout (0: FixFix, 1: FixedMeta).
template <uint32_t columns>
struct ColumnIndex {
    uint8_t rule[2][columns];
};

template <uint32_t columns, typename Row, size_t n>
constexpr ColumnIndex<columns> IndexColumnRules(const ColumnRule<Row> (&rules)[n]) {
    static_assert(n < 256, "rule numbers are bytes");
    ColumnIndex<columns> index{};
    bool taken[2][columns] = {};
    for (size_t i = 0; i < n; ++i) {
        const ColumnRule<Row>& rule = rules[i];
        if (rule.last < rule.first) column_rules::RunEndsBeforeItBegins();
        if (rule.writer.type == ColumnType::kUntyped) column_rules::RuleHasNoType();
        for (int layout = 0; layout < 2; ++layout) {
            if (rule.layout == (layout == 0 ? RuleLayout::kFixedMeta : RuleLayout::kFixFix)) continue;
            for (uint32_t c = rule.first; c <= rule.last; ++c) {
                if (c >= columns || taken[layout][c]) column_rules::ColumnHasTwoRules();
                taken[layout][c] = true;
                index.rule[layout][c] = static_cast<uint8_t>(i);
            }
        }
    }
    for (const auto& row : taken)
        for (bool t : row)
            if (!t) column_rules::ColumnHasNoRule();
    return index;
}

// A kind's table and its index.
template <typename Row, uint32_t columns>
struct ColumnRules {
    const ColumnRule<Row>* rules;
    ColumnIndex<columns> index;

    const ColumnRule<Row>& RuleOf(uint32_t column, bool fixed_meta) const {
        return rules[index.rule[fixed_meta ? 1 : 0][column]];
    }

    // Writes column (below columns) of the row by its rule in the layout.
    void Write(uint32_t column, bool fixed_meta, const Row& row, ProcState* ps) const {
        const ColumnRule<Row>& rule = RuleOf(column, fixed_meta);
        if (rule.when != 0 && row.WrittenEmpty(rule.when)) {
            out::FieldBegin(ps);
            return;
        }
        rule.writer.write(row, rule.base + (column - rule.first), ps);
    }

    // What column holds in the layout; a column beyond the table holds text (none is written).
    ColumnType Type(uint32_t column, bool fixed_meta) const {
        return column < columns ? RuleOf(column, fixed_meta).writer.type : ColumnType::kText;
    }
};

template <uint32_t columns, typename Row, size_t n>
constexpr ColumnRules<Row, columns> MakeColumnRules(const ColumnRule<Row> (&rules)[n]) {
    return {rules, IndexColumnRules<columns>(rules)};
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
