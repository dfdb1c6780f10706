// The settings screen's support tools on a real till: the settings screen's session (book
// "4021", branch 12) over an embedded database copied from the template with the real local
// order service, the tenant server on loopback with its payment ledger (the appeal and the
// refund query), its retail server (the order read and the uploads, which a real job pool
// sends), the checkout's suffix letters and a log that must never hold the merchant's secret.
#pragma once

#include "LocalDbFixture.h"
#include "OnlinePayFixture.h"
#include "SetupFixture.h"
#include "calc/CalcSession.h"
#include "checkout/session/CheckoutRegistry.h"
#include "core/BackgroundJobs.h"
#include "core/TDateTime.h"
#include "fakecenter/tenant/TenantServer.h"
#include "localdb/AutoCommit.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "localdb/orders/PosOrderServiceSettings.h"
#include "localdb/retail/RetailCommon.h"
#include "localdb/sync/LocalPosSynchService.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "services/json/order/PosOrderJson.h"
#include "services/rpc/KivRetailRpcService.h"
#include "services/upload/UploadJobs.h"
#include "settings/repair/RepairTools.h"

#include <soci/soci.h>

#include <atomic>
#include <memory>
#include <string>

namespace settings::testing {

// The SQL in this fixture and its tests writes '4021' out as a literal, so a new value here has to
// be carried into those statements too.
inline constexpr const char *kRepairBook = "4021";
// The counter query of the key tests writes branch 12 as a literal and must follow a change here.
inline constexpr int kRepairBranch = 12;

// Answers what the upload jobs ask of their till with constants, plus one atomic flag, so a job on
// the worker thread reads nothing that the test thread could be changing.
class RepairUploadHost final : public services::upload::IUploadJobHost
{
public:
    bool PracticeMode() const override { return false; }
    // Null stands for "no shift is open", which agrees with the state of the fixture until a test
    // sets state.Shift.
    std::unique_ptr<model::TShiftTable> ActiveShiftCopy() const override { return nullptr; }
    std::string BookCode() const override { return kRepairBook; }
    std::string BranchName() const override { return "十二店"; }
    std::string MachineId() const override { return "MAC-12"; }
    std::string UserCode() const override { return "u1"; }
    // The same moment is written again in state.Clock and in the fixture's clock. The three must
    // stay equal, or uploads, orders and keys would disagree about the time.
    core::TDateTime Now() const override { return core::EncodeDateTime(2025, 3, 11, 9, 15, 2, 0); }
    // Hands out a reference to the member below, so the host has to outlive whoever keeps it.
    std::atomic<bool> &AllpayComponentReady() override { return ready; }
    std::atomic<bool> ready{true};
};

//! Public: the case tables of the tests arrange and check through it.
class RepairTest : public SetupTest
{
public:
    // The pool does not exist yet when uploads is built from this list. The two factories capture
    // this and look at till and pool when they are called, so no job may start before the body has
    // made the pool.
    RepairTest()
        : server(center)
        , uploads(jobs,
                  {uploadHost,
                   [this] { return services::rpc::CoKivRetailRpcService::Create(till.callers); },
                   [this] { return std::make_unique<localdb::TLocalPosSynchService>(pool.get()); }})
    {
        SetBook(kRepairBook);
        state.Branch = kRepairBranch;
        // state receives plain pointers to lists and rights; the fixture keeps the ownership, and
        // both objects must live as long as state is used.
        lists = std::make_unique<params::TCachedLists>(host, org, prompt, kRepairBook, kRepairBranch);
        state.Lists = lists.get();
        rights = std::make_unique<params::TPrivileges>(*lists, nullptr, false);
        state.Rights = rights.get();
        state.Clock = [] { return core::EncodeDateTime(2025, 3, 11, 9, 15, 2, 0); };

        // Each test works on its own copy in its own temporary directory, so rows written by one
        // test are not seen by another and the template stays unchanged. The copy has to be in
        // place before a connection is used.
        std::filesystem::copy_file(localdbtest::TemplateDatabase(), db / "SHOPDATA_1001.FDB");
        pool = std::make_unique<localdb::TShopDBPool>(localdbtest::SettingsIn(db.Path()),
                                                      std::make_unique<localdb::TBookInfoFile>(db / "BookInfo"));
        orders = std::make_shared<localdb::TLocalPosOrderService>(pool.get());
        // NewOrder puts storehouse 1 on its orders; this is the row that number refers to.
        Exec("INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, storehouse_name, "
             "storehouse_actived, storehouse_del_tag) VALUES (1, '4021', 'S1', '门店仓', -1, 0)");
        // These settings go in through static Configure functions and so hold for the whole
        // process, not for this object. The destructor sets them back to empty ones.
        localdb::TKeyGeneratorSettings keys;
        keys.MachineSequence = 2;
        keys.TenantCode = kRepairBook;
        keys.BranchNum = kRepairBranch;
        keys.Clock = clock;
        localdb::TPKFBGenerator::Configure(keys);
        localdb::retail::TRetailState retail;
        retail.Clock = clock;
        localdb::retail::ConfigureRetailState(retail);
        localdb::orders::ConfigurePosOrderService({});

        // The tenant is given the same application id and secret constants that the tests use. The
        // log is expected to stay free of that secret.
        server.Tenant(kRepairBook)
            .SetDataSet("allpayParam",
                        {{"AppID", params::testing::kAppId}, {"Secret", params::testing::kSecret}, {"levelSign", false}});
        // Serving starts first, and center.Port() is read afterwards for both the payment calls
        // and the retail calls.
        services::testing::StartServing(center);
        // The caller table keeps a plain pointer to a member of this fixture. The retail caller
        // shares the till's identity but is pointed at an address of its own below.
        till.callers.Callers[services::TJsonCallerKind::RetailPos] = &retailCaller;
        till.PointAt(center.Port());
        params::testing::OnlinePayTill::Point(retailCaller, params::testing::kCentrePath, center.Port());
    }
    ~RepairTest() override
    {
        // The worker is stopped before anything else goes, because an upload job could still be
        // using the pool. The order service is released before the pool, since it was built on the
        // pool's plain pointer.
        jobs.Stop();
        // Without these three resets the next test in the process would start with this test's
        // clock and keys.
        localdb::orders::ConfigurePosOrderService({});
        localdb::retail::ConfigureRetailState({});
        localdb::TPKFBGenerator::Configure({});
        orders.reset();
        pool.reset();
    }

