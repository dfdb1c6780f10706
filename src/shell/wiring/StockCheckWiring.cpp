/*
 * Builds the environments of values and callbacks that the item picker, the stock-check dialogs
 * and the back-office forms run on, and hooks them into the main window, the feature entries and
 * the sale frame. WireStockCheck makes one block of parts that the registered callbacks share, so
 * the flow, its dialogs and their services live as long as one of those callbacks does. Book and
 * branch are mostly copied when an environment is built, while the user, the rights and the online
 * state are asked through lambdas at the moment of use. The host, the context and the prompt are
 * held by reference or pointer and must outlive everything wired here.
 */
#include "shell/wiring/StockCheckWiring.h"

#include "checkout/api/CheckoutEntry.h"
#include "reports/shift/print/ShiftPrinting.h"

#include "config/PosConfig.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "devices/weighing/ReadScaleWeight.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/layout/TouchLayout.h"
#include "params/session/TillRuntime.h"
#include "platform/Beeper.h"
#include "sale/views/TouchItemPickerView.h"
#include "services/positem.h"
#include "params/items/RemoteStock.h"
#include "params/items/StockFigures.h"
#include "sale/SalePorts.h"
#include "sale/views/StockCheckViews.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "shell/AppContext.h"
#include "shell/FeatureEntry.h"
#include "shell/HostServices.h"
#include "shell/MainWindowModel.h"
#include "shell/SaleFrameAdapter.h"
#include "shell/StockCheckFlow.h"
#include "shell/SyncEngines.h"
#include "core/TDateTime.h"
#include "model/sync.h"
#include "params/categories/TopCategories.h"
#include "params/documents/PendingDocumentStore.h"
#include "params/session/CachedLists.h"
#include "params/session/Privileges.h"
#include "reports/documents/DocumentReports.h"
#include "sale/views/CheckOrderViews.h"
#include "shell/wiring/PriceTagScreensWiring.h"
#include "sale/backoffice/AssembleSplitModel.h"
#include "sale/views/AssembleSplitView.h"
#include "sale/views/SelectionChooserViews.h"

#include <memory>

