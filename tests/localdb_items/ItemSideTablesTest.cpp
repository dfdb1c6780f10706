// The reads of the item tables beside the items that the till's item cache loads through the
// local item service: labels and their links, branch kits, packaging boxes, policy templates
// with their details and specifications, on a real database filled by plain SQL.
#include "ItemsTest.h"

#include "localdb/items/BranchItemKitFBDao.h"
#include "localdb/items/LimitPolicyBarcodeFBDao.h"
#include "localdb/items/LocalPOSItemService.h"
#include "model/sync.h"
#include "model/promotions.h"
#include "paramdocs/retail/AppliedBranchXMLSerializable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using itemstest::MakeItem;

// Adds no rows of its own; each test fills the tables it reads, so the expected counts can be
// worked out from the test body alone.
class ItemSideTablesTest : public itemstest::ItemsTest
{
protected:
    localdb::TLocalPOSItemService Service() { return localdb::TLocalPOSItemService(pool.get()); }
};

// Works for a list with Count() and GetItems(i) and keeps its order. The callback has to return a
// text: a bare number would be added to the literal as a pointer offset and still compile, which
// is why the callers use std::to_string.
template <class TArray, class Text>
std::string Join(const TArray &list, Text text)
{
    std::string joined;
    for (int i = 0; i < list.Count(); ++i)
        joined += (i ? "," : "") + text(*list.GetItems(i));
    return joined;
}

TEST_F(ItemSideTablesTest, LabelsComeBySequenceTrimmedAndTheirLinksByTenantOrBranch)
{
    // The labels go in as L2, L1, L0, the reverse of the expected order, and this one has blanks
    // around its name and corner text to show the trimming on read.
    Exec("INSERT INTO item_label (system_book_code, item_label_num, item_label_name, pos_type, "
         "pos_corner, pos_corner_content, sequence, pos_branch_nums) VALUES "
         "('1001', 'L2', ' 新品 ', 1, 1, ' 新 ', 5, '3,5')");
    Exec("INSERT INTO item_label (system_book_code, item_label_num, item_label_name, pos_type, "
         "sequence) VALUES ('1001', 'L1', '热卖', 1, 2)");
    Exec("INSERT INTO item_label (system_book_code, item_label_num, item_label_name, pos_type) "
         "VALUES ('1001', 'L0', '无序', 0)");
    Exec("INSERT INTO item_label (system_book_code, item_label_num, item_label_name) VALUES "
         "('2002', 'X1', '别家')");
    // The tenant read has to drop the X1 link, though it names the same item 7 as the other two.
    for (const char *row : {"('L1', '1001', 7)", "('L2', '1001', 7)", "('X1', '2002', 7)"})
        Exec(std::string("INSERT INTO item_label_item (item_label_num, system_book_code, item_num) "
                         "VALUES ")
             + row);
    // Two of the three links belong to branch 5. The third repeats item 7 and label L2 under
    // branch 6, so a read that ignored the branch would return three.
    for (const char *row : {"(7, '1001', 'L1', 5)", "(8, '1001', 'L2', 5)", "(7, '1001', 'L2', 6)"})
        Exec(std::string("INSERT INTO item_label_branch_item (item_num, system_book_code, "
                         "item_label_num, branch_num) VALUES ")
             + row);

    auto service = Service();
    const auto labels = service.FindItemLabel("1001");
    // L0 has a null sequence and sorts before L1 with 2 and L2 with 5. The checks that follow rely
    // on this order to find L2 at index 2.
    EXPECT_EQ(Join(*labels, [](const model::TItemLabel &l) { return l.ItemLabelNum; }), "L0,L1,L2")
        << "no sequence first, then ascending";
    const model::TItemLabel &corner = *labels->GetItems(2);
    EXPECT_EQ(corner.ItemLabelName, "新品");
    EXPECT_EQ(corner.PosCornerContent, "新");
    EXPECT_EQ(corner.PosCorner, 1);
    EXPECT_EQ(corner.PosType, 1);
    EXPECT_EQ(corner.PosBranchNums, "3,5");
    EXPECT_EQ(corner.Sequence, 5);

    const auto tenantLinks = service.FindItemLabelItem("1001");
    EXPECT_EQ(tenantLinks->Count(), 2);
    for (int i = 0; i < tenantLinks->Count(); ++i)
        EXPECT_EQ(tenantLinks->GetItems(i)->SystemBookCode, "1001");
    const auto branchLinks = service.FindItemLabelBranchItem("1001", 5);
    ASSERT_EQ(branchLinks->Count(), 2);
    for (int i = 0; i < branchLinks->Count(); ++i)
        EXPECT_EQ(branchLinks->GetItems(i)->BranchNum, 5);
    EXPECT_EQ(service.FindItemLabelBranchItem("1001", 9)->Count(), 0);
}

