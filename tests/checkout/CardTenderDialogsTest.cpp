// The member-card tender dialogs on the template database with the member centre, the card
// service and the gift-card server on loopback: the stored-value card dialog's maximum, refusals,
// revoke and cancel; the change wallets; gift cards of both generations with their direct
// settlement through the settlement core; the points suggestion and its checks; and the four
// card keys of the payment screen with their gates.
#include "checkout/partners/PartnerRefunds.h"
#include "CardTenderFixture.h"
#include "support/TillsWords.h"
#include "calc/OrderTotals.h"
#include "calc/coupons/CardDebits.h"
#include "checkout/ports/IPartnerRefunds.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

using checkout::AmountOk;
using checkout::IdentifiedCard;
using checkout::TICCardInputDlg;
using nlohmann::json;
using testsupport::PromptKind;

// Adds to CardTenderTest the seeding the dialogs need. A test queues a card in identified (one
// entry for each identification), announces the expected prompts on prompt, then calls Prepare,
// Show and Ok on a dialog model in that order. Ok returns FocusBack when it refuses, so the same
// model can be tried again with another text.
class CardTenderDialogsTest : public CardTenderTest
{
protected:
    // Hands over a brand-new list with a single entry that set has changed. Fields set does not
    // touch keep their constructed values, so nothing from an earlier call carries over into the
    // entry.
    void PutCardParameterWith(const std::function<void(model::TCardParameter &)> &set)
    {
        auto list = std::make_unique<model::TCardParameterArray>();
        set(*list->Add());
        // The list is given away here, so set must have finished with the entry before this line.
        PutList(params::cachekey::CardParameter, std::move(list));
    }
    //! The member of card 21 in the member centre.
    void PutMember(int point, std::int64_t level, double wallet = 0)
    {
        // The one card object is used twice below, as the member's cardUser and as the only entry
        // of cardUsers.list, so both places agree on number 21.
        const json card = {
            {"cardUserNum", 21}, {"cardUserPrintedNum", "P21"}, {"cardUserCustName", "李四"}};
        // The customerId does not fit in 32 bits. Tests compare it as the text "6000000021", so a
        // narrowing anywhere on its way to the order or the payment would show.
        Tenant().AddMember({{"phone", "13800001111"},
                            {"name", "李四"},
                            {"customerId", 6000000021LL},
                            {"level", level},
                            {"point", point},
                            {"coinWalletBalance", wallet},
                            {"cardUser", card},
                            {"cardUsers", {{"list", json::array({card})}}}});
    }
    void PutPointRule(int points, double money)
    {
        // The rule reads "pointValue points are worth moneyValue". With 50 and 0.5, a point is
        // worth 0.01 and 600 points are worth 6.00.
        Tenant().SetDataSet("crmConfig",
                            {{"pointRule", {{"pointValue", points}, {"moneyValue", money}}}});
    }

    //! The gift-card debit after the commit: the till's own routine over the loopback services.
    void RegisterGiftCardDebit()
    {
        // The lambda captures this and reads giftServer, orders and clock only when the service
        // runs. A test must therefore register it before it settles an order, and the fixture must
        // outlive that settlement.
        services.Register(
            checkout::service::DeductGiftCardPayments,
            [this](checkout::AfterCommitCall &call) {
                // Built anew for each call, because the prompt and the recovery belong to the
                // commit in progress and not to the fixture.
                calc::coupons::CardDebitContext context{*giftServer,
                                                        orders,
                                                        call.Prompt,
                                                        *clock,
                                                        params::Session().BookCode(),
                                                        "分店",
                                                        "",
                                                        0,
                                                        "",
                                                        "",
                                                        call.Recovery};
                checkout::SlotResult result;
                // Only a false return changes the result. A successful debit hands back SlotResult
                // as it was constructed.
                if (!calc::coupons::DeductGiftCardPayments(call.Saved, false, context))
                    result.Outcome = checkout::SlotOutcome::Failed;
                return result;
            },
            true,
            calc::coupons::HasCardSystemPayment);
    }

    // The tender the dialogs fill in. GoogleTest builds a new fixture for each test, so it starts
    // empty there; a test that needs a second tender declares its own, so that values from the
    // first cannot satisfy its checks.
    model::TPayment payment;
};

// --- the stored-value card dialog -----------------------------------------------------------

TEST_F(CardTenderDialogsTest,
       TheCardDialogCapsTheAmountAtTheCardLessItsMinimumAndFillsTheCardPayment)
{
    auto sale = Bill(80);
    identified.push_back(Card(21, "P21", 50));
    TICCardInputDlg dialog(*parts, *sale, payment);
    ASSERT_EQ(dialog.Prepare("", "", 0), TICCardInputDlg::Prepared::Ready);
    dialog.Show();
    // The proposal is the whole bill although the card holds only 50. The cap is not applied until
    // Ok.
    EXPECT_EQ(dialog.EditText(), "80.00");
    EXPECT_EQ(dialog.CardBalanceText(), "50.00");
    EXPECT_EQ(dialog.LimitText(), "5.00");
    EXPECT_EQ(sale->OrderPrintedNum, "P21") << "the card goes on an order without one";

    // 50.00 on the card less the 5.00 minimum leaves 45.00. Ok writes that into the edit field and
    // reports it in the title, so no message is announced on prompt for this step.
    EXPECT_EQ(dialog.Ok("80"), AmountOk::FocusBack);
    EXPECT_EQ(dialog.Title(), "当前卡最多只能消费[45.00]元！");
    EXPECT_TRUE(dialog.TitleRed());
    EXPECT_EQ(dialog.EditText(), "45.00");

    for (const auto &[text, message] : {std::pair{"12.345", "扣款金额只允许输入两位小数！"},
                                        std::pair{"0", "扣款金额输入不合法！"}}) {
        // The message has to be announced before Ok, since the prompt comes up inside that call.
        prompt.ExpectMessage(message);
        EXPECT_EQ(dialog.Ok(text), AmountOk::FocusBack) << text;
    }

    // Exactly the cap is accepted: 45.00 is what remains above the minimum.
    ASSERT_EQ(dialog.Ok("45.00"), AmountOk::Closed);
    EXPECT_EQ(payment.PaymentPayBy, "储值卡");
    EXPECT_DOUBLE_EQ(payment.PaymentMoney, 45);
    EXPECT_DOUBLE_EQ(payment.PaymentBalance, 45) << "paid when the order is settled";
    EXPECT_DOUBLE_EQ(payment.PaymentPaid, 0);
    EXPECT_EQ(payment.PaymentCustNum, 21);
    EXPECT_EQ(payment.PaymentBillNo, "P21");
    EXPECT_EQ(payment.PaymentAcctNO, "磁条卡");
    EXPECT_EQ(payment.PaymentMachine, "MAC-1");
    EXPECT_FALSE(payment.PaymentUuid.empty());
    EXPECT_EQ(LogText().find("卡号: P21"), std::string::npos)
        << "the printed number keeps its last four only";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardTenderDialogsTest, AChainMemberWhoseCentreCannotBeReadIsRefusedInTheTillsWordsOnly)
{
    auto sale = Bill(80);
    // A negative card number together with a phone stands for the chain member here. Prepare then
    // reads the member by phone, which is the call that is made to fail below.
    checkout::IdentifiedCard chain = Card(-2, "QZ0001", 50);
    chain.CardUser->CardUserPhone = "13800001111";
    identified.push_back(std::move(chain));
    // Planned before Prepare, because the member is read there and not at Ok.
    server.PlanFault("CustomerRPC.readByPhoneV2", {fakecenter::TenantFault::Kind::DropConnection});
    TICCardInputDlg dialog(*parts, *sale, payment);
    // Only the kind of prompt is fixed here. Its text is examined afterwards, to show that no
    // transport wording reaches the cashier.
    prompt.Expect(PromptKind::Message);
    EXPECT_EQ(dialog.Prepare("", "", 0), TICCardInputDlg::Prepared::Refused);
    // Stops the test when nothing was shown, because back() on an empty list is undefined.
    ASSERT_FALSE(prompt.Shown().empty());
    testsupport::ExpectTillsWordsOnly(prompt.Shown().back().text);
    EXPECT_NE(LogText().find("Connection Closed Gracefully"), std::string::npos) << "the log keeps them";
}

