// The member rules over the session's cache: card look-ups and their error boxes, the forced
// card-payment discount, member prices and birthdays, the member reads through a recording
// member centre, and the card user logs through a recording card user query service.
#include "CardParamFakes.h"
#include "TillFixture.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "params/members/CardLookups.h"
#include "params/members/MemberPrices.h"
#include "params/members/MemberReads.h"
#include "params/rights/CardUserLogs.h"
#include "services/cardusers.h"

#include <stdexcept>

namespace params::testing {
namespace {

// Answers the member reads from one prepared member and notes each request as a line of text. The
// by-member reads all go through Answer, so they share one order: note the call, raise Error if it
// is set, answer null without a Member, else a copy.
class RecordingMemberCentre final : public IMemberCentre
{
public:
    std::unique_ptr<TCustomerDTO> Answer(const std::string &call)
    {
        // Noted before the error is raised, so a test can also check what a failed request asked
        // for.
        Calls.push_back(call);
        if (!Error.empty())
            throw std::runtime_error(Error);
        if (!Member)
            return nullptr;
        // A new record is handed out each time, as the caller takes ownership and the prepared
        // member must serve the next call. Just the number, the level and the birthday are copied;
        // a test that needs more of the member, such as its cards, has to extend this.
        auto copy = std::make_unique<TCustomerDTO>();
        copy->CustomerId = Member->CustomerId;
        copy->Level = Member->Level;
        copy->Birth = Member->Birth;
        return copy;
    }
    std::unique_ptr<TCustomerDTO> ReadByCardUserNum(const std::string &book, int num,
                                                    bool only) override
    {
        return Answer(Key("card", book, std::to_string(num), only));
    }
    std::unique_ptr<TCustomerDTO> ReadById(const std::string &book, const std::string &id,
                                           bool only) override
    {
        return Answer(Key("id", book, id, only));
    }
    std::unique_ptr<TCustomerDTO> ReadByPhone(const std::string &book, const std::string &phone,
                                              int branch, bool only) override
    {
        return Answer(Key("phone", book, phone + "@" + std::to_string(branch), only));
    }
    // The one read that answers a list: it holds the prepared member or is empty, and null is not
    // put into it.
    TCustomerList ReadByPhoneSuffix(const std::string &book, const std::string &suffix,
                                    bool only) override
    {
        TCustomerList list;
        if (auto m = Answer(Key("suffix", book, suffix, only)))
            list.push_back(std::move(m));
        return list;
    }
    std::unique_ptr<TCustomerDTO> ReadByCardNo(const std::string &book, const std::string &no,
                                               int branch, bool only) override
    {
        return Answer(Key("print", book, no + "@" + std::to_string(branch), only));
    }
    std::unique_ptr<TCustomerDTO> ReadByPayCode(const std::string &book, const std::string &code,
                                                bool only) override
    {
        return Answer(Key("paycode", book, code, only));
    }
    std::unique_ptr<TCustomerDTO> ReadByOpenId(const std::string &book, const std::string &id,
                                               int branch, bool only) override
    {
        return Answer(Key("openid", book, id + "@" + std::to_string(branch), only));
    }
    std::unique_ptr<TCustomerDTO> ReadByOpenIdGenerally(const std::string &book,
                                                        const std::string &id, int branch,
                                                        bool only) override
    {
        return Answer(Key("generally", book, id + "@" + std::to_string(branch), only));
    }
    std::unique_ptr<model::TCustomerLevelArray> FindCustomerLevels(const std::string &book) override
    {
        // This request does not pass through Answer, so Error and Member have no effect on it; it
        // is only noted and answered with a copy of Levels.
        Calls.push_back("levels " + book);
        return Copy(Levels);
    }

    // Builds the line that tests compare, for example "print 4020 P-9@5 members-only": the kind of
    // read, the book, the argument with the branch where the read has one, and the suffix only
    // when the flag is set.
    static std::string Key(const char *what, const std::string &book, const std::string &arg,
                           bool only)
    {
        return std::string(what) + " " + book + " " + arg + (only ? " members-only" : "");
    }

