// The data-access object of item_bar: an item's extra barcodes, numbered per item. The item
// DAO reads them into every item's barcode list and writes an item's list through it.
#pragma once

#include "localdb/TableDao.h"
#include "model/items.h"

#include <memory>
#include <string>

namespace localdb {

class IItemBarDao : public IDaoCore<model::TItemBar,
                                    model::TItemBarArray,
                                    TKey<int /*ItemNum*/, int /*ItemBarNum*/>>
{
public:
    //! The item's barcodes (its ItemNum alone is used), in no defined order; never null.
    virtual std::unique_ptr<model::TItemBarArray> FindByItem(const model::TPosItem &item) = 0;
    //! The book's barcodes, item number descending and, within an item, barcode number
    //! descending (the bulk item reads rely on this order). The book is bound untrimmed.
    virtual std::unique_ptr<model::TItemBarArray> FindBySystemBook(const std::string &book) = 0;
    //! The book's barcodes of the items that stand in a management template, each row once,
    //! item number descending. The book is bound untrimmed.
    virtual std::unique_ptr<model::TItemBarArray>
    FindByManagementTemplate(const std::string &book) = 0;
    virtual void DeleteByItem(const model::TPosItem &item) = 0;
    virtual void DeleteAll() = 0;
};

//! item_bar_create_date is written as the date alone; item_bar_time is neither read nor
//! written.
class TItemBarFBDao final : public TDaoOf<IItemBarDao, TItemBarFBDao>
{
public:
    using Base = TDaoOf<IItemBarDao, TItemBarFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TItemBarArray> FindByItem(const model::TPosItem &item) override;
    std::unique_ptr<model::TItemBarArray> FindBySystemBook(const std::string &book) override;
    std::unique_ptr<model::TItemBarArray>
    FindByManagementTemplate(const std::string &book) override;
    void DeleteByItem(const model::TPosItem &item) override;
    void DeleteAll() override;
};

using CoItemBarDao = TDaoFactory<IItemBarDao, TItemBarFBDao>;

} // namespace localdb
