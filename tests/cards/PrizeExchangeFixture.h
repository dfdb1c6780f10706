// The prize screens' till against the tenant server on loopback: the retail POS server (the
// activities, the exchange records, the cache of used pieces) and the business server (the
// other-income record), the card journal in a folder of its own, a scripted online payment and
// a counting drawer; the offers of activity "X1" (1 to 10 March) and four items.
#pragma once

#include "MemberCentreFixture.h"
#include "ScriptedOnlinePayments.h"
#include "cards/ports/ICardDrawer.h"
#include "cards/prizes/PrizeExchangeScreenModel.h"
#include "params/documents/PendingDocumentStore.h"
#include "params/money/MoneyJournal.h"
#include "services/json/JsonValueForms.h"
#include "services/retail/BizJsonRpcService.h"
#include "services/retail/RetailPosRpcService.h"
#include "support/TempDir.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace cards::prizetest {

// Builds the ports that the prize exchange models work through, wiring records, cache and income
// to services on the loopback server, and payments, refunds, stock and prices to fields a test can
// set. A test usually puts offers on the server, opens a screen or record dialog on the ports,
// scripts the prompts, and then reads back what the server kept, what the journal holds and which
// refund calls were noted. The journal and the pending documents share one temporary folder. This
// moment is the clock's fixed time and has to lie within the activity's dates.
inline const core::TDateTime kPrizeNow = core::EncodeDateTime(2026, 3, 6, 10, 0, 0, 0);

// Stands in for the till's drawer and counts the requests to open it, so a test can tell one
// opening from none or two.
class CountingDrawer final : public ICardDrawer
{
public:
    void OpenCashDrawerByBrand() override { ++Opens; }
    int Opens = 0;
};

