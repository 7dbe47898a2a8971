// The host's string resources (UTGetWordString), options (UTGetGlobalOption) and character
// sets (UTIsLeadByte).
#ifndef MPP_HOST_STRINGS_H
#define MPP_HOST_STRINGS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mpp::host {

// The English text of a host string ID, or nullopt when the table has none.
std::optional<std::u16string_view> HostString(uint32_t id);
// UTF-8 form of the same, empty when unknown.
std::string HostStringUtf8(uint32_t id);

// Option 112, the stream reader's buffer size in KB; nullopt: not set (the default).
// While the program has set no value, the environment variable MPP_READER_BUFFER_KB (decimal,
// 1 to 65535; anything else is ignored) supplies it, read at each query. A value set here wins
// over the environment; nullopt hands the choice back to it.
void SetReaderBufferKb(std::optional<uint32_t> kb);

// Option 113, the value forms (MPP_VALUE_FORM_*) the filter is asked for by the readings of
// the calling thread; 0 (the default) asks for none: the filter's plain calls.
void SetValueForms(uint32_t forms);
uint32_t ValueForms();

}  // namespace mpp::host

#endif
