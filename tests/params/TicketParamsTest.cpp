// The coupon parameter look-ups over the cached coupon list: the branch rule, platform codes
// and coupon ids, the parameter of an order line, and an order's platform coupon lines.
#include "FakeRetailSources.h"

#include "params/coupons/TicketParams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace params {
namespace {

using testing::RetailSessionTest;

void AddBranches(model::TAppliedBranchArray *list, const std::vector<int> &branches)
{
    for (int b : branches)
        list->Add()->AppliedBranchNum = b;
}

// The key is a platform's short code such as MT. The value is a coupon id or a flag, depending on
// the map being filled.
void AddMap(model::TObjectMapArray *map, const std::string &key, const std::string &value)
{
    auto *entry = map->Add();
    entry->Key = key;
    entry->Value = value;
}

// The coupons go straight into the fake service's list. The getters read that list once and keep
// it, so a test adds the coupons it looks for before its first look-up.
class TicketParamsTest : public RetailSessionTest
{
protected:
    model::TTicketParam &Ticket(const std::string &name,
                                const std::string &category = "购物抵用券",
                                const std::string &code = "")
    {
        auto *t = sources.Retail.Tickets.Add();
        t->TicketName = name;
        t->TicketCategory = category;
        // Without a code of its own a coupon can be found by its name as a code too. A test that
        // must tell the two apart passes a code.
        t->TicketCode = code.empty() ? name : code;
        return *t;
    }

