#pragma once

#include "MyItemObject.h"
#include "widgets/MainShell.h"

#include <QMainWindow>
#include <QSet>

#include <array>
#include <memory>

class NavBar;
class Pager;
class QFrame;
class QLabel;
class QToolButton;
class SizePanel;

// The main window: header buttons, the navigation bar built from modules, menus
// and the operator's rights, the pager of embedded forms with its home page and
// six quick buttons, and the status bar.
class TfrmMain : public QMainWindow, public MainShell {
    Q_OBJECT
public:
    // The bar holds at most this many items, the help items included.
    static constexpr int MaxItems = 201;

    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    QWidget* pnlHeader = nullptr;
    QToolButton* imgHome = nullptr;
    QToolButton* imgHelp = nullptr;
    QToolButton* imgExit = nullptr;
    SizePanel* RzSizePanel1 = nullptr;
    NavBar* nav = nullptr;
    Pager* pager1 = nullptr;
    QWidget* pageHome = nullptr;
    QFrame* pnlBk = nullptr;
    QToolButton* imgKc = nullptr;
    QToolButton* imgPos = nullptr;
    QToolButton* imgCg = nullptr;
    QToolButton* imgLs = nullptr;
    QToolButton* imgCb = nullptr;
    QToolButton* imgLr = nullptr;
    std::array<QLabel*, 3> StatusPanels{};

    void BuildNavBar();
    void AddMenuItems(int group, int moduleid);
    void AddHelpItems(int group);
    // Collapses every group, then expands the one at `index` (hidden groups
    // counted) when there is one.
    void ExpandOnlyGroup(int index);

    // The item stored for a position of the bar, or nullptr (help items, empty slots).
    const TMyItemObject* item(int position) const;
    QString statusText(int panel) const;

    // MainShell
    QWidget* shellWindow() override { return this; }
    Pager* shellPager() override { return pager1; }
    SizePanel* shellSidePanel() override { return RzSizePanel1; }

public Q_SLOTS:
    void NavItemClick(int position);
    void HelpItemClick(const QString& caption);
    void imgHomeClick();
    void imgHelpClick();
    void imgExitClick();
    void imgKcClick();
    void imgPosClick();
    void imgCgClick();
    void imgLsClick();
    void imgCbClick();
    void imgLrClick();

protected:
    void closeEvent(QCloseEvent* ev) override;

private:
    void CreateControls();
    QWidget* CreateHeader();
    QWidget* CreateHomePage();
    void FormCreate();
    void ApplyQuickButtonRights();
    void FillStatusBar();
    int ReadGroupIndex() const;
    void StoreGroupIndex();
    bool CloseAllPages();
    void OpenHelpDocument();

    std::array<std::unique_ptr<TMyItemObject>, MaxItems> FItems;
    // Positions of the help group's fixed items (they have no slot object).
    QSet<int> FHelpItems;
};
