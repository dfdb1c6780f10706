// A till for the settings screen: a temporary program folder with hand-written GBK settings
// files (or none), the real Config.xml, PosConfig.xml and ICCardConfig.xml objects, a session of
// book "4020" at branch 5 with users whose rights come from their roles, the recording spooler
// with fixed queues, a scripted prompt and a file writer that can be made to fail at one file.
#pragma once

#include "TillFixture.h"
#include "config/Config.h"
#include "config/ICCardConfig.h"
#include "config/PosConfig.h"
#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "core/Gbk.h"
#include "model/runtime/CloneOf.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/layout/TouchLayout.h"
#include "params/session/Privileges.h"
#include "platform/printing/RecordingSpooler.h"
#include "settings/TouchSetupModel.h"
#include "settings/TouchSetupSave.h"
#include "settings/layout/LayoutPages.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace settings::testing {

using params::testing::LevelLog;
using params::testing::TillSources;

//! A user whose one role grants the query right on each of the resources named.
inline std::unique_ptr<model::TAppUser> UserWithRights(const std::string &code,
                                                       const std::vector<std::string> &resources)
{
    auto user = std::make_unique<model::TAppUser>();
    user->AppUserNum = 7;
    user->AppUserCode = code;
    auto roles = std::make_unique<model::TSystemRoleArray>();
    model::TSystemRole *role = roles->Add();
    role->SystemRoleCategory = "POS角色";
    auto rows = std::make_unique<model::TRolePrivilegeNewArray>();
    for (const std::string &resource : resources) {
        model::TRolePrivilegeNew *row = rows->Add();
        row->PrivilegeResourceName = resource;
        row->RoleQuery = true;
    }
    // Every user carries one row, so that no copy with roles is looked for.
    model::TRolePrivilegeNew *other = rows->Add();
    other->PrivilegeResourceName = "前台销售";
    other->RoleQuery = true;
    role->SetRolePrivilegeNews(std::move(rows));
    user->SetSystemRoleList(std::move(roles));
    return user;
}

inline std::string Gbk(const std::string &utf8)
{
    return core::Utf8ToGbk(utf8);
}

//! The index of an entry of a list; a failure when the list has none of that text.
inline int EntryOf(const TSetupControls &c, const char *name, const std::string &text)
{
    const auto &entries = c.At(name).Entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == text)
            return static_cast<int>(i);
    ADD_FAILURE() << text << " is not an entry of " << name;
    return -1;
}

//! The user picks the entry of that text.
inline void Pick(TTouchSetupModel &m, const char *name, const std::string &text)
{
    m.UserSelect(name, EntryOf(m.Controls(), name, text));
}

class SetupTest : public ::testing::Test
{
protected:
    SetupTest()
    {
        state.Book = "4020";
        state.Branch = 5;
        prompt.SetRequireAllAnswered(true);
        lists = std::make_unique<params::TCachedLists>(host, org, prompt, "4020", 5);
        state.Lists = lists.get();
        rights = std::make_unique<params::TPrivileges>(*lists, nullptr, false);
        state.Rights = rights.get();
        LogIn(UserWithRights("u1", {"前台系统设置"}));
        host.AddCache(params::cachekey::PosPaymentTypeParams,
                      std::make_unique<model::TPosPaymentTypeParamArray>(), -1, -1);
        UseDevices();
        // The till's and the head office's layouts as the start-up caches them.
        PutLayout(params::cachekey::TouchFormStyle, *ShippedLayout());
        PutLayout(params::cachekey::CenterTouchFormStyle, model::TTouchFormStyle());
    }
    ~SetupTest() override { config::SetDeviceSettingsContext(nullptr); }

