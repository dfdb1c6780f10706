// The service records as the wire and the services see them: field counts,
// wire order, and a round trip and deep copy of every class.
#include "ModelTestHelpers.h"

#include "core/Exception.h"
#include "model/ModelRegistration.h"
#include "model/cards.h"
#include "model/items.h"
#include "model/logistics.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "model/reports.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TRORegistry.h"
#include "model/runtime/TROStreamSerializer.h"
#include "model/sales.h"
#include "model/settings.h"
#include "model/wholesale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace model;
using testsupport::ReadValue;
using testsupport::WireNames;
using testsupport::WirePosition;
using testsupport::WriteValue;

// Returns the record classes followed by the array classes, as one list owned by the caller. The
// round-trip and clone tests walk it whole, while the field-count test uses it and passes over the
// arrays.
std::vector<const TROClassInfo *> AllClasses()
{
    // The list is taken into a local vector, so appending the arrays below changes only this copy.
    std::vector<const TROClassInfo *> all = ModelRecordClasses();
    // The arrays are held in a named variable because begin and end must come from one and the
    // same container. Calling the function once for each iterator would pair iterators of two
    // different vectors if it returns by value.
    const auto arrays = ModelArrayClasses();
    all.insert(all.end(), arrays.begin(), arrays.end());
    return all;
}

// Fixture for the tests that need the model classes registered. GoogleTest builds a new fixture
// object for each TEST_F, so registration and removal surround each test on its own and no test
// depends on what an earlier one registered.
class ModelRecordsTest : public ::testing::Test
{
protected:
    // FindROClass looks classes up by name, and two tests below assert that it finds every name in
    // their tables, so registration has to come before the test body.
    void SetUp() override { RegisterModelClasses(); }
    // GoogleTest also calls this after a body that stopped early on a failed ASSERT, so the next
    // SetUp does not start on top of the registrations left by the failed test.
    void TearDown() override { UnregisterModelClasses(); }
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
    {"TPosOrderDetail", 101},
    {"TPosOrderKitDetail", 35},
    {"TPayment", 45},
    {"TAlipayLog", 16},
    {"TClientOrder", 10},
    {"TInvoiceChange", 14},
    {"TShiftTable", 27},
    {"TShiftTableSummary", 16},
    {"TPosClient", 48},
    {"TPosClientType", 3},
    {"TPosClientRegister", 6},
    {"TPosClientParam", 6},
    {"TSaleCommission", 6},
    {"TCommissionSummary", 7},
    {"TPosItemCommissionSummary", 4},
    {"TItemTypeCommissionSummary", 6},
    {"TOtherInout", 30},
    {"TFeeItem", 5},
    {"TPrePosOrder", 4},
    {"TQueryOrderDetail", 15},
    {"TShiftTablePayment", 8},
    {"TLocalMaxData", 10},
    {"TStoreItemClient", 9},
    {"TClientItemHistory", 2},
    {"TClientGrade", 3},
    {"TItemClientGrade", 5},
    {"TPOSCollect", 2},
    {"TPOSShowCollect", 4},
    {"TPosItemSaleSummary", 17},
    {"TBranchPOSCollect", 13},
    {"TAllinpayLog", 23},
    {"TRetailPosLog", 22},
    {"TMobilePosRequest", 11},
    {"TMobilePosResponse", 13},
    {"TAlipayAccount", 16},
    {"TAllpayParam", 5},
    {"TOmsParam", 3},
    {"TExpressCompany", 8},
    {"TPosOrder", 121},
    {"TCardUser", 63},
    {"TCardBalance", 6},
    {"TOriCardUser", 27},
    {"TCardDeposit", 60},
    {"TCardConsume", 54},
    {"TConsumePoint", 38},
    {"TPointOrder", 21},
    {"TPointOrderDetail", 21},
    {"TPointExchange", 8},
    {"TRelatCard", 25},
    {"TReplaceCard", 27},
    {"TCardChange", 15},
    {"TCardUserUpgrade", 9},
    {"TCardUserLog", 13},
    {"TCardRecords", 9},
    {"TCardParameter", 79},
    {"TDepositPresent", 15},
    {"TCustCouponAction", 20},
    {"TCustCouponActionDetail", 14},
    {"TCustCouponDeposit", 30},
    {"TCardType", 40},
    {"TPointRange", 3},
    {"TBranchCardParam", 7},
    {"TGiftCardType", 5},
    {"TCardLoss", 14},
    {"TCardUserRegister", 13},
    {"TCardUserException", 9},
    {"TCardUserCheckResult", 3},
    {"TCardPhone", 5},
    {"TCardUserData", 9},
    {"TQueryCardUser", 15},
    {"TCollectCardUser", 6},
    {"TCardUserCollect", 10},
    {"TCardPosConsume", 6},
    {"TPointRule", 7},
    {"TPointRuleCategory", 4},
    {"TVipPointRule", 20},
    {"TClientPoint", 21},
    {"TPointClearLog", 9},
    {"TPointSyncLog", 5},
    {"TPosPointExchange", 4},
    {"TCustomerLevel", 6},
    {"TCustomerLevelDetail", 8},
    {"TVipLevelOffline", 11},
    {"TCustomerDTO", 29},
    {"TCustomerAnalyseInfo", 9},
    {"TQueryCustomer", 10},
    {"TCustomerRegister", 16},
    {"TCustomerPurchase", 13},
    {"TCustomerPoint", 9},
    {"TWecomCustomerDTO", 2},
    {"TPointDepositRule", 6},
    {"TPosCustomerAnalyse", 6},
    {"TCustomerPosGlobleConfig", 3},
    {"TCustomerPointDTO", 11},
    {"TVqdPointRequest", 7},
    {"TLotteryDTO", 2},
    {"TCouponDetail", 18},
    {"TOptionalDepositDTO", 30},
    {"TOptionalDepositApply", 16},
    {"TPosExchangeRecordPosDTO", 18},
    {"TVipCardUserLog", 25},
    {"TCardSettlement", 29},
    {"TCardSettlementDetail", 4},
    {"TCoinWalletDetail", 13},
    {"TAppliedBranch", 2},
    {"TPolicyPromotion", 53},
    {"TPolicyPromotionDetail", 14},
    {"TPolicyPromotionQuantity", 48},
    {"TPolicyPromotionQuantityDetail", 14},
    {"TPolicyPromotionMoney", 48},
    {"TPolicyPromotionMoneyDetail", 10},
    {"TPolicyPresent", 44},
    {"TPolicyPresentDetail", 14},
    {"TPolicyDiscount", 50},
    {"TPolicyDiscountDetail", 6},
    {"TDiscountCategory", 3},
    {"TMarketAction", 28},
    {"TMarketActionDetail", 22},
    {"TTicketParam", 60},
    {"TTicketSend", 14},
    {"TTicketSendDetail", 45},
    {"TPointPolicy", 27},
    {"TPointPolicyDetail", 2},
    {"TSaleMode", 4},
    {"TSaleModeItem", 9},
    {"TSaleModeBranch", 8},
    {"TDiscountCode", 29},
    {"TDiscountCodeDetail", 5},
    {"TCustomizePackage", 23},
    {"TCustomizePackageGroup", 7},
    {"TCustomizePackageGroupDetail", 9},
    {"TItemPolicyTemplate", 10},
    {"TItemPolicyTemplateDetail", 5},
    {"TPolicyObject", 5},
    {"TRptPolicyAnalysis", 13},
    {"TActionAmount", 2},
    {"TPolicyPresentBuyDetail", 10},
    {"TTicketStore", 5},
    {"TLadder", 4},
    {"TPolicyPackage", 38},
    {"TPolicyPackageDetail", 7},
    {"TPolicyTimeslot", 27},
    {"TPolicyTimeslotDetail", 11},
    {"TCouponTypeTicket", 14},
    {"TLimitPolicyBarcode", 13},
    {"TAppliedItem", 2},
    {"TRptItemSaleSummary", 26},
    {"TPrepareOrder", 14},
    {"TPrepareOrderDetail", 18},
    {"TInnerOrder", 23},
    {"TInnerOrderDetail", 23},
    {"TShipOrder", 24},
    {"TShipOrderDetail", 11},
    {"TShipTransferOut", 2},
    {"TShipWholesaleOrder", 2},
    {"TReceiveOrder", 31},
    {"TReceiveOrderDetail", 35},
    {"TProcessingInOrder", 15},
    {"TProcessingInOrderDetail", 19},
    {"TPurchaseOrder", 22},
    {"TPurchaseOrderDetail", 31},
    {"TRequestOrderPurchaseOrder", 2},
    {"TRequestOrder", 27},
    {"TRequestOrderDetail", 33},
    {"TRequestOrderTransferOutOrder", 2},
    {"TRequestAmountSum", 3},
    {"TTransferOutOrder", 45},
    {"TOutOrderDetail", 45},
    {"TPurchaseCollect", 19},
    {"TPurchaseDetail", 5},
    {"TTransferInOrder", 28},
    {"TInOrderDetail", 36},
    {"TAdjustmentOrder", 20},
    {"TAdjustmentOrderDetail", 23},
    {"TAdjustmentReason", 7},
    {"TCheckOrder", 24},
    {"TCheckOrderDetail", 27},
    {"TInventoryCollectDetail", 13},
    {"TReturnOrder", 28},
    {"TReturnOrderDetail", 28},
    {"TReverseStep", 6},
    {"TRefundOrder", 10},
    {"TRefundStep", 6},
    {"TAssembleSplit", 20},
    {"TAssembleSplitDetail", 20},
    {"TWholesaleOrder", 40},
    {"TWholesaleOrderDetail", 33},
    {"TChainDeliveryParam", 121},
    {"TWholesaleReturn", 26},
    {"TWholesaleReturnDetail", 29},
    {"TWholesaleBook", 22},
    {"TWholesaleBookDetail", 27},
    {"TClientSettlement", 24},
    {"TClientSettlementDetail", 14},
    {"TClientSettlementType", 4},
    {"TClientPreSettlement", 24},
    {"TClientPreSettlementDetail", 4},
    {"TInnerSettlement", 20},
    {"TInnerSettlementDetail", 13},
    {"TInnerPreSettlement", 22},
    {"TInnerPreSettlementDetail", 4},
    {"TPreSettlement", 24},
    {"TPreSettlementDetail", 4},
    {"TReport", 13},
    {"TRetailReport", 20},
    {"TRptItemSaleDetail", 31},
    {"TRptItemSaleCompare", 14},
    {"TRptItemDullSale", 7},
    {"TRptItemCommssionSummary", 8},
    {"TRptSales", 5},
    {"TRptPosOrderAnalysis", 15},
    {"TRptSaleDiscount", 11},
    {"TRptCardMoneyFlowDeposit", 5},
    {"TRptCardMoneyFlowConsume", 4},
    {"TRptAnalysis", 6},
    {"TRptOther", 3},
    {"TRptStock", 16},
    {"TRptItemGrossSummary", 23},
    {"TRptSupplement", 14},
    {"TRptLossOrIncomeCollect", 10},
    {"TRptItemProducting", 5},
    {"TItemInOutCollect", 56},
    {"TSynchBasic", 51},
    {"TSynchBiz", 30},
};

