// The transfer-out, wholesale and processing-in order reports: their field tables, the sort
// markers of their templates over a view of the lines (the caller's document keeps its order),
// the print count shown, the transfer-out print entry's template hand-back, printers and
// preview, and the design entries' refusal.
#include "DocumentTestSupport.h"
#include "reports/documents/OrderReports.h"
#include "reports/templates/ReportKinds.h"

#include <algorithm>

namespace {

using doctest::Column;
using doctest::One;
using testsupport::PromptKind;

//! A template of the till's format whose title holds each text as a line of its own.
std::string TemplateWith(const std::vector<std::string> &texts)
{
    // The texts go in unescaped, so callers must keep "<" and "&" out of them; the quotes in a
    // field reference do no harm in element text. An empty list gives a title without rows: a
    // template with no marker at all.
    std::string rows;
    for (const std::string &text : texts)
        rows += "<Row><Text width=\"*\">" + text + "</Text></Row>";
    return "<TillReport version=\"1\"><Page width=\"58\" columns=\"32\"/><ReportTitle>" + rows
           + "</ReportTitle></TillReport>";
}

// Builds one small catalogue and three orders over the same items afresh for each test, so a test
// may change an order freely. Document order, category code, top category, store place and
// supplier all give different sequences of the transfer-out lines, so an expected list shows which
// key a sort used.
class OrderReportTest : public doctest::DocumentTest
{
protected:
    OrderReportTest()
    {
        AddFruit(41, "香蕉", "0101", "A1", 6.5);
        AddFruit(42, "苹果", "0102", "B2", 9);
        // No category and no store place: this item sorts ahead of the others by either key, and
        // its top category comes out blank.
        AddFruit(43, "杂项", "", "", 1);
        // 0001 is the lowest code that is not blank, yet its parent below is 02. Sorting by
        // category therefore puts this item second, while sorting by top category puts it fourth.
        AddFruit(44, "梨", "0001", "A1", 5);
        // Item 30 is not added here, so it has to be in items already: Item answers null for a
        // missing number and the loop dereferences the result at once.
        for (model::TPosItem *item : {Item(30)}) {
            item->ItemCategoryCode = "0201";
            item->ItemStorePlace = "C1";
        }
        PutItems(items);
        auto categories = std::make_unique<model::TPosItemCategoryArray>();
        // Each entry is code, name and parent code. The top category has to be found through the
        // parents, not the leading digits: 0001 leads to 02 and so to 杂货.
        for (const auto &[code, name, parent] : std::vector<std::tuple<std::string, std::string, std::string>>{
                 {"01", "水果", ""}, {"0101", "香蕉类", "01"}, {"0102", "苹果类", "01"}, {"02", "杂货", ""},
                 {"0201", "服装", "02"}, {"0001", "梨类", "02"}}) {
            model::TPosItemCategory *c = categories->Add();
            c->PosItemCategoryCode = code;
            c->PosItemCategoryName = name;
            c->ParentCategoryCode = parent;
            c->PosItemCategoryActived = true;
        }
        PutList(params::cachekey::PosItemCategories, std::move(categories));

        out.OutOrderFid = "DC-0001";
        out.SystemBookCode = "4020";
        out.BranchNum = 5;
        out.OutBranchNum = 4;
        out.StorehouseNum = 1;
        out.OutOrderPrintCount = 0;
        out.OutOrderCreator = "李会计";
        out.OutOrderDate = core::EncodeDateTime(2024, 6, 2, 9, 0, 0, 0);
        out.SetOutOrderState(model::MakeState(2, "审核"));
        // The sequence 42, 30, 41, 43, 44 matches none of the tested sorts, so a test that expects
        // document order fails if one of them ran.
        AddOutLine(42, 0, "苹果", "果园甲");
        // Variant 2 shows as (白|L) in the ItemNum column, and the blank supplier makes the
        // supplier column fall back to 未知供应商.
        AddOutLine(30, 2, "衬衫", "");
        // The one line with a policy number, and so the one whose shown name gets the 【特价】 prefix.
        AddOutLine(41, 0, "香蕉", "果园乙", "P-01");
        AddOutLine(43, 0, "杂项", "");
        AddOutLine(44, 0, "梨", "果园甲");

        wholesale.WholesaleOrderFid = "PF-0001";
        wholesale.SystemBookCode = "4020";
        wholesale.BranchNum = 5;
        // No storehouse is found under 9, so the header answers 未知仓库; number 1 in the other two
        // orders resolves to 主仓库.
        wholesale.StorehouseNum = 9;
        wholesale.ClientFid = "C-7";
        wholesale.ClientName = "东方超市";
        wholesale.WholesaleOrderPrintCount = 2;
        wholesale.WholesaleOrderDate = core::EncodeDate(2024, 6, 3);
        wholesale.WholesaleOrderSeller = "孙业务";
        // The same items in the same sequence as the transfer-out lines, which lets the sort test
        // share its expected lists between both forms.
        for (int item : {42, 30, 41, 43, 44}) {
            model::TWholesaleOrderDetail *l = wholesale.GetWholesaleOrderDetailArray()->Add();
            l->ItemNum = item;
            l->OrderDetailItemName = Item(item)->ItemName;
            l->OrderDetailItemMatrixNum = item == 30 ? 1 : 0;
            l->OrderDetailQty = 12;
            l->OrderDetailInventoryQty = 2;
            l->OrderDetailUseRate = 6;
        }

        processing.ProcessingInOrderFid = "JG-0001";
        processing.SystemBookCode = "4020";
        processing.BranchNum = 15;
        processing.StorehouseNum = 1;
        for (int item : {42, 41, 44}) {
            model::TProcessingInOrderDetail *l = processing.GetProcessingInOrderDetailArray()->Add();
            l->ItemNum = item;
            l->ProcessingInOrderDetailItemName = Item(item)->ItemName;
            l->ProcessingInOrderDetailQty = 3;
        }
    }