TEST_F(CardTenderDialogsTest, AChipCardIsCheckedByTheServerBeforeTheDialogTakesItsAmount)
{
    // Sets the threshold for the remote check at 5, so that 4.99 falls just under it and 10 above
    // it.
    PutCardParameterWith([](model::TCardParameter &p) { p.ConsumeChechRemoteMinMoney = 5; });
    // Gives a new card at each call, as the test identifies the chip twice. Its figures agree with
    // each other: 80 deposited less 30 consumed is the balance of 50.
    const auto chip = [] {
        IdentifiedCard card = Card(21, "62000021", 50);
        card.WorkMedium = card.AcctMedium = "IC卡";
        platform::TCardData data;
        data.CenterData.CardUserNum = 21;
        data.CenterData.PrintedNum = "62000021";
        data.TotalData.DepositCount = 2;
        data.TotalData.ConsumeCount = 1;
        data.PurseData.TotalDeposit = 80;
        data.PurseData.TotalConsume = 30;
        data.PurseData.Balance = 50;
        card.CardData = data;
        card.PhysicalNum = "19088743";
        return card;
    };
    // The refusal is keyed by the card's printed number. Its text comes back to the cashier behind
    // the till's own prefix, as the expected message below shows.
    Tenant().SetDataSet("cardCheckRefusals", {{"62000021", "卡已挂失"}});
    auto sale = Bill(20);
    identified.push_back(chip());
    TICCardInputDlg dialog(*parts, *sale, payment);
    ASSERT_EQ(dialog.Prepare("IC卡", "", 0), TICCardInputDlg::Prepared::Ready);
    dialog.Show();

    // below the card parameter's minimum the server is not asked
    EXPECT_EQ(dialog.Ok("4.99"), AmountOk::Closed);
    // The data set is still null because no check was ever recorded; an empty array would not
    // pass.
    EXPECT_TRUE(Tenant().DataSet("cardChecks").is_null());

    prompt.ExpectMessage("会员卡远程校验不通过：卡已挂失");
    EXPECT_EQ(dialog.Ok("10"), AmountOk::FocusBack) << "a refusal keeps the dialog open";
    const json checks = Tenant().DataSet("cardChecks");
    // One entry only: the 4.99 above left none, and the refused 10 left this one.
    ASSERT_EQ(checks.size(), 1u);
    // dump() writes a JSON number as 21 but a string with its quotes, so the comparison also pins
    // the field to a number. The same holds for the deposit count below.
    EXPECT_EQ(checks[0]["cardUserNum"].dump(), "21");
    EXPECT_EQ(checks[0]["cardUserPhysicalNum"], "19088743");
    EXPECT_EQ(checks[0]["cardUserDepositCount"].dump(), "2") << "the chip's own counters";
    // money travels as text
    const auto money = [](const json &value) {
        // Accepts either form, so the checks below compare the amounts and not the way they are
        // written.
        return value.is_string() ? std::stod(value.get<std::string>()) : value.get<double>();
    };
    // The request carries the amount typed, 10, and the balance of the chip before that amount is
    // taken, 50.
    EXPECT_DOUBLE_EQ(money(checks[0]["cardUserTotalInvoice"]), 10);
    EXPECT_DOUBLE_EQ(money(checks[0]["cardBalance"]["cardBalanceMoney"]), 50);

    // With the refusals emptied, the same open dialog accepts the same amount. A refused check
    // leaves nothing behind that blocks the next try.
    Tenant().SetDataSet("cardCheckRefusals", json::object());
    ASSERT_EQ(dialog.Ok("10"), AmountOk::Closed);
    EXPECT_DOUBLE_EQ(payment.PaymentMoney, 10);

    // offline the card cannot be checked and does not pay
    state.Online = false;
    // Prepare still succeeds without the network. The check is due only at Ok, because 10 is above
    // the threshold, and that is where the refusal appears.
    identified.push_back(chip());
    model::TPayment second;
    auto another = Bill(20);
    TICCardInputDlg offline(*parts, *another, second);
    ASSERT_EQ(offline.Prepare("IC卡", "", 0), TICCardInputDlg::Prepared::Ready);
    offline.Show();
    prompt.ExpectMessage("当前网络不通畅，无法进行远程校验会员卡，请在网络连通后再试！");
    EXPECT_EQ(offline.Ok("10"), AmountOk::FocusBack);
    state.Online = true;
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(LogText().find("62000021"), std::string::npos);
}

