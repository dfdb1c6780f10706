// The member input dialog's devices over a till session (book 4020, branch 5) against the
// tenant server's member centre and card service on loopback: the IC panel's read by card state
// (the serial of an issued card, a switched card without it), a swipe on the shared reader, the
// payment box's Alipay user id handed over from the box's own thread, the IoT device's payment
// code, and answers after the dialog closed; the phone binding's member from the IC card.
#include "MemberCentreFixture.h"
#include "cards/binding/PhoneBindingModel.h"
#include "cards/input/CardInputDevices.h"
#include "cards/member/MemberInputDevices.h"
#include "cards/member/MemberInputModel.h"
#include "params/members/CardRemote.h"
#include "platform/cards/CardCodecs.h"
#include "support/DeviceFakes.h"
#include "support/SimulatedSmartCard.h"
#include "support/SimulatedCardReaders.h"

#include <gtest/gtest.h>

namespace cards {
namespace {

using nlohmann::json;
using MM = MemberMedium;

// Joins a simulated card field, a queued dispatcher and a recording prompt to the two part structs
// that a dialog and its devices are built from. The tests add a reader, box or IoT device to
// `parts` themselves, so a dialog has just the devices its test names.
class MemberDevicesTest : public membertest::MemberCentreTest
{
protected:
    MemberDevicesTest()
    {
        env.Prompt = &prompt;
        env.Clock = [this] { return now; };
        parts.Prompt = &prompt;
        parts.Dispatcher = &ui;
        // The factory captures the fixture, so a service made during a test reads whatever lies on
        // the simulated field at that moment.
        parts.CardService = [this] { return smart.CreateCardService(); };
    }

    json Card(int num, const std::string &physical) { return CardJson(num, "IC卡", "", physical); }
    void AddMember(const std::string &phone, long long id, const json &card, json extra = json::object())
    {
        AddMemberWith(phone, id, {card}, std::move(extra));
    }
    // Lays one card whose printed number follows from its user number, 51 giving "P51". The serial
    // and the state are free, so a row can disagree with what the member centre holds for the same
    // card user.
    void LayCard(int cardUserNum, std::uint32_t serial, int cardState)
    {
        platform::TCardData data;
        data.SerialNo = serial;
        data.CenterData.CardUserNum = cardUserNum;
        data.CenterData.PrintedNum = "P" + std::to_string(cardUserNum);
        data.IssueData.State = cardState;
        // Without this the card of the row before would stay on the field next to the new one.
        smart.Field().RemoveCards();
        smart.LayCard(data);
    }

    testsupport::SimulatedSmartCard smart{&state};
    // Work posted from a device thread waits here until RunPending, which lets a test look at the
    // dialog between the device's answer and its handling.
    testsupport::QueueDispatcher ui;
    MemberInputEnv env;
    MemberInputDeviceParts parts;
};

TEST_F(MemberDevicesTest, TheIcPanelReadsTheCardByItsState)
{
    // The centre stores the serial as decimal text: 0x5151 becomes "20817". A card laid with
    // 0x5152, which is 20818, therefore does not match it.
    AddMember("13800000051", 6000000051LL, Card(51, std::to_string(0x5151)));
    env.IcMode = true;
    struct Row
    {
        int cardState;
        std::uint32_t serial;
        std::string refusal; // empty: the card user is taken
    };
    // The first two rows differ in the serial alone, and the second and third in the state alone,
    // so the wrong serial 0x5152 is refused for an issued card and ignored for a switched one.
    const std::vector<Row> rows = {
        {platform::cardstate::Issued, 0x5151, ""},
        {platform::cardstate::Issued, 0x5152, devicetexts::kSwapped},
        {platform::cardstate::ECard, 0x5152, ""}, // a switched card is read without its serial
        {platform::cardstate::Initialised, 0x5151,
         core::Format("消费卡处于[%s]状态，不能继续操作", platform::CardStateName(platform::cardstate::Initialised))},
    };
    for (const Row &row : rows) {
        LayCard(51, row.serial, row.cardState);
        MemberInputModel dialog(memberops::kDiscount, env);
        MemberInputDevices devices(dialog, parts);
        dialog.Show();
        if (!row.refusal.empty())
            prompt.ExpectMessage(row.refusal);
        // Choosing the medium is what triggers the read; no Ok() follows, and a good card closes
        // the dialog by itself. The card and the expected message must be in place before this
        // call.
        dialog.SelectMedium(MM::IcCard);
        EXPECT_EQ(dialog.State() == MemberInputModel::Outcome::Ok, row.refusal.empty()) << row.refusal;
        if (row.refusal.empty()) {
            auto card = dialog.TakeIcCardUser();
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->CardUserNum, 51);
        }
        EXPECT_TRUE(prompt.AllAnswered()) << row.refusal;
    }

