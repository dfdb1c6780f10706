// The checkout tests: the calculation's till session (sale parameters, cached lists, a scripted
// prompt) over a real embedded database copied from the template, with the real local order
// service, an open shift of tenant 1001 branch 7, items with stock rows, recording devices and
// receipts, a scripted bank terminal (ScriptedTerminal.h) and a temporary program folder for the journal.
#pragma once

#include "CalcFixture.h"
#include "ItemsTest.h"
#include "LocalDbFixture.h"
#include "ScriptedTerminal.h"
#include "SettlingTill.h"
#include "checkout/ports/IBankTerminalDispatch.h"
#include "checkout/ports/ICheckoutDevices.h"
#include "checkout/ports/IReceiptPrinting.h"
#include "checkout/session/CheckoutRegistry.h"
#include "checkout/session/CheckoutSession.h"
#include "checkout/settle/PaymentSettle.h"
#include "checkout/settle/SettleJournal.h"
#include "checkout/settle/SettleRecovery.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/AutoCommit.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/ShopDBPool.h"
#include "localdb/items/PosItemFBDao.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/orders/PosOrderServiceSettings.h"
#include "localdb/retail/LocalLoginService.h"
#include "localdb/retail/RetailCommon.h"
#include "model/StateOps.h"
#include "services/context/HostContext.h"
#include "support/TempDir.h"

#include <soci/soci.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace checkouttest {

//! Every device call, in order: "drawer", "total:68.40", "change:31.60", "paid:31.60/100.00".
class RecordingDevices final : public checkout::ICheckoutDevices
{
public:
    void OpenCashDrawer() override { Calls.push_back("drawer"); }
    void ShowTotal(double amount) override { Calls.push_back(core::Format("total:%.2f", amount)); }
    void ShowChange(double change) override { Calls.push_back(core::Format("change:%.2f", change)); }
    void ShowPaidChange(double change, double received) override
    {
        // Change comes first and the money received second, the same order as the parameters: a
        // sale of 68.40 paid with 100 leaves "paid:31.60/100.00".
        Calls.push_back(core::Format("paid:%.2f/%.2f", change, received));
    }
    // Counts exact matches of "drawer" in Calls, so clearing Calls also resets the count that
    // RecordingObserver appends to its points.
    int Drawers() const
    {
        int n = 0;
        for (const std::string &c : Calls)
            n += c == "drawer";
        return n;
    }
    std::vector<std::string> Calls;
};

//! The customer second screen's calls of the evaluation prompt; the pole display does nothing.
class CustomerScreenDevices final : public checkout::ICheckoutDevices
{
public:
    // These four stay empty so that Calls holds nothing but the second screen's entries, and a
    // test can compare the whole list, such as {"evaluation", "hide"}.
    void OpenCashDrawer() override {}
    void ShowTotal(double) override {}
    void ShowChange(double) override {}
    void ShowPaidChange(double, double) override {}
    void ShowCustomerEvaluation() override { Calls.push_back("evaluation"); }
    void HideCustomerPayPanel() override { Calls.push_back("hide"); }
    std::vector<std::string> Calls;
};

// Stands in for the receipt printer: it keeps what would have been printed, and fails on demand
// once Failure is set.
class RecordingReceipts final : public checkout::IReceiptPrinting
{
public:
    void PrintPosOrderReceipt(const model::TPosOrder &order) override
    {
        // Throws before anything is recorded, so a failed print leaves no entry, and Printed and
        // CardBalances keep the same length.
        if (!Failure.empty())
            throw std::runtime_error(Failure);
        Printed.push_back(order.OrderNo + (order.OrderRePrintFlag ? "(reprint)" : ""));
        CardBalances.push_back(order.CardBanlance);
    }
    std::string MakeInvoiceQrPicture(const model::TPosOrder &order) override
    {
        Invoiced.push_back(order.OrderNo);
        // The picture is replaced by a plain text made from the order number, which a test can
        // predict.
        return "https://invoice.example.test/?posOrderNo=" + order.OrderNo;
    }
    void PrintInvoiceReceipt(const model::TPosOrder &order) override
    {
        // Shares the path of the ordinary receipt, including its failure. When Failure is set the
        // exception leaves here, so back() below is reached only after an entry was added. A
        // reprinted invoice ends in "(reprint)(invoice)".
        PrintPosOrderReceipt(order);
        Printed.back() += "(invoice)";
    }
    std::vector<std::string> Printed;
    //! The card balance each receipt was printed with, in the order of `Printed`.
    std::vector<double> CardBalances;
    std::vector<std::string> Invoiced;
    // Empty lets printing succeed; any other text becomes the message of the std::runtime_error
    // thrown by both print methods. MakeInvoiceQrPicture ignores it.
    std::string Failure;
};

