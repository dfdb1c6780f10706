// Price tags printed through the registered tag printing: the copies, the format choice, the
// format lists kept in the branch-resource table of a real database, the choice dialog's rules
// and the QR pictures, with the extension texts asked of the tenant server on loopback and the
// tags written to PDF in a program folder; and the tag printing as the program wires it.
#include "reports/pricetags/PriceTagReport.h"

#include "Fr3TestDocs.h"
#include "LocalDbFixture.h"
#include "LoopbackCaller.h"
#include "PdfText.h"
#include "core/AtomicFile.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "TillFixture.h"
#include "UiTestApp.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemLookup.h"
#include "platform/SettingsFile.h"
#include "platform/printing/RecordingSpooler.h"
#include "platform/symbols/ZintSymbol.h"
#include "reports/engine/PictureExport.h"
#include "reports/engine/TemplateReaders.h"
#include "reports/fr3/Fr3TemplateReader.h"
#include "reports/pricetags/ChoosePriceTagDialog.h"
#include "reports/pricetags/PriceTagDesign.h"
#include "reports/pricetags/PriceTagTemplateEditor.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/retail/RetailPosRpcService.h"
#include "shell/wiring/PriceTagWiring.h"
#include "support/TempDir.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <fstream>

namespace params::testing {
namespace {

using nlohmann::json;

//! The branch-resource table of a copy of the template database, read and written through the
//! retail parameter service the program registers over it.
class PriceTagTable final : public localdbtest::LocalDbTest
{
public:
    // The class is a fixture held as a member, so gtest does not drive it: the constructor runs
    // SetUp itself and the destructor runs TearDown. The order matters, because the database must
    // be there before the local services are registered, and NewLocalService needs that
    // registration.
    PriceTagTable()
    {
        SetUp();
        localdb::RegisterLocalDbServices();
        Service = localdb::NewLocalService<services::IRetailParamService>();
    }
    ~PriceTagTable() override
    {
        // Teardown runs the constructor's steps backwards: this reference to the service goes
        // first, then the registration, and the database last.
        Service.reset();
        localdb::UnregisterLocalDbServices();
        TearDown();
    }
    PriceTagTable(const PriceTagTable &) = delete;
    PriceTagTable &operator=(const PriceTagTable &) = delete;

    //! Appends a format to the branch's stored list.
    void Add(int branch,
             const std::string &name,
             const std::string &branches = "",
             const std::string &reportFile = "")
    {
        // The service stores a branch's list as a whole, so adding one format means loading the
        // list, appending to it and saving everything again. Formats stored earlier keep their
        // places, which is why tests can address them by the order of their Add calls.
        std::unique_ptr<model::TPriceTagArray> list = Stored(branch);
        model::TPriceTag *format = list->Add();
        format->Name = name;
        format->PriceTagBranchs = branches;
        format->ReportFile = reportFile;
        Service->SavePriceTagParam("4020", branch, list.get());
    }
    //! Stores an empty list for the branch.
    void Clear(int branch)
    {
        // Saving an empty list replaces whatever the branch had. A store left this way is offered
        // the head office's formats again, and several tests call Clear between steps for that
        // reason.
        const model::TPriceTagArray none;
        Service->SavePriceTagParam("4020", branch, &none);
    }
    std::unique_ptr<model::TPriceTagArray> Stored(int branch)
    {
        return Service->LoadPriceTagParam("4020", branch);
    }
    //! The stored document's text ("" without one).
    std::string StoredText(int branch)
    {
        // Reads the row through the DAO and past the parameter service, so a test can compare the
        // stored text itself and notice any rewrite, even one that would load as the same list.
        const auto row =
            localdb::TBranchResourceFBDao(Session(), "Firebird").Read("4020", branch, "价签参数");
        return row ? row->BranchResourceParam : std::string();
    }
    //! What the core log holds so far.
    std::string Log() const { return LogText(); }

