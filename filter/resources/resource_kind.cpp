// The resource kind's descriptor.
#include "filter/resources/resource_kind.h"

#include "filter/resources/resource_columns.h"

#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_record.h"
#include "filter/io/stream_reader.h"
#include "filter/storage/record_index.h"
#include "filter/storage/record_texts.h"
#include "filter/storage/var_items.h"

namespace mpp {

namespace {

// "FixedMeta" slots from the second (at 53), of 37 bytes, indexed by ID; a slot with flag 0x2 or 0x4 holds no
// record; the extra word is the slot flags again.
constexpr FixedMetaShape kResourceSlots = {53, 37, 0x6, 0, true, 0, false, nullptr};

// An empty FixedMeta index, or a FixFix record stream without records, passes the section over,
// and the same call goes on with the assignments (a task without a resource still has its
// assignment record, listed as unassigned).
bool StartResourceSection(ProcState* ps) {
    if (!ps->doc.fixed_meta_layout) return HasFixFixResourceRecords(ps);
    BuildIndexOnce(kRecordResource, kStorageResources, ps);
    return FirstIndexNode(kRecordResource, ps) != nullptr;
}

void ResourceDelivered(uint32_t id, ProcState* ps) { ps->resume.head.last_resource_id = id; }

bool ResourceSectionStaysOpen(ProcState* ps) {
    return ResourcesStayOpenAfterPause(&LocateFixedMetaResource, &FindFixFixResource, ps);
}

}  // namespace

bool ResourcesStayOpenAfterPause(uint32_t (*locate_fixed_meta)(uint32_t id, ProcState*),
                                 uint32_t (*find_fixfix)(uint32_t id, ProcState*), ProcState* ps) {
    ResumeHeader& head = ps->resume.head;
    const uint32_t next = head.last_resource_id + 1;
    if (ps->doc.fixed_meta_layout) {
        IndexNode* delivered = head.resource_cursor;
        if (locate_fixed_meta(next, ps) == 0) return false;
        head.resource_cursor = delivered;
        return true;
    }
    uint32_t position = find_fixfix(next, ps);
    if (position == 0) return false;
    StreamReader* records = RecordStream(kStorageResources, kStreamFixFix, ps);
    if (records == nullptr) return false;
    ReaderSeek(records, position, kReaderSeekSet);
    return ReadU32(records) != kNoRecord;  // a first word of 0xFFFFFFFF ends the record list
}

void ReleaseResourceTexts(ProcState* ps) {
    ResourceRecord& r = StateOf<ResourceRecord>(ps);
    ReleaseTexts({&r.name, &r.initials, &r.group, &r.code, &r.email_address, &r.unit_label, &r.text5, &r.text6,
                  &r.text7, &r.base_calendar_name, &r.notes_text});
    ReleaseTexts(&r.hyperlink);
    ReleaseTexts(r.custom_text);
}

const RecordKindOps kResourceKind = {
    .storage = kStorageResources,
    .section_name = 79759,  // "Resources"
    .pause = PausePolicy::kWhenAsked,
    .fixed_meta_shape = &kResourceSlots,
    .ends_document = true,
    .build_lookups = nullptr,
    .start_section = &StartResourceSection,
    .announced = nullptr,
    .begin_read = nullptr,
    .delivered = &ResourceDelivered,
    .stays_open_after_pause = &ResourceSectionStaysOpen,
    .clear = &ResetResourceRecord,
    .read_next = &ReadNextResource,
    .emit_row = &EmitResourceRow,
    .release_texts = &ReleaseResourceTexts,
    .decoded = &DecodedRecord<ResourceRecord>,
    .notes = &NotesOfRecord<ResourceRecord>,
    .fixfix_items = &ResourceItemTable,
    .var_items = &kResourceVarItems,
    .columns = &kResourceColumns,
};

}  // namespace mpp
