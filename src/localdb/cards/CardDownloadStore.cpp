/*
 * Turns downloaded card data into bulk inserts, updates and deletes. Each public save hands a fill
 * function to StoreWhole; the function starts with BeginScript, then takes its writers and passes
 * the rows through them. Three of the saves first load the numbers already stored into a set, and
 * adding a number to that set tells a new row from a known one, which also settles repeats within
 * one download. Synchronize writes card users through the DAO's own table, while the other saves
 * use the table descriptions built here, which trim less or cover fewer columns. Those
 * descriptions are static, so they are built on first use and shared by later saves.
 */
#include "localdb/cards/CardDownloadStore.h"

#include "localdb/BulkStore.h"
#include "localdb/FieldList.h"
#include "localdb/cards/CardExceptionTables.h"
#include "localdb/cards/CardTables.h"
#include "localdb/cards/CardUserFBDao.h"
#include "model/state.h"
#include "paramdocs/cards/CardUserTransfer.h"
#include "platform/MachineIdentity.h"
#include "model/runtime/CloneOf.h"

#include <soci/soci.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace localdb {

using K = TParamKind;

namespace {

//! The card user table as the array save writes a new card user: every column, the customer
//! name without apostrophes and untrimmed.
const TDaoTable &CardUserInsertTable()
{
    // The column list is a copy, so the flags added here change only this save; the DAO's own
    // table keeps trimming the name.
    static const TDaoTable table = [] {
        std::vector<TColumnDef> columns = TCardUserFBDao::Table().Columns();
        for (TColumnDef &c : columns) {
            if (std::string_view(c.Column) == "card_user_cust_name")
                c.Flags |= col::NoTrimWrite | col::NoQuotes;
        }
        return TDaoTable("card_user", model::TCardUser::kClassInfo, std::move(columns));
    }();
    return table;
}

//! The fifteen columns the array save sets on a stored card user, in the order it sets them;
//! every other column keeps its stored value.
const TDaoTable &CardUserFlagTable()
{
    // The row is found by card_user_num, the only key column. Balances such as the total cash are
    // not listed, so a stored card user keeps them. NotDumped keeps the password out of the dump
    // file.
    static const TDaoTable table(
        "card_user",
        model::TCardUser::kClassInfo,
        {
            {"card_user_num", "CardUserNum", K::Integer, col::Key},
            {"card_user_cust_name", "CardUserCustName", K::String, col::NoTrimWrite | col::NoQuotes},
            {"card_user_date", "CardUserDate", K::Date},
            {"card_user_cust_sex", "CardUserCustSex", K::String},
            {"card_user_phone", "CardUserPhone", K::String},
            {"card_user_deadline", "CardUserDeadline", K::Date},
            {"card_user_password", "CardUserPassword", K::String, col::NotDumped},
            {"card_user_card_type", "CardUserCardType", K::Integer},
            {"card_user_tips", "CardUserTips", K::String},
            {"card_user_physical_num", "CardUserPhysicalNum", K::String},
            {"card_user_printed_num", "CardUserPrintedNum", K::String},
            {"card_user", "CardUserState", K::State},
            {"card_user_enroll_shop", "CardUserEnrollShop", K::Integer},
            {"card_user_locked", "CardUserLocked", K::Boolean},
            {"card_user_init_time", "CardUserInitTime", K::DateTime},
        });
    return table;
}

//! card_user_exception as the abnormal-card list writes it: the texts as they came.
const TDaoTable &CardExceptionDownloadTable()
{
    // State columns get the flag as well as plain strings, since a state also carries texts. Keys,
    // kinds and order stay those of the DAO's table.
    static const TDaoTable table = [] {
        std::vector<TColumnDef> columns = TCardUserExceptionFBDao::Table().Columns();
        for (TColumnDef &c : columns) {
            if (c.Kind == K::String || c.Kind == K::State)
                c.Flags |= col::NoTrimWrite;
        }
        return TDaoTable("card_user_exception", model::TCardUserException::kClassInfo,
                         std::move(columns));
    }();
    return table;
}

//! replace_card as the replacement download writes it: 24 columns (no pay number), the texts
//! as they came, the customer name without apostrophes.
const TDaoTable &ReplaceCardDownloadTable()
{
    // Built from the DAO's 25 columns; leaving out the pay number gives the 24. Columns are
    // recognised by their exact names, the spelling "repalce_card_cust_name" included, so renaming
    // one in the DAO's table would silently drop its special treatment here.
    static const TDaoTable table = [] {
        std::vector<TColumnDef> columns;
        for (TColumnDef c : TReplaceCardFBDao::Table().Columns()) {
            const std::string_view name = c.Column;
            if (name == "replace_card_pay_no")
                continue;
            if (c.Kind == K::String)
                c.Flags |= col::NoTrimWrite;
            if (name == "repalce_card_cust_name")
                c.Flags |= col::NoQuotes;
            columns.push_back(c);
        }
        // the shift columns in the order the download writes them
        auto num = std::find_if(columns.begin(), columns.end(), [](const TColumnDef &c) {
            return std::string_view(c.Column) == "shift_table_num";
        });
        auto day = std::find_if(columns.begin(), columns.end(), [](const TColumnDef &c) {
            return std::string_view(c.Column) == "shift_table_bizday";
        });
        // The DAO's table lists the business day 23rd and the shift number 24th; the swap makes
        // the number 23rd and the day 24th. The iterators stay valid because nothing is added to
        // the list after the two searches.
        if (num != columns.end() && day != columns.end())
            std::iter_swap(num, day);
        return TDaoTable("replace_card", model::TReplaceCard::kClassInfo, std::move(columns));
    }();
    return table;
}

// Maps a card user to its row in the abnormal-card list: the card user's tips become the exception
// message, and the level is set to 0.
std::unique_ptr<model::TCardUserException> ExceptionOf(const model::TCardUser &cardUser)
{
    auto row = std::make_unique<model::TCardUserException>();
    row->ExceptionCardPhysicalNum = cardUser.CardUserPhysicalNum;
    row->ExceptionCardPrintedNum = cardUser.CardUserPrintedNum;
    row->ExceptionCardUserNum = cardUser.CardUserNum;
    row->ExceptionMessage = cardUser.CardUserTips;
    row->ExceptionCardUserLocked = cardUser.CardUserLocked;
    // The state is optional. Without one the row's state is not touched; with one its code and
    // name are copied, so the row shares nothing with the card user.
    if (const model::TState *state = cardUser.PeekCardUserState()) {
        row->GetExceptionCardUserState()->Code = state->Code;
        row->GetExceptionCardUserState()->Name = state->Name;
    }
    row->ExceptionCardUserBookCode = cardUser.SystemBookCode;
    row->ExceptionCardUserLevel = 0;
    return row;
}

//! A save in one transaction; a database error goes on with the database's own message only,
//! since the driver's text lists the bound values, card passwords among them.
void StoreWhole(soci::session &session, const std::function<void(TBulkStore &)> &fill)
{
    // Only the driver's errors are replaced; other exceptions pass through unchanged. Callers
    // therefore have to catch EDatabaseError, not soci_error, for a failed statement.
    try {
        TBulkStore::Store(session, nullptr, fill);
    } catch (const soci::soci_error &e) {
        throw EDatabaseError(e.get_error_message());
    }
}

using model::CloneOf;

} // namespace

