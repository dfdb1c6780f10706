/*
 * Joins the sale screen's model to the running till. EnsureModel builds the ports (prompt,
 * dialogs, remote look-ups, payments, synchronisation) into m_env, constructs the model from it,
 * and binds action names to model calls. Setters may come before or after that moment: they write
 * m_env and, once the model exists, its own Env() as well. Many callbacks read their member when
 * they are called, so the main window can hand in its functions late. The item-cache fill and the
 * preload of the screen's lists run on workers, and the fill has to end before the preload is
 * freed.
 */
#include "shell/SaleFrameAdapter.h"

#include "sale/online/OnlineOrderQueries.h"

#include "calc/promotions/OrderPromotions.h"
#include "checkout/api/CheckoutEntry.h"
#include "config/Config.h"
#include "config/PosConfig.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "devices/recognition/popup/TFrmShowAiItem.h"
#include "devices/weighing/ReadScaleWeight.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemLookup.h"
#include "params/retail/BranchMatrix.h"
#include "params/session/SessionState.h"
#include "platform/Beeper.h"
#include "platform/FreeHeap.h"
#include "params/retail/RemoteClients.h"
#include "reports/receipt/ReceiptPrinting.h"
#include "sale/BarcodeSearch.h"
#include "sale/CalcEntryPromotions.h"
#include "sale/coupons/MemberCouponOffer.h"
#include "sale/ReturnSettlement.h"
#include "sale/recognition/SaleRecognition.h"
#include "sale/views/ItemPickerViews.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/KivRetailRpcService.h"
#include "services/rpc/PlatformCouponRpc.h"
#include "services/rpc/RpcRows.h"
#include "services/upload/UploadJobs.h"
#include "shell/AppContext.h"
#include "shell/wiring/CouponWiring.h"
#include "shell/MainTimers.h"
#include "shell/lock/views/IdleCountdownView.h"
#include "shell/wiring/LabelScaleWiring.h"
#include "shell/wiring/PromotionWiring.h"
#include "shell/wiring/StockWiring.h"
#include "cards/deposit/CardDepositModel.h"
#include "config/ICCardConfig.h"
#include "params/members/MemberPoints.h"
#include "shell/SyncEngines.h"
#include "shell/wiring/MemberPointsWiring.h"
#include "shell/wiring/SyncWiring.h"
#include "params/documents/PendingDocumentStore.h"
#include "reports/documents/OrderReports.h"
#include "sale/innerorder/InnerOrderMode.h"
#include "sale/views/InnerOrderViews.h"
#include "ui/DialogContext.h"
#include "ui/KeysAhead.h"
#include "ui/QtPrompt.h"

#include "config/TenantLists.h"
#include "localdb/LocalService.h"
#include "localdb/ShopDBPool.h"
#include "localdb/SystemBookFBDao.h"
#include "params/layout/TouchLayout.h"
#include "platform/MachineIdentity.h"
#include "platform/SettingsFile.h"
#include "sale/views/MoreActionsViews.h"
#include "shell/ConstValue.h"
#include "shell/FeatureEntry.h"
#include "shell/ItemCacheFill.h"
#include "shell/SaleScreenPreload.h"
#include "shell/Versions.h"
#include <QApplication>
#include <QDesktopServices>
#include <QSystemTrayIcon>
#include <QUrl>

