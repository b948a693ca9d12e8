#include "windows/sticker/StickerStyling.h"

#include <QTest>

using Ostrane::Windows::StickerStyling;
using Ostrane::Windows::StickerStylingState;

namespace {

enum Flags
{
    Focused = 1,
    Locked = 2,
    ClickThrough = 4,
    Manual = 8,
    ManualOn = 16,
    Intent = 32,
    Baked = 64,
};

} // namespace

class tst_StickerStyling : public QObject
{
    Q_OBJECT

private slots:
    void halo_data();
    void halo();
    void thumbnailFrameAndHighlight();
};

void tst_StickerStyling::halo_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("colour");

    QTest::newRow("idle, auto") << u"Auto"_qs << 0 << true << u"#3a3a3a"_qs;
    QTest::newRow("focused") << u"Auto"_qs << int(Focused) << true << u"#0a6cff"_qs;
    QTest::newRow("locked beats focused") << u"Auto"_qs << (Focused | Locked) << true << u"#ff8a00"_qs;
    QTest::newRow("click-through beats locked")
        << u"Auto"_qs << (Focused | Locked | ClickThrough) << true << u"#1fbf3a"_qs;
    QTest::newRow("off: no idle shadow") << u"Off"_qs << 0 << false << QString();
    QTest::newRow("off: no glow either") << u"关闭"_qs << int(Focused) << false << QString();
    QTest::newRow("off, turned on by hand") << u"Off"_qs << (Manual | ManualOn | Focused) << true << u"#0a6cff"_qs;
    QTest::newRow("on, turned off by hand") << u"On"_qs << (Manual | Locked) << false << QString();
    QTest::newRow("auto with a capture shadow: no idle shadow") << u"Auto"_qs << int(Intent) << false << QString();
    QTest::newRow("auto with a capture shadow: focus glow")
        << u"Auto"_qs << (Intent | Focused) << true << u"#0a6cff"_qs;
    QTest::newRow("auto with a capture shadow: click-through glow")
        << u""_qs << (Intent | ClickThrough) << true << u"#1fbf3a"_qs;
    QTest::newRow("on with a capture shadow") << u"True"_qs << int(Intent) << true << u"#3a3a3a"_qs;
    QTest::newRow("baked band: none unless by hand") << u"On"_qs << (Baked | Focused | Locked) << false << QString();
    QTest::newRow("baked band by hand: blue when focused")
        << u"Auto"_qs << (Baked | Manual | ManualOn | Focused | Locked) << true << u"#0a6cff"_qs;
    QTest::newRow("baked band by hand: grey otherwise")
        << u"Auto"_qs << (Baked | Manual | ManualOn | ClickThrough) << true << u"#3a3a3a"_qs;
}

void tst_StickerStyling::halo()
{
    QFETCH(QString, mode);
    QFETCH(int, flags);
    QFETCH(bool, enabled);
    QFETCH(QString, colour);
    StickerStylingState state;
    state.ShadowMode = mode;
    state.Focused = flags & Focused;
    state.Locked = flags & Locked;
    state.ClickThrough = flags & ClickThrough;
    state.ShadowManuallySet = flags & Manual;
    state.ManualShadow = flags & ManualOn;
    if (flags & Intent)
        state.CaptureShadowIntent = true;
    state.BakedShadowBand = flags & Baked;
    state.BandWidth = (flags & Baked) ? 41 : 0;
    const StickerStyling::Halo halo = StickerStyling::DecideHalo(state);
    QCOMPARE(halo.Enabled, enabled);
    if (enabled)
        QCOMPARE(halo.Colour.name(), colour);
}

void tst_StickerStyling::thumbnailFrameAndHighlight()
{
    QCOMPARE(StickerStyling::ThumbnailFrameColor(false, false).name(), u"#4219f2"_qs);
    QCOMPARE(StickerStyling::ThumbnailFrameColor(true, true).name(), u"#ff8a00"_qs);
    QCOMPARE(StickerStyling::ThumbnailFrameColor(false, true).name(), u"#1fbf3a"_qs);
    QCOMPARE(StickerStyling::HighlightColor(true, true).name(), u"#1fbf3a"_qs);
    QCOMPARE(StickerStyling::HighlightColor(false, true).name(), u"#ff8a00"_qs);
    QCOMPARE(StickerStyling::HighlightColor(false, false).name(), u"#0a6cff"_qs);
    for (const QColor& colour : {StickerStyling::FocusedColor(), StickerStyling::IdleColor(),
                                 StickerStyling::LockedColor(), StickerStyling::ClickThroughColor()})
        QCOMPARE(colour.alpha(), 255);
}

QTEST_GUILESS_MAIN(tst_StickerStyling)
#include "tst_StickerStyling.moc"
