// The second screen's tests: a till session of tenant 4020 (TillTest) on a real embedded
// database for the picture table, a program folder of the test's own with the photo, video
// and POSImages folders, pictures written by the test, a manual scheduler, the recording
// video player, and orders built from the generated records.
#pragma once

#include "../../localdb/LocalDbFixture.h"
#include "../../params/TillFixture.h"
#include "../../ui/UiTestApp.h"
#include "config/PosConfig.h"
#include "core/TDateTime.h"
#include "devices/second_screen/SecondScreenModel.h"
#include "devices/second_screen/views/QtStillPictures.h"
#include "localdb/retail/LocalSystemImageService.h"
#include "localdb/retail/RetailCommon.h"
#include "localdb/retail/SystemImageFBDao.h"
#include "model/StateOps.h"
#include "params/cache/ParamCacheKeys.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"

#include <soci/soci.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace secondscreentest {

using namespace std::chrono_literals;
using devices::second_screen::TSecondScreenModel;

//! The database part of a test, brought up and down by the fixture.
class ScreenDb final : public localdbtest::LocalDbTest
{
public:
    // The test framework leaves this function abstract; an empty body lets the fixture be created
    // as a plain member.
    void TestBody() override {}
    // The framework runs the hooks of the running test only, not those of a member, so
    // SecondScreenTest has to call Up and Down itself, in pairs.
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    std::string Log() const { return LogText(); }
    localdb::TShopDBPool &Pool() { return *pool; }
    // The session for statements of the test's own, such as dropping a table; the services take
    // the pool instead.
    soci::session &Connection() { return Session(); }
};

//! The fixture's "now" as the retail data reads it.
class FixtureClock final : public core::IClock
{
public:
    explicit FixtureClock(const core::TDateTime &now)
        : m_now(now)
    {}
    core::TDateTime Now() const override { return m_now; }

private:
    // Held by reference, so a test that changes its "now" moves this clock as well. The referenced
    // value must outlive every holder of the clock.
    const core::TDateTime &m_now;
};

//! Two monitors side by side, set before the application starts: the primary one of
//! 1920 x 1080 and the customer's of 1024 x 768 at its right edge.
inline void EnsureTwoMonitors()
{
    // A static initialiser runs the block once per process, however many tests call it.
    static const bool done = [] {
        // Static as well, so that the folder lasts beyond this block and the file is still there
        // when the application starts and reads it.
        static testsupport::TempDir folder;
        const std::filesystem::path file = folder / "screens.json";
        std::ofstream out(file);
        out << R"({"screens": [)"
            // the platform orders its screens by name and makes the first the primary one
            << R"({"name": "a-main", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},)"
            << R"({"name": "b-customer", "x": 1920, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        // Closed first, so the whole text is on disk before the variable names the file.
        out.close();
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file.string()).c_str(), 1);
        return true;
    }();
    (void)done;
}

// Owns everything a model borrows. A test prepares settings, pictures and records, then calls
// Model() or Shown(), and moves time on with scheduler.Advance.
class SecondScreenTest : public params::testing::TillTest
{
protected:
    void SetUp() override
    {
        // Must come before the application is created, because Qt reads the platform variable at
        // that moment and not again.
        EnsureTwoMonitors();
        uitest::EnsureApp();
        db.Up();
        localdb::retail::TRetailState retail;
        // Without this clock the record lookup would not follow the test's "now", and which
        // records have started would depend on the day of the run.
        retail.Clock = std::make_shared<FixtureClock>(now);
        localdb::retail::ConfigureRetailState(retail);
        // A copy of the session's settings, which tests may change freely before putting it back
        // with ApplySettings.
        settings = std::make_shared<config::TRetailPosConfig>(*state.PosSettings);
        settings->PoleDisplay.SecondScreenWidth = 1920;
        settings->PoleDisplay.SecondScreenHeight = 1080;
        state.PosSettings = settings;
        PutStyle(false);
        auto card = std::make_unique<model::TCardParameterArray>();
        // One entry with default values, whereas the list of card types below stays empty.
        card->Add();
        PutList(params::cachekey::CardParameter, std::move(card));
        PutList(params::cachekey::CardTypes, std::make_unique<model::TCardTypeArray>());
        Sale().ShowDiscount = false;
        // Made here because the picture helpers write into the folder without creating it.
        std::filesystem::create_directories(program / "photo");
        std::filesystem::create_directories(program / "POSImages");
    }
    void TearDown() override
    {
        // The model goes first, since it holds pointers to the scheduler and the player and its
        // lookup uses the database. The retail state then lets go of the clock, and only after
        // that is the database taken down.
        model.reset();
        localdb::retail::ConfigureRetailState({});
        db.Down();
    }

