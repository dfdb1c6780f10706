/*
 * Builds two modal touch windows over the prize models: a screen with a page of offer tiles and a
 * page of records, and a form for one exchange. Signals and keys call the model, and a fill method
 * then copies the model's state back into the widgets, so the widgets hold no rules of their own.
 * Refilling can raise the same signals again, so the tile grid is refilled under a signal blocker
 * and the form under m_filling. A tile's index is its row times kPrizeTileColumns plus its column;
 * a record's is its grid row less one. Both windows keep their model by reference, so it must
 * outlive them.
 */
#include "cards/prizes/PrizeViews.h"

#include "core/FormatFloat.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/PromptKeys.h"
#include "core/prompt/TPageTurner.h"
#include "ui/ItemPictures.h"
#include "ui/LayoutHelpers.h"
#include "ui/TableWidgetPages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cards {

namespace {

// Decodes the bytes as UTF-8, so the Chinese captions depend on this source being saved and
// compiled as UTF-8.
QString PrizeQ(const char *text)
{
    return QString::fromUtf8(text);
}

QLineEdit *PrizeEdit(QWidget *parent, const char *name, bool readOnly)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    return edit;
}

QPushButton *PrizeButton(QWidget *parent, const char *name, const char *caption)
{
    auto *button = new QPushButton(PrizeQ(caption), parent);
    button->setObjectName(name);
    // Enter in a QDialog presses an auto-default button. With that off, Enter stays free for the
    // walk through the fields in OnDialogKey.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// --- the record dialog -----------------------------------------------------------------------

TFrmPosExchangeRecord::TFrmPosExchangeRecord(PrizeExchangeRecordModel &model, const ui::DialogContext &context,
                                             QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
{
    setWindowTitle(PrizeQ("兑奖活动"));
    m_item = PrizeEdit(this, "edtItemName", true);
    m_exchange = PrizeEdit(this, "edtExchange", true);
    m_shares = PrizeEdit(this, "edtAmount", false);
    m_pieces = PrizeEdit(this, "edtAllmount", true);
    m_money = PrizeEdit(this, "edtMoney", true);
    m_memo = PrizeEdit(this, "edtMemo", false);
    m_memo->setMaxLength(100);
    m_tenders = new QComboBox(this);
    m_tenders->setObjectName("cbbPaymentType");
    auto *sharesPad = PrizeButton(this, "btnAmount", "...");
    auto *tenderPick = PrizeButton(this, "btnPaymentType", "...");
    m_ok = PrizeButton(this, "btnOk", "确定(F2)");
    auto *cancel = PrizeButton(this, "btnCancel", "取消(F12)");

    auto *form = new QFormLayout;
    form->addRow(PrizeQ("兑换商品"), m_item);
    form->addRow(PrizeQ("兑换物"), m_exchange);
    auto *sharesRow = new QHBoxLayout;
    sharesRow->addWidget(m_shares, 1);
    sharesRow->addWidget(sharesPad);
    form->addRow(PrizeQ("兑换数量"), sharesRow);
    form->addRow(PrizeQ("合计份数"), m_pieces);
    form->addRow(PrizeQ("兑换金额"), m_money);
    auto *tenderRow = new QHBoxLayout;
    tenderRow->addWidget(m_tenders, 1);
    tenderRow->addWidget(tenderPick);
    form->addRow(PrizeQ("支付方式"), tenderRow);
    form->addRow(PrizeQ("备注"), m_memo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The tenders go in before currentIndexChanged is connected: the first item added to an empty
    // box becomes current, and that must not reach the model as a choice of the cashier.
    for (const std::string &tender : m_model.Tenders())
        m_tenders->addItem(ui::Q(tender));
    // textEdited fires for typing only, not for setText, so ShowModel may rewrite the box from
    // here without calling this handler again. Text that is neither a number nor empty leaves the
    // model's shares alone, and ShowModel puts the last value back.
    connect(m_shares, &QLineEdit::textEdited, this, [this](const QString &text) {
        double shares = 0;
        if (core::TryStrToFloat(ui::S(text), shares))
            m_model.SetShares(shares);
        else if (text.isEmpty())
            m_model.SetShares(0);
        ShowModel();
    });
    connect(sharesPad, &QPushButton::clicked, this, [this] {
        if (m_model.InputShares())
            ShowModel();
    });
    // currentIndexChanged also fires when ShowModel selects the model's tender; m_filling keeps
    // that from being sent back as a new choice.
    connect(m_tenders, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling)
            m_model.SelectTender(index);
    });
    connect(tenderPick, &QPushButton::clicked, this, [this] {
        if (m_model.PickTender())
            ShowModel();
    });
    connect(m_memo, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.SetMemo(ui::S(text)); });
    connect(m_ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    InstallKeyRouting();
    ShowModel();
    m_shares->setFocus();
}

// Copies the whole state of the model into the form. It is called after each input that can change
// more than its own field, since a new number of shares also changes the pieces and the money.
void TFrmPosExchangeRecord::ShowModel()
{
    m_filling = true;
    m_item->setText(ui::Q(m_model.ItemText()));
    m_exchange->setText(ui::Q(m_model.ExchangeText()));
    // The box is written only when its text differs, so the cursor stays put while typing. An
    // empty box beside 0 shares is left empty: after clearing "3" the next digit 5 gives "5",
    // where a written "0" would give "05".
    const QString shares = QString::number(m_model.Shares());
    if (m_shares->text() != shares && !(m_shares->text().isEmpty() && m_model.Shares() == 0))
        m_shares->setText(shares);
    // The format drops zeros at the end: 2.50 shows as "2.5" and 3 as "3".
    m_pieces->setText(ui::Q(core::FormatFloat("0.##", m_model.Pieces())));
    m_money->setText(ui::Q(m_model.MoneyText()));
    m_tenders->setCurrentIndex(m_model.SelectedTender());
    // a paid exchange is only completed: what was paid for stays
    const bool editable = !m_model.Pending();
    m_shares->setReadOnly(!editable);
    m_tenders->setEnabled(editable);
    m_ok->setEnabled(!m_model.Busy());
    m_filling = false;
}

// Confirms through the model and closes the dialog on Ok or Cancel. With any other outcome the
// dialog stays open, shows the model's new state and moves the focus to the field the model asks
// for.
void TFrmPosExchangeRecord::Ok()
{
    if (m_model.Busy())
        return;
    // Disabled before Confirm runs, so a second click cannot press it meanwhile; F2 and Enter are
    // held off by the Busy test above. When the dialog stays open, ShowModel enables the button
    // again from Busy().
    m_ok->setEnabled(false);
    const PrizeExchangeRecordModel::Outcome outcome = m_model.Confirm();
    if (outcome == PrizeExchangeRecordModel::Outcome::Ok) {
        accept();
        return;
    }
    if (outcome == PrizeExchangeRecordModel::Outcome::Cancel) {
        reject();
        return;
    }
    ShowModel();
    if (m_model.FocusWanted() == PrizeExchangeRecordModel::Focus::Tender)
        m_tenders->setFocus();
    else if (m_model.FocusWanted() == PrizeExchangeRecordModel::Focus::Shares)
        m_shares->setFocus();
}

// Returns true for a key that is used up here. False leaves the key to the caller, as for Enter
// while the tender box has the focus.
bool TFrmPosExchangeRecord::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    if (key == core::PromptKey::F2) {
        Ok();
        return true;
    }
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        reject();
        return true;
    }
    (void)event;
    if (key == core::PromptKey::Enter) {
        // Enter walks the form, as the cashier fills it: the shares to the memo, the memo to
        // OK, and on OK it confirms
        QWidget *at = focusWidget();
        if (at == m_ok) {
            Ok();
            return true;
        }
        if (at == m_shares) {
            m_memo->setFocus();
            // Selected as a whole, so that typing replaces an earlier memo.
            m_memo->selectAll();
            return true;
        }
        if (at == m_memo) {
            m_ok->setFocus();
            return true;
        }
    }
    return false;
}

