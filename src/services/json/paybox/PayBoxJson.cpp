#include "services/json/paybox/PayBoxJson.h"

#include "core/Format.h"
#include "model/StateOps.h"
#include "model/sales.h"
#include "services/json/JsonValueForms.h"
#include "services/jsonrpc/JsonRpcClient.h"

#include <cmath>

namespace services::json::paybox {

namespace {

constexpr int kBoxIpcTimeout = 50000;
constexpr int kLineSale = 1;
constexpr int kLinePresent = 2;
constexpr int kLineReturn = 4;
constexpr int kLineOrdered = 16;
constexpr const char *kItemLine = "商品项目";

void PutTrimmed(TJsonValue &object, const char *key, const std::string &value)
{
    object[key] = TrimText(value);
}

void PutTrimmedWhenSet(TJsonValue &object, const char *key, const std::string &value)
{
    const std::string trimmed = TrimText(value);
    if (!trimmed.empty())
        object[key] = trimmed;
}

std::string Yuan(double value)
{
    return core::Format("￥%.2f", value);
}

std::string Money(double value)
{
    return core::Format("%.2f", value);
}

int LineStateCode(const model::TPosOrderDetail &line)
{
    const model::TState *state = line.PeekOrderDetailState();
    return state ? state->Code : 0;
}

bool LineHas(int code, int bit)
{
    return (code & bit) == bit;
}

bool CountedLine(const model::TPosOrderDetail &line)
{
    if (line.OrderDetailType != kItemLine)
        return false;
    const int code = LineStateCode(line);
    return LineHas(code, kLineOrdered) || LineHas(code, kLineSale) || LineHas(code, kLinePresent)
           || LineHas(code, kLineReturn);
}

//! The envelope of a builder: the mode-1 executor only in mode 1.
TBpaasRequest Envelope(const char *page, const char *operate, int mode, const TBoxContext &box)
{
    TBpaasRequest request;
    request.Page = page;
    request.OperateType = operate;
    if (mode == 1) {
        request.Executor = "dragonfly";
        request.Sign = box.Settings.RequestSignToken;
        request.DisableEvent = false;
    }
    return request;
}

TBpaasRequest NfcEnvelope(const char *page, const char *operate, bool withTimeout)
{
    TBpaasRequest request;
    request.Page = page;
    request.OperateType = operate;
    request.Executor = "nfc";
    if (withTimeout)
        request.IpcTimeout = kBoxIpcTimeout;
    return request;
}

std::string SaasText(const std::string &merchantId, const std::string &orderId, const TBoxContext &box)
{
    TSaasInfo saas;
    saas.SaasMerchantID = merchantId;
    saas.SaasVersion = box.ClientVersion;
    saas.SaasTradeStatus = "3";
    saas.OrderID = orderId;
    saas.AppID = box.Settings.AppIdC;
    return NestedJsonText(saas.ToJson());
}

TJsonValue GoodsArray(const std::vector<TGoodItem> &goods)
{
    TJsonValue list = TJsonValue::array();
    for (const TGoodItem &item : goods)
        list.push_back(item.ToJson());
    return list;
}

TJsonValue NfcPayParams(const std::string &amount, const std::string &tradeNo, bool sendsHid,
                        const std::string &cashierType, const std::string &saas,
                        const std::vector<TGoodItem> &goods)
{
    TJsonValue object = TJsonValue::object();
    PutTrimmed(object, "amount", amount);
    PutTrimmedWhenSet(object, "tradeNo", tradeNo);
    object["enableSendHid"] = sendsHid;
    PutTrimmedWhenSet(object, "cashierType", cashierType);
    if (!saas.empty())
        object["saasInfo"] = saas;
    object["goods"] = GoodsArray(goods);
    return object;
}

const TJsonValue *PayBoxMember(const TJsonValue *object, const char *key)
{
    return object && object->is_object() ? Member(object, key) : nullptr;
}

std::string PayBoxText(const TJsonValue *object, const char *key)
{
    return ReadText(PayBoxMember(object, key));
}

int PayBoxInt(const TJsonValue *object, const char *key)
{
    try {
        return ReadInt(PayBoxMember(object, key));
    } catch (const std::exception &) {
        return 0;
    }
}

std::shared_ptr<TJsonValue> PayBoxParsed(const std::string &text)
{
    auto parsed = ParseJsonLenient(text);
    if (parsed && !parsed->is_object())
        return nullptr;
    return parsed;
}

} // namespace

std::string NestedJsonText(const TJsonValue &value)
{
    return WriteAsciiJson(value);
}

TJsonValue TBpaasRequest::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    PutTrimmedWhenSet(object, "bpaasExecutor", Executor);
    PutTrimmedWhenSet(object, "bpaasSign", Sign);
    if (!TrimText(Executor).empty() && !TrimText(Sign).empty())
        object["bpaasDisableEvent"] = DisableEvent;
    object["page"] = Page;
    if (IpcTimeout > 0)
        object["__bpaas_ipc_timeout__"] = IpcTimeout;
    object["operateType"] = OperateType;
    if (!Params.empty())
        object["params"] = Params;
    if (!ExtInfo.empty())
        object["extInfo"] = ExtInfo;
    return object;
}

