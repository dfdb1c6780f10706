// The behaviour every promotion kind shares, run once per kind: the single blank of empty list
// texts, which headers are valid, lines replaced by Update and stamped with their header, the
// book-wide delete, the last edit time, and the download store with its digest and rollback.
#include "PolicyKinds.h"

#include "localdb/LocalService.h"
#include "localdb/basedata/BranchResourceFBDao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace promotionstest {
namespace {

// Each kind K supplies the record, Dao and service types, the table and column names and the
// helpers used below, so one test body covers tables of different shapes. Helpers go through a
// Dao, through the service or straight to SQL, and they meet in the same database, which lets a
// test write by one path and check by another. Test bodies reach these members through "this->"
// because the base class depends on the type parameter.
template <class K>
class PolicyKindTest : public PromotionsTest
{
protected:
    using Record = typename K::Record;

    std::shared_ptr<typename K::Dao> Dao() { return K::Create(Session(), clock); }
    typename K::Service Service() { return typename K::Service(pool.get(), clock); }

    // Takes a mutable reference because the Dao writes the stored form back into the record, which
    // EmptyListTextsAndReadBack checks afterwards.
    void Insert(Record &record) { Dao()->Insert(record); }
    void Insert(std::unique_ptr<Record> record) { Insert(*record); }

    // Without a condition this counts the headers of all books, so tests also use it to see that
    // other books' rows survive.
    long long Headers(const std::string &where = "1 = 1") { return Count(K::Header, where); }
    long long LinesOf(const std::string &no)
    {
        return Count(K::Lines, std::string(K::No) + " = '" + no + "'");
    }
    // Reads the column by plain SQL, because the Dao's Read turns a stored single blank into an
    // empty text and would hide the difference. The cast leaves room for 40 characters.
    std::string Raw(const char *column, const std::string &no)
    {
        return Text("SELECT CAST(" + std::string(column) + " AS VARCHAR(40)) FROM " + K::Header +
                    " WHERE " + K::No + " = '" + no + "'");
    }

    //! The numbers FindValidPolicy gives for branch 7, in order.
    std::vector<std::string> ValidNumbers()
    {
        auto valid = Service().FindValidPolicy("1001", 7);
        std::vector<std::string> numbers;
        for (int i = 0; i < valid->Count(); ++i) {
            // K::Key is given a mutable record, so the number is taken from a clone and the result
            // list stays untouched. The cast is unchecked and relies on the clone being of this
            // kind's Record type.
            auto copy = valid->GetItems(i)->Clone();
            numbers.push_back(Number(static_cast<Record &>(*copy)));
        }
        return numbers;
    }
    static std::string Number(Record &record) { return localdb::TrimBlanks(K::Key(record)); }
    //! The book 1001's policy of the number (a kind whose key holds the tenant is read by both).
    std::unique_ptr<Record> ReadBack(const std::string &no)
    {
        // Chosen at compile time: if the Dao's Read accepts two arguments, the book goes first, as
        // in Read("1001", "E1"); otherwise the call is Read("E1"). The branch not taken is
        // discarded, so it need not compile for that kind.
        if constexpr (requires(typename K::Dao &dao) { dao.Read(no, no); })
            return Dao()->Read("1001", no);
        else
            return Dao()->Read(no);
    }

