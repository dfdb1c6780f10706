// After a paid order whose lines were recognised by the payment platform's engine: a background
// job asks the engine which stock-keeping units it counted in each recognition session of the
// order and reports one weighing record per unit to the retail server, so that the server learns
// which item was really sold for each recognition. The job works on its own copy of the order
// and on the sellable item list as it stood when the job started; it always gives the engine's
// result back, logs what it does, and swallows every error: the sale is never affected.
#pragma once

#include "model/items.h"
#include "platform/JobRunner.h"
#include "platform/recognition/RecognitionEngines.h"
#include "services/json/ai/AiRecordJson.h"
#include "services/retail/RetailPosRpcService.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace checkout {
class AfterCommitServices;
}
namespace config {
struct TDBServer;
}
namespace model {
class TPosOrder;
class TPosOrderDetail;
} // namespace model

namespace shell::ai {

//! What one run needs, read on the thread that starts it.
struct TAiOrderItemEnv
{
    //! The payment platform's engine; outlives the job.
    platform::recognition::ISnackDetectEngine *Engine = nullptr;
    //! AIClient of Config.xml.
    std::string AiClient;
    std::string BookCode;
    bool DepositCashRule = false; //!< IsTenantDepositCashRule
    bool AnyCardType = false;     //!< IsTenantAnyCardType
    //! The sellable item list when the job starts (shared, never changed).
    std::shared_ptr<const model::TPosItemArray> Items;
    //! A new retail client for the upload.
    std::function<std::unique_ptr<services::IRetailPosRpcService>()> Retail;
};

class TZovuvOraOrderAiItem
{
public:
    TZovuvOraOrderAiItem(TAiOrderItemEnv env, std::unique_ptr<model::TPosOrder> order);
    ~TZovuvOraOrderAiItem();

    //! One pass; never raises.
    void Execute();

    //! Starts a job on its own copy of the order; answers at once.
    static void Start(platform::IJobRunner &jobs, TAiOrderItemEnv env, const model::TPosOrder &order);

    //! The first line whose session id is `session`; null when none.
    static const model::TPosOrderDetail *FindOrderDetailByAiInfo(const model::TPosOrder &order,
                                                                 const std::string &session);
    //! The distinct non-empty session ids of the lines, in line order.
    static std::vector<std::string> SessionIds(const model::TPosOrder &order);

private:
    void Run();
    //! False when the SKU is skipped.
    bool ItemNumbers(const std::string &sku, services::json::TPosAiRecordDTO &record) const;

    TAiOrderItemEnv m_env;
    std::unique_ptr<model::TPosOrder> m_order;
};

//! How the slot is wired: the run's needs read when the slot runs.
struct TAiOrderItemWiring
{
    platform::IJobRunner *Jobs = nullptr;
    //! EnableAI on and AIType "支付宝AI" (read at each sale).
    std::function<bool()> AlipayAiOn;
    std::function<TAiOrderItemEnv()> Env;
};

//! Registers the order-item report in the settlement's slot when Config.xml's EnableAI is on
//! (a till without recognition leaves the slot to nobody). Not repeatable: a second report of
//! the same sale would count the units twice. Needed by an order with a recognised line while
//! the payment platform's engine is on.
void RegisterAiOrderItemService(checkout::AfterCommitServices &services,
                                const config::TDBServer &server,
                                TAiOrderItemWiring wiring);

} // namespace shell::ai

namespace shell {
class TAppContext;
class TDeviceModule;
namespace ai {

//! The till's own wiring once Config.xml is loaded and the devices are made: the engine of the
//! device module, its job runner, the running configuration, the tenant switches, the cached
//! item list and a new retail client of the host per upload.
void WireAiOrderItems(TAppContext &context, TDeviceModule &devices);

} // namespace ai
} // namespace shell

namespace shell::ai {

} // namespace shell::ai
