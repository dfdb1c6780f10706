// The transaction history on the real database and the tenant server on loopback: browsing the
// shift's orders and deposits in the four lists, the fields of an order, the search routing, the
// hand-back, reprint and the invoice receipt, and the reversal of platform coupons.
#include "HistoryFixture.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

using testsupport::PromptKind;
using json = nlohmann::json;

using HistoryModelTest = HistoryTest;

// SaveOrder is given 16 for i = 2, 3 and 7 and 4 for the rest. The index into nos is one lower, so
// the abnormal list holds nos[1], nos[2] and nos[6], which is where the count of 3 in the caption
// comes from.
TEST_F(HistoryModelTest, BrowsingWalksAllOrdersOrOnlyTheAbnormalOnes)
{
    std::vector<std::string> nos;
    for (int i = 1; i <= 10; ++i)
        nos.push_back(SaveOrder(i == 2 || i == 3 || i == 7 ? 16 : 4));
    // The orders must be saved before Opened(), because the display and both captions are checked
    // straight after it, with no list chosen in between.
    auto model = Opened();
    EXPECT_EQ(model.Bill().PosOrder, nos[9]) << "opens on the shift's last order";
    EXPECT_EQ(model.AbnormalBillsCaption(), "异常账单(3)");
    EXPECT_EQ(model.AbnormalDepositsCaption(), "异常存款");

    struct Step
    {
        char key; //!< 'U' up, 'D' down
        std::string shown;
    };
    // The lambda holds the model by reference, so each walk goes on from where the last call left
    // the cursor. The steps in a table depend on each other and cannot be reordered.
    const auto walk = [&](const std::vector<Step> &steps) {
        for (const Step &s : steps) {
            if (s.key == 'U')
                model.Up();
            else
                model.Down();
            // The end-of-list texts appear in the Money field, not in the order number. Expected
            // texts that begin with 无 are therefore compared with Money, and anything else with
            // PosOrder. rfind with position 0 is a plain starts-with test.
            const std::string field = s.shown.rfind("无", 0) == 0 ? model.Bill().Money : model.Bill().PosOrder;
            EXPECT_EQ(field, s.shown) << s.key;
        }
    };
    model.ChooseList(checkout::HistoryModel::AbnormalBills);
    EXPECT_EQ(model.Bill().PosOrder, nos[6]);
    // Stepping past an end shows the notice without losing the place: after "无上一张单据" the next Down
    // shows nos[1], the first entry, and not nos[2]. The cursor in effect stands one place before
    // the list.
    walk({{'U', nos[2]}, {'U', nos[1]}, {'U', "无上一张单据"}, {'D', nos[1]}, {'D', nos[2]}, {'D', nos[6]},
          {'D', "无下一张单据"}});

    // Choosing a list starts again at its newest entry, although the walk before it ended past the
    // end of the abnormal list.
    model.ChooseList(checkout::HistoryModel::AllBills);
    EXPECT_EQ(model.Bill().PosOrder, nos[9]);
    // The upper end works the same way: Down from nos[9] gives the notice, and the next Up returns
    // to nos[9] instead of skipping to nos[8].
    walk({{'D', "无下一张单据"}, {'U', nos[9]}});
    // Nine steps lead from nos[9] to nos[0]. A tenth would already give the notice, which the next
    // walk checks.
    for (int i = 0; i < 9; ++i)
        model.Up();
    EXPECT_EQ(model.Bill().PosOrder, nos[0]);
    walk({{'U', "无上一张单据"}, {'D', nos[0]}});
}

TEST_F(HistoryModelTest, AShiftWithoutOrdersOpensEmptyAndHasNoPrevious)
{
    auto model = Opened();
    EXPECT_EQ(model.Bill().PosOrder, "");
    // With nothing abnormal the caption drops the bracketed count altogether instead of showing
    // (0).
    EXPECT_EQ(model.AbnormalBillsCaption(), "异常账单");
    model.Up();
    EXPECT_EQ(model.Bill().Money, "无上一张单据");
    model.ChooseList(checkout::HistoryModel::AllDeposits);
    EXPECT_EQ(model.Deposit().Fid, "") << "an empty list leaves the fields";
}

