// The sale road on the local services alone: items downloaded, a shift opened at the login,
// items found by barcode, an order built as the sale screen builds it, held and listed,
// settled with cash and an online tender, read back, anti-settled, settled again, and a second
// held order voided; the stock rows follow every step.
#include "OrderServiceFixture.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/items/LocalPOSItemService.h"
#include "model/sync.h"

#include <gtest/gtest.h>

namespace orderstest {
namespace {

// Plays a till's sale from end to end on the local services and the real database, with the stock
// rows as the running check. Items are synchronised and cached, a shift is opened, and an order is
// built from the items found, then held, settled, reversed and settled again. Each stage uses what
// the one before it left, so the steps cannot be reordered. Results are compared with a fresh read
// from the database, not with the object in memory. The shift number is shared state: it is set at
// the login and goes into the orders and payments made afterwards.
class SaleRoadTest : public SaleOrderFixture
{
protected:
    // The base class prepares the database and the settings first; the host is in place before the
    // item services are registered.
    void SetUp() override
    {
        SaleOrderFixture::SetUp();
        services::SetHost(&host);
        localdb::RegisterLocalItemServices();
    }
    // Undoes the set-up in reverse. The host is a member of this fixture, so the global pointer to
    // it must be cleared before the fixture is destroyed.
    void TearDown() override
    {
        localdb::UnregisterLocalItemServices();
        services::SetHost(nullptr);
        SaleOrderFixture::TearDown();
    }

    //! The download: a plain item with an extra barcode, a kit of two components (the plain
    //! item and a second one) and a graded item with two grades.
    static std::unique_ptr<model::TSynchBasic> Download()
    {
        auto list = std::make_unique<model::TPosItemArray>();
        auto plain = itemstest::MakeItem(1, 1, "矿泉水");
        plain->ItemRegularPrice = 2;
        itemstest::AddBar(*plain, "6901234567890", 1);
        // The list takes ownership and the local pointer is empty afterwards, so an item must be
        // complete before it is added.
        list->Add(std::move(plain));
        auto cup = itemstest::MakeItem(2, 1, "纸杯");
        cup->ItemRegularPrice = 1;
        list->Add(std::move(cup));
        auto kit = itemstest::MakeItem(3, 4, "早餐组合");
        kit->ItemRegularPrice = 5;
        // One kit holds two of item 1 and one of item 2.
        for (const auto &[component, amount] : {std::pair{1, 2.0}, std::pair{2, 1.0}}) {
            model::TPosItemKit *row = kit->GetPOSItemKitList()->Add();
            row->KitItemNum = component;
            row->PosItemKitAmount = amount;
        }
        list->Add(std::move(kit));
        auto rice = itemstest::MakeItem(4, 10, "散装米");
        rice->ItemRegularPrice = 4;
        auto bag = itemstest::MakeGrade(41, 4, "五斤袋", "2000000000041");
        // One bag counts as five base units, so selling two takes 10 from the stock of item 4.
        bag->ItemGradeRate = 5;
        rice->GetPosItemGradeList()->Add(std::move(bag));
        rice->GetPosItemGradeList()->Add(itemstest::MakeGrade(42, 4, "十斤袋", "2000000000042"));
        list->Add(std::move(rice));
        auto set = std::make_unique<model::TSynchBasic>();
        set->SystemBookCode = "1001";
        set->BranchNum = 7;
        set->SetPosItemList(std::move(list));
        return set;
    }

    //! A line as the sale screen makes one from an item found.
    static model::TPosOrderDetail &AddItemLine(model::TPosOrder &order, const model::TPosItem &item,
                                               double amount, double price)
    {
        model::TPosOrderDetail *line = order.GetPosOrderDetailArray()->Add();
        line->ItemNum = item.ItemNum;
        line->OrderDetailType = "商品项目";
        line->OrderDetailItem = item.ItemName;
        line->OrderDetailItemDepartment = item.ItemDepartment;
        line->OrderDetailStdPrice = price;
        line->OrderDetailPrice = price;
        line->OrderDetailAmount = amount;
        line->OrderDetailMoney = price * amount;
        line->OrderDetailPaymentMoney = price * amount;
        line->OrderDetailAiInfo = "Inventory";
        line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        // The line gets a copy of its own, so it does not depend on the search result the item
        // came from. Clone returns a base type, hence the release and cast before the new owner
        // takes it.
        line->SetPosItem(std::unique_ptr<model::TPosItem>(static_cast<model::TPosItem *>(item.Clone().release())));
        return *line;
    }

    // Uses the shift opened at the login, so it must not be called before that. The payment number
    // is left unset.
    model::TPayment &AddPayment(model::TPosOrder &order, const std::string &payBy, double money)
    {
        model::TPayment *payment = order.GetPaymentArray()->Add();
        payment->SystemBookCode = "1001";
        payment->BranchNum = 7;
        payment->ShiftTableNum = shift;
        payment->ShiftTableBizday = "20240301";
        payment->PaymentTime = At("2024-03-01 09:30:00");
        payment->PaymentPayBy = payBy;
        payment->PaymentMoney = money;
        payment->PaymentPaid = money;
        return *payment;
    }

