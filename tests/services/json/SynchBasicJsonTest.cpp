#include "services/json/sync/SynchBasicJson.h"

#include "FieldCheck.h"
#include "core/Exception.h"
#include "model/cards.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "model/settings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace services::json {
namespace {

using testing::ExpectFields;
using testing::Parse;

TEST(SynchBasicJson, ListsAreReadOnlyUnderTheirOwnKeys)
{
    auto only = TSynchBasicJson::FromJson(Parse(R"({"systemBookCode":"1001"})").get());
    ExpectFields(*only, {{"SystemBookCode", "1001"}});
    EXPECT_EQ(only->PeekSynchLog(), nullptr);
    EXPECT_EQ(only->GetPosItemList()->Count(), 0);
    EXPECT_EQ(only->GetVipPointRuleList()->Count(), 0);

    auto misnamed = TSynchBasicJson::FromJson(
        Parse(R"({"vipPointRules":{"list":[{"ruleId":1}]},"pointRule":{"list":[{"ruleId":2}]}})").get());
    EXPECT_EQ(misnamed->PeekVipPointRuleList(), nullptr);

    auto set = TSynchBasicJson::FromJson(Parse(R"({"systemBookCode":"1001","branchNum":3,
        "synchBasicItemName":"posItems","synchBasicDigest":"ABC","synchBasicContent":"not read",
        "synchBasicTime":{"javaClass":"java.util.Date","time":1714521600000},
        "pointRules":{"list":[{"ruleId":6000000000,"ruleName":"积分"}]},
        "posItems":{"list":[{"itemNum":1,"itemName":"苹果"},{"itemNum":2}]},
        "branchs":{"list":[{"branchNum":3,"branchName":"一号店"}]},
        "posMachines":{"list":[{"posMachineTerminalId":"T01"}]},
        "policyDiscounts":{"list":[]},
        "pointPolicies":{"list":[{"pointPolicyId":"PP"}]},
        "storeMatrixs":{"list":[{"itemNum":1}]},
        "discountCodes":{"list":[{"discountCodeNo":"D"}]},
        "itemLabels":{"list":[{"itemLabelNum":"L","posBranchNums":{"javaClass":"java.util.ArrayList","list":[1,2]}}]},
        "posClients":{"list":[{"clientFid":"not read"}]},
        "synchLog":{"ossUrl":"https://oss/全量.zip","synchLogNum":9}})")
                                               .get());
    EXPECT_EQ(set->SynchBasicDigest, "ABC");
    EXPECT_EQ(set->SynchBasicItemContent, "");
    EXPECT_NE(set->SynchBasicTime, core::TDateTime());
    ASSERT_EQ(set->PeekVipPointRuleList()->Count(), 1);
    EXPECT_EQ(set->PeekVipPointRuleList()->GetItems(0)->RuleId, 6000000000);
    ASSERT_EQ(set->PeekPosItemList()->Count(), 2);
    EXPECT_EQ(set->PeekPosItemList()->GetItems(0)->ItemName, "苹果");
    EXPECT_TRUE(set->PeekPosItemList()->GetItems(1)->ItemSaleNoStore);
    EXPECT_EQ(set->PeekBranchList()->GetItems(0)->BranchName, "一号店");
    EXPECT_EQ(set->PeekPosMachineList()->Count(), 1);
    ASSERT_NE(set->PeekPolicyDiscountList(), nullptr);
    EXPECT_EQ(set->PeekPolicyDiscountList()->Count(), 0);
    EXPECT_EQ(set->PeekPointPolicys()->GetItems(0)->PointPolicyId, "PP");
    EXPECT_EQ(set->PeekStoreMatrixs()->GetItems(0)->ItemNum, 1);
    EXPECT_EQ(set->PeekDiscountCodes()->GetItems(0)->DiscountCodeNo, "D");
    EXPECT_EQ(set->PeekItemLabels()->GetItems(0)->PosBranchNums, "1,2");
    EXPECT_EQ(set->PeekPosClientList(), nullptr);
    ASSERT_NE(set->PeekSynchLog(), nullptr);
    EXPECT_EQ(set->PeekSynchLog()->OssUrl, "https://oss/全量.zip");
    EXPECT_EQ(set->PeekSynchLog()->SynchLogNum, 0) << "read by the synch-log reader's own keys";

    EXPECT_EQ(TSynchBasicJson::FromJson(nullptr), nullptr);
    EXPECT_EQ(TSynchBasicJson::FromJsonList(nullptr)->Count(), 0);
}

