/*
 * Runs the till's base-data download: data sets are fetched from remote services and stored
 * locally, with progress messages and a closing synch log row. DownloadBaseData guards against a
 * second start and cleans up on each way out; RunBaseData reads the marks, fetches tenant, regions
 * and branches, walks the table of Steps and ends with coupon numbers, member parameters and
 * branch extension. One TRun carries position, marks and error count between them. A failed
 * optional set is logged and counted, and the third such error gives the run up. Marks and
 * branches must come before the table, whose steps depend on them.
 */
#include "sync/LocalRetailDataProcess.h"

#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/sync/LocalSynchLogService.h"
#include "model/cards.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "model/reports.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "model/settings.h"
#include "model/SynchSets.h"
#include "model/sync.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/session/SessionState.h"
#include "services/organisation.h"
#include "services/positem.h"
#include "services/posmachine.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/SynchRpcService.h"
#include "sync/DownloadErrors.h"
#include "sync/SynchDigests.h"
#include "platform/fetch/Fetch.h"

#include <exception>
#include <stdexcept>

namespace synch {

namespace {

bool Holds(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

//! The smallest unsettled-deposit limit that asks the server at all.
constexpr double kNoDepositLimit = 0.001;
//! The text of a run given up, and what the give-up checks look for.
constexpr const char *kGiveUpText = "数据下载失败，请重试！";
// The give-up text without its closing exclamation mark, so it is also found inside a longer
// message. It must stay a part of kGiveUpText; otherwise RunBaseData would log the give-up and
// carry on instead of ending the run.
constexpr const char *kGiveUpMark = "数据下载失败，请重试";
//! The coupon numbers asked for at once.
constexpr int kCouponNumbers = 1000;

// nn stands for the minutes in this format, as mm is already the month.
std::string TimeText(core::TDateTime time)
{
    return core::FormatDateTime("yyyy-mm-dd hh:nn:ss", time);
}

// Null prints nothing, so a step can call this ahead of its own null check. In the log, a missing
// count means no list and 0 means an empty one.
template <class TArray>
void LogCount(const char *label, const TArray *list)
{
    if (list)
        core::LogInfo(std::string(label) + std::to_string(list->Count()));
}

// LogCount deduces its array type from a plain pointer, and deduction does not look through a
// unique_ptr. Ownership stays with the caller.
template <class T>
T *Raw(const std::unique_ptr<T> &p)
{
    return p.get();
}

} // namespace

//! What one run of the base-data download keeps between its steps.
struct TLocalRetailDataProcess::TRun
{
    // Progress position. Report raises it by one per message, and the loop and the coupon step
    // pull it back once it passes 100, so the bar can jump backwards in a long run.
    int P = 20;
    // Errors counted so far. Two are tolerated; from three on CheckErrorCount throws.
    int Errors = 0;
    // Result of DownloadOssPackage. When true, the item and branch price steps are skipped and
    // DownloadBookResources leaves out its request by name.
    bool PackageApplied = false;
    // Set when the branch step threw; branch groups and branch users are then not fetched. An
    // answer without a list does not count as failed.
    bool BranchesFailed = false;
    bool FirstDownloadOfDay = false;
    // Taken before the first request; it becomes the start time of the synch log row.
    core::TDateTime Start;
    // The mark kept under the till's MachineId. Grade prices fall back on it, and a zero value
    // rules out the package.
    core::TDateTime LastDownload;
    // This mark and the four below are read from the synch log together; each is the since time
    // for its own data set.
    core::TDateTime PosItemMark;
    core::TDateTime RoleMark;
    core::TDateTime StoreMatrixMark;
    core::TDateTime BranchMark;
    core::TDateTime TicketParamMark;
};

//! One step of the loop over the data sets: its name, the route that must be on for it (null:
//! a step that fetches nothing), when it runs at all, and what it does.
struct TLocalRetailDataProcess::TStep
{
    // Appears in the progress, error and skip texts. The saved set can bear another name, as with
    // 卡售券, whose set is 售券活动.
    const char *Name;
    // Looked up in m_routes; a route that is off leads to a warning and not to an error.
    const char *Route;
    // Asked after the progress message, so a step that is not due still moves the bar. Both
    // arguments are const: a condition only reads.
    bool (*When)(const TLocalRetailDataProcess &, const TRun &);
    // Null for 要货商品模版 and 售券活动, which report progress and do nothing more. Their Route is null
    // too, so the loop tests Run before it uses Route.
    void (*Run)(TLocalRetailDataProcess &, TRun &);
};

// Retail and Synch are checked once here because the steps dereference them without a test. The
// other services are looked at on use: PosMachines and BookResources get a local default, Member
// and Biz throw.
TLocalRetailDataProcess::TLocalRetailDataProcess(ISyncHost &host, TRetailDataServices services)
    : m_host(host)
    , m_services(std::move(services))
    , m_routes(host)
{
    if (!m_services.Retail || !m_services.Synch)
        throw core::Exception("同步引擎缺少远程服务");
}

TLocalRetailDataProcess::~TLocalRetailDataProcess() = default;
TLocalRetailDataProcess::TLocalRetailDataProcess(TLocalRetailDataProcess &&) noexcept = default;

// Creates the local service on first use when the caller supplied none and keeps it in m_services,
// so later calls return the same object.
services::IPosMachineService &TLocalRetailDataProcess::PosMachines()
{
    if (!m_services.PosMachines)
        m_services.PosMachines = localdb::GetPosMachineService(false);
    return *m_services.PosMachines;
}

// Filled in on first use like PosMachines. The payment setting, the member parameters and the SMS
// rule are stored through it.
services::IBookResourceService &TLocalRetailDataProcess::BookResources()
{
    if (!m_services.BookResources)
        m_services.BookResources = localdb::GetBookResourceService(false);
    return *m_services.BookResources;
}

// Throws when no service was supplied, so callers need no null test. The coupon and member steps
// ask HasMemberCentre before they get here.
services::rpc::IMemberRpcService &TLocalRetailDataProcess::Member()
{
    if (!m_services.Member)
        throw core::Exception("同步引擎缺少会员服务");
    return *m_services.Member;
}

// DownloadBookResources calls this for tenants on the payment discount list; with no service
// supplied, the exception fails the 帐套资源 step for them.
services::IBizJsonRpcService &TLocalRetailDataProcess::Biz()
{
    if (!m_services.Biz)
        throw core::Exception("同步引擎缺少业务服务");
    return *m_services.Biz;
}

// Stamps the set with the time of the host's clock and a fresh digest id. SaveSynchBasic later
// runs ApplySynchDigest over the set.
std::unique_ptr<model::TSynchBasic> TLocalRetailDataProcess::NewSynchBasic(const std::string &name)
{
    const TSyncTill &till = m_host.Till();
    return model::MakeSynchBasic(
        till.BookCode, till.BranchNum, name, m_host.Clock().Now(), model::NewSynchDigestId());
}

// Raises the position first, so the first message through here shows 21. A step that fetches and
// saves moves it twice, once before the fetch and once before saving.
void TLocalRetailDataProcess::Report(TRun &run, const std::string &text)
{
    ++run.P;
    m_host.Progress(run.P, text);
}

// Takes over the set and frees it on return. name feeds the progress text alone; the store is
// picked by the set's own SynchBasicItemName, so both must be given the right name.
void TLocalRetailDataProcess::SaveAs(TRun &run,
                                     const std::string &name,
                                     std::unique_ptr<model::TSynchBasic> set)
{
    Report(run, "正在备份" + name);
    SaveSynchBasic(*set);
}

// Finds the store by the set's name. An unknown name, or a route without a store, is logged and
// returns normally, so RunOptional does not count it as an error. The digest goes first, so the
// store sees the set with it applied.
void TLocalRetailDataProcess::SaveSynchBasic(model::TSynchBasic &set)
{
    const std::string name = set.SynchBasicItemName;
    const TSynchRoute *route = m_routes.Find(name);
    if (!route || !route->Store) {
        core::LogWarn("同步数据项[" + name + "]没有处理");
        return;
    }
    ApplySynchDigest(set);
    route->Store(set);
}

// Lets 0, 1 and 2 errors pass and throws from 3 on. The text matters as much as the throw:
// giveUpOn recognises it by kGiveUpMark.
void TLocalRetailDataProcess::CheckErrorCount(int count)
{
    if (count > 2)
        throw core::Exception(kGiveUpText);
}

void TLocalRetailDataProcess::ResetCachedAnswers()
{
    m_host.MarkCachedAnswersUnread(TCachedAnswers::UpToH);
}

// Skipping is a normal outcome: the caller returns after it and the step counts as done.
void TLocalRetailDataProcess::ReportSkipped(const std::string &name)
{
    core::LogWarn("同步数据项[" + name + "]没有处理");
}

// ---- the loop's steps ---------------------------------------------------------------------

const std::vector<TLocalRetailDataProcess::TStep> &TLocalRetailDataProcess::Steps()
{
    using E = TLocalRetailDataProcess;
    using R = TRun;
    // a step that saves the fetched list as a set of its own name
    static const auto always = [](const E &, const R &) { return true; };
    // a set the member centre serves: nothing to ask on a till without one
    static const auto memberCentre = [](const E &e, const R &) { return e.HasMemberCentre(); };
    // Built on the first call and reused afterwards; the loop runs it from top to bottom. The
    // entries are lambdas without captures, which convert to the plain function pointers of TStep,
    // so whatever a step needs has to come in through the engine and the run.
    static const std::vector<TStep> steps = {
        {"新权限资源", "新权限资源", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             // Many steps below share this pattern: fetch through Remote, log the count, stop on
             // null, wrap the list in a set, save it. Stopping on null saves nothing, while an
             // empty list is still saved as a set.
             auto list = e.Remote([&] { return e.m_services.Retail->FindPrivilegeResources(t.BookCode); });
             LogCount("权限信息：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("新权限资源");
             set->SetPrivilegeResourceNewList(std::move(list));
             e.SaveAs(run, "新权限资源", std::move(set));
         }},
        {"角色定义", "角色定义", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             core::LogInfo("开始RPC下载增量角色信息:" + TimeText(run.RoleMark));
             auto list = e.Remote([&] { return e.m_services.Retail->FindSystemRole(t.BookCode, run.RoleMark); });
             core::LogInfo("完成RPC下载增量角色信息:" + TimeText(run.RoleMark));
             LogCount("角色信息：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("角色定义");
             set->SetSystemRoleList(std::move(list));
             e.SaveAs(run, "角色定义", std::move(set));
         }},
        {"分店用户", "分店用户", [](const E &, const R &run) { return !run.BranchesFailed; },
         [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindAppUser(t.BookCode, t.BranchNum); });
             LogCount("用户信息：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("分店用户");
             set->SetAppUserList(std::move(list));
             e.SaveAs(run, "分店用户", std::move(set));
         }},
        {"帐套资源", "帐套资源", always, [](E &e, R &run) { e.DownloadBookResources(run); }},
        {"消费券类型", "消费券类型", memberCentre, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             core::LogInfo("开始RPC下载消费券信息资料:" + TimeText(run.TicketParamMark));
             auto list = e.Remote([&] { return e.Member().DownloadCouponTypes(t.BookCode, run.TicketParamMark); });
             core::LogInfo("完成RPC下载消费券信息:" + TimeText(run.TicketParamMark));
             if (!list)
                 return;
             core::LogInfo("返回消费券信息记录数" + std::to_string(list->Count()));
             // These rows go straight to the parameter service and not into a set, so
             // SaveSynchBasic and its digest take no part.
             e.Report(run, "正在备份消费券类型");
             localdb::NewLocalService<services::IRetailParamService>()->SaveOrUpdateCouponTypeTicket(t.BookCode, list.get());
         }},
        {"支付方式", "支付方式", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindPosPaymentType(t.BookCode, t.BranchNum); });
             LogCount("支付方式：", Raw(list));
             if (!list)
                 return;
             e.Report(run, "正在备份支付方式");
             localdb::NewLocalService<services::IRetailParamService>()->SaveOrUpdatePosPaymentTypes(t.BookCode, list.get());
         }},
        {"积分兑换物品", "积分兑换物品", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindPointConvertParams(t.BookCode, t.BranchNum); });
             LogCount("积分兑换物品：", Raw(list));
             if (!list)
                 return;
             e.Report(run, "正在备份积分兑换物");
             localdb::NewLocalService<services::IRetailParamService>()->SaveOrUpdatePosPointExchanges(t.BookCode, list.get());
         }},
        {"商品项目", "商品项目", [](const E &, const R &run) { return !run.PackageApplied; },
         [](E &e, R &run) { e.FetchPosItemPages(run.P, run.PosItemMark); }},
        {"仓库", "仓库", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindStorehouses(t.BookCode); });
             LogCount("仓库信息：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("仓库");
             set->SetStorehouseList(std::move(list));
             e.SaveAs(run, "仓库", std::move(set));
         }},
        {"商品规格", "商品规格", always, [](E &e, R &run) {
             // One service object supplies the since time and stores the result, so this step does
             // not depend on the marks in run.
             auto items = localdb::NewLocalService<services::IPOSItemService>();
             auto list = e.FetchItemSpecPages(run.P, items->FindItemSpecLastDate());
             if (!list)
                 return;
             e.Report(run, "正在备份商品规格");
             items->SynchronizeItemSpecs(list.get());
         }},
        {"促销特价单", "促销特价单", always, [](E &e, R &run) {
             // A default TDateTime is zero, the value DownloadPolicySets also passes to ask for a
             // whole kind: the promotion steps here fetch in full and not from a mark.
             auto list = e.FetchPolicyPromotions(core::TDateTime());
             auto set = e.NewSynchBasic("促销特价单");
             set->SetPolicyPromotionList(std::move(list));
             e.SaveAs(run, "促销特价单", std::move(set));
         }},
        {"赠送促销", "赠送促销", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             const core::TDateTime zero;
             core::LogInfo(core::Format("正在RPC下载赠送促销时间[%s]", TimeText(zero)));
             auto list = e.Remote([&] { return e.m_services.Retail->FindPolicyPresent(t.BookCode, zero); });
             LogCount("赠送促销：", Raw(list));
             // Present promotions come from two calls, and either may return null. The step ends
             // without saving only when both do.
             auto old = e.Remote([&] { return e.m_services.Retail->FindPolicyPresentOld(t.BookCode, zero); });
             LogCount("老赠送促销：", Raw(old));
             core::LogInfo(core::Format("完成RPC下载赠送促销时间[%s]", TimeText(zero)));
             if (!list && !old)
                 return;
             // With no new list the old one takes its place. With both, the old elements are
             // handed over behind the new ones, so 3 new and 2 old become one list of 5. The loop
             // counts on ReleaseItem leaving old's count and positions unchanged.
             if (!list) {
                 list = std::move(old);
             } else if (old) {
                 for (int i = 0; i < old->Count(); ++i)
                     list->Add(old->ReleaseItem(i));
             }
             auto set = e.NewSynchBasic("赠送促销");
             set->SetPolicyPresentList(std::move(list));
             e.SaveAs(run, "赠送促销", std::move(set));
         }},
        {"超额奖励", "超额奖励", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindPolicyPromotionMoney(t.BookCode, core::TDateTime()); });
             LogCount("超额奖励：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("超额奖励");
             set->SetPolicyPromotionMoneyList(std::move(list));
             e.SaveAs(run, "超额奖励", std::move(set));
         }},
        {"超量特价单", "超量特价单", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindPolicyPromotionQuantity(t.BookCode, core::TDateTime()); });
             LogCount("超量特价：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("超量特价单");
             set->SetPolicyPromotionQuantityList(std::move(list));
             e.SaveAs(run, "超量特价单", std::move(set));
         }},
        {"超额折扣单", "超额折扣单", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindPolicyDiscount(t.BookCode, core::TDateTime()); });
             LogCount("超额折扣：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("超额折扣单");
             set->SetPolicyDiscountList(std::move(list));
             e.SaveAs(run, "超额折扣单", std::move(set));
         }},
        {"时段促销单", "时段促销单", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             const core::TDateTime zero;
             core::LogInfo(core::Format("正在RPC下载时段促销时间[%s]", TimeText(zero)));
             auto list = e.Remote([&] { return e.m_services.Retail->FindPolicyTimeslot(t.BookCode, zero); });
             core::LogInfo(core::Format("完成RPC下载时段促销时间[%s]", TimeText(zero)));
             LogCount("时段促销：", Raw(list));
             if (!list)
                 return;
             e.Report(run, "正在备份时段促销单");
             localdb::NewLocalService<services::IPolicyTimeslotService>()->Synchronize(t.BookCode, list.get());
         }},
        {"现金银行", "现金银行", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindAccountBank(t.BookCode); });
             LogCount("现金银行：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("现金银行");
             set->SetAccountBankList(std::move(list));
             e.SaveAs(run, "现金银行", std::move(set));
         }},
        {"积分政策", "积分政策", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindPointPolicy(t.BookCode); });
             LogCount("积分政策：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("积分政策");
             set->SetPointPolicys(std::move(list));
             e.SaveAs(run, "积分政策", std::move(set));
         }},
        {"分店分类属性", "分店分类属性", [](const E &, const R &run) { return !run.PackageApplied; },
         [](E &e, R &run) { e.FetchStoreMatrixPages(run.P, run.StoreMatrixMark); }},
        {"分店资源", "分店资源", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindBranchResource(t.BookCode, t.BranchNum); });
             LogCount("分店资源：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("分店资源");
             set->SetBranchResourceList(std::move(list));
             e.SaveAs(run, "分店资源", std::move(set));
         }},
        {"人员资料", "人员资料", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindEmployee(t.BookCode); });
             LogCount("员工资料:", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("人员资料");
             set->SetEmployeeList(std::move(list));
             e.SaveAs(run, "人员资料", std::move(set));
         }},
        {"POS终端登记", "POS终端登记", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindByBranch(t.BookCode, t.BranchNum); });
             LogCount("POS终端：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("POS终端登记");
             set->SetPosMachineList(std::move(list));
             e.SaveAs(run, "POS终端登记", std::move(set));
         }},
        {"营销活动", "营销活动", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindMarketAction(t.BookCode); });
             LogCount("营销活动：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("营销活动");
             set->SetMarketActionList(std::move(list));
             e.SaveAs(run, "营销活动", std::move(set));
         }},
        {"分级码价格", "分级码价格", [](const E &e, const R &) { return e.m_routes.Available("分店分类属性"); },
         [](E &e, R &run) {
             // Beyond its own route this step needs the one of 分店分类属性 to be on. The since time is
             // the branch price mark or, when that is zero, the till's last download.
             const TSyncTill &t = e.m_host.Till();
             const core::TDateTime mark =
                 run.StoreMatrixMark.Value() != 0 ? run.StoreMatrixMark : run.LastDownload;
             core::LogInfo(core::Format("正在RPC下载分店分级价格, 最大时间[%s]", TimeText(mark)));
             auto list = e.Remote([&] { return e.m_services.Retail->FindBranchItemGrade(t.BookCode, t.BranchNum, 0, mark); });
             core::LogInfo(core::Format("完成RPC下载分店分级价格, 最大时间[%s]", TimeText(mark)));
             LogCount("分店分级价格:", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("分级码价格");
             set->SetBranchItemGradeList(std::move(list));
             e.SaveAs(run, "分级码价格", std::move(set));
         }},
        {"积分活动兑换物", "积分活动兑换物", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindPointOrder(t.BookCode); });
             LogCount("积分活动兑换物品：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("积分活动兑换物");
             set->SetPointOrderList(std::move(list));
             e.SaveAs(run, "积分活动兑换物", std::move(set));
         }},
        {"销售模式", "销售模式", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindSaleMode(t.BookCode); });
             LogCount("销售模式：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("销售模式");
             set->SetSaleModeList(std::move(list));
             e.SaveAs(run, "销售模式", std::move(set));
         }},
        {"销售模式商品", "销售模式商品", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindSaleModeItem(t.BookCode); });
             LogCount("销售模式商品：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("销售模式商品");
             set->SetSaleModeItemList(std::move(list));
             e.SaveAs(run, "销售模式商品", std::move(set));
         }},
        {"分店销售模式价格", "分店销售模式价格", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindSaleModeItemBranch(t.BookCode); });
             LogCount("分店销售模式价格：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("分店销售模式价格");
             set->SetSaleModeBranchList(std::move(list));
             e.SaveAs(run, "分店销售模式价格", std::move(set));
         }},
        {"商品经营范围", "商品经营范围", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindManagementTemplate(t.BookCode, t.BranchNum, core::TDateTime()); });
             LogCount("经营范围：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("商品经营范围");
             set->SetManagementTemplateList(std::move(list));
             e.SaveAs(run, "商品经营范围", std::move(set));
         }},
        {"要货商品模版", nullptr, always, nullptr},
        {"滚动字幕", "滚动字幕", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindPosScreenBottom(t.BookCode, t.BranchNum); });
             LogCount("滚动字幕：", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("滚动字幕");
             set->SetPosScreenList(std::move(list));
             e.SaveAs(run, "滚动字幕", std::move(set));
         }},
        {"售券活动", nullptr, always, nullptr},
        {"积分规则", "积分规则", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindPointRule(t.BookCode); });
             LogCount("积分规则:", Raw(list));
             if (!list)
                 return;
             e.Report(run, "正在备份积分规则");
             localdb::NewLocalService<services::IVipLevelOfflineService>()->SynchronizeVipPointRule(t.BookCode, t.BranchNum, list.get());
         }},
        {"商品标签", "商品标签", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             // The service returns a complete set here and not a list, so the header is filled in
             // by hand. The item name has to be set before SaveSynchBasic, which finds the store
             // by it.
             auto set = e.Remote([&] { return e.m_services.Retail->FindItemLabel(t.BookCode, t.BranchNum); });
             if (!set)
                 return;
             core::LogInfo("返回商品标签;");
             e.Report(run, "正在备份商品标签");
             set->SystemBookCode = t.BookCode;
             set->BranchNum = t.BranchNum;
             set->SynchBasicItemName = "商品标签";
             set->SynchBasicTime = e.m_host.Clock().Now();
             set->SynchBasicDigest = model::NewSynchDigestId();
             e.SaveSynchBasic(*set);
         }},
        {"折扣码", "折扣码", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindDiscountCode(t.BookCode); });
             LogCount("折扣码:", Raw(list));
             if (!list)
                 return;
             auto set = e.NewSynchBasic("折扣码");
             set->SetDiscountCodes(std::move(list));
             e.SaveAs(run, "折扣码", std::move(set));
         }},
        {"卡售券", "售券活动", [](const E &e, const R &) { return e.m_host.Till().PosSystemType == "水果"; },
         [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Synch->FindCustCouponActions(t.BookCode, t.BranchNum); });
             LogCount("返回售券活动记录数", Raw(list));
             if (!list)
                 return;
             // The set carries the name of the route and not of the step, because SaveSynchBasic
             // looks for a store under 售券活动.
             auto set = e.NewSynchBasic("售券活动");
             set->SetCustCouponActionList(std::move(list));
             e.Report(run, "正在备份售券活动");
             e.SaveSynchBasic(*set);
         }},
        {"包装盒", "包装盒", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindPosItemPackages(t.BookCode); });
             LogCount("返回线上包装数据数", Raw(list));
             if (!list)
                 return;
             e.Report(run, "正在备份包装盒");
             // No set is built for packages, so the content digest is computed here and passed
             // along with the list.
             localdb::NewLocalService<services::IPOSItemService>()->SynchronizePackage(
                 t.BookCode, t.BranchNum, ListContentDigest(*list), list.get());
         }},
        {"套餐商品", "套餐商品", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindCustomizePackages(t.BookCode); });
             LogCount("套餐商品：", Raw(list));
             if (!list)
                 return;
             e.Report(run, "正在备份套餐商品");
             localdb::NewLocalService<services::IPOSItemService>()->SaveOrUpdateCustomizePackages(list.get());
         }},
        {"促销例外模板", "促销例外模板", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             // Read when the step runs and not together with the marks in run, from a log service
             // made for this one call.
             const core::TDateTime since = localdb::TLocalSynchLogService(nullptr, &e.m_host.Clock())
                                               .FindLastDownloadDate(t.BookCode, t.BranchNum, "ITEM_POLICY_TEMPLATE");
             auto list = e.Remote([&] { return e.m_services.Retail->FindItemPolicyTemplates(t.BookCode, since); });
             LogCount("促销例外模板：", Raw(list));
             if (!list)
                 return;
             e.Report(run, "正在备份促销例外模板");
             localdb::NewLocalService<services::IPOSItemService>()->SynchronizePolicyTemplates(list.get());
         }},
        {"会员等级", "会员等级", memberCentre, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.Member().FindVipLevelOfflines(t.BookCode); });
             LogCount("返回线上权益记录数", Raw(list));
             if (!list)
                 return;
             e.Report(run, "正在备份会员等级");
             localdb::NewLocalService<services::IVipLevelOfflineService>()->Synchronize(t.BookCode, t.BranchNum, list.get());
         }},
        {"打包促销单", "打包促销单", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             auto list = e.Remote([&] { return e.m_services.Retail->FindPolicyPackage(t.BookCode, core::TDateTime()); });
             LogCount("打包特价：", Raw(list));
             if (!list)
                 return;
             e.Report(run, "正在备份打包促销单");
             localdb::NewLocalService<services::IPolicyPackageService>()->Synchronize(t.BookCode, list.get());
         }},
        {"限时促销条码", "限时促销条码", always, [](E &e, R &run) {
             const TSyncTill &t = e.m_host.Till();
             // a till without barcodes asks for the last 30 days
             core::TDateTime since = localdb::TLocalSynchLogService(nullptr, &e.m_host.Clock())
                                         .FindLastDownloadDate(t.BookCode, t.BranchNum, "LIMIT_POLICY_BARCODE");
             // The replacement counts back from the host's clock: at 45030.5 it gives 45000.5. A
             // mark that is not zero is used as it stands, however old.
             if (since.Value() == 0)
                 since = core::IncDay(e.m_host.Clock().Now(), -30);
             auto list = e.Remote([&] { return e.m_services.Retail->FindLimitTimePolicyBarcodes(t.BookCode, since); });
             LogCount("限时促销条码：", Raw(list));
             if (!list)
                 return;
             e.Report(run, "正在备份限时促销条码");
             localdb::NewLocalService<services::IPOSItemService>()->SaveLimitPolicyBarcode(t.BookCode, list.get());
         }},
        {"销售小票", "销售小票", always, [](E &e, R &run) { e.DownloadSalesReports(run); }},
    };
    return steps;
}

