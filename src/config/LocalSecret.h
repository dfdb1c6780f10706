// A per-installation random key, kept in a file only the till's user can read. It protects the
// few secrets that Config.xml must hold (the dial-up password), as the Windows tills used the
// user's data-protection service: a copied Config.xml is useless without this machine's key.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace config {

class LocalSecret
{
public:
    //! Reads the key file, or creates it (mode 0600) with a fresh random key when it is missing or
    //! does not hold a key.
    explicit LocalSecret(const std::filesystem::path &keyFile);

    //! "enc1:" followed by the AES cipher of the text; the empty text stays empty.
    std::string Protect(std::string_view plain) const;
    //! The plain text of a protected value; a value that is not in protected form or does not
    //! decrypt with this key is taken as plain text (files from before the protection).
    std::string Unprotect(std::string_view stored) const;

private:
    std::string m_hexKey;
};

} // namespace config
