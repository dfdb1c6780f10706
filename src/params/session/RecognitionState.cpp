#include "params/session/RecognitionState.h"

#include "params/session/SessionState.h"
#include "params/session/TillRuntime.h"

#include <utility>

namespace params {

namespace {

std::atomic<int> *RecognitionDownloadCounter()
{
    if (!HasSession())
        return nullptr;
    return &Session().Memos().SaleFlags.PendingRecognition;
}

} // namespace

int TRecognitionState::AiEngineGeneration() const
{
    return TillRuntime().AiDllLevel();
}

void TRecognitionState::SetAiEngineGeneration(int generation)
{
    TillRuntime().SetAiDllLevel(generation);
}

int TRecognitionState::AiDownloadsRunning() const
{
    const std::atomic<int> *counter = RecognitionDownloadCounter();
    return counter ? counter->load() : 0;
}

void TRecognitionState::AddDownload()
{
    if (std::atomic<int> *counter = RecognitionDownloadCounter())
        ++*counter;
}

void TRecognitionState::EndDownload()
{
    std::atomic<int> *counter = RecognitionDownloadCounter();
    if (!counter)
        return;
    int value = counter->load();
    while (value > 0 && !counter->compare_exchange_weak(value, value - 1)) {
    }
}

std::string TRecognitionState::AiLineInfo() const
{
    std::lock_guard guard(m_lock);
    return m_lineInfo;
}

void TRecognitionState::SetAiLineInfo(std::string text)
{
    std::lock_guard guard(m_lock);
    m_lineInfo = std::move(text);
}

std::shared_ptr<model::TPosItemArray> TRecognitionState::PendingAiItems() const
{
    std::lock_guard guard(m_lock);
    return m_pendingItems;
}

bool TRecognitionState::ParkAiItems(std::shared_ptr<model::TPosItemArray> items)
{
    std::lock_guard guard(m_lock);
    if (m_pendingItems || !items)
        return false;
    m_pendingItems = std::move(items);
    return true;
}

std::shared_ptr<model::TPosItemArray> TRecognitionState::TakePendingAiItems()
{
    std::lock_guard guard(m_lock);
    return std::exchange(m_pendingItems, nullptr);
}

std::string TRecognitionState::AiLastShownResult() const
{
    std::lock_guard guard(m_lock);
    return m_lastShown;
}

void TRecognitionState::SetAiLastShownResult(std::string text)
{
    std::lock_guard guard(m_lock);
    m_lastShown = std::move(text);
}

std::string TRecognitionState::AiCurrentResult() const
{
    std::lock_guard guard(m_lock);
    return m_current;
}

void TRecognitionState::SetAiCurrentResult(std::string text)
{
    std::lock_guard guard(m_lock);
    m_current = std::move(text);
}

void TRecognitionState::Reset()
{
    AiPopupState = 0;
    AiPopupVisible = false;
    AiFeedbackCounter = 0;
    AiAlipayStamp = 0;
    TakePendingAiItems();
    SetAiLastShownResult({});
    SetAiCurrentResult({});
    AiLibraryLoaded = false;
    AiReady = false;
    AiInitState = aiinit::Running;
    AiChosenPosition = -1;
    SetAiLineInfo({});
}

TRecognitionState &Recognition()
{
    static TRecognitionState state;
    return state;
}

} // namespace params
