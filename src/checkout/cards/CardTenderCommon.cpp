#include "checkout/cards/CardTenderCommon.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "core/prompt/IPrompt.h"
#include "model/cards.h"
#include "model/runtime/CloneOf.h"
#include "model/sales.h"
#include "params/members/CardRemote.h"
#include "params/retail/ParamGetters.h"
#include "params/retail/RemoteClients.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"

#include <cmath>

namespace checkout {

core::TDateTime CardTenderNow()
{
    return params::HasSession() ? params::Session().Now() : core::Now();
}

std::string CardTenderMachine(const MachineIdSource &source)
{
    return source ? source() : platform::MachineId();
}

CardInputKind LastInputKind(const TCardTenderPorts &ports)
{
    return ports.LastCardInputKind ? ports.LastCardInputKind() : CardInputKind::None;
}

bool ConfirmCardPassword(const TCardTenderPorts &ports, const std::string &password, bool needed)
{
    if (password.empty() || password == "0" || !needed
        || LastInputKind(ports) == CardInputKind::PayCode)
        return true;
    // a password that must be asked is never waved through for want of the PIN pad
    return ports.VerifyCardPassword && ports.VerifyCardPassword(password);
}

void FillPaidTender(model::TPayment &payment, double amount, double orderBalance)
{
    payment.PaymentReceive = amount;
    payment.PaymentMoney = std::fabs(amount) > std::fabs(orderBalance) ? orderBalance : amount;
    payment.PaymentChange = 0;
    payment.PaymentPaid = payment.PaymentMoney;
    payment.PaymentBalance = 0;
}

void ClearOrderCard(model::TPosOrder &order)
{
    order.OrderCardUser.clear();
    order.OrderCardTypeDesc.clear();
    order.OrderPrintedNum.clear();
    order.OrderCardOpenId.clear();
    order.OrderCardAlipayNo.clear();
    order.OrderCardUserNum = 0;
    order.CardChangeBalance = 0;
    order.OrderCardType = 0;
    order.EnableCardChange = false;
    order.CardUserChangeEnabled = false;
    order.UsedTicketNoDiscount = false;
}

namespace {

//! The texts of a connection to the server that dropped: the till works offline after them.
bool IsDroppedConnection(const std::exception &error)
{
    const auto *own = dynamic_cast<const core::Exception *>(&error);
    if (!own || std::string(own->ClassName()) != "EROException")
        return false;
    const std::string text = error.what();
    return text == "与服务器的连接被重置" || text == "无法与服务器建立连接"
           || text == "A connection with the server could not be established"
           || text == "The connection with the server was reset";
}

} // namespace

bool CheckChipCardRemotely(const ChipCardCheckParts &parts,
                           const model::TCardUser &card,
                           const platform::TCardData *chip,
                           const std::string &printedNum,
                           const std::string &physicalNum,
                           double amount)
{
    const auto parameter = params::GetCardParameter();
    const double minimum = parameter ? parameter->ConsumeChechRemoteMinMoney : 0;
    const bool localData = params::HasSession() && params::Session().IsLocalDataMode();
    // an amount a hundredth below the minimum is not checked; 0.009 below is
    if (!localData || !(amount - minimum > -0.01 + 1e-9))
        return true;
    core::IPrompt &prompt = parts.Prompt;
    if (!params::Session().IsOnline()) {
        prompt.message("当前网络不通畅，无法进行远程校验会员卡，请在网络连通后再试！");
        return false;
    }
    model::TCardUser asked;
    asked.SystemBookCode = params::Session().BookCode();
    asked.CardUserNum = card.CardUserNum;
    asked.CardUserPrintedNum = printedNum;
    asked.CardUserPhysicalNum = physicalNum;
    if (chip) {
        asked.CardUserDepositCount = chip->TotalData.DepositCount;
        asked.CardUserConsumeCount = chip->TotalData.ConsumeCount;
        model::TCardBalance *balance = asked.GetCardBalance();
        balance->CardBalanceMoney = chip->PurseData.Balance;
        balance->CardBalanceTotalDeposit = chip->PurseData.TotalDeposit;
        balance->CardBalanceTotalConsume = chip->PurseData.TotalConsume;
    }
    asked.CardUserTotalInvoice = amount;
    std::unique_ptr<model::TCardUserCheckResult> check;
    try {
        check = parts.Check ? parts.Check(asked) : params::RemoteCheckCardUser(asked);
    } catch (const std::exception &e) {
        if (IsDroppedConnection(e)) {
            if (parts.SetOnline)
                parts.SetOnline(false);
            else if (auto *session = dynamic_cast<params::TSessionState *>(&params::Session()))
                session->Online = false;
        }
        prompt.message(core::Format("远程校验会员卡失败！\r\n[%s]", e.what()));
        return false;
    }
    if (check && check->CheckResult)
        return true;
    if (check && check->Warnning)
        return prompt.confirm(check->CheckMsg + "，确定要继续？");
    const std::string message = check ? check->CheckMsg : std::string();
    core::LogError(core::Format("会员卡%d远程校验不通过：%s", card.CardUserNum, message));
    prompt.message("会员卡远程校验不通过：" + message);
    return false;
}

void AttachCardClient(model::TPosOrder &order, const model::TCardUser &card, const CardClientFinder &find)
{
    if (card.CardUserRefNum.empty())
        return;
    std::unique_ptr<model::TPosClient> client;
    try {
        if (find)
            client = find(card.CardUserRefNum);
        else if (params::HasSession())
            client = params::FindPosClientByNum(params::Session().BookCode(), card.CardUserRefNum);
    } catch (const std::exception &e) {
        // the client only prices the order for its agreements; the card still pays
        core::LogError(std::string("读取会员卡关联客户失败：") + e.what());
    }
    if (!client)
        return;
    order.ClientFid = client->ClientFid;
    order.SetPosClient(std::move(client));
}

std::string WorkMediumOf(const CardTenderParts &parts, const std::string &medium)
{
    std::string work = medium;
    if (work.empty())
        work = parts.ConfiguredMedium ? parts.ConfiguredMedium() : std::string();
    if (work.empty() || work == "电子卡")
        work = "磁条卡";
    return work;
}

std::string ReaderFailureText(const std::exception &error)
{
    const auto *own = dynamic_cast<const core::Exception *>(&error);
    return std::string("请将卡片放到读写器上！\r\n") + (own ? own->ClassName() : "Exception")
           + error.what();
}

bool ReadShowingError(core::IPrompt &prompt, const std::function<void()> &read)
{
    try {
        read();
        return true;
    } catch (const std::exception &e) {
        prompt.systemBox("错误", e.what(), core::SystemIcon::Error);
        return false;
    }
}

std::string FenText(double value)
{
    return core::FormatFloat("0.00", value);
}

std::string CardNumberForLog(const std::string &number)
{
    return core::MaskPaymentCode(number);
}

CardIdentify CardIdentifyOver(const TCardTenderPorts &ports, core::IPrompt &prompt, CardIdentifyReads reads)
{
    return [&ports, &prompt, reads = std::move(reads)](const CardIdentifyRequest &request) {
        IdentifiedCard out;
        if (!request.Order)
            return out;
        CardIdentifyParts parts{ports, prompt, reads};
        parts.Restart = [&out](const std::string &medium, const std::string &printedNum, int cardUserNum) {
            out.Result = IdentifiedCard::Outcome::Restart;
            out.RestartMedium = medium;
            out.RestartPrintedNum = printedNum;
            out.RestartCardUserNum = cardUserNum;
            return 0;
        };
        parts.GiftCardCode = [&out](model::TPosOrder &, const std::string &code, bool) -> std::optional<int> {
            out.Result = IdentifiedCard::Outcome::GiftCardCode;
            out.GiftCardCode = code;
            return 0;
        };
        // The routine reads the order only; just its gift-card hand-over could write it, and
        // here that hand-over only records the code.
        CardIdentified card = IdentifyCard(CardIdentifyPolicyOf(request.Caller), parts,
                                           const_cast<model::TPosOrder &>(*request.Order), request.Medium,
                                           request.PrintedNum, request.CardUserNum);
        if (card.Outcome == IdentifyOutcome::HandedOver)
            return out;
        if (!card.IsIdentified()) {
            out.Result = IdentifiedCard::Outcome::Stopped;
            return out;
        }
        out.Result = IdentifiedCard::Outcome::Identified;
        out.WorkMedium = std::move(card.WorkMedium);
        out.AcctMedium = std::move(card.RecordedMedium);
        out.CardUser = std::move(card.CardUser);
        out.Balance = card.Balance;
        out.NeverUsed = card.NeverUsed;
        out.PhysicalNum = std::move(card.PhysicalNum);
        out.PrintedNum = std::move(card.PrintedNum);
        out.Password = std::move(card.Password);
        out.CardData = std::move(card.CardData);
        out.InputKind = static_cast<int>(card.InputKind);
        return out;
    };
}

} // namespace checkout
