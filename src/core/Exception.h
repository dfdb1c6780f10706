// The one exception family of the till. Every error that ends an operation is
// an Exception whose Text() is the system's own message (shown to the cashier
// unchanged); Context() carries where it happened, for the log only.
// Secrets never go into either.
#pragma once

#include <exception>
#include <string>

namespace core {

class Exception : public std::exception
{
public:
    explicit Exception(std::string text);
    ~Exception() override;

    //! The message as the cashier sees it (UTF-8).
    const std::string &Text() const noexcept { return m_text; }
    //! Same as Text(): what() never carries the log context.
    const char *what() const noexcept override { return m_text.c_str(); }

    //! Adds where the error passed through ("TJsonCaller CardRPC.deposit"); for the log.
    void AddContext(const std::string &where);
    const std::string &Context() const noexcept { return m_context; }
    //! Text and context in one line, for a log line.
    std::string Describe() const;

    //! The Delphi-style class name that some of the system's texts embed.
    virtual const char *ClassName() const noexcept { return "Exception"; }

private:
    std::string m_text;
    std::string m_context;
};

// Declares an exception class with its Delphi-style name.
#define TILL_DECLARE_EXCEPTION(Name, Base)                                                         \
    class Name : public Base                                                                       \
    {                                                                                              \
    public:                                                                                        \
        using Base::Base;                                                                          \
        const char *ClassName() const noexcept override { return #Name; }                         \
    }

//! A hint shown to the cashier exactly as it stands (configuration problems and the like).
TILL_DECLARE_EXCEPTION(EClientHint, Exception);
//! A text that is not the number, date or value it should be.
TILL_DECLARE_EXCEPTION(EConvertError, Exception);
//! A text that cannot be turned into the wanted encoding (strict GBK conversion).
TILL_DECLARE_EXCEPTION(EEncodingError, Exception);
//! A stream, file or message that cannot be read as it claims to be.
TILL_DECLARE_EXCEPTION(EReadError, Exception);
//! A stream or file that cannot be written.
TILL_DECLARE_EXCEPTION(EWriteError, Exception);
//! A file operation of the operating system failed.
TILL_DECLARE_EXCEPTION(EInOutError, Exception);
//! A value outside its allowed range ("Range check error").
TILL_DECLARE_EXCEPTION(ERangeError, Exception);
//! A property name a class does not have.
TILL_DECLARE_EXCEPTION(EPropertyError, Exception);
//! An operation the cashier cancelled; callers end quietly.
TILL_DECLARE_EXCEPTION(EAbort, Exception);
//! An error of the remote-call runtime or one raised by a server.
TILL_DECLARE_EXCEPTION(EROException, Exception);

//! The class a failure is logged with: the system's own name of its class ("ERpcOutcomeUnknown"),
//! or the C++ name for an error of the standard library ("std::runtime_error"), never a mangled one.
std::string ErrorClassName(const std::exception &error);

//! The text of a caught error: its what(), or "unknown error" for anything else thrown.
std::string MessageOf(const std::exception_ptr &error);

} // namespace core
