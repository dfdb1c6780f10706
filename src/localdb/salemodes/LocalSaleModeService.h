// The local sale-mode service: the tenant's sale modes, their items and a branch's item prices
// for the sale screen and the parameter cache, and the three downloads that fill them. The
// modes are replaced when their digest changed; the item and branch prices are replaced whole
// through the bulk store in one transaction each, every value bound.
#pragma once

#include "services/discounts.h"

#include <memory>
#include <string>

namespace localdb {

class TShopDBPool;

class TLocalSaleModeService final : public services::TLocalSaleModeServiceBase
{
public:
    //! The pool given, else the process-wide one.
    explicit TLocalSaleModeService(TShopDBPool *pool = nullptr)
        : m_pool(pool)
    {}

    static const char *ClassName() { return "TLocalSaleModeService"; }

    std::unique_ptr<model::TSaleModeArray> FindSaleModes(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TSaleModeItemArray> FindSaleModeItems(const std::string &ASystemBookCode) override;
    std::unique_ptr<model::TSaleModeBranchArray> FindSaleModeBranchs(const std::string &ASystemBookCode,
                                                                     std::int32_t ABranchNum) override;
    //! Replaces the book's modes when the download's digest changed; no log line.
    void SynchronizeSaleMode(const model::TSynchBasic *ASynchBasic) override;
    //! Replaces every item row of the book by the download's, logging "开始保存销售模式商品"
    //! with the count before and "完成保存销售模式商品" after; a failure keeps the old rows,
    //! dumps the statements into "SaleItemMode_Exception.SQL" and is raised again.
    void SynchronizeSaleModeItem(const model::TSynchBasic *ASynchBasic) override;
    //! The same for the branch prices ("开始保存分店销售模式价格", "完成保存分店销售模式价格",
    //! "SaleItemBranch_Exception.SQL"); every branch's rows of the book are replaced.
    void SynchronizeSaleModeBranch(const model::TSynchBasic *ASynchBasic) override;

private:
    TShopDBPool &Pool() const;

    TShopDBPool *m_pool;
};

} // namespace localdb
