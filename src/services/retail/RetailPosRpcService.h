// The till's client of the retail POS server's JSON-RPC methods. Every method is one call in
// the operation frame on the retail POS caller; the service keeps no state of its own, so a
// caller makes one for each use and drops it.
//
// The methods stand in the server's interface order. The retail POS server wraps every answer:
// the data is the "result" member of the JSON-RPC result object, and each reader reads it from
// there. Transfer objects whose records the till does not keep yet travel as JSON. A method that
// is not carried out yet raises the refusal with the class name, never an empty answer.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/memberdto.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "model/reports.h"
#include "model/sales.h"
#include "model/settings.h"
#include "model/sync.h"
#include "services/json/item/PosExchangeJson.h"
#include "services/json/item/PosImageUploadJson.h"
#include "services/json/item/PosItemReportJson.h"
#include "services/jsonrpc/RpcOperation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

//! One goods of a point exchange activity and the pieces exchanged of it.
struct TPointDetailItem
{
    int ItemNum = 0;
    std::int64_t ItemGradeNum = 0;
    std::string PointOrderFid;
    double Amount = 0;
};

class IRetailPosRpcService
{
public:
    static constexpr const char *kGuid = "{9D41E253-5151-1111-BEF9-3FBD011ACAC6}";

    virtual ~IRetailPosRpcService() = default;

