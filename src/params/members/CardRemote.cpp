#include "params/members/CardRemote.h"

#include "core/Format.h"
#include "core/SecretMask.h"
#include "params/session/SessionState.h"
#include "services/rpc/CardRemoteRpcService.h"

#include <exception>
#include <mutex>
#include <string>
#include <utility>

namespace params {

namespace {

std::mutex g_mutex;
TCardRemoteCreator g_cardRemoteCreator;
std::function<void()> g_pump;
std::unique_ptr<model::TCardUser> g_memcacheCard;

std::unique_ptr<model::TCardUser> CopyRemoteCard(const model::TCardUser &card)
{
    return std::unique_ptr<model::TCardUser>(static_cast<model::TCardUser *>(card.Clone().release()));
}

std::unique_ptr<services::rpc::ICardRemoteRpcService> CardService()
{
    TCardRemoteCreator creator;
    {
        std::lock_guard lock(g_mutex);
        creator = g_cardRemoteCreator;
    }
    return creator ? creator() : services::rpc::CoCardRemoteRpcService::Create();
}

//! Writes the finish line and runs the message pump when the look-up leaves, however it leaves.
class TLookupEnd
{
public:
    explicit TLookupEnd(std::string finishLine)
        : m_finishLine(std::move(finishLine))
    {}
    ~TLookupEnd()
    {
        Session().Log().LogInfo(m_finishLine);
        std::function<void()> pump;
        {
            std::lock_guard lock(g_mutex);
            pump = g_pump;
        }
        if (!pump)
            return;
        try {
            pump();
        } catch (...) {
            // A window that fails to repaint must not turn a finished look-up into an error.
        }
    }
    TLookupEnd(const TLookupEnd &) = delete;
    TLookupEnd &operator=(const TLookupEnd &) = delete;

private:
    std::string m_finishLine;
};

} // namespace

void RegisterCardRemoteMessagePump(std::function<void()> pump)
{
    std::lock_guard lock(g_mutex);
    g_pump = std::move(pump);
}

void RegisterCardRemoteService(TCardRemoteCreator creator)
{
    std::lock_guard lock(g_mutex);
    g_cardRemoteCreator = std::move(creator);
}

std::unique_ptr<model::TCardUserArray> RemoteFindCardUsersByPhone(const std::string &phone)
{
    ISessionState &session = Session();
    session.Log().LogInfo(core::Format("开始RPC远程按手机号码查询会员%s", phone));
    const TLookupEnd end(core::Format("完成RPC远程按手机号码查询会员%s", phone));
    auto cards = CardService()->FindCardsByPhoneV2(session.BookCode(), phone);
    return cards ? std::move(cards) : std::make_unique<model::TCardUserArray>();
}

std::unique_ptr<model::TCardUser> RemoteReadCardUser(int cardUserNum, const std::string &note)
{
    ISessionState &session = Session();
    session.Log().LogInfo(core::Format("开始RPC远程读取会员卡%d %s", cardUserNum, note));
    const TLookupEnd end(core::Format("完成RPC远程读取会员卡%d %s", cardUserNum, note));
    return CardService()->ReadCardV2(session.BookCode(), cardUserNum);
}

std::unique_ptr<model::TCardUserCheckResult> RemoteCheckCardUser(const model::TCardUser &card)
{
    Session().Log().LogInfo(core::Format("开始RPC远程校验会员%s", core::MaskPaymentCode(card.CardUserPrintedNum)));
    const TLookupEnd end(core::Format("完成RPC远程校验会员%s", core::MaskPaymentCode(card.CardUserPrintedNum)));
    auto check = CardService()->CheckCardUserV2(card);
    if (!check) {
        check = std::make_unique<model::TCardUserCheckResult>();
        check->CheckResult = true;
    }
    return check;
}

std::unique_ptr<model::TCardUserArray> RemoteFindCardUsersByPrintedNum(const std::string &bookCode,
                                                                       const std::string &printedNum)
{
    Session().Log().LogInfo(core::Format("开始CRM-RPC远程按卡号查询会员%s", core::MaskPaymentCode(printedNum)));
    const TLookupEnd end(core::Format("完成CRM-RPC远程按卡号查询会员%s", core::MaskPaymentCode(printedNum)));
    auto cards = CardService()->FindCardByPrintedNumV2(bookCode, printedNum);
    return cards ? std::move(cards) : std::make_unique<model::TCardUserArray>();
}

std::unique_ptr<model::TCardUser> RemoteReadMemcacheCardUser(int cardUserNum)
{
    if (auto kept = CachedMemcacheCardUser(cardUserNum))
        return kept;
    ISessionState &session = Session();
    std::unique_ptr<model::TCardUser> card;
    {
        session.Log().LogInfo("开始读取缓存会员卡");
        const TLookupEnd end("完成读取缓存会员卡");
        try {
            card = CardService()->ReadCardInMemcache(session.BookCode(), cardUserNum);
            DropMemcacheCardUser();
            if (card)
                KeepMemcacheCardUser(*card);
        } catch (const std::exception &e) {
            session.Log().LogError(std::string("GetMemcacheCardUser错误") + e.what());
            card.reset();
        }
    }
    return card;
}

void KeepMemcacheCardUser(const model::TCardUser &card)
{
    auto copy = CopyRemoteCard(card);
    std::lock_guard lock(g_mutex);
    g_memcacheCard = std::move(copy);
}

std::unique_ptr<model::TCardUser> CachedMemcacheCardUser(int cardUserNum)
{
    std::lock_guard lock(g_mutex);
    if (!g_memcacheCard || g_memcacheCard->CardUserNum != cardUserNum)
        return nullptr;
    return CopyRemoteCard(*g_memcacheCard);
}

void DropMemcacheCardUser()
{
    std::lock_guard lock(g_mutex);
    g_memcacheCard.reset();
}

} // namespace params
