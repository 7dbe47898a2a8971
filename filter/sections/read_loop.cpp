// VwStreamRead: delivers the records of the section announced last. Each call takes the first
// section not yet done; a record break answered with 1 returns to the host, and the next call
// resumes after the record delivered last.
#include "filter/frame/entry_points.h"
#include "filter/frame/proc_state.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/sections/record_readers.h"
#include "filter/sections/sections.h"
#include "filter/storage/record_index.h"
#include "filter/values/value_checks.h"

namespace mpp {

namespace {

bool Paused(ProcState* ps) { return out::Break(ps, MPP_BREAK_RECORD) == MPP_BREAK_ANSWER_PAUSE; }

// The values of the rows just written that could not be (value_checks.h): damage of the kind's
// record stream ("FixedData", or "FixFix   0" in the FixFix layout), each kind of value once.
void ReportImpossibleValues(StorageId storage, ProcState* ps) {
    const uint32_t noted = TakeImpossibleValues(ps);
    if (noted == 0) return;
    StreamReader* records = RecordStream(storage, kStreamFixedData, ps);
    if (records == nullptr) records = RecordStream(storage, kStreamFixFix, ps);
    for (uint32_t what = 0; what < 32; ++what)
        if ((noted >> what & 1u) != 0) ReportDamage(records, what);
}

// Where a section keeps its done flag in ResumeData: a word, and the bit of it that is set.
struct DoneFlag {
    uint16_t* word;
    uint16_t bit;
};

// Whether a section may follow the record kinds' from kind on and the document tables' from
// table on: one whose data the document has and that is not marked absent.
bool SectionsFollow(const ReadSections& sections, uint32_t kind, uint32_t table, const ProcState* ps) {
    for (; kind < kRecordKindCount; ++kind)
        if (ps->doc.kind_absent[kind] == 0) return true;
    if (sections.table == nullptr) return false;
    for (; table < kDocumentTableCount; ++table) {
        const RecordKindOps& ops = sections.table(static_cast<DocumentTable>(table));
        if ((ps->doc.tables_absent >> table & 1u) == 0 && HasRecordStreams(ops.storage, ps)) return true;
    }
    return false;
}

// One read call of the section of ops, as its pause policy reads it (done: the section's flag in
// ResumeData). Its end is the section's break, and the document's where the kind ends it and no
// later section follows (SectionsFollow from later_kind and later_table).
void ReadSection(const ReadSections& sections, const RecordKindOps& ops, DoneFlag done, uint32_t later_kind,
                 uint32_t later_table, ProcState* ps) {
    ops.clear(ps);
    if (ops.begin_read != nullptr) {
        ops.begin_read(ps);
        ReportImpossibleValues(ops.storage, ps);
    }
    uint32_t id = ops.read_next(ps);
    while (id != kNoRecord) {
        ops.emit_row(ps);
        ReportImpossibleValues(ops.storage, ps);
        ops.release_texts(ps);
        if (ops.delivered != nullptr) ops.delivered(id, ps);
        if (ops.pause == PausePolicy::kOneRecord) break;
        if (ops.pause == PausePolicy::kOnePerCall) {
            out::Break(ps, MPP_BREAK_RECORD);
            return;
        }
        if (Paused(ps)) {
            if (ops.stays_open_after_pause(ps)) return;
            break;
        }
        ops.clear(ps);
        id = ops.read_next(ps);
    }
    if (ops.pause == PausePolicy::kOneRecord) out::Break(ps, MPP_BREAK_RECORD);
    *done.word |= done.bit;
    out::Break(ps, MPP_BREAK_SECTION);
    if (!ops.ends_document || SectionsFollow(sections, later_kind, later_table, ps)) return;
    out::Break(ps, MPP_BREAK_DOCUMENT);
}

// A read call reads the first section not yet done whose document has its records (a record
// kind's: its storage's record streams and no absent mark).
bool Readable(const RecordKindOps& ops, uint32_t kind, const ProcState* ps) {
    return !ps->resume.head.kind_done[kind] && !ps->doc.kind_absent[kind] && HasRecordStreams(ops.storage, ps);
}

bool TableReadable(const RecordKindOps& ops, uint32_t table, const ProcState* ps) {
    return (ps->resume.head.tables_done >> table & 1u) == 0 && (ps->doc.tables_absent >> table & 1u) == 0 &&
           HasRecordStreams(ops.storage, ps);
}

constexpr ReadSections kStreamSections = {.summary = &kSummaryKind, .kind = &KindOps, .table = &TableOps};

}  // namespace

const ReadSections& StreamSections() { return kStreamSections; }

// The document summary first; after the last section, each call ends the document.
void ReadRecords(const ReadSections& sections, ProcState* ps) {
    ResumeHeader& head = ps->resume.head;
    if (!head.summary_done) {
        ReadSection(sections, *sections.summary, {&head.summary_done, 1}, 0, 0, ps);
        return;
    }
    for (uint32_t kind = 0; kind < kRecordKindCount; ++kind) {
        const RecordKindOps& ops = sections.kind(static_cast<RecordKind>(kind));
        if (Readable(ops, kind, ps)) {
            ReadSection(sections, ops, {&head.kind_done[kind], 1}, kind + 1, 0, ps);
            return;
        }
    }
    for (uint32_t table = 0; sections.table != nullptr && table < kDocumentTableCount; ++table) {
        const RecordKindOps& ops = sections.table(static_cast<DocumentTable>(table));
        if (TableReadable(ops, table, ps)) {
            ReadSection(sections, ops, {&head.tables_done, static_cast<uint16_t>(1u << table)}, kRecordKindCount,
                        table + 1, ps);
            return;
        }
    }
    out::Break(ps, MPP_BREAK_DOCUMENT);
}

}  // namespace mpp

MPP_EXPORT int32_t VwStreamRead(uint32_t, ProcState* ps) {
    mpp::ReadRecords(mpp::StreamSections(), ps);
    return 0;
}
