#include "cards/renewal/RenewalModel.h"

#include "cards/iccard/IcCardRoutines.h"
#include "cards/common/DepositPaymentTypes.h"
#include "cards/common/OnlineFeePayment.h"
#include "cards/common/OpenCardOps.h"
#include "cards/common/TillOperator.h"
#include "cards/ports/ICardDrawer.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/MoneyJournal.h"
#include "params/members/CardRemote.h"
#include "params/payment/PaymentTypes.h"
#include "params/payment/PseudoOrders.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "platform/cards/CardCodecs.h"
#include "services/cardusers.h"
#include "services/posorder.h"
#include "services/jsonrpc/HttpPost.h"

#include <cmath>
#include <typeinfo>
#include <utility>

namespace cards {
namespace {

constexpr const char *kRenewalOnline = "线上结算";
constexpr const char *kNotUsableHere = "当前消费卡不允许在本店使用！";

} // namespace

core::TDateTime RenewalNewDeadline(int cardType, core::TDateTime expiry, core::TDateTime now)
{
    return params::GetCardDefaultDate(cardType, now >= expiry ? now : expiry);
}

RenewalParts RenewalParts::Filled() const
{
    RenewalParts p = *this;
    params::ISessionState &session = params::Session();
    FillTillOperator(p, session);
    if (!p.LocalDataMode)
        p.LocalDataMode = session.IsLocalDataMode();
    if (p.MachineId.empty())
        p.MachineId = platform::MachineId();
    if (!p.Clock) {
        static const core::SystemClock wall;
        p.Clock = &wall;
    }
    if (!p.ReadCardUser)
        p.ReadCardUser = [](int num) { return params::RemoteReadCardUser(num, "续卡"); };
    if (!p.PaymentTypes)
        p.PaymentTypes = [] { return BuildCardFeePaymentTypes(); };
    if (!p.AccountBankNum)
        p.AccountBankNum = [](const std::string &type) { return params::GetPaymentAccountBankNum(type); };
    if (!p.NextRelatKey)
        p.NextRelatKey = [book = p.BookCode, branch = p.BranchNum](const std::string &bizday) {
            return localdb::GetPOSOrderService(false)->GenerateBizdayKey("RELAT_CARD", "RELAT_CARD_FID", book, branch,
                                                                         bizday);
        };
    if (!p.BuildPayOrder)
        p.BuildPayOrder = [](const model::TRelatCard &renewal, const std::string &code, const std::string &token) {
            return params::BuildCardRenewalPayOrder(params::TillPseudoOrderContext(), renewal, code, token);
        };
    if (!p.RemoteRelat)
        p.RemoteRelat = [](const model::TRelatCard &renewal) { return params::RemoteRelatCard(renewal); };
    if (!p.RemoteFindRenewals)
        p.RemoteFindRenewals = [](int cardUserNum) { return params::RemoteReadBackRelatCards(cardUserNum); };
    if (!p.StoreLocally && p.LocalDataMode)
        p.StoreLocally = [](const model::TRelatCard &renewal) {
            (void)localdb::CreateCardUserService(false)->RelatCardCenter(&renewal);
        };
    if (!p.WritePayAdjustLog)
        p.WritePayAdjustLog = [](const std::string &memo, const std::string &orderNo, double money) {
            params::WriteRetailPosLog("支付结果调整", 0, "", money, memo, "", orderNo, 0, 0, 0);
        };
    return p;
}

RenewalModel::RenewalModel(RenewalParts parts)
    : m_parts(std::move(parts))
{}

bool RenewalModel::Open(const std::string &medium, const std::string &printedNum, const std::string &physicalNum,
                        int cardUserNum)
{
    std::string kind = medium.empty() ? m_parts.DefaultMedium : medium;
    std::string printed = printedNum;
    m_physicalNum = physicalNum;
    int num = cardUserNum;
    // a card switched to an electronic card opens once more, as that card
    for (int round = 0; round < 2; ++round) {
        bool again = false;
        if (!OpenOnce(kind, printed, num, again))
            return false;
        if (!again) {
            Show();
            return true;
        }
    }
    return false;
}

bool RenewalModel::OpenOnce(std::string &medium, std::string &printedNum, int &cardUserNum, bool &again)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    if (medium == "电子卡")
        medium = "磁条卡";
    if (medium == "IC卡") {
        platform::TCardData data;
        try {
            data = m_parts.CardService()->ReadCardData(true);
        } catch (const std::exception &) {
            prompt.message("读卡失败，请检查卡片是否放置正确！");
            return false;
        }
        // a card write left for this card (an earlier renewal's date among them) is made first,
        // so the new date counts from the date the card really has
        IcCardParts ic;
        ic.Prompt = m_parts.Prompt;
        ic.CardService = m_parts.CardService;
        ic.Journal = m_parts.Journal;
        if (const std::optional<IcReadResolution> pending = WritePendingCardWrites(data, ic)) {
            if (pending->What == IcReadResolution::Next::Stop)
                return false;
            try {
                data = m_parts.CardService()->ReadCardData(true);
            } catch (const std::exception &) {
                prompt.message("读卡失败，请检查卡片是否放置正确！");
                return false;
            }
        }
        if (data.IssueData.State == platform::cardstate::ECard) {
            medium = "电子卡";
            printedNum = data.CenterData.PrintedNum;
            m_physicalNum = printedNum;
            cardUserNum = data.CenterData.CardUserNum;
            again = true;
            return true;
        }
        if (data.IssueData.State != platform::cardstate::Issued) {
            prompt.message(core::Format("消费卡处于[%s]状态，不能继续操作", platform::CardStateName(data.IssueData.State)));
            return false;
        }
        if (!params::IsCardUsableInBranch(data.IssueData.BranchNum, data.CenterData.CardType)) {
            prompt.message(kNotUsableHere);
            return false;
        }
        m_medium = "IC卡";
        m_cardData = data;
        m_printedNum = data.CenterData.PrintedNum;
        m_physicalNum = std::to_string(data.SerialNo);
        m_holderName = data.CustData.CustName;
        m_cardUserNum = data.CenterData.CardUserNum;
        m_cardType = data.CenterData.CardType;
        m_oldDeadline = data.IssueData.Deadline;
        return true;
    }

