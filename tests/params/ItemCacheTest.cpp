// The till's item cache over the real named cache: the sellable list with its scope filter and
// labels, this till's own items by its machine's item choice, the side lists and their look-ups,
// the business scope and the failures that store nothing. The services are recording fakes.
#include "TillFixture.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemRules.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>
#include <string>
#include <vector>

namespace params {
namespace {

using namespace params::testing;

// Answers each read with a copy of the list a test filled, and records the call with its main
// argument as text. Tests can thus check which reads took place, for which branch or template, and
// in what order.
class CacheItemService final : public services::TLocalPOSItemServiceBase
{
public:
    std::unique_ptr<model::TPosItemArray> FindValidBySystemBook(const std::string &book) override
    {
        // The call is recorded before the error is raised, so a failed read shows up in the record
        // too.
        Calls.push_back("valid:" + book);
        if (!Error.empty())
            throw std::runtime_error(Error);
        auto list = Copy(Valid);
        if (TextsAnew) {
            // Each item's texts made anew, as a read from the database makes them.
            for (int i = 0; i < list->Count(); ++i) {
                model::TPosItem &item = *list->GetItems(i);
                // Assigning a new std::string replaces the text the copy brought along, so any
                // sharing found afterwards comes from the assignment itself.
                for (model::TText *text : {&item.SystemBookCode, &item.ItemUnit, &item.ItemCategoryCode})
                    *text = std::string(text->str());
            }
            // Looked at here, before the list is returned, because this shows that texts are
            // shared during the read and not by a later pass over the finished list. With fewer
            // than two items it is false.
            SharedWhenRead = list->Count() > 1 && list->GetItems(0)->ItemUnit.SharesWith(list->GetItems(1)->ItemUnit);
        }
        return list;
    }
    std::unique_ptr<model::TPosItemArray> FindByManagementTemplate(const std::string &,
                                                                   const std::string &t) override
    {
        // Serves both the text of template numbers and the single number; the recorded argument
        // tells a test which of them was used.
        Calls.push_back("template:" + t);
        return Copy(ByTemplate);
    }
    std::unique_ptr<model::TPosItemArray> FindByMachine(const std::string &) override
    {
        Calls.push_back("machine");
        return Copy(ByMachine);
    }
    std::unique_ptr<model::TPosItemArray> FindPosItemByWebMachine(const std::string &,
                                                                  std::int32_t branch,
                                                                  std::int32_t machine) override
    {
        Calls.push_back("web:" + std::to_string(branch) + "/" + std::to_string(machine));
        return Copy(WebMachine);
    }
    std::unique_ptr<model::TPosItemArray> FindPosItemByMachine(const std::string &) override
    {
        Calls.push_back("tenant machine");
        return Copy(TenantMachine);
    }
    void SavePosMachineItems(const std::string &, const model::TPosItemArray *items) override
    {
        // A null list is recorded as -1, so it can be told from an empty one, which gives 0.
        Calls.push_back("save:" + std::to_string(items ? items->Count() : -1));
    }
    std::unique_ptr<model::TItemLabelArray> FindItemLabel(const std::string &) override
    {
        Calls.push_back("labels");
        return Copy(Labels);
    }
    std::unique_ptr<model::TItemLabelItemArray> FindItemLabelItem(const std::string &) override
    {
        Calls.push_back("tenant labels");
        return Copy(TenantLabels);
    }
    std::unique_ptr<model::TItemLabelBranchItemArray>
    FindItemLabelBranchItem(const std::string &, std::int32_t branch) override
    {
        Calls.push_back("branch labels:" + std::to_string(branch));
        return Copy(BranchLabels);
    }
    std::unique_ptr<model::TItemSpecArray> FindItemSpecs() override
    {
        Calls.push_back("specs");
        // The same Error fails this read and the one of the valid items; the other reads go on
        // answering.
        if (!Error.empty())
            throw std::runtime_error(Error);
        return Copy(Specs);
    }
    std::unique_ptr<model::TItemPolicyTemplateArray> FindItemPolicyTemplate(const std::string &) override
    {
        Calls.push_back("templates");
        return Copy(Templates);
    }

