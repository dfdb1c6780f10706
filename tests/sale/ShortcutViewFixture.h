// The sale screen's real view for the key tests: shortcuts switched on over a layout whose main
// list gives the named functions their key texts, and the view shown and active with actions
// that only record that they ran, so that a key press answers which actions it ran.
#pragma once

#include "SaleFixture.h"
#include "UiTestApp.h"
#include "config/PosConfig.h"
#include "sale/SaleActions.h"
#include "sale/views/SaleFrameView.h"
#include "support/DeviceSettings.h"

#include <QKeyCombination>
#include <QLineEdit>
#include <QTest>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sale::testing {

//! Device settings with PosOption EnableShortcut on.
inline std::shared_ptr<config::TRetailPosConfig> ShortcutsOn()
{
    auto pos = std::make_shared<config::TRetailPosConfig>(testsupport::TempDeviceSettings());
    pos->PosOption.EnableShortcut = true;
    return pos;
}

//! A layout whose main list holds the (function name, shortcut text) entries.
inline std::unique_ptr<model::TTouchFormStyle>
ShortcutStyle(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    auto style = std::make_unique<model::TTouchFormStyle>();
    for (auto [name, key] : entries) {
        model::TActionSequence *a = style->GetActionSequenceList()->Add();
        a->ActionName = name;
        a->ActionShortCut = key;
    }
    return style;
}

//! The view over the model with recording actions, shown and active.
class RecordingFrame
{
public:
    RecordingFrame(TSaleScreenModel &model, core::IPrompt &prompt, std::initializer_list<const char *> names)
        : actions(prompt)
        , view((uitest::EnsureApp(), model), actions)
    {
        for (const char *name : names)
            actions.Bind(name, [this, name] { ran.push_back(name); });
        view.resize(1024, 768);
        view.show();
        view.activateWindow();
        active = QTest::qWaitForWindowActive(&view);
    }
    //! The actions the key ran, pressed on the target (the view itself when none).
    std::vector<std::string> Press(QKeyCombination key, QWidget *target = nullptr)
    {
        ran.clear();
        QTest::keyClick(target ? target : &view, key.key(), key.keyboardModifiers());
        return ran;
    }

    std::vector<std::string> ran;
    TSaleActionRunner actions;
    SaleFrameView view;
    bool active = false;
};

} // namespace sale::testing
