// The price-tag print list: rows by scan, picker and source documents, copies, the filters
// and the print with its request counts on the tenant server.
#include "PriceTagsFixture.h"
#include "UiTestApp.h"
#include "sale/pricetags/PriceTagListModel.h"
#include "sale/views/PriceTagViews.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

namespace params::testing {
namespace {

using testsupport::PromptKind;

class PriceTagListTest : public PriceTagsTest
{
protected:
    // The model is built on first use, so a test can set shortcuts, scanByBarcode and its data
    // beforehand. The two flags are copied into the environment at that moment; changing them
    // later has no effect until list is reset and built anew.
    sale::TPriceTagListModel &List()
    {
        if (!list) {
            sale::TPriceTagListEnv env;
            env.BookCode = "4020";
            env.BranchNum = 5;
            env.Prompt = &prompt;
            env.Beeper = &beeper;
            env.Picker = &picker;
            env.Clock = &clock;
            env.ShortcutEnabled = shortcuts;
            env.ScanByBarcode = scanByBarcode;
            env.NewUserCentre = [] { return true; };
            // Every picked item goes over as a copy, so pick stays filled for another call. An
            // empty pick returns false, as if nothing had been chosen.
            env.SelectItems = [this](model::TPosItemArray &chosen) {
                for (int i = 0; i < pick.Count(); ++i)
                    chosen.Add(Copy(*pick[i]));
                return pick.Count() > 0;
            };
            env.SelectOrderLines = [this] { return Copy(orderLines); };
            // The count goes through the retail service to the tenant server, so tests can check
            // it in the server's journal and data set instead of in a local counter.
            env.ReportPrintCount = [this](const std::string &fid) {
                retail->UpdatePricetagRequestPrintCount("4020", fid);
            };
            list = std::make_unique<sale::TPriceTagListModel>(std::move(env));
        }
        return *list;
    }
    void Scan(const std::string &code)
    {
        List().Input = code;
        List().Scan();
    }
    // Appends a source line that the next SelectOrders() will bring in. The amount turns into the
    // copies and the lot number carries the request numbers, several of them parted by commas.
    // Lines pile up within a test, since nothing here clears orderLines.
    model::TPosOrderDetail &
    OrderLine(int item, std::int64_t grade, double amount, const std::string &requests)
    {
        model::TPosOrderDetail *line = orderLines.Add();
        line->ItemNum = item;
        line->ItemGradeNum = grade;
        line->OrderDetailAmount = amount;
        line->OrderDetailLotNumber = requests;
        return *line;
    }
    // Reads list directly because a const method can't build it. List() must have run before, or
    // the pointer is still null; the same holds for Copies().
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto &row : list->Rows())
            names.push_back(row.Name);
        return names;
    }
    std::vector<int> Copies() const
    {
        std::vector<int> copies;
        for (const auto &row : list->Rows())
            copies.push_back(row.Copies);
        return copies;
    }

    bool shortcuts = false;
    bool scanByBarcode = false;
    model::TPosItemArray pick;
    model::TPosOrderDetailArray orderLines;
    std::unique_ptr<sale::TPriceTagListModel> list;
};

TEST_F(PriceTagListTest, RowsTakeTheDefaultCopiesTheNewMarkAndGradeTexts)
{
    EXPECT_EQ(List().GridRowCount(), 3) << "title, one empty row, footer";
    Scan("6900001");
    // The amount 6.7 ends as 6 copies: the fraction is cut off, not rounded to 7. As 6 is above
    // the default of 3, it isn't raised.
    OrderLine(1, 0, 6.7, "R1");
    List().SelectOrders();
    Scan("690031");
    Scan("6900002");
    EXPECT_EQ(Names(), (std::vector<std::string>{"苹果", "苹果", "可乐大", "【新品】梨"}));
    EXPECT_EQ(Copies(), (std::vector<int>{3, 6, 3, 3}))
        << "raised to the default 3, a request of 6 kept";
    // The footer adds up the copies of the rows: 3 + 6 + 3 + 3 = 15.
    EXPECT_EQ(List().FooterCopies(), 15);
    const sale::TPriceTagListRow &grade = List().Rows()[2];
    EXPECT_EQ(grade.Barcode, "690031");
    EXPECT_EQ(grade.Unit, "瓶") << "the grade's own unit on the new user centre";
    EXPECT_EQ(List().Rows()[0].Unit, "个");
    EXPECT_EQ(List().Rows()[1].RequestNumbers, "R1");

    // Again the fraction is dropped, so 4.8 sets 4 on all four rows, including the one that held
    // 6.
    prompt.Expect(PromptKind::InputNumber, "请输入打印份数").Answer(4.8);
    List().SetAllCopies();
    EXPECT_EQ(Copies(), (std::vector<int>{4, 4, 4, 4}));
    // Zero is accepted as an answer. The row stays in the list but is skipped when entries are
    // built, so four rows give three entries.
    prompt.Expect(PromptKind::InputNumber).Answer(0.0);
    List().EditCopies(0);
    EXPECT_EQ(List().Entries().size(), 3u) << "a row of 0 copies gives no entry";
}

