/*
 * Puts the printed number back on a card in one guarded sequence: the typed number must equal the
 * member record's, the card on the reader must belong to the same card user, and only then is the
 * number written and read back. The typed text, its selection flag and the outcome are the shared
 * state; touch keys and the code input change the text, and Confirm judges it. A refusal leaves
 * the outcome Open, so the cashier can correct the number and confirm again.
 */
#include "cards/repair/CardRepairModel.h"

#include "cards/input/InputDialogCore.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/SecretMask.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/session/SessionState.h"

#include <exception>

namespace cards {

namespace {

std::string RepairTrimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

} // namespace

CardRepairModel::CardRepairModel(const model::TCardUser &card, CardRepairParts parts)
    : m_card(card)
    , m_parts(std::move(parts))
{
    if (m_parts.Keyboard)
        m_parts.Keyboard->CapsLockOff();
    // An unknown card type leaves the name empty rather than failing the dialog.
    if (const auto type = params::FindCardType(card.CardUserCardType))
        m_typeName = type->CardTypeName;
}

void CardRepairModel::TouchKey(const std::string &key)
{
    if (m_outcome != Outcome::Open)
        return;
    if (key == "取消")
        Cancel();
    else if (key == "确定") {
        // A blank number makes this touch key do nothing, while a direct Confirm call answers it
        // with a message.
        if (!RepairTrimmed(m_printed).empty())
            Confirm();
    } else if (key == "Backspace") {
        ReplaceSelectedText(m_printed, m_printedSelected, true);
        // pop_back on an empty string is undefined, and the text may be empty after the selection
        // was replaced.
        if (!m_printed.empty())
            m_printed.pop_back();
    } else if (key == "00" || (key.size() == 1 && key[0] >= '0' && key[0] <= '9')) {
        ReplaceSelectedText(m_printed, m_printedSelected, true);
        m_printed += key;
    }
}

void CardRepairModel::Refuse(const char *text)
{
    m_parts.Prompt->message(text);
    m_printedSelected = true;
}

void CardRepairModel::AskNumber()
{
    if (const auto typed = m_parts.Prompt->inputCode(repairtexts::kAskNumber, m_printed, false)) {
        m_printed = *typed;
        m_printedSelected = false;
    }
}

// Acts only on an open dialog, so a late call cannot turn Ok into Cancelled.
void CardRepairModel::Cancel()
{
    if (m_outcome == Outcome::Open)
        m_outcome = Outcome::Cancelled;
}

void CardRepairModel::Confirm()
{
    if (m_outcome != Outcome::Open)
        return;
    const std::string typed = RepairTrimmed(m_printed);
    if (typed.empty()) {
        Refuse(repairtexts::kEnterNumber);
        return;
    }
    const std::string &central = m_card.CardUserPrintedNum;
    if (central.empty()) {
        Refuse(repairtexts::kCentralBlank);
        return;
    }
    // Exact text comparison: "00123" does not match "123".
    if (typed != central) {
        Refuse(repairtexts::kMismatch);
        return;
    }
    std::unique_ptr<platform::ISmartCardService> service;
    platform::TCenterData centre;
    try {
        // Creating the service sits inside the try, so a reader that cannot be opened is reported
        // like a failed read.
        service = m_parts.CardService();
        centre = service->ReadCenterData();
    } catch (const std::exception &) {
        Refuse(repairtexts::kReadFailed);
        return;
    }
    if (centre.CardUserNum != m_card.CardUserNum) {
        Refuse(repairtexts::kOtherCard);
        return;
    }
    params::ISessionState &session = params::Session();
    const std::string shown = core::MaskPaymentCode(central);
    session.Log().LogInfo("开始修复卡数据信息:" + shown);
    try {
        // Only the printed number changes; the rest of the centre data goes back as it was read.
        centre.PrintedNum = central;
        service->WriteCenterData(centre);
    } catch (const std::exception &) {
        Refuse(repairtexts::kWriteFailed);
        return;
    }
    session.Log().LogInfo("完成修复卡数据信息:" + shown);
    platform::TCardData data;
    try {
        data = service->ReadCardData(false);
    } catch (const std::exception &) {
        Refuse(repairtexts::kReadBackFailed);
        return;
    }
    if (data.CenterData.PrintedNum != central)
        return; // the card did not take it: the cashier may try again
    model::TCardUserLog log;
    const auto shift = session.ActiveShift();
    // The open shift's book and branch win over the session's.
    log.SystemBookCode = shift ? shift->BookCode : session.BookCode();
    log.BranchNum = shift ? shift->BranchNum : session.BranchNum();
    log.CardUserLogType = repairtexts::kLogType;
    log.CardUserNum = data.CenterData.CardUserNum;
    if (const auto user = session.ActiveUser())
        log.CardUserLogOperator = user->AppUserName;
    log.CardUserLogTime = m_parts.Clock ? m_parts.Clock() : session.Now();
    log.CardUserLogBranchName = session.BranchName();
    log.CardUserLogMemo =
        core::Format("修复卡数据表面卡号[%s]物理卡号[%s]", central, std::to_string(data.SerialNo));
    log.CardUserLogContext = m_card.CardUserStorage;
    if (shift) {
        log.ShiftTableBizday = shift->ShiftTableBizday;
        log.ShiftTableNum = shift->ShiftTableNum;
    }
    log.CardUserRevokeMoney = 0;
    // Set before the log is saved, so a further Confirm returns at once instead of writing the
    // card again.
    m_outcome = Outcome::Ok;
    // the card is repaired already: a failing log reaches the caller
    if (m_parts.SaveLog)
        m_parts.SaveLog(log);
    else
        params::RemoteUploadCardUserLog(log);
}

// The model keeps a reference to the card, so the card must live until `run` returns.
bool ShowCardRepairForm(const model::TCardUser &card,
                        const CardRepairParts &parts,
                        const std::function<void(CardRepairModel &)> &run)
{
    CardRepairModel dialog(card, parts);
    run(dialog);
    return dialog.State() == CardRepairModel::Outcome::Ok;
}

} // namespace cards