namespace shell {
namespace {

//! The sale screen's "其他": the more-actions panel over the frame's parts, made anew each time.
class TSaleMoreActions final : public sale::IMoreActions
{
public:
    explicit TSaleMoreActions(TSaleFrameAdapter &frame) : m_frame(frame) {}
    void ShowMoreActions() override
    {
        // The env is put together again at each opening, so the panel sees the session and
        // configuration as they are then.
        sale::ShowMoreActions(m_frame.MoreActionsEnv(), [](sale::MoreActionsModel &panel) {
            ui::DialogContext context;
            sale::RunMoreActionsPanel(panel, context, QApplication::activeWindow());
        });
    }

private:
    // Not owned: the frame holds this object in m_moreActions and so outlives it.
    TSaleFrameAdapter &m_frame;
};


//! The payment screens of the checkout over the till's checkout entry: the quick cash screen,
//! the payment screen, the online settlement, the card settlement with its medium choice, the
//! change window and the evaluation prompt.
class TEntryPaymentScreens final : public sale::IPaymentScreens
{
public:
    // The checkout entry is passed as a function and asked for at each call, so it may be set
    // after this object is made.
    TEntryPaymentScreens(core::IPrompt &prompt,
                         std::function<checkout::ICheckoutEntry *()> entry,
                         std::function<void()> clearPending)
        : m_prompt(prompt), m_entry(std::move(entry)), m_clearPending(std::move(clearPending))
    {}
    bool RecoverAbnormalOrder(model::TPosOrder &order, bool recheck) override
    {
        // without the checkout there is no payment that could have gone through unseen
        checkout::ICheckoutEntry *entry = m_entry ? m_entry() : nullptr;
        // m_entry is asked directly here and not through Entry, so a till without a checkout
        // answers false without showing a message.
        return entry && entry->RecoverAbnormalOrder(order, recheck, "", false);
    }
    void ClearPendingOnlinePayment() override
    {
        if (m_clearPending)
            m_clearPending();
    }
    bool ShowCouponItemInputForm() override
    {
        checkout::ICheckoutEntry *entry = Entry("ShowCouponItemInputForm");
        return entry && entry->ShowCouponItemInputForm();
    }
    bool ShowCashPayment(std::unique_ptr<model::TPosOrder> &order) override
    {
        checkout::ICheckoutEntry *entry = Entry("ShowCashPayment");
        return entry && entry->ShowCashPayment(order);
    }
    bool ShowTouchPayment(std::unique_ptr<model::TPosOrder> &order, const std::string &startTender) override
    {
        checkout::ICheckoutEntry *entry = Entry("ShowTouchPayment");
        return entry && entry->ShowTouchPayment(order, startTender);
    }
    void ShowChangeWindow(const model::TPosOrder &order) override
    {
        if (checkout::ICheckoutEntry *entry = Entry("ShowChangeWindow"))
            entry->ShowChangeWindow(order);
    }
    int PayOnlineWithTouchPayment(std::unique_ptr<model::TPosOrder> &order,
                                  int &step,
                                  const std::string &payType,
                                  const std::string &paymentCode,
                                  int fromSaleScreen) override
    {
        checkout::ICheckoutEntry *entry = Entry("PayOnlineWithTouchPayment");
        // Without an entry the answer is 2, and order and step stay as they came. Any non-zero
        // fromSaleScreen is passed on as true.
        return entry ? entry->PayOnlineWithTouchPayment(order, step, payType, paymentCode, fromSaleScreen != 0) : 2;
    }
    int AskOrderEvaluation(const std::string &text) override
    {
        checkout::ICheckoutEntry *entry = Entry("AskOrderEvaluation");
        // Without a checkout the question counts as cancelled, so the caller needs no case of its
        // own for it.
        return entry ? entry->AskOrderEvaluation(text) : checkout::EvaluationCancelled;
    }
    bool PayByCardWithTouchPayment(std::unique_ptr<model::TPosOrder> &order, const std::string &medium) override
    {
        checkout::ICheckoutEntry *entry = Entry("PayByCardWithTouchPayment");
        return entry && entry->PayByCardWithTouchPayment(order, medium);
    }
    std::optional<std::string> ChooseCardStorage() override
    {
        checkout::ICheckoutEntry *entry = Entry("ChooseCardStorage");
        return entry ? entry->ChooseCardStorage() : std::nullopt;
    }
    bool ShowFindPosHistory(std::unique_ptr<model::TPosOrder> &order, int &kind, std::string &orderNo) override
    {
        // Emptied before the entry is looked up, so the caller is not left with an earlier order
        // when there is no checkout or the search finds nothing.
        order.reset();
        checkout::ICheckoutEntry *entry = Entry("ShowFindPosHistory");
        return entry && entry->ShowFindPosHistory(order, kind, orderNo);
    }
    bool CanRefundToOriginal(const model::TPosOrder &sale, const model::TPosOrder &refund) override
    {
        checkout::ICheckoutEntry *entry = Entry("CanRefundToOriginal");
        return entry && entry->CanRefundToOriginal(sale, refund);
    }
    bool ShowRefund(const model::TPosOrder &sale,
                    model::TPosOrder &refund,
                    const model::TPosOrderDetailArray *couponLines,
                    bool returnCoupons) override
    {
        checkout::ICheckoutEntry *entry = Entry("ShowRefund");
        return entry && entry->ShowRefund(sale, refund, couponLines, returnCoupons);
    }

private:
    // Looks up the checkout for the methods above. A null return means that the message with the
    // method's name has already been shown, so the callers just give their negative answer.
    checkout::ICheckoutEntry *Entry(const char *name)
    {
        checkout::ICheckoutEntry *entry = m_entry ? m_entry() : nullptr;
        if (!entry)
            m_prompt.message(std::string(name) + sale::kNotBuiltText);
        return entry;
    }
    core::IPrompt &m_prompt;
    std::function<checkout::ICheckoutEntry *()> m_entry;
    std::function<void()> m_clearPending;
};

//! The checkout's refresh of the suspended-order count, onto the screen's own.
class TModelSuspendCount final : public sale::ISuspendCount
{
public:
    explicit TModelSuspendCount(std::function<sale::TSaleScreenModel *()> model) : m_model(std::move(model)) {}
    void RefreshSuspendCount() override
    {
        // The model is looked up at each refresh because EnsureModel makes this object first.
        // Until the model exists the refresh does nothing.
        if (sale::TSaleScreenModel *model = m_model())
            model->RefreshSuspendCount();
    }

private:
    std::function<sale::TSaleScreenModel *()> m_model;
};

} // namespace

// Keeps the context and builds nothing yet. The ports and the model are made at the first call
// that needs them, and settings handed in before then wait in m_env.
TSaleFrameAdapter::TSaleFrameAdapter(TAppContext &context) : m_context(&context) {}

// With a ready env the model is built at once from the caller's ports. No context is given, so the
// program's own ports are not made, and the env must bring what the model needs, the Prompt above
// all.
TSaleFrameAdapter::TSaleFrameAdapter(sale::TSaleEnv env) : m_env(std::move(env))
{
    m_env.Host = this;
    EnsureModel();
}

TSaleFrameAdapter::~TSaleFrameAdapter()
{
    // the fill's worker may still wait for the preload's
    m_fill.reset();
    // Withdraws the raw pointer that PreloadScreenLists registered, before the members are
    // destroyed and the preload with them.
    ForgetSaleScreenPreload(m_preload.get());
}

namespace {

//! The run's synchronisation for the sale screen: a job made over the run's engines when it
//! starts and let go when it ends or its reports stop, so that nothing of the run is held after
//! the run.
class TRunSaleSync final : public sale::ISyncProcess
{
public:
    void SetProgress(Progress progress) override
    {
        // Copied here and moved further down, so m_progress stays whole for a job that is made
        // later.
        m_progress = progress;
        // An empty progress is the sign that the reports have stopped, and the job is released
        // with them.
        if (!progress)
            m_job.reset();
        else if (m_job)
            m_job->SetProgress(std::move(progress));
    }
    bool RemoteLogin() override { return Job().RemoteLogin(); }
    void DownloadCardExceptions() override { Job().DownloadCardExceptions(); }
    std::unique_ptr<model::TSynchBasic> DownloadByCommand(const std::string &command) override
    {
        return Job().DownloadByCommand(command);
    }
    void EndSync() override
    {
        // Tests m_job and does not go through Job(), so ending a run that never began does not
        // make a job just to end it.
        if (m_job)
            m_job->EndSync();
        m_job.reset();
    }

private:
    // Makes the job on first use from the engines registered for the run. When none are
    // registered, or they are of another type, it raises, and the exception passes out of
    // RemoteLogin, DownloadCardExceptions or DownloadByCommand to their caller.
    sale::ISyncProcess &Job()
    {
        if (!m_job) {
            const auto engines = std::dynamic_pointer_cast<TSyncEnginesAdapter>(SyncEngines());
            if (!engines)
                throw core::Exception("同步引擎无法启动");
            m_job = MakeSaleSyncProcess(engines);
            // The progress may have been set before a job existed, so the stored one is handed
            // over now.
            m_job->SetProgress(m_progress);
        }
        return *m_job;
    }
    Progress m_progress;
    std::unique_ptr<sale::ISyncProcess> m_job;
};

//! The customer's rating of a settled sale goes up in the background through the run's uploads
//! (before they are registered only a warning is logged and the sale stands).
class TSaleEvaluationUpload final : public sale::IOrderEvaluationUpload
{
public:
    void StartOrderEvaluationUpload(const model::TPosOrder &order, int answer) override
    {
        services::upload::StartOrderEvaluationUpload(order, answer);
    }
};

} // namespace

// Builds the ports, the model and the action table once; later calls return at the first test. The
// order matters. m_env is filled before the model is constructed from it, and the parts that need
// a finished model (coupon offer, return settlement, recognition, inner orders, actions) come
// after. The objects made here are kept in members while the envs carry raw pointers to them, so
// replacing such a member means renewing the pointers too.
void TSaleFrameAdapter::EnsureModel()
{
    if (m_model)
        return;
    if (m_context) {
        // The program's ports, made once the application exists.
        m_env.Session = &m_context->Session();
        // A prompt handed in from outside takes precedence; a Qt prompt is made only when there is
        // none.
        if (!m_programPrompt)
            m_ownPrompt = std::make_unique<ui::QtPrompt>(ui::DialogContext{});
        m_env.Prompt = m_programPrompt ? m_programPrompt : m_ownPrompt.get();
        m_promotions = std::make_unique<sale::TCalcEntryPromotions>();
        m_env.Promotions = m_promotions.get();
        auto dialogs = std::make_unique<sale::TTouchSaleDialogs>(*m_env.Prompt);
        // Every sale-side dialog that weighs shows the dialog of the configured scale model.
        dialogs->SetWeighRun(WeighWithScaleModel);
        m_dialogs = std::move(dialogs);
        m_env.Dialogs = m_dialogs.get();
        m_remote = std::make_unique<sale::TSaleRemote>(
            *m_env.Prompt,
            [](const model::TPosItem &item, int storehouseNum) { return SyncItemStockFromServer(item, storehouseNum); },
            [this](const model::TPosItem &item) {
                // The session is read when the question is asked, so the book and branch are those
                // in force at that moment and not those of the model's making.
                params::ISessionState &session = *m_env.Session;
                return services::CoBizJsonRpcService::Create()->FindPosTransferReturnFlag(
                    session.BookCode(), session.BranchNum(), item.ItemNum);
            });
        m_env.Remote = m_remote.get();
        // The checkout's package kit lines read the package through the same server row; a
        // failure there is the checkout's to show.
        m_env.RemotePackage = [](const std::string &barcode) { return sale::ReadPackageItemRemote({}, barcode); };
        // Made before ConnectPromotionChoosers, which takes the pointers of the prompt, the
        // dialogs and the beeper.
        m_beeper = std::make_unique<platform::ConsoleBeeper>();
        m_env.Beeper = m_beeper.get();
        // The checkout's order-level promotions and the dialogs that answer their questions.
        ConnectPromotionChoosers(m_context->CalcSession(), *m_env.Prompt, m_dialogs.get(), m_beeper.get(),
                                 m_context->Config() && m_context->Config()->DBServer.EnableBarQuery);
        m_env.OrderPromotions = &ProgramOrderPromotions();
        m_env.OrderService = [] { return localdb::GetPOSOrderService(false); };
        m_env.ProgramFolder = m_context->Paths().ProgramDir().string();
        // "下传条码秤": the family and group the cashier chose, at the current branch.
        m_env.DownloadScalePlu = [](const std::string &family, int group) {
            return DownloadScalePluAtSale(family, group);
        };
        // These values are read once, as the model is made. Without a configuration the env keeps
        // the values it had.
        if (const auto cfg = m_context->Config()) {
            m_env.AlipayBCType = cfg->DBServer.AlipayBCType;
            m_env.EnableAI = cfg->DBServer.EnableAI;
            m_env.AIType = cfg->DBServer.AIType;
            m_env.AIShowType = cfg->DBServer.AIShowType;
            // True when the business server's target address contains the text ":8099". The same
            // answer goes to the touch dialogs, so that both sides agree.
            m_env.TrafficItemServer = cfg->ClientBizServer.TargetUrl.find(":8099") != std::string::npos;
            if (auto *touch = dynamic_cast<sale::TTouchSaleDialogs *>(m_dialogs.get()))
                touch->TrafficItemServer = m_env.TrafficItemServer;
        }
        // Hands out the configuration as it is at the call, in contrast to the values copied
        // above.
        m_env.RunningConfig = [this] { return m_context->Config(); };
        m_env.Host = this;
        m_clearPractice = [this] { m_context->Session().Practice = false; };
        m_picker = std::make_unique<sale::TTouchBarItemPicker>();
        m_env.BarItemPicker = m_picker.get();
        // The checkout's ports: the payment screens over the checkout entry, the order-level
        // promotions of the calculation, the platform-coupon rows and the broadcast commands.
        m_payments = std::make_unique<TEntryPaymentScreens>(
            *m_env.Prompt, [this] { return m_checkoutEntry ? m_checkoutEntry() : nullptr; },
            [this] {
                // Read when called, as m_checkoutEntry is above, so either may be handed in after
                // the model is made. An unset function is passed over.
                if (m_clearPendingPayment)
                    m_clearPendingPayment();
            });
        m_env.Payments = m_payments.get();
        m_evaluationUpload = std::make_unique<TSaleEvaluationUpload>();
        m_env.EvaluationUpload = m_evaluationUpload.get();
        // The branch matrix asks for the customer's evaluation afresh for each sale.
        m_env.RequireEvaluation = [] {
            // asked after the sale is settled: an unreadable matrix only skips the question
            try {
                const auto matrix = params::GetBranchMatrix();
                // A missing matrix also answers false, the same as one that does not ask for the
                // evaluation.
                return matrix && matrix->RequireEvaluation;
            } catch (const std::exception &e) {
                core::LogWarn(std::string("RequireEvaluation: ") + e.what());
                return false;
            }
        };
        m_couponTrace = TillCouponTrace();
        m_env.CouponTrace = m_couponTrace.get();
        m_env.PlatformCoupons = [] { return TillPlatformCoupons(); };
        m_env.BroadcastRunning = [] { return ItemBroadcastApplying(); };
        // The business server's rows of the returns of paid orders.
        m_env.ReturnLookups.FindOrderByPhone = [](const std::string &book, int branch, const std::string &phone,
                                                  core::TDateTime from, core::TDateTime to) {
            // This look-up and the three after it create their service at each call, so the env
            // holds no connection between two returns.
            return services::CoBizJsonRpcService::Create()->FindOrderByPhone(book, branch, phone, from, to);
        };
        m_env.ReturnLookups.FindOrderByExternalNoV2 = [](const std::string &book, int branch,
                                                         const std::string &externalNo, core::TDateTime from,
                                                         core::TDateTime to) {
            return services::CoBizJsonRpcService::Create()->FindOrderByExternalNoV2(book, branch, externalNo, from,
                                                                                    to);
        };
        m_env.ReturnLookups.CheckPosOrderByRefBillNo = [](const std::string &book, const std::string &orderNo) {
            return services::CoBizJsonRpcService::Create()->CheckPosOrderByRefBillNo(book, orderNo);
        };
        m_env.ReturnLookups.RemoteReadPosOrder = [](const std::string &book, const std::string &orderNo) {
            return services::rpc::CoKivRetailRpcService::Create()->ReadPosOrder(book, orderNo);
        };
        m_env.RunBroadcastCommands = [this] {
            // Looked up at the call, which lets SetRunBroadcastCommands come after the model.
            // Without a function the request passes without effect.
            if (m_runBroadcasts)
                m_runBroadcasts();
        };
        m_env.ShowUnreadMessages = [this] {
            if (m_showUnread)
                m_showUnread();
        };
        // The member entry: the till's card medium, the card points read in the background and
        // the card lists downloaded through the run's synchronisation.
        m_env.CardMediumType = [dir = m_context->Paths().ProgramDir()] {
            // The program folder was captured by value, so the question does not go back to the
            // context. Without an IC-card configuration the reader type falls back to "Mifare1".
            const auto icConfig = config::GetICCardConfig();
            return cards::GetCardMediumType(TillReadsIcCards(dir), icConfig ? icConfig->Reader.CardType : "Mifare1");
        };
        m_env.RefreshCardPoints = [this](int cardUserNum, int cardType) {
            // Static, so that the clock is still there while the refresh goes on in the background
            // after this function has returned.
            static const core::SystemClock clock;
            params::StartRemotePointRefresh(cardUserNum, cardType, MemberPointPorts(m_context->BackgroundJobs()), clock);
        };
        m_sync = std::make_unique<TRunSaleSync>();
        m_env.Sync = m_sync.get();
        // "锁屏": the lock screen the main window registered.
        m_env.LockScreen = [] { RunFeatureEntry(feature::kLockScreen); };
        // "商品盘点": the main window's stock-check flow, which starts the stock-take here.
        m_env.RunStockCheck = [] { RunFeatureEntry(feature::kStockCheck); };
        // A head office's saved grid layout goes to the central server for its branches.
        m_env.SaveBranchResource = [](const model::TBranchResource &resource) {
            services::CoRetailPosRpcService::Create()->SaveBranchResource(resource);
        };
        // Stock-take mode's checkout prints the counted lines through the receipt printer.
        if (!m_env.PrintStockTake)
            m_env.PrintStockTake = [](model::TPosOrder &order) { reports::PrintPosOrderReceipt(&order, false, false); };
        // What a large order freed goes back to the system when it ends.
        if (!m_env.ReturnFreeHeap)
            m_env.ReturnFreeHeap = [] { platform::ReturnFreeHeap(); };
        // A panel already in the env is kept. The same rule holds for PrintStockTake and
        // ReturnFreeHeap above and for ShowUserHelp below, which lets a caller put its own in
        // place before the model is made.
        if (!m_env.MoreActions) {
            m_moreActions = std::make_unique<TSaleMoreActions>(*this);
            m_env.MoreActions = m_moreActions.get();
        }
        if (!m_env.ShowUserHelp)
            m_env.ShowUserHelp = [this] {
                sale::UserHelpModel help(UserHelpEnv());
                sale::RunUserHelp(help, ui::DialogContext{}, QApplication::activeWindow());
            };
    }
    // Stands outside the context branch, so an env handed to the constructor gets this function
    // too. m_openDrawer is read at the press, and without one the press leaves a warning in the
    // log.
    if (!m_env.OpenCashDrawer)
        m_env.OpenCashDrawer = [this] {
            if (m_openDrawer)
                m_openDrawer();
            else
                core::LogWarn("打开钱箱：没有钱箱");
        };
    // Checkout, void and package print refresh the one caption of this screen.
    if (!m_env.SuspendCount) {
        // The function gives back m_model at the time of the refresh; the model itself is made a
        // few lines below.
        m_suspendCount = std::make_unique<TModelSuspendCount>([this] { return m_model.get(); });
        m_env.SuspendCount = m_suspendCount.get();
    }
    // What the model must find while it is constructed has to be in m_env before this line. Later
    // changes have to go to the model's Env() as well, as the setters below do.
    m_model = std::make_unique<sale::TSaleScreenModel>(m_env);
    // The member's coupons offered when checkout starts, unless the env brought its own offer.
    if (!m_env.CouponOffer) {
        // The offer takes the model by reference, so it can only be made now and is then handed
        // over through the model's Env(). The return settlement follows the same order.
        m_couponOffer = std::make_unique<sale::TMemberCouponOffer>(*m_model);
        m_model->Env().CouponOffer = m_couponOffer.get();
    }
    if (!m_env.ReturnSettlement) {
        m_returnSettlement = std::make_unique<sale::TReturnSettlement>(*m_model);
        m_model->Env().ReturnSettlement = m_returnSettlement.get();
    }
    m_model->IsOnlineOrderCode = sale::online::IsOnlineOrderCode;
    m_model->PickUpOnlineOrderPort = [this](const std::string &code) {
        // The back-office screens are looked up when a code arrives. Without them the code is not
        // acted on here.
        if (sale::IBackOfficeScreens *screens = m_model->Env().BackOffice)
            screens->OpenOnlineOrderByCode(code);
    };
    // SetDevicePorts may have been called before the model existed, when it could only fill m_env.
    // This call brings those ports into the model.
    ApplyRecognitionPorts();
    if (m_context)
        ConnectInnerOrders();
    // Dereferences the prompt, so an env handed in without a context has to carry one.
    m_actions = std::make_unique<sale::TSaleActionRunner>(*m_env.Prompt);
    BindActions();
    if (m_context) {
        if (const auto cfg = m_context->Config()) {
            // Copied once; a configuration loaded later does not reach these fields from here.
            m_model->OnlinePay = cfg->DBServer.OnlinePay;
            m_model->EnableBarQuery = cfg->DBServer.EnableBarQuery;
            m_model->ItemFilterType = cfg->DBServer.ItemFilterType;
            m_model->EnableVoiceInput = cfg->DBServer.EnableVoiceInput;
            m_model->EnableKitItemQuery = cfg->DBServer.EnableKitItemQuery;
        }
        m_model->FindClientPort = [this](const std::string &code) -> std::unique_ptr<model::TPosClient> {
            // The service is made at the first client search and kept for the next ones.
            if (!m_biz)
                m_biz = services::CoBizJsonRpcService::Create();
            params::ISessionState &session = *m_env.Session;
            return params::FindPosClientByBarcodeRemote(*m_biz, *m_env.Prompt, session.BookCode(),
                                                        session.BranchNum(), code);
        };
    }
}

// Fills the table from action names to model calls; it needs both m_model and m_actions. The names
// are the keys that RunAction and the more-actions panel pass to Run, and that the Enabled test
// looks for, so a spelling changed here has to change wherever that name is used. The functions
// capture this frame and reach the model through m_model when they run.
void TSaleFrameAdapter::BindActions()
{
    m_actions->Bind("actExit", [this] { m_model->ExitScreen(); });
    m_actions->Bind("actOk", [this] { m_model->ActOk(); });
    m_actions->Bind("actFindClientByBarcode", [this] { m_model->ActFindClientByBarcode(); });
    m_actions->Bind("actNewItemByPLU", [this] { m_model->ActNewItemByPLU(); });
    m_actions->Bind("actFindWeightItem", [this] { m_model->ActFindWeightItem(); });
    m_actions->Bind("actFindByPackageItem", [this] { m_model->ActFindByPackageItem(); });
    m_actions->Bind("actPresentOrderDetail", [this] { m_model->ActPresentOrderDetail(); });
    m_actions->Bind("actReturnOrderDetail", [this] { m_model->ActReturnOrderDetail(); });
    m_actions->Bind("actQueryPaidOrder", [this] { m_model->ActQueryPaidOrder(); });
    m_actions->Bind("actClientOrder", [this] { m_model->ActClientOrder(); });
    m_actions->Bind("actRemoveOrderDetail", [this] { m_model->ActRemoveOrderDetail(); });
    m_actions->Bind("actChangeAmount", [this] { m_model->ActChangeAmount(); });
    m_actions->Bind("actModifyPrice", [this] { m_model->ActModifyPrice(); });
    m_actions->Bind("actAmountAdd", [this] { m_model->ActAmountAdd(); });
    // The scale is read from the model's env at the press, so one set later by SetScale is found.
    // Without a scale the tare does nothing, and the same goes for the zero below.
    m_actions->Bind("actTare", [this] {
        if (m_model->Env().Scale)
            m_model->Env().Scale->Tare();
    });
    m_actions->Bind("actClearCalc", [this] {
        if (m_model->Env().Scale)
            m_model->Env().Scale->Zero();
    });
    m_model->RunAction = [this](const std::string &name) {
        // a key's action: the keys typed while it opens its window go to that window
        const ui::TOpeningWindow opening;
        // The guard above needs its name: it lives until Run has returned, while an unnamed
        // temporary would be gone before the action started.
        return m_actions->Run(name);
    };
    m_actions->Bind("actPayment", [this] { m_model->Checkout(0); });
    m_actions->Bind("actSuspend", [this] { m_model->ActSuspend(); });
    m_actions->Bind("actVoidOrder", [this] { m_model->ActVoidOrder(); });
    m_actions->Bind("actOpenDrawer", [this] { m_model->ActOpenDrawer(); });
    m_actions->Bind("actUnPayment", [this] { m_model->ActUnPayment(); });
    m_actions->Bind("actSelectClient", [this] { m_model->ActSelectClient(); });
    m_actions->Bind("actSelectSaleman", [this] { m_model->ActSelectSaleman(); });
    m_actions->Bind("actCashPayment", [this] { m_model->CashPaymentAction(); });
    m_actions->Bind("actCardPayment", [this] { m_model->CardPaymentAction(); });
    m_actions->Bind("actOtherAction", [this] { m_model->OtherAction(); });
    m_actions->Bind("actAiPositem", [this] { m_model->Recognition().actAiPositemExecute(); });
    m_actions->Bind("actAiContact", [this] { m_model->Recognition().actAiContactExecute(); });
    m_actions->Bind("actNewAiItem", [this] { m_model->Recognition().actNewAiItemExecute(); });
    m_actions->Bind("actShowAiItem", [this] { m_model->Recognition().actShowAiItemExecute(); });
    m_actions->Bind("actLabelPrint", [this] { m_model->ActLabelPrint(); });
    m_actions->Bind("actDownPlu", [this] { m_model->ActDownPlu(); });
    m_actions->Bind("actPriceTag", [this] { m_model->ActPriceTag(); });
    m_actions->Bind("actCardMgt", [this] { m_model->ActCardMgt(); });
    // The names count from 1 and the columns from 0: "actFindPosItem1" calls column 0 and
    // "actFindPosItem4" column 3. column is captured by value because each function runs long
    // after the loop has ended.
    for (int column = 0; column < 4; ++column)
        m_actions->Bind("actFindPosItem" + std::to_string(column + 1),
                        [this, column] { m_model->Recognition().actFindPosItemExecute(column); });
    m_actions->Bind("actOrderDetailPreview", [this] { m_model->ActOrderDetailPreview(); });
    m_actions->Bind("actOrderDetailNext", [this] { m_model->ActOrderDetailNext(); });
    m_actions->Bind("actOrderMemo", [this] { m_model->ActOrderMemo(); });
    m_actions->Bind("actOrderDetailMemo", [this] { m_model->ActOrderDetailMemo(); });
    m_actions->Bind("actEditAssistAmount", [this] { m_model->ActEditAssistAmount(); });
    m_actions->Bind("actClientItemHistory", [this] { m_model->ActClientItemHistory(); });
    m_actions->Bind("actCalc", [this] { m_model->ActCalc(); });
    m_actions->Bind("actInnerOrder", [this] { m_model->InnerOrder().actInnerOrderExecute(); });
    m_actions->Bind("actOrderExit", [this] { m_model->InnerOrder().actOrderExitExecute(); });
    m_actions->Bind("actOrderInfo", [this] { m_model->InnerOrder().actOrderInfoExecute(); });
    m_actions->Bind("actOrderImage", [this] { m_model->InnerOrder().actOrderImageExecute(); });
    m_actions->Bind("actOrderSave", [this] { m_model->InnerOrder().actOrderSaveExecute(); });
    m_actions->Bind("actExchangeCardConsume", [this] { m_model->ActExchangeCardConsume(); });
    m_actions->Bind("actBuyExchangeCard", [this] { m_model->ActBuyExchangeCard(); });
    m_actions->Bind("actCoupon", [this] { m_model->ActCoupon(); });
    m_actions->Bind("actFindTicketByCard", [this] { m_model->ActFindTicketByCard(); });
    m_actions->Bind("actOnLineTicket", [this] { m_model->ActOnLineTicket(); });
    m_actions->Bind("actFindTicketByBar", [this] { m_model->ActFindTicketByBar(); });
    m_actions->Bind("actVipCardUserInput", [this] { m_model->ActVipCardUserInput(); });
    m_actions->Bind("actSelectIcUser", [this] { m_model->ActSelectIcUser(); });
    m_actions->Bind("actVipCardUserDeliver", [this] { m_model->ActVipCardUserDeliver(); });
    m_actions->Bind("actVipCardUserRelate", [this] { m_model->ActVipCardUserRelate(); });
    m_actions->Bind("actVipCustomerUpgrade", [this] { m_model->ActVipCustomerUpgrade(); });
    m_actions->Bind("actVipCardUserBind", [this] { m_model->ActVipCardUserBind(); });
    // name is captured by value, since the loop's reference is gone when the action runs. Each
    // function passes its own action name on to RunCardAction.
    for (const std::string &name : sale::CardActionNames())
        m_actions->Bind(name, [this, name] { m_model->RunCardAction(name); });
    m_actions->Bind("actFindChangeDiscount", [this] { m_model->ActFindChangeDiscount(); });
    m_actions->Bind("actFindGtin", [this] { m_model->ActFindGtin(); });
    m_actions->Bind("actPolicyBarcode", [this] { m_model->ActPolicyBarcode(); });
    m_actions->Bind("actFindBqWeight", [this] { m_model->ActFindBqWeight(); });
    m_actions->Bind("actFindDiscountCode", [this] { m_model->ActFindDiscountCode(); });
    m_actions->Bind("actItemCoupon", [this] { m_model->ActItemCoupon(); });
    m_actions->Bind("actCustomizePackage", [this] { m_model->ActCustomizePackage(); });
    m_actions->Bind("actCanclePolicy", [this] { m_model->ActCanclePolicy(); });
    m_actions->Bind("actUsedPolicy", [this] { m_model->ActUsedPolicy(); });
    m_actions->Bind("actPosExchange", [this] { m_model->ActPosExchange(); });
    m_actions->Bind("actSetRefOrderNo", [this] { m_model->ActSetRefOrderNo(); });
    m_actions->Bind("actQueryItem", [this] { m_model->ActQueryItem(); });
    m_actions->Bind("actChangeStorehouse", [this] { m_model->ActChangeStorehouse(); });
    m_actions->Bind("actOtherInout", [this] { m_model->ActOtherInout(); });
    m_actions->Bind("actFindInventory", [this] { m_model->ActFindInventory(); });
    m_actions->Bind("actLockScreen", [this] { m_model->ActLockScreen(); });
    m_actions->Bind("actAssembleSplit", [this] { m_model->ActAssembleSplit(); });
    m_actions->Bind("actShiftCollect", [this] { m_model->ActShiftCollect(); });
    m_actions->Bind("actPriceAdjustment", [this] { m_model->ActPriceAdjustment(); });
    m_actions->Bind("actSetMachineItem", [this] { m_model->ActSetMachineItem(); });
    m_actions->Bind("actOnlineOrder", [this] { m_model->ActOnlineOrder(); });
    m_actions->Bind("actAlipayPeyment", [this] { m_model->ActAlipayPeyment(); });
    m_actions->Bind("actZCodePayment", [this] { m_model->ActZCodePayment(); });
    m_actions->Bind("actCheckOrder", [this] { m_model->ActCheckOrder(); });
    m_actions->Bind("actShortcut", [this] { m_model->ActShortcut(); });
    m_actions->Bind("actInitCalcGrid", [this] { m_model->ActInitCalcGrid(); });
    m_actions->Bind("actInitDetailGrid", [this] { m_model->ActInitDetailGrid(); });
    m_actions->Bind("actChangeEnglish", [this] { m_model->ActChangeEnglish(); });
    // Asked against the view's present set, so an action is open unless its name stands in
    // DisabledActions at that moment.
    m_actions->Enabled = [this](const std::string &name) { return m_model->View().DisabledActions.count(name) == 0; };
}

void TSaleFrameAdapter::SetReverseSettlement(std::unique_ptr<sale::IReverseChannels> channels,
                                             sale::TReversePorts ports)
{
    // The channels held before are freed by this assignment, so the raw pointers in m_env and in
    // the model have to be renewed before anything uses them.
    m_reverse = std::move(channels);
    m_env.Reverse = m_reverse.get();
    // Copied here because the model takes ports by move below. With the order turned round, m_env
    // would keep a moved-from value.
    m_env.ReversePorts = ports;
    if (m_model) {
        m_model->Env().Reverse = m_reverse.get();
        m_model->Env().ReversePorts = std::move(ports);
    }
}

void TSaleFrameAdapter::SetRunBroadcastCommands(std::function<void()> run)
{
    m_runBroadcasts = std::move(run);
}

// Makes the model on first use. A method that goes through here may therefore set off the whole of
// EnsureModel, while one that tests m_model does not.
sale::TSaleScreenModel &TSaleFrameAdapter::Model()
{
    EnsureModel();
    return *m_model;
}

sale::TSaleActionRunner &TSaleFrameAdapter::Actions()
{
    EnsureModel();
    return *m_actions;
}

void TSaleFrameAdapter::InitFrame()
{
    ISaleFrame::InitFrame();
    // the screen is painted once, when the opening is done
    const sale::TSaleScreenModel::TViewBatch batch(Model());
    Model().InitFrame();
    // The tiles behind the screen, before it is first shown.
    try {
        // Categories are filled only after a successful load. A failure in either is logged and
        // the opening goes on without complete tiles.
        Model().LoadItemsAndCategories();
        Model().FillCategoryGrid();
    } catch (const std::exception &e) {
        core::LogWarn(std::string("tiles: ") + e.what());
    }
}

void TSaleFrameAdapter::EnterFrame()
{
    // Holds the view changes of the enter step together, the ones made by m_onEnter included,
    // until the batch ends or the model shows them earlier.
    const sale::TSaleScreenModel::TViewBatch batch(Model());
    if (m_onEnter)
        m_onEnter();
    // the screen is painted as soon as what it shows is set: the cashier sees it while the rest
    // of the enter step is read
    Model().EnterFrame(m_showNow);
}

void TSaleFrameAdapter::SetUpFrame(const model::TPosMachine &machine)
{
    Model().SetPosMachine(machine);
    m_setUp = true;
}

void TSaleFrameAdapter::LoadDocument(const std::string &orderFid, const std::string &modeText)
{
    // Has to come first: with a context, m_env.Prompt is set in there, and the messages below use
    // it.
    EnsureModel();
    if (!m_readCheckOrder) {
        core::LogInfo("LoadDocument" + std::string(sale::kNotBuiltText) + orderFid + " " + modeText);
        m_env.Prompt->message(std::string("LoadDocument") + sale::kNotBuiltText);
        return;
    }
    std::unique_ptr<model::TCheckOrder> order;
    // A document that cannot be read ends here with a message, before LoadCheckOrder has touched
    // the order on the screen.
    try {
        order = m_readCheckOrder(orderFid);
    } catch (const std::exception &e) {
        m_env.Prompt->message(core::Format("盘点单加载错误[%s]!", std::string(e.what())));
        return;
    }
    LoadCheckOrder(std::move(order), modeText);
}

void TSaleFrameAdapter::OnPaymentBoxScan(const std::string &code, const std::string &barCode,
                                         const std::string &alipayUid, bool typedByBox)
{
    // Input marked typedByBox is not passed on. A result that comes before the model exists is
    // dropped too, since a scan is no reason to build the screen.
    if (!m_model || typedByBox)
        return;
    m_model->OnPaymentBoxFaceResult(code, barCode, alipayUid);
}

void TSaleFrameAdapter::LoadCheckOrder(std::unique_ptr<model::TCheckOrder> order, const std::string &modeText)
{
    Model().LoadCheckOrder(std::move(order), modeText);
    // Asked after the load, because the model is given the mode text there. Stock-take mode
    // follows only when the model then reports a stock check.
    if (Model().StockCheckMode)
        Model().SetStockTakeMode(true);
}

void TSaleFrameAdapter::SetPoleDisplay(std::unique_ptr<sale::IPoleDisplay> pole)
{
    // Frees the earlier display, so both env pointers are renewed at once below. A null pole
    // leaves them null, which takes the display away.
    m_pole = std::move(pole);
    m_env.Pole = m_pole.get();
    if (m_model)
        m_model->Env().Pole = m_env.Pole;
}

void TSaleFrameAdapter::SetScale(sale::IScale *scale)
{
    if (m_model) {
        // The old scale is released from the model before the new one is given it, so that two
        // scales do not report to one screen. The old scale must still be alive at this call.
        if (m_env.Scale)
            m_env.Scale->SetHost(nullptr);
        m_model->Env().Scale = scale;
        if (scale)
            scale->SetHost(m_model.get());
    }
    // Written last, because the branch above still needs the old pointer to release its host.
    // Before the model exists this is the only thing done.
    m_env.Scale = scale;
}

void TSaleFrameAdapter::SetShowPosCardQueryForm(std::function<void()> show)
{
    // Copied first and moved into the model afterwards, since a moved-from function may be empty.
    // The two card forms below are set the same way.
    m_env.ShowPosCardQueryForm = show;
    if (m_model)
        m_model->Env().ShowPosCardQueryForm = std::move(show);
}

void TSaleFrameAdapter::SetShowCardUnpayForm(std::function<void()> show)
{
    m_env.ShowCardUnpayForm = show;
    if (m_model)
        m_model->Env().ShowCardUnpayForm = std::move(show);
}

void TSaleFrameAdapter::SetShowCardInitForm(std::function<void()> show)
{
    m_env.ShowCardInitForm = show;
    if (m_model)
        m_model->Env().ShowCardInitForm = std::move(show);
}

void TSaleFrameAdapter::SetSpeech(sale::ISpeech *speech)
{
    // A plain pointer that this frame does not own: the caller keeps the object alive for as long
    // as it is set here. The same holds for the voice prompt.
    m_env.Speech = speech;
    if (m_model)
        m_model->Env().Speech = speech;
}

void TSaleFrameAdapter::SetVoicePrompt(platform::IVoicePrompt *voice)
{
    m_env.VoicePrompt = voice;
    if (m_model)
        m_model->Env().VoicePrompt = voice;
}

// Takes over the whole bundle of device ports and points m_env at its members. Before the model
// exists the values wait in m_env for EnsureModel. Afterwards the customer screen, payment box and
// label printer are copied to the model here, and the recognition ports by ApplyRecognitionPorts.
void TSaleFrameAdapter::SetDevicePorts(TSaleDevicePorts ports)
{
    m_devicePorts = std::move(ports);
    m_env.CustomerScreen = m_devicePorts.CustomerScreen.get();
    m_env.CustomerScreenOps = m_devicePorts.CustomerScreenOps;
    m_env.PaymentBox = m_devicePorts.PaymentBox.get();
    m_env.LabelPrinter = m_devicePorts.LabelPrinter.get();
    m_env.RecognitionServices = m_devicePorts.RecognitionServices.get();
    m_env.AiPopup = m_devicePorts.AiPopup.get();
    m_env.WmAce = m_devicePorts.WmAce;
    m_env.SnackDetect = m_devicePorts.SnackDetect;
    m_env.Ui = m_devicePorts.Ui;
    m_env.AiSettings = m_devicePorts.AiSettings;
    m_env.ShowAiItemCaptureForm = m_devicePorts.ShowAiItemCaptureForm;
    m_aiPopupView.reset();
    // The cast answers null without a QApplication, so a run without widgets gets no popup view.
    // The view is bound to this one AiPopup by reference, and a new bundle therefore needs a new
    // view.
    if (m_devicePorts.AiPopup && qobject_cast<QApplication *>(QCoreApplication::instance()))
        m_aiPopupView = std::make_unique<devices::recognition::TFrmShowAiItem>(*m_devicePorts.AiPopup);
    if (m_model) {
        sale::TSaleEnv &env = m_model->Env();
        env.CustomerScreen = m_env.CustomerScreen;
        env.CustomerScreenOps = m_env.CustomerScreenOps;
        env.PaymentBox = m_env.PaymentBox;
        env.LabelPrinter = m_env.LabelPrinter;
        ApplyRecognitionPorts();
    }
}

// Copies the recognition ports from m_env into the model's env and hooks the popup and the
// recognition together. It needs m_model, so its callers make sure of it first. It can run more
// than once, after the model is made and after each change of device ports.
void TSaleFrameAdapter::ApplyRecognitionPorts()
{
    sale::TSaleEnv &env = m_model->Env();
    env.RecognitionServices = m_env.RecognitionServices;
    env.AiPopup = m_env.AiPopup;
    env.WmAce = m_env.WmAce;
    env.SnackDetect = m_env.SnackDetect;
    env.Ui = m_env.Ui;
    env.AiSettings = m_env.AiSettings;
    env.ShowAiItemCaptureForm = m_env.ShowAiItemCaptureForm;
    sale::TSaleRecognition &recognition = m_model->Recognition();
    // Comes after the copies above, because the recognition takes its ports from this env.
    recognition.TakePorts(env);
    if (m_devicePorts.AiPopup)
        m_devicePorts.AiPopup->SetHost(&recognition);
    // Made once, when AI is enabled, and kept on later calls, as it points to the model's own
    // recognition object, which does not change with the ports.
    if (env.EnableAI && !m_aiFrame)
        m_aiFrame = std::make_unique<devices::recognition::TFmeShowAiItem>(&recognition);
}

// A recognition that cannot start is logged, and the exception does not reach the caller.
void TSaleFrameAdapter::StartRecognition()
{
    try {
        Model().Recognition().InitAlipayAi();
    } catch (const std::exception &e) {
        core::LogError(std::string("InitAlipayAi: ") + e.what());
    }
}

// Brings changed items into the cached lists by one of three roads. Without a fill object the
// model refreshes directly. With one, a call that carries no item list starts a full refresh, and
// a call with a list merges just those items. Exceptions end in a warning, so a failed refresh
// does not break off the caller's work.
void TSaleFrameAdapter::RefreshItemCache(const model::TSynchBasic *set)
{
    try {
        // Once the fill's road is laid, a refresh takes it: prepared off the screen thread from
        // the cached lists and swapped in whole, the cached ones serving until then (the fill's
        // end shows the new lists).
        if (m_fill) {
            // A null set and a set without an item list both give null here, and both lead to the
            // full refresh.
            const model::TPosItemArray *changed = set ? set->PeekPosItemList() : nullptr;
            if (!changed) {
                m_fill->Refresh();
                return;
            }
            // The set is the caller's: what the pass needs of it is copied (a broadcast's few).
            std::unique_ptr<model::TStoreMatrixArray> rows;
            const auto branch = params::CurrentBranch();
            const model::TStoreMatrixArray *matrices = set->PeekStoreMatrixs();
            // The store rows are copied only when the branch has matrix prices switched on and the
            // set really holds some; otherwise rows stays null and the merge gets the items alone.
            if (branch && branch->BranchMatrixPriceActived && matrices && matrices->Count() > 0)
                rows = model::CloneOf(*matrices);
            m_fill->Merge(model::CloneOf(*changed), std::move(rows));
            return;
        }
        Model().RefreshItemCache(set);
    } catch (const std::exception &e) {
        core::LogWarn(std::string("item cache: ") + e.what());
    }
}

void TSaleFrameAdapter::UseItemCache()
{
    try {
        Model().UseItemCache();
    } catch (const std::exception &e) {
        core::LogWarn(std::string("item cache: ") + e.what());
    }
}

void TSaleFrameAdapter::ReadAhead()
{
    // Goes through Model(), so the model and its ports are built as well if the screen has not
    // been opened yet.
    Model().RefreshSuspendCount();
}

// Starts the fill of the item cache. The object is made once with two callbacks, one that shows
// the lists when they are in and one that gives out the work of building the tiles, and later
// calls start the same object again. Exceptions are logged and go no further.
void TSaleFrameAdapter::FillItemCache()
{
    try {
        if (!m_fill)
            m_fill = std::make_unique<TItemCacheFill>(
                localdb::PoolOrDefault(nullptr),
                [this] {
                    // the lists are in: the screen, when it was made, shows them
                    if (m_model)
                        UseItemCache();
                },
                [this]() -> std::function<std::function<void()>()> {
                    // its tiles built off the screen thread; with no list cached (the fill failed)
                    // the screen reads as it always did
                    auto items = params::PeekCacheFilterPosItems();
                    // A null return tells the fill that there are no tiles to build.
                    if (!items)
                        return nullptr;
                    // a screen not yet opened is made now, so that it opens on the tiles built
                    // here instead of sorting the catalogue on this thread as it opens
                    EnsureModel();
                    // The list found above is moved into the work, which therefore does not look
                    // up the cache again. The work is a function that gives back a second
                    // function, so the building and what follows it are separate steps.
                    return m_model->ItemsShowing(std::move(items));
                });
        // after the sale screen's own lists (those it reads once shown wait for an opening
        // under way): a tile pressed as the login ends has the processor for its opening
        m_fill->StartAfter([preload = m_preload.get()] {
            // The raw pointer holds because EndItemCacheFill and the destructor both end the fill
            // before the preload goes. It is null when PreloadScreenLists has not run, and the
            // fill then has nothing to wait for.
            if (preload)
                preload->WaitUntilRead();
        });
        // Comes after StartAfter, so that the wait is in place when the worker begins.
        m_fill->Start();
    } catch (const std::exception &e) {
        core::LogWarn(std::string("item cache: ") + e.what());
    }
}

void TSaleFrameAdapter::PreloadScreenLists()
{
    try {
        // Made and registered once. The registration holds a raw pointer, which EndItemCacheFill
        // and the destructor withdraw again.
        if (!m_preload) {
            m_preload = std::make_unique<TSaleScreenPreload>(localdb::PoolOrDefault(nullptr));
            RegisterSaleScreenPreload(m_preload.get());
        }
        // a worker started as the main window showed reads on
        m_preload->StartUnlessReading();
    } catch (const std::exception &e) {
        core::LogWarn(std::string("sale screen lists: ") + e.what());
    }
}

void TSaleFrameAdapter::EndItemCacheFill()
{
    // Keeps the destructor's order: the fill first, since its worker may be waiting on the
    // preload, then the registration, then the preload itself. Afterwards RefreshItemCache takes
    // the direct road until FillItemCache makes a new fill.
    m_fill.reset();
    ForgetSaleScreenPreload(m_preload.get());
    m_preload.reset();
}

void TSaleFrameAdapter::FinishItemCacheFill()
{
    // Blocks the calling thread in the fill's Wait; without a fill it returns at once.
    if (m_fill)
        m_fill->Wait();
}

bool TSaleFrameAdapter::CheckoutRunning() const
{
    // Without a session there can be no checkout, so the answer is false.
    return m_env.Session && m_env.Session->Memos().SaleFlags.CheckoutRunning.load();
}

// Answers true while the item fill is running, while a checkout is running, or when the current
// order has at least one line. An order with 0 lines does not count. It tests m_model directly, so
// asking does not build the screen.
bool TSaleFrameAdapter::SaleUnderWay() const
{
    if ((m_fill && m_fill->Running()) || CheckoutRunning())
        return true;
    const model::TPosOrder *order = m_model ? m_model->PeekCurrentOrder() : nullptr;
    const model::TPosOrderDetailArray *lines = order ? order->PeekPosOrderDetailArray() : nullptr;
    return lines && lines->Count() > 0;
}

void TSaleFrameAdapter::EnterLossReportMode()
{
    // The button layout is applied first and the inner-order mode entered afterwards, so the mode
    // works on the buttons already in place.
    Model().ApplyButtonLayout();
    Model().InnerOrder().EnterInnerOrderMode();
}

void TSaleFrameAdapter::RunReturnTile()
{
    if (m_runReturnTile)
        m_runReturnTile();
    else
        core::LogWarn("RunReturnTile: 没有主窗口");
}

// Gives the inner-order mode its document store, its service, and the printing and dialog
// functions. It uses both m_context and m_model, so EnsureModel calls it after the model is made
// and only with a context.
void TSaleFrameAdapter::ConnectInnerOrders()
{
    // Static, because the document store is handed this clock and goes on living after the
    // function returns.
    static const core::SystemClock clock;
    m_pendingDocuments = std::make_unique<params::PendingDocumentStore>(m_context->Paths(), clock);
    sale::TInnerOrderEnv &env = m_model->InnerOrder().Env();
    env.Biz = [] { return std::shared_ptr<services::IBizJsonRpcService>(services::CoBizJsonRpcService::Create()); };
    env.Pending = m_pendingDocuments.get();
    // A requisition built while the items are being replaced could carry half-updated items.
    env.BroadcastRunning = [] { return ItemBroadcastApplying(); };
    env.PrintTransferOut = [](const model::TTransferOutOrder &order) {
        // The receipt printer's setting; the template found first is kept for the next print.
        static std::unique_ptr<model::TReport> kept;
        // Stays empty without a retail POS configuration, and the print is then called with an
        // empty printer name.
        std::string printer;
        if (const auto pos = config::GetRetailPosConfig())
            printer = pos->Printer.WinName;
        reports::PrintTransferOutOrder(order, kept, printer, 1);
    };
    env.ShowInfo = [this](sale::TInnerOrderInfo &info) {
        params::ISessionState &session = *m_env.Session;
        sale::TInnerBranchEnv branch;
        branch.BookCode = session.BookCode();
        branch.BranchNum = session.BranchNum();
        // A screen that has not been given its machine passes storehouse 0.
        branch.StorehouseNum = m_model->PosMachine() ? m_model->PosMachine()->StorehouseNum : 0;
        branch.Prompt = m_env.Prompt;
        return sale::ShowInnerBranchForm(std::move(branch), info,
                                         [](sale::TInnerBranchModel &model) { return sale::ShowInnerBranchView(model); });
    };
    env.ShowImages = [this](const std::filesystem::path &folder) {
        sale::TInnerImageEnv images;
        images.Folder = folder;
        images.Prompt = m_env.Prompt;
        // The capture device is read from the model's env at the moment of the picture, so one
        // that SetDevicePorts brings later is used.
        images.Camera = [this] { return sale::CaptureWithWmAce(m_model->Env().WmAce); };
        return sale::ShowInnerImageForm(std::move(images),
                                        [](sale::TInnerImageModel &model) { return sale::ShowInnerImageView(model); });
    };
}

void TSaleFrameAdapter::ShowUnreadCount(int count)
{
    Model().ShowMessageCount(count);
}

void TSaleFrameAdapter::OpenOnlineOrders()
{
    // The reminder icons open the screen on the pending orders.
    if (sale::IBackOfficeScreens *screens = Model().Env().BackOffice)
        screens->OpenOnlineOrders(true);
}

void TSaleFrameAdapter::ReportPayBoxFailure(const std::string &text)
{
    Model().ShowTip(text);
}

void TSaleFrameAdapter::ClearPracticeMode()
{
    if (m_clearPractice)
        m_clearPractice();
}

void TSaleFrameAdapter::MinimiseWindow()
{
    // A function set from outside replaces the whole of the tray handling below.
    if (m_minimise) {
        m_minimise();
        return;
    }
    // Null when no window of the program is active, and there is then nothing to minimise.
    QWidget *window = QApplication::activeWindow();
    if (!window)
        return;
    window = window->window();
    // Without a tray the window is only minimised: hidden, it would have no icon to bring it back.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        window->showMinimized();
        return;
    }
    // into the tray: a touch on the icon brings the window back
    if (!m_tray) {
        // Made once and reused, so the icon and the title are those of the first window sent to
        // the tray.
        m_tray = std::make_unique<QSystemTrayIcon>(window->windowIcon());
        m_tray->setToolTip(window->windowTitle());
    }
    // Connected anew at each minimising and dropped after the first touch, so repeated use does
    // not pile up handlers. With window as the context object, the connection also ends if the
    // window is destroyed first.
    QObject::connect(m_tray.get(), &QSystemTrayIcon::activated, window, [this, window] {
        window->showNormal();
        window->activateWindow();
        m_tray->hide();
    }, Qt::SingleShotConnection);
    // The icon is shown before the window is hidden, so there is a way back at the moment the
    // window disappears.
    m_tray->show();
    window->hide();
}

