// The member-card records' converters: the record check text of consumptions and deposits,
// the money text of both, what a deposit keeps when read back, the replacement's spelled keys,
// the hint of a coupon deposit list and the two number forms of the paid-member card logs.
#include "SaleFixtures.h"
#include "core/Codec.h"
#include "core/TDateTime.h"
#include "services/json/BundleLists.h"
#include "services/json/cards/CardRecordsJson.h"
#include "services/json/cards/ConsumePointJson.h"
#include "services/json/member/MemberPostingJson.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace services::json {
namespace {

using testing::J;

// The check text is built from an encryption key and a short plain text. The key comes from the
// record id: capital letters are dropped, the rest is read up to the first character that is not
// hexadecimal, and the result is filled with '0' or cut to 32 characters. CF43010012 loses C and
// F, leaving the eight digits 43010012, so 24 zeros follow. Each case is checked three ways: by
// the direct call and through both writers.
TEST(CardRecordsJson, TheCheckTextKeysOnTheIdWithoutCapitalsPaddedOrCutToThirtyTwo)
{
    struct Case
    {
        const char *Id;
        std::string Key;
    };
    // The third id covers the cut. Without its leading C it still has 34 characters, so the
    // closing 99 is dropped and the first 32 remain. In 12-34 the reading ends at the dash, so the
    // 34 behind it has no influence on the key.
    const Case cases[] = {
        {"CF43010012", std::string("43010012") + std::string(24, '0')},
        {"ABCDEF", std::string(32, '0')},
        {"C1234567890abcdef1234567890abcdef99", "1234567890abcdef1234567890abcdef"},
        // read as hexadecimal up to the first other character
        {" 12", std::string(32, '0')},
        {"12-34", std::string("12") + std::string(30, '0')},
    };
    for (const Case &c : cases) {
        // The plain text is the book code and the branch number joined with nothing between them:
        // "4301" and 5 give "43015".
        const std::string expected = core::EncryptWithHexKey("43015", c.Key);
        EXPECT_EQ(RecordCheckText(c.Id, "4301", 5), expected) << c.Id;

        // Both writers must give exactly the text of the direct call, from the record's own id,
        // book code and branch. The id goes in as it stands, so the leading blank of " 12" reaches
        // the key rule here too.
        model::TCardConsume consume;
        consume.ConsumeFid = c.Id;
        consume.SystemBookCode = "4301";
        consume.BranchNum = 5;
        EXPECT_EQ(TCardConsumeJson::ToJson(consume, false)["consumeCrypt"], expected) << c.Id;
        model::TCardDeposit deposit;
        deposit.DepositFid = c.Id;
        deposit.SystemBookCode = "4301";
        deposit.BranchNum = 5;
        EXPECT_EQ(TCardDepositJson::ToJson(deposit, false)["depositCrypt"], expected) << c.Id;
    }
}

// Writing and reading are not mirror images. Some keys are written and then ignored by the reader,
// so a record that has gone out and come back has lost those values. The fields concerned get a
// value other than their default first; otherwise an empty result would prove nothing.
TEST(CardRecordsJson, ConsumptionsAndDepositsWriteTheirKeysAndReadBackWhatTheServerSends)
{
    model::TCardConsume consume;
    // The blanks show that the id is trimmed on writing, as "C1" is expected below.
    consume.ConsumeFid = " C1 ";
    consume.ConsumeMoney = 12.5;
    consume.ConsumeReCardFlag = true;
    // A rate other than 0, so that the 0 after reading back can only come from the reader leaving
    // the field alone.
    consume.ConsumeWinningRate = 3;
    consume.ConsumePaycode = "";
    consume.ReSendFid = "C0";
    const TJsonValue written = TCardConsumeJson::ToJson(consume, true);
    EXPECT_EQ(written["javaClass"], "com.tarvik.module.message.export.dto.CardConsumeDTO");
    EXPECT_EQ(written["consumeFid"], "C1");
    EXPECT_EQ(written["consumeMoney"], "12.50");
    EXPECT_EQ(written["consumeRecardFlag"], true);
    EXPECT_FALSE(written.contains("consumeDate")) << "a zero date is left out";
    EXPECT_FALSE(written.contains("payCode")) << "empty";
    EXPECT_EQ(written["reSendFid"], "C0");
    // The reader gets the very object just written, so a value missing afterwards was not taken by
    // the reader or was not written at all.
    const auto consumeBack = TCardConsumeJson::FromJson(&written);
    EXPECT_EQ(consumeBack->ConsumeWinningRate, 0) << "the draw values are written, never read";
    EXPECT_TRUE(consumeBack->ConsumeReCardFlag);

    model::TCardDeposit deposit;
    deposit.DepositFid = "D1";
    // The customer is written, as the check on customerId below shows, and is still empty after
    // reading. Code that needs it after a round trip has to keep it elsewhere.
    deposit.CustomerId = "cust-9";
    deposit.ReSendFid = "D0";
    deposit.ChannelTransactionNo = "CH-7";
    deposit.DepositDeadline = core::StrToDateTime("2025-12-31 00:00:00").Value();
    deposit.DepositMoney = 100;
    const TJsonValue depositJson = TCardDepositJson::ToJson(deposit, true);
    EXPECT_EQ(depositJson["depositChannelNo"], "CH-7");
    EXPECT_EQ(depositJson["customerId"], "cust-9");
    EXPECT_TRUE(depositJson["depositDeadline"].contains("time")) << "the date held in a number";
    const auto back = TCardDepositJson::FromJson(&depositJson);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->CustomerId, "");
    EXPECT_EQ(back->ReSendFid, "");
    EXPECT_EQ(back->ChannelTransactionNo, "CH-7");
    EXPECT_EQ(back->DepositMoney, 100);
    // The deadline has gone through the number under "time" and back, so it is compared with
    // floating-point tolerance rather than bit for bit.
    EXPECT_DOUBLE_EQ(back->DepositDeadline, deposit.DepositDeadline);

