// The translation popup on a real desktop (Xvfb with openbox): it opens
// beside the real pointer in X pixels, takes the focus, streams its rows,
// stays open while a row's menu is open and closes on a click elsewhere.

#include "support/FreeServiceAnswer.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include "controls/ContinuousBorder.h"
#include "controls/TextBlock.h"
#include "core/net/HttpClient.h"
#include "core/settings/AppSettings.h"
#include "core/translation/TranslationService.h"
#include "core/translation/providers/BilibiliIndexTranslationProvider.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/native/NativeMethods.h"
#include "services/translation/TranslationFlow.h"
#include "windows/translation/TranslateMiniWindow.h"
#include "windows/translation/TranslationFlowWindows.h"
#include "windows/translation/TranslationResultWindow.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Controls::TextBlock;
using Ostrane::Core::AppSettings;
using Ostrane::Core::ClipboardService;
using Ostrane::Core::ITranslationProvider;
using Ostrane::Core::TranslationConfig;
using Ostrane::Core::TranslationService;
using Ostrane::Platform::NativeHandle;
using Ostrane::Platform::NativeMethods;
using Ostrane::Services::TranslationFlow;
using Ostrane::Windows::TranslateMiniWindow;
using Tamrix::Test::LoopbackHttpServer;

namespace {

constexpr int Long = 20000;

NativeHandle Handle(const QWidget* widget)
{
    return static_cast<NativeHandle>(widget->winId());
}

QRect ServerRect(const QWidget* widget)
{
    QRect rect;
    return NativeMethods::GetWindowRect(Handle(widget), rect) ? rect : QRect();
}

// Through a point beside it: a synchronous move to where the pointer
// already rests would wait for a motion that never comes.
bool MovePointer(const QPoint& at)
{
    return Tamrix::Test::RunXdotool({u"mousemove"_qs, u"--sync"_qs, QString::number(at.x() + 3),
                                     QString::number(at.y() + 3), u"mousemove"_qs, u"--sync"_qs,
                                     QString::number(at.x()), QString::number(at.y())});
}

bool ClickAt(const QPoint& at, int button)
{
    return MovePointer(at) && Tamrix::Test::RunXdotool({u"click"_qs, QString::number(button)});
}

// Where a point of the widget is on the screen, from the server's rectangle of
// its window: the toolkit's record of a window's place can lag the server's.
QPoint OnScreen(const QWidget* widget, const QPoint& local)
{
    return ServerRect(widget->window()).topLeft() + widget->mapTo(widget->window(), local);
}

QPoint CentreOf(const QWidget* widget)
{
    return OnScreen(widget, widget->rect().center());
}

// Whether the server comes to have the popup left of and above the pointer at
// its current size.
bool SettlesAbove(const QPointer<TranslateMiniWindow>& popup, const QPoint& pointer)
{
    return QTest::qWaitFor(
        [&] {
            if (!popup)
                return false;
            const QPoint corner = pointer - QPoint(12, 12) - QPoint(popup->width() - 26, popup->height() - 26);
            return ServerRect(popup) == QRect(corner, popup->size());
        },
        Long);
}

QString Item(int id, const QString& text)
{
    return QStringLiteral("{\"id\":%1,\"text\":\"%2\"}").arg(id).arg(text);
}

} // namespace

class tst_TranslateMiniWindowDesktop : public QObject
{
    Q_OBJECT

private:
    Ostrane::Core::Net::HttpClient m_client;
    std::unique_ptr<LoopbackHttpServer> m_server;

private slots:
    void initTestCase()
    {
        TranslationFlow::SetWindows(std::make_shared<Ostrane::Windows::TranslationFlowWindows>());
        TranslationService::SetProviderFactory([this](
                                                   const TranslationConfig&) -> std::shared_ptr<ITranslationProvider> {
            return std::make_shared<Ostrane::Core::BilibiliIndexTranslationProvider>(&m_client, Long, m_server->Url());
        });
    }

    // A server of its own for each test: the last scripted reply repeats.
    void init() { m_server = std::make_unique<LoopbackHttpServer>(); }

    void cleanup()
    {
        delete TranslateMiniWindow::Open();
        for (int i = 0; i < 4; ++i)
            m_server->OpenGate();
        m_server.reset();
    }

    void cleanupTestCase() { TranslationService::SetProviderFactory({}); }

