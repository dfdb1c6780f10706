// The sale screen's camera recognition over the program's own services: the simulated vision
// engine behind the vendor seam, the simulated payment-platform engine, the local camera service
// played by fakecenter on loopback, the workers on real threads whose answers wait in a queue
// dispatcher until the test runs them, the result popup's model, and a fixed clock.
#pragma once

#include "SaleFixture.h"

#include "core/TDateTime.h"
#include "devices/recognition/engines/RecognitionLibraries.h"
#include "devices/recognition/engines/SimulatedSnackDetect.h"
#include "devices/recognition/engines/SimulatedWmAceKG.h"
#include "devices/recognition/popup/AiItemPopupModel.h"
#include "devices/vendor/DeviceBackendRegistry.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "fakecenter/FakeCenter.h"
#include "model/runtime/CloneOf.h"
#include "params/session/RecognitionState.h"
#include "platform/JobRunner.h"
#include "platform/recognition/LibraryGrade.h"
#include "sale/recognition/SaleRecognition.h"
#include "shell/wiring/SaleRecognitionWiring.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"

#include <httplib.h>

#include <fstream>
#include <future>
#include <mutex>

namespace sale::testing {

// Builds a recognition stack for each test and takes it down in a fixed order. The constructor
// registers the simulated libraries, starts the loopback server and only then builds the services,
// which need its port. A test picks engine and mode with Use, gets the recognition object through
// Ai, starts a recognition and lets Settle run the queued answers on its own thread. The reply and
// the recorded targets are shared with the server's handler and are guarded by lock.
class SaleRecognitionTest : public SaleTest
{
protected:
    SaleRecognitionTest()
    {
        // The recognition state outlives a single test, so it is reset here before generation 2 is
        // set, and again in the destructor.
        auto &ai = params::Recognition();
        ai.Reset();
        ai.SetAiEngineGeneration(2);
        backends.Use(platform::recognition::kWmAceKGLibrary, wmAce);
        backends.Use(platform::recognition::kSnackDetectLibrary, snackLib);
        registry = std::make_unique<devices::VendorLibraryRegistry>(dir.Path(), backends, &prompt);
        libraries = std::make_unique<devices::recognition::TRecognitionLibraries>(dir.Path(), *registry, backends);
        libraries->InstallSnackDetect(snack);
        // These files only put the library names into the program folder; the calls are answered
        // by the registered backends.
        std::ofstream(dir / platform::recognition::kWmAceKGLibrary) << "MZ";
        std::ofstream(dir / platform::recognition::kSnackDetectLibrary) << "MZ";
        // The stub files carry no version, so one is supplied; a test can set another probe to try
        // other versions.
        libraries->SetVersionProbe([](const std::filesystem::path &) { return std::string("1.0.12.1"); });
        center.Get("/api/call", [this](const httplib::Request &req, httplib::Response &res) {
            std::string answer;
            bool hold = false;
            {
                // Everything shared is taken in one locked step that ends before the wait below.
                // If the lock were held across the wait, Answer and Requests would block the test
                // thread.
                std::lock_guard guard(lock);
                targets.push_back(req.target);
                answer = reply;
                hold = delayed;
            }
            // One held request per test: a promise hands out its future once.
            if (hold)
                release.get_future().wait();
            res.set_content(answer, "application/json");
        });
        center.Get(R"(/(\d+)\.png)", [](const httplib::Request &req, httplib::Response &res) {
            res.set_content("PNG-" + req.path, "image/png");
        });
        shell::TSaleRecognitionDevices devices;
        devices.Libraries = libraries.get();
        devices.Jobs = &jobs;
        devices.Ui = &ui;
        devices.ProgramDir = dir.Path();
        centerPort = center.Start();
        devices.CameraService.Port = centerPort;
        // Kept short so that a held reply runs into this limit well within the five seconds the
        // button test allows.
        devices.CameraService.TotalTimeoutMs = 1500;
        devices.BranchNum = [] { return 5; };
        devices.UpdateAiTerminalInfo = [this](const std::string &version) { versions.push_back(version); };
        services = std::make_unique<shell::TSaleRecognitionServices>(devices);
        env.EnableAI = true;
        env.RecognitionServices = services.get();
        env.WmAce = &libraries->WmAce();
        env.SnackDetect = snack.get();
        env.Ui = &ui;
        env.Clock = clock;
        env.ProgramFolder = dir.Path().string();
        env.AiPopup = &popup;
        // The engine starts out ready with its version recorded, so a test of initialisation or
        // version recording sets these back first.
        ai.AiReady = true;
        ai.AiInitState = params::aiinit::VersionRecorded;
    }
    ~SaleRecognitionTest() override
    {
        if (::testing::Test::HasFailure())
            std::cerr << tillLog.Text();
        // A handler still waiting is let go before the workers and the server are stopped, as its
        // thread could not end otherwise.
        if (delayed)
            release.set_value();
        jobs.Shutdown();
        center.Stop();
        // Joined while the members a late call-back may touch still exist.
        snack->JoinDeliveries();
        params::Recognition().Reset();
        params::Recognition().SetAiEngineGeneration(0);
    }