    std::shared_ptr<services::IRetailParamService> Service;

private:
    // gtest declares TestBody pure virtual; without this empty body the class could not be
    // instantiated as a member.
    void TestBody() override {}
};

//! A source that answers no price-tag list at all, as the server's parameter service may; the
//! local table always answers a list, empty when nothing is stored.
class PriceTagNoListService final : public services::TLocalRetailParamServiceBase
{
public:
    std::unique_ptr<model::TPriceTagArray> LoadPriceTagParam(const std::string &,
                                                             std::int32_t) override
    {
        return nullptr;
    }
};

//! The till's sources with the retail parameters of the database, as the program hands them
//! out in local-data mode.
class PriceTagTableSources final : public IParamSources
{
public:
    // The till's sources are kept by reference and must outlive this object, while the retail
    // service is shared. Every other request is passed on to the till unchanged.
    PriceTagTableSources(IParamSources &till, std::shared_ptr<services::IRetailParamService> retail)
        : m_till(till)
        , m_retail(std::move(retail))
    {}
    std::shared_ptr<services::IRetailParamService> RetailParamService() override
    {
        return m_retail;
    }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override
    {
        return m_till.StoreMatrixService();
    }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override
    {
        return m_till.PosMachineService();
    }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override
    {
        return m_till.StorehouseService();
    }
    std::shared_ptr<services::IPOSItemService> PosItemService() override
    {
        return m_till.PosItemService();
    }

private:
    IParamSources &m_till;
    std::shared_ptr<services::IRetailParamService> m_retail;
};

//! Answers the choice dialog with a fixed entry, or cancels.
class PickingChooser final : public reports::IPriceTagChooser
{
public:
    // Plays the user's part in the dialog. A negative Pick returns false without selecting or
    // confirming; otherwise the entry is selected and the model's own Confirm decides the result,
    // so its rules still apply.
    bool Run(reports::ChoosePriceTagModel &model) override
    {
        ++Runs;
        // Taken before the Before hook runs, so Names holds the list as it was offered, even when
        // the hook deletes an entry.
        Names = model.Names();
        if (Before)
            Before(model);
        if (Pick < 0)
            return false;
        // Pick is an index into the list as Before left it. If the hook deletes entry 0 of two,
        // Pick 0 chooses what used to be the second entry.
        model.Select(Pick);
        return model.Confirm(*Prompt);
    }
    // Not owned. It must be set before a Run that picks an entry, since Confirm dereferences it;
    // the fixture points it at the test's prompt.
    core::IPrompt *Prompt = nullptr;
    // Zero-based index of the entry to choose; any negative value means the user cancels.
    int Pick = 0;
    int Runs = 0;
    std::vector<std::string> Names;
    //! What the user does in the dialog before picking.
    std::function<void(reports::ChoosePriceTagModel &)> Before;
};

// A till with two items, a tenant server on loopback, a real format table and a temporary program
// folder. Tests adjust env, chooser and the session state and then print; what would have gone to
// a printer is collected in printedOn and prepared.
class PriceTagPrintTest : public TillTest
{
protected:
    PriceTagPrintTest()
        : server(center)
    {
        // The Qt application object must exist before anything is drawn or any dialog is built.
        uitest::EnsureApp();
        // Port 0 leaves the choice of a free port to the system, so the callers can be built only
        // after the start, when the port is known.
        center.Start(0);
        callers = std::make_unique<LoopbackCaller>(center.Port());
        // Item 101 is sold by the kilogram at 24.00 and item 102 by the piece at 2.50. The tag
        // shows 101 at half its price, so the tests look for 12 and not 24.
        model::TPosItem *kilo = AddItem(items, 101, "KG");
        kilo->ItemName = "散装红枣";
        kilo->ItemUnit = "公斤";
        kilo->ItemRegularPrice = 24.00;
        kilo->SystemBookCode = "4020";
        model::TPosItem *counted = AddItem(items, 102, "C102");
        counted->ItemName = "矿泉水";
        counted->ItemRegularPrice = 2.50;
        counted->SystemBookCode = "4020";
        PutItems(items);
        // The settings are copied, changed and put back as a new object, so whoever shares the
        // previous settings object does not see the test's printer name.
        auto settings = std::make_shared<config::TRetailPosConfig>(*state.PosSettings);
        settings->Printer.PriceTagWinName = "价签机";
        state.PosSettings = settings;
        // The server knows an extension text and a display number for item 101 alone. Item 102 has
        // neither, which makes it the plain item in tests that do not concern the look-ups.
        server.Tenant("4020").SetDataSet(
            "posItemMatries", json::array({{{"itemNum", 101}, {"itemExtend1", "新疆"}}}));
        server.Tenant("4020").SetDataSet(
            "posItemReports", json::array({{{"itemNum", 101}, {"itemReportDisplayNo", "Z101"}}}));

        chooser.Prompt = &prompt;
        // The override template, the QR bitmaps and the PDF output are all looked up or written
        // below the program folder, so the temporary folder keeps them apart from test to test.
        env.programDir = folder.Path();
        // TraceHost goes into the QR address when testEnvironment is set, TraceHostAlt otherwise.
        // Two different names let the decoded picture show which one was taken.
        env.addresses.TraceHost = "trace-test.example";
        env.addresses.TraceHostAlt = "trace.example";
        env.defaultPrinterName = [] { return std::string("办公室"); };
        // Stands in for the printer: it notes the name, keeps the report and writes it to PDF. The
        // report is stored before the file is named, so the first print gives tags1.pdf and the
        // second tags2.pdf. The export's result is returned as the printer's answer.
        env.printOn = [this](const reports::PreparedReport &report, const std::string &printer) {
            printedOn.push_back(printer);
            prepared.push_back(report);
            return reports::ReceiptPictureExport(folder.Path())
                .ExportPdf(report, folder / ("tags" + std::to_string(prepared.size()) + ".pdf"));
        };
        // Counts the requests that come through the environment. The tests' own calls to
        // formats.Add or formats.Stored use the service directly and do not count.
        env.retailParams = [this] {
            ++tableOpens;
            return formats.Service;
        };
        // Factories, so each request for a client creates a new one on the loopback callers.
        env.servers = {[this] { return services::CoBizJsonRpcService::Create(*callers); },
                       [this] { return services::CoRetailPosRpcService::Create(*callers); }};
        env.chooser = &chooser;
    }

    std::shared_ptr<TPosItemEx> Tag(int itemNum, int copies)
    {
        // Each call builds a separate tag from the item master, so variables or recordings added
        // to one tag do not show on another.
        auto tag = std::make_shared<TPosItemEx>(FindPosItemByNum(itemNum));
        tag->Copies = copies;
        return tag;
    }
    //! The text lines of the last print.
    std::string PrintedText() const
    {
        // Reads the newest report, so at least one print must have been recorded; back() on an
        // empty vector is undefined.
        std::string text;
        for (const reports::OutputItem &item : prepared.back().items)
            text += item.line + "\n";
        return text;
    }
    // Reads a QR code with the external zbarimg program. The --raw option gives the bare content
    // without the symbol type in front, and trimmed() removes the line end after it.
    static std::string Decode(const std::filesystem::path &picture)
    {
        QProcess zbar;
        zbar.start("zbarimg", {"--raw", "-q", QString::fromStdString(picture.string())});
        // Also reached when the program cannot be started. The returned text matches no expected
        // content, so the comparison fails with a readable reason.
        if (!zbar.waitForFinished(30000))
            return "<zbarimg did not finish>";
        return zbar.readAllStandardOutput().trimmed().toStdString();
    }

