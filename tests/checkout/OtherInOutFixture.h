// The other cash income and expense over the template database with its open shift, the tenant
// server on loopback (its document store and its payment ledger) and the checkout's pseudo-order
// payment on a manual scheduler: fee items and tenders in the cache, the pending store in the
// test's program folder, the drawer and the report recorded.
#pragma once

#include "OnlineCheckoutFixture.h"
#include "OperationLogs.h"
#include "checkout/online/OnlinePayProgressModel.h"
#include "checkout/online/OnlinePaymentWorker.h"
#include "checkout/online/PseudoOrderPayment.h"
#include "checkout/otherinout/OtherInOutModel.h"
#include "checkout/session/CheckoutEntries.h"
#include "config/AppPaths.h"
#include "localdb/inout/LocalOtherInoutService.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/documents/PendingDocumentStore.h"
#include "params/payment/PseudoOrders.h"
#include "services/retail/BizJsonRpcService.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace checkouttest {

//! The other in/out report: its switch, what it printed and the design entry's calls.
class OtherInoutReceipts final : public checkout::IReceiptPrinting
{
public:
    void PrintPosOrderReceipt(const model::TPosOrder &) override {}
    // Off unless a test turns it on, so most dialogs close without the print question and need no
    // answer scripted for it.
    bool IsOtherInoutPrintEnabled() override { return Enabled; }
    void PrintOtherInout(const model::TOtherInout &doc) override { Printed.push_back(doc.OtherInoutBillNo); }
    void DesignOtherInoutReport() override { ++Designs; }
    bool Enabled = false;
    std::vector<std::string> Printed;
    int Designs = 0;
};

//! The drawer and the customer screen's rows the dialog reaches.
class InoutDevices final : public checkout::ICheckoutDevices
{
public:
    // Drawer and customer screen write into one list, so a test can count either kind and clear
    // both at once.
    void OpenCashDrawer() override { Calls.push_back("drawer"); }
    void ShowTotal(double) override {}
    void ShowChange(double) override {}
    void ShowPaidChange(double, double) override {}
    void ReshowCustomerScreen() override { Calls.push_back("reshow"); }
    int Drawers() const { return static_cast<int>(std::count(Calls.begin(), Calls.end(), "drawer")); }
    std::vector<std::string> Calls;
};

class OtherInOutTest : public OnlineCheckoutTest
{
protected:
    OtherInOutTest()
    {
        // Set in the constructor, which runs before SetUp, so the base fixture's SetUp already
        // finds this book and branch.
        state.Book = "1001";
        SellAt(7);
    }

    void SetUp() override
    {
        OnlineCheckoutTest::SetUp();
        // Built after the base SetUp and before a test opens its first dialog. Tests read this
        // store to see which documents are still pending.
        store = std::make_unique<params::PendingDocumentStore>(paths, *clock);
        state.LocalData = true;
        // The third fee item is disabled and must not show up in a dialog's list.
        PutFeeItems({{"房租", true}, {"水费", true}, {"停用", false}});
        PutTenders({{"现金", false}, {"银联卡", false}, {"支付宝", false}});
        PutBranchAccounts();
    }

    void PutFeeItems(const std::vector<std::pair<std::string, bool>> &fees)
    {
        auto list = std::make_unique<model::TFeeItemArray>();
        for (const auto &[name, enabled] : fees) {
            model::TFeeItem *item = list->Add();
            item->FeeItemName = name;
            item->FeeItemEnable = enabled;
        }
        PutList(params::cachekey::FeeItems, std::move(list));
    }
    //! Tenders usable at the till for sales and other in/out, in the given order; the flag
    //! makes the tender control the drawer (ejecting it).
    void PutTenders(const std::vector<std::pair<std::string, bool>> &tenders)
    {
        auto list = std::make_unique<model::TPosPaymentTypeParamArray>();
        // Numbered from 1 in the order given, so the dialog lists the tenders as the test wrote
        // them. A test that needs another sequence has to build its own list.
        int sequence = 0;
        for (const auto &[name, drawer] : tenders) {
            model::TPosPaymentTypeParam *p = list->Add();
            p->PaymentTypeName = name;
            p->POSPaymentType = true;
            p->POSOrderPaymentType = true;
            p->AllowOtherExpenses = true;
            p->PaymentTypeSequence = ++sequence;
            p->EnableOpenCashDraw = drawer;
            p->EnableEjectCashBox = drawer;
        }
        PutList(params::cachekey::PosPaymentTypeParams, std::move(list));
    }

