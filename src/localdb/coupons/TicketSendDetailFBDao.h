// The single coupons of the local database (ticket_send_detail): one row per coupon, keyed by
// its issue and its number within the issue. Coupons come down from the head office already
// uploaded, or are issued at this till and wait for the upload; the till finds them by code,
// bar code, card and code range, and voids those issued with an order that is reversed.
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace localdb {

class ITicketSendDetailDao : public ITableObject<model::TTicketSendDetail,
                                                 model::TTicketSendDetailArray,
                                                 TKey<std::string /*TicketSendFid*/, int /*TicketSendDetailNum*/>,
                                                 TRecordVector<model::TTicketSendDetail>>
{
public:
    //! The coupons of the key.
    virtual TRecordVector<model::TTicketSendDetail> FindByTicketSend(const model::TTicketSend &send) = 0;
    //! The coupons of the bar code whose issue belongs to the book.
    virtual std::unique_ptr<model::TTicketSendDetailArray> FindByBarCode(const std::string &book,
                                                                         const std::string &barCode) = 0;
    //! The enabled coupons of the book valid today or later with a code in [start, end] (text order).
    virtual std::unique_ptr<model::TTicketSendDetailArray>
    FindValidByPrintNumRange(const std::string &book, const std::string &startNum, const std::string &endNum) = 0;
    //! The coupons of the code whose issue belongs to the book.
    virtual std::unique_ptr<model::TTicketSendDetailArray> FindByPrintNum(const std::string &book,
                                                                          const std::string &printNum) = 0;
    virtual std::unique_ptr<model::TTicketSendDetail> ReadByUuid(const std::string &uuid) = 0;
    //! The coupons of the book not yet uploaded, by send time, each given the book; a coupon
    //! whose type equals its type code is left out (logged at WARN with its code).
    virtual std::unique_ptr<model::TTicketSendDetailArray> FindUnsyncedByBook(const std::string &book) = 0;
    //! Writes the record's sync flag, and nothing else, to its row.
    virtual void UpdateSyncFlag(const model::TTicketSendDetail &detail) = 0;
    //! The greatest code beginning with the prefix, in every book; empty when none.
    virtual std::string FindMaxPrintNum(const std::string &prefix) = 0;
    //! Every coupon issued with the order becomes voided (code 5) and due for upload.
    virtual void UpdateVoidedByPreOrderNo(const std::string &preOrderNo) = 0;
    //! The enabled coupons of the card valid today or later that this till has not uploaded.
    virtual std::unique_ptr<model::TTicketSendDetailArray> FindValidByCard(const std::string &book, int cardNum) = 0;
    //! The coupons issued with the order (whatever their book), each given the book.
    virtual std::unique_ptr<model::TTicketSendDetailArray> FindByPreOrderNo(const std::string &book,
                                                                            const std::string &preOrderNo) = 0;
};

//! Insert numbers a coupon of number 0 within its issue (MAX + 1) and writes the number back;
//! the order number is trimmed and cut to 20 characters. A read leaves the send time, send
//! branch and valid start at zero when NULL, gives an empty type code the type, and parses the
//! branch text into the applied branches (JSON with "javaClass", else XML). "Today" is the
//! clock's date.
class TTicketSendDetailFBDao final : public TTableObjectOf<ITicketSendDetailDao, TTicketSendDetailFBDao>
{
public:
    using Base = TTableObjectOf<ITicketSendDetailDao, TTicketSendDetailFBDao>;
    TTicketSendDetailFBDao(soci::session &connection,
                           std::string dbType,
                           std::shared_ptr<const core::IClock> clock = nullptr);

    static const TDaoTable &Table();

    TRecordVector<model::TTicketSendDetail> FindByTicketSend(const model::TTicketSend &send) override;
    std::unique_ptr<model::TTicketSendDetailArray> FindByBarCode(const std::string &book,
                                                                 const std::string &barCode) override;
    std::unique_ptr<model::TTicketSendDetailArray>
    FindValidByPrintNumRange(const std::string &book, const std::string &startNum, const std::string &endNum) override;
    std::unique_ptr<model::TTicketSendDetailArray> FindByPrintNum(const std::string &book,
                                                                  const std::string &printNum) override;
    std::unique_ptr<model::TTicketSendDetail> ReadByUuid(const std::string &uuid) override;
    std::unique_ptr<model::TTicketSendDetailArray> FindUnsyncedByBook(const std::string &book) override;
    void UpdateSyncFlag(const model::TTicketSendDetail &detail) override;
    std::string FindMaxPrintNum(const std::string &prefix) override;
    void UpdateVoidedByPreOrderNo(const std::string &preOrderNo) override;
    std::unique_ptr<model::TTicketSendDetailArray> FindValidByCard(const std::string &book, int cardNum) override;
    std::unique_ptr<model::TTicketSendDetailArray> FindByPreOrderNo(const std::string &book,
                                                                    const std::string &preOrderNo) override;

protected:
    void BeforeWrite(model::TTicketSendDetail &detail, TWriteOp op) override;
    void Complete(model::TTicketSendDetail &detail) override;

private:
    //! The coupons of a column's value whose issue belongs to the book.
    std::unique_ptr<model::TTicketSendDetailArray>
    FindOfBook(const std::string &column, const std::string &value, const std::string &book);
    core::TDateTime StartOfToday() const;

    std::shared_ptr<const core::IClock> m_clock;
};

using CoTicketSendDetailDao = TDaoFactory<ITicketSendDetailDao, TTicketSendDetailFBDao>;

//! The order number as a coupon row keeps it: trimmed, then its first 20 characters (never
//! cutting inside a UTF-8 sequence).
std::string CouponOrderNo(const std::string &orderNo);

} // namespace localdb
