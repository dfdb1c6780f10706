// card_deposit: every stored-value deposit posted at this till; card_change: every movement of
// a card's change wallet. Writing either never touches the card user row. The texts of
// card_deposit from deposit_fid to deposit_branch_name are trimmed when written, the later ones
// (machine, open id, client fid, seller, customer id, pay number, present number, channel
// transaction number, operator phone, gift JSON) written as they are; card_change trims every
// text. Reading trims every text. The other rules are those of CardTables.h.
#pragma once

#include "localdb/TableObject.h"
#include "model/cards.h"

#include <memory>
#include <string>

namespace localdb {

class ICardDepositDao
    : public ITableObject<model::TCardDeposit, model::TCardDepositArray, TKey<std::string>>
{
};

//! An empty DepositFid is numbered on Insert "A" + the day's card deposit document number of
//! the deposit's tenant, branch and business day, written back into the record. Update leaves
//! deposit_open_id as it is.
class TCardDepositFBDao final : public TTableObjectOf<ICardDepositDao, TCardDepositFBDao>
{
public:
    using Base = TTableObjectOf<ICardDepositDao, TCardDepositFBDao>;
    using Base::Base;

    static const TDaoTable &Table();

    //! "A" + the next card deposit document number of the tenant, branch and business day.
    static std::string NextDepositFid(soci::session &connection, const model::TCardDeposit &deposit);

protected:
    void BeforeWrite(model::TCardDeposit &deposit, TWriteOp op) override;
};

using CoCardDepositDao = TDaoFactory<ICardDepositDao, TCardDepositFBDao>;

class ICardChangeDao
    : public ITableObject<model::TCardChange, model::TCardChangeArray, TKey<std::string>>
{
};

//! A change is written with the number its caller put into CardChangeFid.
class TCardChangeFBDao final : public TTableObjectOf<ICardChangeDao, TCardChangeFBDao>
{
public:
    using Base = TTableObjectOf<ICardChangeDao, TCardChangeFBDao>;
    using Base::Base;

    static const TDaoTable &Table();
};

using CoCardChangeDao = TDaoFactory<ICardChangeDao, TCardChangeFBDao>;

} // namespace localdb
