// The refund journal: what a refund keeps of each channel before and after it is sent, read
// back whole or refused as broken, private to the till's user, and named by the recovery when
// a stored refund was cut short after its save.
#include "checkout/refund/RefundJournal.h"

#include "CheckoutFixture.h"
#include "checkout/settle/SettleRecovery.h"
#include "core/AtomicFile.h"
#include "params/money/HandFindingEffects.h"
#include "params/money/MoneyClosing.h"

#include <gtest/gtest.h>

#include <fstream>

namespace checkouttest {
namespace refund_journal {

namespace fs = std::filesystem;

class RefundJournalTest : public TenderTest
{
protected:
    checkout::RefundJournal refunds{dir.Path()};
};

TEST_F(RefundJournalTest, AChannelStepIsKeptReadBackAndFoundAgainByTenderAndAmount)
{
    checkout::RefundJournalEntry entry;
    entry.OriginalOrderNo = "S-1";
    entry.RefundOrderNo = "R-1";
    entry.Channels.push_back({"allpay", "微信支付", "PAY-1", "RF-1", -18.80, params::TMoneyStage::InFlight});
    refunds.Write(entry);
    EXPECT_EQ(fs::status(refunds.Folder()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(refunds.FileOf("S-1")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    auto read = refunds.Read("S-1");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->RefundOrderNo, "R-1");
    checkout::RefundChannelStep *step = read->Find("allpay", "微信支付", -18.80);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->RefundNo, "RF-1") << "a repeat reuses the refund number";
    EXPECT_EQ(step->Stage, params::TMoneyStage::InFlight);
    EXPECT_EQ(read->Find("allpay", "微信支付", -18.00), nullptr);
    step->Stage = params::TMoneyStage::Done;
    read->Saved = true;
    refunds.Write(*read);
    EXPECT_EQ(refunds.Read("S-1")->Channels.at(0).Stage, params::TMoneyStage::Done);
    EXPECT_FALSE(refunds.Read("S-2"));

    // a broken file an older till left is refused, never taken for an empty refund
    fs::create_directories(refunds.OlderFileOf("S-3").parent_path());
    std::ofstream(refunds.OlderFileOf("S-3")) << "{\"version\":1,\"originalOrderNo\":\"S-3\"";
    EXPECT_THROW(refunds.Read("S-3"), checkout::ERefundJournalUnreadable);
    std::string older = checkout::RefundJournal::EncodeOlderFile(entry);
    older.replace(older.find("\"sent\""), 6, "\"gone\"");
    std::ofstream(refunds.OlderFileOf("S-4")) << older;
    EXPECT_THROW(refunds.Read("S-4"), checkout::ERefundJournalUnreadable);
    EXPECT_THROW(refunds.Read("S-3"), checkout::ERefundJournalUnreadable) << "still, once put aside";

    // the recovery names the saved refund to the cashier, and the files it cannot read
    prompt.ExpectMessage("原单[S-1]的退款单[R-1]已保存，退款后续处理未完成，请核对。");
    prompt.ExpectMessage("退款日志[S-3.refund]无法读取，请联系管理员核对。");
    prompt.ExpectMessage("退款日志[S-4.refund]无法读取，请联系管理员核对。");
    checkout::SettleRecovery recovery(journal, orders, pool.get());
    EXPECT_EQ(recovery.RunPhaseB(CommitParts()).SavedRefunds, std::vector<std::string>{"S-1"});
    EXPECT_TRUE(prompt.AllAnswered());
    refunds.Remove("S-1");
    EXPECT_FALSE(refunds.Read("S-1"));
}

// A till upgraded from one that kept each refund in a file of its own adopts every file once:
// the entry is written into the money journal before the file goes, an entry the journal holds
// already (a stop between the two) is kept and the file only deleted, a file that cannot be read
// is put aside and named; a second look, and the login's one resolve after it, adopt nothing
// again, and each adopted refund whose money may have moved is read back once and named once.
TEST_F(RefundJournalTest, AnOlderTillsRefundFilesAreAdoptedOnceNoneLostOrDoubled)
{
    const auto plantOlder = [this](const checkout::RefundJournalEntry &entry, const std::string &fileOf) {
        fs::create_directories(refunds.OlderFileOf(fileOf).parent_path());
        core::WriteFileAtomically(refunds.OlderFileOf(fileOf), checkout::RefundJournal::EncodeOlderFile(entry));
    };
    struct Older
    {
        const char *OriginalNo;
        params::TMoneyStage Stage;
        double Amount;
        bool AlsoInJournal; //!< the stop came after the entry was written, before the file went
    };
    const Older olders[] = {
        {"O-1", params::TMoneyStage::InFlight, -18.80, false},
        {"O-2", params::TMoneyStage::Unknown, -3.30, false},
        {"O-3", params::TMoneyStage::Done, -7.00, true},
    };
    for (const Older &o : olders) {
        checkout::RefundJournalEntry entry;
        entry.OriginalOrderNo = o.OriginalNo;
        entry.RefundOrderNo = std::string("R") + o.OriginalNo;
        entry.Channels.push_back({"allpay", "微信支付", o.OriginalNo, std::string(o.OriginalNo) + "A", o.Amount, o.Stage});
        if (o.AlsoInJournal) {
            refunds.Write(entry);
            // the older file of the same refund holds an earlier step: the journal's is kept
            entry.Channels.at(0).Stage = params::TMoneyStage::InFlight;
        }
        plantOlder(entry, o.OriginalNo);
    }
    fs::create_directories(refunds.OlderFileOf("O-9").parent_path());
    core::WriteFileAtomically(refunds.OlderFileOf("O-9"), "{\"version\":1");

    EXPECT_EQ(refunds.AdoptOlderFiles(), (std::vector<std::string>{"O-1", "O-2"}));
    for (const Older &o : olders) {
        SCOPED_TRACE(o.OriginalNo);
        EXPECT_FALSE(fs::exists(refunds.OlderFileOf(o.OriginalNo)));
        const std::optional<checkout::RefundJournalEntry> read = refunds.Read(o.OriginalNo);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->Channels.size(), 1u);
        EXPECT_EQ(read->Channels[0].Stage, o.Stage);
        EXPECT_EQ(read->Channels[0].Amount, o.Amount);
        EXPECT_EQ(read->RefundOrderNo, std::string("R") + o.OriginalNo);
    }
    EXPECT_THROW(refunds.Read("O-9"), checkout::ERefundJournalUnreadable);
    EXPECT_EQ(refunds.UnreadableFiles(), std::vector<fs::path>{refunds.Folder() / "bad" / "O-9.refund"});
    EXPECT_FALSE(fs::exists(refunds.OlderFileOf("O-9").parent_path())) << "the older folder goes once empty";
    EXPECT_TRUE(refunds.AdoptOlderFiles().empty()) << "nothing is adopted twice";
    EXPECT_EQ(refunds.Entries().size(), 3u);

    // an older file left by a till stopped again before its first login: the login's one resolve
    // adopts it through the refunds' road and reads it back once, under its number
    checkout::RefundJournalEntry late;
    late.OriginalOrderNo = "O-4";
    late.Channels.push_back({"allpay", "支付宝", "O-4", "O-4A", -5.5, params::TMoneyStage::InFlight});
    plantOlder(late, "O-4");
    std::vector<std::string> asked;
    params::RegisterMoneyResolver(params::moneykind::kRefund,
                                  checkout::RefundResolver({}, {}, [&asked](const std::string &, const std::string &no) {
                                      asked.push_back(no);
                                      return services::TPeerOutcome::Unknown("回查失败");
                                  }));
    params::RegisterMoneyRoad(params::moneyroad::kRefunds, checkout::RefundsRoad(dir.Path()));
    const params::TMoneySummary summary = params::ResolveAllMoneyRoads(refunds.Journal(), nullptr);
    params::UnregisterMoneyRoad(params::moneyroad::kRefunds);
    params::UnregisterMoneyResolver(params::moneykind::kRefund);
    EXPECT_EQ(asked, (std::vector<std::string>{"O-1A", "O-2A", "O-4A"})) << "each once, the adopted one included";
    for (const char *named : {"单号[O-1A]金额[18.80]", "单号[O-2A]金额[3.30]", "单号[O-3]金额[7.00]（退款号[O-3A]）",
                              "单号[O-4A]金额[5.50]", "O-9.refund"})
        EXPECT_NE(summary.OpenText.find(named), std::string::npos) << named << " in: " << summary.OpenText;
    EXPECT_EQ(summary.Pending, 5) << summary.OpenText;
    EXPECT_EQ(refunds.Entries().size(), 4u);
}

// A refund whose read-back cannot tell (the payment service's appeal failing, or a peer that keeps
// nothing the till can ask) closed by a manager. Found refunded, his finding answers the
// read-back: the refund is held as given back (the original to be returned again to store it,
// never refunded twice), the finding kept on the entry through the refund's own writes and the
// entry no longer offered for a closing. Found not refunded, nothing is closed on his word (a
// refund is taken back by no one, and his word may be wrong): the finding is kept and the step
// stays unknown, for its read-back, or, where a peer keeps nothing the till can ask, for the
// refund opened again, which has the cashier check the peer's own records before anything is
// sent (such a step is his to find again meanwhile).
TEST_F(RefundJournalTest, AManagersFindingAnswersTheRefundsReadBackThatCannotTell)
{
    struct Case
    {
        const char *Name;
        const char *Channel;
        const char *Tender;
        params::EHandFinding Finding;
        params::EHandClosed Closed;
        params::TMoneyStage Left; //!< the step as the entry keeps it (Numbered: the entry gone)
        const char *Told;
    };
    const Case cases[] = {
        {"online, refunded", "allpay", "微信支付", params::EHandFinding::Moved, params::EHandClosed::FindingKept,
         params::TMoneyStage::Done, "原单[S-7]的微信支付退款[RF-7]金额[18.80]元已退回顾客，退款单未保存，请在【交易查询】中打开原单再次【退货】完成"},
        {"online, not refunded", "allpay", "微信支付", params::EHandFinding::NotMoved, params::EHandClosed::FindingKept,
         params::TMoneyStage::Unknown, params::kNotMovedWaitsForItsReadBackText},
        {"mall points, refunded", checkout::kMallPointsTender, checkout::kMallPointsTender, params::EHandFinding::Moved,
         params::EHandClosed::FindingKept, params::TMoneyStage::Done, "已退回顾客"},
        {"gold beans, not refunded", checkout::kGoldBeanTender, checkout::kGoldBeanTender,
         params::EHandFinding::NotMoved, params::EHandClosed::FindingKept, params::TMoneyStage::Unknown,
         "核对对方记录后完成"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        refunds.Remove("S-7");
        checkout::RefundJournalEntry entry;
        entry.OriginalOrderNo = "S-7";
        entry.RefundOrderNo = "R-7";
        entry.Channels.push_back({c.Channel, c.Tender, "PAY-7", "RF-7", -18.80, params::TMoneyStage::Unknown});
        refunds.Write(entry);
        int asked = 0;
        params::RegisterMoneyResolver(params::moneykind::kRefund,
                                      checkout::RefundResolver({}, {}, [&asked](const std::string &, const std::string &) {
                                          ++asked;
                                          return services::TPeerOutcome::Unknown("回查失败");
                                      }));
        const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(refunds.Journal());
        ASSERT_EQ(open.size(), 1u);
        std::string told;
        EXPECT_EQ(params::CloseMoneyOpByHand(refunds.Journal(), open.front().JournalFile, c.Finding, "店长王", &told),
                  c.Closed);
        EXPECT_NE(told.find(c.Told), std::string::npos) << told;
        const std::optional<checkout::RefundJournalEntry> kept = refunds.Read("S-7");
        if (c.Left == params::TMoneyStage::Numbered) {
            EXPECT_FALSE(kept) << "nothing went back: the original is as it was";
        } else {
            ASSERT_TRUE(kept);
            ASSERT_EQ(kept->Channels.size(), 1u);
            EXPECT_EQ(kept->Channels.front().Stage, c.Left);
            // (a step no call reads back is his to find again, once he checked the peer's records)
            EXPECT_EQ(params::HandClosableMoneyOps(refunds.Journal()).empty(),
                      c.Left == params::TMoneyStage::Done || checkout::RefundStepReadBackByItself(kept->Channels.front()))
                << "the refund a finding answered is offered for a closing again only where no call reads it back";
            // the refund's own write (the original opened again) keeps the finding on its entry
            refunds.Write(*kept);
            EXPECT_TRUE(params::HandFindingOf(params::TMoneyJournal::Read(refunds.FileOf("S-7"))));
            // the next login asks nothing more of a refund given back; one found not given back
            // stays unknown while nothing can tell (read back again where a call reads it back)
            const int before = asked;
            (void)params::ResolvePendingMoneyOps(refunds.Journal());
            if (c.Left == params::TMoneyStage::Done)
                EXPECT_EQ(asked, before);
            else if (checkout::RefundStepReadBackByItself(kept->Channels.front()))
                EXPECT_EQ(asked, before + 1);
            ASSERT_TRUE(refunds.Read("S-7"));
            EXPECT_EQ(refunds.Read("S-7")->Channels.front().Stage, c.Left);
        }
        params::UnregisterMoneyResolver(params::moneykind::kRefund);
    }
}

// A refund of two steps closed by a manager, each offered as its own line: his finding is of the
// step the chooser named and of no other. The step he was asked about is read back first: its own
// peer answering settles it, and nothing of his finding goes to the other step; a step he found
// given back is the only one held so, the one he left unchecked stays unknown and is offered alone;
// a step he found not given back keeps his finding and waits for its own read-back, never offered
// again, and the other is offered alone.
TEST_F(RefundJournalTest, AFindingIsGivenToTheStepItWasAskedOfAndToNoOther)
{
    struct Case
    {
        const char *Name;
        std::size_t Closes; //!< the line the manager answers
        params::EHandFinding Finding;
        bool FirstAnswersAtTheClosing; //!< the first step's peer answers once the closing's resolve runs
        params::EHandClosed Closed;
        params::TMoneyStage First, Second;
        const char *Told;    //!< in what he is told
        const char *NotTold; //!< never in it
    };
    const Case cases[] = {
        {"the second found given back, the first unchecked", 1, params::EHandFinding::Moved, false,
         params::EHandClosed::FindingKept, params::TMoneyStage::Unknown, params::TMoneyStage::Done,
         "支付宝退款[RF-8B]金额[8.80]元已退回顾客", "RF-8A"},
        {"the first answered by its own peer", 0, params::EHandFinding::Moved, true, params::EHandClosed::SettledByReadBack,
         params::TMoneyStage::Done, params::TMoneyStage::Unknown, "", "RF-8B"},
        {"the first found not given back, the second unchecked", 0, params::EHandFinding::NotMoved, false,
         params::EHandClosed::FindingKept, params::TMoneyStage::Unknown, params::TMoneyStage::Unknown,
         params::kNotMovedWaitsForItsReadBackText, "RF-8B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        refunds.Remove("S-8");
        checkout::RefundJournalEntry entry;
        entry.OriginalOrderNo = "S-8";
        entry.RefundOrderNo = "R-8";
        entry.Channels.push_back({"allpay", "微信支付", "PAY-8", "RF-8A", -10, params::TMoneyStage::Unknown});
        entry.Channels.push_back({"allpay", "支付宝", "PAY-8", "RF-8B", -8.80, params::TMoneyStage::Unknown});
        refunds.Write(entry);
        params::RegisterMoneyResolver(params::moneykind::kRefund,
                                      checkout::RefundResolver({}, {}, [&c](const std::string &, const std::string &no) {
                                          if (no == "RF-8A" && c.FirstAnswersAtTheClosing
                                              && services::TStandInAnswer::Living())
                                              return services::TPeerOutcome::Done({no, 10, {}});
                                          return services::TPeerOutcome::Unknown("回查失败");
                                      }));
        // each step a line of the one entry
        const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(refunds.Journal());
        ASSERT_EQ(open.size(), 2u);
        EXPECT_EQ(open.front().JournalFile, open.back().JournalFile);
        std::string told;
        EXPECT_EQ(params::CloseMoneyOpByHand(refunds.Journal(), open[c.Closes], c.Finding, "店长王", &told), c.Closed);
        EXPECT_NE(told.find(c.Told), std::string::npos) << told;
        EXPECT_EQ(told.find(c.NotTold), std::string::npos) << told;
        const std::optional<checkout::RefundJournalEntry> kept = refunds.Read("S-8");
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->Channels.size(), 2u);
        EXPECT_EQ(kept->Channels[0].Stage, c.First);
        EXPECT_EQ(kept->Channels[1].Stage, c.Second);
        // the step still unknown is offered by itself, and a later resolve gives it nothing of his
        // finding
        const std::vector<params::TOpenMoneyOp> left = params::HandClosableMoneyOps(refunds.Journal());
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left.front().DocumentNum, c.Second == params::TMoneyStage::Unknown ? "RF-8B" : "RF-8A");
        (void)params::ResolvePendingMoneyOps(refunds.Journal());
        ASSERT_TRUE(refunds.Read("S-8"));
        EXPECT_EQ(refunds.Read("S-8")->Channels[c.Second == params::TMoneyStage::Unknown ? 1 : 0].Stage,
                  params::TMoneyStage::Unknown);
        params::UnregisterMoneyResolver(params::moneykind::kRefund);
    }
}

// A refund given back whose refund order was never stored waits only for its original to be
// returned again: no finding changes that, so it is not offered for one, and the manager is told
// what finishes it.
TEST_F(RefundJournalTest, ARefundGivenBackIsNotOfferedForAFinding)
{
    checkout::RefundJournalEntry entry;
    entry.OriginalOrderNo = "S-9";
    entry.RefundOrderNo = "R-9";
    entry.Channels.push_back({"allpay", "微信支付", "PAY-9", "RF-9", -5.20, params::TMoneyStage::Done});
    refunds.Write(entry);
    EXPECT_TRUE(params::HandClosableMoneyOps(refunds.Journal()).empty());
    const std::vector<params::TOpenMoneyOp> open = params::OpenMoneyOps(refunds.Journal());
    ASSERT_EQ(open.size(), 1u);
    EXPECT_NE(open.front().NotForAFinding.find("【交易查询】"), std::string::npos);
    EXPECT_EQ(params::CloseMoneyOpByHand(refunds.Journal(), open.front(), params::EHandFinding::Moved, "店长王"),
              params::EHandClosed::NotOpen);
    EXPECT_TRUE(refunds.Read("S-9")) << "still owed: the refund order is stored by the return done again";
}

} // namespace refund_journal
} // namespace checkouttest
