// The quick cash window as far as its keys go, for the cases of the keys typed around its show:
// Enter settles the sale, Esc leaves it, and, as the till's, it takes no key pressed before it
// showed.
#pragma once

#include "core/prompt/KeysAfterShow.h"
#include "ui/InputStamps.h"
#include "ui/TouchDialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace uitest {

class TQuickCashKeys : public ui::TouchDialog
{
public:
    explicit TQuickCashKeys(QWidget *parent) : ui::TouchDialog(ui::DialogContext{}, parent, true)
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(Cash);
        resize(300, 200);
        InstallKeyRouting();
    }
    QLineEdit *Cash = new QLineEdit;

protected:
    void OnShown() override
    {
        m_keys.Shown(ui::LastInputMark());
        Cash->setFocus();
    }
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override
    {
        if (!m_keys.Takes(event.key(), event.timestamp(), event.isAutoRepeat()))
            return true;
        return RouteOkCancel(key, [this] { accept(); });
    }

private:
    core::KeysAfterShow m_keys;
};

} // namespace uitest
