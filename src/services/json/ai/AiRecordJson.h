// The recognition records the till exchanges with the servers: the weighing record of one
// recognised order line that goes to the retail server after a sale, and the descriptors the
// till reads to keep the engines' files in the program folder equal to what the server
// publishes (the engine bundles and the tenant's update channels). Readers never raise: a nil
// object gives nil, a missing member reads empty and a missing list reads as an empty list.
#pragma once

#include "core/TDateTime.h"
#include "services/jsonrpc/JsonUtils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace services::json {

//! One SKU the engine counted in a recognition session of a paid order line.
class TPosAiRecordDTO : public TBaseJsonObject
{
public:
    static constexpr const char *kJavaClass = "com.tarvik.module.terminal.dto.PosAiRecordSaveDTO";

    std::string PosAiSerialNum; //!< the till's recognition client (AIClient)
    core::TDateTime WeightTime;  //!< the order's time (local)
    std::int32_t BranchNum = 0;
    std::int32_t OrderDetailNum = 0;
    std::int32_t SkuItemNum = 0;
    std::int32_t SpuItemNum = 0;
    std::int32_t ItemNum = 0;
    std::string ShiftTableBizday;
    std::string OrderNo;
    std::string WeightSessionId;
    double WeightNum = 0; //!< the count the engine gave
    double SpuWeight = 0; //!< the line's amount

    //! The record with its java class; the time as a date object of true epoch milliseconds.
    TJsonValue ToJson() const;
    //! {"javaClass":"java.util.ArrayList","list":[records]}
    static TJsonValue ToJsonList(const std::vector<TPosAiRecordDTO> &records);
};

//! One file of a payment-platform engine bundle.
class TAiDllJson : public TBaseJsonObject
{
public:
    std::string Id; //!< the file name
    std::string Url;
    std::string Version;
    std::string Md5;
    std::string Ext;
    std::string Type; //!< "dll": the program folder; anything else: the picture folder

    static std::unique_ptr<TAiDllJson> FromJson(const TJsonValue *object);
    //! The elements of the array that is the whole text; empty when it is not one.
    static std::vector<TAiDllJson> ListFromJsonText(std::string_view text);
};

//! One file of a built-in engine bundle.
class TAiYmDllJson : public TBaseJsonObject
{
public:
    std::string Path;
    std::string Name; //!< the file name in the program folder
    std::string Md5;
    std::string Version;
    std::string Exe;
    std::string Type;

    static std::unique_ptr<TAiYmDllJson> FromJson(const TJsonValue *object);
    static std::vector<TAiYmDllJson> ListFromJsonText(std::string_view text);
};

//! One update channel of the tenant's channel file.
class TUpdateChannelJson : public TBaseJsonObject
{
public:
    std::string Name;
    std::string BookCode;
    std::int32_t StartBranch = 0;
    std::int32_t EndBranch = 0;
    std::string ExceptBranch;
    std::string Branches;

    static std::unique_ptr<TUpdateChannelJson> FromJson(const TJsonValue *object);
    //! The elements under "list" of the object that is the whole text; empty without one.
    static std::vector<TUpdateChannelJson> ListFromJsonText(std::string_view text);
};

} // namespace services::json
