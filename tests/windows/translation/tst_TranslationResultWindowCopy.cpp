#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "controls/text/PlainTextPane.h"
#include "core/settings/AppSettings.h"
#include "platform/clipboard/ClipboardService.h"
#include "windows/translation/TranslationResultWindow.h"

#include <QPointer>
#include <QTest>

using Ostrane::Controls::StyleClasses;
using Ostrane::Core::AppSettings;
using Ostrane::Core::ClipboardService;
using Ostrane::Core::TranslationResult;
using Ostrane::Windows::TranslationResultWindow;

namespace {

QString Status(const TranslationResultWindow* window)
{
    return window->TxtStatus->text();
}

bool Warned(const QWidget* widget)
{
    return StyleClasses::Has(widget, u"warn"_qs);
}

TranslationResult Result(const QString& source, const QString& translation)
{
    return TranslationResult::Ok(source, translation, u"auto"_qs, u"zh"_qs, {}, u"bilibili-index"_qs, 1.0);
}

AppSettings Settings()
{
    AppSettings settings;
    settings.TranslateProvider = u"BilibiliIndex"_qs;
    return settings;
}

void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(target, key, modifiers);
}

} // namespace

// Copying the translation onto the real clipboard of a test X server.
class tst_TranslationResultWindowCopy : public QObject
{
    Q_OBJECT

private:
    QPointer<TranslationResultWindow> m_window;

    TranslationResultWindow* Shown(TranslationResultWindow* window)
    {
        m_window = window;
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            qFatal("the window was never exposed");
        return window;
    }

private slots:
    void cleanup() { delete m_window.data(); }

    void copyTakesTheSelectionOrTheWholeTarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("copied");
        const QString text = u"第一句。\n第二句\u00a0end\u2028尾"_qs;
        QTest::newRow("whole target, button") << text << 0 << false << text;
        QTest::newRow("whole target, key") << text << 0 << true << text;
        QTest::newRow("selection, key") << text << 6 << true << u"第一句。\n第"_qs;
        QTest::newRow("empty target") << u""_qs << 0 << false << QString();
    }

    void copyTakesTheSelectionOrTheWholeTarget()
    {
        QFETCH(QString, target);
        QFETCH(int, selected);
        QFETCH(bool, byKey);
        QFETCH(QString, copied);
        ClipboardService::SetText(u"before"_qs);
        // Without a translation only a blank source keeps the target empty.
        TranslationResultWindow* window = Shown(
            TranslationResultWindow::FromResult(Result(target.isEmpty() ? u""_qs : u"source"_qs, target), Settings()));
        const QString before = Status(window);
        window->TxtTarget->setFocus();
        Press(window->TxtTarget, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < selected; ++i)
            Press(window->TxtTarget, Qt::Key_Right, Qt::ShiftModifier);
        if (byKey)
            Press(window->TxtTarget, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::mouseClick(window->BtnCopy, Qt::LeftButton);
        if (copied.isNull()) {
            QCOMPARE(ClipboardService::TryGetText(), std::optional<QString>(u"before"_qs));
            QCOMPARE(Status(window), before);
            return;
        }
        QCOMPARE(ClipboardService::TryGetText(), std::optional<QString>(copied));
        QCOMPARE(Status(window), u"译文已复制到剪贴板"_qs);
        QVERIFY(!Warned(window->TxtStatus));
    }
};

QTEST_MAIN(tst_TranslationResultWindowCopy)
#include "tst_TranslationResultWindowCopy.moc"
