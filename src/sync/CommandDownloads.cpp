// The data sets of the download commands: items and branch prices in pages, the branch grade
// prices, the five promotion kinds since their marks, every item since a time and the item
// policy templates. Nothing is saved here; the download by command saves what comes back.
#include "core/ErrorTexts.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/sync/LocalSynchLogService.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/sync.h"
#include "services/discounts.h"
#include "services/promotions.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/SynchRpcService.h"
#include "sync/LocalSyncDataProcess.h"
#include "sync/PagedDownload.h"

#include <exception>
#include <tuple>

namespace synch {

namespace {

using paging::StampText;

// Each key travels to FetchPages beside a page limit and has to stay paired with it: this one with
// CommandPageLimit, the next with AllItemPageLimit.
constexpr const char *kCommandLimitKey = "CommandPageLimit";
constexpr const char *kAllItemLimitKey = "AllItemPageLimit";

// Orders by last edit time, and by item number where two times are equal, so the result does not
// depend on how the pages were cut. Items (10:00, 7), (09:00, 9), (10:00, 3) come out as 9, 3, 7.
void SortItems(model::TPosItemArray &items)
{
    paging::SortArray<model::TPosItemArray, model::TPosItem>(
        items, [](const model::TPosItem &a, const model::TPosItem &b) {
            return std::make_tuple(a.ItemLastEditTime, a.ItemNum)
                   < std::make_tuple(b.ItemLastEditTime, b.ItemNum);
        });
}

//! One promotion kind of the download: its set name, its log texts and its fetch.
struct TPolicyKind
{
    const char *Name;
    // Start and Finish are formats with one %s for the time asked from. Count is a plain prefix to
    // which the number is appended, so a placeholder in it would be printed as it stands.
    const char *Start;
    const char *Count;
    const char *Finish;
};

//! Logs around one promotion fetch; the pump runs after it, also on failure.
template <class Fetch>
auto FetchKind(ISyncHost &host, const TPolicyKind &kind, core::TDateTime time, Fetch fetch)
{
    // Declared ahead of the guard below, which keeps a reference to it: locals are destroyed in
    // reverse order, so the text still exists when the guard logs.
    const std::string when = StampText(time);
    core::LogInfo(core::Format(kind.Start, when));
    // The destructor does the closing work, so it happens after a normal return and also while an
    // exception from fetch unwinds. Destructors are noexcept by default: nothing called in it may
    // let an exception out, or the program terminates.
    struct Done
    {
        ISyncHost &Host;
        const TPolicyKind &Kind;
        const std::string &When;
        ~Done()
        {
            core::LogInfo(core::Format(Kind.Finish, When));
            Host.PumpMessages();
        }
    } done{host, kind, when};
    auto list = fetch(time);
    // The count is logged ahead of the finish text, since the guard acts at the end of the scope.
    // A null list logs no count and goes back to the caller as null.
    if (list)
        core::LogInfo(std::string(kind.Count) + std::to_string(list->Count()));
    return list;
}

} // namespace

// Collects the sets in a fixed order: items, branch prices, grade prices. The first two are added
// even when their lists are empty, the third only when the service returned a list. A failure in a
// later fetch discards the sets already collected, as local owners hold them until the return.
std::unique_ptr<model::TSynchBasicArray> TLocalSyncDataProcess::DownloadItemPriceSets(
    core::TDateTime run, core::TDateTime itemMark, core::TDateTime matrixMark)
{
    const TSyncTill &t = m_host.Till();
    auto sets = std::make_unique<model::TSynchBasicArray>();

    static const paging::TPageTexts itemTexts{
        nullptr,
        nullptr,
        "正在RPC下载第%d批下载商品数据, 最大商品[%d], 时间[%s]",
        "完成RPC下载第%d批下载商品数据, 最大商品[%d] 数量[%d] 时间[%s]",
        "完成RPC下载第%d批下载商品数据"};
    // The lambda fetches one page. itemMark is the same for all pages, so paging moves on by key
    // and not by time.
    auto items = paging::FetchPages<model::TPosItemArray>(
        paging::TPageRun{
            m_host, m_pageSize, t.CommandPageLimit, kCommandLimitKey, nullptr, itemMark},
        itemTexts,
        [&](std::int64_t key) {
            return Remote([&] {
                return m_services.Retail->FindPosItem(t.BookCode, key, m_pageSize, itemMark);
            });
        });
    // Has to come before the list is handed to its set: after the std::move the local pointer must
    // not be used.
    SortItems(*items);
    auto itemSet = NewSynchBasic("商品项目");
    itemSet->SetPosItemList(std::move(items));
    sets->Add(std::move(itemSet));

    static const paging::TPageTexts matrixTexts{
        nullptr,
        nullptr,
        "正在RPC下载第%d批下载分店价格, 最大商品[%d], 时间[%s]",
        "完成RPC下载第%d批下载分店价格, 最大商品[%d] 数量[%d] 时间[%s]",
        "完成RPC下载第%d批下载分店价格数据"};
    auto matrices = paging::FetchPages<model::TStoreMatrixArray>(
        paging::TPageRun{
            m_host, m_pageSize, t.CommandPageLimit, kCommandLimitKey, nullptr, matrixMark},
        matrixTexts,
        [&](std::int64_t key) {
            return Remote([&] {
                return m_services.Retail->FindStoreMatrix(t.BookCode, t.BranchNum, key, matrixMark);
            });
        });
    // Same ordering rule as SortItems, applied to the price rows' own time field.
    paging::SortArray<model::TStoreMatrixArray, model::TStoreMatrix>(
        *matrices, [](const model::TStoreMatrix &a, const model::TStoreMatrix &b) {
            return std::make_tuple(a.StoreMatrixLastEditTime, a.ItemNum)
                   < std::make_tuple(b.StoreMatrixLastEditTime, b.ItemNum);
        });
    auto matrixSet = NewSynchBasic("分店分类属性");
    matrixSet->SetStoreMatrixs(std::move(matrices));
    sets->Add(std::move(matrixSet));

    // Grade prices borrow the branch price mark; when that is zero, the time passed as run takes
    // its place. With matrixMark 0 and run 45000.5 the request starts at 45000.5; with matrixMark
    // 45010 run is ignored.
    const core::TDateTime gradeTime = matrixMark.Value() == 0 ? run : matrixMark;
    const std::string when = StampText(gradeTime);
    core::LogInfo(core::Format("正在RPC下载分店分级价格, 最大时间[%s]", when));
    std::unique_ptr<model::TBranchItemGradeArray> grades;
    {
        // Closes the log pair even when the call throws. The extra block around it makes the
        // closing text appear before the set is built.
        struct Done
        {
            const std::string &When;
            ~Done() { core::LogInfo(core::Format("完成RPC下载分店分级价格, 最大时间[%s]", When)); }
        } done{when};
        grades = Remote([&] {
            return m_services.Retail->FindBranchItemGrade(t.BookCode, t.BranchNum, 0, gradeTime);
        });
        if (grades)
            core::LogInfo("分店分级价格:" + std::to_string(grades->Count()));
    }
    if (grades) {
        auto gradeSet = NewSynchBasic("分级码价格");
        gradeSet->SetBranchItemGradeList(std::move(grades));
        sets->Add(std::move(gradeSet));
    }
    return sets;
}

// The five marks share one type, so the compiler cannot catch a swapped pair: the parameters run
// promotion, discount, present, money, quantity, while the fetches below run promotion, present,
// discount, money, quantity.
std::unique_ptr<model::TSynchBasicArray>
TLocalSyncDataProcess::DownloadPolicySets(core::TDateTime promotion,
                                          core::TDateTime discount,
                                          core::TDateTime present,
                                          core::TDateTime money,
                                          core::TDateTime quantity)
{
    const std::string book = m_host.Till().BookCode;
    services::IRetailPosRpcService &retail = *m_services.Retail;
    auto sets = std::make_unique<model::TSynchBasicArray>();
    const core::TDateTime weekAgo = IncDay(m_host.Clock().Now(), -7);
    // a mark older than a week asks the whole kind, which then replaces the local rows
    auto add = [&](const TPolicyKind &kind, core::TDateTime mark, auto fetch, auto put) {
        // Strictly older than seven days means full. With now at 45020.5 the limit is 45013.5: a
        // mark of 45013.5 is still asked incrementally, 45013.25 asks for everything, and so does
        // a zero mark.
        const bool full = weekAgo > mark;
        auto list = FetchKind(m_host, kind, full ? core::TDateTime() : mark, fetch);
        // Null leaves the kind out of the result, whereas an empty list still becomes a set, which
        // after a full fetch also carries ALL.
        if (!list)
            return;
        // put is a pointer to a member function; unique_ptr has no ->* of its own, hence the get()
        // in the call that follows.
        auto set = NewSynchBasic(kind.Name);
        (set.get()->*put)(std::move(list));
        if (full)
            set->SynchBasicItemContent = "ALL";
        sets->Add(std::move(set));
    };
    // One try covers all five kinds, so the first failure ends the download and the sets gathered
    // before it are lost with the exception.
    try {
        add(
            {"促销特价单",
             "正在RPC下载促销特价时间[%s]",
             "促销特价：",
             "完成RPC下载促销特价时间[%s]"},
            promotion,
            [&](core::TDateTime t) { return retail.FindPolicyPromotion(book, t); },
            &model::TSynchBasic::SetPolicyPromotionList);
        add(
            {"赠送促销",
             "正在RPC下载赠送促销时间[%s]",
             "赠送促销：",
             "完成RPC下载赠送促销时间[%s]"},
            present,
            [&](core::TDateTime t) { return retail.FindPolicyPresent(book, t); },
            &model::TSynchBasic::SetPolicyPresentList);
        add(
            {"超额折扣单",
             "正在RPC下载超额折扣时间[%s]",
             "超额折扣：",
             "完成RPC下载超额折扣时间[%s]"},
            discount,
            [&](core::TDateTime t) { return retail.FindPolicyDiscount(book, t); },
            &model::TSynchBasic::SetPolicyDiscountList);
        add(
            {"超额奖励",
             "正在RPC下载超额奖励时间[%s]",
             "超额奖励：",
             "完成RPC下载超额奖励时间[%s]"},
            money,
            [&](core::TDateTime t) { return retail.FindPolicyPromotionMoney(book, t); },
            &model::TSynchBasic::SetPolicyPromotionMoneyList);
        add(
            {"超量特价单",
             "正在RPC下载超量特价时间[%s]",
             "超量特价：",
             "完成RPC下载超量特价时间[%s]"},
            quantity,
            [&](core::TDateTime t) { return retail.FindPolicyPromotionQuantity(book, t); },
            &model::TSynchBasic::SetPolicyPromotionQuantityList);
    } catch (const std::exception &error) {
        // The log keeps the raw text, while the exception carries the translated one.
        const std::string message = error.what();
        core::LogError("下载促销时发生错误 " + message);
        throw core::Exception("下载促销时发生错误： " + core::TranslateDbErrorText(message));
    }
    return sets;
}

// Fills the set's header by hand instead of through NewSynchBasic, and attaches the list last,
// after paging and sorting. It runs under AllItemPageLimit, not under the limit the price download
// uses.
std::unique_ptr<model::TSynchBasic>
TLocalSyncDataProcess::DownloadAllPosItems(core::TDateTime since)
{
    const TSyncTill &t = m_host.Till();
    auto set = std::make_unique<model::TSynchBasic>();
    set->SystemBookCode = t.BookCode;
    set->BranchNum = t.BranchNum;
    set->SynchBasicItemName = "商品项目";
    static const paging::TPageTexts texts{"正在下载第%d批 时间[%s]商品档案...",
                                          "完成下载第%d批 时间[%s]商品档案...",
                                          nullptr,
                                          nullptr,
                                          "完成RPC下载第%d批下载商品数据"};
    // Read once before paging, so the choice holds for the whole run. With progress on, a function
    // that answers 50 for any page goes in; otherwise an empty function does.
    const bool reports = m_reportsProgress;
    auto items = paging::FetchPages<model::TPosItemArray>(
        paging::TPageRun{m_host,
                         m_pageSize,
                         t.AllItemPageLimit,
                         kAllItemLimitKey,
                         reports ? std::function<int(int)>([](int) { return 50; }) : nullptr,
                         since},
        texts,
        [&](std::int64_t key, int page) {
            // This fetch writes its own start and finish lines with page and key. It therefore
            // takes the page number, and the two RPC texts in the table above are null.
            core::LogInfo(core::Format("正在RPC下载第%d批下载商品数据, 最大商品[%d]", page, key));
            auto got =
                Remote([&] { return m_services.Synch->DownloadPosItems(t.BookCode, key, since); });
            if (got)
                core::LogInfo(core::Format("完成RPC下载第%d批下载商品数据, 最大商品[%d] 数量[%d]",
                                           page,
                                           key,
                                           got->Count()));
            return got;
        });
    SortItems(*items);
    set->SetPosItemList(std::move(items));
    return set;
}

// Null is passed on unchanged, so the caller has to tell no answer from an empty list.
std::unique_ptr<model::TItemPolicyTemplateArray>
TLocalSyncDataProcess::FetchItemPolicyTemplates(core::TDateTime since)
{
    auto templates = Remote(
        [&] { return m_services.Retail->FindItemPolicyTemplates(m_host.Till().BookCode, since); });
    if (templates)
        core::LogInfo("增量促销模板数量" + std::to_string(templates->Count()));
    return templates;
}

} // namespace synch