    // Keeps order and repeats, so comparing the names also checks the sequence and any coupon
    // returned twice.
    static std::vector<std::string> NamesOf(const TicketParamList &list)
    {
        std::vector<std::string> names;
        for (const auto &t : list)
            names.push_back(t->TicketName);
        return names;
    }
};

TEST(PlatformCouponCodeTest, LaterPlatformNamesWin)
{
    EXPECT_EQ(PlatformCouponCode("美团团购"), "MT");
    EXPECT_EQ(PlatformCouponCode("口碑"), "KB");
    EXPECT_EQ(PlatformCouponCode("抖音V2"), "DY");
    EXPECT_EQ(PlatformCouponCode("抖音"), "") << "only the second Douyin interface maps";
    EXPECT_EQ(PlatformCouponCode("快手小店"), "KS");
    // The text contains two platform names, and the one checked later decides: ZFB, not MT. Names
    // are searched for inside the text, which is why extra words around them do no harm.
    EXPECT_EQ(PlatformCouponCode("美团与支付宝"), "ZFB");
    EXPECT_EQ(PlatformCouponCode("淘宝"), "");
}

TEST_F(TicketParamsTest, BranchRuleTakesAppliedBranchesAndLeavesOutOfflineExceptions)
{
    // Branch 0 stands for every branch, and a coupon without any applied branch is open to all as
    // well. The first look-ups run at branch 5, which {3, 5} includes and {3} does not.
    AddBranches(Ticket("全部").GetAppliedBranchArray(), {0});
    Ticket("不限");
    AddBranches(Ticket("本店").GetAppliedBranchArray(), {3, 5});
    AddBranches(Ticket("他店").GetAppliedBranchArray(), {3});
    auto &excepted = Ticket("例外");
    AddBranches(excepted.GetAppliedBranchArray(), {0});
    // An exception outweighs the applied branch 0, so branch 5 loses this coupon. Listing 99 too
    // shows that head office skips the exceptions along with the rest of the rule.
    AddBranches(excepted.GetOfflineExceptionBranchIds(), {5, 99});
    auto &deposit = Ticket("储值", "会员卡储值券");
    AddBranches(deposit.GetAppliedBranchArray(), {3});

    EXPECT_EQ(NamesOf(GetBranchTicketParams()),
              (std::vector<std::string>{"全部", "不限", "本店"}));
    EXPECT_EQ(FindCardDepositTicketParam("储值"), nullptr);

    state.Branch = 99;
    EXPECT_EQ(NamesOf(GetBranchTicketParams()),
              (std::vector<std::string>{"全部", "不限", "本店", "他店", "例外", "储值"}))
        << "head office takes every parameter";
    // This coupon applies to branch 3 only. The list above contains it at head office, but this
    // look-up still compares the branch and finds nothing.
    EXPECT_EQ(FindCardDepositTicketParam("储值"), nullptr)
        << "the card deposit look-up keeps the branch rule at head office";
    state.Branch = 3;
    ASSERT_NE(FindCardDepositTicketParam("储值"), nullptr);
    EXPECT_EQ(FindCardDepositTicketParam("全部"), nullptr) << "not a stored-value card coupon";
    // The branch changed twice and the results followed without another load. The rule must be
    // applied at each look-up, not when the list is cached.
    EXPECT_EQ(sources.Retail.TicketLoads, 1) << "the coupon list is read once";
}

TEST_F(TicketParamsTest, PlatformCouponIdsFindTheLastMatchOrEveryMapping)
{
    auto &first = Ticket("早餐券", "商品券");
    AddMap(first.GetThirdCouponList(), "MT", "C100");
    auto &second = Ticket("午餐券", "购物抵用券");
    AddMap(second.GetThirdCouponList(), "MT", "C100");
    // The same mapping a second time: the V2 look-up returns one result per mapping, so this
    // coupon appears twice.
    AddMap(second.GetThirdCouponList(), "MT", "C100");
    auto &deposit = Ticket("储值券", "会员卡储值券");
    AddMap(deposit.GetThirdCouponList(), "MT", "C100");
    AddMap(Ticket("抖音券").GetThirdCouponList(), "DY", "C100");

    // The Douyin coupon was added later and has the same id, but its key is DY. The platform name
    // is turned into MT first, so the last match is the deposit coupon.
    EXPECT_EQ(FindCouponByThirdId("C100", "", "美团")->TicketName, "储值券")
        << "the last match of any category";
    EXPECT_EQ(FindCouponByThirdId("C100", "早餐券", "美团")->TicketName, "早餐券");
    EXPECT_EQ(FindCouponByThirdId("C100", "", "快手"), nullptr);

    EXPECT_EQ(NamesOf(FindCouponByThirdV2("C100", "美团", "")),
              (std::vector<std::string>{"早餐券", "午餐券", "午餐券"}))
        << "every mapping of every parameter that is not a card deposit coupon";
    EXPECT_EQ(NamesOf(FindCouponByThirdV2("C100", "美团", "商品券")),
              std::vector<std::string>{"早餐券"});
    // Deposit coupons are left out only while the category is empty. Naming their category brings
    // them back.
    EXPECT_EQ(NamesOf(FindCouponByThirdV2("C100", "美团", "会员卡储值券")),
              std::vector<std::string>{"储值券"});
}

TEST_F(TicketParamsTest, AnOrderLineFindsItsParameterByPlatformIdThenNameThenCode)
{
    AddMap(Ticket("平台券").GetThirdCouponList(), "KS", "K9");
    Ticket("名称券");
    Ticket("代码券", "购物抵用券", "DM01");

    model::TPosOrderDetail line;
    // The platform's coupon id is read from this field and the platform's name from the memo: "快手"
    // gives KS, and KS with K9 leads to the coupon.
    line.OrderDetailItemDepartment = "K9";
    line.OrderDetailMemo = "快手";
    line.OrderDetailItem = "";
    EXPECT_EQ(FindTicketParamForDetail(line)->TicketName, "平台券");

    // No mapping has this id, so the search goes on to the line's item name.
    line.OrderDetailItemDepartment = "K0";
    line.OrderDetailItem = "名称券";
    EXPECT_EQ(FindTicketParamForDetail(line)->TicketName, "名称券");

    // Neither the id nor the name matches any more, which leaves the code. It differs from the
    // coupon's name, so the name step cannot have found it.
    line.OrderDetailItem = "改名了";
    line.OrderDetailAiInfo = "DM01";
    EXPECT_EQ(FindTicketParamForDetail(line)->TicketName, "代码券");

    line.OrderDetailAiInfo = "";
    EXPECT_EQ(FindTicketParamForDetail(line), nullptr);
}

TEST_F(TicketParamsTest, PlatformFlagsAreReadForThePlatformsCode)
{
    auto &t = Ticket("团购券");
    // The flag is the value and the platform's code is the key. The same coupon can be paid up on
    // one platform and not on another, so each flag is asked for twice, once with the wrong
    // platform.
    AddMap(t.GetThirdSaleCouponList(), "MT", "PLATFORM_PAID_UP");
    AddMap(t.GetThirdValueCouponList(), "DY", "PELLOW");
    EXPECT_TRUE(IsThirdSaleCouponPaidUp(&t, "美团"));
    EXPECT_FALSE(IsThirdSaleCouponPaidUp(&t, "抖音V2"));
    EXPECT_TRUE(IsPellowValueThirdCoupon(&t, "抖音V2"));
    EXPECT_FALSE(IsPellowValueThirdCoupon(&t, "美团"));
    EXPECT_FALSE(IsThirdSaleCouponPaidUp(nullptr, "美团"));
    // A coupon without mappings answers false, the same as a null coupon or another platform's
    // code.
    EXPECT_FALSE(IsPellowValueThirdCoupon(&Ticket("无表"), "抖音V2"));
    EXPECT_TRUE(IsItemOrShoppingTicketCategory("商品券"));
    EXPECT_TRUE(IsItemOrShoppingTicketCategory("购物抵用券"));
    EXPECT_FALSE(IsItemOrShoppingTicketCategory("会员卡储值券"));
}

TEST_F(TicketParamsTest, AFailedCouponListCountsAsEmpty)
{
    Ticket("全部");
    // Set before the first look-up, because a list that is already cached would not be read again
    // and the error would not show.
    sources.Retail.TicketError = "文档损坏";
    EXPECT_TRUE(GetBranchTicketParams().empty());
    EXPECT_EQ(FindTicketParamByName("全部"), nullptr);
    EXPECT_TRUE(FindCouponByThirdV2("C1", "美团", "").empty());
    EXPECT_EQ(FindCouponByThirdId("C1", "", "美团"), nullptr);

    sources.Retail.TicketError.clear();
    EXPECT_NE(FindTicketParamByName("全部"), nullptr) << "the next look-up reads the list again";
}

TEST(PlatformCouponDetailsTest, ActivePlatformLinesOfTheUnitAreTakenAndNumberedByPosition)
{
    model::TPosOrderDetailArray lines;
    // The defaults make a line that qualifies once its memo names an accepted platform. Each
    // rejected line below changes a single thing, so a failure points to one condition.
    auto add = [&](const char *memo, int num, const char *unit = "U1", int stateCode = 1,
                   int couponState = 1, const char *type = "消费券") {
        auto *line = lines.Add();
        line->OrderDetailType = type;
        line->GetOrderDetailState()->Code = stateCode;
        line->OrderDetailCouponState = couponState;
        line->OrderDetailMemo = memo;
        line->OrderDetailOnlineUnit = unit;
        line->OrderDetailNum = num;
        return line;
    };
    auto *numbered = add("美团", 7);
    add("美团", 0, "U1", 1, 1, "商品项目");
    auto *third = add("快手", 0);
    // Alipay has a platform code of its own but is not among the platforms taken here.
    add("支付宝", 0);
    add("抖音V2", 0, "U2");
    add("抖音V2", 0, "U1", 4);
    add("抖音V2", 0, "U1", 1, 0);
    auto *last = add("抖音V2", 0);

    const auto taken = GetPlatformCouponDetails(lines, "U1");
    // The results point at the caller's own lines, not at copies. They are valid only as long as
    // the list, and the flags checked next are written into that list.
    EXPECT_EQ(taken, (std::vector<model::TPosOrderDetail *>{numbered, third, last}));
    // The position counts from 1 over the whole list, skipped lines included: this is the third
    // line added and gets 3, and the last is the eighth and gets 8. Counting only the taken lines
    // would give 2 and 3.
    EXPECT_EQ(third->OrderDetailPolicyFlag, 3);
    EXPECT_EQ(last->OrderDetailPolicyFlag, 8);
    EXPECT_EQ(numbered->OrderDetailPolicyFlag, 0) << "a numbered line is found by its number";
}

} // namespace
} // namespace params
