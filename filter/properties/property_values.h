// Property values as the host receives them: texts through the text writers, numbers, dates and
// elapsed times as typed values under the number layouts defined here once per document.
#ifndef MPP_FILTER_PROPERTIES_PROPERTY_VALUES_H
#define MPP_FILTER_PROPERTIES_PROPERTY_VALUES_H

#include <cstdint>

#include "filter/frame/proc_state.h"

namespace mpp {

struct StreamReader;

// Writes the value of a property of type (a property-set value type, or kTypeElapsedTime) from
// the stream, positioned just after the type word. charset is the document character set (the
// UTF-8 marker while a Unicode section is read); *layout_flags records the layouts sent. The
// caller opens and closes the property's group. Types it does not know write nothing. A string
// value longer than 65,535 characters is reported as damaged data (does not return).
void PutPropertyValue(StreamReader* r, uint32_t type, uint32_t charset, uint16_t* layout_flags, ProcState* ps);

// The number layouts the typed values refer to.
void DefineIntegerFormat(ProcState* ps);
void DefineDateFormat(uint32_t charset, ProcState* ps);
void DefineRealFormat(ProcState* ps);

// The character set to send for charset: the UTF-8 marker is never sent, UTF-16 stands for it.
uint32_t SentCharset(uint32_t charset);

}  // namespace mpp

#endif