// Compares the schema with the table in both directions. The loop finds a class without a row or
// with another number of fields, and the total at the end finds a row whose class is no longer
// listed.
TEST_F(ModelRecordsTest, EveryRecordHasItsDeclaredNumberOfFields)
{
    // Counts just the classes that should have a row, for the comparison with the table size after
    // the loop.
    int records = 0;
    for (const TROClassInfo *cls : AllClasses()) {
        // Array classes and TState have no rows in kFieldCounts. Without this skip the lookup
        // below would fail on the first of them.
        if (cls->IsArray() || std::string(cls->Name) == "TState")
            continue;
        // The count goes up only after the skip, so the classes passed over do not upset the total
        // at the end.
        ++records;
        const auto expected = kFieldCounts.find(cls->Name);
        // This has to be an ASSERT: the next line reads expected->second, which is undefined on
        // the end iterator. A class without a row therefore ends the test there, and the classes
        // after it are not looked at in that run.
        ASSERT_NE(expected, kFieldCounts.end()) << cls->Name;
        // An EXPECT lets the loop go on, so one run reports every record whose count has moved.
        // When a field is added on purpose, the row in kFieldCounts has to change with it.
        EXPECT_EQ(static_cast<int>(cls->Fields.size()), expected->second) << cls->Name;
    }
    // Catches rows left behind. If a record leaves ModelRecordClasses but its row stays, every
    // lookup in the loop still succeeds, yet records ends one short of the map's size.
    EXPECT_EQ(records, static_cast<int>(kFieldCounts.size()));
}

