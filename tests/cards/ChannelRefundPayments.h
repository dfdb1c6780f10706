// The payment service a card screen's refund goes back through, over the tenant server on
// loopback: the customer pays online first, the till refunds under its own refund numbers.
#pragma once

#include "OkPrompt.h"
#include "cards/detail/DepositRefundRun.h"
#include "cards/detail/UnConsumePointRun.h"
#include "cards/membership/PurchaseRefundModel.h"
#include "cards/prizes/PrizeExchangeRecordModel.h"
#include "OnlinePayFixture.h"
#include "fakecenter/TenantServerProcess.h"
#include "params/money/FindingChecks.h"
#include "params/money/MoneyClosing.h"
#include "params/money/RefundsFoundGiven.h"
#include "shell/wiring/CardDetailWiring.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace cardstest {

using TChannelRefund =
    std::function<params::TTerminalAnswer(model::TPosOrder &order, const std::string &type, const std::string &refundNo)>;

//! The payment service of a card screen's centre, answering the till's calls as the tenant's (they
//! carry no book code), and the till's callers of it: the customer's payment, the till's channel
//! refund under a number it drew, its read-back, and the refunds the service booked.
class ChannelRefundPayments
{
public:
    void Serve(fakecenter::TenantState &tenant, int port)
    {
        tenant.SetDataSet("allpayParam", {{"AppID", params::testing::kAppId},
                                          {"Secret", params::testing::kSecret},
                                          {"levelSign", false}});
        till.PointAt(port);
    }
    //! The customer paid `money` online under the pay number.
    void CustomerPaid(const std::string &payNo, double money)
    {
        auto paid = services::allpay::testing::PayOrder(money);
        paid->OrderNo = payNo;
        const auto booked = till.Services().Allpay()->PayByBarcode(params::testing::kAppId, params::testing::kSecret,
                                                                   *paid, params::testing::kPayCode, "", "");
        EXPECT_TRUE(booked && booked->TradeState) << (booked ? booked->AlipayResult : std::string("no reply"));
    }
    //! The pseudo order a refund goes back under: the pay number the customer paid under, the
    //! money, the order's source (none: the sale's own).
    static std::unique_ptr<model::TPosOrder> PseudoOrder(double money, std::string payNo, std::string source = {})
    {
        auto order = services::allpay::testing::PayOrder(money);
        order->OrderNo = std::move(payNo);
        if (!source.empty())
            order->OrderSource = std::move(source);
        return order;
    }
    std::function<std::string(const std::string &payNo)> NewRefundNo()
    {
        return [this](const std::string &payNo) { return till.till.refunds.IssueRefundNo(payNo); };
    }
    //! The till's own channel refund under the number given.
    TChannelRefund Channel()
    {
        return [this](model::TPosOrder &order, const std::string &type, const std::string &refundNo) {
            params::OnlinePayQueries queries = till.Queries();
            return shell::RefundOnlineUnderNumber(queries, order, type, refundNo);
        };
    }
    //! The till's channel refund of an entry sent again under its own numbers (the pseudo order of
    //! that source under its pay number, the entry's money, paid by "支付宝").
    params::TRefundAgain Again(std::string source)
    {
        return [this, source = std::move(source)](const params::TMoneyEntry &entry) {
            const auto order = PseudoOrder(entry.Amount.value_or(0), entry.RefundPayNo, source);
            return Channel()(*order, "支付宝", entry.RefundNo).Outcome;
        };
    }
    std::function<services::TPeerOutcome(const std::string &payNo, const std::string &refundNo)> ReadBack()
    {
        return [this](const std::string &payNo, const std::string &refundNo) {
            return till.Queries().ReadBackRefund(payNo, refundNo);
        };
    }
    //! The card screens' refunds through this service: their pseudo orders (the pay number the
    //! customer paid under, the money given back), the till's refund numbers, its channel and its
    //! read-back.
    void Route(cards::DepositRefundParts &parts)
    {
        parts.BuildRefundOrder = [](const model::TCardDeposit &refunded) {
            return PseudoOrder(refunded.DepositCash, refunded.DepositFid, "卡存款");
        };
        parts.NewRefundNo = NewRefundNo();
        parts.RefundOnline = Channel();
        parts.ReadBackRefund = ReadBack();
    }
    void Route(cards::UnConsumePointParts &parts)
    {
        parts.Centre.ReadBackRefund = ReadBack();
        parts.Centre.RefundAgain = Again("POS其他收支");
        parts.BuildRefundOrder = [](const model::TOtherInout &doc) {
            return PseudoOrder(std::fabs(doc.OtherInoutMoney), doc.OtherInoutBillNo + "H", "POS其他收支");
        };
        parts.NewRefundNo = NewRefundNo();
        parts.RefundOnline = Channel();
    }
    void Route(cards::PrizeExchangePorts &ports)
    {
        ports.BuildRefundOrder = [](const model::TOtherInout &doc, const std::string &orderNo) {
            return PseudoOrder(std::fabs(doc.OtherInoutMoney), orderNo, "POS其他收支");
        };
        ports.NewRefundNo = NewRefundNo();
        ports.RefundOnline = Channel();
        ports.ReadBackRefund = ReadBack();
    }
    void Route(cards::PurchaseRefundParts &parts)
    {
        parts.BuildRefundOrder = [](const model::TVipCardUserLog &log, const std::string &payNo) {
            return PseudoOrder(-log.VipCardUserMoney, payNo);
        };
        parts.NewRefundNo = NewRefundNo();
        parts.RefundOnline = Channel();
        parts.ReadBackRefund = ReadBack();
    }
    //! The refunds the service booked, and their sum.
    static std::pair<int, long long> Refunded(fakecenter::TenantState &tenant)
    {
        std::pair<int, long long> booked;
        for (const fakecenter::PeerLedgerEntry &entry : tenant.Ledger("allpay").EntriesOf("refund")) {
            ++booked.first;
            booked.second += std::llround(std::fabs(static_cast<double>(entry.Fen)));
        }
        return booked;
    }

