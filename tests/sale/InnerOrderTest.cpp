// The sale screen as an internal requisition against the tenant server on loopback and the
// draft in the real embedded database: the refusals of the submit, the order and its audit, the
// transfer-out print, the draft kept and restored, the photos attached and deleted, and a
// requisition submitted once whatever failed on the way. Also the two dialogs' models: the
// branch, reason and remark, and the photo slots with the process-wide photo number.
#include "SaleFixture.h"

#include "LocalDbFixture.h"
#include "LoopbackCaller.h"
#include "config/AppPaths.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "devices/recognition/engines/RecognitionLibraries.h"
#include "devices/recognition/engines/SimulatedWmAceKG.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/tenant/TenantServer.h"
#include "localdb/AutoCommit.h"
#include "localdb/retail/LocalBookResourceService.h"
#include "params/documents/PendingDocumentStore.h"
#include "params/documents/SaveDocumentOnce.h"
#include "params/session/RecognitionState.h"
#include "sale/innerorder/InnerOrderMode.h"
#include "services/retail/BizJsonRpcService.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <soci/soci.h>

#include <filesystem>
#include <fstream>

namespace sale::testing {
namespace {

using fakecenter::TenantFault;
using nlohmann::json;
namespace fs = std::filesystem;

// Missing folders are created and an existing file is replaced. The default text is no real
// picture, which is enough where a test looks at names and existence alone.
void WriteFile(const fs::path &path, const std::string &text = "jpeg")
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The order of the files is kept, so comparing the names also checks the order of the photo slots.
std::vector<std::string> Names(const std::vector<fs::path> &files)
{
    std::vector<std::string> names;
    for (const fs::path &file : files)
        names.push_back(file.filename().string());
    return names;
}

// The mode runs inside the sale model with its outside world replaced: documents go to the
// loopback server, drafts to the database copy, while print, info form and camera are hooks. A
// test checks both sides, what the screen says and what the server's ledger or the folder holds.
class InnerOrderTest : public SaleTest
{
protected:
    InnerOrderTest()
        : server(center)
        , paths(dir.Path())
        , clock(core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0))
        , pending(paths, clock)
    {
        core::InitLogging(dir.Path());
        fs::copy_file(localdbtest::TemplateDatabase(), dir / "SHOPDATA_1001.FDB");
        pool = std::make_unique<localdb::TShopDBPool>(localdbtest::SettingsIn(dir.Path()),
                                                      std::make_unique<localdb::TBookInfoFile>(dir / "BookInfo"));
        soci::session &db = pool->GetConnection();
        db << "INSERT INTO system_book (system_book_code, book_name) VALUES ('4020', '测试账套')";
        localdb::FinishAutoStatement(db, true);
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        biz = std::shared_ptr<services::IBizJsonRpcService>(services::CoBizJsonRpcService::Create(*callers));
        // This flag puts the sale screen into the requisition mode; the last test of this fixture
        // clears it to start from an ordinary sale.
        state.LossReport = true;
        env.ProgramFolder = dir.Path().string();
        FreeItem(1, 10).ItemCode = "A01";
        FreeItem(2, 4).ItemCode = "A02";
        Cashier(true);
        // This env belongs to the mode and so to the model that Mode() builds on demand. After
        // model.reset() these hooks are gone, and a test that needs them has to set them again.
        TInnerOrderEnv &inner = Mode().Env();
        inner.BookResources = [this] { return std::make_shared<localdb::TLocalBookResourceService>(pool.get()); };
        inner.Biz = [this] { return biz; };
        inner.Pending = &pending;
        // Printing is recorded in place of a printer: the order's key, and the pair of receiving
        // and issuing branch as they stand on the form.
        inner.PrintTransferOut = [this](const model::TTransferOutOrder &order) {
            printed.push_back(order.OutOrderFid);
            printedBranches = {order.BranchNum, order.OutBranchNum};
        };
        // The call is counted in either case. While nextInfo is empty the hook answers false, as a
        // cancelled form would, and leaves info as it was passed in.
        inner.ShowInfo = [this](TInnerOrderInfo &info) {
            ++infoShown;
            if (nextInfo)
                info = *nextInfo;
            return nextInfo.has_value();
        };
    }
    ~InnerOrderTest() override
    {
        // The model is a base class member and would otherwise go last, after the pool, the server
        // and the pending store that its hooks use.
        model.reset();
        pool.reset();
        // The log was opened in dir, whose destructor runs after this body, so logging is ended
        // before the folder is removed.
        core::ShutdownLogging();
    }

