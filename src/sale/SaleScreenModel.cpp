#include "sale/SaleScreenModel.h"
#include "sale/recognition/SaleRecognition.h"

#include "calc/CalcSession.h"
#include "calc/Predicates.h"
#include "calc/members/MemberRepricing.h"
#include "calc/promotions/LimitedPromotions.h"
#include "config/PosConfig.h"
#include "core/Format.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "params/layout/TouchLayout.h"
#include "params/members/CardScreens.h"
#include "params/lines/OrderLines.h"
#include "params/payment/PaymentTypes.h"
#include "params/switches/SaleHelpers.h"
#include "params/items/ItemCache.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include "sale/innerorder/InnerOrderMode.h"

#include <filesystem>
#include <sstream>
#include <thread>

namespace sale {

namespace {
std::atomic<int> g_unionPayCodeFlag{0};
} // namespace

int UnionPayCodeFlag()
{
    return g_unionPayCodeFlag.load();
}

void ResetUnionPayCodeFlag()
{
    g_unionPayCodeFlag.store(0);
}

namespace {

// The price-enquiry state of a saved order.
constexpr int kEnquiryState = 32;

std::string Trim(std::string text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::shared_ptr<const config::TRetailPosConfig> PosSettings(params::ISessionState &session)
{
    try {
        return session.PosConfig();
    } catch (const std::exception &e) {
        session.Log().LogWarn(std::string("PosConfig.xml: ") + e.what());
        return nullptr;
    }
}

} // namespace

TSaleScreenModel::TSaleScreenModel(TSaleEnv env)
    : ExcludedItems(std::make_unique<model::TPosItemArray>())
    , m_env(std::move(env))
    , m_recognition(std::make_unique<TSaleRecognition>(*this))
{
    if (m_env.Scale)
        m_env.Scale->SetHost(this);
    m_recognition->TakePorts(m_env);
    // the screen's own recognition takes the lines unless another port was given
    if (!m_env.Recognition)
        m_env.Recognition = m_recognition.get();
}

void TSaleScreenModel::RecognizeOnWeight(double weight)
{
    m_recognition->RecognizeOnWeight(weight);
}

void TSaleScreenModel::ClearRecognitionOnEmptyPlatter()
{
    m_recognition->ClearRecognitionOnEmptyPlatter();
}

bool TSaleScreenModel::IsRecognitionWeightFeedActive()
{
    return m_recognition->IsAlipayAiActive();
}

void TSaleScreenModel::FeedRecognitionWeight(const platform::scale::TRecognitionWeight &weight)
{
    m_recognition->FeedRecognitionWeight(weight);
}

TSaleScreenModel::~TSaleScreenModel()
{
    if (m_env.Scale)
        m_env.Scale->SetHost(nullptr);
}

std::string TSaleScreenModel::SelectedLineItemText()
{
    const model::TPosOrderDetailArray *lines = m_current ? m_current->PeekPosOrderDetailArray() : nullptr;
    const int row = m_view.SelectedRow;
    if (!lines || row < 0 || row >= lines->Count())
        return {};
    return lines->GetItems(row)->OrderDetailItem;
}

std::string TSaleScreenModel::CurrentOrderNo()
{
    return m_current ? m_current->OrderNo : std::string();
}

bool TSaleScreenModel::CheckoutRunning()
{
    return m_env.Session && m_env.Session->Memos().SaleFlags.CheckoutRunning;
}

void TSaleScreenModel::ShowWeightOnCustomerScreen(double weight)
{
    if (m_env.CustomerScreen)
        m_env.CustomerScreen->ShowWeight(weight);
}

void TSaleScreenModel::Notify()
{
    if (m_batchDepth > 0) {
        m_batchPending = true;
        return;
    }
    if (Changed)
        Changed();
}

void TSaleScreenModel::FlushView()
{
    if (!m_batchPending)
        return;
    m_batchPending = false;
    if (Changed)
        Changed();
}

TSaleScreenModel::TViewBatch::~TViewBatch()
{
    if (--m_model.m_batchDepth > 0 || !m_model.m_batchPending)
        return;
    m_model.m_batchPending = false;
    // A batch ends on the way out of an action, perhaps while an error unwinds: a view that
    // fails to paint is logged, and the action's own outcome stands.
    try {
        m_model.Notify();
    } catch (const std::exception &e) {
        if (m_model.m_env.Session)
            m_model.m_env.Session->Log().LogError(std::string("view: ") + e.what());
    }
}

// --- life cycle ------------------------------------------------------------------------------

void TSaleScreenModel::InitFrame()
{
    params::ISessionState &session = *m_env.Session;
    ItemPageBlock = 0;
    ShownPage = 0;
    MessageCount = 0;
    SelectedItemCol = SelectedItemRow = SelectedCategoryCol = SelectedCategoryRow = -1;
    session.Memos().SaleFlags.CheckoutRunning = false;
    session.Memos().SaleFlags.PayBoxDisplayShown = false;
    AiNewItemMode = false;
    std::ostringstream id;
    id << std::this_thread::get_id();
    session.Log().LogInfo("main_thread:" + id.str());
    CanSell = session.HasPrivilege("前台销售", "查询") || session.PracticeMode();
    if (!m_env.ProgramFolder.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(m_env.ProgramFolder) / "PosOrders", ignored);
    }
    // The keyboards' sizes for the screen and the POS model, zoomed by ItemQueryRate.
    try {
        const auto pos = session.PosConfig();
        m_view.Keyboards = LayOutKeyboards(m_env.ScreenWidth, m_env.ScreenHeight, pos ? pos->SCalc.SystemType : "",
                                           pos && pos->TouchFormStyleXml ? pos->TouchFormStyleXml->ItemQueryRate : 0);
    } catch (const std::exception &e) {
        session.Log().LogWarn(std::string("keyboards: ") + e.what());
    }
    m_view.ShowLogo = true;
    m_view.HotlineText.clear();
    if (!m_env.ServiceHotline.empty()) {
        m_view.ShowLogo = false;
        m_view.HotlineText = "客服热线：" + m_env.ServiceHotline;
    }
    Notify();
}

void TSaleScreenModel::SetPosMachine(const model::TPosMachine &machine)
{
    m_machine = std::make_unique<model::TPosMachine>();
    m_machine->Assign(&machine);
    try {
        m_style = params::GetTouchFormStyle();
    } catch (const std::exception &e) {
        m_env.Session->Log().LogWarn(std::string("touch layout: ") + e.what());
        m_style.reset();
    }
    ExcludedItems = std::make_unique<model::TPosItemArray>();
    try {
        MachineItems = params::GetCachePosMachineItems();
    } catch (const std::exception &e) {
        m_env.Session->Log().LogWarn(std::string("terminal items: ") + e.what());
        MachineItems.reset();
    }
}

void TSaleScreenModel::EnterFrame(const std::function<void()> &shown)
{
    params::ISessionState &session = *m_env.Session;
    // 1. Per-visit state.
    m_view.ForceTimerRunning = true;
    session.Memos().SaleFlags.CheckoutRunning = false;
    LabelPrintMode = false;
    m_view.LineGridEnabled = true;
    // 2. Weighing state and the till header.
    if (m_env.Scale)
        m_env.Scale->SetWeightChanged(true);
    ShowTillHeader();
    // 3. The input box.
    m_view.InputText.clear();
    FocusInput();
    // 4. The button layout and its shortcuts.
    ApplyButtonLayout();
    SetupShortcuts();
    // 5. No order, the setting copies.
    m_current.reset();
    PendingDiscountCode.reset();
    // the limited promotions are read with the rest of what pricing reads (13.)
    ShowOrder(nullptr, false);
    if (const auto pos = PosSettings(session)) {
        GradeDirectShow = pos->PosOption.GradeDirectShow;
        HideZeroPrice = pos->PosOption.UnShowZeroPrice;
        ShowItemOutCategory = pos->PosOption.ShowItemOutCategory;
    }
    // 6. The receipt printer's port sets its line when it is opened.
    // 7. The pole display.
    if (m_env.Pole)
        m_env.Pole->Clear();
    // 8. The grid's background picture.
    if (session.PracticeMode())
        m_view.GridBackground = "Practice";
    else if (session.LossReportEnabled())
        m_view.GridBackground = "ReturnLabel";
    else if (StockCheckMode)
        m_view.GridBackground = "CheckOrderLabel";
    else
        m_view.GridBackground.clear();
    // 9. Tiles and continuous weighing start over: the category grid is filled afresh and its
    // first category tapped, so that the item tiles show what the lists hold now.
    try {
        FillCategoryGrid();
        TapCategoryTile(0);
    } catch (const std::exception &e) {
        session.Log().LogWarn(std::string("tiles: ") + e.what());
    }
    ItemPageBlock = 0;
    if (m_env.Scale)
        m_env.Scale->SetContinuousWeight(0);
    // What the screen shows as it opens is set: it may be painted before the rest is read.
    if (shown) {
        FlushView();
        shown();
    }
    // 10. The suspended orders of the shift on the suspend button.
    RefreshSuspendCount();
    // 11. The right to sell.
    CanSell = session.HasPrivilege("前台销售", "查询") || session.PracticeMode();
    // 12. The scale is set up; without a direct-show scale the weighing panel is hidden.
    if (m_env.Scale) {
        try {
            m_env.Scale->Enter();
        } catch (const std::exception &e) {
            session.Log().LogError(std::string("scale: ") + e.what());
        }
    }
    m_view.WeighPanelVisible = m_env.Scale && m_env.Scale->Enabled() && m_env.Scale->DirectShow();
    if (m_env.Scale && m_env.Scale->EnterStepEnded()) {
        // The scale refused its connection: the rest of the enter step waits for the next visit.
        LoadLimitedPromotions();
        Notify();
        return;
    }
    // 13.
    AiNewItemMode = false;
    LoadLimitedPromotions();
    // The special prices and their index by item are read now, not on the first scan; a list
    // that cannot be read here is read again by the first line priced.
    if (m_env.Promotions) {
        try {
            m_specialPrices.Prepare(m_env.Promotions->SpecialPrices());
        } catch (const std::exception &e) {
            session.Log().LogWarn(std::string("special prices: ") + e.what());
        }
    }
    // 14 and 15: new-item capture and the popup's preloading.
    try {
        m_recognition->EnterFrame();
    } catch (const std::exception &e) {
        session.Log().LogError(std::string("recognition: ") + e.what());
    }
    Notify();
}

void TSaleScreenModel::ApplyButtonLayout()
{
    std::vector<std::string> mainNames;
    std::vector<std::string> detailNames;
    try {
        if (const auto seq = params::GetMainActionSequence())
            for (int i = 0; i < seq->Count(); ++i)
                mainNames.push_back(seq->GetItems(i)->ActionName);
    } catch (const std::exception &e) {
        m_env.Session->Log().LogWarn(std::string("main buttons: ") + e.what());
    }
    if (m_style) {
        if (const model::TActionSequenceArray *seq = m_style->PeekDetailActionSequenceList())
            for (int i = 0; i < seq->Count(); ++i)
                detailNames.push_back(seq->GetItems(i)->ActionName);
    }
    // 1. Whether the "银联一码付" payment type serves sale orders, worked out once.
    if (UnionPayCodeFlag() == 0) {
        try {
            const auto types = params::GetPosPaymentTypeParams();
            const bool usable = types && params::IsPaymentTypeUsable(*types, "银联一码付", 1);
            g_unionPayCodeFlag.store(usable ? 1 : 2);
        } catch (const std::exception &e) {
            m_env.Session->Log().LogWarn(std::string("银联一码付: ") + e.what());
        }
    }
    m_view.Buttons = ApplyScreenLayout(mainNames, detailNames, false, m_env.Session->LossReportEnabled());
    HideUnfilledCardScreens(m_view.Buttons,
                            [](const std::string &entry) { return params::CardScreens().IsFilled(entry); });
    // 6. to 8. The tile grids and the recognition row.
    TTileGridInput tiles;
    if (m_style) {
        tiles.CategoryFont = m_style->CategorySize;
        tiles.CategoryWidth = m_style->CategoryWidth;
        tiles.CategoryHeight = m_style->CategoryHeigh;
        tiles.ItemFont = m_style->PositemSize;
        tiles.ItemWidth = m_style->PosItemWidth;
        tiles.ItemHeight = m_style->PosItemHeigh;
    }
    tiles.EnableAI = m_env.EnableAI;
    tiles.AIType = m_env.AIType;
    tiles.AIShowType = m_env.AIShowType;
    m_view.TileGrids = ArrangeTileGrids(tiles);
    // 9. The grids' columns: PosConfig.xml's line grid first, then the layout's two.
    m_view.LineGridSetting.reset();
    m_view.CalcGridSetting.reset();
    const auto named = [](const model::TGridCustomSetting *g) { return g && !g->GridName.empty(); };
    try {
        if (const auto pos = PosSettings(*m_env.Session); pos && pos->NewOrderDetailGridSetting) {
            std::shared_ptr<const model::TGridCustomSetting> fromXml =
                params::GridSettingFromXml(*pos->NewOrderDetailGridSetting);
            if (named(fromXml.get()) && fromXml->PeekColSettings() && fromXml->PeekColSettings()->Count() > 0)
                m_view.LineGridSetting = fromXml;
        }
    } catch (const std::exception &e) {
        m_env.Session->Log().LogWarn(std::string("PosConfig.xml NewOrderDetailGridSetting: ") + e.what());
    }
    if (m_style) {
        const auto share = [this](const model::TGridCustomSetting *g) {
            return std::shared_ptr<const model::TGridCustomSetting>(m_style, g);
        };
        if (!m_view.LineGridSetting) {
            if (named(m_style->PeekNewOrderDetailGridSetting()))
                m_view.LineGridSetting = share(m_style->PeekNewOrderDetailGridSetting());
            else if (named(m_style->PeekOrderDetailGridSetting()))
                m_view.LineGridSetting = share(m_style->PeekOrderDetailGridSetting());
        }
        if (named(m_style->PeekCalcGridSetting()))
            m_view.CalcGridSetting = share(m_style->PeekCalcGridSetting());
    }
    Notify();
}

bool TSaleScreenModel::ExitScreen()
{
    params::ISessionState &session = *m_env.Session;
    const bool hasLines = m_current && m_current->PeekPosOrderDetailArray() &&
                          m_current->PeekPosOrderDetailArray()->Count() > 0;
    if (!StockCheckMode && hasLines && !AiNewItemMode && !session.LossReportEnabled()) {
        ShowTip("只有在正常销售状态下且没有销售商品时，才可以退出收银状态");
        return false;
    }
    // Each step under its own guard: practice mode is always cleared and the tile page always
    // comes back, whatever an earlier step met.
    const std::function<void()> steps[] = {
        [this] { if (m_env.Scale) m_env.Scale->Leave(); },
        [this] { if (m_env.Pole) m_env.Pole->Clear(); },
        [this] { if (m_env.Pole) m_env.Pole->Close(); },
        [this] {
            if (StockCheckMode) {
                StockCheckMode = false;
                CheckOrder.reset();
                CheckOrderLines.reset();
            }
        },
        [this] { m_view.GridBackground.clear(); },
        [this] { m_view.ForceTimerRunning = false; },
        [this] { ClearShortcuts(); },
        [this] { m_recognition->LeaveFrame(); },
        [this] { if (m_env.Host) m_env.Host->ClearPracticeMode(); },
        [this] { if (m_env.Host) m_env.Host->ReturnToTilePage(); },
        [&session] { session.Log().LogInfo("end exit"); },
    };
    int number = 0;
    for (const auto &step : steps) {
        try {
            step();
        } catch (const std::exception &e) {
            session.Log().LogError("actExit DetailStep = " + std::to_string(number) + " ERROR: " + e.what());
        }
        ++number;
    }
    Notify();
    return true;
}

// --- the order -------------------------------------------------------------------------------

model::TPosOrder &TSaleScreenModel::CurrentOrder()
{
    if (m_current && !m_current->OrderNo.empty()) {
        const model::TState *state = m_current->PeekOrderState();
        const bool finished = state && (model::StateContains(*state, model::PosOrderStateCompleted()) ||
                                        model::StateContains(*state, model::PosOrderStateCancelled()) ||
                                        (state->Code & kEnquiryState) != 0);
        if (finished) {
            m_current.reset();
            OriginalOrder = nullptr;
        }
    }
    if (m_current) {
        if (m_machine)
            m_current->StorehouseNum = m_machine->StorehouseNum;
        return *m_current;
    }
    params::ISessionState &session = *m_env.Session;
    auto order = std::make_unique<model::TPosOrder>();
    const auto user = session.ActiveUser();
    const auto sale = params::GetPosSaleParam();
    if (user && sale && sale->OperatorAsDefaultSaleman) {
        order->OrderSoldBy = user->AppUserName;
        order->EmployeeNum = user->AppUserNum;
    }
    order->StorehouseNum = m_machine ? m_machine->StorehouseNum : 0;
    order->OrderDate = session.Now();
    order->OrderOperator = user ? user->AppUserName : std::string();
    if (const auto shift = session.ActiveShift()) {
        order->ShiftTableNum = shift->ShiftTableNum;
        order->ShiftTableBizDay = shift->ShiftTableBizday;
    }
    order->SystemBookCode = session.BookCode();
    order->BranchNum = session.BranchNum();
    order->OrderFlag = false;
    order->SetOrderState(model::CopyState(model::PosOrderStateMade()));
    order->OrderMachine = session.TerminalId();
    order->SetPosOrderDetailArray(std::make_unique<model::TPosOrderDetailArray>());
    order->SetPosClient(nullptr);
    order->ClientFid.clear();
    m_current = std::move(order);
    m_view.CardLabel.clear();
    RefreshOrderView(m_current.get());
    RememberedPhone.clear();
    RememberedCard.clear();
    CardUser.reset();
    Customer.reset();
    OriginalOrder = nullptr;
    ReturnMode = false;
    return *m_current;
}

void TSaleScreenModel::ReplaceCurrentOrder(std::unique_ptr<model::TPosOrder> order)
{
    m_current = std::move(order);
}

void TSaleScreenModel::LoadLimitedPromotions()
{
    if (!calc::HasCalcSession())
        return;
    try {
        calc::CalcSession().Limited().LoadLimitedPromotions();
    } catch (const std::exception &e) {
        m_env.Session->Log().LogWarn(std::string("limited promotions: ") + e.what());
    }
}

void TSaleScreenModel::RefreshOrderView(model::TPosOrder *order)
{
    ShowOrder(order, true);
}

void TSaleScreenModel::ShowOrder(model::TPosOrder *order, bool loadLimited)
{
    ShowOrderSummary(order);
    if (order && order->PeekPosOrderDetailArray()) {
        FillOrderDetailGrid(*order);
    } else {
        RememberedPhone.clear();
        RememberedCard.clear();
        m_view.Rows.clear();
        m_view.GridRowCount = 2;
        // No order on the screen: the next one starts with an empty box, whatever a refused
        // entry of the last one left there.
        if (!order)
            m_view.InputText.clear();
        m_view.SelectedRow = -1;
        m_env.Session->Memos().SaleFlags.PayBoxFacePayStarted = false;
        if (loadLimited)
            LoadLimitedPromotions();
    }
    if (ReturnMode && !order)
        ReturnMode = false;
    Notify();
}

double TSaleScreenModel::MemberSavingHint(model::TPosOrder &order)
{
    const auto sale = params::GetPosSaleParam();
    if (!sale || !sale->ShowDiscount)
        return 0;
    if (order.OrderCardUserNum != 0 || !(order.CustomerId.empty() || order.CustomerId == "0"))
        return 0;
    try {
        return calc::CalcOrderMemberDiscount(order, sale->ShowDiscountType, sale->ShowDiscountCardType,
                                             sale->ShowDiscountLevel);
    } catch (const std::exception &e) {
        m_env.Session->Log().LogWarn(std::string("member saving: ") + e.what());
        return 0;
    }
}

void TSaleScreenModel::ShowOrderSummary(model::TPosOrder *order)
{
    double saving = 0;
    if (order) {
        saving = MemberSavingHint(*order);
        m_view.Summary = BuildOrderSummary(order, saving);
    } else {
        m_view.Summary = BuildOrderSummary(nullptr, 0);
        ShowDefaultTip();
        // The member and the weighing of the last line go with the order they belonged to.
        m_view.CardLabel.clear();
        if (m_env.Scale)
            m_env.Scale->SetUnitPrice(0);
    }
    params::TSaleSharedFlags &flags = m_env.Session->Memos().SaleFlags;
    if (m_env.AlipayBCType >= 1 && m_env.PaymentBox && m_env.PaymentBox->Connected()) {
        const std::string requestId = platform::NewGuidText();
        if (flags.PayBoxBizTid().empty())
            m_env.PaymentBox->RequestBizTerminalId();
        m_env.PaymentBox->ShowOrder(order, m_env.AlipayBCType, requestId);
    }
    if (m_env.CustomerScreen)
        m_env.CustomerScreen->ShowOrder(order, saving);
    Notify();
}

void TSaleScreenModel::FillOrderDetailGrid(model::TPosOrder &order)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    const int count = lines ? lines->Count() : 0;
    // Rows kept from the last refresh are rebuilt only where their line changed.
    m_view.Rows.resize(static_cast<std::size_t>(count));
    const TRowRules rules = OrderRowRules();
    TRowTextMemo memo;
    for (int i = 0; i < count; ++i)
        FillOrderDetailRow(*lines->GetItems(i), i, rules, memo);
    m_view.GridRowCount = std::max(count + 1, 2);
    m_view.SelectedRow = count - 1;
    Notify();
}