    // Compares the whole text including the argument: "valid:4020" is counted, "valid" alone would
    // find nothing.
    int Count(const std::string &call) const
    {
        int n = 0;
        for (const std::string &c : Calls)
            n += c == call;
        return n;
    }

    model::TPosItemArray Valid, ByTemplate, ByMachine, WebMachine, TenantMachine;
    model::TItemLabelArray Labels;
    model::TItemLabelItemArray TenantLabels;
    model::TItemLabelBranchItemArray BranchLabels;
    model::TItemSpecArray Specs;
    model::TItemPolicyTemplateArray Templates;
    std::string Error;
    std::vector<std::string> Calls;
    // When set, the texts of each item are made again on reading, and SharedWhenRead then tells
    // whether the first two items' units ended up as one text.
    bool TextsAnew = false;
    bool SharedWhenRead = false;
};

// Hands out its rows whatever book and branch are asked for, so a test has to put the right branch
// number on each row.
class CacheMatrixService final : public services::TLocalStoreMatrixServiceBase
{
public:
    std::unique_ptr<model::TStoreMatrixArray> FindBranchArray(const std::string &, std::int32_t) override
    {
        return Copy(Rows);
    }
    model::TStoreMatrixArray Rows;
};

// Has three answers: a copy of the machine, null when none is set, and an exception when Error has
// a text. Reads counts the attempts, failed ones included.
class CacheMachineService final : public services::TLocalPosMachineServiceBase
{
public:
    std::unique_ptr<model::TPosMachine>
    ReadMachineByNum(const std::string &, std::int32_t, std::int32_t) override
    {
        ++Reads;
        if (!Error.empty())
            throw std::runtime_error(Error);
        return Machine ? Copy(*Machine) : nullptr;
    }
    std::unique_ptr<model::TPosMachine> Machine;
    std::string Error;
    int Reads = 0;
};

// Stands for the till's list kept with the retail parameters. It has a record of its own, so the
// order of its calls against those of the item service cannot be seen.
class CacheRetailParams final : public services::TLocalRetailParamServiceBase
{
public:
    std::unique_ptr<model::TPosItemArray>
    LoadPosMachineItems(const std::string &, std::int32_t branch, std::int32_t machine) override
    {
        Calls.push_back("load:" + std::to_string(branch) + "/" + std::to_string(machine));
        return Copy(Items);
    }
    void SavePosMachineItems(const std::string &,
                             std::int32_t branch,
                             std::int32_t machine,
                             const model::TPosItemArray *items) override
    {
        Calls.push_back("save:" + std::to_string(branch) + "/" + std::to_string(machine) + ":"
                        + std::to_string(items ? items->Count() : -1));
    }
    model::TPosItemArray Items;
    std::vector<std::string> Calls;
};

// Lends out services that are its own members, so each request reaches the same fake and its
// counts add up over a test. There is no storehouse service.
class CacheSources final : public IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override { return Lend(Retail); }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override { return Lend(Matrices); }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return Lend(Machines); }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return nullptr; }
    std::shared_ptr<services::IPOSItemService> PosItemService() override { return Lend(Items); }

    CacheRetailParams Retail;
    CacheMatrixService Matrices;
    CacheMachineService Machines;
    CacheItemService Items;
};

