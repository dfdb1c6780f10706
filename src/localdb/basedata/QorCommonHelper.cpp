/*
 * Converts users, branches, books, roles and rights to XML and back, and reads shift tables from
 * XML. The helpers call one another along the nesting: a user leads to rights, roles, a branch and
 * a book, and branches and books lead to each other. Reading picks child elements by exact name,
 * so their order is free, unknown ones are skipped and absent ones leave the model's defaults.
 * Field values pass through the small typed readers and writers in the unnamed namespace, and a
 * conversion error travels up through all levels to the caller. No state is kept between calls.
 */
#include "localdb/basedata/QorCommonHelper.h"

#include "core/AsciiText.h"
#include "core/Codec.h"
#include "core/Exception.h"
#include "core/FormatFloat.h"
#include "core/TDateTime.h"
#include "model/state.h"

#include <cctype>
#include <cstring>
#include <sstream>

namespace localdb {

// Accepts the two words in any letter case and nothing else. There is no trimming here, so an
// empty text or one with a blank around the word throws; B passes text that has already been
// through TrimControl.
bool ReadBooleanWord(const std::string &text)
{
    if (core::EqualsNoCase(text, "true"))
        return true;
    if (core::EqualsNoCase(text, "false"))
        return false;
    throw core::EConvertError("'" + text + "' is not a valid boolean value");
}

namespace {

// --- reading ---------------------------------------------------------------------------------

std::string S(const pugi::xml_node &node)
{
    // pugixml returns an empty string for an element without text, so the pointer is never null
    // and an empty element reads as "".
    return std::string(core::TrimControl(node.text().get()));
}

int I(const pugi::xml_node &node)
{
    // Goes through S so that numbers get the same trimming as text. A conversion error is not
    // caught here, so one bad number ends the reading of the whole list.
    return core::StrToInt(S(node));
}

bool B(const pugi::xml_node &node)
{
    // The number is tried first because ReadBooleanWord refuses digits. Any non-zero number counts
    // as true, so both the "1" of PutB1 and the "-1" of PutB2 read back as true, and "0" as false.
    const std::string text = S(node);
    std::int64_t number = 0;
    if (core::TryStrToInt64(text, number))
        return number != 0;
    return ReadBooleanWord(text);
}

double F(const pugi::xml_node &node)
{
    return core::StrToFloat(S(node));
}

// yyyymmddThh:mm:ss; any other length is no date
core::TDateTime D(const pugi::xml_node &node)
{
    const std::string text = S(node);
    // A wrong length gives a default TDateTime without an error, which covers empty elements. Text
    // of exactly 17 characters is held to the full format and throws when it breaks it. The check
    // also keeps the fixed positions used below inside the string.
    if (text.size() != 17)
        return core::TDateTime();
    // Checks each character before converting, because std::stoi alone would accept a sign or
    // leading blank and stop quietly at the first non-digit: "1x" would become 1. The cast is
    // needed since std::isdigit is undefined for negative char values.
    auto part = [&](std::size_t at, std::size_t len) {
        for (std::size_t i = at; i < at + len; ++i)
            if (!std::isdigit(static_cast<unsigned char>(text[i])))
                throw core::EConvertError("'" + text + "' is not a valid date and time");
        return std::stoi(text.substr(at, len));
    };
    // The separators stand at fixed positions, counted from 0: in "20240305T14:07:09" the T is at
    // 8 and the colons are at 11 and 14.
    if (text[8] != 'T' || text[11] != ':' || text[14] != ':')
        throw core::EConvertError("'" + text + "' is not a valid date and time");
    // For "20240305T14:07:09" the parts are 2024, 3, 5, 14, 7 and 9.
    auto value = core::TryEncodeDateTime(
        part(0, 4), part(4, 2), part(6, 2), part(9, 2), part(12, 2), part(15, 2), 0);
    // Digits in the right places can still name no real moment, such as month 13, so the encoder's
    // refusal becomes the same error as a malformed text.
    if (!value)
        throw core::EConvertError("'" + text + "' is not a valid date and time");
    return *value;
}

bool Is(const pugi::xml_node &node, const char *name)
{
    // The comparison is exact and case-sensitive, which is why app_user_authorize_card has to stay
    // in lower case in both the reader and the writer. Text nodes have an empty name in pugixml
    // and so match none of the names.
    return std::strcmp(node.name(), name) == 0;
}

// --- writing ---------------------------------------------------------------------------------

void PutS(pugi::xml_node parent, const char *name, std::string_view value)
{
    // The parent is passed by value, but a pugixml node is only a handle, so the child still lands
    // in the caller's document. pugixml copies the text, so the temporary string may end with the
    // statement, and it escapes markup characters on saving.
    parent.append_child(name).text().set(std::string(core::TrimControl(value)).c_str());
}

void PutI(pugi::xml_node parent, const char *name, long long value)
{
    // long long takes the int fields of the models without narrowing.
    parent.append_child(name).text().set(std::to_string(value).c_str());
}

void PutB1(pugi::xml_node parent, const char *name, bool value)
{
    // Writes true as "1". Which of the two boolean forms is used is fixed per field, so a new
    // field has to choose the one its readers expect.
    parent.append_child(name).text().set(value ? "1" : "0");
}

void PutB2(pugi::xml_node parent, const char *name, bool value)
{
    // Writes true as "-1", used for BRANCH_REQUEST_CHECK_MONEY and BOOK_ACTIVED. A reader that
    // compares with "1" would miss it; B accepts it as non-zero.
    parent.append_child(name).text().set(value ? "-1" : "0");
}

void PutF(pugi::xml_node parent, const char *name, double value)
{
    parent.append_child(name).text().set(core::FloatToStr(value).c_str());
}

} // namespace

// --- users -----------------------------------------------------------------------------------

std::unique_ptr<model::TAppUserArray> TAppUserHelper::XmlToAppUserArray(std::string_view xml)
{
    pugi::xml_document doc;
    // the text is UTF-8 whatever the declaration names
    const pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    // Malformed XML and an empty text both end here, so a caller can tell a failed read from an
    // empty list, which is returned as an array without entries.
    if (!parsed)
        throw core::EConvertError(std::string("用户列表不是有效的XML: ") + parsed.description());
    auto users = std::make_unique<model::TAppUserArray>();
    // The name of the root element is not checked; only its direct APP_USER children count. An
    // exception in one user discards those already read, so a partial list is never returned.
    for (const pugi::xml_node &child : doc.document_element().children())
        if (Is(child, "APP_USER"))
            users->Add(ReadNode(child));
    return users;
}

// When a simple element occurs twice the later value wins, whereas repeated list elements add to
// the same list. State code and state name arrive as two elements and are both put into the user's
// state.
std::unique_ptr<model::TAppUser> TAppUserHelper::ReadNode(const pugi::xml_node &node)
{
    auto u = std::make_unique<model::TAppUser>();
    for (const pugi::xml_node &c : node.children()) {
        if (Is(c, "APP_USER_NUM"))
            u->AppUserNum = I(c);
        else if (Is(c, "BOOK_CODE"))
            u->BookCode = S(c);
        else if (Is(c, "APP_USER_CODE"))
            u->AppUserCode = S(c);
        else if (Is(c, "APP_USER_NAME"))
            u->AppUserName = S(c);
        else if (Is(c, "APP_USER_PASSWORD"))
            u->AppUserPassword = S(c);
        else if (Is(c, "APP_USER_CERT"))
            u->AppUserCert = S(c);
        else if (Is(c, "APP_USER_STATE_CODE"))
            u->GetAppUserState()->Code = I(c);
        else if (Is(c, "APP_USER_STATE_NAME"))
            u->GetAppUserState()->Name = S(c);
        else if (Is(c, "APP_USER_DEL_TAG"))
            u->AppUserDelTag = B(c);
        else if (Is(c, "APP_USER_PROPERTY"))
            u->AppUserProperty = S(c);
        else if (Is(c, "app_user_authorize_card"))
            u->AppUserAuthorizeCard = S(c);
        else if (Is(c, "APP_USER_PW_KEY"))
            u->AppUserPwKey = S(c);
        else if (Is(c, "PRIVILEGE_RESOURCE_LIST")) {
            // Only entries with the expected name are taken, so other elements inside the list are
            // passed over. Ownership of each right moves into the user's list.
            for (const pugi::xml_node &e : c.children())
                if (Is(e, "PRIVILEGE_RESOURCE"))
                    u->GetPrivilegeResourceList()->Add(TPrivilegeResourceHelper::ReadNode(e));
        } else if (Is(c, "SYSTEM_ROLE_LIST") || Is(c, "SYSTEM_ROLELIST_LIST")) {
            // the writer's name too, so that a list read back keeps its roles
            for (const pugi::xml_node &e : c.children())
                if (Is(e, "SYSTEM_ROLE"))
                    u->GetSystemRoleList()->Add(TSystemRoleHelper::ReadNode(e));
        } else if (Is(c, "BRANCH"))
            u->SetBranch(TBranchHelper::ReadNode(c));
        else if (Is(c, "SYSTEM_BOOK_CODE") || Is(c, "SYSTEM_BOOK"))
            u->SetSystemBook(TSystemBookHelper::ReadNode(c));
    }
    return u;
}

// Elements come in a fixed order and are written even when blank. A round trip therefore does not
// keep null: a user without a branch comes back with a branch object holding default fields, and
// the same holds for the book.
pugi::xml_node TAppUserHelper::WriteNode(const model::TAppUser &user, pugi::xml_node parent)
{
    // nested objects are written even when unset, as empty elements
    const model::TAppUser &u = user;
    pugi::xml_node n = parent.append_child("APP_USER");
    PutI(n, "APP_USER_NUM", u.AppUserNum);
    PutS(n, "BOOK_CODE", u.BookCode);
    PutS(n, "APP_USER_CODE", u.AppUserCode);
    PutS(n, "APP_USER_NAME", u.AppUserName);
    PutS(n, "APP_USER_PASSWORD", u.AppUserPassword);
    PutS(n, "APP_USER_CERT", u.AppUserCert);
    // The state may be null on a const user. It is then written as code 0 with a blank name, so
    // the XML cannot tell a missing state from one that has these values.
    const model::TState *state = u.PeekAppUserState();
    PutI(n, "APP_USER_STATE_CODE", state ? state->Code : 0);
    PutS(n, "APP_USER_STATE_NAME", state ? state->Name : std::string());
    PutB1(n, "APP_USER_DEL_TAG", u.AppUserDelTag);
    PutS(n, "APP_USER_PROPERTY", u.AppUserProperty);
    PutS(n, "app_user_authorize_card", u.AppUserAuthorizeCard);
    PutS(n, "APP_USER_PW_KEY", u.AppUserPwKey);
    // Appended before the null test, so a user without rights still gets the empty list element.
    // Null entries are dropped: three slots with one null give two elements, so positions in the
    // array are not kept.
    pugi::xml_node rights = n.append_child("PRIVILEGE_RESOURCE_LIST");
    if (const model::TPrivilegeResourceArray *list = u.PeekPrivilegeResourceList())
        for (int i = 0; i < list->Count(); ++i)
            if (list->GetItems(i))
                TPrivilegeResourceHelper::WriteNode(*list->GetItems(i), rights);
    pugi::xml_node roles = n.append_child("SYSTEM_ROLELIST_LIST");
    if (const model::TSystemRoleArray *list = u.PeekSystemRoleList())
        for (int i = 0; i < list->Count(); ++i)
            if (list->GetItems(i))
                TSystemRoleHelper::WriteNode(*list->GetItems(i), roles);
    const model::TBranch noBranch;
    const model::TSystemBook noBook;
    TBranchHelper::WriteNode(u.PeekBranch() ? *u.PeekBranch() : noBranch, n);
    TSystemBookHelper::WriteNode(u.PeekSystemBook() ? *u.PeekSystemBook() : noBook, n);
    return n;
}

// Null users are skipped, and an empty array still yields the root element, which
// XmlToAppUserArray reads back as an empty list.
std::string TAppUserHelper::AppUserArrayToXml(const model::TAppUserArray &users)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("APP_USER_LIST");
    for (int i = 0; i < users.Count(); ++i)
        if (users.GetItems(i))
            WriteNode(*users.GetItems(i), root);
    std::ostringstream out;
    // pugixml is told to write no declaration because the return line puts a fixed one in front;
    // without that flag there would be two. The body is UTF-8 whatever that declaration names,
    // matching the encoding XmlToAppUserArray forces when it reads.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n" + out.str() + "\r\n";
}

