// The application cache as services see it: ICacheContext over one named cache of record lists.
// The shell's application context and the tests' host both hand this out, so the cache behaves
// the same in the till and in the tests.
#pragma once

#include "services/context/HostContext.h"

#include <functional>
#include <string>

namespace services {

class TNamedCacheContext : public ICacheContext
{
public:
    using TCache = core::TTkCacheT<model::TROArray>;

    //! Works on `cache`, which must outlive this object. `afterReset` runs once ResetCache has
    //! emptied the cache, to put back what a reset keeps (the shell: the logged-in user and the
    //! active shift); null puts nothing back.
    explicit TNamedCacheContext(TCache &cache, std::function<void()> afterReset = {});

    //! The name of a two-part entry: the two parts joined by "|".
    static std::string PairName(const std::string &name1, const std::string &name2);

    void AddCache(const std::string &name,
                  std::unique_ptr<model::TROArray> list,
                  int hitLimit,
                  int lifeMinutes) override;
    void AddCache2(const std::string &name1,
                   const std::string &name2,
                   std::unique_ptr<model::TROArray> list,
                   int hitLimit,
                   int lifeMinutes) override;
    std::shared_ptr<TCacheEntry> GetCache(const std::string &name) override;
    std::shared_ptr<TCacheEntry> GetCache2(const std::string &name1,
                                           const std::string &name2) override;
    void RemoveCache(const std::string &name) override;
    void RemoveCache2(const std::string &name1, const std::string &name2) override;
    void ResetCache() override;

private:
    TCache &m_cache;
    std::function<void()> m_afterReset;
};

//! ILogContext over the program's log; the second logger is "Logger2".
class TCoreLogContext : public ILogContext
{
public:
    void LogFatal(std::string_view text) override;
    void LogError(std::string_view text) override;
    void LogWarn(std::string_view text) override;
    void LogInfo(std::string_view text) override;
    void LogDebug(std::string_view text) override;
    void LogTrace(std::string_view text) override;
    void LogSecond(std::string_view text) override;
};

} // namespace services