    checkout::TOtherInOutEnv Env()
    {
        // The environment holds plain pointers and lambdas into the fixture, so a dialog must not
        // outlive it. The services are fetched through lambdas when they are needed, not fixed
        // when the dialog opens.
        checkout::TOtherInOutEnv env;
        env.Prompt = &prompt;
        env.Entry = &entry;
        env.Devices = &inoutDevices;
        env.Receipts = &report;
        env.Pending = store.get();
        env.Biz = [this] { return biz; };
        env.LocalInouts = [this] { return local; };
        env.DrawBillNo = [this](const std::string &book, int branch, const std::string &bizday) {
            // The number comes from the real generator; the counter only records how often one was
            // drawn. A retry that reuses its number leaves the count at 1.
            ++drawn;
            return orders.GenerateBizdayKey("OTHER_INOUT", "OTHER_INOUT_BILL_NO", book, branch, bizday);
        };
        env.CheckOnlinePayResult = [this](const std::string &payNo) { return till.Queries().CheckOnlinePayResult(payNo); };
        env.PseudoTill = [this] { return pseudoTill; };
        env.InputSpecialNumber = [this](double &amount) {
            // An unset answer plays a cancelled pad: the function returns false and leaves the
            // amount as it was passed in.
            if (!padAnswer)
                return false;
            amount = *padAnswer;
            return true;
        };
        env.MachineId = [] { return std::string("MAC-1"); };
        return env;
    }
    std::unique_ptr<checkout::OtherInOutModel> Open()
    {
        auto dialog = std::make_unique<checkout::OtherInOutModel>(Env());
        dialog->OnClosed([this](checkout::OtherInOutResult result) { closed.push_back(result); });
        return dialog;
    }
    //! The fee item and tender chosen by name, the amount given.
    static void Fill(checkout::OtherInOutModel &dialog, const std::string &fee, const std::string &tender, double money)
    {
        // An empty name finds the blank first entry, index 0, which is how a test leaves a box
        // unchosen. A name that is not in the list would give an index equal to the list's size,
        // so the names must match the entries shown.
        const auto &fees = dialog.FeeItemEntries();
        dialog.SetFeeItemIndex(static_cast<int>(std::find(fees.begin(), fees.end(), fee) - fees.begin()));
        const auto &tenders = dialog.PaymentEntries();
        dialog.SetPaymentIndex(static_cast<int>(std::find(tenders.begin(), tenders.end(), tender) - tenders.begin()));
        dialog.SetMoney(money);
    }

    //! The payment service answers a code whose outcome is unknown, and books nothing.
    void PlanUnknownPayment()
    {
        fakecenter::TenantFault unknown{fakecenter::TenantFault::Kind::ResultCode};
        unknown.Code = 50001;
        unknown.Message = "交易超时";
        server.PlanFault("payRpc.payByBarcode", unknown);
    }

    //! An online income of 20 paid whose save the server refuses once.
    void PaidButRefused(checkout::OtherInOutModel &dialog, const std::string &fee)
    {
        // The fault is planned before the payment starts, because the save follows the payment
        // without another click. Its code 5 and its text appear in the expected message as [5 :
        // 忙].
        server.PlanFault("BizJsonRPC.saveAndAuditOtherInout",
                         fakecenter::TenantFault{fakecenter::TenantFault::Kind::ErrorWithCode, 5, "忙"});
        Fill(dialog, fee, "线上结算", 20);
        prompt.Expect(testsupport::PromptKind::SystemBox, "其他收支错误[5 : 忙]");
        dialog.Ok();
        // A failing ASSERT ends only this helper and not the test that called it, so the caller's
        // next checks still run.
        ASSERT_TRUE(Answered(dialog));
        ASSERT_EQ(dialog.Result(), checkout::OtherInOutResult::Open);
    }