TEST_F(HistoryModelTest, DepositsAndFailedTemporaryDepositsAreMergedByDate)
{
    // The two kinds are saved in turn, so the date order is D1, T1, D2, T2, D3. Appending one
    // source to the other would fail below: either T2 would open instead of D3, or one step up
    // from D3 would reach D2.
    deposits.DepositCenter(Deposit("D1", "2024-03-01 08:00:00").get());
    deposits.SaveTmpDeposit(Deposit("T1", "2024-03-01 08:30:00").get());
    deposits.DepositCenter(Deposit("D2", "2024-03-01 09:00:00").get());
    deposits.SaveTmpDeposit(Deposit("T2", "2024-03-01 09:10:00").get());
    deposits.DepositCenter(Deposit("D3", "2024-03-01 09:20:00").get());
    auto model = Opened();
    EXPECT_EQ(model.AbnormalDepositsCaption(), "异常存款(2)");
    // The deposit fields are already filled on opening, before a deposit list has been chosen, and
    // show the newest deposit of the merged list.
    EXPECT_EQ(model.Deposit().Fid, "D3");
    EXPECT_EQ(model.Deposit().State, "成功");
    EXPECT_EQ(model.Deposit().Date, "2024-03-01 09:20:00");

    model.ChooseList(checkout::HistoryModel::AbnormalDeposits);
    EXPECT_EQ(model.CurrentPage(), checkout::HistoryModel::Page::Deposits);
    EXPECT_FALSE(model.ReturnVisible());
    EXPECT_FALSE(model.InvoiceVisible());
    EXPECT_EQ(model.Deposit().Fid, "T2");
    EXPECT_EQ(model.Deposit().State, "失败");
    model.Up();
    EXPECT_EQ(model.Deposit().Fid, "T1");
    model.Up();
    // On the deposit page the end-of-list notice goes into Fid, where the bill page uses Money.
    // Stepping back from it works as for orders: the next Down shows T1 again.
    EXPECT_EQ(model.Deposit().Fid, "无上一张单据");
    model.Down();
    EXPECT_EQ(model.Deposit().Fid, "T1");
    model.Down();
    EXPECT_EQ(model.Deposit().Fid, "T2");
    model.Down();
    EXPECT_EQ(model.Deposit().Fid, "无下一张单据");

    // a failed deposit reprints nothing; a successful one through the card receipts
    model.ChooseList(checkout::HistoryModel::AllDeposits);
    // From D3 one step up reaches the failed T2 and the next the successful D2. Reprint is called
    // on both, and only D2 may be recorded.
    model.Up();
    EXPECT_EQ(model.Deposit().Fid, "T2");
    model.Reprint();
    model.Up();
    model.Reprint();
    EXPECT_EQ(depositPrints, (std::vector<std::string>{"D2"}));

    // the deposit page hands back no order and refuses return and copy
    prompt.ExpectMessage("卡存款退款，请到卡明细页面操作处理！");
    EXPECT_FALSE(model.Select(checkout::HistoryModel::ResultReturn));
    prompt.ExpectMessage("卡存款，无法支持复制功能！");
    EXPECT_FALSE(model.Select(checkout::HistoryModel::ResultCopy));
    // Viewing is accepted on the deposit page, but it yields no order, so a caller has to expect a
    // null result even after Select returned true.
    EXPECT_TRUE(model.Select(checkout::HistoryModel::ResultView));
    EXPECT_EQ(model.TakeResult(), nullptr);

    // X9 matches none of the five deposits, so the number typed into the prompt ends in the
    // not-found message.
    prompt.Expect(PromptKind::InputCode, "请输入存款流水号：").Answer("X9");
    prompt.ExpectMessage("查询不对对应单据号，请输入正确流水号！");
    model.InputDepositFid();
}

