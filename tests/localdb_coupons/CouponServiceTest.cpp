// The local coupon service on a real database: choosing one coupon, issuing coupons with their
// issue and store numbers, voiding the coupons of an order, the downloads and the refusals.
#include "CouponsTest.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/orders/LocalPosOrderService.h"
#include "model/ERemoteException.h"
#include "model/sync.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace couponstest {
namespace {

using CouponServiceTest = CouponsTest;

TEST_F(CouponServiceTest, OneCouponIsChosenByStateAndFaceValue)
{
    StoreIssue("F1");
    StoreIssue("F9", "9009");
    // The voided K1 row goes in ahead of the valid one, so a lookup that simply took the first row
    // found would return state 5. ReadByCode has to prefer state 1.
    auto voided = MakeCoupon("F1", "K1", 5);
    voided->TicketSendDetailMemo = "voided";
    StoreCoupon(*voided);
    StoreCoupon(*MakeCoupon("F1", "K1", 1));
    // Both K2 rows are in state 5, so state cannot decide between them. The memos show which row
    // comes back: the one stored first.
    for (const char *memo : {"first", "second"}) {
        auto coupon = MakeCoupon("F1", "K2", 5);
        coupon->TicketSendDetailMemo = memo;
        StoreCoupon(*coupon);
    }
    // Two prices around the asked value of 10. 10.005 is off by 0.005 and still matches, 10.02 is
    // off by 0.02 and does not, so face values are compared with a small tolerance instead of
    // exact equality.
    StoreCoupon(*MakeCoupon("F1", "T1", 1, 10.005));
    StoreCoupon(*MakeCoupon("F1", "T2", 1, 10.02));
    // F9 was stored under book 9009, which puts this coupon outside book 1001 for ReadByCode but
    // not for FindMaxPrintNum.
    StoreCoupon(*MakeCoupon("F9", "AB900"));

    auto service = Service();
    EXPECT_EQ(service.ReadByCode("1001", "K1")->GetTicketSendDetailState()->Code, 1);
    EXPECT_EQ(service.ReadByCode("1001", "K2")->TicketSendDetailMemo, "first");
    EXPECT_EQ(service.ReadByCode("1001", "NONE"), nullptr);
    EXPECT_EQ(service.ReadByCode("1001", "AB900"), nullptr); // another book's coupon
    ASSERT_TRUE(service.ReadTicket("1001", "T1", 10));
    EXPECT_EQ(service.ReadTicket("1001", "T2", 10), nullptr);
    // The bar code differs from the printed code BC1, so finding the coupon shows that the bar
    // code field itself is searched.
    auto barred = MakeCoupon("F1", "BC1");
    barred->TicketSendDetailBarCode = "6900001";
    StoreCoupon(*barred);
    EXPECT_EQ(service.ReadByBarCode("1001", "6900001")->TicketSendDetailPrintNum, "BC1");
    // the greatest code of the prefix in every book, the other arguments unused
    StoreCoupon(*MakeCoupon("F1", "AB120"));
    EXPECT_EQ(service.FindMaxPrintNum("1001", 7, 1, "AB"), "AB900");
    // A prefix without coupons gives an empty string, not an error.
    EXPECT_EQ(service.FindMaxPrintNum("1001", 7, 1, "ZZ"), "");
    // Of the two K1 rows just the one in state 1 counts. K2 has nothing but state 5 rows and so
    // can add nothing.
    EXPECT_EQ(service.FindEffectTicketByCode("1001", "K1", "K2")->Count(), 1);
}

TEST_F(CouponServiceTest, MarketPresentTicketGathersAnActionsCouponsAndUsesStoreNumbers)
{
    StoreNumber("S-1", "2024-02-01 00:00:00");
    auto service = Service();
    // Both the records handed in and the ones handed back are kept until after the loop, because
    // the checks compare the second call with the first.
    std::vector<std::unique_ptr<model::TTicketSend>> given;
    std::vector<std::unique_ptr<model::TTicketSend>> returned;
    for (int call = 0; call < 2; ++call) {
        auto send = MakeIssue();
        // The shared action id is what joins the two calls: the second finds the issue of the
        // first and adds its coupons there instead of opening another.
        send->ActionId = "A1";
        send->TicketSendSyncFlag = call == 1; // the second record's own flag is not kept
        // The codes come out as S-1 and M01 in the first call, M10 and M11 in the second. S-1
        // alone is also a stored number.
        for (int k = 0; k < 2; ++k)
            send->GetTicketSendDetailList()->Add(
                MakeCoupon("", call == 0 && k == 0 ? "S-1" : "M" + std::to_string(call) + std::to_string(k)));
        returned.push_back(service.MarketPresentTicket(send.get()));
        // The move has to follow the call, which still needs the pointer from send.
        given.push_back(std::move(send));
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_send"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_send_detail"), 4);
    // LIST joins rows in the order it reads them, hence the sorted subquery; the cast turns its
    // blob result into plain text. Numbering runs on across calls: 1 and 2 from the first, 3 and 4
    // from the second.
    EXPECT_EQ(Text("SELECT CAST(LIST(ticket_send_detail_num, ',') AS VARCHAR(100)) FROM (SELECT ticket_send_detail_num FROM "
                   "ticket_send_detail ORDER BY ticket_send_detail_num)"),
              "1,2,3,4");
    EXPECT_EQ(returned[1]->TicketSendFid, returned[0]->TicketSendFid);
    EXPECT_FALSE(returned[1]->TicketSendSyncFlag);
    // The caller's own record is filled in as well, not just the returned one: it receives the id
    // of the joined issue, and its second coupon the number 2 + 2 = 4.
    EXPECT_EQ(given[1]->TicketSendFid, given[0]->TicketSendFid);
    EXPECT_EQ(given[1]->GetTicketSendDetailList()->GetItems(1)->TicketSendDetailNum, 4);
    EXPECT_EQ(given[1]->GetTicketSendDetailList()->GetItems(1)->TicketSendFid, given[0]->TicketSendFid);
    // the coupon with a store number used it in the same commit
    EXPECT_EQ(Scalar("SELECT used_flag FROM ticket_store WHERE ticket_print_num = 'S-1'"), 1);

