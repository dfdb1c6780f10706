#include "services/json/RetailRequests.h"

#include "services/json/JsonValueForms.h"
#include "services/json/item/PosItemReportJson.h"

#include <vector>

namespace services::json {

namespace {

// The members of one request, written in the order they are added.
class TRequest
{
public:
    TRequest &Book(const std::string &bookCode)
    {
        if (!bookCode.empty())
            m_object["systemBookCode"] = TrimText(bookCode);
        return *this;
    }
    TRequest &Int(const char *key, std::int64_t value)
    {
        m_object[key] = value;
        return *this;
    }
    TRequest &IntNotZero(const char *key, std::int64_t value)
    {
        if (value != 0)
            m_object[key] = value;
        return *this;
    }
    TRequest &Date(const char *key, core::TDateTime time)
    {
        if (time.Value() != 0)
            m_object[key] = DateObject(time);
        return *this;
    }
    TRequest &Text(const char *key, const std::string &text)
    {
        if (!text.empty())
            m_object[key] = text;
        return *this;
    }
    TRequest &Trimmed(const char *key, const std::string &text)
    {
        if (!text.empty())
            m_object[key] = TrimText(text);
        return *this;
    }
    TRequest &Value(const char *key, TJsonValue value)
    {
        m_object[key] = std::move(value);
        return *this;
    }
    TJsonValue Done() { return std::move(m_object); }

private:
    TJsonValue m_object = TJsonValue::object();
};

//! A text list of the comma-separated parts; an empty text has none.
TJsonValue TextList(const std::string &text)
{
    TJsonValue items = TJsonValue::array();
    if (text.empty())
        return ListObject(std::move(items));
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return ListObject(std::move(items));
}

} // namespace

TJsonValue TcommonRequest::ItemBatchRequest(const std::string &bookCode,
                                            std::int64_t itemNum,
                                            int batchSize,
                                            core::TDateTime lastEditTime)
{
    return TRequest()
        .Book(bookCode)
        .Int("itemNum", itemNum)
        .Int("batchSize", batchSize)
        .Date("lastEditTime", lastEditTime)
        .Done();
}

TJsonValue TcommonRequest::BranchQueryRequest(const std::string &bookCode, core::TDateTime time)
{
    return TRequest().Book(bookCode).Date("branchLastEditTime", time).Done();
}

TJsonValue TcommonRequest::BranchItemRequest(const std::string &bookCode,
                                             int branchNum,
                                             std::int64_t itemNum,
                                             core::TDateTime lastEditTime)
{
    return TRequest()
        .Book(bookCode)
        .Int("itemNum", itemNum)
        .Int("branchNum", branchNum)
        .Date("lastEditTime", lastEditTime)
        .Done();
}

TJsonValue TcommonRequest::BookEditTimeRequest(const std::string &bookCode, core::TDateTime time)
{
    return TRequest().Book(bookCode).Date("lastEditTime", time).Done();
}

TJsonValue TcommonRequest::BookBranchRequest(const std::string &bookCode, int branchNum)
{
    return TRequest().Book(bookCode).IntNotZero("branchNum", branchNum).Done();
}

TJsonValue TcommonRequest::LoginBranchRequest(const std::string &bookCode,
                                              int branchNum,
                                              const std::string &terminalId,
                                              const std::string &touchVersion,
                                              const std::string &synchVersion,
                                              const std::string &firebirdVersion)
{
    return TRequest()
        .Book(bookCode)
        .IntNotZero("branchNum", branchNum)
        .Text("touchVersion", touchVersion)
        .Text("synchVersion", synchVersion)
        .Text("firebirdVersion", firebirdVersion)
        .Text("terminalId", terminalId)
        .Done();
}

TJsonValue TcommonRequest::MaxPrimaryKeyRequest(const std::string &bookCode,
                                                int branchNum,
                                                const std::string &bizday,
                                                const std::string &terminalId)
{
    return TRequest()
        .Book(bookCode)
        .IntNotZero("branchNum", branchNum)
        .Text("shiftTableBizday", bizday)
        .Text("terminalId", terminalId)
        .Done();
}

TJsonValue TcommonRequest::MaxDataRequest(const std::string &bookCode,
                                          int branchNum,
                                          const std::string &bizday,
                                          const std::string &terminalId)
{
    return TRequest()
        .Book(bookCode)
        .IntNotZero("branchNum", branchNum)
        .Text("bizday", bizday)
        .Text("terminalId", terminalId)
        .Done();
}

TJsonValue TcommonRequest::BookTimeRequest(const std::string &bookCode, core::TDateTime time)
{
    return TRequest().Book(bookCode).Date("time", time).Done();
}

TJsonValue TcommonRequest::BarcodeRequest(const std::string &bookCode, const std::string &barcode)
{
    return TRequest().Book(bookCode).Text("barcode", barcode).Done();
}

TJsonValue TcommonRequest::RefBillNoRequest(const std::string &bookCode,
                                            const std::string &refBillNo)
{
    return TRequest().Book(bookCode).Text("orderRefBillNo", refBillNo).Done();
}

TJsonValue TcommonRequest::OrderNoRequest(const std::string &bookCode, const std::string &orderNo)
{
    return TRequest().Book(bookCode).Text("orderNo", orderNo).Done();
}

TJsonValue TcommonRequest::OrderQueryRequest(const std::string &bookCode,
                                             int branchNum,
                                             const std::string &orderNo,
                                             const std::string &externalNo,
                                             const std::string &phone,
                                             core::TDateTime from,
                                             core::TDateTime to)
{
    return TRequest()
        .Book(bookCode)
        .IntNotZero("branchNum", branchNum)
        .Date("dateFrom", from)
        .Date("dateTo", to)
        .Text("orderNo", orderNo)
        .Text("phoneNum", phone)
        .Text("orderExternalNo", externalNo)
        .Done();
}

TJsonValue TcommonRequest::PolicyDetailRequest(const std::string &policyNos,
                                               const std::string &lastNo,
                                               int lastDetailNum,
                                               int batchSize)
{
    TRequest request;
    request.Value("policyPromotionNos", TextList(policyNos)).Int("batchSize", batchSize);
    if (!lastNo.empty() && lastDetailNum != 0)
        request.Int("lastPolicyPromotionDetailNum", lastDetailNum).Value("lastPolicyPromotionNo", lastNo);
    return request.Done();
}

TJsonValue TcommonRequest::ToItemNumsBranchNumsJson(int branchNum, const std::string &itemNums)
{
    TJsonValue request = TPosItemReport::ItemNumsRequest(itemNums);
    request["branchNums"] = ListObject(TJsonValue::array({branchNum}));
    return request;
}

TJsonValue TcommonRequest::ToItemNumsBranchNumJson(int branchNum, const std::string &itemNums)
{
    TJsonValue request = TPosItemReport::ItemNumsRequest(itemNums);
    request["branchNum"] = branchNum;
    return request;
}

TJsonValue TcommonRequest::AuthorizeCodeRequest(const std::string &code)
{
    return TRequest().Trimmed("authorizeCode", code).Done();
}

TJsonValue TQuestDTO::BookRequest(const std::string &bookCode)
{
    return TRequest().Book(bookCode).Done();
}

TJsonValue TQuestDTO::BookBranchRequest(const std::string &bookCode, int branchNum)
{
    return TRequest().Book(bookCode).IntNotZero("branchNum", branchNum).Done();
}

TJsonValue TQuestDTO::EditTimeRequest(core::TDateTime time)
{
    return TRequest().Date("lastEditTime", time).Done();
}

TJsonValue TListComonRequst::ExceptNamesRequest(const std::string &names)
{
    return TRequest().Value("exceptBookResourceNames", TextList(names)).Done();
}

TJsonValue TReportQuest::ReportTypeRequest(const std::string &reportType, core::TDateTime time)
{
    TJsonValue types = TJsonValue::object();
    types["javaClass"] = "java.util.ArrayList";
    types["innerClass"] = "RetailReportFormat.ReportType";
    TJsonValue type = TJsonValue::object();
    type["value"] = reportType;
    types["list"] = TJsonValue::array({type});
    return TRequest().Value("reportTypes", std::move(types)).Date("lastEditTime", time).Done();
}

namespace {

constexpr const char *kMessageCategoryClass = "MessageBoardDetail.Category";
constexpr const char *kMessageDetailKeyClass = "com.tarvik.module.basic.dto.MessageBoardDetailKeyDTO";

TJsonValue MessageCategoryList(const std::vector<std::string> &folders)
{
    TJsonValue items = TJsonValue::array();
    for (const std::string &folder : folders) {
        TJsonValue element = TJsonValue::object();
        if (const auto code = TMessageBoardQuery::CategoryOf(folder))
            element["value"] = *code;
        items.push_back(std::move(element));
    }
    TJsonValue list = TJsonValue::object();
    list["javaClass"] = "java.util.ArrayList";
    list["innerClass"] = kMessageCategoryClass;
    list["list"] = std::move(items);
    return list;
}

std::vector<std::string> MessageFolderNames(const std::string &text)
{
    std::vector<std::string> names;
    if (text.empty())
        return names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        names.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return names;
        start = comma + 1;
    }
}

} // namespace

