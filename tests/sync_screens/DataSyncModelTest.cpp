// The data-sync screen's model on the real database against the tenant server on loopback: the
// grid of shifts, the upload of the ticked shifts with the 90-day rule and the completeness
// check, the conflict re-uploads, the full download and its refresh, the Busy mark.
#include "DataSyncFixture.h"

#include "core/ErrorTexts.h"
#include "localdb/cards/CardConsumeFBDao.h"
#include "localdb/cards/CardDepositFBDao.h"
#include "localdb/cards/ConsumePointFBDao.h"
#include "localdb/retail/RetailCommon.h"
#include "localdb/shift/ShiftTablePaymentFBDao.h"
#include "localdb/shift/ShiftTableSummaryFBDao.h"
#include "model/sync.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/rpc/SynchRpcService.h"
#include "shell/wiring/SyncWiring.h"

#include <gmock/gmock.h>

#include <map>
#include <set>

namespace synchtest {
namespace {

using nlohmann::json;
using synch::screens::DataSyncModel;
using synch::screens::TDataSyncAction;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Asked when the 90-day rule lets the ticked shift through; the other question takes its place
// when the shift is too old. In the cases below 20231202 gets this one and 20231201 the other.
constexpr const char *kUploadQuestion =
    "确定要上传选中的营业日的营业数据么? 上传过程可能需要一段时间，请耐心等待！";
constexpr const char *kOldQuestion =
    "当前选择的班次数据有三月之前，此类数据不支持上传，是否继续？\r\n如果继续，系统将不传送分店前台销售收款数据";

// The tests name a row by the text of its second column, such as "20240301-2", and not by its
// index, so they do not depend on the order in which the grid sorts the shifts.
class DataSyncModelTest : public DataSyncFixture
{
protected:
    //! The data rows that hold a shift, as "bizday-number".
    std::vector<std::string> Listed()
    {
        // The placeholder row of an empty grid holds no shift and is skipped, so a grid with
        // nothing to show gives an empty list.
        std::vector<std::string> out;
        for (const DataSyncModel::Row &row : Model().GetState().Rows)
            if (row.Shift)
                out.push_back(row.Texts[1]);
        return out;
    }
    // The index is good until the next query fills the grid again. A text that is not listed fails
    // the test and gives -1, which is no valid row, so ask only for shifts the last query should
    // have brought.
    int RowOf(const std::string &text)
    {
        const auto &rows = Model().GetState().Rows;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].Texts[1] == text)
                return static_cast<int>(i);
        ADD_FAILURE() << text << " is not listed";
        return -1;
    }
    //! Lists every shift between the two days through the date dialogs.
    void QueryAll(const char *from, const char *to)
    {
        // The answer has to be scripted before the pick, as the dialog is answered inside that
        // call. Both days belong to the range, so passing the same day twice lists just that day.
        prompt.Expect(PromptKind::InputDate).Answer(core::StrToDateTimeFmt("yyyymmdd", from));
        Model().PickBizdayFrom();
        prompt.Expect(PromptKind::InputDate).Answer(core::StrToDateTimeFmt("yyyymmdd", to));
        Model().PickBizdayTo();
        Model().Run(TDataSyncAction::Query);
    }
    //! The branch's users as the download brings them: 6 renamed, 7 deleted.
    void ServerUsers()
    {
        // Deletion travels as a mark on the record, so user 7 is still sent. User 5 is not in the
        // list at all, which gives the tests a renamed, a deleted and a missing user.
        server.Tenant(kBook).SetDataSet(
            "appUsers", json::array({{{"appUserNum", 6}, {"systemBookCode", kBook}, {"appUserCode", "c6"},
                                      {"appUserName", "新名字"}, {"branchNum", 3}, {"appUserDelTag", false}},
                                     {{"appUserNum", 7}, {"systemBookCode", kBook}, {"appUserCode", "c7"},
                                      {"appUserName", "删除的"}, {"branchNum", 3}, {"appUserDelTag", true}}}));
    }
    // Asks the database, because the object AddShift returned keeps the mark it was saved with.
    bool Synchronised(const model::TShiftTable &s) { return Reread(s)->ShiftTableSynchronized; }
    // Reads what the tenant server has stored, whereas ServerShifts in the fixture lists the calls
    // it received.
    std::vector<std::string> StoredShiftNumbers()
    {
        std::vector<std::string> out;
        for (const json &shift : server.Tenant(kBook).Stored(fakecenter::stored::kShifts))
            out.push_back(shift.value("shiftTableBizday", std::string()) + "-"
                          + std::to_string(shift.value("shiftTableNum", 0)));
        return out;
    }
    std::vector<std::string> StoredOrderNumbers()
    {
        std::vector<std::string> out;
        for (const json &order : server.Tenant(kBook).Stored(fakecenter::stored::kOrders))
            out.push_back(order.value("orderNo", std::string()));
        return out;
    }
    //! Orders of shift `num` of the day, each with its payment.
    void OrdersOfShift(int num, int count, const std::string &prefix)
    {
        // AddOrder is given no shift here, so the orders are numbered prefix1, prefix2 and so on
        // first and then moved to the shift by SQL.
        for (int i = 1; i <= count; ++i)
            AddOrder(prefix + std::to_string(i));
        // The pattern takes in every order whose number starts with the prefix, so two shifts need
        // different prefixes, as with A1 to A3 and B1 to B2.
        Exec("UPDATE pos_order SET shift_table_num = " + std::to_string(num) + " WHERE order_no LIKE '"
             + prefix + "%'");
        // Payments carry a shift number of their own. If they were not moved too, the shift's
        // orders and its payments would belong to different shifts.
        Exec("UPDATE payment SET shift_table_num = " + std::to_string(num) + " WHERE order_no LIKE '"
             + prefix + "%'");
    }
};

