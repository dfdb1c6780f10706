// The coupon detail's forms: the record, list-item and card writers, the full and the basic
// readers and the card server's upload request.
#include "SaleFixtures.h"
#include "model/state.h"
#include "services/json/coupon/TicketSendDetailJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace services::json {
namespace {

using model::TTicketSendDetail;
using testing::J;

// Returns the keys in the order in which the object holds them. The order checks below rely on the
// JSON type keeping the order of insertion instead of sorting.
std::vector<std::string> Keys(const TJsonValue &object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Gives the coupon values that reveal a wrong conversion: blanks around the id and the state name,
// an action detail id beyond 32 bits, and money with and without a fraction. The transaction
// number, the deposit flag and the money of the created order are left alone, so tests can set
// them when they check the optional keys.
void Fill(TTicketSendDetail &coupon)
{
    coupon.TicketSendFid = " S1 ";
    coupon.TicketSendDetailNum = 12;
    coupon.TicketSendDetailPrintNum = "P100";
    coupon.TicketSendDetailValue = 5;
    // Both lines reach the same state object, held by the coupon; its code and name come out
    // together under "state".
    coupon.GetTicketSendDetailState()->Code = 2;
    coupon.GetTicketSendDetailState()->Name = " 已使用 ";
    coupon.TicketSendDetailBranchNum = 3;
    coupon.TicketSendDetailCardNum = 77;
    coupon.TicketSendDetailSendBranch = 4;
    coupon.CouponActionDetailId = 9000000000LL;
    coupon.TicketSendDetailOrderMoney = 88;
    coupon.TicketSendDetailSalePrice = 1.5;
    coupon.TicketSendDetailCustomerId = "U1";
}

// The card form turns whole numbers into text, down to the code inside the state, while the record
// form keeps them as numbers. The receiver of each form depends on that difference.
TEST(CouponDetailJson, TheCardFormWritesWholeNumbersAsTextsAndTheOthersAsNumbers)
{
    TTicketSendDetail coupon;
    Fill(coupon);
    const TJsonValue card = TTicketSendDetailJson::ToCardJson(coupon, true);
    EXPECT_EQ(card["javaClass"], "com.tarvik.module.card.dto.TicketSendDetailDTO");
    EXPECT_EQ(card["ticketSendFid"], "S1");
    for (const char *key : {"ticketSendDetailNum", "ticketSendDetailBranchNum", "ticketSendDetailCardNum",
                            "ticketSendDetailSendBranch", "couponActionDetailId"})
        EXPECT_TRUE(card[key].is_string()) << key;
    EXPECT_EQ(card["ticketSendDetailNum"], "12");
    EXPECT_EQ(card["couponActionDetailId"], "9000000000");
    // Compares the complete state: the code 2 as the text "2", the name without its blanks, and
    // the class hint.
    EXPECT_EQ(card["state"], J(R"({"javaClass":"com.tarvik.module.origin.export.State","stateCode":"2","stateName":"已使用"})"));
    EXPECT_EQ(card["ticketSendDetailOrderMoney"], "88.00");

    // Written without hints, yet the nested state keeps its class name; the flag governs the
    // coupon's own hint alone.
    const TJsonValue record = TTicketSendDetailJson::ToJson(coupon, false);
    EXPECT_FALSE(record.contains("javaClass"));
    EXPECT_EQ(record["ticketSendDetailNum"], 12);
    EXPECT_EQ(record["state"]["stateCode"], 2);
    EXPECT_EQ(record["state"]["javaClass"], "com.tarvik.module.origin.export.State");
    // The order money was set to 88, so it is the form that lacks this key, not the value that is
    // missing.
    EXPECT_FALSE(record.contains("ticketSendDetailOrderMoney"));
    EXPECT_FALSE(record.contains("relateOrderRawMoney"));
    EXPECT_FALSE(record.contains("createOrderMoney"));
}

TEST(CouponDetailJson, EachWriterHasItsKeysInItsOrder)
{
    TTicketSendDetail coupon;
    Fill(coupon);
    const std::vector<std::string> record = Keys(TTicketSendDetailJson::ToJson(coupon, false));
    // The list-item form is written by the general writer from its own key table, so this line
    // ties the test to that table.
    const std::vector<std::string> item = Keys(json::ToJson(TTicketSendDetailJson::ListItemTable(), coupon, false));
    const std::vector<std::string> card = Keys(TTicketSendDetailJson::ToCardJson(coupon, false));

    // Gives the index of a key, or the number of keys when it is absent. The last loop of this
    // test uses that second result to prove that a key is missing.
    auto position = [](const std::vector<std::string> &keys, const std::string &key) {
        return std::find(keys.begin(), keys.end(), key) - keys.begin();
    };
    // The record form writes the sale price right after the customer, the others after the invalid order.
    EXPECT_EQ(position(record, "ticketSendDetailSalePrice"), position(record, "customerId") + 1);
    EXPECT_EQ(position(item, "ticketSendDetailSalePrice"), position(item, "invalidOrderNo") + 1);
    EXPECT_EQ(position(card, "ticketSendDetailSalePrice"), position(card, "invalidOrderNo") + 1);
    EXPECT_EQ(item.front(), "ticketSendFid");
    // The two forms must have the same number of keys, so a key added to one of them needs its
    // partner in the other.
    EXPECT_EQ(card.size(), item.size());
    // No writer writes what only the readers take.
    for (const auto *keys : {&record, &item, &card})
        for (const char *key : {"applyBranchNums", "exceptionBranchIds", "scenes", "offlineExceptionBranchIds"})
            EXPECT_EQ(position(*keys, key), static_cast<long>(keys->size())) << key;
}

// The transaction number, the deposit flag and the money of the created order have keys only when
// they hold something. The first two follow this rule in both the card and the record form.
TEST(CouponDetailJson, OptionalKeysAppearOnlyWhenTheyCarrySomething)
{
    struct Case
    {
        const char *Name;
        std::string TransactionNo;
        bool Deposit;
        double CreateOrderMoney;
        bool HasTransaction;
        bool HasDeposit;
        const char *CreateOrderMoneyText; // null: absent
    };
    // An amount of 0.000001 counts as nothing and its key is left out, while 0.01 is written as
    // "0.01". The test for zero therefore has a tolerance, and the smallest coin must stay above
    // it.
    const Case cases[] = {
        {"nothing", "", false, 0.000001, false, false, nullptr},
        {"all", "T9", true, 0.01, true, true, "0.01"},
    };
    for (const Case &c : cases) {
        TTicketSendDetail coupon;
    Fill(coupon);
        coupon.TransactionNo = c.TransactionNo;
        coupon.DepositTicket = c.Deposit;
        coupon.CreateOrderMoney = c.CreateOrderMoney;
        const TJsonValue card = TTicketSendDetailJson::ToCardJson(coupon, true);
        EXPECT_EQ(card.contains("transactionNo"), c.HasTransaction) << c.Name;
        EXPECT_EQ(card.contains("depositTicket"), c.HasDeposit) << c.Name;
        // The absent case has to ask with contains: the object is const, and the JSON library does
        // not define reading a missing key through the const index operator.
        if (c.CreateOrderMoneyText == nullptr)
            EXPECT_FALSE(card.contains("createOrderMoney")) << c.Name;
        else
            EXPECT_EQ(card["createOrderMoney"], c.CreateOrderMoneyText) << c.Name;
        const TJsonValue record = TTicketSendDetailJson::ToJson(coupon, true);
        EXPECT_EQ(record.contains("transactionNo"), c.HasTransaction) << c.Name;
        EXPECT_EQ(record.contains("depositTicket"), c.HasDeposit) << c.Name;
    }
}

// A reply with mixed forms: the detail number is a text, one branch list holds texts and the
// others numbers, and the applied branches are XML inside a string. The readers have to cope with
// each of these.
const char *const kServerCoupon = R"({
  "ticketSendFid":"S1","ticketSendDetailNum":"12","ticketSendDetailPrintNum":"P100",
  "ticketSendDetailValue":5.5,"state":{"stateCode":1,"stateName":"未使用"},
  "ticketSendDetailBranch":"<AppliedBranchArray><AppliedBranch><AppliedBranchNum>7</AppliedBranchNum><AppliedBranchName>七店</AppliedBranchName></AppliedBranch></AppliedBranchArray>",
  "ticketSendDetailBranchNum":3,"actionId":"A1",
  "applyBranchNums":{"javaClass":"java.util.ArrayList","list":["12","15"]},
  "exceptionBranchIds":{"javaClass":"java.util.ArrayList","list":[4]},
  "scenes":"POS",
  "offlineExceptionBranchIds":{"javaClass":"java.util.ArrayList","list":[8,9]}
})";

