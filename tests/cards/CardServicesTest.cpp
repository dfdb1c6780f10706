// The card services of the card screens over a till session (book 4020, branch 5) against the
// tenant server's card service on loopback, with the simulated IC reader: the IC card's password
// with its SMS step, the card-type upgrade with its task read and reported, and the physical
// card reissued for an electronic card user on both kinds of till, also when its reply is lost.
#include "MemberCentreFixture.h"
#include "cards/input/SmsCodeCheck.h"
#include "cards/services/CardPasswordServices.h"
#include "cards/services/PhysicalCardReissue.h"
#include "fakecenter/tenant/CardLedger.h"
#include "platform/cards/CardCodecs.h"
#include "params/members/CardRemote.h"
#include "services/rpc/VipCustomerRpcService.h"
#include "support/SimulatedSmartCard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace cards {
namespace {

using nlohmann::json;

// The tests call the card services directly and check three sides of each result: the prompts
// shown, what the tenant server stored or received, and what the card on the simulated reader
// holds afterwards. The fixture supplies the reader and a clock that a test can move, and a
// derived fixture adds an electronic card user with all that a reissue needs. Prompts and server
// faults are planned before the call that meets them. Since the reader and the server keep their
// state through a test, later steps build on what earlier ones left behind.
class CardServicesTest : public membertest::MemberCentreTest
{
protected:
    // The default is a card in use, state 3; tests that need a card still free to be given out
    // pass state 1.
    json Card(int num, const std::string &storage, int stateCode = 3, const std::string &stateName = "初始化|启用")
    {
        return CardJson(num, storage, "", "", stateCode, stateName);
    }
    void LayIcCard(int cardUserNum, const std::string &phone, std::int32_t password)
    {
        platform::TCardData data;
        // The serial follows from the card user, for example 0x5100 + 95 = 0x515F, so that
        // different card users get different cards.
        data.SerialNo = 0x5100 + static_cast<std::uint32_t>(cardUserNum);
        data.CenterData.CardUserNum = cardUserNum;
        data.CenterData.PrintedNum = "P" + std::to_string(cardUserNum);
        data.CenterData.CardType = 1;
        data.IssueData.State = platform::cardstate::Issued;
        data.CustData.Phone = phone;
        // The password is held on the card as a plain number in this field, and 0 means that none
        // is set.
        data.CustData.Reserved = password;
        // Any earlier card is taken away first, so a second call swaps the card.
        smart.Field().RemoveCards();
        smart.LayCard(data);
    }

