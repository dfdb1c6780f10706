#include "reports/pricetags/PriceTagTemplateEditor.h"

#include "params/pricetags/PriceTagVariables.h"
#include "reports/engine/TemplateReaders.h"
#include "reports/engine/TemplateXml.h"
#include "reports/pricetags/PriceTagReport.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace reports {

std::string PriceTagEditorText(const std::string &templateText)
{
    if (HasTillRoot(templateText))
        return templateText;
    if (const std::optional<ReportTemplate> read =
            ReadTemplate(templateText, kPriceTagKind, "价签格式设计"))
        return WriteTillTemplate(*read);
    return templateText;
}

PriceTagTemplateEditor::PriceTagTemplateEditor(const ui::DialogContext &context,
                                               const std::string &templateText,
                                               core::IPrompt &prompt,
                                               QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_prompt(prompt)
    , m_text(new QPlainTextEdit(this))
    , m_fields(new QListWidget(this))
{
    setObjectName("PriceTagTemplateEditor");
    setWindowTitle(ui::Q("价签格式设计"));
    m_text->setObjectName("memTemplate");
    m_fields->setObjectName("lstFields");
    for (const char *field : params::DeclaredPriceTagFields())
        m_fields->addItem(ui::Q(field));
    connect(m_fields, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { InsertField(ui::S(item->text())); });
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    body->addWidget(m_text, 3);
    body->addWidget(m_fields, 1);
    layout->addLayout(body, 1);
    auto *keys = new QHBoxLayout;
    keys->addStretch(1);
    auto *save = new QPushButton(ui::Q("保存"), this);
    save->setObjectName("btnSave");
    auto *cancel = new QPushButton(ui::Q("取消"), this);
    cancel->setObjectName("btnCancel");
    keys->addWidget(save);
    keys->addWidget(cancel);
    layout->addLayout(keys);
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    SetText(PriceTagEditorText(templateText));
    resize(1000, 640);
    InstallKeyRouting();
}

void PriceTagTemplateEditor::SetText(const std::string &text)
{
    m_text->setPlainText(ui::Q(text));
}

void PriceTagTemplateEditor::InsertField(const std::string &field)
{
    m_text->insertPlainText(ui::Q(std::string("[") + kPriceTagDataSetName + ".\"" + field + "\"]"));
}

void PriceTagTemplateEditor::Save()
{
    const std::string text = ui::S(m_text->toPlainText());
    std::string reason;
    if (!ReadTillTemplate(text, reason)) {
        m_prompt.message(reason);
        return;
    }
    m_saved = text;
    accept();
}

bool PriceTagTemplateEditor::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::Enter)
        return false;
    return RouteOkCancel(key, [this] { Save(); });
}

std::optional<std::string> PriceTagTemplateEditor::Edit(const ui::DialogContext &context,
                                                        const std::string &templateText,
                                                        core::IPrompt &prompt)
{
    PriceTagTemplateEditor editor(context, templateText, prompt);
    editor.exec();
    return editor.Saved();
}

} // namespace reports
