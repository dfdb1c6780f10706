// The data-access object of pos_client: the till's copy of the tenant's client accounts (contact
// data, price level, usual discount, credit limit and settlement terms). The client download
// fills it; an order read attaches its client from here, and the client look-ups search it by
// code, name, pinyin and phone.
#pragma once

#include "localdb/TableObject.h"
#include "model/sales.h"

#include <memory>
#include <string>
#include <unordered_set>

namespace localdb {

//! The client fids of the table as read (untrimmed), hashed for the download's look-ups.
using TClientFidSet = std::unordered_set<std::string>;

//! Write rules: a zero birth date and zero last purchase, e-mail and SMS dates are NULL; the
//! last edit time is always written (zero as 1899-12-30); the picture is never written (Update
//! keeps the stored one) and reads into the record's binary stream; a NULL client_actived or
//! client_shared reads false.
class IPosClientFBDao
    : public ITableObject<model::TPosClient, model::TPosClientArray, TKey<std::string /*ClientFid*/>>
{
public:
    //! Sets only the last purchase time (zero written as 1899-12-30), by the trimmed fid.
    virtual void UpdateLastPurchase(const model::TPosClient &client) = 0;
    //! Every client of the book, deleted ones included.
    virtual std::unique_ptr<model::TPosClientArray> FindByBook(const std::string &book) = 0;
    virtual TClientFidSet FindClientFids() = 0;
    //! The book's clients with that code (book and code bound as given: a code with a
    //! leading blank finds nothing), deleted ones left out.
    virtual std::unique_ptr<model::TPosClientArray> FindByCode(const std::string &book,
                                                               const std::string &code) = 0;
    //! The book's clients (deleted ones left out) whose name equals the trimmed text, or with
    //! equal false contains it anywhere (an empty text: every client).
    virtual std::unique_ptr<model::TPosClientArray>
    FindByName(const std::string &book, const std::string &name, bool equal) = 0;
    //! As FindByName, on the pinyin.
    virtual std::unique_ptr<model::TPosClientArray>
    FindByPinyin(const std::string &book, const std::string &pinyin, bool equal) = 0;
    //! The book's clients with that phone (bound as given), deleted ones left out.
    virtual std::unique_ptr<model::TPosClientArray> FindByPhone(const std::string &book,
                                                                const std::string &phone) = 0;
    //! The latest edit time of the book's clients (book as given); zero when it has none.
    virtual core::TDateTime FindMaxClientEditTime(const std::string &book) = 0;
};

//! Read sets OrderReadStep to 42 once its query ran; every row read sets 43, then 44.
class TPosClientFBDao final : public TTableObjectOf<IPosClientFBDao, TPosClientFBDao>
{
public:
    using Base = TTableObjectOf<IPosClientFBDao, TPosClientFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    void UpdateLastPurchase(const model::TPosClient &client) override;
    std::unique_ptr<model::TPosClientArray> FindByBook(const std::string &book) override;
    TClientFidSet FindClientFids() override;
    std::unique_ptr<model::TPosClientArray> FindByCode(const std::string &book,
                                                       const std::string &code) override;
    std::unique_ptr<model::TPosClientArray>
    FindByName(const std::string &book, const std::string &name, bool equal) override;
    std::unique_ptr<model::TPosClientArray>
    FindByPinyin(const std::string &book, const std::string &pinyin, bool equal) override;
    std::unique_ptr<model::TPosClientArray> FindByPhone(const std::string &book,
                                                        const std::string &phone) override;
    core::TDateTime FindMaxClientEditTime(const std::string &book) override;

protected:
    std::unique_ptr<model::TPosClient> ReadKey(const std::vector<TSqlValue> &key) override;
    void Complete(model::TPosClient &client) override;

private:
    std::unique_ptr<model::TPosClientArray>
    FindByText(const std::string &book, const char *column, const std::string &text, bool equal);
};

using CoPosClientFBDao = TDaoFactory<IPosClientFBDao, TPosClientFBDao>;

} // namespace localdb
