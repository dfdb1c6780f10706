#include "sale/SalePorts.h"

#include "calc/CalcSession.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "params/session/SessionState.h"
#include "services/retail/RetailPosRpcService.h"

namespace sale {

// `name` must not be null, because a std::string is built from it. That conversion is also what
// makes the `+` legal, as two character pointers cannot be added.
void TSaleDialogDefaults::SayNotBuilt(const char *name)
{
    m_prompt.message(std::string(name) + kNotBuiltText);
}

std::unique_ptr<model::TItemMatrix> TSaleDialogDefaults::SelectItemMatrix(const model::TPosItem &)
{
    SayNotBuilt("SelectItemMatrix");
    return nullptr;
}

// An empty optional keeps a cancel distinct from a real reading of 0.
std::optional<double> TSaleDialogDefaults::ReadScaleWeight(double)
{
    SayNotBuilt("ReadScaleWeight");
    return std::nullopt;
}

std::optional<std::string> TSaleDialogDefaults::ChooseSerialNumber(const model::TPosItem &, int)
{
    SayNotBuilt("ChooseSerialNumber");
    return std::nullopt;
}

bool TSaleDialogDefaults::ShowCouponInput(std::unique_ptr<model::TTicketParamArray> &,
                                           std::unique_ptr<model::TPosOrderDetailArray> &,
                                           bool,
                                           bool)
{
    SayNotBuilt("ShowCouponInput");
    return false;
}

// The coupon array is not narrowed here, so after false it still holds everything that was
// offered; callers must go by the result.
bool TSaleDialogDefaults::SelectOrderTickets(model::TTicketSendDetailArray &, const model::TPosOrder &)
{
    SayNotBuilt("SelectOrderTickets");
    return false;
}

const model::TPosItem *TSaleDialogDefaults::SelectPosItem(const std::vector<const model::TPosItem *> &)
{
    SayNotBuilt("SelectPosItem");
    return nullptr;
}

// 0 is any value but the 1 that means settled, and `step` keeps the caller's value, so no payment
// progress is reported.
int TPaymentScreenDefaults::PayOnlineWithTouchPayment(std::unique_ptr<model::TPosOrder> &,
                                                      int &,
                                                      const std::string &,
                                                      const std::string &,
                                                      int)
{
    m_prompt.message(std::string("PayOnlineWithTouchPayment") + kNotBuiltText);
    return 0;
}

bool TPaymentScreenDefaults::ShowCouponItemInputForm()
{
    m_prompt.message(std::string("ShowCouponItemInputForm") + kNotBuiltText);
    return false;
}

bool TPaymentScreenDefaults::ShowFindPosHistory(std::unique_ptr<model::TPosOrder> &order, int &, std::string &)
{
    // Frees whatever order the caller passed in, so none is left to be mistaken for a found one;
    // the kind and number stay as given.
    order.reset();
    m_prompt.message(std::string("ShowFindPosHistory") + kNotBuiltText);
    return false;
}

void TBackOfficeDefaults::SayNotBuilt(const char *name)
{
    m_prompt.message(std::string(name) + kNotBuiltText);
}

bool TBackOfficeDefaults::ShowChangeStorehouseForm(int &)
{
    SayNotBuilt("ShowChangeStorehouseForm");
    return false;
}

void TBackOfficeDefaults::ShowInventoryQueryForm(int)
{
    SayNotBuilt("ShowInventoryQueryForm");
}

bool TBackOfficeDefaults::SelectTerminalItems(model::TPosItemArray &)
{
    SayNotBuilt("SelectTerminalItems");
    return false;
}

bool TBackOfficeDefaults::OpenOnlineOrders(bool)
{
    SayNotBuilt("OpenOnlineOrders");
    return false;
}

bool TBackOfficeDefaults::OpenOnlineOrderByCode(const std::string &)
{
    SayNotBuilt("OpenOnlineOrderByCode");
    return false;
}

bool TBackOfficeDefaults::ShowElementPriceAdjustment(model::TElementPriceAdjustment &)
{
    SayNotBuilt("ShowElementPriceAdjustment");
    return false;
}

bool TBackOfficeDefaults::ShowAssembleSplitForm(model::TAssembleSplit &)
{
    SayNotBuilt("ShowAssembleSplitForm");
    return false;
}

bool TBackOfficeDefaults::ShowOtherInOutForm()
{
    SayNotBuilt("ShowOtherInOutForm");
    return false;
}

// False can mean a missing function, a refusal by the server or a failed call; only the failed
// call shows a message here.
bool TSaleRemote::IsLossReportItemAllowed(const model::TPosItem &item)
{
    // Without the server's answer the item is refused: the entry gives its own refusal.
    if (!m_returnFlag)
        return false;
    try {
        return m_returnFlag(item);
    } catch (const std::exception &error) {
        core::LogError(std::string("查询商品退货标记失败：") + error.what());
        m_prompt.message(error.what());
        return false;
    }
}

bool TSaleRemote::SyncItemStockRemote(const model::TPosItem &item, int storehouseNum)
{
    if (!m_stockSync)
        return false;
    try {
        return m_stockSync(item, storehouseNum);
    } catch (const std::exception &error) {
        core::LogError(std::string("同步商品库存失败：") + error.what());
        return false;
    }
}

// Never returns null: a missing session, an unset port and a null answer all give an empty array.
// An exception from the port reaches the caller.
std::unique_ptr<model::TPosItemKitArray> TSaleRemote::RemoteFindPosItemKits(int itemNum)
{
    // The order of the tests matters: the session is fetched only once it is known to exist, and
    // the port is called only when set.
    if (calc::HasCalcSession() && calc::CalcSession().ItemKitsPort)
        if (auto kits = calc::CalcSession().ItemKitsPort(itemNum))
            return kits;
    return std::make_unique<model::TPosItemKitArray>();
}

namespace {

// A function that is set must return a client, since callers dereference the result at once.
std::unique_ptr<services::IRetailPosRpcService> RetailServer(const TRetailServer &server)
{
    return server ? server() : services::CoRetailPosRpcService::Create();
}

} // namespace

std::unique_ptr<model::TPackageItem> ReadPackageItemRemote(const TRetailServer &server, const std::string &code)
{
    params::ISessionState &session = params::Session();
    // The temporary client lives until the call has returned, and the caller owns the package.
    return RetailServer(server)->ReadPackageItem(session.BookCode(), session.BranchNum(), code);
}

std::unique_ptr<model::TPackageItem> TSaleRemote::ReadPackageItem(const std::string &code)
{
    try {
        return ReadPackageItemRemote(m_retail, code);
    } catch (const std::exception &error) {
        // Logged for the support desk; the cashier sees the package entry's own refusal.
        core::LogError(std::string("读取包装条码失败：") + error.what());
        return nullptr;
    }
}

std::unique_ptr<model::TLimitPolicyBarcode> TSaleRemote::ReadLimitPolicyBarcode(const std::string &code)
{
    try {
        // Only the tenant's book code goes with the barcode, with no branch number as in the
        // package read. The session is read inside the try, so its failure also ends as null.
        return RetailServer(m_retail)->ReadLimitTimePolicyBarcodeByCode(params::Session().BookCode(), code);
    } catch (const std::exception &error) {
        core::LogError(std::string("读取限时促销条码失败：") + error.what());
        return nullptr;
    }
}

} // namespace sale