// Walks one model through an empty grid, the query for unsent shifts and a query by days, then
// checks texts, colours and ticks on the last result. Shift 9 is stored without a hand-over and
// has to stay out of every list.
TEST_F(DataSyncModelTest, TheGridListsTheShiftsToCarryWithTheirTextsColoursAndBoxes)
{
    // nothing to list: one empty row that takes no tick
    AddShift(9, kDay, true, false, false);
    Model().Show();
    ASSERT_EQ(Model().GetState().Rows.size(), 1u) << "shifts without a hand-over are skipped";
    EXPECT_FALSE(Model().GetState().Rows[0].Shift);
    EXPECT_FALSE(Model().GetState().Rows[0].HasCheckBox);
    // The placeholder row has neither a shift nor a box, so neither the header's tick nor a click
    // on the row may tick it.
    Model().SetHeaderChecked(true);
    Model().ClickRow(0);
    EXPECT_FALSE(Model().GetState().Rows[0].Checked);
    // Both ends of the range start out as the fixture clock's today. The values are compared as
    // plain day numbers.
    EXPECT_EQ(Model().GetState().BizdayFrom.Value(), core::StrToDateTime("2024-03-01").Value());
    EXPECT_EQ(Model().GetState().BizdayTo.Value(), core::StrToDateTime("2024-03-01").Value());

    // One shift for each state: 1 is already sent, 2 is closed and unsent, 3 is still open. The
    // one of 20231130 is unsent too but lies 92 days before 2024-03-01, outside the 90 days.
    AddShift(1, kDay, true, true);
    AddShift(2, kDay, true);
    AddShift(3, kDay, false);
    AddShift(1, "20231130", true);
    // the unsent ones of the last 90 days
    Model().Run(TDataSyncAction::QueryNoUploaded);
    // An open shift counts as unsent, so 3 is listed; 1 is left out as sent and 20231130 as too
    // old.
    EXPECT_THAT(Listed(), ::testing::UnorderedElementsAre("20240301-2", "20240301-3"));
    // every shift of the days chosen
    QueryAll("20240301", "20240301");
    // A query by days also brings the shift already sent, which the grid shows in grey and without
    // a box.
    EXPECT_THAT(Listed(), ::testing::UnorderedElementsAre("20240301-1", "20240301-2", "20240301-3"));

    const DataSyncModel::Row &synced = Model().GetState().Rows[RowOf("20240301-1")];
    EXPECT_FALSE(synced.HasCheckBox);
    EXPECT_TRUE(synced.Grey);
    EXPECT_FALSE(synced.OpenShiftColour);
    EXPECT_EQ(synced.Texts[6], "是");
    const DataSyncModel::Row &closed = Model().GetState().Rows[RowOf("20240301-2")];
    EXPECT_EQ(closed.Texts[2], "收银员(U1)");
    EXPECT_EQ(closed.Texts[3], "03-01 08:00:00");
    // The start at 08:00 plus the quarter of a day that AddShift gives a closed shift.
    EXPECT_EQ(closed.Texts[4], "03-01 14:00:00");
    EXPECT_EQ(closed.Texts[5], "是");
    EXPECT_EQ(closed.Texts[6], "否");
    EXPECT_TRUE(closed.HasCheckBox);
    EXPECT_FALSE(closed.Grey);
    const DataSyncModel::Row &open = Model().GetState().Rows[RowOf("20240301-3")];
    EXPECT_EQ(open.Texts[4], "") << "an open shift has no end";
    EXPECT_EQ(open.Texts[5], "否");
    EXPECT_TRUE(open.OpenShiftColour);

    // the header ticks every box; a synchronised shift has none
    Model().SetHeaderChecked(true);
    // The header reaches the open shift as well as the closed one; only the row without a box
    // stays unticked.
    EXPECT_FALSE(Model().GetState().Rows[RowOf("20240301-1")].Checked);
    EXPECT_TRUE(Model().GetState().Rows[RowOf("20240301-2")].Checked);
    EXPECT_TRUE(Model().GetState().Rows[RowOf("20240301-3")].Checked);
    // a click anywhere on a row toggles it
    Model().ClickRow(RowOf("20240301-3"));
    EXPECT_FALSE(Model().GetState().Rows[RowOf("20240301-3")].Checked);
    Model().ClickRow(RowOf("20240301-3"));
    EXPECT_TRUE(Model().GetState().Rows[RowOf("20240301-3")].Checked);
    Model().SetHeaderChecked(false);
    for (const auto &row : Model().GetState().Rows)
        EXPECT_FALSE(row.Checked);
    // the captions carry their keys with the shortcut option
    EXPECT_EQ(Model().GetState().UploadCaption, "上传");
    // The option is followed by a new Show() because the captions are checked as the screen shows
    // them on opening.
    screenHost.shortcuts = true;
    Model().Show();
    EXPECT_EQ(Model().GetState().UploadCaption, "上传(F4)");
    EXPECT_EQ(Model().GetState().QueryNoUploadedCaption, "所有未传送(F3)");
    EXPECT_EQ(Model().GetState().CloseCaption, "退出(F12)");
}

