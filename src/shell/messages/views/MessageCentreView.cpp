/*
 * Builds the pages of the message centre out of Qt widgets and keeps them in step with their
 * models. Data goes in a circle: a widget signal calls a model method or writes a model field, and
 * the Changed callback given to the model runs Refresh, which redraws the widgets from the model.
 * As Refresh sets the same widgets whose signals feed the model, it silences them with blocked
 * signals or a filling flag. The frame makes its pages late, once the model is initialized, and
 * takes the callbacks away when it is destroyed. The models are held by reference and must outlive
 * the views.
 */
#include "shell/messages/views/MessageCentreView.h"

#include "ui/LayoutHelpers.h"
#include "ui/TouchDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace shell::messages {

namespace {

using ui::Q;
using ui::S;

// In a folder page unread rows are white and bold, read rows grey and in normal weight.
const QColor kReadBackground(0xE0, 0xE0, 0xE0);
const QColor kUnreadBackground(Qt::white);

// Keeps the calendar day only; a time of day in the value has no place in a QDate.
QDate ToQDate(core::TDateTime value)
{
    const core::DateParts d = core::DecodeDate(value);
    return QDate(d.year, d.month, d.day);
}

// Builds the value from year, month and day alone, so a date edited in a box reaches the model
// without a time of day from the box.
core::TDateTime FromQDate(const QDate &date)
{
    return core::EncodeDate(date.year(), date.month(), date.day());
}

QDateEdit *DateBox(QWidget *parent)
{
    auto *box = new QDateEdit(parent);
    box->setCalendarPopup(true);
    box->setDisplayFormat("yyyy-MM-dd");
    return box;
}

//! The date boxes follow the model's dates, and the model the boxes.
void BindDates(QWidget *owner, QDateEdit *from, QDateEdit *to, core::TDateTime &dateFrom, core::TDateTime &dateTo)
{
    // dateFrom and dateTo refer to the model's own fields, and the lambdas write through them long
    // after this function has returned. The fields must therefore live as long as the connections,
    // which end when the box or owner is destroyed.
    QObject::connect(from, &QDateEdit::dateChanged, owner, [&dateFrom](const QDate &d) { dateFrom = FromQDate(d); });
    QObject::connect(to, &QDateEdit::dateChanged, owner, [&dateTo](const QDate &d) { dateTo = FromQDate(d); });
}

// Shows the model's dates in the boxes. A dateTo of 0 counts as not set, and then both boxes keep
// what they show, whatever dateFrom holds.
void ShowDates(QDateEdit *from, QDateEdit *to, core::TDateTime dateFrom, core::TDateTime dateTo)
{
    if (dateTo.Value() == 0)
        return;
    // setDate emits dateChanged, and through BindDates the shown day would be written back over
    // the model's value, dropping any time of day in it. The blockers let the signals through
    // again when the function returns.
    const QSignalBlocker quietFrom(from), quietTo(to);
    from->setDate(ToQDate(dateFrom));
    to->setDate(ToQDate(dateTo));
}

// Makes an empty grid with one column per header. A click selects a whole row and one row at a
// time, which suits the buttons that work on currentRow.
QTableWidget *MakeGrid(QWidget *parent, const QStringList &headers)
{
    auto *grid = new QTableWidget(0, headers.size(), parent);
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

// The flags replace the defaults of a new item, which would allow editing. The grid that takes the
// item through setItem becomes its owner.
QTableWidgetItem *Cell(const std::string &text, bool bold, const QColor &background)
{
    auto *item = new QTableWidgetItem(Q(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QFont font = item->font();
    font.setBold(bold);
    item->setFont(font);
    item->setBackground(background);
    return item;
}

//! A subject cell: the grid HTML of the model in a label.
QLabel *HtmlCell(const std::string &html, bool bold, const QColor &background)
{
    // The label has no parent yet: setCellWidget hands it to the grid, which deletes it when the
    // cell gets another widget.
    auto *label = new QLabel(Q(html));
    label->setTextFormat(Qt::RichText);
    // A child widget does not fill its background by default, so the palette colour set below
    // would not be painted without this.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background);
    label->setPalette(palette);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QPushButton *MakeButton(const char *text, QWidget *parent, QBoxLayout *row)
{
    auto *button = new QPushButton(QString::fromUtf8(text), parent);
    // A click leaves the keyboard focus where it was, for example in the condition field or the
    // body editor.
    button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(button);
    return button;
}

} // namespace

// --- the body editor -----------------------------------------------------------------------

TMessageBodyEditor::TMessageBodyEditor(core::IPrompt *prompt, QWidget *parent)
    : QTextEdit(parent)
    , m_prompt(prompt)
{
    setAcceptRichText(true);
}

// Turns the address that ends at the cursor into a link before Enter is handled. With or without a
// link, the key then goes to the base class, which breaks the line.
void TMessageBodyEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The word just typed becomes a link when it is a web address.
        QTextCursor cursor = textCursor();
        // Only the text from the start of the block to the cursor is looked at, so the end of the
        // pattern means the cursor position.
        const QString block = cursor.block().text().left(cursor.positionInBlock());
        // The run must touch the cursor: after an address followed by a space nothing matches. The
        // pattern is static, so it is built once and not at each Enter.
        static const QRegularExpression address(R"(((?:https?://|www\.)[^\s<>"]+)$)");
        const QRegularExpressionMatch match = address.match(block);
        // Text that is already a link keeps the target it has.
        if (match.hasMatch() && !cursor.charFormat().isAnchor()) {
            const QString url = match.captured(1);
            // Selects the address backwards from the cursor. With "see " and a 15-character
            // address in the block, the cursor goes from 19 to 4 and the anchor stays at 19, so
            // "see " is not touched.
            cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, static_cast<int>(url.size()));
            QTextCharFormat link;
            link.setAnchor(true);
            link.setAnchorHref(url.startsWith("www.") ? "http://" + url : url);
            link.setForeground(Qt::blue);
            link.setFontUnderline(true);
            cursor.mergeCharFormat(link);
            // the line goes on after the address, in plain text
            cursor.setPosition(cursor.anchor());
            // textCursor gave a copy, so the editor must get the moved cursor back. This comes
            // before the plain format below, which applies at the editor's own cursor.
            setTextCursor(cursor);
            // Without this format the new line would inherit the blue, underlined link, and
            // further typing would lengthen it.
            QTextCharFormat plain;
            plain.setAnchor(false);
            plain.setFontUnderline(false);
            plain.setForeground(palette().text());
            setCurrentCharFormat(plain);
        }
    }
    QTextEdit::keyPressEvent(event);
}

