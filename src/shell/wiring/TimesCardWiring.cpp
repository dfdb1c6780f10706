#include "shell/wiring/TimesCardWiring.h"

#include "calc/TenantSwitch.h"
#include "cards/timescard/TimesCardViews.h"
#include "config/TenantLists.h"
#include "config/Config.h"
#include "core/Exception.h"
#include "core/TDateTime.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/layout/TouchLayout.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "params/session/TillRuntime.h"
#include "reports/cards/ExchangeCardVoucher.h"
#include "services/context/HostContext.h"
#include "services/rpc/MemberRpcService.h"
#include "services/upload/UploadJobs.h"
#include "shell/AppContext.h"
#include "shell/ShellStartupSteps.h"
#include "shell/wiring/PaymentWiring.h"
#include "ui/DialogContext.h"

namespace shell {

bool ShowTillExchangeConsumeForm(TShellStartupSteps &steps, TAppContext &context, const std::string &barcode)
{
    if (!steps.Prompt)
        throw core::Exception("ShowExchangeConsumeForm接口尚未实现！");
    static const core::SystemClock clock;
    params::ISessionState &session = params::Session();
    const auto member = services::rpc::CoMemberRpcService::Create();
    ui::DialogContext dialog;

    cards::TimesCardInputParts input;
    input.Prompt = steps.Prompt;
    input.Clock = &clock;
    input.Member = member.get();
    input.BookCode = session.BookCode();
    input.SelectExchangeCard = [&dialog](cards::TimesCardChoiceModel &choice) {
        return cards::RunSelectExchangeDialog(choice, dialog, nullptr);
    };
    const auto card = cards::InputExchangeCard(input, barcode, [&dialog](cards::TimesCardInputModel &model) {
        return cards::RunExchangeCardDialog(model, dialog, nullptr);
    });
    if (!card)
        return false;

    const auto orders = localdb::GetPOSOrderService(false);
    cards::TimesCardConsumptionParts parts;
    parts.Prompt = steps.Prompt;
    parts.Clock = &clock;
    parts.Session = &session;
    parts.Member = member.get();
    parts.Orders = orders.get();
    parts.ReadPosItemGrade = [](std::int64_t gradeNum) -> std::unique_ptr<model::TPosItemGrade> {
        const auto service = localdb::GetAppPOSItemService(false);
        return service ? service->ReadPosItemGrade(static_cast<std::int32_t>(gradeNum)) : nullptr;
    };
    bool port8099 = false;
    if (services::HasHost()) {
        services::IHost &host = services::Host();
        parts.StorehouseNum = host.RoContext().GetStorehouseNum();
        parts.ShortcutsEnabled = host.RoContext().IsShortcutEnabled();
    }
    if (const auto config = context.Config())
        port8099 = config->ClientBizServer.TargetUrl.find(":8099") != std::string::npos;
    parts.ExcludeTrafficItems = calc::IsTenantIn(config::tenantlist::CardPayDiscount) || port8099;
    const auto layout = params::GetTouchFormStyle();
    parts.JinPrice = layout && layout->UserJinPrice;
    parts.JinUnit = params::TillRuntime().WeightUnitText();
    parts.MachineId = session.TerminalId();
    parts.Settle = [&steps](model::TPosOrder &order) -> std::unique_ptr<model::TPosOrder> {
        TTillCheckout *checkout = steps.Checkout();
        if (!checkout)
            throw core::Exception("ShowExchangeConsumeForm接口尚未实现！");
        return checkout->SettlePreparedOrder(order);
    };
    parts.StartUpload = [](model::TPosOrder &order) { services::upload::StartPosOrderUpload(order, false, false); };
    parts.PrintVoucher = [](const model::TPosOrder &order, const services::json::TExchangeCardConsumeSaveDTO &use) {
        reports::PrintExchangeCardConsume(order, &use);
    };
    parts.WriteOperationLog = [](const std::string &kind, const std::string &memo, const std::string &orderNo,
                                 double money) { params::WriteRetailPosLog(kind, 0, "", money, memo, "", orderNo, 0, 0, 0); };
    cards::TimesCardConsumptionModel screen(std::move(parts), *card);
    return cards::RunExchangeConsumeDialog(screen, dialog, nullptr);
}

} // namespace shell
