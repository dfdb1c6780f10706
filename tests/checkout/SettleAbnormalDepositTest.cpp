// Settling a temporary card deposit from the transaction history on the real database: the
// refusals that leave it pending, the refund deposit's balance rule and the coupons granted
// with the refunded deposit, a centre-kept card whose deposit the member centre holds already,
// the member centre's gift and the once-per-member present, and a chip card written on the
// simulated reader with its failing writes.
#include "HistoryFixture.h"
#include "checkout/history/SettleAbnormalDeposit.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "model/StateOps.h"
#include "model/memberdto.h"
#include "paramdocs/states/DocStates.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/MoneyJournal.h"
#include "params/cache/ParamCacheKeys.h"
#include "services/json/member/OptionalDepositJson.h"
#include "support/SimulatedSmartCard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

// Settles temporary deposits with lambdas in place of the payment service, the member centre, the
// printer and the log. A test makes a deposit with Pending, sets fields such as `balance`,
// `cardState` or `appealError`, queues the messages it expects on the prompt and then presses; the
// lambdas read those fields at the moment of the call and record what they were asked. The test
// compares the records with the changed deposit. IcDepositSettleTest adds a simulated reader and
// the parts that a chip card needs, and presses through PressIc instead.
class SettleAbnormalDepositTest : public HistoryTest
{
protected:
    //! A temporary deposit of 100 to card 11 (kept at the centre, or on its chip for category
    //! 3); a refund when `refund` is set.
    std::unique_ptr<model::TCardDeposit> Pending(bool refund = false, int category = 1)
    {
        // The counter keeps the numbers of one test apart: the first deposit is D1001, the second
        // D1002.
        const std::string fid = "D" + std::to_string(1000 + ++made);
        // A refund's pay number is its own number with one suffix letter, such as D1001B; the
        // coupon test relies on D1001 being found from it.
        const std::string payNo = refund ? fid + "B" : fid;
        auto d = Deposit(fid, "2024-03-01 09:00:00");
        d->DepositCategory = category;
        d->DepositPayNo = payNo;
        d->DepositState = "失败";
        d->DepositPaymentTypeName = "微信支付";
        // Stored before it is returned, so what a test changes afterwards is on the object and not
        // in the stored row.
        deposits.SaveTmpDeposit(d.get());
        return d;
    }
    checkout::DepositSettleParts DepositParts()
    {
        checkout::DepositSettleParts parts{prompt, deposits, {}, {}};
        // The paid money is 100 even in a refused answer, so the outcome is what has to stop the
        // settle. The transaction number carries the deposit's number, which lets a test see that
        // it was taken over.
        parts.Appeal = [this](const std::string &fid, const std::string &) {
            checkout::OnlinePayAppealAnswer answer;
            answer.Outcome = appealError.empty() ? services::TPeerOutcome::Done({fid, 100.0, {}})
                                                 : services::TPeerOutcome::Refused(appealError);
            answer.PaidMoney = answer.ReceivedMoney = 100;
            answer.TransactionNo = "T-" + fid;
            answer.Channel = "微信支付";
            return answer;
        };
        // Notes the pair it was asked about and hands out R-1 in either case; a set `refundError`
        // turns the outcome into a refusal.
        parts.QueryOnlineRefundResult = [this](const std::string &payNo, const std::string &refundNo, std::string &no) {
            refundsAsked.push_back(payNo + "/" + refundNo);
            no = "R-1";
            return refundError.empty() ? services::TPeerOutcome::Done({}) : services::TPeerOutcome::Refused(refundError);
        };
        // The centre's card user has four deposits, so the next one settled becomes number 5. The
        // state is copied because the user takes ownership while `cardState` has to serve later
        // calls.
        parts.RemoteReadCardUser = [this](int) {
            auto user = std::make_unique<model::TCardUser>();
            user->GetCardBalance()->CardBalanceMoney = balance;
            user->CardUserDepositCount = 4;
            user->SetCardUserState(model::CopyState(*cardState));
            return user;
        };
        // Null means that the centre does not hold the deposit. Otherwise the caller gets a clone
        // of its own, and `centreCopy` stays for the next question.
        parts.RemoteReadCardDeposit = [this](const std::string &) {
            return centreCopy ? std::unique_ptr<model::TCardDeposit>(
                                    static_cast<model::TCardDeposit *>(centreCopy->Clone().release()))
                              : nullptr;
        };
        // Throws before it records, so `posted` lists just the deposits the centre accepted.
        parts.RemoteCardDeposit = [this](const model::TCardDeposit &d) {
            if (!postFailure.empty())
                throw core::Exception(postFailure);
            posted.push_back(d.DepositFid);
        };
        parts.ErrorLog = [this](const std::string &text) { errors.push_back(text); };
        parts.PrintDepositReceipt = [this](const model::TCardDeposit &d) { depositPrints.push_back(d.DepositFid); };
        // Keeps the order of the switches: false then true means browsing was turned off for the
        // settle and on again after it.
        parts.EnableBrowsing = [this](bool on) { browsing.push_back(on); };
        parts.ApplyOptionalDepositGift = [this](model::TOptionalDepositApply &apply, const model::TCardDeposit &) {
            giftsApplied.push_back(apply.PresentMoney);
        };
        parts.SetPosCache = [this](const std::string &key, const std::string &value, int seconds) {
            cached.push_back(key + "=" + value + "/" + std::to_string(seconds));
        };
        parts.Now = [this] { return clock->Now(); };
        // An unset `granted` answers with an empty list, which spares tests without coupons from
        // setting anything.
        parts.FindTicketsByDepositFid = [this](const std::string &fid) {
            return granted ? granted(fid) : std::make_unique<model::TTicketSendDetailArray>();
        };
        // Joins print number, reason and order number into one text per coupon, so a test can
        // compare the whole result and its order at once.
        parts.InvalidateTickets = [this](const model::TTicketSendDetailArray &sent) {
            for (int i = 0; i < sent.Count(); ++i)
                invalidated.push_back(sent[i]->TicketSendDetailPrintNum + "|" + sent[i]->InvalidScore + "|"
                                      + sent[i]->InvalidOrderNo);
        };
        return parts;
    }
    // Builds new parts and a new settle object for each press; between two presses only the
    // fixture's fields, the database and the deposit carry anything over.
    bool Press(model::TCardDeposit &d)
    {
        checkout::SettleAbnormalDeposit settle(DepositParts());
        return settle.Pay(d);
    }

