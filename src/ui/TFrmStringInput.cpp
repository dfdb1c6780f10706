/*
 * Lets the user enter a text in one line edit, from the touch keyboard, a real keyboard or a list
 * of ready-made memos, and accepts it only if the model has no objection. The model's mode decides
 * the layout: codes get a character filter and validator, other texts may get a panel for choosing
 * an input method. The constructor adds up the form's height while it adds the parts, and fixes
 * the size once all are in the layout. Handlers that change the box or the input method give the
 * focus back to it, so typing can go on at once.
 */
#include "ui/TFrmStringInput.h"

#include "core/prompt/PromptTexts.h"
#include "ui/TFrmTouchSelectMemo.h"
#include "ui/TouchKeyboard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

namespace texts = core::prompt_texts;

// The width holds in each mode. The height is a starting value for a form with the input-method
// panel and the title beside the box; the constructor adjusts it for other layouts.
constexpr int kStringInputWidth = 574;
constexpr int kStringInputHeight = 444;
// Serves as the row height of the grid, as the base of the panel's height and as the amount taken
// off a form without the panel, so a change moves all three.
constexpr int kImeRowHeight = 50;
constexpr int kImeColumnWidth = 180;
constexpr int kKeyboardHeight = 353;
//! The box shows a code of this many digits whole.
constexpr int kEditDigits = 16;

// Builds a button that takes no focus, so the cursor stays in the box when it is tapped, and that
// is not auto-default, so QDialog does not click it on Enter.
QPushButton *CommandButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumHeight(34);
    return button;
}

} // namespace

TFrmStringInput::TFrmStringInput(const core::StringInputModel &model,
                                 const std::string &initial,
                                 bool imeOff,
                                 const DialogContext &context,
                                 QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
    , m_title(new QLabel(Q(model.Title()), this))
    , m_edit(new QLineEdit(Q(initial), this))
    , m_keyboard(nullptr)
    , m_select(nullptr)
{
    setObjectName("FrmStringInput");
    setWindowTitle(Q(texts::kNumberCaption));
    m_title->setObjectName("lblTitle");
    m_edit->setObjectName("edtStr");
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edit->setMinimumHeight(34);
    if (imeOff || m_model.Mode() == core::StringInputMode::Code)
        m_edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    if (m_model.Mode() == core::StringInputMode::Code) {
        // The filter judges typed characters one by one; the validator below covers text that
        // arrives in other ways.
        InstallCharFilter(m_edit, &core::StringInputModel::AcceptsCodeChar);
        // Pasted text is held to the same characters as typed keys.
        m_edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression("[0-9A-Za-z,]*"), m_edit));
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    auto *top = new QHBoxLayout;
    QPushButton *clear = CommandButton("btnClear", Q(texts::kClear), this);
    const bool keys = Context().shortcutsShown;
    QPushButton *ok = CommandButton("btnOk", Q(core::KeyCaption(texts::kOk, "Enter", keys)), this);
    QPushButton *cancel =
        CommandButton("btnCancel", Q(core::KeyCaption(texts::kCancel, "ESC", keys)), this);
    // The box always has room for a whole code; a title too long to stand beside it takes a
    // line of its own above it, and the form grows by that line.
    m_edit->setMinimumWidth(m_edit->fontMetrics().horizontalAdvance(QString(kEditDigits, QLatin1Char('0'))) + 12);
    // Adds up the width that title, box, margins and the three buttons want on a single line, to
    // be compared with the fixed form width.
    int beside = m_title->sizeHint().width() + m_edit->minimumWidth() + layout->contentsMargins().left()
                 + layout->contentsMargins().right() + 4 * top->spacing();
    for (QPushButton *button : {clear, ok, cancel})
        beside += button->sizeHint().width();
    int height = kStringInputHeight;
    if (beside > kStringInputWidth) {
        m_title->setWordWrap(true);
        layout->addWidget(m_title);
        // The 8 is the left and right margin of 4 each. A wrapped title 40 pixels high raises 444
        // to 444 + 40 + 3 = 487, and a form without the panel then drops to 437.
        height += m_title->heightForWidth(kStringInputWidth - 8) + layout->spacing();
    } else {
        top->addWidget(m_title);
    }
    top->addWidget(m_edit, 1);
    top->addWidget(clear);
    top->addWidget(ok);
    top->addWidget(cancel);
    layout->addLayout(top);

    if (m_model.ShowsImePanel()) {
        auto *panel = new QWidget(this);
        panel->setObjectName("pnlIme");
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        // Created in this branch only: without the panel m_ime and m_select stay null, and the
        // methods using the grid are called or connected just here.
        m_ime = new QTableWidget(panel);
        m_ime->setObjectName("asgIme");
        m_ime->horizontalHeader()->hide();
        m_ime->verticalHeader()->hide();
        m_ime->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_ime->setFocusPolicy(Qt::NoFocus);
        row->addWidget(m_ime, 1);
        m_select = CommandButton("btnSelect", Q(texts::kQuickMemo), panel);
        m_select->setVisible(m_model.ShowsQuickMemo());
        row->addWidget(m_select);
        panel->setFixedHeight(kImeRowHeight + 4);
        layout->addWidget(panel);
        // Fills the grid before its clicks are connected; the set of input methods is read once
        // and not refreshed later.
        BuildImeGrid();
        connect(m_ime, &QTableWidget::cellClicked, this, [this](int r, int c) { ChooseIme(r, c); });
        connect(m_select, &QPushButton::clicked, this, [this] { PickQuickMemo(); });
    } else {
        // Codes have no input-method panel: the form is shorter by its height.
        height -= kImeRowHeight;
    }

    m_keyboard = new TouchKeyboard(m_edit, m_model.ShowsCommaKey(), this);
    m_keyboard->setFixedHeight(kKeyboardHeight);
    layout->addWidget(m_keyboard, 1);
    // Never shorter than its parts: the keyboard's last row stays inside the form.
    height = std::max(height, layout->totalMinimumSize().height());
    // Has to follow the last addWidget, since the minimum height above counts only what is already
    // in the layout.
    setFixedSize(kStringInputWidth, height);

    connect(clear, &QPushButton::clicked, this, [this] {
        m_edit->clear();
        m_edit->setFocus();
    });
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallKeyRouting();
}

