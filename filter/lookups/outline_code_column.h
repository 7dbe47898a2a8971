// The column form every kind's table shares for an outline code: the text of the outline-code
// value that an element of the record's field names (0: none), an empty field where the document
// has no such value.
#ifndef MPP_FILTER_LOOKUPS_OUTLINE_CODE_COLUMN_H
#define MPP_FILTER_LOOKUPS_OUTLINE_CODE_COLUMN_H

#include <cstdint>
#include <type_traits>

#include "filter/frame/routines.h"
#include "filter/lookups/outline_codes.h"
#include "filter/values/column_forms.h"
#include "filter/values/value_writers.h"

namespace mpp {

namespace column_forms {

template <auto member, typename Row>
void OutlineCodeForm(const Row& row, uint32_t k, ProcState* ps) {
    const uint32_t value_id = ValueOf<member>(row.record, k);
    out::FieldBegin(ps);
    if (value_id == 0) return;
    if (const HandleBuffer* text = FindOutlineCodeValue(value_id, ps)) PutHandleText(text, ps);
}

}  // namespace column_forms

template <auto member, typename Row = RowFor<member>>
constexpr ColumnRule<Row> OutlineCode(uint8_t base = 0) {
    static_assert(std::is_same_v<member_traits::ElementOf<member>, uint32_t>, "an outline-code value ID is a u32");
    return Series<member>(ColumnWriter<Row>{&column_forms::OutlineCodeForm<member, Row>, ColumnType::kText}, base);
}

}  // namespace mpp

#endif
