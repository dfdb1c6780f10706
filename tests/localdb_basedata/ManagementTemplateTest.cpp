// The business-scope templates and their download: logged detail batches, one transaction for
// templates, details and digest, 64-bit template numbers, and the read operations.
#include "BaseDataTest.h"

#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/basedata/LocalManagementTemplateService.h"
#include "localdb/basedata/ManagementTemplateFBDao.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using basedatatest::BaseDataTest;

// Details get consecutive item numbers from 1000, so three details are 1000, 1001 and 1002. Item
// and template number together form the detail key, which keeps the rows distinct unless a test
// alters one. The edit time is fixed because a later test expects exactly this value from
// GetLastEditTime.
std::unique_ptr<model::TManagementTemplate> MakeTemplate(std::int64_t num, int details, const std::string &book = "1001")
{
    auto t = std::make_unique<model::TManagementTemplate>();
    t->ManagementTemplateNum = num;
    t->SystemBookCode = book;
    t->ManagementTemplateName = "范围" + std::to_string(num);
    t->ManagementTemplateLastEditTime = core::EncodeDateTime(2024, 3, 1, 9, 0, 0, 0);
    for (int i = 0; i < details; ++i) {
        model::TManagementTemplateDetail *d = t->GetManagementTemplateDetailArray()->Add();
        d->ItemNum = 1000 + i;
        d->ManagementTemplateNum = num;
    }
    return t;
}

// Counts occurrences that do not overlap by resuming the search behind each hit. The searched text
// must not be empty: the position would then never advance and the loop would not end.
std::size_t ScopeLogCount(const std::string &text, const std::string &what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Service() builds a new object for each call, so the results of one run reach the next through
// the database alone. Details() and Templates() count whole tables across all books, which lets
// them reveal rows left behind by an earlier download.
class ManagementTemplateTest : public BaseDataTest
{
protected:
    localdb::TLocalManagementTemplateService Service()
    {
        return localdb::TLocalManagementTemplateService(pool.get());
    }
    std::unique_ptr<model::TSynchBasic> Scope(const std::string &digest)
    {
        return Download("商品经营范围", digest);
    }
    std::string Digest()
    {
        auto row = localdb::TBranchResourceFBDao(Session(), "Firebird").Read("1001", 7, "商品经营范围_DIGEST");
        return row ? row->BranchResourceParam : "<none>";
    }
    long long Details() { return Scalar("SELECT COUNT(*) FROM management_template_detail"); }
    long long Templates() { return Scalar("SELECT COUNT(*) FROM management_template"); }
};

// A batch holds up to 10001 details. With 10001 there is a single batch; with 10002 the last
// detail goes into a second batch of size 1.
TEST_F(ManagementTemplateTest, DetailsAreWrittenInLoggedBatches)
{
    struct Case
    {
        int details;
        std::vector<int> batches;
    };
    const Case cases[] = {{10001, {10001}}, {10002, {10001, 1}}};
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.details);
        // The digest must differ per round, or the second download would be skipped as unchanged.
        // Both rounds send template 5, so the second replaces the first and the table holds 10002
        // details, not the sum of both.
        auto set = Scope("D" + std::to_string(++round));
        set->GetManagementTemplateList()->Add(MakeTemplate(5, c.details));
        // The log keeps growing during the test; cutting off the text present before the run
        // leaves the lines of this round.
        const std::string before = LogText();
        Service().Synchronize(set.get());
        const std::string log = LogText().substr(before.size());
        EXPECT_EQ(Details(), c.details);
        EXPECT_EQ(ScopeLogCount(log, "开始保存经营范围明细:"), c.batches.size());
        EXPECT_EQ(ScopeLogCount(log, "完成保存经营范围明细:"), c.batches.size());
        for (int size : c.batches)
            EXPECT_GE(ScopeLogCount(log, "完成保存经营范围明细:" + std::to_string(size)), 1u) << size;
        EXPECT_EQ(ScopeLogCount(log, "开始保存经营商品范围明细:范围5"), 1u);
        // The closing line of a template carries the size of its last batch, not the total: 10001
        // in the first round and 1 in the second.
        EXPECT_EQ(ScopeLogCount(log, "完成保存经营商品范围明细:范围5; " + std::to_string(c.batches.back())), 1u);
    }
}

TEST_F(ManagementTemplateTest, AFailingDetailLeavesTemplatesDetailsAndDigestAsTheyWere)
{
    auto first = Scope("D1");
    first->GetManagementTemplateList()->Add(MakeTemplate(1, 3));
    Service().Synchronize(first.get());

    // the 10,004th detail repeats the first one's key
    auto failing = Scope("D2");
    auto big = MakeTemplate(2, 10004);
    // Index 10003 lies beyond the first 10001 details, so the collision with item 1000 comes in
    // the second batch, when a full batch has already been sent. Template 3 precedes it in the
    // list as well, and none of this may remain.
    big->GetManagementTemplateDetailArray()->GetItems(10003)->ItemNum = 1000;
    failing->GetManagementTemplateList()->Add(MakeTemplate(3, 2));
    failing->GetManagementTemplateList()->Add(std::move(big));
    EXPECT_ANY_THROW(Service().Synchronize(failing.get()));

    EXPECT_EQ(Templates(), 1);
    EXPECT_EQ(Scalar("SELECT management_template_num FROM management_template"), 1);
    EXPECT_EQ(Details(), 3);
    EXPECT_EQ(Digest(), "D1");
}

