// First paint of a shown result window (1200 x 780, a 1280 x 720 image and
// 40 recognised lines) against the first paint of a plain widget of the
// same size, sampled in turn with it (target: at most 2 times); the same
// for the AI chat window (480 x 640, empty), the full translation window
// (760 x 520, a result of a few paragraphs) and the recognition toast, timed
// from its Show to its first paint, against a plain widget of the toast's
// size, and the translation mini popup from its request to its first paint.
// --only NAME times the windows whose name starts with NAME, for a profile.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_OcrWindow [rounds] [--only NAME]
//   tests/support/run-test --x11 -- build/bench/bench_OcrWindow [rounds] [--only NAME]

#include "DialogWindowFloors.h"
#include "FirstPaintTiming.h"
#include "ProgramLook.h"
#include "windows/ai/AiVisionResultWindow.h"
#include "windows/ocr/OcrResultToastWindow.h"
#include "windows/ocr/OcrWindow.h"
#include "windows/translation/TranslateMiniWindow.h"
#include "windows/translation/TranslationResultWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using Ostrane::Core::Capture::OcrResultBox;
using Ostrane::Core::Capture::OcrResultData;
using Ostrane::Windows::AiVisionResultWindow;
using Ostrane::Windows::OcrResultToastWindow;
using Ostrane::Windows::OcrWindow;
using Ostrane::Windows::TranslateMiniWindow;
using Ostrane::Windows::TranslationResultWindow;
using Tamrix::Bench::FirstPaint;
using Tamrix::Bench::PaintWatch;

