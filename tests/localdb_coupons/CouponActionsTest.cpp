// The market actions, the customer coupon actions and the coupon-package sales on a real
// database: their tables, the valid actions of a branch, the digest-guarded downloads, and the
// sale of a package with its coupons in one transaction.
#include "CouponsTest.h"
#include "core/Exception.h"
#include "localdb/LocalService.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/coupons/CustCouponActionFBDao.h"
#include "localdb/coupons/CustCouponDepositFBDao.h"
#include "localdb/coupons/MarketActionFBDao.h"
#include "model/cards.h"
#include "model/settings.h"
#include "model/sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace couponstest {
namespace {

// The value is 2^40 + 7 = 1099511627783. Its low 32 bits are exactly 7, so code that narrows the
// id would look for action 7, which one of the tests checks by name.
constexpr std::int64_t kBigId = (std::int64_t(1) << 40) + 7;

//! A condition document naming the branches (none: no list at all).
std::string Condition(const std::vector<int> &branches, const std::string &payments = "现金")
{
    std::string text = "<?xml version=\"1.0\" encoding=\"GBK\"?><营销活动><action_money>100</action_money>"
                       "<apply_payment_types>" + payments + "</apply_payment_types>";
    // With no branches the `apply_branchs` element is left out altogether, which the valid-action
    // lookup takes as "applies everywhere". A branch number 0 inside the list has the same
    // meaning.
    if (!branches.empty()) {
        text += "<apply_branchs>";
        for (int b : branches)
            text += "<apply_branch><branch_num>" + std::to_string(b) + "</branch_num><branch_name>店" +
                    std::to_string(b) + "</branch_name></apply_branch>";
        text += "</apply_branchs>";
    }
    return text + "</营销活动>";
}

//! The applied-branch list of a customer coupon action.
std::string BranchList(const std::vector<int> &branches)
{
    // The tests express "no restriction" by passing an empty string to the action instead of
    // calling this with an empty vector, which would give a root element without entries.
    std::string text = "<?xml version=\"1.0\"?><AppliedBranchArray>";
    for (int b : branches)
        text += "<AppliedBranch><AppliedBranchNum>" + std::to_string(b) +
                "</AppliedBranchNum><AppliedBranchName>店</AppliedBranchName></AppliedBranch>";
    return text + "</AppliedBranchArray>";
}

class CouponActionsTest : public CouponsTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the inserts below need its database.
        CouponsTest::SetUp();
        // Both books get a branch with the same number 7, so rows of one book can't be kept apart
        // from the other's by branch number alone.
        for (const char *book : {"1001", "2002"}) {
            Exec(std::string("INSERT INTO system_book (system_book_code, book_name) VALUES ('") + book + "', '测试')");
            Exec(std::string("INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name, "
                             "branch_actived, branch_rdc) VALUES ('") +
                 book + "', 7, 'B7', '七店', -1, 0)");
        }
    }

    // Both action DAOs take the clock because they decide whether an action is still running. The
    // deposit DAO below needs none: its lookups go by book, branch, business day and shift.
    std::shared_ptr<localdb::IMarketActionDao> Actions()
    {
        return localdb::CoMarketActionDao::Create(Session(), "Firebird", clock);
    }
    std::shared_ptr<localdb::ICustCouponActionDao> CouponActions()
    {
        return localdb::CoCustCouponActionDao::Create(Session(), "Firebird", clock);
    }
    std::shared_ptr<localdb::ICustCouponDepositDao> Deposits()
    {
        return localdb::CoCustCouponDepositDao::Create(Session(), "Firebird");
    }

    //! An audited action of the kind, its last day the 31st of March, with `details` details.
    static std::unique_ptr<model::TMarketAction> MakeAction(const std::string &id,
                                                            const std::string &kind,
                                                            const std::string &condition,
                                                            int details = 2,
                                                            const std::string &book = "1001")
    {
        auto action = std::make_unique<model::TMarketAction>();
        action->ActionId = id;
        action->SystemBookCode = book;
        action->BranchNum = 7;
        action->ActionName = "活动" + id;
        action->ActionCreateTime = At("2024-02-01 10:00:00");
        action->ActionCreator = "管理员";
        action->ActionType = kind;
        action->ActionCondition = condition;
        // State 3 is the audited state, the one the valid-action lookups accept; the cases with
        // state 1 or 2 are refused.
        action->ActionStateCode = 3;
        action->ActionStateName = "制单|审核";
        action->ActionDateFrom = At("2024-02-01 00:00:00");
        // The last day is stored as its midnight, yet the action runs through that whole day, so
        // the date must be compared by day and not with the current time.
        action->ActionDateTo = At("2024-03-31 00:00:00");
        for (int n = 1; n <= details; ++n) {
            model::TMarketActionDetail *detail = action->GetMarketActionDetailArray()->Add();
            detail->ActionId = id;
            detail->MarketActionDetailNum = n;
            detail->MarketActionDetailAmount = n;
            detail->MarketActionDetailTypeCode = "DJ";
            detail->MarketActionDetailTypeName = "代金券";
            detail->MarketActionDetailValue = 10 * n;
            // Gives each detail its own id beyond 32 bits: 2^40 + 8 for the first detail, 2^40 + 9
            // for the second. A swapped or narrowed id is then noticed on reading.
            detail->CouponActionDetailId = kBigId + n;
        }
        return action;
    }

    //! An audited customer coupon action of the book ending on the 31st of March at 08:00.
    static std::unique_ptr<model::TCustCouponAction>
    MakeCouponAction(std::int64_t id, const std::string &branches = {}, int details = 2)
    {
        auto action = std::make_unique<model::TCustCouponAction>();
        action->ActionId = id;
        action->SystemBookCode = "1001";
        action->ActionName = "券包" + std::to_string(id);
        action->ActionCreateTime = At("2024-02-01 10:00:00");
        action->ActionCreator = "管理员";
        action->ActionAppliedBranch = branches;
        action->ActionStateCode = 3;
        action->ActionStateName = "制单|审核";
        // Unlike the market action, this end carries a time of day. A comparison by day must
        // ignore the 08:00.
        action->ActionDateTo = At("2024-03-31 08:00:00");
        action->ActionMoney = 50;
        for (int n = 1; n <= details; ++n) {
            model::TCustCouponActionDetail *detail = action->GetCustCouponActionDetails()->Add();
            detail->ActionId = id;
            detail->ActionDetailNum = n;
            detail->SystemBookCode = "1001";
            detail->ActionDetailAmount = 2;
            detail->ActionDetailTypeCode = "DJ";
            detail->ActionDetailValue = 5;
            // The flag is true on the first detail and false on the others, so the read tests a
            // stored true and not the default.
            detail->ActionDetailSelfBranch = n == 1;
            detail->CouponActionDetailId = kBigId;
        }
        return action;
    }

    //! A sale of a package in shift `shift` of the 1st of March at branch 7.
    static std::unique_ptr<model::TCustCouponDeposit> MakeDeposit(const std::string &id, int shift = 1)
    {
        // The tests override one key column at a time (shift, business day or branch) to place a
        // sale outside the shift they query.
        auto deposit = std::make_unique<model::TCustCouponDeposit>();
        deposit->DepositId = id;
        deposit->SystemBookCode = "1001";
        deposit->BranchNum = 7;
        deposit->ShiftTableNum = shift;
        deposit->ShiftTableBizday = "20240301";
        deposit->DepositCustNum = 88;
        deposit->DepositCardType = 1;
        deposit->DepositPrintedNum = "C0088";
        deposit->DepositType = "购券";
        deposit->DepositMoney = 50;
        deposit->DepositInvoice = 50;
        deposit->DepositDate = At("2024-03-01 09:30:00");
        deposit->DepositOperator = "张三";
        deposit->DepositPaymentType = 1;
        deposit->DepositPaymentTypeName = "现金";
        deposit->DepositPhysicalNum = "P0088";
        deposit->DepositCustName = "李四";
        deposit->DepositBranchName = "七店";
        // The tests that store sales insert no action with this id, so a sale can be stored
        // without its action being in the table.
        deposit->ActionId = kBigId;
        deposit->DepositActionName = "券包";
        return deposit;
    }

    // Sorted so that the row order of a query doesn't matter. Duplicates are kept, so an action
    // returned twice makes the comparison fail. Expected lists must be in ascending order too.
    static std::vector<std::string> Ids(const model::TMarketActionArray &actions)
    {
        std::vector<std::string> ids;
        for (int i = 0; i < actions.Count(); ++i)
            ids.push_back(actions.GetItems(i)->ActionId);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The ids sort as numbers here, so `kBigId` comes last, after 5 or 8; sorted as text it would
    // come first.
    static std::vector<std::int64_t> Ids(const model::TCustCouponActionArray &actions)
    {
        std::vector<std::int64_t> ids;
        for (int i = 0; i < actions.Count(); ++i)
            ids.push_back(actions.GetItems(i)->ActionId);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The item name decides under which name the digest is stored: 营销活动 leads to the row
    // 营销活动_DIGEST. A test for another kind of download has to change the name before
    // synchronizing.
    static std::unique_ptr<model::TSynchBasic> Download(const std::string &digest)
    {
        auto data = std::make_unique<model::TSynchBasic>();
        data->SystemBookCode = "1001";
        data->BranchNum = 7;
        data->SynchBasicItemName = "营销活动";
        data->SynchBasicDigest = digest;
        return data;
    }
    std::string StoredDigest(const std::string &name)
    {
        const long long rows = Scalar("SELECT COUNT(*) FROM branch_resource WHERE branch_resource_name = '" + name + "'");
        if (rows == 0)
            return "<none>";
        return Text("SELECT CAST(branch_resource_param AS VARCHAR(200)) FROM branch_resource WHERE "
                    "branch_resource_name = '" + name + "'");
    }
};

TEST_F(CouponActionsTest, ValidMarketActionsOfABranchByKindBranchesStateAndLastDay)
{
    struct Case
    {
        const char *Id;
        const char *Kind;
        std::string Condition;
        int State;
        const char *LastDay;
        // The result expected at branch 9 is written out by hand. Validity for the whole book is
        // worked out in the loop from state and last day, as branches play no part there.
        bool AtBranch9;
    };
    // M01 applies at 9 through its 0, M03 through having no list, and M04 by naming 9. M02 and M05
    // name other branches and drop out. M10 and M11 fail on their state alone.
    const Case cases[] = {
        {"M01", "POS消费赠券", Condition({5, 0}), 3, "2024-03-31", true},
        {"M02", "POS消费赠券", Condition({5, 7}), 3, "2024-03-31", false},
        {"M03", "POS消费赠券", Condition({}), 3, "2024-03-31", true},
        {"M04", "卡存款赠券", Condition({9}), 3, "2024-03-31", true},
        {"M05", "开卡赠券", Condition({3, 4}), 3, "2024-03-31", false},
        {"M06", "POS消费赠抽奖次数", Condition({5}), 3, "2024-03-31", true}, // a draw counts everywhere
        {"M07", "会员日活动", "not a document", 3, "2024-03-31", true},     // its condition is not read
        {"M08", "POS消费赠券", Condition({}), 3, "2024-02-29", false},      // ended yesterday
        {"M09", "POS消费赠券", Condition({}), 3, "2024-03-01", true},       // ends today
        {"M10", "POS消费赠券", Condition({}), 1, "2024-03-31", false},
        {"M11", "POS消费赠券", Condition({}), 2, "2024-03-31", false},
    };
    auto dao = Actions();
    std::vector<std::string> valid;
    std::vector<std::string> atBranch9;
    for (const Case &c : cases) {
        auto action = MakeAction(c.Id, c.Kind, c.Condition);
        action->ActionStateCode = c.State;
        // The temporary string lives until the end of the whole statement, so the pointer from
        // `c_str()` is still valid while `At` reads it.
        action->ActionDateTo = At((std::string(c.LastDay) + " 00:00:00").c_str());
        dao->Insert(*action);
        // Dates written as year-month-day compare as text in calendar order. With today at
        // 2024-03-01, M08 (2024-02-29) is left out and M09 (2024-03-01) is kept, so the book has
        // eight valid actions.
        if (c.State == 3 && std::string(c.LastDay) >= "2024-03-01")
            valid.push_back(c.Id);
        if (c.AtBranch9)
            atBranch9.push_back(c.Id);
    }
    // This action would be valid in every other respect, so its absence from the lists below shows
    // that the book is part of the query.
    dao->Insert(*MakeAction("X01", "POS消费赠券", Condition({}), 1, "2002"));

    // The book-wide lookup keeps M02 and M05, which branch 9 may not use. Both expected lists need
    // no sorting, because the cases stand in ascending id order.
    EXPECT_EQ(Ids(*dao->FindValidByBook("1001")), valid);
    EXPECT_EQ(Ids(*dao->FindValidByBranch("1001", 9)), atBranch9);
    // The service has to give the same selection as the DAO; what is checked further is that its
    // result comes complete with details and parsed conditions.
    auto effect = Service().FindEffectMarketAction("1001", 9);
    EXPECT_EQ(Ids(*effect), atBranch9);
    // the copies carry their details and conditions
    for (int i = 0; i < effect->Count(); ++i) {
        const model::TMarketAction &action = *effect->GetItems(i);
        EXPECT_EQ(action.PeekMarketActionDetailArray()->Count(), 2) << action.ActionId;
        if (action.ActionId == "M01") {
            // The 100 stands in the condition text alone, as `action_money`; the builder sets no
            // such field, so it proves that the text was parsed.
            EXPECT_DOUBLE_EQ(action.PeekPosActionParam()->ActionMoney, 100);
        }
        if (action.ActionId == "M07") {
            // For a kind whose condition is not read there is no parameter object at all. Callers
            // must check the pointer before using it.
            EXPECT_EQ(action.PeekPosActionParam(), nullptr);
        }
    }
}

TEST_F(CouponActionsTest, MarketActionColumnsConditionsAndDetailWrites)
{
    auto dao = Actions();
    // The payment types are one comma-separated text in the condition. Reading splits it into a
    // map with an entry per type, where key and value are the same word.
    auto action = MakeAction("M1", "POS消费赠券", Condition({0}, "现金,银联卡"), 3);
    action->ActionWeek = " 1,3 ";
    action->GetMarketActionDetailArray()->GetItems(2)->CouponActionDetailId = 0;
    dao->Insert(*action);
    // An empty condition is accepted for a gift kind too: it gives a null parameter object and not
    // a parse error, unlike a text that is present but broken.
    dao->Insert(*MakeAction("M2", "开卡赠券", "", 1));
    dao->Insert(*MakeAction("Z1", "POS消费赠券", Condition({}), 2, "2002"));

    auto read = dao->Read("M1");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ActionWeek, " 1,3 ") << "kept as it stands";
    EXPECT_EQ(read->ActionDateTo, At("2024-03-31 00:00:00"));
    const model::TObjectMapArray *maps = read->PeekPosActionParam()->PeekObjectMaps();
    ASSERT_NE(maps, nullptr);
    ASSERT_EQ(maps->Count(), 2);
    EXPECT_EQ(maps->GetItems(0)->Key, "现金");
    EXPECT_EQ(maps->GetItems(0)->Value, "现金");
    EXPECT_EQ(maps->GetItems(1)->Key, "银联卡");
    EXPECT_EQ(maps->GetItems(1)->Value, "银联卡");
    const model::TMarketActionDetailArray *details = read->PeekMarketActionDetailArray();
    ASSERT_EQ(details->Count(), 3);
    EXPECT_EQ(details->GetItems(0)->CouponActionDetailId, kBigId + 1);
    // The id is kept as text in this column, so the raw value is compared as a string of digits.
    // That is also why a value such as 'abc' can get in.
    EXPECT_EQ(Text("SELECT coupon_action_detail_id FROM market_action_detail WHERE action_id = 'M1' AND "
                   "market_action_detail_num = 1"),
              std::to_string(kBigId + 1));
    read = dao->Read("M2");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->PeekPosActionParam(), nullptr) << "an empty condition is no conditions";

    // NULL flags and numbers written by another writer read false and 0; a detail id that is no
    // number reads 0
    Exec("UPDATE market_action SET only_use_once = NULL, only_card_use = NULL WHERE action_id = 'M1'");
    // Changes all three details of M1, including the first one, which held 2^40 + 8 before. The
    // zero read below is therefore the result of the conversion and not an old value.
    Exec("UPDATE market_action_detail SET market_action_detail_value_min = NULL, market_action_detail_self = NULL, "
         "coupon_action_detail_id = 'abc' WHERE action_id = 'M1'");
    read = dao->Read("M1");
    EXPECT_FALSE(read->OnlyUseOnce);
    EXPECT_FALSE(read->OnlyCardUse);
    EXPECT_EQ(read->PeekMarketActionDetailArray()->GetItems(0)->MarketActionDetailValueMin, 0);
    EXPECT_FALSE(read->PeekMarketActionDetailArray()->GetItems(0)->MarketActionDetailSelfBranch);
    EXPECT_EQ(read->PeekMarketActionDetailArray()->GetItems(0)->CouponActionDetailId, 0);

    // an update from three details to two leaves the two
    action->GetMarketActionDetailArray()->Delete(2);
    action->GetMarketActionDetailArray()->GetItems(1)->MarketActionDetailAmount = 9;
    action->ActionName = "改名";
    // The update has to remove detail rows that are no longer in the object. If it only wrote the
    // two it has, the third would stay and the count would be 3.
    dao->Update(*action);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM market_action_detail WHERE action_id = 'M1'"), 2);
    read = dao->Read("M1");
    EXPECT_EQ(read->ActionName, "改名");
    EXPECT_EQ(read->PeekMarketActionDetailArray()->GetItems(1)->MarketActionDetailAmount, 9);

    // the book's actions go with their details; another book's stay
    dao->DeleteByBook("1001");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM market_action"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM market_action_detail"), 2);
    EXPECT_TRUE(dao->Exists("Z1"));
    dao->Delete(*dao->Read("Z1"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM market_action_detail"), 0);
    EXPECT_EQ(dao->FindAll()->Count(), 0);
}

TEST_F(CouponActionsTest, AnUnreadableGiftConditionFailsTheReadNamingTheAction)
{
    auto dao = Actions();
    dao->Insert(*MakeAction("OK1", "POS消费赠券", Condition({})));
    // `action_money` is never closed, so the text is not well-formed XML. It is stored without
    // complaint; the error appears when the row is read.
    dao->Insert(*MakeAction("BAD7", "卡存款赠券", "<营销活动><action_money>1</营销活动>"));
    try {
        // One broken condition fails the whole lookup, although OK1 in the same book is fine. The
        // action id in the message is what lets someone find the row.
        dao->FindValidByBook("1001");
        FAIL() << "an unreadable condition must fail the read";
    } catch (const core::Exception &error) {
        EXPECT_NE(error.Text().find("BAD7"), std::string::npos) << error.Text();
    }
    // an empty number in a condition fails with the conversion text
    Exec("UPDATE market_action SET action_condition = '<r><most_count></most_count></r>' WHERE action_id = 'BAD7'");
    try {
        Service().FindEffectMarketAction("1001", 7);
        FAIL() << "an empty number must fail the read";
    } catch (const core::Exception &error) {
        // The message has to carry both the conversion text and the action id, so whoever adds the
        // id must keep the original text.
        EXPECT_NE(error.Text().find("'' is not a valid integer value"), std::string::npos) << error.Text();
        EXPECT_NE(error.Text().find("BAD7"), std::string::npos) << error.Text();
    }
    // the same text on a kind whose condition is not read is no failure
    Exec("UPDATE market_action SET action_type = '其他活动' WHERE action_id = 'BAD7'");
    EXPECT_EQ(Ids(*dao->FindValidByBranch("1001", 7)), (std::vector<std::string>{"BAD7", "OK1"}));
}

TEST_F(CouponActionsTest, MarketActionDownloadsAreGuardedByTheirDigest)
{
    auto service = Service();
    // an empty digest when there is no digest row: nothing is written
    auto empty = Download("");
    empty->GetMarketActionList()->Add(MakeAction("E1", "POS消费赠券", Condition({})));
    service.SynchronizeMarketAction(empty.get());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM market_action"), 0);
    EXPECT_EQ(StoredDigest("营销活动_DIGEST"), "<none>");

    // OLD is put in through the DAO, so no digest is recorded for it. The first download with a
    // digest is then treated as new and replaces it.
    Actions()->Insert(*MakeAction("OLD", "POS消费赠券", Condition({})));
    Actions()->Insert(*MakeAction("Z1", "POS消费赠券", Condition({}), 1, "2002"));
    auto three = Download("D1");
    for (const char *id : {"N1", "N2", "N3"})
        three->GetMarketActionList()->Add(MakeAction(id, "POS消费赠券", Condition({7})));
    service.SynchronizeMarketAction(three.get());
    EXPECT_NE(LogText().find("开始保存营销活动：3"), std::string::npos);
    EXPECT_EQ(Ids(*Actions()->FindValidByBook("1001")), (std::vector<std::string>{"N1", "N2", "N3"}));
    // Three actions with two details each give 6. `STARTING WITH` is Firebird's prefix test and
    // leaves out the detail of Z1.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM market_action_detail WHERE action_id STARTING WITH 'N'"), 6);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM market_action_detail WHERE action_id = 'OLD'"), 0);
    EXPECT_TRUE(Actions()->Exists("Z1")) << "another book's actions stay";
    EXPECT_EQ(StoredDigest("营销活动_DIGEST"), "D1");

    // the stored digest again: nothing changes and nothing is logged
    const std::string logBefore = LogText();
    auto same = Download("D1");
    // The list differs from the stored one, but the digest is the same. S1 must not appear,
    // because the lists themselves are not compared.
    same->GetMarketActionList()->Add(MakeAction("S1", "POS消费赠券", Condition({})));
    service.SynchronizeMarketAction(same.get());
    EXPECT_EQ(LogText(), logBefore);
    EXPECT_FALSE(Actions()->Exists("S1"));

    // a failure while the digest is written keeps the old actions and the old digest
    Exec("CREATE EXCEPTION digest_refused 'digest refused'");
    // The trigger refuses inserts as well as updates, so it hits the digest write either way. It
    // stays in force for the rest of the test, where no digest could be stored any more.
    Exec("CREATE TRIGGER refuse_digest FOR branch_resource BEFORE INSERT OR UPDATE AS BEGIN "
         "EXCEPTION digest_refused; END");
    auto failing = Download("D2");
    failing->GetMarketActionList()->Add(MakeAction("F1", "POS消费赠券", Condition({})));
    // By replacing the actions and writing the digest in one transaction, the service loses F1 and
    // brings N1 to N3 back when the digest write fails. Committing the actions first would leave
    // new rows under the old digest.
    EXPECT_ANY_THROW(service.SynchronizeMarketAction(failing.get()));
    EXPECT_EQ(Ids(*Actions()->FindValidByBook("1001")), (std::vector<std::string>{"N1", "N2", "N3"}));
    EXPECT_EQ(StoredDigest("营销活动_DIGEST"), "D1");
}

TEST_F(CouponActionsTest, CustomerCouponActionsByTheirWholeId)
{
    auto dao = CouponActions();
    dao->Insert(*MakeCouponAction(kBigId, "", 2));
    dao->Insert(*MakeCouponAction(8, BranchList({7}), 1));
    // The action id is a text column as well, hence the quoted '8'. The stored digits must be
    // those of the full 64-bit number.
    EXPECT_EQ(Text("SELECT action_id FROM cust_coupon_action WHERE action_id <> '8'"), std::to_string(kBigId));

    auto read = dao->Read(kBigId);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ActionId, kBigId);
    // Null stands for "no restriction". Code that uses the applied branches must treat it as all
    // branches, not as none.
    EXPECT_EQ(read->PeekAppliedBranchArray(), nullptr) << "an empty list reads empty";
    EXPECT_EQ(read->PeekCardTypeArray(), nullptr);
    ASSERT_EQ(read->PeekCustCouponActionDetails()->Count(), 2);
    EXPECT_EQ(read->PeekCustCouponActionDetails()->GetItems(0)->ActionId, kBigId);
    EXPECT_EQ(read->PeekCustCouponActionDetails()->GetItems(0)->CouponActionDetailId, kBigId);
    EXPECT_TRUE(read->PeekCustCouponActionDetails()->GetItems(0)->ActionDetailSelfBranch);
    EXPECT_TRUE(dao->Exists(kBigId));
    EXPECT_FALSE(dao->Exists(7)) << "the low 32 bits alone are another id";
    // Unlike the market action DAO, `FindAll` here gives a container with `size()`, not an array
    // object with `Count()`.
    EXPECT_EQ(dao->FindAll().size(), 2u);

    // a NULL own-branch flag and a NULL detail id read false and 0
    Exec("UPDATE cust_coupon_action_detail SET action_detail_self_branch = NULL, coupon_action_detail_id = NULL");
    read = dao->Read(kBigId);
    EXPECT_FALSE(read->PeekCustCouponActionDetails()->GetItems(0)->ActionDetailSelfBranch);
    EXPECT_EQ(read->PeekCustCouponActionDetails()->GetItems(0)->CouponActionDetailId, 0);

    // an update writes the action only; its package stays as it was
    auto changed = MakeCouponAction(kBigId, BranchList({3}), 0);
    changed->ActionName = "新券包";
    // The card type's code comes from an attribute and its name from a child element. The blanks
    // round the name are in the text, so "金卡" below shows that it is trimmed.
    changed->ActionCardType = "<r><消费卡类型 编号=\"2\"><名称> 金卡 </名称></消费卡类型></r>";
    dao->Update(*changed);
    read = dao->Read(kBigId);
    EXPECT_EQ(read->ActionName, "新券包");
    EXPECT_EQ(read->PeekAppliedBranchArray()->GetItems(0)->AppliedBranchNum, 3);
    ASSERT_NE(read->PeekCardTypeArray(), nullptr);
    EXPECT_EQ(read->PeekCardTypeArray()->GetItems(0)->CardTypeCode, 2);
    EXPECT_EQ(read->PeekCardTypeArray()->GetItems(0)->CardTypeName, "金卡");
    EXPECT_EQ(read->PeekCustCouponActionDetails()->Count(), 2);

    // a delete takes the package with it, so the same action can be stored again
    dao->Delete(*read);
    EXPECT_FALSE(dao->Exists(kBigId));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM cust_coupon_action_detail WHERE action_id = '" + std::to_string(kBigId) + "'"),
              0);
    EXPECT_TRUE(dao->Exists(8));
    // Action 8 was stored with one detail, which must survive the deletion of the other action's
    // package.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM cust_coupon_action_detail WHERE action_id = '8'"), 1);
    dao->Insert(*MakeCouponAction(kBigId, "", 2));
    EXPECT_EQ(dao->Read(kBigId)->PeekCustCouponActionDetails()->Count(), 2);

    // an unreadable list fails the read, naming the action
    Exec("UPDATE cust_coupon_action SET action_applied_branch = '<AppliedBranchArray>' WHERE action_id = '8'");
    try {
        dao->Read(8);
        FAIL() << "an unreadable list must fail the read";
    } catch (const core::Exception &error) {
        EXPECT_NE(error.Text().find("action_applied_branch of 8"), std::string::npos) << error.Text();
    }
}

