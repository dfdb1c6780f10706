/*
 * Builds the settings dialog from the screen model's page and control tables and keeps widgets and
 * model in step. A widget's signal passes the user's input to one of the model's User calls; the
 * model's observer then has Refresh write the control's state back to its widget. The m_updating
 * flag and signal blockers keep that write-back from being taken for new input. ShowTouchSetupForm
 * makes the model before the dialog, and OnShown runs the model's Show before it refreshes the
 * widgets and sets the first focus. Save accepts the dialog only when SaveTouchSetup reports that
 * it stored the settings.
 */
#include "settings/views/TouchSetupDialog.h"

#include "params/session/SessionState.h"
#include "settings/views/ActionGridView.h"
#include "ui/ScreenRender.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace settings {

namespace {

//! A list box the wheel turns only while it has the focus: a page scrolled with the wheel passes
//! over the lists under the pointer without changing them.
class TFocusedWheelCombo final : public QComboBox
{
public:
    // QComboBox takes the focus from the wheel by default, which would make hasFocus() true in
    // wheelEvent below. StrongFocus leaves only Tab and click, so turning the wheel over the list
    // cannot give it the focus.
    explicit TFocusedWheelCombo(QWidget *parent) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        if (!hasFocus()) {
            event->ignore(); // on to the scrolling page
            return;
        }
        QComboBox::wheelEvent(event);
    }
};

constexpr int kWidth = 455;
constexpr int kHeight = 495;

// Tells BuildPage which kinds need a separate label on the left. Check boxes, radio buttons,
// groups, buttons and labels draw their caption themselves in BuildControl.
bool HasSideCaption(ControlKind kind)
{
    return kind == ControlKind::PickList || kind == ControlKind::EditableList
           || kind == ControlKind::Number || kind == ControlKind::Text;
}

//! The support tool a Ctrl+Alt key runs; null for other keys.
const char *RepairActionOfKey(int key)
{
    // The names are handed unchanged to the model's RepairAction, so their spelling is part of the
    // key and not display text: Ctrl+Alt+R sends "actRepirOrderExecute" exactly as written. The
    // literals live as long as the program, so the returned pointer needs no owner.
    switch (key) {
    case Qt::Key_Q:
        return "actSqlExecute";
    case Qt::Key_R:
        return "actRepirOrderExecute";
    case Qt::Key_C:
        return "actChangeOrderExecute";
    case Qt::Key_A:
        return "actAddOrderExecute";
    case Qt::Key_K:
        return "actAppKeyExecute";
    case Qt::Key_D:
        return "actRepairDateExecute";
    default:
        return nullptr;
    }
}

} // namespace