void TSaleScreenModel::FillOrderDetailRows(const model::TPosOrder &order, const std::vector<int> &rows)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    const int count = lines ? lines->Count() : 0;
    const TRowRules rules = OrderRowRules();
    TRowTextMemo memo;
    for (const int row : rows)
        if (row >= 0 && row < count)
            FillOrderDetailRow(*lines->GetItems(row), row, rules, memo);
}

TRowRules TSaleScreenModel::OrderRowRules() const
{
    const auto sale = params::GetPosSaleParam();
    TRowRules rules;
    rules.ItemRoundToFen = sale && sale->ItemRoundToFen;
    rules.ShowClientHistoryPrice = sale && sale->ShowClientHisoryPrice;
    rules.OrderJin = m_style && m_style->OrderJin;
    return rules;
}

void TSaleScreenModel::FillOrderDetailRow(const model::TPosOrderDetail &line, int row)
{
    TRowTextMemo memo;
    FillOrderDetailRow(line, row, OrderRowRules(), memo);
}

void TSaleScreenModel::FillOrderDetailRow(const model::TPosOrderDetail &line, int row, const TRowRules &rules,
                                          TRowTextMemo &memo)
{
    if (row < 0)
        return;
    TRowFacts facts;
    facts.Name = params::GetOrderDetailDisplayName(line);
    facts.Weighed = calc::IsWeightOrderDetail(line);
    // The unit only tells kilograms apart for showing them as jin.
    if (const model::TPosItem *item = line.PeekPosItem(); item && rules.OrderJin)
        facts.Unit = Trim(item->ItemUnit);
    if (static_cast<std::size_t>(row) >= m_view.Rows.size())
        m_view.Rows.resize(static_cast<std::size_t>(row) + 1);
    BuildDetailRow(line, row + 1, rules, std::move(facts), memo, m_view.Rows[static_cast<std::size_t>(row)]);
    m_view.GridRowCount = std::max(static_cast<int>(m_view.Rows.size()) + 1, 2);
}

