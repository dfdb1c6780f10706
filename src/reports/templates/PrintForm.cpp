/*
 * Gives each print form a report whose built-in template is parsed and compiled once per class and
 * then shared through a process-wide map. The constructor routes the report's print events to the
 * form's virtual methods, and the first GetReport call puts the template in place.
 */
#include "reports/templates/PrintForm.h"

#include "core/Exception.h"
#include "reports/engine/TemplateXml.h"

#include <QFile>

#include <map>
#include <mutex>
#include <typeindex>

namespace reports {

namespace {

// A receipt prints several times a minute; its form's template is read from the resources and
// compiled only once.
std::mutex g_builtInMutex;
std::map<std::type_index, std::shared_ptr<const ReportTemplate>> g_builtIn;

} // namespace

PrintForm::PrintForm(std::string kind)
    : m_kind(std::move(kind))
{
    // The hooks keep a raw `this`, which holds because a form can't be copied and owns the report
    // that stores them.
    m_report.Hooks().beforeObjectPrint = [this](const std::string &name, PrintObject &object) {
        BeforeObjectPrint(name, object);
    };
    m_report.Hooks().afterPrint = [this] { AfterPrint(); };
}

Report &PrintForm::GetReport()
{
    if (!m_builtInLoaded) {
        // The dynamic type is the key, so each derived class gets its own entry.
        const std::type_index form(typeid(*this));
        std::shared_ptr<const ReportTemplate> compiled;
        {
            std::lock_guard<std::mutex> lock(g_builtInMutex);
            const auto found = g_builtIn.find(form);
            if (found != g_builtIn.end())
                compiled = found->second;
        }
        // Parsing and compiling run without the lock, so other classes' forms aren't held up
        // meanwhile.
        if (!compiled) {
            std::string reason;
            std::optional<ReportTemplate> builtIn =
                ReadTillTemplate(BuiltInTemplateText(), reason);
            if (!builtIn)
                throw core::Exception("内置报表模板[" + m_kind + "]错误：" + reason);
            builtIn->Compile();
            compiled = std::make_shared<const ReportTemplate>(std::move(*builtIn));
            std::lock_guard<std::mutex> lock(g_builtInMutex);
            // Two first prints at once keep the one stored first.
            compiled = g_builtIn.emplace(form, compiled).first->second;
        }
        m_report.SetBuiltInTemplate(std::move(compiled));
        // Set last: if reading or compiling throws, the next call tries again.
        m_builtInLoaded = true;
    }
    return m_report;
}

void PrintForm::BeforeObjectPrint(const std::string &, PrintObject &) {}

std::string ResourceText(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw core::Exception("资源[" + path + "]不存在");
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace reports