    // Members are destroyed in reverse order: env and its lambdas go before the table, folder and
    // callers they reach through this object, and the server goes before the center it was built
    // on.
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<LoopbackCaller> callers;
    model::TPosItemArray items;
    testsupport::TempDir folder;
    PriceTagTable formats;
    //! How often the tag printing or the design asked for the table.
    int tableOpens = 0;
    PickingChooser chooser;
    reports::PriceTagEnvironment env;
    // Grows in step with prepared: the default printOn adds one entry to both, however many tags
    // the print holds.
    std::vector<std::string> printedOn;
    std::vector<reports::PreparedReport> prepared;
};

TEST_F(PriceTagPrintTest, CopiesOfListsAndOrderLinesCarryTheFirstTagsTexts)
{
    // A single stored format is taken without the choice dialog, so the copies can be checked
    // without a chooser.
    formats.Add(5, "货架");
    reports::PriceTagPrinting printing(env);
    TPosItemExList list = {Tag(101, 3), Tag(102, 0)};
    list[0]->AddVariable("MapPolicyPromotionDetailSpecialPrice", "19.80");
    // A tag with Copies 0 still prints once, so the list gives 3 + 1 = 4.
    EXPECT_EQ(printing.PrintPriceTagList(list, false), 4);
    EXPECT_EQ(list.size(), 2u) << "the screen's list keeps its tags";

    model::TPosOrderDetailArray lines;
    model::TPosOrderDetail *three = lines.Add();
    three->ItemNum = 101;
    // Order amounts are cut down to whole tags: 3.9 gives three. Unlike Copies 0 in a list, the
    // 0.7 below becomes zero and prints nothing, so the order gives 3 + 0 = 3.
    three->OrderDetailAmount = 3.9;
    model::TPosOrderDetail *none = lines.Add();
    none->ItemNum = 102;
    none->OrderDetailAmount = 0.7;
    EXPECT_EQ(printing.PrintOrderDetailPriceTags(lines, false), 3);
    // An order without lines prints nothing and creates no report, which is why exactly two
    // reports are expected below.
    EXPECT_EQ(printing.PrintOrderDetailPriceTags(model::TPosOrderDetailArray(), false), 0);
    ASSERT_EQ(prepared.size(), 2u);
    EXPECT_EQ(printedOn, (std::vector<std::string>{"价签机", "价签机"}));
    EXPECT_TRUE(std::filesystem::file_size(folder / "tags1.pdf") > 0);

    // every copy shows what the first one shows
    const reports::PriceTagEnvironment &e = printing.Environment();
    TFRPriceTagPrintProcess process{"4020", 5};
    TPosItemExList copies = {Tag(101, 3)};
    copies[0]->AddVariable("MapPolicyPromotionDate", "03.01");
    // Builds the three copies by hand with Clone. A variable set on the first tag has to be
    // carried over by the clone, while the server's texts are filled in afterwards for the whole
    // list.
    for (int i = 1; i < 3; ++i)
        copies.push_back(copies[0]->Clone());
    FillPriceTagExtras(copies, e.servers);
    for (const auto &copy : copies) {
        EXPECT_EQ(copy->ZItemCode, "Z101");
        EXPECT_EQ(process.GetVariableValue("ItemExtend1", *copy), "新疆");
        EXPECT_EQ(process.GetVariableValue("MapPolicyPromotionDate", *copy), "03.01");
    }
    // The last print is the order's, with three tags of item 101, so its name has to occur three
    // times.
    const std::string text = PrintedText();
    std::size_t names = 0;
    for (std::size_t at = text.find("散装红枣"); at != std::string::npos;
         at = text.find("散装红枣", at + 1))
        ++names;
    EXPECT_EQ(names, 3u) << text;
}

TEST_F(PriceTagPrintTest, TheEngineReachesTheRegisteredPrinting)
{
    // The registration is global to the process, so it is taken back right after the print;
    // otherwise later tests would find this test's printing, whose environment points into a
    // fixture that is gone.
    params::SetPriceTagPrinting(std::make_shared<reports::PriceTagPrinting>(env));
    model::TPriceTagArray list;
    list.Add()->Name = "货架";
    model::TBarcodePrinterSetting printer;
    printer.PortParam = "二号价签机";
    TFRPriceTagPrintProcess process{"4020", 5};
    // The printer and the formats come with the call: nothing is stored in the table, and the tags
    // go to PortParam instead of the PriceTagWinName of the settings.
    EXPECT_EQ(process.PrintItems(printer, 0, list, {Tag(102, 2)}), 2);
    params::SetPriceTagPrinting(nullptr);
    EXPECT_EQ(printedOn, std::vector<std::string>{"二号价签机"});
    EXPECT_EQ(log.Count("INFO", "打印价签 驱动：二号价签机, 默认：办公室"), 1);
}

TEST_F(PriceTagPrintTest, TheBuiltInTagPrintsForAFormatWithoutTemplateAndLogsTheDriver)
{
    formats.Add(5, "货架");
    reports::PriceTagPrinting printing(env);
    EXPECT_EQ(printing.PrintPriceTagList({Tag(101, 1)}, false), 1);
    EXPECT_EQ(chooser.Runs, 0) << "one format prints without a dialog";
    ASSERT_EQ(prepared.size(), 1u);
    // The format has no template text, so paper and margin come from the built-in tag.
    EXPECT_DOUBLE_EQ(prepared[0].page.widthMm, 80);
    EXPECT_DOUBLE_EQ(prepared[0].page.heightMm, 40);
    EXPECT_DOUBLE_EQ(prepared[0].page.marginLeftMm, 3);
    EXPECT_TRUE(prepared[0].positioned) << "the tag is laid out on its paper";
    const std::string text = PrintedText();
    // The price of 24.00 per 公斤 is shown halved. The tag prints the integer part "12." and the
    // cents as separate texts, so the search stops at the point.
    EXPECT_NE(text.find(" 12."), std::string::npos) << text;
    // The positions are read back from the PDF, which checks the drawn tag and not just the
    // prepared report.
    const std::vector<pdftext::Word> words = pdftext::Words(folder / "tags1.pdf");
    const pdftext::Word *name = pdftext::Find(words, "散装红枣");
    ASSERT_NE(name, nullptr) << pdftext::Dump(words);
    EXPECT_NEAR(name->leftMm, 15, 0.5) << "after its caption, inside the 3 mm margin";
    const pdftext::Word *price = pdftext::Find(words, "12.");
    ASSERT_NE(price, nullptr) << pdftext::Dump(words);
    EXPECT_NEAR(price->rightMm, 57, 1.0) << "the integer part ends where the cents begin";
    EXPECT_EQ(log.Count("INFO", "打印价签 驱动：价签机, 默认：办公室"), 1)
        << ::testing::PrintToString(log.Lines);
}

TEST_F(PriceTagPrintTest, TheManagerIsToldWhereTheTagsWentOrWhyNone)
{
    formats.Add(5, "货架");
    env.prompt = &prompt;
    // Switches the tag printer in the middle of a test by replacing the settings object, as the
    // fixture does.
    const auto printer = [this](const std::string &name) {
        auto settings = std::make_shared<config::TRetailPosConfig>(*state.PosSettings);
        settings->Printer.PriceTagWinName = name;
        state.PosSettings = settings;
    };

    // No tag printer chosen: said, and nothing goes anywhere.
    printer("");
    // Expectations are queued before the call that raises the message, because the prompt answers
    // while the print is still running.
    prompt.ExpectMessage(reports::kNoPriceTagPrinterText);
    EXPECT_EQ(reports::PriceTagPrinting(env).PrintPriceTagList({Tag(101, 1)}, false), 0);
    EXPECT_TRUE(printedOn.empty());

    // The file target: a PDF file in the program folder, named in the message.
    printer(config::kPriceTagFileTarget);
    // The message contains a file name the test cannot know beforehand, so any message is accepted
    // here and its text is taken apart afterwards.
    prompt.Expect(testsupport::PromptKind::Message);
    EXPECT_EQ(reports::PriceTagPrinting(env).PrintPriceTagList({Tag(101, 2)}, false), 2);
    EXPECT_TRUE(printedOn.empty()) << "no printer is asked";
    ASSERT_FALSE(prompt.Texts(testsupport::PromptKind::Message).empty());
    const std::string told = prompt.Texts(testsupport::PromptKind::Message).back();
    const std::string lead = "价签已输出到文件：";
    // rfind with position 0 looks at the start only, so this asks whether the message begins with
    // the lead; what follows it is the path.
    ASSERT_EQ(told.rfind(lead, 0), 0u) << told;
    const std::filesystem::path file = told.substr(lead.size());
    EXPECT_EQ(file.parent_path(), folder / "PriceTags");
    const std::vector<pdftext::Word> words = pdftext::Words(file);
    EXPECT_NE(pdftext::Find(words, "散装红枣"), nullptr) << pdftext::Dump(words);

    // A printer that does not take the tags: said with its name.
    printer("价签机");
    // A printer answering false makes the print count 0 even though the tags were laid out.
    env.printOn = [](const reports::PreparedReport &, const std::string &) { return false; };
    prompt.ExpectMessage("价签打印机[价签机]不可用，价签未打印！");
    EXPECT_EQ(reports::PriceTagPrinting(env).PrintPriceTagList({Tag(101, 1)}, false), 0);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(PriceTagPrintTest, AStoredTagDocumentPrintsItsObjectsWhereTheyWere)
{
    // Registers the reader for this test alone. The destructor takes it back even when a failing
    // ASSERT leaves the test early, so the global list of readers does not keep it for other
    // tests.
    struct ReaderRegistered
    {
        ReaderRegistered() { reports::RegisterTemplateReader(reports::fr3::StoredTemplateReader()); }
        ~ReaderRegistered()
        {
            reports::UnregisterTemplateReader(reports::fr3::StoredTemplateReader());
        }
    } registered;
    // Converts millimetres to the document's pixels at 96 per inch: 10 mm becomes 10 * 96 / 25.4,
    // about 37.8. The test can then state positions in millimetres on both sides.
    const auto px = [](double mm) { return fr3test::Num(mm * 96 / 25.4); };
    // The quotes around the field name are written as &#34; because the expression sits inside an
    // XML attribute that is itself quoted.
    const std::string memo = "<TfrxMemoView Name=\"memName\" Left=\"" + px(10) + "\" Top=\""
                             + px(5) + "\" Width=\"" + px(40) + "\" Height=\"" + px(6)
                             + "\" Font.Height=\"-16\" Text=\"[frxsrdtstTag.&#34;ItemName&#34;]\"/>";
    const std::string price = "<TfrxMemoView Name=\"memPrice\" Left=\"" + px(10) + "\" Top=\""
                              + px(20) + "\" Width=\"" + px(30) + "\" Height=\"" + px(6)
                              + "\" Text=\"价:[frxsrdtstTag.&#34;ItemName&#34;]\"/>";
    // All four margins are 0, so an object's place in the band is also its place on the paper and
    // can be compared directly with the PDF.
    const std::string document = fr3test::Document(
        {"<TfrxMasterData Name=\"MasterData1\" Left=\"0\" Top=\"0\" Width=\"" + px(80)
         + "\" Height=\"" + px(40) + "\" DataSetName=\"frxsrdtstTag\" RowCount=\"0\">" + memo
         + price + "<TfrxLineView Name=\"Line1\" Left=\"0\" Top=\"" + px(30) + "\" Width=\""
         + px(70) + "\" Height=\"0\"/></TfrxMasterData>"},
        "PaperWidth=\"80\" PaperHeight=\"40\" LeftMargin=\"0\" RightMargin=\"0\" "
        "TopMargin=\"0\" BottomMargin=\"0\"");
    formats.Add(5, "存储的", "", document);
    reports::PriceTagPrinting printing(env);
    EXPECT_EQ(printing.PrintPriceTagList({Tag(102, 2)}, false), 2);
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_TRUE(prepared[0].positioned);

    const std::vector<pdftext::Word> words = pdftext::Words(folder / "tags1.pdf");
    const pdftext::Word *name = pdftext::Find(words, "矿泉水");
    ASSERT_NE(name, nullptr) << pdftext::Dump(words);
    // Half a millimetre of tolerance covers the way from millimetres to pixels and on to PDF
    // units.
    EXPECT_NEAR(name->leftMm, 10, 0.5);
    EXPECT_NEAR(name->topMm, 5, 0.5);
    const pdftext::Word *second = pdftext::Find(words, "价:矿泉水");
    ASSERT_NE(second, nullptr) << pdftext::Dump(words);
    EXPECT_NEAR(second->topMm, 20, 0.5);
    EXPECT_EQ(pdftext::PageText(words, 2), "矿泉水 价:矿泉水") << "the copy is the second page";

    // the format design shows the document as the positioned band it was read into
    const std::string shown = reports::PriceTagEditorText(document);
    EXPECT_NE(shown.find("<MasterData dataSet=\"frxsrdtstTag\" height="), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("name=\"memName\" left=\"10\" top=\"5\""), std::string::npos) << shown;
}

TEST_F(PriceTagPrintTest, TheTemplateChoiceFollowsTheOverrideFileAndTheLists)
{
    // no list at all, as the server's parameters may answer
    reports::PriceTagEnvironment noList = env;
    // A missing list and an empty list are different cases: the missing one ends with a message
    // and no dialog, the empty one below opens the dialog with nothing to choose.
    noList.retailParams = [] { return std::make_shared<PriceTagNoListService>(); };
    prompt.ExpectMessage("错误信息：没有价签打印格式！");
    EXPECT_EQ(reports::PriceTagPrinting(noList).PrintPriceTagList({Tag(102, 1)}, false), 0);

    // nothing stored: an empty list offers nothing, without a message; the cashier can only
    // cancel
    reports::PriceTagPrinting printing(env);
    // Stays in force until Pick is set to 1 further down, so the first print with two formats is
    // cancelled as well.
    chooser.Pick = -1;
    EXPECT_EQ(printing.PrintPriceTagList({Tag(102, 1)}, false), 0);
    EXPECT_EQ(chooser.Runs, 1);

    // two formats: a cancelled choice prints nothing, a chosen one prints
    formats.Add(5, "甲");
    formats.Add(
        5,
        "乙",
        "",
        "<TillReport version=\"1\"><MasterData dataSet=\"frxsrdtstTag\"><Row><Text "
        "width=\"*\">乙:[frxsrdtstTag.\"ItemName\"]</Text></Row></MasterData></TillReport>");
    EXPECT_EQ(printing.PrintPriceTagList({Tag(102, 1)}, false), 0);
    chooser.Pick = 1;
    EXPECT_EQ(printing.PrintPriceTagList({Tag(102, 1)}, false), 1);
    // Both formats belong to the selling branch, so they carry the store prefix and not the head
    // office's.
    EXPECT_EQ(chooser.Names, (std::vector<std::string>{"[门店]甲", "[门店]乙"}));
    EXPECT_NE(PrintedText().find("乙:矿泉水"), std::string::npos) << PrintedText();

    // the override file wins over every format
    std::filesystem::create_directories(folder / "report");
    // The temporary stream closes the file at the end of the statement, so the template is
    // complete on disk before the print looks for it.
    std::ofstream(folder / "report/PriceTag.fr3")
        << "<TillReport version=\"1\"><MasterData dataSet=\"frxsrdtstTag\"><Row><Text "
           "width=\"*\">覆盖:[frxsrdtstTag.\"ItemName\"]</Text></Row></MasterData></TillReport>";
    // Both counters are noted before the print: with the override file in place neither the format
    // table nor the dialog may be touched, although two formats are stored.
    const int opens = tableOpens;
    const int runs = chooser.Runs;
    EXPECT_EQ(printing.PrintPriceTagList({Tag(102, 1)}, false), 1);
    EXPECT_EQ(tableOpens, opens) << "no format is loaded";
    EXPECT_EQ(chooser.Runs, runs);
    EXPECT_NE(PrintedText().find("覆盖:矿泉水"), std::string::npos) << PrintedText();
}

TEST_F(PriceTagPrintTest, FormatListsApplyToTheBranch)
{
    struct Case
    {
        const char *what;
        int branch;
        bool includeHeadquarters;
        std::vector<std::string> names;
    };
    formats.Add(99, "总一");
    // The third argument limits a format to the branches listed; an empty one applies everywhere.
    // Store 5 therefore gets 总一 and 总二 but not the format for store 8.
    formats.Add(99, "总二", "5,7");
    formats.Add(99, "只给八号", "8");
    formats.Add(7, "七号店的");
    // The limit holds for a store's own list as well: stored at 7 but meant for 5 and 8, this
    // format is not offered at 7.
    formats.Add(7, "别家的", "5,8");
    // At the head office its own list appears once even with includeHeadquarters set, and 总二 is
    // missing there because 99 is not among "5,7".
    const Case cases[] = {
        {"no own formats: the head office's that apply", 5, false, {"[总部]总一", "[总部]总二"}},
        {"own formats only", 7, false, {"[门店]七号店的"}},
        {"own and head office's", 7, true, {"[门店]七号店的", "[总部]总一", "[总部]总二"}},
        {"the head office itself", 99, true, {"[门店]总一"}},
    };
    for (const Case &c : cases) {
        // The formats are loaded for the selling branch of the session, so it is switched before
        // each load.
        SellAt(c.branch);
        auto list = reports::LoadPriceTagFormats(c.includeHeadquarters, env.retailParams);
        ASSERT_TRUE(list) << c.what;
        std::vector<std::string> names;
        // The prefix is worked out here from BranchNum, which also checks that a loaded format
        // still tells whose list it came from.
        for (int i = 0; i < list->Count(); ++i)
            names.push_back(
                (list->GetItems(i)->BranchNum == 99 && c.branch != 99 ? "[总部]" : "[门店]")
                + list->GetItems(i)->Name);
        EXPECT_EQ(names, c.names) << c.what;
    }

    // designing at store 7 saves the list it was offered: the format for other stores is gone
    SellAt(7);
    reports::PriceTagDesignParts parts;
    parts.editor = [](const std::string &) -> std::optional<std::string> {
        return "<TillReport version=\"1\"/>";
    };
    // No server client is given in parts, so the upload has to be off for this design.
    parts.uploadDesigned = false;
    chooser.Pick = 0;
    // What is saved is the filtered list the designer was offered, not the stored one with a
    // change in it. Of the two formats stored at 7 one remains.
    reports::DesignPriceTagFormats(env, parts);
    const auto kept = formats.Stored(7);
    ASSERT_EQ(kept->Count(), 1);
    EXPECT_EQ((*kept)[0]->Name, "七号店的");

    model::TPriceTagArray many;
    // Thirty names are enough to need the third column.
    for (int i = 0; i < 30; ++i)
        many.Add()->Name = std::to_string(i);
    EXPECT_EQ(reports::ChoosePriceTagModel(many, 5, false).Columns(), 3);
}

TEST_F(PriceTagPrintTest, TheDialogEditsOnlyOwnFormats)
{
    model::TPriceTagArray list;
    list.Add()->BranchNum = 99;
    list[0]->Name = "总部的";
    list.Add()->BranchNum = 5;
    list[1]->Name = "本店的";
    // The model works on the caller's list itself, so additions and deletions show up in list
    // right away.
    reports::ChoosePriceTagModel model(list, 5, true);
    EXPECT_EQ(model.Selected(), 0);
    EXPECT_EQ(model.Names(), (std::vector<std::string>{"[总部]总部的", "[门店]本店的"}));

    // Entry 0 is selected from the start and belongs to the head office, so editing and deleting
    // are both refused and the list counts as unchanged.
    prompt.ExpectMessage("非自己门店格式，不允许编辑！");
    model.Edit(prompt);
    prompt.ExpectMessage("非自己门店格式，不允许删除！");
    model.Delete(prompt);
    EXPECT_FALSE(model.Changed());

    prompt.Expect(testsupport::PromptKind::InputText, "请输入报表名称").Answer("新的");
    model.Add(prompt);
    ASSERT_EQ(list.Count(), 3);
    // A new format belongs to the branch the model was made for and receives a 32-character id.
    EXPECT_EQ(list[2]->BranchNum, 5);
    EXPECT_EQ(list[2]->ReportId.size(), 32u);
    EXPECT_FALSE(model.Changed()) << "adding is no change";
    // The proposed name ends in 2, matching the two formats that were in the list before this one
    // was added.
    EXPECT_EQ(prompt.Shown().back().detail, "initial=新增价签格式2");

    // An own format is deleted without a question. The one added last moves from index 2 to index
    // 1.
    model.Select(1);
    model.Delete(prompt);
    EXPECT_TRUE(model.Changed());
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[1]->Name, "新的");

    // With nothing selected, Confirm tells the user and refuses, and no result is left for the
    // caller.
    model.Select(-1);
    prompt.Expect(testsupport::PromptKind::SystemBox, "请选择打印格式！").WithCaption("提示");
    EXPECT_FALSE(model.Confirm(prompt));
    EXPECT_EQ(model.Result(), nullptr);
}

TEST_F(PriceTagPrintTest, QrPicturesOfTraceAddressesAndTraceRecords)
{
    const reports::PriceTagEnvironment &e = env;
    TPosItemEx tag(FindPosItemByNum(101));
    // Without a ZItemCode there is no address to encode, so no picture is made and an existing
    // file is left as it is; the 5 bytes of "older" prove that below.
    EXPECT_FALSE(reports::MakePriceTagQrPicture(e, tag, 1, 200));
    std::ofstream(folder / "101.bmp") << "older";
    EXPECT_FALSE(reports::MakePriceTagQrPicture(e, tag, 1, 200));
    EXPECT_EQ(std::filesystem::file_size(folder / "101.bmp"), 5u) << "an older picture stays";

    tag.ZItemCode = "Z101";
    ASSERT_TRUE(reports::MakePriceTagQrPicture(e, tag, 1, 200));
    // The bitmap is named after the item number, and its width and height are the 200 passed in.
    const auto picture = platform::symbols::ReadBmp24(folder / "101.bmp");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 200);
    EXPECT_EQ(picture->height, 200);
    EXPECT_EQ(Decode(folder / "101.bmp"),
              "https://trace.example/invoice/trace-items?systemBookCode=4020&orderNo=Z101");
    env.testEnvironment = true;
    ASSERT_TRUE(reports::MakePriceTagQrPicture(env, tag, 1, 200));
    EXPECT_EQ(Decode(folder / "101.bmp"),
              "https://trace-test.example/invoice/trace-items?systemBookCode=4020&orderNo=Z101");