    void LogIn(std::unique_ptr<model::TAppUser> user)
    {
        host.RemoveCache("ActiveAppUser");
        auto users = std::make_unique<model::TAppUserArray>();
        users->Add(std::move(user));
        host.AddCache("ActiveAppUser", std::move(users), -1, -1);
    }
    //! The default layout with the nine order buttons the sale screen can show.
    static std::unique_ptr<model::TTouchFormStyle> ShippedLayout()
    {
        auto layout = params::NewDefaultTouchFormStyle(1024, "零食", false);
        auto buttons = layout::NewDefaultOrderButtonList();
        buttons->Delete(buttons->Count() - 1);
        layout->SetDetailActionSequenceList(std::move(buttons));
        return layout;
    }
    //! Removes chosen order buttons from the end until `keep` are left.
    static void KeepOrderButtons(TTouchSetupModel &m, std::size_t keep)
    {
        using layout::TGridId;
        while (static_cast<std::size_t>(m.Layout().GridToActionList(TGridId::DetailAction)->Count()) > keep) {
            m.Layout().SetCurrent(TGridId::DetailAction,
                                  static_cast<int>(m.Layout().Grid(TGridId::DetailAction).Rows.size()) - 1);
            m.UserClick("btnDetailUp");
        }
    }
    //! A layout in the cache under the key (replacing one there).
    void PutLayout(const char *key, const model::TTouchFormStyle &layout)
    {
        host.RemoveCache(key);
        auto list = std::make_unique<model::TTouchFormStyleArray>();
        list->Add(model::CloneOf(layout));
        host.AddCache(key, std::move(list), -1, -1);
    }
    //! The device settings of the program folder for the session's book.
    void UseDevices()
    {
        auto ctx = std::make_shared<config::TDeviceSettingsContext>();
        ctx->ProgramDir = dir.Path();
        ctx->BookCode = state.Book;
        ctx->TenantLists = tenants;
        device = ctx;
        config::SetDeviceSettingsContext(device);
    }
    void SetBook(const std::string &book)
    {
        state.Book = book;
        UseDevices();
    }

    void WriteGbk(const std::string &name, const std::string &utf8)
    {
        core::WriteFileAtomically(dir / name, Gbk(utf8));
    }
    void WritePosConfig(const std::string &body)
    {
        WriteGbk("PosConfig.xml",
                 "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<PosConfig>" + body + "</PosConfig>");
    }
    //! A Config.xml with the server section the file needs and the given sections.
    void WriteConfig(const std::string &body)
    {
        WriteGbk("Config.xml",
                 "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<Config>"
                 "<ClientBizServer TargetUrl=\"http://10.0.0.5:8099/Bin\" SynchIP=\"10.0.0.6:9090\"/>"
                     + body + "</Config>");
    }
    //! PosConfig.xml as the device settings write it, after `edit`.
    void StorePosConfig(const std::function<void(config::TRetailPosConfig &)> &edit)
    {
        config::TRetailPosConfig pos(device);
        edit(pos);
        pos.SaveToFile(dir / "PosConfig.xml");
    }
    //! Config.xml (the hand-written one when present), after `edit`.
    void StoreConfig(const std::function<void(config::TConfig &)> &edit)
    {
        auto cfg = config::TConfig::Create(dir / "Config.xml");
        edit(*cfg);
        cfg->Save();
        running.reset();
    }
    std::string Bytes(const std::string &name) const
    {
        return core::ReadWholeFile(dir / name).value_or("<missing>");
    }

    //! The running configuration as the start-up loads it (none when there is no file).
    void LoadRunning()
    {
        if (std::filesystem::exists(dir / "Config.xml"))
            running = config::TConfig::Create(dir / "Config.xml");
        else
            running = std::make_shared<const config::TConfig>(dir / "Config.xml");
    }