    std::unique_ptr<model::TCardUser> card;
    if (cardUserNum != 0) {
        try {
            card = m_parts.ReadCardUser(cardUserNum);
        } catch (const std::exception &e) {
            prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
            return false;
        }
        std::string message;
        if (!card || !params::CheckCardPrintedNum(card.get(), printedNum, message, prompt)) {
            prompt.message(message.empty() ? "当前消费卡用户不存在，请确认是否为合法消费卡用户！" : message);
            return false;
        }
    } else if (!m_parts.InputCardUser || !m_parts.InputCardUser(card, "续卡") || !card) {
        return false;
    }
    std::string message;
    if (!params::CheckCardUserState(card.get(), "续卡", message)) {
        prompt.message(message);
        return false;
    }
    if (!params::IsCardUsableInBranch(card->CardUserEnrollShop, card->CardUserCardType)) {
        prompt.message(kNotUsableHere);
        return false;
    }
    m_medium = medium;
    m_printedNum = card->CardUserPrintedNum;
    m_physicalNum = card->CardUserPhysicalNum;
    m_holderName = card->CardUserCustName;
    m_cardUserNum = card->CardUserNum;
    m_cardType = card->CardUserCardType;
    m_oldDeadline = card->CardUserDeadline;
    m_cardUser = std::move(card);
    return true;
}

void RenewalModel::Show()
{
    m_paymentTypes = m_parts.PaymentTypes();
    m_paymentType = m_paymentTypes.empty() ? std::string() : m_paymentTypes.front();
    m_newDeadline = RenewalNewDeadline(m_cardType, m_oldDeadline, m_parts.Clock->Now());
    const auto parameter = params::GetCardParameter();
    m_fee = parameter ? parameter->DefaultRelatMoney : 0;
    if (const auto type = params::FindCardType(m_cardType))
        m_fee = type->DefaultRelatMoney;
    m_feeEditable = parameter && parameter->IsRelatMoneyModify;
}

void RenewalModel::SetFee(double fee)
{
    if (m_feeEditable)
        m_fee = fee;
}

bool RenewalModel::CheckInput()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    if ((m_paymentType == "银联卡" || m_paymentType == "支票") && m_billRef.empty()) {
        prompt.message("银联卡(支票)收款方式需要输入参考银联卡单据号");
        return false;
    }
    if (m_paymentType.empty()) {
        prompt.message("请选择[收款方式]！");
        return false;
    }
    if (m_parts.BranchNum == params::kCentreAccountBranch) {
        std::unique_ptr<model::TCardUser> central;
        try {
            central = m_parts.ReadCardUser(m_cardUserNum);
        } catch (const std::exception &e) {
            core::LogError(std::string("续卡读取会员卡失败：") + e.what());
        }
        if (!central) {
            prompt.message("当前消费卡用户不存在，请确认是否为合法消费卡用户！");
            return false;
        }
    }
    const core::TDateTime lastDay = core::EncodeDateTime(2100, 1, 1, 23, 59, 1, 0);
    const core::TDateTime endOfExpiry = core::IncSecond(core::DateOf(m_oldDeadline), 24 * 3600 - 1);
    if (endOfExpiry > lastDay) {
        prompt.message("消费卡用户的有效期是 2100-01-01, 不允许续卡！");
        return false;
    }
    return true;
}