    TInnerOrderMode &Mode() { return Model().InnerOrder(); }
    //! 张三 with the requisition's edit right, and its audit right when `audit`.
    void Cashier(bool audit)
    {
        // The rights object is made once and kept, because the state has a plain pointer to it. A
        // test can call Cashier again to change the user alone.
        if (!rights)
            rights = std::make_unique<params::TPrivileges>(*lists, nullptr, false);
        state.Rights = rights.get();
        auto user = std::make_unique<model::TAppUser>();
        user->AppUserNum = 7;
        user->AppUserName = "张三";
        testsupport::GrantRights(*user, {"内部申请单"});
        // The row just granted is taken as the first privilege of the first role, which holds
        // because the user is new and has no other right.
        model::TRolePrivilegeNew *row = user->GetSystemRoleList()->GetItems(0)->GetRolePrivilegeNews()->GetItems(0);
        row->RoleEdit = true;
        row->RoleAudit = audit;
        // The state gets a copy, since the user itself is moved into the list of active users
        // below.
        state.User = std::shared_ptr<const model::TAppUser>(params::testing::Copy(*user));
        auto list = std::make_unique<model::TAppUserArray>();
        list->Add(std::move(user));
        PutList("ActiveAppUser", std::move(list));
    }
    // The values are branch, reason name, reason code and memo, in this order.
    void FillInfo() { Mode().Info = {8, "破损", "R1", "包装破损"}; }
    fs::path Photos() const { return dir / "InnerOrder"; }
    fakecenter::PeerLedger &Documents() { return server.Tenant("4020").Ledger("documents"); }
    std::size_t Calls(const char *method) const { return server.JournalOf(method).size(); }
    bool DraftKept()
    {
        // The draft is looked up by a service of its own directly in the database, so the answer
        // does not depend on what the mode remembers.
        return localdb::TLocalBookResourceService(pool.get()).Read("4020", kInnerOrderDraftName) != nullptr;
    }
    // A failed save or audit leaves the action as an exception. Tests that expect one call this,
    // so that the text arrives at the prompt; the others call the action itself, and there an
    // exception fails the test.
    void Submit()
    {
        try {
            Mode().actInnerOrderExecute();
        } catch (const std::exception &e) {
            // as the action runner shows it
            prompt.message(e.what());
        }
    }

