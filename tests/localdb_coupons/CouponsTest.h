// The coupon tests: a till of tenant 1001 on a real embedded database, a clock that stands
// still (2024-03-01 09:30:15), and helpers that build issues, coupons and store numbers and
// read the database straight.
#pragma once

#include "ItemsTest.h"
#include "core/TDateTime.h"
#include "localdb/coupons/LocalTicketSendService.h"
#include "localdb/coupons/TicketSendDetailFBDao.h"
#include "localdb/coupons/TicketSendFBDao.h"
#include "localdb/coupons/TicketStoreFBDao.h"
#include "model/StateOps.h"
#include "model/promotions.h"

#include <memory>
#include <string>

namespace couponstest {

inline core::TDateTime At(const char *text)
{
    return core::StrToDateTime(text);
}

class CouponsTest : public itemstest::ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        clock = std::make_shared<core::FixedClock>(std::string_view("2024-03-01 09:30:15"));
    }

    std::shared_ptr<localdb::ITicketSendDetailDao> Details()
    {
        return localdb::CoTicketSendDetailDao::Create(Session(), "Firebird", clock);
    }
    std::shared_ptr<localdb::ITicketSendDao> Sends() { return localdb::CoTicketSendDao::Create(Session(), "Firebird"); }
    std::shared_ptr<localdb::ITicketStoreDao> Store()
    {
        return localdb::CoTicketStoreDao::Create(Session(), "Firebird", clock);
    }
    localdb::TLocalTicketSendService Service() { return localdb::TLocalTicketSendService(pool.get(), clock); }

    //! An issue of the book stored under the key.
    void StoreIssue(const std::string &fid, const std::string &book = "1001", int branch = 7, bool synced = false)
    {
        auto send = MakeIssue(book, branch);
        send->TicketSendFid = fid;
        send->TicketSendSyncFlag = synced;
        Sends()->Insert(*send);
    }
    static std::unique_ptr<model::TTicketSend> MakeIssue(const std::string &book = "1001", int branch = 7)
    {
        auto send = std::make_unique<model::TTicketSend>();
        send->SystemBookCode = book;
        send->BranchNum = branch;
        send->TicketSendDate = At("2024-03-01 09:00:00");
        send->TicketSendMan = "张三";
        send->TicketSendMoney = 30;
        send->TicketSendStartNum = "A001";
        send->TicketSendEndNum = "A003";
        send->TicketSendUuid = "U-" + book;
        return send;
    }
    //! An enabled coupon of the issue, valid until the end of March, not uploaded.
    static std::unique_ptr<model::TTicketSendDetail>
    MakeCoupon(const std::string &fid, const std::string &code, int stateCode = 1, double value = 10)
    {
        auto coupon = std::make_unique<model::TTicketSendDetail>();
        coupon->TicketSendFid = fid;
        coupon->TicketSendDetailPrintNum = code;
        coupon->TicketSendDetailValue = value;
        coupon->TicketSendDetailValidDate = At("2024-03-31 00:00:00");
        coupon->TicketSendDetailType = "代金券";
        coupon->TicketSendDetailTypeCode = "DJ";
        coupon->TicketSendDetailUuid = "UUID-" + code;
        (void)coupon->SetTicketSendDetailState(model::MakeState(
            stateCode, stateCode == 1 ? "启用" : stateCode == 3 ? "启用|已消费" : "启用|作废"));
        return coupon;
    }
    model::TTicketSendDetail &StoreCoupon(model::TTicketSendDetail &coupon)
    {
        return Details()->Insert(coupon);
    }
    //! A number of the store, inserted raw with its own create time.
    void StoreNumber(const std::string &num, const char *created, int used = 0, const std::string &bizday = "20240301")
    {
        Exec("INSERT INTO ticket_store (ticket_print_num, create_time, operator_time, used_flag, shift_table_bizday) "
             "VALUES ('" + num + "', '" + created + "', NULL, " + std::to_string(used) + ", '" + bizday + "')");
    }

    std::shared_ptr<core::FixedClock> clock;
};

} // namespace couponstest