bool RenewalModel::Confirm()
{
    if (m_running || !m_confirmEnabled)
        return false;
    m_running = true;
    struct Done
    {
        bool &Flag;
        ~Done() { Flag = false; }
    } done{m_running};

    core::IPrompt &prompt = *m_parts.Prompt;
    if (!CheckInput())
        return false;
    // an earlier renewal of this card whose fee was never learnt is read back before another; one
    // its read-back completed is this card's renewal: the screen closes, and the card opened again
    // counts its next renewal from the date the centre holds now
    TEarlierCompleted earlier;
    if (!SettleOpenCardOps(m_parts.Journal, params::cardop::kRenewal, m_cardUserNum, prompt, "续卡", &earlier))
        return earlier.Done;
    const bool online = m_paymentType == kRenewalOnline;

    auto record = std::make_unique<model::TRelatCard>();
    record->SystemBookCode = m_parts.BookCode;
    record->BranchNum = m_parts.BranchNum;
    record->ShiftTableBizday = m_parts.ShiftBizday;
    record->ShiftTableNum = m_parts.ShiftNum;
    record->RelatCardCustNum = m_cardUserNum;
    record->RelatCardCardType = m_cardType;
    record->RelatCardCustName = m_holderName;
    record->RelatCardPrintedNum = m_printedNum;
    record->RelatCardPhysicalNum = m_physicalNum;
    record->RelatCardOldDeadline = m_oldDeadline;
    record->RelatCardNewDeadline = m_newDeadline;
    record->RelatCardOperator = m_parts.OperatorName;
    record->RelatCardOperateTime = m_parts.Clock->Now();
    record->RelatCardMoney = m_fee;
    record->RelatCardPaymentTypeName = m_paymentType;
    record->RelatCardPaymentType = CardFeePaymentTypeCode(m_paymentType, online);
    record->AccountBankNum = m_parts.AccountBankNum(m_paymentType);
    record->RelatCardBillref = m_billRef;
    record->RelatCardMachine = m_parts.MachineId;
    record->UnCheckShiftTable = m_parts.LocalDataMode;
    try {
        record->RelatCardFid = m_parts.NextRelatKey(m_parts.ShiftBizday);
    } catch (const std::exception &e) {
        core::LogError(std::string("生成续卡单据号失败") + core::ErrorClassName(e) + ":" + e.what());
        prompt.systemBox("错误", core::Format("生成续卡单据号失败！:%s", e.what()), core::SystemIcon::Error);
        m_confirmEnabled = false;
        return false;
    }
    m_record = std::move(record);

    // numbered and journalled before any money moves
    std::optional<params::TMoneyEntry> entry;
    if (m_parts.Journal) {
        entry.emplace();
        entry->Kind = params::cardop::kRenewal;
        entry->DocumentNum = m_record->RelatCardFid;
        entry->CardUserNum = m_cardUserNum;
        if (m_cardData)
            entry->CardSerial = std::to_string(m_cardData->SerialNo);
        entry->Stage = params::TMoneyStage::Numbered;
        entry->Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", m_parts.Clock->Now());
        entry->Records.push_back(params::WithoutSecrets(*m_record));
        m_parts.Journal->Write(*entry);
    }
    const auto mark = [&](params::TMoneyStage stage) {
        if (!entry)
            return;
        entry->Records.clear();
        entry->Records.push_back(params::WithoutSecrets(*m_record));
        m_parts.Journal->Mark(*entry, stage);
    };

    if (online) {
        // from the pay number on the customer's money may be moving: in flight under it
        const auto calling = [&] {
            if (!entry)
                return;
            entry->Peer = params::cardpeer::kOnlinePayment;
            entry->PaymentRef = m_record->RelatCardPayNo;
            entry->Amount = m_fee;
            KeepFeePayMode(*entry, m_parts.OnlinePayments);
            mark(params::TMoneyStage::InFlight);
        };
        const services::TPeerOutcome payment = PayOnline(calling);
        if (!payment.IsDone()) {
            // a payment that was made and failed, or whose outcome is unknown, closes the screen
            // with the record's number cleared; a code never given (or never sent) leaves it open
            m_closes = !m_record->RelatCardPayNo.empty() && !payment.NotSent;
            if (payment.IsUnknown()) {
                // the fee may be taken: the entry stays open under its numbers and is read back
                // before this card is renewed again (the cashier was told its number and fee)
                mark(params::TMoneyStage::Unknown);
                m_record->RelatCardFid.clear();
                return false;
            }
            if (entry)
                m_parts.Journal->Remove(*entry);
            m_record->RelatCardFid.clear();
            return false;
        }
    } else if (m_parts.Drawer) {
        OpenCashDrawerFor(DrawerRule::OnlyControlled, m_paymentType, *m_parts.Drawer);
    }
    mark(params::TMoneyStage::Done);

    std::unique_ptr<model::TRelatCard> held;
    std::string failure;
    bool refused = false;
    bool neverSent = false;
    try {
        held = m_parts.RemoteRelat(*m_record);
        if (!held || held->RelatCardFid != m_record->RelatCardFid)
            failure = "会员中心未返回续卡记录";
    } catch (const std::exception &e) {
        failure = e.what();
        refused = services::FailureOutcome(e) == services::EPeerOutcome::Refused;
        neverSent = services::ProvenNotSent(e);
    }
    // a request that never left the till booked nothing: there is nothing to read back
    if (refused && !online && !neverSent) {
        // a centre that booked the renewal and answered an error object in place of it has
        // taken the fee: the refusal stands only once the centre shows no renewal under the number
        switch (HeldRenewal(held)) {
        case services::EHeld::Held:
            failure.clear();
            break;
        case services::EHeld::NotHeld:
            break;
        case services::EHeld::CannotTell:
            refused = false;
            break;
        }
    }
    if (!failure.empty()) {
        core::LogError(std::string("续卡失败！") + "\n" + failure);
        if (refused && !online) {
            // the centre did nothing and no payment waits for it: told once, nothing retried
            if (entry)
                m_parts.Journal->Remove(*entry);
            m_record->RelatCardFid.clear();
            prompt.systemBox("提示", core::Format("续卡失败：%s", failure), core::SystemIcon::Error);
            return false;
        }
        if (entry)
            m_parts.Journal->Note(*entry, failure);
        if (refused) {
            const std::string kept =
                entry ? core::Format("\r\n续卡费[%.2f]已在线收取，系统将按续卡单[%s]自动重新登记！", m_fee,
                                     m_record->RelatCardFid)
                      : std::string();
            prompt.systemBox("提示", core::Format("续卡失败：%s", failure) + kept, core::SystemIcon::Error);
            return false;
        }
        // not known to have failed: the cashier gets the renewal's number and fee, not the
        // transport's words (those are in the log)
        prompt.systemBox("提示",
                         core::Format("续卡单[%s]金额[%.2f]会员中心尚未确认是否登记，系统将按此单号向会员中心核实，"
                                      "请勿重新收费续卡！",
                                      m_record->RelatCardFid, m_fee),
                         core::SystemIcon::Error);
        return false;
    }
    // the centre's answer does not carry the online payment's number: the till's copy keeps it
    if (held->RelatCardPayNo.empty())
        held->RelatCardPayNo = m_record->RelatCardPayNo;
    m_record = std::move(held);
    mark(params::TMoneyStage::Central);
    bool storedLocally = true;
    if (m_parts.StoreLocally) {
        try {
            m_parts.StoreLocally(*m_record);
        } catch (const std::exception &e) {
            // the entry stays at the centre's mark: the resolver stores it at the till later
            storedLocally = false;
            core::LogError(std::string("续卡本地保存失败：") + e.what());
            if (entry)
                m_parts.Journal->Note(*entry, e.what());
        }
    }
    if (storedLocally)
        mark(params::TMoneyStage::Local);

    if (m_cardData && !WriteCard()) {
        // the centre holds the renewal: the card gets its date at its next read
        return false;
    }
    if (entry && storedLocally)
        m_parts.Journal->Remove(*entry);
    if (prompt.confirm("是否需要打印续卡凭证！") && m_parts.PrintVoucher)
        m_parts.PrintVoucher(*m_record);
    return true;
}

