// Document properties as the host knows them: the host property codes the filter tags each
// SummaryInformation and DocumentSummaryInformation property with, and their English names.
//
// User-defined properties come with codes from 500 up (500 + their place in the file's section)
// and carry their own names, which the model takes from the file; a code that is neither
// standard nor named is shown as "Property <code>".
#ifndef MPP_HOST_PROPERTIES_H
#define MPP_HOST_PROPERTIES_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mpp::host {

// Host property codes. SummaryInformation:
inline constexpr uint32_t kPropertyComments = 1;
inline constexpr uint32_t kPropertyKeywords = 2;
inline constexpr uint32_t kPropertyLastSavedBy = 3;
inline constexpr uint32_t kPropertyAuthor = 4;
inline constexpr uint32_t kPropertySubject = 5;
inline constexpr uint32_t kPropertyTitle = 6;
inline constexpr uint32_t kPropertyCharacterCount = 20;
inline constexpr uint32_t kPropertyPageCount = 21;
inline constexpr uint32_t kPropertyWordCount = 22;
inline constexpr uint32_t kPropertyCreated = 23;
inline constexpr uint32_t kPropertyTotalEditingTime = 28;
inline constexpr uint32_t kPropertyLastPrinted = 33;
inline constexpr uint32_t kPropertyRevisionNumber = 48;
inline constexpr uint32_t kPropertySecurity = 51;
inline constexpr uint32_t kPropertyApplicationName = 52;
inline constexpr uint32_t kPropertyLastSaved = 62;
inline constexpr uint32_t kPropertyTemplate = 234;
// DocumentSummaryInformation:
inline constexpr uint32_t kPropertyCategory = 16;
inline constexpr uint32_t kPropertyManager = 60;
inline constexpr uint32_t kPropertyCompany = 61;
inline constexpr uint32_t kPropertyFormat = 63;  // the presentation target
inline constexpr uint32_t kPropertyByteCount = 64;
inline constexpr uint32_t kPropertyLineCount = 65;
inline constexpr uint32_t kPropertyParagraphCount = 66;
inline constexpr uint32_t kPropertySlideCount = 67;
inline constexpr uint32_t kPropertyHiddenSlideCount = 68;
inline constexpr uint32_t kPropertyNoteCount = 69;
inline constexpr uint32_t kPropertyMultimediaClipCount = 70;
inline constexpr uint32_t kPropertyCharacterCountWithSpaces = 71;
inline constexpr uint32_t kPropertyScaleCrop = 72;
inline constexpr uint32_t kPropertyLinksUpToDate = 73;
inline constexpr uint32_t kPropertyDocumentParts = 74;
inline constexpr uint32_t kPropertyHeadingPairs = 75;
// The first code of the user-defined properties.
inline constexpr uint32_t kPropertyUserDefinedBase = 500;

// The English name of a standard property code ("Title", "Last Saved By", "Company"), or
// nullopt for a code that is not one.
std::optional<std::string_view> StandardPropertyName(uint32_t code);

// The name a property is shown under: its own name when the file gave it one (a user-defined
// property), else the standard name of its code, else "Property <code>".
std::string PropertyName(uint32_t code, std::string_view own_name = {});

}  // namespace mpp::host

#endif