// Gathers what the more-actions panel needs. Functions such as RunAction and UserCenterUrl are
// evaluated when the panel uses them, while the facts and the web rules are read now. The parts
// that need a session or a context are left at their defaults when that is missing.
sale::TMoreActionsEnv TSaleFrameAdapter::MoreActionsEnv()
{
    sale::TMoreActionsEnv env;
    env.RunAction = [this](const std::string &name) { return Actions().Run(name); };
    env.Sequence = [] { return params::GetMainActionSequence(); };
    env.Minimise = [this] { MinimiseWindow(); };
    env.OpenUrl = [](const std::string &address) {
        if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(address))))
            core::LogWarn("后台网址打开失败：" + address);
    };
    // An empty text stands for an address that has no source yet.
    env.Facts.UserCenterUrl = [this] { return m_userCenterUrl ? m_userCenterUrl() : std::string(); };
    if (m_env.Session) {
        params::ISessionState &session = *m_env.Session;
        const config::TTenantLists &lists = session.TenantLists();
        env.HideWebButton = lists.Contains(config::tenantlist::HideWebButton, session.BookCode());
        env.Facts.OwnAccountTenant = lists.Contains(config::tenantlist::OwnAccountPage, session.BookCode());
        // A failed read leaves NewUserCenter at its default, and the panel still opens.
        try {
            if (params::TCachedLists *cached = session.CachedLists())
                env.Facts.NewUserCenter = cached->GetEnableNewUserCenter();
        } catch (const std::exception &e) {
            core::LogWarn(std::string("新用户中心参数读取失败：") + e.what());
        }
    }
    if (m_context) {
        if (const auto cfg = m_context->Config())
            env.Facts.AllInPayIP = cfg->ClientBizServer.AllInPayIP;
        env.Rules = sale::ReadBackOfficeWebRules(platform::SettingsFile::InProgramDir(m_context->Paths().ProgramDir()));
    }
    return env;
}

