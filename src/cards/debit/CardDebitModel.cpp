#include "cards/debit/CardDebitModel.h"
#include "cards/deposit/IcTotalsRepair.h"
#include "cards/iccard/PendingDepositWrites.h"

#include "calc/Predicates.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TextUtils.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemLookup.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/LuckyDraw.h"
#include "params/members/MemberPoints.h"
#include "params/members/MemberReads.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "platform/ProgramDir.h"
#include "platform/Sleeper.h"
#include "platform/cards/CardCodecs.h"
#include "services/cards.h"
#include "services/cardusers.h"
#include "services/posorder.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/PointJobs.h"

#include <cmath>
#include <random>

namespace cards {

namespace {

constexpr const char *kCaptionError = "错误";
constexpr const char *kCaptionTip = "提示";
constexpr const char *kIcDebitWriteUnknown =
    "消费[%s]金额[%.2f]已保存，但写卡结果未知，下次读取此卡时将按卡内余额自动核实补写，请勿重复扣款！";
constexpr const char *kMismatch = "当前会员卡和结账单登记不一致，请确认！";
//! A debit the centre may have booked: its number and amount, and what happens next.
constexpr const char *kDebitUnknown =
    "会员卡扣款结果未知：消费单[%s]金额[%.2f]会员中心未确认是否扣款。\r\n单据保留，请勿重新结账，"
    "请到未扣款明细进行补扣，补扣时系统将先向会员中心核实此单，不会重复扣款！";

params::ISessionState &S()
{
    return params::Session();
}

bool TenantIn(const char *list)
{
    return S().TenantLists().Contains(list, S().BookCode());
}

std::string ErrorText(const std::exception &e)
{
    return e.what();
}

std::string ErrorClass(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const core::Exception *>(&e))
        return own->ClassName();
    return "Exception";
}

std::string RandomUuid()
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const std::uint64_t a = random();
    const std::uint64_t b = random();
    return core::Format("%.8x-%.4x-4%.3x-%.4x-%.12x",
                        static_cast<unsigned>(a >> 32),
                        static_cast<unsigned>((a >> 16) & 0xFFFF),
                        static_cast<unsigned>(a & 0x0FFF),
                        static_cast<unsigned>(((b >> 48) & 0x3FFF) | 0x8000),
                        static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
}

//! The till's active shift: its number and business day.
std::pair<int, std::string> ActiveShift()
{
    const auto shift = S().ActiveShift();
    if (!shift)
        return {0, std::string()};
    return {shift->ShiftTableNum, shift->ShiftTableBizday};
}

bool IsActiveShiftPayment(const model::TPayment &payment)
{
    const auto [num, day] = ActiveShift();
    const std::string &book = payment.SystemBookCode.empty() ? S().BookCode() : payment.SystemBookCode;
    return book == S().BookCode() && payment.ShiftTableBizday == day && payment.ShiftTableNum == num;
}

bool IsZero(double value, double tolerance = 0.001)
{
    return std::fabs(value) <= tolerance;
}

std::string DebitUserName()
{
    const auto user = S().ActiveUser();
    return user ? user->AppUserName : std::string();
}

} // namespace

std::string MaskedCardNo(const std::string &number)
{
    if (number.size() <= 4)
        return number;
    return std::string(number.size() - 4, '*') + number.substr(number.size() - 4);
}

bool SameCardConsume(const model::TCardConsume &a, const model::TCardConsume &b)
{
    return a.ConsumeFid == b.ConsumeFid && a.ConsumeCustNum == b.ConsumeCustNum
           && a.ConsumeBillNum == b.ConsumeBillNum && IsZero(a.ConsumeMoney - b.ConsumeMoney);
}

double PointBaseMoney(const model::TPosOrder &order, bool reversal, services::IPOSOrderService &orders)
{
    double base = 0;
    if (const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray()) {
        for (int i = 0; i < lines->Count(); ++i) {
            const model::TPosOrderDetail &line = *(*lines)[i];
            const model::TState *state = line.PeekOrderDetailState();
            if (!state || model::StateContains(*state, model::PosOrderDetailStateCancel()))
                continue;
            const params::TPosItemPtr item = params::FindPosItemByNum(line.ItemNum);
            bool earns = item && item->ItemPointActived;
            if (line.ItemGradeNum != 0) {
                const auto grade = params::FindPosItemGrade(line.ItemNum, line.ItemGradeNum);
                if (grade && grade->ItemGradePointActived > 0)
                    earns = grade->ItemGradePointActived == 1;
            }
            if (!earns)
                continue;
            if (model::StateContains(*state, model::PosOrderDetailStateReturn()))
                base -= line.OrderDetailPaymentMoney;
            else if (model::StateContains(*state, model::PosOrderDetailStateSale()))
                base += line.OrderDetailPaymentMoney;
        }
    }
    if (reversal)
        return base;
    const auto [num, day] = ActiveShift();
    std::unique_ptr<model::TPaymentArray> reread;
    const model::TPaymentArray *payments = order.PeekPaymentArray();
    if (order.ShiftTableNum == num && order.ShiftTableBizDay == day) {
        reread = orders.RefreshPayments(&order);
        payments = reread.get();
    }
    const bool negative = base < 0;
    for (int i = 0; payments && i < payments->Count(); ++i) {
        const model::TPayment &p = *(*payments)[i];
        if (p.PaymentPayBy != kStoredValueCard || !IsZero(p.PaymentBalance, 0.0001))
            continue;
        base -= p.PaymentMoney;
        if (!negative && base < 0)
            base = 0;
        if (negative && base > 0)
            base = 0;
    }
    return base;
}

void CompletePaymentFromConsume(model::TPayment &payment, const model::TCardConsume &booked, bool magnetic)
{
    payment.ConsumeWinningFlag = booked.ConsumeWinningFlag;
    payment.PaymentPaid = booked.ConsumeMoney;
    payment.PaymentBalance = 0;
    payment.PaymentCardBalance = booked.ConsumeBalance - booked.ConsumeMoney;
    if (payment.CardAntiPaymentFlag)
        return;
    payment.PaymentCustNum = booked.ConsumeCustNum;
    if (!booked.ConsumePrintedNum.empty())
        payment.PaymentBillNo = booked.ConsumePrintedNum;
    payment.PaymentMachine = platform::MachineId();
    payment.PaymentConsumeCount = booked.ConsumeCount;
    payment.PaymentPoint = booked.ConsumePoint;
    if (magnetic) {
        payment.PaymentCardPresentBalance = booked.ConsumePresentBalance - booked.ConsumePresentMoney;
        payment.PaymentUuid = booked.ConsumeUuid;
    }
}

void StorePaymentLine(const CardDebitParts &parts, model::TPayment &payment)
{
    if (IsActiveShiftPayment(payment)) {
        std::shared_ptr<services::IPOSOrderService> own;
        services::IPOSOrderService *orders = parts.Orders;
        if (!orders) {
            own = localdb::GetPOSOrderService(false);
            orders = own.get();
        }
        orders->UpdatePayment(&payment);
        return;
    }
    std::unique_ptr<services::IBizJsonRpcService> own;
    services::IBizJsonRpcService *biz = parts.Biz;
    if (!biz) {
        own = services::CoBizJsonRpcService::Create();
        biz = own.get();
    }
    biz->UpdatePaymentV2(payment, S().BookCode());
}

std::unique_ptr<model::TCardConsume> BookedConsumeOf(const CardDebitParts &parts,
                                                     const model::TPayment &payment,
                                                     int cardUserNum,
                                                     bool ic)
{
    if (ic) {
        std::shared_ptr<services::ICardConsumeService> own;
        services::ICardConsumeService *consumes = parts.Consumes;
        if (!consumes) {
            own = localdb::CreateCardConsumeService(false);
            consumes = own.get();
        }
        auto list = consumes->FindByShiftTable(payment.SystemBookCode.empty() ? S().BookCode() : payment.SystemBookCode,
                                               payment.BranchNum ? payment.BranchNum : S().BranchNum(),
                                               payment.ShiftTableBizday, payment.ShiftTableNum);
        for (int i = 0; list && i < list->Count(); ++i) {
            const model::TCardConsume &c = *(*list)[i];
            if (c.ConsumeBillNum == payment.PaymentNo && c.ConsumeCustNum == cardUserNum
                && IsZero(c.ConsumeMoney - payment.PaymentMoney))
                return model::CloneOf(c);
        }
        return nullptr;
    }
    std::unique_ptr<services::rpc::IMemberRpcService> own;
    services::rpc::IMemberRpcService *member = parts.Member;
    if (!member) {
        own = services::rpc::CoMemberRpcService::Create();
        member = own.get();
    }
    auto booked = member->ReadByConsumeBillNumAndCardUserNum(S().BookCode(), payment.PaymentNo, cardUserNum);
    if (booked && IsZero(booked->ConsumeMoney - payment.PaymentMoney))
        return booked;
    return nullptr;
}