    // without a market action every call is an issue of its own
    for (int call = 0; call < 2; ++call) {
        // No action id is set here, so nothing can be joined: the one issue from above plus two
        // new ones makes three.
        auto send = MakeIssue();
        send->GetTicketSendDetailList()->Add(MakeCoupon("", "W" + std::to_string(call)));
        service.MarketPresentTicket(send.get());
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_send"), 3);
}

TEST_F(CouponServiceTest, AFailedIssueLeavesNoRowTheStoreNumberUnusedAndTheRecordAsItCame)
{
    StoreNumber("S-2", "2024-02-01 00:00:00");
    auto send = MakeIssue();
    // The good coupon stands ahead of the bad one, so working through the list in order leaves an
    // insert and a used number to undo when the second fails.
    send->GetTicketSendDetailList()->Add(MakeCoupon("", "S-2"));
    // the second coupon's code is no UTF-8 text: the database refuses its insert
    send->GetTicketSendDetailList()->Add(MakeCoupon("", "9\xff\xfe"));
    EXPECT_ANY_THROW(Service().MarketPresentTicket(send.get()));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_send"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_send_detail"), 0);
    EXPECT_EQ(Scalar("SELECT used_flag FROM ticket_store WHERE ticket_print_num = 'S-2'"), 0);
    // A successful call writes ids and numbers into the record. After a failure they must be back
    // at empty and 0, or the caller would hold an id that no row has.
    EXPECT_EQ(send->TicketSendFid, "");
    EXPECT_EQ(send->GetTicketSendDetailList()->GetItems(0)->TicketSendDetailNum, 0);
    EXPECT_EQ(send->GetTicketSendDetailList()->GetItems(0)->TicketSendFid, "");

    // the retry with a code that fits stores it all
    send->GetTicketSendDetailList()->GetItems(1)->TicketSendDetailPrintNum = "OK-2";
    send->GetTicketSendDetailList()->GetItems(1)->TicketSendDetailUuid = "UUID-OK-2";
    // The very same object is passed again, which works because the failed call left no trace in
    // it or in the database.
    Service().MarketPresentTicket(send.get());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_send_detail"), 2);
    EXPECT_EQ(Scalar("SELECT used_flag FROM ticket_store WHERE ticket_print_num = 'S-2'"), 1);
}

