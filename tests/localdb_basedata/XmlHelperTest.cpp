#include "core/Exception.h"
#include "localdb/basedata/QorCommonHelper.h"
#include "model/settings.h"
#include "model/state.h"

#include <gtest/gtest.h>

using localdb::TAppUserHelper;

namespace {

std::unique_ptr<model::TAppUserArray> OneUser()
{
    auto users = std::make_unique<model::TAppUserArray>();
    model::TAppUser *u = users->Add();
    u->AppUserNum = 12;
    u->BookCode = " 1001 ";
    u->AppUserCode = "c12";
    u->AppUserName = "王五";
    u->AppUserPassword = "ab12";
    u->AppUserPwKey = "KEY";
    u->AppUserDelTag = true;
    u->AppUserAuthorizeCard = "CARD";
    u->GetAppUserState()->Code = 1;
    u->GetAppUserState()->Name = "正常";
    model::TPrivilegeResource *right = u->GetPrivilegeResourceList()->Add();
    right->PrivilegeResourceKey = "K1";
    right->PrivilegeResourceName = "库存查询";
    model::TSystemRole *role = u->GetSystemRoleList()->Add();
    role->SystemRoleNum = 3;
    role->SystemRoleName = "收银员";
    role->GetPrivilegeResourceList()->Add()->PrivilegeResourceKey = "K2";
    u->GetBranch()->BranchNum = 7;
    u->GetBranch()->BranchCardBalanceLimit = 12.5;
    u->GetSystemBook()->BookCode = "1001";
    return users;
}

} // namespace

TEST(XmlHelperTest, UserListRoundTripKeepsEveryFieldRolesAndTenant)
{
    const std::string xml = TAppUserHelper::AppUserArrayToXml(*OneUser());
    EXPECT_EQ(0u, xml.find("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<APP_USER_LIST>"));
    EXPECT_NE(std::string::npos,
              xml.find("<app_user_authorize_card>CARD</app_user_authorize_card>"));
    EXPECT_NE(std::string::npos, xml.find("<SYSTEM_ROLELIST_LIST>"));
    EXPECT_NE(std::string::npos, xml.find("<BRANCH_CARD_BALANCE_LIMIT>12.5<"));

    auto users = TAppUserHelper::XmlToAppUserArray(xml);
    ASSERT_EQ(1, users->Count());
    const model::TAppUser *u = users->GetItems(0);
    EXPECT_EQ(12, u->AppUserNum);
    EXPECT_EQ("1001", u->BookCode);
    EXPECT_EQ("王五", u->AppUserName);
    EXPECT_EQ("KEY", u->AppUserPwKey);
    EXPECT_TRUE(u->AppUserDelTag);
    EXPECT_EQ(1, u->PeekAppUserState()->Code);
    EXPECT_EQ("正常", u->PeekAppUserState()->Name);
    ASSERT_EQ(1, u->PeekPrivilegeResourceList()->Count());
    EXPECT_EQ("库存查询", u->PeekPrivilegeResourceList()->GetItems(0)->PrivilegeResourceName);
    ASSERT_TRUE(u->PeekSystemRoleList());
    ASSERT_EQ(1, u->PeekSystemRoleList()->Count());
    EXPECT_EQ(3, u->PeekSystemRoleList()->GetItems(0)->SystemRoleNum);
    EXPECT_EQ(1, u->PeekSystemRoleList()->GetItems(0)->PeekPrivilegeResourceList()->Count());
    EXPECT_EQ(7, u->PeekBranch()->BranchNum);
    EXPECT_DOUBLE_EQ(12.5, u->PeekBranch()->BranchCardBalanceLimit);
    ASSERT_TRUE(u->PeekSystemBook());
    EXPECT_EQ("1001", u->PeekSystemBook()->BookCode);
}