std::unique_ptr<model::TCardConsume> BookedReversalOf(const CardDebitParts &parts, const std::string &paymentNo,
                                                      int cardUserNum, double money)
{
    std::unique_ptr<services::rpc::ICardRemoteRpcService> own;
    services::rpc::ICardRemoteRpcService *remote = parts.CardRemote;
    if (!remote) {
        own = services::rpc::CoCardRemoteRpcService::Create();
        remote = own.get();
    }
    auto held = remote->ReadUnCardConsumeByOrderNo(S().BookCode(), paymentNo, cardUserNum);
    // the read answers the reversal the centre holds, else the order's own consumption: that
    // one says no reversal is booked
    if (!held || held->ConsumeMoney >= 0)
        return nullptr;
    if (IsZero(held->ConsumeMoney - money))
        return held;
    // a reversal of another amount under the number says nothing of this one
    throw ECardConsumeCannotTell(paymentNo, held->ConsumeMoney, money);
}

ECardConsumeCannotTell::ECardConsumeCannotTell(const std::string &paymentNo, double held, double money)
    : core::Exception(core::Format("支付[%s]会员中心的卡消费记录金额[%.2f]与本次金额[%.2f]不符，无法确认是否已扣款",
                                   paymentNo, held, money))
{}


namespace {

//! The login's read of a debit the centre may hold under its payment number: a booking of another
//! amount (or sign) under that number proves nothing of this one (a till of an older version
//! journalled a reversal without saying so, and its number is the sale's): cannot tell.
std::unique_ptr<model::TCardConsume> CentreBookingAtLogin(const CardDebitParts &parts, const CardDebitJournalEntry &entry)
{
    auto booked = parts.Member->ReadByConsumeBillNumAndCardUserNum(S().BookCode(), entry.PaymentNo, entry.CardUserNum);
    if (!booked || IsZero(booked->ConsumeMoney - entry.Money))
        return booked;
    throw ECardConsumeCannotTell(entry.PaymentNo, booked->ConsumeMoney, entry.Money);
}

//! Completes the line of a debit entry from the booking the centre (or the local table) holds:
//! Completed when its line was completed, Done when the read answered that nothing is booked (the
//! card was not debited: the line waits for the supplementary debit) or no line was left to
//! complete; Pending, with `why`, when the read or the line's update failed.
params::TMoneyResolution SettleDebitEntry(const CardDebitParts &parts, const CardDebitJournalEntry &entry,
                                          std::string &why, int &completed)
{
    model::TPayment probe;
    probe.SystemBookCode = entry.BookCode;
    probe.PaymentNo = entry.PaymentNo;
    probe.PaymentMoney = entry.Money;
    probe.ShiftTableNum = entry.ShiftNum;
    probe.ShiftTableBizday = entry.BizDay;
    const bool ic = entry.Medium == kMediumIc;
    std::unique_ptr<model::TCardConsume> booked;
    try {
        // a reversal's number is the sale's too: only the order's reversal read tells of it
        booked = entry.Reversal && !ic ? BookedReversalOf(parts, entry.PaymentNo, entry.CardUserNum, entry.Money)
                 : ic                  ? BookedConsumeOf(parts, probe, entry.CardUserNum, true)
                                       : CentreBookingAtLogin(parts, entry);
    } catch (const std::exception &e) {
        why = e.what();
        core::LogError(core::Format("单据[%s]卡扣款待确认，查询卡消费记录失败：%s", entry.OrderNo, e.what()));
        return params::TMoneyResolution::Pending;
    }
    if (!booked) {
        core::LogWarn(core::Format(entry.Reversal ? "单据[%s]支付[%s]未找到反结账卡消费记录，反结账时重新退回"
                                                  : "单据[%s]支付[%s]未找到卡消费记录，待补扣",
                                   entry.OrderNo, entry.PaymentNo));
        return params::TMoneyResolution::Done;
    }
    if (entry.Reversal) {
        // the card has its money back; the order's reversal, open in its own entry, completes its
        // line from this booking when the cashier finishes it, and never gives it back twice
        core::LogInfo(core::Format("单据[%s]支付[%s]反结账卡消费[%s]已入账，待完成反结账", entry.OrderNo,
                                   entry.PaymentNo, booked->ConsumeFid));
        return params::TMoneyResolution::Completed;
    }
    const int before = completed;
    try {
        auto order = parts.Orders->Read(entry.OrderNo);
        model::TPaymentArray *payments = order ? order->PeekPaymentArray() : nullptr;
        for (int i = 0; payments && i < payments->Count(); ++i) {
            model::TPayment &line = *(*payments)[i];
            if (line.PaymentNo != entry.PaymentNo || IsZero(line.PaymentBalance, 0.0001))
                continue;
            CompletePaymentFromConsume(line, *booked, !ic);
            StorePaymentLine(parts, line);
            ++completed;
            core::LogInfo(core::Format("单据[%s]支付[%s]按卡消费记录完成扣款", entry.OrderNo, entry.PaymentNo));
        }
    } catch (const std::exception &e) {
        why = e.what();
        core::LogError(core::Format("单据[%s]卡扣款待确认，更新支付明细失败：%s", entry.OrderNo, e.what()));
        return params::TMoneyResolution::Pending;
    }
    return completed > before ? params::TMoneyResolution::Completed : params::TMoneyResolution::Done;
}

} // namespace

int ResolvePendingCardDebits(const CardDebitParts &given)
{
    if (!given.Journal)
        return 0;
    const CardDebitParts parts = given.Filled();
    int completed = 0;
    for (const CardDebitJournalEntry &entry : parts.Journal->Entries()) {
        std::string why;
        if (params::IsSettled(SettleDebitEntry(parts, entry, why, completed)))
            parts.Journal->Remove(entry.PaymentNo);
    }
    return completed;
}

params::TMoneyResolution ResolveCardDebitEntry(const CardDebitParts &given, params::TMoneyEntry &entry,
                                               const params::TMoneyJournal &journal)
{
    const std::optional<CardDebitJournalEntry> debit = CardDebitJournal::EntryOfJournal(entry);
    if (!debit) {
        params::NoteCheckedByHand(entry, journal, "卡扣款日志没有支付记录");
        return params::TMoneyResolution::Pending;
    }
    int completed = 0;
    std::string why;
    const params::TMoneyResolution resolved = SettleDebitEntry(given.Filled(), *debit, why, completed);
    if (resolved == params::TMoneyResolution::Pending)
        journal.Note(entry, "扣款结果未知，待核实：" + why);
    return resolved;
}

bool CanDebitWithoutIcCard(const std::string &medium, bool magneticCardEnabled)
{
    if (medium == kMediumElectronic || medium == kMediumMagnetic)
        return true;
    if (medium == kMediumIc)
        return false;
    return magneticCardEnabled;
}

