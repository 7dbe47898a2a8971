/*
 * Builds property-set streams and whole compound files in memory, and records what a property
 * reader delivers so that tests can compare the two. The builders nest: property values go into
 * SectionBytes, sections into PropertySet, and the finished streams into ProjectWithProperties.
 * Sizes and offsets are computed from the actual bytes, so the layout stays consistent for
 * whatever values a test supplies. On the receiving side, PropertyCollector is driven by
 * callbacks: a property group opens a record, the calls that follow fill it, and the group's end
 * closes it. A nested name group diverts text from the record's value to its name.
 */
#include "tests/properties/property_fixtures.h"

#include <cstring>

#include "host/services/charset.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/compound.h"

namespace mpp::fixtures {

namespace {

constexpr uint32_t kOsVersion = 0x00020006;
// 2 + 2 + 4 + 16 + 4 bytes. PropertySet computes the first section's offset from this, so it must
// match the fields written there.
constexpr size_t kHeaderSize = 28;     // byte order, format, OS version, CLSID, section count
constexpr size_t kListEntrySize = 20;  // FMTID and offset
constexpr uint32_t kPropertyGroup = 0xA0010004;
constexpr uint32_t kNameGroup = 0x201C0000;
constexpr uint32_t kLayoutGroup = 0xA0100000;

}  // namespace

// Writes the size and count, then a table of ids and offsets, then the values end to end. No
// padding is added between values, so each must already have the length it should occupy.
std::vector<uint8_t> SectionBytes(const std::vector<Property>& properties) {
    Bytes section;
    section
        .u32(0)  // size, known at the end
        .u32(static_cast<uint32_t>(properties.size()));
    // Offsets count from the start of the section. With two properties the first value lies at 8 +
    // 16 = 24; if it takes 8 bytes, the second lies at 32.
    size_t value_offset = 8 + 8 * properties.size();
    for (const Property& p : properties) {
        section.u32(p.id).u32(static_cast<uint32_t>(value_offset));
        value_offset += p.value.size();
    }
    for (const Property& p : properties) section.raw(p.value);
    section.put_u32_at(0, static_cast<uint32_t>(section.size()));
    return section;
}

std::vector<uint8_t> PropertySet(const std::vector<Section>& sections) {
    Bytes stream;
    stream
        .u16(0xFFFE)      // byte order
        .u16(0)           // format
        .u32(kOsVersion)  // OS version
        .zeros(16)        // CLSID
        .u32(static_cast<uint32_t>(sections.size()));
    // Section offsets count from the start of the stream: with two sections the first begins at 28
    // + 40 = 68.
    size_t offset = kHeaderSize + kListEntrySize * sections.size();
    for (const Section& s : sections) {
        stream.guid(s.fmtid).u32(static_cast<uint32_t>(offset));
        // Rounds up just as align(4) does when the sections are written below; a 30-byte section
        // takes 32. If the two differed, later offsets would miss their sections.
        offset += (s.bytes.size() + 3) / 4 * 4;
    }
    for (const Section& s : sections) stream.raw(s.bytes).align(4);
    return stream;
}

Property CodePageProperty(uint16_t code_page) { return RawProperty(kPidCodePage, kVtI2, Bytes().u16(code_page)); }

Property RealProperty(uint32_t id, double v) { return RawProperty(id, kVtR8, Bytes().f64(v)); }

// The length is in UTF-16 units, not bytes, and includes the terminator: "abc" is stored with 4.
Property LpwstrProperty(uint32_t id, std::u16string_view text) {
    return RawProperty(id, kVtLpwstr, Bytes().u32(static_cast<uint32_t>(text.size() + 1)).utf16(text));
}

// The length is that of the view as given, so the caller must include the NUL in it. This also
// allows a string with no terminator or with odd content.
std::vector<uint8_t> Lpstr(std::string_view bytes_with_nul) {
    return Bytes().u32(static_cast<uint32_t>(bytes_with_nul.size())).ascii(bytes_with_nul, false);
}

Property StringVectorProperty(uint32_t id, const std::vector<std::string>& elements) {
    Bytes data;
    data.u32(static_cast<uint32_t>(elements.size()));
    for (const std::string& e : elements) {
        // An empty element is a bare zero length with no bytes after it, not a length of 1 with a
        // lone NUL.
        if (e.empty())
            data.u32(0);
        else
            data.u32(static_cast<uint32_t>(e.size() + 1)).ascii(e);
    }
    return RawProperty(id, kVtVectorLpstr, data);
}

Property HeadingPairsProperty(const std::vector<std::string>& labels) {
    Bytes data;
    data.u32(static_cast<uint32_t>(2 * labels.size()));  // variants: a label and a count each
    for (const std::string& label : labels) {
        data.u32(kVtLpstr).u32(static_cast<uint32_t>(label.size() + 1)).ascii(label);
        data.u32(kVtI4).u32(1);
    }
    return RawProperty(kPidHeadingPairs, kVtVectorVariant, data);
}

// Lengths count characters, terminator included, in both forms. Each char is widened to one UTF-16
// unit, so names should be plain ASCII.
Property DictionaryProperty(const std::vector<DictionaryName>& names, bool sixteen_bit) {
    // The dictionary's value has no type word: it starts with its entry count.
    Bytes data;
    data.u32(static_cast<uint32_t>(names.size()));
    for (const DictionaryName& n : names) {
        data.u32(n.id).u32(static_cast<uint32_t>(n.name.size() + 1));
        if (sixteen_bit) {
            // Sixteen-bit entries are padded one by one: "ab" takes 6 bytes with its terminator,
            // then 2 of padding. Eight-bit entries are packed, and only the dictionary as a whole
            // is padded.
            data.utf16(std::u16string(n.name.begin(), n.name.end())).align(4);
        } else {
            data.ascii(n.name);
        }
    }
    return Property{kPidDictionary, data.align(4)};
}

// An absent optional leaves the stream out of the file altogether, while an empty vector still
// creates a stream with no content.
std::vector<uint8_t> ProjectWithProperties(const std::optional<std::vector<uint8_t>>& summary_information,
                                           const std::optional<std::vector<uint8_t>>& document_summary) {
    std::vector<Node> top;
    if (summary_information) top.push_back(Stream("\x05SummaryInformation", *summary_information));
    // The literal is split after the escape because D is a hex digit and would otherwise be read
    // as part of it.
    if (document_summary)
        top.push_back(
            Stream("\x05"
                   "DocumentSummaryInformation",
                   *document_summary));
    top.push_back(Storage("   114", {Stream("Props", {0, 0, 0, 0})}));
    return WriteCompound(Root(top));
}

// ---- PropertyCollector -----------------------------------------------------------------------

const Delivered* PropertyCollector::Find(uint32_t code) const {
    // If a code was delivered more than once, the first delivery is returned.
    for (const Delivered& d : properties)
        if (d.code == code) return &d;
    return nullptr;
}

// Codes below 500 are passed over even when their name matches.
const Delivered* PropertyCollector::Named(std::string_view name) const {
    for (const Delivered& d : properties)
        if (d.code >= 500 && d.name == name) return &d;
    return nullptr;
}

// current_ is a one-based index, with 0 meaning that no property is open. An index survives the
// vector's reallocation, but the returned pointer holds only until the next property is added.
Delivered* PropertyCollector::Current() { return current_ == 0 ? nullptr : &properties[current_ - 1]; }

void PropertyCollector::GroupBegin(uint32_t tag, uint32_t value, const void* data) {
    if (tag == kPropertyGroup) {
        Delivered d;
        d.tag = value;
        // With no data the code keeps its default, and the property is recorded all the same.
        if (data != nullptr) std::memcpy(&d.code, data, 4);
        properties.push_back(d);
        current_ = properties.size();
    } else if (tag == kNameGroup) {
        in_name_ = true;
    } else if (tag == kLayoutGroup) {
        layouts.push_back(value);
    }
}

// Property groups are not stacked: after any of them ends, no property is current until another
// begins.
void PropertyCollector::GroupEnd(uint32_t tag, uint32_t) {
    if (tag == kPropertyGroup) current_ = 0;
    if (tag == kNameGroup) in_name_ = false;
}

void PropertyCollector::Charset(uint32_t charset) {
    all_charsets.push_back(charset);
    // A character set announced inside a name is kept out of the property's own list, though
    // all_charsets still has it.
    if (Delivered* d = Current(); d != nullptr && !in_name_) d->charsets.push_back(charset);
}

void PropertyCollector::DocumentCharset(uint32_t charset) {
    all_charsets.push_back(charset);
    document_charsets.push_back(charset);
}

// Text may arrive in pieces, so it is appended. Outside a property the text is dropped, but its
// character set has already been noted.
void PropertyCollector::Text(const uint16_t* chars, uint32_t count, uint32_t charset) {
    all_charsets.push_back(charset);
    Delivered* d = Current();
    if (d == nullptr) return;
    std::string text = host::Utf8(chars, count);
    if (in_name_) {
        d->name += text;
    } else {
        d->text += text;
        d->text_charsets.push_back(charset);
    }
}

void PropertyCollector::Run(const uint16_t* chars, uint32_t count, uint32_t charset) { Text(chars, count, charset); }

void PropertyCollector::HandOver(const uint16_t* chars, uint32_t length, uint32_t charset) {
    Text(chars, length, charset);
}

void PropertyCollector::TypedPrefix(uint32_t mask) {
    if (Delivered* d = Current()) d->mask = mask;
}

// Type 1 is read as 4 bytes and type 4 as an 8-byte double, copied because the pointer may not be
// aligned. Other types leave both fields untouched.
void PropertyCollector::TypedValue(uint32_t type, const void* value) {
    Delivered* d = Current();
    if (d == nullptr || value == nullptr) return;
    if (type == 1) {
        uint32_t v;
        std::memcpy(&v, value, 4);
        d->integer = v;
    } else if (type == 4) {
        double v;
        std::memcpy(&v, value, 8);
        d->number = v;
    }
}

void PropertyCollector::HostString(uint32_t id) {
    if (Delivered* d = Current()) d->host_string = id;
}

void PropertyCollector::Attribute(uint32_t attribute, uint32_t value, uint32_t, uint32_t) {
    if (Delivered* d = Current(); d != nullptr && attribute == 84) d->date_origin = value;
}

}  // namespace mpp::fixtures
