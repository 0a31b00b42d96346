/*
 * Builds and runs the main window. The constructor lays out the header, a resizable side panel
 * holding the navigation bar, the pager with its home page and the status bar. It then fills the
 * bar from the modules and menus tables, filtered by the operator's rights. Each bar position maps
 * either to an owned TMyItemObject in FItems or to a help entry in FHelpItems, and a click is
 * routed by that split. Closing asks for confirmation, saves the expanded group, then closes every
 * page from last to first.
 */
#include "TfrmMain.h"

#include "MenuActions.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/DbProc.h"
#include "core/MainDM.h"
#include "core/MyFun.h"
#include "widgets/FormRegistry.h"
#include "widgets/InBase.h"
#include "widgets/NavBar.h"
#include "widgets/Pager.h"
#include "widgets/Prompter.h"
#include "widgets/Seams.h"
#include "widgets/ShopApplication.h"
#include "widgets/SizePanel.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Vellora服装进销存管理系统【V9.1.2】（Build 20141201）");
const QString kTitle = QStringLiteral("Vellora服装进销存管理系统");
const QString kHomeCaption = QStringLiteral("系统首页");
const QString kHelpGroup = QStringLiteral("系统帮助");
const QString kHelpTopics = QStringLiteral("帮助主题");
const QString kAbout = QStringLiteral("关于");
const QString kHelpDocument = QStringLiteral("帮助文档.doc");
// The operator number that skips every rights check: its menus are not filtered through rolelist
// and its quick buttons all stay enabled.
const QString kAdmin = QStringLiteral("001");
// Index into navImages() used by both help items, which is the third tile.
constexpr int kHelpImage = 2;

// A square picture: a rounded tile in `colour` with one character on it.
QIcon tileIcon(const QColor& colour, const QString& glyph, int size)
{
    QPixmap pm(size, size);
    // Starting from transparent keeps the corners outside the rounded rectangle see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour);
    QPainterPath path;
    // The corner radius is a fifth of the size, e.g. 4.8 px for a 24 px tile; the one-pixel inset
    // keeps the antialiased edge inside the pixmap.
    path.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
    p.fillPath(path, g);
    p.setPen(Qt::white);
    QFont f = p.font();
    // The glyph is about 60% of the tile after integer division: 14 px for 24, 19 for 32, 38 for
    // 64.
    f.setPixelSize(size * 6 / 10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

// The bar's image list, by modules.imageindex / menus.imageindex.
QList<QIcon> navImages()
{
    // Position i answers imageindex i from the modules and menus rows, so the order of these six
    // tiles is part of the data's meaning.
    return {tileIcon(QColor(0x2e, 0x7d, 0x32), QStringLiteral("资"), 24),
            tileIcon(QColor(0x15, 0x65, 0xc0), QStringLiteral("单"), 24),
            tileIcon(QColor(0x6a, 0x1b, 0x9a), QStringLiteral("助"), 24),
            tileIcon(QColor(0xef, 0x6c, 0x00), QStringLiteral("库"), 24),
            tileIcon(QColor(0x00, 0x83, 0x8f), QStringLiteral("表"), 24),
            tileIcon(QColor(0x55, 0x55, 0x55), QStringLiteral("系"), 24)};
}

// Shared look of the header and home-page buttons: flat until hovered, with the text under a
// square icon of iconSize.
QToolButton* pictureButton(QWidget* parent, const QString& name, const QString& label, const QIcon& icon,
                           int iconSize)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(label);
    b->setIcon(icon);
    b->setIconSize(QSize(iconSize, iconSize));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kCaption);
    CreateControls();
    // The window registers as the shell only after CreateControls, so shellPager and
    // shellSidePanel already return built widgets when FormCreate runs.
    setMainShell(this);
    // A failure while the window is built (a missing table, a bad setting) is
    // shown as any other error, and the window still opens with what was built.
    try {
        FormCreate();
    } catch (const std::exception& e) {
        HandleUncaughtError(e);
    }
}

TfrmMain::~TfrmMain()
{
    // Clears the registration only while it still points here, so a window registered later is
    // left alone.
    if (mainShell() == this) {
        setMainShell(nullptr);
    }
}