    TTouchSetupEnvironment Environment()
    {
        TTouchSetupEnvironment env;
        env.Prompt = &prompt;
        env.Session = &state;
        env.Device = device;
        env.RunningConfig = [this] { return running; };
        env.Spooler = &spooler;
        env.FetchLibrary = [this](const std::string &file, const std::string &path, std::string &error) {
            fetches.push_back(path);
            const auto listed = listedLibraries.find(file);
            if (listed == listedLibraries.end()) {
                error = file + "未找到可信的校验值，已拒绝";
                return false;
            }
            core::WriteFileAtomically(dir / file, listed->second);
            return true;
        };
        env.Repair.RepairToolsFound = [this] { return repairToolsFound; };
        if (extendEnvironment)
            extendEnvironment(env);
        env.FileVersion = [this](const std::filesystem::path &file) {
            const auto it = versions.find(file.filename().string());
            return it == versions.end() ? std::string("0.0.0.0") : it->second;
        };
        return env;
    }
    //! The screen as the entry makes it: created (lists and loading).
    std::unique_ptr<TTouchSetupModel> Open()
    {
        if (!running)
            LoadRunning();
        // A save drops the cached layout: the next reading finds the one it stored.
        if (!host.GetCache(params::cachekey::TouchFormStyle))
            PutLayout(params::cachekey::TouchFormStyle,
                      storedLayouts.empty() ? *ShippedLayout() : *storedLayouts.back().second);
        auto model = std::make_unique<TTouchSetupModel>(Environment());
        model->Create();
        return model;
    }
    TTouchSetupSaveEnvironment SaveEnvironment()
    {
        TTouchSetupSaveEnvironment env;
        env.SwapRunningConfig = [this](std::shared_ptr<const config::TConfig> config) {
            running = std::move(config);
            ++swaps;
        };
        env.DropCardReader = [this] { ++readersDropped; };
        env.StoreLayout = [this](const std::string &book, int branch, const model::TTouchFormStyle &layout) {
            storedLayouts.push_back({book + "/" + std::to_string(branch), model::CloneOf(layout)});
        };
        env.BeforeWrite = [this](const std::filesystem::path &file) {
            if (file.filename() == failAt)
                throw core::EInOutError("Cannot create file \"" + file.string() + "\". No space left on device");
        };
        return env;
    }
    //! Saves, expecting the success message.
    TSaveOutcome SaveOk(TTouchSetupModel &model)
    {
        prompt.Expect(testsupport::PromptKind::Message, "配置文件保存成功。");
        return SaveTouchSetup(model, SaveEnvironment());
    }
    //! Saves, expecting the refusal text.
    TSaveOutcome SaveRefused(TTouchSetupModel &model, const std::string &text)
    {
        prompt.Expect(testsupport::PromptKind::Message, text);
        return SaveTouchSetup(model, SaveEnvironment());
    }

    testsupport::TempDir dir;
    testsupport::TestHost host;
    LevelLog log;
    TillSources sources;
    config::TTenantLists tenants;
    params::testing::FakeOrgFactory org;
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<params::TCachedLists> lists;
    std::unique_ptr<params::TPrivileges> rights;
    params::TSessionState state{host, log, sources, tenants};
    params::TScopedSession scoped{state};
    std::shared_ptr<const config::TDeviceSettingsContext> device;
    std::shared_ptr<const config::TConfig> running;
    platform::RecordingSpooler spooler{{"Receipt-58", "Kitchen"}};
    std::map<std::string, std::string> versions;
    //! The libraries the downloads manifest lists, by file name, with their bytes; the paths
    //! fetched.
    std::map<std::string, std::string> listedLibraries;
    std::vector<std::string> fetches;
    std::string failAt;
    //! The database server's repair tools are installed.
    bool repairToolsFound = false;
    //! A suite's additions to the screen's environment (its devices).
    std::function<void(TTouchSetupEnvironment &)> extendEnvironment;
    int swaps = 0;
    int readersDropped = 0;
    //! The layouts the saves stored, with "book/branch".
    std::vector<std::pair<std::string, std::unique_ptr<model::TTouchFormStyle>>> storedLayouts;
};

} // namespace settings::testing