// Offers to open the link under the mouse. The base class goes first, so the editor has finished
// with the click before a prompt can appear.
void TMessageBodyEditor::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    const QString href = anchorAt(event->position().toPoint());
    const QUrl url(href);
    // An empty href means that no link was hit. Links with other schemes, such as file or mailto,
    // do nothing here.
    if (href.isEmpty() || !(url.scheme() == "http" || url.scheme() == "https"))
        return;
    // Without a prompt no link is opened. The question shows the real target, since the text of a
    // link may differ from it.
    if (m_prompt && m_prompt->confirm("确定要打开链接吗？\n" + S(href)))
        QDesktopServices::openUrl(url);
}

// --- a folder page ---------------------------------------------------------------------------

TFolderPageView::TFolderPageView(TFolderPageModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName("FmeReceiveMessage");
    auto *layout = new QVBoxLayout(this);
    m_filter = new QWidget(this);
    m_filter->setObjectName("pnlFilter");
    auto *filter = new QHBoxLayout(m_filter);
    filter->addWidget(new QLabel("条件：", m_filter));
    m_condition = new QLineEdit(m_filter);
    filter->addWidget(m_condition);
    filter->addWidget(new QLabel("分店：", m_filter));
    m_branch = new QComboBox(m_filter);
    // Lets eventFilter see double-clicks on the box, for which QComboBox has no signal.
    m_branch->installEventFilter(this);
    filter->addWidget(m_branch);
    filter->addWidget(new QLabel("发件人：", m_filter));
    m_sender = new QComboBox(m_filter);
    filter->addWidget(m_sender);
    layout->addWidget(m_filter);

    m_dates = new QWidget(this);
    auto *dates = new QHBoxLayout(m_dates);
    dates->addWidget(new QLabel("接收日期：", m_dates));
    m_from = DateBox(m_dates);
    m_to = DateBox(m_dates);
    dates->addWidget(m_from);
    dates->addWidget(new QLabel("至", m_dates));
    dates->addWidget(m_to);
    dates->addStretch();
    layout->addWidget(m_dates);

    auto *buttons = new QHBoxLayout;
    // The texts are also the keys of m_buttons, and the connections below look the buttons up by
    // them. A key that is not in this list would make operator[] insert a null pointer.
    for (const char *text : {"全部", "无", "已读", "未读", "刷新", "查看", "删除", "移到收藏夹"})
        m_buttons[text] = MakeButton(text, this, buttons);
    // Only the visible text changes. The key stays 删除, so the connection below and Button still
    // find the button under it.
    if (m_model.DeletesForGood())
        m_buttons["删除"]->setText("永久删除");
    buttons->addStretch();
    layout->addLayout(buttons);

    m_grid = MakeGrid(this, {"", "发件人", "主题", "时间"});
    // Replaces the setting of MakeGrid for this grid. The texts still cannot be edited, as neither
    // Cell nor the tick item in Refresh has the editable flag.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    layout->addWidget(m_grid, 1);

    connect(m_buttons["全部"], &QPushButton::clicked, this, [this] { m_model.TickAll(); });
    connect(m_buttons["无"], &QPushButton::clicked, this, [this] { m_model.TickNone(); });
    connect(m_buttons["已读"], &QPushButton::clicked, this, [this] { m_model.TickRead(); });
    connect(m_buttons["未读"], &QPushButton::clicked, this, [this] { m_model.TickUnread(); });
    connect(m_buttons["删除"], &QPushButton::clicked, this, [this] { m_model.Delete(); });
    connect(m_buttons["移到收藏夹"], &QPushButton::clicked, this, [this] { m_model.MoveToFavourites(); });
    BindDates(this, m_from, m_to, m_model.DateFrom, m_model.DateTo);
    // The condition reaches the model only here, on the refresh button or Enter, while the dates
    // are written at each change of a box.
    const auto refresh = [this] {
        m_model.Condition = S(m_condition->text());
        m_model.Refresh();
    };
    connect(m_buttons["刷新"], &QPushButton::clicked, this, refresh);
    connect(m_condition, &QLineEdit::returnPressed, this, refresh);
    // currentRow is -1 when no cell is current, and the model gets that value as it is.
    connect(m_buttons["查看"], &QPushButton::clicked, this, [this] { m_model.Open(m_grid->currentRow()); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { m_model.Open(row); });
    // setItem in Refresh emits itemChanged too; m_filling keeps those signals from counting as
    // ticks by the user. Only column 0 has check boxes.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling && item->column() == 0)
            m_model.Tick(item->row(), item->checkState() == Qt::Checked);
    });
    // clear, addItem and setCurrentIndex in Refresh also change the index. Without the flag a
    // redraw would choose a branch by itself.
    connect(m_branch, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling)
            return;
        m_model.ChooseBranchItem(index);
    });
    connect(m_sender, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling)
            m_model.ChooseSender(index);
    });
    // Set once all widgets exist, since Refresh uses them. The destructor of the frame takes the
    // callback away again.
    m_model.Changed = [this] { Refresh(); };
    ui::FlattenFramePanels(this);
    Refresh();
}

