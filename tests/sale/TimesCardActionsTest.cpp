// The sale screen's times-card actions on the model: each refused in the four frame modes with
// its own text, return mode first; the exchange behind its right and given the input box's
// times-card code only; the sale given the current order, its screen's errors swallowed.
#include "SaleFixture.h"

#include "params/members/CardScreens.h"
#include "support/CashierTyping.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace sale::testing {
namespace {

//! Card screens recording what the two times-card entries were given.
class TRecordingTimesCardScreens final : public params::ICardScreens
{
public:
    bool ShowExchangeConsumeForm(const params::TCardScreenArgs &args) override
    {
        Codes.push_back(args.PrintedNum);
        return !Cancel;
    }
    bool ShowVipExchangeCardForm(const params::TCardScreenArgs &args) override
    {
        Customers.push_back(args.Order ? args.Order->CustomerId : std::string("<none>"));
        if (Fail)
            throw std::runtime_error("次卡购买失败");
        return true;
    }

    std::vector<std::string> Codes;
    std::vector<std::string> Customers;
    bool Fail = false;
    bool Cancel = false;
};

class TimesCardActionsTest : public SaleTest
{
protected:
    TimesCardActionsTest()
    {
        Model().FocusInputPort = [this] { ++focuses; };
        params::RegisterCardScreens(&screens);
    }
    ~TimesCardActionsTest() override { params::RegisterCardScreens(nullptr); }

    TRecordingTimesCardScreens screens;
    int focuses = 0;
};

TEST_F(TimesCardActionsTest, EachModeRefusesWithItsOwnTextReturnModeFirst)
{
    LogIn({"次卡兑换"});
    Model().ReturnMode = true;
    state.Practice = true;
    Model().StockCheckMode = true;
    Model().LabelPrintMode = true;
    const struct
    {
        const char *Consume;
        const char *Buy;
    } texts[] = {{"退货模式，不允许次卡兑换。", "退货模式，不允许次卡购买。"},
                 {"练习模式，不允许次卡兑换。", "练习模式，不允许次卡购买。"},
                 {"盘点模式，不允许次卡兑换。", "盘点模式，不允许次卡购买。"},
                 {"条码秤模式，不允许次卡兑换。", "条码秤模式，不允许次卡购买。"}};
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        prompt.ExpectMessage(texts[step].Consume);
        Model().ActExchangeCardConsume();
        prompt.ExpectMessage(texts[step].Buy);
        Model().ActBuyExchangeCard();
        if (step == 0)
            Model().ReturnMode = false;
        else if (step == 1)
            state.Practice = false;
        else if (step == 2)
            Model().StockCheckMode = false;
    }
    Model().LabelPrintMode = false;
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(screens.Codes.empty());
    EXPECT_TRUE(screens.Customers.empty());
    EXPECT_EQ(focuses, 8);
}

TEST_F(TimesCardActionsTest, TheExchangeNeedsItsRightAndTakesOnlyATimesCardCode)
{
    LogIn({});
    prompt.ExpectConfirm("当前用户没有[次卡兑换][查询]权限！");
    Model().ActExchangeCardConsume();
    EXPECT_TRUE(screens.Codes.empty());

    LogIn({"次卡兑换"});
    for (const char *input : {" 550000000000001 ", "5500000000000012", "660000000000001", ""}) {
        Model().MutableView().InputText = input;
        Model().ActExchangeCardConsume();
    }
    EXPECT_EQ(screens.Codes, (std::vector<std::string>{"550000000000001", "", "", ""}));
}

// A scanned times card opens the exchange and leaves the input box empty, whether the exchange
// is done or cancelled: the next scan is an item, not the card's number with the item's code
// behind it.
TEST_F(TimesCardActionsTest, AScannedCardLeavesTheBoxEmptyForTheNextScan)
{
    LogIn({"次卡兑换"});
    Model().RunAction = [this](const std::string &name) {
        if (name != "actExchangeCardConsume")
            return false;
        Model().ActExchangeCardConsume();
        return true;
    };
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "done");
        screens.Cancel = cancel;
        testsupport::Type(Model(), "550000000000001");
        ASSERT_FALSE(screens.Codes.empty());
        EXPECT_EQ(screens.Codes.back(), "550000000000001");
        EXPECT_EQ(Model().View().InputText, "");
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(TimesCardActionsTest, TheSaleGetsTheCurrentOrderAndItsErrorsAreSwallowed)
{
    Model().CurrentOrder().CustomerId = "41";
    Model().ActBuyExchangeCard();
    screens.Fail = true;
    Model().ActBuyExchangeCard();
    EXPECT_EQ(screens.Customers, (std::vector<std::string>{"41", "41"}));
    EXPECT_TRUE(prompt.AllAnswered()) << "no message of the failure";
}

} // namespace
} // namespace sale::testing
