// The electronic coupon dialog ("电子消费券") without its widgets: the platform panels, the code
// entry with its verification, the list of coupons with their check boxes, the item choice of
// an item coupon on a grid of tiles, and OK, which hands out copies of the ticked coupons'
// parameters and the chosen item lines. The sale screen opens it for its electronic-coupon
// action; the card deposit screens open it in card-deposit mode to pay with one stored-value
// coupon.
#pragma once

#include "model/itemdata.h"
#include "model/items.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "sale/coupons/CouponVerifier.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sale::coupons {

//! One platform panel: its form name, caption, the platform text it selects and where it sits.
struct TCouponPanel
{
    std::string Name;
    std::string Caption;
    std::string Platform;
    bool Visible = false;
    bool Selected = false;
    int Left = 0;
};

//! One tile of the item choice: an item, or one grade of an item, with the amount chosen.
struct TCouponItemTile
{
    std::shared_ptr<const model::TPosItem> Item;
    std::shared_ptr<const model::TPosItemGrade> Grade; //!< null for an item tile
    double Quantity = 0;
    bool Chosen = false; //!< shows the "ItemSelected" picture
};

//! What a tile shows: the chosen amount (empty when none), the price with its unit and up to
//! three lines of the name.
struct TCouponTileText
{
    std::string Chosen;
    std::string Price;
    std::vector<std::string> NameLines;
};

struct TCouponInputEnv
{
    core::IPrompt *Prompt = nullptr;
    //! How codes are verified (its prompt is the dialog's).
    TCouponVerifierEnv Verifier;
    //! The branch resource "第三方电子券": the enabled platforms' captions, comma-separated.
    std::string ThirdPartyPlatforms;
    bool MobileCouponTenant = false;
    bool ShortcutsEnabled = false;
    //! PosConfig.xml's DefaultCouponType.
    std::string DefaultCouponType;
    //! The sale parameter CouponCancelPlatform.
    std::string CouponCancelPlatform;
    //! Asked once as the dialog shows, so that its answer is kept for the redemption.
    std::function<bool()> IsMeituanRetailAuthWay;
    //! The item service's grade of a number; null when unknown.
    std::function<std::unique_ptr<model::TPosItemGrade>(std::int64_t gradeNum)> ReadPosItemGrade;
    //! Traffic items stay out of the choice (card-payment discount tenants, the test server).
    bool TrafficItemFilter = false;
    //! The weight of a weighed item at the unit price; nothing on cancel.
    std::function<std::optional<double>(double unitPrice)> ReadScaleWeight;
    //! The touch layout's half price per jin, with the configured weight unit.
    bool JinPrice = false;
    std::string JinUnit = "斤";
    //! The tile grid's column width, which sets how many bytes a name line holds.
    int TileWidth = 85;
};

class TCouponInputModel
{
public:
    static constexpr const char *kCaption = "电子消费券";
    static constexpr int kTileColumns = 3;

    TCouponInputModel(TCouponInputEnv env, bool cardDeposit, bool hasPlatformCoupon, bool hasActiveLines);
    ~TCouponInputModel();

    //! The panels, the default platform and the shortcut captions, as the dialog shows.
    void Show();

    const std::vector<TCouponPanel> &Panels() const { return m_panels; }
    //! Clicks the panel of that form name (hidden ones too, as their keys do).
    void ClickPanel(const std::string &name);
    //! F5 to F10 (5..10); other keys are not the dialog's.
    bool FunctionKey(int number);
    const std::string &Platform() const { return m_state.Platform; }
    const std::string &Tip() const { return m_tip; }

    //! The code edit's text and Enter on it.
    std::string EditText;
    TVerifyOutcome EnterCode();
    //! "...": the code typed on the numeric pad, then Enter.
    void InputByPad();
    //! "全选".
    void TickAll();

    const TCouponEntryState &State() const { return m_state; }
    //! The coupon list's cells of a row: check box (empty), type, value, code.
    std::vector<std::string> RowCells(std::size_t row) const;
    void ClickRow(std::size_t row);
    //! The cashier clicked the row's box to `ticked`.
    void ClickCheckBox(std::size_t row, bool ticked);

    //! The coupon whose items the tiles show; null when none.
    const model::TTicketParam *CurrentItemCoupon() const { return m_itemCoupon.get(); }
    const std::vector<TCouponItemTile> &Tiles() const { return m_tiles; }
    int TileColumns() const;
    int TileRows() const;
    TCouponTileText TileText(std::size_t tile) const;
    void ClickTile(std::size_t tile);
    const std::string &ChosenLabel() const { return m_chosenLabel; }
    const model::TPosOrderDetailArray &ChosenLines() const { return *m_chosen; }

    //! OK: true when the dialog closes with the coupons.
    bool Ok();
    //! Copies of the ticked coupons' parameters with the answers' values.
    std::unique_ptr<model::TTicketParamArray> CollectCheckedCoupons() const;
    //! The result of OK, and the chosen lines (also after a cancel), for the caller to own.
    std::unique_ptr<model::TTicketParamArray> TakeCoupons() { return std::move(m_result); }
    std::unique_ptr<model::TPosOrderDetailArray> TakeChosenLines();

private:
    void HideDepositPanels();
    std::shared_ptr<const model::TTicketParam> FindRowParam(const TCouponRow &row) const;
    void OpenItemChoice();
    void ShowCouponItems();
    void FillItemTiles();
    void ClearItemTiles();
    model::TPosOrderDetail *FindChosenItemLine(const std::string &refNo, int itemNum, std::int64_t gradeNum) const;
    bool HasChosenItem(const std::string &refNo) const;
    double ChosenAmount(const std::string &refNo, int itemNum, std::int64_t gradeNum) const;
    double SumChosenAmount(const std::string &refNo) const;
    void RemoveChosenItemLine(const model::TPosOrderDetail *line);
    void RemoveCouponItems(const std::string &refNo);
    void AddChosenLine(std::unique_ptr<model::TPosOrderDetail> line);
    void SayChosenCount(const char *format);
    bool IsTraffic(int itemNum, std::int64_t gradeNum, bool withGrade) const;

    TCouponInputEnv m_env;
    core::IPrompt &m_prompt;
    TCouponVerifier m_verifier;
    TCouponEntryState m_state;
    bool m_hasActiveLines = false;
    std::vector<TCouponPanel> m_panels;
    std::string m_tip = "【请输入或扫描电子券：】";
    std::unique_ptr<model::TTicketParam> m_itemCoupon;
    std::unique_ptr<model::TPosOrderDetailArray> m_chosen;
    std::vector<TCouponItemTile> m_tiles;
    std::vector<std::shared_ptr<const model::TPosItem>> m_choiceItems;
    std::vector<std::shared_ptr<const model::TPosItemGrade>> m_choiceGrades;
    std::string m_chosenLabel;
    std::unique_ptr<model::TTicketParamArray> m_result;
};

} // namespace sale::coupons
