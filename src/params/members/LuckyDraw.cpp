/*
 * Marks card consumptions as lucky winners, picks a receipt text by weight and holds a list of
 * numbers for the process. The draw checks the card parameters first, then reads two counters from
 * the book's local resources and writes them back, so a run continues across calls and restarts.
 * Both draws take their numbers from one replaceable random source, which has no lock. The number
 * list is separate from the draw and has its own mutex.
 */
#include "params/members/LuckyDraw.h"

#include "core/Format.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/retail/LocalBookResourceService.h"
#include "params/members/CardLookups.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "services/json/JsonValueForms.h"
#include "services/jsonrpc/JsonUtils.h"

#include <charconv>
#include <mutex>
#include <random>

namespace params {

namespace {

// Slack for comparing amounts held as doubles; a limit no larger than this counts as not set.
constexpr double kMoneyTolerance = 0.009;
constexpr double kMoneySet = 0.001;
//! The marketing draw runs from 1 to this number.
constexpr int kMarketingDraws = 9998;

// Returns the slot by reference so that SetLuckyDrawRandom can swap the source in place. The
// system source is created on first use, and the slot is never null because a null replacement
// becomes a new system source.
std::shared_ptr<localdb::IRandomSource> &RandomSlot()
{
    static std::shared_ptr<localdb::IRandomSource> random = localdb::NewSystemRandom();
    return random;
}

localdb::IRandomSource &Random()
{
    return *RandomSlot();
}

//! A counter as stored: its value and whether its resource exists yet.
struct TCounter
{
    int Value = 0;
    // Decides between insert and update at the next save, so it must come from the same read as
    // Value.
    bool Stored = false;
};

// The whole trimmed text must be a decimal integer: "12" gives 12, while "12a" or a number too
// large for int gives 0. Such a row still has Stored set, so the next save updates it instead of
// inserting a second one.
TCounter ReadCounter(const std::string &name)
{
    auto row = localdb::TLocalBookResourceService().Read(Session().BookCode(), name);
    TCounter counter;
    if (!row)
        return counter;
    counter.Stored = true;
    const std::string text = services::json::TrimText(row->BookResourceParam);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A text that is no number counts as 0, as a missing counter does; the next save mends it.
    if (error == std::errc() && end == text.data() + text.size())
        counter.Value = value;
    return counter;
}

void SaveCounter(const char *name, const TCounter &counter, int value)
{
    SaveWinningCounter(name, value, !counter.Stored);
}

bool Qualifies(const model::TCardConsume &consume,
               const model::TCardParameter &param,
               const model::TBranchCardParam *branch)
{
    const double money = consume.ConsumeMoney;
    if (consume.ConsumeRevokeFlag || money < kMoneySet)
        return false;
    const double highest = param.ConsumeWinningMaxMoney;
    if (highest > kMoneyTolerance && money - highest > kMoneyTolerance)
        return false;
    const double lowest = param.ConsumeWinningMinMoney;
    if (lowest > kMoneyTolerance && money - lowest < -kMoneyTolerance)
        return false;
    if (!param.EnableConsumeWinning || (branch && branch->DisableConsumeWinning))
        return false;
    if (param.ConsumeWinningRate <= 0)
        return false;
    return Session().Today().Value() >= param.ConsumeWinningStart.Value();
}

// Puts the prefix before whatever memo is there, so it must run at most once per consumption; each
// winning path calls it once and returns.
void Win(model::TCardConsume &consume)
{
    consume.ConsumeWinningFlag = true;
    consume.ConsumeMemo = kLuckyCustomer + consume.ConsumeMemo;
}

} // namespace

void SetLuckyDrawRandom(std::shared_ptr<localdb::IRandomSource> random)
{
    RandomSlot() = random ? std::move(random) : localdb::NewSystemRandom();
}

void DrawLuckyCustomer(model::TCardConsume &consume)
{
    consume.ConsumeWinningFlag = false;
    std::shared_ptr<const model::TCardParameter> param = GetCardParameter();
    if (!param)
        return;
    // Stays null when the session has no cached lists, which Qualifies accepts.
    std::shared_ptr<model::TBranchCardParam> branch;
    if (TCachedLists *lists = Session().CachedLists())
        branch = lists->GetBranchCardParam();
    if (!Qualifies(consume, *param, branch.get()))
        return;

    services::ILogContext &log = Session().Log();
    const int rate = param->ConsumeWinningRate;
    // Leaves the stored counters untouched, so a run begun under a larger rate is picked up again
    // if the rate is raised later.
    if (rate == 1) {
        Win(consume);
        log.LogDebug("START-END WINNING [ConsumeWinningStart = 1]");
        return;
    }

    const TCounter current = ReadCounter(kCardCurrentNo);
    const TCounter winners = ReadCounter(kCardWinningCount);
    int number = current.Value;
    int won = winners.Value;
    log.LogDebug(core::Format("START [ConsumeWinningRate=%d][WinningCount=%d][CurrentNo=%d]",
                              rate, won, number));
    // The consumption that meets this reset neither wins nor counts; the next one is the first of
    // the new run.
    if (number >= rate) {
        // A run left over from a larger rate: start a new one.
        log.LogDebug("END [CurrentNo >= ConsumeWinningRate]");
        SaveCounter(kCardCurrentNo, current, 0);
        SaveCounter(kCardWinningCount, winners, 0);
        return;
    }
    // The run already has its winner, so the rest are only counted. At rate 3 with a winner at the
    // first, the second stores 2 and the third reaches 3, which sets both counters back to 0.
    if (won >= 1) {
        ++number;
        if (number < rate) {
            SaveCounter(kCardCurrentNo, current, number);
        } else {
            SaveCounter(kCardCurrentNo, current, 0);
            SaveCounter(kCardWinningCount, winners, 0);
        }
        log.LogDebug("END [WinningCount >= 1]");
        return;
    }
    // The range shrinks as the run goes on, which gives each place the same chance. At rate 3 the
    // first wins with 1/3, the second with 2/3 × 1/2 = 1/3, and the third takes the remaining 1/3
    // without a draw.
    if (rate - number > 1) {
        const int draw = Random().Next(rate - number);
        ++number;
        if (draw == 0) {
            ++won;
            Win(consume);
            log.LogDebug("END WINNING [RandomRate = 0]");
        } else {
            log.LogDebug(core::Format("END [RandomRate = %d]", draw));
        }
        SaveCounter(kCardCurrentNo, current, number);
        SaveCounter(kCardWinningCount, winners, won);
        return;
    }
    // The last consumption of the run and no winner yet.
    Win(consume);
    // This consumption closes the run, so both counters return to 0 instead of recording the win;
    // a stored winner would block the draws of the next run.
    SaveCounter(kCardCurrentNo, current, 0);
    SaveCounter(kCardWinningCount, winners, 0);
    log.LogDebug("END WINNING [RemainRate = 1]");
}

void SaveWinningCounter(const std::string &name, int value, bool insert)
{
    model::TBookResource resource;
    resource.BookCode = Session().BookCode();
    resource.BookResourceName = name;
    resource.BookResourceParam = std::to_string(value);
    localdb::TLocalBookResourceService service;
    if (insert)
        service.Save(&resource);
    else
        service.Update(&resource);
}

namespace {

// Numbers is read and replaced only while Lock is held.
struct TWinningNumbers
{
    std::mutex Lock;
    std::vector<std::string> Numbers;
};

TWinningNumbers &WinningList()
{
    static TWinningNumbers list;
    return list;
}

} // namespace

void SetWinningNumbers(std::vector<std::string> numbers)
{
    TWinningNumbers &list = WinningList();
    std::lock_guard guard(list.Lock);
    list.Numbers = std::move(numbers);
}

std::vector<std::string> WinningNumbers()
{
    TWinningNumbers &list = WinningList();
    std::lock_guard guard(list.Lock);
    return list.Numbers;
}

// Joins a copy of the list, so the lock is not held while the text is built. "7" and "12" give
// "7,12"; an empty list gives an empty text.
std::string WinningNumbersText()
{
    std::string text;
    for (const std::string &number : WinningNumbers()) {
        if (!text.empty())
            text += ',';
        text += number;
    }
    return text;
}

std::string GetReceiptMarketingText()
{
    auto row = localdb::TLocalBookResourceService().Read(Session().BookCode(), kReceiptMarketing);
    if (!row)
        return {};
    const std::shared_ptr<services::TJsonValue> document =
        services::ParseJsonLenient(row->BookResourceParam);
    if (!document) {
        Session().Log().LogWarn(std::string(kReceiptMarketing) + ": 不是JSON文本，小票不打印营销内容");
        return {};
    }
    const services::TJsonValue *markets = services::json::Member(document.get(), "markets");
    if (!markets || !markets->is_array())
        return {};
    const int draw = 1 + Random().Next(kMarketingDraws);
    // First draw number held by the current entry. With weights 3000 and 5000 the first entry
    // takes 1 to 3000 and the second 3001 to 8000; a draw of 8001 or more returns no text. Weights
    // are not scaled to the range, so their sum sets how often a text is printed.
    long long start = 1;
    for (const services::TJsonValue &entry : *markets) {
        const long long ratio = services::json::ReadInt(services::json::Member(&entry, "marketRatio"));
        if (start <= draw && draw < start + ratio)
            return services::json::ReadText(services::json::Member(&entry, "marketContent"));
        start += ratio;
    }
    return {};
}

} // namespace params
