// The sent marks of a shift's business records: which orders, payments, anti-settlement
// records and card movements of a shift have not reached the servers yet, and the marks set
// when an upload of them was accepted (or cleared when a whole shift goes up again).
//
// Batch marks run on the shared connection in one transaction: a batch is marked whole or not
// at all. Single-record marks come from background jobs and screens while the user-interface
// thread may hold the shared connection's transaction: each runs on a connection of its own,
// waits at most ten seconds for a row another transaction holds and tries once more on an
// update conflict.
#pragma once

#include "services/possynch.h"
#include "services/upload/UploadJobs.h"

namespace localdb {

class TShopDBPool;

class TLocalPosSynchService final : public services::TLocalPosSynchServiceBase,
                                    public services::upload::IUploadMarks
{
public:
    //! Works with the given pool (the process-wide one when null).
    explicit TLocalPosSynchService(TShopDBPool *pool = nullptr);

    static const char *ClassName() { return "TLocalPosSynchService"; }

    //! The shift's orders not sent, or holding a payment not sent, by number, whole.
    std::unique_ptr<model::TPosOrderArray> FindUploadPosOrder(const model::TShiftTable *AShiftTable) override;
    std::unique_ptr<model::TPaymentArray> FindUploadPayment(const model::TShiftTable *AShiftTable) override;
    std::unique_ptr<model::TInvoiceChangeArray>
    FindUploadInvoiceChange(const model::TShiftTable *AShiftTable) override;
    std::unique_ptr<model::TCardDepositArray>
    FindUploadCardDeposit(const model::TShiftTable *AShiftTable) override;
    std::unique_ptr<model::TCardConsumeArray>
    FindUploadCardConsume(const model::TShiftTable *AShiftTable) override;

    //! Marks the records of the batch's kind sent, in one transaction; another kind name
    //! changes nothing.
    void UpdateSynchFlag(const model::TSynchBiz *ASynchBiz) override;
    //! The shift's settled and anti-settled orders, payments, anti-settlement records, card
    //! deposits, consumptions and wallet movements count as not sent again (one transaction).
    void OpenSynchFlag(const model::TShiftTable *AShiftTable) override;

    void UpdateConsumeSynchFlag(const model::TCardConsume *ACardConsume) override;
    void UpdateDepsoitSynchFlag(const model::TCardDeposit *ACardDeposit) override;
    void UpdateTicketSynchFlag(const model::TTicketSend *ATicketSend) override;
    void UpdateTicketSendDetailSynchFlag(const model::TTicketSendDetailArray *ATicketSendDetails) override;
    //! The order, then each of its payments; lines and anti-settlement records untouched (also
    //! the mark of the background order upload).
    void UpdatePosOrderSynchFlag(const model::TPosOrder *APosOrder) override;
    void UpdateClientPointSynchFlag(const model::TClientPoint *AClientPoint) override;
    //! The orders and the payments they carry, in one transaction.
    void UpdatePosOrderListSynchFlag(const model::TPosOrderArray *APosOrders) override;

private:
    TShopDBPool *m_pool;
};

} // namespace localdb
