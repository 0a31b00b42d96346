/*
 * Drives the main window through its navigation bar and a toolbar button to check how document
 * pages open. The first request for a caption creates a page holding a new document with FDjMode
 * 1. A second request only brings the existing page forward and keeps unsaved edits. Once the page
 * is closed, a new request builds a fresh page with an empty memo. The fixture logs in, adds the
 * document forms to the global form registry and, on teardown, puts back a copy saved first, so
 * later tests see the registry unchanged.
 */
#include "app/MenuActions.h"
#include "app/TfrmMain.h"
#include "documents/ui/DocumentsForms.h"
#include "documents/ui/TfrmDjBase.h"
#include "widgets/FormRegistry.h"
#include "widgets/NavBar.h"
#include "widgets/Pager.h"

#include "support/Fixtures.h"
#include "support/TestPrompter.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class NewDocumentsTest : public LoggedInTest {
protected:
    void SetUp() override
    {
        LoggedInTest::SetUp();
        // Copied before registration because registerDocumentsForms changes the shared registry,
        // which TearDown must restore for the tests that follow.
        savedRegistry = formRegistry();
        registerDocumentsForms(formRegistry());
        w = std::make_unique<TfrmMain>();
        w->resize(1024, 700);
    }
    void TearDown() override
    {
        // The window goes first and deferred deletes are flushed so pages freed with deleteLater
        // are gone before the registry they were built from is restored.
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        formRegistry() = savedRegistry;
        LoggedInTest::TearDown();
    }

    // Linear search by caption that returns -1 when no item matches; the cases below pass the
    // result straight to NavItemClick.
    int itemAt(const QString& caption) const
    {
        for (int i = 0; i < w->nav->itemCount(); ++i) {
            if (w->nav->itemCaption(i) == caption) {
                return i;
            }
        }
        return -1;
    }

    // The document page of that caption, or nullptr.
    TfrmDjBase* page(const QString& caption) const
    {
        for (int i = 0; i < w->pager1->count(); ++i) {
            if (w->pager1->tabText(i) == caption) {
                // qobject_cast gives nullptr when the tab's content is not a TfrmDjBase, so a tab
                // of another kind with the same caption reads as no page.
                return qobject_cast<TfrmDjBase*>(w->pager1->pageContent(i));
            }
        }
        return nullptr;
    }

    // Closes the tab with this caption, answering No to the save question that a modified document
    // raises and checking it was asked. It flushes deferred deletes so the form is really
    // destroyed before the caller looks at its QPointer, and fails the test when no tab has the
    // caption.
    void closePage(const QString& caption)
    {
        for (int i = 0; i < w->pager1->count(); ++i) {
            if (w->pager1->tabText(i) == caption) {
                prompts.answer(Answer::No);  // "数据已修改，是否保存？"
                // ASSERT_TRUE in a void helper returns only from this helper; the test carries on.
                ASSERT_TRUE(w->pager1->closePage(i));
                EXPECT_EQ(prompts.last(), u"数据已修改，是否保存？"_s);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return;
            }
        }
        FAIL() << "no page " << caption.toStdString();
    }

    TestPrompter prompts;
    FormRegistry savedRegistry;
    std::unique_ptr<TfrmMain> w;
};

TEST_F(NewDocumentsTest, APageOpensWithANewDocumentOnlyWhenItIsCreated)
{
    // The nav item and the toolbar button both lead to the same caption and must behave alike.
    // Each case runs open, open again, close, then open once more.
    const struct {
        const char* caption;
        std::function<void()> click;
    } cases[] = {
        {"进货单", [this] { w->NavItemClick(itemAt(u"进货单"_s)); }},
        {"进货单", [this] { w->imgCg->click(); }},
        {"盘点单", [this] { w->NavItemClick(itemAt(u"盘点单"_s)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // Captions are UTF-8 literals, so they are converted with fromUtf8 to compare with tab
        // texts.
        const QString caption = QString::fromUtf8(c.caption);
        c.click();
        // QPointer clears itself when the form is destroyed, which lets the later isNull check
        // show the page was freed and not just hidden.
        QPointer<TfrmDjBase> p = page(caption);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->dj.FDjMode, 1);
        EXPECT_FALSE(p->edtDjNo->text().isEmpty());
        EXPECT_TRUE(p->btnSave->isEnabled());

        // Open already: shown again, the document on it kept as it is.
        p->edtMm->setText(u"未保存的备注"_s);
        // Selecting the first tab makes the current-tab check after the second click depend on
        // that click.
        w->pager1->setCurrentIndex(0);
        c.click();
        EXPECT_EQ(w->pager1->tabText(w->pager1->currentIndex()), caption);
        EXPECT_EQ(page(caption), p);
        EXPECT_EQ(p->edtMm->text(), u"未保存的备注"_s);

        closePage(caption);
        ASSERT_EQ(page(caption), nullptr);
        EXPECT_TRUE(p.isNull());  // freed with its page
        // After a close, a request must create a new page; the memo typed earlier must not
        // reappear.
        c.click();
        ASSERT_NE(page(caption), nullptr);
        EXPECT_EQ(page(caption)->dj.FDjMode, 1);
        EXPECT_TRUE(page(caption)->edtMm->text().isEmpty());
        closePage(caption);
    }
}

}  // namespace