    int made = 0;
    std::string postFailure;
    std::vector<std::string> cached;
    std::vector<double> giftsApplied;
    std::vector<std::string> invalidated;
    std::function<std::unique_ptr<model::TTicketSendDetailArray>(const std::string &)> granted;
    std::string appealError;
    std::string refundError;
    //! The refunds asked of the payment service ("pay number/refund number").
    std::vector<std::string> refundsAsked;
    // Enough for a refund of 100; the refusal test lowers it.
    double balance = 500;
    // Must not be null, since the card user lambdas copy from it.
    std::unique_ptr<model::TState> cardState = paramdocs::CardStateInitOrEnabled();
    std::unique_ptr<model::TCardDeposit> centreCopy;
    std::vector<std::string> posted;
    std::vector<std::string> errors;
    std::vector<bool> browsing;
};

TEST_F(SettleAbnormalDepositTest, RefusalsLeaveTheDepositPending)
{
    struct Case
    {
        const char *name;
        // Runs inside the loop and not while the table is built, because some builders also set a
        // fault on the fixture that must hold for their own case alone.
        std::function<std::unique_ptr<model::TCardDeposit>()> build;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"an earlier shift",
         [this] {
             auto d = Pending();
             d->ShiftTableBizday = "20240229";
             return d;
         },
         "不是本班次的账单，不允许操作！"},
        {"handled already",
         [this] {
             auto d = Pending();
             // Handled directly in the store, without a settle, so nothing may be posted or
             // printed for this case either.
             deposits.DepositCenter(d.get());
             return d;
         },
         "该存款单据已处理，不允许操作！"},
        {"not paid",
         [this] {
             appealError = "单据未支付";
             return Pending();
         },
         "[调整已收款失败]原因：单据未支付"},
        {"a refund not refunded",
         [this] {
             refundError = "单据未退款";
             return Pending(true);
         },
         "[调整已收款失败]原因：单据未退款"},
        {"a refund larger than the card's balance",
         [this] {
             // One cent short of the 100 to be refunded, the closest balance that must still be
             // refused.
             balance = 99.99;
             return Pending(true);
         },
         "卡内余额不足，无法退款"},
        {"a locked card",
         [this] {
             cardState = paramdocs::CardStateLost();
             return Pending();
         },
         "当前消费卡状态为[挂失]，不能存款！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto d = c.build();
        prompt.ExpectMessage(c.message);
        EXPECT_FALSE(Press(*d));
        EXPECT_TRUE(prompt.AllAnswered());
        // Never cleared in the loop: a posting in one case would also fail the cases after it.
        EXPECT_TRUE(posted.empty());
        EXPECT_TRUE(depositPrints.empty());
        EXPECT_NE(d->DepositState, "成功");
        // Takes back whatever fault the case set, so the next one fails for its own reason.
        appealError.clear();
        refundError.clear();
        balance = 500;
        cardState = paramdocs::CardStateInitOrEnabled();
    }
}

