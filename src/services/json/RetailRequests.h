// The small request objects the retail POS, business and member clients send as their one
// param: a book code, a branch, the time from which changes are wanted, an order number and the
// like. One builder per shape; the To...Json names are the names the retail POS client's rows
// use for the same builders. A member is written only under its condition ("trimmed" removes
// blanks and control characters at both ends; a zero number or date is left out).
#pragma once

#include "core/TDateTime.h"
#include "model/settings.h"
#include "services/jsonrpc/JsonUtils.h"

#include <optional>
#include <string>

namespace services::json {

class TcommonRequest
{
public:
    TcommonRequest() = delete;

    //! "systemBookCode" trimmed, "itemNum", "batchSize", "lastEditTime".
    static TJsonValue ItemBatchRequest(const std::string &bookCode, std::int64_t itemNum,
                                       int batchSize, core::TDateTime lastEditTime);
    //! "systemBookCode", "branchLastEditTime".
    static TJsonValue BranchQueryRequest(const std::string &bookCode, core::TDateTime time);
    //! "systemBookCode", "itemNum" and "branchNum" always, "lastEditTime".
    static TJsonValue BranchItemRequest(const std::string &bookCode, int branchNum,
                                        std::int64_t itemNum, core::TDateTime lastEditTime);
    //! "systemBookCode", "lastEditTime".
    static TJsonValue BookEditTimeRequest(const std::string &bookCode, core::TDateTime time);
    //! "systemBookCode", "branchNum".
    static TJsonValue BookBranchRequest(const std::string &bookCode, int branchNum);
    //! "systemBookCode", "branchNum", "touchVersion", "synchVersion", "firebirdVersion",
    //! "terminalId" (the texts as they are).
    static TJsonValue LoginBranchRequest(const std::string &bookCode, int branchNum,
                                         const std::string &terminalId,
                                         const std::string &touchVersion,
                                         const std::string &synchVersion,
                                         const std::string &firebirdVersion);
    //! "systemBookCode", "branchNum", "shiftTableBizday", "terminalId".
    static TJsonValue MaxPrimaryKeyRequest(const std::string &bookCode, int branchNum,
                                           const std::string &bizday,
                                           const std::string &terminalId);
    //! "systemBookCode", "branchNum", "bizday", "terminalId".
    static TJsonValue MaxDataRequest(const std::string &bookCode, int branchNum,
                                     const std::string &bizday, const std::string &terminalId);
    //! "systemBookCode", "time".
    static TJsonValue BookTimeRequest(const std::string &bookCode, core::TDateTime time);
    //! "systemBookCode", "barcode" as it is.
    static TJsonValue BarcodeRequest(const std::string &bookCode, const std::string &barcode);
    //! "systemBookCode", "orderRefBillNo" as it is.
    static TJsonValue RefBillNoRequest(const std::string &bookCode, const std::string &refBillNo);
    //! "systemBookCode", "orderNo" as it is.
    static TJsonValue OrderNoRequest(const std::string &bookCode, const std::string &orderNo);
    //! "systemBookCode", "branchNum", "dateFrom", "dateTo", "orderNo", "phoneNum",
    //! "orderExternalNo".
    static TJsonValue OrderQueryRequest(const std::string &bookCode, int branchNum,
                                        const std::string &orderNo,
                                        const std::string &externalNo, const std::string &phone,
                                        core::TDateTime from, core::TDateTime to);
    //! "policyPromotionNos" (a text list of the comma-separated numbers), "batchSize", and only
    //! with both keys of the previous page "lastPolicyPromotionDetailNum", "lastPolicyPromotionNo".
    static TJsonValue PolicyDetailRequest(const std::string &policyNos, const std::string &lastNo,
                                          int lastDetailNum, int batchSize);
    //! "authorizeCode" trimmed.
    static TJsonValue AuthorizeCodeRequest(const std::string &code);
    //! "itemNums" (a list object of the comma-separated numbers, each converted: a part that is
    //! no whole number raises EConvertError) and "branchNums" (a list object of the branch).
    static TJsonValue ToItemNumsBranchNumsJson(int branchNum, const std::string &itemNums);
    //! "itemNums" as above and "branchNum".
    static TJsonValue ToItemNumsBranchNumJson(int branchNum, const std::string &itemNums);

