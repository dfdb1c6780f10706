/*
 * Builds the key tables that turn message board JSON into model records and back. Each Table()
 * keeps its definition in a function-local static, built on the first call and handed out by
 * reference afterwards. The message table takes in the detail and attachment tables, and the
 * received table takes in the detail and message tables, so asking for an outer table builds the
 * inner ones first. Attachment bytes have a reader of their own, because their text is checked
 * before it is decoded.
 */
#include "services/json/messageboard/MessageBoardJson.h"

#include "core/Base64.h"
#include "core/Logging.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "services/json/RowMakers.h"

namespace services::json {

using namespace rows;

namespace {

TJsonConverterDef MessageBoardDef(std::string name, const model::TROClassInfo &record,
                                  const model::TROClassInfo &array, std::string javaClass,
                                  std::vector<TJsonKeyRow> rows)
{
    TJsonConverterDef def = MakeDef(std::move(name), record, array, std::move(javaClass), std::move(rows));
    // Set on the finished definition, so it replaces whatever mode MakeDef left there. The
    // received table is built without this helper and picks its own mode.
    def.JavaClassMode = TJavaClassMode::Always;
    return def;
}

//! Base64 as the servers write it (lines broken by CR LF allowed): whole groups of four, padding
//! only at the end.
bool BoardIsStrictBase64(std::string_view text)
{
    // The count covers the padding too: "TQ==" gives 4 and 2 and passes, "TQ=" gives 3 and fails,
    // "T===" fails on its third "=". An empty text passes with 0 and 0.
    std::size_t count = 0, padding = 0;
    for (const char c : text) {
        // Line breaks are skipped before counting, so they may stand inside a group of four.
        // Blanks and tabs are not skipped and make the text fail.
        if (c == '\r' || c == '\n')
            continue;
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                            || c == '+' || c == '/';
        // Once a "=" was seen, a further letter ends the check, so "T=Q=" fails at the Q.
        if (c == '=')
            ++padding;
        else if (!letter || padding > 0)
            return false;
        ++count;
    }
    return count % 4 == 0 && padding <= 2;
}

//! The attachment's bytes: none for a missing member and for text that is no Base64 (a WARN
//! line), so that a damaged file is never handed on as if it were the attachment.
void BoardReadAttachmentBytes(const TJsonValue &object, TROComplexType &record)
{
    auto &attachment = As<model::TMessageAttachment>(record);
    const TJsonValue *value = Member(&object, "messageAttachmentContextStr");
    // An absent, null or non-text value leaves the attachment as it was, without a log line.
    if (IsNil(value) || !value->is_string())
        return;
    const std::string &text = value->get_ref<const std::string &>();
    if (!BoardIsStrictBase64(text)) {
        core::LogWarn("附件内容不是Base64：" + attachment.MessageAttachmentName);
        return;
    }
    // The attachment takes ownership of the new stream. Empty text passes the check, so it gets a
    // stream as well, unlike a missing member.
    attachment.SetMessageAttachmentContext(
        std::make_unique<model::TROBinaryMemoryStream>(core::Base64DecodeStr(text)));
}

} // namespace

const TJsonConverterDef &TMessageAttachmentJson::Table()
{
    // The content key has two rows: the write-only one encodes the stream, the computed one reads
    // through the strict check. Dropping either stops one direction.
    static const TJsonConverterDef def = MessageBoardDef(
        "TMessageAttachmentJson", model::TMessageAttachment::kClassInfo,
        model::TMessageAttachmentArray::kClassInfo,
        "com.tarvik.module.base.export.dto.MessageAttachmentDTO",
        {
            Trimmed("messageAttachmentId", "MessageAttachmentId"),
            Trimmed("messageBoardId", "MessageBoardId"),
            WriteOnly(Row("messageAttachmentContextStr", "MessageAttachmentContext", TJsonForm::Base64,
                          TJsonWhen::Always)),
            Trimmed("messageAttachmentName", "MessageAttachmentName"),
            Trimmed("messageAttachmentSuffix", "MessageAttachmentSuffix"),
            Date("messageAttachmentDate", "MessageAttachmentDate"),
            // read after the name, for the log line
            Computed("messageAttachmentContextStr", {}, BoardReadAttachmentBytes),
        });
    return def;
}

const TJsonConverterDef &TMessageBoardDetailJson::Table()
{
    static const TJsonConverterDef def = MessageBoardDef(
        "TMessageBoardDetailJson", model::TMessageBoardDetail::kClassInfo,
        model::TMessageBoardDetailArray::kClassInfo,
        "com.tarvik.module.base.export.dto.MessageBoardDetailDTO",
        {
            Trimmed("messageBoardId", "MessageBoardId"),
            Int("messageBoardDetailNum", "MessageBoardDetailNum"),
            Int("appUserNum", "AppUserNum", TJsonWhen::NotZero),
            Date("messageReadTime", "MessageReadTime"),
            Trimmed("messageCategory", "MessageCategory"),
            Bool("messageSync", "MessageSync"),
            Int("supplierUserNum", "SupplierUserNum"),
            Trimmed("messageReceiver", "MessageReceiver"),
            Trimmed("messageReceiverBranch", "MessageReceiverBranch"),
            WriteOnly(Text("systemBookCode", "SystemBookCode")),
        });
    return def;
}

const TJsonConverterDef &TMessageBoardJson::Table()
{
    // Details go both ways, while the attachment list is write-only, so reading a message leaves
    // its attachments untouched.
    static const TJsonConverterDef def = MessageBoardDef(
        "TMessageBoardJson", model::TMessageBoard::kClassInfo, model::TMessageBoardArray::kClassInfo,
        "com.tarvik.module.base.export.dto.MessageBoardDTO",
        {
            Trimmed("messageBoardId", "MessageBoardId"),
            Int("appUserNum", "AppUserNum", TJsonWhen::NotZero),
            Trimmed("messageBoardSubject", "MessageBoardSubject"),
            Trimmed("messageBoardContent", "MessageBoardContent"),
            Date("messageBoardCreateTime", "MessageBoardCreateTime"),
            Bool("messageBoardSync", "MessageBoardSync"),
            Bool("messageBoardTopTag", "MessageBoardTopTag"),
            Date("messageBoardTopTime", "MessageBoardTopTime"),
            Int("supplierUserNum", "SupplierUserNum"),
            Trimmed("messageBoardRefId", "MessageBoardRefId"),
            Trimmed("messageBoardSender", "MessageBoardSender"),
            Row("messageBoardRichContentStr", "MessageBoardRichContent", TJsonForm::Base64,
                TJsonWhen::Always),
            Trimmed("systemBookCode", "SystemBookCode"),
            List("messageBoardDetails", "MessageBoardDetails", TMessageBoardDetailJson::Table()),
            WriteOnly(List("messageAttachments", "MessageAttachments", TMessageAttachmentJson::Table())),
        });
    return def;
}

const TJsonConverterDef &TReceiveMessageBoardJson::Table()
{
    static const TJsonConverterDef def = [] {
        TJsonKeyRow message = Row("messageBoard", "AMessageBoard", TJsonForm::Record, TJsonWhen::Always);
        // The row keeps a pointer, which stays valid because the message table is a static. It
        // must be set before the row is copied into the list below.
        message.Nested = &TMessageBoardJson::Table();
        TJsonConverterDef d = MakeDef(
            "TReceiveMessageBoardJson", model::TReceiveMessageBoard::kClassInfo,
            model::TReceiveMessageBoardArray::kClassInfo, "",
            {
                Computed("messageBoardDetail", {},
                         [](const TJsonValue &object, TROComplexType &record) {
                             auto &received = As<model::TReceiveMessageBoard>(record);
                             // The whole object is passed on, not a member of it, so the copy's
                             // keys are taken from the level on which "messageBoard" stands. The
                             // record must already own a detail object, since the result is
                             // dereferenced unchecked.
                             ReadInto(TMessageBoardDetailJson::Table(), object,
                                      *received.GetAMessageBoardDetail());
                         }),
                message,
            },
            TRowUse::ReadOnly);
        d.JavaClassMode = TJavaClassMode::Never;
        return d;
    }();
    return def;
}

} // namespace services::json
