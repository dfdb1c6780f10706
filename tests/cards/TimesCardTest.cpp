// The times cards at the till over the settling till's template database (book 1001, branch 7,
// the open shift of 2024-03-01) and the tenant server's times-card routes on loopback: the
// card read and its checks, the goods chosen and the settled exchange with its voucher.
#include "FaultTable.h"
#include "OkPrompt.h"
#include "TimesCardFixture.h"
#include "UiTestApp.h"
#include "calc/coupons/CouponItemLines.h"
#include "cards/timescard/TimesCardConsumptionModel.h"
#include "cards/timescard/TimesCardInput.h"
#include "cards/timescard/TimesCardPurchaseModel.h"
#include "cards/timescard/TimesCardViews.h"
#include "services/json/JsonValueForms.h"
#include "checkout/settle/SettlementCommit.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/ExchangeCardLedger.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/runtime/CloneOf.h"
#include "reports/cards/ExchangeCardVoucher.h"
#include "reports/engine/TextExport.h"
#include "reports/templates/ReportPrinting.h"
#include "services/rpc/MemberRpcService.h"
#include "localdb/cards/LocalCardUserService.h"
#include "params/lines/OrderLines.h"
#include "params/money/MoneyClosing.h"
#include "params/money/CompletionShift.h"
#include "params/money/MoneyJournal.h"
#include "support/DeviceFakes.h"

#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace cardstest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testsupport::PromptKind;
using services::json::TExchangeCardDTO;

// --- the card's checks and its reading ------------------------------------------------------------

TEST(TimesCardChecksTest, TheFirstFailingCheckGivesItsMessage)
{
    // A fixed moment for the checks. The expiry used below, 1709000000000 milliseconds since 1970,
    // falls on 27 February 2024 UTC and is thus past.
    const core::TDateTime now = core::StrToDateTime("2024-03-01 09:30:15");
    // Each case alters a usable card in the one respect its name gives. The daily figures are
    // limit less used today: limit 2 with 1 used leaves 1 and passes, 2 with 2 used leaves 0. A
    // limit of 0 has a message of its own, and a missing goods list is told apart from an empty
    // one.
    const struct
    {
        const char *Name;
        std::function<void(nlohmann::json &)> Change;
        const char *Message; //!< empty: usable
    } cases[] = {
        {"no daily limit", [](nlohmann::json &c) { c["exchangeDayTime"] = 40; }, ""},
        {"state", [](nlohmann::json &c) { c["stateCode"] = 2; c["stateName"] = "已冻结"; }, "当前次卡状态 已冻结，不可使用!"},
        {"expired", [](nlohmann::json &c) { c["expireTime"] = {{"time", 1709000000000LL}}; }, "当前次卡已过期，不可使用!"},
        {"no exchanges left", [](nlohmann::json &c) { c["balanceTime"] = 0; }, "当前次卡次卡剩余次数等于0!"},
        {"none today", [](nlohmann::json &c) { c["dayExchangeTimeLimit"] = 0; }, "当前次卡每日使用次数限制[0]，不可使用!"},
        {"today's used up", [](nlohmann::json &c) { c["dayExchangeTimeLimit"] = 2; c["exchangeDayTime"] = 2; },
         "当前次卡今日剩余兑换次数0次，不可使用!"},
        {"one left today", [](nlohmann::json &c) { c["dayExchangeTimeLimit"] = 2; c["exchangeDayTime"] = 1; }, ""},
        {"no lists", [](nlohmann::json &c) { c.erase("itemExchangeable"); }, "当前次卡没有可兑换的商品!"},
        {"empty lists", [](nlohmann::json &c) { c["itemExchangeable"] = {{"list", nlohmann::json::array()}}; },
         "当前次卡没有可兑换的商品明细!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        nlohmann::json card = CardJson("K1", 10);
        c.Change(card);
        std::string message;
        // The result and the message have to agree: an empty message goes with true, a filled one
        // with false.
        EXPECT_EQ(cards::CheckExchangeCardUsable(Dto(card), now, message), std::string(c.Message).empty());
        EXPECT_EQ(message, c.Message);
    }
}

// A usable card found by its number comes back without a dialog. When the check fails, the dialog
// opens with the reason shown and the number still in it, so the cashier can correct or replace
// it.
TEST_F(TimesCardTest, ABarcodeOfAUsableCardSkipsTheDialogAndAnExpiredOneShowsWhy)
{
    int dialogs = 0;
    // The number comes with blanks on both sides, as it may from a scanner or by hand, and has to
    // match all the same. The callback counts itself and returns false, as a cancelled dialog
    // would.
    const auto card = cards::InputExchangeCard(InputParts(), std::string(" ") + kBarcode + " ",
                                               [&](cards::TimesCardInputModel &) { return ++dialogs, false; });
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->CardId, "K1");
    EXPECT_EQ(dialogs, 0);

    nlohmann::json expired = CardJson("K1", 10);
    expired["expireTime"] = {{"javaClass", "java.util.Date"}, {"time", 1709000000000LL}};
    // Added under the same id, so this card replaces the usable K1 at the centre.
    xc::AddCard(Tenant(), expired);
    prompt.ExpectMessage("当前次卡已过期，不可使用!");
    std::string shownInput;
    const auto none = cards::InputExchangeCard(InputParts(), kBarcode, [&](cards::TimesCardInputModel &dialog) {
        ++dialogs;
        shownInput = dialog.Input();
        return false;
    });
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(shownInput, kBarcode) << "the barcode stays in the box";
}

// The phone leads to three cards: K1 is usable, K2 has expired and K3 has no exchanges left. Cards
// that fail the check drop out before the choice, so one remaining card is taken directly.
TEST_F(TimesCardTest, APhoneWithOneUsableCardAmongThreeGoesToItWithoutTheChoice)
{
    nlohmann::json expired = CardJson("K2", 5);
    expired["expireTime"] = {{"javaClass", "java.util.Date"}, {"time", 1709000000000LL}};
    xc::AddCard(Tenant(), expired);
    xc::AddCard(Tenant(), CardJson("K3", 0));
    cards::TimesCardInputModel dialog(InputParts());
    dialog.ChooseMedium(cards::TimesCardInputModel::Phone);
    EXPECT_EQ(dialog.Tips(), "请输入手机号码");
    dialog.SetInput("138-0000-0001");
    EXPECT_EQ(dialog.Input(), "13800000001") << "letters and digits only";
    ASSERT_TRUE(dialog.Ok());
    EXPECT_EQ(dialog.Card()->CardId, "K1");
    EXPECT_EQ(choices, 0);
    // The chosen card is read again by its card and customer ids, so what the dialog returns is
    // the centre's state of that very card and not an entry of the list.
    EXPECT_EQ(server->JournalOf("CustomerRPC.readExchangeCard").back().ParamsText, R"(["","K1","C1"])");

    // K3 gets exchanges, so two cards of the phone are usable from here on and the choice is
    // asked.
    xc::AddCard(Tenant(), CardJson("K3", 4));
    // The same digits are looked up by the medium chosen: as a payment code they find nothing,
    // although they are the member's phone.
    dialog.ChooseMedium(cards::TimesCardInputModel::Paycode);
    dialog.SetInput("13800000001");
    // Scripted without a text, because the message is compared by a part of it just below.
    prompt.Expect(PromptKind::Message);
    EXPECT_FALSE(dialog.Ok()) << "no card of that payment code";
    EXPECT_THAT(prompt.Texts(PromptKind::Message).back(), HasSubstr("未找到手机号码为13800000001的次卡"));
    dialog.ChooseMedium(cards::TimesCardInputModel::Phone);
    dialog.SetInput("13800000001");
    ASSERT_TRUE(dialog.Ok());
    EXPECT_EQ(choices, 1) << "two usable cards: the choice";
}

// --- the goods and the checks of OK -------------------------------------------------------------------

TEST_F(TimesCardTest, TheSelectableCountFollowsTheDailyLimit)
{
    // Selectable is the smaller of the exchanges left and what the day still allows: min(10, 3 -
    // 1) = 2, min(10, 3 - 0) = 3, min(2, 3 - 0) = 2. With a limit of -1 the day sets no bound and
    // the 10 left count.
    EXPECT_EQ(Screen(CardJson("K1", 10, 3, 1)).Selectable(), 2);
    EXPECT_EQ(Screen(CardJson("K1", 10, 3, 0)).Selectable(), 3);
    EXPECT_EQ(Screen(CardJson("K1", 2, 3, 0)).Selectable(), 2);
    auto screen = Screen(CardJson("K1", 10, -1, 0));
    EXPECT_EQ(screen.Selectable(), 10);
    // The pair in the second bracket is the exchanges left and the exchanges bought.
    EXPECT_EQ(screen.Label(), "[洗车卡][10/10]:(可选数量 10,已选 0)");
    ASSERT_EQ(screen.Rows().size(), 2u);
    EXPECT_EQ(screen.RowCells(0), (std::vector<std::string>{"商品100", "C100", "", "10.00/个", "0"}));
    // Setting a quantity changes the chosen count in the label; the selectable count stays at 10,
    // as it is not reduced by the choice.
    screen.SetQuantity(0, 2);
    EXPECT_EQ(screen.Label(), "[洗车卡][10/10]:(可选数量 10,已选2)");
}

