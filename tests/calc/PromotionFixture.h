// Promotion tests: the calculation session of CalcTest with in-memory policy lists, item
// templates, card parameters and card types, a remote cache with lifetimes and a table of sold
// counts standing in for the central servers.
#pragma once

#include "CalcFixture.h"
#include "calc/promotions/LimitedPromotions.h"
#include "calc/promotions/MemberOncePromotions.h"
#include "calc/promotions/RemotePorts.h"
#include "model/cards.h"
#include "model/promotions.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace calc::testing {

//! The retail POS server's cache as a map: values with their lifetimes, every call counted.
class MapPosCache final : public IRemotePosCache
{
public:
    // Lifetime is kept only so that a test can read what the calculation asked for; nothing in
    // this map expires, and a value stays until it is overwritten or deleted.
    struct TEntry
    {
        std::string Value;
        int Lifetime = 0;
    };
    // The call is counted before the reachability check, so failed reads show in Gets too. A
    // missing key sets the value to an empty string, while an unreachable cache leaves the
    // caller's string exactly as it was passed in; the caller can tell the two apart only by what
    // it put there before.
    void Get(const std::string &key, std::string &value) override
    {
        ++Gets;
        if (Unreachable)
            return;
        const auto it = Values.find(key);
        value = it == Values.end() ? std::string() : it->second.Value;
    }
    // A second value for the same key replaces the first with its lifetime, but SetKeys grows with
    // each call, so a test sees repeated writes and their order.
    void Set(const std::string &key, const std::string &value, int lifetime) override
    {
        Values[key] = {value, lifetime};
        SetKeys.push_back(key);
    }
    // The key is recorded even when the map holds no such entry, so DeletedKeys shows the requests
    // made and not the entries removed.
    void Delete(const std::string &key) override
    {
        Values.erase(key);
        DeletedKeys.push_back(key);
    }
    std::map<std::string, TEntry> Values;
    std::vector<std::string> SetKeys;
    std::vector<std::string> DeletedKeys;
    int Gets = 0;
    // Affects Get alone: Set and Delete go on changing the map and their key lists while this is
    // true.
    bool Unreachable = false;
};

//! The business server's sold counts by policy number; fails on demand.
class TableSaleAmounts final : public IPolicySaleAmounts
{
public:
    // Answers with new copies in the order of the request, one for each action, and leaves the
    // caller's actions unchanged. With Fail set the whole answer is nullopt instead of a partial
    // list, and the call is still counted.
    std::optional<services::TPolicyActionList> Find(const services::TPolicyActionList &actions) override
    {
        ++Calls;
        if (Fail)
            return std::nullopt;
        services::TPolicyActionList sold;
        for (const auto &a : actions) {
            auto copy = std::make_unique<services::TPolicyAction>(*a);
            // A policy without an entry in Sold is reported with 0 sold rather than left out of
            // the answer.
            copy->PolicySaleAmount = Sold.count(a->PolicyFid) ? Sold.at(a->PolicyFid) : 0;
            sold.push_back(std::move(copy));
        }
        return sold;
    }
    std::map<std::string, int> Sold;
    bool Fail = false;
    int Calls = 0;
};

// Keeps two kinds of state: working lists (specials, card types, items), which reach the
// calculation only through a Put call, and live objects (cache, sold, templates), which the
// session reads directly, so that a change to them takes effect without a Put.
class PromotionTest : public CalcTest
{
protected:
    // The members have their initial values before this body runs, so the shared pointers handed
    // to the session are already set. The template port captures this and must not be called once
    // the fixture is gone.
    PromotionTest()
    {
        calcSession.RemotePosCache = cache;
        calcSession.PolicySaleAmounts = sold;
        // The list is searched at each call, so templates added later in a test are found; the
        // first with the number wins and an unknown number gives null. The returned pointer shares
        // ownership with the whole list while pointing at one element, which keeps the list alive
        // for as long as a template is held.
        calcSession.ItemPolicyTemplatePort = [this](const std::string &no) -> std::shared_ptr<const model::TItemPolicyTemplate> {
            for (int i = 0; i < templates->Count(); ++i)
                if (templates->GetItems(i)->TemplateNo == no)
                    return std::shared_ptr<const model::TItemPolicyTemplate>(templates, templates->GetItems(i));
            return nullptr;
        };
        // Each key gets a list, empty or with default settings, so a test that adds nothing still
        // runs against defined contents.
        PutCardParameter("");
        PutList(params::cachekey::MoneyPromotions, std::make_unique<model::TPolicyPromotionMoneyArray>());
        PutList(params::cachekey::VipLevelOffices, std::make_unique<model::TVipLevelOfflineArray>());
        PutCardTypes();
        PutSpecials();
    }