// Wire positions (from 1) as the servers' message layout states them, field by field.
const std::map<std::string, std::vector<std::pair<std::string, std::size_t>>> kWirePositions = {
    {"TAlipayAccount", {{"AccountId", 2}, {"SystemBookCode", 10}, {"BranchNum", 9}, {"AccountPartnerId", 5}, {"AccountKey", 3}, {"AccountName", 4}, {"AgentId", 8}, {"AccountPublicKey", 7}, {"AccountPrivateKey", 6}, {"AccountApiVersion", 1}, {"WechatAppId", 11}, {"WechatMchId", 13}, {"WechatSubAppId", 15}, {"WechatSubMchId", 16}, {"WechatSignKey", 14}, {"WechatCert", 12}}},
    {"TAllinpayLog", {{"AllinpayLogId", 1}, {"SystemBookCode", 18}, {"BranchNum", 3}, {"TransCheck", 21}, {"PosNumber", 12}, {"StoreNumber", 16}, {"Operator", 11}, {"CardType", 6}, {"CardName", 4}, {"TransType", 23}, {"TransAmount", 20}, {"BalanceAmount", 2}, {"PosTraceNumber", 13}, {"OldTraceNumber", 10}, {"RejCode", 14}, {"RejCodeExplain", 15}, {"IssNumber", 8}, {"IssName", 7}, {"CardNumber", 5}, {"Transdate", 22}, {"Memo", 9}, {"TerminalNumber", 19}, {"SynchFlag", 17}}},
    {"TAllpayParam", {{"AppID", 1}, {"Secret", 5}, {"PosDepositToCenterAccount", 3}, {"ExchangeCardSaleToCenterAccount", 2}, {"PosVipCardUserCenterAccount", 4}}},
    {"TBranchPOSCollect", {{"BranchNum", 1}, {"InventoryMoney", 4}, {"InventorySaleMoney", 5}, {"InventoryStartMoney", 6}, {"InventoryStartSaleMoney", 7}, {"InventoryEndMoney", 2}, {"InventoryEndSaleMoney", 3}, {"PosSaleMoney", 10}, {"TransferOutMoney", 12}, {"TransferInMoney", 11}, {"PosGross", 8}, {"PosGrossRate", 9}, {"TransferRate", 13}}},
    {"TCardBalance", {{"CardUserNum", 6}, {"CardBalanceTotalDeposit", 4}, {"CardBalanceTotalConsume", 3}, {"CardBalanceMoney", 1}, {"CardChangeMoney", 5}, {"CardBalancePresentMoney", 2}}},
    {"TCardChange", {{"CardChangeFid", 4}, {"CardUserNum", 11}, {"SystemBookCode", 15}, {"BranchNum", 1}, {"ShiftTableNum", 14}, {"ShiftTableBizday", 13}, {"CardChangeDate", 3}, {"CardChangeType", 10}, {"CardChangeMoney", 7}, {"CardChangeBalance", 2}, {"CardChangeMemo", 6}, {"CardChangeOperator", 8}, {"CardChangeMachine", 5}, {"CardChangeSynchFlag", 9}, {"CustomerId", 12}}},
    {"TCardConsume", {{"BranchNum", 1}, {"ConsumeBalance", 4}, {"ConsumeBillNum", 6}, {"ConsumeBranchName", 7}, {"ConsumeCardType", 8}, {"ConsumeCategory", 9}, {"ConsumeCount", 10}, {"ConsumeCustName", 11}, {"ConsumeCustNum", 12}, {"ConsumeDate", 13}, {"ConsumeDiscount", 14}, {"ConsumeFid", 15}, {"ConsumeInvoice", 16}, {"ConsumeMemo", 18}, {"ConsumeMoney", 19}, {"ConsumeOperator", 21}, {"ConsumePhysicalNum", 24}, {"ConsumePoint", 25}, {"ConsumePrintedNum", 28}, {"ConsumeRound", 31}, {"ConsumeTotalMoney", 38}, {"ConsumeType", 39}, {"ShiftTableBizday", 51}, {"ShiftTableNum", 52}, {"SystemBookCode", 53}, {"ConsumeBalanceDetailNum", 5}, {"ConsumeTotalConsumeMoney", 36}, {"ConsumeTotalAmount", 35}, {"ConsumeTotalMinute", 37}, {"CardUserPhone", 2}, {"UnCheckShiftTable", 54}, {"ConsumeSettlementFlag", 33}, {"ConsumeSynchFlag", 34}, {"ConsumeRevokeFlag", 30}, {"ConsumeWinningFlag", 41}, {"ConsumeWinningNums", 44}, {"ConsumeWinningRate", 45}, {"ConsumeWinningStart", 46}, {"ConsumeOrderNo", 22}, {"ConsumeReCardFlag", 29}, {"ConsumeWinningMaxMoney", 42}, {"ConsumeMachine", 17}, {"ConsumeOpenId", 20}, {"ConsumeWinningMinMoney", 43}, {"ConsumeAntiFid", 3}, {"ConsumeSeller", 32}, {"ReSendFid", 50}, {"CustomerId", 47}, {"ConsumePresentMoney", 27}, {"preOrderNo", 49}, {"ConsumeUuid", 40}, {"PosCalPresent", 48}, {"ConsumePresentBalance", 26}, {"ConsumePaycode", 23}}},
    {"TCardDeposit", {{"SystemBookCode", 59}, {"BranchNum", 4}, {"ShiftTableNum", 58}, {"ShiftTableBizday", 57}, {"DepositFid", 24}, {"DepositCustNum", 21}, {"DepositCardType", 16}, {"DepositPrintedNum", 42}, {"DepositBalance", 11}, {"DepositMoney", 30}, {"DepositPoint", 38}, {"DepositCash", 17}, {"DepositInvoice", 27}, {"DepositDate", 22}, {"DepositOperator", 33}, {"DepositType", 53}, {"DepositCount", 19}, {"DepositPaymentType", 34}, {"DepositPaymentTypeName", 35}, {"DepositBankName", 13}, {"DepositBillref", 14}, {"DepositMemo", 29}, {"DepositCategory", 18}, {"DepositStartDate", 47}, {"DepositDeadline", 23}, {"AmountBalanceNum", 3}, {"MinuteBalanceNum", 54}, {"DepositPhysicalNum", 37}, {"DepositCustName", 20}, {"DepositBranchName", 15}, {"DepositBalanceDetailNum", 12}, {"DepositToTalMoney", 52}, {"DepositTotalAmount", 50}, {"DepositTotalMinute", 51}, {"AccountBankNum", 1}, {"CardUserPhone", 5}, {"UnCheckShiftTable", 60}, {"DepositMachine", 28}, {"DepositSettlementFlag", 46}, {"DepositSynchFlag", 49}, {"DepositOpenId", 31}, {"PresendTicketSendDetails", 55}, {"ClientFid", 7}, {"DepositAntiFid", 10}, {"DepositSeller", 45}, {"ReSendFid", 56}, {"DepositState", 48}, {"DepositRepealed", 44}, {"CustomerId", 8}, {"CustomerLevel", 9}, {"DepositPayNo", 36}, {"DepositPresentMoney", 40}, {"AccountBranchNum", 2}, {"DepositPresentNo", 41}, {"ChannelTransactionNo", 6}, {"DepositGifted", 25}, {"DepositOperatePhone", 32}, {"DepositPresentBalance", 39}, {"DepositGiftedJson", 26}, {"DepositRefundableMoney", 43}}},
    {"TCardParameter", {{"ConsumeLimit", 21}, {"DefaultRelatMoney", 31}, {"IsRelatMoneyModify", 66}, {"DefaultReplaceMoney", 32}, {"IsReplaceMoneyModify", 67}, {"ChangePoint", 18}, {"ChangeDepositMoney", 16}, {"DepositNeedRefCode", 40}, {"DelieverNeedCardNum", 34}, {"IsDepositModify", 64}, {"IDCardInputByHand", 58}, {"DepositBasic", 37}, {"IsChangePointModify", 62}, {"DelieverNeedUserInfo", 35}, {"IDEqualIONumNeedTip", 59}, {"EnableSMSMessage", 53}, {"DepositSMSMessage", 41}, {"ConsumeSMSMessage", 24}, {"DepositLimit", 39}, {"DepositTerminalLimit", 42}, {"EnableConsumeWinning", 50}, {"ConsumeWinningRate", 28}, {"BalanceLimit", 1}, {"ConsumeWinningStart", 29}, {"CardInfoWarning", 8}, {"ConsumeWinningMaxMoney", 26}, {"ConsumeChechRemoteMinMoney", 20}, {"ReplaceControlLossDay", 76}, {"CardDepositWarningMoney", 7}, {"isDepositWx", 65}, {"isConsumeWx", 63}, {"ConsumeNeedPassword", 22}, {"ConsumeWinningMinMoney", 27}, {"InputPhoneNeedSmsCheck", 60}, {"POSNotReadCardPoint", 69}, {"ICConsumePointNoCard", 57}, {"DownlaodCardUser", 44}, {"ReplaceCardNeedSmsCheck", 75}, {"ChangePhoneNeedSmsCheck", 17}, {"EnableCardAfterReg", 45}, {"ChangePWNeedSmsCheck", 19}, {"DeliverTimeNeedDeposit", 36}, {"ConsumeWinningAppliedBranchs", 25}, {"EnableCardChange", 46}, {"CardChangeType", 5}, {"RevokeNeedNoMoney", 77}, {"DisableCardOnlineEnroll", 43}, {"ConsumeNotAllowPhone", 23}, {"DelieveNotAllowChangeCardType", 33}, {"UnLossCardNeedSmsCheck", 78}, {"BanPrintPhoneQueryCard", 2}, {"RegisterInfoCardBalance", 74}, {"UsePointNeedPsw", 79}, {"FirstDeliverCardNoPay", 56}, {"PosReadCardHideInfo", 70}, {"EnableCardPayDiscount", 48}, {"CardConsumeDiscountType", 6}, {"EnableCardSmsCheck", 49}, {"EnableNewCardInputAndSettle", 51}, {"CardInputUsePrint", 11}, {"CardInputUsePhone", 9}, {"CardSettleUsePrint", 15}, {"CardSettleUsePhone", 13}, {"PosRemindCoupon", 72}, {"PosRegCustomerDeliverCard", 71}, {"DepositInputPhone", 38}, {"CancelDepositCanntPresent", 3}, {"OrderMaxPointPayRate", 68}, {"PosReturnCardForceReason", 73}, {"EnableCardDeadline", 47}, {"CardRegisterEnableSmsCheck", 12}, {"CardChangeMigrateToCustomer", 4}, {"CardInputUsePhoneSuffix", 10}, {"CardSettleUsePhoneSuffix", 14}, {"EnrollCardAllowNotPhone", 54}, {"CustomerNotCheckPhoneLength", 30}, {"EntryCardIsTheSettlementCard", 55}, {"InputPhoneUseCouponNeedSmsCheck", 61}, {"EnableNewPaymentDiscountRule", 52}}},
    {"TCardRecords", {{"RecordsType", 9}, {"RecordsDate", 5}, {"RecordsOperator", 7}, {"RecordsCustNum", 4}, {"RecordsPrintedNum", 8}, {"RecordsCardType", 2}, {"RecordsMome", 6}, {"RecordsCustName", 3}, {"RecordsBranchName", 1}}},
    {"TCardUser", {{"CardBalance", 1}, {"CardUserAddress", 3}, {"CardUserBirth", 6}, {"CardUserCardType", 7}, {"CardUserCustName", 11}, {"CardUserCustSex", 12}, {"CardUserDate", 13}, {"CardUserDeadline", 14}, {"CardUserEmail", 16}, {"CardUserStorage", 45}, {"CardUserFirm", 20}, {"CardUserIdCardNum", 22}, {"CardUserIdCardType", 23}, {"CardUserMemo", 29}, {"CardUserNum", 30}, {"CardUserPassword", 33}, {"CardUserPhone", 35}, {"CardUserPhysicalNum", 36}, {"CardUserPrintedNum", 37}, {"CardUserState", 44}, {"CardUserTips", 47}, {"SystemBookCode", 63}, {"CardUserEnrollShop", 17}, {"CardUserInitTime", 24}, {"CardUserTotalCash", 48}, {"CardUserTotalInvoice", 49}, {"CardUserConsumeCount", 10}, {"CardUserDepositCount", 15}, {"CardUserBalanceCount", 5}, {"CardUserInvoiceCount", 25}, {"CardUserRefNum", 38}, {"CardUserRefType", 39}, {"CardUserLocked", 27}, {"CardUserOperator", 32}, {"CardUserFlag", 21}, {"CardUserLastEditTime", 26}, {"CardUserUuid", 50}, {"CardUserTempPoint", 46}, {"CardUserRevoker", 40}, {"CardUserRevokeTime", 43}, {"CardUserRevokeShop", 42}, {"CardUserRevokerBalance", 41}, {"OriCardUser", 54}, {"CardUserOpenId", 31}, {"CardUserExceptionFlag", 18}, {"CardUserExceptionMemo", 19}, {"PresendTicketSendDetails", 56}, {"OriCardUserNum", 55}, {"RevokeShiftBizday", 59}, {"RevokeShiftNum", 60}, {"RevokeBalance", 57}, {"CardUserMaxConsumeCount", 28}, {"CardUserChangeEnabled", 9}, {"CardUserAlipayNo", 4}, {"ShiftTableBizday", 61}, {"ShiftTableNum", 62}, {"CustomerId", 52}, {"CustomerDiscount", 51}, {"CardUserCardTypeName", 8}, {"DefaultCard", 53}, {"RevokeReason", 58}, {"CardPreDepositMoney", 2}, {"CardUserPaycode", 34}}},
    {"TCardUserLog", {{"CardUserLogFid", 4}, {"CardUserNum", 9}, {"SystemBookCode", 13}, {"BranchNum", 1}, {"CardUserLogType", 8}, {"CardUserLogOperator", 6}, {"CardUserLogTime", 7}, {"CardUserLogBranchName", 2}, {"CardUserLogMemo", 5}, {"CardUserLogContext", 3}, {"ShiftTableBizday", 11}, {"ShiftTableNum", 12}, {"CardUserRevokeMoney", 10}}},
    {"TCardUserUpgrade", {{"CardUpgradeNum", 2}, {"SystemBookCode", 9}, {"CardUserNum", 8}, {"CardUpgradeOriCardType", 5}, {"CardUpgradeNewCardType", 1}, {"CardUpgradeStatus", 6}, {"CardUpgradeTime", 7}, {"CardUpgradeOperateTime", 4}, {"CardUpgradeOperateShop", 3}}},
    {"TClientGrade", {{"ClientGradeNum", 2}, {"SystemBookCode", 3}, {"ClientGradeName", 1}}},
    {"TClientItemHistory", {{"OrderDetailPrice", 1}, {"OrderTime", 2}}},
    {"TConsumePoint", {{"ConsumePointCustNum", 8}, {"SystemBookCode", 38}, {"ConsumePointPrintedNum", 21}, {"ConsumePointPhysicalNum", 18}, {"ConsumePointDate", 9}, {"ConsumePointBalance", 3}, {"ConsumePointPoint", 19}, {"ConsumePointOperator", 17}, {"ConsumePointMemo", 15}, {"ConsumePointFid", 10}, {"BranchNum", 1}, {"ShiftTableNum", 37}, {"ShiftTableBizday", 36}, {"ConsumePointCount", 6}, {"ConsumePointCardType", 5}, {"ConsumePointBranchName", 4}, {"ConsumePointCustName", 7}, {"ConsumePointRefBillNo", 22}, {"ConsumePointItemNum", 14}, {"ConsumePointStorehouseNum", 24}, {"ConsumePointAmount", 2}, {"ItemCode", 28}, {"ItemName", 30}, {"ItemSaleMoney", 31}, {"ItemTransferMoney", 32}, {"ItemCostMoney", 29}, {"ConsumePointItemName", 13}, {"ReSendFid", 35}, {"ConsumePointItemCode", 11}, {"ConsumePointType", 25}, {"PresendTicketSendDetails", 34}, {"ConsumePointPrice", 20}, {"ConsumePointRepealed", 23}, {"CustomerId", 26}, {"ConsumePointMoney", 16}, {"PointOrderFid", 33}, {"ConsumePointItemGradeNum", 12}, {"CustomerPhone", 27}}},
    {"TCustCouponAction", {{"ActionId", 9}, {"SystemBookCode", 20}, {"ActionName", 12}, {"ActionCreateTime", 5}, {"ActionCreator", 6}, {"ActionAuditTime", 3}, {"ActionAuditor", 2}, {"ActionAppliedBranch", 1}, {"ActionStateCode", 13}, {"ActionStateName", 14}, {"ActionMemo", 10}, {"ActionDateFrom", 7}, {"ActionDateTo", 8}, {"ActionVoidTime", 16}, {"ActionVoidor", 15}, {"ActionMoney", 11}, {"ActionCardType", 4}, {"CustCouponActionDetails", 19}, {"AppliedBranchArray", 17}, {"CardTypeArray", 18}}},
    {"TCustCouponActionDetail", {{"ActionId", 12}, {"ActionDetailNum", 6}, {"SystemBookCode", 14}, {"ActionDetailAmount", 1}, {"ActionDetailDate", 3}, {"ActionDetailTypeCode", 8}, {"ActionDetailTypeName", 9}, {"ActionDetailBranch", 2}, {"ActionDetailValue", 11}, {"ActionDetailDay", 4}, {"ActionDetailSelfBranch", 7}, {"ActionDetailEffectiveDate", 5}, {"ActionDetailValidDays", 10}, {"CouponActionDetailId", 13}}},
    {"TCustCouponDeposit", {{"DepositId", 14}, {"SystemBookCode", 29}, {"BranchNum", 3}, {"ShiftTableNum", 28}, {"ShiftTableBizday", 27}, {"DepositCustNum", 12}, {"DepositCardType", 9}, {"DepositPrintedNum", 24}, {"DepositCategory", 10}, {"DepositType", 25}, {"DepositMoney", 18}, {"DepositInvoice", 15}, {"DepositDate", 13}, {"DepositOperator", 19}, {"DepositPaymentType", 20}, {"DepositPaymentTypeName", 21}, {"DepositBillref", 7}, {"DepositMemo", 17}, {"DepositPhysicalNum", 23}, {"DepositCustName", 11}, {"DepositBranchName", 8}, {"AccountBankNum", 1}, {"DepositMachine", 16}, {"DepositAntiFid", 6}, {"TicketSend", 30}, {"ActionId", 2}, {"DepositActionName", 5}, {"ChannelName", 4}, {"DepositPhone", 22}, {"RefundBranchNum", 26}}},
    {"TDepositPresent", {{"PresentCode", 7}, {"PresentLow", 9}, {"PresentTop", 14}, {"PresentMoney", 10}, {"CardTypes", 2}, {"PosPaymentTypeParams", 6}, {"PresentStartDate", 13}, {"PresentEndDate", 8}, {"AppliedBranchs", 1}, {"PresentRepeat", 11}, {"PresentRepeatType", 12}, {"LevelIds", 3}, {"OnFirstDeposit", 5}, {"OnceCustomerDeposit", 4}, {"Week", 15}}},
    {"TExpressCompany", {{"ExpressCompanyName", 6}, {"ExpressCompanyLinkMan", 3}, {"ExpressCompanyPhone", 7}, {"ExpressCompanyFax", 2}, {"ExpressCompanyMobile", 5}, {"ExpressCompanyAddr", 1}, {"ExpressCompanyWeb", 8}, {"ExpressCompanyMemo", 4}}},
    {"TItemClientGrade", {{"ItemClientGradeNum", 2}, {"ClientGradeNum", 1}, {"SystemBookCode", 5}, {"ItemNum", 4}, {"ItemClientGradePrice", 3}}},
    {"TLocalMaxData", {{"ShiftTables", 9}, {"POSOrder", 7}, {"PaymentOrder", 6}, {"InvoiceChange", 5}, {"CardDeposit", 3}, {"CardConsume", 2}, {"ConsumePoint", 4}, {"TicketSendDetails", 10}, {"CardChange", 1}, {"ReplaceCard", 8}}},
    {"TMobilePosRequest", {{"Cmd", 5}, {"Bookcode", 1}, {"Termid", 9}, {"UserCode", 10}, {"UserPw", 11}, {"CardPhysicalNum", 4}, {"CardNum", 3}, {"CardBalance", 2}, {"DepositCount", 8}, {"ConsumeCount", 6}, {"ConsumeMoney", 7}}},
    {"TMobilePosResponse", {{"Cmd", 6}, {"ResResult", 11}, {"ResReason", 10}, {"Servertime", 12}, {"CardNum", 4}, {"CardPrintNum", 5}, {"CardKey", 3}, {"CardBalance", 2}, {"DepositCount", 9}, {"ConsumeCount", 7}, {"UserName", 13}, {"ConsumeFid", 8}, {"BookName", 1}}},
    {"TOmsParam", {{"AppSecret", 1}, {"Enable", 2}, {"StorehouseNum", 3}}},
    {"TOriCardUser", {{"CardUserNum", 16}, {"SystemBookCode", 27}, {"CardUserCustName", 6}, {"CardUserBirth", 5}, {"CardUserCustSex", 7}, {"CardUserIdCardType", 12}, {"CardUserIdCardNum", 11}, {"CardUserPhone", 22}, {"CardUserAddress", 4}, {"CardUserEmail", 9}, {"CardUserDeadline", 8}, {"CardUserStorage", 25}, {"CardUserMemo", 13}, {"CardUserTips", 26}, {"CardUserFirm", 10}, {"CardUserPrintedNum", 23}, {"CardUserState", 24}, {"CardUserOperator", 21}, {"CardBalanceMoney", 1}, {"CardBalancePresentMoney", 3}, {"CardBalancePoint", 2}, {"CardUserNewPrintedNum", 15}, {"CardUserNewNum", 14}, {"CardUserOperateTime", 20}, {"CardUserOperateBranch", 18}, {"CardUserOperateBizday", 17}, {"CardUserOperateShift", 19}}},
    {"TPOSCollect", {{"POSCount", 1}, {"PosMoney", 2}}},
    {"TPOSShowCollect", {{"CurrentMoney", 1}, {"LastMoney", 3}, {"CurrentMonthMoney", 2}, {"LastMonthMoney", 4}}},
    {"TPointExchange", {{"GoodsName", 2}, {"GoodsPoint", 4}, {"GoodsNum", 3}, {"ItemNum", 7}, {"ItemGradeNum", 5}, {"ItemName", 6}, {"NameIsItemName", 8}, {"AppliedBranchArray", 1}}},
    {"TPointOrder", {{"PointOrderFid", 14}, {"SystemBookCode", 21}, {"BranchNum", 2}, {"PointOrderName", 16}, {"PointOrderStart", 17}, {"PointOrderEnd", 13}, {"PointOrderAppliedBranch", 5}, {"PointOrderCreator", 11}, {"PointOrderCreateTime", 10}, {"PointOrderAuditor", 6}, {"PointOrderAuditTime", 7}, {"PointOrderCancelOperator", 8}, {"PointOrderCancelTime", 9}, {"PointOrderMemo", 15}, {"PointOrderState", 18}, {"AppliedBranchs", 1}, {"PointOrderDetailArray", 12}, {"PointOrderWeek", 20}, {"PointOrderType", 19}, {"CouponActionId", 3}, {"ExceptBranch", 4}}},
    {"TPointOrderDetail", {{"PointOrderFid", 20}, {"PointOrderDetailNum", 16}, {"PointOrderDetailItemCode", 11}, {"PointOrderDetailItemName", 12}, {"PointOrderDetailItemSpec", 13}, {"PointOrderDetailItemUnit", 14}, {"PointOrderDetailPoint", 18}, {"PointOrderDetailAmount", 10}, {"ItemNum", 9}, {"PointOrderDetailMoney", 15}, {"PointOrderDetailTotalAmount", 19}, {"PointOrderDetailOneAmount", 17}, {"ItemGradeNum", 8}, {"CouponTypeId", 6}, {"CouponAmount", 2}, {"ValidType", 21}, {"CouponStartDate", 4}, {"CouponEndDate", 3}, {"CouponStartDay", 5}, {"CouponValidDay", 7}, {"CouponActionDetailId", 1}}},
    {"TPosItemSaleSummary", {{"SystemBookCode", 17}, {"BranchNums", 5}, {"BizDayFrom", 2}, {"BizDayTo", 3}, {"PosItems", 15}, {"PosItemBrand", 13}, {"ContainChild", 9}, {"PosItemCategoryList", 14}, {"ACategorys", 1}, {"QueryType", 16}, {"ItemSummaryList", 12}, {"BranchCategorySummaryList", 4}, {"BranchSummaryList", 6}, {"CategorySummaryList", 8}, {"DepartmentSummaryList", 10}, {"BrandSummaryList", 7}, {"ItemNums", 11}}},
    {"TPosOrder", {{"OrderNo", 70}, {"ClientFid", 12}, {"BranchNum", 4}, {"SystemBookCode", 117}, {"ShiftTableNum", 114}, {"ShiftTableBizDay", 113}, {"OrderDate", 56}, {"OrderSoldBy", 91}, {"OrderDiscountMoney", 58}, {"OrderMgrDiscountMoney", 69}, {"OrderState", 93}, {"OrderOperator", 73}, {"OrderOperateTime", 72}, {"OrderCommission", 51}, {"OrderFlag", 62}, {"OrderPrintedNum", 84}, {"OrderCardUser", 44}, {"OrderCardTypeDesc", 43}, {"OrderMemo", 68}, {"PosClient", 108}, {"PosOrderDetailArray", 110}, {"OrderTotalMoney", 102}, {"OrderRound", 88}, {"OrderBalance", 35}, {"OrderTotalInvoice", 101}, {"OrderChange", 46}, {"OrderTime", 99}, {"OrderMachine", 66}, {"OrderChangeAuditor", 47}, {"OrderChangeTime", 49}, {"OrderPayee", 77}, {"PaymentArray", 107}, {"OrderPaymentMoney", 78}, {"LayawayOrderNo", 30}, {"InvoiceChangeArray", 29}, {"ClientOrder", 13}, {"StorehouseNum", 115}, {"OrderRefBillNo", 86}, {"OrderPoint", 80}, {"OrderGrossProfit", 63}, {"OrderCouponTotalMoney", 54}, {"OrderCouponPaymentMoney", 53}, {"CardPoint", 9}, {"CardBanlance", 7}, {"OrderPayDiscount", 76}, {"HasCalcPayDiscount", 26}, {"DefaultPointMultiple", 19}, {"OrderSynchFlag", 96}, {"OrderRePrintFlag", 87}, {"OrderCardUserNum", 45}, {"OrderCardType", 42}, {"PresendTicketSendDetails", 111}, {"OrderSource", 92}, {"OrderUserGroup", 104}, {"OrderOriPayment", 74}, {"OrderCardPhone", 41}, {"OrderPromotionDiscountMoney", 85}, {"OrderPostFee", 82}, {"OrderExternalNo", 61}, {"OrderItemCount", 64}, {"OrderTimeChar", 100}, {"OrderCardOpenId", 40}, {"OrderStockFlag", 95}, {"OrderDetailItemCount", 57}, {"OrderCardChange", 38}, {"CardChangeBalance", 8}, {"EnableCardChange", 22}, {"OrderTaxMoney", 98}, {"ReSendFid", 112}, {"OrderOnlineDiscount", 71}, {"OrderCardAlipayNo", 37}, {"BranchName", 3}, {"UsedTicketNoDiscount", 121}, {"OrderCouponTotalValue", 55}, {"OriOrderNo", 105}, {"OrderPayNo", 79}, {"CustomerId", 15}, {"OpenId", 34}, {"AlipayUserId", 1}, {"CustomerDiscount", 14}, {"CardUserChangeEnabled", 10}, {"CustomerLevel", 16}, {"ChannelName", 11}, {"OrderOriPaymentMoney", 75}, {"EnableOpenCashBox", 23}, {"ExpectedDeliveryTime", 24}, {"SupportPaymentTypes", 116}, {"OrderTaoXianDa", 97}, {"OnlineOrderPoint", 32}, {"OnlineOrderSeq", 33}, {"OrderStep", 94}, {"BirthDate", 2}, {"PackageFee", 106}, {"TransactionNo", 120}, {"IgnoreShareDiscount", 27}, {"InputCardType", 28}, {"OrderCardMaxPresentMoney", 39}, {"OrderMemberDiscount", 67}, {"OrderClientDiscount", 50}, {"OrderPresentDiscount", 83}, {"ManualChangedMoney", 31}, {"OrderBuyerReceive", 36}, {"TotalCouponSaleShareDiscount", 118}, {"PosDepositToCenterAccount", 109}, {"CardBalance", 6}, {"DiscountCodeDiscount", 20}, {"OrderCouponDate", 52}, {"CustomerLevelName", 17}, {"CustomizePackageDiscount", 18}, {"CancleNoPolcy", 5}, {"OrderChangePriceDiscount", 48}, {"OrderSaleChannel", 89}, {"OrderSaleType", 90}, {"OrderTransactionType", 103}, {"OrderLimitTimePolicyBarcodeDiscount", 65}, {"OrderPolicyPromotionMoney", 81}, {"TotalExchangeCardSaleShareDiscount", 119}, {"FirstConsumeTime", 25}, {"OrderEvaluationStarScore", 60}, {"OrderEvaluationScore", 59}, {"EmployeeNum", 21}}},
    {"TPrePosOrder", {{"OrderNo", 1}, {"OrderType", 3}, {"OrderTime", 2}, {"SystemBookCode", 4}}},
    {"TQueryOrderDetail", {{"SystemBookCode", 15}, {"BranchNums", 1}, {"DateFrom", 3}, {"DateTo", 4}, {"PosMachine", 12}, {"ItemNums", 5}, {"OrderPayee", 9}, {"OrderNo", 8}, {"MoneyCompare", 6}, {"PaymentMoney", 11}, {"PriceCompare", 13}, {"SalePrice", 14}, {"ClientFid", 2}, {"OrderException", 7}, {"OrderSoldBy", 10}}},
    {"TRelatCard", {{"RelatCardFid", 9}, {"SystemBookCode", 24}, {"BranchNum", 2}, {"ShiftTableBizday", 22}, {"ShiftTableNum", 23}, {"RelatCardCustNum", 8}, {"RelatCardCardType", 6}, {"RelatCardBranchName", 5}, {"RelatCardCustName", 7}, {"RelatCardPrintedNum", 21}, {"RelatCardPhysicalNum", 20}, {"RelatCardOldDeadline", 14}, {"RelatCardNewDeadline", 13}, {"RelatCardOperator", 16}, {"RelatCardMoney", 12}, {"RelatCardMemo", 11}, {"RelatCardOperateTime", 15}, {"RelatCardPaymentType", 17}, {"RelatCardPaymentTypeName", 18}, {"RelatCardBillref", 4}, {"RelatCardBankName", 3}, {"AccountBankNum", 1}, {"UnCheckShiftTable", 25}, {"RelatCardMachine", 10}, {"RelatCardPayNo", 19}}},
    {"TReplaceCard", {{"ReplaceCardCustNum", 8}, {"BranchNum", 2}, {"ReplaceCardOldPrintedNum", 18}, {"ReplaceCardOldPhysicalNum", 17}, {"ReplaceCardOldDeadline", 16}, {"ReplaceCardNewPrintedNum", 15}, {"ReplaceCardNewPhysicalNum", 14}, {"ReplaceCardNewDeadline", 13}, {"ReplaceCardOperator", 20}, {"ReplaceCardMoney", 12}, {"ReplaceCardMemo", 11}, {"ReplaceCardOperateTime", 19}, {"ReplaceCardPaymentType", 21}, {"ReplaceCardPaymentTypeName", 22}, {"ReplaceCardBankName", 3}, {"ReplaceCardBillref", 4}, {"ReplaceCardFid", 9}, {"SystemBookCode", 27}, {"ReplaceCardCardType", 6}, {"ReplaceCardBranchName", 5}, {"ReplaceCardCustName", 7}, {"AccountBankNum", 1}, {"ReplaceInitCardNum", 24}, {"ShiftTableBizday", 25}, {"ShiftTableNum", 26}, {"ReplaceCardMachine", 10}, {"ReplaceCardPayNo", 23}}},
    {"TRetailPosLog", {{"RetailPosLogId", 7}, {"SystemBookCode", 22}, {"BranchNum", 1}, {"RetailPosLogBizday", 6}, {"RetailPosLogOperator", 13}, {"RetailPosLogTime", 20}, {"RetailPosLogType", 21}, {"RetailPosLogItemNum", 9}, {"RetailPosLogItemName", 8}, {"RetailPosLogMoney", 12}, {"RetailPosLogMemo", 11}, {"RetailPosLogAuthorize", 5}, {"RetailPosLogSynchFlag", 19}, {"RetailPosLogShiftNum", 17}, {"RetailPosLogMachine", 10}, {"RetailPosLogOrderNo", 14}, {"RetailPosLogStdPrice", 18}, {"RetailPosLogPrice", 15}, {"RetailPosLogAmount", 4}, {"RetailPosLogPrice2", 16}, {"PosItemPackageNum", 2}, {"PosMachineTerminalId", 3}}},
    {"TShiftTablePayment", {{"SystemBookCode", 8}, {"BranchNum", 1}, {"ShiftTableBizday", 2}, {"ShiftTableNum", 3}, {"ShiftTablePaymentNum", 5}, {"ShiftTablePaymentType", 7}, {"ShiftTablePaymentMoney", 4}, {"ShiftTablePaymentSyncFlag", 6}}},
    {"TStoreItemClient", {{"ClientFid", 2}, {"ItemNum", 3}, {"SystemBookCode", 9}, {"BranchNum", 1}, {"StoreItemClientAgreementPrice", 4}, {"StoreItemClientLastestPrice", 5}, {"StoreItemClientMaxPrice", 6}, {"StoreItemClientMinPrice", 8}, {"StoreItemClientMemo", 7}}},
};

