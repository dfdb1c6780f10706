// The organisation, settings and item records as the wire and the services
// see them: field counts, wire order, and a round trip of every class.
#include "model/itemdata.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TRORegistry.h"
#include "model/runtime/TROStreamSerializer.h"
#include "model/settings.h"
#include "model/state.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace model;

struct Family
{
    const TROClassInfo *const *classes;
    int count;
};

const Family kFamilies[] = {
    {kStateClasses, kStateClassCount},
    {kOrganisationClasses, kOrganisationClassCount},
    {kSettingsClasses, kSettingsClassCount},
    {kItemdataClasses, kItemdataClassCount},
    {kItemsClasses, kItemsClassCount},
    {kPromotionsClasses, kPromotionsClassCount},
};

std::vector<const TROClassInfo *> AllClasses()
{
    std::vector<const TROClassInfo *> all;
    for (const Family &family : kFamilies)
        all.insert(all.end(), family.classes, family.classes + family.count);
    return all;
}

class ModelRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const TROClassInfo *cls : AllClasses())
            RegisterROClass(*cls);
    }
    void TearDown() override
    {
        for (const TROClassInfo *cls : AllClasses())
            UnregisterROClass(*cls);
    }
};

// The number of fields each record declares; a field lost or added in the
// schema changes what goes over the wire.
const std::map<std::string, int> kFieldCounts = {
    {"TSystemBook", 6},
    {"TBranch", 68},
    {"TBankInfo", 2},
    {"TAppUser", 35},
    {"TEmployee", 24},
    {"TSystemRole", 8},
    {"TPrivilegeResource", 4},
    {"TBookResource", 3},
    {"TBranchResource", 4},
    {"TSystemImage", 18},
    {"TManagementTemplate", 5},
    {"TManagementTemplateDetail", 2},
    {"TRemindSend", 5},
    {"TPosSaleParam", 127},
    {"TPosMachine", 27},
    {"TPosMachineDetail", 5},
    {"TPosConfig", 11},
    {"TPosPersistenceParam", 6},
    {"TPosReason", 3},
    {"TBookSystemParam", 1},
    {"TPosPaymentTypeParam", 17},
    {"TPosPaymentType", 4},
    {"TAccountBank", 11},
    {"TPrivilegeResourceNew", 13},
    {"TRolePrivilegeNew", 12},
    {"TTouchFormStyle", 47},
    {"TActionSequence", 3},
    {"TGridCustomSetting", 2},
    {"TColumnCustomSetting", 6},
    {"TPosDisplayPreference", 7},
    {"TButtonMacroParam", 6},
    {"TPosScreen", 7},
    {"TAssistScreenTemplate", 22},
    {"TPosActionParam", 25},
    {"TObjectMap", 2},
    {"TBranchCollectTitle", 2},
    {"TKDTParam", 10},
    {"TMessageBoard", 15},
    {"TMessageBoardDetail", 10},
    {"TReceiveMessageBoard", 2},
    {"TMessageAttachment", 6},
    {"TPosBroadcast", 9},
    {"TSmsCustomer", 13},
    {"TSmsSend", 17},
    {"TSmsCustomerGroup", 2},
    {"TSmsSendRule", 3},
    {"TBranchUser", 3},
    {"TBranchGroup", 6},
    {"TBranchModule", 3},
    {"TBranchRegion", 5},
    {"TBranchSystemServer", 3},
    {"TEmployeeCategory", 2},
    {"TEmployeeFinger", 9},
    {"TUserProfile", 3},
    {"TAppUserProperty", 6},
    {"TArrangement", 8},
    {"TUserRecord", 18},
    {"TKQBasicRule", 15},
    {"TSynchLog", 13},
    {"TObjectSyncLog", 5},
    {"TAsyncRequest", 5},
    {"TAsyncRetrieve", 2},
    {"TRemoteServerLocator", 4},
    {"TOssObject", 12},
    {"TPosItemGrade", 26},
    {"TBranchItemGrade", 15},
    {"TBranchItem", 7},
    {"TItemUnit", 5},
    {"TPosItemKit", 6},
    {"TPackageItem", 7},
    {"TPackageItemDetail", 5},
    {"TItemMatrix", 12},
    {"TMatrixTitle", 2},
    {"TInventoryMatrix", 6},
    {"TStoreMatrixDetail", 6},
    {"TPosItemCategory", 12},
    {"TPosItemDepartment", 3},
    {"TPosItemBrand", 3},
    {"TSupplier", 32},
    {"TStoreItemSupplier", 12},
    {"TStoreItemSerial", 10},
    {"TBranchStorehouse", 3},
    {"TPosItemParam", 42},
    {"TPosItemLog", 43},
    {"TInventoryBatchDetail", 18},
    {"TInventoryLnDetail", 22},
    {"TItemRecording", 28},
    {"TItemRecordingDetail", 12},
    {"TPosItem", 103},
    {"TItemBar", 6},
    {"TBranchItemKit", 5},
    {"TPosItemMatrix", 17},
    {"TStoreMatrix", 44},
    {"TStorehouse", 17},
    {"TInventory", 12},
    {"TItemUnitGroup", 2},
    {"TItemCache", 5},
    {"TPosImage", 13},
    {"TDistributionCentreMatrix", 17},
    {"TBranchMatrix", 39},
    {"TBranchItemRecored", 12},
    {"TPosItemPackage", 9},
    {"TItemLabel", 8},
    {"TItemLabelItem", 3},
    {"TItemLabelBranchItem", 4},
    {"TPriceAdjustment", 26},
    {"TPriceAdjustmentDetail", 25},
    {"TApplyPositem", 13},
    {"TElementPriceAdjustment", 14},
    {"TElementPriceAdjustmentDetail", 22},
    {"TPriceTag", 8},
    {"TPriceTagItem", 16},
    {"TBarcodePrinterSetting", 4},
    {"TBarcodePageSetting", 8},
    {"TPricetagRequest", 17},
    {"TPricetagRequestDetail", 7},
    {"TItemSpec", 5},
    {"TQueryPosItem", 14},
    {"TChangeItem", 12},
    {"TItemVersion", 7},
    {"TItemPurchase", 6},
};

