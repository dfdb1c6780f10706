// The card-upgrade and coupon-campaign converters: an upgrade written back always carries its
// class name, and a campaign's state object fills its two plain properties.
#include "services/json/member/CardUpgradeJson.h"

#include <gtest/gtest.h>

namespace services::json {
namespace {

// For this record the flag makes no difference to the class hint, so the loop runs the same checks
// with both values.
TEST(CardUpgradeJson, AnUpgradeAlwaysCarriesItsClassName)
{
    model::TCardUserUpgrade upgrade;
    // Larger than 32 bits can hold (4294967295 unsigned), so a narrower type anywhere on the way
    // would change the number.
    upgrade.CardUpgradeNum = 5000000001LL;
    upgrade.SystemBookCode = " 4020 ";
    upgrade.CardUserNum = 17;
    upgrade.CardUpgradeNewCardType = 3;
    upgrade.CardUpgradeOperateShop = 5;
    for (const bool asked : {false, true}) {
        const TJsonValue written = TCardUserUpgradeJson::ToJson(upgrade, asked);
        EXPECT_EQ(written["javaClass"], "com.tarvik.module.pos.export.dto.CardUserUpgradeDTO") << asked;
        EXPECT_EQ(written["cardUpgradeNum"], 5000000001LL);
        EXPECT_EQ(written["systemBookCode"], "4020") << "trimmed on writing";
        EXPECT_EQ(written["cardUpgradeNewCardType"], 3);
    }
    // The reply has no class name, and the reader must manage without it.
    const TJsonValue reply = TJsonValue::parse(
        R"({"cardUpgradeNum":7,"systemBookCode":"4020","cardUserNum":17,"cardUpgradeNewCardType":4})");
    const auto read = TCardUserUpgradeJson::FromJson(&reply);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->SystemBookCode, "4020");
    EXPECT_EQ(read->CardUpgradeNewCardType, 4);
}

// The nested state object is flattened: its code and name land in two plain fields of the
// campaign. The details come wrapped in a list object and become an array held by the campaign.
TEST(CardUpgradeJson, ACampaignsStateFillsItsCodeAndNameAndItsDetailsAreRead)
{
    const TJsonValue reply = TJsonValue::parse(R"({
        "actionId": 9000000001, "actionName": "满100送券",
        "state": {"javaClass": "com.tarvik.module.origin.export.State", "stateCode": 3, "stateName": "审核"},
        "actionMoney": 100.5,
        "details": {"javaClass": "java.util.ArrayList", "list": [
            {"actionId": 9000000001, "actionDetailNum": 1, "actionDetailValue": 10, "actionDetailSelfBranch": true}
        ]}})");
    const auto action = TCustCouponActionJson::FromJson(&reply);
    ASSERT_NE(action, nullptr);
    // The id is beyond 32 bits and must arrive whole.
    EXPECT_EQ(action->ActionId, 9000000001LL);
    EXPECT_EQ(action->ActionStateCode, 3);
    EXPECT_EQ(action->ActionStateName, "审核");
    EXPECT_DOUBLE_EQ(action->ActionMoney, 100.5);
    const model::TCustCouponActionDetailArray *details = action->PeekCustCouponActionDetails();
    // The pointer and then the count are asserted first, because the checks after them dereference
    // the array and its first element.
    ASSERT_NE(details, nullptr);
    ASSERT_EQ(details->Count(), 1);
    EXPECT_TRUE(details->GetItems(0)->ActionDetailSelfBranch);
    EXPECT_DOUBLE_EQ(details->GetItems(0)->ActionDetailValue, 10.0);
}

} // namespace
} // namespace services::json
