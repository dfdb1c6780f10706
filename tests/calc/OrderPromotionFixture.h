// Order-level promotion tests: the promotion session of PromotionTest with builders of every
// order-level kind (running all of March 2026, every day, every hour), sold lines with their
// money, and scripted choosers that take the details they are told or cancel.
#pragma once

#include "PromotionFixture.h"
#include "calc/LineMoney.h"
#include "calc/OrderTotals.h"
#include "calc/promotions/PromotionChoosers.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace calc::testing {

inline void RunAllMarch(core::TDateTime &from, core::TDateTime &to, core::TDateTime &timeFrom, core::TDateTime &timeTo)
{
    from = core::EncodeDate(2026, 3, 1);
    to = core::EncodeDate(2026, 3, 31);
    timeFrom = core::EncodeTime(0, 0, 0, 0);
    timeTo = core::EncodeTime(23, 59, 59, 0);
}

//! Answers each reward question from a script: an answer names detail numbers with their units
//! at the promotion price and in all, or cancels.
class ScriptedRewardChooser final : public IRewardChooser
{
public:
    struct TPick
    {
        std::string RewardNo;
        int DetailNum = 0;
        double Confirm = 0;
        double Total = 0;
    };
    struct TAnswer
    {
        bool Confirm = false;
        std::vector<TPick> Picks;
    };
    bool SelectMoneyRewardItems(const model::TPosOrder &,
                                const model::TPolicyPromotionMoney &reward,
                                double qualifying,
                                model::TPolicyPromotionMoneyDetailArray &chosen) override
    {
        Asked.push_back(reward.PromotionMoneyNo);
        Qualifying.push_back(qualifying);
        return Answer({&reward}, chosen);
    }
    bool SelectMoneyRewardsOfPromotions(const model::TPosOrder &,
                                        const TMoneyRewardList &rewards,
                                        bool singleActivity,
                                        model::TPolicyPromotionMoneyDetailArray &chosen) override
    {
        std::string names;
        std::vector<const model::TPolicyPromotionMoney *> list;
        for (const auto &r : rewards) {
            names += (names.empty() ? "" : ",") + r->PromotionMoneyNo;
            list.push_back(r.get());
        }
        Several.push_back(names);
        SingleActivity.push_back(singleActivity);
        return Answer(list, chosen);
    }
    bool SelectItemMatrix(const model::TPosItem &, int &matrixNum) override
    {
        ++MatrixAsked;
        matrixNum = MatrixAnswer;
        return MatrixAnswer != 0;
    }

    std::deque<TAnswer> Answers;
    std::vector<std::string> Asked;
    std::vector<double> Qualifying;
    std::vector<std::string> Several;
    std::vector<bool> SingleActivity;
    int MatrixAnswer = 0;
    int MatrixAsked = 0;

private:
    bool Answer(const std::vector<const model::TPolicyPromotionMoney *> &rewards,
                model::TPolicyPromotionMoneyDetailArray &chosen)
    {
        if (Answers.empty())
            return false;
        TAnswer answer = Answers.front();
        Answers.pop_front();
        if (!answer.Confirm)
            return false;
        for (const TPick &pick : answer.Picks)
            for (const model::TPolicyPromotionMoney *r : rewards) {
                if (!pick.RewardNo.empty() && pick.RewardNo != r->PromotionMoneyNo)
                    continue;
                const model::TPolicyPromotionMoneyDetailArray *details = r->PeekPromotionMoneyDetailArray();
                for (int i = 0; details && i < details->Count(); ++i)
                    if (details->GetItems(i)->PromotionMoneyDetailNum == pick.DetailNum) {
                        auto copy = std::unique_ptr<model::TPolicyPromotionMoneyDetail>(
                            static_cast<model::TPolicyPromotionMoneyDetail *>(details->GetItems(i)->Clone().release()));
                        copy->PromotionConfirmAmount = pick.Confirm;
                        copy->PromotionLimitConfirmAmount = pick.Total;
                        chosen.Add(std::move(copy));
                    }
            }
        return true;
    }
};