services::EHeld RenewalModel::HeldRenewal(std::unique_ptr<model::TRelatCard> &held) const
{
    if (!m_parts.RemoteFindRenewals)
        return services::EHeld::CannotTell;
    std::unique_ptr<model::TRelatCardArray> renewals;
    try {
        renewals = m_parts.RemoteFindRenewals(m_record->RelatCardCustNum);
    } catch (const std::exception &e) {
        core::LogError(std::string("续卡结果核实失败：") + e.what());
        return services::EHeld::CannotTell;
    }
    if (!renewals)
        return services::EHeld::CannotTell;
    for (int i = 0; i < renewals->Count(); ++i)
        if (const model::TRelatCard *one = renewals->GetItems(i); one && one->RelatCardFid == m_record->RelatCardFid) {
            core::LogInfo(core::Format("续卡单[%s]会员中心已登记", m_record->RelatCardFid));
            held = model::CloneOf(*one);
            return services::EHeld::Held;
        }
    return services::EHeld::NotHeld;
}

bool RenewalModel::AskBillRef()
{
    const std::optional<std::string> ref = m_parts.Prompt->inputCode("请输入参考单据号：", m_billRef, false);
    if (!ref)
        return false;
    m_billRef = *ref;
    return true;
}

bool RenewalModel::WriteCard()
{
    try {
        m_parts.CardService()->SetDeadline(m_record->RelatCardNewDeadline);
    } catch (const std::exception &e) {
        core::LogError(std::string("续卡写卡失败！") + "\n" + e.what());
        m_parts.Prompt->message(core::Format("续卡写卡失败：%s", e.what()));
        return false;
    }
    return true;
}