//! Every point as "point" or "point:detail".
class RecordingObserver final : public checkout::ISettleObserver
{
public:
    // Without devices the points carry no "@" suffix.
    explicit RecordingObserver(RecordingDevices *devices = nullptr)
        : m_devices(devices)
    {}
    void Reached(checkout::SettlePoint point, const std::string &, const std::string &detail) override
    {
        // The suffix is the number of drawer openings so far, so one string shows both the point
        // and whether the drawer had opened by then: a point with detail "x" after one opening
        // ends in ":x@1".
        Points.push_back(std::string(checkout::SettlePointName(point)) + (detail.empty() ? "" : ":" + detail)
                         + (m_devices ? "@" + std::to_string(m_devices->Drawers()) : ""));
        // Runs after the point is stored, so a callback that throws to break off a settlement
        // still leaves that point as the last entry.
        if (OnPoint)
            OnPoint(point, detail);
    }
    std::vector<std::string> Points;
    std::function<void(checkout::SettlePoint, const std::string &)> OnPoint;

private:
    // Not owned; the devices must outlive the observer.
    RecordingDevices *m_devices;
};

// Gives each test its own folder, database and open shift. SetUp publishes the pool and the host
// through process-wide pointers, so a derived fixture must call this SetUp before using the
// helpers, and this TearDown after its own clean-up.
class CheckoutTest : public calc::testing::CalcTest
{
protected:
    void SetUp() override
    {
        // Logging starts first so that the steps below already write into the folder LogText reads
        // from.
        core::InitLogging(dir.Path());
        settings = localdbtest::SettingsIn(dir.Path());
        // Works on a copy, so orders and stock changes of one test never reach the template or the
        // next test. The copy has to exist before the first statement is run through the pool.
        std::filesystem::copy_file(localdbtest::TemplateDatabase(), dir / "SHOPDATA_1001.FDB");
        pool = std::make_unique<localdb::TShopDBPool>(settings,
                                                      std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
        localdb::SetShopDBPool(pool.get());
        services::SetHost(&host);

        // Time stands still unless a test advances this clock. `now` is read once here and keeps
        // the starting time, so orders built after an advance still carry 09:30:15.
        clock = std::make_shared<core::FixedClock>(std::string_view("2024-03-01 09:30:15"));
        now = clock->Now();
        ConfigureSettlingTill(clock);

        Exec("INSERT INTO system_book (system_book_code, book_name) VALUES ('1001', '测试')");
        Exec("INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name, branch_actived, branch_rdc) "
             "VALUES ('1001', 7, 'B7', '分店', -1, 0)");
        Exec("INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, storehouse_name, "
             "storehouse_actived, storehouse_del_tag) VALUES (1, '1001', 'S1', '门店仓', -1, 0)");
        auto itemDao = localdb::CoPosItemFBDao::Create(Session(), "Firebird");
        auto list = std::make_unique<model::TPosItemArray>();
        for (int num : {100, 200, 300}) {
            auto item = itemstest::MakeItem(num, 1, "商品" + std::to_string(num));
            item->SystemBookCode = "1001";
            // Saved before the move into the list, since `item` is empty afterwards. The database
            // row and the cached entry therefore come from the same object.
            itemDao->Save(*item, true);
            list->Add(std::move(item));
        }
        host.RemoveCache2("FILTER", "POS_ITEM");
        host.AddCache2("FILTER", "POS_ITEM", std::move(list), -1, -1);
        // Item numbers 100, 200 and 300 give inventory numbers 1, 2 and 3, each with 50 in
        // storehouse 1, so Stock(100) is 50 before any sale.
        for (int num : {100, 200, 300})
            Exec("INSERT INTO inventory (storehouse_num, inventory_num, item_num, inventory_amount) VALUES (1, "
                 + std::to_string(num / 100) + ", " + std::to_string(num) + ", 50)");

        model::TShiftTable given;
        given.BookCode = "1001";
        given.BranchNum = 7;
        given.ShiftTableBizday = "20240301";
        given.ShiftTableBizDate = core::StrToDateTime("2024-03-01");
        given.ShiftTableUserNum = 1;
        given.ShiftTableUserCode = "c1";
        given.ShiftTableTerminalId = "T-1";
        std::unique_ptr<model::TShiftTable> shift = localdb::TLocalLoginService(pool.get()).NewShiftTable(&given);
        // The number must be read before the next line moves the shift away; MakeOrder and Pay
        // stamp it on what they build.
        shiftNum = shift->ShiftTableNum;
        state.Shift = std::shared_ptr<const model::TShiftTable>(std::move(shift));
        auto user = std::make_shared<model::TAppUser>();
        user->AppUserName = "张三";
        state.User = user;
        // Starts with no payment types, so none controls the drawer until a test calls
        // PutDrawerPaymentType.
        PutList(params::cachekey::PosPaymentTypeParams, std::make_unique<model::TPosPaymentTypeParamArray>());
        PutCardParameter(false, "");
    }

    // Undoes the process-wide settings before the objects behind them go: the host and pool
    // pointers are cleared first, then the pool is destroyed, and logging closes last, while its
    // folder still exists.
    void TearDown() override
    {
        localdb::orders::ConfigurePosOrderService({});
        localdb::retail::ConfigureRetailState({});
        localdb::TPKFBGenerator::Configure({});
        services::SetHost(nullptr);
        localdb::SetShopDBPool(nullptr);
        pool.reset();
        core::ShutdownLogging();
    }

    soci::session &Session() { return pool->GetConnection(); }
    void Exec(const std::string &sql)
    {
        // SOCI runs the statement at the end of this full expression, so it has been executed by
        // the time the next line finishes it.
        Session() << sql;
        localdb::FinishAutoStatement(Session(), true);
    }
    long long Scalar(const std::string &sql)
    {
        long long value = 0;
        // Without an indicator SOCI throws on a NULL result. Here NULL becomes -1, which keeps it
        // apart from a real 0, for example for a MAX over an empty table.
        soci::indicator ind = soci::i_ok;
        Session() << sql, soci::into(value, ind);
        localdb::FinishAutoStatement(Session(), true);
        return ind == soci::i_null ? -1 : value;
    }
    // Counts the whole table, whatever the shift or branch, so a test that settles several orders
    // compares with a count taken earlier.
    long long Orders() { return Scalar("SELECT COUNT(*) FROM pos_order"); }
    long long Payments() { return Scalar("SELECT COUNT(*) FROM payment"); }
    double Stock(int item)
    {
        // Scalar reads whole numbers, so the amount travels as ten-thousandths: 49.5 is read as
        // 495000 and divided back to 49.5. Digits past the fourth decimal are lost, and a NULL
        // amount shows as -0.0001.
        return static_cast<double>(Scalar("SELECT CAST(inventory_amount * 10000 AS BIGINT) FROM inventory WHERE item_num = "
                                          + std::to_string(item)))
               / 10000;
    }
    std::string LogText() const { return localdbtest::ReadLog(dir.Path()); }

    //! The card parameter: the wallet held by the member when `migrate`, with the card's type.
    void PutCardParameter(bool migrate, const std::string &changeType, bool cardChange = false)
    {
        auto list = std::make_unique<model::TCardParameterArray>();
        model::TCardParameter *p = list->Add();
        p->CardChangeMigrateToCustomer = migrate;
        p->CardChangeType = changeType;
        p->EnableCardChange = cardChange;
        PutList(params::cachekey::CardParameter, std::move(list));
    }
    void PutCrmMemberParam(bool enableWallet, const std::string &walletType, bool everyHint = false)
    {
        auto list = std::make_unique<model::TPosPersistenceParamArray>();
        model::TPosPersistenceParam *p = list->Add();
        p->EnableCoinWallet = enableWallet;
        p->CoinWalletType = walletType;
        p->CoinWalletEveryHint = everyHint;
        PutList(params::cachekey::CrmMemberParam, std::move(list));
    }
    //! The branch's cash account 11 and bank account 22.
    void PutBranchAccounts()
    {
        auto banks = std::make_unique<model::TAccountBankArray>();
        for (const auto &[num, cash] : {std::pair{11, true}, std::pair{22, false}}) {
            model::TAccountBank *account = banks->Add();
            account->AccountBankNum = num;
            account->AccountBankCashFlag = cash;
            account->AccountBankEnabled = true;
            // Taken from the current session rather than written as 7, so the accounts belong to
            // whichever branch the session has at the time of the call.
            account->AccountBankBranchNum = params::Session().BranchNum();
        }
        PutList(params::cachekey::AccountBank, std::move(banks));
    }
    //! A payment type that controls the drawer.
    void PutDrawerPaymentType(const std::string &name, bool eject)
    {
        // The list holds this one type, so a test that needs several types has to build its own
        // list.
        auto list = std::make_unique<model::TPosPaymentTypeParamArray>();
        model::TPosPaymentTypeParam *p = list->Add();
        p->PaymentTypeName = name;
        p->EnableOpenCashDraw = true;
        p->EnableEjectCashBox = eject;
        PutList(params::cachekey::PosPaymentTypeParams, std::move(list));
    }

    //! An order of the open shift with item lines of 10 each (amounts given), no payment.
    std::unique_ptr<model::TPosOrder> MakeOrder(const std::vector<std::pair<int, double>> &lines)
    {
        return MakeSaleOrder(shiftNum, now, lines);
    }
    // `money` is what counts towards the sale and `change` is given apart: a sale of 30 paid with
    // a 50 note is Pay(order, "现金", 30, 20). The returned reference lets a test set further fields
    // of the tender.
    model::TPayment &Pay(model::TPosOrder &order, const std::string &payBy, double money, double change = 0)
    {
        return AddTender(order, shiftNum, now, payBy, money, change);
    }

    checkout::PaymentSettleParts Parts()
    {
        // The braces are filled by position, and CommitParts uses another order for its own type,
        // so neither list can be copied to the other.
        checkout::PaymentSettleParts parts{prompt, registry, devices, receipts, bank, services, journal, orders};
        parts.Observer = &observer;
        parts.MachineId = [] { return std::string("MAC-1"); };
        return parts;
    }
    // For tests that start at the commit itself: there is no bank terminal among these parts, and
    // the registry is handed over as a pointer.
    checkout::SettlementParts CommitParts()
    {
        checkout::SettlementParts parts{orders, journal, devices, receipts, services, prompt};
        parts.Observer = &observer;
        parts.Registry = &registry;
        parts.MachineId = [] { return std::string("MAC-1"); };
        return parts;
    }
    checkout::SettleOutcome Settle(checkout::CheckoutSession &session)
    {
        // A new PaymentSettle for each call, so what a second call sees of the first comes from
        // the session and the fixture's shared members, such as the journal, registry and
        // database.
        checkout::PaymentSettle settle(Parts());
        return settle.Run(session);
    }

    // Must stay the first member: `journal` takes its path during construction, and being
    // destroyed last it outlives the members that use the folder.
    testsupport::TempDir dir;
    localdb::TShopDBSettings settings;
    std::unique_ptr<localdb::TShopDBPool> pool;
    std::shared_ptr<core::FixedClock> clock;
    int shiftNum = 0;
    // Built together with the fixture, before SetUp has created a pool, hence the null.
    localdb::TLocalPosOrderService orders{nullptr};
    checkout::SettleJournal journal{dir.Path()};
    checkout::CheckoutRegistry registry;
    checkout::AfterCommitServices services;
    RecordingDevices devices;
    RecordingReceipts receipts;
    ScriptedBank bank;
    // Declared after `devices`, whose address it keeps, so its points carry the drawer count from
    // "@0" on.
    RecordingObserver observer{&devices};
};

} // namespace checkouttest
