// The kinds' record lists and the report-format manager on the real local report service: the
// report sets are stored as tenant resources on the embedded database, the receipt logo comes
// from a file server on loopback, the file dialogs and boxes are scripted, and the pinned
// branch format is printed by the receipt's template lookup.
#include "ReportTestSupport.h"
#include "RetailTest.h"
#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "core/Gbk.h"
#include "fakecenter/FakeCenter.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/LocalReportService.h"
#include "localdb/retail/RetailParamReaders.h"
#include "localdb/retail/RetailReportFBDao.h"
#include "model/runtime/CloneOf.h"
#include "paramdocs/docs/ReportXMLSerializable.h"
#include "reports/formats/ReportFormatManagerModel.h"
#include "reports/formats/ReportFormatViews.h"
#include "reports/formats/ReportFormats.h"
#include "reports/templates/ReportLists.h"
#include "support/DeviceFakes.h"
#include "UiTestApp.h"
#include "ui/TouchDialog.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <atomic>

namespace {

using testsupport::PromptKind;

// Storage and cache key of the receipt kind, which is also the only kind in these tests whose
// reading touches the logo file.
constexpr const char *kReceipt = "POS单据报表";
// The manager shows this kind as 交班单, so tests store under this name and choose the category by
// the other.
constexpr const char *kShift = "零售交班报表";
// Not a real picture: the tests compare the bytes of the downloaded file and never decode them.
const std::string kLogoBytes = "BM-logo-bytes";

// Joins the database fixture with the printing fixture, so that a record stored in the embedded
// database can be followed through cache, manager and printed line. Each test stores its own sets
// first; the service, the logo server and the scripted dialogs are shared through the members
// below.
class ReportFormatsDbTest : public retailtest::RetailTest, public reporttest::PrintingFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, since the service built below works on its database pool.
        RetailTest::SetUp();
        document = localdb::NewReportListDocument();
        // Runs at each ask, so a test can set or clear failure midway. Every successful ask builds
        // a new service over the same pool and document; whatever survives between asks therefore
        // sits in the cache or the database.
        env.reportService = [this] {
            // Counted before the throw, so failed asks are included.
            ++serviceAsks;
            if (failure)
                throw core::Exception(*failure);
            return std::static_pointer_cast<services::IReportService>(
                std::make_shared<localdb::TLocalReportService>(pool.get(), document));
        };
        center.Get("/logo.bmp", [this](const httplib::Request &, httplib::Response &res) {
            ++logoFetches;
            res.set_content(kLogoBytes, "image/bmp");
        });
        // Counts the request before refusing it, which lets a test tell a failed download from one
        // never tried.
        center.Get("/gone.bmp", [this](const httplib::Request &, httplib::Response &res) {
            ++logoFetches;
            res.status = 404;
        });
        // Started once both routes are in place; BaseUrl() is used by the tests only after this.
        center.Start();
    }
    void TearDown() override
    {
        // Stopped before the base tears down, because the handlers capture this fixture and must
        // not run while it is being dismantled.
        center.Stop();
        RetailTest::TearDown();
    }

    // The constructor's defaults let a set be written briefly: {"乙"} is a plain record, {"八店",
    // false, "", "8"} one restricted to branch 8.
    struct Spec
    {
        Spec(std::string name_, bool default_ = false, std::string qrCode_ = {}, std::string branches_ = {})
            : name(std::move(name_))
            , isDefault(default_)
            , qrCode(std::move(qrCode_))
            , branches(std::move(branches_))
        {}
        std::string name;
        bool isDefault;
        std::string qrCode;
        std::string branches;
    };
    //! The tenant's report set of a kind; every record prints one line, its own name.
    void StoreSet(const std::string &kind, const std::vector<Spec> &specs)
    {
        model::TReportArray set;
        for (const Spec &spec : specs) {
            model::TReport *record = set.Add();
            record->ReportName = spec.name;
            record->ReportDefault = spec.isDefault;
            // The template prints the record's own name, so the printed line tells which record
            // was chosen.
            record->ReportFile = reporttest::OneLineTemplate(spec.name);
            // Carries the picture address from which the receipt logo is downloaded.
            record->ReportQRCode = spec.qrCode;
            // Empty leaves the record open to every branch; "8" keeps it out of branch 7's list.
            record->ReportBranchs = spec.branches;
            record->ReportPrintMode = "按文本方式打印";
        }
        model::TBookResource resource;
        resource.BookCode = "1001";
        resource.BookResourceName = kind;
        // Written with the document object that the service also reads with, so both sides agree
        // on the format.
        resource.BookResourceParam = document->Write(set);
        // Storing a kind again replaces its set but leaves the cache alone; a test that wants the
        // new records read must drop the cached list itself.
        localdb::TBookResourceFBDao(Session(), "Firebird").SaveOrUpdate(resource);
    }
    // Reads the database directly, past the cache and the manager, and marks defaults with a star:
    // a default 甲 followed by 乙 gives {"甲*", "乙"}. A kind with no stored resource gives an empty
    // list.
    std::vector<std::string> StoredNames(const std::string &kind)
    {
        auto resource = localdb::TBookResourceFBDao(Session(), "Firebird").Read("1001", kind);
        std::vector<std::string> names;
        if (!resource)
            return names;
        auto set = document->Read(resource->BookResourceParam);
        for (int i = 0; i < set->Count(); ++i)
            names.push_back(set->GetItems(i)->ReportName + (set->GetItems(i)->ReportDefault ? "*" : ""));
        return names;
    }
    std::string Url(const std::string &path) const { return center.BaseUrl() + path; }
    // The placeholder separates a missing file from an existing empty one.
    std::string Logo() const { return core::ReadWholeFile(folder / "BLOGO.bmp").value_or("<none>"); }

    //! The first line the receipt kind prints now.
    std::string PrintedReceiptLine()
    {
        dispatch.brands = {"COM1"};
        // Clears earlier prints so that calls[0] below belongs to this one.
        dispatch.calls.clear();
        reporttest::TestReceiptForm form;
        reports::KindPrintRequest request;
        request.kind = kReceipt;
        request.printerName = "COM1";
        // The order of the tests matters: calls[0] is touched only after the list is known not to
        // be empty.
        if (!reports::PrintKindReport(form, request) || dispatch.calls.empty() || dispatch.calls[0].lines.empty())
            return "<nothing printed>";
        // Printer text is GBK, while the expected names in this file are UTF-8.
        std::string line = core::GbkToUtf8(dispatch.calls[0].lines[0]);
        // Drops the padding at the end of the line, which would spoil an exact comparison.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        return line;
    }

    reports::ReportFormatManagerModel Manager()
    {
        // editor is looked up when a dialog would open, not when the manager is made, so one
        // manager can go through several scripted dialogs. With no editor set, the dialog counts
        // as cancelled.
        return reports::ReportFormatManagerModel(prompt, folder.Path(), [this](reports::ReportFormatEditModel &edit) {
            return editor ? editor(edit) : false;
        });
    }

    std::shared_ptr<localdb::IReportSetDocument> document;
    // When set, asking for the service throws this text; reset() brings the service back.
    std::optional<std::string> failure;
    int serviceAsks = 0;
    fakecenter::FakeCenter center;
    // Atomic because the server's handlers raise it on their own threads while the test reads it.
    std::atomic<int> logoFetches{0};
    // Stands in for the edit dialog and returns whether it was closed by saving.
    std::function<bool(reports::ReportFormatEditModel &)> editor;
};