TEST_F(CardTenderDialogsTest, TenantsOfTheListTakeNoCardAmountOfZeroOrBelowReturnsIncluded)
{
    // Both passes run the same return, so the tenant list is the only difference between them.
    for (const bool listed : {false, true}) {
        // The unlisted pass sets an empty list explicitly and the listed pass names the current
        // book code, so neither depends on what the list held before.
        tenants.Set(config::tenantlist::CardAmountPositiveTenants,
                    listed ? std::vector<std::string>{params::Session().BookCode()}
                           : std::vector<std::string>{});
        // A negative bill is a return, and the dialog proposes its full amount with the sign kept.
        auto refund = Bill(-20);
        identified.push_back(Card(21, "P21", 50));
        // Declared inside the loop so that the -5 of the first pass cannot be mistaken for a
        // result of the second.
        model::TPayment paid;
        TICCardInputDlg dialog(*parts, *refund, paid);
        ASSERT_EQ(dialog.Prepare("", "", 0), TICCardInputDlg::Prepared::Ready);
        dialog.Show();
        EXPECT_EQ(dialog.EditText(), "-20.00");
        // Announced for the listed pass only. For the other tenant -5 is a valid return amount and
        // goes through without a message.
        if (listed)
            prompt.ExpectMessage("扣款金额输入不合法，请重新输入！");
        EXPECT_EQ(dialog.Ok("-5"), listed ? AmountOk::FocusBack : AmountOk::Closed) << listed;
        if (!listed) {
            EXPECT_DOUBLE_EQ(paid.PaymentMoney, -5);
        }
        EXPECT_TRUE(prompt.AllAnswered()) << listed;
    }
}

TEST_F(CardTenderDialogsTest, UnderThePresentMoneyRuleTheDialogShowsAndCapsPrincipalAndPresentMoney)
{
    // With the rate at 0.5, at most 80 × 0.5 = 40 of this bill may be paid with present money.
    Sale().EnablePresentMoneyPayRate = true;
    Sale().PresentMoneyPayRate = 0.5;
    auto sale = Bill(80);
    IdentifiedCard card = Card(21, "P21", 50);
    // The 30 is part of the balance of 50 and not on top of it, which leaves 50 − 30 = 20 of
    // principal.
    card.CardUser->GetCardBalance()->CardBalancePresentMoney = 30;
    identified.push_back(std::move(card));
    TICCardInputDlg dialog(*parts, *sale, payment);
    ASSERT_EQ(dialog.Prepare("", "", 0), TICCardInputDlg::Prepared::Ready);
    dialog.Show();
    // half the bill may be present money, the card has 30.00 of it and 20.00 of principal
    EXPECT_TRUE(dialog.PresentVisible());
    EXPECT_EQ(dialog.PrincipalText(), "20.00");
    EXPECT_EQ(dialog.PresentText(), "30.00");

    // 80 exceeds 20 + 30 = 50. The title names both parts, while the edit field gets their sum.
    EXPECT_EQ(dialog.Ok("80"), AmountOk::FocusBack);
    EXPECT_EQ(dialog.Title(), "卡最多消费本金[20.00]赠金[30.00]元！");
    EXPECT_TRUE(dialog.TitleRed());
    EXPECT_EQ(dialog.EditText(), "50.00") << "no minimum balance under the present-money rule";

    ASSERT_EQ(dialog.Ok("50"), AmountOk::Closed);
    EXPECT_DOUBLE_EQ(payment.PaymentMoney, 50);
    // The payment of 50 records its present-money share separately: 30 of it, the other 20 being
    // principal.
    EXPECT_DOUBLE_EQ(payment.PaymentPresentMoney, 30);
    // The order keeps the ceiling of 40 that the rate allows, not the 30 the card could supply.
    EXPECT_DOUBLE_EQ(sale->OrderCardMaxPresentMoney, 40);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardTenderDialogsTest, RevokingKeepsAtMostTenOnTheCardAndNeedsTheRevokeRight)
{
    auto sale = Bill(80);
    identified.push_back(Card(21, "P21", 50));
    TICCardInputDlg dialog(*parts, *sale, payment);
    ASSERT_EQ(dialog.Prepare("", "", 0), TICCardInputDlg::Prepared::Ready);
    dialog.Show();
    ASSERT_TRUE(dialog.RevokeVisible());
    // Ticking the box proposes 50.00 and not 45.00, because the 5.00 minimum does not apply to a
    // card that is given back.
    dialog.SetRevoke(true);
    EXPECT_EQ(dialog.EditText(), "50.00") << "revoking proposes the whole card";
    // 50.00 − 39.50 leaves 10.50, over the limit of 10. The refusal comes before the question
    // whether to go on, so no confirmation is announced for this try.
    prompt.ExpectMessage(
        "退卡后会员卡将不能使用，当前消费后卡内余额超过10元，请确认退卡操作是否正确！");
    EXPECT_EQ(dialog.Ok("39.50"), AmountOk::FocusBack) << "10.50 left";
    // 50.00 − 40.00 leaves exactly 10.00, which is allowed. Only then is the cashier asked, and
    // the yes closes the dialog.
    prompt.ExpectConfirm("退卡后，会员卡将不能使用，是否继续？").Answer(true);
    ASSERT_EQ(dialog.Ok("40.00"), AmountOk::Closed) << "10.00 left passes";
    EXPECT_TRUE(payment.ConsumeRevokeFlag);
    EXPECT_DOUBLE_EQ(payment.PaymentMoney, 40);

    // without the right: no box, and the minimum balance always stays on the card
    GrantCashier({"消费卡消费"});
    auto other = Bill(80);
    model::TPayment second;
    identified.push_back(Card(21, "P21", 50));
    TICCardInputDlg plain(*parts, *other, second);
    ASSERT_EQ(plain.Prepare("", "", 0), TICCardInputDlg::Prepared::Ready);
    plain.Show();
    EXPECT_FALSE(plain.RevokeVisible());
    // Setting the box without the right has no effect: Revoke() stays false, and the 50 typed
    // below is capped at 45.00 again.
    plain.SetRevoke(true);
    EXPECT_FALSE(plain.Revoke());
    EXPECT_EQ(plain.Ok("50"), AmountOk::FocusBack);
    EXPECT_EQ(plain.EditText(), "45.00");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardTenderDialogsTest, MoreThanTheBalanceFillsTheBalanceAndCancelTakesTheCardOffAgain)
{
    auto sale = Bill(80);
    identified.push_back(Card(21, "P21", 100));
    TICCardInputDlg dialog(*parts, *sale, payment);
    ASSERT_EQ(dialog.Prepare("", "", 0), TICCardInputDlg::Prepared::Ready);
    dialog.Show();
    // 90 is within the card's limit of 100 − 5 = 95 but above the bill of 80. The payment takes 80
    // and records the 90 typed as received.
    ASSERT_EQ(dialog.Ok("90"), AmountOk::Closed);
    EXPECT_DOUBLE_EQ(payment.PaymentMoney, 80);
    EXPECT_DOUBLE_EQ(payment.PaymentReceive, 90);

    // cancel: the order as it was before the dialog, card, member and lines
    PutMember(100, 2);
    {
        auto probe = Bill(80);
        // The card's number 21 ties it to the member seeded just above, so Prepare finds that
        // member and puts it on the order.
        identified.push_back(Card(21, "P21", 100));
        model::TPayment unused;
        TICCardInputDlg entered(*parts, *probe, unused);
        ASSERT_EQ(entered.Prepare("", "", 0), TICCardInputDlg::Prepared::Ready);
        EXPECT_EQ(probe->CustomerId, "6000000021") << "the card's member goes on the order";
        EXPECT_EQ(probe->CardPoint, 100);
        // Cancel works straight after Prepare, without Show. It must undo what Prepare wrote on
        // the order, both the member's id and the points.
        entered.Cancel();
        EXPECT_TRUE(probe->CustomerId.empty());
        EXPECT_EQ(probe->CardPoint, 0);
    }
    auto cardless = Bill(80);
    // Copied as a value before the dialog runs, so the comparison after the cancel is with the old
    // text and not with whatever the order holds by then.
    const std::string linesBefore =
        cardless->PeekPosOrderDetailArray()->GetItems(0)->OrderDetailItem;
    identified.push_back(Card(21, "P21", 100));
    // The scripted <esc> leaves the dialog without an Ok, and ShowICCardInputDlg returns false.
    cardDialogs.Texts = {"<esc>"};
    model::TPayment cancelled;
    EXPECT_FALSE(
        checkout::ShowICCardInputDlg(*parts, cardDialogs, *cardless, cancelled, "", "", 0));
    EXPECT_EQ(cardDialogs.Shown.back(), "iccard:80.00/100.00/80.00");
    EXPECT_TRUE(cardless->OrderPrintedNum.empty());
    EXPECT_EQ(cardless->OrderCardUserNum, 0);
    EXPECT_TRUE(cardless->CustomerId.empty());
    EXPECT_TRUE(cardless->OrderCardUser.empty());
    EXPECT_EQ(cardless->PeekPosOrderDetailArray()->Count(), 1);
    EXPECT_EQ(cardless->PeekPosOrderDetailArray()->GetItems(0)->OrderDetailItem, linesBefore);
    EXPECT_DOUBLE_EQ(cardless->OrderBalance, 80);
}