//! Answers present questions: each answer gives units per detail number, or cancels.
class ScriptedPresentChooser final : public IPresentChooser
{
public:
    struct TAnswer
    {
        bool Confirm = false;
        std::map<int, double> Units;
    };
    bool SelectPolicyPresents(const model::TPosOrder &,
                              const model::TPolicyPresentDetailArray &candidates,
                              bool,
                              model::TPosOrderDetail &trigger,
                              int,
                              model::TPolicyPresentDetailArray &chosen) override
    {
        Triggers.push_back(trigger.ItemNum);
        return Answer(candidates, chosen);
    }
    bool SelectBuyNPresents(const model::TPosOrder &,
                            const model::TPolicyPresentDetailArray &candidates,
                            model::TPolicyPresentDetailArray &chosen) override
    {
        ++BuyNAsked;
        return Answer(candidates, chosen);
    }

    std::deque<TAnswer> Answers;
    std::vector<int> Triggers;
    int BuyNAsked = 0;
    int LastCandidates = 0;

private:
    bool Answer(const model::TPolicyPresentDetailArray &candidates, model::TPolicyPresentDetailArray &chosen)
    {
        LastCandidates = candidates.Count();
        if (Answers.empty())
            return false;
        TAnswer answer = Answers.front();
        Answers.pop_front();
        if (!answer.Confirm)
            return false;
        for (int i = 0; i < candidates.Count(); ++i) {
            const auto it = answer.Units.find(candidates[i]->PolicyPresentDetailNum);
            if (it == answer.Units.end())
                continue;
            auto copy = std::unique_ptr<model::TPolicyPresentDetail>(
                static_cast<model::TPolicyPresentDetail *>(candidates[i]->Clone().release()));
            copy->PolicyPresentDetailSendAmount = it->second;
            chosen.Add(std::move(copy));
        }
        return true;
    }
};

class OrderPromotionTest : public PromotionTest
{
protected:
    OrderPromotionTest()
    {
        calcSession.RewardChooser = rewards;
        calcSession.PresentChooser = presents;
        PutAll();
    }

