// The verification of one electronic coupon code entered in the electronic coupon dialog: the
// code is routed to its platform (detected from the code in automatic mode), compared with
// what the dialog already holds, looked up at the platform (the mobile operator's coupons at
// the coupon centre), judged for state, validity and the coupon type head office set up, and
// turned into rows of the dialog's coupon list. Every refusal is one message to the cashier.
#pragma once

#include "calc/coupons/ThirdCouponTypePick.h"
#include "model/promotions.h"
#include "services/json/coupon/PlatformCouponJson.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IClock;
class IPrompt;
} // namespace core

namespace platform {
class SettingsFile;
}

namespace sale::coupons {

inline constexpr const char *kPlatformMeituan = "美团";
inline constexpr const char *kPlatformKoubei = "口碑";
inline constexpr const char *kPlatformDouyin = "抖音V2";
inline constexpr const char *kPlatformKuaishou = "快手";
inline constexpr const char *kPlatformAlipay = "支付宝";
inline constexpr const char *kPlatformMobile = "中国移动券";
inline constexpr const char *kItemCouponCategory = "商品券";
inline constexpr const char *kShoppingCouponCategory = "购物抵用券";
inline constexpr const char *kCardDepositCouponCategory = "会员卡储值券";

//! One coupon of the dialog's list: the platform's answer it came from, the platform it was
//! verified with and, for the mobile operator's coupons, the action that sent it.
struct TCouponRow
{
    services::json::TTicketResult Reply;
    std::string TeamType;
    std::string ActionId;
    bool Ticked = false;
};

//! What the dialog holds while codes are entered.
struct TCouponEntryState
{
    //! Empty: detect the platform from the code.
    std::string Platform = kPlatformKoubei;
    bool CardDeposit = false;
    //! The order already holds an active platform coupon line.
    bool HasPlatformCoupon = false;
    std::vector<std::string> Codes;
    std::vector<std::string> OrderIds;
    std::vector<std::string> TypeIds;
    std::vector<TCouponRow> Rows;
    int CurrentRow = -1;
};

//! The share-link prefixes that route a code to its platform in automatic mode.
struct TShareLinkPrefixes
{
    std::string Douyin = "https://v.douyin.com/";
    std::string Kuaishou = "https://v.kuaishou.com/";
};
//! The keys "DouyinShareLinkPrefix" and "KuaishouShareLinkPrefix" of the till's settings file;
//! the platforms' own prefixes where a key is missing or empty.
TShareLinkPrefixes ReadShareLinkPrefixes(const platform::SettingsFile &settings);

struct TCouponVerifierEnv
{
    core::IPrompt *Prompt = nullptr;
    //! Null: the wall clock.
    const core::IClock *Clock = nullptr;
    std::string BookCode;
    int BranchNum = 0;
    TShareLinkPrefixes Prefixes;
    //! The choice among several coupon types of one platform type id.
    calc::coupons::IThirdCouponChooser *Chooser = nullptr;
    //! False stops the attempt (the check shows its own message); by default always true.
    std::function<bool()> CheckOnline;
    //! By default the tenant's Kuaishou account mode.
    std::function<int()> KuaishouPlatformType;
    //! The platform's answer for a code (null: unknown); raises on a failed call.
    std::function<std::unique_ptr<services::json::TTicketResult>(const std::string &code, const std::string &platform)>
        QueryTicket;
    //! The coupon centre's coupon of a barcode (null: unknown); raises on a failed call.
    std::function<std::unique_ptr<model::TTicketSendDetail>(const std::string &barcode)> ReadMobileCoupon;
    //! By default the coupon's branch rules for BranchNum.
    std::function<bool(const model::TTicketSendDetail &coupon)> ForThisBranch;
};

enum class TVerifyOutcome {
    Nothing,    //!< empty code or offline: nothing shown by the verifier
    Refused,    //!< a message was shown; the code stays in the edit, selected
    Added,      //!< rows added; the edit is cleared
    NoneUsable, //!< a Douyin code without a usable coupon; the code stays in the edit
};

struct TVerifyResult
{
    TVerifyOutcome Outcome = TVerifyOutcome::Nothing;
    //! An item coupon whose items are to be chosen now (a copy carrying the code in TicketRefNo).
    std::unique_ptr<model::TTicketParam> ItemCoupon;
};

class TCouponVerifier
{
public:
    explicit TCouponVerifier(TCouponVerifierEnv env);

    //! Verifies the text of the code edit. An automatically detected platform is forgotten
    //! afterwards, whatever the outcome.
    TVerifyResult Verify(TCouponEntryState &state, const std::string &editText);

private:
    struct Attempt;
    TVerifyResult Run(TCouponEntryState &state, const std::string &code, Attempt &attempt);
    std::unique_ptr<services::json::TTicketResult> QueryPlatform(TCouponEntryState &state,
                                                                 const std::string &code,
                                                                 std::string &actionId,
                                                                 Attempt &attempt);
    std::unique_ptr<model::TTicketParam> ResolveType(const std::string &typeId,
                                                     const std::string &name,
                                                     const TCouponEntryState &state);
    void Refuse(Attempt &attempt, const std::string &text);

    TCouponVerifierEnv m_env;
};

//! The category the coupon types of the dialog belong to.
std::string DefaultCouponCategory(bool cardDeposit);

} // namespace sale::coupons
