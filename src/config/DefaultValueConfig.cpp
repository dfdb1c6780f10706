#include "config/DefaultValueConfig.h"

#include "config/GbkXml.h"
#include "core/AtomicFile.h"
#include "core/Codec.h"

#include <pugixml.hpp>

namespace config {

TDefaultValueConfig::TDefaultValueConfig(const std::filesystem::path &programDir,
                                         std::string_view fileName)
    : m_fileName(programDir
                 / (fileName.empty() ? std::string_view("DefaultValueConfig.xml") : fileName))
{
    std::error_code ec;
    if (std::filesystem::exists(m_fileName, ec))
        LoadFromFile(m_fileName);
    else
        SaveToFile(m_fileName);
}

std::string TDefaultValueConfig::GetValue(std::string_view key) const
{
    for (const auto &[k, v] : m_pairs) {
        if (k == key)
            return v;
    }
    return {};
}

void TDefaultValueConfig::SetValue(std::string_view key, std::string_view value)
{
    for (auto &[k, v] : m_pairs) {
        if (k == key) {
            v = value;
            return;
        }
    }
    m_pairs.emplace_back(key, value);
}

void TDefaultValueConfig::Save() const
{
    SaveToFile(m_fileName);
}

void TDefaultValueConfig::LoadFromFile(const std::filesystem::path &file)
{
    const auto bytes = core::ReadWholeFile(file);
    if (!bytes)
        return;
    try {
        LoadFromBytes(*bytes);
    } catch (const std::exception &) {
        // A damaged file is replaced by the next Save.
    }
}

void TDefaultValueConfig::LoadFromBytes(std::string_view gbkBytes)
{
    pugi::xml_document doc;
    ParseGbkXml(gbkBytes, doc);
    for (const pugi::xml_node &node : doc.document_element().children("ObjectMap")) {
        m_pairs.emplace_back(std::string(core::TrimControl(node.attribute("Key").value())),
                             std::string(core::TrimControl(node.attribute("Value").value())));
    }
}

std::string TDefaultValueConfig::SaveToBytes() const
{
    pugi::xml_document doc;
    StartGbkXml(doc);
    pugi::xml_node root = doc.append_child("DefaultValueConfig");
    for (const auto &[k, v] : m_pairs) {
        pugi::xml_node node = root.append_child("ObjectMap");
        node.append_attribute("Key") = std::string(core::TrimControl(k)).c_str();
        node.append_attribute("Value") = std::string(core::TrimControl(v)).c_str();
    }
    return GbkXmlBytes(doc);
}

void TDefaultValueConfig::SaveToFile(const std::filesystem::path &file) const
{
    core::WriteFileAtomically(file, SaveToBytes());
}

} // namespace config