    // --- builders -----------------------------------------------------------------------------
    model::TPolicyDiscount &Discount(const std::string &no, const std::string &type)
    {
        model::TPolicyDiscount *p = discounts.Add();
        p->PolicyDiscountNo = no;
        p->PolicyDiscountType = type;
        RunAllMarch(p->PolicyDiscountDateFrom, p->PolicyDiscountDateTo, p->PolicyDiscountTimeFrom, p->PolicyDiscountTimeTo);
        p->PolicyDiscountMonActived = p->PolicyDiscountTuesActived = p->PolicyDiscountWedActived =
            p->PolicyDiscountThursActived = p->PolicyDiscountFridayActived = p->PolicyDiscountSatActived =
                p->PolicyDiscountSunActived = true;
        return *p;
    }
    model::TPolicyPromotionMoney &Reward(const std::string &no, double billMoney)
    {
        model::TPolicyPromotionMoney *p = moneys.Add();
        p->PromotionMoneyNo = no;
        p->PromotionMoneyBillMoney = billMoney;
        p->PromotionMoneyAssignedType = "全场";
        RunAllMarch(p->PromotionMoneyDateFrom, p->PromotionMoneyDateTo, p->PromotionMoneyTimeFrom, p->PromotionMoneyTimeTo);
        p->PromotionMoneyMonActived = p->PromotionMoneyTuesActived = p->PromotionMoneyWedActived =
            p->PromotionMoneyThursActived = p->PromotionMoneyFriDayActived = p->PromotionMoneySatActived =
                p->PromotionMoneySunActived = true;
        return *p;
    }
    static model::TPolicyPromotionMoneyDetail &RewardItem(model::TPolicyPromotionMoney &p, int item, double price,
                                                          double limit = 0)
    {
        model::TPolicyPromotionMoneyDetail *d = p.GetPromotionMoneyDetailArray()->Add();
        d->PromotionMoneyNo = p.PromotionMoneyNo;
        d->PromotionMoneyDetailNum = p.GetPromotionMoneyDetailArray()->Count();
        d->ItemNum = item;
        d->PromotionMoneyDetailSpecialPrice = price;
        d->PromotionMoneyDetailAmountLimit = limit;
        return *d;
    }
    model::TPolicyPromotionQuantity &Quantity(const std::string &no, const std::string &type)
    {
        model::TPolicyPromotionQuantity *p = quantities.Add();
        p->PromotionQuantityNo = no;
        p->PromotionQuantityType = type;
        RunAllMarch(p->PromotionQuantityDateFrom, p->PromotionQuantityDateTo, p->PromotionQuantityTimeFrom,
                    p->PromotionQuantityTimeTo);
        p->PromotionQuantityMonActived = p->PromotionQuantityTuesActived = p->PromotionQuantityWedActived =
            p->PromotionQuantityThursActived = p->PromotionQuantityFridayActived = p->PromotionQuantitySatActived =
                p->PromotionQuantitySunActived = true;
        return *p;
    }
    static model::TPolicyPromotionQuantityDetail &QuantityItem(model::TPolicyPromotionQuantity &p, int item, double price,
                                                               double minAmount = 0, double billLimit = 0)
    {
        model::TPolicyPromotionQuantityDetail *d = p.GetPromotionQuantityDetailArray()->Add();
        d->PromotionQuantityNo = p.PromotionQuantityNo;
        d->PromotionQuantityDetailNum = p.GetPromotionQuantityDetailArray()->Count();
        d->ItemNum = item;
        d->PromotionQuantityDetailSpecialPrice = price;
        d->PromotionQuantityDetailMinAmount = minAmount;
        d->PromotionQuantityDetailBillLimit = billLimit;
        return *d;
    }
    model::TPolicyPackage &Package(const std::string &no, const std::string &assigned, double choose, double money,
                                   const std::string &type = "")
    {
        model::TPolicyPackage *p = packages.Add();
        p->PolicyPackageNo = no;
        p->PolicyPackageAssignedType = assigned;
        p->PolicyPackageChooseAmount = choose;
        p->PolicyPackagePaymentMoney = money;
        p->PolicyPackageType = type;
        RunAllMarch(p->PolicyPackageDateFrom, p->PolicyPackageDateTo, p->PolicyPackageTimeFrom, p->PolicyPackageTimeTo);
        p->PolicyPackageMonActived = p->PolicyPackageTuesActived = p->PolicyPackageWedActived =
            p->PolicyPackageThursActived = p->PolicyPackageFridayActived = p->PolicyPackageSatActived =
                p->PolicyPackageSunActived = true;
        return *p;
    }
    static void PackageItem(model::TPolicyPackage &p, int item)
    {
        model::TPolicyPackageDetail *d = p.GetPolicyPackageDetails()->Add();
        d->PolicyPackageNo = p.PolicyPackageNo;
        d->PolicyPackageDetailNum = p.GetPolicyPackageDetails()->Count();
        d->ItemNum = item;
    }
    model::TPolicyPresent &Present(const std::string &no, const std::string &type)
    {
        model::TPolicyPresent *p = presentList.Add();
        p->PolicyPresentNo = no;
        p->PolicyPresentType = type;
        RunAllMarch(p->PolicyPresentDateFrom, p->PolicyPresentDateTo, p->PolicyPresentTimeFrom, p->PolicyPresentTimeTo);
        p->PolicyPresentMonActived = p->PolicyPresentTuesActived = p->PolicyPresentWedActived =
            p->PolicyPresentThursActived = p->PolicyPresentFridayActived = p->PolicyPresentSatActived =
                p->PolicyPresentSunActived = true;
        return *p;
    }
    static model::TPolicyPresentDetail &PresentItem(model::TPolicyPresent &p, int item, double price = 0,
                                                    double amount = 1)
    {
        model::TPolicyPresentDetail *d = p.GetPolicyPresentDetailArray()->Add();
        d->PolicyPresentNo = p.PolicyPresentNo;
        d->PolicyPresentDetailNum = p.GetPolicyPresentDetailArray()->Count();
        d->ItemNum = item;
        d->PolicyPresentDetailPrice = price;
        d->PolicyPresentDetailPresentAmount = amount;
        return *d;
    }
    static model::TPolicyPresentBuyDetail &BuyItem(model::TPolicyPresent &p, int item, double count = 1)
    {
        model::TPolicyPresentBuyDetail *b = p.GetPolicyPresentBuyDetailArray()->Add();
        b->PolicyPresentNo = p.PolicyPresentNo;
        b->ItemNum = item;
        b->ItemCount = count;
        return *b;
    }
    //! In place of the catalogue: items of regular price 10 that take discounts and sell without
    //! stock, each with its one barcode.
    void BarcodedItems(const std::vector<std::pair<int, std::string>> &codes)
    {
        items.Clear();
        for (const auto &[num, barcode] : codes) {
            model::TPosItem *item = AddItem(items, num, "I" + std::to_string(num), 1, {barcode});
            item->ItemRegularPrice = 10;
            item->ItemDiscounted = true;
            item->ItemSaleNoStore = true;
        }
        PutCatalogue();
    }
    //! Every list as the cache holds it (new list objects).
    void PutAll()
    {
        PutList(params::cachekey::PolicyDiscounts, Copy(discounts));
        PutList(params::cachekey::MoneyPromotions, Copy(moneys));
        PutList(params::cachekey::QuantityPromotions, Copy(quantities));
        PutList(params::cachekey::PackagePromotions, Copy(packages));
        PutList(params::cachekey::PresentPromotions, Copy(presentList));
    }

