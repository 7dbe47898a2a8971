// Releasing the texts of a decoded record: after its row has been written, and when a document
// is closed in the middle of a row (a fatal error jumps out of the emitter). Each kind lists its
// record's texts in its release_texts operation with these helpers.
#ifndef MPP_FILTER_STORAGE_RECORD_TEXTS_H
#define MPP_FILTER_STORAGE_RECORD_TEXTS_H

#include <cstddef>
#include <initializer_list>

#include "filter/frame/handle_buffer.h"
#include "filter/frame/memory.h"
#include "filter/storage/record_fields.h"

namespace mpp {

// Frees each text, leaving it empty.
inline void ReleaseTexts(std::initializer_list<HandleBuffer*> texts) {
    for (HandleBuffer* text : texts) FreeHandleBuffer(text);
}

template <size_t n>
void ReleaseTexts(HandleBuffer (&texts)[n]) {
    for (HandleBuffer& text : texts) FreeHandleBuffer(&text);
}

inline void ReleaseTexts(HyperlinkTexts* h) { ReleaseTexts({&h->text, &h->address, &h->sub_address}); }

}  // namespace mpp

#endif
