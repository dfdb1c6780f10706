#include "shell/wiring/PointScreensWiring.h"

#include "calc/CalcSession.h"
#include "calc/items/SaleStock.h"
#include "calc/promotions/RemotePorts.h"
#include "cards/points/ConsumePointScreenModel.h"
#include "cards/points/PointViews.h"
#include "cards/points/PointDepositViews.h"
#include "params/members/MemberPoints.h"
#include "params/retail/ParamGetters.h"
#include "services/cards.h"
#include "services/cardusers.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "cards/common/DepositPaymentTypes.h"
#include "params/payment/PaymentTypes.h"
#include "params/payment/PseudoOrders.h"
#include "params/rights/RightsChecks.h"
#include "params/money/MoneyJournal.h"
#include "config/TenantLists.h"
#include "localdb/factory/ServiceFactories.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/MemberCentreRequests.h"
#include "params/members/MemberReads.h"
#include "params/coupons/TicketParams.h"
#include "params/retail/ListGetters.h"
#include "params/session/Guards.h"
#include "params/session/SessionState.h"
#include "services/context/HostContext.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/VipCustomerRpcService.h"
#include "shell/wiring/CardDebitWiring.h"
#include "shell/wiring/MarketActionWiring.h"
#include "platform/printing/ICardReceipts.h"
#include "ui/DialogContext.h"

