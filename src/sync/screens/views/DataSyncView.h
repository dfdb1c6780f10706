// The view of the data-sync screen "数据同步": the business-day range with its two date edits,
// the grid of shifts with its check boxes, the buttons and the "更多" menu, the shifts' bar under
// the grid, the progress bar and status in the status bar, and the memo. Keys and clicks go to
// the model's actions; the view closes when the model says so.
#pragma once

#include "sync/screens/DataSyncModel.h"
#include "ui/TouchDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace synch::screens {

//! The background of an open shift's row ($00E4EAF8, blue-green-red).
inline constexpr unsigned kOpenShiftRgb = 0xF8EAE4;
inline constexpr unsigned kSynchronisedFontRgb = 0x808080;

class TFrmTouchDataSync : public ui::TouchDialog
{
public:
    TFrmTouchDataSync(const ui::DialogContext &context, DataSyncModel &model, QWidget *parent = nullptr);
    //! The model, which may outlive the view, stops telling it of changes.
    ~TFrmTouchDataSync() override;

    DataSyncModel &Model() noexcept { return m_model; }
    QTableWidget *Grid() const noexcept { return m_grid; }
    QCheckBox *HeaderBox() const noexcept { return m_headerBox; }
    QMenu *Menu() const noexcept { return m_menu; }
    //! Shows the model's state.
    void Reload();
    //! Runs the action and closes the screen when the model closed it.
    void Run(TDataSyncAction action);

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;
    void OnShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillGrid();
    void PlaceHeaderBox();

    DataSyncModel &m_model;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QTableWidget *m_grid;
    QCheckBox *m_headerBox;
    QProgressBar *m_shiftBar;
    QProgressBar *m_progress;
    QLabel *m_status;
    QPlainTextEdit *m_memo;
    QPushButton *m_query;
    QPushButton *m_queryNoUploaded;
    QPushButton *m_download;
    QPushButton *m_upload;
    QPushButton *m_close;
    QPushButton *m_more;
    QPushButton *m_applyPrice;
    QMenu *m_menu;
    bool m_filling = false;
};

//! The data-sync screen, shown modally and freed when it closes.
void ShowDataSyncForm(const ui::DialogContext &context,
                      IDataSyncHost &host,
                      core::IPrompt &prompt,
                      QWidget *parent = nullptr);

} // namespace synch::screens
