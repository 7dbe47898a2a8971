// The resource kind's descriptor.
#include "filter/resources/resource_kind.h"

#include "filter/resources/resource_readers.h"
#include "filter/resources/resource_record.h"
#include "filter/storage/record_texts.h"
#include "filter/storage/var_items.h"

namespace mpp {

void ReleaseResourceTexts(ProcState* ps) {
    ResourceRecord& r = StateOf<ResourceRecord>(ps);
    ReleaseTexts({&r.name, &r.initials, &r.group, &r.code, &r.email_address, &r.unit_label, &r.text5, &r.text6,
                  &r.text7, &r.base_calendar_name, &r.notes_text});
    ReleaseTexts(&r.hyperlink);
    ReleaseTexts(r.custom_text);
}

const RecordKindOps kResourceKind = {
    .clear = &ResetResourceRecord,
    .read_next = &ReadNextResource,
    .emit_row = &EmitResourceRow,
    .release_texts = &ReleaseResourceTexts,
    .decoded = &DecodedRecord<ResourceRecord>,
    .notes = &NotesOfRecord<ResourceRecord>,
    .fixfix_items = &ResourceItemTable,
    .var_items = &kResourceVarItems,
    .column_type = &ResourceColumnType,
};

}  // namespace mpp
