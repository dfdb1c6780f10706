// The engine's single checks and downloads around the base data: the branch login check, the
// restore of the newest document keys and the unsettled card deposits.
#include "sync/LocalRetailDataProcess.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "model/settings.h"
#include "services/organisation.h"
#include "services/posmachine.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/SynchRpcService.h"
#include "services/shifts.h"
#include "sync/DownloadErrors.h"
#include "sync/TillMachineSearch.h"

#include <algorithm>
#include <exception>

namespace synch {

namespace {

bool FailureHolds(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

//! The smallest unsettled-deposit limit that asks the server at all.
constexpr double kDepositCheckFloor = 0.001;

//! A machine identifier as the PC's own are compared: without blanks around, in upper case.
std::string MachineIdKey(const std::string &id)
{
    const auto first = id.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    std::string key = id.substr(first, id.find_last_not_of(" \t\r\n") - first + 1);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    return key;
}

} // namespace

std::string FindTillMachine(ISyncHost &host, services::IPosMachineService &machines, TTillMachine &till)
{
    const TSyncTill &t = host.Till();
    const std::vector<std::string> ids = host.LocalMachineIds();
    auto list = machines.FindMachineByBranch(t.BookCode, t.BranchNum);
    int count = 0;
    for (int i = 0; list && i < list->Count(); ++i) {
        const model::TPosMachine &machine = *(*list)[i];
        if (machine.StorehouseNum != 0)
            ++count;
        const std::string id = MachineIdKey(machine.PosMachineTerminalId);
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            continue;
        core::LogInfo("注册终端Num:" + std::to_string(till.PosMachineSequence) + " 新终端Num:"
                      + std::to_string(machine.PosMachineSequence));
        till.PosMachineNum = machine.PosMachineNum;
        till.MachineIndex = count;
        till.PosMachineSequence = machine.PosMachineSequence;
        const int issued = machines.GetPosMachineSequence(t.BookCode);
        if (issued > till.PosMachineSequence)
            till.PosMachineSequence = issued;
        host.SetTillMachine(till);
        return machine.PosMachineTerminalId;
    }
    return {};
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
    if (FailureHolds(failure, "版本过低"))
        throw core::Exception(failure);
    if (FailureHolds(failure, "Stream read error"))
        throw core::Exception(TranslateDownloadError(failure));
    if (!FailureHolds(failure, "POS机不存在"))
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
    if (m_host.DepositUnSettlementLimit() < kDepositCheckFloor)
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

void TLocalRetailDataProcess::DownloadMaxShiftKeys(bool skipWhenShiftsExist)
{
    const TSyncTill &t = m_host.Till();
    try {
        auto shifts = localdb::NewLocalService<services::IShiftTableService>();
        if (skipWhenShiftsExist && shifts->FindShiftTableCount(t.BookCode, t.BranchNum) > 0)
            return;
        core::LogInfo("开始同步下载最新班次数据");
        std::string address;
        TTillMachine till = m_host.TillMachine();
        if (till.PosMachineSequence == 0)
            address = FindTillMachine(m_host, PosMachines(), till);
        if (till.PosMachineSequence == 0) {
            core::LogInfo("无需恢复最新班次数据完成");
            return;
        }
        if (address.empty())
            address = t.TerminalId;
        if (address.empty()) {
            core::LogInfo(": 无需恢复最新班次数据完成");
            return;
        }
        const std::string today = core::FormatDateTime("yyyymmdd", m_host.Clock().Now());
        core::LogInfo("开始下载WEB端最大主键：" + address);
        core::LogInfo("开始RPC获取最大主键");
        auto retail = Remote([&] {
            return m_services.Retail->GetMaxPrimaryKey(t.BookCode, t.BranchNum, today, address);
        });
        core::LogInfo("完成RPC获取最大主键");
        if (retail) {
            core::LogInfo("获取Retail班次最大主键：" + address);
            shifts->SaveMaxData(retail.get());
        }
        if (HasMemberCentre()) {
            core::LogInfo("开始下载Corvid端最大主键：" + address);
            core::LogInfo("开始Member获取最大主键");
            auto member = Remote([&] { return Member().GetMaxData(t.BookCode, t.BranchNum, today, address); });
            core::LogInfo("完成Member获取最大主键");
            if (member) {
                core::LogInfo("获取Corvid班次最大主键：" + address);
                shifts->SaveMaxData(member.get());
            }
        }
        core::LogInfo("下载同步最新班次数据完成：" + address);
    } catch (const std::exception &error) {
        const std::string message = error.what();
        core::LogError("下载同步最新班次数据错误" + message);
        throw core::Exception(core::Format("下载同步最新班次数据错误[%s]！", message));
    }
}

} // namespace synch