// Fixes the sorting rule of the wire: names compare without regard to case, and characters compare
// one by one. The pairs below are chosen because a plain byte comparison would put them the other
// way round.
TEST_F(ModelRecordsTest, SaleParameterWireOrderIsCaseInsensitiveAlphabetical)
{
    const TROClassInfo &cls = TPosSaleParam::kClassInfo;
    const auto names = WireNames(cls);
    // The sort is settled at the first differing letter: "AlipayAssignedItem" precedes
    // "AllowTicketSelect" because i comes before l in the third place.
    const std::vector<std::string> first = {"ActiveAutoKit", "AlipayAssignedItem", "AllowTicketSelect",
                                            "ApplyOnAssistScreen", "ApplyOnMainScreen"};
    // Guards the begin() + 5 on the next line, which would run past the end of a shorter list.
    ASSERT_GE(names.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5), first);
    // With case folded, "cance" sorts before "canch". In byte order the capital C of "CanChange"
    // (0x43) would come before the small c of "Cancel" (0x63) and the two would swap.
    EXPECT_LT(WirePosition(cls, "CancelItemNeedNote"), WirePosition(cls, "CanChangeAmountForWeightItem"));
    // Folded, "poi" comes before "pos". In byte order the capital O in "POS" would win over the
    // small o in "Point", and POSPrintExtraOrderNo would move to the front.
    EXPECT_LT(WirePosition(cls, "PointPresentActive"), WirePosition(cls, "POSPrintExtraOrderNo"));
    // Here the first three letters are equal once folded, so the fourth decides: c before p. This
    // shows that "Pos" and "POS" names are mixed together on the wire and do not form two separate
    // groups.
    EXPECT_LT(WirePosition(cls, "PosCloseAllowPlaceOrder"), WirePosition(cls, "POSPrintExtraOrderNo"));

    const TROClassInfo &branch = TBranch::kClassInfo;
    // A name that is the beginning of another sorts before it, so BranchExtend1 is followed
    // directly by BranchExtend10. Digits are compared as characters, not as numbers: a name ending
    // in 10 comes before one ending in 2.
    EXPECT_EQ(WirePosition(branch, "BranchExtend10"), WirePosition(branch, "BranchExtend1") + 1);
    // WirePosition counts from 0, so 0u means the first field on the wire. The tables in this file
    // count from 1, which is why other tests add one to the result.
    EXPECT_EQ(WirePosition(TAppliedBranch::kClassInfo, "AppliedBranchName"), 0u);
}

