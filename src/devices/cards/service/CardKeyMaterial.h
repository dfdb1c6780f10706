// Where the till keeps its tenant's card key material: TillSettings.ini (readable by the till's
// user only), the keys, the access text and the value protected with the installation's local
// key ("enc1:"), the derivation name in clear. Installation writes them with
// `tillconfig --card-keys`; the start-up reads them into the process-wide key store.
#pragma once

#include "config/LocalSecret.h"
#include "devices/cards/readers/CardKeys.h"
#include "platform/SettingsFile.h"

#include <optional>

namespace devices::cards {

inline constexpr const char *kTillCardKeyA = "TillCardKeyA";
inline constexpr const char *kTillCardKeyB = "TillCardKeyB";
inline constexpr const char *kTillCardAccessConditions = "TillCardAccessConditions";
inline constexpr const char *kTillCardKeyValue = "TillCardKeyValue";
inline constexpr const char *kTillCardKeyDerivation = "TillCardKeyDerivation";

//! The material, or nothing when any part is missing or malformed (one log line naming the
//! setting, never its value).
std::optional<TCardKeyMaterial> ReadCardKeyMaterial(const platform::SettingsFile &settings,
                                                    const config::LocalSecret &secret);

//! Checks the four texts and writes them protected (the derivation in clear; empty means
//! "hmac-sha256"). core::EClientHint names the first text that is malformed.
void WriteCardKeyMaterial(const platform::SettingsFile &settings,
                          const config::LocalSecret &secret,
                          const std::string &keyA,
                          const std::string &keyB,
                          const std::string &accessConditions,
                          const std::string &keyValue,
                          const std::string &derivation);

} // namespace devices::cards