TEST(XmlHelperTest, ReaderTakesTheOtherWritersNamesAndConvertsStrictly)
{
    const std::string other =
        "<?xml version=\"1.0\" encoding=\"GBK\"?><LIST><APP_USER><APP_USER_NUM>4</APP_USER_NUM>"
        "<APP_USER_DEL_TAG>-1</APP_USER_DEL_TAG><APP_USER_AUTHORIZE_CARD>X</"
        "APP_USER_AUTHORIZE_CARD>"
        "<SYSTEM_ROLE_LIST><SYSTEM_ROLE><SYSTEM_ROLE_NUM>2</SYSTEM_ROLE_NUM><ROLE_PRIVILEGE_LIST>"
        "<ROLE_PRIVILEGE><PRIVILEGE_RESOURCE_KEY>K</PRIVILEGE_RESOURCE_KEY></ROLE_PRIVILEGE>"
        "</ROLE_PRIVILEGE_LIST></SYSTEM_ROLE></SYSTEM_ROLE_LIST>"
        "<SYSTEM_BOOK_CODE><BOOK_CODE>1001</BOOK_CODE><BOOK_ACTIVED>True</BOOK_ACTIVED>"
        "</SYSTEM_BOOK_CODE><OTHER>skipped</OTHER></APP_USER><NOTE/></LIST>";
    auto users = TAppUserHelper::XmlToAppUserArray(other);
    ASSERT_EQ(1, users->Count());
    const model::TAppUser *u = users->GetItems(0);
    EXPECT_TRUE(u->AppUserDelTag);
    EXPECT_EQ("", u->AppUserAuthorizeCard); // only the lower-case name is the card
    ASSERT_EQ(1, u->PeekSystemRoleList()->Count());
    EXPECT_EQ("K",
              u->PeekSystemRoleList()
                  ->GetItems(0)
                  ->PeekPrivilegeResourceList()
                  ->GetItems(0)
                  ->PrivilegeResourceKey);
    EXPECT_TRUE(u->PeekSystemBook()->BookActived);

    struct Bad
    {
        const char *xml;
    };
    for (const Bad bad :
         {Bad{"<L><APP_USER><APP_USER_NUM></APP_USER_NUM></APP_USER></L>"},
          Bad{"<L><APP_USER><APP_USER_DEL_TAG>yes</APP_USER_DEL_TAG></APP_USER></L>"},
          Bad{"<L><APP_USER><BRANCH><BRANCH_CARD_BALANCE_LIMIT>1,5"
              "</BRANCH_CARD_BALANCE_LIMIT></BRANCH></APP_USER></L>"},
          Bad{"<L><APP_USER>"}}) {
        SCOPED_TRACE(bad.xml);
        EXPECT_THROW(TAppUserHelper::XmlToAppUserArray(bad.xml), core::EConvertError);
    }
    EXPECT_EQ(0, TAppUserHelper::XmlToAppUserArray("<APP_USER_LIST/>")->Count());
}

TEST(XmlHelperTest, ShiftTableDatesHaveOneForm)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<SHIFT_TABLE><SHIFT_TABLE_NUM>3001</SHIFT_TABLE_NUM>"
                                "<SHIFT_TABLE_BIZ_DATE>20240301T08:30:05</SHIFT_TABLE_BIZ_DATE>"
                                "<SHIFT_TABLE_START>2024-03-01 08:30:05</SHIFT_TABLE_START>"
                                "<SHIFT_TABLE_CLOSED>1</SHIFT_TABLE_CLOSED></SHIFT_TABLE>"));
    auto shift = localdb::TShiftTableHelper::ReadNode(doc.document_element());
    EXPECT_EQ(3001, shift->ShiftTableNum);
    EXPECT_EQ(core::EncodeDateTime(2024, 3, 1, 8, 30, 5, 0).Value(),
              shift->ShiftTableBizDate.Value());
    EXPECT_EQ(0.0, shift->ShiftTableStart.Value());
    EXPECT_TRUE(shift->ShiftTableClosed);

    ASSERT_TRUE(doc.load_string("<SHIFT_TABLE><SHIFT_TABLE_END>20241301T08:30:05</SHIFT_TABLE_END>"
                                "</SHIFT_TABLE>"));
    EXPECT_THROW(localdb::TShiftTableHelper::ReadNode(doc.document_element()), core::EConvertError);
}