services::TPeerOutcome RenewalModel::PayOnline(const std::function<void()> &calling)
{
    core::IPrompt &prompt = *m_parts.Prompt;
    if (m_fee < 0) {
        prompt.message("线上支付交易不允许小于0！");
        return services::TPeerOutcome::Refused("");
    }
    if (!m_parts.OnlinePayments || !m_parts.Scheduler) {
        prompt.message(std::string(kRenewalOnline) + "接口尚未实现！");
        return services::TPeerOutcome::Refused("");
    }
    TOnlineFeeParts parts;
    parts.Payments = m_parts.OnlinePayments;
    parts.Prompt = m_parts.Prompt;
    parts.Scheduler = m_parts.Scheduler;
    parts.Dispatcher = m_parts.Dispatcher;
    parts.RunUntil = m_parts.RunUntil;
    parts.CountdownSeconds = 61;
    parts.ExtraSeconds = 70;
    TOnlineFeeTexts texts;
    texts.Reverse = "线上支付交易不允许小于0！";
    texts.FailedLog = "在线续卡支付支付失败[%s]";
    texts.Failed = "在线续卡支付失败[%s]";
    // named as the journal and the login name the renewal
    texts.Operation = core::Format("续卡单[%s]", m_record->RelatCardFid);
    texts.LeftOpen = "支付结果未确认，系统将按此单号自动核实，请勿重新收费续卡！";
    OnlineFeePayment fee(parts, texts);
    m_feeEditable = false;
    if (!fee.AskPayCode(m_fee))
        return services::TPeerOutcome::Refused("");
    m_record->RelatCardPaymentTypeName = fee.PayTypeName();
    std::unique_ptr<model::TPosOrder> order;
    try {
        order = m_parts.BuildPayOrder(*m_record, fee.Code(), fee.BankReference());
    } catch (const std::exception &e) {
        core::LogError(std::string("生成续卡支付单失败：") + e.what());
        prompt.message(core::Format("在线续卡支付失败[%s]", e.what()));
        return services::TPeerOutcome::Refused("");
    }
    m_record->RelatCardPayNo = order->OrderNo;
    calling();
    const services::TPeerOutcome paid = fee.Pay(std::move(order), m_parts.OperatorName);
    if (!paid.IsDone())
        return paid;
    if (fee.Confirmed()) {
        core::LogInfo(core::Format("在线续卡单据号[%s]收银确认为支付成功。", m_record->RelatCardFid));
        if (m_parts.WritePayAdjustLog)
            m_parts.WritePayAdjustLog("在线续卡收银员确认调整为支付成功", m_record->RelatCardPayNo,
                                      m_record->RelatCardMoney);
    }
    if (paid.Proof.Amount && std::fabs(*paid.Proof.Amount) > 0.0001)
        m_record->RelatCardMoney = *paid.Proof.Amount;
    if (!fee.PaidTypeName().empty())
        m_record->RelatCardPaymentTypeName = fee.PaidTypeName();
    return paid;
}

int ShowRelatCardForm(const std::string &medium, const std::string &printedNum, const std::string &physicalNum,
                      int cardUserNum, const RenewalParts &parts, const std::function<int(RenewalModel &model)> &run)
{
    RenewalModel model(parts.Filled());
    if (!model.Open(medium, printedNum, physicalNum, cardUserNum))
        return 2;
    return run ? run(model) : 2;
}

} // namespace cards