std::string RequestText(const TBpaasRequest &request)
{
    return request.ToJson().dump(4, ' ', true, TJsonValue::error_handler_t::replace);
}

TJsonValue TMemberRequest::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    PutTrimmed(object, "phoneNo", PhoneNo);
    PutTrimmed(object, "no", No);
    PutTrimmed(object, "balance", Balance);
    PutTrimmed(object, "point", Point);
    object["name"] = Name;
    object["hide"] = Hide;
    return object;
}

TJsonValue TTradeRequest::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    PutTrimmed(object, "totalAmount", TotalAmount);
    PutTrimmed(object, "actualAmount", ActualAmount);
    PutTrimmed(object, "totalDiscount", TotalDiscount);
    PutTrimmedWhenSet(object, "actualReceipts", ActualReceipts);
    PutTrimmedWhenSet(object, "change", Change);
    PutTrimmedWhenSet(object, "payChannel", PayChannel);
    PutTrimmedWhenSet(object, "tradeStatus", TradeStatus);
    PutTrimmedWhenSet(object, "tradeNo", TradeNo);
    PutTrimmedWhenSet(object, "discountType", DiscountType);
    PutTrimmedWhenSet(object, "discountTypeAmount", DiscountTypeAmount);
    return object;
}

TJsonValue TGoodRequest::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    PutTrimmed(object, "name", Name);
    PutTrimmed(object, "price", Price);
    PutTrimmed(object, "actualPrice", ActualPrice);
    PutTrimmed(object, "finPrice", FinPrice);
    PutTrimmed(object, "finActualPrice", FinActualPrice);
    PutTrimmed(object, "number", Number);
    PutTrimmedWhenSet(object, "unit", Unit);
    PutTrimmedWhenSet(object, "type", Type);
    PutTrimmedWhenSet(object, "attribute", Attribute);
    PutTrimmedWhenSet(object, "productCode", ProductCode);
    PutTrimmedWhenSet(object, "barCode", BarCode);
    PutTrimmedWhenSet(object, "image", Image);
    PutTrimmedWhenSet(object, "totalNumber", TotalNumber);
    return object;
}

TJsonValue TBpaasShowPayload::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    if (Member)
        object["member"] = Member->ToJson();
    object["trade"] = Trade.ToJson();
    TJsonValue goods = TJsonValue::array();
    for (const TGoodRequest &good : Goods)
        goods.push_back(good.ToJson());
    object["goods"] = std::move(goods);
    return object;
}

TJsonValue TCardUserParams::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    PutTrimmed(object, "providerId", ProviderId);
    PutTrimmed(object, "appId", AppId);
    PutTrimmed(object, "templateId", TemplateId);
    PutTrimmed(object, "callbackType", CallbackType);
    PutTrimmedWhenSet(object, "extemplateId", ExtemplateId);
    return object;
}

