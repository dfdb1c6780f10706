/*
 * Checks how terminal settings are read from service replies and how the AI info is written and
 * read back. Most tests parse a literal reply, pass it to a converter's static reader and compare
 * the members of the returned object as text. The cases also pin down what absent data gives: a
 * single object reads as nullptr when there is nothing to read, while a list reads as an empty
 * array. The tests share no state, and parsed replies are kept in a local variable while a reader
 * uses their raw pointer.
 */
#include "services/json/org/TerminalSettingsJson.h"

#include "FieldCheck.h"

#include <gtest/gtest.h>

namespace services::json {
namespace {

using testing::ExpectFields;

TEST(TerminalSettingsJson, BranchMatrixReadsOnlyItsSwitches)
{
    // The switches come in several forms on purpose: true, the number 1 and the text "true" must
    // all read as set. The reply also has keys without an entry in the table below, such as
    // "branchMatrixTransferFee", and a null for "branchExtend5".
    const auto reply = ParseJsonLenient(R"({"result":{
        "systemBookCode":"1001","branchNum":7,"branchMatrixTransferFee":3.5,
        "branchExtend1":"一","branchExtend10":"十","branchExtend5":null,
        "posWxPayUnReadMember":true,"printInvoiceQrcode":1,"basicSetSource":"总部",
        "enableElectronicTicket":"true","printElectronicTicketQrcode":false,
        "noPrintPaperTicket":true,"noPrintPaperTicketCardOnly":true,"cardDepositNoCash":true,
        "posShiftEnableOnlineCash":true,"enablePosFaceRec":true,"posFaceRecIdleMinute":15,
        "posScanKitItemNoIn":true,"posShiftAutomaticallyCash":true,
        "negativeStockDisableLogin":true,"negativeInventoryNoShiftClosed":true,
        "requireEvaluation":true,"forceEvaluation":true,
        "couponIncludeCouponTotalMoneyType":"1,2"}})");
    auto matrix = TBranchMatrixJson::FromJsonResult(reply.get());
    ASSERT_NE(matrix, nullptr);
    // The values are compared as text, so a set switch is "True" and the number 15 is "15".
    ExpectFields(*matrix,
                 {{"BranchExtend1", "一"},
                  {"BranchExtend10", "十"},
                  {"PosWxPayUnReadMember", "True"},
                  {"PrintInvoiceQrcode", "True"},
                  {"BasicSetSource", "总部"},
                  {"EnableElectronicTicket", "True"},
                  {"NoPrintPaperTicket", "True"},
                  {"NoPrintPaperTicketCardOnly", "True"},
                  {"CardDepositNoCash", "True"},
                  {"PosShiftEnableOnlineCash", "True"},
                  {"EnablePosFaceRec", "True"},
                  {"PosFaceRecIdleMinute", "15"},
                  {"PosScanKitItemNoIn", "True"},
                  {"PosShiftAutomaticallyCash", "True"},
                  {"NegativeStockDisableLogin", "True"},
                  {"NegativeInventoryNoShiftClosed", "True"},
                  {"RequireEvaluation", "True"},
                  {"ForceEvaluation", "True"},
                  {"CouponIncludeCouponTotalMoneyType", "1,2"}});
    // Without a "result", and likewise for a null pointer, there is no object at all, not one
    // filled with defaults.
    const auto noResult = ParseJsonLenient(R"({"error":null})");
    EXPECT_EQ(TBranchMatrixJson::FromJsonResult(noResult.get()), nullptr);
    EXPECT_EQ(TBranchMatrixJson::FromJsonResult(nullptr), nullptr);
}

TEST(TerminalSettingsJson, MachineDetailsAndProfileFieldsAsLists)
{
    // Three elements give two lines: the null is skipped, while the empty object counts as a line
    // without values.
    const auto details = ParseJsonLenient(R"({"list":[
        {"itemNum":120301,"branchNum":3,"posMachineNum":2,"itemSequence":9,"systemBookCode":"1001"},
        null,{}]})");
    auto lines = TPosMachineDetailJson::FromJsonList(details.get());
    ASSERT_EQ(lines->Count(), 2);
    ExpectFields(*lines->GetItems(0),
                 {{"ItemNum", "120301"},
                  {"BranchNum", "3"},
                  {"PosMachineNum", "2"},
                  {"ItemSequence", "9"},
                  {"SystemBookCode", "1001"}});
    // Index 1 is the empty object, since the null between the two left no gap.
    ExpectFields(*lines->GetItems(1), {});

    // The list sits under "result" here, hence the reader whose name ends in Result. "required"
    // appears once as false and once as 1, and the 1 must read as True.
    const auto profile = ParseJsonLenient(
        R"({"result":{"list":[{"name":"生日","enable":true,"required":false},{"name":"性别","required":1}]}})");
    auto fields = TUserProfileJson::FromJsonListResult(profile.get());
    ASSERT_EQ(fields->Count(), 2);
    ExpectFields(*fields->GetItems(0), {{"Name", "生日"}, {"Enable", "True"}});
    ExpectFields(*fields->GetItems(1), {{"Name", "性别"}, {"Required", "True"}});

    // Three ways of having no elements: no list, an empty list and no result. They must give an
    // array with a count of 0, so a caller can loop over it without testing for nullptr.
    for (const char *text : {R"({"result":{}})", R"({"result":{"list":[]}})", "{}"}) {
        const auto empty = ParseJsonLenient(text);
        ASSERT_NE(TUserProfileJson::FromJsonListResult(empty.get()), nullptr) << text;
        EXPECT_EQ(TUserProfileJson::FromJsonListResult(empty.get())->Count(), 0) << text;
        EXPECT_EQ(TPosMachineDetailJson::FromJsonListResult(empty.get())->Count(), 0) << text;
    }
    EXPECT_EQ(TPosMachineDetailJson::FromJsonList(nullptr)->Count(), 0);
}