// Sets up a session at branch 5 with four sellable items, numbers 1 and 2 in category "01" and 3
// and 4 in "02". Nothing is read until a test asks for a list, so a test can still change the
// sources first.
class ItemCacheTest : public ::testing::Test
{
protected:
    ItemCacheTest()
    {
        state.Book = "4020";
        AddBranch(org.Branches->Branches, 5, "五号店");
        AddBranch(org.Branches->Branches, 99, "总部");
        At(5);
        for (int num : {1, 2, 3, 4})
            AddItem(sources.Items.Valid, num, "C" + std::to_string(num))->ItemCategoryCode =
                num <= 2 ? "01" : "02";
    }
    // Moves the session to another branch. The cached lists belong to one branch, so they are made
    // anew, and the assignment destroys the old ones; state.Lists must be pointed at the new
    // object at once. Entries in the host's named cache stay, so a test that needs a fresh read
    // removes them itself.
    void At(int branch)
    {
        state.Branch = branch;
        lists = std::make_unique<TCachedLists>(host, org, prompt, "4020", branch);
        state.Lists = lists.get();
    }
    // Writes the item numbers in list order, for example "1,2,4". An empty list gives an empty
    // text and a null one "<null>", so the two cannot be mixed up.
    static std::string Nums(const model::TPosItemArray *items)
    {
        if (!items)
            return "<null>";
        std::string text;
        for (int i = 0; i < items->Count(); ++i)
            text += (i ? "," : "") + std::to_string(items->GetItems(i)->ItemNum);
        return text;
    }
    // Returns the stored row, so that a test can go on to set the position type or the branches.
    // Without a corner and content the label gives an item its number but no mark.
    model::TItemLabel *AddLabel(const std::string &num, int corner = 0, const std::string &content = {})
    {
        model::TItemLabel *label = sources.Items.Labels.Add();
        label->ItemLabelNum = num;
        label->ItemLabelName = "标签" + num;
        label->PosCorner = corner;
        label->PosCornerContent = content;
        return label;
    }
    void TenantLabel(int item, const std::string &label)
    {
        model::TItemLabelItem *row = sources.Items.TenantLabels.Add();
        row->ItemNum = item;
        row->ItemLabelNum = label;
    }
    // The row is for branch 5, where the session starts; the fake does not filter, so it would be
    // handed out for another branch as well.
    void BranchLabel(int item, const std::string &label)
    {
        model::TItemLabelBranchItem *row = sources.Items.BranchLabels.Add();
        row->ItemNum = item;
        row->ItemLabelNum = label;
        row->BranchNum = 5;
    }

    testsupport::TestHost host;
    testsupport::TScopedHost hosted{host}; // machine number 1
    LevelLog log;
    CacheSources sources;
    config::TTenantLists tenants;
    FakeOrgFactory org;
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<TCachedLists> lists;
    // Members are built in the order they are declared, so the objects the state is given stand
    // above it. The scope comes last and therefore ends first, while the state is still there.
    TSessionState state{host, log, sources, tenants};
    TScopedSession scoped{state};
};

// Items 2 and 4 have no matrix row and item 1 has one marked as managed; all three stay. Only the
// row that says false takes its item, number 3, out of the list.
TEST_F(ItemCacheTest, TheSellableListDropsOutOfScopeItemsAndIsBuiltOnce)
{
    AddMatrix(sources.Matrices.Rows, 5, 1)->StoreMatrixManage = true;
    AddMatrix(sources.Matrices.Rows, 5, 3)->StoreMatrixManage = false;
    const auto list = GetCacheFilterPosItems();
    EXPECT_EQ(Nums(list.get()), "1,2,4") << "exactly the unmanaged item goes";
    // The second call returns the very same object, and the counts below show that no service was
    // asked again for it.
    EXPECT_EQ(GetCacheFilterPosItems().get(), list.get());
    EXPECT_EQ(sources.Items.Count("valid:4020"), 1);
    EXPECT_EQ(sources.Items.Count("branch labels:5"), 1);
    // The count in the log is the one after the filter, 3 of the 4 items read.
    EXPECT_EQ(log.Count("INFO", "完成读取商品资料缓存:3"), 1);
    EXPECT_EQ(log.Count("INFO", "完成读取门店商品经营范围"), 1);
    EXPECT_TRUE(host.GetCache2("FILTER", "POS_ITEM")) << "the two-part entry";

    // the look-ups read the built list
    EXPECT_EQ(FindCacheItemByNum(2)->ItemCode, "C2");
    EXPECT_EQ(FindCacheItemByNum(3), nullptr);
    EXPECT_EQ(FindCacheItemByCode("C4")->ItemNum, 4);
    EXPECT_EQ(FindCacheItemByCode("c4"), nullptr) << "the code as written";
    // The index is the place in the filtered list: without item 3, item 4 stands at index 2. An
    // item that was filtered out gives -1.
    EXPECT_EQ(IndexOfItemNum(*list, 4), 2);
    EXPECT_EQ(IndexOfItemNum(*list, 3), -1);
}

