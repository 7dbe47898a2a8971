// The record-kind descriptor: what every record kind (tasks, resources, assignments, and the
// document summary's one record) gives the code that serves all kinds alike. The storage
// readers, the notes writer, closing and the read loop reach a kind only through its descriptor,
// never by testing which kind it is; each kind defines its descriptor in its own folder, and the
// table of the record streams' kinds sits above the kinds (filter/sections/record_kinds.cpp).
// The kinds' column tables are reached through emit_row, which writes by them, and columns, what
// the tables give the schemas (names, kinds and types of value, each format's columns).
#ifndef MPP_FILTER_STORAGE_RECORD_KIND_H
#define MPP_FILTER_STORAGE_RECORD_KIND_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/storage/record_index.h"
#include "filter/storage/var_data_items.h"
#include "filter/storage/var_items.h"
#include "filter/values/schemas.h"

namespace mpp {

// The readers' result when no record follows.
inline constexpr uint32_t kNoRecord = 0xFFFFFFFFu;

// The note of the decoded record: its range of "Var2Data" (FixedMeta layout) and its text
// buffer (the FixFix layout reads a note's RTF there from its chain).
struct RecordNotes {
    uint32_t* begin;
    uint32_t* end;
    HandleBuffer* text;
};

// How a section's records answer the host's record breaks.
enum class PausePolicy : uint8_t {
    // A record break answered with 1 returns to the host; the next call resumes after the record
    // delivered last.
    kWhenAsked,
    // One record per call, whatever the host answers; the call that finds none ends the section.
    // There is no look-ahead after a record, so the breaks do not depend on the answers.
    kOnePerCall,
    // The section's one record (or none), its record break, whose answer has nothing to pause,
    // and the section's end, in one call.
    kOneRecord,
};

struct RecordKindOps {
    // Whose record streams hold the records: the section is read only where they are, and the
    // values its rows could not hold are damage of its "FixedData" (FixFix layout: "FixFix   0").
    StorageId storage;
    // The host string ID of the section's name.
    uint32_t section_name;
    PausePolicy pause;
    // FixedMeta layout: where the kind's "FixedMeta" slots lie and how they are indexed (null for
    // the document summary).
    const FixedMetaShape* fixed_meta_shape;
    // The section's end ends the document too where every later kind is marked absent.
    bool ends_document;
    // Section driver, once per document before the first section: the lookup tables
    // (filter/lookups/) that the rows of other kinds take from this kind's records. Null: none.
    void (*build_lookups)(ProcState* ps) = nullptr;
    // Section driver, before the announcement (the charset sent): builds what the section reads
    // (its index) and tells whether it has a record to deliver; false passes the section over, the
    // kind marked done and absent. Null: always announced.
    bool (*start_section)(ProcState* ps);
    // After the announcement (its name, field definitions and date origin): what the kind's walk
    // needs set up. Null: nothing.
    void (*announced)(ProcState* ps);
    // Read loop, at the start of each read call of the section, after the record is cleared:
    // the rows the section delivers ahead of its records (tasks: the project summary task's).
    // Null: nothing.
    void (*begin_read)(ProcState* ps);
    // After a record's row: keeps the walk position of the record delivered (its ID, or key) in
    // ResumeData. Null: the reader keeps it.
    void (*delivered)(uint32_t id, ProcState* ps);
    // After a row that the host paused on (kWhenAsked): true when the section stays open for the
    // next call, false when it ends now (no record follows), with the walk where the next call
    // resumes.
    bool (*stays_open_after_pause)(ProcState* ps);
    // Clears the decoded record before the next one is read (the read loop calls it before each
    // record and after a paused row).
    void (*clear)(ProcState* ps);
    // Finds and decodes the next record: its ID (assignments: its key), or kNoRecord.
    uint32_t (*read_next)(ProcState* ps);
    // Writes the decoded record's row, one field per column of the kind's column rules.
    void (*emit_row)(ProcState* ps);
    // Frees every text the decoded record holds, leaving each empty; numbers and dates stay.
    void (*release_texts)(ProcState* ps);
    // The rest serve the kinds of the record streams (null for the document summary). The
    // decoded record, as the item rules' field functions take it:
    void* (*decoded)(ProcState* ps);
    RecordNotes (*notes)(ProcState* ps);
    // FixFix layout: the rules of the record's variable-data item list.
    ItemTable (*fixfix_items)();
    // FixedMeta layout: the item tables of both "VarMeta" forms.
    const VarItemTables* var_items;
    // The kind's columns, from its column table (null for the document summary, whose fields are
    // the task section's, and for the document tables).
    const KindColumns* columns;
    // A document table's section (DocumentTable): its columns, the same in every format, which
    // its emit_row writes in this order (null for the record kinds, whose schemas give theirs).
    const TableColumn* table_columns = nullptr;
    uint32_t table_column_count = 0;
};

// The decoded record and its note, for descriptors whose record keeps its working room under
// StateOf<Record> and its note in the fields notes_begin, notes_end and notes_text.
template <typename Record>
void* DecodedRecord(ProcState* ps) {
    return &StateOf<Record>(ps);
}

template <typename Record>
RecordNotes NotesOfRecord(ProcState* ps) {
    Record& r = StateOf<Record>(ps);
    return {&r.notes_begin, &r.notes_end, &r.notes_text};
}

// A document table whose rows the document holds once, numbered by ResumeData's table_row (which
// its announcement sets to 0): read where the storage's record streams are and start tells that
// it has a row, its rows found by read_next and written by emit_row in the columns given; clear
// empties what a row kept (nothing by default), and no row holds texts to release.
inline void RestartTableRows(ProcState* ps) { ps->resume.head.table_row = 0; }
inline void NoTableWork(ProcState*) {}
constexpr RecordKindOps DocumentTableKind(StorageId storage, uint32_t name, PausePolicy pause,
                                          bool (*start)(ProcState*), uint32_t (*read_next)(ProcState*),
                                          void (*emit_row)(ProcState*), const TableColumn* columns, uint32_t count,
                                          void (*clear)(ProcState*) = &NoTableWork) {
    return RecordKindOps{
        .storage = storage,
        .section_name = name,
        .pause = pause,
        .fixed_meta_shape = nullptr,
        .ends_document = true,
        .start_section = start,
        .announced = &RestartTableRows,
        .begin_read = nullptr,
        .delivered = nullptr,
        .stays_open_after_pause = nullptr,
        .clear = clear,
        .read_next = read_next,
        .emit_row = emit_row,
        .release_texts = &NoTableWork,
        .decoded = nullptr,
        .notes = nullptr,
        .fixfix_items = nullptr,
        .var_items = nullptr,
        .columns = nullptr,
        .table_columns = columns,
        .table_column_count = count,
    };
}

// The descriptor of kind.
const RecordKindOps& KindOps(RecordKind kind);
// The descriptor of a document table's section.
const RecordKindOps& TableOps(DocumentTable table);

// The sub-storage that holds a kind's streams, as its descriptor names it.
inline StorageId StorageOfKind(RecordKind kind) { return KindOps(kind).storage; }

}  // namespace mpp

#endif
