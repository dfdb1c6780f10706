// Prize exchange: the activities and records of the retail POS server read into their
// transfer objects, the screen's tiles and records, the record dialog with the activity's used
// pieces in the server's cache, its payment that is never taken twice, and the refund that is
// journalled before the money goes back; against the tenant server on loopback.
#include "FaultTable.h"
#include "ChannelRefundPayments.h"
#include "PrizeExchangeFixture.h"
#include "params/money/HandFindingEffects.h"
#include "params/payment/OnlinePayQueries.h"
#include "UiTestApp.h"
#include "cards/common/DepositPaymentTypes.h"
#include "cards/prizes/PrizeViews.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QPixmap>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <optional>
#include <set>

namespace cards {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using testsupport::PromptKind;

// Checks the JSON readers without the server. A missing member must give an empty list, an empty
// optional or an empty details list, never an exception, because the screen builds its tiles
// straight from these objects.
TEST(PrizeExchangeJsonTest, TheReadersTakeWhatTheServerGivesAndMissingMembersAsEmpty)
{
    using namespace services::json;
    using TJ = services::TJsonValue;
    // An object with a member but no "result" stands for a reply of the wrong shape. The list
    // reader answers it with an empty vector and the single-object reader with an empty optional,
    // so callers test for emptiness and not for an error.
    const TJ none = {{"id", 1}};
    EXPECT_TRUE(TPosExchangeActivityPosDTO::FromResultList(&none).empty()) << "a reply without \"result\"";
    EXPECT_FALSE(TPosExchangeRecordPageTotalDTO::FromResult(&none).has_value());

    const TJ from = DateObject(core::EncodeDate(2026, 3, 1));
    const TJ to = DateObject(core::EncodeDate(2026, 3, 10));
    // The nesting matters: "result" holds a "list", and the details of each activity are again an
    // object with their own "list". X1 has both levels. X2 has only its number, so it checks that
    // missing dates and details do not drop the activity itself.
    const TJ reply = {{"result",
                         {{"list",
                           {{{"posExchangeNo", "X1"},
                             {"exchangeDateFrom", from},
                             {"exchangeDateTo", to},
                             {"details",
                              {{"list",
                                {{{"posExchangeNo", "X1"}, {"posExchangeDetailNum", 2}, {"exchangeAddMoney", "2.50"}}}}}}},
                            {{"posExchangeNo", "X2"}}}}}}};
    const auto activities = TPosExchangeActivityPosDTO::FromResultList(&reply);
    ASSERT_EQ(activities.size(), 2u);
    // Guards the indexed reads below: ASSERT ends the test here if the details were not read,
    // where EXPECT would go on into an empty vector.
    ASSERT_EQ(activities[0].Details.size(), 1u);
    EXPECT_DOUBLE_EQ(activities[0].Details[0].ExchangeAddMoney, 2.5) << "a money value read from its text";
    // The detail in the reply has no dates of its own, so 2026-03-10 can only have been copied
    // down from the activity. Tiles and the expiry of the used count work from the offer alone and
    // rely on this copy.
    EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd", activities[0].Details[0].ExchangeDateTo), "2026-03-10")
        << "every offer carries its activity's period";
    EXPECT_TRUE(activities[1].Details.empty());

    // The two items are built to differ in one point: the first has a grade name and the second
    // has an empty one. An empty grade name must count as none, so the second falls back to its
    // item name.
    const TJ graded = {{"recordFid", "PE1"},
                         {"posItem", {{"itemNum", 11}, {"itemName", "保温杯"}, {"itemGradeName", "红色"}}},
                         {"exchangePosItem", {{"itemNum", 12}, {"itemName", "积分卡"}, {"itemGradeName", ""}}}};
    const auto record = TPosExchangeRecordPagePosDTO::FromJson(&graded);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->ItemName, "红色") << "the grade's name where there is one";
    EXPECT_EQ(record->ExchangeItemName, "积分卡");
    EXPECT_EQ(record->ExchangeItemNum, 12);
}

using prizetest::CountingDrawer;
using prizetest::PrizeExchangeTest;

// Five offers go in and two tiles come out. Offer 2 falls out through item 13 (no stock), offer 3
// through item 14 (sale stopped) and offer 4 through exchange item 99, which is not known. Offers
// 1 and 5 are left, in that order, so the indexes 0 and 1 below refer to them.
TEST_F(PrizeExchangeTest, TilesLeaveOutWhatCannotBeSoldAndTheFilterMatchesEitherName)
{
    outOfStock = {13};
    ceased = {14};
    PutActivity({Offer(1, 11, 12, 2, 1, 0), Offer(2, 13, 12, 2, 1, 0), Offer(3, 14, 12, 2, 1, 0),
                 Offer(4, 11, 99, 2, 1, 0), Offer(5, 11, 12, 3, 2, 0, 7)});
    PrizeExchangeScreenModel screen(ports);
    // Open reads the activities and builds the tiles, so stock, stopped sales and activities have
    // to be set up before it.
    ASSERT_TRUE(screen.Open());
    ASSERT_EQ(screen.Tiles().size(), 2u) << "no tile for stock, a stopped sale or an unknown exchange item";
    EXPECT_EQ(screen.Tiles()[1].ItemText, "蓝色款") << "the grade's name";
    // The price on the tile belongs to item 12, the one handed in, and not to the prize. The
    // record keeps the prize's own price instead, which the limited-offer test checks as 11.00.
    EXPECT_DOUBLE_EQ(screen.Tiles()[0].ItemRegularPrice, 12) << "the exchange item's level-1 price";
    EXPECT_EQ(PrizeTileLines(screen.Tiles()[0]),
              (std::vector<std::string>{"兑换：积分卡", "商品：保温杯", "数量：1；加价：2.00", "开始：2026-03-01",
                                        "结束：2026-03-10"}));
    EXPECT_EQ(screen.Rows(), 1);
    EXPECT_EQ(screen.Columns(), 2);

    // The filter works on the initials of the names in either case: "bw" finds 保温杯 on the first
    // tile only, since the second shows its grade name, "JF" finds 积分卡 on both and "LS" finds 蓝色款.
    // "BJ" would match if the item's and the exchange item's initials were joined into one string
    // (BWB followed by JFK), so its zero shows that each name is matched by itself.
    for (const auto &[filter, tiles] : std::vector<std::pair<std::string, std::size_t>>{
             {"bw", 1}, {"JF", 2}, {"LS", 1}, {"BJ", 0}}) {
        screen.SetFilter(filter);
        EXPECT_EQ(screen.Tiles().size(), tiles) << filter;
    }
}

// Of the tenders offered by the till only cash and the bank card may pay for a prize, and they
// come out by sequence and not in the order they were added. 签单 has the lowest sequence, so it
// would head the list if it were let through.
TEST_F(PrizeExchangeTest, ThePrizeTendersAreCashAndBankCardForSalesByTheirSequence)
{
    model::TPosPaymentTypeParamArray tenders;
    // The pointer from Add belongs to the array, so nothing is released here. All tenders get the
    // same general and card flags, which leaves the name, the sequence and the sale-order flag as
    // the only differences that can decide the result.
    const auto add = [&](const char *name, int sequence, bool forSales) {
        model::TPosPaymentTypeParam *t = tenders.Add();
        t->PaymentTypeName = name;
        t->PaymentTypeSequence = sequence;
        t->POSPaymentType = true;
        t->POSOrderPaymentType = forSales;
        t->POSCardPaymentType = true;
    };
    // Cash is added first with sequence 3 and the bank card second with 2, so the expected order
    // 银联卡, 现金 proves the sorting.
    add("现金", 3, true);
    add("银联卡", 2, true);
    add("签单", 1, true);
    add("微信记账", 4, true);
    host.RemoveCache(params::cachekey::PosPaymentTypeParams);
    // A copy goes into the cache while the test keeps its own array, which it changes further
    // down. The cached list and the argument therefore have to be brought into step by hand each
    // time.
    PutList(params::cachekey::PosPaymentTypeParams, params::testing::Copy(tenders));
    EXPECT_EQ(BuildPrizeExchangePaymentTypes(tenders), (std::vector<std::string>{"银联卡", "现金"}))
        << "no other card tenders, no coupon entries";
    // Index 1 is the bank card, the second tender added. Only its sale-order flag is cleared, and
    // the cached copy is replaced afterwards because the change does not reach it.
    tenders[1]->POSOrderPaymentType = false;
    host.RemoveCache(params::cachekey::PosPaymentTypeParams);
    PutList(params::cachekey::PosPaymentTypeParams, params::testing::Copy(tenders));
    EXPECT_EQ(BuildPrizeExchangePaymentTypes(tenders), (std::vector<std::string>{"现金"}))
        << "a bank card not usable for sale orders";
}

// When the activities cannot be read the form function returns false without ever calling the
// function that shows the window. That function returns 1, which counts as accepted elsewhere in
// these tests, so a false result here can only come from the failed read.
TEST_F(PrizeExchangeTest, TheActivitiesThatCannotBeReadEndTheScreen)
{
    server.PlanFault("PosExchangeActivityRPC.find", {TenantFault::Kind::ErrorWithCode, 5, "忙"});
    bool shown = false;
    EXPECT_FALSE(ShowPosExchangeActivityForm(ports, [&](PrizeExchangeScreenModel &) {
        shown = true;
        return 1;
    }));
    EXPECT_FALSE(shown);
}

// Follows a limited offer through the check of the used pieces, the confirmation, the record, the
// income and the new count. The limit is in pieces, not shares: each share of this offer takes 2
// pieces and 2.50, up to 100 pieces for the whole offer.
TEST_F(PrizeExchangeTest, ALimitedOfferChecksTheUsedPiecesAndRaisesThemInTheCache)
{
    const TPrizeOffer offer = OfferOf(Offer(4, 11, 12, 2.5, 2, 100));
    // The cache key is built from the activity number and the detail number, X1 and 4, so offers
    // of one activity are counted apart. With 95 of 100 pieces used, 5 are left.
    retail->SetCache("4020", "POSEXCHANGE_X1_4", "95", 10);
    PrizeExchangeRecordModel dialog(ports, offer);
    EXPECT_EQ(dialog.ItemText(), "保温杯");
    EXPECT_EQ(dialog.ExchangeText(), "积分卡");
    // 3 shares are 3 x 2 = 6 pieces and 3 x 2.50 = 7.50. Six is more than the 5 pieces left, so
    // Confirm stops with a message naming the remainder before it asks for the confirmation.
    dialog.SetShares(3);
    EXPECT_DOUBLE_EQ(dialog.Pieces(), 6);
    EXPECT_EQ(dialog.MoneyText(), "7.50");
    prompt.ExpectMessage("兑奖商品数量不足[5.00], 无法兑换，请联系总部处理！");
    EXPECT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Stay);

    // 2 shares are 4 pieces and 5.00. This fits in the 5 left, and the same dialog can go on after
    // the refusal because nothing was taken or recorded by the first attempt.
    dialog.SetShares(2);
    prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[5.00]？").Answer(true);
    EXPECT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Ok);
    const json cache = Tenant().DataSet("posCache")["POSEXCHANGE_X1_4"];
    // 95 pieces used before plus the 4 of this exchange, written with three decimals as the cache
    // keeps its counts as text.
    EXPECT_EQ(cache["value"], "99.000");
    // The expiry is in minutes from the till's clock, 2026-03-06 10:00: four whole days up to
    // 10:00 on the 10th, then 13 hours 59 minutes, 6599 in all. The seconds left over are dropped.
    EXPECT_EQ(cache["expireTime"], 4 * 1440 + 13 * 60 + 59) << "until 23:59:59.999 of the activity's last day";
    const std::vector<json> kept = Kept();
    ASSERT_EQ(kept.size(), 1u);
    // exchangeAmount is the number of shares (2) and itemAmount the pieces handed out (4). Mixing
    // them up would pass for any offer of one piece a share, which is why this one gives two.
    EXPECT_EQ(kept[0]["exchangeAmount"], "2.00");
    EXPECT_EQ(kept[0]["itemAmount"], "4.00");
    EXPECT_EQ(kept[0]["paymentType"], "现金");
    EXPECT_EQ(kept[0]["shiftTableNum"], "3");
    EXPECT_EQ(kept[0]["storehouseNum"], 8);
    EXPECT_EQ(kept[0]["itemRegularPrice"], "11.00") << "the item's own level-1 price";
    ASSERT_EQ(IncomeSaves(), 1u);
    EXPECT_EQ(IncomeSent(0)["otherInoutKind"], "兑奖");
    EXPECT_EQ(IncomeSent(0)["otherInoutMemo"], "兑奖");
    EXPECT_EQ(drawer.Opens, 1) << "no tender controls the drawer: it opens";
    // An exchange that went through all its steps leaves no journal entry. An entry that stays
    // behind means that some step is still open.
    EXPECT_EQ(JournalFiles(), 0u);
}

