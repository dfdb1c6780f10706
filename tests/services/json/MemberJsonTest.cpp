// The member centre's transfer objects and the card user JSON: golden objects written by hand
// from the servers' key tables, fixtures with Chinese texts, ids above 2^32, and absent and
// null members.
#include "services/json/card/CardUserJson.h"
#include "services/json/member/MemberDtoJson.h"

#include "FieldCheck.h"
#include "model/CustomerDefaults.h"
#include "model/state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace services::json {
namespace {

using testing::Parse;
using testing::WithDate;

// Lists the keys in the order the object gives them. The tests below take front() and back() of
// this list to fix where a key is written.
std::vector<std::string> WrittenKeys(const TJsonValue &object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Not valid JSON until WithDate has replaced each @DATE@. It mixes the forms the readers must cope
// with: the customer id as a number outside and as text inside the card, the wallet balance as
// text, and a first listed card without a state while the second has one.
constexpr const char *kMember = R"({
    "phone":"13800001111","name":"张三","systemBookCode":"1001","sex":"男",
    "customerId":6000000001,"level":5000000000,"point":120,"defaultCard":88,
    "birth":@DATE@,"pointMultiple":0,"openid":"o-张","customerEnableCoinWallet":true,
    "joinWecomGroup":true,"coinWalletBalance":"12.5","idCard":"110101199001011234",
    "blackFlag":1,"contractId":"C1","firstConsumeTime":@DATE@,
    "cardUser":{"cardUserNum":88,"cardUserPrintedNum":"P88","customerId":"6000000001",
                "state":{"stateCode":1,"stateName":"正常"}},
    "cardUsers":{"javaClass":"java.util.ArrayList","list":[
        {"cardUserNum":88,"cardUserPrintedNum":"P88"},
        {"cardUserNum":89,"cardUserPrintedNum":"P89","state":{"stateCode":8,"stateName":"回收"}}]}})";