// GoogleTest builds a new fixture for each test, so the bill and refund counters, the folder and
// the recorded calls start afresh. The port lambdas capture this and read the fields when called,
// so a test may change online, ceased or refundAnswer while a screen is already open.
class PrizeExchangeTest : public membertest::MemberCentreTest
{
protected:
    PrizeExchangeTest()
        : retail(services::CoRetailPosRpcService::Create(*callers))
        , biz(services::CoBizJsonRpcService::Create(*callers))
        , clock(kPrizeNow)
        , journal(dir.Path())
    {
        // These four numbers are the ones FindItem can resolve; an offer that names another item
        // gets null from it.
        for (auto [num, name] : {std::pair{11, "保温杯"}, {12, "积分卡"}, {13, "雨伞"}, {14, "毛巾"}}) {
            model::TPosItem *item = items.Add();
            item->ItemNum = num;
            item->ItemName = name;
        }
        ports.Prompt = &prompt;
        ports.Clock = &clock;
        ports.Journal = &journal;
        ports.Drawer = &drawer;
        ports.OnlinePayments = &payments;
        ports.Scheduler = &scheduler;
        ports.Dispatcher = &dispatcher;
        ports.RunUntil = [this](const std::function<bool()> &done) {
            cardstest::WaitInSeconds(payments, done, scheduler, dispatcher);
        };
        // The day 20260306 matches kPrizeNow, so the two have to be changed together.
        ports.Till = {"4020", 5, "张三", "till-5", 3, "20260306", 8, false};
        // The shared pointer is built on an empty owner and merely points into items: it frees
        // nothing and is valid as long as the fixture lives. An unknown number gives null.
        ports.FindItem = [this](int num) -> std::shared_ptr<const model::TPosItem> {
            for (int i = 0; i < items.Count(); ++i)
                if (items[i]->ItemNum == num)
                    return std::shared_ptr<const model::TPosItem>(std::shared_ptr<void>(), items[i]);
            return nullptr;
        };
        // Grade 7 is the one grade with a name; the others give an empty string.
        ports.GradeName = [](int, int grade) { return grade == 7 ? std::string("蓝色款") : std::string(); };
        ports.SaleCeased = [this](const model::TPosItem &item, int) { return ceased.count(item.ItemNum) > 0; };
        // The price equals the item number, so item 11 costs 11.00 and a mixed-up item shows in
        // the amount.
        ports.LevelPrice = [](const model::TPosItem &item) { return item.ItemNum * 1.0; };
        ports.OutOfStock = [this](const model::TPosItem &item, bool) { return outOfStock.count(item.ItemNum) > 0; };
        ports.Tenders = {"现金", "线上结算"};
        // 支付宝 counts as online although it is not among the tenders offered above, so a recorded
        // sale may carry it and still be treated as paid online.
        ports.IsOnlineTender = [](const std::string &t) { return t == "线上结算" || t == "支付宝"; };
        ports.AccountBankNum = [](const std::string &t) { return t == "现金" ? 1 : 2; };
        // Counts up before use, so the first bill is B1. With the Y added by BuildPayOrder its
        // payment is B1Y, the number the scripted prompts name.
        ports.NextBillNo = [this](const std::string &) { return "B" + std::to_string(++bills); };
        ports.BuildPayOrder = [](const model::TOtherInout &doc, const std::string &, const std::string &) {
            auto order = std::make_unique<model::TPosOrder>();
            order->OrderNo = doc.OtherInoutBillNo + "Y";
            return order;
        };
        ports.IsOnline = [this] { return online; };
        // The value comes back through an out parameter and starts empty, so it stays empty if the
        // call does not fill it.
        ports.ReadCache = [this](const std::string &key) {
            std::string value;
            retail->GetCache("4020", key, value);
            return value;
        };
        ports.WriteCache = [this](const std::string &key, const std::string &value, int minutes) {
            retail->SetCache("4020", key, value, minutes);
        };
        ports.UploadRecord = [this](const model::TPosExchangeRecordPosDTO &record) {
            retail->UploadExchangeRecord("4020", record);
        };
        ports.ReadRecord = [this](const std::string &number) { return retail->ReadExchangeRecord("4020", number); };
        ports.SaveAndAudit = [this](const model::TOtherInout &doc) { return biz->SaveAndAuditOtherInout("4020", doc); };
        ports.ReadIncome = [this](const std::string &billNo) { return biz->ReadOtherInout("4020", billNo); };
        ports.FindActivities = [this] { return retail->FindExchangeActivities("4020"); };
        ports.PageRecords = [this](core::TDateTime from, core::TDateTime to) {
            return retail->PageExchangeRecords("4020", 1, from, to, kPrizeRecordPageSize);
        };
        // Takes the sum to refund from the income document, while the order number is the
        // caller's.
        ports.BuildRefundOrder = [](const model::TOtherInout &doc, const std::string &orderNo) {
            auto order = std::make_unique<model::TPosOrder>();
            order->OrderNo = orderNo;
            order->OrderPaymentMoney = doc.OtherInoutMoney;
            return order;
        };
        // Adds a letter to the pay number: B1Y gives B1YA, then B1YB. The counter is shared by all
        // payments, so a refund of another payment carries on with the next letter; the suffix is
        // a letter for the first 26 numbers.
        ports.NewRefundNo = [this](const std::string &payNo) {
            return payNo + std::string(1, static_cast<char>('A' + issuedRefundNos++));
        };
        // The order and refund number are noted before duringRefund runs, so the call is on record
        // even if the hook throws. The answer is read after the hook, which may therefore still
        // change it.
        ports.RefundOnline = [this](model::TPosOrder &order, const std::string &type, const std::string &refundNo) {
            refunds.push_back(order.OrderNo + "|" + type);
            refundNumbers.push_back(refundNo);
            if (duringRefund)
                duringRefund();
            return refundAnswer;
        };
        // Notes the question as pay number, slash, refund number, such as B1Y/B1YA, so a test can
        // check that a read-back used the number the refund was sent under.
        ports.ReadBackRefund = [this](const std::string &payNo, const std::string &refundNo) {
            readBacks.push_back(payNo + "/" + refundNo);
            return readBack;
        };
        ports.ReadBackPayment = [this](const std::string &payNo) {
            paymentReadBacks.push_back(payNo);
            return paymentReadBack;
        };
        // Refunds succeed unless a test says otherwise, whereas both read-backs start as unknown
        // and have to be given an answer.
        refundAnswer.Outcome = services::TPeerOutcome::Done({});
        PutPaymentTypes();
    }

