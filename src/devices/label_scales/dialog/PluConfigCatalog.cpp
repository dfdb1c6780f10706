#include "devices/label_scales/dialog/PluConfigCatalog.h"

#include "devices/label_scales/dialog/TFrmPluConfig.h"
#include "ui/QtPrompt.h"

#include <QTemporaryDir>

#include <memory>

namespace devices::label_scales {

namespace {

//! What a sample dialog runs on: its folder, a prompt never asked (no click is taken) and the
//! model over both.
struct PluConfigSampleParts
{
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ui::QtPrompt> prompt;
    std::unique_ptr<TPluConfigModel> model;
};

//! The parts are the first base, so they go after the view.
class PluConfigSample final : private PluConfigSampleParts, public TFrmPluConfig
{
public:
    PluConfigSample(PluConfigSampleParts parts, const ui::DialogContext &context)
        : PluConfigSampleParts(std::move(parts))
        , TFrmPluConfig(*this->model, context)
    {}
};

std::unique_ptr<QWidget> PluConfigSampleFor(const ui::DialogContext &context, const char *family)
{
    PluConfigSampleParts parts;
    parts.dir = std::make_unique<QTemporaryDir>();
    const config::AppPaths paths(parts.dir->path().toStdString());
    TMTPluConfig list(paths, 0);
    list.Scales = {{"192.168.1.10", "1", "2"}, {"192.168.1.11", "2", ""}};
    list.Save();
    parts.prompt = std::make_unique<ui::QtPrompt>(context);
    parts.model = std::make_unique<TPluConfigModel>(paths, family, 0, *parts.prompt);
    return std::make_unique<PluConfigSample>(std::move(parts), context);
}

} // namespace

const std::vector<ui::CatalogEntry> &PluConfigCatalog()
{
    static const std::vector<ui::CatalogEntry> catalog = {
        {"plu-config-picklist", [](const ui::DialogContext &c) { return PluConfigSampleFor(c, "托利多"); }},
        {"plu-config-freetext", [](const ui::DialogContext &c) { return PluConfigSampleFor(c, "SM-120"); }},
        {"plu-config-hidden", [](const ui::DialogContext &c) { return PluConfigSampleFor(c, "容大RLS1000A"); }},
    };
    return catalog;
}

} // namespace devices::label_scales
