/*
 * Reports, after a sale is saved, what the recognition engine counted for its lines.
 * WireAiOrderItems builds the callbacks, RegisterAiOrderItemService puts them into the
 * after-commit slot, and the slot starts a job on a cloned order. Inside the job, Execute guards
 * Run, which collects the session ids, queries the engine, turns each counted SKU into a record
 * through ItemNumbers and uploads the records together. The engine's result is released before the
 * upload, so the records must hold copies of all they need.
 */
#include "shell/ai/AiOrderItemJob.h"

#include "checkout/settle/AfterCommitServices.h"
#include "config/Config.h"
#include "core/Logging.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemLookup.h"
#include "shell/AppContext.h"
#include "shell/DeviceModule.h"

#include <charconv>
#include <optional>
#include <utility>

namespace shell::ai {

namespace {

using services::json::TPosAiRecordDTO;

//! The SKU id as a whole number; nothing when it is not one.
std::optional<std::int32_t> AiSkuNumber(const std::string &sku)
{
    std::int32_t value = 0;
    const char *end = sku.data() + sku.size();
    // The whole text must be a number that fits 32 bits. "1001" gives 1001; "12a" stops at the
    // letter, "2147483648" is out of range, and a leading space or plus sign is not accepted, so
    // these give nothing.
    const auto [at, error] = std::from_chars(sku.data(), end, value);
    if (sku.empty() || error != std::errc() || at != end)
        return std::nullopt;
    return value;
}

// A log tag: the second SKU of the first session reads "0-1".
std::string AiPair(std::size_t i, std::size_t j)
{
    return std::to_string(i) + "-" + std::to_string(j);
}

bool OrderHasAiLine(const model::TPosOrder &order)
{
    return !TZovuvOraOrderAiItem::SessionIds(order).empty();
}

} // namespace

TZovuvOraOrderAiItem::TZovuvOraOrderAiItem(TAiOrderItemEnv env, std::unique_ptr<model::TPosOrder> order)
    : m_env(std::move(env))
    , m_order(std::move(order))
{
}

// Defined here, where model/sales.h is included, because deleting the order through the unique_ptr
// needs its full type and the header only forward-declares it.
TZovuvOraOrderAiItem::~TZovuvOraOrderAiItem() = default;

void TZovuvOraOrderAiItem::Start(platform::IJobRunner &jobs, TAiOrderItemEnv env, const model::TPosOrder &order)
{
    // The order is cloned before the job starts, so the caller may change or free its own
    // afterwards. The job's lambda shares ownership of the object and keeps it alive until Execute
    // has ended.
    auto job = std::make_shared<TZovuvOraOrderAiItem>(std::move(env), model::CloneOf(order));
    jobs.Start("AI商品上报 " + order.OrderNo, [job] { job->Execute(); });
}

const model::TPosOrderDetail *TZovuvOraOrderAiItem::FindOrderDetailByAiInfo(const model::TPosOrder &order,
                                                                            const std::string &session)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (!lines)
        return nullptr;
    // An empty `session` would match the first line without a recognition, so callers pass an id
    // that is known to be set.
    for (int i = 0; i < lines->Count(); ++i)
        if (const model::TPosOrderDetail *line = lines->GetItems(i); line && line->OrderDetailAiInfo == session)
            return line;
    return nullptr;
}

std::vector<std::string> TZovuvOraOrderAiItem::SessionIds(const model::TPosOrder &order)
{
    std::vector<std::string> sessions;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    if (!lines)
        return sessions;
    for (int i = 0; i < lines->Count(); ++i) {
        const model::TPosOrderDetail *line = lines->GetItems(i);
        if (!line || line->OrderDetailAiInfo.empty())
            continue;
        bool seen = false;
        // Several lines may carry one session, and the engine should be asked about it once: lines
        // with A, none, B, A give A, B. The plain scan keeps the line order.
        for (const std::string &session : sessions)
            seen = seen || session == line->OrderDetailAiInfo;
        if (!seen)
            sessions.push_back(line->OrderDetailAiInfo);
    }
    return sessions;
}

void TZovuvOraOrderAiItem::Execute()
{
    // Nothing may leave the job, not even an exception of another type, as the sale is already
    // done by now.
    try {
        Run();
    } catch (const std::exception &error) {
        core::LogError(std::string("AI商品上报失败：") + error.what());
    } catch (...) {
        core::LogError("AI商品上报失败");
    }
}

