#include "sale/coupons/CouponLines.h"

#include "calc/LineKinds.h"
#include "model/StateOps.h"

#include <algorithm>
#include <string_view>

namespace sale::coupons {

namespace {

//! What a coupon of an outside platform adds to its line.
struct TPlatformFields
{
    std::string_view Kind;
    std::string_view PlatformType;
    //! The coupon's memo goes into the line's department.
    bool Department;
    //! The platform's order id goes into the line's online unit.
    bool OnlineUnit;
    //! The coupon's source goes into the line's ticket action.
    bool ActionId;
};

constexpr TPlatformFields kPlatformFields[] = {
    {"抖音V2", "抖音", true, true, false},
    {"口碑", "口碑", true, false, false},
    {"美团", "美团", true, true, false},
    {"快手", "快手", true, true, false},
    {"支付宝", "支付宝", true, true, true},
    {"中国移动券", "中国移动券", true, false, true},
};

//! A Douyin coupon bought for a number of days keeps the days and the day it starts on; a coupon
//! starting on day 7 also names its order as the package.
constexpr int kDouyinPackageStartDay = 7;

std::unique_ptr<model::TPosOrderDetail> CouponLineOf(const model::TTicketParam &param, int amount)
{
    auto line = std::make_unique<model::TPosOrderDetail>();
    line->OrderDetailType = std::string(calc::linetype::kCoupon);
    line->ItemNum = 0;
    line->OrderDetailItem = param.TicketName;
    line->OrderDetailAiInfo = param.TicketCode;
    line->OrderDetailAmount = amount;
    line->OrderDetailPrice = param.TicketValue;
    line->OrderDetailStdPrice = param.TicketValue;
    line->OrderDetailMoney = amount * param.TicketValue;
    line->OrderDetailPaymentMoney = line->OrderDetailMoney;
    line->OrderDetailAppendMoney = 0;
    line->OrderDetailDiscount = 0;
    line->OrderDetailTax = 0;
    line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
    line->OrderDetailMemo = param.TicketKind;
    line->OrderDetailTicketUuid = param.TicketRefNo;
    line->OrderDetailLotNumber = param.TicketCategory;
    line->OrderDetailCouponPaymentTypes = param.PaymentTypes;
    line->OrderDetailOnlinePrice = param.TicketItemPrice;

    const auto fields = std::find_if(std::begin(kPlatformFields), std::end(kPlatformFields),
                                     [&](const TPlatformFields &row) { return row.Kind == param.TicketKind; });
    if (fields == std::end(kPlatformFields))
        return line;
    line->CouponPlatformType = std::string(fields->PlatformType);
    if (fields->Department)
        line->OrderDetailItemDepartment = param.TicketMemo;
    if (fields->OnlineUnit)
        line->OrderDetailOnlineUnit = param.TicketOrderId;
    if (fields->ActionId)
        line->OrderDetailTicketActionId = param.TicketSource;
    if (param.TicketKind == "抖音V2" && param.TicketDefaultValidDay > 0) {
        line->OrderDetailCouponNum = param.TicketDefaultValidDay;
        line->OrderDetailDiscountFlag = param.TicketDefaultStartValidDay;
        if (param.TicketDefaultStartValidDay == kDouyinPackageStartDay)
            line->CustomizePackageNo = param.TicketOrderId;
    }
    if (param.TicketKind == "中国移动券") {
        // The operator's coupon is known by its number; the line's id is the operator's order.
        line->OrderDetailMemo = param.TicketRefNo;
        line->OrderDetailTicketUuid = param.TicketOrderId;
    }
    return line;
}

} // namespace

std::unique_ptr<model::TPosOrderDetail> NewCouponLine(const model::TTicketParam &param)
{
    return CouponLineOf(param, std::max(param.TicketAmount, 1));
}

std::unique_ptr<model::TPosOrderDetail> NewIssuedCouponLine(const model::TTicketParam &param,
                                                            const model::TTicketSendDetail &coupon)
{
    auto line = CouponLineOf(param, 1);
    line->OrderDetailCouponState = 1;
    line->OrderDetailPrice = coupon.TicketSendDetailValue;
    line->OrderDetailMoney = coupon.TicketSendDetailValue;
    line->OrderDetailPaymentMoney = coupon.TicketSendDetailValue;
    line->OrderDetailStdPrice = coupon.TicketSendDetailValue;
    line->OrderDetailTicketUuid = coupon.TicketSendDetailUuid;
    line->OrderDetailTicketActionId = coupon.ActionId;
    line->OrderDetailMemo = coupon.TicketSendDetailPrintNum;
    line->OrderDetailItemDepartment = coupon.TicketSendDetailSource;
    return line;
}

bool IsCouponInOrder(const model::TPosOrder &order, const std::string &key)
{
    // No number names no coupon: anonymous lines carry none either.
    if (key.empty())
        return false;
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    for (int i = 0; lines && i < lines->Count(); ++i) {
        const model::TPosOrderDetail *line = lines->GetItems(i);
        if (!line || !calc::IsCouponLine(*line) || calc::HasState(*line, calc::linestate::kCancel))
            continue;
        if (line->OrderDetailTicketUuid == key) {
            // -1 is no count at all (a line that never had one), not a coupon used up.
            if (line->OrderDetailCouponNum < 1 && line->OrderDetailCouponNum != -1)
                return true;
        } else if (line->OrderDetailMemo == key) {
            return true;
        }
    }
    return false;
}

} // namespace sale::coupons
