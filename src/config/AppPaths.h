// Where the till's files are: everything lives beside the program (Config.xml, TundraConfig.xml,
// the settings, logs, pictures). Every path is absolute and built here; nothing changes the
// process's working directory. Tests give a folder of their own.
#pragma once

#include <filesystem>
#include <string_view>

namespace config {

class AppPaths
{
public:
    //! The folder and the program file; the program defaults to <folder>/FrontTill.
    explicit AppPaths(std::filesystem::path programDir, std::filesystem::path executable = {});
    //! The running program's folder (FRONTTILL_HOME when set) and file.
    static AppPaths ForRunningProgram();

    const std::filesystem::path &ProgramDir() const { return m_programDir; }
    const std::filesystem::path &Executable() const { return m_executable; }
    //! A file or folder beside the program.
    std::filesystem::path File(std::string_view name) const { return m_programDir / name; }

    std::filesystem::path ConfigXml() const { return File("Config.xml"); }
    std::filesystem::path DefaultValuesXml() const { return File("TundraConfig.xml"); }
    std::filesystem::path LogProperties() const { return File("logKit_touch.properties"); }
    std::filesystem::path TenantListsFile() const { return File("TenantLists.ini"); }
    std::filesystem::path ImagesDir() const { return File("Images"); }
    //! The build's fully upgraded empty database, beside the program file: a till without a
    //! database copies it.
    std::filesystem::path TemplateDatabase() const
    {
        return m_executable.parent_path() / "FrontTill.template.fdb";
    }
    //! The per-installation key that protects secrets kept in Config.xml.
    std::filesystem::path LocalKeyFile() const { return File("LocalKey.dat"); }

private:
    std::filesystem::path m_programDir;
    std::filesystem::path m_executable;
};

} // namespace config