TEST_F(SettleAbnormalDepositTest, ADepositTheCentreHoldsAlreadyIsNotPostedTwice)
{
    // The same settle with and without a copy at the centre; the number of postings is the only
    // result that may differ.
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "not held");
        auto d = Pending();
        if (held) {
            centreCopy.reset(static_cast<model::TCardDeposit *>(d->Clone().release()));
        } else {
            centreCopy.reset();
        }
        // Both rounds share the fixture, so the records of the first must go before the second is
        // judged.
        browsing.clear();
        posted.clear();
        depositPrints.clear();
        prompt.ExpectMessage("单据[" + d->DepositFid + "]已调整为已收款。");
        EXPECT_TRUE(Press(*d));
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(posted.size(), held ? 0u : 1u);
        EXPECT_EQ(d->DepositState, "成功");
        EXPECT_EQ(d->DepositType, "存款");
        // Four deposits at the centre plus this one.
        EXPECT_EQ(d->DepositCount, 5);
        EXPECT_EQ(d->ChannelTransactionNo, "T-" + d->DepositFid);
        EXPECT_EQ(depositPrints, std::vector<std::string>{d->DepositFid});
        // A deposit kept at the centre is not reported here even once settled, unlike a chip
        // card's deposit, which the tests further down find stored.
        EXPECT_FALSE(deposits.CheckTmpDepositFid(d->DepositFid));
        EXPECT_EQ(browsing, (std::vector<bool>{false, true}));
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(SettleAbnormalDepositTest, ADepositTheCentreRefusesStaysPendingAndIsLoggedWithItsErrorClass)
{
    auto d = Pending();
    postFailure = "会员中心拒绝存款";
    prompt.ExpectMessage("卡存款保存数据库失败：会员中心拒绝存款");
    EXPECT_FALSE(Press(*d));
    EXPECT_TRUE(prompt.AllAnswered());
    // The log text carries the class name of the thrown error before its message, which the
    // cashier's message leaves out.
    EXPECT_EQ(errors, std::vector<std::string>{"卡存款保存数据库失败Exception:会员中心拒绝存款"});
    // Browsing must come back on after a failure too, or the cashier could not go on to the second
    // press.
    EXPECT_EQ(browsing, (std::vector<bool>{false, true}));
    EXPECT_NE(d->DepositState, "成功");

    // the next press posts it
    postFailure.clear();
    prompt.ExpectMessage("单据[" + d->DepositFid + "]已调整为已收款。");
    EXPECT_TRUE(Press(*d));
    // One entry for two presses: the refused posting threw before it was recorded, and the deposit
    // object was reused as it was.
    EXPECT_EQ(posted, std::vector<std::string>{d->DepositFid});
}

