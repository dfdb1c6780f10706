// The gift-card tender ("礼品卡") of both card generations: the first is read from the gift-card
// server by payment code, the second from the member centre (by payment code, or by the three
// parts of a scanned "GiftCard" code) and checked against the order first. The dialog adds a
// tender of a typed amount; the direct settlement pays the whole order with the card and stores
// it through the settlement core (the card is debited after the commit by the gift-card slot),
// working on a copy so that a refusal leaves the order as it was.
#pragma once

#include "checkout/cards/CardTenderCommon.h"
#include "checkout/settle/SettlementCommit.h"

#include <memory>
#include <string>

namespace checkout {

//! A code of the second generation: 15 characters beginning "33", or at least 15 whose first
//! eight are "GiftCard".
bool IsGiftCardCodeV2(const std::string &code);

//! The card as the tender takes it, whatever its generation.
struct GiftCardRead
{
    int Version = 1;
    int CardId = 0;
    std::string PrintedNum;
    //! Version 1: the card's id; version 2: its card type id.
    std::string AcctNo;
    std::string CardTypeName;
    double Balance = 0;
    bool DiscountNoPoint = false;
    std::string CustomerId;
};

class GiftCardInputModel
{
public:
    static constexpr const char *kCaption = "礼品卡";
    static constexpr const char *kLabel = "【请输入本次扣款金额：】";
    static constexpr const char *kOkCaption = "确定(F8)";
    //! The touch keys stay disabled this long after the dialog shows.
    static constexpr int kKeyDelayMs = 500;

    GiftCardInputModel(const CardTenderParts &parts,
                       model::TPosOrder &order,
                       model::TPayment &payment);

    //! Reads the card of the code with the generation's read (and checks it against the order
    //! for version 2); false when refused (the message was shown).
    bool Read(const std::string &code, int version);
    //! FormShow: the smaller of the order's balance and the card's as the first amount.
    void Show();
    AmountOk Ok(const std::string &text);

    int Version() const noexcept { return m_card ? m_card->Version : 0; }
    std::string BalanceText() const;
    std::string CardTypeText() const;
    std::string PrintedNumText() const;
    const std::string &EditText() const noexcept { return m_editText; }

private:
    const CardTenderParts &m_parts;
    model::TPosOrder &m_order;
    model::TPayment &m_payment;
    std::unique_ptr<GiftCardRead> m_card;
    std::string m_editText;
};

//! The version's dialog entry: true when the dialog filled the tender.
bool InputGiftCardPayment(const CardTenderParts &parts,
                          ICardTenderDialogs &dialogs,
                          model::TPosOrder &order,
                          model::TPayment &payment,
                          const std::string &code);
bool InputGiftCardPaymentV2(const CardTenderParts &parts,
                            ICardTenderDialogs &dialogs,
                            model::TPosOrder &order,
                            model::TPayment &payment,
                            const std::string &code);
//! The entry of the code's generation.
bool InputGiftCardPaymentOfCode(const CardTenderParts &parts,
                                ICardTenderDialogs &dialogs,
                                model::TPosOrder &order,
                                model::TPayment &payment,
                                const std::string &code);

//! What the direct settlement needs beyond the card parts: the settlement core's parts (its
//! observer is told every point, as with any settlement).
struct GiftCardSettleParts
{
    const CardTenderParts &Card;
    SettlementParts Commit;
};

//! The direct settlement: true when the order was stored, paid by the card (the order's tenders
//! are then those of the stored order, `settled` receives the stored order when given). Nothing
//! is stored when the card is refused or does not cover the order. The progress window follows
//! the services after the commit: 80 "正在应用营销活动", 85 "正在读取卡积分", 90
//! "正在打印结账小票".
bool PayOrderByGiftCardCode(const GiftCardSettleParts &parts,
                            model::TPosOrder &order,
                            const std::string &code,
                            std::unique_ptr<model::TPosOrder> *settled = nullptr);
bool PayOrderByGiftCardCodeV2(const GiftCardSettleParts &parts,
                              model::TPosOrder &order,
                              const std::string &code,
                              std::unique_ptr<model::TPosOrder> *settled = nullptr);

} // namespace checkout