// --- record lists ------------------------------------------------------------------------------

TEST_F(ReportFormatsDbTest, ThePrintListCachesEveryScopeUnderAllUntilTheNewPrintCheckIsOn)
{
    StoreSet(kReceipt, {{"本店", true, Url("/logo.bmp")}, {"八店", false, "", "8"}});
    // A marker with known content: any refresh of the logo would replace or remove it.
    WriteFile("BLOGO.bmp", "old logo");

    const auto all = reports::GetCachePrintReportList(kReceipt);
    ASSERT_TRUE(all);
    // The list of all scopes has its own key, the kind followed by ALL, and the plain key stays
    // empty until the branch's records are read.
    EXPECT_NE(host.GetCache("POS单据报表ALL"), nullptr);
    EXPECT_EQ(host.GetCache(kReceipt), nullptr);
    EXPECT_EQ(Logo(), "old logo") << "the list of every scope never touches the logo";
    EXPECT_EQ(logoFetches, 0);
    // Comparing addresses, not contents, shows that the second call returns the cached object.
    EXPECT_EQ(reports::GetCachePrintReportList(kReceipt).get(), all.get());
    EXPECT_EQ(reports::GetCacheAllReportList(kReceipt).get(), all.get());

    // the downloaded sales templates switch the new print on: the branch's records answer
    model::TRetailReportArray downloaded;
    // A single downloaded record is enough to turn the check on, and its name differs from both
    // stored ones, so the source of the next answer is plain.
    model::TRetailReport *sales = downloaded.Add();
    sales->ReportId = "R1";
    sales->ReportName = "新小票";
    sales->ReportType = "SALES";
    sales->FileType = "fr3";
    sales->ReportDefault = true;
    // Goes to the database through a service made here, so neither serviceAsks nor the cached ALL
    // list is affected.
    localdb::TLocalReportService(pool.get(), document).SynchRetailReports("1001", kReceipt, &downloaded, 7, "md5");
    const auto printed = reports::GetCachePrintReportList(kReceipt);
    ASSERT_TRUE(printed);
    ASSERT_EQ(printed->Count(), 1);
    EXPECT_EQ(printed->GetItems(0)->ReportName, "新小票");
    EXPECT_EQ(printed.get(), reports::GetCacheReportList(kReceipt).get()) << "cached under the kind";
    EXPECT_EQ(Logo(), "<none>") << "a fresh read of the receipt kind whose first record names no picture";
    EXPECT_EQ(logoFetches, 0);

    // With one record the last is also the first; a null list and an empty one both give null.
    EXPECT_EQ(reports::GetLastReport(printed.get()), printed->GetItems(0));
    EXPECT_EQ(reports::GetLastReport(nullptr), nullptr);
    model::TReportArray none;
    EXPECT_EQ(reports::GetLastReport(&none), nullptr);
}

