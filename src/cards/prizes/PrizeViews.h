// The prize-exchange windows: the screen ("兑奖") with its tiles of offers and its page of
// today's records, and the record dialog ("兑奖活动"). Every rule is the models'; the windows
// forward the cashier's keys and choices and show the models' state.
#pragma once

#include "cards/prizes/PrizeExchangeScreenModel.h"
#include "ui/TouchDialog.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace core {
class TPageTurner;
}
namespace ui {
class TableWidgetPages;
}

namespace cards {

class TFrmPosExchangeRecord : public ui::TouchDialog
{
public:
    TFrmPosExchangeRecord(PrizeExchangeRecordModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

    QLineEdit *SharesEdit() const { return m_shares; }
    QLineEdit *PiecesEdit() const { return m_pieces; }
    QLineEdit *MoneyEdit() const { return m_money; }
    QComboBox *TenderBox() const { return m_tenders; }
    QPushButton *OkButton() const { return m_ok; }
    QLineEdit *MemoEdit() const { return m_memo; }
    //! OK (F2).
    void Ok();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void ShowModel();

    PrizeExchangeRecordModel &m_model;
    QLineEdit *m_item = nullptr;
    QLineEdit *m_exchange = nullptr;
    QLineEdit *m_shares = nullptr;
    QLineEdit *m_pieces = nullptr;
    QLineEdit *m_money = nullptr;
    QComboBox *m_tenders = nullptr;
    QLineEdit *m_memo = nullptr;
    QPushButton *m_ok = nullptr;
    bool m_filling = false;
};

class TFrmPosExchangeActivity : public ui::TouchDialog
{
public:
    TFrmPosExchangeActivity(PrizeExchangeScreenModel &model, const ui::DialogContext &context,
                            QWidget *parent = nullptr);
    ~TFrmPosExchangeActivity() override;

    QTableWidget *TileGrid() const { return m_tiles; }
    QTableWidget *RecordGrid() const { return m_records; }
    QLineEdit *FilterEdit() const { return m_filter; }
    QStackedWidget *Pages() const { return m_stack; }
    QPushButton *RefundButton() const { return m_refund; }
    //! The tab buttons "兑奖活动" (0) and "兑奖明细" (1).
    void ShowPage(int page);

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void FillTiles();
    void FillRecords();
    void PaintCurrent();

    PrizeExchangeScreenModel &m_model;
    QStackedWidget *m_stack = nullptr;
    QPushButton *m_tabs[2] = {nullptr, nullptr};
    QTableWidget *m_tiles = nullptr;
    QTableWidget *m_records = nullptr;
    QLineEdit *m_filter = nullptr;
    QPushButton *m_refund = nullptr;
    std::unique_ptr<ui::TableWidgetPages> m_grid;
    std::unique_ptr<core::TPageTurner> m_turner;
};

bool RunPosExchangeRecordDialog(PrizeExchangeRecordModel &model, const ui::DialogContext &context);
//! Shows the screen modally; 1 when it closed with OK, else 2.
int RunPosExchangeActivityScreen(PrizeExchangeScreenModel &model, const ui::DialogContext &context);

} // namespace cards