namespace {

QList<OcrResultBox> FortyLines()
{
    QList<OcrResultBox> lines;
    for (int i = 0; i < 40; ++i) {
        OcrResultBox box;
        box.Text = QStringLiteral("第 %1 行 recognised text of the picture").arg(i + 1);
        box.Index = i;
        box.Bounds = QRectF(20, 10 + i * 17, 600, 14);
        box.Points = {box.Bounds.topLeft(), box.Bounds.topRight(), box.Bounds.bottomRight(), box.Bounds.bottomLeft()};
        lines.append(box);
    }
    return lines;
}

// The toast's floor with its preview drawn as its three lines in a plain
// label: the copy of its tree leaves the preview, a widget of its own, blank.
Tamrix::Bench::FloorShape WithPreviewText(Tamrix::Bench::FloorShape shape, const QWidget& preview, const QString& text)
{
    const QStringList recognised = text.split(QLatin1Char('\n'));
    const QFontMetrics metrics(preview.font());
    QStringList lines = recognised.mid(0, 2);
    if (recognised.size() > 2)
        lines.append(
            metrics.elidedText(recognised.mid(2).join(QLatin1Char(' ')).simplified(), Qt::ElideRight, preview.width()));
    const std::function<bool(Tamrix::Bench::PlainNode&)> patch = [&](Tamrix::Bench::PlainNode& node) {
        if (node.Children.empty() && node.Geometry == preview.geometry()) {
            node.WidgetKind = Tamrix::Bench::PlainNode::Kind::Label;
            node.Text = lines.join(QLatin1Char('\n'));
            node.Font = preview.font();
            node.OwnFont = true;
            return true;
        }
        return std::any_of(node.Children.begin(), node.Children.end(), patch);
    };
    patch(shape.Tree);
    shape.Name = "OcrResultToastWindow with its preview text";
    return shape;
}

// How a built floor's copy is shown: as a plain frameless window, or as the
// window the popup must be (a tool window titled as it is, off the task
// switchers, where it stood, under the pointer, and activated as it shows).
enum class BuiltFloorWindow
{
    Plain,
    AsThePopup,
};

// A floor as the toast's and the popup's rows time them: the plain copy is
// built inside the timing, as their entries build them, then shown.
void PrintBuiltFloor(const Tamrix::Bench::FloorShape& shape, int rounds,
                     BuiltFloorWindow kind = BuiltFloorWindow::Plain)
{
    Tamrix::Bench::UsePlainFusion();
    const Tamrix::Bench::MedianPair medians = Tamrix::Bench::AlternatingMedians(
        rounds,
        [&] {
            QElapsedTimer timer;
            timer.start();
            const std::unique_ptr<QWidget> copy = Tamrix::Bench::BuildPlainWindow(shape.Tree);
            Tamrix::Bench::OffTaskSwitchers off;
            if (kind == BuiltFloorWindow::AsThePopup) {
                copy->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
                copy->setWindowTitle(QStringLiteral("翻译"));
                copy->move(shape.Tree.Geometry.topLeft());
                copy->installEventFilter(&off);
            }
            const double built = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            const double ms = built + FirstPaint(*copy, [&] {
                                  if (kind == BuiltFloorWindow::AsThePopup)
                                      copy->activateWindow();
                              });
            copy->removeEventFilter(&off);
            return ms;
        },
        [&] { return Tamrix::Bench::PlainFirstPaint(shape.Size); });
    std::printf("  floor of %s, built and shown%s: %.2f ms, plain QWidget: %.2f ms, ratio %.2f\n", shape.Name,
                kind == BuiltFloorWindow::AsThePopup
                    ? " as its window (tool window, titled, off the task switchers, where it stood, activated)"
                    : "",
                medians.First, medians.Second, medians.First / std::max(medians.Second, 1e-6));
    Tamrix::Bench::UseProgramLook();
}

// From Show, which reads the settings and places the toast, to the end of
// its first paint; size receives the toast's size. Out of line, as the
// popup's sampler, so that a profile can count what it runs.
[[gnu::noinline]] double ToastFirstPaint(const OcrResultData& result, const QImage& picture, QSize& size,
                                         Tamrix::Bench::FloorShape* shape = nullptr,
                                         Tamrix::Bench::FloorShape* shapeWithText = nullptr)
{
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    OcrResultToastWindow::Show(result, picture, 0.8);
    while (!watch.Painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&watch);
    QPointer<OcrResultToastWindow> toast = OcrResultToastWindow::CurrentInstance();
    size = toast->size();
    if (shape)
        *shape = Tamrix::Bench::ShapeOf("OcrResultToastWindow", *toast);
    if (shape && shapeWithText)
        *shapeWithText = WithPreviewText(*shape, *toast->TxtPreview, toast->PreviewShown());
    toast->close();
    while (toast)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return ms;
}

// From the request to the end of the popup's first paint; size receives the
// popup's size. Without a key it shows its error view and sends nothing.
[[gnu::noinline]] double PopupFirstPaint(const QString& text, QSize& size, Tamrix::Bench::FloorShape* shape = nullptr)
{
    Ostrane::Core::AppSettings settings;
    settings.TranslateProvider = QStringLiteral("Baidu");
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    QPointer<TranslateMiniWindow> popup = TranslateMiniWindow::ShowForText(text, settings, QRect(200, 200, 300, 80));
    while (!watch.Painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&watch);
    size = popup->size();
    if (shape)
        *shape = Tamrix::Bench::ShapeOf("TranslateMiniWindow", *popup);
    popup->close();
    while (popup)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return ms;
}

// A window timed by its own sampler, which sets size, against a plain widget
// of that size sampled in turn with it.
void PrintAgainstPlain(const char* name, int rounds, const std::function<double(QSize&)>& sample)
{
    QSize size;
    const Tamrix::Bench::MedianPair medians = Tamrix::Bench::AlternatingMedians(
        rounds, [&] { return sample(size); }, [&] { return Tamrix::Bench::PlainFirstPaint(size); });
    std::printf("%s (%dx%d) first paint: %.2f ms, plain QWidget: %.2f ms, ratio %.2f (target <= 2)\n", name,
                size.width(), size.height(), medians.First, medians.Second,
                medians.First / std::max(medians.Second, 1e-6));
}

} // namespace

