// Dialogs and tooltips over the capture overlay under a window manager
// (openbox), which never stacks managed windows over the unmanaged overlay.

#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "platform/x11/TopmostGuards.h"
#include "platform/x11/X11WindowOps.h"
#include "windows/capture/CaptureWindow.h"
#include "windows/capture/ModalOverOverlay.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QCoroTask>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Ostrane::Platform::NativeHandle;
using Ostrane::Platform::NativeMethods;
using Ostrane::Platform::WindowHelper;
using Ostrane::Platform::X11::TopmostGuards;
using Ostrane::Platform::X11::X11WindowOps;
using Ostrane::Windows::CaptureWindow;
using Ostrane::Windows::ModalOverOverlay;

namespace {

// The root's children top-most first, as xwininfo lists them.
QList<quint32> XwininfoStacking()
{
    QProcess process;
    process.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    if (!process.waitForFinished(10000))
        return {};
    QList<quint32> windows;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.startsWith("0x"))
            continue;
        bool ok = false;
        const quint32 id = trimmed.left(trimmed.indexOf(' ')).toUInt(&ok, 16);
        if (ok)
            windows.append(id);
    }
    return windows;
}

// Client windows (managed ones through their frames), bottom to top.
QList<xcb_window_t> Stacking()
{
    return X11WindowOps::TopLevelsByQueryTree(*NativeMethods::ThreadConnection());
}

bool Above(const QList<xcb_window_t>& bottomToTop, NativeHandle upper, NativeHandle lower)
{
    const qsizetype up = bottomToTop.indexOf(static_cast<xcb_window_t>(upper));
    const qsizetype low = bottomToTop.indexOf(static_cast<xcb_window_t>(lower));
    return up >= 0 && low >= 0 && up > low;
}

// Waits for two more periodic checks of the topmost guard: one full check
// after the state the test has set up.
bool PassTwoGuardChecks()
{
    const quint64 start = TopmostGuards::CheckCount();
    return QTest::qWaitFor([start] { return TopmostGuards::CheckCount() >= start + 2; }, 10000);
}

