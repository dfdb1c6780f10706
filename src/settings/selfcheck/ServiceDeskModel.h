// The settings self-check: the server endpoints of the till's own files (Config.xml and
// AutoUpdateClient.ini, read afresh for every check) against the server set the tenant's proxy
// publishes, one passed or failed group per endpoint, with the expected and the found value of
// every failure. Nothing is written and nothing is repaired.
#pragma once

#include "services/json/proxy/SystemBookProxy.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace settings::selfcheck {

using TServerAliases = std::vector<std::pair<std::string, std::string>>;

struct TServiceDeskEnvironment
{
    //! The tenant's server set (GetSystemBookProxy with the till's book code); null: none.
    std::function<std::unique_ptr<services::json::TSystemBookProxy>()> ReadServerSet;
    //! Where Config.xml and AutoUpdateClient.ini lie.
    std::filesystem::path ProgramDir;
    //! Business-server addresses that name the same server.
    TServerAliases ServerAliases;
};

//! True when the two are equal as they stand, or when, lower-cased, they are the two members
//! of one alias pair (in either order).
bool IsSameServerAddress(const std::string &a, const std::string &b, const TServerAliases &aliases);

class TServiceDeskModel
{
public:
    explicit TServiceDeskModel(TServiceDeskEnvironment environment);

    //! "开始检测(F2)": the lines of one check, from the start.
    const std::vector<std::string> &Check();
    //! "执行修复(F5)": does nothing.
    void Repair() {}
    const std::vector<std::string> &Lines() const { return m_lines; }
    //! The lines as the text area shows them.
    std::string Text() const;

private:
    TServiceDeskEnvironment m_env;
    std::vector<std::string> m_lines;
};

} // namespace settings::selfcheck
