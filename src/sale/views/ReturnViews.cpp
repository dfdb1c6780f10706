/*
 * Runs the two modal steps of a goods return: entering the number of the earlier order, then
 * ticking the lines to take back. Each dialog holds only a reference to its model; user actions
 * change the model, and Refresh draws the widgets anew from it. The TTouchSaleDialogs methods at
 * the end create the model before the dialog, so it outlives the dialog and can be read after OK.
 * The first step yields an order number and an authoriser, and the second takes an authoriser
 * along with the earlier order.
 */
#include "sale/views/ReturnViews.h"

#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "sale/views/ItemPickerViews.h"
#include "services/posorder.h"
#include "ui/LayoutHelpers.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sale {

namespace {

QString ReturnText(const std::string &text) { return QString::fromStdString(text); }

//! The check column's box in the middle of its cell, where a touch ticks it.
class CentredCheckDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws in two passes: first the cell without its own indicator, then the box alone at the
    // centred place.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        QStyle *style = StyleOf(option);
        // The copy is taken while HasCheckIndicator is still set; the flag is cleared further down
        // for the cell only, so the style does not draw a second box at the edge.
        QStyleOptionViewItem box = cell;
        box.rect = CheckRect(cell);
        box.state &= ~QStyle::State_HasFocus;
        box.state |= cell.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        // the cell as the view draws it, without the box at its left edge
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, option.widget);
    }

    // Hits are tested against the same CheckRect that paint uses, so the visible box and the touch
    // area agree. Events other than these mouse events go to the base class, which keeps toggling
    // by keyboard working.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
            && type != QEvent::MouseButtonDblClick)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
            return false;
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        // A click beside the box, or with another button, is reported as not handled and changes
        // nothing.
        if (mouse->button() != Qt::LeftButton || !CheckRect(cell).contains(mouse->position().toPoint()))
            return false;
        // Press and double click are consumed without a change; the release alone toggles. A
        // double click has two releases, so an unticked box goes to ticked and back to unticked.
        if (type != QEvent::MouseButtonRelease)
            return true;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // Writing the check state makes the table emit itemChanged, through which the dialog
        // passes the tick on to its model.
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

private:
    // An option without a widget falls back to the application's style.
    static QStyle *StyleOf(const QStyleOptionViewItem &option)
    {
        return option.widget ? option.widget->style() : QApplication::style();
    }
    // The style supplies only the size of the box; its position is replaced by the centre of the
    // cell. A 16 x 16 box in a 60 x 30 cell at (0, 0) lands at (22, 7).
    static QRect CheckRect(const QStyleOptionViewItem &cell)
    {
        const QRect box = StyleOf(cell)->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, cell.widget);
        return QStyle::alignedRect(cell.direction, Qt::AlignCenter, box.size(), cell.rect);
    }
};

} // namespace

// --- the number of the earlier order -----------------------------------------------------------

