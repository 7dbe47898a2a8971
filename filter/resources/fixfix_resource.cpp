// The FixFix layout's resource records: TBkndRsc "FixFix   0" holds 196-byte records from
// offset 784, their long texts and item lists lie in "FixDeferFix   0". All integers are
// little-endian; a u48 is a u32 low part and a u16 high part, kept as its low 32 bits. The
// standard and overtime rates are 8 bytes as stored.
//
// Bytes 16 to 19 and 164 to 191 are not used. Beyond the fields of the table, the record holds
// the chain references of the name (156) and of the initials (160), both present by rule B, and
// of the item list (192, rule A); a record with 0 there is read only when no other record has
// its ID.
#include <algorithm>

#include "filter/frame/memory.h"
#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_record.h"
#include "filter/resources/resource_state.h"
#include "filter/resources/resource_kind.h"
#include "filter/storage/record_kind.h"
#include "filter/storage/chains.h"
#include "filter/storage/fixed_layout.h"
#include "filter/storage/storage_internal.h"

namespace mpp {

namespace {

using R = ResourceRecord;
using enum FieldForm;

constexpr FixedField<R> kFields[] = {
    At<&R::unique_id, kU32>(0),
    At<&R::id, kU32>(4),
    At<&R::flags2_word, kU32>(8),
    At<&R::flags_word, kU32>(12),
    At<&R::accrual_code, kU16>(20),  // its low byte
    At<&R::option_code, kU16>(22),   // its low byte
    At<&R::calendar_id, kU32>(24),
    At<&R::date1, kTimeDay>(28),
    At<&R::date2, kTimeDay>(32),
    At<&R::standard_rate, kEight>(36),
    At<&R::overtime_rate, kEight>(44),
    At<&R::units, kU32>(52),
    At<&R::work, kU48>(56),
    At<&R::actual_work, kU48>(62),
    At<&R::baseline_work, kU48>(68),
    At<&R::overtime_work, kU48>(74),
    At<&R::cost_per_use, kU48>(80),
    At<&R::remaining_work, kU48>(86),
    At<&R::regular_work, kU48>(92),
    At<&R::actual_overtime_work, kU48>(98),
    At<&R::remaining_overtime_work, kU48>(104),
    At<&R::peak, kU32>(110),
    At<&R::actual_cost, kU48>(114),
    At<&R::cost, kU48>(120),
    At<&R::baseline_cost, kU48>(126),
    At<&R::remaining_cost, kU48>(132),
    At<&R::overtime_cost, kU48>(138),
    At<&R::actual_overtime_cost, kU48>(144),
    At<&R::remaining_overtime_cost, kU48>(150),
};
static_assert(AscendingOffsets(kFields));

constexpr uint32_t kNameAt = 156;
constexpr uint32_t kInitialsAt = 160;
constexpr uint32_t kFirstRecord = 784;
constexpr uint32_t kRecordSize = 196;
constexpr uint32_t kItemListAt = 192;
constexpr uint32_t kEndOfList = 0xFFFFFFFFu;

constexpr double kHundredthsPerWhole = 10000.0;

StreamReader* Records(const ProcState* ps) { return RecordStream(kStorageResources, kStreamFixFix, ps); }

// actual × 10000 ÷ work in single precision, truncated: hundredths of a percent.
uint32_t HundredthsOf(uint32_t actual, uint32_t work) {
    if (work == 0) return 0;
    const float percent = static_cast<float>(actual) * static_cast<float>(kHundredthsPerWhole) /
                          static_cast<float>(work);
    return percent >= 4294967296.0f ? UINT32_MAX : static_cast<uint32_t>(percent);
}

// The record each ID is read from, once per document: among the records with an ID the first
// whose item list reference is not 0, else the last of them. A record must lie wholly inside
// the stream; the list ends at the first unique ID of 0xFFFFFFFF.
void BuildPositions(ProcState* ps) {
    FixFixPositions& table = StateOf<ResourceState>(ps).fixfix;
    table.built = 1;
    StreamReader* r = Records(ps);
    if (r == nullptr) return;
    const uint32_t size = ReaderSize(r);
    if (size < kFirstRecord + kRecordSize) return;
    const uint32_t most = (size - kFirstRecord) / kRecordSize;
    auto* records =
        static_cast<FixFixPosition*>(AllocLocked(ps, uint64_t{most} * sizeof(FixFixPosition), &table.handle));
    uint32_t n = 0;
    for (uint32_t i = 0; i < most; ++i) {
        const uint32_t at = kFirstRecord + i * kRecordSize;
        ReaderSeek(r, at, kReaderSeekSet);
        if (ReadU32(r) == kEndOfList) break;
        const uint32_t id = ReadU32(r);
        ReaderSeek(r, at + kItemListAt, kReaderSeekSet);
        records[n++] = {id, at, ReadU32(r)};
    }
    std::sort(records, records + n, [](const FixFixPosition& a, const FixFixPosition& b) {
        return a.id != b.id ? a.id < b.id : a.position < b.position;
    });
    // One record per ID, compacted in place (count never passes the group being read).
    uint32_t count = 0;
    for (uint32_t i = 0; i < n;) {
        uint32_t end = i;
        while (end < n && records[end].id == records[i].id) ++end;
        uint32_t chosen = end - 1;
        for (uint32_t k = i; k < end; ++k)
            if (records[k].item_list != 0) {
                chosen = k;
                break;
            }
        records[count++] = records[chosen];
        i = end;
    }
    table.positions = records;
    table.count = count;
}

}  // namespace

bool HasFixFixResourceRecords(const ProcState* ps) {
    StreamReader* records = Records(ps);
    return records != nullptr && ReaderSize(records) > kFirstRecord;
}

uint32_t FindFixFixResource(uint32_t id, ProcState* ps) {
    FixFixPositions& table = StateOf<ResourceState>(ps).fixfix;
    if (!table.built) BuildPositions(ps);
    const FixFixPosition* begin = table.positions;
    const FixFixPosition* end = begin + table.count;
    if (begin == nullptr) return 0;
    const FixFixPosition* at =
        std::lower_bound(begin, end, id, [](const FixFixPosition& p, uint32_t key) { return p.id < key; });
    return at != end && at->id == id ? at->position : 0;
}

bool ReadFixFixResource(uint32_t position, ProcState* ps) {
    ResourceRecord& rec = StateOf<ResourceRecord>(ps);
    uint8_t bytes[kRecordSize];
    ReadRecordBytes(Records(ps), position, kRecordSize, bytes);
    if (storage::LoadU32(bytes) == kEndOfList) {
        rec.unique_id = kEndOfList;
        return false;
    }
    DecodeFixedFields(bytes, LayoutOf(kFields), &rec);
    const uint32_t name_ref = storage::LoadU32(bytes + kNameAt);
    const uint32_t initials_ref = storage::LoadU32(bytes + kInitialsAt);
    const uint32_t item_list = storage::LoadU32(bytes + kItemListAt);

    rec.percent_work_complete = HundredthsOf(CellU32(rec.actual_work), CellU32(rec.work));
    if (StreamReader* chains = FixDeferFixReader(kRecordResource, ps)) {
        if (ChainRefPresentB(name_ref)) ReadChainText(chains, &rec.name, ~name_ref, ps);
        if (ChainRefPresentB(initials_ref)) ReadChainText(chains, &rec.initials, ~initials_ref, ps);
        if (ChainRefPresentA(item_list)) ReadVarItems(kRecordResource, ~item_list, ps);
    }
    return true;
}

void ReleaseFixFixPositions(ProcState* ps) {
    FixFixPositions& table = StateOf<ResourceState>(ps).fixfix;
    FreeHandle(&table.handle);
    table = FixFixPositions{};
}

}  // namespace mpp
