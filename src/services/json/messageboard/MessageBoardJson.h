// The message board as the business and retail servers send it: messages with their
// recipients' copies and attachments, and the received messages (a copy carrying its message
// under "messageBoard"). The writers always add the java class; attachments are written with a
// message but never read back with it (they come through their own calls).
#pragma once

#include "model/settings.h"
#include "services/json/JsonConverter.h"

namespace services::json {

class TMessageAttachmentJson
    : public TTableJsonConverter<TMessageAttachmentJson, model::TMessageAttachment,
                                 model::TMessageAttachmentArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TMessageBoardDetailJson
    : public TTableJsonConverter<TMessageBoardDetailJson, model::TMessageBoardDetail,
                                 model::TMessageBoardDetailArray>
{
public:
    //! "systemBookCode" is written as stored (blanks kept) and never read.
    static const TJsonConverterDef &Table();
};

class TMessageBoardJson
    : public TTableJsonConverter<TMessageBoardJson, model::TMessageBoard, model::TMessageBoardArray>
{
public:
    static const TJsonConverterDef &Table();
};

class TReceiveMessageBoardJson
    : public TTableJsonConverter<TReceiveMessageBoardJson, model::TReceiveMessageBoard,
                                 model::TReceiveMessageBoardArray>
{
public:
    //! Read only: the object's own keys are the copy, "messageBoard" the message (nil when
    //! absent).
    static const TJsonConverterDef &Table();
};

} // namespace services::json
