// The 触联 pay-code dialog of a card deposit over the real terminal dispatch and the simulated
// 触联 terminal, with the transaction log on the embedded database: the codes it refuses, the
// channel each code pays through, the customer-scan mode, a refusal that charged nothing and a
// time-out whose outcome stays unknown for the deposit screen to check.
#include "BankTermFixture.h"
#include "checkout/paycode/ChulianDepositPayModel.h"

namespace bankterm::testing {
namespace {
using ::testing::HasSubstr;
using ::testing::Not;

class ChulianDepositPayTest : public BankTermTest
{
protected:
    checkout::TChulianDepositParts Parts(bool customerScans)
    {
        checkout::TChulianDepositParts parts{prompt, memos,
                                             [this](const std::string &payTypeName, const std::string &payCode,
                                                    const std::string &depositFid, double amount) {
                                                 checkout::TChulianCharge charge;
                                                 std::string trace;
                                                 charge.Outcome = dispatch->ChulianPayDepositCode(
                                                     payTypeName, payCode, depositFid, amount, trace, charge.Message);
                                                 return charge;
                                             }};
        parts.CustomerScans = customerScans;
        return parts;
    }
    params::TPayCodeMemos memos;
};

TEST_F(ChulianDepositPayTest, CodesChannelsAndOutcomesAsOneTable)
{
    TScriptedTerminal &terminal = Terminal(TerminalLayout::Chulian);
    struct Case
    {
        const char *Name;
        std::string Text;
        bool CustomerScans;
        // the terminal's answer; none: the terminal is not called
        std::optional<TTerminalStep> Step;
        services::TPeerOutcome Outcome;
        const char *PayType; // the deposit's pay type afterwards
        const char *Message; // shown; null: none
        const char *QrChannel;
        double Amount;
    };
    const std::string code51 = "51" + std::string(13, '4');
    const Case cases[] = {
        {"14 characters", "51" + std::string(12, '4'), false, std::nullopt, services::TPeerOutcome::Refused(""), "触联线上结算",
         "付款码输入不合法，请重新扫描！", "", 0},
        {"the last member code", code51, false, std::nullopt, services::TPeerOutcome::Refused(""), "触联线上结算",
         "当前微信付款码已被使用，请顾客刷新付款码后重新扫描！", "", 0},
        {"翼支付", code51 + "7", false, TTerminalStep::Approve("CL0101"), services::TPeerOutcome::Done({}), "触联翼支付", nullptr,
         "00000005", 10.01},
        {"customer scans", "", true, TTerminalStep::Approve("CL0102"), services::TPeerOutcome::Done({}), "触联", nullptr,
         "00000000", 10.02},
        {"declined", "13" + std::string(16, '2'), false, TTerminalStep::Decline("", "余额不足"), services::TPeerOutcome::Refused(""),
         "触联线上结算", "支付失败原因：余额不足", "00000001", 10.03},
        {"timed out", "62" + std::string(17, '3'), false, TTerminalStep::Of(TTerminalStep::Kind::Timeout),
         services::TPeerOutcome::Unknown(""), "触联线上结算",
         "触联支付结果未知[等待银行卡终端应答超时]，请在终端核实后再处理！", "00000008", 10.04},
    };
    std::size_t calls = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        memos.SetLastMemberPayCode(std::string(c.Name) == "the last member code" ? code51 : "");
        if (c.Step)
            terminal.Then(*c.Step);
        if (c.Message)
            prompt.ExpectMessage(c.Message);
        model::TCardDeposit deposit;
        deposit.DepositCash = c.Amount > 0 ? c.Amount : 10;
        deposit.DepositFid = "1001D000123";
        deposit.DepositPaymentTypeName = "触联线上结算";
        checkout::ChulianDepositPayModel::Closed closed = checkout::ChulianDepositPayModel::Closed::Open;
        const services::TPeerOutcome outcome = checkout::ShowChulianDepositPay(
            [&](checkout::ChulianDepositPayModel &model) {
                EXPECT_EQ(model.AmountText(), core::Format("%.2f", deposit.DepositCash));
                model.SetText(c.Text);
                model.Ok();
                closed = model.State();
            },
            Parts(c.CustomerScans), deposit);
        EXPECT_EQ(outcome.Kind, c.Outcome.Kind);
        EXPECT_EQ(deposit.DepositPaymentTypeName, c.PayType);
        EXPECT_EQ(closed, c.Step ? (c.Outcome.IsDone() ? checkout::ChulianDepositPayModel::Closed::Ok
                                                                       : checkout::ChulianDepositPayModel::Closed::Cancelled)
                                 : checkout::ChulianDepositPayModel::Closed::Open)
            << "a refused code keeps the dialog";
        const auto requests = Requests(TerminalLayout::Chulian, "ChulianTrans");
        if (!c.Step) {
            EXPECT_EQ(requests.size(), calls);
            continue;
        }
        ASSERT_EQ(requests.size(), ++calls);
        const std::vector<std::string> &sent = requests.back();
        EXPECT_EQ(sent[1], "000000000D000123") << "the deposit's number without the tenant";
        EXPECT_EQ(sent[2], "0000" + std::to_string(static_cast<int>(std::lround(c.Amount * 100))));
        EXPECT_EQ(sent[3], "00000000");
        EXPECT_EQ(sent[4], c.QrChannel);
        EXPECT_EQ(sent[6], c.CustomerScans ? std::string() : c.Text);
        EXPECT_EQ(sent[7], "1001D000123" + std::string(21, ' '));
        if (c.Outcome.IsUnknown()) {
            EXPECT_EQ(RowOf(c.Amount)->RejCode, "UNKNOWN") << "the row waits for the terminal's check";
        }
    }
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(prompt.ProgressCloses(), 4) << "one progress window for each call, the dialog's own";
    EXPECT_THAT(LogText(), Not(HasSubstr(code51)));
}

} // namespace
} // namespace bankterm::testing