// Checks complete layouts: for each record in kWirePositions the row must name as many fields as
// the class has, and each named field must sit at its listed position. Classes are found through
// the registry, so this also needs the registration done in SetUp.
TEST_F(ModelRecordsTest, SalesAndCardRecordsSendEachFieldAtItsStatedPosition)
{
    for (const auto &[name, positions] : kWirePositions) {
        const TROClassInfo *cls = FindROClass(name);
        // The pointer is dereferenced on the next line, so an unregistered name has to stop the
        // test here.
        ASSERT_NE(cls, nullptr) << name;
        // This finds what the position checks can miss. A new field that sorts after all the
        // others shifts none of them, so every listed position would still match; only the number
        // of fields gives it away.
        EXPECT_EQ(positions.size(), cls->Fields.size()) << name;
        // The table counts from 1 and WirePosition from 0, hence the added one. Worked through for
        // TPrePosOrder: its fields sort as OrderNo, OrderTime, OrderType, SystemBookCode, so
        // OrderType has index 2 and must be listed as 3, although the row names it second.
        for (const auto &[field, position] : positions)
            EXPECT_EQ(WirePosition(*cls, field) + 1, position) << name << "." << field;
    }
}

// How the card and promotion records begin on the wire, as the servers read them.
const std::vector<std::pair<std::string, std::vector<std::string>>> kWireBeginnings = {
    {"TCardType", {"AppliedBranchs", "AppliedPosItems", "ApplyItemType", "BalanceLimit", "BirthDayDiscount", "BirthDiscountLevel"}},
    {"TGiftCardType", {"CardTypeId", "ItemScope", "PosItemCategories", "PosItemGrades", "PosItems"}},
    {"TBranchCardParam", {"DepositConsumeLimit", "DepositNeedOnline", "DepositTerminalLimit", "DepositUnSettlementLimit", "DisableConsumeWinning", "ExceptNeedPosOrderUserGroup", "PosNeedStockCarry"}},
    {"TPointRange", {"High", "Low", "Prop"}},
    {"TCardLoss", {"CardLossBranchName", "CardLossBranchNum", "CardLossCardType", "CardLossCustName", "CardLossFid", "CardLossMemo", "CardLossOperateName", "CardLossOperateTime", "CardLossOperator", "CardLossPhysicalNum", "CardLossPrintedNum", "CardUserNum", "ShiftTableBizday", "SystemBookCode"}},
    {"TCardUserCheckResult", {"CheckMsg", "CheckResult", "Warnning"}},
    {"TCardUserData", {"CardConsumeList", "CardDepositList", "CardLossList", "CardUser", "CardUserLogList", "CardUserRegisterList", "ConsumePointList", "RelatCardList", "ReplaceCardList"}},
    {"TQueryCardUser", {"CardPrintedNum", "CardPrintedNumLike", "CardUserBirth", "CardUserBirthFrom", "CardUserBirthMonth", "CardUserBirthTo", "CardUserBranchNums", "CardUserIDNum", "CardUserName", "CardUserNameLike", "CardUserPhone", "CardUserState", "CardUserType", "PageCount", "SystemBookCode"}},
    {"TCardPosConsume", {"BranchNum", "CardUserNum", "OrderMoney", "OrderNo", "ShiftTableBizday", "SystemBookCode"}},
    {"TVipPointRule", {"BirthdayPointValue", "CouponNoPoint", "DiscountItemNoPoint", "EnableBirthdayPoint", "EnableItemPointFlag", "ManualChangedNoPoint", "MgrDiscountNoPoint", "PaymentTypes", "PointRuleCategorys", "RuleContent", "RuleCreateTime", "RuleCreator", "RuleId", "RuleLastEditor", "RuleLastEditTime", "RuleMoney", "RuleName", "RuleType", "RuleValue", "SystemBookCode"}},
    {"TPointRule", {"Actived", "AddOnSetUp", "ConsumeMoney", "EnableItemPointFlag", "PointRuleCategorys", "PointValue", "RuleName"}},
    {"TPointRuleCategory", {"ConsumeMoney", "PointValue", "PosItemCategoryCode", "PosItemCategoryName"}},
    {"TClientPoint", {"BranchNum", "CardUserNum", "ClientPointBalance", "ClientPointBranchName", "ClientPointCustName", "ClientPointDate", "ClientPointDelFlag", "ClientPointFid", "ClientPointMemo", "ClientPointOperateType", "ClientPointOperator", "ClientPointRefBillNo", "ClientPointSource", "ClientPointSync", "ClientPointUuid", "CustomerId", "OriginalRefBillNo", "PointType", "ShiftTableBizday", "ShiftTableNum", "SystemBookCode"}},
    {"TPointClearLog", {"BranchNum", "ClearLogDate", "ClearLogDeadlineDate", "ClearLogId", "ClearLogMachine", "ClearLogMemo", "ClearLogOperator", "ClearLogStatus", "SystemBookCode"}},
    {"TPointSyncLog", {"BranchNum", "CardUserNum", "SyncLogItem", "SyncLogTime", "SystemBookCode"}},
    {"TPosPointExchange", {"PosPointExchangeCode", "PosPointExchangeName", "PosPointExchangeValue", "SystemBookCode"}},
    {"TVipLevelOffline", {"BirthDiscount", "BirthDiscountLevel", "DiscountType", "DiscountVithoutCoupon", "PaymentTypes", "PriceDiscount", "PriceLevel", "RuleId", "SystemBookCode", "VipLevelOfflineId", "VipPointRule"}},
    {"TCustomerLevel", {"CustomerLevelDetailArray", "CustomerLevelId", "CustomerLevelName", "CustomerLevelRank", "NeedPay", "PurchaseChannel"}},
    {"TVipCardUserLog", {"AccountBankNum", "BranchNum", "ShiftTableBizday", "ShiftTableNum", "SystemBookCode", "VipCardUserBirthday"}},
    {"TCardSettlement", {"AccountBankNum", "BranchNum", "CardConsumes", "CardDeposits", "CardSettlementAuditor", "CardSettlementAuditTime", "CardSettlementConsumeMoney", "CardSettlementCreateTime", "CardSettlementCreator", "CardSettlementDate", "CardSettlementDepositCash", "CardSettlementDepositMoney", "CardSettlementDetails", "CardSettlementDiscountMoney", "CardSettlementLastPaymentDate", "CardSettlementMemo", "CardSettlementMoney", "CardSettlementNo", "CardSettlementPaidMoney", "CardSettlementPaymentType", "CardSettlementPreNo", "CardSettlementReConsumeMoney", "CardSettlementRefBillNo", "CardSettlementState", "CardSettlementType", "CardSettlementUnConsumeMoney", "SystemBookCode", "ToBranchNum", "ToSystemBookCode"}},
    {"TCardSettlementDetail", {"CardSettlementDetailNum", "CardSettlementNo", "ConsumeFid", "DepositFid"}},
    {"TCoinWalletDetail", {"Balance", "BillNum", "BranchNum", "CoinWalletType", "CreatedAt", "CustomerId", "Machine", "Memo", "Money", "Operator", "Scene", "ShiftTableBizday", "ShiftTableNum"}},
    {"TPolicyDiscount", {"AppliedBranchArray", "BranchNum", "CardTypeArray"}},
    {"TDiscountCategory", {"AppliedPosItems", "Discount", "PosItemCategory"}},
    {"TMarketActionDetail", {"ActionId", "AppliedBranchs", "CouponActionDetailId"}},
    {"TSaleMode", {"SaleModeName", "SaleModeNum", "SaleModePay", "SystemBookCode"}},
    {"TSaleModeItem", {"ItemNum", "SaleModeItemName", "SaleModeItemNum", "SaleModeItemPrice", "SaleModeItemRate", "SaleModeItemSpec", "SaleModeItemUnit", "SaleModeNum", "SystemBookCode"}},
    {"TSaleModeBranch", {"BranchNum", "ItemNum", "SaleModeBranchNum", "SaleModeBranchPrice", "SaleModeBranchRate", "SaleModeBranchUnit", "SaleModeNum", "SystemBookCode"}},
};

