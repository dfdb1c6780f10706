// Item entry: the guards and modes, adding to a line already on the order, and the new line
// with its choices, stock, kits, prices from codes, price dialog, weighing, first-item save,
// promotions, totals and the re-entry of a remaining quantity.
#include "sale/SaleScreenModel.h"

#include "calc/LineMoney.h"
#include "calc/OrderTotals.h"
#include "calc/OrderUtils.h"
#include "calc/Predicates.h"
#include "calc/TenantSwitch.h"
#include "calc/promotions/SpecialPrices.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/lines/OrderLines.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/RecognitionState.h"
#include "sale/innerorder/InnerOrderMode.h"
#include "params/session/SessionState.h"
#include "platform/Beeper.h"
#include "services/posorder.h"

#include <chrono>
#include <cmath>

namespace sale {

namespace {

// A missing configuration or a lookup that throws counts as switched off, so the question of a
// beep cannot interrupt an entry.
bool TouchSpeak(params::ISessionState &session)
{
    try {
        const auto pos = session.PosConfig();
        return pos && pos->PosOption.TouchSpeak;
    } catch (const std::exception &) {
        return false;
    }
}

// Joins memo parts with a semicolon: "A" and then "B" gives "A;B". An empty memo takes the text
// without a leading separator.
void AppendMemo(model::TPosOrderDetail &line, const std::string &text)
{
    line.OrderDetailMemo = line.OrderDetailMemo.empty() ? text : line.OrderDetailMemo + ";" + text;
}

//! An operation log of the entry (a price change, a packaging box, a printed label). A log that
//! cannot be written is reported and never costs the cashier the line being entered.
void EntryLog(services::ILogContext &log,
              const std::string &type,
              const model::TPosItem &item,
              double money,
              const std::string &memo,
              const std::string &orderNo,
              double price2,
              int packageNum,
              double quantity)
{
    try {
        params::WriteRetailPosLog(type, item.ItemNum, item.ItemName, money, memo, "", orderNo, price2, packageNum,
                                  quantity);
    } catch (const std::exception &e) {
        log.LogWarn(core::Format("操作日志[%s]未写入：%s", type, e.what()));
    }
}

bool OrderHasLines(const model::TPosOrder &order)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    return lines && lines->Count() > 0;
}

} // namespace

// Sounds for 100 ms at the given frequency. Without a beeper, or with the setting off, it does
// nothing.
void TouchBeep(params::ISessionState &session, platform::IBeeper *beeper, int hz)
{
    if (beeper && TouchSpeak(session))
        beeper->Beep(hz, std::chrono::milliseconds(100));
}

