/*
 * Holds the process-wide main shell pointer and the registry that maps class names to factories,
 * and opens registered forms either as pager pages or modally. OpenChildForm without a pager goes
 * through mainShell(), so setMainShell must come first; with no shell it opens nothing.
 * ShowModalForm owns the new form through a guard. For a widget that is not a dialog, it runs a
 * local event loop that CloseWatcher ends when the form hides or closes.
 */
#include "FormRegistry.h"

#include "InBase.h"
#include "MainShell.h"
#include "Pager.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

namespace {
MainShell*& shellSlot()
{
    // The slot stays null until setMainShell stores a shell.
    static MainShell* shell = nullptr;
    return shell;
}

// Ends a local event loop when the watched window closes or hides.
class CloseWatcher : public QObject {
public:
    explicit CloseWatcher(QEventLoop* loop) : m_loop(loop) {}

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::Hide || ev->type() == QEvent::Close) {
            m_loop->quit();
        }
        return QObject::eventFilter(obj, ev);
    }

private:
    QEventLoop* m_loop;
};
}  // namespace

MainShell* mainShell()
{
    return shellSlot();
}

void setMainShell(MainShell* shell)
{
    shellSlot() = shell;
}

void FormRegistry::add(const QString& className, Factory factory)
{
    m_factories.insert(className, std::move(factory));
}

QWidget* FormRegistry::create(const QString& className) const
{
    auto it = m_factories.constFind(className);
    if (it == m_factories.constEnd()) {
        return nullptr;
    }
    return (*it)();
}

FormRegistry& formRegistry()
{
    static FormRegistry registry;
    return registry;
}

QWidget* OpenChildForm(const QString& className, const QString& caption, int menuid)
{
    MainShell* shell = mainShell();
    if (shell == nullptr || shell->shellPager() == nullptr) {
        return nullptr;
    }
    return OpenChildForm(*shell->shellPager(), className, caption, menuid);
}

QWidget* OpenChildForm(Pager& pager, const QString& className, const QString& caption, int menuid)
{
    // The name is checked before the page lookup, so an unregistered name never switches pages,
    // even when a page with that caption is open.
    if (!formRegistry().contains(className)) {
        return nullptr;
    }
    // Pages are matched by caption, not by class, so a different class opened under the same
    // caption activates the existing page.
    const int open = pager.findPage(caption);
    if (open >= 0) {
        pager.setCurrentIndex(open);
        return nullptr;
    }
    // The form is made before its page so that a form failing in its
    // constructor leaves no empty page behind.
    QWidget* form = formRegistry().create(className);
    if (form == nullptr) {
        return nullptr;
    }
    if (auto* inBase = qobject_cast<TfrmInBase*>(form)) {
        inBase->setTag(menuid);
    }
    pager.addPage(form, caption);
    return form;
}

void ShowModalForm(const QString& className)
{
    // Freed on the way out, unless the form freed itself on closing.
    struct Owner {
        QPointer<QWidget> w;
        // The QPointer goes null if the form deleted itself on closing, so this delete then does
        // nothing.
        ~Owner() { delete w.data(); }
    } owner{formRegistry().create(className)};
    QWidget* form = owner.w.data();
    if (form == nullptr) {
        return;
    }
    // Owned here, but stacked above the main window.
    MainShell* shell = mainShell();
    if (shell != nullptr && shell->shellWindow() != nullptr) {
        // The form keeps Qt::Window, so it stays a top-level window instead of being embedded in
        // the main window.
        form->setParent(shell->shellWindow(), form->windowFlags() | Qt::Window);
    }
    if (auto* dlg = qobject_cast<QDialog*>(form)) {
        dlg->exec();
        return;
    }
    form->setWindowFlag(Qt::Window, true);
    form->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    CloseWatcher watcher(&loop);
    form->installEventFilter(&watcher);
    form->show();
    loop.exec(QEventLoop::DialogExec);
    // The watcher is a local that ends with this call, and its filter is removed only while the
    // form still exists.
    if (owner.w) {
        form->removeEventFilter(&watcher);
    }
}
