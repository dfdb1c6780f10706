// The transfer objects of the two-colour receipt printer's template service: the template reply
// of the gift and partner service, its request, the template types the printer SDK lists, the
// print contexts (templates) the SDK hands out, and the order data a print context carries as a
// JSON text of its own. Readers are lenient (the value forms); writers carry no "javaClass".
#pragma once

#include "services/jsonrpc/JsonUtils.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services::json::receipt {

struct TMasfPosTemplate : TBaseJsonObject
{
    std::string ReportTemplateId;
    std::string ReportTemplateThirdId;
    std::string ReportTemplateContent;

    static std::unique_ptr<TMasfPosTemplate> FromJson(const TJsonValue *object);
};

struct TMasfPosTemplateResponse : TBaseJsonObject
{
    int Code = 0;
    std::string Message;
    std::unique_ptr<TMasfPosTemplate> Data;

    static std::unique_ptr<TMasfPosTemplateResponse> FromJson(const TJsonValue *object);
};

struct TMasfPosRequest : TBaseJsonObject
{
    int BranchNum = 0;
    std::string ReportTemplateType;

    static TMasfPosRequest Create(int branchNum, std::string templateType);
    TJsonValue ToJson() const;
};

struct TMasfPosTemplateType : TBaseJsonObject
{
    std::string Code;
    std::string Name;

    static std::unique_ptr<TMasfPosTemplateType> FromJson(const TJsonValue *object);
    //! The object's array "list"; empty when it is missing.
    static std::vector<TMasfPosTemplateType> FromJsonList(const TJsonValue *object);
    //! The elements of a bare JSON array text; anything that is not an array gives none.
    static std::vector<TMasfPosTemplateType> FromArrayText(std::string_view text);
};

struct TOuterPaymentJson : TBaseJsonObject
{
    std::string PayTypeName;
    std::string PaymentReceiveMoney;

    static std::unique_ptr<TOuterPaymentJson> FromJson(const TJsonValue *object);
    //! The order data's array "Payments"; empty when missing.
    static std::vector<TOuterPaymentJson> FromJsonArray(const TJsonValue *orderData);
    TJsonValue ToJson() const;
    static void ToJsonArray(TJsonValue &orderData, const std::vector<TOuterPaymentJson> &lines);
};

struct TOuterTableJson : TBaseJsonObject
{
    std::string OrderDetailStdPrice;
    std::string OrderDetailAmount;
    std::string ItemName;
    std::string OrderDetailPrice;
    std::string OrderDetailMoney;

    static std::unique_ptr<TOuterTableJson> FromJson(const TJsonValue *object);
    //! The order data's array "OrderDetails"; empty when missing.
    static std::vector<TOuterTableJson> FromJsonArray(const TJsonValue *orderData);
    TJsonValue ToJson() const;
    static void ToJsonArray(TJsonValue &orderData, const std::vector<TOuterTableJson> &lines);
};

//! The order data of a receipt; every value is a text, read and written as it is.
struct TOuterJson : TBaseJsonObject
{
    std::string OrderCardPhone, BookName, CardPointBalance, OrderCardUser, CardBalanceMoney;
    std::string CardPrintedNo, CardPoint, OrderOprateDate, BranchName, BookCode, OrderSoldBy;
    std::string BookLOGO, PrintedTime, BranchMemo, BranchPhone, BranchAddress, BranchNum;
    std::string TerminalId, OrderOperator, OrderNo, OrderMemo, OrderExternalNo, OrderTotalMoney;
    std::string OrderDetailItemCount, OrderRound, OrderPaymentMoney, OrderDiscount;
    //! Written only when not empty.
    std::string BranchLOGO, InvoiceLOGO;
    std::string OrderChange;
    //! Written only when assigned (an assigned empty list writes an empty array).
    std::optional<std::vector<TOuterPaymentJson>> Payments;
    std::optional<std::vector<TOuterTableJson>> OrderDetails;

    static std::unique_ptr<TOuterJson> FromJson(const TJsonValue *object);
    //! Null when the text does not parse as an object.
    static std::unique_ptr<TOuterJson> FromJsonText(std::string_view text);
    TJsonValue ToJson() const;
    //! IndentedAsciiJson(ToJson()), byte for byte, written straight into one string.
    std::string ToIndentedAsciiJson() const;
};

//! Indented JSON text with every character outside ASCII escaped, as the printer service and
//! the stored template take it.
std::string IndentedAsciiJson(const TJsonValue &value);

//! A template of the printer's template service (a print context).
struct TDllMasfPosTemplateContext : TBaseJsonObject
{
    std::string Img, Name;
    //! The raw "outerJson" text as read, and the order data parsed from it (unassigned when
    //! the text is empty or does not parse). Writing uses the parsed object only.
    std::string OuterJson;
    std::shared_ptr<TOuterJson> Outer;
    std::string Width, IsvId, Id, Command, IfFullImg;

    static std::unique_ptr<TDllMasfPosTemplateContext> FromJson(const TJsonValue *object);
    static std::vector<TDllMasfPosTemplateContext> FromJsonList(const TJsonValue *object);
    static std::unique_ptr<TDllMasfPosTemplateContext> FromJsonText(std::string_view text);
    //! The elements of a bare JSON array text; anything that is not an array gives none.
    static std::vector<TDllMasfPosTemplateContext> FromArrayText(std::string_view text);
    TJsonValue ToJson() const;
};

} // namespace services::json::receipt
