// The settlement and refund journals as the login reads them from a disk that may hold damaged
// or planted files: a number in a file never names a file outside its folder, a figure no till
// wrote makes the file unreadable (and named) instead of a cast, and the orders come back with
// every character they were written with, older tills' GBK files included.
#include "CheckoutFixture.h"
#include "checkout/refund/RefundJournal.h"
#include "core/Base64.h"
#include "model/sales.h"
#include "model/runtime/CloneOf.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TROStreamSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace checkouttest {
namespace journal_fuzz {

namespace fs = std::filesystem;
using checkout::JournalStage;
using checkout::SettleJournal;
using checkout::SettleJournalEntry;

class JournalFuzzTest : public CheckoutTest
{
protected:
    //! The program folder three levels down, so that "../../../x" stays inside the test's folder.
    fs::path Program() const { return dir.Path() / "a" / "b" / "c" / "prog"; }
    //! Where "../../../<name>" lands when a number is taken for a file name.
    fs::path Escaped(const std::string &name) const { return dir.Path() / "a" / "b" / name; }

    SettleJournalEntry Entry(const std::string &orderNo, const std::string &memo = {})
    {
        SettleJournalEntry entry;
        entry.OrderNo = orderNo;
        entry.Order = MakeOrder({{100, 10}});
        entry.Order->OrderNo = orderNo;
        entry.Order->OrderMemo = memo;
        Pay(*entry.Order, "现金", 10);
        return entry;
    }

