// The two-colour receipt printer maker's SDK as the till uses it: registering the till's
// account, the access token (kept inside the SDK), the template types and templates of its
// template service, turning a template and order data into a printer command text, and sending
// that text to the printer driver. Texts go in as the till holds them (the binding turns them
// into the SDK's code page where it needs to); every call answers the SDK's status, 0 meaning
// success, or kSdkNotDone when the SDK is not loaded. The device layer implements it; the report
// layer calls it, so neither includes the other.
#pragma once

#include <cstddef>
#include <string>

namespace platform::printing {

class IMasfPosSdk
{
public:
    //! The answer of a call that was not made (the SDK is not loaded in this process).
    static constexpr int kSdkNotDone = -1;
    //! `get_command`'s status for a buffer that is too small.
    static constexpr int kBufferTooSmall = 2;
    //! The buffer sizes of the calls.
    static constexpr std::size_t kSmallBuffer = 10'240;
    static constexpr std::size_t kTemplateBuffer = 1'024'000;
    static constexpr std::size_t kLargeCommandBuffer = 5'120'000;

    virtual ~IMasfPosSdk() = default;

    //! Loads the SDK once for the process and resolves its entry points; shows the loader's
    //! message and answers false when it cannot. Called on the user-interface thread.
    virtual bool LoadMasfPosSdk() = 0;
    //! True once the SDK is loaded in this process.
    virtual bool Loaded() const = 0;

    //! Looked up with the others; the till never calls them.
    virtual int get_pos_sdk_version() = 0;
    virtual int set_token(const std::string &token) = 0;

    virtual int set_app_infos(const std::string &appId,
                              const std::string &appSecret,
                              const std::string &kind) = 0;
    //! The token stays in `out` for the caller only; it must never be logged.
    virtual int get_token(std::string &out, std::size_t bufferSize) = 0;
    //! UTF-8 JSON list of {"code","name"} objects.
    virtual int get_template_type(std::string &out, std::size_t bufferSize) = 0;
    //! UTF-8 JSON templates of the types in `condition`.
    virtual int get_template_by_condition(const std::string &condition,
                                          const std::string &extra,
                                          std::string &out,
                                          std::size_t bufferSize) = 0;
    //! The printer command text for a template and the order data (`data` as the SDK takes it:
    //! bytes in the system code page; its length is counted in bytes).
    virtual int get_command(const std::string &templateId,
                            const std::string &data,
                            const std::string &extra,
                            std::string &out,
                            std::size_t bufferSize) = 0;
    virtual int print_to_driver(const std::string &printerName, const std::string &command) = 0;
    //! The text of a status; empty when the SDK gives none.
    virtual std::string get_error_msg(int status) = 0;
};

} // namespace platform::printing
