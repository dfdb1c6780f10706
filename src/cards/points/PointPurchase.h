// The purchase page of the point exchange screen ("积分换购"): today's activity goods that cost
// points and money as tiles, the checks of the card and the member's points when a tile is
// touched, the point record of the purchase, and the purchase dialog that takes the money,
// records it as other income and books the points.
//
// Money taken is never taken twice: once paid, the purchase keeps its point record, its
// other-income record and the pay number in the model and in the card journal; a save that
// fails afterwards leaves the dialog open, and its next OK retries only the saves still open,
// asking the servers first whether the record went through. A closed dialog's entry is
// completed by the journal's resolver.
#pragma once

#include "services/jsonrpc/PeerOutcome.h"
#include "cards/common/OnlineFeePayment.h"
#include "cards/detail/UnConsumePointRun.h"
#include "cards/points/PointExchangeAction.h"
#include "params/members/CardOpResolvers.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cards {

class ICardDrawer;

//! The journal kind of a point purchase.
inline constexpr const char *kPointPurchaseJournal = "pointPurchase";
//! The other-income kind the money is recorded under, and the dialog's caption.
inline constexpr const char *kPointPurchaseKind = "积分换购";
inline constexpr const char *kPointPurchaseSoldOut = "【已兑完】";

//! The text in lines of at most `bytes` GBK bytes each, never splitting a character, at most
//! `maxLines` lines (the rest is left out).
std::vector<std::string> PointTileLines(const std::string &text, int bytes, int maxLines);

//! One tile of the purchase page.
struct PointPurchaseTile
{
    std::shared_ptr<const model::TPointOrderDetail> Detail;
    //! "%.2f*%s" for more than one piece a unit, else the item name.
    std::string Name;
    bool SoldOut = false;
    //! The points (truncated, "0"), "/", the money ("#,##0.00").
    std::string Bottom;
    //! The lines drawn above the bottom line; with `FirstRed` the first is the sold-out mark.
    std::vector<std::string> Lines;
    bool FirstRed = false;
};

//! The query entries of the limited purchase goods of today's activities.
std::vector<TPointDetailItem> PurchaseGoodsQuery(const model::TPointOrderArray *activities, core::TDateTime today);

//! What the page asks of the till besides the exchange's ports.
struct PointPurchasePorts
{
    //! The card type's cards expire (the member's level deadline then counts).
    std::function<bool(int cardType)> CardTypeWithDeadline;
    //! The till's card user of the typed card (local exception lists); none: unknown.
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum, const std::string &printedNum,
                                                    const std::string &physicalNum)>
        LoadCardUser;
    std::function<bool(int issueBranch, int cardType)> UsableInBranch;
    //! The purchase dialog over the prepared record: true when the purchase was made.
    std::function<bool(model::TConsumePoint &record, const model::TPointOrderDetail &goods, double available)>
        ShowPointInOutForm;
};

//! The page's tiles and the purchase of a tile.
class PointPurchasePage
{
public:
    static constexpr int kColumns = 7;
    static constexpr int kCellWidth = 85;
    static constexpr int kCellHeight = 75;

    PointPurchasePage(PointExchangeCard &card, const PointExchangeTill &till, const PointExchangePorts &exchange,
                      PointPurchasePorts ports);

    //! Fills the tiles from today's activity goods with a money part; `taken` the pieces the
    //! server counts as exchanged of the limited ones.
    void Fill(const PointGoodsSources &sources, const std::vector<TPointDetailItem> &taken);
    const std::vector<PointPurchaseTile> &Tiles() const { return m_tiles; }
    int Rows() const;
    int Columns() const;

    //! The purchase of a tile (its click): true when it was made and its voucher printed (the
    //! screen closes with OK).
    bool Purchase(int tile);
    bool Busy() const { return m_busy; }

private:
    bool CheckCard();
    std::unique_ptr<model::TConsumePoint> NewRecord(const model::TPointOrderDetail &goods) const;
    double GradeRate(const model::TPointOrderDetail &goods) const;

    PointExchangeCard &m_card;
    const PointExchangeTill &m_till;
    const PointExchangePorts &m_exchange;
    PointPurchasePorts m_ports;
    std::vector<PointPurchaseTile> m_tiles;
    bool m_busy = false;
};

// --- the purchase dialog ------------------------------------------------------------------