// --- the screen --------------------------------------------------------------------------------

namespace {

//! The record list's 兑换商品 column.
constexpr int kRecordItemColumn = 2;

} // namespace

// Builds both pages, connects the signals, then fills the tiles and opens page 0. The records are
// not read here but when ShowPage(1) asks for them.
TFrmPosExchangeActivity::TFrmPosExchangeActivity(PrizeExchangeScreenModel &model, const ui::DialogContext &context,
                                                 QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
{
    setWindowTitle(PrizeQ("兑奖"));
    m_tabs[0] = PrizeButton(this, "pnlActivity", "兑奖活动");
    m_tabs[1] = PrizeButton(this, "pnlRecord", "兑奖明细");
    auto *tabs = new QHBoxLayout;
    tabs->addWidget(m_tabs[0]);
    tabs->addWidget(m_tabs[1]);
    tabs->addStretch(1);

    // the offers: five tiles a row, turned two rows a page
    auto *activityPage = new QWidget(this);
    m_tiles = new QTableWidget(activityPage);
    m_tiles->setObjectName("grdActivity");
    m_tiles->horizontalHeader()->hide();
    m_tiles->verticalHeader()->hide();
    m_tiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tiles->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tiles->horizontalHeader()->setDefaultSectionSize(kPrizeTileWidth);
    m_tiles->verticalHeader()->setDefaultSectionSize(kPrizeTileHeight);
    m_filter = PrizeEdit(activityPage, "edtFilter", false);
    m_filter->setMaxLength(50);
    auto *filterPick = PrizeButton(activityPage, "btnFilter", "...");
    auto *exchange = PrizeButton(activityPage, "btnExchange", "兑换(F2)");
    auto *up = PrizeButton(activityPage, "btnUp", "上翻(F3)");
    auto *down = PrizeButton(activityPage, "btnDown", "下翻(F4)");
    auto *close = PrizeButton(this, "btnClose", "关闭(F12)");
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(PrizeQ("根据速记码过滤："), activityPage));
    filterRow->addWidget(m_filter, 1);
    filterRow->addWidget(filterPick);
    filterRow->addWidget(exchange);
    filterRow->addWidget(up);
    filterRow->addWidget(down);
    auto *activityLayout = new QVBoxLayout(activityPage);
    activityLayout->addWidget(m_tiles, 1);
    activityLayout->addLayout(filterRow);

    // today's records
    auto *recordPage = new QWidget(this);
    m_records = new QTableWidget(recordPage);
    m_records->setObjectName("grdRecord");
    m_records->setColumnCount(8);
    m_records->verticalHeader()->hide();
    // Both built-in headers are hidden. FillRecords writes the captions into grid row 0 instead,
    // which is why record r sits in row r + 1.
    m_records->horizontalHeader()->hide();
    m_records->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_records->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One width for each of the 8 columns. The column count, this array and the headers and texts
    // in FillRecords must change together.
    const int widths[] = {30, 160, 110, 70, 110, 60, 170, 71};
    for (int c = 0; c < 8; ++c)
        m_records->setColumnWidth(c, widths[c]);
    // every column as wide as its texts, the goods' name taking the room left: the time and the
    // state never hide behind a scroll bar
    ui::KeepGridFittedToRoom(*m_records, kRecordItemColumn, false);
    m_refund = PrizeButton(recordPage, "btnRefund", "退款");
    auto *recordButtons = new QHBoxLayout;
    recordButtons->addStretch(1);
    recordButtons->addWidget(m_refund);
    auto *recordLayout = new QVBoxLayout(recordPage);
    recordLayout->addWidget(m_records, 1);
    recordLayout->addLayout(recordButtons);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(activityPage);
    m_stack->addWidget(recordPage);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tabs);
    layout->addWidget(m_stack, 1);
    layout->addLayout(bottom);

    connect(m_tabs[0], &QPushButton::clicked, this, [this] { ShowPage(0); });
    connect(m_tabs[1], &QPushButton::clicked, this, [this] { ShowPage(1); });
    // textChanged fires for setText as well as for typing, so any change of the box filters the
    // tiles.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model.SetFilter(ui::S(text));
        FillTiles();
    });
    connect(filterPick, &QPushButton::clicked, this, [this] {
        if (m_model.InputFilter()) {
            // The model already holds the filter that was just entered. Without the blocker,
            // setText would set it a second time and fill the tiles twice.
            const QSignalBlocker quiet(m_filter);
            m_filter->setText(ui::Q(m_model.Filter()));
            FillTiles();
        }
    });
    // Row 1, column 2 is tile 1 * 5 + 2 = 7. A grid of a single row may have fewer columns, but
    // its row is 0, so the same formula holds.
    connect(m_tiles, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        m_model.SetCurrent(row * kPrizeTileColumns + column);
        PaintCurrent();
    });
    // The last row can have cells without a tile: with 7 offers the second row holds tiles 5 and
    // 6, and a click on its fourth cell gives 8 and is ignored.
    connect(m_tiles, &QTableWidget::cellClicked, this, [this](int row, int column) {
        const int index = row * kPrizeTileColumns + column;
        if (index >= static_cast<int>(m_model.Tiles().size()))
            return;
        // A click on the cell that is already current raises no currentCellChanged, so the index
        // is set here too before the exchange starts.
        m_model.SetCurrent(index);
        m_model.Exchange();
    });
    connect(exchange, &QPushButton::clicked, this, [this] { m_model.Exchange(); });
    connect(up, &QPushButton::clicked, this, [this] { m_turner->PriorPage(); });
    connect(down, &QPushButton::clicked, this, [this] { m_turner->NextPage(); });
    // The header row makes grid row 3 record 2, hence row - 1. The button is off while the model
    // works, so a second click cannot start another refund, and the records are filled again
    // whether or not the refund was completed.
    connect(m_refund, &QPushButton::clicked, this, [this] {
        const int row = m_records->currentRow();
        m_refund->setEnabled(false);
        m_model.Refund(row - 1);
        FillRecords();
        m_refund->setEnabled(!m_model.RefundBusy());
    });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });

    // The page turner is built on this adapter and is declared after it in the class, so it is
    // destroyed first. Both must exist before the cashier can press a page button.
    m_grid = std::make_unique<ui::TableWidgetPages>(*m_tiles);
    FillTiles();
    m_turner = std::make_unique<core::TPageTurner>(*m_grid, kPrizeTilePageRows);
    InstallKeyRouting();
    ShowPage(0);
}

