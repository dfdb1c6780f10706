// The item-coupon redemption dialog ("商品券核销 一码一券自动结算") without its widgets: the cashier
// picks the platform, enters one code, the coupons of that code become the item lines they pay
// for, and settlement stores a sale order of its own: the coupons are redeemed at the platform
// first, the order is saved again with its redeemed lines and then goes through the settlement
// core like every sale, so a redeemed coupon is never spent twice and never left without a sale.
// The dialog then clears itself for the next code.
#pragma once

#include "calc/coupons/PlatformRedemption.h"
#include "checkout/settle/SettlementCommit.h"
#include "calc/coupons/ThirdCouponTypePick.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "services/json/coupon/PlatformCouponJson.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IClock;
class IPrompt;
} // namespace core
namespace params {
class ISessionState;
}
namespace services {
class IPOSOrderService;
}
namespace services::rpc {
class IPlatformCoupons;
}

namespace checkout {

//! One platform panel of the dialog.
struct TRedeemPanel
{
    std::string Name;
    std::string Caption;
    std::string Platform;
    bool Visible = false;
    bool Selected = false;
    int Left = 0;
};

//! One coupon of the list: the platform's answer (code as typed, the matched type's name and
//! code), the platform it was queried on and whether its redemption was refused.
struct TRedeemRow
{
    services::json::TTicketResult Reply;
    std::string Platform;
    std::string TypeCode;
    bool Ticked = false;
    bool Refused = false;
};

struct TCouponItemRedeemEnv
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    params::ISessionState *Session = nullptr;
    services::rpc::IPlatformCoupons *Remote = nullptr;
    calc::coupons::IThirdCouponChooser *Chooser = nullptr;
    //! The branch resource "第三方电子券": platform captions, comma-separated.
    std::string ThirdPartyPlatforms;
    //! PosConfig.xml's DefaultCouponType.
    std::string DefaultCouponType = "抖音";
    bool ShortcutsEnabled = false;
    //! False stops a code (the check showed its own message); by default always true.
    std::function<bool()> CheckOnline;
    //! The tenant's Kuaishou account mode; by default the book resource's.
    std::function<int()> KuaishouAccountMode;
    int StorehouseNum = 0;
    //! The item service's grade of a number; null when unknown.
    std::function<std::unique_ptr<model::TPosItemGrade>(std::int64_t gradeNum)> ReadPosItemGrade;
    //! The item choice of a coupon whose type lists several items; null on cancel.
    std::function<std::unique_ptr<model::TPosOrderDetailArray>(const model::TTicketParam &coupon,
                                                                const std::string &code)>
        ChooseItems;
    services::IPOSOrderService *Orders = nullptr;
    //! What each commit settles with; the dialog adds its progress window to the observer.
    const SettlementParts *CommitParts = nullptr;
    calc::coupons::PlatformRedemptionContext *Redemption = nullptr;
    //! The sale parameter ShowPrintTips.
    bool AskBeforePrinting = false;
    //! The touch layout's OrderJin: quantities of "公斤" items shown in jin.
    bool OrderJin = false;
};

class TCouponItemRedeemModel
{
public:
    static constexpr const char *kCaption = "商品券核销 一码一券自动结算";

    explicit TCouponItemRedeemModel(TCouponItemRedeemEnv env);
    ~TCouponItemRedeemModel();

    //! The panels, the default platform and the shortcut captions.
    void Show();
    const std::vector<TRedeemPanel> &Panels() const { return m_panels; }
    void ClickPanel(const std::string &name);
    //! F5 to F8; other keys are not the dialog's.
    bool FunctionKey(int number);
    const std::string &Platform() const { return m_platform; }
    const std::string &Tip() const { return m_tip; }

    //! The code edit and Enter on it.
    std::string EditText;
    void EnterCode();

    const std::vector<TRedeemRow> &Rows() const { return m_rows; }
    //! Check box (empty), "券类型", "面值", "券号".
    std::vector<std::string> RowCells(std::size_t row) const;
    void ClickCheckBox(std::size_t row, bool ticked);

    const model::TPosOrderDetailArray &Lines() const { return *m_lines; }
    //! "#", "商品项目", "数量", "单价", "金额".
    std::vector<std::string> LineCells(int line) const;
    std::string CountText() const;
    std::string MoneyText() const;
    std::string CouponSaleText() const;
    std::string CouponValueText() const;

    //! Copies of the ticked rows' coupon parameters.
    std::unique_ptr<model::TTicketParamArray> CheckedCoupons() const;

    //! "结算(F2)": true when an order was settled (the dialog is then empty again).
    bool Settle();
    bool SettleEnabled() const { return m_settleEnabled; }
    //! The order under construction (null between redemptions).
    const model::TPosOrder *Order() const { return m_order.get(); }

    //! "关闭(F12)": true when the dialog may close.
    bool Close();

    //! The coupon type's items are one item (and no grade) or one grade (and no item).
    bool IsSingleItemCoupon(const model::TTicketParam &coupon) const;
    //! The one item's line with the coupon's TicketItemOffsetAmount; null with `error`.
    std::unique_ptr<model::TPosOrderDetailArray>
    BuildSingleCouponItemLine(const model::TTicketParam &coupon, const std::string &code, std::string &error) const;

private:
    void SelectPlatform(const std::string &name);
    void Refuse(const std::string &text);
    void RunCode(const std::string &code);
    std::unique_ptr<model::TTicketParam> MatchEntryType(const services::json::TTicketResult &entry,
                                                        const std::string &name);
    std::shared_ptr<const model::TTicketParam> RowType(const TRedeemRow &row) const;
    bool TickRow(std::size_t row);
    void ClearAll();
    bool Commit();

    TCouponItemRedeemEnv m_env;
    core::IPrompt &m_prompt;
    std::vector<TRedeemPanel> m_panels;
    std::string m_platform = "口碑";
    std::string m_tip = "【请输入或扫描电子券：】";
    std::vector<TRedeemRow> m_rows;
    int m_remainingUses = 0;
    std::unique_ptr<model::TPosOrderDetailArray> m_lines;
    std::unique_ptr<model::TPosOrder> m_order;
    //! The order's coupons are redeemed at the platform: only the commit is left.
    bool m_redeemed = false;
    bool m_settleEnabled = true;
};

} // namespace checkout