// Each refusal comes before the confirmation question: no question is scripted, so a prompt of
// that kind would be one the test does not expect. The closing checks show that no record, income
// or count was sent by the three attempts.
TEST_F(PrizeExchangeTest, WhatIsRefusedBeforeAnythingIsRecorded)
{
    const TPrizeOffer limited = OfferOf(Offer(4, 11, 12, 2, 1, 100));
    // The used count of a limited offer lives on the server, so without a connection it cannot be
    // checked and the exchange must not start. An unlimited offer does go on offline, as the next
    // test shows.
    online = false;
    PrizeExchangeRecordModel offline(ports, limited);
    prompt.ExpectMessage("网络异常，请重试！");
    EXPECT_EQ(offline.Confirm(), PrizeExchangeRecordModel::Outcome::Stay);

    online = true;
    outOfStock = {11};
    PrizeExchangeRecordModel noStock(ports, limited);
    prompt.ExpectMessage("商品项目[保温杯]库存不足，不允许销售！");
    EXPECT_EQ(noStock.Confirm(), PrizeExchangeRecordModel::Outcome::Stay);

    outOfStock.clear();
    PrizeExchangeRecordModel shares(ports, limited);
    // Zero shares is the empty input of this dialog. Besides the message, the model tells the view
    // through FocusWanted which field to return to.
    shares.SetShares(0);
    prompt.ExpectMessage("请填写[数量]！");
    EXPECT_EQ(shares.Confirm(), PrizeExchangeRecordModel::Outcome::Stay);
    EXPECT_EQ(shares.FocusWanted(), PrizeExchangeRecordModel::Focus::Shares);
    EXPECT_TRUE(Kept().empty());
    EXPECT_EQ(IncomeSaves(), 0u);
    EXPECT_EQ(server.JournalOf("PosCacheRPC.setCache").size(), 0u);
}

// With no money to collect the chosen tender has no meaning: the model records cash, starts no
// payment and books no income, since an income of 0.00 would be a document without money behind
// it.
TEST_F(PrizeExchangeTest, NoAddedMoneyRecordsCashAndBooksNoOtherIncome)
{
    const TPrizeOffer offer = OfferOf(Offer(1, 11, 12, 0, 1, 0));
    online = false; // an unlimited offer needs no connection for its count
    PrizeExchangeRecordModel dialog(ports, offer);
    // Tender 1 is the online one, recorded as 支付宝 in the tests that charge money. Choosing it
    // makes sure that the record's 现金 comes from the zero amount and not from the default
    // selection.
    dialog.SelectTender(1);
    prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[0.00]？").Answer(true);
    EXPECT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Ok);
    ASSERT_EQ(Kept().size(), 1u);
    EXPECT_EQ(Kept()[0]["paymentType"], "现金");
    EXPECT_EQ(IncomeSaves(), 0u);
    EXPECT_TRUE(payments.starts.empty());
    EXPECT_EQ(server.JournalOf("PosCacheRPC.setCache").size(), 0u) << "an unlimited offer writes no count";
}

// The steps run in a fixed order: journal entry, payment, exchange record, income, removal of the
// entry. The failure is placed on the income, so at the second Confirm the payment and the record
// must both be skipped and only the income sent again.
TEST_F(PrizeExchangeTest, APaidExchangeWhoseIncomeSaveFailsIsCompletedWithoutASecondPayment)
{
    const TPrizeOffer offer = OfferOf(Offer(1, 11, 12, 5, 1, 0));
    payments.answerAt = 3;
    payments.answer.Paid = true;
    server.PlanFault("BizJsonRPC.saveAndAuditOtherInout", {TenantFault::Kind::ErrorWithCode, 31, "网络中断"});
    std::vector<params::TMoneyStage> whileWaiting;
    // The wait for the payment's answer is the one moment when the till could stop with the
    // customer's money on the way, so the journal is read right there. The list must hold one
    // InFlight: that proves one entry, one wait and the stage written before the wait began.
    ports.RunUntil = [this, &whileWaiting](const std::function<bool()> &done) {
        for (const auto &file : journal.Files())
            whileWaiting.push_back(params::TMoneyJournal::Read(file).Stage);
        cardstest::WaitInSeconds(payments, done, scheduler, dispatcher);
    };
    PrizeExchangeRecordModel dialog(ports, offer);
    dialog.SelectTender(1);
    prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[5.00]？").Answer(true);
    // The system box reports the failed income. The dialog stays open and turns pending, which
    // makes its next OK a completion of this exchange and not a new one.
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Stay);
    EXPECT_TRUE(dialog.Pending());
    EXPECT_EQ(whileWaiting, (std::vector<params::TMoneyStage>{params::TMoneyStage::InFlight}))
        << "the payment is in the journal, in flight, before it starts";
    EXPECT_EQ(JournalFiles(), 1u) << "the paid exchange waits in the journal";
    ASSERT_EQ(Kept().size(), 1u);
    EXPECT_EQ(Kept()[0]["paymentType"], "支付宝");
    // The pay number is the bill number with a Y behind it: bill B1, payment B1Y. The record
    // carries it so that the payment can be found again from the exchange.
    EXPECT_EQ(Kept()[0]["paymentTransactionNo"], "B1Y");

    server.ClearFaults();
    // No question is scripted for this second press, because the customer already agreed and paid.
    // Confirm takes up the pending exchange at its first open step.
    EXPECT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Ok);
    EXPECT_EQ(payments.starts.size(), 1u) << "paid once";
    EXPECT_EQ(Kept().size(), 1u) << "the record the server took is not sent again";
    // IncomeSaves counts the calls and not the documents booked, so the failed call is number 0
    // and the repeat number 1. The repeat has to carry the same bill number, by which the server
    // can recognise the income.
    ASSERT_EQ(IncomeSaves(), 2u);
    EXPECT_EQ(IncomeSent(1)["otherInoutBillNo"], "B1") << "the same bill";
    EXPECT_EQ(IncomeSent(1)["otherInoutPayNo"], "B1Y");
    EXPECT_EQ(JournalFiles(), 0u);
}

// The till's payment mode cannot be read as the exchange's entry keeps it: nothing escapes the key,
// the payment goes on, and its entry keeps no mode (read back as a code the customer may still
// pay, never as one whose "not paid" is believed).
TEST_F(PrizeExchangeTest, AnExchangePaidWhileTheTillsPayModeCannotBeReadKeepsNone)
{
    const TPrizeOffer offer = OfferOf(Offer(1, 11, 12, 5, 1, 0));
    // the pay code's screen reads it first, the entry's keep second
    payments.modeUnreadableAtRead = 2;
    payments.answerAt = 3;
    payments.answer.Paid = true;
    // An optional tells "no mode kept" from a mode that was read as an empty text, and the entry
    // is expected to hold the former.
    std::vector<std::optional<std::string>> modesWhileWaiting;
    ports.RunUntil = [this, &modesWhileWaiting](const std::function<bool()> &done) {
        for (const auto &file : journal.Files())
            modesWhileWaiting.push_back(params::PayModeOf(params::TMoneyJournal::Read(file)));
        cardstest::WaitInSeconds(payments, done, scheduler, dispatcher);
    };
    PrizeExchangeRecordModel dialog(ports, offer);
    dialog.SelectTender(1);
    prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[5.00]？").Answer(true);
    // Declared outside the macro so that the result outlives the guarded statement, and started as
    // Stay so that an exception also fails the check of the outcome.
    PrizeExchangeRecordModel::Outcome outcome = PrizeExchangeRecordModel::Outcome::Stay;
    EXPECT_NO_THROW(outcome = dialog.Confirm());
    EXPECT_EQ(outcome, PrizeExchangeRecordModel::Outcome::Ok);
    EXPECT_EQ(modesWhileWaiting, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_EQ(payments.starts.size(), 1u);
    EXPECT_EQ(IncomeSaves(), 1u);
    EXPECT_EQ(JournalFiles(), 0u);
}

// A refusal by the centre differs from a lost reply: the server has answered, so asking again by
// itself would change nothing and the decision belongs to the cashier. Both answers, retry and
// give up, are run against an entry made in the same way.
TEST_F(PrizeExchangeTest, AnExchangeTheCentreRefusedIsNeverSentAgainByItselfAndWaitsForTheCashier)
{
    const TPrizeOffer offer = OfferOf(Offer(1, 11, 12, 5, 1, 0));
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "the cashier retries" : "the cashier gives it up");
        // Each pass starts with no records, the bill counter at 0 and the drawer count at 0, so
        // both passes work with bill B1. The server's call journal is not reset, hence the base
        // value for the income calls taken just below.
        Tenant().SetDataSet("exchangeRecords", json::array());
        bills = 0;
        drawer.Opens = 0;
        const std::size_t saves = IncomeSaves();
        // A planned fault is used up by one call. The upload of the dialog meets it, and the retry
        // further down gets through without the faults being cleared.
        server.PlanFault("PosExchangeActivityRPC.upload", {TenantFault::Kind::ErrorWithCode, 31, "网络中断"});
        {
            PrizeExchangeRecordModel dialog(ports, offer);
            prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[5.00]？").Answer(true);
            prompt.Expect(PromptKind::SystemBox, "兑奖单据[B1]金额[5.00]被中心拒绝[31 : 网络中断]，按【确定】以原单号重试，"
                                                 "或在兑奖界面放弃并退还顾客款项！")
                .WithCaption("提示");
            EXPECT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Stay);
        } // the cashier closed the dialog with the cash taken
        // The model is gone by now, so whatever follows works from the journal file alone, as it
        // would after a restart of the till.
        ASSERT_EQ(JournalFiles(), 1u);
        EXPECT_EQ(params::TMoneyJournal::Read(journal.Files()[0]).Stage, params::TMoneyStage::Refused);

        // the login's resolve sends nothing and names it with its number, amount and refusal
        params::RegisterMoneyResolver(kPrizeExchangeJournalKind, [this](params::TMoneyEntry &e, const params::TMoneyJournal &j) {
            return ResolvePrizeEntry(e, j, ports);
        });
        // Two logins in a row show that being named does not settle the entry: it is still pending
        // and is listed again with the same text.
        for (int login = 0; login < 2; ++login) {
            prompt.Expect(PromptKind::LongMessage,
                          "以下1笔资金操作结果尚未确认，请勿重复操作：\n[奖品兑换]单号[B1]金额[5.00]时间[2026-03-06 "
                          "10:00:00]已被中心拒绝，请到原操作界面重试或放弃");
            EXPECT_EQ(params::ResolveAllMoneyRoads(journal, &prompt).Pending, 1);
        }
        // The resolver holds this test's objects, so it is taken out of the registry before they
        // go away. The prize screen below does not need it.
        params::UnregisterMoneyResolver(kPrizeExchangeJournalKind);
        // The count runs over both passes. In the first pass the dialog's upload is the only one
        // so far, 1. In the second, the first pass has added its refused upload and its successful
        // retry, and the new dialog one more, 3.
        EXPECT_EQ(server.JournalOf("PosExchangeActivityRPC.upload").size(), retry ? 1u : 3u) << "never sent again by itself";
        EXPECT_EQ(IncomeSaves(), saves);

        // the prize screen names it, and the cashier's answer settles it under the same number
        PrizeExchangeScreenModel screen(ports);
        ASSERT_EQ(screen.RefusedEntries().size(), 1u);
        EXPECT_EQ(screen.RefusedEntries()[0].Text, "兑奖单据[B1]金额[5.00]被中心拒绝");
        if (retry) {
            prompt.ExpectMessage("兑奖成功！");
            // The retry uses the bill number as its key and sends the record and then the income
            // under that number, B1. Only after that does the drawer open for the cash.
            EXPECT_TRUE(screen.RetryRefused(kPrizeExchangeJournalKind, "B1"));
            ASSERT_EQ(Kept().size(), 1u);
            EXPECT_EQ(Kept()[0]["tillRecordNo"], "B1");
            ASSERT_EQ(IncomeSaves(), saves + 1);
            EXPECT_EQ(IncomeSent(saves)["otherInoutBillNo"], "B1");
            EXPECT_EQ(drawer.Opens, 1) << "the cash goes into the drawer";
        } else {
            prompt.ExpectMessage("兑奖单据[B1]已放弃，请将收取的款项[5.00]退还顾客！");
            // Giving up sends nothing to the server: it tells the cashier what to pay back and
            // closes the entry. The drawer count stays 0, so the model leaves handing the money
            // back to the cashier.
            EXPECT_TRUE(screen.GiveUpRefused(kPrizeExchangeJournalKind, "B1"));
            EXPECT_TRUE(Kept().empty());
            EXPECT_EQ(IncomeSaves(), saves);
            EXPECT_EQ(drawer.Opens, 0);
        }
        EXPECT_EQ(JournalFiles(), 0u);
        EXPECT_TRUE(screen.RefusedEntries().empty());
    }
}