TEST_F(ItemSideTablesTest, KitsBoxesTemplatesAndSpecsPassThroughTheirOneRead)
{
    // Items 10 and 12 need rows in the item table, because the kit read returns only kits whose
    // item exists there.
    Items()->Save(*MakeItem(10, 4, "礼盒"), true);
    Items()->Save(*MakeItem(12, 4, "大礼盒"), true);
    // kit 11 has no item row: the branch read leaves it out
    for (const char *row : {"(10, '1001', 1, 5, 2)", "(12, '1001', 1, 5, 1)", "(11, '1001', 1, 5, 3)",
                            "(12, '1001', 2, 6, 1)"})
        Exec(std::string("INSERT INTO branch_item_kit (item_num, system_book_code, kit_item_num, "
                         "branch_num, item_kit_amount) VALUES ")
             + row);

    model::TAppliedBranchArray applied;
    applied.Add()->AppliedBranchNum = 7;
    // Box 2 gets its branches as XML from the serializer and box 1 as JSON, so both stored forms
    // are read back. The text is pasted between single quotes in the SQL, so it must not contain
    // one itself.
    const std::string xml = paramdocs::TAppliedBranchXMLSerializable::Serialize(applied);
    Exec("INSERT INTO pos_item_package (pos_item_package_num, system_book_code, "
         "pos_item_package_name, pos_item_package_weight, pos_item_package_branchs) VALUES "
         "(1, '1001', '纸盒', 0.25, '{\"list\":[3,5]}')");
    Exec("INSERT INTO pos_item_package (pos_item_package_num, system_book_code, "
         "pos_item_package_name, pos_item_package_branchs) VALUES (2, '2002', '木盒', '" + xml + "')");
    // A branch text of blanks only must read as no list at all, and the field itself comes back
    // empty.
    Exec("INSERT INTO pos_item_package (pos_item_package_num, system_book_code, "
         "pos_item_package_name, pos_item_package_branchs) VALUES (3, '1001', '布袋', '  ')");

    Exec("INSERT INTO item_policy_template (template_no, system_book_code, template_name, "
         "template_update_time) VALUES ('T1', '1001', '饮料', '2024-05-01 15:30:00')");
    // T2 has no detail rows, which covers a template without details; T9 belongs to another tenant
    // and must not be returned.
    Exec("INSERT INTO item_policy_template (template_no, system_book_code) VALUES ('T2', '1001')");
    Exec("INSERT INTO item_policy_template (template_no, system_book_code) VALUES ('T9', '2002')");
    for (const char *row : {"('T1', '1001', 10, 0, 1)", "('T1', '1001', 12, 3, 2)"})
        Exec(std::string("INSERT INTO item_policy_template_detail (template_no, system_book_code, "
                         "item_num, item_grade_num, template_detail_num) VALUES ")
             + row);

    // The two specifications differ in what they leave out: this one has an edit time and grade 0,
    // the other has grade 3 and no time.
    Exec("INSERT INTO item_spec (item_num, item_grade_num, item_spec_num, item_spec_edit_time) "
         "VALUES (10, 0, '500ML', '2024-05-01')");
    Exec("INSERT INTO item_spec (item_num, item_grade_num, item_spec_num) VALUES (12, 3, 'XL')");

    auto service = Service();
    const auto kits = service.FindBranchItemKit("1001", 5);
    EXPECT_EQ(Join(*kits, [](const model::TBranchItemKit &k) { return std::to_string(k.ItemNum); }),
              "12,10")
        << "kit items known to the item table only, highest first";
    // Index 1 is kit 10, since the list runs from the highest item down; its stored amount is 2.
    EXPECT_DOUBLE_EQ(kits->GetItems(1)->ItemKitAmount, 2);
    EXPECT_EQ(kits->GetItems(1)->BranchNum, 5);

    // The argument does not narrow the result: boxes 1 and 3 of tenant 1001 come together with box
    // 2 of tenant 2002.
    const auto boxes = service.FindPosItemPackage("ignored");
    ASSERT_EQ(boxes->Count(), 3) << "every tenant's boxes";
    for (int i = 0; i < boxes->Count(); ++i) {
        const model::TPosItemPackage &box = *boxes->GetItems(i);
        const model::TAppliedBranchArray *branches = box.PeekAppliedBranchArray();
        const std::string nums =
            branches ? Join(*branches,
                            [](const model::TAppliedBranch &b) {
                                return std::to_string(b.AppliedBranchNum);
                            })
                     : "<none>";
        // The box is picked by its number, not its position, so the test does not depend on the
        // order of the rows.
        if (box.PosItemPackageNum == 1) {
            EXPECT_EQ(nums, "3,5");
            EXPECT_DOUBLE_EQ(box.PosItemPackageWeight, 0.25);
        } else if (box.PosItemPackageNum == 2) {
            EXPECT_EQ(nums, "7") << "the XML form";
        } else {
            EXPECT_EQ(nums, "<none>");
            EXPECT_EQ(box.PosItemPackageAppliedBranch, "");
        }
    }

    const auto templates = service.FindItemPolicyTemplate("1001");
    ASSERT_EQ(templates->Count(), 2);
    for (int i = 0; i < templates->Count(); ++i) {
        const model::TItemPolicyTemplate &tpl = *templates->GetItems(i);
        const model::TItemPolicyTemplateDetailArray *details = tpl.PeekDetails();
        // A template without details may hold a null list or an empty one; both count as 0 here.
        const int count = details ? details->Count() : 0;
        if (tpl.TemplateNo == "T1") {
            EXPECT_EQ(tpl.TemplateName, "饮料");
            EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd hh:nn", tpl.TemplateUpdateTime),
                      "2024-05-01 15:30");
            ASSERT_EQ(count, 2);
            // Starts at 0 so that the check for 3 fails if the detail of item 12 is missing or has
            // lost its grade.
            int graded = 0;
            for (int d = 0; d < count; ++d)
                if (details->GetItems(d)->ItemNum == 12)
                    graded = details->GetItems(d)->ItemGradeNum;
            EXPECT_EQ(graded, 3);
        } else {
            EXPECT_EQ(count, 0);
        }
    }

    // The specifications are read without a tenant code, so both rows come back.
    const auto specs = service.FindItemSpecs();
    ASSERT_EQ(specs->Count(), 2);
    for (int i = 0; i < specs->Count(); ++i) {
        const model::TItemSpec &spec = *specs->GetItems(i);
        if (spec.ItemNum == 10) {
            EXPECT_EQ(spec.ItemSpecNum, "500ML");
            EXPECT_EQ(core::FormatDateTime("yyyy-mm-dd", spec.ItemSpecEditTime), "2024-05-01");
        } else {
            EXPECT_EQ(spec.ItemSpecNum, "XL");
            EXPECT_EQ(spec.ItemGradeNum, 3);
        }
    }
}