    // the last records of the server name a deposit and a consumption through these converters
    const auto codec = FindBundleListCodec("cardDeposit");
    ASSERT_TRUE(codec);
    // The lookup by list name decides which record type is created. The class name of the record
    // read shows that "cardDeposit" leads to the deposit converter.
    EXPECT_STREQ(codec->ReadRecord(J(R"({"depositFid":"D7"})"))->ClassInfo().Name, "TCardDeposit");
}

// Every money figure of a card payment or deposit travels as the text "0.00##", never as a
// JSON number: a sum with float noise must not reach the centre as 12.299999999999999. Each
// key is read back from the text and from a number, as the centre may answer either.
template <typename TRecord>
struct MoneyKey
{
    // The JSON key, also used in the failure messages to tell which row of the table broke.
    const char *Key;
    // A pointer to a member, so that one loop can set and read any double field of the record.
    double TRecord::*Field;
    // False for a key that is written but not taken by the reader; its field must then stay 0
    // whatever is sent.
    bool Read;
};

// Runs each key through a single write, a write inside a list and a read from three forms of the
// value. The record type has to be named in the call, since it cannot be deduced from the nested
// braces of the table, and the converter and array types appear in no parameter.
template <typename TConverter, typename TRecord, typename TArray>
void ExpectMoneyKeys(std::initializer_list<MoneyKey<TRecord>> keys)
{
    // In binary floating point this sum lands one step below the double nearest to 12.3, so
    // printing it in full would show 12.299999999999999. Rounded to four decimals it is 12.3000,
    // and the zeros beyond the second decimal fall away, which gives "12.30".
    const double noisy = 0.1 + 12.2;
    for (const auto &k : keys) {
        // A fresh record for each key: one field holds the noisy sum, so a key wired to another
        // field would not show 12.30.
        TRecord record;
        // The dot in k.Field binds tighter than .* does, so this sets the field of the record that
        // k.Field points to.
        record.*k.Field = noisy;
        EXPECT_EQ(TConverter::ToJson(record, false)[k.Key], "12.30") << k.Key;
        TArray array;
        // Add appends a record to the array and returns it, so the value is set in the array's own
        // element. The list path is checked apart from the single record because uploads use it.
        array.Add()->*k.Field = noisy;
        EXPECT_EQ(TConverter::ToJsonList(array, true)["list"][0][k.Key], "12.30")
            << k.Key << " in an upload list";

        // The text with its padded zero, the plain number and the text without the zero must all
        // read as the same 12.3.
        for (const TJsonValue &sent : {TJsonValue("12.30"), TJsonValue(12.3), TJsonValue("12.3")}) {
            // The inner pair begins with a string, so the JSON library makes an object with that
            // one key out of it, not an array.
            const TJsonValue object = {{k.Key, sent}};
            const auto back = TConverter::FromJson(&object);
            ASSERT_TRUE(back);
            EXPECT_DOUBLE_EQ((*back).*k.Field, k.Read ? 12.3 : 0)
                << k.Key << " from " << sent.dump();
        }
    }
}

