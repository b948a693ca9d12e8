#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/ThemedContentControl.h"
#include "controls/ToolbarDivider.h"
#include "controls/ToolbarLayoutView.h"
#include "core/settings/AppSettings.h"
#include "themes/ControlResources.h"
#include "themes/ThemeResolver.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QTest>

using namespace Ostrane::Controls;
using Ostrane::Core::AppSettings;
using Ostrane::Core::ToolbarScene;

namespace {

const QStringList Ids{u"mosaic"_qs,    u"spotlight"_qs, u"brush"_qs,  u"arrow"_qs,    u"text"_qs,
                      u"rectangle"_qs, u"counter"_qs,   u"eraser"_qs, u"clearall"_qs, u"undo"_qs};

// A bar built as the window's own layout builds it: the scene's default
// order with its one divider after the spotlight.
struct Bar
{
    QWidget Host;
    QHash<QString, StyledButton*> Buttons;
    ToolbarDivider* Divider = nullptr;
    std::unique_ptr<ToolbarLayoutView> View;

    Bar()
    {
        auto* layout = new QHBoxLayout(&Host);
        for (const QString& id : Ids) {
            auto* button = new StyledButton(&Host);
            StyleClasses::Set(button, u"toolIcon"_qs);
            button->setObjectName(id);
            Buttons.insert(id, button);
            layout->addWidget(button);
            if (id == u"spotlight"_qs) {
                Divider = new ToolbarDivider(20, 4, &Host);
                layout->addWidget(Divider);
            }
        }
        View = std::make_unique<ToolbarLayoutView>(&Host, ToolbarScene::StickerAnnotation, Tools());
    }

    ToolbarLayoutView::ToolMap Tools() const
    {
        ToolbarLayoutView::ToolMap tools;
        for (const QString& id : Ids)
            tools.emplace_back(id, QList<QWidget*>{Buttons[id]});
        return tools;
    }

    void Apply(const QString& layout)
    {
        AppSettings settings;
        settings.StickerAnnotationToolbarLayout = layout;
        View->Apply(settings);
    }

    QStringList Order() const
    {
        QStringList order;
        for (int i = 0; i < Host.layout()->count(); ++i) {
            QWidget* widget = Host.layout()->itemAt(i)->widget();
            if (qobject_cast<ToolbarDivider*>(widget))
                order.append(u"|"_qs);
            else if (widget->property("Tag").toString() == u"toolbarSceneGroup"_qs)
                order.append(u"group"_qs);
            else
                order.append(widget->objectName() + (widget->isHidden() ? u"(hidden)"_qs : QString()));
        }
        return order;
    }
};

// Counts how often the given controls change parent.
struct ParentChangeCounter : QObject
{
    int Count = 0;

    explicit ParentChangeCounter(const QList<QWidget*>& controls)
    {
        for (QWidget* control : controls)
            control->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        Count += event->type() == QEvent::ParentChange ? 1 : 0;
        return false;
    }
};

} // namespace

class tst_ToolbarLayoutView : public QObject
{
    Q_OBJECT

private slots:
    void defaultLayoutKeepsTheWindowsArrangement();
    void relayoutAndBack();
    void extraDividersCopyTheFirst();
    void groups();
    void groupPopupsSkipStrayDividers();
    void groupPopupSurfaceTakesTheSurfaceTheme();
    void unchangedLayoutMovesNothing();
    void presented();
    void hiddenHeadGivesWay();
};

void tst_ToolbarLayoutView::defaultLayoutKeepsTheWindowsArrangement()
{
    Bar bar;
    const QStringList before = bar.Order();
    bar.Apply(QString());
    QCOMPARE(bar.Order(), before);
    QCOMPARE(bar.View->LastLayout(), std::nullopt);
    QVERIFY(bar.View->ContainsVisibleId(u"undo"_qs));
    QCOMPARE(bar.View->Controls().size(), Ids.size());
    QCOMPARE(bar.View->Anchor(u"brush"_qs), bar.Buttons[u"brush"_qs]);
}

