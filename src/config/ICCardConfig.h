// The member-card device settings file ICCardConfig.xml beside the program: the card reader and
// the printer used with card operations, with the "Printer" and "Reader" sections and reading
// rules of PosConfig.xml. The settings screen fills it from PosConfig.xml's sections
// (TPrinter::Clone, TReader::Clone) and saves it; the card services read the process-wide
// instance.
#pragma once

#include "config/PosConfig.h"

#include <filesystem>
#include <memory>

namespace config {

class TICCardConfig
{
public:
    //! The default sections; then the file is loaded when it exists, else written with them.
    //! Throws ENoConfigFileError for a file that cannot be read.
    explicit TICCardConfig(std::shared_ptr<const TDeviceSettingsContext> ctx);

    TPrinter Printer;
    TReader Reader;

    //! Replaces the sections by the file's; on ENoConfigFileError nothing has changed.
    void LoadFromFile(const std::filesystem::path &file);
    void SaveToFile(const std::filesystem::path &file) const;
    //! The GBK document SaveToFile writes.
    std::string SaveToBytes() const;
    //! Writes this object, reads it back into a new process-wide instance and answers it.
    std::shared_ptr<const TICCardConfig> SaveAndReload() const;
    //! Reads the file written already into a new process-wide instance and answers it.
    std::shared_ptr<const TICCardConfig> ReloadInstance() const;

    std::filesystem::path FileName() const { return m_ctx->ProgramDir / "ICCardConfig.xml"; }

private:
    std::shared_ptr<const TDeviceSettingsContext> m_ctx;
};

//! The process-wide instance, constructed on first use; when construction throws, nothing is
//! kept and the next call tries again.
std::shared_ptr<const TICCardConfig> GetICCardConfig();
//! Makes `config` the process-wide instance without writing the file (the start-up puts in one
//! whose printer and reader are the device settings').
void SetICCardConfig(std::shared_ptr<const TICCardConfig> config);
//! Drops the instance held (SetDeviceSettingsContext calls it).
void ResetICCardConfigInstance();

} // namespace config