TEST_F(HistoryModelTest, AnOrderShowsItsMoneyStatePhoneAndLines)
{
    // The changes made here can be followed into the display: the paid figure is 2 + 10 + 0.5 - 1
    // = 11.50, with 10 as the payment money, and the money figure of 9.00 equals that 10 less the
    // manager discount of 1.
    const std::string no = SaveOrder(4, [](model::TPosOrder &o) {
        o.OrderChange = 2;
        o.OrderCardChange = 0.5;
        o.OrderMgrDiscountMoney = 1;
        o.OrderCardPhone = "13812345678";
        o.OrderExternalNo = "MT1";
        model::TPosOrderDetail *exchange = o.GetPosOrderDetailArray()->Add();
        exchange->OrderDetailType = "次卡兑换";
        exchange->OrderDetailItem = "洗车";
        exchange->CouponDetailVerificationCount = 3;
        // This 99 must not reach the row: for a count-card exchange column 5 reads 0.00 although
        // the line carries an amount.
        exchange->OrderDetailMoney = 99;
        exchange->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
    });
    auto model = Opened();
    const auto &bill = model.Bill();
    EXPECT_EQ(bill.Money, "9.00");
    EXPECT_EQ(bill.Paid, "11.50") << "change + payment money + card change - manager discount";
    EXPECT_EQ(bill.Charge, "2.00");
    EXPECT_EQ(bill.CardChange, "0.50");
    EXPECT_EQ(bill.State, "完成");
    EXPECT_FALSE(bill.MoneyRed);
    EXPECT_EQ(bill.Phone, "13812345678");
    EXPECT_EQ(bill.OrderTime, "2024-03-01 09:30:15");
    EXPECT_EQ(bill.ExternalNo, "MT1");
    const auto lines = model.LineRows();
    // The order has the line SaveOrder gives it plus the exchange line added above. The assertion
    // stops the test here if one is missing, since the checks below index both rows.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][2], "1.00");
    EXPECT_EQ(lines[0][7], "否");
    EXPECT_EQ(lines[1][4], "3") << "a count-card exchange shows its verification count";
    EXPECT_EQ(lines[1][5], "0.00");
    EXPECT_EQ(lines[1][6], "3");
    EXPECT_EQ(lines[1][7], "");
    EXPECT_EQ(model.PaymentRows()[0][1], "现金");
    EXPECT_TRUE(model.ReturnVisible());
    EXPECT_FALSE(model.CopyVisible());

    // The first switch masks the middle of the phone, keeping three digits in front and four
    // behind. The second exchanges the order number and the external number, and their two labels
    // have to change places with them.
    SetSaleParam([](model::TPosSaleParam &p) {
        p.HideCenterFourPhoneNum = true;
        p.POSPrintExtraOrderNo = true;
    });
    // Choosing the list shows the same order again, so the checks read fields that were built
    // after the parameters changed.
    model.ChooseList(checkout::HistoryModel::AllBills);
    EXPECT_EQ(model.Bill().Phone, "138****5678");
    EXPECT_EQ(model.Bill().PosOrder, "MT1");
    EXPECT_EQ(model.Bill().ExternalNo, no);
    EXPECT_EQ(model.OrderNoLabel(), "外部流水号");
    EXPECT_EQ(model.ExternalNoLabel(), "单据号");

    // without the return right only the return goes
    SetRights({"重打帐单"});
    model.ChooseList(checkout::HistoryModel::AllBills);
    EXPECT_FALSE(model.ReturnVisible());
}

