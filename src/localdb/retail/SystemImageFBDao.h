// The data-access object of system_image: the tenant's second-screen pictures as the
// synchronisation stores them, with the date range, daily window, weekday mask and excluded days
// that decide when each may be shown. The picture bytes are written but never read back (the
// files beside the program are what the screen shows); the height is written and not read.
#pragma once

#include "localdb/TableDao.h"
#include "model/organisation.h"

#include <memory>
#include <string>

namespace localdb {

class ISystemImageDao
    : public IDaoCore<model::TSystemImage, model::TSystemImageArray, TKey<std::string>>
{
public:
    //! Inserts the row; hands back the record it was given.
    const model::TSystemImage &Insert(const model::TSystemImage &image) { return Save(image); }
    //! Every row of the tenant, in the order the database gives them.
    virtual std::unique_ptr<model::TSystemImageArray> FindByBook(const std::string &bookCode) = 0;
    //! The tenant's rows whose start date is at or before the end of today, newest start first;
    //! at most `rows` of them when it is positive.
    virtual std::unique_ptr<model::TSystemImageArray> FindRecent(const std::string &bookCode,
                                                                 int rows) = 0;
    //! Every row, of every tenant: a new picture set replaces the whole table.
    virtual void DeleteAll() = 0;
};

class TSystemImageFBDao final : public TDaoOf<ISystemImageDao, TSystemImageFBDao>
{
public:
    using Base = TDaoOf<ISystemImageDao, TSystemImageFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    const model::TSystemImage &Save(const model::TSystemImage &image) override;
    void Update(const model::TSystemImage &image) override;
    //! Exactly one row has the id.
    bool Exists(std::string id) override;
    std::unique_ptr<model::TSystemImageArray> FindByBook(const std::string &bookCode) override;
    std::unique_ptr<model::TSystemImageArray> FindRecent(const std::string &bookCode,
                                                         int rows) override;
    void DeleteAll() override;

protected:
    //! The excluded days arrive from the centre as a serialised list; they are kept as "01,15".
    void Complete(model::TSystemImage &image) override;
};

using CoSystemImageDao = TDaoFactory<ISystemImageDao, TSystemImageFBDao>;

} // namespace localdb
