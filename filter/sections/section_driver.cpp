// VwStreamSection: the document's one-time work, then the announcement of the next section:
// the document summary, tasks, resources, assignments, then the document tables (the calendars),
// in that order. A section whose data is
// absent is passed over in the same call; with nothing left the call announces nothing and the
// next read call ends the document.
#include "filter/calendars/calendar_table.h"
#include "filter/frame/entry_points.h"
#include "filter/frame/proc_state.h"
#include "filter/frame/routines.h"
#include "filter/sections/links_step.h"
#include "filter/sections/properties_step.h"
#include "filter/storage/record_kind.h"
#include "filter/sections/sections.h"
#include "filter/sections/view_step.h"
#include "filter/storage/record_index.h"
#include "filter/lookups/outline_codes.h"
#include "filter/values/schemas.h"
#include "mpp/host.h"

namespace mpp {

namespace {

constexpr uint32_t kSectionNameCapacity = 50;

// A section's name, its field definitions, the date origin and what its kind sets up then.
template <typename Fields>
void AnnounceSection(const RecordKindOps& ops, Fields define_fields, ProcState* ps) {
    BeginSection(ops.section_name, ps);
    define_fields(ps);
    out::Attribute(ps, MPP_ATTR_DATE_ORIGIN, MPP_DATE_ORIGIN_JULIAN, 0, 0);
    if (ops.announced != nullptr) ops.announced(ps);
}

// The section of kind when it is to be read: the charset, the kind's start (its index), and, where
// it has records, its name, its field definitions and the date origin; true when announced. A
// kind without records is marked done and absent, and the same call goes on with the next.
bool StartRecordSection(RecordKind kind, ProcState* ps) {
    const RecordKindOps& ops = KindOps(kind);
    if (ps->resume.head.kind_done[kind] || ps->doc.kind_absent[kind] || !HasRecordStreams(ops.storage, ps))
        return false;
    out::Charset(ps, ps->doc.charset);
    if (ops.start_section != nullptr && !ops.start_section(ps)) {
        ps->resume.head.kind_done[kind] = 1;
        ps->doc.kind_absent[kind] = 1;
        return false;
    }
    AnnounceSection(
        ops, [kind](ProcState* p) { DefineFields(kind, p); }, ps);
    return true;
}

// A document table's section, as a record kind's: its start, and where it has rows its
// announcement with its own columns; one without rows is marked done and absent.
bool StartTableSection(DocumentTable table, ProcState* ps) {
    const RecordKindOps& ops = TableOps(table);
    const auto bit = static_cast<uint16_t>(1u << table);
    if ((ps->resume.head.tables_done & bit) != 0 || (ps->doc.tables_absent & bit) != 0 ||
        !HasRecordStreams(ops.storage, ps))
        return false;
    out::Charset(ps, ps->doc.charset);
    if (ops.start_section != nullptr && !ops.start_section(ps)) {
        ps->resume.head.tables_done |= bit;
        ps->doc.tables_absent |= bit;
        return false;
    }
    AnnounceSection(
        ops, [&ops](ProcState* p) { DefineTableFields(ops.table_columns, ops.table_column_count, p); }, ps);
    return true;
}

}  // namespace

void BeginSection(uint32_t name_id, ProcState* ps) {
    out::SectionBegin(ps);
    uint16_t name[kSectionNameCapacity] = {};
    UTGetWordString(name_id, name, kSectionNameCapacity, 0);
    name[kSectionNameCapacity - 1] = 0;
    out::SectionName(ps, out::Name(ps, name, MPP_CHARSET_UTF16, _UTwstrlen(name)));
}

}  // namespace mpp

using namespace mpp;

MPP_EXPORT int32_t VwStreamSection(uint32_t, ProcState* ps) {
    ResumeHeader& head = ps->resume.head;
    DocumentData& doc = ps->doc;

    // One-time work of the document, before the first section. The calendar table comes first:
    // the project settings name the project's calendar, and task and resource rows look theirs up.
    if (!head.calendars_read) {
        ReadCalendars(ps);
        head.calendars_read = 1;
    }
    if (!doc.properties_read) {
        ReadDocumentProperties(ps);
        doc.properties_read = 1;
    }
    if (!doc.links_built) {
        BuildTaskLinks(ps);
        doc.links_built = 1;
    }
    // The lookup tables that one kind's rows take from another's records, or from the whole
    // document, so that no record read builds them.
    if (!doc.lookups_built) {
        LoadOutlineCodeValues(ps);
        for (uint32_t kind = 0; kind < kRecordKindCount; ++kind)
            if (const RecordKindOps& ops = KindOps(static_cast<RecordKind>(kind)); ops.build_lookups != nullptr)
                ops.build_lookups(ps);
        doc.lookups_built = 1;
    }

    if (!head.summary_done) {
        kSummaryKind.start_section(ps);
        AnnounceDocumentSummary(ps);
        return 0;
    }
    if (!doc.view_scanned) {
        ScanViewItems(ps);
        doc.view_scanned = 1;
    }
    for (uint32_t kind = 0; kind < kRecordKindCount; ++kind)
        if (StartRecordSection(static_cast<RecordKind>(kind), ps)) return 0;
    for (uint32_t table = 0; table < kDocumentTableCount; ++table)
        if (StartTableSection(static_cast<DocumentTable>(table), ps)) return 0;
    return 0;
}
