// The sale screen's model over the promotion tests' till session (book "4020", branch 5, the
// real named cache, a fixed clock on Monday 2 March 2026 10:30, a scripted prompt that must be
// answered in full), with recording ports: the calculation's own entry promotions with their
// calls recorded and a failure to inject, dialogs with queued answers, a simulated scale, and
// devices and a host that record what they were asked.
#pragma once

#include "PromotionFixture.h"
#include "core/Exception.h"
#include "model/CustomerDefaults.h"
#include "model/runtime/CloneOf.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/items/ItemCache.h"
#include "params/session/Privileges.h"
#include "sale/CalcEntryPromotions.h"
#include "sale/SaleScreenModel.h"
#include "support/DeviceFakes.h"
#include "support/SimulatedScale.h"
#include "support/UserRights.h"

#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sale::testing {

using testsupport::PromptKind;

//! The calculation's rows, each call recorded; `FailIn` names a row that raises.
class RecordingPromotions final : public TCalcEntryPromotions
{
public:
    std::vector<std::string> Calls;
    std::string FailIn;
    int PresentTrigger = -1;

    bool ApplyTimeslot(model::TPosOrder &order, model::TPosOrderDetail &line) override
    {
        Record("ApplyTimeslot");
        return TCalcEntryPromotions::ApplyTimeslot(order, line);
    }
    bool ApplyRangeQuantityPrice(model::TPosOrder &order, int cardType, model::TPosOrderDetail &line) override
    {
        Record("ApplyRangeQuantityPrice");
        return TCalcEntryPromotions::ApplyRangeQuantityPrice(order, cardType, line);
    }
    int FindPresentTriggerLine(const model::TPosOrder &order, const model::TPosItem &item,
                               const model::TPosItemGrade *grade) override
    {
        Record("FindPresentTriggerLine");
        TCalcEntryPromotions::FindPresentTriggerLine(order, item, grade);
        return PresentTrigger;
    }
    bool ApplyPresentPromotion(model::TPosOrder &order, model::TPosOrderDetail &line, int cardType, int trigger,
                               bool once) override
    {
        Record("ApplyPresentPromotion");
        return TCalcEntryPromotions::ApplyPresentPromotion(order, line, cardType, trigger, once);
    }
    bool ApplyMoneyReward(model::TPosOrder &order, int cardType) override
    {
        Record("ApplyMoneyReward");
        return TCalcEntryPromotions::ApplyMoneyReward(order, cardType);
    }

private:
    void Record(const std::string &row)
    {
        Calls.push_back(row);
        if (row == FailIn)
            throw core::Exception("注入的错误");
    }
};

//! Dialogs answered from queues; an empty queue cancels. Every call is recorded.
class QueuedDialogs final : public ISaleDialogs
{
public:
    std::vector<std::string> Calls;
    std::deque<std::optional<double>> Weights;
    std::deque<std::optional<double>> Prices;
    std::deque<std::optional<std::string>> Serials;
    std::unique_ptr<model::TItemMatrix> Matrix;
    //! The packaging box the cashier takes; none: no box.
    std::unique_ptr<model::TPosItemPackage> Box;

    std::unique_ptr<model::TItemMatrix> SelectItemMatrix(const model::TPosItem &) override
    {
        Calls.push_back("SelectItemMatrix");
        return std::move(Matrix);
    }
    std::optional<double> ReadScaleWeight(double) override { return Pop("ReadScaleWeight", Weights); }
    //! The client and item numbers of the price histories shown.
    std::vector<std::pair<std::string, int>> Histories;
    void ShowClientItemHistory(const std::string &clientFid, int itemNum) override
    {
        Calls.push_back("ShowClientItemHistory");
        Histories.emplace_back(clientFid, itemNum);
    }
    std::optional<std::string> ChooseSerialNumber(const model::TPosItem &, int) override
    {
        return Pop("ChooseSerialNumber", Serials);
    }
    std::optional<double> ChangePriceDialog(const std::string &, double, double, double) override
    {
        return Pop("ChangePriceDialog", Prices);
    }
    std::unique_ptr<model::TPosItemPackage> ChoosePosItemPackage(const model::TPosItem &) override
    {
        Calls.push_back("ChoosePosItemPackage");
        return std::move(Box);
    }
    //! The salesman at that position of the list; none: a cancel.
    std::optional<std::size_t> Waiter;
    const model::TEmployee *SelectWaiter(const std::vector<model::TEmployee *> &salesmen) override
    {
        Calls.push_back("SelectWaiter");
        return Waiter && *Waiter < salesmen.size() ? salesmen[*Waiter] : nullptr;
    }