TEST_F(HistoryModelTest, TheSearchTextChoosesWhereTheOrderIsLookedFor)
{
    const std::string local = SaveOrder(4, [](model::TPosOrder &o) {
        o.OrderExternalNo = "A123BC";
        o.TransactionNo = "X1PAY";
    });
    // This order differs from the local one in its branch number, 9, and serves the refusal at the
    // end of the test.
    const std::string other = SaveOrder(4, [](model::TPosOrder &o) { o.BranchNum = 9; });
    fakecenter::TenantState &tenant = server->Tenant("1001");
    const json remoteOrder = {{"orderNo", "R100"},          {"systemBookCode", "1001"},
                              {"branchNum", 7},             {"orderCardPhone", "13912345678"},
                              {"orderExternalNo", "Q777XY"}, {"orderPaymentMoney", 5}};
    tenant.Store(fakecenter::stored::kOrders, "R100", remoteOrder);
    json second = remoteOrder;
    second["orderNo"] = "R200";
    // Both remote orders share the phone number, but with this field emptied only R100 answers to
    // Q777XY. The external search thus has one match and the phone search two.
    second["orderExternalNo"] = "";
    tenant.Store(fakecenter::stored::kOrders, "R200", second);
    auto model = Opened();

    // transfer numbers: 26 characters, or any text ending in PAY
    Type(model, "X1PAY");
    EXPECT_EQ(model.Bill().PosOrder, local);
    // The text has the length of a transfer number but belongs to no saved order. The notice
    // appears in Money, as it does at the ends of a list.
    Type(model, std::string(26, '7'));
    EXPECT_EQ(model.Bill().Money, "查无此单据");

    // external numbers: the local one; the remote fall-back only in local-data mode online
    Type(model, "A123BC");
    // The order found and the text displayed are checked apart: the current order is the local
    // one, while the number field keeps the external number that was typed.
    EXPECT_EQ(model.CurrentOrder()->OrderNo, local);
    EXPECT_EQ(model.Bill().PosOrder, "A123BC") << "the typed text stays";
    state.LocalData = true;
    state.Online = false;
    Type(model, "Q777XY");
    EXPECT_EQ(model.Bill().Money, "查无此单据");
    // The journal proves that the offline search never reached the server. The message alone would
    // not tell this from a server that found nothing.
    EXPECT_EQ(server->JournalOf("BizJsonRPC.findOrderByExternalNoV2").size(), 0u);
    state.Online = true;
    Type(model, "Q777XY");
    ASSERT_NE(model.CurrentOrder(), nullptr);
    EXPECT_EQ(model.CurrentOrder()->OrderNo, "R100");
    const json period = server->JournalOf("BizJsonRPC.findOrderByExternalNoV2").back().Params;
    // The third parameter of the call carries the typed external number.
    EXPECT_EQ(period[2], "Q777XY");

    // a phone number: the retail server's orders of 30 days, browsed with the remote re-read
    Type(model, "13912345678");
    EXPECT_TRUE(model.RemoteReread());
    EXPECT_EQ(model.OrderList().Count(), 2);
    // The phone search opens on the first order of its result and is browsed with Down, whereas
    // the local lists open on their last entry.
    EXPECT_EQ(model.Bill().PosOrder, "R100");
    EXPECT_EQ(model.Bill().Money, "5.00");
    model.Down();
    EXPECT_EQ(model.Bill().PosOrder, "R200");
    // Each order is read again from the server at the moment it is shown, once for R100 and once
    // for R200, in the order of browsing.
    EXPECT_EQ(remoteReads, (std::vector<std::string>{"R100", "R200"}));
    model.ChooseList(checkout::HistoryModel::AllBills);
    EXPECT_FALSE(model.RemoteReread()) << "choosing a list ends the re-read";

    // the long numbers of the tenants that search none
    tenants.Set(config::tenantlist::TenantsNoLongNumberSearch, {"1001"});
    // The text is the tenant's number followed by 17 digits, 21 characters in all, so it is not
    // taken for a 26-character transfer number.
    Type(model, "1001" + std::string(17, '1'));
    EXPECT_EQ(model.Bill().Money, "查无此单据");

    // another branch's order: refused, the display stays
    Type(model, local);
    prompt.ExpectMessage("非当前门店单据，不允许操作！");
    Type(model, other);
    EXPECT_EQ(model.CurrentOrder()->OrderNo, local);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(HistoryModelTest, SelectReturnAndCopyHandTheOrderBackWithTheirKind)
{
    const std::string done = SaveOrder(4);
    // The voided order is saved second and is therefore the one the screen opens on, which decides
    // the keys checked below: copy is offered and return is not.
    const std::string voided = SaveOrder(16, [](model::TPosOrder &o) { o.OrderExternalNo = "EXT9ZZ"; });
    auto model = Opened();
    EXPECT_TRUE(model.CopyVisible()) << "the last order is voided";
    EXPECT_FALSE(model.ReturnVisible());

    // Text made only of blanks counts as empty: Select refuses it with a message and returns
    // false, so the window would stay open.
    model.SetOrderNoText("  ");
    prompt.ExpectMessage("请输入单据号！");
    EXPECT_FALSE(model.Select(checkout::HistoryModel::ResultView));

    // Select looks up the text in the number field, here an external number, and not merely the
    // order on display. The result carries the order's own number.
    model.SetOrderNoText("EXT9ZZ");
    ASSERT_TRUE(model.Select(checkout::HistoryModel::ResultCopy));
    EXPECT_EQ(model.ResultKindValue(), checkout::HistoryModel::ResultCopy);
    EXPECT_NE(LogText().find("复制单据：EXT9ZZ"), std::string::npos);
    // TakeResult passes ownership to the caller as a pointer that may be null, so it is checked
    // before use.
    auto copied = model.TakeResult();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->OrderNo, voided);
    EXPECT_EQ(copied->GetPosOrderDetailArray()->Count(), 1) << "read again with its lines";

    model.SetOrderNoText(done);
    ASSERT_TRUE(model.Select(checkout::HistoryModel::ResultReturn));
    EXPECT_EQ(model.ResultKindValue(), checkout::HistoryModel::ResultReturn);
    EXPECT_EQ(model.ResultOrderNo(), done);

    model.SetOrderNoText("NOPE1");
    // An unknown number still makes Select return true. The order handed back for the return above
    // was never taken, so the null result also shows that a new Select does not leave the previous
    // one behind.
    ASSERT_TRUE(model.Select(checkout::HistoryModel::ResultView));
    EXPECT_EQ(model.TakeResult(), nullptr) << "the caller reports the order was not found";
    EXPECT_EQ(model.ResultOrderNo(), "NOPE1");

    model.OpenRepair();
    EXPECT_EQ(repairs, 1);
}