// The session is kept by reference and must outlive the store. An empty machine id stays empty
// here and is looked up at each Synchronize.
TCardDownloadStore::TCardDownloadStore(soci::session &session,
                                       std::shared_ptr<const core::IClock> clock,
                                       std::string machineId)
    : m_session(session)
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
    , m_machineId(std::move(machineId))
{}

std::unique_ptr<model::TObjectSyncLogArray>
TCardDownloadStore::Synchronize(const model::TSynchBasic &set)
{
    auto logs = std::make_unique<model::TObjectSyncLogArray>();
    // a text that does not read fails before anything is opened
    std::unique_ptr<model::TCardUserArray> cardUsers =
        paramdocs::TCardUserHelper::Deserialize(set.SynchBasicItemContent);
    const int count = cardUsers->Count();
    if (count == 0)
        return logs;
    // Starting from the first card user gives the tightest range: the numbers 12, 7 and 30 lead to
    // one lookup from 7 to 30. Stored numbers inside the range that the set does not name do no
    // harm.
    int least = cardUsers->GetItems(0)->CardUserNum;
    int greatest = least;
    for (int i = 1; i < count; ++i) {
        least = std::min(least, cardUsers->GetItems(i)->CardUserNum);
        greatest = std::max(greatest, cardUsers->GetItems(i)->CardUserNum);
    }
    // The log entries are collected while the rows are written. If the save fails, the exception
    // leaves the method and the entries are lost with it, so the caller gets no log of rows that
    // were rolled back.
    StoreWhole(m_session, [&](TBulkStore &store) {
        store.BeginScript(TBulkTexts{});
        TCardUserNumSet stored =
            TCardUserFBDao(store.Session(), "Firebird").FindNumsInRange(least, greatest);
        // Room for the case that every card user is new, so the set need not rehash while the loop
        // adds numbers.
        stored.reserve(stored.size() + static_cast<std::size_t>(count));
        TDaoTable::TWriter &inserts = store.Writer(TCardUserFBDao::Table());
        TDaoTable::TWriter &updates = store.UpdateWriter(TCardUserFBDao::Table());
        // Time and machine id are taken once, so the entries of one save agree in both.
        const core::TDateTime now = m_clock->Now();
        const std::string machineId = m_machineId.empty() ? platform::MachineId() : m_machineId;
        for (int i = 0; i < count; ++i) {
            const model::TCardUser &cardUser = *cardUsers->GetItems(i);
            // a card user named twice is updated the second time
            if (stored.insert(cardUser.CardUserNum).second)
                store.Insert(inserts, cardUser);
            else
                store.Update(updates, cardUser);
            // A card user named twice gets two entries. The entry refers to it by its uuid, not by
            // its number.
            auto log = std::make_unique<model::TObjectSyncLog>();
            log->SystemBookCode = set.SystemBookCode;
            log->BranchNum = set.BranchNum;
            log->SyncLogItem = machineId;
            log->SyncLogObjectId = cardUser.CardUserUuid;
            log->SyncLogTime = now;
            logs->Add(std::move(log));
            if (store.BatchLines() >= TBulkStore::kBatchLines)
                store.EndBatch(); // nothing is dumped of this save: keep no lines for it
        }
    });
    return logs;
}