    testsupport::TempDir dir;
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    std::shared_ptr<services::IBizJsonRpcService> biz;
    // paths and clock stand before pending, which is constructed from both.
    config::AppPaths paths;
    core::FixedClock clock;
    params::PendingDocumentStore pending;
    std::unique_ptr<localdb::TShopDBPool> pool;
    std::vector<std::string> printed;
    std::pair<int, int> printedBranches;
    std::optional<TInnerOrderInfo> nextInfo;
    int infoShown = 0;
};

TEST_F(InnerOrderTest, TheSubmitRefusesInItsOrder)
{
    struct Case
    {
        const char *why;
        std::function<void()> arrange;
        const char *text;
    };
    // Every case starts from a requisition that could be submitted, and arrange then spoils one
    // thing. The text shown therefore belongs to that one check.
    const Case cases[] = {
        {"no storehouse", [this] { model::TPosMachine m; Model().SetPosMachine(m); }, "当前POS终端未设置出货仓库！"},
        {"no branch", [this] { Mode().Info.BranchNum = 0; }, "请先调整下门店信息！"},
        {"no reason", [this] { Mode().Info.ReasonCode.clear(); }, "请先选择退货原因！"},
        {"no lines", [this] { Model().ReplaceCurrentOrder(nullptr); }, "请先录入商品"},
        {"broadcast", [this] { Mode().Env().BroadcastRunning = [] { return true; }; },
         "程序正在应用商品广播，请晚点操作或者同步数据同步下载数据后，再继续处理！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        model.reset();
        // The reset above has dropped the mode's hooks, so the ones the submit needs are set on
        // the new model.
        Mode().Env().BookResources = [this] { return std::make_shared<localdb::TLocalBookResourceService>(pool.get()); };
        Mode().Env().Biz = [this] { return biz; };
        Enter(1, 2);
        FillInfo();
        // This comes after the line and the info are entered, since it takes part of them away
        // again.
        c.arrange();
        prompt.ExpectMessage(c.text);
        Mode().actInnerOrderExecute();
        EXPECT_TRUE(prompt.AllAnswered());
    }
    // A refusal has to come before anything is sent; otherwise an order could exist at the server
    // that the cashier believes was refused.
    EXPECT_EQ(Calls("InnerOrderRpc.saveOrUpdateAll"), 0u);
}

TEST_F(InnerOrderTest, AnAuditingCashierSubmitsOneAuditedOrderPrintedWithTheBranchesSwapped)
{
    Enter(1, 2);
    Enter(2, 3);
    FillInfo();
    prompt.ExpectMessage("订单提交成功！");
    Mode().actInnerOrderExecute();
    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_EQ(Documents().Count("inner"), 1u);
    const auto stored = Documents().EntriesOf("inner").front();
    EXPECT_EQ(stored.State, "audited");
    EXPECT_EQ(stored.Request["outBranchNum"], 8);
    EXPECT_EQ(stored.Request["innerOrderType"], "退货申请");
    EXPECT_EQ(stored.Request["innerOrderReason"], "R1");
    ASSERT_EQ(printed, std::vector<std::string>{stored.Key});
    // The requisition goes from branch 5 to branch 8. On the transfer-out form the sides change,
    // with 8 as its branch and 5 as the issuing one.
    EXPECT_EQ(printedBranches, std::make_pair(8, 5));
    // The view and the requisition are empty again; the draft is gone.
    EXPECT_EQ(Model().PeekCurrentOrder(), nullptr);
    EXPECT_EQ(Mode().Info.BranchNum, 0);
    EXPECT_FALSE(DraftKept());
    // The comparison asks for these steps to be among those shown, and leaves open their order and
    // any further steps.
    const auto steps = prompt.Texts(testsupport::PromptKind::ProgressStep);
    EXPECT_THAT(steps, ::testing::IsSupersetOf({"开始生成内部申请单", "正在读取商品[商品I1]", "开始保存内部申请单",
                                                "开始审核内部申请单"}));
}

TEST_F(InnerOrderTest, ACashierWithoutTheAuditRightSubmitsTheOrderUnaudited)
{
    Cashier(false);
    Enter(1, 1);
    FillInfo();
    prompt.ExpectMessage("订单提交成功！");
    Mode().actInnerOrderExecute();
    ASSERT_EQ(Documents().Count("inner"), 1u);
    EXPECT_EQ(Documents().EntriesOf("inner").front().State, "saved");
    // The audit call is not even tried without the right, so the order waits at the server in the
    // state "saved".
    EXPECT_EQ(Calls("InnerOrderRpc.audit"), 0u);
}

TEST_F(InnerOrderTest, TheTransferOutFormTakesTheBasePriceByTheUseRate)
{
    model::TInnerOrder order;
    order.InnerOrderFid = "NB0001";
    order.BranchNum = 5;
    order.OutBranchNum = 8;
    model::TInnerOrderDetail &line = *order.GetInnerOrderDetails()->Add();
    line.InnerOrderDetailUsePrice = 10;
    line.InnerOrderDetailUseRate = 2;
    line.InnerOrderDetailUseQty = 3;
    // The form counts in base units: price 10 / 2 = 5, quantity 3 * 2 = 6, and the subtotal 5 * 6
    // = 30 equals 10 * 3 in use units.
    const auto out = TInnerOrderMode::InnerOrderToTransferOut(order, clock.Now());
    EXPECT_EQ(out->BranchNum, 8);
    EXPECT_EQ(out->OutBranchNum, 5);
    const model::TOutOrderDetail &printedLine = *out->GetOutOrderDetailArray()->GetItems(0);
    EXPECT_DOUBLE_EQ(printedLine.OutOrderDetailPrice, 5.00);
    EXPECT_DOUBLE_EQ(printedLine.OutOrderDetailQty, 6);
    EXPECT_DOUBLE_EQ(printedLine.OutOrderDetailSubtotal, 30);
}

TEST_F(InnerOrderTest, ADraftIsRestoredWithItsBranchReasonsAndMemoAndKeepsThePhotos)
{
    Enter(1, 2);
    FillInfo();
    prompt.ExpectMessage("单据保存成功");
    Mode().actOrderSaveExecute();
    EXPECT_TRUE(DraftKept());
    WriteFile(Photos() / "1.jpg");
    // Leaving with a draft keeps the photos.
    Model().ReplaceCurrentOrder(nullptr);
    // Lines and info are cleared, so whatever is found after the next entry can have come only
    // from the stored draft.
    Mode().Info = {};
    Mode().actOrderExitExecute();
    EXPECT_TRUE(fs::exists(Photos() / "1.jpg"));

    // The info form answers as cancelled here, yet the restored values stay: the draft fills them
    // in, and the cancel does not clear them.
    Mode().EnterInnerOrderMode();
    EXPECT_EQ(infoShown, 1) << "the info dialog opens on every entry";
    EXPECT_EQ(Mode().Info.BranchNum, 8);
    EXPECT_EQ(Mode().Info.ReasonName, "破损");
    EXPECT_EQ(Mode().Info.ReasonCode, "R1");
    EXPECT_EQ(Mode().Info.Memo, "包装破损");
    ASSERT_EQ(Lines().Count(), 1);
    // The restored line has to have its item attached again, not merely the numbers saved with it.
    ASSERT_NE(LineAt(0).PeekPosItem(), nullptr);
    EXPECT_EQ(LineAt(0).PeekPosItem()->ItemNum, 1);
}

TEST_F(InnerOrderTest, WithTheVisionEngineEveryItemEnteredLeavesItsPhoto)
{
    env.EnableAI = true;
    env.AIType = "PellowAI";
    // The model is built again so that it starts with the vision engine switched on. The camera
    // hook is set after this, as the reset would have removed it.
    model.reset();
    Mode().Env().Camera = [this] {
        TCameraShot shot;
        shot.Picture = dir / "camera.jpg";
        WriteFile(shot.Picture, "shot");
        return shot;
    };
    Enter(2, 1);
    // The photo is stored under the item's number, so item 2 leaves 2.jpg, whatever the name of
    // the camera's own file.
    EXPECT_TRUE(fs::exists(Photos() / "2.jpg"));
    // A failing camera leaves no photo and keeps the line.
    Mode().Env().Camera = [] { return TCameraShot{3, "相机故障", {}}; };
    Enter(1, 1);
    EXPECT_FALSE(fs::exists(Photos() / "1.jpg"));
    EXPECT_EQ(Lines().Count(), 2);
    // The photo dialog wants a line first.
    Model().ReplaceCurrentOrder(nullptr);
    prompt.ExpectMessage("添加商品后再修改照片");
    Mode().actOrderImageExecute();
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(InnerOrderTest, LeavingWithoutADraftDeletesThePhotos)
{
    WriteFile(Photos() / "1.jpg");
    // No draft has been saved in this test, and no order waits for its photos, so nothing needs
    // the folder's contents any more.
    Mode().actOrderExitExecute();
    EXPECT_FALSE(fs::exists(Photos() / "1.jpg"));
}

TEST_F(InnerOrderTest, TwentyOfTwentyFivePhotosAreAttachedFromTheLastListed)
{
    // The names have two digits each, so sorting by name agrees with the numbers. Each file's text
    // holds its own number, which lets the check of the content below show that name and bytes
    // belong together.
    for (int i = 10; i < 35; ++i)
        WriteFile(Photos() / (std::to_string(i) + ".jpg"), "p" + std::to_string(i));
    WriteFile(Photos() / "Image101.jpg");
    const auto photos = Mode().CollectInnerOrderPhotos("NB0009");
    // There are 26 files, and 20 are taken from the end of the listing: Image101 first, then 34
    // down to 16. The files 10 to 15 are left out.
    ASSERT_EQ(photos->Count(), 20);
    EXPECT_EQ(photos->GetItems(0)->OssObjectFileName, "Image101");
    EXPECT_EQ(photos->GetItems(0)->ItemNum, "") << "a name with letters names no item";
    EXPECT_EQ(photos->GetItems(1)->OssObjectFileName, "34");
    EXPECT_EQ(photos->GetItems(1)->ItemNum, "34");
    EXPECT_EQ(photos->GetItems(1)->OssObjectFileSuppfix, "jpg");
    EXPECT_EQ(photos->GetItems(1)->OssObjectBizEntity, "NB0009");
    EXPECT_EQ(photos->GetItems(1)->OssObjectBizType, "内部申请单");
    EXPECT_EQ(photos->GetItems(1)->OssObjectContextStr, "cDM0");
}

TEST_F(InnerOrderTest, PhotosTheServerRefusedStayAndGoUpOnceForTheSameOrderOnTheNextEntry)
{
    // The server answers the photo upload with false from here on, while it goes on taking the
    // order itself.
    server.Tenant("4020").SetDataSet("batchSaveByPos", false);
    Enter(1, 1);
    FillInfo();
    WriteFile(Photos() / "1.jpg");
    prompt.ExpectMessage("订单提交成功，照片上传失败，请稍后重新提交照片！");
    Mode().actInnerOrderExecute();
    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_EQ(Documents().Count("inner"), 1u);
    const std::string fid = Documents().EntriesOf("inner").front().Key;
    EXPECT_TRUE(fs::exists(Photos() / "1.jpg"));
    // The mode remembers the key of the order whose photos are missing. This is what lets a later
    // upload attach them to that order, although its lines are long gone from the screen.
    EXPECT_EQ(Mode().PendingPhotoFid(), fid);
    Mode().actOrderExitExecute();
    EXPECT_TRUE(fs::exists(Photos() / "1.jpg")) << "leaving keeps the photos that wait for their upload";

    // The upload is accepted again, and merely entering the mode sends the photos. The two calls
    // counted are the refused one and this one.
    server.Tenant("4020").SetDataSet("batchSaveByPos", json());
    Mode().EnterInnerOrderMode();
    EXPECT_EQ(Calls("BizJsonRPC.batchSaveByPos"), 2u);
    const json taken = server.Tenant("4020").DataSet("ossObjects");
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0]["ossObjectBizEntity"], fid);
    EXPECT_FALSE(fs::exists(Photos() / "1.jpg"));
    // The remembered key is cleared once the photos are taken, so the further entry below has
    // nothing to send.
    EXPECT_EQ(Mode().PendingPhotoFid(), "");
    EXPECT_EQ(Documents().Count("inner"), 1u);
    Mode().EnterInnerOrderMode();
    EXPECT_EQ(Calls("BizJsonRPC.batchSaveByPos"), 2u) << "nothing is sent twice";
}

TEST_F(InnerOrderTest, ASaveWhoseReplyWasLostIsNotSentAgainAndTheDraftStays)
{
    // The server carries out the save but the reply is lost, so the till cannot know whether the
    // order exists. The ledger below shows that it does.
    server.PlanFault("InnerOrderRpc.saveOrUpdateAll", TenantFault{TenantFault::Kind::DropBeforeReply});
    Enter(1, 1);
    FillInfo();
    prompt.ExpectMessage(params::kDocumentOutcomeUnknownText);
    Submit();
    prompt.ExpectMessage(params::kDocumentOutcomeUnknownText);
    // The second attempt ends with the same text and without a call. Sending again could create a
    // second order, as the first has in fact been stored.
    Submit();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Calls("InnerOrderRpc.saveOrUpdateAll"), 1u);
    EXPECT_EQ(Documents().Count("inner"), 1u);
    EXPECT_TRUE(DraftKept());
    EXPECT_EQ(Lines().Count(), 1) << "the lines stay on the screen";
}

