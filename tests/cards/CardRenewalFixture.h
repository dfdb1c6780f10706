// The card renewal's fixture: a till session (book 4020, branch 5, 2026-03-02 10:30) against
// the tenant server's member centre on loopback, card type 1 ("金卡") renewed for 365 days at
// 20.00, a simulated card on the reader and the card journal in a temporary folder.
#pragma once

#include "MemberCentreFixture.h"
#include "cards/renewal/RenewalModel.h"
#include "fakecenter/tenant/CardLedger.h"
#include "params/money/MoneyJournal.h"
#include "support/SimulatedSmartCard.h"
#include "support/TempDir.h"

namespace cards {

// Each test puts a card on the central side, and for an IC card also on the reader, then opens a
// renewal model on the parts built here. Those parts lead back into the fixture's own prompt,
// clock, card, journal and counters, so models opened one after another share one journal and one
// run of numbers. Their callbacks hold the fixture's address, so no model may outlive it. Results
// are checked at the centre, in the journal folder and in the lists of stored and printed numbers.
class CardRenewalTest : public membertest::MemberCentreTest
{
protected:
    CardRenewalTest()
        : MemberCentreTest({{1, "金卡", false}})
        , smart(&state)
    {
        // Counted in days, not calendar years: 2026-04-02 becomes 2027-04-02, but the next renewal
        // gives 2028-04-01, as 2028 has a 29 February.
        parameters.Types.GetItems(0)->DefaultDays = 365;
        parameters.Types.GetItems(0)->DefaultRelatMoney = 20;
    }

    static core::TDateTime Day(int y, int m, int d) { return core::EncodeDate(y, m, d); }

    void CentralCard(int num, const std::string &storage, core::TDateTime deadline)
    {
        nlohmann::json served = CardJson(num, storage, "", "", 3, "初始化|启用", 1, deadline);
        Tenant().AddRecords("cardUsers", nlohmann::json::array({served}));
        // The same JSON feeds both places, so the card's number and deadline agree in them.
        fakecenter::cards::AddCard(Tenant(), served, 0);
    }
    platform::TCardData LayIcCard(int num, std::uint32_t serial, core::TDateTime deadline)
    {
        platform::TCardData data;
        data.SerialNo = serial;
        data.CenterData.BookCode = 4020;
        data.CenterData.CardUserNum = num;
        data.CenterData.PrintedNum = "P" + std::to_string(num);
        data.CenterData.CardType = 1;
        data.CustData.CustName = "张三丰";
        data.IssueData.State = platform::cardstate::Issued;
        data.IssueData.BranchNum = 5;
        data.IssueData.Deadline = deadline;
        smart.LayCard(data);
        return data;
    }
    RenewalParts Parts()
    {
        RenewalParts parts;
        parts.Prompt = &prompt;
        parts.Clock = &clock;
        parts.Journal = &journal;
        parts.CardService = [this] { return smart.CreateCardService(); };
        // The model opens with the first entry selected.
        parts.PaymentTypes = [] { return std::vector<std::string>{"现金", "银联卡", "支票"}; };
        parts.AccountBankNum = [](const std::string &) { return 0; };
        // Incremented before use, so the first renewal is R1; a failed one keeps its number and
        // the next is R2.
        parts.NextRelatKey = [this](const std::string &) { return "R" + std::to_string(++numbered); };
        parts.OperatorName = "收银员";
        parts.MachineId = "M1";
        parts.StoreLocally = [this](const model::TRelatCard &renewal) { stored.push_back(renewal.RelatCardFid); };
        parts.PrintVoucher = [this](const model::TRelatCard &renewal) { printed.push_back(renewal.RelatCardFid); };
        return parts.Filled();
    }
    std::size_t CentralRenewals(int num)
    {
        // A real RPC read, so a fault still planned for this call would hit it too.
        const auto held = services::rpc::CoMemberRpcService::Create(*callers)->FindRelatCardByCardUserNum("4020", num);
        return held ? static_cast<std::size_t>(held->Count()) : 0;
    }

    core::FixedClock clock{"2026-03-02 10:30:00"};
    testsupport::SimulatedSmartCard smart;
    testsupport::TempDir dir;
    // Needs the folder's path, so it must stay declared after dir.
    params::TMoneyJournal journal{dir.Path()};
    int numbered = 0;
    std::vector<std::string> printed;
    std::vector<std::string> stored;
};

} // namespace cards