TEST_F(ManagementTemplateTest, TemplateNumbersAre64Bit)
{
    auto dao = localdb::CoManagementTemplateDao::Create(Session(), "Firebird");
    // The value is 2 to the power of 32 plus 2. If a number were cut to 32 bits anywhere on its
    // way to the database or back, both templates would share the key 2 and one would overwrite
    // the other.
    const std::int64_t high = 4294967298LL; // shares its low 32 bits with 2
    dao->Insert(*MakeTemplate(high, 0));
    dao->Insert(*MakeTemplate(2, 0));
    auto changed = MakeTemplate(high, 0);
    changed->ManagementTemplateName = "高位";
    dao->SaveOrUpdate(*changed);
    // Saved after the renamed high template and with its usual name, so a mix-up of the two keys
    // would show in the names read below.
    dao->SaveOrUpdate(*MakeTemplate(2, 0));
    EXPECT_EQ(Templates(), 2);
    EXPECT_EQ(dao->Read(high)->ManagementTemplateName, "高位");
    EXPECT_EQ(dao->Read(2)->ManagementTemplateName, "范围2");
    EXPECT_FALSE(dao->Exists(4294967297LL));

    auto details = localdb::CoManagementTemplateDetailDao::Create(Session(), "Firebird");
    model::TManagementTemplateDetail d;
    d.ItemNum = 8;
    d.ManagementTemplateNum = high;
    details->Insert(d);
    EXPECT_TRUE(details->Exists(8, high));
    EXPECT_FALSE(details->Exists(8, 2));
    // The detail was inserted for the high number, so reading template 2 must not pick it up.
    EXPECT_EQ(dao->Read(high)->PeekManagementTemplateDetailArray()->Count(), 1);
    EXPECT_EQ(dao->Read(2)->PeekManagementTemplateDetailArray()->Count(), 0);
}

TEST_F(ManagementTemplateTest, AnEmptyListEmptiesTheBooksTemplatesAndEveryDetail)
{
    auto templates = localdb::CoManagementTemplateDao::Create(Session(), "Firebird");
    auto details = localdb::CoManagementTemplateDetailDao::Create(Session(), "Firebird");
    templates->Insert(*MakeTemplate(1, 0));
    // Template 9 belongs to another book. After the empty list it is still there, but its detail
    // is gone: templates are removed by book, details from the whole table.
    templates->Insert(*MakeTemplate(9, 0, "2002"));
    for (std::int64_t num : {1, 9}) {
        model::TManagementTemplateDetail d;
        d.ItemNum = 5;
        d.ManagementTemplateNum = num;
        details->Insert(d);
    }
    // an empty digest without a row writes nothing
    Service().Synchronize(Scope("").get());
    EXPECT_EQ(Templates(), 2);

    Service().Synchronize(Scope("E1").get());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM management_template WHERE system_book_code = '1001'"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM management_template WHERE system_book_code = '2002'"), 1);
    EXPECT_EQ(Details(), 0); // another book's details too
    EXPECT_EQ(Digest(), "E1");
}

TEST_F(ManagementTemplateTest, ReadsEditTimeAndTheDetailRules)
{
    auto set = Scope("D1");
    set->GetManagementTemplateList()->Add(MakeTemplate(1, 2));
    set->GetManagementTemplateList()->Add(MakeTemplate(4, 1));
    Service().Synchronize(set.get());

    // every detail row whatever the arguments
    EXPECT_EQ(Service().ReadDetails("1001", "1").get()->Count(), 3);
    EXPECT_EQ(Service().ReadDetails("x", "").get()->Count(), 3);
    auto one = Service().Read(4);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->PeekManagementTemplateDetailArray()->Count(), 1);
    EXPECT_EQ(Service().Read(77), nullptr);

    auto templates = localdb::CoManagementTemplateDao::Create(Session(), "Firebird");
    EXPECT_EQ(templates->GetLastEditTime("1001"), core::EncodeDateTime(2024, 3, 1, 9, 0, 0, 0));
    // A book without templates gives a time of value 0 and no error.
    EXPECT_EQ(templates->GetLastEditTime("3003").Value(), 0);
    EXPECT_EQ(templates->FindAll().size(), 2u);

    // both columns are the key: Update changes nothing, SaveOrUpdate of an existing detail neither
    auto details = localdb::CoManagementTemplateDetailDao::Create(Session(), "Firebird");
    model::TManagementTemplateDetail d;
    // Item 1000 of template 1 is the first detail MakeTemplate created, so this key is already
    // stored. Update has no column left to change and reports 0 rows, and SaveOrUpdate must not
    // add a second row, so the count stays at 3.
    d.ItemNum = 1000;
    d.ManagementTemplateNum = 1;
    EXPECT_EQ(details->Update(d), 0);
    details->SaveOrUpdate(d);
    EXPECT_EQ(Details(), 3);
    EXPECT_EQ(localdb::CoManagementTemplateDao::Create(Session(), "MSSQL"), nullptr);
    EXPECT_EQ(localdb::CoManagementTemplateDetailDao::Create(Session(), "MSSQL"), nullptr);

    try {
        Service().FindBySystemBook("1001");
        ADD_FAILURE() << "FindBySystemBook was taken";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "TLocalManagementTemplateService接口尚未实现！");
    }
}

} // namespace
