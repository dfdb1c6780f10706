// The card user download of 100,000 card users into a table that holds 50,000 of them (half
// updates, half inserts, one transaction), through the local card download store, against raw
// prepared SOCI statements doing the same updates and inserts from the same records (goal:
// within 1.5x); the read of the transfer text is measured apart. And the stored-number test
// of the save against a bare std::unordered_set<int>::find over the same 100,000 numbers
// (goal: within 3x).
#include "BenchDatabase.h"
#include "core/TDateTime.h"
#include "localdb/LocalService.h"
#include "localdb/cards/CardDownloadStore.h"
#include "localdb/cards/CardUserFBDao.h"
#include "localdb/upgrade/SchemaUpgrade.h"
#include "model/cards.h"
#include "model/state.h"
#include "model/sync.h"
#include "paramdocs/cards/CardUserTransfer.h"

#include <soci/soci.h>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kCardUsers = 100000;
constexpr int kStored = 50000;

std::string TransferText()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"GBK\"?><CARD_USERS>";
    text.reserve(static_cast<std::size_t>(kCardUsers) * 1100);
    for (int num = 1; num <= kCardUsers; ++num) {
        const std::string n = std::to_string(num);
        text += "<CARD_USER><CARD_USER_NUM> " + n + " </CARD_USER_NUM>"
                "<SYSTEM_BOOK_CODE>1001</SYSTEM_BOOK_CODE>"
                "<CARD_USER_CUST_NAME>会员" + n + "</CARD_USER_CUST_NAME>"
                "<CARD_USER_BIRTH>19900102T00:00:00</CARD_USER_BIRTH>"
                "<CARD_USER_CUST_SEX>男</CARD_USER_CUST_SEX><CARD_USER_ID_CARD_TYPE>身份证</CARD_USER_ID_CARD_TYPE>"
                "<CARD_USER_ID_CARD_NUM>33010219900102" + n + "</CARD_USER_ID_CARD_NUM>"
                "<CARD_USER_PHONE>138" + n + "</CARD_USER_PHONE>"
                "<CARD_USER_ADDRESS>解放路" + n + "号</CARD_USER_ADDRESS>"
                "<CARD_USER_EMAIL>m" + n + "@example.com</CARD_USER_EMAIL>"
                "<CARD_USER_DATE>20200101T00:00:00</CARD_USER_DATE>"
                "<CARD_USER_DEADLINE>20301231T00:00:00</CARD_USER_DEADLINE>"
                "<CARD_USER_PASSWORD>e10adc3949ba59abbe56e057f20f883e</CARD_USER_PASSWORD>"
                "<CARD_USER_CARD_TYPE> 2 </CARD_USER_CARD_TYPE><CARD_USER_STORAGE>电子卡</CARD_USER_STORAGE>"
                "<CARD_USER_MEMO></CARD_USER_MEMO><CARD_USER_TIPS></CARD_USER_TIPS><CARD_USER_FIRM></CARD_USER_FIRM>"
                "<CARD_USER_PHYSICAL_NUM>PH" + n + "</CARD_USER_PHYSICAL_NUM>"
                "<CARD_USER_PRINTED_NUM>P" + n + "</CARD_USER_PRINTED_NUM>"
                "<CARD_USER_STATE_CODE>2</CARD_USER_STATE_CODE><CARD_USER_STATE_NAME>启用</CARD_USER_STATE_NAME>"
                "<CARD_USER_ENROLL_SHOP>7</CARD_USER_ENROLL_SHOP>"
                "<CARD_USER_INIT_TIME>20200101T08:00:00</CARD_USER_INIT_TIME>"
                "<CARD_USER_DEPOSIT_COUNT>3</CARD_USER_DEPOSIT_COUNT><CARD_USER_CONSUME_COUNT>9</CARD_USER_CONSUME_COUNT>"
                "<CARD_USER_INVOICE_COUNT>0</CARD_USER_INVOICE_COUNT><CARD_USER_BALANCE_COUNT>1</CARD_USER_BALANCE_COUNT>"
                "<CARD_USER_TOTAL_CASH>1200.5</CARD_USER_TOTAL_CASH><CARD_USER_TOTAL_INVOICE>0</CARD_USER_TOTAL_INVOICE>"
                "<CARD_USER_REF_NUM></CARD_USER_REF_NUM><CARD_USER_REF_TYPE></CARD_USER_REF_TYPE>"
                "<CARD_USER_LOCKED>0</CARD_USER_LOCKED><CARD_USER_OPERATOR>管理员</CARD_USER_OPERATOR>"
                "<CARD_USER_FLAG>0</CARD_USER_FLAG>"
                "<CARD_USER_LAST_EDIT_TIME>20240301T08:00:00</CARD_USER_LAST_EDIT_TIME>"
                "<CARD_USER_UUID>6f1c2a0e-" + n + "</CARD_USER_UUID></CARD_USER>";
    }
    return text + "</CARD_USERS>";
}

