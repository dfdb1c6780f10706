// Stock-check orders on the business server over real HTTP against the tenant server: the
// document and line forms, the search, the read, a counted line, the save, and the document
// lock with its release; failures raise the translated text.
#include "TenantFixture.h"
#include "core/Exception.h"
#include "core/TDateTime.h"
#include "services/json/logistics/CheckOrderJson.h"
#include "services/retail/BizJsonRpcService.h"

#include <gmock/gmock.h>
#include <map>
#include <gtest/gtest.h>

namespace services {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
using shell::THostServices;
using ::testing::HasSubstr;
namespace forms = services::json;

// Two helpers build stock-check documents as JSON, and the fixture stores the same two orders in
// the tenant server before each of its tests. The service then finds, reads, changes, audits and
// locks them, and the tests compare its typed results with the parameters of the last request.
// Changes stay in the server for the rest of a test, so later steps build on earlier ones. The
// test of the JSON forms alone needs no server and runs without the fixture.
json Line(int num, int item, double qty)
{
    return {{"checkOrderFid", "PD-1"},        {"checkOrderDetailNum", num}, {"itemNum", item},
            {"checkOrderDetailQty", qty},     {"checkOrderDetailUseQty", qty},
            {"checkOrderDetailUseRate", 1.0}, {"checkOrderDetailItemName", "商品" + std::to_string(item)}};
}

json Order(const std::string &fid, int branch, int storehouse)
{
    return {{"checkOrderFid", fid},
            {"systemBookCode", rpc::testing::kBook},
            {"branchNum", branch},
            {"storehouseNum", storehouse},
            {"state", {{"stateCode", 1}, {"stateName", "制单"}}},
            {"checkOrderDetails", {{"list", json::array({Line(1, 11, 2), Line(2, 12, 0)})}}}};
}

class CheckOrderRpcTest : public rpc::testing::TenantFixture
{
protected:
    CheckOrderRpcTest() : biz(CoBizJsonRpcService::Create(*host))
    {
        // The orders differ in branch, 7 and 8, so a search for branch 7 that ignored the branch
        // would return two orders instead of one.
        tenant().SetDataSet("checkOrders", json::array({Order("PD-1", 7, 3), Order("PD-9", 8, 5)}));
    }

    fakecenter::TenantState &tenant() { return server.Tenant(rpc::testing::kBook); }

    // The caller owns the new user, as SetAppUser needs when it takes the pointer over. The code
    // follows from the number, 6 giving "c6", and no password is set.
    static std::unique_ptr<model::TAppUser> NewUser(int num, const std::string &name)
    {
        auto user = std::make_unique<model::TAppUser>();
        user->BookCode = rpc::testing::kBook;
        user->AppUserNum = num;
        user->AppUserCode = "c" + std::to_string(num);
        user->AppUserName = name;
        return user;
    }
    // Returns a shared user that lives until the program ends, so the reference can be kept
    // freely. The number alone is the key: a second call with the same number and another name
    // still returns the user with the first name.
    static const model::TAppUser &User(int num, const std::string &name)
    {
        static std::map<int, std::unique_ptr<model::TAppUser>> users;
        // Indexing the map inserts a null pointer for a number not seen before, and that null is
        // the sign to create the user.
        auto &slot = users[num];
        if (!slot)
            slot = NewUser(num, name);
        return *slot;
    }