// The same choice as on the prize screen, but asked by the form function before the window is
// shown: one confirm box where OK retries and Cancel gives up. Either answer settles the entry,
// and the screen then opens.
TEST_F(PrizeExchangeTest, TheScreenAsksOfARefusedExchangeBeforeItOpens)
{
    const TPrizeOffer offer = OfferOf(Offer(1, 11, 12, 5, 1, 0));
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retried" : "given up");
        Tenant().SetDataSet("exchangeRecords", json::array());
        // The ledger keeps the income booked in the first pass, so the second pass must not use B1
        // again. Starting the counter at 1 makes its bill B2.
        bills = retry ? 0 : 1;
        const std::string bill = retry ? "B1" : "B2";
        server.PlanFault("BizJsonRPC.saveAndAuditOtherInout", {TenantFault::Kind::ErrorWithCode, 31, "网络中断"});
        {
            PrizeExchangeRecordModel dialog(ports, offer);
            prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[5.00]？").Answer(true);
            prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
            EXPECT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Stay);
        }
        prompt.ExpectConfirm("兑奖单据[" + bill + "]金额[5.00]被中心拒绝，按【确定】以原单号重试，按【取消】放弃并退还顾客款项！")
            .Answer(retry);
        prompt.ExpectMessage(retry ? "兑奖成功！" : "兑奖单据[" + bill + "]已放弃，请将收取的款项[5.00]退还顾客！");
        // The function passed in stands for the window and returns 1, as if accepted. The scripted
        // prompts have to be used up before it, since it raises none itself.
        EXPECT_TRUE(ShowPosExchangeActivityForm(ports, [](PrizeExchangeScreenModel &) { return 1; }));
        EXPECT_EQ(JournalFiles(), 0u);
    }
    EXPECT_EQ(Tenant().Ledger("documents").EntriesOf("otherInout").size(), 1u) << "only the retried one booked";
}

// Rebuilds a power cut between the income's booking and the next journal mark. The entry is copied
// at that moment, the dialog is left to finish, and the copy is then put back as if the rest had
// never happened.
TEST_F(PrizeExchangeTest, AnIncomeBookedJustBeforeTheTillStoppedIsReadBackAndNotPostedAgain)
{
    const TPrizeOffer offer = OfferOf(Offer(1, 11, 12, 5, 1, 0));
    // the till stops after the income was booked, before the entry's next mark: the entry is
    // left at the centre's step and the income is no longer pending
    std::unique_ptr<params::TMoneyEntry> left;
    // SaveLocal runs while the entry is at the centre's step, which makes it the place to take the
    // copy. at(0) throws if no entry exists, so a missing journal file cannot pass unnoticed.
    ports.SaveLocal = [&](const model::TOtherInout &) {
        left = std::make_unique<params::TMoneyEntry>(params::TMoneyJournal::Read(journal.Files().at(0)));
    };
    PrizeExchangeRecordModel dialog(ports, offer);
    prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[5.00]？").Answer(true);
    EXPECT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Ok);
    ASSERT_TRUE(left);
    ASSERT_EQ(left->Stage, params::TMoneyStage::Central);
    journal.Write(*left);
    // The hook is taken away before the resolver runs. It assigns a new entry to the pointer, and
    // a call during the resolve would destroy the very entry that is being resolved.
    ports.SaveLocal = nullptr;

    EXPECT_EQ(ResolvePrizeEntry(*left, journal, ports), params::TMoneyResolution::Completed);
    EXPECT_EQ(IncomeSaves(), 1u) << "read back by its bill, not posted again";
    ASSERT_EQ(server.JournalOf("BizJsonRPC.readOtherInout").size(), 1u);
    // The bill number is the second parameter of the read call. The income is found by it, so the
    // single save made by the dialog remains the only one.
    EXPECT_EQ(server.JournalOf("BizJsonRPC.readOtherInout")[0].Params.at(1), "B1");
}

// A bare number without a payment reference proves that no money was asked for, so the entry can
// go. With a reference the customer may have been charged although the stage does not say so, and
// the entry has to stay for a person to look at.
TEST_F(PrizeExchangeTest, AnEntryOnlyNumberedIsDroppedAndOneAnOlderTillNumberedBeforePayingStaysOpen)
{
    for (const bool paying : {false, true}) {
        params::TMoneyEntry entry;
        entry.Kind = kPrizeExchangeJournalKind;
        entry.DocumentNum = paying ? "B8" : "B7";
        entry.PaymentRef = paying ? "B8Y" : "";
        entry.Stage = params::TMoneyStage::Numbered;
        // The entry carries two documents in a fixed order, the income first and the exchange
        // record second. The other entry built by hand in these tests keeps the same order.
        entry.Records.push_back(PrizeOtherIncome(ports, "支付宝", 5, "兑奖"));
        entry.Records.push_back(std::make_unique<model::TPosExchangeRecordPosDTO>());
        journal.Write(entry);
        EXPECT_EQ(ResolvePrizeEntry(entry, journal, ports),
                  paying ? params::TMoneyResolution::Pending : params::TMoneyResolution::Done);
    }
    EXPECT_TRUE(server.Journal().empty()) << "nothing sent";
}

//! The exchange record's upload faulted by one row of the fault table.
class PrizeLostReplyTest : public PrizeExchangeTest, public ::testing::WithParamInterface<cardstest::FaultRow>
{
protected:
    // The two calls are always looked at as a pair: the upload that may be lost and the read-back
    // that decides whether it may be repeated.
    static constexpr const char *kUpload = "PosExchangeActivityRPC.upload";
    static constexpr const char *kReadBack = "PosExchangeActivityRPC.readRecord";

    //! A cash exchange of 5.00 whose upload is faulted (`booked`: the server kept it first); the
    //! dialog stays with the exchange pending.
    void ExchangeWithTheUploadFaulted(PrizeExchangeRecordModel &dialog, bool booked)
    {
        // The row of the fault table says how the reply fails, and the booked flag says whether
        // the server kept the record before it failed. To the till both look the same, which is
        // why it must ask before sending again.
        cardstest::PlanFaults(server, kUpload, GetParam().Kind, booked);
        prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[5.00]？").Answer(true);
        prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
        EXPECT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Stay);
        // Pending is what keeps the next OK from starting a new exchange. The income waits as
        // well, since booking money for a record that may not exist would leave the two out of
        // step.
        EXPECT_TRUE(dialog.Pending());
        EXPECT_EQ(IncomeSaves(), 0u) << "nothing after the record while its fate is open";
        // Guards the indexed access that follows. On a failure ASSERT leaves only this helper, and
        // the calling test runs on.
        ASSERT_EQ(server.JournalOf(kUpload).size(), 1u);
        EXPECT_EQ(server.JournalOf(kUpload)[0].Params.at(0)["tillRecordNo"], "B1")
            << "the record goes out under the till's own number";
    }
};

// The second OK asks the server for the record by its till number, finds it and goes straight to
// the income. The counts show the difference: one upload, one read-back, one record, one income
// and one opening of the drawer.
TEST_P(PrizeLostReplyTest, ARecordKeptBehindALostReplyIsReadBackAndNeverSentTwice)
{
    const TPrizeOffer offer = OfferOf(Offer(1, 11, 12, 5, 1, 0));
    PrizeExchangeRecordModel dialog(ports, offer);
    ExchangeWithTheUploadFaulted(dialog, true);
    ASSERT_EQ(Kept().size(), 1u) << "the server kept the record";
    EXPECT_EQ(server.JournalOf(kReadBack).size(), 0u) << "a first send asks nothing";

    // the cashier presses OK again: the server is asked by the number first
    EXPECT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Ok);
    ASSERT_EQ(server.JournalOf(kReadBack).size(), 1u);
    EXPECT_EQ(server.JournalOf(kReadBack)[0].Params.at(0)["tillRecordNo"], "B1");
    EXPECT_EQ(server.JournalOf(kUpload).size(), 1u) << "not sent again";
    EXPECT_EQ(Kept().size(), 1u);
    ASSERT_EQ(IncomeSaves(), 1u);
    EXPECT_EQ(IncomeSent(0)["otherInoutBillNo"], "B1");
    EXPECT_EQ(JournalFiles(), 0u);
    EXPECT_EQ(drawer.Opens, 1);
}