TEST_F(InnerOrderTest, AnAuditThatFailedAfterTheSaveIsRedoneForTheSameOrder)
{
    // The save succeeds and the audit after it fails, which leaves a stored order that is not
    // audited, and the draft at the till.
    server.PlanFault("InnerOrderRpc.audit", TenantFault{TenantFault::Kind::ErrorWithCode});
    Enter(1, 1);
    FillInfo();
    prompt.ExpectMessage("3 : msg");
    Submit();
    EXPECT_TRUE(DraftKept());
    EXPECT_EQ(Documents().EntriesOf("inner").front().State, "saved");
    prompt.ExpectMessage("订单提交成功！");
    // The second attempt goes on at the audit: the save is counted once, and the ledger has one
    // order, now audited. The form is printed once as well, since printing waits for the audit.
    Submit();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Calls("InnerOrderRpc.saveOrUpdateAll"), 1u);
    ASSERT_EQ(Documents().Count("inner"), 1u);
    EXPECT_EQ(Documents().EntriesOf("inner").front().State, "audited");
    EXPECT_EQ(printed.size(), 1u);
    EXPECT_FALSE(DraftKept());
}

TEST_F(InnerOrderTest, AnItemTheServerDoesNotLetBeReturnedIsRefused)
{
    // The answer is set at the server, so the refusal travels the whole way through the RPC and
    // its parsing. Changing the flag later needs no new model.
    const auto flag = [this](bool allowed) {
        server.Tenant("4020").SetDataSet("findPosTransferReturnFlag",
                                         {{"javaClass", "java.util.ArrayList"},
                                          {"list", json::array({{{"itemBranchReturn", allowed}}})}});
    };
    flag(false);
    // The hook asks the server for each item entered. The object is a local, and the model that
    // uses it is therefore dropped at the end of the body, before the object goes out of scope.
    TSaleRemote partial(prompt, {}, [this](const model::TPosItem &item) {
        return biz->FindPosTransferReturnFlag("4020", 5, item.ItemNum);
    });
    env.Remote = &partial;
    model.reset();
    prompt.ExpectMessage("商品[商品I1]不允许退货！");
    Enter(1, 1);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(Lines().Count(), 0);
    flag(true);
    Enter(1, 1);
    EXPECT_EQ(Lines().Count(), 1);
    model.reset();
}