    // Puts the whole stock into one text such as "1=97.00,2=100.00", so a single comparison also
    // catches a change to an item that should not have moved.
    std::string StockRows()
    {
        // The rows are sorted in the inner query because LIST joins them as they arrive; the cast
        // fixes two decimals.
        return Text("SELECT CAST(LIST(item_num || '=' || CAST(inventory_amount AS NUMERIC(10,2))) AS "
                    "VARCHAR(200)) FROM (SELECT * FROM inventory ORDER BY inventory_num)");
    }

    testsupport::TestHost host;
    std::shared_ptr<FakeLineRecalc> recalc = std::make_shared<FakeLineRecalc>();
    // Zero until the login has opened a shift.
    int shift = 0;
};

TEST_F(SaleRoadTest, ASaleGoesFromTheDownloadToSettlementReversalAndASecondSettlement)
{
    // the till's items come down, its cache is filled from them, a shift is opened
    std::shared_ptr<services::IPOSItemService> items = localdb::GetPOSItemService();
    // The downloaded set is a temporary that lives until this statement ends; the service only
    // gets a plain pointer to it.
    items->Synchronize(Download().get(), false);
    // Filled from the database after the synchronisation, so the cache holds the items as stored,
    // not as downloaded.
    host.AddCache2("FILTER", "POS_ITEM", items->FindBySystemBook("1001"), -1, -1);
    // Every item starts at 100, so later amounts show directly what was sold.
    for (int item = 1; item <= 4; ++item)
        Exec("INSERT INTO inventory (storehouse_num, inventory_num, item_num, inventory_amount) "
             "VALUES (1, " + std::to_string(item) + ", " + std::to_string(item) + ", 100)");
    shift = OpenShiftThroughLogin(*pool, "1001", 7);
    localdb::TLocalPosOrderService orders(pool.get(), recalc);

    // the cashier scans the extra barcode and the grade barcode, and picks the kit
    auto byBarcode = items->FindItemByBarcode("1001", "6901234567890");
    ASSERT_EQ(byBarcode->Count(), 1);
    auto byGrade = items->FindItemGradeByBarcode("1001", "2000000000041");
    ASSERT_EQ(byGrade->Count(), 1);
    // A grade's barcode leads to its parent item, number 4; the grade itself is set on the line
    // further down.
    EXPECT_EQ(byGrade->GetItems(0)->ItemNum, 4);
    auto kitItem = items->ReadItem(3);
    ASSERT_NE(kitItem, nullptr);
    ASSERT_EQ(kitItem->PeekPOSItemKitList()->Count(), 2);

    auto order = MakeOrder("20240301", shift);
    // The lines come to 3 * 2 = 6, 2 * 5 = 10 and 2 * 20 = 40, which is the total of 56 set below.
    AddItemLine(*order, *byBarcode->GetItems(0), 3, 2);
    model::TPosOrderDetail &kit = AddItemLine(*order, *kitItem, 2, 5);
    for (int k = 0; k < 2; ++k) {
        const model::TPosItemKit &row = *kitItem->PeekPOSItemKitList()->GetItems(k);
        auto component = items->ReadItem(row.KitItemNum);
        model::TPosOrderKitDetail *part = kit.GetPosOrderKitDetailList()->Add();
        part->ItemNum = row.KitItemNum;
        part->OrderKitDetailItemName = component->ItemName;
        // Component amounts are for the whole line, not for one kit: with two kits, item 1 gets 4
        // and item 2 gets 2.
        part->OrderKitDetailAmount = row.PosItemKitAmount * 2;
        part->OrderKitDetailStdPrice = component->ItemRegularPrice;
        part->OrderKitDetailPrice = component->ItemRegularPrice;
        part->OrderKitDetailPaymentMoney = part->OrderKitDetailPrice * part->OrderKitDetailAmount;
    }
    model::TPosOrderDetail &graded = AddItemLine(*order, *byGrade->GetItems(0), 2, 20);
    // Without the grade number the line would name only the parent item, with nothing to say which
    // bag was sold.
    graded.ItemGradeNum = 41;
    order->OrderTotalMoney = 56;
    order->OrderPaymentMoney = 56;

    // held, listed among the unpaid orders
    auto held = orders.SaveOrUpdate(order.get());
    // The number is kept as text, so every later read goes to the database by number instead of
    // relying on these objects.
    const std::string no = held->OrderNo;
    auto unpaid = orders.FindUnpaid("1001", 7, true, shift, "20240301");
    ASSERT_EQ(unpaid->Count(), 1);
    EXPECT_EQ(unpaid->GetItems(0)->OrderNo, no);
    EXPECT_EQ(unpaid->GetItems(0)->PeekPosOrderDetailArray()->Count(), 3);

    // settled with cash and an online tender
    AddPayment(*order, "现金", 36);
    AddPayment(*order, "支付宝", 20);
    auto settled = orders.DoPayment(order.get());
    auto read = orders.Read(no);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->PeekOrderState()->Code, 5);
    ASSERT_EQ(read->PeekPosOrderDetailArray()->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        // The order returned by the settlement is compared with the one read back, line by line in
        // the same position, so a column lost on the way to the database or back shows up.
        const model::TPosOrderDetail &a = *settled->PeekPosOrderDetailArray()->GetItems(i);
        const model::TPosOrderDetail &b = *read->PeekPosOrderDetailArray()->GetItems(i);
        EXPECT_EQ(b.OrderDetailNum, a.OrderDetailNum);
        EXPECT_EQ(b.ItemNum, a.ItemNum);
        EXPECT_EQ(b.OrderDetailItem, a.OrderDetailItem);
        EXPECT_DOUBLE_EQ(b.OrderDetailAmount, a.OrderDetailAmount);
        EXPECT_DOUBLE_EQ(b.OrderDetailPaymentMoney, a.OrderDetailPaymentMoney);
        EXPECT_EQ(b.ItemGradeNum, a.ItemGradeNum);
        ASSERT_NE(b.PeekPosItem(), nullptr);
        EXPECT_EQ(b.PeekPosItem()->ItemName, a.OrderDetailItem);
    }
    // The kit was added second, so its components hang on the line at index 1.
    const model::TPosOrderKitDetailArray &kits =
        *read->PeekPosOrderDetailArray()->GetItems(1)->PeekPosOrderKitDetailList();
    ASSERT_EQ(kits.Count(), 2);
    for (int k = 0; k < 2; ++k) {
        const model::TPosOrderKitDetail &a =
            *settled->PeekPosOrderDetailArray()->GetItems(1)->PeekPosOrderKitDetailList()->GetItems(k);
        EXPECT_EQ(kits.GetItems(k)->ItemNum, a.ItemNum);
        EXPECT_DOUBLE_EQ(kits.GetItems(k)->OrderKitDetailAmount, a.OrderKitDetailAmount);
        EXPECT_DOUBLE_EQ(kits.GetItems(k)->OrderKitDetailStdPrice, a.OrderKitDetailStdPrice);
        // This price is not set anywhere in the test; what counts is that the stored value agrees
        // with the returned one.
        EXPECT_DOUBLE_EQ(kits.GetItems(k)->OrderKitDetailLastStdPrice, a.OrderKitDetailLastStdPrice);
    }
    ASSERT_EQ(read->PeekPaymentArray()->Count(), 2);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(read->PeekPaymentArray()->GetItems(p)->PaymentNo,
                  settled->PeekPaymentArray()->GetItems(p)->PaymentNo);
        EXPECT_DOUBLE_EQ(read->PeekPaymentArray()->GetItems(p)->PaymentMoney,
                         settled->PeekPaymentArray()->GetItems(p)->PaymentMoney);
    }
    // three bottles, two kits, two five-pound bags in base units
    const std::string afterSale = "1=97.00,2=100.00,3=98.00,4=90.00";
    EXPECT_EQ(StockRows(), afterSale);

