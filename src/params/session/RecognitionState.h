// The camera recognition's state for the whole process, shared by the main window, the sale
// screen, the result popup and the recognition workers, and written from their threads: plain
// values are atomics, the line's recognition text sits under a lock. Two values belong to other
// parts of the till and are only reached from here: the engine's generation is the library
// grade the settings screen keeps (TillRuntime), and the downloads running are the sale
// screen's count of pending recognitions.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace model {
class TPosItemArray;
}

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

    // --- the result popup and the results shown ----------------------------------------------
    //! 0 idle; 1 to 5 while the popup is filled and shown (see the popup's ShowAiItems).
    std::atomic<int> AiPopupState{0};
    //! True while the popup shows candidates.
    std::atomic<bool> AiPopupVisible{false};
    //! The Alipay engine's feedback counter: 0 at a button recognition, raised while a result's
    //! pictures are fetched; feedback goes out only while it is 0 or below.
    std::atomic<int> AiFeedbackCounter{0};
    //! The time stamp of the last accepted Alipay result.
    std::atomic<std::int64_t> AiAlipayStamp{0};

    //! A result that arrived while the popup was busy; at most one is kept.
    std::shared_ptr<model::TPosItemArray> PendingAiItems() const;
    //! Parks the list unless one is parked already; true when it was parked.
    bool ParkAiItems(std::shared_ptr<model::TPosItemArray> items);
    //! Takes the parked list away (null when none).
    std::shared_ptr<model::TPosItemArray> TakePendingAiItems();
    //! The item numbers of the last result shown, comma-separated.
    std::string AiLastShownResult() const;
    void SetAiLastShownResult(std::string text);
    //! The item numbers of the last result, comma-separated (repeat suppression).
    std::string AiCurrentResult() const;
    void SetAiCurrentResult(std::string text);

    //! Back to the start values (tests, a new login).
    void Reset();

private:
    mutable std::mutex m_lock;
    std::string m_lineInfo;
    std::string m_lastShown;
    std::string m_current;
    std::shared_ptr<model::TPosItemArray> m_pendingItems;
};

//! The one state of the process.
TRecognitionState &Recognition();

} // namespace params
