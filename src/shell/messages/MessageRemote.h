// The message board's remote operations: plain calls over the business server's client and
// the retail POS server's client, each created for its one call from the callers given, all
// for the till's own tenant. The board lives on the servers only; nothing is kept here. Every
// error of a client passes unchanged.
#pragma once

#include "core/TDateTime.h"
#include "model/organisation.h"
#include "model/settings.h"
#include "services/jsonrpc/RpcOperation.h"

#include <memory>
#include <string>

namespace shell::messages {

//! The folders of the received copies, joined for the query of all received messages.
inline constexpr const char *kInboxFolder = "留言箱";
inline constexpr const char *kFavouritesFolder = "收藏夹";
inline constexpr const char *kSystemFolder = "系统留言";
inline constexpr const char *kDeletedFolder = "已删除的留言";
inline constexpr const char *kPurgedFolder = "彻底删除的留言";
inline constexpr const char *kAllReceivedFolders = "留言箱,收藏夹,系统留言";
//! The tenant resource that lists the users receiving the messages sent to the centre.
inline constexpr const char *kCentreReceiversResource = "中心留言接收员";

class TMessageRemote
{
public:
    //! `clock` null: the wall clock (the read time of MarkMessageRead).
    TMessageRemote(services::IJsonCallerProvider &callers, std::string bookCode,
                   std::shared_ptr<const core::IClock> clock = nullptr);

    const std::string &BookCode() const { return m_bookCode; }

    //! Null when the tenant has no such resource.
    std::unique_ptr<model::TBookResource> ReadMessageBookResource(const std::string &bookCode,
                                                                  const std::string &resourceName) const;
    std::unique_ptr<model::TMessageBoardArray> FindSentMessages(const model::TAppUser &user,
                                                                const std::string &condition,
                                                                core::TDateTime dateFrom,
                                                                core::TDateTime dateTo) const;
    std::unique_ptr<model::TReceiveMessageBoardArray>
    FindAllReceivedMessages(const model::TAppUser &user, const std::string &condition,
                            core::TDateTime dateFrom, core::TDateTime dateTo, int senderNum) const;
    //! `folder`: one folder name or several joined by ",".
    std::unique_ptr<model::TReceiveMessageBoardArray>
    FindFolderMessages(const model::TAppUser &user, const std::string &folder, core::TDateTime dateFrom,
                       core::TDateTime dateTo, const std::string &condition, int senderNum) const;
    std::unique_ptr<model::TReceiveMessageBoardArray> FindUnreadMessages(const model::TAppUser &user) const;
    //! The full message (content and rich content); null without a result.
    std::unique_ptr<model::TMessageBoard> ReadMessage(const std::string &messageBoardId) const;
    void SaveMessage(const model::TMessageBoard &message) const;
    //! Marks the copy read at the server. On success the copy in `received` has its read time
    //! (now) and the till's book code, and a new copy of `received` is answered; a failed call
    //! leaves `received` as it was and raises.
    std::unique_ptr<model::TReceiveMessageBoard> MarkMessageRead(model::TReceiveMessageBoard &received) const;
    void MoveMessagesToFolder(const std::string &folder, const model::TReceiveMessageBoardArray &items) const;
    //! Sends the message's MessageBoardTopTag.
    void SetMessagePinned(const model::TMessageBoard &message) const;
    //! Without their bytes.
    std::unique_ptr<model::TMessageAttachmentArray> FindAttachments(const std::string &messageBoardId) const;
    std::unique_ptr<model::TMessageAttachment> ReadAttachment(const std::string &messageAttachmentId) const;
    //! Stores the server's id in the attachment and answers it.
    model::TMessageAttachment &UploadAttachment(model::TMessageAttachment &attachment) const;
    void DeleteAttachment(const std::string &messageAttachmentId) const;

private:
    services::IJsonCallerProvider &m_callers;
    std::string m_bookCode;
    std::shared_ptr<const core::IClock> m_clock;
};

//! A copy counts as read once it has a read time.
bool IsMessageRead(const model::TMessageBoardDetail &copy);

} // namespace shell::messages