TFrmTouchReturnOrder::TFrmTouchReturnOrder(ReturnOrderNoModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmTouchReturnOrder"));
    setWindowTitle(ReturnText(ReturnOrderNoModel::kCaption));
    auto *layout = new QVBoxLayout(this);
    auto *head = new QGridLayout();
    head->addWidget(new QLabel(QStringLiteral("原始单据号："), this), 0, 0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edtPosOrder"));
    QFont font = m_edit->font();
    font.setBold(true);
    font.setPixelSize(21);
    m_edit->setFont(font);
    // The filter sees physical keystrokes and those sent by PressKey alike, so both obey the same
    // rule on characters.
    m_edit->installEventFilter(this);
    head->addWidget(m_edit, 0, 1);
    m_extra = new QLabel(QStringLiteral("外部单据号："), this);
    m_extra->setObjectName(QStringLiteral("lblExtra"));
    head->addWidget(m_extra, 1, 0);
    m_extraNo = new QLabel(this);
    m_extraNo->setObjectName(QStringLiteral("lblExtraNo"));
    m_extraNo->setStyleSheet(QStringLiteral("color: teal;"));
    head->addWidget(m_extraNo, 1, 1);
    m_tips = new QLabel(this);
    m_tips->setObjectName(QStringLiteral("lblTips"));
    head->addWidget(m_tips, 2, 0, 1, 2);
    layout->addLayout(head);

    auto *keyboard = new QWidget(this);
    keyboard->setObjectName(QStringLiteral("tchKeyKeyboard"));
    keyboard->setFixedSize(600, 200);
    auto *rows = new QGridLayout(keyboard);
    rows->setSpacing(0);
    rows->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    int column = 0;
    for (const std::string &caption : ReturnOrderNoModel::TouchKeys()) {
        // Each of these four captions opens a new keyboard row at column 0; the others continue
        // the current row.
        if (caption == "Q" || caption == "A" || caption == "Shift" || caption == "Space") {
            ++row;
            column = 0;
        }
        auto *key = new QPushButton(ReturnText(caption), keyboard);
        // Without a focus policy a touched key does not take the focus away from the input field.
        key->setFocusPolicy(Qt::NoFocus);
        key->setMinimumSize(50, 40);
        rows->addWidget(key, row, column++);
        // The caption is captured by value, because the click comes long after the loop variable
        // is gone.
        connect(key, &QPushButton::clicked, this, [this, caption] { PressKey(caption); });
        m_keys.push_back(key);
    }
    layout->addWidget(keyboard);

    auto *buttons = new QHBoxLayout();
    const std::pair<const char *, const char *> captions[] = {
        {"btnUp", "上一单(F4)"}, {"btnDown", "下一单(F5)"}, {"btnOk", "确定(F2)"}, {"btnCancel", "取消(F12)"}};
    for (const auto &[name, caption] : captions) {
        auto *button = new QPushButton(QString::fromUtf8(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button);
        // A std::string copy makes the comparisons in the lambda compare text, not the addresses
        // of literals.
        const std::string which = name;
        // OK and cancel return before the Refresh at the end, which serves only the two steps
        // through the orders.
        connect(button, &QPushButton::clicked, this, [this, which] {
            if (which == "btnUp")
                m_model.Previous();
            else if (which == "btnDown")
                m_model.Next();
            else if (which == "btnOk")
                return Ok();
            else
                return reject();
            Refresh();
        });
    }
    layout->addLayout(buttons);
    // textEdited fires for edits by the user but not for setText, so Refresh does not feed its own
    // text back into the model.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.SetText(text.toStdString()); });
    Refresh();
}

// Finds a key by its caption; null when no key bears it.
QPushButton *TFrmTouchReturnOrder::Key(const std::string &caption) const
{
    for (QPushButton *key : m_keys)
        if (key->text() == ReturnText(caption))
            return key;
    return nullptr;
}

// setText replaces whatever the field holds, so typed text must already be in the model; the
// textEdited connection and PressKey see to that.
void TFrmTouchReturnOrder::Refresh()
{
    m_edit->setText(ReturnText(m_model.Text()));
    m_edit->setCursorPosition(static_cast<int>(m_edit->text().size()));
    m_extra->setVisible(m_model.ExtraVisible());
    m_extraNo->setText(ReturnText(m_model.ExtraNo()));
    m_tips->setText(ReturnText(m_model.Tips()));
}

void TFrmTouchReturnOrder::PressKey(const std::string &caption)
{
    // A caption that stands for no character leaves the field and the model alone.
    const std::optional<char> character = ReturnOrderNoModel::KeyCharacter(caption);
    if (!character)
        return;
    m_edit->setFocus();
    // Moves the cursor to the end and drops any selection, so a touched key appends and backspace
    // removes the last character. With "1203" and the cursor after the 1, an accepted 5 gives
    // "12035".
    m_edit->end(false);
    // the key goes to the field as a keystroke, so its own filter decides
    int code = static_cast<int>(*character);
    if (*character == '\b')
        code = static_cast<int>(Qt::Key_Backspace);
    else if (*character == ' ')
        code = static_cast<int>(Qt::Key_Space);
    // The line edit inserts the text of the event, so the character has to travel there; backspace
    // works by its key code and carries no text.
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier,
                    *character == '\b' ? QString() : QString(QChar::fromLatin1(*character)));
    // sendEvent returns only after the filter and the field have handled the key, so the event may
    // live on the stack and the next line reads the finished text. A refused key leaves that text
    // unchanged.
    QApplication::sendEvent(m_edit, &press);
    m_model.SetText(m_edit->text().toStdString());
}

// Returning true swallows the key. Backspace passes at once, characters from 0x20 to 0x7E are put
// to AcceptsKey, and single characters from 0x7F up, such as é (0xE9), are dropped. Keys without
// text, such as the arrows and function keys, go on to the base class.
bool TFrmTouchReturnOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Backspace)
            return false;
        const QString text = key->text();
        if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() < 0x7F
            && !ReturnOrderNoModel::AcceptsKey(static_cast<char>(text[0].unicode())))
            return true;
        if (text.size() == 1 && text[0].unicode() >= 0x7F)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Function keys and Enter get here because the line edit does not consume them. Enter is handled
// here, before QDialog could turn it into a click on a default button.
void TFrmTouchReturnOrder::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F1: m_edit->setFocus(); return;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter: Ok(); return;
    case Qt::Key_F4: m_model.Previous(); Refresh(); return;
    case Qt::Key_F5: m_model.Next(); Refresh(); return;
    case Qt::Key_F12:
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

// The field's text is taken over once more, then the model decides. If it refuses, the dialog
// stays open with the focus back in the field.
void TFrmTouchReturnOrder::Ok()
{
    m_model.SetText(m_edit->text().toStdString());
    if (m_model.Ok())
        accept();
    else
        m_edit->setFocus();
}

// --- the lines to return -------------------------------------------------------------------