// Makes a branch item whose price and gross are the same in each row; only the key and the
// fixed-gross flag vary. The caller owns the result, and the data-access object is passed a
// reference to it.
std::unique_ptr<model::TBranchItem> MakeBranchItem(const std::string &book, int branch, int item, bool fixed)
{
    auto row = std::make_unique<model::TBranchItem>();
    row->SystemBookCode = book;
    row->BranchNum = branch;
    row->ItemNum = item;
    row->BranchItemTransferPrice = 3.5;
    row->BranchItemTransferGross = 0.25;
    row->BranchItemTransferFixedGross = fixed;
    return row;
}

// ItemNum holds the kit and KitItemNum the part in it, so the order of the last two arguments
// matters. The amount is set to 2, which later checks compare against.
std::unique_ptr<model::TBranchItemKit> MakeBranchKit(const std::string &book, int branch, int kit, int part)
{
    auto row = std::make_unique<model::TBranchItemKit>();
    row->SystemBookCode = book;
    row->BranchNum = branch;
    row->ItemNum = kit;
    row->KitItemNum = part;
    row->ItemKitAmount = 2;
    return row;
}

TEST_F(ItemSideTablesTest, BranchItemsKeepTheirFixedGrossFlagAndComeByTenantAndBranch)
{
    // A database kind that the factory does not serve gives null, not an exception, so a caller
    // has to test the result before using it.
    EXPECT_EQ(localdb::CoBranchItemDao::Create(Session(), "SQLite"), nullptr);
    auto dao = localdb::CoBranchItemDao::Create(Session(), "Firebird");
    dao->Save(*MakeBranchItem("1001", 5, 7, true));
    dao->Save(*MakeBranchItem("1001", 5, 8, false));
    dao->Save(*MakeBranchItem("1001", 6, 7, false));
    // The flag is stored as a number, -1 for true and 0 for false. SQL that filters on it has to
    // compare with -1, not 1.
    EXPECT_EQ(Scalar("SELECT branch_item_transfer_fixed FROM branch_item WHERE branch_num = 5 AND item_num = 7"), -1);
    EXPECT_EQ(Scalar("SELECT branch_item_transfer_fixed FROM branch_item WHERE branch_num = 5 AND item_num = 8"), 0);

    auto read = dao->Read("1001", 5, 7);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->BranchItemTransferFixedGross);
    EXPECT_DOUBLE_EQ(read->BranchItemTransferPrice, 3.5);
    EXPECT_EQ(dao->Read("1001", 5, 9), nullptr);

    // The row for item 8 was saved with the flag false, so reading true afterwards proves that the
    // existing row was updated.
    auto changed = MakeBranchItem("1001", 5, 8, true);
    changed->BranchItemTransferPrice = 4;
    dao->SaveOrUpdate(*changed);
    EXPECT_TRUE(dao->Read("1001", 5, 8)->BranchItemTransferFixedGross);

    // Three rows are stored for the tenant, but the one in branch 6 must stay out.
    const auto branch5 = Service().FindBranchItems("1001", 5);
    EXPECT_EQ(branch5->Count(), 2) << "the rows of branch 5 only";
    EXPECT_EQ(Service().FindBranchItems("1001", 9)->Count(), 0);
}

