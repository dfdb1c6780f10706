// The settings screen over Qt: a fixed 455 × 495 dialog without title-bar buttons, its pages
// and controls built from the screen model's table (each widget's objectName is its control's
// name), kept in step with the model through the model's observer. The user's changes go to
// the model, which runs the rules; F2 saves, F12 and Esc cancel, Ctrl+S shows the extra
// options of the screen page, Ctrl+D and Ctrl+F open the report-format manager.
#pragma once

#include "settings/TouchSetupModel.h"
#include "settings/TouchSetupSave.h"
#include "ui/TouchDialog.h"

#include <functional>
#include <map>
#include <string>

class QPushButton;
class QTabWidget;
class QWidget;

namespace settings {

class TTouchSetupDialog final : public ui::TouchDialog
{
public:
    //! The model must have been created (TTouchSetupModel::Create); the dialog does not own it.
    TTouchSetupDialog(TTouchSetupModel &model,
                      TTouchSetupSaveEnvironment saveEnvironment,
                      const ui::DialogContext &context,
                      QWidget *parent = nullptr);
    ~TTouchSetupDialog() override;

    QTabWidget *Pages() const { return m_top; }
    QTabWidget *HardwarePages() const { return m_hardware; }
    //! The widget of a control; null for a control the screen does not place.
    QWidget *Control(const std::string &name) const;

    //! F2: the save; the dialog closes with OK when it stored everything.
    void Save();
    //! Ctrl+S.
    void ShowConfig();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *BuildPage(const TSetupPage &page);
    QWidget *BuildControl(const TSetupControl &control, QWidget *parent);
    void Refresh(const std::string &name);
    void RefreshAll();
    void RefreshPages();

    TTouchSetupModel &m_model;
    TTouchSetupSaveEnvironment m_saveEnvironment;
    QTabWidget *m_top = nullptr;
    QTabWidget *m_hardware = nullptr;
    std::map<std::string, QWidget *> m_widgets;
    //! Each page's tab widget and its index there.
    std::map<std::string, std::pair<QTabWidget *, int>> m_pageTabs;
    //! The caption labels beside list, number and text fields.
    std::map<std::string, QWidget *> m_labels;
    bool m_updating = false;
};

//! Runs a dialog modally; the default is QDialog::exec. Tests answer it themselves.
using TModalRunner = std::function<void(TTouchSetupDialog &dialog)>;

//! The settings entry: the right [前台系统设置][查询] (its tip when refused, and no screen), then
//! the screen made, shown modally and freed on every way out.
void ShowTouchSetupForm(const TTouchSetupEnvironment &environment,
                        const TTouchSetupSaveEnvironment &saveEnvironment,
                        const ui::DialogContext &context,
                        const TModalRunner &runModal = {});

} // namespace settings