// Equal texts are to be kept once for the whole list, to save memory on long item lists. The fake
// makes them separate on purpose, so the sharing seen here must come from the cache's fill.
TEST_F(ItemCacheTest, TheSellableListMakesEachTextOnceAsItIsRead)
{
    sources.Items.TextsAnew = true;
    const auto list = GetCacheFilterPosItems();
    ASSERT_EQ(Nums(list.get()), "1,2,3,4");
    EXPECT_TRUE(sources.Items.SharedWhenRead) << "a later item's unit is the first item's from the read on";
    const model::TPosItem &first = *list->GetItems(0);
    const model::TPosItem &third = *list->GetItems(2);
    EXPECT_TRUE(first.ItemUnit.SharesWith(third.ItemUnit));
    EXPECT_TRUE(first.SystemBookCode.SharesWith(third.SystemBookCode));
    // Item 1 is in category "01" and item 3 in "02"; different texts stay apart, and the value
    // checked next is still the item's own.
    EXPECT_FALSE(first.ItemCategoryCode.SharesWith(third.ItemCategoryCode));
    EXPECT_EQ(third.ItemCategoryCode, "02");
    // Past the fill a text made is its own again.
    model::TText later;
    // The content equals the first item's unit, but the list is finished by now, so the new text
    // gets storage of its own.
    later = std::string(first.ItemUnit.str());
    EXPECT_FALSE(later.SharesWith(first.ItemUnit));
}

// Item 1 takes both tenant labels. Item 2 has a branch label and its tenant label is dropped. Item
// 3 names a label that does not exist and stays without one. Item 4's branch label does not exist
// either, so its tenant label is used after all.
TEST_F(ItemCacheTest, LabelsComeFromTheBranchFirstAndTheTenantOtherwise)
{
    AddLabel("L1");
    AddLabel("L2");
    AddLabel("L3", 1, "特");
    TenantLabel(1, "L1");
    TenantLabel(1, "L2");
    TenantLabel(2, "L1");
    BranchLabel(2, "L3");
    TenantLabel(3, "L9"); // no such label
    BranchLabel(4, "L9");
    TenantLabel(4, "L2");

    const auto list = GetCacheFilterPosItems();
    ASSERT_EQ(list->Count(), 4) << "labelling alone removes nothing";
    struct Row { int item; const char *nums; const char *name; };
    // Of the labels only L3 has a corner and content, so only item 2 gets a mark as its label
    // name; the others have the numbers alone.
    for (const Row &row : {Row{1, "L1,L2", ""}, Row{2, "L3", "特"}, Row{3, "", ""}, Row{4, "L2", ""}}) {
        const auto item = FindCacheItemByNum(row.item);
        EXPECT_EQ(item->ItemLabelNum, row.nums) << "item " << row.item;
        EXPECT_EQ(item->ItemLabelName, row.name) << "item " << row.item;
    }
    EXPECT_EQ(sources.Items.Count("labels"), 1) << "the labels are read once per build";
    // The labels are listed item by item, and repeats are kept: L1 and L2 from item 1, L3 from
    // item 2, nothing from item 3 and L2 again from item 4.
    EXPECT_EQ(GetUsedItemLabelNums(), (std::vector<std::string>{"L1", "L2", "L3", "L2"}))
        << "without machine items the sellable items' labels";
}

// A fruit shop's till gives no item a label; any other kind of till does.
TEST_F(ItemCacheTest, AFruitTillLabelsNoItem)
{
    AddLabel("L3", 1, "特");
    BranchLabel(2, "L3");
    TenantLabel(1, "L3");
    struct Case
    {
        const char *systemType;
        const char *labels;
        const char *mark;
    };
    // The labels stay the same in the three cases and only the system type changes. An empty type
    // is treated like any other kind of till and does label.
    for (const Case &c : {Case{"水果", "", ""}, Case{"", "L3", "特"}, Case{"超市", "L3", "特"}}) {
        SCOPED_TRACE(c.systemType);
        state.SystemType = c.systemType;
        // The entry does not carry the system type in its key, so without this the list built for
        // the previous case would be handed out again.
        host.RemoveCache2("FILTER", "POS_ITEM");
        const auto list = GetCacheFilterPosItems();
        ASSERT_EQ(list->Count(), 4) << "the items themselves stay";
        for (int num : {1, 2}) {
            EXPECT_EQ(FindCacheItemByNum(num)->ItemLabelNum, c.labels) << "item " << num;
            EXPECT_EQ(FindCacheItemByNum(num)->ItemLabelName, c.mark) << "item " << num;
        }
    }
}

