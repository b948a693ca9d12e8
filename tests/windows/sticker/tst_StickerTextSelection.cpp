#include "StickerDesktop.h"
#include "TwoTextLines.h"

#include "core/capture/ocr/OcrLineRecognizer.h"
#include "platform/clipboard/ClipboardService.h"
#include "services/capture/CaptureSession.h"
#include "themes/ThemeResolver.h"
#include "windows/sticker/StickerCanvasController.h"
#include "windows/sticker/StickerExportController.h"
#include "windows/sticker/StickerSelectionToolbar.h"
#include "windows/sticker/StickerTextSelectionController.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>

using Ostrane::Core::ClipboardService;
using Ostrane::Core::Capture::OcrLineRecognizer;
using Ostrane::Core::Capture::OcrLineRegion;
using Ostrane::Core::Capture::OcrWordRegion;
using Ostrane::Services::CaptureSession;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::StickerSelectionToolbar;
using Ostrane::Windows::StickerToastWindow;
using Ostrane::Windows::StickerWindow;
using Tamrix::Test::RunXdotool;

namespace {

// A recogniser that reads two lines, "abc" over "def", 20 px per character,
// and answers only once the test lets it.
class GatedRecognizer final : public OcrLineRecognizer
{
public:
    QSemaphore Gate;
    std::atomic<int> Runs{0};
    std::atomic<int> Done{0};

    QFuture<QList<OcrLineRegion>> ExtractLinesWithBoxesAsync(const QImage&) override
    {
        ++Runs;
        // Held runs wait on threads of their own: on a two-core machine the
        // shared pool has two threads, which the program needs meanwhile.
        return QtConcurrent::run(&m_pool, [this] {
            Gate.acquire();
            ++Done;
            return TwoTextLines();
        });
    }

private:
    QThreadPool m_pool;
};

bool ToastShown(const QString& text)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* toast = qobject_cast<StickerToastWindow*>(widget); toast && toast->Text() == text)
            return true;
    }
    return false;
}

// The sticker's content starts at this screen point.
const QPoint Origin(100, 100);

bool Xdo(const QStringList& arguments)
{
    const bool ok = RunXdotool(arguments);
    StickerDesktop::Settle();
    return ok;
}

} // namespace

