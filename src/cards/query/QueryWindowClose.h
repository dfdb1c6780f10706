// What both query windows do with the cashier's actions: the model acts, the window shows it
// again and closes as the model decided; F2 confirms, Esc and F12 cancel.
#pragma once

#include "core/prompt/PromptKeys.h"

#include <QDialog>

#include <functional>

namespace cards {

//! Runs the action, shows the model and accepts or rejects the window once the model decided.
template <typename Model>
void ActAndClose(QDialog &window, Model &model, const std::function<void()> &action, const std::function<void()> &show)
{
    action();
    show();
    switch (model.State()) {
    case Model::Outcome::Ok:
        window.accept();
        break;
    case Model::Outcome::Cancelled:
        window.reject();
        break;
    case Model::Outcome::Open:
        break;
    }
}

//! F2 confirms, Esc and F12 cancel, each through `act`; false for any other key.
template <typename Model>
bool OkCancelKey(core::PromptKey key, Model &model, const std::function<void(const std::function<void()> &)> &act)
{
    if (key == core::PromptKey::F2) {
        act([&model] { model.Ok(); });
        return true;
    }
    if (key == core::PromptKey::Escape || key == core::PromptKey::F12) {
        act([&model] { model.Cancel(); });
        return true;
    }
    return false;
}

} // namespace cards