TEST_F(CardTenderDialogsTest, ASwitchedCardRunsTheDialogAgainAndAGiftCardCodeOpensTheGiftCardDialog)
{
    // The first identification asks for a restart and names the medium, printed number and card
    // number to go on with. The second entry queued below answers that new request.
    IdentifiedCard restart;
    restart.Result = IdentifiedCard::Outcome::Restart;
    restart.RestartMedium = "电子卡";
    restart.RestartPrintedNum = "E77";
    restart.RestartCardUserNum = 77;
    identified.push_back(std::move(restart));
    identified.push_back(Card(77, "E77", 30));
    auto sale = Bill(20);
    // One text is enough, as the restart happens during identification and only the second card
    // gets as far as an amount.
    cardDialogs.Texts = {"20"};
    ASSERT_TRUE(checkout::ShowICCardInputDlg(*parts, cardDialogs, *sale, payment, "IC卡", "", 0));
    // Each request is recorded as medium, printed number and card number. The second shows that
    // all three restart values replace what the caller passed in.
    EXPECT_EQ(requests, (std::vector<std::string>{"IC卡||0", "电子卡|E77|77"}));
    EXPECT_EQ(payment.PaymentCustNum, 77);

    PutGiftServerCard();
    // This time the identification yields a gift-card code. The call still enters through the
    // stored-value card, yet the tender comes back as a gift card.
    IdentifiedCard gift;
    gift.Result = IdentifiedCard::Outcome::GiftCardCode;
    gift.GiftCardCode = "GC1234567890";
    identified.push_back(std::move(gift));
    auto other = Bill(40);
    model::TPayment tender;
    // The bill is 40 and the gift card holds 25, so 25 is the most that can be typed here.
    cardDialogs.Texts = {"25"};
    ASSERT_TRUE(checkout::ShowICCardInputDlg(*parts, cardDialogs, *other, tender, "", "", 0));
    EXPECT_EQ(cardDialogs.Shown.back(), "gift1:880011223344/25.00/25.00");
    EXPECT_EQ(tender.PaymentPayBy, "礼品卡");
}

// --- the change wallets ----------------------------------------------------------------------

TEST_F(CardTenderDialogsTest, TheCardWalletProposesWhatItCoversAndChecksTheAmount)
{
    // The proposal is the smaller of wallet and bill: 4.20 against 20 gives 4.20, and 30.00
    // against 20 gives 20.00.
    for (const auto &[wallet, proposed] : {std::pair{4.20, "4.20"}, std::pair{30.0, "20.00"}}) {
        auto sale = Bill(20);
        // The stored value is 0 and only the wallet holds money, so whatever is proposed comes
        // from the wallet.
        identified.push_back(Card(21, "P21", 0, wallet));
        checkout::CardChangeInputModel dialog(*parts, *sale, payment, "");
        ASSERT_EQ(dialog.Prepare("", ""), checkout::WalletInputBase::Prepared::Ready);
        dialog.Show();
        EXPECT_EQ(dialog.EditText(), proposed) << wallet;
    }

    auto sale = Bill(20);
    identified.push_back(Card(21, "P21", 0, 4.20));
    checkout::CardChangeInputModel dialog(*parts, *sale, payment, "");
    ASSERT_EQ(dialog.Prepare("", ""), checkout::WalletInputBase::Prepared::Ready);
    dialog.Show();
    // Too much is answered as in the stored-value dialog, by the title and a corrected field. Zero
    // and a third decimal bring up a message instead.
    EXPECT_EQ(dialog.Ok("5.00"), AmountOk::FocusBack);
    EXPECT_EQ(dialog.Title(), "当前卡最多只能消费[4.20]元！");
    EXPECT_EQ(dialog.EditText(), "4.20");
    prompt.ExpectMessage("零钱包使用金额必须大于0！");
    EXPECT_EQ(dialog.Ok("0"), AmountOk::FocusBack);
    prompt.ExpectMessage("零钱包金额只允许输入两位小数！");
    EXPECT_EQ(dialog.Ok("2.005"), AmountOk::FocusBack);
    ASSERT_EQ(dialog.Ok("4.20"), AmountOk::Closed);
    EXPECT_EQ(payment.PaymentPayBy, "零钱包");
    EXPECT_DOUBLE_EQ(payment.PaymentMoney, 4.2);
    // The wallet tender is complete at once, with 4.2 paid and nothing open. A stored-value tender
    // stays open, with PaymentPaid at 0, until the order is settled.
    EXPECT_DOUBLE_EQ(payment.PaymentPaid, 4.2);
    EXPECT_DOUBLE_EQ(payment.PaymentBalance, 0);
    EXPECT_EQ(payment.PaymentCustNum, 21);
    EXPECT_EQ(sale->OrderPrintedNum, "P21");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardTenderDialogsTest,
       TheOrdersOwnCardOpensWithoutChecksAndAPayCodeMemberIsNeverAskedThePassword)
{
    // The order's own card is read from the card service, so its wallet of 3.5 has to be seeded
    // there and not queued in identified.
    Tenant().SetDataSet(
        "cardUsers",
        json::array({{{"cardUserNum", 21},
                      {"cardUserPrintedNum", "P21"},
                      {"cardUserPassword", "1234"},
                      {"cardBalance", {{"cardUserNum", 21}, {"cardChangeMoney", 3.5}}}}}));
    auto sale = Bill(20);
    // The order already names card 21. Prepare uses it directly, which is why requests stays empty
    // below.
    sale->OrderCardUserNum = 21;
    sale->OrderPrintedNum = "P21";
    checkout::CardChangeInputModel own(*parts, *sale, payment, "");
    ASSERT_EQ(own.Prepare("", ""), checkout::WalletInputBase::Prepared::Ready);
    EXPECT_TRUE(requests.empty()) << "no identification";
    EXPECT_EQ(own.WalletText(), "3.50");

    // From here on the parameter asks for a password. The two passes below use the same card and
    // amount, so only the way the card was entered can change the outcome.
    PutCardParameterWith([](model::TCardParameter &p) { p.ConsumeNeedPassword = true; });
    for (const auto &[kind, asked] : {std::pair{checkout::CardInputKind::PayCode, 0u},
                                      std::pair{checkout::CardInputKind::CardNumber, 1u}}) {
        // Cleared in each pass, since the count is compared for that pass alone.
        passwordsAsked.clear();
        inputKind = kind;
        auto cardless = Bill(20);
        identified.push_back(Card(21, "P21", 0, 5, "1234"));
        model::TPayment tender;
        checkout::CardChangeInputModel dialog(*parts, *cardless, tender, "");
        ASSERT_EQ(dialog.Prepare("", ""), checkout::WalletInputBase::Prepared::Ready);
        dialog.Show();
        ASSERT_EQ(dialog.Ok("5"), AmountOk::Closed);
        EXPECT_EQ(passwordsAsked.size(), asked);
    }
}

