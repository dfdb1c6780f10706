// Who this till is: the tenant's book code, the branch number (99 is the management centre), the
// installation identifier and the tenant's signing key, all kept in the settings file beside the
// program. The signing key is a secret: it never goes into a log line or a text dump.
#pragma once

#include "platform/SettingsFile.h"

#include <string>

namespace config {

struct TTillIdentity
{
    std::string BookCode;
    std::string BranchNum;
    std::string InstallId;
    std::string SigningKey;

    //! The branch number as a number; 0 when it is not one.
    int BranchNumber() const;
    //! Book code, branch and installation, for the log (the key only as "set" or "not set").
    std::string Describe() const;
};

inline constexpr const char *kTillBookCode = "TillBookCode";
inline constexpr const char *kTillBranchNum = "TillBranchNum";
inline constexpr const char *kTillInstallId = "TillInstallId";
inline constexpr const char *kTillSigningKey = "TillSigningKey";
//! The gift-card server's sign key (a secret, like the signing key).
inline constexpr const char *kTillGiftCardSignKey = "TillGiftCardSignKey";
//! The two queue keys of the electronic coupons' redemption messages (empty by default; a
//! message without them is not sent).
inline constexpr const char *kTillMCouponQueueKey = "TillMCouponQueueKey";
inline constexpr const char *kTillMCouponSecondKey = "TillMCouponSecondKey";
//! The tenant's scope identifier, the key of its electronic cards' activation QR codes.
inline constexpr const char *kTillScopeId = "TillScopeId";

//! The identity as the settings file holds it; missing keys are empty.
TTillIdentity ReadTillIdentity(const platform::SettingsFile &settings);
void WriteTillIdentity(const platform::SettingsFile &settings, const TTillIdentity &identity);

} // namespace config