TEST(CardRecordsJson, MoneyOfPaymentsAndDepositsTravelsAsDecimalTextAndIsReadFromTextOrNumber)
{
    using model::TCardConsume;
    using model::TCardDeposit;
    // The two rows marked false are the highest and lowest winning money. They go out as money
    // text like the others, but reading 12.3 under their keys leaves the fields at 0.
    ExpectMoneyKeys<TCardConsumeJson, TCardConsume, model::TCardConsumeArray>({
        {"consumeBalance", &TCardConsume::ConsumeBalance, true},
        {"consumeTotalMoney", &TCardConsume::ConsumeTotalMoney, true},
        {"consumePoint", &TCardConsume::ConsumePoint, true},
        {"consumeDiscount", &TCardConsume::ConsumeDiscount, true},
        {"consumeRound", &TCardConsume::ConsumeRound, true},
        {"consumeMoney", &TCardConsume::ConsumeMoney, true},
        {"consumeInvoice", &TCardConsume::ConsumeInvoice, true},
        {"consumeWinningMaxMoney", &TCardConsume::ConsumeWinningMaxMoney, false},
        {"consumeWinningMinMoney", &TCardConsume::ConsumeWinningMinMoney, false},
        {"consumePresentMoney", &TCardConsume::ConsumePresentMoney, true},
    });
    // All six deposit keys are read as well as written; the refundable part is not in this table
    // because it is not written, and gets its own check below.
    ExpectMoneyKeys<TCardDepositJson, TCardDeposit, model::TCardDepositArray>({
        {"depositBalance", &TCardDeposit::DepositBalance, true},
        {"depositCash", &TCardDeposit::DepositCash, true},
        {"depositMoney", &TCardDeposit::DepositMoney, true},
        {"depositPoint", &TCardDeposit::DepositPoint, true},
        {"depositInvoice", &TCardDeposit::DepositInvoice, true},
        {"depositPresentMoney", &TCardDeposit::DepositPresentMoney, true},
    });
    // the centre's refundable part is read only, from either form
    for (const TJsonValue &sent : {TJsonValue("60.50"), TJsonValue(60.5)}) {
        // Each pass reads one form of 60.5 and then writes the record just read. The field is not
        // 0 at that moment, so the missing key shows that the writer has none for it, rather than
        // leaving out a zero.
        const TJsonValue object = {{"depositRefundableMoney", sent}};
        const auto read = TCardDepositJson::FromJson(&object);
        ASSERT_TRUE(read);
        EXPECT_DOUBLE_EQ(read->DepositRefundableMoney, 60.5) << sent.dump();
        EXPECT_FALSE(TCardDepositJson::ToJson(*read, false).contains("depositRefundableMoney"));
    }

    // the text's own rules: two to four decimals, rounded; a reversal keeps its sign
    struct Form
    {
        double Value;
        const char *Text;
    };
    // Worked values: 12.5 is padded to two decimals, 0.125 keeps its three, and 3.14159 is rounded
    // at the fourth to 3.1416. The negated sum of 0.1 and 0.2 is slightly beyond -0.3, and the
    // noise disappears in the rounding. Zero is written as "0.00", not left out.
    const Form forms[] = {{12.5, "12.50"},     {0, "0.00"},      {0.125, "0.125"},
                          {3.14159, "3.1416"}, {-50, "-50.00"}, {-(0.1 + 0.2), "-0.30"}};
    for (const Form &f : forms) {
        // The same values go through both converters, so a change to the format of one alone would
        // show here.
        TCardConsume consume;
        consume.ConsumeMoney = f.Value;
        EXPECT_EQ(TCardConsumeJson::ToJson(consume, false)["consumeMoney"], f.Text) << f.Value;
        TCardDeposit deposit;
        deposit.DepositMoney = f.Value;
        EXPECT_EQ(TCardDepositJson::ToJson(deposit, false)["depositMoney"], f.Text) << f.Value;
    }
    // the shift upload's bundles write their card lists through the same converters
    const auto codec = FindBundleListCodec("cardConsumes");
    ASSERT_TRUE(codec);
    model::TCardConsumeArray consumes;
    // The noisy sum again, this time through the list codec: a codec that wrote the field as a
    // plain number would fail the check.
    consumes.Add()->ConsumeMoney = 0.1 + 12.2;
    EXPECT_EQ(codec->WriteList(consumes)["list"][0]["consumeMoney"], "12.30");
}

