// The face-recognition access terminal at the login over a simulated terminal library: the
// settings dialog with its save and library load, and the employee upload with its counts,
// error lines and summary, the photos in a temporary program folder.
#include "LoginFixture.h"

#include "config/PosConfig.h"
#include "core/AtomicFile.h"
#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "devices/voice_access/AccessTerminal.h"
#include "shell/users/face/FaceTerminalModels.h"
#include "shell/wiring/VoiceWiring.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace shell::logintest {
namespace {

using devices::VendorArg;
using devices::VendorBufferArg;

//! Writes `reply` into the call's answer buffer, as the library does.
std::int64_t FaceReply(const std::vector<VendorArg> &args, const std::string &reply)
{
    // The library's answer buffer is taken to be the last argument; `std::get` throws if another
    // kind of argument stands there.
    auto &buffer = std::get<VendorBufferArg>(args.back()).Buffer.get();
    // Leaves one byte of the buffer free, so a 16-byte buffer takes at most 15 bytes of the reply.
    // The buffer must have at least one byte.
    buffer.WriteText(reply.substr(0, buffer.Size() - 1));
    // The value of a call that answered; the cases without an answer return 0 and leave the buffer
    // alone.
    return 1;
}

// Opened in binary mode so that two reads can be compared byte for byte; a file that cannot be
// opened reads as an empty text.
std::string FileBytes(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Puts a real terminal object on a simulated library: the library registry looks in a temporary
// program folder, the backend registered under the library's file name takes the calls, and the
// script supplies the answers. Tests reach the dialogs and the upload through Env, change the
// fixture's flags to provoke failures, and read the library's recorded calls afterwards.
class FaceTerminalTest : public LoginModelTest
{
protected:
    void SetUp() override
    {
        LoginModelTest::SetUp();
        program = dir.Path() / "program";
        std::filesystem::create_directories(program);
        auto ctx = std::make_shared<config::TDeviceSettingsContext>();
        ctx->ProgramDir = program;
        ctx->BookCode = "1001";
        // Must come before SaveFace: the settings are stored as PosConfig.xml in the program
        // folder named by this context.
        config::SetDeviceSettingsContext(ctx);
        SaveFace("http://10.0.0.5", "admin", "face-secret");
        // A placeholder under the library's name in the program folder; the calls themselves go to
        // the simulated backend registered under that same name on the next line.
        core::WriteFileAtomically(program / "AccessControl.dll", "MZ");
        backends.Use("AccessControl.dll", library);
        libraries = std::make_unique<devices::VendorLibraryRegistry>(program, backends, &prompt);
        terminal = std::make_unique<devices::voice::TAccessTerminal>(*libraries);
        // The flag lives outside the fixture and would carry over from one test to the next, so it
        // is cleared both here and in TearDown.
        SetFaceLibraryLoaded(false);
    }

    void TearDown() override
    {
        SetFaceLibraryLoaded(false);
        // The context is shared by the whole process and points into this test's folder, so it is
        // dropped before the base takes its own set-up down.
        config::SetDeviceSettingsContext(nullptr);
        LoginModelTest::TearDown();
    }

    void SaveFace(const std::string &url, const std::string &user, const std::string &pass)
    {
        // Starts from a copy of the settings in force, so everything except the three face values
        // is saved back unchanged.
        config::TRetailPosConfig changed = *config::GetRetailPosConfig();
        changed.FaceParam.FaceUrl = url;
        changed.FaceParam.FaceUser = user;
        changed.FaceParam.FacePass = pass;
        changed.SaveAndReload();
    }

    // Holds plain pointers to the terminal and the prompt and captures the fixture, so neither it
    // nor its copies may be used after them.
    TFaceEnvironment Env(devices::voice::IAccessTerminal &using_)
    {
        TFaceEnvironment env;
        env.Terminal = &using_;
        env.Prompt = &prompt;
        env.Clock = clock;
        env.ProgramDir = program;
        // Asked at each call and not copied here, so an environment built earlier sees settings
        // saved later; the empty address at the end of the down-key test relies on it.
        env.Settings = [] { return config::GetRetailPosConfig(); };
        env.SaveAndReload = [this](const config::TRetailPosConfig &s) {
            // Throws before anything is written, which leaves both the file and the settings in
            // memory as they were.
            if (saveFails)
                throw core::EInOutError("磁盘已满");
            s.SaveAndReload();
        };
        env.IsOnline = [this] { return online; };
        // Comes from the seeded users of branch 7 in the local database; the upload table passes
        // its own texts instead.
        env.UsersText = [] {
            return localdb::NewLocalService<services::IAppUserService>()->FindAllAppUserNums("1001", 7);
        };
        return env;
    }

    // The upload finds a photo by the user number in its file name, as in 21.jpg for user 21. The
    // bytes are a dummy, since the simulated library does not look at the picture.
    void Photo(const std::string &name)
    {
        std::filesystem::create_directories(program / "appuserPhone");
        core::WriteFileAtomically(program / "appuserPhone" / name, "JPEG");
    }

    // Gives back the same name once per matching call, so its size is the useful part. The calls
    // add up over the whole test.
    std::vector<std::string> Entries(const std::string &entry) const
    {
        std::vector<std::string> out;
        for (const auto &call : library->Calls())
            if (call.entry == entry)
                out.push_back(call.entry);
        return out;
    }

    std::filesystem::path program;
    devices::DeviceBackendRegistry backends;
    std::shared_ptr<devices::SimulatedBackend> library = std::make_shared<devices::SimulatedBackend>();
    // Built on `library`, so it must stay declared after it.
    devices::voice::TAccessTerminalScript script{library};
    std::unique_ptr<devices::VendorLibraryRegistry> libraries;
    // Made from `*libraries` and declared after it, so it is destroyed first.
    std::unique_ptr<devices::voice::TAccessTerminal> terminal;
    bool saveFails = false;
    bool online = false;
};

TEST_F(FaceTerminalTest, SettingsSaveTrimmedKeepTheDialogOnFailureAndCancelWritesNothing)
{
    const std::string before = FileBytes(program / "PosConfig.xml");
    {
        SCOPED_TRACE("cancel");
        EXPECT_FALSE(ShowConfigDialog(Env(*terminal), [](TFaceConfigModel &m) {
            EXPECT_EQ(m.Url, "http://10.0.0.5");
            EXPECT_EQ(m.User, "admin");
            EXPECT_EQ(m.Pass, "face-secret");
            // An edit made before cancelling, so that the unchanged file proves the typed value
            // was dropped and not merely that nothing was typed.
            m.Url = "http://changed";
            m.Cancel();
            return false;
        }));
        EXPECT_EQ(FileBytes(program / "PosConfig.xml"), before);
    }
    {
        SCOPED_TRACE("a failing save");
        saveFails = true;
        // Used directly instead of through the dialog, so that `Result` can be read after the
        // failure: None is what keeps the window open.
        TFaceConfigModel model(Env(*terminal));
        model.Show();
        model.Url = "http://x";
        prompt.Expect(PromptKind::SystemBox, "配置文件保存异常[磁盘已满]").WithCaption("提示");
        model.Save();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(prompt.Shown().back().detail, "error");
        EXPECT_EQ(model.Result, LoginResult::None);
        EXPECT_EQ(config::GetRetailPosConfig()->FaceParam.FaceUrl, "http://10.0.0.5");
        // Back to working saves, or the next block would fail in the same way.
        saveFails = false;
    }
    {
        SCOPED_TRACE("a save");
        prompt.Expect(PromptKind::SystemBox, "配置文件保存成功！").WithCaption("提示");
        EXPECT_TRUE(ShowConfigDialog(Env(*terminal), [](TFaceConfigModel &m) {
            m.Url = " http://10.0.0.9 ";
            m.User = " op ";
            m.Pass = " p2 ";
            m.Save();
            return m.Result == LoginResult::Ok;
        }));
        EXPECT_TRUE(prompt.AllAnswered());
        const auto saved = config::GetRetailPosConfig();
        EXPECT_EQ(saved->FaceParam.FaceUrl, "http://10.0.0.9");
        EXPECT_EQ(saved->FaceParam.FaceUser, "op");
        EXPECT_EQ(saved->FaceParam.FacePass, "p2");
    }
    EXPECT_EQ(LogText().find("p2"), std::string::npos);
}

TEST_F(FaceTerminalTest, TheLibraryLoadInitialisesWithTheSavedValuesNotTheTypedOnes)
{
    {
        SCOPED_TRACE("the absent terminal: the failure is said and nothing is loaded");
        // With none registered, AccessTerminal() still hands out an object; its load fails, which
        // gives a message and not a null to handle.
        devices::voice::RegisterAccessTerminal(nullptr);
        TFaceConfigModel model(Env(devices::voice::AccessTerminal()));
        model.Show();
        prompt.Expect(PromptKind::Message, "加载人脸识别dll失败");
        model.Download();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_FALSE(FaceLibraryLoaded());
        EXPECT_NE(LogText().find("加载人脸识别dll失败"), std::string::npos);
    }
    TFaceConfigModel model(Env(*terminal));
    model.Show();
    // Typed but never saved, so the user and password that reach dev_init below tell the two
    // sources apart.
    model.User = "typed-user";
    model.Pass = "typed-pass";
    prompt.Expect(PromptKind::Message, "下载dll成功！");
    prompt.Expect(PromptKind::Message, "初始化dll成功！");
    model.Download();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(FaceLibraryLoaded());
    std::vector<devices::VendorCall> inits;
    // Picks out the initialisation, because the library records its other calls in the same list.
    for (const auto &call : library->Calls())
        if (call.entry == "dev_init")
            inits.push_back(call);
    // Stops here if the count is off, since the next lines index the first call.
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(std::get<std::string>(inits[0].args[0]), "admin");
    EXPECT_EQ(std::get<std::string>(inits[0].args[1]), "face-secret");
    EXPECT_NE(LogText().find("加载dll成功"), std::string::npos);
    // once loaded, only the download is reported
    prompt.Expect(PromptKind::Message, "下载dll成功！");
    model.Download();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(LogText().find("face-secret"), std::string::npos);
}

TEST_F(FaceTerminalTest, TheUploadCountsEachUserAndSummarisesAsTheTableSays)
{
    const std::string ok = R"({"statusCode":1,"statusString":"OK"})";
    struct Case
    {
        const char *name;
        const char *users;
        std::vector<std::string> photos;
        std::string record; // the record answer ("" none; "script": the script's)
        std::string image;  // the photo answer, likewise
        std::string summary;
    };
    // Items come in pairs of number and name, and a user without a photo is not counted at all. In
    // \"21;张三;22\" with only 22.jpg, user 21 is skipped and 22 has no name after it, so the number
    // serves as the name and the result is no success and one failure. A refusal without a reason
    // falls back to the account text. Two successes return an empty summary, while a single one is
    // still reported.
    const Case cases[] = {
        {"one success", "21;张三", {"21.jpg"}, "script", "script",
         "下发成功数量[1], 失败数量[0]\r\n\r\n"},
        {"two successes", "21;张三;22;李四", {"21.jpg", "22.png"}, "script", "script", ""},
        {"no photo of a user", "21;张三", {"99.jpg"}, "script", "script", "无有效员工！"},
        {"record refused with a reason", "21;张三", {"21.jpg"},
         R"({"statusCode":"4","statusString":"x"})", "script",
         "下发成功数量[0], 失败数量[1]\r\n\r\n用户[张三]下发失败,原因：x\r\n"},
        {"record refused without a reason", "21;张三", {"21.jpg"}, R"({"statusCode":"4"})", "script",
         "下发成功数量[0], 失败数量[1]\r\n\r\n用户[张三]下发失败,原因：账号和密码不合法！\r\n"},
        {"no record answer", "21;张三", {"21.jpg"}, "", "script",
         "下发成功数量[0], 失败数量[1]\r\n\r\n用户[张三]下发错误\r\n"},
        {"photo refused", "21;张三", {"21.jpg"}, "script",
         R"({"statusCode":"4","statusString":"Invalid Content"})",
         "下发成功数量[0], 失败数量[1]\r\n\r\n用户[张三]图片下发失败,原因：图片不符合要求！\r\n"},
        {"no photo answer", "21;张三", {"21.jpg"}, "script", "",
         "下发成功数量[0], 失败数量[1]\r\n\r\n用户[张三]图片下发错误\r\n"},
        {"an odd last item names itself", "21;张三;22", {"22.jpg"}, R"({"statusCode":"4"})",
         "script", "下发成功数量[0], 失败数量[1]\r\n\r\n用户[22]下发失败,原因：账号和密码不合法！\r\n"},
    };
    // The upload has to leave the process's working directory as it found it; each case compares
    // with this.
    const auto cwd = std::filesystem::current_path();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Photos left by the row before would make other users valid; removing a folder that is
        // not there does nothing.
        std::filesystem::remove_all(program / "appuserPhone");
        for (const std::string &p : c.photos)
            Photo(p);
        // Puts the scripted answers back, since a row's override would otherwise stay in force for
        // the next one. It must come before the overrides below. The recorded calls are kept,
        // which is why the deletions after the loop add up to one per row.
        devices::voice::TAccessTerminalScript fresh{library};
        if (c.record != "script")
            library->Respond("userInfo_record", [reply = c.record](const std::vector<VendorArg> &a) {
                // An empty reply means the call returns 0 and writes nothing. The reply is
                // captured by copy, so the handler left in the library does not depend on the row.
                return reply.empty() ? std::int64_t{0} : FaceReply(a, reply);
            });
        if (c.image != "script")
            library->Respond("faceDataRecord", [reply = c.image](const std::vector<VendorArg> &a) {
                return reply.empty() ? std::int64_t{0} : FaceReply(a, reply);
            });
        ASSERT_TRUE(terminal->LoadAccessControlLibrary());
        const int closesBefore = prompt.ProgressCloses();
        EXPECT_EQ(SyncFaceEmployees(Env(*terminal), c.users), c.summary);
        // Measured as a difference because the prompt counts over all rows; the progress window
        // closes exactly once also when nobody is valid or the terminal refuses.
        EXPECT_EQ(prompt.ProgressCloses(), closesBefore + 1);
        EXPECT_EQ(std::filesystem::current_path(), cwd);
    }
    // every user is removed from the terminal in one request, photos or not
    EXPECT_EQ(Entries("userInfo_delete").size(), std::size(cases));
    const auto log = LogText();
    // Both numbers stand in one request, from the rows that name 21 and 22; in the row with the
    // odd last item, 21 is listed although it has no photo.
    EXPECT_NE(log.find(R"(Star_User：{"UserInfoDelCond":{"EmployeeNoList":[{"employeeNo":"21"},{"employeeNo":"22"}]}})"),
              std::string::npos);
    EXPECT_NE(log.find("21 Input-User; "), std::string::npos);
    EXPECT_NE(log.find("21 Start-Image:"), std::string::npos);
    EXPECT_NE(prompt.Texts(PromptKind::Progress).size(), 0u);
}

TEST_F(FaceTerminalTest, TheDownKeyOfAFaceBranchDownloadsThenUploadsAndTellsTheResult)
{
    Exec("UPDATE branch SET enable_pos_face_rec = 1 WHERE branch_num = 7");
    // Of the seeded users only 1 and 6 get a photo, which is why exactly these two end up enrolled
    // below.
    Photo("1.jpg");
    Photo("6.jpg");
    online = true;
    int downloads = 0;
    TLoginEnvironment env = Environment();
    // The empty text stands for a download without an error; the counter shows how often the key
    // started one.
    env.SyncData = [&] {
        ++downloads;
        return std::string();
    };
    const TFaceEnvironment face = Env(*terminal);
    env.UploadFaceEmployees = [face](const std::function<void()> &download) {
        UploadFaceEmployees(face, download);
    };
    env.StartFaceTerminal = [face] { LoadFaceLibrary(*face.Terminal); };
    {
        SCOPED_TRACE("before the library is loaded");
        // Show is not called on this model, so the library is still unloaded. The download runs
        // all the same, and only the upload is turned down.
        TLoginModel login(env);
        prompt.Expect(PromptKind::Message, "配置错误，请重启程序！");
        login.DownKey();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(downloads, 1);
    }
    TLoginModel login(env);
    // Show runs StartFaceTerminal, which loads the library; the next press of the key can
    // therefore upload.
    login.Show();
    EXPECT_TRUE(FaceLibraryLoaded());
    // Two successful uploads give an empty summary, as in the table above, so the plain success
    // message is what appears.
    prompt.Expect(PromptKind::Message, "同步数据成功！");
    login.DownKey();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(downloads, 2);
    EXPECT_EQ(script.Enrolled(), (std::set<std::string>{"1", "6"}));
    {
        SCOPED_TRACE("without a terminal address nothing is sent");
        // `face` was copied long before this, yet it sees the empty address because its settings
        // are fetched at each use.
        SaveFace("", "admin", "face-secret");
        const auto calls = library->Calls().size();
        login.DownKey();
        EXPECT_EQ(library->Calls().size(), calls);
    }
}

} // namespace
} // namespace shell::logintest
