// Two small promotions of the card programme. The lucky-customer draw marks, in every run of N
// card consumptions at this till, exactly one as won; the card consumption screen calls it for
// each new consumption before storing it. The receipt marketing text picks one of the tenant's
// advertising texts by weight for the sale receipt. Both keep their data in the till's own
// tenant resources, always locally. User-interface thread only.
#pragma once

#include "model/cards.h"

#include <memory>
#include <string>
#include <vector>

namespace localdb {
class IRandomSource;
}

namespace params {

//! The counters of the draw, tenant resources of the till's book holding decimal integers:
//! the consumptions counted in the current run and its winners so far.
inline constexpr const char *kCardCurrentNo = "CARD_CURRENT_NO";
inline constexpr const char *kCardWinningCount = "CARD_WINNING_COUNT";
//! The tenant resource of the receipt's advertising texts: {"markets":[{"marketRatio":n,
//! "marketContent":"..."}, ...]}.
inline constexpr const char *kReceiptMarketing = "销售小票营销";
//! What a winning consumption's memo starts with.
inline constexpr const char *kLuckyCustomer = "幸运顾客";

//! Replaces the random source of both draws (tests script it); null puts the system's back.
void SetLuckyDrawRandom(std::shared_ptr<localdb::IRandomSource> random);

//! Clears ConsumeWinningFlag, then draws when the consumption qualifies: not revoked, at least
//! 0.001, within the card parameters' highest and lowest amounts (0.009 either way; a limit of
//! at most 0.009 is no limit), the draw switched on for the tenant and not off for the branch,
//! a winning rate N above 0 and today not before the draw's start. N = 1 wins every time
//! without counting; otherwise the counters decide so that each run of N has one winner, a
//! consumption with k of the run left winning with the probability 1/k. A winner gets the
//! flag and "幸运顾客" in front of its memo. Each step writes its debug line. Failures of the
//! counters' reads and writes go to the caller.
void DrawLuckyCustomer(model::TCardConsume &consume);

//! The till's lucky numbers, which every card consumption carries to the central services as
//! one comma-joined text. Nothing at the till draws them: the list starts empty, and so the
//! consumptions carry an empty text until a caller sets it. Safe from any thread.
void SetWinningNumbers(std::vector<std::string> numbers);
std::vector<std::string> WinningNumbers();
//! The lucky numbers joined with ",".
std::string WinningNumbersText();

//! Stores a counter of the draw under the till's book code as decimal text: a new resource
//! when insert is set, else the stored one updated.
void SaveWinningCounter(const std::string &name, int value, bool insert);

//! One advertising text of "销售小票营销", drawn from 1 to 9998 over the entries' weights in
//! order (an entry of weight w holds w consecutive draws); empty when the resource is missing,
//! holds no list or the draw falls beyond the weights. A resource that is not JSON reads as
//! none, with one WARN line: the receipt prints without the text.
std::string GetReceiptMarketingText();

} // namespace params