// The key on the wire has two letters in another order than the field name. Writer and reader must
// both keep it: a tidied key would no longer match what the server uses, and the name would be
// lost without an error.
TEST(CardRecordsJson, AReplacementsNameTravelsOnlyUnderTheServersSpelling)
{
    model::TReplaceCard replace;
    replace.ReplaceCardFid = "R1";
    replace.ReplaceCardCustName = " 王五 ";
    // Written before the card number is set, so this one object serves both the check for the
    // absent number and the reading back further down.
    TJsonValue written = TReplaceCardJson::ToJson(replace, false);
    EXPECT_EQ(written["repalceCardCustName"], "王五");
    EXPECT_FALSE(written.contains("replaceCardCustName"));
    EXPECT_FALSE(written.contains("replaceInitCardNum")) << "0 is left out";
    replace.ReplaceInitCardNum = 5;
    EXPECT_EQ(TReplaceCardJson::ToJson(replace, false)["replaceInitCardNum"], 5);

    // The name comes back without its blanks, because they were trimmed when it was written.
    EXPECT_EQ(TReplaceCardJson::FromJson(&written)->ReplaceCardCustName, "王五");
    // The key spelled like the field is ignored, so the name stays empty and no error is raised.
    const TJsonValue otherSpelling = J(R"({"replaceCardCustName":"赵六"})");
    EXPECT_EQ(TReplaceCardJson::FromJson(&otherSpelling)->ReplaceCardCustName, "");
}