TEST_F(ReportFormatsDbTest, TheReceiptLogoIsFetchedOnceWhenTheReceiptRecordsAreReadAnew)
{
    StoreSet(kReceipt, {{"本店", true, Url("/logo.bmp")}});
    // The shift record names a picture too, so an untouched logo in the next step is due to the
    // kind and not to a missing address.
    StoreSet(kShift, {{"交班", true, Url("/logo.bmp")}});
    WriteFile("BLOGO.bmp", "old logo");

    ASSERT_TRUE(reports::GetCacheReportList(kShift));
    EXPECT_EQ(Logo(), "old logo") << "another kind";
    ASSERT_TRUE(reports::GetCacheReportList(kReceipt));
    EXPECT_EQ(Logo(), kLogoBytes);
    EXPECT_EQ(logoFetches, 1);
    ASSERT_TRUE(reports::GetCacheReportList(kReceipt));
    EXPECT_EQ(logoFetches, 1) << "from the cache: nothing fetched";

    // a failing picture address leaves no logo, and the records are still served
    StoreSet(kReceipt, {{"本店", true, Url("/gone.bmp")}});
    // StoreSet does not clear the cache; without this the old list would be returned and the
    // failing address never tried.
    host.RemoveCache(kReceipt);
    // Must exist before the read whose log entry it is to catch.
    testsupport::LogCapture log;
    const auto list = reports::GetCacheReportList(kReceipt);
    ASSERT_TRUE(list);
    // The count runs on from the first half of the test: one successful fetch plus this failed
    // one.
    EXPECT_EQ(logoFetches, 2);
    // The logo from the earlier successful fetch is gone as well, so a stale picture is not
    // printed.
    EXPECT_EQ(Logo(), "<none>");
    EXPECT_TRUE(log.Contains("UrlToFile商品图片[" + Url("/gone.bmp") + "]读取错误"));
}

TEST_F(ReportFormatsDbTest, SavingAListStoresItAndTheNextReadAsksTheServiceAgain)
{
    StoreSet(kShift, {{"交班", true}});
    const auto read = reports::GetCacheReportList(kShift);
    ASSERT_TRUE(read);
    // Taken after the first read, so the comparison below measures only the save and the read that
    // follows it.
    const int asks = serviceAsks;
    // Edits a copy, because the list just read is shared with the cache.
    auto edited = model::CloneOf(*read);
    model::TReport *added = edited->Add();
    added->ReportName = "流";
    // The template goes into the record's stream while ReportFile is left unset; saving has to
    // move it across.
    added->GetReportContext()->Write(reporttest::OneLineTemplate("从流来"));
    ASSERT_TRUE(reports::SaveReportList(*edited, kShift));
    EXPECT_EQ(edited->GetItems(1)->ReportFile, reporttest::OneLineTemplate("从流来")) << "the stream's text";
    // Saving drops the cached list instead of updating it, which forces the next reader back to
    // the service.
    EXPECT_EQ(host.GetCache(kShift), nullptr);
    const auto again = reports::GetCacheReportList(kShift);
    ASSERT_TRUE(again);
    // More than asks + 1 means at least two further asks, one to store and one to read.
    EXPECT_GT(serviceAsks, asks + 1) << "stored, then read anew";
    ASSERT_EQ(again->Count(), 2);
    EXPECT_EQ(again->GetItems(1)->ReportFile, reporttest::OneLineTemplate("从流来"));

    // a failing service: its text as a tip, nothing cached, the next call asks again
    failure = "远程服务连接失败";
    // The list read just before is still cached and would hide the failure.
    host.RemoveCache(kShift);
    prompt.Expect(PromptKind::Tip, "远程服务连接失败");
    EXPECT_FALSE(reports::GetCacheReportList(kShift));
    EXPECT_EQ(host.GetCache(kShift), nullptr);
    // The same tip is expected for every call: a failure is not remembered, so each caller asks
    // and is told again.
    prompt.Expect(PromptKind::Tip, "远程服务连接失败");
    EXPECT_FALSE(reports::GetCachePrintReportList(kShift));
    prompt.Expect(PromptKind::Tip, "远程服务连接失败");
    EXPECT_FALSE(reports::SaveReportList(*edited, kShift));
    failure.reset();
    // Succeeds without clearing the cache first, since the failed reads left nothing behind in it.
    EXPECT_TRUE(reports::GetCacheReportList(kShift));
}