const model::TSynchBasic &Download()
{
    static const std::unique_ptr<model::TSynchBasic> set = [] {
        auto s = std::make_unique<model::TSynchBasic>();
        s->SystemBookCode = "1001";
        s->BranchNum = 7;
        s->SynchBasicItemName = "CARD_USER";
        s->SynchBasicItemContent = TransferText();
        return s;
    }();
    return *set;
}

const model::TCardUserArray &CardUsers()
{
    static const auto users = paramdocs::TCardUserHelper::Deserialize(Download().SynchBasicItemContent);
    return *users;
}

class CardDatabase : public benchsupport::TBenchDatabase
{
public:
    CardDatabase()
        : TBenchDatabase("till-bench-cards")
    {
        localdb::TUpgradeSettings upgrade;
        upgrade.TenantCode = "1001";
        localdb::UpgradeSchema1(*pool, upgrade);
    }

    //! The table back to its first 50,000 card users.
    void Reset()
    {
        soci::session &session = pool->GetConnection();
        localdb::WithTransaction(session, [&] {
            session << "DELETE FROM card_user WHERE card_user_num > " << kStored;
        });
        if (!m_seeded) {
            localdb::WithTransaction(session, [&] {
                localdb::TCardUserFBDao dao(session, "Firebird");
                for (int i = 0; i < kStored; ++i) {
                    auto user = CardUsers().GetItems(i)->Clone();
                    dao.Insert(static_cast<model::TCardUser &>(*user));
                }
            });
            m_seeded = true;
        }
    }

private:
    bool m_seeded = false;
};

CardDatabase &Database()
{
    static CardDatabase db;
    return db;
}

void BM_CardTransferRead(benchmark::State &state)
{
    const std::string &text = Download().SynchBasicItemContent;
    for (auto _ : state)
        benchmark::DoNotOptimize(paramdocs::TCardUserHelper::Deserialize(text));
}
BENCHMARK(BM_CardTransferRead)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_CardSynchronize(benchmark::State &state)
{
    CardDatabase &db = Database();
    localdb::TCardDownloadStore store(db.pool->GetConnection(), nullptr, "00-0C-29-AB-CD-EF");
    const model::TSynchBasic &set = Download();
    for (auto _ : state) {
        state.PauseTiming();
        db.Reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.Synchronize(set));
    }
}
BENCHMARK(BM_CardSynchronize)->Unit(benchmark::kMillisecond)->MinTime(5);

std::tm Tm(core::TDateTime value, bool dateOnly)
{
    const core::DateTimeParts p = core::DecodeDateTime(value);
    std::tm t{};
    t.tm_year = p.year - 1900;
    t.tm_mon = p.month - 1;
    t.tm_mday = p.day;
    if (!dateOnly) {
        t.tm_hour = p.hour;
        t.tm_min = p.minute;
        t.tm_sec = p.second;
    }
    return t;
}

//! The plain variables of one card user row.
struct TPlainCardUser
{
    int num = 0, cardType = 0, stateCode = 0, enroll = 0, deposits = 0, consumes = 0,
        invoices = 0, balances = 0, locked = 0, flag = 0;
    double cash = 0, invoice = 0;
    std::string book, name, sex, idType, idNum, phone, address, email, password, storage, memo,
        tips, firm, physical, printed, stateName, refNum, refType, op, uuid;
    std::tm birth{}, date{}, deadline{}, init{}, edit{};