TEST_F(CouponActionsTest, ValidCustomerCouponActionsOfABranch)
{
    struct Case
    {
        // The id is 64 bits wide so that a case can use `kBigId`, which would not fit an `int`.
        std::int64_t Id;
        std::string Branches;
        int State;
        const char *End;
        bool AtBranch9;
    };
    // Action 2 applies everywhere by its 0, 3 names branch 9, and 4 names two others. Action 6
    // ended one second before today began, and 7 fails on its state.
    const Case cases[] = {
        {1, "", 3, "2024-03-31 08:00:00", true},
        {2, BranchList({0}), 3, "2024-03-31 08:00:00", true},
        {3, BranchList({5, 9}), 3, "2024-03-31 08:00:00", true},
        {4, BranchList({3, 4}), 3, "2024-03-31 08:00:00", false},
        {kBigId, "", 3, "2024-03-01 08:00:00", true}, // ends today at eight, before now: still valid
        {6, "", 3, "2024-02-29 23:59:59", false},
        {7, "", 1, "2024-03-31 08:00:00", false},
    };
    auto dao = CouponActions();
    std::vector<std::int64_t> valid;
    std::vector<std::int64_t> atBranch9;
    for (const Case &c : cases) {
        auto action = MakeCouponAction(c.Id, c.Branches, 1);
        action->ActionStateCode = c.State;
        action->ActionDateTo = At(c.End);
        dao->Insert(*action);
        // The texts differ in length, but the comparison still works: "2024-03-01 08:00:00" is
        // greater than its own prefix "2024-03-01", while "2024-02-29 23:59:59" is smaller.
        if (c.State == 3 && std::string(c.End) >= "2024-03-01")
            valid.push_back(c.Id);
        if (c.AtBranch9)
            atBranch9.push_back(c.Id);
    }
    // Sorting is needed here because `kBigId` stands between 4 and 6 in the cases, while `Ids`
    // returns it last.
    std::sort(valid.begin(), valid.end());
    std::sort(atBranch9.begin(), atBranch9.end());
    EXPECT_EQ(Ids(*dao->FindValidByBook("1001")), valid);
    EXPECT_EQ(Ids(*Service().FindValidCouponAction("1001", 9)), atBranch9);
    // A book without any actions gives an empty array, not null, so the call can be chained
    // directly.
    EXPECT_EQ(Service().FindValidCouponAction("2002", 9)->Count(), 0);
}