// Finds a button by its key from the constructor, which may differ from the text it shows. An
// unknown key gives nullptr.
QPushButton *TFolderPageView::Button(const std::string &text) const
{
    const auto it = m_buttons.find(text);
    return it == m_buttons.end() ? nullptr : it->second;
}

// Redraws the page from the model. m_filling stays set until the grid is full, so that signals
// from the combo boxes and the grid do not come back to the model as input.
void TFolderPageView::Refresh()
{
    m_filling = true;
    m_filter->setVisible(m_model.FilterVisible());
    m_dates->setVisible(m_model.DatesVisible());
    m_buttons["移到收藏夹"]->setVisible(m_model.FavouriteVisible());
    if (m_branch->count() != static_cast<int>(m_model.BranchItems().size())) {
        m_branch->clear();
        for (const std::string &item : m_model.BranchItems())
            m_branch->addItem(Q(item));
    }
    m_branch->setCurrentIndex(m_model.ChosenBranch());
    // The senders are filled anew each time, which loses the current index, so the chosen sender
    // has to be set after the loop.
    m_sender->clear();
    for (const std::string &item : m_model.SenderItems())
        m_sender->addItem(Q(item));
    m_sender->setCurrentIndex(m_model.ChosenSender());
    ShowDates(m_from, m_to, m_model.DateFrom, m_model.DateTo);
    const std::vector<TFolderRow> &rows = m_model.Rows();
    // Rows from the last run are reused; setItem and setCellWidget below replace and delete what
    // they held. Surplus rows go here.
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TFolderRow &row = rows[r];
        const QColor background = row.Read ? kReadBackground : kUnreadBackground;
        auto *tick = Cell("", !row.Read, background);
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        tick->setCheckState(row.Ticked ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(r, 0, tick);
        m_grid->setItem(r, 1, Cell(row.Sender, !row.Read, background));
        // The empty item makes the cell selectable like its neighbours; the label set next covers
        // it with the subject.
        m_grid->setItem(r, 2, Cell("", !row.Read, background));
        m_grid->setCellWidget(r, 2, HtmlCell(row.Subject, !row.Read, background));
        m_grid->setItem(r, 3, Cell(row.Time, !row.Read, background));
    }
    m_filling = false;
    FitSubjectColumn();
}

