#include "StickerDesktop.h"
#include "support/TestSupport.h"

#include "base/logging/AppLogger.h"
#include "windows/sticker/LayeredPinSurface.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerPinSync.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Core::AppLogger;
using Ostrane::Windows::LayeredPinSurface;
using Ostrane::Windows::StickerFocusManager;
using Ostrane::Windows::StickerWindow;

class tst_LayeredPinSurfaceNoCompositor : public QObject
{
    Q_OBJECT

private slots:
    void withoutCompositorTheStickerDrawsItself();
};

void tst_LayeredPinSurfaceNoCompositor::withoutCompositorTheStickerDrawsItself()
{
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QVERIFY(!LayeredPinSurface::TryCreate(owner.winId()));
    QVERIFY(!LayeredPinSurface::TryCreate(0));

    QPointer<StickerWindow> sticker = new StickerWindow(StickerDesktop::Picture(300, 200));
    QSignalSpy opened(sticker.data(), &StickerWindow::Opened);
    sticker->SetStickerScreenPosition(QPoint(200, 150));
    sticker->show();
    StickerFocusManager::SetFocus(sticker);
    QVERIFY(opened.wait(5000));
    QTRY_VERIFY(sticker->PinSync() && sticker->PinSync()->IsRefused());
    QVERIFY(!sticker->IsPinActive());
    QCOMPARE(sticker->Layer(u"StickerImage"_qs)->Opacity, 1.0);
    QTRY_COMPARE(QGuiApplication::primaryScreen()->grabWindow(0, 250, 200, 1, 1).toImage().pixelColor(0, 0),
                 StickerDesktop::Ink);
    const auto entries = AppLogger::GetSnapshot();
    QVERIFY(std::none_of(entries.cbegin(), entries.cend(),
                         [](const auto& e) { return e.Message.contains(u"分层呈现：接管图片像素"_qs); }));
    sticker->close();
}

QTEST_MAIN(tst_LayeredPinSurfaceNoCompositor)
#include "tst_LayeredPinSurfaceNoCompositor.moc"