    // The retail POS client's names for the same shapes.
    static TJsonValue ToItemBatchJson(const std::string &b, std::int64_t i, int s, core::TDateTime t)
    {
        return ItemBatchRequest(b, i, s, t);
    }
    static TJsonValue ToBranchEditTimeJson(const std::string &b, core::TDateTime t)
    {
        return BranchQueryRequest(b, t);
    }
    static TJsonValue ToBranchItemBatchJson(const std::string &b, int n, std::int64_t i, core::TDateTime t)
    {
        return BranchItemRequest(b, n, i, t);
    }
    static TJsonValue ToEditTimeJson(const std::string &b, core::TDateTime t)
    {
        return BookEditTimeRequest(b, t);
    }
    static TJsonValue ToBranchJson(const std::string &b, int n) { return BookBranchRequest(b, n); }
    static TJsonValue ToLoginJson(const std::string &b, int n, const std::string &terminal,
                                  const std::string &touch, const std::string &synch,
                                  const std::string &firebird)
    {
        return LoginBranchRequest(b, n, terminal, touch, synch, firebird);
    }
    static TJsonValue ToShiftJson(const std::string &b, int n, const std::string &d, const std::string &t)
    {
        return MaxPrimaryKeyRequest(b, n, d, t);
    }
    static TJsonValue ToTimeJson(const std::string &b, core::TDateTime t) { return BookTimeRequest(b, t); }
    static TJsonValue ToBarcodeJson(const std::string &b, const std::string &c)
    {
        return BarcodeRequest(b, c);
    }
    static TJsonValue ToPolicyDetailJson(const std::string &nos, const std::string &no, int d, int s)
    {
        return PolicyDetailRequest(nos, no, d, s);
    }
    static TJsonValue ToAuthorizeCodeJson(const std::string &c) { return AuthorizeCodeRequest(c); }    //! "clientId" "KIV", "phone", "templateId" and "params": the indented, ASCII-only JSON text
    //! of {"name1", "name2"}.
    static TJsonValue ToSmsJson(const std::string &phone,
                                const std::string &templateId,
                                const std::string &name1,
                                const std::string &name2);
};

class TQuestDTO
{
public:
    TQuestDTO() = delete;
    //! "systemBookCode" trimmed, when not empty.
    static TJsonValue BookRequest(const std::string &bookCode);
    //! "systemBookCode", "branchNum".
    static TJsonValue BookBranchRequest(const std::string &bookCode, int branchNum);
    //! "lastEditTime".
    static TJsonValue EditTimeRequest(core::TDateTime time);

    static TJsonValue ToBookJson(const std::string &b) { return BookRequest(b); }
    static TJsonValue ToBookBranchJson(const std::string &b, int n) { return BookBranchRequest(b, n); }
    static TJsonValue ToEditTimeJson(core::TDateTime t) { return EditTimeRequest(t); }
};

class TListComonRequst
{
public:
    TListComonRequst() = delete;
    //! "exceptBookResourceNames": a text list of the comma-separated names (none for "").
    static TJsonValue ExceptNamesRequest(const std::string &names);
    static TJsonValue ToJson(const std::string &names) { return ExceptNamesRequest(names); }
};

class TReportQuest
{
public:
    TReportQuest() = delete;
    //! "reportTypes": a list object of the one type as {"value": type}, "lastEditTime".
    static TJsonValue ReportTypeRequest(const std::string &reportType, core::TDateTime time);
    static TJsonValue ToJson(const std::string &t, core::TDateTime time)
    {
        return ReportTypeRequest(t, time);
    }
};

//! The message board's queries of the retail server. Folder names are the message centre's:
//! "留言箱" NORMAL, "收藏夹" FAVORITE, "系统留言" SYSTEM, "已删除的留言" and "彻底删除的留言"
//! DELETE; any other name has no category.
class TMessageBoardQuery
{
public:
    TMessageBoardQuery() = delete;

    //! The server's category of one folder name; none for a name outside the table.
    static std::optional<std::string> CategoryOf(const std::string &folder);
    //! "messageCategorys": the category list of the comma-separated folder names (an empty
    //! object for a name outside the table), "queryField" when not empty, "dateFrom" the start
    //! of DateFrom's day and "dateTo" the end of DateTo's day (each left out when 0),
    //! "appUserNum" and "sendUserNum" when not 0.
    static TJsonValue DetailQueryRequest(int appUserNum, const std::string &queryField,
                                         const std::string &categories, core::TDateTime dateFrom,
                                         core::TDateTime dateTo, int sendUserNum);
    //! NORMAL, SYSTEM and FAVORITE, "appUserNum" when not 0, "readFlag" false.
    static TJsonValue UnreadQueryRequest(int appUserNum);
    //! "messageBoardDetailKeyList": the copies' keys ("list" only with details),
    //! "messageCategory" of the folder (left out for a name outside the table), "appUserNum"
    //! when not 0.
    static TJsonValue CategoryUpdateRequest(const model::TMessageBoardDetailArray *details,
                                            const std::string &category, int appUserNum);
};

} // namespace services::json