// Compares only the start of each wire order with the row. Some rows cover the whole record, such
// as the three names of TPointRange; others stop early, such as TCardType with six names out of
// forty fields, and what follows those six is not checked here.
TEST_F(ModelRecordsTest, CardAndPromotionRecordsBeginAsTheServersRead)
{
    for (const auto &[name, first] : kWireBeginnings) {
        const TROClassInfo *cls = FindROClass(name);
        ASSERT_NE(cls, nullptr) << name;
        // WireNames gives the names in the order they are sent, not in the order they are
        // declared, so a slice from its front is the beginning of the message.
        const auto names = WireNames(*cls);
        // The slice below takes first.size() names, which is only valid when the class has at
        // least that many.
        ASSERT_GE(names.size(), first.size()) << name;
        // Iterator arithmetic takes a signed offset, so the unsigned size is converted explicitly.
        // Comparing whole vectors makes a failure print both lists, which shows at once where the
        // order departs.
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(first.size())),
                  first)
            << name;
    }
}

// Pins the two ends and one inner position of the largest order record, then uses a two-field
// record to show that declaration order and wire order are separate things.
TEST_F(ModelRecordsTest, OrderWireStartsAndEndsWhereTheServersExpect)
{
    const TROClassInfo &order = TPosOrder::kClassInfo;
    // Ends the test when the record has another number of fields, because the last place and the
    // place of OrderNo checked below hold for a record of 121 fields.
    ASSERT_EQ(order.Fields.size(), 121u);
    // Name is a C string, so the STREQ form is needed to compare the characters; EXPECT_EQ would
    // compare the addresses of the two literals.
    EXPECT_STREQ(order.WireOrder.front()->Name, "AlipayUserId");
    EXPECT_STREQ(order.WireOrder.back()->Name, "UsedTicketNoDiscount");
    // Index 69 plus one gives 70, the same place that kWirePositions lists for OrderNo. The test
    // for the cut message below depends on many fields lying before this one.
    EXPECT_EQ(WirePosition(order, "OrderNo") + 1, 70u);

    // Fields keeps the order of declaration and WireOrder the sorted order. ItemNum is declared
    // first, but "itemna" sorts before "itemnu", so ItemName is sent first. An index into one list
    // must never be used on the other.
    const TROClassInfo &item = TAppliedItem::kClassInfo;
    // Both lists are indexed below, so the size is settled first.
    ASSERT_EQ(item.Fields.size(), 2u);
    EXPECT_STREQ(item.Fields[0].Name, "ItemNum");
    EXPECT_STREQ(item.WireOrder[0]->Name, "ItemName");
}

// Checks runs of neighbouring fields instead of absolute places. Fields that sort before or after
// a run can come and go without touching these expectations, but a field that sorts into the
// middle of a run makes them fail.
TEST_F(ModelRecordsTest, LogisticsAndWholesaleWireOrders)
{
    // Takes names in the expected order and requires each to sit exactly one place after the one
    // before it. Four names therefore give three checks, and the message names the pair that came
    // apart.
    const auto in = [](const TROClassInfo &cls, std::vector<std::string> names) {
        // Starts at 1 because each step looks back at names[i - 1]. A list of one name, or none,
        // would check nothing.
        for (std::size_t i = 1; i < names.size(); ++i)
            EXPECT_EQ(WirePosition(cls, names[i]), WirePosition(cls, names[i - 1]) + 1)
                << cls.Name << ": " << names[i - 1] << " then " << names[i];
    };
    // By the count table this record has just two fields, so being neighbours in this order fixes
    // the whole layout: OutOrderFid first, ShipOrderFid second.
    in(TShipTransferOut::kClassInfo, {"OutOrderFid", "ShipOrderFid"});
    in(TShipWholesaleOrder::kClassInfo, {"ShipOrderFid", "WholesaleOrderFid"});
    // Another case where folding matters. Without case the parts run "paid", "paydiscount",
    // "paymentdate", "paymoney"; in byte order the capital M of "PayMoney" would place it before
    // "PaymentDate".
    in(TWholesaleOrder::kClassInfo, {"WholesaleOrderPaidMoney", "WholesaleOrderPayDiscount",
                                     "WholesaleOrderPaymentDate", "WholesaleOrderPayMoney"});
    // NotPrint is the beginning of the other two names and so precedes them; the other two are
    // then decided by N before R after "NotPrintBranch".
    in(TReport::kClassInfo, {"NotPrint", "NotPrintBranchNums", "NotPrintBranchRegionNums"});
    // The same record is sent with ShipOrderFid first, as checked above, so this line shows that
    // the sorting leaves the declared order in Fields alone.
    EXPECT_STREQ(TShipWholesaleOrder::kClassInfo.Fields[0].Name, "WholesaleOrderFid");
}

// Writes a new object of each class, reads it back, writes the result again and compares the two
// byte strings. Bytes are compared because that works alike for every class, without an equality
// operator on each. The layout itself is not judged here, since writer and reader could agree on
// another order; the position tests hold that.
TEST_F(ModelRecordsTest, EveryClassRoundTripsThroughTheBinaryWire)
{
    for (const TROClassInfo *cls : AllClasses()) {
        // The object is as Create leaves it, so this test covers default values only. Filled
        // strings, wide numbers and nested objects are covered by the tests with hand-built
        // records further down.
        std::unique_ptr<TROComplexType> original = cls->Create();
        TROBinaryMemoryStream stream;
        TROStreamSerializer writer(stream);
        WriteValue(writer, original.get(), *cls);
        // Keeps a copy of what the first write produced, to compare with the second write at the
        // end of the pass.
        const std::string bytes = stream.Bytes();

        // Writing leaves the stream positioned after the last byte, so it has to go back to the
        // start before anything can be read.
        stream.Seek(0);
        TROStreamSerializer reader(stream);
        std::unique_ptr<TROComplexType> read = ReadValue(reader, *cls);
        // read is dereferenced in the following lines, so a missing object must stop the test
        // here.
        ASSERT_NE(read, nullptr) << cls->Name;
        // Compares addresses: a class is identified by its one TROClassInfo object, so equal
        // addresses mean that the reader built exactly this class and not a relative of it.
        EXPECT_EQ(&read->ClassInfo(), cls);
        // The reader must use up everything the writer produced. Bytes left over would do no harm
        // at the end of a stream, but inside a longer message the next value would be read from
        // the wrong place.
        EXPECT_EQ(stream.Remaining(), 0u) << cls->Name;

        // A separate stream takes the second write, so the result holds nothing from the first
        // one.
        TROBinaryMemoryStream again;
        TROStreamSerializer rewriter(again);
        WriteValue(rewriter, read.get(), *cls);
        EXPECT_EQ(again.Bytes(), bytes) << cls->Name;
    }
}

// Clone must give an object of the same class with the same content that shares no nested object
// with the original. The nested objects are compared by address and the content through the
// serialised bytes.
TEST_F(ModelRecordsTest, EveryClassClonesIntoAnEqualIndependentObject)
{
    for (const TROClassInfo *cls : AllClasses()) {
        std::unique_ptr<TROComplexType> original = cls->Create();
        // Give every object field an object so the copy has something to be deep about.
        for (const TROFieldInfo &field : cls->Fields) {
            // Access yields an untyped pointer to the member inside the object. The cast to a
            // unique_ptr is valid for the Record and Array kinds only; on a String or a number it
            // would treat unrelated memory as an owner. The new object passes from Create's
            // pointer to the field by release and reset, so it has one owner throughout.
            if (field.Kind == TFieldKind::Record || field.Kind == TFieldKind::Array)
                static_cast<std::unique_ptr<TROComplexType> *>(field.Access(*original))->reset(
                    field.DeclaredClass->Create().release());
        }
        std::unique_ptr<TROComplexType> copy = original->Clone();
        // The loop below applies the field descriptions of cls to the copy. If the copy were of
        // another class, Access would point at the wrong members, so the test must not go on.
        ASSERT_EQ(&copy->ClassInfo(), cls);
        for (const TROFieldInfo &field : cls->Fields) {
            // Plain values have no address of their own to compare; they are covered by the byte
            // comparison after the loop.
            if (field.Kind != TFieldKind::Record && field.Kind != TFieldKind::Array)
                continue;
            // Both pointers are borrowed for comparison. The objects stay owned by original and
            // copy, which outlive them within this pass.
            const auto *mine = static_cast<std::unique_ptr<TROComplexType> *>(field.Access(*original))->get();
            const auto *theirs = static_cast<std::unique_ptr<TROComplexType> *>(field.Access(*copy))->get();
            // Has to come before the next check: mine is not null, so a field that the copy had
            // lost would also count as different and pass there.
            ASSERT_NE(theirs, nullptr) << cls->Name << "." << field.Name;
            EXPECT_NE(theirs, mine) << cls->Name << "." << field.Name;
        }
        // Two streams, each with its own serializer, keep the two outputs apart. WriteComplex
        // writes an object's own fields, so equal bytes mean equal values in all that is sent.
        TROBinaryMemoryStream a, b;
        TROStreamSerializer wa(a), wb(b);
        original->WriteComplex(wa);
        copy->WriteComplex(wb);
        EXPECT_EQ(a.Bytes(), b.Bytes()) << cls->Name;
    }
}