    // --- the coupon dialogs: each answers what the test put there, else cancels ------------
    //! The coupons found by number range.
    std::unique_ptr<model::TTicketSendDetailArray> RangeTickets;
    bool SelectTicketsByNumberRange(model::TTicketSendDetailArray &coupons) override
    {
        Calls.push_back("SelectTicketsByNumberRange");
        if (!RangeTickets)
            return false;
        for (int i = 0; i < RangeTickets->Count(); ++i)
            coupons.Add(RangeTickets->ReleaseItem(i));
        RangeTickets.reset();
        return true;
    }
    //! The cashier's pick among the coupons offered (the card's or the member's); null cancels.
    std::function<bool(model::TTicketSendDetailArray &)> PickTickets;
    bool SelectMemberTickets(model::TTicketSendDetailArray &coupons, int, const std::string &, bool) override
    {
        Calls.push_back("SelectMemberTickets");
        return PickTickets && PickTickets(coupons);
    }
    bool SelectOrderTickets(model::TTicketSendDetailArray &coupons, const model::TPosOrder &) override
    {
        Calls.push_back("SelectOrderTickets");
        return PickTickets && PickTickets(coupons);
    }
    //! The coupon the validation dialog passed, with its type.
    std::shared_ptr<const model::TTicketParam> ValidType;
    std::unique_ptr<model::TTicketSendDetail> ValidCoupon;
    bool ShowValidTicketForm(std::shared_ptr<const model::TTicketParam> &type,
                             std::unique_ptr<model::TTicketSendDetail> &coupon) override
    {
        Calls.push_back("ShowValidTicketForm");
        if (!ValidCoupon)
            return false;
        type = ValidType;
        coupon = std::move(ValidCoupon);
        return true;
    }
    //! The anonymous coupon types chosen with their counts; the anonymous amount it was given.
    std::unique_ptr<model::TTicketParamArray> BearerTypes;
    double BearerOnOrder = -1;
    std::unique_ptr<model::TTicketParamArray> SelectBearerCoupons(double couponsInOrder) override
    {
        Calls.push_back("SelectBearerCoupons");
        BearerOnOrder = couponsInOrder;
        return std::move(BearerTypes);
    }
    //! The electronic coupons entered and the item lines chosen for them.
    std::unique_ptr<model::TTicketParamArray> OnlineCoupons;
    std::unique_ptr<model::TPosOrderDetailArray> OnlineLines;
    bool ShowCouponInput(std::unique_ptr<model::TTicketParamArray> &coupons,
                         std::unique_ptr<model::TPosOrderDetailArray> &lines,
                         bool,
                         bool) override
    {
        Calls.push_back("ShowCouponInput");
        if (!OnlineCoupons)
            return false;
        coupons = std::move(OnlineCoupons);
        lines = std::move(OnlineLines);
        return true;
    }
    //! The reasons chosen, in turn; none left: a cancel.
    std::deque<std::optional<std::string>> Reasons;
    std::optional<std::string> InputReason(const std::string &, const std::vector<std::string> &) override
    {
        return Pop("InputReason", Reasons);
    }
    //! The order numbers typed into the return-order dialog; none left: a cancel.
    std::deque<std::optional<std::string>> ReturnOrderNos;
    bool InputReturnOrderNo(std::string &orderNo, std::string &) override
    {
        const std::optional<std::string> typed = Pop("InputReturnOrderNo", ReturnOrderNos);
        if (typed)
            orderNo = *typed;
        return typed.has_value();
    }
    //! The cashier's pick of the lines to return; null: a cancel.
    std::function<bool(const model::TPosOrder &, std::unique_ptr<model::TPosOrder> &)> PickReturnLines;
    //! The supervisor the sale screen said had already lent the return right.
    std::string ReturnAuthoriser;
    bool SelectReturnLines(const model::TPosOrder &earlier,
                           std::unique_ptr<model::TPosOrder> &returnOrder,
                           const std::string &authoriser) override
    {
        Calls.push_back("SelectReturnLines");
        ReturnAuthoriser = authoriser;
        return PickReturnLines && PickReturnLines(earlier, returnOrder);
    }
    //! The item the item chooser answers with; null: a cancel. The items it was offered.
    const model::TPosItem *ChosenItem = nullptr;
    std::size_t OfferedItems = 0;
    const model::TPosItem *SelectPosItem(const std::vector<const model::TPosItem *> &items) override
    {
        Calls.push_back("SelectPosItem");
        OfferedItems = items.size();
        return ChosenItem;
    }

private:
    template <class T>
    std::optional<T> Pop(const char *name, std::deque<std::optional<T>> &queue)
    {
        Calls.push_back(name);
        if (queue.empty())
            return std::nullopt;
        std::optional<T> answer = queue.front();
        queue.pop_front();
        return answer;
    }
};

