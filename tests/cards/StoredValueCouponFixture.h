// Stored-value coupons of the member programme for the card screens' tests: the coupon types,
// an enabled coupon as the centre serves it, and the reads and write-off over the real clients.
#pragma once

#include "CardDebitFixture.h"
#include "cards/common/StoredValueCoupon.h"
#include "localdb/coupons/LocalTicketSendService.h"
#include "localdb/sync/LocalPosSynchService.h"
#include "model/StateOps.h"
#include "services/json/coupon/TicketSendDetailJson.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/CouponUploadRpc.h"

#include <memory>
#include <string>

namespace cardstest {

//! "储值100" a stored-value coupon of the member programme, "十元券" a consumption coupon.
inline std::unique_ptr<model::TTicketParamArray> StoredValueCouponTypes()
{
    auto types = std::make_unique<model::TTicketParamArray>();
    for (const auto &[name, category] :
         {std::pair<const char *, const char *>{"储值100", "会员卡储值券"}, {"十元券", "消费券"}}) {
        model::TTicketParam *type = types->Add();
        type->TicketName = name;
        type->TicketCategory = category;
    }
    return types;
}

//! An enabled "储值100" coupon of every branch, printed `print`.
inline std::unique_ptr<model::TTicketSendDetail> EnabledCoupon(const std::string &print, double value, double price)
{
    auto coupon = std::make_unique<model::TTicketSendDetail>();
    coupon->SystemBookCode = "1001";
    coupon->TicketSendDetailPrintNum = print;
    coupon->TicketSendDetailBarCode = "B" + print;
    coupon->TicketSendDetailUuid = "U-" + print;
    coupon->TicketSendDetailType = "储值100";
    coupon->TicketSendDetailValue = value;
    coupon->TicketSendDetailSalePrice = price;
    coupon->SetTicketSendDetailState(model::MakeState(1, "启用"));
    return coupon;
}

inline nlohmann::json CouponAsJson(const model::TTicketSendDetail &coupon)
{
    return nlohmann::json::parse(services::json::TTicketSendDetailJson::ToJson(coupon, true).dump());
}

//! The coupon reads and the write-off of tenant 1001, branch 7, over the centre's clients and
//! the till's database.
inline cards::StoredValueCouponParts TillCouponParts(services::IJsonCallerProvider &callers,
                                                     localdb::TShopDBPool *pool,
                                                     std::shared_ptr<core::FixedClock> clock)
{
    cards::StoredValueCouponClients clients;
    clients.Issuers = services::rpc::CoCouponIssuers::Create(callers);
    clients.Biz = services::CoBizJsonRpcService::Create(callers);
    clients.Uploads = services::rpc::CoCouponUploads::Create(callers);
    clients.Marks = std::make_shared<localdb::TLocalPosSynchService>(pool);
    clients.Local = std::make_shared<localdb::TLocalTicketSendService>(pool, std::move(clock));
    clients.BookCode = "1001";
    clients.BranchNum = 7;
    return cards::StoredValueCouponsOver(clients);
}

} // namespace cardstest