TEST_F(PriceTagListTest, ScansRefuseWithTheirTextsAndTonesAndListAnItemOnce)
{
    // Five scans are refused in this test, yet only two tones are expected, as many as there are
    // close-only prompts. Each prompt has to be expected before the scan that raises it.
    prompt.Expect(PromptKind::CloseOnly, "商品条码为空，请检查您的输入是否正确！");
    Scan("  ");
    prompt.Expect(PromptKind::CloseOnly, "商品[NOPE]不存在， 请确认输入的代码/条码是否正确！");
    Scan("NOPE");
    prompt.ExpectMessage("商品[无价签]不允许打印价签！");
    Scan("6900004");
    Scan("6900001");
    prompt.ExpectMessage("商品[苹果]已存在列表中！");
    Scan("6900001");
    // Duplicates are judged by grade, not by item alone: 690031 is refused the second time, while
    // 690032 still goes in beside it as 可乐小. The refusal names the item without its grade.
    Scan("690031");
    prompt.ExpectMessage("商品[可乐]已存在列表中！");
    Scan("690031");
    Scan("690032");
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(beeper.Tones, (std::vector<int>{2800, 2800}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"苹果", "可乐大", "可乐小"}));
    EXPECT_EQ(List().Input, "");

    // Source documents append without a duplicate test; an item without the flag is logged.
    OrderLine(1, 0, 1, "");
    // Of the two source lines, item 1 is added although 苹果 is already listed, and item 4 is
    // dropped with a log line instead of a prompt. Three rows therefore become four.
    OrderLine(4, 0, 1, "");
    List().SelectOrders();
    EXPECT_EQ(List().Rows().size(), 4u);
    EXPECT_EQ(log.Count("ERROR", "商品[无价签]不允许打印价签！"), 1);
}

TEST_F(PriceTagListTest, ShortcutsFindCodesUnlessTheTenantScansByBarcode)
{
    // Must be set before the first Scan, which builds the model and copies the flag.
    shortcuts = true;
    Scan("02");
    ASSERT_EQ(List().Rows().size(), 1u);
    EXPECT_EQ(List().Rows()[0].Item->ItemNum, 2);
    EXPECT_EQ(log.Count("DEBUG", "find_plu_code:1"), 1);

    // Dropping the model is what makes the next Scan take up the changed scanByBarcode. Shortcuts
    // stay enabled, so the refusal of 02 shows that scanning by barcode wins over them.
    list.reset();
    scanByBarcode = true;
    prompt.Expect(PromptKind::CloseOnly, "商品[02]不存在， 请确认输入的代码/条码是否正确！");
    Scan("02");
    EXPECT_EQ(log.Count("DEBUG", "find_plu_barb:0"), 1);
    EXPECT_TRUE(List().Rows().empty());
}

