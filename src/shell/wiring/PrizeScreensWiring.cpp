/*
 * Connects the prize exchange screen and its recovery to the till's session, local database,
 * business servers and payment functions. PrizeExchangePortsOfTill gathers these into one set of
 * ports, and both users start from it: the screen adds its record dialog, while the registered
 * resolver builds a fresh set for each journal entry it is given. Session facts such as book,
 * branch and shift are fixed when the ports are built, whereas the server clients are created at
 * each call.
 */
#include "shell/wiring/PrizeScreensWiring.h"

#include "calc/CalcSession.h"
#include "calc/items/SaleStock.h"
#include "calc/promotions/RemotePorts.h"
#include "cards/common/DepositPaymentTypes.h"
#include "cards/deposit/DepositChecks.h"
#include "cards/prizes/PrizeViews.h"
#include "core/ErrorTexts.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/runtime/CloneOf.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/items/RemoteStock.h"
#include "params/layout/TouchLayout.h"
#include "platform/ProgramDir.h"
#include "params/money/MoneyJournal.h"
#include "params/payment/OnlinePayQueries.h"
#include "params/payment/PaymentTypes.h"
#include "params/payment/PseudoOrders.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/Guards.h"
#include "params/session/SessionState.h"
#include "services/context/HostContext.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/retail/RetailPosRpcService.h"
#include "shell/wiring/CardDetailWiring.h"
#include "shell/wiring/TillCashDrawer.h"
#include "ui/DialogContext.h"

