/*
 * Sends the properties of a property set stream to the host. ReadDocSummaryInfo checks the section
 * list, then gives a document summary section to ReadPropertySection with the code map below and a
 * user-defined one to ReadUserSection. That method first collects the entries and the way names
 * are stored, has ReadDictionary tie names to entries, and then delivers the named entries in
 * section order. One reader serves all steps, so code that jumps elsewhere must seek again before
 * reading on. The charset is a running value that passes from section to section.
 */
#include "filter/properties/doc_summary.h"

#include <algorithm>
#include <iterator>

#include "filter/frame/memory.h"
#include "filter/frame/routines.h"
#include "filter/io/stream_reader.h"
#include "filter/properties/code_pages.h"
#include "filter/properties/property_format.h"
#include "filter/properties/property_state.h"
#include "filter/properties/property_values.h"
#include "filter/properties/section_reader.h"
#include "filter/properties/text_writers.h"

namespace mpp {

namespace {

// Host property codes of the document summary section, by property ID.
constexpr uint32_t kDocumentSummaryMap[] = {
    0,                  // 0 dictionary
    0,                  // 1 code page, read apart
    16,                 // 2 category
    63,                 // 3 presentation target
    64,                 // 4 byte count
    65,                 // 5 line count
    66,                 // 6 paragraph count
    67,                 // 7 slide count
    69,                 // 8 note count
    68,                 // 9 hidden slide count
    70,                 // 10 multimedia clip count
    72,                 // 11 scale or crop
    75,                 // 12 heading pairs, never delivered
    74,                 // 13 document parts, never delivered
    60,                 // 14 manager
    61,                 // 15 company
    73,                 // 16 links up to date
    71,                 // 17 character count with spaces
    0,  0, 0, 0, 0, 0,  // 18 to 23
};
// The property ID is the index, so a row dropped from the map would shift the later IDs onto their
// neighbours' codes.
static_assert(std::size(kDocumentSummaryMap) == 24);

constexpr uint32_t kMostUserEntries = 0xFFFFFF;
constexpr uint32_t kUserEntryBudget = 12;  // bytes of stream each entry of a section must have

struct UserEntry {
    uint32_t id;
    uint32_t name_position;  // of the dictionary name's length word; 0: no name
    // Absolute position of the value's type word; the value itself begins 4 bytes later.
    uint32_t value_position;
};
// Same size as kUserEntryBudget: once a section passes the budget check, its entry table cannot
// outgrow the stream.
static_assert(sizeof(UserEntry) == 12);

// A section's entries by property ID, so that each dictionary entry finds its property without
// walking the section.
struct LookupEntry {
    uint32_t id;
    // Place in the entries array, which itself stays in file order because that place becomes part
    // of the host code.
    uint32_t index;
};

// How a user-defined section's names are stored: UTF-8 once any section of the stream said so.
struct NameForm {
    // Set by code page 1200 alone; the dictionary's lengths then count 16-bit units instead of
    // bytes.
    bool sixteen_bit;
    bool utf8;
};

// Needs the lookup sorted by ID, then by index, so that the lower bound lands on the earliest of
// equal IDs. With {2,1}, {5,0}, {5,3}, ID 5 gives entries[0]; an absent ID gives null.
UserEntry* FirstWithId(UserEntry* entries, const LookupEntry* lookup, uint32_t count, uint32_t id) {
    const LookupEntry* at =
        std::lower_bound(lookup, lookup + count, id, [](const LookupEntry& e, uint32_t key) { return e.id < key; });
    return at != lookup + count && at->id == id ? &entries[at->index] : nullptr;
}

// Gives each entry the dictionary names: the first entry of the property ID named.
void ReadDictionary(StreamReader* r, uint32_t position, UserEntry* entries, uint32_t count, NameForm form,
                    ProcState* ps) {
    const uint32_t size = StreamSize(r, ps);
    ReaderSeek(r, position, kReaderSeekSet);
    const uint32_t names = ReadU32(r);
    if (names == 0 || uint64_t{position} + names > size || count == 0) return;

    PropertyState& state = StateOf<PropertyState>(ps);
    // The handle lives in PropertyState, so a table left by an interrupted read can still be found
    // and is freed before a new one takes its place.
    FreeHandle(&state.user_lookup);
    auto* lookup =
        static_cast<LookupEntry*>(AllocLocked(ps, uint64_t{count} * sizeof(LookupEntry), &state.user_lookup));
    for (uint32_t k = 0; k < count; ++k) lookup[k] = LookupEntry{entries[k].id, k};
    std::sort(lookup, lookup + count, [](const LookupEntry& a, const LookupEntry& b) {
        return a.id != b.id ? a.id < b.id : a.index < b.index;
    });

    for (uint32_t i = 0; i < names; ++i) {
        if (BytesLeft(r, ps) < 8) break;  // the count promised more names than the stream holds
        const uint32_t id = ReadU32(r);
        const uint32_t length_position = ReaderTell(r);
        const uint64_t length = ReadU32(r);
        uint64_t skip = length;
        // Names of 16-bit units are padded to a multiple of 4. With the length word at 100 and 3
        // units, the text takes 6 bytes, (6 + 100) & 3 adds 2, and the next entry begins at 100 +
        // 4 + 8 = 112.
        if (form.sixteen_bit) skip = 2 * length + ((2 * length + length_position) & 3);
        const uint64_t next = length_position + 4 + skip;
        // The sum is kept in 64 bits so that a huge length cannot wrap back into the stream; it is
        // cut to the stream's end, where the BytesLeft test ends the loop.
        ReaderSeek(r, next < size ? static_cast<uint32_t>(next) : size, kReaderSeekSet);
        // When the dictionary names an ID twice, the later name replaces the earlier.
        if (UserEntry* entry = FirstWithId(entries, lookup, count, id)) entry->name_position = length_position;
    }
    FreeHandle(&state.user_lookup);
}

void PutName(StreamReader* r, uint32_t position, NameForm form, uint32_t charset, ProcState* ps) {
    ReaderSeek(r, position, kReaderSeekSet);
    const uint32_t length = ReadU32(r);
    if (length == 0) return;
    if (form.utf8)
        PutUtf8Text(r, length, ps);
    else if (form.sixteen_bit)
        PutUtf16Text(r, length, SentCharset(charset), ps);
    else
        PutCodePageText(r, length, SentCharset(charset), ps);
}

void DeliverUserProperty(StreamReader* r, const UserEntry& entry, uint32_t k, NameForm form, uint32_t charset,
                         uint16_t* layout_flags, ProcState* ps) {
    ReaderSeek(r, entry.value_position, kReaderSeekSet);
    const uint32_t type = ReadU32(r);
    // k counts the dictionary and code page entries too: with those at places 0 and 1, the first
    // property after them gets base + 2.
    const uint32_t code = kUserPropertyCodeBase + k;
    const uint32_t tag = PropertyTag(type, code);
    out::GroupBegin(ps, kPropertyGroup, tag, &code);
    if (charset != kCharsetUtf8Marker) out::Charset(ps, charset);
    out::GroupBegin(ps, kPropertyNameGroup, tag, &code);
    PutName(r, entry.name_position, form, charset, ps);
    out::GroupEnd(ps, kPropertyNameGroup, kPropertyNameGroupEnd);
    // Writing the name moved the reader into the dictionary, so it must return to the value, past
    // the type word.
    ReaderSeek(r, entry.value_position + 4, kReaderSeekSet);
    PutPropertyValue(r, type, charset, layout_flags, ps);
    out::GroupEnd(ps, kPropertyGroup, tag);
}

// The user-defined section at offset; false when it is damaged.
bool ReadUserSection(StreamReader* r, uint32_t offset, uint32_t* charset, uint16_t* layout_flags, bool* utf8_names,
                     ProcState* ps) {
    const uint64_t size = StreamSize(r, ps);
    ReaderSeek(r, offset, kReaderSeekSet);
    const uint32_t section_size = ReadU32(r);
    const uint32_t count = ReadU32(r);
    // Checked in 64 bits before anything is allocated from the count: 100 entries at offset 1000
    // need a stream of at least 2200 bytes.
    if (count > kMostUserEntries || uint64_t{offset} + section_size > size ||
        uint64_t{offset} + uint64_t{kUserEntryBudget} * count > size)
        return false;

    PropertyState& state = StateOf<PropertyState>(ps);
    FreeHandle(&state.user_entries);
    UserEntry* entries = nullptr;
    if (count != 0)
        entries = static_cast<UserEntry*>(AllocLocked(ps, uint64_t{count} * sizeof(UserEntry), &state.user_entries));

    NameForm form{false, *utf8_names};
    bool has_dictionary = false, seen_code_page = false;
    uint32_t dictionary = 0;
    for (uint32_t k = 0; k < count; ++k) {
        entries[k].id = ReadU32(r);
        // The file stores value offsets relative to the section's start.
        entries[k].value_position = offset + ReadU32(r);
        if (entries[k].id == kPidDictionary) {
            dictionary = entries[k].value_position;
            has_dictionary = true;
        } else if (entries[k].id == kPidCodePage && !seen_code_page) {
            // The first code page entry alone settles how names are stored, whereas the delivery
            // loop below applies every one to the charset.
            seen_code_page = true;
            // ReadCodePage reads at the value, so the place in the entry list is kept and restored
            // for the next pair.
            const uint32_t back = ReaderTell(r);
            const uint16_t code_page = ReadCodePage(r, entries[k].value_position);
            form.sixteen_bit = code_page == kCodePageUtf16;
            if (code_page == kCodePageUtf8) form.utf8 = true;
            ReaderSeek(r, back, kReaderSeekSet);
        }
    }
    *utf8_names = form.utf8;

    // Without a dictionary no entry has a name, so nothing is delivered and the charset stays as
    // it came in.
    if (has_dictionary) {
        ReadDictionary(r, dictionary, entries, count, form, ps);
        for (uint32_t k = 0; k < count; ++k) {
            const UserEntry& entry = entries[k];
            if (entry.name_position != 0 && entry.id != kPidDictionary)
                DeliverUserProperty(r, entry, k, form, *charset, layout_flags, ps);
            // The change takes effect at this place in the list: entries before it go out with the
            // earlier charset, those after it with the new one.
            if (entry.id == kPidCodePage) {
                const uint16_t code_page = ReadCodePage(r, entry.value_position);
                *charset = UserSectionCharset(code_page);
                out::DocumentCharset(ps, *charset);
                // Follows the call above so that the host receives the UTF-16 set while later
                // reads see the marker.
                if (code_page == kCodePageUtf8) *charset = kCharsetUtf8Marker;
            }
        }
    }
    FreeHandle(&state.user_entries);
    return true;
}

}  // namespace

int32_t ReadDocSummaryInfo(StreamReader* r, uint32_t* charset, uint16_t* layout_flags, ProcState* ps) {
    if (r == nullptr) return 0;
    ReaderSeek(r, 0, kReaderSeekSet);
    if (ReadU32(r) != kPropertySetMagic) {
        ReportPropertySetDamage(r);
        return 1;
    }
    const uint32_t size = StreamSize(r, ps);
    ReaderSeek(r, kPropertySetSectionCount, kReaderSeekSet);
    const uint32_t sections = ReadU32(r);
    // Below 4 bytes the subtraction would wrap to a huge limit, so no section is allowed then.
    if (sections > (size < 4 ? 0 : (size - 4) / kStreamBytesPerSection)) {
        if (SectionListOverruns(sections, size)) ReportPropertySetDamage(r);
        return 1;
    }
    SectionList list;
    if (!ReadSectionList(r, sections, &list, ps)) return 1;

    int32_t result = 0;
    bool utf8_names = false;
    bool found = false;
    for (uint32_t i = 0; i < list.count; ++i) {
        if (SameFormat(list.formats[i], kDocumentSummaryFormat)) {
            found = true;
            ReaderSeek(r, list.offsets[i], kReaderSeekSet);
            ReadPropertySection(r, charset, kDocumentSummaryMap, std::size(kDocumentSummaryMap), layout_flags, ps);
        } else if (SameFormat(list.formats[i], kUserDefinedFormat)) {
            found = true;
            if (!ReadUserSection(r, list.offsets[i], charset, layout_flags, &utf8_names, ps)) {
                ReportPropertySetDamage(r);
                result = 1;
                // Leaves the loop instead of returning, so that the section list is still freed
                // and the marker replaced.
                break;
            }
        }
    }
    // A stream with neither kind of section is reported as damaged, yet the result stays 0.
    if (!found) ReportPropertySetDamage(r);
    FreeSectionList(ps);
    if (*charset == kCharsetUtf8Marker) *charset = kCharsetUtf16;
    return result;
}

}  // namespace mpp
