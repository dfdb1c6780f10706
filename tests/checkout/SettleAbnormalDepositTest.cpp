// Settling a temporary card deposit from the transaction history on the real database: the
// refusals that leave it pending, the refund deposit's balance rule, and a centre-kept card
// whose deposit the member centre holds already.
#include "HistoryFixture.h"
#include "checkout/history/SettleAbnormalDeposit.h"
#include "model/StateOps.h"
#include "paramdocs/states/DocStates.h"

#include <gtest/gtest.h>

namespace checkouttest {
namespace {

class SettleAbnormalDepositTest : public HistoryTest
{
protected:
    //! A temporary deposit of 100 to centre-kept card 11, pay number `payNo`.
    //! A temporary deposit of 100 to centre-kept card 11; a refund when `refund` is set.
    std::unique_ptr<model::TCardDeposit> Pending(bool refund = false)
    {
        const std::string fid = "D" + std::to_string(1000 + ++made);
        const std::string payNo = refund ? fid + "B" : fid;
        auto d = Deposit(fid, "2024-03-01 09:00:00");
        d->DepositCategory = 1;
        d->DepositPayNo = payNo;
        d->DepositState = "失败";
        d->DepositPaymentTypeName = "微信支付";
        deposits.SaveTmpDeposit(d.get());
        return d;
    }
    checkout::DepositSettleParts DepositParts()
    {
        checkout::DepositSettleParts parts{prompt, deposits, {}, {}};
        parts.Appeal = [this](const std::string &fid, const std::string &) {
            checkout::OnlinePayAppealAnswer answer;
            answer.Error = appealError;
            answer.PaidMoney = answer.ReceivedMoney = 100;
            answer.TransactionNo = "T-" + fid;
            answer.Channel = "微信支付";
            return answer;
        };
        parts.QueryOnlineRefundResult = [this](const std::string &, const std::string &, std::string &no) {
            no = "R-1";
            return refundError;
        };
        parts.RemoteReadCardUser = [this](int) {
            auto user = std::make_unique<model::TCardUser>();
            user->GetCardBalance()->CardBalanceMoney = balance;
            user->CardUserDepositCount = 4;
            user->SetCardUserState(model::CopyState(*cardState));
            return user;
        };
        parts.RemoteReadCardDeposit = [this](const std::string &) {
            return centreCopy ? std::unique_ptr<model::TCardDeposit>(
                                    static_cast<model::TCardDeposit *>(centreCopy->Clone().release()))
                              : nullptr;
        };
        parts.RemoteCardDeposit = [this](const model::TCardDeposit &d) { posted.push_back(d.DepositFid); };
        parts.ErrorLog = [this](const std::string &text) { errors.push_back(text); };
        parts.PrintDepositReceipt = [this](const model::TCardDeposit &d) { depositPrints.push_back(d.DepositFid); };
        parts.EnableBrowsing = [this](bool on) { browsing.push_back(on); };
        return parts;
    }
    bool Press(model::TCardDeposit &d)
    {
        checkout::SettleAbnormalDeposit settle(DepositParts());
        return settle.Pay(d);
    }

    int made = 0;
    std::string appealError;
    std::string refundError;
    double balance = 500;
    std::unique_ptr<model::TState> cardState = paramdocs::CardStateInitOrEnabled();
    std::unique_ptr<model::TCardDeposit> centreCopy;
    std::vector<std::string> posted;
    std::vector<std::string> errors;
    std::vector<bool> browsing;
};

TEST_F(SettleAbnormalDepositTest, RefusalsLeaveTheDepositPending)
{
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<model::TCardDeposit>()> build;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"an earlier shift",
         [this] {
             auto d = Pending();
             d->ShiftTableBizday = "20240229";
             return d;
         },
         "不是本班次的账单，不允许操作！"},
        {"handled already",
         [this] {
             auto d = Pending();
             deposits.DepositCenter(d.get());
             return d;
         },
         "该存款单据已处理，不允许操作！"},
        {"not paid",
         [this] {
             appealError = "单据未支付";
             return Pending();
         },
         "[调整已收款失败]原因：单据未支付"},
        {"a refund not refunded",
         [this] {
             refundError = "单据未退款";
             return Pending(true);
         },
         "[调整已收款失败]原因：单据未退款"},
        {"a refund larger than the card's balance",
         [this] {
             balance = 99.99;
             return Pending(true);
         },
         "卡内余额不足，无法退款"},
        {"a locked card",
         [this] {
             cardState = paramdocs::CardStateLost();
             return Pending();
         },
         "当前消费卡状态为[挂失]，不能存款！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto d = c.build();
        prompt.ExpectMessage(c.message);
        EXPECT_FALSE(Press(*d));
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_TRUE(posted.empty());
        EXPECT_TRUE(depositPrints.empty());
        EXPECT_NE(d->DepositState, "成功");
        appealError.clear();
        refundError.clear();
        balance = 500;
        cardState = paramdocs::CardStateInitOrEnabled();
    }
}

TEST_F(SettleAbnormalDepositTest, ADepositTheCentreHoldsAlreadyIsNotPostedTwice)
{
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "not held");
        auto d = Pending();
        if (held) {
            centreCopy.reset(static_cast<model::TCardDeposit *>(d->Clone().release()));
        } else {
            centreCopy.reset();
        }
        browsing.clear();
        posted.clear();
        depositPrints.clear();
        prompt.ExpectMessage("单据[" + d->DepositFid + "]已调整为已收款。");
        EXPECT_TRUE(Press(*d));
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(posted.size(), held ? 0u : 1u);
        EXPECT_EQ(d->DepositState, "成功");
        EXPECT_EQ(d->DepositType, "存款");
        EXPECT_EQ(d->DepositCount, 5);
        EXPECT_EQ(d->ChannelTransactionNo, "T-" + d->DepositFid);
        EXPECT_EQ(depositPrints, std::vector<std::string>{d->DepositFid});
        EXPECT_FALSE(deposits.CheckTmpDepositFid(d->DepositFid));
        EXPECT_EQ(browsing, (std::vector<bool>{false, true}));
        EXPECT_TRUE(errors.empty());
    }
}

} // namespace
} // namespace checkouttest
