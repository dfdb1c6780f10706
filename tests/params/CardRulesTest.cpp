// The card rules over the session's cache: the cloud checks of a card's server record, where a
// card may be used, which items a card may pay for, deposit presents and the choice among the
// member centre's optional deposits.
#include "CardParamFakes.h"
#include "model/StateOps.h"
#include "params/members/CardChecks.h"
#include "params/members/CardItemScope.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/DepositPresents.h"

#include <gtest/gtest.h>

namespace params::testing {
namespace {

// Lends a fake card parameter service to the rules and starts each test with empty CRM settings,
// no branch card parameters and no remembered cards or deposit keys. Tests fill the fake's lists
// and drop a cache entry whenever they change data that was already read.
class CardRulesTest : public TillTest
{
protected:
    CardRulesTest()
    {
        Lend<services::ICardParameterService>(cards);
        cards.Crm = "{}";
        PutList(cachekey::BranchCardParam, std::make_unique<model::TBranchCardParamArray>());
        // These three stores outlive a test. A kept card would skip the cloud checks and a
        // left-over key would withhold a present, so they are cleared here and again in the
        // destructor.
        ClearCheckedCardUser();
        DropMemcacheCardUser();
        ClearOnceDepositKeys();
    }
    ~CardRulesTest() override
    {
        ClearCheckedCardUser();
        DropMemcacheCardUser();
        ClearOnceDepositKeys();
        // The registration points at the member `cards`, so it is withdrawn before that member is
        // destroyed.
        localdb::UnregisterLocalService<services::ICardParameterService>();
    }

    // The reference points into the fake's own list, so a test can go on changing the type. Once
    // the rules have read the types, the change shows only after the cached list is removed.
    model::TCardType &Type(int code)
    {
        model::TCardType *type = cards.Types.Add();
        type->CardTypeCode = code;
        type->CardTypeName = "卡" + std::to_string(code);
        return *type;
    }
    //! An IC card in use whose server record matches `onCard`.
    std::unique_ptr<model::TCardUser> ServerCard(double balance)
    {
        auto card = std::make_unique<model::TCardUser>();
        card->CardUserNum = 88;
        card->CardUserPrintedNum = "8800001234567";
        card->CardUserStorage = "IC卡";
        card->SetCardUserState(model::MakeState(3, "初始化|启用"));
        card->GetCardBalance()->CardBalanceMoney = balance;
        // The total of 500 and the counts 4 and 2 repeat those of OnCard. Two records built with
        // the same balance therefore agree, and a test breaks just the value it is about.
        card->GetCardBalance()->CardBalanceTotalDeposit = 500;
        card->CardUserConsumeCount = 4;
        card->CardUserDepositCount = 2;
        return card;
    }
    // The chip's side of the comparison, to be paired with ServerCard; number, printed number,
    // total and counts are the same there.
    platform::TIcCardData OnCard(double balance)
    {
        platform::TIcCardData data;
        data.CardUserNum = 88;
        data.PrintedNum = "8800001234567";
        data.Balance = balance;
        data.TotalDeposit = 500;
        data.ConsumeCount = 4;
        data.DepositCount = 2;
        return data;
    }