// A reader starts from an object with its creation values and overwrites what the reply carries.
// The three parts check a full reply, one with null cards, and replies without a usable result.
TEST(MemberJson, CustomerReadersKeepTheCreationValuesOfWhatIsAbsent)
{
    const auto full = Parse(WithDate(kMember));
    auto member = TCustomerDTOJson::FromJson(full.get());
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Name, "张三");
    // Above 4294967296, so a 32-bit id anywhere on the way would cut it.
    EXPECT_EQ(member->CustomerId, 6000000001LL);
    EXPECT_EQ(member->Level, 5000000000LL) << "a level id above 2^32 survives";
    EXPECT_EQ(member->Point, 120);
    // The expected date comes from reading the same fixture through ReadDate, so no date literal
    // has to be kept in step with it.
    EXPECT_EQ(member->Birth, ReadDate(Parse(testing::kFixtureDate).get()));
    EXPECT_DOUBLE_EQ(member->PointMultiple, 0.0) << "a multiple sent as 0 is taken as sent";
    EXPECT_DOUBLE_EQ(member->CoinWalletBalance, 12.5);
    EXPECT_TRUE(member->CustomerEnableCoinWallet);
    // The fixture carries a "firstConsumeTime". The bare reply further down has none and reads as
    // never consumed.
    EXPECT_FALSE(member->NeverConsumed);
    // Peek shows what is there and may be null, so it is checked before it is followed.
    ASSERT_NE(member->PeekCardUser(), nullptr);
    EXPECT_EQ(member->PeekCardUser()->CardUserNum, 88);
    EXPECT_EQ(member->PeekCardUser()->GetCardUserState()->Name, "正常");
    ASSERT_NE(member->PeekCardUsers(), nullptr);
    ASSERT_EQ(member->PeekCardUsers()->Count(), 2);
    EXPECT_EQ(member->PeekCardUsers()->GetItems(1)->GetCardUserState()->Code, 8);

    // Without the members: never consumed, no card, an empty (not missing) list, multiple 1.
    auto bare = TCustomerDTOJson::FromJson(Parse(R"({"phone":"1","cardUser":null,"cardUsers":null})").get());
    // The parsed reply was a temporary that is gone by now, so the member must not refer back to
    // it.
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->NeverConsumed);
    EXPECT_EQ(bare->PeekCardUser(), nullptr);
    ASSERT_NE(bare->PeekCardUsers(), nullptr);
    EXPECT_EQ(bare->PeekCardUsers()->Count(), 0);
    EXPECT_DOUBLE_EQ(bare->PointMultiple, 1.0);
    // The reader and the model's own factory must start from the same multiple. A default of 0
    // would look like a multiple that was sent as 0.
    EXPECT_DOUBLE_EQ(model::NewCustomerDTO()->PointMultiple, 1.0);

    struct Nil
    {
        const char *reply;
    };
    // No result, a null result and a result of the wrong type are treated alike. The single reader
    // gives null, while the list reader gives an empty list that can be walked without a check.
    for (const Nil c : {Nil{"{}"}, Nil{R"({"result":null})"}, Nil{R"({"result":7})"}}) {
        const auto reply = Parse(c.reply);
        EXPECT_EQ(TCustomerDTOJson::FromResult(reply.get()), nullptr) << c.reply;
        auto list = TCustomerDTOJson::FromResultList(reply.get());
        ASSERT_NE(list, nullptr) << c.reply;
        EXPECT_EQ(list->Count(), 0) << c.reply;
    }
    EXPECT_EQ(TCustomerDTOJson::FromJson(nullptr), nullptr);
    auto listed = TCustomerDTOJson::FromResultList(
        Parse(WithDate(std::string(R"({"result":{"list":[)") + kMember + R"(,null,{"phone":"2"}]}})")).get());
    // Three elements were sent, and the null between them is skipped, so index 1 is the member
    // with phone "2".
    ASSERT_EQ(listed->Count(), 2);
    EXPECT_DOUBLE_EQ(listed->GetItems(1)->PointMultiple, 1.0);
    // A member read from a list gets its empty card list in the same way as one read alone.
    ASSERT_NE(listed->GetItems(1)->PeekCardUsers(), nullptr);
}

// Clone copies a chosen set of members, not the whole object. A new member of the DTO therefore
// needs a decision whether it belongs to that set, and a matching line here.
TEST(MemberJson, CloneCopiesItsOwnFieldListDeeply)
{
    auto source = TCustomerDTOJson::FromJson(Parse(WithDate(kMember)).get());
    // Not part of the fixture, so it is set by hand. Without a value in the source, the empty text
    // in the copy would prove nothing.
    source->CodePaymentLocation = "HZ";
    auto copy = TCustomerDTOJson::Clone(*source);
    EXPECT_EQ(copy->CustomerId, 6000000001LL);
    EXPECT_EQ(copy->Level, 5000000000LL);
    EXPECT_EQ(copy->Name, "张三");
    EXPECT_EQ(copy->Openid, "o-张");
    EXPECT_EQ(copy->Birth, source->Birth);
    // The 0 must be carried over, not replaced by the creation value of 1.
    EXPECT_DOUBLE_EQ(copy->PointMultiple, 0.0);
    EXPECT_DOUBLE_EQ(copy->CoinWalletBalance, 12.5);
    EXPECT_TRUE(copy->CustomerEnableCoinWallet);
    // Left at their creation values although the source had them.
    EXPECT_FALSE(copy->JoinWecomGroup);
    EXPECT_EQ(copy->IdCard, "");
    EXPECT_EQ(copy->BlackFlag, 0);
    EXPECT_EQ(copy->ContractId, "");
    EXPECT_EQ(copy->CodePaymentLocation, "");
    EXPECT_FALSE(copy->NeverConsumed);
    // Deep: the copy's cards are its own.
    ASSERT_NE(copy->PeekCardUser(), nullptr);
    EXPECT_NE(copy->PeekCardUser(), source->PeekCardUser());
    // The source is changed after the copy was made. If the two shared a card or a card's state,
    // the checks below would see 1 and 0 instead of 88 and 8.
    source->PeekCardUser()->CardUserNum = 1;
    source->PeekCardUsers()->GetItems(1)->GetCardUserState()->Code = 0;
    EXPECT_EQ(copy->PeekCardUser()->CardUserNum, 88);
    ASSERT_EQ(copy->PeekCardUsers()->Count(), 2);
    EXPECT_EQ(copy->PeekCardUsers()->GetItems(1)->GetCardUserState()->Code, 8);

    // A source without cards: the single card stays null in the copy, but the list does not.
    model::TCustomerDTO empty;
    auto emptyCopy = TCustomerDTOJson::Clone(empty);
    EXPECT_EQ(emptyCopy->PeekCardUser(), nullptr);
    ASSERT_NE(emptyCopy->PeekCardUsers(), nullptr) << "the creation list stays when none is copied";
}

