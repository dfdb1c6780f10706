// The chooser of the categories the sale screen shows at its top level, through the real entry
// over the tenant's categories in the real named cache (a scripted view ticks the nodes), and the
// settings screen's "设置显示商品类别", which stores the choice for the tenant.
#include "OrgFakes.h"
#include "SetupFixture.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "params/categories/TopCategories.h"
#include "params/items/TillItems.h"

#include <gmock/gmock.h>

namespace settings::testing {
namespace {

using testsupport::PromptKind;

// Runs the chooser without a window. The constructor puts a small category tree in the named cache
// and registers a view that hands the dialog model to `script`. A test sets `script`, then calls
// the entry or clicks the settings button, and compares codes in list order. The view and the
// service live in registries outside the fixture, so the destructor takes both out again.
class CategoryChoiceTest : public SetupTest
{
protected:
    CategoryChoiceTest()
    {
        // Three levels under A, B first by its sequence, six more tops; C is no longer active
        // and X's parent is not listed.
        auto list = std::make_unique<model::TPosItemCategoryArray>();
        // A is added before B but has the higher sequence, so B coming first in the expected lists
        // shows that the sequence decides and not the order of adding.
        Add(*list, "A", "水果", "", 2);
        Add(*list, "A1", "苹果", "A", 1);
        Add(*list, "A11", "红富士", "A1", 1);
        Add(*list, "B", "蔬菜", "", 1);
        // With sequence 0, C would stand before B if inactive categories were shown; X below has
        // the same sequence.
        Add(*list, "C", "停用", "", 0, false);
        Add(*list, "X", "孤儿", "ZZ", 0);
        // R1 to R6 get the sequences 11 to 16 and follow B and A. Together they make eight top
        // categories, one more than the limit of seven used in the table.
        for (int i = 1; i <= 6; ++i)
            Add(*list, "R" + std::to_string(i), "其他" + std::to_string(i), "", 10 + i);
        host.AddCache(params::cachekey::PosItemCategories, std::move(list), -1, -1);
        // The view's result is the dialog's outcome: true for OK, false for cancel. Without a
        // script the view cancels.
        params::RegisterTopCategoryView([this](params::TTopCategoryChoiceModel &m) {
            ++opened;
            return script ? script(m) : false;
        });
        // `books` is a member of the fixture, so the shared pointer gets a deleter that does
        // nothing; an ordinary one would delete a member.
        localdb::RegisterLocalService<services::IBookResourceService>([this] {
            return std::shared_ptr<services::IBookResourceService>(&books, [](services::IBookResourceService *) {});
        });
    }
    ~CategoryChoiceTest() override
    {
        // The registered view captures this fixture and would be left pointing at a destroyed
        // object if it stayed for the next test.
        params::RegisterTopCategoryView(nullptr);
        localdb::UnregisterLocalService<services::IBookResourceService>();
    }
    static void Add(model::TPosItemCategoryArray &list, const std::string &code, const std::string &name,
                    const std::string &parent, int sequence, bool active = true)
    {
        model::TPosItemCategory *c = list.Add();
        c->PosItemCategoryCode = code;
        c->PosItemCategoryName = name;
        c->ParentCategoryCode = parent;
        c->PosItemCategorySequence = sequence;
        c->PosItemCategoryActived = active;
    }
    // Finds nodes by category code, since `SetTicked` takes an index. A code without a node is
    // passed over silently, so a mistyped one shows up only in the later comparison.
    static void Tick(params::TTopCategoryChoiceModel &m, const std::vector<std::string> &codes, bool ticked = true)
    {
        for (std::size_t i = 0; i < m.Nodes().size(); ++i)
            if (std::find(codes.begin(), codes.end(), m.Nodes()[i].Category->PosItemCategoryCode) != codes.end())
                m.SetTicked(i, ticked);
    }
    // Keeps the list's order, so a comparison with the expected codes checks the order as well as
    // the content.
    static std::vector<std::string> Codes(const model::TPosItemCategoryArray &list)
    {
        std::vector<std::string> codes;
        for (int i = 0; i < list.Count(); ++i)
            codes.push_back(list.GetItems(i)->PosItemCategoryCode);
        return codes;
    }
    static std::vector<std::string> TickedCodes(const params::TTopCategoryChoiceModel &m)
    {
        std::vector<std::string> codes;
        for (const auto &node : m.Nodes())
            if (node.Ticked)
                codes.push_back(node.Category->PosItemCategoryCode);
        return codes;
    }

