// The counter pill on a real X server: a press held on its corner value
// starts a fine adjustment, and once the fade has run the rest of the row
// shows at 12 % of its resting colour over the black capsule.

#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/annotations/CounterPill.h"
#include "controls/annotations/PillValueFineController.h"
#include "support/RootPixels.h"
#include "support/TestSupport.h"

#include <QTest>

#include <algorithm>

using namespace Ostrane::Controls;

class tst_CounterPillX11 : public QObject
{
    Q_OBJECT

private slots:
    void heldValueFadesTheRestOfTheRow()
    {
        CounterPill pill;
        pill.move(120, 120);
        pill.SetState(u"3"_qs, u"A"_qs, 60, true, false, true);
        pill.ShowAndMeasure();
        QVERIFY(QTest::qWaitForWindowExposed(&pill));
        QList<ContinuousBorder*> separators;
        for (auto* border : pill.findChildren<ContinuousBorder*>()) {
            if (StyleClasses::Has(border, u"pillSep"_qs) && border->isVisible())
                separators.append(border);
        }
        QVERIFY(!separators.isEmpty());
        const int resting = 0x33;
        for (ContinuousBorder* separator : separators)
            TAMRIX_WAIT_ROOT_COLOUR(separator, QPoint(0, separator->height() / 2), QColor(resting, resting, resting));

        QWidget* group = pill.findChild<QWidget*>(u"GroupCorner"_qs);
        const QPoint value = group->mapToGlobal(group->rect().center());
        QVERIFY(Tamrix::Test::RunXdotool({u"mousemove"_qs, u"--sync"_qs, QString::number(value.x()),
                                          QString::number(value.y()), u"mousedown"_qs, u"1"_qs}));
        QTRY_VERIFY(pill.IsFineAdjusting());
        // A separator clear of the scale that opens over the value.
        QTRY_COMPARE(pill.FineController()->CurrentScale(), 1.0);
        QList<QRect> scale;
        for (auto* text : pill.findChild<QWidget*>(u"FineLayer"_qs)->findChildren<QWidget*>()) {
            if (text->isVisible())
                scale.append(QRect(text->mapToGlobal(QPoint()), text->size()).adjusted(-2, -2, 2, 2));
        }
        ContinuousBorder* separator = nullptr;
        for (ContinuousBorder* candidate : separators) {
            const QRect line(candidate->mapToGlobal(QPoint()), candidate->size());
            if (std::none_of(scale.cbegin(), scale.cend(), [&](const QRect& text) { return text.intersects(line); }))
                separator = candidate;
        }
        QVERIFY2(separator, qPrintable(QString::number(scale.size())));
        const QPoint line(0, separator->height() / 2);
        const int dimmed = qRound(resting * 0.12);
        TAMRIX_WAIT_ROOT_COLOUR(separator, line, QColor(dimmed, dimmed, dimmed));
        QVERIFY(Tamrix::Test::RunXdotool({u"mouseup"_qs, u"1"_qs}));
        // Released, the scale lingers and closes; the row comes back.
        TAMRIX_WAIT_ROOT_COLOUR(separator, line, QColor(resting, resting, resting));
    }
};

QTEST_MAIN(tst_CounterPillX11)
#include "tst_CounterPillX11.moc"