QImage Screen()
{
    QImage image(QGuiApplication::primaryScreen()->geometry().size(), QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

QMessageBox* VisibleQuestion()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

struct Interaction
{
    bool Done = false;
    bool Accepted = true;
};

// The overlay of a capture over the whole screen, ended by its cancel request.
QCoro::Task<void> Interact(CaptureWindow& overlay, std::shared_ptr<Interaction> interaction)
{
    Ostrane::Services::CaptureOverlayEvents events;
    events.CancelRequested = [interaction] {
        interaction->Accepted = false;
        interaction->Done = true;
    };
    overlay.SetEvents(std::move(events));
    overlay.PreLayoutVirtualScreen(QGuiApplication::primaryScreen()->geometry(), 1);
    overlay.SetFrozenScreenImage(Screen());
    co_await overlay.ShowCaptureAsync();
}

} // namespace

class tst_ModalOverOverlay : public QObject
{
    Q_OBJECT

private slots:
    void saveDialogShowsAboveAndGetsTheTypedName()
    {
        CaptureWindow overlay;
        const auto interaction = std::make_shared<Interaction>();
        (void)Interact(overlay, interaction);
        QTRY_VERIFY(overlay.HasKeyboard());
        const NativeHandle overlayId = overlay.GetWindowHwnd();
        QVERIFY(WindowHelper::IsEnforceTopmostActive(overlayId));

        QFileDialog dialog(nullptr, QStringLiteral("另存为"), Tamrix::Test::ScratchPath());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        ModalOverOverlay::UseOwnFileDialog(dialog);
        QSignalSpy finished(&dialog, &QDialog::finished);
        {
            const ModalOverOverlay modal(&overlay, dialog);
            dialog.open();
            QTRY_VERIFY(modal.HasKeyboard());
            QVERIFY(!overlay.HasKeyboard());
            const NativeHandle dialogId = static_cast<NativeHandle>(dialog.windowHandle()->winId());

            const QList<quint32> topFirst = XwininfoStacking();
            QVERIFY(topFirst.contains(dialogId));
            QVERIFY(topFirst.indexOf(dialogId) < topFirst.indexOf(overlayId));
            QVERIFY(!WindowHelper::IsEnforceTopmostActive(overlayId));
            QVERIFY(overlay.IsStayOnTopLowered());

            QVERIFY(Tamrix::Test::RunXdotool(
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("shot.png")}));
            QTRY_VERIFY(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) &&
                        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text() ==
                            QLatin1String("shot.png"));
            QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
            QVERIFY(finished.wait(10000) || finished.size() == 1);
        }
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QCOMPARE(QFileInfo(dialog.selectedFiles().value(0)).fileName(), QStringLiteral("shot.png"));

        // The overlay is on top again and hears the keys, once it has taken
        // the keyboard back from the closed dialog.
        QTRY_VERIFY(overlay.HasKeyboard());
        QVERIFY(WindowHelper::IsEnforceTopmostActive(overlayId));
        QVERIFY(!interaction->Done);
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QTRY_VERIFY(interaction->Done);
        QVERIFY(!interaction->Accepted);
        overlay.close();
    }

    void overwriteQuestionShowsAboveTooAndGivesTheKeyboardBack()
    {
        CaptureWindow overlay;
        const auto interaction = std::make_shared<Interaction>();
        (void)Interact(overlay, interaction);
        QTRY_VERIFY(overlay.HasKeyboard());
        const NativeHandle overlayId = overlay.GetWindowHwnd();
        QFile taken(Tamrix::Test::ScratchPath(QStringLiteral("taken.png")));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();

        Ostrane::Services::SaveFileRequest request;
        request.Title = QStringLiteral("另存为");
        request.SuggestedFileName = Tamrix::Test::ScratchPath(QStringLiteral("taken.png"));
        request.FileTypes = {{QStringLiteral("PNG"), {QStringLiteral("*.png")}}};
        auto picked = std::make_shared<std::optional<std::optional<QString>>>();
        [](CaptureWindow& window, Ostrane::Services::SaveFileRequest pick,
           std::shared_ptr<std::optional<std::optional<QString>>> out) -> QCoro::Task<void> {
            *out = co_await window.PickSaveFileAsync(std::move(pick));
        }(overlay, request, picked);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = overlay.findChild<QFileDialog*>()) && dialog->isVisible());
        QTRY_VERIFY(!overlay.HasKeyboard() && overlay.IsStayOnTopLowered());
        QTRY_COMPARE(QGuiApplication::focusWindow(), dialog->windowHandle());

        // Enter on the existing name asks whether to replace it. The question
        // is looked at and answered from a timer; after 10 s it is answered
        // anyway so that the test ends.
        bool questionAbove = false;
        bool answered = false;
        int polls = 0;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (answered)
                return;
            QMessageBox* question = VisibleQuestion();
            if (question && question->isVisible()) {
                const auto questionId = static_cast<NativeHandle>(question->windowHandle()->winId());
                const QList<quint32> topFirst = XwininfoStacking();
                questionAbove = topFirst.contains(questionId) &&
                                topFirst.indexOf(questionId) < topFirst.indexOf(overlayId) &&
                                QGuiApplication::focusWindow() == question->windowHandle();
            }
            if (questionAbove || ++polls > 500) {
                answered = true;
                // Its default answer keeps the file.
                Tamrix::Test::RunXdotool({QStringLiteral("key"), QStringLiteral("Return")});
            }
        });
        poll.start();
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        QTRY_VERIFY_WITH_TIMEOUT(answered, 15000);
        QVERIFY(questionAbove);
        QTRY_VERIFY(!VisibleQuestion());
        poll.stop();

        // Back in the save dialog, which has the keys again.
        QTRY_VERIFY((dialog = overlay.findChild<QFileDialog*>()) && dialog->isVisible());
        QTRY_VERIFY(!overlay.HasKeyboard());
        QTRY_COMPARE(QGuiApplication::focusWindow(), dialog->windowHandle());
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QTRY_VERIFY(picked->has_value());
        QCOMPARE(**picked, std::nullopt);
        QTRY_VERIFY(overlay.HasKeyboard());
        QVERIFY(!overlay.IsStayOnTopLowered());
        QVERIFY(!interaction->Done);
        overlay.close();
    }

    void ownTooltipStaysAboveWhileOtherWindowsGoBelow()
    {
        CaptureWindow overlay;
        const auto interaction = std::make_shared<Interaction>();
        (void)Interact(overlay, interaction);
        QTRY_VERIFY(overlay.HasKeyboard());
        const NativeHandle overlayId = overlay.GetWindowHwnd();

        // A managed window of another client, mapped after the overlay.
        QProcess foreign;
        foreign.start(QStringLiteral("xmessage"),
                      {QStringLiteral("-geometry"), QStringLiteral("+200+200"), QStringLiteral("foreign")});
        xcb_window_t foreignId = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&foreignId] {
                for (const xcb_window_t window : Stacking()) {
                    if (X11WindowOps::ClassName(*NativeMethods::ThreadConnection(), window) ==
                            QLatin1String("Xmessage") &&
                        X11WindowOps::IsViewable(*NativeMethods::ThreadConnection(), window))
                        foreignId = window;
                }
                return foreignId != 0;
            }(),
            10000);

        // A tooltip window of our own, without the hiding rules of QToolTip.
        QLabel tip(QStringLiteral("提示"), nullptr, Qt::ToolTip);
        tip.move(300, 300);
        tip.show();
        const NativeHandle tipId = static_cast<NativeHandle>(tip.windowHandle()->winId());
        QTRY_VERIFY(Above(Stacking(), tipId, overlayId));

        QVERIFY(PassTwoGuardChecks());
        const QList<xcb_window_t> stacking = Stacking();
        QVERIFY(Above(stacking, overlayId, foreignId));
        QVERIFY(Above(stacking, tipId, overlayId));

        foreign.kill();
        foreign.waitForFinished();
        overlay.close();
    }
};

QTEST_MAIN(tst_ModalOverOverlay)
#include "tst_ModalOverOverlay.moc"
