// The till's state as every parameter getter, calculation and screen reads it: who is logged
// in, the shift, the branch, practice mode, the till identity and flags, and where the cached
// parameters and their sources are. The shell fills one TSessionState at start-up and stores
// it with SetSession; tests use TScopedSession.
#pragma once

#include "core/TDateTime.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "params/payment/BranchDepositList.h"
#include "params/session/CardMemos.h"
#include "services/context/HostContext.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace config {
class TRetailPosConfig;
class TTenantLists;
} // namespace config

namespace params {

class IParamSources;
class TCachedLists;
class TPrivileges;

//! The flags the sale screen, the payment screens and the main window share.
class TSaleSharedFlags
{
public:
    //! True while checkout or anti-settlement runs.
    std::atomic<bool> CheckoutRunning{false};
    std::atomic<bool> PayBoxConnected{false};
    std::atomic<bool> PayBoxHold{false};
    std::atomic<bool> PayBoxFacePayStarted{false};
    std::atomic<bool> PayBoxDisplayShown{false};
    //! Recognition results waiting for the cashier (the picture download thread counts too).
    std::atomic<int> PendingRecognition{0};
    std::string PayBoxBizTid() const;
    void SetPayBoxBizTid(std::string id);

private:
    mutable std::mutex m_lock;
    std::string m_payBoxBizTid;
};

//! What the pay-code dialogs and the member inputs share across screens: the last member pay
//! code (a code a member look-up used is not accepted again as a payment code), the palm
//! device's last OpenId, and whether a device code may reach a dialog now.
class TPayCodeMemos
{
public:
    //! True while a pay-code dialog takes device codes; codes arriving otherwise are dropped.
    std::atomic<bool> AcceptDeviceCodes{false};
    //! True while a screen waits for the customer's pay code.
    std::atomic<bool> WaitingForPayCode{false};
    //! True while the box's NFC reading must not start a payment.
    std::atomic<bool> NfcSuppressed{false};

    std::string LastMemberPayCode() const;
    void SetLastMemberPayCode(std::string code);
    std::string LastPalmOpenId() const;
    void SetLastPalmOpenId(std::string openId);

private:
    mutable std::mutex m_lock;
    std::string m_lastMemberPayCode;
    std::string m_lastPalmOpenId;
};

//! Process-wide memos shared by the screens.
class TSessionMemos
{
public:
    TSaleSharedFlags SaleFlags;
    //! Set by the synchronisation after it stored a new set of second-screen pictures; the
    //! customer screen reloads its carousel the next time it is shown and clears it.
    std::atomic<bool> ScreenImagesChanged{false};
    TPayCodeMemos PayCode;
    //! The member inputs' and card screens' memos (the member pay code is PayCode's).
    TCardMemos Cards;
    //! The head office's deposit list, read once per run (the shell gives its address).
    TBranchDepositList DepositList;

    //! "hhmm" of the branch's closing time; "0000" until the login dialog sets it.
    std::string BranchCloseTimeText() const;
    void SetBranchCloseTimeText(std::string text);

private:
    mutable std::mutex m_lock;
    std::string m_branchCloseTime = "0000";
};

//! What ActiveUser, ActiveShift and IsOnline answer may be read on any thread: each answer is a
//! whole value of one moment (see TSessionState for who writes what).
class ISessionState
{
public:
    virtual ~ISessionState() = default;

    // --- who and when ------------------------------------------------------------------------
    virtual std::shared_ptr<const model::TAppUser> ActiveUser() const = 0;
    virtual std::shared_ptr<const model::TShiftTable> ActiveShift() const = 0;
    virtual core::TDateTime BusinessDay() const = 0;
    virtual bool PracticeMode() const = 0;

    // --- the branch and rights ---------------------------------------------------------------
    virtual const std::string &BookCode() const = 0;
    virtual int BranchNum() const = 0;
    virtual std::string BranchName() const = 0;
    //! The rights of the logged-in user; false when no rights checker is set.
    virtual bool HasPrivilege(const std::string &resourceName, const std::string &action) = 0;
    virtual bool CheckPrivilegeWithTip(const std::string &resourceName,
                                       const std::string &action) = 0;
    //! Raises EClientHint "当前用户没有[<resource>]权限!" when the user may not (also when no
    //! rights checker is set).
    virtual void CheckPrivilegeOrRaise(const std::string &resourceName, const std::string &action) = 0;

    // --- the till ----------------------------------------------------------------------------
    virtual const std::string &PosMachineName() const = 0;
    virtual const std::string &TerminalId() const = 0;
    virtual int MachineSequence() const = 0;
    //! The till's system type ("零食").
    virtual const std::string &PosSystemType() const = 0;
    virtual int ScreenWidth() const = 0;
    virtual bool IsOnline() const = 0;
    virtual bool IsLocalDataMode() const = 0;
    virtual bool LossReportEnabled() const = 0;
    virtual const config::TTenantLists &TenantLists() const = 0;
    //! The till's PosConfig.xml settings (device sections, touch layout override, custom
    //! action lists). Throws what reading the file throws.
    virtual std::shared_ptr<const config::TRetailPosConfig> PosConfig() const = 0;

    // --- where the parameters are ------------------------------------------------------------
    virtual services::ICacheContext &Cache() = 0;
    virtual services::ILogContext &Log() = 0;
    virtual IParamSources &Sources() = 0;
    //! Null when the shell has not made the lists yet.
    virtual TCachedLists *CachedLists() = 0;

