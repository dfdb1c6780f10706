// Renders the shared touch dialogs, the weighing dialogs and the scale list dialog offscreen
// with the CJK font to PNG files, so that they can be looked at without a till:
//   till_screenshot --out DIR [NAME...]   every dialog (or the named ones) to DIR/NAME.png
//   till_screenshot --list                the names
// Exits with 1 when a name is unknown, a file cannot be written or a dialog's texts do not
// come out as visible glyphs.
#include "core/TDateTime.h"
#include "devices/label_scales/dialog/PluConfigCatalog.h"
#include "devices/weighing/WeighingCatalog.h"
#include "ui/DialogCatalog.h"
#include "ui/ScreenRender.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

//! The shared dialogs first, then the screens above them.
std::vector<const ui::CatalogEntry *> AllEntries()
{
    std::vector<const ui::CatalogEntry *> entries;
    for (const auto *catalog :
         {&ui::DialogCatalog(), &devices::WeighingCatalog(), &devices::label_scales::PluConfigCatalog()})
        for (const ui::CatalogEntry &entry : *catalog)
            entries.push_back(&entry);
    return entries;
}

const ui::CatalogEntry *FindEntry(const std::string &name)
{
    for (const ui::CatalogEntry *entry : AllEntries())
        if (entry->name == name)
            return entry;
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QString out;
    bool list = false;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list") {
            list = true;
        } else if (arg == "--out" && i + 1 < argc) {
            out = QString::fromLocal8Bit(argv[++i]);
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "usage: till_screenshot --out DIR [NAME...] | --list\n");
            return 2;
        } else {
            names.push_back(arg);
        }
    }
    if (list) {
        for (const ui::CatalogEntry *entry : AllEntries())
            std::printf("%s\n", entry->name.c_str());
        return 0;
    }
    if (out.isEmpty()) {
        std::fprintf(stderr, "usage: till_screenshot --out DIR [NAME...] | --list\n");
        return 2;
    }
    if (!ui::UseCjkFont()) {
        std::fprintf(
            stderr, "the font %s is not installed (fonts-wqy-microhei)\n", ui::kCjkFontFamily);
        return 1;
    }
    if (names.empty()) {
        for (const ui::CatalogEntry *entry : AllEntries())
            names.push_back(entry->name);
    }
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot create %s\n", out.toLocal8Bit().constData());
        return 1;
    }

    const core::FixedClock clock(core::Now());
    ui::DialogContext context;
    context.clock = &clock;
    context.inputMethods = {"中文(简体) - 拼音"};
    int failures = 0;
    for (const std::string &name : names) {
        const ui::CatalogEntry *entry = FindEntry(name);
        if (entry == nullptr) {
            std::fprintf(stderr, "%s: no such dialog (see --list)\n", name.c_str());
            ++failures;
            continue;
        }
        auto widget = entry->make(context);
        const QString path = QDir(out).absoluteFilePath(QString::fromStdString(name) + ".png");
        if (!ui::SavePng(*widget, path)) {
            std::fprintf(
                stderr, "%s: cannot write %s\n", name.c_str(), path.toLocal8Bit().constData());
            ++failures;
            continue;
        }
        const QStringList problems = ui::CheckVisibleText(*widget);
        for (const QString &problem : problems)
            std::fprintf(stderr, "%s: %s\n", name.c_str(), problem.toUtf8().constData());
        if (!problems.isEmpty())
            ++failures;
        std::printf("%s\n", path.toLocal8Bit().constData());
    }
    return failures == 0 ? 0 : 1;
}
