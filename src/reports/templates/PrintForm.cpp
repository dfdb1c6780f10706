#include "reports/templates/PrintForm.h"

#include "core/Exception.h"
#include "reports/engine/TemplateXml.h"

#include <QFile>

namespace reports {

PrintForm::PrintForm(std::string kind)
    : m_kind(std::move(kind))
{
    m_report.Hooks().beforeObjectPrint = [this](const std::string &name, PrintObject &object) {
        BeforeObjectPrint(name, object);
    };
    m_report.Hooks().afterPrint = [this] { AfterPrint(); };
}

Report &PrintForm::GetReport()
{
    if (!m_builtInLoaded) {
        std::string reason;
        std::optional<ReportTemplate> builtIn = ReadTillTemplate(BuiltInTemplateText(), reason);
        if (!builtIn)
            throw core::Exception("内置报表模板[" + m_kind + "]错误：" + reason);
        m_report.SetBuiltInTemplate(std::move(*builtIn));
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
