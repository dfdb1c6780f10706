// The settlement journal, the refund journal and the bank terminal's log as roads of the login's
// one resolve: whatever they still hold open (a sale charged before its commit, a partner charge,
// a refund cut short inside its call, a terminal call of unknown outcome made outside a settle)
// is named in the one message with its number and amount, and a call the settle journal holds is
// named once, with its sale.
#include "CheckoutFixture.h"
#include "checkout/refund/RefundJournal.h"
#include "checkout/settle/TerminalCharges.h"
#include "localdb/orders/ReverseJournal.h"
#include "localdb/payments/LocalPaymentService.h"
#include "params/money/MoneyJournal.h"
#include "params/money/ReversalJournal.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace money_roads {

using testsupport::PromptKind;

//! The day of the terminal calls and of the login that names them.
const core::TDateTime kCallDay = core::EncodeDateTime(2024, 3, 1, 10, 0, 0, 0);

class MoneyRoadsTest : public CheckoutTest
{
protected:
    void SetUp() override
    {
        CheckoutTest::SetUp();
        params::RegisterMoneyRoad(params::moneyroad::kSettlement,
                                  {{}, [this] { return checkout::OpenSettlements(journal); }});
        params::RegisterMoneyRoad(params::moneyroad::kRefunds, {{}, [this] { return checkout::OpenRefunds(refunds); }});
        params::RegisterMoneyResolver(
            params::moneykind::kReversal,
            params::ReversalResolver(
                [this](const std::string &, const std::string &refundNo) {
                    ++readBacks;
                    return refundNo == "RV-1" ? services::TPeerOutcome::Done({refundNo, {}, {}})
                                              : services::TPeerOutcome::Unknown("回查失败");
                },
                [](const std::string &) { return false; }, pool.get()));
        params::RegisterMoneyRoad(params::moneyroad::kReversals, params::ReversalsRoad(dir.Path(), pool.get()));
        params::RegisterMoneyRoad(params::moneyroad::kAllinpay,
                                  checkout::AllinpayLogRoad([this] { return pool.get(); }, [] { return kCallDay; },
                                                            dir.Path()));
    }
    void TearDown() override
    {
        for (const char *road : {params::moneyroad::kSettlement, params::moneyroad::kRefunds, params::moneyroad::kAllinpay,
                                 params::moneyroad::kReversals})
            params::UnregisterMoneyRoad(road);
        params::UnregisterMoneyResolver(params::moneykind::kReversal);
        CheckoutTest::TearDown();
    }

    //! A terminal log row of the call.
    void TerminalCall(const std::string &id, const std::string &memo, double amount, const char *state)
    {
        model::TAllinpayLog row;
        row.AllinpayLogId = id;
        row.SystemBookCode = "1001";
        row.BranchNum = 7;
        row.StoreNumber = "1001";
        row.TransType = 2;
        row.TransAmount = amount;
        row.Memo = memo;
        row.RejCode = state;
        row.Transdate = kCallDay;
        localdb::TLocalPaymentService(pool.get()).SaveAllinpayLog(&row);
    }

    checkout::RefundJournal refunds{dir.Path()};
    int readBacks = 0;
};