namespace synch {

namespace {

//! The five promotion kinds the sync server is asked for, with the kind each one's own mark
//! is read under, in the order of the query and of the merge.
struct TPromotionKind
{
    // Written into the query and matched against SynchBasicItemName in the answer, so both
    // directions depend on the exact wording.
    const char *Name;
    // Key of the kind's time in the local synch log. It equals Name for four kinds, but 超额折扣单 is
    // looked up as 超额折扣, so the two fields cannot be folded into one.
    const char *Mark;
    //! The elements of the set's list of this kind.
    int (*Count)(const model::TSynchBasic &set);
    void (*Merge)(const model::TSynchBasic &set);
};

// Null counts as 0, so the count can be logged for a set that arrived without its list.
template <class TArray>
int CountOf(const TArray *list)
{
    return list ? list->Count() : 0;
}

// Each instantiation has the plain signature of TPromotionKind::Merge, so the table can store it
// as a function pointer. The local service lives just for this one call.
template <class I>
void MergeInto(const model::TSynchBasic &set)
{
    localdb::NewLocalService<I>()->SynchronizePart(&set);
}

// The order is a contract: BuildPromotionQuery pairs marks[i] with entry i, and
// DownloadPromotionsBySynch fills its marks by walking this same table.
const std::vector<TPromotionKind> &PromotionKinds()
{
    static const std::vector<TPromotionKind> kinds = {
        {"促销特价单",
         "促销特价单",
         [](const model::TSynchBasic &s) { return CountOf(s.PeekPolicyPromotionList()); },
         MergeInto<services::IPolicyPromotionService>},
        {"赠送促销",
         "赠送促销",
         [](const model::TSynchBasic &s) { return CountOf(s.PeekPolicyPresentList()); },
         MergeInto<services::IPolicyPresentService>},
        {"超额奖励",
         "超额奖励",
         [](const model::TSynchBasic &s) { return CountOf(s.PeekPolicyPromotionMoneyList()); },
         MergeInto<services::IPolicyPromotionMoneyService>},
        {"超量特价单",
         "超量特价单",
         [](const model::TSynchBasic &s) { return CountOf(s.PeekPolicyPromotionQuantityList()); },
         MergeInto<services::IPolicyPromotionQuantityService>},
        {"超额折扣单",
         "超额折扣",
         [](const model::TSynchBasic &s) { return CountOf(s.PeekPolicyDiscountList()); },
         MergeInto<services::IPolicyDiscountService>},
    };
    return kinds;
}

} // namespace

// Builds name;time pairs joined by commas. With marks {A, 0} and general G the text is
// 促销特价单;A,赠送促销;G,超额奖励;G,超量特价单;G,超额折扣单;G. Marks past the fifth are ignored.
std::string TLocalSyncDataProcess::BuildPromotionQuery(const std::vector<core::TDateTime> &marks,
                                                       core::TDateTime general)
{
    std::string text;
    const auto &kinds = PromotionKinds();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // A vector shorter than the table is allowed: an absent mark counts as zero and falls back
        // to general.
        const core::TDateTime own = i < marks.size() ? marks[i] : core::TDateTime();
        text += (i ? "," : "") + std::string(kinds[i].Name) + ";"
                + StampText(own.Value() != 0 ? own : general);
    }
    return text;
}