TEST_F(SettleAbnormalDepositTest, ASettledRefundInvalidatesTheCouponsOfTheRefundedDeposit)
{
    auto d = Pending(true);
    // A refund carries negative money; Pending leaves the sum as it is, so the test sets it.
    d->DepositMoney = -100;
    d->DepositCash = -100;
    const std::string base = d->DepositFid;
    std::vector<std::string> asked;
    granted = [&](const std::string &fid) {
        asked.push_back(fid);
        auto list = std::make_unique<model::TTicketSendDetailArray>();
        // The state codes decide which coupons go: Q1 and Q3 have code 1 and are invalidated, Q2
        // has code 2 and is left alone.
        for (const auto &[num, code] : std::vector<std::pair<std::string, int>>{{"Q1", 1}, {"Q2", 2}, {"Q3", 1}}) {
            model::TTicketSendDetail *coupon = list->Add();
            coupon->TicketSendDetailPrintNum = num;
            auto couponState = std::make_unique<model::TState>();
            couponState->Code = code;
            coupon->SetTicketSendDetailState(std::move(couponState));
        }
        return list;
    };
    prompt.ExpectMessage("单据[" + d->DepositFid + "]已调整为已收款。");
    EXPECT_TRUE(Press(*d));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(d->DepositType, "反存款");
    EXPECT_EQ(d->ChannelTransactionNo, "R-1");
    EXPECT_EQ(asked, std::vector<std::string>{base});
    // Each invalidated coupon names the refund's own number as the order that ended it.
    const std::string why = "|原单储值退款|" + d->DepositFid;
    EXPECT_EQ(invalidated, (std::vector<std::string>{"Q1" + why, "Q3" + why}));

    // the coupons that cannot be read leave the refund settled
    auto again = Pending(true);
    granted = [](const std::string &) -> std::unique_ptr<model::TTicketSendDetailArray> {
        throw std::runtime_error("远程读取存款赠券异常");
    };
    // Emptied so that the coupons of the first refund cannot hide a wrong invalidation in the
    // second.
    invalidated.clear();
    // The failed lookup is shown to the cashier, yet the settled message still follows it: the
    // coupons come second to the refund.
    prompt.Expect(testsupport::PromptKind::SystemBox, "查询存款赠券失败[远程读取存款赠券异常]").WithCaption("提示");
    prompt.ExpectMessage("单据[" + again->DepositFid + "]已调整为已收款。");
    EXPECT_TRUE(Press(*again));
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(again->DepositState, "成功");
    EXPECT_TRUE(invalidated.empty());
}

