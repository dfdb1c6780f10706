// The process-wide state of the order calculation: the shared value map, the coupon-limit map,
// the memo of coupon scopes, and the ports through which later parts of the calculation and
// the item cache answer it. The application context owns one; the program stores it with
// SetCalcSession at start-up, tests use TScopedCalcSession with a fresh session each.
// Everything runs on the user-interface thread; the maps are guarded all the same, because
// uploads read and empty them from their worker.
#pragma once

#include "model/sales.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace model {
class TItemPolicyTemplate;
class TPosItemKitArray;
}

namespace calc {

class TCouponScopeMemo;
class IRemotePosCache;
class IPolicySaleAmounts;
class TMemberOncePromotions;
class TLimitedPromotions;
class TSpecialPriceIndexMemo;
class TQuantityPriceIndexMemo;
class TTimeslotIndexMemo;
class TItemKitMemo;
class TPointPolicyIndexMemo;
class TPointRulesMemo;
class TPointItemMemo;
struct TItemCouponRoom;

//! The member centre's point rule as the order points need it.
struct TMemberCentrePointRule
{
    //! "HALF_UP", "CEILING", "FLOOR" or another mode; empty: the till rounds points itself.
    std::string RoundingMode;
};
class IRewardChooser;
class IPresentChooser;

//! A process-wide list of key/value texts.
class TValueMap
{
public:
    //! The value of a key, empty when absent; never raises.
    std::string Get(const std::string &key) const;
    //! Replaces or adds the pair.
    void Set(const std::string &key, std::string value);
    void Clear();
    std::map<std::string, std::string> Snapshot() const;

private:
    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_values;
};

class TCalcSession
{
public:
    TCalcSession();
    ~TCalcSession();
    TCalcSession(const TCalcSession &) = delete;
    TCalcSession &operator=(const TCalcSession &) = delete;

    //! The shared value map (member item limits and the like).
    TValueMap SharedValues;
    //! The coupon-limit map (daily coupon limits until they are uploaded).
    TValueMap CouponLimits;
    //! The market actions found at their branch or total limit; never emptied while the
    //! program runs.
    TValueMap ExhaustedMarketActions;

    // --- ports; each may be left empty ------------------------------------------------------
    //! Replaces the item-coupon calculation (CalcItemCouponValue) when set; it writes the
    //! coupon lines itself.
    std::function<double(model::TPosOrder &order, bool exclusions)> ItemCouponValuePort;
    //! Replaces the order points (CalcOrderPoint) when set.
    std::function<double(const model::TPosOrder &order)> OrderPointsPort;
    //! The member centre's point rule; null, or a raise, when it cannot be read. Empty: the
    //! till has no member centre and rounds points itself.
    std::function<std::unique_ptr<TMemberCentrePointRule>()> MemberCentrePointRulePort;
    //! The member centre's maximum point multiple; 0 or less means no limit.
    std::function<double()> MaxPointMagnificationPort;
    //! Whether the tenant uses the new user centre.
    std::function<bool()> NewUserCentrePort;
    //! Forgets the remembered user-centre answer (a download may have switched the tenant).
    std::function<void()> ForgetNewUserCentrePort;
    //! Adds `count` used coupons of the type to the member's daily count at the member centre;
    //! its answer is the count now held (empty after a failure, which it logs). Unset: the
    //! daily limits are not posted.
    std::function<std::string(const std::string &customerId, const std::string &typeId, int count)>
        CouponConsumeIncrementPort;
    //! The size number text (`SpecNum` in the item cache) of an item and grade.
    std::function<std::string(int itemNum, std::int64_t gradeNum)> ItemSpecNumPort;
    //! The cached item policy template of a template number (`TemplateNo`), null when the
    //! cached list has none.
    std::function<std::shared_ptr<const model::TItemPolicyTemplate>(const std::string &templateNo)>
        ItemPolicyTemplatePort;
    //! The retail POS server's key/value cache (once-per-member keys, member item limits).
    std::shared_ptr<IRemotePosCache> RemotePosCache;
    //! The business server's sold amounts of limited promotions.
    std::shared_ptr<IPolicySaleAmounts> PolicySaleAmounts;
    //! The kit list of an item as the server has it (the program reads it over JSON-RPC);
    //! empty: kits without their own list stay without one.
    std::function<std::unique_ptr<model::TPosItemKitArray>(int itemNum)> ItemKitsPort;
    //! The business server's stock figure of an item in a storehouse; none when it cannot tell
    //! (the program reads it over JSON-RPC). Empty: the till's own figure.
    std::function<std::optional<double>(int storehouseNum, int itemNum)> ServerItemStockPort;
    //! The cashier's choice of money-threshold reward items; none: no reward is taken.
    std::shared_ptr<IRewardChooser> RewardChooser;
    //! The cashier's choice of presents; none: no present is given.
    std::shared_ptr<IPresentChooser> PresentChooser;
    //! The item keys already offered a present in once-per-item mode (the sale screen clears it).
    TValueMap PresentPrompts;
    //! Off: the order-level promotions walk the cached lists (for comparison).
    bool UsePromotionIndexes = true;