TEST_F(HistoryModelTest, ReprintAndTheInvoiceReceiptPrintOnlyCompletedOrdersOfThisBranch)
{
    // Two amounts at the edge of zero: -0.5 lies below it, and 0.0005 is positive but rounds to
    // 0.00 in two decimals. Both are refused an invoice under the default settings.
    const std::string negative = SaveOrder(4, [](model::TPosOrder &o) { o.OrderPaymentMoney = -0.5; });
    const std::string tiny = SaveOrder(4, [](model::TPosOrder &o) { o.OrderPaymentMoney = 0.0005; });
    const std::string voided = SaveOrder(16);
    const std::string paid = SaveOrder(4, [](model::TPosOrder &o) { o.OrderCardPhone = "13800001111"; });
    auto model = Opened();

    model.SetOrderNoText(voided);
    model.Reprint();
    model.PrintInvoice();
    EXPECT_TRUE(receipts.Printed.empty()) << "a voided order prints nothing";

    model.SetOrderNoText(negative);
    prompt.ExpectMessage("本单不支持开发票！");
    model.PrintInvoice();
    model.SetOrderNoText(tiny);
    prompt.ExpectMessage("本单不支持开发票！");
    model.PrintInvoice();
    auto matrices = std::make_unique<model::TBranchMatrixArray>();
    matrices->Add()->CouponIncludeCouponTotalMoneyType = "包含三方券以及内部券金额";
    PutList(params::cachekey::BranchMatrix, std::move(matrices));
    // The number field still holds the tiny order, which was refused a moment ago. The branch
    // setting put in place above is the only change, and now the same order gets its invoice
    // receipt.
    model.PrintInvoice();
    EXPECT_EQ(receipts.Printed, (std::vector<std::string>{tiny + "(reprint)(invoice)"}));

    model.SetOrderNoText(paid);
    model.Reprint();
    EXPECT_EQ(receipts.Printed.back(), paid + "(reprint)");
    EXPECT_NE(LogText().find("重打单据：" + paid), std::string::npos);

    // the store-data tenants send the invoice by text message first
    tenants.Set(config::tenantlist::StoreDataPreload, {"1001"});
    receipts.Printed.clear();
    // From here on the paid order is in the number field. Cancelling the phone prompt abandons the
    // whole invoice, the receipt included.
    prompt.Expect(PromptKind::InputText).Cancel();
    model.PrintInvoice();
    EXPECT_TRUE(receipts.Printed.empty()) << "a cancelled phone prints nothing";
    prompt.Expect(PromptKind::InputText).Answer("13900002222");
    model.PrintInvoice();
    // The message goes to the number typed at the prompt and not to 13800001111, the phone stored
    // with the order.
    EXPECT_EQ(sms, (std::vector<std::string>{"13900002222|10114|2024-03-01 09:30:15|10.00"}));
    // Printed was cleared above but Invoiced was not, so the tiny order from the earlier invoice
    // still stands first.
    EXPECT_EQ(receipts.Invoiced, (std::vector<std::string>{tiny, paid, paid}));
    smsFailure = "短信中心不可用";
    prompt.Expect(PromptKind::InputText).Answer("13900002222");
    model.PrintInvoice();
    EXPECT_NE(LogText().find("发送发票短信错误[*******2222][短信中心不可用]"), std::string::npos);
    // The log keeps only the last four digits, with seven stars in place of the others. The check
    // covers the whole log text, so the successful sending before it must not have written the
    // number either.
    EXPECT_EQ(LogText().find("13900002222"), std::string::npos) << "the phone is the customer's own";
    // One receipt comes from the successful message and one from the failed one, so a failed
    // message does not hold back the receipt. The cancelled prompt added none.
    EXPECT_EQ(receipts.Printed.size(), 2u) << "a failed message is only logged";

    // without the reprint right nothing prints
    SetRights({"退货"});
    receipts.Printed.clear();
    // A missing right leads to a question instead of a plain refusal, and answering no ends the
    // reprint.
    prompt.Expect(PromptKind::Confirm).Answer(false);
    model.Reprint();
    EXPECT_TRUE(receipts.Printed.empty());
}

