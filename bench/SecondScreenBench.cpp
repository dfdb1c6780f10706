// The customer screen's ShowOrder of a 300-line order with three payments (the panels, the
// order grid and the payment grid), against formatting the same rows' texts alone in the same
// run. It runs on the user-interface thread after every scan: the goal is within 3x of the
// texts and below 2 ms.
#include "BenchSaleSources.h"
#include "BenchSession.h"
#include "QuietLog.h"
#include "calc/Predicates.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/FormatFloat.h"
#include "core/TkCache.h"
#include "devices/second_screen/SecondScreenModel.h"
#include "model/StateOps.h"
#include "params/cache/ParamCacheKeys.h"
#include "params/session/SessionState.h"
#include "services/context/NamedCacheContext.h"
#include "support/DeviceFakes.h"
#include "support/DeviceSettings.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Two benchmarks read one static till whose order is built once: the first passes it to the screen
// model's ShowOrder, the second formats texts from the same lines and payments. The session state
// and parameter caches are filled in the till's constructor, and both benchmarks open a scoped
// session on that state before they start. The screen is created and entered before its timed
// loop, so the loop measures repeated showing of an unchanged order.
constexpr int kLines = 300;

// Answers every decode request with null, so no picture work enters the measured time.
class NoPictures final : public devices::second_screen::IStillDecoder
{
public:
    devices::second_screen::TStillPtr Decode(const std::filesystem::path &, std::string_view) override
    {
        return nullptr;
    }
    devices::second_screen::TStillPtr DecodeData(const std::string &, std::string_view) override
    {
        return nullptr;
    }
};

struct TScreenTill : benchsupport::TBenchSession<>
{
    TScreenTill()
    {
        state.Book = "4020";
        state.Branch = 5;
        state.PosSettings = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
        // Each parameter array is filled first and then moved into the cache, which takes
        // ownership, so the local pointer is empty after AddCache.
        auto sale = std::make_unique<model::TPosSaleParamArray>();
        sale->Add()->ShowDiscount = false;
        context.AddCache(params::cachekey::PosSaleParam, std::move(sale), -1, -1);
        auto style = std::make_unique<model::TTouchFormStyleArray>();
        style->Add()->UserJinPrice = true;
        context.AddCache(params::cachekey::TouchFormStyle, std::move(style), -1, -1);
        auto card = std::make_unique<model::TCardParameterArray>();
        card->Add();
        context.AddCache(params::cachekey::CardParameter, std::move(card), -1, -1);

        order.SetPosOrderDetailArray(std::make_unique<model::TPosOrderDetailArray>());
        for (int i = 0; i < kLines; ++i) {
            model::TPosOrderDetail *line = order.PeekPosOrderDetailArray()->Add();
            line->ItemNum = 1000 + i;
            line->OrderDetailItem = "商品名称" + std::to_string(i);
            line->OrderDetailType = "商品项目";
            line->OrderDetailPrice = 12.5 + i % 7;
            // Every third line gets a standard price 1 above its price, so 100 of the 300 lines
            // show two different prices.
            line->OrderDetailStdPrice = i % 3 == 0 ? line->OrderDetailPrice + 1 : line->OrderDetailPrice;
            line->OrderDetailAmount = 1 + i % 4;
            line->OrderDetailPaymentMoney = line->OrderDetailPrice * line->OrderDetailAmount;
            line->OrderDetailPolicyPromotionQuantityFlag = i % 5 == 0;
            line->OrderDetailLotNumber = i % 11 == 0 ? "L" + std::to_string(i) : std::string();
            line->SetOrderDetailState(model::CopyState(model::PosOrderDetailStateSale()));
            auto item = std::make_unique<model::TPosItem>();
            item->ItemNum = line->ItemNum;
            item->ItemUnit = i % 2 == 0 ? "公斤" : "个";
            line->SetPosItem(std::move(item));
            // The order total is summed from the lines, so it follows any change to the prices or
            // amounts above.
            order.OrderPaymentMoney += line->OrderDetailPaymentMoney;
        }
        order.SetPaymentArray(std::make_unique<model::TPaymentArray>());
        // The payments are a fixed 100 each and are not derived from the order total.
        for (const char *payBy : {"现金", "微信支付", "储值卡"}) {
            model::TPayment *payment = order.PeekPaymentArray()->Add();
            payment->PaymentPayBy = payBy;
            payment->PaymentMoney = payment->PaymentReceive = 100;
        }
    }

