#include "devices/label_scales/families/AclasFamily.h"

#include "core/DecimalText.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "devices/label_scales/families/PluFamilySupport.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "model/settings.h"
#include "params/retail/ParamGetters.h"

#include <cstring>
#include <optional>
#include <thread>

namespace devices::label_scales {

namespace {

void AclasPause(TPluDownloadEnv &env, std::chrono::milliseconds delay)
{
    if (env.Wait)
        env.Wait(delay);
    else if (delay.count() > 0)
        std::this_thread::sleep_for(delay);
}

//! Word `index` of the device record, as the library filled it.
std::int32_t AclasDeviceWord(const VendorBuffer &info, std::size_t index)
{
    std::int32_t value = 0;
    const std::string_view bytes = info.Bytes();
    if (bytes.size() >= (index + 1) * sizeof value)
        std::memcpy(&value, bytes.data() + index * sizeof value, sizeof value);
    return value;
}

std::string AclasBarcodeType(int chooseBarType)
{
    if (chooseBarType == 2)
        return "7";
    if (chooseBarType == 3)
        return "94";
    return "2";
}

//! Waits for the end of the task, moving the window with the library's progress; nothing when
//! the task did not end in time.
std::optional<AclasTaskState::Snapshot> AclasWaitForTask(TPluDownloadEnv &env,
                                                         AclasTaskState &state,
                                                         PluFamilyProgress &progress,
                                                         const std::string &title)
{
    const core::TDateTime start = PluFamilyNow(env);
    for (;;) {
        const AclasTaskState::Snapshot seen = state.Take();
        if (seen.Moved && seen.Maximum > 0) {
            const std::int64_t percent =
                static_cast<std::int64_t>(seen.Position) * 100 / seen.Maximum;
            progress.Set(static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100)), title);
        }
        if (!seen.Busy)
            return seen;
        if (core::MillisecondsBetween(PluFamilyNow(env), start) >= kAclasTaskTimeout.count())
            return std::nullopt;
        AclasPause(env, kAclasTaskPoll);
    }
}

} // namespace

const std::vector<std::string> &AclasColumnNames()
{
    static const std::vector<std::string> names{"ID",
                                                "ItemCode",
                                                "DepartmentID",
                                                "GroupID",
                                                "Name1",
                                                "Name2",
                                                "Name3",
                                                "Price",
                                                "UnitID",
                                                "BarcodeType1",
                                                "BarcodeType2",
                                                "Label1ID",
                                                "Label2ID",
                                                "ProducedDate",
                                                "FreshnessDate",
                                                "ValidDate",
                                                "PackageType",
                                                "PackageWeight",
                                                "PackagePrice",
                                                "PackageRange",
                                                "PackageDays",
                                                "PackageHours",
                                                "Text1ID",
                                                "Text2ID",
                                                "Text3ID",
                                                "Text4ID",
                                                "Text5ID",
                                                "Text6ID",
                                                "Text7ID",
                                                "Text8ID",
                                                "DiscountID",
                                                "DiscountRate",
                                                "HalfDiscount",
                                                "QuarterDiscount",
                                                "TareID",
                                                "TareValue",
                                                "IceID",
                                                "ICEValue",
                                                "OriginID",
                                                "TraceabilityID",
                                                "LimitPrice",
                                                "Tax1",
                                                "Tax2",
                                                "Tax3",
                                                "Tax4",
                                                "Flag1",
                                                "Flag2",
                                                "Flag3",
                                                "ProducedDateRule",
                                                "FreshnessDateFrom",
                                                "ValidDateFrom",
                                                "PackageDateFrom",
                                                "SpeedCode",
                                                "Position1",
                                                "SalesCategory",
                                                "DiscountBeginTime",
                                                "DiscountEndTime",
                                                "DiscountPrice",
                                                "DiscountFlag"};
    return names;
}

std::vector<std::string> AclasDuvaclasLines(const std::vector<PluRecord> &records,
                                            const std::string &weightPrefix,
                                            int chooseBarType,
                                            core::TDateTime producedAt)
{
    std::vector<std::string> lines;
    lines.reserve(records.size() + 1);
    std::string header;
    for (const std::string &name : AclasColumnNames()) {
        if (!header.empty())
            header += '\t';
        header += name;
    }
    lines.push_back(std::move(header));

    const std::string produced = core::FormatDateTime("yyyy/mm/dd hh:nn:ss", producedAt);
    const std::string barcodeType = AclasBarcodeType(chooseBarType);
    // Fields 17 to 45 are "0" each; then the flags, the rules, the speed code and position, the
    // category and the discount period that never starts.
    std::string tail;
    for (int field = 17; field <= 45; ++field)
        tail += "\t0";
    tail += "\t60\t240\t0\t0\t0\t0\t0\t\t0\t\t1899/12/30\t1899/12/30\t0\t0";
    for (const PluRecord &r : records) {
        std::string line;
        line.reserve(r.PluNumber.size() + r.Code.size() + r.Name.size() + tail.size() + 64);
        line.append(r.PluNumber).append("\t").append(r.Code).append("\t").append(weightPrefix);
        line.append("\t0\t").append(r.Name).append("\t\t\t");
        line.append(core::FixedText(r.Price, 2, false)).append("\t");
        line.append(!r.Weighed ? "12" : r.Unit == "斤" ? "7" : "4").append("\t");
        line.append(barcodeType).append("\t").append(r.Label.empty() ? "2" : r.Label);
        line.append("\t1\t0\t").append(produced).append("\t0\t");
        line.append(std::to_string(r.ShelfLifeDays)).append(tail);
        lines.push_back(std::move(line));
    }
    return lines;
}

