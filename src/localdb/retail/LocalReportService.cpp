/*
 * Chooses the report templates for a branch and decides whether a kind may print, by working
 * through stored sources in a fixed order of preference. LoadReportSet stops at the first source
 * that yields entries, while LoadAllReport joins the branch's own set with the tenant entries that
 * apply. Report sets are parsed by the IReportSetDocument and then filtered by lists of branch and
 * region numbers, the region being looked up in the branch table. Downloaded templates live apart
 * from these sets: SynchRetailReports replaces them together with a digest, which
 * CheckUpdateRetailReport compares later.
 */
#include "localdb/retail/LocalReportService.h"

#include "core/Base64.h"
#include "core/Exception.h"
#include "localdb/LocalService.h"
#include "localdb/retail/BookResourceFBDao.h"
#include "localdb/retail/RetailCommon.h"
#include "localdb/retail/RetailReportFBDao.h"

#include <nlohmann/json.hpp>
#include <soci/soci.h>

#include <mutex>
#include <vector>

namespace localdb {

namespace {

// SynchRetailReports writes the digest under this name and CheckUpdateRetailReport reads it back,
// so both must use the same one.
constexpr const char *kDigestName = "RetailReport_DIGEST";
// The type under which sale receipt templates are stored; it differs from the report kind callers
// pass, so LoadReportSet and CheckNewPrint translate.
constexpr const char *kSalesType = "SALES";

// Guards the pointer g_document itself, not the calls made on the document it points to.
std::mutex g_documentMutex;
std::shared_ptr<IReportSetDocument> g_document;

// Splits on commas and blanks and drops empty pieces, so "1, 2,,3" gives 1, 2 and 3.
std::vector<std::string> ListItems(const std::string &list)
{
    std::vector<std::string> items;
    std::string item;
    // The added comma closes the last item, which would otherwise be lost.
    for (char c : list + ",") {
        if (c == ',' || c == ' ') {
            if (!item.empty())
                items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    return items;
}

// Compares whole items as text: 1 is not found in "12,21", and an item written "01" does not match
// 1 either.
bool Lists(const std::string &list, int number)
{
    const std::string text = std::to_string(number);
    for (const std::string &item : ListItems(list))
        if (item == text)
            return true;
    return false;
}

// A text of separators alone, such as " , ", counts as empty too, which InReportScope takes as no
// restriction.
bool IsEmptyList(const std::string &list)
{
    return ListItems(list).empty();
}

std::string JoinJsonArray(const nlohmann::json &array)
{
    std::string joined;
    for (const nlohmann::json &item : array) {
        if (!joined.empty())
            joined += ",";
        // A string item is taken without its quotes, which dump would keep; [1,"2"] becomes "1,2",
        // a form ListItems can split.
        joined += item.is_string() ? item.get<std::string>() : item.dump();
    }
    return joined;
}

//! The numbers of a template's scope text: a JSON object whose "list" holds them (or a
//! bare array); a text that is no JSON is taken as a list itself.
std::string ScopeList(const std::string &text)
{
    if (TrimBlanks(text).empty())
        return {};
    // With exceptions switched off, a text that is not JSON gives a discarded value instead of
    // throwing; "1,2" ends up there and is used as it stands.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded())
        return text;
    if (doc.is_array())
        return JoinJsonArray(doc);
    if (doc.is_object()) {
        const auto list = doc.find("list");
        if (list != doc.end() && list->is_array())
            return JoinJsonArray(*list);
        // An object without a "list" array restricts nothing by itself and gives an empty list.
        return {};
    }
    // A single number such as 12 is valid JSON but neither array nor object, so the text itself
    // serves as a list of one.
    return text;
}

//! The entry rule of a tenant report set.
bool EntryApplies(const model::TReport &entry, int branchNum, int regionNum)
{
    // Without NotPrint the entry's own branch and region lists say where it applies. With NotPrint
    // the exclusion lists are read the other way round: for "1,2", branch 3 still gets the entry.
    // If both exclusion lists are empty the entry applies nowhere.
    if (!entry.NotPrint)
        return InReportScope(entry.ReportBranchs, entry.ReportBranchRegions, branchNum, regionNum);
    if (!IsEmptyList(entry.NotPrintBranchNums) && !Lists(entry.NotPrintBranchNums, branchNum))
        return true;
    return !IsEmptyList(entry.NotPrintBranchRegionNums) && regionNum > 0
           && !Lists(entry.NotPrintBranchRegionNums, regionNum);
}

// Clone returns a base pointer, so ownership is released from it and taken up again under the
// concrete type.
std::unique_ptr<model::TReport> CopyReport(const model::TReport &report)
{
    return std::unique_ptr<model::TReport>(static_cast<model::TReport *>(report.Clone().release()));
}

} // namespace

void SetReportSetDocument(std::shared_ptr<IReportSetDocument> document)
{
    std::lock_guard lock(g_documentMutex);
    g_document = std::move(document);
}

std::shared_ptr<IReportSetDocument> ReportSetDocument()
{
    std::lock_guard lock(g_documentMutex);
    // The pointer is copied under the lock, so a caller keeps its document alive even if another
    // is registered meanwhile.
    return g_document;
}

TNoPrintSetting NoPrintSettingOf(const std::string &reportKind)
{
    // The last column tells CheckNotReport what to do when the setting has no stored text: true
    // means the kind prints, false means the tenant's report set is consulted as well. The texts
    // are lookup keys and must match the stored names exactly.
    static const struct
    {
        const char *Kind;
        const char *Setting;
        bool SettingOnly;
    } kSettings[] = {
        {"POS单据报表", "销售单不打印设置", false},
        {"电子钱包存款报表", "卡储值不打印设置", false},
        {"OMS订单", "在线订单不打印设置", false},
        {"电子钱包消费报表", "卡消费不打印设置", false},
        {"POS商品标签格式", "标签不打印设置", true},
        {"积分兑换报表", "积分兑换不打印设置", true},
        {"其他收支报表", "其他收支不打印设置", true},
        {"零售交班报表", "交班单不打印设置", true},
        {"营业日统计报表", "交班汇总单不打印设置", true},
        {"换卡报表", "换卡单不打印设置", true},
        {"续卡报表", "会员续卡不打印设置", true},
        {"优享会员续卡报表", "会员续费不打印设置", true},
        {"优享会员退款报表", "会员退费不打印设置", true},
    };
    for (const auto &s : kSettings)
        if (reportKind == s.Kind)
            return {s.Setting, s.SettingOnly};
    return {};
}

bool InReportScope(const std::string &branchList,
                   const std::string &regionList,
                   int branchNum,
                   int regionNum)
{
    // Both lists must be empty for this to hold. With an empty branch list and regions "5", a
    // branch in region 4 is out of scope.
    if (IsEmptyList(branchList) && IsEmptyList(regionList))
        return true;
    if (Lists(branchList, branchNum))
        return true;
    // The test for a positive region keeps a branch without a region out even when the list
    // happens to contain 0.
    return regionNum > 0 && Lists(regionList, regionNum);
}

TLocalReportService::TLocalReportService(TShopDBPool *pool,
                                         std::shared_ptr<IReportSetDocument> document)
    : m_pool(pool)
    , m_document(std::move(document))
{}

// Fetches the registered document on first use, so the service can be built before start-up
// registers one. Once fetched it is kept, and a later registration does not change this instance.
IReportSetDocument &TLocalReportService::Document()
{
    if (!m_document)
        m_document = ReportSetDocument();
    if (!m_document)
        throw core::Exception("报表格式读取器尚未注册！");
    return *m_document;
}

int TLocalReportService::RegionOf(const std::string &bookCode, int branchNum)
{
    soci::session &connection = PoolOrDefault(m_pool).GetConnection();
    return retail::RunStatement(connection, [&] {
        int region = 0;
        // Starting as null makes a branch without a row come out as region 0, the same as a null
        // column; the indicator also keeps soci from raising an error on that null.
        soci::indicator ind = soci::i_null;
        std::string code = TrimBlanks(bookCode);
        connection << "SELECT branch_region_num FROM branch WHERE system_book_code = "
                      ":system_book_code AND branch_num = :branch_num",
            soci::use(code, "system_book_code"), soci::use(branchNum, "branch_num"),
            soci::into(region, ind);
        return ind == soci::i_ok ? region : 0;
    });
}

// Copies the entries it takes, since the parsed set belongs to the caller and is gone once
// LoadReportSet returns.
std::unique_ptr<model::TReportArray>
TLocalReportService::TenantEntries(const model::TReportArray &set, int branchNum, int regionNum)
{
    auto taken = std::make_unique<model::TReportArray>();
    for (int i = 0; i < set.Count(); ++i)
        if (const model::TReport *entry = set.GetItems(i);
            entry && EntryApplies(*entry, branchNum, regionNum))
            taken->Add(CopyReport(*entry));
    return taken;
}

// Tries the branch's own set, then for sale receipts the downloaded templates in scope, then the
// tenant's set. Branch number 99 skips the first step and gets the tenant's set unfiltered. The
// result is null when none of these sources exists, so callers must check it.
std::unique_ptr<model::TReportArray> TLocalReportService::LoadReportSet(
    const std::string &ABookCode, std::int32_t ABranchNum, const std::string &AReportType)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    std::unique_ptr<model::TReportArray> result;
    if (ABranchNum != 99) {
        const retail::TDigestRow own =
            retail::ReadBranchResource(connection, ABookCode, ABranchNum, AReportType);
        if (own.Exists)
            result = Document().Read(own.Text);
    }
    // An own set without entries does not end the search, but it stays in result and is returned
    // if the tenant has no set either.
    if (result && result->Count() > 0)
        return result;

    const int region = RegionOf(ABookCode, ABranchNum);
    if (AReportType == kSaleReceiptReport) {
        auto templates =
            CoRetailReportDao::Create(connection, pool.GetDBType())->FindByType(kSalesType);
        if (templates->Count() > 0) {
            auto list = std::make_unique<model::TReportArray>();
            for (int i = 0; i < templates->Count(); ++i) {
                const model::TRetailReport *t = templates->GetItems(i);
                // Template scopes may be JSON, so ScopeList turns them into plain lists before the
                // test.
                if (!t
                    || !InReportScope(ScopeList(t->BranchNums),
                                      ScopeList(t->BranchRegionNums),
                                      ABranchNum,
                                      region))
                    continue;
                model::TReport *report = list->Add();
                report->ReportName = t->ReportName;
                report->ReportDefault = t->ReportDefault;
                report->ReportMemo = t->ReportMemo;
                report->ReportPrintMode = t->ReportPrintMode;
                // Template content is stored as Base64 and handed on decoded.
                report->ReportFile = core::Base64DecodeStr(t->ReportContent);
                report->ReportType = t->FileType;
            }
            if (list->Count() > 0)
                return list;
            // Templates exist but none covers this branch: the empty list is kept, so a missing
            // tenant set then gives an empty array, not null.
            result = std::move(list);
        }
    }
    auto tenant =
        CoBookResourceFBDao::Create(connection, pool.GetDBType())->Read(ABookCode, AReportType);
    if (!tenant)
        return result;
    auto set = Document().Read(tenant->BookResourceParam);
    if (ABranchNum == 99)
        return set;
    return TenantEntries(*set, ABranchNum, region);
}

// Unlike LoadReportSet this joins its sources: the branch's own entries come first, then the
// tenant's that apply, with no check for duplicates. Downloaded templates are not consulted, and
// the result is not null.
std::unique_ptr<model::TReportArray> TLocalReportService::LoadAllReport(
    const std::string &ABookCode, std::int32_t ABranchNum, const std::string &AReportType)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    std::unique_ptr<model::TReportArray> all;
    if (ABranchNum != 99) {
        const retail::TDigestRow own =
            retail::ReadBranchResource(connection, ABookCode, ABranchNum, AReportType);
        if (own.Exists)
            all = Document().Read(own.Text);
    }
    if (!all)
        all = std::make_unique<model::TReportArray>();
    auto tenant =
        CoBookResourceFBDao::Create(connection, pool.GetDBType())->Read(ABookCode, AReportType);
    if (tenant) {
        auto set = Document().Read(tenant->BookResourceParam);
        // For 99 the whole set is taken over without filtering, and the region query is not run.
        auto taken = ABranchNum == 99
                         ? std::move(set)
                         : TenantEntries(*set, ABranchNum, RegionOf(ABookCode, ABranchNum));
        for (int i = 0; i < taken->Count(); ++i)
            if (const model::TReport *entry = taken->GetItems(i))
                all->Add(CopyReport(*entry));
    }
    return all;
}

// Stores the set for the whole tenant; the branch number is ignored. A null list is written as an
// empty set, so the row remains.
void TLocalReportService::SaveReportSet(const model::TReportArray *AReportList,
                                        const std::string &AReportType,
                                        const std::string &ABookCode,
                                        std::int32_t)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    const model::TReportArray empty;
    // The text is produced before the transaction starts, so a failing writer leaves the stored
    // row untouched.
    const std::string text = Document().Write(AReportList ? *AReportList : empty);
    auto dao = CoBookResourceFBDao::Create(connection, pool.GetDBType());
    WithTransaction(connection, [&] {
        model::TBookResource resource;
        resource.BookCode = ABookCode;
        resource.BookResourceName = AReportType;
        resource.BookResourceParam = text;
        if (dao->Read(ABookCode, AReportType))
            dao->Update(resource);
        else
            dao->Save(resource);
    });
}