// The same lost upload settled without the dialog. The resolver has to find out by itself whether
// the server has the record, and it sends the record only on a clear answer that it has not.
TEST_P(PrizeLostReplyTest, TheResolverReadsTheRecordBackAndSendsOnlyWhatTheServerLacks)
{
    const TPrizeOffer offer = OfferOf(Offer(1, 11, 12, 5, 1, 0));
    for (const bool booked : {true, false}) {
        SCOPED_TRACE(booked ? "kept by the server" : "not kept");
        Tenant().SetDataSet("exchangeRecords", json::array());
        // Records, ledger, bill counter and faults are put back so that both passes run under B1.
        // The call journal keeps growing, so the uploads are compared with the count taken at the
        // start of the pass.
        Tenant().Ledger("documents").Clear(); // the bill numbers start again
        bills = 0;
        server.ClearFaults();
        const std::size_t uploads = server.JournalOf(kUpload).size();
        {
            PrizeExchangeRecordModel dialog(ports, offer);
            cardstest::PlanFaults(server, kUpload, GetParam().Kind, booked);
            prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[5.00]？").Answer(true);
            prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
            EXPECT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Stay);
        } // the dialog closed with the cash taken
        // a reply lost on the way back was kept whatever the plan; a refused form only when booked
        const bool keptFirst = Kept().size() == 1;
        EXPECT_TRUE(keptFirst || !booked);
        ASSERT_EQ(JournalFiles(), 1u);
        params::TMoneyEntry entry = params::TMoneyJournal::Read(journal.Files()[0]);
        // This Done is the stage of the money and not the end of the exchange: the cash is taken
        // while the fate of the record is still open. An entry whose income was lost stands at
        // Central instead, as the income test below shows.
        EXPECT_EQ(entry.Stage, params::TMoneyStage::Done);

        // a read-back that fails sends nothing: the entry waits
        cardstest::PlanFaults(server, kReadBack, TenantFault::Kind::Http502, false);
        EXPECT_EQ(ResolvePrizeEntry(entry, journal, ports), params::TMoneyResolution::Pending);
        EXPECT_EQ(server.JournalOf(kUpload).size(), uploads + 1);

        EXPECT_EQ(ResolvePrizeEntry(entry, journal, ports), params::TMoneyResolution::Completed);
        // The dialog's upload counts as 1 in either case. Only if the server had not kept the
        // record does the resolver add a second: for a kept record the total is 1, for a lost one
        // 2.
        EXPECT_EQ(server.JournalOf(kUpload).size(), uploads + (keptFirst ? 1 : 2));
        ASSERT_EQ(Kept().size(), 1u) << "the server holds the record once";
        EXPECT_EQ(Kept()[0]["tillRecordNo"], "B1");
        // Empties the journal for the next pass, which expects to find one file and reads the
        // first.
        journal.Remove(entry);
    }
    // No reset touches the call journal, so this counts both passes: one income each, and none
    // sent while the record was still open.
    EXPECT_EQ(IncomeSaves(), 2u) << "each exchange's income once";
}

// Every row of the table runs both tests of the suite and gives the instance its name, so a
// failure names the kind of fault it happened under.
INSTANTIATE_TEST_SUITE_P(LostReplies, PrizeLostReplyTest, ::testing::ValuesIn(cardstest::LostReplies()),
                         cardstest::FaultRowName);

//! The exchange's income document faulted by one row of the transport's lost replies.
class PrizeIncomeLostReplyTest : public PrizeExchangeTest, public ::testing::WithParamInterface<cardstest::FaultRow>
{
protected:
    static constexpr const char *kSave = "BizJsonRPC.saveAndAuditOtherInout";
    static constexpr const char *kRead = "BizJsonRPC.readOtherInout";

    // Counts the incomes the server has booked. IncomeSaves counts the calls made, and under a
    // lost reply the two differ, which is what these tests work with.
    std::size_t IncomesHeld() { return Tenant().Ledger("documents").EntriesOf("otherInout").size(); }
};

// Here the record has reached the server and the income is the step in doubt. The till has to read
// the income back by its bill before it may post it again, or the shift would show the same money
// twice.
TEST_P(PrizeIncomeLostReplyTest, AnIncomeLostOnItsWayBackIsReadBackByItsBillAndNeverPostedTwice)
{
    const TPrizeOffer offer = OfferOf(Offer(1, 11, 12, 5, 1, 0));
    for (const bool booked : {true, false}) {
        SCOPED_TRACE(booked ? "booked by the server" : "not booked");
        Tenant().Ledger("documents").Clear();
        Tenant().SetDataSet("exchangeRecords", json::array());
        server.ClearFaults();
        bills = 0;
        const std::size_t saves = IncomeSaves();
        const std::size_t reads = server.JournalOf(kRead).size();
        {
            PrizeExchangeRecordModel dialog(ports, offer);
            cardstest::PlanFaults(server, kSave, GetParam().Kind, booked);
            // and the read-back right after it cannot answer either
            cardstest::PlanFaults(server, kRead, TenantFault::Kind::Http502, false);
            prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[5.00]？").Answer(true);
            prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
            EXPECT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Stay);
        } // the cashier closed the dialog with the cash taken
        // a reply lost on its way back was booked whatever the plan; a refused form only when booked
        const bool keptFirst = IncomesHeld() == 1;
        EXPECT_TRUE(keptFirst || !booked);
        ASSERT_EQ(JournalFiles(), 1u);
        params::TMoneyEntry entry = params::TMoneyJournal::Read(journal.Files()[0]);
        // At Central the record is through and the income is the open step. The resolver goes on
        // from here and does not upload the record again.
        EXPECT_EQ(entry.Stage, params::TMoneyStage::Central);

        // a read-back that cannot answer posts nothing: the exchange waits
        cardstest::PlanFaults(server, kRead, TenantFault::Kind::Http502, false);
        EXPECT_EQ(ResolvePrizeEntry(entry, journal, ports), params::TMoneyResolution::Pending);
        EXPECT_EQ(IncomeSaves(), saves + 1) << "nothing posted while the first post's fate is open";

        EXPECT_EQ(ResolvePrizeEntry(entry, journal, ports), params::TMoneyResolution::Completed);
        // Three reads in this pass: the dialog's own after the failed save, the first resolve's,
        // both without an answer, and the second resolve's, which is answered.
        ASSERT_EQ(server.JournalOf(kRead).size(), reads + 3) << "read back by its bill before any resend";
        EXPECT_EQ(server.JournalOf(kRead).back().Params.at(1), "B1");
        // The first save is the dialog's. If the server booked it the total stays at 1, and if not
        // the resolver posts once more and it is 2. The ledger holds one income in both cases.
        EXPECT_EQ(IncomeSaves(), saves + (keptFirst ? 1 : 2)) << "posted again only when the server holds none";
        EXPECT_EQ(IncomesHeld(), 1u);
        EXPECT_EQ(Kept().size(), 1u);
        EXPECT_TRUE(NothingPending()) << "nothing left pending";
        journal.Remove(entry);
    }
}

INSTANTIATE_TEST_SUITE_P(LostReplies, PrizeIncomeLostReplyTest, ::testing::ValuesIn(cardstest::LostTransportReplies()),
                         cardstest::FaultRowName);

// A record found under the till's number is proof only if its amount agrees too. Otherwise the
// exchange can be taken neither as done nor as unsent, and it stays open without any further
// upload or income.
TEST_F(PrizeExchangeTest, ARecordOfTheNumberWithAnotherAmountIsNoProof)
{
    const TPrizeOffer offer = OfferOf(Offer(1, 11, 12, 5, 1, 0));
    // The upload fails before the server keeps it, so the record put in by hand below is the only
    // one the read-back can find.
    cardstest::PlanFaults(server, "PosExchangeActivityRPC.upload", TenantFault::Kind::Http502, false);
    PrizeExchangeRecordModel dialog(ports, offer);
    prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[5.00]？").Answer(true);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Stay);
    // The number B1 matches but the amount does not, 9.00 against the 5.00 of this exchange.
    Tenant().AddRecords("exchangeRecords",
                        json::array({{{"recordFid", "PE7"}, {"tillRecordNo", "B1"}, {"exchangeAddMoney", "9.00"}}}));
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Stay);
    EXPECT_EQ(server.JournalOf("PosExchangeActivityRPC.upload").size(), 1u) << "neither sent again nor taken as done";
    EXPECT_EQ(IncomeSaves(), 0u);
    EXPECT_TRUE(dialog.Pending());
}

// Three ways for a payment not to happen, with different ends. A cancelled code keeps the dialog
// open, a refusal that is confirmed by the read-back closes it without a trace, and an unknown
// result closes it but leaves the entry in the journal.
TEST_F(PrizeExchangeTest, AnOnlinePaymentNotMadeRecordsNothing)
{
    const TPrizeOffer offer = OfferOf(Offer(1, 11, 12, 5, 1, 0));
    PrizeExchangeRecordModel dialog(ports, offer);
    dialog.SelectTender(1);
    // No code was given, so nothing can have been charged. The attempt still uses up a bill
    // number, which is why the refused payment below is B2Y and the unknown one B3Y.
    payments.giveCode = false;
    prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[5.00]？").Answer(true);
    EXPECT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Stay) << "a cancelled pay code keeps the dialog";

    payments.giveCode = true;
    payments.answerAt = 2;
    payments.answer.Paid = false;
    payments.answer.Message = "余额不足";
    payments.answer.Outcome = services::EPeerOutcome::Refused;
    // read back before it is believed, by the fee payment and by the screen: nothing taken
    paymentReadBack = services::TPeerOutcome::Refused("未支付");
    payments.appeal.Outcome = services::TPeerOutcome::Refused("单据未支付");
    prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[5.00]？").Answer(true);
    prompt.Expect(PromptKind::SystemBox, "在线结算支付失败[余额不足]").WithCaption("提示");
    EXPECT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Cancel) << "a refused payment closes it";
    EXPECT_EQ(paymentReadBacks, std::vector<std::string>{"B2Y"}) << "read back before it is believed";
    EXPECT_FALSE(dialog.Pending());
    EXPECT_TRUE(Kept().empty());
    EXPECT_EQ(IncomeSaves(), 0u);
    EXPECT_EQ(JournalFiles(), 0u);
    EXPECT_EQ(drawer.Opens, 0);

    // the channel never answers and the cashier cannot confirm: the payment's trace stays
    PrizeExchangeRecordModel unknown(ports, offer);
    unknown.SelectTender(1);
    // With -1 the channel gives no answer at all. The cashier is then asked whether the payment
    // can be confirmed, and declining means "not known" and not "not paid".
    payments.answerAt = -1;
    prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[5.00]？").Answer(true);
    prompt.ExpectConfirm("支付单[B3Y]金额[5.00]支付结果获取异常，核实已支付请按【确定】，无法核实请按【关闭】！").Answer(false);
    EXPECT_EQ(unknown.Confirm(), PrizeExchangeRecordModel::Outcome::Cancel);
    ASSERT_EQ(JournalFiles(), 1u);
    const params::TMoneyEntry left = params::TMoneyJournal::Read(journal.Files()[0]);
    // The stage Unknown together with the pay number is what a later read-back needs. The outcome
    // Cancel only closes the dialog and does not settle the money.
    EXPECT_EQ(left.Stage, params::TMoneyStage::Unknown);
    EXPECT_EQ(left.PaymentRef, "B3Y") << "under its pay number";
    EXPECT_TRUE(Kept().empty());
}

//! The exchange's resolver, registered for the login's one resolve while the test runs.
class PrizeResolverRegistered
{
public:
    // Keeps a reference to the caller's ports, so they must outlive this object. It also means
    // that later changes to them, such as another shift number or drawer, are seen by the resolver
    // without registering it again.
    explicit PrizeResolverRegistered(const PrizeExchangePorts &ports)
    {
        // Exchanges and refunds are different kinds in the journal but are settled by the same
        // function, so both have to be registered for a login to cover them.
        for (const char *kind : {kPrizeExchangeJournalKind, kPrizeRefundJournalKind})
            params::RegisterMoneyResolver(kind, [&ports](params::TMoneyEntry &e, const params::TMoneyJournal &j) {
                return ResolvePrizeEntry(e, j, ports);
            });
    }
    // Unregisters in the destructor so that the registry holds no function pointing at a finished
    // test, even when an ASSERT leaves the test early.
    ~PrizeResolverRegistered()
    {
        params::UnregisterMoneyResolver(kPrizeExchangeJournalKind);
        params::UnregisterMoneyResolver(kPrizeRefundJournalKind);
    }
};