// Three cases for the resource list: a tenant outside NamedBookResourceTenants asks for all
// resources; a listed one asks for the few named here; a listed one whose package was applied asks
// for nothing, and the list stays null. The payment setting that follows does not depend on these
// cases.
void TLocalRetailDataProcess::DownloadBookResources(TRun &run)
{
    const TSyncTill &t = m_host.Till();
    const config::TTenantLists &lists = m_host.TenantLists();
    std::unique_ptr<model::TBookResourceArray> list;
    if (!lists.Contains(config::tenantlist::NamedBookResourceTenants, t.BookCode)) {
        list = Remote([&] { return m_services.Retail->FindBookResource(t.BookCode); });
        LogCount("账套资源信息：", Raw(list));
    } else if (!run.PackageApplied) {
        list = Remote([&] {
            return m_services.Retail->FindBookResourceByName(
                t.BookCode, "消费券参数,NIMBUSPOS单据报表,积分兑换物,零售支付方式参数,POS单据报表");
        });
        LogCount("部分账套资源信息：", Raw(list));
    }
    if (list) {
        auto set = NewSynchBasic("帐套资源");
        set->SetBookResouseList(std::move(list));
        SaveAs(run, "帐套资源", std::move(set));
    }
    // Comes after the resources are saved, so a failure here, such as a missing Biz service, fails
    // the step without undoing them.
    if (lists.Contains(config::tenantlist::PaymentDiscountTenants, t.BookCode)) {
        core::LogInfo("开始读取支付配置");
        auto resource =
            Remote([&] { return Biz().ReadBookResource(t.BookCode, "LOCALORDER_PAY_DICOUNT"); });
        if (resource) {
            BookResources().SaveOrUpdate(resource.get());
            core::LogInfo("完成读取支付配置");
        }
    }
}

