/*
 * Turns typed SDK calls into calls by entry name on one library object taken from the registry.
 * Each status comes back as an int, with kSdkNotDone where the library gave no result, and text
 * answers travel through a buffer that lives only for the call. LoadMasfPosSdk comes first; after
 * that, the status of a failed call can be handed to get_error_msg for its text.
 */
#include "devices/vendor/masf/MasfPosSdk.h"

#include "core/Gbk.h"
#include "devices/vendor/VendorLibraries.h"
#include "devices/vendor/VendorLibraryRegistry.h"

namespace devices {

namespace {

// An empty result means the call produced no status at all; mapping it to kSdkNotDone lets callers
// test a single int for both cases.
int MasfStatus(const VendorResult &result)
{
    return result ? static_cast<int>(*result) : platform::printing::IMasfPosSdk::kSdkNotDone;
}

//! Runs a call that fills a buffer of `size` bytes and takes the text the SDK left in it.
template <typename Call>
int MasfIntoBuffer(std::string &out, std::size_t size, Call &&call)
{
    // The caller's string is overwritten whatever the status, so the status has to be checked
    // before the text is used. The bytes are passed on as the SDK wrote them, without the
    // conversion get_error_msg makes.
    VendorBuffer buffer(size);
    const int status = MasfStatus(call(buffer));
    out = buffer.UntilNul();
    return status;
}

} // namespace

// Both references are kept for the object's life, so the registry must outlive it.
TMasfPosSdk::TMasfPosSdk(VendorLibraryRegistry &libraries)
    : m_libraries(libraries)
    , m_lib(libraries.Library(kFile))
{}

bool TMasfPosSdk::LoadMasfPosSdk()
{
    return m_libraries.LoadMasfPosSdk();
}

bool TMasfPosSdk::Loaded() const
{
    return m_lib.Loaded();
}

int TMasfPosSdk::get_pos_sdk_version()
{
    return MasfStatus(m_lib.Invoke("get_pos_sdk_version"));
}

int TMasfPosSdk::set_token(const std::string &token)
{
    return MasfStatus(m_lib.Invoke("set_token", {VendorText(token)}));
}

int TMasfPosSdk::set_app_infos(const std::string &appId,
                               const std::string &appSecret,
                               const std::string &kind)
{
    return MasfStatus(m_lib.Invoke("set_app_infos",
                                   {VendorText(appId), VendorText(appSecret), VendorText(kind)}));
}

int TMasfPosSdk::get_token(std::string &out, std::size_t bufferSize)
{
    return MasfIntoBuffer(out, bufferSize, [&](VendorBuffer &buffer) {
        return m_lib.Invoke("get_token", {Lend(buffer), static_cast<std::int64_t>(bufferSize)});
    });
}

int TMasfPosSdk::get_template_type(std::string &out, std::size_t bufferSize)
{
    return MasfIntoBuffer(out, bufferSize, [&](VendorBuffer &buffer) {
        return m_lib.Invoke("get_template_type",
                            {Lend(buffer), static_cast<std::int64_t>(bufferSize)});
    });
}

int TMasfPosSdk::get_template_by_condition(const std::string &condition,
                                           const std::string &extra,
                                           std::string &out,
                                           std::size_t bufferSize)
{
    return MasfIntoBuffer(out, bufferSize, [&](VendorBuffer &buffer) {
        return m_lib.Invoke("get_template_by_condition",
                            {VendorText(condition),
                             VendorText(extra),
                             Lend(buffer),
                             static_cast<std::int64_t>(bufferSize)});
    });
}

int TMasfPosSdk::get_command(const std::string &templateId,
                             const std::string &data,
                             const std::string &extra,
                             std::string &out,
                             std::size_t bufferSize)
{
    return MasfIntoBuffer(out, bufferSize, [&](VendorBuffer &buffer) {
        // The length counts bytes, not characters: a text of three two-byte GBK characters is
        // announced as 6.
        return m_lib.Invoke("get_command",
                            {VendorText(templateId),
                             data,
                             static_cast<std::int64_t>(data.size()),
                             VendorText(extra),
                             Lend(buffer),
                             static_cast<std::int64_t>(bufferSize)});
    });
}

int TMasfPosSdk::print_to_driver(const std::string &printerName, const std::string &command)
{
    // The command goes over without VendorText, so the bytes that get_command returned are not
    // converted a second time; only the printer name is.
    return MasfStatus(m_lib.Invoke("print_to_driver", {VendorText(printerName), command}));
}

std::string TMasfPosSdk::get_error_msg(int status)
{
    VendorBuffer buffer(kErrorTextBuffer);
    const VendorResult result =
        m_lib.Invoke("get_error_msg", {static_cast<std::int64_t>(status), Lend(buffer)});
    // Here 0 stands for "no text", so it gives an empty string just as a call without a result
    // does.
    if (!result || *result == 0)
        return {};
    return core::GbkToUtf8(buffer.UntilNul(), core::GbkMode::Lenient);
}

} // namespace devices