// Runs an entry in three stages: the guards, then a merge into a line already on the order, then a
// new line through AddNewLine. A refusal returns before the order's lines are touched. Exceptions
// are logged and not passed on to the caller. AddNewLine calls back into this method for a
// remaining quantity, so the guards run again for that part.
void TSaleScreenModel::AddPosItem(const AddItemRequest &request)
{
    if (!request.Item)
        return;
    params::ISessionState &session = *m_env.Session;
    // An entry that arrives during checkout is dropped without a message, before the adding guard
    // is taken.
    if (session.Memos().SaleFlags.CheckoutRunning)
        return;
    const TAddingItemGuard adding(*this);
    try {
        const model::TPosItem *item = request.Item;
        core::IPrompt &prompt = *m_env.Prompt;
        // 1. Guards and modes.
        if (StockCheckMode) {
            // An amount of 1, within 0.001, is handed over as 0, while an amount of 3 is handed
            // over as 3.
            CheckOrderEnterItem(*item, request.Matrix,
                                std::fabs(request.Amount - 1) >= 0.001 ? request.Amount : 0);
            return;
        }
        if (ReturnMode) {
            prompt.message("退货模式，不允许新点单。");
            return;
        }
        // With loss reporting on, the item needs the remote side's permission. Without a remote
        // object the item is refused.
        if (session.LossReportEnabled() && !(m_env.Remote && m_env.Remote->IsLossReportItemAllowed(*item))) {
            prompt.message(core::Format("商品[%s]不允许退货！", item->ItemName));
            return;
        }
        if (!CanSell) {
            prompt.message("当前用户没有[前台销售]权限， 请和管理员联系！");
            return;
        }
        // The closing time is checked only while the order has no lines, so an order already begun
        // can be continued.
        if (!OrderHasLines(CurrentOrder()) && !CheckBranchCloseTime())
            return;
        if (item->ItemEliminativeFlag) {
            prompt.message(core::Format("商品[%s]已经淘汰，不允许销售！", item->ItemName));
            return;
        }
        const bool cardPayTenant = calc::IsTenantIn(config::tenantlist::CardPayDiscount);
        // The list is consulted for tenants on the card-pay list or when an item server is set. A
        // null or empty list blocks nothing. The grade is tested before the item so that the
        // message can name the grade.
        if (cardPayTenant || m_env.TrafficItemServer) {
            const auto traffic = params::GetCachePosTrafficItems();
            if (traffic && traffic->Count() > 0) {
                if (request.Grade &&
                    params::PosItemListContainsGrade(traffic.get(), item->ItemNum, request.Grade->ItemGradeNum)) {
                    prompt.message(core::Format("分级商品[%s]是引流商品，不允许销售！", request.Grade->ItemGradeName));
                    return;
                }
                if (params::PosItemListContains(traffic.get(), item->ItemNum)) {
                    prompt.message(core::Format("商品[%s]是引流商品，不允许销售！", item->ItemName));
                    return;
                }
            }
        }
        params::TPosItemPtr combination;
        // An item of this type is not sold as itself: the made-up item that contains it takes its
        // place on the new line. With loss reporting on, the swap is skipped and the item is
        // entered as scanned.
        if (item->ItemType == 9 && !session.LossReportEnabled()) {
            const auto branch = params::CurrentBranch();
            if (branch && branch->PosScanKitItemNoIn) {
                prompt.message(core::Format("成分商品[%s]，不允许销售！", item->ItemName));
                return;
            }
            // For these tenants the branch's own match comes first, and the general lookup is the
            // fallback. Whichever is found must have ItemType 6, otherwise the entry is refused.
            if (cardPayTenant)
                combination = params::FindBranchKitItemByComponent(item->ItemNum);
            if (!combination)
                combination = params::FindKitItemByComponent(item->ItemNum);
            if (!combination || combination->ItemType != 6) {
                prompt.message(core::Format("成分商品[%s]不存在匹配的制单组合商品，不允许销售！", item->ItemName));
                return;
            }
            // Tests the combination that would be sold, not the scanned component.
            if (params::IsItemSaleCeased(*combination)) {
                prompt.message(core::Format("制单组合商品[%s]已停售，不允许销售！", combination->ItemName));
                OfferInputAgain();
                return;
            }
        }
        // The amount is checked before it touches any line (a line already on the order too).
        if (request.Amount < 0.0009) {
            // The limit lies just under 0.001, so 0.001 passes while 0, 0.0005 and negative
            // amounts are refused.
            ShowTip("商品数量不合法，请重新录入");
            return;
        }

        // 2. Adding to a line already on the order (the item as entered).
        model::TPosOrder &order = CurrentOrder();
        model::TPosOrderDetailArray &lines = *order.GetPosOrderDetailArray();
        const auto sale = params::GetPosSaleParam();
        // Package-group entries and limited-time barcodes skip this merge, because they set a
        // price, memo or code of their own on a new line.
        if (m_env.Promotions && !request.PackageGroupDetail && !request.LimitBarcode) {
            const int trigger = m_env.Promotions->FindPresentTriggerLine(order, *item, request.Grade);
            if (trigger >= 0 && trigger < lines.Count()) {
                model::TPosOrderDetail &line = *lines.GetItems(trigger);
                line.OrderDetailMemberFlag = 0;
                line.OrderDetailAmount += request.Amount;
                calc::RecalcPosOrderDetail(line, true);
                // The present is worked out while the arguments are evaluated, so the line and the
                // promotion are settled before the view is updated. The result tells whether other
                // lines need drawing too.
                AddToExistingLine(line, ApplyLinePresent(line, false, trigger), trigger);
                return;
            }
        }
        // Weighed items, labelled goods and package items are kept out of the merge, so each such
        // entry gets its own line with its own weight, label or package code.
        if (sale && sale->PosSameItemMerge && !calc::IsWeightItemGrade(*item, request.Grade) &&
            request.LabelCode.empty() && !request.PackageItem) {
            const std::string &code = request.ScannedCode;
            // A scale code starts with the configured prefix and is 13 or 18 characters long. With
            // a prefix of "22", a 13-character code beginning with 22 counts, while a 12-character
            // one does not. The prefix must be two characters long to match at all.
            const bool weightCode = !code.empty() && code.substr(0, 2) == sale->PrefixOfWeightItem &&
                                    (code.size() == 13 || code.size() == 18);
            if (!weightCode && !calc::IsEvenPriceItem(item->ItemNum)) {
                const int index = calc::FindMergeableSaleLine(&order, *item, request.Grade);
                if (index >= 0) {
                    model::TPosOrderDetail &line = *lines.GetItems(index);
                    line.OrderDetailMemberFlag = 0;
                    line.OrderDetailAmount += request.Amount;
                    calc::RecalcPosOrderDetail(line, true);
                    // The new quantity may call for another price, so the price is applied after
                    // the amount has grown and before the row and totals are shown.
                    AddToExistingLine(line, ApplyLineQuantityPrice(line), index);
                    return;
                }
            }
        }

        // 3. A new line.
        int step = 0;
        // From here on the item parameter is the one to use: after a swap to a combination it
        // differs from request.Item, which still points to the scanned component.
        AddNewLine(request, combination ? *combination : *item, step);
    } catch (const std::exception &e) {
        session.Log().LogError(std::string("AddPosItem: ") + e.what());
    }
    FocusInput();
}

// Updates the screen after a merge. With other lines changed, the whole grid is filled first, and
// the merged row is filled again after the totals are recalculated. Otherwise only the merged row
// is drawn, which spares a long order a full redraw.
void TSaleScreenModel::AddToExistingLine(model::TPosOrderDetail &line, bool othersChanged, int lineIndex)
{
    model::TPosOrder &order = CurrentOrder();
    if (othersChanged) {
        FillOrderDetailGrid(order);
        calc::RecalcPosOrder(order, false, 0);
        ShowOrderSummary(&order);
        m_view.SelectedRow = lineIndex;
        FillOrderDetailRow(line, lineIndex);
    } else {
        m_view.SelectedRow = lineIndex;
        FillOrderDetailRow(line, lineIndex);
        calc::RecalcPosOrder(order, false, 0);
        ShowOrderSummary(&order);
    }
    Notify();
}