TJsonValue TServiceParams::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    PutTrimmed(object, "cardProviderId", CardProviderId);
    PutTrimmedWhenSet(object, "cardAppId", CardAppId);
    PutTrimmedWhenSet(object, "appid", Appid);
    PutTrimmed(object, "templateId", TemplateId);
    PutTrimmed(object, "callbackType", CallbackType);
    return object;
}

TJsonValue TFacePayParams::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    PutTrimmed(object, "amount", Amount);
    PutTrimmedWhenSet(object, "cashierType", CashierType);
    PutTrimmedWhenSet(object, "expireTime", ExpireTime);
    object["enableScan"] = EnableScan;
    return object;
}

TJsonValue TBcFacePayParams::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    PutTrimmed(object, "serviceId", ServiceId);
    PutTrimmed(object, "tradeAmount", TradeAmount);
    PutTrimmedWhenSet(object, "transactionId", TransactionId);
    PutTrimmedWhenSet(object, "cashierType", CashierType);
    PutTrimmedWhenSet(object, "expireTime", ExpireTime);
    return object;
}

TJsonValue TBranchShow::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    PutTrimmedWhenSet(object, "image", Image);
    PutTrimmedWhenSet(object, "title", Title);
    PutTrimmedWhenSet(object, "subtext", Subtext);
    return object;
}

TJsonValue TSaasInfo::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    PutTrimmed(object, "saasMerchantID", SaasMerchantID);
    PutTrimmed(object, "saasVersion", SaasVersion);
    PutTrimmed(object, "saasTradeStatus", SaasTradeStatus);
    PutTrimmed(object, "orderID", OrderID);
    PutTrimmed(object, "appID", AppID);
    return object;
}

TJsonValue TGoodItem::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    PutTrimmed(object, "title", Title);
    PutTrimmed(object, "price", Price);
    PutTrimmed(object, "outGoodsId", OutGoodsId);
    PutTrimmed(object, "quantity", Quantity);
    return object;
}

TGoodItem *FindGoodItem(std::vector<TGoodItem> &items, int itemNum, double price)
{
    for (TGoodItem &item : items)
        if (item.ItemNum == itemNum && std::fabs(item.PriceValue - price) < 0.0001)
            return &item;
    return nullptr;
}

std::vector<TGoodItem> NfcGoodsOfOrder(const model::TPosOrder *order)
{
    std::vector<TGoodItem> goods;
    const model::TPosOrderDetailArray *lines = order ? order->PeekPosOrderDetailArray() : nullptr;
    const int count = lines ? lines->Count() : 0;
    for (int i = 0; i < count; ++i) {
        const model::TPosOrderDetail &line = *lines->GetItems(i);
        if (!CountedLine(line) || line.OrderDetailPrice < 0.0001 || line.OrderDetailAmount < 0.0001)
            continue;
        const int code = LineStateCode(line);
        if (LineHas(code, kLineReturn) || LineHas(code, kLinePresent))
            continue;
        if (TGoodItem *found = FindGoodItem(goods, line.ItemNum, line.OrderDetailPrice)) {
            found->QuantityValue += line.OrderDetailAmount;
            continue;
        }
        TGoodItem item;
        item.Title = line.OrderDetailItem;
        item.OutGoodsId = line.OrderDetailItemSerialNumber.empty() ? std::to_string(line.ItemNum)
                                                                    : line.OrderDetailItemSerialNumber;
        item.Price = Money(line.OrderDetailPrice);
        item.ItemNum = line.ItemNum;
        item.PriceValue = line.OrderDetailPrice;
        item.QuantityValue = line.OrderDetailAmount;
        goods.push_back(std::move(item));
    }
    for (TGoodItem &item : goods)
        item.Quantity = Money(item.QuantityValue);
    return goods;
}

TJsonValue TBCPayRebate::ToJson() const
{
    TJsonValue object = TJsonValue::object();
    PutTrimmed(object, "bizType", BizType);
    PutTrimmed(object, "dynamicIdType", DynamicIdType);
    PutTrimmed(object, "barCode", BarCode);
    PutTrimmed(object, "ftoken", Ftoken);
    PutTrimmed(object, "alipayTradeNo", AlipayTradeNo);
    PutTrimmed(object, "payType", PayType);
    PutTrimmed(object, "transactionId", TransactionId);
    PutTrimmedWhenSet(object, "extInfo", ExtInfo);
    return object;
}