void TfrmMain::CreateControls()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(CreateHeader());

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    RzSizePanel1 = new SizePanel(central);
    RzSizePanel1->setObjectName(QStringLiteral("RzSizePanel1"));
    nav = new NavBar;
    nav->setImages(navImages());
    RzSizePanel1->setContent(nav);
    RzSizePanel1->setPanelWidth(201);
    body->addWidget(RzSizePanel1);

    pager1 = new Pager(central);
    // The home page becomes pager index 0; imgHomeClick and CloseAllPages both rely on that index.
    pager1->setHomePage(CreateHomePage(), kHomeCaption);
    body->addWidget(pager1, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    // Two panels get a 200 px minimum; the third has width 0 and stretch factor 1, so it fills the
    // rest of the bar.
    const int widths[3] = {200, 200, 0};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        if (widths[i] > 0) {
            panel->setMinimumWidth(widths[i]);
        }
        bar->addWidget(panel, widths[i] > 0 ? 0 : 1);
        // Panels 0 to 2 hold the operator, the business date and the unit; FillStatusBar writes
        // them.
        StatusPanels[static_cast<size_t>(i)] = panel;
    }
    setStatusBar(bar);

    // Help items share the click signal with menu items. Membership in FHelpItems decides the
    // route, since help positions have no slot object.
    connect(nav, &NavBar::itemClicked, this, [this](int position) {
        if (FHelpItems.contains(position)) {
            HelpItemClick(nav->itemCaption(position));
        } else {
            NavItemClick(position);
        }
    });
}

QWidget* TfrmMain::CreateHeader()
{
    pnlHeader = new QWidget;
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    // A plain QWidget paints the style sheet's gradient background only with this attribute set.
    pnlHeader->setAttribute(Qt::WA_StyledBackground);
    pnlHeader->setStyleSheet(QStringLiteral(
        "#pnlHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0b2f78, stop:1 #2a5cb8); }"
        "#pnlHeader QToolButton { color: white; }"));
    auto* lay = new QHBoxLayout(pnlHeader);
    lay->setContentsMargins(16, 6, 16, 6);
    auto* title = new QLabel(kTitle, pnlHeader);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont tf = title->font();
    tf.setPixelSize(26);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: white;"));
    lay->addWidget(title);
    lay->addStretch(1);
    imgHome = pictureButton(pnlHeader, QStringLiteral("imgHome"), QStringLiteral("系统首页"),
                            tileIcon(QColor(0x15, 0x65, 0xc0), QStringLiteral("首"), 32), 32);
    imgHelp = pictureButton(pnlHeader, QStringLiteral("imgHelp"), QStringLiteral("帮助主题"),
                            tileIcon(QColor(0x6a, 0x1b, 0x9a), QStringLiteral("助"), 32), 32);
    imgExit = pictureButton(pnlHeader, QStringLiteral("imgExit"), QStringLiteral("退出系统"),
                            tileIcon(QColor(0xc6, 0x28, 0x28), QStringLiteral("退"), 32), 32);
    for (QToolButton* b : {imgHome, imgHelp, imgExit}) {
        lay->addWidget(b);
    }
    connect(imgHome, &QToolButton::clicked, this, &TfrmMain::imgHomeClick);
    connect(imgHelp, &QToolButton::clicked, this, &TfrmMain::imgHelpClick);
    connect(imgExit, &QToolButton::clicked, this, &TfrmMain::imgExitClick);
    return pnlHeader;
}