    static core::BackgroundJobsOptions OneWorker()
    {
        // With a single worker the jobs run one after another, which keeps the order of uploads
        // predictable.
        core::BackgroundJobsOptions options;
        options.Workers = 1;
        return options;
    }

    // Binds the tools to the real database, the real remote calls and the upload pool, while
    // coupons and points are merely noted down by order number. The functions capture this, so
    // tools made from these ports must not outlive the fixture.
    repair::TRepairToolsPorts Ports()
    {
        repair::TRepairToolsPorts ports;
        ports.Pool = pool.get();
        ports.Orders = [this] { return orders; };
        ports.RemoteReadPosOrder = [this](const std::string &book, const std::string &no) {
            // Reads over the same callers the till uses, so the answer comes from the loopback
            // retail server and not from the local database.
            return services::rpc::CoKivRetailRpcService::Create(till.callers)->ReadPosOrder(book, no);
        };
        ports.OnlinePay = [this] { return till.Services(); };
        ports.StartPosOrderUpload = [this](model::TPosOrder &order) {
            // The job is queued and then waited for, which turns the upload into a synchronous
            // step. A test may therefore look at Uploaded() as soon as the repair returns; without
            // the wait the order might still be in the queue.
            EXPECT_TRUE(uploads.StartPosOrderUpload(order, false, false));
            jobs.WaitIdle();
        };
        ports.WriteOffOrderCoupons = [this](model::TPosOrder &order) { writtenOff.push_back(order.OrderNo); };
        ports.PostOrderPointsToCustomer = [this](model::TPosOrder &order) { posted.push_back(order.OrderNo); };
        // Draws from the fixture's registry, so letters taken there directly by a test are skipped
        // by the tools as well.
        ports.NextOrderNoSuffix = [this] { return registry.NextOrderNoSuffix(); };
        // The flag is read at the time of the call, so a test can change it after the tools were
        // made.
        ports.RepairToolsFound = [this] { return repairToolsFound; };
        ports.MachineId = [] { return std::string("MAC-12"); };
        return ports;
    }
    // The tools keep looking at the fixture's state: the key repair test opens its shift after
    // calling this, and the tools made earlier see it.
    repair::TRepairTools Repair() { return repair::TRepairTools(prompt, state, Ports()); }

