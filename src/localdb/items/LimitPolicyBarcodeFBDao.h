// The barcodes of the time-limited promotions (limit_policy_barcode, no tenant column): each
// names an item and grade, a branch, the policy's kind and figures, a validity window and a
// state.
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableDao.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace localdb {

class ILimitPolicyBarcodeDao
    : public IDaoCore<model::TLimitPolicyBarcode, model::TLimitPolicyBarcodeArray, TKey<std::string /*Barcode*/>>
{
public:
    //! The barcodes in effect at `now`: state "IN_EFFECT", valid from at or before `now` and
    //! valid to at or after it.
    virtual std::unique_ptr<model::TLimitPolicyBarcodeArray> FindValid(core::TDateTime now) = 0;
    virtual void DeleteAll() = 0;
};

class TLimitPolicyBarcodeFBDao final : public TDaoOf<ILimitPolicyBarcodeDao, TLimitPolicyBarcodeFBDao>
{
public:
    using Base = TDaoOf<ILimitPolicyBarcodeDao, TLimitPolicyBarcodeFBDao>;
    using Base::Base;

    static const TDaoTable &Table();
    std::unique_ptr<model::TLimitPolicyBarcodeArray> FindValid(core::TDateTime now) override;
    void DeleteAll() override;
};

using CoLimitPolicyBarcodeDao = TDaoFactory<ILimitPolicyBarcodeDao, TLimitPolicyBarcodeFBDao>;

} // namespace localdb
