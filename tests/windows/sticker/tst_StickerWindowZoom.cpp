#include "StickerDesktop.h"
#include "StickerTestWindows.h"
#include "support/TestSupport.h"

#include "controls/markdown/MarkdownBorder.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "controls/text/SelectableDocumentBlock.h"
#include "core/settings/AppSettings.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/ToolkitConnection.h"
#include "services/sticker/StickerZoomMath.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerFrameScheduler.h"
#include "windows/sticker/StickerPinSync.h"
#include "windows/sticker/StickerWindow.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

using Ostrane::Platform::NativeMethods;
using Ostrane::Services::StickerZoomMath;
using Ostrane::Windows::StickerFocusManager;
using Ostrane::Windows::StickerWindow;
using Tamrix::Test::LogWatch;
using Tamrix::Test::RunXdotool;

using StickerDesktop::Ink;
using StickerDesktop::MouseTo;
using StickerDesktop::OpenSticker;
using StickerDesktop::Picture;
using StickerDesktop::Settle;

namespace {

bool Near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

// A plain window that counts the presses it gets.
class PressTarget final : public QWidget
{
public:
    int Presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++Presses; }
};

// Writes through to the window but refuses to change its size a given
// number of times, as a window manager that ignores a request would.
class RefusingRectOps final : public Ostrane::Services::StickerWindowRectOps
{
public:
    explicit RefusingRectOps(int refusals)
        : m_refusals(refusals)
    {}
    int Calls = 0;

    bool SetWindowPos(quint64 window, int x, int y, int width, int height, quint32 flags) override
    {
        ++Calls;
        if (m_refusals > 0) {
            --m_refusals;
            return true;
        }
        return NativeMethods::SetWindowPos(window, 0, x, y, width, height, flags);
    }
    bool GetWindowRect(quint64 window, QRect& rect) override { return NativeMethods::GetWindowRect(window, rect); }
    int LastError() override { return 0; }

private:
    int m_refusals;
};

void SendWheel(StickerWindow* sticker, const QPointF& at, int delta, Qt::KeyboardModifiers modifiers = {})
{
    static quint64 stamp = 1000;
    QWheelEvent wheel(at, sticker->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    wheel.setTimestamp(++stamp);
    QApplication::sendEvent(sticker, &wheel);
}

} // namespace

class tst_StickerWindowZoom : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void threeNotchesZoomAndCommitOnDeactivation();
    void notchesBetweenFramesApplyOnce();
    void easeFollowsTheFrameClock();
    void clickBesideShrunkContentReachesTheWindowBelow();
    void refusedCommit_data();
    void refusedCommit();
    void edgeDragScalesTheSticker();
    void oversizedStickerPansAndMovesOnTheAxisThatFits();
    void fitToScreenCommitsAtOnce();
    void ctrlWheelChangesTheOpacity();
    void rightEdgeReflowsTextInTwelvePixelSteps();
    void markdownStickerContentScalesWithTheZoom();
};

void tst_StickerWindowZoom::cleanup()
{
    StickerDesktop::CloseAllWindows();
}

