#include "config/ICCardConfig.h"

#include "config/GbkXml.h"
#include "config/SettingAttributes.h"
#include "config/SettingsInstance.h"
#include "core/AtomicFile.h"

namespace config {

namespace {

const char *const kICCardLoadError = "配置文件(ICCardConfig.xml)出错，请重新配置!";

TSettingsInstance<TICCardConfig> &Instance()
{
    static TSettingsInstance<TICCardConfig> instance;
    return instance;
}

} // namespace

TICCardConfig::TICCardConfig(std::shared_ptr<const TDeviceSettingsContext> ctx)
    : m_ctx(std::move(ctx))
{
    const auto file = FileName();
    if (std::filesystem::exists(file))
        LoadFromFile(file);
    else
        SaveToFile(file);
}

void TICCardConfig::LoadFromFile(const std::filesystem::path &file)
{
    TPrinter printer = Printer;
    TReader reader = Reader;
    try {
        pugi::xml_document doc;
        detail::ReadSettingsDocument(file, doc);
        for (const pugi::xml_node &node : doc.document_element().children()) {
            const std::string_view name = node.name();
            if (name == "Printer")
                printer = TPrinter::ReadFromNode(node, *m_ctx);
            else if (name == "Reader")
                reader = TReader::ReadFromNode(node, *m_ctx);
        }
    } catch (const std::exception &e) {
        throw ENoConfigFileError(std::string(kICCardLoadError) + e.what());
    }
    Printer = std::move(printer);
    Reader = std::move(reader);
}

void TICCardConfig::SaveToFile(const std::filesystem::path &file) const
{
    core::WriteFileAtomically(file, SaveToBytes());
}

std::string TICCardConfig::SaveToBytes() const
{
    pugi::xml_document doc;
    StartGbkXml(doc);
    pugi::xml_node root = doc.append_child("ICCardConfig");
    Printer.WriteToNode(root.append_child("Printer"), *m_ctx);
    Reader.WriteToNode(root.append_child("Reader"), *m_ctx);
    return GbkXmlBytes(doc);
}

std::shared_ptr<const TICCardConfig> TICCardConfig::SaveAndReload() const
{
    SaveToFile(FileName());
    return ReloadInstance();
}

std::shared_ptr<const TICCardConfig> TICCardConfig::ReloadInstance() const
{
    auto fresh = std::make_shared<const TICCardConfig>(m_ctx);
    Instance().Set(fresh);
    return fresh;
}

void SetICCardConfig(std::shared_ptr<const TICCardConfig> config)
{
    Instance().Set(std::move(config));
}

std::shared_ptr<const TICCardConfig> GetICCardConfig()
{
    return Instance().Get(DeviceSettingsContext());
}

void ResetICCardConfigInstance()
{
    Instance().Set(nullptr);
}

} // namespace config