    // --- 1 to 9 ----------------------------------------------------------------------------------
    //! The inspection report numbers of the items (numbers separated by commas; the book code
    //! is not sent), in the server's order. A number that is not a decimal integer raises a
    //! conversion error before anything is sent; a failed call raises the translated text.
    virtual std::vector<services::json::TPosItemReport> FindItemReports(const std::string &bookCode,
                                                              const std::string &itemNums) = 0;
    //! Sends an item picture (the book code is not sent); a failed call raises the translated
    //! text.
    virtual void UploadImage(const std::string &bookCode, const services::json::TPosImageUpload &image) = 0;
    //! The tenant's customised packages with their groups and lines (the book code is not sent:
    //! the params are [{}]); a failed call raises the translated text.
    virtual std::unique_ptr<model::TCustomizePackageArray>
    FindCustomizePackages(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TItemPolicyTemplateArray>
    FindItemPolicyTemplates(const std::string &bookCode, core::TDateTime lastEditTime) = 0;
    virtual TJsonValue FindConfigurationV2(const std::string &bookCode) = 0;
    //! The AI weighing records (the list object of the records; the book code is not sent).
    //! Never raises: a failure is logged with its label and leaves the message as passed; on
    //! success the message is set empty.
    virtual void
    BatchSave(const std::string &bookCode, const TJsonValue &records, std::string &message) = 0;
    //! Never raises: the address of the packaged master data, empty without one or on failure.
    virtual void FindSynchLogOssUrl(const std::string &bookCode, std::string &ossUrl) = 0;
    virtual TJsonValue QueryShopRecharges(const std::string &bookCode,
                                          const std::string &branchName) = 0;
    virtual void CreateShopRecharge(const std::string &bookCode, const TJsonValue &order) = 0;
    // --- 10 to 20: tenant, branches, users and rights --------------------------------------------
    virtual std::unique_ptr<model::TBranchArray>
    QueryBranches(const std::string &bookCode, core::TDateTime branchLastEditTime) = 0;
    //! The pieces the member centre counts as exchanged of each activity goods; empty after a
    //! failure (logged).
    virtual std::vector<TPointDetailItem> SumConsumePointAmount(const std::string &bookCode,
                                                                const std::vector<TPointDetailItem> &lines) = 0;
    virtual void RedFlushing(const std::string &bookCode, const std::string &orderNo) = 0;
    virtual std::unique_ptr<model::TSystemBookArray>
    ReadSystemBook(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TBranchRegionArray>
    FindBranchRegion(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TBranchGroupArray>
    FindBranchGroup(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TSystemRoleArray>
    FindSystemRole(const std::string &bookCode, core::TDateTime lastEditTime) = 0;
    virtual std::unique_ptr<model::TPrivilegeResourceNewArray>
    FindPrivilegeResources(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TBookResourceArray>
    FindBookResource(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TAppUserArray> FindAppUser(const std::string &bookCode,
                                                              int branchNum) = 0;
    virtual std::unique_ptr<model::TStorehouseArray>
    FindStorehouses(const std::string &bookCode) = 0;
    // --- 21, 22: the paged item and branch-price downloads ---------------------------------------
    virtual std::unique_ptr<model::TPosItemArray> FindPosItem(const std::string &bookCode,
                                                              std::int64_t itemNum,
                                                              int batchSize,
                                                              core::TDateTime lastEditTime) = 0;
    virtual std::unique_ptr<model::TStoreMatrixArray>
    FindStoreMatrix(const std::string &bookCode,
                    int branchNum,
                    std::int64_t itemNum,
                    core::TDateTime lastEditTime) = 0;
    // --- 23 to 29: promotion policies ------------------------------------------------------------
    virtual std::unique_ptr<model::TPolicyPromotionArray>
    FindPolicyPromotion(const std::string &bookCode, core::TDateTime lastEditTime) = 0;
    virtual std::unique_ptr<model::TPolicyPresentArray>
    FindPolicyPresent(const std::string &bookCode, core::TDateTime lastEditTime) = 0;
    virtual std::unique_ptr<model::TPolicyPresentArray>
    FindPolicyPresentOld(const std::string &bookCode, core::TDateTime lastEditTime) = 0;
    virtual std::unique_ptr<model::TPolicyPromotionMoneyArray>
    FindPolicyPromotionMoney(const std::string &bookCode, core::TDateTime lastEditTime) = 0;
    virtual std::unique_ptr<model::TPolicyPromotionQuantityArray>
    FindPolicyPromotionQuantity(const std::string &bookCode, core::TDateTime lastEditTime) = 0;
    virtual std::unique_ptr<model::TPolicyDiscountArray>
    FindPolicyDiscount(const std::string &bookCode, core::TDateTime lastEditTime) = 0;
    virtual std::unique_ptr<model::TPolicyTimeslotArray>
    FindPolicyTimeslot(const std::string &bookCode, core::TDateTime lastEditTime) = 0;
    // --- 30 to 49 --------------------------------------------------------------------------------
    virtual std::unique_ptr<model::TAccountBankArray>
    FindAccountBank(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TBranchResourceArray>
    FindBranchResource(const std::string &bookCode, int branchNum) = 0;
    virtual std::unique_ptr<model::TPointPolicyArray>
    FindPointPolicy(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TBranchItemArray> FindBranchItem() = 0;
    virtual std::unique_ptr<model::TBranchItemArray>
    FindByLastEditTime(core::TDateTime lastEditTime) = 0;
    virtual std::unique_ptr<model::TBranchItemGradeArray>
    FindBranchItemGrade(const std::string &bookCode,
                        int branchNum,
                        std::int64_t itemNum,
                        core::TDateTime lastEditTime) = 0;
    virtual std::unique_ptr<model::TEmployeeArray> FindEmployee(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TPosMachineArray> FindByBranch(const std::string &bookCode,
                                                                  int branchNum) = 0;
    virtual std::unique_ptr<model::TMarketActionArray>
    FindMarketAction(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TPointOrderArray>
    FindPointOrder(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TSaleModeArray> FindSaleMode(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TSaleModeItemArray>
    FindSaleModeItem(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TSaleModeBranchArray>
    FindSaleModeItemBranch(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TManagementTemplateArray> FindManagementTemplate(
        const std::string &bookCode, int branchNum, core::TDateTime lastEditTime) = 0;
    virtual std::unique_ptr<model::TPosScreenArray> FindPosScreenBottom(const std::string &bookCode,
                                                                        int branchNum) = 0;
    virtual std::unique_ptr<model::TSynchBasic> FindItemLabel(const std::string &bookCode,
                                                              int branchNum) = 0;
    virtual std::unique_ptr<model::TDiscountCodeArray>
    FindDiscountCode(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TPosPointExchangeArray>
    FindPointConvertParams(const std::string &bookCode, int branchNum) = 0;
    virtual std::unique_ptr<model::TPosPaymentTypeArray>
    FindPosPaymentType(const std::string &bookCode, int branchNum) = 0;
    virtual std::unique_ptr<model::TItemPolicyTemplateDetailArray>
    FindTrafficDriveItem(const std::string &bookCode) = 0;
    //! Message is cleared and comes back empty, also on success.
    // --- 50 to 56 --------------------------------------------------------------------------------
    virtual void LoginBranchForBramble(const std::string &bookCode,
                                       int branchNum,
                                       const std::string &terminalId,
                                       const std::string &touchVersion,
                                       const std::string &synchVersion,
                                       const std::string &firebirdVersion,
                                       std::string &message) = 0;
    virtual std::unique_ptr<model::TLocalMaxData>
    GetMaxPrimaryKey(const std::string &bookCode,
                     int branchNum,
                     const std::string &shiftTableBizday,
                     const std::string &terminalId) = 0;
    virtual std::unique_ptr<model::TBookResourceArray>
    FindBookResourceByName(const std::string &bookCode, const std::string &exceptNames) = 0;
    virtual std::unique_ptr<model::TPolicyPackageArray>
    FindPolicyPackage(const std::string &bookCode, core::TDateTime lastEditTime) = 0;
    virtual std::unique_ptr<model::TLimitPolicyBarcodeArray>
    FindLimitTimePolicyBarcodes(const std::string &bookCode, core::TDateTime time) = 0;
    //! Never raises: null for an unknown barcode or a failed call.
    virtual std::unique_ptr<model::TLimitPolicyBarcode>
    ReadLimitTimePolicyBarcodeByCode(const std::string &bookCode, const std::string &barcode) = 0;
    virtual std::unique_ptr<model::TAppUser>
    FindAppUserByAuthorizeCode(const std::string &authorizeCode) = 0;
    // --- 57 to 67 --------------------------------------------------------------------------------
    //! The tenant's prize-exchange activities with their offers (the book code is not sent).
    virtual std::vector<services::json::TPosExchangeActivityPosDTO> FindExchangeActivities(const std::string &bookCode) = 0;
    //! One page of the exchange records made between the dates; empty when the reply holds no
    //! page.
    virtual std::vector<services::json::TPosExchangeRecordPagePosDTO> PageExchangeRecords(const std::string &bookCode,
                                                                                int pageNumber,
                                                                                core::TDateTime dateFrom,
                                                                                core::TDateTime dateTo,
                                                                                int pageSize) = 0;
    //! Raises ERpcRefused for the server's error answer and ERpcOutcomeUnknown for a reply that
    //! does not say the record was taken (lost, not JSON, an error of code 0, a result code).
    virtual void UploadExchangeRecord(const std::string &bookCode,
                                      const model::TPosExchangeRecordPosDTO &record) = 0;
    //! The exchange record the till sent under its own number: nothing when the server holds
    //! none; raises when the reply does not say (a failed call, an error object, a reply that
    //! is neither a record of that number nor an empty answer).
    virtual std::optional<services::json::TPosExchangeRecordPagePosDTO> ReadExchangeRecord(const std::string &bookCode,
                                                                                 const std::string &tillRecordNo) = 0;
    //! One more print of the price-tag request. Never raises: a failure is logged.
    virtual void UpdatePricetagRequestPrintCount(const std::string &bookCode,
                                                 const std::string &requestFid) = 0;
    virtual std::unique_ptr<model::TPosItemPackageArray>
    FindPosItemPackages(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TRetailReportArray>
    FindReportFormat(const std::string &bookCode,
                     const std::string &reportType,
                     core::TDateTime lastEditTime) = 0;
    virtual std::unique_ptr<model::TAssistScreenTemplateArray>
    FindAssistScreenTemplate(const std::string &bookCode, int branchNum) = 0;
    virtual std::unique_ptr<model::TVipPointRuleArray>
    FindPointRule(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TPackageItem> ReadPackageItem(
        const std::string &bookCode, int branchNum, const std::string &packageItemCode) = 0;
    virtual std::unique_ptr<model::TPackageItem> SavePackageItem(
        const std::string &bookCode, int branchNum, const model::TPackageItem &item) = 0;
    virtual void SaveBranchResource(const model::TBranchResource &resource) = 0;

    // --- the POS cache: never raise; a failure is logged with its label --------------------------
    virtual void DeleteCache(const std::string &bookCode, const std::string &key) = 0;
    //! The value stored under the key (empty when the server has none); left as passed when
    //! the call fails.
    virtual void
    GetCache(const std::string &bookCode, const std::string &key, std::string &value) = 0;
    //! The expiry is passed to the server unchanged.
    virtual void SetCache(const std::string &bookCode,
                          const std::string &key,
                          const std::string &value,
                          int expireTime) = 0;

    // --- 71 to 80 --------------------------------------------------------------------------------
    virtual std::unique_ptr<model::TItemSpecArray> FindItemSpec(const std::string &bookCode,
                                                                int batchSize,
                                                                std::int64_t itemNum,
                                                                core::TDateTime lastEditTime) = 0;
    virtual void ChangePassword(const std::string &bookCode,
                                int appUserNum,
                                const std::string &oldPassword,
                                const std::string &newPassword) = 0;
    virtual std::unique_ptr<model::TBranchMatrix> FindBranchMatrix(const std::string &bookCode,
                                                                   int branchNum) = 0;
    virtual std::unique_ptr<model::TPosMachine> RefreshToken(const std::string &bookCode,
                                                             int branchNum,
                                                             const std::string &terminalId,
                                                             const std::string &token,
                                                             const std::string &requestId) = 0;
    virtual std::unique_ptr<model::TPosMachine> FetchToken(const std::string &bookCode,
                                                           int branchNum,
                                                           const std::string &terminalId,
                                                           const std::string &requestId) = 0;
    virtual void UpdatePosMachine(const model::TPosMachine &machine) = 0;
    virtual std::unique_ptr<model::TPolicyPromotionArray>
    FindPolicyPromotionWithoutDetail(const std::string &bookCode) = 0;
    virtual std::unique_ptr<model::TPolicyPromotionDetailArray>
    FindDetailByPos(const std::string &bookCode,
                    const std::string &policyNos,
                    const std::string &lastNo,
                    int lastDetailNum,
                    int batchSize) = 0;
    virtual void AuditShiftTable(const model::TShiftTable &shift,
                                 const model::TShiftTablePaymentArray &payments) = 0;
    virtual void SendMessageByTemplate(const std::string &phone,
                                       const std::string &templateId,
                                       const std::string &name1,
                                       const std::string &notSent,
                                       const std::string &name2) = 0;
};

namespace CoRetailPosRpcService {
//! A new service over the host's callers.
std::unique_ptr<IRetailPosRpcService> Create();
//! A new service over the given callers; the provider must outlive the service.
std::unique_ptr<IRetailPosRpcService> Create(IJsonCallerProvider &provider);
} // namespace CoRetailPosRpcService

} // namespace services