bool TFolderPageView::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true ends the event here, so the combo box itself does not get the double-click.
    if (watched == m_branch && event->type() == QEvent::MouseButtonDblClick) {
        m_model.PickBranch();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFolderPageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitSubjectColumn();
}

// Has to run whenever the viewport or the rows may have changed, so both resizeEvent and Refresh
// end with it.
void TFolderPageView::FitSubjectColumn()
{
    // The subject takes the width the other columns leave, less 5 pixels.
    const int others = m_grid->columnWidth(0) + m_grid->columnWidth(1) + m_grid->columnWidth(3);
    // With a viewport of 800 and 300 for the other columns the subject gets 495. With 330 only 25
    // would be left, so the lower bound of 60 applies.
    m_grid->setColumnWidth(2, std::max(60, m_grid->viewport()->width() - others - 5));
}

// --- the sent box ----------------------------------------------------------------------------

TSentBoxView::TSentBoxView(TSentBoxModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName("FmeSendMessage");
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel("条件：", this));
    m_condition = new QLineEdit(this);
    top->addWidget(m_condition);
    m_from = DateBox(this);
    m_to = DateBox(this);
    top->addWidget(m_from);
    top->addWidget(new QLabel("至", this));
    top->addWidget(m_to);
    m_details = new QCheckBox("显示明细", this);
    m_read = new QCheckBox("显示已读", this);
    m_unread = new QCheckBox("显示未读", this);
    for (QCheckBox *box : {m_details, m_read, m_unread})
        top->addWidget(box);
    layout->addLayout(top);
    auto *buttons = new QHBoxLayout;
    QPushButton *refresh = MakeButton("刷新", this, buttons);
    QPushButton *open = MakeButton("查看", this, buttons);
    m_pin = MakeButton("设为置顶", this, buttons);
    m_unpin = MakeButton("取消置顶", this, buttons);
    buttons->addStretch();
    layout->addLayout(buttons);
    m_grid = MakeGrid(this, {"收件人", "主题", "时间"});
    layout->addWidget(m_grid, 1);

    BindDates(this, m_from, m_to, m_model.DateFrom, m_model.DateTo);
    // As on the folder page, the condition is handed over only when the list is read again.
    const auto reread = [this] {
        m_model.Condition = S(m_condition->text());
        m_model.Refresh();
    };
    connect(refresh, &QPushButton::clicked, this, reread);
    connect(m_condition, &QLineEdit::returnPressed, this, reread);
    connect(open, &QPushButton::clicked, this, [this] { m_model.Open(m_grid->currentRow()); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { m_model.Open(row); });
    connect(m_pin, &QPushButton::clicked, this, [this] { m_model.SetPinned(m_grid->currentRow(), true); });
    connect(m_unpin, &QPushButton::clicked, this, [this] { m_model.SetPinned(m_grid->currentRow(), false); });
    connect(m_details, &QCheckBox::toggled, this, [this](bool on) { m_model.SetShowDetails(on); });
    connect(m_read, &QCheckBox::toggled, this, [this](bool on) { m_model.SetShowRead(on); });
    connect(m_unread, &QCheckBox::toggled, this, [this](bool on) { m_model.SetShowUnread(on); });
    m_model.Changed = [this] { Refresh(); };
    ui::FlattenFramePanels(this);
    Refresh();
}