TEST_F(PriceTagListTest, ThePickerAddsOneRowPerNewGrade)
{
    // One grade is listed before the picker runs, so the picked item can add only the other one.
    // 可乐小 appears and 可乐大 isn't doubled.
    Scan("690031");
    pick.Add(Copy(*items[2]));
    pick.Add(Copy(*items[3]));
    pick.Add(Copy(*items[0]));
    // The item without the flag is refused with a message, but the picks after it are still
    // handled: 苹果 comes last in pick and is listed.
    prompt.ExpectMessage("商品[无价签]不允许打印价签！");
    List().AddItems();
    EXPECT_EQ(Names(), (std::vector<std::string>{"可乐大", "可乐小", "苹果"}));
    prompt.ExpectConfirm("确定要清空所有商品？").Answer(true);
    List().Clear();
    EXPECT_EQ(List().GridRowCount(), 3);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PriceTagListTest, FiltersNarrowTheShownRowsAndAllBringsThemBack)
{
    OwnPrice(5, 2);
    for (const char *code : {"6900001", "6900002", "6900005"})
        Scan(code);
    // The middle row gets 7 copies so that it differs from the default. This later shows that an
    // edit survives the filters.
    prompt.Expect(PromptKind::InputNumber).Answer(7.0);
    List().EditCopies(1);

    List().Filter(sale::TPriceTagFilter::Price3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"苹果"}));
    // Each filter works from the full list, not from what the last one left. Had it searched the
    // rows shown, which were just 苹果, 本店价 could not turn up here.
    List().Filter(sale::TPriceTagFilter::Price2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"本店价"})) << "the branch's own price 2 counts";
    List().Filter(sale::TPriceTagFilter::StandardOnly);
    EXPECT_EQ(Names(), (std::vector<std::string>{"【新品】梨"}));
    List().Filter(sale::TPriceTagFilter::All);
    EXPECT_EQ(Copies(), (std::vector<int>{3, 7, 3})) << "every row back with its copies";

    // Printing prints the rows shown.
    List().Filter(sale::TPriceTagFilter::Price3);
    List().Print();
    // Each pair is an item number and its copies, so only item 1 with 3 copies was sent, though
    // three rows are held behind the filter.
    EXPECT_EQ(printing->Last(), (std::vector<std::pair<int, int>>{{1, 3}}));
}

TEST_F(PriceTagListTest, ThePromotionPanelAlternates)
{
    // The promotion is made valid whatever the fixture's clock says: it runs from the day before
    // to the day after, ends at 23:59:59 and is active on all seven weekdays.
    model::TPolicyPromotionArray specials;
    model::TPolicyPromotion *p = specials.Add();
    p->PolicyPromotionNo = "P1";
    p->PolicyPromotionDateFrom = IncDay(now, -1);
    p->PolicyPromotionDateTo = IncDay(now, 1);
    p->PolicyPromotionTimeTo = core::EncodeTime(23, 59, 59, 0);
    p->PolicyPromotionMonActived = p->PolicyPromotionTuesActived = p->PolicyPromotionWedActived =
        p->PolicyPromotionThursActived = p->PolicyPromotionFridayActived =
            p->PolicyPromotionSatActived = p->PolicyPromotionSunActived = true;
    model::TPolicyPromotionDetail *d = p->GetPolicyPromotionDetailArray()->Add();
    d->ItemNum = 2;
    d->PolicyPromotionDetailSpecialPrice = 3;
    PutList(cachekey::PromotionSpecialPrices, Copy(specials));
    Scan("6900001");
    Scan("6900002");

    // The caption tells what the next press will show, not what is shown now. The first press
    // lists the goods on promotion and turns the caption to those without; the second does the
    // reverse.
    EXPECT_STREQ(List().PolicyCaption(), "有促销特价商品");
    List().Filter(sale::TPriceTagFilter::Policy);
    EXPECT_EQ(Names(), (std::vector<std::string>{"【新品】梨"}));
    EXPECT_STREQ(List().PolicyCaption(), "无促销特价商品");
    List().Filter(sale::TPriceTagFilter::Policy);
    EXPECT_EQ(Names(), (std::vector<std::string>{"苹果"}));
    EXPECT_STREQ(List().PolicyCaption(), "有促销特价商品");
}