    std::unique_ptr<IBizJsonRpcService> biz;
};

TEST(CheckOrderJsonTest, KeysLeftOutOrWrittenAsTheFormsSay)
{
    model::TCheckOrderDetail line;
    // A line whose order number is blank leaves the key out, while a document with the same blanks
    // keeps the key with an empty text, as the cases below show.
    line.CheckOrderFid = "   ";
    line.ItemNum = 11;
    TJsonValue written = forms::TCheckOrderDetailJson::ToJson(line, true);
    EXPECT_FALSE(written.contains("checkOrderFid"));
    EXPECT_FALSE(written.contains("checkOrderDetailNum"));
    EXPECT_EQ(written["javaClass"], "com.tarvik.module.inventory.export.dto.CheckOrderDetailDTO");
    // Blanks on both sides are cut when the line is written, so " PD-1 " goes out as "PD-1".
    line.CheckOrderFid = " PD-1 ";
    line.CheckOrderDetailNum = 4;
    written = forms::TCheckOrderDetailJson::ToJson(line, false);
    EXPECT_EQ(written["checkOrderFid"], "PD-1");
    EXPECT_EQ(written["checkOrderDetailNum"], 4);

    struct Case
    {
        std::string fid;
        bool keyed;
        std::string text;
    };
    // Whether the key appears depends on the raw text, its value on the trimmed one: "" gives no
    // key, three blanks give a key with "", and "PD-2 " gives "PD-2".
    for (const Case &c : {Case{"", false, ""}, Case{"   ", true, ""}, Case{"PD-2 ", true, "PD-2"}}) {
        model::TCheckOrder order;
        order.CheckOrderFid = c.fid;
        const TJsonValue doc = forms::TCheckOrderJson::ToJson(order, true);
        ASSERT_EQ(doc.contains("checkOrderFid"), c.keyed) << "[" << c.fid << "]";
        if (c.keyed) {
            EXPECT_EQ(doc["checkOrderFid"], c.text);
        }
        // Without a user the key is missing altogether rather than null, whereas the state is
        // written with its class name even though none was set on the order.
        EXPECT_FALSE(doc.contains("appUser"));
        EXPECT_EQ(doc["state"]["javaClass"], "com.tarvik.module.origin.export.State");
    }

    model::TCheckOrder order;
    order.CheckOrderFid = "PD-3";
    auto user = std::make_unique<model::TAppUser>();
    user->AppUserNum = 6;
    // The blank at the end is deliberate: the last editor is copied from this name untrimmed,
    // unlike the order number.
    user->AppUserName = "张三 ";
    user->AppUserPassword = "secret";
    // The order takes ownership here, so the local pointer is empty afterwards and must not be
    // used again.
    order.SetAppUser(std::move(user));
    order.GetCheckOrderDetailList()->Add()->ItemNum = 11;
    const TJsonValue doc = forms::TCheckOrderJson::ToJson(order, true);
    EXPECT_EQ(doc["checkOrderLastEditor"], "张三 ");
    EXPECT_EQ(doc["appUser"]["appUserNum"], 6);
    // Searching the whole written text finds the password under any key and at any depth, not just
    // in the user object.
    EXPECT_EQ(doc.dump().find("secret"), std::string::npos);
    const auto back = forms::TCheckOrderJson::FromJson(&doc);
    ASSERT_NE(back, nullptr);
    // Reading is not the mirror of writing: the lines come back but the user does not, so code
    // that needs the user must set it again.
    EXPECT_EQ(back->PeekAppUser(), nullptr);
    ASSERT_EQ(back->GetCheckOrderDetailList()->Count(), 1);
    EXPECT_EQ(back->GetCheckOrderDetailList()->GetItems(0)->ItemNum, 11);
}

TEST_F(CheckOrderRpcTest, TheBranchOrdersAreFoundAndReadWithTheirLines)
{
    // TDateTime counts in days, so to - 5.0 is 2024-02-29 09:30:00.
    const core::TDateTime to = core::StrToDateTime("2024-03-05 09:30:00");
    auto found = biz->FindCheckOrders(rpc::testing::kBook, 7, to - 5.0, to);
    ASSERT_EQ(found->Count(), 1);
    EXPECT_EQ(found->GetItems(0)->CheckOrderFid, "PD-1");
    EXPECT_EQ(found->GetItems(0)->StorehouseNum, 3);
    const json params = json::parse(LastParams("BizJsonRPC.findCheckOrders"));
    // The call takes four arguments but sends six parameters; the closing 0 and false are added by
    // the client.
    ASSERT_EQ(params.size(), 6u);
    EXPECT_EQ(params[0], rpc::testing::kBook);
    EXPECT_EQ(params[1], 7);
    EXPECT_EQ(params[4], 0);
    EXPECT_EQ(params[5], false);
    EXPECT_EQ(Caller(THostServices::Caller::Sync).ReadTimeout(), 30000);

    auto order = biz->ReadCheckOrder(rpc::testing::kBook, "PD-1");
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(order->GetCheckOrderDetailList()->Count(), 2);
    EXPECT_DOUBLE_EQ(order->GetCheckOrderDetailList()->GetItems(0)->CheckOrderDetailQty, 2);
    EXPECT_EQ(order->PeekCheckOrderState()->Code, 1);
    // An unknown number is an ordinary answer, a null pointer, and does not raise.
    EXPECT_EQ(biz->ReadCheckOrder(rpc::testing::kBook, "PD-404"), nullptr);

    // With null in place of the orders the search still has to return an empty list, so callers
    // can count it without a null test.
    tenant().SetDataSet("checkOrders", nullptr);
    EXPECT_EQ(biz->FindCheckOrders(rpc::testing::kBook, 7, to - 5.0, to)->Count(), 0);
}

TEST_F(CheckOrderRpcTest, ACountedLineAndASavedOrderAreStored)
{
    auto order = biz->ReadCheckOrder(rpc::testing::kBook, "PD-1");
    model::TCheckOrderDetail counted;
    // Index 1 is line number 2, the one seeded with quantity 0. Working on a separate line keeps
    // the edit apart from the order read above.
    counted.Assign(order->GetCheckOrderDetailList()->GetItems(1));
    counted.CheckOrderDetailQty = 5;
    auto stored = biz->SynchCheckOrderDetail(rpc::testing::kBook, counted);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->CheckOrderDetailNum, 2);
    EXPECT_TRUE(stored->CheckOrderDetailSynchronized);
    const json params = json::parse(LastParams("BizJsonRPC.synchCheckOrderDetail"));
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[1]["javaClass"], "com.tarvik.module.inventory.export.dto.CheckOrderDetailDTO");
    // The order is read afresh, because the reply alone would not prove that the server stored the
    // quantity.
    EXPECT_DOUBLE_EQ(biz->ReadCheckOrder(rpc::testing::kBook, "PD-1")
                         ->GetCheckOrderDetailList()
                         ->GetItems(1)
                         ->CheckOrderDetailQty,
                     5);

    order->CheckOrderMemo = "批量盘点";
    // SetAppUser takes the user over, so a new one is made here; the shared one from User() may
    // not be given away. Its name becomes the last editor checked below.
    order->SetAppUser(NewUser(6, "张三"));
    auto saved = biz->SaveOrUpdateCheckOrderV2(*order);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->CheckOrderMemo, "批量盘点");
    const json save = json::parse(LastParams("BizJsonRPC.saveOrUpdateCheckOrderV2"));
    // The call is given just the order, yet the book is sent ahead of it as the first parameter.
    EXPECT_EQ(save[0], rpc::testing::kBook);
    EXPECT_EQ(save[1]["checkOrderLastEditor"], "张三");
}