//! What the dialog needs besides the exchange's ports (its prompt, clock, journal, items,
//! stock, limits and POS cache).
struct PointPurchaseDialogPorts
{
    //! The payment types in their order, an online one as "线上结算" (the dialog puts the empty
    //! first item before them).
    std::vector<std::string> PaymentTypes;
    //! The next "OTHER_INOUT" bill number.
    std::function<std::string()> NextBillNo;
    std::function<int(const std::string &paymentType)> AccountBankNum;
    std::string MachineId;
    //! Null: the drawer is not opened.
    ICardDrawer *Drawer = nullptr;
    //! The online payment's channel and wait; no channel refuses "线上结算".
    TOnlineFeeParts Online;
    std::function<std::unique_ptr<model::TPosOrder>(const model::TOtherInout &income, const std::string &payCode,
                                                    const std::string &variant)>
        BuildPayOrder;
    std::function<void(const std::string &memo, const std::string &orderNo, double money)> WritePayAdjustLog;
    std::function<void()> RefreshCustomerScreen;
    //! The business server's and the member centre's saves with their read-backs.
    UnConsumePointCentre Centre;
};

class PointPurchaseModel
{
public:
    PointPurchaseModel(model::TConsumePoint &record, const model::TPointOrderDetail &goods, double available,
                       const PointExchangeTill &till, const PointExchangePorts &exchange,
                       PointPurchaseDialogPorts ports);
    ~PointPurchaseModel();
    PointPurchaseModel(const PointPurchaseModel &) = delete;
    PointPurchaseModel &operator=(const PointPurchaseModel &) = delete;

    core::IPrompt &Prompt() const { return *m_exchange.Prompt; }
    const std::string &ItemName() const { return m_record.ConsumePointItemName; }
    int Units() const { return m_units; }
    //! Units change: points = truncated points a unit × units, money = units × money a unit.
    void SetUnits(int units);
    double Points() const { return m_points; }
    double Money() const { return m_money; }
    //! The payment list: "" first, then the payment types.
    const std::vector<std::string> &PaymentTypes() const { return m_paymentTypes; }
    int Payment() const { return m_payment; }
    void SelectPayment(int index);
    void SetMemo(const std::string &memo) { m_memo = memo; }
    const std::string &Memo() const { return m_memo; }

    enum class Outcome { Stay, Ok, Cancel };
    //! OK (F2).
    Outcome Ok();
    //! The purchase was paid and is not wholly saved: OK saves it, never paying again.
    bool Pending() const { return m_pending != nullptr; }
    bool Busy() const { return m_busy; }
    //! The dialog closes; logs a paid purchase left unsaved (the journal keeps it).
    void Close();

    struct Paid;

private:
    bool Checks();
    //! `unknown` tells a payment whose outcome was never learnt.
    //! The fee paid online: done, refused (nothing taken, the cashier told) or unknown.
    services::TPeerOutcome PayOnline(Paid &paid);
    bool Save(Paid &paid);
    void Mark(Paid &paid, params::TMoneyStage stage);
    double GradeRate() const;

    model::TConsumePoint &m_record;
    const model::TPointOrderDetail &m_goods;
    double m_available;
    const PointExchangeTill &m_till;
    const PointExchangePorts &m_exchange;
    PointPurchaseDialogPorts m_ports;
    std::vector<std::string> m_paymentTypes;
    int m_payment = 0;
    int m_units = 1;
    double m_points = 0;
    double m_money = 0;
    std::string m_memo;
    std::vector<std::pair<std::string, std::string>> m_limits;
    bool m_busy = false;
    std::unique_ptr<Paid> m_pending;
};

//! Completes a purchase a closed dialog left paid: the other income at the business server (read
//! back by its bill number first) and at the till, then the points at the member centre (read
//! back by the record's number first). Pending while a server cannot be reached.
params::TMoneyResolution ResolvePointPurchaseEntry(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                                    const UnConsumePointCentre &centre,
                                                    const params::TPaymentReadBack &readBackPayment = {});
//! How the login completes a point exchange as its screen does: the voucher of a goods row, and
//! the cashier told of every row it completes or gives up. None: logged only.
struct PointExchangeCompletion
{
    std::function<void(const model::TConsumePoint &record)> Print;
    core::IPrompt *Prompt = nullptr;
};

//! A row of a point exchange a closed screen left. Numbered (never sent) or refused: dropped.
//! In flight or unknown: read back under its number at the member centre; held, it is completed
//! as the screen completes it (its voucher printed, the cashier told its number and points); not
//! held, it is dropped and the cashier told so once; a read that cannot tell keeps it open (the
//! one resolve names it). Booked: completed. Never sent again from here.
params::TMoneyResolution ResolvePointExchangeEntry(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                                    const UnConsumePointCentre &centre,
                                                    const PointExchangeCompletion &completion = {});

} // namespace cards