TEST_F(MoneyRoadsTest, TheLoginNamesEveryOpenSaleRefundAndTerminalCallWithItsAmountOnce)
{
    // a sale whose card was charged 12.00 and whose second call (8.00) never answered
    checkout::SettleJournalEntry charged;
    charged.OrderNo = "T-1";
    charged.Stage = checkout::JournalStage::Terminal;
    charged.Order = MakeOrder({{100, 20}});
    charged.Order->OrderNo = "T-1";
    charged.ChargedLines.push_back({"银联卡", 12, "111"});
    charged.UnansweredLines.push_back({1, "银联卡", 8, "LOG-T1"});
    journal.Write(charged);
    TerminalCall("LOG-T1", "T-1", 8, "PENDING");
    // a partner charge held for the order's next checkout
    checkout::SettleJournalEntry partner;
    partner.OrderNo = "P-1";
    partner.Stage = checkout::JournalStage::Partner;
    partner.Order = MakeOrder({{100, 6.5}});
    partner.Order->OrderNo = "P-1";
    partner.PartnerCharges.push_back({"餐卡", "REF-1", 6.5, "PL-1", false});
    journal.Write(partner);
    // a refund cut short inside its call, and one given back whose refund order was not stored
    checkout::RefundJournalEntry cut;
    cut.OriginalOrderNo = "S-1";
    cut.Channels.push_back({"微信支付", "微信支付", "S-1", "S-1A", -18.8, params::TMoneyStage::InFlight});
    refunds.Write(cut);
    checkout::RefundJournalEntry given;
    given.OriginalOrderNo = "S-2";
    given.Channels.push_back({"支付宝", "支付宝", "S-2", "S-2B", -3.3, params::TMoneyStage::Done});
    refunds.Write(given);
    // a card deposit's terminal call that never answered, outside any settle
    TerminalCall("LOG-D1", "D-1", 30, "PENDING");
    // a reversal an older till left in its table, stopped with one online refund read back
    // refunded and one that cannot be told, and one saved (nothing open)
    {
        soci::session &session = pool->GetConnection();
        for (const char *row : {"('V-1', '单据', '', '', '', 0, 'open')",
                                "('V-1', '微信支付', '微信支付', 'PAY-V1', 'RV-1', 4.5, 'sent')",
                                "('V-1', '支付宝', '支付宝', 'PAY-V1', 'RV-2', 7.25, 'sent')",
                                "('V-2', '单据', '', '', '', 0, 'saved')"})
            session << std::string("INSERT INTO pos_reverse_journal (order_no, reverse_channel, tender_name, pay_no, "
                                   "refund_ref, reverse_amount, reverse_state) VALUES ")
                           + row;
        localdb::FinishAutoStatement(session, true);
    }

    prompt.Expect(PromptKind::LongMessage);
    const params::TMoneySummary summary = params::ResolveAllMoneyRoads(params::TMoneyJournal(dir.Path()), &prompt);
    ASSERT_TRUE(prompt.AllAnswered());
    const std::string told = prompt.Shown().back().text;
    struct Named
    {
        const char *Number;
        const char *Amount;
    };
    for (const Named &n : {Named{"T-1", "20.00"}, Named{"P-1", "6.50"}, Named{"S-1A", "18.80"}, Named{"S-2", "3.30"},
                           Named{"D-1", "30.00"}, Named{"V-1", "11.75"}})
        EXPECT_NE(told.find(core::Format("单号[%s]金额[%s]", n.Number, n.Amount)), std::string::npos)
            << n.Number << " in: " << told;
    // the refund given back is one to finish from the transaction query by its original, under a
    // heading of its own, its refund number after it
    EXPECT_NE(told.find(std::string(checkout::kRefundedUnsavedHeading) + "\n[支付宝已退款]单号[S-2]金额[3.30]（退款号[S-2B]）"),
              std::string::npos)
        << told;
    EXPECT_EQ(summary.Pending, 6) << "the sale's own call is named with the sale, not again: " << told;
    EXPECT_EQ(told.find("V-2"), std::string::npos) << "a saved reversal is not open";
    EXPECT_EQ(readBacks, 2) << "each channel refund left sent is read back under its number";
    // an open reversal is one to finish from the transaction query, under a heading of its own
    EXPECT_NE(told.find(std::string(params::kUnfinishedReversalHeading) + "\n[反结账未完成]单号[V-1]"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("已退回：微信支付 4.50；退回结果待核实：支付宝 7.25"), std::string::npos) << told;
    // the older table's open reversal is an entry of the money journal now, its rows gone
    const std::vector<params::TReversalStep> steps = params::TReversalJournal(dir.Path()).Find("V-1");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(params::FindReversalStep(steps, "微信支付")->Stage, params::TMoneyStage::Done);
    EXPECT_EQ(params::FindReversalStep(steps, "支付宝")->Stage, params::TMoneyStage::InFlight);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_reverse_journal WHERE order_no = 'V-1'"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_reverse_journal WHERE order_no = 'V-2'"), 1) << "a record stays";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM allinpay_log WHERE rej_code = 'UNKNOWN'"), 2)
        << "the calls that never answered are marked unknown for upload";
}

// The open reversals of an older till's table become journal entries once: a stop after an entry
// was written and before the table's rows went leaves both, and the next adoption keeps the
// journal's (newer) entry, deletes the rows and writes nothing twice.
TEST_F(MoneyRoadsTest, AnOlderTillsOpenReversalIsAdoptedOnceAndTheJournalsNewerEntryWins)
{
    {
        soci::session &session = pool->GetConnection();
        for (const char *row : {"('V-7', '单据', '', '', '', 0, 'open')",
                                "('V-7', '微信支付', '微信支付', 'PAY-V7', 'RV-7', 9.9, 'sent')",
                                "('V-8', '单据', '', '', '', 0, 'open')",
                                "('V-8', '银行卡', '银联卡', '000777', '', 20, 'done')"})
            session << std::string("INSERT INTO pos_reverse_journal (order_no, reverse_channel, tender_name, pay_no, "
                                   "refund_ref, reverse_amount, reverse_state) VALUES ")
                           + row;
        localdb::FinishAutoStatement(session, true);
    }
    // V-7 went on after the stop: its refund was read back done
    const params::TReversalJournal reversals(dir.Path());
    reversals.Open("V-7", "2024-03-01 10:00:00");
    reversals.Mark("V-7", {"微信支付", "微信支付", "PAY-V7", "RV-7", 9.9, params::TMoneyStage::Done});

    const params::TMoneyJournal journal(dir.Path());
    EXPECT_EQ(params::AdoptOlderReversals(journal, pool.get()), 1) << "only V-8 is new to the journal";
    const std::vector<params::TReversalStep> kept = reversals.Find("V-7");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Stage, params::TMoneyStage::Done) << "the journal's newer entry is kept";
    const std::vector<params::TReversalStep> adopted = reversals.Find("V-8");
    ASSERT_EQ(adopted.size(), 1u);
    EXPECT_EQ(adopted[0].Stage, params::TMoneyStage::Done);
    EXPECT_EQ(adopted[0].PayNo, "000777");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_reverse_journal"), 0);
    EXPECT_EQ(params::AdoptOlderReversals(journal, pool.get()), 0) << "adopted once";
    EXPECT_EQ(journal.Files().size(), 2u);
    const std::vector<params::TOpenMoneyOp> open = params::OpenMoneyOps(journal);
    ASSERT_EQ(open.size(), 2u);
    for (const params::TOpenMoneyOp &op : open)
        EXPECT_TRUE(op.Money.has_value()) << op.DocumentNum << " is named with its amount";
}

} // namespace money_roads
} // namespace checkouttest