// Goes from the head office to a branch and back. Branch 99 deals in any item number, even one
// that is in no list, while a branch is held to the items of its template once there are any.
TEST_F(ItemCacheTest, TheHeadOfficeReadsNoBranchLabelsAndSellsEverything)
{
    At(99);
    BranchLabel(1, "L1");
    AddLabel("L1");
    // This has to be the very text the scope uses as its cache key, letter case included; with
    // another spelling the null check below would pass without proving anything.
    const std::string key = "MANAGEMENTtEMPLETE4020_99";
    EXPECT_EQ(Nums(GetCacheFilterPosItems().get()), "1,2,3,4");
    EXPECT_EQ(sources.Items.Count("branch labels:5"), 0);
    EXPECT_EQ(FindCacheItemByNum(1)->ItemLabelNum, "");
    EXPECT_TRUE(IsItemInBusinessScope("4020", 99, 12345));
    EXPECT_EQ(host.GetCache(key), nullptr) << "no template is read at the head office";

    // a branch: the template's items only, and everything without a template
    At(5);
    EXPECT_TRUE(IsItemInBusinessScope("4020", 5, 12345)) << "no template items";
    // An entry the check above may have left under this key goes first, so that the next checks
    // read the two details stored here.
    host.RemoveCache("MANAGEMENTtEMPLETE4020_5");
    auto details = std::make_unique<model::TManagementTemplateDetailArray>();
    details->Add()->ItemNum = 7;
    details->Add()->ItemNum = 8;
    host.AddCache("MANAGEMENTtEMPLETE4020_5", std::move(details), -1, -1);
    EXPECT_TRUE(IsItemInBusinessScope("4020", 5, 8));
    EXPECT_FALSE(IsItemInBusinessScope("4020", 5, 9));

    // the scope read once for a whole list answers as the single test does
    const TBusinessScope branch("4020", 5);
    for (int item : {7, 8, 9, 12345})
        EXPECT_EQ(branch.Contains(item), IsItemInBusinessScope("4020", 5, item)) << "item " << item;
    // The scope is asked for branch 5, whose template has only 7 and 8, but the session is at the
    // head office, and that decides: item 9 is inside.
    At(99);
    EXPECT_TRUE(TBusinessScope("4020", 5).Contains(9)) << "the head office deals in every item";
}

// Each case sets up the branch and the services and then compares the exact sequence of reads.
// Without the lazy switch one read decides. With it the machine's items, the template's and the
// valid ones are tried in turn until one gives items, and the template step is skipped if the
// branch has none.
TEST_F(ItemCacheTest, TheItemListFollowsTheBranchTemplateAndTheLazySwitch)
{
    struct Case {
        const char *name;
        std::string templates;
        int templateNum;
        bool lazy;
        // These two say whether the machine read and the template read find an item; with false
        // they answer with an empty list.
        bool machineItems;
        bool templateItems;
        std::vector<std::string> calls;
    };
    // In "template text" the branch also has the number 9, and the text wins. That read finds
    // nothing and still nothing else is tried, since the fallback belongs to the lazy way alone.
    const std::vector<Case> cases = {
        {"no template", "", 0, false, false, false, {"valid:4020"}},
        {"template text", "3,4", 9, false, false, false, {"template:3,4"}},
        {"template number", "", 9, false, false, true, {"template:9"}},
        {"lazy, machine items", "3,4", 0, true, true, true, {"machine"}},
        {"lazy, template items", "3,4", 0, true, false, true, {"machine", "template:3,4"}},
        {"lazy, nothing", "3,4", 0, true, false, false, {"machine", "template:3,4", "valid:4020"}},
        {"lazy, no template", "", 0, true, false, false, {"machine", "valid:4020"}},
    };
    for (const Case &c : cases) {
        // Branch 5 was added first by the fixture, so index 0 is the branch the session is at.
        model::TBranch &branch = *org.Branches->Branches[0];
        branch.ManagementTemplateNums = c.templates;
        branch.ManagementTemplateNum = c.templateNum;
        // Fresh lists take away the lazy switch of the case before; it is then set for this book
        // only where the case asks for it.
        tenants = config::TTenantLists();
        if (c.lazy)
            tenants.Set(config::tenantlist::LazyItemLoad, {"4020"});
        sources.Items.ByMachine.Clear();
        sources.Items.ByTemplate.Clear();
        if (c.machineItems)
            AddItem(sources.Items.ByMachine, 50, "M");
        if (c.templateItems)
            AddItem(sources.Items.ByTemplate, 60, "T");
        // Cleared right before the load, so the comparison sees the calls of this case alone.
        sources.Items.Calls.clear();
        LoadPosItemList();
        EXPECT_EQ(sources.Items.Calls, c.calls) << c.name;
    }
}

