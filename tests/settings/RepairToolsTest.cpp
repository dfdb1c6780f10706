// The settings screen's support tools against the real database, the payment platform's ledger
// and the retail server on loopback: the statement runner's transaction, the order repair's
// paths (a pasted order, an order number sent again, a cancelled order whose one-sided payment
// is settled), the renumbering with the shared suffix letters, and the key repairs.
#include "RepairFixture.h"

#include "core/Codec.h"
#include "core/Gbk.h"

#include <gmock/gmock.h>

namespace settings::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using testsupport::PromptKind;

//! The last text the prompt showed.
std::string LastShown(const testsupport::ScriptedPrompt &prompt)
{
    // Calling back() on an empty list is undefined, so a prompt that showed nothing gives an empty
    // text and the caller's check fails normally.
    return prompt.Shown().empty() ? std::string() : prompt.Shown().back().text;
}

TEST_F(RepairTest, TheStatementRunnerCommitsAGoodStatementAndRollsBackABadOneShowingWhy)
{
    Exec("INSERT INTO system_book (system_book_code, book_name) VALUES ('4021', '旧名')");
    auto repair = Repair();
    prompt.ExpectMessage("执行成功");
    // Leading blanks and the trailing line break are deliberate: a pasted statement looks like
    // this and still has to run.
    repair.RunStatement("  UPDATE system_book SET book_name = '新名' WHERE system_book_code = '4021'\r\n");
    EXPECT_EQ(Text("SELECT book_name FROM system_book WHERE system_book_code = '4021'"), "新名");

    // a statement that fails half-way (the second row breaks the key) keeps nothing of it
    Exec("INSERT INTO system_book (system_book_code, book_name) VALUES ('4022', '二')");
    // Three ways to fail: a statement cut short, one that gives two rows the same key, and one on
    // a table that does not exist. The last also carries a password for the log check below.
    const char *const bad[] = {
        "UPDATE system_book SET",
        "UPDATE system_book SET system_book_code = '4023', book_name = '坏'",
        "UPDATE no_such_table SET password = 'Secret99' WHERE x = 1",
    };
    for (const char *statement : bad) {
        SCOPED_TRACE(statement);
        // Only the kind of prompt is fixed in advance, since the reason comes from the database;
        // the beginning of the text is checked after the run.
        prompt.Expect(PromptKind::Message);
        repair.RunStatement(statement);
        EXPECT_THAT(LastShown(prompt), StartsWith("执行失败："));
        EXPECT_GT(LastShown(prompt).size(), std::string("执行失败：").size()) << "the database's reason is shown";
        EXPECT_EQ(Text("SELECT book_name FROM system_book WHERE system_book_code = '4021'"), "新名");
        // Two rows under the old codes prove that neither was left as 4023, even if the first had
        // been changed before the second broke the key.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM system_book WHERE system_book_code IN ('4021', '4022')"), 2);
    }
    EXPECT_THAT(coreLog.Text(), HasSubstr("[ExecuteSQL][UPDATE system_book SET]执行失败。"));
    EXPECT_THAT(coreLog.Text(), Not(HasSubstr("Secret99"))) << "a password in a statement never reaches the log";
    // the session is usable afterwards: nothing was left open
    prompt.ExpectMessage("执行成功");
    // A transaction left open or broken by the failures would show here, on the same tools and the
    // same session.
    repair.RunStatement("UPDATE system_book SET book_name = '三' WHERE system_book_code = '4022'");
    EXPECT_EQ(Text("SELECT book_name FROM system_book WHERE system_book_code = '4022'"), "三");
}

