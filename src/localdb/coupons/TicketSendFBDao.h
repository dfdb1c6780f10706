// The coupon issues of the local database (ticket_send): one row per act of handing out
// coupons (a download, a market-action gift, a deposit gift), with who, when, where and for
// which market action. The coupons of an issue are ticket_send_detail rows with its key.
#pragma once

#include "localdb/TableObject.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace localdb {

class ITicketSendDao
    : public ITableObject<model::TTicketSend, model::TTicketSendArray, TKey<std::string /*TicketSendFid*/>>
{
public:
    //! The issues of the book and branch not yet uploaded.
    virtual std::unique_ptr<model::TTicketSendArray> FindUnsyncedByBranch(const std::string &book, int branchNum) = 0;
    //! Writes the record's sync flag, and nothing else, to its row.
    virtual void UpdateSyncFlag(const model::TTicketSend &send) = 0;
    //! The first issue of the market action (the id trimmed), or null.
    virtual std::unique_ptr<model::TTicketSend> ReadByActionId(const std::string &actionId) = 0;
};

//! Insert gives a record whose trimmed key is empty a new key of 32 hexadecimal digits; the
//! action id is written as it is by Insert and trimmed by Update. The coupons are neither read
//! nor written here.
class TTicketSendFBDao final : public TTableObjectOf<ITicketSendDao, TTicketSendFBDao>
{
public:
    using Base = TTableObjectOf<ITicketSendDao, TTicketSendFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TTicketSendArray> FindUnsyncedByBranch(const std::string &book, int branchNum) override;
    void UpdateSyncFlag(const model::TTicketSend &send) override;
    std::unique_ptr<model::TTicketSend> ReadByActionId(const std::string &actionId) override;

protected:
    void BeforeWrite(model::TTicketSend &send, TWriteOp op) override;
};

using CoTicketSendDao = TDaoFactory<ITicketSendDao, TTicketSendFBDao>;

} // namespace localdb