void tst_ToolbarLayoutView::relayoutAndBack()
{
    Bar bar;
    bar.Apply(u"arrow,brush,text,rectangle,counter,eraser,clearall,undo"_qs);
    QCOMPARE(bar.Order(),
             (QStringList{u"arrow"_qs, u"brush"_qs, u"text"_qs, u"rectangle"_qs, u"counter"_qs, u"eraser"_qs,
                          u"clearall"_qs, u"undo"_qs, u"mosaic(hidden)"_qs, u"spotlight(hidden)"_qs}));
    QVERIFY(!bar.View->ContainsVisibleId(u"mosaic"_qs));
    QCOMPARE(bar.View->Anchor(u"mosaic"_qs), nullptr);
    bar.Apply(QString());
    QCOMPARE(bar.Order(), (QStringList{u"mosaic"_qs, u"spotlight"_qs, u"|"_qs, u"brush"_qs, u"arrow"_qs, u"text"_qs,
                                       u"rectangle"_qs, u"counter"_qs, u"eraser"_qs, u"clearall"_qs, u"undo"_qs}));
}

void tst_ToolbarLayoutView::extraDividersCopyTheFirst()
{
    Bar bar;
    bar.Apply(u"mosaic,|,spotlight,|,brush,arrow,|,text,rectangle,counter,eraser,clearall,undo"_qs);
    QCOMPARE(bar.Order().count(u"|"_qs), 3);
    for (int i = 0; i < bar.Host.layout()->count(); ++i) {
        if (auto* divider = qobject_cast<ToolbarDivider*>(bar.Host.layout()->itemAt(i)->widget())) {
            QCOMPARE(divider->LineHeight(), 20.0);
            QCOMPARE(divider->SideMargin(), 4.0);
            QCOMPARE(divider->width(), 9);
        }
    }
}

void tst_ToolbarLayoutView::groups()
{
    Bar bar;
    bar.Apply(u"[brush+arrow],[text+rectangle],counter,eraser,clearall,undo"_qs);
    QCOMPARE(bar.View->Groups().size(), 2u);
    ToolbarLayoutView::Group& first = *bar.View->Groups()[0];
    QCOMPARE(first.Head, u"brush"_qs);
    QVERIFY(first.HeadPanel->isAncestorOf(bar.Buttons[u"brush"_qs]));
    QVERIFY(first.PopupPanel->isAncestorOf(bar.Buttons[u"arrow"_qs]));
    QVERIFY(StyleClasses::Has(bar.Buttons[u"arrow"_qs], u"toolbarGroupedTool"_qs));
    QVERIFY(StyleClasses::Has(bar.Buttons[u"brush"_qs], u"tbGroupHead"_qs));
    QCOMPARE(bar.View->Anchor(u"arrow"_qs), first.Panel);

    // Selecting a member of a closed group shows it as the head, closed.
    bar.View->SelectTool(u"arrow"_qs);
    QCOMPARE(first.Head, u"arrow"_qs);
    QVERIFY(first.HeadPanel->isAncestorOf(bar.Buttons[u"arrow"_qs]));
    QVERIFY(first.PopupPanel->isAncestorOf(bar.Buttons[u"brush"_qs]));
    QVERIFY(!first.Popup->isVisible());
    bar.View->SelectTool(u"counter"_qs);
    QCOMPARE(first.Head, u"arrow"_qs);
    QVERIFY(first.HeadPanel->isAncestorOf(bar.Buttons[u"arrow"_qs]));

    // A relayout builds new groups, heads first again.
    bar.Apply(u"[brush+arrow],text,rectangle,counter,eraser,clearall,undo"_qs);
    QCOMPARE(bar.View->Groups().size(), 1u);
    QCOMPARE(bar.View->Groups()[0]->Head, u"brush"_qs);
    QVERIFY(!StyleClasses::Has(bar.Buttons[u"text"_qs], u"toolbarGroupedTool"_qs));
}

void tst_ToolbarLayoutView::unchangedLayoutMovesNothing()
{
    Bar bar;
    ParentChangeCounter counter(bar.View->Controls());
    bar.Apply(QString());
    QCOMPARE(counter.Count, 0);
    bar.Apply(u"[brush+arrow],text,rectangle,counter,eraser,clearall,undo"_qs);
    QCOMPARE_GT(counter.Count, 0);
    counter.Count = 0;
    bar.Apply(u"[Brush+arrow],text,rectangle,,counter,eraser,clearall,undo"_qs);
    QCOMPARE(counter.Count, 0);
}

