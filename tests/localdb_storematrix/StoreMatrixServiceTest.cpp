// The branch grade prices and the local store-matrix service: the grade table's keys and
// reads, the routing of the two downloads, their batches, one transaction per download, what
// an update keeps, and the single-record writes and checks.
#include "ItemsTest.h"

#include "localdb/FailureDump.h"
#include "localdb/items/StoreMatrixFBDao.h"
#include "localdb/storematrix/BranchItemGradeFBDao.h"
#include "localdb/storematrix/LocalStoreMatrixService.h"
#include "model/sync.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using localdb::TLocalStoreMatrixService;

core::TDateTime D(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return core::EncodeDateTime(y, m, d, h, n, s, 0);
}

std::unique_ptr<model::TBranchItemGrade>
MakeGrade(int branch, int item, std::int64_t grade, double price = 12.5)
{
    auto g = std::make_unique<model::TBranchItemGrade>();
    g->SystemBookCode = "1001";
    g->BranchNum = branch;
    g->ItemNum = item;
    g->ItemGradeNum = grade;
    g->ItemGradeRegularPrice = price;
    g->ItemGradeSaleCeaseFlag = true;
    g->ItemGradePosDiscount = 1;
    return g;
}

std::unique_ptr<model::TStoreMatrix> MakeMatrix(int branch, int item, double price)
{
    auto m = std::make_unique<model::TStoreMatrix>();
    m->SystemBookCode = "1001";
    m->BranchNum = branch;
    m->ItemNum = item;
    m->StoreMatrixRegularPrice = price;
    m->StoreMatrixSaleEnabled = true;
    m->StoreMatrixManage = true;
    m->StoreMatrixExtend1 = " x ";
    m->StoreMatrixLastEditTime = D(2024, 6, 1, 8);
    return m;
}

class StoreMatrixServiceTest : public itemstest::ItemsTest
{
protected:
    std::shared_ptr<const core::IClock> clock =
        std::make_shared<core::FixedClock>(D(2024, 6, 30, 15, 20, 5));

    TLocalStoreMatrixService Service() { return TLocalStoreMatrixService(pool.get(), clock); }

    static std::unique_ptr<model::TSynchBasic> Download(const std::string &name)
    {
        auto data = std::make_unique<model::TSynchBasic>();
        data->SystemBookCode = "1001";
        data->BranchNum = 7;
        data->SynchBasicItemName = name;
        return data;
    }
    //! A store-matrix download of items first..last at branch 7.
    static std::unique_ptr<model::TSynchBasic> MatrixDownload(int first, int last, double price)
    {
        auto data = Download("分店分类属性");
        for (int item = first; item <= last; ++item)
            data->GetStoreMatrixs()->Add(MakeMatrix(7, item, price));
        return data;
    }
    long long Count7Grades()
    {
        return Scalar("SELECT COUNT(*) FROM branch_item_grade WHERE branch_num = 7");
    }
    std::shared_ptr<localdb::IBranchItemGradeDao> Grades()
    {
        return localdb::CoBranchItemGradeDao::Create(Session(), "Firebird");
    }
    //! The whole store matrix of branch 7 as one text, to compare before and after.
    std::string Snapshot()
    {
        std::string text;
        auto rows = localdb::CoStoreMatrixFBDao::Create(Session(), "Firebird")->FindAll();
        for (int i = 0; i < rows->Count(); ++i) {
            const auto &m = *rows->GetItems(i);
            text += std::to_string(m.BranchNum) + "/" + std::to_string(m.ItemNum) + "/"
                    + std::to_string(m.StoreMatrixRegularPrice) + "/"
                    + std::to_string(m.StoreMatrixBaseStock) + ";";
        }
        return text;
    }
};

