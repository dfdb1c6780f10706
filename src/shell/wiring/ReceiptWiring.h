// The sales receipt joined to the till: its look-ups over the cached lists, the item cache,
// the card programme and the member centre; and the receipt output of the process (one print
// queue, the serial and parallel paths on the receipt printer's port, the brand dispatch) that
// the report layer asks before it prints on a named printer.
#pragma once

#include "devices/printing/BrandDispatch.h"
#include "devices/printing/ReceiptPrintQueue.h"
#include "devices/printing/vendor/VendorPrintDevices.h"
#include "localdb/orders/ReceiptFigures.h"
#include "reports/receipt/ReceiptLookups.h"
#include "reports/receipt/ReceiptPrinting.h"
#include "reports/twocolour/TwoColourPrint.h"
#include "devices/vendor/masf/MasfPosSdk.h"
#include "devices/vendor/masf/MasfSimulator.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace core {
class BackgroundJobs;
class IPrompt;
} // namespace core
namespace checkout {
class AfterCommitServices;
}
namespace services::allpay {
class TRefundNumbers;
}
namespace platform {
class ISpooler;
class ISleeper;
class SettingsFile;
} // namespace platform

namespace reports {
struct ReportEnvironment;
class IReportChooser;
} // namespace reports
namespace services {
class ICacheContext;
}

namespace shell {

class TTillReceiptLookups final : public reports::IReceiptLookups
{
public:
    std::shared_ptr<const model::TPosItem> FindPosItemByNum(int itemNum) override;
    std::shared_ptr<const model::TItemMatrix> FindItemMatrix(int itemNum, int variantNum) override;
    std::shared_ptr<const model::TPosItemMatrix> FindPosItemMatrix(int itemNum) override;
    std::string OrderDetailDisplayName(const model::TPosOrderDetail &line) override;
    bool IsWeightOrderDetail(const model::TPosOrderDetail &line) override;
    std::shared_ptr<const model::TCardType> FindCardType(int cardTypeCode) override;
    //! Through the member centre's read by card user number.
    std::string MemberAddress(int cardUserNum) override;
    //! One of the tenant's advertising texts for the receipt, drawn by weight.
    std::string MarketingText(const model::TPosOrder &order) override;
    std::shared_ptr<const model::TPosMachine>
    FindPosMachineByTerminalId(const std::string &terminalId) override;
    std::shared_ptr<const model::TBranch> FindBranch(const std::string &bookCode,
                                                     int branchNum) override;
    std::string BranchTitle(const std::string &bookCode, int branchNum) override;
    std::string CashierCode(const std::string &payee,
                            const std::string &bookCode,
                            int branchNum) override;
    std::shared_ptr<const model::TPosSaleParam> SaleParam() override;
    bool PromotionTipOnReceipt() override;
};

//! The receipt output of the process. Install hands the dispatch to the report layer's
//! environment and sets the receipt environment; the object must outlive every print.
//! The settings (TillSettings.ini) of the vendor receipt paths: book codes that sort at or after
//! this one print Bizerba receipts without a print mode as text ("4843" when not set), and the
//! folder cleared before an iSmart print (none when not set).
inline constexpr const char *kBizerbaTextFromBookKey = "BizerbaTextFromBook";
inline constexpr const char *kISmartSystemFolderKey = "ISmartSystemFolder";

class TReceiptPrinting
{
public:
    struct Parts
    {
        devices::TReceiptPrinterSerial &Serial;
        platform::ISpooler &Spooler;
        platform::ISleeper &Sleeper;
        std::filesystem::path ProgramDir;
        //! Shows the auto-closing failure message (called on any thread).
        std::function<void(const std::string &message)> ShowFailure;
        //! Where the WeChat shopping receipts of printed orders are posted, and the refund
        //! numbers their payment client is made with; without both none is posted.
        core::BackgroundJobs *Jobs = nullptr;
        services::allpay::TRefundNumbers *RefundNumbers = nullptr;
        //! The vendor printers' libraries and the scale connector; without the libraries every
        //! vendor print is reported as failed.
        devices::VendorLibraryRegistry *Libraries = nullptr;
        devices::TClientDataModule *Connector = nullptr;
        //! The backends of the vendor libraries: the scripted two-colour printer SDK is put
        //! behind its simulator when the settings simulate the devices. Null: none.
        devices::DeviceBackendRegistry *Backends = nullptr;
        //! Posts a tip to the user-interface thread without waiting (a failed two-colour
        //! print); null: none.
        std::function<void(const std::string &text)> PostTip = nullptr;
    };

    TReceiptPrinting(Parts parts, const platform::SettingsFile &settings);
    ~TReceiptPrinting();
    TReceiptPrinting(const TReceiptPrinting &) = delete;
    TReceiptPrinting &operator=(const TReceiptPrinting &) = delete;

    void Install(reports::ReportEnvironment &reportEnvironment);

    devices::TBrandPrintDispatch &Dispatch() { return *m_dispatch; }
    devices::ReceiptPrintQueue &Queue() { return m_queue; }
    reports::ReceiptEnvironment &Environment() { return m_environment; }
    reports::twocolour::TwoColourEnvironment &TwoColour() { return m_twoColour; }

private:
    Parts m_parts;
    devices::ReceiptPrintQueue m_queue;
    std::unique_ptr<devices::PortPrintDevices> m_devices;
    std::unique_ptr<devices::VendorPrintDevices> m_vendor;
    std::unique_ptr<devices::TBrandPrintDispatch> m_dispatch;
    TTillReceiptLookups m_lookups;
    localdb::TReceiptFiguresStore m_memberFigures;
    reports::ReceiptEnvironment m_environment;
    std::unique_ptr<platform::printing::IReceiptPrintedHook> m_wechatReceipt;
    std::unique_ptr<devices::TMasfPosSdk> m_masfSdk;
    std::unique_ptr<devices::TMasfSimulator> m_masfSimulator;
    reports::twocolour::TwoColourEnvironment m_twoColour;
};

//! The report layer's environment of the running till: the application cache, the report
//! service the factories hand out, the prompt and the record chooser on the screen, the till's
//! tenant, branch and program folder, and the receipt output's dispatch and queue. Stored as
//! the process's environment while it lives; it must not outlive the receipt output.
class TTillReports
{
public:
    struct Parts
    {
        services::ICacheContext &Cache;
        //! Null: no tips, and a kind with several records cannot be chosen.
        core::IPrompt *Prompt;
        std::string BookCode;
        int BranchNum;
        std::filesystem::path ProgramDir;
    };

    TTillReports(Parts parts, TReceiptPrinting &receipts);
    //! Clears the process's environment when it is still this one.
    ~TTillReports();
    TTillReports(const TTillReports &) = delete;
    TTillReports &operator=(const TTillReports &) = delete;

    reports::ReportEnvironment &Environment() { return *m_environment; }

private:
    std::unique_ptr<reports::ReportEnvironment> m_environment;
    std::unique_ptr<reports::IReportChooser> m_chooser;
};

//! Registers the order-line labels after payment into the settlement's after-commit slot. Not
//! repeatable: the recovery prints the labels of a sale whose label slot never started, never a
//! second set. A failed print is logged ("商品标签打印失败[...]") and answers the slot failed;
//! the sale, its receipt and its upload go on.
void RegisterOrderLabelServices(checkout::AfterCommitServices &services);

} // namespace shell
