// The errors of the remote-call runtime. A server error travels as its class
// name, its message and a body of its own fields; it is raised on the till as
// the registered class of that name (EROUnregisteredServerException when none),
// with the message prefixed "An exception was raised on the server: ".
#pragma once

#include "core/Exception.h"

#include <memory>
#include <string>

namespace model {

class TROSerializer;
class TROBinaryMemoryStream;

using core::EROException;

class EROServerException : public EROException
{
public:
    using EROException::EROException;
    const char *ClassName() const noexcept override { return "EROServerException"; }

    //! A further text a reply may carry after the exception body (UTF-8).
    const std::string &ServerText() const { return m_serverText; }
    void SetServerText(std::string text) { m_serverText = std::move(text); }

    //! Copies the message (and, in subclasses, their fields) from another exception.
    virtual void Assign(const core::Exception *source);
    //! The exception's own fields after class name and message; none here.
    virtual void ReadException(TROSerializer &serializer);
    virtual void WriteException(TROSerializer &serializer) const;
    //! Throws this exception as its own class.
    [[noreturn]] virtual void Raise() const;

    void CopyMessage(const core::Exception &source);

private:
    std::string m_serverText;
};

class EROUnregisteredServerException : public EROServerException
{
public:
    using EROServerException::EROServerException;
    const char *ClassName() const noexcept override { return "EROUnregisteredServerException"; }
    [[noreturn]] void Raise() const override;
};

//! The server no longer knows the caller's session: the channel may log in again and retry.
class EROSessionNotFound : public EROServerException
{
public:
    using EROServerException::EROServerException;
    const char *ClassName() const noexcept override { return "EROSessionNotFound"; }
    [[noreturn]] void Raise() const override;
};

struct TROExceptionClass;
//! The registry entry of EROSessionNotFound.
extern const TROExceptionClass kEROSessionNotFoundClass;

//! The prefix the till puts before a server's message.
inline constexpr const char *kServerExceptionPrefix = "An exception was raised on the server: ";

//! Writes an error reply body: class name, message, then the exception's own fields.
void WriteServerException(TROBinaryMemoryStream &stream, const EROServerException &error);
//! Reads an error reply body into the registered class (prefixing the message);
//! trailing bytes, when they hold a whole UTF-8 text, become the server text.
std::unique_ptr<EROServerException> ReadServerException(TROBinaryMemoryStream &stream);

} // namespace model