// The same object goes through both readers. The full one turns the lists into comma-separated
// text or arrays, while the basic one leaves the branch fields, the action id and the arrays
// untouched.
TEST(CouponDetailJson, TheFullReaderUnwrapsTheBranchListsAndTheBasicReaderIgnoresThem)
{
    const TJsonValue object = J(kServerCoupon);
    const auto full = TTicketSendDetailJson::FromJson(&object);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->TicketSendDetailNum, 12);
    EXPECT_EQ(full->PeekTicketSendDetailState()->Code, 1);
    // The elements are joined with a comma and no blank: "12" and "15" give "12,15". A list with
    // the single number 4 gives "4".
    EXPECT_EQ(full->ApplyBranchNums, "12,15");
    EXPECT_EQ(full->ExceptionBranchIds, "4");
    EXPECT_EQ(full->Scenes, "POS");
    EXPECT_EQ(full->ActionId, "A1");
    EXPECT_EQ(full->TicketSendDetailBranchNum, 3);
    ASSERT_NE(full->PeekOfflineExceptionBranchIds(), nullptr);
    ASSERT_EQ(full->PeekOfflineExceptionBranchIds()->Count(), 2);
    // This list becomes an array of branch objects instead of a joined text, and each number lands
    // in the branch number of its element.
    EXPECT_EQ((*full->PeekOfflineExceptionBranchIds())[1]->AppliedBranchNum, 9);
    // This array comes from the XML text of the branch field, not from a JSON list, and holds the
    // one branch numbered 7.
    ASSERT_NE(full->PeekAppliedBranchArray(), nullptr);
    ASSERT_EQ(full->PeekAppliedBranchArray()->Count(), 1);
    EXPECT_EQ((*full->PeekAppliedBranchArray())[0]->AppliedBranchNum, 7);

    const auto basic = TTicketSendDetailJson::FromJsonBasic(&object);
    ASSERT_NE(basic, nullptr);
    EXPECT_EQ(basic->TicketSendDetailPrintNum, "P100");
    EXPECT_DOUBLE_EQ(basic->TicketSendDetailValue, 5.5);
    EXPECT_EQ(basic->TicketSendDetailBranch, "");
    EXPECT_EQ(basic->TicketSendDetailBranchNum, 0);
    EXPECT_EQ(basic->ActionId, "");
    EXPECT_EQ(basic->ApplyBranchNums, "");
    EXPECT_EQ(basic->PeekOfflineExceptionBranchIds(), nullptr);
    EXPECT_EQ(basic->PeekAppliedBranchArray(), nullptr);

    const TJsonValue reply = {{"result", object}};
    // A reply's result goes through the basic reader: the action id is empty here although the
    // object holds "A1". Code that needs the branch lists has to call the full reader itself.
    const auto fromResult = TTicketSendDetailJson::FromResult(&reply);
    ASSERT_NE(fromResult, nullptr);
    EXPECT_EQ(fromResult->ActionId, "");
    const TJsonValue empty = TJsonValue::object();
    EXPECT_EQ(TTicketSendDetailJson::FromResult(&empty), nullptr);
}