// Two of three shifts are ticked, one of which cannot be uploaded completely. The run has to
// report that one, finish the other, leave the third alone and still go on to the download.
TEST_F(DataSyncModelTest, TheTickedShiftsGoUpAreMarkedAndTheMasterDataFollowsBeforeTheScreenCloses)
{
    SetBookAndBranch();
    server.AddGeneratedItems(kBook, 5);
    OrdersOfShift(1, 3, "A");
    // shift 2 holds an order of a made state with its payment: it is never sent, so the server's
    // figures fall short of the till's and the check fails
    OrdersOfShift(2, 2, "B");
    AddOrder("BX", 1);
    // BX was added after OrdersOfShift had moved the B orders, so it and its payment are moved by
    // hand.
    Exec("UPDATE pos_order SET shift_table_num = 2 WHERE order_no = 'BX'");
    Exec("UPDATE payment SET shift_table_num = 2 WHERE order_no = 'BX'");
    const model::TShiftTable &incomplete = AddShift(2, kDay, true);
    const model::TShiftTable &good = AddShift(1, kDay, true);
    // Left unticked, to show that the upload takes the ticked shifts and not everything unsent.
    const model::TShiftTable &untouched = AddShift(1, "20240229", true);
    Model().Show();
    Model().SetChecked(RowOf("20240301-2"), true);
    Model().SetChecked(RowOf("20240301-1"), true);

    prompt.ExpectConfirm(kUploadQuestion).Answer(true);
    prompt.ExpectMessage("营业班次[20240301-2]未完整上传，需重新上传！");
    Model().Run(TDataSyncAction::UploadData);
    EXPECT_TRUE(prompt.AllAnswered());

    // The incomplete shift's record and its orders B1 and B2 do reach the server; only BX is
    // missing. It is the till's mark that is withheld, so the shift can be sent again.
    EXPECT_THAT(StoredShiftNumbers(), ::testing::UnorderedElementsAre("20240301-1", "20240301-2"));
    EXPECT_THAT(StoredOrderNumbers(), ::testing::UnorderedElementsAre("A1", "A2", "A3", "B1", "B2"));
    EXPECT_TRUE(Synchronised(good));
    EXPECT_FALSE(Synchronised(incomplete)) << "reopened for a later upload";
    EXPECT_FALSE(Synchronised(untouched));
    EXPECT_EQ(Rows("synch_log"), 1) << "the master data was downloaded";
    EXPECT_TRUE(screenHost.Called("reset cache"));
    EXPECT_TRUE(Model().GetState().Closed);
    // The bar counts ticked shifts, here two, and reaches its end although one of them was
    // incomplete.
    EXPECT_EQ(Model().GetState().ShiftBarMax, 2);
    EXPECT_EQ(Model().GetState().ShiftBarPosition, 2);
    EXPECT_THAT(Model().GetState().Memo, ::testing::Contains("营业日[20240301]交班编号为[2]营业数据开始上传"));
}

