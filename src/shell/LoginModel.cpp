/*
 * Runs the till's login. Show prepares the choice between the open business day and a new one, the
 * input methods edit the typed texts, and Login checks the attempt before handing the user to
 * LoginNewDay or LoginActiveDay. Both of these end in Complete, which enters the session and sets
 * Result to Ok, while a refused attempt returns with Result still None. Changes are announced
 * through Notify, and focus wishes wait until TakeFocusRequests collects them. Environment hooks
 * are mostly optional and tested before use, but Login needs Prompt and Context to be set.
 */
#include "shell/LoginModel.h"

#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "services/LocalServiceTexts.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "model/settings.h"
#include "services/json/JsonValueForms.h"
#include "services/organisation.h"
#include "services/posmachine.h"
#include "services/posorder.h"
#include "services/shifts.h"
#include "services/users.h"
#include "shell/AppContext.h"
#include "shell/users/NewShift.h"
#include "shell/wiring/ShellWiring.h"

#include <algorithm>
#include <cctype>

namespace shell {
namespace {

constexpr const char *kProductNotice = "FrontTill 连锁门店收银系统";

std::string Upper(std::string text)
{
    // The cast keeps bytes above 127, as in UTF-8 text, from reaching toupper as negative values,
    // for which its behaviour is undefined.
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

//! The password as the key's decryption would give it: without blanks.
std::string WithoutBlanks(const std::string &text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            out += c;
    return out;
}

template <class T>
std::shared_ptr<T> Local()
{
    return localdb::NewLocalService<T>();
}

std::string WhatOf(const std::exception &e)
{
    return e.what();
}

} // namespace

bool CloseTimeForcesNewDay(const std::string &closeTime, const std::string &now)
{
    // Four-digit hhnn texts sort like the times they name, so plain string comparison is enough. A
    // closing time after noon, such as "2200", forces the new day at whatever hour it is; Show
    // asks only when the open day is already earlier than today.
    if (closeTime > "1200" && closeTime <= "2400")
        return true;
    // A closing time before noon belongs to the night after the business day: with "0300" the old
    // day still holds at "0215" and ends at "0300". Exactly "1200" meets neither condition and
    // forces nothing, while "0000" is met by every time of day.
    return closeTime >= "0000" && closeTime < "1200" && now >= closeTime;
}

TLoginModel::TLoginModel(TLoginEnvironment environment)
    : m_env(std::move(environment))
{
    Footer = kProductNotice;
}

TLoginModel::~TLoginModel() = default;

core::TDateTime TLoginModel::Now() const
{
    return m_env.Clock ? m_env.Clock->Now() : core::Now();
}

void TLoginModel::Notify()
{
    if (Changed)
        Changed();
}

std::vector<LoginFocus> TLoginModel::TakeFocusRequests()
{
    // The exchange leaves an empty list behind, so a request is handed out once and not repeated
    // at the next call.
    return std::exchange(m_focus, {});
}

bool TLoginModel::FaceBranch()
{
    // A branch that has no record counts as one without face recognition.
    auto branch = Local<services::IBranchService>()->ReadBranch(m_env.BookCode, m_env.BranchNum);
    return branch && branch->EnablePosFaceRec;
}

// The later steps override the earlier ones: an open shift sets the first choice, an earlier
// business day or a passed closing time changes it, and PluMode has the last word on which day is
// checked.
void TLoginModel::Show()
{
    NewDayDate = core::DateOf(Now());
    Days.clear();
    SelectedDay = -1;
    auto active = Local<services::ILoginService>()->GetActiveShiftTable(m_env.BookCode,
                                                                        m_env.BranchNum);
    // The shift becomes shared because the day list holds it as well as this method, which still
    // reads its business day further down.
    std::shared_ptr<model::TShiftTable> current(std::move(active));
    if (current) {
        Days.push_back({core::FormatDateTime("yyyy-mm-dd", current->ShiftTableBizDate), current});
        SelectedDay = 0;
        ActiveDay.Checked = true;
        NewDay.Checked = false;
    } else {
        NewDay.Checked = true;
        ActiveDay.Checked = false;
        ActiveDay.Enabled = false;
        DayListEnabled = false;
    }

    // Reset first, so that a closing time from an earlier Show does not linger when the branch
    // below is not taken.
    m_env.Context->Session().Memos().SetBranchCloseTimeText("0000");
    const std::string today = core::FormatDateTime("yyyymmdd", Now());
    auto param = m_env.SaleParam ? m_env.SaleParam() : nullptr;
    // The yyyymmdd texts compare like dates: "20240131" is less than "20240201".
    const bool earlier = current && current->ShiftTableBizday < today;
    if (earlier && param && param->EnableBranchCloseTime) {
        auto branch =
            Local<services::IBranchService>()->ReadBranch(m_env.BookCode, m_env.BranchNum);
        const std::string closeTime =
            branch ? core::FormatDateTime("hhnn", branch->BranchCloseTime) : "0000";
        m_env.Context->Session().Memos().SetBranchCloseTimeText(closeTime);
        // When the closing time is not yet reached, nothing changes here and the earlier day stays
        // checked: with "0300" a cashier at 01:30 still continues yesterday's day.
        if (CloseTimeForcesNewDay(closeTime, core::FormatDateTime("hhnn", Now()))) {
            NewDay.Checked = true;
            // With F2Enabled off, SelectActiveDay returns at once, and the label goes through the
            // same method, so the cashier cannot choose the open day again from either.
            ActiveDay = {false, false};
            ActiveLabelClickable = false;
            F2Enabled = false;
        }
    } else if (earlier) {
        // Without the closing time rule an earlier day only moves the preselection to the new day;
        // the open day can still be chosen.
        NewDay.Checked = true;
        ActiveDay.Checked = false;
    }
    if (m_env.PluMode && m_env.PluMode()) {
        ActiveDay.Checked = true;
        NewDay.Checked = false;
    }
    // The scale and drawer library of some terminals has no counterpart here: nothing to load.
    Focus(LoginFocus::User);
    if (m_env.ShortcutsEnabled && m_env.ShortcutsEnabled()) {
        NewDayCaption = "新的营业日(F1)";
        ActiveDayCaption = "当前营业日(F2)";
    }
    if (FaceBranch()) {
        core::LogInfo("开启人脸识别");
        SettingsVisible = true;
        if (m_env.StartFaceTerminal)
            m_env.StartFaceTerminal();
        else
            core::LogInfo("加载人脸识别dll失败");
    } else {
        SettingsVisible = false;
    }
    const std::string hotline = "客服热线：" + m_env.Hotline;
    if (m_env.SmallScreen)
        Footer = std::string(kProductNotice) + "\n" + hotline;
    else if (m_env.Hotline != m_env.DefaultHotline)
        Footer = std::string(kProductNotice) + " " + hotline;
    Notify();
}

void TLoginModel::SelectNewDay()
{
    NewDay.Checked = true;
    ActiveDay.Checked = false;
    Notify();
}

void TLoginModel::SelectActiveDay()
{
    if (!F2Enabled)
        return;
    ActiveDay.Checked = true;
    NewDay.Checked = false;
    Notify();
}

void TLoginModel::ActiveLabelClicked()
{
    if (ActiveLabelClickable)
        SelectActiveDay();
}

void TLoginModel::Digit(char digit, bool userFocused, bool passwordFocused)
{
    // The user field wins if both flags are set. With neither set the digit is dropped, and
    // nothing is announced.
    if (userFocused) {
        UserText += digit;
        Focus(LoginFocus::User);
    } else if (passwordFocused) {
        PasswordText += digit;
        Focus(LoginFocus::Password);
    } else {
        return;
    }
    Notify();
}

void TLoginModel::Clear()
{
    UserText.clear();
    PasswordText.clear();
    Focus(LoginFocus::User);
    Notify();
}

void TLoginModel::Download()
{
    // The rate is raised to 1 for this run only. The former value is put back on both ways out,
    // after a normal end and before an exception is passed on; where no reader is set, 0 is what
    // gets restored.
    const int previous = m_env.DownLoadRate ? m_env.DownLoadRate() : 0;
    if (m_env.SetDownLoadRate)
        m_env.SetDownLoadRate(1);
    std::string result;
    try {
        if (m_env.SyncData)
            result = m_env.SyncData();
    } catch (...) {
        if (m_env.SetDownLoadRate)
            m_env.SetDownLoadRate(previous);
        throw;
    }
    if (m_env.SetDownLoadRate)
        m_env.SetDownLoadRate(previous);
    // The progress window has closed with the run: its result stays for the cashier to read.
    if (!result.empty() && m_env.Prompt)
        m_env.Prompt->message(result);
}

void TLoginModel::DownKey()
{
    if (FaceBranch()) {
        // The download is handed over as a callback, so it runs when the upload calls it. The
        // callback holds this model by pointer, which must therefore outlive the upload.
        if (m_env.UploadFaceEmployees)
            m_env.UploadFaceEmployees([this] { Download(); });
    } else {
        Download();
    }
}

void TLoginModel::OpenSettings()
{
    if (m_env.OpenFaceSettings)
        m_env.OpenFaceSettings();
}

void TLoginModel::ShowError(const std::string &text)
{
    m_env.Prompt->message(text);
}

void TLoginModel::ResetPosMachinePath()
{
    // A question with OK and Cancel: the touch confirm box is this till's form of it.
    if (!m_env.Prompt->confirm("确定要更新数据库路径为当前路径？"))
        return;
    core::LogInfo("用户操作更新数据库路径为当前路径");
    auto machines = Local<services::IPosMachineService>();
    auto list = machines->FindMachineByBranch(m_env.BookCode, m_env.BranchNum);
    const int own = m_env.PosMachineNumber ? m_env.PosMachineNumber() : 0;
    for (int i = 0; list && i < list->Count(); ++i) {
        model::TPosMachine &machine = *(*list)[i];
        // Only the till's own row is changed, and the loop stops after it. A null list ends the
        // loop before its first pass.
        if (machine.PosMachineNum != own)
            continue;
        machine.PosMachinePath = m_env.ProgramDir;
        // Login refuses as long as the recorded path differs from the program directory, so
        // recording the present one is what lets the next attempt pass that check.
        if (m_env.SetRecordedInstallPath)
            m_env.SetRecordedInstallPath(m_env.ProgramDir);
        // The remote update comes before the local row is written; an exception from it leaves the
        // local row unchanged.
        if (m_env.UpdatePosMachineRemote)
            m_env.UpdatePosMachineRemote(machine);
        machines->UpdatePosMachine(&machine);
        const int sequence = m_env.IssuePosMachineSequence ? m_env.IssuePosMachineSequence(machine)
                                                            : 0;
        // Zero also stands for an absent hook, so a stored sequence is replaced only by a number
        // of at least 1.
        if (sequence >= 1) {
            machines->SaveOrUpdateMachineSequence(m_env.BookCode, std::to_string(sequence));
            if (m_env.SetMachineSequence)
                m_env.SetMachineSequence(sequence);
        }
        break;
    }
}

bool TLoginModel::CheckPosTerminal()
{
    // The identifier in the context takes precedence; the environment's machine id serves only
    // when that one is empty.
    std::string terminal = m_env.Context->TerminalMachineId;
    if (terminal.empty())
        terminal = m_env.MachineId;
    std::unique_ptr<model::TPosMachine> machine;
    try {
        machine = Local<services::IPosMachineService>()->FindMachineByTerminalId(
            m_env.BookCode, m_env.BranchNum, terminal);
    } catch (const std::exception &e) {
        core::LogError("POS终端验证失败：" + WhatOf(e));
        // Login adds its own refusal when this returns false, so after a failed lookup the cashier
        // sees two messages.
        m_env.Prompt->message("POS终端验证失败！");
        return false;
    }
    if (machine && machine->PosMachineEnabled)
        return true;
    // A till that is unknown or not enabled is refused only if this resource reads "TRUE" in any
    // letter case. With the resource missing or holding another value, the login goes on.
    auto resource = Local<services::IBookResourceService>()->Read(m_env.BookCode, "POS终端登录验证");
    return !(resource && Upper(resource->BookResourceParam) == "TRUE");
}

bool TLoginModel::StockCarryAllows(const std::string &bizday, std::string *expected)
{
    if (!(m_env.PosNeedStockCarry && m_env.PosNeedStockCarry()))
        return true;
    const std::string last = m_env.GetLastStockCarryDay ? m_env.GetLastStockCarryDay() : "";
    // No recorded day, the text "null" or a date that cannot be read puts no limit on the login.
    // In these cases `expected` stays untouched, so a caller may rely on it only after a false
    // result.
    if (last.empty() || last == "null")
        return true;
    const auto day = core::TryStrToDateTimeFmt("yyyymmdd", last);
    if (!day)
        return true;
    const std::string next = core::FormatDateTime("yyyymmdd", core::IncDay(*day, 1));
    if (expected)
        *expected = next;
    // Just the day after the last carried one may be opened: with "20240229" recorded, "20240301"
    // passes, while both "20240229" and "20240302" are refused.
    return bizday == next;
}

void TLoginModel::RefuseUser(const std::string &text)
{
    // The user name stays for another try; only the password has to be typed again.
    m_env.Prompt->message(text);
    PasswordText.clear();
    Focus(LoginFocus::SelectUser);
    Focus(LoginFocus::User);
    Notify();
}

void TLoginModel::Login()
{
    // Cleared at the start, so that the early returns below cannot leave the Ok of a former
    // attempt standing.
    Result = LoginResult::None;
    const TLoginEnvironment &env = m_env;
    core::IPrompt &prompt = *env.Prompt;

    const std::string recorded = env.RecordedInstallPath ? env.RecordedInstallPath() : "";
    // An empty recorded path passes, as there is nothing to compare it with.
    if (!recorded.empty() && recorded != env.ProgramDir) {
        prompt.systemBox("提示",
                         "数据库路径错误，请检查程序目录是否发生变更。\r\n原路径：" + recorded,
                         core::SystemIcon::Warning);
        return;
    }
    if (!CheckPosTerminal()) {
        prompt.message("当前POS终端还未经总部确认，不允许登录系统！");
        core::LogError("POS终端未经总部确认不允许登录系统!！");
        return;
    }
    // True from LookUpTerminal means the till's record was not found. After a successful
    // registration the second lookup must therefore answer false for the login to go on.
    if (env.LookUpTerminal && env.LookUpTerminal()) {
        // A till without its record registers it first; it is looked up again afterwards.
        const bool registered = env.RegisterPosMachine && env.RegisterPosMachine();
        if (!registered || env.LookUpTerminal()) {
            prompt.message("系统找不到POS机, 请重新下载数据！");
            return;
        }
    }
    auto branches = Local<services::IBranchService>();
    // A branch without a record is not refused at this point; the two checks apply only to one
    // that was read.
    if (auto branch = branches->ReadBranch(env.BookCode, env.BranchNum)) {
        if (branch->BranchStatus == 1) {
            prompt.message(core::Format("门店[%s]已闭店，不允许登录前台收银！", branch->BranchName));
            return;
        }
        if (!branch->BranchActived) {
            prompt.message(core::Format("门店[%s]已关店，不允许登录前台收银！", branch->BranchName));
            return;
        }
    }
    // LoginActiveDay indexes Days with SelectedDay without a check of its own, so an index out of
    // range has to be stopped here.
    if (ActiveDay.Checked && (SelectedDay < 0 || SelectedDay >= static_cast<int>(Days.size()))) {
        prompt.message("请选择登录的营业日");
        return;
    }
    // Trimming serves the emptiness test only; the login service receives both texts as they were
    // typed.
    if (services::json::TrimText(UserText).empty()) {
        prompt.message("请输入用户帐户信息!");
        Focus(LoginFocus::User);
        return;
    }
    if (services::json::TrimText(PasswordText).empty()) {
        prompt.message("请输入用户密码!");
        Focus(LoginFocus::Password);
        return;
    }

    std::string message;
    auto user = Local<services::ILoginService>()->Login(
        env.BookCode, env.BranchNum, UserText, PasswordText, env.MachineId, env.ClientVersion,
        message);
    if (!user) {
        RefuseUser("用户登录失败：" + message);
        return;
    }
    // A user without a property record is refused just like one whose record does not grant the
    // till.
    const model::TAppUserProperty *property = user->PeekUserProperty();
    if (!property || !property->FrontTILLUser) {
        RefuseUser(core::Format("用户[%s]不允许登录前台收银！", user->AppUserCode));
        return;
    }
    if (user->AppUserCashier == 2) {
        RefuseUser(core::Format("收银员[%s]不允许登录前台收银！", user->AppUserCode));
        return;
    }
    // Complete may need the typed password for the remote login, so it is kept in a member until
    // this method ends. The guard below clears it on every return and also when an exception
    // passes through.
    m_typedPassword = PasswordText;
    struct Forget
    {
        std::string &text;
        // The characters are overwritten before the text is cleared, since clear alone only sets
        // the length to zero.
        ~Forget() { text.assign(text.size(), '\0'), text.clear(); }
    } forget{m_typedPassword};

    auto param = env.SaleParam ? env.SaleParam() : nullptr;
    if (env.Tenants && env.Tenants->Contains(kLoginScopeCheckTenants, env.BookCode) && param
        && param->ManagementCanSale) {
        auto branch = branches->ReadBranch(env.BookCode, env.BranchNum);
        // The scope counts as missing only if the list of templates is empty and the single
        // template number is 0 as well; branch 99 is exempt.
        if (branch && branch->ManagementTemplateNums.empty() && branch->ManagementTemplateNum == 0
            && branch->BranchNum != 99) {
            prompt.message("门店未设置经营范围不允许前台销售！");
            return;
        }
    }

    auto shifts = Local<services::IShiftTableService>();
    // Shifts of another branch in the database do not refuse the login by themselves. It is
    // refused if this branch has none of its own; otherwise the seven-day check below can only add
    // a warning, after which the login continues.
    if (shifts->CheckOtherBranchShiftTable(env.BookCode, env.BranchNum)) {
        if (!shifts->CheckNowBranchShiftTable(env.BookCode, env.BranchNum)) {
            prompt.message("程序不允许登录，请数据库重建！");
            return;
        }
        // Seven days back from 10 March 2024 gives "20240303".
        const std::string weekAgo = core::FormatDateTime("yyyymmdd", core::IncDay(Now(), -7));
        if (shifts->CheckOtherBranchSevenDay(env.BookCode, env.BranchNum, weekAgo))
            prompt.message("门店数据有异常，请交班上传后重建数据库！");
    }

    if (env.Tenants && env.Tenants->Contains(kLoginBalanceCheckTenants, env.BookCode)
        && env.FindLoginBranchBalance) {
        try {
            if (auto balance = env.FindLoginBranchBalance()) {
                // The small margin lets a rounding remainder such as -0.00005 pass as zero, while
                // a shortfall of -0.01 refuses the login.
                const bool item = balance->itemAvailableAmount < -0.0001;
                const bool card = balance->cardAvailableAmount < -0.0001;
                std::string text;
                if (item && card)
                    text = core::Format(
                        "当前门店校验商品记帐户余额[%.2f]，储值卡记帐户余额[%.2f]，不允许登陆！",
                        balance->itemAccountBalance, balance->cardAccountBalance);
                else if (item)
                    text = core::Format("当前门店校验商品记帐户余额[%.2f]，不允许登陆！",
                                        balance->itemAccountBalance);
                else if (card)
                    text = core::Format("当前门店校验储值卡记帐户余额[%.2f]，不允许登陆！",
                                        balance->cardAccountBalance);
                if (!text.empty()) {
                    prompt.message(text);
                    return;
                }
            }
        } catch (const std::exception &e) {
            // A balance that could not be fetched does not block the till: the error is logged and
            // the login goes on. Only an answer that shows a shortfall refuses.
            core::LogError("收银登录校验错误：" + WhatOf(e));
        }
    }

    const bool closeTimeOn = param && param->EnableBranchCloseTime;
    if (NewDay.Checked)
        LoginNewDay(std::move(user), closeTimeOn);
    else if (ActiveDay.Checked)
        LoginActiveDay(std::move(user), closeTimeOn);
    else
        prompt.message("请选择[新的营业日]");
}

void TLoginModel::LoginNewDay(std::unique_ptr<model::TAppUser> user, bool closeTimeOn)
{
    const TLoginEnvironment &env = m_env;
    core::IPrompt &prompt = *env.Prompt;
    auto shifts = Local<services::IShiftTableService>();
    // Without the closing time rule nobody's shift is closed automatically, so the other cashiers
    // must hand over first. With the rule on, the open shifts are closed further down instead.
    if (!closeTimeOn) {
        std::string lines;
        auto open = shifts->FindUnCloseShift(env.BookCode, env.BranchNum);
        for (int i = 0; open && i < open->Count(); ++i) {
            const model::TShiftTable &s = *(*open)[i];
            // The cashier's own open shift is not listed and does not block the new day.
            if (s.ShiftTableNeedCarry && s.ShiftTableUserNum != user->AppUserNum)
                lines += "\r\n"
                         + core::Format("[营业日=%s][收银员=%s][接班时间=%s]请先交班！",
                                        s.ShiftTableBizday, s.ShiftTableUserCode,
                                        core::FormatDateTime("mm-dd hh:nn", s.ShiftTableStart));
        }
        if (!lines.empty()) {
            prompt.message(lines);
            return;
        }
    }
    if (!prompt.confirm("选择了新的营业日之后，原来的营业日的数据将不允许操作！"))
        return;
    const core::TDateTime day = core::DateOf(NewDayDate);
    const core::TDateTime now = Now();
    // The clock must lie within the chosen day, from its midnight up to but not including the
    // next. A screen opened on 1 March and confirmed at 00:05 on 2 March is refused, because
    // NewDayDate still names the day on which Show ran, unless it has been changed since.
    if (now < day || now >= core::IncDay(day, 1)) {
        prompt.message("当前选定的[新的营业日]与[电脑时间]不匹配，请检查\"日期选择\"或\"电脑时间\"是否正确。");
        Focus(LoginFocus::NewDay);
        return;
    }
    auto login = Local<services::ILoginService>();
    // A shift found here means this user already has one for that day, which the other choice, the
    // active day, would continue.
    if (login->GetShiftTable(user->AppUserNum, day)) {
        prompt.message(core::Format("[营业日=%s]已存在，请重新选择",
                                    core::FormatDateTime("yyyy-mm-dd", day)));
        return;
    }
    const std::string bizday = core::FormatDateTime("yyyymmdd", day);
    if (closeTimeOn) {
        auto open = shifts->FindUnCloseShift(env.BookCode, env.BranchNum);
        bool closed = false;
        for (int i = 0; open && i < open->Count(); ++i) {
            const model::TShiftTable &s = *(*open)[i];
            // Shifts of the chosen day stay open: for "20240302" an open shift of "20240301" is
            // closed, one of "20240302" is not.
            if (s.ShiftTableNeedCarry && s.ShiftTableBizday != bizday) {
                // The closer is demanded only once there is a shift to close, so a till without
                // one can still open a day when nothing is left open. It also means that `closed`
                // is true only with a closer present, on which the upload below relies.
                if (!env.ShiftCloser)
                    throw core::Exception("TFrmCloseCash接口尚未实现！");
                env.ShiftCloser->AutoCloseShift(s);
                closed = true;
            }
        }
        // the closed shifts reach the centre with this login, not with the next synchronisation
        if (closed)
            env.ShiftCloser->UploadClosedShifts();
    }
    if (!StockCarryAllows(bizday)) {
        prompt.message("上一个营业日未完成结转,请先在手机app或管理后台库存结转模块完成结转,然后开启新班!");
        return;
    }
    auto shift = BuildNewShift(env, *user, bizday, day);
    // Both failure texts are shown through the callbacks, so a null result needs no further
    // message and simply ends the attempt.
    auto saved = SaveNewShift(
        *shift, closeTimeOn, [&](const std::string &text) { prompt.message(text); },
        [&] { prompt.message("保存营业日时发生错误，请尝试重新登录"); });
    if (!saved)
        return;
    Days.clear();
    SelectedDay = -1;
    Complete(std::move(user), std::move(saved));
}

void TLoginModel::AddRefusedDay(const std::string &serverText, const model::TAppUser &user)
{
    // Only a text in the server's own form names a day: "[营业日=yyyymmdd]...".
    const std::string head = "[营业日=";
    // The length test comes with the prefix test so that all eight digits are there to be cut out.
    if (serverText.compare(0, head.size(), head) != 0 || serverText.size() < head.size() + 8)
        return;
    const std::string digits = serverText.substr(head.size(), 8);
    // Digits are checked first because stoi would throw on other text. "20240305" then becomes
    // 2024, 3 and 5, and a date that does not exist, such as "20240230", is turned away by
    // TryEncodeDate.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return;
    const auto day = core::TryEncodeDate(std::stoi(digits.substr(0, 4)),
                                         std::stoi(digits.substr(4, 2)),
                                         std::stoi(digits.substr(6, 2)));
    if (!day)
        return;
    // The day is offered only if this user has a shift on it, as the list entry needs that shift
    // to log in with.
    std::shared_ptr<model::TShiftTable> shift(
        Local<services::ILoginService>()->GetShiftTable(user.AppUserNum, *day));
    if (!shift)
        return;
    const std::string text = core::FormatDateTime("yyyy-mm-dd", shift->ShiftTableBizDate);
    // The list is compared by its displayed text, so repeated refusals naming the same day add it
    // once.
    for (const TBusinessDayItem &item : Days)
        if (item.Text == text)
            return;
    // Growing the list may move its entries, yet the reference LoginActiveDay holds stays valid:
    // it points to the shift object, which the shared pointer keeps in place. SelectedDay is not
    // changed, so the cashier still has to pick the added day.
    Days.push_back({text, shift});
    Notify();
}

void TLoginModel::LoginActiveDay(std::unique_ptr<model::TAppUser> user, bool closeTimeOn)
{
    const TLoginEnvironment &env = m_env;
    core::IPrompt &prompt = *env.Prompt;
    const model::TShiftTable &selected = *Days[static_cast<std::size_t>(SelectedDay)].Shift;
    const core::TDateTime now = Now();
    // Times are counted in days, so the limit is 26 hours. For a business date held as midnight of
    // 1 March, the question appears after 02:00 on 2 March.
    if (now - selected.ShiftTableBizDate > 26.0 / 24.0) {
        const std::string question = "现在的时间是"
                                     + core::FormatDateTime("[yyyy-mm-dd hh:nn:ss]", now)
                                     + "\r\n" + " 是否还是要登陆到"
                                     + core::FormatDateTime("[yyyy-mm-dd]",
                                                            selected.ShiftTableBizDate);
        if (!prompt.confirm(question)) {
            // Declining moves the choice to the new day but does not log in; the cashier has to
            // start the login again.
            NewDay.Checked = true;
            ActiveDay.Checked = false;
            Notify();
            return;
        }
    }
    auto login = Local<services::ILoginService>();
    // A shift this user already has on the selected day is continued as it is; the stock carry
    // check and the creation of a shift apply only to a new one.
    if (auto open = login->GetShiftTable(user->AppUserNum, selected.ShiftTableBizDate)) {
        Complete(std::move(user), std::move(open));
        return;
    }
    std::string expected;
    if (!StockCarryAllows(selected.ShiftTableBizday, &expected)) {
        // If the day that may be opened is today, the selected day has already been carried: with
        // "20240301" carried and today "20240302", choosing "20240301" gets the first text. With
        // another expected day the earlier carry is still outstanding.
        prompt.message(expected == core::FormatDateTime("yyyymmdd", now)
                           ? "该营业日已完成结转禁止登录，请登录新的营业日！"
                           : "上一个营业日未完成结转,请先在手机app或管理后台库存结转模块完成结转,然后开启新班次!");
        return;
    }
    auto shift = BuildNewShift(env, *user, selected.ShiftTableBizday, selected.ShiftTableBizDate);
    auto saved = SaveNewShift(
        *shift, closeTimeOn,
        [&](const std::string &text) {
            prompt.systemBox("提示", text, core::SystemIcon::Information);
            // This callback still reads the user, so ownership may pass to Complete only after
            // SaveNewShift has returned.
            AddRefusedDay(text, *user);
        },
        [&] {
            prompt.systemBox("错误", "保存营业日时发生错误，请尝试重新登录",
                             core::SystemIcon::Error);
        });
    if (!saved)
        return;
    Complete(std::move(user), std::move(saved));
}

bool TLoginModel::Complete(std::unique_ptr<model::TAppUser> user,
                           std::unique_ptr<model::TShiftTable> shift)
{
    const TLoginEnvironment &env = m_env;
    core::IPrompt &prompt = *env.Prompt;
    const model::TBranch *home = user->PeekBranch();
    const bool centreUser = home && home->BranchNum == 99 && env.BranchNum != 99;
    const model::TSystemRoleArray *roles = user->PeekSystemRoleList();
    // A local record without roles is not enough to enter with, so such a user is fetched remotely
    // just like one whose home branch is 99 on a till of another branch.
    if (centreUser || !roles || roles->Count() == 0) {
        try {
            // The throw lands in the catch below, so an absent hook refuses the login in the same
            // way as a failed connection. A null answer, however, keeps the local user.
            if (!env.RemoteUserCenterLogin)
                throw core::Exception("RemoteUserCenterLogin接口尚未实现！");
            // The password typed here, never the stored one: the till does not decrypt them.
            if (auto fresh = env.RemoteUserCenterLogin(user->AppUserCode,
                                                       WithoutBlanks(m_typedPassword)))
                user = std::move(fresh);
        } catch (const std::exception &e) {
            core::LogError("查询用户错误：" + WhatOf(e));
            prompt.message("管理中心用户在脱机情况下不允许登录门店");
            return false;
        }
    }

    // The login counts as entered from here on: exceptions from the two payment lookups that
    // follow are logged and do not undo it. The user and the shift are passed by reference and end
    // with this method.
    EnterLoggedIn(*env.Context, *user, *shift);

    // a debit that may be booked is read back first: told as unpaid, it would be taken twice
    std::vector<std::string> unknown;
    if (env.SettleOpenCardDebits) {
        try {
            unknown = env.SettleOpenCardDebits();
        } catch (const std::exception &e) {
            core::LogError("核实未完成的卡扣款失败：" + WhatOf(e));
        }
    }
    try {
        const std::unique_ptr<model::TPaymentArray> payments = Local<services::IPOSOrderService>()->FindShiftUnPaidPayments(
            env.BookCode, env.BranchNum, shift->ShiftTableBizday, shift->ShiftTableNum);
        // only what certainly was not taken is to be taken: a payment whose outcome is not known
        // is the login's resolve's to name, once, and never "请及时扣款" (it may be taken already)
        std::string unpaid;
        for (int i = 0; payments && i < payments->Count(); ++i) {
            const model::TPayment *payment = payments->GetItems(i);
            // The unresolved entries are matched against both numbers, so a payment is left out
            // whether it was reported by its own number or by its order's.
            if (std::find(unknown.begin(), unknown.end(), payment->PaymentNo) != unknown.end()
                || std::find(unknown.begin(), unknown.end(), payment->OrderNo) != unknown.end())
                continue;
            unpaid += (unpaid.empty() ? "" : "\n")
                      + core::Format(services::kShiftCardUnPaidLineFormat, payment->OrderNo, payment->PaymentBillNo,
                                     payment->PaymentBalance);
        }
        if (!unpaid.empty())
            prompt.systemBox("提示", "当前班次存在未扣款记录，请及时扣款！\r\n" + unpaid, core::SystemIcon::Information);
    } catch (const std::exception &e) {
        core::LogError("查询未扣款记录失败：" + WhatOf(e));
    }
    // Set last, after the notices have been shown, so Notify announces a finished login.
    Result = LoginResult::Ok;
    Notify();
    return true;
}

} // namespace shell