    //! A sale recorded earlier today (the first is "PE1" on the server).
    static std::unique_ptr<model::TPosExchangeRecordPosDTO> PrizeSale(double money, const std::string &tender,
                                                                 const std::string &payNo = "")
    {
        // Two of item 11 against one of item 12, both known to FindItem. The record is only built
        // here; the test has to upload it or put it where it is needed.
        auto made = std::make_unique<model::TPosExchangeRecordPosDTO>();
        model::TPosExchangeRecordPosDTO &sale = *made;
        sale.PosExchangeNo = "X1";
        sale.ItemNum = 11;
        sale.ExchangeItemNum = 12;
        sale.ItemAmount = 2;
        sale.ExchangeAmount = 1;
        sale.ExchangeAddMoney = money;
        sale.PaymentType = tender;
        sale.PaymentTransactionNo = payNo;
        sale.RecordOperator = "李四";
        return made;
    }
    // Lists cash alone. The cached list is removed first, so the new one is not hidden behind an
    // earlier copy.
    void PutPaymentTypes()
    {
        auto list = std::make_unique<model::TPosPaymentTypeParamArray>();
        list->Add()->PaymentTypeName = "现金";
        host.RemoveCache(params::cachekey::PosPaymentTypeParams);
        PutList(params::cachekey::PosPaymentTypeParams, std::move(list));
    }
    //! An offer of activity "X1" (1 to 10 March) as the server lists it.
    static nlohmann::json Offer(int detail, int item, int exchange, double addMoney, double oneNum, double allNum, int grade = 0)
    {
        return {{"posExchangeNo", "X1"},     {"posExchangeDetailNum", detail},
                {"itemNum", item},           {"itemGradeNum", grade},
                {"exchangeItemNum", exchange}, {"exchangeAddMoney", addMoney},
                {"exchangeOneNum", oneNum},  {"exchangeAllNum", allNum}};
    }
    // Puts one activity with the given offers on the server. The dates are made with the services'
    // own DateObject and carried over as JSON text, so they have the form the client expects to
    // parse.
    void PutActivity(const std::vector<nlohmann::json> &offers)
    {
        Tenant().SetDataSet("exchangeActivities",
                            nlohmann::json::array({{{"posExchangeNo", "X1"},
                                          {"exchangeDateFrom", nlohmann::json::parse(services::json::DateObject(core::EncodeDate(2026, 3, 1)).dump())},
                                          {"exchangeDateTo", nlohmann::json::parse(services::json::DateObject(core::EncodeDate(2026, 3, 10)).dump())},
                                          {"details", {{"list", offers}}}}}));
    }
    // Sends the offer through the server and a real screen, so the result is what the screen made
    // of the JSON and not a hand-built value. The checks are EXPECT because ASSERT cannot be used
    // in a function that returns a value; the empty offer avoids indexing a missing tile.
    TPrizeOffer OfferOf(const nlohmann::json &offer)
    {
        PutActivity({offer});
        PrizeExchangeScreenModel screen(ports);
        EXPECT_TRUE(screen.Open());
        EXPECT_EQ(screen.Tiles().size(), 1u);
        return screen.Tiles().empty() ? TPrizeOffer{} : screen.Tiles()[0];
    }
    // The exchange records the server holds now. The const_cast is there because this const helper
    // goes through the fixture's non-const Tenant().
    std::vector<nlohmann::json> Kept() const
    {
        std::vector<nlohmann::json> kept;
        for (const nlohmann::json &r : AsVector(const_cast<PrizeExchangeTest *>(this)->Tenant().DataSet("exchangeRecords")))
            kept.push_back(r);
        return kept;
    }
    // A data set that is not an array, such as null, counts as no records instead of being an
    // error.
    static std::vector<nlohmann::json> AsVector(const nlohmann::json &value)
    {
        std::vector<nlohmann::json> items;
        if (value.is_array())
            for (const nlohmann::json &v : value)
                items.push_back(v);
        return items;
    }
    // Counts the calls that reached the server, so a repeated save shows up as 2.
    std::size_t IncomeSaves() const { return server.JournalOf("BizJsonRPC.saveAndAuditOtherInout").size(); }
    // The document is the second parameter, after the book code. The checked at() throws if there
    // was no such save.
    nlohmann::json IncomeSent(std::size_t i) const { return server.JournalOf("BizJsonRPC.saveAndAuditOtherInout").at(i).Params.at(1); }
    //! The prize's own entries of the journal (the income documents pending are entries too).
    //! An exchange of offer 1 with 5.00 added whose payment "B1Y" was never answered, the cashier
    //! unable to say whether it went through, then the power went: its journal entry as left.
    std::string LeftWithItsPaymentUnanswered()
    {
        // Item 11 against item 12 with 5.00 added, the amount that both prompts below must show.
        const TPrizeOffer offer = OfferOf(Offer(1, 11, 12, 5, 1, 0));
        {
            // The inner scope destroys the dialog before the journal is looked at, so what is
            // found there is what a closed till leaves on disk.
            PrizeExchangeRecordModel dialog(ports, offer);
            // Index 1 of ports.Tenders is 线上结算, the online tender; cash at index 0 would ask for
            // no payment order.
            dialog.SelectTender(1);
            payments.answerAt = -1;
            prompt.ExpectConfirm("确认兑奖商品[保温杯]，收款金额[5.00]？").Answer(true);
            // Declining means the cashier cannot confirm the payment. The dialog then ends as
            // cancelled, but the journal entry has to stay, since the money may have been taken.
            prompt.ExpectConfirm("支付单[B1Y]金额[5.00]支付结果获取异常，核实已支付请按【确定】，无法核实请按【关闭】！")
                .Answer(false);
            EXPECT_EQ(dialog.Confirm(), PrizeExchangeRecordModel::Outcome::Cancel);
        }
        EXPECT_EQ(JournalFiles(), 1u);
        // Reads the entry and encodes it again, giving a test the text to compare or to put back
        // later. Without a file the result is empty, and the failed count above tells why.
        return journal.Files().empty() ? std::string()
                                       : params::TMoneyJournal::Encode(params::TMoneyJournal::Read(journal.Files()[0]));
    }
    std::size_t JournalFiles() const
    {
        std::size_t files = 0;
        // Adds the comparison as 0 or 1, so entries of pending income documents in the same folder
        // are passed over.
        for (const std::filesystem::path &file : journal.Files())
            files += params::TMoneyJournal::Read(file).Peer != params::kPendingDocumentPeer;
        return files;
    }
    //! The business server answers no income call (save or read) for the rest of the run.
    void CutOffTheIncome()
    {
        // The read is cut off along with the save, because ReadIncome could otherwise still find
        // out what became of a document.
        for (int i = 0; i < 6; ++i)
            for (const char *method : {"BizJsonRPC.saveAndAuditOtherInout", "BizJsonRPC.readOtherInout"})
                server.PlanFault(method, {fakecenter::TenantFault::Kind::Http502});
    }
    // Opens a new store on the journal's folder, so the answer comes from the files and not from
    // what a screen remembers.
    bool NothingPending() const { return params::PendingDocumentStore(config::AppPaths(dir.Path()), clock).All().empty(); }

