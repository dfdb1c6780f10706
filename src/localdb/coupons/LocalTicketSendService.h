// The local coupon service: coupons found by code, bar code, card and code range; coupons
// issued by market actions with their issue and the store numbers they use; the coupons of a
// reversed order voided; the upload queue and its flags; the downloads of issues and coupons;
// the market actions and customer coupon actions with their downloads; the coupon packages
// sold to members; and the store of coupon numbers the head office reserved for this till. The operations
// without local meaning keep the refusal of the generated base.
#pragma once

#include "core/TDateTime.h"
#include "services/ticketsend.h"

#include <memory>
#include <string>

namespace soci {
class session;
}

namespace localdb {

class TShopDBPool;

class TLocalTicketSendService final : public services::TLocalTicketSendServiceBase
{
public:
    //! The pool given, else the process-wide one; the clock gives "now" and "today" (the
    //! system's when none is given).
    explicit TLocalTicketSendService(TShopDBPool *pool = nullptr, std::shared_ptr<const core::IClock> clock = nullptr);

    static const char *ClassName() { return "TLocalTicketSendService"; }

    //! The coupon of the code whose face value is within 0.01 of Value (see Choose).
    std::unique_ptr<model::TTicketSendDetail>
    ReadTicket(const std::string &ASystemBookCode, const std::string &APrintedNum, double Value) override;
    std::unique_ptr<model::TTicketSendDetail> ReadByBarCode(const std::string &ASystemBookCode,
                                                            const std::string &ABarCode) override;
    std::unique_ptr<model::TTicketSendDetail> ReadByCode(const std::string &ASystemBookCode,
                                                         const std::string &ACode) override;
    std::unique_ptr<model::TTicketSendDetailArray> FindEffectTicketByCard(const std::string &ASystemBookCode,
                                                                          std::int32_t ACardUserNum) override;
    std::unique_ptr<model::TTicketSendDetailArray> FindEffectTicketByCode(const std::string &ASystemBookCode,
                                                                          const std::string &AStartCode,
                                                                          const std::string &AEndCode) override;
    //! The greatest code beginning with the prefix in every book; the other arguments are not used.
    std::string FindMaxPrintNum(const std::string &ASystemBookCode,
                                std::int32_t ABranchNum,
                                std::int32_t APosMachineNum,
                                const std::string &APrix) override;

    std::unique_ptr<model::TTicketSendArray> FindUploadTicketSend(const std::string &ASystemBookCode,
                                                                  std::int32_t ABranchNum) override;
    std::unique_ptr<model::TTicketSendDetailArray> FindUploadSendDetail(const std::string &ASystemBookCode) override;
    void UpdateSendFlag(const model::TTicketSendArray *ATicketSendList) override;
    void UpdateSendDetailFlag(const model::TTicketSendDetailArray *ATicketSendDetailList) override;

    //! The issue and its coupons in one transaction (see SaveTicketSendWithDetails). The copy
    //! handed back, and after the commit the caller's record too, carry the key and
    //! sync flag and the coupons' numbers; a failure leaves the record as it came.
    std::unique_ptr<model::TTicketSend> MarketPresentTicket(const model::TTicketSend *ATicketSend) override;
    //! The coupons issued with the order voided (code 5, due for upload), and handed back with
    //! the book; empty for an order without coupons.
    std::unique_ptr<model::TTicketSendDetailArray> AntiMarketPresentTicket(const std::string &ASystemBookCode,
                                                                           const std::string &AOrderNo) override;

    //! The downloaded issues and coupons not stored yet, inserted as uploaded, in one
    //! transaction each; stored ones are left as they are (the number skipped is logged).
    void SynchronizeTicketSend(const model::TSynchBasic *SynchBasic) override;
    void SynchronizeSendDetail(const model::TSynchBasic *SynchBasic) override;

    //! Replaces the book's market actions (with their details) when the download's digest
    //! changed, logging "开始保存营销活动：" with the count; nothing when it is the stored one.
    void SynchronizeMarketAction(const model::TSynchBasic *ASynchBasic) override;
    //! The valid market actions that count at the branch (see TMarketActionFBDao).
    std::unique_ptr<model::TMarketActionArray> FindEffectMarketAction(const std::string &ASystemBookCode,
                                                                      std::int32_t ABranchNum) override;
    //! Replaces the book's customer coupon actions when the digest changed; no log line.
    void SynchronizeCouponAction(const model::TSynchBasic *ASynchBasic) override;
    //! The valid customer coupon actions usable at the branch: those without branches and
    //! those naming branch 0 (every branch) or this one.
    std::unique_ptr<model::TCustCouponActionArray> FindValidCouponAction(const std::string &ASystemBookCode,
                                                                         std::int32_t ABranchNum) override;
    //! The sale of a coupon package and its coupons in one transaction: the deposit, then its
    //! issue as MarketPresentTicket stores one (a sale without coupons still stores its empty
    //! issue under a new key). The copy handed back carries the key and the coupons'
    //! numbers; a failure leaves nothing of the sale.
    std::unique_ptr<model::TCustCouponDeposit> SaveCustCouponDeposit(
        const model::TCustCouponDeposit *ACustCouponDeposit) override;
    //! The coupon-package sales of one shift of the branch; empty when none.
    std::unique_ptr<model::TCustCouponDepositArray> FindCouponDeposit(const std::string &ASystemBookCode,
                                                                      std::int32_t ABranchNum,
                                                                      const std::string &AShiftTableBizday,
                                                                      std::int32_t AShiftTableNum) override;

    //! New numbers stored with the business day; numbers already stored are left as they are.
    void SaveOrUpdateTicketStore(const std::string &ASystemBookCode,
                                 const std::string &AShiftTableBizday,
                                 const model::TTicketStoreArray *ATicketStores) override;
    //! The oldest unused numbers, at most APageSize; the book is not used.
    std::unique_ptr<model::TTicketStoreArray> FindTicketStoreBySize(const std::string &ASystemBookCode,
                                                                    std::int32_t APageSize) override;
    //! Fewer than 100 unused numbers remain.
    bool CheckTicketStore() override;
    //! The stored numbers among those given become used; unknown ones are skipped.
    void UpdateTicketStores(const model::TTicketStoreArray *ATicketStores) override;

private:
    //! Inside the caller's transaction: joins the first issue of the record's market action
    //! (taking its key and sync flag, the stored row unchanged) or inserts the record as a new
    //! issue; then inserts each coupon under the issue, numbered within it, marking its store
    //! number used when the store holds it.
    void SaveTicketSendWithDetails(soci::session &session, model::TTicketSend &send);

    TShopDBPool &Pool() const;

    TShopDBPool *m_pool;
    std::shared_ptr<const core::IClock> m_clock;
};

//! Registers the local coupon service with the factories (and withdraws it).
void RegisterLocalCouponServices();
void UnregisterLocalCouponServices();

} // namespace localdb
