// The data-access object of shift_table_payment: a shift's totals per payment type, as the
// cashier's payment statement stores them and the upload sends them.
#pragma once

#include "localdb/TableDao.h"
#include "model/sales.h"

#include <memory>
#include <string>

namespace localdb {

class IShiftTablePaymentDao
    : public IDaoCore<model::TShiftTablePayment,
                      model::TShiftTablePaymentArray,
                      TKey<std::string /*SystemBookCode*/,
                           int /*BranchNum*/,
                           int /*ShiftTableNum*/,
                           std::string /*ShiftTableBizday*/,
                           int /*ShiftTablePaymentNum*/>>
{
public:
    //! INSERT of the row as it stands: the number is never generated.
    const model::TShiftTablePayment &Insert(const model::TShiftTablePayment &payment)
    {
        return Save(payment);
    }
    //! The shift's rows in the database's order (texts trimmed, as on the key operations).
    virtual std::unique_ptr<model::TShiftTablePaymentArray> FindByShiftTable(
        const std::string &bookCode, int branchNum, const std::string &bizday, int shiftTableNum) = 0;
    virtual void DeleteByShiftTable(const std::string &bookCode,
                                    int branchNum,
                                    const std::string &bizday,
                                    int shiftTableNum) = 0;
};

class TShiftTablePaymentFBDao : public TDaoOf<IShiftTablePaymentDao, TShiftTablePaymentFBDao>
{
public:
    using Base = TDaoOf<IShiftTablePaymentDao, TShiftTablePaymentFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    std::unique_ptr<model::TShiftTablePaymentArray> FindByShiftTable(const std::string &bookCode,
                                                                     int branchNum,
                                                                     const std::string &bizday,
                                                                     int shiftTableNum) override;
    void DeleteByShiftTable(const std::string &bookCode,
                            int branchNum,
                            const std::string &bizday,
                            int shiftTableNum) override;
};

using CoShiftTablePaymentDao = TDaoFactory<IShiftTablePaymentDao, TShiftTablePaymentFBDao>;

} // namespace localdb