void tst_StickerWindowZoom::threeNotchesZoomAndCommitOnDeactivation()
{
    QWidget other;
    other.setGeometry(900, 600, 200, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QPointer<StickerWindow> sticker = OpenSticker(Picture(400, 300), QPoint(200, 150));
    QVERIFY(sticker);
    Settle();
    const quintptr id = sticker->winId();
    QTRY_VERIFY(StickerDesktop::IsActive(id));
    // A loaded machine must not let the gesture settle before the deactivation.
    sticker->PinSync()->SetWheelSettleMs(3'600'000);
    QVERIFY(MouseTo(400, 300));
    Settle();
    for (int i = 0; i < 3; ++i)
        QVERIFY(RunXdotool({u"click"_qs, u"4"_qs}));
    QTRY_VERIFY(Near(sticker->Scale(), 1.331));
    QVERIFY(sticker->IsWheelGestureOpen());
    // The content grew about the pointer; the window is not yet committed.
    const QRectF content = sticker->EnvelopeContentPx();
    QVERIFY(std::abs(content.width() - 532.4) < 1);
    QVERIFY(std::abs((400 - content.x()) / content.width() - 0.5) < 1e-6);

    const LogWatch log;
    QVERIFY(RunXdotool({u"windowactivate"_qs, QString::number(other.winId())}));
    QTRY_VERIFY(log.Contains(u"INFO"_qs, u"[缩放诊断] 提交收口[窗口失活]"_qs));
    QVERIFY(!sticker->IsEnvelopeActive());
    QVERIFY(!sticker->IsWheelGestureOpen());
    QTRY_COMPARE(StickerDesktop::WindowInfo(id, u"Width"_qs), 564);
    QCOMPARE(StickerDesktop::WindowInfo(id, u"Height"_qs), 431);
    QVERIFY(log.Contains(u"INFO"_qs, u"[缩放诊断] 缩放段采证[窗口失活]"_qs));
    const QStringList stats = log.Messages(u"INFO"_qs).filter(u"缩放段采证"_qs);
    QVERIFY(!stats.isEmpty() && stats.first().contains(u"Gen2=0"_qs));
}

void tst_StickerWindowZoom::notchesBetweenFramesApplyOnce()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(400, 300), QPoint(200, 150));
    QVERIFY(sticker);
    Settle();
    const LogWatch log;
    for (int i = 0; i < 3; ++i)
        SendWheel(sticker, QPointF(216, 166), 120);
    QCOMPARE(sticker->Scale(), 1.0);
    QVERIFY(sticker->Frames().IsPending(u"wheel-apply"_qs));
    sticker->Frames().RunFrame();
    QVERIFY(Near(sticker->Scale(), 1.331));
    QCOMPARE(log.Messages(u"INFO"_qs).filter(u"缩放帧#"_qs).size(), 1);
    QCOMPARE(log.Messages(u"INFO"_qs).filter(u"手势激活"_qs).size(), 1);
    // Zooming in keeps the raster: no relayout, only the visual ratio.
    QVERIFY(Near(sticker->VisualRatio(), 532.0 / 400));

    // A notch with the mouse at the same place keeps the anchor; a zero delta changes nothing.
    SendWheel(sticker, QPointF(216, 166), 0);
    QVERIFY(!sticker->Frames().IsPending(u"wheel-apply"_qs));
    // Two notches down from 1.331: a visual ratio below 0.8 of 532 px lays out again.
    for (int i = 0; i < 5; ++i)
        SendWheel(sticker, QPointF(216, 166), -120);
    sticker->Frames().RunFrame();
    QVERIFY(Near(sticker->Scale(), 1.331 / std::pow(1.1, 5)));
    QVERIFY(Near(sticker->VisualRatio(), 1.0));
    QCOMPARE(log.Messages(u"INFO"_qs).filter(u"手势激活"_qs).size(), 1);
}

void tst_StickerWindowZoom::easeFollowsTheFrameClock()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(400, 300), QPoint(200, 150));
    QVERIFY(sticker);
    Settle();
    qint64 now = 1'000'000'000;
    sticker->SetFrameClock([&now] { return now; });
    SendWheel(sticker, QPointF(216, 166), 120);
    sticker->Frames().RunFrame();
    QVERIFY(Near(sticker->ZoomEaseTarget(), 1.1));
    QCOMPARE(sticker->ZoomEaseValue(), 1.0);
    double expected = 1.0;
    for (const qint64 stepMs : {16, 17, 33, 0}) {
        now += stepMs * 1'000'000;
        sticker->Frames().RunFrame();
        expected = StickerZoomMath::EaseStep(expected, 1.1, double(stepMs));
        QVERIFY2(Near(sticker->ZoomEaseValue(), expected), qPrintable(QString::number(sticker->ZoomEaseValue())));
    }
    while (sticker->ZoomEaseValue() != 1.1) {
        now += 16'000'000;
        sticker->Frames().RunFrame();
    }
    QVERIFY(!sticker->Frames().IsPending(u"zoom-ease"_qs));
    sticker->SetFrameClock({});
}

