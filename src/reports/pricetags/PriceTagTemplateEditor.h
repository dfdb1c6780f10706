// The till's own price-tag template editor: the template as text in the till's template form
// (a stored .fr3 tag shown as the reader turned it into that form), the tag fields to insert
// as references, "保存" and "取消". A text that does not read gives the reader's reason and
// cannot be saved.
#pragma once

#include "core/prompt/IPrompt.h"
#include "ui/TouchDialog.h"

#include <optional>
#include <string>

class QPlainTextEdit;
class QListWidget;

namespace reports {

//! The editor's text for a stored template: a till template as it is, another form (a .fr3
//! tag) written out in the till's form when a reader takes it, else the text unchanged.
std::string PriceTagEditorText(const std::string &templateText);

class PriceTagTemplateEditor : public ui::TouchDialog
{
public:
    PriceTagTemplateEditor(const ui::DialogContext &context,
                           const std::string &templateText,
                           core::IPrompt &prompt,
                           QWidget *parent = nullptr);

    //! Inserts [frxsrdtstTag."<field>"] at the cursor.
    void InsertField(const std::string &field);
    //! "保存": the text when it reads as a till template; its reason shown otherwise.
    void Save();
    void SetText(const std::string &text);
    //! The saved text; nothing unless saved.
    const std::optional<std::string> &Saved() const noexcept { return m_saved; }

    //! Modal; the saved text or nothing.
    static std::optional<std::string>
    Edit(const ui::DialogContext &context, const std::string &templateText, core::IPrompt &prompt);

protected:
    //! F2 saves, F12 cancels; every other key goes to the text.
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    core::IPrompt &m_prompt;
    QPlainTextEdit *m_text;
    QListWidget *m_fields;
    std::optional<std::string> m_saved;
};

} // namespace reports