    // Card user 52 was never added to the centre, so the card reads well but the lookup finds
    // nobody.
    LayCard(52, 0x5253, platform::cardstate::Issued);
    prompt.ExpectMessage(devicetexts::kNoCard);
    MemberInputModel unknown(memberops::kDiscount, env);
    MemberInputDevices devices(unknown, parts);
    unknown.Show();
    unknown.SelectMedium(MM::IcCard);
    smart.Field().RemoveCards();
    prompt.ExpectMessage(devicetexts::kCardUnreadable);
    // Choosing the same medium again reads again: the first failure left the dialog open, and now
    // the empty field gives a different message.
    unknown.SelectMedium(MM::IcCard);
    EXPECT_EQ(unknown.State(), MemberInputModel::Outcome::Open);

    // the whole input: the IC card's member with the card user read
    LayCard(51, 0x5151, platform::cardstate::Issued);
    // The devices are returned as shared_ptr<void>, so the input can keep them alive without
    // knowing their type; the pointer still runs the right destructor when it is let go.
    env.AttachDevices = [this](MemberInputModel &dialog) -> std::shared_ptr<void> {
        return std::make_shared<MemberInputDevices>(dialog, parts);
    };
    std::unique_ptr<model::TCardUser> card;
    std::unique_ptr<model::TCustomerDTO> member;
    EXPECT_TRUE(InputVipCustomer(card, member, false, memberops::kDiscount, env,
                                 [](MemberInputModel &dialog) { dialog.SelectMedium(MM::IcCard); }));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->CustomerId, 6000000051LL);
    EXPECT_EQ(state.Memos().Cards.LastMemberInputMedium(), 3);
    EXPECT_FALSE(member->JustBound);
}

TEST_F(MemberDevicesTest, ASwipeOnTheSharedReaderIsLookedUp)
{
    json card = Card(61, "");
    // Card() makes an IC card, so the storage is overwritten to make this a magnetic one.
    card["cardUserStorage"] = "磁条卡";
    AddMember("13800000061", 6000000061LL, card);
    testsupport::SimulatedMagneticCardReader reader;
    parts.Reader = &reader;
    {
        // The inner scope destroys the devices and then the dialog, in reverse order of
        // declaration; the checks after it see whether the reader was released.
        MemberInputModel dialog(memberops::kDiscount, env);
        MemberInputDevices devices(dialog, parts);
        dialog.Show();
        EXPECT_TRUE(reader.Hooked());
        prompt.Expect(testsupport::PromptKind::SystemBox, devicetexts::kReadFailed);
        reader.Fail();
        EXPECT_TRUE(reader.DataEventEnabled()) << "re-armed after the error";
        // The first argument is empty and the number comes in the second with blanks around it;
        // "P61" must be found all the same.
        reader.Swipe("", " P61 ");
        EXPECT_EQ(dialog.State(), MemberInputModel::Outcome::Ok);
        ASSERT_NE(dialog.Member(), nullptr);
        EXPECT_EQ(dialog.Member()->CustomerId, 6000000061LL);
    }
    EXPECT_FALSE(reader.Hooked());
    EXPECT_FALSE(reader.DataEventEnabled());
}