    // --- the answers through the ports ------------------------------------------------------
    //! The port's answer, else CalcItemCouponValue.
    double ItemCouponValue(model::TPosOrder &order, bool exclusions);
    //! The port's answer, else CalcOrderPoint.
    double OrderPoints(const model::TPosOrder &order);
    //! The rounding mode of the member centre's point rule (see TPointRulesMemo); empty
    //! while there is none.
    std::string MemberCentrePointRoundingMode();
    //! The port's answer; 0 while the port is empty or when it raises.
    double MaxPointMagnification();
    //! False while the port is empty (the answer of a failed check).
    bool UsesNewUserCentre();
    //! Empty while the port is empty.
    std::string GetItemSpecNum(int itemNum, std::int64_t gradeNum);
    //! Null while the port is empty.
    std::shared_ptr<const model::TItemPolicyTemplate> FindItemPolicyTemplate(const std::string &templateNo);

    //! The coupon parameters' scope sets, built once per cached parameter record.
    TCouponScopeMemo &CouponScopes() { return *m_couponScopes; }
    //! The once-per-member keys known used and not used in this run.
    TMemberOncePromotions &MemberOnce() { return *m_memberOnce; }
    //! The limited-quantity promotions with their sold counts.
    TLimitedPromotions &Limited() { return *m_limited; }
    //! The index of the cached special prices, built once per cached list.
    TSpecialPriceIndexMemo &SpecialPriceIndexes() { return *m_specialPriceIndexes; }
    //! The index of the cached over-quantity prices, built once per cached list.
    TQuantityPriceIndexMemo &QuantityPriceIndexes() { return *m_quantityPriceIndexes; }
    //! Off: the special and over-quantity look-ups walk the cached lists (for comparison).
    bool UseSpecialPriceIndex = true;
    //! The index of the cached time slots, built once per cached list.
    TTimeslotIndexMemo &TimeslotIndexes() { return *m_timeslotIndexes; }
    //! Off: the time-slot look-up walks the cached list (for comparison).
    bool UseTimeslotIndex = true;
    //! The kit lists read through ItemKitsPort, kept for the cached item list they belong to.
    TItemKitMemo &ItemKits() { return *m_itemKits; }
    //! The index of the cached point policies, built once per cached list.
    TPointPolicyIndexMemo &PointPolicyIndexes() { return *m_pointPolicyIndexes; }
    //! Off: the point-policy look-ups walk the cached list (for comparison).
    bool UsePointPolicyIndex = true;
    //! What is kept for one load of the point rules: the member centre's rule, the warnings.
    TPointRulesMemo &PointRules() { return *m_pointRules; }
    //! The order points' look-ups per item, kept between recalculations.
    TPointItemMemo &PointItems() { return *m_pointItems; }
    //! The item-coupon pass's working room with the coupon order the last pass found; a new
    //! one while another pass holds it. A pass gives it back when it ends.
    std::unique_ptr<TItemCouponRoom> TakeItemCouponRoom();
    void KeepItemCouponRoom(std::unique_ptr<TItemCouponRoom> room);

private:
    void SayOnce(int which, const char *text);

    std::mutex m_lock;
    unsigned m_said = 0;
    std::unique_ptr<TItemCouponRoom> m_itemCouponRoom;
    std::unique_ptr<TCouponScopeMemo> m_couponScopes;
    std::unique_ptr<TMemberOncePromotions> m_memberOnce;
    std::unique_ptr<TLimitedPromotions> m_limited;
    std::unique_ptr<TSpecialPriceIndexMemo> m_specialPriceIndexes;
    std::unique_ptr<TQuantityPriceIndexMemo> m_quantityPriceIndexes;
    std::unique_ptr<TTimeslotIndexMemo> m_timeslotIndexes;
    std::unique_ptr<TItemKitMemo> m_itemKits;
    std::unique_ptr<TPointPolicyIndexMemo> m_pointPolicyIndexes;
    std::unique_ptr<TPointRulesMemo> m_pointRules;
    std::unique_ptr<TPointItemMemo> m_pointItems;
};

//! The process's calculation session; core::Exception "计算会话尚未设置" before one is set.
TCalcSession &CalcSession();
bool HasCalcSession();
//! The program stores its session at start-up; null clears it.
void SetCalcSession(TCalcSession *session);

//! Stores a session for a scope and puts the previous one back.
class TScopedCalcSession
{
public:
    explicit TScopedCalcSession(TCalcSession &session);
    ~TScopedCalcSession();
    TScopedCalcSession(const TScopedCalcSession &) = delete;
    TScopedCalcSession &operator=(const TScopedCalcSession &) = delete;

private:
    TCalcSession *m_previous;
};

} // namespace calc
