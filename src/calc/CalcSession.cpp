/*
 * Keeps the state that calculations share: a locked string map, memo objects built together with
 * the session, and optional ports that replace a built-in calculation or supply outside data. Code
 * reaches the active session through one process-wide pointer, which must be set before
 * CalcSession() is called. The pointer does not own the session, so whoever sets it must keep the
 * session alive until it is replaced or cleared.
 */
#include "calc/CalcSession.h"

#include "calc/CouponScope.h"
#include "calc/promotions/LimitedPromotions.h"
#include "calc/promotions/MemberOncePromotions.h"
#include "calc/promotions/RemotePorts.h"
#include "calc/promotions/SpecialPriceIndex.h"
#include "calc/promotions/Timeslots.h"
#include "calc/items/SaleStock.h"
#include "calc/coupons/ItemCoupons.h"
#include "calc/points/OrderPoints.h"
#include "calc/points/PointPolicyIndex.h"
#include "core/Exception.h"
#include "core/Logging.h"
#include "params/session/SessionState.h"

#include <atomic>

namespace calc {

// A missing key and a key stored with an empty value both give an empty string.
std::string TValueMap::Get(const std::string &key) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_values.find(key);
    return it == m_values.end() ? std::string() : it->second;
}

void TValueMap::Set(const std::string &key, std::string value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_values[key] = std::move(value);
}

void TValueMap::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_values.clear();
}

// Returns a copy, so the caller can walk it without the lock while others go on writing.
std::map<std::string, std::string> TValueMap::Snapshot() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_values;
}

// Two of the members receive *this while the session is still being built, so their constructors
// must not reach members initialised after them.
TCalcSession::TCalcSession()
    : m_couponScopes(std::make_unique<TCouponScopeMemo>())
    , m_memberOnce(std::make_unique<TMemberOncePromotions>(*this))
    , m_limited(std::make_unique<TLimitedPromotions>(*this))
    , m_specialPriceIndexes(std::make_unique<TSpecialPriceIndexMemo>())
    , m_quantityPriceIndexes(std::make_unique<TQuantityPriceIndexMemo>())
    , m_timeslotIndexes(std::make_unique<TTimeslotIndexMemo>())
    , m_itemKits(std::make_unique<TItemKitMemo>())
    , m_pointPolicyIndexes(std::make_unique<TPointPolicyIndexMemo>())
    , m_pointRules(std::make_unique<TPointRulesMemo>())
    , m_pointItems(std::make_unique<TPointItemMemo>())
{}

TCalcSession::~TCalcSession() = default;

// The swap leaves the slot empty, so of two callers at once one gets the kept room and the other a
// new one. The taker owns it until it is handed to KeepItemCouponRoom.
std::unique_ptr<TItemCouponRoom> TCalcSession::TakeItemCouponRoom()
{
    std::unique_ptr<TItemCouponRoom> room;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        room.swap(m_itemCouponRoom);
    }
    return room ? std::move(room) : std::make_unique<TItemCouponRoom>();
}

void TCalcSession::KeepItemCouponRoom(std::unique_ptr<TItemCouponRoom> room)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_itemCouponRoom = std::move(room);
}

void TCalcSession::SayOnce(int which, const char *text)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Each message has its own bit, `which` 3 giving 8, so `which` must be less than the bit
        // width of unsigned. The text is logged after the lock is released.
        const unsigned bit = 1u << which;
        if (m_said & bit)
            return;
        m_said |= bit;
    }
    if (params::HasSession())
        params::Session().Log().LogInfo(text);
    else
        core::LogInfo(text);
}

double TCalcSession::ItemCouponValue(model::TPosOrder &order, bool exclusions)
{
    if (ItemCouponValuePort)
        return ItemCouponValuePort(order, exclusions);
    return CalcItemCouponValue(order, exclusions);
}

double TCalcSession::OrderPoints(const model::TPosOrder &order)
{
    if (OrderPointsPort)
        return OrderPointsPort(order);
    return CalcOrderPoint(order);
}

std::string TCalcSession::MemberCentrePointRoundingMode()
{
    return m_pointRules->RoundingMode(*this);
}

// The answer 0 covers both a port that is not set and one that threw; only the second is logged.
double TCalcSession::MaxPointMagnification()
{
    if (!MaxPointMagnificationPort)
        return 0;
    try {
        return MaxPointMagnificationPort();
    } catch (const std::exception &e) {
        CalcLogError(std::string("读取最大积分倍数失败:") + e.what());
        return 0;
    }
}

bool TCalcSession::UsesNewUserCentre()
{
    return NewUserCentrePort ? NewUserCentrePort() : false;
}

std::string TCalcSession::GetItemSpecNum(int itemNum, std::int64_t gradeNum)
{
    return ItemSpecNumPort ? ItemSpecNumPort(itemNum, gradeNum) : std::string();
}

std::shared_ptr<const model::TItemPolicyTemplate>
TCalcSession::FindItemPolicyTemplate(const std::string &templateNo)
{
    return ItemPolicyTemplatePort ? ItemPolicyTemplatePort(templateNo) : nullptr;
}

namespace {
std::atomic<TCalcSession *> g_session{nullptr};
} // namespace

TCalcSession &CalcSession()
{
    TCalcSession *session = g_session.load();
    if (!session)
        throw core::Exception("计算会话尚未设置");
    return *session;
}

bool HasCalcSession()
{
    return g_session.load() != nullptr;
}

void SetCalcSession(TCalcSession *session)
{
    g_session.store(session);
}

// Scopes must end in reverse order of creation, since each puts back the pointer it found. The
// switch is seen by all threads.
TScopedCalcSession::TScopedCalcSession(TCalcSession &session) : m_previous(g_session.load())
{
    g_session.store(&session);
}

TScopedCalcSession::~TScopedCalcSession()
{
    g_session.store(m_previous);
}

} // namespace calc
