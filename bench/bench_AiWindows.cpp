// First paint of the AI windows against the first paint of a plain widget of
// the same size at the same place, measured in the same run (target: at most
// 2 times). One row per window, and the "@" preset list as it opens over its
// prompt box.
//   build/bench/bench_AiWindows [rounds]    (on an X server or offscreen)

#include "FirstPaintTiming.h"
#include "ProgramLook.h"
#include "themes/WorkspaceAi.h"
#include "windows/ai/AiPresetMentionPopup.h"
#include "windows/ai/AiPromptInputWindow.h"
#include "windows/ai/AiVisionResultWindow.h"

#include "controls/StyledButton.h"
#include "controls/text/PlainTextPane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegion>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

namespace {

// Sees the first paint of the list, a window of its own or a child.
class ListPaintWatch : public QObject
{
public:
    bool Painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        Painted |= event->type() == QEvent::Paint;
        return false;
    }
};

// Milliseconds from the typed "@" until the preset list's first paint, and
// the list's place on the screen. With the box at its window's top (the
// prompt card) the list opens as a window of its own, else (the chat window)
// inside the window above the box.
double MentionPopupFirstPaint(bool ownWindow, QRect& place, Tamrix::Bench::FloorShape* shape = nullptr,
                              QStringList* itemTexts = nullptr)
{
    QWidget owner;
    Ostrane::Themes::WorkspaceAi::IncludeInto(&owner);
    auto* layout = new QVBoxLayout(&owner);
    auto* box = new QLineEdit;
    if (!ownWindow)
        layout->addStretch(1);
    layout->addWidget(box);
    if (ownWindow)
        layout->addStretch(1);
    owner.resize(480, ownWindow ? 80 : 480);
    owner.show();
    while (!owner.windowHandle() || !owner.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    Ostrane::Windows::AiPresetMentionPopup popup(&owner, box);
    ListPaintWatch watch;
    popup.Panel()->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    QKeyEvent at(QEvent::KeyPress, Qt::Key_At, Qt::NoModifier, QStringLiteral("@"));
    QApplication::sendEvent(box, &at);
    while (!watch.Painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    place = QRect(popup.Panel()->mapToGlobal(QPoint(0, 0)), popup.Panel()->size());
    if (shape)
        *shape = Tamrix::Bench::ShapeOf("AiPresetMentionPopup own window", *popup.Panel()->window());
    if (itemTexts) {
        for (const QAbstractButton* item : popup.ItemButtons())
            itemTexts->append(item->accessibleName() + u'\n' + item->accessibleDescription());
    }
    popup.Hide();
    return ms;
}

// The same from the prompt card itself, the list's own window's one host:
// its flat prompt box repaints under the typed "@", not a framed line edit.
double MentionPopupOverCardFirstPaint(QRect& place)
{
    // The opening sweep is over at its first tick: no repaint of the card
    // runs into the list's.
    qint64 now = 0;
    Ostrane::Windows::AiPromptInputWindow card({}, [&now] { return std::exchange(now, qint64(1) << 40); });
    card.setAttribute(Qt::WA_DeleteOnClose, false);
    card.show();
    while (!card.windowHandle() || !card.windowHandle()->isExposed() ||
           (card.ShimmerTimer() != nullptr && card.ShimmerTimer()->isActive()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    Ostrane::Windows::AiPresetMentionPopup& popup = *card.MentionPopup();
    ListPaintWatch watch;
    popup.Panel()->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    QKeyEvent at(QEvent::KeyPress, Qt::Key_At, Qt::NoModifier, QStringLiteral("@"));
    QApplication::sendEvent(card.TxtPromptInput, &at);
    while (!watch.Painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    place = QRect(popup.Panel()->mapToGlobal(QPoint(0, 0)), popup.Panel()->size());
    popup.Panel()->removeEventFilter(&watch);
    card.CancelAndClose();
    return ms;
}

// One row of the list: sample times its first paint and gives its place,
// where the plain widget of its size then opens.
void PrintMentionPopupRow(const char* name, const std::function<double(QRect&)>& sample, int rounds)
{
    QRect place; // set by each popup sample before its plain one
    const Tamrix::Bench::MedianPair medians = Tamrix::Bench::AlternatingMedians(
        rounds, [&] { return sample(place); },
        [&] { return Tamrix::Bench::PlainFirstPaint(place.size(), place.topLeft()); });
    std::printf("AiPresetMentionPopup %s (%dx%d) first paint: %.2f ms, plain QWidget: %.2f ms, ratio %.2f (target <= "
                "2)\n",
                name, place.width(), place.height(), medians.First, medians.Second,
                medians.First / std::max(medians.Second, 1e-6));
}

void PrintMentionPopupOverCardAgainstPlain(int rounds)
{
    PrintMentionPopupRow("own window over the prompt card", MentionPopupOverCardFirstPaint, rounds);
}

void PrintMentionPopupAgainstPlain(bool ownWindow, int rounds)
{
    PrintMentionPopupRow(
        ownWindow ? "own window" : "in window",
        [ownWindow](QRect& place) { return MentionPopupFirstPaint(ownWindow, place); }, rounds);
}

// A floor as its plain copy leaves the window's texts out: the copy, given
// them by complete, against a plain widget of its size at its place.
void PrintFloorWithTexts(const Tamrix::Bench::FloorShape& shape, const std::function<void(QWidget&)>& complete,
                         int rounds)
{
    Tamrix::Bench::UsePlainFusion();
    QPoint at;
    const Tamrix::Bench::MedianPair medians = Tamrix::Bench::AlternatingMedians(
        rounds,
        [&] {
            const std::unique_ptr<QWidget> copy = Tamrix::Bench::BuildPlainWindow(shape.Tree);
            complete(*copy);
            const double ms = Tamrix::Bench::FirstPaint(*copy);
            at = copy->pos();
            return ms;
        },
        [&] { return Tamrix::Bench::PlainFirstPaint(shape.Size, at); });
    std::printf("  floor of %s: first paint: %.2f ms, plain QWidget: %.2f ms, ratio %.2f\n", shape.Name, medians.First,
                medians.Second, medians.First / std::max(medians.Second, 1e-6));
    Tamrix::Bench::UseProgramLook();
}

// The card's empty prompt box paints its placeholder; the plain copy's
// empty text box paints nothing. The card also opens under the pointer,
// whose entry the toolkit answers before the first paint (the plain widget
// beside it then opens there too), and without a compositor it is cut to
// its rounded card: the second floor has both.
// The third also names its window as the card does, a title the toolkit
// converts for the older title property as the window is made.
void PrintCardFloorWithPlaceholder(int rounds)
{
    Tamrix::Bench::FloorShape shape;
    QString placeholder;
    QPoint at;
    QRegion cut;
    QString title;
    {
        Ostrane::Windows::AiPromptInputWindow card;
        card.setAttribute(Qt::WA_DeleteOnClose, false);
        Tamrix::Bench::FirstPaint(card);
        shape = Tamrix::Bench::ShapeOf("AiPromptInputWindow with its placeholder", card);
        placeholder = card.TxtPromptInput->placeholderText();
        at = card.pos();
        cut = card.mask();
        title = card.windowTitle();
        card.close();
    }
    const auto withPlaceholder = [&](QWidget& copy) {
        for (auto* box : copy.findChildren<QPlainTextEdit*>())
            box->setPlaceholderText(placeholder);
    };
    PrintFloorWithTexts(shape, withPlaceholder, rounds);
    const auto underPointerAndCut = [&](QWidget& copy) {
        withPlaceholder(copy);
        copy.move(at);
        if (!cut.isEmpty())
            copy.setMask(cut);
    };
    shape.Name = "AiPromptInputWindow with its placeholder, under the pointer and cut to its card";
    PrintFloorWithTexts(shape, underPointerAndCut, rounds);
    shape.Name = "AiPromptInputWindow with its placeholder, under the pointer, cut to its card and titled";
    PrintFloorWithTexts(
        shape,
        [&](QWidget& copy) {
            underPointerAndCut(copy);
            copy.setWindowTitle(title);
        },
        rounds);
}

// Each preset of the list paints its name and its preview; the plain copy's
// buttons paint no text.
void PrintMentionFloorWithItemTexts(int rounds)
{
    Tamrix::Bench::FloorShape shape;
    QRect place;
    QStringList texts;
    MentionPopupFirstPaint(true, place, &shape, &texts);
    shape.Name = "AiPresetMentionPopup own window with its items' texts";
    PrintFloorWithTexts(
        shape,
        [&](QWidget& copy) {
            const QList<QPushButton*> buttons = copy.findChildren<QPushButton*>();
            for (qsizetype i = 0; i < buttons.size() && i < texts.size(); ++i)
                buttons.at(i)->setText(texts.at(i));
        },
        rounds);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Tamrix::Bench::UseProgramLook();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::vector<Tamrix::Bench::FirstPaintRow> rows = {
        {"AiPromptInputWindow", [] { return std::make_unique<Ostrane::Windows::AiPromptInputWindow>(); }},
        {"AiVisionResultWindow", [] { return std::make_unique<Ostrane::Windows::AiVisionResultWindow>(); }},
    };
    Tamrix::Bench::PrintFirstPaintAgainstPlain(rows, rounds);
    if (Tamrix::Bench::FloorWanted())
        PrintCardFloorWithPlaceholder(rounds);
    PrintMentionPopupAgainstPlain(true, rounds);
    PrintMentionPopupOverCardAgainstPlain(rounds);
    PrintMentionPopupAgainstPlain(false, rounds);
    if (Tamrix::Bench::FloorWanted()) {
        std::vector<Tamrix::Bench::FloorShape> shapes(1);
        QRect place;
        MentionPopupFirstPaint(true, place, &shapes[0]);
        Tamrix::Bench::PrintFloors(shapes, rounds);
        PrintMentionFloorWithItemTexts(rounds);
    }
    return 0;
}
