// The lock screen's till: the main window's till with the users the lock reads from the real
// embedded database (plain and keyed passwords, a user kept off the till, a cashier who may not
// sell, a second cashier), a simulated face terminal, a recording customer screen and the
// reminders' items and special prices filled by the test.
#pragma once

#include "MainFixture.h"

#include "config/PosConfig.h"
#include "core/AtomicFile.h"
#include "core/Codec.h"
#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "devices/voice_access/AccessTerminal.h"
#include "localdb/basedata/AppUserFBDao.h"
#include "model/items.h"
#include "model/promotions.h"
#include "platform/display/CustomerScreen.h"
#include "services/users.h"
#include "shell/lock/LockScreenModel.h"
#include "shell/wiring/LockScreenWiring.h"

#include <memory>
#include <string>
#include <vector>

namespace shell::maintest {

// Used twice for user 5: to encrypt the password and as the key stored in the same row. The two
// must match, or the unlock could not compare the typed "Pw9" with the stored text.
inline constexpr const char *kLockKey = "0123456789abcdef0123456789abcdef";

//! The pause notices it was told, in order.
class RecordingCustomerScreen final : public platform::display::TNoCustomerScreen
{
public:
    // Every call is kept, repeats included, because the pause test counts two equal notices in a
    // row.
    void CustomerScreenSetCashierActive(bool active) override { notices.push_back(active); }
    std::vector<bool> notices;
};

// Env() and Reminders() hand out callbacks that capture this fixture, so a model built from them
// must not outlive the test. Tests steer a lock through the fields below rather than through the
// callbacks.
class LockTest : public MainTest
{
protected:
    // The base comes first because the temporary folder, the session and the context used below
    // belong to it. Users are saved before LogIn(6), which reads its row back from the database.
    void SetUp() override
    {
        MainTest::SetUp();
        program = dir.Path() / "program";
        std::filesystem::create_directories(program);
        auto ctx = std::make_shared<config::TDeviceSettingsContext>();
        ctx->ProgramDir = program;
        ctx->BookCode = "1001";
        config::SetDeviceSettingsContext(ctx);
        // User 5 is the keyed case: the row holds the encrypted password and its key. User 6 has
        // an empty key and the plain text "Abc", so the same unlock code is driven through both
        // forms.
        AddUser(5, "hq", core::EncryptWithHexKey("Pw9", kLockKey), kLockKey, "", 0);
        AddUser(6, "c6", "Abc", "", "", 0);
        // Only the property text sets this user apart from user 6. It is what makes the face
        // unlock answer that a01 may not log in at the till.
        AddUser(2, "a01", "Abc", "", "<root><AppUserProperty FrontTILLUser=\"0\"/></root>", 0);
        // The last argument is the one difference from user 6: 2 here gives the refusal for c3,
        // while the users with 0 are not refused for it.
        AddUser(3, "c3", "Abc", "", "", 2);
        // Has the same rights as user 6, so a refusal of this face can only come from not being
        // the logged-in user.
        AddUser(9, "other", "Abc", "", "", 0);
        LogIn(6);
        core::WriteFileAtomically(program / "AccessControl.dll", "MZ");
        // The name must equal that of the file just written, since it ties the vendor library to
        // the simulated backend. Calls of the terminal then land in `library`, where tests can
        // count them.
        backends.Use("AccessControl.dll", library);
        libraries = std::make_unique<devices::VendorLibraryRegistry>(program, backends, &prompt);
        terminal = std::make_unique<devices::voice::TAccessTerminal>(*libraries);
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // terminal whose library did not load.
        ASSERT_TRUE(terminal->LoadAccessControlLibrary());
    }

    // The device settings context is set for the whole process, so it is taken back here, or the
    // next test would start with this one's program folder.
    void TearDown() override
    {
        config::SetDeviceSettingsContext(nullptr);
        MainTest::TearDown();
    }

    // Saves one row with book, branch, role and state equal for all users. Refusals in the tests
    // therefore depend only on the arguments. An empty key means that the password is stored as
    // plain text.
    void AddUser(int num, const std::string &code, const std::string &password, const std::string &key,
                 const std::string &property, int cashier)
    {
        model::TAppUser u;
        u.AppUserNum = num;
        u.AppUserCode = code;
        u.AppUserName = "收银员" + std::to_string(num);
        u.BookCode = "1001";
        u.BranchNum = 7;
        u.AppUserPassword = password;
        u.AppUserPwKey = key;
        u.AppUserProperty = property;
        u.AppUserCashier = cashier;
        u.SystemRoleNum = 1;
        auto userState = std::make_unique<model::TState>();
        userState->Code = 1;
        userState->Name = "正常";
        u.SetAppUserState(std::move(userState));
        localdb::TAppUserFBDao(Session(), "Firebird").Save(u);
        localdb::FinishAutoStatement(Session(), true);
    }

    // Static, so that it can serve as the environment's ReadUser without capturing the fixture.
    // The caller owns the returned user.
    static std::unique_ptr<model::TAppUser> ReadUser(int num)
    {
        return localdb::NewLocalService<services::IAppUserService>()->ReadAppUser(num);
    }

    //! The user as stored becomes the session's.
    void LogIn(int num) { context->SetActiveAppUser(ReadUser(num)); }

