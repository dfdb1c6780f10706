/*
 * Fills the environment structs the price-tag screens run on with values and callbacks taken from
 * the host, the application context and the prompt. WirePriceTagScreens puts a handler into the
 * sale model's environment; when that fires, ShowPriceTagList builds the list's environment and
 * opens it. The component-item price editor is instead opened by a direct call and returns its
 * result. The callbacks hold host, context and prompt by reference or pointer, so these must
 * outlive the screens and the wired sale model.
 */
#include "shell/wiring/PriceTagScreensWiring.h"

#include "config/PosConfig.h"
#include "core/Logging.h"
#include "model/runtime/CloneOf.h"
#include "platform/Beeper.h"
#include "sale/views/ItemPickerViews.h"
#include "sale/views/PriceTagViews.h"
#include "sale/views/SelectionChooserViews.h"
#include "sale/views/TouchItemPickerView.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/retail/RetailPosRpcService.h"
#include "shell/AppContext.h"
#include "shell/HostServices.h"
#include "shell/MainWindowModel.h"
#include "shell/SaleFrameAdapter.h"
#include "shell/wiring/StockCheckWiring.h"

#include <memory>

namespace shell {

namespace {

// Answers false without a configuration too. A std::exception from reading it is logged and goes
// no further, so a bad file does not keep the list from opening.
bool PriceTagCenterSetting()
{
    try {
        if (const auto pos = config::GetRetailPosConfig())
            return pos->Printer.PriceTagCenter;
    } catch (const std::exception &e) {
        core::LogWarn(std::string("PosConfig.xml: ") + e.what());
    }
    return false;
}

void ShowPriceTagList(THostServices &host, TAppContext &context, core::IPrompt &prompt)
{
    // Statics, because the environments below take raw pointers to them; the order-line callback
    // can also use them without a capture.
    static platform::ConsoleBeeper beeper;
    static sale::TTouchBarItemPicker picker;
    params::TSessionState &session = context.Session();
    // May be null: bar query is then off and the order search's InputMode is 0. The callback below
    // holds its own reference to it.
    const std::shared_ptr<const config::TConfig> config = context.Config();
    const bool enableBarQuery = config && config->DBServer.EnableBarQuery;
    const bool headquarters = PriceTagCenterSetting();
    std::shared_ptr<services::IBizJsonRpcService> biz = services::CoBizJsonRpcService::Create(host);

    sale::TPriceTagListEnv env;
    env.BookCode = session.Book;
    env.BranchNum = session.Branch;
    env.Prompt = &prompt;
    env.Beeper = &beeper;
    env.Picker = &picker;
    env.ShortcutEnabled = host.IsShortcutEnabled();
    env.ScanByBarcode =
        session.TenantLists().Contains(config::tenantlist::PriceTagScanByBarcode, session.Book);
    env.EnableBarQuery = enableBarQuery;
    env.IncludeHeadquarters = headquarters;
    // Asked anew at each call, unlike the book and branch above, which are fixed when the list
    // opens.
    env.NewUserCentre = [&context] { return context.CalcSession().UsesNewUserCentre(); };
    env.SelectItems = [&host, &context, &prompt](model::TPosItemArray &items) {
        return sale::SelectPriceTagItems(
            PickerEnv(host, context, prompt), PickerLook(context), items);
    };
    // Book and branch are read from the session again at each call, while the bar query and
    // headquarters flags are copies from the list's opening. The captured biz keeps the service
    // alive, as orders.Biz is only a raw pointer.
    env.SelectOrderLines = [&session, &prompt, biz, config, enableBarQuery, headquarters, &host] {
        sale::TPriceTagOrderEnv orders;
        orders.BookCode = session.Book;
        orders.BranchNum = session.Branch;
        orders.Prompt = &prompt;
        orders.Biz = biz.get();
        orders.InputMode = config ? config->DBServer.ItemFilterType : 0;
        sale::TOrderPriceTagsEnv print;
        print.Prompt = &prompt;
        print.Beeper = &beeper;
        print.Picker = &picker;
        print.ShortcutEnabled = host.IsShortcutEnabled();
        print.EnableBarQuery = enableBarQuery;
        print.IncludeHeadquarters = headquarters;
        return sale::SelectPriceTagOrderLines(std::move(orders), print);
    };
    const std::string book = session.Book;
    // Nothing is caught here, so a failed count update reaches whoever calls the callback.
    env.ReportPrintCount = [&host, book](const std::string &fid) {
        services::CoRetailPosRpcService::Create(host)->UpdatePricetagRequestPrintCount(book, fid);
    };
    sale::ShowPriceTagPrint(std::move(env));
}

} // namespace

bool ShowElementPriceAdjustmentForm(THostServices &host,
                                    TAppContext &context,
                                    core::IPrompt &prompt,
                                    model::TElementPriceAdjustment &order)
{
    static sale::TTouchBarItemPicker picker;
    params::TSessionState &session = context.Session();
    sale::TElementPriceAdjustmentEnv env;
    env.BookCode = session.Book;
    env.BranchNum = session.Branch;
    env.Prompt = &prompt;
    env.Picker = &picker;
    env.SelectItems = [&host, &context, &prompt](model::TPosItemArray &items) {
        return sale::SelectAdjustmentItems(
            PickerEnv(host, context, prompt), PickerLook(context), items);
    };
    // The picker hands back a plain pointer, so the editor gets its own copy of the kit and does
    // not depend on the picker's object; no choice gives null.
    env.SelectMadeKitItem = [&prompt]() -> std::shared_ptr<const model::TPosItem> {
        const model::TPosItem *kit = sale::SelectMadeKitPosItem(prompt);
        return kit ? std::shared_ptr<const model::TPosItem>(model::CloneOf(*kit)) : nullptr;
    };
    env.User = [&session] { return session.ActiveUser(); };
    env.HasPrivilege = [&session](const std::string &module, const std::string &action) {
        return session.HasPrivilege(module, action);
    };
    return sale::ShowElementPriceAdjustment(std::move(env), order);
}

void WirePriceTagScreens(TMainWindowModel &window,
                         THostServices *host,
                         TAppContext &context,
                         core::IPrompt *prompt)
{
    // The handler below dereferences both pointers without a check of its own, so it must not be
    // installed when either is null.
    if (!host || !prompt)
        return;
    // A sale frame of another type, or none, fails the cast and leaves the handler unset.
    if (auto *sale = dynamic_cast<TSaleFrameAdapter *>(window.SaleFrame()))
        sale->Model().Env().ShowPriceTagForm = [host, &context, prompt] {
            ShowPriceTagList(*host, context, *prompt);
        };
}

} // namespace shell
