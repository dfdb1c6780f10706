// The kit lines of an order's lines before payment: the components of kit and package lines,
// with the line's payment money shared by regular price (the last component takes what is left,
// so the kit lines sum to the line exactly), and the one kit line of a graded line of
// non-fixed weight. The till always works on its own database, so the batch checks and the
// out-cost of a central till do not apply here.
#include "sale/SaleScreenModel.h"

#include "core/Format.h"
#include "core/MoneyRound.h"
#include "core/prompt/IPrompt.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/session/SessionState.h"
#include "services/context/HostContext.h"

#include <cmath>
#include <exception>
#include <map>
#include <vector>

namespace sale {
namespace {

constexpr int kKitItem = 4;
constexpr int kPackageItem = 8;
constexpr double kSmallestKitAmount = 0.001;

//! What the line's earlier kit lines said per component, taken before they are cleared.
struct TPreviousKits
{
    struct Entry
    {
        double Amount = 0;
        double OriAmount = 0;
        double ShareDiscount = 0;
        double CouponShare = 0;
    };
    std::map<int, Entry> ByItem;

    explicit TPreviousKits(const model::TPosOrderDetail &line)
    {
        if (const model::TPosOrderKitDetailArray *kits = line.PeekPosOrderKitDetailList())
            for (int i = 0; i < kits->Count(); ++i)
                if (const model::TPosOrderKitDetail *kit = kits->GetItems(i))
                    ByItem.emplace(kit->ItemNum,
                                   Entry{kit->OrderKitDetailAmount, kit->OrderKitDetailOriAmount,
                                         kit->OrderKitDetailShareDiscount,
                                         kit->KitCouponSaleShareDiscount});
    }
    Entry Of(int itemNum) const
    {
        const auto it = ByItem.find(itemNum);
        return it == ByItem.end() ? Entry{} : it->second;
    }
    double Amount(int itemNum, bool original) const
    {
        const Entry e = Of(itemNum);
        return original && e.OriAmount > 0.00001 ? e.OriAmount : e.Amount;
    }
};

double ScaleByShare(double a, double b, double c)
{
    return std::fabs(c) <= 0.001 ? a : a * b / c;
}

struct TComponent
{
    params::TPosItemPtr Item;
    double PerKit = 0;
    bool Unfixed = false;
};

//! One kit line of the component; money, price and discount from its amount and payment money.
std::unique_ptr<model::TPosOrderKitDetail> KitLine(const model::TPosOrderDetail &line,
                                                   const model::TPosItem &item,
                                                   std::int64_t gradeNum,
                                                   double amount,
                                                   double paymentMoney,
                                                   int storehouseNum,
                                                   const TPreviousKits &previous)
{
    auto kit = std::make_unique<model::TPosOrderKitDetail>();
    kit->OrderNo = line.OrderNo;
    kit->OrderDetailNum = line.OrderDetailNum;
    kit->ItemNum = item.ItemNum;
    kit->OrderKitDetailItemName = item.ItemName;
    kit->ItemGradeNum = static_cast<int>(gradeNum);
    kit->SpecNum = params::GetItemSpecNum(item.ItemNum, gradeNum);
    kit->OrderKitDetailDepartment = item.ItemDepartment;
    kit->OrderKitDetailStdPrice = params::GetItemLevelPrice(item, 1, gradeNum);
    kit->OrderKitDetailAmount = amount;
    kit->OrderKitDetailMoney = kit->OrderKitDetailStdPrice * amount;
    kit->OrderKitDetailAppendMoney = 0;
    kit->OrderKitDetailTax = 0;
    kit->OrderKitDetailPaymentMoney = paymentMoney;
    kit->OrderKitDetailPrice = std::fabs(amount) > 0.0000001 ? paymentMoney / amount : 0;
    kit->OrderKitDetailDiscount = amount * kit->OrderKitDetailStdPrice - paymentMoney;
    kit->OrderKitDetailCost = params::GetItemCostPrice(storehouseNum, item.ItemNum, {}, nullptr);
    kit->OrderKitDetailGrossProfit = paymentMoney - kit->OrderKitDetailCost * amount;
    const TPreviousKits::Entry before = previous.Of(item.ItemNum);
    kit->OrderKitDetailShareDiscount = before.ShareDiscount;
    kit->KitCouponSaleShareDiscount = before.CouponShare;
    return kit;
}

} // namespace

bool TSaleScreenModel::PrepareKitAndLotLines(model::TPosOrder &order, bool fillEmployee)
{
    services::ILogContext &log = m_env.Session->Log();
    model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (!lines)
        return true;
    const int storehouse = order.StorehouseNum;
    // One read of the item cache for the whole order: a long order asks it once per line.
    const params::TCachedItemNums cached;
    const model::TState &cancelled = model::PosOrderDetailStateCancel();
    for (int row = 0; row < lines->Count(); ++row) {
        model::TPosOrderDetail *line = lines->GetItems(row);
        if (!line)
            continue;
        if (fillEmployee)
            FillLineEmployee(*line, order);
        if (const model::TState *state = line->PeekOrderDetailState();
            state && model::StateContains(*state, cancelled))
            continue;
        // The type is read from the line's own copy of its item where it has one: the copy was
        // just made with the order, while the cached record is far away in memory, and a long
        // order of plain lines would wait on each of them. A plain line then needs the cache only
        // when it has old kit lines to empty.
        const model::TPosItem *lineItem = line->PeekPosItem();
        const bool ownItem = lineItem && lineItem->ItemNum == line->ItemNum;
        const model::TPosItem *item = nullptr;
        if (!ownItem) {
            item = cached.Find(line->ItemNum);
            if (!item)
                continue;
        }
        const int itemType = ownItem ? lineItem->ItemType : item->ItemType;
        // The batch checks and the out-cost belong to a till on the central database; this
        // till always sells from its own, so they pass.
        const bool kitOrPackage = itemType == kKitItem || itemType == kPackageItem;
        const bool graded = (itemType == 10 || itemType == 12) && line->ItemGradeNum != 0;
        if (!kitOrPackage && !graded) {
            // A plain line has no kit lines: an old list is emptied in place, none is made (a
            // new list per line is felt on a long order). Lines of items the cache no longer
            // has are left as they are.
            model::TPosOrderKitDetailArray *old = line->PeekPosOrderKitDetailList();
            if (old && old->Count() > 0 && (item || cached.Find(line->ItemNum)))
                old->Clear();
            continue;
        }
        if (!item) {
            item = cached.Find(line->ItemNum);
            if (!item)
                continue;
        }
        const TPreviousKits previous(*line);
        line->SetPosOrderKitDetailList(std::make_unique<model::TPosOrderKitDetailArray>());
        model::TPosOrderKitDetailArray &kits = *line->GetPosOrderKitDetailList();

        if (kitOrPackage) {
            std::vector<TComponent> components;
            double base = 0;
            if (!line->OrderDetailPackageBar.empty()) {
                std::unique_ptr<model::TPackageItem> package;
                try {
                    if (!m_env.RemotePackage)
                        throw std::runtime_error(std::string("RemoteReadPackageItem") + kNotBuiltText);
                    package = m_env.RemotePackage(line->OrderDetailPackageBar);
                } catch (const std::exception &e) {
                    // The lines after this one still get their salesperson.
                    if (fillEmployee)
                        FillOrderDetailsEmployee(&order);
                    m_env.Prompt->message(std::string("远程读取包装打印失败！") + e.what());
                    return false;
                }
                const model::TPackageItemDetailArray *details =
                    package ? package->PeekPackageItemDetails() : nullptr;
                for (int i = 0; details && i < details->Count(); ++i) {
                    const model::TPackageItemDetail *detail = details->GetItems(i);
                    if (!detail)
                        continue;
                    params::TPosItemPtr component = params::FindPosItemByNum(detail->ItemNum);
                    if (!component)
                        continue;
                    base += component->ItemRegularPrice * detail->PackageItemDetailQty;
                    components.push_back({component, detail->PackageItemDetailQty, false});
                }
            } else {
                // The line's own copy of its item holds the list the scan fetched; one fetched
                // here is kept there too, so a later checkout of the line asks no server.
                const model::TPosItemKitArray *list =
                    ownItem ? lineItem->PeekPOSItemKitList() : item->PeekPOSItemKitList();
                if ((!list || list->Count() == 0) && m_env.Remote) {
                    std::unique_ptr<model::TPosItemKitArray> fetched =
                        m_env.Remote->RemoteFindPosItemKits(item->ItemNum);
                    // none fetched is asked again at the next pass: nothing to keep
                    if (fetched && fetched->Count() > 0) {
                        if (!ownItem)
                            line->SetPosItem(model::CloneOf(*item));
                        line->GetPosItem()->SetPOSItemKitList(std::move(fetched));
                        list = line->PeekPosItem()->PeekPOSItemKitList();
                    }
                }
                for (int i = 0; list && i < list->Count(); ++i) {
                    const model::TPosItemKit *kit = list->GetItems(i);
                    if (!kit)
                        continue;
                    params::TPosItemPtr component = params::FindPosItemByNum(kit->KitItemNum);
                    if (!component) {
                        log.LogInfo("未找到商品:" + std::to_string(kit->KitItemNum));
                        continue;
                    }
                    base += component->ItemRegularPrice * kit->PosItemKitAmount;
                    components.push_back({component, kit->PosItemKitAmount, kit->PosItemAmountUnFixed});
                }
            }
            // Only components of at least the smallest amount get a kit line; the last of those
            // takes what the others left of the line's payment money.
            std::vector<const TComponent *> taking;
            for (const TComponent &c : components)
                if (c.PerKit >= kSmallestKitAmount)
                    taking.push_back(&c);
            double given = 0;
            for (std::size_t i = 0; i < taking.size(); ++i) {
                const TComponent &c = *taking[i];
                const double amount =
                    c.Unfixed ? previous.Amount(c.Item->ItemNum, false) : c.PerKit * line->OrderDetailAmount;
                double payment = 0;
                if (i + 1 == taking.size())
                    payment = line->OrderDetailPaymentMoney - given;
                else
                    payment = core::RoundMoney("四舍五入", "分",
                                               ScaleByShare(line->OrderDetailPaymentMoney,
                                                            c.Item->ItemRegularPrice * c.PerKit, base));
                given += payment;
                kits.Add(KitLine(*line, *c.Item, params::GetDefaultGradeNum(*c.Item), amount, payment,
                                 storehouse, previous));
            }
        } else {
            const params::TPosItemGradePtr grade = params::FindPosItemGrade(line->ItemNum, line->ItemGradeNum);
            if (grade && grade->ItemGradeNonFixedWeight) {
                const params::TPosItemPtr own = params::FindPosItemByNum(grade->ItemNum);
                if (own) {
                    double amount = 0;
                    double ori = 0;
                    if (ReturnMode) {
                        ori = previous.Amount(own->ItemNum, true);
                        const double ratio = line->OrderDetailOriAmount > 0.0001
                                                 ? line->OrderDetailAmount / line->OrderDetailOriAmount
                                                 : 1.0;
                        amount = ori * ratio;
                    } else {
                        amount = previous.Amount(own->ItemNum, false);
                    }
                    auto kit = KitLine(*line, *own, 0, amount, line->OrderDetailPaymentMoney, storehouse,
                                       previous);
                    if (ReturnMode)
                        kit->OrderKitDetailOriAmount = ori;
                    kits.Add(std::move(kit));
                }
            }
        }
    }
    return true;
}

} // namespace sale