// --- branches and tenants --------------------------------------------------------------------

std::unique_ptr<model::TBranch> TBranchHelper::ReadNode(const pugi::xml_node &node)
{
    auto b = std::make_unique<model::TBranch>();
    // BOOK_CODE fills the branch's own string, while SYSTEM_BOOK and SYSTEM_BOOK_CODE are read as
    // a nested book object. Nothing here makes the two codes agree, and a second nested book
    // replaces the first.
    for (const pugi::xml_node &c : node.children()) {
        if (Is(c, "BOOK_CODE"))
            b->BookCode = S(c);
        else if (Is(c, "BRANCH_NUM"))
            b->BranchNum = I(c);
        else if (Is(c, "BRANCH_CODE"))
            b->BranchCode = S(c);
        else if (Is(c, "BRANCH_NAME"))
            b->BranchName = S(c);
        else if (Is(c, "BRANCH_ACTIVED"))
            b->BranchActived = B(c);
        else if (Is(c, "BRANCH_POSTCODE"))
            b->BranchPostcode = S(c);
        else if (Is(c, "BRANCH_ADDR"))
            b->BranchAddr = S(c);
        else if (Is(c, "BRANCH_FAX"))
            b->BranchFax = S(c);
        else if (Is(c, "BRANCH_PHONE"))
            b->BranchPhone = S(c);
        else if (Is(c, "BRANCH_RDC"))
            b->BranchRDC = B(c);
        else if (Is(c, "BRANCH_TYPE"))
            b->BranchType = S(c);
        else if (Is(c, "BRANCH_TRANSFER_TYPE"))
            b->BranchTransferType = S(c);
        else if (Is(c, "BRANCH_MATRIX_PRICE_ACTIVED"))
            b->BranchMatrixPriceActived = B(c);
        else if (Is(c, "BRANCH_SYNCH_ID"))
            b->BranchSynchId = S(c);
        else if (Is(c, "SYSTEM_BOOK_CODE") || Is(c, "SYSTEM_BOOK"))
            b->SetSystemBook(TSystemBookHelper::ReadNode(c));
        else if (Is(c, "BRANCH_REGION_NUM"))
            b->BranchRegionNum = I(c);
        else if (Is(c, "BRANCH_OFF_LINE_DAY"))
            b->BranchOffLineDay = I(c);
        else if (Is(c, "BRANCH_REQUEST_CHECK_MONEY"))
            b->BranchRequestCheckMoney = B(c);
        else if (Is(c, "BRANCH_CARD_BALANCE_LIMIT"))
            b->BranchCardBalanceLimit = F(c);
        else if (Is(c, "BRANCH_LINK_MAN"))
            b->BranchLinkMan = S(c);
    }
    return b;
}