TEST_F(CouponActionsTest, CouponActionDownloadsAreGuardedByTheirDigestWithoutALogLine)
{
    auto service = Service();
    // Action 99 is valid and belongs to the book but not to the download, so it has to disappear
    // with its two details when the download is stored.
    CouponActions()->Insert(*MakeCouponAction(99));
    auto data = Download("C1");
    // Replaces the market action name set by the helper. The digest is therefore kept in a row of
    // its own, and the two downloads don't block each other.
    data->SynchBasicItemName = "售券活动";
    data->GetCustCouponActionList()->Add(MakeCouponAction(kBigId, BranchList({7}), 2));
    data->GetCustCouponActionList()->Add(MakeCouponAction(5, "", 1));
    const std::string logBefore = LogText();
    service.SynchronizeCouponAction(data.get());
    EXPECT_EQ(LogText(), logBefore);
    EXPECT_EQ(Ids(*CouponActions()->FindValidByBook("1001")), (std::vector<std::int64_t>{5, kBigId}));
    // Two details for `kBigId` and one for action 5. Details left over from action 99 would raise
    // the number to 5.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM cust_coupon_action_detail"), 3);
    EXPECT_EQ(StoredDigest("售券活动_DIGEST"), "C1");

    // The download object is still complete after the call, so the service has not taken the
    // actions out of it. Removing action 5 under the same digest must not remove it from the
    // table.
    data->GetCustCouponActionList()->Delete(1);
    service.SynchronizeCouponAction(data.get());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM cust_coupon_action"), 2) << "the same digest writes nothing";
}