TEST_F(CheckOrderRpcTest, TheLockIsGrantedToOneUserAndReleasedByIt)
{
    // An empty text means the lock was granted; anything else is the reason for the refusal.
    EXPECT_EQ(biz->CheckOrderLockV2(User(6, "张三"), "盘点单", "PD-1", 3600), "");
    const json params = json::parse(LastParams("BizJsonRPC.checkOrderLockV2"));
    ASSERT_EQ(params.size(), 5u);
    // The book is not an argument of its own in this call; the user passed in carries the same
    // book.
    EXPECT_EQ(params[0], rpc::testing::kBook);
    EXPECT_EQ(params[1]["appUserNum"], 6);
    EXPECT_EQ(params[2], "盘点单");
    EXPECT_EQ(params[3], "PD-1");
    EXPECT_EQ(params[4], 3600);
    // The holder may ask again and is granted the lock once more, so its own lock does not shut it
    // out.
    EXPECT_EQ(biz->CheckOrderLockV2(User(6, "张三"), "盘点单", "PD-1", 3600), "");
    // The refusal names the holder, so the second user can see who has the document.
    EXPECT_THAT(biz->CheckOrderLockV2(User(8, "李四"), "盘点单", "PD-1", 3600), HasSubstr("张三"));

    // Another user's release leaves the lock; the holder's frees it.
    biz->ReleaseOrderLockV2(rpc::testing::kBook, 8, "盘点单", "PD-1");
    EXPECT_NE(biz->CheckOrderLockV2(User(8, "李四"), "盘点单", "PD-1", 3600), "");
    biz->ReleaseOrderLockV2(rpc::testing::kBook, 6, "盘点单", "PD-1");
    // The release identifies the user by number alone, where the lock request sends the whole user
    // object.
    EXPECT_EQ(LastParams("BizJsonRPC.releaseOrderLockV2"), R"(["4020",6,"盘点单","PD-1"])");
    EXPECT_EQ(biz->CheckOrderLockV2(User(8, "李四"), "盘点单", "PD-1", 3600), "");
}

