#include "devices/recognition/popup/TFrmShowAiItem.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace devices::recognition {

TFrmShowAiItem::TFrmShowAiItem(TAiItemPopupModel &model, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_model(model)
{
    setWindowTitle(QStringLiteral("AI商品展示"));
    setObjectName("TFrmShowAiItem");
    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    outer->addLayout(row);
    for (int n = 0; n < 3; ++n) {
        Card &card = m_cards[n];
        card.Panel = new QWidget(this);
        card.Panel->setObjectName(QString("pnlAiImage%1").arg(n + 1));
        card.Panel->setFixedSize(160, 220);
        card.Panel->setStyleSheet("background:#ffffff;");
        auto *column = new QVBoxLayout(card.Panel);
        card.Picture = new QLabel(card.Panel);
        card.Picture->setObjectName(QString("imgAi%1").arg(n + 1));
        card.Picture->setFixedSize(140, 110);
        card.Picture->setAlignment(Qt::AlignCenter);
        card.Text = new QLabel(card.Panel);
        card.Text->setObjectName(QString("lbl%1").arg(n + 1));
        card.Text->setWordWrap(true);
        card.Name = new QLabel(card.Panel);
        card.Name->setObjectName(QString("lblAi%1").arg(n + 1));
        card.Name->setWordWrap(true);
        card.Price = new QLabel(card.Panel);
        card.Price->setObjectName(n == 0 ? QString("lblPrice") : QString("lblPrice%1").arg(n + 1));
        card.Price->setStyleSheet("color:#e03c3c; font-weight:bold;");
        column->addWidget(card.Picture);
        column->addWidget(card.Text);
        column->addWidget(card.Name);
        column->addWidget(card.Price);
        for (QWidget *w : {card.Panel, static_cast<QWidget *>(card.Picture), static_cast<QWidget *>(card.Text),
                           static_cast<QWidget *>(card.Name), static_cast<QWidget *>(card.Price)})
            w->installEventFilter(this);
        row->addWidget(card.Panel);
    }
    auto *bottom = new QHBoxLayout;
    m_logo = new QLabel(QStringLiteral("支付宝AI"), this);
    m_logo->setObjectName("imgLogo");
    m_ok = new QPushButton(QStringLiteral("AI识别"), this);
    m_ok->setObjectName("btnOk");
    bottom->addWidget(m_logo);
    bottom->addStretch();
    bottom->addWidget(m_ok);
    outer->addLayout(bottom);
    connect(m_ok, &QPushButton::clicked, this, [this] { m_model.OkClick(); });
    move(m_model.View().Left, m_model.View().Top);
    m_model.Changed = [this] { Refresh(); };
    Refresh();
}

TFrmShowAiItem::~TFrmShowAiItem()
{
    m_model.Changed = nullptr;
}

void TFrmShowAiItem::Refresh()
{
    const TAiPopupView &view = m_model.View();
    for (int n = 0; n < 3; ++n) {
        const TAiCardView &model = view.Cards[n];
        Card &card = m_cards[n];
        QPixmap picture;
        if (!model.Picture.empty() && !picture.load(QString::fromStdString(model.Picture.string())))
            picture = QPixmap();
        card.Picture->setPixmap(picture);
        card.Picture->setVisible(!picture.isNull());
        card.Name->setText(QString::fromStdString(model.Name));
        card.Price->setText(QString::fromStdString(model.Price));
        card.Price->setVisible(model.PriceVisible);
        card.Text->setText(QString::fromStdString(model.TextCardName));
        card.Text->setVisible(!model.TextCardName.empty());
        card.Panel->setToolTip(QString::fromStdString(model.Hint));
    }
    m_logo->setVisible(view.LogoVisible);
    m_ok->setEnabled(view.OkEnabled);
    setWindowFlag(Qt::WindowStaysOnTopHint, view.TopMost);
    setVisible(view.Showing);
}

bool TFrmShowAiItem::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (int n = 0; n < 3; ++n) {
            const Card &card = m_cards[n];
            if (watched == card.Panel || watched == card.Picture || watched == card.Name ||
                watched == card.Price || watched == card.Text) {
                m_model.ChooseCard(n + 1);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmShowAiItem::keyPressEvent(QKeyEvent *event)
{
    if (event->text() == "1") {
        m_model.KeyPress('1');
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace devices::recognition