    std::unique_ptr<services::IRetailPosRpcService> retail;
    std::unique_ptr<services::IBizJsonRpcService> biz;
    core::FixedClock clock;
    // Must stay declared before journal: members are built in this order, and the journal's
    // constructor needs the path. Destruction runs the other way, so the journal is gone before
    // its folder.
    testsupport::TempDir dir;
    params::TMoneyJournal journal;
    CountingDrawer drawer;
    cardstest::ScriptedOnlinePayments payments;
    testsupport::ManualScheduler scheduler;
    testsupport::QueueDispatcher dispatcher;
    model::TPosItemArray items;
    std::set<int> outOfStock;
    std::set<int> ceased;
    bool online = true;
    int bills = 0;
    std::vector<std::string> refunds;
    //! The refund numbers the channel was called under, and the read-backs asked ("pay/refund").
    std::vector<std::string> refundNumbers, readBacks;
    // Shared by all pay numbers and raised by NewRefundNo alone, so two refunds in a test do not
    // get the same number.
    int issuedRefundNos = 0;
    //! Runs inside the channel's call (what a till stopped there has written).
    std::function<void()> duringRefund;
    params::TTerminalAnswer refundAnswer;
    //! The payment service's answer to a refund's read-back.
    services::TPeerOutcome readBack = services::TPeerOutcome::Unknown("无法回查");
    //! The payment service's answer to an exchange payment's read-back, and the pay numbers asked.
    services::TPeerOutcome paymentReadBack = services::TPeerOutcome::Unknown("无法回查");
    std::vector<std::string> paymentReadBacks;
    PrizeExchangePorts ports;
};

} // namespace cards::prizetest