TEST_F(CheckOrderRpcTest, OnlyAnEmptyTextGrantsTheLockAndNoLogLineCarriesThePassword)
{
    model::TAppUser user;
    // The shared user is copied first, so that the password set next does not reach the other
    // tests that use User(6).
    user.Assign(&User(6, "张三"));
    user.AppUserPassword = "p@ss-6";
    // A reply without a result and one with a null result both count as failure and give the fixed
    // text. An empty text grants the lock, and any other text is passed on unchanged.
    const struct
    {
        json Reply;
        std::string Answer;
    } cases[] = {
        {{{"id", 1}}, "盘点单锁定失败，请重试！"},
        {{{"id", 1}, {"result", nullptr}}, "盘点单锁定失败，请重试！"},
        {{{"id", 1}, {"result", ""}}, ""},
        {{{"id", 1}, {"result", "已被李四锁定"}}, "已被李四锁定"},
    };
    for (const auto &c : cases) {
        tenant().SetDataSet("orderLockReply", c.Reply);
        EXPECT_EQ(biz->CheckOrderLockV2(user, "盘点单", "PD-1", 60), c.Answer) << c.Reply.dump();
    }
    // The last canned reply is still in place, so the exception shows that the planned fault takes
    // precedence over it.
    server.PlanFault("BizJsonRPC.checkOrderLockV2", {TenantFault::Kind::ErrorWithCode, 1002, "y"});
    EXPECT_THROW(biz->CheckOrderLockV2(user, "盘点单", "PD-1", 60), core::Exception);
    EXPECT_THAT(LogText(), HasSubstr("checkOrderLockV2 RPC ERROR：1002 : y"));
    // Key and value are looked for separately, after a failed call, so that the lines logged for
    // the failure are covered too.
    EXPECT_THAT(LogText(), ::testing::Not(HasSubstr("appUserPassword")));
    EXPECT_THAT(LogText(), ::testing::Not(HasSubstr("p@ss-6")));
}

TEST_F(CheckOrderRpcTest, AFinishedLineIsSentBetweenTenantAndUserAndTheAuditAllowsFiveMinutes)
{
    model::TCheckOrderDetail line;
    line.CheckOrderFid = "PD-1";
    line.CheckOrderDetailNum = 2;
    line.ItemNum = 12;
    auto finished = biz->FinishCheckOrderDetail(rpc::testing::kBook, line, "张三");
    ASSERT_TRUE(finished);
    EXPECT_TRUE(finished->CheckOrderDetailFinished);
    const json params = json::parse(LastParams("BizJsonRPC.finishCheckOrderDetail"));
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0], rpc::testing::kBook);
    EXPECT_EQ(params[1]["checkOrderDetailNum"], 2);
    // The user is sent as a plain name after the line, not as an object like the one the lock
    // request sends.
    EXPECT_EQ(params[2], "张三");

    // The audit's time-out is read from the Center caller, while the search tests read the Sync
    // caller, so the main caller has to be pointed before the audit.
    PointMainCaller();
    TJsonCaller &main = Caller(THostServices::Caller::Center);
    auto order = biz->ReadCheckOrder(rpc::testing::kBook, "PD-1");
    ASSERT_TRUE(order);
    // Starting from 10000 makes the 30000 found afterwards a trace of the audit itself.
    main.SetReadTimeout(10000);
    auto audited = biz->AuditCheckOrderV2(*order);
    ASSERT_TRUE(audited);
    // The seeded order had state 1, so code 3 in the reply is the audit's doing.
    EXPECT_EQ(audited->GetCheckOrderState()->Code, 3);
    EXPECT_EQ(main.ReadTimeout(), 30000);
    // Reset again, since the 30000 left by the first audit would otherwise satisfy the check after
    // the failing one.
    main.SetReadTimeout(10000);
    server.PlanFault("BizJsonRPC.auditCheckOrderV2", {TenantFault::Kind::ErrorWithCode, 1002, "y"});
    EXPECT_THROW(biz->AuditCheckOrderV2(*order), core::Exception);
    EXPECT_EQ(main.ReadTimeout(), 30000);
    EXPECT_THAT(LogText(), HasSubstr("auditCheckOrderV2 RPC ERROR：1002 : y"));
}