// A stored setting has the first word. If it has text, its answer is final, even for kinds whose
// report set could also switch printing off. The tenant's report set is read when that text is
// missing and the kind is not decided by the setting alone.
bool TLocalReportService::CheckNotReport(const std::string &ABookCode,
                                         std::int32_t ABranchNum,
                                         const std::string &AReportType)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    auto resources = CoBookResourceFBDao::Create(connection, pool.GetDBType());
    const TNoPrintSetting setting = NoPrintSettingOf(AReportType);
    const int region = RegionOf(ABookCode, ABranchNum);
    if (!setting.Name.empty()) {
        auto stored = resources->Read(ABookCode, setting.Name);
        if (stored && !stored->BookResourceParam.empty()) {
            const nlohmann::json doc =
                nlohmann::json::parse(stored->BookResourceParam, nullptr, false);
            // A setting that cannot be read as an object does not block printing.
            if (doc.is_discarded() || !doc.is_object())
                return false;
            const auto flag = doc.find("noPrint");
            // A JSON true is required; the string "true" or the number 1 leaves printing on.
            const bool noPrint = flag != doc.end() && flag->is_boolean() && flag->get<bool>();
            const auto joined = [&](const char *name) {
                const auto it = doc.find(name);
                return it != doc.end() && it->is_array() ? JoinJsonArray(*it) : std::string();
            };
            // With noPrint set and branchNums [3,5], branch 3 is off and branch 4 is not, unless
            // its region is listed. With both lists empty, printing is off at all branches.
            return noPrint
                   && InReportScope(
                       joined("branchNums"), joined("branchRegionNums"), ABranchNum, region);
        }
    }
    if (setting.SettingOnly)
        return false;
    auto tenant = resources->Read(ABookCode, AReportType);
    if (!tenant)
        return false;
    auto set = Document().Read(tenant->BookResourceParam);
    for (int i = 0; i < set->Count(); ++i) {
        const model::TReport *entry = set->GetItems(i);
        // One NotPrint entry covering the branch is enough to switch the kind off, whatever the
        // other entries say.
        if (entry && entry->NotPrint
            && InReportScope(
                entry->NotPrintBranchNums, entry->NotPrintBranchRegionNums, ABranchNum, region))
            return true;
    }
    return false;
}