// Works in a fixed order: digest of the answer, check against the local state, filtering, fetching
// the texts, storing. The new formats are handed to the report service in the last call, so an
// exception before it stores none of them.
void TLocalRetailDataProcess::DownloadSalesReports(TRun &run)
{
    const TSyncTill &t = m_host.Till();
    auto list = Remote(
        [&] { return m_services.Retail->FindReportFormat(t.BookCode, "SALES", core::TDateTime()); });
    LogCount("销售：", Raw(list));
    if (!list)
        return;
    Report(run, "正在备份销售小票");
    // Must be taken before the loop deletes entries and fills in contents. It then describes the
    // server's answer, which is what the next run computes as well; a digest of the processed list
    // could not be compared with that.
    const std::string digest = ListContentDigest(*list);
    auto reports = localdb::NewLocalService<services::IReportService>();
    // False ends the step normally, before any format text is fetched.
    if (!reports->CheckUpdateRetailReport(t.BookCode, t.BranchNum, "SALES", digest))
        return;
    bool failed = false;
    // Backwards because Delete(i) shifts the entries behind it: with five entries, deleting index
    // 3 moves the last one to 3. A forward loop would go on to 4 and miss it.
    for (int i = list->Count() - 1; i >= 0; --i) {
        model::TRetailReport &report = *(*list)[i];
        // Put into a string up front, as report refers to an entry that Delete may remove. Each
        // branch also logs before it deletes for this reason.
        const std::string where = core::Format("格式名称：[%s], 地址[%s]", report.ReportName, report.ReportOssUrl);
        if (report.ReportVersion != "IREPORT") {
            core::LogInfo(core::Format("非Bramble使用格式名称：[%s], 地址[%s];", report.ReportName, report.ReportOssUrl));
            list->Delete(i);
        } else if (!report.FileType.empty() && report.FileType != "fr3") {
            // An empty file type is accepted like fr3; only a different type that is filled in
            // gets dropped.
            core::LogInfo(core::Format("非POS使用格式名称：[%s], 地址[%s];", report.ReportName, report.ReportOssUrl));
            list->Delete(i);
        } else if (!report.ReportOssUrl.empty()) {
            // An entry without an address enters no branch and is kept with the content it came
            // with.
            core::LogInfo(where + ";");
            // A reader supplied with the services takes precedence over the platform's fetch. From
            // either one, an empty text is treated as a failed download.
            const std::string text = m_services.UrlText ? m_services.UrlText(report.ReportOssUrl)
                                                        : platform::fetch::FetchTextOrLog(report.ReportOssUrl);
            if (!text.empty()) {
                core::LogInfo(where + "正常获取格式;");
                report.ReportContent = text;
            } else {
                core::LogError(where + "格式异常;");
                list->Delete(i);
                // Noted and not thrown at once, so the remaining formats are still tried and
                // logged.
                failed = true;
            }
        }
    }
    // a format that did not arrive keeps the stored ones: the next run tries again
    if (failed)
        throw core::Exception("销售小票格式下载不完整");
    reports->SynchRetailReports(t.BookCode, "SALES", list.get(), t.BranchNum, digest);
}