    params::testing::OnlinePayTill till;
};

//! A card screen's refund lost on its way out to the payment service (a 502: nothing booked) while
//! every read-back of it fails, found "资金已发生" by a manager, and the logins after it.
class RefundFoundGiven
{
public:
    RefundFoundGiven(fakecenter::TenantServer &server, const params::TMoneyJournal &journal)
        : m_server(server)
        , m_journal(journal)
    {}
    //! The screen's `run` with the refund lost, a login, and the manager's closing of the one
    //! operation left open; false when it was not closed.
    bool LostAndFoundGiven(const std::function<void()> &run)
    {
        m_server.PlanFault("payRpc.refund", {fakecenter::TenantFault::Kind::Http502});
        for (int i = 0; i < 20; ++i)
            m_server.PlanFault("payRpc.refundAppeal", {fakecenter::TenantFault::Kind::Http502});
        run();
        (void)Login();
        const std::vector<params::TOpenMoneyOp> open = params::HandClosableMoneyOps(m_journal);
        EXPECT_EQ(open.size(), 1u);
        return open.size() == 1
               && params::CloseMoneyOpByHand(m_journal, open.front().JournalFile, params::EHandFinding::Moved, "店长王")
                      == params::EHandClosed::Closed;
    }
    //! A login; what it told the cashier.
    std::string Login()
    {
        const std::size_t before = cashier.Shown().size();
        params::ResolveAllMoneyRoads(m_journal, &cashier);
        const std::vector<std::string> shown = cashier.Shown();
        std::string told;
        for (std::size_t i = before; i < shown.size(); ++i)
            told += shown[i];
        return told;
    }
    //! The service answering at last: the login sends the refund again under its own number once
    //! (`fen` booked), names the difference once, and a later login sends nothing more.
    void ExpectSentAgainOnceTheServiceAnswers(fakecenter::TenantState &tenant, long long fen)
    {
        ASSERT_EQ(ChannelRefundPayments::Refunded(tenant).first, 0) << "nothing given back before";
        m_server.ClearFaults();
        const std::string told = Login();
        EXPECT_THAT(told, ::testing::HasSubstr("以下操作经对方核实与人工核实结果不符"));
        EXPECT_THAT(told, ::testing::HasSubstr("[店长王]核实为资金已发生，对方核实为资金未发生"));
        EXPECT_THAT(told, ::testing::HasSubstr("已按对方结果重新退款"));
        EXPECT_EQ(ChannelRefundPayments::Refunded(tenant), (std::pair<int, long long>{1, fen}))
            << "the refund sent again under its own number";
        EXPECT_EQ(m_server.JournalOf("payRpc.refund").size(), 2u);
        EXPECT_EQ(params::FindingChecksKept(m_journal), 0u);
        EXPECT_EQ(Login(), "") << "named once";
        EXPECT_EQ(m_server.JournalOf("payRpc.refund").size(), 2u) << "nothing sent again";
    }

    checkouttest::OkPrompt cashier;

private:
    fakecenter::TenantServer &m_server;
    const params::TMoneyJournal &m_journal;
};

} // namespace cardstest
