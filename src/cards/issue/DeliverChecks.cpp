// The checks of the issue screen before anything is written: the member fields, the phone with
// its SMS check, the expiry date, the deposit amounts against the card type's and the terminal's
// limits, the sign-bill client and the deposit branch.
#include "cards/issue/CardDeliverModel.h"

#include "cards/debit/CardDebitModel.h"
#include "cards/deposit/DepositChecks.h"
#include "cards/pinpad/PasswordPads.h"
#include "config/TenantLists.h"
#include "core/Codec.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/TextUtils.h"
#include "core/prompt/IPrompt.h"
#include "params/members/CardLookups.h"
#include "params/members/DepositPresents.h"
#include "params/members/MemberPoints.h"
#include "params/session/SessionState.h"

#include <cmath>

namespace cards {

//! The `Required` flag of the member centre's profile field of that name; false when the
//! settings cannot be read or hold no such field.
bool IsProfileFieldRequired(const std::string &name)
{
    try {
        const auto profiles = params::GetUserProfiles();
        if (!profiles)
            return false;
        // The first entry of that name decides; null entries are passed over.
        for (int i = 0; i < profiles->Count(); ++i)
            if (const model::TUserProfile *p = profiles->GetItems(i); p && p->Name == name)
                return p->Required;
    } catch (const std::exception &e) {
        core::LogWarn(std::string("读取会员注册字段失败：") + e.what());
    }
    return false;
}

namespace {

bool HasAny(const std::string &text, const char *chars)
{
    return text.find_first_of(chars) != std::string::npos;
}

//! A GBK-like length: a character beyond ASCII counts two, as the fields' limits were meant.
std::size_t FieldLength(const std::string &text)
{
    // Assumes UTF-8 and steps from lead byte to lead byte. "张三a" is 7 bytes and counts 2 + 2 + 1 =
    // 5, so a limit of 50 admits 25 Chinese characters. A sequence cut short at the end only moves
    // the index past the size and ends the loop.
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t width = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        n += c < 0x80 ? 1 : 2;
        i += width;
    }
    return n;
}

} // namespace

