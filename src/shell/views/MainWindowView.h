// The main window: one full-screen frameless window with two pages, the tiles (tabMain) and the
// hosted frame (tabPos). It shows TMainWindowModel and forwards keys and clicks to it; an
// application-wide event filter re-arms the idle and command timers on every key and mouse
// input. The close event switches the timers off and stops the configured scale.
#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace shell {

class TMainTimers;
class TMainWindowModel;

class TMainWindowView final : public QWidget
{
public:
    TMainWindowView(TMainWindowModel &model, TMainTimers *timers, QWidget *parent = nullptr);
    ~TMainWindowView() override;

    //! Shows the model's state (page, tiles, bottom panel, indicator, hosted frame).
    void Refresh();
    //! The rich text of the summary banner ("" hides it).
    void ShowBanner(const std::string &html);
    //! The close event's device step (the configured scale's stop).
    std::function<void()> StopScale;
    //! At the event loop's first idle moment (nothing of the cashier's waiting): `read` (what
    //! the frame reads of the database on this thread, its statements then prepared), then at the
    //! next the frame's widget made, hidden, so that the tile that opens the frame only shows it.
    //! A key that comes first goes first; a frame already made is left as it is.
    void PrepareFrameWhenIdle(const std::string &frameClass, std::function<void()> read);
    //! The frame's widget made now, hidden (what it shows is the frame's model's as it stands);
    //! one already made is left as it is.
    void PrepareFrame(const std::string &frameClass);

    QStackedWidget *Pages() const { return m_pages; }
    QToolButton *TileButton(const std::string &key) const;
    QLabel *KeyLabel(const std::string &key) const;
    QLabel *BottomPanel() const { return m_bottom; }
    //! The model the window shows (a headless driver presses its keys).
    TMainWindowModel &Model() const { return m_model; }
    //! The timers the window re-arms on input (null when it has none).
    TMainTimers *Timers() const { return m_timers; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Build();
    //! The tile of that key, pressed or clicked.
    void PressTile(const std::string &key);
    QWidget *FrameWidget(const std::string &frameClass);
    //! Runs the steps, one at each idle moment of the event loop.
    void RunWhenIdle(std::vector<std::function<void()>> steps);

    TMainWindowModel &m_model;
    TMainTimers *m_timers;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_tabMain = nullptr;
    QWidget *m_tabPos = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_banner = nullptr;
    QLabel *m_imgOn = nullptr;
    QLabel *m_imgOff = nullptr;
    QLabel *m_bottom = nullptr;
    std::map<std::string, QToolButton *> m_tiles;
    std::map<std::string, QLabel *> m_keyLabels;
    std::map<std::string, QWidget *> m_frameWidgets;
    QWidget *m_shownFrame = nullptr;
};

} // namespace shell
