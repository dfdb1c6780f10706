#include "devices/recognition/engines/RecognitionLibraries.h"

#include "core/Logging.h"
#include "core/Version.h"
#include "devices/recognition/engines/SimulatedSnackDetect.h"
#include "params/session/RecognitionState.h"

namespace devices::recognition {

using namespace platform::recognition;

//! Forwards to the installed engine while the library is loaded, one call at a time.
class TRecognitionLibraries::GuardedSnackDetect final : public ISnackDetectEngine
{
public:
    explicit GuardedSnackDetect(TVendorLibrary &library)
        : m_library(library)
        , m_engine(std::make_shared<AbsentSnackDetect>())
    {
    }

    void Install(std::shared_ptr<ISnackDetectEngine> engine)
    {
        std::lock_guard guard(m_lock);
        m_engine = engine ? std::move(engine) : std::make_shared<AbsentSnackDetect>();
    }

    bool Available() const override
    {
        std::lock_guard guard(m_lock);
        return m_library.Loaded() && m_engine->Available();
    }
    void Init(const TSnackDeviceInfo &device, const TSnackAppInfo &app,
              const TSnackPathInfo &paths, TSnackCallbacks callbacks) override
    {
        if (auto engine = Engine("_solution_init@24"))
            engine->Init(device, app, paths, std::move(callbacks));
    }
    void Recognize() override
    {
        if (auto engine = Engine("_solution_recognize@0"))
            engine->Recognize();
    }
    void WeightFrame(const TSnackWeightFrame &frame) override
    {
        if (auto engine = Engine("_solution_weight_frame@4"))
            engine->WeightFrame(frame);
    }
    void Feedback(const TSnackFeedbackV1 &feedback) override
    {
        if (auto engine = Engine("_solution_feedback@4"))
            engine->Feedback(feedback);
    }
    void Feedback(const TSnackFeedbackV2 &feedback) override
    {
        if (auto engine = Engine("_solution_feedback@4"))
            engine->Feedback(feedback);
    }
    void SetCameraIndex(std::int32_t camera) override
    {
        if (auto engine = Engine("_solution_set_camera_index@4"))
            engine->SetCameraIndex(camera);
    }
    EngineCode EnableStockManage(std::int32_t on) override
    {
        auto engine = Engine("_solution_enable_stock_manage@4");
        return engine ? engine->EnableStockManage(on) : std::nullopt;
    }
    void StartProductLaunch(std::int32_t first, std::int32_t second) override
    {
        if (auto engine = Engine("_solution_start_product_launch@8"))
            engine->StartProductLaunch(first, second);
    }
    void EndProductLaunch() override
    {
        if (auto engine = Engine("_solution_end_product_launch@0"))
            engine->EndProductLaunch();
    }
    std::optional<TEntryInfo> InsertEntry(const TSnackEntry &entry) override
    {
        auto engine = Engine("_solution_insert_entry@4");
        return engine ? engine->InsertEntry(entry) : std::nullopt;
    }
    EngineCode RemoveEntry(const std::string &session) override
    {
        auto engine = Engine("_solution_remove_entry@4");
        return engine ? engine->RemoveEntry(session) : std::nullopt;
    }
    std::optional<TSnackCompositeResult>
    SetSpuCompositeImg(const std::string &spuId, const std::vector<TEntryInfo> &entries) override
    {
        auto engine = Engine("_solution_set_spu_composite_img@12");
        return engine ? engine->SetSpuCompositeImg(spuId, entries) : std::nullopt;
    }
    std::unique_ptr<TSnackStockResultHolder>
    QueryStockResult(const std::vector<std::string> &sessions) override
    {
        // the result is given back through the free entry point; without one it is kept
        auto engine = Engine("_solution_query_stock_result@8");
        return engine ? engine->QueryStockResult(sessions) : nullptr;
    }
    void Release() override
    {
        if (auto engine = Engine("_solution_release@0"))
            engine->Release();
    }

private:
    //! The engine holding the call lock, or nothing when the entry point is not there.
    struct Locked
    {
        std::unique_lock<std::mutex> Guard;
        ISnackDetectEngine *Target = nullptr;
        explicit operator bool() const { return Target != nullptr; }
        ISnackDetectEngine *operator->() const { return Target; }
    };
    Locked Engine(std::string_view entry)
    {
        std::unique_lock guard(m_lock);
        if (!m_library.Resolved(entry))
            return {};
        return Locked{std::move(guard), m_engine.get()};
    }

    TVendorLibrary &m_library;
    mutable std::mutex m_lock;
    std::shared_ptr<ISnackDetectEngine> m_engine;
};

TRecognitionLibraries::TRecognitionLibraries(std::filesystem::path programDir,
                                             VendorLibraryRegistry &registry,
                                             DeviceBackendRegistry &backends)
    : m_programDir(std::move(programDir))
    , m_registry(registry)
    , m_wmAce(registry.Library(kWmAceKGLibrary))
    , m_iot(registry.Library(kIotSdkLibrary))
    , m_snack(std::make_unique<GuardedSnackDetect>(registry.Library(kSnackDetectLibrary)))
{
    // The demo's simulators stand behind every library: the payment platform's engine gets
    // its own simulated engine.
    if (backends.Simulator(kSnackDetectLibrary))
        m_snack->Install(std::make_shared<SimulatedSnackDetect>());
}

TRecognitionLibraries::~TRecognitionLibraries() = default;

bool TRecognitionLibraries::LoadWmAceKG()
{
    const bool loaded = m_registry.LoadWmAceKGLibrary();
    if (loaded)
        params::Recognition().AiLibraryLoaded = true;
    return loaded;
}

bool TRecognitionLibraries::LoadSnackDetectSolution()
{
    const bool loaded = m_registry.LoadSnackDetectLibrary();
    if (loaded)
        params::Recognition().AiLibraryLoaded = true;
    return loaded;
}

bool TRecognitionLibraries::LoadIotSdk()
{
    return m_registry.LoadIotSdkLibrary();
}

ISnackDetectEngine &TRecognitionLibraries::SnackDetect()
{
    return *m_snack;
}

void TRecognitionLibraries::InstallSnackDetect(std::shared_ptr<ISnackDetectEngine> engine)
{
    m_snack->Install(std::move(engine));
}

std::string TRecognitionLibraries::FileVersion(const std::string &library) const
{
    std::lock_guard guard(m_probeLock);
    if (m_probe)
        return m_probe(m_programDir / library);
    return core::GetFileVersion(m_programDir / library);
}

void TRecognitionLibraries::SetVersionProbe(FileVersionProbe probe)
{
    std::lock_guard guard(m_probeLock);
    m_probe = std::move(probe);
}

} // namespace devices::recognition
