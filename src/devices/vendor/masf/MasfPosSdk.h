// The two-colour receipt printer's SDK (masf_pos_sdk.dll) on the vendor seam: the loader of the
// registry and typed calls over buffers the binding owns for the length of each call. Texts the
// SDK takes in the system code page are turned into GBK here; the data text of get_command is
// handed over as the caller gives it (already in the SDK's code page). Safe from any thread once
// loaded: the print jobs call get_command, get_error_msg and print_to_driver.
#pragma once

#include "platform/printing/IMasfPosSdk.h"

namespace devices {

class VendorLibraryRegistry;
class TVendorLibrary;

class TMasfPosSdk final : public platform::printing::IMasfPosSdk
{
public:
    //! The size of the buffer get_error_msg copies its text into.
    static constexpr std::size_t kErrorTextBuffer = 1024;
    //! The library file the SDK is loaded from.
    static constexpr const char *kFile = "masf_pos_sdk.dll";

    explicit TMasfPosSdk(VendorLibraryRegistry &libraries);

    bool LoadMasfPosSdk() override;
    bool Loaded() const override;
    int get_pos_sdk_version() override;
    int set_token(const std::string &token) override;
    int set_app_infos(const std::string &appId,
                      const std::string &appSecret,
                      const std::string &kind) override;
    int get_token(std::string &out, std::size_t bufferSize) override;
    int get_template_type(std::string &out, std::size_t bufferSize) override;
    int get_template_by_condition(const std::string &condition,
                                  const std::string &extra,
                                  std::string &out,
                                  std::size_t bufferSize) override;
    int get_command(const std::string &templateId,
                    const std::string &data,
                    const std::string &extra,
                    std::string &out,
                    std::size_t bufferSize) override;
    int print_to_driver(const std::string &printerName, const std::string &command) override;
    std::string get_error_msg(int status) override;

private:
    VendorLibraryRegistry &m_libraries;
    TVendorLibrary &m_lib;
};

} // namespace devices
