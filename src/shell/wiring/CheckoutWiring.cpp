#include "shell/wiring/CheckoutWiring.h"

#include "config/PosConfig.h"
#include "core/Logging.h"
#include "devices/drawer_display/CashDrawer.h"
#include "devices/drawer_display/PoleDisplay.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "reports/receipt/ReceiptPrinting.h"

#include <utility>

namespace shell {

TCheckoutDevices::TCheckoutDevices(devices::TCashDrawerDispatch &drawer,
                                   devices::TPosDisplay &display,
                                   SettingsSource settings)
    : m_drawer(drawer)
    , m_display(display)
    , m_settings(std::move(settings))
{}

std::shared_ptr<const config::TRetailPosConfig> TCheckoutDevices::Settings() const
{
    return m_settings ? m_settings() : config::GetRetailPosConfig();
}

void TCheckoutDevices::OpenCashDrawer()
{
    m_drawer.OpenCashDrawerByBrand(Settings()->CashDrawer);
}

void TCheckoutDevices::ShowTotal(double amountDue)
{
    m_display.ShowPosDisplayTotal(Settings()->PoleDisplay, amountDue);
}

void TCheckoutDevices::ShowChange(double change)
{
    m_display.ShowPosDisplayChange(Settings()->PoleDisplay, change);
}

void TCheckoutDevices::ShowPaidChange(double change, double received)
{
    devices::TPaidChange amounts;
    amounts.paid = received;
    amounts.change = change;
    m_display.ShowPosDisplayPaidChange(Settings()->PoleDisplay, amounts);
}

void TCheckoutReceipts::PrintPosOrderReceipt(const model::TPosOrder &order)
{
    reports::PrintPosOrderReceipt(&order, true, false);
}

void RecoverSettlementsBeforeLogin(const std::filesystem::path &programDir, localdb::TShopDBPool &pool)
{
    try {
        checkout::SettleJournal journal(programDir);
        localdb::TLocalPosOrderService orders(&pool);
        checkout::SettleRecovery(journal, orders, &pool).RunPhaseA();
    } catch (const std::exception &e) {
        core::LogError(std::string("结账恢复失败：") + e.what());
    }
}

void RecoverSettlementsAfterLogin(checkout::SettlementParts parts)
{
    try {
        checkout::SettleRecovery(parts.Journal, parts.Orders).RunPhaseB(std::move(parts));
    } catch (const std::exception &e) {
        core::LogError(std::string("结账恢复失败：") + e.what());
    }
}

} // namespace shell
