// The local item service: the sale side's item reads and searches, the stock checks and
// template flags, and the bulk stores of the item downloads, over the local item tables. The
// operations without local meaning keep the refusal of the generated base.
#pragma once

#include "services/positem.h"

namespace localdb {

class TShopDBPool;

class TLocalPOSItemService final : public services::TLocalPOSItemServiceBase
{
public:
    explicit TLocalPOSItemService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalPOSItemService"; }

    // reads: pass-throughs to the item DAOs, new results owned by the caller
    std::unique_ptr<model::TPosItemArray> FindBySystemBook(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TPosItemArray>
    FindByManagementTemplate(const std::string &ASystemBookCode,
                             const std::string &AManagementTemplate) override;
    std::unique_ptr<model::TPosItemArray>
    FindValidBySystemBook(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TPosItemArray>
    FindItemByBarcode(const std::string &ASystemBookCode, const std::string &APosItemBarcode) override;
    std::unique_ptr<model::TPosItemArray> FindZeroStoreItem(const std::string &SystemBookCode,
                                                            std::int32_t StorehourseNum) override;
    std::unique_ptr<model::TPosItem> ReadItem(std::int32_t AItemNum) override;
    //! As ReadItem, on a connection of its own, closed again on every path.
    std::unique_ptr<model::TPosItem> ReadItemV2(std::int32_t AItemNum) override;
    std::unique_ptr<model::TPosItemArray> FindByMachine(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TPosItemArray>
    FindPosItemByMachine(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TPosItemArray> FindPosItemByWebMachine(const std::string &ASystemBookCode,
                                                                  std::int32_t ABranchNum,
                                                                  std::int32_t APosMachineNum) override;
    std::unique_ptr<model::TPosItemArray>
    FindPosItemsByCategory(const std::string &ASystemBookCode, const std::string &ACategory) override;
    std::unique_ptr<model::TPosItemArray>
    FindPosItemsByVarAndType(const std::string &ASystemBookCode,
                             const std::string &AItemFiterType,
                             const std::string &AKey) override;
    std::unique_ptr<model::TPosItemArray>
    FindItemGradeByBarcode(const std::string &ASystemBookCode,
                           const std::string &APosItemBarcode) override;
    //! At most 3000 item numbers from AItemNum upwards, joined with ",".
    std::string FindItemByNum(const std::string &ASystemBookCode, std::int32_t AItemNum) override;
    std::unique_ptr<model::TPosItemMatrix> ReadPosItemMatrix(std::int32_t AItemNum) override;
    std::unique_ptr<model::TPosItemMatrixArray>
    FindPosItemMatrix(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TPosItemGrade> ReadPosItemGrade(std::int32_t AItemGradeNum) override;
    std::unique_ptr<model::TPosItemArray>
    FindTrafficPosItems(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TPosItemArray>
    FindPosItemsByEqVarAndType(const std::string &ASystemBookCode,
                               const std::string &AItemFiterType,
                               const std::string &AKey,
                               bool EqualAll) override;

    // pass-through reads of the item tables beside the items, new results owned by the caller
    //! Every tenant's packaging boxes (the book is not used).
    std::unique_ptr<model::TPosItemPackageArray>
    FindPosItemPackage(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TBranchItemKitArray> FindBranchItemKit(const std::string &ASystemBookCode,
                                                                  std::int32_t ABranchNum) override;
    std::unique_ptr<model::TItemLabelArray> FindItemLabel(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TItemLabelItemArray>
    FindItemLabelItem(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TItemLabelBranchItemArray>
    FindItemLabelBranchItem(const std::string &ASystemBookCode, std::int32_t ABranchNum) override;
    std::unique_ptr<model::TItemPolicyTemplateArray>
    FindItemPolicyTemplate(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TItemSpecArray> FindItemSpecs() override;
    //! The tenant's audited customised packages still valid today, with their groups and rows,
    //! read in one read transaction.
    std::unique_ptr<model::TCustomizePackageArray> FindCustomizePackage(const std::string &ASystemBookCode) override;

    // stock checks and template flags (branch 99 has no store-matrix contribution)
    bool CheckInventory(const std::string &ASystemBookCode, std::int32_t ABranchNum) override;
    bool CheckInventoryCount(const std::string &ASystemBookCode, std::int32_t ABranchNum) override;
    std::string FindInventoryItemNums(const std::string &ASystemBookCode,
                                      std::int32_t ABranchNum) override;
    std::string FindZeroInventory(const std::string &ASystemBookCode,
                                  std::int32_t ABranchNum,
                                  std::int32_t AStorehouseNum) override;
    bool CheckEnablePackage(const std::string &ASystemBookCode) override;
    bool CheckPosMachine(const std::string &ASystemBookCode,
                         std::int32_t ABranchNum,
                         std::int32_t APosMachineNum) override;

    // bulk stores of downloads
    //! The tenant's downloaded items with their kit rows, barcodes, grades and extension rows,
    //! in one transaction (the second argument is not used).
    void Synchronize(const model::TSynchBasic *SynchBasic, bool PartSynch) override;
    void SavePosMachineItems(const std::string &ASystemBookCode,
                             const model::TPosItemArray *APosItems) override;
    void SaveTrafficPosItems(const std::string &ASystemBookCode,
                             const model::TItemPolicyTemplateDetailArray *AItemDetails) override;
    //! The tenant's item labels in place of its stored ones; nothing is written when the digest
    //! equals the stored "ItemLabel_DIGEST" of the tenant and branch, or when there are none.
    void SynchronizeItemLabel(const std::string &ASystemBookCode, std::int32_t ABranchNum,
                              const std::string &ADigst, const model::TItemLabelArray *AItemLabelArray) override;
    //! Every label-to-item link in place of all stored ones ("ItemLabelItem_DIGEST").
    void SynchronizeItemLabelItem(const std::string &ASystemBookCode, std::int32_t ABranchNum,
                                  const std::string &ADigst,
                                  const model::TItemLabelItemArray *AItemLabelItemArray) override;
    //! Every branch label-to-item link in place of all stored ones ("ItemLabelBranchItem_DIGEST").
    void SynchronizeItemLabelBranchItem(const std::string &ASystemBookCode, const std::string &ADigst,
                                        std::int32_t ABranchNum,
                                        const model::TItemLabelBranchItemArray *ALabelBranchItemArray) override;
    //! A pre-packed item with its rows, stored as the server saved it (under its id, a new one
    //! when it has none) in one transaction; the record as stored.
    std::unique_ptr<model::TPackageItem> SavePackageItem(const model::TPackageItem *APackageItem) override;
    //! The pre-packed item of the barcode at the branch, with its rows; null when none.
    std::unique_ptr<model::TPackageItem>
    FindPackageItem(const std::string &ASystemBookCode, std::int32_t ABranchNum, const std::string &ABarCode) override;
    //! The tenant's packaging boxes in place of its stored ones; nothing is written when the
    //! digest equals the stored "PosItemPackage_DIGEST" of the tenant and branch, or when there
    //! are none.
    void SynchronizePackage(const std::string &ASystemBookCode, std::int32_t ABranchNum, const std::string &ADigst,
                            const model::TPosItemPackageArray *APosItemPackageArray) override;
    //! The set's requisition items in place of every stored one of the tenant (all branches);
    //! nothing is written when the set's digest equals the stored one of its name + "_DIGEST",
    //! or when there are none.
    void SynchronizeBranchItem(const model::TSynchBasic *SynchBasic) override;
    //! The branch's kit compositions in place of its stored ones ("BranchItemKit_DIGEST").
    void SynchronizeBranchItemKit(const std::string &ASystemBookCode, std::int32_t ABranchNum, const std::string &ADigst,
                                  const model::TBranchItemKitArray *ABranchItemKitArray) override;
    std::unique_ptr<model::TBranchItemArray> FindBranchItems(const std::string &ASystemBookCode,
                                                             std::int32_t ABranchNum) override;
    //! Empties the branch-level tables (branch items, grades, kits, store matrices, the
    //! synchronisation log) and removes the tenant's resources and shifts of every other
    //! branch, in one transaction.
    void DeleteBranch(const std::string &ASystemBookCode, std::int32_t ABranchNum) override;
    //! The given packages with their groups and rows in place of every stored one, in one
    //! transaction; nothing for none given, every package deleted for an empty array.
    void SaveOrUpdateCustomizePackages(const model::TCustomizePackageArray *ACustomizePackages) override;
    //! The barcodes of time-limited promotions in effect now (every tenant's: the table has no
    //! tenant column).
    std::unique_ptr<model::TLimitPolicyBarcodeArray> FindLimitPolicyBarcode(const std::string &ASystemBookCode) override;
    //! Each barcode saved or updated by its code, in one transaction; the others stay.
    void SaveLimitPolicyBarcode(const std::string &ASystemBookCode,
                                const model::TLimitPolicyBarcodeArray *ALimitPolicyBarcodes) override;
    //! Each downloaded template with its details saved or updated by its number, in one
    //! transaction; the other stored templates stay.
    void SynchronizePolicyTemplates(const model::TItemPolicyTemplateArray *AItemPolicyTemplates) override;
    //! The given templates in place of every stored one, in one transaction.
    void SaveOrUpdateItemPolicyTemplates(const model::TItemPolicyTemplateArray *AItemPolicyTemplates) override;
    //! The item's own row rewritten; its barcodes, kit rows and grades stay as stored.
    void Update(const model::TPosItem *APOSItem, bool ABatchUpdate) override;
    //! Accepted and ignored: answers "" and changes nothing.
    std::string ChangeItemType(std::int32_t AItemNum, std::int32_t AChangeToType) override;
    //! The newest edit time of the stored specifications; zero when there are none.
    core::TDateTime FindItemSpecLastDate() override;
    //! The downloaded specifications, each in place of a stored one of the same item and
    //! number, in one transaction; a failure dumps the batch into "Item_Spec.SQL".
    void SynchronizeItemSpecs(const model::TItemSpecArray *AItemSpecs) override;
    //! The tenant's picture references, highest item number first.
    std::unique_ptr<model::TPosImageArray> FindValidPosImage(const std::string &ASystemBookCode) override;
    //! One picture reference saved or updated by its item, in one transaction.
    void SaveOrUpdatePosImage(const model::TPosImage *APosImage) override;
    //! In one transaction: the item's picture reference deleted (when it has one) and the
    //! picture type written on the item's own row.
    void UpdateAndDeleteItem(const std::string &ASystemBookCode, std::int32_t AItemNum,
                             const std::string &APosImageType) override;

private:
    TShopDBPool *m_pool;
};

//! Registers the local item service with the factories (and withdraws it).
void RegisterLocalItemServices();
void UnregisterLocalItemServices();

} // namespace localdb
