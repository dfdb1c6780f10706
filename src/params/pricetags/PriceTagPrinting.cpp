#include "params/pricetags/PriceTagPrinting.h"

#include "core/prompt/IPrompt.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"

#include <mutex>

namespace params {

namespace {

constexpr const char *kPriceTagPrintingMissing = "PrintPriceTags接口尚未实现！";

class TPriceTagPrintingStandIn final : public IPriceTagPrinting
{
public:
    int PrintPriceTagList(const TPosItemExList &, bool) override { return Refuse(); }
    int PrintOrderDetailPriceTags(const model::TPosOrderDetailArray &, bool) override
    {
        return Refuse();
    }
    int PrintPriceTags(const model::TPriceTag *,
                       TFRPriceTagPrintProcess &,
                       const TPosItemExList &,
                       const model::TBarcodePrinterSetting &) override
    {
        return Refuse();
    }

private:
    static int Refuse()
    {
        if (HasSession()) {
            ISessionState &session = Session();
            if (TCachedLists *lists = session.CachedLists())
                lists->Prompt().message(kPriceTagPrintingMissing);
            else
                session.Log().LogWarn(kPriceTagPrintingMissing);
        }
        return 0;
    }
};

std::mutex g_priceTagPrintingLock;
std::shared_ptr<IPriceTagPrinting> g_priceTagPrinting;

} // namespace

void SetPriceTagPrinting(std::shared_ptr<IPriceTagPrinting> printing)
{
    std::lock_guard<std::mutex> guard(g_priceTagPrintingLock);
    g_priceTagPrinting = std::move(printing);
}

std::shared_ptr<IPriceTagPrinting> PriceTagPrinting()
{
    std::lock_guard<std::mutex> guard(g_priceTagPrintingLock);
    if (g_priceTagPrinting)
        return g_priceTagPrinting;
    static const auto standIn = std::make_shared<TPriceTagPrintingStandIn>();
    return standIn;
}

} // namespace params