    // the trace record through the data set's "ZCODE"
    auto traced = std::make_shared<TPosItemEx>(FindPosItemByNum(102));
    traced->Recording = std::make_unique<model::TItemRecording>();
    traced->Recording->RecordingId = "R-7";
    traced->Recording->RecordingItemBar = "6901";
    TPosItemExList list = {traced};
    TFRPriceTagPrintProcess process{"4020", 5};
    reports::PriceTagDataSet set(env, process, list);
    set.First();
    EXPECT_FALSE(set.Eof());
    // The field name is case-sensitive: "zcode" is just an unknown field with an empty value and
    // writes nothing.
    EXPECT_EQ(std::get<std::string>(set.Value("zcode")), "");
    EXPECT_FALSE(std::filesystem::exists(folder / "RCode.bmp"));
    // Asking for "ZCODE" is what writes RCode.bmp. The value stays empty, so a template can place
    // the field without printing any text.
    EXPECT_EQ(std::get<std::string>(set.Value("ZCODE")), "");
    // The record's id and item barcode are joined with a comma.
    EXPECT_EQ(Decode(folder / "RCode.bmp"), "R-7,6901");
    EXPECT_EQ(std::get<std::string>(set.Value("ItemName")), "矿泉水");
    set.Next();
    EXPECT_TRUE(set.Eof());
    TPosItemExList empty;
    reports::PriceTagDataSet none(env, process, empty);
    none.First();
    // An empty list is at its end right after First, so a report loop over it has no rows.
    EXPECT_TRUE(none.Eof());

