#include "checkout/cards/CardTenderCommon.h"

#include "core/Exception.h"
#include "core/FormatFloat.h"
#include "core/SecretMask.h"
#include "core/prompt/IPrompt.h"
#include "model/sales.h"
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
