// The settlement and refund journals as the login reads them from a disk that may hold damaged
// or planted files: a number in a file never names a file outside its folder, a figure no till
// wrote makes the file unreadable (and named) instead of a cast, and the orders come back with
// every character they were written with, older tills' GBK files included.
#include "CheckoutFixture.h"
#include "checkout/refund/RefundJournal.h"
#include "checkout/settle/SettleRecovery.h"
#include "params/money/MoneyJournal.h"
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

    //! A file of an older till's journal ("SettleJournal/<OrderNo>.settle"): its header line (the
    //! entry's details and a version) and the order in Base64 (`order`; the entry's own, in UTF-8,
    //! when empty).
    static std::string OlderFile(const SettleJournalEntry &entry, std::string order = {})
    {
        const std::string text = SettleJournal::Encode(entry);
        const std::size_t end = text.find('\n');
        services::TJsonValue header = services::TJsonValue::parse(text.substr(0, end)).at("details");
        header["version"] = 1;
        if (order.empty())
            order = text.substr(end + 1, text.size() - end - 2); // the entry's bytes: its order
        else
            header.erase(checkout::kJournalTextsKey); // an older till's GBK texts carry no mark
        return header.dump() + "\n" + order + "\n";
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
    Plant(planted.FileOf("P-1"), SettleJournal::Encode(Entry("../../../x")));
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
    EXPECT_TRUE(fs::exists(planted.SubFolder("bad") / (planted.FileOf("P-1").filename().string() + ".named")));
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
        header["details"][c.List][0][c.Key] = services::TJsonValue::parse(c.Value);
        EXPECT_THROW(SettleJournal::Decode(header.dump() + whole.substr(end)), checkout::EJournalUnreadable)
            << c.List << "." << c.Key << " = " << c.Value;
    }
    // a file whose name is not its order's
    Plant(journal.FileOf("OTHER"), whole);
    EXPECT_THROW(SettleJournal::Read(journal.FileOf("OTHER")), checkout::EJournalUnreadable);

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
    Plant(dir.Path() / "SettleJournal" / "G-1.settle", OlderFile(Entry("G-1"), gbk));
    const SettleJournal upgraded(dir.Path());
    EXPECT_EQ(SettleJournal::Read(upgraded.FileOf("G-1")).Order->OrderMemo, "备注");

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

// A till upgraded with sales in its older journal: each file becomes one entry of the money
// journal, once (a start stopped after the entry was written only deletes the older file), an
// unreadable one is put aside and named, and the recovery then stores each sale once.
TEST_F(JournalFuzzTest, AnOlderTillsSettleFilesAreTakenInOnce)
{
    const fs::path older = dir.Path() / "SettleJournal";
    SettleJournalEntry intent = Entry("A-1", "顾客😀");
    SettleJournalEntry terminal = Entry("B-1");
    terminal.Stage = JournalStage::Terminal;
    terminal.TerminalPayType = "银联";
    terminal.ChargedLines.push_back({"银行卡", 10, "000001"});
    // taken in already by a start stopped before it deleted the older file: the entry is newer
    SettleJournalEntry taken = Entry("C-1");
    taken.Printed = true;
    journal.Write(taken);
    taken.Printed = false;
    Plant(older / "A-1.settle", OlderFile(intent));
    Plant(older / "B-1.settle", OlderFile(terminal));
    Plant(older / "C-1.settle", OlderFile(taken));
    Plant(older / "D-1.settle", "{\"version\":1}\n");
    Plant(older / "OTHER.settle", OlderFile(Entry("E-1")));
    Plant(older / ".F-1.settle.ab12Cd", "{");
    Plant(older / "bad" / "Z-1.settle.named", "named at an earlier login");

    const SettleJournal upgraded(dir.Path());
    EXPECT_FALSE(fs::exists(older));
    const std::vector<fs::path> expected = {upgraded.FileOf("A-1"), upgraded.FileOf("B-1"), upgraded.FileOf("C-1")};
    EXPECT_EQ(upgraded.Files(), expected);
    EXPECT_EQ(SettleJournal::Read(upgraded.FileOf("A-1")).Order->OrderMemo, "顾客😀");
    const SettleJournalEntry charged = SettleJournal::Read(upgraded.FileOf("B-1"));
    EXPECT_EQ(charged.Stage, JournalStage::Terminal);
    ASSERT_EQ(charged.ChargedLines.size(), 1u);
    EXPECT_EQ(charged.ChargedLines[0].TraceNo, "000001");
    EXPECT_TRUE(SettleJournal::Read(upgraded.FileOf("C-1")).Printed) << "the entry written is kept";
    for (const char *aside : {"D-1.settle", "OTHER.settle", "Z-1.settle.named"})
        EXPECT_TRUE(fs::exists(upgraded.SubFolder("bad") / aside)) << aside;
    // the money journal's own view: the settle entries are the settlement road's, not a card's
    const params::TMoneyEntry money = params::TMoneyJournal::Read(upgraded.FileOf("B-1"));
    EXPECT_EQ(money.Kind, params::moneykind::kSettle);
    EXPECT_EQ(money.Stage, params::TMoneyStage::Done);
    EXPECT_EQ(money.Peer, "terminal");
    EXPECT_TRUE(params::TMoneyJournal(dir.Path()).Files().empty());

    checkout::SettleRecovery recovery(upgraded, orders, pool.get());
    recovery.RunPhaseA();
    EXPECT_EQ(Orders(), 2) << "the two sales under way, each stored once";
    prompt.Expect(testsupport::PromptKind::Message); // D-1 put aside
    prompt.Expect(testsupport::PromptKind::Message); // OTHER put aside
    prompt.ExpectMessage("单据[A-1]已调整为已收款。");
    prompt.Expect(testsupport::PromptKind::ConfirmThreeAnswers).Answer(2); // the charged sale: later
    prompt.ExpectMessage("单据[C-1]已调整为已收款。");
    recovery.RunPhaseB(CommitParts());
    EXPECT_TRUE(prompt.AllAnswered());

    // a second start takes in nothing again and stores nothing again
    const SettleJournal again(dir.Path());
    EXPECT_EQ(again.Files(), std::vector<fs::path>{again.FileOf("B-1")});
    checkout::SettleRecovery(again, orders, pool.get()).RunPhaseA();
    EXPECT_EQ(Orders(), 2);
}

} // namespace journal_fuzz
} // namespace checkouttest