    // --- orders -------------------------------------------------------------------------------
    //! A sold line of a cached item with its money.
    model::TPosOrderDetail &Sold(model::TPosOrder &order, int itemNum, double price, double amount)
    {
        model::TPosOrderDetail &line = ItemLine(order, Cached(itemNum), price, amount);
        line.OrderDetailStdPrice = Cached(itemNum).ItemRegularPrice;
        RecalcPosOrderDetail(line, true);
        return line;
    }
    static void Total(model::TPosOrder &order) { RecalcPosOrder(order, true, 0); }
    static model::TPosOrderDetail &At(model::TPosOrder &order, int i) { return *order.GetPosOrderDetailArray()->GetItems(i); }
    static int Lines(const model::TPosOrder &order) { return LineCount(order); }
    //! The sum of the lines' payment money (item lines in sale or return state).
    static double LinesMoney(const model::TPosOrder &order)
    {
        double sum = 0;
        for (int i = 0; i < LineCount(order); ++i) {
            const model::TPosOrderDetail *line = order.PeekPosOrderDetailArray()->GetItems(i);
            if (HasState(*line, linestate::kReturn))
                sum -= line->OrderDetailPaymentMoney;
            else if (HasState(*line, linestate::kSale))
                sum += line->OrderDetailPaymentMoney;
        }
        return sum;
    }

    std::shared_ptr<ScriptedRewardChooser> rewards = std::make_shared<ScriptedRewardChooser>();
    std::shared_ptr<ScriptedPresentChooser> presents = std::make_shared<ScriptedPresentChooser>();
    model::TPolicyDiscountArray discounts;
    model::TPolicyPromotionMoneyArray moneys;
    model::TPolicyPromotionQuantityArray quantities;
    model::TPolicyPackageArray packages;
    model::TPolicyPresentArray presentList;
};

} // namespace calc::testing
