// Assignment storages for the assignment tests, built in code: "FixedMeta" slots over
// "FixedData" records, the two "VarMeta" forms with their "Var2Data" items, and the FixFix
// record stream; and a document opened through the harness with its assignment index built.
#ifndef MPP_TESTS_ASSIGNMENTS_ASSIGNMENT_FILES_H
#define MPP_TESTS_ASSIGNMENTS_ASSIGNMENT_FILES_H

#include <cstdint>
#include <string>
#include <vector>

#include "filter/assignments/assignment_record.h"
#include "filter/tasks/side_tables.h"
#include "tests/filter/harness.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/compound.h"

namespace mpp::testing {

// "FixedMeta" (a 16-byte header, then one 34-byte slot of flags 1 per record) and "FixedData"
// (the records back to back). slot_bits, where given, names for each record the bits to set in its
// slot (counted from the slot's first byte; the custom flags are kept so).
std::vector<fixtures::Node> FixedDataStreams(const std::vector<std::vector<uint8_t>>& records,
                                             const std::vector<std::vector<uint16_t>>& slot_bits = {});

// "Var2Data" built item by item; each item is a u32 size and its data.
class Var2Data {
public:
    Var2Data() : bytes_(4, 0) {}  // offset 0 holds no item
    // stated_size, when given, is written as the item's size instead of the data's.
    uint32_t Item(const std::vector<uint8_t>& data, int64_t stated_size = -1);
    uint32_t Text(std::u16string_view text);  // with its terminating 0 unit
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// A hyperlink item's data: display text, address and sub-address entries (a 12-byte header of
// length, kind and header size, then the UTF-16 text with its 0 unit), after a 12-byte lead.
std::vector<uint8_t> HyperlinkData(std::u16string_view text, std::u16string_view address,
                                   std::u16string_view sub_address);

// FileId 1224 "VarMeta": a 24-byte header, then 8-byte entries of (low half of the unique ID,
// type code, "Var2Data" offset).
struct OldVarMetaEntry {
    uint16_t low_id;
    uint16_t type;
    uint32_t offset;
};
std::vector<uint8_t> OldVarMetaBytes(const std::vector<OldVarMetaEntry>& entries);

// Opens a project holding the assignment storage made of streams (and, beside it, the "Props"
// stream props when it is not empty) and builds the assignment index as the section driver does.
void OpenAssignments(Harness& h, uint16_t file_id, std::vector<fixtures::Node> streams,
                     const std::vector<uint8_t>& props = {});

// "2010" of "task-text-project2010-mpp14.mpp" or "task-text-project2010-mspdi.xml": the saving
// version's year, by which a corpus file and an XML export of the same save are paired.
std::string SavingYear(const std::string& name);

// Clears the assignment record and reads the next assignment, keeping the last key as the read
// loop does; the key read.
uint32_t ReadNext(Harness& h);

}  // namespace mpp::testing

#endif
