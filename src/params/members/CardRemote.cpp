#include "params/members/CardRemote.h"

#include "config/ConfigErrors.h"
#include "core/Format.h"
#include "core/SecretMask.h"
#include "localdb/factory/ServiceFactories.h"
#include "services/cards.h"
#include "params/members/CardLookups.h"
#include "params/session/SessionState.h"
#include "services/context/HostContext.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/PointJobs.h"
#include "services/rpc/VipCustomerRpcService.h"

#include <cmath>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

namespace params {

namespace {

std::mutex g_mutex;
TCardRemoteCreator g_cardRemoteCreator;
TCardMemberCreator g_cardMemberCreator;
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

std::unique_ptr<services::rpc::IMemberRpcService> CardMemberService()
{
    TCardMemberCreator creator;
    {
        std::lock_guard lock(g_mutex);
        creator = g_cardMemberCreator;
    }
    return creator ? creator() : services::rpc::CoMemberRpcService::Create();
}

//! A card number as a log line may show it.
std::string CardShown(const std::string &cardNumber)
{
    return core::MaskPaymentCode(cardNumber);
}

void RunMessagePump()
{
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

//! Writes the finish line (none when empty) and runs the message pump when the routine
//! leaves, however it leaves.
class TLookupEnd
{
public:
    explicit TLookupEnd(std::string finishLine, bool pump = true)
        : m_finishLine([line = std::move(finishLine)] { return line; })
        , m_pump(pump)
    {}
    //! A finish line made when the routine leaves (it shows what the call gave).
    explicit TLookupEnd(std::function<std::string()> finishLine)
        : m_finishLine(std::move(finishLine))
    {}
    ~TLookupEnd()
    {
        try {
            const std::string line = m_finishLine();
            if (!line.empty())
                Session().Log().LogInfo(line);
        } catch (...) {
            // The finish line must not replace the routine's own outcome.
        }
        if (m_pump)
            RunMessagePump();
    }
    TLookupEnd(const TLookupEnd &) = delete;
    TLookupEnd &operator=(const TLookupEnd &) = delete;

private:
    std::function<std::string()> m_finishLine;
    bool m_pump = true;
};

//! One member-centre card call in the routine frame: start line, call, finish line.
template <typename Call>
auto CardCall(const std::string &start, std::string finish, Call call)
{
    Session().Log().LogInfo(start);
    const TLookupEnd end(std::move(finish));
    return call(*CardMemberService());
}

//! A pass-through read: no lines, the screen repaints once after it.
template <typename Call>
auto PlainRead(Call call)
{
    const TLookupEnd end(std::string{});
    return call(*CardMemberService());
}


} // namespace

void RegisterCardRemoteMessagePump(std::function<void()> pump)
{
    std::lock_guard lock(g_mutex);
    g_pump = std::move(pump);
}

void RunCardRemoteMessagePump()
{
    RunMessagePump();
}

void RegisterCardRemoteService(TCardRemoteCreator creator)
{
    std::lock_guard lock(g_mutex);
    g_cardRemoteCreator = std::move(creator);
}

void RegisterCardMemberService(TCardMemberCreator creator)
{
    std::lock_guard lock(g_mutex);
    g_cardMemberCreator = std::move(creator);
}

std::unique_ptr<model::TCardUserArray> RemoteFindCardUsersByPhone(const std::string &phone)
{
    ISessionState &session = Session();
    const std::string shown = MaskMiddleThree(phone);
    session.Log().LogInfo(core::Format("开始RPC远程按手机号码查询会员%s", shown));
    const TLookupEnd end(core::Format("完成RPC远程按手机号码查询会员%s", shown));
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
    const std::string printed = CardShown(card.CardUserPrintedNum);
    Session().Log().LogInfo(core::Format("开始RPC远程校验会员%s", printed));
    const TLookupEnd end(core::Format("完成RPC远程校验会员%s", printed));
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
    const std::string printed = CardShown(printedNum);
    Session().Log().LogInfo(core::Format("开始CRM-RPC远程按卡号查询会员%s", printed));
    const TLookupEnd end(core::Format("完成CRM-RPC远程按卡号查询会员%s", printed));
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

// ---- the member centre's stored-value card operations ----

void RemoteChangeCardPassword(int cardUserNum,
                              const std::string &password,
                              int branchNum,
                              const std::string &operatorName)
{
    const char *finish = password.empty() ? "完成Corvid清空卡密码%d" : "完成Corvid修改卡密码%d";
    CardCall(core::Format("开始Corvid修改卡密码%d", cardUserNum), core::Format(finish, cardUserNum),
             [&](services::rpc::IMemberRpcService &members) {
                 members.ChangePasswd(Session().BookCode(), cardUserNum, password, branchNum, operatorName);
             });
}

std::unique_ptr<model::TCardUser> RemoteRevokeCard(const model::TCardUser &card)
{
    const std::string printed = CardShown(card.CardUserPrintedNum);
    return CardCall(core::Format("开始Corvid回收卡%s", printed), core::Format("完成Corvid回收卡%s", printed),
                    [&](services::rpc::IMemberRpcService &members) {
                        auto sent = CopyRemoteCard(card);
                        sent->SystemBookCode = Session().BookCode();
                        return members.Revoke(*sent);
                    });
}

bool RemoteChangeCardStorage(int cardUserNum, const std::string &storage, const std::string &operatorName)
{
    CardCall(core::Format("开始Corvid切换电子卡%d", cardUserNum), core::Format("完成Corvid切换电子卡%d", cardUserNum),
             [&](services::rpc::IMemberRpcService &members) {
                 ISessionState &session = Session();
                 return members.UpdateStorage(cardUserNum, storage, session.BookCode(), session.BranchNum(),
                                              operatorName);
             });
    return true;
}

std::unique_ptr<model::TReplaceCard> RemoteReplaceCard(const model::TReplaceCard &replace)
{
    const std::string printed = CardShown(replace.ReplaceCardOldPrintedNum);
    auto replaced = CardCall(core::Format("开始Corvid换卡%s", printed), core::Format("完成Corvid换卡%s", printed),
                             [&](services::rpc::IMemberRpcService &members) { return members.Replace(replace); });
    DropMemcacheCardUser();
    return replaced;
}

std::unique_ptr<model::TCardUser> RemoteInitCard(const model::TCardUser &card)
{
    const std::string printed = CardShown(card.CardUserPrintedNum);
    return CardCall(core::Format("开始Corvid初始化会员卡%s", printed),
                    core::Format("完成Corvid初始化会员卡%s", printed),
                    [&](services::rpc::IMemberRpcService &members) -> std::unique_ptr<model::TCardUser> {
                        model::TCardUserArray cards;
                        cards.Add(CopyRemoteCard(card));
                        const auto initialised = members.BatchInit(Session().BookCode(), cards);
                        if (!initialised || initialised->Count() == 0)
                            return nullptr;
                        return CopyRemoteCard(*(*initialised)[0]);
                    });
}

std::unique_ptr<model::TCardUser> RemoteInitAndDeliverCard(const model::TCardUser &card,
                                                           const model::TCardUserRegister &issue)
{
    const std::string printed = CardShown(card.CardUserPrintedNum);
    return CardCall(core::Format("开始Corvid初始化并发卡会员卡%s", printed),
                    core::Format("完成Corvid初始化并发卡会员卡%s", printed),
                    [&](services::rpc::IMemberRpcService &members) { return members.InitAndDeliver(card, issue); });
}

std::unique_ptr<model::TCardUser> RemoteDeliverCard(const model::TCardUser &card,
                                                    const model::TCardUserRegister &issue)
{
    const std::string printed = CardShown(card.CardUserPrintedNum);
    return CardCall(core::Format("开始Corvid远程发卡%s", printed), core::Format("完成Corvid远程发卡%s", printed),
                    [&](services::rpc::IMemberRpcService &members) { return members.Deliver(card, issue); });
}

std::unique_ptr<model::TCustomerDTO> RemoteDeliverCardToMember(const model::TCardUser &card,
                                                               const model::TCardUserRegister &issue)
{
    const std::string printed = CardShown(card.CardUserPrintedNum);
    return CardCall(core::Format("开始Corvid远程CRM发卡%s", printed), core::Format("完成Corvid远程CRM发卡%s", printed),
                    [&](services::rpc::IMemberRpcService &members) {
                        return members.DeliverToCustomer(Session().BookCode(), card, issue, false);
                    });
}

std::unique_ptr<model::TCardUser> RemoteUpdateCardInfo(const model::TCardUser &card,
                                                       int branchNum,
                                                       const std::string &userName)
{
    return CardCall(core::Format("开始Corvid修改会员卡资料%d", card.CardUserNum),
                    core::Format("完成Corvid修改会员卡资料%d", card.CardUserNum),
                    [&](services::rpc::IMemberRpcService &members) {
                        return members.UpdateInfo(card, branchNum, userName);
                    });
}

std::unique_ptr<model::TCustomerDTO> RemoteUpdateCustomerInfo(const model::TCardUser &card,
                                                              const std::string &customerId,
                                                              const std::string &userName)
{
    ISessionState &session = Session();
    return CardCall(core::Format("开始修改会员资料%d", card.CardUserNum),
                    core::Format("完成修改会员资料%d", card.CardUserNum),
                    [&](services::rpc::IMemberRpcService &members) {
                        return members.UpdateCustomerInfo(session.BookCode(), session.BranchNum(), customerId,
                                                          userName, card);
                    });
}

std::unique_ptr<model::TCardLoss> RemoteLossCard(const model::TCardLoss &loss)
{
    const std::string printed = CardShown(loss.CardLossPrintedNum);
    auto answer = CardCall(core::Format("开始RPC远程挂失%s", printed), core::Format("完成RPC远程挂失%s", printed),
                           [&](services::rpc::IMemberRpcService &members) { return members.Loss(loss); });
    DropMemcacheCardUser();
    return answer;
}

std::unique_ptr<model::TCardLoss> RemoteUnlossCard(const model::TCardLoss &loss)
{
    const std::string printed = CardShown(loss.CardLossPrintedNum);
    auto answer = CardCall(core::Format("开始RPC远程解挂%s", printed), core::Format("完成RPC远程解挂%s", printed),
                           [&](services::rpc::IMemberRpcService &members) { return members.Unloss(loss); });
    DropMemcacheCardUser();
    return answer;
}

int RemoteGetCardLossDays(int cardUserNum)
{
    Session().Log().LogInfo(core::Format("开始Corvid读取挂失天数[%d]", cardUserNum));
    int days = -1;
    const TLookupEnd end(std::function<std::string()>(
        [&] { return core::Format("完成Corvid读取挂失天数[%d][%d]", cardUserNum, days); }));
    days = CardMemberService()->GetCardLossDay(Session().BookCode(), cardUserNum);
    return days;
}

std::unique_ptr<model::TRelatCard> RemoteRelatCard(const model::TRelatCard &relat)
{
    const std::string printed = CardShown(relat.RelatCardPrintedNum);
    return CardCall(core::Format("开始Corvid远程续卡%s", printed), core::Format("完成Corvid远程续卡%s", printed),
                    [&](services::rpc::IMemberRpcService &members) { return members.Relat(relat); });
}

std::unique_ptr<model::TOriCardUser> RemoteReadOldMember(const std::string &bookCode, const std::string &printedNum)
{
    const std::string printed = CardShown(printedNum);
    return CardCall(core::Format("开始RPC远程读取老会员%s", printed), core::Format("完成RPC远程读取老会员%s", printed),
                    [&](services::rpc::IMemberRpcService &members) {
                        return members.ReadByPrintedNum(bookCode, printedNum);
                    });
}

namespace {

std::string BindingOperator()
{
    const auto user = Session().ActiveUser();
    return user ? user->AppUserName : std::string();
}

} // namespace

std::unique_ptr<model::TCustomerAnalyseInfo> RemoteReadCustomerAnalyseInfo(const std::string &customerId)
{
    return CardMemberService()->ReadCustomerAnalyseInfo(Session().BookCode(), customerId);
}

std::unique_ptr<model::TCustomerDTO> RemoteBindPhone(int cardUserNum, const std::string &phone)
{
    ISessionState &session = Session();
    return CardMemberService()->BindPhone(session.BookCode(), cardUserNum, phone, session.BranchNum(),
                                          BindingOperator());
}

void RemoteChangeBind(int cardUserNum, const std::string &phone)
{
    ISessionState &session = Session();
    CardMemberService()->ChangeBind(session.BookCode(), cardUserNum, phone, session.BranchNum(), BindingOperator());
}

void RemoteSetCustomerEnableCoinWallet(const std::string &customerId, bool enable)
{
    struct Pump
    {
        ~Pump() { RunCardRemoteMessagePump(); }
    } pump;
    CardMemberService()->SetCustomerEnableCoinWallet(Session().BookCode(), customerId, enable);
}

bool IsGiftCardUnlocked(const model::TPayment &payment)
{
    try {
        const auto card = CardMemberService()->ReadSimpleGiftCardById(Session().BookCode(), payment.PaymentCustNum);
        return !card || !card->CardLocked;
    } catch (const std::exception &e) {
        Session().Log().LogError(std::string("礼品卡查询失败：") + e.what());
        return true;
    }
}

void RemoteGeneratePrintedNum(std::string &printedNum)
{
    printedNum.clear();
    Session().Log().LogInfo("开始Corvid获取卡号信息");
    const TLookupEnd end(std::function<std::string()>([&] { return "完成Corvid获取卡号：" + CardShown(printedNum); }));
    printedNum = CardMemberService()->GeneratePrintedNum(Session().BookCode());
}

std::unique_ptr<model::TCardDeposit> RemoteCardDeposit(model::TCardDeposit &deposit)
{
    ISessionState &session = Session();
    const std::string printed = CardShown(deposit.DepositPrintedNum);
    session.Log().LogInfo(core::Format("开始Corvid远程卡存款%s", printed));
    const TLookupEnd end(core::Format("完成Corvid远程卡存款%s", printed), false);
    auto saved = CardMemberService()->Deposit(deposit);
    if (!saved) {
        session.Log().LogError(core::Format("原因返回card_deposit 为空，远程卡存款失败卡号[%s],存款单据号[%s]", printed,
                                            deposit.DepositFid));
        throw config::EConfigWrongError("卡存款保存失败，请重试！！！");
    }
    saved->CardUserPhone = deposit.CardUserPhone;
    saved->DepositPresentBalance = deposit.DepositPresentBalance;
    deposit.DepositDate = saved->DepositDate;
    return saved;
}

std::unique_ptr<model::TCardConsume> RemoteCardConsume(model::TCardConsume &consume)
{
    ISessionState &session = Session();
    const std::string printed = CardShown(consume.ConsumePrintedNum);
    session.Log().LogInfo(core::Format("开始Corvid远程卡消费%s", printed));
    const TLookupEnd end(core::Format("完成Corvid远程卡消费%s", printed), false);
    auto saved = CardMemberService()->Consume(consume);
    if (!saved) {
        session.Log().LogError(
            core::Format("原因返回card_consume 为空，远程卡消费失败卡号[%s],消费单据号[%s], 原消费单据号 %s", printed,
                         consume.ConsumeFid, consume.ConsumeAntiFid));
        throw config::EConfigWrongError("卡消费保存失败，请重试！！！");
    }
    saved->CardUserPhone = consume.CardUserPhone;
    saved->ConsumePresentBalance = consume.ConsumePresentBalance;
    saved->ConsumeUuid = consume.ConsumeUuid;
    consume.ConsumeDate = saved->ConsumeDate;
    return saved;
}

// ---- a card's records ----

std::unique_ptr<model::TCardConsumeArray> RemoteFindCardConsumes(int cardUserNum)
{
    return PlainRead([&](services::rpc::IMemberRpcService &m) {
        return m.FindCardConsumeByCardUserNum(Session().BookCode(), cardUserNum);
    });
}

std::unique_ptr<model::TCardDepositArray> RemoteFindCardDeposits(int cardUserNum)
{
    return PlainRead([&](services::rpc::IMemberRpcService &m) {
        return m.FindDepositByCardUserNum(Session().BookCode(), cardUserNum);
    });
}

std::unique_ptr<model::TReplaceCardArray> RemoteFindReplaceCards(int cardUserNum)
{
    return PlainRead([&](services::rpc::IMemberRpcService &m) {
        return m.FindReplaceCardByCardUserNum(Session().BookCode(), cardUserNum);
    });
}

std::unique_ptr<model::TCardLossArray> RemoteFindCardLosses(int cardUserNum)
{
    return PlainRead([&](services::rpc::IMemberRpcService &m) {
        return m.FindCardLossByCardUserNum(Session().BookCode(), cardUserNum);
    });
}

std::unique_ptr<model::TCardUserLogArray> RemoteFindCardUserLogs(int cardUserNum)
{
    return PlainRead([&](services::rpc::IMemberRpcService &m) {
        return m.FindCardLogByCardUserNum(Session().BookCode(), cardUserNum);
    });
}

std::unique_ptr<model::TRelatCardArray> RemoteFindRelatCards(int cardUserNum)
{
    return PlainRead([&](services::rpc::IMemberRpcService &m) {
        return m.FindRelatCardByCardUserNum(Session().BookCode(), cardUserNum);
    });
}

std::unique_ptr<model::TReplaceCardArray> RemoteReadBackReplaceCards(int cardUserNum)
{
    return PlainRead([&](services::rpc::IMemberRpcService &m) {
        return m.ReadBackReplaceCards(Session().BookCode(), cardUserNum);
    });
}

std::unique_ptr<model::TRelatCardArray> RemoteReadBackRelatCards(int cardUserNum)
{
    return PlainRead([&](services::rpc::IMemberRpcService &m) {
        return m.ReadBackRelatCards(Session().BookCode(), cardUserNum);
    });
}

std::unique_ptr<model::TCardConsume> RemoteReadConsumeByBillNum(const std::string &bookCode,
                                                                const std::string &billNum,
                                                                int cardUserNum)
{
    return CardMemberService()->ReadByConsumeBillNumAndCardUserNum(bookCode, billNum, cardUserNum);
}

std::unique_ptr<model::TCardDeposit> RemoteReadCardDeposit(const std::string &bookCode, const std::string &key)
{
    return CardMemberService()->ReadDeposit(bookCode, key);
}

double RemoteReadPointBalanceForBook(const std::string &bookCode, int cardUserNum)
{
    ISessionState &session = Session();
    session.Log().LogInfo(core::Format("开始RPC远程读取会员积分%d", cardUserNum));
    const TLookupEnd end(core::Format("完成RPC远程读取会员积分%d", cardUserNum));
    return CardService()->GetCardPointBalanceV2(bookCode, cardUserNum);
}

double RemoteReadPointBalance(int cardUserNum)
{
    if (const auto prefetched = services::rpc::SharedPointBalancePrefetch().Take(cardUserNum)) {
        Session().Log().LogInfo(core::Format("异步消息已读取会员积分%d", cardUserNum));
        return *prefetched;
    }
    return RemoteReadPointBalanceForBook(Session().BookCode(), cardUserNum);
}

// ---- the card service's operations of the card screens ----

std::unique_ptr<model::TClientPoint> RemotePointToDeposit(const model::TConsumePoint &point,
                                                          const model::TCardDeposit &deposit)
{
    ISessionState &session = Session();
    const std::string printed = CardShown(point.ConsumePointPrintedNum);
    if (UseJsonCardService()) {
        session.Log().LogInfo(core::Format("开始RPC积分转储值%s", printed));
        const TLookupEnd end(core::Format("完成RPC积分转储值%s", printed));
        return CardService()->ConsumePointToDepositV2(point, deposit);
    }
    session.Log().LogInfo(core::Format("开始RO积分转储值%s", printed));
    const TLookupEnd end(core::Format("完成RO积分转储值%s", printed));
    return localdb::CreateConsumePointService(true)->PointToDepositCenter(&point, &deposit);
}

std::unique_ptr<model::TCardUser> RemoteFindElectronicCard(const std::string &bookCode, const std::string &openId)
{
    const std::string shown = CardShown(openId);
    Session().Log().LogInfo(core::Format("开始RPC查找电子卡%s", shown));
    const TLookupEnd end(core::Format("完成RPC查找电子卡%s", shown));
    return CardService()->FindCardByOpenId(bookCode, openId);
}

std::unique_ptr<model::TCardUser> RemoteReadCardUserByPayCode(const std::string &payCode, bool consume)
{
    const TLookupEnd end(std::string{});
    return CardService()->GetCardUserByPayCodeV2(Session().BookCode(), payCode, consume);
}

void RemoteSendSmsCode(const std::string &code, const std::string &phone)
{
    try {
        CardMemberService()->SendCode(Session().BookCode(), code, phone);
    } catch (const std::exception &e) {
        Session().Log().LogError(core::Format("RPC发送短信异常%s", e.what()));
    }
}

std::unique_ptr<model::TCardUser> RemoteReadCardByOpenId(const std::string &bookCode, const std::string &openId)
{
    const std::string shown = CardShown(openId);
    return CardCall(core::Format("开始RPC查找电子卡%s", shown), core::Format("完成RPC查找电子卡%s", shown),
                    [&](services::rpc::IMemberRpcService &members) { return members.ReadCardByOpenId(bookCode, openId); });
}

void RemoteUploadCardUserLog(const model::TCardUserLog &log)
{
    Session().Log().LogInfo(core::Format("开始RPC上传卡日志%d", log.CardUserNum));
    const TLookupEnd end(core::Format("完成RPC上传卡日志%d", log.CardUserNum));
    CardService()->SaveCardUserLog(Session().BookCode(), log);
}

std::unique_ptr<model::TClientPoint> RemoteSaveClientPoint(const model::TClientPoint &point)
{
    Session().Log().LogInfo(core::Format("开始RPC保存积分%d", point.CardUserNum));
    const TLookupEnd end(core::Format("完成RPC保存积分%d", point.CardUserNum));
    return CardService()->SaveClientPointV2(point);
}

std::unique_ptr<model::TCardUserArray> RemoteFindCardUsersByBlurPrintedNum(const std::string &bookCode,
                                                                           const std::string &text,
                                                                           bool option)
{
    const TLookupEnd end(std::string{});
    return CardService()->FindBlurCardByPrintedNum(bookCode, text, option);
}

std::unique_ptr<model::TClientPoint> RemoteSavePreConsumePoint(const model::TConsumePoint &point)
{
    const std::string printed = CardShown(point.ConsumePointPrintedNum);
    Session().Log().LogInfo(core::Format("开始RPC积分预兑换%s", printed));
    const TLookupEnd end(core::Format("完成RPC积分预兑换%s", printed));
    return CardService()->SavePreConsumePoint(point.SystemBookCode, point);
}

std::unique_ptr<model::TConsumePointArray> RemoteFindPreConsumePoints(int cardUserNum)
{
    ISessionState &session = Session();
    session.Log().LogInfo(core::Format("开始RPC查询积分预兑换%d", cardUserNum));
    const TLookupEnd end(core::Format("完成RPC查询积分预兑换%d", cardUserNum));
    return CardService()->FindPreConsumePoints(session.BookCode(), session.BranchNum(), cardUserNum, 0);
}

std::unique_ptr<model::TConsumePoint> RemoteAuditPreConsumePoint(const model::TConsumePoint &point)
{
    Session().Log().LogInfo(core::Format("开始RPC积分预兑换取货[%s]", point.ConsumePointFid));
    const TLookupEnd end(core::Format("完成RPC积分预兑换取货[%s]", point.ConsumePointFid));
    return CardService()->AuditPreConsumePoint(Session().BookCode(), point);
}

void RemoteTransferOldMember(const model::TOriCardUser &oldMember)
{
    const std::string printed = CardShown(oldMember.CardUserPrintedNum);
    Session().Log().LogInfo(core::Format("开始RPC老会员转卡%s", printed));
    const TLookupEnd end(core::Format("完成RPC老会员转卡%s", printed));
    CardService()->DoOriCardUserV2(oldMember);
}

namespace {
std::string CardRoutineUserCode()
{
    const auto user = Session().ActiveUser();
    return user ? user->AppUserCode : std::string();
}
} // namespace

void RemoteUploadCardDeposits(const model::TCardDepositArray &deposits)
{
    const TLookupEnd end(std::string{});
    ISessionState &session = Session();
    CardService()->UploadCardDeposits(session.BookCode(), session.BranchNum(), deposits, CardRoutineUserCode());
}

void RemoteUploadCardConsumes(const model::TCardConsumeArray &consumes)
{
    const TLookupEnd end(std::string{});
    ISessionState &session = Session();
    CardService()->UploadCardConsumes(session.BookCode(), session.BranchNum(), consumes, CardRoutineUserCode());
}

std::unique_ptr<model::TCardUserRegisterArray> RemoteFindCardUserRegisters(int cardUserNum)
{
    const TLookupEnd end(std::string{});
    return CardService()->FindCardUserRegistersV2(Session().BookCode(), cardUserNum);
}

std::unique_ptr<model::TConsumePointArray> RemoteFindConsumePoints(int cardUserNum)
{
    const TLookupEnd end(std::string{});
    return CardService()->FindConsumePointsV2(Session().BookCode(), cardUserNum);
}

std::unique_ptr<model::TConsumePointArray> RemoteFindAllConsumePoints(const std::string &customerId, int cardUserNum)
{
    std::unique_ptr<model::TConsumePointArray> all;
    {
        const TLookupEnd end(std::string{});
        all = CardService()->FindNoCardConsumePoints(Session().BookCode(), customerId);
    }
    auto ofCard = RemoteFindConsumePoints(cardUserNum);
    for (int i = 0; i < ofCard->Count(); ++i)
        all->Add(std::unique_ptr<model::TConsumePoint>(static_cast<model::TConsumePoint *>(ofCard->GetItems(i)->Clone().release())));
    return all;
}

std::unique_ptr<model::TCardConsume> RemoteReadCardConsume(const std::string &bookCode, const std::string &consumeFid)
{
    return CardService()->ReadCardConsume(bookCode, consumeFid);
}

std::unique_ptr<model::TCardConsume> RemoteReadUnCardConsumeByOrderNo(const std::string &bookCode,
                                                                      const std::string &orderNo,
                                                                      int cardUserNum)
{
    return CardService()->ReadUnCardConsumeByOrderNo(bookCode, orderNo, cardUserNum);
}

bool UseJsonCardService()
{
    return services::HasHost() && services::Host().RoContext().GetPosMachineRpcFlag();
}

// ---- record comparisons ----

namespace {
constexpr double kCardSameMoney = 0.001;
constexpr double kCardMinutesPerDay = 24 * 60;
constexpr double kCardMostMinutesApart = 10;
} // namespace

bool SameCardDeposit(const model::TCardDeposit *a, const model::TCardDeposit *b)
{
    return a && b && a->DepositFid == b->DepositFid && a->DepositCustNum == b->DepositCustNum
           && std::fabs(a->DepositMoney - b->DepositMoney) < kCardSameMoney
           && a->ShiftTableBizday == b->ShiftTableBizday && a->ShiftTableNum == b->ShiftTableNum;
}

bool SameCardDepositInAnyShift(const model::TCardDeposit *held, const model::TCardDeposit *sent)
{
    return held && sent && held->DepositFid == sent->DepositFid && held->DepositCustNum == sent->DepositCustNum
           && std::fabs(held->DepositMoney - sent->DepositMoney) < kCardSameMoney;
}

std::string DepositTypeOf(const model::TCardDeposit &deposit)
{
    return deposit.DepositMoney >= 0 && deposit.DepositInvoice >= 0 ? "存款" : "反存款";
}

bool SameCardConsume(const model::TCardConsume *a, const model::TCardConsume *b)
{
    if (!a || !b || a->ConsumeFid != b->ConsumeFid || a->ConsumeCustNum != b->ConsumeCustNum
        || std::fabs(a->ConsumeMoney - b->ConsumeMoney) >= kCardSameMoney)
        return false;
    // Whole minutes between the two times, the part of a minute dropped; a hair's breadth of
    // rounding is not a minute.
    const double minutes = std::fabs(a->ConsumeDate.Value() - b->ConsumeDate.Value()) * kCardMinutesPerDay;
    return std::floor(minutes + 1e-6) <= kCardMostMinutesApart;
}

bool SameCardUserProfile(const model::TCardUser *a, const model::TCardUser *b)
{
    return a && b && a->CardUserCustName == b->CardUserCustName && a->CardUserCustSex == b->CardUserCustSex
           && a->CardUserStorage == b->CardUserStorage && a->CardUserCardType == b->CardUserCardType
           && a->CardUserEnrollShop == b->CardUserEnrollShop
           && a->CardUserCardTypeName == b->CardUserCardTypeName && a->CardUserPassword == b->CardUserPassword;
}

std::unique_ptr<model::TCardUserUpgrade> RemoteGetCardUserUpgrade(int cardUserNum, int cardType)
{
    return CardService()->GetCardUserUpgradeV2(Session().BookCode(), cardUserNum, cardType);
}

void RemoteUpdateCardUserUpgrade(const model::TCardUserUpgrade &upgrade)
{
    ISessionState &session = Session();
    const auto user = session.ActiveUser();
    CardService()->UpdateCardUserUpgradeV3(session.BookCode(), upgrade, user ? user->AppUserName : std::string());
}

std::unique_ptr<model::TWecomCustomerDTO> RemoteCheckWecomCustomer(services::rpc::IVipCustomerRpcService &service,
                                                                   const std::string &customerId)
{
    ISessionState &session = Session();
    session.Log().LogInfo(core::Format("开始获取企业微信会员%s", customerId));
    const TLookupEnd end(core::Format("完成获取企业微信会员%s", customerId));
    return service.CheckWecomCustomer(session.BookCode(), customerId);
}

std::vector<services::json::TExchangeCardType> RemoteFindExchangeCardTypes(services::rpc::IMemberRpcService &service)
{
    ISessionState &session = Session();
    session.Log().LogInfo("开始Corvid获取次卡类型");
    const TLookupEnd end("完成Corvid获取次卡类型");
    return service.FindAllowOfflinePurchaseExchangeCardType(session.BookCode());
}

int RemoteCountEnableCard(services::rpc::IMemberRpcService &service, const std::string &customerId)
{
    const TLookupEnd end(std::string{});
    return service.CountEnableCard(Session().BookCode(), customerId);
}

void RemotePurchaseExchangeCard(services::rpc::IMemberRpcService &service,
                                const services::json::TExchangeCardTypeRequest &sale,
                                std::string &result)
{
    ISessionState &session = Session();
    session.Log().LogInfo("开始Corvid获取次卡购买");
    const TLookupEnd end("完成Corvid获取次卡购买");
    service.PurchaseExchangeCard(session.BookCode(), sale, result);
}

} // namespace params
