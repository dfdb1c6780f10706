#include "localdb/promotions/LocalPolicyServices.h"

#include "core/Logging.h"
#include "localdb/LocalService.h"
#include "localdb/basedata/DigestSynch.h"
#include "localdb/promotions/DiscountCodeFBDao.h"
#include "localdb/promotions/PointPolicyFBDao.h"
#include "localdb/promotions/PolicyCommon.h"
#include "localdb/promotions/PolicyDiscountFBDao.h"
#include "localdb/promotions/PolicyPackageFBDao.h"
#include "localdb/promotions/PolicyPresentFBDao.h"
#include "localdb/promotions/PolicyPromotionMoneyFBDao.h"
#include "localdb/promotions/PolicyPromotionQuantityFBDao.h"
#include "localdb/promotions/PolicyTimeslotFBDao.h"

#include <type_traits>

namespace localdb {

namespace {

//! The valid policies of a branch: the DAO's candidates read in one read transaction, then one
//! copy per admission of the applied-branch filter.
template <class TFactory, class... Args>
auto ValidForBranch(TShopDBPool &pool, const std::string &book, int branch, Args &&...args)
{
    auto dao = TFactory::Create(pool.GetConnection(), pool.GetDBType(), std::forward<Args>(args)...);
    const auto candidates =
        WithTransaction(pool.GetConnection(), [&] { return dao->FindValidByBook(book); });
    return promotions::AdmittedCopies(*candidates, branch, [](auto &) {});
}

//! The digest-guarded replacement of the book's rows by the download's elements.
template <class TFactory, class TArray>
void ReplaceByDigest(TShopDBPool &pool,
                     const std::shared_ptr<const core::IClock> &clock,
                     const model::TSynchBasic *download,
                     const TArray *elements,
                     const TSynchTexts &texts)
{
    if (!download)
        return;
    auto dao = TFactory::Create(pool.GetConnection(), pool.GetDBType(), clock);
    SynchronizeBook(pool.GetConnection(), *download, elements, *dao, texts);
}

//! Every element saved by its key (lines replaced), in one transaction.
template <class TFactory, class TArray>
void SaveEach(TShopDBPool &pool, const std::shared_ptr<const core::IClock> &clock, const TArray *elements)
{
    auto dao = TFactory::Create(pool.GetConnection(), pool.GetDBType(), clock);
    SynchronizeEach(pool.GetConnection(), elements, *dao);
}

//! The full list of a kind without digest: the book's rows replaced in one transaction, after
//! the save text with the count.
template <class TFactory, class TArray>
void ReplaceBook(TShopDBPool &pool,
                 const std::shared_ptr<const core::IClock> &clock,
                 const std::string &book,
                 const TArray *elements,
                 const std::string &saveText)
{
    const int count = elements ? elements->Count() : 0;
    core::LogInfo(saveText + std::to_string(count));
    auto dao = TFactory::Create(pool.GetConnection(), pool.GetDBType(), clock);
    WithTransaction(pool.GetConnection(), [&] {
        dao->DeleteByBook(book);
        using TRecord = std::remove_cv_t<std::remove_pointer_t<decltype(elements->GetItems(0))>>;
        for (int i = 0; i < count; ++i) {
            auto copy = elements->GetItems(i)->Clone();
            dao->Insert(static_cast<TRecord &>(*copy));
        }
    });
}

} // namespace

TShopDBPool &TPolicyServiceContext::Pool() const
{
    return PoolOrDefault(m_pool);
}

// --- presents ------------------------------------------------------------------------------

std::unique_ptr<model::TPolicyPresentArray>
TLocalPolicyPresentService::FindValidPolicy(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    return ValidForBranch<CoPolicyPresentFBDao>(Pool(), ASystemBookCode, ABranchNum, Clock());
}

std::unique_ptr<model::TPolicyPresent> TLocalPolicyPresentService::ReadPolicy(const std::string &PolicyNo)
{
    TShopDBPool &pool = Pool();
    auto dao = CoPolicyPresentFBDao::Create(pool.GetConnection(), pool.GetDBType(), Clock());
    return WithTransaction(pool.GetConnection(), [&] { return dao->Read(TrimBlanks(PolicyNo)); });
}

void TLocalPolicyPresentService::Synchronize(const model::TSynchBasic *SynchBasic)
{
    TSynchTexts texts{"", "保存赠送促销"};
    texts.DigestSuffix = std::string(TSynchDigest::kDefaultSuffix) + "_T";
    ReplaceByDigest<CoPolicyPresentFBDao>(
        Pool(), Clock(), SynchBasic, SynchBasic ? SynchBasic->PeekPolicyPresentList() : nullptr, texts);
}

void TLocalPolicyPresentService::SynchronizePart(const model::TSynchBasic *SynchBasic)
{
    if (SynchBasic)
        SaveEach<CoPolicyPresentFBDao>(Pool(), Clock(), SynchBasic->PeekPolicyPresentList());
}

// --- over-amount rewards -------------------------------------------------------------------

void TLocalPolicyMoneyService::Synchronize(const model::TSynchBasic *SynchBasic)
{
    ReplaceByDigest<CoPolicyPromotionMoneyFBDao>(
        Pool(),
        Clock(),
        SynchBasic,
        SynchBasic ? SynchBasic->PeekPolicyPromotionMoneyList() : nullptr,
        TSynchTexts{"", "保存超额奖励"});
}

std::unique_ptr<model::TPolicyPromotionMoneyArray>
TLocalPolicyMoneyService::FindValidPolicy(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    return ValidForBranch<CoPolicyPromotionMoneyFBDao>(Pool(), ASystemBookCode, ABranchNum, Clock());
}

void TLocalPolicyMoneyService::SynchronizePart(const model::TSynchBasic *SynchBasic)
{
    if (SynchBasic)
        SaveEach<CoPolicyPromotionMoneyFBDao>(Pool(), Clock(), SynchBasic->PeekPolicyPromotionMoneyList());
}

// --- over-quantity prices ------------------------------------------------------------------

void TLocalPolicyQuantityService::Synchronize(const model::TSynchBasic *SynchBasic)
{
    ReplaceByDigest<CoPolicyPromotionQuantityFBDao>(
        Pool(),
        Clock(),
        SynchBasic,
        SynchBasic ? SynchBasic->PeekPolicyPromotionQuantityList() : nullptr,
        TSynchTexts{"", "保存超量特价"});
}

std::unique_ptr<model::TPolicyPromotionQuantityArray>
TLocalPolicyQuantityService::FindValidPolicy(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    return ValidForBranch<CoPolicyPromotionQuantityFBDao>(Pool(), ASystemBookCode, ABranchNum, Clock());
}

std::unique_ptr<model::TPolicyPromotionQuantityDetail>
TLocalPolicyQuantityService::ReadDetail(const std::string &APolicyFid, std::int32_t APolicyDetailNum)
{
    TShopDBPool &pool = Pool();
    auto lines = CoPolicyPromotionQuantityDetailFBDao::Create(pool.GetConnection(), pool.GetDBType());
    return WithTransaction(pool.GetConnection(),
                           [&] { return lines->Read(TrimBlanks(APolicyFid), APolicyDetailNum); });
}

void TLocalPolicyQuantityService::SynchronizePart(const model::TSynchBasic *SynchBasic)
{
    if (SynchBasic)
        SaveEach<CoPolicyPromotionQuantityFBDao>(
            Pool(), Clock(), SynchBasic->PeekPolicyPromotionQuantityList());
}

// --- point policies ------------------------------------------------------------------------

std::unique_ptr<model::TPointPolicyArray>
TLocalPointPolicyService::FindValidPolicy(const std::string &ASystemBookCode, std::int32_t)
{
    TShopDBPool &pool = Pool();
    auto dao = CoPointPolicyFBDao::Create(pool.GetConnection(), pool.GetDBType(), Clock());
    return WithTransaction(pool.GetConnection(), [&] { return dao->FindValidByBook(ASystemBookCode); });
}

void TLocalPointPolicyService::Synchronize(const model::TSynchBasic *AData)
{
    ReplaceByDigest<CoPointPolicyFBDao>(
        Pool(), Clock(), AData, AData ? AData->PeekPointPolicys() : nullptr, TSynchTexts{});
}

// --- time slots ----------------------------------------------------------------------------

void TLocalPolicyTimeslotService::Synchronize(const std::string &ASystemBookCode,
                                              const model::TPolicyTimeslotArray *APolicyTimeslots)
{
    ReplaceBook<CoPolicyTimeslotDao>(Pool(), Clock(), ASystemBookCode, APolicyTimeslots, "保存时段促销：");
}

void TLocalPolicyTimeslotService::SynchronizePart(const std::string &,
                                                  const model::TPolicyTimeslotArray *APolicyTimeslots)
{
    SaveEach<CoPolicyTimeslotDao>(Pool(), Clock(), APolicyTimeslots);
}

std::unique_ptr<model::TPolicyTimeslotArray>
TLocalPolicyTimeslotService::FindValidPolicy(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    return ValidForBranch<CoPolicyTimeslotDao>(Pool(), ASystemBookCode, ABranchNum, Clock());
}

// --- packages ------------------------------------------------------------------------------

void TLocalPolicyPackageService::Synchronize(const std::string &ASystemBookCode,
                                             const model::TPolicyPackageArray *APolicyPackages)
{
    ReplaceBook<CoPolicyPackageDao>(Pool(), Clock(), ASystemBookCode, APolicyPackages, "保存打包促销：");
}

void TLocalPolicyPackageService::SynchronizePart(const std::string &,
                                                 const model::TPolicyPackageArray *APolicyPackages)
{
    SaveEach<CoPolicyPackageDao>(Pool(), Clock(), APolicyPackages);
}

std::unique_ptr<model::TPolicyPackageArray>
TLocalPolicyPackageService::FindValidPolicy(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    return ValidForBranch<CoPolicyPackageDao>(Pool(), ASystemBookCode, ABranchNum, Clock());
}

// --- discount policies ---------------------------------------------------------------------

void TLocalPolicyDiscountService::Synchronize(const model::TSynchBasic *SynchBasic)
{
    ReplaceByDigest<CoPolicyDiscountDao>(Pool(),
                                         Clock(),
                                         SynchBasic,
                                         SynchBasic ? SynchBasic->PeekPolicyDiscountList() : nullptr,
                                         TSynchTexts{"", "保存超额折扣"});
}

void TLocalPolicyDiscountService::SynchronizePart(const model::TSynchBasic *SynchBasic)
{
    if (SynchBasic)
        SaveEach<CoPolicyDiscountDao>(Pool(), Clock(), SynchBasic->PeekPolicyDiscountList());
}

std::unique_ptr<model::TPolicyDiscountArray>
TLocalPolicyDiscountService::FindValidPolicy(const std::string &ASystemBookCode, std::int32_t ABranchNum)
{
    return ValidForBranch<CoPolicyDiscountDao>(Pool(), ASystemBookCode, ABranchNum, Clock());
}

// --- discount codes ------------------------------------------------------------------------

std::unique_ptr<model::TDiscountCodeArray>
TLocalDiscountCodeService::FindValidPolicy(const std::string &ASystemBookCode, std::int32_t)
{
    TShopDBPool &pool = Pool();
    auto dao = CoDiscountCodeFBDao::Create(pool.GetConnection(), pool.GetDBType(), Clock());
    const auto candidates =
        WithTransaction(pool.GetConnection(), [&] { return dao->FindValidByBook(ASystemBookCode); });
    auto result = std::make_unique<model::TDiscountCodeArray>();
    for (int i = 0; i < candidates->Count(); ++i)
        result->TROArray::Add(candidates->GetItems(i)->Clone());
    return result;
}

void TLocalDiscountCodeService::Synchronize(const model::TSynchBasic *SynchBasic)
{
    TSynchTexts texts{"", "开始保存折扣码"};
    texts.Stored = "完成保存折扣码";
    ReplaceByDigest<CoDiscountCodeFBDao>(
        Pool(), Clock(), SynchBasic, SynchBasic ? SynchBasic->PeekDiscountCodes() : nullptr, texts);
}

} // namespace localdb
