// The recognition engines of the till for the life of the process: the loaders of the three
// libraries in the program folder (with their own texts, through the vendor seam's loader rows),
// the typed engines behind them and the libraries' file versions. A library that is not there
// (the default here) shows the missing-file box, leaves AiLibraryLoaded false and answers every
// call "not done"; under SimulateDevices=1, or when a test installs one, a simulated engine
// stands behind it. SnackDetectSolution's records hold addresses and its call-backs take records
// by value, which the seam cannot carry, so its engine is a typed interface behind the seam's
// loader row; a real binding would copy at that boundary.
#pragma once

#include "devices/recognition/engines/WmAceKGLibrary.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "platform/recognition/LibraryGrade.h"
#include "platform/recognition/RecognitionEngines.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace devices::recognition {

class TRecognitionLibraries
{
public:
    //! `registry` and `backends` outlive this object.
    TRecognitionLibraries(std::filesystem::path programDir,
                          VendorLibraryRegistry &registry,
                          DeviceBackendRegistry &backends);
    ~TRecognitionLibraries();
    TRecognitionLibraries(const TRecognitionLibraries &) = delete;
    TRecognitionLibraries &operator=(const TRecognitionLibraries &) = delete;

    //! True when the library is loaded; sets AiLibraryLoaded. Never raises.
    bool LoadWmAceKG();
    bool LoadSnackDetectSolution();
    bool LoadIotSdk();

    platform::recognition::IWmAceEngine &WmAce() { return m_wmAce; }
    //! Calls go to the installed engine only while the library is loaded.
    platform::recognition::ISnackDetectEngine &SnackDetect();
    platform::recognition::IIotSdk &IotSdk() { return m_iot; }

    //! Puts an engine behind SnackDetectSolution.dll (tests, the demo).
    void InstallSnackDetect(std::shared_ptr<platform::recognition::ISnackDetectEngine> engine);

    //! The file version of a library in the program folder ("0.0.0.0" when missing).
    std::string FileVersion(const std::string &library) const;
    //! Reads versions another way (tests: a version per test).
    void SetVersionProbe(platform::recognition::FileVersionProbe probe);

    const std::filesystem::path &ProgramDir() const { return m_programDir; }

private:
    class GuardedSnackDetect;

    std::filesystem::path m_programDir;
    VendorLibraryRegistry &m_registry;
    TWmAceKGLibrary m_wmAce;
    TIotSdkLibrary m_iot;
    std::unique_ptr<GuardedSnackDetect> m_snack;
    platform::recognition::FileVersionProbe m_probe;
    mutable std::mutex m_probeLock;
};

} // namespace devices::recognition