// An unknown name leaves a warning and is no error. A known one is merged once, as the loop
// returns at the first match.
void TLocalSyncDataProcess::ApplyPromotionSet(const model::TSynchBasic &set)
{
    for (const TPromotionKind &kind : PromotionKinds()) {
        if (set.SynchBasicItemName != kind.Name)
            continue;
        core::LogInfo(
            core::Format("同步数据项[%s],返回数量[%d]", set.SynchBasicItemName, kind.Count(set)));
        kind.Merge(set);
        return;
    }
    core::LogWarn("同步数据项[" + set.SynchBasicItemName + "]没有处理");
}

// True when the server sent at least one set, whatever its name; false for a null or empty answer.
// A failed download or merge comes out as an exception.
bool TLocalSyncDataProcess::DownloadPromotionsBySynch()
{
    const TSyncTill &t = m_host.Till();
    bool result = false;
    int counter = 50;
    Report(50, "正在下载基础资料...");
    localdb::TLocalSynchLogService log(nullptr, &m_host.Clock());
    auto mark = [&](const std::string &kind) {
        return log.FindLastDownloadDate(t.BookCode, t.BranchNum, kind);
    };
    const core::TDateTime general = mark(t.MachineId);
    const core::TDateTime itemMark = mark("POS_ITEM");
    std::vector<core::TDateTime> marks;
    for (const TPromotionKind &kind : PromotionKinds())
        marks.push_back(mark(kind.Mark));
    const std::string query = BuildPromotionQuery(marks, general);
    core::LogInfo(core::Format(
        "下载促销资料，查询条件[%s][%s][%s]", StampText(general), StampText(itemMark), query));
    // Empty until the first merge, so an error text without a kind name points to the download,
    // and one with a name to that kind's merge.
    std::string current;
    try {
        Report(50, "正在下载促销资料...");
        std::unique_ptr<model::TSynchBasicArray> sets;
        {
            core::LogInfo("开始RPC下载基础数据");
            sets = Remote(
                [&] {
                    return m_services.Synch->DownloadBasicDataV2(t.BookCode,
                                                                 t.BranchNum,
                                                                 t.MachineId,
                                                                 general,
                                                                 itemMark,
                                                                 GetActiveUserCode(),
                                                                 query);
                },
                "完成RPC下载基础数据");
        }
        const int count = sets ? sets->Count() : 0;
        core::LogInfo(core::Format("完成下载促销资料，返回数量[%d]", count));
        result = count > 0;
        counter = 70;
        Report(70, "开始备份基础资料到本地数据库...");
        // Walking the kinds and not the answer fixes the merge order whatever order the server
        // used. For each kind the first set of that name is taken and a repeated one is passed
        // over; names outside the table are ignored. Progress runs from 71 to at most 75.
        for (const TPromotionKind &kind : PromotionKinds()) {
            const model::TSynchBasic *set = nullptr;
            for (int i = 0; i < count && !set; ++i)
                if ((*sets)[i]->SynchBasicItemName == kind.Name)
                    set = (*sets)[i];
            if (!set)
                continue;
            current = kind.Name;
            ++counter;
            Report(counter, std::string("正在备份") + kind.Name);
            ApplyPromotionSet(*set);
            m_host.PumpMessages();
        }
    } catch (const std::exception &error) {
        const std::string message = error.what();
        core::LogError("备份" + current + "时发生错误 " + message);
        // Exhausted memory is recognised by its text and gets the advice to restart in place of
        // the raw message.
        if (message.find("Out of memory") != std::string::npos)
            throw core::Exception("备份" + current + "时发生内存溢出，请重新启动系统");
        throw core::Exception("备份" + current + "时发生错误 " + message);
    }
    // Reached when no merge failed, and also when nothing came back.
    m_host.DropPaymentParams();
    return result;
}

} // namespace synch