void TSaleScreenModel::FillOrderDetailsEmployee(model::TPosOrder *order)
{
    if (!order || !order->PeekPosOrderDetailArray())
        return;
    model::TPosOrderDetailArray &lines = *order->PeekPosOrderDetailArray();
    for (int i = 0; i < lines.Count(); ++i)
        if (model::TPosOrderDetail *line = lines[i])
            FillLineEmployee(*line, *order);
}

void TSaleScreenModel::FillLineEmployee(model::TPosOrderDetail &line, const model::TPosOrder &order)
{
    line.EmployeeNum = order.EmployeeNum;
    // Most lines already carry the name: a long order is then only read, not rewritten.
    if (line.EmployeeName != order.OrderSoldBy)
        line.EmployeeName = order.OrderSoldBy;
}

// --- tips and modes --------------------------------------------------------------------------

std::string TSaleScreenModel::DefaultTipText() const
{
    const auto pos = PosSettings(*m_env.Session);
    return pos && pos->PosOption.EnableShortcut ? "前台操作时，请注意提示信息！  F1-快捷键帮助 F12-退出"
                                                : "前台操作时，请注意提示信息";
}

void TSaleScreenModel::ShowDefaultTip()
{
    ShowTip(DefaultTipText());
}

void TSaleScreenModel::ShowTip(const std::string &text)
{
    m_view.TipVisible = true;
    m_view.TipHtml = text;
    Notify();
}

