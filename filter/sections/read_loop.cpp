// VwStreamRead: delivers the records of the section announced last. Each call takes the first
// section not yet done; a record break answered with 1 returns to the host, and the next call
// resumes after the record delivered last.
#include "filter/frame/entry_points.h"
#include "filter/frame/proc_state.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/sections/record_readers.h"
#include "filter/storage/document_kind.h"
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

// One read call of the section of ops, as its pause policy reads it (done: the section's flag in
// ResumeData). Its end is the section's break; the document sections follow the last.
void ReadSection(const RecordKindOps& ops, uint16_t* done, ProcState* ps) {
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
    *done = 1;
    out::Break(ps, MPP_BREAK_SECTION);
}

// One read call of a document section: its rows from the one ResumeData keeps on, each followed
// by a record break, which the host may answer with a pause; the last section's end is the
// document's. The project's dates are the values it could find impossible: damage of "Props".
void ReadDocumentSection(uint32_t section, uint32_t count, ProcState* ps) {
    const DocumentKindOps& ops = DocumentKind(section);
    ResumeHeader& head = ps->resume.head;
    while (ops.emit_row(&head.document_row, ps)) {
        const uint32_t noted = TakeImpossibleValues(ps);
        for (uint32_t what = 0; what < 32; ++what)
            if ((noted >> what & 1u) != 0) ReportDamage(ps->doc.props.reader, what);
        if (Paused(ps)) return;
    }
    head.document_done[section] = 1;
    out::Break(ps, MPP_BREAK_SECTION);
    if (section + 1 == count) out::Break(ps, MPP_BREAK_DOCUMENT);
}

// A read call reads the first section not yet done whose document has its records (a record
// kind's: its storage's record streams and no absent mark).
bool Readable(const RecordKindOps& ops, uint32_t kind, const ProcState* ps) {
    return !ps->resume.head.kind_done[kind] && !ps->doc.kind_absent[kind] && HasRecordStreams(ops.storage, ps);
}

constexpr ReadSections kStreamSections = {
    .summary = &kSummaryKind, .kind = &KindOps, .document_sections = kDocumentKindCount};

}  // namespace

const ReadSections& StreamSections() { return kStreamSections; }

// The document summary first, the record kinds' sections, then the document sections; after the
// last section, each call ends the document.
void ReadRecords(const ReadSections& sections, ProcState* ps) {
    ResumeHeader& head = ps->resume.head;
    if (!head.summary_done) {
        ReadSection(*sections.summary, &head.summary_done, ps);
        return;
    }
    for (uint32_t kind = 0; kind < kRecordKindCount; ++kind) {
        const RecordKindOps& ops = sections.kind(static_cast<RecordKind>(kind));
        if (Readable(ops, kind, ps)) {
            ReadSection(ops, &head.kind_done[kind], ps);
            return;
        }
    }
    for (uint32_t section = 0; section < sections.document_sections; ++section)
        if (!head.document_done[section]) {
            ReadDocumentSection(section, sections.document_sections, ps);
            return;
        }
    out::Break(ps, MPP_BREAK_DOCUMENT);
}

}  // namespace mpp

MPP_EXPORT int32_t VwStreamRead(uint32_t, ProcState* ps) {
    mpp::ReadRecords(mpp::StreamSections(), ps);
    return 0;
}