TBpaasRequest TBCPayRebate::TradeReportJson(const std::string &barCode, const std::string &faceToken,
                                            const std::string &alipayTradeNo, const std::string &payType,
                                            const std::string &transactionId)
{
    TBCPayRebate rebate;
    rebate.BizType = "BC_POS";
    rebate.DynamicIdType = "pos_pay";
    rebate.BarCode = barCode;
    rebate.Ftoken = faceToken;
    rebate.AlipayTradeNo = alipayTradeNo;
    rebate.PayType = payType;
    rebate.TransactionId = transactionId;
    TBpaasRequest request;
    request.Page = "tradeReport";
    request.OperateType = "report";
    request.Params = rebate.ToJson().dump(4, ' ', true, TJsonValue::error_handler_t::replace);
    return request;
}

// --- builders -----------------------------------------------------------------------------

TBpaasShowPayload TBpaasShowJson::OrderPayload(const model::TPosOrder *order)
{
    TBpaasShowPayload payload;
    if (order && order->OrderCardUserNum != 0) {
        auto member = std::make_unique<TMemberRequest>();
        member->PhoneNo = order->OrderCardPhone;
        member->No = order->OrderPrintedNum;
        member->Balance = Yuan(order->CardBalance);
        member->Point = core::Format("%f", order->CardPoint);
        member->Name = order->OrderCardUser;
        member->Hide = false;
        payload.Member = std::move(member);
    }
    payload.Trade.TotalAmount = Yuan(order ? order->OrderTotalMoney : 0);
    payload.Trade.ActualAmount = Yuan(order ? order->OrderPaymentMoney : 0);
    payload.Trade.TotalDiscount = Yuan(order ? order->OrderDiscountMoney + order->OrderMgrDiscountMoney : 0);
    const model::TPosOrderDetailArray *lines = order ? order->PeekPosOrderDetailArray() : nullptr;
    const int count = lines ? lines->Count() : 0;
    for (int i = 0; i < count; ++i) {
        const model::TPosOrderDetail &line = *lines->GetItems(i);
        if (!CountedLine(line))
            continue;
        const int code = LineStateCode(line);
        TGoodRequest good;
        good.Name = line.OrderDetailItem;
        good.Price = Money(line.OrderDetailStdPrice);
        good.ActualPrice = Yuan(line.OrderDetailPrice);
        good.Number = core::Format("%.3f", line.OrderDetailAmount);
        const double standard = line.OrderDetailStdPrice * line.OrderDetailAmount;
        if (LineHas(code, kLineReturn)) {
            good.FinPrice = Money(-standard);
            good.FinActualPrice = Yuan(-line.OrderDetailPaymentMoney);
        } else if (LineHas(code, kLinePresent)) {
            good.FinPrice = Money(standard);
            good.FinActualPrice = Yuan(0);
        } else {
            good.FinPrice = Money(standard);
            good.FinActualPrice = Yuan(line.OrderDetailPaymentMoney);
        }
        payload.Goods.push_back(std::move(good));
    }
    return payload;
}

TBpaasRequest TBpaasShowJson::PopOpenCardJson(int mode, const TBoxContext &box)
{
    return Envelope("opencard", "pop", mode, box);
}

TBpaasRequest TBpaasShowJson::PopAllPagesJson(int mode, const TBoxContext &box)
{
    return Envelope("all", "pop", mode, box);
}

TBpaasRequest TBpaasShowJson::OrderSkuShowJson(const model::TPosOrder *order, int mode, const TBoxContext &box)
{
    TBpaasRequest request = Envelope("sku", "show", mode, box);
    request.Params = NestedJsonText(OrderPayload(order).ToJson());
    return request;
}

