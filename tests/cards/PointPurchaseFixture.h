// The point purchase's fixture: a till session (book 4020, branch 5, 2026-03-06 10:00) against
// the tenant server's business server and member centre on loopback; card user 77 of member
// 4001 with 500 points, the activity PO1 with its goods "洗衣液" (100.6 points and 5.00 a
// unit), the dialog's tenders "现金" and "线上结算" over a scripted online channel, a counting
// drawer and the card journal in a folder of its own.
#pragma once

#include "MemberCentreFixture.h"
#include "ScriptedOnlinePayments.h"
#include "cards/points/PointPurchase.h"
#include "cards/ports/ICardDrawer.h"
#include "model/runtime/CloneOf.h"
#include "params/money/MoneyJournal.h"
#include "services/retail/BizJsonRpcService.h"

#include <filesystem>
#include <map>

namespace cards {

// Dates are counted in days, so tests write a deadline as an offset from this instant, such as
// kToday - 1; it lies inside the activity's period of 1 to 31 March.
inline const core::TDateTime kToday = core::EncodeDateTime(2026, 3, 6, 10, 0, 0, 0);

class PurchaseDrawer final : public ICardDrawer
{
public:
    void OpenCashDrawerByBrand() override { ++Opens; }
    int Opens = 0;
};

class PointPurchaseTest : public membertest::MemberCentreTest
{
protected:
    // The three clients are created on the base fixture's callers; the body then wires the ports
    // to lambdas and pointers into this object, so whatever holds a copy of the ports must not
    // outlive the fixture.
    PointPurchaseTest()
        : members(services::rpc::CoMemberRpcService::Create(*callers))
        , remote(services::rpc::CoCardRemoteRpcService::Create(*callers))
        , biz(services::CoBizJsonRpcService::Create(*callers))
        , journalDir(std::filesystem::temp_directory_path() /
                     ("w122p-purchase-" + std::to_string(reinterpret_cast<std::uintptr_t>(this))))
        , journal(journalDir)
    {
        card.CardUserNum = 77;
        card.PrintedNum = "8800001234567";
        card.CardType = 1;
        card.Member.CustomerId = 4001;
        card.Member.Name = "王五";
        card.Member.Point = 500;
        till.BookCode = "4020";
        till.BranchNum = 5;
        till.Operator = "张三";
        till.ShiftTableBizday = "20260306";
        clock.now = kToday;
        ports.Prompt = &prompt;
        ports.Clock = &clock;
        ports.Journal = &journal;
        // Numbers run CP1, CP2 and so on; the page tests expect the first purchase's record as
        // HCP1, with an H in front.
        ports.NextFid = [this] { return "CP" + std::to_string(++fids); };
        ports.FindItem = [](int) { return std::shared_ptr<const model::TPosItem>(); };
        ports.Print = [this](const model::TConsumePoint &record) { printed.push_back(record.ConsumePointFid); };
        // Reading a key that was never written inserts and returns an empty string, so a member
        // without an earlier purchase reads as "".
        ports.ReadPosCache = [this](const std::string &key) { return cache[key]; };
        // The int argument is ignored: a cached value stays until a test overwrites or clears it.
        ports.WritePosCache = [this](const std::string &key, const std::string &value, int) { cache[key] = value; };
        ports.Activities = [this] { return std::shared_ptr<const model::TPointOrderArray>(activities); };
        // The array in activities owns the activity and its rows; activity and goods are only
        // borrowed pointers into it.
        activity = activities->Add();
        activity->PointOrderFid = "PO1";
        activity->PointOrderStart = core::EncodeDate(2026, 3, 1);
        activity->PointOrderEnd = core::EncodeDate(2026, 3, 31);
        // The fraction in 100.6 is there on purpose: it shows where points are cut to whole
        // numbers, as in the tile text "100/5.00".
        goods = Goods(31, "洗衣液", 100.6, 5.0);

        // The model puts an empty choice in front of these, so SelectPayment(1) is 现金 and
        // SelectPayment(2) is 线上结算.
        dialog.PaymentTypes = {"现金", "线上结算"};
        dialog.NextBillNo = [this] { return "OI" + std::to_string(++bills); };
        dialog.MachineId = "aa-bb";
        dialog.Drawer = &drawer;
        dialog.Online.Payments = &payments;
        dialog.Online.Scheduler = &scheduler;
        dialog.Online.Dispatcher = &dispatcher;
        // Takes the place of the dialog's waiting loop: the scripted channel, scheduler and
        // dispatcher are driven until done() holds, so an online payment finishes inside the call
        // to Ok().
        dialog.Online.RunUntil = [this](const std::function<bool()> &done) {
            cardstest::WaitInSeconds(payments, done, scheduler, dispatcher);
        };
        // The pay order's number is the income's bill number with an H behind it: OI1 is paid as
        // OI1H, which keeps the two apart in the assertions.
        dialog.BuildPayOrder = [](const model::TOtherInout &income, const std::string &, const std::string &) {
            auto order = std::make_unique<model::TPosOrder>();
            order->OrderNo = income.OtherInoutBillNo + "H";
            return order;
        };
        // The centre's call takes a list, so the single record is cloned into one and the caller
        // keeps its own.
        dialog.Centre.SaveConsumePoint = [this](const model::TConsumePoint &p, const std::string &customerId) {
            model::TConsumePointArray list;
            list.Add(model::CloneOf(p));
            members->SaveConsumePoints("4020", customerId, list);
        };
        dialog.Centre.ReadConsumePoints = [this](int num) { return remote->FindConsumePointsV2("4020", num); };
        dialog.Centre.ReadOtherInout = [this](const std::string &no) { return biz->ReadOtherInout("4020", no); };
        dialog.Centre.SaveAndAuditOtherInout = [this](const model::TOtherInout &doc) {
            return biz->SaveAndAuditOtherInout("4020", doc);
        };
        dialog.Centre.StoreOtherInoutLocally = [this](const model::TOtherInout &doc) {
            stored.push_back(doc.OtherInoutBillNo);
        };
    }
    // The body runs before the members are destroyed, so the folder goes while the journal object
    // still exists.
    ~PointPurchaseTest() override { std::filesystem::remove_all(journalDir); }