// Losses, renewals and card logs: the whole written object of each, and the keys that only
// one side knows.
TEST(CardRecordsJson, LossesRenewalsAndCardLogsWriteTheirGoldenObjects)
{
    // Fields left unset still appear in the expected text as "", while the unset time has no key
    // at all. The loss's own branch field goes out under the plain key branchNum.
    model::TCardLoss loss;
    loss.CardLossFid = " L1 ";
    loss.SystemBookCode = "4301";
    loss.CardUserNum = 17;
    loss.CardLossPrintedNum = "8800123";
    loss.CardLossCardType = 2;
    loss.ShiftTableBizday = "20240101";
    loss.CardLossBranchNum = 5;
    // The comparison is on the dumped text, so it fixes the order of the keys and the form of each
    // value as well as the content. A key moved or added in the converter's table changes this
    // text.
    EXPECT_EQ(TCardLossJson::ToJson(loss, true).dump(),
              R"({"javaClass":"com.tarvik.module.pos.export.dto.CardLossDTO","cardLossFid":"L1",)"
              R"("systemBookCode":"4301","cardUserNum":17,"cardLossOperator":"","cardLossBranchName":"",)"
              R"("cardLossPrintedNum":"8800123","cardLossPhysicalNum":"","cardLossCustName":"",)"
              R"("cardLossCardType":2,"cardLossOperateName":"","cardLossMemo":"",)"
              R"("shiftTableBizday":"20240101","branchNum":5})")
        << "a time of 0 is left out";
    // Midnight is taken as local time eight hours ahead of UTC. Midnight UTC of that day is
    // 1704067200000 milliseconds, and taking off 8 hours, 28800000, gives the 1704038400000
    // expected below.
    loss.CardLossOperateTime = core::EncodeDate(2024, 1, 1);
    const TJsonValue lossJson = TCardLossJson::ToJson(loss, false);
    EXPECT_EQ(lossJson["cardLossOperateTime"]["time"], 1704038400000LL);
    const auto lossBack = TCardLossJson::FromJson(&lossJson);
    ASSERT_NE(lossBack, nullptr);
    // The plain key branchNum has to find its way back to the field with the longer name.
    EXPECT_EQ(lossBack->CardLossBranchNum, 5);
    EXPECT_DOUBLE_EQ(lossBack->CardLossOperateTime.Value(), loss.CardLossOperateTime.Value());

    model::TRelatCard relat;
    relat.RelatCardFid = "RC1";
    // Unlike the money of consumptions and deposits, this amount goes out as a JSON number: 10.5
    // without quotes in the expected text.
    relat.RelatCardMoney = 10.5;
    relat.RelatCardPayNo = "P9";
    const TJsonValue relatJson = TRelatCardJson::ToJson(relat, true);
    EXPECT_EQ(relatJson.dump(),
              R"({"javaClass":"com.tarvik.module.pos.export.dto.RelatCardDTO","relatCardFid":"RC1",)"
              R"("systemBookCode":"","branchNum":0,"shiftTableNum":0,"shiftTableBizday":"",)"
              R"("relatCardCustNum":0,"relatCardPrintedNum":"","relatCardPhysicalNum":"",)"
              R"("relatCardOperator":"","relatCardPaymentType":0,"relatCardPaymentTypeName":"",)"
              R"("relatCardBankName":"","relatCardBillref":"","relatCardMoney":10.5,"relatCardMemo":"",)"
              R"("relatCardBranchName":"","relatCardCardType":0,"relatCardCustName":"",)"
              R"("relatCardPayNo":"P9","accountBankNum":0,"relatCardMachine":""})");
    EXPECT_EQ(TRelatCardJson::FromJson(&relatJson)->RelatCardPayNo, "") << "the pay number is written only";

    // The business day arrives under a key with a small s and is written under one with a capital
    // S. An object this converter has written therefore does not give the day back when it is read
    // again.
    const TJsonValue logRead = J(R"({"cardUserLogFid":"G1","cardUserNum":17,"shiftTableBizday":"20240102",)"
                                 R"("cardUserLogTime":{"javaClass":"java.util.Date","time":1704038400000}})");
    const auto log = TCardUserLogJson::FromJson(&logRead);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->ShiftTableBizday, "20240102");
    // The log just read is the one written, so the day and the time are followed from the server's
    // form into the upload's form.
    const TJsonValue logWritten = TCardUserLogJson::ToJson(*log, true);
    EXPECT_EQ(logWritten["ShiftTableBizday"], "20240102");
    EXPECT_FALSE(logWritten.contains("shiftTableBizday"));
    EXPECT_EQ(logWritten["javaClass"], "com.tarvik.module.pos.export.dto.CardUserLogDTO");
    EXPECT_EQ(logWritten["cardUserLogTime"]["time"], 1704038400000LL);
    const TJsonValue capitalOnly = J(R"({"ShiftTableBizday":"20240103"})");
    EXPECT_EQ(TCardUserLogJson::FromJson(&capitalOnly)->ShiftTableBizday, "") << "read only as the server sends it";
}