TEST_F(StoreMatrixServiceTest, GradePriceKeysAndReads)
{
    auto grades = Grades();
    EXPECT_EQ(localdb::CoBranchItemGradeDao::Create(Session(), "MSSQL"), nullptr);
    auto own = MakeGrade(7, 1203, 7);
    grades->Insert(*own);
    grades->Insert(*MakeGrade(8, 1204, 9));
    auto big = MakeGrade(7, 1203, 5'000'000'001LL, 3.456);
    grades->Insert(*big);

    EXPECT_EQ(grades->Read("1001", 8, 1203, 7), nullptr); // that grade is priced at branch 7 only
    auto read = grades->Read(" 1001 ", 7, 1203, 5'000'000'001LL);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ItemGradeNum, 5'000'000'001LL);
    EXPECT_DOUBLE_EQ(read->ItemGradeRegularPrice, 3.456);
    EXPECT_TRUE(read->ItemGradeSaleCeaseFlag);
    EXPECT_TRUE(grades->Exists("1001", 7, 1203, 5'000'000'001LL));
    EXPECT_FALSE(grades->Exists("1001", 7, 1203, 705'032'705LL)); // the low 32 bits of the big one

    auto keys = grades->FindGradeKeysByBranch("1001", 7);
    ASSERT_EQ(keys.Count(), 2u);
    EXPECT_TRUE(keys.Contains("1203_7"));
    EXPECT_TRUE(keys.Contains("1203_5000000001"));
    EXPECT_TRUE(grades->FindGradeKeysByBranch("1001", 9).Empty());

    Exec("UPDATE branch_item_grade SET item_grade_sale_cease_flag = NULL");
    EXPECT_FALSE(grades->Read("1001", 7, 1203, 7)->ItemGradeSaleCeaseFlag);

    auto service = Service();
    own->ItemGradeRegularPrice = 9.99;
    service.SaveOrUpdateBranchGrade(own.get());
    service.SaveOrUpdateBranchGrade(MakeGrade(7, 1300, 1).get());
    auto branch7 = service.FindBranchItemGrades("1001", 7);
    EXPECT_EQ(branch7->Count(), 3);
    EXPECT_DOUBLE_EQ(grades->Read("1001", 7, 1203, 7)->ItemGradeRegularPrice, 9.99);
}

TEST_F(StoreMatrixServiceTest, RoutingAndGradePriceDownload)
{
    auto service = Service();
    Grades()->Insert(*MakeGrade(7, 1203, 7, 1));
    auto grades = Download("分级码价格");
    grades->GetBranchItemGradeList()->Add(MakeGrade(7, 1203, 7, 2.345));
    grades->GetBranchItemGradeList()->Add(MakeGrade(7, 1203, 8, 4));
    grades->GetStoreMatrixs()->Add(MakeMatrix(7, 1, 1)); // not this download's list
    service.Synchronize(grades.get());
    EXPECT_EQ(Count7Grades(), 2);
    EXPECT_DOUBLE_EQ(Grades()->Read("1001", 7, 1203, 7)->ItemGradeRegularPrice, 2.345);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM store_matrix"), 0);
    const std::string log = LogText();
    EXPECT_NE(log.find("开始保存分级码价格2"), std::string::npos);
    EXPECT_NE(log.find("开始保存分级码价格:2"), std::string::npos);
    EXPECT_NE(log.find("完成保存分级码价格:2;ItemGradeNums: 1203_7,1203_8"), std::string::npos);

    // only the exact name is a grade-price download
    for (const char *name : {"", "分级码价格 ", "分店分类属性"}) {
        auto other = Download(name);
        other->GetStoreMatrixs()->Add(MakeMatrix(7, 1, 1));
        other->GetBranchItemGradeList()->Add(MakeGrade(7, 1203, 9));
        service.Synchronize(other.get());
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM store_matrix"), 1);
    EXPECT_EQ(Count7Grades(), 2);
}

TEST_F(StoreMatrixServiceTest, LargeDownloadBatchesInOneTransaction)
{
    auto service = Service();
    service.Synchronize(MatrixDownload(1, 12000, 3.456).get());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM store_matrix WHERE branch_num = 7"), 12000);
    const std::string log = LogText();
    EXPECT_NE(log.find("开始保存分店分类属性:5001"), std::string::npos);
    EXPECT_NE(log.find("完成保存分店分类属性:5001;ItemNums: 1,2,3,"), std::string::npos);
    EXPECT_NE(log.find(",5001\n"), std::string::npos);
    EXPECT_NE(log.find("完成保存分店分类属性:5001;ItemNums: 5002,"), std::string::npos);
    EXPECT_NE(log.find("开始保存分店分类属性:1998"), std::string::npos);
    EXPECT_NE(log.find("完成保存分店分类属性:1998;ItemNums: 10003,"), std::string::npos);
    auto row = localdb::CoStoreMatrixFBDao::Create(Session(), "Firebird")->Read(12000, "1001", 7);
    ASSERT_NE(row, nullptr);
    EXPECT_DOUBLE_EQ(row->StoreMatrixRegularPrice, 3.456);
    EXPECT_EQ(row->StoreMatrixExtend1, " x ");
    EXPECT_EQ(Text("SELECT CAST(STORE_DOWNLOAD_TIME AS VARCHAR(30)) FROM store_matrix WHERE "
                   "item_num = 1")
                  .substr(0, 19),
              "2024-06-30 15:20:05");

    // a failure in the second batch leaves the branch as it was and the dump in place
    const std::string before = Snapshot();
    const auto dump = localdb::DumpFolder() / "StoreMatrix_Exception.SQL";
    std::filesystem::remove(dump);
    auto failing = MatrixDownload(1, 7000, 9);
    failing->GetStoreMatrixs()->GetItems(5999)->StoreMatrixExtend1 = "x\xff\xfe"; // no UTF-8
    EXPECT_ANY_THROW(service.Synchronize(failing.get()));
    EXPECT_EQ(Snapshot(), before);
    ASSERT_TRUE(std::filesystem::exists(dump));
    std::ifstream in(dump);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // the batch in progress only, as readable statements
    EXPECT_NE(text.find("UPDATE store_matrix SET store_matrix_price_enabled = '0', "
                        "store_matrix_regular_price = 9,"),
              std::string::npos);
    EXPECT_NE(text.find("WHERE item_num = 6000 AND system_book_code = '1001' AND branch_num = 7;"),
              std::string::npos);
    EXPECT_NE(text.find("WHERE item_num = 5002 AND"), std::string::npos);
    EXPECT_EQ(text.find("WHERE item_num = 5001 AND"), std::string::npos);
}

TEST_F(StoreMatrixServiceTest, UpdatesKeepWhatTheDownloadDoesNotCarry)
{
    auto dao = localdb::CoStoreMatrixFBDao::Create(Session(), "Firebird");
    for (int item = 1; item <= 3; ++item) {
        auto m = MakeMatrix(7, item, 5);
        m->StoreMatrixBaseStock = 40 + item;
        m->StoreMatrixLocation = "A" + std::to_string(item);
        dao->Save(*m);
    }
    auto service = Service();
    service.Synchronize(MatrixDownload(1, 2, 3.456).get());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM store_matrix"), 3);
    auto one = dao->Read(1, "1001", 7);
    EXPECT_DOUBLE_EQ(one->StoreMatrixRegularPrice, 3.456);
    EXPECT_DOUBLE_EQ(one->StoreMatrixBaseStock, 41);
    EXPECT_EQ(one->StoreMatrixLocation, "A1");
    auto three = dao->Read(3, "1001", 7);
    EXPECT_DOUBLE_EQ(three->StoreMatrixRegularPrice, 5);

    // an item named twice in a download to an empty branch: the last element wins
    auto twice = Download("分店分类属性");
    twice->BranchNum = 8;
    twice->GetStoreMatrixs()->Add(MakeMatrix(8, 50, 1.5));
    twice->GetStoreMatrixs()->Add(MakeMatrix(8, 50, 2.5));
    service.Synchronize(twice.get());
    EXPECT_DOUBLE_EQ(dao->Read(50, "1001", 8)->StoreMatrixRegularPrice, 2.5);

    // the reads and checks of the service
    EXPECT_EQ(service.FindBranchArray("1001", 7)->Count(), 3);
    auto ceased = MakeMatrix(7, 2, 5);
    ceased->StoreMatrixSaleCeaseFlag = true;
    service.SaveOrUpdateCaseFlag(ceased.get());
    service.SaveOrUpdateCaseFlag(MakeMatrix(7, 4, 6).get());
    auto saleCeased = service.FindSaleCaseBranchArray("1001", 7);
    ASSERT_EQ(saleCeased->Count(), 1);
    EXPECT_EQ(saleCeased->GetItems(0)->ItemNum, 2);
    EXPECT_EQ(service.FindBranchArray("1001", 7)->Count(), 4);

    EXPECT_TRUE(service.CheckOtherStoreMatrix("1001", 7));
    Exec("DELETE FROM store_matrix WHERE branch_num = 8");
    EXPECT_FALSE(service.CheckOtherStoreMatrix("1001", 7));
    EXPECT_FALSE(service.CheckOtherStoreMatrix("2002", 7));
    Exec("INSERT INTO store_matrix (item_num, system_book_code, branch_num, "
         "store_matrix_price_enabled) VALUES (1, '2002', 3, 0)");
    service.DeleteAllStoreMatrix("1001", 7);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM store_matrix"), 0);

    try {
        service.FindByBranchAndItem("1001", 7, 1);
        FAIL() << "refused operation answered";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "TLocalStoreMatrixService接口尚未实现！");
    }
}

} // namespace
