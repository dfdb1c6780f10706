// The message board of a tenant, on the retail POS server ("MessageBoardRPC") and the business
// server ("BizJsonRPC"). Messages are kept in the tenant's data set "messageBoards", each in the
// form the till reads, with its recipients' copies in "messageBoardDetails" (a copy per
// recipient: its "appUserNum", "messageCategory" NORMAL, FAVORITE, SYSTEM or DELETE, and
// "messageReadTime" once read); attachments with their Base64 bytes are kept in
// "messageAttachments". A test adds messages with AddRecords("messageBoards", ...).
#include "fakecenter/tenant/RouteTable.h"

#include <chrono>
#include <mutex>
#include <set>
#include <string>

namespace fakecenter::routes {

namespace message_board {

using nlohmann::json;

constexpr const char *kMessages = "messageBoards";
constexpr const char *kAttachments = "messageAttachments";

//! The board of every tenant changes under one lock: a read-change-write of a data set.
std::mutex &BoardLock()
{
    static std::mutex mutex;
    return mutex;
}

json Reply(json result)
{
    return {{"result", std::move(result)}, {"id", 1}};
}

json InnerReply(json data)
{
    return Reply({{"result", std::move(data)}});
}

json Records(const TenantState &tenant, const char *name)
{
    json set = tenant.DataSet(name);
    return set.is_array() ? set : json::array();
}

long long NowMs(const Context &c)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(c.Tenant.Now().time_since_epoch())
        .count();
}

long long TimeOf(const json &date)
{
    return date.is_object() ? Integer(At(date, "time")) : Integer(date);
}

json &Copies(json &message)
{
    if (!message["messageBoardDetails"].is_object())
        message["messageBoardDetails"] = {{"javaClass", "java.util.ArrayList"}, {"list", json::array()}};
    json &list = message["messageBoardDetails"]["list"];
    if (!list.is_array())
        list = json::array();
    return list;
}

bool IsRead(const json &copy)
{
    return TimeOf(At(copy, "messageReadTime")) > 0;
}

//! The received form: the copy's keys with the message (without its copies) under "messageBoard".
json Received(const json &message, const json &copy)
{
    json row = copy;
    json board = message;
    board.erase("messageBoardDetails");
    board.erase("messageAttachments");
    row["messageBoard"] = std::move(board);
    return row;
}

json DetailsQueryResult(const TenantState &tenant, const json &query)
{
    std::set<std::string> categories;
    const json &list = At(At(query, "messageCategorys"), "list");
    if (list.is_array())
        for (const json &element : list)
            categories.insert(Text(At(element, "value")));
    const long long user = Integer(At(query, "appUserNum"));
    const long long sender = Integer(At(query, "sendUserNum"));
    const std::string field = Text(At(query, "queryField"));
    const long long from = TimeOf(At(query, "dateFrom"));
    const long long to = TimeOf(At(query, "dateTo"));
    const bool unreadOnly = At(query, "readFlag").is_boolean() && !At(query, "readFlag").get<bool>();
    json rows = json::array();
    for (json message : Records(tenant, kMessages)) {
        const long long sent = TimeOf(At(message, "messageBoardCreateTime"));
        if ((sender != 0 && Integer(At(message, "appUserNum")) != sender) || (from != 0 && sent < from)
            || (to != 0 && sent > to))
            continue;
        if (!field.empty() && Text(At(message, "messageBoardSubject")).find(field) == std::string::npos
            && Text(At(message, "messageBoardContent")).find(field) == std::string::npos)
            continue;
        for (const json &copy : Copies(message)) {
            if ((user != 0 && Integer(At(copy, "appUserNum")) != user)
                || !categories.count(Text(At(copy, "messageCategory"))) || (unreadOnly && IsRead(copy)))
                continue;
            rows.push_back(Received(message, copy));
        }
    }
    return {{"javaClass", "java.util.ArrayList"}, {"list", rows}};
}

//! Runs `change` on the copies whose key is listed; the set is saved afterwards.
template <typename Change>
void ChangeCopies(TenantState &tenant, const std::set<std::pair<std::string, long long>> &keys, Change change)
{
    std::lock_guard lock(BoardLock());
    json messages = Records(tenant, kMessages);
    for (json &message : messages)
        for (json &copy : Copies(message))
            if (keys.count({Text(At(copy, "messageBoardId")), Integer(At(copy, "messageBoardDetailNum"))}))
                change(copy);
    tenant.SetDataSet(kMessages, std::move(messages));
}

json FindMessage(const TenantState &tenant, const std::string &id)
{
    for (const json &message : Records(tenant, kMessages))
        if (Text(At(message, "messageBoardId")) == id)
            return message;
    return nullptr;
}

json AttachmentsOf(const TenantState &tenant, const std::string &messageId)
{
    json rows = json::array();
    for (json attachment : Records(tenant, kAttachments))
        if (Text(At(attachment, "messageBoardId")) == messageId) {
            attachment.erase("messageAttachmentContextStr");
            rows.push_back(std::move(attachment));
        }
    return {{"javaClass", "java.util.ArrayList"}, {"list", rows}};
}

json SaveMessage(Context &c, json message)
{
    std::lock_guard lock(BoardLock());
    json messages = Records(c.Tenant, kMessages);
    std::string id = Text(At(message, "messageBoardId"));
    if (id.empty()) {
        id = "MB" + std::to_string(messages.size() + 1);
        message["messageBoardId"] = id;
    }
    if (TimeOf(At(message, "messageBoardCreateTime")) == 0)
        message["messageBoardCreateTime"] = {{"javaClass", "java.util.Date"}, {"time", NowMs(c)}};
    long long num = 0;
    for (json &copy : Copies(message)) {
        copy["messageBoardId"] = id;
        copy["messageBoardDetailNum"] = ++num;
        if (Text(At(copy, "messageCategory")).empty() || Text(At(copy, "messageCategory")) == "留言箱")
            copy["messageCategory"] = "NORMAL";
    }
    // The attachments uploaded before the message belong to it from now on.
    std::set<std::string> attached;
    const json &files = At(At(message, "messageAttachments"), "list");
    if (files.is_array())
        for (const json &file : files)
            attached.insert(Text(At(file, "messageAttachmentId")));
    message.erase("messageAttachments");
    json attachments = Records(c.Tenant, kAttachments);
    for (json &attachment : attachments)
        if (attached.count(Text(At(attachment, "messageAttachmentId"))))
            attachment["messageBoardId"] = id;
    c.Tenant.SetDataSet(kAttachments, std::move(attachments));
    bool replaced = false;
    for (json &old : messages)
        if (Text(At(old, "messageBoardId")) == id) {
            old = message;
            replaced = true;
        }
    if (!replaced)
        messages.push_back(message);
    c.Tenant.SetDataSet(kMessages, std::move(messages));
    return Reply(nullptr);
}

} // namespace message_board