TEST_F(ItemSideTablesTest, BranchItemDownloadReplacesTheTenantsRowsOnceForEachDigest)
{
    auto dao = localdb::CoBranchItemDao::Create(Session(), "Firebird");
    dao->Save(*MakeBranchItem("1001", 6, 1, false)); // another branch of the tenant: replaced too
    dao->Save(*MakeBranchItem("2002", 5, 1, false)); // another tenant: stays

    model::TSynchBasic set;
    // The tenant, the branch, the name and the digest together decide whether a download is
    // written. The name also forms the key of the stored digest: "BranchItem" gives
    // "BranchItem_DIGEST".
    set.SystemBookCode = "1001";
    set.BranchNum = 5;
    set.SynchBasicItemName = "BranchItem";
    set.SynchBasicDigest = "d1";
    auto list = std::make_unique<model::TBranchItemArray>();
    list->Add(MakeBranchItem("1001", 5, 7, true));
    list->Add(MakeBranchItem("1001", 5, 8, false));
    // The list is moved into the set, so the local pointer is empty afterwards; the set keeps the
    // rows for all three calls below.
    set.SetBranchItemList(std::move(list));

    Service().SynchronizeBranchItem(&set);
    // Two rows means that the old branch 6 row is gone; had it been kept, there would be three.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM branch_item WHERE system_book_code = '1001'"), 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM branch_item WHERE system_book_code = '2002'"), 1);
    EXPECT_EQ(Text("SELECT CAST(branch_resource_param AS VARCHAR(100)) FROM branch_resource WHERE system_book_code = '1001' AND "
                   "branch_num = 5 AND branch_resource_name = 'BranchItem_DIGEST'"),
              "d1");

    // Removes one row behind the service's back, so a second download that did write would show by
    // bringing the count back to 2.
    Exec("DELETE FROM branch_item WHERE item_num = 8");
    Service().SynchronizeBranchItem(&set);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM branch_item WHERE system_book_code = '1001'"), 1)
        << "an unchanged digest writes nothing";

    // Only the digest changes while the rows stay the same, and that is enough to have them
    // written again: the count goes from 1 back to 2.
    set.SynchBasicDigest = "d2";
    Service().SynchronizeBranchItem(&set);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM branch_item WHERE system_book_code = '1001'"), 2);
}

