// The refund journal: what a refund keeps of each channel before and after it is sent, read
// back whole or refused as broken, private to the till's user, and named by the recovery when
// a stored refund was cut short after its save.
#include "checkout/refund/RefundJournal.h"

#include "CheckoutFixture.h"
#include "checkout/settle/SettleRecovery.h"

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
    entry.Channels.push_back({"allpay", "微信支付", "PAY-1", "RF-1", -18.80, "sent"});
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
    EXPECT_EQ(step->State, "sent");
    EXPECT_EQ(read->Find("allpay", "微信支付", -18.00), nullptr);
    step->State = "done";
    read->Saved = true;
    refunds.Write(*read);
    EXPECT_EQ(refunds.Read("S-1")->Channels.at(0).State, "done");
    EXPECT_FALSE(refunds.Read("S-2"));

    // a broken file is refused, never taken for an empty refund
    std::ofstream(refunds.FileOf("S-3")) << "{\"version\":1,\"originalOrderNo\":\"S-3\"";
    EXPECT_THROW(refunds.Read("S-3"), checkout::ERefundJournalUnreadable);
    std::ofstream(refunds.FileOf("S-4")) << checkout::RefundJournal::Encode(entry).replace(
        checkout::RefundJournal::Encode(entry).find("\"sent\""), 6, "\"gone\"");
    EXPECT_THROW(refunds.Read("S-4"), checkout::ERefundJournalUnreadable);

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

} // namespace refund_journal
} // namespace checkouttest
