// A till session for the price-tag screens and the component-item price adjustment: cached
// items with price-tag flags, grades and level prices, the item parameters, a tenant server on
// loopback for the source documents and the print counts, a tag printing that records what it
// was handed, and a beeper that records its tones.
#pragma once

#include "LoopbackCaller.h"
#include "TillFixture.h"
#include "calc/CalcSession.h"
#include "fakecenter/tenant/TenantServer.h"
#include "params/pricetags/PriceTagPrinting.h"
#include "platform/Beeper.h"
#include "sale/BarcodeSearch.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/retail/RetailPosRpcService.h"

#include <utility>

namespace params::testing {

// Only the list print leaves a trace. The order-detail print and the template print return 0 and
// record nothing, so a test cannot see from this class that they were reached.
class RecordingTagPrinting final : public IPriceTagPrinting
{
public:
    int PrintPriceTagList(const TPosItemExList &items, bool includeHeadquarters) override
    {
        Printed.push_back(items);
        // Overwritten on each call, so it tells about the last print only, while Printed keeps the
        // list of every call in order.
        Headquarters = includeHeadquarters;
        return Answer;
    }
    int PrintOrderDetailPriceTags(const model::TPosOrderDetailArray &, bool) override { return 0; }
    int PrintPriceTags(const model::TPriceTag *,
                       TFRPriceTagPrintProcess &,
                       const TPosItemExList &,
                       const model::TBarcodePrinterSetting &) override
    {
        return 0;
    }
    //! (item number, copies) of each tag of the last print.
    std::vector<std::pair<int, int>> Last() const
    {
        // Empty both before the first print and after a print of an empty list; look at Printed
        // itself to tell the two apart. The check before back() is needed because back() on an
        // empty vector is undefined.
        std::vector<std::pair<int, int>> tags;
        if (!Printed.empty())
            for (const auto &tag : Printed.back())
                tags.emplace_back(tag->PosItem->ItemNum, tag->Copies);
        return tags;
    }

    int Answer = 1;
    bool Headquarters = false;
    std::vector<TPosItemExList> Printed;
};

class RecordingBeeper final : public platform::IBeeper
{
public:
    // The duration is dropped; tests compare the frequencies and their order.
    void Beep(int frequency, std::chrono::milliseconds) override { Tones.push_back(frequency); }
    std::vector<int> Tones;
};

//! Answers every choice with one index (-1 cancels).
class FixedBarPicker final : public sale::IBarItemPicker
{
public:
    int SelectBarItem(const std::string &,
                      const std::vector<sale::TBarPosItem> &candidates,
                      const std::string &) override
    {
        // Holds the candidate count of the last question, not a sum. Choice is returned without a
        // check against it, so a test has to keep Choice below the number offered.
        Offered = candidates.size();
        return Choice;
    }
    int Choice = 0;
    std::size_t Offered = 0;
};

class PriceTagsTest : public TillTest
{
protected:
    PriceTagsTest()
        : server(center)
    {
        state.Online = false;
        // Port 0 leaves the choice of a free port to the system, which is why Port() is read for
        // the callers only after Start().
        center.Start(0);
        callers = std::make_unique<LoopbackCaller>(center.Port());
        biz = services::CoBizJsonRpcService::Create(*callers);
        retail = services::CoRetailPosRpcService::Create(*callers);
        printing = std::make_shared<RecordingTagPrinting>();
        SetPriceTagPrinting(printing);

        Tagged(1, "01", "苹果", 5.0).ItemLevel3Price = 3.0;
        model::TPosItem &pear = Tagged(2, "02", "梨", 4.0);
        // Two days old lies within the 5 new-item days set below, while the 30 days that Tagged
        // gives the other items do not.
        pear.ItemCreateTime = IncDay(now, -2);
        model::TPosItem &graded = Tagged(3, "03", "可乐", 3.0, 10);
        model::TPosItemGrade *big = AddGrade(graded, 31, "690031");
        big->ItemGradeName = "可乐大";
        // The blanks around the unit are deliberate data: output that uses it shows whether they
        // were trimmed.
        big->ItemGradeUnit = " 瓶 ";
        AddGrade(graded, 32, "690032")->ItemGradeName = "可乐小";
        // Undoes the flag that Tagged sets, leaving one item of the five without a price tag.
        Tagged(4, "04", "无价签", 2.0).ItemPriceTagFlag = false;
        model::TPosItem &own = Tagged(5, "05", "本店价", 6.0);
        own.ItemLevel2Price = 0;
        // Comes after all the edits to the items above, so the catalogue is filled with their
        // final values.
        PutItems(items);
        ItemParams(3, 5);
        PutList(cachekey::PromotionSpecialPrices, std::make_unique<model::TPolicyPromotionArray>());
    }
    // The printing is registered outside the fixture, so without this the next test would still
    // print into this one's recorder.
    ~PriceTagsTest() override { SetPriceTagPrinting(nullptr); }

    static core::TDateTime IncDay(core::TDateTime t, int days) { return core::IncDay(t, days); }

    model::TPosItem &
    Tagged(int num, const std::string &code, const std::string &name, double price, int type = 1)
    {
        // The barcode is built from the code: "02" gives "6900002".
        model::TPosItem *item = AddItem(items, num, code, type, {"69000" + code});
        item->ItemName = name;
        item->ItemRegularPrice = price;
        item->ItemPriceTagFlag = true;
        item->ItemCreateTime = IncDay(now, -30);
        return *item;
    }
    void ItemParams(int copies, int newDays)
    {
        auto param = std::make_unique<model::TPosItemParamArray>();
        param->Add()->PriceTagCopyDefaultValue = copies;
        param->GetItems(0)->ItemNewBoundDay = newDays;
        PutList(cachekey::PosItemParam, std::move(param));
    }
    //! The till's branch keeps its own prices; the item has an enabled branch price record.
    void OwnPrice(int item, double level2 = 0)
    {
        // OwnPrice(5) gives item 5 a branch price of 6.5 against its regular 6.0, and a level 2
        // price of 0 unless one is passed.
        Branch(5).BranchMatrixPriceActived = true;
        SellAt(5);
        auto matrices = std::make_unique<model::TStoreMatrixArray>();
        model::TStoreMatrix *m = AddMatrix(*matrices, 5, item);
        m->StoreMatrixPriceEnabled = true;
        m->StoreMatrixRegularPrice = 6.5;
        m->StoreMatrixLevel2Price = level2;
        PutList(cachekey::StoreMatrix, std::move(matrices));
    }
    fakecenter::TenantState &Tenant() { return server.Tenant("4020"); }
    static nlohmann::json Time(core::TDateTime t)
    {
        return {{"time", core::DateTimeToUnixMillis(t, true)}};
    }

    fakecenter::FakeCenter center;
    // Built from center, so it must stay declared after it; members are destroyed in reverse order
    // and the server goes first.
    fakecenter::TenantServer server;
    // Both services are created from *callers, so it is declared before them and outlives them.
    std::unique_ptr<LoopbackCaller> callers;
    std::unique_ptr<services::IBizJsonRpcService> biz;
    std::unique_ptr<services::IRetailPosRpcService> retail;
    std::shared_ptr<RecordingTagPrinting> printing;
    RecordingBeeper beeper;
    FixedBarPicker picker;
    core::FixedClock clock{now};
    model::TPosItemArray items;
    calc::TCalcSession calcSession;
    // Must follow calcSession, which it refers to: the scope then ends before the session is
    // destroyed.
    calc::TScopedCalcSession scopedCalc{calcSession};
};

} // namespace params::testing