// Walks through the checks of OK that run before the confirming question. A check that fails shows
// its message and returns false with nothing sent, which the count of zero requests confirms after
// the first three attempts.
TEST_F(TimesCardTest, TheMinimumPerExchangeIsAskedBeforeTheQuestion)
{
    nlohmann::json card = CardJson("K1", 10);
    // With a minimum of 5 per exchange, the 3 pieces chosen are too few while the card holds 10.
    card["singleExchangeMinimumTime"] = 5;
    auto screen = Screen(card);
    screen.SetQuantity(RowOf(screen, 100), 3);
    prompt.Expect(PromptKind::Message);
    EXPECT_FALSE(screen.Ok());
    EXPECT_EQ(prompt.Texts(PromptKind::Message).back(), "兑换数量需要大于最低兑换次数: 5！");

    // With 3 left the card can no longer reach the minimum of 5, so the rule changes: the rest has
    // to go in one exchange. Choosing 2 is refused, choosing 3 gets as far as the question.
    card["balanceTime"] = 3;
    auto few = Screen(card);
    few.SetQuantity(RowOf(few, 100), 2);
    prompt.Expect(PromptKind::Message);
    EXPECT_FALSE(few.Ok());
    EXPECT_EQ(prompt.Texts(PromptKind::Message).back(), "剩余兑换次数小于最低消费次数，需要一次兑完");
    few.SetQuantity(RowOf(few, 100), 3);
    // The cashier says no. OK returns false just as for a failed check, and the centre is not
    // asked for anything.
    prompt.ExpectConfirm("次卡[洗车卡]确定兑换3次吗").Answer(false);
    EXPECT_FALSE(few.Ok());
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Calls("CustomerRPC.saveExchangeCardConsume"), 0u);

    // No quantity is set on this screen; it serves the last check, where OK asks for one.
    auto limited = Screen(CardJson("K1", 10));
    nlohmann::json capped = CardJson("K1", 10);
    // Good 100 may be exchanged once, so 2 pieces exceed its own limit although the card has 10
    // left. Good 200 carries no such limit.
    capped["itemExchangeable"] = {{"list", {{{"itemNum", 100}, {"exchangeableTimes", 1}}, {{"itemNum", 200}}}}};
    auto perItem = Screen(capped);
    perItem.SetQuantity(RowOf(perItem, 100), 2);
    prompt.Expect(PromptKind::Message);
    EXPECT_FALSE(perItem.Ok());
    EXPECT_EQ(prompt.Texts(PromptKind::Message).back(), "商品[商品100]已到达商品剩余可兑次数上限！");
    prompt.Expect(PromptKind::Message);
    EXPECT_FALSE(limited.Ok());
    EXPECT_EQ(prompt.Texts(PromptKind::Message).back(), "选择商品请输入对应的数量！");
}

// A kit sold at 5.00 has components priced 6.00 and 4.00. Its money is split in that proportion: 5
// x 6 / 10 = 3 and 5 x 4 / 10 = 2, so the parts add up to the kit again.
TEST_F(TimesCardTest, AKitLineSharesItsMoneyByTheComponentsPrices)
{
    auto list = std::make_unique<model::TPosItemArray>();
    auto kit = itemstest::MakeItem(400, 4, "套餐");
    kit->ItemRegularPrice = 5;
    for (const auto &[num, price] : {std::pair{401, 6.0}, std::pair{402, 4.0}}) {
        auto part = itemstest::MakeItem(num, 1, "部件" + std::to_string(num));
        part->ItemRegularPrice = price;
        // The kit's entry carries numbers and an amount but no price, so the component prices have
        // to come from the item list cached below.
        model::TPosItemKit *entry = kit->GetPOSItemKitList()->Add();
        entry->ItemNum = 400;
        entry->KitItemNum = num;
        entry->PosItemKitAmount = 1;
        list->Add(std::move(part));
    }
    // Cloned, because the kit itself is still passed to the line builder after the list has been
    // given away.
    list->Add(model::CloneOf(*kit));
    // The old list goes first, so that the lookup finds the items made here.
    host.RemoveCache2("FILTER", "POS_ITEM");
    host.AddCache2("FILTER", "POS_ITEM", std::move(list), -1, -1);

    // Builds one kit as an exchange line. Its memo marks it as a times-card exchange, while the
    // coupon platform stays empty at this stage; it is filled in on the settled order, as the next
    // test shows.
    const auto line = calc::coupons::BuildExchangeCardItemLine(*kit, 1);
    EXPECT_DOUBLE_EQ(line->OrderDetailPaymentMoney, 5);
    EXPECT_DOUBLE_EQ(line->OrderDetailShareDiscount, 5);
    EXPECT_EQ(line->OrderDetailMemo, "次卡兑换商品");
    EXPECT_EQ(line->CouponPlatformType, "") << "no coupon's marks";
    const model::TPosOrderKitDetailArray &kits = *line->GetPosOrderKitDetailList();
    ASSERT_EQ(kits.Count(), 2);
    EXPECT_DOUBLE_EQ(kits[0]->OrderKitDetailPaymentMoney, 3);
    EXPECT_DOUBLE_EQ(kits[1]->OrderKitDetailPaymentMoney, 2);
}

// --- the exchange ----------------------------------------------------------------------------

TEST_F(TimesCardTest, AnExchangeIsDeductedAtTheCentreAndSettledAsASaleOfItsOwnKind)
{
    // Five exchanges left, and a weighed good beside a counted one: 2.6 of good 100 and 1 of good
    // 200.
    auto screen = Screen(CardJson("K1", 5));
    screen.SetQuantity(RowOf(screen, 100), 2.6);
    screen.SetQuantity(RowOf(screen, 200), 1);
    prompt.ExpectConfirm("次卡[洗车卡]确定兑换4次吗").Answer(true);
    prompt.ExpectMessage("兑换成功");
    ASSERT_TRUE(screen.Ok());
    EXPECT_EQ(prompt.Texts(PromptKind::Message).back(), "兑换成功");

    ASSERT_EQ(Calls("CustomerRPC.saveExchangeCardConsume"), 1u);
    // What the centre was asked to deduct. Pieces are cut to whole exchanges per line, 2 + 1 = 3,
    // while the amount still travels as 2.6.
    const nlohmann::json sent = server->JournalOf("CustomerRPC.saveExchangeCardConsume").back().Params[0];
    EXPECT_EQ(sent["times"], 3) << "2.6 pieces count 2";
    EXPECT_EQ(sent["itemNumExchange"]["list"][0]["detailTimes"], 2);
    EXPECT_DOUBLE_EQ(sent["itemNumExchange"]["list"][0]["itemAmount"].get<double>(), 2.6);
    // 5 - 3 = 2 left at the centre, which shows that the whole exchanges were deducted and not the
    // pieces.
    EXPECT_EQ(xc::Card(Tenant(), "K1")["balanceTime"], 2);

    // The upload starts once, after the settlement. The recorded number is the key for reading the
    // order back from the database.
    ASSERT_EQ(uploads.size(), 1u);
    const auto stored = orders.Read(uploads[0]);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->OrderSaleType, 10);
    EXPECT_EQ(stored->OrderSaleChannel, 1);
    EXPECT_EQ(stored->OrderTransactionType, 1);
    EXPECT_EQ(stored->OrderMemo, "次卡兑换");
    EXPECT_EQ(stored->CustomerId, "C1");
    const model::TPosOrderDetailArray &lines = *stored->GetPosOrderDetailArray();
    // The line is searched by its type, so the test does not rely on its place among the details.
    // The pointer stays null if there is none, which the assertion below catches before it is
    // used.
    const model::TPosOrderDetail *exchange = nullptr;
    for (int i = 0; i < lines.Count(); ++i)
        if (lines[i]->OrderDetailType == "次卡兑换")
            exchange = lines[i];
    ASSERT_NE(exchange, nullptr);
    EXPECT_EQ(exchange->CouponPlatformType, "内部卡");
    EXPECT_EQ(exchange->CouponDetailVerificationCount, 3);
    EXPECT_DOUBLE_EQ(exchange->OrderDetailPaymentMoney, 36) << "the goods' value: 2.6 x 10 + 10";
    EXPECT_DOUBLE_EQ(exchange->OrderDetailOnlinePrice, 30) << "the card's price share: 100 x 3 / 10";
    const model::TPaymentArray &payments = *stored->GetPaymentArray();
    ASSERT_EQ(payments.Count(), 1);
    EXPECT_EQ(payments[0]->PaymentPayBy, "次卡兑换");
    // The payment carries the exchanges used as its points, 3, and the card id as its bill number,
    // so the order itself tells which card paid and how often.
    EXPECT_DOUBLE_EQ(payments[0]->PaymentPoint, 3);
    EXPECT_EQ(payments[0]->PaymentBillNo, "K1");

    ASSERT_EQ(vouchers.size(), 1u);
    // The voucher gets the balance from before the deduction, 5, together with the 3 used; what is
    // left is worked out when it prints.
    EXPECT_EQ(vouchers[0].PreviousBalanceTime, 5);
    EXPECT_EQ(vouchers[0].Times, 3);
    EXPECT_EQ(vouchers[0].CardTypeName, "洗车卡");
    EXPECT_EQ(vouchers[0].ItemNumExchange[0].ItemName, "商品100");
}

// The refund of an exchange order takes its use back at the centre: the card has its exchanges
// again, once; a second taking back is refused and gives nothing more.
TEST_F(TimesCardTest, AUseTakenBackGivesTheCardItsExchangesBackOnce)
{
    // Brings the card from 5 to 3 through a real exchange, so that the centre holds a use that can
    // be taken back.
    auto screen = Screen(CardJson("K1", 5));
    screen.SetQuantity(RowOf(screen, 100), 2);
    prompt.ExpectConfirm("次卡[洗车卡]确定兑换2次吗").Answer(true);
    prompt.ExpectMessage("兑换成功");
    ASSERT_TRUE(screen.Ok());
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_EQ(xc::Card(Tenant(), "K1")["balanceTime"], 3);

    services::rpc::TExchangeReturn taking;
    taking.CardId = "K1";
    taking.CustomerId = "C1";
    // Names the use by the order it was made with, while the return has a number of its own, the
    // same with an R behind it. Times and the line both say 2, matching the exchange above.
    taking.OriginalOrderNo = uploads[0];
    taking.RelationOrderNo = uploads[0] + "R";
    taking.BranchNum = 7;
    taking.Times = 2;
    taking.Lines.push_back({100, 0, 2});
    member->AntiConsume("1001", taking);
    EXPECT_EQ(xc::Card(Tenant(), "K1")["balanceTime"], 5);
    // The same return sent again throws, and the balance stays at 5 instead of rising to 7.
    EXPECT_THROW(member->AntiConsume("1001", taking), std::exception);
    EXPECT_EQ(xc::Card(Tenant(), "K1")["balanceTime"], 5) << "taken back once";
}