TEST_F(ModelRecordsTest, EveryRecordHasItsDeclaredNumberOfFields)
{
    int records = 0;
    for (const TROClassInfo *cls : AllClasses()) {
        if (cls->IsArray() || std::string(cls->Name) == "TState" || std::string(cls->Name) == "TAppliedBranch")
            continue;
        ++records;
        const auto expected = kFieldCounts.find(cls->Name);
        ASSERT_NE(expected, kFieldCounts.end()) << cls->Name;
        EXPECT_EQ(static_cast<int>(cls->Fields.size()), expected->second) << cls->Name;
    }
    EXPECT_EQ(records, static_cast<int>(kFieldCounts.size()));
}

std::vector<std::string> WireNames(const TROClassInfo &cls)
{
    std::vector<std::string> names;
    for (const TROFieldInfo *field : cls.WireOrder)
        names.push_back(field->Name);
    return names;
}

std::size_t WirePosition(const TROClassInfo &cls, const std::string &name)
{
    const auto names = WireNames(cls);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return i;
    ADD_FAILURE() << name << " is not a field of " << cls.Name;
    return names.size();
}

TEST_F(ModelRecordsTest, SaleParameterWireOrderIsCaseInsensitiveAlphabetical)
{
    const TROClassInfo &cls = TPosSaleParam::kClassInfo;
    const auto names = WireNames(cls);
    const std::vector<std::string> first = {"ActiveAutoKit", "AlipayAssignedItem", "AllowTicketSelect",
                                            "ApplyOnAssistScreen", "ApplyOnMainScreen"};
    ASSERT_GE(names.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5), first);
    EXPECT_LT(WirePosition(cls, "CancelItemNeedNote"), WirePosition(cls, "CanChangeAmountForWeightItem"));
    EXPECT_LT(WirePosition(cls, "PointPresentActive"), WirePosition(cls, "POSPrintExtraOrderNo"));
    EXPECT_LT(WirePosition(cls, "PosCloseAllowPlaceOrder"), WirePosition(cls, "POSPrintExtraOrderNo"));

    const TROClassInfo &branch = TBranch::kClassInfo;
    EXPECT_EQ(WirePosition(branch, "BranchExtend10"), WirePosition(branch, "BranchExtend1") + 1);
    EXPECT_EQ(WirePosition(TAppliedBranch::kClassInfo, "AppliedBranchName"), 0u);
}

TEST_F(ModelRecordsTest, EveryClassRoundTripsThroughTheBinaryWire)
{
    for (const TROClassInfo *cls : AllClasses()) {
        std::unique_ptr<TROComplexType> original = cls->Create();
        TROBinaryMemoryStream stream;
        TROStreamSerializer writer(stream);
        if (cls->IsArray())
            writer.WriteArrayValue("value", original.get(), *cls, -1);
        else
            writer.WriteRecordValue("value", original.get(), *cls, -1);
        const std::string bytes = stream.Bytes();

        stream.Seek(0);
        TROStreamSerializer reader(stream);
        std::unique_ptr<TROComplexType> read =
            cls->IsArray() ? reader.ReadArrayValue("value", *cls, nullptr, -1)
                           : reader.ReadRecordValue("value", *cls, nullptr, -1);
        ASSERT_NE(read, nullptr) << cls->Name;
        EXPECT_EQ(&read->ClassInfo(), cls);
        EXPECT_EQ(stream.Remaining(), 0u) << cls->Name;

        TROBinaryMemoryStream again;
        TROStreamSerializer rewriter(again);
        if (cls->IsArray())
            rewriter.WriteArrayValue("value", read.get(), *cls, -1);
        else
            rewriter.WriteRecordValue("value", read.get(), *cls, -1);
        EXPECT_EQ(again.Bytes(), bytes) << cls->Name;
    }
}

TEST_F(ModelRecordsTest, MachineWithItsDetailsCopiesDeeply)
{
    TPosMachine machine;
    machine.PosMachineName = "一号收银台";
    machine.PosMachineNum = 3;
    TPosMachineDetail *detail = machine.GetPosMachineDetails()->Add();
    detail->ItemNum = 1001;

    std::unique_ptr<TROComplexType> copy = machine.Clone();
    auto &cloned = static_cast<TPosMachine &>(*copy);
    EXPECT_EQ(cloned.PosMachineName, "一号收银台");
    ASSERT_EQ(cloned.GetPosMachineDetails()->Count(), 1);
    EXPECT_NE(cloned.GetPosMachineDetails()->GetItems(0), detail);
    EXPECT_EQ(cloned.GetPosMachineDetails()->GetItems(0)->ItemNum, 1001);

    // A round trip keeps the nested detail too.
    TROBinaryMemoryStream stream;
    TROStreamSerializer serializer(stream);
    serializer.WriteRecordValue("m", &machine, TPosMachine::kClassInfo, -1);
    stream.Seek(0);
    auto read = serializer.ReadRecordValue("m", TPosMachine::kClassInfo, nullptr, -1);
    auto &back = static_cast<TPosMachine &>(*read);
    EXPECT_EQ(back.PosMachineNum, 3);
    ASSERT_NE(back.PeekPosMachineDetails(), nullptr);
    EXPECT_EQ(back.PeekPosMachineDetails()->GetItems(0)->ItemNum, 1001);
}

} // namespace
