// The point exchange screen ("积分兑换"): who the member is (typed card, IC card, or an IC card
// switched to an electronic card), the password rule, the three goods rows and three coupon rows
// with their points, the three pages, and the exchange of the goods or coupon page.
#pragma once

#include "cards/points/PointExchangeAction.h"
#include "cards/points/PointPurchase.h"
#include "platform/cards/ISmartCardService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace cards {

inline constexpr const char *kPointExchangeOperation = "会员卡积分兑换";

//! What the opening asks of the till.
struct ConsumePointOpenPorts
{
    core::IPrompt *Prompt = nullptr;
    //! The medium an empty one stands for.
    std::string DefaultMedium;
    std::string BookCode;
    //! The card programme asks for the password before points are spent.
    bool PasswordRequired = false;
    //! The last member input was a customer payment code.
    bool LastInputWasPayCode = false;
    //! The tenant is one of "PointPasswordMandatoryTenants".
    bool PasswordMandatory = false;
    //! The member input ("会员卡积分兑换"); false on cancel.
    std::function<bool(std::unique_ptr<model::TCardUser> &card, std::unique_ptr<model::TCustomerDTO> &member)>
        InputVipCustomer;
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum)> ReadCardUser;
    //! The printed number's check: nothing when it passes, else its refusal ("" when the cashier
    //! has already answered, as when the card's tip was declined).
    std::function<std::optional<std::string>(const model::TCardUser &card, const std::string &printedNum)>
        CheckPrintedNum;
    //! The refusal of the card state ("" when it passes).
    std::function<std::string(const model::TCardUser &card)> CheckState;
    std::function<std::unique_ptr<model::TCustomerDTO>(int cardUserNum)> ReadMember;
    //! The card on the reader; raises when it cannot be read.
    std::function<platform::TCardData()> ReadIcCard;
    std::function<bool(int cardType)> SupportsPoints;
    std::function<bool(const std::string &password)> VerifyPassword;
    //! The password of the card on the reader ("" or "0" for none).
    std::function<std::string(const platform::TCardData &card)> IcCardPassword;
};

//! The card and member of the screen; nothing when the opening refused (its text shown) or was
//! cancelled. An IC card switched to an electronic card opens as the typed card it became.
std::optional<PointExchangeCard> OpenConsumePoint(std::string medium, const std::string &printedNum, int cardUserNum,
                                                  const ConsumePointOpenPorts &ports);

//! The screen's actions that keys reach.
enum class ConsumePointKey {
    Exchange,  //!< F2
    Cancel,    //!< F12
    Pick1,     //!< F3
    Pick2,     //!< F6
    Pick3,     //!< F9
    Count1,    //!< F4
    Count2,    //!< F7
    Count3,    //!< F10
    Points1,   //!< F5
    Points2,   //!< F8
    Points3,   //!< F11
    GoodsPage, //!< Ctrl+F1
    CouponPage,
    PurchasePage,
    Design, //!< Ctrl+D
};

struct ConsumePointScreenPorts
{
    PointExchangePorts Exchange;
    PointExchangeTill Till;
    PointGoodsSources Goods;
    PointCouponSources Coupons;
    bool Shortcuts = false;
    //! The card parameter: the points follow from goods and count alone.
    bool PointsFixed = false;
    //! The pieces exchanged of the limited goods (for the sold-out mark); none: nothing taken.
    std::function<std::vector<TPointDetailItem>(const std::vector<TPointDetailItem> &query)> ExchangedAmounts;
    PointGoodsPickerRunner RunGoodsPicker;
    PointCouponPickerRunner RunCouponPicker;
    //! The member detail screen on its point page, when the till has it.
    std::function<void(int cardUserNum, const std::string &customerId)> ShowHistory;
    //! The purchase page's card checks and its dialog.
    PointPurchasePorts Purchase;
    //! The voucher template's designer; none: not on this till.
    std::function<void()> DesignReport;
};

class ConsumePointScreenModel
{
public:
    ConsumePointScreenModel(PointExchangeCard card, ConsumePointScreenPorts ports);
    ConsumePointScreenModel(const ConsumePointScreenModel &) = delete;
    ConsumePointScreenModel &operator=(const ConsumePointScreenModel &) = delete;

    const PointExchangeCard &Card() const { return m_card; }
    const TPointGoodsList &Goods() const { return m_goods; }
    //! The goods captions as the three row lists show them (eliminated or deleted items and
    //! goods with money left out), with the list index behind each.
    const std::vector<std::pair<std::string, int>> &GoodsChoices() const { return m_choices; }

    PointPage Page() const { return m_page; }
    void ShowPage(PointPage page);
    const PointExchangeRows &GoodsRows() const { return m_goodsRows; }
    const PointExchangeRows &CouponRows() const { return m_couponRows; }
    //! "本次兑换积分": the sum of the page changed last, "0" to start.
    std::string TotalText() const;
    double Total() const { return m_total; }
    bool PointsEditable() const { return !m_ports.PointsFixed; }
    bool HistoryVisible() const { return static_cast<bool>(m_ports.ShowHistory); }
    core::IPrompt &Prompt() const { return *m_ports.Exchange.Prompt; }

    //! A row's goods by its index in GoodsChoices; -1 leaves the row as it is.
    void ChooseGoods(int row, int choice);
    void SetCount(int row, int count);
    void SetPoints(int row, double points);
    void ClearRow(int row);
    void SetCoupon(int row, const PointCouponChoice &choice);

    //! A key; false when it does nothing (shortcuts off, fixed points, a locked row).
    bool Key(ConsumePointKey key);
    //! F2: true when the screen closes with OK.
    bool Exchange();
    double ExchangedPoints() const { return m_action.ExchangedPoints(); }
    bool PickGoods(int row);
    bool PickCoupon(int row);
    void History();
    //! The purchase page's tiles, filled when the screen was made.
    const PointPurchasePage &PurchasePage() const { return m_purchase; }
    //! A tile touched: true when the purchase was made (the screen closes with OK).
    bool Purchase(int tile);

private:
    PointExchangeRows &Rows() { return m_page == PointPage::Coupons ? m_couponRows : m_goodsRows; }
    void Recalculate(PointExchangeRows &rows, int row);
    void Sum(const PointExchangeRows &rows);
    bool Editable(const PointExchangeRows &rows, int row) const;

    PointExchangeCard m_card;
    ConsumePointScreenPorts m_ports;
    PointExchangeAction m_action;
    PointPurchasePage m_purchase;
    TPointGoodsList m_goods;
    std::vector<std::pair<std::string, int>> m_choices;
    PointExchangeRows m_goodsRows;
    PointExchangeRows m_couponRows;
    PointPage m_page = PointPage::Goods;
    double m_total = 0;
};

} // namespace cards
