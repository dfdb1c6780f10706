// Where a text typed or scanned into the sale screen's input box goes, and how one weight or
// price barcode is read. Both are pure: the box's model (InputBox.cpp) runs the answer.
#pragma once

#include "model/settings.h"

#include <functional>
#include <string>

namespace sale {

//! The arrow keys the input box forwards to the model.
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyDown = 40;

//! The entry action a text is routed to.
enum class EInputTarget
{
    Nothing,             //!< a row ignored in loss-report mode: the text stays
    FindClientByBarcode, //!< a client card code
    FindChangeDiscount,  //!< a price-change or discount-label code
    PolicyBarcode,       //!< a limited-time promotion barcode
    FindByPackageItem,   //!< a package barcode
    FindBqWeight,        //!< an 18-character traceability code
    Checkout,            //!< a customer payment code: the checkout with kind 5
    FindWeightItem,      //!< one or more weight or price barcodes
    FindDiscountCode,    //!< a discount code
    FindTicketByBar,     //!< a coupon (also the "0"-prefixed and the platform forms)
    PickUpOnlineOrder,   //!< an online-order pick-up code
    FindGtin,            //!< a product-trace link
    ExchangeCardConsume, //!< a times-card code
    NewItemByPLU,        //!< anything else: an item code or barcode
};

//! The tenant switches and the online-order test the routing reads.
struct TRouteSwitches
{
    bool StoreDataPreload = false;
    //! Whether the text is an online order's pick-up code; null: never.
    std::function<bool(const std::string &)> IsOnlineOrderCode;
};

struct TInputRoute
{
    //! The row of the routing table that matched (1 to 15).
    int Row = 15;
    EInputTarget Target = EInputTarget::NewItemByPLU;
    //! The action the frame runs ("actNewItemByPLU", ...); empty for the checkout, the
    //! pick-up and an ignored row.
    std::string Action;
    //! The row does nothing in loss-report mode, and that mode is on.
    bool Ignored = false;
    //! The box is cleared once routed (the payment code and the pick-up code).
    bool ClearsBox = false;
};

//! The first row of the routing table that the trimmed text meets. Prefix rows compare the
//! text's first two characters with their parameter and are off while the parameter is blank.
TInputRoute RouteInput(const std::string &text,
                       const model::TPosSaleParam &sale,
                       int onlinePay,
                       bool lossReportMode,
                       const TRouteSwitches &switches);

//! One code of the weight action, read by the layout of the sale parameters.
struct TWeightCode
{
    //! Empty when the code was read; else the refusal ("商品条码输入有误！", "商品条码为空！").
    std::string Error;
    std::string ItemCode;
    //! The weight of a weight code (the amount); 0 for a short price code.
    double Weight = 0;
    //! The money of a price code or of an 18-character code; 0 for a short weight code.
    double Money = 0;
    //! A 20-character code, kept whole; empty otherwise.
    std::string LabelCode;
    //! A short code in the price form (ChooseBarType other than 2): the amount comes from the
    //! money and the item's price.
    bool PriceForm = false;
    //! 18 characters or more (after a 20-character code lost its first two).
    bool LongForm = false;
};

//! Reads one weight or price barcode. Positions are 1-based over the code's length L: a short
//! weight code ends in the weight and a check character, a short price code in five money
//! characters and a check character, an 18-character code in money, weight and a check
//! character. A code whose positions fall outside it is refused before any part is read.
TWeightCode ParseWeightCode(const std::string &code, const model::TPosSaleParam &sale);

//! Delphi's Trim: characters up to the blank are cut from both ends.
std::string TrimText(const std::string &text);
//! The first n characters (UTF-8 code points) of the text.
std::string FirstChars(const std::string &text, std::size_t n);
//! The number of characters (UTF-8 code points).
std::size_t CharCount(const std::string &text);

} // namespace sale