void TCardDownloadStore::UpdateFlagList(const model::TCardUserArray &cardUsers)
{
    const int count = cardUsers.Count();
    if (count == 0)
        return;
    // The lower bound starts at 0, so the lookup reaches from 0, or from a smaller negative
    // number, up to the greatest: 12 and 7 give 0 to 12. The wider set changes nothing in the
    // choice between insert and update.
    int least = 0;
    int greatest = cardUsers.GetItems(0)->CardUserNum;
    for (int i = 0; i < count; ++i) {
        least = std::min(least, cardUsers.GetItems(i)->CardUserNum);
        greatest = std::max(greatest, cardUsers.GetItems(i)->CardUserNum);
    }
    StoreWhole(m_session, [&](TBulkStore &store) {
        store.BeginScript(TBulkTexts{{}, {}, {}, {}, kCardUserDumpFile});
        TCardUserNumSet stored =
            TCardUserFBDao(store.Session(), "Firebird").FindNumsInRange(least, greatest);
        TDaoTable::TWriter &inserts = store.Writer(CardUserInsertTable());
        TDaoTable::TWriter &updates = store.UpdateWriter(CardUserFlagTable());
        for (int i = 0; i < count; ++i) {
            const model::TCardUser &cardUser = *cardUsers.GetItems(i);
            // As in Synchronize, a number repeated in the array is inserted first and then
            // updated, but that update reaches only the columns of the flag table.
            if (stored.insert(cardUser.CardUserNum).second) {
                // The caller's array is const, so the amounts are brought to two decimals on a
                // copy, which the store then takes over. The update below needs no copy, because
                // it writes neither amount.
                auto row = CloneOf(cardUser);
                row->CardUserTotalCash = cards::TwoDecimals(row->CardUserTotalCash);
                row->CardUserTotalInvoice = cards::TwoDecimals(row->CardUserTotalInvoice);
                store.Insert(inserts, std::move(row));
            } else {
                store.Update(updates, cardUser);
            }
        }
    });
}

void TCardDownloadStore::SynchronizeArray(const model::TCardUserArray &cardUsers)
{
    StoreWhole(m_session, [&](TBulkStore &store) {
        store.BeginScript(TBulkTexts{{}, {}, {}, {}, kCardExceptionDumpFile});
        const TDaoTable &table = CardExceptionDownloadTable();
        // The condition holds for every row, so the old list goes before the new one is written.
        // Both happen in the same transaction: a failed insert brings the old list back, and an
        // empty array leaves the table empty.
        store.Delete(store.Deleter(table, "1 = 1", {}), {});
        TDaoTable::TWriter &inserts = store.Writer(table);
        for (int i = 0; i < cardUsers.Count(); ++i)
            store.Insert(inserts, ExceptionOf(*cardUsers.GetItems(i)));
    });
}

void TCardDownloadStore::ImportReplaceCard(const model::TReplaceCardArray &replacements)
{
    if (replacements.Count() == 0)
        return;
    // Read before the transaction, so a download that brings nothing new ends without opening one.
    TReplaceCardFidSet known = TReplaceCardFBDao(m_session, "Firebird").FindAllFids();
    // Pointers into the caller's array, valid because the array is neither changed nor freed
    // during the call. With A stored and A, B, B given, only the first B is kept; a stored
    // replacement is never updated.
    std::vector<const model::TReplaceCard *> fresh;
    for (int i = 0; i < replacements.Count(); ++i) {
        const model::TReplaceCard &replacement = *replacements.GetItems(i);
        // a number given twice is written once
        if (known.insert(replacement.ReplaceCardFid).second)
            fresh.push_back(&replacement);
    }
    if (fresh.empty())
        return;
    StoreWhole(m_session, [&](TBulkStore &store) {
        store.BeginScript(TBulkTexts{{}, {}, {}, {}, kReplaceCardDumpFile});
        TDaoTable::TWriter &inserts = store.Writer(ReplaceCardDownloadTable());
        for (const model::TReplaceCard *replacement : fresh) {
            // Rounded on a copy for the same reason as the card user's amounts, and then handed
            // over to the store.
            auto row = CloneOf(*replacement);
            row->ReplaceCardMoney = cards::TwoDecimals(row->ReplaceCardMoney);
            store.Insert(inserts, std::move(row));
        }
    });
}

} // namespace localdb