// No filling flag is needed here: the grid's only connected signal is the double-click, which
// filling does not cause, so it is enough to quiet the check boxes and the date boxes.
void TSentBoxView::Refresh()
{
    // setChecked emits toggled when the state changes, and the connections would then call the
    // model's setters in the middle of a redraw.
    for (QCheckBox *box : {m_details, m_read, m_unread})
        box->blockSignals(true);
    m_details->setChecked(m_model.ShowDetails());
    m_read->setChecked(m_model.ShowRead());
    m_unread->setChecked(m_model.ShowUnread());
    for (QCheckBox *box : {m_details, m_read, m_unread})
        box->blockSignals(false);
    m_pin->setVisible(m_model.PinVisible());
    m_unpin->setVisible(m_model.PinVisible());
    ShowDates(m_from, m_to, m_model.DateFrom, m_model.DateTo);
    const std::vector<TSentRow> &rows = m_model.Rows();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TSentRow &row = rows[r];
        m_grid->setItem(r, 0, Cell(row.People, row.Bold, Qt::white));
        // A row with a negative Copy shows its subject as rich text in a label, in normal weight.
        // The other rows show it as plain text in the weight of the row.
        if (row.Copy < 0) {
            m_grid->setItem(r, 1, Cell("", false, Qt::white));
            m_grid->setCellWidget(r, 1, HtmlCell(row.Subject, false, Qt::white));
        } else {
            // The reused row may still hold a label from the last run, which would cover the plain
            // item set next.
            m_grid->removeCellWidget(r, 1);
            m_grid->setItem(r, 1, Cell(row.Subject, row.Bold, Qt::white));
        }
        m_grid->setItem(r, 2, Cell(row.Time, row.Bold, Qt::white));
    }
}

// --- the compose page ------------------------------------------------------------------------