TEST_F(MemberDevicesTest, TheBoxAndTheIotDeviceHandTheirCodesOverOnTheUserInterfaceThread)
{
    // The two members are told apart by openid: the box delivers the first one's id directly,
    // while the second is reached through a payment code that first has to be resolved.
    AddMember("13800000071", 6000000071LL, Card(71, ""), {{"openid", "2088000000000071"}});
    AddMember("13800000072", 6000000072LL, Card(72, ""), {{"openid", "wx-open-72"}});
    // the payer of a WeChat payment code, as the payment service resolves it
    env.ReadOpenIdByPayCode = [](const std::string &code) {
        return code == "134567890123456789" ? std::string("wx-open-72") : std::string();
    };
    platform::paybox::TSimulatedPaymentBox box;
    platform::paybox::TSimulatedPalmDevice iot;
    parts.Box = &box;
    parts.BoxMode = 1;
    parts.Palm = &iot;
    {
        MemberInputModel dialog(memberops::kDiscount, env);
        MemberInputDevices devices(dialog, parts);
        dialog.Show();
        ASSERT_EQ(box.CallsOf("abcp_start_service").size(), 1u) << "the member page opens on show";
        // extInfo is a JSON text inside the JSON, hence the escaped quotes: the user id appears
        // after a second parse.
        box.DeliverEvent(1000, R"({"result":{"extInfo":"{\"subCode\":\"SUCCESS\",\"openResult\":1,\"alipayUid\":\"2088000000000071\"}"}})");
        // Drain lets the box's own thread finish, so an unchanged state on the next line means the
        // result was queued and not merely late.
        box.Drain();
        EXPECT_EQ(dialog.State(), MemberInputModel::Outcome::Open) << "not before the user-interface thread runs";
        EXPECT_EQ(ui.RunPending(), 1u);
        EXPECT_EQ(dialog.State(), MemberInputModel::Outcome::Ok);
        ASSERT_NE(dialog.Member(), nullptr);
        EXPECT_EQ(dialog.Member()->CustomerId, 6000000071LL);
    }
    EXPECT_EQ(log.Count("INFO", "2088000000000071"), 0) << "the user id is masked";

    {
        MemberInputModel dialog(memberops::kDiscount, env);
        MemberInputDevices devices(dialog, parts);
        dialog.Show();
        // Five digits are no payment code: the input is logged as an error and the dialog stays
        // usable for the proper code that follows.
        iot.Deliver(7007, R"({"pay_code":"12345"})");
        iot.Drain();
        ui.RunPending();
        EXPECT_EQ(log.Count("ERROR", "scanner付款码错误"), 1);
        iot.Deliver(7007, R"({"pay_code":"134567890123456789"})");
        iot.Drain();
        ui.RunPending();
        EXPECT_EQ(dialog.State(), MemberInputModel::Outcome::Ok);
        ASSERT_NE(dialog.Member(), nullptr);
        EXPECT_EQ(dialog.Member()->CustomerId, 6000000072LL);
        // Two deliveries, the refused and the accepted one, give two entries.
        EXPECT_EQ(log.Count("DEBUG", "customer_functionId:7007"), 2);
        EXPECT_EQ(log.Count("DEBUG", "134567890123456789"), 0) << "the IoT data never reaches the log";
    }

    MemberInputModel closed(memberops::kDiscount, env);
    MemberInputDevices devices(closed, parts);
    closed.Show();
    closed.Cancel();
    // The box is shared by the three dialogs of this test, so its call record counts from the
    // first Show on.
    EXPECT_EQ(box.CallsOf("abcp_start_service").size(), 4u) << "cancel closed the member page";
    box.DeliverEvent(1000, R"({"result":{"extInfo":"{\"subCode\":\"SUCCESS\",\"openResult\":1,\"alipayUid\":\"2088000000000071\"}"}})");
    box.Drain();
    // The answer is still queued and run after the cancel, as the 1 shows; the check has to happen
    // when the task runs, not when the box answers.
    EXPECT_EQ(ui.RunPending(), 1u);
    EXPECT_EQ(closed.State(), MemberInputModel::Outcome::Cancelled) << "nothing reached the closed dialog";
}

TEST_F(MemberDevicesTest, ThePhoneBindingTakesTheMemberOfTheIcCardOrEnds)
{
    AddMember("", 6000000051LL, Card(51, std::to_string(0x5151)));
    PhoneBindingParts binding;
    binding.Prompt = &prompt;
    binding.CardService = [this] { return smart.CreateCardService(); };
    // Counts across the rows and is never reset, so Row::inputs holds running totals.
    int inputs = 0;
    // Returning false plays a cashier who cancels the member dialog; the binding must then end
    // without showing its screen.
    binding.InputMember = [&](std::unique_ptr<model::TCardUser> &, std::unique_ptr<model::TCustomerDTO> &) {
        ++inputs;
        return false;
    };
    struct Row
    {
        int cardUserNum;
        int cardState;
        std::string message; // empty: the screen shows
        int inputs;          // member dialogs opened so far
    };
    const std::vector<Row> rows = {
        {51, platform::cardstate::Issued, "", 0},
        {51, platform::cardstate::ECard, "", 0},
        {51, platform::cardstate::Initialised,
         core::Format("消费卡处于[%s]状态，不能继续操作", platform::CardStateName(platform::cardstate::Initialised)), 0},
        {52, platform::cardstate::Issued, phonebindtexts::kNoCardUser, 0},
        {0, -1, "", 1}, // no card on the reader: the member dialog follows
    };
    for (const Row &row : rows) {
        // A negative state marks the row with an empty reader, where the card user number is not
        // used.
        if (row.cardState < 0)
            smart.Field().RemoveCards();
        else
            LayCard(row.cardUserNum, 0x5151, row.cardState);
        if (!row.message.empty())
            prompt.ExpectMessage(row.message);
        bool shown = false;
        ShowCustomerChangePhoneForm(binding, [&](PhoneBindingModel &screen) {
            shown = true;
            EXPECT_TRUE(screen.Binding()) << "the member has no phone";
            // The callback has to end the screen itself; cancelling keeps the member without phone
            // for the next row.
            screen.Cancel();
        });
        // The screen is expected just when a card was read and nothing was refused; the empty
        // reader has no message either, so the state is checked too.
        EXPECT_EQ(shown, row.message.empty() && row.cardState >= 0) << row.message;
        EXPECT_EQ(inputs, row.inputs) << row.message;
        EXPECT_TRUE(prompt.AllAnswered()) << row.message;
    }
}

} // namespace
} // namespace cards