TEST_F(ReportFormatsDbTest, ExportsAlwaysAppendTheirExtensionAndAFailedWriteLeavesNoFile)
{
    StoreSet(kShift, {{"交班", true}, {"备用"}});
    auto manager = Manager();
    manager.ChooseCategory("交班单");
    ASSERT_EQ(manager.RecordCount(), 2);

    // The answer already ends in .fr3, and the extension is still added: the file written is
    // a.fr3.fr3, and a.fr3 must not appear.
    const std::string a = (folder / "a.fr3").string();
    prompt.Expect(PromptKind::SaveFile, "交班").WithCaption("(*.fr3)|*.fr3").Answer(a);
    prompt.Expect(PromptKind::SystemBox, "数据导出成功！").WithCaption("导出提示");
    EXPECT_TRUE(manager.ExportRecord(0));
    EXPECT_EQ(core::ReadWholeFile(a + ".fr3").value_or(""), reporttest::OneLineTemplate("交班"));
    EXPECT_FALSE(std::filesystem::exists(a));

    const std::string b = (folder / "b.xml").string();
    // The list export proposes the kind's full name, whereas a single record is proposed under its
    // own name.
    prompt.Expect(PromptKind::SaveFile, kShift).WithCaption("(*.xml)|*.xml").Answer(b);
    prompt.Expect(PromptKind::SystemBox, "数据导出成功！").WithCaption("导出提示");
    EXPECT_TRUE(manager.ExportList());
    const auto written = core::ReadWholeFile(b + ".xml");
    ASSERT_TRUE(written);
    // Reads the file back to show that both records were written, not just the selected one.
    EXPECT_EQ(paramdocs::TReportXMLSerializable::Deserialize(*written)->Count(), 2);

    // The folder "missing" does not exist, so the file cannot be created.
    const std::string blocked = (folder / "missing" / "c").string();
    prompt.Expect(PromptKind::SaveFile).Answer(blocked);
    prompt.Expect(PromptKind::SystemBox).WithCaption("导出错误");
    EXPECT_FALSE(reports::ExportReportFile(prompt, "text", "c"));
    const std::vector<std::string> boxes = prompt.Texts(PromptKind::SystemBox);
    ASSERT_FALSE(boxes.empty());
    // rfind with position 0 is a prefix test. The text between the brackets comes from the failed
    // write and is not compared.
    EXPECT_EQ(boxes.back().rfind("数据导出失败:[", 0), 0u) << boxes.back();
    EXPECT_EQ(boxes.back().substr(boxes.back().size() - 2), "]!");
    EXPECT_FALSE(std::filesystem::exists(blocked + ".fr3"));

    // a cancelled dialog writes nothing and shows nothing
    prompt.Expect(PromptKind::SaveFile).Cancel();
    // No box is scripted for this call, as a cancelled dialog must not be followed by one.
    EXPECT_FALSE(manager.ExportRecord(1));
}

// --- the manager ---------------------------------------------------------------------------------