// Tests both sides of the 90-day limit on one database and one server. What a case sends or
// downloads stays for the next, so their order matters.
TEST_F(DataSyncModelTest, ShiftsOlderThanNinetyDaysAreNotSentButTheMasterDataStillComes)
{
    SetBookAndBranch();
    server.AddGeneratedItems(kBook, 5);
    // today is 2024-03-01: 90 days back is 2023-12-02, which may still go up
    const model::TShiftTable &old = AddShift(1, "20231201", true);
    const model::TShiftTable &last = AddShift(1, "20231202", true);
    struct Case
    {
        const char *Ticked;
        const char *Question;
        bool Answer;
        // Everything the server holds after the case, not only what the case sent.
        std::vector<std::string> Sent;
        // Also a running total, one row for each download: the cancelled run leaves 0, the old
        // shift confirmed makes it 1, and the shift of 20231202 makes it 2.
        int LogRows;
    };
    const Case cases[] = {
        {"20231201-1", kOldQuestion, false, {}, 0},
        {"20231201-1", kOldQuestion, true, {}, 1},
        {"20231202-1", kUploadQuestion, true, {"20231202-1"}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Ticked) + (c.Answer ? " OK" : " cancel"));
        // A confirmed run closes the screen, so each case starts with a new model and has to query
        // again.
        model.reset();
        QueryAll("20231130", "20231202");
        Model().SetChecked(RowOf(c.Ticked), true);
        prompt.ExpectConfirm(c.Question).Answer(c.Answer);
        Model().Run(TDataSyncAction::UploadData);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(StoredShiftNumbers(), c.Sent);
        EXPECT_EQ(Rows("synch_log"), c.LogRows);
        // Cancelling keeps the screen open; confirming closes it, even in the case where no shift
        // was sent.
        EXPECT_EQ(Model().GetState().Closed, c.Answer);
    }
    // Confirming the old question downloads the master data but does not mark the shift, since
    // nothing of it was sent.
    EXPECT_FALSE(Synchronised(old));
    EXPECT_TRUE(Synchronised(last));
}