    void aRequestWhileOpenRefillsItAtTheNewPointer()
    {
        m_server->Enqueue(Tamrix::Test::FreeServiceAnswer(u"{\"segments\":[{\"id\":0,\"text\":\"好\"}]}"_qs));
        AppSettings settings;
        settings.TranslateProvider = u"BilibiliIndex"_qs;
        settings.TranslateMiniWindowAutoClose = false;
        const auto placedAt = [](const QWidget* popup, const QPoint& pointer) {
            const QPoint expected = pointer + QPoint(12, 12) - QPoint(26, 26);
            return QTest::qWaitFor([&] { return ServerRect(popup).topLeft() == expected; }, Long);
        };
        QVERIFY(MovePointer(QPoint(200, 150)));
        TranslationFlow::DispatchOcrText(u"fine"_qs, settings, QRect(800, 100, 200, 60));
        QPointer<TranslateMiniWindow> popup = TranslateMiniWindow::Open();
        QVERIFY(popup && placedAt(popup, QPoint(200, 150)));
        QVERIFY(QTest::qWaitFor([&] { return popup->TxtTarget()->text() == u"好"_qs; }, Long));

        // Near the right and bottom edges it opens left of and above the pointer.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint corner(screen.right() - 40, screen.bottom() - 40);
        QVERIFY(MovePointer(corner));
        TranslationFlow::DispatchOcrText(u"again"_qs, settings, QRect(800, 100, 200, 60));
        QCOMPARE(TranslateMiniWindow::Open(), popup.data());
        QCOMPARE(popup->RetryCount(), 0);
        QRect onServer;
        const QPoint expected = corner - QPoint(12, 12) - QPoint(popup->width() - 26, popup->height() - 26);
        QVERIFY2(
            QTest::qWaitFor(
                [&] {
                    onServer = ServerRect(popup);
                    return onServer.topLeft() == expected;
                },
                Long),
            qPrintable(u"%1,%2 for %3,%4"_qs.arg(onServer.x()).arg(onServer.y()).arg(expected.x()).arg(expected.y())));

        // A real double click on the card's empty edge hands the result to the full window.
        // The result view may change the card's height, which places it again: aim once the
        // server has it where its final size belongs.
        QVERIFY(QTest::qWaitFor([&] { return popup->Result().has_value(); }, Long));
        QVERIFY(SettlesAbove(popup, corner));
        const QPoint edge = OnScreen(popup->RootBorder, QPoint(popup->RootBorder->width() / 2, 5));
        QVERIFY(MovePointer(edge));
        QVERIFY(Tamrix::Test::RunXdotool({u"click"_qs, u"--repeat"_qs, u"2"_qs, u"--delay"_qs, u"80"_qs, u"1"_qs}));
        QVERIFY(QTest::qWaitFor([&] { return !popup; }, Long));
        Ostrane::Windows::TranslationResultWindow* editor = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<Ostrane::Windows::TranslationResultWindow*>(widget))
                editor = window;
        QVERIFY(editor);
        QCOMPARE(editor->SourceText(), u"again"_qs);
        QVERIFY(QTest::qWaitFor([&] { return editor->isActiveWindow(); }, Long));
        delete editor;
    }

    // Real keys typed as soon as the new popup has the focus act on it.
    void itsKeysActOnceItHasTheFocus_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Escape closes") << u"Escape"_qs << u"before"_qs << true;
        QTest::newRow("Ctrl+C copies the translation") << u"ctrl+c"_qs << u"好"_qs << false;
        QTest::newRow("Ctrl+Shift+C copies the source") << u"ctrl+shift+c"_qs << u"fine"_qs << false;
    }

    void itsKeysActOnceItHasTheFocus()
    {
        QFETCH(QString, keys);
        QFETCH(QString, copied);
        QFETCH(bool, closes);
        m_server->Enqueue(Tamrix::Test::FreeServiceAnswer(u"{\"segments\":[{\"id\":0,\"text\":\"好\"}]}"_qs));
        ClipboardService::SetText(u"before"_qs);
        AppSettings settings;
        settings.TranslateProvider = u"BilibiliIndex"_qs;
        settings.TranslateMiniWindowAutoClose = false;
        settings.TranslateMiniWindowAutoCopy = false;
        QVERIFY(MovePointer(QPoint(200, 150)));
        TranslationFlow::DispatchOcrText(u"fine"_qs, settings, QRect(800, 100, 200, 60));
        QPointer<TranslateMiniWindow> popup = TranslateMiniWindow::Open();
        QVERIFY(popup);
        QVERIFY(QTest::qWaitFor([&] { return popup->Result().has_value(); }, Long));
        QVERIFY(QTest::qWaitFor([&] { return popup->isActiveWindow(); }, Long));
        QVERIFY(Tamrix::Test::RunXdotool({u"key"_qs, keys}));
        if (closes) {
            QVERIFY(QTest::qWaitFor([&] { return !popup; }, Long));
        } else {
            QVERIFY(QTest::qWaitFor([&] { return ClipboardService::TryGetText() == std::optional<QString>(copied); },
                                    Long));
            QVERIFY(popup && !popup->IsClosing());
        }
        QCOMPARE(ClipboardService::TryGetText(), std::optional<QString>(copied));
        // The next request opens a popup of its own instead of refilling this one.
        if (popup)
            popup->close();
        QVERIFY(QTest::qWaitFor([&] { return !popup; }, Long));
    }

    void opensBesideThePointerStreamsAndClosesOnAClickElsewhere()
    {
        // Somewhere else to click, away from the popup.
        QWidget elsewhere;
        elsewhere.setWindowTitle(u"elsewhere"_qs);
        elsewhere.setGeometry(700, 560, 300, 200);
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));

        m_server->Enqueue(
            Tamrix::Test::FreeServiceStream({Tamrix::Test::FreeServiceDelta(u"{\"segments\":["_qs + Item(0, u"一"_qs)),
                                             Tamrix::Test::FreeServiceDelta(u","_qs + Item(1, u"二"_qs) + u"]}"_qs),
                                             Tamrix::Test::FreeServiceStreamEnd()},
                                            true));
        const QPoint pointer(300, 200);
        QVERIFY(MovePointer(pointer));
        AppSettings settings;
        settings.TranslateProvider = u"BilibiliIndex"_qs;
        settings.TranslateStreamEnabled = true;
        // The selection lies elsewhere: the pointer wins.
        TranslationFlow::DispatchOcrText(u"First one. Second one."_qs, settings, QRect(800, 100, 200, 60));
        QPointer<TranslateMiniWindow> popup = TranslateMiniWindow::Open();
        QVERIFY(popup);

        // The card a gap right of and below the pointer, inside its shadow.
        const QPoint expected = pointer + QPoint(12, 12) - QPoint(26, 26);
        QRect onServer;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         onServer = ServerRect(popup);
                         return onServer.topLeft() == expected;
                     },
                     Long),
                 qPrintable(u"the server has the popup at %1,%2"_qs.arg(onServer.x()).arg(onServer.y())));
        QVERIFY(QTest::qWaitFor([&] { return popup->isActiveWindow(); }, Long));

        for (int row = 0; row < 2; ++row) {
            m_server->OpenGate();
            QVERIFY(QTest::qWaitFor([&] { return popup->TargetRows().at(row)->text() != u"等待翻译…"_qs; }, Long));
        }
        m_server->OpenGate();
        const QString footer = u"译文已复制 · 点击别处自动关闭 · 双击打开编辑窗"_qs;
        QVERIFY(QTest::qWaitFor([&] { return popup->TxtFooter->text() == footer; }, Long));
        QCOMPARE(popup->TargetRows().at(0)->text(), u"一"_qs);
        QCOMPARE(popup->TargetRows().at(1)->text(), u"二"_qs);
        QCOMPARE(ClipboardService::TryGetText(), std::optional<QString>(popup->TargetText()));

        // A click elsewhere while a row's menu is open only closes the menu.
        QVERIFY(ClickAt(CentreOf(popup->TargetRows().at(1)), 3));
        QVERIFY(QTest::qWaitFor([&] { return popup->IsMenuOpen(); }, Long));
        QVERIFY(ClickAt(CentreOf(&elsewhere), 1));
        QVERIFY(QTest::qWaitFor([&] { return !popup || !popup->IsMenuOpen(); }, Long));
        QVERIFY(popup && !popup->IsClosing());

        // Another window taking the focus while the pointer rests on the popup
        // leaves it open.
        QVERIFY(ClickAt(CentreOf(popup->TxtFooter), 1));
        QVERIFY(QTest::qWaitFor([&] { return popup->isActiveWindow(); }, Long));
        QSignalSpy checked(popup.data(), &TranslateMiniWindow::DeactivationChecked);
        NativeMethods::SetForegroundWindow(Handle(&elsewhere));
        QVERIFY(QTest::qWaitFor([&] { return !popup || checked.count() > 0; }, Long));
        QVERIFY(popup && !popup->IsClosing());

        // Back to the popup, then a click elsewhere closes it.
        QVERIFY(ClickAt(CentreOf(popup->TxtFooter), 1));
        QVERIFY(QTest::qWaitFor([&] { return popup->isActiveWindow(); }, Long));
        QVERIFY(ClickAt(CentreOf(&elsewhere), 1));
        QVERIFY(QTest::qWaitFor([&] { return !popup; }, Long));
    }
};

QTEST_MAIN(tst_TranslateMiniWindowDesktop)
#include "tst_TranslateMiniWindowDesktop.moc"
