#include "windows/sticker/StickerOcrPrewarmQueue.h"

#include <QPromise>
#include <QTest>

#include <stdexcept>

using Ostrane::Windows::StickerOcrPrewarmQueue;

class tst_StickerOcrPrewarmQueue : public QObject
{
    Q_OBJECT

private slots:
    void prewarmsRunOneAtATime();
};

void tst_StickerOcrPrewarmQueue::prewarmsRunOneAtATime()
{
    QPromise<void> first;
    QPromise<void> third;
    QStringList started;
    const auto work = [&started](const QString& name, QPromise<void>* promise) {
        return [&started, name, promise]() -> std::optional<QFuture<void>> {
            started << name;
            if (!promise)
                return std::nullopt;
            promise->start();
            return promise->future();
        };
    };
    StickerOcrPrewarmQueue::Enqueue(work(u"first"_qs, &first));
    // A sticker closed before its turn: nothing to do, no turn taken.
    StickerOcrPrewarmQueue::Enqueue(work(u"closed"_qs, nullptr));
    StickerOcrPrewarmQueue::Enqueue(work(u"third"_qs, &third));
    QCOMPARE(started, QStringList{u"first"_qs});
    QCOMPARE(StickerOcrPrewarmQueue::WaitingCount(), 2);

    // A failed run ends its turn too.
    first.setException(std::make_exception_ptr(std::runtime_error("engine failed")));
    first.finish();
    QTRY_COMPARE(started, (QStringList{u"first"_qs, u"closed"_qs, u"third"_qs}));
    QVERIFY(StickerOcrPrewarmQueue::IsRunning());
    third.finish();
    QTRY_VERIFY(!StickerOcrPrewarmQueue::IsRunning());
    QCOMPARE(StickerOcrPrewarmQueue::WaitingCount(), 0);
}

QTEST_GUILESS_MAIN(tst_StickerOcrPrewarmQueue)
#include "tst_StickerOcrPrewarmQueue.moc"