// Runs the three repair actions on the same closed shift, then two cases that have to be refused.
// The repair works on the current row; no box is ticked.
TEST_F(DataSyncModelTest, AConflictReUploadSendsTheShiftUnderARaisedNumberAndSuffixedDocuments)
{
    OrdersOfShift(1, 2, "R");
    const model::TShiftTable &shift = AddShift(1, kDay, true);
    AddShift(2, kDay, false);
    auto active = std::make_shared<model::TShiftTable>();
    active->ShiftTableBizday = "20240302";
    // The host shares this object with the test, so a later change to `active` is what the model
    // sees. The day after the shift's own keeps the rule about the active business day out of the
    // way for now.
    screenHost.shift = active;
    struct Case
    {
        TDataSyncAction Action;
        int Number;
        const char *Suffix;
    };
    // For shift 1 the three actions have to send the numbers 11, 21 and 31, and order R1 goes up
    // as R1U, R1V and R1W. The differing numbers and suffixes also keep the cases apart on the
    // shared server.
    const Case cases[] = {
        {TDataSyncAction::UploadRepair, 11, "U"},
        {TDataSyncAction::UploadOrder, 21, "V"},
        {TDataSyncAction::RetailOrder, 31, "W"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Suffix);
        // The case before has marked the shift as sent. Clearing the mark makes each case prove
        // that its own action sets it.
        Exec("UPDATE shift_table SET shift_table_synchronized = 0");
        model.reset();
        QueryAll(kDay, kDay);
        Model().SetCurrentRow(RowOf("20240301-1"));
        prompt.ExpectConfirm("此上传模式仅适用于班次冲突的情况，确定要继续么？").Answer(true);
        prompt.ExpectConfirm("确定要修复选中的班次[20240301][1]？").Answer(true);
        Model().Run(c.Action);
        EXPECT_TRUE(prompt.AllAnswered());

        int number = 0;
        // This action sends the shift record inside a bundle in the third parameter of another
        // call, so its number is looked for there.
        if (c.Action == TDataSyncAction::RetailOrder) {
            for (const auto &entry : server.JournalOf("PosSynchJsonRPC.uploadShiftTableBizData"))
                for (const json &bundle : ListOf(entry.Params.at(2)))
                    if (bundle.contains("shiftTable") && bundle["shiftTable"].is_object())
                        number = bundle["shiftTable"].value("shiftTableNum", 0);
        } else {
            // The journal still holds the uploads of earlier cases, so only the last entry belongs
            // to this one.
            number = server.JournalOf("ShiftTableRPC.upload").back().Params[0].value("shiftTableNum", 0);
        }
        EXPECT_EQ(number, c.Number);
        std::vector<std::string> sent;
        const std::string suffix = c.Suffix;
        for (const char *no : {"R1", "R2"})
            sent.push_back(std::string(no) + suffix);
        if (c.Action != TDataSyncAction::RetailOrder) {
            for (const std::string &no : sent)
                EXPECT_THAT(StoredOrderNumbers(), ::testing::Contains(no));
        } else {
            bool found = false;
            // Looks for the number in the raw parameters. The quotation marks are part of the
            // search, so a longer number that merely contains R1W does not count.
            for (const auto &entry : server.JournalOf("PosSynchJsonRPC.uploadShiftTableBizData"))
                found = found || entry.ParamsText.find("\"R1W\"") != std::string::npos;
            EXPECT_TRUE(found) << "the documents go up suffixed";
        }
        EXPECT_EQ(Reread(shift)->ShiftTableNum, 1) << "the till keeps its number";
        EXPECT_TRUE(Synchronised(shift));
        EXPECT_FALSE(Model().GetState().Closed) << "the screen stays open";
        EXPECT_EQ(Model().GetState().Percent, 100);
        // No query was run since the upload, so the model itself must have updated the row.
        EXPECT_TRUE(Model().GetState().Rows[RowOf("20240301-1")].Grey) << "the grid shows the mark";
    }

    // refusals: an open shift, a shift of the active business day; nothing is sent
    const auto uploads = CallsOf("ShiftTableRPC.upload") + CallsOf("PosSynchJsonRPC.uploadShiftTableBizData");
    struct Refusal
    {
        const char *Row;
        const char *Bizday;
        const char *Text;
    };
    for (const Refusal &r : {Refusal{"20240301-2", "20240302", "当前选择的班次未交班，不允许强制上传！"},
                             Refusal{"20240301-1", kDay, "当前营业日班次，不允许强制上传！"}}) {
        SCOPED_TRACE(r.Text);
        // Each refusal has a single cause: shift 2 is open while the active day is another one,
        // and shift 1 is closed but belongs to the active day.
        active->ShiftTableBizday = r.Bizday;
        Model().SetCurrentRow(RowOf(r.Row));
        // The general warning comes before the shift is checked. The second question, which names
        // the shift, is not scripted because a refused shift must not get that far.
        prompt.ExpectConfirm("此上传模式仅适用于班次冲突的情况，确定要继续么？").Answer(true);
        prompt.Expect(PromptKind::SystemBox, r.Text).WithCaption("提示");
        Model().Run(TDataSyncAction::UploadRepair);
        EXPECT_TRUE(prompt.AllAnswered());
    }
    EXPECT_EQ(CallsOf("ShiftTableRPC.upload") + CallsOf("PosSynchJsonRPC.uploadShiftTableBizData"), uploads);
}