TBpaasRequest TBpaasShowJson::FacadeShowJson(const TBoxContext &box)
{
    TBpaasRequest request = Envelope("facade", "show", 0, box);
    TBranchShow show;
    show.Title = box.TenantName;
    show.Subtext = box.BranchName;
    request.Params = NestedJsonText(show.ToJson());
    return request;
}

TBpaasRequest TBpaasFacePayJson::FaceVerifyJson(const std::string &transactionId, bool bc, double amount,
                                                const TBoxContext &box)
{
    TBpaasRequest request = Envelope("faceVerify", "verify", bc ? 0 : 1, box);
    if (bc) {
        TBcFacePayParams params;
        params.ServiceId = "pay";
        params.TradeAmount = Money(amount);
        params.TransactionId = transactionId;
        params.ExpireTime = "60";
        request.Params = NestedJsonText(params.ToJson());
    } else {
        TFacePayParams params;
        params.Amount = Money(amount);
        params.ExpireTime = "60";
        params.EnableScan = true;
        request.Params = NestedJsonText(params.ToJson());
    }
    return request;
}

TBpaasRequest TBpaasFacePayJson::NfcCashierShowJson(const model::TPosOrder *order, const std::string &tradeNo,
                                                    const std::string &merchantId, double amount,
                                                    const TBoxContext &box)
{
    TBpaasRequest request = NfcEnvelope("cashier", "show", true);
    request.Params = NestedJsonText(NfcPayParams(Money(amount), tradeNo, box.SendsHid, "",
                                                 SaasText(merchantId, tradeNo, box), NfcGoodsOfOrder(order)));
    return request;
}

TBpaasRequest TBpaasFacePayJson::NfcCustomerCashierJson(const model::TPosOrder *order, const std::string &orderNo,
                                                        bool update, const std::string &merchantId, double amount,
                                                        const TBoxContext &box)
{
    TBpaasRequest request = NfcEnvelope("cashier", update ? "update" : "show", true);
    request.Params = NestedJsonText(NfcPayParams(Money(amount), "", box.SendsHid, "customer",
                                                 SaasText(merchantId, orderNo, box), NfcGoodsOfOrder(order)));
    return request;
}

TBpaasRequest TBpaasFacePayJson::NfcCashierPopJson()
{
    return NfcEnvelope("cashier", "pop", true);
}

TBpaasRequest TBpaasFacePayJson::NfcOpenCardPayShowJson(const model::TPosOrder *order, const std::string &orderNo,
                                                        const std::string &merchantId, const std::string &providerId,
                                                        const std::string &appId, const std::string &templateId,
                                                        const std::string &exTemplateId, const TBoxContext &box)
{
    TBpaasRequest request = NfcEnvelope("opencardpay", "show", true);
    TJsonValue params = TJsonValue::object();
    PutTrimmed(params, "providerId", providerId);
    PutTrimmed(params, "appId", appId);
    PutTrimmed(params, "templateId", templateId);
    PutTrimmed(params, "mode", "membercardpay");
    params["saasInfo"] = SaasText(merchantId, orderNo, box);
    PutTrimmedWhenSet(params, "extemplateId", exTemplateId);
    params["goods"] = GoodsArray(NfcGoodsOfOrder(order));
    request.Params = NestedJsonText(params);
    return request;
}

TBpaasRequest TBpaasFacePayJson::NfcOpenCardPayHideJson()
{
    return NfcEnvelope("opencardpay", "hide", true);
}

TBpaasRequest TBpaasCardJson::OpenCardShowJson(const std::string &providerId, const std::string &appId,
                                               const std::string &templateId, const TBoxContext &box)
{
    TBpaasRequest request = Envelope("opencard", "show", 1, box);
    TCardUserParams params;
    params.ProviderId = providerId.empty() ? box.Settings.CardProviderId : providerId;
    params.AppId = appId.empty() ? box.Settings.CardAppId : appId;
    params.TemplateId = templateId.empty() ? box.Settings.CardTemplateId : templateId;
    params.CallbackType = "SPI";
    request.Params = NestedJsonText(params.ToJson());
    request.ExtInfo = NestedJsonText(TJsonValue{{"captureUIMode", 7}});
    return request;
}

