// What both weighing views do alike over their model: follow its changes (the model's own
// listener still hears them), take OK when the model accepts a weight, route F2/Enter and
// F12/Esc, and let the model close its timers and hand-overs when the dialog closes.
#pragma once

#include "ui/TouchDialog.h"

#include <functional>

namespace devices {

template <class TModel>
class TWeighingDialog : public ui::TouchDialog
{
public:
    //! Closing stops the model's timers and its reading hand-over.
    void done(int result) override
    {
        m_model.Close();
        ui::TouchDialog::done(result);
    }

protected:
    //! The model outlives the view; `refresh` runs after each of its changes.
    TWeighingDialog(TModel &model,
                    const ui::DialogContext &context,
                    QWidget *parent,
                    std::function<void()> refresh)
        : ui::TouchDialog(context, parent, false)
        , m_model(model)
        , m_chainedChanged(std::move(model.Changed))
    {
        m_model.Changed = [this, refresh = std::move(refresh)] {
            if (m_chainedChanged)
                m_chainedChanged();
            refresh();
        };
    }
    ~TWeighingDialog() override { m_model.Changed = std::move(m_chainedChanged); }

    void PressOk()
    {
        m_model.Ok();
        if (m_model.Result == DialogResult::Ok)
            accept();
    }
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &) override
    {
        return RouteOkCancel(key, [this] { PressOk(); });
    }

    TModel &m_model;

private:
    std::function<void()> m_chainedChanged;
};

} // namespace devices
