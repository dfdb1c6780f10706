// The stand-in of the payment platform's recognition engine for tests and the demo: it records
// what the till asks, answers scripted codes and results, and calls the till back from a thread
// of its own, as the library does. Teaching captures carry the bytes of a picture file.
#pragma once

#include "platform/recognition/RecognitionEngines.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace devices::recognition {

using namespace platform::recognition;

class SimulatedSnackDetect final : public ISnackDetectEngine
{
public:
    SimulatedSnackDetect() = default;
    ~SimulatedSnackDetect() override;

    bool Available() const override { return true; }
    void Init(const TSnackDeviceInfo &device, const TSnackAppInfo &app,
              const TSnackPathInfo &paths, TSnackCallbacks callbacks) override;
    void Recognize() override;
    void WeightFrame(const TSnackWeightFrame &frame) override;
    void Feedback(const TSnackFeedbackV1 &feedback) override;
    void Feedback(const TSnackFeedbackV2 &feedback) override;
    void SetCameraIndex(std::int32_t camera) override;
    EngineCode EnableStockManage(std::int32_t on) override;
    void StartProductLaunch(std::int32_t first, std::int32_t second) override;
    void EndProductLaunch() override;
    std::optional<TEntryInfo> InsertEntry(const TSnackEntry &entry) override;
    EngineCode RemoveEntry(const std::string &session) override;
    std::optional<TSnackCompositeResult>
    SetSpuCompositeImg(const std::string &spuId, const std::vector<TEntryInfo> &entries) override;
    std::unique_ptr<TSnackStockResultHolder>
    QueryStockResult(const std::vector<std::string> &sessions) override;
    void Release() override;

    // --- scripts -----------------------------------------------------------------------------
    //! Captures answer this picture file's bytes as a width × height picture, with session ids
    //! "<prefix>1", "<prefix>2", ... and `code`.
    void InsertEntryPicture(std::filesystem::path picture, std::int32_t width,
                            std::int32_t height, std::string sessionPrefix = "entry-",
                            std::int32_t code = 0);
    void RemoveEntryCode(std::int32_t code);
    void CompositeCode(std::int32_t code);
    void EnableStockCode(std::int32_t code);
    void StockResult(TSnackStockResult result);

    //! Calls the registered call-back from a thread of the simulator.
    void DeliverInit(TSnackInitStatus status);
    void DeliverRecognition(TSnackRecognizeResult result);
    void DeliverError(TSnackErrorInfo error);
    //! Waits for the call-backs delivered so far.
    void JoinDeliveries();

    // --- what was asked ----------------------------------------------------------------------
    //! The calls by name, in order ("init", "recognize", "weight_frame", ...).
    std::vector<std::string> Calls() const;
    std::vector<TSnackFeedbackV1> FeedbacksV1() const;
    std::vector<TSnackFeedbackV2> FeedbacksV2() const;
    std::vector<TSnackWeightFrame> WeightFrames() const;
    TSnackDeviceInfo Device() const;
    TSnackPathInfo Paths() const;
    std::vector<std::string> RemovedEntries() const;
    int FreedStockResults() const;
    //! The entries of each SetSpuCompositeImg call, with its spu id.
    std::vector<std::pair<std::string, std::vector<TEntryInfo>>> CompositeCalls() const;

private:
    void Record(std::string call);

    mutable std::mutex m_lock;
    TSnackCallbacks m_callbacks;
    TSnackDeviceInfo m_device;
    TSnackPathInfo m_paths;
    std::vector<std::string> m_calls;
    std::vector<TSnackFeedbackV1> m_feedbacksV1;
    std::vector<TSnackFeedbackV2> m_feedbacksV2;
    std::vector<TSnackWeightFrame> m_frames;
    std::vector<std::string> m_removed;
    std::filesystem::path m_picture;
    std::int32_t m_pictureWidth = 0;
    std::int32_t m_pictureHeight = 0;
    std::string m_sessionPrefix = "entry-";
    std::int32_t m_insertCode = 0;
    int m_inserted = 0;
    std::int32_t m_removeCode = 0;
    std::int32_t m_compositeCode = 0;
    std::int32_t m_stockManageCode = 0;
    TSnackStockResult m_stock;
    std::shared_ptr<int> m_freed = std::make_shared<int>(0);
    std::vector<std::thread> m_deliveries;
    std::vector<std::pair<std::string, std::vector<TEntryInfo>>> m_composites;
};

//! The engine that is not there: nothing is done, nothing answers.
class AbsentSnackDetect final : public ISnackDetectEngine
{
public:
    bool Available() const override { return false; }
    void Init(const TSnackDeviceInfo &, const TSnackAppInfo &, const TSnackPathInfo &,
              TSnackCallbacks) override
    {
    }
    void Recognize() override {}
    void WeightFrame(const TSnackWeightFrame &) override {}
    void Feedback(const TSnackFeedbackV1 &) override {}
    void Feedback(const TSnackFeedbackV2 &) override {}
    void SetCameraIndex(std::int32_t) override {}
    EngineCode EnableStockManage(std::int32_t) override { return std::nullopt; }
    void StartProductLaunch(std::int32_t, std::int32_t) override {}
    void EndProductLaunch() override {}
    std::optional<TEntryInfo> InsertEntry(const TSnackEntry &) override { return std::nullopt; }
    EngineCode RemoveEntry(const std::string &) override { return std::nullopt; }
    std::optional<TSnackCompositeResult> SetSpuCompositeImg(const std::string &,
                                                            const std::vector<TEntryInfo> &) override
    {
        return std::nullopt;
    }
    std::unique_ptr<TSnackStockResultHolder> QueryStockResult(const std::vector<std::string> &) override
    {
        return nullptr;
    }
    void Release() override {}
};

} // namespace devices::recognition