// Returns the weight less the packaging the cashier picks. A box weight of 50 with an amount of 2
// gives 50 / 1000 * 2 = 0.1, so 1.250 becomes 1.150. Without boxes, dialogs, a matching setting or
// a choice, the weight comes back unchanged.
double TSaleScreenModel::DeductPackageBox(model::TPosOrderDetail *line, const model::TPosItem &item,
                                          const model::TPosItemGrade *grade, double weight)
{
    std::shared_ptr<const model::TPosItemPackageArray> boxes;
    try {
        boxes = params::GetCachePosItemPackages();
    } catch (const std::exception &e) {
        // A failed box lookup is logged and leaves the list null, so weighing goes on without a
        // deduction.
        m_env.Session->Log().LogWarn(std::string("packaging boxes: ") + e.what());
    }
    if (!boxes || boxes->Count() == 0 || !m_env.Dialogs)
        return weight;
    // The grade's setting is looked at first, and the item's own setting counts only when the
    // grade does not ask for a box. Either way the item must be sold by weight.
    const bool gradeBox = grade && params::IsItemGradePackageActived(*grade) && calc::IsWeightItemGrade(item, grade);
    const bool itemBox = !gradeBox && item.ItemWeightFlag && params::IsItemPackageActived(item);
    if (!gradeBox && !itemBox)
        return weight;
    const std::unique_ptr<model::TPosItemPackage> box = m_env.Dialogs->ChoosePosItemPackage(item);
    if (!box)
        return weight;
    const double deducted = box->PosItemPackageWeight / 1000 * box->PosItemPackageAmount;
    // Kit components are weighed without a line. For them the deduction still counts, but no box
    // is recorded and no log is written.
    if (line) {
        line->PosItemPackageWeight = deducted;
        line->PosItemPackageName = box->PosItemPackageName;
        EntryLog(m_env.Session->Log(), "包装盒重量", item, deducted, box->PosItemPackageName, CurrentOrder().OrderNo, 0,
                 box->PosItemPackageNum, deducted);
    }
    return weight - deducted;
}

// Asks for the goods, then reads the scale once the message is closed. A missing scale reads as 0
// and so fails. On false the caller gives up the whole line. The weight parameter holds the net
// weight on success.
bool TSaleScreenModel::WeighKitComponent(const model::TPosItem &kitItem,
                                         const std::string &shownName,
                                         const std::string &refusedName,
                                         double &weight)
{
    m_env.Prompt->message(core::Format("正在读取[%s]的重量，请放置商品等待稳定后点击[确定]", shownName));
    weight = m_env.Scale ? m_env.Scale->ReadWeightNow() : 0;
    weight = DeductPackageBox(nullptr, kitItem, nullptr, weight);
    // The minimum applies after the box is deducted: a reading of 0.101 with a box of 0.1 leaves
    // 0.001 and is refused.
    if (weight >= 0.002)
        return true;
    ShowTip("请先放置称重商品");
    m_env.Prompt->message(core::Format("商品[%s]未录入，请放置称重商品并保持稳定状态！", refusedName));
    return false;
}

