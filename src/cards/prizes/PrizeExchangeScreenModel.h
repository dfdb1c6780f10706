// The prize-exchange screen ("兑奖") without its widgets: the tenant's prize activities as tiles
// of their offers (each opens the record dialog), today's exchange records of the till's tenant,
// and the refund of a record.
//
// A refund is numbered and kept in the card journal before any money goes back; once the money
// went back the entry stays until the refund record is on the server and the other income is
// booked. While an entry of a record waits, the record cannot be refunded again: a further
// refund only completes the steps still missing, and one whose channel result is not known is
// left to the cashier.
#pragma once

#include "cards/prizes/PrizeExchangeRecordModel.h"

#include <string>
#include <vector>

namespace cards {

inline constexpr int kPrizeTileColumns = 5;
inline constexpr int kPrizeTileWidth = 150;
inline constexpr int kPrizeTileHeight = 155;
//! Rows a page of the tile grid turns.
inline constexpr int kPrizeTilePageRows = 2;
inline constexpr int kPrizeRecordPageSize = 100;

//! The text lines of a tile: the exchange item, the item, shares and added money, the period.
std::vector<std::string> PrizeTileLines(const TPrizeOffer &offer);

//! One row of today's records as the grid shows it.
struct PrizeRecordRow
{
    std::string Fid;
    std::string Item;
    std::string Shares;
    std::string Exchange;
    std::string Operator;
    std::string Time;
    std::string State;
    //! A refund record (shares not above 0), drawn in red.
    bool Refund = false;
};

//! An exchange or refund whose record or income the centre refused after the money moved.
struct PrizeRefusedEntry
{
    std::string Kind;
    std::string DocumentNum;
    double Money = 0;
    std::string Tender;
    //! What the cashier is told of it: kind, number, amount and that the centre refused it.
    std::string Text;
};

class PrizeExchangeScreenModel
{
public:
    explicit PrizeExchangeScreenModel(const PrizeExchangePorts &ports);

    //! Reads the activities and fills the tiles; false (logged) when they cannot be read: the
    //! screen then ends.
    bool Open();

    // --- the tiles -----------------------------------------------------------------------------
    //! At most 50 characters, compared in upper case; fills the tiles again.
    void SetFilter(const std::string &text);
    const std::string &Filter() const { return m_filter; }
    //! The "..." beside the filter box: the code input; false when cancelled.
    bool InputFilter();
    //! The offers shown, with their display names and the exchange item's level-1 price.
    const std::vector<TPrizeOffer> &Tiles() const { return m_tiles; }
    //! Rows in use (at least 1); a single row has as many columns as tiles (at least 1).
    int Rows() const;
    int Columns() const;
    int Current() const { return m_current; }
    void SetCurrent(int index);
    //! The picture of every tile (the bytes of the image file); empty: none, or it cannot be read.
    std::string TilePicture() const;
    //! F2 or a tile's click: the record dialog for the current tile; true (after "兑奖成功！")
    //! when the exchange was recorded.
    bool Exchange();

    // --- the records ---------------------------------------------------------------------------
    //! Today's records, page 1 of 100; an error is logged and lists none.
    void ShowRecords();
    const std::vector<TPrizeRecord> &Records() const { return m_records; }
    std::vector<PrizeRecordRow> RecordRows() const;
    //! "退款" of the record of that index; true when the refund was completed.
    bool Refund(int index);
    bool RefundBusy() const { return m_refundBusy; }

    // --- what the centre refused ---------------------------------------------------------------
    //! Nothing of these is sent again by itself: each waits for the cashier's retry under its
    //! own number or for the cashier to give it up.
    std::vector<PrizeRefusedEntry> RefusedEntries() const;
    //! Tells the cashier of every refused entry (one message); nothing when there is none.
    void NameRefused();
    //! Sends what is missing again under the entry's number (read back first); true when done.
    bool RetryRefused(const std::string &kind, const std::string &documentNum);
    //! Drops the entry and tells the cashier to give the customer's money back (of a refund: not
    //! to pay it out); true when dropped.
    bool GiveUpRefused(const std::string &kind, const std::string &documentNum);
    //! Asks the cashier of each refused entry: retry (OK) or give up.
    void AskRefused();

private:
    void FillTiles();
    bool PendingRefundOf(const std::string &recordFid, params::TMoneyEntry &entry) const;
    bool CompletePendingRefund(params::TMoneyEntry &entry);
    bool RefusedEntry(const std::string &kind, const std::string &documentNum, params::TMoneyEntry &entry) const;
    void RefundDone(PrizeBooking &booking);

    const PrizeExchangePorts &m_ports;
    std::vector<TPrizeActivity> m_activities;
    std::string m_filter;
    std::vector<TPrizeOffer> m_tiles;
    int m_current = 0;
    std::vector<TPrizeRecord> m_records;
    bool m_refundBusy = false;
};

//! The screen: false when the activities cannot be read or it closes without OK.
bool ShowPosExchangeActivityForm(const PrizeExchangePorts &ports,
                                 const std::function<int(PrizeExchangeScreenModel &model)> &runScreen);

} // namespace cards
