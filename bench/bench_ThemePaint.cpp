// Themed buttons against plain toolkit buttons, measured in the same run:
// painting 1,200 buttons of mixed style classes against painting 1,200
// Fusion push buttons of the same size (target: at most 1.5 times), and a
// variant switch (every themed button re-resolves and repaints) against one
// plain repaint (target: at most 2 times); a 30-item menu and a 200-row list
// painted from the rules against the same Fusion ones (target: at most 1.5
// times each), a 20-item workspace menu (continuous corners) against the
// same Fusion menu, a row of 40 segments and 10 choice pills against 50
// Fusion radio buttons and a workspace form (10 fields, 5 drop-downs, 10
// buttons, 2 theme tiles) and a workspace page (12 navigation buttons, 6
// cards, 2 theme tiles, an 8-row search popup) against the same Fusion form
// and page (targets: at most 1.5 times). Then real windows (the history window with 50 cards, the log
// window with 1,000 rows, the saved card and the overlay's action bar), each
// themed against the same window with the theme off (plain Fusion, empty
// rule lists, no included dictionaries; target: at most 1.5 times), a
// switch against one plain render (target: at most 2 times), and, for
// context, the plain window under a generated style sheet; and the log
// list alone, scrolled through its 1,000 rows, against the same list and
// delegate under plain Fusion (target: at most 1.5 times). Last the counter
// pill at rest and in a fine adjustment (its row faded to 0.12) against the
// same pill of plain Fusion widgets (opacity effects for the fade; target:
// at most 1.5 times each).
//   tests/support/run-test --x11 -- build/bench/bench_ThemePaint [rounds [workspace|pill|overlay]]

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/Grid.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledComboBox.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/annotations/CounterPill.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "themes/ApplicationPalette.h"
#include "themes/ControlResources.h"
#include "themes/ControlStyles.h"
#include "themes/OztStyle.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceMenus.h"
#include "windows/capture/CaptureOverlayChrome.h"
#include "windows/capture/CaptureWindow.h"
#include "windows/history/CaptureHistoryWindow.h"
#include "windows/log/LogWindow.h"
#include "windows/saved/SavedNotificationWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleFactory>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledButton;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

namespace {

constexpr int Count = 1200;
constexpr int Columns = 30;
const QSize ButtonSize(96, 32);

double Median(int rounds, const std::function<void()>& work)
{
    std::vector<double> samples;
    for (int i = 0; i <= rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        if (i > 0) // the first round warms up
            samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Items of the usual kinds (thirty unless told): shortcuts, submenus,
// separators, a disabled, a checkable and a danger item.
void FillMenu(QMenu& menu, int count = 30)
{
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 9) {
            menu.addSeparator();
            continue;
        }
        if (i % 10 == 4) {
            menu.addMenu(QStringLiteral("More %1").arg(i))->addAction(QStringLiteral("Inside"));
            continue;
        }
        QAction* action = menu.addAction(QStringLiteral("Menu item %1").arg(i));
        if (i % 3 == 0) {
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key(Qt::Key_A + i % 26)));
            action->setShortcutVisibleInContextMenu(true);
        }
        if (i % 10 == 6)
            action->setEnabled(false);
        if (i % 10 == 7) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (i % 10 == 8)
            action->setProperty("class", QStringList{QStringLiteral("danger")});
    }
}

