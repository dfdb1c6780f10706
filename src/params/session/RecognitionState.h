// The camera recognition's state for the whole process, shared by the main window, the sale
// screen, the result popup and the recognition workers, and written from their threads: plain
// values are atomics, the line's recognition text sits under a lock. Two values belong to other
// parts of the till and are only reached from here: the engine's generation is the library
// grade the settings screen keeps (TillRuntime), and the downloads running are the sale
// screen's count of pending recognitions.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace params {

//! AiInitState values of the engine's start.
namespace aiinit {
inline constexpr int Running = 0;
inline constexpr int Done = 1;
inline constexpr int VersionRecorded = 2;
inline constexpr int NotLoaded = -1;
inline constexpr int InitFailed = -2;
inline constexpr int LearningFailed = -5;
} // namespace aiinit

class TRecognitionState
{
public:
    //! Set once a library is loaded with its entry points resolved.
    std::atomic<bool> AiLibraryLoaded{false};
    //! The engine is initialised and may be asked.
    std::atomic<bool> AiReady{false};
    //! The progress of the engine's start (aiinit).
    std::atomic<int> AiInitState{aiinit::Running};
    //! The position (1 to 3) of the candidate the cashier picked; -1 none.
    std::atomic<int> AiChosenPosition{-1};

    //! The generation of the configured library (0 until graded).
    int AiEngineGeneration() const;
    void SetAiEngineGeneration(int generation);

    //! The candidate picture downloads running (0 without a session).
    int AiDownloadsRunning() const;
    void AddDownload();
    //! One download fewer, never below 0.
    void EndDownload();

    //! The recognition text of the line being added.
    std::string AiLineInfo() const;
    void SetAiLineInfo(std::string text);

    //! Back to the start values (tests, a new login).
    void Reset();

private:
    mutable std::mutex m_lock;
    std::string m_lineInfo;
};

//! The one state of the process.
TRecognitionState &Recognition();

} // namespace params
