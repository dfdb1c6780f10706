// The till of the card initialisation tests: the settling till's template database (book 1001,
// branch 7, the open shift of 2024-03-01), the tenant server's member centre and card ledger on
// loopback, a simulated card on the reader, a journal and a counting drawer, and the steps' parts
// over them, with the first local save failing on request and the follow-ups recorded.
#pragma once

#include "CardDebitFixture.h"
#include "cards/init/CardInitSteps.h"
#include "cards/ports/ICardDrawer.h"
#include "core/Format.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "params/money/MoneyJournal.h"
#include "params/members/CardRemote.h"
#include "support/SimulatedSmartCard.h"

namespace cardstest {

class InitDrawer final : public cards::ICardDrawer
{
public:
    void OpenCashDrawerByBrand() override { ++Opens; }
    int Opens = 0;
};

class CardInitTest : public CardDebitTest
{
protected:
    void SetUp() override
    {
        CardDebitTest::SetUp();
        params::RegisterCardRemoteService([this] { return services::rpc::CoCardRemoteRpcService::Create(callers); });
        params::RegisterCardMemberService([this] { return services::rpc::CoMemberRpcService::Create(callers); });
    }
    void TearDown() override
    {
        params::RegisterCardRemoteService(nullptr);
        params::RegisterCardMemberService(nullptr);
        CardDebitTest::TearDown();
    }
    //! The steps' parts, not yet filled.
    cards::CardInitStepParts StepParts()
    {
        cards::CardInitStepParts parts;
        parts.Prompt = &prompt;
        parts.Clock = clock.get();
        parts.Sleeper = &sleeper;
        parts.Journal = &journal;
        parts.CardService = [this] { return smart.CreateCardService(); };
        parts.Drawer = &drawer;
        parts.BookCode = "1001";
        parts.BranchNum = 7;
        parts.BranchName = "七号店";
        parts.OperatorName = "张三";
        parts.MachineId = "till-7";
        parts.DeliverTimeNeedDeposit = dateByDeposit;
        parts.IcOnline = icOnline;
        parts.NextDepositKey = [this](const std::string &bizday) {
            return orders.GenerateBizdayKey("CARD_DEPOSIT", "DEPOSIT_FID", "1001", 7, bizday);
        };
        parts.SaveLocal = [this](const model::TCardDeposit &deposit) {
            ++saves;
            // the first save fails with the error: before its row was stored, or after
            const bool fails = saves == 1 && !saveError.empty();
            if (fails && !saveLands)
                throw core::Exception(saveError);
            auto stored = model::CloneOf(deposit);
            auto saved = localdb::TLocalCardDepositService(pool.get()).DepositCenter(stored.get());
            if (fails)
                throw core::Exception(saveError);
            return saved;
        };
        parts.LocalDepositExists = [this](const std::string &fid) {
            return localdb::TLocalCardDepositService(pool.get()).CheckTmpDepositFid(fid);
        };
        parts.NewGuid = [] { return std::string(32, 'A'); };
        parts.SendOpenCardMarketTickets = [this](const model::TCardUser &) { followUps.push_back("开卡赠券"); };
        parts.SendDepositMarketTickets = [this](model::TCardDeposit &) { followUps.push_back("卡存款赠券"); };
        parts.WriteIssueLog = [this](const model::TCardUser &) { followUps.push_back("发卡"); };
        parts.WriteDepositIssueLog = [this](const model::TCardDeposit &) { followUps.push_back("存款发卡"); };
        parts.WriteDepositChangeLog = [this](const std::string &, const std::string &fid, double money, double cash) {
            followUps.push_back(core::Format("修改存款金额 %s %.2f %.2f", fid, money, cash));
        };
        parts.PaymentAccountBankNum = [](const std::string &) { return 3; };
        parts.ShowTip = [this](const std::string &text) { tips.push_back(text); };
        return parts;
    }

    params::TMoneyJournal journal{dir.Path() / "journal"};
    testsupport::SimulatedSmartCard smart{&state};
    InitDrawer drawer;
    bool dateByDeposit = false;
    bool icOnline = false;
    std::string saveError;
    bool saveLands = false;
    int saves = 0;
    std::vector<std::string> followUps;
    std::vector<std::string> tips;
};

} // namespace cardstest
