#include "sync/LocalRetailDataProcess.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/organisation.h"
#include "model/settings.h"
#include "services/organisation.h"
#include "services/posmachine.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/SynchRpcService.h"
#include "sync/DownloadErrors.h"

#include <exception>

namespace synch {

namespace {

bool Holds(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

//! The smallest unsettled-deposit limit that asks the server at all.
constexpr double kNoDepositLimit = 0.001;

} // namespace

TLocalRetailDataProcess::TLocalRetailDataProcess(ISyncHost &host, TRetailDataServices services)
    : m_host(host)
    , m_services(std::move(services))
{
    if (!m_services.Retail || !m_services.Synch)
        throw core::Exception("同步引擎缺少远程服务");
}

TLocalRetailDataProcess::~TLocalRetailDataProcess() = default;

services::IPosMachineService &TLocalRetailDataProcess::PosMachines()
{
    if (!m_services.PosMachines)
        m_services.PosMachines = localdb::GetPosMachineService(false);
    return *m_services.PosMachines;
}

services::IBookResourceService &TLocalRetailDataProcess::BookResources()
{
    if (!m_services.BookResources)
        m_services.BookResources = localdb::GetBookResourceService(false);
    return *m_services.BookResources;
}

bool TLocalRetailDataProcess::CheckBranchLogin()
{
    const TSyncTill &till = m_host.Till();
    std::string failure;
    core::LogInfo("开始RPC远程校验");
    try {
        std::string message;
        m_services.Retail->LoginBranchForBramble(till.BookCode,
                                                 till.BranchNum,
                                                 till.MachineId,
                                                 till.ClientVersion,
                                                 till.SynchVersion,
                                                 till.FirebirdVersion,
                                                 message);
    } catch (const std::exception &error) {
        failure = std::string(error.what());
    }
    m_host.PumpMessages();
    if (failure.empty()) {
        core::LogInfo("完成RPC远程校验");
        return true;
    }

    core::LogError("校验错误：" + failure);
    if (Holds(failure, "版本过低"))
        throw core::Exception(failure);
    if (Holds(failure, "Stream read error"))
        throw core::Exception(TranslateDownloadError(failure));
    if (!Holds(failure, "POS机不存在"))
        throw core::Exception(
            core::Format("链接错误[%s][%s]，请稍候再试！", till.SyncAddress, failure));

    // the server no longer knows this machine: the till forgets its own record of it and
    // registers again; a failure here changes nothing of the answer
    try {
        std::unique_ptr<model::TPosMachine> machine =
            PosMachines().FindMachineByTerminalId(till.BookCode, till.BranchNum, till.TerminalId);
        if (machine) {
            core::LogDebug("删除终端:" + till.TerminalId);
            PosMachines().RemovePosMachine(machine.get());
        }
    } catch (const std::exception &error) {
        core::LogError("删除终端错误：" + std::string(error.what()));
    }
    return true;
}

void TLocalRetailDataProcess::DownloadUnSettlementDeposit()
{
    if (m_host.DepositUnSettlementLimit() < kNoDepositLimit)
        return;
    const TSyncTill &till = m_host.Till();
    try {
        core::LogInfo("开始下载卡存款未结算额度");
        core::LogInfo("开始RPC下载卡存款未结算金额");
        double amount = 0;
        try {
            amount = m_services.Synch->SumUnSettlementDeposit(till.BookCode, till.BranchNum);
        } catch (...) {
            m_host.PumpMessages();
            throw;
        }
        m_host.PumpMessages();
        core::LogInfo("完成RPC下载卡存款未结算金额");
        model::TBookResource resource;
        resource.BookCode = till.BookCode;
        resource.BookResourceName = "UN_SETTLEMENT_DEPOSIT";
        resource.BookResourceParam = core::FloatToStr(amount);
        BookResources().SaveOrUpdate(&resource);
        core::LogInfo("下载卡存款未结算额度完成");
    } catch (const std::exception &error) {
        const std::string message = std::string(error.what());
        core::LogError("下载卡存款未结算额度错误" + message);
        throw core::Exception(core::Format("下载卡存款未结算额度错误[%s]！", message));
    }
}

} // namespace synch
