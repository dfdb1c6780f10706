/*
 * Lays out the member input dialog and keeps it in step with its model. A panel click selects a
 * medium in the model and calls Refresh, which redraws the panels and the field from the model and
 * closes the dialog once the model's state is Ok or Cancelled. All sizes are fixed in the
 * constructor from one layout flag.
 */
#include "cards/member/TFrmVipCustomerInput.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cards {

namespace {

QString QMember(const std::string &text)
{
    return QString::fromStdString(text);
}


} // namespace

TFrmVipCustomerInput::TFrmVipCustomerInput(MemberInputModel &model, const ui::DialogContext &context,
                                           QWidget *parent)
    : MediumInputView(context, parent)
    , m_model(model)
{
    const bool large = model.LargeLayout();
    // As 0 or 1 this switches the extra size on: the width is 460 + 120 * 0 = 460, or 460 + 120 *
    // 1 = 580 in the large layout.
    const int grow = large ? 1 : 0;
    setObjectName("FrmVipCustomerInput");
    setWindowTitle(QMember(membertexts::kCaption));
    setFixedSize(460 + 120 * grow, 425 + 180 * grow);

    static const char *names[5] = {"pnlAll", "pnlCardNo", "pnlPhone", "pnlBCode", "pnlIcCard"};
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QPushButton(this);
        panel->setObjectName(names[i]);
        // Without focus or auto-default, a panel can't take the keyboard away from the edit field
        // or answer Enter.
        panel->setFocusPolicy(Qt::NoFocus);
        panel->setAutoDefault(false);
        panel->setFixedSize(81 + 22 * grow, 50 + 22 * grow);
        // Panel i stands for the enum value i - 1, so pnlAll is -1 and pnlIcCard is 3. Refresh
        // uses the same shift, so the names, the enum and m_panels must change together.
        const auto medium = static_cast<MemberMedium>(i - 1);
        connect(panel, &QPushButton::clicked, this, [this, medium] {
            m_model.SelectMedium(medium);
            m_edit->setFocus();
            Refresh();
        });
        m_panels[i] = panel;
    }
    const int top = 70 + 30 * grow;
    m_tips->setGeometry(10, top, width() - 20, 24);
    m_edit->setGeometry(10, top + 28, width() - 20, 36 + 10 * grow);

    auto *pad = new QWidget(this);
    pad->setObjectName("TouchKey");
    const int keyW = large ? 140 : 110;
    const int keyH = large ? 122 : 90;
    const int padTop = top + 72 + 45 * grow;
    pad->setGeometry(10, padTop, keyW * 4, keyH * 4);
    const char *const rows[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", "00", "←"}};
    auto addKey = [&](const char *caption, int x, int y, int w, int h) {
        AddKey(caption, pad)->setGeometry(x, y, w, h);
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            addKey(rows[r][c], c * keyW, r * keyH, keyW, keyH);
    addKey("确定", 3 * keyW, 0, keyW, 2 * keyH);
    addKey("取消", 3 * keyW, 2 * keyH, keyW, 2 * keyH);
    // The keypad decides the final height: 142 + 4 * 90 + 10 = 512 in the normal layout and 217 +
    // 4 * 122 + 10 = 715 in the large one, both above the heights set earlier.
    setFixedHeight(std::max(height(), padTop + 4 * keyH + 10));
    InstallKeyRouting();
    // Refresh uses every entry of m_panels unchecked, so it can run only after the loop has filled
    // them.
    Refresh();
}

void TFrmVipCustomerInput::Refresh()
{
    for (int i = 0; i < 5; ++i) {
        const auto medium = static_cast<MemberMedium>(i - 1);
        const MemberPanel &state = m_model.Panel(medium);
        QPushButton *panel = m_panels[i];
        panel->setText(QMember(m_model.Caption(medium)));
        panel->setVisible(state.Visible);
        panel->move(state.Left, 8);
        panel->setStyleSheet(m_model.Selected() == medium ? "background: yellow; border: 2px inset gray;" : "");
    }
    ShowText(m_model.Prompt(), m_model.Edit(), m_model.EditSelected(), m_model.EditMenuAllowed());
    if (m_model.State() == MemberInputModel::Outcome::Ok)
        accept();
    else if (m_model.State() == MemberInputModel::Outcome::Cancelled)
        reject();
}

bool TFrmVipCustomerInput::SelectByKey(int qtKey)
{
    // True means the key chose a medium. Nothing is redrawn here, so the panels show the change at
    // the next Refresh.
    switch (qtKey) {
    case Qt::Key_F5:
        m_model.SelectMedium(MemberMedium::All);
        return true;
    case Qt::Key_F6:
        m_model.SelectMedium(MemberMedium::CardNo);
        return true;
    case Qt::Key_F7:
        m_model.SelectMedium(MemberMedium::Phone);
        return true;
    case Qt::Key_F8:
        m_model.SelectMedium(MemberMedium::PayCode);
        return true;
    default:
        return false;
    }
}

void RunVipCustomerInputDialog(MemberInputModel &model, const ui::DialogContext &context)
{
    TFrmVipCustomerInput dialog(model, context);
    // The result of exec is dropped: the caller finds the outcome in the model, which must outlive
    // the dialog.
    dialog.exec();
}

} // namespace cards