    // --- the database ---------------------------------------------------------------------
    soci::session &Session() { return pool->GetConnection(); }
    void Exec(const std::string &sql)
    {
        Session() << sql;
        localdb::FinishAutoStatement(Session(), true);
    }
    // A database null is answered as "<null>", which keeps it apart from a text that is stored but
    // empty.
    std::string Text(const std::string &sql)
    {
        std::string value;
        soci::indicator ind = soci::i_ok;
        Session() << sql, soci::into(value, ind);
        localdb::FinishAutoStatement(Session(), true);
        return ind == soci::i_null ? "<null>" : value;
    }
    // Null becomes -1 so that it differs from a real zero: COUNT over an empty table gives 0,
    // while MAX over it is null and gives -1.
    long long Scalar(const std::string &sql)
    {
        long long value = 0;
        soci::indicator ind = soci::i_ok;
        Session() << sql, soci::into(value, ind);
        localdb::FinishAutoStatement(Session(), true);
        return ind == soci::i_null ? -1 : value;
    }

    //! An unsaved order of the till with one item line of the money and no payment.
    std::unique_ptr<model::TPosOrder> NewOrder(double money)
    {
        const core::TDateTime now = clock->Now();
        auto order = std::make_unique<model::TPosOrder>();
        order->SystemBookCode = kRepairBook;
        order->BranchNum = kRepairBranch;
        order->StorehouseNum = 1;
        // Shift number and business day are those of the shift that the key repair test opens, and
        // the day is the date of the fixed clock.
        order->ShiftTableNum = 1;
        order->ShiftTableBizDay = "20250311";
        order->OrderDate = order->OrderTime = order->OrderOperateTime = now;
        order->OrderSoldBy = order->OrderOperator = "张三";
        // CopyState gives the order a state object of its own, so a later change of state does not
        // touch the shared definition.
        order->SetOrderState(model::CopyState(model::PosOrderStateMade()));
        model::TPosOrderDetail *line = order->GetPosOrderDetailArray()->Add();
        line->ItemNum = 100;
        line->OrderDetailType = "商品项目";
        line->OrderDetailItem = "商品100";
        // The amount is 1, so unit price, line money and order total can all be the same figure. A
        // negative figure is allowed: -12.34 makes the order of a return.
        line->OrderDetailAmount = 1;
        line->OrderDetailPrice = line->OrderDetailStdPrice = money;
        line->OrderDetailMoney = line->OrderDetailPaymentMoney = money;
        line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        // Total and payment money are equal, meaning no discount. KeepPending takes the payment
        // money as the amount when it has to add a payment itself.
        order->OrderTotalMoney = order->OrderPaymentMoney = money;
        return order;
    }
    //! An online payment of the order (not stored).
    static model::TPayment &AddOnlinePayment(model::TPosOrder &order, double money, const std::string &payBy = "支付宝")
    {
        // The array keeps the new payment; the reference handed back is valid as long as the order
        // holds it.
        model::TPayment *p = order.GetPaymentArray()->Add();
        p->SystemBookCode = order.SystemBookCode;
        p->BranchNum = order.BranchNum;
        p->ShiftTableNum = order.ShiftTableNum;
        p->ShiftTableBizday = order.ShiftTableBizDay;
        // The number is copied as it is now. An order that has not been stored or numbered yet
        // would pass on no usable number, so set or read it first.
        p->OrderNo = order.OrderNo;
        // The count already includes the payment just added, so the first one of order X is X-P1
        // and the second X-P2.
        p->PaymentNo = order.OrderNo + "-P" + std::to_string(order.GetPaymentArray()->Count());
        p->PaymentPayBy = payBy;
        p->PaymentMoney = p->PaymentReceive = p->PaymentPaid = money;
        return *p;
    }
    //! Stores the order unpaid and answers it as read back.
    std::unique_ptr<model::TPosOrder> Stored(const model::TPosOrder &order)
    {
        // The order passed in is const and does not receive the number. It is taken from the saved
        // copy that the service returns, so callers must go on with the result.
        const auto saved = orders->SaveOrUpdate(&order);
        return orders->Read(saved->OrderNo);
    }
    //! Stores the order and voids it, as a checkout that never learnt of its online payment
    //! leaves it.
    std::unique_ptr<model::TPosOrder> Cancelled(const model::TPosOrder &order)
    {
        // Reads a second time after voiding, so the answer is what the database holds and not the
        // object that was handed to DoVoidV2.
        auto stored = Stored(order);
        orders->DoVoidV2(stored.get());
        return orders->Read(stored->OrderNo);
    }
    //! The order's pending payment records: one per payment of `json` (the order as it stood
    //! when the online payment was started; its JSON text on the first).
    void KeepPending(model::TPosOrder &json, int count = 1)
    {
        // This changes the caller's order: one without a payment gets one of its full payment
        // money, so that there is something to copy and the JSON text below contains it.
        if (json.PeekPaymentArray() == nullptr || json.GetPaymentArray()->Count() == 0)
            AddOnlinePayment(json, json.OrderPaymentMoney);
        model::TPaymentArray pending;
        for (int i = 0; i < count; ++i) {
            // Records are copies of the first payment, told apart by a suffix on the payment
            // number. With count 2 for order X they are X-P1 and X-P1-1, so their keys do not
            // collide.
            auto payment = model::CloneOf(*json.GetPaymentArray()->GetItems(0));
            if (i > 0)
                payment->PaymentNo += "-" + std::to_string(i);
            pending.Add(std::move(payment));
        }
        orders->SaveTempPayment(&pending, json.OrderNo);
        // The payment number comes from the stored records, not from the list just built, so the
        // text is attached to the record the service itself lists first.
        orders->UpdateTempPayment(orders->GetTempPayment(json.OrderNo)->GetItems(0)->PaymentNo,
                                  services::json::TPosOrderJson::ToJson(json, true).dump());
    }