// The same promises as the two loops above, now with real values and an item inside a nested
// array, which objects fresh from Create do not have.
TEST_F(ModelRecordsTest, MachineWithItsDetailsCopiesDeeply)
{
    TPosMachine machine;
    machine.PosMachineName = "一号收银台";
    machine.PosMachineNum = 3;
    // Add creates the item inside the array and returns a pointer to it. The array keeps
    // ownership, so detail is valid as long as machine is and must not be deleted here.
    TPosMachineDetail *detail = machine.GetPosMachineDetails()->Add();
    detail->ItemNum = 1001;

    std::unique_ptr<TROComplexType> copy = machine.Clone();
    // Clone returns the base type. The unchecked cast relies on the copy being of the same class
    // as the original, which the clone test asserts for every class.
    auto &cloned = static_cast<TPosMachine &>(*copy);
    EXPECT_EQ(cloned.PosMachineName, "一号收银台");
    // GetItems(0) is used on the next lines, so there must be an item to fetch.
    ASSERT_EQ(cloned.GetPosMachineDetails()->Count(), 1);
    // The items themselves must be new, not only the array that holds them. Otherwise a change to
    // 1001 in the copy would show up in the original as well.
    EXPECT_NE(cloned.GetPosMachineDetails()->GetItems(0), detail);
    EXPECT_EQ(cloned.GetPosMachineDetails()->GetItems(0)->ItemNum, 1001);

    // A round trip keeps the nested detail too.
    TROBinaryMemoryStream stream;
    // One serializer does both directions here, on one stream. That works because it reads and
    // writes at the stream's position, which the Seek below sets back to the start.
    TROStreamSerializer serializer(stream);
    // WriteRecordValue and ReadRecordValue belong together and are given the same name and class
    // on both sides. They are not interchangeable with WriteComplex, which other tests use when
    // they need the bare fields.
    serializer.WriteRecordValue("m", &machine, TPosMachine::kClassInfo, -1);
    stream.Seek(0);
    auto read = serializer.ReadRecordValue("m", TPosMachine::kClassInfo, nullptr, -1);
    auto &back = static_cast<TPosMachine &>(*read);
    EXPECT_EQ(back.PosMachineNum, 3);
    // Peek shows whether the array arrived, as it can return null. Get offers an array to add to
    // even on a new machine, as used above, so it could not tell an array that arrived from one
    // that did not.
    ASSERT_NE(back.PeekPosMachineDetails(), nullptr);
    EXPECT_EQ(back.PeekPosMachineDetails()->GetItems(0)->ItemNum, 1001);
}

// Bytes taken by one field of a record that has just been created. The figures hold only while
// strings are empty and nested objects absent; callers with filled strings must add the text
// length themselves. By the layout string used further down, a new TConsumePoint has 28 four-byte
// fields, 9 eight-byte fields and one absent array: 112 + 72 + 1 = 185 bytes.
std::size_t WireSize(TFieldKind kind)
{
    switch (kind) {
    // String, Integer and Boolean share one result for different reasons: the string contributes
    // its length alone, while a Boolean is widened to four bytes on the wire.
    case TFieldKind::String:  // an empty String is its 4-byte length
    case TFieldKind::Integer:
    case TFieldKind::Boolean: return 4;
    case TFieldKind::Int64:
    case TFieldKind::Double:
    case TFieldKind::DateTime: return 8;
    // Catches every kind not named above, so a new scalar kind would be counted as one byte until
    // it gets a case of its own.
    default: return 1; // the presence byte of an absent object
    }
}

// Shows that WriteComplex puts out the fields and nothing else. A header, a field count, padding
// or a nested object that was present from the start would make the stream longer than the sum.
TEST_F(ModelRecordsTest, NewOrderBodyIsTheSumOfItsFieldSizes)
{
    TPosOrder order;
    TROBinaryMemoryStream stream;
    TROStreamSerializer serializer(stream);
    order.WriteComplex(serializer);
    std::size_t expected = 0;
    // Addition does not depend on order, so the declared list serves as well as the wire list
    // here.
    for (const TROFieldInfo &field : TPosOrder::kClassInfo.Fields)
        expected += WireSize(field.Kind);
    EXPECT_EQ(stream.Size(), expected);
}

// Cuts a message in the middle of one field and checks three things: the error names that field,
// the fields before it hold the values received, and the field itself and those after it keep what
// they had.
TEST_F(ModelRecordsTest, OrderReadCutAtOrderNoKeepsTheFieldsReadBefore)
{
    TPosOrder sent;
    // AlipayUserId is the first field on the wire and OrderNo the seventieth, so the value "2088"
    // is complete in the shortened message.
    sent.AlipayUserId = "2088";
    sent.OrderNo = "P0001";
    TROBinaryMemoryStream stream;
    TROStreamSerializer writer(stream);
    sent.WriteComplex(writer);
    // Adds up the sizes of all fields sent before OrderNo, which gives the offset at which
    // OrderNo's length begins.
    std::size_t offset = 0;
    // The walk must follow WireOrder. Fields has the declared order, and stopping at OrderNo there
    // would add up a different set of fields.
    for (const TROFieldInfo *field : TPosOrder::kClassInfo.WireOrder) {
        // Name is turned into a string so that the text is compared and not the pointer.
        if (std::string(field->Name) == "OrderNo")
            break;
        // A string takes four bytes for its length plus its text, so AlipayUserId counts 4 + 4 =
        // 8. Other kinds take their WireSize, which fits because no nested object was set in sent.
        offset += field->Kind == TFieldKind::String
                      ? 4 + static_cast<std::string *>(field->Access(sent))->size()
                      : WireSize(field->Kind);
    }
    // Six bytes past the offset are the four of the length and two of the five characters of
    // "P0001". The length is thus read whole and announces five characters, of which only "P0"
    // follows. The new stream is read from its beginning without a Seek.
    TROBinaryMemoryStream cut(stream.Bytes().substr(0, offset + 6)); // inside OrderNo's text

    TPosOrder received;
    // The old value marks the field as untouched: an emptied string or a partial "P0" would both
    // differ from it.
    received.OrderNo = "old";
    received.UsedTicketNoDiscount = true; // after OrderNo on the wire
    TROStreamSerializer reader(cut);
    // A plain try is used instead of EXPECT_THROW because the text of the exception is examined as
    // well.
    try {
        received.ReadComplex(reader);
        // Reached only if the read succeeds. FAIL returns from the test, so the checks after the
        // handler are not run on an order that should not have been read.
        FAIL() << "a cut message must not read";
    } catch (const core::EROException &e) {
        // The message has to name the field that was being read, which is what tells a reader of
        // the log where the two sides stopped agreeing. The full text is printed when the name is
        // not found.
        EXPECT_NE(std::string(e.what()).find("field \"OrderNo\""), std::string::npos) << e.what();
    }
    // A failed read is not rolled back: fields read before the cut keep their new values. Code
    // that catches this exception holds a mixture of old and new values in the object.
    EXPECT_EQ(received.AlipayUserId, "2088");
    // The member is assigned only when its whole text has arrived, so the two characters that were
    // there leave no trace.
    EXPECT_EQ(received.OrderNo, "old");
    // This is the last field on the wire. Still being true shows that the reader does not clear
    // the record before it starts.
    EXPECT_TRUE(received.UsedTicketNoDiscount);
}

// A peer built to the points record's published layout reads each field at its own offset:
// the bytes are walked here by that layout, not by this codec's reader.
TEST_F(ModelRecordsTest, PointsRecordReadsAtItsPublishedByteLayout)
{
    // The values differ from one another, so a value read from a neighbouring field is noticed.
    // The fields set are spread from the first place on the wire to the last, and those left alone
    // must still take up their bytes in between.
    TConsumePoint point;
    point.BranchNum = 7;
    point.ConsumePointBalance = 12.5;
    point.ConsumePointItemCode = "A11";
    point.ConsumePointItemGradeNum = 3;
    point.ConsumePointItemName = "Cup";
    point.ConsumePointItemNum = 42;
    point.ConsumePointRepealed = true;
    point.CustomerPhone = "138";
    point.ShiftTableNum = 9;
    point.SystemBookCode = "1001";
    TROBinaryMemoryStream stream;
    TROStreamSerializer serializer(stream);
    // Writes the fields without anything around them, so byte 0 belongs to the first field,
    // BranchNum, and the walk below can start there.
    point.WriteComplex(serializer);
    const std::string &bytes = stream.Bytes();

    // In wire order: I a 32-bit Integer, D a Double or TDateTime, S a String, B a Boolean (four
    // bytes), A an array (its presence byte; absent here).
    const std::string layout = "IDDSIISIDSSISISDSSDDSSBISSSSDSDDSASSIS";
    // Checks the string literal itself: one letter for each of the record's 38 fields. A letter
    // lost while editing would otherwise look like a fault in the record.
    ASSERT_EQ(layout.size(), 38u);
    // The position in bytes, shared by the two lambdas below; only take moves it.
    std::size_t at = 0;
    // Cuts the next size bytes off and moves on. The bound is checked by hand because substr
    // quietly returns fewer bytes when the end is near. It throws because FAIL cannot be used in a
    // function that returns a value.
    const auto take = [&](std::size_t size) {
        if (at + size > bytes.size())
            throw std::out_of_range("the record ends at byte " + std::to_string(bytes.size()));
        const std::string part = bytes.substr(at, size);
        at += size;
        return part;
    };
    // Builds the number from four bytes, lowest first on the wire. For 42 the bytes are 2A 00 00
    // 00; the loop starts at the last one, shifts up three zeros and adds 2A at the end. Shifting
    // gives the same result whatever the byte order of the host.
    const auto int32 = [&] {
        const std::string b = take(4);
        std::uint32_t v = 0;
        // The cast to unsigned char matters for bytes from 0x80 up: as a signed char they would be
        // extended with ones and overwrite the higher bits.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
        return static_cast<std::int32_t>(v);
    };
    // Every value is kept as text so that one list can hold all kinds. Its size also says how many
    // fields have been read completely, which the handler uses.
    std::vector<std::string> fields;
    try {
        for (char kind : layout) {
            switch (kind) {
            // A Boolean takes four bytes like an Integer, so both share this branch and true
            // appears as "1".
            case 'I':
            case 'B': fields.push_back(std::to_string(int32())); break;
            case 'D': {
                const std::string b = take(8);
                double v = 0;
                // Copies the eight bytes into the double as they stand, so the host must use the
                // same byte order and double format as the wire. memcpy avoids reading the
                // characters through a double pointer, which alignment and aliasing rules forbid.
                std::memcpy(&v, b.data(), sizeof v);
                // The stream prints up to six significant digits and no trailing zeros, so 12.5
                // gives "12.5", where std::to_string would give "12.500000".
                std::ostringstream text;
                text << v;
                fields.push_back(text.str());
                break;
            }
            case 'S': {
                // The length is read in a statement of its own, since it must be taken before the
                // text. "A11" lies there as 03 00 00 00 followed by three characters, seven bytes
                // in all.
                const std::int32_t length = int32();
                // A negative length turned into size_t would become an enormous count, so it is
                // raised to 0 first. The field then comes out empty and the walk goes on with the
                // next one.
                fields.push_back(take(static_cast<std::size_t>(std::max(0, length))));
                break;
            }
            // Only the presence byte is read, which suits an absent array. If the array were
            // present, its content would follow and every later field would be read from the wrong
            // place.
            default: fields.push_back(std::to_string(static_cast<unsigned char>(take(1)[0])));
            }
        }
    } catch (const std::out_of_range &e) {
        // A field is added to the list only after it has been read, so size() + 1 is the number,
        // from 1, of the field in which the bytes ran out.
        FAIL() << e.what() << " inside field " << fields.size() + 1;
    }
    // The walk must end exactly at the end. With the unset strings empty, that is the 185 bytes of
    // a new record plus 13 characters of text ("A11", "Cup", "138", "1001"), 198 in total.
    EXPECT_EQ(at, bytes.size()) << "bytes beyond the layout";
    // The indexes below go up to 37, so the list has to be complete.
    ASSERT_EQ(fields.size(), 38u);
    // Indexes count from 0, so each is one less than the place in kWirePositions:
    // ConsumePointItemCode is listed as 11 and stands in fields[10].
    EXPECT_EQ(fields[0], "7");
    EXPECT_EQ(fields[2], "12.5");
    EXPECT_EQ(fields[10], "A11");
    EXPECT_EQ(fields[11], "3") << "the item grade is an Integer";
    // Follows directly on the grade number. If that were sent with another width, the length of
    // this string would be read from the wrong bytes and "Cup" would not appear.
    EXPECT_EQ(fields[12], "Cup");
    EXPECT_EQ(fields[13], "42");
    EXPECT_EQ(fields[22], "1");
    EXPECT_EQ(fields[26], "138");
    // The presence byte of PresendTicketSendDetails, place 34: 0, because no array was attached to
    // this record.
    EXPECT_EQ(fields[33], "0");
    EXPECT_EQ(fields[36], "9");
    // The last field is right only if the width of every field before it was right too.
    EXPECT_EQ(fields[37], "1001");
}

