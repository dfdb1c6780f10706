// What the card data tests share: a till of tenant 1001, branch 7 on a real database, and
// card users, replacements and download texts made by hand or in bulk.
#pragma once

#include "RetailTest.h"
#include "model/cards.h"
#include "model/state.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace cardtest {

using retailtest::At;

inline std::unique_ptr<model::TCardUser> MakeCardUser(int num, const std::string &name = "张三")
{
    auto made = std::make_unique<model::TCardUser>();
    model::TCardUser &c = *made;
    c.CardUserNum = num;
    c.SystemBookCode = "1001";
    c.CardUserCustName = name;
    c.CardUserPhone = "1380000" + std::to_string(num);
    c.CardUserCardType = 2;
    c.CardUserPhysicalNum = "PH" + std::to_string(num);
    c.CardUserPrintedNum = "P" + std::to_string(num);
    c.CardUserPassword = "pw-secret-" + std::to_string(num);
    c.CardUserIdCardNum = "ID330102" + std::to_string(num);
    c.GetCardUserState()->Code = 3;
    c.GetCardUserState()->Name = "初始化|启用";
    c.CardUserEnrollShop = 7;
    c.CardUserDeadline = At("2030-12-31 00:00:00");
    c.CardUserLastEditTime = At("2024-02-01 10:00:00");
    c.CardUserUuid = "uuid-" + std::to_string(num);
    return made;
}

inline std::unique_ptr<model::TReplaceCard> MakeReplacement(const std::string &fid, int cardUser,
                                                            const char *operateTime)
{
    auto made = std::make_unique<model::TReplaceCard>();
    model::TReplaceCard &r = *made;
    r.ReplaceCardFid = fid;
    r.SystemBookCode = "1001";
    r.BranchNum = 7;
    r.ReplaceCardCustNum = cardUser;
    r.ReplaceCardOldPrintedNum = "OLD" + fid;
    r.ReplaceCardOldPhysicalNum = "OLDPH" + fid;
    r.ReplaceCardOldDeadline = At("2025-01-01 00:00:00");
    r.ReplaceCardNewPrintedNum = "NEW" + fid;
    r.ReplaceCardNewPhysicalNum = "NEWPH" + fid;
    r.ReplaceCardNewDeadline = At("2027-01-01 00:00:00");
    r.ReplaceCardOperator = "店长";
    r.ReplaceCardMoney = 5;
    r.ReplaceCardOperateTime = At(operateTime);
    r.ReplaceCardCustName = "张三";
    r.ShiftTableBizday = "20240301";
    r.ShiftTableNum = 1;
    r.ReplaceCardPayNo = "PAY-" + fid;
    return made;
}

inline std::string FileText(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CardTest : public retailtest::RetailTest
{
protected:
    //! One column of one row as text (NULL as "<null>").
    std::string Text(const std::string &sql)
    {
        std::string value;
        soci::indicator ind = soci::i_ok;
        Session() << sql, soci::into(value, ind);
        localdb::FinishAutoStatement(Session(), true);
        return ind == soci::i_null ? "<null>" : value;
    }

    //! Makes every insert or update of the table's rows that meet `condition` (on NEW) fail in
    //! the database, as a duplicate key or a lost connection would.
    void FailWrites(const std::string &table, const std::string &condition)
    {
        if (!m_failureDeclared) {
            Exec("CREATE EXCEPTION e_injected 'injected failure'");
            m_failureDeclared = true;
        }
        Exec("CREATE TRIGGER fail_" + table + " FOR " + table
             + " BEFORE INSERT OR UPDATE AS BEGIN IF (" + condition
             + ") THEN EXCEPTION e_injected; END");
    }

private:
    bool m_failureDeclared = false;
};

} // namespace cardtest
