/*
 * Renders widgets to images and tests whether their texts can be read. CheckVisibleText first runs
 * Render so that the children have their final sizes, then walks them by widget kind. Labels and
 * buttons go through CheckText, which looks for missing glyphs and then compares a grab with the
 * text against one without it; item views and line edits get the glyph test alone. Fonts and grabs
 * need a running QApplication.
 */
#include "ui/ScreenRender.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTextLayout>
#include <QWidget>

#include <functional>

namespace ui {

namespace {

// Counts the unified ideographs, CJK punctuation and the full-width forms, so a text holding only
// a full-width colon (U+FF1A) is Chinese here too.
bool IsChinese(char32_t ch)
{
    return (ch >= 0x4E00 && ch <= 0x9FFF) || (ch >= 0x3000 && ch <= 0x303F)
           || (ch >= 0xFF00 && ch <= 0xFFEF);
}

//! True when laying the text out with `font` (and Qt's font fallback, as painting does) needs
//! the missing-glyph box for any character.
bool HasMissingGlyph(const QString &text, const QFont &font)
{
    QString laidOut = text;
    // QTextLayout breaks lines at the separator character, not at a plain newline.
    laidOut.replace('\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    layout.beginLayout();
    // glyphRuns covers only text placed in lines, so lines are created until the text runs out.
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
            // Glyph index 0 is the font's missing-glyph box; a run that fell back to another font
            // has that font's own indexes.
            if (glyph == 0)
                return true;
        }
    }
    return false;
}

//! Pixels that differ between two renderings of the same widget.
int DifferentPixels(const QImage &a, const QImage &b)
{
    // Pictures of different sizes can't be compared by position, so every pixel of the first
    // counts: 100 by 20 gives 2000.
    if (a.size() != b.size())
        return a.width() * a.height();
    // One shared 32-bit format lets each scan line be read as QRgb values, whatever format the
    // grabs came in.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (p[col] != q[col])
                ++count;
        }
    }
    return count;
}

//! Checks one text shown by `owner`; `setText` swaps the text for the blank rendering.
void CheckText(QWidget &owner,
               const QString &text,
               const std::function<void(const QString &)> &setText,
               QStringList &problems,
               int &chinese)
{
    const QString where = owner.objectName().isEmpty()
                              ? QString::fromLatin1(owner.metaObject()->className())
                              : owner.objectName();
    bool hasChinese = false;
    for (const char32_t ch : text.toUcs4()) {
        if (IsChinese(ch))
            hasChinese = true;
    }
    // This must come before the pixel test, because missing-glyph boxes leave ink too and would
    // pass as visible text.
    if (HasMissingGlyph(text, owner.font())) {
        problems
            << QString("%1: \"%2\" has characters no installed font can draw").arg(where, text);
        return;
    }
    const QImage withText = owner.grab().toImage();
    // Only the text changes between the two grabs, so frame and background cancel out. The text is
    // put back straight after the second grab, as the widget goes on being used.
    setText(QString());
    const QImage blank = owner.grab().toImage();
    setText(text);
    const int inked = DifferentPixels(withText, blank);
    // Three changed pixels or fewer count as nothing painted, four pass. Only a text that passes
    // adds to the Chinese count, and it adds one however many characters it has.
    if (inked < 4)
        problems << QString("%1: \"%2\" paints no visible glyphs").arg(where, text);
    else if (hasChinese)
        ++chinese;
}

} // namespace

bool UseCjkFont()
{
    // Checked first because Qt would silently substitute another font for an unknown family; on
    // false the application font is left as it was.
    if (!QFontDatabase::families().contains(kCjkFontFamily))
        return false;
    QFont font(kCjkFontFamily);
    // pointSize is -1 for a font sized in pixels, hence the fallback to 10.
    font.setPointSize(QApplication::font().pointSize() > 0 ? QApplication::font().pointSize() : 10);
    QApplication::setFont(font);
    return true;
}

QImage Render(QWidget &widget)
{
    widget.show();
    widget.ensurePolished();
    // Layout requests and resizes are queued on show; let them settle before painting.
    QCoreApplication::sendPostedEvents();
    // The outer layout goes first, since it sets the sizes that the children's own layouts then
    // divide up.
    if (QLayout *layout = widget.layout())
        layout->activate();
    for (QWidget *child : widget.findChildren<QWidget *>()) {
        if (QLayout *layout = child->layout())
            layout->activate();
    }
    return widget.grab().toImage();
}

bool SavePng(QWidget &widget, const QString &path)
{
    return Render(widget).save(path, "PNG");
}

QStringList CheckVisibleText(QWidget &widget, int *chineseTexts)
{
    Render(widget);
    QStringList problems;
    int chinese = 0;
    for (QWidget *child : widget.findChildren<QWidget *>()) {
        // isVisibleTo asks whether the child would show along with the widget, so pages and panels
        // hidden inside it are passed over, as are children with no area.
        if (!child->isVisibleTo(&widget) || child->width() <= 0 || child->height() <= 0)
            continue;
        if (auto *label = qobject_cast<QLabel *>(child)) {
            const QString text = label->text();
            // A label showing a picture paints no text to compare.
            if (!text.isEmpty() && label->pixmap().isNull())
                CheckText(
                    *label,
                    text,
                    [label](const QString &t) { label->setText(t); },
                    problems,
                    chinese);
        } else if (auto *button = qobject_cast<QAbstractButton *>(child)) {
            const QString text = button->text();
            if (!text.trimmed().isEmpty())
                CheckText(
                    *button,
                    text,
                    [button](const QString &t) { button->setText(t); },
                    problems,
                    chinese);
        } else if (auto *view = qobject_cast<QAbstractItemView *>(child);
                   view != nullptr && qobject_cast<QHeaderView *>(child) == nullptr) {
            // Grid cells are painted by the view: their glyphs are checked, not their pixels.
            const QAbstractItemModel *model = view->model();
            // Header views are item views too, but the condition above keeps them out. A view
            // without a model has no cells to walk.
            for (int r = 0; model != nullptr && r < model->rowCount(); ++r) {
                for (int c = 0; c < model->columnCount(); ++c) {
                    const QString text = model->index(r, c).data().toString();
                    if (!text.isEmpty() && HasMissingGlyph(text, view->font()))
                        problems << QString("%1: cell \"%2\" has characters no installed font "
                                            "can draw")
                                        .arg(view->objectName(), text);
                }
            }
        } else if (auto *edit = qobject_cast<QLineEdit *>(child)) {
            // In the other echo modes the field doesn't show its text as typed, so its glyphs
            // don't matter, and a password stays out of the problem list.
            if (edit->echoMode() == QLineEdit::Normal
                && HasMissingGlyph(edit->text(), edit->font()))
                problems << QString("%1: \"%2\" has characters no installed font can draw")
                                .arg(edit->objectName(), edit->text());
        }
    }
    if (chineseTexts != nullptr)
        *chineseTexts = chinese;
    return problems;
}

} // namespace ui
