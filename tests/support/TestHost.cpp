#include "support/TestHost.h"

#include "core/Logging.h"

namespace testsupport {

namespace {

std::string PairName(const std::string &name1, const std::string &name2)
{
    return name1 + "|" + name2;
}

} // namespace

void TestHost::AddCache(const std::string &name,
                        std::unique_ptr<model::TROArray> list,
                        int hitLimit,
                        int lifeMinutes)
{
    Cache.Add(name, std::move(list), hitLimit, lifeMinutes);
}

void TestHost::AddCache2(const std::string &name1,
                         const std::string &name2,
                         std::unique_ptr<model::TROArray> list,
                         int hitLimit,
                         int lifeMinutes)
{
    Cache.Add(PairName(name1, name2), std::move(list), hitLimit, lifeMinutes);
}

std::shared_ptr<services::TCacheEntry> TestHost::GetCache(const std::string &name)
{
    return Cache.Get(name);
}

std::shared_ptr<services::TCacheEntry> TestHost::GetCache2(const std::string &name1,
                                                           const std::string &name2)
{
    return Cache.Get(PairName(name1, name2));
}

void TestHost::RemoveCache(const std::string &name)
{
    Cache.Remove(name);
}

void TestHost::RemoveCache2(const std::string &name1, const std::string &name2)
{
    Cache.Remove(PairName(name1, name2));
}

void TestHost::ResetCache()
{
    Cache.Clear();
}

void TestHost::LogFatal(std::string_view text)
{
    core::LogFatal(text);
}
void TestHost::LogError(std::string_view text)
{
    core::LogError(text);
}
void TestHost::LogWarn(std::string_view text)
{
    core::LogWarn(text);
}
void TestHost::LogInfo(std::string_view text)
{
    core::LogInfo(text);
}
void TestHost::LogDebug(std::string_view text)
{
    core::LogDebug(text);
}
void TestHost::LogTrace(std::string_view text)
{
    core::LogTrace(text);
}
void TestHost::LogSecond(std::string_view text)
{
    core::LogInfo(text);
}

} // namespace testsupport