int main(int argc, char** argv)
{
    // Default settings in a folder of its own: the toast shows at the bottom centre.
    QTemporaryDir settingsHome;
    qputenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    Tamrix::Bench::UseProgramLook();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const qsizetype onlyAt = app.arguments().indexOf(QStringLiteral("--only"));
    const QString only = onlyAt > 0 && onlyAt + 1 < app.arguments().size() ? app.arguments()[onlyAt + 1] : QString();
    const auto wanted = [&only](const char* name) { return QString::fromLatin1(name).startsWith(only); };
    QImage picture(1280, 720, QImage::Format_RGB32);
    picture.fill(QColor(0xE8, 0xEC, 0xF2));
    {
        QPainter painter(&picture);
        for (int i = 0; i < 40; ++i)
            painter.fillRect(QRect(20, 10 + i * 17, 600, 12), QColor(0x40, 0x40, 0x48));
    }
    const QList<OcrResultBox> lines = FortyLines();

    std::vector<Tamrix::Bench::FirstPaintRow> windows;
    if (wanted("OcrWindow"))
        windows.push_back({"OcrWindow", [&] {
                               return std::make_unique<OcrWindow>(QString(), picture, OcrWindow::Lines(lines), 1.2);
                           }});
    if (wanted("AiVisionResultWindow"))
        windows.push_back({"AiVisionResultWindow", [] { return std::make_unique<AiVisionResultWindow>(); }});
    Tamrix::Bench::PrintFirstPaintAgainstPlain(windows, rounds);

    QString source;
    QString translation;
    for (int i = 0; i < 6; ++i) {
        source += QStringLiteral("Paragraph %1 of the source, a sentence or two of plain English text. ").arg(i + 1);
        translation += QStringLiteral("原文第 %1 段，一两句普通的英文文本的译文。").arg(i + 1);
    }
    const Ostrane::Core::TranslationResult result = Ostrane::Core::TranslationResult::Ok(
        source, translation, QStringLiteral("en"), QStringLiteral("zh"), {}, QStringLiteral("bilibili-index"), 1.2);
    const Ostrane::Core::AppSettings settings;
    if (wanted("TranslationResultWindow"))
        Tamrix::Bench::PrintFirstPaintAgainstPlain(
            {{"TranslationResultWindow",
              [&] { return std::unique_ptr<QWidget>(TranslationResultWindow::FromResult(result, settings)); }}},
            rounds);

    OcrResultData recognised;
    recognised.Text = QStringLiteral("第 1 行 recognised text of the picture\n").repeated(12);
    recognised.Lines = lines;
    if (wanted("OcrResultToastWindow"))
        PrintAgainstPlain("OcrResultToastWindow", rounds,
                          [&](QSize& size) { return ToastFirstPaint(recognised, picture, size); });
    if (wanted("TranslateMiniWindow"))
        PrintAgainstPlain("TranslateMiniWindow", rounds, [&](QSize& size) { return PopupFirstPaint(source, size); });
    if (Tamrix::Bench::FloorWanted()) {
        std::vector<Tamrix::Bench::FloorShape> shapes;
        QSize size;
        if (wanted("OcrResultToastWindow")) {
            Tamrix::Bench::FloorShape withText;
            ToastFirstPaint(recognised, picture, size, &shapes.emplace_back(), &withText);
            shapes.push_back(std::move(withText));
        }
        if (wanted("TranslateMiniWindow"))
            PopupFirstPaint(source, size, &shapes.emplace_back());
        Tamrix::Bench::PrintFloors(shapes, rounds);
        if (wanted("OcrResultToastWindow"))
            PrintBuiltFloor(shapes.at(1), rounds);
        if (wanted("TranslateMiniWindow")) {
            PrintBuiltFloor(shapes.back(), rounds);
            PrintBuiltFloor(shapes.back(), rounds, BuiltFloorWindow::AsThePopup);
        }
    }
    return 0;
}