void FillList(QListWidget& list)
{
    for (int i = 0; i < 200; ++i)
        list.addItem(QStringLiteral("Row %1").arg(i));
    list.setCurrentRow(3);
    list.resize(260, list.sizeHintForRow(0) * 200 + 40);
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

double PaintMedian(int rounds, QWidget& widget)
{
    QImage canvas(widget.size(), QImage::Format_ARGB32_Premultiplied);
    return Median(rounds, [&] {
        canvas.fill(Qt::white);
        widget.render(&canvas);
    });
}

void Place(QWidget& host, QWidget* button, int index)
{
    button->setParent(&host);
    button->setGeometry(
        QRect(QPoint((index % Columns) * ButtonSize.width(), (index / Columns) * ButtonSize.height()), ButtonSize));
}

// Handles events until ready or the deadline; false on the deadline.
bool Await(const std::function<bool()>& ready, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct WindowFigures
{
    const char* Name;
    QWidget* Widget;
    double Themed = 0;
    double Switch = 0;
    double Plain = 0;
    double Sheet = 0;
};

// The same windows with the look switched off: no rules, no included
// dictionaries, so every control falls back to its plain colours.
void ThemeOff(const std::vector<WindowFigures>& windows)
{
    Ostrane::Themes::ThemeStyles::Application().Clear();
    QApplication::setPalette(QApplication::style()->standardPalette());
    for (const WindowFigures& figures : windows) {
        QList<QWidget*> all = figures.Widget->findChildren<QWidget*>();
        all.prepend(figures.Widget);
        for (QWidget* widget : all) {
            if (Ostrane::Themes::ThemeStyles::Find(widget))
                Ostrane::Themes::ThemeStyles::Of(widget).Clear();
            ThemeResolver::RemoveScopes(widget);
            widget->setPalette(QPalette());
        }
    }
}

// A style sheet of the kind the windows used to carry, one rule per kind
// of widget in the window's colours.
QString GeneratedSheet()
{
    return QStringLiteral(
        "QWidget{background:#FFF8F7FB;color:#FF282533;font-size:12px;}"
        "QLabel{background:transparent;color:#FF595364;}"
        "QLineEdit{padding:5px 4px;border:1px solid #FFEDEAF3;border-radius:6px;background:#FFF9F8FC;}"
        "QPushButton,QAbstractButton{background:#FFFFFFFF;border:1px solid #FFE3DFED;"
        "border-radius:6px;padding:6px 8px;}"
        "QPushButton:hover{border-color:#FF797EFE;}"
        "QListView{background:#FFF8F7FB;border:none;}"
        "QComboBox{border:1px solid #FFE3DFED;border-radius:6px;background:#FFF9F8FC;}");
}

// The counter pill's row of plain Fusion widgets: buttons, the number, the
// corner group, separators and the note, on a black capsule; held, every
// part but the group fades through an opacity effect and the scale shows.
class PlainPill : public QWidget
{
public:
    explicit PlainPill(QStyle* style)
    {
        setStyle(style);
        setAutoFillBackground(true);
        QPalette black = palette();
        black.setColor(QPalette::Window, Qt::black);
        black.setColor(QPalette::WindowText, Qt::white);
        black.setColor(QPalette::ButtonText, Qt::white);
        setPalette(black);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 3, 8, 3);
        row->setSpacing(2);
        const auto add = [&](QWidget* part) {
            part->setStyle(style);
            row->addWidget(part);
            if (part->objectName() != QLatin1String("group"))
                m_parts.append(part);
        };
        const auto button = [&](const QString& text) {
            auto* push = new QPushButton(text);
            push->setFlat(true);
            push->setFixedSize(20, 20);
            add(push);
        };
        const auto separator = [&] {
            auto* line = new QFrame;
            line->setFrameShape(QFrame::VLine);
            line->setFixedSize(1, 14);
            add(line);
        };
        button(QStringLiteral("−"));
        add(new QLabel(QStringLiteral("3")));
        button(QStringLiteral("+"));
        separator();
        auto* group = new QWidget;
        group->setObjectName(QStringLiteral("group"));
        auto* groupRow = new QHBoxLayout(group);
        groupRow->setContentsMargins(4, 0, 4, 0);
        groupRow->addWidget(new QLabel(QStringLiteral("圆角")));
        groupRow->addWidget(new QLabel(QStringLiteral("60")));
        add(group);
        separator();
        button(QStringLiteral(">"));
        separator();
        button(QStringLiteral("A"));
        separator();
        button(QStringLiteral("×"));
        m_scale = new QWidget(this);
        auto* scaleRow = new QHBoxLayout(m_scale);
        for (const char* step : {"58", "59", "60", "61", "62"})
            scaleRow->addWidget(new QLabel(QString::fromLatin1(step)));
        m_scale->hide();
    }

    void Hold()
    {
        for (QWidget* part : std::as_const(m_parts)) {
            auto* fade = new QGraphicsOpacityEffect(part);
            fade->setOpacity(0.12);
            part->setGraphicsEffect(fade);
        }
        m_scale->setGeometry(rect());
        m_scale->show();
    }

private:
    QList<QWidget*> m_parts;
    QWidget* m_scale;
};

// Paints widget a hundred times per sample: one pill alone is too quick
// to time.
double PillPaintMedian(int rounds, QWidget& widget)
{
    QImage canvas(widget.size(), QImage::Format_ARGB32_Premultiplied);
    return Median(rounds, [&] {
        for (int i = 0; i < 100; ++i) {
            canvas.fill(Qt::white);
            widget.render(&canvas);
        }
    });
}

void MeasureCounterPill(int rounds)
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    Ostrane::Controls::CounterPill pill;
    pill.SetState(QStringLiteral("3"), QStringLiteral("A"), 60, true, true, true);
    pill.ShowAndMeasure();
    PlainPill plain(fusion.get());
    plain.resize(pill.PillBounds().size().toSize());
    plain.show();
    Await([&] { return pill.isVisible() && plain.isVisible(); });
    const double plainRest = PillPaintMedian(rounds, plain);
    const double themedRest = PillPaintMedian(rounds, pill);

    QWidget* group = pill.findChild<QWidget*>(QStringLiteral("GroupCorner"));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), group->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(group, &press);
    // The fade takes 150 ms.
    QElapsedTimer faded;
    faded.start();
    Await([&] { return faded.elapsed() > 400; });
    plain.Hold();
    const double plainHeld = PillPaintMedian(rounds, plain);
    const double themedHeld = PillPaintMedian(rounds, pill);
    pill.CollapseFine();
    std::printf("counter pill, 100 paints:\n");
    std::printf("  plain Fusion pill at rest:         %8.2f ms\n", plainRest);
    std::printf("  counter pill at rest:              %8.2f ms  ratio %.2f (target <= 1.5)\n", themedRest,
                themedRest / plainRest);
    std::printf("  plain Fusion pill faded:           %8.2f ms\n", plainHeld);
    std::printf("  counter pill in fine adjustment:   %8.2f ms  ratio %.2f (target <= 1.5)\n", themedHeld,
                themedHeld / plainHeld);
}