// Reversal works on two records at once: the platform cancels a coupon, and the pending order kept
// as text inside the temporary payment notes that it was cancelled. The helpers below therefore
// read the server's journal and that text, not the stored order.
class HistoryReversalTest : public HistoryModelTest
{
protected:
    //! A voided order with a 美团 and a 抖音 coupon line redeemed at their platforms, its one
    //! temporary payment holding the pending order.
    std::string VoidedWithCoupons()
    {
        const std::string no = SaveOrder(16, [](model::TPosOrder &o) {
            // std::pair deduces const char * for both texts, so the two entries have one type
            // although their lengths differ, as the braced list requires. The line order, U-MT
            // before U-DY, is the order in which the coupons are cancelled.
            for (const auto &[uuid, memo] : {std::pair{"U-MT", "美团券"}, std::pair{"U-DY", "抖音V2券"}}) {
                model::TPosOrderDetail *line = o.GetPosOrderDetailArray()->Add();
                line->OrderDetailType = "消费券";
                line->OrderDetailTicketUuid = uuid;
                line->OrderDetailMemo = memo;
                line->OrderDetailItem = memo;
                line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
            }
        });
        // The order is read back after saving, so the snapshot is made from what the database
        // holds, including the coupon lines.
        auto stored = orders.Read(no);
        model::TPaymentArray temps;
        auto temp = std::make_unique<model::TPayment>();
        temp->PaymentNo = no + "-T1";
        temp->OrderNo = no;
        temp->PaymentPayBy = "微信支付";
        temp->PaymentMoney = 10;
        // The pending order travels as JSON text in a field of the payment. PendingStates parses
        // the same field later to see which coupons have been marked.
        temp->PaymentPosOrder = services::json::TPosOrderJson::ToJson(*stored, true).dump();
        temps.Add(std::move(temp));
        orders.SaveTempPayment(&temps, no);
        server->Tenant("1001").SetDataSet("platformCoupons",
                                          json::array({{{"code", "U-MT"}, {"relateOrderNo", no}},
                                                       {{"code", "U-DY"}, {"relateOrderNo", no}}}));
        return no;
    }
    // The journal counts calls, failed ones included: one success, one planned failure and one
    // retry make 3.
    std::size_t Cancels() { return server->JournalOf("BizJsonRPC.cancelConsumeTicket").size(); }
    std::vector<int> PendingStates(const std::string &no)
    {
        // At least one temporary payment must exist for the order, since the first is used without
        // a check. VoidedWithCoupons saves exactly one.
        auto pending = services::json::TPosOrderJson::FromSnapshotText((*orders.GetTempPayment(no))[0]->PaymentPosOrder);
        std::vector<int> states;
        // The ordinary line that SaveOrder creates is passed over, so the result has one state per
        // coupon, in line order: first U-MT, then U-DY.
        for (int i = 0; i < pending->GetPosOrderDetailArray()->Count(); ++i)
            if (pending->GetPosOrderDetailArray()->GetItems(i)->OrderDetailType == "消费券")
                states.push_back(pending->GetPosOrderDetailArray()->GetItems(i)->OrderDetailCouponState);
        return states;
    }
};

