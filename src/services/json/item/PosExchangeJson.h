// The prize-exchange activities of the retail POS server and the exchange records it lists
// ("PosExchangeActivityRPC.find", "PosExchangeActivityRPC.pageRecord"): read leniently, a
// missing member giving the empty text, 0, false or no date.
#pragma once

#include "core/TDateTime.h"
#include "services/jsonrpc/JsonUtils.h"

#include <optional>
#include <string>
#include <vector>

namespace services::json {

//! One offer of an activity: the item handed out for the exchange item, per share.
struct TPosExchangeActivityPosDetailDTO
{
    std::string PosExchangeNo;
    int PosExchangeDetailNum = 0;
    int ItemNum = 0;
    int ItemGradeNum = 0;
    int ExchangeItemGradeNum = 0;
    int ExchangeItemNum = 0;
    //! Money added per share.
    double ExchangeAddMoney = 0;
    //! Pieces of the item per share.
    double ExchangeOneNum = 0;
    //! Pieces of the whole activity; 0 or less: unlimited.
    double ExchangeAllNum = 0;
    //! The activity's period, copied into each of its offers.
    core::TDateTime ExchangeDateFrom;
    core::TDateTime ExchangeDateTo;
    double ItemRegularPrice = 0;
    //! Display names the till fills in.
    std::string ItemText;
    std::string ExchangeText;

    static std::optional<TPosExchangeActivityPosDetailDTO> FromJson(const TJsonValue *object);
    //! The offers of the object's "list", each given the activity's period; empty without one.
    static std::vector<TPosExchangeActivityPosDetailDTO> FromJsonList(const TJsonValue *object,
                                                                      core::TDateTime dateFrom,
                                                                      core::TDateTime dateTo);
};

struct TPosExchangeActivityPosDTO
{
    std::string PosExchangeNo;
    std::string PosExchangeName;
    std::string PosExchangeStateStr;
    std::string PosExchangeMemo;
    std::string PosExchangeCreator;
    std::string PosExchangeAuditor;
    std::string PosExchangeCancelOperator;
    int BranchNum = 0;
    core::TDateTime ExchangeDateFrom;
    core::TDateTime ExchangeDateTo;
    core::TDateTime PosExchangeCreateTime;
    core::TDateTime PosExchangeAuditTime;
    core::TDateTime PosExchangeCancelTime;
    std::vector<TPosExchangeActivityPosDetailDTO> Details;

    static std::optional<TPosExchangeActivityPosDTO> FromJson(const TJsonValue *object);
    //! The activities of the reply's "result"."list" in their order; empty without one.
    static std::vector<TPosExchangeActivityPosDTO> FromResultList(const TJsonValue *reply);
};

//! One exchange record as the server lists it; a refund record has negative shares.
struct TPosExchangeRecordPagePosDTO
{
    std::string RecordFid;
    std::string RecordOperator;
    std::string PaymentType;
    std::string PaymentTransactionNo;
    std::string PosExchangeNo;
    double ItemAmount = 0;
    double ExchangeAmount = 0;
    double ExchangeAddMoney = 0;
    core::TDateTime CreateTime;
    int CardUserNum = 0;
    bool RefundFlag = false;
    int ItemNum = 0;
    int ItemGradeNum = 0;
    int ExchangeItemNum = 0;
    int ExchangeItemGradeNum = 0;
    //! The grade's name where the item has one, else the item's.
    std::string ItemName;
    std::string ExchangeItemName;
    double ItemRegularPrice = 0;
    //! The number the till sent the record under; empty for a record sent without one.
    std::string TillRecordNo;

    static std::optional<TPosExchangeRecordPagePosDTO> FromJson(const TJsonValue *object);
};

struct TPosExchangeRecordPageTotalDTO
{
    int TotalPages = 0;
    std::vector<TPosExchangeRecordPagePosDTO> Content;

    //! Nothing for a reply without "result"; the records of "result"."content"."list".
    static std::optional<TPosExchangeRecordPageTotalDTO> FromResult(const TJsonValue *reply);
};

} // namespace services::json