std::optional<std::string> TMessageBoardQuery::CategoryOf(const std::string &folder)
{
    static const std::pair<const char *, const char *> table[] = {
        {"留言箱", "NORMAL"},
        {"收藏夹", "FAVORITE"},
        {"系统留言", "SYSTEM"},
        {"已删除的留言", "DELETE"},
        {"彻底删除的留言", "DELETE"},
    };
    for (const auto &[name, code] : table)
        if (folder == name)
            return std::string(code);
    return std::nullopt;
}

TJsonValue TMessageBoardQuery::DetailQueryRequest(int appUserNum,
                                                  const std::string &queryField,
                                                  const std::string &categories,
                                                  core::TDateTime dateFrom,
                                                  core::TDateTime dateTo,
                                                  int sendUserNum)
{
    const core::TDateTime from = dateFrom.Value() == 0 ? dateFrom : core::DateOf(dateFrom);
    const core::TDateTime to =
        dateTo.Value() == 0 ? dateTo : core::DateOf(dateTo) + core::EncodeTime(23, 59, 59, 999).Value();
    return TRequest()
        .Value("messageCategorys", MessageCategoryList(MessageFolderNames(categories)))
        .Text("queryField", queryField)
        .Date("dateFrom", from)
        .Date("dateTo", to)
        .IntNotZero("appUserNum", appUserNum)
        .IntNotZero("sendUserNum", sendUserNum)
        .Done();
}