    //! A cancelled order of 12.34 whose pending record holds the order (with the pay number
    //! and memo given) and its one online payment.
    std::string OneSided(const std::string &payNo = {}, const std::string &memo = {})
    {
        // The memo is set before storing and is thus in the database row as well. The pay number
        // and the payment are put on a clone and exist in the pending text alone, which is what
        // makes the order one-sided. A platform payment of 1234 fen matches its 12.34.
        auto order = NewOrder(12.34);
        order->OrderMemo = memo;
        auto cancelled = Cancelled(*order);
        auto json = model::CloneOf(*cancelled);
        json->OrderPayNo = payNo;
        AddOnlinePayment(*json, 12.34);
        KeepPending(*json);
        return cancelled->OrderNo;
    }
    //! The stored order is completed and no longer cancelled.
    bool Completed(const std::string &no)
    {
        // Both states are asked for because a state can contain several at once; being completed
        // does not by itself rule out cancelled. A number that is not stored counts as not
        // completed.
        const auto order = orders->Read(no);
        return order && model::StateContains(*order->GetOrderState(), model::PosOrderStateCompleted())
               && !model::StateContains(*order->GetOrderState(), model::PosOrderStateCancelled());
    }

    //! The branch's cash account 11 and bank account 22.
    void PutBranchAccounts()
    {
        // The flags tell the two apart: an online payment is expected to end up on account 22, the
        // one that is not cash.
        auto banks = std::make_unique<model::TAccountBankArray>();
        for (const auto &[num, cash] : {std::pair{11, true}, std::pair{22, false}}) {
            model::TAccountBank *account = banks->Add();
            account->AccountBankNum = num;
            account->AccountBankCashFlag = cash;
            account->AccountBankEnabled = true;
            account->AccountBankBranchNum = kRepairBranch;
        }
        // The old list is removed before the new one is added, and the cache takes over the array.
        host.RemoveCache(params::cachekey::AccountBank);
        host.AddCache(params::cachekey::AccountBank, std::move(banks), -1, -1);
    }

