// The vendor print paths on Simulated libraries: a program folder of its own with the picture
// files a test puts there, a report that exports canned lines and a picture, and the calls the
// libraries recorded.
#pragma once

#include "core/AtomicFile.h"
#include "core/Gbk.h"
#include "devices/printing/vendor/VendorPrintDevices.h"
#include "platform/ports/PortMap.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <mutex>

namespace devices::vendortest {

//! A report whose text export is the given lines and whose picture is `picture` (none when
//! empty); each picture export writes a new text so that copies can be told apart.
class CannedReport final : public platform::printing::IPrintableReport
{
public:
    explicit CannedReport(std::vector<std::string> textLines, std::string pictureText = "BM-receipt")
        : lines(std::move(textLines))
        , picture(std::move(pictureText))
    {}
    std::vector<std::string> ExportTextLines(const std::filesystem::path &path) override
    {
        ++textExports;
        std::string text;
        for (const std::string &line : lines)
            text += line + "\r\n";
        core::WriteFileAtomically(path, text);
        return lines;
    }
    bool ExportPicture(const std::filesystem::path &path) override
    {
        ++pictureExports;
        std::filesystem::remove(path);
        if (picture.empty())
            return false;
        core::WriteFileAtomically(path, picture + std::to_string(pictureExports));
        return true;
    }
    int Copies() const override { return 1; }
    platform::printing::ReportPageSettings PageSettings() const override { return {}; }

    std::vector<std::string> lines;
    std::string picture;
    int textExports = 0;
    int pictureExports = 0;
};

inline platform::PortMap NoPorts()
{
    return platform::PortMap(std::map<std::string, std::string, std::less<>>{});
}

inline std::string Gbk(const char *utf8)
{
    return core::Utf8ToGbk(utf8);
}

class VendorPrintTest : public ::testing::Test
{
protected:
    VendorPrintTest()
    {
        for (const char *file : {"ZQDeviceSDK.dll", "pos_ad_youan.dll", "POS_SDK.dll",
                                 "pos_ad_freshstar.dll", "wintec_pos_ad_dll_s66.dll"})
            Put(file);
    }

    std::shared_ptr<SimulatedBackend> Sim(const char *library)
    {
        return backends.Simulator(library);
    }
    void Put(const char *name, const std::string &bytes = "BM")
    {
        std::filesystem::create_directories((dir / name).parent_path());
        core::WriteFileAtomically(dir / name, bytes);
    }
    bool Exists(const char *name) const { return std::filesystem::exists(dir / name); }
    std::string Path(const char *name) const { return VendorPath(dir / name); }

    //! The recorded calls of a library, these entries only when given.
    std::vector<VendorCall> Calls(const char *library,
                                  std::set<std::string, std::less<>> only = {})
    {
        std::vector<VendorCall> calls;
        for (const VendorCall &call : Sim(library)->Calls())
            if (only.empty() || only.count(call.entry))
                calls.push_back(call);
        return calls;
    }

    testsupport::TempDir dir;
    testsupport::LogCapture log;
    DeviceBackendRegistry backends{true};
    VendorLibraryRegistry libraries{dir.Path(), backends, nullptr};
    ReceiptPrintQueue queue;
    VendorPrintSettings settings;
    std::vector<std::string> sent;
    bool connected = true;
    VendorPrintDevices devices{libraries, dir.Path(), queue, [this] { return settings; },
                               [this](const std::string &command) {
                                   if (!connected)
                                       return false;
                                   sent.push_back(command);
                                   return true;
                               }};
};

//! Shorthands for the expected calls.
inline VendorCall Call(std::string entry, std::vector<VendorArg> args = {})
{
    return VendorCall{std::move(entry), std::move(args)};
}

} // namespace devices::vendortest
