// The base records as XML elements and back: users, branches, tenants, roles, rights and
// (read only) shift tables. Every value is the text of its own child element. Documents are
// declared GBK and held as UTF-8 text in memory; the caller converts bytes at the file or
// wire boundary.
#pragma once

#include "model/organisation.h"
#include "model/sales.h"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace localdb {

//! The word form of a Boolean element, after its number form did not parse: "True" or "False"
//! in any case; any other text raises core::EConvertError.
bool ReadBooleanWord(const std::string &text);

class TAppUserHelper
{
public:
    //! One user per APP_USER child of the root element, in document order. A text that is no
    //! well-formed XML, or a value that does not convert, raises core::EConvertError.
    static std::unique_ptr<model::TAppUserArray> XmlToAppUserArray(std::string_view xml);
    static std::unique_ptr<model::TAppUser> ReadNode(const pugi::xml_node &node);
    //! The document APP_USER_LIST, declaration on its own line, lines ended by CR LF.
    static std::string AppUserArrayToXml(const model::TAppUserArray &users);
    static pugi::xml_node WriteNode(const model::TAppUser &user, pugi::xml_node parent);
};

class TBranchHelper
{
public:
    static std::unique_ptr<model::TBranch> ReadNode(const pugi::xml_node &node);
    static pugi::xml_node WriteNode(const model::TBranch &branch, pugi::xml_node parent);
};

class TSystemBookHelper
{
public:
    static std::unique_ptr<model::TSystemBook> ReadNode(const pugi::xml_node &node);
    static pugi::xml_node WriteNode(const model::TSystemBook &book, pugi::xml_node parent);
};

class TSystemRoleHelper
{
public:
    static std::unique_ptr<model::TSystemRole> ReadNode(const pugi::xml_node &node);
    static pugi::xml_node WriteNode(const model::TSystemRole &role, pugi::xml_node parent);
};

class TPrivilegeResourceHelper
{
public:
    static std::unique_ptr<model::TPrivilegeResource> ReadNode(const pugi::xml_node &node);
    static pugi::xml_node WriteNode(const model::TPrivilegeResource &right, pugi::xml_node parent);
};

class TShiftTableHelper
{
public:
    static std::unique_ptr<model::TShiftTable> ReadNode(const pugi::xml_node &node);
};

} // namespace localdb