void tst_StickerWindowZoom::clickBesideShrunkContentReachesTheWindowBelow()
{
    PressTarget below;
    below.setWindowFlag(Qt::FramelessWindowHint);
    below.setGeometry(100, 100, 700, 500);
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    QPointer<StickerWindow> sticker = OpenSticker(Picture(400, 300), QPoint(200, 150));
    QVERIFY(sticker);
    Settle();
    QVERIFY(MouseTo(400, 300));
    Settle();
    QVERIFY(RunXdotool({u"click"_qs, u"5"_qs}));
    QVERIFY(RunXdotool({u"click"_qs, u"5"_qs}));
    QTRY_VERIFY(Near(sticker->Scale(), 1 / 1.21));
    // Still the 432 x 332 window; the content shrank about the pointer.
    QRect rect;
    QVERIFY(NativeMethods::GetWindowRect(sticker->winId(), rect));
    QCOMPARE(rect, QRect(184, 134, 432, 332));
    QTRY_VERIFY(sticker->PublishedHitSnapshot()->HitTransparencyInstalled);
    QString description;
    QCOMPARE(sticker->DescribeWheelHit(205, 145, description), 2);
    QCOMPARE(sticker->DescribeWheelHit(400, 300, description), 1);
    QVERIFY(StickerWindow::JudgeSentinelPress(sticker->winId(), QPoint(400, 300)));
    QVERIFY(!StickerWindow::JudgeSentinelPress(sticker->winId(), QPoint(205, 145)));

    QVERIFY(MouseTo(205, 145));
    Settle();
    QVERIFY(RunXdotool({u"click"_qs, u"1"_qs}));
    QTRY_COMPARE(below.Presses, 1);
    // On the content the sticker takes the click itself.
    QVERIFY(MouseTo(400, 300));
    Settle();
    QVERIFY(RunXdotool({u"click"_qs, u"1"_qs}));
    QTest::qWait(0);
    Settle();
    QCOMPARE(below.Presses, 1);
}

void tst_StickerWindowZoom::refusedCommit_data()
{
    QTest::addColumn<int>("refusals");
    QTest::addColumn<int>("calls");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("restored");
    QTest::newRow("first call refused, first resend lands")
        << 1 << 2 << u"[缩放诊断] 提交落定重发成功[快捷键]：第 2 次尝试 516x395"_qs << false;
    QTest::newRow("refused three times: envelope restored") << 3 << 3 << u"[缩放诊断] 手势态保留[快捷键]"_qs << true;
}

void tst_StickerWindowZoom::refusedCommit()
{
    QFETCH(int, refusals);
    QFETCH(int, calls);
    QFETCH(QString, line);
    QFETCH(bool, restored);
    QPointer<StickerWindow> sticker = OpenSticker(Picture(400, 300), QPoint(200, 150));
    QVERIFY(sticker);
    Settle();
    auto ops = std::make_shared<RefusingRectOps>(refusals);
    sticker->SetWindowRectOps(ops);
    // Only the key commits here: a slow machine must not let the wheel's
    // settle commit first and count as one more call.
    sticker->PinSync()->SetWheelSettleMs(3'600'000);
    for (int i = 0; i < 3; ++i)
        SendWheel(sticker, QPointF(216, 166), 120);
    sticker->Frames().RunFrame();
    // The envelope grew the window ahead of the content; one notch back
    // leaves it larger than the committed rectangle.
    SendWheel(sticker, QPointF(216, 166), -120);
    sticker->Frames().RunFrame();
    QVERIFY(Near(sticker->Scale(), 1.21));
    // The growth's configure notifications are in before the commit.
    Settle();
    const LogWatch log;
    QTest::keyClick(sticker, Qt::Key_F24);
    QVERIFY2(log.Contains(u"INFO"_qs, u"[缩放诊断] 提交落定被忽略[快捷键]"_qs), qPrintable(log.Messages().join(u'\n')));
    QTRY_VERIFY2(log.Contains(u"INFO"_qs, line), qPrintable(log.Messages().join(u'\n')));
    QCOMPARE(ops->Calls, calls);
    QCOMPARE(sticker->IsEnvelopeActive(), restored);
    QCOMPARE(sticker->IsWheelGestureOpen(), restored);
    if (restored) {
        QVERIFY(log.Contains(u"INFO"_qs, u"[缩放诊断] 提交落定失败[快捷键]"_qs));
        QVERIFY(sticker->PublishedHitSnapshot()->HitTransparencyInstalled);
        // The window manager has put the envelope back before the next
        // occasion: a commit that finds the old size still on the server
        // would see it as landed.
        QTRY_COMPARE(StickerDesktop::WindowInfo(sticker->winId(), u"Width"_qs), sticker->width());
        Settle();
        // The next occasion commits again, and this time it lands.
        const LogWatch again;
        QTest::keyClick(sticker, Qt::Key_F24);
        QTRY_COMPARE(StickerDesktop::WindowInfo(sticker->winId(), u"Width"_qs), 516);
        QVERIFY(!sticker->IsEnvelopeActive());
    } else {
        QCOMPARE(StickerDesktop::WindowInfo(sticker->winId(), u"Width"_qs), 516);
    }
}