TEST_F(TimesCardTest, AFailedSettlementAfterTheDeductionSettlesAgainWithoutDeductingAgain)
{
    // The first settlement fails after the centre has already deducted, 5 to 4. From then on the
    // order must not be sent to the centre again.
    failSettlements = 1;
    auto screen = Screen(CardJson("K1", 5));
    screen.SetQuantity(RowOf(screen, 100), 1);
    prompt.ExpectConfirm("次卡[洗车卡]确定兑换1次吗").Answer(true);
    prompt.ExpectMessage("支付失败：磁盘已满");
    EXPECT_FALSE(screen.Ok());
    EXPECT_EQ(SettledExchangeOrders(), 0);
    // The screen keeps the order because its exchanges are spent. Dropping it would leave the
    // customer without both exchanges and sale.
    ASSERT_NE(screen.KeptOrder(), nullptr);
    prompt.ExpectMessage("兑换成功");
    // No question is scripted for this second press: the exchange was confirmed before, and what
    // is left to do is the settlement.
    EXPECT_TRUE(screen.Ok()) << "the second OK settles only";
    EXPECT_EQ(Calls("CustomerRPC.saveExchangeCardConsume"), 1u);
    EXPECT_EQ(SettledExchangeOrders(), 1);
    EXPECT_EQ(xc::Card(Tenant(), "K1")["balanceTime"], 4);
}

// Four endings of one request on one fixture, so the counts of requests, logs and orders add up
// from part to part. The rule behind them: when the answer does not prove the deduction, the
// centre is asked for the order's record. A record found lets the sale settle, a record missing
// voids the order.
TEST_F(TimesCardTest, ALostAnswerIsLookedUpByTheOrderAndARefusalVoidsTheOrder)
{
    // The centre deducted, the answer was lost: the record found lets the exchange go on.
    server->PlanFault("CustomerRPC.saveExchangeCardConsume", {fakecenter::TenantFault::Kind::DropBeforeReply});
    auto screen = Screen(CardJson("K1", 5));
    screen.SetQuantity(RowOf(screen, 100), 2);
    prompt.ExpectConfirm("次卡[洗车卡]确定兑换2次吗").Answer(true);
    prompt.ExpectMessage("兑换成功");
    ASSERT_TRUE(screen.Ok());
    // One lookup by the order's number replaces a second deduction.
    EXPECT_EQ(Calls("CustomerRPC.findExchangeCardConsumes"), 1u);
    EXPECT_THAT(LogText(), HasSubstr("次卡兑换申述成功，查询对应的单据数量:1"));
    EXPECT_EQ(SettledExchangeOrders(), 1);
    ASSERT_EQ(vouchers.size(), 1u);
    // The lost reply would have carried the balance. 5 before less 2 used gives 3, the same
    // figures an ordinary exchange prints.
    EXPECT_EQ(vouchers[0].PreviousBalanceTime - vouchers[0].Times, 3) << "read again after the lost answer";

    // A reset connection and no record found at the centre: the order is voided.
    server->PlanFault("CustomerRPC.saveExchangeCardConsume", {fakecenter::TenantFault::Kind::DropConnection});
    server->PlanFault("CustomerRPC.findExchangeCardConsumes", {fakecenter::TenantFault::Kind::ResultCode, 0, ""});
    // Adding K1 again with 3 left resets the card, so this part does not depend on the exchange
    // before it.
    auto lost = Screen(CardJson("K1", 3));
    lost.SetQuantity(RowOf(lost, 100), 1);
    prompt.ExpectConfirm("次卡[洗车卡]确定兑换1次吗").Answer(true);
    prompt.Expect(PromptKind::Message);
    EXPECT_FALSE(lost.Ok());
    EXPECT_THAT(prompt.Texts(PromptKind::Message).back(), HasSubstr("次卡兑换超时失败："));
    // No kept order means it was voided: a further OK could not settle it by mistake.
    EXPECT_EQ(lost.KeptOrder(), nullptr);
    // The voiding is written to the operation log with the reason that the system cancelled the
    // order. The successful part before wrote no such entry, hence one in total.
    ASSERT_EQ(operationLogs.size(), 1u);
    EXPECT_THAT(operationLogs[0], HasSubstr("整单取消|次卡兑换失败，系统自动取消|"));

    // The centre refused: read back by the order's number before it is believed, found missing,
    // voided.
    server->PlanFault("CustomerRPC.saveExchangeCardConsume", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "次卡剩余次数不足"});
    auto refused = Screen(CardJson("K1", 3));
    refused.SetQuantity(RowOf(refused, 100), 1);
    prompt.ExpectConfirm("次卡[洗车卡]确定兑换1次吗").Answer(true);
    prompt.Expect(PromptKind::Message);
    EXPECT_FALSE(refused.Ok());
    EXPECT_THAT(prompt.Texts(PromptKind::Message).back(), HasSubstr("次卡兑换失败：500 : 次卡剩余次数不足"));
    // One lookup for the lost reply, one for the reset connection and one for this refusal.
    EXPECT_EQ(Calls("CustomerRPC.findExchangeCardConsumes"), 3u);
    EXPECT_EQ(operationLogs.size(), 2u);
    EXPECT_EQ(SettledExchangeOrders(), 1);

    // An answer without the deduction's record (an error object of code 0), the centre having
    // deducted nothing: asked, found missing, voided; never settled on the empty answer.
    fakecenter::TenantFault empty;
    // The reply arrives, but without a record of the use. It is handled like a lost answer, which
    // is why the message below is the one about a timeout.
    empty.What = fakecenter::TenantFault::Kind::ErrorCodeZero;
    server->PlanFault("CustomerRPC.saveExchangeCardConsume", empty);
    auto recordless = Screen(CardJson("K1", 3));
    recordless.SetQuantity(RowOf(recordless, 100), 1);
    prompt.ExpectConfirm("次卡[洗车卡]确定兑换1次吗").Answer(true);
    prompt.Expect(PromptKind::Message);
    EXPECT_FALSE(recordless.Ok());
    EXPECT_THAT(prompt.Texts(PromptKind::Message).back(), HasSubstr("次卡兑换超时失败："));
    EXPECT_EQ(Calls("CustomerRPC.findExchangeCardConsumes"), 4u);
    EXPECT_EQ(SettledExchangeOrders(), 1) << "nothing settled on an answer that proves nothing";
}

//! Two exchanges of card K1 (5 left) for goods of 20.00 on a screen over the journal of the test
//! folder: the centre deducts and its reply is lost, and its read-back cannot answer either.
class TimesCardUseUnknownTest : public TimesCardTest
{
protected:
    //! `booked`: the centre deducts before the reply is lost; otherwise the request is lost on its
    //! way out (a 502 carries nothing out).
    std::unique_ptr<cards::TimesCardConsumptionModel> LoseTheUse(bool booked = true)
    {
        // The two kinds of loss look alike to the till but differ at the centre: with `booked` the
        // card is deducted, 5 to 3, and without it the card keeps its 5.
        fakecenter::TenantFault lost{booked ? fakecenter::TenantFault::Kind::DropBeforeReply
                                            : fakecenter::TenantFault::Kind::Http502};
        lost.AfterEffect = booked;
        server->PlanFault("CustomerRPC.saveExchangeCardConsume", lost);
        // The first read-back fails as well. With it answered, OK would settle or void at once and
        // there would be no unknown outcome to test. The fault serves one call, so the next
        // read-back gets through unless a test plans more.
        server->PlanFault("CustomerRPC.findExchangeCardConsumes", {fakecenter::TenantFault::Kind::Http502});
        // Resets K1 to 5, so a test may call this method more than once.
        xc::AddCard(Tenant(), CardJson("K1", 5));
        cards::TimesCardConsumptionParts parts = Parts();
        // The journal is what the plain parts lack. With it, the use is written to a file that
        // remains when the screen is gone.
        parts.Journal = &useJournal;
        auto screen = std::make_unique<cards::TimesCardConsumptionModel>(std::move(parts), Dto(CardJson("K1", 5)));
        screen->SetQuantity(RowOf(*screen, 100), 2);
        prompt.ExpectConfirm("次卡[洗车卡]确定兑换2次吗").Answer(true);
        prompt.Expect(PromptKind::Message);
        // False here means not settled yet. The screen is returned with its kept order; destroying
        // it plays the cashier closing the window.
        EXPECT_FALSE(screen->Ok());
        return screen;
    }

    //! The use's resolver registered for the login's resolve while it lives.
    struct ResolverRegistered
    {
        explicit ResolverRegistered(TimesCardUseUnknownTest &test)
        {
            // The registry is shared by the whole program, so the registration must not outlast
            // the test. The parts are made anew on each call and thus see the session as it is at
            // that moment.
            params::RegisterMoneyResolver(cards::kTimesCardConsumeJournalKind,
                                          [&test](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                              return cards::ResolveTimesCardConsume(entry, journal, test.Parts());
                                          });
        }
        // Runs on every way out of the test, also when a failed assertion returns early. Otherwise
        // the registry would keep a callback with a reference to a destroyed fixture.
        ~ResolverRegistered() { params::UnregisterMoneyResolver(cards::kTimesCardConsumeJournalKind); }
        // A copy would unregister the kind a second time, and possibly while the first object is
        // still in use.
        ResolverRegistered(const ResolverRegistered &) = delete;
        ResolverRegistered &operator=(const ResolverRegistered &) = delete;
    };