// Follows one till through its ways of choosing items: by category, by an unknown choice, by item
// with its two fallbacks, and lastly without a machine and with a failing read.
TEST_F(ItemCacheTest, TheTillsOwnItemsFollowItsMachineChoice)
{
    // Replaces the machine and drops the stored list, since otherwise the list made for the former
    // machine would be returned. Both call records start empty as well.
    auto machine = [&](const std::string &setUp, const std::string &categories) {
        sources.Machines.Machine = std::make_unique<model::TPosMachine>();
        sources.Machines.Machine->PosMachineSetUp = setUp;
        sources.Machines.Machine->CategoryJson = categories;
        host.RemoveCache(cachekey::PosMachineItems);
        sources.Items.Calls.clear();
        sources.Retail.Calls.clear();
    };
    // by category: the sellable items of the listed categories less the machine's listed ones
    AddItem(sources.Items.Valid, 5, "C5")->ItemCategoryCode = "03";
    // Category "09" is not among the machine's categories, so this item must not turn up.
    AddItem(sources.Items.Valid, 6, "C6")->ItemCategoryCode = "09";
    // For a choice by category the machine's own list names the items to leave out, so item 2
    // goes.
    AddItem(sources.Items.WebMachine, 2, "C2");
    AddItem(sources.Items.WebMachine, 3, "C3")->ItemDelTag = true; // not excluded
    machine("按商品类别", "01,02,03");
    const auto byCategory = GetCachePosMachineItems();
    // Categories 01, 02 and 03 cover items 1 to 5; less item 2 that leaves 1, 3, 4 and 5. Item 3
    // is listed too, but its row has the delete tag and so excludes nothing.
    EXPECT_EQ(Nums(byCategory.get()), "1,3,4,5");
    // The till's list holds other objects than the sellable list, so a change to an item in one
    // does not show in the other.
    EXPECT_NE(byCategory->GetItems(0), FindCacheItemByNum(1).get()) << "copies";
    EXPECT_EQ(sources.Items.Count("web:5/1"), 1);

    // No categories means no items, not all of them.
    machine("按商品类别", "");
    EXPECT_EQ(Nums(GetCachePosMachineItems().get()), "");
    // A choice that is neither by category nor by item gives an empty list although a category is
    // set, and the empty record shows that the item service was not asked.
    machine("按区域", "01");
    EXPECT_EQ(Nums(GetCachePosMachineItems().get()), "");
    EXPECT_TRUE(sources.Items.Calls.empty());

    // by item: the machine's own list
    machine("按商品", "");
    // Taken this way the machine's list is used as it stands: item 3 is in it in spite of its
    // delete tag.
    EXPECT_EQ(Nums(GetCachePosMachineItems().get()), "2,3");
    // then the tenant's machine list, then the retail parameters' list saved back to both
    sources.Items.WebMachine.Clear();
    // An empty choice is handled like the choice by item. The web list is empty now, so the
    // tenant's machine list is asked next.
    machine("", "");
    AddItem(sources.Items.TenantMachine, 8, "C8");
    EXPECT_EQ(Nums(GetCachePosMachineItems().get()), "8");
    sources.Items.TenantMachine.Clear();
    AddItem(sources.Retail.Items, 9, "C9");
    machine("按商品", "");
    EXPECT_EQ(Nums(GetCachePosMachineItems().get()), "9");
    // The reads go from the nearest list to the last resort. Since the item came from the retail
    // parameters, the one-item list is saved to the item service here and to the retail parameters
    // for branch 5, machine 1.
    EXPECT_EQ(sources.Items.Calls,
              (std::vector<std::string>{"web:5/1", "tenant machine", "save:1"}));
    EXPECT_EQ(sources.Retail.Calls, (std::vector<std::string>{"load:5/1", "save:5/1:1"}));
    EXPECT_EQ(GetUsedItemLabelNums().size(), 0u);

    // no machine: an empty list, stored; a failed read: an empty list, read again next time
    sources.Machines.Machine.reset();
    host.RemoveCache(cachekey::PosMachineItems);
    EXPECT_EQ(GetCachePosMachineItems()->Count(), 0);
    // Having no machine is a valid answer, so the empty list is kept and the next call need not
    // ask again.
    EXPECT_TRUE(host.GetCache(cachekey::PosMachineItems));
    host.RemoveCache(cachekey::PosMachineItems);
    sources.Machines.Error = "连接失败";
    // The count is taken before the two calls, each of which must try the machine again. Were the
    // empty list of a failed read stored, the till would stay without items after the connection
    // came back.
    const int reads = sources.Machines.Reads;
    EXPECT_EQ(GetCachePosMachineItems()->Count(), 0);
    EXPECT_EQ(GetCachePosMachineItems()->Count(), 0);
    EXPECT_EQ(sources.Machines.Reads, reads + 2);
    EXPECT_EQ(host.GetCache(cachekey::PosMachineItems), nullptr);
}

