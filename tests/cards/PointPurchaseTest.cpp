// Points plus money: the purchase page's tiles and its checks, and the purchase dialog against
// the tenant server's business server and member centre on loopback, with a scripted online
// channel, a counting drawer and the card journal.
#include "PointPurchaseFixture.h"
#include "ScriptedOnlinePayments.h"
#include "UiTestApp.h"
#include "cards/points/ConsumePointScreenModel.h"
#include "cards/points/PointViews.h"
#include "cards/points/PointPurchase.h"
#include "cards/ports/ICardDrawer.h"
#include "core/FormatFloat.h"
#include "model/runtime/CloneOf.h"
#include "params/money/MoneyJournal.h"
#include "services/retail/BizJsonRpcService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <filesystem>

namespace cards {
namespace {

using fakecenter::TenantFault;
using testsupport::PromptKind;

// Fills one page again and again from the same activity, so each block builds on the rows and
// limits the blocks before it left behind.
TEST_F(PointPurchaseTest, TheTilesHoldTheGoodsWithMoneySevenARowAndMarkWhatIsSoldOut)
{
    Goods(32, "纸巾", 50, 0); // points only: the goods page's
    PointPurchasePage page(card, till, ports, {});
    page.Fill(Sources(), {});
    ASSERT_EQ(page.Tiles().size(), 1u);
    EXPECT_EQ(page.Rows(), 1);
    EXPECT_EQ(page.Columns(), 1) << "a single goods gives one row and one column";
    EXPECT_EQ(page.Tiles()[0].Bottom, "100/5.00");
    EXPECT_EQ(page.Tiles()[0].Lines, (std::vector<std::string>{"洗衣液"}));

    // Nine goods at 10 to 18 points join the 洗衣液, which makes ten tiles, and 1234.5 brings in the
    // thousands separator.
    for (int i = 0; i < 9; ++i)
        Goods(40 + i, "商品" + std::to_string(i), 10 + i, 1234.5);
    page.Fill(Sources(), {});
    ASSERT_EQ(page.Tiles().size(), 10u);
    EXPECT_EQ(page.Rows(), 2) << "ten goods: 7 and 3";
    EXPECT_EQ(page.Columns(), 7);
    EXPECT_EQ(page.Tiles()[0].Bottom, "10/1,234.50") << "sorted by points";

    // Only this row gets a total limit; the others keep none and so can never be sold out.
    goods->PointOrderDetailTotalAmount = 20;
    // The limit is reached at exactly 20 taken. At 19.9999 the tile stays open, although less than
    // one whole unit is left.
    const struct
    {
        double taken;
        bool soldOut;
    } cases[] = {{20, true}, {19.9999, false}};
    for (const auto &c : cases) {
        // The taken amount is matched to its row by item 31 and activity PO1.
        page.Fill(Sources(), {{31, 0, "PO1", c.taken}});
        // At 100.6 points the 洗衣液 costs the most of the ten, so the sort by points puts it last.
        const PointPurchaseTile &tile = page.Tiles().back();
        EXPECT_EQ(tile.SoldOut, c.soldOut) << c.taken;
        EXPECT_EQ(tile.FirstRed, c.soldOut);
        // The mark is a line of its own above the name, and FirstRed refers to that line.
        if (c.soldOut) {
            EXPECT_EQ(tile.Lines, (std::vector<std::string>{"【已兑完】", "洗衣液"}));
        }
    }
    // The same 20 taken that closed the tile above is passed again, so only the till's offline
    // state can explain the open tile.
    till.Online = false;
    page.Fill(Sources(), {{31, 0, "PO1", 20}});
    EXPECT_FALSE(page.Tiles().back().SoldOut) << "offline nothing is known as taken";
    EXPECT_EQ(PurchaseGoodsQuery(activities.get(), kToday).size(), 1u) << "only the limited goods are asked for";

    // A Chinese character takes two of the ten columns, so five fit on a line: twelve characters
    // split into 5, 5 and 2.
    EXPECT_EQ(PointTileLines("一二三四五六七八九十十一", 10, 3),
              (std::vector<std::string>{"一二三四五", "六七八九十", "十一"}));
    // "ab" takes two columns and four characters take eight, which fills the ten exactly; 五 moves
    // to the next line.
    EXPECT_EQ(PointTileLines("ab一二三四五", 10, 3), (std::vector<std::string>{"ab一二三四", "五"}))
        << "a line never ends on half a character";
}

// The dialog is replaced by a lambda, so what is tested is the page's part: the checks before the
// dialog, the record it hands over, and the voucher and point deduction after it.
TEST_F(PointPurchaseTest, ATileIsCheckedAndItsRecordPreparedBeforeTheDialog)
{
    std::vector<std::string> shown;
    PointPurchasePorts purchase;
    purchase.ShowPointInOutForm = [&](model::TConsumePoint &record, const model::TPointOrderDetail &,
                                      double available) {
        shown.push_back(record.ConsumePointFid + "|" + record.ConsumePointMemo + "|" + std::to_string(int(available)));
        EXPECT_EQ(record.ConsumePointType, "积分兑换物品");
        EXPECT_DOUBLE_EQ(record.ConsumePointMoney, 5.0);
        EXPECT_EQ(record.PointOrderFid, "PO1");
        // The page deducts what the dialog leaves in the record, not the goods' own price: 300
        // points less these 100 gives the 200 expected below, although the goods cost 300.
        record.ConsumePointPoint = 100;
        return true;
    };
    int loads = 0;
    // Returns null, as for a card user that cannot be found, and counts how often the page asks.
    purchase.LoadCardUser = [&](int, const std::string &, const std::string &) {
        ++loads;
        return std::unique_ptr<model::TCardUser>();
    };
    // 300 points against 299 is refused and against 300 is accepted, so a member may spend the
    // last point.
    goods->PointOrderDetailPoint = 300;
    card.Member.Point = 299;
    PointPurchasePage page(card, till, ports, purchase);
    page.Fill(Sources(), {});
    prompt.ExpectMessage("[本次兑换积分]大于[可用积分]，不能操作！");
    EXPECT_FALSE(page.Purchase(0));
    EXPECT_TRUE(shown.empty()) << "refused before the dialog opens";
    EXPECT_EQ(loads, 0) << "an IC card (no card user) skips the card check";

    card.Member.Point = 300;
    ASSERT_TRUE(page.Purchase(0));
    EXPECT_EQ(shown, (std::vector<std::string>{"HCP1|兑换物品=洗衣液|物品数量=1|消费金额|5.00|300"}));
    EXPECT_EQ(printed, (std::vector<std::string>{"HCP1"}));
    EXPECT_EQ(card.Member.Point, 200);
    // The purchase above took 100 points; they are put back so that the 300-point goods stay
    // affordable and the next refusals can only come from the card checks.
    card.Member.Point = 300;

    // a typed card whose card user the till does not know
    auto user = std::make_shared<model::TCardUser>();
    user->CardUserNum = 77;
    user->SetCardUserState(model::MakeState(3, "初始化|启用"));
    // The user's state is an enabled one, so the refusal comes from the failed load and not from
    // the state.
    card.User = user;
    prompt.ExpectMessage("当前消费卡用户不存在，请确认是否为合法消费卡用户!");
    EXPECT_FALSE(page.Purchase(0));
    EXPECT_EQ(loads, 1);

    // Without a card user the load is skipped again, which leaves the deadline as the only thing
    // under test.
    card.User.reset();
    card.Deadline = kToday - 1;
    prompt.ExpectMessage("当前消费卡用户已过有效期，不能继续使用！");
    EXPECT_FALSE(page.Purchase(0));
    // 10.5 days are reported as 10 whole days. This message only warns: the purchase goes through,
    // unlike the expired card above.
    card.Deadline = kToday + 10.5;
    prompt.ExpectMessage("当前消费卡用户剩余有效时间[10]天，请注意及时续卡！");
    EXPECT_TRUE(page.Purchase(0));
    EXPECT_TRUE(prompt.AllAnswered());
}

// Uses the model without a page or view and follows one cash purchase from the units to both
// saves, then reads the income back from the server.
TEST_F(PointPurchaseTest, UnitsGiveTruncatedPointsAndMoneyAndACashPurchaseIsSavedWithTheDrawerOpened)
{
    const auto owned = Record();
    model::TConsumePoint &record = *owned;
    PointPurchaseModel model(record, *goods, 500, till, ports, dialog);
    // Points are cut per unit before multiplying: 100.6 becomes 100 and three units cost 300.
    // Cutting after multiplying would give 301 from 301.8.
    model.SetUnits(3);
    EXPECT_DOUBLE_EQ(model.Points(), 300);
    EXPECT_DOUBLE_EQ(model.Money(), 15.0);
    ASSERT_EQ(model.PaymentTypes(), (std::vector<std::string>{"", "现金", "线上结算"}));

    // The empty first choice is still selected, so OK refuses and the dialog stays open. The
    // refusal uses up no bill number, as the OI1 below shows.
    prompt.ExpectMessage("请选择[支付方式]！");
    EXPECT_EQ(model.Ok(), PointPurchaseModel::Outcome::Stay);
    model.SelectPayment(1);
    // The typed memo goes to the income document, trimmed; the point record gets a generated memo
    // of its own.
    model.SetMemo("  顾客自提 ");
    EXPECT_EQ(model.Ok(), PointPurchaseModel::Outcome::Ok);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(record.ConsumePointRefBillNo, "OI1");
    EXPECT_DOUBLE_EQ(record.ConsumePointAmount, 3);
    // The memo is built from the units and money at OK, so it shows 3 and 15.00 and not the values
    // for a single unit.
    EXPECT_EQ(record.ConsumePointMemo, "兑换物品=洗衣液|物品数量=3|消费金额|15.00");
    EXPECT_EQ(Incomes(), 1u);
    const auto income = biz->ReadOtherInout("4020", "OI1");
    ASSERT_NE(income, nullptr);
    EXPECT_EQ(income->OtherInoutKind, "积分换购");
    EXPECT_EQ(income->OtherInoutPaymentType, "现金");
    EXPECT_DOUBLE_EQ(income->OtherInoutMoney, 15.0);
    EXPECT_EQ(income->OtherInoutMemo, "顾客自提");
    EXPECT_EQ(stored, (std::vector<std::string>{"OI1"}));
    // A purchase is two saves, the income at the business server and the point record at the
    // member centre; both must have arrived.
    EXPECT_EQ(Tenant().DataSet("consumePoints").size(), 1u);
    EXPECT_EQ(drawer.Opens, 1) << "no tender controls the drawer: always opened";
    // The journal holds a purchase only while something is still open, so nothing may be left
    // after both saves.
    EXPECT_TRUE(journal.Files().empty());
}

// Three models, each refused by a different check. Two of them choose the online tender, so a
// check that came too late would show up as a request for a pay code.
TEST_F(PointPurchaseTest, TheLimitsAndTheMembersPointsRefuseBeforeAnyMoneyIsTaken)
{
    goods->PointOrderDetailOneAmount = 1;
    // The key is made of activity, item and member. One unit already taken plus the one asked for
    // gives 2, over the member's limit of 1.
    cache["POINTORDER_PO1_31_4001"] = "1";
    const auto owned = Record();
    model::TConsumePoint &record = *owned;
    PointPurchaseModel model(record, *goods, 500, till, ports, dialog);
    model.SelectPayment(2);
    prompt.ExpectMessage("会员兑换物品数量不足, 无法兑换，请联系总部处理！");
    EXPECT_EQ(model.Ok(), PointPurchaseModel::Outcome::Stay);

    // With the cache empty the member's limit passes again (0 + 1 is within 1), so the next
    // refusal must come from the total limit.
    cache.clear();
    // 19.5 taken plus one unit is 20.5, over the total of 20, although 19.5 itself is still below
    // it.
    ports.TakenOfTotal = [](const model::TPointOrderDetail &) { return std::optional<double>(19.5); };
    goods->PointOrderDetailTotalAmount = 20;
    PointPurchaseModel limited(record, *goods, 500, till, ports, dialog);
    limited.SelectPayment(2);
    prompt.ExpectMessage("兑换物品数量不足, 无法兑换，请联系总部处理！");
    EXPECT_EQ(limited.Ok(), PointPurchaseModel::Outcome::Stay);

    // 99 points cannot pay for 100. The total limit above is still exceeded too, so the message
    // expected here also fixes that the member's points are checked first.
    PointPurchaseModel poor(record, *goods, 99, till, ports, dialog);
    poor.SelectPayment(1);
    prompt.ExpectMessage("[本次兑换积分]大于[可用积分]，不能操作！");
    EXPECT_EQ(poor.Ok(), PointPurchaseModel::Outcome::Stay);
    // No amount ever reached the pay-code input and no income was booked: all refusals came before
    // the money.
    EXPECT_TRUE(payments.codeAmounts.empty());
    EXPECT_EQ(Incomes(), 0u);
    EXPECT_TRUE(prompt.AllAnswered());
}

// The customer has paid but the till cannot tell whether the income was booked. The first OK must
// keep the purchase pending, and the second must finish it without charging or booking twice.
TEST_F(PointPurchaseTest, APaidPurchaseWhoseSaveFailsIsSavedByTheNextOkWithoutASecondPayment)
{
    payments.answerAt = 3;
    payments.answer.Paid = true;
    // booked at the server, its reply lost behind an error, and the read-back of that refusal
    // failing too
    server.PlanFault("BizJsonRPC.saveAndAuditOtherInout",
                     {TenantFault::Kind::ErrorWithCode, 31, "网络中断", 0, 0, true});
    server.PlanFault("BizJsonRPC.readOtherInout", {TenantFault::Kind::Http502});
    // A limit of 5 does not refuse anything here; it makes the model keep the member's count in
    // the cache, so the test can see when that count is written.
    goods->PointOrderDetailOneAmount = 5;
    const auto owned = Record();
    model::TConsumePoint &record = *owned;
    PointPurchaseModel model(record, *goods, 500, till, ports, dialog);
    model.SelectPayment(2);
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    EXPECT_EQ(model.Ok(), PointPurchaseModel::Outcome::Stay);
    EXPECT_TRUE(model.Pending());
    ASSERT_EQ(payments.starts.size(), 1u);
    // Although 线上结算 was chosen, the payment starts under the tender 支付宝, and that name has to
    // survive until the income is saved.
    EXPECT_EQ(payments.starts[0], "OI1H|支付宝");
    ASSERT_EQ(journal.Files().size(), 1u) << "the paid purchase is in the journal";
    const params::TMoneyEntry entry = params::TMoneyJournal::Read(journal.Files()[0]);
    EXPECT_EQ(entry.Kind, kPointPurchaseJournal);
    // Done describes the payment, not the purchase: the entry stays in the journal because the
    // saves are still open.
    EXPECT_EQ(entry.Stage, params::TMoneyStage::Done);
    EXPECT_EQ(entry.PaymentRef, "OI1H");
    EXPECT_EQ(cache["POINTORDER_PO1_31_4001"], "") << "the member limit waits for the saves";

    // Switches to cash on purpose: a pending purchase must ignore the new choice, or the income
    // would name a tender that never paid.
    model.SelectPayment(1);
    EXPECT_EQ(model.Ok(), PointPurchaseModel::Outcome::Ok);
    EXPECT_EQ(payments.starts.size(), 1u) << "the second OK saves, it does not pay again";
    EXPECT_EQ(payments.codeAmounts.size(), 1u);
    // Drawing a new number for the second OK would make the income already booked as OI1
    // impossible to find, and it would be booked again.
    EXPECT_EQ(bills, 1) << "the record goes up under its own bill number";
    EXPECT_EQ(Incomes(), 1u);
    // Checked before the test reads the income itself further down, since that read would count as
    // a third call.
    EXPECT_EQ(Calls("BizJsonRPC.readOtherInout"), 2u)
        << "asked at the refusal, and again first whether the failed save went through";
    EXPECT_EQ(Calls("BizJsonRPC.saveAndAuditOtherInout"), 1u) << "found there, so never sent twice";
    const auto income = biz->ReadOtherInout("4020", "OI1");
    ASSERT_NE(income, nullptr);
    EXPECT_EQ(income->OtherInoutPayNo, "OI1H");
    EXPECT_EQ(income->OtherInoutPaymentType, "支付宝") << "the paid tender, not the one chosen since";
    EXPECT_EQ(Tenant().DataSet("consumePoints").size(), 1u);
    // Written only now that both saves are through: nothing taken before plus one unit, kept with
    // three decimals.
    EXPECT_EQ(cache["POINTORDER_PO1_31_4001"], "1.000");
    EXPECT_EQ(drawer.Opens, 1);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

// One row of the payment table: what the scripted channel and the cashier do, and how the purchase
// must end.
struct OnlineCase
{
    const char *name;
    // False when the pay-code input is cancelled, in which case no payment is started.
    bool giveCode;
    // When the scripted answer arrives; -1 means it never does.
    int answerAt;
    const char *message;  //!< the worker's failure text ("" paid)
    bool confirm;         //!< the cashier's answer to the unknown result
    // An empty text means the appeal finds the payment made; any other text leaves its result
    // unknown.
    const char *appealError;
    PointPurchaseModel::Outcome outcome;
    // A running total, because the cases share one ledger. The only paid case stands last; placed
    // earlier, it would raise the count expected of the cases after it.
    std::size_t incomes;
};

// Runs the cases through one fixture, so bill numbers, started payments and code requests add up
// over the loop and are checked as totals after it.
TEST_F(PointPurchaseTest, AnOnlinePaymentIsSavedOnlyWhenPaidOrConfirmedAfterItsAppeal)
{
    const OnlineCase cases[] = {
        {"code cancelled", false, -1, "", false, "", PointPurchaseModel::Outcome::Stay, 0},
        {"refused", true, 2, "余额不足", false, "", PointPurchaseModel::Outcome::Cancel, 0},
        {"timed out, cashier unsure", true, 2, "交易超时", false, "", PointPurchaseModel::Outcome::Cancel, 0},
        {"timed out, appeal fails", true, 2, "交易超时", true, "查无此单", PointPurchaseModel::Outcome::Cancel, 0},
        {"timed out, found paid", true, 2, "交易超时", true, "", PointPurchaseModel::Outcome::Ok, 1},
    };
    std::vector<std::string> adjusted;
    dialog.WritePayAdjustLog = [&](const std::string &memo, const std::string &orderNo, double money) {
        adjusted.push_back(memo + "|" + orderNo + "|" + core::FormatFloat("0.00", money));
    };
    int purchases = 0;
    for (const OnlineCase &c : cases) {
        SCOPED_TRACE(c.name);
        payments.giveCode = c.giveCode;
        payments.answerAt = c.answerAt;
        // The scripted answer and appeal are reset in each round, so nothing from the case before
        // leaks into this one.
        payments.answer = {};
        payments.answer.Message = c.message;
        // Only the refusal for lack of balance is a definite no. The timeout is unknown, which is
        // what leads to the question to the cashier.
        payments.answer.Outcome = std::string(c.message) == "余额不足" ? services::EPeerOutcome::Refused
                                                                        : services::EPeerOutcome::Unknown;
        payments.appeal = {};
        payments.appeal.Outcome = *c.appealError ? services::TPeerOutcome::Unknown(c.appealError)
                                                 : services::TPeerOutcome::Done({});
        if (std::string(c.message) == "余额不足") // read back before it is believed: nothing taken
            payments.appeal.Outcome = services::TPeerOutcome::Refused("单据未支付");
        if (std::string(c.message) == "余额不足")
            prompt.Expect(PromptKind::SystemBox, "在线结算支付失败[余额不足]").WithCaption("提示");
        // the question and what the cashier is told of a payment never learnt carry the number
        // the journal and the login name the purchase by (its point record's, not the pay
        // order's) and its amount, never the channel's words
        ++purchases;
        const std::string payment = "积分换购单[HCP1]金额[5.00]";
        // Prompts are queued in the order they appear: first the question, then either the notice
        // for an unsure cashier or the one for a failed appeal.
        if (std::string(c.message) == "交易超时")
            prompt.ExpectConfirm(payment + "支付结果获取异常，核实已支付请按【确定】，无法核实请按【关闭】！").Answer(c.confirm);
        if (std::string(c.message) == "交易超时" && !c.confirm)
            prompt.ExpectMessage(payment + "支付结果未确认，系统将按此单号自动核实，请勿重复收款！");
        if (*c.appealError)
            prompt.ExpectMessage("[调整已收款失败]" + payment + "支付结果未知，系统将按此单号继续核实，请勿重复收款！");
        const auto owned = Record();
        PointPurchaseModel model(*owned, *goods, 500, till, ports, dialog);
        model.SelectPayment(2);
        EXPECT_EQ(model.Ok(), c.outcome);
        EXPECT_FALSE(model.Pending()) << "nothing left to save";
        EXPECT_EQ(Incomes(), c.incomes);
        EXPECT_TRUE(prompt.AllAnswered());
    }
    // Only a payment the cashier confirmed and the appeal found is logged. Each case draws a bill
    // number, the cancelled one too, so the fifth is paid as OI5H.
    EXPECT_EQ(adjusted, (std::vector<std::string>{"其他收支收银员确认调整为支付成功|OI5H|5.00"}));
    EXPECT_EQ(payments.starts.size(), 4u) << "a cancelled code starts no payment";

    // A negative price gives a negative amount to pay; the dialog stays open, so another tender
    // can still be chosen.
    goods->PointOrderDetailMoney = -5;
    const auto owned = Record();
    PointPurchaseModel negative(*owned, *goods, 500, till, ports, dialog);
    negative.SelectPayment(2);
    prompt.ExpectMessage("线上支付交易不允许负金额！");
    EXPECT_EQ(negative.Ok(), PointPurchaseModel::Outcome::Stay);
    // The five cases each asked for a code, the cancelled one included; the negative purchase adds
    // none.
    EXPECT_EQ(payments.codeAmounts.size(), 5u) << "refused before the pay-code input";
    EXPECT_TRUE(journal.Files().empty());
}

//! A tile's purchase paid by a code whose answer never comes, the cashier leaving the question
//! with 关闭: the dialog closes, the purchase kept under its number. The page's next tile first
//! reads that purchase back: while its payment cannot be told the tile takes nothing; once held,
//! the purchase is completed once, its voucher printed as the dialog prints it, and the screen
//! closes (the member's points it shows are spent): no second payment is taken.
TEST_F(PointPurchaseTest, ATileAfterAPurchaseLeftUnknownCompletesItByItsReadBackAndClosesTheScreen)
{
    PointPurchasePorts purchase;
    int dialogs = 0;
    // Runs the real model in place of the dialog, so the page and the model work on the same
    // journal, and counts how often the page gets this far.
    purchase.ShowPointInOutForm = [&](model::TConsumePoint &record, const model::TPointOrderDetail &detail,
                                      double available) {
        ++dialogs;
        PointPurchaseModel model(record, detail, available, till, ports, dialog);
        model.SelectPayment(2);
        return model.Ok() == PointPurchaseModel::Outcome::Ok;
    };
    PointPurchasePage page(card, till, ports, purchase);
    page.Fill(Sources(), {});
    ASSERT_EQ(page.Tiles().size(), 1u);
    // No answer ever comes, so the payment ends as unknown without any words from the channel.
    payments.answerAt = -1;
    prompt.ExpectConfirm("积分换购单[HCP1]金额[5.00]支付结果获取异常，核实已支付请按【确定】，无法核实请按【关闭】！")
        .Answer(false);
    prompt.ExpectMessage("积分换购单[HCP1]金额[5.00]支付结果未确认，系统将按此单号自动核实，请勿重复收款！");
    EXPECT_FALSE(page.Purchase(0));
    ASSERT_EQ(journal.Files().size(), 1u);

    // The resolver captures this by reference, so the test can change what the read-back finds
    // between two touches of the tile.
    services::EHeld found = services::EHeld::CannotTell;
    params::RegisterMoneyResolver(kPointPurchaseJournal,
                                   [this, &found](params::TMoneyEntry &e, const params::TMoneyJournal &j) {
                                       return ResolvePointPurchaseEntry(
                                           e, j, dialog.Centre,
                                           [&found](params::TMoneyEntry &, std::string &) { return found; });
                                   });
    // The journal still holds a purchase of this card, so the tile stops here, before its dialog.
    prompt.Expect(PromptKind::SystemBox, "此卡上一笔积分换购[HCP1]金额[5.00]支付结果仍未确认，核实前不能再次积分换购！");
    EXPECT_FALSE(page.Purchase(0));
    found = services::EHeld::Held;
    prompt.Expect(PromptKind::SystemBox, "上一笔积分换购[HCP1]金额[5.00]已核实完成，请重新读卡确认后再操作！");
    // True although no dialog opened: to the screen this counts as a finished purchase, since the
    // member's points have changed and the card must be read again.
    EXPECT_TRUE(page.Purchase(0)) << "the purchase is done: the screen closes";
    // The registry is not part of the fixture, and the resolver captures this and a local
    // variable, so it must be removed before they are gone.
    params::UnregisterMoneyResolver(kPointPurchaseJournal);
    EXPECT_EQ(dialogs, 1) << "no second dialog, no second payment";
    EXPECT_EQ(payments.starts.size(), 1u);
    EXPECT_EQ(Incomes(), 1u);
    EXPECT_EQ(Tenant().DataSet("consumePoints").size(), 1u);
    EXPECT_EQ(printed, std::vector<std::string>{"HCP1"}) << "its voucher, as the dialog prints it";
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

// Writes the journal entries by hand in the form an interrupted till leaves them, then lets the
// general pass over the journal finish both with no dialog or page involved.
TEST_F(PointPurchaseTest, TheJournalCompletesAPurchaseAClosedDialogLeftPaid)
{
    params::TMoneyEntry entry;
    entry.Kind = kPointPurchaseJournal;
    entry.DocumentNum = "HCP9";
    const auto owned = Record();
    model::TConsumePoint &record = *owned;
    record.ConsumePointFid = "HCP9";
    record.ConsumePointPoint = 100;
    // A purchase entry carries two records, the point record and the income, because both saves
    // must be repeated from the journal alone.
    entry.Records.push_back(model::CloneOf(record));
    model::TOtherInout income;
    income.SystemBookCode = "4020";
    income.OtherInoutBillNo = "OI9";
    income.OtherInoutKind = "积分换购";
    income.OtherInoutMoney = 5;
    entry.Records.push_back(model::CloneOf(income));
    journal.Mark(entry, params::TMoneyStage::Done);

    params::RegisterMoneyResolver(kPointPurchaseJournal,
                                   [this](params::TMoneyEntry &e, const params::TMoneyJournal &j) {
                                       return ResolvePointPurchaseEntry(e, j, dialog.Centre);
                                   });
    // Entries are handed to a resolver by their kind, so the plain exchange needs its own
    // registration next to the purchase's.
    params::RegisterMoneyResolver(kPointExchangeJournal,
                                   [this](params::TMoneyEntry &e, const params::TMoneyJournal &j) {
                                       return ResolvePointExchangeEntry(e, j, dialog.Centre);
                                   });
    params::TMoneyEntry exchange;
    exchange.Kind = kPointExchangeJournal;
    exchange.DocumentNum = "CP1";
    // The exchange reuses the point record HCP9 under its own document number and has no income,
    // since no money is involved.
    exchange.Records.push_back(model::CloneOf(record));
    journal.Mark(exchange, params::TMoneyStage::Central);

    const params::TMoneySummary summary = params::ResolvePendingMoneyOps(journal);
    EXPECT_EQ(summary.Done, 2);
    EXPECT_EQ(Incomes(), 1u);
    // Both entries saved the point record HCP9, yet the centre holds one: saving the same number
    // again does not add a second.
    EXPECT_EQ(Tenant().DataSet("consumePoints").size(), 1u);
    EXPECT_EQ(stored, (std::vector<std::string>{"OI9"}));
    EXPECT_TRUE(journal.Files().empty());
    params::UnregisterMoneyResolver(kPointPurchaseJournal);
    params::UnregisterMoneyResolver(kPointExchangeJournal);
}

// Goes the whole way through the widgets: the touch screen opens the dialog from a tile, keys
// operate it, and its result closes the screen.
TEST_F(PointPurchaseTest, OffscreenATouchedTileOpensTheDialogAndItsOkRefusesWithoutAPaymentType)
{
    // Qt needs its application object before the first widget is created.
    uitest::EnsureApp();
    ConsumePointScreenPorts screen;
    screen.Exchange = ports;
    screen.Till = till;
    screen.Goods = Sources();
    screen.Shortcuts = true;
    std::vector<std::string> opened;
    ui::DialogContext context;
    // The view is never run modally: key events are delivered directly, so each F2 has taken full
    // effect when keyClick returns.
    screen.Purchase.ShowPointInOutForm = [&](model::TConsumePoint &record, const model::TPointOrderDetail &detail,
                                             double available) {
        opened.push_back(record.ConsumePointFid);
        PointPurchaseModel dialogModel(record, detail, available, till, ports, dialog);
        TFrmPointInOut view(dialogModel, context);
        EXPECT_EQ(view.windowTitle(), QString::fromUtf8("积分换购"));
        EXPECT_EQ(view.findChild<QLineEdit *>("edtAmount")->text(), "1");
        EXPECT_EQ(view.findChild<QLineEdit *>("edtPoint")->text(), "100");
        EXPECT_EQ(view.findChild<QLineEdit *>("edtMoney")->text(), "5.00");
        // The empty choice and the two tenders; the empty one is selected at first, which is why
        // the first F2 is refused.
        EXPECT_EQ(view.findChild<QComboBox *>("cbbPaymentType")->count(), 3);
        prompt.ExpectMessage("请选择[支付方式]！");
        QTest::keyClick(&view, Qt::Key_F2);
        EXPECT_EQ(Incomes(), 0u);
        // The tender is set on the model and not in the combo box, so this checks the OK key and
        // not the box's own signal.
        dialogModel.SelectPayment(1);
        QTest::keyClick(&view, Qt::Key_F2);
        EXPECT_EQ(view.result(), QDialog::Accepted);
        return view.result() == QDialog::Accepted;
    };
    ConsumePointScreenModel model(card, screen);
    TFrmTouchConsumePoint view(model, context);
    QWidget *grid = view.findChild<QWidget *>("asgPoint");
    ASSERT_NE(grid, nullptr);
    // One goods gives one column, so the grid is a single cell wide plus one pixel.
    EXPECT_EQ(grid->width(), PointPurchasePage::kCellWidth + 1);
    prompt.ExpectMessage("报表设计器不可用");
    QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(prompt.AllAnswered()) << "Ctrl+D asks for the voucher designer";
    QTest::keyClick(&view, Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(model.Page(), PointPage::Purchase) << "Ctrl+F3 with the shortcuts on";
    // The point lies inside the first cell, which holds the only tile.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(opened, (std::vector<std::string>{"HCP1"}));
    EXPECT_EQ(view.result(), QDialog::Accepted) << "the purchase closes the screen";
    EXPECT_EQ(printed, (std::vector<std::string>{"HCP1"}));
    EXPECT_EQ(Incomes(), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PointPurchaseTest, OffscreenThePickersArrowsMoveTheCurrentCellAndItsKeypadSetsTheKeyword)
{
    uitest::EnsureApp();
    // Removes the fixture's own row, so goods must not be used in the rest of this test.
    activity->GetPointOrderDetailArray()->Clear();
    Goods(21, "洗衣液", 80, 0);
    Goods(22, "纸巾", 30, 0);
    Goods(23, "毛巾", 10, 0);
    ui::DialogContext context;
    context.shortcutsShown = true;
    // Opens a fresh picker, lets act operate it and returns the name picked, or an empty string
    // when nothing was.
    const auto pick = [&](const std::function<void(QDialog &)> &act) {
        PointGoodsPickerModel picker(BuildPointGoodsList(false, Sources()), Sources(), {}, true);
        // Queued before the picker opens, because RunPointGoodsPicker blocks in its own event
        // loop; the timer fires inside that loop, when the dialog is the active modal widget.
        QTimer::singleShot(0, [&act] {
            auto *shown = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            act(*shown);
            // Closes a dialog that act left open; otherwise the modal loop would not end and the
            // test would hang.
            if (shown->isVisible())
                shown->reject();
        });
        EXPECT_TRUE(RunPointGoodsPicker(picker, context, &prompt));
        return picker.Picked() ? picker.Picked()->Name : std::string();
    };
    // The cells are sorted by points: 毛巾 10, 纸巾 30, 洗衣液 80. From the first cell two steps reach
    // the last, and the third key changes nothing.
    EXPECT_EQ(pick([](QDialog &shown) {
                  for (int i = 0; i < 3; ++i)
                      QTest::keyClick(&shown, Qt::Key_Right);
                  QTest::keyClick(&shown, Qt::Key_Return);
              }),
              "洗衣液")
        << "two steps right of the first of three cells, and no further";
    // zj are the pinyin initials of 纸巾. 毛巾 would be mj, so the filter leaves one cell and Return
    // picks it.
    prompt.Expect(PromptKind::InputCode, "请输入关键字过滤：").Answer("zj");
    EXPECT_EQ(pick([](QDialog &shown) {
                  shown.findChild<QPushButton *>("btnName")->click();
                  QTest::keyClick(&shown, Qt::Key_Return);
              }),
              "纸巾");
    EXPECT_TRUE(prompt.AllAnswered());
}

// Enter in the keyword box picks the current cell whether the keyboard shortcuts are on or not
// (only the arrows wait for them); the keyword finds the goods in any case of its letters.
TEST_F(PointPurchaseTest, OffscreenEnterInThePickersKeywordBoxPicksWithoutTheShortcuts)
{
    uitest::EnsureApp();
    activity->GetPointOrderDetailArray()->Clear();
    Goods(21, "洗衣液", 80, 0);
    Goods(22, "纸巾", 30, 0);
    // Both settings run the same steps on a new picker, so the second pass cannot succeed on the
    // pick of the first.
    for (bool shortcuts : {false, true}) {
        SCOPED_TRACE(shortcuts ? "shortcuts on" : "shortcuts off");
        ui::DialogContext context;
        context.shortcutsShown = shortcuts;
        PointGoodsPickerModel picker(BuildPointGoodsList(false, Sources()), Sources(), {}, true);
        QTimer::singleShot(0, [] {
            auto *shown = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            auto *keyword = shown->findChild<QLineEdit *>("edtValue");
            ASSERT_NE(keyword, nullptr);
            // The lower-case pinyin initials of 洗衣液, typed into the box itself and not through the
            // keypad.
            QTest::keyClicks(keyword, "xyy");
            // Sent to the keyword box and not to the dialog, since the box has the focus while a
            // cashier types.
            QTest::keyClick(keyword, Qt::Key_Return);
            if (shown->isVisible())
                shown->reject();
        });
        EXPECT_TRUE(RunPointGoodsPicker(picker, context, &prompt));
        ASSERT_NE(picker.Picked(), nullptr);
        EXPECT_EQ(picker.Picked()->Name, "洗衣液");
    }
}

} // namespace
} // namespace cards
