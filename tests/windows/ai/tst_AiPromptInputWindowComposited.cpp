// The AI prompt card where a compositor blends windows (Xvfb with openbox
// and xcompmgr): the card and its "@" list take alpha and cast their
// shadows, and the card's window is not cut to the card.

#include "windows/ai/AiPromptInputWindow.h"

#include "controls/ContinuousBorder.h"
#include "controls/text/PlainTextPane.h"
#include "core/settings/AppSettings.h"
#include "platform/windows/WindowHelper.h"
#include "themes/ThemeResolver.h"
#include "windows/ai/AiPresetMentionPopup.h"

#include "support/TestSupport.h"
#include "support/TopLevelWidgets.h"

#include <QProcess>
#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Platform::WindowHelper;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Windows::AiPresetMentionPopup;
using Ostrane::Windows::AiPromptInputWindow;

class tst_AiPromptInputWindowComposited : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The compositing manager takes its selection a moment after it starts.
        QVERIFY(QTest::qWaitFor([] { return WindowHelper::HasCompositor(); }, 10'000));
    }
    void init() { AppSettings::ResetCurrentForTesting(); }
    void cleanup() { Tamrix::Test::DeleteTopLevelWidgets<AiPromptInputWindow>(); }

    void cardAndListTakeAlphaAndShadows();
};

void tst_AiPromptInputWindowComposited::cardAndListTakeAlphaAndShadows()
{
    auto* card = new AiPromptInputWindow;
    card->show();
    QVERIFY(QTest::qWaitForWindowExposed(card));
    QVERIFY(card->testAttribute(Qt::WA_TranslucentBackground));
    const auto shadow = ThemeResolver::Instance().ResolveBoxShadows(card, u"OztAiPromptShadow"_qs);
    QVERIFY(shadow && !shadow->isEmpty());
    QCOMPARE(card->RootCardBorder->BoxShadow(), *shadow);
    // The shadow shows in the room around the card: nothing cuts it away.
    QVERIFY(card->mask().isEmpty());
    QProcess xwininfo;
    xwininfo.start(u"xwininfo"_qs, {u"-shape"_qs, u"-id"_qs, QString::number(card->winId())});
    QVERIFY(xwininfo.waitForFinished(10'000));
    const QString shape = QString::fromUtf8(xwininfo.readAllStandardOutput());
    QVERIFY2(shape.contains(u"No window shape defined"_qs), qPrintable(shape));

    // The card has no room above its box: the list is a window of its own.
    QTest::keyClicks(card->TxtPromptInput, u"@"_qs);
    AiPresetMentionPopup* popup = card->MentionPopup();
    QVERIFY(popup->IsOpen());
    QVERIFY(popup->Panel()->isWindow());
    QVERIFY(popup->Panel()->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(!popup->Frame()->BoxShadow().isEmpty());
}

QTEST_MAIN(tst_AiPromptInputWindowComposited)
#include "tst_AiPromptInputWindowComposited.moc"
