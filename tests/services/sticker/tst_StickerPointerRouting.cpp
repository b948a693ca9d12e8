#include "services/sticker/StickerPointerRouting.h"

#include <QTest>

#include <functional>

using namespace Ostrane::Services;

using Setup = std::function<void(StickerPressInput&)>;
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(StickerPressAction)
Q_DECLARE_METATYPE(StickerReleaseInput)
Q_DECLARE_METATYPE(StickerReleaseAction)

class tst_StickerPointerRouting : public QObject
{
    Q_OBJECT

private slots:
    void press_data();
    void press();
    void pressSideEffects();
    void release_data();
    void release();
};

void tst_StickerPointerRouting::press_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<StickerPressAction>("action");
    QTest::addColumn<bool>("handled");
    using A = StickerPressAction;
    const auto left = [](StickerPressInput& in) { in.Left = true; };

    QTest::newRow("left drags the window") << Setup(left) << A::WindowDrag << true;
    QTest::newRow("middle closes") << Setup([](auto& in) { in.Middle = true; }) << A::Close << true;
    QTest::newRow("middle closes in annotation mode")
        << Setup([](auto& in) { in.Middle = in.AnnotationEditorTakes = true; }) << A::Close << true;
    QTest::newRow("middle on a locked sticker does nothing")
        << Setup([](auto& in) { in.Middle = in.Locked = true; }) << A::Pass << false;
    QTest::newRow("right waits for the release") << Setup([](auto& in) { in.Right = true; }) << A::SwallowRight << true;
    QTest::newRow("right on a locked sticker opens the menu")
        << Setup([](auto& in) { in.Right = in.Locked = true; }) << A::OpenContextMenu << true;
    QTest::newRow("right on a click-through sticker passes")
        << Setup([](auto& in) { in.Right = in.ClickThrough = true; }) << A::Pass << false;
    QTest::newRow("double click runs the action") << Setup([](auto& in) {
        in.Left = true;
        in.ClickCount = 2;
    }) << A::DoubleClickAction << true;
    QTest::newRow("shift double click folds") << Setup([](auto& in) {
        in.Left = in.Shift = true;
        in.ClickCount = 2;
    }) << A::ToggleThumbnail << true;
    QTest::newRow("ctrl left arms the file drag")
        << Setup([](auto& in) { in.Left = in.Ctrl = true; }) << A::PendingFileDrag << true;
    QTest::newRow("edge starts a resize")
        << Setup([](auto& in) { in.Left = in.EdgeHit = true; }) << A::EdgeResize << false;
    QTest::newRow("no resize in thumbnail mode")
        << Setup([](auto& in) { in.Left = in.EdgeHit = in.ThumbnailMode = true; }) << A::WindowDrag << true;
    QTest::newRow("no resize on the second press") << Setup([](auto& in) {
        in.Left = in.EdgeHit = true;
        in.ClickCount = 2;
    }) << A::DoubleClickAction << true;
    QTest::newRow("thumbnail corner") << Setup([](auto& in) { in.Left = in.ThumbnailMode = in.ThumbCornerHit = true; })
                                      << A::ThumbCornerDrag << false;
    QTest::newRow("press on the selection toolbar passes")
        << Setup([](auto& in) { in.Left = in.SelectionToolbarShown = in.InSelectionToolbar = true; }) << A::Pass
        << false;
    QTest::newRow("press on the translation bubble passes")
        << Setup([](auto& in) { in.Middle = in.InTranslateElements = true; }) << A::Pass << false;
    QTest::newRow("press on a pill passes") << Setup([](auto& in) { in.Left = in.InPill = true; }) << A::Pass << false;
    QTest::newRow("annotation editor takes the press")
        << Setup([](auto& in) { in.Left = in.AnnotationEditorTakes = true; }) << A::AnnotationEditor << true;
    QTest::newRow("alt on an image selects words")
        << Setup([](auto& in) { in.Left = in.Alt = in.ImageWithSource = true; }) << A::AltQuickSelect << true;
    QTest::newRow("alt on a text sticker selects text")
        << Setup([](auto& in) { in.Left = in.Alt = true; }) << A::AltTextStickerSelect << true;
    QTest::newRow("word under a selectable image")
        << Setup([](auto& in) { in.Left = in.TextSelectable = in.WordHit = true; }) << A::WordSelect << true;
    QTest::newRow("blank space of a text sticker drags")
        << Setup([](auto& in) { in.Left = in.TextBlockActive = in.InTextBlock = in.OnBlankSpace = true; })
        << A::TextBlankDrag << false;
    QTest::newRow("text of a text sticker selects")
        << Setup([](auto& in) { in.Left = in.TextBlockActive = in.InTextBlock = true; }) << A::TextFocus << false;
    QTest::newRow("outside the text block drags")
        << Setup([](auto& in) { in.Left = in.TextBlockActive = true; }) << A::WindowDrag << true;
    QTest::newRow("markdown selects") << Setup([](auto& in) { in.Left = in.MarkdownActive = in.InMarkdown = true; })
                                      << A::MarkdownFocus << false;
    QTest::newRow("markdown double click") << Setup([](auto& in) {
        in.Left = in.MarkdownActive = in.InMarkdown = true;
        in.ClickCount = 2;
    }) << A::DoubleClickAction << true;
}