    static void Plant(const fs::path &file, const std::string &text)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
};

// The login writes an entry back under the number the file holds: a planted number reaches
// no folder but the journal's own, and the file is put aside and named.
TEST_F(JournalFuzzTest, ANumberInAFileNeverNamesAFileOutsideItsJournal)
{
    const SettleJournal planted(Program());
    // a sale the database refuses, so that phase A writes its entry back as failed
    Exec("CREATE EXCEPTION test_fuzz_refused 'refused by the test'");
    Exec("CREATE TRIGGER test_fuzz_refuse FOR pos_order BEFORE INSERT OR UPDATE AS BEGIN "
         "IF (NEW.order_no STARTING WITH '..') THEN EXCEPTION test_fuzz_refused; END");
    Plant(planted.Folder() / "P-1.settle", SettleJournal::Encode(Entry("../../../x")));
    // a refund step of unknown outcome that the read-back finds done, written back by the login
    checkout::RefundJournalEntry refund;
    refund.OriginalOrderNo = "../../../y";
    refund.Channels.push_back({"微信支付", "微信支付", "PAY-1", "RF-1", -5, params::TMoneyStage::Unknown});
    Plant(Program() / "RefundJournal" / "P-2.refund", checkout::RefundJournal::EncodeOlderFile(refund));

    EXPECT_EQ(planted.FileOf("../../../x").parent_path(), planted.Folder());
    const checkout::RefundJournal plantedRefunds(Program());
    EXPECT_EQ(plantedRefunds.FileOf("../../../y").parent_path(), plantedRefunds.Folder());
    EXPECT_EQ(plantedRefunds.OlderFileOf("../../../y").parent_path(), Program() / "RefundJournal");

    checkout::SettleRecovery recovery(planted, orders, pool.get());
    recovery.UseRefundReadBack([](const std::string &, const std::string &) { return services::TPeerOutcome::Done({}); });
    recovery.RunPhaseA();
    prompt.Expect(testsupport::PromptKind::Message); // the settle file put aside
    prompt.Expect(testsupport::PromptKind::Message); // the refund file that cannot be read
    recovery.RunPhaseB(CommitParts());
    EXPECT_TRUE(prompt.AllAnswered());
    for (const char *name : {"x.settle", "y.refund"})
        EXPECT_FALSE(fs::exists(Escaped(name))) << name;
    EXPECT_TRUE(fs::exists(planted.Folder() / "bad" / "P-1.settle.named"));
    bool named = false;
    for (const auto &shown : prompt.Shown())
        named = named || shown.text.find("P-2.refund") != std::string::npos;
    EXPECT_TRUE(named) << "the unreadable refund journal file is named at the login";
    EXPECT_EQ(Orders(), 0);
}

// Every figure and name a file holds is checked as it is read: a damaged one makes the file
// unreadable, never an out-of-range conversion or a number taken on trust.
TEST_F(JournalFuzzTest, AFigureNoTillWroteMakesTheJournalFileUnreadable)
{
    SettleJournalEntry terminal = Entry("T-1");
    terminal.Stage = JournalStage::Terminal;
    terminal.TerminalPayType = "银联";
    terminal.ChargedLines.push_back({"银行卡", 10, "000001"});
    terminal.UnansweredLines.push_back({0, "银行卡", 10, "LOG-1"});
    terminal.PartnerCharges.push_back({"餐卡", "REF-1", 10, "PL-1", false});
    const std::string whole = SettleJournal::Encode(terminal);
    ASSERT_NO_THROW(SettleJournal::Decode(whole));
    const std::size_t end = whole.find('\n');
    struct Case
    {
        const char *List;
        const char *Key;
        const char *Value;
    };
    const Case settleCases[] = {
        {"unanswered", "index", "1e300"},  {"unanswered", "index", "-1"},     {"unanswered", "index", "true"},
        {"unanswered", "index", "2.5"},    {"unanswered", "amount", "1e300"}, {"charged", "amount", "-1e300"},
        {"partner", "amount", "1e300"},    {"charged", "amount", "\"10\""},
    };
    for (const Case &c : settleCases) {
        services::TJsonValue header = services::TJsonValue::parse(whole.substr(0, end));
        header[c.List][0][c.Key] = services::TJsonValue::parse(c.Value);
        EXPECT_THROW(SettleJournal::Decode(header.dump() + whole.substr(end)), checkout::EJournalUnreadable)
            << c.List << "." << c.Key << " = " << c.Value;
    }
    // a file whose name is not its order's
    Plant(journal.Folder() / "OTHER.settle", whole);
    EXPECT_THROW(SettleJournal::Read(journal.Folder() / "OTHER.settle"), checkout::EJournalUnreadable);

    checkout::RefundJournal refunds(dir.Path());
    checkout::RefundJournalEntry refund;
    refund.OriginalOrderNo = "S-1";
    refund.Channels.push_back({"微信支付", "微信支付", "PAY-1", "RF-1", -5, params::TMoneyStage::InFlight});
    const nlohmann::json good = nlohmann::json::parse(checkout::RefundJournal::EncodeOlderFile(refund));
    for (const char *value : {"1e300", "-1e300", "\"5\""}) {
        nlohmann::json bad = good;
        bad["channels"][0]["amount"] = nlohmann::json::parse(value);
        EXPECT_THROW(checkout::RefundJournal::DecodeOlderFile(bad.dump()), checkout::ERefundJournalUnreadable) << value;
    }
    // the same figures in the money journal's own entry
    for (const double amount : {1e300, -1e300, std::nan("")}) {
        params::TMoneyEntry entry = checkout::RefundJournal::ToMoneyEntry(refund);
        entry.RecordAs<model::TRefundStep>(1)->RefundAmount = amount;
        refunds.Journal().Write(entry);
        EXPECT_THROW(refunds.Read("S-1"), checkout::ERefundJournalUnreadable) << amount;
    }
    refunds.Remove("S-1");
    // a file holding another original is not that original's journal
    Plant(refunds.OlderFileOf("S-2"), good.dump());
    EXPECT_THROW(refunds.Read("S-2"), checkout::ERefundJournalUnreadable);
    EXPECT_TRUE(refunds.Entries().empty());
    EXPECT_EQ(refunds.UnreadableFiles(), std::vector<fs::path>{refunds.Folder() / "bad" / "S-2.refund"});
}

// The journals keep an order's texts in UTF-8: a character GBK cannot hold comes back whole
// after a recovery; the GBK files an older till left are still read as written.
TEST_F(JournalFuzzTest, AnOrderComesBackWithEveryCharacterAndOlderGbkFilesStillRead)
{
    const std::string memo = "顾客𠮷野家😀";
    journal.Write(Entry("U-1", memo));
    EXPECT_EQ(SettleJournal::Read(journal.FileOf("U-1")).Order->OrderMemo, memo);

    // a refund's original kept for the steps after its save
    const std::unique_ptr<model::TPosOrder> original = model::CloneOf(*Entry("U-2", memo).Order);
    checkout::RefundJournal refunds(dir.Path());
    checkout::RefundJournalEntry refund;
    refund.OriginalOrderNo = "U-2";
    refund.Saved = true;
    refund.Original = core::EncodeBase64Str(checkout::JournalOrderBytes(*original));
    refunds.Write(refund);
    const std::optional<checkout::RefundJournalEntry> read = refunds.Read("U-2");
    ASSERT_TRUE(read);
    EXPECT_EQ(checkout::JournalOrderFromBytes(core::Base64DecodeStr(read->Original), read->Utf8Orders)->OrderMemo,
              memo);

    // an older till's files: GBK texts and no mark
    const std::unique_ptr<model::TPosOrder> older = model::CloneOf(*Entry("G-1", "备注").Order);
    model::TROBinaryMemoryStream stream;
    model::TROStreamSerializer(stream).WriteRecordValue("PosOrder", older.get(), older->ClassInfo(), -1);
    const std::string gbk = core::EncodeBase64Str(stream.Bytes());
    SettleJournalEntry entry = Entry("G-1");
    const std::string text = SettleJournal::Encode(entry);
    services::TJsonValue header = services::TJsonValue::parse(text.substr(0, text.find('\n')));
    header.erase(checkout::kJournalTextsKey);
    Plant(journal.FileOf("G-1"), header.dump() + "\n" + gbk + "\n");
    EXPECT_EQ(SettleJournal::Read(journal.FileOf("G-1")).Order->OrderMemo, "备注");

    nlohmann::json oldRefund = nlohmann::json::parse(checkout::RefundJournal::EncodeOlderFile(refund));
    oldRefund.erase("texts");
    oldRefund["originalOrderNo"] = "G-2";
    oldRefund["original"] = gbk;
    Plant(refunds.OlderFileOf("G-2"), oldRefund.dump());
    const std::optional<checkout::RefundJournalEntry> kept = refunds.Read("G-2");
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->Utf8Orders);
    EXPECT_EQ(checkout::JournalOrderFromBytes(core::Base64DecodeStr(kept->Original), kept->Utf8Orders)->OrderMemo,
              "备注");
    // written back (a read-back's mark), it stays an older file
    refunds.Write(*kept);
    EXPECT_FALSE(refunds.Read("G-2")->Utf8Orders);
}

} // namespace journal_fuzz
} // namespace checkouttest
