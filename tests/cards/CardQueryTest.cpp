// The card-user search over a till session (book 4020, branch 5) against the tenant server's
// card service on loopback: the length rule before any call, the blur and phone searches,
// the empty grid, the state colours and the row that opens the member detail; the window
// offscreen.
#include "MemberCentreFixture.h"
#include "UiTestApp.h"
#include "cards/query/CardUserSearchModel.h"
#include "cards/query/TFrmPOSCardQuery.h"
#include "fakecenter/tenant/CardLedger.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>

namespace cards {
namespace {

using nlohmann::json;
using testsupport::PromptKind;
using Search = CardUserSearchModel;

class CardUserSearchTest : public membertest::MemberCentreTest
{
protected:
    CardUserSearchTest()
    {
        parts.Prompt = &prompt;
        parts.BookCode = "4020";
        parts.BranchName = [](const std::string &, int branch) { return "门店" + std::to_string(branch); };
        parts.ShowDetail = [this](int num) { opened.push_back(num); };
    }
    //! A card in the centre's card ledger, printed "88001<num>".
    void AddLedgerCard(int num, int stateCode, const std::string &stateName, bool locked, double balance,
                       int enrollShop = 5)
    {
        json card = CardJson(num, "磁条卡", "1390000" + std::to_string(num), "", stateCode, stateName);
        card["cardUserPrintedNum"] = "88001" + std::to_string(num);
        card["cardUserCustName"] = "持卡人" + std::to_string(num);
        card["cardUserLocked"] = locked;
        card["cardUserEnrollShop"] = enrollShop;
        fakecenter::cards::AddCard(Tenant(), card, balance);
    }
    std::size_t BlurCalls() const { return server.JournalOf("CardJsonRPC.findBlurCardByPrintedNum").size(); }

    CardUserSearchParts parts;
    std::vector<int> opened;
};

TEST_F(CardUserSearchTest, ShortNumbersAndEmptyPhonesAreRefusedWithoutACall)
{
    Search search(parts);
    search.SetText(Search::By::PrintedNum, " 880 ");
    prompt.ExpectMessage("请输入至少4位会员卡号！");
    search.Search();
    search.SetSearchBy(Search::By::Phone);
    prompt.ExpectMessage("请输入手机号码！");
    search.Search();
    EXPECT_EQ(BlurCalls(), 0u);
    EXPECT_TRUE(server.JournalOf("CardJsonRPC.findCardsByPhoneV2").empty());
    ASSERT_EQ(search.Rows().size(), 1u) << "the grid keeps one empty row";
    EXPECT_EQ(search.Rows()[0].Card, nullptr);
}

TEST_F(CardUserSearchTest, FoundCardsFillTheGridInTheirStateColours)
{
    AddLedgerCard(11, 1, "初始化", false, 0);
    AddLedgerCard(13, 3, "初始化|启用", true, 12.5);
    AddLedgerCard(17, 7, "初始化|启用|挂失", false, 3);
    AddLedgerCard(19, 11, "初始化|启用|回收", true, 0, 0);
    AddLedgerCard(23, 3, "初始化|启用", false, 1);
    Search search(parts);
    search.SetText(Search::By::PrintedNum, "8800");
    search.Search();
    ASSERT_EQ(search.Rows().size(), 5u);
    EXPECT_EQ(BlurCalls(), 1u);

    const auto &locked = search.Rows()[1];
    EXPECT_EQ(locked.Cells[1], "8800113");
    EXPECT_EQ(locked.Cells[2], "持卡人13");
    EXPECT_EQ(locked.Cells[3], "139000013");
    EXPECT_EQ(locked.Cells[4], "初始化|启用");
    EXPECT_EQ(locked.Cells[5], "金卡");
    EXPECT_EQ(locked.Cells[6], "5|门店5");
    EXPECT_EQ(locked.Cells[7], "12.50");
    EXPECT_EQ(search.Rows()[3].Cells[6], "") << "no issuing branch";

    struct Expected
    {
        int row;
        bool bold;
        std::uint32_t font;
        std::optional<std::uint32_t> background;
    };
    for (const Expected &e : {Expected{0, true, Search::kBlack, Search::kWhite},
                              Expected{1, false, Search::kFuchsia, Search::kWhite},
                              Expected{2, false, Search::kRed, std::nullopt},
                              Expected{3, false, Search::kFuchsia, Search::kRecycledGrey},
                              Expected{4, false, Search::kBlack, Search::kWhite}}) {
        const Search::Style &look = search.Rows()[static_cast<std::size_t>(e.row)].Look;
        EXPECT_EQ(look.Bold, e.bold) << e.row;
        EXPECT_EQ(look.Font, e.font) << e.row;
        EXPECT_EQ(look.Background, e.background) << e.row;
    }

    search.Click(2);
    EXPECT_EQ(opened, std::vector<int>({17}));

    // a search that finds nothing replaces the rows by the one empty row
    search.SetText(Search::By::PrintedNum, "77777");
    search.Search();
    ASSERT_EQ(search.Rows().size(), 1u);
    search.Click(0);
    EXPECT_EQ(opened.size(), 1u) << "the empty row opens nothing";
}

TEST_F(CardUserSearchTest, ThePhoneSearchAndTheFailedSearch)
{
    AddMemberWith("13900000031", 31, {CardJson(31, "电子卡", "13900000031")});
    Search search(parts);
    prompt.Expect(PromptKind::InputNumberString, "请输入手机号码：").Answer("13900000031");
    search.SetText(Search::By::PrintedNum, "8800");
    search.EnterPhone();
    EXPECT_EQ(search.SearchBy(), Search::By::Phone);
    EXPECT_EQ(search.Text(Search::By::PrintedNum), "") << "the other edit is emptied";
    search.Search();
    ASSERT_FALSE(search.Rows().empty());
    for (const Search::Row &row : search.Rows()) {
        ASSERT_NE(row.Card, nullptr);
        EXPECT_EQ(row.Card->CardUserNum, 31);
    }
    const std::size_t shown = search.Rows().size();

    server.PlanFault("CardJsonRPC.findCardsByPhoneV2", {fakecenter::TenantFault::Kind::Http500});
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    search.Search();
    ASSERT_FALSE(prompt.Shown().empty());
    EXPECT_EQ(prompt.Shown().back().text.rfind("会员卡查询失败[", 0), 0u) << prompt.Shown().back().text;
    ASSERT_EQ(search.Rows().size(), shown) << "a failed search keeps what was shown";
    EXPECT_NE(search.Rows()[0].Card, nullptr);
}

TEST_F(CardUserSearchTest, TheWindowShowsTheRowsAndOpensTheDetail)
{
    uitest::EnsureApp();
    AddLedgerCard(13, 3, "初始化|启用", true, 12.5);
    Search search(parts);
    ui::DialogContext context;
    TFrmPOSCardQuery window(search, context);
    window.PrintedEdit()->setText("8800113");
    window.RunSearch();
    QTableWidget *grid = window.Grid();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_EQ(grid->item(0, 1)->text().toStdString(), "8800113");
    EXPECT_EQ(grid->item(0, 1)->foreground().color(), QColor(255, 0, 255));
    EXPECT_EQ(grid->item(0, Search::kBalanceColumn)->textAlignment(),
              static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));
    emit grid->cellClicked(0, 2);
    EXPECT_EQ(opened, std::vector<int>({13}));
}

} // namespace
} // namespace cards