    // Works on the test's folder and reads its files afresh, so entries written through the
    // screen's parts are found here.
    const params::TMoneyJournal useJournal{dir.Path()};
};

TEST_F(TimesCardUseUnknownTest, AUseWhoseOutcomeCannotBeToldIsKeptOpenAndTheNextOkReadsItBackBeforeSendingAgain)
{
    const auto screen = LoseTheUse();
    ASSERT_NE(screen->KeptOrder(), nullptr) << "nothing the centre may hold is voided";
    // Copied now: the next OK settles the kept order, and the number is still needed for
    // comparison.
    const std::string orderNo = screen->KeptOrder()->OrderNo;
    EXPECT_THAT(prompt.Texts(PromptKind::Message).back(),
                HasSubstr("次卡兑换结果未知，单号[" + orderNo + "]次数[2]金额[20.00]"));
    const auto open = useJournal.FilesOf(cards::kTimesCardConsumeJournalKind);
    // One open entry in the stage Unknown. It is neither done nor dropped, which is what makes the
    // next OK ask before it sends.
    ASSERT_EQ(open.size(), 1u);
    const params::TMoneyEntry entry = params::TMoneyJournal::Read(open[0]);
    EXPECT_EQ(entry.DocumentNum, orderNo) << "journalled under the number the request carried";
    EXPECT_EQ(entry.Stage, params::TMoneyStage::Unknown);

    // The next OK asks the centre first: it holds the use, and nothing is sent again.
    prompt.ExpectMessage("兑换成功");
    // The planned faults are used up, so the read-back finds the use and the kept order is settled
    // with it. The single request counted next is the one whose reply was lost.
    EXPECT_TRUE(screen->Ok());
    EXPECT_EQ(Calls("CustomerRPC.saveExchangeCardConsume"), 1u);
    EXPECT_EQ(xc::Card(Tenant(), "K1")["balanceTime"], 3) << "the card's exchanges spent once";
    EXPECT_EQ(SettledExchangeOrders(), 1);
    EXPECT_TRUE(useJournal.FilesOf(cards::kTimesCardConsumeJournalKind).empty());
}

TEST_F(TimesCardUseUnknownTest, TheCentresDuplicateAnswerToAFirstSendIsAnotherUsesNumberNotThisUse)
{
    // Another use (of card K9) holds the number the till's next order gets: the centre answers the
    // first send of it with its duplicate-number answer, which books nothing of this use.
    const std::string next = orders.GenerateBizdayKey("PRE_POS_ORDER", "ORDER_NO", "1001", 7, "20240301");
    // Puts the other use straight into the centre's ledger. It shares the order number but has its
    // own id, card K9 and 3 times, so a comparison by number alone would take it for this use.
    fakecenter::PeerLedgerEntry other;
    other.Kind = "consume";
    other.Key = next;
    other.Fen = 3;
    other.State = "booked";
    other.Parent = "K9";
    other.Request = {{"consumeFid", "XF-OTHER"}, {"cardId", "K9"}, {"relationOrderNo", next}, {"times", 3}};
    ASSERT_TRUE(Tenant().Ledger(xc::kExchangeLedger).Add(other));
    xc::AddCard(Tenant(), CardJson("K1", 5));
    cards::TimesCardConsumptionParts parts = Parts();
    parts.Journal = &useJournal;
    cards::TimesCardConsumptionModel screen(std::move(parts), Dto(CardJson("K1", 5)));
    screen.SetQuantity(RowOf(screen, 100), 2);
    prompt.ExpectConfirm("次卡[洗车卡]确定兑换2次吗").Answer(true);
    prompt.Expect(PromptKind::Message);
    // The duplicate answer is not accepted as proof of this use: the record found belongs to
    // another card. The order is voided, K1 keeps its 5 and the journal entry is removed.
    EXPECT_FALSE(screen.Ok());
    EXPECT_THAT(prompt.Texts(PromptKind::Message).back(),
                HasSubstr("次卡兑换失败：会员中心已有单号[" + next + "]的其他兑换，本次兑换未入账"));
    // a refusal read back by the number before it is believed: the record there is the other use's
    EXPECT_EQ(Calls("CustomerRPC.findExchangeCardConsumes"), 1u);
    EXPECT_EQ(screen.KeptOrder(), nullptr) << "the order of a use the centre never booked is voided";
    EXPECT_EQ(SettledExchangeOrders(), 0) << "settled on another use's booking";
    EXPECT_EQ(xc::Card(Tenant(), "K1")["balanceTime"], 5);
    EXPECT_TRUE(useJournal.FilesOf(cards::kTimesCardConsumeJournalKind).empty());
}

TEST_F(TimesCardUseUnknownTest, AUseLeftOpenByAClosedScreenIsReadBackBeforeTheCardIsUsedAgain)
{
    // The read-back below gets just the journal, the card and the prompt; it reaches the
    // settlement through the resolver registered for this kind.
    const ResolverRegistered resolver(*this);
    std::string orderNo;
    {
        // The inner block ends the screen's life. The journal entry and the stored order stay, and
        // everything after it works from those two.
        const auto screen = LoseTheUse();
        ASSERT_NE(screen->KeptOrder(), nullptr);
        orderNo = screen->KeptOrder()->OrderNo;
    } // the cashier closes the screen

    // The card again while the centre still cannot answer: the screen does not open.
    server->PlanFault("CustomerRPC.findExchangeCardConsumes", {fakecenter::TenantFault::Kind::Http502});
    prompt.Expect(PromptKind::Message);
    // False keeps the exchange screen shut: while the earlier use is unclear, the balance shown
    // could be wrong and the same goods exchanged twice. The message names the order, the times
    // and the amount, so the cashier knows which sale is meant.
    EXPECT_FALSE(cards::ReadBackOpenUsesOfCard(useJournal, "K1", prompt));
    EXPECT_THAT(prompt.Texts(PromptKind::Message).back(), HasSubstr("单号[" + orderNo + "]次数[2]金额[20.00]"));
    EXPECT_TRUE(cards::ReadBackOpenUsesOfCard(useJournal, "K2", prompt)) << "another card is not held up";

    // Once it answers, the use it holds is settled from the kept order, and the card read again.
    prompt.Expect(PromptKind::Message);
    // The answer is false although the use is now settled: the card the caller holds was read
    // before that and has to be read again. Nothing is open for K1 after this, so the third call
    // returns true.
    EXPECT_FALSE(cards::ReadBackOpenUsesOfCard(useJournal, "K1", prompt));
    EXPECT_THAT(prompt.Texts(PromptKind::Message).back(), HasSubstr("会员中心已兑换，单据已结账"));
    EXPECT_EQ(SettledExchangeOrders(), 1);
    EXPECT_EQ(Calls("CustomerRPC.saveExchangeCardConsume"), 1u);
    EXPECT_EQ(xc::Card(Tenant(), "K1")["balanceTime"], 3);
    EXPECT_TRUE(cards::ReadBackOpenUsesOfCard(useJournal, "K1", prompt));
}

TEST_F(TimesCardUseUnknownTest, AUseHeldAtTheCentreWhoseKeptOrderWentAnotherWayIsLeftForAPerson)
{
    // A copy is needed for voiding, since the screen and the order it keeps are gone after the
    // block.
    std::unique_ptr<model::TPosOrder> kept;
    {
        const auto screen = LoseTheUse();
        ASSERT_NE(screen->KeptOrder(), nullptr);
        kept = model::CloneOf(*screen->KeptOrder());
    }
    // the cashier cancels the kept order on its own, while the centre holds its use
    orders.DoVoid(kept.get());
    const auto files = useJournal.FilesOf(cards::kTimesCardConsumeJournalKind);
    ASSERT_EQ(files.size(), 1u);
    params::TMoneyEntry entry = params::TMoneyJournal::Read(files[0]);
    // The centre does hold the use, but the order it belongs to is void and cannot be settled. The
    // entry stays pending and is marked for checking by hand, since dropping it would hide two
    // exchanges spent without a sale.
    EXPECT_EQ(cards::ResolveTimesCardConsume(entry, useJournal, Parts()), params::TMoneyResolution::Pending)
        << "the card's exchanges are spent with no sale for them: never dropped";
    EXPECT_TRUE(params::CheckedByHand(params::TMoneyJournal::Read(files[0])));
    EXPECT_EQ(SettledExchangeOrders(), 0);
    EXPECT_EQ(Calls("CustomerRPC.saveExchangeCardConsume"), 1u);
}