sale::TUserHelpEnv TSaleFrameAdapter::UserHelpEnv()
{
    sale::TUserHelpEnv env;
    // A hotline in the env goes before the built-in one.
    env.Hotline = m_env.ServiceHotline.empty() ? ConstValues().ServiceHotline : m_env.ServiceHotline;
    env.Version = GetExeVersion();
    env.MachineId = platform::MachineId();
    env.ChangePassword = [this] {
        // RunFeatureEntry can raise, and here the text is shown to the cashier, who has just
        // pressed the button, and not merely logged.
        try {
            RunFeatureEntry(feature::kChangePassword);
        } catch (const std::exception &e) {
            m_env.Prompt->message(e.what());
        }
    };
    if (m_env.Session) {
        params::ISessionState &session = *m_env.Session;
        env.BookCode = session.BookCode();
        env.BranchNum = session.BranchNum();
        env.BranchName = session.BranchName();
        env.MachineNumber = session.PosMachineName();
        const auto user = session.ActiveUser();
        env.HasCurrentUser = user != nullptr;
        // user is null when nobody is logged in. HasCurrentUser tells that apart from a user whose
        // code is empty.
        env.UserCode = user ? user->AppUserCode : std::string();
        // The tenant's name is read from the local database each time the help opens. When the
        // read fails or finds no book, TenantName stays unset and the other details are still
        // shown.
        try {
            localdb::TShopDBPool &pool = localdb::PoolOrDefault(nullptr);
            if (const auto book = localdb::TSystemBookFBDao(pool.GetConnection(), pool.GetDBType()).Read(env.BookCode))
                env.TenantName = book->BookName;
        } catch (const std::exception &e) {
            core::LogWarn(std::string("帐套名称读取失败：") + e.what());
        }
    }
    if (m_context)
        env.ProgramDir = m_context->Paths().ProgramDir();
    return env;
}

void TSaleFrameAdapter::ReturnToTilePage()
{
    if (m_returnToTiles)
        m_returnToTiles();
}

bool TSaleFrameAdapter::ShowCountdown(int number)
{
    return lock::PollIdleCountdown(std::to_string(number));
}

void TSaleFrameAdapter::HideCountdown()
{
    lock::HideIdleCountdown();
}

// Reads the weight through the dialog that EnsureModel gives to the sale dialogs. A reading that
// does not succeed comes back as no value, which keeps it apart from a weight of 0.
std::optional<double> WeighWithScaleModel(double unitPrice)
{
    double weight = 0;
    if (!devices::ReadScaleWeight(weight, false, unitPrice))
        return std::nullopt;
    return weight;
}

} // namespace shell
