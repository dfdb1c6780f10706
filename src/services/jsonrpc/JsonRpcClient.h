// The request and the result of one JSON-RPC call. A request holds the wire
// method name ("CardJsonRPC.readCardV2") and the positional params and writes
// the request text; a result holds the parsed reply and its error.
#pragma once

#include "services/jsonrpc/JsonUtils.h"

#include <memory>
#include <string>

namespace services {

class IJsonRpcFunction
{
public:
    virtual ~IJsonRpcFunction() = default;

    virtual const std::string &GetMethodName() const = 0;
    virtual void SetMethodName(std::string name) = 0;
    //! The params value; null when none was set.
    virtual std::shared_ptr<TJsonValue> GetParams() const = 0;
    //! Keeps the value itself (not a copy): later changes show in the request.
    virtual void SetParams(std::shared_ptr<TJsonValue> params) = 0;
    //! {"method":...,"params":...,"id":1}, compact and pure ASCII.
    virtual std::string ToJsonText() const = 0;
    virtual void ClearParams() = 0;
};

class IJsonRpcResult
{
public:
    virtual ~IJsonRpcResult() = default;

    virtual int GetErrorCode() const = 0;
    virtual const std::string &GetErrorMessage() const = 0;
    virtual const std::string &GetErrorTrace() const = 0;
    //! The whole reply object; null until set.
    virtual std::shared_ptr<const TJsonValue> GetJson() const = 0;
    virtual void SetJson(std::shared_ptr<const TJsonValue> reply) = 0;
    //! The member "result" of the reply; null when it is missing or JSON null.
    virtual const TJsonValue *GetResult() const = 0;
    virtual void SetError(int code, std::string message, std::string trace) = 0;
    //! True exactly when the error code is not 0.
    virtual bool HasError() const = 0;
};

class TJsonRpcFunction final : public IJsonRpcFunction
{
public:
    const std::string &GetMethodName() const override { return m_method; }
    void SetMethodName(std::string name) override { m_method = std::move(name); }
    std::shared_ptr<TJsonValue> GetParams() const override { return m_params; }
    void SetParams(std::shared_ptr<TJsonValue> params) override { m_params = std::move(params); }
    std::string ToJsonText() const override;
    void ClearParams() override { m_params.reset(); }

private:
    std::string m_method;
    std::shared_ptr<TJsonValue> m_params;
};

class TJsonRpcResult final : public IJsonRpcResult
{
public:
    int GetErrorCode() const override { return m_code; }
    const std::string &GetErrorMessage() const override { return m_message; }
    const std::string &GetErrorTrace() const override { return m_trace; }
    std::shared_ptr<const TJsonValue> GetJson() const override { return m_reply; }
    void SetJson(std::shared_ptr<const TJsonValue> reply) override { m_reply = std::move(reply); }
    const TJsonValue *GetResult() const override;
    void SetError(int code, std::string message, std::string trace) override;
    bool HasError() const override { return m_code != 0; }

private:
    int m_code = 0;
    std::string m_message;
    std::string m_trace;
    std::shared_ptr<const TJsonValue> m_reply;
};

//! A new request with an empty method name and no params.
std::shared_ptr<IJsonRpcFunction> GetRpcFunction();

//! Writes a JSON value compactly with the request escaping: \" \\ \/ \b \t \n
//! \f \r, \u00XX for the other control characters and \uXXXX (lower-case, per
//! UTF-16 unit) for everything from 128 up; 32..127 otherwise as they are.
//! Invalid UTF-8 in strings is written as U+FFFD.
std::string WriteAsciiJson(const TJsonValue &value);

} // namespace services
