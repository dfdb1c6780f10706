/*
 * Recognises a chain's payment codes by length and prefix, asks the gift service which member
 * stands behind a code, and turns the answer into a card user or a member. The two readers follow
 * one path: copy the prefixes, call the service, then branch on the prefix, with the phone prefix
 * tested first. Prefixes and service factory are shared by the process under one mutex, which is
 * held only while they are copied or replaced, not during the remote call.
 */
#include "params/members/ChainPayCodes.h"

#include "core/Format.h"
#include "core/SecretMask.h"
#include "paramdocs/states/DocStates.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/MemberReads.h"
#include "params/session/SessionState.h"
#include "platform/MachineIdentity.h"
#include "services/rpc/GiftRpcService.h"

#include <mutex>

namespace params {

namespace {

// Stands in the built card user, its balance and its enrolment shop alike; the card and its
// balance have to carry the same number to belong together.
constexpr int kChainCardUserNum = -2;
constexpr int kChainCardType = 99;
// An inclusive minimum: 11 characters are refused and 12 accepted, which leaves ten after a
// two-letter prefix.
constexpr std::size_t kShortestChainCode = 12;

// Guards both the prefixes and the service factory below.
std::mutex g_chainMutex;
TChainPayCodePrefixes g_prefixes;
std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> g_chainService;

// The empty test matters because an empty prefix would otherwise match any text. Searching
// backwards from position 0 compares the start alone and does not scan the rest of the code.
bool ChainStartsWith(const std::string &text, const std::string &prefix)
{
    return !prefix.empty() && text.rfind(prefix, 0) == 0;
}

//! The chain member behind the code, with the read's two log lines.
std::unique_ptr<services::json::TQzqMmember> ReadChainMember(const std::string &code)
{
    // The log lines get only this masked form, while the full code goes to the service.
    const std::string shown = core::MaskPaymentCode(code);
    ISessionState &session = Session();
    session.Log().LogInfo(core::Format("开始RPC按付款码读取优享会员[%s]", shown));
    std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> make;
    {
        std::lock_guard lock(g_chainMutex);
        // Copied under the lock and called after it is released, so a slow service blocks no other
        // thread and the factory may itself use the functions here without a deadlock.
        make = g_chainService;
    }
    std::unique_ptr<services::json::TQzqMmember> member;
    try {
        const auto service = make ? make() : services::rpc::CoGiftRpcService::Create();
        member = service->QzqzReadMember(session.BookCode(), session.BranchNum(), code);
    } catch (...) {
        // Writes the closing log line on failure as well, then passes the same exception on, so
        // each start line has its end line.
        session.Log().LogInfo(core::Format("完成RPC按付款码读取优享会员[%s]", shown));
        throw;
    }
    session.Log().LogInfo(core::Format("完成RPC按付款码读取优享会员[%s]", shown));
    return member;
}

} // namespace

void SetChainPayCodePrefixes(const TChainPayCodePrefixes &prefixes)
{
    std::lock_guard lock(g_chainMutex);
    // The fallback is the built-in value, not the one set before: after "AB" was set for phones,
    // an empty Phone brings back "HM".
    const TChainPayCodePrefixes defaults;
    g_prefixes.Phone = prefixes.Phone.empty() ? defaults.Phone : prefixes.Phone;
    g_prefixes.Printed = prefixes.Printed.empty() ? defaults.Printed : prefixes.Printed;
}

TChainPayCodePrefixes ChainPayCodePrefixes()
{
    std::lock_guard lock(g_chainMutex);
    return g_prefixes;
}

bool IsChainPayCode(const std::string &code)
{
    const TChainPayCodePrefixes prefixes = ChainPayCodePrefixes();
    return code.size() >= kShortestChainCode
           && (ChainStartsWith(code, prefixes.Phone) || ChainStartsWith(code, prefixes.Printed));
}

void RegisterChainCardService(std::function<std::unique_ptr<services::rpc::IGiftRpcService>()> make)
{
    std::lock_guard lock(g_chainMutex);
    g_chainService = std::move(make);
}

std::unique_ptr<model::TCardUser> BuildChainPayCodeCardUser(const services::json::TQzqMmember &member)
{
    ISessionState &session = Session();
    auto card = std::make_unique<model::TCardUser>();
    card->SystemBookCode = session.BookCode();
    // The chain member's id serves as both the printed and the physical number.
    card->CardUserPrintedNum = member.Id;
    card->CardUserPhysicalNum = member.Id;
    card->CardUserCardType = kChainCardType;
    card->CardUserNum = kChainCardUserNum;
    card->CardUserPhone = member.Phone;
    card->CardUserStorage = "电子卡";
    // A new identifier is made on each call, so two cards built for the same member differ here.
    card->CardUserUuid = platform::NewGuidText();
    card->CardUserEnrollShop = kChainCardUserNum;
    (void)card->SetCardUserState(paramdocs::CardStateInitOrEnabled());
    if (const auto user = session.ActiveUser())
        card->CardUserOperator = user->AppUserName;
    card->CardUserDate = core::TDateTime();
    auto balance = std::make_unique<model::TCardBalance>();
    balance->CardUserNum = kChainCardUserNum;
    // The balance is what the chain reported with this read; nothing here refreshes it later.
    balance->CardBalanceMoney = member.Balance;
    (void)card->SetCardBalance(std::move(balance));
    return card;
}

std::unique_ptr<model::TCardUser> ReadCardUserByChainPayCode(const std::string &code)
{
    // Taken before the remote call, so a change of settings while the service answers cannot alter
    // how this code is read.
    const TChainPayCodePrefixes prefixes = ChainPayCodePrefixes();
    // the screen repaints once the chain has answered, however the read ends
    struct PumpAfter
    {
        ~PumpAfter() { RunCardRemoteMessagePump(); }
    } pump;
    const auto member = ReadChainMember(code);
    if (!member)
        return nullptr;
    if (ChainStartsWith(code, prefixes.Phone))
        return member->Phone.empty() ? nullptr : BuildChainPayCodeCardUser(*member);
    // The chain gives only the id here; the card itself, with its own balance, comes from the
    // printed-number lookup.
    if (ChainStartsWith(code, prefixes.Printed))
        return member->Id.empty() ? nullptr : FindCardUserByPrintedNum(member->Id, "会员卡消费");
    return nullptr;
}

std::unique_ptr<TCustomerDTO> ReadMemberByChainPayCode(const std::string &code)
{
    const TChainPayCodePrefixes prefixes = ChainPayCodePrefixes();
    const auto member = ReadChainMember(code);
    if (!member)
        return nullptr;
    if (ChainStartsWith(code, prefixes.Phone)) {
        if (member->Phone.empty())
            return nullptr;
        // The chain supplies the phone and the balance, the member centre the member. A phone
        // unknown to the member centre gives null even though the chain knows it.
        std::unique_ptr<TCustomerDTO> found = ReadMemberByPhone(member->Phone);
        if (found)
            (void)found->SetCardUser(BuildChainPayCodeCardUser(*member));
        return found;
    }
    // No card is built for this prefix: the member is returned as the card-number lookup delivers
    // it.
    if (ChainStartsWith(code, prefixes.Printed))
        return member->Id.empty() ? nullptr : ReadMemberByCardNo(member->Id);
    return nullptr;
}

} // namespace params
