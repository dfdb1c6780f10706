// The repair settings of FBRepair.ini in the program folder (section "Configuration"): whether
// the till backs its database up every day, restores it from a fresh backup every few days
// and repairs it when damage was found, whether a repair is pending, and when the last restore
// succeeded. Also where the database password comes from for the tools that check the file.
#pragma once

#include "core/TDateTime.h"
#include "localdb/ShopDBPool.h"

#include <filesystem>
#include <string>

namespace shell::dbrepair {

inline constexpr const char *kRepairIni = "FBRepair.ini";
inline constexpr const char *kRepairSection = "Configuration";
//! LastRepairDate when the key is absent from an existing file.
inline constexpr const char *kAbsentRepairDate = "20010101 01:01:01";

class TFBRepair
{
public:
    bool AutoBak = false;
    bool AutoRepair = false;
    bool NeedRepair = false;
    int RepairDays = 7;
    core::TDateTime LastRepairDate;
    //! The file the settings were read from and are saved to.
    std::filesystem::path FileName;

    //! Reads FBRepair.ini of the program folder; when it does not exist, writes it with the
    //! defaults (LastRepairDate the zero date) and answers those.
    static TFBRepair Create(const std::filesystem::path &programDir);
    //! Writes all five keys, the whole file at once (its other lines kept).
    void Save() const;
};

//! The database password of the tools: the "BookInfo" value of TillSettings.ini, else
//! "DataProject" of Database.ini, deciphered with the store key (no lower-casing); the factory
//! password when neither holds one that deciphers. Never logged.
std::string GetDatabasePassword(const localdb::TShopDBSettings &settings);

} // namespace shell::dbrepair