TEST_F(ReportFormatsDbTest, TheCategoriesStandForTheirKindsBothWays)
{
    // Category shown on the left, kind on the right, in the order of the manager's list. Some
    // pairs, such as 换卡报表, are the same on both sides.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"销售单", "POS单据报表"},       {"卡储值", "电子钱包存款报表"},   {"卡消费", "电子钱包消费报表"},
        {"积分兑换", "积分兑换报表"},    {"标签", "POS商品标签格式"},      {"交班单", "零售交班报表"},
        {"交班汇总单", "营业日统计报表"}, {"换卡报表", "换卡报表"},         {"其他收支", "其他收支报表"},
        {"盘点单", "POS盘点单报表"},     {"报损单", "POS报损单报表"},      {"调出单", "调出单报表"},
        {"批发销售单", "批发销售单报表"}, {"加工入库单报表", "加工入库单报表"}, {"会员续费", "优享会员续卡报表"},
        {"会员退款", "优享会员退款报表"}, {"在线订单", "OMS订单"},
    };
    auto manager = Manager();
    manager.Enter();
    // Checked with ASSERT because the loop indexes Categories() by the table's length.
    ASSERT_EQ(manager.Categories().size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(manager.Categories()[i], table[i].first);
        EXPECT_EQ(reports::DisplayToReportKind(table[i].first), table[i].second);
        EXPECT_EQ(reports::ReportKindToDisplay(table[i].second), table[i].first);
    }
    // Names outside the table pass through unchanged in both directions, whether they are real
    // kinds or not.
    for (const char *self : {"优享会员发卡报表", "POS客户订单报表", "别的"}) {
        EXPECT_EQ(reports::ReportKindToDisplay(self), self);
        EXPECT_EQ(reports::DisplayToReportKind(self), self);
    }

    // a kind without records: one empty row, no branch-format action
    manager.ChooseCategory("卡储值");
    // The blank row belongs to the grid only; there is no record behind it.
    ASSERT_EQ(manager.Rows().size(), 1u);
    EXPECT_EQ(manager.Rows()[0].name, "");
    EXPECT_FALSE(manager.SetReportVisible());
    // An empty choice is accepted and clears the kind.
    manager.ChooseCategory("");
    EXPECT_EQ(manager.Kind(), "");
}