void TLocalReportService::SynchRetailReports(const std::string &ABookCode,
                                             const std::string &,
                                             const model::TRetailReportArray *ARetailReports,
                                             std::int32_t ABranchNum,
                                             const std::string &FileMd5)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    soci::session &connection = pool.GetConnection();
    auto dao = CoRetailReportDao::Create(connection, pool.GetDBType());
    // Templates and digest change in one transaction. Were the digest stored apart, a failure in
    // between could mark old templates as current and the next download would be skipped.
    WithTransaction(connection, [&] {
        dao->DeleteAll();
        // A null list acts like an empty one: the old templates are gone and the digest is still
        // written.
        for (int i = 0; ARetailReports && i < ARetailReports->Count(); ++i)
            if (const model::TRetailReport *report = ARetailReports->GetItems(i))
                dao->SaveOrUpdate(*report);
        retail::WriteDigest(connection, ABookCode, ABranchNum, kDigestName, FileMd5);
    });
}

bool TLocalReportService::CheckUpdateRetailReport(const std::string &ABookCode,
                                                  std::int32_t ABranchNum,
                                                  const std::string &,
                                                  const std::string &FileMd5)
{
    const retail::TDigestRow digest = retail::ReadDigest(
        PoolOrDefault(m_pool).GetConnection(), ABookCode, ABranchNum, kDigestName);
    // True asks for a download, which includes the case of no stored digest. The comparison is
    // exact, so a digest differing in letter case counts as new.
    return !(digest.Exists && digest.Text == FileMd5);
}

core::TDateTime TLocalReportService::GetReportLastEditTime(const std::string &ASystemBookCode,
                                                           const std::string &ReprotType)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    return CoRetailReportDao::Create(pool.GetConnection(), pool.GetDBType())
        ->GetLastEditTime(ASystemBookCode, ReprotType);
}

bool TLocalReportService::CheckNewPrint(const std::string &ABookCode,
                                        const std::string &AReportType)
{
    TShopDBPool &pool = PoolOrDefault(m_pool);
    // Uses the same translation of the sale receipt kind as LoadReportSet; a change to one must be
    // made in the other.
    return CoRetailReportDao::Create(pool.GetConnection(), pool.GetDBType())
        ->HasType(ABookCode, AReportType == kSaleReceiptReport ? kSalesType : "");
}

} // namespace localdb
