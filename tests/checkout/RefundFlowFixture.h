// The refund of a paid order along its original route against the tenant server's payment
// service and its ledger: originals paid at the ledger, refund orders of their lines, and the
// refund's parts over the till's journals and a manual scheduler.
#pragma once

#include "OnlineCheckoutFixture.h"
#include "calc/OrderTotals.h"
#include "checkout/refund/RefundFlow.h"
#include "checkout/refund/RefundJournal.h"
#include "core/ErrorTexts.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "support/DeviceFakes.h"

#include <chrono>

namespace checkouttest {

inline constexpr const char *kWechatQuestion =
    "退款金额[-18.80]\r\n原账单使用[微信支付]完成付款，系统将原路退回，是否继续？";

class RefundFlowTest : public OnlineCheckoutTest
{
protected:
    //! The ledger books the customer's payment of the pay number.
    void CustomerPays(const std::string &payNo, double money)
    {
        auto order = services::allpay::testing::PayOrder(money);
        order->OrderNo = payNo;
        const auto paid = till.Services().Allpay()->PayByBarcode(kAppId, kSecret, *order, kPayCode, "", "");
        ASSERT_TRUE(paid->TradeState) << paid->AlipayResult;
    }

    //! Original S2001 of the lines, paid with the tenders (an online one booked at the ledger).
    std::unique_ptr<model::TPosOrder> Original(const std::vector<std::pair<int, double>> &lines,
                                               const std::vector<std::pair<std::string, double>> &tenders,
                                               const std::string &orderNo = "S2001")
    {
        auto original = MakeOrder(lines);
        original->OrderNo = orderNo;
        for (const auto &[payBy, money] : tenders) {
            Pay(*original, payBy, money);
            if (core::IsOnlinePaymentType(payBy))
                CustomerPays(orderNo, money);
        }
        calc::RecalcPosOrder(*original, true, 0);
        original->SetOrderState(model::CopyState(model::PosOrderStateCompleted()));
        return original;
    }

    //! Refund R2001 of the original's lines (by index) with the negated tenders given.
    std::unique_ptr<model::TPosOrder> Refund(const model::TPosOrder &original,
                                             const std::vector<int> &returned,
                                             const std::vector<std::pair<std::string, double>> &tenders)
    {
        auto refund = MakeOrder({});
        refund->OrderNo = "R2001";
        for (int index : returned) {
            std::unique_ptr<model::TPosOrderDetail> line =
                model::CloneOf(*original.PeekPosOrderDetailArray()->GetItems(index));
            line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateReturn()));
            refund->GetPosOrderDetailArray()->Add(std::move(line));
        }
        for (const auto &[payBy, money] : tenders)
            Pay(*refund, payBy, money);
        calc::RecalcPosOrder(*refund, true, 0);
        return refund;
    }

    //! The refund's parts; `shown` answers the refund's questions in place of the scripted prompt.
    checkout::RefundFlowParts Parts(core::IPrompt *shown = nullptr)
    {
        checkout::RefundFlowParts parts{shown ? *shown : prompt, orders, refunds, scheduler};
        parts.RunUntil = [this](const std::function<bool()> &due) {
            while (!due()) {
                scheduler.Advance(std::chrono::milliseconds(250));
                waited += std::chrono::milliseconds(250);
            }
        };
        parts.Online = [this] { return till.Queries(); };
        parts.NewRefundNo = [this](const std::string &payNo) { return till.till.refunds.IssueRefundNo(payNo); };
        parts.Devices = &devices;
        parts.Receipts = &receipts;
        parts.MachineId = [] { return std::string("MAC-1"); };
        return parts;
    }

    bool Confirm(const model::TPosOrder &original, model::TPosOrder &refund, bool interactive = true)
    {
        checkout::RefundFlow flow(Parts(), original, refund, nullptr, false, interactive);
        return flow.Confirm();
    }

    static std::string UnknownText(const std::string &number)
    {
        return core::Format("微信支付退款[%s]金额[18.80]元结果未知，请勿重复退款，系统将再次核实。", number);
    }

    //! The ledger's refunds booked under the refund number.
    std::size_t RefundsUnder(const std::string &number)
    {
        std::size_t count = 0;
        for (const auto &entry : Ledger().EntriesOf("refund"))
            count += entry.Key == number;
        return count;
    }

    checkout::RefundJournal refunds{dir.Path()};
    testsupport::ManualScheduler scheduler;
    std::chrono::milliseconds waited{0};
};

} // namespace checkouttest