CardDebitParts CardDebitParts::Filled() const
{
    CardDebitParts p = *this;
    static core::SystemClock clock;
    static platform::RealSleeper sleeper;
    if (!p.Clock)
        p.Clock = &clock;
    if (!p.Sleeper)
        p.Sleeper = &sleeper;
    if (!p.ReadCardUser)
        p.ReadCardUser = [](int num) { return params::RemoteReadCardUser(num, "卡消费"); };
    if (!p.ReadMemberByCardUserNum)
        p.ReadMemberByCardUserNum = [](int num) { return params::ReadMemberByCardUserNum(num, "卡消费"); };
    if (!p.ReadMemberById)
        p.ReadMemberById = [](const std::string &id) { return params::ReadMemberById(id); };
    if (!p.DrawLuckyCustomer)
        p.DrawLuckyCustomer = [](model::TCardConsume &consume) { params::DrawLuckyCustomer(consume); };
    if (!p.NewUuid)
        p.NewUuid = RandomUuid;
    if (!p.RepairIcCardTotals)
        p.RepairIcCardTotals = [prompt = p.Prompt, read = p.ReadCardUser, reader = p.CardService](
                                   const platform::TCardData &card) {
            IcTotalsRepairParts repair;
            repair.Prompt = prompt;
            repair.ReadCardUser = read;
            repair.CardService = reader;
            (void)cards::RepairIcCardTotals(card, repair);
        };
    struct Owned
    {
        std::shared_ptr<services::IPOSOrderService> Orders;
        std::shared_ptr<services::ICardConsumeService> Consumes;
        std::shared_ptr<services::ICardUserService> CardUsers;
        std::unique_ptr<services::rpc::IMemberRpcService> Member;
        std::unique_ptr<services::rpc::ICardRemoteRpcService> CardRemote;
        std::unique_ptr<services::IBizJsonRpcService> Biz;
        std::shared_ptr<void> Before;
    };
    auto owned = std::make_shared<Owned>();
    owned->Before = p.OwnedServices;
    if (!p.Orders) {
        owned->Orders = localdb::GetPOSOrderService(false);
        p.Orders = owned->Orders.get();
    }
    if (!p.Consumes) {
        owned->Consumes = localdb::CreateCardConsumeService(false);
        p.Consumes = owned->Consumes.get();
    }
    if (!p.CardUsers) {
        owned->CardUsers = localdb::CreateCardUserService(false);
        p.CardUsers = owned->CardUsers.get();
    }
    if (!p.Member) {
        owned->Member = services::rpc::CoMemberRpcService::Create();
        p.Member = owned->Member.get();
    }
    if (!p.CardRemote) {
        owned->CardRemote = services::rpc::CoCardRemoteRpcService::Create();
        p.CardRemote = owned->CardRemote.get();
    }
    if (!p.Biz) {
        owned->Biz = services::CoBizJsonRpcService::Create();
        p.Biz = owned->Biz.get();
    }
    p.OwnedServices = owned;
    return p;
}

CardDebitModel::CardDebitModel(const CardDebitParts &parts,
                               model::TPayment *payment,
                               model::TPosOrder *order,
                               std::string medium,
                               bool reversal)
    : m_parts(parts.Filled())
    , m_payment(payment)
    , m_order(order)
    , m_medium(std::move(medium))
    , m_reversal(reversal)
{}

CardDebitModel::~CardDebitModel() = default;

bool CardDebitModel::IsIc() const
{
    return m_medium == kMediumIc && m_cardData.has_value();
}

int CardDebitModel::CardUserNum() const
{
    if (IsIc())
        return m_cardData->CenterData.CardUserNum;
    return m_cardUser ? m_cardUser->CardUserNum : 0;
}

std::string CardDebitModel::PrintedNum() const
{
    if (IsIc())
        return m_cardData->CenterData.PrintedNum;
    return m_cardUser ? m_cardUser->CardUserPrintedNum : std::string();
}

std::string CardDebitModel::PhysicalNum() const
{
    if (IsIc())
        return std::to_string(m_cardData->SerialNo);
    return m_cardUser ? m_cardUser->CardUserPhysicalNum : std::string();
}

std::string CardDebitModel::HolderName() const
{
    if (IsIc())
        return m_cardData->CustData.CustName;
    return m_cardUser ? m_cardUser->CardUserCustName : std::string();
}

int CardDebitModel::CardType() const
{
    if (IsIc())
        return m_cardData->CenterData.CardType;
    return m_cardUser ? m_cardUser->CardUserCardType : 0;
}

std::string CardDebitModel::CardTypeName() const
{
    return params::GetCardTypeName(CardType());
}

std::string CardDebitModel::StateName() const
{
    if (IsIc())
        return platform::CardStateName(m_cardData->IssueData.State);
    return m_cardUser ? params::CardUserStateName(*m_cardUser) : std::string();
}

double CardDebitModel::Balance() const
{
    if (IsIc())
        return m_cardData->PurseData.Balance;
    const model::TCardBalance *b = m_cardUser ? m_cardUser->PeekCardBalance() : nullptr;
    return b ? b->CardBalanceMoney : 0.0;
}

double CardDebitModel::PresentBalance() const
{
    if (IsIc())
        return 0.0;
    const model::TCardBalance *b = m_cardUser ? m_cardUser->PeekCardBalance() : nullptr;
    return b ? b->CardBalancePresentMoney : 0.0;
}

int CardDebitModel::ConsumeCount() const
{
    if (IsIc())
        return m_cardData->TotalData.ConsumeCount;
    return m_cardUser ? m_cardUser->CardUserConsumeCount : 0;
}

bool CardDebitModel::QueryAvailable() const
{
    return static_cast<bool>(m_parts.ShowCustomerQueryForm);
}

void CardDebitModel::SetConsumeMoney(double money)
{
    if (!AmountLocked())
        m_consumeMoney = money;
}

void CardDebitModel::SetInvoiceText(const std::string &text)
{
    std::string digits;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || (c == '-' && digits.empty()))
            digits += c;
        if (digits.size() == 6)
            break;
    }
    m_invoice = (digits.empty() || digits == "-") ? 0.0 : std::stod(digits);
}

std::string CardDebitModel::InvoiceText() const
{
    return core::Format("%d", static_cast<int>(std::lround(m_invoice)));
}

// --- preparation -----------------------------------------------------------------------------

std::optional<DebitResult> CardDebitModel::PrepareShown()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    if (m_medium.empty())
        m_medium = S().PosConfig() && S().PosConfig()->Reader.CardType == "0000" ? kMediumMagnetic : kMediumIc;
    if (m_medium == kMediumElectronic)
        m_medium = kMediumMagnetic;
    if (m_medium != kMediumIc && m_medium != kMediumMagnetic)
        return DebitResult::Cancel;
    if (m_medium == kMediumIc) {
        if (!m_parts.CardService)
            return DebitResult::Cancel;
        platform::TCardData data;
        try {
            auto service = m_parts.CardService();
            data = service->ReadCardData(true);
        } catch (const std::exception &e) {
            core::LogError(std::string("读卡失败：") + e.what());
            return DebitResult::Cancel;
        }
        if (data.IssueData.State == platform::cardstate::ECard)
            return ShowCardConsumeDialog(m_parts, m_payment, m_order, kMediumElectronic, false);
        if (data.IssueData.State != platform::cardstate::Issued) {
            prompt.message(core::Format("消费卡处于[%s]状态，不能继续操作",
                                        platform::CardStateName(data.IssueData.State)));
            return DebitResult::Cancel;
        }
        if (m_payment && m_payment->PaymentCustNum != 0
            && m_payment->PaymentCustNum != data.CenterData.CardUserNum) {
            prompt.message(kMismatch);
            return DebitResult::Cancel;
        }
        m_cardData = data;
    } else if (!PrepareMagnetic(true, nullptr)) {
        return DebitResult::Cancel;
    }
    if (!FinishPrepare())
        return DebitResult::Cancel;
    m_focus = m_payment ? "invoice" : "money";
    return std::nullopt;
}

bool CardDebitModel::PrepareMagnetic(bool shown, const model::TCardUser *given)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    std::string reason;
    if (given) {
        m_cardUser = model::CloneOf(*given);
    } else {
        const int num = m_payment ? m_payment->PaymentCustNum : 0;
        try {
            m_cardUser = m_parts.ReadCardUser(num);
        } catch (const std::exception &e) {
            core::LogError(e.what());
            prompt.systemBox(kCaptionError, e.what(), core::SystemIcon::Error);
            return false;
        }
        if (!m_cardUser) {
            prompt.systemBox(kCaptionError, core::Format("消费卡用户[%d]不存在", num), core::SystemIcon::Error);
            return false;
        }
    }
    if (!params::CheckCardUserState(m_cardUser.get(), "消费", reason)) {
        core::LogError(reason);
        prompt.message(reason);
        return false;
    }
    if (shown && !given && m_parts.CanDebitWithoutIcCard && !m_parts.CanDebitWithoutIcCard(*m_cardUser)) {
        prompt.message("当前会员卡为非电子会员卡，不允许使用电子卡方式消费！");
        return false;
    }
    return true;
}