TEST_F(CouponServiceTest, TheCouponsOfAReversedOrderAreVoidedAndQueuedForUpload)
{
    StoreIssue("F1");
    // The last argument marks F2 as already sent, so it must stay out of the upload queue read
    // further down.
    StoreIssue("F2", "1001", 7, true);
    for (const char *code : {"R1", "R2"}) {
        auto coupon = MakeCoupon("F1", code);
        coupon->TicketSendDetailPreOrderNo = "ORDER-X";
        // Stored as already sent, so the voiding has to clear the flag itself for the coupons to
        // be uploaded again with their new state.
        coupon->TicketSendDetailSyncFlag = true;
        StoreCoupon(*coupon);
    }
    auto service = Service();
    auto voided = service.AntiMarketPresentTicket("1001", "ORDER-X");
    // Fatal on a mismatch, since the loop below indexes into the list.
    ASSERT_EQ(voided->Count(), 2);
    for (int i = 0; i < voided->Count(); ++i) {
        EXPECT_EQ(voided->GetItems(i)->GetTicketSendDetailState()->Code, 5);
        EXPECT_EQ(voided->GetItems(i)->GetTicketSendDetailState()->Name, "启用|作废");
        EXPECT_FALSE(voided->GetItems(i)->TicketSendDetailSyncFlag);
        EXPECT_EQ(voided->GetItems(i)->SystemBookCode, "1001");
    }
    // An order without coupons yields an empty list, not null.
    EXPECT_EQ(service.AntiMarketPresentTicket("1001", "ORDER-NONE")->Count(), 0);

    // the upload queue: the unsent issue and both voided coupons; flagged, they leave it
    auto issues = service.FindUploadTicketSend("1001", 7);
    ASSERT_EQ(issues->Count(), 1);
    EXPECT_EQ(issues->GetItems(0)->TicketSendFid, "F1");
    auto coupons = service.FindUploadSendDetail("1001");
    EXPECT_EQ(coupons->Count(), 2);
    // The lists the queue returned are passed straight back to be flagged, so exactly what was
    // read is marked as sent.
    service.UpdateSendFlag(issues.get());
    service.UpdateSendDetailFlag(coupons.get());
    EXPECT_EQ(service.FindUploadTicketSend("1001", 7)->Count(), 0);
    EXPECT_EQ(service.FindUploadSendDetail("1001")->Count(), 0);

    // a card's valid coupons are those this till has not sent
    auto card = MakeCoupon("F1", "CARD1");
    card->TicketSendDetailCardNum = 77;
    StoreCoupon(*card);
    EXPECT_EQ(service.FindEffectTicketByCard("1001", 77)->Count(), 1);
}

TEST_F(CouponServiceTest, TheOrderServiceVoidsTheCouponsIssuedWithAnOrderAndNoOthers)
{
    StoreIssue("F1");
    for (const char *code : {"P1", "P2", "P3"}) {
        auto coupon = MakeCoupon("F1", code);
        // P3 belongs to another order and serves as the control: it has to keep both its state and
        // its flag.
        coupon->TicketSendDetailPreOrderNo = std::string(code) == "P3" ? "ORDER-Y" : "ORDER-X";
        coupon->TicketSendDetailSyncFlag = true;
        StoreCoupon(*coupon);
    }
    model::TPosOrder order;
    order.OrderNo = "ORDER-X";
    // The order service works on the same pool, so its changes are visible to the SQL below and to
    // the coupon service. The order number is all this order is given.
    localdb::TLocalPosOrderService(pool.get()).DoPosTicket(&order, true);
    // Each entry reads code:state:sync flag. P1 and P2 went to state 5 with the flag cleared to 0;
    // P3 stays at state 1 with -1, the stored form of true for this column.
    EXPECT_EQ(Text("SELECT CAST(LIST(ticket_send_detail_print_num || ':' || ticket_send_detail_code || ':' || "
                   "ticket_send_detail_sync_flag, ',') AS VARCHAR(200)) FROM (SELECT * FROM ticket_send_detail "
                   "ORDER BY ticket_send_detail_print_num)"),
              "P1:5:0,P2:5:0,P3:1:-1");
    // the voided coupons are due for upload
    EXPECT_EQ(Service().FindUploadSendDetail("1001")->Count(), 2);
}

TEST_F(CouponServiceTest, DownloadsInsertOnlyWhatIsMissingAsUploaded)
{
    StoreIssue("F1");
    auto stored = MakeCoupon("F1", "D1");
    stored->TicketSendDetailMemo = "local";
    StoreCoupon(*stored);

    model::TSynchBasic download;
    auto again = MakeIssue();
    again->TicketSendFid = "F1";
    // A different issuer from the stored one, so overwriting F1 would show.
    again->TicketSendMan = "总部";
    download.GetTicketSendList()->Add(std::move(again));
    auto fresh = MakeIssue();
    fresh->TicketSendFid = "F2";
    download.GetTicketSendList()->Add(std::move(fresh));
    auto known = MakeCoupon("F1", "D1");
    known->TicketSendDetailNum = 1;
    known->TicketSendDetailMemo = "head office";
    download.GetTicketSendDetailList()->Add(std::move(known));
    // Numbers start again at 1 in each issue, so number 1 occurs under both F1 and F2 in this
    // download. A coupon is known by issue and number together, and F2's must still be inserted.
    for (int n = 1; n <= 2; ++n) {
        auto coupon = MakeCoupon("F2", "E" + std::to_string(n));
        coupon->TicketSendDetailNum = n;
        download.GetTicketSendDetailList()->Add(std::move(coupon));
    }
    auto service = Service();
    // Issues go first: E1 and E2 belong to F2, which does not exist locally until this call.
    service.SynchronizeTicketSend(&download);
    service.SynchronizeSendDetail(&download);

    EXPECT_EQ(Text("SELECT ticket_send_man FROM ticket_send WHERE ticket_send_fid = 'F1'"), "张三");
    // F1 was not yet uploaded and must stay so; taking the flag over from the download would drop
    // it from the upload queue.
    EXPECT_EQ(Scalar("SELECT ticket_send_sync_flag FROM ticket_send WHERE ticket_send_fid = 'F1'"), 0);
    // A downloaded issue is stored as already sent, which keeps it from being uploaded back.
    EXPECT_EQ(Scalar("SELECT ticket_send_sync_flag FROM ticket_send WHERE ticket_send_fid = 'F2'"), -1);
    EXPECT_EQ(Text("SELECT ticket_send_detail_memo FROM ticket_send_detail WHERE ticket_send_fid = 'F1'"), "local");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_send_detail WHERE ticket_send_fid = 'F2' AND "
                     "ticket_send_detail_sync_flag = -1"),
              2);
    EXPECT_NE(LogText().find("1 张"), std::string::npos);
}