// Checks the typed fields first, then the phone with its SMS code, then the deposit, because later
// steps use what earlier ones leave: the present computation needs the member id, and the limits
// need the credited amount it fills in. Besides its answer it sets the customer id and level, the
// system amount, the credited text and the present code, which may already have changed when a
// later check refuses.
bool CardDeliverModel::CheckDeliverInput()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    params::ISessionState &session = params::Session();
    const auto &lists = session.TenantLists();
    const std::string &book = session.BookCode();
    const auto parameter = params::GetCardParameter();
    const std::string name = std::string(core::TrimControl(UserName));
    const std::string phone = std::string(core::TrimControl(Phone));
    // Returns false so that a check can return it directly. Without a field name both m_focus and
    // m_refusedField keep their former values.
    auto refuse = [&](const std::string &text, bool autoClose, const char *focus = "") {
        prompt.message(text, autoClose);
        if (*focus)
            m_focus = m_refusedField = focus;
        return false;
    };
    if (IsProfileFieldRequired("NAME") && name.empty())
        return refuse("客户姓名不能为空", true, "edtUserName");
    // Without card parameters the phone is required; only the switch lifts that.
    if (!(parameter && parameter->EnrollCardAllowNotPhone) && phone.empty())
        return refuse("联系电话不能为空", true, m_phoneEnabled ? "edtPhone" : "");
    if (IsProfileFieldRequired("BIRTHDAY") && Birth.Value() == 0)
        return refuse("生日不能为空", false, "dedtUserBirth");
    if (m_sellerShown && std::string(core::TrimControl(m_seller)).empty()
        && lists.Contains(config::tenantlist::SellerRequired, book))
        return refuse("推卡人不能为空", false, "bedtSeller");
    if (!name.empty() && HasAny(name, "'="))
        return refuse("[会员姓名]不能包含特殊字符'和=！", true);
    if (!phone.empty() && HasAny(phone, "'"))
        return refuse("[联系电话]不能包含特殊字符'！", true, "edtPhone");
    // Lengths are measured on the fields as typed, not on the trimmed copies, so surrounding
    // blanks count towards the limit.
    const struct
    {
        const std::string &text;
        std::size_t limit;
        const char *message;
        const char *focus;
    } lengths[] = {{UserName, 50, "[客户姓名]输入超长！", "edtUserName"},
                   {Phone, 15, "[联系电话]输入超长！", "edtPhone"},
                   {IdNum, 20, "[证件编号]输入超长！", "edtUserIdNum"},
                   {Firm, 50, "[企业名称]输入超长！", "edtUserFirm"},
                   {Address, 200, "[地址]输入超长！", "edtuserAdress"}};
    for (const auto &field : lengths)
        if (FieldLength(field.text) > field.limit)
            return refuse(field.message, true, field.focus);
    if (Birth.Value() < 0)
        return refuse("生日输入不合法", false, "dedtUserBirth");
    // With this switch on, an unusual number is not refused here but put to the cashier as a
    // question further down. Without card parameters the strict check applies.
    const bool lengthFree = parameter && parameter->CustomerNotCheckPhoneLength;
    if (!lengthFree && !phone.empty() && !core::IsMobileNumber(phone))
        return refuse("联系电话不符合，请检查输入是否正确！", true, "edtPhone");
    // Only the date parts are compared, so a card that expires today still passes whatever the
    // time of day. Zero means no expiry date was given.
    if (Deadline.Value() != 0 && core::DateOf(Deadline).Value() < core::DateOf(m_parts.Clock->Now()).Value())
        return refuse("消费卡有效期截止日期不能小于当前日期", true, "dedtCardDeadline");
    const std::string type = PaymentType();
    // Either amount is enough to make this a deposit; amounts within 0.001 of zero count as none,
    // so a plain issue skips the whole block.
    if (std::fabs(Credited()) > 0.001 || std::fabs(Payment()) > 0.001) {
        if (!params::IsCardTypeSupportDeposit(m_cardType))
            return refuse("当前会员卡不支持储值！", true);
        if (type == deposittype::SignBill && !m_client)
            return refuse("签单请先选择客户！", true);
        // The absolute value bounds both directions: 99999 passes and 100000 does not. A small
        // negative payment such as -5 gets through here and is refused after the phone checks.
        if (std::fabs(Payment()) > 99999)
            return refuse("付款金额输入不合法，请重新输入！", false, "edtDepositCash");
        if (std::fabs(Credited()) > 99999)
            return refuse("存款金额输入不合法，请重新输入！", false, "edtDepositMoney");
        // Paying 100 for 90 credited asks; a credited amount of 0 does not, because it may still
        // be filled in by the present computation below. The transfer of an old card's balance is
        // exempt.
        if (type != deposittype::OriCardTransfer && Payment() > 0.001 && Credited() > 0.001
            && Payment() - Credited() > 0.0001
            && !prompt.confirm("存款金额小于付款金额，可能导致储值退款异常，确定继续储值吗？")) {
            // A declined question moves only the focus; m_refusedField is left as it was.
            m_focus = "edtDepositMoney";
            return false;
        }
    }
    if (lengthFree && !phone.empty()) {
        // A number starting with 853 gets its own question, and a yes to it skips the mobile
        // number test of the other branch.
        if (phone.rfind("853", 0) == 0) {
            if (!prompt.confirm(core::Format("[%s]非国内手机号码，将无法正常接收短信，请确认是否发卡？", phone)))
                return false;
        } else if (!core::IsMobileNumber(phone)
                   && !prompt.confirm(core::Format("[%s]手机号不是11位，请确认是否发卡？", phone))) {
            return false;
        }
    }
    // Cleared on each attempt so that the member of a phone typed earlier cannot reach the present
    // computation; the phone checks fill them only when an SMS check is due.
    m_customerId.clear();
    m_customerLevel.clear();
    if (!phone.empty() && !PhoneAndSmsChecks())
        return false;
    // With nothing paid, an issue ends its checks here: payment type, account, limits, client and
    // branch are not looked at.
    if (std::fabs(Payment()) <= 0.001)
        return true;
    if (Payment() < -0.001)
        return refuse("付款金额不合法！", false, "edtDepositCash");
    std::string code;
    // Must follow the phone checks, since the present may depend on the customer id they found.
    // The result is kept in m_systemAmount even when the credited amount stays as typed.
    m_systemAmount = params::GetDepositPresentMoney(m_cardType, type, DepositCount(), code, m_customerId, Payment());
    // Fills the credited amount only where it is still zero and the cashier may not edit it. With
    // 100 paid and a computed 120 the text becomes "120"; the present code is taken over only
    // together with the amount.
    if (std::fabs(Credited()) < 0.0000001 && !m_creditedEditable) {
        m_creditedText = core::FormatFloat("0.##", m_systemAmount);
        m_presentCode = code;
    }
    if (!code.empty())
        core::LogDebug("存款赠金编号_Check:" + code + " 付款金额:" + m_paymentText + " 存款金额:" + m_creditedText);
    // Credited() is read anew, so it sees the text just filled in; the question comes only if the
    // amount is still zero.
    if (std::fabs(Credited()) < 0.0000001 && !prompt.confirm("当前存款金额为0，是否继续？"))
        return false;
    if (type.empty())
        return refuse("请选择[收款方式]！", true, "cbbPaymentType");
    if (m_account < 0)
        return refuse("请选择[现金银行]！", true, "cbbAccoutBank");
    if (!LimitChecks() || !ClientChecks())
        return false;
    // The check on m_branch also guards the index into m_branches: with no branch selected it is
    // -1 and the check is skipped.
    if (lists.Contains(config::tenantlist::DepositBranchCheck, book) && m_branch >= 0
        && !params::IsCardUsableAtBranch(session.BranchNum(), m_branches[m_branch]->BranchNum, m_cardType))
        return refuse(core::Format("当前消费卡不允许在[%s]使用！", m_branches[m_branch]->BranchName), false);
    return true;
}