TBpaasRequest TBpaasCardJson::SpiOpenCardShowJson(const std::string &providerId, const std::string &appId,
                                                  const std::string &templateId)
{
    TBpaasRequest request;
    request.Page = "opencard";
    request.OperateType = "show";
    TServiceParams service;
    service.CardProviderId = providerId;
    service.CardAppId = appId;
    service.TemplateId = templateId;
    service.CallbackType = "SPI";
    TJsonValue params = TJsonValue::object();
    params["serviceParams"] = TrimText(NestedJsonText(service.ToJson()));
    params["extInfo"] = TJsonValue{{"speedyMode", "speedyMember"}, {"speedy_enter_sound", "rocket_scanface_member"}};
    request.Params = NestedJsonText(params);
    return request;
}

TBpaasRequest TBpaasCardJson::NfcOpenCardShowJson(const std::string &providerId, const std::string &appId,
                                                  const std::string &templateId, const std::string &exTemplateId)
{
    TBpaasRequest request = NfcEnvelope("opencard", "show", false);
    TCardUserParams params;
    params.ProviderId = providerId;
    params.AppId = appId;
    params.TemplateId = templateId;
    params.ExtemplateId = exTemplateId;
    params.CallbackType = "SPI";
    request.Params = NestedJsonText(params.ToJson());
    return request;
}

TBpaasRequest TBpaasCardJson::NfcOpenCardPopJson()
{
    return NfcEnvelope("opencard", "pop", false);
}

namespace {

TBpaasRequest PayTradeRequest(int status, const std::string &subCode, const std::string &subMsg,
                              const std::string &tradeNo, const TBoxContext &box)
{
    TBpaasRequest request = Envelope("payResult", "show", 1, box);
    TJsonValue trade = TJsonValue::object();
    trade["payStatus"] = status;
    trade["subCode"] = subCode;
    trade["subMsg"] = subMsg;
    trade["dynamicIdType"] = "outer_pay";
    trade["tradeNo"] = tradeNo;
    request.Params = NestedJsonText(TJsonValue{{"payTrade", std::move(trade)}});
    return request;
}

} // namespace

TBpaasRequest TBpaasPayResultJson::PaySuccessResultJson(const std::string &tradeNo, const TBoxContext &box)
{
    return PayTradeRequest(1, "", "", tradeNo, box);
}

TBpaasRequest TBpaasPayResultJson::PayFailResultJson(const std::string &tradeNo, const std::string &message,
                                                     const TBoxContext &box)
{
    return PayTradeRequest(2, "2001", message, tradeNo, box);
}

TBpaasRequest TBCPayRequest::PayResultShowJson(const std::string &tradeNo, bool face, int resultKind,
                                               const TBoxContext &box)
{
    const bool paid = resultKind == 1;
    TBpaasRequest request;
    request.Page = "payResult";
    request.OperateType = "show";
    TJsonValue trade = TJsonValue::object();
    trade["payStatus"] = paid ? 1 : 2;
    PutTrimmed(trade, "appId", box.Settings.AppIdB);
    PutTrimmed(trade, "dynamicIdType", "outer_pay");
    PutTrimmed(trade, "tradeNo", paid ? tradeNo : std::string());
    PutTrimmed(trade, "subCode", paid ? std::string() : std::string("2001"));
    PutTrimmed(trade, "subMsg", paid ? std::string() : std::string("其他错误"));
    TJsonValue params = TJsonValue::object();
    if (face)
        params["paymentType"] = "AlipayFace";
    params["payTrade"] = std::move(trade);
    params["payConfig"] = TJsonValue{{"timeout", 60}, {"isOpenLoading", true}};
    request.Params = NestedJsonText(params);
    return request;
}

// --- readers ------------------------------------------------------------------------------