TEST_F(CouponActionsTest, CouponDepositsColumnsAndShifts)
{
    auto dao = Deposits();
    // The blanks belong to the key: the id is written and read back exactly as given, while other
    // texts of the sale are trimmed at some point.
    auto deposit = MakeDeposit(" D-1 ");
    deposit->ChannelName = "  小程序 ";
    deposit->DepositPhone = " 13800000000 ";
    deposit->DepositMemo = " 备注 ";
    dao->Insert(*deposit);
    // The next three sales each differ from the first in one key column: shift 2, business day 2
    // March, and branch 8. The lookup for shift 1 must leave out all of them.
    dao->Insert(*MakeDeposit("D-2", 2));
    auto otherDay = MakeDeposit("D-3");
    otherDay->ShiftTableBizday = "20240302";
    dao->Insert(*otherDay);
    auto otherBranch = MakeDeposit("D-4");
    otherBranch->BranchNum = 8;
    dao->Insert(*otherBranch);

    EXPECT_EQ(Text("SELECT deposit_id FROM cust_coupon_deposit WHERE shift_table_num = 1 AND branch_num = 7 AND "
                   "shift_table_bizday = '20240301'"),
              " D-1 ");
    // Phone and memo are treated differently on writing: the phone goes into the table with its
    // blanks, the memo is trimmed first. SQL that searches by phone must allow for that.
    EXPECT_EQ(Text("SELECT deposit_phone FROM cust_coupon_deposit WHERE deposit_id = ' D-1 '"), " 13800000000 ");
    EXPECT_EQ(Text("SELECT deposit_memo FROM cust_coupon_deposit WHERE deposit_id = ' D-1 '"), "备注");

    auto shift1 = Service().FindCouponDeposit("1001", 7, "20240301", 1);
    ASSERT_EQ(shift1->Count(), 1);
    const model::TCustCouponDeposit &read = *shift1->GetItems(0);
    EXPECT_EQ(read.DepositId, " D-1 ");
    EXPECT_EQ(read.ChannelName, "小程序");
    // The phone loses its blanks on reading, so the object read back is not identical to the one
    // that was stored.
    EXPECT_EQ(read.DepositPhone, "13800000000");
    EXPECT_EQ(read.ActionId, kBigId);
    EXPECT_EQ(read.DepositDate, At("2024-03-01 09:30:00"));
    EXPECT_DOUBLE_EQ(read.DepositMoney, 50);
    EXPECT_EQ(Service().FindCouponDeposit("1001", 7, "20240301", 2)->Count(), 1);
    EXPECT_EQ(Service().FindCouponDeposit("1001", 7, "20240301", 3)->Count(), 0);
    EXPECT_EQ(Service().FindCouponDeposit("2002", 7, "20240301", 1)->Count(), 0);
    EXPECT_EQ(dao->FindAll().size(), 4u);
    // D-2 already exists, and an insert does not overwrite it. Saving a sale twice under one id
    // ends in an exception, not in a second row.
    EXPECT_ANY_THROW(dao->Insert(*MakeDeposit("D-2"))) << "a deposit id is stored once";
}

