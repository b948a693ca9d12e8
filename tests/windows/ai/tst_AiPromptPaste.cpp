// Pasting into the AI chat window's prompt box on a real X server: Ctrl+V
// and Shift+Insert paste the clipboard's text at the caret; an empty
// clipboard pastes nothing and says so.

#include "windows/ai/AiPromptPaste.h"

#include "base/logging/AppLogger.h"
#include "controls/StyledTextBox.h"
#include "core/settings/AppSettings.h"
#include "platform/clipboard/ClipboardService.h"
#include "windows/ai/AiVisionResultWindow.h"
#include "windows/sticker/StickerToastWindow.h"

#include <QApplication>
#include <QFuture>
#include <QKeyEvent>
#include <QTest>

using Ostrane::Core::AppLogger;
using Ostrane::Core::AppSettings;
using Ostrane::Core::ClipboardService;
using Ostrane::Windows::AiPromptPaste;
using Ostrane::Windows::AiVisionResultWindow;
using Ostrane::Windows::StickerToastWindow;

namespace {

bool ToastShows(const QString& text)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* toast = qobject_cast<StickerToastWindow*>(widget);
            toast && toast->isVisible() && toast->Text() == text)
            return true;
    }
    return false;
}

int CountLog(const QString& text)
{
    int count = 0;
    for (const auto& entry : AppLogger::GetSnapshot())
        count += entry.Level == u"WARN"_qs && entry.Message == text ? 1 : 0;
    return count;
}

} // namespace

class tst_AiPromptPaste : public QObject
{
    Q_OBJECT

private slots:
    void init() { AppSettings::ResetCurrentForTesting(); }

    void gestures_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("paste");
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+Shift+V") << int(Qt::Key_V) << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
        QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << true;
        QTest::newRow("V alone") << int(Qt::Key_V) << int(Qt::NoModifier) << false;
        QTest::newRow("Insert alone") << int(Qt::Key_Insert) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+Insert copies") << int(Qt::Key_Insert) << int(Qt::ControlModifier) << false;
    }

    void gestures()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, paste);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(AiPromptPaste::IsPasteGesture(&event), paste);
    }

    // Runs first: a fresh X server's clipboard holds nothing.
    void emptyClipboardSaysSo()
    {
        AiVisionResultWindow window;
        window.show();
        window.TxtPromptInput->setText(u"keep"_qs);
        const QString warning = u"AiPromptPaste: 剪贴板中没有纯文本（或读取失败），粘贴无内容"_qs;
        const int before = CountLog(warning);
        QTest::keyClick(window.TxtPromptInput, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return CountLog(warning) == before + 1; }, 20000));
        QCOMPARE(window.TxtPromptInput->text(), u"keep"_qs);
        QVERIFY(QTest::qWaitFor([] { return ToastShows(u"剪贴板里没有可粘贴的文字"_qs); }, 20000));
    }

    // A picture is no text: nothing is pasted and the user is told.
    void pictureOnlySaysSo()
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QFuture<bool> written = ClipboardService::SetImageAsyncCore(picture, false);
        QVERIFY(QTest::qWaitFor([&] { return written.isFinished(); }, 20000));
        QVERIFY(written.result());
        QVERIFY(!ClipboardService::TryGetImage().isNull());
        AiVisionResultWindow window;
        window.show();
        window.TxtPromptInput->setText(u"keep"_qs);
        const QString warning = u"AiPromptPaste: 剪贴板中没有纯文本（或读取失败），粘贴无内容"_qs;
        const int before = CountLog(warning);
        QTest::keyClick(window.TxtPromptInput, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return CountLog(warning) == before + 1; }, 20000));
        QCOMPARE(window.TxtPromptInput->text(), u"keep"_qs);
        QVERIFY(QTest::qWaitFor([] { return ToastShows(u"剪贴板里没有可粘贴的文字"_qs); }, 20000));
    }

    void replacesTheSelection()
    {
        ClipboardService::SetText(u"图中"_qs);
        AiVisionResultWindow window;
        window.show();
        window.TxtPromptInput->setText(u"解释这段的代码"_qs);
        window.TxtPromptInput->setSelection(2, 2);
        QTest::keyClick(window.TxtPromptInput, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(QTest::qWaitFor([&] { return window.TxtPromptInput->text() == u"解释图中的代码"_qs; }, 20000));
    }

    void noBoxDoesNothing()
    {
        const int before = CountLog(u"AiPromptPaste: 剪贴板中没有纯文本（或读取失败），粘贴无内容"_qs);
        [[maybe_unused]] QCoro::Task<void> pasting = AiPromptPaste::PasteWithFeedbackAsync(nullptr);
        QCOMPARE(CountLog(u"AiPromptPaste: 剪贴板中没有纯文本（或读取失败），粘贴无内容"_qs), before);
    }

    void pastesAtTheCaret_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier);
        QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier);
    }

    void pastesAtTheCaret()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ClipboardService::SetText(u"图中"_qs);
        AiVisionResultWindow window;
        window.show();
        window.TxtPromptInput->setText(u"解释的代码"_qs);
        window.TxtPromptInput->setCursorPosition(2);
        QTest::keyClick(window.TxtPromptInput, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(QTest::qWaitFor([&] { return window.TxtPromptInput->text() == u"解释图中的代码"_qs; }, 20000));
        // The gesture is the paste alone: nothing was sent.
        QVERIFY(window.findChild<QWidget*>(u"UserMessageBubble"_qs) == nullptr);
    }
};

QTEST_MAIN(tst_AiPromptPaste)
#include "tst_AiPromptPaste.moc"