TEST(SynchBasicJson, ItemLabelResult)
{
    EXPECT_EQ(TSynchBasicJson::FromItemLabelResult(nullptr), nullptr);
    EXPECT_EQ(TSynchBasicJson::FromItemLabelResult(Parse(R"({"id":1})").get()), nullptr);

    auto labels = TSynchBasicJson::FromItemLabelResult(Parse(R"({"result":{
        "itemLabelPosDTOS":{"list":[{"itemLabelNum":"L1","itemLabelName":"新品"}]},
        "itemLabelItemPosDTOS":{"list":[{"itemLabelNum":"L1","itemNum":5},{"itemLabelNum":"L1","itemNum":6}]},
        "itemLabelBranchItemPosDTOS":{"list":[{"itemLabelNum":"L1","itemNum":5,"branchNum":2}]},
        "itemLabels":{"list":[{"itemLabelNum":"not read"}]},
        "posItems":{"list":[{"itemNum":1}]}}})")
                                                               .get());
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(labels->PeekItemLabels()->GetItems(0)->ItemLabelName, "新品");
    EXPECT_EQ(labels->PeekItemLabels()->Count(), 1);
    EXPECT_EQ(labels->PeekItemLabelItems()->Count(), 2);
    EXPECT_EQ(labels->PeekItemLabelBranchItems()->GetItems(0)->BranchNum, 2);
    EXPECT_EQ(labels->PeekPosItemList(), nullptr);

    auto partial = TSynchBasicJson::FromItemLabelResult(Parse(R"({"result":{}})").get());
    ASSERT_NE(partial, nullptr);
    ExpectFields(*partial, {});
}

TEST(SynchBasicJson, PackageFiles)
{
    testsupport::TempDir dir;
    auto write = [&](const char *name, std::string_view bytes) {
        std::ofstream out(dir / name, std::ios::binary);
        out << bytes;
        return dir / name;
    };

    auto sets = TSynchBasicJson::FromJsonFile(write("two.json", "\xEF\xBB\xBF{\"list\":[\r\n"
        R"({"systemBookCode":"1001","synchBasicItemName":"posItems","posItems":{"list":[{"itemNum":1,"itemName":"红富士苹果"}]}},)"
        "\r\n"
        R"({"systemBookCode":"1001","synchBasicItemName":"branchs","branchs":{"list":[{"branchNum":2,"branchName":"徐汇店"}]}}]})"
        "\r\n"));
    ASSERT_EQ(sets->Count(), 2);
    EXPECT_EQ(sets->GetItems(0)->PeekPosItemList()->GetItems(0)->ItemName, "红富士苹果");
    EXPECT_EQ(sets->GetItems(1)->PeekBranchList()->GetItems(0)->BranchName, "徐汇店");
    EXPECT_EQ(sets->GetItems(1)->SynchBasicItemName, "branchs");

    EXPECT_EQ(TSynchBasicJson::FromJsonFile(write("empty.json", "[]"))->Count(), 0);
    EXPECT_EQ(TSynchBasicJson::FromJsonFile(write("text.json", "not json at all"))->Count(), 0);
    EXPECT_EQ(TSynchBasicJson::FromJsonFile(write("nothing.json", ""))->Count(), 0);
    // nesting deeper than any package holds reads as a file that is not JSON
    const std::string deep = "{\"list\":[{\"systemBookCode\":\"1001\",\"posItems\":"
                             + std::string(100000, '[') + std::string(100000, ']') + "}]}";
    EXPECT_EQ(TSynchBasicJson::FromJsonFile(write("deep.json", deep))->Count(), 0);

    auto mended = TSynchBasicJson::FromJsonFile(
        write("bad-bytes.json", "{\"list\":[{\"systemBookCode\":\"10\xFF" "01\",\"synchBasicDigest\":\"摘要\"}]}"));
    ASSERT_EQ(mended->Count(), 1);
    EXPECT_EQ(mended->GetItems(0)->SystemBookCode, "10\xEF\xBF\xBD" "01");
    EXPECT_EQ(mended->GetItems(0)->SynchBasicDigest, "摘要");

    EXPECT_THROW(TSynchBasicJson::FromJsonFile(dir / "missing.json"), core::EInOutError);
    EXPECT_THROW(TSynchBasicJson::FromJsonFile(dir.Path()), core::EInOutError);
}

} // namespace
} // namespace services::json