// Defined here because the header only declares TableWidgetPages and TPageTurner, and destroying
// their unique_ptr members needs the full types.
TFrmPosExchangeActivity::~TFrmPosExchangeActivity() = default;

// Marks the chosen tab and fills its page. Page 1 has the model read today's records each time it
// is opened; page 0 only draws the offers the model already holds.
void TFrmPosExchangeActivity::ShowPage(int page)
{
    for (int i = 0; i < 2; ++i) {
        m_tabs[i]->setFlat(i != page);
        m_tabs[i]->setStyleSheet(i == page ? "background-color: yellow;" : "");
    }
    m_stack->setCurrentIndex(page);
    if (page == 0) {
        FillTiles();
    } else {
        m_model.ShowRecords();
        FillRecords();
    }
}

void TFrmPosExchangeActivity::FillTiles()
{
    // Rebuilding the grid moves its current cell. Unblocked, currentCellChanged would pass such a
    // passing position to SetCurrent and lose the model's current tile.
    const QSignalBlocker quiet(m_tiles);
    const std::vector<TPrizeOffer> &tiles = m_model.Tiles();
    QPixmap picture;
    // The picture is decoded and stretched once, then shared by the tiles. Missing or unreadable
    // bytes leave the pixmap null, and the tiles are drawn without a background.
    if (const std::string bytes = m_model.TilePicture();
        !bytes.empty() && picture.loadFromData(reinterpret_cast<const uchar *>(bytes.data()), static_cast<uint>(bytes.size())))
        picture = ui::StretchBitmap(picture, kPrizeTileWidth, kPrizeTileHeight);
    // clear deletes the old cells; the table takes ownership of each new one in setItem.
    m_tiles->clear();
    m_tiles->setRowCount(m_model.Rows());
    // Three offers make one row of 3 columns, seven make two rows of 5.
    m_tiles->setColumnCount(m_model.Rows() == 1 ? m_model.Columns() : kPrizeTileColumns);
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
        QStringList lines;
        for (const std::string &line : PrizeTileLines(tiles[static_cast<std::size_t>(i)]))
            lines << ui::Q(line);
        auto *cell = new QTableWidgetItem(lines.join('\n'));
        cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QFont font = cell->font();
        font.setBold(true);
        font.setPointSize(9);
        cell->setFont(font);
        if (!picture.isNull())
            cell->setBackground(QBrush(picture));
        m_tiles->setItem(i / kPrizeTileColumns, i % kPrizeTileColumns, cell);
    }
    if (!tiles.empty())
        m_tiles->setCurrentCell(m_model.Current() / kPrizeTileColumns, m_model.Current() % kPrizeTileColumns);
    // Needed because the signal that usually repaints the current tile is blocked in this method.
    PaintCurrent();
}