class tst_StickerTextSelection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CaptureSession::SetSharedOcrService(m_engine); }

    void init() { m_engine->Gate.tryAcquire(m_engine->Gate.available()); }

    void cleanup()
    {
        m_engine->Gate.release(10);
        RunXdotool({u"keyup"_qs, u"alt"_qs});
        for (QWidget* widget : QApplication::topLevelWidgets())
            widget->close();
        QTest::qWait(0);
    }

    void altDragWhileRecognisingIsReplayedAndCopied()
    {
        QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        auto* sticker = new StickerWindow(picture);
        const QPointer<StickerWindow> alive(sticker);
        QSignalSpy opened(sticker, &StickerWindow::Opened);
        sticker->SetStickerScreenPosition(Origin);
        sticker->show();
        QVERIFY(opened.wait(5000));

        // Press on "b", drag to "e" while the characters are not there yet.
        QVERIFY(Xdo({u"mousemove"_qs, QString::number(Origin.x() + 40), QString::number(Origin.y() + 20)}));
        QVERIFY(Xdo({u"keydown"_qs, u"alt"_qs}));
        QVERIFY(Xdo({u"mousedown"_qs, u"1"_qs}));
        QTRY_VERIFY(ToastShown(u"识别文本..."_qs));
        QVERIFY(sticker->TextSelection().IsAltQuickSelect());
        QVERIFY(Xdo({u"mousemove"_qs, QString::number(Origin.x() + 42), QString::number(Origin.y() + 40)}));
        QVERIFY(Xdo({u"mousemove"_qs, QString::number(Origin.x() + 45), QString::number(Origin.y() + 60)}));
        QVERIFY(sticker->TextSelection().SelectedWordIndices().isEmpty());

        m_engine->Gate.release(2);
        QTRY_COMPARE(sticker->TextSelection().SelectedWordIndices(), (QSet<int>{1, 2, 3, 4}));
        QCOMPARE(sticker->TextSelection().SelectionHighlightRects().size(), 2);
        QVERIFY(Xdo({u"mousemove"_qs, QString::number(Origin.x() + 65), QString::number(Origin.y() + 60)}));
        QTRY_COMPARE(sticker->TextSelection().SelectedWordIndices(), (QSet<int>{1, 2, 3, 4, 5}));
        QVERIFY(Xdo({u"mouseup"_qs, u"1"_qs}));
        QVERIFY(Xdo({u"keyup"_qs, u"alt"_qs}));

        QVERIFY(Xdo({u"windowfocus"_qs, QString::number(sticker->winId())}));
        QVERIFY(Xdo({u"key"_qs, u"ctrl+c"_qs}));
        QTRY_COMPARE(QApplication::clipboard()->text(), u"bc\r\ndef"_qs);
        QTRY_VERIFY(ToastShown(u"已复制 7 个字符"_qs));

        // The toolbar under the selection marks it; the copied picture shows
        // the mark over its runs, the sticker's own pixels stay clean.
        StickerSelectionToolbar* toolbar = sticker->TextSelection().Toolbar();
        QTRY_VERIFY(toolbar->IsShown());
        QAbstractButton* highlight = nullptr;
        for (QAbstractButton* button : toolbar->findChildren<QAbstractButton*>()) {
            if (button->property("tag").toString() == u"hl"_qs)
                highlight = button;
        }
        QVERIFY(highlight);
        const QPoint at = highlight->mapToGlobal(highlight->rect().center());
        QVERIFY(Xdo({u"mousemove"_qs, QString::number(at.x()), QString::number(at.y())}));
        QVERIFY(Xdo({u"click"_qs, u"1"_qs}));
        QTRY_COMPARE(sticker->TextSelection().Marks().SelMarks().size(), 1);
        QVERIFY(sticker->MenuItem(u"MenuClearSelectionMarks"_qs)->isVisible());
        QCOMPARE(sticker->TextSelection().Marks().SelMarks().first().WordText, u"bc\r\ndef"_qs);
        sticker->OnCopyImageClick();
        QImage copied;
        QTRY_VERIFY((copied = ClipboardService::TryGetImage()).size() == QSize(200, 100) &&
                    copied.pixel(40, 20) != qRgb(255, 255, 255));
        QCOMPARE(copied.pixel(150, 20), qRgb(255, 255, 255));
        QCOMPARE(sticker->Image().pixel(40, 20), qRgb(255, 255, 255));
        QVERIFY(alive);
    }

    void altDoubleClickSelectsTheWholeLine()
    {
        QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        auto* sticker = new StickerWindow(picture);
        QSignalSpy opened(sticker, &StickerWindow::Opened);
        sticker->SetStickerScreenPosition(Origin);
        sticker->show();
        QVERIFY(opened.wait(5000));
        m_engine->Gate.release(5);
        QTRY_VERIFY(sticker->TextSelection().Words().HasCharacters());
        const Tamrix::Test::LogWatch log;
        // Window DIP: the content starts 16 DIP in; "e" of the second line.
        sticker->TextSelection().BeginAltQuickSelect(QPointF(16 + 40, 16 + 60), 2);
        QCOMPARE(sticker->TextSelection().SelectedWordIndices(), (QSet<int>{3, 4, 5}));
        QVERIFY(log.Contains(u"INFO"_qs, u"StickerWindow: Alt+双击选中整行（行 1，3 字）"_qs));
        QVERIFY(sticker->TextSelection().CopySelectedText());
        QCOMPARE(QApplication::clipboard()->text(), u"def"_qs);

        sticker->TextSelection().Marks().ApplyWordMark(u"wave"_qs, {3, 4, 5}, sticker->TextSelection().Words());
        sticker->TextSelection().OnClearMarksClick();
        QVERIFY(sticker->TextSelection().Marks().SelMarks().isEmpty());
        QVERIFY(ToastShown(u"已清除划词标注"_qs));
    }

    void imageReplacedWhileRecognisingDropsTheResult()
    {
        QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        auto* sticker = new StickerWindow(picture);
        QSignalSpy opened(sticker, &StickerWindow::Opened);
        sticker->SetStickerScreenPosition(Origin);
        sticker->show();
        QVERIFY(opened.wait(5000));
        const int runs = m_engine->Runs.load();
        sticker->TextSelection().SetTextSelectable(true);
        QTRY_VERIFY(m_engine->Runs.load() > runs);
        const int generation = sticker->TextSelection().WordRegionGeneration();
        sticker->ReplaceImage(picture.copy(), false);
        QCOMPARE(sticker->TextSelection().WordRegionGeneration(), generation + 1);
        m_engine->Gate.release(5);
        QTRY_COMPARE(m_engine->Done.load(), m_engine->Runs.load());
        StickerDesktop::Settle();
        QVERIFY(!sticker->TextSelection().Words().WordRegions());
    }

