// The local retail parameter service: the business parameters the till sells with, read
// from the parameter documents of the local database (tenant documents in book_resource,
// branch documents in branch_resource), from the stored coupon types and POS payment types,
// with fixed defaults where a document is missing; and the writes of whole documents and
// whole tables, each in one transaction.
//
// Turning a document's text into records (and back) belongs to the parameter documents,
// a layer of its own; the service is handed it as an IRetailParamReaders.
#pragma once

#include "localdb/retail/TicketParamLoader.h"
#include "services/retailparam.h"

#include <memory>
#include <span>
#include <string>

namespace soci {
class session;
}

namespace localdb {

class TShopDBPool;

//! The parameter documents the service reads.
enum class TParamDocument {
    PosSaleParam,
    PosPaymentTypeParam,
    TicketParam,
    FeeItem,
    ItemBrand,
    PosItemParam,
    PosClientParam,
    PointRule,
    ChainDeliveryParam,
    AdjustmentReason,
    BookSystemParam,
    UserGroupParam,
    ReturnPosReason,
    PresentPosReason,
    InnerReason,
    CardRevokePosReason,
    PosMemoPosReason,
    PriceTag,
    TouchFormStyle,
    PosItemSequence,
    KDTParam,
    PosMachineItems,
};

struct TParamDocumentInfo
{
    TParamDocument Document;
    //! The resource name; for the machine items the prefix before "-<machine number>".
    const char *ResourceName;
    //! Stored per branch (branch_resource) rather than per tenant (book_resource).
    bool PerBranch;
};

//! Every document the service reads, with its resource name and where it is kept.
std::span<const TParamDocumentInfo> ParamDocuments();
const TParamDocumentInfo &ParamDocumentOf(TParamDocument document);

//! The readers and writers of the parameter documents and the JSON definitions, and the
//! store of point exchanges.
class IRetailParamReaders
{
public:
    virtual ~IRetailParamReaders() = default;
    //! The document's text as its record or array (TPosSaleParam, TPriceTagArray, ...);
    //! raises when the text is not such a document.
    virtual std::unique_ptr<model::TROComplexType>
    ReadDocument(TParamDocument document, const std::string &bookCode, const std::string &text) = 0;
    //! The document text of a record (the price tags and the touch-screen layout).
    virtual std::string WriteDocument(TParamDocument document,
                                      const std::string &bookCode,
                                      const model::TROComplexType &record) = 0;
    //! One stored coupon type's JSON definition; null when it is none.
    virtual std::unique_ptr<model::TTicketParam> TicketParamFromJson(const std::string &json) = 0;
    //! One stored POS payment type's JSON definition; null when it is none.
    virtual std::unique_ptr<model::TPosPaymentTypeParam>
    PaymentTypeParamFromJson(const std::string &json) = 0;
    //! Replaces every stored point exchange by the given ones (their SystemBookCode already
    //! set), inside the caller's transaction on the session.
    virtual void ReplacePointExchanges(soci::session &session,
                                       const model::TPosPointExchangeArray &exchanges) = 0;
};

class TLocalRetailParamService final : public services::TLocalRetailParamServiceBase
{
public:
    //! till: this till's tenant and branch and the tenants whose coupon types are filtered
    //! by branch. Works with the given pool, or the process-wide one when null.
    TLocalRetailParamService(std::shared_ptr<IRetailParamReaders> readers,
                             TTicketParamTill till,
                             TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalRetailParamService"; }

    //! The stored coupon types that apply to this till, last stored first; without any the
    //! "消费券参数" document.
    std::unique_ptr<model::TTicketParamArray>
    LoadTicketParam(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TPosSaleParam>
    LoadPosSaleParam(const std::string &ASystemBookCode) override;
    //! The stored POS payment types except "礼品卡"; without any the "零售支付方式参数" document.
    std::unique_ptr<model::TPosPaymentTypeParamArray>
    LoadPosPaymentTypeParam(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TFeeItemArray>
    LoadFeeItemList(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TPosItemBrandArray>
    LoadItemBrand(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TPosItemParam>
    LoadPosItemParam(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TPosClientParam>
    LoadPosClientParam(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TPointRuleArray>
    LoadPointRuleParam(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TPriceTagArray> LoadPriceTagParam(const std::string &ASystemBookCode,
                                                             std::int32_t ABranchNum) override;
    void SavePriceTagParam(const std::string &ASystemBookCode,
                           std::int32_t ABranchNum,
                           const model::TPriceTagArray *APriceTagArray) override;
    //! Null when the branch has no layout.
    std::unique_ptr<model::TTouchFormStyle> LoadTouchFormStyle(const std::string &ASystemBookCode,
                                                               std::int32_t ABranchNum) override;
    void SaveTouchFormStyle(const std::string &ASystemBookCode,
                            std::int32_t ABranchNum,
                            const model::TTouchFormStyle *ATouchFormStyle) override;
    std::unique_ptr<model::TChainDeliveryParam>
    LoadChainDeliveryParam(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TPosItemArray> LoadPosItemSequence(const std::string &ASystemBookCode,
                                                              std::int32_t ABranchNum) override;
    std::unique_ptr<model::TAdjustmentReasonArray>
    LoadAdjustmentReasons(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TBookSystemParam>
    LoadBookSystemParam(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TObjectMapArray>
    LoadUserGroupParam(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TKDTParamArray> LoadKDTParam(const std::string &ASystemBookCode,
                                                        std::int32_t ABranchNum) override;
    //! Removes the machine's item document; the list passed is not kept (the machine's items
    //! come with the item download).
    void SavePosMachineItems(const std::string &ASystemBookCode,
                             std::int32_t ABranchNum,
                             std::int32_t APosMachineNum,
                             const model::TPosItemArray *APosItems) override;
    std::unique_ptr<model::TPosItemArray> LoadPosMachineItems(const std::string &ASystemBookCode,
                                                              std::int32_t ABranchNum,
                                                              std::int32_t APosMachineNum) override;
    std::unique_ptr<model::TPosReasonArray>
    LoadReturnPosReason(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TPosReasonArray>
    LoadPresentPosReason(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TPosReasonArray>
    LoadInnerReason(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TPosReasonArray>
    LoadCardRevokePosReason(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TPosReasonArray>
    LoadPosMemoPosReason(const std::string &ASystemBookCode) override;
    //! The four table writes: nothing at all for a null array; otherwise one transaction.
    //! The elements' SystemBookCode is set to the tenant code.
    void SaveOrUpdateCouponTypeTicket(
        const std::string &ASystemBookCode,
        const model::TCouponTypeTicketArray *ACouponTypeTicketArray) override;
    //! Replaces every stored coupon type.
    void SaveOrUpdateAllCouponTypeTicket(
        const std::string &ASystemBookCode,
        const model::TCouponTypeTicketArray *ACouponTypeTicketArray) override;
    //! Replaces every stored POS payment type.
    void SaveOrUpdatePosPaymentTypes(const std::string &ASystemBookCode,
                                     const model::TPosPaymentTypeArray *APosPaymentTypes) override;
    //! Replaces every stored point exchange.
    void
    SaveOrUpdatePosPointExchanges(const std::string &ASystemBookCode,
                                  const model::TPosPointExchangeArray *APosPointExchanges) override;
    //! Always a new, empty array.
    std::unique_ptr<model::TTicketParamArray>
    FindValidTicketParam(const std::string &ASystemBookCode) override;

private:
    IRetailParamReaders &Readers() const;
    //! The parsed tenant or branch document, or null when its row is missing.
    std::unique_ptr<model::TROComplexType> ReadStored(TParamDocument document,
                                                      const std::string &bookCode,
                                                      int branchNum,
                                                      const std::string &name);
    template <class TRecord>
    std::unique_ptr<TRecord>
    Load(TParamDocument document, const std::string &bookCode, int branchNum = 0);
    template <class TArray>
    std::unique_ptr<TArray>
    LoadArray(TParamDocument document, const std::string &bookCode, int branchNum = 0);
    void SaveBranchDocument(TParamDocument document,
                            const std::string &bookCode,
                            int branchNum,
                            const model::TROComplexType &record);

    std::shared_ptr<IRetailParamReaders> m_readers;
    TTicketParamTill m_till;
    TShopDBPool *m_pool;
};

} // namespace localdb