namespace shell {

namespace {

// Built anew for each showing of the chooser, so the book and branch are those of the session at
// that moment. Both the back-office row and the storehouse-choice entry use it.
sale::TChangeStorehouseEnv ChangeStorehouseEnv(params::TSessionState &session, core::IPrompt &prompt)
{
    sale::TChangeStorehouseEnv env;
    env.BookCode = session.Book;
    env.BranchNum = session.Branch;
    env.Prompt = &prompt;
    return env;
}

} // namespace

// The book and the storehouse are copied into the callbacks, so an environment serves one opening
// of the picker: after a change of storehouse a new one must be built. The host is captured by
// reference and must outlive the result.
sale::TItemPickerEnv PickerEnv(THostServices &host, TAppContext &context, core::IPrompt &prompt)
{
    // The environment keeps only a pointer to the beeper, so it must live on after this function
    // returns; a plain local would leave that pointer dangling.
    static platform::ConsoleBeeper beeper;
    params::TSessionState &session = context.Session();
    sale::TItemPickerEnv env;
    env.Prompt = &prompt;
    env.Beeper = &beeper;
    env.BranchNum = session.Branch;
    const config::TTenantLists &lists = session.TenantLists();
    env.LazyItemLoad = lists.Contains(config::tenantlist::LazyItemLoad, session.Book);
    env.QueryButton = lists.Contains(config::tenantlist::PickerQueryButton, session.Book);
    // Without a loaded configuration the input mode keeps the environment's own default.
    if (const auto cfg = context.Config())
        env.InputMode = cfg->DBServer.ItemFilterType;
    if (const auto style = params::GetTouchFormStyle()) {
        env.JinPrice = style->UserJinPrice;
        // A width of zero or less counts as not set and leaves the picker's default tile width in
        // place.
        if (style->PosItemWidth > 0)
            env.TileWidth = style->PosItemWidth;
    }
    env.WeightUnit = params::TillRuntime().WeightUnitText();
    // This is the address of the session's own flag, not a copy: what the picker writes there is
    // seen by whoever else reads the session.
    env.OpenFlag = &session.ItemPickerOpen;
    const std::string book = session.Book;
    const int storehouse = host.GetStorehouseNum();
    // Each stock read makes its own client and drops it on return, so the callback can be called
    // long after this function has ended. The missing item and the last argument are passed as "no
    // filter given" rather than as zero.
    env.StockRows = [&host, book, storehouse] {
        auto biz = services::CoBizJsonRpcService::Create(host);
        return params::RemoteStock(*biz).FindStorehouseInventories(book, std::nullopt, storehouse, std::nullopt);
    };
    // Category and search reads go to the local database's item service, unlike the stock rows
    // above, which come from the server.
    env.CategoryItems = [book](const std::string &category) {
        return localdb::GetAppPOSItemService(false)->FindPosItemsByCategory(book, category);
    };
    // `exact` has three states. Without a value the search goes to FindPosItemsByVarAndType; with
    // one, true or false, it goes to FindPosItemsByEqVarAndType, which gets the value as its last
    // argument. So false is not the same as no value.
    env.SearchItems = [book](const std::string &mode, const std::string &text, std::optional<bool> exact) {
        auto items = localdb::GetAppPOSItemService(false);
        return exact ? items->FindPosItemsByEqVarAndType(book, mode, text, *exact)
                     : items->FindPosItemsByVarAndType(book, mode, text);
    };
    return env;
}

// Starts from the look's default sizes and replaces them only where the layout gives a positive
// number: with CategoryWidth 0 and CategoryHeigh 60 the width stays at its default and the height
// becomes 60. Without a layout the defaults stand throughout.
sale::TItemPickerLook PickerLook(TAppContext &context)
{
    sale::TItemPickerLook look;
    params::TSessionState &session = context.Session();
    look.SystemType = session.SystemType;
    look.ScreenWidth = session.Width;
    if (const auto style = params::GetTouchFormStyle()) {
        if (style->CategoryWidth > 0)
            look.CategoryWidth = style->CategoryWidth;
        if (style->CategoryHeigh > 0)
            look.CategoryHeight = style->CategoryHeigh;
        if (style->PosItemHeigh > 0)
            look.ItemHeight = style->PosItemHeigh;
        look.OrderDetailWidth = style->OrderDetailWidth;
    }
    // An unreadable POS configuration must not keep the picker from opening, so the error ends as
    // a warning and the scale type stays at its default.
    try {
        if (const auto pos = config::GetRetailPosConfig())
            look.ScaleSystemType = pos->SCalc.SystemType;
    } catch (const std::exception &e) {
        core::LogWarn(std::string("PosConfig.xml: ") + e.what());
    }
    return look;
}

namespace {

//! The item-by-item count of an order, on a business-server client of its own for the run.
void CountItemByItem(THostServices &host, TAppContext &context, core::IPrompt &prompt, model::TCheckOrder &order)
{
    params::TSessionState &session = context.Session();
    // The client is shared because the stock callback keeps its own copy, while the environment's
    // Biz is a bare pointer. This local holds the client until the form returns, which keeps that
    // pointer valid for the whole run.
    std::shared_ptr<services::IBizJsonRpcService> biz = services::CoBizJsonRpcService::Create(host);
    sale::TSingleCheckEnv env;
    env.BookCode = session.Book;
    env.BranchNum = session.Branch;
    env.Prompt = &prompt;
    env.Biz = biz.get();
    // Asked at each use, so a change of the active user during the count is seen.
    env.User = [&session] { return session.ActiveUser(); };
    env.LocalData = session.LocalData;
    // Reads the item's record from the server, then picks the figure for this line's matrix number
    // and lot. When there is no such figure the book stock counts as 0 in both the amount and the
    // assist amount.
    env.BookStock = [biz](const model::TCheckOrderDetail &line, int storehouse) {
        const auto record = params::RemoteStock(*biz).ReadItemInventory(storehouse, line.ItemNum);
        const auto abbr = params::GetItemInventoryAbbr(storehouse, line.ItemNum, line.CheckOrderDetailItemMatrixNum,
                                                       record.get(), line.CheckOrderDetailLotNumber);
        return abbr ? std::make_pair(abbr->Amount, abbr->AssistAmount) : std::make_pair(0.0, 0.0);
    };
    // A failed reading answers no value instead of 0, so the form can tell "no weight read" from a
    // scale that reports 0.
    env.ReadWeight = [](double price) -> std::optional<double> {
        double weight = 0;
        if (!devices::ReadScaleWeight(weight, false, price))
            return std::nullopt;
        return weight;
    };
    // Opens the picker from within the count, with an environment built for this one choice. Item
    // number 0 stands for "nothing picked".
    env.PickItem = [&host, &context, &prompt](const model::TCheckOrder &counted) {
        const auto item = sale::PickCheckOrderItem(PickerEnv(host, context, prompt), PickerLook(context), counted);
        return item ? item->ItemNum : 0;
    };
    sale::ShowSingleCheckOrderForm(std::move(env), order);
}

//! The sale screen's back-office rows built so far; the others show their not-built text.
class TBackOfficeScreens final : public sale::TBackOfficeDefaults
{
public:
    // The prompt is handed to the base class, whose m_prompt the methods below use. The session
    // belongs to the context, so the context must outlive this object.
    TBackOfficeScreens(THostServices &host, TAppContext &context, core::IPrompt &prompt)
        : TBackOfficeDefaults(prompt)
        , m_host(host)
        , m_context(context)
        , m_session(context.Session())
    {}