    std::vector<std::string> Calls;
    std::string Error;
    std::unique_ptr<TCustomerDTO> Member;
    model::TCustomerLevelArray Levels;
};

class RecordingCardUserQueries final : public services::TLocalCardUserQueryServiceBase
{
public:
    // The log is passed as a plain pointer that this service does not own, so a copy is kept for
    // the checks made after the call.
    void SaveCardUserLog(const model::TCardUserLog *log) override { Saved.push_back(Copy(*log)); }
    std::vector<std::unique_ptr<model::TCardUserLog>> Saved;
};

// Puts the card parameter, card user query and member centre fakes in place for one test and takes
// them out again. The helpers below fill the fakes with records that already have the usual flags,
// so a test sets only what it is about.
class MemberRulesTest : public TillTest
{
protected:
    MemberRulesTest()
    {
        Lend<services::ICardParameterService>(cards);
        Lend<services::ICardUserQueryService>(queries);
        RegisterMemberCentre([this] {
            return std::shared_ptr<IMemberCentre>(std::shared_ptr<void>(), &centre);
        });
        // Both lists are put into the cache empty. Reads then carry no members-only flag, and no
        // promotion acts on the payment discount until a test puts its own list there.
        PutList(cachekey::PromotionSpecialPrices, std::make_unique<model::TPolicyPromotionArray>());
        PutList(cachekey::BranchCardParam, std::make_unique<model::TBranchCardParamArray>());
    }
    ~MemberRulesTest() override
    {
        // All three registrations are removed before the members are destroyed, since they lead to
        // fakes that live in this fixture.
        RegisterMemberCentre(nullptr);
        localdb::UnregisterLocalService<services::ICardParameterService>();
        localdb::UnregisterLocalService<services::ICardUserQueryService>();
    }

    // Adds an enabled type with points to the fake's list, also when the code is already there.
    // Types added after the list has been cached are seen only once the cache key is removed.
    model::TCardType &Type(int code)
    {
        model::TCardType *type = cards.Types.Add();
        type->CardTypeCode = code;
        type->CardTypeName = "卡" + std::to_string(code);
        type->CardTypeEnabled = true;
        type->SupportPoint = true;
        return *type;
    }
    model::TVipLevelOffline &Level(model::TVipLevelOfflineArray &list, std::int64_t id)
    {
        model::TVipLevelOffline *level = list.Add();
        level->VipLevelOfflineId = id;
        // This is the discount type under which a level's price rate counts; a test that wants a
        // level without a rate changes it.
        level->DiscountType = "折扣价";
        return *level;
    }
    static std::unique_ptr<model::TCardUser> CardUser(int type, core::TDateTime birth = {})
    {
        auto user = std::make_unique<model::TCardUser>();
        user->CardUserCardType = type;
        user->CardUserBirth = birth;
        return user;
    }