void tst_StickerWindowZoom::edgeDragScalesTheSticker()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(400, 300), QPoint(200, 150));
    QVERIFY(sticker);
    Settle();
    QVERIFY(MouseTo(610, 460));
    Settle();
    QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
    QTRY_VERIFY(sticker->IsEdgeResizeActive());
    QVERIFY(MouseTo(650, 460));
    QTRY_VERIFY(std::abs(sticker->Scale() - 1.064) < 1e-9);
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QTRY_VERIFY(!sticker->IsEdgeResizeActive());
    // The top-left stays where it was.
    QCOMPARE(sticker->EnvelopeContentPx().topLeft(), QPointF(200, 150));
    QTRY_COMPARE(StickerDesktop::WindowInfo(sticker->winId(), u"Width"_qs) >= 426 + 32, true);
}

void tst_StickerWindowZoom::oversizedStickerPansAndMovesOnTheAxisThatFits()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(2000, 300), QPoint(0, 200));
    QVERIFY(sticker);
    Settle();
    QRect rect;
    QVERIFY(NativeMethods::GetWindowRect(sticker->winId(), rect));
    QVERIFY2(rect.width() <= 1280, qPrintable(QString::number(rect.width())));
    QVERIFY(sticker->IsEnvelopeActive());
    QCOMPARE(sticker->EnvelopeContentPx().width(), 2000.0);
    const QRectF before = sticker->EnvelopeContentPx();
    const int windowY = rect.y();
    qWarning("DBG oversized native %d,%d %dx%d qt %d,%d handle %d,%d", rect.x(), rect.y(), rect.width(), rect.height(), sticker->x(), sticker->y(), sticker->windowHandle()->x(), sticker->windowHandle()->y());

    QVERIFY(MouseTo(600, 350));
    Settle();
    QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
    QTRY_VERIFY(sticker->IsPanDragActive());
    QVERIFY(MouseTo(400, 400));
    QTRY_VERIFY(sticker->EnvelopeContentPx().x() < before.x() - 100);
    const LogWatch log;
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QTRY_VERIFY(!sticker->IsPanDragActive());
    QCOMPARE(sticker->EnvelopeContentPx().x(), before.x() - 200);
    QVERIFY(log.Contains(u"INFO"_qs, u"[缩放诊断] 拖拽段采证[松手]：事件="_qs));
    // Vertically the content fits: the window moved with the pointer.
    QVERIFY(NativeMethods::GetWindowRect(sticker->winId(), rect));
    QCOMPARE(rect.y(), windowY + 50);
}

void tst_StickerWindowZoom::fitToScreenCommitsAtOnce()
{
    // A sticker that fits the work area is never grown by it.
    QPointer<StickerWindow> small = OpenSticker(Picture(400, 300), QPoint(100, 100));
    QVERIFY(small);
    small->UpdateContextMenuState();
    QVERIFY(!small->MenuItem(u"MenuFitToScreen"_qs)->isEnabled());

    QPointer<StickerWindow> sticker = OpenSticker(Picture(2000, 300), QPoint(0, 200));
    QVERIFY(sticker);
    Settle();
    double fit = 0;
    QVERIFY(sticker->TryComputeFitScaleToWorkArea(fit));
    QVERIFY(fit < 1);
    QAction* menu = sticker->MenuItem(u"MenuFitToScreen"_qs);
    sticker->UpdateContextMenuState();
    QVERIFY(menu->isEnabled());

    // A locked sticker keeps its size.
    sticker->ToggleLock();
    sticker->UpdateContextMenuState();
    QVERIFY(!menu->isEnabled());
    sticker->FitStickerToWorkArea();
    QCOMPARE(sticker->Scale(), 1.0);
    sticker->ToggleLock();

    const LogWatch log;
    menu->trigger();
    QVERIFY(log.Contains(u"INFO"_qs, u"[缩放诊断] 提交收口[适配屏幕]"_qs));
    QVERIFY(Near(sticker->Scale(), fit));
    QVERIFY(!sticker->IsEnvelopeActive());
    QRect rect;
    QVERIFY(NativeMethods::GetWindowRect(sticker->winId(), rect));
    QCOMPARE(rect.size(), QSize(qRound(2000 * fit) + 32, qRound(300 * fit) + 32));
    sticker->UpdateContextMenuState();
    QVERIFY(!menu->isEnabled());
}