    // --- the payment platform ---------------------------------------------------------------
    fakecenter::PeerLedger &Ledger() { return server.Tenant(kRepairBook).Ledger("allpay"); }
    //! A payment of the pay number booked at the platform by the cashier "张三".
    void PlatformPaid(const std::string &payNo, long long fen)
    {
        // Amounts here are whole fen, so 1234 is an order of 12.34. The key has to be the number
        // the repair will ask for, which depends on the case: the order number, a pay number, or
        // both joined.
        fakecenter::PeerLedgerEntry entry;
        entry.Kind = "payment";
        entry.Key = payNo;
        entry.Fen = fen;
        entry.State = "paid";
        // The platform's own wording is longer than the till's: a payment built from this entry is
        // expected to be named "支付宝".
        entry.PayType = "支付宝条码支付";
        entry.Request = {{"operator", "张三"}, {"orderNo", payNo}};
        Ledger().Add(entry);
    }
    void PlatformRefunded(const std::string &payNo, long long fen)
    {
        fakecenter::PeerLedgerEntry entry;
        entry.Kind = "refund";
        // The refund has a key of its own and is tied to its payment by Parent: the refund of L-77
        // is L-77R.
        entry.Key = payNo + "R";
        entry.Parent = payNo;
        entry.Fen = fen;
        entry.State = "refunded";
        Ledger().Add(entry);
    }
    //! What the platform reports the merchant received of the pay number, in fen.
    void PlatformReceived(const std::string &payNo, double fen)
    {
        // The present fields are read, extended and put back, so amounts set earlier for other pay
        // numbers survive; a second call for the same number replaces the first. A double allows
        // amounts below one fen, such as 0.1.
        nlohmann::json fields = server.Tenant(kRepairBook).DataSet("allpayLogFields");
        if (!fields.is_object())
            fields = nlohmann::json::object();
        fields[payNo] = {{"receiptAmount", fen}};
        server.Tenant(kRepairBook).SetDataSet("allpayLogFields", fields);
    }
    //! The order the retail server received under that number (null when none).
    nlohmann::json Uploaded(const std::string &no)
    {
        return server.Tenant(kRepairBook).StoredOne(fakecenter::stored::kOrders, no);
    }
    std::size_t UploadCount()
    {
        return server.Tenant(kRepairBook).StoredCount(fakecenter::stored::kOrders);
    }

    // One fixed clock is shared with the key generator and the retail state, so times and business
    // days do not depend on when the tests run.
    std::shared_ptr<core::FixedClock> clock =
        std::make_shared<core::FixedClock>(core::EncodeDateTime(2025, 3, 11, 9, 15, 2, 0));
    // The order of the members from here on matters: they are built from top to bottom and
    // destroyed the other way round, so the log is there before the database and the servers and
    // is still there when they go.
    params::testing::OnlinePayLog coreLog;
    calc::TCalcSession calcSession;
    calc::TScopedCalcSession scopedCalc{calcSession};
    // Declared before the pool so that the directory outlives the open database in it.
    testsupport::TempDir db;
    std::unique_ptr<localdb::TShopDBPool> pool;
    std::shared_ptr<localdb::TLocalPosOrderService> orders;
    // The tenant server is constructed on the center and therefore has to follow it.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    params::testing::OnlinePayTill till;
    services::TJsonCaller retailCaller{till.identity};
    RepairUploadHost uploadHost;
    // The uploads below refer to this pool and to uploadHost, so both must stay declared ahead of
    // them.
    core::BackgroundJobs jobs{OneWorker()};
    services::upload::TUploadJobs uploads;
    // New for each test, so the suffix letters begin at A again.
    checkout::CheckoutRegistry registry;
    std::vector<std::string> writtenOff;
    std::vector<std::string> posted;
};

} // namespace settings::testing
