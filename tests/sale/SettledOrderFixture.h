// The sale screen on a real embedded database with the till's own order service: a shift open,
// sales settled with the tenders given and put on the screen, and money channels that answer as
// told. Shared by the reverse settlement and the returns of paid orders.
#pragma once

#include "LocalDbFixture.h"
#include "SaleFixture.h"
#include "calc/RecalcAdapters.h"
#include "core/Logging.h"
#include "localdb/AutoCommit.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/orders/ReverseJournal.h"
#include "localdb/payments/LocalPaymentService.h"
#include "localdb/retail/LocalLoginService.h"
#include "model/StateOps.h"
#include "params/lines/OrderRecalc.h"
#include "services/posorder.h"

#include <soci/soci.h>

#include <filesystem>
#include <map>

namespace sale::testing {

//! Every channel answers as told and counts its calls.
class RecordingChannels final : public IReverseChannels
{
public:
    std::map<std::string, TReverseAnswer>
        Answers; // by channel: "银行卡", a tender, "partner", "card"
    std::map<std::string, int> Calls;
    bool LedgerRefunded = false;
    bool RefundDoneAtService = false;
    bool TerminalLogDone = false;
    int StateQueries = 0;
    std::vector<std::string> RefundNos;

    TReverseAnswer Answer(const std::string &channel)
    {
        ++Calls[channel];
        const auto found = Answers.find(channel);
        return found == Answers.end() ? TReverseAnswer{EReverseOutcome::Done, ""} : found->second;
    }
    TReverseAnswer ReverseBankCard(model::TPosOrder &, const std::string &) override
    {
        return Answer("银行卡");
    }
    bool BankCardReversed(const model::TPosOrder &) override
    {
        ++StateQueries;
        return TerminalLogDone;
    }
    std::string NewRefundNo(const std::string &payNo) override
    {
        RefundNos.push_back(payNo + "-R" + std::to_string(RefundNos.size() + 1));
        return RefundNos.back();
    }
    TReverseAnswer RefundOnline(model::TPosOrder &, const TReverseOnlineRefund &refund) override
    {
        return Answer(refund.Tender);
    }
    bool OnlineRefundDone(const TReverseOnlineRefund &) override
    {
        ++StateQueries;
        return RefundDoneAtService;
    }
    bool IsOnlinePaymentRefunded(const model::TPosOrder &, const std::string &) override
    {
        return LedgerRefunded;
    }
    TReverseAnswer RefundPartner(model::TPosOrder &, model::TPayment &, EReversePartner) override
    {
        return Answer("partner");
    }
    TReverseAnswer RefundExchangeCard(model::TPosOrder &) override { return Answer("次卡兑换"); }
    bool ReverseCardDebits(model::TPosOrder &) override { return Answer("card").Done(); }
    bool RunRefund(const model::TPosOrder &, model::TPosOrder &refund, int &cardState) override
    {
        ++Calls["refund"];
        RefundRef = refund.OrderRefBillNo;
        cardState = RefundCardState;
        return true;
    }
    std::string RefundRef;
    int RefundCardState = 0;
};

class SettledOrderTest : public SaleTest
{
protected:
    SettledOrderTest()
    {
        core::InitLogging(dir.Path());
        std::filesystem::copy_file(localdbtest::TemplateDatabase(), dir / "SHOPDATA_1001.FDB");
        OpenPool();
        calc::RegisterOrderRecalculations();
        localdb::RegisterLocalOrderServices();
        localdb::RegisterLocalClass<services::IPaymentService, localdb::TLocalPaymentService>();
        Exec("INSERT INTO system_book (system_book_code, book_name) VALUES ('" + state.Book
             + "', '测试')");
        Exec("INSERT INTO branch (system_book_code, branch_num, branch_code, branch_name, "
             "branch_actived, branch_rdc) "
             "VALUES ('"
             + state.Book + "', " + std::to_string(state.Branch) + ", 'B1', '分店', -1, 0)");
        Exec("INSERT INTO storehouse (storehouse_num, system_book_code, storehouse_code, "
             "storehouse_name, "
             "storehouse_actived, storehouse_del_tag) VALUES (1, '"
             + state.Book + "', 'S1', '仓', -1, 0)");
        // the shift the orders are settled in, opened as the login opens one
        model::TShiftTable given;
        given.BookCode = state.Book;
        given.BranchNum = state.Branch;
        given.ShiftTableBizday = "20260302";
        given.ShiftTableBizDate = core::EncodeDate(2026, 3, 2);
        given.ShiftTableUserNum = 7;
        given.ShiftTableUserCode = "0007";
        given.ShiftTableTerminalId = "T01";
        std::unique_ptr<model::TShiftTable> opened =
            localdb::TLocalLoginService(pool.get()).NewShiftTable(&given);
        state.Shift = std::shared_ptr<const model::TShiftTable>(std::move(opened));
        state.Clock = [this] { return now; };
        env.OrderService = [] { return localdb::GetPOSOrderService(false); };
        env.Reverse = &channels;
        env.OpenCashDrawer = [this] { ++drawer; };
        env.ReversePorts.CancelCoupons = [this](model::TPosOrder &) {
            post.push_back("coupons");
            if (couponsFail)
                throw std::runtime_error("券中心不可用");
        };
        env.ReversePorts.RevokeOrderMarketTickets = [this](model::TPosOrder &) {
            post.push_back("market");
        };
        env.ReversePorts.DeleteMemberOncePromotionKeys = [this](const model::TPosOrder &) {
            post.push_back("keys");
        };
        env.ReversePorts.ReversePointsToCustomer = [this](model::TPosOrder &) {
            post.push_back("points");
        };
        env.ReversePorts.StartAntiPosOrderUpload = [this](const model::TPosOrder &) {
            post.push_back("upload");
        };
        FreeItem(1, 30.00);
        FreeItem(2, 20.00);
        LogIn({"反结帐", "整单删除", "挂单"});
    }
    ~SettledOrderTest() override
    {
        model.reset();
        params::RegisterOrderRecalc(nullptr);
        localdb::UnregisterLocalService<services::IPaymentService>();
        localdb::SetShopDBPool(nullptr);
        pool.reset();
        core::ShutdownLogging();
    }
    void OpenPool()
    {
        localdb::SetShopDBPool(nullptr);
        pool.reset();
        pool = std::make_unique<localdb::TShopDBPool>(
            localdbtest::SettingsIn(dir.Path()),
            std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
        localdb::SetShopDBPool(pool.get());
    }
    //! A sale of 50.00 settled with the tenders given and put on the screen as the paid-order
    //! query puts it there; its number.
    std::string Settled(const std::vector<std::pair<std::string, double>> &tenders,
                        const std::function<void(model::TPosOrder &)> &edit = {})
    {
        Enter(1);
        Enter(2);
        model::TPosOrder &order = Model().CurrentOrder();
        auto payments = std::make_unique<model::TPaymentArray>();
        for (const auto &[type, money] : tenders) {
            model::TPayment *payment = payments->Add();
            payment->PaymentPayBy = type;
            payment->PaymentMoney = money;
            payment->PaymentReceive = money;
        }
        order.SetPaymentArray(std::move(payments));
        order.OrderPoint = 5;
        const auto shift = state.ActiveShift();
        order.SystemBookCode = shift->BookCode;
        order.BranchNum = shift->BranchNum;
        order.ShiftTableNum = shift->ShiftTableNum;
        order.ShiftTableBizDay = shift->ShiftTableBizday;
        for (int i = 0; i < order.GetPaymentArray()->Count(); ++i) {
            model::TPayment &payment = *order.GetPaymentArray()->GetItems(i);
            payment.SystemBookCode = shift->BookCode;
            payment.BranchNum = shift->BranchNum;
            payment.ShiftTableNum = shift->ShiftTableNum;
            payment.ShiftTableBizday = shift->ShiftTableBizday;
        }
        if (edit)
            edit(order);
        const std::unique_ptr<model::TPosOrder> stored = Service()->DoPayment(&order);
        Model().ReplaceCurrentOrder(Service()->Read(stored->OrderNo));
        return stored->OrderNo;
    }
    std::shared_ptr<services::IPOSOrderService> Service()
    {
        return localdb::GetPOSOrderService(false);
    }
    bool Completed(const std::string &no)
    {
        return model::StateContains(*Service()->Read(no)->PeekOrderState(),
                                    model::PosOrderStateCompleted());
    }
    std::string JournalState(const std::string &no, const std::string &channel)
    {
        const auto rows = localdb::TReverseJournal().Find(no);
        const localdb::TReverseJournalRow *row = localdb::FindReverseChannel(rows, channel);
        return row ? row->State : std::string();
    }
    int Scalar(const std::string &sql)
    {
        int value = 0;
        soci::session &db = pool->GetConnection();
        db << sql, soci::into(value);
        localdb::FinishAutoStatement(db, true);
        return value;
    }
    void Exec(const std::string &sql)
    {
        soci::session &db = pool->GetConnection();
        db << sql;
        localdb::FinishAutoStatement(db, true);
    }
    std::string Tip() { return Model().View().TipHtml; }
    std::vector<std::string> Messages() { return prompt.Texts(testsupport::PromptKind::Message); }

    testsupport::TempDir dir;
    std::unique_ptr<localdb::TShopDBPool> pool;
    testsupport::TScopedHost scopedHost{host};
    RecordingChannels channels;
    core::TDateTime now = core::EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
    int drawer = 0;
    bool couponsFail = false;
    std::vector<std::string> post;
};

} // namespace sale::testing
