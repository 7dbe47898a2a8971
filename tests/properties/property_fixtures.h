// Property sets with several sections, user-defined sections with dictionaries, code pages,
// heading pairs and string vectors; a project file around them; and a sink that gathers the
// properties the filter delivers.
#ifndef MPP_TESTS_PROPERTIES_PROPERTY_FIXTURES_H
#define MPP_TESTS_PROPERTIES_PROPERTY_FIXTURES_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/model/output.h"
#include "tests/fixtures/property_sets.h"

namespace mpp::fixtures {

inline constexpr std::string_view kUserDefinedFmtid = "D5CDD505-2E9C-101B-9397-08002B2CF9AE";

enum : uint32_t {
    kVtR8 = 5,
    kVtLpwstr = 31,
    kVtVectorVariant = 0x100C,
    kVtVectorLpstr = 0x101E,
    kPidDictionary = 0,
    kPidHeadingPairs = 12,
    kPidDocParts = 13,
};

// One section: size, property count, the (ID, offset) index in the order given, the values.
std::vector<uint8_t> SectionBytes(const std::vector<Property>& properties);

struct Section {
    std::string_view fmtid;
    std::vector<uint8_t> bytes;  // SectionBytes, or any bytes for damaged sections
};
// A property-set stream: header, section list, the sections one after another.
std::vector<uint8_t> PropertySet(const std::vector<Section>& sections);

Property CodePageProperty(uint16_t code_page);
Property RealProperty(uint32_t id, double v);
// 16-bit text; the count written includes the terminating NUL.
Property LpwstrProperty(uint32_t id, std::u16string_view text);
// 8-bit string elements as given (their byte counts include a NUL unless the element is empty,
// which is written with count 0).
Property StringVectorProperty(uint32_t id, const std::vector<std::string>& elements);
// The heading pairs of the document summary: each label with an integer count of 1.
Property HeadingPairsProperty(const std::vector<std::string>& labels);
// Bytes of an 8-bit string as stored (count then bytes), for raw values.
std::vector<uint8_t> Lpstr(std::string_view bytes_with_nul);

struct DictionaryName {
    uint32_t id;
    std::string name;  // UTF-8 for 8-bit and UTF-8 dictionaries; ASCII for 16-bit ones
};
// Property 0 of a user-defined section: its names, 8-bit or (sixteen_bit) UTF-16 padded to 4
// bytes after each name.
Property DictionaryProperty(const std::vector<DictionaryName>& names, bool sixteen_bit = false);

// A project file holding the two property-set streams (either may be absent) and a 2010 root.
std::vector<uint8_t> ProjectWithProperties(const std::optional<std::vector<uint8_t>>& summary_information,
                                           const std::optional<std::vector<uint8_t>>& document_summary);

// A delivered property: its group, its name (user-defined), its text and its typed value.
struct Delivered {
    uint32_t tag = 0;
    uint32_t code = 0;
    std::string name;
    std::string text;                     // UTF-8 of the characters delivered
    std::vector<uint32_t> text_charsets;  // of each run or hand-over
    std::vector<uint32_t> charsets;       // SO_CHARSET inside the group
    uint32_t mask = 0;                    // SO_TYPED_PREFIX
    std::optional<double> number;         // SO_TYPED_VALUE type 4
    std::optional<uint32_t> integer;      // SO_TYPED_VALUE type 1
    std::optional<uint32_t> host_string;
    uint32_t date_origin = 0;  // SO_ATTRIBUTE 84 inside the group
};

class PropertyCollector : public host::OutputSink {
public:
    std::vector<Delivered> properties;
    std::vector<uint32_t> layouts;  // masks of the layout groups, in order
    std::vector<uint32_t> document_charsets;
    std::vector<uint32_t> all_charsets;  // every SO_CHARSET and SO_DOC_CHARSET, wherever sent
    uint32_t fatal = 0;

    // The first property with the code, or null.
    const Delivered* Find(uint32_t code) const;
    // The first user-defined property with the name, or null.
    const Delivered* Named(std::string_view name) const;

    void GroupBegin(uint32_t tag, uint32_t value, const void* data) override;
    void GroupEnd(uint32_t tag, uint32_t value) override;
    void Charset(uint32_t charset) override;
    void DocumentCharset(uint32_t charset) override;
    void Run(const uint16_t* chars, uint32_t count, uint32_t charset) override;
    void HandOver(const uint16_t* chars, uint32_t length, uint32_t charset) override;
    void TypedPrefix(uint32_t mask) override;
    void TypedValue(uint32_t type, const void* value) override;
    void HostString(uint32_t id) override;
    void Attribute(uint32_t attribute, uint32_t value, uint32_t a, uint32_t b) override;
    void Fatal(uint32_t code) override { fatal = code; }

private:
    void Text(const uint16_t* chars, uint32_t count, uint32_t charset);
    Delivered* Current();
    size_t current_ = 0;  // index + 1 of the open property group, 0 when none
    bool in_name_ = false;
};

}  // namespace mpp::fixtures

#endif