// A workspace form and a workspace page against the same ones of Fusion
// widgets.
void MeasureWorkspace(int rounds)
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    // A workspace form against the same form of Fusion controls.
    QWidget plainForm, themedForm;
    plainForm.setStyle(fusion.get());
    // The workspace set hands out the field, button and tile templates.
    Ostrane::Themes::Workspace::IncludeInto(&themedForm);
    const auto placeAt = [](QWidget* widget, int index) {
        widget->setGeometry(QRect(QPoint((index % 3) * 200, (index / 3) * 40), QSize(190, 32)));
    };
    int slot = 0;
    for (int i = 0; i < 10; ++i, ++slot) {
        auto* plainEdit = new QLineEdit(QStringLiteral("Field %1").arg(i), &plainForm);
        plainEdit->setStyle(fusion.get());
        placeAt(plainEdit, slot);
        auto* themedEdit = new Ostrane::Controls::StyledTextBox(QStringLiteral("Field %1").arg(i), &themedForm);
        placeAt(themedEdit, slot);
    }
    for (int i = 0; i < 5; ++i, ++slot) {
        auto* plainCombo = new QComboBox(&plainForm);
        plainCombo->setStyle(fusion.get());
        plainCombo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
        placeAt(plainCombo, slot);
        auto* themedCombo = new Ostrane::Controls::StyledComboBox(&themedForm);
        themedCombo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
        placeAt(themedCombo, slot);
    }
    for (int i = 0; i < 12; ++i, ++slot) {
        auto* plainButton = new QPushButton(QStringLiteral("Action %1").arg(i), &plainForm);
        plainButton->setStyle(fusion.get());
        placeAt(plainButton, slot);
        const bool tile = i >= 10;
        auto* themedButton =
            new StyledButton(tile ? QStringLiteral("RadioButton") : QStringLiteral("Button"), &themedForm);
        themedButton->setText(QStringLiteral("Action %1").arg(i));
        if (tile) {
            themedButton->setCheckable(true);
            StyleClasses::Set(themedButton, QStringLiteral("themeTile"));
        }
        placeAt(themedButton, slot);
    }
    plainForm.resize(600, 400);
    themedForm.resize(600, 400);
    const double plainFormPaint = PaintMedian(rounds, plainForm);
    const double themedFormPaint = PaintMedian(rounds, themedForm);
    std::printf("plain Fusion workspace form:         %8.2f ms\n", plainFormPaint);
    std::printf("workspace form (fields, drop-downs,\n"
                "  buttons, theme tiles):             %8.2f ms  ratio %.2f (target <= 1.5)\n",
                themedFormPaint, themedFormPaint / plainFormPaint);

    // A workspace page: navigation, cards, theme tiles and a search
    // popup, against the same page (the same widget tree) of Fusion
    // widgets.
    QWidget plainPage, themedPage;
    plainPage.setStyle(fusion.get());
    Ostrane::Themes::Workspace::IncludeInto(&themedPage);
    Ostrane::Themes::WorkspaceMenus::IncludeInto(&themedPage);
    const auto plainChild = [&fusion](QWidget* widget, const QRect& box) {
        widget->setStyle(fusion.get());
        widget->setGeometry(box);
        return widget;
    };
    const auto themedText = [](QWidget* parent, const QString& text) {
        auto* label = new Ostrane::Controls::TextBlock(text, parent);
        return label;
    };
    for (int i = 0; i < 12; ++i) {
        const QRect box(8, 8 + i * 40, 180, 38);
        auto* plainNav = new QPushButton(&plainPage);
        plainChild(plainNav, box);
        auto* plainGrid = plainChild(new QWidget(plainNav), QRect(12, 0, 156, 38));
        plainChild(new QLabel(QStringLiteral("▣"), plainGrid), QRect(0, 11, 16, 16));
        plainChild(new QLabel(QStringLiteral("Page %1").arg(i), plainGrid), QRect(26, 0, 110, 38));
        auto* plainMarker = new QFrame(plainGrid);
        plainMarker->setFrameShape(QFrame::VLine);
        plainChild(plainMarker, QRect(153, 12, 3, 14));
        auto* nav = new StyledButton(&themedPage);
        StyleClasses::Set(nav, QStringLiteral("nav"));
        StyleClasses::Set(nav, QStringLiteral("active"), i == 0);
        auto* grid = new Ostrane::Controls::Grid(nav, {}, QStringLiteral("16,10,1*,10,3"));
        auto* icon = new Ostrane::Controls::StyledPath(grid);
        icon->SetData(QStringLiteral("M 2,2 L 14,2 L 14,14 L 2,14 Z"));
        StyleClasses::Set(icon, QStringLiteral("workspaceIcon"));
        grid->Add(icon);
        grid->Add(themedText(grid, QStringLiteral("Page %1").arg(i)), 0, 2);
        auto* marker = new Ostrane::Controls::ContinuousBorder(grid);
        StyleClasses::Set(marker, QStringLiteral("navIndicator"));
        grid->Add(marker, 0, 4);
        nav->ContentRow()->addWidget(grid, 1);
        nav->setGeometry(box);
    }
    for (int i = 0; i < 6; ++i) {
        const QRect box(200 + (i % 2) * 300, 8 + (i / 2) * 130, 290, 120);
        auto* frame = new QFrame(&plainPage);
        frame->setFrameShape(QFrame::StyledPanel);
        plainChild(frame, box);
        plainChild(new QLabel(QStringLiteral("Card %1").arg(i), frame), QRect(24, 20, 200, 20));
        auto* card = new Ostrane::Controls::ContinuousBorder(&themedPage);
        StyleClasses::Set(card, QStringLiteral("card"));
        card->SetChild(themedText(nullptr, QStringLiteral("Card %1").arg(i)));
        card->setGeometry(box);
    }
    for (int i = 0; i < 2; ++i) {
        const QRect box(200 + i * 150, 400, 140, 90);
        auto* plainTile = plainChild(new QRadioButton(&plainPage), box);
        plainChild(new QLabel(QStringLiteral("Theme %1").arg(i), plainTile), QRect(11, 11, 118, 68));
        auto* tile = new StyledButton(QStringLiteral("RadioButton"), &themedPage);
        tile->setCheckable(true);
        tile->setChecked(i == 0);
        StyleClasses::Set(tile, QStringLiteral("themeTile"));
        tile->SetContent(themedText(nullptr, QStringLiteral("Theme %1").arg(i)));
        tile->setGeometry(box);
    }
    auto* plainPopup = new QFrame(&plainPage);
    plainPopup->setFrameShape(QFrame::StyledPanel);
    plainChild(plainPopup, QRect(500, 400, 400, 340));
    auto* popup = new Ostrane::Controls::ContinuousBorder(&themedPage);
    StyleClasses::Set(popup, QStringLiteral("searchResultPanel"));
    auto* rows = new QWidget;
    popup->SetChild(rows);
    popup->setGeometry(500, 400, 400, 340);
    for (int i = 0; i < 8; ++i) {
        const QRect box(5, 5 + i * 41, 390, 38);
        auto* plainResult = new QFrame(plainPopup);
        plainResult->setFrameShape(QFrame::StyledPanel);
        plainChild(plainResult, box);
        plainChild(new QLabel(QStringLiteral("Result %1").arg(i), plainResult), QRect(10, 5, 370, 28));
        auto* row = new Ostrane::Controls::ContinuousBorder(rows);
        StyleClasses::Set(row, QStringLiteral("searchResultRow"));
        StyleClasses::Set(row, QStringLiteral("sel"), i == 0);
        auto* title = themedText(nullptr, QStringLiteral("Result %1").arg(i));
        StyleClasses::Set(title, QStringLiteral("searchRTitle"));
        row->SetChild(title);
        row->setGeometry(box);
    }
    plainPage.resize(920, 760);
    themedPage.resize(920, 760);
    const double plainPagePaint = PaintMedian(rounds, plainPage);
    const double themedPagePaint = PaintMedian(rounds, themedPage);
    std::printf("plain Fusion workspace page:         %8.2f ms\n", plainPagePaint);
    std::printf("workspace page (12 navigation, 6 cards,\n"
                "  2 tiles, 8-row search popup):      %8.2f ms  ratio %.2f (target <= 1.5)\n",
                themedPagePaint, themedPagePaint / plainPagePaint);
}

