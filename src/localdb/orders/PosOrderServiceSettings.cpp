#include "localdb/orders/PosOrderServiceSettings.h"

#include "core/SecretMask.h"

#include <mutex>
#include <utility>

namespace localdb::orders {

namespace {

std::mutex g_mutex;
TPosOrderServiceSettings g_settings;
std::shared_ptr<IOrderTextWriter> g_writer;

//! The members of a sale that hold a card or account number, a payment code, a payment
//! reference, a card's printed number or an online account: no dump or log line shows them whole.
std::string model::TPayment::*const kOrderDumpMaskedPayment[] = {
    &model::TPayment::PaymentPaycode,
    &model::TPayment::PaymentAcctNO,
    &model::TPayment::PaymentBillNo,
    &model::TPayment::PaymentTransactionNo,
    &model::TPayment::OnlineUserId,
};
std::string model::TPosOrder::*const kOrderDumpMaskedOrder[] = {
    &model::TPosOrder::OrderPrintedNum,
    &model::TPosOrder::OrderPayNo,
    &model::TPosOrder::OrderCardOpenId,
    &model::TPosOrder::OrderCardAlipayNo,
    &model::TPosOrder::OpenId,
    &model::TPosOrder::AlipayUserId,
};

template <class TRecord, std::size_t N>
void MaskOrderDumpMembers(TRecord &record, std::string TRecord::*const (&members)[N])
{
    for (std::string TRecord::*member : members)
        record.*member = core::MaskPaymentCode(record.*member);
}

//! A copy of the order fit for the log: every number above masked to its last four characters.
std::unique_ptr<model::TPosOrder> MaskedCopy(const model::TPosOrder &order)
{
    std::unique_ptr<model::TPosOrder> copy(static_cast<model::TPosOrder *>(order.Clone().release()));
    MaskOrderDumpMembers(*copy, kOrderDumpMaskedOrder);
    if (model::TPosClient *client = copy->PeekPosClient())
        client->ClientAcctNo = core::MaskPaymentCode(client->ClientAcctNo);
    if (model::TPaymentArray *payments = copy->PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i)
            if (model::TPayment *payment = payments->GetItems(i))
                MaskOrderDumpMembers(*payment, kOrderDumpMaskedPayment);
    return copy;
}

} // namespace

void ConfigurePosOrderService(TPosOrderServiceSettings settings)
{
    std::lock_guard lock(g_mutex);
    g_settings = std::move(settings);
}

TPosOrderServiceSettings PosOrderServiceSettings()
{
    std::lock_guard lock(g_mutex);
    return g_settings;
}

void SetOrderTextWriter(std::shared_ptr<IOrderTextWriter> writer)
{
    std::lock_guard lock(g_mutex);
    g_writer = std::move(writer);
}

std::string OrderDumpText(const model::TPosOrder &order)
{
    return MaskedCopy(order)->DumpText();
}

std::string OrderLogText(const model::TPosOrder &order)
{
    std::shared_ptr<IOrderTextWriter> writer;
    {
        std::lock_guard lock(g_mutex);
        writer = g_writer;
    }
    std::unique_ptr<model::TPosOrder> copy = MaskedCopy(order);
    return writer ? writer->OrderText(*copy) : copy->DumpText();
}

} // namespace localdb::orders