//! The one long message of a login's resolve.
std::string LoginMessage(testsupport::ScriptedPrompt &prompt, const params::TMoneyJournal &journal)
{
    // Answers exactly one long message, so the caller must expect the login to have something to
    // tell.
    prompt.Expect(PromptKind::LongMessage);
    (void)params::ResolveAllMoneyRoads(journal, &prompt);
    // The prompt keeps the texts of earlier logins as well, so the newest is the last one. If
    // nothing was shown an empty string comes back and the caller's comparison fails in plain
    // sight.
    const std::vector<std::string> shown = prompt.Texts(PromptKind::LongMessage);
    return shown.empty() ? std::string() : shown.back();
}

// A payment service's "paid" answer for bill B1's payment. The amount is a parameter because a
// proof counts only if it agrees with the exchange.
services::TPeerOutcome PaidWith(double money)
{
    services::TPeerProof proof;
    proof.Number = "B1Y";
    proof.Amount = money;
    return services::TPeerOutcome::Done(proof);
}

// Each answer the payment service can give leads to one result: no answer or a wrong amount keeps
// the entry open with a reason, not paid drops it, and paid with the right amount books it.
TEST_F(PrizeExchangeTest, AnExchangePaymentNeverAnsweredIsReadBackByItsPayNumber)
{
    const std::string left = LeftWithItsPaymentUnanswered(); // then the power went
    ASSERT_FALSE(left.empty());

    struct Case
    {
        const char *name;
        services::TPeerOutcome answer;
        params::TMoneyResolution resolved;
        const char *why;
    };
    // The paid row has to stay last. The rows before it check that nothing was recorded, which
    // would no longer hold once the exchange is booked, and the checks after the loop look at what
    // it booked.
    const std::vector<Case> cases = {
        {"the service cannot tell", services::TPeerOutcome::Unknown("支付结果查询异常"), params::TMoneyResolution::Pending,
         "兑奖支付结果未确认，待核实：支付结果查询异常"},
        {"paid another amount", PaidWith(4), params::TMoneyResolution::Pending,
         "兑奖支付单号[B1Y]已支付金额[4.00]与兑奖金额[5.00]不一致，请核实后处理"},
        {"not paid", services::TPeerOutcome::Refused("未支付"), params::TMoneyResolution::Done, ""},
        {"paid", PaidWith(5), params::TMoneyResolution::Completed, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The entry is decoded afresh for each row, since the resolver takes it by reference and
        // may change it. Every answer therefore meets the state right after the power cut.
        params::TMoneyEntry entry = params::TMoneyJournal::Decode(left);
        journal.Write(entry);
        paymentReadBack = c.answer;
        paymentReadBacks.clear();
        EXPECT_EQ(ResolvePrizeEntry(entry, journal, ports), c.resolved);
        EXPECT_EQ(paymentReadBacks, std::vector<std::string>{"B1Y"}) << "asked by the till's pay number";
        // The reason is looked up in the file and not in the object in memory, because the next
        // login will read it from there.
        if (c.resolved == params::TMoneyResolution::Pending)
            EXPECT_EQ(params::TMoneyJournal::Read(journal.Files()[0]).LastError, c.why);
        if (c.resolved != params::TMoneyResolution::Completed) {
            EXPECT_TRUE(Kept().empty());
            EXPECT_EQ(IncomeSaves(), 0u);
        }
    }
    // the paid one is booked as the screen would have booked it, and never paid again
    ASSERT_EQ(Kept().size(), 1u);
    EXPECT_EQ(Kept()[0]["paymentTransactionNo"], "B1Y");
    ASSERT_EQ(IncomeSaves(), 1u);
    EXPECT_EQ(IncomeSent(0)["otherInoutBillNo"], "B1");
    EXPECT_EQ(IncomeSent(0)["otherInoutPayNo"], "B1Y");
    // The one start is the payment of the interrupted exchange itself. The four resolves only ask
    // about it.
    EXPECT_EQ(payments.starts.size(), 1u);

    // what the login promises to check it checks; what it cannot check it names for the cashier
    journal.Remove(params::TMoneyJournal::Decode(left));
    paymentReadBack = services::TPeerOutcome::Unknown("支付结果查询异常");
    journal.Write(params::TMoneyJournal::Decode(left));
    const PrizeResolverRegistered resolver(ports);
    // rfind with position 0 tests whether the text starts with the heading. With a single entry
    // that the system can check, the promise to check it stands in the heading.
    EXPECT_EQ(LoginMessage(prompt, journal).rfind("以下1笔资金操作结果尚未确认，系统将自动核实，请勿重复操作：", 0), 0u);
    // An entry without documents and without a payment reference: there is nothing to ask the
    // server about, so only a person can settle it.
    params::TMoneyEntry cut;
    cut.Kind = kPrizeExchangeJournalKind;
    cut.DocumentNum = "B7";
    cut.Stage = params::TMoneyStage::Done;
    cut.Amount = 3;
    // A refund with the pay number of the sale but no refund number of its own, so it cannot be
    // read back. No Amount is set either: the 6.00 in the message is taken from its income
    // document.
    params::TMoneyEntry older;
    older.Kind = kPrizeRefundJournalKind;
    older.DocumentNum = "B8";
    older.PaymentRef = "PZ0306";
    older.Stage = params::TMoneyStage::InFlight;
    older.Records.push_back(PrizeOtherIncome(ports, "支付宝", 6, "兑奖退回"));
    older.Records.push_back(std::make_unique<model::TPosExchangeRecordPosDTO>());
    for (const params::TMoneyEntry *entry : {&cut, &older})
        journal.Write(*entry);
    const std::string told = LoginMessage(prompt, journal);
    // Of three entries one can be checked by the system and two cannot. The heading therefore
    // drops the promise, and each line says for itself which of the two applies.
    EXPECT_EQ(told.rfind("以下3笔资金操作结果尚未确认，请勿重复操作：", 0), 0u) << told;
    // the payment still open is named by its pay number, the one the cashier was asked under
    EXPECT_NE(told.find("单号[B1Y]金额[5.00]时间[2026-03-06 10:00:00]（系统将自动核实）"), std::string::npos) << told;
    EXPECT_NE(told.find("单号[B7]金额[3.00]（系统无法自动核实，请核实后处理）"), std::string::npos) << told;
    EXPECT_NE(told.find("单号[B8]金额[6.00]（系统无法自动核实，请核实后处理）"), std::string::npos)
        << told;
}

//! An exchange whose online fee never reached the payment service, every read-back failing, found
//! paid by a manager: the exchange is booked on his word. Once the service answers that it holds
//! no such payment, it is an open operation for a person (the fee to collect or the prize to take
//! back: the customer's code was for that one payment), named at every login until a manager
//! closes it; nothing is booked again and no payment asked for.
TEST_F(PrizeExchangeTest, AFeeFoundPaidThatTheServiceNeverTookIsNamedForAPersonOnceItAnswers)
{
    // Here the read-back goes through the real query code to a payment service on the tenant
    // server, not through a prepared answer, so "no such payment" comes from the service itself.
    cardstest::ChannelRefundPayments service;
    service.Serve(Tenant(), center.Port());
    ports.ReadBackPayment = [&service](const std::string &payNo) {
        return service.till.Queries().CheckOnlinePayResult(payNo);
    };
    // A fault is spent by each call, and one login may ask several times. The number only has to
    // be large enough that no read-back gets through before the faults are cleared.
    for (int i = 0; i < 20; ++i)
        server.PlanFault("payRpc.appeal", {fakecenter::TenantFault::Kind::Http502});
    ASSERT_FALSE(LeftWithItsPaymentUnanswered().empty());
    const PrizeResolverRegistered resolver(ports);
    cardstest::RefundFoundGiven logins(server, journal);
    (void)logins.Login();
    const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(journal);
    ASSERT_EQ(open.size(), 1u);
    // The manager's word Moved books the record and the income at once, while the payment service
    // has confirmed nothing yet. The check against the service is kept for later, which the next
    // login carries out.
    EXPECT_EQ(params::CloseMoneyOpByHand(journal, open.front().JournalFile, params::EHandFinding::Moved, "店长王"),
              params::EHandClosed::Closed);
    EXPECT_EQ(Kept().size(), 1u) << "the exchange booked on his word";
    EXPECT_EQ(IncomeSaves(), 1u);

    // From here the service answers. It knows no payment B1Y, so this login finds the manager's
    // word and the service in conflict.
    server.ClearFaults();
    const std::string told = logins.Login();
    EXPECT_THAT(told, ::testing::HasSubstr("以下操作经对方核实与人工核实结果不符"));
    EXPECT_THAT(told, ::testing::HasSubstr("[店长王]核实为资金已发生，对方核实为资金未发生"));
    EXPECT_THAT(told, ::testing::HasSubstr("兑奖单[B1]支付单号[B1Y]金额[5.00]顾客未支付，请向顾客收取5.00元或收回奖品"));
    EXPECT_EQ(Kept().size(), 1u) << "nothing booked again";
    EXPECT_EQ(IncomeSaves(), 1u);
    EXPECT_EQ(payments.starts.size(), 1u) << "no payment asked of the customer again";
    // The check of the finding is finished after one answer. What remains is the debt itself, kept
    // as an open operation of its own.
    EXPECT_EQ(params::FindingChecksKept(journal), 0u);
    const std::string again = logins.Login();
    EXPECT_THAT(again, ::testing::HasSubstr("单号[B1Y]金额[5.00]"));
    EXPECT_THAT(again, ::testing::HasSubstr("以下操作经核实顾客未付款，请向顾客收取，收取后由店长核实关闭："));
    EXPECT_THAT(again, ::testing::HasSubstr("请向顾客收取5.00元或收回奖品）")) << "still owed, named at every login";
    const std::vector<params::TOpenMoneyOp> owed = params::HandClosableMoneyOps(journal);
    ASSERT_EQ(owed.size(), 1u);
    // The same finding now means something else: for the open debt, Moved says that the customer
    // has paid it since. The text shown before confirming has to tell the manager about this
    // different effect.
    EXPECT_EQ(params::HandFindingEffectText(params::TMoneyJournal::Read(owed.front().JournalFile),
                                            params::EHandFinding::Moved),
              "顾客已补付所欠款项：系统将按现金计入当前班次，并关闭该操作。");
    EXPECT_EQ(params::CloseMoneyOpByHand(journal, owed.front().JournalFile, params::EHandFinding::Moved, "店长王"),
              params::EHandClosed::Closed);
    // An empty text means the login had nothing to report. The closing books no second record and
    // starts no payment.
    EXPECT_EQ(logins.Login(), "") << "closed by a manager, never named again";
    EXPECT_EQ(Kept().size(), 1u);
    EXPECT_EQ(payments.starts.size(), 1u);
}

//! An exchange whose payment nobody can read back, found not paid by a manager: his word is made
//! true at the payment service first, by the payment's reversal under its pay number (what the
//! customer paid given back, a code he may still pay closed); only a reversal the service took
//! gives the exchange up, and while it takes none the exchange stays open with his finding, booked
//! nothing and the payment never taken as not made.
TEST_F(PrizeExchangeTest, AnExchangeFoundNotPaidIsReversedAtTheServiceBeforeItIsGivenUp)
{
    const std::string left = LeftWithItsPaymentUnanswered(); // then the power went
    ASSERT_FALSE(left.empty());
    // The service stays unreachable for queries throughout, so the entry can move only through the
    // manager's finding and the reversal.
    paymentReadBack = services::TPeerOutcome::Unknown("支付结果查询异常");
    // he is told so before he confirms it
    EXPECT_EQ(params::HandFindingEffectText(params::TMoneyJournal::Decode(left), params::EHandFinding::NotMoved),
              "系统将先按付款单号[B1Y]撤销该笔付款（顾客已付的款项原路退回），撤销成功后关闭；撤销未确认时该操作保持未完成。");
    struct Case
    {
        const char *name;
        services::TPeerOutcome reversal;
        params::TMoneyResolution resolved;
    };
    // Refused counts as success here: the service says that the payment is closed, so the customer
    // can no longer pay it. Unknown proves nothing, and the exchange must stay open.
    const std::vector<Case> cases = {
        {"the service cannot be reached", services::TPeerOutcome::Unknown("支付结果查询异常"),
         params::TMoneyResolution::Pending},
        {"the service closed it", services::TPeerOutcome::Refused("单据已撤销"), params::TMoneyResolution::Done},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        params::TMoneyEntry entry = params::TMoneyJournal::Decode(left);
        journal.Write(entry);
        std::vector<std::string> reversed;
        // Installed anew in every pass because it refers to that pass's own list and case.
        ports.ReversePayment = [&](const std::string &payNo) {
            reversed.push_back(payNo);
            return c.reversal;
        };
        params::TMoneyResolution resolved;
        {
            // The finding applies only while this object lives, so the resolve has to run inside
            // the braces. Taken shows that the resolver really used it and did not reach its
            // result in some other way.
            const services::TStandInAnswer finding(services::EHeld::NotHeld);
            resolved = ResolvePrizeEntry(entry, journal, ports);
            EXPECT_TRUE(finding.Taken());
        }
        EXPECT_EQ(resolved, c.resolved);
        EXPECT_EQ(reversed, std::vector<std::string>{"B1Y"}) << "reversed under the till's pay number";
        // The manager's finding is kept in the entry's reason, so the next login can show it
        // although the reversal did not go through.
        if (resolved == params::TMoneyResolution::Pending)
            EXPECT_NE(params::TMoneyJournal::Read(journal.Files()[0]).LastError.find("资金未发生"), std::string::npos);
        EXPECT_TRUE(Kept().empty());
        EXPECT_EQ(IncomeSaves(), 0u);
    }
}

//! A cash exchange of a limited offer whose income save was cut: the dialog is gone (the power
//! went) with the cash in the till's hand. The login completes it and does what the dialog would
//! have done after the save: the drawer opened and the offer's used pieces raised, once.
TEST_F(PrizeExchangeTest, AnExchangeTheLoginCompletesOpensTheDrawerAndCountsItsPieces)
{
    // One share is 2 pieces for 5.00, with a limit of 100. The limit is needed because an
    // unlimited offer writes no count and the second half of the test would have nothing to look
    // at.
    const TPrizeOffer offer = OfferOf(Offer(1, 11, 12, 5, 2, 100));
    CutOffTheIncome();
    {
        PrizeExchangeRecordModel dialog(ports, offer);
        prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[5.00]？").Answer(true);
        prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
        ASSERT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Stay);
    }
    server.ClearFaults();
    ASSERT_EQ(JournalFiles(), 1u);
    // Drawer and count come after the income, so neither has happened when the income is cut off.
    // These zeros make the login's own work visible below.
    EXPECT_EQ(drawer.Opens, 0);
    EXPECT_EQ(server.JournalOf("PosCacheRPC.setCache").size(), 0u);
    // the income pending at the business server is the exchange's own step: named once, with it
    EXPECT_FALSE(NothingPending());
    // The unsaved income is known in two places, the journal and the list of pending documents.
    // With both roads registered the operation must still be listed once, under the exchange, or
    // the cashier would take it for two.
    params::RegisterMoneyRoad(params::moneyroad::kPendingDocuments, params::PendingDocumentsRoad(config::AppPaths(dir.Path())));
    const std::vector<params::TOpenMoneyOp> open = params::OpenMoneyOpsOfAllRoads(journal);
    params::UnregisterMoneyRoad(params::moneyroad::kPendingDocuments);
    ASSERT_EQ(open.size(), 1u) << ::testing::PrintToString(open.size());
    EXPECT_EQ(open[0].Kind, kPrizeExchangeJournalKind);

    const PrizeResolverRegistered resolver(ports);
    const std::string told = LoginMessage(prompt, journal);
    EXPECT_EQ(told.rfind("以下操作已核实完成：", 0), 0u) << told;
    EXPECT_NE(told.find("单号[B1]金额[5.00]"), std::string::npos) << told;
    EXPECT_EQ(JournalFiles(), 0u);
    // The call that was cut off plus the login's own.
    EXPECT_EQ(IncomeSaves(), 2u);
    EXPECT_EQ(drawer.Opens, 1) << "the cash goes into the drawer";
    ASSERT_EQ(server.JournalOf("PosCacheRPC.setCache").size(), 1u);
    // One share of 2 pieces on a count that did not exist yet, so an absent count is taken as 0.
    EXPECT_EQ(ports.ReadCache(PrizeUsedKey(offer)), "2.000");

    // the till stopped as the screen opened the drawer: the count was sent and marked before it,
    // so the login opens the drawer alone
    class StoppingDrawer final : public ICardDrawer
    {
    public:
        void OpenCashDrawerByBrand() override { At(); }
        std::function<void()> At;
    } stopping;
    std::string atTheStop;
    // Runs at the moment the drawer is opened and keeps the journal entry as it is then. Written
    // back later, it gives the state of a till that stopped exactly there.
    stopping.At = [&] { atTheStop = params::TMoneyJournal::Encode(params::TMoneyJournal::Read(journal.Files().at(0))); };
    // Only the drawer is swapped. The dialog finishes normally, and its opening does not count in
    // the usual drawer, which is put back before the login.
    ports.Drawer = &stopping;
    {
        PrizeExchangeRecordModel dialog(ports, offer);
        prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[5.00]？").Answer(true);
        ASSERT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Ok);
    }
    ports.Drawer = &drawer;
    ASSERT_FALSE(atTheStop.empty());
    journal.Write(params::TMoneyJournal::Decode(atTheStop));
    const std::size_t saves = IncomeSaves();
    (void)LoginMessage(prompt, journal);
    EXPECT_EQ(JournalFiles(), 0u);
    // One opening from the first login and one from this one. The dialog's call went to the other
    // drawer and is not in the count.
    EXPECT_EQ(drawer.Opens, 2) << "the drawer the stop did not open";
    // One count for each of the two exchanges. The entry was marked after the count was sent and
    // before the drawer, so the login can skip the count, which would otherwise be raised twice
    // for one prize.
    EXPECT_EQ(server.JournalOf("PosCacheRPC.setCache").size(), 2u) << "the count is not sent twice";
    EXPECT_EQ(IncomeSaves(), saves) << "booked before the stop";
}