    //! The engine and display mode, before the model is made.
    void Use(const char *type, const char *mode)
    {
        env.AIType = type;
        env.AIShowType = mode;
    }
    // Fetches the object from the model and makes it the popup's host each time, so a test that
    // goes straight to the popup calls this first.
    TSaleRecognition &Ai()
    {
        TSaleRecognition &ai = Model().Recognition();
        popupEnv.Host = &ai;
        popup.SetHost(&ai);
        return ai;
    }
    //! Runs the answers of the workers until none is outstanding.
    bool Settle()
    {
        // Waits for both kinds of work, the camera request and the engine's worker; false means
        // that one was still outstanding when the wait ended.
        return ui.RunUntil([this] { return !Ai().CameraRequestRunning && Ai().WorkerIdle; });
    }
    // Applies to later requests; a handler that has already taken its copy sends the old reply.
    void Answer(std::string json)
    {
        std::lock_guard guard(lock);
        reply = std::move(json);
    }
    // Counts calls to the camera service alone; pictures are served by another handler that
    // records nothing.
    std::size_t Requests()
    {
        std::lock_guard guard(lock);
        return targets.size();
    }
    //! A cached item sold by weight.
    model::TPosItem &WeighedItem(int num, double regular)
    {
        model::TPosItem &item = FreeItem(num, regular);
        item.ItemWeightFlag = true;
        item.ItemUnit = "公斤";
        // Put after the flag and unit are set; a caller that changes the item further puts the
        // catalogue again.
        PutCatalogue();
        return item;
    }
    //! The frame sells only these of the cached items.
    void SellOnly(std::initializer_list<int> nums)
    {
        // A new list of clones is swapped in, so the cached items stay as they are.
        auto list = std::make_shared<model::TPosItemArray>();
        for (int num : nums)
            list->Add(model::CloneOf(Cached(num)));
        Model().Items = list;
    }
    std::vector<devices::VendorCall> CallsOf(const std::string &entry) const
    {
        std::vector<devices::VendorCall> found;
        for (const devices::VendorCall &call : wmAce->Calls())
            if (call.entry == entry)
                found.push_back(call);
        return found;
    }
    static std::vector<int> NumsOf(const std::vector<params::TPosItemPtr> &items)
    {
        // Order and duplicates are kept, so a test can check both.
        std::vector<int> nums;
        for (const auto &item : items)
            nums.push_back(item->ItemNum);
        return nums;
    }
    std::string Tip() { return Model().View().TipHtml; }

    testsupport::LogCapture tillLog;
    testsupport::TempDir dir;
    // Shared with the backend registry, so a test can script answers and read the calls of the
    // same object.
    std::shared_ptr<devices::SimulatedBackend> wmAce = std::make_shared<devices::SimulatedBackend>();
    std::shared_ptr<devices::SimulatedBackend> snackLib = std::make_shared<devices::SimulatedBackend>();
    std::shared_ptr<devices::recognition::SimulatedSnackDetect> snack =
        std::make_shared<devices::recognition::SimulatedSnackDetect>();
    devices::DeviceBackendRegistry backends;
    std::unique_ptr<devices::VendorLibraryRegistry> registry;
    std::unique_ptr<devices::recognition::TRecognitionLibraries> libraries;
    fakecenter::FakeCenter center;
    int centerPort = 0;
    std::mutex lock;
    std::vector<std::string> targets;
    std::string reply = R"({"goodsList":[]})";
    bool delayed = false;
    std::promise<void> release;
    testsupport::QueueDispatcher ui;
    platform::ThreadJobRunner jobs;
    std::shared_ptr<core::FixedClock> clock = std::make_shared<core::FixedClock>("2026-03-02 10:30:00");
    std::vector<std::string> versions;
    // Declared after libraries, ui and jobs, so it is destroyed before the objects it was given
    // pointers to.
    std::unique_ptr<shell::TSaleRecognitionServices> services;
    devices::recognition::TAiPopupEnv popupEnv;
    devices::recognition::TAiItemPopupModel popup{popupEnv};
};

} // namespace sale::testing