// Fills SkuItemNum and SpuItemNum from the engine's SKU text. On false the record may be half
// filled, and the caller must drop it.
bool TZovuvOraOrderAiItem::ItemNumbers(const std::string &sku, TPosAiRecordDTO &record) const
{
    const auto skuNumber = [&sku] {
        const auto number = AiSkuNumber(sku);
        if (!number)
            core::LogError("AI商品编号不是数字，跳过：" + sku);
        return number;
    };
    std::optional<std::int32_t> number;
    // Only with AnyCardType on and DepositCashRule off is the text looked up as an item code; in
    // the other three combinations it must itself be the item number.
    if (!m_env.DepositCashRule && m_env.AnyCardType) {
        // the SKU id is an item code
        const params::TPosItemPtr item = params::FindItemByCodeIn(m_env.Items, sku);
        if (!item) {
            core::LogInfo("AI商品编码无对应商品，跳过：" + sku);
            return false;
        }
        record.SkuItemNum = item->ItemNum;
        core::LogInfo(":sku:" + std::to_string(item->ItemNum));
    } else {
        number = skuNumber();
        if (!number)
            return false;
        record.SkuItemNum = *number;
    }
    // An item that belongs to a kit reports the kit's parent as its SPU. This lookup uses the
    // SkuItemNum just set, so it has to come after both branches above.
    if (const params::TPosItemPtr parent = params::FindKitParentItemIn(m_env.Items, record.SkuItemNum)) {
        record.SpuItemNum = parent->ItemNum;
        core::LogInfo(":spu:" + std::to_string(parent->ItemNum));
        return true;
    }
    // Without a parent the SPU is the SKU text read as a number. In the item code branch that text
    // has not been parsed yet, so it happens here, and a code with letters is skipped.
    if (!number)
        number = skuNumber();
    if (!number)
        return false;
    record.SpuItemNum = *number;
    return true;
}

void TZovuvOraOrderAiItem::Run()
{
    const model::TPosOrder &order = *m_order;
    const std::vector<std::string> sessions = SessionIds(order);
    // Checked before the query, so an order without recognised lines never reaches the engine.
    if (sessions.empty() || !m_env.Engine)
        return;
    std::string query = "query:";
    for (const std::string &session : sessions)
        query += "\n" + session;
    core::LogInfo(query + "; count:" + std::to_string(sessions.size()));

    // A null holder means that the query was not carried out, which differs from a result with a
    // non-zero code.
    std::unique_ptr<platform::recognition::TSnackStockResultHolder> held =
        m_env.Engine->QueryStockResult(sessions);
    if (!held) {
        core::LogInfo("result:未执行");
        return;
    }
    // A reference into the holder, valid only until held.reset() below.
    const platform::recognition::TSnackStockResult &result = held->Result();
    core::LogInfo("result:" + std::to_string(result.Code) + ";stock_info_num:"
                  + std::to_string(result.Infos.size()));
    // Stays without a value when the engine returned no session at all, and then nothing is
    // uploaded. Once there is a session the list exists, even if every SKU in it is skipped.
    std::optional<std::vector<TPosAiRecordDTO>> records;
    if (result.Code != 0) {
        // The engine filled nothing: there is nothing to give back and nothing to report.
        held->Abandon();
        return;
    }
    if (!result.Infos.empty())
        records.emplace();
    for (std::size_t i = 0; i < result.Infos.size(); ++i) {
        const platform::recognition::TSnackStockInfo &info = result.Infos[i];
        const std::string entry = std::to_string(i);
        core::LogInfo(entry + ":sku_catergory_num:" + std::to_string(info.Lines.size())
                      + ";sessionId:" + info.SessionId);
        // When several lines share the session, the first one gives its number, item and amount to
        // all records of that session. Null means the order has no such line; its SKUs are then
        // only logged.
        const model::TPosOrderDetail *line = FindOrderDetailByAiInfo(order, info.SessionId);
        for (std::size_t j = 0; j < info.Lines.size(); ++j) {
            const platform::recognition::TSnackStockLine &sku = info.Lines[j];
            core::LogInfo(AiPair(i, j) + ":star_skuId:" + sku.SkuId + " ,num:" + std::to_string(sku.Quantity));
            if (line) {
                TPosAiRecordDTO record;
                record.PosAiSerialNum = m_env.AiClient;
                record.WeightTime = order.OrderTime;
                record.BranchNum = order.BranchNum;
                record.ShiftTableBizday = order.ShiftTableBizDay;
                record.OrderNo = order.OrderNo;
                record.OrderDetailNum = line->OrderDetailNum;
                record.ItemNum = line->ItemNum;
                record.WeightSessionId = info.SessionId;
                // The quantity belongs to the single SKU, whereas the line's amount is repeated on
                // each record. A line with amount 4 whose session counted 3 of one SKU and 1 of
                // another gives two records, with WeightNum 3 and 1 and SpuWeight 4 on both.
                record.WeightNum = sku.Quantity;
                record.SpuWeight = line->OrderDetailAmount;
                core::LogInfo(AiPair(i, j) + ":" + sku.SkuId);
                // A skipped SKU leaves out just its own record; the others of the session still go
                // up.
                if (ItemNumbers(sku.SkuId, record))
                    records->push_back(std::move(record));
            }
            core::LogInfo(AiPair(i, j) + ":move_skuId;");
            core::LogInfo(AiPair(i, j) + ":end_move_skuId;");
        }
        core::LogInfo(entry + ":sku_catergory_num");
        core::LogInfo(entry + ":end_sku_catergory_num");
    }
    core::LogInfo("star_stock_result:" + std::to_string(result.Code));
    // Gives the result back before the network call, so that a slow upload does not hold it.
    // Neither `result` nor any `info` may be used after this.
    held.reset();
    core::LogInfo("free_stock_result:done");

    if (!records)
        return;
    core::LogInfo("star_upload_result:");
    // A new client is made for this one call, on the job's thread, and all records go in a single
    // batch.
    if (m_env.Retail) {
        std::string message;
        m_env.Retail()->BatchSave(m_env.BookCode, TPosAiRecordDTO::ToJsonList(*records), message);
    }
    core::LogInfo("end1_upload_result;");
}

