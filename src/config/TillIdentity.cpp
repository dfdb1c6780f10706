/*
 * Loads and stores the four identity settings as plain text. Nothing is checked on reading;
 * BranchNumber judges its text at each call.
 */
#include "config/TillIdentity.h"

#include <charconv>

namespace config {

int TTillIdentity::BranchNumber() const
{
    int value = 0;
    // from_chars accepts no leading space or plus sign and may stop early, so the end is checked
    // too: "12a" parses as 12 but yields 0, as does a number too large for int.
    const auto [end, ec] =
        std::from_chars(BranchNum.data(), BranchNum.data() + BranchNum.size(), value);
    return ec == std::errc() && end == BranchNum.data() + BranchNum.size() ? value : 0;
}

std::string TTillIdentity::Describe() const
{
    return "BookCode=" + BookCode + " BranchNum=" + BranchNum + " InstallId=" + InstallId
           + " SigningKey=" + (SigningKey.empty() ? "(not set)" : "(set)");
}

TTillIdentity ReadTillIdentity(const platform::SettingsFile &settings)
{
    const auto keys = settings.ReadAll();
    auto get = [&](const char *key) {
        const auto it = keys.find(key);
        return it == keys.end() ? std::string() : it->second;
    };
    // Filled by position: the order must match the members of TTillIdentity, and as all are
    // strings a swap would still compile.
    return {get(kTillBookCode), get(kTillBranchNum), get(kTillInstallId), get(kTillSigningKey)};
}

void WriteTillIdentity(const platform::SettingsFile &settings, const TTillIdentity &identity)
{
    settings.Write(kTillBookCode, identity.BookCode);
    settings.Write(kTillBranchNum, identity.BranchNum);
    settings.Write(kTillInstallId, identity.InstallId);
    settings.Write(kTillSigningKey, identity.SigningKey);
}

} // namespace config