TEST_F(ItemSideTablesTest, BranchKitDownloadReplacesOnlyTheBranchsKits)
{
    auto kits = localdb::CoBranchItemKitDao::Create(Session(), "Firebird");
    // Three rows with the same kit and part differ only in tenant or branch. Just this first one
    // falls within the download and has to give way.
    kits->Save(*MakeBranchKit("1001", 5, 7, 1));
    kits->Save(*MakeBranchKit("1001", 6, 7, 1));
    kits->Save(*MakeBranchKit("2002", 5, 7, 1));

    model::TBranchItemKitArray rows;
    rows.Add(MakeBranchKit("1001", 5, 7, 2));
    rows.Add(MakeBranchKit("1001", 5, 7, 3));
    // Unlike the branch item download, this one replaces a single branch. The rows are passed by
    // address and stay owned by the test.
    Service().SynchronizeBranchItemKit("1001", 5, "k1", &rows);

    // The rows are sorted in the inner query because LIST joins them in the order it receives
    // them. The old part 1 must be missing from the result.
    EXPECT_EQ(Text("SELECT CAST(LIST(kit_item_num) AS VARCHAR(100)) FROM (SELECT kit_item_num FROM branch_item_kit WHERE "
                   "system_book_code = '1001' AND branch_num = 5 ORDER BY kit_item_num)"),
              "2,3");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM branch_item_kit WHERE branch_num = 6"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM branch_item_kit WHERE system_book_code = '2002'"), 1);
    EXPECT_EQ(Text("SELECT CAST(branch_resource_param AS VARCHAR(100)) FROM branch_resource WHERE branch_resource_name = "
                   "'BranchItemKit_DIGEST'"),
              "k1");

    // An item with nothing but its number set is enough for FindByItem; tenant and branch are
    // passed separately. The answer is the two downloaded parts of branch 5, not the row of branch
    // 6.
    model::TPosItem kit;
    kit.ItemNum = 7;
    EXPECT_EQ(kits->FindByItem(kit, "1001", 5)->Count(), 2);
}

// Read binds the tenant code as it is given, Exists trims it: a leading blank misses in Read
// only, and a trailing one finds the row in both, as the database compares texts without their
// trailing blanks.
TEST_F(ItemSideTablesTest, ABranchKitIsReadByTheTenantCodeAsGiven)
{
    auto kits = localdb::CoBranchItemKitDao::Create(Session(), "Firebird");
    kits->Save(*MakeBranchKit("1001", 5, 7, 1));
    struct Case
    {
        const char *book;
        bool read;
        bool exists;
    };
    const Case cases[] = {{"1001", true, true}, {"1001  ", true, true}, {" 1001", false, true}, {"1002", false, false}};
    for (const Case &c : cases) {
        // The brackets make leading and trailing blanks visible in a failure message.
        SCOPED_TRACE(std::string("[") + c.book + "]");
        EXPECT_EQ(kits->Read(7, 1, c.book, 5) != nullptr, c.read);
        EXPECT_EQ(kits->Exists(7, 1, c.book, 5), c.exists);
    }
    auto read = kits->Read(7, 1, "1001", 5);
    ASSERT_NE(read, nullptr);
    EXPECT_DOUBLE_EQ(read->ItemKitAmount, 2);
    // A wrong part or a wrong branch misses, which shows that both belong to the key along with
    // kit and tenant.
    EXPECT_EQ(kits->Read(7, 2, "1001", 5), nullptr);
    EXPECT_EQ(kits->Read(7, 1, "1001", 6), nullptr);

    // Refresh reads through the same key; a row gone leaves nothing
    read->ItemKitAmount = 9;
    // Refresh takes the pointer itself and may replace the object or clear it, so a reference
    // taken from it earlier must not be kept. The unsaved 9 gives way to the stored 2.
    kits->Refresh(read);
    ASSERT_NE(read, nullptr);
    EXPECT_DOUBLE_EQ(read->ItemKitAmount, 2);
    // Deletes the row only; the object in memory stays until the next Refresh finds no row and
    // sets the pointer to null.
    kits->Delete(*read);
    kits->Refresh(read);
    EXPECT_EQ(read, nullptr);
}

