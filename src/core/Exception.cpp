/*
 * Builds the log line of an exception and finds the class name and message of a caught error.
 * Context grows as the error travels outward, so the innermost place comes first.
 */
#include "core/Exception.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>
#include <utility>

namespace core {

Exception::Exception(std::string text)
    : m_text(std::move(text))
{}

Exception::~Exception() = default;

void Exception::AddContext(const std::string &where)
{
    if (where.empty())
        return;
    if (!m_context.empty())
        m_context += " <- ";
    // Adding "A" and then "B" gives "A <- B".
    m_context += where;
}

std::string Exception::Describe() const
{
    std::string line = ClassName();
    line += ": ";
    line += m_text;
    if (!m_context.empty()) {
        line += " [";
        line += m_context;
        line += "]";
    }
    return line;
}

std::string ErrorClassName(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Exception *>(&error))
        return own->ClassName();
    const char *mangled = typeid(error).name();
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void *)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string("std::exception");
}

std::string MessageOf(const std::exception_ptr &error)
{
    // Rethrowing is the way to reach the object behind the pointer, which must not be null.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace core