    testsupport::TScopedHost scopedHost{host};
    FakeCardParameters cards;
};

TEST_F(CardRulesTest, CloudCheckKeepsAMatchingCardForItsNextCheckOnce)
{
    // With no server record there is nothing to compare, and the card passes.
    EXPECT_TRUE(CloudCheckCardUser(nullptr, OnCard(100), prompt));
    EXPECT_TRUE(CloudCheckCardUser(ServerCard(100), OnCard(100), prompt));
    ASSERT_NE(CheckedCardUser(), nullptr);
    EXPECT_EQ(CheckedCardUser()->CardUserNum, 88);

    // The second check of the same card trusts the kept copy: no balance step refuses it.
    EXPECT_TRUE(CloudCheckCardUser(ServerCard(999), OnCard(100), prompt));
    // This line is what shows that the kept copy was used. With equal counts a differing balance
    // passes for this tenant anyway, so the result alone would not tell.
    EXPECT_EQ(log.Count("INFO", "会员卡[88]使用缓存对象,云端不检验;"), 1);
    EXPECT_EQ(CheckedCardUser(), nullptr) << "used once";
}

TEST_F(CardRulesTest, CloudCheckRefusalsShowTheirTextAndForgetTheCard)
{
    struct Case
    {
        const char *name;
        std::function<void(model::TCardUser &, platform::TIcCardData &)> change;
        const char *shown;
    };
    // Each case spoils one matching pair and names the text the cashier must see. A balance
    // difference refuses here when a count on the card is behind the server's, or when the
    // server's balance is negative.
    const Case cases[] = {
        {"Locked", [](model::TCardUser &c, platform::TIcCardData &) { c.CardUserLocked = true; },
         "【云检测】当前消费卡已被中心锁定，不能使用！"},
        {"NotInUse", [](model::TCardUser &c, platform::TIcCardData &) { c.SetCardUserState(model::MakeState(7, "挂失")); },
         "【云检测】当前消费卡状态为[挂失]，不能使用！"},
        {"Replaced", [](model::TCardUser &, platform::TIcCardData &d) { d.PrintedNum = "8800009999999"; },
         "【云检测】当前消费卡(8800009999999)和数据库卡号(8800001234567)不一致，可能已换新卡，不能使用！"},
        {"ElectronicMedium", [](model::TCardUser &c, platform::TIcCardData &) { c.CardUserStorage = "电子卡"; },
         "【云检测】当前系统卡介质不合法，不允许使用！"},
        {"DepositCountBehind",
         [](model::TCardUser &c, platform::TIcCardData &d) {
             // The server holds 120 after two deposits while the card shows 100 after one, so a
             // deposit is missing on the card.
             c.GetCardBalance()->CardBalanceMoney = 120;
             d.DepositCount = 1;
         },
         "【云检测】卡内余额【100.00】和系统余额【120.00】，卡内存款次数【1】和系统存款次数【2】不一致"},
        {"ConsumeCountBehind",
         [](model::TCardUser &c, platform::TIcCardData &d) {
             // The server holds 80 after four payments while the card shows 100 after three:
             // accepting it would let the member spend the missing 20 again.
             c.GetCardBalance()->CardBalanceMoney = 80;
             d.ConsumeCount = 3;
         },
         "【云检测】卡内余额【100.00】和系统余额【80.00】，卡内消费次数【3】和系统消费次数【4】不一致"},
        {"ServerOverdrawn",
         [](model::TCardUser &c, platform::TIcCardData &) { c.GetCardBalance()->CardBalanceMoney = -5; },
         "【云检测】系统余额【-5.00】和卡内余额【100.00】不一致"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto card = ServerCard(100);
        platform::TIcCardData data = OnCard(100);
        c.change(*card, data);
        // A kept copy of card 77 must not stand in for card 88, so the checks run in full. The
        // refusal then has to forget it, although it belongs to another card.
        model::TCardUser other;
        other.CardUserNum = 77;
        StoreCheckedCardUser(other);
        // Has to come before the check, which takes ownership of the card through std::move.
        KeepMemcacheCardUser(*card);
        // The expected message is set before the call, because the check shows it while running.
        prompt.ExpectMessage(c.shown);
        EXPECT_FALSE(CloudCheckCardUser(std::move(card), data, prompt));
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(CheckedCardUser(), nullptr);
        EXPECT_EQ(CachedMemcacheCardUser(88), nullptr) << "the next read goes to the server";
    }
    // The warning of a replaced card masks both printed numbers.
    EXPECT_EQ(log.Count("WARN", "【云检测】当前消费卡(*********9999)和数据库卡号(*********4567)"), 1);
    // Seven refusals ran, yet three warnings name the card by this number.
    EXPECT_EQ(log.Count("WARN", "会员卡编号[88]"), 3);
    for (const std::string &line : log.Lines)
        EXPECT_EQ(line.find("8800009999999"), std::string::npos) << line;

    // A declined tip refuses without a warning.
    auto tipped = ServerCard(100);
    // A tip does not refuse by itself: the cashier is asked, and the answer false is what stops
    // the card.
    tipped->CardUserTips = "挂失待核";
    prompt.ExpectConfirm("【云检测】卡操作提示：[挂失待核]，是否继续？").Answer(false);
    EXPECT_FALSE(CloudCheckCardUser(std::move(tipped), OnCard(100), prompt));
}

TEST_F(CardRulesTest, DifferingBalancesRefuseOnlyForStrictBalanceTenants)
{
    // Builds a new record for each call, as the check takes over the one it is given.
    auto differing = [this] { return ServerCard(120); };
    // 120 on the server against 100 on the card passes here, because both sides count four
    // payments and two deposits.
    EXPECT_TRUE(CloudCheckCardUser(differing(), OnCard(100), prompt)) << "counters not behind";
    EXPECT_NE(CheckedCardUser(), nullptr);

    // The passed check has just kept the card. Without this clearing the next one would use that
    // copy and never compare the balances.
    ClearCheckedCardUser();
    tenants.Set(config::tenantlist::StrictCardBalance, {"4020"});
    // The text ends in a space; in the log the card number follows directly after it.
    prompt.ExpectMessage("【云检测】卡内余额【100.00】和系统余额【120.00】不一致 ");
    EXPECT_FALSE(CloudCheckCardUser(differing(), OnCard(100), prompt));
    EXPECT_EQ(CheckedCardUser(), nullptr);
    EXPECT_EQ(log.Count("WARN", "不一致 会员卡编号[88]"), 1);
}

TEST_F(CardRulesTest, CloudStateCheckOfAReadCard)
{
    // As in the full check, a missing record passes.
    EXPECT_TRUE(CloudCheckCardUserState(nullptr, prompt));
    EXPECT_TRUE(CloudCheckCardUserState(ServerCard(1), prompt));
    auto locked = ServerCard(1);
    locked->CardUserLocked = true;
    // Keeps the card so that the refusal can be seen to drop it; a stale copy would otherwise hide
    // a later unlocking at the centre.
    KeepMemcacheCardUser(*locked);
    prompt.ExpectMessage("【云检测】当前消费卡已被中心锁定，不能使用！");
    EXPECT_FALSE(CloudCheckCardUserState(std::move(locked), prompt));
    EXPECT_EQ(CachedMemcacheCardUser(88), nullptr);
    EXPECT_EQ(log.Count("WARN", "【云检测】当前消费卡已被中心锁定，不能使用！会员卡编号[88]"), 1);
}

TEST_F(CardRulesTest, WhereACardMayBeUsed)
{
    Type(1);
    Type(2).DeliverBranchOnly = true;
    // Applied to branches 3 and 4 only, so the till at branch 5 has to refuse it even for a card
    // that branch 5 issued.
    model::TCardType &eastOnly = Type(3);
    eastOnly.SetAppliedBranchs(std::make_unique<model::TAppliedBranchArray>());
    eastOnly.PeekAppliedBranchs()->Add()->AppliedBranchNum = 3;
    eastOnly.PeekAppliedBranchs()->Add()->AppliedBranchNum = 4;
    // Branches 5 and 7 share one group and branch 8 stands in another, so a card from 7 is taken
    // at 5 and one from 8 is not.
    AddGroup(org.Branches->Groups, "储值卡共享分组", 5, 5, "东区");
    AddGroup(org.Branches->Groups, "储值卡共享分组", 5, 7, "东区");
    AddGroup(org.Branches->Groups, "储值卡共享分组", 8, 8, "西区");
    SellAt(5);

    struct Case
    {
        const char *name;
        int issuingBranch;
        int type;
        bool usable;
    };
    // The first four cases use the unknown type 42, so the branch number decides: 0 and 2000000
    // pass without a known type, 5 and -2 do not. In the others the type is known, and the group,
    // the delivering branch or the applied branches decide.
    const Case cases[] = {
        {"HeadOfficeCardOfUnknownType", 0, 42, true},
        {"UnknownType", 5, 42, false},
        {"BeyondTheBranches", 2000000, 42, true},
        {"WildcardBranchOfOrdinaryTenant", -2, 42, false},
        {"OwnBranch", 5, 1, true},
        {"SharingGroup", 7, 1, true},
        {"OutsideTheGroup", 8, 1, false},
        {"DeliveredHereOnly", 5, 2, true},
        {"DeliveredElsewhere", 7, 2, false},
        {"TypeNotAppliedHere", 5, 3, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsCardUsableInBranch(c.issuingBranch, c.type), c.usable) << c.name;

    // Type 2 is valid only where it was delivered: a card of branch 7 passes at 7, though it was
    // refused at 5 above.
    EXPECT_TRUE(IsCardUsableAtBranch(7, 7, 2)) << "at its own branch";
    // Branch 3 is outside the sharing group of 5, so it is the type's list of applied branches
    // that lets this card in.
    EXPECT_TRUE(IsCardUsableAtBranch(5, 3, 3));
    tenants.Set(config::tenantlist::AnyCardType, {"4020"});
    EXPECT_TRUE(IsCardUsableInBranch(-2, 42));

    // The CRM settings were read and cached by the calls above; without removing them the new text
    // would not be seen.
    host.RemoveCache(cachekey::CrmMemberParam);
    cards.Crm = "{\"cardBranchShare\":true}";
    EXPECT_TRUE(IsCardUsableInBranch(8, 1)) << "shared between all branches";
    // Sharing between all branches overrides the groups and the applied branches. It does not
    // override a type bound to its delivering branch, nor make an unknown type usable.
    EXPECT_TRUE(IsCardUsableInBranch(8, 3));
    EXPECT_FALSE(IsCardUsableInBranch(8, 2)) << "delivered by its own branch only";
    EXPECT_FALSE(IsCardUsableInBranch(8, 42));
}

// Adds an ordinary item line in the normal state. It returns the line so that a test can turn it
// into a cancelled or a coupon line.
model::TPosOrderDetail &Line(model::TPosOrder &order, int item, const std::string &name, std::int64_t grade = 0)
{
    model::TPosOrderDetail *line = order.GetPosOrderDetailArray()->Add();
    line->OrderDetailType = "商品项目";
    line->ItemNum = item;
    line->ItemGradeNum = grade;
    line->OrderDetailItem = name;
    line->SetOrderDetailState(model::MakeState(1, "正常"));
    return *line;
}

TEST_F(CardRulesTest, WhichItemsACardTypePaysFor)
{
    // Item 10 is in category 01 and item 20 in 02; the category rule of type 3 depends on this
    // catalogue.
    model::TPosItemArray catalogue;
    AddItem(catalogue, 10, "10")->ItemCategoryCode = "01";
    AddItem(catalogue, 20, "20")->ItemCategoryCode = "02";
    PutItems(catalogue);
    // Three kinds of scope: 2 pays for the listed items, 3 for the listed categories, 1 for
    // everything except the listed items. Type 2 lists nothing here, which lifts the restriction
    // instead of refusing every item.
    model::TCardType &onlyListed = Type(2);
    onlyListed.ApplyItemType = 2;
    model::TCardType &categories = Type(3);
    categories.ApplyItemType = 3;
    categories.GetPosItemCategories()->Add()->PosItemCategoryCode = "01";
    model::TCardType &allBut = Type(1);
    allBut.ApplyItemType = 1;
    allBut.GetAppliedPosItems()->Add()->ItemNum = 10;

    model::TPosOrder cancelledOnly;
    // Item 10 is excluded by type 1, but a cancelled line is not looked at, so this order passes.
    Line(cancelledOnly, 10, "苹果").SetOrderDetailState(model::MakeState(8, "取消"));
    model::TPosOrder order;
    Line(order, 10, "苹果");
    Line(order, 20, "苹果汁");
    Line(order, 20, "苹果汁");
    // Also names item 10, but it is no item line. Its name must not turn up among the refused
    // ones.
    model::TPosOrderDetail &coupon = Line(order, 10, "券");
    coupon.OrderDetailType = "消费券";

    // Starts with old text to show that the check empties the list itself, so a caller may reuse
    // one string.
    std::string names = "old";
    EXPECT_TRUE(CheckCardTypeItemScope(order, 42, names)) << "unknown type";
    EXPECT_TRUE(CheckCardTypeItemScope(cancelledOnly, 1, names));
    EXPECT_TRUE(CheckCardTypeItemScope(order, 2, names)) << "no listed item: every item";
    EXPECT_EQ(names, "");
    EXPECT_FALSE(CheckCardTypeItemScope(order, 3, names));
    EXPECT_EQ(names, "苹果汁") << "one name for two lines";
    EXPECT_FALSE(CheckCardTypeItemScope(order, 1, names));
    EXPECT_EQ(names, "苹果");
    allBut.GetAppliedPosItems()->Add()->ItemNum = 20;
    // The types are cached after the first check, so the item just added would not count without
    // this.
    host.RemoveCache(cachekey::CardTypes);
    EXPECT_FALSE(CheckCardTypeItemScope(order, 1, names));
    // 苹果 is also the start of 苹果汁. Searching the joined text for a name already listed would lose
    // one of them, so whole names have to be compared.
    EXPECT_EQ(names, "苹果,苹果汁") << "a name inside a longer name is still listed";
}

TEST_F(CardRulesTest, DepositPresentsCreditTheFirstPresentThatApplies)
{
    cards.PresentsStored = true;
    auto present = [this](const std::string &code, double low, double top, double money) -> model::TDepositPresent & {
        model::TDepositPresent *p = cards.Presents.Add();
        p->PresentCode = code;
        p->PresentLow = low;
        p->PresentTop = top;
        p->PresentMoney = money;
        return *p;
    };
    // Overlaps with P2 between 100 and 150. For an amount of 100 both apply and the earlier entry
    // wins; when P1 is ruled out below, P2 takes its place.
    model::TDepositPresent &first = present("P1", 100, 199.99, 20);
    present("P2", 50, 150, 5);
    // Removes both caches before each call so that changes to the presents and to the parameter
    // take effect. It returns the credited total with the code of the present used, empty if there
    // was none.
    auto credit = [&](double amount, const std::string &payment = "现金", const std::string &member = "") {
        host.RemoveCache(cachekey::DepositPresents);
        host.RemoveCache(cachekey::CardParameter);
        std::string code;
        const double result = GetDepositPresentMoney(1, payment, 3, code, member, amount);
        return std::make_pair(result, code);
    };
    EXPECT_EQ(credit(100), std::make_pair(120.0, std::string("P1"))) << "the earlier of two";
    // Slightly under the lower limit of 100 but within the tolerance. The present is a fixed 20,
    // giving 119.9995; a share of 20 percent would give 119.9994.
    EXPECT_DOUBLE_EQ(credit(99.9995).first, 119.9995);
    // A cancelled deposit takes its present back too: -100 and -20 make -120. The parameter set
    // next stops that and leaves -100 with no code.
    EXPECT_DOUBLE_EQ(credit(-100).first, -120);
    cards.Parameter.CancelDepositCanntPresent = true;
    EXPECT_EQ(credit(-100), std::make_pair(-100.0, std::string()));
    // A value below one is a share of the amount, not money: 100 and a tenth of it make 110.
    first.PresentMoney = 0.1;
    EXPECT_DOUBLE_EQ(credit(100).first, 110);

    // One digit for each day, Monday first. Saturday and Sunday are switched off, so P2 applies on
    // 7 and 8 March, and P1 again on Friday 6 March, whose fifth digit is 1.
    first.Week = "1111100";
    now = core::EncodeDateTime(2026, 3, 7, 10, 0, 0, 0); // a Saturday
    EXPECT_EQ(credit(100).second, "P2");
    now = core::EncodeDateTime(2026, 3, 8, 10, 0, 0, 0);
    EXPECT_EQ(credit(100).second, "P2");
    now = core::EncodeDateTime(2026, 3, 6, 10, 0, 0, 0);
    EXPECT_EQ(credit(100).second, "P1");

    // Limits P1 to the online group. WeChat payment belongs to it, while cash does not and falls
    // through to P2.
    first.SetPosPaymentTypeParams(std::make_unique<model::TPosPaymentTypeParamArray>());
    first.PeekPosPaymentTypeParams()->Add()->PaymentTypeName = "第三方在线支付";
    EXPECT_EQ(credit(100, "微信支付").second, "P1");
    EXPECT_EQ(credit(100, "现金").second, "P2");

    first.SetPosPaymentTypeParams(nullptr);
    first.OnceCustomerDeposit = true;
    EXPECT_EQ(credit(100, "现金", "M1").second, "P1");
    AddOnceDepositKey(OnceDepositKey("P1", "M1"));
    EXPECT_EQ(OnceDepositKey("P1", "M1"), "KIVDEPOSIT-4020-P1-M1");
    EXPECT_EQ(credit(100, "现金", "M1").second, "P2") << "once per member";
    // Without a member there is no key to look up, so the once-only rule does not hold the present
    // back.
    EXPECT_EQ(credit(100, "现金", "").second, "P1") << "an unknown member";
    // With the key of M1 the set now holds 502. The next lookup finds it past its limit and
    // empties it, so M1 gets P1 again.
    for (int i = 0; i < 501; ++i)
        AddOnceDepositKey("KIVDEPOSIT-4020-P9-" + std::to_string(i));
    EXPECT_EQ(credit(100, "现金", "M1").second, "P1") << "a set past 500 keys starts empty";
    EXPECT_EQ(OnceDepositKeyCount(), 0u);
    state.Online = false;
    // No key is stored for M2, so being offline is what withholds P1 here; P2 has no such rule and
    // still applies.
    EXPECT_EQ(credit(100, "现金", "M2").second, "P2") << "offline: never to a known member";
}

TEST_F(CardRulesTest, PaymentNamesOfTheOnlineGroup)
{
    EXPECT_TRUE(IsPaymentNameMatch("现金", "现金"));
    EXPECT_TRUE(IsPaymentNameMatch("第三方在线支付", "微信支付"));
    // The configured name comes first and the payment's own name second. A group name on the
    // configured side matches the online names.
    EXPECT_TRUE(IsPaymentNameMatch("银联一码付", "线上结算"));
    EXPECT_FALSE(IsPaymentNameMatch("第三方在线支付", "现金"));
    // Both are online payments, but neither name stands for the group, so they have to be equal to
    // match.
    EXPECT_FALSE(IsPaymentNameMatch("支付宝", "微信支付"));
}

// A basic offer from 100 to 500. The caller gets the entry inside the list, which is also what
// MatchOptionalDeposit returns in `chosen` and changes.
model::TOptionalDepositDTO &Offer(model::TOptionalDepositDTOArray &offers)
{
    model::TOptionalDepositDTO *offer = offers.Add();
    offer->CustomerActionId = "A1";
    offer->Money = 100;
    offer->RightMoney = 500;
    return *offer;
}

TEST_F(CardRulesTest, OptionalDepositOffers)
{
    model::TOptionalDepositDTOArray offers;
    model::TOptionalDepositDTO *chosen = nullptr;
    // Starts as true so that the false expected after the first match must have been written by
    // the call.
    bool mustChoose = true;
    EXPECT_FALSE(MatchOptionalDeposit(offers, "现金", chosen, mustChoose, 100));

    model::TOptionalDepositDTO &offer = Offer(offers);
    offer.PaymentTypes = "现金,在线支付";
    EXPECT_FALSE(MatchOptionalDeposit(offers, "现金", chosen, mustChoose, 50)) << "below the range";
    // Exactly at the lower limit, which belongs to the range. The payment matches through 在线支付 in
    // the list, which stands for the online group; 支付宝 below does not match it.
    EXPECT_TRUE(MatchOptionalDeposit(offers, "线上结算", chosen, mustChoose, 100));
    EXPECT_EQ(chosen, &offer);
    EXPECT_FALSE(mustChoose);
    EXPECT_FALSE(MatchOptionalDeposit(offers, "支付宝", chosen, mustChoose, 100));

    // An empty list of payments means no restriction.
    offer.PaymentTypes.clear();
    offer.DepositGiftOptional = true;
    offer.EnableGiftPoint = true;
    offer.EnableGiftMoney = true;
    // Points and money are both on offer but only one may be taken, so the member has to choose.
    // With two allowed, as set next, there is nothing left to choose.
    offer.DepositGiftNum = 1;
    EXPECT_TRUE(MatchOptionalDeposit(offers, "现金", chosen, mustChoose, 100));
    EXPECT_TRUE(mustChoose);
    offer.DepositGiftNum = 2;
    offer.Proportion = 5;
    EXPECT_TRUE(MatchOptionalDeposit(offers, "现金", chosen, mustChoose, 333.33));
    EXPECT_FALSE(mustChoose);
    // Five percent of 333.33 is 16.6665, rounded to cents as 16.67. The match writes the result
    // into the offer itself.
    EXPECT_DOUBLE_EQ(offer.GiftMoney, 16.67);

    // A coupon gift whose coupons are all sent is withdrawn.
    offer.HasCoupons = true;
    offer.GetCouponDetails()->Add()->CouponName = "满减券";
    offer.CouponReserve = 3;
    offer.CouponSend = 3;
    // The offer still matches with its other gifts; only the coupon part is taken out, and that
    // change stays in the offer.
    EXPECT_TRUE(MatchOptionalDeposit(offers, "现金", chosen, mustChoose, 100));
    EXPECT_FALSE(offer.HasCoupons);
    EXPECT_EQ(offer.PeekCouponDetails()->Count(), 0);
    EXPECT_FALSE(mustChoose);

    // Fewer coupons to choose than offered: the member picks them.
    model::TOptionalDepositDTOArray couponOffers;
    model::TOptionalDepositDTO &coupons = Offer(couponOffers);
    coupons.ActionIncrease = true;
    coupons.HasCoupons = true;
    coupons.GetCouponDetails()->Add();
    coupons.GetCouponDetails()->Add();
    // A reserve of -1 does not count as used up, so these coupons stay on offer.
    coupons.CouponReserve = -1;
    coupons.DepositCouponNum = 1;
    // 9999 is far above the offer's 500 and still matches, with ActionIncrease set.
    EXPECT_TRUE(MatchOptionalDeposit(couponOffers, "现金", chosen, mustChoose, 9999));
    EXPECT_TRUE(mustChoose);
    EXPECT_TRUE(coupons.ChooseCoupons);

    coupons.EnableLottery = true;
    coupons.GiftLottery = 2;
    coupons.EnableGiftMoney = true;
    coupons.GiftMoney = 8;
    coupons.EnableGiftPoint = true;
    coupons.GiftPoint = 30;
    // Turns the matched offer into the request. Gifts that are switched on carry their values
    // over, and the others stay at zero.
    const auto apply = BuildOptionalDepositApply(coupons);
    EXPECT_EQ(apply->CustomerActionId, "A1");
    EXPECT_EQ(apply->GiftLottery, 2);
    EXPECT_DOUBLE_EQ(apply->PresentMoney, 8);
    EXPECT_EQ(apply->PointValue, 30);
    EXPECT_EQ(apply->GrowthValue, 0) << "growth value not switched on";
    ASSERT_NE(apply->PeekCouponList(), nullptr);
    // Both coupons are passed on although only one may be chosen, so this step does not cut the
    // list down to the member's pick.
    EXPECT_EQ(apply->PeekCouponList()->Count(), 2);
}

} // namespace
} // namespace params::testing
