// What has happened to single member cards: card_user_exception (the cards to be treated as
// abnormal when presented, keyed by physical number, printed number and card user number),
// replace_card (replacements: a card user gets a new card; never changed once stored) and
// relat_card (renewals of a card's deadline). The binding rules are those of CardTables.h.
#pragma once

#include "core/TDateTime.h"
#include "localdb/TableObject.h"
#include "model/cards.h"

#include <memory>
#include <string>
#include <unordered_set>

namespace localdb {

class ICardUserExceptionDao
    : public ITableObject<model::TCardUserException,
                          model::TCardUserExceptionArray,
                          TKey<std::string, std::string, int>>
{
public:
    //! Every row of the card user, whatever its card numbers.
    virtual void DeleteByCardUserNum(int cardUserNum) = 0;
};

//! Read, Exists and Delete take (physical number, printed number, card user number).
class TCardUserExceptionFBDao final
    : public TTableObjectOf<ICardUserExceptionDao, TCardUserExceptionFBDao>
{
public:
    using Base = TTableObjectOf<ICardUserExceptionDao, TCardUserExceptionFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    void DeleteByCardUserNum(int cardUserNum) override;
};

using CoCardUserExceptionDao = TDaoFactory<ICardUserExceptionDao, TCardUserExceptionFBDao>;

//! The stored replacement numbers, as a membership test.
using TReplaceCardFidSet = std::unordered_set<std::string>;

//! replace_card has no update: a stored replacement is never changed.
class IReplaceCardDao
{
public:
    virtual ~IReplaceCardDao() = default;

    virtual std::unique_ptr<model::TReplaceCard> Read(const std::string &replaceCardFid) = 0;
    //! Insert unless a row has the number; a stored row is left as it is.
    virtual void SaveIfAbsent(model::TReplaceCard &replaceCard) = 0;
    virtual model::TReplaceCard &Insert(model::TReplaceCard &replaceCard) = 0;
    virtual void Delete(const model::TReplaceCard &replaceCard) = 0;
    virtual void Refresh(std::unique_ptr<model::TReplaceCard> &replaceCard) = 0;
    virtual std::unique_ptr<model::TReplaceCardArray> FindAll() = 0;
    virtual bool Exists(const std::string &replaceCardFid) = 0;
    //! The newest replacement of the card user (latest operate time), or null.
    virtual std::unique_ptr<model::TReplaceCard> FindLastByCustNum(int cardUserNum) = 0;
    virtual std::unique_ptr<model::TReplaceCardArray>
    FindByShiftTable(const std::string &bookCode, int branchNum, const std::string &bizday,
                     int shiftTableNum) = 0;
    //! Every stored replacement number.
    virtual TReplaceCardFidSet FindAllFids() = 0;
    //! The latest operate time of the book's replacements; 0 when it has none.
    virtual core::TDateTime FindMaxOperateTime(const std::string &bookCode) = 0;
};

class TReplaceCardFBDao final : public IReplaceCardDao
{
public:
    TReplaceCardFBDao(soci::session &connection, std::string dbType);

    //! The 25 columns in the order Insert writes them ("repalce" spellings of the schema).
    static const TDaoTable &Table();

    std::unique_ptr<model::TReplaceCard> Read(const std::string &replaceCardFid) override;
    void SaveIfAbsent(model::TReplaceCard &replaceCard) override;
    model::TReplaceCard &Insert(model::TReplaceCard &replaceCard) override;
    void Delete(const model::TReplaceCard &replaceCard) override;
    void Refresh(std::unique_ptr<model::TReplaceCard> &replaceCard) override;
    std::unique_ptr<model::TReplaceCardArray> FindAll() override;
    bool Exists(const std::string &replaceCardFid) override;
    std::unique_ptr<model::TReplaceCard> FindLastByCustNum(int cardUserNum) override;
    std::unique_ptr<model::TReplaceCardArray> FindByShiftTable(const std::string &bookCode,
                                                               int branchNum,
                                                               const std::string &bizday,
                                                               int shiftTableNum) override;
    TReplaceCardFidSet FindAllFids() override;
    core::TDateTime FindMaxOperateTime(const std::string &bookCode) override;

    soci::session &Connection() const { return m_connection; }
    const std::string &DBType() const { return m_dbType; }

private:
    soci::session &m_connection;
    std::string m_dbType;
};

using CoReplaceCardDao = TDaoFactory<IReplaceCardDao, TReplaceCardFBDao>;

class IRelatCardDao
    : public ITableObject<model::TRelatCard, model::TRelatCardArray, TKey<std::string>>
{
public:
    //! The renewals of one shift (the business day trimmed).
    virtual std::unique_ptr<model::TRelatCardArray>
    FindByShiftTable(const std::string &bookCode, int branchNum, const std::string &bizday,
                     int shiftTableNum) = 0;
};

class TRelatCardFBDao final : public TTableObjectOf<IRelatCardDao, TRelatCardFBDao>
{
public:
    using Base = TTableObjectOf<IRelatCardDao, TRelatCardFBDao>;
    using Base::Base;

    //! The 24 columns in the order Insert writes them.
    static const TDaoTable &Table();

    std::unique_ptr<model::TRelatCardArray> FindByShiftTable(const std::string &bookCode,
                                                             int branchNum,
                                                             const std::string &bizday,
                                                             int shiftTableNum) override;
};

using CoRelatCardDao = TDaoFactory<IRelatCardDao, TRelatCardFBDao>;

} // namespace localdb