// The order matters: the widgets are built first, then the observers are set, then RefreshAll
// fills everything in. Lists come out of BuildControl without entries and get them only from
// Refresh.
TTouchSetupDialog::TTouchSetupDialog(TTouchSetupModel &model,
                                     TTouchSetupSaveEnvironment saveEnvironment,
                                     const ui::DialogContext &context,
                                     QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(model)
    , m_saveEnvironment(std::move(saveEnvironment))
{
    setObjectName("TFrmTouchSetup");
    setWindowTitle(ui::Q("前台系统设置"));
    // CustomizeWindowHint turns off the default title-bar hints, so just the title is left. The
    // user leaves through the save, btnCancel, F12 or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kWidth, kHeight);
    // "宋体" at 12 pixels; the CJK font stands in for it here.
    QFont font(ui::kCjkFontFamily);
    font.setPixelSize(12);
    setFont(font);
    setStyleSheet("QTabBar::tab { height: 30px; }");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_top = new QTabWidget(this);
    m_top->setObjectName("pgcSetup");
    m_top->setTabPosition(QTabWidget::North);
    layout->addWidget(m_top, 1);
    // The outer loop takes the pages without a parent and the inner one the pages under
    // tabHardware, both in table order. A page naming any other parent gets no tab.
    for (const TSetupPage &page : TTouchSetupModel::Pages()) {
        if (!page.Parent.empty())
            continue;
        QWidget *built = BuildPage(page);
        const int index = m_top->addTab(built, ui::Q(m_model.Controls().At(page.Name).Caption));
        // The stored index stays valid because tabs are never removed or moved here; RefreshPages
        // only hides them, and a hidden tab keeps its index.
        m_pageTabs[page.Name] = {m_top, index};
        if (page.Name == "tabHardware") {
            m_hardware = new QTabWidget(built);
            m_hardware->setObjectName("pgcHardware");
            m_hardware->setTabPosition(QTabWidget::South);
            // The inner tabs go into the layout that BuildPage gave the holder, so BuildPage must
            // set a layout even for a page without groups.
            built->layout()->addWidget(m_hardware);
            for (const TSetupPage &sub : TTouchSetupModel::Pages()) {
                if (sub.Parent != page.Name)
                    continue;
                const int subIndex = m_hardware->addTab(
                    BuildPage(sub), ui::Q(m_model.Controls().At(sub.Name).Caption));
                m_pageTabs[sub.Name] = {m_hardware, subIndex};
            }
        }
    }

    auto *bottom = new QWidget(this);
    bottom->setObjectName("pnlBottom");
    auto *rows = new QVBoxLayout(bottom);
    {
        // the quick set-up row, hidden until Ctrl+Alt+S; a row of its own above the keys, as
        // the form's width has no room for the model list beside them
        auto *row = new QWidget(bottom);
        row->setObjectName("pnlType");
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new QLabel(ui::Q("POS机型号"), row));
        const TSetupControl &types = m_model.Controls().At("cbbSystemType");
        QWidget *combo = BuildControl(types, row);
        // Controls outside the pages are entered in m_widgets by hand. Refresh finds a widget only
        // through this map, so without the entry the model's changes would not reach it.
        m_widgets["cbbSystemType"] = combo;
        line->addWidget(combo, 1);
        QWidget *setup = BuildControl(m_model.Controls().At("btnSetup"), row);
        m_widgets["btnSetup"] = setup;
        line->addWidget(setup);
        // With the row itself registered, a change of "pnlType" in the model shows or hides the
        // label, the list and the button together.
        m_widgets["pnlType"] = row;
        rows->addWidget(row);
    }
    auto *buttons = new QHBoxLayout;
    rows->addLayout(buttons);
    {
        // the self-check, at the left of the bar
        auto *check = new QPushButton(ui::Q(m_model.Controls().At("btnServiceDesk").Caption), bottom);
        check->setObjectName("btnServiceDesk");
        check->setMinimumHeight(34);
        buttons->addWidget(check);
        m_widgets["btnServiceDesk"] = check;
        connect(check, &QPushButton::clicked, this, [this] { m_model.UserClick("btnServiceDesk"); });
    }
    buttons->addStretch(1);
    // These two are not made by BuildControl, which would send their clicks to the model's
    // UserClick; they act on the dialog through Save and reject instead. Being in m_widgets, they
    // still follow the model's enabled state, visibility and caption.
    for (const char *name : {"btnSave", "btnCancel"}) {
        auto *button = new QPushButton(ui::Q(m_model.Controls().At(name).Caption), bottom);
        button->setObjectName(name);
        button->setMinimumHeight(34);
        buttons->addWidget(button);
        m_widgets[name] = button;
    }
    // The casts hold because the loop above has just stored QPushButton objects under both names.
    // It must run first: operator[] on a missing name would insert a null.
    connect(static_cast<QPushButton *>(m_widgets["btnSave"]), &QPushButton::clicked, this,
            [this] { Save(); });
    connect(static_cast<QPushButton *>(m_widgets["btnCancel"]), &QPushButton::clicked, this,
            [this] { reject(); });
    layout->addWidget(bottom);

    // A notice that arrives while Refresh is writing a widget is dropped, so a write-back cannot
    // start another refresh inside itself.
    m_model.Controls().SetObserver([this](const std::string &name) {
        if (!m_updating)
            Refresh(name);
    });
    // Grids have their own path: a layout change reloads the view registered for that grid, and a
    // grid without a view is passed over.
    m_model.Layout().SetObserver([this](layout::TGridId grid) {
        if (const auto it = m_grids.find(grid); it != m_grids.end())
            it->second->Reload();
    });
    RefreshAll();
    InstallKeyRouting();
}