// Covers the specs, policy templates and labels: what a look-up gives when found and when not,
// that each side list is read once, and that a failed read leaves no entry behind.
TEST_F(ItemCacheTest, SideListLookUpsAndTheirFailures)
{
    model::TItemSpec *spec = sources.Items.Specs.Add();
    spec->ItemNum = 7;
    spec->ItemGradeNum = 2;
    spec->ItemSpecNum = "500ML";
    sources.Items.Templates.Add()->TemplateNo = "T1";
    sources.Items.Templates.Add()->TemplateNo = "T2";
    AddLabel("L1")->PosType = 1;
    AddLabel("L2")->PosType = 0;
    model::TItemLabel *elsewhere = AddLabel("L3");
    elsewhere->PosType = 1;
    // Branch 5 must be found as a whole number in the list. A plain search for the character 5
    // would also match "55" and show this label.
    elsewhere->PosBranchNums = "3,55";
    model::TItemLabel *here = AddLabel("L4");
    here->PosType = 1;
    here->PosBranchNums = "3,5";

    EXPECT_EQ(GetItemSpecNum(7, 2), "500ML");
    EXPECT_EQ(GetItemSpecNum(7, 0), "") << "an item and grade without a spec row";
    EXPECT_EQ(FindItemPolicyTemplate("T2")->TemplateNo, "T2");
    EXPECT_EQ(FindItemPolicyTemplate("T3"), nullptr);
    EXPECT_EQ(FindItemLabel("L2")->PosType, 0);
    // L1 names no branches and is shown in all of them, L2 has position type 0 and is left out, L3
    // is for other branches, and L4 lists branch 5.
    const auto shown = GetBranchItemLabels();
    ASSERT_EQ(shown->Count(), 2);
    EXPECT_EQ(shown->GetItems(0)->ItemLabelNum, "L1");
    EXPECT_EQ(shown->GetItems(1)->ItemLabelNum, "L4");
    // Two look-ups in each list add up to one read of the specs and one of the templates.
    EXPECT_EQ(sources.Items.Count("specs") + sources.Items.Count("templates"), 2) << "cached";

    // a service error reaches the caller and stores nothing
    host.RemoveCache(cachekey::ItemSpecs);
    // Both entries must be gone before the error is set, because a stored list would be returned
    // without asking the failing service.
    host.RemoveCache2("FILTER", "POS_ITEM");
    sources.Items.Error = "数据库连接失败";
    EXPECT_THROW(GetCacheItemSpecs(), std::runtime_error);
    EXPECT_THROW(GetCacheFilterPosItems(), std::runtime_error);
    // Nothing may be stored after a failure, so that the next call reads again.
    EXPECT_EQ(host.GetCache(cachekey::ItemSpecs), nullptr);
    EXPECT_EQ(host.GetCache2("FILTER", "POS_ITEM"), nullptr);
}