TEST_F(InnerOrderTest, OutsideTheModeTheActionLeadsIntoItOnlyFromAnEmptySaleWithTheRight)
{
    // The screen is now an ordinary sale, in which the same action means changing into the
    // requisition mode.
    state.LossReport = false;
    Enter(1, 1);
    prompt.ExpectMessage("当前交易有销售项目，请整单取消后，在进行内部申请单处理！");
    Mode().actInnerOrderExecute();
    Model().ReplaceCurrentOrder(nullptr);
    // Values are filled in on purpose, so that the zero branch number at the end shows that
    // entering the mode clears what was there.
    FillInfo();
    Mode().actInnerOrderExecute();
    EXPECT_TRUE(prompt.AllAnswered());
    // The count of one shows that the first call, refused because of the line on the screen, did
    // not touch the tiles.
    EXPECT_EQ(saleHost.ReturnTiles, 1);
    EXPECT_EQ(saleHost.TilePages, 1);
    EXPECT_EQ(Mode().Info.BranchNum, 0);
}

// --- the dialogs ------------------------------------------------------------------------------

class InnerDialogsTest : public ::testing::Test
{
protected:
    // The photo counter is shared by the whole process. It is set back for each test, so that the
    // first number is 101 whatever ran before.
    InnerDialogsTest() { SetInnerOrderPhotoCounter(100); }
    TInnerBranchEnv BranchEnv(int branch, std::vector<TSupplyBranch> supply)
    {
        TInnerBranchEnv env;
        env.BookCode = "4020";
        env.BranchNum = branch;
        env.StorehouseNum = 2;
        env.Prompt = &prompt;
        env.Reasons = [] {
            auto reasons = std::make_shared<model::TPosReasonArray>();
            // One of the three reasons is switched off, so the dialog has two to offer and their
            // positions differ from those in this list.
            for (auto [name, code, on] : {std::tuple{"过期", "R0", false}, {"破损", "R1", true}, {"滞销", "R2", true}}) {
                model::TPosReason *r = reasons->Add();
                r->ReasonName = name;
                r->ReasonCode = code;
                r->Enable = on;
            }
            return std::shared_ptr<const model::TPosReasonArray>(reasons);
        };
        env.Storehouses = [] {
            auto list = std::make_unique<model::TStorehouseArray>();
            for (int n : {1, 2}) {
                model::TStorehouse *s = list->Add();
                s->StorehouseNum = n;
                s->StorehouseName = "仓" + std::to_string(n);
            }
            return list;
        };
        env.SupplyBranches = [supply] { return supply; };
        return env;
    }
    TInnerImageEnv ImageEnv()
    {
        TInnerImageEnv env;
        env.Folder = dir / "InnerOrder";
        env.Prompt = &prompt;
        // The camera writes to the same file outside the photo folder every time. A photo found in
        // the folder under a number was therefore put there by the dialog's model.
        env.Camera = [this] {
            TCameraShot shot;
            shot.Picture = dir / "camera.jpg";
            WriteFile(shot.Picture);
            return shot;
        };
        return env;
    }
    testsupport::ScriptedPrompt prompt;
    testsupport::TempDir dir;
};

