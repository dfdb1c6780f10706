// The point exchange's fixture: a till session (book 4020, branch 5, 2026-03-31 23:00) against
// the tenant server's member centre on loopback; card user 77 ("8800001234567") of member 4001
// with 500 points, the activity PO1 with its goods "洗衣液" (100 points, at most 5 a member) and
// "纸巾" (50 points), the POS cache in memory, the vouchers printed by number and the money
// journal in a folder of its own.
#pragma once

#include "MemberCentreFixture.h"
#include "cards/points/ConsumePointScreenModel.h"
#include "cards/points/PointExchangeAction.h"
#include "params/members/MemberCentreRequests.h"
#include "params/money/MoneyJournal.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/CardRemoteRpcService.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

namespace cards::exchangetest {

using testsupport::PromptKind;

// The list owns the new activity; the pointer returned is there to fill it in further. The period
// is fixed to March 2026, so a test's day must fall in that month. An empty week passes on the
// days the tests use, and an empty type gives a goods activity, as opposed to kCouponActivity.
inline model::TPointOrder *AddActivity(model::TPointOrderArray &list, const std::string &fid,
                                       const std::string &week, const std::string &type = "")
{
    model::TPointOrder *a = list.Add();
    a->PointOrderFid = fid;
    a->PointOrderStart = core::EncodeDate(2026, 3, 1);
    a->PointOrderEnd = core::EncodeDate(2026, 3, 31);
    a->PointOrderWeek = week;
    a->PointOrderType = type;
    return a;
}

// The detail copies the activity's number, so that must be set beforehand: limits and taken
// amounts are matched by activity and item number together. Money above zero takes the goods off
// the goods page. The amount is the pieces behind one exchange; 3 shows as "3.00*" before the
// name.
inline model::TPointOrderDetail *AddDetail(model::TPointOrder &activity, int itemNum, const std::string &name,
                                           double points, double amount = 1, double money = 0)
{
    model::TPointOrderDetail *d = activity.GetPointOrderDetailArray()->Add();
    d->PointOrderFid = activity.PointOrderFid;
    d->ItemNum = itemNum;
    d->PointOrderDetailItemName = name;
    d->PointOrderDetailPoint = points;
    d->PointOrderDetailAmount = amount;
    d->PointOrderDetailMoney = money;
    return d;
}

class PointExchangeTest : public membertest::MemberCentreTest
{
protected:
    // Members are built in the order of their declaration, not of this list: the clock and both
    // services must exist before requests, and journalDir before journal. The object's address in
    // the folder name keeps two fixtures living in one process from sharing a journal.
    PointExchangeTest()
        : members(services::rpc::CoMemberRpcService::Create(*callers))
        , retail(services::CoRetailPosRpcService::Create(*callers))
        , requests{*members, *retail, "aa-bb", clock}
        , journalDir(std::filesystem::temp_directory_path() /
                     ("w122-points-" + std::to_string(reinterpret_cast<std::uintptr_t>(this))))
        , journal(journalDir)
    {
        card.CardUserNum = 77;
        card.PrintedNum = "8800001234567";
        card.Member.CustomerId = 4001;
        card.Member.Name = "王五";
        card.Member.Point = 500;
        till.BookCode = "4020";
        till.BranchNum = 5;
        till.Operator = "张三";
        ports.Prompt = &prompt;
        ports.Clock = &clock;
        ports.Journal = &journal;
        // Numbers run CP1, CP2 and on from fids; a test that resets fids to 0 gets CP1 again.
        ports.NextFid = [this] { return "CP" + std::to_string(++fids); };
        // The pointer handed out owns nothing. It points into items, so it is valid while the
        // fixture lives and items keeps that element; an unknown number gives null.
        ports.FindItem = [this](int num) -> std::shared_ptr<const model::TPosItem> {
            for (int i = 0; i < items.Count(); ++i)
                if (items[i]->ItemNum == num)
                    return std::shared_ptr<const model::TPosItem>(std::shared_ptr<void>(), items[i]);
            return nullptr;
        };
        ports.OutOfStock = [](const model::TPosItem &) { return false; };
        ports.SaveGoodsPoints = [this](const model::TConsumePoint &record, const std::string &id) {
            params::RemoteSaveConsumePoints(record, id, requests);
        };
        ports.Print = [this](const model::TConsumePoint &record) { printed.push_back(record.ConsumePointFid); };
        ports.ReadPosCache = [this](const std::string &key) { return cache[key]; };
        // Nothing expires here; the lifetime is recorded for a test to compare.
        ports.WritePosCache = [this](const std::string &key, const std::string &value, int seconds) {
            cache[key] = value;
            expiries[key] = seconds;
        };
        ports.Activities = [this] { return std::shared_ptr<const model::TPointOrderArray>(activities); };
        // Stands for the points read again after a failed row. It answers 0 unless a test sets
        // centrePoints, so the card's points may drop to 0 after a failure.
        ports.ReadMemberPoints = [this](const model::TCustomerDTO &) { return std::optional<int>(centrePoints); };
        activity = AddActivity(*activities, "PO1", "");
        limited = AddDetail(*activity, 21, "洗衣液", 100);
        limited->PointOrderDetailOneAmount = 5;
        goods = AddDetail(*activity, 22, "纸巾", 50);
        for (int num : {21, 22}) {
            model::TPosItem *item = items.Add();
            item->ItemNum = num;
            item->ItemName = "商品" + std::to_string(num);
        }
        // One hour before the activity's last day ends, so a cache lifetime up to midnight comes
        // out as 3600 seconds.
        now = core::EncodeDateTime(2026, 3, 31, 23, 0, 0, 0);
        clock.now = now;
    }
    ~PointExchangeTest() override { std::filesystem::remove_all(journalDir); }