TEST_F(CouponServiceTest, TheNumberStoreOperationsAddMarkAndReport)
{
    // U1 starts out as used, with a business day of its own, so that any change to either would be
    // seen.
    StoreNumber("U1", "2024-02-01 00:00:00", 1, "20240101");
    model::TTicketStoreArray numbers;
    for (const char *num : {"U1", "U2"}) {
        auto number = std::make_unique<model::TTicketStore>();
        number->TicketPrintNum = num;
        numbers.Add(std::move(number));
    }
    auto service = Service();
    // The business day passed in applies to the new U2. U1 exists already and keeps 20240101 and
    // its used flag, so a spent number does not become free again.
    service.SaveOrUpdateTicketStore("1001", "20240301", &numbers);
    EXPECT_EQ(Text("SELECT used_flag || '/' || shift_table_bizday FROM ticket_store WHERE ticket_print_num = 'U1'"),
              "1/20240101");
    EXPECT_EQ(Text("SELECT used_flag || '/' || shift_table_bizday FROM ticket_store WHERE ticket_print_num = 'U2'"),
              "0/20240301");
    EXPECT_TRUE(service.CheckTicketStore());
    // Up to five are asked for, but U2 is the one number still unused.
    ASSERT_EQ(service.FindTicketStoreBySize("1001", 5)->Count(), 1);

    model::TTicketStoreArray used;
    for (const char *num : {"U2", "UNKNOWN"})
        used.Add()->TicketPrintNum = num;
    // A number that is not in the store is passed over: no exception, and no row added, as the
    // count of 2 below confirms.
    EXPECT_NO_THROW(service.UpdateTicketStores(&used));
    EXPECT_EQ(Scalar("SELECT used_flag FROM ticket_store WHERE ticket_print_num = 'U2'"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ticket_store"), 2);
    EXPECT_EQ(service.FindTicketStoreBySize("1001", 5)->Count(), 0);
}

TEST_F(CouponServiceTest, TheOperationsWithoutLocalMeaningAreRefusedAndTheFactoryHandsTheServiceOut)
{
    auto service = Service();
    // Null and empty arguments will do, because each operation must refuse before it looks at
    // them.
    const std::vector<std::function<void()>> refused = {
        [&] { service.FindByBranchAndDate("1001", 7, {}, {}, 0, "", 0); },
        [&] { service.SendTicket(nullptr, ""); },
        [&] { service.UpdateTicket(nullptr); },
        [&] { service.TicketTypeUsed(""); },
        [&] { service.FindEffectTicket("1001"); },
        [&] { service.IsNumPeriodInUse("1001", 7, "", ""); },
        [&] { service.ExportAll("1001"); },
        [&] { service.ImportAll(nullptr, nullptr); },
        [&] { service.FindByCode("1001", "", ""); },
        [&] { service.FilterTicketSendDetails(nullptr); },
        [&] { service.UsedTicket(nullptr); },
    };
    for (std::size_t i = 0; i < refused.size(); ++i) {
        try {
            refused[i]();
            ADD_FAILURE() << "operation " << i << " was not refused";
        } catch (const std::exception &error) {
            // Comparing the exact text tells a deliberate refusal from some other exception; the
            // index names the operation that differs.
            EXPECT_STREQ(error.what(), "TLocalTicketSendService接口尚未实现！") << i;
        }
    }

    // Registration has to come before NewLocalService, which looks the service up in the registry.
    localdb::RegisterLocalCouponServices();
    testsupport::TStubRoContext context;
    auto handed = localdb::NewLocalService<services::ITicketSendService>();
    // The factory returns the interface, so the cast is needed to see which class stands behind
    // it. A failed EXPECT does not leave the test, so the unregistering below still runs and later
    // tests find the registry without these services.
    EXPECT_NE(dynamic_cast<localdb::TLocalTicketSendService *>(handed.get()), nullptr);
    localdb::UnregisterLocalCouponServices();
}

} // namespace
} // namespace couponstest
