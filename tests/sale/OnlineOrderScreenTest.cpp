// The online-order screen's om against the tenant server's platform: the tabs and their
// queries, the find by input, the list rows in the screen's markup, the order view with its
// difference texts and pay code, the item rows, the pending load, the column layout's central
// copy and leaving.
#include "OnlineOrderFixture.h"
#include "config/TenantLists.h"

#include <gmock/gmock.h>

namespace sale::testing {
namespace {

using nlohmann::json;
using online::EOnlineColour;
using online::TOnlineOrderScreenEnv;
using online::TOnlineOrderScreenModel;
using testsupport::PromptKind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class OnlineOrderScreenTest : public OnlineOrderTest
{
protected:
    // Builds and shows the model on the first call; later calls return the same one and ignore
    // loadPending. Showing already queries the platform, so orders must be put in place before the
    // first call. Tests that need a changed environment build their own model instead.
    TOnlineOrderScreenModel &Screen(bool loadPending = false)
    {
        if (!screen) {
            screen = std::make_unique<TOnlineOrderScreenModel>(ScreenEnv(), loadPending);
            screen->Show();
        }
        return *screen;
    }
    // Held in the derived class, so it is destroyed before the fixture members its environment
    // points to.
    std::unique_ptr<TOnlineOrderScreenModel> screen;
};

TEST_F(OnlineOrderScreenTest, AllTabQueriesOncePerShowingAndAnEmptyFindForcesANewQuery)
{
    PutOrders(json::array({OmsOrder("A1", "N10000001")}));
    TOnlineOrderScreenModel &om = Screen();
    EXPECT_EQ(reminderStops, 1);
    EXPECT_EQ(om.Tab, 1);
    // The clicks go 0, 2, 0. The return to tab 0 is served from the list already read, which is
    // why three queries are counted and not four.
    om.ClickTab(0);
    om.ClickTab(2);
    EXPECT_TRUE(om.BottomVisible);
    om.ClickTab(0);
    EXPECT_EQ(Queries(), 3u) << "待发货 at the showing, 全部 once, 待自提 once";
    EXPECT_FALSE(QueryAt(1).contains("state"));
    EXPECT_EQ(QueryAt(2)["state"], "1");
    ASSERT_EQ(om.ListRows.size(), 1u);
    // An empty find on tab 0 drops the kept list and asks again, with 72 hours and 200 per page,
    // where a find by order number asks for 50.
    om.Find("");
    EXPECT_EQ(Queries(), 4u);
    EXPECT_EQ(LastQuery()["hour"], 72);
    EXPECT_EQ(LastQuery()["per_page"], 200);
}

// The tab marked at the showing lists its orders at once: a delivery order waiting to be sent is
// on the screen without a tap; a screen opened on a scanned code shows that code's orders only.
TEST_F(OnlineOrderScreenTest, TheMarkedTabListsItsOrdersWhenTheScreenShows)
{
    json delivery = OmsOrder("D1", "N20000001");
    delivery["shipping_type"] = 3;
    delivery["status"] = 13;
    PutOrders(json::array({delivery}));
    TOnlineOrderScreenModel &om = Screen();
    EXPECT_EQ(om.MarkedTab, 1);
    // One query means that the showing lists the orders but does not read any of them by id.
    ASSERT_EQ(Queries(), 1u);
    EXPECT_EQ(LastQuery()["state"], "2");
    EXPECT_EQ(LastQuery()["hour"], 72);
    ASSERT_EQ(om.ListRows.size(), 1u);
    // A list row holds an index into Shown, not the order itself, so an order is reached through
    // both; the cast is needed because that index is signed.
    EXPECT_EQ(om.Shown[static_cast<std::size_t>(om.ListRows[0].Order)].Id, "D1");

    TOnlineOrderScreenModel scanned(ScreenEnv(), false);
    // The list must be handed over before Show, which then skips the tab's listing. The journal is
    // shared with the first screen, so its count goes from 1 to 2.
    scanned.OpenWithList(om.Shown);
    scanned.Show();
    EXPECT_EQ(Queries(), 2u) << "only the scanned list's first order is read";
    EXPECT_EQ(scanned.ListRows.size(), 1u);
}

TEST_F(OnlineOrderScreenTest, ShippedTabsListTheLatestShippedFirst)
{
    json early = OmsOrder("E1", "N10000001");
    early["status"] = 23;
    early["shipping_type"] = 3;
    // Both shipping times lie within the 24 hours before 10:30. The earlier one is stored first,
    // so L1 on top shows that the rows are sorted and not merely in platform order.
    early["shipped_time"] = "2026-03-02 08:00:00";
    json late = early;
    late["id"] = "L1";
    late["display_order_id"] = "N10000002";
    late["shipped_time"] = "2026-03-02 10:00:00";
    PutOrders(json::array({early, late}));
    TOnlineOrderScreenModel &om = Screen();
    om.ClickTab(3);
    EXPECT_EQ(LastQuery()["state"], "4");
    EXPECT_EQ(LastQuery()["hour"], 24);
    ASSERT_EQ(om.ListRows.size(), 2u);
    EXPECT_EQ(om.Shown[static_cast<std::size_t>(om.ListRows[0].Order)].Id, "L1");
    EXPECT_TRUE(om.ListRows[0].HandedOut);
}

TEST_F(OnlineOrderScreenTest, ListRowsInTheScreensMarkup)
{
    json tagged = OmsOrder("A1", "N10000001");
    // The second line of Document depends on these fields: A1 shows its sequence number, the
    // presale mark and the packed text, while B2 has none of them and shows the platform's name.
    tagged["seq"] = "12";
    tagged["presale"] = true;
    tagged["send_delivery_notice_record"] = true;
    // The title reaches the Memo cell. Its tags look just like the screen's own markup, so they
    // test that platform text is kept apart from it.
    tagged["title"] = "<B>x</B>";
    json plain = OmsOrder("B2", "N10000002");
    plain["presale"] = false;
    PutOrders(json::array({tagged, plain}));
    TOnlineOrderScreenModel &om = Screen();
    om.ClickTab(2);
    ASSERT_EQ(om.ListRows.size(), 2u);
    EXPECT_EQ(om.ListRows[0].Document, "N10000001<BR><B>#12</B>    <B>预售</B>    打包完成");
    EXPECT_EQ(om.ListRows[1].Document, "N10000002<BR>美团");
    EXPECT_EQ(om.ListRows[0].Customer, "李四<BR>13812345678");
    EXPECT_EQ(om.ListRows[0].DateMoney, "2026-03-02 09:00:00<BR>12.50");
    // The platform's own text is drawn as it is, its tags included.
    EXPECT_EQ(online::OnlineMarkupToPlain(om.ListRows[0].Memo), "<B>x</B>");
    // In HTML the title's tags must not become real ones, while the bold marks the screen adds
    // itself do, as the next check shows.
    EXPECT_THAT(online::OnlineMarkupToHtml(om.ListRows[0].Memo), Not(HasSubstr("<b>")));
    EXPECT_EQ(online::OnlineMarkupToHtml(om.ListRows[0].Document),
              "N10000001<br><b>#12</b>    <b>预售</b>    打包完成");

    // This filter keeps the orders whose packing notice has not been sent, so A1 drops out and B2
    // stays.
    om.SetDeliveryNoticeOnly(true);
    EXPECT_EQ(om.ListRows.size(), 1u) << "packed orders left out";
    om.SetDeliveryNoticeOnly(false);
    om.SetNotPresaleOnly(true);
    ASSERT_EQ(om.ListRows.size(), 1u);
    // Rows are numbered after filtering: B2, second in the full list, is number 1 when it stands
    // alone.
    EXPECT_EQ(om.ListRows[0].Number, "1");
}

TEST_F(OnlineOrderScreenTest, FindByInputOnTheTabs)
{
    json pickup = OmsOrder("P1", "N10000001");
    pickup["print_id"] = "12345";
    json delivery = OmsOrder("D1", "N20000001");
    delivery["shipping_type"] = 3;
    delivery["status"] = 13;
    PutOrders(json::array({pickup, delivery}));
    TOnlineOrderScreenModel &om = Screen();
    // Taken after the showing, so the check below sees only queries the refused find might have
    // sent.
    const std::size_t shown = Queries();

    prompt.Expect(PromptKind::SystemBox, "请输入完整的取货订单号！").WithCaption("提示");
    // On tab 1 the short print code is refused, and Find returns the input unchanged; once a code
    // is accepted, as on tab 2 below, it returns an empty text.
    EXPECT_EQ(om.Find("12345"), "12345");
    EXPECT_EQ(Queries(), shown) << "refused before any query";

    om.ClickTab(2);
    EXPECT_EQ(om.Find("12345"), "");
    // The single order found is then opened by a read by id, so LastQuery would see that read
    // instead of the search.
    EXPECT_EQ(LastListQuery()["print_id"], "12345");
    EXPECT_EQ(om.MarkedTab, 0) << "the 全部 tab is marked";
    // MarkedTab and Tab part here: 全部 is marked, but Tab stays at 2, the tab the search was made
    // from.
    EXPECT_EQ(om.Tab, 2);
    EXPECT_TRUE(om.OpenedByScan);
    ASSERT_TRUE(om.Order);
    EXPECT_EQ(om.Order->Id, "P1");

    om.ClickTab(0);
    om.Find("13812345678");
    EXPECT_EQ(om.ListRows.size(), 2u) << "a phone keeps the delivery order";
    // With two hits no order counts as opened by scan, and the flag left from the earlier find is
    // cleared.
    EXPECT_FALSE(om.OpenedByScan);

    // An empty text makes FindByPad ask for the code. The answer has the form of an order number,
    // hence the 336 hours below.
    prompt.Expect(PromptKind::InputNumberString, "请输入完整的取货码").Answer("N20000001");
    om.FindByPad("");
    EXPECT_EQ(LastListQuery()["hour"], 336);
}

TEST_F(OnlineOrderScreenTest, OrderViewWithDifferenceMaskedNumberAndButtons)
{
    json order = OmsOrder("A1", "ABC123456789");
    order["more_refund_less_pay"] = true;
    order["more_refund_less_pay_state"] = "in_progress";
    order["refund_status"] = 7;
    // Both items carry a difference of 1.25, which gives the 2.50 in the header, the fully
    // refunded second item included. The spec_name "null" is text and must be treated as no
    // specification.
    order["order_items"] = json::array(
        {{{"id", 1}, {"kiv_item_id", "11"}, {"num", 2}, {"title", "苹果"}, {"spec_name", "null"},
          {"total_kiv_num", 1.5}, {"total_weight", 1.6}, {"total_fee", 10}, {"more_refund_less_pay", true},
          {"weight_diff_money", 1.25}},
         {{"id", 2}, {"kiv_item_id", "x"}, {"num", 1}, {"refunded_num", 1}, {"title", "梨"},
          {"spec_name", "500g"}, {"extra_service", "切块"}, {"total_kiv_num", 1}, {"total_fee", 3},
          {"weight_diff_money", 1.25}}});
    PutOrders(json::array({order}));
    // Item 11 is sold by weight in kg, so its row shows the total_weight of 1.6 as "1.60/kg" and
    // not the 1.5 of total_kiv_num. The second item's id "x" is no number and matches no till
    // item.
    auto weighed = std::make_shared<model::TPosItem>();
    weighed->ItemNum = 11;
    weighed->ItemWeightFlag = true;
    weighed->ItemUnit = "kg";
    items[11] = weighed;

    TOnlineOrderScreenEnv screenEnv = ScreenEnv();
    screenEnv.FetchOrderOnlyScanConsume = true;
    TOnlineOrderScreenModel om(std::move(screenEnv), false);
    om.Show();
    ASSERT_TRUE(om.ShowOrder("A1", 58));
    const online::TOnlineOrderHeader &h = om.Header;
    // The last six of the twelve characters are replaced by stars.
    EXPECT_EQ(h.OrderNo, "ABC123******");
    EXPECT_EQ(h.TotalMoney, "12.50(待补￥2.50)");
    EXPECT_EQ(h.TotalColour, EOnlineColour::Red);
    // The text joins the order's status with its refund state, here 7; the same 7 takes the tick
    // box from the first item below.
    EXPECT_EQ(h.State, "待核销(申请退款中)");
    EXPECT_TRUE(h.MoreRefundVisible);
    EXPECT_FALSE(h.PaymentVisible);
    EXPECT_TRUE(h.EmployeeEnabled);
    EXPECT_TRUE(h.PackVisible);
    EXPECT_EQ(h.Address, "") << "a pick-up order has no address";

    ASSERT_EQ(om.ItemRows.size(), 2u);
    const online::TOnlineItemRow &first = om.ItemRows[0];
    EXPECT_EQ(first.OnlineQuantity, "2");
    EXPECT_EQ(first.Quantity, "1.60/kg");
    // The difference is added to the money only on the item that has more_refund_less_pay set.
    EXPECT_EQ(first.Money, "10.00<BR>(退补1.25)");
    EXPECT_EQ(first.Colour, EOnlineColour::Blue);
    EXPECT_FALSE(first.HasTickBox) << "refund state 7 allows no tick box";
    const online::TOnlineItemRow &second = om.ItemRows[1];
    EXPECT_EQ(second.Title, "【全部退款】梨");
    // One ordered less one refunded gives 0; specification and extra service follow, each behind "
    // *".
    EXPECT_EQ(second.OnlineQuantity, "0 *500g *切块");
    EXPECT_EQ(second.Colour, EOnlineColour::Red);
    // A difference is due, but the share_code is the text "null", so the customer screen is only
    // cleared and no pay code appears.
    EXPECT_THAT(customer.Calls, ElementsAre("empty"));
}

TEST_F(OnlineOrderScreenTest, TickBoxesOnlyForDueItemsOfMarkedPickupOrders)
{
    json order = OmsOrder("A1", "me1000001");
    // The clock stands at 2 March, so the second item, due on 3 March, gets no box. The first was
    // already received, so its box is there and ticked.
    order["order_items"] = json::array(
        {{{"id", 1}, {"kiv_item_id", "11"}, {"num", 1}, {"received", true}},
         {{"id", 2}, {"kiv_item_id", "11"}, {"num", 1}, {"presale", true}, {"fetch_goods_time", "2026-03-03 00:00:00"}},
         {{"id", 3}, {"kiv_item_id", "11"}, {"num", 1}, {"presale", true}}});
    PutOrders(json::array({order}));
    // All three rows find this one till item, so a missing box comes from the presale rules and
    // not from an unknown item.
    items[11] = std::make_shared<model::TPosItem>();
    TOnlineOrderScreenModel &om = Screen();
    ASSERT_TRUE(om.ShowOrder("A1", 58));
    ASSERT_EQ(om.ItemRows.size(), 3u);
    EXPECT_TRUE(om.ItemRows[0].HasTickBox);
    EXPECT_TRUE(om.ItemRows[0].Ticked);
    EXPECT_FALSE(om.ItemRows[1].HasTickBox) << "presale, not due before tomorrow";
    EXPECT_FALSE(om.ItemRows[2].HasTickBox) << "presale without a date";
}

TEST_F(OnlineOrderScreenTest, PayCodeOnlyFromAPicture)
{
    json order = OmsOrder("A1", "N10000001");
    order["share_code"] = "https://pay.example/qr.png";
    order["order_items"] = json::array({{{"id", 1}, {"num", 1}, {"weight_diff_money", 2.5}}});
    PutOrders(json::array({order}));
    TOnlineOrderScreenModel &om = Screen();

    // The fetch itself succeeds here but brings a web page. The content decides, not the result of
    // the fetch: no code is shown and the fetched file is gone afterwards.
    files["https://pay.example/qr.png"] = "<html>login</html>";
    ASSERT_TRUE(om.ShowOrder("A1", 58));
    EXPECT_FALSE(om.QrShown);
    EXPECT_THAT(customer.Calls, ElementsAre("empty"));
    EXPECT_FALSE(std::filesystem::exists(programDir / online::kOnlineOrderQrFile));

    // The same address now gives the eight bytes of the PNG signature followed by filler, which is
    // enough to be taken as a picture.
    files["https://pay.example/qr.png"] = std::string("\x89PNG\r\n\x1a\n", 8) + "data";
    ASSERT_TRUE(om.ShowOrder("A1", 58));
    EXPECT_TRUE(om.QrShown);
    // The second showing adds only the pay code, with no clearing before it; the amount is the
    // item's difference of 2.5.
    EXPECT_THAT(customer.Calls, ElementsAre("empty", "qr 2.50"));
    EXPECT_EQ(customer.File, (programDir / online::kOnlineOrderQrFile).string());

    // Leaving an order not yet written off asks first; the pay code is taken down.
    prompt.ExpectConfirm("当前订单未核销，是否继续退出?").Answer(false);
    // Declining keeps the screen open, and the next attempt to leave asks again.
    EXPECT_FALSE(om.Leave());
    prompt.ExpectConfirm("当前订单未核销，是否继续退出?").Answer(true);
    EXPECT_TRUE(om.Leave());
    EXPECT_EQ(customer.Calls.back(), "empty");
}

TEST_F(OnlineOrderScreenTest, LeavingAWrittenOffOrderAsksNothing)
{
    json order = OmsOrder("A1", "N10000001");
    order["status"] = 28;
    PutOrders(json::array({order}));
    TOnlineOrderScreenModel &om = Screen();
    // The number of prompts so far is the baseline, so the last check proves that neither opening
    // nor leaving the order asked anything.
    const std::size_t shown = prompt.Shown().size();
    ASSERT_TRUE(om.ShowOrder("A1", 58));
    EXPECT_EQ(om.Header.State, "已核销");
    EXPECT_TRUE(om.Leave());
    EXPECT_EQ(prompt.Shown().size(), shown);
}

TEST_F(OnlineOrderScreenTest, PendingLoadClearsTheNewOrderMarkOnceWithVoice)
{
    json delivery = OmsOrder("D1", "N20000001");
    delivery["shipping_type"] = 3;
    delivery["status"] = 13;
    PutOrders(json::array({delivery}));
    TOnlineOrderScreenEnv screenEnv = ScreenEnv();
    // Voice is switched on because the clearing of the new-order mark is tested together with the
    // pending load, which the true passed to the constructor asks for.
    screenEnv.VoiceEnable = 1;
    TOnlineOrderScreenModel om(std::move(screenEnv), true);
    om.Show();
    EXPECT_EQ(clearOrders, 1);
    EXPECT_EQ(countResets, 1);
    // The pending load also opens the order by id, so the listing is looked up past that read.
    EXPECT_EQ(LastListQuery()["state"], "2");
    ASSERT_TRUE(om.Order);
    EXPECT_EQ(om.Order->Id, "D1");

    TOnlineOrderScreenEnv failing = ScreenEnv();
    failing.VoiceEnable = 1;
    // The exception must stay inside Show: the list still has to fill when the mark cannot be
    // cleared.
    failing.ClearOrder = [] { throw core::Exception("断网"); };
    TOnlineOrderScreenModel second(std::move(failing), true);
    second.Show();
    EXPECT_EQ(second.ListRows.size(), 1u) << "a failed clear is only logged";
}

TEST_F(OnlineOrderScreenTest, ColumnLayoutGoesToTheCentreOnlyWhereAllowed)
{
    const config::TTenantLists tenantLists;
    // The first call is the allowed case, and each of the others changes one thing: a book that
    // the tenant lists exclude, the flag turned off, and 5 in place of 99.
    EXPECT_TRUE(online::OnlineLayoutGoesToCentre(99, true, tenantLists, "1234"));
    EXPECT_FALSE(online::OnlineLayoutGoesToCentre(99, true, tenantLists, "4277"));
    EXPECT_FALSE(online::OnlineLayoutGoesToCentre(99, false, tenantLists, "1234"));
    EXPECT_FALSE(online::OnlineLayoutGoesToCentre(5, true, tenantLists, "1234"));

    auto style = std::make_shared<model::TTouchFormStyle>();
    int saved = 0;
    TOnlineOrderScreenEnv screenEnv = ScreenEnv();
    screenEnv.TouchFormStyle = [style] { return style; };
    // Stands in for the user's column dialog: it widens column 1 to 120 and returns true, meaning
    // the change was accepted.
    screenEnv.EditGridColumnSettings = [](model::TGridCustomSetting &setting) {
        setting.GetColSettings()->GetItems(1)->ColWidth = 120;
        return true;
    };
    screenEnv.SaveLayoutLocally = [&saved](const model::TTouchFormStyle &) { ++saved; };
    screenEnv.SaveLayoutCentrally = [] { return true; };
    // The central save is allowed but fails, so the message must report the local success and
    // carry the exception's text.
    screenEnv.SendLayoutToCentre = [](const model::TTouchFormStyle &) { throw core::Exception("超时"); };
    TOnlineOrderScreenModel om(std::move(screenEnv), false);
    // The grid setting is already there after construction; this test never calls Show.
    EXPECT_EQ(om.GridSetting->GridName, "asgOnlineOrder");
    prompt.Expect(PromptKind::SystemBox, "本地数据库保存成功，但中心数据库保存失败：超时").WithCaption("错误");
    om.CustomiseColumns();
    // The local save ran once and is kept although the central one failed.
    EXPECT_EQ(saved, 1);
    ASSERT_TRUE(style->PeekOmsOrderGridSetting());
    // The new width must be in both places: the shared style, which is what gets saved, and the
    // grid setting the open screen draws from.
    EXPECT_EQ(style->PeekOmsOrderGridSetting()->PeekColSettings()->GetItems(1)->ColWidth, 120);
    EXPECT_EQ(om.GridSetting->PeekColSettings()->GetItems(1)->ColWidth, 120);
}

} // namespace
} // namespace sale::testing