bool CardDebitModel::PrepareAutomatic()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    if (m_medium.empty())
        m_medium = S().PosConfig() && S().PosConfig()->Reader.CardType == "0000" ? kMediumMagnetic : kMediumIc;
    if (m_medium == kMediumElectronic)
        m_medium = kMediumMagnetic;
    if (m_medium != kMediumIc && m_medium != kMediumMagnetic) {
        core::LogWarn("账单未传入卡介质");
        return false;
    }
    if (m_medium == kMediumIc) {
        if (!m_parts.CardService) {
            core::LogError("读卡失败：没有读卡器");
            return false;
        }
        platform::TCardData data;
        try {
            data = m_parts.CardService()->ReadCardData(true);
        } catch (const std::exception &e) {
            core::LogError(std::string("读卡失败：") + e.what());
            return false;
        }
        if (data.IssueData.State == platform::cardstate::ECard) {
            std::unique_ptr<model::TCardUser> card;
            try {
                card = m_parts.ReadCardUser(data.CenterData.CardUserNum);
            } catch (const std::exception &e) {
                core::LogError(e.what());
                prompt.systemBox(kCaptionError, e.what(), core::SystemIcon::Error);
                return false;
            }
            std::string reason;
            if (!params::CheckCardUserState(card.get(), "消费", reason)) {
                core::LogError(reason);
                prompt.message(reason);
                return false;
            }
            m_medium = kMediumMagnetic;
            m_cardUser = std::move(card);
            m_readPrintedNum = data.CenterData.PrintedNum;
        } else if (data.IssueData.State != platform::cardstate::Issued) {
            const std::string text = core::Format("消费卡处于[%s]状态，不能继续操作",
                                                  platform::CardStateName(data.IssueData.State));
            core::LogError(text);
            prompt.message(text);
            return false;
        } else {
            m_cardData = data;
        }
    } else if (!PrepareMagnetic(false, nullptr)) {
        return false;
    }
    return FinishPrepare();
}

bool CardDebitModel::PrepareWithCard(const platform::TCardData *cardData, const model::TCardUser *cardUser)
{
    if (m_medium == kMediumElectronic)
        m_medium = kMediumMagnetic;
    if (m_medium == kMediumIc) {
        if (!cardData) {
            core::LogWarn("账单未传入卡数据");
            return false;
        }
        m_cardData = *cardData;
    } else if (m_medium == kMediumMagnetic) {
        if (!cardUser || !PrepareMagnetic(false, cardUser))
            return false;
        if (cardData)
            m_readPrintedNum = cardData->CenterData.PrintedNum;
    } else {
        core::LogWarn("账单未传入卡介质");
        return false;
    }
    return FinishPrepare();
}

bool CardDebitModel::FinishPrepare()
{
    if (!ReadMembers())
        return false;
    m_consumeMoney = m_payment ? m_payment->PaymentMoney : 0.0;
    m_invoice = 0;
    return true;
}

bool CardDebitModel::ReadMembers()
{
    // the points and the holder's name come from the member centre; a failed read leaves the
    // debit without points, it does not stop it
    try {
        m_cardMember = m_parts.ReadMemberByCardUserNum(CardUserNum());
        if (m_order && !m_order->CustomerId.empty() && m_order->CustomerId != "0"
            && (!m_cardMember || m_order->CustomerId != std::to_string(m_cardMember->CustomerId)))
            m_orderMember = m_parts.ReadMemberById(m_order->CustomerId);
    } catch (const std::exception &e) {
        core::LogError(std::string("读取会员信息失败：") + e.what());
    }
    return true;
}

// --- the record and its checks ---------------------------------------------------------------

std::unique_ptr<model::TCardConsume> CardDebitModel::BuildCardConsume() const
{
    auto c = std::make_unique<model::TCardConsume>();
    const auto [shiftNum, bizDay] = ActiveShift();
    c->SystemBookCode = S().BookCode();
    c->BranchNum = S().BranchNum();
    c->ConsumeBranchName = S().BranchName();
    c->ConsumeOperator = DebitUserName();
    c->ShiftTableNum = shiftNum;
    c->ShiftTableBizday = bizDay;
    c->ConsumeCustNum = CardUserNum();
    c->ConsumeCardType = CardType();
    c->ConsumePrintedNum = PrintedNum();
    c->ConsumePhysicalNum = PhysicalNum();
    c->ConsumeBalance = Balance();
    if (!IsIc())
        c->ConsumePresentBalance = PresentBalance();
    c->ConsumeMoney = m_consumeMoney;
    c->ConsumeTotalMoney = m_consumeMoney;
    c->ConsumeInvoice = m_invoice;
    c->ConsumeCategory = IsIc() ? 3 : 1;
    c->ConsumeDate = m_parts.Clock->Now();
    c->ConsumeCount = ConsumeCount() + 1;
    if (IsIc()) {
        if (!TenantIn(debittenants::NoCustNameOnCard))
            c->ConsumeCustName = m_cardData->CustData.CustName;
        c->CardUserPhone = m_cardData->CustData.Phone;
    } else {
        c->ConsumeCustName = m_cardUser->CardUserCustName;
        c->CardUserPhone = m_cardUser->CardUserPhone;
    }
    if (m_cardMember) {
        if (!m_cardMember->Name.empty())
            c->ConsumeCustName = m_cardMember->Name;
        if (!m_cardMember->Phone.empty())
            c->CardUserPhone = m_cardMember->Phone;
    }
    const model::TCustomerDTO *customer = m_orderMember ? m_orderMember.get() : m_cardMember.get();
    double points = 0;
    if (customer && customer->Level != 0) {
        double base = m_order && m_parts.Orders ? PointBaseMoney(*m_order, m_reversal, *m_parts.Orders) : 0.0;
        if (m_consumeMoney < 0 && base > 0)
            base = -base;
        else if (m_consumeMoney > 0 && base < 0)
            base = 0;
        points = params::GetConsumeProp(CardType(), std::to_string(customer->Level), customer->Birth,
                                        m_consumeMoney, customer->PointMultiple, base);
        c->CustomerId = std::to_string(customer->CustomerId);
    }
    if (m_reversal && m_order && m_payment && customer && !IsZero(m_order->OrderPoint, 0.0001)) {
        const auto rule = params::FindVipPointRuleByCustomerLevel(std::to_string(customer->Level));
        if (rule && (rule->RuleType == params::cardpointrule::kConsumption
                     || rule->RuleType == params::cardpointrule::kByCardType))
            points = -m_payment->PaymentPoint;
    }
    c->ConsumePoint = points;
    const auto parameter = params::GetCardParameter();
    c->ConsumeWinningFlag = false;
    if (parameter) {
        c->ConsumeWinningRate = parameter->ConsumeWinningRate;
        c->ConsumeWinningStart = parameter->ConsumeWinningStart;
        c->ConsumeWinningMaxMoney = parameter->ConsumeWinningMaxMoney;
        c->ConsumeWinningMinMoney = parameter->ConsumeWinningMinMoney;
    }
    c->ConsumeWinningNums = params::WinningNumbersText();
    c->ConsumeMachine = platform::MachineId();
    c->ConsumeSynchFlag = false;
    if (m_payment)
        c->ConsumeSeller = m_payment->PaymentSeller;
    if (!IsIc())
        c->UnCheckShiftTable = S().IsLocalDataMode();
    if (m_consumeMoney < 0 && m_order)
        c->preOrderNo = m_order->OrderRefBillNo.empty() ? m_order->OrderNo : m_order->OrderRefBillNo;
    const auto sale = params::GetPosSaleParam();
    if (sale && sale->EnablePresentMoneyPayRate) {
        c->PosCalPresent = m_consumeMoney >= 0;
        if (m_payment)
            c->ConsumePresentMoney = m_payment->PaymentPresentMoney;
    }
    return c;
}