void tst_StickerWindowZoom::ctrlWheelChangesTheOpacity()
{
    QPointer<StickerWindow> sticker = OpenSticker(Picture(400, 300), QPoint(100, 100));
    QVERIFY(sticker);
    Settle();
    for (int i = 0; i < 30; ++i)
        SendWheel(sticker, QPointF(200, 200), -120, Qt::ControlModifier);
    QCOMPARE(sticker->StickerOpacity(), 0.1);
    SendWheel(sticker, QPointF(200, 200), 120, Qt::ControlModifier);
    QVERIFY(Near(sticker->StickerOpacity(), 0.15));
    QCOMPARE(sticker->Scale(), 1.0);
    QVERIFY(!sticker->Frames().IsPending(u"wheel-apply"_qs));
}

void tst_StickerWindowZoom::rightEdgeReflowsTextInTwelvePixelSteps()
{
    const std::shared_ptr<Ostrane::Core::AppSettings> settings = Ostrane::Core::AppSettings::Load();
    settings->StickerResizeReflowsText = true;
    QVERIFY(settings->Save());
    const QString words = u"one two three four five six seven eight nine ten eleven twelve thirteen fourteen"_qs;
    Ostrane::Core::TextLayoutInfo layout;
    layout.Lines = {Ostrane::Core::HtmlLine{{Ostrane::Core::HtmlRun{
        words, std::nullopt, false, false, Ostrane::Core::HtmlColor::FromArgb(qRgb(0, 0, 0))}}}};
    layout.WrapWidth = 400;
    auto* sticker = new StickerWindow(Picture(400, 80), words, layout, QImage(), {}, 0);
    QPointer<StickerWindow> guard(sticker);
    QSignalSpy opened(sticker, &StickerWindow::Opened);
    sticker->SetStickerScreenPosition(QPoint(100, 100));
    sticker->show();
    StickerFocusManager::SetFocus(sticker);
    QVERIFY(opened.wait(5000));
    Settle();
    QTest::qWait(50);
    Settle();
    QRect rect;
    QVERIFY(NativeMethods::GetWindowRect(sticker->winId(), rect));
    const int startWidth = sticker->SourceWidth();
    const int startHeight = sticker->SourceHeight();
    const int y = rect.center().y();
    const LogWatch log;
    QVERIFY(MouseTo(rect.right() - 8, y));
    Settle();
    QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
    QTRY_VERIFY(sticker->IsEdgeResizeActive());
    QVERIFY(log.Contains(u"INFO"_qs, u"[缩放诊断] 拖边开始：edge=4 尺寸算法=文本重排"_qs));
    // 11 px is below the wrap step: the first frame wraps, the next not.
    QVERIFY(MouseTo(rect.right() - 8 - 150, y));
    QTRY_VERIFY(sticker->SourceWidth() < startWidth);
    const int narrowed = sticker->SourceWidth();
    QVERIFY(sticker->SourceHeight() > startHeight);
    QCOMPARE(sticker->Scale(), 1.0);
    QCOMPARE(sticker->FormatEdgeSizeText(), QStringLiteral("行宽 %1 px").arg(narrowed));
    QVERIFY(MouseTo(rect.right() - 8 - 150 - 11, y));
    Settle();
    sticker->Frames().RunFrame();
    QCOMPARE(sticker->SourceWidth(), narrowed);
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QTRY_VERIFY(!sticker->IsEdgeResizeActive());
    QVERIFY(log.Contains(u"INFO"_qs, u"[缩放诊断] 拖边结束：scale=1.000 尺寸算法=已重排（改版宽）"_qs));
    QVERIFY(log.Contains(u"INFO"_qs, u"[缩放诊断] 重排后重拍快照 "_qs));
    QCOMPARE(sticker->Image().size(), QSize(sticker->SourceWidth(), sticker->SourceHeight()));
    settings->StickerResizeReflowsText = false;
    QVERIFY(settings->Save());
}