class RecordingRemote final : public ISaleRemote
{
public:
    bool LossReportAllowed = true;
    int StockSyncs = 0;
    int KitReads = 0;
    bool IsLossReportItemAllowed(const model::TPosItem &) override { return LossReportAllowed; }
    bool SyncItemStockRemote(const model::TPosItem &, int) override
    {
        ++StockSyncs;
        return true;
    }
    //! The kit list the server answers (empty when unset).
    model::TPosItemKitArray Kits;
    std::unique_ptr<model::TPosItemKitArray> RemoteFindPosItemKits(int) override
    {
        ++KitReads;
        return model::CloneOf(Kits);
    }
    //! The packages the server holds: the item number by package barcode; the codes asked for.
    std::map<std::string, int> PackageItemNums;
    std::vector<std::string> PackageReads;
    std::unique_ptr<model::TPackageItem> ReadPackageItem(const std::string &code) override
    {
        PackageReads.push_back(code);
        const auto it = PackageItemNums.find(code);
        if (it == PackageItemNums.end())
            return nullptr;
        auto package = std::make_unique<model::TPackageItem>();
        package->PackageItemCode = code;
        package->ItemNum = it->second;
        return package;
    }
};

class RecordingHost final : public ISaleHost
{
public:
    params::TSessionState *Session = nullptr;
    int TilePages = 0;
    void ClearPracticeMode() override { Session->Practice = false; }
    void ReturnToTilePage() override { ++TilePages; }
    int ReturnTiles = 0;
    void RunReturnTile() override { ++ReturnTiles; }
    int Minimised = 0;
    void MinimiseWindow() override { ++Minimised; }
};

class RecordingPole final : public IPoleDisplay
{
public:
    std::vector<std::string> Calls;
    int Kind = 0;
    bool FailClear = false;
    void Clear() override
    {
        Calls.push_back("Clear");
        if (FailClear)
            throw core::Exception("串口未打开");
    }
    void Close() override { Calls.push_back("Close"); }
    int DisplayKind() const override { return Kind; }
    void ShowPriceWeight(double, double) override { Calls.push_back("PriceWeight"); }
    void ShowMoneyWeight(double, double) override { Calls.push_back("MoneyWeight"); }
    void ShowPriceTotal(double, double) override { Calls.push_back("PriceTotal"); }
};

class RecordingLabels final : public ILabelPrinter
{
public:
    int Labels = 0;
    //! The printer modes asked for, true for labels.
    std::vector<bool> Switches;
    //! A switch raises this text (empty: none raises).
    std::string SwitchFailure;
    void PrintItemLabel(const model::TPosOrderDetail &, int copies) override { Labels += copies; }
    void SwitchPrinterMode(bool labels) override
    {
        Switches.push_back(labels);
        if (!SwitchFailure.empty())
            throw core::Exception(SwitchFailure);
    }
};