// Asks for a batch of kCouponNumbers when CheckTicketStore returns true; otherwise it returns
// before the progress moves.
void TLocalRetailDataProcess::DownloadCouponNumbers(TRun &run)
{
    const TSyncTill &t = m_host.Till();
    auto tickets = localdb::NewLocalService<services::ITicketSendService>();
    if (!tickets->CheckTicketStore())
        return;
    // Counts here and not through Report, because the cap has to act between raising and showing:
    // 100 becomes 101 and is shown as 98, below the closing 100.
    ++run.P;
    if (run.P > 100)
        run.P = 98;
    m_host.Progress(run.P, "正在下载云端券编号");
    core::LogInfo(core::Format("开始获取券信息%s", t.BookCode));
    auto numbers = Remote([&] { return Member().CreateCouponBarcodes(t.BookCode, kCouponNumbers); });
    core::LogInfo(core::Format("完成获取券信息%s", t.BookCode));
    // Null stores nothing. The numbers are saved with the current day as eight digits, year first.
    if (numbers)
        tickets->SaveOrUpdateTicketStore(
            t.BookCode, core::FormatDateTime("yyyymmdd", m_host.Clock().Now()), numbers.get());
}

// Stores two resources in turn, the member parameters and then the SMS rule. An exception from
// either part reaches RunBaseData, which counts it as one error.
void TLocalRetailDataProcess::DownloadMemberParams()
{
    const TSyncTill &t = m_host.Till();
    core::LogInfo("开始会员零钱包参数");
    // Covers the member parameters alone: their errors get a text of their own with the original
    // inside. The SMS request sits outside and passes its errors on as they are.
    try {
        core::LogInfo("开始Corvid下载会员参数");
        const std::string text = Remote([&] { return Member().GetPosPersistenceParam(t.BookCode); });
        core::LogInfo("完成Corvid下载会员参数");
        // An empty answer overwrites nothing and ends the whole method, so the SMS rule is not
        // asked for either.
        if (text.empty()) {
            core::LogInfo("下载会员零钱包参数为空");
            return;
        }
        model::TBookResource resource;
        resource.BookCode = t.BookCode;
        resource.BookResourceName = "CRM会员参数";
        resource.BookResourceParam = text;
        BookResources().SaveOrUpdate(&resource);
        core::LogInfo("下载会员零钱包参数完成");
    } catch (const std::exception &error) {
        const std::string message = error.what();
        core::LogError("下载会员零钱包参数错误" + message);
        throw core::Exception(core::Format("下载会员零钱包参数错误[%s]！", message));
    }
    std::string rule;
    // The rule comes back through the second argument and not as a result; it stays empty when the
    // service writes nothing.
    Remote([&] { m_services.Synch->GetSmsRule(t.BookCode, rule); });
    if (rule.empty()) {
        core::LogInfo("下载消息中心短信为空");
        return;
    }
    model::TBookResource resource;
    resource.BookCode = t.BookCode;
    resource.BookResourceName = "MESSAGE_CENTER_SMS";
    resource.BookResourceParam = rule;
    BookResources().SaveOrUpdate(&resource);
    core::LogInfo("下载消息中心参数完成");
}

