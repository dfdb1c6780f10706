#include "params/payment/QzqzCardConsumes.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "params/session/SessionState.h"

#include <cmath>
#include <memory>

namespace params {

namespace {

using services::rpc::TQzqzConsume;

constexpr int kQzqzCardUser = -2;
constexpr int kQzqzAttempts = 3;

enum class QzqzCall { Pay, Refund };

//! What one tender asks of the chain, and the lines its attempts log.
struct QzqzJob
{
    QzqzCall Call = QzqzCall::Pay;
    TQzqzConsume Consume;
    //! A refund met during settlement (its own retry texts).
    bool SaleRefund = false;
};

std::string QzqzClassOf(const std::exception &e)
{
    const auto *own = dynamic_cast<const core::Exception *>(&e);
    return own ? own->ClassName() : "Exception";
}

std::string QzqzSaleMan()
{
    const auto user = Session().ActiveUser();
    return user ? user->AppUserName : std::string();
}

TQzqzConsume QzqzConsumeOf(const model::TPayment &tender, core::TDateTime payTime)
{
    TQzqzConsume consume;
    consume.BranchNum = Session().BranchNum();
    consume.Id = tender.PaymentBillNo;
    consume.PosOrderNo = tender.OrderNo;
    consume.PayTime = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", payTime);
    consume.SaleMan = QzqzSaleMan();
    consume.SystemBookCode = tender.SystemBookCode;
    consume.ShiftBizDay = tender.ShiftTableBizday;
    consume.UseMoney = std::fabs(tender.PaymentMoney);
    consume.PaymentLogId = tender.PaymentTransactionNo;
    return consume;
}

std::unique_ptr<TQzqzConsume> QzqzSend(const QzqzCardPorts &ports, const QzqzJob &job)
{
    const std::string &book = job.Consume.SystemBookCode;
    return job.Call == QzqzCall::Pay ? ports.Gift.QzqzCommonPay(book, job.Consume)
                                     : ports.Gift.QzqzCommonRefund(book, job.Consume);
}

bool QzqzDone(const std::unique_ptr<TQzqzConsume> &answer)
{
    return answer && answer->PayState == 1;
}

//! The chain's own record of the tender. A payment is looked up among payments, a refund among
//! refunds: asking for refunds only would never find a payment whose answer was lost, and
//! the payment would be taken a second time.
std::unique_ptr<TQzqzConsume> QzqzPayLog(const QzqzCardPorts &ports, const QzqzJob &job)
{
    return ports.Gift.QzqzReadPayLog(job.Consume.SystemBookCode, job.Consume.PosOrderNo,
                                     job.Call == QzqzCall::Refund);
}

void QzqzWait(const QzqzCardPorts &ports)
{
    auto due = std::make_shared<bool>(false);
    const auto timer = ports.Scheduler.After(kQzqzRetryDelay, [due] { *due = true; });
    ports.RunUntil([due] { return *due; });
    ports.Scheduler.Cancel(timer);
}

//! The chain's answer once it booked the job; null when three attempts did not get there.
std::unique_ptr<TQzqzConsume> QzqzRun(const QzqzCardPorts &ports, const QzqzJob &job)
{
    if (ports.AskIssuerFirst) {
        try {
            auto booked = QzqzPayLog(ports, job);
            if (QzqzDone(booked))
                return booked;
        } catch (const std::exception &e) {
            core::LogError(std::string("Zinnow卡支付查询失败：") + e.what());
        }
    }
    try {
        auto answer = QzqzSend(ports, job);
        if (!QzqzDone(answer))
            throw core::Exception("Zinnow卡 支付结果未知");
        return answer;
    } catch (const std::exception &e) {
        core::LogError("Zinnow卡远程保存失败" + QzqzClassOf(e) + ":" + e.what());
    }
    const char *retry = job.SaleRefund ? "开始第[%d]次卡消费退款远程保存" : "开始第[%d]次卡消费远程保存";
    const char *failed = job.SaleRefund ? "第[%d]次卡消费退款远程保存失败：" : "第[%d]次卡消费远程保存失败：";
    for (int attempt = 2; attempt <= kQzqzAttempts; ++attempt) {
        QzqzWait(ports);
        try {
            auto booked = QzqzPayLog(ports, job);
            if (QzqzDone(booked))
                return booked;
            core::LogInfo(core::Format(retry, attempt));
            auto answer = QzqzSend(ports, job);
            if (!QzqzDone(answer))
                throw core::Exception("Zinnow卡 支付结果未知");
            return answer;
        } catch (const std::exception &e) {
            core::LogError(core::Format(failed, attempt) + e.what());
        }
    }
    return nullptr;
}

//! The paid tender takes the chain's answer and is stored again where it lives.
void QzqzFillPaid(const QzqzCardPorts &ports, model::TPayment &tender, const TQzqzConsume &answer)
{
    tender.PaymentMachine = ports.MachineId;
    tender.PaymentPaid = answer.UseMoney;
    tender.PaymentBalance = 0;
    tender.PaymentTransactionNo = answer.PaymentLogId;
    tender.PaymentCardBalance = answer.Balance - answer.UseMoney;
    const auto shift = Session().ActiveShift();
    if (shift && shift->ShiftTableBizday == tender.ShiftTableBizday && shift->ShiftTableNum == tender.ShiftTableNum)
        ports.Orders.UpdatePayment(&tender);
    if (!tender.OrderNo.empty() && ports.UpdateRemotePayment) {
        try {
            ports.UpdateRemotePayment(tender);
        } catch (const std::exception &e) {
            core::LogWarn(std::string("更新支付明细失败：") + e.what());
        }
    }
}

} // namespace

bool SaveQzqzCardConsumes(model::TPaymentArray &tenders, bool cancel, const QzqzCardPorts &ports)
{
    bool any = false;
    for (int i = 0; i < tenders.Count(); ++i) {
        model::TPayment &tender = *tenders.GetItems(i);
        if (tender.PaymentCustNum != kQzqzCardUser)
            continue;
        QzqzJob job;
        if (cancel) {
            if (tender.PaymentTransactionNo.empty())
                continue;
            job.Call = QzqzCall::Refund;
            job.Consume = QzqzConsumeOf(tender, tender.PaymentTime);
        } else if (tender.PaymentMoney < -0.0001) {
            if (tender.PaymentTransactionNo.empty())
                continue;
            job.Call = QzqzCall::Refund;
            job.SaleRefund = true;
            job.Consume = QzqzConsumeOf(tender, ports.Clock.Now());
        } else if (tender.PaymentMoney > 0.0001) {
            job.Call = QzqzCall::Pay;
            job.Consume = QzqzConsumeOf(tender, tender.PaymentTime);
        } else {
            continue;
        }
        const auto answer = QzqzRun(ports, job);
        if (!answer)
            continue;
        any = true;
        if (job.Call != QzqzCall::Pay)
            continue;
        try {
            QzqzFillPaid(ports, tender, *answer);
        } catch (const std::exception &e) {
            core::LogError(core::Format("ID消费卡扣款完成，但更新对应的支付明细时发生错误[支付单编号=%s]：%s",
                                        tender.PaymentNo, e.what()));
            return true;
        }
    }
    return any;
}

} // namespace params
