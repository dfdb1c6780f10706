// The record runtime walked through generated test records: object fields,
// copying, field order on the wire, read failures and the text dump.
#include "RecordingSerializer.h"

#include "core/Exception.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/testmodel.h"

#include <gtest/gtest.h>


namespace {

using namespace model;
using testsupport::RecordingSerializer;

std::unique_ptr<TTestItem> Item(int num, std::string name)
{
    auto item = std::make_unique<TTestItem>();
    item->ItemNum = num;
    item->ItemName = std::move(name);
    return item;
}

TEST(RecordTest, ObjectFieldsAreCreatedOnFirstGetAndHandedBackBySet)
{
    TTestAllKinds record;
    EXPECT_EQ(record.PeekItems(), nullptr);
    TTestItemArray *items = record.GetItems();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->Count(), 0);
    EXPECT_EQ(record.GetItems(), items);

    auto replacement = std::make_unique<TTestItemArray>();
    replacement->Add(Item(1, "a"));
    std::unique_ptr<TTestItemArray> previous = record.SetItems(std::move(replacement));
    EXPECT_EQ(previous.get(), items); // the old one comes back to the caller, alive
    EXPECT_EQ(record.GetItems()->Count(), 1);
    EXPECT_NE(record.GetPhoto(), nullptr);
    EXPECT_EQ(record.SetItem(nullptr), nullptr);
}

TEST(RecordTest, NewRecordWritesObjectsAsAbsentWithoutCreatingThem)
{
    TTestAllKinds record;
    RecordingSerializer out;
    record.WriteComplex(out);
    EXPECT_EQ(record.PeekItem(), nullptr);
    EXPECT_EQ(record.PeekItems(), nullptr);
    EXPECT_EQ(record.PeekPhoto(), nullptr);
    const std::vector<std::string> expected = {
        "WriteEnumeratedValue Active -1 False", "WriteInt64Value BigNum -1 0",
        "WriteIntegerValue Count -1 0",       "WriteRecordValue Item -1 absent",
        "WriteArrayValue Items -1 absent",    "WriteStringValue Name -1 ",
        "WriteBinaryValue Photo -1 absent",   "WriteDoubleValue Price -1 0.000000",
        "WriteDateTimeValue When -1 0.000000"};
    EXPECT_EQ(out.Calls, expected);
}

TEST(RecordTest, WireOrderFoldsLettersAndPutsPrefixesFirst)
{
    TTestOrder order;
    RecordingSerializer wire;
    order.WriteComplex(wire);
    const std::vector<std::string> alphabetical = {
        "ActionAuditor", "ActionAuditTime", "BranchExtend1", "BranchExtend10", "BranchExtend2",
        "CancelItemNeedNote", "CanChangeAmountForWeightItem", "Header", "Lines"};
    EXPECT_EQ(wire.Names(), alphabetical);

    RecordingSerializer strict;
    strict.Strict = true;
    order.WriteComplex(strict);
    ASSERT_FALSE(strict.Calls.empty());
    EXPECT_EQ(strict.Calls.front(), "AnnounceClass TTestOrder");
    const std::vector<std::string> declared = {
        "ActionAuditTime", "ActionAuditor", "BranchExtend1", "BranchExtend2", "BranchExtend10",
        "CanChangeAmountForWeightItem", "CancelItemNeedNote", "Lines", "Header"};
    EXPECT_EQ(strict.Names(), declared);
}