// DeleteByItem takes a kit item's rows out of every tenant and branch held, leaving the other
// kits; DeleteAll empties the table.
TEST_F(ItemSideTablesTest, BranchKitsAreDeletedByKitItemEverywhereOrAllAtOnce)
{
    auto kits = localdb::CoBranchItemKitDao::Create(Session(), "Firebird");
    struct Row
    {
        const char *book;
        int branch;
        int kit;
        int part;
    };
    // Kit 7 has four rows across two tenants and two branches, kit 8 has two. Deleting kit 7 must
    // therefore leave exactly two rows.
    const Row rows[] = {{"1001", 5, 7, 1}, {"1001", 5, 7, 2}, {"1001", 6, 7, 1}, {"2002", 5, 7, 1}, {"1001", 5, 8, 1},
                        {"2002", 6, 8, 3}};
    for (const Row &r : rows)
        kits->Save(*MakeBranchKit(r.book, r.branch, r.kit, r.part));
    kits->DeleteByItem(7);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM branch_item_kit WHERE item_num = 7"), 0) << "in every tenant and branch";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM branch_item_kit WHERE item_num = 8"), 2);
    kits->DeleteByItem(9); // none held: nothing happens
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM branch_item_kit"), 2);
    kits->DeleteAll();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM branch_item_kit"), 0);
}

TEST_F(ItemSideTablesTest, DeleteBranchKeepsTheGivenBranchsResourcesAndShifts)
{
    auto items = localdb::CoBranchItemDao::Create(Session(), "Firebird");
    items->Save(*MakeBranchItem("1001", 5, 7, false));
    localdb::CoBranchItemKitDao::Create(Session(), "Firebird")->Save(*MakeBranchKit("1001", 5, 7, 1));
    Exec("INSERT INTO system_book (system_book_code, book_name) VALUES ('1001', 'Shop')");
    // Branches 5 and 6 get the same kinds of rows, so what remains afterwards depends on the
    // branch number alone.
    for (int branch : {5, 6}) {
        const std::string b = std::to_string(branch);
        Exec("INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name, branch_actived, "
             "branch_rdc) VALUES ('1001', " + b + ", '0" + b + "', 'B" + b + "', -1, 0)");
        Exec("INSERT INTO branch_resource (system_book_code, branch_num, branch_resource_name, "
             "branch_resource_param) VALUES ('1001', " + b + ", 'R', 'x')");
        Exec("INSERT INTO shift_table (system_book_code, branch_num, shift_table_num, shift_table_bizday, "
             "shift_table_biz_date, shift_table_start, shift_table_user_num, shift_table_user_code, "
             "shift_table_user_name, shift_table_closed, shift_table_synchronized, shift_table_need_carry, "
             "shift_table_carried, shift_table_terminal_id) VALUES ('1001', " + b
             + ", 1, '20240105', '2024-01-05', '2024-01-05 08:00:00', 1, 'U1', '收银员', -1, -1, 0, 0, 'T-1')");
    }

    // The number names the branch whose resources and shifts are kept, not the one to remove. The
    // item and kit tables are emptied even for that branch, as both of their rows belong to branch
    // 5.
    Service().DeleteBranch("1001", 5);

    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM branch_item"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM branch_item_kit"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM synch_log"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM branch_resource WHERE branch_num = 5"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM branch_resource WHERE branch_num = 6"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM shift_table WHERE branch_num = 5"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM shift_table WHERE branch_num = 6"), 0);
}

