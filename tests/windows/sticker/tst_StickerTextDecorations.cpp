#include "HeldTranslationProvider.h"
#include "StickerDesktop.h"
#include "StickerTestWindows.h"
#include "TwoTextLines.h"

#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "core/capture/ocr/OcrLineRecognizer.h"
#include "core/settings/AppSettings.h"
#include "services/capture/CaptureSession.h"
#include "themes/ThemeResolver.h"
#include "windows/capture/OverlayClock.h"
#include "windows/sticker/StickerExportController.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerSelectionToolbar.h"
#include "windows/sticker/StickerTextBlock.h"
#include "windows/sticker/StickerTextDecorations.h"
#include "windows/sticker/StickerTextRanges.h"
#include "windows/sticker/StickerTextSelectionController.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerTranslateDot.h"
#include "windows/sticker/StickerTranslationBubble.h"
#include "windows/sticker/StickerWindow.h"
#include "windows/sticker/TextDecorLayer.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QThreadPool>
#include <QToolButton>
#include <QtConcurrent>

using Ostrane::Core::AppSettings;
using Ostrane::Core::TranslationConfig;
using Ostrane::Core::TranslationService;
using Ostrane::Core::Capture::OcrLineRecognizer;
using Ostrane::Core::Capture::OcrLineRegion;
using Ostrane::Services::CaptureSession;
using Ostrane::Windows::OverlayClock;
using Ostrane::Windows::StickerSelectionToolbar;
using Ostrane::Windows::StickerSelRange;
using Ostrane::Windows::StickerTextBlock;
using Ostrane::Windows::StickerTextBlockRef;
using Ostrane::Windows::StickerTextDecorations;
using Ostrane::Windows::StickerTextRanges;
using Ostrane::Windows::StickerTranslateDot;
using Ostrane::Windows::StickerTranslationBubble;
using Ostrane::Windows::StickerWindow;
using StickerDesktop::MouseTo;
using StickerDesktop::Settle;
using Tamrix::Test::RunXdotool;

namespace {

// Two recognised lines, "abc" over "def", 20 px per character.
class TwoLineRecognizer final : public OcrLineRecognizer
{
public:
    QFuture<QList<OcrLineRegion>> ExtractLinesWithBoxesAsync(const QImage&) override
    {
        return QtConcurrent::run(&m_pool, [] { return TwoTextLines(); });
    }

private:
    QThreadPool m_pool;
};

// Time that moves only when the test says.
class SteppedClock final : public OverlayClock
{
public:
    std::unique_ptr<QObject> After(int ms, std::function<void()> fn) override
    {
        auto handle = std::make_unique<QObject>();
        m_due.append({m_now + ms, std::move(fn), handle.get()});
        return handle;
    }
    qint64 NowMs() const override { return m_now; }

    void Advance(int ms)
    {
        m_now += ms;
        for (qsizetype i = 0; i < m_due.size();) {
            if (m_due[i].Handle && m_due[i].At <= m_now) {
                const std::function<void()> fn = std::move(m_due[i].Fn);
                m_due.removeAt(i);
                fn();
                i = 0;
            } else if (!m_due[i].Handle) {
                m_due.removeAt(i);
            } else {
                ++i;
            }
        }
    }

private:
    struct Due
    {
        qint64 At;
        std::function<void()> Fn;
        QPointer<QObject> Handle;
    };
    qint64 m_now = 0;
    QList<Due> m_due;
};

const QPoint Origin(100, 100);

QAbstractButton* ToolbarButton(StickerSelectionToolbar* toolbar, const QString& tip)
{
    for (QAbstractButton* button : toolbar->findChildren<QAbstractButton*>()) {
        if (button->toolTip() == tip)
            return button;
    }
    return nullptr;
}

bool ToastShown(const QString& text)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* toast = qobject_cast<Ostrane::Windows::StickerToastWindow*>(widget); toast && toast->Text() == text)
            return true;
    }
    return false;
}

bool IsAccent(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 170 && qGreen(pixel) < 170;
}

TranslationConfig Config()
{
    return AppSettings::Load()->ToTranslationConfig();
}

