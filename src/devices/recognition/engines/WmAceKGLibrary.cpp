#include "devices/recognition/engines/WmAceKGLibrary.h"

namespace devices::recognition {

namespace {

EngineCode WmAceCodeOf(VendorResult result)
{
    if (!result)
        return std::nullopt;
    return static_cast<std::int32_t>(*result);
}

std::int64_t WmAceFlag(bool value)
{
    return value ? 1 : 0;
}

} // namespace

TWmAceKGLibrary::TWmAceKGLibrary(TVendorLibrary &library)
    : m_library(library)
{
}

EngineCode TWmAceKGLibrary::Call(std::string_view entry, std::vector<VendorArg> args)
{
    std::lock_guard guard(m_calls);
    return WmAceCodeOf(m_library.Invoke(entry, std::move(args)));
}

EngineCode TWmAceKGLibrary::Init()
{
    return Call("Init", {});
}

EngineCode TWmAceKGLibrary::SetCameraId(std::int32_t camera)
{
    return Call("SetCameraId", {std::int64_t{camera}});
}

EngineCode TWmAceKGLibrary::GetScaleBitmap(std::string &first, std::string &second)
{
    VendorBuffer a(kWmAceBufferSize);
    VendorBuffer b(kWmAceBufferSize);
    const EngineCode code = Call("GetScaleBitmap", {Lend(a), Lend(b)});
    first = a.UntilNul();
    second = b.UntilNul();
    return code;
}

EngineCode TWmAceKGLibrary::SaveScaleSetting(std::int32_t x, std::int32_t y, std::int32_t width,
                                             std::int32_t height)
{
    return Call("SaveScaleSetting",
                {std::int64_t{x}, std::int64_t{y}, std::int64_t{width}, std::int64_t{height}});
}

EngineCode TWmAceKGLibrary::GetScaleSetting(std::int32_t &x, std::int32_t &y,
                                            std::int32_t &width, std::int32_t &height)
{
    VendorBuffer bx(4), by(4), bw(4), bh(4);
    const EngineCode code = Call("GetScaleSetting", {Lend(bx), Lend(by), Lend(bw), Lend(bh)});
    x = bx.ReadInt32();
    y = by.ReadInt32();
    width = bw.ReadInt32();
    height = bh.ReadInt32();
    return code;
}

EngineCode TWmAceKGLibrary::AutoDetect(TDetectResult &result)
{
    VendorBuffer goods(kWmAceBufferSize);
    VendorBuffer session(kWmAceBufferSize);
    const EngineCode code = Call("AutoDetect", {Lend(goods), Lend(session)});
    result.Goods = goods.UntilNul();
    result.Session = session.UntilNul();
    result.PicturePath.clear();
    return code;
}

EngineCode TWmAceKGLibrary::SetFeedBack(const std::string &itemNum, const std::string &session,
                                        bool hit, const std::string &nameUtf8)
{
    return Call("SetFeedBack", {itemNum, session, WmAceFlag(hit), nameUtf8});
}

EngineCode TWmAceKGLibrary::SetFeedBackMixed(const std::string &itemNum,
                                             const std::string &session, bool hit,
                                             const std::string &nameUtf8, bool mixed,
                                             std::optional<std::int32_t> position)
{
    std::vector<VendorArg> args{itemNum, session, WmAceFlag(hit), nameUtf8, WmAceFlag(mixed)};
    if (position)
        args.emplace_back(std::int64_t{*position});
    return Call("SetFeedBackMixed", std::move(args));
}

EngineCode TWmAceKGLibrary::AutoDetectWithPic(TDetectResult &result)
{
    VendorBuffer goods(kWmAceBufferSize);
    VendorBuffer session(kWmAceBufferSize);
    VendorBuffer picture(kWmAceBufferSize);
    const EngineCode code =
        Call("AutoDetectWithPic", {Lend(goods), Lend(session), Lend(picture)});
    result.Goods = goods.UntilNul();
    result.Session = session.UntilNul();
    result.PicturePath = picture.UntilNul();
    return code;
}

EngineCode TWmAceKGLibrary::UploadSingleData(const std::string &itemNum,
                                             const std::string &tenant,
                                             const std::string &session)
{
    return Call("UploadSingleData", {itemNum, tenant, session});
}

EngineCode TWmAceKGLibrary::CropPicture(std::int32_t x, std::int32_t y, std::int32_t width,
                                        std::int32_t height, const std::string &source,
                                        std::string &resultPath)
{
    VendorBuffer result(kWmAceBufferSize);
    const EngineCode code = Call("CropPicture", {std::int64_t{x}, std::int64_t{y},
                                                 std::int64_t{width}, std::int64_t{height},
                                                 source, Lend(result)});
    resultPath = result.UntilNul();
    return code;
}

EngineCode TWmAceKGLibrary::ReopenCamera(std::int32_t camera)
{
    return Call("ReopenCamera", {std::int64_t{camera}});
}

EngineCode TWmAceKGLibrary::SetCustomerCode(const std::string &code, std::int32_t learning)
{
    return Call("SetCustomerCode", {code, std::int64_t{learning}});
}

EngineCode TWmAceKGLibrary::UploadDatabase(const std::string &tenant)
{
    return Call("UploadDatabase", {tenant});
}

EngineCode TWmAceKGLibrary::DownloadDatabase(const std::string &tenant, const std::string &name)
{
    return Call("DownloadDatabase", {tenant, name});
}

EngineCode TWmAceKGLibrary::DownloadDatabaseAuto(const std::string &tenant)
{
    return Call("DownloadDatabaseAuto", {tenant});
}

EngineCode TWmAceKGLibrary::GetDownloadDatabaseSize(const std::string &tenant,
                                                    std::int32_t &size)
{
    VendorBuffer out(4);
    const EngineCode code = Call("GetDownloadDatabaseSize", {tenant, Lend(out)});
    size = out.ReadInt32();
    return code;
}

EngineCode TWmAceKGLibrary::DownloadDataByCustomerCode(const std::string &code)
{
    return Call("DownloadDataByCustomerCode", {code});
}

EngineCode TWmAceKGLibrary::DownloadNewDataByCustomerCode(const std::string &code)
{
    return Call("DownloadNewDataByCustomerCode", {code});
}

EngineCode TWmAceKGLibrary::ImportData(const std::string &file)
{
    return Call("ImportData", {file});
}

EngineCode TWmAceKGLibrary::ExportData(std::string &file)
{
    VendorBuffer out(kWmAceBufferSize);
    const EngineCode code = Call("ExportData", {Lend(out)});
    file = out.UntilNul();
    return code;
}

EngineCode TWmAceKGLibrary::ClearEmptyData()
{
    return Call("ClearEmptyData", {});
}

EngineCode TWmAceKGLibrary::Close()
{
    return Call("Close", {});
}

TIotSdkLibrary::TIotSdkLibrary(TVendorLibrary &library)
    : m_library(library)
{
}

EngineCode TIotSdkLibrary::TransactionFastReport(const std::string &json)
{
    std::lock_guard guard(m_calls);
    return WmAceCodeOf(m_library.Invoke("iotsdk_transaction_fast_report", {json}));
}

} // namespace devices::recognition