TEST(RecordTest, AssignCopiesDeeplyAndKeepsAbsentAndEmptyApart)
{
    TTestAllKinds source;
    source.Name = "零售";
    source.BigNum = 5'000'000'000LL;
    source.Active = true;
    source.GetItem()->ItemNum = 9;
    source.GetPhoto()->Write("\x01\x02\x03", 3);

    TTestAllKinds target;
    target.GetItems()->Add(Item(1, "old")); // source has no array: the target's goes
    target.Assign(&source);
    EXPECT_EQ(target.Name, "零售");
    EXPECT_EQ(target.BigNum, 5'000'000'000LL);
    EXPECT_TRUE(target.Active);
    ASSERT_NE(target.PeekItem(), nullptr);
    EXPECT_NE(target.PeekItem(), source.PeekItem());
    EXPECT_EQ(target.PeekItem()->ItemNum, 9);
    EXPECT_EQ(target.PeekItems(), nullptr);
    EXPECT_EQ(source.PeekItems(), nullptr); // Assign never creates objects in the source
    ASSERT_NE(target.PeekPhoto(), nullptr);
    EXPECT_EQ(target.PeekPhoto()->Bytes(), "\x01\x02\x03");
    EXPECT_EQ(target.PeekPhoto()->Position(), 3u);
    EXPECT_EQ(source.PeekPhoto()->Position(), 3u);

    source.GetItems(); // present but empty stays present
    target.Assign(&source);
    ASSERT_NE(target.PeekItems(), nullptr);
    EXPECT_EQ(target.PeekItems()->Count(), 0);
}

TEST(RecordTest, AssignIntoAHeldObjectKeepsThatObject)
{
    TTestAllKinds source;
    source.GetItem()->ItemName = "新";
    TTestAllKinds target;
    TTestItem *held = target.GetItem();
    held->ItemNum = 3;
    target.Assign(&source);
    EXPECT_EQ(target.PeekItem(), held);
    EXPECT_EQ(held->ItemName, "新");
    EXPECT_EQ(held->ItemNum, 0);
}

TEST(RecordTest, NameOrderFoldsCaseAndComparesByteByByte)
{
    const std::vector<std::vector<std::string>> sorted = {
        {"ItemBarcode", "ItemBarcodeThree", "ItemBarcodeTwo", "ItemBarList"},
        {"ItemExtend1", "ItemExtend10", "ItemExtend15", "ItemExtend2", "ItemExtend9"},
        {"WholesaleOrderPaidMoney", "WholesaleOrderPayDiscount", "WholesaleOrderPaymentDate",
         "WholesaleOrderPayMoney"},
        {"NotPrint", "NotPrintBranchNums", "NotPrintBranchRegionNums"},
        {"ActionAuditor", "ActionAuditTime"},
        {"CancelItemNeedNote", "CanChangeAmountForWeightItem"}};
    for (const auto &names : sorted) {
        for (std::size_t i = 1; i < names.size(); ++i)
            EXPECT_LT(CompareNames(names[i - 1], names[i]), 0) << names[i - 1] << " < " << names[i];
    }
    EXPECT_TRUE(SameName("TPosOrder", "tposorder"));
    EXPECT_FALSE(SameName("TPosOrder", "TPosOrders"));
}

TEST(RecordTest, AssignRefusesNothingAndIgnoresOtherClasses)
{
    TTestItem item;
    item.ItemNum = 3;
    try {
        item.Assign(nullptr);
        FAIL() << "Assign(nullptr) must raise";
    } catch (const core::EConvertError &e) {
        EXPECT_STREQ(e.what(), "Cannot assign a nil to a TTestItem");
    }
    TOtherItem other;
    other.ItemNum = 8;
    item.Assign(&other);
    EXPECT_EQ(item.ItemNum, 3);
}

TEST(RecordTest, CloneIsADeepIndependentCopy)
{
    TTestOrder order;
    order.ActionAuditor = "张三";
    TTestAllKinds *line = order.GetLines()->Add();
    line->GetItems()->Add(Item(5, "abc"));
    line->GetItems()->Add(nullptr);

    std::unique_ptr<TROComplexType> copy = order.Clone();
    auto &cloned = static_cast<TTestOrder &>(*copy);
    ASSERT_EQ(cloned.GetLines()->Count(), 1);
    TTestAllKinds *clonedLine = cloned.GetLines()->GetItems(0);
    EXPECT_NE(clonedLine, line);
    ASSERT_EQ(clonedLine->GetItems()->Count(), 2);
    EXPECT_NE(clonedLine->GetItems()->GetItems(0), line->GetItems()->GetItems(0));
    EXPECT_EQ(clonedLine->GetItems()->GetItems(0)->ItemName, "abc");
    EXPECT_EQ(clonedLine->GetItems()->GetItems(1), nullptr);

    clonedLine->GetItems()->GetItems(0)->ItemName = "changed";
    cloned.ActionAuditor = "李四";
    EXPECT_EQ(line->GetItems()->GetItems(0)->ItemName, "abc");
    EXPECT_EQ(order.ActionAuditor, "张三");
}

TEST(RecordTest, FailedReadKeepsEarlierFieldsNewAndLaterFieldsOld)
{
    TTestAllKinds record;
    record.Count = 77;
    record.Name = "old";
    record.GetItem()->ItemNum = 4;
    RecordingSerializer in;
    in.FailAtCall = 3; // Active, BigNum, then Count
    try {
        record.ReadComplex(in);
        FAIL() << "the third field must fail";
    } catch (const core::EROException &e) {
        EXPECT_STREQ(e.what(), "Exception \"EReadError\" with message \"Stream read error\" happens "
                               "during reading field \"Count\".");
    }
    EXPECT_TRUE(record.Active);
    EXPECT_EQ(record.BigNum, 2);
    EXPECT_EQ(record.Count, 77);
    EXPECT_EQ(record.Name, "old");
    ASSERT_NE(record.PeekItem(), nullptr);
    EXPECT_EQ(record.PeekItem()->ItemNum, 4);
}

TEST(RecordTest, NestedReadFailureIsWrappedOncePerLevel)
{
    TTestOrder order;
    RecordingSerializer in;
    // 7 scalars, Header (8): Active 9, BigNum 10, Count 11, Item 12 (ItemName 13,
    // ItemNum 14), Items 15, element 0 (16), its ItemName 17.
    in.FailAtCall = 17;
    try {
        order.ReadComplex(in);
        FAIL() << "the nested field must fail";
    } catch (const core::EROException &e) {
        EXPECT_STREQ(
            e.what(),
            "Exception \"EROException\" with message \"Exception \"EROException\" with message "
            "\"Exception \"EReadError\" with message \"Stream read error\" happens during reading "
            "field \"ItemName\".\" happens during reading field \"Items\".\" happens during reading "
            "field \"Header\".");
    }
    EXPECT_EQ(order.PeekHeader(), nullptr); // the partly read record is discarded
    EXPECT_EQ(order.ActionAuditor, "r1");
}

TEST(RecordTest, ReadsEveryKindThroughTheSerializer)
{
    TTestAllKinds record;
    RecordingSerializer in;
    record.ReadComplex(in);
    EXPECT_TRUE(record.Active);
    EXPECT_EQ(record.BigNum, 2);
    EXPECT_EQ(record.Count, 3);
    ASSERT_NE(record.PeekItem(), nullptr);
    EXPECT_EQ(record.PeekItem()->ItemName, "r5");
    ASSERT_NE(record.PeekItems(), nullptr);
    EXPECT_EQ(record.PeekItems()->Count(), 2);
    ASSERT_NE(record.PeekPhoto(), nullptr);
    EXPECT_DOUBLE_EQ(record.When.Value(), in.Calls.size());
}

TEST(RecordTest, DumpListsFieldsInWireOrderAndCreatesAbsentObjects)
{
    TTestAllKinds record;
    record.Name = "abc";
    record.Count = 5;
    record.Active = true;
    record.GetPhoto()->Write("A\x01" "B", 3);
    const std::vector<std::string> expected = {
        "structure TTestAllKinds",
        "  field1 Active: Boolean = True",
        "  field2 BigNum: Int64 = 0",
        "  field3 Count: Integer = 5",
        "  field4 Item",
        "      structure TTestItem",
        "        field1 ItemName: String = ",
        "        field2 ItemNum: Integer = 0",
        "      end",
        "  end",
        "  field5 Items",
        "      array TTestItemArray",
        "      end",
        "  end",
        "  field6 Name: String = abc",
        "  field7 Photo",
        "      A.B",
        "  end",
        "  field8 Price: Double = 0",
        "  field9 When: TDateTime = 1899-12-30 00:00:00",
        "end"};
    EXPECT_EQ(record.DumpLines(), expected);
    EXPECT_NE(record.PeekItem(), nullptr);
}

} // namespace