TComposeView::TComposeView(TComposeModel &model, core::IPrompt *prompt, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName("FmeEditMessage");
    auto *layout = new QVBoxLayout(this);
    auto *to = new QHBoxLayout;
    m_recipientsButton = MakeButton("接收人：", this, to);
    m_recipients = new QLineEdit(this);
    m_recipients->setReadOnly(true);
    to->addWidget(m_recipients);
    layout->addLayout(to);
    auto *subject = new QHBoxLayout;
    QPushButton *subjectButton = MakeButton("主题：", this, subject);
    m_subject = new QLineEdit(this);
    // The limit holds for typed text and also for text that Refresh puts in.
    m_subject->setMaxLength(static_cast<int>(kMaxSubjectLength));
    subject->addWidget(m_subject);
    layout->addLayout(subject);
    auto *files = new QHBoxLayout;
    QPushButton *filesButton = MakeButton("附件：", this, files);
    m_attachments = new QListWidget(this);
    m_attachments->setMaximumHeight(60);
    m_attachments->setFlow(QListView::LeftToRight);
    files->addWidget(m_attachments, 1);
    QPushButton *add = MakeButton("添加", this, files);
    QPushButton *remove = MakeButton("删除", this, files);
    layout->addLayout(files);
    m_editor = new TMessageBodyEditor(prompt, this);
    // The editor's own formatting commands.
    auto *tools = new QToolBar(this);
    tools->setObjectName("tlbFormat");
    // Adds a checkable action that passes its new state to apply. connect keeps its own copy of
    // the function, so the temporary made from each lambda below may go.
    const auto toggle = [this, tools](const char *text, const std::function<void(bool)> &apply) {
        QAction *action = tools->addAction(QString::fromUtf8(text));
        action->setCheckable(true);
        connect(action, &QAction::toggled, this, apply);
    };
    toggle("粗体", [this](bool on) { m_editor->setFontWeight(on ? QFont::Bold : QFont::Normal); });
    toggle("斜体", [this](bool on) { m_editor->setFontItalic(on); });
    toggle("下划线", [this](bool on) { m_editor->setFontUnderline(on); });
    tools->addAction("撤销", m_editor, &QTextEdit::undo);
    tools->addAction("重做", m_editor, &QTextEdit::redo);
    layout->addWidget(tools);
    layout->addWidget(m_editor, 1);
    auto *send = new QWidget(this);
    send->setObjectName("pnlSend");
    // The filter sits on the panel alone: a click on one of its buttons goes to that button, a
    // click beside them reaches eventFilter.
    send->installEventFilter(this);
    auto *sendRow = new QHBoxLayout(send);
    QPushButton *sendButton = MakeButton("发送", send, sendRow);
    QPushButton *preview = MakeButton("预览", send, sendRow);
    sendRow->addStretch();
    layout->addWidget(send);

    connect(m_recipientsButton, &QPushButton::clicked, this, [this] { m_model.ChooseRecipients(); });
    connect(subjectButton, &QPushButton::clicked, this, [this] { m_model.EditSubject(); });
    connect(filesButton, &QPushButton::clicked, this, [this] { m_model.EditSubject(); });
    // textEdited fires for typing but not for setText, so Refresh can set the subject without an
    // echo to the model.
    connect(m_subject, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.SetSubject(S(text)); });
    connect(add, &QPushButton::clicked, this, [this] { m_model.AddAttachment(); });
    connect(remove, &QPushButton::clicked, this, [this] { m_model.RemoveAttachment(m_attachments->currentRow()); });
    // Both forms of the body are taken from the editor at the same change, so the HTML and the
    // plain text in one call belong together.
    connect(m_editor, &QTextEdit::textChanged, this, [this] {
        m_model.SetBody(S(m_editor->toHtml()), S(m_editor->toPlainText()));
    });
    connect(sendButton, &QPushButton::clicked, this, [this] { m_model.Send(); });
    connect(preview, &QPushButton::clicked, this, [this] { m_model.Preview(); });
    m_model.Changed = [this] { Refresh(); };
    ui::FlattenFramePanels(this);
    Refresh();
}

void TComposeView::Refresh()
{
    m_recipients->setText(Q(m_model.RecipientsText()));
    // setText moves the cursor to the end, which would disturb typing in the middle of the
    // subject, so the field is set only when the texts differ.
    if (S(m_subject->text()) != m_model.Subject())
        m_subject->setText(Q(m_model.Subject()));
    m_attachments->clear();
    for (const std::string &name : m_model.AttachmentNames())
        m_attachments->addItem(Q(name));
    // Loading the editor drops its cursor position and undo history, so it happens only for a new
    // revision. m_revision starts at -1: a model at revision 0 is loaded by the first call, and
    // later calls leave the editor alone until the number changes.
    if (m_revision != m_model.BodyRevision()) {
        m_revision = m_model.BodyRevision();
        // Keeps textChanged from reporting the load to the model; the one SetBody call below does
        // that instead.
        const QSignalBlocker quiet(m_editor);
        if (m_model.BodyHtml().empty())
            m_editor->clear();
        else
            m_editor->setHtml(Q(m_model.BodyHtml()));
        // Gives the model the HTML as the editor writes it, with the matching plain text. An empty
        // body is passed as an empty string, because toHtml returns a whole page frame even for an
        // empty document.
        m_model.SetBody(m_model.BodyHtml().empty() ? std::string() : S(m_editor->toHtml()),
                        S(m_editor->toPlainText()));
    }
}

