// A till session for the order calculation: the item, line and rights session of the params
// tests (book "4020", branch 5, the real named cache, a fixed clock, a scripted prompt and a
// log that records levels) with a fresh calculation session whose ports the tests set, and
// builders of real generated order records.
#pragma once

#include "TillFixture.h"
#include "calc/CalcSession.h"
#include "calc/LineKinds.h"
#include "model/StateOps.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "params/cache/ParamCacheKeys.h"

#include <memory>
#include <string>

namespace calc::testing {

using params::testing::AddGrade;
using params::testing::AddItem;
using params::testing::Copy;

class CalcTest : public params::testing::TillTest
{
protected:
    CalcTest()
    {
        // Sharing on, rounding half up to the fen: the usual shop.
        Sale().EnableDiscountShare = true;
        Sale().RoundType = "四舍五入";
        Sale().RoundTo = "分";
        // The book of these tests is a round-down tenant by default; the tests that need it
        // put it back.
        tenants.Set(config::tenantlist::RoundDownToFen, {});
        PutItems(items);
        PutTickets();
    }

    //! A line of the order: item line in sale state unless told otherwise.
    model::TPosOrderDetail &Line(model::TPosOrder &order,
                                 double price,
                                 double amount,
                                 double stdPrice = -1,
                                 int lineState = linestate::kSale,
                                 std::string_view type = linetype::kItem)
    {
        model::TPosOrderDetail *line = order.GetPosOrderDetailArray()->Add();
        line->OrderDetailType = std::string(type);
        line->OrderDetailPrice = price;
        line->OrderDetailAmount = amount;
        line->OrderDetailStdPrice = stdPrice < 0 ? price : stdPrice;
        line->SetOrderDetailState(model::MakeState(lineState, ""));
        line->OrderDetailItem = "商品";
        return *line;
    }
    //! An item line of a cached item, its record copied onto the line.
    model::TPosOrderDetail &ItemLine(model::TPosOrder &order, const model::TPosItem &item,
                                     double price, double amount)
    {
        model::TPosOrderDetail &line = Line(order, price, amount, item.ItemRegularPrice);
        line.ItemNum = item.ItemNum;
        line.OrderDetailItem = item.ItemName;
        line.SetPosItem(Copy(item));
        return line;
    }
    //! A line whose money fields are set directly (sale state).
    model::TPosOrderDetail &PaidLine(model::TPosOrder &order, double payment, int itemNum = 0)
    {
        model::TPosOrderDetail &line = Line(order, payment, 1);
        line.OrderDetailMoney = payment;
        line.OrderDetailPaymentMoney = payment;
        line.ItemNum = itemNum;
        if (itemNum != 0)
            for (int i = 0; i < items.Count(); ++i)
                if (items[i]->ItemNum == itemNum)
                    line.SetPosItem(Copy(*items[i]));
        return line;
    }
    model::TPosOrderDetail &CouponLine(model::TPosOrder &order, const std::string &name,
                                       double money, const std::string &kind = "现金券")
    {
        model::TPosOrderDetail &line = Line(order, money, 1, money, linestate::kSale,
                                            linetype::kCoupon);
        line.OrderDetailItem = name;
        line.OrderDetailLotNumber = kind;
        line.OrderDetailMoney = money;
        line.OrderDetailPaymentMoney = money;
        return line;
    }
    model::TPayment &Payment(model::TPosOrder &order, const std::string &payBy, double money)
    {
        model::TPayment *p = order.GetPaymentArray()->Add();
        p->PaymentPayBy = payBy;
        p->PaymentMoney = money;
        p->PaymentReceive = money;
        return *p;
    }
    model::TTicketParam &Ticket(const std::string &name)
    {
        model::TTicketParam *t = tickets.Add();
        t->TicketName = name;
        t->TicketCode = name;
        PutTickets();
        return *t;
    }
    //! An item coupon ("商品券") for `freeItems` items, at `rate` of the standard price when
    //! above 0, over the listed items (every item when none).
    model::TTicketParam &ItemCoupon(const std::string &name, double freeItems, double rate = 0,
                                    std::initializer_list<int> scope = {})
    {
        model::TTicketParam &t = Ticket(name);
        t.TicketCategory = "商品券";
        t.TicketItemOffsetAmount = freeItems;
        t.ItemCouponDiscount = rate;
        if (scope.size() > 0) {
            t.SetPosItems(std::make_unique<model::TAppliedItemArray>());
            for (int n : scope)
                t.PeekPosItems()->Add()->ItemNum = n;
        }
        PutTickets();
        return t;
    }
    //! Puts the coupon parameters into the cache again after a test changed them.
    void PutTickets() { PutList(params::cachekey::TicketParams, Copy(tickets)); }
    void PutCatalogue() { PutItems(items); }

    model::TPosItemArray items;
    model::TTicketParamArray tickets;
    TCalcSession calcSession;
    TScopedCalcSession scopedCalc{calcSession};
};

} // namespace calc::testing
