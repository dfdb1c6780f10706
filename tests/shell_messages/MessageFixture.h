// The message windows' models over a tenant server on loopback: the host's callers point at it,
// the board holds the messages a test adds, and the prompt is scripted.
#pragma once

#include "services/rpc/TenantFixture.h"
#include "shell/messages/MessageReaderModel.h"
#include "support/ScriptedPrompt.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace shell::messages::testing {

inline constexpr const char *kNow = "2026-12-17 09:30:00";

class MessageFixture : public services::rpc::testing::TenantFixture
{
protected:
    MessageFixture()
        : clock(std::make_shared<core::FixedClock>(kNow))
        , remote(*host, services::rpc::testing::kBook, clock)
    {
        Caller(THostServices::Caller::Center).Update([&](services::TJsonCallerSettings &s) {
            s.Host = "127.0.0.1";
            s.Port = center.Port();
            s.GzipRequest = false;
            if (s.Path.empty())
                s.Path = "/corvid-pos/JSON-RPC";
        });
    }

    using THostServices = shell::THostServices;

    //! A message to user 5 (and the further recipients) from user 7, sent at `sentMs`.
    void AddMessage(const std::string &id, const std::string &subject, const std::string &content,
                    int recipients = 1, long long sentMs = 1781660000000)
    {
        nlohmann::json copies = nlohmann::json::array();
        for (int i = 0; i < recipients; ++i)
            copies.push_back({{"messageBoardId", id},
                              {"messageBoardDetailNum", i + 1},
                              {"appUserNum", 5 + i},
                              {"messageCategory", "NORMAL"},
                              {"messageReceiver", "用户" + std::to_string(i + 1)}});
        server.Tenant(services::rpc::testing::kBook)
            .AddRecords("messageBoards",
                        nlohmann::json::array({{{"messageBoardId", id},
                                                {"appUserNum", 7},
                                                {"messageBoardSender", "店长"},
                                                {"messageBoardSubject", subject},
                                                {"messageBoardContent", content},
                                                {"messageBoardCreateTime", {{"time", sentMs}}},
                                                {"messageBoardDetails", {{"list", copies}}}}}));
    }

    void AddAttachment(const std::string &id, const std::string &messageId, const std::string &name,
                       const std::string &suffix, const std::string &base64)
    {
        server.Tenant(services::rpc::testing::kBook)
            .AddRecords("messageAttachments",
                        nlohmann::json::array({{{"messageAttachmentId", id},
                                                {"messageBoardId", messageId},
                                                {"messageAttachmentName", name},
                                                {"messageAttachmentSuffix", suffix},
                                                {"messageAttachmentContextStr", base64}}}));
    }

    //! The logged-in user, number 5.
    const model::TAppUser &User()
    {
        user.AppUserNum = 5;
        return user;
    }

    TMessageWindowsEnv Env()
    {
        TMessageWindowsEnv env;
        env.Remote = &remote;
        env.Prompt = &prompt;
        env.Clock = clock;
        return env;
    }

    std::size_t Calls(const std::string &method) const { return server.JournalOf(method).size(); }

    std::shared_ptr<core::FixedClock> clock;
    TMessageRemote remote;
    testsupport::ScriptedPrompt prompt;
    model::TAppUser user;
};

} // namespace shell::messages::testing