QCoro::Task<void> ShowCapture(Ostrane::Windows::CaptureWindow& window)
{
    co_await window.ShowCaptureAsync();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    // One part alone, for profiling: "workspace", "pill" or "overlay".
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (only == QLatin1String("workspace")) {
        MeasureWorkspace(rounds);
        return 0;
    }
    if (only == QLatin1String("pill")) {
        MeasureCounterPill(rounds);
        return 0;
    }
    const QSize area(Columns * ButtonSize.width(), (Count / Columns) * ButtonSize.height());

    ThemeVariant variant = ThemeVariant::Light;
    const bool all = only.isEmpty();
    // The controls go before the windows are measured: a switch reaches
    // every widget alive.
    if (all) {
        QWidget plainHost;
        plainHost.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        for (int i = 0; i < Count; ++i) {
            auto* button = new QPushButton(QStringLiteral("Button %1").arg(i));
            button->setStyle(plainHost.style());
            Place(plainHost, button, i);
        }
        plainHost.resize(area);

        const QList<QStringList> mixes{
            {u"primary"_qs},
            {u"secondary"_qs},
            {u"danger"_qs},
            {u"danger"_qs, u"ghost"_qs},
            {u"link"_qs},
            {u"nav"_qs},
            {u"nav"_qs, u"active"_qs},
            {u"titleIcon"_qs},
            {u"titleIcon"_qs, u"titleBarBtn"_qs, u"closeBtn"_qs},
            {},
        };
        QWidget themedHost;
        std::vector<StyledButton*> themed;
        for (int i = 0; i < Count; ++i) {
            auto* button = new StyledButton;
            button->setText(QStringLiteral("Button %1").arg(i));
            for (const QString& name : mixes[i % mixes.size()])
                StyleClasses::Set(button, name);
            Place(themedHost, button, i);
            button->setFixedSize(ButtonSize);
            themed.push_back(button);
        }
        themedHost.resize(area);

        QImage canvas(area, QImage::Format_ARGB32_Premultiplied);
        const auto paint = [&canvas](QWidget& host) {
            canvas.fill(Qt::white);
            host.render(&canvas);
        };
        const double plain = Median(rounds, [&] { paint(plainHost); });
        const double styled = Median(rounds, [&] { paint(themedHost); });
        const double switched = Median(rounds, [&] {
            variant = variant == ThemeVariant::Light ? ThemeVariant::Dark : ThemeVariant::Light;
            ThemeResolver::Instance().SetActualVariant(variant);
            paint(themedHost);
        });

        const double resolveOnly = Median(rounds, [&] {
            variant = variant == ThemeVariant::Light ? ThemeVariant::Dark : ThemeVariant::Light;
            ThemeResolver::Instance().SetActualVariant(variant);
        });

        // Menus and lists: the program's style against Fusion.
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        Ostrane::Themes::OztStyle ozt;
        QMenu plainMenu, themedMenu;
        plainMenu.setStyle(fusion.get());
        themedMenu.setStyle(&ozt);
        FillMenu(plainMenu);
        FillMenu(themedMenu);
        plainMenu.resize(plainMenu.sizeHint());
        themedMenu.resize(themedMenu.sizeHint());
        const double plainMenuPaint = PaintMedian(rounds, plainMenu);
        const double themedMenuPaint = PaintMedian(rounds, themedMenu);
        QListWidget plainList, themedList;
        plainList.setStyle(fusion.get());
        themedList.setStyle(&ozt);
        themedList.setProperty("class", QStringList{QStringLiteral("oztList")});
        FillList(plainList);
        FillList(themedList);
        // A 20-item menu opened inside an includer of the workspace menus
        // (continuous corners at radius 12) against the same Fusion menu.
        QWidget workspaceHost;
        Ostrane::Themes::WorkspaceMenus::IncludeInto(&workspaceHost);
        QMenu plainShort, workspaceMenu(&workspaceHost);
        plainShort.setStyle(fusion.get());
        workspaceMenu.setStyle(&ozt);
        FillMenu(plainShort, 20);
        FillMenu(workspaceMenu, 20);
        plainShort.resize(plainShort.sizeHint());
        workspaceMenu.resize(workspaceMenu.sizeHint());
        const double plainShortPaint = PaintMedian(rounds, plainShort);
        const double workspaceMenuPaint = PaintMedian(rounds, workspaceMenu);
        const double plainListPaint = PaintMedian(rounds, plainList);
        const double themedListPaint = PaintMedian(rounds, themedList);

        std::printf("plain Fusion paint of %d buttons:   %8.2f ms\n", Count, plain);
        std::printf("themed paint of %d buttons:         %8.2f ms  ratio %.2f (target <= 1.5)\n", Count, styled,
                    styled / plain);
        std::printf("variant switch (re-resolve + paint): %8.2f ms  ratio %.2f (target <= 2.0)\n", switched,
                    switched / plain);
        std::printf("  of which re-resolve alone:         %8.2f ms\n", resolveOnly);
        std::printf("plain Fusion 30-item menu:           %8.2f ms\n", plainMenuPaint);
        std::printf("themed 30-item menu:                 %8.2f ms  ratio %.2f (target <= 1.5)\n", themedMenuPaint,
                    themedMenuPaint / plainMenuPaint);
        std::printf("plain Fusion 20-item menu:           %8.2f ms\n", plainShortPaint);
        std::printf("workspace 20-item menu:              %8.2f ms  ratio %.2f (target <= 1.5)\n", workspaceMenuPaint,
                    workspaceMenuPaint / plainShortPaint);
        std::printf("plain Fusion 200-row list:           %8.2f ms\n", plainListPaint);
        std::printf("themed 200-row list:                 %8.2f ms  ratio %.2f (target <= 1.5)\n", themedListPaint,
                    themedListPaint / plainListPaint);

        // A row of 40 segments and 10 choice pills against 50 Fusion radio buttons.
        QWidget plainRow, themedRow;
        plainRow.setStyle(fusion.get());
        for (int i = 0; i < 50; ++i) {
            const QString text = QStringLiteral("Choice %1").arg(i);
            auto* radio = new QRadioButton(text, &plainRow);
            radio->setStyle(fusion.get());
            radio->setChecked(i % 4 == 0);
            radio->setGeometry(QRect(QPoint((i % 10) * 96, (i / 10) * 32), ButtonSize));
            const bool segment = i < 40;
            auto* choice =
                new StyledButton(segment ? QStringLiteral("RadioButton") : QStringLiteral("ToggleButton"), &themedRow);
            choice->setText(text);
            choice->setCheckable(true);
            choice->setAutoExclusive(false);
            StyleClasses::Set(choice, segment ? QStringLiteral("segmented") : QStringLiteral("selectBtn"));
            choice->setChecked(i % 4 == 0);
            choice->setGeometry(QRect(QPoint((i % 10) * 96, (i / 10) * 32), ButtonSize));
        }
        plainRow.resize(960, 160);
        themedRow.resize(960, 160);
        const double plainRowPaint = PaintMedian(rounds, plainRow);
        const double themedRowPaint = PaintMedian(rounds, themedRow);
        std::printf("plain Fusion 50 radio buttons:       %8.2f ms\n", plainRowPaint);
        std::printf("40 segments and 10 choice pills:     %8.2f ms  ratio %.2f (target <= 1.5)\n", themedRowPaint,
                    themedRowPaint / plainRowPaint);
    }
    if (all)
        MeasureWorkspace(rounds);

    // Real windows, one alive at a time, themed as the program shows them.
    Ostrane::Themes::ApplicationPalette::Follow();
    using Ostrane::Core::CaptureHistoryStore;
    Ostrane::Core::AppSettings historyOn;
    historyOn.CaptureHistoryMode = QStringLiteral("On");
    historyOn.CaptureHistoryMaxCount = 500;
    CaptureHistoryStore::WaitForPendingWrites();
    CaptureHistoryStore::ResetForTesting();
    QDir(CaptureHistoryStore::HistoryDirectory()).removeRecursively();
    for (int i = 0; i < 50; ++i) {
        QImage shot(320, 200, QImage::Format_ARGB32);
        shot.fill(QColor::fromHsv((i * 37) % 360, 120, 220));
        CaptureHistoryStore::TryRecord(shot, Ostrane::Core::CaptureHistorySource::Save, std::nullopt, &historyOn,
                                       QStringLiteral("card %1 text").arg(i));
    }
    CaptureHistoryStore::WaitForPendingWrites();
    for (int i = 0; i < 1000; ++i)
        Ostrane::Core::AppLogger::Info(QStringLiteral("bench row %1 with some text to wrap").arg(i));
    Ostrane::Core::AppSettings::Current()->ShowCaptureHints = false;

    const auto measure = [&](const char* name, QWidget& window, QWidget& painted) {
        WindowFigures figures{name, &painted};
        // Hidden while measured: the switch is timed as re-resolve plus one
        // render, not as the server's repaint of the whole screen.
        window.hide();
        QCoreApplication::processEvents();
        figures.Themed = PaintMedian(rounds, painted);
        figures.Switch = Median(rounds, [&] {
            variant = variant == ThemeVariant::Light ? ThemeVariant::Dark : ThemeVariant::Light;
            ThemeResolver::Instance().SetActualVariant(variant);
            QImage target(painted.size(), QImage::Format_ARGB32_Premultiplied);
            target.fill(Qt::white);
            painted.render(&target);
        });
        const double resolveAlone = Median(rounds, [&] {
            variant = variant == ThemeVariant::Light ? ThemeVariant::Dark : ThemeVariant::Light;
            ThemeResolver::Instance().SetActualVariant(variant);
        });
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
        ThemeOff({figures});
        QCoreApplication::sendPostedEvents();
        figures.Plain = PaintMedian(rounds, painted);
        painted.setStyleSheet(GeneratedSheet());
        QCoreApplication::sendPostedEvents();
        figures.Sheet = PaintMedian(rounds, painted);
        std::printf("%s:\n", figures.Name);
        std::printf("  plain (theme off):                 %8.2f ms\n", figures.Plain);
        std::printf("  themed:                            %8.2f ms  ratio %.2f (target <= 1.5)\n", figures.Themed,
                    figures.Themed / figures.Plain);
        std::printf("  switch (re-resolve + repaint):     %8.2f ms  ratio %.2f (target <= 2.0)\n", figures.Switch,
                    figures.Switch / figures.Plain);
        std::printf("  generated style sheet:             %8.2f ms  ratio %.2f (context)\n", figures.Sheet,
                    figures.Sheet / figures.Plain);
        std::printf("  of the switch, re-resolve alone:   %8.2f ms\n", resolveAlone);
        // The look back on for the next window.
        Ostrane::Themes::ThemeStyles::Application().Add(Ostrane::Themes::ControlStyles::Rules());
        Ostrane::Themes::ApplicationPalette::Apply(ThemeVariant::Light);
    };

    if (all) {
        Ostrane::Windows::CaptureHistoryWindow history{Ostrane::Windows::CaptureHistoryWindow::Environment()};
        history.resize(1000, 680);
        history.show();
        if (!Await([&] { return history.PendingThumbnailLoads() == 0 && history.VisibleCards().size() == 50; }))
            std::printf("history window: the 50 cards did not load\n");
        measure("history window, 50 cards", history, history);
    }
    if (all) {
        Ostrane::Windows::LogWindow::ShowLogs();
        Ostrane::Windows::LogWindow* log = Ostrane::Windows::LogWindow::Current();
        auto* logList = log->findChild<QListView*>(QStringLiteral("LstLogs"));
        if (!Await([&] { return logList->model()->rowCount() >= 1000; }))
            std::printf("log window: fewer than 1,000 rows\n");
        measure("log window, 1,000 rows", *log, *log);
        delete log;
    }
    if (all) {
        // The list alone, scrolled through, its rows painted from the list
        // rules against the same delegate under plain Fusion with no rules.
        Ostrane::Windows::LogWindow::ShowLogs();
        Ostrane::Windows::LogWindow* log = Ostrane::Windows::LogWindow::Current();
        auto* logList = log->findChild<QListView*>(QStringLiteral("LstLogs"));
        Await([&] { return logList->model()->rowCount() >= 1000; });
        for (int row = 0; row < 1000; row += 7)
            logList->selectionModel()->select(logList->model()->index(row, 0), QItemSelectionModel::Select);
        QCoreApplication::processEvents();
        QWidget* viewport = logList->viewport();
        QImage canvas(viewport->size(), QImage::Format_ARGB32_Premultiplied);
        const auto scrolled = [&] {
            QScrollBar* bar = logList->verticalScrollBar();
            for (int step = 0; step <= 20; ++step) {
                bar->setValue(bar->maximum() * step / 20);
                canvas.fill(Qt::white);
                viewport->render(&canvas);
            }
        };
        const double themed = Median(rounds, scrolled);
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        ThemeOff({{"log list", log}});
        logList->setStyle(fusion.get());
        QCoreApplication::processEvents();
        const double plain = Median(rounds, scrolled);
        std::printf("log list, 1,000 rows, scrolled 21 steps:\n");
        std::printf("  plain Fusion, same delegate:       %8.2f ms\n", plain);
        std::printf("  list rules:                        %8.2f ms  ratio %.2f (target <= 1.5)\n", themed,
                    themed / plain);
        logList->setStyle(nullptr);
        delete log;
        Ostrane::Themes::ThemeStyles::Application().Add(Ostrane::Themes::ControlStyles::Rules());
        Ostrane::Themes::ApplicationPalette::Apply(ThemeVariant::Light);
    }
    if (all) {
        Ostrane::Windows::SavedNotificationWindow saved(QStringLiteral("/tmp/bench/a.png"));
        saved.show();
        QCoreApplication::processEvents();
        measure("saved card", saved, saved);
    }
    {
        Ostrane::Windows::CaptureWindow overlay;
        const QRect screen(0, 0, 1280, 800);
        overlay.PreLayoutVirtualScreen(screen, 1);
        QImage frame(screen.size(), QImage::Format_RGB32);
        frame.fill(0xFF808080);
        overlay.SetFrozenScreenImage(frame);
        QCoro::Task<void> showing = ShowCapture(overlay);
        const QRect selection(200, 150, 600, 400);
        overlay.SetSelectionRegion(overlay.ScreenRectToWindowDip(selection));
        overlay.UpdateOverlay(overlay.ScreenRectToWindowDip(selection), selection, true, true);
        QWidget* actionBar = overlay.Chrome().Elements().ActionBar;
        Await([&] { return actionBar->isVisible(); }, 10000);
        measure("overlay action bar", overlay, *actionBar);
    }
    if (all)
        MeasureCounterPill(rounds);
    return 0;
}