//! An exchange completed after its shift was closed (the shift close went on over it) is booked
//! into the shift open then, and the cashier is told so; the exchange record goes with it while it
//! is not yet sent.
TEST_F(PrizeExchangeTest, AnExchangeCompletedAfterItsShiftClosedIsBookedIntoTheOpenShift)
{
    // The two passes stop the exchange at different steps, after the record or before it. That
    // decides how much of it can still move to the new shift.
    const TPrizeOffer offer = OfferOf(Offer(1, 11, 12, 5, 1, 0));
    for (const bool recordSent : {true, false}) {
        SCOPED_TRACE(recordSent ? "the record was sent" : "nothing was sent");
        Tenant().SetDataSet("exchangeRecords", json::array());
        Tenant().Ledger("documents").Clear();
        bills = 0;
        // Both passes begin in shift 3, and the later change to 4 has to be undone for the second
        // one, since the record takes its shift when the exchange is made.
        ports.Till.ShiftTableNum = 3;
        const std::size_t saves = IncomeSaves();
        if (recordSent)
            CutOffTheIncome();
        else
            server.PlanFault("PosExchangeActivityRPC.upload", {TenantFault::Kind::Http502});
        {
            PrizeExchangeRecordModel dialog(ports, offer);
            prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[5.00]？").Answer(true);
            prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
            ASSERT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Stay);
        }
        server.ClearFaults();
        // shift 3 was closed over it; the next login opened shift 4
        ports.Till.ShiftTableNum = 4;
        // Created after the shift change and released at the end of each pass, so the next pass
        // can register again.
        const PrizeResolverRegistered resolver(ports);
        const std::string told = LoginMessage(prompt, journal);
        EXPECT_NE(told.find("单号[B1]金额[5.00]时间[2026-03-06 10:00:00]（原班次已交班，已计入当前班次[20260306-4]）"),
                  std::string::npos)
            << told;
        // With the record sent, the dialog's income call that was cut off counts too, which makes
        // 2 with the login's. With the upload failed the income was never tried, so there is only
        // the login's, 1.
        ASSERT_EQ(IncomeSaves(), saves + (recordSent ? 2u : 1u));
        // The last income sent is the one the login booked. The money belongs to the shift whose
        // cash is still to be counted, while the business day stays the same.
        EXPECT_EQ(IncomeSent(IncomeSaves() - 1)["otherInoutShiftTableNum"], 4);
        EXPECT_EQ(IncomeSent(IncomeSaves() - 1)["otherInoutBizday"], "20260306");
        ASSERT_EQ(Kept().size(), 1u);
        EXPECT_EQ(Kept()[0]["shiftTableNum"], recordSent ? "3" : "4") << "a record sent stays as the server holds it";
        EXPECT_EQ(JournalFiles(), 0u);
    }
}

// Turns the till's JSON type into the one the server journal uses by going through text, so that
// the two can be compared as equal types.
json Plain(const services::TJsonValue &value)
{
    return json::parse(value.dump());
}

// Uses a sale without added money, so the refund has a record but no payout and no income. This
// isolates the rules on what may be refunded from everything the payment channel does.
TEST_F(PrizeExchangeTest, ARefundRecordAndARefundedSaleCannotBeRefunded)
{
    retail->UploadExchangeRecord("4020", *PrizeSale(0, "银联卡"));
    Tenant().SetDataSet("exchangeItemNames", {{"11", "保温杯"}, {"12", "积分卡"}});
    PrizeExchangeScreenModel screen(ports);
    screen.ShowRecords();
    ASSERT_EQ(screen.RecordRows().size(), 1u);
    EXPECT_EQ(screen.RecordRows()[0].Item, "保温杯");
    EXPECT_EQ(screen.RecordRows()[0].Shares, "1");
    EXPECT_EQ(screen.RecordRows()[0].State, "销售");
    ASSERT_EQ(server.JournalOf("PosExchangeActivityRPC.pageRecord").size(), 1u);
    const json query = server.JournalOf("PosExchangeActivityRPC.pageRecord")[0].Params.at(0);
    EXPECT_EQ(query["pageNumber"], 1);
    EXPECT_EQ(query["pageSize"], 100);
    // Without a choice by the cashier the list asks for the current day, from midnight to the last
    // millisecond, so that a record made late in the evening is still included.
    EXPECT_EQ(query["dateFrom"], Plain(services::json::DateObject(core::EncodeDate(2026, 3, 6))));
    EXPECT_EQ(query["dateTo"], Plain(services::json::DateObject(core::EncodeDateTime(2026, 3, 6, 23, 59, 59, 999))));

    prompt.ExpectConfirm("确认退货兑奖商品，退款金额[0.00]？").Answer(true);
    prompt.ExpectMessage("退款成功！");
    EXPECT_TRUE(screen.Refund(0));
    const std::vector<json> kept = Kept();
    ASSERT_EQ(kept.size(), 2u);
    // The refund is a new record that points at the sale by its id and has the amounts negated: 1
    // share and 2 pieces become -1.00 and -2.00. The sale itself is left as it was sold.
    EXPECT_EQ(kept[1]["refundRecordFid"], "PE1");
    EXPECT_EQ(kept[1]["exchangeAmount"], "-1.00");
    EXPECT_EQ(kept[1]["itemAmount"], "-2.00");
    EXPECT_EQ(IncomeSaves(), 0u) << "nothing paid out, nothing booked";
    EXPECT_TRUE(refunds.empty());

    // Refund reads the list again after it succeeds, so the row indexes used below refer to the
    // new list: 0 is the sale, 1 its refund.
    ASSERT_EQ(screen.RecordRows().size(), 2u) << "the records are read again";
    EXPECT_EQ(screen.RecordRows()[0].State, "已退款");
    EXPECT_TRUE(screen.RecordRows()[1].Refund);
    prompt.ExpectMessage("该兑换记录已退款，无法再退款！");
    EXPECT_FALSE(screen.Refund(0));
    prompt.ExpectMessage("该兑换记录是退款，无法再退款！");
    EXPECT_FALSE(screen.Refund(1));
    EXPECT_EQ(Kept().size(), 2u);
}