bool TSaleScreenModel::RefuseInMode(int modes)
{
    if ((modes & kModeStockCheck) && StockCheckMode) {
        m_env.Prompt->message("盘点模式，不允许使用此功能。");
        return true;
    }
    if ((modes & kModeReturn) && ReturnMode) {
        m_env.Prompt->message("退货模式，不允许使用此功能。");
        return true;
    }
    return false;
}

void TSaleScreenModel::ShowMessageCount(int count)
{
    MessageCount = count;
    m_view.MessageIcon = count <= 0 ? -1 : std::min(count, 4) - 1;
    m_view.MessageIconVisible = true;
    m_view.MessageTimerRunning = count > 0;
    Notify();
}

void TSaleScreenModel::BlinkMessageIcon()
{
    if (MessageCount <= 0)
        return;
    m_view.MessageIconVisible = !m_view.MessageIconVisible;
    Notify();
}

void TSaleScreenModel::MessageIconClick()
{
    if (!m_env.ShowUnreadMessages)
        return;
    m_env.ShowUnreadMessages();
    FocusInput();
}

void TSaleScreenModel::UserLabelClick()
{
    if (!m_env.ShowUserHelp)
        return;
    m_env.ShowUserHelp();
    FocusInput();
}

bool TSaleScreenModel::CheckBranchCloseTime()
{
    params::ISessionState &session = *m_env.Session;
    const auto sale = params::GetPosSaleParam();
    if (!sale || !(sale->BranchCloseForceShiftEnd && sale->EnableBranchCloseTime))
        return true;
    const core::TDateTime now = session.Now();
    const auto shift = session.ActiveShift();
    const std::string bizDay = shift ? shift->ShiftTableBizday : std::string();
    if (bizDay >= core::FormatDateTime("yyyymmdd", now))
        return true;
    params::TSessionMemos &memos = session.Memos();
    std::string close = memos.BranchCloseTimeText();
    if (close == "0000") {
        if (params::TCachedLists *lists = session.CachedLists())
            if (const model::TBranch *branch = lists->FindCacheBranch(session.BookCode(), session.BranchNum()))
                close = core::FormatDateTime("hhnn", branch->BranchCloseTime);
        memos.SetBranchCloseTimeText(close);
    }
    const std::string nowText = core::FormatDateTime("hhnn", now);
    const char *kind = nullptr;
    if (close > "1200" && close <= "2400")
        kind = "24";
    else if (close >= "0000" && close < "1200" && nowText > close)
        kind = "12";
    if (!kind)
        return true;
    m_env.Prompt->message("已到营业时间，请交班后继续收银！");
    session.Log().LogInfo(core::Format("%s已到营业时间，请交班后继续收银！当前时间为：%s, 营业截止时间：%s;", kind,
                                       core::FormatDateTime("yyyy-mm-dd hh:nn:ss", now), close));
    return false;
}