    // zint failing: logged, and the tag still prints
    platform::symbols::SetSymbolCreatorForTest([]() -> zint_symbol * { return nullptr; });
    EXPECT_FALSE(reports::MakePriceTagQrPicture(env, tag, 1, 200));
    // Counted before the print that follows, so the one entry belongs to the direct call above.
    EXPECT_EQ(log.Count("ERROR", "ZintSymbol初始化失败"), 1);
    formats.Add(5, "货架");
    reports::PriceTagPrinting printing(env);
    auto again = std::make_shared<TPosItemEx>(FindPosItemByNum(101));
    again->Copies = 1;
    EXPECT_EQ(printing.PrintPriceTagList({again}, false), 1);
    platform::symbols::SetSymbolCreatorForTest(nullptr);
}

TEST_F(PriceTagPrintTest, EachTagShowsItsOwnTraceRecordPicture)
{
    // RCode.bmp is rewritten for every tag that asks "ZCODE"; the picture after it is read
    // when it prints, so every page shows its own record.
    formats.Add(5,
                "追溯",
                "",
                "<TillReport version=\"1\"><Page width=\"80\" height=\"40\"/>"
                "<MasterData dataSet=\"frxsrdtstTag\" height=\"40\">"
                "<Text left=\"0\" top=\"0\" width=\"30\" height=\"5\">[frxsrdtstTag.\"ZCODE\"]"
                "[frxsrdtstTag.\"ItemName\"]</Text>"
                "<Picture left=\"40\" top=\"2\" width=\"30\" height=\"30\" file=\"RCode.bmp\"/>"
                "</MasterData></TillReport>");
    TPosItemExList list;
    for (const char *id : {"R-1", "R-2"}) {
        // Every tag has its own recording with a different id. RecordingItemBar stays empty, and
        // the code then holds the id alone without a comma.
        auto tag = Tag(102, 1);
        tag->Recording = std::make_unique<model::TItemRecording>();
        tag->Recording->RecordingId = id;
        list.push_back(tag);
    }
    reports::PriceTagPrinting printing(env);
    EXPECT_EQ(printing.PrintPriceTagList(list, false), 2);
    ASSERT_EQ(prepared.size(), 1u);
    // The pages are rendered from the prepared report after the whole print is over, when
    // RCode.bmp on disk holds at most the last record. A report that merely kept the file name
    // would show the same code on both pages.
    const std::vector<QImage> pages =
        reports::ReceiptPictureExport(folder.Path()).RenderPages(prepared[0], 200, false);
    ASSERT_EQ(pages.size(), 2u);
    std::vector<std::string> decoded;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::filesystem::path page = folder / ("page" + std::to_string(i) + ".png");
        ASSERT_TRUE(pages[i].save(QString::fromStdString(page.string())));
        decoded.push_back(Decode(page));
    }
    EXPECT_EQ(decoded, (std::vector<std::string>{"R-1", "R-2"}));
}