//! A use the centre deducted behind a lost reply, wrongly found not deducted by a manager while its
//! read-back cannot tell: his word is not the centre's, so the use stays open with his finding and
//! its kept order is not voided; once the centre answers, the order is settled with the use it holds.
TEST_F(TimesCardUseUnknownTest, AUseFoundNotDeductedWaitsForTheCentresOwnAnswer)
{
    std::string orderNo;
    {
        const auto screen = LoseTheUse();
        ASSERT_NE(screen->KeptOrder(), nullptr);
        orderNo = screen->KeptOrder()->OrderNo;
    }
    const auto files = useJournal.FilesOf(cards::kTimesCardConsumeJournalKind);
    ASSERT_EQ(files.size(), 1u);
    params::TMoneyEntry entry = params::TMoneyJournal::Read(files[0]);
    // LoseTheUse used up its own failed read-back, so another one is planned for the resolve
    // below.
    server->PlanFault("CustomerRPC.findExchangeCardConsumes", {fakecenter::TenantFault::Kind::Http502});
    {
        // The finding is in force while this object lives. It is taken up where the read-back
        // cannot tell, and Taken() shows that the resolver came to that point and did not stop
        // earlier.
        const services::TStandInAnswer finding(services::EHeld::NotHeld);
        // The finding says the centre does not hold the use, yet the result is Pending: voiding on
        // a wrong word would lose the sale of goods already paid with two exchanges.
        EXPECT_EQ(cards::ResolveTimesCardConsume(entry, useJournal, Parts()), params::TMoneyResolution::Pending);
        EXPECT_TRUE(finding.Taken());
    }
    const auto kept = orders.Read(orderNo);
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(params::IsPosOrderClosed(kept.get())) << "the kept order is not voided on his word";
    EXPECT_EQ(SettledExchangeOrders(), 0);
    // Removes what is left of the planned faults, so the centre now answers for itself, against
    // the finding.
    server->ClearFaults();
    EXPECT_EQ(cards::ResolveTimesCardConsume(entry, useJournal, Parts()), params::TMoneyResolution::Completed);
    EXPECT_EQ(SettledExchangeOrders(), 1) << "settled with the use the centre holds";
    EXPECT_EQ(Calls("CustomerRPC.saveExchangeCardConsume"), 1u) << "never sent again";
}

//! A use lost before the centre took it, every read-back failing, found deducted by a manager: the
//! sale is settled on his word. Once the centre answers that it holds no use of the order, the
//! login sends the use under the order's number (the sale stands: the goods went with the
//! customer) and names the difference once; a centre that refuses it leaves the exchanges, with
//! the number, for a person.
TEST_F(TimesCardUseUnknownTest, AUseFoundDeductedThatTheCentreNeverTookIsSentUnderTheOrdersNumberOnceItAnswers)
{
    const ResolverRegistered resolver(*this);
    // Both cases run the same course up to the login and differ in whether the centre accepts the
    // use sent then. Accepted, the card goes from 5 to 3; refused, it stays at 5.
    struct Case
    {
        const char *Name;
        bool Refused;           //!< the centre refuses the use sent again
        int Left;               //!< the card's exchanges left at the centre after the login
        const char *Named;      //!< what the login names after the difference
    };
    const Case cases[] = {
        {"the centre takes it", false, 3, "的2次兑换已按此单号在会员中心扣除"},
        {"the centre refuses it", true, 5, "的2次兑换会员中心未扣次数（500 : 次卡剩余次数不足），商品已随单据交付，请人工处理"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one centre. Old faults and the use of the case before are cleared, so
        // that a read-back cannot meet either of them.
        server->ClearFaults();
        Tenant().Ledger(xc::kExchangeLedger).Clear();
        // Far more failures than the closing by hand needs, so that no read-back gets an answer
        // before the faults are cleared further down.
        for (int i = 0; i < 40; ++i)
            server->PlanFault("CustomerRPC.findExchangeCardConsumes", {fakecenter::TenantFault::Kind::Http502});
        // Requests and orders add up over both cases, so each case compares with its own starting
        // counts.
        const std::size_t sentBefore = Calls("CustomerRPC.saveExchangeCardConsume");
        const long long settledBefore = SettledExchangeOrders();
        std::string orderNo;
        {
            // With false the request is lost before the centre acts, which makes the manager's
            // later finding wrong.
            const auto screen = LoseTheUse(false);
            ASSERT_NE(screen->KeptOrder(), nullptr);
            orderNo = screen->KeptOrder()->OrderNo;
        }
        const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(useJournal);
        ASSERT_EQ(open.size(), 1u);
        // Moved states that the exchanges were spent. It closes the operation and settles the kept
        // order, while the card at the centre still holds 5.
        EXPECT_EQ(params::CloseMoneyOpByHand(useJournal, open.front().JournalFile, params::EHandFinding::Moved, "店长王"),
                  params::EHandClosed::Closed);
        EXPECT_EQ(SettledExchangeOrders(), settledBefore + 1) << "settled on his word";
        EXPECT_EQ(xc::Card(Tenant(), "K1")["balanceTime"], 5) << "the centre never took it";

        server->ClearFaults();
        if (c.Refused)
            server->PlanFault("CustomerRPC.saveExchangeCardConsume",
                              {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "次卡剩余次数不足"});
        // This prompt collects what the login shows, so the text can be compared and a second
        // login checked for silence.
        checkouttest::OkPrompt login;
        (void)params::ResolveAllMoneyRoads(useJournal, &login);
        // An empty list gives an empty text, so a login that says nothing fails the comparison
        // below instead of reading past the end.
        const std::string told = login.Shown().empty() ? std::string() : login.Shown().back();
        EXPECT_THAT(told, AllOf(HasSubstr("以下操作经对方核实与人工核实结果不符"),
                                HasSubstr("[店长王]核实为资金已发生，对方核实为资金未发生"),
                                HasSubstr("单号[" + orderNo + "]" + c.Named)));
        // The two requests are the one lost at the screen and the one sent by the login, both
        // under the same order number.
        EXPECT_EQ(Calls("CustomerRPC.saveExchangeCardConsume"), sentBefore + 2) << "sent under its number once";
        EXPECT_EQ(server->JournalOf("CustomerRPC.saveExchangeCardConsume").back().Params[0]["relationOrderNo"],
                  orderNo);
        // 3 when the centre took the use sent again, 5 when it refused; the till's sale stands in
        // both cases.
        EXPECT_EQ(xc::Card(Tenant(), "K1")["balanceTime"], c.Left);
        EXPECT_EQ(SettledExchangeOrders(), settledBefore + 1) << "the till's sale kept once";

        // A second login over the same journal shows nothing and sends nothing, also in the
        // refused case: the difference was handed to a person the first time.
        checkouttest::OkPrompt next;
        (void)params::ResolveAllMoneyRoads(useJournal, &next);
        EXPECT_TRUE(next.Shown().empty()) << "named once";
        EXPECT_EQ(Calls("CustomerRPC.saveExchangeCardConsume"), sentBefore + 2) << "never sent again";
    }
}

TEST_F(TimesCardUseUnknownTest, AUseCompletedAfterItsShiftClosedIsSettledIntoTheShiftOpenThen)
{
    std::string orderNo;
    {
        const auto screen = LoseTheUse();
        ASSERT_NE(screen->KeptOrder(), nullptr);
        orderNo = screen->KeptOrder()->OrderNo;
    }
    // the cashier closed that shift; the next login opens the next one
    const std::shared_ptr<const model::TShiftTable> was = state.ActiveShift();
    ASSERT_NE(was, nullptr);
    // The next shift is made from a copy of the running one. Its number is set to 0 before it is
    // stored, and the assertion below makes sure that the new shift got a number different from
    // the old one.
    auto opening = model::CloneOf(*was);
    opening->ShiftTableNum = 0;
    std::shared_ptr<const model::TShiftTable> next(localdb::TLocalLoginService(pool.get()).NewShiftTable(opening.get()));
    ASSERT_NE(next->ShiftTableNum, was->ShiftTableNum);
    // The parts point at this session, so the resolver below finds the new shift as the open one.
    state.Shift = next;

    const auto files = useJournal.FilesOf(cards::kTimesCardConsumeJournalKind);
    ASSERT_EQ(files.size(), 1u);
    params::TMoneyEntry entry = params::TMoneyJournal::Read(files[0]);
    EXPECT_EQ(cards::ResolveTimesCardConsume(entry, useJournal, Parts()), params::TMoneyResolution::Completed);
    const auto stored = orders.Read(orderNo);
    ASSERT_NE(stored, nullptr);
    // The order was made in the earlier shift but is booked into the one open at settlement.
    EXPECT_EQ(stored->ShiftTableNum, next->ShiftTableNum) << "a closed shift never changes";
    // The entry's details carry a mark for this change of shift.
    EXPECT_NE(entry.Details.find(params::kBookedIntoShiftDetail), std::string::npos)
        << "the cashier is told of the shift it went into";
    EXPECT_EQ(SettledExchangeOrders(), 1);
}

// The remaining count is not a field of the use: the report works it out as the balance before
// less the exchanges made, 5 - 2 = 3.
TEST_F(TimesCardTest, TheVoucherPrintsTheExchangesMadeAndLeft)
{
    model::TPosOrder order;
    order.OrderNo = "O1";
    order.OrderOperator = "张三";
    order.OrderMachine = "MAC-1";
    services::json::TExchangeCardConsumeSaveDTO use;
    use.CardTypeName = "洗车卡";
    use.Times = 2;
    use.PreviousBalanceTime = 5;
    use.ItemNumExchange.push_back({2, 10, 100, 0, 2, "商品100"});
    reports::TFrmRptExchangeCard form(order, use);
    // The data set has to stand on its first record before values are read by name.
    form.Master().First();
    EXPECT_EQ(form.Master().Value("兑换次数"), reports::ReportValue(std::int64_t{2}));
    EXPECT_EQ(form.Master().Value("剩余次数"), reports::ReportValue(std::int64_t{3}));

    std::vector<std::string> printed;
    reports::ReportEnvironment env;
    env.prompt = &prompt;
    env.programDir = dir.Path();
    // Replaces the printer: the prepared report is turned into text lines, and returning true
    // reports the print as done, which PrintExchangeCardConsume passes on.
    env.systemPrint = [&](reports::Report &report, const std::string &, int) {
        const auto file = dir / "voucher.txt";
        printed = reports::ReceiptTextExport::Lines(report.Prepare());
        std::ofstream(file) << printed.size();
        return true;
    };
    // The environment is set by pointer to a local object, so it is taken back right after
    // printing, before the object goes out of scope.
    reports::SetReportEnvironment(&env);
    EXPECT_TRUE(reports::PrintExchangeCardConsume(order, &use));
    reports::SetReportEnvironment(nullptr);
    std::string all;
    for (const std::string &line : printed)
        all += line + "\n";
    EXPECT_THAT(all, HasSubstr("次卡兑换单"));
    EXPECT_THAT(all, HasSubstr("剩余次数： 3"));
    EXPECT_THAT(all, HasSubstr("商品100"));
    // Without a use there is nothing to print, and the call answers false. The environment is no
    // longer set at this point.
    EXPECT_FALSE(reports::PrintExchangeCardConsume(order, nullptr));
}

} // namespace
} // namespace cardstest

