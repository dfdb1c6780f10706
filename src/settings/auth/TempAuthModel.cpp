/*
 * Decides, without any widgets, whether a second user may grant one operation to the user at the
 * till. Ok follows Mode to a code or a password lookup, and both hand the user found to
 * CommonChecks; CardCheck looks up a card's user and runs its own sequence of checks. The three
 * ways meet in Grant, which keeps the user and sets Result. A refusal shows a message and leaves
 * Result untouched, so another attempt can follow. Focus and selection wishes wait in the model
 * until the view takes them, and ShowTempAuth runs the whole exchange and returns the granting
 * user's name.
 */
#include "settings/auth/TempAuthModel.h"

#include "core/Codec.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"
#include "model/StateOps.h"
#include "model/organisation.h"

#include <chrono>
#include <utility>

namespace settings {
namespace {

std::string AuthTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

// Indexed by key number, so key 0 types 7 and key 9 types 0; the order must match the captions of
// the view's keypad.
constexpr const char kAuthDigits[] = "7894561230";

} // namespace

std::string MaskedCardNumber(const std::string &card)
{
    // A number of up to four characters comes back whole, which also keeps the subtraction below
    // from wrapping around. "1234567890" becomes "******7890".
    if (card.size() <= 4)
        return card;
    return std::string(card.size() - 4, '*') + card.substr(card.size() - 4);
}

TTempAuthModel::TTempAuthModel(TTempAuthEnvironment environment, std::string module, std::string operation)
    : m_env(std::move(environment))
    , m_module(std::move(module))
    , m_operation(std::move(operation))
{}

// The flag is lowered before the timer is cancelled, so a callback that still runs sees it and
// leaves the model alone. A timer number of 0 means none is pending.
TTempAuthModel::~TTempAuthModel()
{
    *m_alive = false;
    if (m_timer && m_env.Scheduler)
        m_env.Scheduler->Cancel(m_timer);
}

void TTempAuthModel::Notify()
{
    if (Changed)
        Changed();
}

std::vector<TempAuthField> TTempAuthModel::TakeFocusRequests()
{
    // The queue is handed over and left empty in one step, so each request is served once however
    // often the view refreshes.
    return std::exchange(m_focus, {});
}

bool TTempAuthModel::TakeSelectAccount()
{
    return std::exchange(m_selectAccount, false);
}

// Prepares the state the view first shows; it starts the keypad's 500 ms wait, or enables the
// keypad at once when there is no scheduler.
void TTempAuthModel::Show()
{
    KeypadEnabled = false;
    if (m_env.Scheduler) {
        // The callback holds the flag weakly and tests it before it uses this, since the scheduler
        // may keep the callback longer than the model lives.
        std::weak_ptr<bool> alive = m_alive;
        m_timer = m_env.Scheduler->After(std::chrono::milliseconds(500), [this, alive] {
            const auto living = alive.lock();
            if (!living || !*living)
                return;
            // The timer has fired, so the destructor has nothing left to cancel.
            m_timer = 0;
            KeypadEnabled = true;
            Notify();
        });
    } else {
        KeypadEnabled = true;
    }
    // The reset comes before the parameter is looked at, because SelectCodePanel sets Mode to 1
    // and a later reset would send Ok to the hidden password way.
    Mode = 0;
    if (m_env.NotAllowedUseAccPwdAuth) {
        SelectCodePanel();
        UserPanelVisible = false;
    }
    Notify();
}

void TTempAuthModel::SelectUserPanel()
{
    UserPanelSelected = true;
    PasswordVisible = true;
    AccountLabel = "【请输入账号：】";
    Mode = 0;
    Focus(TempAuthField::Account);
    Notify();
}

// The account box serves both ways: here it takes the code under a changed label, and text already
// typed stays in it.
void TTempAuthModel::SelectCodePanel()
{
    UserPanelSelected = false;
    PasswordVisible = false;
    AccountLabel = "【请录入授权码：】";
    Mode = 1;
    Focus(TempAuthField::Account);
    Notify();
}

// Enter counts as allowed, though TypeAccount adds nothing for it.
bool TTempAuthModel::AccountCharAllowed(char c)
{
    return c == '\b' || c == '\r' || c == '\n' || c == '=' || (c >= '0' && c <= '9')
           || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void TTempAuthModel::TypeAccount(const std::string &text)
{
    // Characters are taken one by one and disallowed ones skipped: "a-1" followed by a Backspace
    // leaves "a" in an empty box. Backspace on empty text does nothing.
    for (char c : text) {
        if (!AccountCharAllowed(c))
            continue;
        if (c == '\b') {
            if (!Account.empty())
                Account.pop_back();
        } else if (c != '\r' && c != '\n') {
            Account += c;
        }
    }
    Notify();
}

// The index is a keypad number from 0 to 13; other numbers do nothing. While the keypad is
// disabled the OK, Cancel and card keys are ignored too, but Ok and Cancel called directly still
// work.
void TTempAuthModel::Key(int index, TempAuthField focused)
{
    if (!KeypadEnabled)
        return;
    if (index >= 0 && index <= 9) {
        if (focused == TempAuthField::Account)
            Account += kAuthDigits[index];
        else if (focused == TempAuthField::Password)
            Password += kAuthDigits[index];
        Notify();
    } else if (index == kBackspaceKey) {
        std::string *text = focused == TempAuthField::Account    ? &Account
                            : focused == TempAuthField::Password ? &Password
                                                                 : nullptr;
        if (text && !text->empty())
            text->pop_back();
        Notify();
    } else if (index == kCardKey) {
        CardCheck();
    } else if (index == kOkKey) {
        Ok();
    } else if (index == kCancelKey) {
        Cancel();
    }
}

void TTempAuthModel::Cancel()
{
    Result = TempAuthResult::Cancel;
    Notify();
}

void TTempAuthModel::Ok()
{
    if (Mode == 1)
        CodeCheck();
    else
        UserNameCheck();
    // Covers the outcomes of both checks, which do not notify by themselves.
    Notify();
}

void TTempAuthModel::CodeCheck()
{
    const std::string code = AuthTrimmed(Account);
    if (code.empty())
        return;
    // Requested before the lookup, so that after a refusal the old code is selected and the next
    // scan or typing can replace it.
    m_selectAccount = true;
    Focus(TempAuthField::Account);
    core::LogInfo("开始授权码授权");
    std::unique_ptr<model::TAppUser> user;
    try {
        user = m_env.FindByAuthorizeCode(code);
    } catch (const std::exception &e) {
        // The closing log line is written on the failure path as well, so each logged start has
        // its end.
        core::LogInfo("完成授权码授权");
        m_env.Prompt->systemBox("提示", core::Format("查询授权用户错误：\r\n%s", e.what()),
                                core::SystemIcon::Information);
        // A lookup that raised leaves the box empty for a new entry, unlike a refusal, which keeps
        // the code.
        Account.clear();
        Focus(TempAuthField::Account);
        return;
    }
    core::LogInfo("完成授权码授权");
    CommonChecks(std::move(user));
}

// Asks for both texts before any lookup. When the login raises, only the password is cleared and
// focused, so the account need not be typed again.
void TTempAuthModel::UserNameCheck()
{
    const std::string account = AuthTrimmed(Account);
    const std::string password = AuthTrimmed(Password);
    if (account.empty()) {
        m_env.Prompt->message("请输入用户名！");
        return;
    }
    if (password.empty()) {
        m_env.Prompt->message("请输入密码！");
        return;
    }
    core::LogInfo("开始用户名授权");
    std::unique_ptr<model::TAppUser> user;
    try {
        user = m_env.UserCenterLogin(account, password);
    } catch (const std::exception &e) {
        core::LogInfo("完成用户名授权");
        m_env.Prompt->systemBox("提示", core::Format("查询授权用户错误：\r\n%s", e.what()),
                                core::SystemIcon::Information);
        Password.clear();
        Focus(TempAuthField::Password);
        return;
    }
    core::LogInfo("完成用户名授权");
    CommonChecks(std::move(user));
}

// Shows the reason itself, so callers only have to stop on false. A user without a state object is
// not treated as disabled.
bool TTempAuthModel::UserMayGrant(const model::TAppUser &user)
{
    if (user.AppUserDelTag) {
        m_env.Prompt->message("授权用户权限不足！");
        return false;
    }
    if (const model::TState *state = user.PeekAppUserState();
        state && model::StateContains(*state, model::AppUserStateDisabled())) {
        m_env.Prompt->message("授权用户权限已停用！");
        return false;
    }
    if (m_module == kAiUploadModule) {
        const model::TBranch *branch = user.PeekBranch();
        // For this module the user must belong to branch 99; a user with no branch is refused as
        // well.
        if (!branch || branch->BranchNum != 99) {
            m_env.Prompt->message(core::Format("只有管理中心用户才能授权[%s][%s]的权限！", m_module,
                                               m_operation));
            return false;
        }
    }
    return true;
}

void TTempAuthModel::CommonChecks(std::unique_ptr<model::TAppUser> user)
{
    // A null user means the lookup worked but found nobody; failures arrive as exceptions and were
    // reported by the caller.
    if (!user) {
        m_env.Prompt->message("授权用户不存在！");
        return;
    }
    if (!UserMayGrant(*user))
        return;
    if (!m_env.HasPrivilege(*user, m_module, m_operation)) {
        m_env.Prompt->message(core::Format("授权用户[%s]没有操作[%s][%s]的权限！", user->AppUserName,
                                           m_module, m_operation));
        return;
    }
    Grant(std::move(user));
}

void TTempAuthModel::Grant(std::unique_ptr<model::TAppUser> user)
{
    // The name is logged before the move, after which user is empty. The model then owns the
    // granting user, so GrantingUser is set by the time Result says Ok.
    core::LogInfo(core::Format("授权操作成功，[%s]成功授予[%s][%s][%s]操作权限！", user->AppUserName,
                               m_env.ActiveUserName, m_module, m_operation));
    m_granting = std::move(user);
    Result = TempAuthResult::Ok;
}

// Works in either Mode and does not read the text boxes. It notifies on its own because Key calls
// it without doing so.
void TTempAuthModel::CardCheck()
{
    std::string card;
    try {
        // The serial number is looked up as decimal text without leading zeros.
        card = std::to_string(m_env.ReadCardSerial());
    } catch (const std::exception &) {
        m_env.Prompt->message("卡片读取失败，请检查卡片是否放置正确。");
        return;
    }
    std::unique_ptr<model::TAppUser> user = m_env.ReadAuthorizeCard(card);
    if (!user) {
        // The number identifies the card: the log keeps only its end.
        core::LogError(core::Format("授权卡号[%s]未登记！", MaskedCardNumber(card)));
        m_env.Prompt->message(core::Format("授权卡号[%s]未登记！", card));
        Notify();
        return;
    }
    // When a user centre copy is returned it replaces the local user, and the checks below judge
    // that copy; a null result keeps the local user.
    if (m_env.CardUserCentreCopy) {
        if (auto centre = m_env.CardUserCentreCopy(*user)) {
            user = std::move(centre);
            // Only the centre's copy is tested for its till type: an empty type passes, any other
            // must contain "收银台".
            if (!user->AppUserPosType.empty()
                && user->AppUserPosType.find("收银台") == std::string::npos) {
                m_env.Prompt->message("授权用户不可授权收银台！");
                Notify();
                return;
            }
        }
    }
    // A card grants no more than the other ways: the final user is checked the same way.
    if (!UserMayGrant(*user)) {
        Notify();
        return;
    }
    if (!m_env.HasPrivilege(*user, m_module, m_operation)) {
        m_env.Prompt->message("授权用户权限不足！");
        Notify();
        return;
    }
    Grant(std::move(user));
    if (m_module == "消费卡反存款")
        m_env.Prompt->message("授权成功，请移走授权卡！");
    Notify();
}

bool ShowTempAuth(TTempAuthEnvironment environment,
                  const std::string &module,
                  std::string &grantingUserName,
                  const std::string &operation,
                  const std::function<bool(TTempAuthModel &)> &run)
{
    // Emptied before anything can fail, so the caller never sees a name left from an earlier
    // grant.
    grantingUserName.clear();
    TTempAuthModel model(std::move(environment), module, operation);
    // Show comes before the view runs, so the view starts with the right panel and the focus
    // request waiting.
    model.Show();
    // The view's own answer is not enough: the model must also have reached Ok and hold a user.
    const bool ok = run(model) && model.Result == TempAuthResult::Ok && model.GrantingUser();
    model.Changed = nullptr;
    // The name is copied out here because the user is destroyed with the model on return.
    if (ok)
        grantingUserName = model.GrantingUser()->AppUserName;
    return ok;
}

} // namespace settings
