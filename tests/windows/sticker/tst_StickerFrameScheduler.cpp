#include "windows/sticker/StickerFrameScheduler.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

using Ostrane::Windows::StickerFrameScheduler;

class tst_StickerFrameScheduler : public QObject
{
    Q_OBJECT

private slots:
    void onePendingCallbackPerPurpose();
    void cancelledWorkNeverRuns();
    void callbackMayRequestTheNextFrame();
};

void tst_StickerFrameScheduler::onePendingCallbackPerPurpose()
{
    QWindow window;
    window.resize(10, 10);
    window.show();
    StickerFrameScheduler frames;
    frames.SetWindow(&window);
    QStringList ran;
    frames.Request(u"pan"_qs, [&] { ran << u"old pan"_qs; });
    frames.Request(u"pan"_qs, [&] { ran << u"new pan"_qs; });
    frames.Request(u"resize"_qs, [&] { ran << u"resize"_qs; });
    QCOMPARE(frames.Generation(u"pan"_qs), 2u);
    QTRY_COMPARE(ran.size(), 2);
    ran.sort();
    QCOMPARE(ran, (QStringList{u"new pan"_qs, u"resize"_qs}));
    QVERIFY(!frames.IsPending(u"pan"_qs));
}

void tst_StickerFrameScheduler::cancelledWorkNeverRuns()
{
    QWindow window;
    window.resize(10, 10);
    window.show();
    StickerFrameScheduler frames;
    frames.SetWindow(&window);
    bool cancelledRan = false, otherRan = false;
    frames.Request(u"a"_qs, [&] { cancelledRan = true; });
    frames.Request(u"b"_qs, [&] { otherRan = true; });
    frames.Cancel(u"a"_qs);
    QTRY_VERIFY(otherRan);
    QVERIFY(!cancelledRan);
}

void tst_StickerFrameScheduler::callbackMayRequestTheNextFrame()
{
    QWindow window;
    window.resize(10, 10);
    window.show();
    StickerFrameScheduler frames;
    int count = 0;
    std::function<void()> step = [&] {
        if (++count < 3)
            frames.Request(u"ease"_qs, step);
    };
    frames.Request(u"ease"_qs, step);
    // Requests before the window is known wait for it.
    frames.SetWindow(&window);
    QTRY_COMPARE(count, 3);
}

QTEST_MAIN(tst_StickerFrameScheduler)
#include "tst_StickerFrameScheduler.moc"
