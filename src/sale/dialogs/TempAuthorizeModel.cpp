/*
 * Lets a second user approve one operation by password, card or code, and keeps a copy of whoever
 * did. Open loads the users and picks the buttons; it must run first, because the password and
 * card paths search what it loaded. Ok sends the typed text to ByCode or ByPassword by its length,
 * while AuthByCard starts from the reader. Each path asks MayAct before it ends in Grant, which
 * logs the approval and stores the copy.
 */
#include "sale/dialogs/TempAuthorizeModel.h"

#include "core/Codec.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "model/state.h"
#include "paramdocs/retail/AppUserPropertyXMLSerializable.h"
#include "params/session/CachedLists.h"
#include "params/session/Privileges.h"
#include "platform/cards/ISmartCardService.h"

#include <algorithm>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace sale {

namespace {

constexpr int kDisabledStateBit = 2; // "不启用"
constexpr int kHeadOfficeBranch = 99;

// The state code is read as a set of bits: code 3 is disabled (3 & 2 = 2), code 1 is not. A user
// without a state counts as enabled.
bool UserDisabled(const model::TAppUser &user)
{
    const model::TState *state = user.PeekAppUserState();
    return state && (state->Code & kDisabledStateBit) == kDisabledStateBit;
}

bool HasRoles(const model::TAppUser &user)
{
    const model::TSystemRoleArray *roles = user.PeekSystemRoleList();
    return roles && roles->Count() > 0;
}

// Whole parts are compared, not text within them: branch 1 is not found in "11,12", though a plain
// substring search would find it.
bool ListsBranch(const std::string &branchNums, int branchNum)
{
    std::stringstream in(branchNums);
    std::string part;
    const std::string wanted = std::to_string(branchNum);
    while (std::getline(in, part, ','))
        if (std::string(core::TrimControl(part)) == wanted)
            return true;
    return false;
}

std::string TrimmedText(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

} // namespace

// The length is kept: "12345678" becomes "****5678". Up to four characters come back unchanged,
// which also keeps the subtraction below from wrapping around.
std::string MaskedCardNumber(const std::string &number)
{
    if (number.size() <= 4)
        return number;
    return std::string(number.size() - 4, '*') + number.substr(number.size() - 4);
}

bool RequestTempAuthorizationUser(const std::string &module,
                                  std::shared_ptr<const model::TAppUser> &authoriser,
                                  const std::string &operation)
{
    authoriser.reset();
    // The local shared pointer keeps the authorizer alive until its request returns, even if
    // another one is registered meanwhile.
    const std::shared_ptr<params::IAuthorizer> authorizer = params::GetAuthorizer();
    if (!authorizer)
        return false;
    authoriser = authorizer->RequestTempAuthorization(module, operation);
    return authoriser != nullptr;
}

bool RequestTempAuthorization(const std::string &module, std::string &authoriser, const std::string &operation)
{
    authoriser.clear();
    std::shared_ptr<const model::TAppUser> user;
    if (!RequestTempAuthorizationUser(module, user, operation))
        return false;
    authoriser = user->AppUserName;
    return true;
}

TTempAuthorizeModel::TTempAuthorizeModel(TTempAuthorizeEnv env, std::string module, std::string operation)
    : m_env(std::move(env))
    , m_module(std::move(module))
    , m_operation(std::move(operation))
{}

TTempAuthorizeModel::~TTempAuthorizeModel() = default;

const core::IClock &TTempAuthorizeModel::Clock() const
{
    // Static, because a reference to it is returned and must stay valid after the call.
    static const core::SystemClock wallClock;
    return m_env.Clock ? *m_env.Clock : wallClock;
}

// Without a rights object nobody may act, so Open makes no buttons and every path refuses.
bool TTempAuthorizeModel::MayAct(model::TAppUser &user)
{
    return m_env.Rights && m_env.Rights->CheckUserPrivilege(user, m_module, m_operation);
}

void TTempAuthorizeModel::Open()
{
    // The buttons are raw pointers into m_users, so both are dropped together. An earlier grant is
    // forgotten too, so a reopened dialog cannot report the previous authoriser.
    m_authoriser.reset();
    m_buttons.clear();
    m_users.reset();
    try {
        auto service = m_env.Lists->Factory().AppUserService();
        m_users = m_env.LightUserList
                      ? service->FindByBranchNotRole(m_env.Lists->BookCode(), m_env.Lists->BranchNum())
                      : service->FindByBranch(m_env.Lists->BookCode(), m_env.Lists->BranchNum());
    } catch (const std::exception &e) {
        core::LogError(std::string("读取授权用户失败：") + e.what());
        m_env.Prompt->message(std::string("读取授权用户失败：") + e.what());
    }
    // After a failed read m_users is null: the loop is skipped and Current becomes -1.
    for (int i = 0; m_users && i < m_users->Count(); ++i) {
        model::TAppUser *user = m_users->GetItems(i);
        if (!user || user->AppUserDelTag || UserDisabled(*user) || !user->CompanyUserId.empty())
            continue;
        if (MayAct(*user))
            m_buttons.push_back(user);
    }
    Current = m_buttons.empty() ? -1 : 0;
    Password.clear();
    m_shown = Clock().Now();
}

int TTempAuthorizeModel::Rows() const
{
    const int count = static_cast<int>(m_buttons.size());
    // Rounds up to full rows: 7 buttons give (7 + 2) / 3 = 3. An empty grid still counts as one
    // row.
    return std::max(1, (count + kColumns - 1) / kColumns);
}

void TTempAuthorizeModel::Move(int rows, int columns)
{
    if (Current < 0)
        return;
    // With 7 buttons, cell 4 is row 1, column 1. One to the right gives cell 5; one down gives 2 *
    // 3 + 1 = 7, which does not exist, so the cell stays. The column check stops a step right from
    // cell 2 from wrapping to cell 3 in the next row.
    const int row = Current / kColumns + rows;
    const int column = Current % kColumns + columns;
    const int target = row * kColumns + column;
    if (row < 0 || column < 0 || column >= kColumns || target >= static_cast<int>(m_buttons.size()))
        return;
    Current = target;
}

bool TTempAuthorizeModel::Accepts(char ch)
{
    return ch == '\b' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

void TTempAuthorizeModel::Keypad(char key)
{
    if (key >= '0' && key <= '9')
        Password.push_back(key);
    else if (key == 'C')
        Password.clear();
    // A touch still under way when the dialog opened types nothing.
    const core::TDateTime now = Clock().Now();
    // Runs after the key was added, so an early click loses its own digit along with the rest of
    // the box. A clock set back to before the showing time counts as early as well.
    if (now < m_shown || core::MillisecondsBetween(now, m_shown) < kKeypadGuardMs)
        Password.clear();
}

void TTempAuthorizeModel::Refuse(const std::string &text)
{
    m_env.Prompt->message(text);
}

bool TTempAuthorizeModel::Grant(const model::TAppUser &user)
{
    core::LogInfo(core::Format("授权操作成功，[%s]成功授予[%s][%s][%s]操作权限！", user.AppUserName,
                               m_env.ActiveUserName, m_module, m_operation));
    // A copy is kept because the user passed in may belong to m_users, which the next Open
    // replaces, or to a local of the calling path.
    m_authoriser = std::shared_ptr<const model::TAppUser>(model::CloneOf(user));
    return true;
}

bool TTempAuthorizeModel::Ok()
{
    const std::string text = TrimmedText(Password);
    // Length alone decides: a text of exactly 16 characters goes to the server as a code and is
    // not tried as a password. The NoPasswords rule therefore leaves codes usable.
    if (text.size() == static_cast<std::size_t>(kCodeLength))
        return ByCode(text);
    if (m_env.NoPasswords && m_env.NoPasswords()) {
        Refuse("不允许账号和密码授权！");
        return false;
    }
    return ByPassword(text);
}

bool TTempAuthorizeModel::ByPassword(const std::string &text)
{
    if (Current < 0 || Current >= static_cast<int>(m_buttons.size())) {
        Refuse("请选择授权用户！");
        return false;
    }
    const model::TAppUser &chosen = *m_buttons[static_cast<std::size_t>(Current)];
    if (!core::MatchesEncrypted(chosen.AppUserPassword, chosen.AppUserPwKey, text)) {
        Refuse("密码错误，请重新输入！");
        Password.clear();
        return false;
    }
    // The buttons are const pointers, but the rights check takes a non-const user. The objects
    // themselves are not const (Open gets them as such from m_users), so the cast is allowed. The
    // right is asked again here, not taken from the filter in Open.
    model::TAppUser &user = const_cast<model::TAppUser &>(chosen);
    if (!MayAct(user)) {
        Refuse(core::Format("授权用户[%s]没有操作[%s][%s]的权限！", user.AppUserName, m_module, m_operation));
        return false;
    }
    return Grant(user);
}

// Null means that no fresh copy could be had: no login is set, it found no user, or a step raised.
// The callers differ: the card path falls back to the listed user, the code path refuses.
std::unique_ptr<model::TAppUser> TTempAuthorizeModel::Refreshed(const model::TAppUser &user)
{
    if (!m_env.UserCenterLogin)
        return nullptr;
    try {
        // The decrypted password lives only for the call.
        const std::string password =
            core::DecryptWithHexKey(TrimmedText(user.AppUserPassword), user.AppUserPwKey, false);
        std::unique_ptr<model::TAppUser> fresh = m_env.UserCenterLogin(user.AppUserCode, password);
        // The limits of the authoriser (largest discounts, till use) come with the fresh copy.
        if (fresh && !fresh->AppUserProperty.empty())
            fresh->SetUserProperty(paramdocs::TAppUserPropertyXMLSerializable::Deserialize(fresh->AppUserProperty));
        return fresh;
    } catch (const std::exception &e) {
        core::LogError(std::string("用户中心读取授权用户失败：") + e.what());
        return nullptr;
    }
}

bool TTempAuthorizeModel::AuthByCard()
{
    std::string number;
    try {
        std::unique_ptr<platform::ISmartCardService> card = m_env.CardService ? m_env.CardService() : nullptr;
        // Raised so that a missing reader ends in the same log line and message as a failed read.
        if (!card)
            throw std::runtime_error("no card reader");
        // The serial becomes plain decimal text, and the user's card field must equal it exactly;
        // leading zeros there would prevent a match.
        number = std::to_string(card->GetSerialNo());
    } catch (const std::exception &e) {
        core::LogError(std::string("读授权卡失败：") + e.what());
        Refuse("卡片读取失败，请检查卡片是否放置正确。");
        return false;
    }
    // Searches all loaded users, not the buttons, so a user left out of the grid can still be
    // found by card. Whether he holds the right is decided further down, on the refreshed copy if
    // there is one.
    const model::TAppUser *listed = nullptr;
    for (int i = 0; m_users && i < m_users->Count(); ++i) {
        const model::TAppUser *user = m_users->GetItems(i);
        if (user && !user->AppUserDelTag && !UserDisabled(*user) && user->AppUserAuthorizeCard == number) {
            listed = user;
            break;
        }
    }
    if (!listed) {
        // The card number is a credential: the log keeps only its last four characters.
        core::LogError(core::Format("授权卡号[%s]未登记！", MaskedCardNumber(number)));
        Refuse(core::Format("授权卡号[%s]未登记！", number));
        Password.clear();
        return false;
    }
    std::unique_ptr<model::TAppUser> user = Refreshed(*listed);
    if (!user)
        user = model::CloneOf(*listed);
    // An empty position type sets no limit; otherwise the text must contain "收银台" somewhere.
    if (!user->AppUserPosType.empty() && user->AppUserPosType.find("收银台") == std::string::npos) {
        Refuse("授权用户不可授权收银台！");
        return false;
    }
    if (!MayAct(*user)) {
        Refuse("授权用户权限不足！");
        return false;
    }
    // Refuse only shows a message, so the grant still follows.
    if (m_module == "消费卡反存款")
        Refuse("授权成功，请移走授权卡！");
    return Grant(*user);
}

bool TTempAuthorizeModel::ByCode(const std::string &code)
{
    std::unique_ptr<model::TAppUser> server;
    core::LogInfo("开始授权码授权");
    try {
        if (m_env.FindUserByCode)
            server = m_env.FindUserByCode(code);
    } catch (const std::exception &e) {
        core::LogInfo("完成授权码授权");
        m_env.Prompt->systemBox("提示", core::Format("查询授权用户错误：\r\n%s", e.what()), core::SystemIcon::Information);
        Password.clear();
        return false;
    }
    core::LogInfo("完成授权码授权");
    if (!server) {
        Refuse("授权码无效，请重新输入！");
        Password.clear();
        return false;
    }
    if (server->AppUserDelTag) {
        Refuse("授权用户权限不足！");
        return false;
    }
    if (UserDisabled(*server)) {
        Refuse("授权用户权限已停用！");
        return false;
    }
    const int branch = m_env.Lists->BranchNum();
    std::unique_ptr<model::TAppUser> shown;
    std::unique_ptr<model::TAppUser> local;
    try {
        // A failed local read is only logged, and the user is then treated like one not stored
        // locally.
        local = m_env.Lists->Factory().AppUserService()->ReadAppUser(server->AppUserNum);
    } catch (const std::exception &e) {
        core::LogError(std::string("读取本地授权用户失败：") + e.what());
    }
    if (local) {
        // The local record is preferred, except when it belongs to another branch and has no
        // roles; then the server's copy is shown.
        shown = local->BranchNum != branch && !HasRoles(*local) ? model::CloneOf(*server) : std::move(local);
    } else {
        shown = model::CloneOf(*server);
        // A user unknown locally must belong to the head office or this branch, or list this
        // branch among those he may query: at branch 12, "3,12" passes and "3,112" does not.
        if (server->BranchNum != kHeadOfficeBranch && server->BranchNum != branch
            && !ListsBranch(server->QueryBranchNums, branch)) {
            Refuse("非当前门店用户不允许授权！");
            return false;
        }
    }
    if (!HasRoles(*shown) && m_env.UserCenterLogin) {
        shown = Refreshed(*server);
        if (!shown) {
            Refuse("授权码无效，请重新输入！");
            Password.clear();
            return false;
        }
    }
    if (!MayAct(*server)) {
        Refuse(core::Format("授权用户[%s]没有操作[%s][%s]的权限！", shown->AppUserName, m_module, m_operation));
        return false;
    }
    return Grant(*server);
}

} // namespace sale