    // anti-settled: the stock comes back; settled again: it goes out again
    auto shown = orders.Read(no);
    // The reversal starts from an order read afresh and changed, not from the object that was
    // settled.
    shown->OrderMemo = "顾客改单";
    model::TInvoiceChange change;
    change.SystemBookCode = "1001";
    change.BranchNum = 7;
    change.ShiftTableNum = shift;
    change.ShiftTableBizday = "20240301";
    change.InvoiceChangeAuditor = "店长";
    auto reversed = orders.AntiPay(shown.get(), &change);
    EXPECT_EQ(reversed->PeekOrderState()->Code, 9);
    // All four items are back at 100, the graded one by its full 10 base units.
    EXPECT_EQ(StockRows(), "1=100.00,2=100.00,3=100.00,4=100.00");
    // The returned order is settled again with one payment of 56. The count of 1 below shows that
    // the two earlier payments no longer belong to it.
    AddPayment(*reversed, "现金", 56);
    orders.DoPayment(reversed.get());
    EXPECT_EQ(orders.Read(no)->PeekOrderState()->Code, 5);
    EXPECT_EQ(orders.Read(no)->PeekPaymentArray()->Count(), 1);
    EXPECT_EQ(StockRows(), afterSale);

    // a second order is held and voided
    auto second = MakeOrder("20240301", shift);
    AddItemLine(*second, *byBarcode->GetItems(0), 1, 2);
    const std::string secondNo = orders.SaveOrUpdate(second.get())->OrderNo;
    // The order read here is a temporary that lasts until the call returns, so nothing may keep a
    // pointer to it.
    orders.DoVoid(orders.Read(secondNo).get());
    auto voided = orders.Read(secondNo);
    // The code keeps the 1 of the made state and adds 16; the name joins the two states in the
    // same way.
    EXPECT_EQ(voided->PeekOrderState()->Code, 17);
    EXPECT_EQ(voided->PeekOrderState()->Name, "制单|取消");
    EXPECT_EQ(orders.FindUnpaid("1001", 7, false, shift, "20240301")->Count(), 0);
    // The held order had taken nothing from stock, so voiding it must give nothing back either.
    EXPECT_EQ(StockRows(), afterSale);
}

} // namespace
} // namespace orderstest
