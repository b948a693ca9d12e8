// Themed buttons against plain toolkit buttons, measured in the same run:
// painting 1,200 buttons of mixed style classes against painting 1,200
// Fusion push buttons of the same size (target: at most 1.5 times), and a
// variant switch (every themed button re-resolves and repaints) against one
// plain repaint (target: at most 2 times); a 30-item menu and a 200-row list
// painted from the rules against the same Fusion ones (target: at most 1.5
// times each).
//   QT_QPA_PLATFORM=offscreen build/bench/bench_ThemePaint [rounds]

#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "themes/OztStyle.h"
#include "themes/ThemeResolver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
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

// Thirty items of the usual kinds: shortcuts, submenus, separators, a
// disabled, a checkable and a danger item.
void FillMenu(QMenu& menu)
{
    for (int i = 0; i < 30; ++i) {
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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QSize area(Columns * ButtonSize.width(), (Count / Columns) * ButtonSize.height());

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
    ThemeVariant variant = ThemeVariant::Light;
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
    std::printf("plain Fusion 200-row list:           %8.2f ms\n", plainListPaint);
    std::printf("themed 200-row list:                 %8.2f ms  ratio %.2f (target <= 1.5)\n", themedListPaint,
                themedListPaint / plainListPaint);
    return 0;
}