TTouchSetupDialog::~TTouchSetupDialog()
{
    // Both lambdas capture this dialog, and the model outlives it. Left in place, the next change
    // in the model would call into a destroyed object.
    m_model.Controls().SetObserver({});
    m_model.Layout().SetObserver({});
}

// Returns a holder without a parent; the caller's addTab takes it over. Groups become form
// sections in one scrolling column, and their widgets and labels are registered by control name
// for Refresh.
QWidget *TTouchSetupDialog::BuildPage(const TSetupPage &page)
{
    auto *holder = new QWidget;
    holder->setObjectName(QString::fromStdString(page.Name));
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(2, 2, 2, 2);
    // An empty page is filled with a stretch, except tabHardware, where the inner tab widget is
    // added later and needs the whole space.
    if (page.Groups.empty()) {
        if (page.Name != "tabHardware")
            outer->addStretch(1);
        return holder;
    }
    auto *scroll = new QScrollArea(holder);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);
    for (const TSetupGroup &group : page.Groups) {
        QWidget *box = content;
        QFormLayout *form = nullptr;
        // A group with a caption or a name gets a frame; with neither, its rows stand on a plain
        // widget without margins. Only a named group is registered, so only such a group can be
        // shown or hidden as a whole through the model.
        if (!group.Caption.empty() || !group.Name.empty()) {
            auto *groupBox = new QGroupBox(ui::Q(group.Caption), content);
            if (!group.Name.empty()) {
                groupBox->setObjectName(QString::fromStdString(group.Name));
                m_widgets[group.Name] = groupBox;
            }
            form = new QFormLayout(groupBox);
            box = groupBox;
            column->addWidget(groupBox);
        } else {
            auto *plain = new QWidget(content);
            form = new QFormLayout(plain);
            form->setContentsMargins(0, 0, 0, 0);
            box = plain;
            column->addWidget(plain);
        }
        for (const std::string &name : group.Controls) {
            const TSetupControl &control = m_model.Controls().At(name);
            QWidget *widget = BuildControl(control, box);
            m_widgets[name] = widget;
            if (HasSideCaption(control.Kind) && !control.Caption.empty()) {
                auto *label = new QLabel(ui::Q(control.Caption), box);
                // The label is kept so that Refresh can hide it along with its field; otherwise a
                // hidden field would leave its caption standing alone.
                m_labels[name] = label;
                form->addRow(label, widget);
            } else {
                form->addRow(widget);
            }
        }
    }
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    return holder;
}

