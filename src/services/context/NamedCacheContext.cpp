#include "services/context/NamedCacheContext.h"

#include "core/Logging.h"

namespace services {

TNamedCacheContext::TNamedCacheContext(TCache &cache, std::function<void()> afterReset)
    : m_cache(cache)
    , m_afterReset(std::move(afterReset))
{}

std::string TNamedCacheContext::PairName(const std::string &name1, const std::string &name2)
{
    return name1 + "|" + name2;
}

void TNamedCacheContext::AddCache(const std::string &name,
                                  std::unique_ptr<model::TROArray> list,
                                  int hitLimit,
                                  int lifeMinutes)
{
    m_cache.Add(name, std::move(list), hitLimit, lifeMinutes);
}

void TNamedCacheContext::AddCache2(const std::string &name1,
                                   const std::string &name2,
                                   std::unique_ptr<model::TROArray> list,
                                   int hitLimit,
                                   int lifeMinutes)
{
    m_cache.Add(PairName(name1, name2), std::move(list), hitLimit, lifeMinutes);
}

std::shared_ptr<TCacheEntry> TNamedCacheContext::GetCache(const std::string &name)
{
    return m_cache.Get(name);
}

std::shared_ptr<TCacheEntry> TNamedCacheContext::GetCache2(const std::string &name1,
                                                           const std::string &name2)
{
    return m_cache.Get(PairName(name1, name2));
}

void TNamedCacheContext::RemoveCache(const std::string &name)
{
    m_cache.Remove(name);
}

void TNamedCacheContext::RemoveCache2(const std::string &name1, const std::string &name2)
{
    m_cache.Remove(PairName(name1, name2));
}

void TNamedCacheContext::ResetCache()
{
    m_cache.Clear();
    if (m_afterReset)
        m_afterReset();
}

void TCoreLogContext::LogFatal(std::string_view text)
{
    core::LogFatal(text);
}
void TCoreLogContext::LogError(std::string_view text)
{
    core::LogError(text);
}
void TCoreLogContext::LogWarn(std::string_view text)
{
    core::LogWarn(text);
}
void TCoreLogContext::LogInfo(std::string_view text)
{
    core::LogInfo(text);
}
void TCoreLogContext::LogDebug(std::string_view text)
{
    core::LogDebug(text);
}
void TCoreLogContext::LogTrace(std::string_view text)
{
    core::LogTrace(text);
}
void TCoreLogContext::LogSecond(std::string_view text)
{
    core::LogToLogger("Logger2", core::LogLevel::Info, text);
}

} // namespace services
