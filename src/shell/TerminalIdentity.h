// The till's identity towards the servers: which POS machine of the book this PC is (found by
// its network addresses), the access token every JSON-RPC call carries (fetched, renewed,
// kept decoded in memory and Base64-encoded in the machine record), and the server check at
// start-up and on demand with its result codes. Tokens and request ids never reach the log.
#pragma once

#include "core/TDateTime.h"
#include "model/settings.h"
#include "platform/MachineIdentity.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace services {
class TJsonRpcIdentity;
class IPosMachineService;
} // namespace services

namespace shell {

class TAppContext;
class THostServices;

//! Result codes of the start-up server check.
enum ServerCheckResult : int {
    kServerOnline = 1,
    kServerUnusable = 2,
    kNoTerminal = -1,
    kClockDiffers = -2,
};

inline constexpr const char *kClockDiffersText = "当前电脑时间和实际时间不一致，请调整电脑时间！";
inline constexpr const char *kServerClockText = "本机时间与系统时间不一致，请调整本机时间";

struct TTerminalSettings
{
    std::string BookCode;
    int BranchNum = 0;
    //! Where the network adapters are listed (tests lay out their own).
    std::filesystem::path NetRoot = platform::kSysClassNet;
    //! The clock of token ages and the clock check; the system clock when null.
    std::shared_ptr<const core::IClock> Clock;
    //! Where the clock box shows; none: only the log.
    core::IPrompt *Prompt = nullptr;
    //! Clock differences logged (seconds) and shown in a box (seconds), once per run each.
    int ClockWarnSeconds = 30;
    int ClockBoxSeconds = 120;
};

class TTerminalIdentity
{
public:
    TTerminalIdentity(TAppContext &app,
                      THostServices &host,
                      TTerminalSettings settings,
                      std::shared_ptr<services::TJsonRpcIdentity> rpcIdentity = nullptr);

    //! The adapters' addresses (trimmed, upper case, each once), then the machine id when it
    //! is not among them.
    std::vector<std::string> TerminalIds() const;

    //! The book's machine whose terminal id is the one given, or, without one, is among this
    //! PC's ids; null when none. A match becomes the context's terminal machine id.
    std::unique_ptr<model::TPosMachine> FindLocalPosMachine(const std::string &terminalId = {});
    //! Finds this till's machine, fills the terminal values and gets the token. True when the
    //! till must be treated as unknown.
    bool LookUpTerminal();
    //! 1 online, 2 server unusable (offline work), -1 no usable terminal record or token,
    //! -2 the clock differs from the server's.
    int CheckServerAtStartup();
    //! The echo and the clock rule; false (and offline) on any failure.
    bool CheckServer();
    //! The heartbeat's renewal: a token 47 whole minutes old is refreshed.
    void RenewToken();

    void SetPrompt(core::IPrompt *prompt) { m_settings.Prompt = prompt; }

private:
    core::TDateTime Now() const;
    //! The check itself; contacted tells whether the servers were asked.
    int StartupCheck(bool &contacted);
    std::shared_ptr<services::IPosMachineService> Machines() const;
    std::unique_ptr<model::TPosMachineArray> ListMachines() const;
    //! Keeps the token in memory and Base64-encoded in the record, and stores the record.
    void KeepToken(model::TPosMachine &record, const model::TPosMachine &reply);
    void KeepRecordToken(const model::TPosMachine &record);
    //! fetchToken / refreshToken for the record; a token that comes is kept. True when one
    //! came; the call's failure passes.
    bool FetchAndKeep(model::TPosMachine &record,
                      const std::string &terminalId,
                      const std::string &requestId);
    bool RefreshAndKeep(model::TPosMachine &record,
                        const std::string &terminalId,
                        const std::string &requestId);
    //! The record's request id; a new one is made and stored when it has none.
    std::string EnsureRequestId(model::TPosMachine &record);
    //! Echo time and the clock rule; online on success. Raises on failure.
    void EchoAndClock();
    void GoOffline();

    TAppContext &m_app;
    THostServices &m_host;
    TTerminalSettings m_settings;
    std::shared_ptr<services::TJsonRpcIdentity> m_rpcIdentity;
    bool m_clockWarned = false;
    bool m_clockBoxShown = false;
};

} // namespace shell
