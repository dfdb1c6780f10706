// Three actions that hand the sale screen's situation to another channel: the online-order
// screen, the online payment through the checkout, and the package print, which turns the
// order's items into a pre-packed item, saves it, prints its barcode labels and drops the order.
#include "sale/SaleScreenModel.h"

#include "config/PosConfig.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/prompt/IPrompt.h"
#include "model/ERemoteException.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/payment/PaymentRules.h"
#include "params/session/SessionState.h"
#include "services/context/HostContext.h"
#include "services/posorder.h"

#include <cmath>
#include <string>
#include <vector>

namespace sale {

namespace {

constexpr int kKitItemType = 4;

//! The detail of the package being built with that item; null when none.
model::TPackageItemDetail *FindPackageDetail(model::TPackageItem &package, int itemNum)
{
    model::TPackageItemDetailArray *details = package.GetPackageItemDetails();
    for (int i = 0; i < details->Count(); ++i)
        if (details->GetItems(i)->ItemNum == itemNum)
            return details->GetItems(i);
    return nullptr;
}

std::string PackageFailureText(const std::exception &error)
{
    if (const auto *remote = dynamic_cast<const model::ERemoteException *>(&error))
        if (!remote->AddonMessage().empty())
            return remote->AddonMessage();
    return error.what();
}

} // namespace

void TSaleScreenModel::ActOnlineOrder()
{
    if (CheckOnlineState()) {
        if (!m_env.BackOffice)
            m_env.Prompt->message(std::string("OpenOnlineOrders") + kNotBuiltText);
        else
            m_env.BackOffice->OpenOnlineOrders(false);
        // The online-order screen took the shared scale port for its own weighing: entering the
        // scale again gives the port back to this screen and restarts its poll.
        if (m_env.Scale)
            m_env.Scale->Enter();
        m_view.OnlineOrderCaption = "  ";
        Notify();
    }
    FocusInput();
}

void TSaleScreenModel::ActAlipayPeyment()
{
    // The enablement rule lets every scene through while no online tender is configured: the
    // online checkout needs one to exist for this branch as well.
    if (params::IsOnlinePaymentEnabledFor("POS") && params::IsOnlinePaymentTypeAvailable())
        Checkout(3);
    else
        m_env.Prompt->message("线上支付方式未设置！");
}

void TSaleScreenModel::ActZCodePayment()
{
    params::ISessionState &session = *m_env.Session;
    core::IPrompt &prompt = *m_env.Prompt;
    services::ILogContext &log = session.Log();
    TFocusInputGuard focus(*this);

    if (!session.CheckPrivilegeWithTip("包装打印", "查询"))
        return;
    if (!m_current) {
        ShowTip("请输入销售单据后再生成，当前交易没有销售项目。");
        return;
    }
    model::TPosOrder &order = *m_current;
    if (const model::TState *state = order.PeekOrderState();
        state && model::StateContains(*state, model::PosOrderStateCompleted())) {
        ShowTip("当前销售单据已结账。");
        return;
    }
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (!lines || lines->Count() == 0) {
        ShowTip("请输入销售单据后再结账，当前交易没有销售项目。");
        return;
    }

    // The package item and the count of packages.
    ShowTip("请选择预包装商品！");
    if (!m_env.Dialogs) {
        prompt.message(std::string("SelectPosItem") + kNotBuiltText);
        return;
    }
    // The chooser offers the whole sellable list: while the fill builds it there is none yet.
    if (params::ItemCacheFilling()) {
        prompt.message(params::kItemsLoadingText);
        return;
    }
    // held here: the chosen record stays valid should the cached list be replaced meanwhile
    const std::shared_ptr<const model::TPosItemArray> list = Items;
    std::vector<const model::TPosItem *> offered;
    if (list)
        for (int i = 0; i < list->Count(); ++i)
            offered.push_back(list->GetItems(i));
    const model::TPosItem *chosen = m_env.Dialogs->SelectPosItem(offered);
    if (!chosen)
        return;
    const model::TPosItem &packageItem = *chosen;
    ShowTip("请输入预包装商品份数！");
    const std::optional<double> typed = prompt.inputNumeric(packageItem.ItemName, "请输入份数：", 1);
    if (!typed)
        return;
    const double count = std::trunc(*typed);
    if (!(count > 0)) {
        prompt.message("份数输入不合法！");
        return;
    }

    // One package holds each line's share of one package, summed per item; the quantities are
    // never rounded.
    const double regularPrice = params::GetItemLevelPrice(packageItem, 1, 0);
    model::TPackageItem package;
    package.ItemNum = packageItem.ItemNum;
    package.SystemBookCode = session.BookCode();
    package.BranchNum = session.BranchNum();
    package.DefaultItemPrice = regularPrice;
    for (int i = 0; i < lines->Count(); ++i) {
        const model::TPosOrderDetail &line = *lines->GetItems(i);
        if (line.ItemNum == packageItem.ItemNum) {
            prompt.message("包装明细不允许包含包装商品自身！");
            return;
        }
        const params::TPosItemPtr item = params::FindPosItemByNum(line.ItemNum);
        if (item && item->ItemType == kKitItemType) {
            prompt.message("包装明细不允许包含组合商品！");
            return;
        }
        const double amount = line.OrderDetailAmount / count;
        const double assist = line.OrderDetailAssistAmount / count;
        if (model::TPackageItemDetail *detail = FindPackageDetail(package, line.ItemNum)) {
            detail->PackageItemDetailQty += amount;
            detail->PackageItemDetailAssistQty += assist;
        } else {
            detail = package.GetPackageItemDetails()->Add();
            detail->ItemNum = line.ItemNum;
            detail->PackageItemDetailQty = amount;
            detail->PackageItemDetailAssistQty = assist;
        }
    }

    // Saved at the server and in the local data before any label is printed: a label whose
    // barcode the till cannot read back would sell nothing.
    log.LogDebug("开始预包装打印");
    std::unique_ptr<model::TPackageItem> saved;
    try {
        const TBackOfficeRows rows = ProgramBackOfficeRows(m_env.BackOfficeRows, session.BookCode(), session.BranchNum());
        saved = rows.SavePackageRemote(package);
        if (!saved || saved->PackageItemCode.empty())
            throw core::Exception("服务器没有返回包装商品条码");
        rows.SavePackageLocal(*saved);
    } catch (const std::exception &e) {
        const std::string text = core::Format("包装打印保存失败：%s", PackageFailureText(e));
        log.LogError(text);
        prompt.systemBox("提示", text, core::SystemIcon::Error);
        return;
    }

    model::TPosOrderDetail label;
    label.ItemNum = packageItem.ItemNum;
    label.OrderDetailItem = packageItem.ItemName;
    label.ItemCategory = packageItem.ItemCategory;
    label.ItemCategoryCode = packageItem.ItemCategoryCode;
    label.OrderDetailAmount = 1;
    label.OrderDetailPrice = regularPrice;
    label.OrderDetailStdPrice = regularPrice;
    label.OrderDetailDiscount = 0;
    label.OrderDetailPackageBar = saved->PackageItemCode;
    label.SpecNum = params::GetItemSpecNum(packageItem.ItemNum, 0);
    label.OrderDetailMoney = regularPrice * label.OrderDetailAmount;
    label.OrderDetailPaymentMoney = label.OrderDetailMoney;
    label.SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));

    // A printer that cannot switch still prints; the cashier is told.
    const bool bizerba = SwitchBizerbaPrinter(true);
    std::string printFailure;
    if (!m_env.LabelPrinter) {
        // No label printer chosen in the printer settings.
        printFailure = "没有设置标签打印机，请在【设置】中选择【标签打印机】。";
    } else {
        for (int copy = 0; copy < static_cast<int>(count); ++copy) {
            try {
                m_env.LabelPrinter->PrintItemLabel(label, 1);
            } catch (const std::exception &e) {
                printFailure = e.what();
                break;
            }
        }
    }
    if (bizerba)
        SwitchBizerbaPrinter(false);
    if (!printFailure.empty()) {
        // The package is saved: its barcode stands, only the labels are missing.
        const std::string text = core::Format("包装打印标签打印失败：%s", printFailure);
        log.LogError(text);
        prompt.systemBox("提示", text, core::SystemIcon::Error);
    }

    // A stored order (a suspended one) is voided; a failure leaves it stored and listed.
    if (!order.OrderNo.empty()) {
        if (const std::shared_ptr<services::IPOSOrderService> service = StoredOrders()) {
            std::unique_ptr<model::TPosOrder> cancelled = model::CloneOf(order);
            cancelled->OrderMemo = "包装打印";
            try {
                service->DoVoid(cancelled.get());
            } catch (const std::exception &e) {
                log.LogError(core::Format("包装打印取消单据失败%s", PackageFailureText(e)));
            }
        } else {
            log.LogError(core::Format("包装打印取消单据失败%s", std::string("IPOSOrderService") + kNotBuiltText));
        }
        RefreshSuspendCount();
    }
    ReleaseCurrentOrder();
    // after the order is released: emptying the order view puts back the standing tip
    if (printFailure.empty())
        ShowTip("预包装打印完成，请撕离条码粘贴到商品上。");
    log.LogDebug("完成预包装打印");
    if (m_env.RunBroadcastCommands)
        m_env.RunBroadcastCommands();
}

} // namespace sale