    testsupport::TempDir program;
    testsupport::ManualScheduler scheduler;
    testsupport::ScriptedPrompt prompt;
    NoPictures decoder;
    model::TPosOrder order;
};

TScreenTill &ScreenTill()
{
    static TScreenTill till;
    return till;
}

void BM_SecondScreenShowOrder(benchmark::State &bench)
{
    TScreenTill &till = ScreenTill();
    // Declared before the screen, so it is destroyed after it and the session covers the screen's
    // whole life.
    params::TScopedSession scoped(till.state);
    devices::second_screen::TSecondScreenParts parts;
    parts.ProgramDir = till.program.Path();
    parts.Scheduler = &till.scheduler;
    parts.Prompt = &till.prompt;
    parts.Decoder = &till.decoder;
    // Returns an empty list rather than null, so there are no recent images to show.
    parts.FindRecent = [](const std::string &, int) { return std::make_unique<model::TSystemImageArray>(); };
    // The parts are moved in, but the pointers inside them still refer to members of the static
    // till, which outlives this local screen.
    devices::second_screen::TSecondScreenModel screen(std::move(parts));
    screen.InitFrame(1920, 1080);
    screen.EnterFrame();
    for (auto _ : bench) {
        screen.ShowOrder(&till.order, true, 1.0);
        benchmark::DoNotOptimize(screen.OrderGrid.Rows.data());
    }
    // For 300 lines the order grid must have 601 rows, two per line and one more, and the payment
    // grid 4, one per payment and one more. Checking after the loop keeps it out of the timing,
    // and a mismatch reports an error instead of a time.
    if (screen.OrderGrid.RowCount() != 2 * kLines + 1 || screen.PaymentGrid.RowCount() != 4)
        bench.SkipWithError("the grids do not hold the order");
}
BENCHMARK(BM_SecondScreenShowOrder)->Unit(benchmark::kMicrosecond);

//! The same rows' texts formatted alone: the caption, price, amount and money of every line and
//! the payment amounts.
void BM_SecondScreenRowTextsAlone(benchmark::State &bench)
{
    TScreenTill &till = ScreenTill();
    params::TScopedSession scoped(till.state);
    std::vector<std::string> texts;
    // Four texts per line and two for each of the three payments make 1,206, so push_back never
    // has to grow the vector; clear keeps the capacity for the next pass.
    texts.reserve(4 * kLines + 6);
    for (auto _ : bench) {
        texts.clear();
        const model::TPosOrderDetailArray &lines = *till.order.PeekPosOrderDetailArray();
        for (int i = 0; i < lines.Count(); ++i) {
            const model::TPosOrderDetail &line = *lines.GetItems(i);
            texts.push_back(line.OrderDetailItem);
            texts.push_back(calc::FormatItemPrice(line.OrderDetailStdPrice) + "/"
                            + calc::FormatItemPrice(line.OrderDetailPrice) + " ");
            texts.push_back(core::FormatFloat("0.000", line.OrderDetailAmount));
            texts.push_back(core::FormatFloat("0.00", line.OrderDetailPaymentMoney));
        }
        const model::TPaymentArray &payments = *till.order.PeekPaymentArray();
        for (int i = 0; i < payments.Count(); ++i) {
            texts.push_back(core::FormatFloat("0.00", payments.GetItems(i)->PaymentReceive));
            texts.push_back(core::FormatFloat("0.00", payments.GetItems(i)->PaymentMoney));
        }
        benchmark::DoNotOptimize(texts.data());
    }
}
BENCHMARK(BM_SecondScreenRowTextsAlone)->Unit(benchmark::kMicrosecond);

} // namespace
