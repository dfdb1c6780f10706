#include "sale/input/KeySequenceText.h"

#include <QKeySequence>
#include <QString>

namespace sale {

bool IsReadableKeySequence(const std::string &text)
{
    const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(text), QKeySequence::PortableText);
    return sequence.count() == 1 && sequence[0].key() != Qt::Key_unknown;
}

} // namespace sale
