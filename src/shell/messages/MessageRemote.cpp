#include "shell/messages/MessageRemote.h"

#include "core/Logging.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/rpc/KivRetailRpcService.h"

namespace shell::messages {

TMessageRemote::TMessageRemote(services::IJsonCallerProvider &callers,
                               std::string bookCode,
                               std::shared_ptr<const core::IClock> clock)
    : m_callers(callers)
    , m_bookCode(std::move(bookCode))
    , m_clock(std::move(clock))
{}

bool IsMessageRead(const model::TMessageBoardDetail &copy)
{
    return copy.MessageReadTime.Value() > 1.0;
}

std::unique_ptr<model::TBookResource> TMessageRemote::ReadMessageBookResource(const std::string &bookCode,
                                                                              const std::string &resourceName) const
{
    return services::CoBizJsonRpcService::Create(m_callers)->ReadBookResource(bookCode, resourceName);
}

std::unique_ptr<model::TMessageBoardArray> TMessageRemote::FindSentMessages(const model::TAppUser &user,
                                                                            const std::string &condition,
                                                                            core::TDateTime dateFrom,
                                                                            core::TDateTime dateTo) const
{
    return services::CoBizJsonRpcService::Create(m_callers)
        ->FindMessageBoardV2(m_bookCode, user.AppUserNum, condition, "", dateFrom, dateTo);
}

std::unique_ptr<model::TReceiveMessageBoardArray>
TMessageRemote::FindAllReceivedMessages(const model::TAppUser &user,
                                        const std::string &condition,
                                        core::TDateTime dateFrom,
                                        core::TDateTime dateTo,
                                        int senderNum) const
{
    return FindFolderMessages(user, kAllReceivedFolders, dateFrom, dateTo, condition, senderNum);
}

std::unique_ptr<model::TReceiveMessageBoardArray>
TMessageRemote::FindFolderMessages(const model::TAppUser &user,
                                   const std::string &folder,
                                   core::TDateTime dateFrom,
                                   core::TDateTime dateTo,
                                   const std::string &condition,
                                   int senderNum) const
{
    return services::rpc::CoKivRetailRpcService::Create(m_callers)
        ->FindMessageBoardDetails(user.AppUserNum, condition, folder, dateFrom, dateTo, senderNum);
}

std::unique_ptr<model::TReceiveMessageBoardArray> TMessageRemote::FindUnreadMessages(const model::TAppUser &user) const
{
    core::LogInfo("Start FindUserUnReadMessages");
    auto list = services::rpc::CoKivRetailRpcService::Create(m_callers)->FindUserUnReadMessages(user.AppUserNum);
    core::LogInfo("FindUserUnReadMessages: " + std::to_string(list ? list->Count() : 0));
    return list;
}

std::unique_ptr<model::TMessageBoard> TMessageRemote::ReadMessage(const std::string &messageBoardId) const
{
    return services::rpc::CoKivRetailRpcService::Create(m_callers)->ReadMessageBoard(messageBoardId);
}

void TMessageRemote::SaveMessage(const model::TMessageBoard &message) const
{
    services::CoBizJsonRpcService::Create(m_callers)->SaveMessageBoardV2(message);
}

std::unique_ptr<model::TReceiveMessageBoard>
TMessageRemote::MarkMessageRead(model::TReceiveMessageBoard &received) const
{
    model::TMessageBoardDetail &copy = *received.GetAMessageBoardDetail();
    const core::TDateTime before = copy.MessageReadTime;
    const std::string bookBefore = copy.SystemBookCode;
    copy.MessageReadTime = m_clock ? m_clock->Now() : core::Now();
    copy.SystemBookCode = m_bookCode;
    core::LogInfo("Start ReceiveMessageRead");
    try {
        services::rpc::CoKivRetailRpcService::Create(m_callers)->UpdateMessageDetailReadTime(copy);
    } catch (...) {
        // The server did not take it: the copy shown stays unread.
        copy.MessageReadTime = before;
        copy.SystemBookCode = bookBefore;
        throw;
    }
    core::LogInfo("End ReceiveMessageRead");
    return std::unique_ptr<model::TReceiveMessageBoard>(
        static_cast<model::TReceiveMessageBoard *>(received.Clone().release()));
}

void TMessageRemote::MoveMessagesToFolder(const std::string &folder,
                                          const model::TReceiveMessageBoardArray &items) const
{
    model::TMessageBoardDetailArray copies;
    for (int i = 0; i < items.Count(); ++i) {
        const model::TReceiveMessageBoard *item = items.GetItems(i);
        if (item == nullptr || item->PeekAMessageBoardDetail() == nullptr)
            continue;
        copies.Add()->Assign(item->PeekAMessageBoardDetail());
    }
    services::rpc::CoKivRetailRpcService::Create(m_callers)->UpdateMessageDetailsCategory(copies, folder);
}

void TMessageRemote::SetMessagePinned(const model::TMessageBoard &message) const
{
    services::CoBizJsonRpcService::Create(m_callers)
        ->UpdateMessageBoardTopTag(m_bookCode, message.MessageBoardId, message.MessageBoardTopTag);
}

std::unique_ptr<model::TMessageAttachmentArray> TMessageRemote::FindAttachments(const std::string &messageBoardId) const
{
    return services::CoBizJsonRpcService::Create(m_callers)->FindMessageAttachments(m_bookCode, messageBoardId);
}

std::unique_ptr<model::TMessageAttachment> TMessageRemote::ReadAttachment(const std::string &messageAttachmentId) const
{
    return services::CoBizJsonRpcService::Create(m_callers)->ReadMessageAttachment(m_bookCode, messageAttachmentId);
}

model::TMessageAttachment &TMessageRemote::UploadAttachment(model::TMessageAttachment &attachment) const
{
    std::string id;
    services::CoBizJsonRpcService::Create(m_callers)->SaveMessageAttachmentV2(m_bookCode, attachment, id);
    attachment.MessageAttachmentId = id;
    return attachment;
}

void TMessageRemote::DeleteAttachment(const std::string &messageAttachmentId) const
{
    services::CoBizJsonRpcService::Create(m_callers)->DeleteMessageAttachment(m_bookCode, messageAttachmentId);
}

} // namespace shell::messages