QWidget* TfrmMain::CreateHomePage()
{
    pageHome = new QWidget;
    pageHome->setObjectName(QStringLiteral("pageHome"));
    pageHome->setAttribute(Qt::WA_StyledBackground);
    pageHome->setStyleSheet(QStringLiteral(
        "#pageHome { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f5f8fd, stop:1 #dbe7fb); }"
        "#pnlBk { border: 1px solid #6f8fc8; border-radius: 12px;"
        "  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #ffffff, stop:1 #c4d7f5); }"
        "#pnlBk QToolButton { color: #0b2f78; font-size: 15px; }"));

    pnlBk = new QFrame(pageHome);
    pnlBk->setObjectName(QStringLiteral("pnlBk"));
    pnlBk->setFixedSize(600, 360);
    auto* grid = new QGridLayout(pnlBk);
    grid->setContentsMargins(40, 30, 40, 30);
    grid->setHorizontalSpacing(30);
    grid->setVerticalSpacing(20);
    auto* heading = new QLabel(kTitle, pnlBk);
    heading->setObjectName(QStringLiteral("lblHome"));
    QFont hf = heading->font();
    hf.setPixelSize(22);
    hf.setBold(true);
    heading->setFont(hf);
    heading->setStyleSheet(QStringLiteral("color: #0b2f78; background: transparent;"));
    heading->setAlignment(Qt::AlignCenter);
    grid->addWidget(heading, 0, 0, 1, 3);

    // One row per quick button: where its pointer is stored, its object name and label, the menu
    // id kept as its Tag for rights, the tile colour and glyph, and the click slot.
    struct Quick {
        QToolButton** button;
        const char* name;
        QString label;
        int tag;
        QColor colour;
        QString glyph;
        void (TfrmMain::*click)();
    };
    // Each tag matches the menu id its click slot opens with, e.g. imgKc 1307 and imgKcClick 1307.
    // imgCb holds 1202 but opens a modal form that takes no id.
    const Quick quick[] = {
        {&imgKc, "imgKc", QStringLiteral("库 存"), 1307, QColor(0xef, 0x6c, 0x00), QStringLiteral("库"),
         &TfrmMain::imgKcClick},
        {&imgPos, "imgPos", QStringLiteral("前台销售"), 1102, QColor(0x2e, 0x7d, 0x32), QStringLiteral("销"),
         &TfrmMain::imgPosClick},
        {&imgCg, "imgCg", QStringLiteral("进货单"), 1101, QColor(0x15, 0x65, 0xc0), QStringLiteral("进"),
         &TfrmMain::imgCgClick},
        {&imgLs, "imgLs", QStringLiteral("销售日明细"), 1103, QColor(0x00, 0x83, 0x8f), QStringLiteral("明"),
         &TfrmMain::imgLsClick},
        {&imgCb, "imgCb", QStringLiteral("计算成本"), 1202, QColor(0x6a, 0x1b, 0x9a), QStringLiteral("本"),
         &TfrmMain::imgCbClick},
        {&imgLr, "imgLr", QStringLiteral("经营利润"), 1309, QColor(0xc6, 0x28, 0x28), QStringLiteral("利"),
         &TfrmMain::imgLrClick},
    };
    int at = 0;
    for (const Quick& q : quick) {
        QToolButton* b =
            pictureButton(pnlBk, QString::fromLatin1(q.name), q.label, tileIcon(q.colour, q.glyph, 64), 64);
        // ApplyQuickButtonRights reads this property back by the same name.
        b->setProperty("Tag", q.tag);
        b->setMinimumSize(130, 110);
        connect(b, &QToolButton::clicked, this, q.click);
        *q.button = b;
        // Three buttons per row under the heading: at 0 to 2 fill row 1 and at 3 to 5 fill row 2,
        // e.g. at = 4 lands in row 2, column 1.
        grid->addWidget(b, 1 + at / 3, at % 3, Qt::AlignCenter);
        ++at;
    }

    // An outer grid with one cell keeps the fixed 600×360 panel centred at any page size.
    auto* lay = new QGridLayout(pageHome);
    lay->addWidget(pnlBk, 0, 0, Qt::AlignCenter);
    return pageHome;
}

void TfrmMain::FormCreate()
{
    // The bar is built first, then rights are applied and the status bar filled. An exception from
    // any step skips the later steps, and the constructor only reports it.
    BuildNavBar();
    ApplyQuickButtonRights();
    FillStatusBar();
}

void TfrmMain::BuildNavBar()
{
    // Rebuilding starts from empty: old slot objects and help positions are dropped, so none of
    // them outlives the bar they belonged to.
    nav->clear();
    for (auto& slot : FItems) {
        slot.reset();
    }
    FHelpItems.clear();

    Query modules(dmMain->conn);
    modules.exec(QStringLiteral("select * from modules order by moduleid"));
    while (modules.next()) {
        const int group = nav->addGroup(modules.str(QStringLiteral("modulename")),
                                        static_cast<int>(modules.integer(QStringLiteral("imageindex"))));
        // The help group is recognised by its name alone; its items are fixed in code rather than
        // read from menus.
        if (modules.str(QStringLiteral("modulename")) == kHelpGroup) {
            AddHelpItems(group);
        } else {
            AddMenuItems(group, static_cast<int>(modules.integer(QStringLiteral("moduleid"))));
        }
    }
    modules.close();
    // The saved index is applied only after all groups exist, because ExpandOnlyGroup checks it
    // against the group count.
    ExpandOnlyGroup(ReadGroupIndex());
}

