#include "devices/label_scales/families/AclasLs6Family.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "model/settings.h"
#include "params/retail/ParamGetters.h"

namespace devices::label_scales {

std::vector<std::string> AclasLs6Lines(const std::vector<PluRecord> &records,
                                       const std::string &weightPrefix)
{
    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (const PluRecord &r : records) {
        std::string line;
        line.reserve(r.Name.size() + r.PluNumber.size() + r.Code.size() + 64);
        line.append("0\t").append(r.Name).append("\t").append(r.PluNumber).append("\t");
        line.append(r.Code).append("\t2\t").append(std::to_string(FenTruncated(r.Price)));
        line.append(!r.Weighed ? "\tC\t" : r.Unit == "斤" ? "\t7\t" : "\t4\t");
        line.append(weightPrefix).append("\t0\t").append(std::to_string(r.ShelfLifeDays));
        line.append("\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0");
        lines.push_back(std::move(line));
    }
    return lines;
}

AclasLs6Family::AclasLs6Family(const PluFamilyInfo &info, TPluDownloadEnv &env)
    : m_info(info)
    , m_env(env)
{}

std::vector<std::string> AclasLs6Family::Generate(TPluJob &job, const std::vector<PluRecord> &records)
{
    const std::shared_ptr<const model::TPosSaleParam> sale = params::GetPosSaleParam();
    SaveTextLinesGbk(job.Env.Paths.File("DUVACLAS.TXP"),
                     AclasLs6Lines(records, sale->PrefixOfWeightItem));
    return {"DUVACLAS.TXP"};
}

TPluTransfer AclasLs6Family::Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes)
{
    TPluTransfer done;
    if (!m_env.Libraries) {
        done.Failure = "PBusDrv.dll不存在！";
        return done;
    }
    // The loader shows its own message; the file stays written.
    if (!m_env.Libraries->LoadPBusDrv())
        return done;
    TPBusDrvLibrary lib = m_env.Libraries->PBusDrv();
    const config::AppPaths &paths = job.Env.Paths;
    for (std::size_t i = 0; i < job.Scales.size(); ++i) {
        PluScaleOutcome &outcome = outcomes[i];
        if (outcome.State == PluScaleState::Sent)
            continue;
        const TMTPlu &scale = job.Scales[i];
        core::LogInfo("AclasOld开始下发条码秤" + scale.PluIp);
        // The call returns when the transfer to the scale has ended; it tells nothing more.
        const VendorResult result = lib.PBusTransferFile(paths.File("lfzk.dat"), paths.File("system.cfg"),
                                                         scale.PluIp, paths.File("DUVACLAS.TXP"));
        core::LogInfo("AclasOld完成下发条码秤" + scale.PluIp);
        if (!result) {
            outcome.State = PluScaleState::Failed;
            outcome.Reason = "PBusDrv.dll未加载";
            continue;
        }
        outcome.State = PluScaleState::Sent;
        outcome.Reason.clear();
        done.LogMemos.push_back(core::Format("%s[%s]顶尖LS6系列 OK ", scale.PluName, scale.PluIp));
    }
    return done;
}

} // namespace devices::label_scales