// Makes the widget for one control and connects it to the model. The signals used, such as
// activated, clicked and textEdited, come from the user's actions and not from setter calls, so
// Refresh does not trigger them. The memo is the exception and checks m_updating.
QWidget *TTouchSetupDialog::BuildControl(const TSetupControl &control, QWidget *parent)
{
    // The lambdas capture this copy by value, since they run long after the call has returned.
    const std::string name = control.Name;
    QWidget *widget = nullptr;
    switch (control.Kind) {
    case ControlKind::PickList:
    case ControlKind::EditableList: {
        auto *combo = new TFocusedWheelCombo(parent);
        combo->setEditable(control.Kind == ControlKind::EditableList);
        connect(combo, qOverload<int>(&QComboBox::activated), this,
                [this, name](int index) { m_model.UserSelect(name, index); });
        // An editable list reports in two ways: a picked entry through activated as an index,
        // typed text through the line edit as a string.
        if (combo->isEditable())
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, name](const QString &t) {
                m_model.UserSetText(name, ui::S(t));
            });
        widget = combo;
        break;
    }
    case ControlKind::CheckBox: {
        auto *check = new QCheckBox(ui::Q(control.Caption), parent);
        connect(check, &QCheckBox::clicked, this,
                [this, name](bool on) { m_model.UserSetChecked(name, on); });
        widget = check;
        break;
    }
    case ControlKind::RadioButton: {
        auto *radio = new QRadioButton(ui::Q(control.Caption), parent);
        connect(radio, &QRadioButton::clicked, this,
                [this, name](bool on) { m_model.UserSetChecked(name, on); });
        widget = radio;
        break;
    }
    case ControlKind::RadioGroup: {
        auto *box = new QGroupBox(ui::Q(control.Caption), parent);
        auto *rows = new QVBoxLayout(box);
        auto *group = new QButtonGroup(box);
        for (std::size_t i = 0; i < control.Entries.size(); ++i) {
            auto *radio = new QRadioButton(ui::Q(control.Entries[i]), box);
            // The button id is the entry's position, so idClicked hands UserSelect the same index
            // a list would: the third entry gives 2. The buttons are made once, here; Refresh
            // later moves only the check mark.
            group->addButton(radio, static_cast<int>(i));
            rows->addWidget(radio);
        }
        connect(group, &QButtonGroup::idClicked, this,
                [this, name](int id) { m_model.UserSelect(name, id); });
        widget = box;
        break;
    }
    case ControlKind::Number:
    case ControlKind::Text: {
        auto *edit = new QLineEdit(parent);
        if (control.Kind == ControlKind::Number) {
            // The range is uneven, but its two ends are equally long: -9999999 and 99999999 both
            // take eight characters. With a validator set, editingFinished comes only for
            // acceptable text, so UserLeaveField is not called for a field left empty.
            edit->setValidator(new QIntValidator(-9999999, 99999999, edit));
            connect(edit, &QLineEdit::editingFinished, this, [this, name] { m_model.UserLeaveField(name); });
        }
        connect(edit, &QLineEdit::textEdited, this,
                [this, name](const QString &t) { m_model.UserSetText(name, ui::S(t)); });
        widget = edit;
        break;
    }
    case ControlKind::Memo: {
        auto *memo = new QPlainTextEdit(parent);
        memo->setMinimumHeight(120);
        // QPlainTextEdit has no signal for user edits alone; textChanged also follows
        // setPlainText. The flag keeps text written by Refresh from going back to the model as
        // typed input.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, name, memo] {
            if (!m_updating)
                m_model.UserSetText(name, ui::S(memo->toPlainText()));
        });
        widget = memo;
        break;
    }
    case ControlKind::Picture: {
        auto *picture = new QLabel(parent);
        picture->setFixedSize(320, 240);
        picture->setScaledContents(true);
        widget = picture;
        break;
    }
    case ControlKind::Label: {
        auto *label = new QLabel(ui::Q(control.Caption), parent);
        label->setWordWrap(true);
        // The reminder of the order-button page.
        if (name == "lblRelogin")
            label->setStyleSheet("color: red;");
        widget = label;
        break;
    }
    case ControlKind::Grid: {
        layout::TGridId grid{};
        // A name GridByName does not know gets an empty widget in place of a view, so the form row
        // still exists and the code below has an object to name.
        if (layout::GridByName(name, grid)) {
            auto *view = new TActionGridView(m_model.Layout(), grid, parent);
            m_grids[grid] = view;
            widget = view;
        } else {
            widget = new QWidget(parent);
        }
        break;
    }
    case ControlKind::Button: {
        auto *button = new QPushButton(ui::Q(control.Caption), parent);
        connect(button, &QPushButton::clicked, this, [this, name] { m_model.UserClick(name); });
        widget = button;
        break;
    }
    case ControlKind::Page:
    case ControlKind::Panel:
        widget = new QWidget(parent);
        break;
    }
    // Each case above sets the widget. A new kind added without a case would arrive here with a
    // null pointer.
    widget->setObjectName(QString::fromStdString(name));
    return widget;
}

QWidget *TTouchSetupDialog::Control(const std::string &name) const
{
    const auto it = m_widgets.find(name);
    return it == m_widgets.end() ? nullptr : it->second;
}