// Stores one record of each kind belonging to shift 1, repairs the shift and then sorts the
// uploaded bundles into the shift record and all the rest. Only the former may carry the raised
// number.
TEST_F(DataSyncModelTest, TheSyncServerRepairSendsOnlyTheShiftUnderTheRaisedNumberAndItsRecordsUnderItsOwn)
{
    OrdersOfShift(1, 1, "R");
    // one record of every kind the repair stamps with the shift, through its table object
    const core::TDateTime at = core::StrToDateTime("2024-03-01 09:00:00");
    // Works for any record type that has these four fields and a table object with Insert. The
    // shared key is set first and `fill` adds what is particular to the kind.
    const auto put = [](auto record, auto dao, auto fill) {
        record.SystemBookCode = kBook;
        record.BranchNum = 3;
        record.ShiftTableNum = 1;
        record.ShiftTableBizday = kDay;
        fill(record);
        dao.Insert(record);
    };
    put(model::TCardDeposit{}, localdb::TCardDepositFBDao(Session(), "Firebird"), [&](auto &r) {
        r.DepositFid = "D1";
        r.DepositDate = at;
    });
    put(model::TCardConsume{}, localdb::TCardConsumeFBDao(Session(), "Firebird"), [&](auto &r) {
        r.ConsumeFid = "K1";
        r.ConsumeDate = at;
    });
    put(model::TShiftTableSummary{}, localdb::TShiftTableSummaryFBDao(Session(), "Firebird"),
        [](auto &r) { r.ShiftTableSummaryMoney = 10; });
    put(model::TShiftTablePayment{}, localdb::TShiftTablePaymentFBDao(Session(), "Firebird"), [](auto &r) {
        r.ShiftTablePaymentNum = 1;
        r.ShiftTablePaymentType = "现金";
    });
    put(model::TConsumePoint{}, localdb::TConsumePointFBDao(Session(), "Firebird"), [&](auto &r) {
        r.ConsumePointFid = "P1";
        r.ConsumePointDate = at;
    });
    put(model::TCardChange{}, localdb::TCardChangeFBDao(Session(), "Firebird"), [&](auto &r) {
        r.CardChangeFid = "Z1";
        r.CardChangeDate = at;
    });
    AddShift(1, kDay, true);
    auto active = std::make_shared<model::TShiftTable>();
    // Another day than the shift's, since a shift of the active business day would be refused.
    active->ShiftTableBizday = "20240302";
    screenHost.shift = active;

    QueryAll(kDay, kDay);
    Model().SetCurrentRow(RowOf("20240301-1"));
    prompt.ExpectConfirm("此上传模式仅适用于班次冲突的情况，确定要继续么？").Answer(true);
    prompt.ExpectConfirm("确定要修复选中的班次[20240301][1]？").Answer(true);
    Model().Run(TDataSyncAction::RetailOrder);
    EXPECT_TRUE(prompt.AllAnswered());

    // what the server received: the shift record under 31, every other record of the shift
    // under 1
    std::vector<int> shiftNumbers;
    // The different shift numbers seen for each kind of record. A set shrinks many records with
    // the same number to one entry, so a single wrong number stands out as a second one.
    std::map<std::string, std::set<int>> recordNumbers;
    for (const auto &entry : server.JournalOf("PosSynchJsonRPC.uploadShiftTableBizData"))
        for (const json &bundle : ListOf(entry.Params.at(2))) {
            const std::string item = bundle.value("synchBizName", std::string());
            // The shift's own bundle is noted apart and skipped; otherwise its 31 would be mixed
            // in with the records' numbers.
            if (bundle.contains("shiftTable") && bundle["shiftTable"].is_object()) {
                shiftNumbers.push_back(bundle["shiftTable"].value("shiftTableNum", 0));
                continue;
            }
            // Records are looked for under every key of the bundle, so the test does not need to
            // know each kind's key. Values that are not objects or have no shift number are passed
            // over.
            for (const auto &[key, value] : bundle.items())
                for (const json &record : ListOf(value))
                    if (record.is_object() && record.contains("shiftTableNum"))
                        recordNumbers[item].insert(record.value("shiftTableNum", 0));
        }
    // Comparing the whole list also proves that the shift record went up just once.
    EXPECT_EQ(shiftNumbers, std::vector<int>{31});
    // Looking up a kind that was never sent gives an empty set, which differs from {1}, so a
    // missing kind fails as well as a wrong number.
    const std::set<int> own{1};
    for (const char *item : {"销售订单", "IC卡存款", "IC卡消费", "零钱包", "交班收款汇总", "收银缴款单", "积分兑换"})
        EXPECT_EQ(recordNumbers[item], own) << item;
}