    //! The centre's point rows asked as the till asks them, by the member's card.
    void ReadBackAtTheCentre()
    {
        // The closure owns its client, so copies of ports can go on using it. A row counts as held
        // when its number is among the rows of its card.
        ports.HeldAtCentre = [cards = std::shared_ptr<services::rpc::ICardRemoteRpcService>(
                                  services::rpc::CoCardRemoteRpcService::Create(*callers))](
                                 const model::TConsumePoint &record) {
            const auto held = cards->FindConsumePointsV2("4020", record.ConsumePointCustNum);
            for (int i = 0; held && i < held->Count(); ++i)
                if ((*held)[i]->ConsumePointFid == record.ConsumePointFid)
                    return true;
            return false;
        };
    }

    struct TestClock final : core::IClock
    {
        core::TDateTime now;
        core::TDateTime Now() const override { return now; }
    };

    PointExchangeRow Row(const model::TPointOrderDetail *detail, int count)
    {
        PointExchangeRow row;
        TSortPoitObject entry;
        // The detail belongs to the activity list, so this pointer shares the list's ownership and
        // keeps the list alive. The detail passed in must therefore come from activities.
        entry.Detail = std::shared_ptr<const model::TPointOrderDetail>(activities, detail);
        entry.Points = detail->PointOrderDetailPoint;
        row.Goods = entry;
        row.Count = count;
        row.Points = count * detail->PointOrderDetailPoint;
        return row;
    }
    std::vector<nlohmann::json> Saved() const
    {
        std::vector<nlohmann::json> saved;
        // The server's journal holds refused calls as well, so the size counts attempts; booked
        // rows are counted in the consumePoints data set.
        for (const auto &entry : server.JournalOf("CustomerRPC.saveConsumePoints"))
            saved.push_back(entry.Params.at(0).at("list").at(0));
        return saved;
    }
    std::vector<std::string> Steps() const
    {
        std::vector<std::string> steps;
        for (const auto &r : prompt.Shown())
            if (r.kind == PromptKind::ProgressStep)
                steps.push_back(r.detail);
        return steps;
    }

    //! The exchange screen's ports over this fixture's card goods, till and activities.
    cards::ConsumePointScreenPorts ScreenPorts() const
    {
        cards::ConsumePointScreenPorts screen;
        // The ports are copied as they stand, so set them before calling. The activity list is
        // shared, and later additions to it are seen through the result.
        screen.Exchange = ports;
        screen.Till = till;
        screen.Goods.Activities = activities;
        screen.Goods.Today = now;
        screen.Goods.FindItem = ports.FindItem;
        return screen;
    }

    TestClock clock;
    std::unique_ptr<services::rpc::IMemberRpcService> members;
    std::unique_ptr<services::IRetailPosRpcService> retail;
    params::MemberCentreRequestPorts requests;
    std::filesystem::path journalDir;
    params::TMoneyJournal journal;
    PointExchangeCard card;
    PointExchangeTill till;
    PointExchangePorts ports;
    model::TPosItemArray items;
    std::shared_ptr<model::TPointOrderArray> activities = std::make_shared<model::TPointOrderArray>();
    // These three point into activities and stay valid as long as that list keeps its elements.
    model::TPointOrder *activity = nullptr;
    model::TPointOrderDetail *limited = nullptr;
    model::TPointOrderDetail *goods = nullptr;
    int fids = 0;
    int centrePoints = 0;
    std::vector<std::string> printed;
    std::map<std::string, std::string> cache;
    std::map<std::string, int> expiries;
};

} // namespace cards::exchangetest