// For the till's own branch and for 99, copies the fetched fields onto a branch record and stores
// that. A null answer for the first number still lets the second be tried, whereas an exception
// ends both.
void TLocalRetailDataProcess::DownloadBranchExtension()
{
    const TSyncTill &t = m_host.Till();
    for (const int num : {t.BranchNum, 99}) {
        auto matrix = Remote([&] { return m_services.Synch->FindBranchMatries(t.BookCode, num); });
        if (!matrix)
            continue;
        core::LogInfo("返回门店参数");
        // The cached record is shared and const, so the changes go into a clone. Without a cached
        // branch nothing is stored for this number, yet the stock mode below is still set.
        if (const std::shared_ptr<const model::TBranch> cached = m_host.FindCachedBranch(num)) {
            std::unique_ptr<model::TBranch> branch = model::CloneOf(*cached);
            const model::TBranchMatrix &m = *matrix;
            // The fields are copied one by one: a field left out of this list keeps the value the
            // clone brought from the cache, so a new matrix field has to be added by hand.
            branch->BranchExtend1 = m.BranchExtend1;
            branch->BranchExtend2 = m.BranchExtend2;
            branch->BranchExtend3 = m.BranchExtend3;
            branch->BranchExtend4 = m.BranchExtend4;
            branch->BranchExtend5 = m.BranchExtend5;
            branch->BranchExtend6 = m.BranchExtend6;
            branch->BranchExtend7 = m.BranchExtend7;
            branch->BranchExtend8 = m.BranchExtend8;
            branch->BranchExtend9 = m.BranchExtend9;
            branch->BranchExtend10 = m.BranchExtend10;
            branch->PosWxPayUnReadMember = m.PosWxPayUnReadMember;
            branch->PrintInvoiceQrcode = m.PrintInvoiceQrcode;
            branch->BasicSetSource = m.BasicSetSource;
            branch->EnableElectronicTicket = m.EnableElectronicTicket;
            branch->NoPrintPaperTicket = m.NoPrintPaperTicket;
            branch->PrintElectronicTicketQrcode = m.PrintElectronicTicketQrcode;
            branch->NoPrintPaperTicketCardOnly = m.NoPrintPaperTicketCardOnly;
            branch->CardDepositNoCash = m.CardDepositNoCash;
            branch->PosShiftEnableOnlineCash = m.PosShiftEnableOnlineCash;
            branch->EnablePosFaceRec = m.EnablePosFaceRec;
            branch->PosFaceRecIdleMinute = m.PosFaceRecIdleMinute;
            branch->PosScanKitItemNoIn = m.PosScanKitItemNoIn;
            branch->PosShiftAutomaticallyCash = m.PosShiftAutomaticallyCash;
            branch->NegativeStockDisableLogin = m.NegativeStockDisableLogin;
            branch->NegativeInventoryNoShiftClosed = m.NegativeInventoryNoShiftClosed;
            localdb::NewLocalService<services::IBranchService>()->UpdateBranchExtend(branch.get());
        }
        // The mode follows the till's own branch: 1 when NegativeStockDisableLogin is set, 2
        // otherwise. When no matrix came back, this is not reached and the earlier mode remains.
        if (num == t.BranchNum)
            m_host.SetNegativeStockMode(matrix->NegativeStockDisableLogin ? 1 : 2);
    }
    // the stored extension fields reach the till's branch record on its next read; a record
    // already handed out is never changed under its holder
    m_host.DropCurrentBranch();
}

