// The recognition engines as the till calls them: the vision library of "PellowAI"
// (WmAceKG-x86.dll), the payment platform's vision library (SnackDetectSolution.dll) and its IoT
// library (iot_sdk.dll). The libraries are the job of their makers; the till relies only on the
// calls below. A call into an entry point that is not there answers "not done" (nothing) and
// does nothing else. Implementations serialise the calls into one engine.
#pragma once

#include "platform/recognition/RecognitionRecords.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::recognition {

//! An engine's answer: its code (0 success), nothing when the call was not done.
using EngineCode = std::optional<std::int32_t>;

//! The texts an engine writes into the caller's buffers of 401 bytes, read up to the first NUL.
struct TDetectResult
{
    std::string Goods;       //!< candidate item numbers separated by ","
    std::string Session;     //!< the session id of the recognition
    std::string PicturePath; //!< AutoDetectWithPic only
};

class IWmAceEngine
{
public:
    virtual ~IWmAceEngine() = default;

    virtual EngineCode Init() = 0;
    virtual EngineCode SetCameraId(std::int32_t camera) = 0;
    virtual EngineCode GetScaleBitmap(std::string &first, std::string &second) = 0;
    virtual EngineCode SaveScaleSetting(std::int32_t x, std::int32_t y, std::int32_t width,
                                        std::int32_t height) = 0;
    virtual EngineCode GetScaleSetting(std::int32_t &x, std::int32_t &y, std::int32_t &width,
                                       std::int32_t &height) = 0;
    virtual EngineCode AutoDetect(TDetectResult &result) = 0;
    virtual EngineCode SetFeedBack(const std::string &itemNum, const std::string &session,
                                   bool hit, const std::string &nameUtf8) = 0;
    //! Five arguments without `position` (generation 2), six with it (generation 3 and later):
    //! the same entry point.
    virtual EngineCode SetFeedBackMixed(const std::string &itemNum, const std::string &session,
                                        bool hit, const std::string &nameUtf8, bool mixed,
                                        std::optional<std::int32_t> position) = 0;
    virtual EngineCode AutoDetectWithPic(TDetectResult &result) = 0;
    virtual EngineCode UploadSingleData(const std::string &itemNum, const std::string &tenant,
                                        const std::string &session) = 0;
    virtual EngineCode CropPicture(std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height, const std::string &source,
                                   std::string &resultPath) = 0;
    virtual EngineCode ReopenCamera(std::int32_t camera) = 0;
    virtual EngineCode SetCustomerCode(const std::string &code, std::int32_t learning) = 0;
    virtual EngineCode UploadDatabase(const std::string &tenant) = 0;
    virtual EngineCode DownloadDatabase(const std::string &tenant, const std::string &name) = 0;
    virtual EngineCode DownloadDatabaseAuto(const std::string &tenant) = 0;
    virtual EngineCode GetDownloadDatabaseSize(const std::string &tenant, std::int32_t &size) = 0;
    virtual EngineCode DownloadDataByCustomerCode(const std::string &code) = 0;
    virtual EngineCode DownloadNewDataByCustomerCode(const std::string &code) = 0;
    virtual EngineCode ImportData(const std::string &file) = 0;
    virtual EngineCode ExportData(std::string &file) = 0;
    virtual EngineCode ClearEmptyData() = 0;
    virtual EngineCode Close() = 0;
};

class ISnackDetectEngine
{
public:
    virtual ~ISnackDetectEngine() = default;

    //! False when the engine is not there (nothing was called).
    virtual bool Available() const = 0;
    virtual void Init(const TSnackDeviceInfo &device, const TSnackAppInfo &app,
                      const TSnackPathInfo &paths, TSnackCallbacks callbacks) = 0;
    virtual void Recognize() = 0;
    virtual void WeightFrame(const TSnackWeightFrame &frame) = 0;
    virtual void Feedback(const TSnackFeedbackV1 &feedback) = 0;
    virtual void Feedback(const TSnackFeedbackV2 &feedback) = 0;
    virtual void SetCameraIndex(std::int32_t camera) = 0;
    virtual EngineCode EnableStockManage(std::int32_t on) = 0;
    virtual void StartProductLaunch(std::int32_t first, std::int32_t second) = 0;
    virtual void EndProductLaunch() = 0;
    //! Nothing when the engine is not there.
    virtual std::optional<TEntryInfo> InsertEntry(const TSnackEntry &entry) = 0;
    //! 0 and -1 both mean done.
    virtual EngineCode RemoveEntry(const std::string &session) = 0;
    virtual std::optional<TSnackCompositeResult>
    SetSpuCompositeImg(const std::string &spuId, const std::vector<TEntryInfo> &entries) = 0;
    //! The result frees itself in the engine when the holder goes; null when not done.
    virtual std::unique_ptr<TSnackStockResultHolder>
    QueryStockResult(const std::vector<std::string> &sessions) = 0;
    virtual void Release() = 0;
};

class IIotSdk
{
public:
    virtual ~IIotSdk() = default;
    //! The trade-data report; 1 for success.
    virtual EngineCode TransactionFastReport(const std::string &json) = 0;
};

//! true when a remove answer means the capture is gone.
inline bool RemoveEntryDone(EngineCode code)
{
    return code && (*code == 0 || *code == -1);
}

} // namespace platform::recognition