// The money goes back first and the record follows, so a failed record leaves a refund that is
// paid but not written down. The next key on the same row must complete that entry and must not
// call the channel again.
TEST_F(PrizeExchangeTest, AnOnlineRefundWhoseRecordFailsAfterThePayoutIsNeverPaidOutTwice)
{
    retail->UploadExchangeRecord("4020", *PrizeSale(5, "支付宝", "B9Y"));
    PrizeExchangeScreenModel screen(ports);
    screen.ShowRecords();
    server.PlanFault("PosExchangeActivityRPC.upload", {TenantFault::Kind::ErrorWithCode, 31, "网络中断"});
    prompt.ExpectConfirm("确认退货兑奖商品，退款金额[5.00]？").Answer(true);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_FALSE(screen.Refund(0));
    // Each item names the pay number and the tender sent to the channel, so the size of this list
    // is the number of payouts.
    EXPECT_EQ(refunds, (std::vector<std::string>{"B9Y|支付宝"}));
    ASSERT_EQ(JournalFiles(), 1u) << "the refund paid out waits in the journal";
    EXPECT_EQ(params::TMoneyJournal::Read(journal.Files()[0]).Stage, params::TMoneyStage::Refused)
        << "the centre refused its record: the cashier's next refund key retries it";

    server.PlanFault("PosExchangeActivityRPC.upload", {TenantFault::Kind::ErrorWithCode, 31, "网络中断"});
    // A plain message and no confirmation is expected: the second key does not ask about a new
    // refund, it goes on with the open one. The server refuses again, and only the sale is kept.
    prompt.Expect(PromptKind::Message);
    EXPECT_FALSE(screen.Refund(0)) << "a second refund only tries the missing steps";
    EXPECT_EQ(refunds.size(), 1u);
    EXPECT_EQ(Kept().size(), 1u);

    prompt.ExpectMessage("退款成功！");
    EXPECT_TRUE(screen.Refund(0));
    EXPECT_EQ(refunds.size(), 1u) << "paid out once";
    ASSERT_EQ(Kept().size(), 2u);
    EXPECT_EQ(Kept()[1]["refundRecordFid"], "PE1");
    ASSERT_EQ(IncomeSaves(), 1u);
    // The amount may arrive as text or as a number, so both are read before comparing. It is -5,
    // since a payout is booked as a negative income.
    const json money = IncomeSent(0)["otherInoutMoney"];
    EXPECT_DOUBLE_EQ(money.is_string() ? std::stod(money.get<std::string>()) : money.get<double>(), -5);
    EXPECT_EQ(IncomeSent(0)["otherInoutMemo"], "兑奖退回");
    EXPECT_EQ(JournalFiles(), 0u);
}

// An unknown result is the dangerous one: the money may be back with the customer already. The
// entry stays, and the second key only reads the refund back under its number and refuses to send
// another.
TEST_F(PrizeExchangeTest, ARefundTheChannelLeftOpenBlocksASecondOne)
{
    retail->UploadExchangeRecord("4020", *PrizeSale(5, "支付宝", "B9Y"));
    PrizeExchangeScreenModel screen(ports);
    screen.ShowRecords();
    refundAnswer.Outcome = services::TPeerOutcome::Unknown("");
    refundAnswer.Message = "超时";
    prompt.ExpectConfirm("确认退货兑奖商品，退款金额[5.00]？").Answer(true);
    // The refund number is the pay number with a letter added, B9Y giving B9YA. It is shown to the
    // cashier so that the refund can be looked up elsewhere.
    prompt.ExpectMessage("退款结果获取异常，请重试！\r\n退款单号[B9YA]金额[5.00]");
    EXPECT_FALSE(screen.Refund(0));
    prompt.ExpectMessage("该兑换记录的退款结果未确认，请到交易查询中确认结果！\r\n退款单号[B9YA]金额[5.00]");
    EXPECT_FALSE(screen.Refund(0));
    EXPECT_EQ(refunds.size(), 1u);
    EXPECT_EQ(readBacks, (std::vector<std::string>{"B9Y/B9YA"})) << "the second key reads it back";
    EXPECT_EQ(Kept().size(), 1u);
}

TEST_F(PrizeExchangeTest, AnOnlineRefundIsInFlightUnderItsOwnNumberBeforeTheChannelIsCalled)
{
    retail->UploadExchangeRecord("4020", *PrizeSale(5, "支付宝", "B9Y"));
    PrizeExchangeScreenModel screen(ports);
    screen.ShowRecords();
    // Stays empty if the channel is never called, which the ASSERT further down tells apart from
    // an entry with wrong values.
    std::optional<params::TMoneyEntry> inCall;
    // Runs inside the channel call and reads the journal from the disk. Entry, stage and refund
    // number must all be there by then, because a stop during the call leaves nothing else to ask
    // the service with.
    duringRefund = [this, &inCall] { inCall = params::TMoneyJournal::Read(journal.Files().at(0)); };
    prompt.ExpectConfirm("确认退货兑奖商品，退款金额[5.00]？").Answer(true);
    prompt.ExpectMessage("退款成功！");
    EXPECT_TRUE(screen.Refund(0));
    ASSERT_TRUE(inCall);
    EXPECT_EQ(inCall->Stage, params::TMoneyStage::InFlight);
    EXPECT_EQ(inCall->RefundPayNo, "B9Y");
    EXPECT_EQ(inCall->RefundNo, "B9YA");
    EXPECT_EQ(inCall->Amount, 5.0);
    EXPECT_EQ(refundNumbers, (std::vector<std::string>{"B9YA"})) << "the number journaled is the one sent";
    EXPECT_TRUE(readBacks.empty()) << "a refund the channel answered is not read back";
    EXPECT_EQ(Kept().size(), 2u);
    EXPECT_EQ(JournalFiles(), 0u);
}