// ---- the run ------------------------------------------------------------------------------

namespace {

//! Ends the run's guard however the run ends.
struct TRunning
{
    bool &Flag;
    // Throws before it sets the flag. When a constructor throws, the object's destructor does not
    // run, so a refused second start leaves the flag of the run in progress set.
    explicit TRunning(bool &flag)
        : Flag(flag)
    {
        if (Flag)
            throw std::logic_error("基础资料下载正在进行，不能再次开始");
        Flag = true;
    }
    ~TRunning() { Flag = false; }
};

// Not derived from std::exception, so handlers for that base let it through. DownloadBaseData
// catches it by type and raises the give-up text after its cleanup.
struct TGivenUp
{};

} // namespace

// Wraps RunBaseData so that the cleanup happens on success, failure and give-up alike. Exceptions
// are held until the caches are marked and the shift keys have been tried; throwing earlier would
// skip those steps. A call during a run throws std::logic_error and cleans up nothing.
void TLocalRetailDataProcess::DownloadBaseData(bool firstDownloadOfDay)
{
    const TRunning running(m_running);
    TRun run;
    run.FirstDownloadOfDay = firstDownloadOfDay;
    std::exception_ptr failure;
    bool givenUp = false;
    try {
        RunBaseData(run, firstDownloadOfDay);
    } catch (const TGivenUp &) {
        givenUp = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // on every way out: the caches are stale and the newest keys are the server's
    m_host.MarkCachedAnswersUnread(TCachedAnswers::UpToI);
    // the parameter lists read before the download are stale as well: the next read loads
    // what arrived, without a restart
    if (params::HasSession())
        params::cache::DropParamCaches(params::Session().Cache());
    try {
        // An error here becomes the result of the run when nothing else went wrong; otherwise it
        // is just logged, so the caller sees the first cause.
        DownloadMaxShiftKeys(true);
    } catch (const std::exception &error) {
        if (!failure && !givenUp)
            failure = std::current_exception();
        else
            core::LogError(error.what());
    }
    // The held exception leaves with its original type, while a give-up surfaces as
    // core::Exception with the fixed text.
    if (failure)
        std::rethrow_exception(failure);
    if (givenUp)
        throw core::Exception(kGiveUpText);
}

// Turns an exception from step into a log entry, one more error and the result false. True means
// that nothing was thrown: a step that was skipped or got no list returns true as well. Exceptions
// not derived from std::exception pass through.
bool TLocalRetailDataProcess::RunOptional(TRun &run,
                                          const std::string &name,
                                          const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const std::exception &error) {
        core::LogError("下载备份：" + name + ";发生错误 " + error.what());
        ++run.Errors;
        return false;
    }
}