TEST_F(PriceTagPrintTest, OfflineNoTracePictureAndAFailedLookUpEndsThePrint)
{
    formats.Add(5, "货架");
    reports::PriceTagPrinting printing(env);
    state.Online = false;
    // Offline the tag still prints, without the server's number and therefore without a trace
    // picture.
    EXPECT_EQ(printing.PrintPriceTagList({Tag(101, 1)}, false), 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "101.bmp"));

    state.Online = true;
    // Makes the next matrix look-up answer with an error. The exception from the look-up leaves
    // PrintPriceTagList with the server's code and text joined as "3 : ...".
    server.PlanFault("BizJsonRPC.findPosItemMatries",
                     {fakecenter::TenantFault::Kind::ErrorWithCode, 3, "商品扩展属性读取失败"});
    try {
        printing.PrintPriceTagList({Tag(101, 1)}, false);
        ADD_FAILURE() << "no error raised";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "3 : 商品扩展属性读取失败");
    }
    // Still the one report of the offline print: the failed look-up ended the second print before
    // anything reached the printer.
    EXPECT_EQ(prepared.size(), 1u);
}

TEST_F(PriceTagPrintTest, TheChoiceDialogShowsTheListAndRefillsItAfterADelete)
{
    model::TPriceTagArray list;
    for (int i = 0; i < 30; ++i) {
        model::TPriceTag *format = list.Add();
        format->Name = "格式" + std::to_string(i);
        // The first format belongs to the head office and the others to branch 5, so both prefixes
        // and the refused deletion can be tried on one list.
        format->BranchNum = i == 0 ? 99 : 5;
    }
    reports::ChoosePriceTagModel printing(list, 5, false);
    reports::TFrmChoosePriceTag plain({}, printing, prompt, 1024);
    // Thirty formats need three columns. The last constructor argument decides the width: 1024
    // gives 736, 1366 gives 1200.
    EXPECT_EQ(plain.ListColumns(), 3);
    EXPECT_EQ(plain.size(), QSize(736, 516));
    // isHidden is asked instead of isVisible because the dialog is not shown: children of an
    // unshown window are all invisible, while isHidden tells which were hidden on purpose.
    EXPECT_TRUE(plain.findChild<QPushButton *>("btnAdd")->isHidden());
    EXPECT_EQ(plain.findChild<QRadioButton *>("rbPriceTag0")->text(), "[总部]格式0");
    EXPECT_TRUE(plain.findChild<QRadioButton *>("rbPriceTag0")->isChecked());

    reports::ChoosePriceTagModel editing(list, 5, true);
    reports::TFrmChoosePriceTag wide({}, editing, prompt, 1366);
    EXPECT_EQ(wide.width(), 1200);
    EXPECT_FALSE(wide.findChild<QPushButton *>("btnDelete")->isHidden());
    prompt.ExpectMessage("非自己门店格式，不允许删除！");
    // The selection still stands on entry 0, the head office's format, so this first deletion is
    // refused.
    wide.DeleteFormat();
    editing.Select(1);
    wide.DeleteFormat();
    EXPECT_TRUE(editing.Changed());
    EXPECT_EQ(list.Count(), 29);
    EXPECT_EQ(wide.ListColumns(), 3);
    // With entry 1 deleted the buttons are numbered anew: rbPriceTag1 now shows 格式2, and 29
    // entries end at rbPriceTag28. A leftover button from before the refill would still be found
    // under the old name.
    EXPECT_EQ(wide.findChild<QRadioButton *>("rbPriceTag1")->text(), "[门店]格式2");
    EXPECT_EQ(wide.findChild<QRadioButton *>("rbPriceTag29"), nullptr);
}

