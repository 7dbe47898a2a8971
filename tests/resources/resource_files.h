// Project files with resources, built in code: the resource storage of either layout with the
// records, variable-data items, second fixed parts and calendars a test asks for, and the tables
// the shipped filter delivers for them.
#ifndef MPP_TESTS_RESOURCES_RESOURCE_FILES_H
#define MPP_TESTS_RESOURCES_RESOURCE_FILES_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/api/driver.h"
#include "host/model/model.h"
#include "tests/corpus/tables.h"

namespace mpp::testing {

// ---- FixedMeta layout (FileId 1224, 1226, 1228, 1233) ------------------------------------------

// One "Var2Data" item of a resource: its type (FileId 1224: the type code) and its data (the
// size word is added).
struct Item {
    uint16_t type;
    std::vector<uint8_t> data;
};
Item TextItem(uint16_t type, const std::u16string& text);  // with its terminating 0 unit
Item DoubleItem(uint16_t type, double v);
Item U32Item(uint16_t type, uint32_t v);
Item DayItem(uint16_t type, uint16_t day, uint16_t time = 0);  // u16 time of day, u16 day
Item HyperlinkItem(uint16_t type, const std::u16string& text, const std::u16string& address,
                   const std::u16string& sub_address);

struct FmResource {
    uint32_t id = 1;
    uint32_t unique_id = 1;
    uint32_t slot_flags = 1;  // FixedMeta slot flags (0x02 and 0x04 keep it out of the index)
    uint32_t flags2 = 0;
    uint16_t flags3 = 0;
    // Bytes of the "FixedMeta" slot set over the rest (slot offset, value): the custom flags.
    std::vector<std::pair<uint32_t, uint8_t>> slot_bytes;
    uint8_t kind_word = 0x02;  // FixedData offset 8 (FileId 1224 tells cost resources by it)
    uint8_t accrual = 3;
    uint8_t non_work = 0;
    uint32_t calendar_id = 0;
    uint16_t date1 = 0xFFFF, date2 = 0xFFFF;
    double units = 1, standard_rate = 0, overtime_rate = 0, work = 0, actual_work = 0, baseline_work = 0, cost = 0,
           baseline_cost = 0, peak = 0, cost_per_use = 0, remaining_work = 0, regular_work = 0, overtime_work = 0,
           remaining_overtime_cost = 0;
    // Second fixed part (not FileId 1224): kind flags, flags B and GUID ("" = no GUID written).
    uint8_t kind_flags = 0;
    uint8_t booking_flags = 0;
    std::string guid;
    std::vector<Item> items;
};

// A calendar record of TBkndCal.
struct FmCalendar {
    uint32_t key;
    uint32_t base_key;
    std::u16string name;    // "" = no name entry
    std::string guid = "";  // its second fixed part (not FileId 1224); "" = 16 zero bytes
};

// An assignment record (TBkndAssn) in the project's FileId: the work its resource's totals come
// from (FileId 1233 only), its units, start and finish (every FixedMeta FileId).
struct FmAssignment {
    uint32_t unique_id;
    uint32_t resource_uid;
    double work = 0, actual_work = 0;  // stored scale (thousandths of a minute)
    double units = 0;                  // hundredths of a percent
    uint16_t start_day = 0xFFFF, start_time = 0, finish_day = 0xFFFF, finish_time = 0;
    uint32_t task_uid = 1;
};

struct FmProject {
    uint16_t file_id = 1228;
    // Saved by Project 2013 or later: 172-byte records without the baselines, and in FileId 1224
    // every "VarMeta" code 0x200 higher. Either way each FileId 1224 resource carries the item
    // of code 0x8F00 (0x9100) that every resource has in such files.
    bool saved_by_2013 = false;
    std::vector<FmResource> resources;
    std::vector<FmCalendar> calendars;
    bool calendar_streams = true;
    std::vector<FmAssignment> assignments;  // none: no assignment storage
    // "Fixed2Meta": the slot size (0: 49 bytes in FileId 1226, 50 in the others) and how many
    // slots follow the counted ones (left over from earlier saves: copies of the last one).
    uint32_t fixed2_slot = 0;
    uint32_t fixed2_leftover = 0;
};

std::vector<uint8_t> FixedMetaFile(const FmProject& project);

// ---- FixFix layout (FileId 1223, 1225) ---------------------------------------------------------

struct FfItem {
    uint32_t type;
    std::vector<uint8_t> payload;  // a Text item's payload is made from text or bytes
    std::u16string text;           // when not empty: the payload is a reference to this text
    std::string bytes = {};        // when not empty: the payload is a reference to these bytes
};

// A record; one with unique ID 0xFFFFFFFF ends the list.
struct FfResource {
    uint32_t unique_id = 1;
    uint32_t id = 1;
    uint32_t flags_word = 0;
    uint32_t flags2 = 0;
    uint32_t calendar_id = 0;
    uint32_t work = 0, actual_work = 0, units = 10000, peak = 10000;
    std::u16string name;
    std::vector<FfItem> items;
    bool item_list = true;  // false: a reference of 0 at offset 192, no list
};

FfResource NamedFfResource(uint32_t id, uint32_t unique_id, const std::u16string& name);

struct FfCalendar {
    uint32_t key;
    uint32_t base_key;
    std::u16string name;
};

struct FfProject {
    uint16_t file_id = 1223;
    std::vector<FfResource> resources;
    std::vector<FfCalendar> calendars;
    bool calendar_list = false;
};

std::vector<uint8_t> FixFixFile(const FfProject& project);

// ---- Reading -----------------------------------------------------------------------------------

struct ReadBytes {
    host::Document document;
    host::RunResult run;
    const host::Document::Table* resources() const { return document.Find("resources"); }
};

// The resource table of a read, and one of its columns, row by row.
TableView Resources(const ReadBytes& read);
std::vector<std::string> Column(const TableView& t, const std::string& name);

// Runs the bytes through the shipped filter (MPP_FILTER_PATH) as file_id, answering pause to
// every pause_every-th record (0: never).
ReadBytes ReadProject(const std::vector<uint8_t>& bytes, uint16_t file_id, uint64_t pause_every = 0);

}  // namespace mpp::testing

#endif
