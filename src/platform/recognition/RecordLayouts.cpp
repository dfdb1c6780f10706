/*
 * Describes the byte images of the recognition engine's records as two constant tables: one gives
 * the place and kind of each field, the other the total size of each record. The record names tie
 * them together, so a changed field usually means a change in both. Offsets and sizes are written
 * out as numbers and not taken from the C++ structs, whose strings and vectors have another shape
 * in memory.
 */
#include "platform/recognition/RecordLayouts.h"

namespace platform::recognition {

const std::vector<TRecordField> &SnackRecordFields()
{
    using K = FieldKind;
    // Columns are record, field, offset, size and kind, with offsets counted from the start of the
    // record. Within a record each field begins where the one before ends: in TSnackInitStatus,
    // Message starts at 8 after two 4-byte numbers. Addresses take 4 bytes, so a pointer of a
    // 64-bit process does not fit. A vector of the C++ record appears as a count and an address.
    // In TSnackFeedbackV2, TimeMs starts at 140, not a multiple of 8, and ends at 148; the 4 bytes
    // of Tail bring the record to 152.
    static const std::vector<TRecordField> fields = {
        {"TSnackDeviceInfo", "PartnerId", 0, 128, K::Text},
        {"TSnackDeviceInfo", "CompanyName", 128, 128, K::Text},
        {"TSnackDeviceInfo", "TenantCode", 256, 128, K::Text},
        {"TSnackDeviceInfo", "TenantName", 384, 128, K::Text},
        {"TSnackDeviceInfo", "BranchNum", 512, 128, K::Text},
        {"TSnackDeviceInfo", "BranchName", 640, 128, K::Text},
        {"TSnackDeviceInfo", "TerminalId", 768, 128, K::Text},
        {"TSnackAppInfo", "Name", 0, 128, K::Text},
        {"TSnackAppInfo", "Kind", 128, 128, K::Text},
        {"TSnackAppInfo", "Version", 256, 128, K::Text},
        {"TSnackAppInfo", "Extra", 384, 128, K::Text},
        {"TSnackPathInfo", "ImageFolder", 0, 1024, K::Text},
        {"TSnackInitStatus", "State", 0, 4, K::Int32},
        {"TSnackInitStatus", "Code", 4, 4, K::Int32},
        {"TSnackInitStatus", "Message", 8, 256, K::Text},
        {"TSnackRecognizeResult", "Count", 0, 4, K::Int32},
        {"TSnackRecognizeResult", "Entries", 4, 4, K::Address},
        {"TSnackRecognizeResult", "SessionId", 8, 128, K::Text},
        {"TSnackRecognizeResult", "Code", 136, 4, K::Int32},
        {"TSnackErrorInfo", "Code", 0, 4, K::Int32},
        {"TSnackErrorInfo", "Message", 4, 256, K::Text},
        {"TSnackEntry", "SkuId", 0, 128, K::Text},
        {"TSnackEntry", "SkuName", 128, 128, K::Text},
        {"TSnackEntry", "SpuId", 256, 128, K::Text},
        {"TSnackEntry", "SpuName", 384, 128, K::Text},
        {"TSnackEntry", "ImageUrl", 512, 256, K::Text},
        {"TSnackEntry", "Flag1", 768, 4, K::Int32},
        {"TSnackEntry", "Flag2", 772, 4, K::Int32},
        {"TSnackSkuEntry", "SkuId", 0, 128, K::Text},
        {"TSnackSkuEntry", "SkuName", 128, 128, K::Text},
        {"TSnackSkuEntry", "Flag1", 256, 4, K::Int32},
        {"TSnackSkuEntry", "Flag2", 260, 4, K::Int32},
        {"TEntryInfo", "SessionId", 0, 128, K::Text},
        {"TEntryInfo", "Picture", 128, 4, K::Address},
        {"TEntryInfo", "Width", 132, 4, K::Int32},
        {"TEntryInfo", "Height", 136, 4, K::Int32},
        {"TEntryInfo", "Code", 140, 4, K::Int32},
        {"TSnackWeightFrame", "Grams", 0, 4, K::Float32},
        {"TSnackWeightFrame", "Stable", 4, 4, K::Int32},
        {"TSnackWeightFrame", "TimeMs", 8, 8, K::Int64},
        {"TSnackFeedbackV1", "SessionId", 0, 128, K::Text},
        {"TSnackFeedbackV1", "Count", 128, 4, K::Int32},
        {"TSnackFeedbackV1", "Entries", 132, 4, K::Address},
        {"TSnackFeedbackV1", "Hit", 136, 4, K::Int32},
        {"TSnackFeedbackV2", "SessionId", 0, 128, K::Text},
        {"TSnackFeedbackV2", "Entry", 128, 4, K::Address},
        {"TSnackFeedbackV2", "Hit", 132, 4, K::Int32},
        {"TSnackFeedbackV2", "DisplayMode", 136, 4, K::Int32},
        {"TSnackFeedbackV2", "TimeMs", 140, 8, K::Int64},
        {"TSnackFeedbackV2", "Tail", 148, 4, K::Padding},
        {"TSnackCompositeResult", "Texts", 0, 384, K::Text},
        {"TSnackCompositeResult", "Code", 384, 4, K::Int32},
        {"TSnackStockResult", "Count", 0, 4, K::Int32},
        {"TSnackStockResult", "Infos", 4, 4, K::Address},
        {"TSnackStockResult", "Code", 8, 4, K::Int32},
        {"TSnackStockInfo", "SessionId", 0, 128, K::Text},
        {"TSnackStockInfo", "LineCount", 128, 4, K::Int32},
        {"TSnackStockInfo", "Lines", 132, 4, K::Address},
        {"TSnackStockLine", "Quantity", 0, 4, K::Int32},
        {"TSnackStockLine", "SkuId", 4, 128, K::Text},
    };
    return fields;
}

// Like the field table, this one is built on the first call and lives until the program ends, so
// callers may keep the reference.
const std::vector<TRecordLayout> &SnackRecordSizes()
{
    // Each size equals the offset plus the size of the record's last field: 772 + 4 = 776 for
    // TSnackEntry. A field added or widened above must be followed here.
    static const std::vector<TRecordLayout> sizes = {
        {"TSnackDeviceInfo", 896},  {"TSnackAppInfo", 512},         {"TSnackPathInfo", 1024},
        {"TSnackInitStatus", 264},  {"TSnackRecognizeResult", 140}, {"TSnackErrorInfo", 260},
        {"TSnackEntry", 776},       {"TSnackSkuEntry", 264},        {"TEntryInfo", 144},
        {"TSnackWeightFrame", 16},  {"TSnackFeedbackV1", 140},      {"TSnackFeedbackV2", 152},
        {"TSnackCompositeResult", 388}, {"TSnackStockResult", 12},  {"TSnackStockInfo", 136},
        {"TSnackStockLine", 132},
    };
    return sizes;
}

} // namespace platform::recognition
