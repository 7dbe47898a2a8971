// The resource kind's descriptor.
#include "filter/resources/resource_kind.h"

#include "filter/resources/resource_record.h"
#include "filter/storage/record_texts.h"
#include "filter/storage/var_items.h"

namespace mpp {

namespace {

void* DecodedResource(ProcState* ps) { return &ps->work.resource; }

RecordNotes ResourceNotes(ProcState* ps) {
    ResourceRecord& r = ps->work.resource;
    return {&r.notes_begin, &r.notes_end, &r.notes_text};
}

}  // namespace

void ReleaseResourceTexts(ProcState* ps) {
    ResourceRecord& r = ps->work.resource;
    ReleaseTexts({&r.name, &r.text1, &r.text2, &r.text3, &r.text4, &r.unit_label, &r.text5, &r.text6, &r.text7,
                  &r.base_calendar_name, &r.notes_text});
    ReleaseTexts(&r.hyperlink);
    ReleaseTexts(r.custom_text);
}

const RecordKindOps kResourceKind = {
    kRecordResource,  &ResetResourceRecord, &ReadNextResource,   &EmitResourceRow, &ReleaseResourceTexts,
    &DecodedResource, &ResourceNotes,       &ResourceItemTable,
};

}  // namespace mpp
