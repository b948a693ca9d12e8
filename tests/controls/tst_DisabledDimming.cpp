#include "controls/DisabledDimming.h"
#include "controls/StyleClasses.h"

#include <QGraphicsOpacityEffect>
#include <QTest>
#include <QWidget>

using namespace Ostrane::Controls;

class tst_DisabledDimming : public QObject
{
    Q_OBJECT

private slots:
    void dimsOnlyWhileDisabled()
    {
        QWidget window;
        auto* row = new QWidget(&window);
        StyleClasses::Set(row, u"dimWhenDisabled"_qs);
        DisabledDimming::Attach(row);
        QCOMPARE(DisabledDimming::OpacityOf(row), 1.0);
        row->setEnabled(false);
        QCOMPARE(DisabledDimming::OpacityOf(row), 0.35);
        window.setEnabled(false);
        row->setEnabled(true);
        QCOMPARE(DisabledDimming::OpacityOf(row), 0.35); // disabled through its window
        window.setEnabled(true);
        QCOMPARE(DisabledDimming::OpacityOf(row), 1.0);
        // An enabled row leaves its children's own opacity alone.
        QVERIFY(!row->graphicsEffect() || qobject_cast<QGraphicsOpacityEffect*>(row->graphicsEffect())->opacity() == 1);
    }
};

QTEST_MAIN(tst_DisabledDimming)
#include "tst_DisabledDimming.moc"