namespace shell {

namespace {

// The ports keep only the clock's address, so it has to outlive the call that builds them.
const core::IClock &PrizeClock()
{
    static const core::SystemClock clock;
    return clock;
}

//! No saleable stock while the item needs stock; `readInventory` asks the business server for
//! the storehouse's figure first (an unreadable figure leaves the till's own).
bool PrizeOutOfStock(const model::TPosItem &item, bool readInventory, int storehouseNum)
{
    if (!params::ItemNeedsStockToSell(item))
        return false;
    // A figure from the server decides alone: with 0 there the item is out of stock even if the
    // till counts 5, and with 2 there it is in stock even if the till counts 0. The till's own
    // stock is asked only when no figure came or none was wanted.
    if (readInventory) {
        const auto biz = services::CoBizJsonRpcService::Create();
        if (const auto inventory = params::RemoteStock(*biz).ReadItemInventory(storehouseNum, item.ItemNum))
            return inventory->InventoryAmount <= 0;
    }
    return calc::GetItemSaleStock(item) <= 0;
}

} // namespace

// The session must already hold the book, branch, operator and shift wanted for the exchange, as
// they are copied here and not followed later. Ports whose source is absent, such as the cache or
// the local save, are left empty.
cards::PrizeExchangePorts PrizeExchangePortsOfTill(const TPrizeScreensTill &till)
{
    params::ISessionState &session = params::Session();
    cards::PrizeExchangePorts ports;
    ports.Prompt = till.Prompt;
    ports.Clock = &PrizeClock();
    ports.Journal = till.Journal;
    ports.Drawer = till.Drawer;
    ports.OnlinePayments = till.OnlinePayments;
    ports.Scheduler = till.Scheduler;
    ports.Dispatcher = till.Dispatcher;
    ports.RunUntil = till.RunUntil;
    ports.ClearCustomerScreen = till.ClearCustomerScreen;
    ports.NewRefundNo = till.NewRefundNo;
    ports.RefundOnline = till.RefundOnline;
    // the login's resolve reads a refund back too, with no screen's refund numbers
    ports.ReadBackRefund = params::ReadBackTillRefund;
    // and an exchange's payment by the till's pay number
    ports.ReadBackPayment = params::ReadBackTillPayment;
    // by the mode it was paid in: a code the customer may still pay is closed before "not paid"
    ports.ReadBackPaymentMadeIn = [](const std::string &payNo, const std::optional<std::string> &mode) {
        return params::ReadBackTillPaymentMadeIn(payNo, mode, std::string());
    };
    // and a payment a manager found not taken is reversed under that number before it is given up
    ports.ReversePayment = [](const std::string &payNo) { return params::ReverseTillPayment(payNo, std::string()); };

    // Refers to the ports local to this call, so the callbacks below copy single values out of it
    // and never capture the reference itself.
    cards::PrizeExchangeTill &t = ports.Till;
    t.BookCode = session.BookCode();
    t.BranchNum = session.BranchNum();
    // With nobody signed in or no open shift, the fields concerned keep their defaults.
    if (const auto user = session.ActiveUser())
        t.Operator = user->AppUserName;
    t.MachineId = till.MachineId;
    if (const auto shift = session.ActiveShift()) {
        t.ShiftTableNum = shift->ShiftTableNum;
        t.ShiftTableBizday = shift->ShiftTableBizday;
    }
    // Host() is called only once HasHost() has confirmed there is one; otherwise the storehouse
    // number keeps its default. This has to come before OutOfStock below, which copies the number.
    if (services::HasHost())
        t.StorehouseNum = services::Host().RoContext().GetStorehouseNum();
    t.LocalDataMode = session.IsLocalDataMode();

    ports.FindItem = [](int num) { return params::FindPosItemByNum(num); };
    ports.GradeName = [](int num, int grade) {
        const auto found = params::FindPosItemGrade(num, grade);
        return found ? found->ItemGradeName : std::string();
    };
    // Grade 0 means the item without a grade, and a grade the till cannot find is treated the same
    // way, so the item's own state decides in both cases. For a known grade the item, the grade
    // and the branch's grade are judged together; the branch's entry may be null.
    ports.SaleCeased = [](const model::TPosItem &item, int grade) {
        if (grade == 0)
            return params::IsItemSaleCeased(item);
        const auto found = params::FindPosItemGrade(item.ItemNum, grade);
        if (!found)
            return params::IsItemSaleCeased(item);
        const auto branchGrade = params::FindBranchItemGrade(item.ItemNum, grade);
        return params::IsGradeSaleCeased(item, *found, branchGrade.get());
    };
    ports.LevelPrice = [](const model::TPosItem &item) { return params::GetItemLevelPrice(item, 1, 0); };
    ports.OutOfStock = [storehouse = t.StorehouseNum](const model::TPosItem &item, bool readInventory) {
        return PrizeOutOfStock(item, readInventory, storehouse);
    };

    // Without payment type parameters the tender list stays as it was, with nothing added.
    if (const auto tenders = params::GetPosPaymentTypeParams())
        ports.Tenders = cards::BuildPrizeExchangePaymentTypes(*tenders);
    // The deposit screens' own online tender is named explicitly, next to the types the general
    // check knows.
    ports.IsOnlineTender = [](const std::string &tender) {
        return tender == cards::deposittype::Online || core::IsOnlinePaymentType(tender);
    };
    ports.AccountBankNum = [](const std::string &tender) { return params::GetPaymentAccountBankNum(tender); };
    // The number comes from the local database and is keyed by book, branch and business day, so
    // the caller's bizday picks the sequence it is drawn from.
    ports.NextBillNo = [book = t.BookCode, branch = t.BranchNum](const std::string &bizday) {
        return localdb::GetPOSOrderService(false)->GenerateBizdayKey("OTHER_INOUT", "OTHER_INOUT_BILL_NO", book, branch,
                                                                    bizday);
    };
    // Payment and refund orders share one builder: a payment fills the pay code and bank reference
    // and leaves the last argument blank, a refund does the opposite with its order number. The
    // till context is fetched at each call.
    ports.BuildPayOrder = [](const model::TOtherInout &doc, const std::string &payCode, const std::string &bankReference) {
        return params::BuildOtherInoutPayOrder(params::TillPseudoOrderContext(), doc, payCode, bankReference, "");
    };
    ports.BuildRefundOrder = [](const model::TOtherInout &doc, const std::string &orderNo) {
        return params::BuildOtherInoutPayOrder(params::TillPseudoOrderContext(), doc, "", "", orderNo);
    };
    ports.WritePayAdjustLog = [](const std::string &memo, const std::string &orderNo, double money) {
        params::WriteRetailPosLog("支付结果调整", 0, "", money, memo, "", orderNo, 0, 0, 0);
    };

    // Read at each call, so a connection lost while the screen is open is noticed; LocalDataMode
    // above is a copy.
    ports.IsOnline = [] { return params::Session().IsOnline(); };
    // The cache ports are set only when there is a calculation session with a remote cache. Both
    // callbacks share ownership of the cache, so it stays alive as long as they do.
    if (calc::HasCalcSession())
        if (const std::shared_ptr<calc::IRemotePosCache> cache = calc::CalcSession().RemotePosCache) {
            // The outcome of Get is not passed on: if it fills nothing in, the caller receives an
            // empty string.
            ports.ReadCache = [cache](const std::string &key) {
                std::string value;
                cache->Get(key, value);
                return value;
            };
            ports.WriteCache = [cache](const std::string &key, const std::string &value, int minutes) {
                cache->Set(key, value, minutes);
            };
        }
    // A copy for the server callbacks, which may run long after this function has returned.
    const std::string book = t.BookCode;
    ports.UploadRecord = [book](const model::TPosExchangeRecordPosDTO &record) {
        services::CoRetailPosRpcService::Create()->UploadExchangeRecord(book, record);
    };
    ports.ReadRecord = [book](const std::string &tillRecordNo) {
        return services::CoRetailPosRpcService::Create()->ReadExchangeRecord(book, tillRecordNo);
    };
    ports.SaveAndAudit = [book](const model::TOtherInout &doc) {
        return services::CoBizJsonRpcService::Create()->SaveAndAuditOtherInout(book, doc);
    };
    ports.ReadIncome = [book](const std::string &billNo) {
        return services::CoBizJsonRpcService::Create()->ReadOtherInout(book, billNo);
    };
    // Set only in local data mode, as it was when the ports were built; otherwise the port stays
    // empty.
    if (t.LocalDataMode)
        ports.SaveLocal = [](const model::TOtherInout &doc) {
            (void)localdb::GetOtherInoutService(false)->Save(&doc);
        };
    ports.FindActivities = [book] { return services::CoRetailPosRpcService::Create()->FindExchangeActivities(book); };
    ports.PageRecords = [book](core::TDateTime from, core::TDateTime to) {
        return services::CoRetailPosRpcService::Create()->PageExchangeRecords(book, 1, from, to,
                                                                              cards::kPrizeRecordPageSize);
    };
    // The style is held in a local while the peeked image is read, because the image pointer does
    // not own anything. No style or no picture gives an empty string.
    ports.TilePicture = [] {
        const auto style = params::GetTouchFormStyle();
        const model::TROBinaryMemoryStream *image = style ? style->PeekPosItemImage() : nullptr;
        return image ? image->Bytes() : std::string();
    };
    return ports;
}

// Only registers; the work happens when the journal hands an entry to the resolver. The ports are
// built at that moment, so they carry the session, shift and operator of then and not those of
// start-up.
void RegisterPrizeExchangeRecovery(TShellStartupSteps &steps)
{
    // what completes at the login opens the drawer as the screen would have, once the devices are there
    auto drawer = std::make_shared<TTillCardDrawer>(steps, platform::ProgramDir());
    // Captures the shared drawer by value. Each registration below stores its own copy of the
    // callback, so the drawer lives until the last of them is gone.
    const auto resolve = [drawer](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
        // the saves and their follow-ups: the till's servers, its drawer and its session's shift and operator
        TPrizeScreensTill till;
        till.Drawer = drawer.get();
        // (a refund found given that the payment service never made goes again under its number)
        till.RefundOnline = TillRefundUnderItsOwnNumber();
        return cards::ResolvePrizeEntry(entry, journal, PrizeExchangePortsOfTill(till));
    };
    // Exchange and refund entries go to the same resolver, which gets the entry itself to tell
    // them apart.
    params::RegisterMoneyResolver(cards::kPrizeExchangeJournalKind, resolve);
    params::RegisterMoneyResolver(cards::kPrizeRefundJournalKind, resolve);
}

// Runs the screen on ports built for this one call, so each opening starts from the current
// session.
bool ShowTillPosExchangeActivityForm(const TPrizeScreensTill &till)
{
    cards::PrizeExchangePorts ports = PrizeExchangePortsOfTill(till);
    ui::DialogContext dialog;
    // Shortcuts are not shown when there is no host; the order of the two tests keeps Host() from
    // being called then.
    dialog.shortcutsShown = services::HasHost() && services::Host().RoContext().IsShortcutEnabled();
    // Set here and not in the shared builder, so the ports the resolver uses have no record dialog
    // from this function. The dialog's true becomes 1 and its false 2.
    ports.RunRecordDialog = [dialog](cards::PrizeExchangeRecordModel &model) {
        return cards::RunPosExchangeRecordDialog(model, dialog) ? 1 : 2;
    };
    return cards::ShowPosExchangeActivityForm(
        ports, [dialog](cards::PrizeExchangeScreenModel &model) { return cards::RunPosExchangeActivityScreen(model, dialog); });
}

} // namespace shell