TEST_F(PriceTagPrintTest, DesigningRewritesTheOverrideFileOrStoresAndSendsTheBranchsList)
{
    std::vector<std::string> edited;
    reports::PriceTagDesignParts parts;
    // Records the text the designer was opened with and returns a fixed template, as if the user
    // had saved it.
    parts.editor = [&edited](const std::string &text) -> std::optional<std::string> {
        edited.push_back(text);
        return "<TillReport version=\"1\"/>";
    };
    parts.retailPos = [this] { return services::CoRetailPosRpcService::Create(*callers); };

    // the override file
    std::filesystem::create_directories(folder / "report");
    // The old content is no template at all, which shows that the file's text is handed to the
    // editor as it is.
    std::ofstream(folder / "report/PriceTag.fr3") << "旧模板";
    formats.Add(5, "本店");
    const std::string stored = formats.StoredText(5);
    reports::DesignPriceTagFormats(env, parts);
    EXPECT_EQ(edited, std::vector<std::string>{"旧模板"});
    EXPECT_EQ(core::ReadWholeFile(folder / "report/PriceTag.fr3"), "<TillReport version=\"1\"/>");
    EXPECT_EQ(tableOpens, 0) << "the stored formats are neither read nor written";
    EXPECT_EQ(formats.StoredText(5), stored);
    // The override file would win again in the steps below, so it is removed before the stored
    // formats are designed.
    std::filesystem::remove_all(folder / "report");

    // a head-office format designed at a store without formats of its own
    formats.Clear(5);
    formats.Add(99, "总一");
    formats.Add(99, "总二");
    chooser.Pick = 1;
    reports::DesignPriceTagFormats(env, parts);
    ASSERT_EQ(edited.size(), 2u);
    EXPECT_NE(edited[1].find("frxsrdtstTag"), std::string::npos) << "the built-in tag to start from";
    const auto saved = formats.Stored(5);
    // Both offered formats are saved for branch 5, not just the designed one. From then on the
    // store has a list of its own, and the names change from the head office's prefix to the
    // store's.
    ASSERT_EQ(saved->Count(), 2);
    EXPECT_EQ((*saved)[1]->ReportFile, "<TillReport version=\"1\"/>");
    auto mine = reports::LoadPriceTagFormats(false, env.retailParams);
    EXPECT_EQ(reports::ChoosePriceTagModel(*mine, 5, false).Names(),
              (std::vector<std::string>{"[门店]总一", "[门店]总二"}));
    // The journal shows what the server received: one save that carries the parameter's name and
    // the designed format.
    const auto sent = server.JournalOf("BranchResourceRPC.saveBranchResource");
    ASSERT_EQ(sent.size(), 1u);
    const std::string params = sent[0].Params.dump();
    EXPECT_NE(params.find("价签参数"), std::string::npos) << params;
    EXPECT_NE(params.find("总二"), std::string::npos) << params;

    // the server refuses: the text reaches the screen, the local list is saved first
    formats.Clear(5);
    // The list is stored locally before the upload, so after a refusal the two formats are in the
    // table although the error is raised.
    server.PlanFault("BranchResourceRPC.saveBranchResource",
                     {fakecenter::TenantFault::Kind::ErrorWithCode, 9, "资源保存失败"});
    try {
        reports::DesignPriceTagFormats(env, parts);
        ADD_FAILURE() << "no error raised";
    } catch (const std::exception &e) {
        EXPECT_NE(std::string(e.what()).find("资源保存失败"), std::string::npos) << e.what();
    }
    EXPECT_EQ(formats.Stored(5)->Count(), 2) << "saved before the server was asked";

    // the upload switched off
    formats.Clear(5);
    parts.uploadDesigned = false;
    reports::DesignPriceTagFormats(env, parts);
    EXPECT_EQ(formats.Stored(5)->Count(), 2);
    // Still two: the successful save and the refused one. The design with the upload switched off
    // added none.
    EXPECT_EQ(server.JournalOf("BranchResourceRPC.saveBranchResource").size(), 2u);
    EXPECT_EQ(log.Count("WARN", "UploadDesignedPriceTags=0"), 1);

    // the designer fails after the dialog changed the list (a format deleted): the list is saved
    // all the same and the designer's error reaches the screen
    formats.Clear(5);
    formats.Add(5, "本店一");
    formats.Add(5, "本店二");
    // Deletes the first own format inside the dialog. Pick 0 then chooses 本店二, and the editor
    // fails on that one.
    chooser.Before = [this](reports::ChoosePriceTagModel &model) {
        model.Select(0);
        model.Delete(prompt);
    };
    chooser.Pick = 0;
    parts.editor = [](const std::string &) -> std::optional<std::string> {
        throw std::runtime_error("设计器打开失败");
    };
    try {
        reports::DesignPriceTagFormats(env, parts);
        ADD_FAILURE() << "no error raised";
    } catch (const std::exception &e) {
        EXPECT_NE(std::string(e.what()).find("设计器打开失败"), std::string::npos) << e.what();
    }
    chooser.Before = nullptr;
    const auto kept = formats.Stored(5);
    ASSERT_TRUE(kept);
    // Two formats were stored and one was deleted in the dialog; a list of one shows that the save
    // took place although the editor threw.
    ASSERT_EQ(kept->Count(), 1) << "the dialog's list is kept";
    EXPECT_EQ((*kept)[0]->Name, "本店二");
}