TEST_F(CardTenderDialogsTest, TheMembersWalletPaysFromTheMemberAndCancelTakesTheMemberOff)
{
    // A member without points but with 4.2 in the wallet. The wallet, not the bill of 20, limits
    // the payment.
    MemberInput(0, 2, 4.2);
    auto sale = Bill(20);
    cardDialogs.Texts = {"4.20"};
    ASSERT_TRUE(checkout::ShowCustomerChangeInput(*parts, cardDialogs, *sale, payment, "", 0));
    EXPECT_EQ(cardDialogs.Shown.back(), "memberwallet:李四/4.20/4.20");
    EXPECT_EQ(payment.CustomerId, "6000000021");
    // The payer is recorded by CustomerId alone. PaymentCustNum stays 0, whereas the card's own
    // wallet puts the card number there.
    EXPECT_EQ(payment.PaymentCustNum, 0);
    EXPECT_DOUBLE_EQ(payment.PaymentBalance, 0);
    EXPECT_EQ(sale->CustomerId, "6000000021");

    auto other = Bill(20);
    cardDialogs.Texts = {"<esc>"};
    model::TPayment cancelled;
    EXPECT_FALSE(checkout::ShowCustomerChangeInput(*parts, cardDialogs, *other, cancelled, "", 0));
    EXPECT_TRUE(other->CustomerId.empty());
    EXPECT_TRUE(other->OrderCardUser.empty());
}

// --- gift cards ------------------------------------------------------------------------------

TEST_F(CardTenderDialogsTest, GiftCardCodesGoToTheirGeneration)
{
    // Near misses surround the two accepted forms. Fifteen digits starting with 33 pass, while
    // fourteen, sixteen or a start with 34 do not; the GiftCard prefix counts only with its
    // comma-separated parts.
    const std::pair<const char *, bool> codes[] = {
        {"331234567890123", true},
        {"33123456789012", false},
        {"3312345678901234", false},
        {"GiftCard,990012345678,4321", true},
        {"GiftCard123456", false},
        {"GC1234567890", false},
        {"341234567890123", false},
    };
    for (const auto &[code, second] : codes)
        EXPECT_EQ(checkout::IsGiftCardCodeV2(code), second) << code;
}