bool CardDebitModel::CheckCardConsume()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    const std::string printed = PrintedNum();
    auto refuse = [&](const std::string &text) {
        // the cashier sees the card's number; the log keeps it masked
        std::string logged = text;
        if (!printed.empty())
            for (std::size_t at = logged.find(printed); at != std::string::npos;
                 at = logged.find(printed, at + 1))
                logged.replace(at, printed.size(), MaskedCardNo(printed));
        core::LogWarn(logged);
        prompt.message(text);
        return false;
    };
    // 1. expiry
    const core::TDateTime deadline = IsIc() ? m_cardData->IssueData.Deadline : m_cardUser->CardUserDeadline;
    if (params::IsCardTypeWithDeadline(CardType()) && deadline.Value() > 0) {
        const core::TDateTime now = m_parts.Clock->Now();
        const core::TDateTime dayEnd = core::IncDay(core::DateOf(deadline), 1);
        if (!(now < dayEnd))
            return refuse(core::Format("当前消费卡[%s]用户已过有效期，不能继续使用！", printed));
        const int left = static_cast<int>(std::floor(core::DateOf(deadline).Value() - core::DateOf(now).Value()));
        if (left <= 30) {
            const std::string text = core::Format("当前消费卡[%s]用户剩余有效时间[%d]天，请注意及时续卡！", printed, left);
            core::LogWarn(text);
            prompt.message(text);
        }
    }
    // 2. the card user as the local exception lists see it
    std::unique_ptr<model::TCardUser> local;
    try {
        services::ICardUserService *users = m_parts.CardUsers;
        std::shared_ptr<services::ICardUserService> own;
        if (!users) {
            own = localdb::CreateCardUserService(false);
            users = own.get();
        }
        local = users->LoadCardUser(CardUserNum(), printed, PhysicalNum());
    } catch (const std::exception &e) {
        core::LogError(std::string("读取消费卡用户失败：") + e.what());
    }
    if (!local)
        return refuse(core::Format("消费卡用户[%d]不存在", CardUserNum()));
    const int enrolBranch = IsIc() ? m_cardData->IssueData.BranchNum : m_cardUser->CardUserEnrollShop;
    // 3. state
    if (params::CardUserStateCode(*local) != 3)
        return refuse(core::Format("当前消费卡状态为[%s]，不能消费！", params::CardUserStateName(*local)));
    // 4. lock
    if (local->CardUserLocked)
        return refuse(core::Format("消费卡[%s]存在异常意外:[此卡已被中心锁定]", printed));
    // 5. replaced card
    if (local->CardUserPrintedNum != printed || local->CardUserPhysicalNum != PhysicalNum()) {
        core::LogWarn(core::Format("该用户[%s]已换新卡，旧卡不允许使用！", MaskedCardNo(local->CardUserPrintedNum)));
        prompt.message(core::Format("该用户[%s][%s]已换新卡，旧卡[%s][%s]不允许使用！",
                                    local->CardUserPrintedNum, local->CardUserPhysicalNum, printed,
                                    PhysicalNum()));
        return false;
    }
    // 6. the line's card user
    if (m_payment && m_payment->PaymentCustNum != 0 && m_payment->PaymentCustNum != CardUserNum())
        return refuse(core::Format("当前会员卡[%d]和结账单登记不一致，请确认！", CardUserNum()));
    // 7. branch
    if (!params::IsCardUsableInBranch(enrolBranch, CardType()))
        return refuse(core::Format("当前消费卡[%s]不允许在本店使用！", printed));
    // 8. the IC card's own totals
    if (IsIc()) {
        const platform::TPurseData &purse = m_cardData->PurseData;
        if (std::fabs(purse.TotalDeposit - purse.TotalConsume - purse.Balance) > 0.01) {
            if (prompt.confirm("会员卡内存款金额和消费金额的差额和卡内余额不一致，是否修复？")) {
                m_parts.RepairIcCardTotals(*m_cardData);
            }
            core::LogWarn("会员卡内存款金额和消费金额的差额和卡内余额不一致");
            return false;
        }
        // 9. the card against the centre
        if (!S().IsLocalDataMode() && m_cardUser) {
            const model::TCardBalance *b = m_cardUser->PeekCardBalance();
            const double central = b ? b->CardBalanceMoney : 0.0;
            if (std::fabs(purse.Balance - central) > 0.01
                && !prompt.confirm(core::Format("卡内余额[%f]和数据库余额[%f]不一致，是否继续？", purse.Balance, central))) {
                core::LogWarn(core::Format("卡内余额[%f]和数据库余额[%f]不一致", purse.Balance, central));
                return false;
            }
        }
    }
    // 10. incomplete holder data: a question, never a refusal
    const auto parameter = params::GetCardParameter();
    if (parameter && parameter->CardInfoWarning && !(m_payment && m_payment->ConsumeRevokeFlag)) {
        const std::string phone = IsIc() ? m_cardData->CustData.Phone : m_cardUser->CardUserPhone;
        if (!core::IsPhoneNumber(phone) && prompt.confirm("当前会员卡信息不完整，是否现在补充？")) {
            if (S().IsOnline() || !S().IsLocalDataMode()) {
                try {
                    if (m_parts.ShowModifyCustInfoForm)
                        m_parts.ShowModifyCustInfoForm(*local);
                    else
                        prompt.message("ShowModifyCustInfoForm接口尚未实现！");
                } catch (const std::exception &e) {
                    core::LogError(core::Format("远程校验会员卡信息完整性失败！[%s]", e.what()));
                    prompt.message(core::Format("远程校验会员卡信息完整性失败！\r\n[%s]", e.what()));
                }
            } else {
                prompt.message("当前网络不通畅，请稍后再试！");
            }
        }
    }
    // 11. nothing to debit
    if (IsZero(m_consumeMoney, 0.0001) && IsZero(m_invoice, 0.0001)) {
        if (m_payment)
            m_payment->PaymentBalance = 0;
        m_focus = "money";
        return refuse("[消费金额]和[发票金额]都为零，请检查输入！");
    }
    // 12. minimum balance
    const double limit = (m_payment && m_payment->ConsumeRevokeFlag) ? 0.0 : params::GetCardConsumeLimit(CardType());
    if (Balance() - m_consumeMoney - limit < -0.001)
        return refuse(core::Format("当前消费卡[%s]余额小于最低控制金额必须充值才能消费！", printed));
    // 13. reversal
    if (m_consumeMoney >= 0)
        return true;
    if (m_invoice > 0) {
        m_focus = "invoice";
        core::LogWarn("[消费金额]小于0时[发票金额]不能大于0！");
        prompt.tip("[消费金额]小于0时[发票金额]不能大于0！");
        return false;
    }
    if (m_reversal || TenantIn(debittenants::ReversalConfirmExempt))
        return true;
    // the cashier confirms the card's refund knowing how much goes back onto it
    if (!prompt.confirm(core::Format("退款金额[%.2f]\r\n如果[消费金额]或[发票金额]小于0，系统将对消费卡做反消费操作！是否继续？",
                                     -m_consumeMoney))) {
        core::LogInfo("用户取消卡反消费操作！");
        m_focus = "money";
        return false;
    }
    return true;
}

// --- the debit -------------------------------------------------------------------------------

std::string CardDebitModel::JournalKey() const
{
    return m_payment ? m_payment->PaymentNo : std::string();
}

bool CardDebitModel::EarlierDebitOpen() const
{
    if (!m_parts.Journal || JournalKey().empty())
        return false;
    for (const CardDebitJournalEntry &entry : m_parts.Journal->Entries())
        if (entry.PaymentNo == JournalKey())
            return true;
    return false;
}

std::unique_ptr<model::TCardConsume> CardDebitModel::BookedBefore() const
{
    if (!m_payment || m_payment->PaymentNo.empty())
        return nullptr;
    if (m_reversal && !IsIc() && m_parts.CardRemote) {
        // A reversal is asked under its own key: the payment's number alone finds the sale's
        // own debit, and every attempt of a reversal asks again before it posts.
        return BookedReversalOf(m_parts, m_payment->PaymentNo, CardUserNum(), m_payment->PaymentMoney);
    }
    return BookedConsumeOf(m_parts, *m_payment, CardUserNum(), IsIc());
}

