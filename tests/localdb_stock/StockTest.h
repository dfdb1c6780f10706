// The stock tests' till: the item-table fixture with storehouses 1 and 2 of tenant 1001, which
// the stock rows and serials refer to.
#pragma once

#include "ItemsTest.h"

#include <string>

namespace stocktest {

class StockTest : public itemstest::ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        for (int num : {1, 2})
            Exec("INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
                 "storehouse_name, storehouse_actived, storehouse_del_tag) VALUES (" +
                 std::to_string(num) + ", '1001', 'S" + std::to_string(num) + "', '仓', -1, 0)");
    }
};

} // namespace stocktest