TJsonValue TMessageBoardQuery::UnreadQueryRequest(int appUserNum)
{
    TJsonValue request = TRequest()
                             .Value("messageCategorys", MessageCategoryList({"留言箱", "系统留言", "收藏夹"}))
                             .IntNotZero("appUserNum", appUserNum)
                             .Done();
    request["readFlag"] = false;
    return request;
}

TJsonValue TMessageBoardQuery::CategoryUpdateRequest(const model::TMessageBoardDetailArray *details,
                                                     const std::string &category,
                                                     int appUserNum)
{
    TJsonValue keys = TJsonValue::object();
    keys["javaClass"] = "java.util.ArrayList";
    if (details != nullptr) {
        TJsonValue items = TJsonValue::array();
        for (int i = 0; i < details->Count(); ++i) {
            const model::TMessageBoardDetail *detail = details->GetItems(i);
            if (detail == nullptr)
                continue;
            TJsonValue key = TJsonValue::object();
            key["javaClass"] = kMessageDetailKeyClass;
            key["messageBoardId"] = detail->MessageBoardId;
            key["messageBoardDetailNum"] = detail->MessageBoardDetailNum;
            items.push_back(std::move(key));
        }
        keys["list"] = std::move(items);
    }
    TRequest request;
    request.Value("messageBoardDetailKeyList", std::move(keys));
    if (const auto code = CategoryOf(category))
        request.Value("messageCategory", *code);
    return request.IntNotZero("appUserNum", appUserNum).Done();
}

TJsonValue TcommonRequest::ToSmsJson(const std::string &phone,
                                     const std::string &templateId,
                                     const std::string &name1,
                                     const std::string &name2)
{
    TJsonValue names = TJsonValue::object();
    names["name1"] = name1;
    names["name2"] = name2;
    TJsonValue request = TJsonValue::object();
    request["clientId"] = "KIV";
    request["phone"] = phone;
    request["templateId"] = templateId;
    request["params"] = names.dump(2, ' ', true, TJsonValue::error_handler_t::replace);
    return request;
}

} // namespace services::json
