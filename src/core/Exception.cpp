#include "core/Exception.h"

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

std::string MessageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace core