    void From(const model::TCardUser &c)
    {
        num = c.CardUserNum;
        book = c.SystemBookCode;
        name = c.CardUserCustName;
        birth = Tm(c.CardUserBirth, true);
        sex = c.CardUserCustSex;
        idType = c.CardUserIdCardType;
        idNum = c.CardUserIdCardNum;
        phone = c.CardUserPhone;
        address = c.CardUserAddress;
        email = c.CardUserEmail;
        date = Tm(c.CardUserDate, true);
        deadline = Tm(c.CardUserDeadline, true);
        password = c.CardUserPassword;
        cardType = c.CardUserCardType;
        storage = c.CardUserStorage;
        memo = c.CardUserMemo;
        tips = c.CardUserTips;
        firm = c.CardUserFirm;
        physical = c.CardUserPhysicalNum;
        printed = c.CardUserPrintedNum;
        const model::TState *state = c.PeekCardUserState();
        stateCode = state ? state->Code : 0;
        stateName = state ? state->Name : std::string();
        enroll = c.CardUserEnrollShop;
        init = Tm(c.CardUserInitTime, false);
        deposits = c.CardUserDepositCount;
        consumes = c.CardUserConsumeCount;
        invoices = c.CardUserInvoiceCount;
        balances = c.CardUserBalanceCount;
        cash = c.CardUserTotalCash;
        invoice = c.CardUserTotalInvoice;
        refNum = c.CardUserRefNum;
        refType = c.CardUserRefType;
        locked = c.CardUserLocked ? -1 : 0;
        op = c.CardUserOperator;
        flag = c.CardUserFlag ? -1 : 0;
        edit = Tm(c.CardUserLastEditTime, false);
        uuid = c.CardUserUuid;
    }
};

//! The non-key columns in table order, then the key; binds them in the same order.
template <class Into>
void UseColumns(Into &st, TPlainCardUser &r)
{
    st, soci::use(r.book), soci::use(r.name), soci::use(r.birth), soci::use(r.sex),
        soci::use(r.idType), soci::use(r.idNum), soci::use(r.phone), soci::use(r.address),
        soci::use(r.email), soci::use(r.date), soci::use(r.deadline), soci::use(r.password),
        soci::use(r.cardType), soci::use(r.storage), soci::use(r.memo), soci::use(r.tips),
        soci::use(r.firm), soci::use(r.physical), soci::use(r.printed), soci::use(r.stateCode),
        soci::use(r.stateName), soci::use(r.enroll), soci::use(r.init), soci::use(r.deposits),
        soci::use(r.consumes), soci::use(r.invoices), soci::use(r.balances), soci::use(r.cash),
        soci::use(r.invoice), soci::use(r.refNum), soci::use(r.refType), soci::use(r.locked),
        soci::use(r.op), soci::use(r.flag), soci::use(r.edit), soci::use(r.uuid),
        soci::use(r.num);
}

const char *const kColumns[] = {
    "system_book_code", "card_user_cust_name", "card_user_birth", "card_user_cust_sex",
    "card_user_id_card_type", "card_user_id_card_num", "card_user_phone", "card_user_address",
    "card_user_email", "card_user_date", "card_user_deadline", "card_user_password",
    "card_user_card_type", "card_user_storage", "card_user_memo", "card_user_tips",
    "card_user_firm", "card_user_physical_num", "card_user_printed_num", "card_user_state_code",
    "card_user_state_name", "card_user_enroll_shop", "card_user_init_time",
    "card_user_deposit_count", "card_user_consume_count", "card_user_invoice_count",
    "card_user_balance_count", "card_user_total_cash", "card_user_total_invoice",
    "card_user_ref_num", "card_user_ref_type", "card_user_locked", "card_user_operator",
    "card_user_flag", "card_user_last_edit_time", "card_user_uuid"};