std::unique_ptr<TBpaasResponse> TBpaasResponse::FromJsonText(const std::string &text)
{
    auto response = std::make_unique<TBpaasResponse>();
    const auto parsed = PayBoxParsed(text);
    if (!parsed)
        return response;
    response->Code = PayBoxInt(parsed.get(), "code");
    response->SubCode = PayBoxText(parsed.get(), "subCode");
    response->SubMessage = PayBoxText(parsed.get(), "subMessage");
    if (const TJsonValue *result = PayBoxMember(parsed.get(), "result"); result && result->is_object())
        response->ExtInfo = PayBoxText(result, "extInfo");
    return response;
}

std::unique_ptr<TCardResponseExtInfo> TCardResponseExtInfo::FromJsonText(const std::string &text)
{
    auto info = std::make_unique<TCardResponseExtInfo>();
    const auto parsed = PayBoxParsed(text);
    if (!parsed)
        return info;
    const TJsonValue *o = parsed.get();
    info->SubCode = PayBoxText(o, "subCode");
    info->SubMessage = PayBoxText(o, "subMessage");
    info->Ftoken = PayBoxText(o, "ftoken");
    info->AlipayUid = PayBoxText(o, "alipayUid");
    info->LoginType = PayBoxText(o, "loginType");
    info->CodeType = PayBoxText(o, "codeType");
    info->OpenResult = PayBoxInt(o, "openResult");
    if (info->CodeType == "nfcscan")
        info->AlipayUid = PayBoxText(o, "cardCode");
    else
        info->CodeType.clear();
    return info;
}

std::unique_ptr<TFacePayResponseExtInfo> TFacePayResponseExtInfo::FromJsonText(const std::string &text)
{
    auto info = std::make_unique<TFacePayResponseExtInfo>();
    const auto parsed = PayBoxParsed(text);
    if (!parsed)
        return info;
    const TJsonValue *o = parsed.get();
    info->Code = PayBoxInt(o, "code");
    info->SubCode = PayBoxText(o, "subCode");
    info->SubMessage = PayBoxText(o, "subMessage");
    info->Ftoken = PayBoxText(o, "ftoken");
    info->AlipayUid = PayBoxText(o, "alipayUid");
    info->BarCode = PayBoxText(o, "barCode");
    info->AccountList = PayBoxText(o, "accountList");
    return info;
}

std::unique_ptr<TBcBpaasResponse> TBcBpaasResponse::FromJsonText(const std::string &text)
{
    auto response = std::make_unique<TBcBpaasResponse>();
    const auto parsed = PayBoxParsed(text);
    const TJsonValue *result = parsed ? PayBoxMember(parsed.get(), "result") : nullptr;
    if (!result || !result->is_object())
        return response;
    const int code = PayBoxInt(result, "code");
    if (code == 1000 || code == 0)
        response->Code = "1000";
    const std::string extText = PayBoxText(result, "extInfo");
    if (extText.empty())
        return response;
    const auto ext = PayBoxParsed(extText);
    if (!ext)
        return response;
    response->BarCode = PayBoxText(ext.get(), "barCode");
    if (PayBoxInt(ext.get(), "openResult") == 1)
        response->AlipayUid = PayBoxText(ext.get(), "alipayUid");
    if (response->BarCode.empty() && PayBoxText(ext.get(), "codeType") == "nfcscan") {
        const std::string card = PayBoxText(ext.get(), "cardCode");
        if (!card.empty())
            response->BarCode = card;
    }
    return response;
}

std::unique_ptr<TBpaasCardResponse> TBpaasCardResponse::FromJsonText(const std::string &text)
{
    // The box writes UTF-8, which is the till's own encoding: no conversion.
    auto response = std::make_unique<TBpaasCardResponse>();
    const auto parsed = PayBoxParsed(text);
    if (!parsed)
        return response;
    const TJsonValue *o = parsed.get();
    response->Code = PayBoxText(o, "code");
    response->SubCode = PayBoxText(o, "subCode");
    response->SubMessage = PayBoxText(o, "subMessage");
    response->AlipayUid = PayBoxText(o, "alipayUid");
    response->Ftoken = PayBoxText(o, "ftoken");
    response->OpenResult = PayBoxInt(o, "openResult");
    return response;
}

} // namespace services::json::paybox
