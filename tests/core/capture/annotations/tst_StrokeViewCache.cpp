#include "core/capture/annotations/StrokeShape.h"
#include "core/capture/annotations/StrokeViewCache.h"

#include <QTest>

using namespace Ostrane::Core::Capture::Annotations;

namespace {

StrokeViewPtr ViewOf(qint64 bytes)
{
    auto view = std::make_shared<StrokeView>();
    view->ByteSize = bytes;
    return view;
}

StrokeKey KeyNumber(int n)
{
    return {static_cast<std::uint64_t>(n), {1.0f, 0xFFFF0000}};
}

StrokeShape Line(float x0, float y0, float thickness = 6, QRgb color = 0xFFFF0000)
{
    QList<StrokePoint> points;
    for (int i = 0; i <= 10; ++i)
        points.append({x0 + 8.0f * i, y0 + 2.0f * i, 1000.0 + 16 * i});
    return StrokeShape(points, color, thickness, BrushProfile{}, AnnotationLineStyle::Solid);
}

} // namespace

class tst_StrokeViewCache : public QObject
{
    Q_OBJECT

private slots:
    void eviction_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QList<int>>("kept");

        QList<int> first48;
        for (int i = 0; i < 48; ++i)
            first48 << i;
        QList<int> last48;
        for (int i = 1; i < 49; ++i)
            last48 << i;
        QTest::newRow("the 49th raster evicts the first") << QList<qint64>(49, 1000) << last48;
        QTest::newRow("48 rasters all stay") << QList<qint64>(48, 1000) << first48;
        QTest::newRow("a raster beyond the byte limit stays alone")
            << QList<qint64>{StrokeViewCache::MaxBytes + 1} << QList<int>{0};
        QTest::newRow("until another is stored") << QList<qint64>{StrokeViewCache::MaxBytes + 1, 10} << QList<int>{1};
        QTest::newRow("bytes evict the oldest first")
            << QList<qint64>{40LL << 20, 20LL << 20, 10LL << 20} << QList<int>{1, 2};
    }

    void eviction()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QList<int>, kept);
        StrokeViewCache cache;
        for (int i = 0; i < sizes.size(); ++i)
            cache.Store(KeyNumber(i), ViewOf(sizes[i]));
        QList<int> present;
        qint64 bytes = 0;
        for (int i = 0; i < sizes.size(); ++i) {
            if (cache.Find(KeyNumber(i))) {
                present << i;
                bytes += sizes[i];
            }
        }
        QCOMPARE(present, kept);
        QCOMPARE(cache.Count(), kept.size());
        QCOMPARE(cache.ByteTotal(), bytes);
    }

    void hitDoesNotRefreshAge()
    {
        StrokeViewCache cache;
        for (int i = 0; i < StrokeViewCache::MaxEntries; ++i)
            cache.Store(KeyNumber(i), ViewOf(10));
        QVERIFY(cache.Find(KeyNumber(0)));
        cache.Store(KeyNumber(100), ViewOf(10));
        QVERIFY(!cache.Find(KeyNumber(0)));
        QVERIFY(cache.Find(KeyNumber(1)));
    }

    void pureTranslation_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("pure");
        QTest::addColumn<float>("dx");
        QTest::addColumn<float>("dy");
        QTest::newRow("moved") << 0 << true << 3.5f << -2.0f;
        QTest::newRow("other thickness") << 1 << false << 0.0f << 0.0f;
        QTest::newRow("a point added") << 2 << false << 0.0f << 0.0f;
        QTest::newRow("one point bent") << 3 << false << 0.0f << 0.0f;
        QTest::newRow("other time stamps") << 4 << false << 0.0f << 0.0f;
        QTest::newRow("other colour is still a move") << 5 << true << 0.0f << 0.0f;
    }

    void pureTranslation()
    {
        QFETCH(int, change);
        QFETCH(bool, pure);
        QFETCH(float, dx);
        QFETCH(float, dy);
        const StrokeShape base = Line(10, 10);
        QList<StrokePoint> points = base.Points();
        float thickness = base.Thickness();
        QRgb color = base.Color();
        switch (change) {
        case 0:
            for (StrokePoint& p : points) {
                p.X += 3.5f;
                p.Y -= 2.0f;
            }
            break;
        case 1:
            thickness = 7;
            break;
        case 2:
            points.append({200, 200, 2000});
            break;
        case 3:
            points[5].X += 0.5f;
            break;
        case 4:
            points[3].T += 1;
            break;
        case 5:
            color = 0xFF00FF00;
            break;
        }
        const StrokeShape next(points, color, thickness, base.Profile(), base.LineStyle());
        const auto offset = StrokeViewCache::PureTranslation(base, next);
        QCOMPARE(offset.has_value(), pure);
        if (pure) {
            QCOMPARE(offset->first, dx);
            QCOMPARE(offset->second, dy);
        }
    }

    void liveRasterNeedsSameColouring()
    {
        StrokeViewCache cache;
        const auto stroke = std::make_shared<const StrokeShape>(Line(10, 10));
        const StrokeViewPtr view = StrokeViewCache::Build(*stroke);
        QVERIFY(view);
        QCOMPARE(view->ByteSize, static_cast<qint64>(view->Width) * view->Height * 4);
        const StrokeKey key = StrokeViewCache::KeyOf(*stroke);
        cache.SetLive(stroke, view, key.BakeKey);
        const auto moved = stroke->Translate(4, 0);
        const auto hit = cache.TryTakeLive(*moved, key.BakeKey);
        QVERIFY(hit);
        QCOMPARE(hit->View.get(), view.get());
        QVERIFY(!cache.TryTakeLive(*moved, StrokeViewCache::KeyOf(*moved->WithColor(0xFF0000FF)).BakeKey));
        cache.ReleaseLive();
        QVERIFY(!cache.TryTakeLive(*moved, key.BakeKey));
        QCOMPARE(cache.Count(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_StrokeViewCache)
#include "tst_StrokeViewCache.moc"