class RecordingScreen final : public ICustomerScreen
{
public:
    int Shown = 0;
    void ShowOrder(const model::TPosOrder *, double) override { ++Shown; }
};

//! Payment screens that pay nothing and ask nothing; the rows a test needs are overridden.
class SilentPayments : public IPaymentScreens
{
public:
    bool ShowCashPayment(std::unique_ptr<model::TPosOrder> &) override { return false; }
    bool ShowTouchPayment(std::unique_ptr<model::TPosOrder> &, const std::string &) override { return false; }
    bool PayByCardWithTouchPayment(std::unique_ptr<model::TPosOrder> &, const std::string &) override { return false; }
    int PayOnlineWithTouchPayment(std::unique_ptr<model::TPosOrder> &, int &, const std::string &, const std::string &,
                                  int) override
    {
        return 0;
    }
    void ShowChangeWindow(const model::TPosOrder &) override {}
    int AskOrderEvaluation(const std::string &) override { return 0; }
    std::optional<std::string> ChooseCardStorage() override { return std::nullopt; }
};

class SaleTest : public calc::testing::PromotionTest
{
protected:
    SaleTest()
    {
        auto user = std::make_shared<model::TAppUser>();
        user->AppUserName = "张三";
        user->AppUserNum = 7;
        user->AppUserCode = "0007";
        state.User = user;
        auto shift = std::make_shared<model::TShiftTable>();
        shift->ShiftTableNum = 3;
        shift->ShiftTableBizday = "20260302";
        state.Shift = shift;
        state.Terminal = "T01";
        saleHost.Session = &state;
        PutCardParameter("");
        PutList(params::cachekey::PosMachineItems, std::make_unique<model::TPosItemArray>());
        PutList(params::cachekey::ItemSpecs, std::make_unique<model::TItemSpecArray>());
        PutList(params::cachekey::QuantityPromotions, std::make_unique<model::TPolicyPromotionQuantityArray>());
        PutList(params::cachekey::TimeslotPromotions, std::make_unique<model::TPolicyTimeslotArray>());
        PutList(params::cachekey::PresentPromotions, std::make_unique<model::TPolicyPresentArray>());
        PutList(params::cachekey::MoneyPromotions, std::make_unique<model::TPolicyPromotionMoneyArray>());
        Sale().CanSaleZeroPriceItem = false;
        env.Session = &state;
        env.Prompt = &prompt;
        env.Promotions = &promotions;
        env.Dialogs = &dialogs;
        env.Remote = &remote;
        env.Host = &saleHost;
        env.Scale = &scale;
        env.LabelPrinter = &labels;
        env.Pole = &pole;
        env.CustomerScreen = &screen;
        env.Beeper = &beeper;
        env.Random = [] { return 0.37; };
    }

    ~SaleTest() override
    {
        // A failing test shows what the till logged.
        if (::testing::Test::HasFailure())
            for (const std::string &line : log.Lines)
                std::cerr << line << '\n';
    }