//! The member of the phone and, where the member centre asks for it, the SMS code.
bool CardDeliverModel::PhoneAndSmsChecks()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    params::ISessionState &session = params::Session();
    // This tenant list turns off the SMS checks that the card parameters switch on. It has no
    // effect on a member found without a phone, who is always checked.
    const bool exempt = session.TenantLists().Contains(config::tenantlist::ZeroPaymentForbidden, session.BookCode());
    const auto parameter = params::GetCardParameter();
    const std::string phone = std::string(core::TrimControl(Phone));
    if (!m_qrIdentified && m_parts.ReadMemberByPhone) {
        // `sms` says a code is needed, `ask` that the cashier must first agree to bind to an
        // existing member. A member with a phone follows EnableCardSmsCheck and is asked about; an
        // unknown phone follows CardRegisterEnableSmsCheck and is not.
        bool sms = false;
        bool ask = false;
        std::unique_ptr<model::TCustomerDTO> member;
        try {
            member = m_parts.ReadMemberByPhone(phone);
            if (member && !member->Phone.empty()) {
                sms = parameter && parameter->EnableCardSmsCheck && !exempt;
                ask = true;
            } else if (member) {
                sms = true;
            } else {
                sms = parameter && parameter->CardRegisterEnableSmsCheck && !exempt;
            }
        } catch (const std::exception &e) {
            // A failed read does not stop the issue by itself. It follows the existing-member
            // switch, with the question asked, but no customer id is kept because there is no
            // member to take it from.
            core::LogWarn(std::string("读取手机号会员失败：") + e.what());
            sms = parameter && parameter->EnableCardSmsCheck && !exempt;
            ask = sms;
        }
        if (sms) {
            if (ask && !prompt.confirm(core::Format("手机号码[%s]已存在会员，是否验证绑定？", phone)))
                return false;
            // Stored before the code is verified; if the verification fails the whole check fails,
            // and the next attempt clears them.
            if (member) {
                m_customerLevel = std::to_string(member->Level);
                m_customerId = std::to_string(member->CustomerId);
            }
            // A needed SMS check with no checker supplied refuses the issue.
            if (!m_parts.SmsCheck || !m_parts.SmsCheck(phone))
                return false;
        }
    }
    if (m_cardNumberEntered && m_parts.ReadMemberByPhone) {
        std::unique_ptr<model::TCustomerDTO> member = m_parts.ReadMemberByPhone(phone);
        // A member counts as holding a card through either the single card or a non-empty card
        // list.
        const bool hasCard = member
                             && (member->PeekCardUser() || (member->PeekCardUsers() && member->PeekCardUsers()->Count() > 0));
        if (hasCard && !prompt.confirm("该手机号已绑定过储值卡，是否继续发卡？"))
            return false;
    }
    return true;
}