// Each factory fills one way of finding a customer, and ToJson leaves out what was not filled. The
// comparison is on the dumped text, so key order counts too.
TEST(MemberJson, QueriesWriteOnlyTheirIdentifyingMember)
{
    using Q = TQueryCustomerJson;
    struct Case
    {
        std::unique_ptr<model::TQueryCustomer> query;
        const char *expected;
    };
    // The last argument decides "queryCobaltCustomer": 0 writes true, 1 writes false, and the -1
    // and 2 used here leave it out. For ByPaycode the second argument decides "clear": 1 gives
    // true, 2 gives false. A card number of 0 and a phone of blanks are dropped. Phone, paycode
    // and openid are trimmed, but the customer id keeps its spaces, as in " 60 ".
    Case cases[] = {
        {Q::ByPhone(" 13800001111 ", false, 2), R"({"queryJoinWecomGroup":false,"phone":"13800001111"})"},
        {Q::ByPaycode(" 12345678 ", 2, true, 0),
         R"({"paycode":"12345678","clear":false,"queryCobaltCustomer":true,"queryJoinWecomGroup":true})"},
        {Q::ByPaycode("9", 1, false, 1),
         R"({"paycode":"9","clear":true,"queryCobaltCustomer":false,"queryJoinWecomGroup":false})"},
        {Q::ByCardUserNum(0, false, -1), R"({"queryJoinWecomGroup":false})"},
        {Q::ByCardUserNum(77, false, -1), R"({"queryJoinWecomGroup":false,"cardUserNum":77})"},
        {Q::ByCustomerId(" 60 ", false, -1), R"({"queryJoinWecomGroup":false,"customerId":" 60 "})"},
        {Q::ByOpenid(" o-1 ", true, -1), R"({"queryJoinWecomGroup":true,"openid":"o-1"})"},
        {Q::ByPrint("P88", false, 0), R"({"queryCobaltCustomer":true,"queryJoinWecomGroup":false,"print":"P88"})"},
        {Q::ByPhoneSuffix("1111", false, -1), R"({"queryJoinWecomGroup":false,"phoneSuffix":"1111"})"},
        {Q::ByPhone("   ", false, -1), R"({"queryJoinWecomGroup":false})"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Q::ToJson(*c.query).dump(), c.expected);

    // The empty third argument leaves no key behind, and "membershipMethod" is written although no
    // argument supplies it.
    EXPECT_EQ(Q::ToCreateByOpenidJson(5, "wx1", "", "o-1").dump(),
              R"({"branchNum":5,"appid":"wx1","openid":"o-1","membershipMethod":"BRUSH_PALM"})");
}

// Covers the remaining requests and the readers for simple answers. Some requests name a Java
// class and some do not, so each expected text fixes that as well.
TEST(MemberJson, RequestsAndScalarAnswers)
{
    model::TCustomerRegister purchase;
    purchase.Phone = " 138 0000 ";
    purchase.CategoryId = 5000000000LL;
    purchase.BranchName = "五号店";
    purchase.ReceivedAmount = 99.5;
    purchase.Operator = " 王 ";
    // The flag asks for "javaClass", which must come first. Without it the object starts at
    // "phone".
    auto written = TCustomerRegisterJson::ToJson(purchase, true);
    EXPECT_EQ(WrittenKeys(written).front(), "javaClass");
    EXPECT_EQ(written["javaClass"], "com.tarvik.module.cpp.export.dto.CustomerRegisterDTO");
    // Trimming takes the outer spaces and keeps the one inside the number.
    EXPECT_EQ(written["phone"], "138 0000");
    EXPECT_EQ(written["categoryId"], 5000000000LL);
    // The amount is a JSON number here, unlike the card balances further down, which are written
    // as text with two decimals.
    EXPECT_EQ(written["receivedAmount"], 99.5);
    EXPECT_EQ(written["operator"], "王");
    EXPECT_FALSE(written.contains("accountBranchNum"));
    EXPECT_EQ(WrittenKeys(written).back(), "priceType");
    // Left unset, the account branch was missing from the first output. With 3 it is written.
    purchase.AccountBranchNum = 3;
    auto plain = TCustomerRegisterJson::ToJson(purchase, false);
    EXPECT_FALSE(plain.contains("javaClass"));
    EXPECT_EQ(WrittenKeys(plain).front(), "phone");
    EXPECT_EQ(plain["accountBranchNum"], 3);

    // The categories cover the three outcomes of translating a kind: SEMI_ANNUAL and CUSTOM have a
    // Chinese text, while WEEK has none and is passed on as received. The second level carries
    // nothing but a rank and must still be counted.
    const auto levels = Parse(R"({"result":{"list":[{"rank":1,"name":"金卡","levelId":5000000000,
        "needPay":true,"categories":{"list":[{"id":7,"kind":"SEMI_ANNUAL","realPrice":100,"days":180},
        {"id":8,"kind":"WEEK"},{"kind":"CUSTOM"}]}},{"rank":2}]}})");
    auto read = TCustomerLevelJson::FromResultList(levels.get());
    ASSERT_EQ(read->Count(), 2);
    EXPECT_EQ(read->GetItems(0)->CustomerLevelId, 5000000000LL);
    EXPECT_EQ(read->GetItems(0)->CustomerLevelName, "金卡");
    // Points into the level that owns the details, so it is valid as long as the list in read is.
    const auto *details = read->GetItems(0)->PeekCustomerLevelDetailArray();
    ASSERT_NE(details, nullptr);
    ASSERT_EQ(details->Count(), 3);
    EXPECT_EQ(details->GetItems(0)->CustomerLevelDetailKind, "半年卡");
    EXPECT_EQ(details->GetItems(0)->CustomerLevelDetailDays, 180);
    EXPECT_EQ(details->GetItems(1)->CustomerLevelDetailKind, "WEEK");
    EXPECT_EQ(details->GetItems(2)->CustomerLevelDetailKind, "自定义卡");
    // Checks that these kinds are translated at all. The exact wording is fixed for MONTH below.
    for (const char *kind : {"MONTH", "QUARTER", "ANNUAL", "EXPERIENCE"})
        EXPECT_NE(TCustomerLevelDetailJson::KindText(kind), kind);

    // This reader looks for the categories directly under "result", without a level around them.
    // If they are missing, the list is empty, not null.
    auto categories = TCustomerLevelDetailJson::FromResultList(
        Parse(R"({"result":{"categories":{"list":[{"kind":"MONTH"}]}}})").get());
    ASSERT_EQ(categories->Count(), 1);
    EXPECT_EQ(categories->GetItems(0)->CustomerLevelDetailKind, "月卡");
    EXPECT_EQ(TCustomerLevelDetailJson::FromResultList(Parse(R"({"result":{}})").get())->Count(), 0);

    // The level id is passed first, but the customer id is written first. Both stay texts, so
    // large ids are not at risk from number handling.
    EXPECT_EQ(TCustomerLevelRequest::ToJson("5000000000", "60").dump(),
              R"({"customerId":"60","levelId":"5000000000","computePrice":true})");
    EXPECT_EQ(TMemerJsonRequest::ToCustomerJson("60").dump(), R"({"customerId":"60"})");
    // An empty argument leaves its key out. A paycode also brings "clear":true with it, a phone
    // does not.
    EXPECT_EQ(TMemerJsonRequest::ToPhonePaycodeJson("138", "").dump(), R"({"phone":"138"})");
    EXPECT_EQ(TMemerJsonRequest::ToPhonePaycodeJson("", "28").dump(), R"({"paycode":"28","clear":true})");
    EXPECT_EQ(TDepositMoneyJson::ToJson("60", 12.5).dump(),
              R"({"javaClass":"com.tarvik.module.pos.export.dto.CouponConsumeIncrementDTO","customerId":"60","depositMoney":12.5})");

    struct Answer
    {
        const char *reply;
        bool boolean;
        std::int64_t integer;
        const char *text;
    };
    // The value may sit directly in "result" or one level deeper in "result.result". A found value
    // of 30, 42 or "文本" counts as true. As an integer, true is 1 and a text that is no number is
    // 0. Where no single value is found, as with null, an array or other keys, the answers are
    // false, 0 and the empty text.
    const Answer answers[] = {
        {R"({"result":{"result":true}})", true, 1, "true"},
        {R"({"result":true})", true, 1, "true"},
        {R"({"result":{"result":"30"}})", true, 30, "30"},
        {R"({"result":42})", true, 42, "42"},
        {R"({"result":"文本"})", true, 0, "文本"},
        {R"({"result":{"other":1}})", false, 0, ""},
        {R"({"result":null})", false, 0, ""},
        {R"({"result":[1]})", false, 0, ""},
        {"{}", false, 0, ""},
    };
    for (const Answer &a : answers) {
        const auto reply = Parse(a.reply);
        EXPECT_EQ(TMemerJsonResponse::ResultBoolean(reply.get()), a.boolean) << a.reply;
        EXPECT_EQ(TMemerJsonResponse::ResultInteger(reply.get()), a.integer) << a.reply;
        EXPECT_EQ(TMemerJsonResponse::ResultText(reply.get()), a.text) << a.reply;
    }
    // A reply that could not be parsed reaches the readers as a null pointer and counts as false.
    EXPECT_FALSE(TMemerJsonResponse::ResultBoolean(nullptr));

    // The refund is sent as text and read as a number, and the uid is above the 32-bit range.
    auto purchaseRead = TCustomerPurchaseJson::FromResult(
        Parse(R"({"result":{"uid":5000000001,"billNo":"B1","refundMoney":"2.5","phone":"138"}})").get());
    ASSERT_NE(purchaseRead, nullptr);
    EXPECT_EQ(purchaseRead->Uid, 5000000001LL);
    EXPECT_DOUBLE_EQ(purchaseRead->RefundMoney, 2.5);
    // Read from the bare object, without a "result" around it.
    auto wecom = TWecomCustomerDTOJson::FromJson(Parse(R"({"display":true,"errorMessage":"未加群"})").get());
    ASSERT_NE(wecom, nullptr);
    EXPECT_TRUE(wecom->Display);
    EXPECT_EQ(wecom->ErrorMessage, "未加群");
}