    // --- clock and memos ---------------------------------------------------------------------
    virtual core::TDateTime Now() const = 0;
    core::TDateTime Today() const;
    //! 1 = Monday ... 7 = Sunday.
    int IsoWeekday() const;
    virtual TSessionMemos &Memos() = 0;
};

//! A record one thread replaces while any thread reads it: the record is immutable and held
//! by an atomic shared pointer, so every read is a whole snapshot that stays valid while the
//! reader holds it, however often the writer swaps in another.
template <class TRecord>
class TSwappedRecord
{
public:
    TSwappedRecord() = default;
    TSwappedRecord(const TSwappedRecord &) = delete;
    TSwappedRecord &operator=(const TSwappedRecord &) = delete;

    //! Swaps in the new record (a unique or shared pointer, or null).
    TSwappedRecord &operator=(std::shared_ptr<const TRecord> record)
    {
        m_record.store(std::move(record));
        return *this;
    }
    //! A snapshot of the current record (null when none).
    std::shared_ptr<const TRecord> Get() const { return m_record.load(); }
    operator std::shared_ptr<const TRecord>() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    //! The snapshot stays alive to the end of the expression that reads through it.
    std::shared_ptr<const TRecord> operator->() const { return Get(); }

private:
    std::atomic<std::shared_ptr<const TRecord>> m_record;
};

//! The state the shell fills and tests use; every field is set directly.
//!
//! Threads: the user-interface thread sets the fields at start-up, before any other thread
//! runs, and only it writes them afterwards, with two exceptions that other threads may read
//! at any time:
//! - `User` and `Shift` are written only by the user-interface thread (login, shift change,
//!   logout); any thread reads them, each read a whole snapshot (TSwappedRecord);
//! - `Online` is written by the heartbeat's report (the main timers, on the user-interface
//!   thread); the background jobs read it on their own threads (atomic).
//! Every other field is read-only once other threads run.
class TSessionState final : public ISessionState
{
public:
    TSessionState(services::ICacheContext &cache,
                  services::ILogContext &log,
                  IParamSources &sources,
                  const config::TTenantLists &tenantLists);

    TSwappedRecord<model::TAppUser> User;
    TSwappedRecord<model::TShiftTable> Shift;
    core::TDateTime BizDay;
    bool Practice = false;
    std::string Book;
    int Branch = 0;
    std::string BranchNameText;
    TPrivileges *Rights = nullptr;
    TCachedLists *Lists = nullptr;
    std::string MachineName;
    std::string Terminal;
    int Sequence = 0;
    std::string SystemType = "零食";
    int Width = 1024;
    std::atomic<bool> Online{true};
    //! Set while the touch item picker is open: the main window runs no queued command then.
    std::atomic<bool> ItemPickerOpen{false};
    bool LocalData = true;
    bool LossReport = false;
    //! Null: the system clock.
    std::function<core::TDateTime()> Clock;
    //! Null: the process-wide settings (config::GetRetailPosConfig).
    std::shared_ptr<const config::TRetailPosConfig> PosSettings;

    std::shared_ptr<const model::TAppUser> ActiveUser() const override { return User.Get(); }
    std::shared_ptr<const model::TShiftTable> ActiveShift() const override { return Shift.Get(); }
    core::TDateTime BusinessDay() const override { return BizDay; }
    bool PracticeMode() const override { return Practice; }
    const std::string &BookCode() const override { return Book; }
    int BranchNum() const override { return Branch; }
    std::string BranchName() const override { return BranchNameText; }
    bool HasPrivilege(const std::string &resourceName, const std::string &action) override;
    bool CheckPrivilegeWithTip(const std::string &resourceName,
                               const std::string &action) override;
    void CheckPrivilegeOrRaise(const std::string &resourceName, const std::string &action) override;
    const std::string &PosMachineName() const override { return MachineName; }
    const std::string &TerminalId() const override { return Terminal; }
    int MachineSequence() const override { return Sequence; }
    const std::string &PosSystemType() const override { return SystemType; }
    int ScreenWidth() const override { return Width; }
    bool IsOnline() const override { return Online.load(); }
    bool IsLocalDataMode() const override { return LocalData; }
    bool LossReportEnabled() const override { return LossReport; }
    const config::TTenantLists &TenantLists() const override { return m_tenantLists; }
    std::shared_ptr<const config::TRetailPosConfig> PosConfig() const override;
    services::ICacheContext &Cache() override { return m_cache; }
    services::ILogContext &Log() override { return m_log; }
    IParamSources &Sources() override { return m_sources; }
    TCachedLists *CachedLists() override { return Lists; }
    core::TDateTime Now() const override;
    TSessionMemos &Memos() override { return m_memos; }

private:
    services::ICacheContext &m_cache;
    services::ILogContext &m_log;
    IParamSources &m_sources;
    const config::TTenantLists &m_tenantLists;
    TSessionMemos m_memos;
};

//! The process's session; core::Exception "会话状态尚未设置" before one is set.
ISessionState &Session();
bool HasSession();
//! The shell stores its state at start-up; null clears it.
void SetSession(ISessionState *session);

//! Stores a session for a scope and puts the previous one back.
class TScopedSession
{
public:
    explicit TScopedSession(ISessionState &session);
    ~TScopedSession();
    TScopedSession(const TScopedSession &) = delete;
    TScopedSession &operator=(const TScopedSession &) = delete;

private:
    ISessionState *m_previous;
};

} // namespace params