TEST_F(CheckOrderRpcTest, ANewOrderGetsANumberAndTheSearchKeepsToItsDates)
{
    // CheckOrderFid is left empty, which is what makes the server assign a number on saving.
    model::TCheckOrder order;
    order.SystemBookCode = rpc::testing::kBook;
    order.BranchNum = 7;
    order.CheckOrderDate = core::StrToDateTime("2024-03-05 09:30:00");
    auto saved = biz->SaveOrUpdateCheckOrderV2(order);
    ASSERT_TRUE(saved);
    // Just the prefix is compared, as the rest of the number is the server's choice.
    EXPECT_EQ(saved->CheckOrderFid.substr(0, 2), "PD");
    // The seeded orders carry no date and match any period; the new one only its own day.
    EXPECT_EQ(biz->FindCheckOrders(rpc::testing::kBook, 7, order.CheckOrderDate - 0.5, order.CheckOrderDate + 0.5)->Count(), 2);
    // This period runs from 2024-03-06 09:30 to 2024-03-07 09:30, so the new order drops out and
    // the undated PD-1 remains. PD-9 belongs to branch 8 and is counted in neither search.
    EXPECT_EQ(biz->FindCheckOrders(rpc::testing::kBook, 7, order.CheckOrderDate + 1, order.CheckOrderDate + 2)->Count(), 1);
}

TEST_F(CheckOrderRpcTest, EveryFailureRaisesTheTranslatedText)
{
    const core::TDateTime to = core::StrToDateTime("2024-03-05 09:30:00");
    // The calls are stored as lambdas and run later in the loop, so each one meets the fault
    // planned for its method just before.
    const std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"BizJsonRPC.findCheckOrders", [&] { biz->FindCheckOrders(rpc::testing::kBook, 7, to - 5.0, to); }},
        {"BizJsonRPC.readCheckOrder", [&] { biz->ReadCheckOrder(rpc::testing::kBook, "PD-1"); }},
        {"BizJsonRPC.synchCheckOrderDetail",
         [&] { biz->SynchCheckOrderDetail(rpc::testing::kBook, model::TCheckOrderDetail{}); }},
        {"BizJsonRPC.saveOrUpdateCheckOrderV2", [&] { biz->SaveOrUpdateCheckOrderV2(model::TCheckOrder{}); }},
        {"BizJsonRPC.checkOrderLockV2", [&] { biz->CheckOrderLockV2(User(6, "张三"), "盘点单", "PD-1", 3600); }},
        {"BizJsonRPC.releaseOrderLockV2", [&] { biz->ReleaseOrderLockV2(rpc::testing::kBook, 6, "盘点单", "PD-1"); }},
    };
    for (const auto &[method, call] : calls) {
        server.PlanFault(method, {TenantFault::Kind::ErrorWithCode, 500, "库存服务异常"});
        // A try block is used instead of EXPECT_THROW because the text of the exception has to be
        // examined as well.
        try {
            call();
            // ADD_FAILURE records the failure without leaving the loop, so the remaining methods
            // are still tried.
            ADD_FAILURE() << method << " did not raise";
        } catch (const core::Exception &e) {
            EXPECT_THAT(e.what(), HasSubstr("库存服务异常")) << method;
        }
        // The time-out must read 30000 after a failed call too, not just after a successful one.
        EXPECT_EQ(Caller(THostServices::Caller::Sync).ReadTimeout(), 30000) << method;
    }
}

} // namespace
} // namespace services
