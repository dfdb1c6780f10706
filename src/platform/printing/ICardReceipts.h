// What the card screens print after a card operation: the deposit, the payment from a card,
// the point exchange and the card replacement receipts. The shell hands the screens one
// implementation over the report layer.
#pragma once

namespace model {
class TCardConsume;
class TCardDeposit;
class TConsumePoint;
class TReplaceCard;
} // namespace model

namespace platform::printing {

class ICardReceipts
{
public:
    virtual ~ICardReceipts() = default;
    //! Each prints one receipt of the record; nothing for a null one. The printer's errors
    //! reach the caller; the card operation itself is done before.
    virtual void PrintCardDepositReceipt(const model::TCardDeposit *deposit, bool reprint) = 0;
    virtual void PrintCardConsumeReceipt(const model::TCardConsume *consume) = 0;
    virtual void PrintConsumePointReceipt(const model::TConsumePoint *point) = 0;
    virtual void PrintReplaceCardReceipt(const model::TReplaceCard *replace) = 0;
    //! The paid membership's renewal or upgrade and its refund, from their log records.
    virtual void PrintPaidMemberRenewalReceipt(const model::TVipCardUserLog *log) = 0;
    virtual void PrintPaidMemberRefundReceipt(const model::TVipCardUserLog *log) = 0;
};

} // namespace platform::printing