TEST_F(ItemSideTablesTest, LimitBarcodesAreUpdatedByTheirCodeAndTheOthersStay)
{
    // Builds a download from pairs of code and price. The list owns what Add returns, so b is only
    // borrowed. The dates are fixed in March 2024, which keeps these codes out of the later read
    // of barcodes in effect.
    auto barcodes = [](std::initializer_list<std::pair<const char *, double>> rows) {
        auto list = std::make_unique<model::TLimitPolicyBarcodeArray>();
        for (const auto &[code, money] : rows) {
            model::TLimitPolicyBarcode *b = list->Add();
            b->Barcode = code;
            b->BarcodeState = "IN_EFFECT";
            b->OnePriceMoney = money;
            b->DateFrom = core::StrToDateTime("2024-03-01 00:00:00");
            b->DateTo = core::StrToDateTime("2024-03-31 00:00:00");
        }
        return list;
    };
    // The list is a temporary that lives until the end of the full statement, so the pointer from
    // get() is valid throughout the call.
    Service().SaveLimitPolicyBarcode("1001", barcodes({{"2801", 1}, {"2802", 2}}).get());
    // The second download updates 2802 from 2 to 5 and adds 2803. Code 2801 is not named in it and
    // stays, which makes three rows.
    Service().SaveLimitPolicyBarcode("1001", barcodes({{"2802", 5}, {"2803", 3}, {"2803", 4}}).get());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM limit_policy_barcode"), 3);
    EXPECT_EQ(Scalar("SELECT CAST(one_price_money AS INTEGER) FROM limit_policy_barcode WHERE barcode = '2802'"), 5);
    EXPECT_EQ(Scalar("SELECT CAST(one_price_money AS INTEGER) FROM limit_policy_barcode WHERE barcode = '2803'"), 4)
        << "a code named twice in one download is stored as named the second time";

    // the key ignores trailing blanks: "2806" and "2806 " are one code, stored once with a
    // warning, and so is a stored code named again with a blank
    Service().SaveLimitPolicyBarcode("1001", barcodes({{"2806", 6}, {"2806 ", 7}, {"2801 ", 8}}).get());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM limit_policy_barcode WHERE barcode = '2806'"), 1);
    EXPECT_EQ(Scalar("SELECT CAST(one_price_money AS INTEGER) FROM limit_policy_barcode WHERE barcode = '2806'"), 7);
    EXPECT_EQ(Scalar("SELECT CAST(one_price_money AS INTEGER) FROM limit_policy_barcode WHERE barcode = '2801'"), 8);
    // Three codes were stored before, and this download adds only 2806: its second spelling and
    // "2801 " fall on rows that exist.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM limit_policy_barcode"), 4);
    EXPECT_NE(LogText().find("WARN"), std::string::npos);
    // The warning quotes the later spelling, with its trailing blank, between brackets.
    EXPECT_NE(LogText().find("限时促销条码重复，只保存最后一条：[2806 ]"), std::string::npos);

    // the memo is kept as it came, by the store and by the data-access object alike, and read
    // back trimmed
    auto memos = barcodes({{"2804", 1}, {"2805", 1}});
    // One memo goes through the service and the other through the data-access object, so both ways
    // of writing are covered.
    memos->GetItems(0)->Memo = " 每人限购两件 ";
    Service().SaveLimitPolicyBarcode("1001", memos.get());
    localdb::TLimitPolicyBarcodeFBDao dao(Session(), "Firebird");
    memos->GetItems(1)->Memo = "周末";
    dao.SaveOrUpdate(*memos->GetItems(1));
    // Plain SQL shows the stored text with its blanks; the Read below returns the same memo
    // without them.
    EXPECT_EQ(Text("SELECT memo FROM limit_policy_barcode WHERE barcode = '2804'"), " 每人限购两件 ");
    EXPECT_EQ(dao.Read("2804")->Memo, "每人限购两件");
    EXPECT_EQ(dao.Read("2805")->Memo, "周末");

    // the barcodes in effect are the till's, whatever tenant code is asked
    auto current = barcodes({{"2809", 9}});
    // The period is set around the present moment, so this is the only barcode in effect whenever
    // the test runs.
    current->GetItems(0)->DateFrom = core::Now() - 1;
    current->GetItems(0)->DateTo = core::Now() + 1;
    Service().SaveLimitPolicyBarcode("2002", current.get());
    for (const char *book : {"1001", "2002", ""}) {
        SCOPED_TRACE(book);
        const auto valid = Service().FindLimitPolicyBarcode(book);
        ASSERT_EQ(valid->Count(), 1);
        EXPECT_EQ(valid->GetItems(0)->Barcode, "2809");
    }
}

