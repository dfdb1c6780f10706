// The electronic coupon dialog without its widgets: the platform panels and their defaults,
// the code entry, the coupon rows and their boxes, the item choice of an item coupon on its
// tiles, OK's refusals and the coupons it hands out.
#include "CouponEntryFixture.h"
#include "params/coupons/TicketParams.h"
#include "sale/coupons/CouponInputModel.h"

#include <gmock/gmock.h>

namespace sale::coupons {
namespace {

using testing::CouponEntryTest;

// The settings fields below are copied into the dialog's environment when Dialog() runs, so a test
// sets them before calling it. The scale weight and the authorisation counter are reached through
// the fixture instead, so changes to the weight take effect on a dialog that is already open.
class CouponInputModelTest : public CouponEntryTest
{
protected:
    // Returns a dialog that has already been shown, so its panels and default platform are
    // settled. The dialog keeps a pointer to the fixture's prompt and callbacks that capture the
    // fixture, so it must not outlive the test body.
    std::unique_ptr<TCouponInputModel> Dialog(bool cardDeposit = false, bool hasActiveLines = false)
    {
        TCouponInputEnv env;
        env.Prompt = &prompt;
        env.Verifier = VerifierEnv();
        env.ThirdPartyPlatforms = platforms;
        env.MobileCouponTenant = mobileTenant;
        env.ShortcutsEnabled = shortcuts;
        env.DefaultCouponType = defaultType;
        env.CouponCancelPlatform = cancelPlatform;
        env.IsMeituanRetailAuthWay = [this] {
            ++authAsked;
            return false;
        };
        // The callback ignores its argument and returns the current value of weight; an empty
        // optional plays a weighing that the cashier cancelled.
        env.ReadScaleWeight = [this](double) { return weight; };
        auto dialog = std::make_unique<TCouponInputModel>(std::move(env), cardDeposit, false, hasActiveLines);
        dialog->Show();
        return dialog;
    }
    // Gives each visible panel as caption@left, in the order of Panels() rather than of screen
    // position. That is why 口碑@158 can stand before 美团@83 in an expected list.
    static std::vector<std::string> Visible(const TCouponInputModel &dialog)
    {
        std::vector<std::string> names;
        for (const TCouponPanel &panel : dialog.Panels())
            if (panel.Visible)
                names.push_back(panel.Caption + "@" + std::to_string(panel.Left));
        return names;
    }
    //! An item coupon over the items, mapped to the Meituan type id.
    model::TTicketParam &ItemCouponOver(std::initializer_list<int> itemNums, double amount = 2)
    {
        model::TTicketParam &coupon = ItemCoupon("美团商品券", amount, 0, itemNums);
        PutTickets();
        return coupon;
    }
    // The item's name is its number as text. The returned reference lets a test adjust flags or
    // the name before PutCatalogue() is called.
    model::TPosItem &Priced(int num, double price)
    {
        model::TPosItem *item = calc::testing::AddItem(items, num, std::to_string(num));
        item->ItemRegularPrice = price;
        item->ItemSaleNoStore = true;
        return *item;
    }
    void MeituanItemCode(const std::string &code)
    {
        // Only the ticket type of the plain Meituan answer is replaced. It has to equal the name
        // used in ItemCouponOver(), or the verified code would not lead to the item coupon.
        json coupon = Meituan(code);
        coupon["ticketType"] = "美团商品券";
        Coupons(json::array({coupon}));
    }

