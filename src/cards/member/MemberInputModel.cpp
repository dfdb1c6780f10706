#include "cards/member/MemberInputModel.h"

#include "cards/member/CardUserOfCustomer.h"
#include "core/Format.h"
#include "core/SecretMask.h"
#include "core/Codec.h"
#include "core/TextUtils.h"
#include "params/members/CardUserChoice.h"
#include "params/members/ChainPayCodes.h"
#include "params/members/MemberReads.h"
#include "params/members/CardLookups.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"
#include "services/jsonrpc/HttpPost.h"
#include "config/TenantLists.h"

#include <exception>

namespace cards {

namespace {

//! Keys of one reader swipe come closer together than this.
constexpr double kMemberSwipeGapDays = 0.15 / 86400.0;
constexpr std::size_t kShortestMemberSwipe = 3;
//! The designed lefts of the five panels (combined, card number, phone, payment code, IC).
constexpr int kPanelLefts[5] = {10, 100, 190, 281, 369};
constexpr int kLargeGap = 25;

std::shared_ptr<const model::TCardParameter> MemberParameter()
{
    std::shared_ptr<const model::TCardParameter> parameter = params::GetCardParameter();
    if (!parameter)
        parameter = std::make_shared<model::TCardParameter>();
    return parameter;
}

bool IsNetworkText(const std::string &text)
{
    return text.find("网络") != std::string::npos;
}

//! WeChat payment codes start "10" to "15", Alipay codes "28"; both are 18 characters here.
bool IsWechatPayCode(const std::string &code)
{
    return code.size() == 18 && code[0] == '1' && code[1] >= '0' && code[1] <= '5';
}

bool IsAlipayPayCode(const std::string &code)
{
    return code.size() == 18 && code.rfind("28", 0) == 0;
}

} // namespace

MemberInputModel::MemberInputModel(std::string operation, MemberInputEnv env)
    : InputDialogCore(*env.Prompt, params::Session().Memos().Cards.MemberDialogOpen, true)
    , m_operation(std::move(operation))
    , m_env(std::move(env))
{
    if (m_env.Keyboard)
        m_env.Keyboard->CapsLockOff();
    for (int i = 0; i < 5; ++i) {
        m_panels[i].Medium = static_cast<MemberMedium>(i - 1);
        m_panels[i].Left = kPanelLefts[i];
    }
    m_panels[Index(MemberMedium::IcCard)].Visible = false;
}

MemberInputModel::~MemberInputModel() = default;

core::TDateTime MemberInputModel::Now() const
{
    return NowOf(m_env.Clock);
}

bool MemberInputModel::IsInputOperation() const
{
    return m_operation == memberops::kDiscount || m_operation == memberops::kRebind;
}

bool MemberInputModel::IsManualCardEntryRefused() const
{
    const auto parameter = MemberParameter();
    if (parameter->EnableNewCardInputAndSettle)
        return IsInputOperation() ? !parameter->CardInputUsePrint : !parameter->CardSettleUsePrint;
    return parameter->IDCardInputByHand;
}

bool MemberInputModel::IsPhoneEntryRefused() const
{
    const auto parameter = MemberParameter();
    if (parameter->EnableNewCardInputAndSettle)
        return IsInputOperation() ? !parameter->CardInputUsePhone : !parameter->CardSettleUsePhone;
    return parameter->ConsumeNotAllowPhone;
}

bool MemberInputModel::UsePhoneSuffix() const
{
    const auto parameter = MemberParameter();
    return m_operation == memberops::kDiscount ? parameter->CardInputUsePhoneSuffix
                                               : parameter->CardSettleUsePhoneSuffix;
}

std::string MemberInputModel::PrefillPhone() const
{
    return m_operation == memberops::kDiscount ? params::Session().Memos().Cards.LastMemberPhone() : std::string();
}

std::string MemberInputModel::PrefillCardNumber() const
{
    const auto parameter = MemberParameter();
    const std::string last = params::Session().Memos().Cards.LastMemberCardNo();
    // Only the IC points exchange without the card, which the tenant switches on for that
    // purpose, offers the last card to another operation than the order's member entry.
    if (m_operation == memberops::kPointExchange)
        return parameter->ICConsumePointNoCard && m_env.IcMode ? last : std::string();
    if (m_operation != memberops::kDiscount)
        return "";
    if (!parameter->EnableNewCardInputAndSettle)
        return last;
    if (m_operation == memberops::kDiscount)
        return parameter->CardInputUsePrint ? last : std::string();
    if ((parameter->ICConsumePointNoCard && m_operation == memberops::kPointExchange && m_env.IcMode)
        || parameter->CardSettleUsePrint)
        return last;
    return "";
}

std::string MemberInputModel::Caption(MemberMedium medium) const
{
    static const char *captions[5] = {membertexts::kAll, membertexts::kCardNo, membertexts::kPhone,
                                      membertexts::kPayCode, membertexts::kIcCard};
    static const char *keys[5] = {"(F5)", "(F6)", "(F7)", "(F8)", "(F9)"};
    const int i = Index(medium);
    return m_env.Shortcuts ? std::string(captions[i]) + keys[i] : captions[i];
}

void MemberInputModel::ApplyPromptTable()
{
    const auto parameter = MemberParameter();
    MemberPanel &cardNo = m_panels[Index(MemberMedium::CardNo)];
    MemberPanel &phone = m_panels[Index(MemberMedium::Phone)];
    MemberPanel &code = m_panels[Index(MemberMedium::PayCode)];
    enum class Row { All, CardCode, Code, PhoneCode };
    auto apply = [&](Row row) {
        switch (row) {
        case Row::All:
            m_prompt = membertexts::kAskCodeCardPhone;
            m_acceptCard = m_acceptPhone = m_acceptCode = true;
            break;
        case Row::CardCode:
            m_prompt = membertexts::kAskCodeCard;
            m_acceptCard = m_acceptCode = true;
            phone.Visible = false;
            code.Left = phone.Left;
            break;
        case Row::Code:
            m_prompt = membertexts::kAskCode;
            m_acceptCode = true;
            cardNo.Visible = phone.Visible = false;
            code.Left = cardNo.Left;
            break;
        case Row::PhoneCode:
            m_prompt = membertexts::kAskCodePhone;
            m_acceptPhone = m_acceptCode = true;
            cardNo.Visible = false;
            code.Left = phone.Left;
            phone.Left = cardNo.Left;
            break;
        }
    };
    const std::string &op = m_operation;
    if (!m_env.IcMode) {
        if (parameter->EnableNewCardInputAndSettle) {
            if (op == memberops::kDiscount)
                apply(parameter->CardInputUsePhone ? Row::All : Row::CardCode);
            else if (!parameter->CardSettleUsePhone || op == memberops::kRebind)
                apply(Row::CardCode);
            else
                apply(Row::All);
        } else if (parameter->ConsumeNotAllowPhone)
            apply(op == memberops::kDiscount ? Row::All : Row::CardCode);
        else
            apply(op == memberops::kRebind ? Row::CardCode : Row::All);
        return;
    }
    // a paid membership on an IC till sets nothing: only the panels chosen explicitly work
    if (op == memberops::kPaidMember)
        return;
    const bool phoneRefused = IsPhoneEntryRefused();
    const bool manualRefused = IsManualCardEntryRefused();
    if (op == memberops::kPointExchange && !parameter->ICConsumePointNoCard)
        apply(Row::Code);
    else if (phoneRefused)
        apply(manualRefused ? Row::Code : Row::CardCode);
    else if (!manualRefused)
        apply(op == memberops::kRebind ? Row::CardCode : Row::All);
    else
        apply(op == memberops::kRebind ? Row::Code : Row::PhoneCode);
}

void MemberInputModel::ApplySequence()
{
    if (m_env.LayoutSequence.empty())
        return;
    const int gap = m_env.LargeLayout ? kLargeGap : 0;
    static const char *plain[5] = {membertexts::kAll, membertexts::kCardNo, membertexts::kPhone,
                                   membertexts::kPayCode, membertexts::kIcCard};
    int x = 10;
    for (const std::string &name : m_env.LayoutSequence) {
        if (x >= 340)
            break;
        MemberPanel *panel = nullptr;
        for (int i = 0; i < 5; ++i)
            if (m_panels[i].Visible && TrimmedInput(name) == plain[i])
                panel = &m_panels[i];
        if (!panel)
            continue;
        const int k = x < 12 ? 1 : x < 120 ? 2 : x < 220 ? 3 : 4;
        x += 90;
        panel->Left = x + k * gap;
    }
}

void MemberInputModel::Show()
{
    params::TCardMemos &memos = params::Session().Memos().Cards;
    memos.MemberDialogOpen = true;
    m_selected = MemberMedium::All;
    m_edit.clear();
    m_buffer.clear();
    m_acceptCard = m_acceptPhone = m_acceptCode = false;
    m_source = 0;
    ApplyPromptTable();
    const std::string phone = PrefillPhone();
    if (!phone.empty())
        m_edit = phone;
    else if (!memos.LastMemberCardNo().empty())
        m_edit = PrefillCardNumber();
    m_editSelected = true;
    params::ISessionState &session = params::Session();
    if (m_env.IcMode || session.TenantLists().Contains(config::tenantlist::IcCardByNumber, session.BookCode()))
        m_panels[Index(MemberMedium::IcCard)].Visible = true;
    ApplySequence();
    if (m_env.BoxShowMemberPage)
        m_env.BoxShowMemberPage();
}

void MemberInputModel::SelectMedium(MemberMedium medium)
{
    if (m_outcome != Outcome::Open || !Panel(medium).Visible)
        return;
    m_selected = medium;
    params::TCardMemos &memos = params::Session().Memos().Cards;
    const bool lastCard = !memos.LastMemberCardNo().empty();
    m_editSelected = true;
    switch (medium) {
    case MemberMedium::All:
        m_prompt = membertexts::kPromptAll;
        m_edit = PrefillPhone();
        if (m_edit.empty() && lastCard)
            m_edit = PrefillCardNumber();
        break;
    case MemberMedium::CardNo:
        m_prompt = membertexts::kPromptCardNo;
        m_edit = lastCard ? PrefillCardNumber() : std::string();
        break;
    case MemberMedium::Phone:
        m_prompt = membertexts::kPromptPhone;
        m_edit = PrefillPhone();
        break;
    case MemberMedium::PayCode:
        m_prompt = membertexts::kPromptPayCode;
        m_edit.clear();
        m_editSelected = false;
        break;
    case MemberMedium::IcCard:
        m_prompt = membertexts::kPromptIcCard;
        m_edit.clear();
        if (m_env.ReadIcCard)
            m_env.ReadIcCard();
        break;
    }
}

void MemberInputModel::KeyPress(int charCode)
{
    if (m_outcome != Outcome::Open)
        return;
    const bool combined = m_selected == MemberMedium::CardNo || m_selected == MemberMedium::All;
    ReplaceSelectedEdit(m_edit, charCode == kBackspace || IsInputDigit(charCode) || (combined && IsInputLetter(charCode)));
    if (combined) {
        CombinedKey(charCode);
        return;
    }
    if (charCode == kEnter)
        Ok();
    else if (charCode == kBackspace) {
        if (!m_edit.empty())
            m_edit.pop_back();
    } else if (IsInputDigit(charCode))
        m_edit.push_back(static_cast<char>(charCode));
}

void MemberInputModel::CombinedKey(int charCode)
{
    if (charCode == kEnterAlias) {
        Ok();
        return;
    }
    if (charCode != kBackspace && charCode != kEnter && charCode != ';' && !IsInputDigit(charCode)
        && !IsInputLetter(charCode))
        return;
    auto edit = [this](int c) {
        if (c == kBackspace) {
            if (!m_edit.empty())
                m_edit.pop_back();
        } else
            m_edit.push_back(static_cast<char>(c));
    };
    if (m_env.IdCardEnabled && IsManualCardEntryRefused()) {
        const bool cardNo = m_selected == MemberMedium::CardNo;
        const core::TDateTime now = Now();
        if (cardNo) {
            if (now.Value() - m_swipeTime.Value() > kMemberSwipeGapDays)
                m_buffer.clear();
            if (m_buffer.empty())
                m_swipeTime = now;
        }
        if (charCode == kEnter) {
            if (!cardNo) {
                Ok();
                return;
            }
            const std::string swiped = TrimmedInput(m_buffer);
            m_buffer.clear();
            if (swiped.size() > kShortestMemberSwipe) {
                m_edit = swiped;
                Ok();
            }
            return;
        }
        m_buffer.push_back(static_cast<char>(charCode));
        if (cardNo)
            m_swipeTime = now;
        else {
            if (m_buffer.size() == 1)
                m_swipeTime = now;
            edit(charCode);
        }
        return;
    }
    if (charCode == kEnter)
        Ok();
    else if (charCode != ';')
        edit(charCode);
}

void MemberInputModel::TouchKey(const std::string &key)
{
    if (m_outcome != Outcome::Open)
        return;
    ReplaceSelectedEdit(m_edit, key == "Backspace" || key == "00"
                                || (key.size() == 1 && IsInputDigit(static_cast<unsigned char>(key[0]))));
    if (key == "取消")
        Cancel();
    else if (key == "确定") {
        if (!TrimmedInput(m_edit).empty())
            Ok();
    } else if (key == "Backspace") {
        if (!m_edit.empty())
            m_edit.pop_back();
    } else if (key == "00")
        m_edit += "00";
    else if (key.size() == 1 && IsInputDigit(static_cast<unsigned char>(key[0])))
        m_edit += key;
}

void MemberInputModel::Swiped(const std::string &track)
{
    if (m_outcome != Outcome::Open)
        return;
    m_edit = TrimmedInput(track);
    m_buffer = m_edit;
    m_swipeTime = Now();
    Ok();
}

void MemberInputModel::PickIcCardUser(std::unique_ptr<model::TCardUser> card)
{
    if (m_outcome != Outcome::Open || !card)
        return;
    m_picked = std::move(card);
    m_selected = MemberMedium::IcCard;
    Succeed(m_env.BoxInputEnded);
}

void MemberInputModel::OutsideInput(int source, const std::string &text)
{
    const std::string code = TrimmedInput(text);
    if (m_outcome != Outcome::Open || code.empty())
        return;
    m_edit = code;
    m_input = code;
    m_source = source;
    Ok();
}

void MemberInputModel::Cancel()
{
    CancelInput(m_env.BoxCloseMemberPage);
}

void MemberInputModel::Ok()
{
    if (m_outcome != Outcome::Open)
        return;
    if (RefusedOffline())
        return;
    if (TrimmedInput(m_edit).empty()) {
        if (m_input.empty() || m_source == 0) {
            m_ui.message(m_prompt);
            return;
        }
        // the last code the payment box delivered
        m_edit = m_input;
    }
    m_input = params::ToHalfWidth(TrimmedInput(m_edit));
    bool done = false;
    const std::size_t length = m_input.size();
    const bool codeLength = length == 12 || length == 13 || length == 18;
    if (m_source == 1)
        done = ResolveOutside();
    else if (m_selected == MemberMedium::CardNo)
        done = ResolveCardNumber();
    else if (m_selected == MemberMedium::Phone
             || (m_selected == MemberMedium::All && m_acceptPhone && core::IsMobileNumber(m_input)))
        done = ResolvePhone();
    else if (m_selected == MemberMedium::PayCode
             || (m_selected == MemberMedium::All && m_acceptCode && (codeLength || params::IsChainPayCode(m_input))))
        done = ResolvePayCode();
    else if (m_selected == MemberMedium::IcCard) {
        if (m_picked)
            done = true;
        else if (m_env.ReadIcCard)
            m_env.ReadIcCard();
    } else {
        if (!m_acceptCard)
            Refuse(membertexts::kNoCardRoute);
        else if (IsManualCardEntryRefused() && Now().Value() - m_swipeTime.Value() > kMemberSwipeGapDays)
            Refuse(membertexts::kNoManualEntry);
        else
            done = ResolveCardNumber();
    }
    if (done)
        Succeed(m_env.BoxInputEnded);
}

bool MemberInputModel::ResolveOutside()
{
    params::ISessionState &session = params::Session();
    try {
        m_member = params::ReadMemberByOpenIdGenerally(m_input);
    } catch (const std::exception &e) {
        const std::string text = e.what();
        session.Log().LogWarn("远程使用支付宝ID读取会员失败" + text);
        Refuse(IsNetworkText(text) ? core::Format("支付宝会员读取失败[%s]", services::CashierFailureText(e)) : "根据支付宝会员查询异常， 请重试！");
        return false;
    }
    if (!m_member) {
        const char *format = "不存在支付宝会员为%s的会员，请核对您的输入是否正确！";
        session.Log().LogWarn(core::Format(format, core::MaskPaymentCode(m_input)));
        Refuse(core::Format(format, m_input));
        return false;
    }
    m_selected = MemberMedium::PayCode;
    return true;
}

bool MemberInputModel::ResolveCardNumber()
{
    try {
        m_member = params::ReadMemberByCardNo(m_input);
    } catch (const std::exception &e) {
        const std::string text = e.what();
        params::Session().Log().LogWarn("远程使用表面卡号读取会员失败" + text);
        Refuse(IsNetworkText(text) ? core::Format("表面卡号读取失败[%s]", services::CashierFailureText(e)) : "根据表面卡号查询异常， 请重试！");
        return false;
    }
    if (!m_member) {
        Refuse(core::Format(membertexts::kNoMemberOfCardNo, m_input));
        return false;
    }
    m_selected = MemberMedium::CardNo;
    return true;
}

bool MemberInputModel::ResolvePhone()
{
    if (m_selected == MemberMedium::Phone && m_input.size() == 4 && UsePhoneSuffix()) {
        std::unique_ptr<model::TCustomerDTO> member;
        if (!params::SelectCustomerFromList(m_input, member))
            return false;
        if (!member) {
            Refuse(membertexts::kNoMember);
            return false;
        }
        m_input = member->Phone;
        m_member = std::move(member);
        m_selected = MemberMedium::Phone;
        return true;
    }
    auto read = [this]() -> bool {
        try {
            m_member = params::ReadMemberByPhone(m_input);
            return true;
        } catch (const std::exception &e) {
            const std::string text = e.what();
            params::Session().Log().LogWarn("远程使用手机号码读取会员失败" + text);
            Refuse(IsNetworkText(text) ? core::Format("手机号码读取失败[%s]", services::CashierFailureText(e)) : "根据手机号码查询异常， 请重试！");
            return false;
        }
    };
    if (!read())
        return false;
    if (!m_member && m_selected == MemberMedium::Phone && m_env.IssueElectronicCard
        && params::Session().CheckPrivilegeWithTip("发卡", "查询")) {
        if (!m_ui.confirm(membertexts::kOfferIssue))
            return false;
        if (!OfferIssue())
            return false;
        if (!read())
            return false;
    }
    if (!m_member) {
        Refuse(core::Format(membertexts::kNoMemberCardOf, m_input));
        return false;
    }
    m_selected = MemberMedium::Phone;
    return true;
}

bool MemberInputModel::OfferIssue()
{
    const std::string memberText = core::Format("%s,%s,%s,%s,%s", m_input, "", "18991230", "", "PHONE");
    if (m_env.IssueElectronicCard(memberText) == 1)
        return true;
    Refuse(core::Format(membertexts::kIssueFailed, m_input));
    return false;
}

bool MemberInputModel::ResolvePayCode()
{
    params::ISessionState &session = params::Session();
    const std::string &code = m_input;
    const std::string shown = core::MaskPaymentCode(code);
    if (IsWechatPayCode(code) || IsAlipayPayCode(code)) {
        session.Memos().PayCode.SetLastMemberPayCode(code);
        try {
            const std::string openId = m_env.ReadOpenIdByPayCode ? m_env.ReadOpenIdByPayCode(code) : std::string();
            session.Log().LogInfo(core::Format("CRM读取微信OpenId为[%s][%s]", shown, core::MaskPaymentCode(openId)));
            if (!openId.empty())
                m_member = IsWechatPayCode(code) ? params::ReadMemberByOpenId(openId)
                                                 : params::ReadMemberByOpenIdGenerally(openId);
        } catch (const std::exception &e) {
            const std::string text = e.what();
            session.Log().LogWarn("远程使用微信付款码读取会员失败" + text);
            Refuse(IsNetworkText(text) ? core::Format("微信付款码读取失败[%s]", services::CashierFailureText(e))
                                       : "当前微信付款码已过期，请重新刷新付款码，再次扫描！");
            return false;
        }
    } else if (params::IsChainPayCode(code) || code.size() == 12 || code.size() == 13) {
        // a code of the partner chain's card programme is resolved by the chain, the rest by the
        // member centre's payment-code read
        try {
            m_member = params::IsChainPayCode(code) ? params::ReadMemberByChainPayCode(code)
                                                    : params::ReadMemberByPayCode(code);
        } catch (const std::exception &e) {
            const std::string text = e.what();
            session.Log().LogWarn("远程使用付款码读取会员失败" + text);
            Refuse(IsNetworkText(text) ? core::Format("付款码读取失败[%s]", services::CashierFailureText(e))
                                       : "当前付款码已过期，请重新刷新付款码，再次扫描！");
            return false;
        }
    }
    if (!m_member) {
        Refuse(core::Format(membertexts::kNoMemberOfCode, code));
        return false;
    }
    m_selected = MemberMedium::PayCode;
    return true;
}

// --- the routine around the dialog -----------------------------------------------------------

namespace {

//! A card without member is bound to a phone first; the bound member's identity replaces the
//! one found. False: the binding was refused or given up.
bool BindUnboundCard(model::TCustomerDTO &member, const std::string &operation, const MemberInputEnv &env)
{
    if (!IsCardWithoutMember(&member, operation))
        return true;
    std::unique_ptr<model::TCustomerDTO> bound;
    CardChoiceParts parts;
    parts.Prompt = env.Prompt;
    parts.VerifyPassword = env.VerifyPassword;
    parts.BindCustomerCard = env.BindCustomerCard;
    parts.Clock = env.Clock;
    if (!BindCardToMember(bound, member.PeekCardUser(), parts))
        return false;
    if (bound) {
        member.CustomerId = bound->CustomerId;
        member.SystemBookCode = bound->SystemBookCode;
        member.Name = bound->Name;
        member.Level = bound->Level;
        member.LevelDeadline = bound->LevelDeadline;
        member.Phone = bound->Phone;
    }
    member.JustBound = true;
    return true;
}

} // namespace

bool InputVipCustomer(std::unique_ptr<model::TCardUser> &card,
                      std::unique_ptr<model::TCustomerDTO> &member,
                      bool checks,
                      const std::string &operation,
                      const MemberInputEnv &env,
                      const std::function<void(MemberInputModel &)> &run)
{
    params::ISessionState &session = params::Session();
    params::TCardMemos &memos = session.Memos().Cards;
    core::IPrompt &prompt = *env.Prompt;
    card.reset();
    memos.SetLastMemberInputMedium(-1);
    MemberMedium medium;
    std::string input;
    std::unique_ptr<model::TCardUser> icCard;
    {
        MemberInputModel dialog(operation, env);
        const std::shared_ptr<void> devices = env.AttachDevices ? env.AttachDevices(dialog) : nullptr;
        dialog.Show();
        run(dialog);
        memos.MemberDialogOpen = false;
        if (dialog.State() != MemberInputModel::Outcome::Ok)
            return false;
        medium = dialog.ResultMedium();
        input = dialog.InputText();
        if (auto found = dialog.TakeMember())
            member = std::move(found);
        icCard = dialog.TakeIcCardUser();
    }
    memos.SetLastMemberPhone("");
    memos.SetLastMemberCardNo("");
    CardChoiceParts parts;
    parts.Prompt = env.Prompt;
    parts.Clock = env.Clock;

    if (medium == MemberMedium::IcCard) {
        memos.SetLastMemberInputMedium(3);
        if (!icCard)
            return false;
        member = params::ReadMemberByCardUserNum(icCard->CardUserNum, operation);
        card = std::move(icCard);
        return member && SelectCardUserOfCustomer(card, *member, operation, parts);
    }
    if (!member)
        return false;
    memos.SetLastMemberInputMedium(static_cast<int>(medium));
    if (!BindUnboundCard(*member, operation, env))
        return false;
    if (medium == MemberMedium::Phone && checks) {
        const auto parameter = MemberParameter();
        const model::TCardUser *own = member->PeekCardUser();
        const bool emptyPassword = own && TrimmedInput(own->CardUserPassword).empty();
        if (operation == memberops::kPointExchange && env.IcMode && PointUseNeedsPassword()) {
            if (emptyPassword) {
                prompt.message("请先设置会员卡密码！");
                return false;
            }
        } else if (parameter->InputPhoneNeedSmsCheck) {
            const bool skipped = parameter->ConsumeNeedPassword && emptyPassword
                                 && !session.TenantLists().Contains(config::tenantlist::CardPayDiscount,
                                                                    session.BookCode());
            if (!skipped && (!env.SmsCheck || !env.SmsCheck(input)))
                return false;
        }
    }
    if (!SelectCardUserOfCustomer(card, *member, operation, parts))
        return false;
    if (medium == MemberMedium::Phone)
        memos.SetLastMemberPhone(input);
    else if (medium == MemberMedium::CardNo)
        memos.SetLastMemberCardNo(input);
    return true;
}

} // namespace cards