    struct TestClock final : core::IClock
    {
        core::TDateTime now;
        core::TDateTime Now() const override { return now; }
    };

    // Adds a row to PO1 and returns a pointer the array owns. No limits are set here; a test that
    // needs one sets the total or per-member amount on the row itself.
    model::TPointOrderDetail *Goods(int itemNum, const std::string &name, double points, double money,
                                    double amount = 1)
    {
        model::TPointOrderDetail *d = activity->GetPointOrderDetailArray()->Add();
        d->PointOrderFid = "PO1";
        d->ItemNum = itemNum;
        d->PointOrderDetailItemName = name;
        d->PointOrderDetailPoint = points;
        d->PointOrderDetailMoney = money;
        d->PointOrderDetailAmount = amount;
        return d;
    }
    // The activities are shared, not copied, so rows added or changed later are seen by the next
    // Fill(Sources(), {}).
    PointGoodsSources Sources() const
    {
        PointGoodsSources goodsSources;
        goodsSources.Activities = activities;
        goodsSources.BranchNum = 5;
        goodsSources.Today = kToday;
        return goodsSources;
    }
    // A point record as it stands when the dialog opens: number, card user, member and goods name,
    // with units, points, money and payment left for the model. The number is HCP1 on every call,
    // and goods must still point at a live row.
    std::unique_ptr<model::TConsumePoint> Record()
    {
        auto record = std::make_unique<model::TConsumePoint>();
        record->ConsumePointFid = "HCP1";
        record->ConsumePointCustNum = 77;
        record->CustomerId = "4001";
        record->ConsumePointItemName = goods->PointOrderDetailItemName;
        return record;
    }
    // Income documents booked at the tenant server, counted in its ledger and not through a
    // client, so the check adds no call to Calls().
    std::size_t Incomes() { return Tenant().Ledger("documents").Count("otherInout"); }
    std::size_t Calls(const std::string &method) { return server.JournalOf(method).size(); }

    TestClock clock;
    std::unique_ptr<services::rpc::IMemberRpcService> members;
    std::unique_ptr<services::rpc::ICardRemoteRpcService> remote;
    std::unique_ptr<services::IBizJsonRpcService> biz;
    // Must stay declared before journal: members are initialised in declaration order, and journal
    // is constructed from this path. The object's address in the name keeps fixtures that exist at
    // the same time apart.
    std::filesystem::path journalDir;
    params::TMoneyJournal journal;
    PointExchangeCard card;
    PointExchangeTill till;
    PointExchangePorts ports;
    std::shared_ptr<model::TPointOrderArray> activities = std::make_shared<model::TPointOrderArray>();
    model::TPointOrder *activity = nullptr;
    model::TPointOrderDetail *goods = nullptr;
    PointPurchaseDialogPorts dialog;
    PurchaseDrawer drawer;
    cardstest::ScriptedOnlinePayments payments;
    testsupport::ManualScheduler scheduler;
    testsupport::QueueDispatcher dispatcher;
    int fids = 0;
    int bills = 0;
    std::vector<std::string> printed;
    std::vector<std::string> stored;
    std::map<std::string, std::string> cache;
};

} // namespace cards