void tst_StickerWindowZoom::markdownStickerContentScalesWithTheZoom()
{
    using Ostrane::Controls::MarkdownBorder;
    using Ostrane::Controls::SelectableDocumentBlock;
    const QString markdown = u"# Title\n\nSome body text with [a link](https://example.com/x) inside it.\n\n"
                             "```\nlet x = 1;\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n"_qs;
    auto* sticker = StickerWindow::FromMarkdown(markdown, 320);
    QPointer<StickerWindow> guard(sticker);
    QSignalSpy opened(sticker, &StickerWindow::Opened);
    sticker->SetStickerScreenPosition(QPoint(200, 150));
    sticker->show();
    StickerFocusManager::SetFocus(sticker);
    QVERIFY(opened.wait(5000));
    QTRY_VERIFY(sticker->SourceHeight() > 0);
    Settle();
    Ostrane::Controls::SelectableMarkdownTextBlock* viewer = sticker->MarkdownViewer();
    const QList<SelectableDocumentBlock*> texts = viewer->TextBlocks();
    QVERIFY(texts.size() >= 3);
    SelectableDocumentBlock* body = texts.at(1);
    const int linkAt = int(body->Document().toPlainText().indexOf(u"a link"_qs));
    QVERIFY(linkAt > 0);
    const auto glyphHeight = [&] { return body->RangeRects(0, 1).value(0).height(); };
    const auto codeBox = [&] { return viewer->BlockControls().at(2)->height(); };
    const double glyph = glyphHeight();
    const int code = codeBox();
    const qsizetype lines = body->LineExtents().size();
    const int viewerWidth = viewer->width();
    QVERIFY(glyph > 0 && code > 0);

    sticker->PinSync()->SetWheelSettleMs(3'600'000);
    QRect rect;
    QVERIFY(NativeMethods::GetWindowRect(sticker->winId(), rect));
    QVERIFY(MouseTo(rect.center().x(), rect.center().y()));
    Settle();
    for (int i = 0; i < 3; ++i)
        QVERIFY(RunXdotool({u"click"_qs, u"4"_qs}));
    QTRY_VERIFY(Near(sticker->Scale(), 1.331));
    const LogWatch log;
    QTest::keyClick(sticker, Qt::Key_F24);
    QTRY_VERIFY(!sticker->IsWheelGestureOpen());
    QTRY_VERIFY(viewer->width() > viewerWidth * 1.25);
    Settle();

    // Text, code box and wrap follow the zoom as one picture would.
    const double ratio = double(viewer->width()) / viewerWidth;
    QVERIFY2(std::abs(glyphHeight() / glyph - ratio) < 0.05,
             qPrintable(u"glyph %1 -> %2, ratio %3"_qs.arg(glyph).arg(glyphHeight()).arg(ratio)));
    QVERIFY2(std::abs(codeBox() / double(code) - ratio) < 0.05,
             qPrintable(u"code box %1 -> %2, ratio %3"_qs.arg(code).arg(codeBox()).arg(ratio)));
    QCOMPARE(body->LineExtents().size(), lines);
    // The zoomed box still holds the table's last row.
    const QWidget* table = viewer->BlockControls().last();
    QVERIFY(table->geometry().bottom() <= viewer->height() + 2);

    // The link's characters are where they are drawn at the zoom.
    QString clicked;
    connect(viewer, &Ostrane::Controls::SelectableMarkdownTextBlock::LinkClicked, viewer,
            [&clicked](const QString& url) { clicked = url; });
    const QRectF link = body->RangeRects(linkAt + 2, 1).value(0);
    QCOMPARE(body->CharacterAt(link.center()), linkAt + 2);
    const QPoint onScreen = body->mapToGlobal(link.center().toPoint());
    QVERIFY(MouseTo(onScreen.x(), onScreen.y()));
    Settle();
    QVERIFY(RunXdotool({u"click"_qs, u"1"_qs}));
    QTRY_COMPARE(clicked, u"https://example.com/x"_qs);

    // A drag selects the characters it passes over as drawn.
    const QRectF first = body->RangeRects(0, 1).value(0);
    const QPoint from = body->mapToGlobal(QPointF(first.left() + 1, first.center().y()).toPoint());
    const QPoint to = body->mapToGlobal(body->RangeRects(linkAt - 1, 1).value(0).center().toPoint());
    QVERIFY2(MouseTo(from.x(), from.y()),
             qPrintable(u"xdotool refused the pointer move to %1,%2"_qs.arg(from.x()).arg(from.y())));
    Settle();
    QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
    QVERIFY(MouseTo((from.x() + to.x()) / 2, to.y()));
    QVERIFY(MouseTo(to.x(), to.y()));
    Settle();
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QTRY_COMPARE(viewer->SelectedText(), u"Some body text with"_qs);
}

QTEST_MAIN(tst_StickerWindowZoom)
#include "tst_StickerWindowZoom.moc"