TEST_F(PriceTagListTest, PrintWithNothingListedSaysSoAndPrintsNothing)
{
    prompt.ExpectMessage("没有需要打印的价签！");
    List().Print();
    EXPECT_TRUE(printing->Printed.empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PriceTagListTest, RequestNumbersAreReportedOnceAndOnlyWhenTagsWerePrinted)
{
    // R7 stands on both lines and R8 shares a field with it. The report has to split the field at
    // the comma and count R7 once.
    OrderLine(1, 0, 2, "R7,R8");
    OrderLine(2, 0, 1, "R7");
    List().SelectOrders();

    printing->Answer = 0; // no format, or the choice cancelled
    List().Print();
    // The print routine was called, so one call is recorded, but its answer of 0 means no tags
    // came out and no request may be reported.
    EXPECT_EQ(printing->Printed.size(), 1u);
    EXPECT_TRUE(server.JournalOf("PriceTagRequestRPC.updatePricetagRequestPrintCount").empty());

    printing->Answer = 5;
    List().Print();
    EXPECT_EQ(Tenant().DataSet("pricetagPrintCounts"), nlohmann::json({{"R7", 1}, {"R8", 1}}));

    // A refused count is logged and the list stays.
    server.PlanFault("PriceTagRequestRPC.updatePricetagRequestPrintCount",
                     fakecenter::TenantFault{fakecenter::TenantFault::Kind::ErrorWithCode});
    // Reporting comes after the tags are printed, so a refusal by the server must neither throw
    // out of Print() nor clear the rows.
    EXPECT_NO_THROW(List().Print());
    EXPECT_EQ(List().Rows().size(), 2u);
}

TEST_F(PriceTagListTest, TheFormScansIntoTheGridAndShowsTheFooter)
{
    uitest::EnsureApp();
    // The form works on the same model the other tests drive directly, so keys typed here pass
    // through the same scan.
    sale::TPriceTagListDialog form(List());
    QTest::keyClicks(form.InputBox(), "6900001");
    QTest::keyClick(form.InputBox(), Qt::Key_Return);
    QTableWidget *grid = form.Grid();
    ASSERT_EQ(grid->rowCount(), 2) << "one data row and the footer";
    EXPECT_EQ(grid->item(0, 3)->text().toStdString(), "苹果");
    EXPECT_EQ(grid->item(1, 1)->text().toStdString(), "合计");
    EXPECT_EQ(grid->item(1, 11)->text().toStdString(), "3");
    EXPECT_TRUE(grid->isColumnHidden(12));
    EXPECT_TRUE(form.InputBox()->text().isEmpty());
    // One click on the panel must run the filter and refresh its own text from the model's
    // caption.
    form.PolicyPanel()->click();
    EXPECT_EQ(form.PolicyPanel()->text().toStdString(), "无促销特价商品");
}

// The form at both till sizes: nothing stands beyond its right edge, neither the filters' note
// nor a price column.
TEST_F(PriceTagListTest, TheFormShowsWholeAtBothTillSizes)
{
    uitest::EnsureApp();
    for (const QSize screen : {QSize(1024, 768), QSize(1366, 768)}) {
        SCOPED_TRACE(screen.width());
        sale::TPriceTagListDialog form(List());
        // The model outlives each form, so a row scanned on one pass is still listed on the next.
        // Scanning 6900001 again would raise the already-listed message, which this test doesn't
        // expect.
        if (form.Grid()->rowCount() < 2) {
            QTest::keyClicks(form.InputBox(), "6900001");
            QTest::keyClick(form.InputBox(), Qt::Key_Return);
        }
        form.resize(screen);
        form.show();
        // Sizes and positions are settled while events are processed. Read before this, they could
        // still be those from before the resize.
        QApplication::processEvents();
        EXPECT_LE(form.width(), screen.width());
        EXPECT_LE(form.minimumSizeHint().width(), screen.width());
        EXPECT_GE(form.InputBox()->width(), form.InputBox()->minimumWidth()) << "the keyword box has room for a barcode";
        EXPECT_GT(form.InputBox()->minimumWidth(), 100);
        for (QLabel *label : form.findChildren<QLabel *>()) {
            // A label's own position is relative to its parent, so it is mapped into the form
            // before its right edge is compared. The second check catches a label that lies inside
            // the form but is squeezed narrower than its text needs.
            const QRect shown(label->mapTo(&form, QPoint(0, 0)), label->size());
            EXPECT_LE(shown.right(), form.width()) << label->text().toStdString();
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
        }
        QTableWidget &grid = *form.Grid();
        int columns = 0;
        for (int c = 0; c < grid.columnCount(); ++c)
            columns += grid.isColumnHidden(c) ? 0 : grid.columnWidth(c);
        // The viewport is the grid without its frame and scroll bars, so this is stricter than
        // comparing with the grid's width. Hidden columns were added as 0.
        EXPECT_LE(columns, grid.viewport()->width()) << "a column hides behind the scroll bar";
        const QRect gridShown(grid.mapTo(&form, QPoint(0, 0)), grid.size());
        EXPECT_LE(gridShown.right(), form.width());
    }
}

} // namespace
} // namespace params::testing