void CardDebitModel::CompleteFromBooked(const model::TCardConsume &booked)
{
    CompletePaymentFromConsume(*m_payment, booked, !IsIc());
}

std::unique_ptr<model::TCardConsume> CardDebitModel::SaveWithReadBack(model::TCardConsume &record, bool &unknown)
{
    services::rpc::IMemberRpcService &member = *m_parts.Member;
    services::rpc::ICardRemoteRpcService &remote = *m_parts.CardRemote;
    const std::string &book = S().BookCode();
    // `unknown`: a post went out without a refusal or the record in its reply, so the centre
    // may hold it, and stays so until a proof: a later post may be refused only because the
    // centre holds the number already. `pending`: no read-back answered since that post, so a
    // post now could debit twice.
    unknown = false;
    bool pending = false;
    // the centre's refusal of a post that followed no unknown one: nothing is debited once a
    // read-back proves it, for a centre that booked the debit and answered an error in place of
    // its record has taken the money
    bool refused = false;
    // the last read-back answered that the centre holds no record under the number
    bool readNotHeld = false;
    bool neverSent = false;
    auto heldEqual = [&]() -> std::unique_ptr<model::TCardConsume> {
        readNotHeld = false;
        try {
            auto held = remote.ReadCardConsume(book, record.ConsumeFid);
            if (held && SameCardConsume(*held, record)) {
                core::LogInfo("远程校验卡消费成功");
                return held;
            }
            if (!held)
                pending = false;
            readNotHeld = !held;
        } catch (const std::exception &e) {
            core::LogError(std::string("远程校验卡消费失败：") + e.what());
        }
        return nullptr;
    };
    auto post = [&](int attempt) -> std::unique_ptr<model::TCardConsume> {
        try {
            auto saved = member.Consume(record);
            if (saved && saved->ConsumeFid == record.ConsumeFid)
                return saved;
            core::LogError(core::Format("第[%d]次卡消费远程保存未返回消费记录", attempt));
            unknown = pending = true;
        } catch (const std::exception &e) {
            if (attempt == 1)
                core::LogError("卡消费远程保存失败" + ErrorClass(e) + ":" + ErrorText(e));
            else
                core::LogError(core::Format("第[%d]次卡消费远程保存失败：", attempt) + e.what());
            if (services::FailureOutcome(e) != services::EPeerOutcome::Refused)
                unknown = pending = true;
            else
                refused = !unknown;
            // a first post that never left the till debited nothing: no read-back can tell more
            neverSent = attempt == 1 && services::ProvenNotSent(e);
        }
        return nullptr;
    };
    if (auto saved = post(1))
        return saved;
    if (neverSent)
        return nullptr;
    for (int attempt = 2; attempt <= 3; ++attempt) {
        m_parts.Sleeper->Sleep(std::chrono::seconds(3));
        if (auto held = heldEqual())
            return held;
        if (refused) {
            // the refusal stands once the centre says it holds nothing; it is never posted again
            if (readNotHeld)
                return nullptr;
            continue;
        }
        if (pending) {
            // the read failed: a post now could debit the card twice
            continue;
        }
        core::LogInfo(core::Format("开始第[%d]次卡消费远程保存", attempt));
        if (auto saved = post(attempt))
            return saved;
    }
    // a refusal no read-back could check proves nothing: the debit may be booked
    if (refused)
        unknown = true;
    return nullptr;
}

bool CardDebitModel::SaveMagnetic(model::TCardConsume &record, std::unique_ptr<model::TCardConsume> &saved)
{
    bool unknown = false;
    auto stored = SaveWithReadBack(record, unknown);
    if (!stored) {
        // A debit that may have been booked is never a failure, whatever the tenant: the order
        // stays settled and the journal keeps it for the supplementary debit, which asks first.
        m_outcome = unknown ? services::TPeerOutcome::Unknown(core::Format("卡消费[%s]会员中心未确认", record.ConsumeFid))
                            : services::TPeerOutcome::Refused(core::Format("卡消费[%s]未扣款", record.ConsumeFid));
        if (unknown)
            m_parts.Prompt->systemBox(kCaptionTip,
                                      core::Format(kDebitUnknown, record.ConsumeFid, record.ConsumeMoney),
                                      core::SystemIcon::Information);
        else
            m_parts.Prompt->systemBox(kCaptionTip, "会员卡扣款异常，请核实卡内余额是否正确！",
                                      core::SystemIcon::Information);
        if (!unknown && m_parts.Journal)
            m_parts.Journal->Remove(JournalKey());
        return false;
    }
    // the centre answers its date; phone, uuid and present balance are what was sent
    record.ConsumeDate = stored->ConsumeDate;
    saved = model::CloneOf(record);
    const auto parameter = params::GetCardParameter();
    if (parameter && parameter->EnableConsumeWinning) {
        saved->ConsumeSynchFlag = true;
        std::shared_ptr<services::ICardConsumeService> own;
        services::ICardConsumeService *consumes = m_parts.Consumes;
        if (!consumes) {
            own = localdb::CreateCardConsumeService(false);
            consumes = own.get();
        }
        consumes->ConsumeCenter(saved.get());
    }
    if (!m_readPrintedNum.empty() && m_readPrintedNum != saved->ConsumePrintedNum)
        core::LogError(core::Format("卡号[%s]和消费记录卡号[%s]不一致", MaskedCardNo(m_readPrintedNum),
                                    MaskedCardNo(saved->ConsumePrintedNum)));
    return true;
}

void CardDebitModel::KeepIcConsumeForNextRead(const model::TCardConsume &saved, double before) const
{
    params::TMoneyEntry entry;
    entry.Kind = kIcConsumeJournalKind;
    entry.DocumentNum = saved.ConsumeFid;
    entry.CardUserNum = saved.ConsumeCustNum;
    entry.CardSerial = std::to_string(m_cardData->SerialNo);
    entry.Stage = params::TMoneyStage::Local;
    entry.Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", m_parts.Clock->Now());
    auto onCard = model::CloneOf(saved);
    // the balance the card showed before this write: what the next read compares with
    onCard->ConsumeBalance = before;
    entry.Records.push_back(std::move(onCard));
    try {
        if (m_parts.CardOps)
            m_parts.CardOps->Write(entry);
        else
            params::TMoneyJournal(platform::ProgramDir()).Write(entry);
    } catch (const std::exception &e) {
        core::LogError(core::Format("消费[%s]写卡结果未知，卡操作日志保存失败：%s", saved.ConsumeFid, e.what()));
    }
}

bool CardDebitModel::WriteIcCard(model::TCardConsume &saved)
{
    const double before = m_cardData->PurseData.Balance;
    std::unique_ptr<platform::ISmartCardService> service;
    try {
        service = m_parts.CardService();
        if (saved.ConsumeMoney >= 0 && saved.ConsumeInvoice >= 0)
            service->Consume(saved.ConsumeMoney, saved.ConsumeInvoice, saved.ConsumePoint);
        else
            service->AntiConsume(-saved.ConsumeMoney, -saved.ConsumeInvoice, -saved.ConsumePoint);
        return true;
    } catch (const std::exception &e) {
        double after = before;
        bool read = false;
        try {
            if (service) {
                after = service->GetBalance();
                read = true;
            }
        } catch (const std::exception &readError) {
            core::LogError(std::string("读取卡内余额失败：") + readError.what());
        }
        if (read && std::fabs(before - after - saved.ConsumeMoney) <= 0.01) {
            core::LogWarn(std::string("消费卡保存数据库成功，同时消费写卡失败，但重新校验成功：") + e.what());
            return true;
        }
        if (!read) {
            // a write cut after the balance block landed cannot be told from one that never
            // reached the card: no offset on a guess; the debit stands and the card's next read
            // settles it from what the card shows
            core::LogError(std::string("消费卡保存数据库成功，同时消费写卡结果未知，留待下次读卡核实：") + e.what());
            KeepIcConsumeForNextRead(saved, before);
            m_parts.Prompt->systemBox(kCaptionTip, core::Format(kIcDebitWriteUnknown, saved.ConsumeFid, saved.ConsumeMoney),
                                      core::SystemIcon::Warning);
            return true;
        }
        core::LogError(std::string("消费卡保存数据库成功，但消费写卡失败：") + e.what());
        // the booked record is offset so the local table matches the card, which kept its money
        auto offset = model::CloneOf(saved);
        offset->ConsumeFid.clear();
        offset->ConsumeBalance = saved.ConsumeBalance - saved.ConsumeMoney;
        offset->ConsumeMoney = -saved.ConsumeMoney;
        offset->ConsumeTotalMoney = -saved.ConsumeTotalMoney;
        offset->ConsumePoint = -saved.ConsumePoint;
        offset->ConsumeDate = m_parts.Clock->Now();
        offset->ConsumeCount = saved.ConsumeCount + 1;
        offset->ConsumeType = offset->ConsumeMoney >= 0 ? "消费" : "反消费";
        offset->ConsumeUuid = m_parts.NewUuid();
        try {
            const auto [num, day] = ActiveShift();
            offset->ConsumeFid = m_parts.Orders->GenerateBizdayKey("CARD_CONSUME", "CONSUME_FID", S().BookCode(),
                                                                   S().BranchNum(), day);
            m_parts.Consumes ? m_parts.Consumes->ConsumeCenter(offset.get())
                             : localdb::CreateCardConsumeService(false)->ConsumeCenter(offset.get());
        } catch (const std::exception &offsetError) {
            core::LogError(std::string("消费卡冲正记录保存失败：") + offsetError.what());
        }
        if (m_parts.Journal)
            m_parts.Journal->Remove(JournalKey());
        m_parts.Prompt->systemBox(kCaptionTip, std::string("消费写卡失败：") + e.what(), core::SystemIcon::Information);
        return false;
    }
}