// A text sticker of two lines, "selectable sticker text" and "x".
StickerWindow* OpenTextSticker()
{
    const Ostrane::Core::TextLayoutInfo layout = StickerDesktop::TwoLineTextLayout();
    const Tamrix::Test::LogWatch log;
    auto* sticker =
        new StickerWindow(StickerDesktop::Picture(300, 80), u"selectable sticker text\nx"_qs, layout, QImage(), {}, 0);
    QSignalSpy opened(sticker, &StickerWindow::Opened);
    sticker->SetStickerScreenPosition(Origin);
    sticker->show();
    Ostrane::Windows::StickerFocusManager::SetFocus(sticker);
    if (!opened.wait(20000))
        return nullptr;
    // The text sticker has settled its size once this is written.
    QDeadlineTimer settled(20000);
    while (!log.Contains(u"INFO"_qs, u"[缩放诊断] 文本贴图账本收口 账本("_qs) && !settled.hasExpired())
        QTest::qWait(10);
    return sticker;
}

// Every rectangle's centre lies on a character of the range.
bool CentresInRange(const Ostrane::Controls::SelectableDocumentBlock& control, const QList<QRectF>& rects, int from,
                    int to)
{
    for (const QRectF& rect : rects) {
        const int at = control.Document().documentLayout()->hitTest(control.ToTextPoint(rect.center()), Qt::FuzzyHit);
        if (at < from || at > to)
            return false;
    }
    return true;
}

} // namespace