//! The deposit multiple, the single and balance limits and the terminal's ceilings.
bool CardDeliverModel::LimitChecks()
{
    core::IPrompt &prompt = *m_parts.Prompt;
    params::ISessionState &session = params::Session();
    const std::string type = PaymentType();
    const double paid = Payment();
    const double credited = Credited();
    const double basic = params::GetCardDepositBasic(m_cardType);
    // A basic amount below 1 means no multiple rule, which also keeps the step below from ever
    // being zero in the remainder.
    const double multiple = std::fabs(basic) >= 1 ? basic : 0;
    if (type != deposittype::PlatformCoupon && std::fabs(multiple) >= 1) {
        const long long step = static_cast<long long>(std::trunc(multiple));
        const double whole = std::trunc(paid);
        // With a step of 50, 150 passes, 120 leaves 20 and is refused, and 100.50 is refused for
        // its fraction. A fractional basic amount of 50.5 is cut to 50.
        if (std::fabs(paid - whole) > 0.001 || static_cast<long long>(std::fabs(whole)) % std::llabs(step) != 0) {
            prompt.message(core::Format("付款金额必须是[%d]的倍数！", static_cast<int>(step)), true);
            m_focus = m_refusedField = "edtDepositCash";
            return false;
        }
    }
    // A limit of zero means none. Paid and credited are both held to it, so a present that lifts
    // the credited amount above the limit also refuses.
    const double single = params::GetCardTypeDepositLimit(m_cardType);
    if (single > 0.001 && (paid > single || credited > single)) {
        prompt.message(core::Format("本次存款超过单笔存款限额[%f]！", single), true);
        return false;
    }
    const double balance = params::GetCardTypeBalanceLimit(m_cardType);
    // Only the credited amount is compared; no existing balance is added to it.
    if (balance > 0.001 && credited - balance > 0.01) {
        prompt.message(core::Format("存款后卡内余额不能超过最高限额[%f]", balance), true);
        m_focus = m_refusedField = "edtDepositMoney";
        return false;
    }
    const DepositCheckParts checks = m_parts.Deposit.Checks.Filled();
    // a sum the servers cannot give refuses: an unknown sum must not lift the limit
    try {
        // When account cards are enabled this allowance replaces the terminal and unsettled limits
        // below: the branch always returns. The allowance is compared directly with the credited
        // amount, so 300 credited against 200 is refused.
        if (checks.IsAccountCardEnabled && checks.IsAccountCardEnabled()) {
            if (session.IsLocalDataMode() && !session.IsOnline()) {
                prompt.message("当前网络不通畅，请在联机情况下存款！");
                return false;
            }
            core::LogInfo("开始校验未结算存款额度");
            const double allowance = checks.ReadCardBranchMoney();
            if (credited - allowance > 0.001) {
                prompt.message(core::Format("当前终端未结算存款金额超过限额[%f]，请联系总部进行结算！", allowance));
                return false;
            }
            core::LogInfo("未结算存款额度校验完毕");
            return true;
        }
        const auto branch = checks.BranchCardParam ? checks.BranchCardParam() : nullptr;
        // Stays 0 unless this is an IC card in local data mode with a terminal limit in force;
        // otherwise the till's own sum is not read.
        double unsynched = 0;
        if (m_medium == kMediumIc && session.IsLocalDataMode()) {
            // The branch's limit goes first and the card type's applies only when the branch has
            // none. With a limit of 5000 and 4800 not yet uploaded, 300 more makes 5100 and is
            // refused.
            const double terminal = branch && branch->DepositTerminalLimit > 0.001
                                        ? branch->DepositTerminalLimit
                                        : params::GetCardTypeDepositTerminalLimit(m_cardType);
            if (terminal > 0.001 && m_parts.SumUnSynchDeposit) {
                unsynched = m_parts.SumUnSynchDeposit();
                if (credited + unsynched - terminal > 0.01) {
                    prompt.message(core::Format("当前终端累计存款超过限额[%f]，请先上传营业数据！", terminal), true);
                    return false;
                }
            }
        }
        if (branch && branch->DepositUnSettlementLimit > 0.001) {
            core::LogInfo("开始校验未结算存款额度");
            const double unsettled = checks.SumUnsettledDeposits();
            // Deposits not yet uploaded are added to the unsettled sum. With a limit of 10000,
            // 9000 unsettled, 600 not uploaded and 500 credited make 10100, which is refused.
            if (credited + unsettled + unsynched - branch->DepositUnSettlementLimit > 0.01) {
                prompt.message(core::Format("当前终端未结算存款金额超过限额[%f]，请联系总部进行结算！",
                                            branch->DepositUnSettlementLimit));
                return false;
            }
            core::LogInfo("未结算存款额度校验完毕");
        }
    } catch (const std::exception &e) {
        core::LogError(std::string("读取未结算存款额度失败：") + e.what());
        prompt.message("当前网络不通畅，请在联机情况下存款！");
        return false;
    }
    return true;
}