// Changes colours only: red for the model's current tile, black for the others. It runs on each
// move, where a full FillTiles would rebuild the cells.
void TFrmPosExchangeActivity::PaintCurrent()
{
    for (int i = 0; i < static_cast<int>(m_model.Tiles().size()); ++i)
        if (QTableWidgetItem *cell = m_tiles->item(i / kPrizeTileColumns, i % kPrizeTileColumns))
            cell->setForeground(i == m_model.Current() ? Qt::red : Qt::black);
}

void TFrmPosExchangeActivity::FillRecords()
{
    const std::vector<PrizeRecordRow> rows = m_model.RecordRows();
    m_records->clear();
    // One row for the captions plus one per record, but at least 2, so that an empty list still
    // shows a blank line below the captions.
    m_records->setRowCount(std::max(2, static_cast<int>(rows.size()) + 1));
    const char *headers[] = {"", "单号", "兑换商品", "数量", "兑换物", "收银员", "兑换时间", "状态"};
    for (int c = 0; c < 8; ++c) {
        auto *head = new QTableWidgetItem(PrizeQ(headers[c]));
        head->setTextAlignment(Qt::AlignCenter);
        m_records->setItem(0, c, head);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const PrizeRecordRow &row = rows[r];
        const std::string texts[] = {"", row.Fid, row.Item, row.Shares, row.Exchange, row.Operator, row.Time, row.State};
        for (int c = 0; c < 8; ++c) {
            auto *cell = new QTableWidgetItem(ui::Q(texts[c]));
            if (c == 3)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (row.Refund)
                cell->setForeground(Qt::red);
            m_records->setItem(static_cast<int>(r) + 1, c, cell);
        }
    }
    // The fit goes by the cell texts, so it comes after the rows are filled.
    ui::FitGridToRoom(*m_records, kRecordItemColumn, false);
    // A grid without a current cell, or with the caption row current, moves to the first record,
    // so that the refund button has a record to work on.
    if (!rows.empty() && m_records->currentRow() < 1)
        m_records->setCurrentCell(1, 1);
}

// Closing keys work on both pages. The keys tested after the page check belong to the tiles and
// are passed on while the records are shown.
bool TFrmPosExchangeActivity::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        reject();
        return true;
    }
    if (m_stack->currentIndex() != 0)
        return false;
    if (key == core::PromptKey::F2) {
        m_model.Exchange();
        return true;
    }
    if (event.key() == Qt::Key_F3) {
        m_turner->PriorPage();
        return true;
    }
    return false;
}

// Runs the dialog modally; true only when it was accepted, which Ok() does after the model's
// outcome Ok.
bool RunPosExchangeRecordDialog(PrizeExchangeRecordModel &model, const ui::DialogContext &context)
{
    TFrmPosExchangeRecord dialog(model, context);
    return dialog.exec() == QDialog::Accepted;
}

// The close button, F12 and Escape end the screen through reject and so give 2.
int RunPosExchangeActivityScreen(PrizeExchangeScreenModel &model, const ui::DialogContext &context)
{
    TFrmPosExchangeActivity screen(model, context);
    return screen.exec() == QDialog::Accepted ? 1 : 2;
}

} // namespace cards