    //! Stores the policies as one download of the kind (digest kinds under the digest).
    void Download(const std::string &digest, std::vector<std::unique_ptr<Record>> policies)
    {
        if constexpr (K::Digest) {
            model::TSynchBasic data;
            data.SystemBookCode = "1001";
            data.BranchNum = 7;
            // This name followed by K::DigestSuffix is the resource name StoredDigest looks up, so
            // the two texts must stay equal.
            data.SynchBasicItemName = "促销";
            data.SynchBasicDigest = digest;
            for (auto &p : policies)
                K::AddTo(data, std::move(p));
            Service().Synchronize(&data);
        } else {
            typename K::Array list;
            for (auto &p : policies)
                list.Add(std::move(p));
            // The book is passed separately because an empty list has no policy to take it from,
            // and an empty download must still clear that book. The digest argument is unused for
            // these kinds.
            Service().Synchronize("1001", &list);
        }
    }
    std::string StoredDigest()
    {
        auto row = localdb::CoBranchResourceFBDao::Create(Session(), "Firebird")
                       ->Read("1001", 7, std::string("促销") + K::DigestSuffix);
        // The marker tells a missing row apart from a row that holds an empty digest.
        return row ? row->BranchResourceParam : "<none>";
    }
    std::vector<std::unique_ptr<Record>> Policies(std::initializer_list<const char *> numbers)
    {
        // Two lines per policy is what the LinesOf checks of the download tests count on. A
        // repeated number is kept, giving two headers with the same key.
        std::vector<std::unique_ptr<Record>> list;
        for (const char *no : numbers)
            list.push_back(K::Make(no, 2, "1001"));
        return list;
    }
};

using Kinds = ::testing::Types<PresentKind,
                               MoneyKind,
                               QuantityKind,
                               PointKind,
                               TimeslotKind,
                               PackageKind,
                               DiscountKind,
                               DiscountCodeKind>;
// Runs every TYPED_TEST below once for each listed kind; a kind added to the list must provide all
// the K members these tests use.
TYPED_TEST_SUITE(PolicyKindTest, Kinds);

TYPED_TEST(PolicyKindTest, EmptyListTextsAndReadBack)
{
    using K = TypeParam;
    auto policy = K::Make("E1", 1, "1001");
    K::AppliedText(*policy).clear();
    // The pointer is null for a kind that has no card type text.
    if (std::string *types = K::CardTypeText(*policy))
        types->clear();
    this->Insert(*policy);
    // Kinds with K::Blank store one blank for an empty text, the others store the empty text
    // itself.
    const std::string stored = K::Blank ? " " : "";
    EXPECT_EQ(K::AppliedText(*policy), stored) << "the caller's record keeps what was stored";
    if (K::Blank) {
        EXPECT_EQ(this->Raw(K::Applied, "E1"), " ");
    }
    if constexpr (K::CardType != nullptr) {
        EXPECT_EQ(*K::CardTypeText(*policy), " ");
        EXPECT_EQ(this->Raw(K::CardType, "E1"), " ");
    }

    // Insert left the stored form in the record. Without clearing it again, the check after Update
    // would pass on that leftover blank.
    K::AppliedText(*policy).clear();
    this->Dao()->Update(*policy);
    EXPECT_EQ(K::AppliedText(*policy), stored) << "Update applies the same rule";

    auto back = this->ReadBack("E1");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(K::AppliedText(*back), "");
    // Either no array or an empty one is accepted, since a blank column must not yield an entry.
    EXPECT_TRUE(!back->PeekAppliedBranchArray() || back->PeekAppliedBranchArray()->Count() == 0);
    if constexpr (K::CardType != nullptr) {
        EXPECT_EQ(*K::CardTypeText(*back), "");
        EXPECT_TRUE(!back->PeekCardTypeArray() || back->PeekCardTypeArray()->Count() == 0);
    }
    EXPECT_EQ(this->ReadBack("NONE"), nullptr);
}

TYPED_TEST(PolicyKindTest, ValidHeaders)
{
    using K = TypeParam;
    this->Insert(K::Make("V1", 1, "1001"));
    auto made = K::Make("S1", 1, "1001");
    K::SetValid(*made, false);
    this->Insert(*made);
    auto today = K::Make("T1", 1, "1001");
    // The three periods mark the edges: one ending on 30 June still counts, one ending on 29 June
    // does not, and one starting on 7 July is already returned.
    K::SetPeriod(*today, D(2024, 6, 1), D(2024, 6, 30));
    this->Insert(*today);
    auto yesterday = K::Make("Y1", 1, "1001");
    K::SetPeriod(*yesterday, D(2024, 6, 1), D(2024, 6, 29));
    this->Insert(*yesterday);
    auto nextWeek = K::Make("N1", 1, "1001");
    K::SetPeriod(*nextWeek, D(2024, 7, 7), D(2024, 7, 31));
    this->Insert(*nextWeek);
    this->Insert(K::Make("O1", 1, "2002")); // another book

    auto numbers = this->ValidNumbers();
    // Sorted first, so this test makes no demand on the order in which the service returns the
    // policies.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"N1", "T1", "V1"}));
}

TYPED_TEST(PolicyKindTest, UpdateReplacesLinesAndStampsThem)
{
    using K = TypeParam;
    this->Insert(K::Make("U1", 5, "1001"));
    this->Insert(K::Make("U2", 3, "1001"));
    ASSERT_EQ(this->LinesOf("U1"), 5);

    auto changed = K::Make("U1", 2, "1001");
    // The lines get a wrong number on purpose. If Update kept it, they would turn up under "?" and
    // the count for U1 would not be 2.
    K::MisnumberLines(*changed);
    this->Dao()->Update(*changed);
    EXPECT_EQ(this->LinesOf("U1"), 2);
    EXPECT_EQ(this->LinesOf("?"), 0) << "every line carries its header's number";
    EXPECT_EQ(this->LinesOf("U2"), 3) << "the other header's lines stay";
    EXPECT_EQ(K::LineCount(*this->ReadBack("U1")), 2);

    this->Dao()->Delete(*changed);
    EXPECT_EQ(this->LinesOf("U1"), 0);
    EXPECT_EQ(this->Headers(std::string(K::No) + " = 'U1'"), 0);
}

TYPED_TEST(PolicyKindTest, DeleteByBookLeavesOtherBooks)
{
    using K = TypeParam;
    this->Insert(K::Make("A1", 2, "1001"));
    this->Insert(K::Make("A2", 3, "1001"));
    this->Insert(K::Make("B1", 2, "2002"));
    // The surrounding blanks must be dropped before comparing, or no row of book 1001 would match.
    this->Dao()->DeleteByBook(" 1001 ");
    EXPECT_EQ(this->Headers(), 1);
    EXPECT_EQ(this->LinesOf("A1") + this->LinesOf("A2"), 0);
    EXPECT_EQ(this->LinesOf("B1"), 2);
}

TYPED_TEST(PolicyKindTest, LastEditTime)
{
    using K = TypeParam;
    auto policy = K::Make("L1", 1, "1001");
    K::LastEdit(*policy) = D(2024, 6, 20, 8, 30);
    this->Insert(*policy);
    auto back = this->ReadBack("L1");
    // For kinds with LastEditReadsZero the time comes back as zero even though it was set before
    // the insert.
    EXPECT_EQ(K::LastEdit(*back), K::LastEditReadsZero ? core::TDateTime() : D(2024, 6, 20, 8, 30));
    // The two excluded kinds are not asked for a maximum. For the rest it is the stored time, even
    // where reading the record gives zero, and a book without rows gives a zero time.
    if constexpr (!std::is_same_v<K, PointKind> && !std::is_same_v<K, DiscountCodeKind>) {
        EXPECT_EQ(K::MaxLastEdit(*this->Dao(), "1001"), D(2024, 6, 20, 8, 30));
        EXPECT_EQ(K::MaxLastEdit(*this->Dao(), "2002"), core::TDateTime());
    }
}

TYPED_TEST(PolicyKindTest, DownloadDigestAndEmptyList)
{
    using K = TypeParam;
    this->Download("A", this->Policies({"D1", "D2"}));
    EXPECT_EQ(this->Headers(), 2);
    EXPECT_EQ(this->LinesOf("D1"), 2);
    if constexpr (K::Digest) {
        EXPECT_EQ(this->StoredDigest(), "A");
        // D3 would replace D1 and D2 if the download ran, leaving one header; the count of 2 shows
        // that the equal digest stopped it.
        this->Download("A", this->Policies({"D3"}));
        EXPECT_EQ(this->Headers(), 2) << "an unchanged digest writes nothing";
    }
    // Inserted for another book just before the empty download, so three headers should shrink to
    // this one.
    this->Insert(K::Make("X1", 1, "2002"));
    this->Download("B", {});
    EXPECT_EQ(this->Headers(), 1) << "the book's rows go, another book's stay";
    EXPECT_EQ(this->LinesOf("D1"), 0);
    if constexpr (K::Digest) {
        EXPECT_EQ(this->StoredDigest(), "B");
    }
}

TYPED_TEST(PolicyKindTest, FailedDownloadKeepsOldRowsAndDigest)
{
    using K = TypeParam;
    // P0 is not part of the failing download, so it can be found afterwards only if the old rows
    // were kept or restored.
    this->Download("A", this->Policies({"P0"}));
    // the third header repeats the first one's number: its insert fails
    EXPECT_ANY_THROW(this->Download("B", this->Policies({"F1", "F2", "F1"})));
    EXPECT_EQ(this->Headers(), 1);
    EXPECT_EQ(this->Headers(std::string(K::No) + " = 'P0'"), 1);
    EXPECT_EQ(this->LinesOf("P0"), 2);
    // F1 and F2 precede the failing header, so their lines would remain if the work were not
    // undone as a whole.
    EXPECT_EQ(this->LinesOf("F1") + this->LinesOf("F2"), 0);
    if constexpr (K::Digest) {
        EXPECT_EQ(this->StoredDigest(), "A");
    }
}

} // namespace
} // namespace promotionstest