TEST_F(RepairTest, RenumberingSendsTheOrderUnderTheNextLetterAndKeepsTheLocalRow)
{
    auto repair = Repair();
    // The script is filled before the call because the tools show the message while they run.
    prompt.ExpectMessage("修复数据失败， 数据不存在");
    repair.RenumberOrder("NO-SUCH");

    auto order = NewOrder(10);
    order->OrderMemo = "原单";
    const auto stored = Stored(*order);
    // the checkout took three letters already: the suffixes are shared by the whole process
    for (int i = 0; i < 3; ++i)
        registry.NextOrderNoSuffix();
    // A, B and C are gone, so D is next. The number is typed with blanks around it, and the
    // message must show it without them.
    prompt.ExpectMessage("修复数据为：" + stored->OrderNo + "D");
    repair.RenumberOrder(" " + stored->OrderNo + " ");
    // The upload was waited for inside the port, so the server's copy can be read right away.
    const nlohmann::json renumbered = Uploaded(stored->OrderNo + "D");
    ASSERT_TRUE(renumbered.is_object());
    EXPECT_EQ(renumbered.value("orderMemo", ""), "原单");
    EXPECT_TRUE(orders->Read(stored->OrderNo)) << "the local row keeps its number";
    EXPECT_FALSE(orders->Read(stored->OrderNo + "D"));

    // a completed order the server already holds is never sent again under a new number
    auto uploaded = NewOrder(11);
    uploaded->SetOrderState(model::CopyState(model::PosOrderStateCompleted()));
    const std::string heldNo = Stored(*uploaded)->OrderNo;
    // The flag is set by SQL because this order was not really sent. Reading it back makes sure
    // the refusal below is met by an order that carries it.
    Exec("UPDATE pos_order SET order_synch_flag = 1 WHERE order_no = '" + heldNo + "'");
    const auto held = orders->Read(heldNo);
    ASSERT_TRUE(held->OrderSynchFlag);
    // The renumbered order is already on the server, so the count is compared with its value
    // before the call and not with zero.
    const std::size_t sent = UploadCount();
    prompt.ExpectMessage(settings::repair::kRenumberUploaded);
    repair.RenumberOrder(held->OrderNo);
    EXPECT_EQ(UploadCount(), sent);
    EXPECT_THAT(coreLog.Text(), HasSubstr("已完成并已上传"));

    // the letters run A..Z without O, and start again after the 25th
    std::string letters;
    // D was the last letter used: E to N are ten, P to Z eleven, and the 22nd is A again. Starting
    // at E also shows that the refused renumbering took no letter.
    for (int i = 0; i < 22; ++i)
        letters += repair.NextOrderNoSuffix();
    EXPECT_EQ(letters, "EFGHIJKLMNPQRSTUVWXYZA");
}

TEST_F(RepairTest, KeyRepairsMoveTheDayCountersOnAndNeedAnOpenShift)
{
    auto repair = Repair();
    // Looks up one counter for the book, branch and business day of the shift opened below; all
    // three are literals here and must match it.
    const auto counter = [this](const std::string &item) {
        return Text("SELECT key_value FROM key_generator_bizday WHERE system_book_code = '4021' AND branch_num = 12 "
                    "AND shift_table_bizday = '20250311' AND key_item = '" + item + "'");
    };
    prompt.ExpectMessage("当前没有营业班次，无法修复");
    // Both repairs are tried without a shift, since the counters are kept per business day and it
    // is the shift that supplies the day.
    repair.RepairDayKeys(params::TDayKeyRepair::OrdersAndPayments);
    prompt.ExpectMessage("当前没有营业班次，无法修复");
    repair.RepairDayKeys(params::TDayKeyRepair::CardDepositsAndConsumptions);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM key_generator_bizday"), 0) << "without a shift nothing changes";

    auto shift = std::make_shared<model::TShiftTable>();
    shift->BookCode = kRepairBook;
    shift->BranchNum = kRepairBranch;
    shift->ShiftTableBizday = "20250311";
    shift->ShiftTableNum = 1;
    // The tools were made before the shift was opened and must notice it, so the shift is read at
    // the time of the repair.
    state.Shift = std::shared_ptr<const model::TShiftTable>(shift);

    prompt.ExpectMessage("PosOrder主键修复成功！");
    repair.RepairDayKeys(params::TDayKeyRepair::OrdersAndPayments);
    // The order and payment counters move by 1000: 1001 after the first run, 2001 after the
    // second.
    EXPECT_EQ(counter("POS_ORDER"), "1001");
    EXPECT_EQ(counter("PAYMENT"), "1001");
    // Each repair leaves the other's counters alone; the card counter is still unset at this
    // point.
    EXPECT_EQ(counter("CARD_DEPOSIT"), "<null>");

    prompt.ExpectMessage("会员卡存款&消费主键修复成功！");
    repair.RepairDayKeys(params::TDayKeyRepair::CardDepositsAndConsumptions);
    // The card counters advance by a smaller step and stand at 101 after their first repair.
    EXPECT_EQ(counter("CARD_DEPOSIT"), "101");
    EXPECT_EQ(counter("CARD_CONSUME"), "101");

    // a second run moves on from what is stored
    prompt.ExpectMessage("PosOrder主键修复成功！");
    repair.RepairDayKeys(params::TDayKeyRepair::OrdersAndPayments);
    EXPECT_EQ(counter("POS_ORDER"), "2001");
}