// The same card is written in two shapes, the transfer object and the entity. They differ in class
// names and in whether the balance is part of them.
TEST(CardUserJson, WritersCarryTheirStateClassBalanceAndPreviousCard)
{
    model::TCardUser card;
    // The exact keys of an untouched card, in output order. "cardUserBirth" and "oriCardUser" are
    // missing since they are written under conditions tested below.
    const std::vector<std::string> plainKeys = {
        "cardUserNum", "systemBookCode", "cardUserCustName", "cardUserCustSex", "cardUserIdCardType",
        "cardUserIdCardNum", "cardUserPhone", "cardUserAddress", "cardUserEmail", "cardUserPassword",
        "cardUserCardType", "cardUserStorage", "cardUserMemo", "cardUserTips", "cardUserFirm",
        "cardUserPhysicalNum", "cardUserPrintedNum", "state", "cardUserEnrollShop",
        "cardUserDepositCount", "cardUserConsumeCount", "cardUserInvoiceCount", "cardUserBalanceCount",
        "cardUserTotalCash", "cardUserTotalInvoice", "cardUserRefNum", "cardUserRefType",
        "cardUserLocked", "cardUserOperator", "cardUserFlag", "cardUserUuid", "cardUserRevoker",
        "cardUserRevokeShop", "cardUserExceptionFlag", "cardUserOpenId", "cardUserExceptionMemo",
        "cardUserChangeEnabled", "cardUserAlipayNo", "cardBalance", "cardUserTempPoint",
        "revokeShiftBizday", "revokeShiftNum", "revokeBalance", "shiftTableBizday", "shiftTableNum",
        "customerId", "revokeReason"};
    const TJsonValue plain = TCardUserJson::ToJson(card, false);
    EXPECT_EQ(WrittenKeys(plain), plainKeys);
    // The flag of false removes the card's own class name but not those of the nested balance and
    // state. Amounts are texts with two decimals, even when they are 0.
    EXPECT_EQ(plain["cardBalance"].dump(),
              R"({"javaClass":"com.tarvik.module.base.export.dto.CardBalanceDTO","cardUserNum":0,)"
              R"("cardBalanceTotalDeposit":"0.00","cardBalanceTotalConsume":"0.00","cardBalanceMoney":"0.00","cardChangeMoney":"0.00"})");
    EXPECT_EQ(plain["state"].dump(),
              R"({"javaClass":"com.tarvik.module.origin.export.State","stateCode":0,"stateName":""})");

    // The entity list is derived from the plain one, so it states the whole difference: no
    // balance, and the class name in front. A key added to plainKeys is then expected in both
    // shapes.
    std::vector<std::string> entityKeys = plainKeys;
    std::erase(entityKeys, "cardBalance");
    entityKeys.insert(entityKeys.begin(), "javaClass");
    const TJsonValue entity = TCardUserJson::ToEntityJson(card, true);
    EXPECT_EQ(WrittenKeys(entity), entityKeys);
    EXPECT_EQ(entity["javaClass"], "com.tarvik.module.card.entity.CardUser");
    // The entity's state carries another class name than the state of the transfer object, so the
    // two writers cannot share one state writer without passing the class.
    EXPECT_EQ(entity["state"]["javaClass"], "com.tarvik.module.corvid.common.dto.helper.State");
    EXPECT_EQ(TCardUserJson::ToJson(card, true)["javaClass"], "com.tarvik.module.base.export.dto.CardUserDTO");

    // Trimmed texts, dates only when set, the previous card only with a number.
    card.CardUserCustName = " 李四 ";
    card.CardUserPassword = " 123456 ";
    card.CustomerId = " 60 ";
    card.CardUserBirth = core::EncodeDate(1990, 1, 1);
    card.GetCardUserState()->Name = " 正常 ";
    card.GetCardBalance()->CardBalanceMoney = 12.5;
    // Get creates the previous card, so the object exists from here on. With number 0 it must
    // still be left out.
    card.GetOriCardUser()->CardUserNum = 0;
    TJsonValue filled = TCardUserJson::ToJson(card, false);
    EXPECT_EQ(filled["cardUserCustName"], "李四");
    EXPECT_EQ(filled["cardUserPassword"], "123456");
    // The customer id is the exception to the trimming of the texts around it.
    EXPECT_EQ(filled["customerId"], " 60 ");
    // Midnight of 1 January 1990 at UTC+8. Midnight UTC would be 631152000000, which is 28800000
    // ms or eight hours later.
    EXPECT_EQ(filled["cardUserBirth"]["time"], 631123200000LL);
    EXPECT_EQ(filled["state"]["stateName"], "正常");
    EXPECT_EQ(filled["cardBalance"]["cardBalanceMoney"], "12.50");
    EXPECT_FALSE(filled.contains("oriCardUser"));
    card.GetOriCardUser()->CardUserNum = 5;
    card.GetOriCardUser()->CardUserPrintedNum = " P5 ";
    // Written anew because the earlier tree is a snapshot and does not follow changes to the card.
    filled = TCardUserJson::ToJson(card, false);
    ASSERT_TRUE(filled.contains("oriCardUser"));
    EXPECT_EQ(filled["oriCardUser"]["javaClass"], "com.tarvik.module.base.export.dto.OriCardUserDTO");
    EXPECT_EQ(filled["oriCardUser"]["cardUserPrintedNum"], "P5");
    EXPECT_EQ(filled["oriCardUser"]["state"]["javaClass"], "com.tarvik.module.origin.export.State");
    const std::vector<std::string> order = WrittenKeys(filled);
    // If "cardBalance" were missing, the search would give end(), which is not less than the other
    // position, so absence fails here too.
    EXPECT_LT(std::find(order.begin(), order.end(), "cardBalance"), std::find(order.begin(), order.end(), "oriCardUser"));

    model::TCardUserArray cards;
    cards.Add()->CardUserNum = 1;
    const TJsonValue list = TCardUserJson::ToEntityJsonList(cards, false);
    // The list wrapper names its class even when the elements are told not to.
    EXPECT_EQ(list["javaClass"], "java.util.ArrayList");
    ASSERT_EQ(list["list"].size(), 1u);
    EXPECT_FALSE(list["list"][0].contains("cardBalance"));

    model::TCardUserRegister issue;
    issue.CardUserRegisterFid = " F1 ";
    // Puts the issue record and the card into one request. The card goes in as an entity, and
    // "javaClass" comes last here, not first as in the card itself.
    const TJsonValue deliver = TCardUserJson::ToDeliverCardJson(issue, card, true);
    EXPECT_EQ(WrittenKeys(deliver), (std::vector<std::string>{"cardUserRegister", "cardUser", "initAndDeliver", "javaClass"}));
    EXPECT_EQ(deliver["javaClass"], "com.tarvik.module.card.dto.DeliverCardDTO");
    EXPECT_EQ(deliver["cardUserRegister"]["javaClass"], "com.tarvik.module.pos.export.dto.CardUserRegisterDTO");
    EXPECT_EQ(deliver["cardUserRegister"]["cardUserRegisterFid"], "F1");
    EXPECT_EQ(deliver["cardUser"]["javaClass"], "com.tarvik.module.card.entity.CardUser");
    // The second name must give the very same tree, and the register part must equal what its own
    // writer produces. A change to one of them has to reach the others.
    EXPECT_EQ(TCardUserJson::ToDeliverJson(issue, card, true), deliver);
    EXPECT_EQ(TCardUserRegisterJson::ToRegisterJson(issue, true), deliver["cardUserRegister"]);
}

