// The requests of the terminal layouts as the libraries get them, byte for byte, and the answers
// read back at their positions.
#include "BankTermFixture.h"
#include "devices/bankterm/TerminalFields.h"

namespace bankterm::testing {
namespace {

using namespace devices::bankterm;

const std::string kFs(1, '\x1c');

TTerminalTill LayoutTill()
{
    TTerminalTill till;
    till.MachineId = "T1234567";
    till.BookCode = "4021";
    till.UserCode = "88";
    till.UserName = "张三";
    till.Now = core::StrToDateTime("2025-03-11 10:20:30");
    return till;
}

TTerminalCall LayoutCall(double amount, int kind = 2, std::string oldTrace = {})
{
    TTerminalCall call;
    call.Kind = kind;
    call.Amount = amount;
    call.OldTrace = std::move(oldTrace);
    call.Tender = "银联卡";
    return call;
}

TEST(TerminalLayoutsTest, UmsRequests)
{
    TTerminalTill till = LayoutTill();
    const std::string pay = UmsRequest(LayoutCall(45.67), till, false, 456);
    EXPECT_EQ(pay, "00T1234567880000000000000000456720250311000000000000000000456");
    EXPECT_EQ(pay.size(), 61u);

    // the control: "00" only for the S300, the tenants of the list "01"
    EXPECT_EQ(UmsRequest(LayoutCall(45.67), till, true, 456).substr(0, 8), "T1234567");
    till.Machine = "S300";
    EXPECT_EQ(UmsRequest(LayoutCall(45.67), till, true, 456).substr(0, 10), "00T1234567");
    till.ExtendedUms = true;
    EXPECT_EQ(UmsRequest(LayoutCall(45.67), till, true, 456).substr(0, 10), "01T1234567");

    // a return line of a pay: the control's own code, the library keeps "00"; both positive
    till = LayoutTill();
    const std::string control = UmsRequest(LayoutCall(-8.00), till, true, 456);
    EXPECT_EQ(control.substr(16, 14), "02000000000800");
    const std::string library = UmsRequest(LayoutCall(-8.00), till, false, 456);
    EXPECT_EQ(library.substr(18, 14), "00000000000800");

    // a void: code "01", the old trace filled on the right
    const std::string voided = UmsRequest(LayoutCall(45.67, 3, "987"), till, false, 456);
    EXPECT_EQ(voided.substr(18, 2), "01");
    EXPECT_EQ(voided.substr(52, 6), "987000");
    EXPECT_EQ(UmsTradeCode(14), "06");
}

TEST(TerminalLayoutsTest, UmsAnswersAreReadAtTheirPositions)
{
    const TTerminalStep step = TTerminalStep::Approve("123456");
    const std::string standard = UmsAnswerText(step, "456", false);
    EXPECT_EQ(AnswerField(standard, 1, 2), "00");
    EXPECT_EQ(AnswerField(standard, 27, 6), "123456");
    EXPECT_EQ(AnswerField(standard, 146, 3), "456");
    const std::string extended = UmsAnswerText(step, "456", true);
    EXPECT_EQ(AnswerField(extended, 3, 2), "00");
    EXPECT_EQ(AnswerField(extended, 162, 3), "456");
    // shorter than a field: empty
    EXPECT_EQ(AnswerField("00", 27, 6), "");
}

TEST(TerminalLayoutsTest, CcbRequests)
{
    const TTerminalTill till = LayoutTill();
    model::TPosOrder order;
    order.OrderNo = "ORD12345";
    TTerminalCall call = LayoutCall(3.20);
    call.Order = &order;
    const std::string china = CcbRequest(CcbBank::China, call, till, 456);
    EXPECT_EQ(china.size(), 93u);
    EXPECT_EQ(china, "T123456788      " + std::string(4, ' ') + "01" + "000000000320" + std::string(20, ' ')
                         + "000000" + "ORD12345" + std::string(22, ' ') + "456");

    // the amount form's reference sits after the blanks
    TTerminalCall amount = LayoutCall(3.20);
    amount.AmountForm = true;
    amount.TransCheck = "D000000042";
    EXPECT_EQ(CcbRequest(CcbBank::China, amount, till, 456).substr(60, 30), std::string(20, ' ') + "D000000042");

    const std::string ningbo = CcbRequest(CcbBank::Ningbo, LayoutCall(3.20, 3, "1234"), till, 456);
    EXPECT_EQ(ningbo.size(), 606u);
    EXPECT_EQ(ningbo.substr(16, 2), "01");
    EXPECT_EQ(ningbo.substr(50, 6), "001234");
    EXPECT_EQ(ningbo.substr(233, 3), "456");
    EXPECT_EQ(CcbRequest(CcbBank::Ningbo, LayoutCall(0.01, 14), till, 456).substr(16, 14), "06000000000001");
    EXPECT_EQ(CcbRequest(CcbBank::China, LayoutCall(0.01, 14), till, 456).substr(20, 14), "14000000000001");
    // a return line settled with the pay code and the absolute amount
    EXPECT_EQ(CcbRequest(CcbBank::China, LayoutCall(-20.00), till, 456).substr(20, 14), "01000000002000");
    EXPECT_EQ(CcbRequest(CcbBank::Ningbo, LayoutCall(-20.00), till, 456).substr(16, 14), "00000000002000");
}

TEST(TerminalLayoutsTest, RuralCreditRequestsAndTokens)
{
    model::TPosOrder order;
    order.OrderNo = "1001000123";
    TTerminalCall call = LayoutCall(15.50);
    call.Tender = "农信支付宝";
    call.Order = &order;
    EXPECT_EQ(ZjRuralRequest(call), "83" + kFs + "1" + kFs + "1" + kFs + kFs + kFs + "000000001550" + kFs + "000000"
                                        + kFs + kFs + "1001000123  " + std::string(13, '\x1c'));
    call.Kind = 3;
    EXPECT_EQ(ZjRuralRequest(call).substr(0, 2), "02");
    call.Kind = 14;
    EXPECT_EQ(ZjRuralRequest(call).substr(0, 2), "52");
    call.Kind = 2;
    call.Tender = "农信微信支付";
    call.Amount = 8.80;
    EXPECT_EQ(ZjRuralRequest(call).substr(0, 22), "74" + kFs + "1" + kFs + "1" + kFs + kFs + kFs + "000000000880" + kFs);

    // a blank in the response text moves every later token by one
    EXPECT_EQ(AnswerTokens("00" + kFs + "ok" + kFs + "x"), (std::vector<std::string>{"00", "ok", "x"}));
    EXPECT_EQ(AnswerTokens("00" + kFs + "ok now" + kFs + "x"), (std::vector<std::string>{"00", "ok", "now", "x"}));
    EXPECT_EQ(AnswerTokens("00 \"a \"\"b\"\"\" c"), (std::vector<std::string>{"00", "a \"b\"", "c"}));
}

TEST(TerminalLayoutsTest, ChulianInputs)
{
    struct PortCase
    {
        const char *Machine;
        int Port;
    };
    for (const PortCase &c : {PortCase{"COM7", 7}, PortCase{"COMA", 3}, PortCase{"COM0", 3}, PortCase{"COM15", 1},
                              PortCase{"USB", 0}, PortCase{"", 0}})
        EXPECT_EQ(ChulianPort(c.Machine), c.Port) << c.Machine;

    TTerminalTill till = LayoutTill();
    till.Machine = "COM7";
    model::TPosOrder order;
    order.OrderNo = "40210000123";
    order.OrderRefBillNo = "40210000100";
    TTerminalCall call = LayoutCall(0.29);
    call.Order = &order;
    call.Tender = "触联翼支付";
    const auto inputs = ChulianInputs(call, till);
    EXPECT_EQ(inputs[0], "00000007");
    EXPECT_EQ(inputs[1], "0000000000000123");
    EXPECT_EQ(inputs[2], "00000029");
    EXPECT_EQ(inputs[3], "00000000");
    EXPECT_EQ(inputs[4], "00000005");
    EXPECT_EQ(inputs[5], "00000000");
    EXPECT_EQ(inputs[7], "40210000123" + std::string(21, ' '));
    EXPECT_EQ(inputs[8], "00000000");

    call.Amount = -0.29;
    EXPECT_EQ(ChulianInputs(call, till)[1], "00000000F0000100");
    TTerminalCall amount = LayoutCall(50);
    amount.AmountForm = true;
    amount.TransCheck = "4021D77";
    amount.Tender = "银联卡";
    const auto deposit = ChulianInputs(amount, till);
    EXPECT_EQ(deposit[1], "000000000000D77F");
    EXPECT_EQ(deposit[3], "00000003");
    EXPECT_EQ(deposit[4], "00000000");
    EXPECT_EQ(ChulianTransCode(50), "00000003");
    EXPECT_EQ(ChulianQrChannel("触联云闪付"), "8");
}

TEST(TerminalLayoutsTest, AllinpayRequests)
{
    const TTerminalTill till = LayoutTill();
    model::TPosOrder order;
    order.OrderRefBillNo = "20250311102030";
    order.OrderOperator = "张三";
    TTerminalCall voided = LayoutCall(100.00, 3, "000777");
    voided.Order = &order;
    TAllinpayRequest q = AllinpayIntegration::Request(voided, till);
    EXPECT_EQ(q.CardType, "01");
    EXPECT_DOUBLE_EQ(q.Amount, -100.00);
    EXPECT_EQ(q.OldTraceNumber, "000777");
    EXPECT_EQ(q.PosNumber, "T12");
    EXPECT_EQ(q.StoreNumber, "4021");

    TTerminalCall refund = LayoutCall(100.00, 50, "000777");
    refund.Order = &order;
    refund.Tender = "万商通联";
    q = AllinpayIntegration::Request(refund, till);
    EXPECT_EQ(q.CardType, "02");
    EXPECT_DOUBLE_EQ(q.Amount, 100.00);
    EXPECT_EQ(q.OldTraceNumber, "");
}

} // namespace
} // namespace bankterm::testing