    testsupport::TScopedHost scopedHost{host};
    params::testing::FakeBookResourceService books;
    std::function<bool(params::TTopCategoryChoiceModel &)> script;
    // Counts the calls of the view, which lets a test tell a cancelled dialog from one that never
    // opened.
    int opened = 0;
};

// One run of the dialog: `given` is the choice passed in, `tick` is applied before `untick`, and
// `result` is what the list holds after OK. A null `refusal` means the first OK is accepted.
struct ChoiceCase
{
    const char *name;
    std::vector<std::string> given;
    // 0 means no limit, and the caption then names no maximum.
    int limit;
    std::vector<std::string> tick;
    std::vector<std::string> untick;
    std::vector<std::string> result;
    const char *refusal = nullptr;
};

// Written in tree order because the list also serves as an expected result. Both lists must stand
// above the table, which copies them while the file's globals are initialised from top to bottom.
const std::vector<std::string> kSevenTops = {"B", "A", "R1", "R2", "R3", "R4", "R5"};
const std::vector<std::string> kEightTops = {"B", "A", "R1", "R2", "R3", "R4", "R5", "R6"};

// In the third row A11 is given, then R6 and B are ticked; the result is B, A11, R6, which is
// neither the order of ticking nor given ones first.
const ChoiceCase kChoiceCases[] = {
    {"AnOrphanAndAGivenInactiveOneAreNeitherShownNorKept", {"C", "X", "A1"}, 0, {}, {}, {"A1"}},
    {"TickingAParentTicksNoChild", {}, 0, {"A"}, {}, {"A"}},
    {"TheResultRunsInTreeOrder", {"A11"}, 0, {"R6", "B"}, {}, {"B", "A11", "R6"}},
    {"NothingTickedIsAnEmptyChoice", {"A", "B"}, 0, {}, {"A", "B"}, {}},
    // Eight are refused and the dialog stays with its ticks; with one fewer it closes.
    {"EightAreRefusedUnderTheLimit", {}, 7, kEightTops, {}, kSevenTops, "您最多只能选择7个分类作为顶级分类显示！"},
    {"SevenAreAcceptedUnderTheLimit", {}, 7, kSevenTops, {}, kSevenTops},
};

class CategoryChoiceTableTest : public CategoryChoiceTest, public ::testing::WithParamInterface<ChoiceCase>
{};

TEST_P(CategoryChoiceTableTest, OkGivesTheTickedCategories)
{
    const ChoiceCase &row = GetParam();
    model::TPosItemCategoryArray chosen;
    // The given entries carry a code but no name or parent, so they can be matched to the tree by
    // code alone.
    for (const std::string &code : row.given)
        Add(chosen, code, "", "", 0);
    script = [&row](params::TTopCategoryChoiceModel &m) {
        EXPECT_EQ(m.Caption(), row.limit ? "请选择需直接显示的商品类别(最多7个)" : "请选择需直接显示的商品类别");
        std::vector<std::string> texts;
        for (const auto &node : m.Nodes())
            texts.push_back(node.Text);
        // The nodes are a flat list, parents before their children: A, A1 and A11 come together
        // before R1. C and X are absent.
        EXPECT_EQ(texts, (std::vector<std::string>{"B|蔬菜", "A|水果", "A1|苹果", "A11|红富士", "R1|其他1", "R2|其他2",
                                                   "R3|其他3", "R4|其他4", "R5|其他5", "R6|其他6"}));
        // `Parent` is an index into the same node list: node 3 is A11 and node 2 is its parent A1.
        EXPECT_EQ(m.Nodes()[3].Parent, 2);
        Tick(m, row.tick);
        Tick(m, row.untick, false);
        // After the refused OK the eight ticks are still there. Taking R6 off leaves seven, and
        // the OK below then succeeds within the same dialog.
        if (row.refusal) {
            EXPECT_FALSE(m.Ok());
            EXPECT_EQ(TickedCodes(m).size(), 8u);
            Tick(m, {"R6"}, false);
        }
        return m.Ok();
    };
    // The message appears while the script runs inside the call below, so it has to be expected
    // beforehand.
    if (row.refusal)
        prompt.ExpectMessage(row.refusal);
    EXPECT_TRUE(params::SelectTopItemCategories(chosen, row.limit));
    EXPECT_EQ(Codes(chosen), row.result);
    EXPECT_TRUE(prompt.AllAnswered());
}

INSTANTIATE_TEST_SUITE_P(Rows, CategoryChoiceTableTest, ::testing::ValuesIn(kChoiceCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(CategoryChoiceTest, CancelLeavesTheGivenCategories)
{
    model::TPosItemCategoryArray chosen;
    Add(chosen, "A", "水果", "", 0);
    script = [](params::TTopCategoryChoiceModel &m) {
        // Node 0 is B, which was not given. Had the cancelled tick leaked into the list, the
        // result would hold B as well as A.
        m.SetTicked(0, true);
        return false;
    };
    EXPECT_FALSE(params::SelectTopItemCategories(chosen, 0));
    EXPECT_EQ(Codes(chosen), (std::vector<std::string>{"A"}));
}

TEST_F(CategoryChoiceTest, TheSettingsButtonStoresTheChoiceForTheTenant)
{
    auto screen = Open();
    ASSERT_TRUE(screen->Controls().Visible("btnCategory"));
    EXPECT_EQ(screen->Controls().At("btnCategory").Caption, "设置显示商品类别");

    script = [](params::TTopCategoryChoiceModel &m) {
        EXPECT_EQ(m.Caption(), "请选择需直接显示的商品类别");
        Tick(m, {"A1", "B"});
        return m.Ok();
    };
    screen->UserClick("btnCategory");
    EXPECT_EQ(books.Saves, 1);
    std::vector<std::string> shown;
    for (const auto &c : params::GetPosMachineCategories())
        shown.push_back(c->PosItemCategoryCode);
    // The ticks were asked for as A1, B, but the choice is read back in tree order.
    EXPECT_EQ(shown, (std::vector<std::string>{"B", "A1"}));

    // The stored choice comes ticked; taking every tick off stores an empty choice, and the sale
    // screen, finding none, shows its ordinary category tiles again.
    script = [](params::TTopCategoryChoiceModel &m) {
        EXPECT_EQ(TickedCodes(m), (std::vector<std::string>{"B", "A1"}));
        Tick(m, {"A1", "B"}, false);
        return m.Ok();
    };
    screen->UserClick("btnCategory");
    EXPECT_EQ(books.Saves, 2);
    EXPECT_TRUE(params::GetPosMachineCategories().empty());

    // Cancel stores nothing; no message either way.
    script = nullptr;
    // With no script the view returns false, so this click is a cancel and the count of saves
    // stays at 2.
    screen->UserClick("btnCategory");
    EXPECT_EQ(books.Saves, 2);
    EXPECT_TRUE(prompt.Texts(PromptKind::Message).empty());
}

TEST_F(CategoryChoiceTest, AStoredChoiceThatCannotBeReadIsShownAndNothingIsStored)
{
    auto screen = Open();
    // The error is set after the screen is open, so it meets the click and not the opening. The
    // stored choice is read before the chooser appears, which is why `opened` stays 0.
    books.Error = "数据库忙";
    prompt.ExpectMessage("数据库忙");
    screen->UserClick("btnCategory");
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(books.Saves, 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace settings::testing
