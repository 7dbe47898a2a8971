#include "filter/properties/document_properties.h"

#include <iterator>

#include "filter/frame/memory.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/properties/doc_summary.h"
#include "filter/properties/heading_pairs.h"
#include "filter/properties/property_format.h"
#include "filter/properties/property_state.h"
#include "filter/properties/property_values.h"
#include "filter/properties/section_reader.h"
#include "filter/lookups/document_title.h"

namespace mpp {

namespace {

// Host property codes of the summary information section, by property ID.
constexpr uint32_t kSummaryInformationMap[] = {
    0,    // 0 dictionary
    0,    // 1 code page, read apart
    6,    // 2 title
    5,    // 3 subject
    4,    // 4 author
    2,    // 5 keywords
    1,    // 6 comments
    234,  // 7 template
    3,    // 8 last saved by
    48,   // 9 revision number
    28,   // 10 total editing time
    33,   // 11 last printed
    23,   // 12 created
    62,   // 13 last saved
    21,   // 14 page count
    22,   // 15 word count
    20,   // 16 character count
    0,    // 17 thumbnail
    52,   // 18 application name
    51,   // 19 security
};
static_assert(std::size(kSummaryInformationMap) == 20);

// A larger section count cannot be a SummaryInformation of a project file.
constexpr uint32_t kMostSummarySections = 0x3FFFFFF;

// The field slots' texts, from the heading pairs and document parts of the first section.
void ReadSummarySlots(ProcState* ps) {
    StreamReader* r = ps->doc.document_summary_information.reader;
    if (r == nullptr) return;
    const uint32_t size = StreamSize(r, ps);
    ReaderSeek(r, kPropertySetFirstSection, kReaderSeekSet);
    const uint32_t section = ReadU32(r);
    if (section > size) return;
    ReaderSeek(r, section, kReaderSeekSet);
    ReadU32(r);  // the section's size
    const uint32_t count = ReadU32(r);
    // The count comes from the file: the walk ends where the stream does.
    const uint32_t fit = size - section >= kSectionHeaderSize ? (size - section - kSectionHeaderSize) / 8 : 0;
    for (uint32_t i = 0; i < count && i < fit; ++i) {
        const uint32_t id = ReadU32(r);
        const uint32_t offset = ReadU32(r);
        if (id != kPidHeadingPairs && id != kPidDocumentParts) continue;
        // Past the value's type word and the vector's element count.
        const uint64_t first = uint64_t{section} + offset + 8;
        if (first <= size) ReadHeadingPairs(r, id, static_cast<uint32_t>(first), ps);
    }
}

void ReadSummaryInformation(ProcState* ps) {
    StreamReader* r = ps->doc.summary_information.reader;
    if (r == nullptr) return;
    ReaderSeek(r, 0, kReaderSeekSet);
    if (ReadU32(r) != kPropertySetMagic) return ReportPropertySetDamage(r);
    ReaderSeek(r, kPropertySetSectionCount, kReaderSeekSet);
    const uint32_t sections = ReadU32(r);
    if (SectionListOverruns(sections, StreamSize(r, ps))) return ReportPropertySetDamage(r);
    if (sections > kMostSummarySections || StreamSize(r, ps) < sections * kStreamBytesPerSection) return;
    ReaderSeek(r, kPropertySetSectionList, kReaderSeekSet);
    SectionList list;
    if (!ReadSectionList(r, sections, &list, ps)) return;
    bool found = false;
    for (uint32_t i = 0; i < list.count; ++i) {
        if (!SameFormat(list.formats[i], kSummaryInformationFormat) &&
            !SameFormat(list.formats[i], kSummaryInformationFormatSwapped))
            continue;
        found = true;
        ReaderSeek(r, list.offsets[i], kReaderSeekSet);
        ReadPropertySection(r, &ps->doc.charset, kSummaryInformationMap, std::size(kSummaryInformationMap),
                            &StateOf<PropertyState>(ps).layout_flags, ps);
    }
    FreeSectionList(ps);
    // A summary property set without its section has lost its format identifier.
    if (!found) ReportPropertySetDamage(r);
}

}  // namespace

void ReadDocumentPropertySets(ProcState* ps) {
    StateOf<PropertyState>(ps).layout_flags = 0;
    ReadSummarySlots(ps);
    ReadSummaryInformation(ps);
    ReadDocSummaryInfo(ps->doc.document_summary_information.reader, &ps->doc.charset,
                       &StateOf<PropertyState>(ps).layout_flags, ps);
    ps->doc.properties_read = 1;
}

bool PutDocumentTitle(ProcState* ps) {
    constexpr uint32_t kTypeWord = 4;
    const PropertyState& state = StateOf<PropertyState>(ps);
    StreamReader* r = ps->doc.summary_information.reader;
    if (state.title_position == 0 || r == nullptr) return false;
    ReaderSeek(r, state.title_position + kTypeWord, kReaderSeekSet);
    uint16_t layout_flags = state.layout_flags;  // a text needs no number layout
    PutPropertyValue(r, state.title_type, state.title_charset, &layout_flags, ps);
    out::Charset(ps, ps->doc.charset);  // the text writers may have left another set
    return true;
}

void ReleasePropertyTables(ProcState* ps) {
    PropertyState& state = StateOf<PropertyState>(ps);
    FreeSectionList(ps);
    for (MppHandle* handle :
         {&state.property_index, &state.user_entries, &state.user_lookup, &state.utf8_bytes, &state.utf8_units})
        FreeHandle(handle);
    state.sized_reader = nullptr;
    state.sized_reader_size = 0;
    state.title_position = 0;
}

}  // namespace mpp
