// The typed calls into WmAceKG-x86.dll and iot_sdk.dll over the vendor seam: texts go in as
// byte strings, results come back in caller-owned buffers of 401 bytes read up to the first
// NUL, a boolean travels as 1 or 0. Calls into one library are serialised by its own lock (the
// sale screen and the workers call it at once). An entry point the library does not export is
// never called and answers "not done".
#pragma once

#include "devices/vendor/VendorLibrary.h"
#include "platform/recognition/RecognitionEngines.h"

#include <mutex>

namespace devices::recognition {

using platform::recognition::EngineCode;
using platform::recognition::TDetectResult;

//! The caller-owned result buffers of the library.
inline constexpr std::size_t kWmAceBufferSize = 401;

class TWmAceKGLibrary final : public platform::recognition::IWmAceEngine
{
public:
    explicit TWmAceKGLibrary(TVendorLibrary &library);

    EngineCode Init() override;
    EngineCode SetCameraId(std::int32_t camera) override;
    EngineCode GetScaleBitmap(std::string &first, std::string &second) override;
    EngineCode SaveScaleSetting(std::int32_t x, std::int32_t y, std::int32_t width,
                                std::int32_t height) override;
    EngineCode GetScaleSetting(std::int32_t &x, std::int32_t &y, std::int32_t &width,
                               std::int32_t &height) override;
    EngineCode AutoDetect(TDetectResult &result) override;
    EngineCode SetFeedBack(const std::string &itemNum, const std::string &session, bool hit,
                           const std::string &nameUtf8) override;
    EngineCode SetFeedBackMixed(const std::string &itemNum, const std::string &session, bool hit,
                                const std::string &nameUtf8, bool mixed,
                                std::optional<std::int32_t> position) override;
    EngineCode AutoDetectWithPic(TDetectResult &result) override;
    EngineCode UploadSingleData(const std::string &itemNum, const std::string &tenant,
                                const std::string &session) override;
    EngineCode CropPicture(std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height, const std::string &source,
                           std::string &resultPath) override;
    EngineCode ReopenCamera(std::int32_t camera) override;
    EngineCode SetCustomerCode(const std::string &code, std::int32_t learning) override;
    EngineCode UploadDatabase(const std::string &tenant) override;
    EngineCode DownloadDatabase(const std::string &tenant, const std::string &name) override;
    EngineCode DownloadDatabaseAuto(const std::string &tenant) override;
    EngineCode GetDownloadDatabaseSize(const std::string &tenant, std::int32_t &size) override;
    EngineCode DownloadDataByCustomerCode(const std::string &code) override;
    EngineCode DownloadNewDataByCustomerCode(const std::string &code) override;
    EngineCode ImportData(const std::string &file) override;
    EngineCode ExportData(std::string &file) override;
    EngineCode ClearEmptyData() override;
    EngineCode Close() override;

private:
    EngineCode Call(std::string_view entry, std::vector<VendorArg> args);

    TVendorLibrary &m_library;
    std::mutex m_calls;
};

class TIotSdkLibrary final : public platform::recognition::IIotSdk
{
public:
    explicit TIotSdkLibrary(TVendorLibrary &library);
    EngineCode TransactionFastReport(const std::string &json) override;

private:
    TVendorLibrary &m_library;
    std::mutex m_calls;
};

} // namespace devices::recognition