// Reading and writing are not mirror images: some members are written but ignored on reading,
// others the reverse. The checks below fix which is which.
TEST(CardUserJson, ReadersTakeWhatIsPresentAndLeaveTheRest)
{
    auto card = TCardUserJson::FromJson(Parse(WithDate(R"({"cardUserNum":88,"cardUserCustName":" 王五 ",
        "cardUserCardTypeName":"金卡","customerId":"6000000001","defaultCard":1,"cardPreDepositMoney":"3.5",
        "cardUserTempPoint":"9","revokeReason":"丢失","cardUserBirth":@DATE@,
        "cardBalance":{"cardUserNum":88,"cardBalanceMoney":"20.5","cardBalancePresentMoney":"1.5"},
        "oriCardUser":{"cardUserNum":5},"cardUserAlipayNo":"ali"})")).get());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->CardUserCustName, " 王五 ") << "reading never trims";
    EXPECT_EQ(card->CardUserCardTypeName, "金卡");
    EXPECT_EQ(card->CustomerId, "6000000001");
    EXPECT_EQ(card->DefaultCard, 1);
    EXPECT_DOUBLE_EQ(card->CardPreDepositMoney, 3.5);
    EXPECT_EQ(card->CardUserAlipayNo, "ali");
    EXPECT_DOUBLE_EQ(card->CardUserTempPoint, 0) << "written, never read";
    EXPECT_EQ(card->RevokeReason, "");
    // The reply does contain "oriCardUser", but the card reader leaves it alone. A previous card
    // is read through TOriCardUserJson.
    EXPECT_EQ(card->PeekOriCardUser(), nullptr);
    ASSERT_NE(card->PeekCardBalance(), nullptr);
    EXPECT_DOUBLE_EQ(card->PeekCardBalance()->CardBalanceMoney, 20.5);
    EXPECT_EQ(card->PeekCardUserState(), nullptr) << "no state object, the state untouched";
    // Get creates a missing state, so this must come after the Peek above, which would otherwise
    // find one. The new state starts at code 0 with an empty name.
    EXPECT_EQ(card->GetCardUserState()->Code, 0);
    EXPECT_EQ(card->GetCardUserState()->Name, "");

    // A balance written and read back loses its present money.
    model::TCardBalance balance;
    balance.CardBalanceMoney = 7;
    balance.CardBalancePresentMoney = 2;
    // ToJson returns a temporary, whose address cannot be taken directly. The cast to a const
    // reference makes that possible, and the temporary lives until FromJson has returned.
    auto back = TCardBalanceJson::FromJson(&static_cast<const TJsonValue &>(TCardBalanceJson::ToJson(balance, true)));
    EXPECT_DOUBLE_EQ(back->CardBalanceMoney, 7);
    EXPECT_DOUBLE_EQ(back->CardBalancePresentMoney, 0);

    auto previous = TOriCardUserJson::FromResult(Parse(R"({"result":{"cardUserNum":5,"cardUserPrintedNum":"P5",
        "state":{"stateCode":8,"stateName":"回收"},"cardBalancePresentMoney":"1","cardUserNewNum":6}})").get());
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->CardUserPrintedNum, "P5");
    EXPECT_EQ(previous->GetCardUserState()->Code, 8);
    EXPECT_DOUBLE_EQ(previous->CardBalancePresentMoney, 1);
    EXPECT_EQ(previous->CardUserNewNum, 6);
    // The present money was read as 1 above, yet the writer does not send it back.
    EXPECT_FALSE(TOriCardUserJson::ToJson(*previous, false).contains("cardBalancePresentMoney"));

    // Takes the object holding "list" directly, whereas FromResultList expects it under "result".
    auto registers = TCardUserRegisterJson::FromJsonList(
        Parse(R"({"list":[{"cardUserRegisterFid":"F1","branchNum":5,"cardUserRegisterSyncFlag":true}]})").get());
    ASSERT_EQ(registers->Count(), 1);
    EXPECT_EQ(registers->GetItems(0)->BranchNum, 5);
    EXPECT_TRUE(registers->GetItems(0)->CardUserRegisterSyncFlag);
    EXPECT_EQ(TCardUserJson::FromResultList(Parse(R"({"result":{}})").get())->Count(), 0);
}

} // namespace
} // namespace services::json