void tst_StickerPointerRouting::press()
{
    QFETCH(Setup, setup);
    QFETCH(StickerPressAction, action);
    QFETCH(bool, handled);
    StickerPressInput in;
    setup(in);
    const StickerPressDecision decision = StickerPointerRouting::RoutePress(in);
    QCOMPARE(decision.Action, action);
    QCOMPARE(decision.Handled, handled);
}

void tst_StickerPointerRouting::pressSideEffects()
{
    StickerPressInput in;
    in.Left = in.SelectionToolbarShown = in.TranslateBubbleShown = in.EdgeResizeActive = true;
    const StickerPressDecision decision = StickerPointerRouting::RoutePress(in);
    QCOMPARE(decision.Action, StickerPressAction::WindowDrag);
    QVERIFY(decision.HideSelectionToolbar);
    QVERIFY(decision.HideTranslateBubble);
    QVERIFY(decision.EndEdgeResize);
    QVERIFY(decision.CloseContextMenu);
    QVERIFY(decision.EndAltSelects);
}

void tst_StickerPointerRouting::release_data()
{
    QTest::addColumn<StickerReleaseInput>("input");
    QTest::addColumn<StickerReleaseAction>("action");
    using A = StickerReleaseAction;
    QTest::newRow("left ends the drags") << StickerReleaseInput{} << A::EndDrags;
    QTest::newRow("right opens the menu") << StickerReleaseInput{.RightButton = true} << A::OpenContextMenu;
    QTest::newRow("pill keeps its release") << StickerReleaseInput{.InPill = true, .RightButton = true} << A::Pass;
    QTest::newRow("edge resize ends first")
        << StickerReleaseInput{.EdgeResize = true, .RightButton = true} << A::EndEdgeResize;
    QTest::newRow("corner drag before the resize")
        << StickerReleaseInput{.ThumbCornerDrag = true, .EdgeResize = true} << A::EndThumbCornerDrag;
    QTest::newRow("annotation before all")
        << StickerReleaseInput{.AnnotationInteraction = true, .ThumbCornerDrag = true} << A::Annotation;
}

void tst_StickerPointerRouting::release()
{
    QFETCH(StickerReleaseInput, input);
    QFETCH(StickerReleaseAction, action);
    QCOMPARE(StickerPointerRouting::RouteRelease(input), action);
}

QTEST_APPLESS_MAIN(tst_StickerPointerRouting)
#include "tst_StickerPointerRouting.moc"