TEST_F(ReportFormatsDbTest, TheEditDialogChecksNameTemplateAndSizeAndANewDefaultClearsTheOthers)
{
    StoreSet(kShift, {{"甲", true}, {"乙"}});
    auto manager = Manager();
    manager.ChooseCategory("交班单");
    ASSERT_EQ(manager.RecordCount(), 2);
    const auto rows = manager.Rows();
    EXPECT_EQ(rows[0].isDefault, "是");
    EXPECT_EQ(rows[1].isDefault, "否");

    struct Case
    {
        const char *what;
        std::string name;
        std::size_t templateBytes; // 0 leaves the template empty
        std::optional<std::string> refusal;
    };
    // Named because the test also compares against it to pick the expected caption and focus.
    const std::string big = "报表格式大小不能超过1M！";
    // One record is refused for each check and the last one is saved. The name " 甲 " shows that
    // blanks around it are ignored when looking for duplicates, and the two size cases show that
    // the limit itself is still allowed.
    const std::vector<Case> cases = {
        {"blank name", "  ", 10, "报表名称不能为空！"},
        {"no template", "丙", 0, "请设计或导入报表格式"},
        {"another record's name", " 甲 ", 10, "报表名称不能重复！"},
        {"one byte over the limit", "丙", reports::kMaxTemplateBytes + 1, big},
        {"exactly the limit", "丙", reports::kMaxTemplateBytes, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fr3 = (folder / "new.fr3").string();
        // Written in every case, but with 0 bytes the dialog below skips the import and the
        // template stays empty.
        core::WriteFileAtomically(fr3, std::string(c.templateBytes, 'x'));
        // Runs inside manager.Add(), within the same turn of the loop, so capturing the case and
        // the path by reference is sound.
        editor = [&](reports::ReportFormatEditModel &edit) {
            EXPECT_TRUE(edit.IsNew());
            EXPECT_TRUE(edit.TipsVisible());
            EXPECT_EQ(edit.KindDisplay(), "交班单");
            if (c.templateBytes > 0) {
                // Import asks for the file first and for confirmation second; the answers are
                // scripted in that order.
                prompt.Expect(PromptKind::OpenFile).WithCaption("(*.fr3)|*.fr3").Answer(fr3);
                prompt.ExpectConfirm("当前报表类别[交班单],导入文件名[new.fr3],请确认!").Answer(true);
                EXPECT_TRUE(edit.Import());
                // The hint disappears as soon as a template is present, before anything is saved.
                EXPECT_FALSE(edit.TipsVisible());
            }
            edit.name = c.name;
            edit.printMode = "按图片方式打印";
            // Only the size refusal is expected under the caption 提示.
            if (c.refusal)
                prompt.Expect(PromptKind::SystemBox, *c.refusal).WithCaption(*c.refusal == big ? "提示" : "");
            const bool saved = edit.Save();
            EXPECT_EQ(saved, !c.refusal);
            // The two name refusals put the focus back in the name field; a missing or oversized
            // template is no matter of that field, so nothing is expected there.
            if (c.refusal && *c.refusal != big && *c.refusal != "请设计或导入报表格式") {
                EXPECT_EQ(edit.Focus(), "edtReportName");
            }
            return saved;
        };
        EXPECT_EQ(manager.Add(), !c.refusal);
        // An expected box that never appeared would stay unanswered and be caught here, in its own
        // case.
        EXPECT_TRUE(prompt.AllAnswered());
    }
    // The four refused cases left no trace: only the record of exactly the permitted size was
    // added.
    EXPECT_EQ(StoredNames(kShift), (std::vector<std::string>{"甲*", "乙", "丙"}));
    ASSERT_EQ(manager.RecordCount(), 3) << "the grid shows the stored list";
    EXPECT_EQ(manager.Rows()[2].printMode, "按图片方式打印");

    // renaming a record to its own name is allowed; making it the default clears the others
    editor = [&](reports::ReportFormatEditModel &edit) {
        EXPECT_FALSE(edit.IsNew());
        EXPECT_FALSE(edit.TipsVisible());
        EXPECT_EQ(edit.name, "乙");
        // 甲 held the mark until now; the stored names below show it moved, since a kind keeps one
        // default.
        edit.isDefault = true;
        edit.memo = "新说明";
        return edit.Save();
    };
    ASSERT_TRUE(manager.Edit(1));
    EXPECT_EQ(StoredNames(kShift), (std::vector<std::string>{"甲", "乙*", "丙"}));
    EXPECT_EQ(manager.Rows()[1].memo, "新说明");
    EXPECT_EQ(manager.Rows()[0].isDefault, "否");

    // the design button: no designer, nothing changes; removing the template brings the hint back
    editor = [&](reports::ReportFormatEditModel &edit) {
        prompt.ExpectMessage("报表设计器不可用");
        edit.Design();
        // Opening the unavailable designer leaves the template as it was.
        EXPECT_EQ(edit.Record().ReportFile, reporttest::OneLineTemplate("甲"));
        // Removes the template from the dialog's working copy only. As the dialog is then left
        // without saving, both the stored list and the manager's list keep it.
        edit.DeleteTemplate();
        EXPECT_TRUE(edit.TipsVisible());
        return false;
    };
    EXPECT_FALSE(manager.Edit(0));
    EXPECT_EQ(StoredNames(kShift), (std::vector<std::string>{"甲", "乙*", "丙"}));
    EXPECT_EQ(manager.List()->GetItems(0)->ReportFile, reporttest::OneLineTemplate("甲"));

    // delete asks first, Cancel keeps the record
    prompt.ExpectConfirm("确定要删除选中的记录么？").Answer(false);
    EXPECT_FALSE(manager.Delete(2));
    prompt.ExpectConfirm("确定要删除选中的记录么？").Answer(true);
    // Row 2 is 丙, the record added above, so the list returns to its first two.
    EXPECT_TRUE(manager.Delete(2));
    EXPECT_EQ(StoredNames(kShift), (std::vector<std::string>{"甲", "乙*"}));
    EXPECT_EQ(manager.RecordCount(), 2);
}

TEST_F(ReportFormatsDbTest, AnImportedListReplacesTheKindsRecordsAndABadFileStoresNothing)
{
    StoreSet(kShift, {{"甲", true}, {"乙"}});
    auto manager = Manager();
    manager.ChooseCategory("交班单");

    const std::string good = (folder / "list.xml").string();
    // Carries its own default, so the result shows that the imported list replaces the old one
    // entirely, default mark included, and is not merged with it.
    core::WriteFileAtomically(good, paramdocs::TReportXMLSerializable::Serialize(*reporttest::MakeRecords(
                                        {{"导一", false}, {"导二", true}})));
    prompt.Expect(PromptKind::OpenFile).WithCaption("(*.xml)|*.xml").Answer(good);
    prompt.ExpectConfirm("当前报表类别[交班单],导入文件名[list.xml],请确认!").Answer(true);
    prompt.Expect(PromptKind::SystemBox, "数据导入成功！").WithCaption("导入提示");
    EXPECT_TRUE(manager.ImportList());
    // Read from the database, which shows that the import is stored at once and not just
    // displayed.
    EXPECT_EQ(StoredNames(kShift), (std::vector<std::string>{"导一", "导二*"}));
    ASSERT_EQ(manager.RecordCount(), 2);
    EXPECT_EQ(manager.Rows()[0].name, "导一");

    struct Bad
    {
        const char *what;
        std::string bytes;
    };
    // The third text is well formed: its blanks alone fill the limit and the tags push it over, so
    // size is the reason it is refused. The second parses as XML but holds an element that is not
    // a report.
    const std::vector<Bad> bad = {
        {"not XML", "<报表列表><报表>"},
        {"another element in the list", "<报表列表><别的/></报表列表>"},
        {"over 16 MB", "<报表列表>" + std::string(reports::kMaxImportBytes, ' ') + "</报表列表>"},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.what);
        const std::string file = (folder / "bad.xml").string();
        core::WriteFileAtomically(file, b.bytes);
        prompt.Expect(PromptKind::OpenFile).Answer(file);
        prompt.ExpectConfirm("当前报表类别[交班单],导入文件名[bad.xml],请确认!").Answer(true);
        prompt.Expect(PromptKind::SystemBox).WithCaption("导入错误");
        EXPECT_FALSE(manager.ImportList());
        // Earlier boxes stay in the history, so the latest one is the one this file caused.
        const std::string shown = prompt.Texts(PromptKind::SystemBox).back();
        EXPECT_EQ(shown.rfind("XML解析错误,请检查导入文件的格式是否正确！[", 0), 0u) << shown;
        // Checked after each file: a refused import leaves the previous good list in place.
        EXPECT_EQ(StoredNames(kShift), (std::vector<std::string>{"导一", "导二*"}));
    }

    // the confirm's Cancel reads nothing
    prompt.Expect(PromptKind::OpenFile).Answer(good);
    // A valid file is used here, so the refusal can only come from the Cancel answer.
    prompt.ExpectConfirm("当前报表类别[交班单],导入文件名[list.xml],请确认!").Answer(false);
    EXPECT_FALSE(manager.ImportList());
}