private:
    std::shared_ptr<GatedRecognizer> m_engine = std::make_shared<GatedRecognizer>();

    void wordMarksAreBakedInTheThemeColour_data()
    {
        QTest::addColumn<bool>("canvas");
        QTest::addColumn<bool>("dark");
        QTest::newRow("picture, light") << false << false;
        QTest::newRow("picture, dark") << false << true;
        QTest::newRow("canvas, dark") << true << true;
    }
    void wordMarksAreBakedInTheThemeColour()
    {
        QFETCH(bool, canvas);
        QFETCH(bool, dark);
        ThemeResolver::Instance().SetActualVariant(dark ? ThemeVariant::Dark : ThemeVariant::Light);
        QImage picture(200, 120, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::black);
        auto* sticker = new StickerWindow(picture);
        const QPointer<StickerWindow> alive(sticker);
        QSignalSpy opened(sticker, &StickerWindow::Opened);
        sticker->SetStickerScreenPosition(Origin);
        sticker->show();
        QVERIFY(opened.wait(5000));
        // Two characters at (20, 20)-(60, 40), in picture or board pixels.
        QList<OcrWordRegion> words;
        for (int i = 0; i < 2; ++i) {
            OcrWordRegion word;
            word.Text = QString(QChar(u'a' + i));
            word.X = 20 + 20 * i;
            word.Y = 20;
            word.Width = 20;
            word.Height = 20;
            words.append(word);
        }
        auto& selection = sticker->TextSelection();
        if (canvas) {
            sticker->Canvas().ToggleCanvasMode();
            QVERIFY(sticker->IsCanvasMode());
            selection.SetCanvasWords(words);
        } else {
            selection.Words().SetRegions(words);
        }
        QCOMPARE(selection.Marks().ApplyWordMark(u"dash"_qs, {0, 1}, selection.Words()),
                 Ostrane::Windows::StickerTextMarks::Toggle::Added);
        QVERIFY(sticker->HasImageSelectionMarks());
        const QImage exported = sticker->Export().BuildExportPicture().Picture;
        // The dash's middle row, inside its first dash.
        const QColor drawn = exported.pixelColor(22, 38);
        const QColor danger = ThemeResolver::Instance().ResolveColor(sticker, u"OztDangerColor"_qs).value();
        QVERIFY2(std::abs(drawn.red() - danger.red()) <= 8 && std::abs(drawn.green() - danger.green()) <= 8,
                 qPrintable(drawn.name() + u' ' + danger.name()));
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    }
};

QTEST_MAIN(tst_StickerTextSelection)
#include "tst_StickerTextSelection.moc"