// Fills only the four fields that are stored for a picture reference; a test sets others on the
// result when it wants to show that they are lost.
std::unique_ptr<model::TPosImage>
PictureOf(int itemNum, const std::string &book, const std::string &url, const std::string &type)
{
    auto image = std::make_unique<model::TPosImage>();
    image->ItemNum = itemNum;
    image->SystemBookCode = book;
    image->PosImageUrl = url;
    image->PosImageType = type;
    return image;
}

TEST_F(ItemSideTablesTest, PictureReferencesKeepOnlyItemTenantAddressAndType)
{
    auto service = Service();
    auto first = PictureOf(7, "1001", " http://img/7.png ", ".png");
    // These three fields have no column in the reference table and should come back at their
    // defaults.
    first->PosImageDefault = true;
    first->PosImageId = "P7";
    first->PosImageWidth = 140;
    service.SaveOrUpdatePosImage(first.get());
    auto second = PictureOf(9, "1001", "http://img/9.jpg", ".jpg ");
    service.SaveOrUpdatePosImage(second.get());
    // A null picture is accepted and stores nothing; the lists read at the end hold just the three
    // real ones.
    service.SaveOrUpdatePosImage(nullptr);
    auto other = PictureOf(8, "2002", "http://img/8.gif", ".gif");
    service.SaveOrUpdatePosImage(other.get());

    // a second save of the same item rewrites its one row
    first->PosImageUrl = "http://img/7b.png";
    service.SaveOrUpdatePosImage(first.get());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_item_image WHERE item_num = 7"), 1);
    EXPECT_EQ(Text("SELECT pos_image_type FROM pos_item_image WHERE item_num = 9"), ".jpg ")
        << "the type is written as it is";

    const auto pictures = service.FindValidPosImage("1001");
    EXPECT_EQ(Join(*pictures, [](const model::TPosImage &p) { return std::to_string(p.ItemNum); }), "9,7")
        << "the tenant's pictures, highest item first";
    // Index 1 is item 7, as item 9 comes first. It is the one whose extra fields were set before
    // saving.
    const model::TPosImage &read = *pictures->GetItems(1);
    EXPECT_EQ(read.PosImageUrl, "http://img/7b.png");
    EXPECT_EQ(read.PosImageType, ".png");
    EXPECT_FALSE(read.PosImageDefault) << "nothing beyond the four columns survives";
    EXPECT_EQ(read.PosImageId, "");
    EXPECT_EQ(read.PosImageWidth, 0);
    EXPECT_EQ(service.FindValidPosImage("2002")->Count(), 1);
    EXPECT_EQ(service.FindValidPosImage("3003")->Count(), 0);
}

TEST_F(ItemSideTablesTest, DroppingAnItemsPictureReferenceMovesTheTypeOntoTheItem)
{
    Items()->Save(*itemstest::MakeItem(7, 0, "苹果"), true);
    Items()->Save(*itemstest::MakeItem(9, 0, "香蕉"), true);
    auto service = Service();
    auto picture = PictureOf(7, "1001", "http://img/7.png", ".png");
    service.SaveOrUpdatePosImage(picture.get());
    // Item 9 keeps its reference, so the test can show that dropping one item's picture touches
    // neither this row nor the type on item 9.
    auto kept = PictureOf(9, "1001", "http://img/9.png", ".png");
    service.SaveOrUpdatePosImage(kept.get());

    struct Case
    {
        int item;
        const char *type;
    };
    // item 7 has a reference to drop; item 5 has neither reference nor item row
    for (const Case &c : {Case{7, ".png"}, Case{5, ".jpg"}})
        service.UpdateAndDeleteItem("1001", c.item, c.type);

    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_item_image WHERE item_num = 7"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pos_item_image WHERE item_num = 9"), 1);
    // The type passed to the call ends up on the item row once the reference is gone. For item 5
    // there is nothing to delete or update, and the call has to pass without an error.
    EXPECT_EQ(Text("SELECT pos_image_type FROM pos_item WHERE item_num = 7"), ".png");
    // The helper writes a database null as "<null>", so this tells a type that was never set from
    // an empty one.
    EXPECT_EQ(Text("SELECT pos_image_type FROM pos_item WHERE item_num = 9"), "<null>");
}

} // namespace
