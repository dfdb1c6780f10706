// The card replacement's fixture: a till session (book 4020, branch 5, 2026-03-02 10:30) against
// the tenant server's member centre on loopback, lost cards with 30.00 on them, the new card's
// number typed, a simulated card on the reader and the card journal in a temporary folder.
#pragma once

#include "MemberCentreFixture.h"
#include "cards/iccard/IcCardRoutines.h"
#include "cards/replace/CardReplaceRun.h"
#include "fakecenter/tenant/CardLedger.h"
#include "params/money/MoneyJournal.h"
#include "support/DeviceFakes.h"
#include "support/SimulatedSmartCard.h"
#include "support/TempDir.h"

namespace cards {

class CardReplaceTest : public membertest::MemberCentreTest
{
protected:
    CardReplaceTest()
        : smart(&state)
    {}

    //! A lost card user of the centre, and the till's copy of it.
    std::unique_ptr<model::TCardUser> LostCard(int num, const std::string &storage)
    {
        nlohmann::json card = CardJson(num, storage, "", "", 7, "初始化|启用|挂失");
        card["cardBalance"] = {{"cardUserNum", num}, {"cardBalanceMoney", 30}};
        Tenant().AddRecords("cardUsers", nlohmann::json::array({card}));
        fakecenter::cards::AddCard(Tenant(), card, 30);
        auto read = params::RemoteReadCardUser(num, "test");
        EXPECT_NE(read, nullptr);
        return read;
    }
    void IssuedCard(int num, const std::string &printed, int code)
    {
        nlohmann::json card = CardJson(num, "磁条卡", "", "", code, code == 1 ? "初始化" : "初始化|启用");
        card["cardUserPrintedNum"] = printed;
        Tenant().AddRecords("cardUsers", nlohmann::json::array({card}));
    }
    CardReplaceParts Parts(bool ic)
    {
        CardReplaceParts parts;
        parts.Prompt = &prompt;
        parts.Clock = &clock;
        parts.Sleeper = &sleeper;
        parts.Journal = &journal;
        parts.IcCardEnabled = ic;
        parts.CardService = [this] { return smart.CreateCardService(); };
        parts.CheckReplaceRight = [] { return true; };
        parts.InputCardNo = [this](std::string &printed, std::string &second) {
            printed = typed;
            second.clear();
            return true;
        };
        parts.NextReplaceKey = [this](const std::string &) { return "H" + std::to_string(++numbered); };
        parts.AccountBankNum = [](const std::string &) { return 0; };
        // the centre's card as its ledger holds it now (the tenant server's reads answer the
        // card as it was stored)
        parts.ReadCardUser = [this](int num) {
            auto card = params::RemoteReadCardUser(num, "test");
            const nlohmann::json held = fakecenter::cards::Card(Tenant(), num);
            if (card && held.is_object())
                card->CardUserPrintedNum = held["cardUserPrintedNum"].get<std::string>();
            return card;
        };
        parts.StoreLocally = [this](const model::TReplaceCard &r) { stored.push_back(r.ReplaceCardFid); };
        parts.PrintReceipt = [this](const model::TReplaceCard &r) { receipts.push_back(r.ReplaceCardFid); };
        parts.OperatorName = "收银员";
        parts.MachineId = "M1";
        parts.ShiftBizday = "20260302";
        return parts.Filled();
    }
    TReplaceRequest Request(const model::TCardUser &card, int days, double fee, const std::string &type)
    {
        TReplaceRequest request;
        request.Card = &card;
        request.LossDays = days;
        request.Fee = fee;
        request.PaymentType = type;
        request.NewDeadline = core::EncodeDate(2027, 1, 1);
        request.Point = 8;
        return request;
    }
    void LayInitialisedCard(std::uint32_t serial, const std::string &printed)
    {
        platform::TCardData fresh;
        fresh.SerialNo = serial;
        fresh.CenterData.BookCode = 4020;
        fresh.CenterData.CardUserNum = 901;
        fresh.CenterData.PrintedNum = printed;
        fresh.CenterData.CardType = 1;
        fresh.IssueData.State = platform::cardstate::Initialised;
        smart.Field().RemoveCards();
        smart.LayCard(fresh);
    }
    //! What a card screen reading the card later works with.
    IcCardParts LaterRead()
    {
        IcCardParts ic;
        ic.Prompt = &prompt;
        ic.CardService = [this] { return smart.CreateCardService(); };
        ic.Journal = &journal;
        return ic;
    }
    platform::TCardData OnReader() { return smart.CreateCardService()->ReadCardData(false); }
    std::string CentralPrinted(int num) { return fakecenter::cards::Card(Tenant(), num)["cardUserPrintedNum"]; }
    //! A cash replacement of card `num` to the new card `newCard` whose booking is answered by a 500
    //! (behind which the centre booked it, or not), the screen's own read of the card failing too:
    //! its entry is left open for the journal.
    void LeaveOpenBehindA500(int num, const std::string &newCard, bool booked)
    {
        const auto card = LostCard(num, "磁条卡");
        typed = newCard;
        fakecenter::TenantFault fault{fakecenter::TenantFault::Kind::Http500};
        fault.AfterEffect = booked;
        server.PlanFault("CardRPC.replace", fault);
        CardReplaceParts parts = Parts(false);
        parts.ReadCardUser = [](int) -> std::unique_ptr<model::TCardUser> { throw std::runtime_error("读卡超时"); };
        prompt.ExpectConfirm("当前会员卡用户是否需换卡，换卡后原会员卡将不可用，是否继续？").Answer(true);
        prompt.Expect(testsupport::PromptKind::SystemBox);
        (void)RunCardReplace(Request(*card, 5, 10, "现金"), parts);
    }
    std::size_t CentralReplacements(int num)
    {
        const auto held =
            services::rpc::CoMemberRpcService::Create(*callers)->FindReplaceCardByCardUserNum("4020", num);
        return held ? static_cast<std::size_t>(held->Count()) : 0;
    }

    core::FixedClock clock{"2026-03-02 10:30:00"};
    testsupport::RecordingSleeper sleeper;
    testsupport::SimulatedSmartCard smart;
    testsupport::TempDir dir;
    params::TMoneyJournal journal{dir.Path()};
    std::string typed = "N100";
    int numbered = 0;
    std::vector<std::string> stored;
    std::vector<std::string> receipts;
};

} // namespace cards