// A single record that is missing gives a null pointer, while a missing list gives an array
// without elements. Callers of the list readers can thus ask for the count at once, but callers of
// the single readers have to test for null first.
TEST(CardRecordsJson, AReplyWithoutResultOrListGivesNilAndEmptyArrays)
{
    const TJsonValue noResult = J(R"({"id":1})");
    // Here the result is present but lacks the "list" key inside it, which must count as empty
    // just like a reply with no result at all.
    const TJsonValue noList = J(R"({"result":{"javaClass":"java.util.ArrayList"}})");
    EXPECT_EQ(TRelatCardJson::FromResult(&noResult), nullptr);
    EXPECT_EQ(TRelatCardJson::FromJsonResult(&noResult), nullptr);
    for (const TJsonValue *reply : {&noResult, &noList}) {
        EXPECT_EQ(TRelatCardJson::FromResultList(reply)->Count(), 0);
        EXPECT_EQ(TCardLossJson::FromJsonListResult(reply)->Count(), 0);
        EXPECT_EQ(TCardUserLogJson::FromJsonListResult(reply)->Count(), 0);
    }
    // The counterpart with content: both elements are read and keep their order, so index 1 holds
    // L2.
    const TJsonValue two = J(R"({"result":{"list":[{"cardLossFid":"L1"},{"cardLossFid":"L2"}]}})");
    const auto losses = TCardLossJson::FromResultList(&two);
    ASSERT_EQ(losses->Count(), 2);
    EXPECT_EQ((*losses)[1]->CardLossFid, "L2");
}

// The class hint of the list itself is written even when no hints are asked for, and the flag
// reaches only the elements. The ids in this test keep their blanks, unlike the trimmed ids of
// consumptions and losses.
TEST(CardRecordsJson, ListsAndPointChangesWriteTheirHintsAsAsked)
{
    model::TCustCouponDepositArray deposits;
    deposits.Add()->DepositId = " K1 ";
    const TJsonValue list = TCustCouponDepositJson::ToJsonList(deposits, false);
    EXPECT_EQ(list["javaClass"], "java.util.ArrayList");
    ASSERT_EQ(list["list"].size(), 1u);
    EXPECT_FALSE(list["list"][0].contains("javaClass")) << "the elements follow the flag";
    EXPECT_EQ(list["list"][0]["depositId"], " K1 ") << "the id as it is";

    model::TClientPoint point;
    // A point change on which no type was set goes out as "USE"; a type that was set is written as
    // it is.
    EXPECT_EQ(TClientPointJson::ToJson(point, false)["type"], "USE");
    point.PointType = "GET";
    point.CustomerId = " c1 ";
    const TJsonValue pointJson = TClientPointJson::ToJson(point, true);
    EXPECT_EQ(pointJson["type"], "GET");
    EXPECT_EQ(pointJson["customerId"], " c1 ");
    EXPECT_EQ(pointJson["javaClass"], "com.tarvik.module.pos.export.dto.ClientPointDTO");
}