void tst_ToolbarLayoutView::presented()
{
    Bar bar;
    bar.Buttons[u"clearall"_qs]->hide();
    bar.View = std::make_unique<ToolbarLayoutView>(&bar.Host, ToolbarScene::StickerAnnotation, bar.Tools());
    bar.Apply(u"[mosaic+spotlight],brush,arrow,text,rectangle,counter,clearall,undo"_qs);
    QWidget* group = bar.View->Groups()[0]->Panel;

    bar.View->SetPresented(false, {});
    for (QWidget* control : bar.View->Controls())
        QVERIFY2(control->isHidden(), qPrintable(control->objectName()));
    QVERIFY(group->isHidden());

    bar.View->SetPresented(true, [](const QString& id) { return id != u"arrow"_qs; });
    QStringList shown;
    for (const QString& id : Ids) {
        if (!bar.Buttons[id]->isHidden())
            shown.append(id);
    }
    // Not laid out (eraser), refused (arrow) or hidden by the window (clearall).
    QCOMPARE(shown, (QStringList{u"mosaic"_qs, u"spotlight"_qs, u"brush"_qs, u"text"_qs, u"rectangle"_qs, u"counter"_qs,
                                 u"undo"_qs}));
    QVERIFY(!group->isHidden());
}

void tst_ToolbarLayoutView::hiddenHeadGivesWay()
{
    Bar bar;
    bar.Apply(u"[mosaic+|+spotlight+brush],[arrow+text],rectangle,counter,undo"_qs);
    ToolbarLayoutView::Group& first = *bar.View->Groups()[0];
    ToolbarLayoutView::Group& second = *bar.View->Groups()[1];
    bar.View->SetPresented(
        true, [](const QString& id) { return id != u"mosaic"_qs && id != u"arrow"_qs && id != u"text"_qs; });
    QCOMPARE(first.Head, u"spotlight"_qs);
    QVERIFY(first.HeadPanel->isAncestorOf(bar.Buttons[u"spotlight"_qs]));
    QVERIFY(!bar.Buttons[u"spotlight"_qs]->isHidden());
    QVERIFY(first.PopupPanel->isAncestorOf(bar.Buttons[u"mosaic"_qs]));
    QVERIFY(!first.Panel->isHidden());
    QVERIFY(second.Panel->isHidden());

    // Admitted again, a hidden group comes back with its head.
    bar.View->SetPresented(true, {});
    QVERIFY(!second.Panel->isHidden());
    QCOMPARE(second.Head, u"arrow"_qs);
    QCOMPARE(first.Head, u"spotlight"_qs);
}

void tst_ToolbarLayoutView::groupPopupsSkipStrayDividers()
{
    Bar bar;
    bar.Apply(u"[brush+|+arrow+text+|],counter,eraser,clearall,undo"_qs);
    QCOMPARE(bar.View->Groups().size(), 1u);
    const ToolbarLayoutView::Group& group = *bar.View->Groups()[0];
    QCOMPARE(group.Head, u"brush"_qs);
    QStringList popup;
    for (int i = 0; i < group.PopupPanel->layout()->count(); ++i) {
        QWidget* widget = group.PopupPanel->layout()->itemAt(i)->widget();
        popup.append(qobject_cast<ToolbarDivider*>(widget) ? u"|"_qs : widget->objectName());
    }
    QCOMPARE(popup, (QStringList{u"arrow"_qs, u"text"_qs}));
}

void tst_ToolbarLayoutView::groupPopupSurfaceTakesTheSurfaceTheme()
{
    using Ostrane::Themes::ThemeResolver;
    Bar bar;
    bar.Apply(u"[brush+arrow],text,rectangle,counter,eraser,clearall,undo"_qs);
    const ToolbarLayoutView::Group& group = *bar.View->Groups()[0];
    auto* surface = group.Popup->findChild<ThemedContentControl*>();
    QVERIFY(surface != nullptr);
    QCOMPARE(surface->Theme(),
             Ostrane::Themes::ControlResources::Instance().Theme(u"OztContinuousToolbarSurfaceTheme"_qs));
    QCOMPARE(surface->StyleKey(), u"ContentControl"_qs);
    QCOMPARE(surface->Content(), static_cast<QWidget*>(group.Scroller));
    // The view's own values over the theme.
    QCOMPARE(surface->CornerRadius(), ThemeResolver::Instance().ResolveCornerRadius(u"OztRadiusToolbar"_qs).value());
    QCOMPARE(surface->Background().color(),
             ThemeResolver::Instance().BrushColorOr(surface, u"OztPanelBrush"_qs, Qt::transparent));
    QCOMPARE(surface->BorderThickness(), QMarginsF(1, 1, 1, 1));
    QCOMPARE(surface->Padding(), QMarginsF(8, 6, 8, 6));
    QCOMPARE(surface->minimumHeight(), 44);
}

QTEST_MAIN(tst_ToolbarLayoutView)
#include "tst_ToolbarLayoutView.moc"