    //! The touch layout with prices per jin or not.
    void PutStyle(bool userJinPrice)
    {
        auto styles = std::make_unique<model::TTouchFormStyleArray>();
        styles->Add()->UserJinPrice = userJinPrice;
        PutList(params::cachekey::TouchFormStyle, std::move(styles));
    }
    //! Settings changed after SetUp take effect here.
    void ApplySettings() { state.PosSettings = settings; }

    // Builds a new model and destroys the one before, so references from an earlier call are no
    // longer valid. payHide, payCodes and withPlayer are read only here; changing them later does
    // not reach a model already built.
    TSecondScreenModel &Model(bool withPlayer = true)
    {
        devices::second_screen::TSecondScreenParts parts;
        parts.ProgramDir = program.Path();
        parts.Scheduler = &scheduler;
        parts.Prompt = &prompt;
        parts.Decoder = &decoder;
        parts.Player = withPlayer ? &player : nullptr;
        // Asks the database anew at each call, so records stored after the model was built are
        // found at its next load.
        parts.FindRecent = [this](const std::string &book, int rows) {
            return localdb::TLocalSystemImageService(&db.Pool()).FindRecent(book, rows);
        };
        parts.PayHide = payHide;
        parts.PayCodes = payCodes;
        model = std::make_unique<TSecondScreenModel>(std::move(parts));
        return *model;
    }
    //! InitFrame and EnterFrame at the window's size.
    TSecondScreenModel &Shown(int width = 1920, int height = 1080)
    {
        // Keeps a model that exists and builds one only if there is none, so repeated calls enter
        // the same model again and keep its state.
        TSecondScreenModel &m = model ? *model : Model();
        m.InitFrame(width, height);
        m.EnterFrame();
        return m;
    }

