// The replies of the local camera service: the plain status reply of a feedback, and the answer
// of a recognition with its candidates. Readers never raise: a nil object gives nil, a missing
// member reads empty and a missing array reads as an empty list.
#pragma once

#include "services/jsonrpc/JsonUtils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace services::json {

//! The service's status reply.
class TBaseReponse : public TBaseJsonObject
{
public:
    std::int32_t Status = 0; //!< 0 success
    std::string Message;

    static std::unique_ptr<TBaseReponse> FromJson(const TJsonValue *object);
    //! Null when the text is not a JSON object.
    static std::unique_ptr<TBaseReponse> FromJsonText(std::string_view text);
};

//! One candidate of a recognition.
class TAIGroodItem : public TBaseJsonObject
{
public:
    std::string GoodsId;
    std::string SessionId;
    std::string PhotoPath;
    double Score = 0;

    static std::unique_ptr<TAIGroodItem> FromJson(const TJsonValue *object);
    //! The candidates of an array; empty when it is missing or not an array.
    static std::vector<TAIGroodItem> ListFromJson(const TJsonValue *array);
};

//! The answer of a recognition.
class TAIGroodResponseJson : public TBaseJsonObject
{
public:
    std::string SessionId;
    std::string ErrMsg;
    std::string PhotoPath;
    double RecognitioTime = 0;
    std::string TotalGoodsId;
    std::vector<TAIGroodItem> GoodsList;
    //! The reply carried a goodsList array (perhaps an empty one).
    bool GoodsListGiven = false;
    //! The candidates' goods ids in order joined with ",", empty ones skipped.
    std::string GoodsIds;

    //! True when errMsg is empty or the text "null".
    bool NoError() const;

    static std::unique_ptr<TAIGroodResponseJson> FromJson(const TJsonValue *object);
    static std::unique_ptr<TAIGroodResponseJson> FromJsonText(std::string_view text);
};

} // namespace services::json