TEST_F(HistoryReversalTest, ThePlatformCouponsOfAVoidedOrderAreReversedOnce)
{
    const std::string no = VoidedWithCoupons();
    auto model = Opened();
    EXPECT_TRUE(model.ReverseVisible());
    // The question names the platforms by the line memo without its closing 券, and in a different
    // order from the lines. Answering no must leave the server untouched.
    prompt.ExpectConfirm("反核销后，此单据将无法结账。是否需要反核销[抖音V2,美团]券?").Answer(false);
    model.ReversePlatformCoupons();
    EXPECT_EQ(Cancels(), 0u);

    // the Douyin coupon was cancelled at its platform already: that counts as done
    server->PlanFault("BizJsonRPC.cancelConsumeTicket",
                      {fakecenter::TenantFault::Kind::ErrorWithCode, 3, "券核销已被撤销，请勿重复撤销", 0, 1});
    prompt.ExpectConfirm("反核销后，此单据将无法结账。是否需要反核销[抖音V2,美团]券?").Answer(true);
    prompt.ExpectMessage("第三方券反核销成功");
    model.ReversePlatformCoupons();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Cancels(), 2u);
    // Both coupons are marked 1, also the one whose cancellation came back as an error saying it
    // was already revoked.
    EXPECT_EQ(PendingStates(no), (std::vector<int>{1, 1}));
    const json first = server->JournalOf("BizJsonRPC.cancelConsumeTicket").front().Params[0];
    EXPECT_EQ(first.dump().find("U-MT") != std::string::npos, true);
    EXPECT_EQ(operationLogs.Logs().size(), 2u);
}

TEST_F(HistoryReversalTest, AFailedCouponStopsAndASecondAttemptCancelsOnlyWhatIsLeft)
{
    const std::string no = VoidedWithCoupons();
    auto model = Opened();
    // The planned error falls on the second cancel call: afterwards the states read 1 for U-MT and
    // 0 for U-DY. Its text differs from the already-revoked answer, so this time it counts as a
    // real failure.
    server->PlanFault("BizJsonRPC.cancelConsumeTicket",
                      {fakecenter::TenantFault::Kind::ErrorWithCode, 3, "平台超时", 0, 1});
    prompt.ExpectConfirm("反核销后，此单据将无法结账。是否需要反核销[抖音V2,美团]券?").Answer(true);
    prompt.Expect(PromptKind::Message);
    model.ReversePlatformCoupons();
    const auto texts = prompt.Texts(PromptKind::Message);
    // back() on an empty list is undefined, so the test stops here if no message was shown.
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().rfind("反核销失败：", 0), 0u) << texts.back();
    EXPECT_NE(texts.back().find("平台超时"), std::string::npos);
    EXPECT_EQ(PendingStates(no), (std::vector<int>{1, 0})) << "the first coupon's reversal is kept";

    // The question still names both platforms although one coupon is done. Which coupons are
    // cancelled depends on the states kept in the pending order, not on this list.
    prompt.ExpectConfirm("反核销后，此单据将无法结账。是否需要反核销[抖音V2,美团]券?").Answer(true);
    prompt.ExpectMessage("第三方券反核销成功");
    model.ReversePlatformCoupons();
    EXPECT_EQ(Cancels(), 3u) << "the second attempt cancels only the second coupon";
    const json last = server->JournalOf("BizJsonRPC.cancelConsumeTicket").back().Params[0];
    EXPECT_NE(last.dump().find("U-DY"), std::string::npos);
}

TEST_F(HistoryReversalTest, AnOrderWithoutRedeemedCouponsNeedsNoReversal)
{
    SaveOrder(16);
    auto model = Opened();
    EXPECT_FALSE(model.ReverseVisible());
    // Calling the reversal directly, although its key is hidden, ends in a message and not in a
    // question.
    prompt.ExpectMessage("第三方券未被核销，无需反核销");
    model.ReversePlatformCoupons();
}

} // namespace
} // namespace checkouttest