bool TComposeView::eventFilter(QObject *watched, QEvent *event)
{
    // The panel is recognised by its object name, as the class keeps no pointer to it; the name
    // must match the one set in the constructor.
    if (watched->objectName() == "pnlSend" && event->type() == QEvent::MouseButtonRelease) {
        m_model.AddBodyText();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- the frame -------------------------------------------------------------------------------

TMessageCentreView::TMessageCentreView(TMessageCentreModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName("FmeMessageCenter");
    auto *layout = new QHBoxLayout(this);
    auto *navigation = new QVBoxLayout;
    m_first = new QListWidget(this);
    m_first->setObjectName("nbgWrite");
    for (const TNavigationEntry &entry : TMessageCentreModel::FirstGroup())
        m_first->addItem(Q(entry.Text));
    m_second = new QListWidget(this);
    m_second->setObjectName("nbgMessages");
    for (const TNavigationEntry &entry : TMessageCentreModel::SecondGroup())
        m_second->addItem(Q(entry.Text));
    // The visible text of an entry is what the model gets to choose by, so changing a text here
    // alone would break the navigation.
    for (QListWidget *group : {m_first, m_second}) {
        navigation->addWidget(group);
        connect(group, &QListWidget::itemClicked, this,
                [this](QListWidgetItem *item) { m_model.Choose(S(item->text())); });
    }
    auto *exit = new QToolButton(this);
    exit->setObjectName("imgExit");
    exit->setText("返回");
    exit->setToolTip(TMessageCentreModel::kExitHint);
    exit->setAutoRaise(true);
    connect(exit, &QToolButton::clicked, this, [this] { m_model.Exit(); });
    navigation->addWidget(exit);
    layout->addLayout(navigation);
    // Starts without pages; BuildPages fills it during the first Refresh that finds the model
    // initialized.
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);
    m_model.Changed = [this] { Refresh(); };
    Refresh();
}

TMessageCentreView::~TMessageCentreView()
{
    // The callbacks point to this view and its pages, and the model lives on after them. The pages
    // still exist at this point, since QWidget deletes its children only after this body has run.
    m_model.Changed = nullptr;
    // The page models are asked for only under the same condition that BuildPages needs to make
    // their views.
    if (m_model.Initialized()) {
        m_model.Compose().Changed = nullptr;
        m_model.SentBox().Changed = nullptr;
        for (auto &[page, view] : m_folders)
            m_model.Folder(page).Changed = nullptr;
    }
}

void TMessageCentreView::BuildPages()
{
    // The work is done once, as later calls find m_pageViews filled. Before the model is
    // initialized nothing happens, and the next Refresh tries again.
    if (!m_pageViews.empty() || !m_model.Initialized())
        return;
    // The order here is only the order in the stack; Refresh finds a page through m_pageViews and
    // not by its index.
    for (const TCentrePage page : {TCentrePage::Compose, TCentrePage::Inbox, TCentrePage::Deleted, TCentrePage::All,
                                   TCentrePage::Sent, TCentrePage::Favourites, TCentrePage::System}) {
        QWidget *view = nullptr;
        if (page == TCentrePage::Compose)
            view = m_compose = new TComposeView(m_model.Compose(), m_model.Env().Prompt, m_pages);
        else if (page == TCentrePage::Sent)
            view = m_sent = new TSentBoxView(m_model.SentBox(), m_pages);
        else
            view = m_folders[page] = new TFolderPageView(m_model.Folder(page), m_pages);
        m_pages->addWidget(view);
        m_pageViews[page] = view;
    }
}

void TMessageCentreView::Refresh()
{
    BuildPages();
    // The entry is found by its text and hidden, not removed, so it can come back when the model
    // allows it.
    for (int i = 0; i < m_first->count(); ++i)
        if (S(m_first->item(i)->text()) == TMessageCentreModel::kSetCentreReceivers)
            m_first->item(i)->setHidden(!m_model.SetReceiversVisible());
    // While the pages are not built the map is empty and the stack stays as it is.
    if (const auto it = m_pageViews.find(m_model.Page()); it != m_pageViews.end())
        m_pages->setCurrentWidget(it->second);
}

void TMessageCentreView::keyPressEvent(QKeyEvent *event)
{
    // F12 arrives here when the focused child leaves it unhandled, and does the same as the exit
    // button.
    if (event->key() == Qt::Key_F12) {
        m_model.Exit();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The model may have become initialized while the frame was hidden, so showing it gives BuildPages
// another chance.
void TMessageCentreView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Refresh();
}

} // namespace shell::messages