    std::string platforms;
    bool mobileTenant = false;
    bool shortcuts = false;
    std::string defaultType;
    std::string cancelPlatform;
    // Adds up over every dialog a test opens; it is not reset between showings.
    int authAsked = 0;
    std::optional<double> weight;
};

TEST_F(CouponInputModelTest, PanelsFollowTheBranchResourceTheModeAndTheDefaults)
{
    struct Case
    {
        const char *name;
        std::string platforms;
        bool mobile;
        bool cardDeposit;
        std::string defaultType;
        std::string cancelPlatform;
        std::vector<std::string> visible;
        std::string platform;
    };
    // Visible panels sit 75 apart from 8, following the order of the resource: 美团,口碑,抖音 gives 83,
    // 158 and 233. The mobile panel keeps its place at 458 when nothing is listed. A card deposit
    // drops 口碑 and 中国移动 and closes the gap, so 快手 in third place moves up to 158.
    const Case cases[] = {
        {"no resource", "", false, false, "", "", {"自动@8"}, "口碑"},
        {"no resource, mobile tenant", "", true, false, "", "", {"自动@8", "中国移动券@458"}, "口碑"},
        {"listed in order", "美团,口碑,抖音", false, false, "", "", {"自动@8", "口碑@158", "美团@83", "抖音@233"}, ""},
        {"the option's platform", "美团,抖音", false, false, "抖音", "", {"自动@8", "美团@83", "抖音@158"}, "抖音V2"},
        {"the option names a hidden panel", "美团", false, false, "快手", "美团", {"自动@8", "美团@83"}, ""},
        {"the sale parameter without the option", "美团,抖音", false, false, "", "抖音V2",
         {"自动@8", "美团@83", "抖音@158"}, "抖音V2"},
        {"card deposit", "口碑,美团,快手", true, true, "口碑", "", {"自动@8", "美团@83", "快手@158"}, ""},
        {"card deposit, the mobile panel listed", "中国移动,美团", false, true, "", "", {"自动@8", "美团@83"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platforms = c.platforms;
        mobileTenant = c.mobile;
        // The option wins over the sale parameter even when it cannot be applied: 快手 is hidden in
        // the fifth case, and the platform stays empty instead of falling back to 美团.
        defaultType = c.defaultType;
        cancelPlatform = c.cancelPlatform;
        const auto dialog = Dialog(c.cardDeposit);
        EXPECT_EQ(Visible(*dialog), c.visible);
        EXPECT_EQ(dialog->Platform(), c.platform);
    }
    // Eight cases open one dialog each. The check has to come before the next Dialog() call below,
    // which would raise the count.
    EXPECT_EQ(authAsked, 8) << "asked once per showing";

    platforms = "美团,抖音,快手";
    mobileTenant = false;
    shortcuts = true;
    const auto dialog = Dialog();
    EXPECT_EQ(Visible(*dialog), (std::vector<std::string>{"自动@8", "美团(F6)@83", "抖音(F7)@158", "快手(F8)@233"}));
    // Keys count from F6 along the listed panels, with 自动 left out, so F7 is the second one, 抖音.
    // Its platform value is 抖音V2, not the caption.
    dialog->FunctionKey(7);
    EXPECT_EQ(dialog->Platform(), "抖音V2");
    EXPECT_EQ(dialog->Tip(), "【请扫描电子券码：】");
    dialog->ClickPanel("pnlAll");
    EXPECT_EQ(dialog->Platform(), "");
}

TEST_F(CouponInputModelTest, WithoutTheResourceCodesVerifyAsKoubeiUntilAPanelIsClicked)
{
    Ticket("口碑券");
    PutTickets();
    Coupons(json::array({{{"code", "KB1"}, {"platform", "口碑"}, {"ticketType", "口碑券"}, {"ticketValue", 20}},
                         Meituan("MT1")}));
    const auto dialog = Dialog();
    dialog->EditText = "KB1";
    EXPECT_EQ(dialog->EnterCode(), TVerifyOutcome::Added);
    EXPECT_EQ(LastTeamType(), "口碑");
    EXPECT_EQ(dialog->EditText, "") << "cleared after a coupon was added";
    EXPECT_EQ(dialog->RowCells(0), (std::vector<std::string>{"", "口碑券", "20.00", "KB1"}));

    // The Meituan panel is not visible without the resource, yet clicking it by name still
    // switches the platform for the next code.
    dialog->ClickPanel("pnlMT");
    // The pad takes its code from the prompt, not from EditText, so the answer must be queued
    // before InputByPad() runs.
    prompt.Expect(testsupport::PromptKind::InputNumberString).Answer("MT1");
    dialog->InputByPad();
    EXPECT_EQ(LastTeamType(), "美团");
    EXPECT_EQ(dialog->State().Rows.size(), 2u);
}

TEST_F(CouponInputModelTest, OkRefusesAndHandsOutCopiesWithTheAnswersValues)
{
    Coupons(json::array({Meituan("MTA"), Meituan("MTB")}));
    const auto dialog = Dialog();
    // No coupon has been entered yet, so OK has nothing to hand out and must say so.
    prompt.ExpectMessage("请选择电子券！");
    EXPECT_FALSE(dialog->Ok());

    dialog->ClickPanel("pnlMT");
    dialog->EditText = "MTA";
    dialog->EnterCode();
    dialog->EditText = "MTB";
    dialog->EnterCode();
    dialog->TickAll();
    ASSERT_TRUE(dialog->Ok());
    auto coupons = dialog->TakeCoupons();
    ASSERT_EQ(coupons->Count(), 2);
    const model::TTicketParam &first = *coupons->GetItems(0);
    EXPECT_EQ(first.TicketName, "美团50元券");
    EXPECT_EQ(first.TicketRefNo, "MTA");
    EXPECT_EQ(first.TicketKind, "美团");
    EXPECT_EQ(first.TicketOrderId, "MTA") << "a Meituan coupon's order id is its code";
    EXPECT_DOUBLE_EQ(first.TicketValue, 50);
    // Looks the parameter up again after the hand-out. Had the dialog written the code and the
    // value of 50 into the shared parameter instead of a copy, they would show here and leak into
    // later sales.
    const auto cached = params::FindTicketParamByName("美团50元券");
    EXPECT_EQ(cached->TicketRefNo, "");
    EXPECT_DOUBLE_EQ(cached->TicketValue, 0) << "the cached parameter keeps its own value";
    // Without an item coupon the chosen lines come back as an empty list, not as null.
    EXPECT_EQ(dialog->TakeChosenLines()->Count(), 0);
}

TEST_F(CouponInputModelTest, CardDepositTakesOneStoredValueCoupon)
{
    json deposit = Meituan("MTD");
    deposit["ticketType"] = "储值券";
    Coupons(json::array({deposit, Meituan("MTE"), Douyin("DYP", json::array({Detail("P", 7, 1)}))}));
    platforms = "美团,抖音";
    const auto dialog = Dialog(true);
    dialog->ClickPanel("pnlNM");
    dialog->EditText = "DYP";
    // The refusal comes while the code is entered, so DYP leaves no row behind and MTE becomes row
    // 0.
    prompt.ExpectMessage("抖音提货券不支持卡存款功能！");
    EXPECT_EQ(dialog->EnterCode(), TVerifyOutcome::Refused);

    dialog->ClickPanel("pnlMT");
    dialog->EditText = "MTE";
    dialog->EnterCode();
    prompt.ExpectMessage("只有会员卡储值券,才能POS存款使用");
    EXPECT_FALSE(dialog->Ok());
    dialog->EditText = "MTD";
    dialog->EnterCode();
    dialog->TickAll();
    // Both rows are ticked and MTE is still not a stored value coupon, but the message is about
    // the number of coupons: that check comes first.
    prompt.ExpectMessage("会员储值只能使用一张电子券！");
    EXPECT_FALSE(dialog->Ok());
    // Unticking row 0 removes MTE and leaves MTD, the one coupon a deposit accepts.
    dialog->ClickCheckBox(0, false);
    ASSERT_TRUE(dialog->Ok());
    EXPECT_EQ(dialog->TakeCoupons()->GetItems(0)->TicketCategory, "会员卡储值券");
}

TEST_F(CouponInputModelTest, TimesCouponRowsOfPickUpCouponsCannotBeUnticked)
{
    Coupons(json::array({Douyin("DY7", json::array({Detail("T7", 7, 2)})),
                         Douyin("DY3", json::array({Detail("T3", 3, 2)}))}));
    platforms = "抖音";
    const auto dialog = Dialog();
    dialog->ClickPanel("pnlNM");
    dialog->EditText = "DY7";
    dialog->EnterCode();
    dialog->EditText = "DY3";
    dialog->EnterCode();
    // Each detail has a count of 2 and yields two rows, so rows 0 and 1 belong to DY7 and rows 2
    // and 3 to DY3. The clicks below rely on this order.
    ASSERT_EQ(dialog->State().Rows.size(), 4u);
    // The untick is ignored without a prompt and the row stays ticked, while the same click on a
    // DY3 row works.
    dialog->ClickCheckBox(0, false);
    EXPECT_TRUE(dialog->State().Rows[0].Ticked);
    dialog->ClickCheckBox(2, true);
    dialog->ClickCheckBox(2, false);
    EXPECT_FALSE(dialog->State().Rows[2].Ticked);
    dialog->ClickRow(3);
    EXPECT_TRUE(dialog->State().Rows[3].Ticked) << "a row click toggles a times coupon";
    dialog->ClickRow(3);
    EXPECT_FALSE(dialog->State().Rows[3].Ticked);
    EXPECT_EQ(dialog->RowCells(0)[3], "") << "no code shown for Douyin rows";
}

TEST_F(CouponInputModelTest, AnItemCouponChoosesItsOnlyItemAtOnceOnAnOrderWithoutLines)
{
    Priced(501, 6);
    PutCatalogue();
    ItemCouponOver({501}, 2);
    MeituanItemCode("MTI");
    const auto dialog = Dialog();
    dialog->ClickPanel("pnlMT");
    dialog->EditText = "MTI";
    dialog->EnterCode();
    ASSERT_NE(dialog->CurrentItemCoupon(), nullptr);
    EXPECT_EQ(dialog->CurrentItemCoupon()->TicketRefNo, "MTI");
    ASSERT_EQ(dialog->ChosenLines().Count(), 1);
    // The quantity is the coupon's own amount of 2, taken without asking the cashier. The line
    // carries the coupon code as its lot number, which ties it to its coupon.
    EXPECT_DOUBLE_EQ(dialog->ChosenLines().GetItems(0)->OrderDetailAmount, 2);
    EXPECT_EQ(dialog->ChosenLines().GetItems(0)->OrderDetailLotNumber, "MTI");
    ASSERT_EQ(dialog->Tiles().size(), 1u);
    EXPECT_EQ(dialog->TileText(0).Chosen, "已选2.000");
    EXPECT_EQ(dialog->TileText(0).Price, "6.00/个");
    // The label counts chosen items, not pieces: one item with a quantity of 2 reads 1.
    EXPECT_EQ(dialog->ChosenLabel(), "已选择商品[1]数量");

    // A chosen tile clicked again gives its line back; clicked once more it asks anew.
    dialog->ClickTile(0);
    EXPECT_EQ(dialog->ChosenLines().Count(), 0);
    // Three is more than the coupon's two, and the tile accepts it. The limit is only raised at
    // OK, as a question, and answering no keeps the dialog from finishing.
    prompt.Expect(testsupport::PromptKind::InputNumber).Answer(3.0);
    dialog->ClickTile(0);
    ASSERT_EQ(dialog->ChosenLines().Count(), 1);
    EXPECT_DOUBLE_EQ(dialog->ChosenLines().GetItems(0)->OrderDetailAmount, 3);

    dialog->TickAll();
    prompt.ExpectConfirm("消费券[美团商品券]兑换商品数量[3.000]超过商品券最大数量[2.000]，是否继续录入操作？").Answer(false);
    EXPECT_FALSE(dialog->Ok());

    // Unticking a coupon with chosen items asks first, then gives them back.
    prompt.ExpectConfirm("消费券已指定商品,确认需要取消勾选的消费券？").Answer(true);
    dialog->ClickCheckBox(0, false);
    EXPECT_FALSE(dialog->State().Rows[0].Ticked);
    EXPECT_EQ(dialog->ChosenLines().Count(), 0);
    EXPECT_EQ(dialog->ChosenLabel(), "请选择商品[0]数量");
    // Giving a line back through its tile keeps the tile, whereas unticking the coupon takes its
    // tiles away too.
    EXPECT_TRUE(dialog->Tiles().empty());
}

TEST_F(CouponInputModelTest, OnAnOrderWithLinesTilesWaitForTheCashier)
{
    Priced(601, 6);
    model::TPosItem &weighed = Priced(602, 20);
    weighed.ItemWeightFlag = true;
    weighed.ItemName = "散装称重大米特别长的名字";
    Priced(603, 5).ItemSaleCeaseFlag = true;
    PutCatalogue();
    ItemCouponOver({601, 602, 603}, 1);
    MeituanItemCode("MTW");
    // The second argument says the order already has lines, which turns off the automatic choice,
    // so entering the code adds no line.
    const auto dialog = Dialog(false, true);
    dialog->ClickPanel("pnlMT");
    dialog->EditText = "MTW";
    dialog->EnterCode();
    EXPECT_EQ(dialog->ChosenLines().Count(), 0);
    ASSERT_EQ(dialog->Tiles().size(), 2u) << "the stopped item has no tile";
    EXPECT_EQ(dialog->TileColumns(), 2);
    // The weighing mark counts as part of the name. Each line holds ten columns with a Chinese
    // character taking two: [称重]散装 is 2 + 8, and the next two lines have five characters each.
    EXPECT_EQ(dialog->TileText(1).NameLines,
              (std::vector<std::string>{"[称重]散装", "称重大米特", "别长的名字"}));

    // A weighed item takes its quantity from the scale instead of the number prompt, rounded to
    // three decimals: 1.2346 becomes 1.235 on both the line and the tile.
    weight = 1.2346;
    dialog->ClickTile(1);
    ASSERT_EQ(dialog->ChosenLines().Count(), 1);
    EXPECT_DOUBLE_EQ(dialog->ChosenLines().GetItems(0)->OrderDetailAmount, 1.235);
    EXPECT_DOUBLE_EQ(dialog->Tiles()[1].Quantity, 1.235);

    // Two clicks are needed from here: the first only returns the line chosen above, and the
    // second reaches the scale and gets no weight.
    weight.reset();
    dialog->ClickTile(1);
    EXPECT_EQ(dialog->ChosenLines().Count(), 0) << "a chosen tile gives its line back first";
    dialog->ClickTile(1);
    EXPECT_FALSE(dialog->Tiles()[1].Chosen) << "a cancelled weighing leaves the tile unchosen";
}

} // namespace
} // namespace sale::coupons