// --- the order repair ---------------------------------------------------------------------

//! One case of the order repair: what the till and the platform hold, what is typed, what is
//! shown, and what must hold afterwards.
struct OrderRepairCase
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits, as
    // GoogleTest requires.
    const char *Name;
    std::function<std::string(RepairTest &)> Arrange; //!< answers the text typed
    // The complete message, not a part of it.
    const char *Shown;
    // May be left empty when the message says enough. The text it receives is the typed one after
    // trimming, which is the order number unless the case pastes an order.
    std::function<void(RepairTest &, const std::string &typed)> Check = {};
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const OrderRepairCase &c, std::ostream *os)
{
    *os << c.Name;
}

class OrderRepairTest : public RepairTest, public ::testing::WithParamInterface<OrderRepairCase>
{};

// Cases use this to stand exactly on either side of the length at which typed text stops being a
// number.
std::string Bytes(std::size_t n)
{
    return std::string(n, 'X');
}

std::string Repeated(const std::string &text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Typed text is told apart by length: 30 bytes and more are read as a pasted order, fewer as an
// order number. Fourteen characters of two bytes and one letter make 29 and are looked up; fifteen
// make 30 and are refused as bad data. Each case runs on a fixture of its own, so the cases do not
// depend on their order.
const OrderRepairCase kOrderRepairCases[] = {
    {"ThirtyBytesAreJson", [](RepairTest &) { return Bytes(30); }, "修复数据失败， 数据不合法"},
    // the bytes are counted in the local code page: 15 characters are 30 bytes there (45 in UTF-8)
    {"FifteenChineseCharactersAreJson", [](RepairTest &) { return Repeated("单", 15); }, "修复数据失败， 数据不合法"},
    {"FourteenChineseCharactersAndOneLetterAreANumber", [](RepairTest &) { return Repeated("单", 14) + "X"; },
     "单据不存在，请重试！"},
    {"TwentyNineBytesAreANumber", [](RepairTest &) { return Bytes(29); }, "单据不存在，请重试！"},
    {"UnknownNumber", [](RepairTest &) { return std::string(" B404 "); }, "单据不存在，请重试！"},
    {"PastedOrderOfAnotherTillIsRefused",
     [](RepairTest &t) {
         // The book code is the one thing that is foreign here; the branch is this till's. The
         // number is given by hand so that the check can prove nothing was stored under it.
         auto order = t.NewOrder(5);
         order->OrderNo = "OTHER-1";
         order->SystemBookCode = "9999";
         return services::json::TPosOrderJson::ToJson(*order, true).dump();
     },
     "修复数据失败， 数据不合法",
     [](RepairTest &t, const std::string &) {
         EXPECT_FALSE(t.orders->Read("OTHER-1"));
         EXPECT_EQ(t.UploadCount(), 0u);
     }},
    {"PastedOrderIsSavedWithItsPaymentsAndSent",
     [](RepairTest &t) {
         // The order is not in the database beforehand: the pasted text is the sole source of the
         // row, its payment and the upload. It arrives completed and goes up under its own number,
         // with no letter added.
         auto order = t.NewOrder(8);
         order->OrderNo = "4021120025070999";
         order->SetOrderState(model::CopyState(model::PosOrderStateCompleted()));
         RepairTest::AddOnlinePayment(*order, 8, "现金").OrderNo = order->OrderNo;
         return services::json::TPosOrderJson::ToJson(*order, true).dump();
     },
     "修复数据成功",
     [](RepairTest &t, const std::string &) {
         const auto saved = t.orders->Read("4021120025070999");
         ASSERT_TRUE(saved);
         EXPECT_EQ(saved->GetPaymentArray()->Count(), 1);
         EXPECT_TRUE(t.Uploaded("4021120025070999").is_object());
     }},
    {"NotCancelledIsOnlySentAgain",
     [](RepairTest &t) { return t.Stored(*t.NewOrder(3))->OrderNo; },
     "修复数据成功",
     [](RepairTest &t, const std::string &no) {
         // An order that was never cancelled has nothing to settle, so it goes up under its own
         // number, once.
         EXPECT_TRUE(t.Uploaded(no).is_object());
         EXPECT_EQ(t.UploadCount(), 1u);
     }},
    {"ServerCopyCompletedNeedsNoRepair",
     [](RepairTest &t) {
         auto cancelled = t.Cancelled(*t.NewOrder(4));
         // Only the clone is completed and sent, so the server says completed while the local row
         // says cancelled.
         auto completed = model::CloneOf(*cancelled);
         completed->SetOrderState(model::CopyState(model::PosOrderStateCompleted()));
         EXPECT_TRUE(t.uploads.StartPosOrderUpload(*completed, false, false));
         // The server must have the copy before the repair asks for it, hence the wait.
         t.jobs.WaitIdle();
         // 400 fen match the order of 4.00, so a settlement would have been possible. The case
         // shows that the server's copy is looked at first and ends the repair.
         t.PlatformPaid(cancelled->OrderNo, 400);
         return cancelled->OrderNo;
     },
     "单据已完成，无需修复",
     [](RepairTest &t, const std::string &no) {
         // The local row is left cancelled even though the server knows better.
         EXPECT_TRUE(model::StateContains(*t.orders->Read(no)->GetOrderState(), model::PosOrderStateCancelled()));
         EXPECT_EQ(t.Ledger().Count("payment"), 1u);
         EXPECT_THAT(t.coreLog.Text(), HasSubstr("[ INFO] 单据已完成，无需修复"));
     }},
    {"TwoPendingPaymentsFailWithoutALogLine",
     [](RepairTest &t) {
         // The platform payment of 600 fen fits the order of 6.00, which leaves the second pending
         // record as the reason for the failure. It comes before the payment check starts, so the
         // log has no line about one.
         auto cancelled = t.Cancelled(*t.NewOrder(6));
         auto json = model::CloneOf(*cancelled);
         t.KeepPending(*json, 2);
         t.PlatformPaid(cancelled->OrderNo, 600);
         return cancelled->OrderNo;
     },
     "修复数据失败",
     [](RepairTest &t, const std::string &no) {
         EXPECT_THAT(t.coreLog.Text(), Not(HasSubstr("单边账")));
         EXPECT_FALSE(t.Uploaded(no + "Z").is_object());
     }},
    {"FiveCharacterPayNoFollowsTheOrderNo",
     [](RepairTest &t) {
         const std::string no = t.OneSided("AB123");
         // A pay number of five characters is taken as an ending: for order X the platform is
         // asked about XAB123. One character more, as in the next case, and it is used as it
         // stands.
         t.PlatformPaid(no + "AB123", 1234);
         return no;
     },
     "修复数据成功",
     [](RepairTest &t, const std::string &no) {
         EXPECT_THAT(t.coreLog.Text(), HasSubstr("单据号[" + no + "][" + no + "AB123]开始校验单边账"));
         EXPECT_TRUE(t.Completed(no));
     }},
    {"SixCharacterPayNoStandsAlone",
     [](RepairTest &t) {
         const std::string no = t.OneSided("PAY456");
         t.PlatformPaid("PAY456", 1234);
         return no;
     },
     "修复数据成功",
     [](RepairTest &t, const std::string &no) { EXPECT_TRUE(t.Completed(no)); }},
    {"AppealTotalZeroMakesNoAmountCheck",
     [](RepairTest &t) {
         const std::string no = t.OneSided();
         // The entry exists but its total is 0, so there is nothing to compare with 12.34 and the
         // order is completed without the amount warning.
         t.PlatformPaid(no, 0);
         return no;
     },
     "修复数据成功",
     [](RepairTest &t, const std::string &) { EXPECT_THAT(t.coreLog.Text(), Not(HasSubstr("申述账单金额"))); }},
    {"AppealTotalOtherThanThePaymentFails",
     [](RepairTest &t) {
         const std::string no = t.OneSided();
         // 1000 fen are 10.00 against 12.34 in the order. The difference stops the repair, the
         // order stays cancelled and nothing goes up.
         t.PlatformPaid(no, 1000);
         return no;
     },
     "修复数据失败",
     [](RepairTest &t, const std::string &no) {
         EXPECT_THAT(t.coreLog.Text(), HasSubstr("[ WARN] 申述账单金额12.34和实际账单金额10.00元不一致。"));
         EXPECT_FALSE(t.Completed(no));
         EXPECT_FALSE(t.Uploaded(no + "Z").is_object());
     }},
    {"ReceivedAtMostTheToleranceLeavesThePayments",
     [](RepairTest &t) {
         const std::string no = t.OneSided();
         t.PlatformPaid(no, 1234);
         // A received amount this small counts as not reported, so the payment stays as the
         // pending order had it and no discount is booked.
         t.PlatformReceived(no, 0.1);
         return no;
     },
     "修复数据成功",
     [](RepairTest &t, const std::string &no) {
         const auto order = t.orders->Read(no);
         ASSERT_EQ(order->GetPaymentArray()->Count(), 1);
         EXPECT_NE(order->GetPaymentArray()->GetItems(0)->PaymentAcctNO, "POS消费");
         EXPECT_DOUBLE_EQ(order->OrderOnlineDiscount, 0);
     }},
    {"ReceivedLessBooksTheDifferenceAsOnlineDiscount",
     [](RepairTest &t) {
         const std::string no = t.OneSided();
         t.PlatformPaid(no, 1234);
         // The customer paid 1234 fen and the merchant received 1200, so 12.34 - 12.00 = 0.34
         // becomes the online discount.
         t.PlatformReceived(no, 1200);
         return no;
     },
     "修复数据成功",
     [](RepairTest &t, const std::string &no) {
         const auto order = t.orders->Read(no);
         ASSERT_EQ(order->GetPaymentArray()->Count(), 1);
         const model::TPayment &payment = *order->GetPaymentArray()->GetItems(0);
         EXPECT_EQ(payment.PaymentAcctNO, "POS消费");
         EXPECT_EQ(payment.PaymentBillNo, no);
         EXPECT_NE(payment.PaymentNo, "P1") << "stored as a new payment";
         // Compared with a margin because the difference of two doubles is not exactly 0.34.
         EXPECT_NEAR(order->OrderOnlineDiscount, 0.34, 1e-9);
     }},
    {"AllLinesReturnedAndRefundedCompletesFromThePendingOrder",
     [](RepairTest &t) {
         auto cancelled = t.Cancelled(*t.NewOrder(-12.34));
         auto json = model::CloneOf(*cancelled);
         // For a return the platform is asked about the order the goods came from, so the payment
         // and its refund are booked under L-77 and not under this order's number.
         json->LayawayOrderNo = "L-77";
         // The memo is on the clone alone. Finding it in the stored order afterwards proves that
         // the pending order, not the database row, was completed.
         json->OrderMemo = "退货";
         json->GetPosOrderDetailArray()->GetItems(0)->SetOrderDetailState(
             model::CopyState(model::PosOrderDetailStateReturn()));
         RepairTest::AddOnlinePayment(*json, -12.34);
         t.KeepPending(*json);
         t.PlatformPaid("L-77", 1234);
         // The refund covers the full 1234 fen. With the refund confirmed, the check for a
         // one-sided payment is not started.
         t.PlatformRefunded("L-77", 1234);
         return cancelled->OrderNo;
     },
     "修复数据成功",
     [](RepairTest &t, const std::string &no) {
         EXPECT_THAT(t.coreLog.Text(), HasSubstr("单据号[" + no + "]退款完成"));
         EXPECT_THAT(t.coreLog.Text(), Not(HasSubstr("开始校验单边账")));
         EXPECT_EQ(t.orders->Read(no)->OrderMemo, "退货; 由收银员确认为支付成功");
     }},
    {"AllLinesReturnedWithoutRefundFails",
     [](RepairTest &t) {
         auto cancelled = t.Cancelled(*t.NewOrder(-12.34));
         auto json = model::CloneOf(*cancelled);
         json->LayawayOrderNo = "L-78";
         json->GetPosOrderDetailArray()->GetItems(0)->SetOrderDetailState(
             model::CopyState(model::PosOrderDetailStateReturn()));
         // The clone has no payment yet, so KeepPending adds one of -12.34. The platform knows the
         // payment of L-78 but no refund, and that alone makes this case fail.
         t.KeepPending(*json);
         t.PlatformPaid("L-78", 1234);
         return cancelled->OrderNo;
     },
     "修复数据失败",
     [](RepairTest &t, const std::string &no) {
         EXPECT_THAT(t.coreLog.Text(), HasSubstr("单据号[" + no + "]未退款完成"));
     }},
    {"AppealErrorFailsWithItsLogLine",
     [](RepairTest &t) { return t.OneSided(); },
     "修复数据失败",
     [](RepairTest &t, const std::string &no) {
         // Nothing was booked at the platform for this number, so the query itself ends in an
         // error; its reason goes into the log between brackets and the order stays cancelled.
         EXPECT_THAT(t.coreLog.Text(), HasSubstr("单据号[" + no + "]校验单边账不通过["));
         EXPECT_FALSE(t.Completed(no));
     }},
    {"EmptyMemoBecomesTheConfirmation",
     [](RepairTest &t) {
         // With no memo the confirmation stands alone, without the "; " that otherwise joins the
         // two.
         const std::string no = t.OneSided();
         t.PlatformPaid(no, 1234);
         return no;
     },
     "修复数据成功",
     [](RepairTest &t, const std::string &no) { EXPECT_EQ(t.orders->Read(no)->OrderMemo, "由收银员确认为支付成功"); }},
    {"MemoOfOneHundredNinetyBytesIsCutAtTwoHundred",
     [](RepairTest &t) {
         // 188 letters and one two-byte character are 190 bytes. "; " makes 192, and four more
         // characters fill the 200 exactly, so the fifth is dropped.
         const std::string no = t.OneSided({}, std::string(188, 'm') + "备");
         t.PlatformPaid(no, 1234);
         return no;
     },
     "修复数据成功",
     [](RepairTest &t, const std::string &no) {
         EXPECT_EQ(t.orders->Read(no)->OrderMemo, std::string(188, 'm') + "备; 由收银员");
     }},
    {"LongMemoIsCutAtTwoHundredBytesOnACharacter",
     [](RepairTest &t) {
         // 189 ASCII bytes and one two-byte character: 191 bytes
         const std::string no = t.OneSided({}, std::string(189, 'm') + "备");
         t.PlatformPaid(no, 1234);
         return no;
     },
     "修复数据成功",
     [](RepairTest &t, const std::string &no) {
         const std::string memo = t.orders->Read(no)->OrderMemo;
         // "; " takes 193 bytes, then three characters of two bytes fit (199); a fourth would split
         EXPECT_EQ(memo, std::string(189, 'm') + "备; 由收银");
         // The limit is in bytes of the local code page, so the width is measured there and not by
         // the length of the UTF-8 string.
         EXPECT_LE(core::GbkWidth(memo), 200u);
     }},
    {"NothingStoredMakesOnePaymentOfTheAppeal",
     [](RepairTest &t) {
         // No pending record is kept here, so the payment has to be built from what the platform
         // reports: its type, its 1234 fen and its number.
         auto cancelled = t.Cancelled(*t.NewOrder(12.34));
         t.PlatformPaid(cancelled->OrderNo, 1234);
         // Supplies the accounts from which the new payment gets 22; the cash account 11 must not
         // be chosen.
         t.PutBranchAccounts();
         return cancelled->OrderNo;
     },
     "修复数据成功",
     [](RepairTest &t, const std::string &no) {
         EXPECT_THAT(t.coreLog.Text(), HasSubstr("单据号[" + no + "]未有单边账数据，以数据库单据为准！"));
         const auto order = t.orders->Read(no);
         ASSERT_EQ(order->GetPaymentArray()->Count(), 1);
         const model::TPayment &payment = *order->GetPaymentArray()->GetItems(0);
         EXPECT_EQ(payment.PaymentPayBy, "支付宝");
         EXPECT_DOUBLE_EQ(payment.PaymentMoney, 12.34);
         EXPECT_EQ(payment.PaymentBillNo, no);
         // This value comes from the MachineId port and not from the platform.
         EXPECT_EQ(payment.PaymentMachine, "MAC-12");
         EXPECT_EQ(payment.AccountBankNum, 22);
         EXPECT_DOUBLE_EQ(order->OrderPaymentMoney, 12.34);
     }},
};

TEST_P(OrderRepairTest, ShowsItsOutcome)
{
    const OrderRepairCase &c = GetParam();
    // Arranging may itself store, void and upload orders, so it is finished before the expected
    // message is put into the script.
    const std::string typed = c.Arrange(*this);
    prompt.ExpectMessage(c.Shown);
    Repair().RepairOrder(typed);
    // Fails if the repair ended without showing the expected message.
    EXPECT_TRUE(prompt.AllAnswered());
    // Calling an empty std::function would throw, so cases without a check are skipped here.
    if (c.Check)
        c.Check(*this, std::string(core::TrimControl(typed)));
}

// Uses the case's own name instead of its index, so inserting a case does not rename the others.
INSTANTIATE_TEST_SUITE_P(Cases, OrderRepairTest, ::testing::ValuesIn(kOrderRepairCases),
                         [](const auto &row) { return std::string(row.param.Name); });

// This runs on the parameterised fixture but as a plain TEST_F, so it has no parameter and must
// not call GetParam().
TEST_F(OrderRepairTest, ARepairedOrderGoesUpCompletedUnderZWhileTheLocalRowKeepsItsNumber)
{
    const std::string no = OneSided();
    PlatformPaid(no, 1234);
    prompt.ExpectMessage("修复数据成功");
    Repair().RepairOrder(no);

    EXPECT_TRUE(Completed(no));
    // The Z belongs to the upload alone; locally the order is still found under its old number.
    EXPECT_FALSE(orders->Read(no + "Z"));
    EXPECT_FALSE(Uploaded(no).is_object()) << "the cancelled copy is never sent";
    const nlohmann::json sent = Uploaded(no + "Z");
    ASSERT_TRUE(sent.is_object());
    // The text of the whole upload is searched, so a cancelled state left anywhere in it would be
    // noticed.
    EXPECT_THAT(sent.dump(), HasSubstr("完成"));
    EXPECT_THAT(sent.dump(), Not(HasSubstr("取消")));
    EXPECT_THAT(coreLog.Text(), HasSubstr("单据号[" + no + "]修复为支付成功。"));
    // Coupons are written off once, under the local number and not the one with Z.
    EXPECT_EQ(writtenOff, std::vector<std::string>{no});
    EXPECT_TRUE(posted.empty()) << "an order without points posts none";
}

} // namespace
} // namespace settings::testing
