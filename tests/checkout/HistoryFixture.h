// The transaction history's till: the template database's open shift of tenant 1001 branch 7
// with orders and deposits stored through the real local services, the tenant server on
// loopback (orders, coupons, the retail server's order read), the cashier's rights, and the
// recording receipts, text messages and deposit prints.
#pragma once

#include "CheckoutFixture.h"
#include "LoopbackCaller.h"
#include "OperationLogs.h"
#include "ScriptedDialogs.h"
#include "calc/OrderTotals.h"
#include "checkout/history/HistoryModel.h"
#include "checkout/snapshot/OrderSnapshotStore.h"
#include "fakecenter/tenant/TenantServer.h"
#include "localdb/cards/LocalCardDepositService.h"
#include "params/session/Privileges.h"
#include "services/json/order/PosOrderJson.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/KivRetailRpcService.h"
#include "services/rpc/PlatformCouponRpc.h"

#include <nlohmann/json.hpp>

namespace checkouttest {

// Gives the history tests a cashier with rights, stored orders and a history model wired to real
// local services and a loopback tenant server. SetUp starts the server before it builds the remote
// clients over its port. Parts hands the model references and callbacks into this fixture, so a
// model must not outlive its test. What the model sends out, such as text messages, deposit prints
// and remote reads, is recorded in the fixture's members for the test to check.
class HistoryTest : public TenderTest
{
protected:
    void SetUp() override
    {
        TenderTest::SetUp();
        // Book and branch match the tenant created below and the values Deposit fills in.
        state.Book = "1001";
        state.Branch = 7;
        state.Rights = &rights;
        SetRights({"退货", "重打帐单", "交易查询"});
        server = std::make_unique<fakecenter::TenantServer>(center);
        server->Tenant("1001");
        // Port 0 lets the system pick a free port, so the caller can be built only after the
        // start.
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        biz = services::CoBizJsonRpcService::Create(*callers);
        retail = services::rpc::CoKivRetailRpcService::Create(*callers);
        coupons = services::rpc::CoPlatformCoupons::Create(*callers);
    }
    void TearDown() override
    {
        // The rights object belongs to this fixture; the session must drop its pointer before the
        // object goes.
        state.Rights = nullptr;
        TenderTest::TearDown();
    }

    void SetRights(const std::vector<std::string> &resources)
    {
        auto user = CashierWithRights(resources);
        // The session gets a copy, made before the original is moved into the list of users. Both
        // then hold the same rights, and a test may call this again to change them.
        state.User = std::shared_ptr<const model::TAppUser>(params::testing::Copy(*user));
        auto list = std::make_unique<model::TAppUserArray>();
        list->Add(std::move(user));
        PutList("ActiveAppUser", std::move(list));
    }

    //! A stored order of the open shift: 10 of item 100, the state given (4 完成, 16 取消).
    std::string SaveOrder(int stateCode = 4, const std::function<void(model::TPosOrder &)> &adjust = {})
    {
        auto order = MakeOrder({{100, 10}});
        Pay(*order, "现金", 10);
        calc::RecalcPosOrder(*order, true, 0);
        // A code other than 4 or 16 gives the state of an order just made.
        order->SetOrderState(stateCode == 4    ? model::CopyState(model::PosOrderStateCompleted())
                             : stateCode == 16 ? model::CopyState(model::PosOrderStateCancelled())
                                               : model::CopyState(model::PosOrderStateMade()));
        // Runs after the totals and the state are set: it can override both, but a line or tender
        // changed here isn't totalled again.
        if (adjust)
            adjust(*order);
        return orders.SaveOrUpdateAndPayment(order.get())->OrderNo;
    }

    checkout::HistoryModel Model() { return checkout::HistoryModel(Parts()); }
    checkout::HistoryParts Parts()
    {
        checkout::HistoryParts parts{prompt, orders, snapshots, receipts};
        parts.Deposits = &deposits;
        parts.Biz = biz.get();
        parts.Coupons = coupons.get();
        parts.RemoteReadPosOrder = [this](const std::string &book, const std::string &no) {
            // Noted before the call, so a read that fails is recorded too.
            remoteReads.push_back(no);
            return retail->ReadPosOrder(book, no);
        };
        // Answers null for every deposit, as if the remote side had none.
        parts.RemoteReadCardDeposit = [](const std::string &, const std::string &) {
            return std::unique_ptr<model::TCardDeposit>();
        };
        parts.SendMessageByTemplate = [this](const std::string &phone, const std::string &templ,
                                             const std::string &name1, const std::string &, const std::string &name2) {
            // Thrown before the message is recorded, so sms keeps just those that went through.
            if (!smsFailure.empty())
                throw std::runtime_error(smsFailure);
            // The fourth argument is left out of the record, which reads phone|template|first
            // name|last name argument.
            sms.push_back(phone + "|" + templ + "|" + name1 + "|" + name2);
        };
        parts.PrintDepositReceipt = [this](const model::TCardDeposit &d) { depositPrints.push_back(d.DepositFid); };
        parts.OpenRepair = [this] { ++repairs; };
        parts.Now = [this] { return clock->Now(); };
        return parts;
    }
    checkout::HistoryModel Opened()
    {
        auto model = Model();
        // Create comes before Show, and tests that need another start use Model instead.
        model.Create();
        model.Show();
        return model;
    }

    std::unique_ptr<model::TCardDeposit> Deposit(const std::string &fid, const char *time)
    {
        auto d = std::make_unique<model::TCardDeposit>();
        d->DepositFid = fid;
        d->SystemBookCode = "1001";
        d->BranchNum = 7;
        // Takes the fixture's shift number, so the deposit belongs to the open shift. It is only
        // built here; a test stores it itself.
        d->ShiftTableNum = shiftNum;
        d->ShiftTableBizday = "20240301";
        d->DepositCustNum = 11;
        d->DepositPrintedNum = "P1234567";
        d->DepositType = "存款";
        d->DepositMoney = 100;
        d->DepositCash = 100;
        d->DepositDate = core::StrToDateTime(time);
        d->DepositOperator = "收银员";
        d->DepositPaymentTypeName = "现金";
        d->DepositCustName = "张三";
        d->DepositOperatePhone = "13812345678";
        return d;
    }
    static void Type(checkout::HistoryModel &model, const std::string &text)
    {
        model.SetOrderNoText(text);
        // The search works on the text set just before, as when a cashier types a number and
        // confirms it.
        model.SearchTyped();
    }
    void SetSaleParam(const std::function<void(model::TPosSaleParam &)> &set) { set(Sale()); }

    checkout::OrderSnapshotStore snapshots{dir.Path()};
    localdb::TLocalCardDepositService deposits{pool.get(), clock};
    // Reads the lists that SetRights refills through PutList.
    params::TPrivileges rights{*lists, nullptr, false};
    fakecenter::FakeCenter center;
    std::unique_ptr<fakecenter::TenantServer> server;
    // Declared before the clients built over it, so it is destroyed after them.
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    std::unique_ptr<services::IBizJsonRpcService> biz;
    std::unique_ptr<services::rpc::IKivRetailRpcService> retail;
    std::unique_ptr<services::rpc::IPlatformCoupons> coupons;
    ScopedOperationLogs operationLogs;
    std::vector<std::string> remoteReads;
    std::vector<std::string> sms;
    std::string smsFailure;
    std::vector<std::string> depositPrints;
    int repairs = 0;
};

} // namespace checkouttest
