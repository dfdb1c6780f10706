#include "ui/CaptionButton.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>
#include <optional>

namespace ui {

namespace {

//! The free pixels the style keeps around a push button's caption.
constexpr int kCaptionMargin = 8;

bool IsWide(QChar c)
{
    return c.unicode() >= 0x2E80; // CJK characters and their punctuation
}

bool IsOpening(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char('[') || c == QChar(0xFF08) || c == QChar(0x3010);
}

bool IsClosingOrStop(QChar c)
{
    return c == QLatin1Char(')') || c == QLatin1Char(']') || c == QChar(0xFF09) || c == QChar(0x3011)
           || c == QChar(0xFF0C) || c == QChar(0x3002) || c == QChar(0xFF01);
}

} // namespace

QString CaptionInLines(const QString &caption, const QFontMetrics &metrics, int width)
{
    if (caption.contains(QLatin1Char('\n')) || metrics.horizontalAdvance(caption) + kCaptionMargin <= width)
        return caption;
    // The break that fits, before a bracket or at a space first, between two characters
    // otherwise; with none that fits, the narrowest.
    struct Break
    {
        QString Lines;
        int Wider = 0;
        int Rank = 0; // 0: a fitting break at a bracket or space, 1: another fitting one, 2: none fits
    };
    std::optional<Break> best;
    for (qsizetype at = 1; at < caption.size(); ++at) {
        const QChar before = caption.at(at - 1);
        const QChar next = caption.at(at);
        const bool space = next == QLatin1Char(' ');
        const bool natural = space || IsOpening(next);
        if (IsOpening(before) || !(natural || (IsWide(before) && IsWide(next) && !IsClosingOrStop(next))))
            continue;
        const QString first = caption.left(at).trimmed();
        const QString second = caption.mid(space ? at + 1 : at).trimmed();
        if (first.isEmpty() || second.isEmpty())
            continue;
        Break candidate{first + QLatin1Char('\n') + second,
                        std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second)), 0};
        candidate.Rank = candidate.Wider + kCaptionMargin > width ? 2 : natural ? 0 : 1;
        // a tie goes to the later break: the longer first line
        if (!best || candidate.Rank < best->Rank || (candidate.Rank == best->Rank && candidate.Wider <= best->Wider))
            best = std::move(candidate);
    }
    return best ? best->Lines : caption;
}

CaptionButton::CaptionButton(QWidget *parent) : QPushButton(parent) {}

void CaptionButton::SetCaption(const QString &caption)
{
    m_caption = caption;
    Fit();
}

void CaptionButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    Fit();
}

void CaptionButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Fit();
}

void CaptionButton::Fit()
{
    const QString shown = CaptionInLines(m_caption, fontMetrics(), width());
    if (shown != text())
        setText(shown);
}

} // namespace ui
