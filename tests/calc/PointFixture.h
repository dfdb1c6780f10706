// The point rules, levels, item categories and point policies of the order-points tests, kept
// as lists the tests change and put into the cache again.
#pragma once

#include "PromotionFixture.h"
#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/itemdata.h"
#include "model/promotions.h"
#include "params/cache/ParamCacheKeys.h"

#include <string>
#include <string_view>

namespace calc::testing {

class PointTest : public PromotionTest
{
protected:
    void Category(const std::string &code, const std::string &parent)
    {
        model::TPosItemCategory *c = categories.Add();
        c->PosItemCategoryCode = code;
        c->ParentCategoryCode = parent;
    }
    //! The rule of level `level` (rule id level × 10): money 10, value 1.
    model::TVipPointRule &Rule(int level, std::string_view type)
    {
        model::TVipLevelOffline *l = levels.Add();
        l->VipLevelOfflineId = level;
        l->RuleId = level * 10;
        model::TVipPointRule *r = rules.Add();
        r->RuleId = level * 10;
        r->RuleType = std::string(type);
        r->RuleMoney = 10;
        r->RuleValue = 1;
        return *r;
    }
    static void RuleCategory(model::TVipPointRule &rule, const std::string &code, double money, double value)
    {
        model::TPointRuleCategory *c = rule.GetPointRuleCategorys()->Add();
        c->PosItemCategoryCode = code;
        c->ConsumeMoney = money;
        c->PointValue = value;
    }
    //! Puts the rules and levels into the cache again: a new load of the rules.
    void PutRules()
    {
        PutList(params::cachekey::VipLevelOffices, Copy(levels));
        PutList(params::cachekey::VipPointRules, Copy(rules));
    }
    //! A point policy running all of March on every day and hour.
    model::TPointPolicy &Policy(std::string_view type, double multiple)
    {
        model::TPointPolicy *p = policies.Add();
        p->PointPolicyId = "P" + std::to_string(policies.Count());
        p->PointPolicyType = std::string(type);
        p->PointPolicyMultiple = multiple;
        p->PointPolicyDateFrom = core::EncodeDate(2026, 3, 1);
        p->PointPolicyDateTo = core::EncodeDate(2026, 3, 31);
        p->PointPolicyTimeFrom = core::EncodeTime(0, 0, 0, 0);
        p->PointPolicyTimeTo = core::EncodeTime(23, 59, 59, 0);
        p->PointPolicyMonActived = p->PointPolicyTuesActived = p->PointPolicyWedActived = true;
        p->PointPolicyThursActived = p->PointPolicyFridayActived = true;
        p->PointPolicySatActived = p->PointPolicySunActived = true;
        return *p;
    }
    static void PolicyItem(model::TPointPolicy &p, int itemNum)
    {
        p.GetPointPolicyDetails()->Add()->ItemNum = itemNum;
    }
    void PutPolicies() { PutList(params::cachekey::PointPolicies, Copy(policies)); }


    model::TPosItemCategoryArray categories;
    model::TVipLevelOfflineArray levels;
    model::TVipPointRuleArray rules;
    model::TPointPolicyArray policies;
};

} // namespace calc::testing