TEST_F(CouponActionsTest, APackageSaleStoresTheDepositAndItsCouponsTogether)
{
    // Puts S-7 into the ticket store so that the sale has a stored number to mark as used. S-8 is
    // not put there by this test, and the sale goes through all the same.
    StoreNumber("S-7", "2024-02-01 00:00:00");
    auto deposit = MakeDeposit("D-1");
    model::TTicketSend *send = deposit->GetTicketSend();
    // The issue from `MakeIssue` is a temporary that is gone after this statement, so `Assign` has
    // to copy its values into the issue the deposit already owns.
    send->Assign(MakeIssue().get());
    send->GetTicketSendDetailList()->Add(MakeCoupon("", "S-7"));
    send->GetTicketSendDetailList()->Add(MakeCoupon("", "S-8"));
    auto saved = Service().SaveCustCouponDeposit(deposit.get());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM cust_coupon_deposit"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_send"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_send_detail"), 2);
    // The number is marked as used by the same sale. Were that left to a separate step, a sold
    // coupon number could be handed out again.
    EXPECT_EQ(Scalar("SELECT used_flag FROM ticket_store WHERE ticket_print_num = 'S-7'"), 1);
    // The key is created while saving and returned through the saved object, so callers must take
    // it from there.
    const std::string fid = saved->GetTicketSend()->TicketSendFid;
    EXPECT_EQ(fid.size(), 32u);
    EXPECT_EQ(Text("SELECT ticket_send_fid FROM ticket_send"), fid);
    // The new key must also reach the coupons, which were added before it existed; index 1 is the
    // second of them.
    EXPECT_EQ(saved->GetTicketSend()->GetTicketSendDetailList()->GetItems(1)->TicketSendFid, fid);

    // the second coupon's code is no UTF-8 text, which the database refuses: neither the sale
    // nor its issue stays
    auto failing = MakeDeposit("D-2");
    failing->GetTicketSend()->Assign(MakeIssue().get());
    // This valid coupon comes before the bad one, so the sale, its issue and a first coupon are at
    // stake when the second is refused.
    failing->GetTicketSend()->GetTicketSendDetailList()->Add(MakeCoupon("", "OK-1"));
    // The bytes FF and FE never occur in UTF-8. The text passes through the program as a plain
    // `std::string` and is refused by the database.
    failing->GetTicketSend()->GetTicketSendDetailList()->Add(MakeCoupon("", "9\xff\xfe"));
    EXPECT_ANY_THROW(Service().SaveCustCouponDeposit(failing.get()));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM cust_coupon_deposit"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_send"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_send_detail"), 2);

    // a sale without coupons stores its empty issue under a new key
    auto bare = Service().SaveCustCouponDeposit(MakeDeposit("D-3").get());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM cust_coupon_deposit"), 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_send"), 2);
    const std::string bareFid = bare->GetTicketSend()->TicketSendFid;
    EXPECT_EQ(bareFid.size(), 32u);
    // Each sale gets a new issue key even when it has no coupons, so the two issue rows can't
    // collide.
    EXPECT_NE(bareFid, fid);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_send WHERE ticket_send_fid = '" + bareFid + "'"), 1);
}

} // namespace
} // namespace couponstest