// Calls TSystemBookHelper::WriteNode, which calls back here for the branches in the book's list.
// The objects must therefore form a tree: a branch whose book lists that same branch object would
// never finish.
pugi::xml_node TBranchHelper::WriteNode(const model::TBranch &branch, pugi::xml_node parent)
{
    const model::TBranch &b = branch;
    pugi::xml_node n = parent.append_child("BRANCH");
    PutS(n, "BOOK_CODE", b.BookCode);
    PutI(n, "BRANCH_NUM", b.BranchNum);
    PutS(n, "BRANCH_CODE", b.BranchCode);
    PutS(n, "BRANCH_NAME", b.BranchName);
    PutB1(n, "BRANCH_ACTIVED", b.BranchActived);
    PutS(n, "BRANCH_POSTCODE", b.BranchPostcode);
    PutS(n, "BRANCH_ADDR", b.BranchAddr);
    PutS(n, "BRANCH_FAX", b.BranchFax);
    PutS(n, "BRANCH_PHONE", b.BranchPhone);
    PutB1(n, "BRANCH_RDC", b.BranchRDC);
    PutS(n, "BRANCH_TYPE", b.BranchType);
    PutS(n, "BRANCH_TRANSFER_TYPE", b.BranchTransferType);
    PutB1(n, "BRANCH_MATRIX_PRICE_ACTIVED", b.BranchMatrixPriceActived);
    PutS(n, "BRANCH_SYNCH_ID", b.BranchSynchId);
    // Written in place of a missing book, so that the SYSTEM_BOOK element is present for every
    // branch.
    const model::TSystemBook noBook;
    TSystemBookHelper::WriteNode(b.PeekSystemBook() ? *b.PeekSystemBook() : noBook, n);
    PutI(n, "BRANCH_REGION_NUM", b.BranchRegionNum);
    PutI(n, "BRANCH_OFF_LINE_DAY", b.BranchOffLineDay);
    PutB2(n, "BRANCH_REQUEST_CHECK_MONEY", b.BranchRequestCheckMoney);
    PutF(n, "BRANCH_CARD_BALANCE_LIMIT", b.BranchCardBalanceLimit);
    PutS(n, "BRANCH_LINK_MAN", b.BranchLinkMan);
    return n;
}

