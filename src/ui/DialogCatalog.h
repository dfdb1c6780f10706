// Every shared touch dialog by name, built with sample texts, so that tests and the screenshot
// command can render each one without running a screen.
#pragma once

#include "ui/DialogContext.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

struct CatalogEntry
{
    std::string name;
    std::function<std::unique_ptr<QWidget>(const DialogContext &)> make;
};

//! The dialogs in a fixed order: message boxes, order boxes, text inputs, number, date,
//! password and price inputs, the chooser and the progress window.
const std::vector<CatalogEntry> &DialogCatalog();
//! Null when no dialog has that name.
const CatalogEntry *FindCatalogEntry(const std::string &name);

} // namespace ui
