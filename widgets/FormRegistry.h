#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class Pager;
class QWidget;

// Forms that the navigation (or another form) opens by class name, as stored in
// menus.classname. Each ui library registers its forms in one explicit function
// that the application calls at start-up; a name that is not registered opens
// nothing.
class FormRegistry {
public:
    // Makes a new form without a parent.
    using Factory = std::function<QWidget*()>;

    // A second registration of a name replaces the first.
    void add(const QString& className, Factory factory);
    template <typename T>
    void add(const QString& className)
    {
        add(className, []() -> QWidget* { return new T; });
    }

    bool contains(const QString& className) const { return m_factories.contains(className); }
    // A new form of the class, or nullptr when the name is not registered. Names
    // compare exactly.
    QWidget* create(const QString& className) const;
    QStringList classNames() const { return m_factories.keys(); }

private:
    QHash<QString, Factory> m_factories;
};

// The program's registry.
FormRegistry& formRegistry();

// Opens a registered form as a page of the pager with the given caption. When a
// page with that caption is open already, that page is made active and nothing
// is created. The new form's Tag (a TfrmInBase) is set to `menuid`. Returns the
// new form, or nullptr (page already open, class not registered, no main window).
QWidget* OpenChildForm(const QString& className, const QString& caption, int menuid);
QWidget* OpenChildForm(Pager& pager, const QString& className, const QString& caption, int menuid);

// Creates a registered form, shows it modally and frees it. A name that is not
// registered does nothing. A QDialog runs its exec(); any other widget is shown
// as an application-modal window and the call returns when it closes.
void ShowModalForm(const QString& className);