//! A refusal is read back under the refund's number before it is believed: a refund the service
//! holds went back (its records follow), one it holds no such refund of lets the refusal stand,
//! and one it cannot tell of is unknown: open under its refund number, never sent again unread.
TEST_F(PrizeExchangeTest, ARefusedRefundIsReadBackBeforeItIsBelieved)
{
    const struct
    {
        const char *name;
        services::TPeerOutcome seen;
        bool refunded;
    } cases[] = {
        {"held", services::TPeerOutcome::Done({"B9YA", std::nullopt, {}}), true},
        {"not held", services::TPeerOutcome::Refused("单据未退款"), false},
        {"cannot tell", services::TPeerOutcome::Unknown("502"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Tenant().SetDataSet("exchangeRecords", json::array());
        retail->UploadExchangeRecord("4020", *PrizeSale(5, "支付宝", "B9Y"));
        readBacks.clear();
        const std::size_t saves = IncomeSaves();
        PrizeExchangeScreenModel screen(ports);
        screen.ShowRecords();
        // The channel says the same in all three passes, so the different results can come only
        // from the read-back.
        refundAnswer.Outcome = services::TPeerOutcome::Refused("余额不足");
        readBack = c.seen;
        prompt.ExpectConfirm("确认退货兑奖商品，退款金额[5.00]？").Answer(true);
        const bool open = c.seen.IsUnknown();
        // The number in the third message is B9YC because the counter for refund numbers is not
        // reset here: the passes use A, B and C, and only the last one stays open and is named.
        prompt.ExpectMessage(c.refunded ? "退款成功！"
                             : open     ? "退款结果获取异常，请重试！\r\n退款单号[B9YC]金额[5.00]"
                                        : "退款结果获取异常，请重试！");
        EXPECT_EQ(screen.Refund(0), c.refunded);
        EXPECT_EQ(readBacks.size(), 1u);
        EXPECT_EQ(Kept().size(), c.refunded ? 2u : 1u);
        EXPECT_EQ(IncomeSaves(), saves + (c.refunded ? 1u : 0u));
        ASSERT_EQ(JournalFiles(), open ? 1u : 0u);
        if (open) {
            EXPECT_EQ(params::TMoneyJournal::Read(journal.Files()[0]).Stage, params::TMoneyStage::Unknown);
            // The open entry is taken away by hand so that it does not reach into anything after
            // this pass.
            std::filesystem::remove(journal.Files()[0]);
        }
    }
}

//! A refund whose result was not learnt stays open under its refund number, never sent again,
//! and is settled by the payment service's read-back at the login or at the cashier's next
//! refund key: refunded, its records follow; not refunded, it is closed (a new refund goes out
//! under a new number); while the service cannot tell, it stays open and is named with its
//! numbers and amount.
TEST_F(PrizeExchangeTest, ARefundOfUnknownResultIsReadBackUnderItsNumber)
{
    params::RegisterMoneyResolver(kPrizeRefundJournalKind, [this](params::TMoneyEntry &e, const params::TMoneyJournal &j) {
        return ResolvePrizeEntry(e, j, ports);
    });
    const struct
    {
        const char *name;
        services::TPeerOutcome seen;
    } seen[] = {
        {"refunded", services::TPeerOutcome::Done({"B9YA", std::nullopt, {}})},
        {"not refunded", services::TPeerOutcome::Refused("单据未退款")},
        {"cannot tell", services::TPeerOutcome::Unknown("502")},
    };
    // Every answer is tried on both roads, at the login and at the refund key, since both must
    // come to the same records, incomes and journal. Only what the cashier is told differs.
    for (const bool atLogin : {true, false})
        for (const auto &c : seen) {
            SCOPED_TRACE(std::string(c.name) + (atLogin ? " at the login" : " at the refund key"));
            Tenant().SetDataSet("exchangeRecords", json::array());
            retail->UploadExchangeRecord("4020", *PrizeSale(5, "支付宝", "B9Y"));
            refunds.clear();
            refundNumbers.clear();
            readBacks.clear();
            // Resetting this counter makes every pass use B9YA. The bill counter runs on, so the
            // login message below takes its number from the current value.
            issuedRefundNos = 0;
            const std::size_t saves = IncomeSaves();
            PrizeExchangeScreenModel screen(ports);
            screen.ShowRecords();
            refundAnswer.Outcome = services::TPeerOutcome::Unknown("");
            prompt.ExpectConfirm("确认退货兑奖商品，退款金额[5.00]？").Answer(true);
            prompt.ExpectMessage("退款结果获取异常，请重试！\r\n退款单号[B9YA]金额[5.00]");
            EXPECT_FALSE(screen.Refund(0));
            ASSERT_EQ(JournalFiles(), 1u);
            EXPECT_EQ(params::TMoneyJournal::Read(journal.Files()[0]).Stage, params::TMoneyStage::Unknown);

            readBack = c.seen;
            // A refund that was not made is closed without a message at the login, so none is
            // scripted for that case. The refund key has to answer the cashier in all three.
            if (atLogin) {
                if (c.seen.IsUnknown())
                    prompt.Expect(PromptKind::LongMessage,
                                  "以下1笔资金操作结果尚未确认，系统将自动核实，请勿重复操作：\n[奖品退还]单号[B"
                                      + std::to_string(bills) + "]金额[5.00]时间[2026-03-06 10:00:00]退款单号[B9YA]");
                else if (c.seen.IsDone())
                    prompt.Expect(PromptKind::LongMessage);
                (void)params::ResolveAllMoneyRoads(journal, &prompt);
            } else {
                prompt.ExpectMessage(c.seen.IsDone()    ? "退款成功！"
                                     : c.seen.IsRefused() ? "该兑换记录的退款未成功，请重新退款！"
                                                          : "该兑换记录的退款结果未确认，请到交易查询中确认结果！\r\n"
                                                            "退款单号[B9YA]金额[5.00]");
                EXPECT_EQ(screen.Refund(0), c.seen.IsDone());
            }
            EXPECT_EQ(readBacks, (std::vector<std::string>{"B9Y/B9YA"}));
            // The one item is the first attempt. Neither the login nor the second key has sent the
            // refund again, whatever the service answered.
            EXPECT_EQ(refunds.size(), 1u) << "never sent again by itself";
            EXPECT_EQ(JournalFiles(), c.seen.IsUnknown() ? 1u : 0u);
            EXPECT_EQ(Kept().size(), c.seen.IsDone() ? 2u : 1u);
            EXPECT_EQ(IncomeSaves(), saves + (c.seen.IsDone() ? 1u : 0u));
            if (c.seen.IsDone()) {
                const json money = IncomeSent(saves)["otherInoutMoney"];
                EXPECT_DOUBLE_EQ(money.is_string() ? std::stod(money.get<std::string>()) : money.get<double>(), -5)
                    << "the income booked is the payout";
            }
            // Only a clear "not refunded" opens the way for another payout. It gets a fresh
            // number, B9YB, so that the service cannot take it for the closed one.
            if (c.seen.IsRefused()) {
                // nothing went back: the cashier's refund goes out anew, under a new number
                refundAnswer.Outcome = services::TPeerOutcome::Done({});
                screen.ShowRecords();
                prompt.ExpectConfirm("确认退货兑奖商品，退款金额[5.00]？").Answer(true);
                prompt.ExpectMessage("退款成功！");
                EXPECT_TRUE(screen.Refund(0));
                EXPECT_EQ(refundNumbers, (std::vector<std::string>{"B9YA", "B9YB"}));
                EXPECT_EQ(Kept().size(), 2u);
            }
            // The passes with an unknown answer leave their entry behind. It would be picked up by
            // the next pass, which expects one entry of its own.
            for (const std::filesystem::path &file : journal.Files())
                journal.Remove(params::TMoneyJournal::Read(file));
        }
    params::UnregisterMoneyResolver(kPrizeRefundJournalKind);
}

// An online refund of a prize lost before the payment service booked it, every read-back
// failing, found "资金已发生" by a manager: the refund record and its income are booked on his
// word. Once the service answers that it holds no such refund, the login sends it again under its
// own refund number and books nothing a second time.
TEST_F(PrizeExchangeTest, ARefundFoundGivenThatTheServiceNeverMadeIsSentAgainUnderItsNumber)
{
    cardstest::ChannelRefundPayments channel;
    channel.Serve(Tenant(), center.Port());
    const auto sale = PrizeSale(5, "支付宝", "PZ0306");
    sale->TillRecordNo = "B0";
    retail->UploadExchangeRecord("4020", *sale);
    // The service must know the sale's payment, or it would have nothing to refund when the till
    // finally reaches it.
    channel.CustomerPaid(sale->PaymentTransactionNo, 5);
    cardstest::RefundFoundGiven found(server, journal);
    // The cashier's prompts come from the helper in this test, so the screen has to ask there and
    // not at the fixture's prompt.
    ports.Prompt = &found.cashier;
    channel.Route(ports);
    params::RegisterMoneyResolver(kPrizeRefundJournalKind, [this](params::TMoneyEntry &e, const params::TMoneyJournal &j) {
        return ResolvePrizeEntry(e, j, ports);
    });
    // A guard object instead of a call at the end, because the ASSERT below may leave the test
    // early and the resolver would stay registered.
    struct TUnregister
    {
        ~TUnregister() { params::UnregisterMoneyResolver(kPrizeRefundJournalKind); }
    } unregister;
    // Counts only the records that point at a sale. The sale itself is among the kept records and
    // has no such member, so the default for an absent value is an empty text.
    const auto refundRecords = [this] {
        std::size_t records = 0;
        for (const json &r : Kept())
            records += r.value("refundRecordFid", std::string()).empty() ? 0 : 1;
        return records;
    };
    const std::size_t saves = IncomeSaves();

    // The refund key returns false here because its result is not known. The record and the income
    // appear only through the manager's finding, which the helper makes afterwards.
    ASSERT_TRUE(found.LostAndFoundGiven([&] {
        PrizeExchangeScreenModel screen(ports);
        screen.ShowRecords();
        EXPECT_FALSE(screen.Refund(0));
    }));
    EXPECT_EQ(refundRecords(), 1u) << "the refund record booked on his word";
    EXPECT_EQ(IncomeSaves(), saves + 1);
    found.ExpectSentAgainOnceTheServiceAnswers(Tenant(), 500);
    EXPECT_EQ(refundRecords(), 1u) << "the refund record booked once";
    EXPECT_EQ(IncomeSaves(), saves + 1) << "its income booked once";
}

TEST_F(PrizeExchangeTest, TheWindowsOffscreen)
{
    // The application object has to exist before the first pixmap or widget is made, as Qt
    // requires.
    uitest::EnsureApp();
    std::vector<json> offers;
    // Six offers in a grid five columns wide need a second row, so both the number of columns and
    // the wrap are seen.
    for (int i = 1; i <= 6; ++i)
        offers.push_back(Offer(i, 11, 12, 2.5, 2, 0));
    PutActivity(offers);
    ports.TilePicture = [] {
        QPixmap picture(10, 10);
        picture.fill(Qt::green);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // QPixmap writes into an opened device, so the buffer is opened before the save. The PNG
        // bytes then travel as a std::string, which may hold zero bytes.
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return bytes.toStdString();
    };
    PrizeExchangeScreenModel screen(ports);
    ASSERT_TRUE(screen.Open());
    ui::DialogContext context;
    TFrmPosExchangeActivity view(screen, context);
    EXPECT_EQ(view.windowTitle(), QString::fromUtf8("兑奖"));
    QTableWidget *tiles = view.TileGrid();
    EXPECT_EQ(tiles->columnCount(), 5);
    EXPECT_EQ(tiles->rowCount(), 2);
    EXPECT_EQ(tiles->columnWidth(0), 150);
    EXPECT_EQ(tiles->rowHeight(0), 155);
    // Stops the test before the pointer is used if the first tile was not created.
    ASSERT_NE(tiles->item(0, 0), nullptr);
    EXPECT_TRUE(tiles->item(0, 0)->text().startsWith(QString::fromUtf8("兑换：积分卡\n商品：保温杯")));
    EXPECT_EQ(tiles->item(0, 0)->foreground().color(), QColor(Qt::red)) << "the current tile in red";
    EXPECT_EQ(tiles->item(0, 1)->foreground().color(), QColor(Qt::black));
    // The picture handed in is 10 x 10, so a texture of 150 x 155 shows that it was scaled to the
    // cell and not repeated.
    EXPECT_EQ(tiles->item(0, 0)->background().texture().size(), QSize(150, 155)) << "the layout's picture, stretched";
    // No name matches, and the grid still keeps one cell rather than shrinking to none.
    view.FilterEdit()->setText("ZZ");
    EXPECT_EQ(tiles->rowCount(), 1);
    EXPECT_EQ(tiles->columnCount(), 1);

    view.ShowPage(1);
    EXPECT_EQ(view.Pages()->currentIndex(), 1);
    // The titles are an ordinary first row of the table, so data starts at row 1. An empty list
    // still has one blank row below them.
    EXPECT_EQ(view.RecordGrid()->rowCount(), 2) << "the header and at least one row";
    EXPECT_EQ(view.RecordGrid()->item(0, 2)->text(), QString::fromUtf8("兑换商品"));

    // today's records in sight: no column behind a scroll bar, the time whole
    Tenant().AddRecords("exchangeRecords", json::array({{{"recordFid", "PE7"}, {"tillRecordNo", "B1"}}}));
    // Column widths depend on the real viewport, which is known only for a shown window. Leaving
    // the records page and coming back reads the new record, and processing the events lets the
    // layout settle before it is measured.
    view.resize(800, 500);
    view.show();
    view.ShowPage(0);
    view.ShowPage(1);
    QApplication::processEvents();
    QTableWidget *records = view.RecordGrid();
    ASSERT_EQ(records->rowCount(), 2);
    int columns = 0;
    for (int c = 0; c < records->columnCount(); ++c)
        columns += records->columnWidth(c);
    EXPECT_LE(columns, records->viewport()->width()) << "every column in sight";
    // Column 6 holds the time. Its width is compared with the width of its text in the grid's own
    // font, so a change of font does not break the check.
    EXPECT_GE(records->columnWidth(6), records->fontMetrics().horizontalAdvance(records->item(1, 6)->text()))
        << records->item(1, 6)->text().toStdString();
    view.hide();
    Tenant().SetDataSet("exchangeRecords", json::array());

    // The filter typed above still hides every tile, so it has to be cleared before the first tile
    // is used for the dialog.
    screen.SetFilter("");
    PrizeExchangeRecordModel record(ports, screen.Tiles()[0]);
    TFrmPosExchangeRecord dialog(record, context);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("兑奖活动"));
    // The dialog starts with one share, 2.50 for this offer.
    EXPECT_EQ(dialog.MoneyEdit()->text(), "2.50");
    // Selecting the text first makes the typed 3 replace the default value. Typed behind it, it
    // would give another number of shares.
    dialog.SharesEdit()->selectAll();
    QTest::keyClicks(dialog.SharesEdit(), "3");
    EXPECT_EQ(dialog.PiecesEdit()->text(), "6");
    EXPECT_EQ(dialog.MoneyEdit()->text(), "7.50");
    // F2 does the same as OK. The question is answered with no, so the window must stay open and
    // nothing may be recorded, which leaves the dialog ready for the steps below.
    prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[7.50]？").Answer(false);
    QTest::keyClick(&dialog, Qt::Key_F2);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(Kept().empty());

    // Enter walks the form: the shares to the memo, the memo to OK, and on OK it confirms
    dialog.SharesEdit()->setFocus();
    QTest::keyClick(dialog.SharesEdit(), Qt::Key_Return);
    // Asks the dialog for its focus widget and not the application, since an offscreen window need
    // not be the active one.
    ASSERT_EQ(dialog.focusWidget(), dialog.MemoEdit());
    QTest::keyClick(dialog.MemoEdit(), Qt::Key_Return);
    ASSERT_EQ(dialog.focusWidget(), dialog.OkButton());
    prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[7.50]？").Answer(false);
    QTest::keyClick(dialog.OkButton(), Qt::Key_Return);
    EXPECT_TRUE(prompt.AllAnswered()) << "OK's Enter confirms";
    EXPECT_TRUE(Kept().empty());
}

} // namespace
} // namespace cards