    //! The model, made on first use and bound to till 1 with storehouse 1.
    TSaleScreenModel &Model()
    {
        if (!model) {
            model = std::make_unique<TSaleScreenModel>(env);
            model::TPosMachine machine;
            machine.StorehouseNum = 1;
            machine.PosMachineName = "一号机";
            model->SetPosMachine(machine);
            model->CanSell = true;
        }
        return *model;
    }
    //! Plain entry of the cached item.
    void Enter(int itemNum, double amount = 1, bool interactive = false, const std::string &scanned = {})
    {
        AddItemRequest request;
        request.Item = &Cached(itemNum);
        request.Amount = amount;
        request.Interactive = interactive;
        request.ScannedCode = scanned;
        Model().AddPosItem(request);
    }
    model::TPosOrderDetailArray &Lines() { return *Model().CurrentOrder().GetPosOrderDetailArray(); }
    model::TPosOrderDetail &LineAt(int i) { return *Lines().GetItems(i); }
    //! Two lines at 10.00: item 2 of grade 41 ("大份"), then item 3 of variant 7 (its variant
    //! chosen in the dialog); the dialogs' calls are those of the entry.
    void EnterGradedAndVariantLines(double graded, double variant)
    {
        model::TPosItem &gradedItem = FreeItem(2, 10);
        params::testing::AddGrade(gradedItem, 41, "")->ItemGradeName = "大份";
        model::TPosItem &variants = FreeItem(3, 10);
        variants.ItemType = 2;
        model::TItemMatrix *red = variants.GetItemMatrixArray()->Add();
        red->ItemNum = 3;
        red->ItemMatrixNum = 7;
        PutCatalogue();
        AddItemRequest request;
        request.Item = &Cached(2);
        request.Grade = Cached(2).PeekPosItemGradeList()->GetItems(0);
        request.Amount = graded;
        Model().AddPosItem(request);
        dialogs.Matrix = std::make_unique<model::TItemMatrix>();
        dialogs.Matrix->Assign(Cached(3).PeekItemMatrixArray()->GetItems(0));
        Enter(3, variant);
    }
    //! A saleable item that needs no stock.
    model::TPosItem &FreeItem(int num, double regular)
    {
        model::TPosItem &item = PricedItem(num, regular);
        item.ItemSaleNoStore = true;
        PutCatalogue();
        return item;
    }
    //! The till's own touch layout, over an empty layout of the centre.
    void PutStyle(std::unique_ptr<model::TTouchFormStyle> style)
    {
        auto own = std::make_unique<model::TTouchFormStyleArray>();
        own->Add(std::move(style));
        PutList(params::cachekey::TouchFormStyle, std::move(own));
        auto center = std::make_unique<model::TTouchFormStyleArray>();
        center->Add();
        PutList(params::cachekey::CenterTouchFormStyle, std::move(center));
    }
    //! No item labels: neither the labels nor their tenant and branch assignments.
    void PutNoLabels()
    {
        PutList(params::cachekey::ItemLabels, std::make_unique<model::TItemLabelArray>());
        PutList(params::cachekey::ItemLabelItems, std::make_unique<model::TItemLabelItemArray>());
        PutList(params::cachekey::LabelBranchItems, std::make_unique<model::TItemLabelBranchItemArray>());
    }
    //! The cashier 张三 holds the query right of each resource (and nothing else).
    void LogIn(const std::vector<std::string> &resources)
    {
        if (!rights)
            rights = std::make_unique<params::TPrivileges>(*lists, nullptr, false);
        state.Rights = rights.get();
        auto user = std::make_unique<model::TAppUser>();
        user->AppUserNum = 7;
        user->AppUserCode = "0007";
        user->AppUserName = "张三";
        user->AppUserMaxHandDiscount = 0.5;
        testsupport::GrantRights(*user, resources);
        state.User = std::shared_ptr<const model::TAppUser>(params::testing::Copy(*user));
        auto list = std::make_unique<model::TAppUserArray>();
        list->Add(std::move(user));
        PutList("ActiveAppUser", std::move(list));
    }
    //! The sum of the lines' payment money, against the order's total.
    double LinesPayment()
    {
        double sum = 0;
        for (int i = 0; i < Lines().Count(); ++i)
            sum += LineAt(i).OrderDetailPaymentMoney;
        return sum;
    }

    RecordingPromotions promotions;
    QueuedDialogs dialogs;
    RecordingRemote remote;
    RecordingHost saleHost;
    testsupport::SimulatedScale scale;
    RecordingLabels labels;
    RecordingPole pole;
    RecordingScreen screen;
    testsupport::RecordingBeeper beeper;
    TSaleEnv env;
    std::unique_ptr<TSaleScreenModel> model;
    std::unique_ptr<params::TPrivileges> rights;
};

} // namespace sale::testing
