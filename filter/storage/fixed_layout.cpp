// The fixed-layout engine's stores: one field from its bytes into the member it fills.
#include "filter/storage/fixed_layout.h"

#include <cstring>

#include "filter/storage/storage_internal.h"

namespace mpp {

namespace {

constexpr uint32_t kNoDuration = 0xFFFF0000u;

// The field as an integer, for the integer forms.
uint32_t IntegerAt(FieldForm form, uint8_t bit, const uint8_t* at) {
    switch (form) {
        case FieldForm::kByte: return at[0];
        case FieldForm::kBit: return (at[0] >> bit) & 1u;
        case FieldForm::kU16: return storage::LoadU16(at);
        // Only the first four of the six bytes are loaded; the u16 high part is dropped.
        case FieldForm::kU32:
        case FieldForm::kU48: return storage::LoadU32(at);
        case FieldForm::kDuration: {
            const uint32_t v = storage::LoadU32(at);
            return v == kNoDuration ? 0 : v;
        }
        // StoreFixedField handles these two forms itself before it asks for an integer.
        case FieldForm::kEight:
        case FieldForm::kTimeDay: break;
    }
    return 0;
}

}  // namespace

// The two forms that are no integers are copied whole and ignore target, so out must be a DayTime
// or 8 bytes. Every other form becomes a u32 first and is then cut to the target's width:
// 0x00012345 stored as kU16 leaves 0x2345.
void StoreFixedField(FieldForm form, FieldTarget target, uint8_t bit, const uint8_t* at, void* out) {
    if (form == FieldForm::kTimeDay) {
        auto* d = static_cast<DayTime*>(out);
        d->time = static_cast<uint16_t>(storage::LoadU16(at));
        d->day = static_cast<uint16_t>(storage::LoadU16(at + 2));
        return;
    }
    if (form == FieldForm::kEight) {
        std::memcpy(out, at, 8);
        return;
    }
    const uint32_t v = IntegerAt(form, bit, at);
    switch (target) {
        case FieldTarget::kU8: *static_cast<uint8_t*>(out) = static_cast<uint8_t>(v); return;
        case FieldTarget::kU16: *static_cast<uint16_t*>(out) = static_cast<uint16_t>(v); return;
        case FieldTarget::kU32: *static_cast<uint32_t*>(out) = v; return;
        case FieldTarget::kEight: {
            // The low four bytes hold the integer, the upper four are cleared.
            auto* bytes = static_cast<uint8_t*>(out);
            std::memset(bytes, 0, 8);
            std::memcpy(bytes, &v, sizeof v);
            return;
        }
        // An integer form has no whole DayTime to give, so out is left unchanged.
        case FieldTarget::kDayTime: return;
    }
}

// Does not seek: the reader must already stand at the byte that belongs in bytes[from], which lets
// a caller extend a record it has partly read. When from is not below count, nothing is read.
void ReadRecordTail(StreamReader* r, uint32_t from, uint32_t count, uint8_t* bytes) {
    if (count > kLargestFixedRecord) count = kLargestFixedRecord;
    for (uint32_t i = from; i < count; ++i) bytes[i] = static_cast<uint8_t>(ReadByte(r));
}

// Seeks first, so the reader's earlier position does not matter; afterwards it stands behind the
// last byte read, where ReadRecordTail can continue.
void ReadRecordBytes(StreamReader* r, uint32_t start, uint32_t count, uint8_t* bytes) {
    ReaderSeek(r, start, kReaderSeekSet);
    ReadRecordTail(r, 0, count, bytes);
}

}  // namespace mpp