class tst_StickerTextDecorations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CaptureSession::SetSharedOcrService(m_engine);
        const std::shared_ptr<AppSettings> settings = AppSettings::Load();
        settings->TranslateProvider = u"BilibiliIndex"_qs;
        settings->StickerTextSelectable = true;
        QVERIFY(settings->Save());
    }

    void init()
    {
        m_provider = std::make_shared<HeldTranslationProvider>();
        TranslationService::SetProviderFactory([this](const TranslationConfig&) { return m_provider; });
    }

    void cleanup()
    {
        for (const HeldTranslationProvider::Request& request : m_provider->Requests) {
            if (!request.Answer->future().isFinished()) {
                request.Answer->future().cancel();
                request.Answer->finish();
            }
        }
        // Closing a sticker may delete its own tool windows.
        QList<QPointer<QWidget>> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            windows.append(widget);
        for (const QPointer<QWidget>& widget : windows) {
            if (widget)
                widget->close();
        }
        QTest::qWait(0);
    }

    void translateButtonMarksTheCharactersAndDropsTheLateAnswer()
    {
        QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QPointer<StickerWindow> sticker = StickerDesktop::OpenSticker(picture, Origin);
        QVERIFY(sticker);
        auto& selection = sticker->TextSelection();
        QTRY_VERIFY(selection.Words().HasCharacters());
        // Alt double click on "e" selects the line "def".
        selection.BeginAltQuickSelect(QPointF(16 + 40, 16 + 60), 2);
        selection.OnRelease();
        StickerSelectionToolbar* toolbar = selection.Toolbar();
        QTRY_VERIFY(toolbar->IsShown());
        QAbstractButton* translate = ToolbarButton(toolbar, u"翻译选中文字"_qs);
        QVERIFY(translate);

        const Tamrix::Test::LogWatch log;
        translate->click();
        StickerTextDecorations& decorations = selection.Decorations();
        QCOMPARE(decorations.TranslationMarks().TransMarks().size(), 1);
        QVERIFY(log.Contains(u"INFO"_qs, u"[划词翻译] 落一条持久标记（3 字），累计 1 条"_qs));
        QVERIFY(!toolbar->IsShown());
        QCOMPARE(m_provider->Requests.size(), 1);
        QCOMPARE(m_provider->Requests.first().Text, u"def"_qs);
        const auto first = decorations.TranslationMarks().TransMarks().first();
        StickerTranslateDot* dot = decorations.DotOf(first.get());
        QVERIFY(dot && dot->isVisible());
        // The dot's centre stands 5 DIP right of "def" and 1 DIP below its top.
        QCOMPARE(QPointF(dot->pos()) + QPointF(8, 8), QPointF(16 + 70 + 5, 16 + 50 + 1));
        StickerTranslationBubble& bubble = decorations.Bubble();
        QVERIFY(bubble.IsBubbleShown());
        QCOMPARE(bubble.BubbleMark(), first);
        QVERIFY(bubble.LoadingRow()->isVisible());
        QVERIFY(!bubble.TextLabel()->isVisible());

        // Translating the same characters again replaces the mark and its request.
        translate->click();
        QCOMPARE(decorations.TranslationMarks().TransMarks().size(), 1);
        const auto second = decorations.TranslationMarks().TransMarks().first();
        QVERIFY(second != first);
        QVERIFY(m_provider->Requests.at(0).Cancel.stop_requested());
        QVERIFY(!bubble.IsBubbleShown() || bubble.BubbleMark() == second);
        m_provider->Translate(0, u"迟到"_qs);
        m_provider->Translate(1, u"<b>第四</b> &amp; 行"_qs);
        QTRY_VERIFY(second->IsDone);
        QVERIFY(!first->IsDone);
        QCOMPARE(second->ResultText, u"<b>第四</b> &amp; 行"_qs);

        // The underline shows on the characters after the selection is gone,
        // the picture stays as it was.
        selection.EndAltQuickSelect();
        decorations.HideTranslateBubble();
        QVERIFY(selection.SelectedWordIndices().isEmpty());
        QTRY_VERIFY(IsAccent(sticker->grab().toImage().pixel(16 + 40, 16 + 69)));
        QCOMPARE(sticker->grab().toImage().pixel(16 + 40, 16 + 60), qRgb(255, 255, 255));
        QCOMPARE(sticker->Image().pixel(40, 69), qRgb(255, 255, 255));

        // The picture is replaced: the word translation mark goes with its dot.
        const QPointer<StickerTranslateDot> secondDot = decorations.DotOf(second.get());
        QVERIFY(secondDot);
        sticker->ReplaceImage(picture.copy(), false);
        QVERIFY(decorations.TranslationMarks().TransMarks().isEmpty());
        QVERIFY(!secondDot);
    }

    void translateWithoutAServiceChangesNothing()
    {
        const std::shared_ptr<AppSettings> settings = AppSettings::Load();
        settings->TranslateProvider = u"Baidu"_qs;
        settings->BaiduAppId.clear();
        QVERIFY(settings->Save());
        QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QPointer<StickerWindow> sticker = StickerDesktop::OpenSticker(picture, Origin);
        QVERIFY(sticker);
        auto& selection = sticker->TextSelection();
        QTRY_VERIFY(selection.Words().HasCharacters());
        selection.BeginAltQuickSelect(QPointF(16 + 40, 16 + 60), 2);
        selection.OnRelease();
        QTRY_VERIFY(selection.Toolbar()->IsShown());
        ToolbarButton(selection.Toolbar(), u"翻译选中文字"_qs)->click();
        QTRY_VERIFY(ToastShown(u"请先在设置中配置翻译服务 API 密钥"_qs));
        QVERIFY(selection.Decorations().TranslationMarks().TransMarks().isEmpty());
        QVERIFY(m_provider->Requests.isEmpty());
        QVERIFY(selection.Toolbar()->IsShown());
        settings->TranslateProvider = u"BilibiliIndex"_qs;
        QVERIFY(settings->Save());
    }

    void bubbleShowsPlainTextAndHidesOnTheClock()
    {
        QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QPointer<StickerWindow> sticker = StickerDesktop::OpenSticker(picture, Origin);
        QVERIFY(sticker);
        auto& selection = sticker->TextSelection();
        QTRY_VERIFY(selection.Words().HasCharacters());
        StickerTextDecorations& decorations = selection.Decorations();
        const auto clock = std::make_shared<SteppedClock>();
        decorations.SetClock(clock);
        const auto mark = decorations.TranslateSelection({0, 1, 2}, {}, u"abc"_qs, Config());
        QVERIFY(mark);
        StickerTranslationBubble& bubble = decorations.Bubble();
        QVERIFY(bubble.IsBubbleShown());
        m_provider->Translate(0, u"<i>甲乙丙</i><br>丁"_qs);
        QTRY_VERIFY(mark->IsDone);
        QVERIFY(bubble.TextLabel()->isVisible());
        QCOMPARE(bubble.TextLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(bubble.TextLabel()->text(), u"<i>甲乙丙</i><br>丁"_qs);
        QCOMPARE(bubble.MetaLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(bubble.MetaLabel()->text(), u"自动 → 中 · bilibili-index"_qs);

        // The plate recolours in place on a switch and back.
        for (const bool dark : {true, false}) {
            Ostrane::Themes::ThemeResolver::Instance().ApplyThemeMode(dark ? u"暗色"_qs : u"浅色"_qs);
            TAMRIX_WAIT_ROOT_COLOUR(static_cast<QWidget*>(&bubble), QPoint(4, bubble.height() / 2),
                                    QColor::fromRgba(dark ? 0xFF302C3B : 0xFFFFFFFF));
            QVERIFY(bubble.IsBubbleShown() && bubble.TextLabel()->isVisible());
        }

        // "复制": the translation on the clipboard, "已复制" for 1200 ms.
        bubble.CopyButton()->click();
        QCOMPARE(QApplication::clipboard()->text(), u"<i>甲乙丙</i><br>丁"_qs);
        QCOMPARE(bubble.MetaLabel()->text(), u"已复制"_qs);
        clock->Advance(1199);
        QCOMPARE(bubble.MetaLabel()->text(), u"已复制"_qs);
        clock->Advance(1);
        QCOMPARE(bubble.MetaLabel()->text(), u"自动 → 中 · bilibili-index"_qs);

        // Hover: from the dot to the bubble keeps it, leaving both hides it
        // 180 ms later.
        StickerTranslateDot* dot = decorations.DotOf(mark.get());
        QVERIFY(dot && dot->isVisible());
        bubble.HideTranslateBubble();
        QVERIFY(!bubble.isVisible());
        const QPoint onDot = dot->mapToGlobal(dot->rect().center());
        QVERIFY(MouseTo(onDot.x(), onDot.y()));
        QTRY_VERIFY(bubble.IsBubbleShown());
        QTRY_VERIFY(bubble.isVisible());
        const QPoint onBubble = bubble.mapToGlobal(QPoint(bubble.width() / 2, bubble.height() - 4));
        QVERIFY(MouseTo(onBubble.x(), onBubble.y()));
        QTRY_VERIFY(bubble.underMouse());
        Settle();
        clock->Advance(1000);
        QVERIFY(bubble.IsBubbleShown());
        QVERIFY(MouseTo(Origin.x() + 190, Origin.y() + 5));
        QTRY_VERIFY(!bubble.underMouse());
        Settle();
        clock->Advance(179);
        QVERIFY(bubble.IsBubbleShown());
        clock->Advance(1);
        QVERIFY(!bubble.IsBubbleShown());
        QVERIFY(!bubble.isVisible());
        QVERIFY(!bubble.CloseButton()->isVisible());

        // A failure shows in the error colour without the meta line; the red
        // close button removes the mark and hides the bubble.
        const auto failing = decorations.TranslateSelection({3, 4, 5}, {}, u"def"_qs, Config());
        decorations.Bubble().ShowTranslateBubble(failing, QSizeF(200, 100));
        m_provider->Answer(1, {false, {}, {}, u"<a href=x>配额</a>"_qs});
        QTRY_VERIFY(failing->IsDone);
        QCOMPARE(bubble.TextLabel()->text(), u"翻译失败：<a href=x>配额</a>"_qs);
        QVERIFY(bubble.TextLabel()->property("error").toBool());
        QVERIFY(!bubble.MetaRow()->isVisible());
        QCOMPARE(decorations.TranslationMarks().TransMarks().size(), 2);
        const Tamrix::Test::LogWatch log;
        bubble.CloseButton()->click();
        QCOMPARE(decorations.TranslationMarks().TransMarks().size(), 1);
        QVERIFY(!bubble.IsBubbleShown());
        QVERIFY(!decorations.DotOf(failing.get()));
        QVERIFY(log.Contains(u"INFO"_qs, u"[划词翻译] 红 ✕ 清除一条，剩余 1 条"_qs));

        // The close key closes an open bubble first, then the sticker.
        bubble.ShowTranslateBubble(mark, QSizeF(200, 100));
        QVERIFY(bubble.isVisible());
        QTRY_VERIFY(StickerDesktop::IsActive(sticker->winId()));
        QVERIFY(RunXdotool({u"key"_qs, u"Escape"_qs}));
        QTRY_VERIFY(!bubble.IsBubbleShown());
        Settle();
        QVERIFY(sticker && !sticker->IsClosingOrClosed());
        QSignalSpy closed(sticker.data(), &StickerWindow::Closed);
        QVERIFY(RunXdotool({u"key"_qs, u"Escape"_qs}));
        QVERIFY(closed.wait(5000));
    }

    void bubbleTextKeepsToFourLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << u"你好"_qs << false;
        QTest::newRow("four lines") << u"一\n二\n三\n四"_qs << false;
        QTest::newRow("five lines") << u"一\n二\n三\n四\n五"_qs << true;
        QTest::newRow("four lines with a blank one") << u"一\n\n三\n四"_qs << false;
        QTest::newRow("five lines with a blank one") << u"一\n\n三\n四\n五"_qs << true;
        QTest::newRow("long wrapped") << QString(400, u'字') << true;
        QTest::newRow("markup stays text") << u"<b>粗</b>"_qs << false;
    }

    void bubbleTextKeepsToFourLines()
    {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        QFont font = QApplication::font();
        font.setPixelSize(13);
        const QString shown = StickerTranslationBubble::ElideToLines(text, font, 160, 4);
        QCOMPARE(shown == text, !cut);
        if (!cut)
            return;
        QVERIFY(shown.endsWith(QChar(0x2026)));
        // Laid out again at the width it is at most four lines.
        int lines = 0;
        for (const QString& paragraph : shown.split(u'\n')) {
            QTextLayout layout(paragraph, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(160);
                ++lines;
            }
            layout.endLayout();
        }
        QVERIFY2(lines <= 4, qPrintable(QString::number(lines)));
    }

    void rangeRectanglesComeFromTheTextLayout_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("rects");
        QTest::newRow("first word") << 0 << 10 << 1;
        QTest::newRow("across the line break") << 11 << 14 << 2;
        QTest::newRow("nothing") << 3 << 0 << 0;
        QTest::newRow("past the end") << 20 << 100 << 2;
        QTest::newRow("before the start") << -5 << 3 << 1;
    }

    void rangeRectanglesComeFromTheTextLayout()
    {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(int, rects);
        QPointer<StickerWindow> sticker = OpenTextSticker();
        QVERIFY(sticker);
        const StickerTextRanges blocks(*sticker);
        const std::optional<StickerTextBlockRef> block = blocks.GetBlockByIndex(0);
        QVERIFY(block);
        QVERIFY(!blocks.GetBlockByIndex(1));
        QCOMPARE(block->PlainText.size(), 25);
        const QList<QRectF> found = blocks.GetRectsIn(*block, start, length, sticker->TextBlock());
        QCOMPARE(found.size(), rects);
        const int from = std::clamp(start, 0, 25);
        const int to = from + std::clamp(length, 0, 25 - from);
        QVERIFY(CentresInRange(*sticker->TextBlock(), found, from, to));
        if (rects == 2)
            QVERIFY(found.at(1).top() >= found.at(0).bottom() - 0.5);
        // The root grid is the window less its 16 DIP margin.
        const QList<QRectF> inRoot = blocks.GetRectsInRoot(*block, start, length);
        QCOMPARE(inRoot.size(), rects);
        for (qsizetype i = 0; i < inRoot.size(); ++i) {
            QCOMPARE(inRoot.at(i).topLeft(),
                     found.at(i).topLeft() + QPointF(sticker->TextBlock()->pos()) - QPointF(16, 16));
        }
    }

    void textStickerExportShowsItsMarksOnly()
    {
        QPointer<StickerWindow> sticker = OpenTextSticker();
        QVERIFY(sticker);
        StickerTextBlock* text = sticker->TextBlock();
        const StickerTextRanges blocks(*sticker);
        text->SetSelection(0, 10);
        const QList<StickerSelRange> ranges = blocks.CollectLiveSelectionRanges();
        QCOMPARE(ranges.size(), 1);
        StickerTextDecorations& decorations = sticker->TextSelection().Decorations();
        const QPointF card = sticker->Layer(u"TextViewbox"_qs)->Geometry.topLeft() + QPointF(16, 16);
        const QPoint marked =
            (blocks.GetRectsIn(*blocks.GetBlockByIndex(0), 0, 10, sticker).first().center() - card).toPoint();
        const auto exported = [&] {
            return sticker->Export().BuildExportPicture().Picture.convertToFormat(QImage::Format_ARGB32);
        };

        // Marked and unmarked again: the picture is the text's rendering now,
        // without the live selection over it.
        QVERIFY(decorations.ApplyBlockMarks(u"hl"_qs, ranges));
        QVERIFY(decorations.ApplyBlockMarks(u"hl"_qs, ranges));
        const QImage plain = exported();
        text->ClearSelection();
        QVERIFY(decorations.ApplyBlockMarks(u"dash"_qs, ranges));
        QVERIFY(decorations.ApplyBlockMarks(u"dash"_qs, ranges));
        QCOMPARE(exported().pixel(marked), plain.pixel(marked));

        // A highlight and a translation mark show; its dot does not.
        text->SetSelection(0, 10);
        QVERIFY(decorations.ApplyBlockMarks(u"hl"_qs, ranges));
        const auto mark = decorations.TranslateSelection({}, ranges, u"selectable"_qs, Config());
        QVERIFY(mark);
        StickerTranslateDot* dot = decorations.DotOf(mark.get());
        QVERIFY(dot && dot->isVisible());
        const QImage withMarks = exported();
        QCOMPARE(withMarks.size(), plain.size());
        QVERIFY(QRect(QPoint(), plain.size()).contains(marked));
        QVERIFY(withMarks.pixel(marked) != plain.pixel(marked));
        const QPoint onDot = (QPointF(dot->geometry().center()) - card).toPoint();
        QCOMPARE(withMarks.pixel(onDot), plain.pixel(onDot));
        QVERIFY(dot->isVisible());
        QVERIFY(decorations.Bubble().isVisible());
    }

    void markdownBlockMarksDrawOverTheTextOnly()
    {
        StickerWindow* created = StickerWindow::FromMarkdown(u"alpha one\n\nbeta two\n\ngamma three"_qs, 300);
        QSignalSpy opened(created, &StickerWindow::Opened);
        created->SetStickerScreenPosition(Origin);
        created->show();
        QVERIFY(opened.wait(20000));
        QPointer<StickerWindow> sticker(created);
        Ostrane::Controls::SelectableMarkdownTextBlock* viewer = sticker->MarkdownViewer();
        const QList<Ostrane::Controls::SelectableDocumentBlock*> shown = viewer->TextBlocks();
        QCOMPARE(shown.size(), 3);
        // From "one" to "gamma ": three blocks, each its own range.
        shown.at(0)->SetSelection(6, 9);
        shown.at(1)->SetSelection(0, 8);
        shown.at(2)->SetSelection(0, 6);
        const StickerTextRanges blocks(*sticker);
        const QList<StickerSelRange> ranges = blocks.CollectLiveSelectionRanges();
        QCOMPARE(ranges.size(), 3);
        const QList<std::tuple<int, int, int, QString>> expected{
            {0, 6, 3, u"alpha one"_qs}, {1, 0, 8, u"beta two"_qs}, {2, 0, 6, u"gamma three"_qs}};
        for (qsizetype i = 0; i < ranges.size(); ++i) {
            QCOMPARE(ranges.at(i).BlockIndex, std::get<0>(expected.at(i)));
            QCOMPARE(ranges.at(i).Start, std::get<1>(expected.at(i)));
            QCOMPARE(ranges.at(i).Length, std::get<2>(expected.at(i)));
            QCOMPARE(ranges.at(i).Text, std::get<3>(expected.at(i)));
            const StickerTextBlockRef block = *blocks.GetBlockByIndex(ranges.at(i).BlockIndex);
            QCOMPARE(block.Control, shown.at(i));
            const QList<QRectF> rects =
                blocks.GetRectsIn(block, ranges.at(i).Start, ranges.at(i).Length, block.Control);
            QCOMPARE(rects.size(), 1);
            QVERIFY(CentresInRange(*block.Control, rects, block.Position + ranges.at(i).Start,
                                   block.Position + ranges.at(i).Start + ranges.at(i).Length));
        }
        QCOMPARE(StickerTextRanges::RangeTexts(ranges), (QStringList{u"one"_qs, u"beta two"_qs, u"gamma "_qs}));

        // The decoration layer lies over the viewer and lets the pointer through.
        const Ostrane::Windows::TextDecorLayer& decor = sticker->TextSelection().Decorations().DecorLayer();
        QVERIFY(decor.isVisible());
        QCOMPARE(decor.geometry(), viewer->geometry());
        QVERIFY(decor.testAttribute(Qt::WA_TransparentForMouseEvents));
        const QRectF first = blocks.GetRectsIn(*blocks.GetBlockByIndex(1), 0, 8, sticker).first();
        StickerDesktop::Settle();
        QTRY_COMPARE(QApplication::widgetAt(sticker->mapToGlobal(first.center().toPoint())),
                     static_cast<QWidget*>(shown.at(1)));

        viewer->ClearSelection();
        const QRgb before = sticker->grab().toImage().pixel(first.center().toPoint());
        const Tamrix::Test::LogWatch log;
        QVERIFY(sticker->TextSelection().Decorations().ApplyBlockMarks(u"hl"_qs, ranges));
        QVERIFY(log.Contains(u"INFO"_qs, u"[划词标注] kind=hl 新增 3 段，累计 3 条"_qs));
        QCOMPARE(sticker->TextSelection().Marks().SelMarks().size(), 3);
        QVERIFY(sticker->MenuItem(u"MenuClearSelectionMarks"_qs)->isVisible());
        QTRY_VERIFY(sticker->grab().toImage().pixel(first.center().toPoint()) != before);
        // Block marks show in the text sticker's own rendering; nothing is burnt in.
        QVERIFY(!sticker->HasImageSelectionMarks());

        // The same kind again removes them; another kind adds beside.
        QVERIFY(sticker->TextSelection().Decorations().ApplyBlockMarks(u"hl"_qs, ranges));
        QVERIFY(sticker->TextSelection().Marks().SelMarks().isEmpty());
        QTRY_COMPARE(sticker->grab().toImage().pixel(first.center().toPoint()), before);
    }

    void textSelectionTranslatesFromTheToolbar()
    {
        QPointer<StickerWindow> sticker = OpenTextSticker();
        QVERIFY(sticker);
        QTRY_VERIFY(StickerDesktop::IsActive(sticker->winId()));
        StickerTextBlock* text = sticker->TextBlock();
        const QList<QSizeF> lines = text->LineExtents();
        const auto onText = [&](double x, double y) { return StickerDesktop::OnStickerText(*sticker, x, y); };
        // The window manager has the sticker where the toolkit thinks.
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::widgetAt(onText(1, lines[0].height() / 2)) == text &&
                                     QApplication::widgetAt(onText(lines[0].width() - 1, lines[0].height() / 2)) ==
                                         text,
                                 20000);
        const QPoint from = onText(1, lines[0].height() / 2);
        const QPoint to = onText(lines[0].width() - 1, lines[0].height() / 2);
        QVERIFY(MouseTo(from.x(), from.y()));
        Settle();
        QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
        QVERIFY(MouseTo(to.x(), to.y()));
        QTRY_VERIFY(text->HasSelection());
        QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
        StickerSelectionToolbar* toolbar = sticker->TextSelection().Toolbar();
        QTRY_VERIFY(toolbar->IsShown());
        QCOMPARE(toolbar->SnapshotRanges().size(), 1);
        QVERIFY(toolbar->SnapshotRanges().first().Start <= 1);

        QAbstractButton* translate = ToolbarButton(toolbar, u"翻译选中文字"_qs);
        QVERIFY(translate);
        const QPoint at = translate->mapToGlobal(translate->rect().center());
        QVERIFY(MouseTo(at.x(), at.y()));
        QTRY_COMPARE(QApplication::widgetAt(at), static_cast<QWidget*>(translate));
        QVERIFY(RunXdotool({u"click"_qs, u"1"_qs}));
        StickerTextDecorations& decorations = sticker->TextSelection().Decorations();
        QTRY_COMPARE(decorations.TranslationMarks().TransMarks().size(), 1);
        const auto mark = decorations.TranslationMarks().TransMarks().first();
        QVERIFY(!mark->WordIndices);
        QCOMPARE(mark->Ranges.size(), 1);
        QCOMPARE(mark->SourceText, m_provider->Requests.first().Text);
        QVERIFY2(u"selectable sticker text"_qs.contains(mark->SourceText), qPrintable(mark->SourceText));
        QVERIFY(decorations.Bubble().IsBubbleShown());
        QVERIFY(!toolbar->IsShown());
        // The text keeps its selection under the mark.
        QVERIFY(text->HasSelection());
    }

    void floatElementsHideWithTheSticker_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("deactivation") << u"deactivate"_qs;
        QTest::newRow("annotation mode") << u"annotate"_qs;
        QTest::newRow("thumbnail mode") << u"thumbnail"_qs;
        QTest::newRow("press outside") << u"press"_qs;
    }

    void floatElementsHideWithTheSticker()
    {
        QFETCH(QString, trigger);
        QWidget other;
        other.setWindowTitle(u"other"_qs);
        other.setGeometry(700, 500, 200, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QPointer<StickerWindow> sticker = StickerDesktop::OpenSticker(picture, Origin);
        QVERIFY(sticker);
        QTRY_VERIFY(StickerDesktop::IsActive(sticker->winId()));
        auto& selection = sticker->TextSelection();
        QTRY_VERIFY(selection.Words().HasCharacters());
        selection.Decorations().TranslateSelection({0, 1, 2}, {}, u"abc"_qs, Config());
        selection.BeginAltQuickSelect(QPointF(16 + 40, 16 + 60), 2);
        selection.OnRelease();
        QTRY_VERIFY(selection.Toolbar()->IsShown());
        QVERIFY(selection.Toolbar()->isVisible());
        QVERIFY(selection.Decorations().IsBubbleShown());

        if (trigger == u"deactivate") {
            QVERIFY(RunXdotool({u"windowactivate"_qs, QString::number(other.winId())}));
        } else if (trigger == u"annotate") {
            sticker->EnterAnnotationMode();
            QVERIFY(sticker->IsAnnotating());
        } else if (trigger == u"thumbnail") {
            sticker->ToggleThumbnailMode();
        } else {
            // Blank space of the picture, away from characters, toolbar and bubble.
            QVERIFY(MouseTo(Origin.x() + 188, Origin.y() + 40));
            Settle();
            QVERIFY(RunXdotool({u"click"_qs, u"1"_qs}));
        }
        QTRY_VERIFY(!selection.Toolbar()->IsShown());
        QVERIFY(!selection.Toolbar()->isVisible());
        QTRY_VERIFY(!selection.Decorations().IsBubbleShown());
        QVERIFY(!selection.Decorations().Bubble().isVisible());
        // The mark stays; only its bubble went.
        QCOMPARE(selection.Decorations().TranslationMarks().TransMarks().size(), 1);
        if (trigger == u"annotate")
            sticker->ExitAnnotationMode(u"test"_qs);
    }

private:
    std::shared_ptr<TwoLineRecognizer> m_engine = std::make_shared<TwoLineRecognizer>();
    std::shared_ptr<HeldTranslationProvider> m_provider;
};

QTEST_MAIN(tst_StickerTextDecorations)
#include "tst_StickerTextDecorations.moc"
