#include "devices/label_scales/families/Sm110Family.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Gbk.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "devices/label_scales/families/PluFamilySupport.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "model/settings.h"
#include "params/retail/ParamGetters.h"

#include <charconv>
#include <cstring>
#include <thread>

namespace devices::label_scales {

namespace {

constexpr std::size_t kSm110NameOffset = 192;

std::optional<std::int32_t> Sm110Number(std::string_view text)
{
    std::int32_t value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

void Sm110PutInt(VendorBuffer &record, std::size_t offset, std::int32_t value)
{
    // Little-endian, whatever the host.
    char bytes[4];
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    record.Write(offset, std::string_view(bytes, 4));
}

//! The bytes cut to `limit` without splitting a double-byte GBK character.
std::string_view Sm110CutGbk(std::string_view gbk, std::size_t limit)
{
    std::size_t end = 0;
    while (end < gbk.size()) {
        const std::size_t width = static_cast<unsigned char>(gbk[end]) >= 0x81 ? 2 : 1;
        if (end + width > limit)
            break;
        end += width;
    }
    return gbk.substr(0, std::min(end, gbk.size()));
}

void Sm110Pause(TPluDownloadEnv &env)
{
    if (env.Wait)
        env.Wait(std::chrono::milliseconds(0));
}

} // namespace

std::vector<std::string> Sm110Lines(const std::vector<PluRecord> &records,
                                    const std::string &weightPrefix)
{
    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (const PluRecord &r : records) {
        std::string line;
        line.reserve(r.PluNumber.size() + r.Code.size() + r.Name.size() + 96);
        line.append(r.PluNumber).append(r.Weighed ? ",0,0," : ",1,0,");
        line.append(std::to_string(FenTruncated(r.Price))).append(",100,0,17,5,");
        line.append(weightPrefix).append(",").append(r.Code);
        line.append(",0,1,86,F(94)XXXXXXXXXXXXXXXXXXXXXXXXXXCD,2,21,").append(r.Name).append(",");
        line.append(std::to_string(r.ShelfLifeDays));
        lines.push_back(std::move(line));
    }
    return lines;
}

Sm110Fields ParseSm110Line(std::string_view line)
{
    std::vector<std::string_view> parts;
    parts.reserve(18);
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = line.find(',', from);
        parts.push_back(line.substr(from, comma == std::string_view::npos ? comma : comma - from));
        if (comma == std::string_view::npos)
            break;
        from = comma + 1;
    }
    const auto error = [line] { return "数据行错误：" + std::string(line); };
    if (parts.size() < 18)
        throw core::Exception(error());
    const auto number = [&](std::size_t index) {
        const std::optional<std::int32_t> value = Sm110Number(parts[index]);
        if (!value)
            throw core::Exception(error());
        return *value;
    };
    Sm110Fields f;
    f.PluNumber = number(0);
    f.Counted = number(1);
    f.Field3 = number(2);
    f.PriceFen = number(3);
    f.Field5 = number(4);
    f.Field6 = number(5);
    f.Field7 = number(6);
    f.Field8 = number(7);
    f.WeightPrefix = number(8);
    f.Code = std::string(parts[9]);
    f.Field11 = number(10);
    f.Field12 = number(11);
    f.Field13 = number(12);
    f.BarcodeFormat = std::string(parts[13]);
    f.Field15 = number(14);
    f.Field16 = number(15);
    // The name is everything between field 16 and the last field.
    const std::size_t nameStart = static_cast<std::size_t>(parts[16].data() - line.data());
    const std::size_t nameEnd = static_cast<std::size_t>(parts.back().data() - line.data()) - 1;
    f.Name = std::string(line.substr(nameStart, nameEnd - nameStart));
    if (const std::optional<std::int32_t> shelf = Sm110Number(parts.back()))
        f.ShelfLifeDays = *shelf;
    else
        core::LogError(error());
    return f;
}

VendorBuffer Sm110Record(const Sm110Fields &f, std::string_view pluType)
{
    // The record starts all zero, so every text written is followed by its NUL.
    VendorBuffer record(kSmPluRecordSize);
    Sm110PutInt(record, 0, f.PluNumber);
    Sm110PutInt(record, 4, f.Counted);
    Sm110PutInt(record, 8, f.Field3);
    Sm110PutInt(record, 12, f.PriceFen);
    Sm110PutInt(record, 16, f.Field7);
    Sm110PutInt(record, 24, f.Field8);
    Sm110PutInt(record, 28, f.WeightPrefix);
    std::string code = f.Code.substr(0, std::min<std::size_t>(f.Code.size(), 10));
    code.resize(10, '0');
    record.Write(32, core::Utf8ToGbk(code, core::GbkMode::Lenient).substr(0, 10));
    const std::int32_t selector = pluType == "18位条码" ? 9 : pluType == "13位条码" ? 0 : f.Field11;
    Sm110PutInt(record, 44, selector);
    Sm110PutInt(record, 48, f.Field12);
    Sm110PutInt(record, 52, f.Field5);
    Sm110PutInt(record, 56, f.ShelfLifeDays);
    Sm110PutInt(record, 64, f.Field6);
    Sm110PutInt(record, 88, f.Field13);
    record.Write(92, Sm110CutGbk(core::Utf8ToGbk(f.BarcodeFormat, core::GbkMode::Lenient), 51));
    Sm110PutInt(record, 144, f.Field15);
    Sm110PutInt(record, 188, f.Field16);
    const std::string name = core::Utf8ToGbk(f.Name, core::GbkMode::Lenient);
    record.Write(kSm110NameOffset, Sm110CutGbk(name, kSmPluRecordSize - kSm110NameOffset - 1));
    return record;
}

std::optional<int> Sm110Port(std::string_view address)
{
    std::size_t parts = 1;
    for (const char c : address)
        parts += c == '.' ? 1 : 0;
    if (parts != 4)
        return std::nullopt;
    const std::optional<std::int32_t> last = Sm110Number(address.substr(address.rfind('.') + 1));
    if (!last || *last < 0 || *last > 255)
        return std::nullopt;
    return 2000 + *last;
}

Sm110Family::Sm110Family(const PluFamilyInfo &info, TPluDownloadEnv &env)
    : m_info(info)
    , m_env(env)
{}

std::vector<std::string> Sm110Family::Generate(TPluJob &job, const std::vector<PluRecord> &records)
{
    const std::shared_ptr<const model::TPosSaleParam> sale = params::GetPosSaleParam();
    m_lines = Sm110Lines(records, sale->PrefixOfWeightItem);
    SaveTextLinesGbk(job.Env.Paths.File("DUV_SM110.txt"), m_lines);
    return {"DUV_SM110.txt"};
}

TPluTransfer Sm110Family::Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes)
{
    TPluTransfer done;
    if (!m_env.Libraries || !m_env.Libraries->Library("SMScaleAPI.dll").Resolved("SendLPlu")) {
        done.Failure = "SMScaleAPI.dll未加载，无法传输到条码秤";
        return done;
    }
    // Every line is read before anything is sent: a line that does not read ends the download
    // before a scale is half loaded.
    std::vector<Sm110Fields> fields;
    fields.reserve(m_lines.size());
    for (const std::string &line : m_lines)
        fields.push_back(ParseSm110Line(line));

    TSmScaleLibrary lib = m_env.Libraries->SmScale();
    PluFamilyProgress progress(m_env, "开始下载条码秤");
    progress.Set(0, "开始下载条码秤");
    const std::size_t scales = job.Scales.size();
    const int total = static_cast<int>(fields.size());
    for (std::size_t i = 0; i < scales; ++i) {
        PluScaleOutcome &outcome = outcomes[i];
        if (outcome.State == PluScaleState::Sent)
            continue;
        const TMTPlu &scale = job.Scales[i];
        core::LogInfo("SM110开始下发条码秤" + scale.PluIp);
        Sm110Pause(m_env);
        progress.Set(static_cast<int>(i * 100 / scales),
                     core::Format("正在下载条码秤[%s]", scale.PluIp));

        const std::optional<int> port = Sm110Port(scale.PluIp);
        const VendorResult handle = port ? lib.ConnectScale(scale.PluIp, *port) : std::nullopt;
        if (!handle || *handle <= 0) {
            core::LogError(core::Format("条码秤[%s]下载失败", scale.PluIp));
            outcome.State = PluScaleState::Failed;
            outcome.Reason = port ? "连接失败" : "IP地址不正确";
            continue;
        }
        std::optional<std::int64_t> refused;
        try {
            for (int line = std::max(outcome.RecordsAccepted, 0); line < total; ++line) {
                VendorBuffer record =
                    Sm110Record(fields[static_cast<std::size_t>(line)], scale.PluType);
                const VendorResult answer = lib.SendLPlu(*handle, record);
                if (answer == 6) {
                    progress.Set(
                        line * 100 / total,
                        core::Format("正在下载条码秤[%s][%d/%d]", scale.PluIp, line + 1, total));
                    Sm110Pause(m_env);
                } else if (answer != 225) {
                    refused = answer.value_or(-1);
                    break;
                }
                outcome.RecordsAccepted = line + 1;
            }
        } catch (...) {
            lib.CloseConnect(*handle);
            throw;
        }
        lib.CloseConnect(*handle);
        core::LogInfo("SM110完成下发条码秤" + scale.PluIp);
        if (refused) {
            const std::string reason = core::Format("下发被拒绝[%d]", static_cast<int>(*refused));
            core::LogError(core::Format("条码秤[%s]", scale.PluIp) + reason);
            outcome.State = PluScaleState::Failed;
            outcome.Reason = reason;
            continue;
        }
        outcome.State = PluScaleState::Sent;
        outcome.Reason.clear();
        done.LogMemos.push_back(core::Format("%s[%s]寺冈 SM-110 OK ", scale.PluName, scale.PluIp));
    }
    progress.Close();
    return done;
}

} // namespace devices::label_scales
