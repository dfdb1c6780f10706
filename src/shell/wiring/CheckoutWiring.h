// The checkout joined to the till: its devices over the device layer with the till's
// PosConfig.xml sections, its receipt over the report layer, and the two phases of the
// settlement recovery.
#pragma once

#include "checkout/ports/IBankTerminalDispatch.h"
#include "checkout/ports/ICheckoutDevices.h"
#include "checkout/ports/IReceiptPrinting.h"
#include "checkout/settle/SettleRecovery.h"
#include "platform/display/CustomerScreen.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace config {
class TRetailPosConfig;
}
namespace devices {
class TCashDrawerDispatch;
class TPosDisplay;
} // namespace devices
namespace localdb {
class TShopDBPool;
}

namespace shell {

class TAppContext;
class TShellStartupSteps;

class TCheckoutDevices final : public checkout::ICheckoutDevices
{
public:
    using SettingsSource = std::function<std::shared_ptr<const config::TRetailPosConfig>()>;

    //! `settings` gives the drawer and pole display sections; null reads the process-wide ones.
    //! `customerScreen`: the second-screen operations of the process (null: a till without one).
    TCheckoutDevices(devices::TCashDrawerDispatch &drawer,
                     devices::TPosDisplay &display,
                     SettingsSource settings = nullptr,
                     platform::display::ICustomerScreenOperations *customerScreen = nullptr);

    void OpenCashDrawer() override;
    void ShowTotal(double amountDue) override;
    void ShowChange(double change) override;
    void ShowPaidChange(double change, double received) override;
    std::string PoleDisplayType() const override;
    //! The order with its tenders, as the payment screens refresh.
    void CustomerScreenShowOrder(const model::TPosOrder &order) override;
    //! The card paying; its points are not known here ("暂时无法获取").
    void CustomerScreenShowCard(const std::string &printedNum,
                                const std::string &phone,
                                int cardUserNum,
                                double balance) override;
    void ReshowCustomerScreen() override;
    void ShowCustomerEvaluation() override;
    void HideCustomerPayPanel() override;
    //! The picture asking for the pay code.
    void ShowCustomerScreenPayPrompt(const std::string &payType, double amount) override;
    void ShowCustomerScreenPayQr(const std::string &pictureUrl, const std::string &payType, double amount) override;
    //! "支付成功！" and "支付失败！" show their pictures; any other state ("取消支付！") hides
    //! the prompt.
    void ShowCustomerScreenPayState(const std::string &text) override;

private:
    std::shared_ptr<const config::TRetailPosConfig> Settings() const;

    devices::TCashDrawerDispatch &m_drawer;
    devices::TPosDisplay &m_display;
    SettingsSource m_settings;
    platform::display::TNoCustomerScreen m_noScreen;
    platform::display::ICustomerScreenOperations &m_screen;
};

//! The checkout receipt through the report layer's receipt entry (the receipt environment must
//! be installed).
class TCheckoutReceipts final : public checkout::IReceiptPrinting
{
public:
    void PrintPosOrderReceipt(const model::TPosOrder &order) override;
    //! The other in/out report over the report forms: the branch's print switch (asked once
    //! per run), the print on the receipt printer and the design entry.
    bool IsOtherInoutPrintEnabled() override;
    void PrintOtherInout(const model::TOtherInout &document) override;
    void DesignOtherInoutReport() override;
    std::string MakeInvoiceQrPicture(const model::TPosOrder &order) override;
    void PrintInvoiceReceipt(const model::TPosOrder &order) override;
};

//! The first phase of the settlement recovery, for the start-up right after the database is
//! opened and upgraded; never raises (a failure is logged and left to the next start).
void RecoverSettlementsBeforeLogin(const std::filesystem::path &programDir, localdb::TShopDBPool &pool);

//! The second phase, as the settlement road of the one resolve runs it; never raises.
//! `bankTerminal`: the till's terminal, which voids or completes the charges of a sale stopped
//! at the terminal (without one those can only be settled when nothing is left to charge, or
//! kept). The refund journal is left to its own road.
void RecoverSettlementsAfterLogin(checkout::SettlementParts parts,
                                  checkout::IBankTerminalDispatch *bankTerminal = nullptr,
                                  checkout::PartnerPayLogRead partnerPayLog = {});
//! The read-back of partner charges whose answer never came, by the programmes' pay logs over the
//! host's callers (the session's book).
checkout::PartnerPayLogRead TillPartnerPayLog();
//! A partner programme's refund read back by the order reference it went under, from the
//! programme's pay log over the host's callers: what the refund journal's read-back asks at the
//! login, as the refund screen's reopening asks it.
services::EHeld TillPartnerRefundHeld(checkout::PartnerProgramme programme, const std::string &orderRef);

//! Registers the settlement journal and the refund journal as roads of the one resolve
//! (params::ResolveAllMoneyRoads, run at the login and at the shift close): the settlement's
//! second phase with the till's own parts (the order service on the till's database, the start-up's
//! else the process-wide one; the journal of the program folder; the drawer and pole display of
//! the device module; the receipt through the report layer; the context's services after the
//! commit and checkout registry; the start-up's prompt), and the refunds' read-back and finish.
//! Without a database, device module or prompt a road logs that and leaves its journal to the
//! next resolve; what is still open is named with its amount either way.
void RegisterSettlementRecovery(TShellStartupSteps &steps, TAppContext &context);

//! Registers the "order snapshots" post-login hook: "PosOrders" made when missing, its old
//! snapshots deleted when their orders are stored completed and archived otherwise, and the
//! checkout registry's pending appeal kept in the money journal from then on. Never raises.
void RegisterOrderSnapshots(TShellStartupSteps &steps, TAppContext &context);

} // namespace shell
