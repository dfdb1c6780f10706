/*
 * Turns names into the sale screen's actions and buttons. One fixed table describes the actions, a
 * second maps the touch layout's function names onto them, and a third tells which actions open a
 * card screen. Button setup starts from DesignButtons, ApplyScreenLayout replaces buttons by
 * looking layout names up in the first two tables, and HideUnfilledCardScreens works on the
 * finished set, so it has to come last. A button carries its action as a plain string, the same
 * key under which TSaleActionRunner finds the bound handler.
 */
#include "sale/SaleActions.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "sale/SalePorts.h"

#include <algorithm>

namespace sale {

namespace {

// One row per function name. Several names may lead to the same action, as both spellings 反结帐 and
// 反结账 do. The whole name has to match, so each accepted spelling needs a row of its own.
struct TFunctionName
{
    const char *Name;
    // Must be spelled exactly as in SaleActions(), because it is looked up there; a miss yields a
    // null action and the layout button stays empty.
    const char *Action;
    // Empty means the button shows the action's own caption. Without its own text, the 修改会员信息 row
    // would show 修改卡信息, the caption of the action both names share.
    const char *Caption;
};

// The layout's function names, in the order they are matched.
const TFunctionName kFunctionNames[] = {
    {"结算", "actPayment", ""},
    {"挂单", "actSuspend", "挂单"},
    {"商品查询", "actQueryItem", ""},
    {"消费券", "actCoupon", ""},
    {"销售员", "actSelectSaleman", ""},
    {"选择客户", "actSelectClient", ""},
    {"会员卡", "actSelectIcUser", ""},
    {"交易查询", "actQueryPaidOrder", ""},
    {"反结帐", "actUnPayment", ""},
    {"反结账", "actUnPayment", ""},
    {"整单取消", "actVoidOrder", ""},
    // the key of the more-actions panel, which holds the layout's entries from the 13th on
    {"其他", "actOtherAction", ""},
    {"整单备注", "actOrderMemo", ""},
    {"现金结算", "actCashPayment", ""},
    {"卡结算", "actCardPayment", ""},
    {"打开钱箱", "actOpenDrawer", ""},
    {"客户订单", "actClientOrder", ""},
    {"修改卡信息", "actModifyCardInfo", ""},
    {"修改会员信息", "actModifyCardInfo", "修改会员信息"},
    {"商品盘点", "actCheckOrder", ""},
    {"组合拆分", "actAssembleSplit", ""},
    {"下载会员卡", "actDownloadCard", ""},
    {"未扣款查询", "actCardUnPay", ""},
    {"实时营业统计", "actShiftCollect", ""},
    {"前台发卡", "actDeliverCard", ""},
    {"卡存款", "actCardDeposit", ""},
    {"卡查询", "actCardQuery", ""},
    {"挂失/换卡", "actCardReplace", ""},
    {"卡初始化", "actInitCard", ""},
    {"卡回收", "actCardRevoke", ""},
    {"条码秤模式", "actLabelPrint", ""},
    {"会员卡读券", "actFindTicketByCard", ""},
    {"下传条码秤", "actDownPlu", ""},
    {"包装打印", "actZCodePayment", ""},
    {"在线订单", "actOnlineOrder", "在线订单"},
    {"线上结算", "actAlipayPeyment", ""},
    {"支付宝结算", "actAlipayPeyment", ""},
    {"续卡", "actCardRelat", ""},
    {"AI识别", "actAiPositem", ""},
    {"AI重连", "actAiContact", ""},
    {"商品券核销", "actItemCoupon", ""},
    {"自选套餐", "actCustomizePackage", ""},
    {"次卡兑换", "actExchangeCardConsume", ""},
    {"次卡购买", "actBuyExchangeCard", ""},
    {"兑奖", "actPosExchange", ""},
    {"取消促销", "actCanclePolicy", ""},
    {"恢复促销", "actUsedPolicy", ""},
    {"上新采集", "actNewAiItem", ""},
    {"积分兑换", "actConsumePoint", ""},
    {"积分转储值", "actPointToDeposit", ""},
    {"其他收支", "actOtherInout", ""},
    {"库存查询", "actFindInventory", ""},
    {"电子券", "actOnLineTicket", ""},
    {"激活电子卡", "actCardOnlineDeliver", ""},
    {"电子卡查询", "actOnlineCardQuery", ""},
    {"电子卡存款", "actOnlineCardDeposit", ""},
    {"电子卡结账", "actOnlineCardPayment", ""},
    {"删除", "actRemoveOrderDetail", ""},
    {"赠送", "actPresentOrderDetail", ""},
    {"退货", "actReturnOrderDetail", ""},
    {"更改数量", "actChangeAmount", ""},
    {"修改单价", "actModifyPrice", ""},
    {"去皮", "actTare", ""},
    {"归零", "actClearCalc", ""},
    {"重称", "actCalc", ""},
    {"累加", "actAmountAdd", ""},
    {"商品调价", "actPriceAdjustment", ""},
    {"价签打印", "actPriceTag", ""},
    {"会员卡管理", "actCardMgt", ""},
    {"积分预兑换", "actPreConsumePoint", ""},
    {"优享会员", "actVipCardUserInput", ""},
    {"会员录入", "actVipCardUserInput", ""},
    {"优享会员发卡", "actVipCardUserDeliver", ""},
    {"会员注册", "actVipCardUserDeliver", ""},
    {"设置终端商品", "actSetMachineItem", ""},
    {"生成内部申请单", "actInnerOrder", ""},
    {"优享会员续卡", "actVipCardUserRelate", ""},
    {"会员续费", "actVipCardUserRelate", ""},
    {"付费会员", "actVipCardUserRelate", ""},
    {"会员绑定", "actVipCardUserBind", ""},
    {"绑定储值卡", "actVipCardUserBind", ""},
    {"会员升级", "actVipCustomerUpgrade", ""},
};

} // namespace

// The table is built on the first call and lives until the program ends, so the pointers
// FindSaleAction hands out into it stay valid. Names have to be unique: the search stops at the
// first match, and a second row with the same name would never be reached.
const std::vector<TSaleAction> &SaleActions()
{
    static const std::vector<TSaleAction> actions = {
        {"actVoidOrder", "Order", "整单取消", ""},
        {"actChangeAmount", "OrderDetail", "更改数量", ""},
        {"actPayment", "Order", "结算", ""},
        {"actRemoveOrderDetail", "OrderDetail", "删除", ""},
        {"actReturnOrderDetail", "OrderDetail", "退货", ""},
        {"actModifyPrice", "OrderDetail", "修改单价", ""},
        {"actDeliverCard", "ICCard", "前台发卡", ""},
        {"actCardDeposit", "ICCard", "卡存款", ""},
        {"actCardQuery", "ICCard", "卡查询", ""},
        {"actSuspend", "Order", "挂单", ""},
        {"actOpenDrawer", "Other", "打开钱箱", ""},
        {"actPresentOrderDetail", "OrderDetail", "赠送", ""},
        {"actModifyCardInfo", "ICCard", "修改卡信息", ""},
        {"actConsumePoint", "ICCard", "积分兑换", ""},
        {"actExit", "Other", "退出", ""},
        {"actSelectClient", "PosClient", "选择客户", "Ctrl+F"},
        {"actSelectSaleman", "Order", "销售员", ""},
        {"actCoupon", "OrderDetail", "消费券", ""},
        {"actPointToDeposit", "ICCard", "积分转储值", ""},
        {"actFindInventory", "Other", "库存查询", ""},
        {"actChangeStorehouse", "Other", "选择交易仓库", ""},
        {"actQueryItem", "", "商品查询", ""},
        {"actQueryPaidOrder", "", "交易查询", ""},
        {"actFindClientByBarcode", "", "", ""},
        {"actSelectIcUser", "ICCard", "会员卡", ""},
        {"actOtherInout", "Other", "其他收支", ""},
        {"actUnPayment", "Order", "反结账", ""},
        {"actClientOrder", "PosClient", "客户订单", ""},
        {"actNewItemByPLU", "", "", ""},
        {"actFindWeightItem", "", "", ""},
        {"actOk", "", "确定", ""},
        {"actSetRefOrderNo", "Other", "设置参考单据", ""},
        {"actOrderDetailPreview", "OrderDetail", "上一个", ""},
        {"actOrderDetailNext", "OrderDetail", "下一个", ""},
        {"actLockScreen", "Other", "锁屏", ""},
        {"actClientItemHistory", "PosClient", "历史价格", ""},
        {"actFindTicketByBar", "", "", ""},
        {"actOrderMemo", "Order", "整单备注", ""},
        {"actOrderDetailMemo", "OrderDetail", "备注", ""},
        {"actEditAssistAmount", "OrderDetail", "辅助数量", ""},
        {"actCalc", "OrderDetail", "重称", ""},
        {"actCashPayment", "Order", "现金结算", ""},
        {"actOtherAction", "Other", "其他", ""},
        {"actCardPayment", "Order", "卡结算", ""},
        {"actCheckOrder", "", "商品盘点", ""},
        {"actAssembleSplit", "", "组合拆分", ""},
        {"actDownloadCard", "ICCard", "下载会员卡", ""},
        {"actCardUnPay", "", "未扣款查询", ""},
        {"actClearCalc", "", "归零", ""},
        {"actTare", "", "去皮", ""},
        {"actInitCalcGrid", "", "初始化表格", "Ctrl+Alt+C"},
        {"actInitDetailGrid", "", "", "Ctrl+Alt+D"},
        {"actShiftCollect", "", "实时营业统计", ""},
        {"actCardRelat", "ICCard", "续卡", ""},
        {"actCardReplace", "ICCard", "挂失换卡", ""},
        {"actInitCard", "ICCard", "卡初始化", ""},
        {"actCardRevoke", "ICCard", "卡回收", ""},
        {"actLabelPrint", "Other", "条码秤模式", ""},
        {"actFindTicketByCard", "ICCard", "会员卡读券", ""},
        {"actChangeEnglish", "", "", ""},
        {"actDownPlu", "Other", "下传条码秤", ""},
        {"actAmountAdd", "OrderDetail", "累加", ""},
        {"actZCodePayment", "Order", "包装打印", ""},
        {"actOnlineOrder", "Other", "在线订单", ""},
        {"actAlipayPeyment", "Order", "支付宝结算", ""},
        {"actOnLineTicket", "", "电子券", ""},
        {"actCardOnlineDeliver", "ICCard", "激活电子卡", ""},
        {"actIFly", "", "讯飞语音", ""},
        {"actOnlineCardPayment", "ICCard", "电子卡结账", ""},
        {"actOnlineCardDeposit", "ICCard", "电子卡存款", ""},
        {"actOnlineCardQuery", "ICCard", "电子卡查询", ""},
        {"actShortcut", "Other", "帮助", "F1"},
        {"actPriceAdjustment", "Other", "商品调价", ""},
        {"actPriceTag", "", "价签打印", ""},
        {"actCardMgt", "ICCard", "会员卡管理", ""},
        {"actPreConsumePoint", "Other", "积分预兑换", ""},
        {"actVipCardUserInput", "Other", "会员录入", ""},
        {"actVipCardUserDeliver", "Other", "会员注册", ""},
        {"actVipCardUserRelate", "Other", "付费会员", ""},
        {"actVipCardUserBind", "Other", "绑定储值卡", ""},
        {"actVipCustomerUpgrade", "Other", "付费会员", ""},
        {"actAiPositem", "AI", "AI识别", ""},
        {"actSetMachineItem", "Order", "设置终端商品", ""},
        {"actNewAiItem", "AI", "上新采集", ""},
        {"actAiContact", "AI", "AI重连", ""},
        {"actFindPosItem1", "AI", "", ""},
        {"actFindPosItem2", "AI", "", ""},
        {"actFindPosItem3", "AI", "", ""},
        {"actFindPosItem4", "AI", "", ""},
        {"actFindDiscountCode", "Other", "", ""},
        {"actFindGtin", "Other", "", ""},
        {"actShowAiItem", "", "", "Ctrl+F12"},
        {"actItemCoupon", "", "商品券核销", ""},
        {"actCustomizePackage", "", "自选套餐", ""},
        {"actCanclePolicy", "", "取消促销", ""},
        {"actUsedPolicy", "", "恢复促销", ""},
        {"actInnerOrder", "Return", "生成内部申请单", ""},
        {"actOrderExit", "Return", "退出", ""},
        {"actOrderInfo", "Return", "调整信息", ""},
        {"actOrderImage", "Return", "修改照片", ""},
        {"actFindChangeDiscount", "", "", ""},
        {"actFindByPackageItem", "", "", ""},
        {"actExchangeCardConsume", "", "次卡兑换", ""},
        {"actBuyExchangeCard", "", "次卡购买", ""},
        {"actOrderSave", "Return", "暂存", ""},
        {"actPolicyBarcode", "", "", ""},
        {"actPosExchange", "", "兑奖", ""},
        {"actFindBqWeight", "", "", ""},
    };
    return actions;
}

// These names are absent from SaleActions(), so FindSaleAction returns null for them. Run needs
// this separate list to accept them quietly instead of answering that the name is no action.
const std::vector<std::string> &ActionsWithoutHandler()
{
    static const std::vector<std::string> names = {
        "actClearClient", "actDiscountOrderDetail", "actClearSaleman", "actClearItemDiscount",
        "actCardConsume", "actModifyOrderMemo", "actModifyOrderRef", "actModifyDetailMemo"};
    return names;
}

// Compares the full text, case included, in a linear scan. The result points into the static
// table, so callers neither free it nor need to copy it.
const TSaleAction *FindSaleAction(std::string_view name)
{
    for (const TSaleAction &action : SaleActions())
        if (name == action.Name)
            return &action;
    return nullptr;
}

// Works in two lookups: function name to action name here, then action name to table row through
// FindSaleAction. For 结算 that gives the actPayment row and an empty caption, which LayoutButton
// fills from the action.
TFunctionBinding FindActionByFunctionName(std::string_view functionName)
{
    for (const TFunctionName &entry : kFunctionNames)
        if (functionName == entry.Name)
            return {FindSaleAction(entry.Action), entry.Caption};
    return {};
}

// Binding a name again replaces its earlier handler. The name is not checked against the action
// table, so a misspelled one is stored but never reached by the button it was meant for.
void TSaleActionRunner::Bind(const std::string &name, std::function<void()> handler)
{
    m_handlers[name] = std::move(handler);
}

// Decides in a fixed order: the Enabled hook, a bound handler, the silent names, then the action
// table. True means the name was dealt with, not that the action succeeded; a handler that failed
// and a screen action with no handler yet also give true.
bool TSaleActionRunner::Run(const std::string &name)
{
    // Comes before the handler lookup, so a disabled action cannot run even when it is bound. A
    // disabled action from the table still counts as known and returns true without any message.
    if (Enabled && !Enabled(name))
        return FindSaleAction(name) != nullptr;
    if (const auto it = m_handlers.find(name); it != m_handlers.end()) {
        // A failing action is reported and the screen stays: an error the cashier can read,
        // never the end of the program in the middle of a sale.
        try {
            // A handler may bind other names while it runs, since inserting into a std::map leaves
            // this iterator valid. An empty std::function stored by Bind throws
            // std::bad_function_call here and is reported like any other failure.
            it->second();
        } catch (const std::exception &e) {
            // The log line carries the action name to show where the error came from; the cashier
            // sees the exception text alone.
            core::LogError(name + " ERROR: " + e.what());
            m_prompt.message(e.what());
        }
        return true;
    }
    // Checked after the handlers, so binding one of these names is enough to make it run; the list
    // need not be changed for that.
    const auto &silent = ActionsWithoutHandler();
    if (std::find(silent.begin(), silent.end(), name) != silent.end())
        return true;
    // Keeps the notice below for real actions: a name found nowhere gives false and shows nothing,
    // which leaves the response to the caller.
    if (!FindSaleAction(name))
        return false;
    m_prompt.message(name + kNotBuiltText);
    return true;
}

namespace {

// Builds a visible button with the action's own caption. A name missing from the table keeps its
// text as the action but gets no caption, so a typing error in a fixed list shows up as a blank
// button.
TButtonBinding Button(const char *action)
{
    const TSaleAction *found = FindSaleAction(action);
    return {action, found ? found->Caption : "", true};
}

} // namespace

// Position is meaning here: the index in each list is the button's place on the screen, and
// ApplyScreenLayout replaces entries by that index. Each call returns a fresh copy that the caller
// may change.
TScreenButtons DesignButtons()
{
    TScreenButtons buttons;
    // actSelectIcUser has to stay at index 6, where ApplyScreenLayout looks for it in
    // member-centre mode. Reordering this list also changes which design actions remain when a
    // layout names fewer than twelve main buttons.
    for (const char *name : {"actPayment", "actSuspend", "actQueryItem", "actCoupon", "actSelectSaleman",
                             "actSelectClient", "actSelectIcUser", "actQueryPaidOrder", "actUnPayment",
                             "actVoidOrder", "actOrderMemo", "actCashPayment"})
        buttons.Main.push_back(Button(name));
    for (const char *name : {"actRemoveOrderDetail", "actPresentOrderDetail", "actReturnOrderDetail",
                             "actChangeAmount", "actModifyPrice", "actTare", "actClearCalc", "actCalc",
                             "actAmountAdd", "actClientItemHistory"})
        buttons.Detail.push_back(Button(name));
    return buttons;
}

namespace {

//! The button a layout row names; a name the function-name table does not know leaves the
//! button empty (no action, no caption) and says so, so that no button runs another's function.
TButtonBinding LayoutButton(const std::string &functionName, const char *group, std::size_t row)
{
    const TFunctionBinding bound = FindActionByFunctionName(functionName);
    if (!bound.Action) {
        // The row is counted from 0 in the code and from 1 in the message, so index 0 is logged as
        // button 1.
        core::LogWarn(core::Format("触摸屏布局[%s]第%d个按钮的功能[%s]不存在，按钮留空", std::string(group),
                                   static_cast<int>(row + 1), functionName));
        // The empty action matches no row of the card-screen table, so HideUnfilledCardScreens
        // leaves this blank button visible and the gap in the layout can be seen.
        return {"", "", true};
    }
    // The layout name's caption wins over the action's. 挂单 brings its own text, while 反结帐 brings
    // none and so shows 反结账 from the action table.
    return {bound.Action->Name, bound.Caption.empty() ? bound.Action->Caption : bound.Caption, true};
}

} // namespace

// Starts from the design buttons and overwrites them in steps, where later steps win. The two name
// lists treat missing entries differently: a main button without an entry keeps its design action,
// a line button without one is hidden.
TScreenButtons ApplyScreenLayout(const std::vector<std::string> &mainNames,
                                 const std::vector<std::string> &detailNames,
                                 bool memberCentreMode,
                                 bool lossReportMode)
{
    TScreenButtons buttons = DesignButtons();
    if (!mainNames.empty()) {
        // Stops at the shorter of the two lists. Three names rebind indexes 0 to 2 and leave 3 to
        // 11 as designed; names past the twelfth are not bound to main buttons here.
        for (std::size_t k = 0; k < buttons.Main.size() && k < mainNames.size(); ++k)
            buttons.Main[k] = LayoutButton(mainNames[k], "主按钮", k);
    } else if (memberCentreMode && buttons.Main[6].Action == "actSelectIcUser") {
        // Reached only when the layout names no main buttons at all, so a layout's own choice is
        // never replaced by member-centre mode. The name test keeps the swap from hitting a
        // different button if the design order changes.
        buttons.Main[6] = Button("actVipCardUserInput");
    }
    // Has to follow the main binding, because it replaces the first five buttons whatever the
    // layout put there. The other seven keep their bindings; ArrangeLayout marks just the first
    // five bottom buttons visible in this mode.
    if (lossReportMode) {
        const char *returnButtons[] = {"actInnerOrder", "actOrderInfo", "actOrderImage", "actOrderSave", "actOrderExit"};
        for (int k = 0; k < 5; ++k)
            buttons.Main[static_cast<std::size_t>(k)] = Button(returnButtons[k]);
    }
    // An empty list means no line layout was given, and every design button stays. Without this
    // test an empty list would hide them all.
    if (!detailNames.empty()) {
        for (std::size_t k = 0; k < buttons.Detail.size(); ++k) {
            // With seven names, indexes 0 to 6 are rebound and the rest are hidden. A hidden
            // button keeps its design action, so code that walks the list has to look at Visible
            // as well.
            if (k >= detailNames.size()) {
                buttons.Detail[k].Visible = false;
                continue;
            }
            buttons.Detail[k] = LayoutButton(detailNames[k], "明细按钮", k);
        }
    }
    return buttons;
}

namespace {

// Entry is the key handed to the `filled` callback, so its spelling has to agree with the names
// that callback knows.
struct TCardScreenAction
{
    const char *Action;
    const char *Entry;
};

// The card actions of the screen and the card screen each opens.
const TCardScreenAction kCardScreenActions[] = {
    {"actCardMgt", "ShowPosCardQueryForm"},
    {"actCardQuery", "ShowCardQueryForm"},
    {"actCardDeposit", "ShowCardDepositForm"},
    {"actDeliverCard", "ShowCardDeliverForm"},
    {"actCardRelat", "ShowRelatCardForm"},
    {"actCardReplace", "ShowReplaceCardForm"},
    // the dialog, or the touch screen for customer-keyed card data: the till fills both together
    {"actInitCard", "ShowCardInitForm"},
    {"actCardRevoke", "ShowCardRevokeForm"},
    {"actModifyCardInfo", "ShowModifyCustInfoForm"},
    {"actConsumePoint", "ShowConsumePointForm"},
    {"actPointToDeposit", "ShowPointToDepositForm"},
    {"actPreConsumePoint", "ShowPreConsumePointForm"},
    {"actPosExchange", "ShowPosExchangeActivityForm"},
    {"actBuyExchangeCard", "ShowVipExchangeCardForm"},
    {"actExchangeCardConsume", "ShowExchangeConsumeForm"},
    {"actVipCardUserRelate", "ShowPaidMembershipForm"},
    {"actCardUnPay", "ShowCardUnpayForm"},
};

} // namespace

// Null is the normal answer for actions such as actPayment that open no card screen, not an error.
// The returned text is a literal and stays valid.
const char *CardScreenOfAction(std::string_view action)
{
    for (const TCardScreenAction &row : kCardScreenActions)
        if (action == row.Action)
            return row.Entry;
    return nullptr;
}

// Only ever clears Visible: a screen filled later does not bring its button back, so the set has
// to be built again first. With no callback, every card screen counts as unfilled and its buttons
// are hidden.
void HideUnfilledCardScreens(TScreenButtons &buttons, const std::function<bool(const std::string &)> &filled)
{
    // Walks pointers to the two lists so that the caller's buttons are changed; a list of the
    // vectors themselves would hold copies.
    for (std::vector<TButtonBinding> *row : {&buttons.Main, &buttons.Detail})
        for (TButtonBinding &button : *row)
            if (const char *entry = CardScreenOfAction(button.Action); entry && !(filled && filled(entry)))
                button.Visible = false;
}

} // namespace sale
