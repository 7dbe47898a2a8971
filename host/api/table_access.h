// The library's own way into a table's columns (mppfilter::TableAccess): the model's records
// added as they are delivered, without a public Cell made for each field, and the texts a
// column makes again from its values.
#ifndef MPP_HOST_API_TABLE_ACCESS_H
#define MPP_HOST_API_TABLE_ACCESS_H

#include <string>
#include <vector>

#include "host/model/model.h"
#include "mppfilter/mppfilter.h"

namespace mppfilter {

struct TableAccess {
    using Entry = ColumnCells::Entry;
    // Room for a record's texts, kept from record to record.
    struct Scratch {
        std::string text, number, made;
    };
    // Adds the record as a row: each field as the public cell of it would be (FillCell); with
    // `kept`, only the fields at those positions.
    static void AddRecord(Table* table, const mpp::host::Record& record, const std::vector<size_t>* kept,
                          Scratch* scratch);
    static void AppendMadeText(std::string* out, const Entry& entry);
    // The entry of a typed field: its public type and value; a date in *date, and as
    // milliseconds too when in_milliseconds (else the entry points to *date).
    static void SetTyped(Entry* entry, const mpp::host::TypedField& typed, DateTime* date, bool in_milliseconds);
    // The cell's type and value of an entry.
    static void SetValue(Cell* cell, const Entry& entry);
    static void SetDate(Entry* entry, const DateTime& moment);
};

}  // namespace mppfilter

#endif