// Writes one control's model state into its widget. Both early returns come before m_updating is
// set, so the flag cannot be left on by them. A control without a widget is ignored.
void TTouchSetupDialog::Refresh(const std::string &name)
{
    const TSetupControl &control = m_model.Controls().At(name);
    if (control.Kind == ControlKind::Page) {
        RefreshPages();
        return;
    }
    QWidget *widget = Control(name);
    if (!widget)
        return;
    m_updating = true;
    // The blocker silences the signals of this widget until the method returns; m_updating covers
    // what it cannot, namely notices coming from the model.
    const QSignalBlocker blocker(widget);
    widget->setEnabled(control.Enabled);
    widget->setVisible(control.Visible);
    if (const auto label = m_labels.find(name); label != m_labels.end())
        label->second->setVisible(control.Visible);
    switch (control.Kind) {
    case ControlKind::PickList:
    case ControlKind::EditableList: {
        auto *combo = static_cast<QComboBox *>(widget);
        combo->clear();
        for (const std::string &entry : control.Entries)
            combo->addItem(ui::Q(entry));
        // The entries must be in before the index is set, and the text comes last because
        // setCurrentIndex overwrites the edit field. With index -1 and the text "ABC", the field
        // is first emptied and then shows "ABC".
        combo->setCurrentIndex(control.Index);
        if (combo->isEditable())
            combo->setEditText(ui::Q(control.Text));
        break;
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        static_cast<QAbstractButton *>(widget)->setChecked(control.Checked);
        break;
    case ControlKind::RadioGroup: {
        // findChildren returns the direct children in the order they were created, so position i
        // is entry i. The blocker on the box does not cover its children, hence one for each
        // button.
        const auto buttons = widget->findChildren<QRadioButton *>();
        for (int i = 0; i < buttons.size(); ++i) {
            const QSignalBlocker block(buttons[i]);
            buttons[i]->setChecked(i == control.Index);
        }
        break;
    }
    case ControlKind::Number:
    case ControlKind::Text: {
        auto *edit = static_cast<QLineEdit *>(widget);
        // The user's own typing also comes back through the observer. Setting the same text again
        // would send the cursor to the end, so a digit typed in the middle of "1234" would throw
        // the user out of place.
        if (edit->text() != ui::Q(control.Text))
            edit->setText(ui::Q(control.Text));
        break;
    }
    case ControlKind::Memo: {
        auto *memo = static_cast<QPlainTextEdit *>(widget);
        // As with the line edit, equal text is left alone: setPlainText would reset the cursor and
        // the undo history while the user types.
        if (memo->toPlainText() != ui::Q(control.Text))
            memo->setPlainText(ui::Q(control.Text));
        break;
    }
    case ControlKind::Picture: {
        // a picture that cannot be read leaves the one shown
        QPixmap picture;
        if (!control.Text.empty() && picture.load(ui::Q(control.Text)))
            static_cast<QLabel *>(widget)->setPixmap(picture);
        break;
    }
    case ControlKind::Label:
    case ControlKind::Button:
        static_cast<void>(widget);
        // For a QLabel the cast gives null, so a label keeps the caption it was built with; only a
        // button's caption follows the model.
        if (auto *button = qobject_cast<QPushButton *>(widget))
            button->setText(ui::Q(control.Caption));
        break;
    case ControlKind::Grid:
    case ControlKind::Page:
    case ControlKind::Panel:
        break;
    }
    m_updating = false;
}

void TTouchSetupDialog::RefreshPages()
{
    // Visibility goes first: hiding the current tab makes Qt select another, and the active page
    // set afterwards overrides that choice. A page name without a tab leaves the selection as it
    // is.
    for (const auto &[name, tab] : m_pageTabs)
        tab.first->setTabVisible(tab.second, m_model.Controls().Visible(name));
    if (const auto it = m_pageTabs.find(m_model.ActivePage()); it != m_pageTabs.end())
        it->second.first->setCurrentIndex(it->second.second);
    if (const auto it = m_pageTabs.find(m_model.ActiveHardwarePage()); it != m_pageTabs.end())
        it->second.first->setCurrentIndex(it->second.second);
}

void TTouchSetupDialog::RefreshAll()
{
    // Pages are skipped because Refresh would run the whole of RefreshPages for each of them; one
    // call at the end does it.
    for (const std::string &name : m_model.Controls().Names())
        if (m_model.Controls().At(name).Kind != ControlKind::Page)
            Refresh(name);
    RefreshPages();
}

void TTouchSetupDialog::Save()
{
    // F2 reaches this method without going through the button, so the button's enabled state has
    // to be checked here as well.
    if (!m_model.Controls().Enabled("btnSave"))
        return;
    if (SaveTouchSetup(m_model, m_saveEnvironment) == TSaveOutcome::Saved)
        accept();
}

void TTouchSetupDialog::ShowConfig()
{
    m_model.ShowConfig();
    // Both the visibility of the tabs and the active page are read again, whether or not the model
    // sent a notice for a page.
    RefreshPages();
}

bool TTouchSetupDialog::OnDialogKey(core::PromptKey key, const QKeyEvent &event)
{
    static_cast<void>(event);
    switch (key) {
    case core::PromptKey::F2:
        Save();
        return true;
    case core::PromptKey::F12:
    case core::PromptKey::Escape:
        reject();
        return true;
    default:
        return false;
    }
}

void TTouchSetupDialog::keyPressEvent(QKeyEvent *event)
{
    // The modifiers are compared as a whole, so Ctrl+S and Ctrl+Alt+S stay apart and Ctrl+Shift+S
    // matches neither.
    if (event->key() == Qt::Key_S && event->modifiers() == Qt::ControlModifier) {
        ShowConfig();
        return;
    }
    // the report-format manager: Ctrl+D (receipt formats), Ctrl+F (loss-report formats)
    if (event->modifiers() == Qt::ControlModifier && (event->key() == Qt::Key_D || event->key() == Qt::Key_F)) {
        m_model.UserClick(event->key() == Qt::Key_D ? "actDesignReport" : "actDesignAdjustReport");
        return;
    }
    if (event->key() == Qt::Key_S && event->modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
        m_model.ShowSystemType();
        return;
    }
    if (event->key() == Qt::Key_T && event->modifiers() == Qt::ControlModifier) {
        m_model.TestRpc();
        return;
    }
    if (event->key() == Qt::Key_Z && event->modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
        m_model.ResetLptText();
        return;
    }
    // the support tools: Ctrl+Alt+Q/R/C show the repair area with one button, A and K repair
    // the day's key counters, D checks for the database repair tools
    if (event->modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
        // Ctrl+Alt+S and Ctrl+Alt+Z have returned by now. A key without an action, such as
        // Ctrl+Alt+X, gives null and goes on to the base class.
        if (const char *action = RepairActionOfKey(event->key())) {
            m_model.RepairAction(action);
            return;
        }
    }
    ui::TouchDialog::keyPressEvent(event);
}

void TTouchSetupDialog::OnShown()
{
    m_model.Show();
    RefreshAll();
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // The focus comes after RefreshAll because a disabled widget does not accept it. A name
    // without a widget changes nothing.
    if (QWidget *cancel = Control(m_model.FocusControl()))
        cancel->setFocus();
}

void ShowTouchSetupForm(const TTouchSetupEnvironment &environment,
                        const TTouchSetupSaveEnvironment &saveEnvironment,
                        const ui::DialogContext &context,
                        const TModalRunner &runModal)
{
    // The right is checked before the model is made, so a refusal costs no loading.
    if (!environment.Session->CheckPrivilegeWithTip("前台系统设置", "查询"))
        return;
    // The model must be declared before the dialog: locals are destroyed in reverse order, and the
    // dialog's destructor still calls the model.
    TTouchSetupModel model(environment);
    model.Create();
    TTouchSetupDialog dialog(model, saveEnvironment, context);
    if (runModal)
        runModal(dialog);
    else
        dialog.exec();
}

} // namespace settings
