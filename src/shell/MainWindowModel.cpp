/*
 * Runs the main window's tile page and the way from a tile to a feature or to the sale screen.
 * PressKey turns a digit into a tile method, which checks its preconditions and then either calls
 * a registered feature through RunEntry or opens the sale screen through OpenSaleScreen and
 * ShowFrame; LeaveFrame brings the tiles back. m_activePage and m_hosted say what is showing,
 * while the session's Practice and LossReport flags must be set before the sale screen opens,
 * because the opening reads them. Much of the outside work goes through hooks in m_env: the
 * constructor fills some of them with defaults, and the others are tested for being set before
 * they are called.
 */
#include "shell/MainWindowModel.h"

#include "shell/SaleScreenPreload.h"

#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "localdb/retail/LocalPosMachineService.h"
#include "model/organisation.h"
#include "model/items.h"
#include "model/sales.h"
#include "model/settings.h"
#include "model/runtime/CloneOf.h"
#include "params/retail/ListGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "services/posmachine.h"
#include "shell/AppContext.h"
#include "shell/FeatureEntry.h"
#include "shell/ISaleFrame.h"
#include "shell/SaleScreenPreload.h"
#include "shell/Startup.h"
#include "shell/TenantSwitches.h"

#include <iterator>
#include <cmath>
#include <exception>