namespace cardstest {
namespace {

// Gives a date in the object form the services write, so a type's sale period looks to the till
// like one served by the centre.
nlohmann::json DateJson(const char *text)
{
    return nlohmann::json::parse(services::json::DateObject(core::StrToDateTime(text)).dump());
}

TEST_F(TimesCardPurchaseTest, ACashSaleReservesBooksAndKeepsTheLog)
{
    // K9 is moved to customer 1, the buyer on the screen. K1 belongs to C1, so the screen counts
    // one enabled card and not two.
    nlohmann::json held = CardJson("K9", 3);
    held["customerId"] = "1";
    xc::AddCard(Tenant(), held);
    auto screen = Screen();
    ASSERT_EQ(screen.Types().size(), 1u);
    EXPECT_EQ(screen.Tenders(), (std::vector<std::string>{"现金", "银联卡", "线上结算"}));
    EXPECT_EQ(screen.EnabledCards(), 1) << "K9 of the member";
    screen.ChooseType(0);
    EXPECT_EQ(screen.TypeCells(), (std::vector<std::string>{"线下", "10", "永久有效", "100"}));
    bool cancel = false;
    prompt.ExpectMessage("请选择[收款方式]！");
    // A type alone is not enough: without a tender Deliver stops with a message, and nothing has
    // been reserved or numbered. The sale below still gets the first number, VL1.
    EXPECT_FALSE(screen.Deliver(cancel));
    Choose(screen, "现金");
    prompt.ExpectMessage("次卡类型[洗车卡]购买成功！");
    ASSERT_TRUE(screen.Deliver(cancel));
    // One card of the type is held at the centre for this sale and stays held, as the booking
    // succeeded.
    EXPECT_EQ(xc::Reserved(Tenant(), "T1"), 1);
    const nlohmann::json sale = server->JournalOf("CustomerRPC.purchaseExchangeCard").back().Params[0];
    // The booking carries the log's number as its bill number, which is how the centre can
    // recognise the same sale when it is sent again.
    EXPECT_EQ(sale["billNo"], "VL1");
    EXPECT_EQ(sale["customerId"], "1");
    EXPECT_EQ(sale["accountBranchNum"], 7);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]->VipCardUserType, "次卡购买");
    EXPECT_EQ(logs[0]->VipCardUserPhone, "13800000001");
    EXPECT_DOUBLE_EQ(logs[0]->VipCardUserMoney, 100);
    EXPECT_EQ(logs[0]->VipCardUserMemo, "");
    // The till's log writes this far date for the type that the screen shows as "永久有效".
    EXPECT_EQ(logs[0]->VipCardUserValidDate, core::StrToDateTime("2100-01-01 00:00:01"));
    EXPECT_EQ(payments, 0);
}

// Sold "线上结算" and paid by a WeChat code: the log and the booking name the code's tender.
TEST_F(TimesCardPurchaseTest, AnOnlineSaleRecordsTheTenderTheCustomersCodeNamed)
{
    // The payment result names a tender other than the one chosen on the screen, and the result
    // has the last word in both the booking and the log.
    codeTender = "微信";
    auto screen = Screen();
    Choose(screen, "线上结算");
    bool cancel = false;
    prompt.ExpectMessage("次卡类型[洗车卡]购买成功！");
    ASSERT_TRUE(screen.Deliver(cancel));
    EXPECT_EQ(payments, 1);
    const nlohmann::json sale = server->JournalOf("CustomerRPC.purchaseExchangeCard").back().Params[0];
    EXPECT_EQ(sale["paymentType"], "微信");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]->VipCardUserPayment, "微信");
}

TEST_F(TimesCardPurchaseTest, ChangedTermsAndTheSalePeriodAreCheckedAgainAtTheSale)
{
    auto screen = Screen();
    Choose(screen, "现金");
    bool cancel = false;
    // The price rises from 100 to 120 after the type was chosen. Deliver compares the chosen terms
    // with the centre's current ones and stops, so the customer is not charged a price that no
    // longer holds.
    xc::ChangeCardType(Tenant(), "T1", {{"sellPrice", 120}});
    prompt.ExpectMessage("次卡售卖信息有变更，请重新选择后下单！");
    EXPECT_FALSE(screen.Deliver(cancel));

    // The end of the period counts by day: an end at 00:00:00 on 1 March still sells on that day,
    // while an end one second earlier lies on 29 February and does not.
    const struct
    {
        const char *To;
        bool Sells;
    } periods[] = {{"2024-03-01 00:00:00", true}, {"2024-02-29 23:59:59", false}};
    for (const auto &p : periods) {
        SCOPED_TRACE(p.To);
        nlohmann::json type = Type();
        type["purchaseFrom"] = DateJson("2024-02-20 00:00:00");
        type["purchaseTo"] = DateJson(p.To);
        // Replaces T1 with the dated type, which also puts the price back to 100. The screen is
        // opened afterwards so that it starts from these terms and not from changed ones.
        xc::AddCardType(Tenant(), type, 5);
        auto dated = Screen();
        Choose(dated, "现金");
        if (p.Sells)
            prompt.ExpectMessage("次卡类型[洗车卡]购买成功！");
        else
            prompt.ExpectMessage("次卡未在可购买时间范围内，请重新选择后下单！");
        EXPECT_EQ(dated.Deliver(cancel), p.Sells);
    }
    // Both refusals, for the changed price and for the ended period, came before the stock was
    // touched.
    EXPECT_EQ(Calls("ExchangeCardTypeRPC.inventoryUpdate"), 1u) << "only the sale in its period reserved";
}

// In cash the cashier still has the money at hand and can return it, so a refused booking ends the
// sale: the reservation goes back to 0 and no log is written.
TEST_F(TimesCardPurchaseTest, AFailedBookingAfterCashGivesTheStockBack)
{
    auto screen = Screen();
    Choose(screen, "现金");
    server->PlanFault("CustomerRPC.purchaseExchangeCard", {fakecenter::TenantFault::Kind::ErrorWithCode, 500, "维护中"});
    bool cancel = false;
    prompt.Expect(PromptKind::SystemBox, "次卡类型购买失败：500 : 维护中");
    EXPECT_FALSE(screen.Deliver(cancel));
    EXPECT_EQ(xc::Reserved(Tenant(), "T1"), 0);
    EXPECT_TRUE(logs.empty());
}

// Once money has moved online, a refused booking does not undo the sale. The screen stays open
// with the sale pending, and the next Deliver goes on from the booking, with the same number VL1
// and the same payment.
TEST_F(TimesCardPurchaseTest, APaidSaleWhoseBookingFailsKeepsItsReservationAndIsNeverPaidAgain)
{
    auto screen = Screen();
    Choose(screen, "线上结算");
    // Three refusals cover the tries that one Deliver makes for a paid sale, so the fourth
    // booking, on the next press, succeeds.
    RefuseBookings(3);
    bool cancel = false;
    prompt.Expect(PromptKind::SystemBox);
    EXPECT_FALSE(screen.Deliver(cancel));
    // Not cancelled: the window has to stay, since the sale in it is paid and still to be booked.
    EXPECT_FALSE(cancel);
    EXPECT_EQ(payments, 1);
    EXPECT_EQ(xc::Reserved(Tenant(), "T1"), 1) << "kept for the paid sale";
    EXPECT_THAT(LogText(), Not(HasSubstr("PAY00001234"))) << "the pay number masked";

    prompt.ExpectMessage("次卡类型[洗车卡]购买成功！");
    ASSERT_TRUE(screen.Deliver(cancel));
    EXPECT_EQ(payments, 1) << "booked again without a second payment";
    EXPECT_EQ(xc::Reserved(Tenant(), "T1"), 1);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]->VipCardUserPayNo, "PAY00001234");
    EXPECT_EQ(logs[0]->VipCardUserLogFid, "VL1");

    // The other side of the rule: a payment that was refused leaves nothing to protect. The
    // reserved count stays at 1, which is the first sale's card.
    payOnline = false;
    auto unpaid = Screen();
    Choose(unpaid, "线上结算");
    prompt.Expect(PromptKind::SystemBox, "次卡购买支付失败[余额不足]");
    EXPECT_FALSE(unpaid.Deliver(cancel));
    EXPECT_TRUE(cancel) << "an unpaid sale closes the screen";
    EXPECT_EQ(xc::Reserved(Tenant(), "T1"), 1) << "the unpaid reservation given back";
}

