#include "app/tooltips/ToolTipHold.h"
#include "controls/ThemedToolTip.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>

using Ostrane::App::ToolTipHold;
using Ostrane::Controls::ThemedToolTip;

class tst_ToolTipHold : public QObject
{
    Q_OBJECT

private slots:
    void tipsOfPlainWidgetsAreHeld_data();
    void tipsOfPlainWidgetsAreHeld();
    void realTipShowsForTheHoveredWidget();
};

void tst_ToolTipHold::tipsOfPlainWidgetsAreHeld_data()
{
    QTest::addColumn<QString>("tip");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("held");

    QTest::newRow("short tip") << u"保存"_qs << true << true;
    QTest::newRow("long tip") << QString(400, u'x') << true << true;
    QTest::newRow("disabled control keeps its tip") << u"不可用"_qs << false << true;
    // Views and menus draw their own tips; their widget has none.
    QTest::newRow("no tip of its own") << QString() << true << false;
}

void tst_ToolTipHold::tipsOfPlainWidgetsAreHeld()
{
    QFETCH(QString, tip);
    QFETCH(bool, enabled);
    QFETCH(bool, held);

    struct Shown
    {
        QString Text;
        QWidget* Widget = nullptr;
        int DisplayMs = 0;
    };
    QList<Shown> shown;
    ToolTipHold hold(nullptr, [&shown](const QPoint&, const QString& text, QWidget* widget, int displayMs) {
        shown.append({text, widget, displayMs});
    });
    QLabel label(u"label"_qs);
    label.setToolTip(tip);
    label.setEnabled(enabled);
    label.installEventFilter(&hold);

    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), QPoint(40, 40));
    QApplication::sendEvent(&label, &event);
    QCOMPARE(shown.size(), held ? 1 : 0);
    if (held) {
        QCOMPARE(shown.first().Text, tip);
        QCOMPARE(shown.first().Widget, &label);
        QCOMPARE(shown.first().DisplayMs, ToolTipHold::HeldDisplayMs);
    }
}

void tst_ToolTipHold::realTipShowsForTheHoveredWidget()
{
    QVERIFY(ToolTipHold::Install());
    QLabel label(u"hover me"_qs);
    label.setToolTip(u"一直显示的提示"_qs);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), label.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&label, &event);
    ThemedToolTip& tip = ThemedToolTip::Instance();
    QVERIFY(tip.isVisible());
    QCOMPARE(tip.Text(), u"一直显示的提示"_qs);
    QCOMPARE(tip.Owner(), &label);
    // Leaving the control closes it.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    QVERIFY(!tip.isVisible());
}

QTEST_MAIN(tst_ToolTipHold)
#include "tst_ToolTipHold.moc"
