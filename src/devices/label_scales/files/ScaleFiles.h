// The files the till keeps beside the program for its label scales: the scale list of each
// scale group (MTPluConfig.xml, MTPluConfig1.xml) that the scale dialog edits and every sender
// reads, the address and PLU lists the Naikesi MDS transfer tool reads (Ip.xml, Plu.xml), and
// the plain text files the makers' tools take. Every file is written whole to a temporary file
// and renamed over the old one, so a crash never leaves a scale list half written.
#pragma once

#include "config/AppPaths.h"
#include "core/TDateTime.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
}

namespace devices::label_scales {

//! One label scale of a group. Texts are kept without surrounding blanks.
struct TMTPlu
{
    std::string PluIp;
    std::string PluName;
    //! Family-dependent: model, label or barcode choice; may be empty.
    std::string PluType;
    //! Nothing sets it; entries saved by the dialog carry the zero date.
    core::TDateTime LastDownTime{};

    bool operator==(const TMTPlu &) const = default;
};

//! The scale list of one scale group, read afresh by every user.
class TMTPluConfig
{
public:
    //! Group 1 is "MTPluConfig1.xml", any other group "MTPluConfig.xml". An existing file is
    //! loaded; a missing one is written at once as an empty list.
    TMTPluConfig(const config::AppPaths &paths, int group);

    static std::filesystem::path FileFor(const config::AppPaths &paths, int group);

    const std::filesystem::path &FileName() const { return m_fileName; }

    void Save() const;

    //! The loading steps. Any error while reading or parsing raises
    //! "配置文件(MTPluConfig.xml)出错，请重新配置!" followed by the error's own text.
    void LoadFromFile(const std::filesystem::path &file);
    void LoadFromStream(std::string_view bytes);
    void ReadScales(const pugi::xml_document &doc);

    //! The saving steps; write errors reach the caller unchanged.
    void SaveToFile(const std::filesystem::path &file) const;
    std::string SaveToStream() const;
    void WriteScales(pugi::xml_document &doc) const;

    std::vector<TMTPlu> Scales;

private:
    std::filesystem::path m_fileName;
};

//! One Naikesi MDS scale address.
struct TPluIp
{
    std::string IpAddress;
    std::string IpPort;
};

//! Ip.xml: the Naikesi MDS addresses.
class TPluNks
{
public:
    //! Starts an empty list and writes an empty document to the program folder under `fileName`.
    TPluNks(const config::AppPaths &paths, std::string_view fileName);
    //! Writes the list to the program folder's Ip.xml.
    void Save() const;
    std::string Bytes() const;

    std::vector<TPluIp> Scales;

private:
    config::AppPaths m_paths;
};

//! One Naikesi MDS PLU record, the fourteen texts in file order.
struct TMDSPlu
{
    std::string PLUID;
    std::string Name;
    std::string Remark;
    std::string UnitID;
    std::string Tare;
    std::string Price;
    std::string Cost;
    std::string PC_UD;
    std::string Packtype;
    std::string PackValue;
    std::string PackDeviation;
    std::string Text1;
    std::string PointConvert;
    std::string VIPprice;
};

//! Plu.xml: the Naikesi MDS PLU records.
class TMDSPluList
{
public:
    //! Starts an empty list and writes an empty document to the program folder under `fileName`.
    TMDSPluList(const config::AppPaths &paths, std::string_view fileName);
    //! Writes the list to the program folder's Plu.xml.
    void Save() const;
    std::string Bytes() const;

    std::vector<TMDSPlu> Scales;

private:
    config::AppPaths m_paths;
};

//! Plu.xml put together record by record in the layout TMDSPluList writes (the one of the
//! indented XML writer), straight into GBK: a list of many thousand records is written on the
//! user-interface thread, with no node, and no string per value.
class MdsPluXmlWriter
{
public:
    //! A record's fourteen values in file order, as `TMDSPlu` holds them.
    using Values = std::array<std::string_view, 14>;

    //! `expectedRecords`: about how many records will come.
    explicit MdsPluXmlWriter(std::size_t expectedRecords = 0);
    //! One "PLU" with its fourteen children, each value trimmed and escaped as character data.
    void Plu(const Values &values);
    //! The whole document as GBK.
    std::string Finish();

private:
    //! Room for `bytes` more after the text so far.
    char *Room(std::size_t bytes);
    void Put(std::string_view bytes);
    void Convert();

    //! The text not yet converted: its first m_used bytes.
    std::string m_block;
    std::size_t m_used = 0;
    std::string m_gbk;
    bool m_records = false;
};

//! Lines as GBK text, every line ended by CR LF (the last one too).
void SaveTextLinesGbk(const std::filesystem::path &file, const std::vector<std::string> &lines);

//! A GBK text file put together line by line, as SaveTextLinesGbk writes it: a PLU file of
//! tens of thousands of lines is made on the user-interface thread, so the lines go into a
//! block that is converted whenever it is full, and no line is a string of its own.
class GbkLineWriter
{
public:
    //! `expectedBytes`: about how much UTF-8 text will come (the GBK text is never longer).
    explicit GbkLineWriter(std::size_t expectedBytes = 0);
    //! The line being written: append to it, then End it.
    std::string &Line() { return m_block; }
    //! Ends the line with CR LF.
    void End();
    void Save(const std::filesystem::path &file);

private:
    void Convert();

    std::string m_block;
    std::string m_gbk;
};
//! The text as UTF-8 after the bytes EF BB BF. A PLU text of many megabytes is handed over
//! (moved in), and the mark goes in front of it where it lies.
void SaveTextUtf8Bom(const std::filesystem::path &file, std::string utf8);
//! The text as UTF-16 little-endian after FF FE; an empty text writes nothing and an
//! existing file stays.
void SaveTextUtf16Bom(const std::filesystem::path &file, std::string_view utf8);

//! Four dot-separated decimal parts 0 to 255, the first in the most significant byte;
//! anything else is 0.
std::uint32_t IpStrToInt(std::string_view text);

} // namespace devices::label_scales