    testsupport::SimulatedSmartCard smart{&state};
    // This is a copy of the fixture's time, so a test can move it on without touching the
    // original.
    core::TDateTime clock = now;
};

TEST_F(CardServicesTest, TheIcCardKeepsItsPasswordAsANumber)
{
    Parameter().ChangePWNeedSmsCheck = true;
    LayIcCard(95, "13800000095", 1234);
    CardPasswordParts parts;
    parts.Prompt = &prompt;
    // Drawing a fixed code lets the test type the matching one.
    parts.Sms.Draw = [] { return 4711; };
    parts.Sms.Clock = [this] { return clock; };
    parts.CardService = [this] { return smart.CreateCardService(); };
    // Each call of the input takes one entry off the front. Calling it with the list empty would
    // be undefined, so the runs that are refused or declined must end before they ask for a
    // password.
    std::vector<std::string> typed = {"", "5678"};
    parts.InputNewPassword = [&](std::string &password, const std::string &medium) {
        EXPECT_EQ(medium, "IC卡");
        password = typed.front();
        typed.erase(typed.begin());
        return true;
    };
    // Reads the field through a new service each time, so the value comes from the card and not
    // from the code under test.
    auto reserved = [this] { return smart.CreateCardService()->ReadCustData().Reserved; };

    // The prompts come in this order: permission to send the code, the code itself, then the
    // result.
    prompt.ExpectConfirm(passwordtexts::kSmsAsk).Answer(true);
    prompt.Expect(testsupport::PromptKind::InputNumberString, smstexts::kAsk).Answer("4711");
    prompt.ExpectMessage(passwordtexts::kCleared);
    EXPECT_TRUE(SetIcCardPassword(false, parts));
    // The card started with 1234, so 0 shows that the empty entry was really written.
    EXPECT_EQ(reserved(), 0) << "an empty entry clears the password";
    EXPECT_EQ(Tenant().DataSet("smsCodes").size(), 1u);

    // The clock is read through the fixture, so moving it makes the code three minutes old. The
    // service then offers to send a new one; after a no, the old code 4711 is still accepted and
    // the centre's list stays at one.
    clock = core::IncMinute(clock, 3);
    prompt.ExpectConfirm(passwordtexts::kSmsAsk).Answer(true);
    prompt.ExpectConfirm(smstexts::kResend).Answer(false);
    prompt.Expect(testsupport::PromptKind::InputNumberString, smstexts::kAsk).Answer("4711");
    prompt.ExpectMessage(passwordtexts::kSet);
    EXPECT_TRUE(SetIcCardPassword(false, parts));
    EXPECT_EQ(reserved(), 5678);
    EXPECT_EQ(Tenant().DataSet("smsCodes").size(), 1u) << "the code of three minutes ago";

    // Saying no to the SMS ends the change with false, and the password set before stays on the
    // card.
    prompt.ExpectConfirm(passwordtexts::kSmsAsk).Answer(false);
    EXPECT_FALSE(SetIcCardPassword(false, parts));
    EXPECT_EQ(reserved(), 5678);

    LayIcCard(96, "1380000009", 0); // ten characters: no phone to send to
    typed = {"42"};
    // The SMS check is still switched on, yet no question about it is expected: without a usable
    // phone number the step is passed over, and "42" is stored as 42.
    prompt.ExpectMessage(passwordtexts::kSet);
    EXPECT_TRUE(SetIcCardPassword(false, parts));
    EXPECT_EQ(reserved(), 42);

    // With no card in the field the read fails first, so only the error message appears and no
    // password is asked for.
    smart.Field().RemoveCards();
    prompt.ExpectMessage(passwordtexts::kIcReadFailed);
    EXPECT_FALSE(SetIcCardPassword(true, parts));
    // Checks that no queued prompt is left over, which would mean that an expected question never
    // came.
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardServicesTest, APendingUpgradeIsAppliedOnceWithTheTillsBranch)
{
    // One card user has an IC card and the other a magnetic card, to compare an upgrade that
    // writes to the reader with one that does not.
    Tenant().AddRecords("cardUsers", json::array({Card(17, "IC卡"), Card(18, "磁条卡")}));
    CardUpgradeParts parts;
    parts.Prompt = &prompt;
    parts.CardService = [this] { return smart.CreateCardService(); };
    LayIcCard(17, "", 0);

    // There is no task yet either, but being offline is reported before the tasks are looked up.
    state.Online = false;
    prompt.ExpectMessage(typeupgradetexts::kOffline);
    EXPECT_FALSE(CheckCardTypeUpgrade("17", parts));
    state.Online = true;

    prompt.ExpectMessage(typeupgradetexts::kNoTask);
    EXPECT_FALSE(CheckCardTypeUpgrade("17", parts));

    // Both tasks lead from type 1 to type 2, the type whose name appears in the question. Neither
    // record names a shop.
    Tenant().AddRecords("cardUserUpgrades", json::array({
                                                {{"cardUpgradeNum", 501}, {"cardUserNum", 17}, {"cardUpgradeOriCardType", 1}, {"cardUpgradeNewCardType", 2}},
                                                {{"cardUpgradeNum", 502}, {"cardUserNum", 18}, {"cardUpgradeOriCardType", 1}, {"cardUpgradeNewCardType", 2}},
                                            }));
    prompt.ExpectConfirm("检测到升级任务，卡类型升级为[钻石卡]，是否升级？").Answer(false);
    EXPECT_FALSE(CheckCardTypeUpgrade("17", parts));
    // After a no, the centre has no applied upgrade and the card keeps type 1, so the task is
    // still open for the next call.
    EXPECT_EQ(Tenant().StoredCount("appliedCardUpgrades"), 0u);
    EXPECT_EQ(smart.CreateCardService()->ReadCenterData().CardType, 1);

    prompt.ExpectConfirm("检测到升级任务，卡类型升级为[钻石卡]，是否升级？").Answer(true);
    EXPECT_TRUE(CheckCardTypeUpgrade("17", parts));
    EXPECT_EQ(smart.CreateCardService()->ReadCenterData().CardType, 2) << "the new type on the IC card";
    const json applied = Tenant().StoredOne("appliedCardUpgrades", "17");
    // The stored task had no shop, so the 5 is filled in from the till's branch. The javaClass
    // checked below is likewise added on the way to the server.
    EXPECT_EQ(applied["upgrade"]["cardUpgradeOperateShop"], 5);
    EXPECT_EQ(applied["upgrade"]["cardUpgradeNum"], 501);
    EXPECT_TRUE(applied["upgrade"].contains("javaClass"));
    // The same call now finds nothing to do, because the applied task no longer counts as pending.
    prompt.ExpectMessage(typeupgradetexts::kNoTask);
    EXPECT_FALSE(CheckCardTypeUpgrade("17", parts)) << "done once";

    // a magnetic card's upgrade never touches the reader
    smart.Field().RemoveCards();
    prompt.ExpectConfirm("检测到升级任务，卡类型升级为[钻石卡]，是否升级？").Answer(true);
    EXPECT_TRUE(CheckCardTypeUpgrade("18", parts));
    // One entry is from card user 17 and one from 18, so the magnetic card's upgrade was reported
    // although the reader was empty.
    EXPECT_EQ(Tenant().StoredCount("appliedCardUpgrades"), 2u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(CardServicesTest, TheWecomCheckLogsItsLinesAndRepaintsAlsoWithoutAnAnswer)
{
    int pumped = 0;
    // The pump is registered outside the fixture and refers to a local counter, so it has to be
    // taken out again before the test ends.
    params::RegisterCardRemoteMessagePump([&] { ++pumped; });
    Tenant().SetDataSet("wecomCustomers", {{"6000000091", {{"display", true}, {"errorMessage", "您还未加入企业微信群"}}}});
    const auto service = services::rpc::CoVipCustomerRpcService::Create(*callers);
    const auto wecom = params::RemoteCheckWecomCustomer(*service, "6000000091");
    ASSERT_NE(wecom, nullptr);
    // The second call meets a server error and gives null, but must go through the same logging
    // and repainting as the first.
    server.PlanFault("BizJsonRPC.checkWecomCustomer", {fakecenter::TenantFault::Kind::Http500});
    EXPECT_EQ(params::RemoteCheckWecomCustomer(*service, "6000000092"), nullptr);
    params::RegisterCardRemoteMessagePump(nullptr);
    // Two calls, one answered and one failed, give one repaint each.
    EXPECT_EQ(pumped, 2);
    // Each member has one line for the start and one for the end, so a failed request also leaves
    // a finished pair in the log.
    for (const char *member : {"6000000091", "6000000092"}) {
        EXPECT_EQ(log.Count("INFO", std::string("开始获取企业微信会员") + member), 1) << member;
        EXPECT_EQ(log.Count("INFO", std::string("完成获取企业微信会员") + member), 1) << member;
    }
    EXPECT_EQ(server.JournalOf("BizJsonRPC.checkWecomCustomer").front().Params[0], "4020");
}

//! The waits of the read-back; at the wait the centre's card reads catch up with its ledger.
class CatchingUpSleeper final : public platform::ISleeper
{
public:
    // Nothing really waits: the duration is noted and the call returns at once. CatchUp runs in
    // place of the time passing, and when it is empty the centre's reads stay as they were.
    void Sleep(std::chrono::milliseconds duration) override
    {
        Waits.push_back(duration);
        if (CatchUp)
            CatchUp();
    }
    std::vector<std::chrono::milliseconds> Waits;
    std::function<void()> CatchUp;
};

// Adds an electronic card user, number 30 printed P30, that is still without a physical card, and
// the parts for giving it one.
class ReissueTest : public CardServicesTest
{
protected:
    ReissueTest()
    {
        const json electronic = Card(30, "电子卡");
        Tenant().SetDataSet("cardUsers", json::array({electronic}));
        // The card user is entered in the ledger as well as in the data set. The replacement
        // changes the ledger, and the reads follow only when CatchUp copies it over.
        fakecenter::cards::AddCard(Tenant(), electronic, 0);
        holder.CardUserNum = 30;
        holder.CardUserPrintedNum = "P30";
        holder.CardUserStorage = "电子卡";
        holder.CardUserCardType = 1;
        parts.Prompt = &prompt;
        parts.CardService = [this] { return smart.CreateCardService(); };
        // The keys count up from R-1, so a test can tell from the number whether an earlier
        // attempt already used one.
        parts.NextReplaceKey = [this](const std::string &) { return "R-" + std::to_string(++keys); };
        parts.Sleeper = &sleeper;
        parts.MachineId = "M-1";
        // the branch's cash account the replacement is booked to
        auto banks = std::make_unique<model::TAccountBankArray>();
        // The array owns the account and the pointer only borrows it, so the account is filled in
        // before the array is moved into the cache below.
        model::TAccountBank *account = banks->Add();
        account->AccountBankNum = 22;
        account->AccountBankEnabled = true;
        account->AccountBankCashFlag = true;
        // The account is tied to the branch of the running session, so that it is the one found
        // for this till.
        account->AccountBankBranchNum = params::Session().BranchNum();
        PutList(params::cachekey::AccountBank, std::move(banks));
        sleeper.CatchUp = [this] {
            Tenant().SetDataSet("cardUsers", json::array({fakecenter::cards::Card(Tenant(), 30)}));
        };
    }
    void LayBlankIcCard(std::int32_t cardState, double balance, const std::string &printed)
    {
        platform::TCardData data;
        // The serial is the same on every call. Laying the card again therefore gives back the
        // same physical card, which the journal tests depend on.
        data.SerialNo = 0x6131;
        // Number 31 is the initialised card's own. It is sent as the card to be used up, and on
        // the card it gives way to 30 once the reissue is done.
        data.CenterData.CardUserNum = 31;
        data.CenterData.PrintedNum = printed;
        data.IssueData.State = cardState;
        data.PurseData.Balance = balance;
        smart.Field().RemoveCards();
        smart.LayCard(data);
    }
    std::string PrintedAtCentre() { return fakecenter::cards::Card(Tenant(), 30)["cardUserPrintedNum"]; }
    //! An IC reissue the centre takes but whose marking the reader refuses three times.
    void ReissueWithRefusedMarking()
    {
        parts.IcMode = true;
        // Only with a journal in the parts can the unfinished marking be picked up later; the
        // other reissue tests leave it out.
        parts.Journal = &journal;
        LayBlankIcCard(platform::cardstate::Initialised, 0, "N31");
        // All three write attempts are refused, so the card stays exactly as it was laid, while
        // the centre has already booked it.
        for (int nth = 1; nth <= 3; ++nth)
            smart.Field().FailNth("write", nth);
        prompt.ExpectConfirm(reissuetexts::kPlaceCard).Answer(true);
        prompt.ExpectMessage(reissuetexts::kMarkFailed);
        // False is returned although the centre took the card, since the card on the reader cannot
        // be used as card user 30's yet.
        EXPECT_FALSE(ReissuePhysicalCard(holder, parts));
        EXPECT_EQ(PrintedAtCentre(), "N31") << "the centre took the card";
        ASSERT_EQ(journal.Files().size(), 1u);
        const params::TMoneyEntry entry = params::TMoneyJournal::Read(journal.Files()[0]);
        EXPECT_EQ(entry.Kind, kIcReissueJournalKind);
        // The serial is stored as decimal text: 0x6131 becomes "24881". It ties the open marking
        // to this one card.
        EXPECT_EQ(entry.CardSerial, std::to_string(0x6131));
        EXPECT_EQ(entry.CardUserNum, 30);
    }
    platform::TIssueData IssueOnReader() { return smart.CreateCardService()->ReadIssueData(); }

    model::TCardUser holder;
    ReissueParts parts;
    // The directory has to stand before the journal: members are initialised in the order of their
    // declaration, and the journal takes its path from it.
    testsupport::TempDir dir;
    params::TMoneyJournal journal{dir.Path()};
    CatchingUpSleeper sleeper;
    int keys = 0;
};

TEST_F(ReissueTest, AnIcCardMustBeAnEmptyInitialisedCard)
{
    parts.IcMode = true;
    struct Row
    {
        std::int32_t cardState;
        double balance;
        const char *printed;
        std::string refusal;
    };
    // Each row differs from the acceptable card, initialised with balance 0 and number "N31", in
    // just one value, so the refusal can only come from that value.
    const std::vector<Row> rows = {
        {platform::cardstate::Initialised, 0.01, "N31", reissuetexts::kBalance},
        {platform::cardstate::Issued, 0, "N31",
         core::Format(reissuetexts::kWrongState, platform::CardStateName(platform::cardstate::Issued))},
        {platform::cardstate::Initialised, 0, " ", reissuetexts::kBadCard},
    };
    for (const Row &row : rows) {
        LayBlankIcCard(row.cardState, row.balance, row.printed);
        prompt.ExpectConfirm(reissuetexts::kPlaceCard).Answer(true);
        prompt.ExpectMessage(row.refusal);
        EXPECT_FALSE(ReissuePhysicalCard(holder, parts)) << row.refusal;
    }
    // The reader still holds the last bad card, but a no at the first question ends the call
    // before the card is judged, so no refusal is expected.
    prompt.ExpectConfirm(reissuetexts::kPlaceCard).Answer(false);
    EXPECT_FALSE(ReissuePhysicalCard(holder, parts));
    EXPECT_TRUE(server.JournalOf("CardRPC.replace").empty()) << "nothing sent before the checks passed";

    LayBlankIcCard(platform::cardstate::Initialised, 0, "N31");
    prompt.ExpectConfirm(reissuetexts::kPlaceCard).Answer(true);
    prompt.ExpectMessage("卡片[P30]补发实体卡成功！");
    EXPECT_TRUE(ReissuePhysicalCard(holder, parts));
    EXPECT_EQ(PrintedAtCentre(), "N31");
    // The card changes from initialised to electronic and its card user from 31 to 30; it now
    // belongs to the holder instead of standing for a card user of its own.
    EXPECT_EQ(smart.CreateCardService()->ReadIssueData().State, platform::cardstate::ECard);
    EXPECT_EQ(smart.CreateCardService()->ReadCenterData().CardUserNum, 30) << "the card is the card user's";
    const auto sent = server.JournalOf("CardRPC.replace");
    ASSERT_EQ(sent.size(), 1u);
    const json &replace = sent[0].Params[0];
    // The request names both sides: 31 is the card being used up, 30 the card user who receives
    // it. The new number is the one printed on the card.
    EXPECT_EQ(replace["replaceInitCardNum"], 31);
    EXPECT_EQ(replace["replaceCardCustNum"], 30);
    EXPECT_EQ(replace["replaceCardNewPhysicalNum"], "N31");
    EXPECT_EQ(replace["replaceCardOldPrintedNum"], "P30");
    EXPECT_EQ(replace["replaceCardMemo"], "补发实体卡");
    // The first key is still unused, so the refused and declined attempts before drew none.
    EXPECT_EQ(replace["replaceCardFid"], "R-1");
    EXPECT_EQ(replace["replaceCardMachine"], "M-1");
    EXPECT_EQ(replace["replaceCardPaymentType"], 1);
    EXPECT_EQ(replace["accountBankNum"], 22);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ReissueTest, AMagneticCardIsTheCardUsersOnceTheCentreTookIt)
{
    // The input callback reads this variable by reference, so changing it later changes what the
    // next call types.
    std::string typed = "M40";
    parts.InputCardNumber = [&](std::string &number, std::string &second) {
        number = typed;
        second.clear();
        return true;
    };
    // No card with this number is at the centre yet, so the till refuses by itself.
    prompt.ExpectMessage(reissuetexts::kNotInitialised);
    EXPECT_FALSE(ReissuePhysicalCard(holder, parts));

    // The default state 3 marks the first card as in use, and state 1 marks the second as only
    // initialised. The printed numbers are overwritten to match what is typed.
    json used = Card(40, "磁条卡");
    used["cardUserPrintedNum"] = "M40";
    json fresh = Card(41, "磁条卡", 1, "初始化");
    fresh["cardUserPrintedNum"] = "M41";
    Tenant().AddRecords("cardUsers", json::array({used, fresh}));
    prompt.Expect(testsupport::PromptKind::SystemBox);
    EXPECT_FALSE(ReissuePhysicalCard(holder, parts)) << "a card in use is not given again";

    typed = "M41";
    prompt.ExpectMessage("卡片[P30]补发实体卡成功！");
    EXPECT_TRUE(ReissuePhysicalCard(holder, parts)) << "true: the card user has its card";
    EXPECT_EQ(PrintedAtCentre(), "M41");
    // The reply arrived, so there was no need to wait and read the card user back.
    EXPECT_TRUE(sleeper.Waits.empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ReissueTest, AReplacementWhoseReplyIsLostIsReadBackNotSentAgain)
{
    json fresh = Card(41, "磁条卡", 1, "初始化");
    fresh["cardUserPrintedNum"] = "M41";
    Tenant().AddRecords("cardUsers", json::array({fresh}));
    parts.InputCardNumber = [](std::string &number, std::string &) {
        number = "M41";
        return true;
    };
    fakecenter::TenantFault lost;
    // The centre carries out the replacement but its reply never arrives, so the till cannot tell
    // at first whether it was booked.
    lost.What = fakecenter::TenantFault::Kind::DropBeforeReply;
    server.PlanFault("CardRPC.replace", lost);
    prompt.ExpectMessage("卡片[P30]补发实体卡成功！");
    EXPECT_TRUE(ReissuePhysicalCard(holder, parts));
    EXPECT_EQ(server.JournalOf("CardRPC.replace").size(), 1u) << "sent once";
    // One wait was enough: during it CatchUp copies the ledger into the reads, and the read-back
    // finds M41 on card user 30. That is taken as success without a second request.
    EXPECT_EQ(sleeper.Waits, std::vector<std::chrono::milliseconds>{kReissueReadBackWait});
    EXPECT_EQ(PrintedAtCentre(), "M41");

    // a lost request the centre never booked: the card user still has its old number
    fakecenter::cards::AddCard(Tenant(), Card(30, "电子卡"), 0);
    Tenant().SetDataSet("cardUsers", json::array({Card(30, "电子卡"), fresh}));
    fakecenter::TenantFault cut;
    // This fault ends the request before anything is booked, so reading back shows the old number
    // and the call reports failure.
    cut.What = fakecenter::TenantFault::Kind::Http502;
    server.PlanFault("CardRPC.replace", cut);
    sleeper.CatchUp = nullptr;
    prompt.Expect(testsupport::PromptKind::SystemBox);
    EXPECT_FALSE(ReissuePhysicalCard(holder, parts));
    EXPECT_EQ(PrintedAtCentre(), "P30");
    // The total covers both halves of the test, one wait each.
    EXPECT_EQ(sleeper.Waits.size(), 2u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ReissueTest, ARefusedMarkingIsWrittenAtTheCardsNextReadOntoThatCardOnly)
{
    ReissueWithRefusedMarking();
    // This read is taken while the right card is still on the reader, and is used below when
    // another card has taken its place.
    const platform::TCardData read = smart.CreateCardService()->ReadCardData(false);
    IcCardParts ic;
    ic.Prompt = &prompt;
    ic.CardService = [this] { return smart.CreateCardService(); };
    ic.Journal = &journal;

    // the card read, then another card laid in its place: the other card is never written
    platform::TCardData other;
    other.SerialNo = 0x7272;
    other.CenterData.CardUserNum = 32;
    other.CenterData.PrintedNum = "N32";
    other.IssueData.State = platform::cardstate::Initialised;
    smart.Field().RemoveCards();
    smart.LayCard(other);
    // The data passed in belongs to the card with the open marking, but a different one lies on
    // the reader. The marking must not be written there, so the journal entry stays for later.
    EXPECT_EQ(ResolveReadIcCard(read, {}, ic).What, IcReadResolution::Next::Proceed);
    EXPECT_EQ(IssueOnReader().State, platform::cardstate::Initialised);
    EXPECT_EQ(journal.Files().size(), 1u);
    // This time the read is of the other card itself; its serial has no entry in the journal, so
    // it is handled as usual.
    EXPECT_EQ(ResolveReadIcCard(smart.CreateCardService()->ReadCardData(false), {}, ic).What,
              IcReadResolution::Next::Proceed);
    EXPECT_EQ(journal.Files().size(), 1u) << "no write waits for that card";

    // the card itself is back: it is marked first and read as the card user's
    LayBlankIcCard(platform::cardstate::Initialised, 0, "N31");
    const IcReadResolution back = ResolveReadIcCard(smart.CreateCardService()->ReadCardData(false), {}, ic);
    // The caller is told to open the card again as an electronic one and gets the number and card
    // user for it, because the data it passed in was read before the marking.
    EXPECT_EQ(back.What, IcReadResolution::Next::ReopenElectronic);
    EXPECT_EQ(back.PrintedNum, "N31");
    EXPECT_EQ(back.CardUserNum, 30);
    EXPECT_EQ(IssueOnReader().State, platform::cardstate::ECard);
    EXPECT_EQ(smart.CreateCardService()->ReadCenterData().CardUserNum, 30);
    // The entry is removed once the marking is on the card; keeping it would bring the same write
    // back at the next read.
    EXPECT_TRUE(journal.Files().empty());
    // The one request is the original reissue; catching up on the marking sends nothing to the
    // centre.
    EXPECT_EQ(server.JournalOf("CardRPC.replace").size(), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(ReissueTest, AReissueTriedAgainAfterARefusedMarkingOnlyMarksTheCard)
{
    ReissueWithRefusedMarking();
    // The card still lies on the reader and the planned write failures are used up. Its journal
    // entry shows that only the marking is missing, so the usual question and success message
    // appear without another request.
    prompt.ExpectConfirm(reissuetexts::kPlaceCard).Answer(true);
    prompt.ExpectMessage("卡片[P30]补发实体卡成功！");
    EXPECT_TRUE(ReissuePhysicalCard(holder, parts));
    EXPECT_EQ(server.JournalOf("CardRPC.replace").size(), 1u) << "the centre holds it: never sent twice";
    EXPECT_EQ(smart.CreateCardService()->ReadCenterData().CardUserNum, 30);
    EXPECT_TRUE(journal.Files().empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace cards
