// What the sale screen's recognition shows: the AI grid asgAiPosItem (one row of recognised
// tiles over the categories), the three picture panels pnlAiImage1 to pnlAiImage3, and the AI
// status shape shpAiInfo. Each paints the recognition's view and forwards its taps.
#pragma once

#include <QWidget>

class QLabel;

namespace sale {

class TSaleScreenModel;

class AiGridView : public QWidget
{
public:
    explicit AiGridView(TSaleScreenModel &model, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {400, 80}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int CellWidth() const;
    int CellHeight() const;
    TSaleScreenModel &m_model;
};

class AiPicturePanels : public QWidget
{
public:
    explicit AiPicturePanels(TSaleScreenModel &model, QWidget *parent = nullptr);
    void Render();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TSaleScreenModel &m_model;
    QWidget *m_panels[3] = {};
    QLabel *m_pictures[3] = {};
    QLabel *m_memos[3] = {};
};

class AiStatusShape : public QWidget
{
public:
    explicit AiStatusShape(TSaleScreenModel &model, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TSaleScreenModel &m_model;
};

} // namespace sale