TEST_F(PriceTagPrintTest, TheProgramsWiringPrintsWithTheStoredFormatsOnTheNamedPrinter)
{
    // the session of the running till: its retail parameters are the database's
    PriceTagTableSources tableSources(sources, formats.Service);
    // A second session as the program would set it up, with the database's retail parameters in
    // place of the till's. The scope below makes it current until the test ends.
    TSessionState running{host, log, tableSources, tenants};
    running.Book = state.Book;
    running.Branch = state.Branch;
    running.Clock = state.Clock;
    running.Lists = state.Lists;
    running.PosSettings = state.PosSettings;
    running.Online = false; // the host's own clients have no server here
    TScopedSession scope(running);

    platform::RecordingSpooler spooler({"办公室", "价签机"});
    shell::TPriceTagPrintingWiring wiring(folder.Path(),
                                          platform::SettingsFile::InProgramDir(folder.Path()),
                                          false,
                                          spooler,
                                          &prompt);
    // Constructing the wiring is what registers the port, so it can be fetched here without a
    // further call.
    const std::shared_ptr<IPriceTagPrinting> port = params::PriceTagPrinting();
    ASSERT_EQ(port.get(), &wiring.Printing()) << "the registered port is the report layer's";

    // a stored format whose template does not read: nothing goes to a printer
    formats.Add(5, "坏的", "", "<TillReport version=\"1\"><Bogus/></TillReport>");
    // The template is read before the printer is asked for, so a text that does not read gives 0
    // and no driver line in the log.
    EXPECT_EQ(port->PrintPriceTagList({Tag(101, 1)}, false), 0);
    EXPECT_EQ(log.Count("INFO", "打印价签"), 0);

    // the stored list replaced by a readable format: the tags go to PriceTagWinName
    formats.Clear(5);
    formats.Add(5, "货架");
    prompt.ExpectMessage("价签打印机[价签机]不可用，价签未打印！");
    port->PrintPriceTagList({Tag(101, 2)}, false);
    EXPECT_EQ(log.Count("INFO", "打印价签 驱动：价签机, 默认：办公室"), 1)
        << ::testing::PrintToString(log.Lines);
    // a system printer of that name is what the till asks for; the test machine has none
    EXPECT_NE(formats.Log().find("打印机[价签机]"), std::string::npos) << formats.Log();
    EXPECT_TRUE(prompt.AllAnswered()) << "the manager was told the tags did not print";

    // what reaches the printer: the two tags drawn on their paper
    std::vector<std::string> destinations;
    // From here on the reports go to this hook and not to a system printer, so the same print that
    // was refused above now counts its two tags.
    wiring.SetPrintHook([&](const reports::PreparedReport &tags, const std::string &printer) {
        destinations.push_back(printer);
        return reports::ReceiptPictureExport(folder.Path()).ExportPdf(tags, folder / "printed.pdf");
    });
    EXPECT_EQ(port->PrintPriceTagList({Tag(101, 2)}, false), 2);
    EXPECT_EQ(destinations, std::vector<std::string>{"价签机"});
    const std::vector<pdftext::Word> words = pdftext::Words(folder / "printed.pdf");
    // Pages are counted from 1. Both copies must carry name and price, and the empty page 3 shows
    // that there is no further page.
    for (int page = 1; page <= 2; ++page) {
        const std::string text = pdftext::PageText(words, page);
        EXPECT_NE(text.find("散装红枣"), std::string::npos) << page << ": " << text;
        EXPECT_NE(text.find("12."), std::string::npos) << page << ": " << text;
    }
    EXPECT_EQ(pdftext::PageText(words, 3), "") << pdftext::Dump(words);
}

TEST_F(PriceTagPrintTest, TheEditorSavesOnlyATemplateThatReads)
{
    const std::string start =
        "<TillReport version=\"1\"><MasterData dataSet=\"frxsrdtstTag\"><Row><Text width=\"*\">"
        "</Text></Row></MasterData></TillReport>";
    reports::PriceTagTemplateEditor editor({}, start, prompt, env);
    editor.SetText("<TillReport version=\"1\"><Bogus/></TillReport>");
    // A template that does not read gives no picture but a reason naming the element at fault, and
    // the label shows the same reason.
    EXPECT_TRUE(editor.Preview().picture.isNull());
    EXPECT_NE(editor.Preview().reason.find("Bogus"), std::string::npos) << editor.Preview().reason;
    EXPECT_NE(editor.findChild<QLabel *>("lblPreview")->text().toStdString().find("Bogus"),
              std::string::npos);
    prompt.Expect(testsupport::PromptKind::Message);
    // Save refuses while the text does not read: the user sees the preview's reason and Saved
    // stays empty, so the caller gets no template.
    editor.Save();
    EXPECT_FALSE(editor.Saved());
    EXPECT_EQ(prompt.Shown().back().text, editor.Preview().reason);

    // the preview draws the first sample tag as it prints: the built-in 80 x 40 mm tag
    editor.SetText(reports::ResourceText(":/reports/pricetags/PriceTag.xml"));
    const QImage tag = editor.Preview().picture;
    ASSERT_FALSE(tag.isNull()) << editor.Preview().reason;
    EXPECT_EQ(tag.width(), reports::ReceiptPictureExport::PixelsOf(80, 120));
    EXPECT_EQ(tag.height(), reports::ReceiptPictureExport::PixelsOf(40, 120));
    // Counts pixels darker than middle grey, so a blank picture of the right size does not pass.
    int dark = 0;
    for (int y = 0; y < tag.height(); ++y)
        for (int x = 0; x < tag.width(); ++x)
            dark += qGray(tag.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 500);
    EXPECT_FALSE(editor.findChild<QLabel *>("lblPreview")->pixmap().isNull());
    const TPosItemExList samples = reports::PriceTagSampleItems();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(TFRPriceTagPrintProcess("4020", 5).GetVariableValue("ItemBarcode", *samples[0]),
              "6901234567892");

    editor.SetText(start);
    // InsertField writes at the cursor, so the cursor is moved to the end to make the place
    // predictable. The field then stands after the closing tag, and the next SetText replaces that
    // text with a readable one.
    editor.findChild<QPlainTextEdit *>("memTemplate")->moveCursor(QTextCursor::End);
    editor.InsertField("ItemName");
    EXPECT_TRUE(editor.findChild<QPlainTextEdit *>("memTemplate")
                    ->toPlainText()
                    .endsWith(QString::fromUtf8("[frxsrdtstTag.\"ItemName\"]")));
    editor.SetText("<TillReport version=\"1\"><MasterData dataSet=\"frxsrdtstTag\"><Row><Text "
                   "width=\"*\">[frxsrdtstTag.\"ItemName\"]</Text></Row></MasterData></TillReport>");
    editor.Save();
    ASSERT_TRUE(editor.Saved());
    EXPECT_NE(editor.Saved()->find("[frxsrdtstTag.\"ItemName\"]"), std::string::npos);
    // A text already in the till's own format comes back unchanged; the stored-document test
    // covers the one that is converted.
    EXPECT_EQ(reports::PriceTagEditorText(start), start);
}

} // namespace
} // namespace params::testing