TEST_F(CardTenderDialogsTest, TheGiftCardDialogTakesAtMostTheCardOnceAndFillsItsFields)
{
    PutGiftServerCard();
    auto sale = Bill(40);
    checkout::GiftCardInputModel dialog(*parts, *sale, payment);
    ASSERT_TRUE(dialog.Read("GC1234567890", 1));
    dialog.Show();
    // The smaller of the bill of 40 and the card's 25 is proposed.
    EXPECT_EQ(dialog.EditText(), "25.00");
    EXPECT_EQ(dialog.CardTypeText(), "百货礼品卡");
    // A gift card answers 26 with a message, where the stored-value dialog would correct the field
    // and change the title.
    for (const auto &[text, message] : {std::pair{"25.005", "扣款金额只允许输入两位小数！"},
                                        std::pair{"26", "本次消费最大允许扣款金额为25.00！"},
                                        std::pair{"0", "扣款金额输入不合法！"}}) {
        prompt.ExpectMessage(message);
        EXPECT_EQ(dialog.Ok(text), AmountOk::FocusBack) << text;
    }
    ASSERT_EQ(dialog.Ok("25"), AmountOk::Closed);
    EXPECT_EQ(payment.PaymentPayBy, "礼品卡");
    EXPECT_EQ(payment.PaymentBillNo, "880011223344");
    EXPECT_EQ(payment.PaymentAcctNO, "77");
    EXPECT_EQ(payment.PaymentCustNum, 0);
    EXPECT_DOUBLE_EQ(payment.PaymentCardBalance, 25);
    EXPECT_DOUBLE_EQ(payment.PaymentMoney, 25);
    EXPECT_DOUBLE_EQ(payment.PaymentBalance, 0);

    // Puts the first tender on the order under the card's number. The second dialog finds the
    // duplicate there; filling a payment object alone would not show it.
    Pay(*sale, "礼品卡", 25).PaymentBillNo = "880011223344";
    model::TPayment again;
    checkout::GiftCardInputModel twice(*parts, *sale, again);
    // Reading the card again still succeeds. The repeat is refused at Ok, even though 10 is within
    // the card's 25.
    ASSERT_TRUE(twice.Read("GC1234567890", 1));
    twice.Show();
    prompt.ExpectMessage("礼品卡[880011223344]支付只能输入一次！");
    EXPECT_EQ(twice.Ok("10"), AmountOk::FocusBack);
    // An unknown code fails already in Read, so no Show or Ok follows.
    prompt.ExpectMessage("付款码已过期，请刷新后重试！");
    EXPECT_FALSE(twice.Read("GC-UNKNOWN", 1));
    EXPECT_EQ(LogText().find("GC1234567890"), std::string::npos)
        << "codes keep their last four in the log";
    EXPECT_EQ(LogText().find("880011223344"), std::string::npos);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardTenderDialogsTest, SecondGenerationCardsAreCheckedInTheOrderOfTheirEntry)
{
    // The card breaks two rules at once: it is locked, and it may not be combined with coupons.
    // The message that appears therefore tells which check ran first.
    PutMemberGiftCard(60, {{"discountWithoutCoupon", true}, {"cardLocked", true}});
    auto sale = Bill(40);
    // Without coupon money on the order the first rule would not be broken, and the two paths
    // could not be told apart.
    sale->OrderCouponPaymentMoney = 5;
    checkout::GiftCardInputModel dialog(*parts, *sale, payment);
    prompt.ExpectMessage("当前礼品卡不可与优惠券一同使用，请取消优惠券后重试！");
    EXPECT_FALSE(dialog.Read("331234567890123", 2)) << "the dialog checks coupons before the lock";

    prompt.ExpectMessage("礼品卡已被锁定，不允许使用！");
    EXPECT_FALSE(
        checkout::PayOrderByGiftCardCodeV2({*parts, CommitParts()}, *sale, "331234567890123"))
        << "the direct settlement checks the lock before the coupons";
    EXPECT_EQ(Orders(), 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardTenderDialogsTest, TheDirectSettlementStoresACoveredOrderAndDebitsTheCardOnce)
{
    PutMemberGiftCard(25);
    RegisterGiftCardDebit();

    // The card's 25 does not cover 40. The refusal must leave no stored order and no tender on the
    // bill, which the two checks below confirm.
    auto short40 = Bill(40);
    prompt.ExpectMessage("礼品卡内余额[25.00]不足以支付账单[40.00]");
    EXPECT_FALSE(
        checkout::PayOrderByGiftCardCodeV2({*parts, CommitParts()}, *short40, "331234567890123"));
    EXPECT_EQ(Orders(), 0);
    // The peeked array can be null on an order without payments, and that counts as zero here.
    EXPECT_EQ(short40->PeekPaymentArray() ? short40->PeekPaymentArray()->Count() : 0, 0);

    // the services after the commit move the progress window along
    for (const char *name :
         {checkout::service::SendConsumeMarketTickets, checkout::service::PrintOrderItemLabels})
        services.Register(
            name, [](checkout::AfterCommitCall &) { return checkout::SlotResult{}; }, true);
    // Turns on the question before printing. The yes announced below leads to the single receipt
    // counted further down.
    Sale().ShowPrintTips = true;
    // The bill equals the card's 25, so covering the order exactly is enough.
    auto covered = Bill(25);
    prompt.ExpectConfirm("确实要打印单据么？").Answer(true);
    std::unique_ptr<model::TPosOrder> stored;
    ASSERT_TRUE(checkout::PayOrderByGiftCardCodeV2(
        {*parts, CommitParts()}, *covered, "331234567890123", &stored));
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Payments(), 1);
    // The journal counts requests that reached the member centre, so a repeated debit would show
    // up as a second entry.
    EXPECT_EQ(server.JournalOf("CustomerRPC.saveGiftCardConsume").size(), 1u);
    EXPECT_EQ(receipts.Printed.size(), 1u);
    // Must hold before the stored order can be relied on: the out-parameter starts empty and is
    // filled by the settlement.
    ASSERT_TRUE(stored);
    ASSERT_EQ(covered->PeekPaymentArray()->Count(), 1);
    EXPECT_EQ(covered->PeekPaymentArray()->GetItems(0)->PaymentCustNum, 501);
    std::vector<std::string> progress;
    // Keeps only the progress prompts, since the record also holds the earlier refusal and the
    // print question. An entry without text is represented by its caption.
    for (const testsupport::PromptRecord &shown : prompt.Shown())
        if (shown.kind == PromptKind::Progress || shown.kind == PromptKind::ProgressStep)
            progress.push_back(shown.text.empty() ? shown.caption : shown.text);
    // Compared as a whole list, so a missing, additional or reordered step fails the test.
    EXPECT_EQ(progress,
              (std::vector<std::string>{
                  "开始礼品卡2.0扣款", "正在应用营销活动", "正在读取卡积分", "正在打印结账小票"}));
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardTenderDialogsTest, ADebitWhoseReplyIsLostIsFoundAtTheMemberCentreAndNotTakenAgain)
{
    PutMemberGiftCard(25);
    RegisterGiftCardDebit();
    // The connection drops on the debit itself. The settlement then has to ask the centre whether
    // the debit was booked, which is the one findGiftCardConsumes call below.
    server.PlanFault("CustomerRPC.saveGiftCardConsume",
                     {fakecenter::TenantFault::Kind::DropConnection});
    auto covered = Bill(25);
    ASSERT_TRUE(
        checkout::PayOrderByGiftCardCodeV2({*parts, CommitParts()}, *covered, "331234567890123"));
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(server.JournalOf("CustomerRPC.saveGiftCardConsume").size(), 1u) << "debited once";
    EXPECT_EQ(server.JournalOf("CustomerRPC.findGiftCardConsumes").size(), 1u);
    EXPECT_TRUE(prompt.AllAnswered()) << "no retry was offered";
}

// --- points ----------------------------------------------------------------------------------