TEST(TerminalSettingsJson, PersistenceParamsUnwrapTheOutreachEmployees)
{
    // Pairs a parameter text with the expected content of EmployeeOutreaches, which is a string
    // and not a list.
    struct Case
    {
        const char *text;
        const char *outreaches;
    };
    // The list's elements are joined with commas, whether they are numbers or texts: [5,9] and
    // ["5","9"] both give "5,9". A list that is present but empty gives "-1", which keeps it apart
    // from null or an absent key, both of which give "".
    const Case cases[] = {
        {R"({"employeeOutreaches":{"javaClass":"java.util.ArrayList","list":[5,9]}})", "5,9"},
        {R"({"employeeOutreaches":{"javaClass":"java.util.ArrayList","list":["5","9"]}})", "5,9"},
        {R"({"employeeOutreaches":{"javaClass":"java.util.ArrayList","list":[]}})", "-1"},
        {R"({"employeeOutreaches":null})", ""},
        {R"({})", ""},
    };
    for (const Case &c : cases) {
        auto param = TPosPersistenceParamJson::FromJsonText(c.text);
        ASSERT_NE(param, nullptr) << c.text;
        EXPECT_EQ(param->EmployeeOutreaches, c.outreaches) << c.text;
    }

    auto param = TPosPersistenceParamJson::FromJsonText(
        R"({"enableCoinWallet":true,"coinWalletType":"零钱包","cardBranchShare":true,
            "coinWalletEveryHint":true,"coinWalletHintWhenOrderSatisfy":true})");
    ASSERT_NE(param, nullptr);
    ExpectFields(*param,
                 {{"EnableCoinWallet", "True"},
                  {"CoinWalletType", "零钱包"},
                  {"CardBranchShare", "True"},
                  {"CoinWalletEveryHint", "True"},
                  {"CoinWalletHintWhenOrderSatisfy", "True"}});
    // Text that cannot be parsed gives nullptr, in contrast to "{}" above, which gives an object
    // with empty members.
    for (const char *bad : {"", "not json", "{"})
        EXPECT_EQ(TPosPersistenceParamJson::FromJsonText(bad), nullptr) << bad;
}

TEST(TerminalSettingsJson, AiInfoWritesItsFourMembersAndReadsThemBack)
{
    TAiInfoParam info;
    // The blanks are trimmed on writing: " A1 " becomes "A1" in the text below.
    info.AiNo = " A1 ";
    info.AiVersion = "2";
    info.BranchNum = 3;
    const TJsonValue written = TAiInfoParam::ToJson(info, true);
    // Comparing the dumped text also fixes the order of the keys, with the class name first.
    // PosAiSnCode is still empty here and is left out.
    EXPECT_EQ(written.dump(),
              R"({"javaClass":"com.tarvik.module.base.export.dto.PosMachineInfoDTO",)"
              R"("aiNo":"A1","aiVersion":"2","branchNum":3})");
    // The basic form differs in its class name, and the update form on the next check must equal
    // the basic one.
    EXPECT_EQ(TAiInfoParam::ToBasicJson(info, true)["javaClass"],
              "com.tarvik.module.basic.dto.PosMachineInfoDTO");
    EXPECT_EQ(TAiInfoParam::ToInfoUpdateJson(info, true), TAiInfoParam::ToBasicJson(info, true));
    EXPECT_FALSE(TAiInfoParam::ToJson(info, false).contains("javaClass"));

    // The text read back still contains "javaClass", which must not disturb the reader. The member
    // that was left out comes back as an empty string.
    auto back = TAiInfoParam::FromJsonText(written.dump());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->AiNo, "A1");
    EXPECT_EQ(back->AiVersion, "2");
    EXPECT_EQ(back->PosAiSnCode, "");
    EXPECT_EQ(back->BranchNum, 3);

    // Once it has a value, the serial code is written too and survives the way through text and
    // back.
    info.PosAiSnCode = "SN-9";
    EXPECT_EQ(TAiInfoParam::FromJsonText(TAiInfoParam::ToJson(info, false).dump())->PosAiSnCode,
              "SN-9");
    // A text that is not JSON gives nullptr, and so does an empty one.
    EXPECT_EQ(TAiInfoParam::FromJsonText("A1;2"), nullptr);
    EXPECT_EQ(TAiInfoParam::FromJsonText(""), nullptr);
}

} // namespace
} // namespace services::json