TFrmTouchSelectReturnOrder::TFrmTouchSelectReturnOrder(SelectReturnLinesModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmTouchSelectReturnOrder"));
    setWindowTitle(ReturnText(SelectReturnLinesModel::kCaption));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("请勾选需要退货的商品"), this);
    heading->setObjectName(QStringLiteral("RzLabel1"));
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("asgItem"));
    m_grid->setHorizontalHeaderLabels({QString(), "商品名称", "数量", "单价", "金额"});
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of a delegate, so the grid is made its parent and deletes
    // it.
    m_grid->setItemDelegateForColumn(0, new CentredCheckDelegate(m_grid));
    layout->addWidget(m_grid);
    // The row number serves directly as the model's index, which holds because Refresh fills the
    // grid in the order of Rows().
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == 0)
            m_model.SetChecked(static_cast<std::size_t>(item->row()), item->checkState() == Qt::Checked);
    });
    // Column 2 is the quantity; a double click elsewhere changes no quantity.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == 2) {
            m_model.ChangeQuantity(static_cast<std::size_t>(row));
            Refresh();
        }
    });
    auto *buttons = new QHBoxLayout();
    const std::pair<const char *, const char *> captions[] = {
        {"btnOk", "确认(F2)"}, {"btnCancel", "取消(F12)"}, {"btnAll", "全部退货(F8)"}};
    for (const auto &[name, caption] : captions) {
        auto *button = new QPushButton(QString::fromUtf8(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(button);
        const std::string which = name;
        connect(button, &QPushButton::clicked, this, [this, which] {
            if (which == "btnOk")
                return Ok();
            if (which == "btnCancel")
                return reject();
            // Returning all lines only updates the model and the grid; the dialog stays open until
            // it is confirmed or cancelled.
            m_model.All();
            Refresh();
        });
    }
    layout->addLayout(buttons);
    // Prepare comes before the first Refresh, which shows the rows as the model then has them.
    m_model.Prepare();
    Refresh();
}

void TFrmTouchSelectReturnOrder::Refresh()
{
    // While the blocker lives the grid emits no itemChanged, so filling the cells is not taken for
    // ticking by the user and written back to the model.
    const QSignalBlocker blocker(m_grid);
    const auto rows = m_model.Rows();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto *check = new QTableWidgetItem();
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        check->setCheckState(rows[r].Checked ? Qt::Checked : Qt::Unchecked);
        // The table owns its items and deletes the one that was in the cell before.
        m_grid->setItem(r, 0, check);
        const std::string cells[] = {rows[r].Name, rows[r].Amount, rows[r].Price, rows[r].Money};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(ReturnText(cells[c]));
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Column 0 holds the check box, so text c goes to column c + 1: the amount, c = 1,
            // lands in column 2, the one whose double click changes it.
            m_grid->setItem(r, c + 1, item);
        }
    }
    // The name takes what room is left; quantity, price and amount always show whole.
    ui::FitGridToContents(*m_grid, 1);
}

// Enter is not handled here, unlike in the number dialog, and goes to QDialog.
void TFrmTouchSelectReturnOrder::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2: Ok(); return;
    case Qt::Key_F8: m_model.All(); Refresh(); return;
    case Qt::Key_F12:
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

// A refusal by the model keeps the dialog open.
void TFrmTouchSelectReturnOrder::Ok()
{
    if (m_model.Ok())
        accept();
}

// --- the rows of the sale dialogs ---------------------------------------------------------------

bool TTouchSaleDialogs::InputReturnOrderNo(std::string &orderNo, std::string &authoriser)
{
    // The model gets only a raw pointer, so this shared pointer is declared first and keeps the
    // service alive for as long as the model exists.
    const std::shared_ptr<services::IPOSOrderService> orders = localdb::GetPOSOrderService(false);
    ReturnOrderNoModel model(m_prompt, orders.get());
    // Both calls precede the dialog, whose constructor already reads the model's texts through
    // Refresh.
    model.Create();
    model.Show();
    TFrmTouchReturnOrder dialog(model, m_parent);
    // On cancel neither output string is touched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    orderNo = model.OrderNo();
    authoriser = model.Authoriser();
    return true;
}

bool TTouchSaleDialogs::SelectReturnLines(const model::TPosOrder &earlier,
                                          std::unique_ptr<model::TPosOrder> &returnOrder,
                                          const std::string &authoriser)
{
    // The model asks for a reason through this callback, which leads back to InputReason of these
    // dialogs.
    SelectReturnLinesModel model(
        m_prompt,
        [this](const std::string &label, const std::vector<std::string> &reasons) { return InputReason(label, reasons); },
        earlier, authoriser);
    TFrmTouchSelectReturnOrder dialog(model, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The result is taken out of the model only after OK; on cancel returnOrder keeps what it
    // held.
    returnOrder = model.TakeResult();
    return true;
}

} // namespace sale