TEST_F(InnerDialogsTest, TheBranchDialogOffersTheDistributionCentreTheTillsStorehouseAndTheEnabledReasons)
{
    TInnerOrderInfo given{0, "滞销", "", " 旧备注 "};
    // Of the three branches one is left: 5 is the till's own, and 7 has its flag off. With a
    // single choice the field is filled in and locked.
    TInnerBranchModel model(BranchEnv(5, {{99, "配送中心", true}, {5, "本店", true}, {7, "门店", false}}), given);
    ASSERT_EQ(model.Branches().size(), 1u);
    EXPECT_EQ(model.Branches()[0].Number, 99);
    EXPECT_EQ(model.BranchIndex, 0);
    EXPECT_FALSE(model.BranchEnabled());
    ASSERT_EQ(model.Storehouses().size(), 1u);
    // The till's own storehouse is number 2, so storehouse 1 is not offered.
    EXPECT_EQ(model.Storehouses()[0].Text, "仓2");
    EXPECT_FALSE(model.StorehouseEnabled());
    ASSERT_EQ(model.Reasons().size(), 2u);
    // The given reason has a name but no code. It is found by the name among the enabled reasons,
    // where "破损" is 0 and "滞销" is 1; the code R2 in the result comes from that entry.
    EXPECT_EQ(model.ReasonIndex, 1);
    EXPECT_EQ(model.Memo, "旧备注");

    model.Memo = std::string(201, 'x');
    prompt.ExpectMessage("备注信息不能超过200字符！");
    EXPECT_FALSE(model.Ok());
    EXPECT_TRUE(model.FocusMemo);
    std::string chinese;
    // Each of these characters takes three bytes in UTF-8, so the memo is 600 bytes long and still
    // passes. The limit counts characters, and 201 plain letters were refused above.
    for (int i = 0; i < 200; ++i)
        chinese += "字";
    model.Memo = chinese;
    EXPECT_TRUE(model.Ok()) << "200 characters pass, however many bytes they take";
    EXPECT_EQ(model.Result().BranchNum, 99);
    EXPECT_EQ(model.Result().ReasonCode, "R2");
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(InnerDialogsTest, AtHeadOfficeNoBranchCanBeChosen)
{
    TInnerOrderInfo info{3, "破损", "R1", ""};
    // The callback takes the place of the dialog window, and its answer becomes the form's.
    // Because it is false, info keeps branch 3, although the model had no such branch to offer.
    const bool ok = ShowInnerBranchForm(BranchEnv(99, {}), info, [this](TInnerBranchModel &model) {
        EXPECT_TRUE(model.Branches().empty());
        prompt.ExpectMessage("请选择调往门店！");
        return model.Ok();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(info.BranchNum, 3) << "the given values come back unchanged";
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(InnerDialogsTest, PhotoNumbersStartAt101AndNeverReplaceAFile)
{
    const fs::path folder = dir / "InnerOrder";
    fs::create_directories(folder);
    EXPECT_EQ(NextInnerOrderPhotoPath(folder).filename(), "Image101.jpg");
    SetInnerOrderPhotoCounter(998);
    // The number simply grows past three digits. It also moves on at each call, although no file
    // was written under the name given before.
    EXPECT_EQ(NextInnerOrderPhotoPath(folder).filename(), "Image999.jpg");
    EXPECT_EQ(NextInnerOrderPhotoPath(folder).filename(), "Image1000.jpg");
    // A photo kept from an earlier run (a kept draft) is not overwritten.
    SetInnerOrderPhotoCounter(100);
    // The counter starts again at 101 while a file of that name exists, as after a restart with a
    // kept draft. The next free name is Image102, and the old photo is shown beside the new one.
    WriteFile(folder / "Image101.jpg", "old");
    TInnerImageModel model(ImageEnv());
    ASSERT_TRUE(model.TakePhoto());
    EXPECT_EQ(Names(model.Shown()), (std::vector<std::string>{"Image101.jpg", "Image102.jpg"}));
    std::ifstream old(folder / "Image101.jpg");
    std::string text;
    old >> text;
    EXPECT_EQ(text, "old");
}

TEST_F(InnerDialogsTest, DeletingASlotMovesTheFollowingPhotosLeft)
{
    TInnerImageModel model(ImageEnv());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(model.TakePhoto());
    model.Delete(1);
    EXPECT_EQ(Names(model.Shown()), (std::vector<std::string>{"Image101.jpg", "Image103.jpg"}));
    // The removed photo is only noted here. Its file is deleted later on, when the dialog is
    // confirmed.
    EXPECT_EQ(Names(model.Removed()), std::vector<std::string>{"Image102.jpg"});
}

TEST_F(InnerDialogsTest, CancelDeletesThePhotosTakenAndConfirmDeletesThePhotosRemoved)
{
    const fs::path folder = dir / "InnerOrder";
    WriteFile(folder / "5.jpg");
    {
        TInnerImageModel model(ImageEnv());
        model.TakePhoto();
        model.TakePhoto();
        prompt.ExpectConfirm("退出修改照片信息吗?").Answer(true);
        // Cancel undoes this dialog's work alone: the two photos just taken go, while 5.jpg, which
        // was there before, stays.
        EXPECT_TRUE(model.Cancel());
    }
    EXPECT_EQ(Names(ListPhotoFiles(folder)), std::vector<std::string>{"5.jpg"});
    {
        TInnerImageModel model(ImageEnv());
        model.Delete(0);
        // Delete has taken 5.jpg from the slots, and the confirm removes the file. No question is
        // scripted for it, unlike for the cancel.
        EXPECT_TRUE(model.Confirm());
    }
    EXPECT_TRUE(ListPhotoFiles(folder).empty());
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(InnerDialogsTest, TwentyPhotosAreTheMostAndTheAbsentCameraSaysWhy)
{
    const fs::path folder = dir / "InnerOrder";
    for (int i = 0; i < 20; ++i)
        WriteFile(folder / (std::to_string(i) + ".jpg"));
    TInnerImageModel full(ImageEnv());
    prompt.ExpectMessage("照片数据已超过20张，请删除数据后，在添加图片信息;");
    // The limit is checked before the camera is used, since the 21st photo would have no slot.
    EXPECT_FALSE(full.TakePhoto());

    full.Delete(0);
    TInnerImageEnv absent = ImageEnv();
    absent.Camera = [] { return CaptureWithWmAce(nullptr); };
    TInnerImageModel model(absent);
    // The deletion in the other model was not confirmed, so all 20 files are still in the folder
    // and this model has read them. It needs a free slot of its own before it gets as far as the
    // camera.
    model.Delete(0);
    prompt.ExpectMessage("拍照失败:WmAceKG-x86.dll未加载;错误代码：-1");
    EXPECT_FALSE(model.TakePhoto());
    // A failed shot takes no slot: 20 photos less the deleted one make 19.
    EXPECT_EQ(model.Shown().size(), 19u);
    EXPECT_TRUE(prompt.AllAnswered());
}

TEST_F(InnerDialogsTest, ThePhotoIsThePictureTheLoadedVisionEngineTookAndItsErrorHasTheEnginesText)
{
    devices::DeviceBackendRegistry backends;
    auto wmAce = std::make_shared<devices::SimulatedBackend>();
    backends.Use(platform::recognition::kWmAceKGLibrary, wmAce);
    // The loader needs a file of this name in the folder; the calls themselves are answered by the
    // simulated backend registered above.
    std::ofstream(dir / platform::recognition::kWmAceKGLibrary) << "MZ";
    devices::VendorLibraryRegistry registry(dir.Path(), backends, &prompt);
    devices::recognition::TRecognitionLibraries libraries(dir.Path(), registry, backends);
    ASSERT_TRUE(libraries.LoadWmAceKG());
    struct ResetRecognition
    {
        // Loading the engine touches the recognition state shared by the process. A destructor
        // clears it even when an ASSERT leaves the test early, and runs before libraries is
        // destroyed, since it was declared later.
        ~ResetRecognition() { params::Recognition().Reset(); }
    } reset;

    TInnerImageEnv env = ImageEnv();
    env.Camera = [&] { return CaptureWithWmAce(&libraries.WmAce()); };
    TInnerImageModel model(env);
    const fs::path fixture = testsupport::InSource("tests/data/devices_recognition/candidate.jpg");
    devices::recognition::ScriptWmAceDetectWithPic(*wmAce, "1001", "S-1", dir / "shot.jpg", fixture);
    ASSERT_TRUE(model.TakePhoto());
    ASSERT_EQ(model.Shown().size(), 1u);
    EXPECT_EQ(model.Shown()[0].parent_path(), dir / "InnerOrder");
    // Equal sizes show that the engine's picture itself was put into the dialog's folder, under a
    // name of the dialog's own.
    EXPECT_EQ(fs::file_size(model.Shown()[0]), fs::file_size(fixture));

    // The next shot is scripted to fail with -4. The message must carry the engine's text for this
    // code, and the photo taken before stays the only one.
    devices::recognition::ScriptWmAceDetectWithPic(*wmAce, "", "", dir / "shot.jpg", fixture, -4);
    prompt.ExpectMessage("拍照失败:AI初始化成功，设置摄像头失败，请重试!;错误代码：-4");
    EXPECT_FALSE(model.TakePhoto());
    EXPECT_EQ(model.Shown().size(), 1u);
    EXPECT_TRUE(prompt.AllAnswered());
}

} // namespace
} // namespace sale::testing