    testsupport::TScopedHost scopedHost{host};
    FakeCardParameters cards;
    RecordingCardUserQueries queries;
    RecordingMemberCentre centre;
};

TEST_F(MemberRulesTest, CardTypesAreLoadedOnceAndAnswerPerType)
{
    model::TCardType &gold = Type(5);
    gold.DefaultPermanent = true;
    // The 0 is set on purpose next to a branch limit of 1500: a known type's own limit must not be
    // taken for a missing one.
    gold.BalanceLimit = 0;
    gold.ConsumeLimit = 300;
    auto &monthly = Type(6);
    monthly.DefaultDays = 30;
    monthly.SupportPoint = false;
    monthly.BalanceLimit = 800;
    monthly.SetAppliedBranchs(std::make_unique<model::TAppliedBranchArray>());
    monthly.PeekAppliedBranchs()->Add()->AppliedBranchNum = 7;
    Type(5).CardTypeName = "second type 5"; // the first match counts
    // Three balance limits now compete: 2000 in the card parameter, 1500 at the branch, and one on
    // each type. The checks further down show the branch ahead of the parameter, and a known type
    // ahead of both.
    cards.Parameter.BalanceLimit = 2000;
    cards.Parameter.ConsumeLimit = 50;
    Branch(5).BranchCardBalanceLimit = 1500;
    SellAt(5);

    EXPECT_EQ(FindCardType(5)->CardTypeName, "卡5");
    EXPECT_EQ(FindCardType(7), nullptr);
    // The count stays at 1 even after the look-up of type 7, so a type that is not found does not
    // cause another read.
    EXPECT_EQ(cards.TypeReads, 1) << "cached after the first look-up";

    // Code 99 has a name although no such type is in the list, while type 7, also missing, gets
    // the text for an unknown type.
    EXPECT_EQ(GetCardTypeName(99), "电子卡");
    EXPECT_EQ(GetCardTypeName(7), "未知卡类型");
    EXPECT_TRUE(IsCardTypeSupportPoint(5));
    EXPECT_FALSE(IsCardTypeSupportPoint(6));
    EXPECT_FALSE(IsCardTypeSupportPoint(-2));
    // Code -2 has no type of its own; whether it is enabled and supports points depends on the
    // tenant's book being in this list.
    tenants.Set(config::tenantlist::AnyCardType, {"4020"});
    EXPECT_TRUE(IsCardTypeSupportPoint(-2));
    EXPECT_TRUE(IsCardTypeEnabled(-2));

    // A permanent type answers one fixed moment, 2100-01-01 00:00:01, and no days are added to the
    // start.
    EXPECT_EQ(GetCardDefaultDate(5, core::EncodeDate(2020, 1, 1)),
              core::EncodeDateTime(2100, 1, 1, 0, 0, 1, 0));
    // a 30-day type, today 2026-03-02 10:30
    struct Case
    {
        const char *what;
        core::TDateTime start;
        core::TDateTime expiry;
    };
    // Starts before today are moved up to today at midnight, and then 30 days are added: 2 March +
    // 30 days is 1 April 00:00. A start from today onwards is kept with its time, so 9 March 08:15
    // becomes 8 April 08:15.
    const Case cases[] = {
        {"a start in the past counts as today 00:00", core::EncodeDate(2026, 2, 1), core::EncodeDate(2026, 4, 1)},
        {"yesterday late counts as today 00:00", core::EncodeDateTime(2026, 3, 1, 23, 0, 0, 0),
         core::EncodeDate(2026, 4, 1)},
        {"today 00:00 itself", core::EncodeDate(2026, 3, 2), core::EncodeDate(2026, 4, 1)},
        {"now keeps the issue's time", now, core::EncodeDateTime(2026, 4, 1, 10, 30, 0, 0)},
        {"a later start keeps its time", core::EncodeDateTime(2026, 3, 9, 8, 15, 0, 0),
         core::EncodeDateTime(2026, 4, 8, 8, 15, 0, 0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetCardDefaultDate(6, c.start), c.expiry) << c.what;
    // A type that is not found gives the zero date, which callers have to tell from a real expiry.
    EXPECT_EQ(GetCardDefaultDate(7, now).Value(), 0);
    EXPECT_FALSE(IsCardTypeWithDeadline(5));
    EXPECT_TRUE(IsCardTypeWithDeadline(6));

    EXPECT_DOUBLE_EQ(GetCardBalanceLimit(), 1500) << "the branch's limit first";
    EXPECT_DOUBLE_EQ(GetCardTypeBalanceLimit(5), 0) << "a known type's limit, even 0";
    EXPECT_DOUBLE_EQ(GetCardTypeBalanceLimit(7), 1500);
    // Type 6 is known but has no limit of its own, so it answers 0; the parameter's 50 serves only
    // type 7, which is not in the list.
    EXPECT_DOUBLE_EQ(GetCardConsumeLimit(5), 300);
    EXPECT_DOUBLE_EQ(GetCardConsumeLimit(6), 0);
    EXPECT_DOUBLE_EQ(GetCardConsumeLimit(7), 50);
    // With this sale option on, the type's limit of 300 is no longer applied and the answer is 0.
    Sale().EnablePresentMoneyPayRate = true;
    EXPECT_DOUBLE_EQ(GetCardConsumeLimit(5), 0);

    // An empty list of branches means no restriction. Type 6 lists only branch 7 and is refused at
    // branch 5, while a type that is not found is not restricted.
    EXPECT_TRUE(IsCardTypeAppliedToBranch(5)) << "no applied branch listed";
    EXPECT_FALSE(IsCardTypeAppliedToBranch(6));
    EXPECT_TRUE(IsCardTypeAppliedToBranch(7));
    EXPECT_EQ(GetDepositSourceName(3), "POS存款");
    EXPECT_EQ(GetConsumeSourceName(2), "线上消费");
    EXPECT_EQ(GetConsumeSourceName(9), "未知");
}

TEST_F(MemberRulesTest, ThePaymentDiscountIsForcedOnlyWhileADisablingPromotionRuns)
{
    // Three things must hold together before the discount type is forced: this parameter is on,
    // the book is in the tenant list, and a promotion that disables the payment discount is
    // running now. With no promotion yet, the stored value is returned.
    cards.Parameter.EnableCardPayDiscount = true;
    cards.Parameter.CardConsumeDiscountType = "身份等级";
    tenants.Set(config::tenantlist::CardPayDiscount, {"4020"});
    EXPECT_EQ(GetCardParameter()->CardConsumeDiscountType, "身份等级");

    auto promotions = std::make_unique<model::TPolicyPromotionArray>();
    model::TPolicyPromotion *p = promotions->Add();
    // The dates, the hours from 9 to 18 and all seven weekdays cover the fixture's time of 2 March
    // 2026, 10:30, so the promotion runs at the first check and the hour alone can end it.
    p->PolicyPromotionDateFrom = core::EncodeDate(2026, 3, 1);
    p->PolicyPromotionDateTo = core::EncodeDate(2026, 3, 31);
    p->PolicyPromotionTimeFrom = core::EncodeTime(9, 0, 0, 0);
    p->PolicyPromotionTimeTo = core::EncodeTime(18, 0, 0, 0);
    p->PolicyPromotionMonActived = p->PolicyPromotionTuesActived = p->PolicyPromotionWedActived =
        p->PolicyPromotionThursActived = p->PolicyPromotionFridayActived =
            p->PolicyPromotionSatActived = p->PolicyPromotionSunActived = true;
    p->PolicyPromotionDisablePayDiscount = true;
    PutList(cachekey::PromotionSpecialPrices, std::move(promotions));

    EXPECT_EQ(GetCardParameter()->CardConsumeDiscountType, "储值卡类型");
    now = core::EncodeDateTime(2026, 3, 2, 19, 0, 0, 0); // after the promotion's hours
    // The stored value is back without a new load, so the forced value must not have been written
    // into the cached record.
    EXPECT_EQ(GetCardParameter()->CardConsumeDiscountType, "身份等级")
        << "the cached record keeps the document's own value";
    // The time is put back into the promotion's hours, so the empty tenant list is the only reason
    // left for the value not to be forced.
    now = core::EncodeDateTime(2026, 3, 2, 10, 0, 0, 0);
    tenants.Set(config::tenantlist::CardPayDiscount, {});
    EXPECT_EQ(GetCardParameter()->CardConsumeDiscountType, "身份等级");
}

TEST_F(MemberRulesTest, FailingSourcesShowTheirBoxAndAnswerTheirDefault)
{
    prompt.Expect(testsupport::PromptKind::SystemBox, "C_BOOK_RESOURCE_POINT_GOODS错误[服务器不可用]")
        .WithCaption("错误");
    // A failed read of the exchanges shows its box but still answers an empty list, so the caller
    // may loop over it without a null check. The two getters below answer null in the same
    // situation.
    auto first = GetPointExchanges();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Count(), 0);
    prompt.Expect(testsupport::PromptKind::SystemBox, "C_BOOK_RESOURCE_POINT_GOODS错误[服务器不可用]");
    GetPointExchanges();
    EXPECT_EQ(cards.ExchangeReads, 2) << "the empty list is not cached";

    cards.ParameterError = "读卡参数失败";
    prompt.Expect(testsupport::PromptKind::SystemBox, "C_BOOK_RESOURCE_CARD_PARA错误[读卡参数失败]");
    EXPECT_EQ(GetCardParameter(), nullptr);
    // This getter fails because the service does not implement the request, and that error reaches
    // the user through the same kind of box.
    prompt.Expect(testsupport::PromptKind::SystemBox,
                  "GetDepositPresent错误[TLocalCardParameterService接口尚未实现！]");
    EXPECT_EQ(GetDepositPresent(), nullptr);
}

TEST_F(MemberRulesTest, CardChangeFollowsTheMemberCentreWhenTheWalletIsTheMembers)
{
    // While cards do not migrate to the member, this switch alone decides. Once they do, the coin
    // wallet of the CRM parameter has to be on as well.
    cards.Parameter.EnableCardChange = true;
    EXPECT_TRUE(IsCardChangeEnabled());
    // Changes to the fake reach the rule only after the cached record is dropped, so each new
    // setting in this test goes with the removal of its key.
    host.RemoveCache(cachekey::CardParameter);
    cards.Parameter.CardChangeMigrateToCustomer = true;
    cards.Crm = "{\"enableCoinWallet\":false}";
    EXPECT_FALSE(IsCardChangeEnabled());
    // The call before this one cached the parameter with the wallet off; without the removal the
    // new text would not be read.
    host.RemoveCache(cachekey::CrmMemberParam);
    cards.Crm = "{\"enableCoinWallet\":true}";
    EXPECT_TRUE(IsCardChangeEnabled());
    EXPECT_TRUE(IsCardChangeMigrateToCustomer());

    cards.Parameter.EnableNewCardInputAndSettle = true;
    cards.Parameter.CardInputUsePrint = false;
    cards.Parameter.isDepositWx = true;
    // The three fields above are set on the fake first, and the removal makes the next call load
    // them together.
    host.RemoveCache(cachekey::CardParameter);
    EXPECT_TRUE(IsCardReaderInputOnly());
    EXPECT_EQ(GetDepositWxMark(), "EMPTY");
}

TEST_F(MemberRulesTest, MemberPricesByCardTypeAndByLevel)
{
    auto &t = Type(1);
    t.ConsumePriceLevel = 4;
    t.ConsumeDiscount = 0.9;
    t.PriceLerel = 7;
    t.Discount = 0.95;
    t.BirthDayDiscount = 0.8;
    t.BirthDiscountLevel = 3;
    struct Case
    {
        int level;
        double discount;
        int expectedLevel;
        double expectedRate;
    };
    // Levels and rates outside their range fall back to 1: level 4 is still accepted but 5 and 0
    // are not, and neither are the rates 1.2 and 0, while 0.9 is used as it is.
    for (const Case &c : {Case{5, 1.2, 1, 1}, Case{0, 0, 1, 1}, Case{4, 1, 4, 1}, Case{2, 0.9, 2, 0.9}}) {
        SCOPED_TRACE(c.level);
        // Adding the level to 10 gives each case a type code of its own. A repeated code would
        // find the type of an earlier case, as the first match counts.
        auto &type = Type(10 + c.level);
        type.ConsumePriceLevel = c.level;
        type.ConsumeDiscount = c.discount;
        host.RemoveCache(cachekey::CardTypes);
        EXPECT_EQ(GetCardConsumePriceLevel(type.CardTypeCode), c.expectedLevel);
        EXPECT_DOUBLE_EQ(GetCardConsumePriceDiscount(*CardUser(type.CardTypeCode)), c.expectedRate);
    }
    // The ordinary price level of 7 is returned as stored, although a consume level of 5 was just
    // turned into 1. An unknown card type gets level 1.
    EXPECT_EQ(GetCardPriceLevel(1), 7);
    EXPECT_EQ(GetCardPriceLevel(99), 1);

    // The day and month are those of the fixture's date, so the birthday rate of 0.8 replaces the
    // ordinary 0.95.
    const core::TDateTime birthday = core::EncodeDate(1990, 3, 2);
    EXPECT_DOUBLE_EQ(GetCardPriceDiscount(*CardUser(1)), 0.95);
    EXPECT_DOUBLE_EQ(GetCardPriceDiscount(*CardUser(1, birthday)), 0.8);
    TCustomerDTO member;
    // The level's number does not fit 32 bits; cut down it would be 705032705 and the level put
    // into the cache below would not be found.
    member.Level = 5000000001LL;
    member.Birth = birthday;
    auto card = CardUser(1, birthday);
    EXPECT_EQ(GetBirthdayPriceLevel(card.get(), nullptr), 1) << "the card user's birthday alone counts not";
    // The member's level is not in any cached list yet, so the birthday values come from the card
    // type: level 3 and rate 0.8.
    EXPECT_EQ(GetBirthdayPriceLevel(card.get(), &member), 3);
    EXPECT_DOUBLE_EQ(GetBirthdayPriceDiscount(card.get(), &member), 0.8);

    auto levels = std::make_unique<model::TVipLevelOfflineArray>();
    auto &level = Level(*levels, 5000000001LL);
    level.PriceLevel = 3;
    level.PriceDiscount = 0.85;
    level.BirthDiscount = 0.7;
    level.BirthDiscountLevel = 4;
    // This level's rate of 0.5 must be ignored because of its discount type, while its price level
    // of 2 still counts.
    auto &other = Level(*levels, 9);
    other.DiscountType = "会员价";
    other.PriceLevel = 2;
    other.PriceDiscount = 0.5;
    PutList(cachekey::VipLevelOffices, std::move(levels));
    EXPECT_EQ(GetCustomerPriceLevel(member), 3);
    EXPECT_DOUBLE_EQ(GetNewCardConsumePriceDiscountByLevel(member), 0.85);
    // Without a card user the member's own level supplies the birthday values, here 4 and 0.7 in
    // place of the card type's 3 and 0.8.
    EXPECT_EQ(GetBirthdayPriceLevel(nullptr, &member), 4);
    EXPECT_DOUBLE_EQ(GetBirthdayPriceDiscount(nullptr, &member), 0.7);
    TCustomerDTO plain;
    plain.Level = 9;
    EXPECT_EQ(GetCustomerPriceLevel(plain), 2);
    EXPECT_DOUBLE_EQ(GetNewCardConsumePriceDiscountByLevel(plain), 1)
        << "a level that is not \"折扣价\" gives no rate";
    EXPECT_EQ(FindVipLevelOffline("5000000001")->PriceLevel, 3);
}

TEST_F(MemberRulesTest, BirthdaysAndTheDaysToThem)
{
    struct Case
    {
        const char *name;
        core::TDateTime birth;
        bool today;
        int days;
    };
    // 99 stands for no birthday ahead that is worth a hint, and it is also the answer on the
    // birthday itself, so callers must use IsMemberBirthday for today. A birthday of 1 March, just
    // passed, gives 99 and not the days to next year. The value 1e-8 of a day is under a
    // millisecond, and a birthday stored that much before midnight still counts as 2 March.
    for (const Case &c : {Case{"today", core::EncodeDate(1990, 3, 2), true, 99},
                          Case{"tomorrow", core::EncodeDate(1990, 3, 3), false, 1},
                          Case{"in ten days", core::EncodeDate(1985, 3, 12), false, 10},
                          Case{"passed", core::EncodeDate(1990, 3, 1), false, 99},
                          Case{"29 February", core::EncodeDate(1992, 2, 29), false, 99},
                          Case{"a hair before midnight", core::EncodeDate(1990, 3, 2) - 1e-8,
                               true, 99},
                          Case{"none", core::TDateTime(0), false, 99}}) {
        SCOPED_TRACE(c.name);
        TCustomerDTO member;
        member.Birth = c.birth;
        EXPECT_EQ(IsMemberBirthday(&member), c.today);
        EXPECT_EQ(DaysToBirthday(&member), c.days);
    }
    EXPECT_FALSE(IsMemberBirthday(nullptr));
    EXPECT_EQ(DaysToBirthday(nullptr), 99);
}

TEST_F(MemberRulesTest, MemberReadsWriteTheirLinesAndPassTheTillsBook)
{
    // An empty id and "0" both mean that there is no member, so the read returns before it logs or
    // asks anything.
    EXPECT_EQ(ReadMemberById(""), nullptr);
    EXPECT_EQ(ReadMemberById("0"), nullptr);
    EXPECT_TRUE(centre.Calls.empty());
    EXPECT_TRUE(log.Lines.empty()) << "no request, no line";

    centre.Member = std::make_unique<TCustomerDTO>();
    centre.Member->CustomerId = 6000000000LL;
    auto member = ReadMemberById("6000000000");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(centre.Calls.back(), "id 4020 6000000000");
    EXPECT_EQ(log.Count("INFO", "开始RPC按身份读取优享会员[6000000000]"), 1);
    // On success the closing line names the id asked for and then the number of the member found,
    // which is why the same value stands there twice.
    EXPECT_EQ(log.Count("INFO", "完成RPC按身份读取优享会员[6000000000][6000000000]"), 1);

    ReadMemberByPhone("13800000000");
    // The branch after the @ comes from the till's session, not from the caller of the read; the
    // pay code read below has no branch.
    EXPECT_EQ(centre.Calls.back(), "phone 4020 13800000000@5");
    ReadMemberByPayCode("2888777766665555");
    EXPECT_EQ(centre.Calls.back(), "paycode 4020 2888777766665555") << "the code itself is sent";
    // The sixteen digits are logged as twelve stars and the last four, while the request itself
    // must carry the whole code.
    EXPECT_EQ(log.Count("INFO", "开始RPC按付款码读取优享会员[************5555]"), 1);
    EXPECT_EQ(log.Count("INFO", "完成RPC按付款码读取优享会员[************5555]"), 1);
    EXPECT_EQ(log.Count("INFO", "2888777766665555"), 0) << "the payment code never in clear";
    // Four characters are no more than the part that is usually left readable, so showing the last
    // four would give away the whole code; it is logged as stars only.
    ReadMemberByPayCode("5555");
    EXPECT_EQ(log.Count("INFO", "开始RPC按付款码读取优享会员[****]"), 1) << "a short code shows nothing";
    ReadMemberByCardNo("88001234567");
    EXPECT_EQ(log.Count("INFO", "开始RPC按卡号读取优享会员[*******4567]"), 1);
    EXPECT_EQ(log.Count("INFO", "88001234567"), 0) << "the printed number never in clear";

    // With no member prepared the centre answers null, which the read reports in a line of its own
    // and passes on without an error.
    centre.Member.reset();
    EXPECT_EQ(ReadMemberByOpenId("o-1"), nullptr);
    EXPECT_EQ(log.Count("INFO", "RPC未查询到对应会员OpenId[***]"), 1) << "an open id is masked like a code";

    auto promotions = std::make_unique<model::TPolicyPromotionArray>();
    // One customer-only promotion in the cache is enough to restrict the reads that follow to
    // members, as the suffix in the recorded call shows.
    promotions->Add()->PolicyPromotionCustomerOnly = true;
    PutList(cachekey::PromotionSpecialPrices, std::move(promotions));
    centre.Error = "30001 : 会员中心超时";
    EXPECT_THROW(ReadMemberByCardNo("P-9"), std::runtime_error);
    EXPECT_EQ(centre.Calls.back(), "print 4020 P-9@5 members-only");
    EXPECT_EQ(log.Count("INFO", "完成RPC按卡号读取优享会员[***]"), 1)
        << "the line after the request also when it failed, the short number all stars";
    EXPECT_THROW(ReadMemberByCardUserNum(12, "消费"), std::runtime_error);
    // The card's key is logged in full together with the purpose that the caller gave, unlike
    // phones, codes and printed numbers.
    EXPECT_EQ(log.Count("INFO", "完成RPC按卡主键读取优享会员[12][消费]"), 1);

    // Without a registered centre the read raises an error instead of answering null, so a missing
    // set-up is not taken for a member who does not exist.
    RegisterMemberCentre(nullptr);
    try {
        ReadMemberByPhone("1");
        FAIL();
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "IMemberCentre接口尚未实现！");
    }
}

TEST_F(MemberRulesTest, UsableCardUserAndCustomerLevels)
{
    TCustomerDTO member;
    member.SetCardUser(std::make_unique<model::TCardUser>());
    member.PeekCardUser()->CardUserNum = 1;
    auto recycled = std::make_unique<model::TState>();
    recycled->Code = 8;
    member.PeekCardUser()->SetCardUserState(std::move(recycled));
    model::TCardUser *old = member.GetCardUsers()->Add();
    old->CardUserNum = 2;
    auto alsoRecycled = std::make_unique<model::TState>();
    // The code 8 | 2 is 10: the bit 8 alone makes the card unusable, whatever else is set, so the
    // state has to be tested by bit and not compared with 8.
    alsoRecycled->Code = 8 | 2;
    old->SetCardUserState(std::move(alsoRecycled));
    model::TCardUser *enabled = member.GetCardUsers()->Add();
    enabled->CardUserNum = 3;
    auto inUse = std::make_unique<model::TState>();
    inUse->Code = 3;
    enabled->SetCardUserState(std::move(inUse));
    EXPECT_EQ(SelectUsableCardUser(member)->CardUserNum, 3);
    // Index 1 is the card with number 3, the only usable one. What remains is recycled, and the
    // choice falls back to the member's current card although that one is recycled too.
    member.GetCardUsers()->Delete(1);
    EXPECT_EQ(SelectUsableCardUser(member)->CardUserNum, 1) << "none usable: the current one";
    EXPECT_EQ(SelectUsableCardUser(TCustomerDTO{}), nullptr);

    centre.Levels.Add()->CustomerLevelId = 7;
    // 4294967301 is 2^32 + 5, so a look-up that cut the number to 32 bits would find this level
    // under "5", which must find nothing.
    centre.Levels.Add()->CustomerLevelId = 4294967301LL;
    EXPECT_EQ(FindCustomerLevel("4294967301")->CustomerLevelId, 4294967301LL);
    EXPECT_EQ(FindCustomerLevel("5"), nullptr);
    EXPECT_EQ(centre.Calls, std::vector<std::string>{"levels 4020"}) << "asked once";
}

TEST_F(MemberRulesTest, CardUserLogsCarryTheShiftEvenInPracticeMode)
{
    auto shift = std::make_shared<model::TShiftTable>();
    shift->BookCode = "4020";
    shift->BranchNum = 5;
    shift->ShiftTableBizday = "20260302";
    shift->ShiftTableNum = 3;
    state.Shift = shift;
    auto user = std::make_shared<model::TAppUser>();
    user->AppUserName = "王收银";
    state.User = user;
    // Practice mode is switched on for both writes, so the two saved logs show that it does not
    // hold them back.
    state.Practice = true;
    state.BranchNameText = "五号店";

    model::TCardUser card;
    card.CardUserNum = 42;
    WriteCardUserLog(card, "发卡");
    model::TCardDeposit deposit;
    // A deposit has no card user record at hand, so its log takes the card's number from this
    // field and the branch name from the deposit itself, not from the session as the log of the
    // card does.
    deposit.DepositCustNum = 43;
    deposit.DepositBranchName = "七号店";
    WriteCardDepositUserLog(deposit, "回收");

    ASSERT_EQ(queries.Saved.size(), 2u);
    const model::TCardUserLog &issued = *queries.Saved[0];
    EXPECT_EQ(issued.SystemBookCode, "4020");
    EXPECT_EQ(issued.BranchNum, 5);
    EXPECT_EQ(issued.CardUserNum, 42);
    EXPECT_EQ(issued.CardUserLogType, "发卡");
    EXPECT_EQ(issued.CardUserLogOperator, "王收银");
    // The time is the fixture's clock, which lets the test compare it exactly.
    EXPECT_EQ(issued.CardUserLogTime, now);
    EXPECT_EQ(issued.CardUserLogBranchName, "五号店");
    EXPECT_EQ(issued.ShiftTableBizday, "20260302");
    EXPECT_EQ(issued.ShiftTableNum, 3);
    EXPECT_DOUBLE_EQ(issued.CardUserRevokeMoney, 0);
    EXPECT_EQ(queries.Saved[1]->CardUserNum, 43);
    EXPECT_EQ(queries.Saved[1]->CardUserLogBranchName, "七号店");
}

} // namespace
} // namespace params::testing
