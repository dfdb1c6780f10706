// The sale screen's times-card actions: the exchange of a times card for goods and the sale of
// a times card, each refused in the return, practice, stock-check and barcode-scale modes.
#include "sale/SaleScreenModel.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "params/members/CardScreens.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "sale/InputDispatch.h"

namespace sale {

namespace {

//! The first frame mode that is on shows "<mode>，不允许<what>。"; true when one was.
bool RefusedInTimesCardMode(const TSaleScreenModel &model, const params::ISessionState &session, core::IPrompt &prompt,
                            const char *what)
{
    const char *mode = model.ReturnMode               ? "退货模式"
                       : session.PracticeMode()       ? "练习模式"
                       : model.StockCheckMode         ? "盘点模式"
                       : model.LabelPrintMode         ? "条码秤模式"
                                                      : nullptr;
    if (!mode)
        return false;
    prompt.message(core::Format("%s，不允许%s。", mode, what));
    return true;
}

//! The focus goes back to the input box however the action ends.
class TimesCardFocusGuard
{
public:
    explicit TimesCardFocusGuard(TSaleScreenModel &model) : m_model(model) {}
    ~TimesCardFocusGuard() { m_model.FocusInput(); }
    TimesCardFocusGuard(const TimesCardFocusGuard &) = delete;
    TimesCardFocusGuard &operator=(const TimesCardFocusGuard &) = delete;

private:
    TSaleScreenModel &m_model;
};

} // namespace

void TSaleScreenModel::ActExchangeCardConsume()
{
    TimesCardFocusGuard focus(*this);
    if (RefusedInTimesCardMode(*this, *m_env.Session, *m_env.Prompt, "次卡兑换"))
        return;
    std::string authoriser;
    if (!params::CheckPrivilege("次卡兑换", authoriser, "查询"))
        return;
    params::TCardScreenArgs args;
    const std::string code = TrimText(m_view.InputText);
    if (code.size() == 15 && code.rfind("55", 0) == 0)
        args.PrintedNum = code;
    params::CardScreens().ShowExchangeConsumeForm(args);
}

void TSaleScreenModel::ActBuyExchangeCard()
{
    TimesCardFocusGuard focus(*this);
    if (RefusedInTimesCardMode(*this, *m_env.Session, *m_env.Prompt, "次卡购买"))
        return;
    params::TCardScreenArgs args;
    args.Order = PeekCurrentOrder();
    try {
        params::CardScreens().ShowVipExchangeCardForm(args);
    } catch (const std::exception &e) {
        core::LogError(std::string("actBuyExchangeCard: ") + e.what());
    }
}

} // namespace sale