    bool SelectTerminalItems(model::TPosItemArray &items) override
    {
        // The environment and the look are built at each opening, so a changed layout or trade
        // storehouse takes effect the next time the picker is shown.
        return sale::SelectTerminalItems(PickerEnv(m_host, m_context, m_prompt), PickerLook(m_context), items);
    }

    bool ShowChangeStorehouseForm(int &storehouseNum) override
    {
        return sale::ShowChangeStorehouseForm(ChangeStorehouseEnv(m_session, m_prompt), storehouseNum);
    }

    void ShowInventoryQueryForm(int storehouseNum) override
    {
        // A std::function needs a copyable lambda, which a captured unique_ptr would prevent; as a
        // shared_ptr the client can be held by the callback itself and lives as long as the form's
        // environment.
        auto biz = std::shared_ptr<services::IBizJsonRpcService>(services::CoBizJsonRpcService::Create(m_host));
        sale::TStockQueryEnv env;
        env.Prompt = &m_prompt;
        env.ReadInventory = [biz](int storehouse, int item) {
            return params::RemoteStock(*biz).ReadRemoteItemInventory(storehouse, item);
        };
        sale::ShowInventoryQueryForm(std::move(env), storehouseNum);
    }

    bool ShowElementPriceAdjustment(model::TElementPriceAdjustment &order) override
    {
        return ShowElementPriceAdjustmentForm(m_host, m_context, m_prompt, order);
    }

    //! The checkout's other cash income or expense; without a checkout entry the row is not
    //! there yet.
    bool ShowOtherInOutForm() override
    {
        // The entry is asked for at each call and not remembered, since it can change. An unset
        // function and a null entry both lead to the default row's text.
        checkout::ICheckoutEntry *entry = CheckoutEntry ? CheckoutEntry() : nullptr;
        if (!entry)
            return TBackOfficeDefaults::ShowOtherInOutForm();
        return entry->ShowOtherInOutForm();
    }