std::string TFrmStringInput::Text() const
{
    return S(m_edit->text());
}

void TFrmStringInput::PressOk()
{
    // The model returns a refusal text or nothing. A refusal is shown and the dialog stays open
    // with the entry unchanged, so it can be corrected.
    if (const auto refusal = m_model.CheckOk(Text())) {
        ShowRefusal(*refusal);
        return;
    }
    accept();
}

bool TFrmStringInput::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    return RouteOkCancel(key, [this] { PressOk(); });
}

void TFrmStringInput::OnShown()
{
    m_edit->setFocus();
    // Puts the cursor behind the initial text without selecting it, so the first key appends
    // rather than replaces.
    m_edit->end(false);
}

void TFrmStringInput::BuildImeGrid()
{
    // English first, then every offered input method, three cells a row.
    std::vector<std::pair<QString, QString>> cells; // caption, cell text
    // The second string is the fixed mark ChooseIme compares with, so the caption can be in
    // another language.
    cells.emplace_back(Q(texts::kEnglishIme), "English");
    for (const std::string &name : Context().inputMethods)
        cells.emplace_back(Q(name), Q(name));
    const int count = static_cast<int>(cells.size());
    // Rounds up: 3 entries give 5 / 3 = 1 row, 4 entries give 6 / 3 = 2 rows. English is present
    // even with no method offered, so there is at least one row.
    const int rows = (count + 2) / 3;
    // A single row has just as many columns as entries, which leaves no blank cells beside them.
    const int columns = rows == 1 ? count : 3;
    m_ime->setRowCount(rows);
    m_ime->setColumnCount(columns);
    for (int c = 0; c < columns; ++c)
        m_ime->setColumnWidth(c, kImeColumnWidth);
    for (int r = 0; r < rows; ++r)
        m_ime->setRowHeight(r, kImeRowHeight);
    for (int i = 0; i < count; ++i) {
        auto *item = new QTableWidgetItem(cells[static_cast<std::size_t>(i)].first);
        item->setData(Qt::UserRole, cells[static_cast<std::size_t>(i)].second);
        item->setTextAlignment(Qt::AlignCenter);
        // Entry 4 lands in row 1, column 1. Places after the last entry in a final row get no
        // item.
        m_ime->setItem(i / 3, i % 3, item);
    }
}

void TFrmStringInput::ChooseIme(int row, int column)
{
    QTableWidgetItem *chosen = m_ime->item(row, column);
    // A tap on a blank place in the last row finds no item and changes nothing.
    if (chosen == nullptr)
        return;
    // English switches input methods off on the box; any other entry lets one work.
    const bool english = chosen->data(Qt::UserRole).toString() == "English";
    m_edit->setAttribute(Qt::WA_InputMethodEnabled, !english);
    // Goes over the whole grid so that the earlier choice loses its bold blue look when the new
    // one gets it.
    for (int r = 0; r < m_ime->rowCount(); ++r) {
        for (int c = 0; c < m_ime->columnCount(); ++c) {
            if (QTableWidgetItem *item = m_ime->item(r, c)) {
                QFont font = item->font();
                font.setBold(item == chosen);
                item->setFont(font);
                item->setForeground(item == chosen ? QColor(Qt::blue) : QColor(Qt::black));
            }
        }
    }
    m_ime->setCurrentCell(row, column);
    m_edit->setFocus();
}

void TFrmStringInput::PickQuickMemo()
{
    std::optional<std::string> chosen;
    // A selector supplied by the context takes precedence; the built-in list opens only when there
    // is none.
    if (Context().selectQuickMemo) {
        chosen = Context().selectQuickMemo();
    } else {
        // Without a memo source in the context the list opens empty, so it can only be cancelled.
        TFrmTouchSelectMemo list(Context().quickMemos ? Context().quickMemos()
                                                      : std::vector<core::QuickMemo>{},
                                 Context(),
                                 this);
        if (list.exec() == QDialog::Accepted)
            chosen = list.Chosen();
    }
    // After a cancel chosen is empty and the text stays. Otherwise the model combines old text and
    // memos, and the result replaces the whole content of the box.
    if (chosen)
        m_edit->setText(Q(core::StringInputModel::AppendQuickMemo(Text(), *chosen)));
    m_edit->setFocus();
}

} // namespace ui
