/*
 * Issues keys and document numbers for the local database. Three sources feed them: the highest
 * key already in a table, plus one; text counters kept per tenant, branch, business day and item,
 * or per tenant and item; and, for external numbers, the clock and random letters without any
 * database access. The shared settings supply the machine sequence, clock and random source, so
 * Configure affects every later call that uses them. Counter reads and writes are separate
 * statements, so a caller that needs them to succeed or fail together runs them in one
 * transaction.
 */
#include "localdb/PKFBGenerator.h"

#include "core/Exception.h"
#include "localdb/DaoEngine.h"

#include <soci/soci.h>

#include <mutex>
#include <optional>
#include <random>

namespace localdb {

namespace {

class TSystemRandom final : public IRandomSource
{
public:
    int Next(int bound) override
    {
        // The distribution needs a lower bound no greater than its upper one, so a bound of 1 or
        // less is answered with 0 without drawing.
        if (bound <= 1)
            return 0;
        // Each draw changes the engine's state, and one object can be shared by several callers.
        std::lock_guard lock(m_mutex);
        return std::uniform_int_distribution<int>(0, bound - 1)(m_engine);
    }

private:
    std::mutex m_mutex;
    std::mt19937 m_engine{std::random_device{}()};
};

// Built on first use with the system clock and random source. The reference is to the one live
// object and no lock guards it, so Configure must not run while another thread is generating
// numbers.
TKeyGeneratorSettings &State()
{
    static TKeyGeneratorSettings settings = [] {
        TKeyGeneratorSettings s;
        s.Clock = std::make_shared<core::SystemClock>();
        s.Random = std::make_shared<TSystemRandom>();
        return s;
    }();
    return settings;
}

const char kLetters26[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char kLetters25[] = "ABCDEFGHIJKLMNPQRSTUVWXYZ"; // no "O"

//! Table and column names go into the SQL text; only plain identifiers are let through.
const std::string &Name(const std::string &name)
{
    bool ok = !name.empty();
    for (char c : name)
        ok = ok
             && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                 || c == '_');
    if (!ok)
        throw core::Exception("Invalid SQL name '" + name + "'");
    return name;
}

struct TBizday
{
    int Year;
    int DayOfYear;
};

// Accepts exactly eight digits, yyyymmdd, that form a real date. "20240229" gives year 2024 and
// day 60, being 59 days after 1 January plus 1.
TBizday ParseBizday(const std::string &bizday)
{
    auto bad = [&] { return core::EConvertError("'" + bizday + "' is not a valid date"); };
    if (bizday.size() != 8)
        throw bad();
    for (char c : bizday)
        if (c < '0' || c > '9')
            throw bad();
    const int year = std::stoi(bizday.substr(0, 4));
    const int month = std::stoi(bizday.substr(4, 2));
    const int day = std::stoi(bizday.substr(6, 2));
    const std::optional<core::TDateTime> date = core::TryEncodeDate(year, month, day);
    if (!date)
        throw bad();
    const int doy = static_cast<int>(date->Value() - core::EncodeDate(year, 1, 1).Value()) + 1;
    return TBizday{year, doy};
}

// Control characters and spaces around the number are dropped; what is left must be digits with an
// optional sign. The limit of 18 characters keeps the value within long long, so std::stoll cannot
// overflow. " 0042 " gives 42.
long long ParseCounter(const std::string &text)
{
    auto bad = [&] { return core::EConvertError("'" + text + "' is not a valid integer value"); };
    std::string t = text;
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ')
        t.erase(t.begin());
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ')
        t.pop_back();
    if (t.empty() || t.size() > 18)
        throw bad();
    std::size_t start = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (start == t.size())
        throw bad();
    for (std::size_t i = start; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9')
            throw bad();
    return std::stoll(t);
}

//! A text parameter bound as it is given (key items and values are compared exactly).
TSqlParam KeyText(const char *name, const std::string &value)
{
    return TSqlParam{name, value, TParamKind::String, false};
}

TSqlParam KeyNumber(const char *name, int value)
{
    return TSqlParam{name, std::int64_t{value}, TParamKind::Integer};
}

// Every statement here runs on the session's prepared statement of it (a settlement draws
// several numbers, each of which would otherwise prepare its statements again); outside a
// transaction each is committed at once.

const char kBizdayWhere[] = " WHERE system_book_code = :system_book_code AND branch_num = "
                            ":branch_num AND shift_table_bizday = :shift_table_bizday AND "
                            "key_item = :key_item";

//! The day's stored counter text, or nothing when there is no row (or only a NULL value).
std::optional<std::string> ReadBizdayKey(soci::session &session,
                                         const std::string &keyItem,
                                         const std::string &tenantCode,
                                         int branchNum,
                                         const std::string &bizday)
{
    // MAX makes the query answer one row even when nothing matches, so a missing row and a NULL
    // value both arrive as nothing.
    return ReadOneText(session,
                       std::string("SELECT MAX(key_value) AS last_seq FROM key_generator_bizday")
                           + kBizdayWhere,
                       {KeyText("system_book_code", tenantCode),
                        KeyNumber("branch_num", branchNum),
                        KeyText("shift_table_bizday", bizday),
                        KeyText("key_item", keyItem)});
}

void StoreBizdayKey(soci::session &session,
                    bool rowExists,
                    const std::string &keyItem,
                    const std::string &tenantCode,
                    int branchNum,
                    const std::string &bizday,
                    const std::string &value)
{
    std::vector<TSqlParam> key = {KeyText("system_book_code", tenantCode),
                                  KeyNumber("branch_num", branchNum),
                                  KeyText("shift_table_bizday", bizday),
                                  KeyText("key_item", keyItem)};
    if (rowExists) {
        std::vector<TSqlParam> params = key;
        params.push_back(KeyText("key_value", value));
        RunWrite(session,
                 std::string("UPDATE key_generator_bizday SET key_value = :key_value") + kBizdayWhere,
                 params);
        return;
    }
    // No value was read, but a row holding NULL may still be there; deleting it first keeps the
    // insert from adding a second row for the same key.
    RunWrite(session, std::string("DELETE FROM key_generator_bizday") + kBizdayWhere, key);
    key.push_back(KeyText("key_value", value));
    RunWrite(session,
             "INSERT INTO key_generator_bizday (system_book_code, branch_num, shift_table_bizday, "
             "key_item, key_value) VALUES(:system_book_code, :branch_num, :shift_table_bizday, "
             ":key_item, :key_value)",
             key);
}

// Fourteen characters when every part fits its width: tenant "12", branch 3, day 60 of 2024 and
// machine sequence 5 give "00120324060005". A longer part is not cut, so it lengthens the number.
std::string Prefix(const std::string &tenantCode, int branchNum, const TBizday &day)
{
    return TPKFBGenerator::PadZero(tenantCode, 4) + TPKFBGenerator::PadZero(branchNum, 2)
           + TPKFBGenerator::PadZero(day.Year % 100, 2) + TPKFBGenerator::PadZero(day.DayOfYear, 3)
           + TPKFBGenerator::PadZero(State().MachineSequence, 3);
}

int MaxPlusOne(soci::session &session, const std::string &sql, const std::vector<TSqlParam> &params)
{
    // An empty table gives NULL, which counts as 0, so the first number is 1; a highest key of 41
    // gives 42.
    return static_cast<int>(ReadOneNumber(session, sql, params).value_or(0) + 1);
}

} // namespace

std::shared_ptr<IRandomSource> NewSystemRandom()
{
    return std::make_shared<TSystemRandom>();
}

// Replaces all settings at once, not only those filled in; a missing clock or random source is
// given the system one, so later calls can use both without a null check.
void TPKFBGenerator::Configure(TKeyGeneratorSettings settings)
{
    if (!settings.Clock)
        settings.Clock = std::make_shared<core::SystemClock>();
    if (!settings.Random)
        settings.Random = std::make_shared<TSystemRandom>();
    State() = std::move(settings);
}

const TKeyGeneratorSettings &TPKFBGenerator::Settings()
{
    return State();
}

int TPKFBGenerator::NextNum(soci::session &session,
                            const std::string &table,
                            const std::string &key)
{
    return MaxPlusOne(session, "SELECT MAX(" + Name(key) + ") AS last_seq FROM " + Name(table), {});
}

int TPKFBGenerator::NextNumBy(soci::session &session,
                              const std::string &table,
                              const std::string &filterColumn,
                              const std::string &filterValue,
                              const std::string &key)
{
    // The column also names the bound parameter, and Name has checked it, so the placeholder is a
    // plain identifier too; the value itself is bound, never put into the text.
    return MaxPlusOne(session,
                      "SELECT MAX(" + Name(key) + ") AS last_seq FROM " + Name(table) + " WHERE "
                          + Name(filterColumn) + " = :" + filterColumn,
                      {KeyText(filterColumn.c_str(), filterValue)});
}

int TPKFBGenerator::NextNumBy2(soci::session &session,
                               const std::string &table,
                               const std::string &textColumn,
                               const std::string &textValue,
                               const std::string &intColumn,
                               int intValue,
                               const std::string &key)
{
    return MaxPlusOne(session,
                      "SELECT MAX(" + Name(key) + ") AS last_seq FROM " + Name(table) + " WHERE "
                          + Name(textColumn) + " = :" + textColumn + " AND " + Name(intColumn)
                          + " = :" + intColumn,
                      {KeyText(textColumn.c_str(), textValue), KeyNumber(intColumn.c_str(), intValue)});
}

int TPKFBGenerator::NextBlockNum(soci::session &session,
                                 const std::string &table,
                                 const std::string &key,
                                 const std::string &tenantColumn,
                                 const std::string &tenantCode,
                                 const std::string &branchColumn,
                                 int branchNum,
                                 const std::string &bizdayColumn,
                                 const std::string &bizday)
{
    const int s = State().MachineSequence;
    // The search is limited to the key range derived from the machine sequence. With sequence 2, a
    // highest key of 2005 gives 2006, and no match gives 2001.
    const std::optional<std::int64_t> last = ReadOneNumber(
        session,
        "SELECT MAX(" + Name(key) + ") AS last_seq FROM " + Name(table) + " WHERE "
            + Name(tenantColumn) + " = :tenant AND " + Name(branchColumn) + " = :branch AND "
            + Name(bizdayColumn) + " = :bizday AND " + Name(key) + " BETWEEN :low AND :high",
        {KeyText("tenant", tenantCode),
         KeyNumber("branch", branchNum),
         KeyText("bizday", bizday),
         KeyNumber("low", s * 1000),
         KeyNumber("high", s * 1000 + 1000)});
    if (last && *last != 0)
        return static_cast<int>(*last + 1);
    return s * 1000 + 1;
}

std::string TPKFBGenerator::NextBizdayNo(soci::session &session,
                                         const std::string &keyItem,
                                         const std::string &tenantCode,
                                         int branchNum,
                                         const std::string &bizday)
{
    // The prefix is built first so that a malformed business day raises before the counter is
    // touched.
    const std::string prefix = Prefix(tenantCode, branchNum, ParseBizday(bizday));
    const std::optional<std::string> stored =
        ReadBizdayKey(session, keyItem, tenantCode, branchNum, bizday);
    // A stored counter that is not a number raises: starting again at 1 would hand out
    // numbers already used today.
    const long long next = stored ? ParseCounter(*stored) + 1 : 1;
    // The raised counter is written back as plain text, without the padding: a stored "7" becomes
    // "8", and the number returned ends in "0008". After 9999 the ending grows to five digits.
    StoreBizdayKey(
        session, stored.has_value(), keyItem, tenantCode, branchNum, bizday, std::to_string(next));
    return prefix + PadZero(next, 4);
}

// Computes what NextBizdayNo would return now but stores nothing, so it reserves no number: the
// same answer comes back until the counter or the settings change.
std::string TPKFBGenerator::PeekBizdayNo(soci::session &session,
                                         const std::string &keyItem,
                                         const std::string &tenantCode,
                                         int branchNum,
                                         const std::string &bizday)
{
    const std::string prefix = Prefix(tenantCode, branchNum, ParseBizday(bizday));
    const std::optional<std::string> stored =
        ReadBizdayKey(session, keyItem, tenantCode, branchNum, bizday);
    const long long next = stored ? ParseCounter(*stored) + 1 : 1;
    return prefix + PadZero(next, 4);
}

std::string TPKFBGenerator::BizdayNoPrefix(const std::string &tenantCode, int branchNum)
{
    const std::string today = core::FormatDateTime("yyyymmdd", State().Clock->Now());
    return Prefix(tenantCode, branchNum, ParseBizday(today));
}

std::string TPKFBGenerator::NextExternalNo(const std::string &bizday, int branchNum)
{
    const TBizday day = ParseBizday(bizday);
    const TKeyGeneratorSettings &settings = State();
    // With machine sequence 1, branch 3, "20240229" and 14:05:09 the fixed part is
    // "A0324060140509". The date comes from the business day, but the time from the clock.
    std::string number = MachineLetters() + PadZero(branchNum, 2) + PadZero(day.Year % 100, 2)
                         + PadZero(day.DayOfYear, 3)
                         + core::FormatDateTime("hhnnss", settings.Clock->Now());
    // The count depends on the configured branch and tenant code, not on `branchNum`: two letters
    // allow 576 combinations, four allow 331776.
    const int letters = (settings.BranchNum >= 100 || settings.TenantCode.size() >= 5) ? 4 : 2;
    for (int i = 0; i < letters; ++i) {
        int draw = settings.Random->Next(24); // 0..23: "Z" is never drawn
        // The random source can be replaced through Configure, so a draw outside the range is
        // mapped to 0, the letter "A", instead of indexing past the table.
        if (draw < 0 || draw > 23)
            draw = 0;
        number.push_back(kLetters25[draw]);
    }
    return number;
}

// Moves the counter without building a number: a stored "7" with step 3 becomes "10".
void TPKFBGenerator::AdvanceBizdayKey(soci::session &session,
                                      const std::string &keyItem,
                                      int step,
                                      const std::string &bizday,
                                      int branchNum,
                                      const std::string &tenantCode)
{
    const std::optional<std::string> stored =
        ReadBizdayKey(session, keyItem, tenantCode, branchNum, bizday);
    const long long value = stored ? ParseCounter(*stored) + step : step + 1;
    StoreBizdayKey(
        session, stored.has_value(), keyItem, tenantCode, branchNum, bizday, std::to_string(value));
}

// Gives the stored text unparsed; an empty result can mean no row, a NULL value or an empty stored
// text.
std::string TPKFBGenerator::GetBizdayKey(soci::session &session,
                                         const std::string &keyItem,
                                         const std::string &bizday,
                                         int branchNum,
                                         const std::string &tenantCode)
{
    return ReadBizdayKey(session, keyItem, tenantCode, branchNum, bizday).value_or("");
}

// The value is stored as it is, without a check that it is a number; text that ParseCounter
// refuses makes the next NextBizdayNo for that key raise.
void TPKFBGenerator::SetBizdayKey(soci::session &session,
                                  const std::string &tenantCode,
                                  const std::string &value,
                                  const std::string &keyItem,
                                  const std::string &bizday,
                                  int branchNum)
{
    const bool exists = ReadBizdayKey(session, keyItem, tenantCode, branchNum, bizday).has_value();
    StoreBizdayKey(session, exists, keyItem, tenantCode, branchNum, bizday, value);
}

namespace {

std::optional<std::string>
ReadBookKey(soci::session &session, const std::string &tenantCode, const std::string &keyItem)
{
    return ReadOneText(session,
                       "SELECT MAX(key_value) AS last_seq FROM key_generator_book WHERE system_book_code = "
                       ":system_book_code AND key_item = :key_item",
                       {KeyText("system_book_code", tenantCode), KeyText("key_item", keyItem)});
}

} // namespace

int TPKFBGenerator::GetBookKey(soci::session &session,
                               const std::string &tenantCode,
                               const std::string &keyItem)
{
    const std::optional<std::string> stored = ReadBookKey(session, tenantCode, keyItem);
    // ParseCounter raises on empty text, so this case is answered with 0 first; text of blanks
    // only still raises.
    if (!stored || stored->empty())
        return 0;
    return static_cast<int>(ParseCounter(*stored));
}

void TPKFBGenerator::SetBookKey(soci::session &session,
                                const std::string &tenantCode,
                                const std::string &value,
                                const std::string &keyItem)
{
    const std::vector<TSqlParam> params = {KeyText("system_book_code", tenantCode),
                                           KeyText("key_item", keyItem),
                                           KeyText("key_value", value)};
    // The key is read first to choose between update and insert; one parameter list serves both,
    // though their SQL names the parameters in different orders.
    if (ReadBookKey(session, tenantCode, keyItem)) {
        RunWrite(session,
                 "UPDATE key_generator_book SET key_value = :key_value WHERE system_book_code = "
                 ":system_book_code AND key_item = :key_item",
                 params);
    } else {
        RunWrite(session,
                 "INSERT INTO key_generator_book (system_book_code, key_item, key_value) "
                 "VALUES(:system_book_code, :key_item, :key_value)",
                 params);
    }
}

std::string TPKFBGenerator::MachineLetters()
{
    return MachineLetters(State().MachineSequence);
}

// 1 to 25 give "A" to "Y"; from 26 on two letters count in base 26, so 26 gives "AA", 27 "AB", 52
// "BA" and 701 "ZZ". From 702 a leading "Z" is added: 702 gives "ZBA". Zero or less gives no
// letters.
std::string TPKFBGenerator::MachineLetters(int x)
{
    if (x <= 0)
        return {};
    auto letter = [](int n) { return kLetters26[n - 1]; }; // n from 1 to 26
    const int q = x / 26;
    const int r = x % 26;
    if (x <= 25)
        return std::string(1, letter(x));
    if (q <= 26)
        return {letter(q), letter(r + 1)};
    return {'Z', letter(q % 26 + 1), letter(r + 1)};
}

std::string TPKFBGenerator::PadZero(std::string_view text, int width)
{
    std::string out(text);
    // The lengths are compared before the subtraction, so text as wide as `width` or wider is
    // returned whole and the unsigned difference cannot wrap.
    if (static_cast<int>(out.size()) < width)
        out.insert(0, static_cast<std::size_t>(width) - out.size(), '0');
    return out;
}

// Zeros go in front of the whole text, sign included: at width 3, 7 gives "007" and -7 gives
// "0-7".
std::string TPKFBGenerator::PadZero(long long value, int width)
{
    return PadZero(std::to_string(value), width);
}

} // namespace localdb