TEST_F(CardTenderDialogsTest, PointsSuggestWholeUnitsWithinTheBalanceTheBillAndTheRate)
{
    PutPointRule(50, 0.5);
    MemberInput(2370, 2);
    auto sale = Bill(30);
    {
        checkout::PointInputModel dialog(*parts, *sale, payment);
        ASSERT_EQ(dialog.Prepare("磁条卡", "", ""), checkout::PointInputModel::Prepared::Ready);
        dialog.Show();
        // The balance of 2370 is less than the 3000 points the bill of 30 would take. Rounded down
        // to a multiple of 50 it gives 2350 points, worth 23.50.
        EXPECT_EQ(dialog.EditText(), "2350.00");
        EXPECT_EQ(dialog.OtherSideText(), "23.50");
        EXPECT_FALSE(dialog.CapVisible());
    }

    // 20% of the bill of 30 is 6.00, or 600 points, which now lies below both the balance and the
    // bill.
    PutCardParameterWith([](model::TCardParameter &p) { p.OrderMaxPointPayRate = 0.2; });
    checkout::PointInputModel dialog(*parts, *sale, payment);
    ASSERT_EQ(dialog.Prepare("磁条卡", "", ""), checkout::PointInputModel::Prepared::Ready);
    dialog.Show();
    EXPECT_EQ(dialog.EditText(), "600.00");
    EXPECT_EQ(dialog.OtherSideText(), "6.00");
    EXPECT_TRUE(dialog.CapVisible());
    EXPECT_EQ(dialog.CapText(), "6.00");
    // 700 is a multiple of 50 but worth 7.00, over the cap. 75 is under the cap but no multiple.
    // 3000 exceeds both the balance and the cap and gets the balance message, so the balance is
    // checked first.
    for (const auto &[text, message] :
         {std::pair{"700", "本单据最多支持抵扣金额[6.00]！"},
          std::pair{"75", "消费积分必须是[50]的倍数！"},
          std::pair{"3000", "本次使用积分不能超过积分余额，请重新输入！"}}) {
        prompt.ExpectMessage(message);
        EXPECT_EQ(dialog.Ok(text), AmountOk::FocusBack) << text;
    }
    // The two sides swap: the edit field now takes money and the other side shows the points.
    dialog.SetMoneyMode(true);
    EXPECT_EQ(dialog.EditText(), "6.00");
    EXPECT_EQ(dialog.OtherSideText(), "600.00");
    // 1.25 converts to 125 points, which is no multiple of 50. The 1.50 that follows converts to
    // 150 and passes.
    prompt.ExpectMessage("消费积分必须是[50]的倍数！");
    EXPECT_EQ(dialog.Ok("1.25"), AmountOk::FocusBack);
    ASSERT_EQ(dialog.Ok("1.50"), AmountOk::Closed);
    // Points spent are stored as a negative number, while the money they pay stays positive.
    EXPECT_DOUBLE_EQ(payment.PaymentPoint, -150);
    EXPECT_DOUBLE_EQ(payment.PaymentMoney, 1.5);

    // The same model is confirmed a second time. The tender is overwritten and not added to, so
    // the result is -600 and not -750.
    dialog.SetMoneyMode(false);
    ASSERT_EQ(dialog.Ok("600"), AmountOk::Closed);
    EXPECT_DOUBLE_EQ(payment.PaymentPoint, -600);
    EXPECT_EQ(payment.PaymentPayBy, "积分消费");
    EXPECT_EQ(payment.PaymentBillNo, "6000000021");
    EXPECT_EQ(sale->OrderCardUser, "李四");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardTenderDialogsTest, PointsWorthMoreThanTheBalanceGiveChangeAndNoRuleRefusesThePoints)
{
    PutPointRule(50, 0.5);
    MemberInput(2370, 2);
    auto sale = Bill(5);
    checkout::PointInputModel dialog(*parts, *sale, payment);
    ASSERT_EQ(dialog.Prepare("", "", ""), checkout::PointInputModel::Prepared::Ready);
    dialog.Show();
    // 600 points are worth 6.00 against a bill of 5. The payment takes 5, records 6 as received
    // and gives 1 as change, without leaving the 50-point steps.
    ASSERT_EQ(dialog.Ok("600"), AmountOk::Closed);
    EXPECT_DOUBLE_EQ(payment.PaymentMoney, 5);
    EXPECT_DOUBLE_EQ(payment.PaymentChange, 1);
    EXPECT_DOUBLE_EQ(payment.PaymentReceive, 6);

    // No rule at all, a rule worth no money and a rule of no points are treated alike. Each is
    // refused in Prepare, before any conversion is tried.
    for (const json &config : {json::object(),
                               json{{"pointRule", {{"pointValue", 50}, {"moneyValue", 0}}}},
                               json{{"pointRule", {{"pointValue", 0}, {"moneyValue", 0.5}}}}}) {
        Tenant().SetDataSet("crmConfig", config);
        // A new dialog for each configuration, so that nothing the earlier ones had read is
        // reused.
        checkout::PointInputModel none(*parts, *sale, payment);
        prompt.ExpectMessage("当前没有设置兑换规则！");
        EXPECT_EQ(none.Prepare("", "", ""), checkout::PointInputModel::Prepared::Refused)
            << config.dump();
    }
    EXPECT_TRUE(prompt.AllAnswered());
}

// --- the card keys of the payment screen -----------------------------------------------------