namespace shell {

namespace {

constexpr const char *kPointOperation = "积分兑换";

cards::ConsumePointOpenPorts OpenPorts(const TPointScreensTill &till)
{
    params::ISessionState &session = params::Session();
    cards::ConsumePointOpenPorts ports;
    ports.Prompt = till.Prompt;
    ports.DefaultMedium = till.DefaultMedium;
    ports.BookCode = session.BookCode();
    if (const auto parameter = params::GetCardParameter())
        ports.PasswordRequired = parameter->UsePointNeedPsw;
    ports.LastInputWasPayCode = session.Memos().Cards.LastMemberInputMedium() == 2;
    ports.PasswordMandatory =
        session.TenantLists().Contains(config::tenantlist::PointPasswordMandatory, session.BookCode());
    ports.InputVipCustomer = [&till](std::unique_ptr<model::TCardUser> &card,
                                     std::unique_ptr<model::TCustomerDTO> &member) {
        return till.InputVipCustomer(card, member, cards::kPointExchangeOperation);
    };
    ports.ReadCardUser = [](int num) { return params::RemoteReadCardUser(num, kPointOperation); };
    core::IPrompt *prompt = till.Prompt;
    ports.CheckPrintedNum = [prompt](const model::TCardUser &card,
                                     const std::string &printedNum) -> std::optional<std::string> {
        std::string message;
        if (params::CheckCardPrintedNum(&card, printedNum, message, *prompt))
            return std::nullopt;
        return message;
    };
    ports.CheckState = [](const model::TCardUser &card) {
        std::string message;
        return params::CheckCardUserState(&card, kPointOperation, message) ? std::string() : message;
    };
    ports.ReadMember = [](int num) { return params::ReadMemberByCardUserNum(num, kPointOperation); };
    ports.ReadIcCard = [service = till.Ic.CardService] { return service()->ReadCardData(true); };
    ports.SupportsPoints = [](int type) { return params::IsCardTypeSupportPoint(type); };
    ports.VerifyPassword = till.VerifyCardPassword;
    ports.IcCardPassword = [](const platform::TCardData &card) {
        const auto user = params::RemoteReadCardUser(card.CenterData.CardUserNum, kPointOperation);
        return user ? user->CardUserPassword : std::string();
    };
    return ports;
}

cards::ConsumePointScreenPorts ScreenPorts(const TPointScreensTill &till, const core::IClock &clock,
                                           const std::string &medium)
{
    params::ISessionState &session = params::Session();
    cards::ConsumePointScreenPorts ports;
    cards::PointExchangePorts &exchange = ports.Exchange;
    core::IPrompt *prompt = till.Prompt;
    exchange.Prompt = prompt;
    exchange.Clock = &clock;
    exchange.Journal = till.Ic.Journal;
    exchange.CheckOnline = [prompt] { return params::CheckOnlineState(services::Host().RoContext(), *prompt); };
    const auto shift = session.ActiveShift();
    const std::string bizday = shift ? shift->ShiftTableBizday : std::string();
    exchange.NextFid = [book = session.BookCode(), branch = session.BranchNum(), bizday] {
        return localdb::GetPOSOrderService(false)->GenerateBizdayKey("CONSUME_POINT", "CONSUME_POINT_FID", book, branch,
                                                                    bizday);
    };
    if (medium == "IC卡")
        exchange.ReadPhysicalNum = [service = till.Ic.CardService] {
            return std::to_string(service()->GetSerialNo());
        };
    exchange.FindItem = [](int num) { return params::FindPosItemByNum(num); };
    exchange.FindGrade = [](int num, std::int64_t grade) { return params::FindPosItemGrade(num, grade); };
    exchange.LevelPrice = [](const model::TPosItem &item, std::int64_t grade) {
        return params::GetItemLevelPrice(item, 1, grade);
    };
    exchange.OutOfStock = [](const model::TPosItem &item) {
        return calc::GetItemSaleStock(item) <= 0 && params::ItemNeedsStockToSell(item);
    };
    if (calc::HasCalcSession())
        if (const std::shared_ptr<calc::IRemotePosCache> cache = calc::CalcSession().RemotePosCache) {
            exchange.ReadPosCache = [cache](const std::string &key) {
                std::string value;
                cache->Get(key, value);
                return value;
            };
            exchange.WritePosCache = [cache](const std::string &key, const std::string &value, int seconds) {
                cache->Set(key, value, seconds);
            };
        }
    exchange.Activities = [] { return params::GetPointExchangeActivities(); };
    const auto sumAmounts = [book = session.BookCode()](const std::vector<cards::TPointDetailItem> &query) {
        return services::CoRetailPosRpcService::Create()->SumConsumePointAmount(book, query);
    };
    exchange.TakenOfTotal = [sumAmounts](const model::TPointOrderDetail &detail) -> std::optional<double> {
        const std::vector<cards::TPointDetailItem> query{{detail.ItemNum, detail.ItemGradeNum, detail.PointOrderFid, 0}};
        return cards::FindConsumePointAmount(sumAmounts(query), detail);
    };
    ports.ExchangedAmounts = sumAmounts;
    const std::string machineId = till.MachineId;
    exchange.SaveGoodsPoints = [machineId, &clock](const model::TConsumePoint &record, const std::string &customerId) {
        const auto members = services::rpc::CoMemberRpcService::Create();
        const auto retail = services::CoRetailPosRpcService::Create();
        params::RemoteSaveConsumePoints(record, customerId,
                                        params::MemberCentreRequestPorts{*members, *retail, machineId, clock});
    };
    exchange.IssueCoupons = [prompt](const model::TConsumePoint &record, const cards::PointCouponChoice &choice,
                                     const model::TCustomerDTO &member) -> std::unique_ptr<model::TTicketSend> {
        if (!choice.Param)
            return nullptr;
        return BuildPointExchangeCoupons(*prompt, record, *choice.Param, choice.Detail.get(),
                                         std::to_string(member.CustomerId), member.Phone);
    };
    exchange.SaveCouponPoints = [](const model::TConsumePoint &record, const std::string &customerId,
                                   const model::TTicketSendDetailArray &coupons) {
        const auto customers = services::rpc::CoVipCustomerRpcService::Create();
        return params::RemoteExchangePointsForTickets(record, customerId, coupons, *customers);
    };
    exchange.HeldAtCentre = [book = session.BookCode()](const model::TConsumePoint &record) {
        const auto cards = services::rpc::CoCardRemoteRpcService::Create();
        const auto held = record.ConsumePointCustNum == 0 ? cards->FindNoCardConsumePoints(book, record.CustomerId)
                                                          : cards->FindConsumePointsV2(book, record.ConsumePointCustNum);
        for (int i = 0; held && i < held->Count(); ++i)
            if ((*held)[i]->ConsumePointFid == record.ConsumePointFid)
                return true;
        return false;
    };
    exchange.Print = [](const model::TConsumePoint &record) { TillCardReceipts().PrintConsumePointReceipt(&record); };

    cards::PointExchangeTill &t = ports.Till;
    t.BookCode = session.BookCode();
    t.BranchNum = session.BranchNum();
    t.BranchName = session.BranchName();
    if (const auto user = session.ActiveUser())
        t.Operator = user->AppUserName;
    if (shift) {
        t.ShiftTableNum = shift->ShiftTableNum;
        t.ShiftTableBizday = shift->ShiftTableBizday;
    }
    t.Online = session.IsOnline();
    ports.Goods = cards::TillPointGoodsSources(clock, true);
    ports.Coupons = cards::TillPointCouponSources(clock);
    ports.Shortcuts = services::HasHost() && services::Host().RoContext().IsShortcutEnabled();
    if (const auto parameter = params::GetCardParameter())
        ports.PointsFixed = parameter->IsChangePointModify;
    ports.ShowHistory = till.ShowPointHistory;
    return ports;
}

cards::PointPurchasePorts PurchasePorts(const TPointScreensTill &till, const cards::ConsumePointScreenPorts &screen,
                                        const ui::DialogContext &dialog)
{
    params::ISessionState &session = params::Session();
    cards::PointPurchasePorts ports;
    ports.CardTypeWithDeadline = [](int type) { return params::IsCardTypeWithDeadline(type); };
    ports.LoadCardUser = [](int num, const std::string &printed, const std::string &physical) {
        return localdb::CreateCardUserService(false)->LoadCardUser(num, printed, physical);
    };
    ports.UsableInBranch = [](int branch, int type) { return params::IsCardUsableInBranch(branch, type); };

    cards::PointPurchaseDialogPorts parts;
    parts.PaymentTypes = cards::BuildPointPurchasePaymentTypes();
    const auto shift = session.ActiveShift();
    parts.NextBillNo = [book = session.BookCode(), branch = session.BranchNum(),
                        bizday = shift ? shift->ShiftTableBizday : std::string()] {
        return localdb::GetPOSOrderService(false)->GenerateBizdayKey("OTHER_INOUT", "OTHER_INOUT_BILL_NO", book, branch,
                                                                    bizday);
    };
    parts.AccountBankNum = [](const std::string &type) { return params::GetPaymentAccountBankNum(type); };
    parts.MachineId = till.MachineId;
    parts.Drawer = till.Drawer;
    parts.Online.Payments = till.OnlinePayments;
    parts.Online.Scheduler = till.Scheduler;
    parts.Online.Dispatcher = till.Dispatcher;
    parts.Online.RunUntil = till.RunUntil;
    parts.RefreshCustomerScreen = till.RefreshCustomerScreen;
    parts.BuildPayOrder = [](const model::TOtherInout &income, const std::string &code, const std::string &variant) {
        return params::BuildOtherInoutPayOrder(params::TillPseudoOrderContext(), income, code, variant, "");
    };
    parts.WritePayAdjustLog = [](const std::string &memo, const std::string &orderNo, double money) {
        params::WriteRetailPosLog("支付结果调整", 0, "", money, memo, "", orderNo, 0, 0, 0);
    };
    parts.Centre = cards::UnConsumePointCentreOfTill();
    // the server's copy of the money's record is kept at the till too
    parts.Centre.StoreOtherInoutLocally = [](const model::TOtherInout &doc) {
        (void)localdb::GetOtherInoutService(false)->Save(&doc);
    };
    ports.ShowPointInOutForm = [parts, till = screen.Till, exchange = screen.Exchange,
                                dialog](model::TConsumePoint &record, const model::TPointOrderDetail &goods,
                                        double available) {
        cards::PointPurchaseModel model(record, goods, available, till, exchange, parts);
        return cards::RunPointPurchaseDialog(model, dialog);
    };
    return ports;
}

} // namespace

void RegisterPointScreensRecovery(std::function<core::IPrompt *()> prompt)
{
    params::RegisterMoneyResolver(cards::kPointPurchaseJournal,
                                   [](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                       cards::UnConsumePointCentre centre = cards::UnConsumePointCentreOfTill();
                                       centre.StoreOtherInoutLocally = [](const model::TOtherInout &doc) {
                                           (void)localdb::GetOtherInoutService(false)->Save(&doc);
                                       };
                                       return cards::ResolvePointPurchaseEntry(entry, journal, centre,
                                                                               params::TillReadBackCardOpPayment);
                                   });
    params::RegisterMoneyResolver(
        cards::kPointExchangeJournal,
        [prompt = std::move(prompt)](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
            cards::PointExchangeCompletion completion;
            completion.Print = [](const model::TConsumePoint &record) {
                TillCardReceipts().PrintConsumePointReceipt(&record);
            };
            completion.Prompt = prompt ? prompt() : nullptr;
            return cards::ResolvePointExchangeEntry(entry, journal, cards::UnConsumePointCentreOfTill(), completion);
        });
}

bool ShowTillConsumePointForm(const TPointScreensTill &till, const params::TCardScreenArgs &args)
{
    cards::ConsumePointOpenPorts open = OpenPorts(till);
    const std::optional<cards::PointExchangeCard> card =
        cards::OpenConsumePoint(args.Medium, args.PrintedNum, args.CardUserNum, open);
    if (!card)
        return false;
    static const core::SystemClock clock;
    ui::DialogContext dialog;
    dialog.shortcutsShown = services::HasHost() && services::Host().RoContext().IsShortcutEnabled();
    cards::ConsumePointScreenPorts ports = ScreenPorts(till, clock, args.Medium.empty() ? till.DefaultMedium : args.Medium);
    ports.RunGoodsPicker = [dialog, prompt = till.Prompt](cards::PointGoodsPickerModel &model) {
        return cards::RunPointGoodsPicker(model, dialog, prompt);
    };
    ports.RunCouponPicker = [dialog, prompt = till.Prompt](cards::PointCouponTypePickerModel &model) {
        return cards::RunPointCouponPicker(model, dialog, prompt);
    };
    const int cardUserNum = card->CardUserNum;
    ports.Exchange.ReadMemberPoints = [cardUserNum](const model::TCustomerDTO &) -> std::optional<int> {
        const auto member = params::ReadMemberByCardUserNum(cardUserNum, kPointOperation);
        if (!member)
            return std::nullopt;
        return member->Point;
    };
    ports.Purchase = PurchasePorts(till, ports, dialog);
    cards::ConsumePointScreenModel model(*card, std::move(ports));
    return cards::RunConsumePointScreen(model, dialog);
}

namespace {

//! The shift, user and branch a point record carries.
template <typename TTill>
void FillTillFacts(TTill &t)
{
    params::ISessionState &session = params::Session();
    t.BookCode = session.BookCode();
    t.BranchNum = session.BranchNum();
    t.BranchName = session.BranchName();
    if (const auto user = session.ActiveUser())
        t.Operator = user->AppUserName;
    if (const auto shift = session.ActiveShift()) {
        t.ShiftTableNum = shift->ShiftTableNum;
        t.ShiftTableBizday = shift->ShiftTableBizday;
    }
}

std::function<platform::TCardData()> IcReader(const TPointScreensTill &till)
{
    return [service = till.Ic.CardService] { return service()->ReadCardData(true); };
}

std::function<std::optional<cards::IcReadResolution>(const platform::TCardData &)> PendingWrites(
    const TPointScreensTill &till)
{
    return [parts = till.Ic](const platform::TCardData &card) { return cards::WritePendingCardWrites(card, parts); };
}

std::function<std::unique_ptr<model::TCardUser>(int, const std::string &, const std::string &)> CardUserLoader()
{
    return [](int num, const std::string &printed, const std::string &physical) {
        return localdb::CreateCardUserService(false)->LoadCardUser(num, printed, physical);
    };
}

std::function<std::string(const model::TCardUser &)> StateCheck()
{
    return [](const model::TCardUser &card) {
        std::string message;
        return params::CheckCardUserState(&card, kPointOperation, message) ? std::string() : message;
    };
}

std::function<bool()> OnlineCheck(core::IPrompt *prompt)
{
    return [prompt] { return params::CheckOnlineState(services::Host().RoContext(), *prompt); };
}

//! What both openings take of the till: the prompt, the medium an empty one stands for, the
//! tenant, the card-user input and the state check.
template <typename TOpen>
void FillOpening(TOpen &open, const TPointScreensTill &till)
{
    open.Prompt = till.Prompt;
    open.DefaultMedium = till.DefaultMedium;
    open.BookCode = params::Session().BookCode();
    if (till.InputCardUser)
        open.InputCardUser = [&till](std::unique_ptr<model::TCardUser> &card) {
            return till.InputCardUser(card, cards::kPointExchangeOperation);
        };
    open.CheckState = StateCheck();
    open.ReadIcCard = IcReader(till);
    open.WritePending = PendingWrites(till);
    open.ReadMember = [](int num) { return params::ReadMemberByCardUserNum(num, kPointOperation); };
}

} // namespace

bool ShowTillPointToDepositForm(const TPointScreensTill &till, const params::TCardScreenArgs &args)
{
    params::ISessionState &session = params::Session();
    core::IPrompt *prompt = till.Prompt;
    cards::PointToDepositOpenPorts open;
    FillOpening(open, till);
    open.LastInputWasPayCode = session.Memos().Cards.LastMemberInputMedium() == 2;
    open.ReadRule = [] { return params::GetPointDepositRule(); };
    open.ReadCardUser = [](const std::string &printed, const std::string &physical) {
        return params::ReadCardUserByPrintedNum(printed, physical, "");
    };
    open.CardTypeEnabled = [](int type) { return params::IsCardTypeEnabled(type); };
    open.VerifyPassword = till.VerifyCardPassword;
    open.IcCardPassword = [](const platform::TCardData &card) {
        const auto user = params::RemoteReadCardUser(card.CenterData.CardUserNum, kPointOperation);
        return user ? user->CardUserPassword : std::string();
    };
    std::unique_ptr<cards::PointToDepositCard> card =
        cards::OpenPointToDeposit(args.Medium, args.PrintedNum, args.PhysicalNum, open);
    if (!card)
        return false;

    static const core::SystemClock clock;
    static platform::RealSleeper sleeper;
    cards::PointToDepositTill t;
    FillTillFacts(t);
    t.MachineId = till.MachineId;
    t.DepositOpenId = params::GetDepositWxMark();
    t.LocalDataMode = session.IsLocalDataMode();

    cards::PointToDepositPorts ports;
    ports.Prompt = prompt;
    ports.Clock = &clock;
    ports.Journal = till.Ic.Journal;
    ports.Sleeper = &sleeper;
    ports.CheckOnline = OnlineCheck(prompt);
    ports.LoadCardUser = CardUserLoader();
    ports.CheckDayLimit = [book = t.BookCode](const std::string &customerId, double money) {
        return services::rpc::CoMemberRpcService::Create()->CheckTransferDepositMoneyDayLimit(book, customerId, money);
    };
    ports.NextDepositFid = [book = t.BookCode, branch = t.BranchNum, bizday = t.ShiftTableBizday] {
        return localdb::GetPOSOrderService(false)->GenerateBizdayKey("CARD_DEPOSIT", "DEPOSIT_FID", book, branch,
                                                                    bizday);
    };
    ports.ReadPhysicalNum = [service = till.Ic.CardService] { return std::to_string(service()->GetSerialNo()); };
    ports.SendToCentre = [](const model::TConsumePoint &point, const model::TCardDeposit &deposit) {
        (void)params::RemotePointToDeposit(point, deposit);
    };
    ports.ReadDeposit = [book = t.BookCode](const std::string &fid) { return params::RemoteReadCardDeposit(book, fid); };
    ports.SaveLocalDeposit = [](const model::TCardDeposit &deposit) {
        (void)localdb::CreateCardDepositService(false)->DepositCenter(&deposit);
    };
    ports.SaveThroughPointService = [](const model::TConsumePoint &point, const model::TCardDeposit &deposit) {
        return localdb::CreateConsumePointService(false)->PointToDepositCenter(&point, &deposit);
    };
    ports.SaveClientPoint = [](const model::TClientPoint &point) { (void)params::RemoteSaveClientPoint(point); };
    ports.CardService = till.Ic.CardService;
    ports.UploadDeposit = till.StartIcUpload;
    ports.Print = [](const model::TConsumePoint &point) { TillCardReceipts().PrintConsumePointReceipt(&point); };
    ports.AskBeforePrint = [] {
        const auto sale = params::GetPosSaleParam();
        return sale && sale->ShowPrintTips;
    };

    cards::PointsToDepositModel model(std::move(*card), std::move(t), std::move(ports));
    ui::DialogContext dialog;
    dialog.shortcutsShown = services::HasHost() && services::Host().RoContext().IsShortcutEnabled();
    return cards::RunPointToDepositScreen(model, dialog);
}

bool ShowTillPreConsumePointForm(const TPointScreensTill &till, const params::TCardScreenArgs &args)
{
    core::IPrompt *prompt = till.Prompt;
    cards::PreConsumePointOpenPorts open;
    FillOpening(open, till);
    open.ReadCardUser = [](int num) { return params::RemoteReadCardUser(num, kPointOperation); };
    open.CheckPrintedNum = [prompt](const model::TCardUser &card, const std::string &printedNum,
                                    std::string &refusal) {
        return params::CheckCardPrintedNum(&card, printedNum, refusal, *prompt);
    };
    open.SupportsPoints = [](int type) { return params::IsCardTypeSupportPoint(type); };
    std::unique_ptr<cards::PreConsumePointCard> card =
        cards::OpenPreConsumePoint(args.Medium, args.PrintedNum, args.CardUserNum, open);
    if (!card)
        return false;

    static const core::SystemClock clock;
    cards::PreConsumePointTill t;
    FillTillFacts(t);
    if (services::HasHost())
        t.StorehouseNum = services::Host().RoContext().GetStorehouseNum();

    cards::PreConsumePointPorts ports;
    ports.Prompt = prompt;
    ports.Clock = &clock;
    ports.CheckOnline = OnlineCheck(prompt);
    ports.LoadCardUser = CardUserLoader();
    ports.ReadPhysicalNum = [service = till.Ic.CardService] { return std::to_string(service()->GetSerialNo()); };
    ports.ReadAvailablePoints = [](int num) -> std::optional<int> {
        const auto member = params::ReadMemberByCardUserNum(num, kPointOperation);
        if (!member)
            return std::nullopt;
        return member->Point;
    };
    ports.Save = [](const model::TConsumePoint &record) { (void)params::RemoteSavePreConsumePoint(record); };
    ports.Print = [](const model::TConsumePoint &record) { TillCardReceipts().PrintConsumePointReceipt(&record); };
    ports.FindOpen = [](int num) { return params::RemoteFindPreConsumePoints(num); };
    ports.PickUp = [](const model::TConsumePoint &record) { (void)params::RemoteAuditPreConsumePoint(record); };
    ui::DialogContext dialog;
    dialog.shortcutsShown = services::HasHost() && services::Host().RoContext().IsShortcutEnabled();
    ports.RunGoodsPicker = [dialog](cards::PointGoodsPickerModel &model) {
        return cards::RunPointGoodsPicker(model, dialog);
    };
    cards::PreConsumePointModel model(std::move(*card), std::move(t), cards::TillPointGoodsSources(clock, false),
                                      std::move(ports));
    cards::RunPreConsumePointScreen(model, dialog);
    return true;
}

void RegisterPointToDepositRecovery()
{
    // an IC card's point movement: one that never left the till is sent under its number; one
    // whose outcome was not learnt, or that the centre refused, is named at every login for a person
    params::RegisterMoneyResolver(
        cards::kPointToDepositPointsJournal, [](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
            return cards::ResolvePointToDepositPoints(entry, journal, [](const model::TClientPoint &point) {
                (void)params::RemoteSaveClientPoint(point);
            });
        });
    params::RegisterMoneyResolver(
        cards::kPointToDepositJournal, [](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
            std::function<void(const model::TCardDeposit &)> saveLocally;
            if (params::Session().IsLocalDataMode())
                saveLocally = [](const model::TCardDeposit &deposit) {
                    (void)localdb::CreateCardDepositService(false)->DepositCenter(&deposit);
                };
            return cards::ResolvePointToDeposit(
                entry, journal,
                [](const model::TCardDeposit &sent) {
                    return params::RemoteReadCardDeposit(sent.SystemBookCode, sent.DepositFid);
                },
                saveLocally);
        });
}

} // namespace shell