//! A cash sale booked at the centre whose reply is lost, for a member whose cards the centre
//! does not list by the phone: the second F2 sends the sale again under its bill number, and the
//! centre's duplicate-number answer is the proof that the first send was booked: the sale is
//! completed with the till's log, never taken for a refusal, never booked twice.
TEST_F(TimesCardPurchaseTest, ADuplicateBillNumberAnswerProvesTheLostSaleWasBooked)
{
    // A folder and a journal of its own. Both are declared before the screen, which keeps a
    // pointer to the journal, and so are destroyed after it.
    testsupport::TempDir folder;
    params::TMoneyJournal saleJournal{folder.Path()};
    cards::TimesCardPurchaseParts parts = Parts();
    parts.Journal = &saleJournal;
    auto customer = std::make_unique<model::TCustomerDTO>();
    customer->CustomerId = 1;
    customer->Phone = "13800000001";
    cards::TimesCardPurchaseModel screen(std::move(parts), std::move(customer));
    screen.Show();
    Choose(screen, "现金");
    fakecenter::TenantFault lost{fakecenter::TenantFault::Kind::DropBeforeReply};
    // The centre books the sale and then loses the reply, hence one sale held while the till knows
    // of none.
    lost.AfterEffect = true;
    server->PlanFault("CustomerRPC.purchaseExchangeCard", lost);
    bool cancel = false;
    prompt.Expect(PromptKind::SystemBox).WithCaption("错误");
    EXPECT_FALSE(screen.Deliver(cancel));
    // Held as pending even in cash, because the outcome is unknown; a plain refusal would have
    // ended the sale.
    EXPECT_TRUE(screen.PendingBooking());
    EXPECT_EQ(Sales(), 1u);

    prompt.ExpectMessage("次卡类型[洗车卡]购买成功！");
    ASSERT_TRUE(screen.Deliver(cancel));
    // Two requests but one sale. The second got the duplicate-number answer, and since the till
    // had sent that number before, it can only be its own sale.
    EXPECT_EQ(Calls("CustomerRPC.purchaseExchangeCard"), 2u) << "sent again under the same bill number";
    EXPECT_EQ(Sales(), 1u) << "booked once";
    ASSERT_EQ(logs.size(), 1u) << "the till's log of the sale written";
    EXPECT_EQ(logs[0]->VipCardUserLogFid, "VL1");
    EXPECT_TRUE(saleJournal.Files().empty());
    EXPECT_FALSE(screen.PendingBooking());
    EXPECT_TRUE(prompt.AllAnswered());
}

// The whole recovery happens inside one Deliver: the first booking loses its reply, the till
// pauses, reads the member's cards and finds the new one, so the cashier sees an ordinary success.
TEST_F(TimesCardJournalTest, ABookingWhoseReplyIsLostIsReadBackFromTheMembersCardsAndBookedOnce)
{
    auto screen = JournalScreen();
    Choose(*screen, "线上结算");
    server->PlanFault("CustomerRPC.purchaseExchangeCard", {fakecenter::TenantFault::Kind::DropBeforeReply});
    bool cancel = false;
    prompt.ExpectMessage("次卡类型[洗车卡]购买成功！");
    ASSERT_TRUE(screen->Deliver(cancel));
    EXPECT_EQ(Calls("CustomerRPC.purchaseExchangeCard"), 1u) << "the second try found the card instead of selling again";
    EXPECT_EQ(Sales(), 1u);
    EXPECT_EQ(payments, 1);
    EXPECT_EQ(xc::Reserved(Tenant(), "T1"), 1);
    EXPECT_EQ(SavedLogs(), 1);
    // Found by its pay number, the saved log shows that the recovered sale kept the payment it was
    // made with.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM vip_card_user_log WHERE vip_card_user_pay_no = 'PAY00001234'"), 1);
    EXPECT_TRUE(cardJournal.Files().empty());
    EXPECT_EQ(sleeper.Pauses().size(), 1u) << "three seconds before the read-back";
}

TEST_F(TimesCardJournalTest, APaidSaleLeftUnbookedIsBookedByTheNextScreenAfterARestartWithoutPayingAgain)
{
    LeaveASaleUnbooked();
    ASSERT_EQ(cardJournal.Files().size(), 1u);
    // Done speaks of the payment, not of the sale: the money is taken and the booking is still
    // owed. The entry therefore keeps the pay number and the centre's last error.
    const params::TMoneyEntry left = params::TMoneyJournal::Read(cardJournal.Files()[0]);
    EXPECT_EQ(left.Kind, cards::kTimesCardJournalKind);
    EXPECT_EQ(left.Stage, params::TMoneyStage::Done);
    EXPECT_EQ(left.PaymentRef, "PAY00001234");
    EXPECT_EQ(left.LastError, "500 : 维护中");
    EXPECT_EQ(xc::Reserved(Tenant(), "T1"), 1) << "the paid sale keeps its card";
    EXPECT_EQ(SavedLogs(), 0);

    // After this the new screen knows the sale from the journal file alone, as after a restart of
    // the till.
    ReopenDatabase();
    auto later = JournalScreen();
    EXPECT_TRUE(later->PendingBooking()) << "the member's paid sale found in the journal";
    bool cancel = false;
    prompt.ExpectMessage("次卡类型[洗车卡]购买成功！");
    // No type or tender is chosen on this screen; the pending sale brings its own, and Deliver
    // books it.
    ASSERT_TRUE(later->Deliver(cancel));
    EXPECT_EQ(payments, 1) << "never paid again";
    EXPECT_EQ(Sales(), 1u);
    EXPECT_EQ(xc::Reserved(Tenant(), "T1"), 1);
    EXPECT_EQ(SavedLogs(), 1);
    EXPECT_TRUE(cardJournal.Files().empty());
    EXPECT_FALSE(later->PendingBooking());
}

TEST_F(TimesCardJournalTest, TheResolverBooksALeftSaleOnceAlsoWhenItsOwnReplyIsLost)
{
    LeaveASaleUnbooked();
    ReopenDatabase();
    ASSERT_EQ(cardJournal.Files().size(), 1u);
    // The three refusals are used up, so this fault meets the resolver's own booking.
    server->PlanFault("CustomerRPC.purchaseExchangeCard", {fakecenter::TenantFault::Kind::DropBeforeReply});
    params::RegisterMoneyResolver(cards::kTimesCardJournalKind,
                                   [this](params::TMoneyEntry &entry, const params::TMoneyJournal &) {
                                       return Resolve(entry);
                                   });
    // First run: the centre books, but the reply is lost. The entry counts as pending and stays in
    // the journal, since reporting it as done would rest on a guess.
    const params::TMoneySummary lost = params::ResolvePendingMoneyOps(cardJournal);
    EXPECT_EQ(lost.Pending, 1) << "the reply lost: not known to be booked";
    EXPECT_EQ(Sales(), 1u);

    // Second run: the cards are read first and show the sale, so it is completed without another
    // booking and the log is written once.
    const params::TMoneySummary found = params::ResolvePendingMoneyOps(cardJournal);
    params::UnregisterMoneyResolver(cards::kTimesCardJournalKind);
    EXPECT_EQ(found.Done, 1);
    EXPECT_TRUE(cardJournal.Files().empty());
    EXPECT_EQ(Calls("CustomerRPC.purchaseExchangeCard"), 4u) << "three refused, one lost, none after the read-back";
    EXPECT_EQ(Sales(), 1u);
    EXPECT_EQ(SavedLogs(), 1);
    EXPECT_EQ(payments, 1);

    // a cash sale refused is not kept: the cashier still holds the money
    auto cash = JournalScreen();
    Choose(*cash, "现金");
    // One refusal is enough for cash. The fifth request in total is this one, after the four of
    // the paid sale.
    RefuseBookings(1);
    bool cancel = false;
    prompt.Expect(PromptKind::SystemBox);
    EXPECT_FALSE(cash->Deliver(cancel));
    EXPECT_FALSE(cash->PendingBooking());
    EXPECT_EQ(Calls("CustomerRPC.purchaseExchangeCard"), 5u) << "tried once";
    // The 1 left belongs to the paid sale booked above; the cash sale's own card was released.
    EXPECT_EQ(xc::Reserved(Tenant(), "T1"), 1) << "its reservation given back";
}

//! A cash sale booked at the centre whose reply is lost in one of the fault table's forms: the
//! sale is held open, journalled and named, never taken for a refusal; the next F2 reads the
//! member's cards back and books nothing twice.
class LostCashSaleTest : public TimesCardJournalTest, public ::testing::WithParamInterface<FaultRow>
{};

