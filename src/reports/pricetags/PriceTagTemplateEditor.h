// The till's own price-tag template editor: the template as text in the till's template form
// (a stored .fr3 tag shown as the reader turned it into that form), the tag fields to insert
// as references, a preview of the first tag of sample items as the report layer draws it,
// "保存" and "取消". A text that does not read gives the reader's reason and cannot be saved.
#pragma once

#include "core/prompt/IPrompt.h"
#include "reports/pricetags/PriceTagReport.h"
#include "ui/TouchDialog.h"

#include <QImage>

#include <optional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QListWidget;

namespace reports {

//! The first tag of the sample items drawn with a template text: the picture, or why there is
//! none (the reader's reason for a text that does not read, a failure while preparing).
struct PriceTagPreview
{
    QImage picture;
    std::string reason;
};

//! The sample item of the preview: a counted item at 12.80 with its code, unit and barcode.
params::TPosItemExList PriceTagSampleItems();

//! Draws the first tag of the sample items with the template text, at screen resolution.
PriceTagPreview PreviewPriceTag(const PriceTagEnvironment &env, const std::string &templateText);

//! The editor's text for a stored template: a till template as it is, another form (a .fr3
//! tag) written out in the till's form when a reader takes it, else the text unchanged.
std::string PriceTagEditorText(const std::string &templateText);

class PriceTagTemplateEditor : public ui::TouchDialog
{
public:
    //! `env` is the tag printing's: the preview finds its pictures in its program folder.
    PriceTagTemplateEditor(const ui::DialogContext &context,
                           const std::string &templateText,
                           core::IPrompt &prompt,
                           PriceTagEnvironment env = {},
                           QWidget *parent = nullptr);

    //! Inserts [frxsrdtstTag."<field>"] at the cursor.
    void InsertField(const std::string &field);
    //! "保存": the text when it reads as a till template; its reason shown otherwise.
    void Save();
    void SetText(const std::string &text);
    //! The saved text; nothing unless saved.
    const std::optional<std::string> &Saved() const noexcept { return m_saved; }
    //! What the preview shows of the text as it is now (drawn again on every change).
    const PriceTagPreview &Preview() const noexcept { return m_previewed; }

    //! Modal; the saved text or nothing.
    static std::optional<std::string> Edit(const ui::DialogContext &context,
                                           const std::string &templateText,
                                           core::IPrompt &prompt,
                                           const PriceTagEnvironment &env = {});

protected:
    //! F2 saves, F12 cancels; every other key goes to the text.
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void RefreshPreview();

    core::IPrompt &m_prompt;
    PriceTagEnvironment m_env;
    QPlainTextEdit *m_text;
    QListWidget *m_fields;
    QLabel *m_preview;
    PriceTagPreview m_previewed;
    std::optional<std::string> m_saved;
};

} // namespace reports
