// The holder data screen over a till session (book 4020, branch 5) against the tenant server's
// member centre and card service on loopback, and a simulated IC card on the reader: the phone
// of another member refused before any SMS, the ID number against the birth date, the expiry
// of permanent and limited types, the save at the centre and the IC writes that keep the card's
// password, and a failing save that writes nothing.
#include "MemberCentreFixture.h"
#include "cards/holder/HolderDataModel.h"
#include "fakecenter/tenant/CardLedger.h"
#include "model/runtime/CloneOf.h"
#include "support/SimulatedSmartCard.h"

#include <gtest/gtest.h>

namespace cards {
namespace {

using nlohmann::json;
using testsupport::PromptKind;
using Holder = HolderDataModel;

class HolderDataTest : public membertest::MemberCentreTest
{
protected:
    HolderDataTest()
    {
        parts.Prompt = &prompt;
        parts.Now = [this] { return now; };
        // Both privilege questions are answered yes, so a refusal in these tests comes from the
        // data or the card and not from a missing right.
        parts.HasPrivilege = [](const std::string &) { return true; };
        parts.CheckPrivilege = [](const std::string &) { return true; };
        // Records the request and reports the code as confirmed. An empty `smsAsked` therefore
        // shows that no code was requested, and an entry shows for which card user and to which
        // phone it was.
        parts.VerifySmsCode = [this](int num, const std::string &phone) {
            smsAsked.emplace_back(num, phone);
            return true;
        };
        // Each request makes another service over the one simulated reader, so what the screen
        // writes can be read back through a service made later.
        parts.CardService = [this] { return smart.CreateCardService(); };
    }
    //! A card user without member, known to the card service and its ledger.
    json LoneCard(int num, const std::string &phone, core::TDateTime deadline = core::TDateTime())
    {
        json card = CardJson(num, "磁条卡", phone, "", 3, "初始化|启用", 1, deadline);
        // CardJson sets no holder name, so it is added to the finished record.
        card["cardUserCustName"] = "张三";
        Tenant().AddRecords("cardUsers", json::array({card}));
        fakecenter::cards::AddCard(Tenant(), card, 10);
        return card;
    }
    std::unique_ptr<model::TCardUser> CardUser(const json &card)
    {
        // The record goes through its text form because the fixture builds nlohmann objects, while
        // TCardUserJson reads a services::TJsonValue.
        const services::TJsonValue value = services::TJsonValue::parse(card.dump());
        return services::json::TCardUserJson::FromJson(&value);
    }
    //! Opens the screen over the card user and runs `edit` in it.
    HolderResult Open(const model::TCardUser &card, const std::function<void(Holder &)> &edit)
    {
        // The card is handed over by address and must live until this call returns. An `edit` that
        // leaves the screen open gives Cancelled, as the refused phone below shows.
        return ShowModifyCustInfoForm("磁条卡", "", "", &card, parts, edit);
    }

    HolderDataParts parts;
    testsupport::SimulatedSmartCard smart{&state};
    std::vector<std::pair<int, std::string>> smsAsked;
};

TEST_F(HolderDataTest, AnotherMembersPhoneIsRefusedBeforeAnySms)
{
    AddMemberWith("13900000041", 41, {CardJson(41, "磁条卡", "13900000041")});
    AddMemberWith("13900000042", 42, {CardJson(42, "磁条卡", "13900000042")});
    // With the SMS check switched on, an empty `smsAsked` at the end means that the refusal came
    // first, not that no code was needed.
    Parameter().ChangePhoneNeedSmsCheck = true;
    const auto card = CardUser(CardJson(41, "磁条卡", "13900000041"));
    prompt.ExpectMessage("手机号码[13900000042]已存在会员，请重新填写手机号码！");
    const HolderResult result = Open(*card, [](Holder &screen) {
        EXPECT_EQ(screen.OldPhone(), "13900000041") << "the member's phone";
        screen.Phone = "13900000042";
        screen.Ok();
        EXPECT_EQ(screen.State(), Holder::Outcome::Open);
        EXPECT_EQ(screen.Focused(), Holder::Field::Phone);
    });
    EXPECT_EQ(result, HolderResult::Cancelled);
    EXPECT_TRUE(smsAsked.empty());
    // The journal of the centre's calls shows that the refused phone never reached the save.
    EXPECT_TRUE(server.JournalOf("CustomerRPC.updateCustomerInfo").empty());
}

TEST_F(HolderDataTest, AMembersNewPhoneIsConfirmedByTheOldPhoneAndSaved)
{
    AddMemberWith("13900000041", 41, {CardJson(41, "磁条卡", "13900000041")});
    Parameter().ChangePhoneNeedSmsCheck = true;
    const auto card = CardUser(CardJson(41, "磁条卡", "13900000041"));
    // The question has to be queued before Ok() runs, since the screen asks it from inside that
    // call.
    prompt.ExpectConfirm("修改手机号码将发生验证码到原登记手机，是否继续？").Answer(true);
    const HolderResult result = Open(*card, [](Holder &screen) {
        screen.Phone = "13900000049";
        screen.Ok();
    });
    EXPECT_EQ(result, HolderResult::Ok);
    ASSERT_EQ(smsAsked.size(), 1u);
    // The code goes to 13900000041, the phone registered so far, and not to the newly typed
    // 13900000049.
    EXPECT_EQ(smsAsked[0], std::make_pair(41, std::string("13900000041")));
    const auto saved = server.JournalOf("CustomerRPC.updateCustomerInfo");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].Params[0], 5) << "the till's branch";
    EXPECT_EQ(saved[0].Params[1], "41");
    EXPECT_EQ(saved[0].Params[3]["cardUserPhone"], "13900000049");
    EXPECT_TRUE(server.JournalOf("CardRPC.updateInfo").empty()) << "only the coupon-selling tenants";
}