TEST_P(LostCashSaleTest, IsHeldOpenAndTheNextF2FindsItWithoutSellingTwice)
{
    auto screen = JournalScreen();
    Choose(*screen, "现金");
    PlanFaults(*server, "CustomerRPC.purchaseExchangeCard", GetParam().Kind, true);
    bool cancel = false;
    // The text tells the cashier two things: not to take the money again, and that the next
    // confirmation checks with the centre before it sends.
    prompt.Expect(PromptKind::SystemBox,
                  "次卡购买单据[VL1]金额[100.00]已收款，会员中心尚未确认是否售出，请勿重新收款；"
                  "再按确定将先向会员中心核实，未售出才重新提交！");
    EXPECT_FALSE(screen->Deliver(cancel));
    EXPECT_TRUE(screen->PendingBooking());
    EXPECT_EQ(Sales(), 1u);
    EXPECT_EQ(xc::Reserved(Tenant(), "T1"), 1) << "the reservation stays with the sale";
    ASSERT_EQ(cardJournal.Files().size(), 1u);
    // The cash is in the till, so the payment counts as done, and the entry is there to get the
    // booking confirmed.
    EXPECT_EQ(params::TMoneyJournal::Read(cardJournal.Files()[0]).Stage, params::TMoneyStage::Done);
    EXPECT_EQ(SavedLogs(), 0);

    prompt.ExpectMessage("次卡类型[洗车卡]购买成功！");
    // The same key now starts with the read-back. It finds the card, so the sale is completed with
    // its log and the journal is emptied.
    ASSERT_TRUE(screen->Deliver(cancel));
    EXPECT_EQ(Calls("CustomerRPC.purchaseExchangeCard"), 1u) << "found among the member's cards";
    EXPECT_EQ(Sales(), 1u);
    EXPECT_EQ(SavedLogs(), 1);
    EXPECT_TRUE(cardJournal.Files().empty());
    EXPECT_FALSE(screen->PendingBooking());
    EXPECT_EQ(payments, 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

// Runs the test once for each row of the table of lost replies, each run named after its row.
INSTANTIATE_TEST_SUITE_P(FaultTable, LostCashSaleTest, ::testing::ValuesIn(LostReplies()), FaultRowName);

//! A sale paid online whose payment was never learnt stops the next F2 for the member (also in
//! cash, also on a screen opened afresh): the kind's resolver reads the payment back first and,
//! while it cannot tell, the cashier is told the sale's number and amount, and nothing is
//! charged, reserved or booked.
TEST_F(TimesCardJournalTest, AnOpenSaleOfTheMemberStopsTheNextF2UntilItsPaymentIsReadBack)
{
    // The payment gives no outcome at all. The screen closes, since nothing can be booked yet, but
    // the journal keeps the sale as Unknown and its card stays reserved.
    payUnknown = true;
    auto screen = JournalScreen();
    Choose(*screen, cards::kOnlineTender);
    bool cancel = false;
    EXPECT_FALSE(screen->Deliver(cancel));
    EXPECT_TRUE(cancel);
    ASSERT_EQ(cardJournal.Files().size(), 1u);
    EXPECT_EQ(params::TMoneyJournal::Read(cardJournal.Files()[0]).Stage, params::TMoneyStage::Unknown);

    int readBacks = 0;
    params::RegisterMoneyResolver(cards::kTimesCardJournalKind,
                                   [&](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                       // The saving callback does nothing, as no sale is to be
                                       // booked here. The read-back counts its calls and cannot
                                       // tell, so the entry stays open however often it is asked.
                                       return cards::ResolveTimesCardEntry(
                                           entry, journal, *member, [](const model::TVipCardUserLog &) {},
                                           [&](const params::TMoneyEntry &, std::string &) {
                                               ++readBacks;
                                               return services::EHeld::CannotTell;
                                           });
                                   });
    // Another screen and another tender, yet the same member: the block depends on the open sale
    // in the journal and not on the window that made it.
    auto next = JournalScreen();
    Choose(*next, "现金");
    prompt.Expect(PromptKind::SystemBox, "次卡购买单据[VL1]金额[100.00]支付结果未知，系统将按此单号核实，请勿重新收款！");
    EXPECT_FALSE(next->Deliver(cancel));
    params::UnregisterMoneyResolver(cards::kTimesCardJournalKind);
    // At least one, because the number of read-backs is not what matters; that one happened before
    // the key was refused is.
    EXPECT_GE(readBacks, 1) << "read back before the key acts";
    EXPECT_EQ(payments, 1) << "nothing charged again";
    // The stop comes before a number is drawn: VL1 is still the last one given.
    EXPECT_EQ(numbers, 1) << "no second sale numbered";
    EXPECT_EQ(Sales(), 0u);
    EXPECT_EQ(xc::Reserved(Tenant(), "T1"), 1) << "the open sale keeps its card, no second one reserved";
    EXPECT_EQ(cardJournal.Files().size(), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace cardstest

namespace cardstest {
namespace {

//! The times-card windows offscreen over the same centre and database.
class TimesCardViewsTest : public TimesCardPurchaseTest
{
protected:
    void SetUp() override
    {
        // Qt needs its application object before any widget is made, so this comes before the rest
        // of the set-up.
        uitest::EnsureApp();
        TimesCardPurchaseTest::SetUp();
    }
    ui::DialogContext context;
};

TEST_F(TimesCardViewsTest, ThePhonePanelAndTheKeypadFindTheCard)
{
    cards::TimesCardInputModel model(InputParts());
    cards::TFrmExchangeCard view(model, context);
    view.show();
    // The chosen panel is recognised by its yellow style; the barcode panel has it when the dialog
    // opens.
    EXPECT_NE(view.Panel(0)->styleSheet().indexOf("yellow"), -1) << "the barcode first";
    QTest::mouseClick(view.Panel(1), Qt::LeftButton);
    EXPECT_EQ(model.CurrentMedium(), cards::TimesCardInputModel::Phone);
    EXPECT_EQ(view.Tips()->text(), QString::fromStdString("请输入手机号码"));
    // The number is entered in two ways on purpose: seven digits from the keyboard, then 0, 0, 0,
    // 1 on the touch keypad. Both have to end in the same box, giving 13800000001.
    QTest::keyClicks(view.Edit(), "1380000");
    for (const int key : {0, 0, 0, 1})
        QTest::mouseClick(view.findChild<QPushButton *>(QString("tchKey1_%1").arg(key)), Qt::LeftButton);
    EXPECT_EQ(view.Edit()->text(), QString("13800000001"));
    // This keypad button confirms the dialog, which then holds the card found by the phone.
    QTest::mouseClick(view.findChild<QPushButton *>("tchKey1_12"), Qt::LeftButton);
    EXPECT_EQ(view.result(), QDialog::Accepted);
    ASSERT_TRUE(model.Card().has_value());
    EXPECT_EQ(model.Card()->CardId, "K1");
}

TEST_F(TimesCardViewsTest, ACardReadByBarcodeExchangesTwoGoodsOnTheGridAndPrintsItsVoucher)
{
    xc::AddCard(Tenant(), CardJson("K1", 5));
    // The callback would cancel a dialog, so a card coming back shows that the number was enough
    // by itself.
    const auto card = cards::InputExchangeCard(InputParts(), kBarcode, [](cards::TimesCardInputModel &) { return false; });
    ASSERT_TRUE(card.has_value());
    // Named with its class, because the purchase fixture's Parts() hides it and makes the parts of
    // the sale screen.
    cards::TimesCardConsumptionParts parts = TimesCardTest::Parts();
    std::vector<std::string> printed;
    reports::ReportEnvironment env;
    env.prompt = &prompt;
    env.programDir = dir.Path();
    // Catches the voucher as text lines, so that the printed content can be compared without a
    // printer.
    env.systemPrint = [&](reports::Report &report, const std::string &, int) {
        printed = reports::ReceiptTextExport::Lines(report.Prepare());
        std::ofstream file(dir / "exchange.txt");
        for (const std::string &line : printed)
            file << line << "\n";
        return true;
    };
    reports::SetReportEnvironment(&env);
    parts.PrintVoucher = [](const model::TPosOrder &order, const services::json::TExchangeCardConsumeSaveDTO &use) {
        reports::PrintExchangeCardConsume(order, &use);
    };
    cards::TimesCardConsumptionModel screen(std::move(parts), *card);
    cards::TFrmTouchExchangeConsume view(screen, context);
    view.show();
    ASSERT_EQ(view.Grid()->rowCount(), 2);
    EXPECT_EQ(view.Name()->text(), QString::fromStdString("[洗车卡][5/10]:(可选数量 5,已选 0)"));
    for (const auto &[item, quantity] : {std::pair{100, 2}, std::pair{200, 1}}) {
        const int row = static_cast<int>(RowOf(screen, item));
        prompt.Expect(PromptKind::InputNumber).Answer(quantity);
        // A click on the quantity column asks for a number, and the scripted answer has to appear
        // in the cell. The signal is emitted directly, so no pixel positions are involved.
        emit view.Grid()->cellClicked(row, 5);
        EXPECT_EQ(view.Grid()->item(row, 5)->text(), QString::number(quantity));
    }
    prompt.ExpectConfirm("次卡[洗车卡]确定兑换3次吗").Answer(true);
    prompt.ExpectMessage("兑换成功");
    view.Ok();
    // Taken back as soon as the voucher has printed; `env` is a local object and must not stay
    // registered.
    reports::SetReportEnvironment(nullptr);
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_EQ(Calls("CustomerRPC.saveExchangeCardConsume"), 1u);
    EXPECT_EQ(xc::Card(Tenant(), "K1")["balanceTime"], 2);
    EXPECT_EQ(SettledExchangeOrders(), 1);
    ASSERT_EQ(uploads.size(), 1u) << "the upload started";
    const auto stored = orders.Read(uploads[0]);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->OrderSaleType, 10);
    ASSERT_EQ(stored->GetPaymentArray()->Count(), 1);
    EXPECT_EQ((*stored->GetPaymentArray())[0]->PaymentPayBy, "次卡兑换");
    ASSERT_TRUE(std::filesystem::exists(dir / "exchange.txt"));
    std::string all;
    for (const std::string &line : printed)
        all += line + "\n";
    EXPECT_THAT(all, HasSubstr("次卡兑换单"));
    // 5 left less 2 + 1 exchanged, the same 2 the centre holds.
    EXPECT_THAT(all, HasSubstr("剩余次数： 2"));
    EXPECT_THAT(all, HasSubstr("商品200"));
    EXPECT_THAT(LogText(), Not(HasSubstr(kBarcode))) << "the printed card number masked";
}

TEST_F(TimesCardViewsTest, TheSaleScreenShowsTheChosenTypeAndF2SellsIt)
{
    auto screen = Screen();
    cards::TFrmVipExchangeCard view(screen, context);
    view.show();
    EXPECT_EQ(view.Field("edtName")->text(), QString::fromStdString("李四"));
    ASSERT_EQ(view.Types()->count(), 1);
    // Nothing is chosen when the window opens, so the cashier has to pick the type; picking it
    // fills in price and validity.
    EXPECT_EQ(view.Types()->currentIndex(), -1);
    view.Types()->setCurrentIndex(0);
    EXPECT_EQ(view.Field("edtMoney")->text(), QString("100"));
    EXPECT_EQ(view.Field("edtDate")->text(), QString::fromStdString("永久有效"));
    // The tender is found by its text, so the test does not depend on the order of the list.
    view.Tenders()->setCurrentIndex(view.Tenders()->findText(QString::fromStdString("现金")));
    prompt.ExpectMessage("次卡类型[洗车卡]购买成功！");
    // F2 runs the sale from the keyboard. The accepted window and the one log together show that
    // the key reached the model once.
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_EQ(logs.size(), 1u);
}

} // namespace
} // namespace cardstest