    void Picture(const std::string &name, const char *format = nullptr, QColor colour = Qt::red)
    {
        // The 8 x 6 size is what tests compare widths with; the one-pixel GIF can be told from it.
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(colour);
        // Without a format Qt goes by the file's extension. A failed assertion leaves only this
        // helper, and the test itself runs on.
        ASSERT_TRUE(image.save(QString::fromStdString((program / "photo" / name).string()), format));
    }
    void WriteFile(const std::filesystem::path &file, const std::string &bytes)
    {
        // Binary mode keeps line-end bytes in picture data unchanged on every platform.
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }
    //! A 1 x 1 GIF.
    static std::string GifBytes()
    {
        static const unsigned char gif[] = {
            0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00,
            0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c,
            0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
        // The length is given because the data contains zero bytes; built from the pointer alone,
        // the string would end after seven bytes.
        return std::string(reinterpret_cast<const char *>(gif), sizeof gif);
    }

    //! A picture record of tenant 4020 with the whole window open.
    model::TSystemImage &Record(const std::string &id, const std::string &type = ".jpg")
    {
        // The record so far exists only in the list. Changes through the returned reference reach
        // the database only if they are made before StoreRecords().
        model::TSystemImage *r = records.Add();
        // The id is also the picture's file name without its extension: "p01" with type ".jpg"
        // belongs to p01.jpg.
        r->SystemImageId = id;
        r->SystemBookCode = "4020";
        r->SystemImageType = type;
        r->SystemImageKind = "AD";
        r->SystemImageStartDate = core::EncodeDate(2026, 1, 1);
        r->SystemImageEndDate = core::EncodeDate(2026, 12, 31);
        // the daily window as the centre sends it, a time of day on a date
        r->SystemImageStartTime = core::EncodeDateTime(2026, 1, 1, 0, 0, 0, 0);
        r->SystemImageEndTime = core::EncodeDateTime(2026, 1, 1, 23, 59, 59, 0);
        return *r;
    }
    // Hands over the whole list, so a second call stores the earlier records again together with
    // the new ones.
    void StoreRecords() { localdb::TLocalSystemImageService(&db.Pool()).ReplaceAll(records); }

    // --- orders ---------------------------------------------------------------------------
    static model::TPosOrderDetail &Line(model::TPosOrder &order,
                                        const std::string &name,
                                        double price,
                                        double amount,
                                        const std::string &unit = "个",
                                        int itemNum = 1)
    {
        // The line list is created with the first line, so an order without lines has none at all
        // rather than an empty one.
        if (!order.PeekPosOrderDetailArray())
            order.SetPosOrderDetailArray(std::make_unique<model::TPosOrderDetailArray>());
        model::TPosOrderDetail *line = order.PeekPosOrderDetailArray()->Add();
        line->ItemNum = itemNum;
        line->OrderDetailItem = name;
        line->OrderDetailType = "商品项目";
        line->OrderDetailPrice = price;
        line->OrderDetailStdPrice = price;
        line->OrderDetailAmount = amount;
        line->OrderDetailPaymentMoney = price * amount;
        // Each line gets a state object of its own, copied from the shared sale state.
        line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
        auto item = std::make_unique<model::TPosItem>();
        item->ItemNum = itemNum;
        item->ItemName = name;
        item->ItemUnit = unit;
        line->SetPosItem(std::move(item));
        // The order's total grows with its lines: price 5 and amount 2 add 10.
        order.OrderPaymentMoney += line->OrderDetailPaymentMoney;
        return *line;
    }
    static model::TPosOrderDetail &CouponDiscountLine(model::TPosOrder &order, double money)
    {
        // Price 0 makes Line() add nothing to the order's total, and the money set afterwards
        // changes this line alone. A test that needs the total to include the discount has to
        // adjust it itself.
        model::TPosOrderDetail &line = Line(order, "折扣券", 0, 1);
        line.OrderDetailType = "消费券";
        line.OrderDetailLotNumber = "消费折扣券";
        line.OrderDetailPaymentMoney = money;
        // A coupon line has no goods behind it, so the item made by Line() is removed and readers
        // meet a null item.
        line.SetPosItem(nullptr);
        return line;
    }
    static model::TPayment &Payment(model::TPosOrder &order, const std::string &payBy, double money)
    {
        if (!order.PeekPaymentArray())
            order.SetPaymentArray(std::make_unique<model::TPaymentArray>());
        model::TPayment *payment = order.PeekPaymentArray()->Add();
        payment->PaymentPayBy = payBy;
        payment->PaymentMoney = money;
        // Received equals paid, so there is no change to give. The order's total is left as it is.
        payment->PaymentReceive = money;
        return *payment;
    }
    void OpenShift(int hour, int minute, int second)
    {
        auto shift = std::make_shared<model::TShiftTable>();
        // The shift starts on 2 March 2026, the day the tests take as today; the caller picks only
        // the time.
        shift->ShiftTableStart = core::EncodeDateTime(2026, 3, 2, hour, minute, second, 0);
        state.Shift = std::shared_ptr<const model::TShiftTable>(shift);
    }

    ScreenDb db;
    testsupport::TempDir program;
    // Time stands still until a test calls Advance, so intervals can be checked to the millisecond
    // without waiting.
    testsupport::ManualScheduler scheduler;
    devices::second_screen::TQtStillDecoder decoder;
    devices::second_screen::TRecordingVideoPlayer player;
    std::shared_ptr<config::TRetailPosConfig> settings;
    // Collected by Record() and written by StoreRecords(); filling it alone has no effect on what
    // the model finds.
    model::TSystemImageArray records;
    std::string payHide;
    testsupport::QueueDispatcher dispatcher;
    //! Where the payment codes come from (null: none).
    devices::second_screen::IPayCodeFetcher *payCodes = nullptr;
    // Declared after the parts it points to, so it is destroyed before them even where TearDown
    // has not already done so.
    std::unique_ptr<TSecondScreenModel> model;
};

} // namespace secondscreentest