// One log has two written forms. They differ in their class name and in whether whole numbers
// travel as JSON numbers or as text, so the form has to match the receiver.
TEST(CardRecordsJson, PaidMemberLogsGoAsNumbersForTheTillAndAsTextsForTheCardModule)
{
    model::TVipCardUserLog log;
    log.VipCardUserLogFid = "V1";
    log.BranchNum = 5;
    log.VipCardUserCategory = 3;
    // A negative state, so that the sign is checked in both forms: -1 as a number and "-1" as
    // text.
    log.VipCardUserState = -1;
    const TJsonValue pos = TVipCardUserLogJson::ToJson(log, true);
    EXPECT_EQ(pos["vipCardUserCategory"], 3);
    EXPECT_EQ(pos["vipCardUserState"], -1);
    EXPECT_EQ(pos["javaClass"], "com.tarvik.module.pos.export.dto.VipCardUserLogDTO");
    const TJsonValue card = TVipCardUserLogJson::ToCardJson(log, true);
    EXPECT_EQ(card["vipCardUserCategory"], "3");
    EXPECT_EQ(card["vipCardUserState"], "-1");
    EXPECT_EQ(card["branchNum"], "5");
    EXPECT_EQ(card["javaClass"], "com.tarvik.module.card.dto.VipCardUserLogDTO");

    model::TVipCardUserLogArray logs;
    logs.Add()->VipCardUserLogFid = "V1";
    // The last argument asks for no hints. It takes the class name off the elements, while the
    // request keeps its own.
    const TJsonValue request = TVipCardUserLogJson::ToUploadRequestJson("4301", 5, "MAC1", "U1", logs, false);
    std::vector<std::string> keys;
    for (const auto &[key, value] : request.items())
        keys.push_back(key);
    // Comparing the whole vector fixes the order too: javaClass comes after the user code here,
    // not first as in the golden objects of the losses and renewals.
    EXPECT_EQ(keys, (std::vector<std::string>{"systemBookCode", "branchNum", "terminalId", "userCode",
                                              "javaClass", "vipCardUserLogs"}));
    EXPECT_EQ(request["javaClass"], "com.tarvik.module.card.dto.PosVipCardUserLogDTO");
    EXPECT_EQ(request["vipCardUserLogs"]["list"][0]["vipCardUserLogFid"], "V1");
    EXPECT_FALSE(request["vipCardUserLogs"]["list"][0].contains("javaClass"));
}

// One record type serves three written forms and two readers. A field can be present in one form
// and absent from the next, so the record is filled with values that some forms must leave out.
TEST(ConsumePointJson, EachFormWritesAndReadsItsOwnKeys)
{
    model::TConsumePoint point;
    point.ConsumePointFid = " P1 ";
    point.ConsumePointPoint = -120;
    point.ConsumePointItemName = " 毛巾 ";
    // The code is set, so its absence from the server form is a choice of that form and not the
    // result of an empty value; the pre form below writes it.
    point.ConsumePointItemCode = "I9";
    point.ConsumePointItemGradeNum = 3;
    point.CustomerId = "C8";
    point.ConsumePointMoney = 2.5;
    const TJsonValue server = TConsumePointJson::ToJson(point, true);
    EXPECT_EQ(server["javaClass"], "com.tarvik.module.pos.export.dto.ConsumePointDTO");
    EXPECT_EQ(server["consumePointFid"], "P1");
    EXPECT_EQ(server["consumePointItemName"], " 毛巾 ") << "the item name as it is";
    EXPECT_EQ(server["consumePointPoint"], -120);
    EXPECT_EQ(server["consumePointItemGradeNum"], 3);
    EXPECT_EQ(server["customerId"], "C8");
    EXPECT_EQ(server["type"], "USE");
    EXPECT_FALSE(server.contains("consumePointDate")) << "no date for 0";
    EXPECT_FALSE(server.contains("reSendFid")) << "only when not empty";
    EXPECT_FALSE(server.contains("consumePointItemCode"));
    EXPECT_FALSE(server.contains("consumePointRepealed"));

    const TJsonValue pre = TConsumePointJson::ToPreJson(point, true);
    EXPECT_EQ(pre["javaClass"], "com.tarvik.module.pos.export.dto.PreConsumePointDTO");
    EXPECT_EQ(pre["consumePointItemCode"], "I9");
    for (const char *key : {"customerId", "type", "consumePointMoney", "pointOrderFid"})
        EXPECT_FALSE(pre.contains(key)) << key;

    // The same undated record that gave no date key in the server form gets one here. The value
    // depends on the clock, so just the presence of "time" can be checked.
    const TJsonValue crm = TConsumePointJson::ToCrmJson(point, true);
    EXPECT_EQ(crm["javaClass"], "com.tarvik.module.corvid.core.dto.card.ConsumePointDTO");
    EXPECT_TRUE(crm["consumePointDate"].contains("time")) << "the time of writing for a consumption without a date";
    EXPECT_EQ(crm["type"], "USE");
    model::TConsumePointArray points;
    // Assign fills the array's new element from the record, and the customer then has to appear in
    // the list form as well.
    points.Add()->Assign(&point);
    EXPECT_EQ(TConsumePointJson::ToCrmJsonList(points, false)["list"][0]["customerId"], "C8");

    // The reply mixes keys of both readers on purpose: each must take its own and pass over those
    // of the other. The price of 4, for example, is read by the first and stays 0 with the pre
    // reader.
    const TJsonValue reply = J(R"({"consumePointFid":"P2","consumePointRepealed":true,"pointOrderFid":"O1",
        "consumePointItemCode":"I9","customerId":"C8","consumePointPrice":4,"consumePointItemGradeNum":7})");
    const auto read = TConsumePointJson::FromJson(&reply);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->ConsumePointRepealed);
    EXPECT_EQ(read->PointOrderFid, "O1");
    EXPECT_EQ(read->ConsumePointPrice, 4);
    EXPECT_EQ(read->ConsumePointItemGradeNum, 7);
    EXPECT_EQ(read->ConsumePointItemCode, "") << "only the pre form reads the item code";
    EXPECT_EQ(read->CustomerId, "") << "never read";
    const auto preRead = TConsumePointJson::FromPreJson(&reply);
    EXPECT_EQ(preRead->ConsumePointItemCode, "I9");
    EXPECT_FALSE(preRead->ConsumePointRepealed);
    EXPECT_EQ(preRead->ConsumePointPrice, 0);
    // The null between the two records is skipped and adds no empty element: three entries give a
    // count of 2.
    const TJsonValue list = J(R"({"list":[{"consumePointFid":"P3"},null,{"consumePointFid":"P4"}]})");
    EXPECT_EQ(TConsumePointJson::FromPreJsonList(&list)->Count(), 2);
}