TEST_F(ReportFormatsDbTest, TheBranchFormatIsPinnedInTheOverrideFileAndPrintsUntilItIsRemoved)
{
    // The default stands second, so that picking the first row below pins a template that would
    // not be printed otherwise.
    StoreSet(kReceipt, {{"乙"}, {"甲", true}, {"八店", false, "", "8"}});
    chooser.answer = 1; // the cashier takes the preselected default
    EXPECT_EQ(PrintedReceiptLine(), "甲") << "the stored default";
    // Index 1 is 甲: the chooser opens on the default and not on the first record.
    EXPECT_EQ(chooser.preselected, 1);

    auto manager = Manager();
    manager.ChooseCategory("销售单");
    ASSERT_TRUE(manager.SetReportVisible());
    EXPECT_EQ(manager.SetReportCaption(), "设为门店格式");
    // The record limited to branch 8 is left out, which makes three stored records two rows.
    ASSERT_EQ(manager.RecordCount(), 2) << "every record of the kind that applies to the branch";
    EXPECT_FALSE(manager.SetBranchFormat(-1)) << "no row, no file: nothing";
    EXPECT_FALSE(std::filesystem::exists(manager.BranchFormatPath()));

    prompt.Expect(PromptKind::SystemBox, "设置门店格式成功！").WithCaption("导出提示");
    // Row 0 is 乙. Its template is written to a file, and from then on the presence of that file
    // decides what the receipt prints.
    ASSERT_TRUE(manager.SetBranchFormat(0));
    EXPECT_EQ(core::ReadWholeFile(folder / "report" / "PosOrder.fr3").value_or(""), reporttest::OneLineTemplate("乙"));
    EXPECT_EQ(manager.SetReportCaption(), "取消门店格式");
    // Rows are fetched again after pinning, since the red mark depends on the file.
    const auto rows = manager.Rows();
    EXPECT_TRUE(rows[0].red);
    EXPECT_FALSE(rows[1].red);
    // Remembered so that the next print can be shown to ask nothing.
    const int choices = chooser.shown;
    EXPECT_EQ(PrintedReceiptLine(), "乙") << "the receipt prints the pinned template from the file";
    EXPECT_EQ(chooser.shown, choices) << "no choice with a branch format";

    // with the file present, the action removes it whatever row is selected
    EXPECT_TRUE(manager.SetBranchFormat(1));
    EXPECT_FALSE(std::filesystem::exists(manager.BranchFormatPath()));
    EXPECT_EQ(manager.SetReportCaption(), "设为门店格式");
    EXPECT_FALSE(manager.Rows()[0].red);
    EXPECT_EQ(PrintedReceiptLine(), "甲") << "the stored default again";

    // a folder that cannot be made: the failure box, no file
    std::filesystem::remove_all(folder / "report");
    core::WriteFileAtomically(folder / "report", "a file where the folder should be");
    prompt.Expect(PromptKind::SystemBox).WithCaption("设置错误");
    EXPECT_FALSE(manager.SetBranchFormat(0));
    // The caption and this prefix are fixed, while the reason after the bracket depends on the
    // system.
    EXPECT_EQ(prompt.Texts(PromptKind::SystemBox).back().rfind("设置门店格式失败:[", 0), 0u);
}

