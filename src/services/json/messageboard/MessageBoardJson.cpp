#include "services/json/messageboard/MessageBoardJson.h"

#include "services/json/RowMakers.h"

namespace services::json {

using namespace rows;

namespace {

TJsonConverterDef MessageBoardDef(std::string name, const model::TROClassInfo &record,
                                  const model::TROClassInfo &array, std::string javaClass,
                                  std::vector<TJsonKeyRow> rows)
{
    TJsonConverterDef def = MakeDef(std::move(name), record, array, std::move(javaClass), std::move(rows));
    def.JavaClassMode = TJavaClassMode::Always;
    return def;
}

} // namespace

const TJsonConverterDef &TMessageAttachmentJson::Table()
{
    static const TJsonConverterDef def = MessageBoardDef(
        "TMessageAttachmentJson", model::TMessageAttachment::kClassInfo,
        model::TMessageAttachmentArray::kClassInfo,
        "com.tarvik.module.base.export.dto.MessageAttachmentDTO",
        {
            Trimmed("messageAttachmentId", "MessageAttachmentId"),
            Trimmed("messageBoardId", "MessageBoardId"),
            Row("messageAttachmentContextStr", "MessageAttachmentContext", TJsonForm::Base64,
                TJsonWhen::Always),
            Trimmed("messageAttachmentName", "MessageAttachmentName"),
            Trimmed("messageAttachmentSuffix", "MessageAttachmentSuffix"),
            Date("messageAttachmentDate", "MessageAttachmentDate"),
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
        message.Nested = &TMessageBoardJson::Table();
        TJsonConverterDef d = MakeDef(
            "TReceiveMessageBoardJson", model::TReceiveMessageBoard::kClassInfo,
            model::TReceiveMessageBoardArray::kClassInfo, "",
            {
                Computed("messageBoardDetail", {},
                         [](const TJsonValue &object, TROComplexType &record) {
                             auto &received = As<model::TReceiveMessageBoard>(record);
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
