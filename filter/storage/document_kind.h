// The descriptor of a document section: a table that the document holds once, beside the record
// kinds' sections (the project's settings, its links, its field definitions). Its rows come from
// what the document's one-time work read (the "Props" stream, the link table, the field
// definitions); they are delivered after the assignments, one section after another, each
// announced whatever the file holds, so that every document has the same tables.
#ifndef MPP_FILTER_STORAGE_DOCUMENT_KIND_H
#define MPP_FILTER_STORAGE_DOCUMENT_KIND_H

#include <cstdint>

#include "filter/frame/proc_state.h"
#include "filter/values/schemas.h"

namespace mpp {

// One column of a document section: its name's host string, the field kind its values are sent
// in (schemas.h) and the type of value it holds.
struct DocumentColumn {
    uint32_t name_id;
    FieldKind kind;
    ColumnType type;
};

struct DocumentKindOps {
    // The host string ID of the section's name.
    uint32_t section_name;
    const DocumentColumn* columns;
    uint32_t column_count;
    // Before the announcement: reads what the rows need. Null: nothing.
    void (*start_section)(ProcState* ps);
    // Writes the row at *position (from 0), or the first after it where the positions between
    // hold none, one field per column, and moves *position past it; false, with nothing
    // written, when no row is left.
    bool (*emit_row)(uint32_t* position, ProcState* ps);
};

// The host strings that name the document sections.
enum : uint32_t {
    kNameProjectSection = 80390,
    kNameLinksSection = 80391,
};

// The document sections in their order, and their number.
inline constexpr uint32_t kDocumentKindCount = 2;
const DocumentKindOps& DocumentKind(uint32_t section);

}  // namespace mpp

#endif