void TfrmMain::AddMenuItems(int group, int moduleid)
{
    QString sql = QStringLiteral("select * from menus where moduleid=:moduleid and flag=0");
    Params params{{QStringLiteral(":moduleid"), moduleid}};
    // Operators other than the admin see only the menus listed for them in rolelist; the flag=0
    // filter applies to everyone.
    if (OperNo != kAdmin) {
        sql += QStringLiteral(" and menuid in (select menuid from rolelist where operno=:operno)");
        params.emplace_back(QStringLiteral(":operno"), OperNo);
    }
    sql += QStringLiteral(" order by menuid");
    Query menus(dmMain->conn);
    menus.exec(sql, params);
    while (menus.next()) {
        // Every item needs a slot; the configuration must stay within the bar's
        // capacity, and items beyond it are left out rather than shown dead.
        if (nav->itemCount() >= MaxItems) {
            break;
        }
        auto obj = std::make_unique<TMyItemObject>();
        obj->menuid = static_cast<int>(menus.integer(QStringLiteral("menuid")));
        obj->menuname = menus.str(QStringLiteral("menuname"));
        obj->classname = menus.str(QStringLiteral("classname"));
        obj->showtype = menus.str(QStringLiteral("showtype"));
        obj->imageindex = static_cast<int>(menus.integer(QStringLiteral("imageindex")));
        obj->menutype = menus.str(QStringLiteral("menutype"));
        // FItems is indexed directly by the position that addItem returns; the capacity check
        // above keeps the item count within MaxItems.
        const int position = nav->addItem(group, obj->menuname, obj->imageindex);
        FItems[static_cast<size_t>(position)] = std::move(obj);
    }
    menus.close();
    // A module with no visible menu for this operator leaves an empty group. The group is hidden
    // rather than removed, so saved group indexes still count it.
    nav->setGroupVisible(group, nav->groupItemCount(group) > 0);
}

void TfrmMain::AddHelpItems(int group)
{
    for (const QString& caption : {kHelpTopics, kAbout}) {
        if (nav->itemCount() >= MaxItems) {
            break;
        }
        // Help items take bar positions but no FItems slot, so item() returns nullptr for them.
        FHelpItems.insert(nav->addItem(group, caption, kHelpImage));
    }
    nav->setGroupVisible(group, nav->groupItemCount(group) > 0);
}

void TfrmMain::ExpandOnlyGroup(int index)
{
    nav->collapseAll();
    // A negative or too-large index, e.g. a stored 7 with five groups, leaves every group
    // collapsed.
    if (index >= 0 && index < nav->groupCount()) {
        nav->setExpanded(index, true);
    }
}

const TMyItemObject* TfrmMain::item(int position) const
{
    // Positions outside the fixed array give nullptr, and slots that were never filled give
    // nullptr through get().
    if (position < 0 || position >= MaxItems) {
        return nullptr;
    }
    return FItems[static_cast<size_t>(position)].get();
}

QString TfrmMain::statusText(int panel) const
{
    // Panel numbers outside 0 to 2 give an empty string instead of indexing the array.
    return panel >= 0 && panel < 3 ? StatusPanels[static_cast<size_t>(panel)]->text() : QString();
}

int TfrmMain::ReadGroupIndex() const
{
    // A value that is not a whole number (an empty one included) counts as the
    // default, so a damaged settings file never stops the window from opening.
    constexpr int kDefault = 1;
    const QString text =
        ReadIniStr(QStringLiteral("System"), QStringLiteral("GroupIndex"), QStringLiteral("1"));
    if (text.trimmed().isEmpty()) {
        return kDefault;
    }
    try {
        // A ConvertError from the conversion, e.g. for the text "abc", falls back to 1;
        // trimmed-blank text has already returned above.
        return SafeStrToInt(text);
    } catch (const ConvertError&) {
        return kDefault;
    }
}

void TfrmMain::StoreGroupIndex()
{
    // Remembering the open group is a convenience: a settings file that cannot
    // be written must never keep the program from closing.
    try {
        // The first expanded group is written as text, and ReadGroupIndex reads it back at the
        // next start.
        WriteIniStr(QStringLiteral("System"), QStringLiteral("GroupIndex"),
                    QString::number(nav->firstExpandedGroup()));
    } catch (const std::exception&) {
    }
}

