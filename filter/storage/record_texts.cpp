/*
 * Picks the decoded record in ps->work by kind and hands its buffers to the Release overloads,
 * which take single buffers, whole arrays or a hyperlink's texts.
 */
#include "filter/storage/record_texts.h"

#include <initializer_list>

#include "filter/frame/memory.h"

namespace mpp {

namespace {

// Takes pointers because a list of HandleBuffer values would hold copies, and freeing those would
// leave the record's own buffers pointing at released memory.
void Release(std::initializer_list<HandleBuffer*> texts) {
    for (HandleBuffer* text : texts) FreeHandleBuffer(text);
}

// The length is deduced from the array, so resizing custom_text needs no change here.
template <size_t n>
void Release(HandleBuffer (&texts)[n]) {
    for (HandleBuffer& text : texts) FreeHandleBuffer(&text);
}

void Release(HyperlinkTexts* h) { Release({&h->text, &h->address, &h->sub_address}); }

}  // namespace

// A text field added to a record must also be named in its case below.
void ReleaseRecordTexts(RecordKind kind, ProcState* ps) {
    switch (kind) {
        case kRecordTask: {
            TaskRecord& t = ps->work.task;
            Release({&t.name, &t.wbs, &t.contact, &t.subproject_file, &t.notes_text});
            Release(&t.hyperlink);
            Release(t.custom_text);
            break;
        }
        case kRecordResource: {
            ResourceRecord& r = ps->work.resource;
            Release({&r.name, &r.text1, &r.text2, &r.text3, &r.text4, &r.unit_label, &r.text5, &r.text6, &r.text7,
                     &r.base_calendar_name, &r.notes_text});
            Release(&r.hyperlink);
            Release(r.custom_text);
            break;
        }
        case kRecordAssignment: {
            AssignmentRecord& a = ps->work.assignment;
            // The braces are needed even for one buffer: a bare HandleBuffer pointer matches no
            // overload.
            Release({&a.notes_text});
            Release(&a.hyperlink);
            Release(a.custom_text);
            break;
        }
    }
}

}  // namespace mpp
