#include "devices/recognition/CameraServiceClient.h"

#include "devices/recognition/RecognitionHttp.h"
#include "platform/SettingsFile.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace devices::recognition {

TCameraServiceSettings TCameraServiceSettings::FromProgramDir(const std::filesystem::path &programDir)
{
    TCameraServiceSettings settings;
    const auto file = platform::SettingsFile::InProgramDir(programDir);
    if (const auto host = file.Read(kAiServiceHostKey); host && !host->empty())
        settings.Host = *host;
    if (const auto port = file.Read(kAiServicePortKey); port && !port->empty()) {
        int value = 0;
        const auto [end, ec] = std::from_chars(port->data(), port->data() + port->size(), value);
        if (ec == std::errc() && end == port->data() + port->size() && value > 0 && value < 65536)
            settings.Port = value;
    }
    return settings;
}

TCameraServiceClient::TCameraServiceClient(TCameraServiceSettings settings)
    : m_settings(std::move(settings))
{
}

std::string TCameraServiceClient::EncodeQueryValue(std::string_view value)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(value.size() * 3);
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || (byte != 0 && std::strchr("*@._-$!'()", c))) {
            out += c;
        } else if (byte == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string TCameraServiceClient::ShootQuery(const std::string &sessionId)
{
    return "className=CameraAiService&methodName=ShootAndRecognition&sessionId=" +
           EncodeQueryValue(sessionId);
}

std::string TCameraServiceClient::DataBackQuery(const TDataBackRequest &r)
{
    return "className=CameraAiService&methodName=DataBack&sessionId=" +
           EncodeQueryValue(r.SessionId) + "&shopCode=" + std::to_string(r.ShopCode) +
           "&originGoodsIds=" + EncodeQueryValue(r.OriginGoodsIds) +
           "&displayType=" + EncodeQueryValue(r.DisplayType) +
           "&displayId=" + EncodeQueryValue(r.DisplayId) +
           "&displayName=" + EncodeQueryValue(r.DisplayName) +
           "&settleType=" + EncodeQueryValue(r.SettleType) +
           "&settleId=" + EncodeQueryValue(r.SettleId) +
           "&settleName=" + EncodeQueryValue(r.SettleName);
}

std::optional<std::string> TCameraServiceClient::Get(const std::string &query, bool jsonHeader) const
{
    TCameraAnswer answer = Request(query, jsonHeader);
    if (!answer.Ok)
        return std::nullopt;
    return std::move(answer.Text);
}

TCameraAnswer TCameraServiceClient::Request(const std::string &query, bool jsonHeader) const
{
    TRecognitionGet request;
    request.Url = "http://" + m_settings.Host + ":" + std::to_string(m_settings.Port) +
                  "/api/call?" + query;
    if (jsonHeader)
        request.Headers.push_back("Content-Type: application/json");
    request.ConnectTimeoutMs = m_settings.ConnectTimeoutMs;
    request.TotalTimeoutMs = m_settings.TotalTimeoutMs;
    TRecognitionGetReply reply = RecognitionHttpGet(request);
    if (!reply.Ok)
        return {false, std::move(reply.Error)};
    std::erase(reply.Body, '?');
    return {true, std::move(reply.Body)};
}

std::unique_ptr<services::json::TAIGroodResponseJson>
TCameraServiceClient::ShootAndRecognition(const std::string &sessionId) const
{
    const TCameraAnswer reply = Shoot(sessionId);
    if (!reply.Ok)
        return nullptr;
    return services::json::TAIGroodResponseJson::FromJsonText(reply.Text);
}

TCameraAnswer TCameraServiceClient::Shoot(const std::string &sessionId) const
{
    return Request(ShootQuery(sessionId), false);
}

std::optional<std::string> TCameraServiceClient::DataBack(const TDataBackRequest &request) const
{
    return Get(DataBackQuery(request), true);
}

} // namespace devices::recognition
