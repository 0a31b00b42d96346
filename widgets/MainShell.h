#pragma once

class Pager;
class QWidget;
class SizePanel;

// What the forms see of the main window: its pager (where OpenChildForm puts
// pages) and its side panel (the sale screen folds it away while it is open).
class MainShell {
public:
    virtual ~MainShell() = default;
    virtual QWidget* shellWindow() = 0;
    virtual Pager* shellPager() = 0;
    virtual SizePanel* shellSidePanel() = 0;
};

// The running main window, or nullptr while there is none.
MainShell* mainShell();
void setMainShell(MainShell* shell);
