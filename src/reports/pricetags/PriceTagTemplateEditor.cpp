/*
 * Lets the user edit a price-tag template as text, with a preview drawn by the same print form
 * that real tags use. A stored template is first brought into the till's form where a reader takes
 * it. From then on each text change runs PreviewPriceTag on a built-in sample item and shows
 * either the picture or the reason there is none. Saving repeats the read check and keeps the text
 * in `m_saved`, which Edit hands back after the dialog closes.
 */
#include "reports/pricetags/PriceTagTemplateEditor.h"

#include "params/pricetags/PriceTagVariables.h"
#include "platform/ProgramDir.h"
#include "reports/engine/PictureExport.h"
#include "reports/engine/TemplateReaders.h"
#include "reports/engine/TemplateXml.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace reports {

namespace {

constexpr int kPriceTagPreviewDpi = 120;

} // namespace

// Builds the item in memory, so the preview needs no item list or service. The barcode is a valid
// EAN-13: its first twelve digits give the weighted sum 128 and so the check digit 2.
params::TPosItemExList PriceTagSampleItems()
{
    auto item = std::make_shared<model::TPosItem>();
    item->ItemNum = 1;
    item->ItemCode = "000001";
    item->ItemName = "示例商品";
    item->ItemUnit = "个";
    item->ItemPlace = "本地";
    item->ItemRegularPrice = 12.80;
    auto bars = std::make_unique<model::TItemBarArray>();
    bars->Add()->ItemBarCode = "6901234567892";
    item->SetItemBarList(std::move(bars));
    auto tag = std::make_shared<params::TPosItemEx>(std::shared_ptr<const model::TPosItem>(item));
    tag->Copies = 1;
    return {tag};
}

PriceTagPreview PreviewPriceTag(const PriceTagEnvironment &env, const std::string &templateText)
{
    PriceTagPreview preview;
    std::string reason;
    // The text is read once beforehand just to obtain the reader's reason; a half-typed template
    // stops here and no form is built.
    if (!ReadTillTemplate(templateText, reason)) {
        preview.reason = reason;
        return preview;
    }
    // Preparing can throw on a template that reads well. The message becomes the reason, so an
    // exception does not escape into the editor while the user is typing.
    try {
        const params::TPosItemExList items = PriceTagSampleItems();
        const std::unique_ptr<params::TFRPriceTagPrintProcess> process =
            params::CreatePriceTagPrintProcess();
        TFrmRptPriceTag form(env, *process, items);
        Report &report = form.GetReport();
        report.LoadFromText(templateText, kPriceTagKind, "价签格式设计");
        preview.picture = ReceiptPictureExport(env.programDir)
                              .RenderFirstPage(report.Prepare(), kPriceTagPreviewDpi, false);
    } catch (const std::exception &error) {
        preview.reason = error.what();
    }
    return preview;
}

std::string PriceTagEditorText(const std::string &templateText)
{
    // Text already in the till's form is returned untouched, which keeps the user's own layout and
    // spacing; writing it out again could change them.
    if (HasTillRoot(templateText))
        return templateText;
    if (const std::optional<ReportTemplate> read =
            ReadTemplate(templateText, kPriceTagKind, "价签格式设计"))
        return WriteTillTemplate(*read);
    // Text that no reader takes is still shown, so the user can see and repair it; the preview
    // gives the reason.
    return templateText;
}

PriceTagTemplateEditor::PriceTagTemplateEditor(const ui::DialogContext &context,
                                               const std::string &templateText,
                                               core::IPrompt &prompt,
                                               PriceTagEnvironment env,
                                               QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_prompt(prompt)
    , m_env(std::move(env))
    , m_text(new QPlainTextEdit(this))
    , m_fields(new QListWidget(this))
    , m_preview(new QLabel(this))
{
    // An environment left at its default has no folder. It is filled in before SetText below,
    // because that call already draws a preview that looks for pictures there.
    if (m_env.programDir.empty())
        m_env.programDir = platform::ProgramDir();
    setObjectName("PriceTagTemplateEditor");
    setWindowTitle(ui::Q("价签格式设计"));
    m_text->setObjectName("memTemplate");
    m_fields->setObjectName("lstFields");
    for (const char *field : params::DeclaredPriceTagFields())
        m_fields->addItem(ui::Q(field));
    connect(m_fields, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { InsertField(ui::S(item->text())); });
    m_preview->setObjectName("lblPreview");
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setWordWrap(true);
    m_preview->setMinimumHeight(220);
    // The dialog owns this layout. The inner layouts are created without a parent and pass to it
    // through addLayout, so none of them is deleted by hand.
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    body->addWidget(m_text, 3);
    auto *side = new QVBoxLayout;
    side->addWidget(m_fields, 1);
    side->addWidget(m_preview);
    body->addLayout(side, 2);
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
    // This must be connected before SetText below: setting the text emits textChanged, and that is
    // what draws the first preview.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { RefreshPreview(); });
    SetText(PriceTagEditorText(templateText));
    resize(1000, 640);
    InstallKeyRouting();
}

void PriceTagTemplateEditor::SetText(const std::string &text)
{
    m_text->setPlainText(ui::Q(text));
}

void PriceTagTemplateEditor::RefreshPreview()
{
    m_previewed = PreviewPriceTag(m_env, ui::S(m_text->toPlainText()));
    // A null picture is the sign of failure, so the reason is shown in its place; the old pixmap
    // is cleared so that an outdated tag does not stay visible.
    if (m_previewed.picture.isNull()) {
        m_preview->setPixmap(QPixmap());
        m_preview->setText(ui::Q(m_previewed.reason));
    } else {
        m_preview->setPixmap(QPixmap::fromImage(m_previewed.picture));
    }
}

void PriceTagTemplateEditor::InsertField(const std::string &field)
{
    // A selection in the text is replaced by the reference. The insertion also emits textChanged,
    // so the preview follows without a call here.
    m_text->insertPlainText(ui::Q(std::string("[") + kPriceTagDataSetName + ".\"" + field + "\"]"));
}

void PriceTagTemplateEditor::Save()
{
    const std::string text = ui::S(m_text->toPlainText());
    std::string reason;
    // The text is checked again instead of relying on the last preview. On failure the dialog
    // stays open with the text intact and `m_saved` unchanged.
    if (!ReadTillTemplate(text, reason)) {
        m_prompt.message(reason);
        return;
    }
    m_saved = text;
    accept();
}

bool PriceTagTemplateEditor::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    // Enter is left to the text box, where it starts a new line; routed as OK it would save and
    // close in the middle of typing.
    if (key == core::PromptKey::Enter)
        return false;
    return RouteOkCancel(key, [this] { Save(); });
}

std::optional<std::string> PriceTagTemplateEditor::Edit(const ui::DialogContext &context,
                                                        const std::string &templateText,
                                                        core::IPrompt &prompt,
                                                        const PriceTagEnvironment &env)
{
    PriceTagTemplateEditor editor(context, templateText, prompt, env);
    editor.exec();
    // The result of exec is not needed: cancelling leaves `m_saved` empty. The value is copied out
    // before the editor is destroyed.
    return editor.Saved();
}

} // namespace reports
