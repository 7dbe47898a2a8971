/*
 * Reads one property-set section and sends its mapped properties to the host in the order of the
 * section's index. The whole index is loaded into a host-memory table first, because delivering a
 * value moves the stream position. A code-page entry changes the character set for the entries
 * after it; those before it are read in the set the caller passed in.
 */
#include "filter/properties/section_reader.h"

#include "filter/frame/memory.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/properties/code_pages.h"
#include "filter/properties/property_format.h"
#include "filter/properties/property_state.h"
#include "filter/properties/property_values.h"

namespace mpp {

namespace {

constexpr uint32_t kMostProperties = 0x15550000;

struct IndexEntry {
    // position counts from the start of the stream, not of the section.
    uint32_t id;
    uint32_t position;  // of the value's type word
};
static_assert(sizeof(IndexEntry) == 8);

void DeliverProperty(StreamReader* r, const IndexEntry& entry, uint32_t code, uint32_t* charset, uint16_t* layout_flags,
                     ProcState* ps) {
    ReaderSeek(r, entry.position, kReaderSeekSet);
    uint32_t type = ReadU32(r);
    // Built from the stored type, before the change below: total editing time keeps the tag 64 ×
    // 65536 + 28 = 4194332 though its value is written as elapsed time.
    const uint32_t tag = PropertyTag(type, code);
    // Heading pairs and document parts reach the host through the document summary's fields.
    if (code == kHostDocumentParts || code == kHostHeadingPairs) return;
    if (type == kTypeFiletime && code == kHostTotalEditingTime) type = kTypeElapsedTime;
    // Leaving here keeps an empty value from sending a group or the date layout.
    if (type == kTypeEmpty) return;
    if (code == kHostTitle && (type == kTypeString8 || type == kTypeString16) &&
        r == ps->doc.summary_information.reader) {
        PropertyState& state = StateOf<PropertyState>(ps);
        state.title_position = entry.position;
        state.title_type = type;
        state.title_charset = *charset;
    }
    if (!(*layout_flags & kLayoutDateSent)) {
        DefineDateFormat(SentCharset(*charset), ps);
        *layout_flags |= kLayoutDateSent;
    }
    out::GroupBegin(ps, kPropertyGroup, tag, &code);
    PutPropertyValue(r, type, *charset, layout_flags, ps);
    out::GroupEnd(ps, kPropertyGroup, tag);
}

}  // namespace

int32_t ReadPropertySection(StreamReader* r, uint32_t* charset, const uint32_t* map, uint32_t map_length,
                            uint16_t* layout_flags, ProcState* ps) {
    const uint32_t start = ReaderTell(r);
    const uint32_t section_size = ReadU32(r);
    const uint32_t count = ReadU32(r);
    const uint64_t size = StreamSize(r, ps);
    ReaderSeek(r, start + kSectionHeaderSize, kReaderSeekSet);
    // In 64 bits: a section offset or count near 4 GB must not wrap into a small sum.
    if (int64_t{start} + section_size - 4 > int64_t(size) || int64_t{start} + 8 * int64_t{count} - 4 > int64_t(size) ||
        count > kMostProperties) {
        ReportPropertySetDamage(r);
        return count > kMostProperties ? 1 : 0;
    }

    PropertyState& state = StateOf<PropertyState>(ps);
    // A fatal error may have left an earlier table in this handle, so it is freed before the
    // handle is reused.
    FreeHandle(&state.property_index);
    IndexEntry* index = nullptr;
    if (count != 0)
        index = static_cast<IndexEntry*>(AllocLocked(ps, uint64_t{count} * sizeof(IndexEntry), &state.property_index));
    for (uint32_t i = 0; i < count; ++i) {
        index[i].id = ReadU32(r);
        // A sum that wraps past 4 GB comes out below start, and the lower bound in the next loop
        // turns it away.
        index[i].position = start + ReadU32(r);
    }

    for (uint32_t i = 0; i < count; ++i) {
        // With start 48 and a section size of 100, positions 56 to 144 are accepted. A bad entry
        // is reported and skipped, and the rest are still read.
        const IndexEntry& entry = index[i];
        // A value's type word lies inside its section.
        if (uint64_t{entry.position} + 4 > uint64_t{start} + section_size ||
            entry.position < start + kSectionHeaderSize) {
            ReportPropertySetDamage(r);
            continue;
        }
        // Keeps the map lookup in range. The code page is handled after this test, so it is read
        // only with a map of at least two entries.
        if (entry.id >= map_length) continue;
        if (entry.id == kPidCodePage) {
            uint16_t code_page = ReadCodePage(r, entry.position);
            *charset = SectionCharset(code_page);
            // Sent before the marker replaces the value, because the host must never receive the
            // marker.
            out::DocumentCharset(ps, *charset);
            if (code_page == kCodePageUtf16 || code_page == kCodePageUtf8) *charset = kCharsetUtf8Marker;
            continue;
        }
        if (map[entry.id] != 0) DeliverProperty(r, entry, map[entry.id], charset, layout_flags, ps);
    }

    FreeHandle(&state.property_index);
    if (*charset == kCharsetUtf8Marker) *charset = kCharsetUtf16;
    return 0;
}

}  // namespace mpp