//! The sign-bill client's right, credit and password.
bool CardDeliverModel::ClientChecks()
{
    // A client chosen earlier is ignored once another payment type is selected. A sign bill
    // without a client was already refused by CheckDeliverInput.
    if (!m_client || PaymentType() != deposittype::SignBill)
        return true;
    core::IPrompt &prompt = *m_parts.Prompt;
    const DepositCheckParts checks = m_parts.Deposit.Checks.Filled();
    if (checks.CheckPrivilege && !checks.CheckPrivilege("签单", "查询"))
        return false;
    const model::TPosClient &client = *m_client;
    const double paid = Payment();
    // A balance of exactly 0 is not treated as a limit, and without ClientCreditEnable none
    // applies.
    if (client.ClientCreditEnable && client.ClientBalance != 0 && paid > client.ClientBalance) {
        const std::string over = core::Format("签单总累计金额[%.2f]不能超过信用额度[%.2f]！", paid, client.ClientBalance);
        const std::string ask = core::Format("签单总累计金额[%.2f]已超过信用额度[%.2f]，是否继续！", paid, client.ClientBalance);
        // Stays 0 when there are no client parameters, which leads to the plain refusal below
        // unless the client's own remind type asks first.
        int control = 0;
        if (const auto posClient = checks.PosClientParam ? checks.PosClientParam() : nullptr)
            control = posClient->CreditControlType;
        // The client's own remind type outranks the general control: 2 refuses and 1 asks.
        // Otherwise control 1 asks, 2 wants the over-limit password and 0 refuses.
        if (client.ClientCreditRemindType == 2) {
            prompt.message(over);
            m_focus = "edtDepositCash";
            return false;
        }
        if (client.ClientCreditRemindType == 1 || control == 1) {
            if (!prompt.confirm(ask))
                return false;
        } else if (control == 2) {
            const auto posClient = checks.PosClientParam();
            const std::optional<std::string> typed = prompt.inputPassword("请输入超额密码");
            // A cancelled password entry ends the issue without a message; missing parameters
            // count as a wrong password.
            if (!typed)
                return false;
            if (!posClient || !SamePassword(*typed, posClient->CreditControlPW)) {
                prompt.message("密码错误！");
                return false;
            }
        } else if (control == 0) {
            prompt.message(over);
            m_focus = "edtDepositCash";
            return false;
        }
    }
    // Asked last, after the credit is settled. A client with an empty password is not asked, while
    // a missing verifier refuses.
    if (client.ClientCheckSign && !client.ClientPassword.empty()
        && !(checks.VerifyCardPassword && checks.VerifyCardPassword(client.ClientPassword)))
        return false;
    return true;
}

} // namespace cards