bool CardDebitModel::StoreLine(const char *failLog)
{
    try {
        if (IsActiveShiftPayment(*m_payment) || IsIc() || !m_payment->OrderNo.empty())
            StorePaymentLine(m_parts, *m_payment);
    } catch (const std::exception &e) {
        core::LogError(core::Format(failLog, m_payment->PaymentNo, e.what()));
        m_parts.Prompt->systemBox(kCaptionError, core::Format("消费卡扣款完成，但更新对应的支付明细时发生错误：%s", e.what()),
                                  core::SystemIcon::Error);
        return false;
    }
    if (m_parts.Journal)
        m_parts.Journal->Remove(JournalKey());
    return true;
}

std::optional<DebitResult> CardDebitModel::Consume()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    m_outcome = services::TPeerOutcome::Refused("");
    if (!m_consumeEnabled)
        return std::nullopt;
    // 1. the IC card on the reader must be the one registered at checkout
    if (m_medium == kMediumIc && m_cardData) {
        std::uint32_t serial = 0;
        try {
            serial = m_parts.CardService()->GetSerialNo();
        } catch (const std::exception &e) {
            core::LogError(std::string("读卡失败：") + e.what());
            if (!m_payment)
                prompt.message("读卡失败，请检查卡片是否放置正确！");
            return std::nullopt;
        }
        const std::string physical = std::to_string(serial);
        if (m_payment && !m_payment->PaymentMemo.empty()) {
            if (m_payment->PaymentMemo != physical) {
                prompt.message(kMismatch);
                core::LogWarn(core::Format("卡扣款会员卡[%s]和结账单登记[%s]不一致。", MaskedCardNo(physical),
                                           MaskedCardNo(m_payment->PaymentMemo)));
                return std::nullopt;
            }
            m_payment->PaymentMemo.clear();
        }
    }
    // a line whose consumption is already booked is only completed, never debited again
    if (m_payment && !m_payment->PaymentNo.empty()) {
        std::unique_ptr<model::TCardConsume> booked;
        try {
            booked = BookedBefore();
        } catch (const std::exception &e) {
            core::LogError(std::string("查询卡消费记录失败：") + e.what());
            prompt.systemBox(kCaptionTip, "会员卡扣款异常，请核实卡内余额是否正确！", core::SystemIcon::Information);
            // an earlier debit of this line may be booked: the line waits for an answer
            m_outcome = EarlierDebitOpen() ? services::TPeerOutcome::Unknown(e.what())
                                           : services::TPeerOutcome::Refused(e.what());
            return std::nullopt;
        }
        if (booked) {
            core::LogInfo(core::Format("单据[%s]卡消费已存在，完成支付明细", m_payment->PaymentNo));
            m_consumeEnabled = false;
            CompleteFromBooked(*booked);
            if (!StoreLine(IsIc() ? "IC消费卡扣款完成，但更新对应的支付明细时发生错误[支付单编号=%s]：%s"
                                  : "ID消费卡扣款完成，但更新对应的支付明细时发生错误[支付单编号=%s]：%s"))
                return std::nullopt;
            m_outcome = services::TPeerOutcome::Done({booked->ConsumeFid, booked->ConsumeMoney, {}});
            return DebitResult::OK;
        }
    }
    // 2. checks
    if (!CheckCardConsume()) {
        core::LogError("卡扣款检验失败");
        return std::nullopt;
    }
    // 3. numbered record
    core::LogInfo("开始卡扣款");
    m_consumeEnabled = false;
    auto record = BuildCardConsume();
    try {
        record->ConsumeFid = m_parts.Orders->GenerateBizdayKey("CARD_CONSUME", "CONSUME_FID", S().BookCode(),
                                                               S().BranchNum(), record->ShiftTableBizday);
    } catch (const std::exception &e) {
        core::LogError("生成消费单据号失败" + ErrorClass(e) + ":" + e.what());
        prompt.systemBox(kCaptionError, core::Format("生成消费单据号失败！:%s", e.what()), core::SystemIcon::Error);
        return std::nullopt;
    }
    // 4. the line's part
    if (m_payment) {
        record->ConsumeBillNum = m_payment->PaymentNo;
        record->ConsumeRevokeFlag = m_payment->ConsumeRevokeFlag;
        const std::string orderNo = m_order ? m_order->OrderNo : m_payment->OrderNo;
        record->ConsumeMemo = "销售单[" + orderNo + "]对应付款";
        record->ConsumeOrderNo = orderNo;
        record->ConsumeReCardFlag = m_payment->ShiftTableBizday != record->ShiftTableBizday
                                    || m_payment->ShiftTableNum != record->ShiftTableNum;
        record->ConsumePaycode = m_payment->PaymentPaycode;
    }
    record->ConsumeUuid = m_parts.NewUuid();
    record->ConsumeType = record->ConsumeMoney >= 0 && record->ConsumeInvoice >= 0 ? "消费" : "反消费";
    // 5. the draw
    try {
        m_parts.DrawLuckyCustomer(*record);
    } catch (const std::exception &e) {
        core::LogError(std::string("幸运顾客抽奖失败：") + e.what());
    }
    // the journal covers the booking until the line is stored
    if (m_parts.Journal && m_payment) {
        CardDebitJournalEntry entry;
        entry.BookCode = S().BookCode();
        entry.OrderNo = m_order ? m_order->OrderNo : m_payment->OrderNo;
        entry.PaymentNo = m_payment->PaymentNo;
        entry.CardUserNum = CardUserNum();
        entry.Medium = IsIc() ? kMediumIc : kMediumMagnetic;
        entry.Money = record->ConsumeMoney;
        entry.ConsumeFid = record->ConsumeFid;
        entry.ShiftNum = m_payment->ShiftTableNum;
        entry.BizDay = m_payment->ShiftTableBizday;
        entry.Reversal = m_reversal && record->ConsumeMoney < 0;
        try {
            m_parts.Journal->Write(entry);
        } catch (const std::exception &e) {
            core::LogError(std::string("卡扣款日志写入失败：") + e.what());
            prompt.systemBox(kCaptionTip, std::string("卡消费保存数据库失败：") + services::CashierFailureText(e), core::SystemIcon::Information);
            m_consumeEnabled = true;
            return std::nullopt;
        }
    }
    // 6. saving
    std::unique_ptr<model::TCardConsume> saved;
    try {
        if (IsIc()) {
            saved = m_parts.Consumes ? m_parts.Consumes->ConsumeCenter(record.get())
                                     : localdb::CreateCardConsumeService(false)->ConsumeCenter(record.get());
            if (!saved)
                saved = model::CloneOf(*record);
        } else if (!SaveMagnetic(*record, saved)) {
            return DebitResult::Abort;
        }
    } catch (const std::exception &e) {
        if (m_parts.Journal)
            m_parts.Journal->Remove(JournalKey());
        prompt.systemBox(kCaptionTip, std::string("卡消费保存数据库失败：") + services::CashierFailureText(e), core::SystemIcon::Information);
        return std::nullopt;
    }
    // 7.
    core::LogInfo("完成卡扣款");
    const std::string logLine = "卡消费流水号:" + saved->ConsumeFid + " 卡号:" + MaskedCardNo(saved->ConsumePrintedNum)
                                + " 消费类型:" + saved->ConsumeType + " 消费前余额:" + core::Format("%f", saved->ConsumeBalance)
                                + " 消费金额:" + core::Format("%f", saved->ConsumeMoney) + " 发票金额:"
                                + core::Format("%f", saved->ConsumeInvoice);
    core::LogInfo("[Before]" + logLine);
    // 8. the IC card
    if (IsIc() && !WriteIcCard(*saved))
        return DebitResult::Abort;
    // 9. the payment line
    if (m_payment) {
        m_payment->ConsumeWinningFlag = saved->ConsumeWinningFlag;
        if (m_payment->CardAntiPaymentFlag) {
            m_payment->PaymentPaid = saved->ConsumeMoney;
            m_payment->PaymentBalance = 0;
            m_payment->PaymentCardBalance = saved->ConsumeBalance - saved->ConsumeMoney;
            m_payment->PaymentCardPresentBalance = saved->ConsumePresentBalance - saved->ConsumePresentMoney;
        } else {
            m_payment->PaymentCustNum = saved->ConsumeCustNum;
            m_payment->PaymentBillNo = saved->ConsumePrintedNum;
            m_payment->PaymentMachine = platform::MachineId();
            m_payment->PaymentPaid = saved->ConsumeMoney;
            m_payment->PaymentBalance = 0;
            m_payment->PaymentPoint = saved->ConsumePoint;
            if (IsIc()) {
                m_payment->PaymentCardBalance = saved->ConsumeBalance - m_payment->PaymentMoney;
                m_payment->PaymentCardPresentBalance = 0;
                m_payment->PaymentConsumeCount = ConsumeCount() + 1;
            } else {
                m_payment->PaymentCardBalance = saved->ConsumeBalance - saved->ConsumeMoney;
                m_payment->PaymentCardPresentBalance = saved->ConsumePresentBalance - saved->ConsumePresentMoney;
                m_payment->PaymentConsumeCount = saved->ConsumeCount;
                m_payment->PaymentUuid = saved->ConsumeUuid;
            }
        }
        if (!StoreLine(IsIc() ? "IC消费卡扣款完成，但更新对应的支付明细时发生错误[支付单编号=%s]：%s"
                              : "ID消费卡扣款完成，但更新对应的支付明细时发生错误[支付单编号=%s]：%s"))
            return std::nullopt;
    }
    // 10. the IC card's upload
    if (IsIc()) {
        params::DropMemcacheCardUser();
        if (m_parts.StartIcUpload)
            m_parts.StartIcUpload(*saved);
    }
    // 11.
    core::LogInfo("[After]" + logLine + " 编号:" + std::to_string(saved->ConsumeCustNum) + " 营业日:"
                  + saved->ShiftTableBizday);
    // 12. the point balance read ahead for this card shows the debit's points at once
    if (!IsIc())
        services::rpc::SharedPointBalancePrefetch().AddPoints(saved->ConsumeCustNum, saved->ConsumePoint);
    // 13. done, whatever follows
    m_outcome = services::TPeerOutcome::Done({saved->ConsumeFid, saved->ConsumeMoney, {}});
    AfterDebit(*saved);
    return DebitResult::OK;
}

