// The card programme documents: card types (full and abbreviated), ladders, card and branch
// card parameters.
#include "DocTestSupport.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "paramdocs/cards/CardTypeXMLSerializable.h"

namespace paramdocstest {
namespace {

using namespace paramdocs;

TEST(CardType, OnlyTheCodeGivesTheDefaultsOfEachReader)
{
    const std::string text = "<r><消费卡类型 编号=\"5\"/></r>";
    auto full = TCardTypeXMLSerializable::Deserialize(text);
    ASSERT_EQ(full->Count(), 1);
    const model::TCardType &type = *full->GetItems(0);
    EXPECT_EQ(type.CardTypeCode, 5);
    EXPECT_TRUE(type.SupportDeposit);
    EXPECT_TRUE(type.SupportPoint);
    EXPECT_TRUE(type.CardTypeEnabled);
    EXPECT_TRUE(type.EnablePosDeliverCard);
    EXPECT_FALSE(type.DeliverBranchOnly);
    EXPECT_DOUBLE_EQ(type.ConsumeDiscount, 1);
    EXPECT_EQ(type.ConsumePriceLevel, 1);
    EXPECT_EQ(type.ApplyItemType, 1);
    ASSERT_TRUE(type.PeekAppliedBranchs());
    EXPECT_EQ(type.PeekAppliedBranchs()->Count(), 0);
    ASSERT_TRUE(type.PeekPosItemCategories());
    EXPECT_EQ(type.PeekPosItemCategories()->Count(), 0);

    auto abbr = TCardTypeAbbrXMLSerializable::Deserialize(text);
    model::TCardType plain;
    plain.CardTypeCode = 5;
    EXPECT_EQ(abbr->GetItems(0)->DumpText(), plain.DumpText());
}

TEST(CardType, ReadsTheStoredDocument)
{
    auto types = TCardTypeXMLSerializable::Deserialize(Fixture("card_types.xml"));
    ASSERT_EQ(types->Count(), 2);
    const model::TCardType &gold = *types->GetItems(0);
    EXPECT_EQ(gold.CardTypeCode, 3);
    EXPECT_EQ(gold.CardTypeName, "金卡");
    EXPECT_EQ(gold.PriceLerel, 2);
    EXPECT_DOUBLE_EQ(gold.Discount, 0.95);
    EXPECT_FALSE(gold.SupportDeposit);
    EXPECT_EQ(gold.VipPointRuleId, 8000000001LL);
    EXPECT_EQ(gold.ApplyItemType, 2);
    EXPECT_EQ(gold.NewField, "");
    ASSERT_EQ(gold.PeekDepositPropList()->Count(), 2);
    EXPECT_DOUBLE_EQ(gold.PeekDepositPropList()->GetItems(1)->High, 1000);
    EXPECT_DOUBLE_EQ(gold.PeekDepositPropList()->GetItems(1)->Prop, 1.5);
    ASSERT_EQ(gold.PeekConsumePropList()->Count(), 1);
    EXPECT_DOUBLE_EQ(gold.PeekConsumePropList()->GetItems(0)->Low, 0);
    ASSERT_EQ(gold.PeekAppliedPosItems()->Count(), 1);
    EXPECT_EQ(gold.PeekAppliedPosItems()->GetItems(0)->ItemNum, 7001);
    const auto &categories = *gold.PeekPosItemCategories();
    ASSERT_EQ(categories.Count(), 3);
    EXPECT_EQ(categories.GetItems(0)->PosItemCategoryCode, "01");
    EXPECT_EQ(categories.GetItems(1)->PosItemCategoryCode, "02");
    EXPECT_EQ(categories.GetItems(2)->PosItemCategoryCode, "03");
    ASSERT_EQ(gold.PeekAppliedBranchs()->Count(), 1);
    EXPECT_EQ(gold.PeekAppliedBranchs()->GetItems(0)->AppliedBranchNum, 7);
    EXPECT_EQ(gold.PeekAppliedBranchs()->GetItems(0)->AppliedBranchName, "七号店");

    auto abbr = TCardTypeAbbrXMLSerializable::Deserialize(Fixture("card_types.xml"));
    ASSERT_EQ(abbr->Count(), 2);
    EXPECT_EQ(abbr->GetItems(0)->CardTypeName, "金卡");
    EXPECT_FALSE(abbr->GetItems(0)->SupportPoint);
    EXPECT_EQ(abbr->GetItems(0)->PeekDepositPropList(), nullptr);
}

TEST(CardType, ACodeThatIsNoIntegerFailsTheList)
{
    for (auto read : {+[](const std::string &t) { TCardTypeXMLSerializable::Deserialize(t); },
                      +[](const std::string &t) { TCardTypeAbbrXMLSerializable::Deserialize(t); }}) {
        EXPECT_EQ(ErrorOf([&] { read("<r><消费卡类型 编号=\"1\"/><消费卡类型><名称>x</名称></消费卡类型></r>"); }),
                  "'' is not a valid integer value");
        EXPECT_EQ(ErrorOf([&] { read("<r><消费卡类型 编号=\"A\"/></r>"); }),
                  "'A' is not a valid integer value");
    }
}

TEST(Ladder, ReadsItsSteps)
{
    auto ladders = TLadderTypeXMLSerializable::Deserialize(
        "<r><Ladder><level>1</level><consumeMoney>100</consumeMoney><discountMoney>5.5</discountMoney>"
        "<ChooseAmount>9</ChooseAmount></Ladder><Ladder><Level>3</Level></Ladder></r>");
    ASSERT_EQ(ladders->Count(), 2);
    EXPECT_EQ(ladders->GetItems(0)->Level, 1);
    EXPECT_DOUBLE_EQ(ladders->GetItems(0)->DiscountMoney, 5.5);
    EXPECT_DOUBLE_EQ(ladders->GetItems(0)->ChooseAmount, 0);
    EXPECT_EQ(ladders->GetItems(1)->Level, 0);
}

TEST(CardParameter, DefaultsAndTheNewInputSwitch)
{
    auto empty = TCardParaXMLSerializable::Deserialize("<消费卡参数/>");
    EXPECT_DOUBLE_EQ(empty->BalanceLimit, 1000);
    EXPECT_DOUBLE_EQ(empty->ConsumeChechRemoteMinMoney, 300);
    EXPECT_DOUBLE_EQ(empty->CardDepositWarningMoney, 5000);
    EXPECT_EQ(empty->DepositSMSMessage,
              "尊敬的客户：您的会员卡(尾号[PrintNum])于[DepositDate]完成一笔存款，金额[DepositMoney]元。");
    EXPECT_EQ(empty->ConsumeSMSMessage,
              "尊敬的客户：您的会员卡(尾号[PrintNum])于[ConsumeDate]完成一笔消费，金额[ConsumeMoney]元。");
    EXPECT_EQ(empty->CardConsumeDiscountType, "身份等级");
    EXPECT_TRUE(empty->DelieverNeedUserInfo);
    EXPECT_TRUE(empty->InputPhoneNeedSmsCheck);
    EXPECT_TRUE(empty->EnableCardPayDiscount);
    EXPECT_TRUE(empty->PosRemindCoupon);
    EXPECT_TRUE(empty->PosRegCustomerDeliverCard);
    EXPECT_FALSE(empty->EnableNewCardInputAndSettle);

    auto settle = TCardParaXMLSerializable::Deserialize("<r><CardSettleUsePhone>0</CardSettleUsePhone></r>");
    EXPECT_FALSE(settle->CardSettleUsePhone);
    EXPECT_TRUE(settle->EnableNewCardInputAndSettle);

    auto stored = TCardParaXMLSerializable::Deserialize(
        "<r><卡内余额限额>2000</卡内余额限额><CardDepositUsePhone>-1</CardDepositUsePhone>"
        "<DownlaodCardUser>-1</DownlaodCardUser><消费微信提醒>-1</消费微信提醒>"
        "<幸运顾客中奖频率>10</幸运顾客中奖频率><存款短信提示格式> 存款[DepositMoney] </存款短信提示格式></r>");
    EXPECT_DOUBLE_EQ(stored->BalanceLimit, 2000);
    EXPECT_TRUE(stored->DepositInputPhone);
    EXPECT_FALSE(stored->DownlaodCardUser);
    EXPECT_TRUE(stored->isConsumeWx);
    EXPECT_EQ(stored->ConsumeWinningRate, 10);
    EXPECT_EQ(stored->DepositSMSMessage, "存款[DepositMoney]");

    EXPECT_EQ(ErrorOf([] { TCardParaXMLSerializable::Deserialize("<r><卡内余额限额/></r>"); }),
              "'' is not a valid floating point value");
}

TEST(BranchCardParameter, StartsAtZero)
{
    auto none = TBranchCardParaXMLSerializable::Deserialize("<r/>");
    EXPECT_EQ(none->DumpText(), model::TBranchCardParam().DumpText());
    auto set = TBranchCardParaXMLSerializable::Deserialize(
        "<分店消费卡参数><终端存款限额>500</终端存款限额><存款必须联机>-1</存款必须联机>"
        "<日结未完成不允许开启新班次>1</日结未完成不允许开启新班次></分店消费卡参数>");
    EXPECT_DOUBLE_EQ(set->DepositTerminalLimit, 500);
    EXPECT_TRUE(set->DepositNeedOnline);
    EXPECT_TRUE(set->PosNeedStockCarry);
}

} // namespace
} // namespace paramdocstest