void BM_RawSociCardUsers(benchmark::State &state)
{
    CardDatabase &db = Database();
    soci::session &session = db.pool->GetConnection();
    std::string insertSql = "INSERT INTO card_user (", values = ") VALUES (", updateSql =
                                                                                "UPDATE card_user SET ";
    for (std::size_t i = 0; i < std::size(kColumns); ++i) {
        insertSql += std::string(i ? ", " : "") + kColumns[i];
        values += std::string(i ? ", :" : ":") + kColumns[i];
        updateSql += std::string(i ? ", " : "") + kColumns[i] + " = :" + kColumns[i];
    }
    insertSql += ", card_user_num" + values + ", :card_user_num)";
    updateSql += " WHERE card_user_num = :card_user_num";
    const model::TCardUserArray &users = CardUsers();
    for (auto _ : state) {
        state.PauseTiming();
        db.Reset();
        state.ResumeTiming();
        localdb::WithTransaction(session, [&] {
            std::unordered_set<int> stored;
            int num = 0;
            soci::statement select = (session.prepare << "SELECT card_user_num FROM card_user WHERE "
                                                         "card_user_num >= 1 AND card_user_num <= "
                                                      << kCardUsers,
                                      soci::into(num));
            if (select.execute(true)) {
                do
                    stored.insert(num);
                while (select.fetch());
            }
            TPlainCardUser row;
            soci::details::prepare_temp_type insertPrep = session.prepare << insertSql;
            UseColumns(insertPrep, row);
            soci::statement insert = insertPrep;
            soci::details::prepare_temp_type updatePrep = session.prepare << updateSql;
            UseColumns(updatePrep, row);
            soci::statement update = updatePrep;
            for (int i = 0; i < users.Count(); ++i) {
                const model::TCardUser &user = *users.GetItems(i);
                row.From(user);
                if (stored.insert(user.CardUserNum).second)
                    insert.execute(true);
                else
                    update.execute(true);
            }
        });
    }
}
BENCHMARK(BM_RawSociCardUsers)->Unit(benchmark::kMillisecond)->MinTime(5);

//! The numbers a download asks about, in download order (half of them stored).
std::vector<int> AskedNumbers()
{
    std::vector<int> nums(kCardUsers);
    for (int i = 0; i < kCardUsers; ++i)
        nums[i] = i + 1;
    std::shuffle(nums.begin(), nums.end(), std::mt19937(41));
    return nums;
}

void BM_StoredNumberTestOfTheSave(benchmark::State &state)
{
    CardDatabase &db = Database();
    db.Reset();
    const localdb::TCardUserNumSet stored =
        localdb::TCardUserFBDao(db.pool->GetConnection(), "Firebird").FindNumsInRange(1, kCardUsers);
    const std::vector<int> asked = AskedNumbers();
    for (auto _ : state) {
        state.PauseTiming();
        localdb::TCardUserNumSet known = stored;
        state.ResumeTiming();
        // the save adds each number it writes, so that a number given twice is updated
        known.reserve(known.size() + asked.size());
        int inserts = 0;
        for (int num : asked)
            inserts += known.insert(num).second ? 1 : 0;
        benchmark::DoNotOptimize(inserts);
    }
}
BENCHMARK(BM_StoredNumberTestOfTheSave)->Unit(benchmark::kMicrosecond);

void BM_StoredNumberFindOfTheSave(benchmark::State &state)
{
    CardDatabase &db = Database();
    db.Reset();
    const localdb::TCardUserNumSet stored =
        localdb::TCardUserFBDao(db.pool->GetConnection(), "Firebird").FindNumsInRange(1, kCardUsers);
    const std::vector<int> asked = AskedNumbers();
    for (auto _ : state) {
        int found = 0;
        for (int num : asked)
            found += stored.find(num) != stored.end() ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_StoredNumberFindOfTheSave)->Unit(benchmark::kMicrosecond);

void BM_BareUnorderedSetFind(benchmark::State &state)
{
    std::unordered_set<int> stored;
    for (int num = 1; num <= kStored; ++num)
        stored.insert(num);
    const std::vector<int> asked = AskedNumbers();
    for (auto _ : state) {
        int found = 0;
        for (int num : asked)
            found += stored.find(num) != stored.end() ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BareUnorderedSetFind)->Unit(benchmark::kMicrosecond);

void BM_StoredNumbersQuery(benchmark::State &state)
{
    CardDatabase &db = Database();
    db.Reset();
    localdb::TCardUserFBDao dao(db.pool->GetConnection(), "Firebird");
    for (auto _ : state)
        benchmark::DoNotOptimize(dao.FindNumsInRange(1, kCardUsers));
}
BENCHMARK(BM_StoredNumbersQuery)->Unit(benchmark::kMillisecond);

} // namespace