// The second press comes from inside the first run, through the message pump, as a click would
// while the screen repaints. The rest follows the refresh after the download.
TEST_F(DataSyncModelTest, TheFullDownloadRefreshesTheTillAndASecondPressWhileItRunsIsIgnored)
{
    SetBookAndBranch();
    server.AddGeneratedItems(kBook, 5);
    ServerUsers();
    // The signed-in user has the number the server sends with a new name, so the refresh has
    // something to change.
    auto user = std::make_shared<model::TAppUser>();
    user->AppUserNum = 6;
    user->AppUserName = "旧名字";
    user->BranchNum = 3;
    screenHost.user = user;
    Model().Show();
    int presses = 0;
    // Called from within the running download. The counter is raised before Run is entered, so
    // pumps during the second press do not press again.
    fakeHost.onPump = [&] {
        if (presses++ == 0)
            Model().Run(TDataSyncAction::Download);
    };
    prompt.ExpectMessage("下载Retail基础资料完成！");
    Model().Run(TDataSyncAction::Download);
    // The hook refers to `presses` on this test's stack, so it is removed as soon as the run is
    // over.
    fakeHost.onPump = nullptr;
    EXPECT_TRUE(prompt.AllAnswered());
    // A second download would have logged in again and made this 2.
    EXPECT_EQ(CallsOf("PosLoginRPC.loginBranchForBramble"), 1) << "one download";
    EXPECT_EQ(Rows("synch_log"), 1);
    EXPECT_TRUE(Model().GetState().Closed);
    EXPECT_FALSE(Model().GetState().Busy);
    // the refresh: the user read again, the caches, the scales, the recognition data (its
    // failure ignored), the card-sharing list and the broadcast mark
    EXPECT_EQ(screenHost.user->AppUserName, "新名字");
    EXPECT_EQ(screenHost.user->BranchNum, 3);
    // Starts at the new user, as the calls before it belong to the download. If the user was never
    // set, the list is empty and the comparison fails. The entries after "ai data" show that its
    // exception did not stop the refresh.
    std::vector<std::string> after(std::find(screenHost.calls.begin(), screenHost.calls.end(), "set user 新名字"),
                                   screenHost.calls.end());
    EXPECT_THAT(after, ElementsAre("set user 新名字", "reset cache", "drop branch", "reload items",
                                   "drop authoriser users", "scale plu", "ai data", "clear card sharing",
                                   "clear broadcast mark", "clear card sharing"));
}

// Checks one error in two places: the log keeps the database's words and the box shows the
// translated ones.
TEST_F(DataSyncModelTest, AFailedDownloadShowsItsErrorAndKeepsTheScreenOpenWithTheMemo)
{
    SetBookAndBranch();
    // a database text the box turns into the cashier's words, while the log keeps it raw
    fakecenter::TenantFault fault{fakecenter::TenantFault::Kind::ErrorWithCode, 500, "Transaction is not active"};
    // The fault sits on a call made during the download, so the run has begun and the memo already
    // holds some progress when it fails.
    server.PlanFault("PosBasicDataRPC.readSystemBook", fault);
    Model().Show();
    // No text is given here, because the expected one is worked out below from the raw text in the
    // log.
    prompt.Expect(PromptKind::SystemBox).WithCaption("提示");
    Model().Run(TDataSyncAction::Download);
    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_FALSE(prompt.Shown().empty());
    const std::string shown = prompt.Shown().back().text;
    const std::string log = LogText();
    const std::string head = "下载Retail基础资料错误[";
    const auto at = log.find(head);
    ASSERT_NE(at, std::string::npos);
    // Cuts out what stands between the head and the closing mark. Sizes are in bytes: the head
    // takes 31 in UTF-8, so with the head at 100 and the mark at 150 the text starts at 131 and is
    // 19 long.
    const std::string raw = log.substr(at + head.size(), log.find("]！", at) - at - head.size());
    EXPECT_THAT(raw, HasSubstr("Transaction is not active"));
    EXPECT_EQ(shown, head + core::TranslateDbErrorText(raw) + "]！");
    // Without this check the comparison above would also pass if the translation left the text as
    // it was.
    EXPECT_NE(shown, head + raw + "]！") << "translated";
    EXPECT_FALSE(Model().GetState().Closed);
    EXPECT_FALSE(Model().GetState().Busy);
    EXPECT_FALSE(Model().GetState().Memo.empty()) << "the progress up to the error stays";
    // The card-sharing list is cleared after a failure too, whereas the caches are reset only
    // after a good download.
    EXPECT_TRUE(screenHost.Called("clear card sharing"));
    EXPECT_FALSE(screenHost.Called("reset cache"));
}

