#include "core/capture/annotations/ErasureClipCache.h"
#include "core/capture/annotations/ErasureShape.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace Ostrane::Core::Capture::Annotations;

namespace {

const QUuid Target = QUuid::fromString(u"{11111111-2222-3333-4444-555555555555}");
const QUuid EraserId = QUuid::fromString(u"{99999999-2222-3333-4444-555555555555}");

QList<ErasureMark> Marks(int count)
{
    QList<ErasureMark> marks;
    for (int i = 0; i < count; ++i)
        marks.append({FloatRect(10.0f + 6 * i, 20, 8, 8), i % 2 == 0});
    return marks;
}

std::shared_ptr<const ErasureShape> Eraser(QList<ErasureMark> marks)
{
    return std::make_shared<const ErasureShape>(QList<QUuid>{Target}, QList<QUuid>{}, std::move(marks), EraserId);
}

ErasureClipCache::Predicate TargetsShape()
{
    return [](const ErasureShape& e) { return e.TargetShapeIds().contains(Target); };
}

QList<ErasureClip> ClipsOf(ErasureClipCache& cache, const std::shared_ptr<const ErasureShape>& eraser)
{
    return cache.GetClips({eraser}, TargetsShape(), std::nullopt);
}

} // namespace

class tst_ErasureClipCache : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_cache = ErasureClipCache();
        m_cache.SetViewport(QRectF(0, 0, 800, 600), QTransform());
    }

    // Which chunk clips survive when an eraser's marks change.
    void chunks_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<bool>>("kept");
        QTest::newRow("33 marks, then a 34th") << 33 << 34 << QList<int>{16, 16, 2} << QList<bool>{true, true, false};
        QTest::newRow("34 marks, the last removed")
            << 34 << 33 << QList<int>{16, 16, 1} << QList<bool>{true, true, false};
        QTest::newRow("33 marks, the last removed: the third chunk goes")
            << 33 << 32 << QList<int>{16, 16} << QList<bool>{true, true};
        QTest::newRow("all but 10 removed") << 33 << 10 << QList<int>{10} << QList<bool>{false};
        QTest::newRow("the same marks again") << 33 << 33 << QList<int>{16, 16, 1} << QList<bool>{true, true, true};
    }

    void chunks()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QList<int>, sizes);
        QFETCH(QList<bool>, kept);
        const QList<ErasureClip> first = ClipsOf(m_cache, Eraser(Marks(before)));
        QCOMPARE(first.size(), (before + 15) / 16);
        QCOMPARE(m_cache.ChunkCount(EraserId), first.size());

        // A new eraser object, as every edit of the immutable shape makes.
        const QList<ErasureClip> second = ClipsOf(m_cache, Eraser(Marks(after)));
        QCOMPARE(second.size(), sizes.size());
        for (qsizetype i = 0; i < second.size(); ++i) {
            const bool same = i < first.size() && second[i] == first[i];
            QVERIFY2(same == kept[i], qPrintable(QStringLiteral("chunk %1").arg(i)));
        }
        // Each chunk cuts exactly its own marks.
        const QList<ErasureMark> marks = Marks(after);
        for (qsizetype i = 0; i < second.size(); ++i) {
            for (int m = 0; m < sizes[i]; ++m) {
                const QPointF centre = marks[i * 16 + m].Bounds.Center().ToQPointF();
                QVERIFY(!second[i]->contains(centre));
            }
        }
        QVERIFY(second.front()->contains(QPointF(700, 500)));
    }

    void newTransformRebuildsEveryChunk()
    {
        const auto eraser = Eraser(Marks(33));
        const QList<ErasureClip> first = ClipsOf(m_cache, eraser);
        m_cache.SetViewport(QRectF(0, 0, 800, 600), QTransform::fromScale(2, 2));
        const QList<ErasureClip> second = ClipsOf(m_cache, eraser);
        QCOMPARE(second.size(), first.size());
        for (qsizetype i = 0; i < second.size(); ++i)
            QVERIFY(second[i] != first[i]);
        // Marks now lie at twice their image position.
        QVERIFY(!second.front()->contains(QPointF(28, 48)));
        QVERIFY(second.front()->contains(QPointF(14, 24)));
    }

    void visibleAreaSkipsFarChunks()
    {
        const auto eraser = Eraser(Marks(33));
        // Chunk 0 covers x 10 ... 104 (grown by 8), chunk 2 only mark 32 at x 202.
        const QList<ErasureClip> nearFirst = m_cache.GetClips({eraser}, TargetsShape(), QRectF(0, 0, 40, 60));
        QCOMPARE(nearFirst.size(), 1);
        const QList<ErasureClip> none = m_cache.GetClips({eraser}, TargetsShape(), QRectF(500, 300, 40, 40));
        QVERIFY(none.isEmpty());
        const QList<ErasureClip> notTargeted = m_cache.GetClips(
            {eraser}, [](const ErasureShape&) { return false; }, std::nullopt);
        QVERIFY(notTargeted.isEmpty());
    }

    void combine()
    {
        QVERIFY(!m_cache.Combine({}));
        const QList<ErasureClip> clips = ClipsOf(m_cache, Eraser(Marks(70)));
        QCOMPARE(clips.size(), 5);
        QCOMPARE(m_cache.Combine({clips[0]}), clips[0]);
        const ErasureClip all = m_cache.Combine(clips);
        QCOMPARE(m_cache.Combine(QList<ErasureClip>(clips)), all);
        const QList<ErasureMark> marks = Marks(70);
        for (const ErasureMark& mark : marks)
            QVERIFY(!all->contains(mark.Bounds.Center().ToQPointF()));
        QVERIFY(all->contains(QPointF(700, 500)));
    }

    void retainDropsDeletedErasers()
    {
        ClipsOf(m_cache, Eraser(Marks(20)));
        QCOMPARE(m_cache.ChunkCount(EraserId), 2);
        m_cache.Retain({});
        QCOMPARE(m_cache.ChunkCount(EraserId), 0);
    }

    void pushedClipsPopInReverse()
    {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        const QList<ErasureClip> clips = ClipsOf(m_cache, Eraser(Marks(20)));
        {
            ClipScope scope = ErasureClipCache::Push(painter, clips);
            QCOMPARE(scope.Count(), 2);
            QVERIFY(painter.hasClipping());
            scope.Dispose();
            QCOMPARE(scope.Count(), 0);
            scope.Dispose();
        }
        QVERIFY(!painter.hasClipping());
        QCOMPARE(ErasureClipCache::Push(painter, {}).Count(), 0);
    }

private:
    ErasureClipCache m_cache;
};

QTEST_MAIN(tst_ErasureClipCache)
#include "tst_ErasureClipCache.moc"
