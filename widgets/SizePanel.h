#pragma once

#include <QWidget>

class QHBoxLayout;

// A side panel holding one widget, with a hot spot along its right edge: a click
// on the hot spot folds the panel away (only the hot spot stays) or restores it;
// dragging it changes the panel's width.
class SizePanel : public QWidget {
    Q_OBJECT
public:
    explicit SizePanel(QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    void setPanelWidth(int width);
    int panelWidth() const { return m_width; }

    bool isFolded() const { return m_folded; }
    void setFolded(bool folded);

    QWidget* hotSpot() const { return m_hotSpot; }

Q_SIGNALS:
    void foldedChanged(bool folded);

private:
    friend class SizePanelHotSpot;
    QHBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_hotSpot = nullptr;
    int m_width = 201;
    bool m_folded = false;
};
