// other_inout: the other cash in/out bills of the till, keyed by bill number, each tied to the
// shift it was taken in (other_inout_shift_table_num, other_inout_bizday).
#pragma once

#include "localdb/TableObject.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace localdb {

class IOtherInoutDao
    : public ITableObject<model::TOtherInout, model::TOtherInoutArray, TKey<std::string /*BillNo*/>>
{
public:
    //! The bills of one shift: book, branch, business day and shift number; no order.
    virtual std::unique_ptr<model::TOtherInoutArray> FindByShiftTable(const std::string &bookCode,
                                                                      int branchNum,
                                                                      const std::string &bizday,
                                                                      int shiftTableNum) = 0;
};

//! The engine's rules: texts trimmed, Booleans -1/0, the bill's date a date.
class TOtherInoutFBDao final : public TTableObjectOf<IOtherInoutDao, TOtherInoutFBDao>
{
public:
    using Base = TTableObjectOf<IOtherInoutDao, TOtherInoutFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TOtherInoutArray> FindByShiftTable(const std::string &bookCode,
                                                              int branchNum,
                                                              const std::string &bizday,
                                                              int shiftTableNum) override;
};

using CoOtherInoutDao = TDaoFactory<IOtherInoutDao, TOtherInoutFBDao>;

} // namespace localdb
