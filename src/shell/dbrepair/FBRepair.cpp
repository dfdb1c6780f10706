#include "shell/dbrepair/FBRepair.h"

#include "core/Codec.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/IniFile.h"
#include "localdb/PasswordStores.h"
#include "platform/SettingsFile.h"

namespace shell::dbrepair {

namespace {

core::TDateTime ReadRepairDate(const core::TIniFile &ini)
{
    const std::string text = ini.ReadString(kRepairSection, "LastRepairDate", kAbsentRepairDate);
    try {
        return core::IsoStrToDateTime(text);
    } catch (const core::Exception &) {
        // An unreadable date counts as long ago: the next periodic restore is due.
        return core::TDateTime(0.0);
    }
}

} // namespace

TFBRepair TFBRepair::Create(const std::filesystem::path &programDir)
{
    TFBRepair settings;
    settings.FileName = programDir / kRepairIni;
    std::error_code ec;
    if (!std::filesystem::exists(settings.FileName, ec)) {
        settings.Save();
        return settings;
    }
    const core::TIniFile ini(settings.FileName);
    settings.AutoBak = ini.ReadBool(kRepairSection, "AutoBak", false);
    settings.AutoRepair = ini.ReadBool(kRepairSection, "AutoRepair", false);
    settings.NeedRepair = ini.ReadBool(kRepairSection, "NeedRepair", false);
    settings.RepairDays = ini.ReadInteger(kRepairSection, "RepairDays", 7);
    settings.LastRepairDate = ReadRepairDate(ini);
    return settings;
}

void TFBRepair::Save() const
{
    core::TIniFile ini(FileName);
    ini.WriteBool(kRepairSection, "AutoBak", AutoBak);
    ini.WriteBool(kRepairSection, "AutoRepair", AutoRepair);
    ini.WriteBool(kRepairSection, "NeedRepair", NeedRepair);
    ini.WriteInteger(kRepairSection, "RepairDays", RepairDays);
    ini.WriteString(kRepairSection, "LastRepairDate", core::DateTimeToIsoStr(LastRepairDate));
    ini.UpdateFile();
}

std::string GetDatabasePassword(const localdb::TShopDBSettings &settings)
{
    const platform::SettingsFile tillSettings =
        platform::SettingsFile::InProgramDir(settings.ProgramDir);
    std::string enciphered = platform::ReadBookInfo(tillSettings);
    if (enciphered.empty())
        enciphered = localdb::ReadIniValue(
            settings.ProgramDir / "Database.ini", "Configuration", "DataProject");
    // the pool reports an unreadable store; the tools use the default
    const std::string password =
        enciphered.empty()
            ? std::string()
            : localdb::DecipherDatabasePassword(enciphered, settings.PasswordStoreKey).value_or("");
    return password.empty() ? settings.FactoryPassword : password;
}

} // namespace shell::dbrepair