    //! A special price running all of March 2026 on every day, at every hour.
    model::TPolicyPromotion &SpecialPrice(const std::string &no)
    {
        // The reference is to the working list. Fields set through it reach the cached prices only
        // with the next PutSpecials, which stores a copy.
        model::TPolicyPromotion *p = specials.Add();
        p->PolicyPromotionNo = no;
        p->PolicyPromotionDateFrom = core::EncodeDate(2026, 3, 1);
        p->PolicyPromotionDateTo = core::EncodeDate(2026, 3, 31);
        p->PolicyPromotionTimeFrom = core::EncodeTime(0, 0, 0, 0);
        p->PolicyPromotionTimeTo = core::EncodeTime(23, 59, 59, 0);
        p->PolicyPromotionMonActived = p->PolicyPromotionTuesActived = p->PolicyPromotionWedActived =
            p->PolicyPromotionThursActived = p->PolicyPromotionFridayActived = p->PolicyPromotionSatActived =
                p->PolicyPromotionSunActived = true;
        return *p;
    }
    // Takes the policy number from the policy, so that must be set first. The row number is the
    // count after adding and so starts at 1.
    static model::TPolicyPromotionDetail &Detail(model::TPolicyPromotion &p, int item, double price, std::int64_t grade = 0)
    {
        model::TPolicyPromotionDetail *d = p.GetPolicyPromotionDetailArray()->Add();
        d->PolicyPromotionNo = p.PolicyPromotionNo;
        d->PolicyPromotionDetailNum = p.GetPolicyPromotionDetailArray()->Count();
        d->ItemNum = item;
        d->ItemGradeNum = grade;
        d->PolicyPromotionDetailSpecialPrice = price;
        return *d;
    }
    //! An over-quantity price of the type given, running all of March 2026 on Mondays (the
    //! fixed day is one), added to the list.
    static model::TPolicyPromotionQuantity &QuantityPrice(model::TPolicyPromotionQuantityArray &list,
                                                          const std::string &no,
                                                          const char *type)
    {
        model::TPolicyPromotionQuantity *q = list.Add();
        q->PromotionQuantityNo = no;
        q->PromotionQuantityType = type;
        q->PromotionQuantityDateFrom = core::EncodeDate(2026, 3, 1);
        q->PromotionQuantityDateTo = core::EncodeDate(2026, 3, 31);
        q->PromotionQuantityTimeFrom = core::EncodeTime(0, 0, 0, 0);
        q->PromotionQuantityTimeTo = core::EncodeTime(23, 59, 59, 0);
        // Only the Monday flag is set; a test that moves the day off a Monday has to set the flag
        // for the new day itself.
        q->PromotionQuantityMonActived = true;
        return *q;
    }
    // Numbers its rows as Detail does, from 1 and with the policy's number, but leaves the grade
    // at the model's default.
    static model::TPolicyPromotionQuantityDetail &QuantityDetail(model::TPolicyPromotionQuantity &q, int item,
                                                                 double price)
    {
        model::TPolicyPromotionQuantityDetail *d = q.GetPromotionQuantityDetailArray()->Add();
        d->PromotionQuantityNo = q.PromotionQuantityNo;
        d->PromotionQuantityDetailNum = q.GetPromotionQuantityDetailArray()->Count();
        d->ItemNum = item;
        d->PromotionQuantityDetailSpecialPrice = price;
        return *d;
    }
    static void AddCardType(model::TCardTypeArray *types, int code)
    {
        types->Add()->CardTypeCode = code;
    }
    //! The special prices as the cache holds them (a new list object each time).
    void PutSpecials() { PutList(params::cachekey::PromotionSpecialPrices, Copy(specials)); }
    // Replaces the cached list with one of a single record, so a later call drops the settings of
    // an earlier one instead of adding to them.
    void PutCardParameter(const std::string &discountType, bool payDiscount = false)
    {
        auto list = std::make_unique<model::TCardParameterArray>();
        model::TCardParameter *p = list->Add();
        p->EnableCardPayDiscount = payDiscount;
        p->CardConsumeDiscountType = discountType;
        PutList(params::cachekey::CardParameter, std::move(list));
    }
    // The type is only in the working list until PutCardTypes stores a copy, so set its flags
    // first and put the list afterwards.
    model::TCardType &CardType(int code)
    {
        model::TCardType *t = cardTypes.Add();
        t->CardTypeCode = code;
        return *t;
    }
    void PutCardTypes() { PutList(params::cachekey::CardTypes, Copy(cardTypes)); }
    // Needs no Put call: the session's template port reads this list directly.
    model::TItemPolicyTemplate &Template(const std::string &no, const std::string &type)
    {
        model::TItemPolicyTemplate *t = templates->Add();
        t->TemplateNo = no;
        t->TemplateType = type;
        return *t;
    }
    static void TemplateItem(model::TItemPolicyTemplate &t, int item, int grade = 0)
    {
        model::TItemPolicyTemplateDetail *d = t.GetDetails()->Add();
        d->ItemNum = item;
        d->ItemGradeNum = grade;
    }
    //! A cached item with a regular price, discounts allowed.
    model::TPosItem &PricedItem(int num, double regular, const std::string &category = "01")
    {
        model::TPosItem *item = AddItem(items, num, "I" + std::to_string(num));
        item->ItemRegularPrice = regular;
        item->ItemCategoryCode = category;
        item->ItemDiscounted = true;
        // The catalogue is put before the reference is returned. Tests that change a field
        // afterwards put it again, either directly or by adding a further item.
        PutCatalogue();
        return *item;
    }
    // Reads the fixture's own item list, not the cache. An unknown number throws, so a mistyped
    // item fails the test instead of being priced as something else.
    const model::TPosItem &Cached(int num)
    {
        for (int i = 0; i < items.Count(); ++i)
            if (items[i]->ItemNum == num)
                return *items[i];
        throw std::logic_error("no such item");
    }

    std::shared_ptr<MapPosCache> cache = std::make_shared<MapPosCache>();
    std::shared_ptr<TableSaleAmounts> sold = std::make_shared<TableSaleAmounts>();
    std::shared_ptr<model::TItemPolicyTemplateArray> templates = std::make_shared<model::TItemPolicyTemplateArray>();
    model::TPolicyPromotionArray specials;
    model::TCardTypeArray cardTypes;
};

} // namespace calc::testing