void TSaleScreenModel::ShowTillHeader()
{
    params::ISessionState &session = *m_env.Session;
    const std::string branchName = session.BranchName();
    m_view.FooterText = session.BranchNum() != 99 ? branchName : std::string();
    m_view.HeaderText = session.TenantLists().Contains("HeaderBranchOnlyTenants", session.BookCode())
                            ? branchName
                            : session.BookCode() + "-" + branchName;
    if (m_env.ScreenWidth < 1000)
        m_view.HeaderText = std::string(11, ' ') + m_view.HeaderText;
}

bool TSaleScreenModel::CheckNotPracticeMode()
{
    if (!m_env.Session->PracticeMode())
        return true;
    m_env.Prompt->tip("当前为【练习模式】，无法操作此功能，请退出练习模式后再使用！");
    return false;
}

bool TSaleScreenModel::CheckOnlineState()
{
    if (!m_env.Session->IsLocalDataMode() || m_env.Session->IsOnline())
        return true;
    m_env.Prompt->tip("系统当前状态为[脱机]无法操作此功能，请稍候再试！");
    return false;
}

void TSaleScreenModel::FocusInput()
{
    if (!FocusInputPort)
        return;
    try {
        FocusInputPort();
    } catch (...) {
        // The input box may be hidden or disabled: the focus simply stays where it is.
    }
}

void TSaleScreenModel::OfferInputAgain()
{
    m_view.InputSelected = true;
    ++m_view.InputSelectRequests;
    Notify();
    FocusInput();
}

int TSaleScreenModel::CardType() const
{
    return CardUser ? CardUser->CardUserCardType : 0;
}

void TSaleScreenModel::LoadCheckOrder(std::unique_ptr<model::TCheckOrder> order, const std::string &modeText)
{
    if (!order)
        return;
    // The grid shows only what is counted during this visit: the sale order is not touched.
    CheckOrder = std::move(order);
    StockCheckMode = true;
    CheckModeText = modeText;
    m_view.GridBackground = "CheckOrderLabel";
    m_env.Session->Log().LogInfo("开始盘点[" + CheckOrder->CheckOrderFid + "][" + modeText + "]");
    // A new visit counts from an empty grid.
    CheckOrderLines = std::make_unique<model::TPosOrderDetailArray>();
    FillCheckOrderGrid();
    ShowTip(modeText);
}

} // namespace sale