TEST_F(CardTenderDialogsTest, OpenedOnTheWalletThePaymentScreenRunsTheWalletAtOnce)
{
    PutCardParameter(false, "", true);
    // Declared before the screen and therefore destroyed after it, as are the refunds.
    ScriptedDialogs dialogs;
    checkout::PartnerRefunds refunds{{}};
    ports.ChooseCardStorage = [] { return std::optional<std::string>("磁条卡"); };
    checkout::PaymentScreenParts screenParts{Parts(), dialogs, refunds};
    // The screen gets plain pointers to the card parts and dialogs. The fixture keeps ownership,
    // and without them the card keys stay hidden.
    screenParts.Cards.Parts = parts.get();
    screenParts.Cards.Dialogs = &cardDialogs;
    // Card and amount are queued before the screen is shown, because Show itself runs the wallet
    // dialog when the screen is opened on that method.
    identified.push_back(Card(21, "P21", 0, 4.20));
    cardDialogs.Texts = {"3"};
    checkout::PaymentScreenModel screen(std::move(screenParts), Bill(20), "零钱包");
    screen.Show();
    const model::TPaymentArray *payments = screen.Session().Order().PeekPaymentArray();
    // The null test comes first, so Count() is not reached without a payment array.
    ASSERT_TRUE(payments && payments->Count() == 1);
    EXPECT_EQ(payments->GetItems(0)->PaymentPayBy, "零钱包");
    EXPECT_DOUBLE_EQ(payments->GetItems(0)->PaymentMoney, 3);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardTenderDialogsTest, TheCardKeysShowOnceTheirRowsAreFilledAndCheckTheirGates)
{
    PutCardParameter(false, "", true);
    ScriptedDialogs dialogs;
    checkout::PartnerRefunds refunds{{}};
    const checkout::PaymentKey cardKeys[] = {checkout::PaymentKey::ICCard,
                                             checkout::PaymentKey::Point,
                                             checkout::PaymentKey::CardChange,
                                             checkout::PaymentKey::QueryIcCard};
    {
        // This screen has no card parts or dialogs filled in, and all four keys must stay hidden.
        checkout::PaymentScreenModel bare({Parts(), dialogs, refunds}, Bill(20));
        bare.Show();
        for (checkout::PaymentKey key : cardKeys)
            EXPECT_FALSE(bare.State().Key(key).Shown()) << static_cast<int>(key);
    }

    // Collects the medium handed to the query form, so the test can see which one the key passed
    // on.
    std::vector<std::string> queried;
    ports.ChooseCardStorage = [] { return std::optional<std::string>("磁条卡"); };
    ports.ShowCustomerQueryForm = [&](const std::string &medium) { queried.push_back(medium); };
    ports.InputVipCustomer = [](std::unique_ptr<model::TCardUser> &,
                                std::unique_ptr<model::TCustomerDTO> &,
                                const std::string &) { return false; };
    checkout::PaymentScreenParts screenParts{Parts(), dialogs, refunds};
    screenParts.Cards.Parts = parts.get();
    screenParts.Cards.Dialogs = &cardDialogs;
    checkout::PaymentScreenModel screen(std::move(screenParts), Bill(80));
    screen.Show();
    for (checkout::PaymentKey key : cardKeys)
        EXPECT_TRUE(screen.State().Key(key).Shown()) << static_cast<int>(key);

    // End: the card pays what the dialog took
    identified.push_back(Card(21, "P21", 50));
    // 45 is the most this card allows, 50 less its minimum of 5. That leaves 35 of the bill of 80
    // for the keys that follow.
    cardDialogs.Texts = {"45"};
    screen.Press(checkout::PaymentKey::ICCard);
    // This pointer is read again after each later key, so the checks rely on the session keeping
    // the same payment array.
    const model::TPaymentArray *payments = screen.Session().Order().PeekPaymentArray();
    ASSERT_TRUE(payments && payments->Count() == 1);
    EXPECT_EQ(payments->GetItems(0)->PaymentPayBy, "储值卡");
    EXPECT_DOUBLE_EQ(payments->GetItems(0)->PaymentMoney, 45);
    // The key must release the session when it is done, or the next key press would meet a busy
    // screen.
    EXPECT_FALSE(screen.Session().FBusy);

    // F7: the member's points pay their part
    PutPointRule(50, 0.5);
    MemberInput(2370, 2);
    // 600 points at 50 for 0.5 pay 6.00.
    cardDialogs.Texts = {"600"};
    screen.Press(checkout::PaymentKey::Point);
    ASSERT_EQ(payments->Count(), 2);
    EXPECT_EQ(payments->GetItems(1)->PaymentPayBy, "积分消费");
    EXPECT_DOUBLE_EQ(payments->GetItems(1)->PaymentMoney, 6);

    // F9: the wallet of the card the order has now, read again from the card service
    Tenant().SetDataSet(
        "cardUsers",
        json::array({{{"cardUserNum", 21},
                      {"cardUserPrintedNum", "P21"},
                      {"cardBalance", {{"cardUserNum", 21}, {"cardChangeMoney", 3}}}}}));
    // No card is queued for this key. The order already carries card 21 from the first payment,
    // and its wallet of 3 is what the service returns.
    cardDialogs.Texts = {"3"};
    screen.Press(checkout::PaymentKey::CardChange);
    ASSERT_EQ(payments->Count(), 3);
    EXPECT_EQ(payments->GetItems(2)->PaymentPayBy, "零钱包");
    EXPECT_DOUBLE_EQ(payments->GetItems(2)->PaymentMoney, 3);
    EXPECT_NE(LogText().find("录入会员21, 零钱包金额3.00元"), std::string::npos);
    // one wallet payment per order
    prompt.Expect(PromptKind::Tip, "收款方式[零钱包]只能输入一次。");
    // The refusal adds nothing; the count is still 3 at the end of the test.
    screen.Press(checkout::PaymentKey::CardChange);

    // F2: the member query screen of the chosen medium
    screen.Press(checkout::PaymentKey::QueryIcCard);
    EXPECT_EQ(queried, (std::vector<std::string>{"磁条卡"}));

    // End without the right: refused before the medium is asked
    GrantCashier({});
    // The cashier has no rights left and the question is answered with no, so the key ends without
    // a new payment.
    prompt.ExpectConfirm("当前用户没有[消费卡消费][查询]权限！").Answer(false);
    screen.Press(checkout::PaymentKey::ICCard);
    EXPECT_EQ(payments->Count(), 3);
    EXPECT_TRUE(prompt.AllAnswered());
}

//! A points tender carries the member's id for its posting; the tender list shows the cashier the
//! card's printed number as its reference ("参考单据号"), whatever the member's id is.
TEST_F(CardTenderDialogsTest, APointsTenderShowsTheCardsPrintedNumberAsItsReference)
{
    PutCardParameter(false, "", true);
    PutPointRule(50, 0.5);
    ScriptedDialogs dialogs;
    checkout::PartnerRefunds refunds{{}};
    ports.ChooseCardStorage = [] { return std::optional<std::string>("磁条卡"); };
    // The card's printed number is deliberately unlike the member's id. With equal values the test
    // could not tell which of the two the list shows.
    ports.InputVipCustomer = [](std::unique_ptr<model::TCardUser> &card, std::unique_ptr<model::TCustomerDTO> &member,
                                const std::string &) {
        card = std::make_unique<model::TCardUser>();
        card->CardUserNum = 21;
        card->CardUserPrintedNum = "8800000021";
        member = std::make_unique<model::TCustomerDTO>();
        member->CustomerId = 6000000021LL;
        member->Name = "李四";
        member->Level = 2;
        member->Point = 2370;
        // True reports that a member was entered; both objects have been filled before this point.
        return true;
    };
    checkout::PaymentScreenParts screenParts{Parts(), dialogs, refunds};
    screenParts.Cards.Parts = parts.get();
    screenParts.Cards.Dialogs = &cardDialogs;
    checkout::PaymentScreenModel screen(std::move(screenParts), Bill(80));
    screen.Show();
    cardDialogs.Texts = {"600"};
    screen.Press(checkout::PaymentKey::Point);
    const model::TPaymentArray *payments = screen.Session().Order().PeekPaymentArray();
    ASSERT_TRUE(payments && payments->Count() == 1);
    EXPECT_EQ(payments->GetItems(0)->PaymentBillNo, "6000000021") << "the posting's member";
    // Guards the access to the first row below.
    ASSERT_EQ(screen.State().Rows.size(), 1u);
    // The row shows the card's number while the payment under it still holds the member's id, so
    // the display must not be taken for the value that is posted.
    EXPECT_EQ(screen.State().Rows[0][5], "8800000021");
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace checkouttest