std::unique_ptr<model::TSystemBook> TSystemBookHelper::ReadNode(const pugi::xml_node &node)
{
    auto s = std::make_unique<model::TSystemBook>();
    for (const pugi::xml_node &c : node.children()) {
        if (Is(c, "BOOK_CODE"))
            s->BookCode = S(c);
        else if (Is(c, "BOOK_NAME"))
            s->BookName = S(c);
        else if (Is(c, "BOOK_KEY"))
            s->BookKey = S(c);
        else if (Is(c, "BOOK_ACTIVED"))
            s->BookActived = B(c);
        else if (Is(c, "BRANCH_LIST")) {
            // Each listed branch may carry a book of its own, so reading goes as deep as the
            // document nests.
            for (const pugi::xml_node &e : c.children())
                if (Is(e, "BRANCH"))
                    s->GetBranchList()->Add(TBranchHelper::ReadNode(e));
        }
    }
    return s;
}

pugi::xml_node TSystemBookHelper::WriteNode(const model::TSystemBook &book, pugi::xml_node parent)
{
    pugi::xml_node n = parent.append_child("SYSTEM_BOOK");
    PutS(n, "BOOK_CODE", book.BookCode);
    PutS(n, "BOOK_NAME", book.BookName);
    PutS(n, "BOOK_KEY", book.BookKey);
    PutB2(n, "BOOK_ACTIVED", book.BookActived);
    // Present even without branches. This is also where the nesting ends, as a book with no branch
    // list writes nothing further below it.
    pugi::xml_node list = n.append_child("BRANCH_LIST");
    if (const model::TBranchArray *branches = book.PeekBranchList())
        for (int i = 0; i < branches->Count(); ++i)
            if (branches->GetItems(i))
                TBranchHelper::WriteNode(*branches->GetItems(i), list);
    return n;
}