// Builds the line in a local pointer and hands it to the order at step 21. A return before that
// point discards it, leaving the order's lines as they were. The step number is written before
// each stage so that the log in the catch block shows how far the entry came.
void TSaleScreenModel::AddNewLine(const AddItemRequest &request, const model::TPosItem &item, int &step)
{
    params::ISessionState &session = *m_env.Session;
    services::ILogContext &log = session.Log();
    core::IPrompt &prompt = *m_env.Prompt;
    const auto sale = params::GetPosSaleParam();
    const model::TPosItemGrade *grade = request.Grade;
    const std::int64_t gradeNum = grade ? grade->ItemGradeNum : 0;
    // Levels -1 and -2 give the lower and upper price limits used further down. An upper limit of
    // 0.001 or less means that there is none.
    const double minPrice = params::GetItemLevelPrice(item, -1, gradeNum);
    const double maxPrice = params::GetItemLevelPrice(item, -2, gradeNum);
    bool appended = false;
    log.LogInfo("开始FillNew录入商品[" + item.ItemName + "]");
    try {
        // Matrix and serial number.
        step = 1;
        // Owns the matrix picked in the dialog. The plain pointer below may refer to it until the
        // remaining quantity has been entered, so it has to live as long as this whole block.
        std::unique_ptr<model::TItemMatrix> chosenMatrix;
        const model::TItemMatrix *matrix = request.Matrix;
        std::string serial;
        // Items with this cost method skip both questions, the matrix and the serial number.
        if (params::GetCostMethodName(item.ItemCostMode) != "手工指定") {
            if (item.ItemType == 2 && !matrix) {
                if (m_env.Dialogs)
                    chosenMatrix = m_env.Dialogs->SelectItemMatrix(item);
                if (!chosenMatrix)
                    return;
                matrix = chosenMatrix.get();
            }
            step = 2;
            if (item.ItemType == 3) {
                const auto chosen =
                    m_env.Dialogs ? m_env.Dialogs->ChooseSerialNumber(item, CurrentOrder().StorehouseNum) : std::nullopt;
                if (!chosen)
                    return;
                // Kept aside for now, because step 6 fills the same field with a barcode. It is
                // written over that barcode after the line is on the order.
                serial = *chosen;
            }
        }
        // Stock.
        step = 3;
        const double stock = GetItemStock(item);
        // Two settings decide what an exact zero means. With the tip switched on, the cashier may
        // go on even if the item needs stock. Otherwise an item that needs stock ends the entry
        // here, whatever the cashier answers.
        if (stock == 0) {
            if (sale && sale->IsShowTipsForNoStoreItem) {
                if (!prompt.confirm(core::Format("商品项目[%s]当前库存数量为[%8.3f]，是否继续？", item.ItemName, stock)))
                    return;
            } else if (params::ItemNeedsStockToSell(item)) {
                // The discount code was meant for the entry that ends here, so it is dropped
                // before it can reach a later item.
                PendingDiscountCode.reset();
                // The conditions run in order: the stock is synchronised only after the cashier
                // confirms, and the message appears only if that succeeded. The item then has to
                // be entered again.
                if (prompt.confirm(core::Format("商品项目[%s]库存不足，\r\n点击【确定】同步后台库存数据，点击【取消】中止录入商品？",
                                                item.ItemName)) &&
                    m_env.Remote && m_env.Remote->SyncItemStockRemote(item, CurrentOrder().StorehouseNum))
                    prompt.message("商品库存已同步完成，请重新录入商品！");
                return;
            }
        }
        // The line.
        step = 4;
        std::unique_ptr<model::TPosOrderDetail> line = NewOrderDetail(item, matrix, grade);
        if (params::ItemNeedsStockToSell(item))
            line->OrderDetailAiInfo = "Inventory";
        // A working copy that the package branch empties. An empty value here later selects
        // another barcode and allows the packaging deduction, while request.ScannedCode keeps the
        // original.
        std::string scanned = request.ScannedCode;
        step = 5;
        if (const model::TCustomizePackageGroupDetail *group = request.PackageGroupDetail) {
            line->CustomizePackageNo = group->CustomizePackageNo;
            line->CustomizePackageGroupNum = group->GroupNum;
            // A package without a price sells at the standard price. With a standard price of 10,
            // a package price of 8 keeps 10 as the standard, while 12 raises the standard to 12,
            // so the price does not exceed it.
            if (group->PackagePrice <= 0.001) {
                line->OrderDetailPrice = line->OrderDetailStdPrice;
            } else {
                line->OrderDetailPrice = group->PackagePrice;
                line->OrderDetailStdPrice = std::max(line->OrderDetailStdPrice, group->PackagePrice);
            }
            line->OrderDetailOnlineUnit = scanned;
            scanned.clear();
            calc::RecalcPosOrderDetail(*line, true);
            AppendMemo(*line, group->CustomizePackageNo + "|" + group->CustomizePackageName);
        }
        step = 6;
        // The scanned code goes first, then the grade's barcode, then the item's first barcode.
        // Labels, limited-time barcodes and a chosen serial number may replace this value later.
        if (!scanned.empty())
            line->OrderDetailItemSerialNumber = scanned;
        else if (grade && !grade->ItemGradeBarcode.empty())
            line->OrderDetailItemSerialNumber = grade->ItemGradeBarcode;
        else
            line->OrderDetailItemSerialNumber = params::GetItemFirstBarcode(item);
        // Kits and their weighed components.
        step = 7;
        if (item.ItemType == 4 || (item.ItemType == 8 && line->OrderDetailPackageBar.empty())) {
            model::TPosItem &lineItem = *line->GetPosItem();
            const model::TPosItemKitArray *kits = lineItem.PeekPOSItemKitList();
            // The kit list is fetched from the remote side only when it is missing or empty, and
            // is then kept on the line's item. If it is still empty, the setting below decides
            // between a refusal and a sale without components.
            if ((!kits || kits->Count() == 0) && m_env.Remote) {
                lineItem.SetPOSItemKitList(m_env.Remote->RemoteFindPosItemKits(item.ItemNum));
                kits = lineItem.PeekPOSItemKitList();
            }
            if (sale && sale->PosKitEmptyNotSale && (!kits || kits->Count() == 0)) {
                prompt.message(core::Format("商品项目[%s]未配置明细，无法销售！", item.ItemName));
                return;
            }
            step = 8;
            for (int i = 0; kits && i < kits->Count(); ++i) {
                const model::TPosItemKit &kit = *kits->GetItems(i);
                // Components with a fixed amount need no weighing and get no detail here.
                if (!kit.PosItemAmountUnFixed)
                    continue;
                const params::TPosItemPtr component = params::FindPosItemByNum(kit.KitItemNum);
                // A component that cannot be found is logged and left out; the rest of the kit is
                // still weighed.
                if (!component) {
                    log.LogInfo("未找到商品:" + std::to_string(kit.KitItemNum));
                    continue;
                }
                double weight = 0;
                // One failed weighing gives up the whole kit. The details already weighed belong
                // to the unfinished line and go with it.
                if (!WeighKitComponent(item, component->ItemName, component->ItemName, weight))
                    return;
                model::TPosOrderKitDetail *detail = line->GetPosOrderKitDetailList()->Add();
                detail->ItemNum = component->ItemNum;
                detail->OrderKitDetailItemName = component->ItemName;
                detail->OrderKitDetailDepartment = component->ItemDepartment;
                detail->OrderKitDetailAmount = weight;
                detail->SpecNum = params::GetItemSpecNum(component->ItemNum, 0);
            }
        }
        step = 9;
        // A grade without a fixed weight is recorded like a kit with one component, the item
        // itself, so the measured weight sits in the details and not in the line's amount.
        if (grade && grade->ItemGradeNonFixedWeight) {
            double weight = 0;
            if (!WeighKitComponent(item, item.ItemName, grade->ItemGradeName, weight))
                return;
            model::TPosOrderKitDetail *detail = line->GetPosOrderKitDetailList()->Add();
            detail->ItemNum = item.ItemNum;
            detail->OrderKitDetailItemName = item.ItemName;
            detail->OrderKitDetailDepartment = item.ItemDepartment;
            detail->OrderKitDetailAmount = weight;
            detail->SpecNum = params::GetItemSpecNum(item.ItemNum, gradeNum);
        }
        // Zero price and amount.
        step = 10;
        // This looks at the price before labels, barcodes and the dialog can change it. Without
        // loaded sale parameters a zero price is refused too.
        if (std::fabs(line->OrderDetailPrice) <= 0.001 && !(sale && sale->CanSaleZeroPriceItem)) {
            ShowTip("不能销售金额等于零的商品");
            prompt.message("不能销售金额等于零的商品！");
            return;
        }
        step = 11;
        // Collects the need to recalculate, so that the amount and the price from a code are
        // worked out together once, after the price is known.
        bool recalc = false;
        if (request.Amount != 1) {
            line->OrderDetailAmount = request.Amount;
            recalc = true;
        }
        if (request.Amount < 0.0009) {
            ShowTip("商品数量不合法，请重新录入");
            return;
        }
        // Prices from codes: one applies.
        step = 12;
        // The price before any code is applied, used as the ceiling for a price derived from label
        // money.
        const double entryPrice = line->OrderDetailPrice;
        // Derives the unit price from the money printed on the label. Both callers first make sure
        // that the amount they test is above 0.0001, because the money is divided by it.
        const auto priceFromLabelMoney = [&] {
            const double amount = line->OrderDetailAmount;
            double price = request.LabelMoney / amount;
            // A gap of more than 0.1 counts as a real price change; a smaller one is taken as
            // rounding. Money 12.50 for 0.5 gives 25: against a standard price of 20 it stays 25
            // and is marked manual. Against a standard and entry price of 24.95 it falls back to
            // 24.95.
            if (std::fabs(price - line->OrderDetailStdPrice) > 0.1)
                line->OrderDetailManualChanged = true;
            const bool above = price > entryPrice + 0.001;
            if (!line->OrderDetailManualChanged && above)
                price = entryPrice;
            line->OrderDetailPrice = price;
            // The label's own money is kept, so that the line matches what is printed. With a
            // standard price of 10, an amount of 0.333, a label of 3.30 and no added money, the
            // payment is 3.30 and the discount 3.33 - 3.30 = 0.03.
            if (sale && sale->ItemRoundToFen) {
                line->OrderDetailMoney = request.LabelMoney;
                line->OrderDetailPaymentMoney = request.LabelMoney + line->OrderDetailAppendMoney;
                line->OrderDetailDiscount = line->OrderDetailStdPrice * amount - line->OrderDetailPaymentMoney;
                // Assigning the flag also cancels a recalculation requested for the amount above,
                // which leaves the label's money in place when the condition is false. The other
                // tenants recalculate only if the derived price was above the entry price.
                if (calc::IsTenantIn("FenMoneyTenants"))
                    recalc = line->OrderDetailStdPrice > line->OrderDetailMemberPrice + 0.001;
                else
                    recalc = above;
            } else {
                recalc = true;
            }
        };
        const std::string &label = request.LabelCode;
        const std::string prefix = sale ? sale->PrefixOfWeightItem : std::string();
        // The branches exclude each other, and their order decides when several codes are present:
        // label money without a label code, the preload tenants' 18-character label, any other
        // label, then the limited-time barcode.
        if (request.LabelMoney > 0.001 && request.Amount > 0.0001 && label.empty()) {
            priceFromLabelMoney();
        } else if (label.size() == 18 && label.compare(0, 2, "21") == 0 &&
                   calc::IsTenantIn(config::tenantlist::StoreDataPreload)) {
            // The price is left alone here. The lot number is the eight characters from the tenth
            // to the seventeenth.
            line->OrderDetailItemSerialNumber = label;
            line->OrderDetailLotNumber = label.substr(9, 8);
        } else if (!label.empty() && !request.LimitBarcode) {
            // A 20-character label with the scale prefix in its third and fourth characters is
            // priced by its money. Any other label is read as a discount rate.
            if (label.size() == 20 && !prefix.empty() && label.compare(2, 2, prefix) == 0 &&
                line->OrderDetailAmount > 0.0001) {
                priceFromLabelMoney();
            } else {
                // The rate is a percentage in the third to sixth characters: "0085" gives 85, then
                // 0.85, so a standard price of 20 becomes 17 unless the lower limit is higher.
                // Text that does not parse counts as 100 and a rate of zero as 1, so both keep the
                // full price.
                double rate = 1;
                if (!core::TryStrToFloat(label.size() >= 6 ? label.substr(2, 4) : std::string(), rate)) {
                    log.LogInfo("解析折扣率异常：" + label);
                    rate = 100;
                }
                rate /= 100;
                if (rate < 0.0001)
                    rate = 1;
                line->OrderDetailPrice = std::max(line->OrderDetailStdPrice * rate, minPrice);
                recalc = true;
            }
            line->OrderDetailDiscountFlag = 9;
            line->OrderDetailItemSerialNumber = label;
            AppendMemo(*line, "特惠折扣标签[" + label + "]");
        } else if (const model::TLimitPolicyBarcode *limit = request.LimitBarcode) {
            double price = line->OrderDetailPrice;
            // The rate is a fraction here, not a percentage: 0.8 on a standard price of 20 gives
            // 16. A rate of zero means no discount. A policy type other than the two below keeps
            // the line's price, but the line is still marked with the barcode.
            if (limit->PolicyType == "DISCOUNT") {
                const double rate = limit->DiscountRate < 0.0001 ? 1 : limit->DiscountRate;
                price = std::max(line->OrderDetailStdPrice * rate, minPrice);
            } else if (limit->PolicyType == "ONE_PRICE" && limit->OnePriceAmount > 0.0001) {
                // The price covers a bundle: 10 for an amount of 4 gives 2.50 each. The lower
                // limit is applied first and the upper one after it, so the upper limit wins if
                // the two conflict.
                price = std::max(limit->OnePriceMoney / limit->OnePriceAmount, minPrice);
                if (maxPrice > 0.001)
                    price = std::min(price, maxPrice);
            }
            line->OrderDetailPrice = price;
            line->OrderDetailDiscountFlag = 10;
            line->OrderDetailItemSerialNumber = limit->Barcode;
            AppendMemo(*line, "限时促销条码[" + limit->Barcode + "]");
            recalc = true;
        }
        if (recalc)
            calc::RecalcPosOrderDetail(*line, true);
        // The price dialog.
        step = 13;
        // Opened after the code prices, so the cashier starts from the price that would otherwise
        // apply. The item's own permission and the cashier's privilege are both needed.
        if (request.Interactive && sale && sale->ChangePriceItemShowDialog && m_env.Dialogs &&
            params::CanChangeItemPrice(session.BookCode(), session.BranchNum(), item, grade) &&
            session.HasPrivilege("修改单价", "查询")) {
            const std::optional<double> price = m_env.Dialogs->ChangePriceDialog(
                calc::GetItemGradeUnit(item, grade), line->OrderDetailPrice, line->OrderDetailAmount,
                line->OrderDetailStdPrice);
            // Closing the dialog without a price gives up the line, and so does a price outside
            // the limits; the question is not asked again.
            if (!price)
                return;
            if (*price < minPrice) {
                ShowTip(core::Format("商品项目[%s]设置单价[%f]不能低于系统设置最低价[%f]！", item.ItemName, *price, minPrice));
                return;
            }
            if (maxPrice > 0.001 && *price > maxPrice + 0.001) {
                ShowTip(core::Format("商品项目[%s]设置单价[%f]不能高于系统设置最高价[%f]！", item.ItemName, *price, maxPrice));
                return;
            }
            // Logged before the price is overwritten, because the entry needs the old price as
            // well as the new one.
            if (std::fabs(*price - line->OrderDetailPrice) > 0.001) {
                line->OrderDetailManualChanged = true;
                EntryLog(log, "修改价格", item, *price,
                         core::Format("原单价%.2f修改为现单价%.2f", line->OrderDetailPrice, *price),
                         CurrentOrder().OrderNo, line->OrderDetailPrice, 0, line->OrderDetailAmount);
                log.LogInfo(core::Format("商品[%s]手工改价%.2f修改为现单价%.2f", item.ItemName, line->OrderDetailPrice, *price));
            }
            // Keeps the standard price at or above the selling price: with a standard of 10,
            // entering 12 raises it to 12, while entering 8 leaves it at 10.
            line->OrderDetailStdPrice = std::max(line->OrderDetailStdPrice, *price);
            line->OrderDetailPrice = *price;
            calc::RecalcPosOrderDetail(*line, true);
        }
        step = 14;
        // Decided while the line is still held here and used again in step 30, when the
        // recognition feedback is sent.
        const bool weighedLine = calc::IsWeightOrderDetail(*line);
        if (weighedLine && m_env.Scale)
            m_env.Scale->SetUnitPrice(line->OrderDetailPrice);
        step = 15;
        if (const model::TPackageItem *package = request.PackageItem) {
            line->OrderDetailPackageBar = package->PackageItemCode;
            // The package's price replaces the current one only if it is set and really differs;
            // this includes a price just entered in the dialog.
            if (package->DefaultItemPrice > 0.001 &&
                std::fabs(package->DefaultItemPrice - line->OrderDetailPrice) > 0.001) {
                line->OrderDetailManualChanged = true;
                line->OrderDetailStdPrice = std::max(line->OrderDetailStdPrice, package->DefaultItemPrice);
                line->OrderDetailPrice = package->DefaultItemPrice;
                calc::RecalcPosOrderDetail(*line, true);
            }
        }
        // Weighing.
        step = 16;
        const bool weighedItem = calc::IsWeightItemGrade(item, grade);
        // If one of these conditions fails, the amount stays as requested and the entry goes on to
        // the label or the plain branch below.
        if (request.Interactive && sale && sale->AutoCalcAfterWeightItem && weighedItem && m_env.Scale &&
            m_env.Scale->Enabled()) {
            IScale &scale = *m_env.Scale;
            double weight = 0;
            if (scale.DirectShow()) {
                weight = scale.ReadWeightNow();
            } else {
                const std::optional<double> read =
                    m_env.Dialogs ? m_env.Dialogs->ReadScaleWeight(line->OrderDetailPrice) : std::nullopt;
                if (!read)
                    return;
                weight = *read;
                // A weight confirmed in the dialog counts as a new one, so the repeat check below
                // lets it through. A direct reading depends on the scale's own flag.
                scale.SetWeightChanged(true);
            }
            step = 17;
            if (weight < 0.002) {
                ShowTip("请先放置称重商品");
                prompt.message(core::Format("商品[%s]未录入，请放置称重商品并保持稳定状态！", line->OrderDetailItem));
                return;
            }
            // Stops a second tap from selling the same goods twice. The flag is cleared once a
            // weight is taken, so the next direct reading is refused until the scale reports a
            // change.
            if (!scale.WeightChanged()) {
                ShowTip("请先移开上一次称重的商品");
                prompt.message(core::Format("商品[%s]重量未发生变动，不允许录入(可能重复点击)！", line->OrderDetailItem));
                return;
            }
            scale.SetWeightChanged(false);
            // The running total takes the reading itself, before practice mode, rounding or
            // packaging alters it.
            if (scale.ContinuationWay())
                scale.SetContinuousWeight(scale.ContinuousWeight() + weight);
            // Practice mode replaces the reading by a random weight in tenths: 0.57 becomes
            // floor(5.7) / 10 = 0.5. Without a generator the weight is 0.5.
            if (session.PracticeMode())
                weight = std::floor((m_env.Random ? m_env.Random() : 0.5) * 10) / 10;
            TouchBeep(session, m_env.Beeper, 2500);
            line->OrderDetailAmount = weight;
            // Cuts the fraction off without rounding, so 2.9 becomes 2 for an item that is not
            // sold by weight.
            if (sale->IntegerOnlyForNormalItem && !item.ItemWeightFlag)
                line->OrderDetailAmount = std::trunc(line->OrderDetailAmount);
            step = 18;
            // A line with a scanned code keeps its weight. The others may lose the packaging
            // weight, which has to happen before the recalculation and the label.
            if (scanned.empty())
                line->OrderDetailAmount = DeductPackageBox(line.get(), item, grade, line->OrderDetailAmount);
            calc::RecalcPosOrderDetail(*line, true);
            // In label mode the weighed goods get one label and a log entry, and the line is then
            // discarded without reaching the order.
            if (LabelPrintMode) {
                if (m_env.LabelPrinter)
                    m_env.LabelPrinter->PrintItemLabel(*line, 1);
                EntryLog(log, "条码打印", item, line->OrderDetailPaymentMoney, "", CurrentOrder().OrderNo,
                         line->OrderDetailPrice, 0, line->OrderDetailAmount);
                return;
            }
            if (sale->WeightItemPrintLabel && m_env.LabelPrinter)
                m_env.LabelPrinter->PrintItemLabel(*line, 1);
        } else if (LabelPrintMode) {
            // Copies are cut to a whole number, so 2.7 prints 2. Cancelling prints and logs
            // nothing, and the line is discarded in both cases.
            const std::optional<double> copies = prompt.inputNumber(1, "请输入打印份数：");
            if (copies) {
                if (m_env.LabelPrinter)
                    m_env.LabelPrinter->PrintItemLabel(*line, static_cast<int>(std::trunc(*copies)));
                EntryLog(log, "条码打印", item, line->OrderDetailPaymentMoney, "", CurrentOrder().OrderNo,
                         line->OrderDetailPrice, 0, std::trunc(*copies));
            }
            return;
        } else {
            TouchBeep(session, m_env.Beeper, 2500);
            ShowTip("商品[" + line->OrderDetailItem + "]");
        }
        // Adding the line.
        step = 19;
        log.LogInfo(core::Format("商品[%s]本次录入数量[%.3f][%.2f][%.3f]", line->OrderDetailItem, line->OrderDetailAmount,
                                 line->OrderDetailPrice, line->OrderDetailPaymentMoney));
        // Cleared this late so that an entry given up earlier keeps the text the cashier typed.
        m_view.InputText.clear();
        // The first item of an empty order creates the order through the service before the line
        // goes on. Requisitions are left out.
        if (sale->AutoFirstItemCreateOrder && !session.LossReportEnabled() && !OrderHasLines(CurrentOrder()) &&
            m_env.OrderService) {
            step = 20;
            model::TPosOrder &before = CurrentOrder();
            before.OrderDate = session.Now();
            // A failed save keeps the order unsaved and the line still goes on it: the order is
            // saved again at checkout.
            try {
                const std::shared_ptr<services::IPOSOrderService> service = m_env.OrderService();
                std::unique_ptr<model::TPosOrder> saved = service ? service->SaveOrUpdate(&before) : nullptr;
                if (saved) {
                    // The returned order takes the place of the current one, so these values are
                    // carried over from the old order before it is replaced.
                    saved->DefaultPointMultiple = before.DefaultPointMultiple;
                    saved->CardPoint = before.CardPoint;
                    saved->SupportPaymentTypes = before.SupportPaymentTypes;
                    saved->BirthDate = before.BirthDate;
                    // The line is added to this array next, so a returned order without one gets
                    // an empty array.
                    if (!saved->PeekPosOrderDetailArray())
                        saved->SetPosOrderDetailArray(std::make_unique<model::TPosOrderDetailArray>());
                    ReplaceCurrentOrder(std::move(saved));
                }
            } catch (const std::exception &e) {
                log.LogError("FillOrder ERROR  OrderDetailStep = " + std::to_string(step) + " ERROR: " + e.what());
            }
        }
        step = 21;
        // Read again because step 20 may have replaced the order, which makes earlier references
        // to it unusable.
        model::TPosOrder &order = CurrentOrder();
        model::TPosOrderDetailArray &lines = *order.GetPosOrderDetailArray();
        const int row = lines.Add(std::move(line));
        // From here on the line stays on the order even if a later step fails, and the catch block
        // must bring the totals and the view in line with it.
        appended = true;
        model::TPosOrderDetail &added = *lines.GetItems(row);
        // The new row is built once the promotions have priced the line, unless a dialog comes
        // first (the view is told of the change only at the end; a failure rebuilds every row).
        bool rowFilled = false;
        const auto fillRow = [&] {
            FillOrderDetailRow(added, row);
            rowFilled = true;
        };
        m_view.SelectedRow = row;
        log.LogInfo("完成填充商品[" + added.OrderDetailItem + "]");
        // After the line is added.
        step = 22;
        if (!item.ItemSaleMessage.empty()) {
            // Draws the row before the message opens, so the cashier sees which line the hint is
            // about.
            fillRow();
            prompt.message(core::Format("商品项目[%s]销售提示：\r\n %s", item.ItemName, item.ItemSaleMessage));
        }
        if (matrix)
            added.OrderDetailItemMatrixNum = matrix->ItemMatrixNum;
        // Replaces the barcode set in step 6 by the serial number the cashier chose.
        if (!serial.empty())
            added.OrderDetailItemSerialNumber = serial;
        step = 23;
        if (!item.ItemAssistUnit.empty()) {
            const auto itemParam = params::GetPosItemParam();
            if (itemParam && itemParam->EnableAssistQty) {
                if (!rowFilled)
                    fillRow();
                const std::optional<double> assist = prompt.inputNumber(
                    added.OrderDetailAssistAmount,
                    core::Format("请输入项目[%s]辅助数量", item.ItemName) + "\n" +
                        core::Format("请输入辅助数量:单位(%s)", item.ItemAssistUnit),
                    core::NumberKind::Decimal);
                // Cancelling keeps the assist amount the line already had and does not remove the
                // line.
                if (assist) {
                    added.OrderDetailAssistAmount = *assist;
                    ShowTip(core::Format("修改商品[%s]销售辅助数量为[%8.3f]", item.ItemName, *assist));
                }
            }
        }
        // Promotions. A quantity or present promotion that applied may have changed or added
        // other lines: the whole grid is drawn again once the totals are settled. Otherwise only
        // the new line changed (a time-slot price too), and only its row is drawn: a long order
        // would pay for every row at each scan.
        step = 24;
        bool tried = false;
        double remainder = 0;
        // Compared with the count after the promotions: a different number means lines were added
        // or removed and the whole grid must be drawn.
        const int linesBefore = lines.Count();
        const bool applied = ApplyDetailPromotions(added, tried, false, remainder);
        // Draws the row if a promotion ran or applied, or if no earlier dialog had it drawn
        // already.
        if (applied || tried || !rowFilled)
            fillRow();
        // (rows not kept for every line are all drawn again too)
        const bool othersChanged = (tried && applied) || lines.Count() != linesBefore
                                   || m_view.Rows.size() != static_cast<std::size_t>(lines.Count());
        step = 25;
        ShowTip(core::Format("交易[%8.3f]个[%s]商品", added.OrderDetailAmount, added.OrderDetailItem));
        // The code is applied after the promotions, so it works on the price they left, and the
        // row is drawn again with the result.
        if (PendingDiscountCode && ApplyDiscountCode(added, request.ScannedCode, *PendingDiscountCode))
            FillOrderDetailRow(added, row);
        // While a quantity remains, the code is kept for the entry made for it in step 29;
        // otherwise it has been used up.
        if (PendingDiscountCode && remainder <= 0.001)
            PendingDiscountCode.reset();
        // Totals and displays.
        step = 26;
        calc::RecalcPosOrder(order, false, 0);
        step = 27;
        // For these tenants a failing summary is logged and the remaining steps go on. For the
        // others the exception goes to the outer catch, which skips the customer display, the
        // remainder and the recognition steps.
        if (calc::IsTenantIn(config::tenantlist::AnyCardType)) {
            try {
                ShowOrderSummary(&order);
            } catch (const std::exception &e) {
                log.LogError(core::Format("FillOrderSummary异常错误[%s][%d]！", e.what(), step));
            }
        } else {
            ShowOrderSummary(&order);
        }
        step = 28;
        if (m_env.Pole)
            m_env.Pole->ShowLine(added, order.OrderPaymentMoney);
        if (othersChanged)
            FillOrderDetailGrid(order);
        // The remainder of a limited special price enters as a line of its own.
        step = 29;
        if (remainder > 0.001) {
            // With a remainder of 2, a further entry of 2 goes through AddPosItem and all its
            // guards. It uses the item sold here, which may be the combination, and carries no
            // scanned code, label, package or limited-time barcode, so those are not applied
            // twice.
            AddItemRequest rest;
            rest.Item = &item;
            rest.Grade = grade;
            rest.Matrix = matrix;
            rest.Amount = remainder;
            AddPosItem(rest);
        }
        // Recognition.
        step = 30;
        // Every line added while a recognition result is pending; the feedback itself goes out
        // only for a weighed line.
        if (m_env.EnableAI && !params::Recognition().AiLineInfo().empty()) {
            // Fetched again by its row, because the nested entry above may have worked on the
            // order in the meantime.
            const model::TPosOrderDetail &taken = *CurrentOrder().GetPosOrderDetailArray()->GetItems(row);
            if (m_env.Recognition)
                m_env.Recognition->ItemTaken(taken, weighedLine, request.ScannedCode);
        }
        // A requisition keeps a photo of every item entered while the vision engine runs.
        if (session.LossReportEnabled() && m_env.EnableAI && m_env.AIType == "PellowAI")
            InnerOrder().CaptureInnerOrderPhoto(std::to_string(item.ItemNum));
        log.LogInfo("end-FillNew录入商品[" + item.ItemName + "]");
    } catch (const std::exception &e) {
        log.LogError("FillOrder ERROR  OrderDetailStep = " + std::to_string(step) + " ERROR: " + e.what());
        // The totals shown and saved always match the lines.
        if (appended) {
            // Recalculates from the lines as they now stand and rebuilds the whole view. If that
            // fails as well, the error is only logged, so the caller sees no exception.
            try {
                calc::RecalcPosOrder(CurrentOrder(), false, 0);
                RefreshOrderView(&CurrentOrder());
            } catch (const std::exception &again) {
                log.LogError(std::string("FillOrder recalculation: ") + again.what());
            }
        }
    }
    // Reached after a completed entry and after a logged failure. The early returns above do not
    // pass through here.
    Notify();
}

} // namespace sale