    fakecenter::PeerLedger &Documents() { return server.Tenant("4021").Ledger("documents"); }
    long long LocalCopies() { return Scalar("SELECT COUNT(*) FROM other_inout"); }
    void CloseShift(bool shut)
    {
        // The database writes true as -1 and false as 0. The update has no condition and changes
        // every shift in the table.
        Exec(std::string("UPDATE shift_table SET shift_table_closed = ") + (shut ? "-1" : "0"));
    }
    bool Answered(checkout::OtherInOutModel &dialog)
    {
        // OK returns while an online payment is still on its way. This handles the queued answers
        // until the dialog stops paying, for at most 20 seconds; false means the time ran out. A
        // dialog already closed counts as answered.
        return dialog.Result() != checkout::OtherInOutResult::Open
               || dispatcher.RunUntil([&] { return !dialog.Paying(); }, std::chrono::seconds(20));
    }

    params::TPseudoOrderTill pseudoTill = [] {
        params::TPseudoOrderTill t;
        t.BookCode = "4021";
        t.BranchNum = 12;
        t.MachineId = "MAC-1";
        return t;
    }();
    // The scheduler, dispatcher and screen are declared before the worker and the payment that use
    // them. Members are destroyed in reverse order, so the users go first.
    testsupport::ManualScheduler scheduler;
    testsupport::QueueDispatcher dispatcher;
    PayScreenDevices screen;
    InoutDevices inoutDevices;
    OtherInoutReceipts report;
    checkout::OnlinePayProgressModel progress{[](const std::string &) { return std::unique_ptr<model::TPosOrder>(); }};
    checkout::OnlinePaymentWorker worker{till.Services(), dispatcher};
    checkout::PseudoOrderPayment payment{{scheduler, worker, progress, prompt, screen, till.Services(), "RY-1"}};
    std::string payName = "支付宝";
    //! The code the pay-code dialog gives (empty in Ruyi mode: the device takes the money).
    std::string scannedCode = kPayCode;
    checkout::CheckoutEntries entry{[this] {
        checkout::CheckoutEntryRoads roads;
        // Plays the pay-code dialog. An empty pay name stands for a cancelled dialog and returns
        // false. The counter lets a test prove that the customer was asked to pay only once.
        roads.PayCode = [this](std::string &code, std::string &type, bool, bool, double) {
            ++payCodes;
            code = scannedCode;
            type = payName;
            return !payName.empty();
        };
        // Goes to the real pseudo-order payment, so the tests cover the whole way to the tenant
        // server's ledger.
        roads.PseudoOrderPay = [this](std::unique_ptr<model::TPosOrder> order, const std::string &type,
                                      std::function<void(checkout::TPseudoPayResult)> done) {
            return payment.PayPseudoOrderOnline(std::move(order), type, std::move(done));
        };
        return roads;
    }()};
    config::AppPaths paths{dir.Path()};
    std::unique_ptr<params::PendingDocumentStore> store;
    std::shared_ptr<services::IBizJsonRpcService> biz{services::CoBizJsonRpcService::Create(till.callers)};
    std::shared_ptr<services::IOtherInoutService> local{std::make_shared<localdb::TLocalOtherInoutService>(nullptr)};
    ScopedOperationLogs operationLogs;
    // The amount the next pad gives; without a value the pad counts as cancelled.
    std::optional<double> padAnswer;
    std::vector<checkout::OtherInOutResult> closed;
    int drawn = 0;
    int payCodes = 0;
};

} // namespace checkouttest
