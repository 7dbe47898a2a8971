// The resource readers' pieces, as ReadNextResource puts them together: the decoders of the three
// fixed record layouts, the parts of a FixedMeta resource that lie outside its fixed record, and
// the per-document tables they keep.
#ifndef MPP_FILTER_RESOURCES_RESOURCE_READERS_H
#define MPP_FILTER_RESOURCES_RESOURCE_READERS_H

#include <cstdint>
#include <cstring>

#include "filter/frame/proc_state.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/record_fields.h"
#include "filter/storage/record_index.h"
#include "filter/storage/var_data_items.h"

namespace mpp {

// ---- Fixed records -----------------------------------------------------------------------------

// FixFix layout: decodes the 196-byte record at position of TBkndRsc "FixFix   0" with its
// chains and item list into the resource record; false when the record ends the list (unique
// ID 0xFFFFFFFF).
bool ReadFixFixResource(uint32_t position, ProcState* ps);
// FixFix layout: true when TBkndRsc "FixFix   0" reaches past the start of its records (a
// stream no longer than that holds none).
bool HasFixFixResourceRecords(const ProcState* ps);

// FixedMeta layout: the resource "FixedData" record of FileId 1224, 1226 or 1228 (respectively
// 1233), read from r positioned at the record's offset 8. Neither checks that the record lies
// inside the stream: past its end the reader delivers 0xFF bytes.
void DecodeFixedDataResource(StreamReader* r, ProcState* ps);
void DecodeFixedDataResource1233(StreamReader* r, ProcState* ps);

// ---- Outside the fixed record (FixedMeta layout) -----------------------------------------------

// The resource item tables of both "VarMeta" forms (resource_var_items.cpp).
extern const VarItemTables kResourceVarItems;
// Applies the resource's "VarMeta"/"Var2Data" items (entry: the resource's index entry).
void ReadResourceVarData(const IndexEntry& entry, ProcState* ps);
// GUID (GuidSlot 1, copied to 3), kind flags and flags B from the resource "Fixed2Meta" slot
// item_number (FileId 1226, 1228, 1233).
void ReadResourceFixed2(uint32_t item_number, ProcState* ps);
// The name of the base calendar of the resource's calendar into base_calendar_name. A resource
// that names no calendar (0) has none, whatever the calendar streams hold; one naming a calendar
// in a file without the calendars' records is damaged data.
void FindBaseCalendarName(ProcState* ps);

// FileId 1233: the resource's work, actual, remaining and regular work and percent work
// complete from its assignments, when it has any (filter/lookups/assigned_work.h).
void ApplyAssignedWork(ProcState* ps);
// A work resource whose record keeps a peak of 0: the peak of its assignments' units, when it
// has any.
void ApplyAssignedPeak(ProcState* ps);
// The resource now decoded joins the document's resource summary (filter/lookups/resource_summary.h)
// for the assignment rows, unless one with its unique ID is there already.
void AddResourceSummary(ProcState* ps);

// ---- Numbers -----------------------------------------------------------------------------------

// a / b * 100 in double precision, truncated toward zero to a 32-bit integer (kept as its
// unsigned bits); 0 when b is 0, or when the quotient is not a number. Beyond the 32-bit range it
// is clamped.
uint32_t PercentOf(double a, double b);

inline double CellDouble(const ValueCell& cell) {
    double v;
    std::memcpy(&v, cell.value, sizeof v);
    return v;
}
inline void SetCellDouble(ValueCell* cell, double v) { std::memcpy(cell->value, &v, sizeof v); }
inline uint32_t CellU32(const ValueCell& cell) {
    uint32_t v;
    std::memcpy(&v, cell.value, sizeof v);
    return v;
}
inline void SetCellU32(ValueCell* cell, uint32_t v) { std::memcpy(cell->value, &v, sizeof v); }

// The size of a resource stream (kStreamFixedMeta, kStreamFixed2Meta or kStreamFixed2Data),
// taken once per document; 0 when the stream is absent or empty.
uint32_t ResourceStreamSize(StreamId stream, ProcState* ps);

// ---- Per-document tables -----------------------------------------------------------------------

// Frees the FixFix record positions.
void ReleaseFixFixPositions(ProcState* ps);
// Forgets the form of the document's fixed records (FileId 1224, 1226, 1228).
void ReleaseRecordForm(ProcState* ps);
// Closing a document: frees every per-document table of the resource readers (the FixFix record
// positions, the form of the fixed records, the stream sizes).
void ReleaseResourceTables(ProcState* ps);

}  // namespace mpp

#endif