// The shift number is a text already in the record and stays one, while the item numbers are
// written as JSON numbers. This writer takes no flag for the class hint and writes it anyway.
TEST(ConsumePointJson, APrizeExchangeGoesWithItsShiftAsTextAndItsMoneyAsTexts)
{
    model::TPosExchangeRecordPosDTO record;
    record.ShiftTableNum = "3";
    record.ShiftTableBizday = "20261216";
    record.ItemNum = 11;
    record.ExchangeItemNum = 12;
    // The grade of the exchanged item is set and the item's own grade is not, which shows that the
    // two have separate keys and that the one left at 0 is omitted.
    record.ExchangeItemGradeNum = 2;
    // The amount goes through the same two-decimal text as the money, so 1 becomes "1.00".
    record.ItemAmount = 1;
    record.ExchangeAddMoney = 12.5;
    record.PosExchangeNo = " X1 ";
    const TJsonValue written = TPosExchangeRecordPosDTOJson::ToJson(record);
    EXPECT_EQ(written["javaClass"], "com.tarvik.module.terminal.dto.PosExchangeRecordPosDTO");
    EXPECT_EQ(written["shiftTableNum"], "3");
    EXPECT_EQ(written["exchangeAddMoney"], "12.50");
    EXPECT_EQ(written["itemAmount"], "1.00");
    EXPECT_EQ(written["posExchangeNo"], " X1 ") << "texts as they are";
    EXPECT_EQ(written["exchangeItemGradeNum"], 2);
    EXPECT_FALSE(written.contains("itemGradeNum")) << "only when not 0";
    EXPECT_FALSE(written.contains("cardUserNum")) << "only when not 0";
    record.CardUserNum = 88;
    EXPECT_EQ(TPosExchangeRecordPosDTOJson::ToJson(record)["cardUserNum"], 88);
}

} // namespace
} // namespace services::json