void RegisterAiOrderItemService(checkout::AfterCommitServices &services,
                                const config::TDBServer &server,
                                TAiOrderItemWiring wiring)
{
    // Decided once at registration: switching EnableAI on later does not add the service until it
    // is registered again.
    if (!server.EnableAI)
        return;
    // Both callbacks below need the wiring, so they share one copy that lives as long as either of
    // them.
    auto shared = std::make_shared<TAiOrderItemWiring>(std::move(wiring));
    services.Register(
        checkout::service::ReportOrderAiItems,
        [shared](checkout::AfterCommitCall &call) {
            // The job reports nothing back: the slot is done as soon as it started.
            try {
                // Env() runs here, on the thread of the slot, so the job receives finished values
                // and does not read the running configuration itself.
                if (shared->Jobs && shared->Env)
                    TZovuvOraOrderAiItem::Start(*shared->Jobs, shared->Env(), call.Saved);
            } catch (const std::exception &error) {
                core::LogError(std::string("AI商品上报未启动：") + error.what());
            }
            // The answer is the same whether the job started, failed to start or was not wired.
            return checkout::SlotResult{};
        },
        false,
        [shared](const model::TPosOrder &order) {
            // The switch is tested before the lines, so with the engine off the order is not
            // scanned.
            return shared->AlipayAiOn && shared->AlipayAiOn() && OrderHasAiLine(order);
        });
}

void WireAiOrderItems(TAppContext &context, TDeviceModule &devices)
{
    // Nothing is registered before a configuration is loaded, so this must be called after
    // loading.
    const std::shared_ptr<const config::TConfig> config = context.Config();
    if (!config)
        return;
    TAiOrderItemWiring wiring;
    wiring.Jobs = &devices.Jobs();
    // The callbacks hold references to context and devices, so both must outlive the registered
    // service. The configuration is asked for anew on each call, which lets a change of AIType
    // take effect at the next sale.
    wiring.AlipayAiOn = [&context] {
        const auto running = context.Config();
        return running && running->DBServer.EnableAI && running->DBServer.AIType == "支付宝AI";
    };
    wiring.Env = [&context, &devices] {
        TAiOrderItemEnv env;
        env.Engine = &devices.Recognition().SnackDetect();
        // If no configuration is at hand, AiClient stays empty and the report still goes ahead.
        if (const auto running = context.Config())
            env.AiClient = running->DBServer.AIClient;
        env.BookCode = context.Identity().BookCode;
        env.DepositCashRule = context.TenantSwitches().IsTenantDepositCashRule();
        env.AnyCardType = context.TenantSwitches().IsTenantAnyCardType();
        env.Items = params::PeekCacheFilterPosItems();
        env.Retail = [] { return services::CoRetailPosRpcService::Create(); };
        return env;
    };
    RegisterAiOrderItemService(context.AfterCommitServices(), config->DBServer, std::move(wiring));
}

} // namespace shell::ai
