// The enciphered form in which the database password is kept in its two
// stores: AES in ECB mode under a key given as hexadecimal text, PKCS#7
// padding, written as lower-case hexadecimal pairs. The key is a setting; the
// form only keeps the password from being read at a glance (the real
// protection is the stores' file mode), so nothing else should rely on it.
#pragma once

#include <string>
#include <string_view>

namespace localdb {

//! Plain text and key are trimmed; the key's hexadecimal digits give 16, 24 or 32 bytes, else
//! core::Exception. Result: lower-case hexadecimal.
std::string EncryptWithHexKey(std::string_view plain, std::string_view hexKey);
//! The reverse; padding is removed only when it is valid PKCS#7, blanks are removed from the
//! result, which is lower-cased when `lower` is set. A cipher text that is not whole blocks
//! raises core::Exception.
std::string DecryptWithHexKey(std::string_view cipher, std::string_view hexKey, bool lower = false);

} // namespace localdb
