#include "shell/TerminalIdentity.h"

#include "core/Base64.h"
#include "core/Codec.h"
#include "core/ErrorTexts.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/retail/RetailCommon.h"
#include "services/posmachine.h"
#include "services/retail/RetailPosRpcService.h"
#include "shell/AppContext.h"
#include "shell/CommonRpcService.h"
#include "shell/HostServices.h"

#include <algorithm>
#include <cmath>

namespace shell {

namespace {

std::string Normalised(std::string_view id)
{
    std::string text(core::TrimControl(id));
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string MessageOf(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const core::Exception *>(&e))
        return own->Text();
    return e.what();
}

bool Contains(const std::string &text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

bool HasToken(const model::TPosMachine *reply)
{
    return reply && !reply->PosMachineToken.empty();
}

std::string MachineLabel(const model::TPosMachine &machine)
{
    return core::Format("%d[%s]", machine.PosMachineNum, machine.PosMachineName);
}

} // namespace

TTerminalIdentity::TTerminalIdentity(TAppContext &app,
                                     THostServices &host,
                                     TTerminalSettings settings,
                                     std::shared_ptr<services::TJsonRpcIdentity> rpcIdentity)
    : m_app(app)
    , m_host(host)
    , m_settings(std::move(settings))
    , m_rpcIdentity(std::move(rpcIdentity))
{}

core::TDateTime TTerminalIdentity::Now() const
{
    return m_settings.Clock ? m_settings.Clock->Now() : core::Now();
}

std::shared_ptr<services::IPosMachineService> TTerminalIdentity::Machines() const
{
    return localdb::GetPosMachineService(false);
}

std::vector<std::string> TTerminalIdentity::TerminalIds() const
{
    std::vector<std::string> ids;
    const std::vector<std::string> addresses = platform::AdapterAddresses(m_settings.NetRoot);
    for (const std::string &address : addresses) {
        std::string id = Normalised(address);
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(std::move(id));
    }
    const std::string machineId = Normalised(platform::MachineIdOf(addresses));
    if (!machineId.empty() && std::find(ids.begin(), ids.end(), machineId) == ids.end())
        ids.push_back(machineId);
    return ids;
}

std::unique_ptr<model::TPosMachineArray> TTerminalIdentity::ListMachines() const
{
    try {
        auto machines = Machines()->FindMachineByBranch(m_settings.BookCode, m_settings.BranchNum);
        if (machines)
            return machines;
    } catch (const std::exception &e) {
        core::LogError("POS机查询错误" + MessageOf(e));
    }
    return std::make_unique<model::TPosMachineArray>();
}

std::unique_ptr<model::TPosMachine>
TTerminalIdentity::FindLocalPosMachine(const std::string &terminalId)
{
    const auto machines = ListMachines();
    const std::vector<std::string> ids =
        terminalId.empty() ? TerminalIds() : std::vector<std::string>{Normalised(terminalId)};
    for (int i = 0; i < machines->Count(); ++i) {
        const model::TPosMachine &machine = *machines->GetItems(i);
        const std::string id = Normalised(machine.PosMachineTerminalId);
        if (id.empty() || std::find(ids.begin(), ids.end(), id) == ids.end())
            continue;
        m_app.TerminalMachineId = id;
        return std::unique_ptr<model::TPosMachine>(
            static_cast<model::TPosMachine *>(machine.Clone().release()));
    }
    return nullptr;
}

void TTerminalIdentity::KeepRecordToken(const model::TPosMachine &record)
{
    m_host.SetPosToken(core::Base64DecodeStr(record.PosMachineToken), record.PosMachineTokenCreate);
    if (m_rpcIdentity)
        m_rpcIdentity->TokenValid = true;
}

void TTerminalIdentity::KeepToken(model::TPosMachine &record, const model::TPosMachine &reply)
{
    const core::TDateTime created = reply.PosMachineTokenCreate == core::TDateTime()
                                        ? Now()
                                        : reply.PosMachineTokenCreate;
    m_host.SetPosToken(reply.PosMachineToken, created);
    if (m_rpcIdentity)
        m_rpcIdentity->TokenValid = true;
    record.PosMachineToken = core::Base64EncodeStr(reply.PosMachineToken);
    record.PosMachineTokenCreate = created;
    Machines()->UpdatePosMachineToken(&record);
    localdb::retail::TRetailState retail = localdb::retail::RetailState();
    retail.PosAccessToken = reply.PosMachineToken;
    retail.PosAccessTokenCreate = created;
    localdb::retail::ConfigureRetailState(std::move(retail));
}

bool TTerminalIdentity::FetchAndKeep(model::TPosMachine &record,
                                     const std::string &terminalId,
                                     const std::string &requestId)
{
    auto reply = services::CoRetailPosRpcService::Create(m_host)->FetchToken(
        m_settings.BookCode, m_settings.BranchNum, terminalId, requestId);
    if (!HasToken(reply.get()))
        return false;
    KeepToken(record, *reply);
    return true;
}

bool TTerminalIdentity::RefreshAndKeep(model::TPosMachine &record,
                                       const std::string &terminalId,
                                       const std::string &requestId)
{
    auto reply = services::CoRetailPosRpcService::Create(m_host)->RefreshToken(
        m_settings.BookCode,
        m_settings.BranchNum,
        terminalId,
        core::Base64DecodeStr(record.PosMachineToken),
        requestId);
    if (!HasToken(reply.get()))
        return false;
    KeepToken(record, *reply);
    return true;
}

std::string TTerminalIdentity::EnsureRequestId(model::TPosMachine &record)
{
    if (record.PosMachineTokenRequestId.empty()) {
        record.PosMachineTokenRequestId = platform::NewGuidText();
        Machines()->UpdatePosMachineRequestId(record.SystemBookCode,
                                              record.BranchNum,
                                              record.PosMachineNum,
                                              record.PosMachineTokenRequestId);
    }
    return record.PosMachineTokenRequestId;
}

bool TTerminalIdentity::LookUpTerminal()
{
    auto machines = ListMachines();
    const std::vector<std::string> ids = TerminalIds();
    std::string list;
    for (const std::string &id : ids)
        list += "\n" + id;
    core::LogInfo("MAC：" + list);
    for (int i = 0; i < machines->Count(); ++i) {
        model::TPosMachine &machine = *machines->GetItems(i);
        const std::string id = Normalised(machine.PosMachineTerminalId);
        if (id.empty() || std::find(ids.begin(), ids.end(), id) == ids.end())
            continue;

        TTerminalValues values;
        values.PosMachineNum = machine.PosMachineNum;
        values.PosMachineIndex = i + 1;
        values.PosMachineName = machine.PosMachineName;
        values.StorehouseNum = machine.StorehouseNum;
        values.PosMachinePath = machine.PosMachinePath;
        int sequence = machine.PosMachineSequence;
        try {
            sequence = std::max(sequence, Machines()->GetPosMachineSequence(m_settings.BookCode));
        } catch (const std::exception &e) {
            core::LogError("POS机查询错误" + MessageOf(e));
        }
        values.PosMachineSequence = sequence;
        values.FbFlag = machine.PosMachineFBFlag;
        values.AccountId = machine.OutAccountId;
        if (!values.AccountId.empty())
            core::LogInfo("account_id:" + values.AccountId);
        values.RpcFlag = machine.PosMachineRpcFlag;
        m_app.TerminalMachineId = id;
        m_host.SetTerminalValues(values);
        // The local data numbers its documents by the till's sequence and names its own machine
        // by the identifier that matched.
        localdb::retail::TRetailState retail = localdb::retail::RetailState();
        retail.MachineId = id;
        localdb::retail::ConfigureRetailState(std::move(retail));
        localdb::TKeyGeneratorSettings keys = localdb::TPKFBGenerator::Settings();
        keys.MachineSequence = sequence;
        keys.TenantCode = m_settings.BookCode;
        keys.BranchNum = m_settings.BranchNum;
        localdb::TPKFBGenerator::Configure(std::move(keys));

        Machines()->UpdatePosMachineStart(
            machine.SystemBookCode, machine.BranchNum, machine.PosMachineNum);
        if (!m_host.PosToken().empty())
            return false;
        if (!machine.PosMachineToken.empty()) {
            KeepRecordToken(machine);
            return false;
        }
        try {
            if (FetchAndKeep(machine, id, {})) {
                core::LogInfo("POS机" + MachineLabel(machine) + "已创建token");
                return false;
            }
        } catch (const std::exception &e) {
            const std::string message = MessageOf(e);
            core::LogError("fetchToken Error:" + message);
            return core::IsTokenInvalidError(message);
        }
    }
    return true;
}

void TTerminalIdentity::EchoAndClock()
{
    const core::TDateTime server = CoCommonRpcService::Create(m_host)->EchoTime();
    if (server.Value() > 5) {
        const core::TDateTime local = Now();
        const double seconds = std::fabs(server - local) * 86400.0;
        // The till never sets the computer's clock: the difference is told, once per run.
        if (seconds > m_settings.ClockWarnSeconds && !m_clockWarned) {
            m_clockWarned = true;
            core::LogWarn(core::Format("本机时间[%s]与服务器时间[%s]不一致",
                                       core::FormatDateTime("yyyy-mm-dd hh:nn:ss", local),
                                       core::FormatDateTime("yyyy-mm-dd hh:nn:ss", server)));
        }
        if (seconds > m_settings.ClockBoxSeconds && !m_clockBoxShown) {
            m_clockBoxShown = true;
            if (m_settings.Prompt)
                m_settings.Prompt->systemBox("提示", kClockDiffersText, core::SystemIcon::Information);
        }
    }
    m_host.SetOnline(true);
    core::LogInfo("服务器连接正常");
}

void TTerminalIdentity::GoOffline()
{
    m_app.ServerOnline = false;
    m_host.SetOnline(false);
    core::LogWarn("服务器连接请求被拒绝，切换为脱机");
}

int TTerminalIdentity::CheckServerAtStartup()
{
    bool contacted = false;
    const int result = StartupCheck(contacted);
    // A server that failed the check is worked without: offline until the next check.
    if (result != kServerOnline && contacted)
        GoOffline();
    return result;
}

int TTerminalIdentity::StartupCheck(bool &contacted)
{
    try {
        core::LogInfo("开始检测服务器");
        if (m_host.PosToken().empty()) {
            std::unique_ptr<model::TPosMachine> machine = FindLocalPosMachine();
            if (!machine) {
                core::LogInfo("未找到对应的POS机，终端：" + platform::MachineId(m_settings.NetRoot));
                return kNoTerminal;
            }
            if (machine->StorehouseNum == 0) {
                core::LogInfo("POS未绑定仓库");
                return kNoTerminal;
            }
            const std::string id = Normalised(machine->PosMachineTerminalId);
            if (machine->PosMachineLastStart != core::TDateTime() && machine->PosMachineToken.empty()) {
                const int days = static_cast<int>(std::floor(Now() - machine->PosMachineLastStart));
                if (days >= 90) {
                    core::LogInfo("终端：" + id + " ,上传时间："
                                  + core::FormatDateTime("yyyy-mm-dd hh:nn:ss",
                                                         machine->PosMachineLastStart)
                                  + " :" + std::to_string(days));
                    return kNoTerminal;
                }
            }
            contacted = true;
            if (!machine->PosMachineToken.empty()) {
                const core::TDateTime created = machine->PosMachineTokenCreate;
                if (created == core::TDateTime()
                    || core::FormatDateTime("yyyymmdd", created)
                           == core::FormatDateTime("yyyymmdd", Now())) {
                    KeepRecordToken(*machine);
                } else {
                    const std::string requestId = EnsureRequestId(*machine);
                    try {
                        if (!RefreshAndKeep(*machine, id, requestId))
                            return kServerUnusable;
                    } catch (const std::exception &e) {
                        const std::string first = MessageOf(e);
                        core::LogError("referToken Error:" + first);
                        if (Contains(first, "token无效或token已过期") || Contains(first, "POS机不存在")) {
                            try {
                                FetchAndKeep(*machine, id, requestId);
                            } catch (const std::exception &again) {
                                const std::string second = MessageOf(again);
                                core::LogError("refer-fetchToken Error:" + second);
                                if (Contains(second, "token requestId无效或已过期")
                                    || Contains(second, "token无效或token已过期"))
                                    return kNoTerminal;
                                if (Contains(second, kServerClockText))
                                    return kClockDiffers;
                            }
                        } else {
                            return Contains(first, kServerClockText) ? kClockDiffers
                                                                     : kServerUnusable;
                        }
                    }
                }
            } else {
                try {
                    if (!FetchAndKeep(*machine, id, {}))
                        return kServerUnusable;
                } catch (const std::exception &e) {
                    const std::string message = MessageOf(e);
                    core::LogError("fetchToken Error:" + message);
                    if (core::IsTokenInvalidError(message))
                        return kNoTerminal;
                    return Contains(message, kServerClockText) ? kClockDiffers : kServerUnusable;
                }
            }
        }
        contacted = true;
        EchoAndClock();
        return kServerOnline;
    } catch (const std::exception &e) {
        const std::string message = MessageOf(e);
        core::LogError("echo_time fail:" + message);
        contacted = true;
        if (core::IsTokenInvalidError(message))
            return kNoTerminal;
        if (Contains(message, kServerClockText)) {
            core::LogError("time error:" + message);
            return kClockDiffers;
        }
        return kServerUnusable;
    }
}

bool TTerminalIdentity::CheckServer()
{
    try {
        core::LogInfo("开始检测服务器");
        EchoAndClock();
        return true;
    } catch (const std::exception &) {
        GoOffline();
        return false;
    }
}

void TTerminalIdentity::RenewToken()
{
    std::unique_ptr<model::TPosMachine> machine;
    try {
        machine = FindLocalPosMachine(m_app.TerminalMachineId);
    } catch (const std::exception &e) {
        core::LogError("POS机查询错误" + MessageOf(e));
        return;
    }
    if (!machine) {
        core::LogError("未找到对应的终端 MAC:" + m_app.TerminalMachineId);
        return;
    }
    if (machine->PosMachineToken.empty())
        return;
    const std::string id = Normalised(machine->PosMachineTerminalId);
    const core::TDateTime created = machine->PosMachineTokenCreate;
    // Whole minutes from whole seconds: day fractions of a date this far from 1899 carry
    // rounding noise well above a microsecond.
    const long long seconds = std::llround((Now() - created) * 86400.0);
    const bool old = created != core::TDateTime() && seconds / 60 >= 47;
    try {
        if (old) {
            core::LogInfo("定时刷token");
            const std::string requestId = EnsureRequestId(*machine);
            try {
                RefreshAndKeep(*machine, id, requestId);
            } catch (const std::exception &e) {
                const std::string message = MessageOf(e);
                core::LogError("referToken Error:" + message);
                if (!Contains(message, "token无效或token已过期"))
                    return;
                try {
                    FetchAndKeep(*machine, id, requestId);
                } catch (const std::exception &again) {
                    if (m_rpcIdentity)
                        m_rpcIdentity->TokenValid = false;
                    core::LogError("read-refer-fetchToken Error:" + MessageOf(again));
                }
            }
            return;
        }
        if (!machine->PosMachineTokenRequestId.empty()) {
            try {
                FetchAndKeep(*machine, id, machine->PosMachineTokenRequestId);
            } catch (const std::exception &e) {
                core::LogError("refer-fetchToken Error:" + MessageOf(e));
            }
        }
    } catch (const std::exception &e) {
        // A failure to store the renewed token leaves the old one in use.
        core::LogError("referToken Error:" + MessageOf(e));
    }
}

} // namespace shell
