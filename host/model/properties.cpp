/*
 * Turns a property code into the name to display. PropertyName prefers the name passed in, then
 * asks StandardPropertyName, which searches a constant table, and finally builds a text from the
 * number. No state is kept between calls.
 */
#include "host/model/properties.h"

namespace mpp::host {

namespace {

// The name is a view of a string literal, so entries own nothing and the table can be built at
// compile time.
struct NamedCode {
    uint32_t code;
    std::string_view name;
};

// Office's English names, as its dialogs and object model show them. Code 63 is the property
// Office calls "Format" (the presentation target); project files set it like any other text.
constexpr NamedCode kStandardNames[] = {
    {kPropertyComments, "Comments"},
    {kPropertyKeywords, "Keywords"},
    {kPropertyLastSavedBy, "Last Saved By"},
    {kPropertyAuthor, "Author"},
    {kPropertySubject, "Subject"},
    {kPropertyTitle, "Title"},
    {kPropertyCategory, "Category"},
    {kPropertyCharacterCount, "Character Count"},
    {kPropertyPageCount, "Page Count"},
    {kPropertyWordCount, "Word Count"},
    {kPropertyCreated, "Created"},
    {kPropertyTotalEditingTime, "Total Editing Time"},
    {kPropertyLastPrinted, "Last Printed"},
    {kPropertyRevisionNumber, "Revision Number"},
    {kPropertySecurity, "Security"},
    {kPropertyApplicationName, "Application Name"},
    {kPropertyManager, "Manager"},
    {kPropertyCompany, "Company"},
    {kPropertyLastSaved, "Last Saved"},
    {kPropertyFormat, "Format"},
    {kPropertyByteCount, "Byte Count"},
    {kPropertyLineCount, "Line Count"},
    {kPropertyParagraphCount, "Paragraph Count"},
    {kPropertySlideCount, "Slide Count"},
    {kPropertyHiddenSlideCount, "Hidden Slide Count"},
    {kPropertyNoteCount, "Note Count"},
    {kPropertyMultimediaClipCount, "Multimedia Clip Count"},
    {kPropertyCharacterCountWithSpaces, "Character Count With Spaces"},
    {kPropertyScaleCrop, "Scale Crop"},
    {kPropertyLinksUpToDate, "Links Up To Date"},
    {kPropertyDocumentParts, "Document Parts"},
    {kPropertyHeadingPairs, "Heading Pairs"},
    {kPropertyTemplate, "Template"},
};

}  // namespace

// The returned view stays valid for the whole run, as it refers to a literal. Code 3 gives "Last
// Saved By"; 500 has no entry and gives nullopt.
std::optional<std::string_view> StandardPropertyName(uint32_t code) {
    for (const NamedCode& entry : kStandardNames)
        if (entry.code == code) return entry.name;
    return std::nullopt;
}

// A name from the file wins even over a standard code. Without one, code 6 gives "Title" and code
// 500 gives "Property 500", so the result is never empty.
std::string PropertyName(uint32_t code, std::string_view own_name) {
    if (!own_name.empty()) return std::string(own_name);
    if (std::optional<std::string_view> name = StandardPropertyName(code)) return std::string(*name);
    return "Property " + std::to_string(code);
}

}  // namespace mpp::host
