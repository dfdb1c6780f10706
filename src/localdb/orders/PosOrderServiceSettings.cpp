#include "localdb/orders/PosOrderServiceSettings.h"

#include "services/jsonrpc/JsonUtils.h"

#include <mutex>
#include <utility>

namespace localdb::orders {

namespace {

std::mutex g_mutex;
TPosOrderServiceSettings g_settings;
std::shared_ptr<IOrderTextWriter> g_writer;

//! A copy of the order fit for the log: payment codes masked to their last four characters.
std::unique_ptr<model::TPosOrder> MaskedCopy(const model::TPosOrder &order)
{
    std::unique_ptr<model::TPosOrder> copy(static_cast<model::TPosOrder *>(order.Clone().release()));
    if (model::TPaymentArray *payments = copy->PeekPaymentArray())
        for (int i = 0; i < payments->Count(); ++i)
            if (model::TPayment *payment = payments->GetItems(i))
                payment->PaymentPaycode = services::MaskPaymentCode(payment->PaymentPaycode);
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