void CardDebitModel::AfterDebit(const model::TCardConsume &saved)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    if (IsIc() && saved.ConsumeRevokeFlag) {
        try {
            m_parts.CardService()->RecycleCard();
        } catch (const std::exception &e) {
            prompt.tip(std::string("回收写卡失败") + e.what());
        }
    }
    if (m_parts.PrintConsumeReceipt) {
        const auto sale = params::GetPosSaleParam();
        if (!(sale && sale->ShowPrintTips) || prompt.confirm("是否需要打印消费凭证！")) {
            try {
                m_parts.PrintConsumeReceipt(saved);
            } catch (const std::exception &e) {
                prompt.systemBox(kCaptionTip, core::Format("小票打印出错：%s", e.what()), core::SystemIcon::Information);
            }
        }
    }
    try {
        OfferPendingCardDebit(saved.ConsumeCustNum);
    } catch (const std::exception &e) {
        prompt.systemBox(kCaptionTip, core::Format("短信发送出错：%s", e.what()), core::SystemIcon::Information);
    }
}

void CardDebitModel::OfferPendingCardDebit(int cardUserNum)
{
    if (S().IsLocalDataMode() || !m_parts.DebitPendingOrder)
        return;
    std::string pending;
    try {
        pending = m_parts.Orders->FindCardUnPaid(S().BookCode(), S().BranchNum(), cardUserNum);
    } catch (const std::exception &e) {
        core::LogError(std::string("查询未扣款记录失败：") + e.what());
        return;
    }
    if (pending.empty())
        return;
    if (!m_parts.Prompt->confirm(core::Format("此卡存在未扣款记录，是否现在扣款？\r\n[%s]", pending)))
        return;
    const auto open = pending.find('[');
    const auto close = pending.find(']', open == std::string::npos ? 0 : open);
    const std::string orderNo = open != std::string::npos && close != std::string::npos
                                    ? pending.substr(open + 1, close - open - 1)
                                    : pending;
    auto order = m_parts.Orders->Read(orderNo);
    if (order && calc::HasStoredValueCardPayment(*order))
        m_parts.DebitPendingOrder(*order);
    else
        m_parts.Prompt->message("当前单据不需要储值卡重新补扣！");
}

void CardDebitModel::Query()
{
    if (!m_parts.ShowCustomerQueryForm)
        return;
    try {
        m_parts.ShowCustomerQueryForm(m_medium);
    } catch (const std::exception &e) {
        m_parts.Prompt->tip(std::string("查询失败") + "\r\n" + e.what());
    }
}

DebitResult CardDebitModel::Cancel()
{
    core::LogInfo("用户关闭卡扣款窗体");
    return DebitResult::Cancel;
}

// --- the entries -----------------------------------------------------------------------------

DebitResult ShowCardConsumeDialog(const CardDebitParts &parts,
                                  model::TPayment *payment,
                                  model::TPosOrder *order,
                                  const std::string &medium,
                                  bool reversal,
                                  services::TPeerOutcome *outcome)
{
    CardDebitModel model(parts, payment, order, medium, reversal);
    if (const auto early = model.PrepareShown())
        return *early;
    if (!parts.RunDialog)
        return DebitResult::Cancel;
    const DebitResult result = parts.RunDialog(model);
    if (outcome)
        *outcome = model.Outcome();
    return result;
}

void DebitPaymentAutomatically(const CardDebitParts &parts,
                               model::TPayment &payment,
                               model::TPosOrder *order,
                               const std::string &medium,
                               bool reversal)
{
    CardDebitModel model(parts, &payment, order, medium, reversal);
    if (!model.PrepareAutomatic())
        return;
    (void)model.Consume();
}

std::string DebitPaymentWithReadCard(const CardDebitParts &parts,
                                     model::TPayment &payment,
                                     const platform::TCardData *cardData,
                                     const model::TCardUser *cardUser,
                                     bool reversal,
                                     const std::string &medium,
                                     model::TPosOrder *order)
{
    CardDebitModel model(parts, &payment, order, medium, reversal);
    if (model.PrepareWithCard(cardData, cardUser))
        (void)model.Consume();
    const services::TPeerOutcome &outcome = model.Outcome();
    core::LogInfo(std::string("卡结算：") + (outcome.IsDone() ? "已扣款" : outcome.IsUnknown() ? "结果未知" : "未扣款"));
    return outcome.IsUnknown() ? kCardFail : "";
}

} // namespace cards