    //! The sale screen's checkout entry of the moment.
    std::function<checkout::ICheckoutEntry *()> CheckoutEntry;

    //! The live statistics of the current shift, printed.
    bool ShowCurrentShift() override
    {
        reports::PrintCurrentShift();
        return true;
    }

    bool ShowAssembleSplitForm(model::TAssembleSplit &record) override
    {
        sale::TAssembleSplitEnv env;
        env.BookCode = m_session.Book;
        env.BranchNum = m_session.Branch;
        env.Prompt = &m_prompt;
        // The name is taken once, when the form opens, and is empty when nobody is logged in. The
        // rights below are asked of the session at each check instead.
        const std::shared_ptr<const model::TAppUser> user = m_session.ActiveUser();
        env.UserName = user ? user->AppUserName : std::string();
        env.HasPrivilege = [this](const std::string &module, const std::string &action) {
            return m_session.HasPrivilege(module, action);
        };
        env.SelectItem = [this](const std::vector<const model::TPosItem *> &items) {
            return sale::SelectPosItem(m_prompt, items);
        };
        // One client serves all lot choices of this form; the outer callback and the reader inside
        // it each hold a share of it.
        auto biz = std::shared_ptr<services::IBizJsonRpcService>(services::CoBizJsonRpcService::Create(m_host));
        const std::string book = m_session.Book;
        env.SelectLot = [biz, book](int storehouse, int item) {
            // The batch choice gets its two outside needs as functions: the first reads the
            // batches of a storehouse and item from the server, the second shows the picker over
            // them.
            return sale::SelectInventoryBatch(
                [biz, book](int s, int i) { return params::RemoteStock(*biz).FindStoreItemBatches(book, s, i); },
                [](sale::TBatchPickerModel &picker) { return sale::ShowBatchPickerView(picker); }, storehouse, item);
        };
        env.ReadScaleWeight = [](double price) -> std::optional<double> {
            double weight = 0;
            if (!devices::ReadScaleWeight(weight, false, price))
                return std::nullopt;
            return weight;
        };
        return sale::ShowAssembleSplitForm(std::move(env), record, [](sale::TAssembleSplitModel &model) {
            return sale::ShowAssembleSplitView(model);
        });
    }

private:
    THostServices &m_host;
    TAppContext &m_context;
    params::TSessionState &m_session;
};

//! The sale side's download of a command's sets over the registered engines.
class TSyncProcessOverEngines final : public sale::ISyncProcess
{
public:
    // Each call looks the engines up again, so engines registered after the wiring are found. The
    // login and the download that follows it must reach the same registered engines.
    bool RemoteLogin() override { return Engines().RemoteLogin(); }
    // The stock check takes its sets by command only, so the card step and EndSync are accepted
    // and do nothing. The engines are registered for others too, and their run is not ended from
    // here.
    void DownloadCardExceptions() override {}
    std::unique_ptr<model::TSynchBasic> DownloadByCommand(const std::string &command) override
    {
        return Engines().DownloadByCommand(command);
    }
    void EndSync() override {}

private:
    static ISyncEngines &Engines()
    {
        const std::shared_ptr<ISyncEngines> engines = SyncEngines();
        // Raising here gives the caller an error to show instead of a null engine to test for.
        if (!engines)
            throw core::Exception("同步引擎无法启动");
        return *engines;
    }
};

//! The stock-check screens at this till.
sale::TCheckOrderEnv CheckOrderEnv(THostServices &host,
                                   params::TSessionState &session,
                                   core::IPrompt &prompt,
                                   services::IBizJsonRpcService &biz,
                                   params::PendingDocumentStore &pending,
                                   sale::ISyncProcess &sync)
{
    // Called through the function given to the dialogs, so it runs when they ask for an
    // environment. The service, the pending store and the synchronisation go in as bare pointers;
    // the parts block in WireStockCheck owns them.
    sale::TCheckOrderEnv env;
    env.BookCode = session.Book;
    env.BranchNum = session.Branch;
    // Read once per environment, so a new trade storehouse shows in the next environment built.
    env.StorehouseNum = host.GetStorehouseNum();
    env.Prompt = &prompt;
    env.Biz = &biz;
    env.User = [&session] { return session.ActiveUser(); };
    env.Now = [&session] { return session.Now(); };
    env.Pending = &pending;
    env.BatchPickerView = [](sale::TBatchPickerModel &picker) { return sale::ShowBatchPickerView(picker); };
    // Without the cached lists the answer is false, the same as a tenant that has not switched the
    // new user centre on.
    env.NewUserCenter = [&session] { return session.Lists && session.Lists->GetEnableNewUserCenter(); };
    env.Online = [&session] { return session.IsOnline(); };
    env.UserCenterLogin = [&host, &session](const std::string &code, const std::string &password) {
        return services::rpc::CoCardRemoteRpcService::Create(host)->UserCenterLogin(
            session.Book, session.Branch, code, password);
    };
    // Checks the rights of the user handed in, who need not be the one logged in. Without a rights
    // object the answer is no.
    env.AppUserHasPrivilege = [&session](model::TAppUser &user, const std::string &resource, const std::string &action) {
        return session.Rights && session.Rights->AppUserHasPrivilege(user, resource, action);
    };
    env.CheckPrivilegeWithTip = [&session](const std::string &resource, const std::string &action) {
        return session.CheckPrivilegeWithTip(resource, action);
    };
    env.HasPrivilege = [&session](const std::string &resource, const std::string &action) {
        return session.HasPrivilege(resource, action);
    };
    env.LocalDataMode = [&session] { return session.IsLocalDataMode(); };
    env.Sync = &sync;
    env.PrintOrder = [](const model::TCheckOrder &order) { reports::PrintCheckOrder(&order); };
    env.DesignReport = [] { reports::DesignCheckOrderReport(nullptr); };
    return env;
}

} // namespace

// The sale frame must already stand in the window when this runs: its ports are set once at the
// end, and a window without that frame gets only the entries and the unlock.
void WireStockCheck(TMainWindowModel &window, THostServices *host, TAppContext &context, core::IPrompt *prompt)
{
    // This test lets the callbacks below use the host and the prompt without testing them again.
    if (!host || !prompt)
        return;
    params::TSessionState &session = context.Session();
    // The order of the members matters. They are destroyed from the last to the first, so the flow
    // goes before the dialogs it points to, and the dialogs go before the client, store and
    // synchronisation that their environments point to.
    struct TParts
    {
        std::unique_ptr<services::IBizJsonRpcService> Biz;
        std::unique_ptr<params::PendingDocumentStore> Pending;
        std::unique_ptr<TSyncProcessOverEngines> Sync;
        std::unique_ptr<TStockCheckDialogs> Dialogs;
        std::unique_ptr<TStockCheckFlow> Flow;
        std::unique_ptr<TBackOfficeScreens> BackOffice;
    };
    auto parts = std::make_shared<TParts>();
    // The clock is static so that it outlasts this function, as the pending store built with it
    // does.
    static const core::SystemClock clock;
    parts->Biz = services::CoBizJsonRpcService::Create(*host);
    parts->Pending = std::make_unique<params::PendingDocumentStore>(context.Paths(), clock);
    parts->Sync = std::make_unique<TSyncProcessOverEngines>();
    TStockCheckViews views;
    views.List = [](sale::TCheckOrderListModel &list) { return sale::ShowCheckOrderListView(list); };
    views.Apply = [](sale::TCheckOrderApplyModel &apply) { return sale::ShowCheckOrderApplyView(apply); };
    views.Entry = [](sale::TCheckOrderEntryModel &entry) { return sale::ShowCheckOrderEntryView(entry); };
    views.ItemCheck = [host, &context, prompt](model::TCheckOrder &order) {
        CountItemByItem(*host, context, *prompt, order);
    };
    // The dialogs are themselves part of the block, so their factory takes a bare pointer.
    // Capturing the shared_ptr would make the block own itself, and it would never be freed.
    TParts *own = parts.get();
    // The dialogs get a function instead of a finished environment, so book, branch and storehouse
    // are read when they ask. The parts it dereferences were made above.
    parts->Dialogs = std::make_unique<TStockCheckDialogs>(
        [host, &session, prompt, own] {
            return CheckOrderEnv(*host, session, *prompt, *own->Biz, *own->Pending, *own->Sync);
        },
        std::move(views));

    TStockCheckEnv env;
    env.Session = &session;
    env.Prompt = prompt;
    env.Window = &window;
    env.Dialogs = parts->Dialogs.get();
    // The flow gets a new client at each call, while the dialogs share the one kept in the parts.
    env.Biz = [host] { return services::CoBizJsonRpcService::Create(*host); };
    env.UserCenterLogin = [host, &session](const std::string &code, const std::string &password) {
        return services::rpc::CoCardRemoteRpcService::Create(*host)->UserCenterLogin(
            session.Book, session.Branch, code, password);
    };
    // Made after the dialogs, because its environment already carries their address.
    parts->Flow = std::make_unique<TStockCheckFlow>(std::move(env));

    // This callback and the unlock below hold the parts, which keeps the block alive after the
    // function returns. The answer is 1 however the run ended, short of an exception.
    RegisterFeatureEntry(feature::kStockCheck, [parts](const FeatureCall &) {
        parts->Flow->Run();
        return 1;
    });
    // The unlock uses the same flow object as the tile, so it works with the state that the run
    // left behind.
    window.Env().UnlockCheckOrder = [parts](const std::string &fid) { parts->Flow->Unlock(fid); };
    // The main window asks for another storehouse when the configured one is gone: the
    // chosen number, or 0 when the cashier cancels.
    RegisterFeatureEntry(feature::kStorehouseChoice, [&session, prompt](const FeatureCall &call) {
        // A copy of the call's argument: the form receives it as the starting number and writes
        // the choice into it.
        int storehouse = call.Argument;
        return sale::ShowChangeStorehouseForm(ChangeStorehouseEnv(session, *prompt), storehouse) ? storehouse : 0;
    });

    // The sale screen reads an order by its number and sends every count.
    if (auto *sale = dynamic_cast<TSaleFrameAdapter *>(window.SaleFrame())) {
        // The sale model keeps only a bare pointer to these rows; the parts own them, so they last
        // as long as the callbacks registered above.
        parts->BackOffice = std::make_unique<TBackOfficeScreens>(*host, context, *prompt);
        // Passed as a function, since the frame's checkout entry is looked up when the row is used
        // and may not be there yet.
        parts->BackOffice->CheckoutEntry = [sale] { return sale->CheckoutEntry(); };
        sale->Model().Env().BackOffice = parts->BackOffice.get();
        sale->Model().Env().BackOfficeRows.SetTradeStorehouse = [host](int storehouseNum) {
            // The whole set of terminal values is read, changed in one place and written back, so
            // the machine number, index and sequence keep their values.
            TTerminalValues values = host->TerminalValues();
            values.StorehouseNum = storehouseNum;
            host->SetTerminalValues(std::move(values));
        };
        // The book is read from the session at the time of the call, and the client lives for that
        // one read.
        sale->SetCheckOrderReader([host, &session](const std::string &fid) {
            return services::CoBizJsonRpcService::Create(*host)->ReadCheckOrder(session.Book, fid);
        });
        sale->Model().SynchCheckOrderDetailPort = [host, &session](const model::TCheckOrderDetail &detail) {
            return services::CoBizJsonRpcService::Create(*host)->SynchCheckOrderDetail(session.Book, detail);
        };
    }
}

} // namespace shell
