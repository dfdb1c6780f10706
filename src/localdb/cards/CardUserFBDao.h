// card_user: the card users this till knows, filled by the card downloads and by the cards
// issued here, read by number, printed number, phone or name. The binding rules are those of
// CardTables.h; the search arguments of the finders are bound as the caller gives them (not
// trimmed), so a printed number with a trailing blank finds nothing.
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/cards.h"

#include <memory>
#include <string>
#include <unordered_set>

namespace localdb {

//! The card user numbers stored in a range, as a membership test.
using TCardUserNumSet = std::unordered_set<int>;

class ICardUserDao : public ITableObject<model::TCardUser, model::TCardUserArray, TKey<int>>
{
public:
    //! The card users of the book.
    virtual int CountByBook(const std::string &bookCode) = 0;
    //! Exact match of the printed number.
    virtual std::unique_ptr<model::TCardUserArray> FindByPrintedNum(const std::string &bookCode,
                                                                    const std::string &printedNum) = 0;
    //! The stored numbers from first to last (both included); empty when first > last.
    virtual TCardUserNumSet FindNumsInRange(int firstNum, int lastNum) = 0;
    //! exact: the name as it is; otherwise every card user whose name contains it (an empty
    //! name: every card user of the book).
    virtual std::unique_ptr<model::TCardUserArray>
    FindByName(const std::string &bookCode, const std::string &name, bool exact) = 0;
    //! The latest card_user_last_edit_time of the book (of one enroll shop unless it is 0);
    //! 0 when there is none.
    virtual core::TDateTime FindMaxLastEditTime(const std::string &bookCode, int enrollShop) = 0;
    //! Exact match of the phone.
    virtual std::unique_ptr<model::TCardUserArray> FindByPhone(const std::string &bookCode,
                                                               const std::string &phone) = 0;
};

class TCardUserFBDao final : public TTableObjectOf<ICardUserDao, TCardUserFBDao>
{
public:
    using Base = TTableObjectOf<ICardUserDao, TCardUserFBDao>;
    using Base::Base;

    //! The 37 columns in the order they are written.
    static const TDaoTable &Table();

    int CountByBook(const std::string &bookCode) override;
    std::unique_ptr<model::TCardUserArray> FindByPrintedNum(const std::string &bookCode,
                                                            const std::string &printedNum) override;
    TCardUserNumSet FindNumsInRange(int firstNum, int lastNum) override;
    std::unique_ptr<model::TCardUserArray>
    FindByName(const std::string &bookCode, const std::string &name, bool exact) override;
    core::TDateTime FindMaxLastEditTime(const std::string &bookCode, int enrollShop) override;
    std::unique_ptr<model::TCardUserArray> FindByPhone(const std::string &bookCode,
                                                       const std::string &phone) override;
};

using CoCardUserDao = TDaoFactory<ICardUserDao, TCardUserFBDao>;

} // namespace localdb
