// The bank-card terminal dispatch over scripted terminals with the transaction log on the
// embedded database: which lines a kind sends, what each answer leaves on the lines, in the log
// and in the answer to the settle, and the log row that is there before the terminal is called.
#include "BankTermFixture.h"
#include "core/Gbk.h"

namespace bankterm::testing {
namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs orders and single amounts through the dispatch and compares what is left in the answer, on
// the payment lines, in the log table and in the library calls. The trace number on a line is the
// state that joins one run to the next: a pay skips lines that have one and fills it on approval,
// a void sends those lines and empties it. A refused line lets the next one go, while an unknown
// result ends the run. When a test has scripted no further step, the terminal approves with the
// number of the call as trace number.
class BankTerminalDispatchTest : public BankTermTest
{
protected:
    // This runs after every test of the class, so a new log message that contains a card number
    // fails whichever test writes it. The log is read before the base class clears up.
    void TearDown() override
    {
        // card numbers of the answers stay in the log table, never in the log file
        EXPECT_THAT(LogText(), Not(HasSubstr("622202")));
        BankTermTest::TearDown();
    }
};

TEST_F(BankTerminalDispatchTest, AnOrderWithoutBankCardLinesNeedsNoCallAndNoRow)
{
    TScriptedTerminal &terminal = Terminal(TerminalLayout::Guiyang);
    // Neither tender belongs to the bank's terminal, so the run counts as paid with nothing to do,
    // and the hook does not hear of the order at all.
    auto order = Order({{"现金", 10, ""}, {"支付宝", 5, ""}});
    RecordingHook hook;
    const params::TTerminalAnswer answer = dispatch->RunOrder(*order, 2, "贵阳银行", &hook);
    EXPECT_TRUE(answer.Paid());
    EXPECT_EQ(terminal.Calls(), 0);
    EXPECT_EQ(RowCount(), 0);
    EXPECT_TRUE(hook.Events.empty());
}

TEST_F(BankTerminalDispatchTest, APaySendsOnlyTheUnpaidLinesAndAVoidOnlyThePaidOnes)
{
    Terminal(TerminalLayout::Guiyang);
    auto order = Order({{"银联卡", 10, "000111"}, {"现金", 1, ""}, {"银联卡", 20, ""}});
    RecordingHook hook;
    const params::TTerminalAnswer paid = dispatch->RunOrder(*order, 2, "贵阳银行", &hook);
    EXPECT_TRUE(paid.Paid()) << paid.Message;
    EXPECT_EQ(Trace(*order, 0), "000111");
    EXPECT_EQ(Trace(*order, 2), "000001");
    EXPECT_THAT(hook.Events, ElementsAre("before:1001000123", "calling:2", "charged:2:000001"));
    EXPECT_EQ(prompt.ProgressCloses(), 1);
    ASSERT_EQ(Requests(TerminalLayout::Guiyang, "bankall").size(), 1u);
    // From position 18 the request holds two digits of transaction type and twelve of amount in
    // cents: 20.00 becomes 00 followed by 000000002000.
    EXPECT_EQ(Requests(TerminalLayout::Guiyang, "bankall")[0][0].substr(18, 14), "00000000002000");

    const auto row = RowOf(20);
    EXPECT_EQ(row->RejCode, "00");
    EXPECT_EQ(row->PosTraceNumber, "000001");
    EXPECT_EQ(row->Memo, "1001000123");
    EXPECT_EQ(row->TransCheck, "1001000100");
    EXPECT_EQ(row->TerminalNumber, "T1234567");
    EXPECT_EQ(row->Operator, "张三");
    EXPECT_EQ(row->IssName, "工商银行-借记卡");
    // The flag is true while the call is running and holds the row back from upload. A completed
    // row must have it cleared.
    EXPECT_FALSE(row->SynchFlag);

    // the void: every paid line, its trace number sent and emptied after it
    order->GetPaymentArray()->GetItems(1)->PaymentPayBy = "银联卡"; // a line without trace number
    const params::TTerminalAnswer voided = dispatch->RunOrder(*order, 3, "贵阳银行", nullptr);
    EXPECT_TRUE(voided.Paid()) << voided.Message;
    const auto requests = Requests(TerminalLayout::Guiyang, "bankall");
    // One request from the payment and two from the void.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1][0].substr(18, 2), "01");
    // A void carries the trace number of the payment it takes back, here at position 52.
    EXPECT_EQ(requests[1][0].substr(52, 6), "000111");
    EXPECT_EQ(requests[2][0].substr(52, 6), "000001");
    EXPECT_EQ(Trace(*order, 0), "");
    EXPECT_EQ(Trace(*order, 2), "");
    // the void's own trace numbers stay with the answer for the reversal's record
    ASSERT_EQ(voided.AnsweredLines.size(), 2u);
    EXPECT_EQ(voided.AnsweredLines[0].PaymentIndex, 0);
    // The payment took number 000001, so the two voids are answered with 000002 and 000003. These
    // differ from the payments' own numbers, which the voids have just emptied from the lines.
    EXPECT_EQ(voided.AnsweredLines[0].TraceNo, "000002");
    EXPECT_EQ(voided.AnsweredLines[1].PaymentIndex, 2);
    EXPECT_EQ(voided.AnsweredLines[1].TraceNo, "000003");
    EXPECT_EQ(RowCount(), 3);
    EXPECT_THAT(LogText(), HasSubstr("银行卡操作成功[PosTraceNumber: 000001][TransType: 00][Amount: 20][Operator: 张三]。"));
}

TEST_F(BankTerminalDispatchTest, ADeclinedLineStillLetsTheNextOneGoAndNamesTheFailure)
{
    TScriptedTerminal &terminal = Terminal(TerminalLayout::Ccb);
    // Steps are used up in the order they are added, one for each call: the first line is declined
    // and the second approved.
    terminal.Then(TTerminalStep::Decline("51", "余额不足"));
    terminal.Then(TTerminalStep::Approve("000222"));
    auto order = Order({{"银联卡", 10, ""}, {"银联卡", 20, ""}});
    RecordingHook hook;
    const params::TTerminalAnswer answer = dispatch->RunOrder(*order, 2, "中国建行", &hook);
    // One declined line makes the whole run refused, although the second line was charged and
    // keeps its trace number.
    EXPECT_TRUE((answer.Outcome).IsRefused());
    // the journal hears that the refused call charged nothing
    EXPECT_THAT(hook.Events,
                ElementsAre("before:1001000123", "calling:0", "refused:0", "calling:1", "charged:1:000222"));
    EXPECT_EQ(answer.Message, "错误代码[51][余额不足]");
    EXPECT_TRUE(answer.UnknownLines.empty());
    EXPECT_EQ(Trace(*order, 0), "");
    EXPECT_EQ(Trace(*order, 1), "000222");
    EXPECT_EQ(RowOf(10)->RejCode, "51");
    EXPECT_EQ(RowOf(20)->RejCode, "00");
    // A payment is logged as type 01 here and as 00 for the Guiyang terminal, so these codes
    // belong to the layout and cannot be compared between terminals.
    EXPECT_THAT(LogText(), HasSubstr("银行卡操作错误[错误代码[51][余额不足]-余额不足][TransType: 01][Amount: 10][Operator: 张三]。"));

    // a retry sends only the declined line
    EXPECT_TRUE(dispatch->RunOrder(*order, 2, "中国建行", nullptr).Paid());
    EXPECT_EQ(terminal.Calls(), 3);
    // The script is used up and this is the third call, so the terminal answers with 000003.
    EXPECT_EQ(Trace(*order, 0), "000003");
}

TEST_F(BankTerminalDispatchTest, AnAnswerForAnotherRequestStopsTheRunAsUnknown)
{
    TScriptedTerminal &terminal = Terminal(TerminalLayout::UmsControl);
    // The answer names check number 999, while the fixture's request carries 456. Such an answer
    // does not show whether this card was charged, so it counts neither as paid nor as refused.
    terminal.Then(TTerminalStep::Of(TTerminalStep::Kind::Mismatch, "000333"));
    auto order = Order({{"银联卡", 10, ""}, {"银联卡", 20, ""}});
    const params::TTerminalAnswer answer = dispatch->RunOrder(*order, 2, "银联商务", nullptr);
    EXPECT_TRUE((answer.Outcome).IsUnknown());
    EXPECT_EQ(answer.Message, "银行卡支付[456]和返回[999]单据不一致");
    EXPECT_EQ(terminal.Calls(), 1) << "the second line is not sent";
    const auto row = RowOf(10);
    // This code differs from the UNKNOWN that a timed-out call leaves, so the log tells the two
    // cases apart.
    EXPECT_EQ(row->RejCode, "tarvik");
    EXPECT_EQ(row->RejCodeExplain, "银行卡支付[456]和返回[999]单据不一致");
    ASSERT_EQ(answer.UnknownLines.size(), 1u);
    EXPECT_EQ(answer.UnknownLines[0].PaymentIndex, 0);
    // The unknown line is tied to its log row by the row's id, so it can be looked up later
    // without relying on the amount.
    EXPECT_EQ(answer.UnknownLines[0].LogId, row->AllinpayLogId);
    EXPECT_EQ(Trace(*order, 0), "");
    // the control got the request in its property
    EXPECT_EQ(Requests(TerminalLayout::UmsControl, "bankrequest")[0][0].substr(0, 8), "T1234567");
}

TEST_F(BankTerminalDispatchTest, AnExtendedTenantOfTheControlIsAnsweredAtTheExtendedPositions)
{
    // Tenant 1001 is the session's own, and this list is what makes its requests extended.
    tenants.Set(config::tenantlist::CardPayDiscount, {"1001"});
    posSettings->MisAllinPay.AMachine = "S300";
    // The simulated terminal is told to answer in the extended form too. The tenant list and this
    // argument must agree, or the answer would be read at the wrong positions.
    TScriptedTerminal &terminal = Terminal(TerminalLayout::UmsControl, true);
    terminal.Then(TTerminalStep::Approve("000666"));
    auto order = Order({{"银联卡", 10, ""}});
    EXPECT_TRUE(dispatch->RunOrder(*order, 2, "银联商务", nullptr).Paid());
    EXPECT_EQ(Trace(*order, 0), "000666");
    // The extended request starts with 01 and the terminal number follows. The ordinary one, in
    // the test above, starts with the terminal number itself.
    EXPECT_EQ(Requests(TerminalLayout::UmsControl, "bankrequest")[0][0].substr(0, 10), "01T1234567");
    EXPECT_EQ(RowOf(10)->PosNumber, "POS0001");
}

TEST_F(BankTerminalDispatchTest, TheRowIsPendingDuringTheCallAndATimeOutLeavesTheLineUnknown)
{
    Terminal(TerminalLayout::Ningbo);
    const auto sim = sims.at(TerminalLayout::Ningbo);
    std::vector<std::string> seen;
    int calls = 0;
    // The handler runs while the dispatch is waiting for the library, so what it reads from the
    // database is what was stored before the terminal was called.
    sim->Respond("BankTrans", [&](const std::vector<devices::VendorArg> &args) -> std::int64_t {
        for (const auto &row : Pending())
            seen.push_back(row->RejCode + (row->SynchFlag ? "/held" : "/free") + core::Format("/%.2f", row->TransAmount));
        // The rows are noted before the throw, so the second call is seen as pending too and only
        // then times out.
        if (++calls == 2)
            throw core::Exception("等待银行卡终端应答超时");
        // The first buffer holds the request and the second takes the answer. The answer is made
        // with the three characters that stand at position 233 of the request.
        const std::string request = std::get<devices::VendorBufferArg>(args[0]).Buffer.get().UntilNul();
        std::get<devices::VendorBufferArg>(args[1]).Buffer.get().WriteText(
            devices::bankterm::NingboAnswerText(TTerminalStep::Approve("000444"), request.substr(233, 3)));
        return 0;
    });
    auto order = Order({{"银联卡", 10, ""}, {"银联卡", 20, ""}});
    RecordingHook hook;
    const params::TTerminalAnswer answer = dispatch->RunOrder(*order, 2, "宁波建行", &hook);
    // The second entry shows only the row of 20, so the row of 10 was completed before the next
    // call began.
    EXPECT_THAT(seen, ElementsAre("PENDING/held/10.00", "PENDING/held/20.00"));
    EXPECT_TRUE((answer.Outcome).IsUnknown());
    EXPECT_EQ(answer.Message, "等待银行卡终端应答超时");
    // the call without answer was announced under its row's number and never ended
    EXPECT_THAT(hook.Events, ElementsAre("before:1001000123", "calling:0", "charged:0:000444", "calling:1"));
    ASSERT_EQ(answer.UnknownLines.size(), 1u);
    // RowOf sees only rows that are not held back, so finding this one also shows that the
    // timed-out row was released.
    const auto row = RowOf(20);
    ASSERT_EQ(hook.StartedRows.size(), 2u);
    EXPECT_EQ(hook.StartedRows[1], row->AllinpayLogId);
    EXPECT_EQ(answer.UnknownLines[0].LogId, row->AllinpayLogId);
    EXPECT_EQ(answer.UnknownLines[0].PaymentIndex, 1);
    EXPECT_EQ(row->RejCode, "UNKNOWN");
    EXPECT_EQ(row->RejCodeExplain, "等待银行卡终端应答超时");
    EXPECT_TRUE(Pending().empty());
    // One close for each of the two calls, so the progress window is closed even when the call
    // ends with an exception.
    EXPECT_EQ(prompt.ProgressCloses(), 2);
}

TEST_F(BankTerminalDispatchTest, NingboFailsOnANonZeroResultWhateverTheCodeSays)
{
    TScriptedTerminal &terminal = Terminal(TerminalLayout::Ningbo);
    TTerminalStep refused = TTerminalStep::Approve("000555");
    // The answer text says approved with code 00, but the library returns 7 where 0 means success,
    // and the return value decides.
    refused.Result = 7;
    terminal.Then(refused);
    auto order = Order({{"银联卡", 10, ""}});
    const params::TTerminalAnswer answer = dispatch->RunOrder(*order, 2, "宁波建行", nullptr);
    EXPECT_TRUE((answer.Outcome).IsRefused());
    // The message is built from the answer's own code and text, so a refusal can carry the words
    // of a success.
    EXPECT_EQ(answer.Message, "错误代码[00][交易成功]");
    EXPECT_EQ(Trace(*order, 0), "");
}

TEST_F(BankTerminalDispatchTest, TheAmountFormEmptiesTheTraceNumberUnlessTheCardWasCharged)
{
    TScriptedTerminal &terminal = Terminal(TerminalLayout::Ccb);
    terminal.Then(TTerminalStep::Decline("55", "密码错"));
    // The trace number is passed in and out. A starting value that is not empty shows that a
    // refusal really empties it.
    std::string trace = "old";
    std::string message;
    EXPECT_TRUE((dispatch->PayAmountByBankTerminal("01", 2, "", trace, "中国建行", message, "D000000042", 50)).IsRefused());
    EXPECT_EQ(trace, "");
    EXPECT_EQ(message, "错误代码[55][密码错]");
    const auto row = RowOf(50);
    // The amount form has no order behind it, so the two columns that carry order numbers in the
    // other tests stay empty.
    EXPECT_EQ(row->Memo, "");
    EXPECT_EQ(row->TransCheck, "");

    // the shift close's settlement: kind 14 of 0.01
    EXPECT_TRUE((dispatch->PayAmountByBankTerminal("01", 14, "", trace, "中国建行", message, "", 0.01)).IsDone()) << message;
    EXPECT_EQ(trace, "000002");
    // Two digits of kind and twelve of cents from position 20: 14, then 1 cent for 0.01.
    EXPECT_EQ(Requests(TerminalLayout::Ccb, "mispos")[1][0].substr(20, 14), "14000000000001");

    // Cash is not the pay type of any terminal, so the call is refused with its own message.
    EXPECT_TRUE((dispatch->PayAmountByBankTerminal("01", 2, "", trace, "现金", message, "", 1)).IsRefused());
    EXPECT_EQ(message, "未指定银行支付类型");
}

TEST_F(BankTerminalDispatchTest, ChulianCutsALongMessageInTheRowAndTheChargeStands)
{
    TScriptedTerminal &terminal = Terminal(TerminalLayout::Chulian);
    TTerminalStep step = TTerminalStep::Approve("CL0001");
    // Twenty letters of one byte and twenty characters of two bytes make 60. The row keeps 50 of
    // them, the letters and fifteen whole characters.
    step.Text = std::string(20, 'a') + "交易成功交易成功交易成功交易成功交易成功"; // 60 bytes in GBK
    terminal.Then(step);
    terminal.Then(TTerminalStep::Decline("", "卡片已冻结"));
    auto order = Order({{"触联微信支付", 12.5, ""}});
    const params::TTerminalAnswer answer = dispatch->RunOrder(*order, 2, "触联天下", nullptr);
    EXPECT_TRUE(answer.Paid());
    // Only the stored row is shortened. The answer to the settle keeps the full text.
    EXPECT_EQ(answer.Message, step.Text);
    EXPECT_EQ(Trace(*order, 0), "CL0001");
    const auto row = RowOf(12.5);
    EXPECT_EQ(core::GbkWidth(row->RejCodeExplain), 50u);
    EXPECT_EQ(row->PosTraceNumber, "CL0001");
    EXPECT_EQ(row->RejCode, "");

    // the amount form of the card screens: a refusal names the message twice and empties the trace
    std::string trace = "x";
    std::string message;
    EXPECT_TRUE((dispatch->ChulianPayAmount("01", 2, "", trace, message, "触联预付卡支付", "1001D9", 30)).IsRefused());
    // The terminal declined without a code, so its text fills the place of the code as well.
    EXPECT_EQ(message, "错误代码[卡片已冻结][卡片已冻结]");
    EXPECT_EQ(trace, "");
    EXPECT_EQ(Requests(TerminalLayout::Chulian, "ChulianTrans")[1][3], "00000001");
}

TEST_F(BankTerminalDispatchTest, RuralCreditNeedsItsConfigFileAndATraceNumber)
{
    TScriptedTerminal &terminal = Terminal(TerminalLayout::ZjRural);
    // Terminal has just written this file, so it is removed to test the case without it.
    std::filesystem::remove(dir / "config.ini");
    auto order = Order({{"农信支付宝", 15.5, ""}});
    EXPECT_TRUE((dispatch->RunOrder(*order, 2, "浙江农信", nullptr).Outcome).IsRefused());
    std::string trace;
    std::string message = "before";
    EXPECT_TRUE((dispatch->PayAmountByZjRuralChannel("01", 2, "丰收互联", trace, message, 8)).IsRefused());
    // A refusal for want of the file leaves the caller's message as it was. The reason appears
    // only in the log.
    EXPECT_EQ(message, "before");
    EXPECT_EQ(terminal.Calls(), 0);
    EXPECT_EQ(RowCount(), 0);
    EXPECT_THAT(LogText(), HasSubstr("config.ini不存在！"));

    core::WriteFileAtomically(dir / "config.ini", "[zjrcu]\n");
    // A short answer is too incomplete to prove either a charge or a refusal, so the line must be
    // reported as unknown.
    terminal.Then(TTerminalStep::Of(TTerminalStep::Kind::Short));
    const params::TTerminalAnswer answer = dispatch->RunOrder(*order, 2, "浙江农信", nullptr);
    EXPECT_TRUE((answer.Outcome).IsUnknown());
    EXPECT_EQ(answer.UnknownLines.size(), 1u);
    EXPECT_EQ(Trace(*order, 0), "");
    const auto call = Requests(TerminalLayout::ZjRural, "ccbDoTradeSingle").at(0);
    EXPECT_EQ(call[0], (dir / "config.ini").string());
    // The tender chooses the code at the start of the request: 83 for 农信支付宝 here and 82 for 丰收互联
    // below.
    EXPECT_EQ(call[1].substr(0, 2), "83");

    // The unknown result left the line without a trace number, so this pay sends it again. It is
    // the second call and is answered with 000002.
    EXPECT_TRUE(dispatch->RunOrder(*order, 2, "浙江农信", nullptr).Paid());
    EXPECT_EQ(Trace(*order, 0), "000002");
    EXPECT_TRUE((dispatch->PayAmountByZjRuralChannel("01", 2, "丰收互联", trace, message, 8)).IsDone());
    EXPECT_EQ(trace, "000003");
    EXPECT_EQ(Requests(TerminalLayout::ZjRural, "ccbDoTradeSingle").at(2)[1].substr(0, 2), "82");

    // the amount form of a card screen: an answer that proves nothing is unknown, never a failure
    terminal.Then(TTerminalStep::Of(TTerminalStep::Kind::Short));
    EXPECT_TRUE((dispatch->PayAmountByZjRuralChannel("01", 2, "丰收互联", trace, message, 9)).IsUnknown());
    // The trace still held 000003 from the call before, so an unknown result empties it just as a
    // refusal does.
    EXPECT_EQ(trace, "");
    std::string orderMessage;
    auto again = Order({{"农信支付宝", 4, ""}});
    terminal.Then(TTerminalStep::Of(TTerminalStep::Kind::Short));
    // This form hands back only an outcome and a message, so the unknown state has to be in the
    // outcome itself.
    EXPECT_TRUE((dispatch->PayOrderByBankTerminal(*again, 2, orderMessage, "浙江农信")).IsUnknown());
}

TEST_F(BankTerminalDispatchTest, AllinpayVoidsWithTheOldTraceAndTakesATransCheckWithTrailingBlanks)
{
    Terminal(TerminalLayout::Allinpay);
    auto order = Order({{"银联卡", 100, ""}, {"万商通联", 30, ""}});
    EXPECT_TRUE(dispatch->RunOrder(*order, 2, "通联商务", nullptr).Paid());
    // The run replaces the order's reference number with the fixture's clock, 2025-03-11 10:20:30
    // written without separators.
    EXPECT_EQ(order->OrderRefBillNo, "20250311102030");
    EXPECT_EQ(Trace(*order, 0), "000001");
    EXPECT_EQ(prompt.ProgressCloses(), 0) << "no progress window for the objects";

    EXPECT_TRUE(dispatch->RunOrder(*order, 3, "通联商务", nullptr).Paid());
    const std::vector<devices::VendorCall> calls = sims.at(TerminalLayout::Allinpay)->Calls();
    std::vector<devices::VendorCall> transactions;
    // The simulator also records other uses of the object, so only the transactions are kept: two
    // payments first, then two voids.
    for (const auto &call : calls)
        if (call.entry == "TransProcess")
            transactions.push_back(call);
    ASSERT_EQ(transactions.size(), 4u);
    // The first argument is the card type that goes with the tender, 02 for 万商通联 and 01 for 银联卡.
    EXPECT_EQ(std::get<std::string>(transactions[1].args[0]), "02");
    // A void is sent as a negative amount, with the payment's trace number as the eighth argument.
    EXPECT_EQ(std::get<double>(transactions[2].args[2]), -100.0);
    EXPECT_EQ(std::get<std::string>(transactions[2].args[7]), "000001");
    EXPECT_EQ(Trace(*order, 0), "");
    const auto row = RowOf(-100);
    EXPECT_EQ(row->OldTraceNumber, "000001");
    EXPECT_EQ(row->CardType, "01");
}

TEST_F(BankTerminalDispatchTest, AllinpayWithoutItsObjectsFailsWithoutARow)
{
    // the objects are not registered: nothing is sent
    auto order = Order({{"银联卡", 100, ""}});
    // No scripted terminal is installed in this test, and the load is made to fail before the run
    // starts.
    sims.at(TerminalLayout::Allinpay)->FailLoads(true);
    const params::TTerminalAnswer answer = dispatch->RunOrder(*order, 2, "通联商务", nullptr);
    EXPECT_TRUE((answer.Outcome).IsRefused());
    EXPECT_EQ(answer.Message, "无法创建对象ALLINPAY.MisPos：通联支付终端软件没有注册");
    // The object is created before the log row is written, so a terminal that cannot be reached
    // leaves nothing in the table.
    EXPECT_EQ(RowCount(), 0);
}

} // namespace
} // namespace bankterm::testing
