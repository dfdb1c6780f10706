// The local store-matrix service: a branch's own terms for its items and their grades (prices,
// sale stops, price-change and discount switches), read by the parameter caches on every sale,
// and the stores of their two downloads. The operations without local meaning keep the refusal
// of the generated base.
#pragma once

#include "core/TDateTime.h"
#include "localdb/DaoEngine.h"
#include "services/itemcatalog.h"

#include <memory>

namespace localdb {

class TShopDBPool;

class TLocalStoreMatrixService final : public services::TLocalStoreMatrixServiceBase
{
public:
    //! The name of the grade-price download; every other name is a store-matrix download.
    static constexpr const char *kGradePriceItemName = "分级码价格";
    //! A store-matrix download logs its statements in batches of more than this many.
    static constexpr std::size_t kBatchStatements = 5000;

    //! The pool given, else the process-wide one; the download time from the clock (the item
    //! tables' clock when none is given).
    explicit TLocalStoreMatrixService(TShopDBPool *pool = nullptr,
                                      std::shared_ptr<const core::IClock> clock = nullptr);

    static const char *ClassName() { return "TLocalStoreMatrixService"; }

    //! Stores a store-matrix or grade-price download in one transaction: new items or grades
    //! are inserted, known ones updated (columns the download does not carry keep their values).
    void Synchronize(const model::TSynchBasic *AData) override;
    std::unique_ptr<model::TStoreMatrixArray> FindBranchArray(const std::string &ASystemBookCode,
                                                              std::int32_t ABranchNum) override;
    std::unique_ptr<model::TStoreMatrixArray>
    FindSaleCaseBranchArray(const std::string &ASystemBookCode, std::int32_t ABranchNum) override;
    void SaveOrUpdateCaseFlag(const model::TStoreMatrix *AStoreMatrix) override;
    std::unique_ptr<model::TBranchItemGradeArray>
    FindBranchItemGrades(const std::string &ASystemBookCode, std::int32_t ABranchNum) override;
    void SaveOrUpdateBranchGrade(const model::TBranchItemGrade *ABranchItemGrade) override;
    bool CheckOtherStoreMatrix(const std::string &ASystemBookCode, std::int32_t ABranchNum) override;
    //! Empties the store matrix of every book and branch (the arguments are not used).
    void DeleteAllStoreMatrix(const std::string &ASystemBookCode, std::int32_t ABranchNum) override;

    //! The columns the store-matrix download writes (the key first).
    static const TDaoTable &DownloadTable();

private:
    void StoreMatrixDownload(const model::TSynchBasic &data);
    void GradePriceDownload(const model::TSynchBasic &data);
    core::TDateTime Now() const;

    TShopDBPool *m_pool;
    std::shared_ptr<const core::IClock> m_clock;
};

//! Registers the local store-matrix service with the factories (and withdraws it).
void RegisterLocalStoreMatrixServices();
void UnregisterLocalStoreMatrixServices();

} // namespace localdb
