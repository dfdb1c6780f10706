// The item-table tests: a till of tenant 1001 on a real embedded database, with helpers that
// build item records and read the database straight for checks the DAOs cannot make.
#pragma once

#include "LocalDbFixture.h"
#include "core/TDateTime.h"
#include "localdb/AutoCommit.h"
#include "localdb/items/ItemsCommon.h"
#include "localdb/items/PosItemFBDao.h"
#include "model/itemdata.h"
#include "model/items.h"

#include <soci/soci.h>

#include <memory>
#include <string>

namespace itemstest {

class ItemsTest : public localdbtest::LocalDbTest
{
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        localdb::items::ConfigureItemsState({});
        localdb::items::OrderReadStep() = 0;
    }
    void TearDown() override
    {
        localdb::items::ConfigureItemsState({});
        LocalDbTest::TearDown();
    }

    void Exec(const std::string &sql)
    {
        Session() << sql;
        localdb::FinishAutoStatement(Session(), true);
    }

    //! A number read straight from the database; -1 for NULL.
    long long Scalar(const std::string &sql)
    {
        long long value = 0;
        soci::indicator ind = soci::i_ok;
        Session() << sql, soci::into(value, ind);
        localdb::FinishAutoStatement(Session(), true);
        return ind == soci::i_null ? -1 : value;
    }
    //! A text read straight from the database; "<null>" for NULL.
    std::string Text(const std::string &sql)
    {
        std::string value;
        soci::indicator ind = soci::i_ok;
        Session() << sql, soci::into(value, ind);
        localdb::FinishAutoStatement(Session(), true);
        return ind == soci::i_null ? "<null>" : value;
    }

    std::shared_ptr<localdb::IPosItemFBDao> Items()
    {
        return localdb::CoPosItemFBDao::Create(Session(), "Firebird");
    }
};

//! An item of tenant 1001 with every NOT NULL column of pos_item given.
inline std::unique_ptr<model::TPosItem>
MakeItem(int num, int type, const std::string &name, const std::string &code = {})
{
    auto item = std::make_unique<model::TPosItem>();
    item->ItemNum = num;
    item->SystemBookCode = "1001";
    item->ItemCode = code.empty() ? "C" + std::to_string(num) : code;
    item->ItemName = name;
    item->ItemType = type;
    item->ItemUnit = "个";
    item->ItemDepartment = "食品";
    item->ItemRegularPrice = 10;
    item->ItemSaleNoStore = true;
    item->ItemCreateTime = core::StrToDateTime("2024-05-06 18:30:00");
    return item;
}

inline void AddBar(model::TPosItem &item, const std::string &code, int num = 0)
{
    model::TItemBar *bar = item.GetItemBarList()->Add();
    bar->ItemNum = item.ItemNum;
    bar->ItemBarNum = num;
    bar->SystemBookCode = "1001";
    bar->ItemBarCode = code;
    bar->ItemBarCreateDate = core::StrToDateTime("2024-05-06 18:30:00");
    bar->ItemBarRate = 1;
}

inline std::unique_ptr<model::TPosItemGrade>
MakeGrade(std::int64_t num, int itemNum, const std::string &name, const std::string &barcode = {})
{
    auto grade = std::make_unique<model::TPosItemGrade>();
    grade->ItemGradeNum = num;
    grade->ItemNum = itemNum;
    grade->SystemBookCode = "1001";
    grade->ItemGradeCode = "G" + std::to_string(num);
    grade->ItemGradeBarcode = barcode.empty() ? "GB" + std::to_string(num) : barcode;
    grade->ItemGradeName = name;
    grade->ItemGradeEditTime = core::StrToDateTime("2024-05-06 18:30:00");
    grade->ItemGradeType = 1;
    return grade;
}

} // namespace itemstest