void AclasTaskState::Start()
{
    std::lock_guard guard(m_lock);
    m_state = Snapshot{};
    m_state.Busy = true;
}

void AclasTaskState::Report(int status, int position, int maximum)
{
    std::lock_guard guard(m_lock);
    if (!m_state.Busy)
        return;
    if (status == 1) {
        m_state.Position = position;
        m_state.Maximum = maximum;
        m_state.Moved = true;
        return;
    }
    m_state.Status = status;
    m_state.Busy = false;
}

AclasTaskState::Snapshot AclasTaskState::Take()
{
    std::lock_guard guard(m_lock);
    const Snapshot seen = m_state;
    m_state.Moved = false;
    return seen;
}

AclasFamily::AclasFamily(const PluFamilyInfo &info, TPluDownloadEnv &env)
    : m_info(info)
    , m_env(env)
{}

std::vector<std::string> AclasFamily::Generate(TPluJob &job, const std::vector<PluRecord> &records)
{
    const std::shared_ptr<const model::TPosSaleParam> sale = params::GetPosSaleParam();
    SaveTextLinesGbk(
        job.Env.Paths.File("DUVACLAS.TXT"),
        AclasDuvaclasLines(
            records, sale->PrefixOfWeightItem, sale->ChooseBarType, PluFamilyNow(m_env)));
    return {"DUVACLAS.TXT"};
}

TPluTransfer AclasFamily::Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes)
{
    TPluTransfer done;
    if (!m_env.Libraries
        || !m_env.Libraries->Library("AclasSDK.dll").Resolved("AclasSDK_ExecTaskA")) {
        done.Failure = "AclasSDK.dll未加载，无法传输到条码秤";
        return done;
    }
    TAclasSdkLibrary lib = m_env.Libraries->AclasSdk();
    const std::filesystem::path file = job.Env.Paths.File("DUVACLAS.TXT");
    PluFamilyProgress progress(m_env, "正在下载到条码秤");
    progress.Set(0, "正在下载到条码秤");
    const std::size_t count = job.Scales.size();
    for (std::size_t i = 0; i < count; ++i) {
        PluScaleOutcome &outcome = outcomes[i];
        if (outcome.State == PluScaleState::Sent)
            continue;
        const TMTPlu &scale = job.Scales[i];
        const std::string scaleText = core::Format("条码秤[%s][%s]", scale.PluName, scale.PluIp);
        const std::string title =
            core::Format("正在下载到条码秤[%s][%s]", scale.PluName, scale.PluIp);
        core::LogInfo("Aclas开始下发条码秤" + scale.PluIp);
        progress.Set(static_cast<int>(i * 100 / count), title);
        AclasPause(m_env, std::chrono::milliseconds(0));

        lib.AclasSDK_Initialize();
        VendorBuffer info(kAclasDeviceInfoSize);
        lib.AclasSDK_GetDeviceInfo(info, IpStrToInt(scale.PluIp));
        if (AclasDeviceWord(info, 0) == 0) {
            done.ScaleLines.push_back(scaleText + "未找到");
            outcome.State = PluScaleState::Failed;
            outcome.Reason = "未找到";
            continue;
        }

        // Each task reports to a state of its own: a call-back of a task given up on cannot
        // end the next scale's task.
        auto state = std::make_shared<AclasTaskState>();
        state->Start();
        lib.SetTaskCallback([state](int status, int position, int maximum) {
            state->Report(status, position, maximum);
        });
        lib.AclasSDK_ExecTaskA(
            AclasDeviceWord(info, 1), AclasDeviceWord(info, 2), AclasDeviceWord(info, 0), file);
        const std::optional<AclasTaskState::Snapshot> end =
            AclasWaitForTask(m_env, *state, progress, title);
        if (!end) {
            core::LogError(scaleText + "下载超时");
            done.ScaleLines.push_back(scaleText + "下载超时");
            outcome.State = PluScaleState::Failed;
            outcome.Reason = "下载超时";
        } else if (end->Status == 0) {
            core::LogInfo("AclasTransScale OK");
            done.ScaleLines.push_back(scaleText + "下发成功");
            outcome.State = PluScaleState::Sent;
            outcome.Reason.clear();
        } else {
            core::LogError("AclasTransScale Fail " + std::to_string(end->Status));
            const std::string failed =
                core::Format("%s下载失败，返回错误代码[%d]", scaleText, end->Status);
            if (m_env.Prompt)
                m_env.Prompt->systemBox("提示", failed, core::SystemIcon::Error);
            done.ScaleLines.push_back(failed);
            outcome.State = PluScaleState::Failed;
            outcome.Reason = core::Format("返回错误代码[%d]", end->Status);
        }
        core::LogInfo("Aclas完成下发条码秤" + scale.PluIp);
    }
    progress.Close();
    return done;
}

} // namespace devices::label_scales