    // Linear search that answers the first item with the number, or null when there is none. The
    // pointer leads to the catalogue's own item, so a change made through it is a change to the
    // catalogue.
    model::TPosItem *Item(int num)
    {
        for (int i = 0; i < items.Count(); ++i)
            if (items[i]->ItemNum == num)
                return items[i];
        return nullptr;
    }
    void AddFruit(int num, const std::string &name, const std::string &category, const std::string &place,
                  double price)
    {
        model::TPosItem *item = params::testing::AddItem(items, num, "F" + std::to_string(num));
        item->ItemName = name;
        item->ItemCategoryCode = category;
        item->ItemStorePlace = place;
        item->ItemRegularPrice = price;
        // Gives the expected level 2 columns: 9 becomes 8.5 and 6.5 becomes 6.
        item->ItemLevel2Price = price - 0.5;
    }
    void AddOutLine(int item, int variant, const std::string &name, const std::string &supplier,
                    const std::string &policy = {})
    {
        model::TOutOrderDetail *l = out.GetOutOrderDetailArray()->Add();
        l->ItemNum = item;
        l->OutOrderDetailItemMatrixNum = variant;
        l->OutOrderDetailItemName = name;
        l->OutOrderDetailItemCode = "F" + std::to_string(item);
        l->OutOrderDetailItemUnit = "个";
        l->OutOrderDetailQty = 2;
        l->OutOrderDetailSubtotal = 10;
        // Differs from the prices of the items added here, so InBranchSalePrice answering 7.5
        // throughout shows that it is taken from the line and not from the item.
        l->OutOrderDetailSalePrice = 7.5;
        l->LastSupplierName = supplier;
        l->OutOrderDetailPolicyNo = policy;
    }
    // Reads the stored sequence, not the report's view; comparing it after Fill shows whether
    // sorting touched the order's own array.
    template <class TArray>
    static std::vector<int> ItemNums(const TArray *lines)
    {
        std::vector<int> nums;
        for (int i = 0; i < lines->Count(); ++i)
            nums.push_back((*lines)[i]->ItemNum);
        return nums;
    }