// --- roles and rights ------------------------------------------------------------------------

std::unique_ptr<model::TSystemRole> TSystemRoleHelper::ReadNode(const pugi::xml_node &node)
{
    auto r = std::make_unique<model::TSystemRole>();
    // SYSTEM_BOOK_CODE is plain text inside a role, unlike in a user or a branch, where the same
    // name introduces a nested book.
    for (const pugi::xml_node &c : node.children()) {
        if (Is(c, "SYSTEM_ROLE_NUM"))
            r->SystemRoleNum = I(c);
        else if (Is(c, "SYSTEM_BOOK_CODE"))
            r->SystemBookCode = S(c);
        else if (Is(c, "SYSTEM_ROLE_NAME"))
            r->SystemRoleName = S(c);
        else if (Is(c, "SYSTEM_ROLE_CATEGORY"))
            r->SystemRoleCategory = S(c);
        else if (Is(c, "SYSTEM_ROLE_DEL_TAG"))
            r->SystemRoleDelTag = B(c);
        else if (Is(c, "ROLE_PRIVILEGE_LIST")) {
            // the writer's entry name too, so that a role read back keeps its rights
            for (const pugi::xml_node &e : c.children())
                if (Is(e, "ROLE_PRIVILEGE") || Is(e, "PRIVILEGE_RESOURCE"))
                    r->GetPrivilegeResourceList()->Add(TPrivilegeResourceHelper::ReadNode(e));
        }
    }
    return r;
}

