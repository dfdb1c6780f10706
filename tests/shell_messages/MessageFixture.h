// The message windows' models over a tenant server on loopback: the host's callers point at it,
// the board holds the messages a test adds, and the prompt is scripted.
#pragma once

#include "params/session/OrgServiceFactory.h"
#include "services/rpc/TenantFixture.h"
#include "shell/messages/MessageReaderModel.h"
#include "support/ScriptedPrompt.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace shell::messages::testing {

// The tests' expected texts hang on this moment: a message of 08:05 the same day shows its time,
// one of 4 March 2026 shows "03月04日", and one of 17 December 2025 shows "25-12-17". Moving it
// means working those out again.
inline constexpr const char *kNow = "2026-12-17 09:30:00";

// The inherited host, center and server exist before this constructor runs, so the members below
// can be built on them. GoogleTest makes a new fixture for each test, so messages, caches and
// scripted prompts don't carry over.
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
            // A path that is already set is kept; only an empty one gets the default.
            if (s.Path.empty())
                s.Path = "/corvid-pos/JSON-RPC";
        });
    }

    using THostServices = shell::THostServices;

    //! A message to user 5 (and the further recipients) from `sender`, sent at `sentMs`.
    void AddMessage(const std::string &id, const std::string &subject, const std::string &content,
                    int recipients = 1, long long sentMs = 1781660000000, int sender = 7)
    {
        // An explicit array, so that zero recipients give an empty list and not a JSON null.
        nlohmann::json copies = nlohmann::json::array();
        // Recipients count up from user 5: three of them give users 5, 6 and 7 with detail numbers
        // 1, 2 and 3. The third is then also the default sender, so pass another sender where that
        // matters.
        for (int i = 0; i < recipients; ++i)
            copies.push_back({{"messageBoardId", id},
                              {"messageBoardDetailNum", i + 1},
                              {"appUserNum", 5 + i},
                              {"messageCategory", "NORMAL"},
                              {"messageReceiver", "用户" + std::to_string(i + 1)}});
        // A braced list of pairs that start with a string becomes a JSON object, so this is an
        // array holding one object, with the copies nested under "messageBoardDetails" and "list".
        server.Tenant(services::rpc::testing::kBook)
            .AddRecords("messageBoards",
                        nlohmann::json::array({{{"messageBoardId", id},
                                                {"appUserNum", sender},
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
        // Set on each call on the shared member; whatever else a test puts into that user stays.
        user.AppUserNum = 5;
        return user;
    }

    // The environment points at the fixture's own remote and prompt and shares its clock, so it
    // must not outlive the fixture. The window callbacks are left for a test to set on its own
    // copy.
    TMessageWindowsEnv Env()
    {
        TMessageWindowsEnv env;
        env.Remote = &remote;
        env.Prompt = &prompt;
        env.Clock = clock;
        return env;
    }

    //! Branches 12 to 15 and 99 in two regions, query groups, and five active users.
    void FillOrganisation()
    {
        auto branches = std::make_unique<model::TBranchArray>();
        // Region 0 matches neither region below, so the head office 99 belongs to no group.
        for (const auto &[num, name, region] : std::vector<std::tuple<int, std::string, int>>{
                 {12, "十二店", 1}, {13, "十三店", 1}, {14, "十四店", 2}, {15, "十五店", 2}, {99, "总部", 0}}) {
            model::TBranch *b = branches->Add();
            b->BookCode = services::rpc::testing::kBook;
            b->BranchNum = num;
            b->BranchName = name;
            b->BranchActived = true;
            b->BranchRegionNum = region;
        }
        auto regions = std::make_unique<model::TBranchRegionArray>();
        for (const auto &[num, name] : std::vector<std::pair<int, std::string>>{{1, "华东"}, {2, "华南"}}) {
            model::TBranchRegion *r = regions->Add();
            r->BranchRegionNum = num;
            r->BranchRegionName = name;
        }
        // Branch 12 queries branch 14's data; branch 15 is the query parent of 12.
        auto groups = std::make_unique<model::TBranchGroupArray>();
        // Each pair is the owning branch, then the branch it may query. Branch 13 is in no pair,
        // which is why the picker on till 12 leaves it out.
        for (const auto &[owner, detail] : std::vector<std::pair<int, int>>{{12, 14}, {15, 12}}) {
            model::TBranchGroup *g = groups->Add();
            g->SystemBookCode = services::rpc::testing::kBook;
            g->BranchNum = owner;
            g->DetailBranchNum = detail;
            g->BranchGroupType = "查询分组";
        }
        auto users = std::make_unique<model::TAppUserArray>();
        for (const auto &[num, code, name, branch] : std::vector<std::tuple<int, std::string, std::string, int>>{
                 {1, "A01", "张三", 12}, {2, "A02", "李四", 12}, {3, "B01", "王五", 13}, {4, "C01", "赵六", 14},
                 {5, "H01", "总部甲", 99}}) {
            model::TAppUser *u = users->Add();
            u->AppUserNum = num;
            u->AppUserCode = code;
            u->AppUserName = name;
            u->BranchNum = branch;
            // The array owns each user and the user takes over its state, so every user needs a
            // state object of its own.
            auto state = std::make_unique<model::TState>();
            state->Code = 1;
            u->SetAppUserState(std::move(state));
        }
        // The arrays are moved into the cache and the local pointers are null afterwards; finish
        // filling them before this point.
        services::ICacheContext &cache = host->CacheContext();
        cache.AddCache(params::cachekey::Branch, std::move(branches), -1, -1);
        cache.AddCache(params::cachekey::BranchRegion, std::move(regions), -1, -1);
        cache.AddCache(params::cachekey::BranchGroup, std::move(groups), -1, -1);
        cache.AddCache(params::cachekey::AppUser, std::move(users), -1, -1);
    }

    // Each call replaces the lists of the call before, so a reference from an earlier call
    // dangles. Finish with one picker before asking for lists for another till.
    params::TCachedLists &Lists(int tillBranch)
    {
        lists = std::make_unique<params::TCachedLists>(host->CacheContext(), factory, prompt, services::rpc::testing::kBook, tillBranch);
        return *lists;
    }

    // Counts from the start of the test, not since the last check, so expected numbers add up.
    std::size_t Calls(const std::string &method) const { return server.JournalOf(method).size(); }

    // Must stay declared before the remote, which is built from it: members are initialised in
    // declaration order.
    std::shared_ptr<core::FixedClock> clock;
    TMessageRemote remote;
    testsupport::ScriptedPrompt prompt;
    model::TAppUser user;
    params::TLocalFirstOrgFactory factory;
    // Declared last, so destroyed first, while the factory and prompt it was built with still
    // exist.
    std::unique_ptr<params::TCachedLists> lists;
};

} // namespace shell::messages::testing