TEST_F(ReportFormatsDbTest, TheManagerWindowShowsTheCategoriesTheGridAndThePinnedRowInRed)
{
    // Qt needs an application object before the first widget is created.
    uitest::EnsureApp();
    StoreSet(kReceipt, {{"甲", true}, {"乙"}});
    // The checks sit in a callback; without this flag the test would pass even if the callback
    // were never called.
    bool ran = false;
    reports::ShowPOSReportManage({}, [&](reports::TFrmPOSReportManage &window) {
        // Set first, because a failed ASSERT inside the callback returns from the callback alone.
        ran = true;
        window.show();
        QApplication::processEvents();
        EXPECT_EQ(ui::S(window.windowTitle()), "报表设计");
        ASSERT_EQ(window.Categories()->count(), 17);
        EXPECT_EQ(ui::S(window.Categories()->item(16)->text()), "在线订单");
        auto *setReport = window.findChild<QPushButton *>("actSetReport");
        ASSERT_NE(setReport, nullptr);
        // No category is chosen yet, so there is nothing to pin. Choosing the receipt category
        // below reveals the button.
        EXPECT_TRUE(setReport->isHidden());
        // Row 0 is 销售单, the category of the receipt kind stored above.
        window.Categories()->setCurrentRow(0);
        ASSERT_EQ(window.Grid()->rowCount(), 2);
        EXPECT_EQ(ui::S(window.Grid()->horizontalHeaderItem(1)->text()), "格式名称");
        EXPECT_EQ(ui::S(window.Grid()->item(0, 2)->text()), "是");
        EXPECT_FALSE(setReport->isHidden());
        // Selects 乙, the record that is not the default, so the red colour cannot be confused with
        // the default mark.
        window.Grid()->setCurrentCell(1, 1);
        prompt.Expect(PromptKind::SystemBox, "设置门店格式成功！");
        setReport->click();
        EXPECT_EQ(ui::S(setReport->text()), "取消门店格式");
        EXPECT_EQ(window.Grid()->item(1, 1)->foreground().color(), QColor(Qt::red));
        EXPECT_EQ(window.Grid()->item(0, 1)->foreground().color(), QColor(Qt::black));
        // F12 closes the window, which also lets ShowPOSReportManage return.
        QTest::keyClick(&window, Qt::Key_F12);
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_TRUE(ran);

    // the edit dialog: the fields of the record, the hint for a new one, F2's checks
    reports::ReportFormatEditModel edit(prompt, kShift, nullptr);
    reports::TFrmReportManage dialog({}, edit);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(ui::S(dialog.windowTitle()), "设计报表");
    // The model was given the kind, and the field shows its category name.
    EXPECT_EQ(ui::S(dialog.findChild<QLineEdit *>("edtReportType")->text()), "交班单");
    EXPECT_TRUE(dialog.findChild<QLineEdit *>("edtReportType")->isReadOnly());
    EXPECT_TRUE(dialog.findChild<QLabel *>("lblTips")->isVisible());
    auto *mode = dialog.findChild<QComboBox *>("cbbPrintMode");
    ASSERT_EQ(mode->count(), 2);
    EXPECT_EQ(ui::S(mode->itemText(1)), "按图片方式打印");
    // The name is checked before the template: both are missing here, and only the name is
    // reported.
    prompt.Expect(PromptKind::SystemBox, "报表名称不能为空！");
    QTest::keyClick(&dialog, Qt::Key_F2);
    EXPECT_TRUE(dialog.isVisible());
    // With a name filled in, the same key reaches the next check.
    dialog.findChild<QLineEdit *>("edtReportName")->setText(ui::Q("丁"));
    prompt.Expect(PromptKind::SystemBox, "请设计或导入报表格式");
    QTest::keyClick(&dialog, Qt::Key_F2);
    EXPECT_TRUE(dialog.isVisible());
    prompt.ExpectMessage("报表设计器不可用");
    dialog.findChild<QPushButton *>("btnDesign")->click();
    // Escape leaves without saving, even though a name has been typed.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