void AddMessageBoardRoutes(std::map<std::string, Route> &r)
{
    using namespace message_board;
    // ---- the retail POS server's side: the received copies ----
    r["MessageBoardRPC.findMessageBoardDetails"] = [](Context &c) {
        return Reply(DetailsQueryResult(c.Tenant, Param(c.Request, 0)));
    };
    r["MessageBoardRPC.readMessageBoard"] = [](Context &c) {
        return Reply(FindMessage(c.Tenant, Text(At(Param(c.Request, 0), "messageBoardId"))));
    };
    r["MessageBoardRPC.updateMessageDetailsCategory"] = [](Context &c) {
        const json &query = Param(c.Request, 0);
        std::set<std::pair<std::string, long long>> keys;
        const json &list = At(At(query, "messageBoardDetailKeyList"), "list");
        if (list.is_array())
            for (const json &key : list)
                keys.insert({Text(At(key, "messageBoardId")), Integer(At(key, "messageBoardDetailNum"))});
        const std::string category = Text(At(query, "messageCategory"));
        if (category.empty())
            throw RouteError{1, "messageCategory is missing"};
        ChangeCopies(c.Tenant, keys, [&](json &copy) { copy["messageCategory"] = category; });
        return Reply(nullptr);
    };
    r["MessageBoardRPC.updateMessageDetailReadTime"] = [](Context &c) {
        const json &key = Param(c.Request, 0);
        const long long now = NowMs(c);
        ChangeCopies(c.Tenant, {{Text(At(key, "messageBoardId")), Integer(At(key, "messageBoardDetailNum"))}},
                     [&](json &copy) {
                         copy["messageReadTime"] = {{"javaClass", "java.util.Date"}, {"time", now}};
                     });
        return Reply(nullptr);
    };
    r["MessageBoardRPC.countUserUnReadMessages"] = [](Context &c) {
        const long long user = Integer(At(Param(c.Request, 0), "appUserNum"));
        long long count = 0;
        for (json message : Records(c.Tenant, kMessages))
            for (const json &copy : Copies(message))
                if (Integer(At(copy, "appUserNum")) == user && !IsRead(copy)
                    && Text(At(copy, "messageCategory")) != "DELETE")
                    ++count;
        return InnerReply(count);
    };

    // ---- the business server's side: sent messages and attachments ----
    r["BizJsonRPC.findMessageBoardV2"] = [](Context &c) {
        const long long user = Integer(Param(c.Request, 1));
        const std::string field = Text(Param(c.Request, 2));
        const long long from = TimeOf(Param(c.Request, 4));
        const long long to = TimeOf(Param(c.Request, 5));
        json rows = json::array();
        for (const json &message : Records(c.Tenant, kMessages)) {
            const long long sent = TimeOf(At(message, "messageBoardCreateTime"));
            if (Integer(At(message, "appUserNum")) != user || (from != 0 && sent < from) || (to != 0 && sent > to)
                || (!field.empty() && Text(At(message, "messageBoardSubject")).find(field) == std::string::npos))
                continue;
            rows.push_back(message);
        }
        return Reply({{"list", rows}});
    };
    r["BizJsonRPC.saveMessageBoardV2"] = [](Context &c) { return SaveMessage(c, Param(c.Request, 1)); };
    r["BizJsonRPC.updateMessageBoardTopTag"] = [](Context &c) {
        std::lock_guard lock(BoardLock());
        json messages = Records(c.Tenant, kMessages);
        for (json &message : messages)
            if (Text(At(message, "messageBoardId")) == Text(Param(c.Request, 1)))
                message["messageBoardTopTag"] = Param(c.Request, 2).is_boolean() && Param(c.Request, 2).get<bool>();
        c.Tenant.SetDataSet(kMessages, std::move(messages));
        return Reply(nullptr);
    };
    r["BizJsonRPC.findTopMessages"] = [](Context &c) {
        json rows = json::array();
        for (const json &message : Records(c.Tenant, kMessages))
            if (At(message, "messageBoardTopTag").is_boolean() && At(message, "messageBoardTopTag").get<bool>())
                rows.push_back(message);
        return Reply({{"list", rows}});
    };
    r["BizJsonRPC.readMessageBoard"] = [](Context &c) {
        return Reply(FindMessage(c.Tenant, Text(Param(c.Request, 1))));
    };
    r["BizJsonRPC.readMessageAttachment"] = [](Context &c) {
        for (const json &attachment : Records(c.Tenant, kAttachments))
            if (Text(At(attachment, "messageAttachmentId")) == Text(Param(c.Request, 1)))
                return Reply(attachment);
        return Reply(nullptr);
    };
    r["BizJsonRPC.saveMessageAttachmentV2"] = [](Context &c) {
        std::lock_guard lock(BoardLock());
        json attachments = Records(c.Tenant, kAttachments);
        json attachment = Param(c.Request, 1);
        const std::string id = "AT" + std::to_string(attachments.size() + 1);
        attachment["messageAttachmentId"] = id;
        attachments.push_back(std::move(attachment));
        c.Tenant.SetDataSet(kAttachments, std::move(attachments));
        return Reply(id);
    };
    r["BizJsonRPC.deleteMessageAttachment"] = [](Context &c) {
        std::lock_guard lock(BoardLock());
        json kept = json::array();
        for (json &attachment : Records(c.Tenant, kAttachments))
            if (Text(At(attachment, "messageAttachmentId")) != Text(Param(c.Request, 1)))
                kept.push_back(std::move(attachment));
        c.Tenant.SetDataSet(kAttachments, std::move(kept));
        return Reply(nullptr);
    };
    r["BizJsonRPC.findMessageAttachments"] = [](Context &c) {
        return Reply(AttachmentsOf(c.Tenant, Text(Param(c.Request, 1))));
    };
}

} // namespace fakecenter::routes
