// The sync data process: its identity, the login at the sync server and the download by
// command with the saving of its data sets in the order of the sync kinds.
#include "sync/LocalSyncDataProcess.h"

#include "config/TenantLists.h"
#include "core/ErrorTexts.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/sync/LocalSynchLogService.h"
#include "model/SynchSets.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "model/settings.h"
#include "model/sync.h"
#include "services/discounts.h"
#include "services/itemcatalog.h"
#include "services/organisation.h"
#include "services/positem.h"
#include "services/promotions.h"
#include "services/rpc/SynchRpcService.h"
#include "sync/SynchDigests.h"
#include "sync/UploadRecords.h"

#include <exception>

namespace synch {

namespace {

// Plain byte search, so case matters: "stream read error" would not match the "Stream read error"
// tested in RemoteLogin.
bool TextHolds(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

template <class I>
std::shared_ptr<I> LocalService()
{
    return localdb::NewLocalService<I>();
}

//! A promotion kind: the whole kind replaced for a set holding all of it, else merged.
template <class I>
void StorePolicy(model::TSynchBasic &set, model::TSynchBasic &)
{
    const std::shared_ptr<I> service = LocalService<I>();
    // The content "ALL" is what DownloadPolicySets gives a kind whose mark is older than a week.
    // Merging such a set would leave promotions the server no longer has; replacing with a partial
    // set would drop those it did not resend.
    if (set.SynchBasicItemContent == "ALL")
        service->Synchronize(&set);
    else
        service->SynchronizePart(&set);
}

} // namespace

// Keeps a reference to the host and copies only the service pointers, so nothing here owns the
// host or the clients.
TLocalSyncDataProcess::TLocalSyncDataProcess(ISyncHost &host, TSyncDataServices services)
    : m_host(host)
    , m_services(services)
{}

TLocalSyncDataProcess::~TLocalSyncDataProcess() = default;

void TLocalSyncDataProcess::Report(int percent, const std::string &text)
{
    // Switching progress off drops only this callback; logging and the message pump go on as
    // before.
    if (m_reportsProgress)
        m_host.Progress(percent, text);
}

std::string TLocalSyncDataProcess::SynchServerAddress() const
{
    const std::string &address = m_host.Till().SyncAddress;
    const auto first = address.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // The last position is inclusive, hence the + 1: for " ab " first is 1 and last is 2, giving a
    // length of 2. An address of blanks only has already returned empty, so both positions exist
    // here.
    return address.substr(first, address.find_last_not_of(" \t\r\n") - first + 1);
}

std::string TLocalSyncDataProcess::GetActiveUserCode()
{
    try {
        return m_host.ActiveUserCode();
    } catch (const std::exception &) {
        return {};
    }
}

std::unique_ptr<model::TSynchBasic>
TLocalSyncDataProcess::NewSynchBasic(const std::string &name) const
{
    const TSyncTill &till = m_host.Till();
    // Time and digest id are taken anew on every call, so two sets made for the same name are
    // still told apart.
    return model::MakeSynchBasic(
        till.BookCode, till.BranchNum, name, m_host.Clock().Now(), model::NewSynchDigestId());
}

std::unique_ptr<model::TSynchBiz> TLocalSyncDataProcess::NewSynchBiz(const std::string &item) const
{
    // The current shift is passed on as it stands and is null until SetCurrentShift or an upload
    // sets it, so set the shift before asking for an envelope.
    return MakeShiftSynchBiz(m_currentShift, item, m_host.Clock().Now(), m_host.Till().MachineId);
}

// The server can refuse in two ways, by an exception or by a text in `returned`. Both end as an
// exception here, so the result is never false.
bool TLocalSyncDataProcess::RemoteLogin()
{
    const TSyncTill &till = m_host.Till();
    // The three versions travel as one comma-joined text in this fixed order, for example
    // "3.1,2.0,2.5".
    const std::string versions =
        till.ClientVersion + "," + till.SynchVersion + "," + till.FirebirdVersion;
    std::string returned;
    core::LogInfo("开始RPC远程登录");
    try {
        // Remote's guard logs the closing text and pumps the messages while the call unwinds, so
        // that log line appears before the error text below and does not by itself mean success.
        Remote(
            [&] {
                m_services.Synch->LoginBranch(
                    till.BookCode, till.BranchNum, till.MachineId, versions, returned);
            },
            "完成RPC远程登录");
    } catch (const std::exception &error) {
        const std::string message = error.what();
        core::LogInfo("错误信息：" + message);
        // The server's own wording about an outdated version is kept. A broken stream is reported
        // as an outdated client too, and every other failure becomes the connection message, with
        // its real text left only in the log.
        if (TextHolds(message, "版本过低"))
            throw core::Exception(message);
        if (TextHolds(message, "Stream read error"))
            throw core::Exception("客户端版本过低, 请更新客户端版本");
        throw core::Exception(
            core::Format("远程服务器[%s]连接失败，请稍候再试！", SynchServerAddress()));
    }
    // Checked outside the try block: thrown inside it, the server's refusal would be turned into a
    // connection failure.
    if (!returned.empty()) {
        core::LogWarn(returned);
        throw core::Exception(returned);
    }
    return true;
}

const std::vector<std::string> &TLocalSyncDataProcess::SyncKindTable()
{
    // SaveCommandDataSets walks this list, so a name's position decides when its set is saved. A
    // set whose name is missing here is passed over without even a log line, therefore a new row
    // in CommandSetRows needs its name here as well.
    static const std::vector<std::string> names = {
        "帐套",           "店家区域分组",   "分店",
        "店家分组",       "新权限资源",     "角色定义",
        "分店用户",       "帐套资源",       "商品项目",
        "仓库",           "零售客户",       "促销特价单",
        "赠送促销",       "超额奖励",       "超量特价单",
        "超额折扣单",     "现金银行",       "积分政策",
        "分店分类属性",   "分店资源",       "人员资料",
        "商品项目序列号", "POS终端登记",    "商品项目客户",
        "消费券发售记录", "消费券发售明细", "库存",
        "营销活动",       "分级码价格",     "积分活动兑换物",
        "销售模式",       "销售模式商品",   "分店销售模式价格",
        "商品经营范围",   "要货商品模版",   "滚动字幕",
        "售券活动",       "积分规则",       "商品标签",
        "折扣码",
    };
    return names;
}

const std::vector<TCommandSetRow> &TLocalSyncDataProcess::CommandSetRows()
{
    using D = TCommandSetRow::TDigest;
    // Rows are found by name, so their order has no effect on the order of saving.
    static const std::vector<TCommandSetRow> rows = {
        {"商品项目",
         D::NewId,
         [](model::TSynchBasic &set, model::TSynchBasic &result) {
             // The save comes first because the next line takes the item list out of the set and
             // hands it to the result, which outlives the downloaded sets.
             LocalService<services::IPOSItemService>()->Synchronize(&set, true);
             result.SetPosItemList(set.SetPosItemList(nullptr));
         }},
        {"分店分类属性",
         D::NewId,
         [](model::TSynchBasic &set, model::TSynchBasic &result) {
             LocalService<services::IStoreMatrixService>()->Synchronize(&set);
             result.SetStoreMatrixs(set.SetStoreMatrixs(nullptr));
         }},
        {"帐套资源",
         D::Kept,
         [](model::TSynchBasic &set, model::TSynchBasic &) {
             // Only the first resource is saved; a missing or empty list saves nothing.
             const model::TBookResourceArray *resources = set.PeekBookResouseList();
             if (resources && resources->Count() > 0)
                 LocalService<services::IBookResourceService>()->SaveOrUpdate((*resources)[0]);
         }},
        {"分级码价格",
         D::NewId,
         [](model::TSynchBasic &set, model::TSynchBasic &) {
             LocalService<services::IStoreMatrixService>()->Synchronize(&set);
         }},
        {"促销特价单", D::Policy, StorePolicy<services::IPolicyPromotionService>},
        {"超额折扣单", D::Policy, StorePolicy<services::IPolicyDiscountService>},
        {"赠送促销", D::Policy, StorePolicy<services::IPolicyPresentService>},
        {"超额奖励", D::Policy, StorePolicy<services::IPolicyPromotionMoneyService>},
        {"超量特价单", D::Policy, StorePolicy<services::IPolicyPromotionQuantityService>},
    };
    return rows;
}

void TLocalSyncDataProcess::ApplyCommandDataSet(model::TSynchBasic &set, model::TSynchBasic &result)
{
    for (const TCommandSetRow &row : CommandSetRows()) {
        if (set.SynchBasicItemName != row.Name)
            continue;
        // The digest is settled before Store runs, so the service receives the set with its final
        // digest.
        switch (row.Digest) {
        case TCommandSetRow::TDigest::Kept:
            break;
        case TCommandSetRow::TDigest::NewId:
            set.SynchBasicDigest = model::NewSynchDigestId();
            break;
        case TCommandSetRow::TDigest::Policy:
            set.SynchBasicDigest = CommandPolicyDigest(set);
            break;
        }
        row.Store(set, result);
        return;
    }
    core::LogWarn("同步数据项[" + set.SynchBasicItemName + "]没有处理");
}

std::unique_ptr<model::TSynchBasic>
TLocalSyncDataProcess::DownloadByCommand(const std::string &command)
{
    Report(50, "正在下载基础资料...");
    std::unique_ptr<model::TSynchBasicArray> sets = DownloadCommandData(command);
    return SaveCommandDataSets(*sets);
}

std::unique_ptr<model::TSynchBasic>
TLocalSyncDataProcess::SaveCommandDataSets(model::TSynchBasicArray &sets)
{
    auto result = std::make_unique<model::TSynchBasic>();
    // Counts up by one per set found, not per name. With 40 names it can reach 90 at most, staying
    // below the closing 100.
    int counter = 50;
    Report(50, "开始备份基础资料到本地数据库...");
    // Declared outside the try block so the handler can name the kind being saved. It is empty if
    // the failure comes before the first set, and still holds the last kind if the step after the
    // loop fails.
    std::string kind;
    try {
        for (const std::string &name : SyncKindTable()) {
            model::TSynchBasic *set = nullptr;
            for (int i = 0; i < sets.Count() && !set; ++i)
                if (sets[i]->SynchBasicItemName == name)
                    set = sets[i];
            if (!set)
                continue;
            kind = name;
            ++counter;
            Report(counter, "正在备份" + name);
            ApplyCommandDataSet(*set, *result);
            m_host.PumpMessages();
        }
        // Runs once after all sets, even when none was found, and is skipped when a save fails.
        m_host.DropPaymentParams();
    } catch (const std::exception &error) {
        const std::string message = error.what();
        core::LogError("备份" + kind + "时发生错误 " + message);
        if (TextHolds(message, "Out of memory"))
            throw core::Exception("备份" + kind + "时发生内存溢出，请重新启动系统");
        throw core::Exception("备份" + kind + "时发生错误 " + core::TranslateDbErrorText(message));
    }
    Report(100, "基础资料备份完毕");
    return result;
}

std::unique_ptr<model::TSynchBasicArray>
TLocalSyncDataProcess::DownloadCommandData(const std::string &command)
{
    const TSyncTill &till = m_host.Till();
    core::LogInfo(core::Format("开始RPC根据命令[%s]下载", command));
    // Logs and pumps on every way out, including the early returns and exceptions.
    struct Done
    {
        ISyncHost &Host;
        const std::string &Command;
        ~Done()
        {
            core::LogInfo(core::Format("完成RPC根据命令[%s]下载", Command));
            Host.PumpMessages();
        }
    } done{m_host, command};

    localdb::TLocalSynchLogService log(nullptr, &m_host.Clock());
    auto mark = [&](const std::string &kind) {
        return log.FindLastDownloadDate(till.BookCode, till.BranchNum, kind);
    };
    if (command == "POLICY_ITEM_TEMPLATE") {
        // the templates never fail the command: a failure applies nothing
        try {
            // The mark is looked up inside the try block too, so a failure of the local log is
            // also only logged.
            auto templates = FetchItemPolicyTemplates(mark("ITEM_POLICY_TEMPLATE"));
            LocalService<services::IPOSItemService>()->SynchronizePolicyTemplates(templates.get());
        } catch (const std::exception &error) {
            core::LogWarn("下载促销模板失败：" + std::string(error.what()));
        }
        // The templates are already saved at this point; the empty array gives the later save walk
        // nothing to do.
        return std::make_unique<model::TSynchBasicArray>();
    }
    if (command == "POLICY") {
        // Tenants on this list get no promotion sets, and neither marks nor server are asked.
        if (m_host.TenantLists().Contains(config::tenantlist::PolicyEmptyTenants, till.BookCode))
            return std::make_unique<model::TSynchBasicArray>();
        const core::TDateTime promotion = mark("促销特价单");
        const core::TDateTime discount = mark("超额折扣");
        const core::TDateTime present = mark("赠送促销");
        const core::TDateTime money = mark("超额奖励");
        const core::TDateTime quantity = mark("超量特价单");
        auto text = [](core::TDateTime t) {
            return core::FormatDateTime("yyyy-mm-dd hh:nn:ss", t);
        };
        core::LogInfo(core::Format("促销资料，查询条件[%s][%s][%s][%s][%s]",
                                   text(promotion),
                                   text(discount),
                                   text(present),
                                   text(money),
                                   text(quantity)));
        return DownloadPolicySets(promotion, discount, present, money, quantity);
    }
    if (command == "ALL_POS_ITEM") {
        auto sets = std::make_unique<model::TSynchBasicArray>();
        // A fixed start in 2001 stands in for a local mark, so each run asks for the whole range
        // again, however recent the last download.
        sets->Add(DownloadAllPosItems(core::EncodeDateTime(2001, 1, 1, 1, 1, 1, 0)));
        return sets;
    }
    // Any command not matched above, even an empty one, ends here as an item and price download.
    // The general mark is the one kept under the till's machine id.
    return DownloadItemPriceSets(mark(till.MachineId), mark("POS_ITEM"), mark("STORE_MATRIX"));
}

} // namespace synch
