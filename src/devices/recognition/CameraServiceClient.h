// The client of the local camera service ("第四范式"), a separate program on the same machine
// that answers GET /api/call: a recognition of what lies on the scale, and the feedback of what
// was sold. Host and port come from TillSettings.ini ("TillAiServiceHost", "TillAiServicePort";
// 127.0.0.1 and 18800 by default). Every "?" is removed from a reply before it is read. Every
// query value is URL-encoded, so a value from a reply cannot add a parameter.
#pragma once

#include "services/json/ai/AiServiceJson.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace devices::recognition {

inline constexpr const char *kAiServiceHostKey = "TillAiServiceHost";
inline constexpr const char *kAiServicePortKey = "TillAiServicePort";

struct TCameraServiceSettings
{
    std::string Host = "127.0.0.1";
    int Port = 18800;
    long ConnectTimeoutMs = 3000;
    long TotalTimeoutMs = 8000;

    //! The settings file in the program folder; a missing or bad value keeps the default.
    static TCameraServiceSettings FromProgramDir(const std::filesystem::path &programDir);
};

//! What a feedback reports, in the order the request carries them.
struct TDataBackRequest
{
    std::int32_t ShopCode = 0;
    std::string SessionId;
    std::string OriginGoodsIds;
    std::string SettleId;
    std::string SettleName; //!< UTF-8
    std::string SettleType;
    std::string DisplayId;
    std::string DisplayName; //!< UTF-8
    std::string DisplayType;
};

//! A request's reply text, or (Ok false) the failure's text.
struct TCameraAnswer
{
    bool Ok = false;
    std::string Text;
};

class TCameraServiceClient
{
public:
    explicit TCameraServiceClient(TCameraServiceSettings settings);

    //! The recognition's answer; null when the request failed or the reply is not JSON.
    std::unique_ptr<services::json::TAIGroodResponseJson>
    ShootAndRecognition(const std::string &sessionId) const;
    //! The recognition's reply text with every "?" removed, or why the request got none.
    TCameraAnswer Shoot(const std::string &sessionId) const;
    //! The feedback's reply text with every "?" removed; nothing when the request failed.
    std::optional<std::string> DataBack(const TDataBackRequest &request) const;

    //! The query after "/api/call?".
    static std::string ShootQuery(const std::string &sessionId);
    static std::string DataBackQuery(const TDataBackRequest &request);
    //! Letters, digits and *@._-$!'() stay, a blank becomes "+", every other byte "%xx" with
    //! lower-case hexadecimal digits.
    static std::string EncodeQueryValue(std::string_view value);

    const TCameraServiceSettings &Settings() const { return m_settings; }

private:
    std::optional<std::string> Get(const std::string &query, bool jsonHeader) const;
    TCameraAnswer Request(const std::string &query, bool jsonHeader) const;

    TCameraServiceSettings m_settings;
};

} // namespace devices::recognition