    // The forms are built over these objects, which therefore have to outlive them. The header
    // test changes out after building its form and reads the new values through it.
    model::TTransferOutOrder out;
    model::TWholesaleOrder wholesale;
    model::TProcessingInOrder processing;
};

// --- transfer-out ----------------------------------------------------------------------------

TEST_F(OrderReportTest, TransferOutLinesAnswerTheirComputedFields)
{
    reports::TransferOutOrderReportForm form(out);
    reports::IReportDataSet &lines = form.Lines();
    EXPECT_EQ(lines.Name(), "frxsrdtstOutOrderDetail");
    EXPECT_EQ(Column(lines, "OutOrderDetailItemName"),
              (std::vector<std::string>{"苹果", "衬衫", "【特价】香蕉", "杂项", "梨"}));
    // ItemNum answers a display name in this form, with the variant in brackets where the line has
    // one. The processing-in form answers the bare number under the same field name.
    EXPECT_EQ(Column(lines, "ItemNum"), (std::vector<std::string>{"苹果", "衬衫(白|L)", "【特价】香蕉", "杂项", "梨"}));
    EXPECT_EQ(Column(lines, "outbranchsaleprice"), (std::vector<std::string>{"9", "0", "6.5", "1", "5"}));
    EXPECT_EQ(Column(lines, "OutBranchSaleLevel2Price"), (std::vector<std::string>{"8.5", "0", "6", "0.5", "4.5"}));
    EXPECT_EQ(Column(lines, "InBranchSalePrice"), (std::vector<std::string>(5, "7.5")));
    EXPECT_EQ(Column(lines, "ItemTopCategory"), (std::vector<std::string>{"水果", "杂货", "水果", "", "杂货"}));
    EXPECT_EQ(Column(lines, "LastSupplierName"),
              (std::vector<std::string>{"果园甲", "未知供应商", "果园乙", "未知供应商", "果园甲"}));
    EXPECT_EQ(Column(lines, "ItemMatrixBarCode")[1], "6900000000326");
    // Three ways of having no content: an unset date answers an empty text, a field with nothing
    // to answer shows as "(empty)", and an integer left unset shows as #0.
    EXPECT_EQ(Column(lines, "OutOrderDetailProducingDate")[0], "");
    EXPECT_EQ(Column(lines, "ItemMatrixNum")[0], "(empty)");
    EXPECT_EQ(Column(lines, "OutOrderDetailNum")[0], "#0");

    // The promotions are put after the form has been built and other columns read, so
    // PolicyPromotionInfo has to look them up when it is asked.
    auto promotions = std::make_unique<model::TPolicyPromotionArray>();
    model::TPolicyPromotion *special = promotions->Add();
    special->PolicyPromotionDateFrom = core::EncodeDate(2024, 6, 1);
    special->PolicyPromotionDateTo = core::EncodeDate(2024, 6, 30);
    model::TPolicyPromotionDetail *detail = special->GetPolicyPromotionDetailArray()->Add();
    detail->ItemNum = 41;
    detail->PolicyPromotionDetailSpecialPrice = 5.8;
    PutList("促销特价单", std::move(promotions));
    EXPECT_EQ(Column(lines, "PolicyPromotionInfo"),
              (std::vector<std::string>{"", "", "促销特价[5.80]起始日期[2024-06-01-2024-06-30]", "", ""}));

    // Declared and answered fields are separate: a field can be answered without being listed. The
    // size and the last name are pinned, so a field added to the list, or placed after
    // ItemMatrixNum, has to be matched here.
    const std::vector<std::string> declared = lines.DeclaredFields();
    EXPECT_EQ(declared.size(), 57u);
    for (const char *unlisted : {"OutOrderDetailTaxRate", "OutOrderDetailInvalidDate"})
        EXPECT_EQ(std::count(declared.begin(), declared.end(), unlisted), 0) << unlisted;
    EXPECT_EQ(declared.back(), "ItemMatrixNum");
    EXPECT_EQ(out.PeekOutOrderDetailArray()->GetItems(1)->LastSupplierName, "") << "the document keeps its fields";
}

TEST_F(OrderReportTest, TransferOutHeaderShowsThePrintCountPlusOneAndTheBranches)
{
    reports::TransferOutOrderReportForm form(out);
    reports::IReportDataSet &header = form.Header();
    // Integers show with a leading #, looked-up names as plain text. BranchLinkMan is blank for
    // branch 5 and gets a name once the test moves the order to branch 4.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"OutOrderPrintCount", "#1"}, {"Branch", "五号店"},       {"OutBranch", "南门店"},
        {"Storehouse", "主仓库"},     {"OutOrderStateCode", "#2"}, {"OutOrderStateName", "审核"},
        {"BranchNum", "#5"},          {"OutOrderDate", "2024-06-02 09:00:00"},
        {"OutOrderTransferFlag", "false"}, {"PricePrivilege", "true"}, {"BranchLinkMan", ""},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(One(header, name), value) << name;
    EXPECT_EQ(out.OutOrderPrintCount, 0);
    const std::vector<std::string> declared = header.DeclaredFields();
    EXPECT_EQ(std::count(declared.begin(), declared.end(), "OutOrderTransferFlag"), 0);
    // An unset date in the header answers nothing at all, unlike a line's producing date, which
    // answers an empty text.
    out.OutOrderDate = core::TDateTime();
    out.BranchNum = 4;
    EXPECT_EQ(One(header, "OutOrderDate"), "(empty)");
    EXPECT_EQ(One(header, "BranchLinkMan"), "王经理");
    // The privilege is asked at read time; had the form kept the answer it gave above, this would
    // still be true.
    LogIn(false);
    EXPECT_EQ(One(header, "PricePrivilege"), "false");
}

TEST_F(OrderReportTest, SortMarkersReorderTheReportsViewOnly)
{
    struct Case
    {
        // Compared as text with "out"; any other value takes the wholesale branch of the loop.
        const char *form;
        std::vector<std::string> markers;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> documentOrder = {"苹果", "衬衫", "香蕉", "杂项", "梨"};
    const std::vector<std::string> byCategory = {"杂项", "梨", "香蕉", "苹果", "衬衫"};
    // A marker counts when it is a whole text in the exact case. Equal keys keep document order:
    // 香蕉 and 梨 share place A1 and stay in that sequence. Of two markers one decides, whatever its
    // position: SortCategory beats SortItemStorePlace from second place, SortUseUnit beats
    // SortLastSupplier from first and moves nothing. SortItemCode moves nothing either, though F42
    // stands before F30. Within one top category the codes decide, 0101 before 0102.
    // SortTopCategory and ItemCategory sort the transfer-out lines but not the wholesale ones.
    const Case cases[] = {
        {"out", {"SortTopCategory"}, {"杂项", "香蕉", "苹果", "梨", "衬衫"}},
        {"out", {"SortCategory"}, byCategory},
        {"out", {"ItemCategory"}, byCategory},
        {"out", {"SortItemStorePlace"}, {"杂项", "香蕉", "梨", "苹果", "衬衫"}},
        {"out", {"SortLastSupplier"}, {"苹果", "梨", "香蕉", "衬衫", "杂项"}},
        {"out", {"SortItemCode"}, documentOrder},
        {"out", {"SortItemCode", "SortTopCategory"}, {"杂项", "香蕉", "苹果", "梨", "衬衫"}},
        {"out", {"SortItemStorePlace", "SortCategory"}, byCategory},
        {"out", {"SortUseUnit", "SortLastSupplier"}, documentOrder},
        {"out", {"sorttopcategory"}, documentOrder},
        {"out", {"备注 SortTopCategory"}, documentOrder},
        {"out", {}, documentOrder},
        {"wholesale", {"SortCategory"}, byCategory},
        {"wholesale", {"SortTopCategory"}, documentOrder},
        {"wholesale", {"SortItemStorePlace", "SortCategory"}, byCategory},
        {"wholesale", {"SortItemStorePlace", "SortLastSupplier"}, documentOrder},
        {"wholesale", {"ItemCategory"}, documentOrder},
    };
    for (const Case &c : cases) {
        const std::string text = TemplateWith(c.markers);
        std::vector<std::string> names;
        if (std::string(c.form) == "out") {
            // A new form for each case, so no sort carries over. The template is loaded before
            // Fill because its texts name the sort, and the lines are read after it.
            reports::TransferOutOrderReportForm form(out);
            form.GetReport().LoadFromText(text, reports::kind::TransferOutOrder, "测试");
            form.Fill();
            names = Column(form.Lines(), "PosItemName");
        } else {
            reports::WholesaleOrderReportForm form(wholesale, [](const std::string &, const std::string &) {
                return std::unique_ptr<model::TPosClient>();
            });
            form.GetReport().LoadFromText(text, reports::kind::WholesaleOrder, "测试");
            form.Fill();
            names = Column(form.Lines(), "PosItemName");
        }
        std::string shown;
        for (const std::string &m : c.markers)
            shown += m + " ";
        EXPECT_EQ(names, c.expected) << c.form << ": " << shown;
        // All cases share these two orders, so a sort that reached a document would also spoil the
        // starting sequence of the next case.
        EXPECT_EQ(ItemNums(out.PeekOutOrderDetailArray()), (std::vector<int>{42, 30, 41, 43, 44})) << shown;
        EXPECT_EQ(ItemNums(wholesale.PeekWholesaleOrderDetailArray()), (std::vector<int>{42, 30, 41, 43, 44}));
    }
}

// The caller's pointer carries the choice between calls: empty on the first, it receives the
// chosen record; filled on the second, it takes the place of the question.
TEST_F(OrderReportTest, ThePrintEntryAsksTheChoiceOnceAndReusesTheTemplateHandedBack)
{
    PutRecords(reports::kind::TransferOutOrder,
               {reporttest::RecordSpec("甲", false, TemplateWith({"甲 [frxsrdtstOutOrder.\"OutOrderFid\"]"})),
                reporttest::RecordSpec("乙", true, TemplateWith({"乙 [frxsrdtstOutOrder.\"OutOrderFid\"]"}))});
    // With no brands listed, a named printer takes the system print path, which is recorded in
    // systemPrints.
    print.dispatch.brands = {};
    // Counted from zero, so this picks 乙.
    print.chooser.answer = 1;
    std::unique_ptr<model::TReport> chosen;
    ASSERT_TRUE(reports::PrintTransferOutOrder(out, chosen, "办公室打印机", 1));
    EXPECT_EQ(print.chooser.shown, 1);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->ReportName, "乙");
    EXPECT_EQ(print.systemPrints, std::vector<std::string>{"办公室打印机"});

    ASSERT_TRUE(reports::PrintTransferOutOrder(out, chosen, "仓库打印机", 2));
    EXPECT_EQ(print.chooser.shown, 1) << "the template handed back is not asked for again";
    EXPECT_EQ(print.systemPrints, (std::vector<std::string>{"办公室打印机", "仓库打印机"}));
    EXPECT_EQ(print.systemPrintCopies, (std::vector<int>{1, 2}));
    EXPECT_EQ(print.previews, 0);
    EXPECT_EQ(out.OutOrderPrintCount, 0);

    print.chooser.answer.reset();
    // The cancelled case needs an empty pointer of its own: with chosen still filled, the question
    // would be skipped and the order printed.
    std::unique_ptr<model::TReport> none;
    EXPECT_FALSE(reports::PrintTransferOutOrder(out, none, "办公室打印机", 1)) << "a cancelled choice";
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(print.systemPrints.size(), 2u);
}

// An empty printer name leads to the preview, and the result tells whether the order was printed
// from there. With no record stored, the built-in template is used.
TEST_F(OrderReportTest, WithoutAPrinterTheBuiltInOrderOpensThePreviewAndPrintsFromIt)
{
    print.dispatch.brands = {};
    std::unique_ptr<model::TReport> chosen;
    print.previewAsksPrint = true;
    ASSERT_TRUE(reports::PrintTransferOutOrder(out, chosen, "", 1));
    EXPECT_EQ(print.previews, 1);
    EXPECT_EQ(print.systemPrints, std::vector<std::string>{""});
    EXPECT_EQ(chosen, nullptr) << "the built-in template is nobody's record";

    // A preview closed without printing answers false: the preview count rises to 2 while the
    // print list keeps its one entry.
    print.previewAsksPrint = false;
    EXPECT_FALSE(reports::PrintTransferOutOrder(out, chosen, "", 1));
    EXPECT_EQ(print.previews, 2);
    EXPECT_EQ(print.systemPrints.size(), 1u);
}

// The brand list stays as the base fixture sets it, so this printer goes to the dispatch as text
// lines and not to the system print path.
TEST_F(OrderReportTest, ABrandPrinterTakesTheBuiltInOrder)
{
    std::unique_ptr<model::TReport> chosen;
    ASSERT_TRUE(reports::PrintTransferOutOrder(out, chosen, doctest::kReceiptPrinter, 1));
    ASSERT_EQ(print.dispatch.calls.size(), 1u);
    EXPECT_EQ(print.dispatch.calls[0].printMode, "按文本方式打印");
    EXPECT_FALSE(print.dispatch.calls[0].pictures);
    // The golden text depends on both this fixture's order and the built-in template; a change to
    // either has to be carried into the file.
    doctest::ExpectGolden(print.dispatch.calls[0].lines, "TransferOutOrder.txt");
}

// A single record is not taken merely because it is alone: without the default flag the entry
// warns, answers false and reaches neither print path.
TEST_F(OrderReportTest, OneRecordThatIsNotTheDefaultPrintsNothing)
{
    PutRecords(reports::kind::TransferOutOrder, {reporttest::RecordSpec("甲", false)});
    print.prompt.Expect(PromptKind::SystemBox, "请设置默认报表格式！").WithCaption("警告");
    std::unique_ptr<model::TReport> chosen;
    EXPECT_FALSE(reports::PrintTransferOutOrder(out, chosen, "办公室打印机", 1));
    EXPECT_TRUE(print.systemPrints.empty());
    EXPECT_TRUE(print.dispatch.calls.empty());
    EXPECT_EQ(chosen, nullptr);
}

TEST_F(OrderReportTest, TheOverrideFileWinsOverTheRecords)
{
    print.WriteFile("report/TransferOutOrder.fr3", TemplateWith({"文件 [frxsrdtstOutOrder.\"OutOrderFid\"]"}));
    PutRecords(reports::kind::TransferOutOrder, {reporttest::RecordSpec("甲", true)});
    std::unique_ptr<model::TReport> chosen;
    ASSERT_TRUE(reports::PrintTransferOutOrder(out, chosen, doctest::kReceiptPrinter, 1));
    EXPECT_EQ(Printed(print.dispatch.calls.at(0)), std::vector<std::string>{"文件 DC-0001"});
    EXPECT_EQ(chosen, nullptr);
}

// --- wholesale and processing-in -------------------------------------------------------------

TEST_F(OrderReportTest, TheWholesaleOrderAnswersItsClientBranchAndCount)
{
    // Declared before the form because the look-up holds a reference to it.
    std::vector<std::string> asked;
    reports::WholesaleOrderReportForm form(wholesale, [&asked](const std::string &book, const std::string &fid) {
        asked.push_back(book + "/" + fid);
        auto client = std::make_unique<model::TPosClient>();
        client->ClientPhone = "0571-6666";
        client->ClientAddr01 = "东街2号";
        return client;
    });
    reports::IReportDataSet &header = form.Header();
    EXPECT_EQ(header.Name(), "frxdsWholesale");
    // The client's name comes from the order, as the looked-up client is given none. The branch
    // shows number and name, where the transfer-out header shows the name alone.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Branch", "5|五号店"}, {"Storehouse", "未知仓库"},        {"WholesaleOrderPrintCount", "#3"},
        {"Client", "东方超市"}, {"ClientPhone", "0571-6666"},       {"clientaddr01", "东街2号"},
        {"ClientFax", ""},      {"AppUserName", "李会计"},          {"OrderBookFid", ""},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(One(header, name), value) << name;
    // Phone, address and fax all need the client, so a single entry means the first answer is
    // kept.
    EXPECT_EQ(asked, std::vector<std::string>{"4020/C-7"}) << "the client is read once";

    reports::IReportDataSet &lines = form.Lines();
    EXPECT_EQ(lines.Name(), "frxdsDetail");
    EXPECT_EQ(Column(lines, "ItemNum")[1], "衬衫(红|M)");
    // DetailItemCode is declared but has nothing to answer, while OrderFid answers an empty text
    // without being declared.
    EXPECT_EQ(Column(lines, "DetailItemCode")[0], "(empty)");
    EXPECT_EQ(Column(lines, "OrderFid")[0], "");
    const std::vector<std::string> declared = lines.DeclaredFields();
    EXPECT_EQ(std::count(declared.begin(), declared.end(), "OrderFid"), 0);
    EXPECT_EQ(std::count(declared.begin(), declared.end(), "DetailItemCode"), 1);
    EXPECT_EQ(declared.size(), 47u);
}

TEST_F(OrderReportTest, TheProcessingInOrderListsItsEmptyNamesAndSortsByCategory)
{
    reports::ProcessingInOrderReportForm form(processing);
    EXPECT_EQ(form.Header().Name(), "frxdsProcessingIn");
    EXPECT_EQ(One(form.Header(), "Branch"), "15|北门店");
    EXPECT_EQ(One(form.Header(), "Storehouse"), "主仓库");
    EXPECT_EQ(One(form.Header(), "AppUserName"), "李会计");
    const std::vector<std::string> header = form.Header().DeclaredFields();
    EXPECT_EQ(std::count(header.begin(), header.end(), "AppUserName"), 0);
    EXPECT_EQ(header.back(), "OrderBookFid");

    reports::IReportDataSet &lines = form.Lines();
    EXPECT_EQ(Column(lines, "ItemNum"), (std::vector<std::string>{"#42", "#41", "#44"}));
    EXPECT_EQ(Column(lines, "ItemMatrixBarCode")[0], "(empty)");
    const std::vector<std::string> declared = lines.DeclaredFields();
    for (const char *unlisted : {"OrderFid", "ItemLevel2Price", "ItemWholesalePrice", "ItemStorePlace"})
        EXPECT_EQ(std::count(declared.begin(), declared.end(), unlisted), 0) << unlisted;
    EXPECT_EQ(Column(lines, "ItemLevel2Price")[0], "8.5") << "answered though not listed";

    // The lines reference taken before the load stays in use and now answers in the sequence 44,
    // 41, 42, following the codes 0001, 0101, 0102.
    form.GetReport().LoadFromText(TemplateWith({"SortCategory"}), reports::kind::ProcessingInOrder, "测试");
    form.Fill();
    EXPECT_EQ(Column(lines, "DetailItemName"), (std::vector<std::string>{"梨", "香蕉", "苹果"}));
    EXPECT_EQ(ItemNums(processing.PeekProcessingInOrderDetailArray()), (std::vector<int>{42, 41, 44}));
}

TEST_F(OrderReportTest, TheDesignedOnlyFormsBuiltInTemplatesPrintTheirLines)
{
    reports::WholesaleOrderReportForm sale(wholesale, [](const std::string &, const std::string &) {
        return std::unique_ptr<model::TPosClient>();
    });
    sale.Fill();
    // Both exports in this test name the same file, so the first result is compared before the
    // second is made.
    doctest::ExpectGolden(sale.GetReport().ExportTextLines(print.folder / "pos.txt"), "WholesaleOrder.txt");
    reports::ProcessingInOrderReportForm made(processing);
    made.Fill();
    // The fixture leaves this date unset; it shows as the zero of the date type, where the
    // transfer-out header answers nothing.
    EXPECT_EQ(doctest::Shown(made.Header().Value("OrderDate")), "1899-12-30 00:00:00");
    doctest::ExpectGolden(made.GetReport().ExportTextLines(print.folder / "pos.txt"), "ProcessingInOrder.txt");
}

TEST_F(OrderReportTest, EveryDesignEntryRefusesAndLeavesTheKindsRecordsAlone)
{
    // A stored default record gives the transfer-out entry something to load, which gives the load
    // count of zero at the end its meaning.
    PutRecords(reports::kind::TransferOutOrder, {reporttest::RecordSpec("甲", true)});
    using Entry = int (*)(const model::TReport *);
    for (Entry entry : {reports::DesignTransferOutOrderReport, reports::DesignWholesaleOrderReport,
                        reports::DesignProcessingInOrderReport}) {
        // Expected once per entry, so each of the three has to show the message itself.
        print.prompt.ExpectMessage("报表设计器不可用");
        EXPECT_EQ(entry(nullptr), 0);
    }
    EXPECT_EQ(print.service->loads[reports::kind::TransferOutOrder], 0) << "no record is read or stored";
}

} // namespace
