// The parameter sources of the benchmarks' till sessions: sale parameters rounding to the jiao,
// and no store-matrix, machine or storehouse service; or no service at all.
#pragma once

#include "params/sources/ParamSources.h"

#include <memory>
#include <string>

namespace benchsupport {

class BenchSaleParams final : public services::TLocalRetailParamServiceBase
{
public:
    std::unique_ptr<model::TPosSaleParam> LoadPosSaleParam(const std::string &) override
    {
        auto p = std::make_unique<model::TPosSaleParam>();
        p->RoundType = "四舍五入";
        p->RoundTo = "角";
        p->EnableWeighItemRound = EnableWeighItemRound;
        return p;
    }
    //! Whether weighed lines are rounded too (the calculation benchmarks' order has 20).
    bool EnableWeighItemRound = false;
};

class BenchSaleSources final : public params::IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override
    {
        return {std::shared_ptr<void>(), &Retail};
    }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override { return nullptr; }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return nullptr; }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return nullptr; }
    BenchSaleParams Retail;
};

//! A session that reads everything from its cache: no service behind it.
class TNoParamSources final : public params::IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override { return nullptr; }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override { return nullptr; }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return nullptr; }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return nullptr; }
    std::shared_ptr<services::IPOSItemService> PosItemService() override { return nullptr; }
};

} // namespace benchsupport