// Checks rules that need no service: the cost price by branch, the base unit, the standard barcode
// and the two sort orders.
TEST_F(ItemCacheTest, SmallRulesAndSortedCopies)
{
    model::TPosItem item;
    item.ItemCostPrice = 3;
    item.ItemTransferPrice = 4;
    model::TBranch franchise;
    franchise.BranchNum = 7;
    franchise.BranchType = "加盟";
    model::TBranch head;
    head.BranchNum = 99;
    head.BranchType = "加盟";
    // A franchise branch is charged the transfer price, 4. Branch 99 gets the cost price, 3, even
    // with the same branch type, and so does a missing branch.
    EXPECT_DOUBLE_EQ(GetItemCostPriceForBranch(item, &franchise), 4);
    EXPECT_DOUBLE_EQ(GetItemCostPriceForBranch(item, &head), 3);
    EXPECT_DOUBLE_EQ(GetItemCostPriceForBranch(item, nullptr), 3);

    model::TItemUnitGroup group;
    auto units = std::make_unique<model::TItemUnitArray>();
    // The base unit must be the default and have a rate of about 1. The first is a default with
    // rate 12, the second has the rate but is no default, and only the third meets both; its
    // 1.00005 shows that the rate is compared with a tolerance.
    for (auto [name, rate, isDefault] : {std::tuple{"箱", 12.0, true}, std::tuple{"件", 1.00005, false},
                                         std::tuple{"个", 1.00005, true}}) {
        model::TItemUnit *unit = units->Add();
        unit->UnitName = name;
        unit->UnitRate = rate;
        unit->UnitDefault = isDefault;
    }
    group.SetItemUnits(std::move(units));
    EXPECT_EQ(GetBaseUnitName(group), "个");
    EXPECT_EQ(FindItemUnitGroup("任何"), nullptr);

    model::TPosItemArray items;
    // The first item has two barcodes and passes as a whole; the second has just "96", which is
    // not a standard one.
    AddItem(items, 1, "A", 1, {"123", "6901"});
    AddItem(items, 2, "B", 1, {"96"});
    EXPECT_TRUE(HasStandardBarcode(*items[0]));
    EXPECT_FALSE(HasStandardBarcode(*items[1]));
    items[0]->ItemLastEditTime = core::EncodeDateTime(2026, 1, 2, 0, 0, 0, 0);
    items[1]->ItemLastEditTime = core::EncodeDateTime(2026, 1, 1, 0, 0, 0, 0);
    // The third item gets the same time as the second but the lower number 0, so the number has to
    // settle their order.
    AddItem(items, 0, "C")->ItemLastEditTime = items[1]->ItemLastEditTime;
    const auto sorted = SortPosItems(items);
    ASSERT_EQ(sorted.size(), 3u);
    // The result holds pointers to the items of the given list, oldest edit first, and not new
    // items; the list must therefore live as long as the result is used.
    EXPECT_EQ(sorted[0], items[2]) << "same time: the lower number first";
    EXPECT_EQ(sorted[1], items[1]);
    EXPECT_EQ(sorted[2], items[0]);

    model::TBranchGroupArray groups;
    AddGroup(groups, "T", 5, 1, "B");
    groups[0]->BranchGroupId = "B";
    AddGroup(groups, "T", 5, 1, "A");
    groups[1]->BranchGroupId = "A";
    AddGroup(groups, "T", 3, 1, "Z");
    groups[2]->BranchGroupId = "Z";
    // The groups are added as B, A, Z. The one with 3 comes before the two with 5, and those two
    // are ordered by their id, which gives Z, A, B.
    const auto byBranch = SortBranchGroups(groups);
    EXPECT_EQ(byBranch[0]->BranchGroupId + byBranch[1]->BranchGroupId + byBranch[2]->BranchGroupId, "ZAB");
}

} // namespace
} // namespace params