void TfrmMain::ApplyQuickButtonRights()
{
    // The admin keeps every quick button enabled without any rights query.
    if (OperNo == kAdmin) {
        return;
    }
    for (QToolButton* b : {imgKc, imgPos, imgCg, imgLs, imgCb, imgLr}) {
        // Each button is enabled by whether the operator holds the menu id in its Tag, e.g. imgPos
        // by right 1102.
        b->setEnabled(HasMenuRight(dmMain->conn, b->property("Tag").toInt()));
    }
}

void TfrmMain::FillStatusBar()
{
    StatusPanels[0]->setText(QStringLiteral("操作员：") + OperName);
    // The business date comes from Clock::today in yyyy-MM-dd form, and the unit name from the DW
    // parameter stored in the database.
    StatusPanels[1]->setText(QStringLiteral("业务日期：") +
                             Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    StatusPanels[2]->setText(QStringLiteral("使用单位：") + GetParam(dmMain->conn, QStringLiteral("DW")));
}

void TfrmMain::NavItemClick(int position)
{
    const TMyItemObject* obj = item(position);
    if (obj == nullptr) {
        return;
    }
    const TMyItemObject& it = *obj;
    // A menutype of T takes precedence over showtype. Otherwise IN opens a page and MD a modal
    // dialog, and any other showtype does nothing.
    if (it.menutype == QStringLiteral("T")) {
        RunSpecialItem(it);
    } else if (it.showtype == QStringLiteral("IN")) {
        OpenChildForm(it.classname, it.menuname, it.menuid);
    } else if (it.showtype == QStringLiteral("MD")) {
        ShowModalForm(it.classname);
    }
}

void TfrmMain::HelpItemClick(const QString& caption)
{
    // Dispatch compares captions with the same constants AddHelpItems added, so the two must stay
    // in step.
    if (caption == kHelpTopics) {
        OpenHelpDocument();
    } else if (caption == kAbout) {
        ShowModalForm(QStringLiteral("TfrmAbout"));
    }
}

void TfrmMain::OpenHelpDocument()
{
    // Whether the desktop found a program for it is not reported to the user.
    desktopOpener().openFile(AppPaths::filePath(kHelpDocument));
}

void TfrmMain::imgHomeClick()
{
    // Index 0 is the home page set in CreateControls.
    pager1->setCurrentIndex(0);
}

void TfrmMain::imgHelpClick()
{
    OpenHelpDocument();
}

void TfrmMain::imgExitClick()
{
    // close() goes through closeEvent, so the exit question and the page closing still apply.
    close();
}

void TfrmMain::imgKcClick()
{
    OpenChildForm(QStringLiteral("TfrmKcQry"), QStringLiteral("库存数量查询"), 1307);
}

void TfrmMain::imgPosClick()
{
    OpenChildForm(QStringLiteral("TfrmDjLs"), QStringLiteral("前台销售"), 1102);
}

void TfrmMain::imgCgClick()
{
    OpenDjCg(1101, QStringLiteral("进货单"));
}

void TfrmMain::imgLsClick()
{
    OpenChildForm(QStringLiteral("TfrmDjLsQry"), QStringLiteral("销售查询"), 1103);
}

void TfrmMain::imgCbClick()
{
    ShowModalForm(QStringLiteral("TfrmCbCalc"));
}

void TfrmMain::imgLrClick()
{
    OpenChildForm(QStringLiteral("TfrmSpMlb"), QStringLiteral("经营利润分析"), 1309);
}

bool TfrmMain::CloseAllPages()
{
    // Each page is closed as from its tab, last first, so a form with unsaved
    // changes asks about them; a page that stays keeps the program running.
    for (int i = pager1->count() - 1; i >= 1; --i) {
        // Each page is made current first, so the user sees which form is asking.
        pager1->setCurrentIndex(i);
        if (!pager1->closePage(i)) {
            return false;
        }
    }
    return true;
}

void TfrmMain::closeEvent(QCloseEvent* ev)
{
    const bool yes = AskYesNo(QStringLiteral("确认要退出吗？"), QStringLiteral("询问"));
    // The group index is saved whatever the answer, before any page is closed.
    StoreGroupIndex();
    // Pages are closed only after a yes. A page that refuses cancels the exit, and the pages after
    // it have already been closed.
    if (!yes || !CloseAllPages()) {
        ev->ignore();
        return;
    }
    ev->accept();
}
