/*
 * Builds the dialog's widgets once, in the constructor, and from then on copies the model's state
 * into them in Refresh. Clicks and function keys change the model alone; the buttons' captions,
 * places and colours follow at the next Refresh. The same Refresh closes the dialog once the model
 * reports an outcome, so a handler that changes the model has to be followed by it.
 */
#include "cards/input/TFrmCardUserInput.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cards {

namespace {

QString QInput(const std::string &text)
{
    return QString::fromStdString(text);
}


} // namespace

TFrmCardUserInput::TFrmCardUserInput(CardUserInputModel &model, const ui::DialogContext &context, QWidget *parent)
    : MediumInputView(context, parent)
    , m_model(model)
{
    const bool large = model.LargeLayout();
    // A factor of 0 or 1, so each size below is the small layout's value plus the large layout's
    // extra.
    const int grow = large ? 1 : 0;
    setObjectName("FrmCardUserInput");
    setWindowTitle(QInput(inputtexts::kCaption));
    setFixedSize(367 + 120 * grow, 425 + 180 * grow);

    // The index is cast to InputMedium below, so the order of these names has to match the enum's
    // values.
    static const char *names[4] = {"pnlCardNo", "pnlPhone", "pnlBCode", "pnlICCard"};
    for (int i = 0; i < 4; ++i) {
        auto *button = new QPushButton(this);
        button->setObjectName(names[i]);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        button->setFixedSize(82 + 30 * grow, 50 + 30 * grow);
        const auto medium = static_cast<InputMedium>(i);
        connect(button, &QPushButton::clicked, this, [this, medium] {
            m_model.SelectMedium(medium);
            m_edit->setFocus();
            Refresh();
        });
        m_media[i] = button;
    }
    const int top = 70 + 30 * grow;
    m_tips->setGeometry(8, top, width() - 16, 24);
    m_edit->setGeometry(8, top + 28, width() - 16, 36 + 10 * grow);

    auto *pad = new QWidget(this);
    pad->setObjectName("TouchKey");
    // Both layouts keep 8 pixels under the pad: the small one starts at 142 and is 275 high,
    // ending at 417 of 425; the large one starts at 182 and is 415 high, ending at 597 of 605.
    pad->setGeometry(8, top + 72 + 10 * grow, width() - 16, height() - top - 80 - 10 * grow);
    auto *keys = new QGridLayout(pad);
    keys->setContentsMargins(0, 0, 0, 0);
    const char *const rows[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", "00", "←"}};
    std::vector<QPushButton *> added;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            QPushButton *key = AddKey(rows[r][c], pad);
            keys->addWidget(key, r, c);
            added.push_back(key);
        }
    QPushButton *ok = AddKey("确定", pad);
    QPushButton *cancel = AddKey("取消", pad);
    // The two wide keys share the fourth column, confirm over rows 0 and 1 and cancel over rows 2
    // and 3.
    keys->addWidget(ok, 0, 3, 2, 1);
    keys->addWidget(cancel, 2, 3, 2, 1);
    added.push_back(ok);
    added.push_back(cancel);
    // A push button has a fixed height by default; without the expanding policy the keys would not
    // fill their grid cells.
    for (QPushButton *key : added)
        key->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    InstallKeyRouting();
    Refresh();
}

void TFrmCardUserInput::Refresh()
{
    for (int i = 0; i < 4; ++i) {
        const auto medium = static_cast<InputMedium>(i);
        const MediumButton &state = m_model.Button(medium);
        QPushButton *button = m_media[i];
        button->setText(QInput(m_model.Caption(medium)));
        button->setVisible(state.Visible);
        button->move(state.Left, 8);
        button->setStyleSheet(m_model.Selected() == medium ? "background: yellow; border: 2px inset gray;"
                                                           : "");
    }
    ShowText(m_model.Prompt(), m_model.Edit(), m_model.EditSelected(), m_model.EditMenuAllowed());
    // The final text is shown before the dialog closes, and an undecided model leaves it open.
    if (m_model.State() == CardUserInputModel::Outcome::Ok)
        accept();
    else if (m_model.State() == CardUserInputModel::Outcome::Cancelled)
        reject();
}

bool TFrmCardUserInput::SelectByKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_F5:
        m_model.SelectMedium(InputMedium::CardNo);
        return true;
    case Qt::Key_F6:
        m_model.SelectMedium(InputMedium::Phone);
        return true;
    case Qt::Key_F7:
        m_model.SelectMedium(InputMedium::PayCode);
        return true;
    case Qt::Key_F8:
        m_model.SelectMedium(InputMedium::IcCard);
        return true;
    default:
        // False lets Forward go on and try the key as a character.
        return false;
    }
}

void RunCardUserInputDialog(CardUserInputModel &model, const ui::DialogContext &context)
{
    TFrmCardUserInput dialog(model, context);
    // The result of exec is not needed: the caller reads the outcome from the model it passed in.
    dialog.exec();
}

} // namespace cards
