// The document summary section: seven fields whose names and values are the summary slots'
// label and value texts, 8-bit texts in the document's character set.
#include "filter/frame/routines.h"
#include "filter/sections/sections.h"
#include "mpp/host.h"

namespace mpp {

namespace {

constexpr uint32_t kSlotTextSize = sizeof(SummarySlot::value);
static_assert(sizeof(SummarySlot::label) == kSlotTextSize);

// The value texts of a character set with this bit are sent byte by byte, whatever its lead
// bytes would say.
constexpr uint32_t kBytewiseCharsetBit = 0x100;

struct SlotUnits {
    uint16_t unit[kSlotTextSize];
    uint32_t count;
};

// The text up to its NUL (at most the slot's 20 bytes) in 16-bit characters. With join, a lead
// byte of the character set and the byte after it make one character, lead * 256 + trail; a
// lead byte with no trail byte in the text (the last of the slot, or before the NUL) stays a
// character of its own, so that nothing past the text is read.
SlotUnits Widen(const char (&text)[kSlotTextSize], uint32_t charset, bool join) {
    SlotUnits out{};
    for (uint32_t i = 0; i < kSlotTextSize && text[i] != '\0'; ++i) {
        uint32_t byte = static_cast<uint8_t>(text[i]);
        uint32_t next = i + 1 < kSlotTextSize ? static_cast<uint8_t>(text[i + 1]) : 0;
        if (join && next != 0 && UTIsLeadByte(charset, byte) != 0) {
            out.unit[out.count++] = static_cast<uint16_t>(byte * 256 + next);
            ++i;
        } else {
            out.unit[out.count++] = static_cast<uint16_t>(byte);
        }
    }
    return out;
}

}  // namespace

void AnnounceDocumentSummary(ProcState* ps) {
    const uint32_t charset = ps->doc.charset;
    BeginSection(kNameDocumentSummarySection, ps);
    out::Charset(ps, charset);
    out::FieldsBegin(ps);
    for (const SummarySlot& slot : ps->doc.summary) {
        SlotUnits label = Widen(slot.label, charset, true);
        MppHandle name = out::Name(ps, label.unit, charset, label.count);
        out::FieldName(ps, name);
        out::FieldKind(ps, 0, 0, 0x1000B);
        out::Attribute(ps, MPP_ATTR_END_FIELD_DEF, 2, 0, 0);
    }
    out::FieldsEnd(ps);
}

namespace {

// The summary slots are the document's own data: nothing to clear or release between reads.
void Nothing(ProcState*) {}

// The section's one record, until it has been delivered.
uint32_t ReadSummaryRecord(ProcState* ps) { return ps->resume.head.summary_done ? kNoRecord : 0; }

// One field per summary slot: its value text.
void EmitSummaryRow(ProcState* ps) {
    const uint32_t charset = ps->doc.charset;
    const bool join = (charset & kBytewiseCharsetBit) == 0;
    for (const SummarySlot& slot : ps->doc.summary) {
        out::FieldBegin(ps);
        SlotUnits value = Widen(slot.value, charset, join);
        for (uint32_t i = 0; i < value.count; ++i) out::Char(ps, value.unit[i]);
        out::EndField(ps);
    }
}

}  // namespace

const RecordKindOps kSummaryKind = {
    .clear = &Nothing,
    .read_next = &ReadSummaryRecord,
    .emit_row = &EmitSummaryRow,
    .release_texts = &Nothing,
    .decoded = nullptr,
    .notes = nullptr,
    .fixfix_items = nullptr,
    .var_items = nullptr,
    .column_type = nullptr,
};

}  // namespace mpp
