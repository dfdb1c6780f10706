// The data-access object of pos_item_grade: the graded variants of an item, each with its own
// code, barcode, name, unit, prices and flags. Grade numbers are 64-bit throughout.
#pragma once

#include "localdb/TableDao.h"
#include "model/itemdata.h"

#include <cstdint>
#include <memory>
#include <string>

namespace localdb {

class IPosItemGradeDao : public IDaoCore<model::TPosItemGrade,
                                         model::TPosItemGradeArray,
                                         TKey<std::int64_t /*ItemGradeNum*/>>
{
public:
    //! The book's grades, item number descending and, within an item, grade number
    //! descending (the bulk item reads rely on this order). The book is bound untrimmed.
    virtual std::unique_ptr<model::TPosItemGradeArray>
    FindBySystemBook(const std::string &book) = 0;
    //! The grades of the item, in no defined order; never null.
    virtual std::unique_ptr<model::TPosItemGradeArray> FindByItem(int itemNum) = 0;
};

//! Read rules beyond the engine's: an empty pinyin is filled from the name's pinyin initials
//! (in the record only; the row keeps its empty column); item_grade_package_actived and
//! item_grade_non_fixed_weight are read only when they hold a value; item_grade_discounted is
//! read (a NULL, as a row written by Save leaves it, reads true) and never written. The pinyin
//! and the unit are written as the record holds them, untrimmed.
class TPosItemGradeFBDao final : public TDaoOf<IPosItemGradeDao, TPosItemGradeFBDao>
{
public:
    using Base = TDaoOf<IPosItemGradeDao, TPosItemGradeFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TPosItemGradeArray> FindBySystemBook(const std::string &book) override;
    std::unique_ptr<model::TPosItemGradeArray> FindByItem(int itemNum) override;

protected:
    void Complete(model::TPosItemGrade &grade) override;
};

using CoPosItemGradeDao = TDaoFactory<IPosItemGradeDao, TPosItemGradeFBDao>;

} // namespace localdb