// Two ways a refresh can fall short: without a usable user the till goes on with the one it has,
// but without fresh caches the program has to end.
TEST_F(DataSyncModelTest, AUserNoLongerFoundOrDisabledStaysAndAFailedCacheRefreshEndsTheProgram)
{
    SetBookAndBranch();
    server.AddGeneratedItems(kBook, 5);
    ServerUsers();
    // User 5 is missing from the server's list and user 7 comes with the deletion mark; both have
    // to leave the signed-in user as it was.
    for (int num : {5, 7}) {
        SCOPED_TRACE(num);
        auto user = std::make_shared<model::TAppUser>();
        user->AppUserNum = num;
        user->AppUserName = "原来的";
        screenHost.user = user;
        model.reset();
        prompt.ExpectMessage("下载Retail商品资料完成！");
        Model().Run(TDataSyncAction::ApplyPrice);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(screenHost.user->AppUserName, "原来的");
        EXPECT_NE(LogText().find("数据同步后用户重新登录失败"), std::string::npos);
    }
    screenHost.cacheFailure = "缓存损坏";
    // Drops the calls of the two good runs, which had reloaded the items; otherwise the check for
    // "reload items" below would find theirs.
    screenHost.calls.clear();
    model.reset();
    prompt.ExpectMessage("数据下载成功,刷新数据失败,程序自动退出。");
    Model().Run(TDataSyncAction::ApplyPrice);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_TRUE(screenHost.Called("exit"));
    EXPECT_FALSE(screenHost.Called("reload items"));
    // The screen is not closed on this path; the exit call takes the place of the normal ending.
    EXPECT_FALSE(Model().GetState().Closed);
}

} // namespace
} // namespace synchtest

namespace synchtest {
namespace {

// Calls the handler directly, without an engine, first with a working pump and then with one that
// throws.
TEST_F(DataSyncModelTest, TheProgressHandlerShowsEveryStepAndNotesItsOwnFailuresWithoutRaising)
{
    Model().ShowProgress(30, "正在下载分店");
    EXPECT_EQ(Model().GetState().Percent, 30);
    EXPECT_EQ(Model().GetState().StatusText, "正在下载分店");
    EXPECT_EQ(screenHost.pumps, 1) << "the screen repaints";
    screenHost.onPump = [] { throw core::Exception("窗口已关闭"); };
    EXPECT_NO_THROW(Model().ShowProgress(40, "正在下载用户"));
    // The second text is in the memo before the pump fails, so it appears twice: once as the step
    // and once with the exception's class and message.
    EXPECT_THAT(Model().GetState().Memo,
                ElementsAre("正在下载分店", "正在下载用户", "正在下载用户(Exception:窗口已关闭)"));
    EXPECT_NE(LogText().find("正在下载用户(Exception:窗口已关闭)"), std::string::npos);
}

} // namespace
} // namespace synchtest

namespace synchtest {
namespace {

// The screen's engines in the running till: one job of the engines adapter each, with remote
// clients of its own and its progress going to the screen; none before the till can call.
TEST_F(DataSyncModelTest, EachActionsEngineIsAJobOfTheAdapterReportingToTheScreen)
{
    SetBookAndBranch();
    // Captured by reference, so changing it later changes what the adapter's factory answers.
    bool callable = true;
    // Runs for each job that is asked for. Parts left empty mean the till cannot call yet, and the
    // adapter then has to return no job.
    shell::TSyncEnginesAdapter engines([this, &callable](shell::ISyncEngines::Progress progress) {
        shell::TSyncRunParts parts;
        if (!callable)
            return parts;
        parts.Host = std::make_unique<ScreenSyncHost>(fakeHost, std::move(progress));
        parts.Retail = services::CoRetailPosRpcService::Create(*host);
        parts.Synch = services::rpc::CoSynchRpcService::Create(*host);
        return parts;
    });
    // Declared before the engine because the progress callback writes to it for as long as the
    // engine lives.
    std::vector<std::string> seen;
    auto engine = engines.NewRetailJob([&](int, const std::string &text) { seen.push_back(text); });
    ASSERT_TRUE(engine);
    EXPECT_TRUE(engine->CheckBranchLogin());
    engine->DownloadAllBranches();
    EXPECT_THAT(seen, ::testing::Contains("全部门店信息备份完毕"));
    // A job can be had without a progress callback; ScreenSyncHost skips an empty one.
    auto other = engines.NewRetailJob(nullptr);
    ASSERT_TRUE(other);
    // The first engine is still alive here, so different addresses do prove two separate objects.
    EXPECT_NE(other.get(), engine.get()) << "a job of its own";
    // From here on the factory hands back empty parts, and both kinds of job have to come back
    // null.
    callable = false;
    EXPECT_FALSE(engines.NewRetailJob(nullptr));
    EXPECT_FALSE(engines.NewDataJob(nullptr));
}

} // namespace
} // namespace synchtest