TEST_F(ModelRecordsTest, WideNumbersAndBinaryFieldsSurviveTheWire)
{
    TCardUserUpgrade upgrade;
    // 2 to the power 33 plus 7 is 8589934599, which needs more than 32 bits. If any step narrowed
    // it to 32 bits, just the 7 would be left. The 1 is written as a 64-bit value because shifting
    // an ordinary int by 33 is undefined.
    upgrade.CardUpgradeNum = (std::int64_t{1} << 33) + 7;
    TROBinaryMemoryStream stream;
    TROStreamSerializer serializer(stream);
    serializer.WriteRecordValue("u", &upgrade, TCardUserUpgrade::kClassInfo, -1);
    // The same stream is read back, so the position has to return to the start first.
    stream.Seek(0);
    auto read = serializer.ReadRecordValue("u", TCardUserUpgrade::kClassInfo, nullptr, -1);
    EXPECT_EQ(static_cast<TCardUserUpgrade &>(*read).CardUpgradeNum, (std::int64_t{1} << 33) + 7);

    // The certificate: absent stays absent, present-empty stays present, bytes come back.
    for (const char *content : {static_cast<const char *>(nullptr), "", "\x30\x82\x01\x00cert"}) {
        // A new account on each pass, so no certificate from an earlier pass can be mistaken for
        // one that came over the wire.
        TAlipayAccount account;
        // For the null case GetWechatCert must not be called at all: it provides an object to
        // write into even on a new account, and the certificate would count as present. The empty
        // string does go through it, which gives a certificate that is present with no bytes.
        if (content)
            account.GetWechatCert()->Write(std::string_view(content));
        TROBinaryMemoryStream wire;
        TROStreamSerializer out(wire);
        out.WriteRecordValue("a", &account, TAlipayAccount::kClassInfo, -1);
        wire.Seek(0);
        auto back = out.ReadRecordValue("a", TAlipayAccount::kClassInfo, nullptr, -1);
        auto &got = static_cast<TAlipayAccount &>(*back);
        // The result is looked at through Peek, because Get would supply an object where none had
        // arrived and hide the difference this loop is about.
        if (!content) {
            EXPECT_EQ(got.PeekWechatCert(), nullptr);
        } else {
            // Separates present but empty from absent; for the "" case this check carries the
            // whole meaning, as there are no bytes to compare.
            ASSERT_NE(got.PeekWechatCert(), nullptr);
            EXPECT_EQ(got.PeekWechatCert()->Bytes(), std::string(content));
        }
    }
}

// DumpText must hide the values of fields marked secret but still list those fields, and must
// print ordinary values unchanged. Both sides are checked, since a dump with nothing in it would
// also contain no password.
TEST_F(ModelRecordsTest, SecretsNeverShowInTheTextDump)
{
    TCardUser card;
    card.CardUserPassword = "123456";
    TAlipayAccount account;
    account.AccountPrivateKey = "MIIEvQ-private";
    // The certificate is an object and not a plain string, so it takes a different path through
    // the dump and is checked separately.
    account.GetWechatCert()->Write("CERTBYTES");
    account.AccountName = "门店收款";
    // Both dumps are joined, so each search below covers the two records at once.
    const std::string text = card.DumpText() + account.DumpText();
    EXPECT_EQ(text.find("123456"), std::string::npos);
    // Searches for the beginning of the key only, so a dump that shortened the value and did not
    // hide it would fail as well.
    EXPECT_EQ(text.find("MIIEvQ"), std::string::npos);
    EXPECT_EQ(text.find("CERTBYTES"), std::string::npos);
    // The field keeps its line with name and type, and only the value is replaced. The exact text
    // is compared, so a change to the layout of the dump has to be carried over to this test.
    EXPECT_NE(text.find("CardUserPassword: String = ***"), std::string::npos);
    // The account name is not secret and has to be readable. It is also Chinese text, so its UTF-8
    // bytes must pass through the dump unescaped.
    EXPECT_NE(text.find("门店收款"), std::string::npos);

    // A second pair of records, because the marking is done field by field in each schema and says
    // nothing about other classes.
    TPosMachine machine;
    machine.PosMachineToken = "Zq7-9x";
    machine.PosMachineName = "1号机";
    TPosClient client;
    client.ClientPassword = "abc123";
    const std::string more = machine.DumpText() + client.DumpText();
    EXPECT_EQ(more.find("Zq7-9x"), std::string::npos);
    EXPECT_EQ(more.find("abc123"), std::string::npos);
    EXPECT_NE(more.find("PosMachineToken: String = ***"), std::string::npos);
    EXPECT_NE(more.find("ClientPassword: String = ***"), std::string::npos);
    EXPECT_NE(more.find("1号机"), std::string::npos);
}

// Fields whose names look like credentials but hold none. Every entry says why;
// anything else with such a name must be marked secret in its schema.
struct KnowinglyNotSecret
{
    // Both names are compared exactly, including case, with the names in the class description, so
    // a field that is renamed in the schema needs its entry here changed too.
    const char *Class;
    const char *Field;
};
// An entry counts only if the field exists, its name matches one of the parts in
// LooksLikeCredential and it is not marked secret. The test at the end requires every entry to be
// met, so adding one for a name that does not match makes it fail.
constexpr KnowinglyNotSecret kNotSecret[] = {
    {"TCardParameter", "ConsumeNeedPassword"},         // a flag: whether paying asks for the password
    {"TPosSaleParam", "NotAllowedUseAccPwdAuth"},  // a flag of the sale parameters
    {"TPosMachine", "PosMachineTokenCreate"},      // when the token was issued, not the token
    {"TCustomerDTO", "CertificateId"},             // the number of the member's identity document
    {"TCustomerDTO", "CertificateType"},           // the kind of that document
};

// Folds the name to capitals and looks for any of the parts anywhere in it. This is meant to be
// broad: "CertificateId" matches through CERT and "PosMachineTokenCreate" through TOKEN though
// neither holds a credential, and such names then need an entry in kNotSecret.
bool LooksLikeCredential(std::string_view name)
{
    std::string upper(name);
    // Taken by reference, so the copy is changed in place. The cast to unsigned char is required
    // because toupper is undefined for negative values, which a plain char can have.
    for (auto &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The parts must be written in capitals, as the name has been folded to capitals by now; a
    // part in small letters would never match. A bare KEY is not among them, so AccountPublicKey
    // does not match.
    for (const char *part : {"PASSWORD", "PWD", "TOKEN", "SECRET", "PRIVATEKEY", "SIGNKEY", "CERT"})
        if (upper.find(part) != std::string::npos)
            return true;
    return false;
}

// True only if class and field stand together in one entry, so a listed field name gives no
// exemption to the same name in another class. The string_views make the comparison look at
// characters and not at pointers.
bool ListedAsNotSecret(const char *cls, const char *field)
{
    for (const auto &entry : kNotSecret)
        if (std::string_view(entry.Class) == cls && std::string_view(entry.Field) == field)
            return true;
    return false;
}

// Every field with a telling name must be either marked secret or listed, and never both. It is a
// plain TEST without the fixture because it reads the class descriptions directly and looks
// nothing up in the registry.
TEST(ModelSecretsTest, EveryCredentialLookingFieldIsMarkedOrListed)
{
    // Offending fields are collected and reported together at the end, so one run gives the
    // complete list.
    std::vector<std::string> unmarked;
    // Counts the entries of kNotSecret that were met. Comparing it with the size of the list at
    // the end shows whether an entry no longer fits any field.
    std::size_t listedSeen = 0;
    // Goes through the record classes only; the array classes are not part of this check.
    for (const auto *cls : ModelRecordClasses()) {
        for (const auto &field : cls->Fields) {
            if (!LooksLikeCredential(field.Name))
                continue;
            if (ListedAsNotSecret(cls->Name, field.Name)) {
                // A field that is listed and also marked contradicts itself: either the entry or
                // the mark has to go.
                EXPECT_FALSE(field.Secret) << cls->Name << "." << field.Name
                                           << " is listed as not secret but marked";
                // Counted whether or not the expectation above held, because the entry did find
                // its field. With the five entries as they stand, five hits are needed.
                ++listedSeen;
            } else if (!field.Secret) {
                unmarked.push_back(std::string(cls->Name) + "." + field.Name);
            }
        }
    }
    // PrintToString puts all the collected Class.Field names into the failure message. Each of
    // them needs a secret mark in its schema, or an entry in kNotSecret with its reason.
    EXPECT_TRUE(unmarked.empty()) << "credential fields not marked secret: "
                                  << ::testing::PrintToString(unmarked);
    // A stale entry (a field renamed or removed) would hide nothing but rot the list.
    EXPECT_EQ(listedSeen, std::size(kNotSecret));
}

} // namespace
