#include "devices/recognition/engines/SimulatedSnackDetect.h"

#include <fstream>
#include <iterator>

namespace devices::recognition {

SimulatedSnackDetect::~SimulatedSnackDetect()
{
    JoinDeliveries();
}

void SimulatedSnackDetect::Record(std::string call)
{
    std::lock_guard guard(m_lock);
    m_calls.push_back(std::move(call));
}

void SimulatedSnackDetect::Init(const TSnackDeviceInfo &device, const TSnackAppInfo &,
                                const TSnackPathInfo &paths, TSnackCallbacks callbacks)
{
    std::lock_guard guard(m_lock);
    m_calls.push_back("init");
    m_device = device;
    m_paths = paths;
    m_callbacks = std::move(callbacks);
}

void SimulatedSnackDetect::Recognize()
{
    Record("recognize");
}

void SimulatedSnackDetect::WeightFrame(const TSnackWeightFrame &frame)
{
    std::lock_guard guard(m_lock);
    m_calls.push_back("weight_frame");
    m_frames.push_back(frame);
}

void SimulatedSnackDetect::Feedback(const TSnackFeedbackV1 &feedback)
{
    std::lock_guard guard(m_lock);
    m_calls.push_back("feedback");
    m_feedbacksV1.push_back(feedback);
}

void SimulatedSnackDetect::Feedback(const TSnackFeedbackV2 &feedback)
{
    std::lock_guard guard(m_lock);
    m_calls.push_back("feedback");
    m_feedbacksV2.push_back(feedback);
}

void SimulatedSnackDetect::SetCameraIndex(std::int32_t camera)
{
    Record("set_camera_index:" + std::to_string(camera));
}

EngineCode SimulatedSnackDetect::EnableStockManage(std::int32_t on)
{
    Record("enable_stock_manage:" + std::to_string(on));
    std::lock_guard guard(m_lock);
    return m_stockManageCode;
}

void SimulatedSnackDetect::StartProductLaunch(std::int32_t first, std::int32_t second)
{
    Record("start_product_launch:" + std::to_string(first) + "," + std::to_string(second));
}

void SimulatedSnackDetect::EndProductLaunch()
{
    Record("end_product_launch");
}

std::optional<TEntryInfo> SimulatedSnackDetect::InsertEntry(const TSnackEntry &entry)
{
    std::lock_guard guard(m_lock);
    m_calls.push_back("insert_entry:" + entry.SkuId);
    TEntryInfo info;
    info.SessionId = m_sessionPrefix + std::to_string(++m_inserted);
    info.Code = m_insertCode;
    if (!m_picture.empty()) {
        std::ifstream in(m_picture, std::ios::binary);
        info.Picture.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        info.Width = m_pictureWidth;
        info.Height = m_pictureHeight;
    }
    return info;
}

EngineCode SimulatedSnackDetect::RemoveEntry(const std::string &session)
{
    std::lock_guard guard(m_lock);
    m_calls.push_back("remove_entry:" + session);
    m_removed.push_back(session);
    return m_removeCode;
}

std::optional<TSnackCompositeResult>
SimulatedSnackDetect::SetSpuCompositeImg(const std::string &spuId,
                                         const std::vector<TEntryInfo> &entries)
{
    std::lock_guard guard(m_lock);
    m_calls.push_back("set_spu_composite_img:" + spuId + ":" + std::to_string(entries.size()));
    m_composites.emplace_back(spuId, entries);
    TSnackCompositeResult result;
    result.Code = m_compositeCode;
    return result;
}

std::unique_ptr<TSnackStockResultHolder>
SimulatedSnackDetect::QueryStockResult(const std::vector<std::string> &sessions)
{
    std::lock_guard guard(m_lock);
    m_calls.push_back("query_stock_result:" + std::to_string(sessions.size()));
    std::shared_ptr<int> freed = m_freed;
    std::mutex *lock = &m_lock;
    std::vector<std::string> *calls = &m_calls;
    return std::make_unique<TSnackStockResultHolder>(m_stock, [freed, lock, calls] {
        std::lock_guard releaseGuard(*lock);
        calls->push_back("free_stock_result");
        ++*freed;
    });
}

void SimulatedSnackDetect::Release()
{
    Record("release");
}

void SimulatedSnackDetect::InsertEntryPicture(std::filesystem::path picture, std::int32_t width,
                                              std::int32_t height, std::string sessionPrefix,
                                              std::int32_t code)
{
    std::lock_guard guard(m_lock);
    m_picture = std::move(picture);
    m_pictureWidth = width;
    m_pictureHeight = height;
    m_sessionPrefix = std::move(sessionPrefix);
    m_insertCode = code;
}

void SimulatedSnackDetect::RemoveEntryCode(std::int32_t code)
{
    std::lock_guard guard(m_lock);
    m_removeCode = code;
}

void SimulatedSnackDetect::CompositeCode(std::int32_t code)
{
    std::lock_guard guard(m_lock);
    m_compositeCode = code;
}

void SimulatedSnackDetect::EnableStockCode(std::int32_t code)
{
    std::lock_guard guard(m_lock);
    m_stockManageCode = code;
}

void SimulatedSnackDetect::StockResult(TSnackStockResult result)
{
    std::lock_guard guard(m_lock);
    m_stock = std::move(result);
}

void SimulatedSnackDetect::DeliverInit(TSnackInitStatus status)
{
    std::lock_guard guard(m_lock);
    auto call = m_callbacks.OnInit;
    if (call)
        m_deliveries.emplace_back([call, status] { call(status); });
}

void SimulatedSnackDetect::DeliverRecognition(TSnackRecognizeResult result)
{
    std::lock_guard guard(m_lock);
    auto call = m_callbacks.OnRecognize;
    if (call)
        m_deliveries.emplace_back([call, result = std::move(result)] { call(result); });
}

void SimulatedSnackDetect::DeliverError(TSnackErrorInfo error)
{
    std::lock_guard guard(m_lock);
    auto call = m_callbacks.OnError;
    if (call)
        m_deliveries.emplace_back([call, error] { call(error); });
}

void SimulatedSnackDetect::JoinDeliveries()
{
    std::vector<std::thread> running;
    {
        std::lock_guard guard(m_lock);
        running.swap(m_deliveries);
    }
    for (std::thread &thread : running)
        thread.join();
}

std::vector<std::string> SimulatedSnackDetect::Calls() const
{
    std::lock_guard guard(m_lock);
    return m_calls;
}

std::vector<TSnackFeedbackV1> SimulatedSnackDetect::FeedbacksV1() const
{
    std::lock_guard guard(m_lock);
    return m_feedbacksV1;
}

std::vector<TSnackFeedbackV2> SimulatedSnackDetect::FeedbacksV2() const
{
    std::lock_guard guard(m_lock);
    return m_feedbacksV2;
}

std::vector<TSnackWeightFrame> SimulatedSnackDetect::WeightFrames() const
{
    std::lock_guard guard(m_lock);
    return m_frames;
}

TSnackDeviceInfo SimulatedSnackDetect::Device() const
{
    std::lock_guard guard(m_lock);
    return m_device;
}

TSnackPathInfo SimulatedSnackDetect::Paths() const
{
    std::lock_guard guard(m_lock);
    return m_paths;
}

std::vector<std::string> SimulatedSnackDetect::RemovedEntries() const
{
    std::lock_guard guard(m_lock);
    return m_removed;
}

int SimulatedSnackDetect::FreedStockResults() const
{
    std::lock_guard guard(m_lock);
    return *m_freed;
}

std::vector<std::pair<std::string, std::vector<TEntryInfo>>> SimulatedSnackDetect::CompositeCalls() const
{
    std::lock_guard guard(m_lock);
    return m_composites;
}

} // namespace devices::recognition