//! A refund number is its pay number and one suffix letter, or two where the one-letter number had
//! been issued before: the refund is asked of, and the refunded deposit's coupons looked up, under
//! the pay number the refund kept (its journal entry, else the refunded deposit's number), never
//! one read off the refund number.
TEST_F(SettleAbnormalDepositTest, ARefundIsAskedOfUnderThePayNumberItKeptWhateverItsSuffix)
{
    // Declared before the journal, so the folder outlives the object that writes into it.
    testsupport::TempDir folder;
    const params::TMoneyJournal journal(folder.Path());
    // Cutting one letter off D0900AB would leave D0900A, so the first two rows need the number
    // from the journal or from the refunded deposit. The last row has neither and still expects
    // D0900 for D0900B, the refund number less its last letter.
    const struct
    {
        const char *name;
        const char *refundNo;
        bool journalled;
        const char *refunded;
    } cases[] = {
        {"kept in its journal entry", "D0900AB", true, ""},
        {"the refunded deposit's number", "D0900AB", false, "D0900"},
        {"an older till's record", "D0900B", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto d = Pending(true);
        d->DepositMoney = -100;
        d->DepositCash = -100;
        d->DepositPayNo = c.refundNo;
        d->DepositAntiFid = c.refunded;
        if (c.journalled) {
            params::TMoneyEntry entry;
            entry.Kind = params::cardop::kDeposit;
            // Filed under this deposit's own number. The next case uses the same refund number on
            // another deposit, so this entry must not answer for it.
            entry.DocumentNum = d->DepositFid;
            entry.Stage = params::TMoneyStage::Unknown;
            entry.RefundPayNo = "D0900";
            entry.RefundNo = c.refundNo;
            journal.Write(entry);
        }
        std::vector<std::string> couponsOf;
        // Set anew in each round because it refers to that round's `couponsOf`. The empty list is
        // enough, as only the number asked about matters.
        granted = [&](const std::string &fid) {
            couponsOf.push_back(fid);
            return std::make_unique<model::TTicketSendDetailArray>();
        };
        refundsAsked.clear();
        checkout::DepositSettleParts parts = DepositParts();
        // Press has no place for this part, so the test builds the parts itself and hands them to
        // the settle object.
        parts.KeptRefundPayNo = [&journal](const std::string &fid, const std::string &refundNo) {
            return params::KeptDepositRefundPayNo(journal, fid, refundNo);
        };
        prompt.ExpectMessage("单据[" + d->DepositFid + "]已调整为已收款。");
        EXPECT_TRUE(checkout::SettleAbnormalDeposit(std::move(parts)).Pay(*d));
        // The pay number must be D0900 in each case, while the refund number is passed on
        // unchanged.
        EXPECT_EQ(refundsAsked, std::vector<std::string>{"D0900/" + std::string(c.refundNo)});
        EXPECT_EQ(couponsOf, std::vector<std::string>{"D0900"});
    }
}

TEST_F(SettleAbnormalDepositTest, TheGiftIsAddedOnceAndReportedWithoutItsMoney)
{
    auto d = Pending();
    model::TOptionalDepositApply apply;
    apply.CustomerActionId = "ACT-1";
    apply.PresentMoney = 20;
    // The gift travels with the deposit as JSON and is read from there during the settle.
    d->DepositGiftedJson = services::json::TOptionalDepositApplyJson::ToJson(apply, true).dump();

    // a refusal after the gift was read leaves the shown deposit as it was
    cardState = paramdocs::CardStateLost();
    prompt.ExpectMessage("当前消费卡状态为[挂失]，不能存款！");
    EXPECT_FALSE(Press(*d));
    EXPECT_DOUBLE_EQ(d->DepositMoney, 100);
    EXPECT_FALSE(d->DepositGifted);

    cardState = paramdocs::CardStateInitOrEnabled();
    prompt.ExpectMessage("单据[" + d->DepositFid + "]已调整为已收款。");
    EXPECT_TRUE(Press(*d));
    EXPECT_TRUE(prompt.AllAnswered());
    // The 100 paid plus the gift of 20, added once over two presses.
    EXPECT_DOUBLE_EQ(d->DepositMoney, 120);
    EXPECT_TRUE(d->DepositGifted);
    // One report for two presses, and its present money is 0 although the JSON said 20, since the
    // deposit itself now carries that sum.
    EXPECT_EQ(giftsApplied, std::vector<double>{0});
}

TEST_F(SettleAbnormalDepositTest, AOncePerMemberPresentKeepsItsKeyToTheEndOfItsLastDay)
{
    auto presents = std::make_unique<model::TDepositPresentArray>();
    model::TDepositPresent *present = presents->Add();
    present->PresentCode = "P7";
    present->OnceCustomerDeposit = true;
    // The end date is given as midnight at the start of its day, but the present still counts for
    // that whole day.
    present->PresentEndDate = core::StrToDateTime("2024-05-06 00:00:00");
    PutList(params::cachekey::DepositPresents, std::move(presents));
    // At 23:00 on the last day one hour is left, hence the 3600 seconds in the expected entry;
    // counting to the date's own midnight would give a negative time.
    clock->Set(core::StrToDateTime("2024-05-06 23:00:00"));
    auto d = Pending();
    d->DepositPresentNo = "P7";
    d->CustomerId = "C-42";
    prompt.ExpectMessage("单据[" + d->DepositFid + "]已调整为已收款。");
    EXPECT_TRUE(Press(*d));
    EXPECT_EQ(cached, std::vector<std::string>{"KIVDEPOSIT-1001-P7-C-42=YES/3600"});
}

//! Deposits the till writes on the member's chip card (category 3), on the simulated reader.
class IcDepositSettleTest : public SettleAbnormalDepositTest
{
protected:
    //! Card user 11 with 50 on the card and one deposit made.
    static platform::TCardData Card(std::int32_t cardUserNum = 11)
    {
        platform::TCardData data;
        data.SerialNo = 0x5500011;
        data.CenterData.BookCode = 1001;
        data.CenterData.CardUserNum = cardUserNum;
        data.CenterData.PrintedNum = "P1234567";
        data.CenterData.CardType = 1;
        data.IssueData.State = platform::cardstate::Issued;
        data.IssueData.BranchNum = 7;
        // The card's own count and balance are what the chip card tests calculate from: a deposit
        // of 100 leads to count 2 and balance 150.
        data.TotalData.DepositCount = 1;
        data.PurseData.TotalDeposit = 50;
        data.PurseData.Balance = 50;
        return data;
    }
    void SetUp() override
    {
        SettleAbnormalDepositTest::SetUp();
        smart = std::make_unique<testsupport::SimulatedSmartCard>();
        smart->LayCard(Card());
    }
    void TearDown() override
    {
        // The reader goes before the base fixture, the reverse of the order in SetUp.
        smart.reset();
        SettleAbnormalDepositTest::TearDown();
    }
    std::unique_ptr<model::TCardDeposit> IcPending()
    {
        return Pending(false, 3);
    }
    // Takes the common parts and adds the card service, the card user's lookup and the upload. The
    // user it loads has no balance or deposit count set, so those figures have to come from the
    // card.
    bool PressIc(model::TCardDeposit &d)
    {
        checkout::DepositSettleParts parts = DepositParts();
        parts.CardService = [this] { return smart->CreateCardService(); };
        parts.LoadCardUser = [this](int custNum, const std::string &printed, const std::string &) {
            loaded.push_back(std::to_string(custNum) + "/" + printed);
            auto user = std::make_unique<model::TCardUser>();
            user->CardUserNum = custNum;
            user->SetCardUserState(model::CopyState(*cardState));
            return user;
        };
        parts.StartDepositUpload = [this](const model::TCardDeposit &deposit) { uploads.push_back(deposit.DepositFid); };
        checkout::SettleAbnormalDeposit settle(std::move(parts));
        return settle.Pay(d);
    }
    // Reads through a newly created service, so the value comes from the simulated card and not
    // from the service that wrote it.
    double CardBalance() { return smart->CreateCardService()->GetBalance(); }
    // Counts from the start of the test; the writes of one deposit are the difference between two
    // readings.
    std::size_t Writes() { return smart->Field().Count("write"); }
    std::string Settled(const model::TCardDeposit &d) { return "单据[" + d.DepositFid + "]已调整为已收款。"; }

    std::unique_ptr<testsupport::SimulatedSmartCard> smart;
    std::vector<std::string> loaded;
    std::vector<std::string> uploads;
};

TEST_F(IcDepositSettleTest, TheCardOnTheReaderMustBeTheDepositsCard)
{
    struct Case
    {
        const char *name;
        // Changes the reader after the deposit has been made, since SetUp has already laid the
        // right card.
        std::function<void()> lay;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no card", [this] { smart->Field().RemoveCards(); }, "查询不到会员卡，请放置会员卡！"},
        {"another card",
         [this] {
             smart->Field().RemoveCards();
             // Card user 12, while the deposit belongs to card 11.
             smart->LayCard(Card(12));
         },
         "会员卡跟存款卡数据不一致，请换卡处理！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto d = IcPending();
        c.lay();
        browsing.clear();
        prompt.ExpectMessage(c.message);
        EXPECT_FALSE(PressIc(*d));
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_FALSE(deposits.CheckTmpDepositFid(d->DepositFid)) << "still pending";
        // Browsing is given back after these refusals as well.
        EXPECT_EQ(browsing, (std::vector<bool>{false, true}));
    }
}

TEST_F(IcDepositSettleTest, TheDepositIsStoredAndWrittenOnTheCardAfterAFailedWrite)
{
    struct Case
    {
        const char *name;
        int failures;
    };
    for (const Case &c : std::vector<Case>{{"written at once", 0}, {"written after one failure", 1}}) {
        SCOPED_TRACE(c.name);
        smart->Field().RemoveCards();
        // A new card in each case, so both start from 50; the card of the first case would already
        // hold 150.
        smart->LayCard(Card());
        for (int nth = 1; nth <= c.failures; ++nth)
            smart->Field().FailNth("write", nth);
        auto d = IcPending();
        uploads.clear();
        // Each failed write that is tried again shows one error box, so the prompt expects as many
        // boxes as failures.
        for (int i = 0; i < c.failures; ++i)
            prompt.Expect(testsupport::PromptKind::SystemBox).WithCaption("错误");
        prompt.ExpectMessage(Settled(*d));
        EXPECT_TRUE(PressIc(*d));
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_DOUBLE_EQ(CardBalance(), 150);
        EXPECT_EQ(d->DepositState, "成功");
        // One deposit on the card plus this one. The centre's user, with its four, would have led
        // to 5.
        EXPECT_EQ(d->DepositCount, 2);
        EXPECT_TRUE(deposits.CheckTmpDepositFid(d->DepositFid)) << "stored";
        EXPECT_EQ(uploads, std::vector<std::string>{d->DepositFid});
        // The prints of both cases pile up in one list, so the last entry is this deposit's.
        EXPECT_EQ(depositPrints.back(), d->DepositFid);
        EXPECT_TRUE(errors.empty());
    }
    // The user is looked up by the card user number and the printed number read from the card.
    EXPECT_EQ(loaded.front(), "11/P1234567");
}

TEST_F(IcDepositSettleTest, ACardThatRefusesThreeWritesIsLeftForTheRepairAndTheDepositStands)
{
    // More failures than the attempts are meant to use up, so that no write gets through.
    for (int nth = 1; nth <= 40; ++nth)
        smart->Field().FailNth("write", nth);
    auto d = IcPending();
    // One box fewer than attempts: the last failure is not followed by another try and goes to the
    // log and the deposit's state instead.
    for (int i = 0; i < checkout::kDepositCardWriteAttempts - 1; ++i)
        prompt.Expect(testsupport::PromptKind::SystemBox).WithCaption("错误");
    prompt.ExpectMessage(Settled(*d));
    EXPECT_TRUE(PressIc(*d));
    EXPECT_TRUE(prompt.AllAnswered());
    // The state tells a deposit that is stored but missing on the card from a complete one; the
    // money on the card is still 50.
    EXPECT_EQ(d->DepositState, "成功(未写卡)");
    EXPECT_DOUBLE_EQ(CardBalance(), 50);
    ASSERT_EQ(errors.size(), 1u);
    // Compares just the beginning of the text, as the cause that follows is not fixed here.
    EXPECT_EQ(errors[0].rfind("消费卡保存数据库成功，但存款写卡失败：" + d->DepositFid, 0), 0u) << errors[0];
    EXPECT_EQ(browsing, (std::vector<bool>{false, true}));
    EXPECT_TRUE(deposits.CheckTmpDepositFid(d->DepositFid)) << "stored";
    // The deposit is uploaded although the card was not written, because it stands in the
    // database.
    EXPECT_EQ(uploads, std::vector<std::string>{d->DepositFid});
}

TEST_F(IcDepositSettleTest, AWriteThatLandedAndReportedAFailureIsNotWrittenAgain)
{
    // the writes of one deposit, counted on a first card
    auto first = IcPending();
    prompt.ExpectMessage(Settled(*first));
    const std::size_t before = Writes();
    ASSERT_TRUE(PressIc(*first));
    const int writes = static_cast<int>(Writes() - before);
    // The fault below is placed on write number `writes - 1`, which has to be at least 1.
    ASSERT_GT(writes, 1);
    smart->Field().RemoveCards();
    // Puts the balance back to 50, so the second deposit runs through the same writes as the
    // first.
    smart->LayCard(Card());

    // the balance block lands and its write answers a failure: the retry finds the money there
    smart->Field().FailNth("write", writes - 1, devices::cards::RfFault::WriteLandsThenFails);
    auto d = IcPending();
    // The write did land, but it was reported as failed, so the cashier still sees one error box.
    prompt.Expect(testsupport::PromptKind::SystemBox).WithCaption("错误");
    prompt.ExpectMessage(Settled(*d));
    const std::size_t second = Writes();
    EXPECT_TRUE(PressIc(*d));
    EXPECT_TRUE(prompt.AllAnswered());
    // A retry that wrote without looking at the card first would credit the 100 again and leave
    // 250.
    EXPECT_DOUBLE_EQ(CardBalance(), 150) << "credited once";
    // If a deposit takes 5 writes, the fourth lands and reports a failure, and the retry adds
    // none: the count stays at 4.
    EXPECT_EQ(Writes() - second, static_cast<std::size_t>(writes - 1)) << "never written again";
    EXPECT_EQ(d->DepositState, "成功");
}

} // namespace
} // namespace checkouttest
