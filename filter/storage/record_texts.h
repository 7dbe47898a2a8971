// Releasing the texts of a decoded record: after its row has been written, and when a document
// is closed in the middle of a row (a fatal error jumps out of the emitter).
#ifndef MPP_FILTER_STORAGE_RECORD_TEXTS_H
#define MPP_FILTER_STORAGE_RECORD_TEXTS_H

#include "filter/frame/proc_state.h"
#include "filter/storage/record_index.h"

namespace mpp {

// Frees every HandleBuffer of kind's decoded record in ps (names, texts, hyperlink texts, custom
// texts and the notes text buffer), leaving each empty. Numbers and dates are left as they are.
void ReleaseRecordTexts(RecordKind kind, ProcState* ps);

}  // namespace mpp

#endif