// Tenant first, since its failure ends the run; then regions and branches, whose outcome decides
// on later steps; then the table; last the three closing parts. The synch log row is written at
// the very end, so a run given up on the way does not write it.
void TLocalRetailDataProcess::RunBaseData(TRun &run, bool firstDownloadOfDay)
{
    const TSyncTill &t = m_host.Till();
    m_host.Progress(run.P, "正在下载基础资料...");
    run.Start = m_host.Clock().Now();

    // the log service counts "since yesterday" from the engine's clock
    auto synchLog = std::make_unique<localdb::TLocalSynchLogService>(nullptr, &m_host.Clock());
    // All these marks are read before the first save, so a set stored early in this run cannot
    // shift the since time of a later request.
    run.LastDownload = synchLog->FindLastDownloadDate(t.BookCode, t.BranchNum, t.MachineId);
    run.PosItemMark = synchLog->FindLastDownloadDate(t.BookCode, t.BranchNum, "POS_ITEM");
    run.RoleMark = synchLog->FindLastDownloadDate(t.BookCode, t.BranchNum, "SYSTEM_ROLE");
    run.StoreMatrixMark = synchLog->FindLastDownloadDate(t.BookCode, t.BranchNum, "STORE_MATRIX");
    run.BranchMark = synchLog->FindLastDownloadDate(t.BookCode, t.BranchNum, "BRANCH");
    run.TicketParamMark = synchLog->FindLastDownloadDate(t.BookCode, t.BranchNum, "TICKET_PARAM");

    // the tenant itself is mandatory: without it nothing else is worth storing
    try {
        Report(run, "正在下载帐套");
        auto list = Remote([&] { return m_services.Retail->ReadSystemBook(t.BookCode); });
        LogCount("账套信息：", Raw(list));
        auto set = NewSynchBasic("帐套");
        // Here a null answer becomes an empty list and is saved, unlike the optional sets, where
        // null skips saving.
        set->SetSystemBookList(list ? std::move(list) : std::make_unique<model::TSystemBookArray>());
        SaveAs(run, "帐套", std::move(set));
    } catch (const std::exception &error) {
        core::LogError(std::string("下载备份：帐套;发生错误 ") + error.what());
        // Not counted, as the exception ends the run at once. Known failures are put in the
        // system's words: a message holding Stream read error becomes the advice to update the
        // client.
        throw core::Exception(TranslateDownloadError(error.what()));
    }

    RunOptional(run, "店家区域分组", [&] {
        Report(run, "正在下载店家区域分组");
        auto list = Remote([&] { return m_services.Retail->FindBranchRegion(t.BookCode); });
        LogCount("门店区域信息：", Raw(list));
        if (!list)
            return;
        auto set = NewSynchBasic("店家区域分组");
        set->SetBranchRegions(std::move(list));
        SaveAs(run, "店家区域分组", std::move(set));
    });

    // RunOptional returns true when nothing was thrown, hence the negation. A null list returns
    // early and leaves BranchesFailed false.
    run.BranchesFailed = !RunOptional(run, "分店", [&] {
        Report(run, "正在下载分店");
        core::LogInfo("开始RPC下载门店信息:" + TimeText(run.BranchMark));
        auto list = Remote([&] { return m_services.Retail->QueryBranches(t.BookCode, run.BranchMark); });
        core::LogInfo("完成RPC下载门店信息:" + TimeText(run.BranchMark));
        LogCount("增量门店信息：", Raw(list));
        if (!list)
            return;
        auto set = NewSynchBasic("分店");
        set->SetBranchList(std::move(list));
        SaveAs(run, "分店", std::move(set));
    });

    // Branch groups are not tried after a branch failure, so one cause does not use up two of the
    // tolerated errors.
    if (!run.BranchesFailed) {
        RunOptional(run, "店家分组", [&] {
            CheckErrorCount(run.Errors);
            Report(run, "正在下载店家分组");
            auto list = Remote([&] { return m_services.Retail->FindBranchGroup(t.BookCode); });
            LogCount("门店分组信息：", Raw(list));
            if (!list)
                return;
            auto set = NewSynchBasic("店家分组");
            set->SetBranchGroups(std::move(list));
            SaveAs(run, "店家分组", std::move(set));
        });
    }

    // A tenant without a member centre still finishes its download: its coupon types, member
    // levels, coupon numbers, member parameters and member-centre keys are not asked for.
    if (!HasMemberCentre())
        core::LogInfo("未配置会员中心，跳过会员中心数据下载（消费券类型、会员等级、云端券编号、会员参数、Corvid端最大主键）");

    // All four conditions must hold, and CheckSynchLog is asked only when the first three do. The
    // call is not wrapped in RunOptional, so an exception leaving DownloadOssPackage ends the run.
    // The result decides whether the loop fetches items and branch prices.
    if (firstDownloadOfDay
        && m_host.TenantLists().Contains(config::tenantlist::PackageTenants, t.BookCode)
        && run.LastDownload.Value() != 0
        && synchLog->CheckSynchLog(t.BookCode, t.BranchNum, t.MachineId))
        run.PackageApplied = DownloadOssPackage();

    for (const TStep &step : Steps()) {
        const std::string name = step.Name;
        const bool ok = RunOptional(run, name, [&] {
            // Inside RunOptional, so the give-up is itself counted: after a third failure Errors
            // is 3 and the loop goes on, the next step throws here before doing anything, Errors
            // becomes 4 and the break below is taken. The coupon part then finds the same count
            // and ends the run.
            CheckErrorCount(run.Errors);
            // From 101 the position falls back to 85 and the message that follows shows 86, below
            // the closing 100.
            if (run.P > 100)
                run.P = 85;
            Report(run, "正在下载" + name);
            // Run is tested first, so an entry without one gets neither its condition nor its null
            // route looked at.
            if (!step.Run || !step.When(*this, run))
                return;
            if (!m_routes.Available(step.Route)) {
                ReportSkipped(name);
                return;
            }
            step.Run(*this, run);
        });
        if (!ok && run.Errors > 3)
            break;
    }

    // Called from inside the catch blocks below. When the text holds the give-up mark it throws
    // TGivenUp in place of the handled exception; for any other text it returns and the run goes
    // on.
    auto giveUpOn = [&](const std::exception &error) {
        if (Holds(error.what(), kGiveUpMark))
            throw TGivenUp{};
    };
    try {
        CheckErrorCount(run.Errors);
        if (HasMemberCentre())
            DownloadCouponNumbers(run);
    } catch (const std::exception &error) {
        // A failure to get coupon numbers is logged but does not raise Errors, unlike one in the
        // member parameters that follow.
        core::LogError(std::string("下载备份：云端券编号;发生错误 ") + error.what());
        giveUpOn(error);
    }
    try {
        CheckErrorCount(run.Errors);
        if (HasMemberCentre())
            DownloadMemberParams();
    } catch (const std::exception &error) {
        core::LogError(std::string("下载会员参数异常： ") + error.what());
        // This can be the third error: with two from before, Errors becomes 3 and the check ahead
        // of the branch extension gives the run up.
        ++run.Errors;
        giveUpOn(error);
    }
    try {
        CheckErrorCount(run.Errors);
        DownloadBranchExtension();
    } catch (const std::exception &error) {
        // Not counted either: unless the error is the give-up itself, the run still ends as
        // finished.
        core::LogError(std::string("下载门店拓展异常： ") + error.what());
        giveUpOn(error);
    }

    // Also reached with one or two counted errors, so finished means that the run was not given
    // up, not that each set was stored.
    m_host.Progress(100, "基础资料备份完毕");
    SaveSynchLogRow(run.Start);
}

// The row spans the whole run: its start was taken before the first request, its end is the moment
// of saving, both from the host's clock. The status is true without a test, because a run that
// threw or was given up does not get here.
void TLocalRetailDataProcess::SaveSynchLogRow(core::TDateTime start)
{
    const TSyncTill &t = m_host.Till();
    model::TSynchLog row;
    row.SystemBookCode = t.BookCode;
    row.BranchNum = t.BranchNum;
    row.SynchLogDirection = "FIREBIRD";
    row.SynchLogSummary = "本地分店基础资料下载";
    row.SynchLogIp = "Localhost";
    row.SynchLogUser = "SYSTEM";
    row.SynchLogStartTime = start;
    row.SynchLogEndTime = m_host.Clock().Now();
    row.SynchLogStatus = true;
    row.SynchLogTerminalId = t.MachineId;
    localdb::TLocalSynchLogService(nullptr, &m_host.Clock()).Save(&row);
}

} // namespace synch
