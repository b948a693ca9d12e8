#include "windows/recording/RecordKeyCapEffect.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWidget>

using Ostrane::Windows::RecordKeyCapEffect;

class tst_RecordKeyCapEffect : public QObject
{
    Q_OBJECT

private slots:
    void sizeFactor_data()
    {
        QTest::addColumn<QSizeF>("selection");
        QTest::addColumn<double>("factor");
        QTest::newRow("400 x 300") << QSizeF(400, 300) << 0.5;
        QTest::newRow("the smaller ratio wins") << QSizeF(800, 300) << 0.5;
        QTest::newRow("at most 1") << QSizeF(2000, 2000) << 1.0;
        QTest::newRow("at least 0.4") << QSizeF(100, 100) << 0.4;
        QTest::newRow("no size yet") << QSizeF(0, 300) << 1.0;
    }
    void sizeFactor()
    {
        QFETCH(QSizeF, selection);
        QFETCH(double, factor);
        QCOMPARE(RecordKeyCapEffect::SizeFactor(selection), factor);
    }

    void sitsInsideTheRegionsBottomLeft()
    {
        QWidget layer;
        layer.resize(1000, 800);
        qint64 now = 0;
        RecordKeyCapEffect effect(&layer, [&now] { return now; });
        const QRectF selection(100, 100, 400, 300);
        effect.Show(u"Ctrl + Shift + S"_qs, selection, QSizeF(1000, 800));
        QLabel* cap = effect.Current();
        QVERIFY(cap);
        QCOMPARE(cap->font().pixelSize(), 24);
        QCOMPARE(cap->text(), u"Ctrl + Shift + S"_qs);
        QCOMPARE(cap->x(), 120);
        QCOMPARE(cap->y() + cap->height(), 400 - 20);
    }

    void replacesAtOnceFadesAndGoesAfterTwoSeconds()
    {
        QWidget layer;
        layer.resize(1000, 800);
        qint64 now = 0;
        RecordKeyCapEffect effect(&layer, [&now] { return now; });
        const QRectF selection(100, 100, 400, 300);
        effect.Show(u"A"_qs, selection, QSizeF(1000, 800));
        QPointer<QLabel> first = effect.Current();
        now = 500;
        effect.Show(u"B"_qs, selection, QSizeF(1000, 800));
        QVERIFY(first.isNull() || !first->isVisible());
        QCOMPARE(effect.Current()->text(), u"B"_qs);
        QVERIFY(effect.FadeTimer()->isActive());

        now = 1500;
        effect.Tick();
        QCOMPARE(effect.Opacity(), 0.5);
        now = 2500;
        effect.Tick();
        QVERIFY(effect.Current() != nullptr);
        now = 2501;
        effect.Tick();
        QVERIFY(effect.Current() == nullptr);
        QVERIFY(!effect.FadeTimer()->isActive());
    }
};

QTEST_MAIN(tst_RecordKeyCapEffect)
#include "tst_RecordKeyCapEffect.moc"
