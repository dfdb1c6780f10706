/*
 * Reads, opens, zeroes and tares the scales that are driven through vendor libraries.
 * LibraryModelOf turns the configured type string into a model, and the entry points switch on
 * that model. A reader lends buffers to a library call, checks the call's result and only then
 * decodes the bytes. Readers that return bool are wrapped by LibFromReader, so ReadLibraryScale
 * answers with a TLibraryReading for both sorts. State between calls lives outside: in the
 * registry, in the taken mark of TComm1Port and in the caller's tare flag. The failure log at the
 * end stands apart and thins out repeated messages.
 */
#include "devices/weighing/readers/LibraryScales.h"

#include "config/PosConfig.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "devices/connector/SerialControl.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "platform/ports/PortName.h"

#include <cmath>

namespace devices {

namespace {

constexpr const char *kLibNotCalled = "设备库未加载";

struct TLibModelRow
{
    const char *CalcType;
    LibraryModel Model;
};

// clang-format off
const TLibModelRow kLibModelRows[] = {
    {"iSmart", LibraryModel::ISmart},          {"Star_iSmart", LibraryModel::StarISmart},
    {"WINTEC_SCALC", LibraryModel::Wintec},    {"WINTEC_SCALC_V2", LibraryModel::WintecV2},
    {"DIGI_RM5800", LibraryModel::DigiRm5800}, {"BIZERBA", LibraryModel::Bizerba},
    {"OS2X", LibraryModel::Os2x},              {"OS2X_V2", LibraryModel::Os2xV2},
    {"PS1X", LibraryModel::Ps1x},              {"HPRT_C_S1", LibraryModel::HprtCs1},
    {"SMART-A180", LibraryModel::SmartA180},   {"ETSA-15", LibraryModel::Etsa15},
    {"RONGTA", LibraryModel::Rongta},          {"BARSIT-15A", LibraryModel::Barsit},
    {"LONGFLY", LibraryModel::Longfly},        {"LONGFLY_NEW", LibraryModel::LongflyNew},
    {"NAIKESI", LibraryModel::Naikesi},        {"NAIKESI_ACS", LibraryModel::NaikesiAcs},
};
// clang-format on

//! The pos_ad library of a model of that family.
const char *LibPosAdFile(LibraryModel model)
{
    switch (model) {
    case LibraryModel::ISmart:
        return "pos_ad_dll.dll";
    case LibraryModel::StarISmart:
        return "pos_ad_freshstar.dll";
    case LibraryModel::Wintec:
        return "wintec_pos_ad_dll.dll";
    case LibraryModel::WintecV2:
        return "wintec_pos_ad_dll_s66.dll";
    case LibraryModel::DigiRm5800:
        return "digi_pos_ad_dll.dll";
    // The null is used as an answer: LibraryZero tests it to tell the pos_ad family from the rest.
    // ReadPosAdScale hands the name straight to the registry, so a model routed there needs its
    // file in this switch.
    default:
        return nullptr;
    }
}

std::string LibTrimmed(std::string_view text)
{
    return std::string(core::TrimControl(text));
}

// Unreadable text becomes 0 and cannot be told from a real zero afterwards. Readers that must tell
// them apart call TryStrToFloat themselves and fail.
double LibNumber(std::string_view text)
{
    double value = 0;
    if (!core::TryStrToFloat(LibTrimmed(text), value) || !std::isfinite(value))
        return 0;
    return value;
}

// `part` must not be empty: an empty text is found at every position and the loop would not end.
// The search goes on from the place of the erasure, so a part formed across it stays: "KKGG"
// without "KG" leaves "KG".
std::string LibWithout(std::string text, std::string_view part)
{
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

// 0x05, for example, means stable and net but not zero. Overload is not touched; both callers, the
// pos_ad and the LONGFLY reader, learn of it in another way.
void LibFlags(unsigned char flags, TScaleReading &r)
{
    r.Stable = (flags & 0x01) != 0;
    r.Zero = (flags & 0x02) != 0;
    r.Net = (flags & 0x04) != 0;
}

// The default text is for a library call that gave no result. Callers with something better to
// report pass their own text.
TLibraryReading LibFailed(std::string resultText = kLibNotCalled)
{
    TLibraryReading out;
    out.Kind = LibraryRead::Failed;
    out.ResultText = std::move(resultText);
    return out;
}

// One call fills the buffer: byte 0 carries the flags, bytes 1 to 7 the weight as text. For most
// of the family the returned number then decides the kind of reading.
TLibraryReading ReadPosAdScale(LibraryModel model, VendorLibraryRegistry &libs)
{
    TPosAdLibrary lib = libs.PosAd(LibPosAdFile(model));
    const bool digi = model == LibraryModel::DigiRm5800;
    VendorBuffer buffer(digi ? 50 : 17);
    const VendorResult result = lib.read_standard(buffer);
    if (!result)
        return LibFailed();
    TLibraryReading out;
    out.ResultText = std::to_string(*result);
    const std::string_view bytes = buffer.Bytes();
    // Going through c_str() cuts the seven bytes at the first NUL, so leftovers behind a short
    // text do not reach the number.
    out.WeightText = LibTrimmed(std::string(bytes.substr(1, 7)).c_str());
    out.Reading.Weight = LibNumber(out.WeightText);
    LibFlags(static_cast<unsigned char>(bytes[0]), out.Reading);
    // For this model the returned number is only kept as ResultText. The kind comes from the text:
    // "UF" anywhere in it is underload, and LibNumber has then already made the weight 0.
    if (digi) {
        out.Kind = out.WeightText.find("UF") != std::string::npos ? LibraryRead::Underload
                                                                  : LibraryRead::Reading;
        return out;
    }
    // Weight and flags are filled in by now for every outcome, so a caller has to look at Kind
    // before it uses them.
    switch (*result) {
    case 240:
        out.Kind = LibraryRead::Reading;
        break;
    case -1:
        out.Kind = LibraryRead::Underload;
        break;
    case -2:
        out.Kind = LibraryRead::Overload;
        break;
    default:
        out.Kind = LibraryRead::Failed;
        break;
    }
    return out;
}

// The library fills two buffers, a binary double for the weight and a 32-bit integer for the
// state. The call's own result only says whether they may be used.
TLibraryReading ReadBizerbaScale(VendorLibraryRegistry &libs)
{
    VendorBuffer weight(8);
    VendorBuffer state(4);
    const VendorResult result = libs.BizOpos().GetCurrentWeightAndState(weight, state);
    if (!result)
        return LibFailed();
    TLibraryReading out;
    // This is the state the scale reported, not the return value of the call.
    out.ResultText = std::to_string(state.ReadInt32());
    if (*result != 0) {
        out.Kind = LibraryRead::Skip;
        return out;
    }
    const int st = state.ReadInt32();
    out.Reading.Weight = VendorDouble(weight);
    if (!std::isfinite(out.Reading.Weight))
        out.Reading.Weight = 0;
    // States 0, 3 and 4 carry a weight: 3 is also zero, 4 is not yet stable. Of the others, 5 is
    // overload and whatever remains counts as underload.
    if (st == 0 || st == 3 || st == 4) {
        out.Kind = LibraryRead::Reading;
        out.Reading.Stable = st != 4;
        out.Reading.Zero = st == 3;
    } else {
        out.Kind = st == 5 ? LibraryRead::Overload : LibraryRead::Underload;
    }
    return out;
}

//! The text a library returned into a lent buffer; nothing when it returned none.
std::optional<std::string> LibReturnedText(const VendorResult &result, const VendorBuffer &buffer)
{
    // The buffer is looked at only after a result that is present and not 0; otherwise its content
    // means nothing.
    if (!result || *result == 0)
        return std::nullopt;
    return buffer.UntilNul();
}

TLibraryReading ReadOsScale(LibraryModel model, VendorLibraryRegistry &libs)
{
    VendorBuffer buffer(kVendorTextReturn);
    // The buffer goes in by reference and is read inside the function, after the library call has
    // filled it, so the evaluation order of the two arguments does not matter.
    const std::optional<std::string> text = LibReturnedText(libs.Sensor().GetWeight(buffer), buffer);
    // No result, a result of 0 and a blank text all end as the same failure with an empty
    // ResultText.
    if (!text || LibTrimmed(*text).empty())
        return LibFailed("");
    // Logged before parsing, so that a text the parser turns down can still be found in the debug
    // log.
    core::LogDebug(*text);
    TLibraryReading out;
    TScaleTextReading r;
    if (!ParseOsText(*text, model == LibraryModel::Os2xV2 ? "OS2X_V2" : "OS2X", r)) {
        out.Kind = LibraryRead::Skip;
        return out;
    }
    out.Reading = r.Reading;
    out.WeightText = r.WeightText;
    const std::vector<std::string> fields = SplitScaleFields(*text);
    // A first field "F" marks overload. The parsed weight stays in the reading, so only Kind tells
    // the two apart.
    out.Kind = !fields.empty() && fields[0] == "F" ? LibraryRead::Overload : LibraryRead::Reading;
    return out;
}

// This library gives nothing but a text such as "0.250KG", which becomes 0.25. There are no flags
// to decode, so Zero is derived from the weight and the other flags keep their defaults.
TLibraryReading ReadPs1Scale(VendorLibraryRegistry &libs)
{
    VendorBuffer buffer(kVendorTextReturn);
    const std::optional<std::string> text = LibReturnedText(libs.Ps1().GetWeight(buffer), buffer);
    if (!text || LibTrimmed(*text).empty())
        return LibFailed("");
    TLibraryReading out;
    out.Kind = LibraryRead::Reading;
    out.WeightText = LibTrimmed(LibWithout(*text, "KG"));
    out.Reading.Weight = LibNumber(out.WeightText);
    out.Reading.Zero = out.Reading.Weight == 0;
    return out;
}

TLibraryReading ReadHprtScale(VendorLibraryRegistry &libs)
{
    VendorBuffer buffer(100);
    const VendorResult result = libs.ScalesSdk().PRT_GetResult(buffer);
    if (!result)
        return LibFailed();
    TLibraryReading out;
    out.ResultText = std::to_string(*result);
    const std::string text = buffer.UntilNul();
    // A result other than 1 or a blank text means there is nothing to read this time and is
    // skipped. Only a text that came but cannot be parsed is a failure.
    if (*result != 1 || LibTrimmed(text).empty()) {
        out.Kind = LibraryRead::Skip;
        return out;
    }
    out.Kind = ParseHprtCs1Text(text, out.Reading) ? LibraryRead::Reading : LibraryRead::Failed;
    return out;
}

// The returned number is both error code and flag byte, and the weight comes as text in its own
// buffer. The tare buffer is lent because the call takes one; its content is not used.
TLibraryReading ReadSmartA180Scale(VendorLibraryRegistry &libs)
{
    VendorBuffer weight(11);
    VendorBuffer tare(11);
    const VendorResult result = libs.ZqEb().EB_GetWeight2(weight, tare);
    if (!result)
        return LibFailed();
    TLibraryReading out;
    const std::int64_t status = *result;
    out.ResultText = std::to_string(status);
    // -128 and -120 are let through although they are negative: their low bytes are 0x80 and 0x88,
    // which the flags below read as overload, and as overload with stable.
    if (status < 0 && status != -128 && status != -120)
        return out;
    const std::optional<double> kg = SmartA180Weight(weight.UntilNul());
    if (!kg)
        return out;
    const auto flags = static_cast<unsigned char>(status & 0xFF);
    out.Kind = LibraryRead::Reading;
    out.Reading.Weight = *kg;
    out.Reading.Stable = (flags & 0x08) != 0;
    out.Reading.Zero = (flags & 0x10) != 0;
    out.Reading.Net = (flags & 0x20) != 0;
    out.Reading.Overload = (flags & 0x80) != 0;
    return out;
}

// Weight and flags arrive packed in one number, so the range has to be checked before any bit is
// read.
TLibraryReading ReadEtsaScale(VendorLibraryRegistry &libs)
{
    const VendorResult result = libs.EheScale().etsa_get_flag_and_weight();
    if (!result)
        return LibFailed();
    // The library's errors are negative; a reading never sets the sign bit (its highest flag is
    // bit 29). A result outside 0 .. 2^31 - 1 is an error, never a weight.
    if (*result < 0 || *result > 0x7FFFFFFF)
        return LibFailed(std::to_string(*result));
    // The low 24 bits are thousandths of the weight unit. 0x020004D2 has bit 25 set and 1234
    // below: 1.234, stable. With bit 29 added, 0x220004D2, it is -1.234.
    const auto v = static_cast<std::uint32_t>(*result);
    TLibraryReading out;
    out.Kind = LibraryRead::Reading;
    out.ResultText = std::to_string(*result);
    const bool negative = (v & (1u << 29)) != 0;
    out.Reading.Weight = (v & 0xFFFFFFu) / 1000.0 * (negative ? -1 : 1);
    out.Reading.Stable = (v & (1u << 25)) != 0;
    out.Reading.Zero = (v & (1u << 26)) != 0;
    out.Reading.Net = (v & (1u << 28)) != 0;
    // Negative and overload together report only the negative state.
    out.Reading.Overload = !negative && (v & (1u << 24)) != 0;
    return out;
}

// The reading is copied even when `read` is false. LONGFLY relies on this: its overload comes back
// as a failed read whose weight and Overload flag still matter.
TLibraryReading LibFromReader(bool read, const TScaleReading &r, std::string detail,
                              core::LogLevel level)
{
    TLibraryReading out;
    out.Kind = read ? LibraryRead::Reading : LibraryRead::Failed;
    out.Reading = r;
    out.Detail = std::move(detail);
    out.DetailLevel = level;
    return out;
}

// A port text without a number above 0 falls back to the caller's choice: 1 for RONGTA, 2 for both
// NAIKESI models.
int LibPortNumber(const std::string &port, int fallback)
{
    const std::optional<int> number = platform::PortNumber(core::TrimControl(port));
    return number && *number > 0 ? *number : fallback;
}

} // namespace

std::optional<LibraryModel> LibraryModelOf(const std::string &calcType)
{
    // Whole strings are compared, so "OS2X" never matches the row "OS2X_V2". A type that is not in
    // the table gives nullopt, which tells the caller that the scale is not driven from here.
    for (const TLibModelRow &row : kLibModelRows)
        if (calcType == row.CalcType)
            return row.Model;
    return std::nullopt;
}

std::optional<double> SmartA180Weight(std::string_view text)
{
    std::string t = LibTrimmed(text);
    double divisor = 1;
    // "kg" has to be tested before the single "g": "1.250kg" also ends in g and would otherwise be
    // divided by 1000. A text without a unit is taken as kilograms. The units are matched in lower
    // case only.
    if (t.size() >= 2 && t.compare(t.size() - 2, 2, "kg") == 0) {
        t.erase(t.size() - 2);
    } else if (!t.empty() && t.back() == 'g') {
        // grams: 850g is 0.850 kg, not 850 kg
        t.pop_back();
        divisor = 1000;
    }
    double value = 0;
    // Unreadable text gives nullopt instead of 0, so the caller does not report an empty scale.
    if (!core::TryStrToFloat(LibTrimmed(t), value) || !std::isfinite(value))
        return std::nullopt;
    return value / divisor;
}

bool ReadNaikesiWeight(TNaikesiLibrary lib, TScaleReading &reading)
{
    // The caller's reading is cleared first, so a failed call leaves no weight of an earlier one
    // behind.
    reading = {};
    VendorBuffer weight(8);
    VendorBuffer status(1);
    if (!lib.GET_WeightEX(weight, status))
        return false;
    const auto st = static_cast<unsigned char>(status.Bytes()[0]);
    reading.Weight = VendorDouble(weight);
    if (!std::isfinite(reading.Weight)) {
        // The weight field already holds the unusable number here, so the reading is cleared a
        // second time before failing.
        reading = {};
        core::LogError("Naikesi解析数据错误");
        return false;
    }
    reading.Stable = (st & 0x01) != 0;
    reading.Net = (st & 0x08) != 0;
    reading.Zero = (st & 0x16) == 0x16;
    return true;
}

// Byte 0 is the status and bytes 1 to 6 are the weight as text without its sign. The reading is
// filled only after the text has been parsed, so a failure returns it empty.
bool ReadNaikesiExWeight(TWeighingModuleLibrary lib, TScaleReading &reading)
{
    reading = {};
    VendorBuffer buffer(14);
    // Bytes the library leaves unwritten stay blanks.
    buffer.Write(0, std::string(14, ' '));
    if (!lib.Get_Weight(buffer))
        return false;
    const std::string_view bytes = buffer.Bytes();
    const auto st = static_cast<unsigned char>(bytes[0]);
    double weight = 0;
    if (!core::TryStrToFloat(LibTrimmed(bytes.substr(1, 6)), weight)) {
        core::LogError("NaikesiEx解析数据错误" + std::string(bytes.substr(1, 6)));
        return false;
    }
    // The sign is a status bit: status 0x05 with the text "01.250" gives -1.25 and stable.
    reading.Weight = (st & 0x04) != 0 ? -weight : weight;
    reading.Stable = (st & 0x01) != 0;
    reading.Net = (st & 0x08) != 0;
    reading.Zero = (st & 0x10) != 0;
    return true;
}

// Each flag comes back in its own 32-bit buffer, and any value but 0 sets it. `detail` may be
// null; it is written only when the library answered with an error code, not when the call gave no
// result.
bool ReadBarsitWeight(TNksBalanceLibrary lib, TScaleReading &reading, std::string *detail)
{
    reading = {};
    VendorBuffer weight(8), zero(4), net(4), stable(4), overload(4);
    const VendorResult result = lib.Scale_GetWeight(weight, zero, net, stable, overload);
    if (!result)
        return false;
    if (*result != 0) {
        if (detail)
            *detail = core::Format("BARSIT_15A读取数据失败[%d]", static_cast<int>(*result));
        return false;
    }
    reading.Weight = VendorDouble(weight);
    // Unlike in ReadNaikesiWeight, an unusable number becomes 0 here and the read still succeeds
    // with its flags.
    if (!std::isfinite(reading.Weight))
        reading.Weight = 0;
    reading.Zero = zero.ReadInt32() != 0;
    reading.Net = net.ReadInt32() != 0;
    reading.Stable = stable.ReadInt32() != 0;
    reading.Overload = overload.ReadInt32() != 0;
    return true;
}

bool ReadLongflyWeight(TLfAcsLibrary lib, TScaleReading &reading, std::string *detail)
{
    reading = {};
    VendorBuffer buffer(18);
    const VendorResult result = lib.read_standard_stdcall(buffer);
    if (!result)
        return false;
    // 240 is the one result that counts as a reading; any other is reported through `detail` with
    // its number.
    if (*result != 240) {
        if (detail)
            *detail = core::Format("LONGFLY读取数据失败[%d]", static_cast<int>(*result));
        return false;
    }
    const std::string_view bytes = buffer.Bytes();
    const std::string text(bytes.substr(1, 8));
    // The scale writes its overload characters (GBK A9B3, A9A5, A9B7) in place of the digits.
    for (const char *mark : {"\xA9\xB3", "\xA9\xA5", "\xA9\xB7"})
        if (text.find(mark) != std::string::npos) {
            // The call fails and yet returns a filled reading. ReadLibraryScale recognises
            // overweight by just this pair, a false return with Overload set; clearing the reading
            // here would turn it into a plain failure.
            reading.Weight = 10000;
            reading.Overload = true;
            return false;
        }
    // The number ends at the first NUL, whereas the search for overload marks above covers all
    // eight bytes. A "P" in the text is removed first, as it would make the parse fail.
    const std::string weightText = LibTrimmed(LibWithout(std::string(text.c_str()), "P"));
    double weight = 0;
    if (!core::TryStrToFloat(weightText, weight) || !std::isfinite(weight)) {
        if (detail)
            *detail = core::Format("LONGFLY解析数据错误[%s][%s]", weightText,
                                   std::string("不是数字"));
        return false;
    }
    reading.Weight = weight;
    LibFlags(static_cast<unsigned char>(bytes[0]), reading);
    return true;
}

bool ReadRongdaWeight(TPcboxLibrary lib, TScaleReading &reading, std::string *detail)
{
    reading = {};
    VendorBuffer grams(4), unused(4), stable(4), zero(4), net(4);
    const VendorResult result = lib.pcbox_GetWeight(grams, unused, stable, zero, net);
    if (!result)
        return false;
    // Result 3 counts as a successful read without a weight: the caller gets the cleared reading,
    // not a failure.
    if (*result == 3)
        return true;
    if (*result != 1) {
        if (detail)
            *detail = core::Format("RONGDA ret=%d no weight", static_cast<int>(*result));
        return false;
    }
    // The library reports whole grams, so 1250 becomes 1.25. The flags below count only when they
    // are exactly 1, stricter than the BARSIT reader.
    reading.Weight = grams.ReadInt32() / 1000.0;
    reading.Stable = stable.ReadInt32() == 1;
    reading.Zero = zero.ReadInt32() == 1;
    reading.Net = net.ReadInt32() == 1;
    return true;
}

TLibraryReading ReadLibraryScale(LibraryModel model, VendorLibraryRegistry &libs)
{
    // Filled by the bool readers only; the other readers build their whole result themselves.
    TScaleReading r;
    std::string detail;
    switch (model) {
    case LibraryModel::ISmart:
    case LibraryModel::StarISmart:
    case LibraryModel::Wintec:
    case LibraryModel::WintecV2:
    case LibraryModel::DigiRm5800:
        return ReadPosAdScale(model, libs);
    case LibraryModel::Bizerba:
        return ReadBizerbaScale(libs);
    case LibraryModel::Os2x:
    case LibraryModel::Os2xV2:
        return ReadOsScale(model, libs);
    case LibraryModel::Ps1x:
        return ReadPs1Scale(libs);
    case LibraryModel::HprtCs1:
        return ReadHprtScale(libs);
    case LibraryModel::SmartA180:
        return ReadSmartA180Scale(libs);
    case LibraryModel::Etsa15:
        return ReadEtsaScale(libs);
    case LibraryModel::Rongta: {
        const bool read = ReadRongdaWeight(libs.Pcbox(), r, &detail);
        return LibFromReader(read, r, detail, core::LogLevel::Error);
    }
    case LibraryModel::Barsit: {
        const bool read = ReadBarsitWeight(libs.NksBalance(), r, &detail);
        return LibFromReader(read, r, detail, core::LogLevel::Warn);
    }
    case LibraryModel::Longfly:
    case LibraryModel::LongflyNew: {
        const bool read =
            ReadLongflyWeight(libs.LfAcs(model == LibraryModel::LongflyNew), r, &detail);
        TLibraryReading out = LibFromReader(read, r, detail, core::LogLevel::Warn);
        // The reader reports overload as a failed read, so Kind is Failed here. This extra mark
        // lets the caller tell too much weight from a library error.
        out.OverWeight = !read && r.Overload;
        return out;
    }
    case LibraryModel::Naikesi: {
        // The detail stays empty for both NAIKESI models because their readers log parse errors
        // themselves.
        const bool read = ReadNaikesiWeight(libs.Naikesi(), r);
        return LibFromReader(read, r, {}, core::LogLevel::Error);
    }
    case LibraryModel::NaikesiAcs: {
        const bool read = ReadNaikesiExWeight(libs.WeighingModule(), r);
        return LibFromReader(read, r, {}, core::LogLevel::Error);
    }
    }
    // Every model in kLibModelRows has a case above, so this is reached only by a value without
    // one.
    return LibFailed();
}

// --- Opening, zero and tare -------------------------------------------------------------------

TLibraryOpening OpenLibraryScale(LibraryModel model,
                                 VendorLibraryRegistry &libs,
                                 TComm1Port &comm1,
                                 const config::TSCalc &scale,
                                 bool saleScreen)
{
    TLibraryOpening opening;
    // A taken port means a scale is already open: nothing is opened twice, and the answer is an
    // opening that is not refused.
    if (comm1.IsTaken())
        return opening;
    const std::string &port = scale.Port;
    switch (model) {
    case LibraryModel::Rongta:
        libs.LoadPcboxDll();
        libs.Pcbox().pcbox_InitAndOpenComm(LibPortNumber(port, 1));
        comm1.MarkTaken(port);
        break;
    case LibraryModel::Barsit:
        libs.LoadNksBalanceDll();
        libs.NksBalance().ScalePort_open();
        comm1.MarkTaken(port);
        break;
    case LibraryModel::Longfly:
    case LibraryModel::LongflyNew:
        // The library keeps its own port.
        comm1.MarkTaken("COM2");
        break;
    case LibraryModel::Naikesi:
        libs.Naikesi().ScalePort_open(LibPortNumber(port, 2));
        comm1.MarkTaken("COM2");
        break;
    case LibraryModel::NaikesiAcs:
        libs.LoadWeighingModuleDll();
        libs.WeighingModule().ScalePort_open(LibPortNumber(port, 2), scale.BaudRate);
        comm1.MarkTaken("COM2");
        break;
    case LibraryModel::SmartA180: {
        // Outside the sale screen the port is marked before the connection is tried. The failure
        // branch therefore has to release it again, or the check at the top would stop every later
        // attempt.
        if (!saleScreen)
            comm1.MarkTaken("COM5");
        // A call without a result counts as 0 and so as a refused connection.
        if (libs.ZqEb().EB_Connect(port, scale.BaudRate).value_or(0) == 0) {
            // Left free, so that the next opening connects again.
            comm1.Close();
            opening.Refused = true;
            opening.Reason = "端口打开失败";
            return opening;
        }
        comm1.MarkTaken("COM5");
        break;
    }
    case LibraryModel::HprtCs1:
        comm1.MarkTaken("COM2");
        // The speed is part of the port text, "COM3" giving "COM3:115200"; the configured baud
        // rate is not used for this model.
        libs.ScalesSdk().PRT_Open(core::Format("%s:115200", port));
        libs.ScalesSdk().PRT_OPBoxProtocol();
        break;
    case LibraryModel::Ps1x:
        core::LogInfo("打开PS系列电子秤， 端口：" + port);
        libs.Ps1().CreateComm();
        // The port is marked only after success, so a failed opening is tried again next time. The
        // failure is logged but not reported as Refused.
        if (libs.Ps1().openport(port, 9600).value_or(0) != 0) {
            comm1.MarkTaken(port);
            core::LogInfo("打开PS系列电子秤成功");
        } else {
            core::Log(saleScreen ? core::LogLevel::Warn : core::LogLevel::Error,
                      "打开PS系列电子秤失败");
        }
        break;
    case LibraryModel::Etsa15: {
        const VendorResult result = libs.EheScale().etsa_init_normal(port);
        // Here 0 is a success and only a negative or missing result refuses, the reverse of the
        // EB_Connect check above.
        if (!result || *result < 0) {
            opening.Refused = true;
            opening.Reason = "打开失败";
            return opening;
        }
        comm1.MarkTaken(port);
        break;
    }
    // The pos_ad models, BIZERBA and the OS scales are not opened here and leave the port
    // unmarked. The OS scales have OpenOsScale for it.
    default:
        break;
    }
    return opening;
}

// The guard is the registry's own flag, not the taken mark of TComm1Port. It is set only when Open
// returns something other than 0, so a failed opening is repeated on the next call.
void OpenOsScale(VendorLibraryRegistry &libs, const std::string &port)
{
    if (libs.SensorOpened())
        return;
    core::LogInfo("打开OS系列电子秤， 端口：" + port);
    if (libs.Sensor().Open(port, 9600).value_or(0) != 0) {
        libs.SetSensorOpened();
        core::LogInfo("打开OS系列电子秤成功");
    } else {
        core::LogWarn("打开OS系列电子秤失败");
    }
}

void LibraryZero(LibraryModel model, VendorLibraryRegistry &libs, bool saleScreen)
{
    // The whole pos_ad family zeroes through the same call, so a file name is enough to decide and
    // these models need no case below.
    if (const char *file = LibPosAdFile(model)) {
        libs.PosAd(file).send_zero();
        return;
    }
    switch (model) {
    case LibraryModel::Bizerba:
        libs.BizOpos().ZeroScale();
        break;
    case LibraryModel::Rongta:
        libs.Pcbox().pcbox_zero();
        break;
    case LibraryModel::Barsit:
        libs.NksBalance().Scale_SetZero();
        break;
    case LibraryModel::Longfly:
    case LibraryModel::LongflyNew:
        try {
            libs.LfAcs(model == LibraryModel::LongflyNew).send_zero_stdcall();
        } catch (const std::exception &e) {
            // On the sale screen an exception from the library is logged and selling goes on;
            // elsewhere it is passed to the caller.
            if (!saleScreen)
                throw;
            core::LogError(std::string("LONGFLY归零错误") + e.what());
        }
        break;
    case LibraryModel::NaikesiAcs:
        libs.WeighingModule().Set_Zero();
        break;
    case LibraryModel::Naikesi:
        libs.Naikesi().ScalePort_send(228);
        break;
    case LibraryModel::Ps1x:
        libs.Ps1().ClearZero();
        break;
    case LibraryModel::Os2x:
    case LibraryModel::Os2xV2:
        libs.Sensor().uCleart();
        break;
    case LibraryModel::HprtCs1:
        libs.ScalesSdk().PRT_Zero();
        break;
    case LibraryModel::SmartA180:
        libs.ZqEb().EB_SetZero();
        break;
    case LibraryModel::Etsa15:
        // Outside the sale screen zero does nothing for this model, and LibraryTare treats its
        // tare the same way.
        if (saleScreen)
            libs.EheScale().etsa_zero();
        break;
    default:
        break;
    }
}

// `tareSet` belongs to the caller and must live from one call to the next. Only SMART-A180 reads
// and changes it; the other models leave it as it is.
void LibraryTare(LibraryModel model, VendorLibraryRegistry &libs, bool &tareSet, bool saleScreen)
{
    switch (model) {
    case LibraryModel::ISmart:
    case LibraryModel::StarISmart: {
        TPosAdLibrary lib = libs.PosAd(LibPosAdFile(model));
        VendorBuffer buffer(17);
        // One key serves for both directions: when setting the tare does not answer 240, the tare
        // is cleared instead. A missing result counts as 0 and also leads to clearing.
        if (lib.set_tare_bykey(buffer).value_or(0) != 240)
            lib.clear_tare(buffer);
        break;
    }
    case LibraryModel::Wintec:
    case LibraryModel::WintecV2: {
        VendorBuffer zeros(9);
        libs.PosAd(LibPosAdFile(model)).send_tare(zeros);
        break;
    }
    case LibraryModel::DigiRm5800:
        if (saleScreen)
            libs.PosAd(LibPosAdFile(model)).send_tare(0);
        else
            libs.PosAd(LibPosAdFile(model)).send_tare();
        break;
    case LibraryModel::Bizerba:
        libs.BizOpos().SetTare();
        break;
    case LibraryModel::Rongta:
        libs.Pcbox().pcbox_tare();
        break;
    case LibraryModel::Barsit: {
        VendorBuffer tare(4);
        libs.NksBalance().Scale_SetTare(tare);
        break;
    }
    case LibraryModel::Longfly:
    case LibraryModel::LongflyNew: {
        VendorBuffer buffer(18);
        libs.LfAcs(model == LibraryModel::LongflyNew).send_tare_stdcall(buffer);
        break;
    }
    case LibraryModel::NaikesiAcs:
        libs.WeighingModule().Set_Tare();
        break;
    case LibraryModel::Naikesi:
        libs.Naikesi().ScalePort_send(229);
        break;
    case LibraryModel::Ps1x:
        libs.Ps1().Peelskin();
        break;
    case LibraryModel::Os2x:
    case LibraryModel::Os2xV2:
        libs.Sensor().udeTare();
        break;
    case LibraryModel::HprtCs1:
        libs.ScalesSdk().PRT_Tare();
        break;
    case LibraryModel::SmartA180:
        // Calls alternate: with false the net weight is set and true is stored, and the next call
        // clears the tare and stores false.
        if (tareSet) {
            libs.ZqEb().EB_ClearTare();
            tareSet = false;
        } else {
            libs.ZqEb().EB_SetNetWeight();
            tareSet = true;
        }
        break;
    case LibraryModel::Etsa15:
        if (saleScreen)
            libs.EheScale().etsa_tare();
        break;
    }
}

// --- The failure log --------------------------------------------------------------------------

void TFailureLog::Failed(core::LogLevel level, const std::string &text, const std::string &detail,
                         core::LogLevel detailLevel)
{
    // Counts failures that are not logged too, so the number in a later message covers the silent
    // ones.
    ++m_count;
    const core::TDateTime now = m_clock.Now();
    // Detail and text together identify a failure. The same text with another error code in the
    // detail is a new failure and is logged at once.
    const std::string key = detail + "\n" + text;
    // One minute as a fraction of a day, the unit in which the difference of two times is compared
    // here.
    constexpr double kMinute = 1.0 / (24 * 60);
    // With the same failure every 25 seconds and a count starting at 0, those at 0 s and 75 s are
    // logged, the second one with the number 4; those at 25 s and 50 s are only counted.
    if (key == m_text && now - m_loggedAt < kMinute) {
        ++m_unlogged;
        return;
    }
    // Has to be worked out before m_text is overwritten below, or every message would look like a
    // repeat.
    const bool again = key == m_text;
    if (!detail.empty())
        core::Log(detailLevel, detail);
    core::Log(level, again ? core::Format("%s（已连续失败%d次）", text, m_count) : text);
    m_text = key;
    m_loggedAt = now;
    m_unlogged = 0;
}

} // namespace devices