    //! The program's environment over this till, with the test's scheduler, terminal and
    //! reminder sources.
    lock::TLockScreenEnv Env(const config::TRetailPosConfig *posSettings = nullptr)
    {
        TLockScreenParts parts;
        parts.Context = context.get();
        parts.Window = model.get();
        parts.Prompt = &prompt;
        parts.Scheduler = &scheduler;
        parts.Clock = clock;
        parts.CustomerScreen = &screen;
        parts.TenantName = "测试";
        // Builds the environment as the program does; the assignments after it replace single
        // entries and so have to follow it.
        lock::TLockScreenEnv env = MakeLockScreenEnv(parts, posSettings);
        env.Terminal = terminal.get();
        // the app-user service of the program's factory needs the main window's channels: the
        // local one reads the same table
        env.ReadUser = &LockTest::ReadUser;
        env.Reminders = Reminders();
        // Reads the field when asked, not when the environment is made, so a test can switch a
        // branch to face recognition by setting faceBranch.
        env.BranchFaceRecognition = [this] { return faceBranch; };
        return env;
    }

    static std::unique_ptr<model::TPosItem> Item(int num, const std::string &code, const std::string &name,
                                                 double price, core::TDateTime created)
    {
        auto item = std::make_unique<model::TPosItem>();
        item->ItemNum = num;
        item->ItemCode = code;
        item->ItemName = name;
        item->ItemRegularPrice = price;
        item->ItemCreateTime = created;
        return item;
    }

    //! A special price for one item, on the given weekdays (Monday first), around today.
    void AddSpecialPrice(const std::array<bool, 7> &weekdays, int itemNum, double stdPrice, double special)
    {
        // The dates span the whole of March 2024, so on the test's day, 2024-03-05, the weekday
        // flags alone decide whether the price applies.
        auto p = std::make_unique<model::TPolicyPromotion>();
        // Numbers follow the count: the first promotion is TJ1, the second TJ2.
        p->PolicyPromotionNo = "TJ" + std::to_string(promotions->Count() + 1);
        p->PolicyPromotionDateFrom = core::StrToDateTime("2024-03-01 00:00:00");
        p->PolicyPromotionDateTo = core::StrToDateTime("2024-03-31 00:00:00");
        p->PolicyPromotionMonActived = weekdays[0];
        p->PolicyPromotionTuesActived = weekdays[1];
        p->PolicyPromotionWedActived = weekdays[2];
        p->PolicyPromotionThursActived = weekdays[3];
        p->PolicyPromotionFridayActived = weekdays[4];
        p->PolicyPromotionSatActived = weekdays[5];
        p->PolicyPromotionSunActived = weekdays[6];
        auto details = std::make_unique<model::TPolicyPromotionDetailArray>();
        auto d = std::make_unique<model::TPolicyPromotionDetail>();
        d->ItemNum = itemNum;
        d->PolicyPromotionDetailStdPrice = stdPrice;
        d->PolicyPromotionDetailSpecialPrice = special;
        details->Add(std::move(d));
        p->SetPolicyPromotionDetailArray(std::move(details));
        promotions->Add(std::move(p));
    }

    lock::TReminderSources Reminders()
    {
        // Each source looks at the fixture's fields when it is called. A test that adds an item or
        // lowers boundDays sees the change in the next lines built, without a new environment.
        lock::TReminderSources sources;
        sources.Items = [this] { return std::shared_ptr<const model::TPosItemArray>(items); };
        sources.NewBoundDays = [this] { return boundDays; };
        sources.SpecialPrices = [this] { return std::shared_ptr<const model::TPolicyPromotionArray>(promotions); };
        sources.FindItem = [this](int num) -> std::shared_ptr<const model::TPosItem> {
            // Takes the first item with that number. The returned pointer shares ownership of the
            // whole array while pointing at one item, so the item stays alive as long as the
            // caller holds it. An unknown number gives null.
            for (int i = 0; i < items->Count(); ++i)
                if (items->GetItems(i)->ItemNum == num)
                    return {items, items->GetItems(i)};
            return nullptr;
        };
        return sources;
    }

    //! The till's PosConfig.xml settings with the customer display of that kind.
    std::unique_ptr<config::TRetailPosConfig> DisplaySettings(const std::string &port)
    {
        // Works on a copy, so the program's own settings stay as they are for other tests. The
        // caller owns the copy and keeps it for as long as the lock uses it.
        auto display = std::make_unique<config::TRetailPosConfig>(*config::GetRetailPosConfig());
        display->PoleDisplay.Enabled = true;
        display->PoleDisplay.Port = port;
        display->FaceParam.FaceUrl = faceUrl;
        return display;
    }

    std::filesystem::path program;
    testsupport::ManualScheduler scheduler;
    RecordingCustomerScreen screen;
    // Members are destroyed in reverse order: the terminal goes before the library registry it was
    // built on, and that registry before these backends. Keep the declarations in this order.
    devices::DeviceBackendRegistry backends;
    std::shared_ptr<devices::SimulatedBackend> library = std::make_shared<devices::SimulatedBackend>();
    // Built on the backend declared just above, which must therefore stay before it. An answer
    // scripted here is what `terminal` gets back.
    devices::voice::TAccessTerminalScript script{library};
    std::unique_ptr<devices::VendorLibraryRegistry> libraries;
    std::unique_ptr<devices::voice::TAccessTerminal> terminal;
    std::shared_ptr<model::TPosItemArray> items = std::make_shared<model::TPosItemArray>();
    std::shared_ptr<model::TPolicyPromotionArray> promotions = std::make_shared<model::TPolicyPromotionArray>();
    // With 3 days, an item made on 2024-03-03 is still new on 2024-03-05.
    int boundDays = 3;
    bool faceBranch = false;
    std::string faceUrl = "http://10.0.0.5";
};

} // namespace shell::maintest
