// The full translation window on a real desktop (Xvfb with openbox): a
// stored size larger than the work area opens shrunk into it, and a
// maximised window saves nothing when it closes.

#include "core/settings/AppSettings.h"
#include "windows/translation/TranslationResultWindow.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Core::TranslationResult;
using Ostrane::Windows::TranslationResultWindow;

namespace {

bool Xrandr(const QStringList& arguments)
{
    QProcess xrandr;
    xrandr.start(QStringLiteral("xrandr"), arguments);
    return xrandr.waitForFinished(10'000) && xrandr.exitCode() == 0;
}

TranslationResult Result()
{
    return TranslationResult::Ok(u"Hello."_qs, u"你好。"_qs, u"en"_qs, u"zh"_qs, {}, u"bilibili-index"_qs, 1.0, {});
}

AppSettings Sized(double width, double height)
{
    AppSettings settings;
    settings.TranslationEditWindowWidth = width;
    settings.TranslationEditWindowHeight = height;
    return settings;
}

} // namespace

class tst_TranslationResultWindowDesktop : public QObject
{
    Q_OBJECT

private:
    QList<QPointer<TranslationResultWindow>> m_windows;

    TranslationResultWindow* Shown(const AppSettings& settings)
    {
        auto* window = TranslationResultWindow::FromResult(Result(), settings);
        m_windows.append(window);
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            qFatal("the window was never exposed");
        return window;
    }

private slots:
    void init() { AppSettings::ResetCurrentForTesting(); }

    void cleanup()
    {
        for (const QPointer<TranslationResultWindow>& window : std::as_const(m_windows))
            delete window.data();
        m_windows.clear();
    }

    void aMaximisedWindowSavesNothingOnClose()
    {
        TranslationResultWindow* window = Shown(Sized(900, 640));
        QTRY_COMPARE(window->size(), QSize(900, 640));
        AppSettings::Current()->TranslationEditWindowWidth = 900;
        AppSettings::Current()->TranslationEditWindowHeight = 640;
        window->showMaximized();
        QTRY_VERIFY(window->isMaximized() && window->width() > 1000);
        window->close();
        QCOMPARE(AppSettings::Current()->TranslationEditWindowWidth, 900.0);
        QCOMPARE(AppSettings::Current()->TranslationEditWindowHeight, 640.0);
    }

    void aNormalWindowSavesAtOnceOnClose()
    {
        TranslationResultWindow* window = Shown(Sized(900, 640));
        QTRY_COMPARE(window->size(), QSize(900, 640));
        window->resize(950, 700);
        QTRY_COMPARE(window->size(), QSize(950, 700));
        window->close();
        QCOMPARE(AppSettings::Current()->TranslationEditWindowWidth, 950.0);
        QCOMPARE(AppSettings::Load()->TranslationEditWindowHeight, 700.0);
    }

    // Last: it leaves the small work area behind.
    void aStoredSizeLargerThanTheWorkAreaShrinksIntoIt()
    {
        QVERIFY(Xrandr({u"--setmonitor"_qs, u"Main"_qs, u"800/211x500/132+0+0"_qs, u"screen"_qs}));
        QTRY_COMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(800, 500));
        TranslationResultWindow* window = Shown(Sized(1200, 900));
        QTRY_COMPARE(window->size(), QSize(800, 500));

        QVERIFY(Xrandr({u"--delmonitor"_qs, u"Main"_qs}));
        QVERIFY(Xrandr({u"--setmonitor"_qs, u"Small"_qs, u"500/132x300/79+0+0"_qs, u"screen"_qs}));
        QTRY_COMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(500, 300));
        TranslationResultWindow* small = Shown(Sized(1200, 900));
        QTRY_COMPARE(small->size(), QSize(600, 400));
    }
};

QTEST_MAIN(tst_TranslationResultWindowDesktop)
#include "tst_TranslationResultWindowDesktop.moc"
