#pragma once

#include "core/settings/AppSettings.h"
#include "support/WidgetClicks.h"
#include "support/WindowAtPoint.h"
#include "windows/settings/SettingsWindow.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QScrollArea>

#include <QDir>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTest>

#include <functional>
#include <unistd.h>

namespace SettingsWindowFixture {

using Ostrane::Core::AppSettings;

// A loaded machine's window manager takes seconds to map, take away, move,
// iconify or activate a window.
constexpr int WindowManagerWaitMs = 20000;

// Waits that end only when the test fires them.
class ManualDelay
{
public:
    struct Pending
    {
        int Ms;
        QPointer<QObject> Context;
        std::function<void()> Done;
    };

    std::function<void(int, QObject*, std::function<void()>)> AsDelay()
    {
        return [this](int ms, QObject* context, std::function<void()> done) {
            m_pending.append({ms, context, std::move(done)});
        };
    }

    qsizetype Count() const { return m_pending.size(); }

    // Fires the pending wait at index; false when its context is gone.
    bool Fire(qsizetype index)
    {
        Pending pending = m_pending.takeAt(index);
        if (!pending.Context)
            return false;
        pending.Done();
        return true;
    }

    // Fires every pending wait, oldest first.
    void FireAll()
    {
        while (!m_pending.isEmpty())
            Fire(0);
    }

private:
    QList<Pending> m_pending;
};

// The window builds each page on its first visit; a test that reaches
// controls of pages it never visits builds them all first.
inline void BuildEveryPage(Ostrane::Windows::SettingsWindow& window)
{
    for (const Ostrane::Windows::SettingsPage page : Ostrane::Windows::SettingsPages::All())
        window.EnsurePageBuilt(page);
}

inline QString SettingsText()
{
    QFile file(AppSettings::SettingsPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline bool HasLine(const QString& line)
{
    return SettingsText().contains(QStringLiteral("\r\n") + line + QStringLiteral("\r\n"));
}

// Starts from a settings file with these changes on the defaults.
inline void SeedSettings(const std::function<void(AppSettings&)>& change = {})
{
    AppSettings::ResetCurrentForTesting();
    QDir().mkpath(AppSettings::SettingsDirectory());
    QFile::remove(AppSettings::SettingsPath());
    auto settings = std::make_shared<AppSettings>();
    if (change)
        change(*settings);
    settings->Save();
    AppSettings::ResetCurrentForTesting();
}

// A folder no one can write to: immutable for root, without write access
// for anyone else.
inline bool SetFolderReadOnly(const QString& folder, bool readOnly)
{
    if (::geteuid() == 0)
        return QProcess::execute(QStringLiteral("chattr"),
                                 {readOnly ? QStringLiteral("+i") : QStringLiteral("-i"), folder}) == 0;
    const QFile::Permissions writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    return QFile::setPermissions(folder, readOnly ? writable & ~QFile::Permissions(QFile::WriteOwner) : writable);
}

// Clicks the middle of a control of the window on the X server (count
// clicks) once a press there reaches the control's window; false when there
// is no control, the press would not reach it or the click could not be made.
inline bool ClickInWindow(Ostrane::Windows::SettingsWindow& window, QWidget* target, int count = 1)
{
    if (!target)
        return false;
    // Pending layout passes first: a page or tab just shown moves what lies below it.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (window.MainScrollViewer()->isAncestorOf(target))
        window.MainScrollViewer()->ensureWidgetVisible(target, 0, 0);
    QPoint point = Tamrix::Test::ScreenCentre(target);
    // xdotool waits for a move that never comes when the pointer is there already.
    if (QCursor::pos() == point)
        point += QPoint(2, 0);
    if (!QTest::qWaitFor([target, point] { return Tamrix::Test::ReceivesPressAt(target, point); }, WindowManagerWaitMs))
        return false;
    return Tamrix::Test::ClickAt(point, count);
}

// The same for the window's control of this name.
inline bool ClickControl(Ostrane::Windows::SettingsWindow& window, const QString& name)
{
    return ClickInWindow(window, window.Control(name));
}

// Shows the sidebar page (its nav button's name) and, when given, its tab.
inline void OpenPage(Ostrane::Windows::SettingsWindow& window, const QString& page, const QString& tab = {})
{
    const QString panelName = QStringLiteral("Panel") + page.mid(6);
    QVERIFY(window.Control(panelName));
    // A page's first visit builds it in place of its stand-in, which is deleted: look it up each time.
    const auto shown = [&window, &panelName] {
        QWidget* panel = window.Control(panelName);
        return panel && !panel->isHidden();
    };
    if (!shown()) {
        QVERIFY(ClickControl(window, page));
        QTRY_VERIFY(shown());
        QTRY_VERIFY(!window.ProgrammaticScroll());
    }
    if (tab.isEmpty())
        return;
    auto* button = window.Control<QAbstractButton>(tab);
    QVERIFY(button);
    if (!button->isChecked()) {
        QVERIFY(ClickControl(window, tab));
        QTRY_VERIFY(button->isChecked());
    }
}

} // namespace SettingsWindowFixture