pugi::xml_node TSystemRoleHelper::WriteNode(const model::TSystemRole &role, pugi::xml_node parent)
{
    pugi::xml_node n = parent.append_child("SYSTEM_ROLE");
    PutI(n, "SYSTEM_ROLE_NUM", role.SystemRoleNum);
    PutS(n, "SYSTEM_BOOK_CODE", role.SystemBookCode);
    PutS(n, "SYSTEM_ROLE_NAME", role.SystemRoleName);
    PutS(n, "SYSTEM_ROLE_CATEGORY", role.SystemRoleCategory);
    PutB1(n, "SYSTEM_ROLE_DEL_TAG", role.SystemRoleDelTag);
    // Only the role's PrivilegeResourceList is written, each entry as a PRIVILEGE_RESOURCE
    // element. A null list gives an empty element, which reads back as a role without rights.
    pugi::xml_node list = n.append_child("ROLE_PRIVILEGE_LIST");
    if (const model::TPrivilegeResourceArray *rights = role.PeekPrivilegeResourceList())
        for (int i = 0; i < rights->Count(); ++i)
            if (rights->GetItems(i))
                TPrivilegeResourceHelper::WriteNode(*rights->GetItems(i), list);
    return n;
}

std::unique_ptr<model::TPrivilegeResource>
TPrivilegeResourceHelper::ReadNode(const pugi::xml_node &node)
{
    // All three fields are text, so no conversion can fail here; a right with missing elements is
    // still returned.
    auto p = std::make_unique<model::TPrivilegeResource>();
    for (const pugi::xml_node &c : node.children()) {
        if (Is(c, "PRIVILEGE_RESOURCE_KEY"))
            p->PrivilegeResourceKey = S(c);
        else if (Is(c, "PRIVILEGE_RESOURCE_NAME"))
            p->PrivilegeResourceName = S(c);
        else if (Is(c, "PRIVILEGE_RESOURCE_CATEGORY"))
            p->PrivilegeResourceCategory = S(c);
    }
    return p;
}

// Serves both the rights of a user and those of a role; the parent passed in decides under which
// list the element lands.
pugi::xml_node TPrivilegeResourceHelper::WriteNode(const model::TPrivilegeResource &right,
                                                   pugi::xml_node parent)
{
    pugi::xml_node n = parent.append_child("PRIVILEGE_RESOURCE");
    PutS(n, "PRIVILEGE_RESOURCE_KEY", right.PrivilegeResourceKey);
    PutS(n, "PRIVILEGE_RESOURCE_NAME", right.PrivilegeResourceName);
    PutS(n, "PRIVILEGE_RESOURCE_CATEGORY", right.PrivilegeResourceCategory);
    return n;
}

// --- shift tables ----------------------------------------------------------------------------

std::unique_ptr<model::TShiftTable> TShiftTableHelper::ReadNode(const pugi::xml_node &node)
{
    auto s = std::make_unique<model::TShiftTable>();
    // SHIFT_TABLE_BIZDAY stays text as it came, while SHIFT_TABLE_BIZ_DATE, start and end go
    // through D. An empty SHIFT_TABLE_END thus gives a default TDateTime and does not stop the
    // reading.
    for (const pugi::xml_node &c : node.children()) {
        if (Is(c, "BOOK_CODE"))
            s->BookCode = S(c);
        else if (Is(c, "BRANCH_NUM"))
            s->BranchNum = I(c);
        else if (Is(c, "SHIFT_TABLE_NUM"))
            s->ShiftTableNum = I(c);
        else if (Is(c, "SHIFT_TABLE_BIZDAY"))
            s->ShiftTableBizday = S(c);
        else if (Is(c, "SHIFT_TABLE_BIZ_DATE"))
            s->ShiftTableBizDate = D(c);
        else if (Is(c, "SHIFT_TABLE_START"))
            s->ShiftTableStart = D(c);
        else if (Is(c, "SHIFT_TABLE_END"))
            s->ShiftTableEnd = D(c);
        else if (Is(c, "SHIFT_TABLE_USER_NUM"))
            s->ShiftTableUserNum = I(c);
        else if (Is(c, "SHIFT_TABLE_USER_CODE"))
            s->ShiftTableUserCode = S(c);
        else if (Is(c, "SHIFT_TABLE_USER_NAME"))
            s->ShiftTableUserName = S(c);
        else if (Is(c, "SHIFT_TABLE_CLOSED"))
            s->ShiftTableClosed = B(c);
        else if (Is(c, "SHIFT_TABLE_TERMINAL_ID"))
            s->ShiftTableTerminalId = S(c);
        else if (Is(c, "SHIFT_TABLE_NEED_CARRY"))
            s->ShiftTableNeedCarry = B(c);
        else if (Is(c, "SHIFT_TABLE_CARRIED"))
            s->ShiftTableCarried = B(c);
    }
    return s;
}

} // namespace localdb