// An empty branch text and an absent list both leave a null pointer, not an array without
// elements, so users of the full reader must test for null before they count.
TEST(CouponDetailJson, WithoutBranchTextOrOfflineListTheirArraysStayUnassigned)
{
    const TJsonValue object = J(R"({"ticketSendDetailPrintNum":"P1","ticketSendDetailBranch":""})");
    const auto coupon = TTicketSendDetailJson::FromJson(&object);
    ASSERT_NE(coupon, nullptr);
    EXPECT_EQ(coupon->PeekAppliedBranchArray(), nullptr);
    EXPECT_EQ(coupon->PeekOfflineExceptionBranchIds(), nullptr);
}

TEST(CouponDetailJson, TheUploadRequestHoldsTheTerminalAndTheCouponsInCardForm)
{
    model::TTicketSendDetailArray coupons;
    // The coupon is filled in place inside the array, which Add has just extended.
    Fill(*coupons.Add());
    // The flag is true, yet the request has no class name of its own; the flag reaches the
    // coupons, and the list wrapper has its hint as well. The book code keeps its blanks, unlike
    // the coupon ids.
    const TJsonValue request = TTicketSendDetailJson::ToRequestJson(" 4301 ", 5, "T-1", "u9", coupons, true);
    EXPECT_EQ(Keys(request), (std::vector<std::string>{"systemBookCode", "branchNum", "terminalId", "userCode",
                                                       "ticketSendDetails"}));
    EXPECT_FALSE(request.contains("javaClass"));
    EXPECT_EQ(request["systemBookCode"], " 4301 ");
    EXPECT_EQ(request["branchNum"], 5);
    EXPECT_EQ(request["ticketSendDetails"]["javaClass"], "java.util.ArrayList");
    ASSERT_EQ(request["ticketSendDetails"]["list"].size(), 1u);
    const TJsonValue &item = request["ticketSendDetails"]["list"][0];
    EXPECT_EQ(item["javaClass"], "com.tarvik.module.card.dto.TicketSendDetailDTO");
    // The text form of the number proves that the card writer is used for the elements; the record
    // writer would give the number 12.
    EXPECT_EQ(item["ticketSendDetailNum"], "12");
}

} // namespace
} // namespace services::json