// The number carries the birth date from its 7th character on: eight digits in the 18-character
// form (19900307) and six in the 15-character form (900307). A mismatch or another length is a
// question to the cashier, whose yes lets the number pass.
TEST_F(HolderDataTest, TheIdNumberIsCheckedAgainstTheBirthDate)
{
    Parameter().DelieverNeedCardNum = true;
    const auto card = CardUser(LoneCard(51, "13900000051"));
    struct Case
    {
        const char *name;
        std::string id;
        const char *asked; // null: passes without a question
        bool answer;
        bool valid;
    };
    // All rows are checked against the birth date 1990-03-07. The last one carries 1991, which
    // would raise the birth question too, but only the length question is expected: a yes there
    // ends the check.
    const Case cases[] = {
        {"18 characters matching", "110101199003070012", nullptr, false, true},
        {"15 characters matching", "110101900307001", nullptr, false, true},
        {"18 characters not matching, no", "110101199103070012", holdertexts::kIdBirth, false, false},
        {"18 characters not matching, yes", "110101199103070012", holdertexts::kIdBirth, true, true},
        {"16 characters, no", "1101011990030700", holdertexts::kIdLength, false, false},
        {"16 characters, yes: the birth check is skipped", "1101011991030700", holdertexts::kIdLength, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A model of its own for each row, so that no field or answer carries over from the row
        // before.
        Holder screen("磁条卡", std::nullopt, model::CloneOf(*card), nullptr, parts);
        screen.Name = "张三";
        screen.Sex = "男";
        screen.IdType = "身份证";
        screen.IdNum = c.id;
        screen.Birth = core::EncodeDate(1990, 3, 7);
        // A row without a question queues nothing, so the check has to pass without a prompt.
        if (c.asked)
            prompt.ExpectConfirm(c.asked).Answer(c.answer);
        EXPECT_EQ(screen.ValidateCustInfo(), c.valid);
        EXPECT_TRUE(prompt.AllAnswered()) << "asked once";
    }
}

TEST_F(HolderDataTest, OnlyAPermanentCardsExpiryIsEditable)
{
    struct Case
    {
        core::TDateTime deadline;
        bool enabled;
    };
    // A dated card and one with no date set are both locked; only the deadline one second past
    // midnight on 2100-01-01 counts as permanent and opens the field.
    for (const Case &c : {Case{core::EncodeDate(2030, 6, 30), false}, Case{core::TDateTime(), false},
                          Case{core::EncodeDateTime(2100, 1, 1, 0, 0, 1, 0), true}}) {
        model::TCardUser card;
        // Type code 1 is the 金卡 that the fixture lends, which is where the expected type text
        // comes from.
        card.CardUserNum = 52;
        card.CardUserCardType = 1;
        card.CardUserDeadline = c.deadline;
        Holder screen("磁条卡", std::nullopt, model::CloneOf(card), nullptr, parts);
        EXPECT_EQ(screen.ExpiryEnabled(), c.enabled) << core::DateTimeToStr(c.deadline);
        EXPECT_EQ(screen.TypeText, "金卡") << "a type outside the list is shown by name";
    }
}

TEST_F(HolderDataTest, TheEditFiltersDropWhatTheCentreRefuses)
{
    // Quote and equals sign are dropped from a name, while letters of any script stay.
    EXPECT_EQ(Holder::Filtered(Holder::Field::Name, "O'Brien=张"), "OBrien张");
    EXPECT_EQ(Holder::Filtered(Holder::Field::Firm, "A=B"), "AB");
    // A phone keeps digits and hyphens; the blank, the x and the Chinese character go, and the
    // digits on either side close up.
    EXPECT_EQ(Holder::Filtered(Holder::Field::Phone, "0571-88 12x34张"), "0571-881234");
}

// These tests pass no card user to the form, so it takes the card from the reader and its record
// through LoadCardUser.
class HolderIcTest : public HolderDataTest
{
protected:
    //! Card user 17 ("P17", serial 4711) issued on the reader, password 654321.
    platform::TCardData IcCard()
    {
        platform::TCardData data;
        data.SerialNo = 4711;
        data.CenterData.BookCode = 4020;
        data.CenterData.CardUserNum = 17;
        data.CenterData.PrintedNum = "P17";
        data.CenterData.CardType = 1;
        data.IssueData.State = platform::cardstate::Issued;
        data.CustData.CustName = "李四";
        data.CustData.Phone = "13900000017";
        // The password sits in this field of the card's holder data, so rewriting the name must
        // carry it along.
        data.CustData.Reserved = 654321;
        return data;
    }
    // Without the ledger entry the tenant still lists the card user, but the save fails; the
    // failing-save test relies on this.
    void SetUpCard(bool inLedger)
    {
        json card = CardJson(17, "IC卡", "13900000017", "4711");
        Tenant().AddRecords("cardUsers", json::array({card}));
        if (inLedger)
            fakecenter::cards::AddCard(Tenant(), card, 10);
        smart.LayCard(IcCard());
        // Answers with the same record whatever it is asked for. The JSON is captured by copy
        // because the local `card` is gone when the form calls.
        parts.LoadCardUser = [this, card](int, const std::string &, const std::string &) { return CardUser(card); };
    }
};

TEST_F(HolderIcTest, TheHolderIsWrittenOntoTheCardWithItsPassword)
{
    SetUpCard(true);
    const HolderResult result = ShowModifyCustInfoForm("IC卡", "", "", nullptr, parts, [](Holder &screen) {
        // The record from CardJson has no holder name, so this one was read from the card.
        EXPECT_EQ(screen.Name, "李四");
        screen.Name = "李四新";
        screen.Sex = "女";
        screen.Ok();
    });
    EXPECT_EQ(result, HolderResult::Ok);
    const platform::TCardData written = smart.CreateCardService()->ReadCardData(false);
    EXPECT_EQ(written.CustData.CustName, "李四新");
    EXPECT_TRUE(written.CustData.IsFemale);
    EXPECT_EQ(written.CustData.Reserved, 654321) << "the card keeps its password";
    // The ledger has the new name as well, so both the centre and the card were updated.
    EXPECT_EQ(fakecenter::cards::Card(Tenant(), 17)["cardUserCustName"], "李四新");
}

TEST_F(HolderIcTest, AFailingSaveSaysSoAndWritesNothing)
{
    SetUpCard(false);
    std::size_t writes = 0;
    // Any message is accepted here; its text is checked further down, by its beginning only,
    // because the reason for the failure follows it.
    prompt.Expect(PromptKind::Message).AnswerBy([] { return testsupport::PromptAnswer(); });
    const HolderResult result = ShowModifyCustInfoForm("IC卡", "", "", nullptr, parts, [&](Holder &screen) {
        // Counted once the screen is open, so that the comparison below covers just what Ok()
        // does.
        writes = smart.Field().Count("write");
        screen.Name = "王五";
        screen.Ok();
    });
    EXPECT_EQ(result, HolderResult::Cancelled);
    ASSERT_FALSE(prompt.Shown().empty());
    EXPECT_EQ(prompt.Shown().back().text.rfind("修改客户资料保存失败，未做任何修改：", 0), 0u)
        << prompt.Shown().back().text;
    EXPECT_EQ(smart.Field().Count("write"), writes);
    EXPECT_EQ(smart.CreateCardService()->ReadCardData(false).CustData.CustName, "李四");
}

TEST_F(HolderIcTest, ACardInAnotherStateIsRefused)
{
    platform::TCardData card = IcCard();
    // Only the state differs from the card that the other tests open, so it alone causes the
    // refusal.
    card.IssueData.State = platform::cardstate::Initialised;
    smart.LayCard(card);
    prompt.Expect(PromptKind::Message);
    const HolderResult result =
        ShowModifyCustInfoForm("IC卡", "", "", nullptr, parts, [](Holder &) { ADD_FAILURE() << "shown"; });
    EXPECT_EQ(result, HolderResult::NotShown);
    EXPECT_EQ(prompt.Shown().back().text.rfind("消费卡处于[", 0), 0u) << prompt.Shown().back().text;
}

} // namespace
} // namespace cards