namespace shell {
namespace {

// One tile's fixed texts. Key is the digit PressKey compares with, and Hint doubles as the base of
// the picture name.
struct TileRow
{
    const char *Key;
    const char *Hint;
    const char *Caption;
};

// The keys here are the ones PressKey switches on, so a key changed in one place must be changed
// in the other. Card mode later overwrites the caption, hint and picture of four of these tiles
// but leaves their keys alone.
constexpr TileRow kTileRows[] = {
    {"1", "SY", "收银"},
    {"2", "PD", "盘点"},
    {"3", "DZHB", "对账/换班"},
    {"4", "YCXZ", "远程协助"},
    {"5", "SZ", "设置"},
    {"6", "LY", "留言"},
    {"7", "GKL", "改口令 "},
    {"8", "SJTB", "数据同步"},
    {"9", "LXMS", "练习模式"},
    {"0", "TC", "退出"},
};

// The card functions that replace four tiles in card mode: key, caption, picture.
constexpr TileRow kCardRows[] = {
    {"1", "KCX", "卡查询"},
    {"2", "KCSH", "卡初始化"},
    {"4", "GSHK", "挂失换卡"},
    {"6", "KHS", "卡回收"},
};
// The feature entry each card tile opens, in the order of kCardRows.
constexpr const char *kCardRowFeatures[] = {feature::kCardQuery, feature::kCardInit, feature::kCardReplace,
                                            feature::kCardRecycle};

constexpr const char *kOfflineText = "系统当前状态为[脱机]无法操作此功能，请稍候再试！";
constexpr const char *kPluModeText = "条码使用模式下，无法使用此功能！";

// Either dimension alone is enough to reach a class: 1920x600 gives BIG with 182, 1024x600 gives
// no prefix with size 0, and 800x600 gives SMALL with 96. The larger class is tested first, since
// a big screen would also pass the second test.
std::string PicturePrefix(const TScreenClass &screen, int &size)
{
    if (screen.Width > 1919 || screen.Height > 1079) {
        size = 182;
        return "BIG";
    }
    if (screen.Width > 899 || screen.Height > 699) {
        size = 0;
        return "";
    }
    size = 96;
    return "SMALL";
}

} // namespace

// Takes over the environment and gives some unset hooks a default, so that the methods can call
// those without testing them. The defaults capture this and read m_env when they are called, not
// now, so a session or context that changes later is picked up.
TMainWindowModel::TMainWindowModel(TMainWindowEnv env)
    : m_env(std::move(env))
{
    // Until WindowShow has run, the picture is the bare hint without a size prefix.
    for (const TileRow &row : kTileRows)
        m_tiles.push_back({row.Key, row.Hint, row.Caption, row.Hint, 0, false});

    TMainWindowEnv &e = m_env;
    if (!e.FindMachine)
        e.FindMachine = [this]() -> std::unique_ptr<model::TPosMachine> {
            // The context's machine id wins and the session's terminal is the fallback. The lookup
            // also needs the session's book and branch, so the session must be set by the time
            // this runs.
            const params::TSessionState &s = *m_env.Session;
            std::string terminal = m_env.Context ? m_env.Context->TerminalMachineId : "";
            if (terminal.empty())
                terminal = s.Terminal;
            return localdb::TLocalPosMachineService().FindMachineByTerminalId(
                s.Book, s.Branch, terminal);
        };
    if (!e.SaveMachineLocal)
        e.SaveMachineLocal = [](const model::TPosMachine &machine) {
            localdb::TLocalPosMachineService().UpdatePosMachine(&machine);
        };
    if (!e.Storehouses)
        e.Storehouses = [] { return params::GetStorehouses(); };
    if (!e.CurrentBranch)
        e.CurrentBranch = [this]() -> std::shared_ptr<model::TBranch> {
            // Without a session or its cached lists the branch is null, and the callers then skip
            // their branch checks.
            params::TCachedLists *lists = m_env.Session ? m_env.Session->Lists : nullptr;
            return lists ? lists->GetCurrentBranch() : nullptr;
        };
    if (!e.HasPrivilege)
        e.HasPrivilege = [this](const std::string &resource, const std::string &action) {
            return m_env.Session->HasPrivilege(resource, action);
        };
    if (!e.CheckPrivilege)
        e.CheckPrivilege = [this](const std::string &resource, const std::string &action) {
            return m_env.Session->CheckPrivilegeWithTip(resource, action);
        };
    if (!e.TenantSwitch)
        e.TenantSwitch = [this](const char *list) {
            // No session means that every tenant switch counts as off, so the optional loads tied
            // to a switch are skipped.
            if (!m_env.Session)
                return false;
            return m_env.Session->TenantLists().Contains(list, m_env.Session->Book);
        };
}

TMainWindowModel::~TMainWindowModel() = default;

// The reference points into m_tiles, which is filled in the constructor and only changed in place
// afterwards. An unknown key throws instead of returning an empty tile.
const TMainTile &TMainWindowModel::Tile(const std::string &key) const
{
    for (const TMainTile &tile : m_tiles)
        if (tile.Key == key)
            return tile;
    throw core::Exception("no tile " + key);
}

std::string TMainWindowModel::BottomText() const
{
    const params::TSessionState &s = *m_env.Session;
    std::string text = "门店：" + s.BranchNameText + "(" + m_env.Options.TenantName + ")"
                       + "     收银员：";
    // With nobody signed in, the line ends after the cashier label.
    if (const auto user = s.ActiveUser())
        text += user->AppUserName;
    return text;
}

// Finds the sale frame whether or not it is on screen, which lets the opening set it up before the
// page switches. A missing context, a failed lookup or a frame of another type all give null, so
// callers need a single test.
ISaleFrame *TMainWindowModel::SaleFrame() const
{
    if (!m_env.Context)
        return nullptr;
    try {
        return dynamic_cast<ISaleFrame *>(&m_env.Context->FindFrame(kSaleFrameClass));
    } catch (const std::exception &) {
        return nullptr;
    }
}

// Unlike SaleFrame, this answers only for a sale frame that is hosted while the POS page is
// active, and it never looks one up. Another hosted frame, such as the message centre, fails the
// cast and gives null.
ISaleFrame *TMainWindowModel::ShowingSaleFrame() const
{
    if (m_activePage != kPosPage || !m_hosted)
        return nullptr;
    return dynamic_cast<ISaleFrame *>(m_hosted);
}

void TMainWindowModel::Notify()
{
    if (m_env.Changed)
        m_env.Changed();
}

// Resets the page to the tiles and lays them out for the screen class. The ordinary pass comes
// first and makes each tile visible; the card pass then overrides four of them, so the order of
// the two matters.
void TMainWindowModel::WindowShow()
{
    EnteringSaleScreen = false;
    m_activePage = kTilePage;
    const TMainWindowOptions &o = m_env.Options;
    int size = 0;
    const std::string prefix = PicturePrefix(o.Screen, size);
    for (TMainTile &tile : m_tiles) {
        tile.KeyLabelVisible = o.EnableShortcut;
        tile.Picture = prefix + tile.Hint;
        tile.PictureSize = size;
        tile.Visible = true;
    }
    m_cardMode = o.CardMode;
    if (m_cardMode) {
        for (std::size_t row = 0; row < std::size(kCardRows); ++row) {
            for (TMainTile &tile : m_tiles) {
                // The tile is matched by key, not by position, because the card rows cover keys 1,
                // 2, 4 and 6. Key 4, for example, turns from remote assistance into card
                // replacement, and PressKey makes the same choice from m_cardMode.
                if (tile.Key != kCardRows[row].Key)
                    continue;
                tile.Caption = kCardRows[row].Caption;
                tile.Hint = kCardRows[row].Hint;
                tile.Picture = prefix + kCardRows[row].Hint;
                tile.PictureSize = size;
                // a card screen the till lacks is no tile at all
                tile.Visible = !m_env.FeatureAvailable || m_env.FeatureAvailable(kCardRowFeatures[row]);
            }
        }
    }
    Notify();
}

// Ignores keys while a frame is showing and anything that is not exactly one character long. A
// hidden tile is refused here as well, so a card function the till lacks cannot be started from
// the keyboard.
void TMainWindowModel::PressKey(const std::string &key)
{
    if (m_activePage != kTilePage || key.size() != 1)
        return;
    for (const TMainTile &tile : m_tiles)
        if (tile.Key == key && !tile.Visible)
            return;
    switch (key[0]) {
    case '1': m_cardMode ? CardQueryTile() : SaleTile(); break;
    case '2': m_cardMode ? CardInitTile() : StockCheckTile(); break;
    case '3': ReconciliationTile(); break;
    case '4': m_cardMode ? CardReplaceTile() : RemoteAssistanceTile(); break;
    case '5': SettingsTile(); break;
    case '6': m_cardMode ? CardRecycleTile() : MessageCentreTile(); break;
    case '7': ChangePasswordTile(); break;
    case '8': DataSyncTile(); break;
    case '9': PracticeTile(); break;
    case '0': ExitTile(); break;
    default: break;
    }
}

// Hosts the frame of the given class and enters it. The window is notified before the frame is
// initialised, so the page has already switched when InitFrame and EnterFrame run. InitFrame is
// skipped for a frame that is already initialised, while EnterFrame runs on each showing.
void TMainWindowModel::ShowFrame(const std::string &frameClass)
{
    m_activePage = kPosPage;
    // The old frame is let go before the lookup, so if FindFrame throws, m_hosted does not still
    // name the frame of another class.
    if (m_hosted && m_hosted->FrameClassName() != frameClass)
        m_hosted = nullptr;
    TBaseFrame &frame = m_env.Context->FindFrame(frameClass);
    m_hosted = &frame;
    Notify();
    if (!frame.Initialized())
        frame.InitFrame();
    frame.EnterFrame();
}

// Switches the page and, on the way back to the tiles, clears what the sale screen left pending.
// Exceptions end here and are logged with the step reached: 1 the page switch, 2 the banner and
// payment box, 3 the choice of clean-up, 4 the release of the check order.
void TMainWindowModel::LeaveFrame(int pageIndex)
{
    int step = 1;
    try {
        // A page that is neither the tiles nor the POS page is stored as -1, which makes both
        // PressKey and ShowingSaleFrame inactive.
        m_activePage = (pageIndex == kTilePage || pageIndex == kPosPage) ? pageIndex : -1;
        Notify();
        step = 2;
        if (m_env.RefreshSummaryBanner)
            m_env.RefreshSummaryBanner();
        if (pageIndex != kTilePage)
            return;
        if (m_env.ShowPaymentBoxFacade)
            m_env.ShowPaymentBoxFacade();
        step = 3;
        if (m_hosted && m_hosted->FrameClassName() == kMessageCentreClass) {
            EnteringSaleScreen = false;
        } else if (!PendingCheckOrderFid.empty()) {
            EnteringSaleScreen = false;
            step = 4;
            const std::string fid = PendingCheckOrderFid;
            // Cleared before the unlock is tried, so a failing release is logged once and not
            // repeated at the next return to the tiles.
            PendingCheckOrderFid.clear();
            try {
                if (m_env.UnlockCheckOrder)
                    m_env.UnlockCheckOrder(fid);
            } catch (const std::exception &e) {
                core::LogError(std::string("盘点单释放错误") + e.what());
            }
        } else {
            // Whatever stopped the opening, the tiles are back: the broadcasts may run again.
            EnteringSaleScreen = false;
        }
    } catch (const std::exception &e) {
        core::LogError("Main DetailStep = " + std::to_string(step) + " ERROR: " + e.what());
    }
}

// Shows the offline message itself, so callers just return on false. The context's flag decides
// when there is a context; the session's flag is read only without one.
bool TMainWindowModel::RequireOnline()
{
    if (m_env.Context ? m_env.Context->IsOnline.load() : m_env.Session->Online.load())
        return true;
    m_env.Prompt->message(kOfflineText);
    return false;
}

// Besides storing the state, passes it to the sale frame even when that frame is not showing, so
// its indicator is current when the page opens. OnlineIndicatorSet separates a reported offline
// state from no report yet.
void TMainWindowModel::SetOnlineIndicator(bool online)
{
    OnlineIndicator = online;
    OnlineIndicatorSet = true;
    if (ISaleFrame *frame = SaleFrame())
        frame->SetOnlineIndicator(online);
    Notify();
}

// An exception from a feature becomes a message and the result 0. Callers therefore treat 0 as not
// done: a failed shift close does not end the program, and a failed storehouse choice counts as no
// choice.
int TMainWindowModel::RunEntry(const std::string &name, int argument)
{
    try {
        return RunFeatureEntry(name, FeatureCall{argument});
    } catch (const std::exception &e) {
        m_env.Prompt->message(e.what());
        return 0;
    }
}

bool TMainWindowModel::PluModeRefused()
{
    if (!m_env.Options.PluMode)
        return false;
    m_env.Prompt->message(kPluModeText);
    return true;
}

// --- the sale tile and the opening of the sale screen ---------------------------------------

void TMainWindowModel::SaleTile()
{
    if (m_env.LoadBankTerminalLibrary && !m_env.LoadBankTerminalLibrary())
        return;
    if (m_env.StartSaleDevices)
        m_env.StartSaleDevices();
    if (m_env.Options.PluMode) {
        if (RunEntry(feature::kPluDownload) != 0)
            m_env.Prompt->message("条码下发成功！");
        return;
    }
    params::TSessionState &s = *m_env.Session;
    if (s.TenantLists().Contains(kSaleScopeCheckTenants, s.Book) && m_env.ManagementCanSale
        && m_env.ManagementCanSale()) {
        const std::shared_ptr<model::TBranch> branch = m_env.CurrentBranch();
        if (branch && branch->BranchNum != 99 && branch->ManagementTemplateNum == 0
            && branch->ManagementTemplateNums.empty()) {
            m_env.Prompt->message("门店未设置经营范围不允许前台销售！");
            return;
        }
    }
    if (m_env.StartRecognition)
        m_env.StartRecognition();
    try {
        const std::shared_ptr<model::TBranch> branch = m_env.CurrentBranch();
        const auto shift = s.ActiveShift();
        // The stock check applies only to a branch with this setting and an open shift. If
        // ShiftMaySell is unset or says no, the over-stock items of the machine's storehouse
        // decide: a non-empty list refuses the sale, an empty one lets it go on. An exception
        // inside the block also refuses it.
        if (branch && branch->NegativeStockDisableLogin && shift) {
            if (!m_env.ShiftMaySell
                || !m_env.ShiftMaySell(shift->ShiftTableNum, shift->ShiftTableBizday)) {
                bool failed = false;
                const auto machine = ReadMachine(failed);
                const int storehouse = machine ? machine->StorehouseNum : 0;
                const std::string items =
                    m_env.OverStockItems ? m_env.OverStockItems(storehouse) : std::string();
                if (!items.empty()) {
                    m_env.Prompt->closeOnly(core::Format(
                        "以下商品【%s】存在负库存或超限，不允许登录，请前往盘点处理；"
                        "如商品已盘点，请重新进入收银操作！",
                        items));
                    return;
                }
            }
        }
    } catch (const std::exception &e) {
        m_env.Prompt->message(core::Format("服务端错误[%s]!", std::string(e.what())));
        return;
    }
    core::LogInfo("程序进入收银模式");
    // Both modes are reset because the session keeps them from the previous opening; a practice
    // run before this one would otherwise carry over into real sales.
    s.Practice = false;
    s.LossReport = false;
    EnteringSaleScreen = true;
    OpenSaleScreen();
}

void TMainWindowModel::PracticeTile()
{
    if (!m_env.CheckPrivilege("前台销售练习模式", "查询"))
        return;
    m_env.Session->Practice = true;
    m_env.Session->LossReport = false;
    core::LogInfo("程序进入练习模式");
    OpenSaleScreen();
}

void TMainWindowModel::ReturnTile()
{
    m_env.Session->Practice = false;
    m_env.Session->LossReport = true;
    core::LogInfo("程序进入报损模式");
    OpenSaleScreen();
}

// Null has two meanings that the flag tells apart: with failed set, the read threw and the user
// has already seen the error; without it, no machine was found and the caller has to say so.
std::unique_ptr<model::TPosMachine> TMainWindowModel::ReadMachine(bool &failed)
{
    failed = false;
    try {
        return m_env.FindMachine();
    } catch (const std::exception &e) {
        failed = true;
        m_env.Prompt->systemBox(
            "提示", core::Format("服务端错误[%s]!", std::string(e.what())), core::SystemIcon::Information);
        return nullptr;
    }
}

// Stores a newly chosen storehouse, remotely first and then locally, so a refused remote save
// leaves the local record untouched. With restoreOnFailure the machine in memory goes back as
// well: from 3 to a chosen 7 with a failing save, it holds 3 again.
bool TMainWindowModel::ChooseStorehouse(model::TPosMachine &machine, bool restoreOnFailure)
{
    const int old = machine.StorehouseNum;
    const int chosen = RunEntry(feature::kStorehouseChoice, old);
    // Zero covers both a choice not made and a feature that threw, since RunEntry returns 0 for an
    // exception.
    if (chosen <= 0)
        return false;
    machine.StorehouseNum = chosen;
    try {
        if (m_env.SaveMachineRemote)
            m_env.SaveMachineRemote(machine);
        m_env.SaveMachineLocal(machine);
    } catch (const std::exception &e) {
        core::LogError(std::string("远程修改仓库失败：") + e.what());
        if (restoreOnFailure) {
            machine.StorehouseNum = old;
            m_env.Prompt->message("远程修改仓库失败");
            return false;
        }
        m_env.Prompt->message(e.what());
        return false;
    }
    return true;
}

// Makes sure the machine has a storehouse that exists, is active and is not deleted, and offers
// the choice otherwise. Number 0 means none is set. On true, the machine passed in may carry a new
// number, which the frame set-up then uses.
bool TMainWindowModel::CheckStorehouse(model::TPosMachine &machine)
{
    if (machine.StorehouseNum == 0) {
        if (!ChooseStorehouse(machine, true)) {
            if (machine.StorehouseNum == 0)
                m_env.Prompt->message("未设置出货仓库，不允许收银！");
            return false;
        }
        return true;
    }
    const std::shared_ptr<const model::TStorehouseArray> houses = m_env.Storehouses();
    bool usable = false;
    // A missing list leaves usable false, so the user is asked to choose again rather than selling
    // from an unchecked storehouse.
    if (houses) {
        for (int i = 0; i < houses->Count(); ++i) {
            const model::TStorehouse &h = *houses->GetItems(i);
            if (h.StorehouseNum == machine.StorehouseNum) {
                usable = h.StorehouseActived && !h.StorehouseDelTag;
                break;
            }
        }
    }
    if (usable)
        return true;
    m_env.Prompt->message("当前设置的扣减仓库不存在，请重新设置");
    return ChooseStorehouse(machine, true);
}

// Does part of the opening's reading early. The machine found is dropped, and failures are only
// logged, because the opening reads the machine again and reports errors itself.
void TMainWindowModel::ReadAheadForSaleScreen()
{
    try {
        if (m_env.FindMachine)
            m_env.FindMachine();
        if (ISaleFrame *frame = SaleFrame())
            frame->ReadAhead();
    } catch (const std::exception &e) {
        core::LogWarn(std::string("sale screen read ahead: ") + e.what());
    }
}

// The gate both openings pass through. Null means the opening must stop and the user has already
// been told why, so callers return without a message of their own.
std::unique_ptr<model::TPosMachine> TMainWindowModel::PrepareMachine()
{
    bool failed = false;
    std::unique_ptr<model::TPosMachine> machine = ReadMachine(failed);
    if (failed)
        return nullptr;
    if (!machine) {
        m_env.Prompt->message("尚未初始化POS机, 请在【直连模式】下初始化！");
        return nullptr;
    }
    if (!CheckStorehouse(*machine))
        return nullptr;
    return machine;
}

// Opens the sale screen with a check order already loaded. It shares the machine check with
// OpenSaleScreen but has no shift-age check and no tenant-dependent loads, and it always sells in
// normal mode. Ownership of the order passes to the frame.
bool TMainWindowModel::OpenSaleScreenForOrder(std::unique_ptr<model::TCheckOrder> order, const std::string &modeText)
{
    const TSaleScreenOpening opening;
    std::unique_ptr<model::TPosMachine> machine = PrepareMachine();
    if (!machine)
        return false;
    if (m_env.StartRecognition)
        m_env.StartRecognition();
    if (m_env.StartPalmPayment)
        m_env.StartPalmPayment();
    params::TSessionState &s = *m_env.Session;
    s.Practice = false;
    s.LossReport = false;

    std::unique_ptr<core::IProgress> progress = m_env.Prompt->progress("正在进入收银界面", 100);
    const auto step = [&](int percent, const std::string &text) {
        if (progress)
            progress->set(percent, text);
    };
    step(20, "正在进入收银界面");
    if (m_env.LoadStoreMatrix)
        m_env.LoadStoreMatrix();
    step(50, "正在进入收银界面");
    ISaleFrame *frame = SaleFrame();
    if (frame) {
        frame->SetUpFrame(*machine);
        // The order is loaded after SetUpFrame, so the frame already knows its machine and
        // storehouse.
        frame->LoadCheckOrder(std::move(order), modeText);
    }
    step(80, "正在准备商品资料");
    core::LogInfo("开始缓存商品数据");
    if (frame)
        frame->UseItemCache();
    core::LogInfo("完成缓存商品数据");
    step(90, "正在准备辅屏");
    PrepareCustomerScreen();
    if (progress)
        progress->close();
    progress.reset();
    ShowFrame(kSaleFrameClass);
    Notify();
    return true;
}

void TMainWindowModel::PrepareCustomerScreen()
{
    if (m_customerScreenPrepared || !m_env.PrepareCustomerScreen)
        return;
    // Marked before the call, so the customer screen is prepared at most once per model, even if
    // the hook throws.
    m_customerScreenPrepared = true;
    m_env.PrepareCustomerScreen();
}

// The common opening for sale, practice and loss report. False means a check refused it and the
// page has not changed. The data is loaded before ShowFrame, so the frame is entered with its
// machine and item cache in place.
bool TMainWindowModel::OpenSaleScreen()
{
    // what is read ahead off this thread and is not the opening's waits until the screen is open
    const TSaleScreenOpening opening;
    params::TSessionState &s = *m_env.Session;
    const core::TDateTime now = s.Now();
    // 1. a shift open for too many days must be closed first
    const auto shift = s.ActiveShift();
    // Counts calendar days, not hours, as the floor drops the time of day. A shift with business
    // date the 10th still opens on the 14th at 23:59, a difference of 4, and is refused from the
    // 15th at 00:00, a difference of 5. Without an active shift the check is skipped.
    if (shift
        && std::floor(core::DateOf(now).Value()) - std::floor(shift->ShiftTableBizDate.Value())
               >= 5) {
        m_env.Prompt->message("您的营业班次周期太长，请先交班！");
        return false;
    }
    // 2. to 4. the machine and its storehouse
    std::unique_ptr<model::TPosMachine> machine = PrepareMachine();
    if (!machine)
        return false;

    // 5. the data the sale screen works with (read ahead after the login: the opening is then a
    // switch of the page, which no progress window covers)
    std::unique_ptr<core::IProgress> progress = m_env.Prompt->progressIfSlow("正在进入收银界面", 100);
    const auto step = [&](int percent, const std::string &text) {
        if (progress)
            progress->set(percent, text);
    };
    const auto tenant = [&](const char *list) { return m_env.TenantSwitch(list); };
    namespace tl = config::tenantlist;
    step(10, "正在进入收银界面");
    step(20, "正在进入收银界面");
    if (m_env.LoadStoreMatrix)
        m_env.LoadStoreMatrix();
    step(50, "正在进入收银界面");
    ISaleFrame *frame = SaleFrame();
    if (frame)
        frame->SetUpFrame(*machine);
    step(60, "正在准备分组信息");
    core::LogInfo("开始查询分组信息");
    if (m_env.LoadCardShareBranches)
        m_env.LoadCardShareBranches();
    core::LogInfo("完成查询分组信息");
    const bool cardPayDiscount = tenant(tl::CardPayDiscount);
    const bool preload = tenant(tl::StoreDataPreload);
    const bool thirdParty = tenant(tl::ThirdPartyPayment);
    // The preload switch turns on all three optional loads; the others are narrower. With only the
    // third-party payment switch on, for example, the branch list is skipped while promotions and
    // coupon parameters are loaded.
    if (cardPayDiscount || preload) {
        step(65, "正在准备门店信息");
        core::LogInfo("开始查询门店信息");
        if (m_env.LoadBranchList)
            m_env.LoadBranchList();
        core::LogInfo("完成查询门店信息");
    }
    if (thirdParty || preload) {
        step(70, "正在准备促销信息");
        core::LogInfo("开始查询促销信息");
        if (m_env.LoadPromotions)
            m_env.LoadPromotions();
        core::LogInfo("完成查询促销信息");
    }
    if (tenant(tl::AnyCardType) || cardPayDiscount || thirdParty || preload) {
        step(70, "正在准备券数据");
        core::LogInfo("开始查询消费券类型");
        const int count = m_env.LoadCouponParams ? m_env.LoadCouponParams() : 0;
        core::LogInfo("完成查询消费券类型:" + std::to_string(count));
    }
    step(75, "正在准备券数据");
    step(80, "正在准备商品资料");
    core::LogInfo("开始缓存商品数据");
    if (frame)
        frame->UseItemCache();
    core::LogInfo("完成缓存商品数据");
    step(90, "正在准备辅屏");
    PrepareCustomerScreen();
    step(100, "正在准备辅屏");
    if (progress)
        progress->close();
    // The progress window is gone before the frame is shown, so it does not cover the page or
    // anything the frame asks on entry.
    progress.reset();

    // 6. the sale frame
    ShowFrame(kSaleFrameClass);
    // Comes after ShowFrame because the mode is applied to a frame that has been initialised and
    // entered.
    if (s.LossReport && frame)
        frame->EnterLossReportMode();
    EnteringSaleScreen = false;
    Notify();
    return true;
}

// --- the other tiles ------------------------------------------------------------------------

void TMainWindowModel::ReconciliationTile()
{
    if (!m_env.HasPrivilege("前台销售", "查询")) {
        m_env.Prompt->message("当前用户没有[前台销售]权限， 请和管理员联系！");
        return;
    }
    if (PluModeRefused())
        return;
    if (RunEntry(feature::kShiftClose) == 0)
        return;
    // The close told the cashier that the next start logs in to the new business day: the
    // program ends here, with the local database closed first.
    if (m_env.CloseLocalDatabase)
        m_env.CloseLocalDatabase();
    ExitTile();
}

void TMainWindowModel::StockCheckTile()
{
    if (!RequireOnline())
        return;
    if (PluModeRefused())
        return;
    RunEntry(feature::kStockCheck);
}

void TMainWindowModel::RemoteAssistanceTile()
{
    RunEntry(feature::kRemoteAssistance);
}

void TMainWindowModel::SettingsTile()
{
    // InSetup is true exactly while the settings feature runs. RunEntry turns standard exceptions
    // into a message, so a failing settings screen still reaches the reset below, and the
    // follow-up runs whatever the result was.
    InSetup = true;
    RunEntry(feature::kSettings);
    InSetup = false;
    if (m_afterSettings)
        m_afterSettings();
}

void TMainWindowModel::MessageCentreTile()
{
    if (!RequireOnline() || PluModeRefused())
        return;
    RunEntry(feature::kMessageCentre);
}

void TMainWindowModel::PromotePanelClick()
{
    RunEntry(feature::kPromotePanel);
}

void TMainWindowModel::ChangePasswordTile()
{
    if (!RequireOnline() || PluModeRefused())
        return;
    // With no user signed in the tile does nothing and shows no message.
    if (m_env.Session->User)
        RunEntry(feature::kChangePassword);
}

void TMainWindowModel::DataSyncTile()
{
    if (!RequireOnline())
        return;
    core::LogInfo("进入数据同步功能");
    RunEntry(feature::kDataSync);
}

// Returns what the coupon start-up reports, or an empty text when the hook is unset or the tenant
// switch is off.
std::string TMainWindowModel::ReportAction()
{
    if (m_env.StartCouponSdk && m_env.TenantSwitch(config::tenantlist::AnyCardType))
        return m_env.StartCouponSdk(true);
    return {};
}

void TMainWindowModel::CardQueryTile()
{
    RunEntry(feature::kCardQuery);
}

void TMainWindowModel::CardInitTile()
{
    if (!RequireOnline() || !m_env.CheckPrivilege("初始化卡", "查询"))
        return;
    RunEntry(feature::kCardInit);
}

void TMainWindowModel::CardReplaceTile()
{
    if (!RequireOnline())
        return;
    RunEntry(feature::kCardReplace);
}

void TMainWindowModel::CardRecycleTile()
{
    if (!RequireOnline())
        return;
    // Either of the two rights is enough; the message appears only when both are missing.
    if (!m_env.HasPrivilege("会员卡回收", "查询")
        && !m_env.HasPrivilege("回收并初始化", "查询")) {
        m_env.Prompt->message("当前用户没有[会员卡回收, 回收并初始化]权限！");
        return;
    }
    RunEntry(feature::kCardRecycle);
}

// Shuts down in a fixed order: the idle timer first, so it cannot fire during the rest, then the
// running mark, devices, recognition and window. Ending the process comes last, as nothing after
// it could be relied on to run.
void TMainWindowModel::ExitTile()
{
    if (m_env.StopIdleTimer)
        m_env.StopIdleTimer();
    // A running mark that cannot be cleared is the next start's repair question, never a
    // reason to keep the till open.
    try {
        if (m_env.Context)
            m_env.Context->ClearRunning();
    } catch (const std::exception &e) {
        core::LogError(std::string("清除运行标记失败：") + e.what());
    }
    core::LogInfo("关闭定时器");
    if (m_env.CloseExitDevices)
        m_env.CloseExitDevices();
    if (m_env.StopRecognition)
        m_env.StopRecognition();
    if (m_env.CloseWindow)
        m_env.CloseWindow();
    core::LogInfo("窗体关闭");
    core::LogInfo("用户退出系统");
    if (m_env.Process)
        m_env.Process->ExitNow(0);
}

// The short way out: it stops recognition and ends the process, but unlike ExitTile it does not
// touch the idle timer, the running mark, the exit devices or the window.
void TMainWindowModel::EndProcess()
{
    if (m_env.StopRecognition)
        m_env.StopRecognition();
    core::LogInfo("用户退出系统");
    if (m_env.Process)
        m_env.Process->ExitNow(0);
}

} // namespace shell
