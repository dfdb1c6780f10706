/*
 * Runs the member lookups through one template, Logged, so the order of log line, request and log
 * line is kept in a single place. A lookup supplies three pieces: the text before, a function that
 * builds the text after, and a lambda that picks the centre's method. Results come back as owned
 * pointers or a list, and a failure travels on as the original exception. SelectUsableCardUser
 * sends nothing: it works on a member that is already loaded.
 */
#include "params/members/MemberReads.h"

#include "core/Format.h"
#include "core/SecretMask.h"
#include "model/state.h"
#include "params/members/CardLookups.h"
#include "params/promotions/PromotionLists.h"
#include "params/session/SessionState.h"

#include <cstdint>
#include <functional>

namespace params {

namespace {

//! One read: the line before, the request, the line after (also when the request fails).
template <class Result>
Result Logged(const std::string &before,
              const std::function<std::string(const Result *)> &after,
              const std::function<Result(IMemberCentre &, const std::string &, bool)> &read)
{
    // Written before the client is made, so a failure in NewMemberCentre also falls between a
    // before-line and an after-line.
    Session().Log().LogInfo(before);
    Result result{};
    try {
        std::shared_ptr<IMemberCentre> centre = NewMemberCentre();
        // The book code and the promotion flag are fetched inside the try as well, so an exception
        // from either takes the same path as a failed request.
        result = read(*centre, Session().BookCode(), HasCustomerOnlyPromotion());
    } catch (...) {
        // A null pointer tells the after function that the read failed; a read that found nobody
        // passes a pointer to an empty result instead. The bare throw then keeps the exception's
        // own type for the caller.
        Session().Log().LogInfo(after(nullptr));
        throw;
    }
    Session().Log().LogInfo(after(&result));
    return result;
}

using TMember = std::unique_ptr<TCustomerDTO>;

//! The after-line of the reads that name the member found, or say that none was.
std::function<std::string(const TMember *)>
FoundOrNot(const char *found, const char *none, const std::string &key)
{
    // Three outcomes meet here. With key "88", a member whose id is 1234 gives the found text with
    // 88 and 1234, a pointer to a null member gives the none text with 88, and a failed read (null
    // pointer) gives the found text with id 0. The key is copied into the closure, but found and
    // none are kept as bare pointers, so they must outlive it, as string literals do.
    return [=](const TMember *member) {
        // This test has to come first: the line that takes the id dereferences the member.
        if (member && !*member)
            return core::Format(none, key);
        const std::int64_t id = member ? (*member)->CustomerId : 0;
        return core::Format(found, key, id);
    };
}

std::function<std::string(const TMember *)> Plain(const char *after, const std::string &key)
{
    // The argument is ignored, so found, not found and failed all log the same text; only the
    // returned value or the exception tells them apart.
    return [=](const TMember *) { return core::Format(after, key); };
}

} // namespace

TMember ReadMemberByCardUserNum(int cardUserNum, const std::string &purpose)
{
    // The lambdas may capture the parameters by reference because Logged calls them before it
    // returns.
    return Logged<TMember>(
        core::Format("开始RPC按卡主键读取优享会员[%d][%s]", cardUserNum, purpose),
        [&](const TMember *) {
            return core::Format("完成RPC按卡主键读取优享会员[%d][%s]", cardUserNum, purpose);
        },
        [&](IMemberCentre &centre, const std::string &book, bool customerOnly) {
            return centre.ReadByCardUserNum(book, cardUserNum, customerOnly);
        });
}

TMember ReadMemberById(const std::string &customerId)
{
    // The comparison is on the exact text: "00" or " 0" would still be sent.
    if (customerId.empty() || customerId == "0")
        return nullptr;
    return Logged<TMember>(
        core::Format("开始RPC按身份读取优享会员[%s]", customerId),
        FoundOrNot("完成RPC按身份读取优享会员[%s][%d]", "RPC未查询到对应优享会员[%s]", customerId),
        [&](IMemberCentre &centre, const std::string &book, bool customerOnly) {
            return centre.ReadById(book, customerId, customerOnly);
        });
}

TMember ReadMemberByPhone(const std::string &phone)
{
    // a phone number is the member's own: the log keeps its last four digits
    const std::string shown = core::MaskPaymentCode(phone);
    return Logged<TMember>(core::Format("开始RPC按手机号码读取优享会员[%s]", shown),
                           Plain("完成RPC按手机号码读取优享会员[%s]", shown),
                           [&](IMemberCentre &centre, const std::string &book, bool customerOnly) {
                               // The request carries the full phone, while the masked copy goes to
                               // the log lines only.
                               return centre.ReadByPhone(book, phone, Session().BranchNum(),
                                                         customerOnly);
                           });
}

// The length of the suffix is not checked here; whatever is passed goes to the centre, and to the
// log unmasked.
TCustomerList ReadMembersByPhoneSuffix(const std::string &phoneSuffix)
{
    return Logged<TCustomerList>(
        core::Format("开始RPC按手机号码4位读取优享会员[%s]", phoneSuffix),
        [&](const TCustomerList *) {
            return core::Format("完成RPC按手机号码4位读取优享会员[%s]", phoneSuffix);
        },
        [&](IMemberCentre &centre, const std::string &book, bool customerOnly) {
            return centre.ReadByPhoneSuffix(book, phoneSuffix, customerOnly);
        });
}

TMember ReadMemberByCardNo(const std::string &printedNum)
{
    const std::string shown = core::MaskPaymentCode(printedNum);
    return Logged<TMember>(core::Format("开始RPC按卡号读取优享会员[%s]", shown),
                           Plain("完成RPC按卡号读取优享会员[%s]", shown),
                           [&](IMemberCentre &centre, const std::string &book, bool customerOnly) {
                               return centre.ReadByCardNo(book, printedNum, Session().BranchNum(),
                                                          customerOnly);
                           });
}

TMember ReadMemberByPayCode(const std::string &payCode)
{
    const std::string shown = core::MaskPaymentCode(payCode);
    return Logged<TMember>(core::Format("开始RPC按付款码读取优享会员[%s]", shown),
                           Plain("完成RPC按付款码读取优享会员[%s]", shown),
                           [&](IMemberCentre &centre, const std::string &book, bool customerOnly) {
                               return centre.ReadByPayCode(book, payCode, customerOnly);
                           });
}

TMember ReadMemberByOpenId(const std::string &openId)
{
    // The key given to FoundOrNot is masked too, so neither of its texts can show the whole
    // OpenId.
    return Logged<TMember>(
        core::Format("开始RPC读取优享会员OpenId[%s]", core::MaskPaymentCode(openId)),
        FoundOrNot("完成RPC读取优享会员OpenId[%s][%d]", "RPC未查询到对应会员OpenId[%s]", core::MaskPaymentCode(openId)),
        [&](IMemberCentre &centre, const std::string &book, bool customerOnly) {
            return centre.ReadByOpenId(book, openId, Session().BranchNum(), customerOnly);
        });
}

TMember ReadMemberByOpenIdGenerally(const std::string &openId)
{
    return Logged<TMember>(core::Format("开始RPC读取优享会员Generally[%s]", core::MaskPaymentCode(openId)),
                           FoundOrNot("完成RPC读取优享会员Generally[%s][%d]",
                                      "RPC未查询到对应会员OpenIdV2[%s]", core::MaskPaymentCode(openId)),
                           [&](IMemberCentre &centre, const std::string &book, bool customerOnly) {
                               return centre.ReadByOpenIdGenerally(book, openId,
                                                                   Session().BranchNum(),
                                                                   customerOnly);
                           });
}

const model::TCardUser *SelectUsableCardUser(const TCustomerDTO &member)
{
    const model::TCardUser *current = member.PeekCardUser();
    if (current && !IsCardUserRecycled(*current))
        return current;
    // Reached when the current card is null or recycled. For a list of null, recycled, usable, the
    // loop skips the first two and returns the third; list order decides between several usable
    // cards.
    if (const model::TCardUserArray *cards = member.PeekCardUsers()) {
        for (int i = 0; i < cards->Count(); ++i) {
            const model::TCardUser *card = cards->GetItems(i);
            if (card && !IsCardUserRecycled(*card))
                return card;
        }
    }
    // The fallback can be null or recycled, so a caller must check the result before using it.
    return current;
}

} // namespace params
