// The overlay's toolbar as the user laid it out (offscreen): layout strings,
// groups that unfold and take a new head, and the saved layout after it.

#include "controls/ContinuousBorder.h"
#include "controls/PathMarkup.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/ToolbarRegistry.h"
#include "windows/capture/CaptureOverlayChrome.h"
#include "windows/capture/CaptureToolbar.h"
#include "windows/capture/CaptureWindow.h"

#include <QApplication>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Controls::PathMarkup;
using Ostrane::Controls::StyledButton;
using Ostrane::Controls::StyledPath;
using Ostrane::Core::AppSettings;
using Ostrane::Core::ToolbarRegistry;
using Ostrane::Windows::CaptureToolbar;
using Ostrane::Windows::CaptureWindow;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The main bar as the user sees it: visible entries in order, "|" for a
// divider, "[Head>" for a group's cell.
QString Sequence(CaptureWindow& window)
{
    QWidget* panel = window.Chrome().Elements().ToolbarItemsPanel;
    QStringList items;
    QLayout* layout = panel->layout();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* widget = layout->itemAt(i)->widget();
        if (!widget || widget->isHidden())
            continue;
        const QString tag = widget->property("Tag").toString();
        if (tag == CaptureToolbar::GroupHostTag)
            items.append(u'[' + widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).constFirst()->objectName() +
                         u'>');
        else if (tag == CaptureToolbar::DynamicDividerTag || widget->objectName().startsWith(u"ToolbarSep"))
            items.append(QStringLiteral("|"));
        else
            items.append(widget->objectName());
    }
    return items.join(u',');
}

void UseLayout(CaptureWindow& window, const QString& layout)
{
    AppSettings::Current()->ToolbarLayout = layout;
    window.ApplyToolbarLayout();
}

} // namespace

class tst_CaptureToolbar : public QObject
{
    Q_OBJECT

private slots:
    void rewriteGroupHead_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("group");
        QTest::addColumn<std::optional<QString>>("expected");
        const QStringList textFirst{u"text"_qs, u"arrow"_qs};
        QTest::newRow("the group token only") << u"brush,[arrow+text+|+counter],confirm"_qs
                                              << QStringList{u"text"_qs, u"arrow"_qs, u"|"_qs, u"counter"_qs}
                                              << std::optional<QString>(u"brush,[text+arrow+|+counter],confirm"_qs);
        QTest::newRow("ids of a newer version elsewhere stay")
            << u"future1,brush,[arrow+text],confirm,|,future2"_qs << textFirst
            << std::optional<QString>(u"future1,brush,[text+arrow],confirm,|,future2"_qs);
        QTest::newRow("unknown members stay in the token")
            << u"[arrow+future3+text]"_qs << textFirst << std::optional<QString>(u"[text+arrow+future3]"_qs);
        QTest::newRow("spacing around the token stays") << u"brush, [arrow+text] ,confirm"_qs << textFirst
                                                        << std::optional<QString>(u"brush, [text+arrow] ,confirm"_qs);
        QTest::newRow("the group with the same members") << u"[arrow+counter],[text+arrow]"_qs << textFirst
                                                         << std::optional<QString>(u"[arrow+counter],[text+arrow]"_qs);
        QTest::newRow("no group of these members")
            << u"brush,[arrow+counter]"_qs << textFirst << std::optional<QString>();
        QTest::newRow("broken group syntax: nothing saved")
            << u"brush,[arrow+text,confirm"_qs << textFirst << std::optional<QString>();
        QTest::newRow("blank layout: nothing saved") << QString() << textFirst << std::optional<QString>();
    }
    void rewriteGroupHead()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, group);
        QFETCH(std::optional<QString>, expected);
        const std::optional<QString> rewritten = CaptureToolbar::RewriteGroupHead(stored, group);
        QCOMPARE(rewritten.has_value(), expected.has_value());
        if (expected)
            QCOMPARE(*rewritten, *expected);
    }

    // The overlay draws each of its own icons from the capture catalogue.
    void iconsComeFromTheCatalogue()
    {
        CaptureWindow window;
        auto& e = window.Chrome().Elements();
        const std::pair<const char*, StyledButton*> buttons[] = {
            {"aivision", e.BtnAiVision}, {"longscroll", e.BtnLongScroll}, {"record", e.BtnRecord},
            {"ocr", e.BtnOcr},           {"translate", e.BtnTranslate},   {"matting", e.BtnMatting},
            {"eraser", e.BtnEraser},     {"sticker", e.BtnSticker},       {"quicksave", e.BtnQuickSave},
            {"saveas", e.BtnSaveAs},     {"cancel", e.BtnCancel},         {"confirm", e.BtnConfirm},
        };
        for (const auto& [id, button] : buttons) {
            const auto* icon = qobject_cast<StyledPath*>(button->Content());
            QVERIFY2(icon != nullptr, id);
            const QString markup = ToolbarRegistry::Find(QString::fromLatin1(id))->Icon;
            QVERIFY2(icon->Data() == PathMarkup::Parse(markup), id);
        }
    }

    void applyLayout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty: the default")
            << QString()
            << u"BtnAiVision,|,BtnMosaic,BtnSpotlight,BtnLongScroll,BtnRecord,BtnOcr,BtnTranslate,BtnMatting,|,"
               "BtnBrush,BtnArrow,BtnText,BtnRectangle,BtnCounter,BtnWatermark,BtnEraser,BtnUndo,|,BtnSticker,"
               "BtnQuickSave,BtnSaveAs,BtnCancel,BtnConfirm"_qs;
        QTest::newRow("five dividers") << u"brush,|,arrow,|,text,|,counter,|,eraser,|,undo"_qs
                                       << u"BtnBrush,|,BtnArrow,|,BtnText,|,BtnCounter,|,BtnEraser,|,BtnUndo"_qs;
        QTest::newRow("save is quicksave") << u"save,confirm"_qs << u"BtnQuickSave,BtnConfirm"_qs;
        QTest::newRow("a group shows its head")
            << u"brush,[arrow+text+counter],|,confirm"_qs << u"BtnBrush,[BtnArrow>,|,BtnConfirm"_qs;
        QTest::newRow("unknown and repeated ids dropped")
            << u"brush,nothing,brush,confirm"_qs << u"BtnBrush,BtnConfirm"_qs;
    }
    void applyLayout()
    {
        QFETCH(QString, layout);
        CaptureWindow window;
        UseLayout(window, layout);
        QTEST(Sequence(window), "expected");
    }

    void rebuildsKeepEveryButtonAndDropTheirOwnParts()
    {
        CaptureWindow window;
        auto& e = window.Chrome().Elements();
        QPointer<QWidget> text = e.BtnText;
        UseLayout(window, u"brush,|,arrow,|,text,|,counter,|,eraser,|,undo"_qs);
        const QList<QWidget*> dynamic = e.ToolbarItemsPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(std::count_if(
                     dynamic.begin(), dynamic.end(),
                     [](QWidget* w) { return w->property("Tag").toString() == CaptureToolbar::DynamicDividerTag; }),
                 2);
        // Unlisted buttons stay in the panel, hidden.
        QCOMPARE(e.BtnSticker->parentWidget(), e.ToolbarItemsPanel);
        QVERIFY(e.BtnSticker->isHidden());
        QPointer<QWidget> extraDivider;
        for (QWidget* w : dynamic) {
            if (w->property("Tag").toString() == CaptureToolbar::DynamicDividerTag)
                extraDivider = w;
        }
        UseLayout(window, u"[text+arrow],confirm"_qs);
        QTRY_VERIFY(!extraDivider);
        QVERIFY(text);
        QCOMPARE(Sequence(window), u"[BtnText>,BtnConfirm"_qs);
        QVERIFY(e.ToolbarSep1->isHidden());
        QCOMPARE(e.ToolbarSep1->parentWidget(), e.ToolbarItemsPanel);
    }

    void groupExpandsCollapsesAndTakesANewHead()
    {
        CaptureWindow window;
        auto& e = window.Chrome().Elements();
        const QString layout = u"brush,[arrow+text+|+counter],confirm"_qs;
        AppSettings::Current()->ToolbarLayout = layout;
        window.ApplyToolbarLayout();
        CaptureToolbar& toolbar = window.Chrome().Toolbar();
        auto* chevron = qobject_cast<QAbstractButton*>(toolbar.ChevronOf(u"arrow"_qs));
        QVERIFY(chevron);
        QCOMPARE(chevron->toolTip(), u"展开「箭头」组 · 4 项"_qs);
        QVERIFY(e.BtnText->parentWidget() != e.ToolbarItemsPanel);
        QVERIFY(!e.BtnText->isHidden());

        int textRequests = 0;
        Ostrane::Services::CaptureOverlayEvents events;
        events.TextRequested = [&] {
            // The member's own handler runs before the bar is rebuilt.
            if (++textRequests == 1)
                QCOMPARE(AppSettings::Current()->ToolbarLayout, layout);
        };
        window.SetEvents(events);

        chevron->click();
        QVERIFY(toolbar.ExpandedGroup().has_value());
        QCOMPARE(e.BtnText->parentWidget(), e.GroupItemsPanel);
        QCOMPARE(e.BtnCounter->parentWidget(), e.GroupItemsPanel);
        QCOMPARE(chevron->toolTip(), u"收起「箭头」组"_qs);
        QVERIFY(Ostrane::Controls::StyleClasses::Has(chevron, u"opened"_qs));
        chevron->click();
        QVERIFY(!toolbar.ExpandedGroup().has_value());
        QVERIFY(e.GroupBar->isHidden());

        chevron->click();
        e.BtnText->click();
        QCOMPARE(textRequests, 1);
        QTRY_COMPARE(AppSettings::Current()->ToolbarLayout, u"brush,[text+arrow+|+counter],confirm"_qs);
        QCOMPARE(AppSettings::Load()->ToolbarLayout, AppSettings::Current()->ToolbarLayout);
        QCOMPARE(Sequence(window), u"BtnBrush,[BtnText>,BtnConfirm"_qs);
        QVERIFY(!toolbar.ExpandedGroup().has_value());

        // The head itself changes nothing.
        toolbar.ToggleGroup(u"text"_qs);
        e.BtnText->click();
        QTest::qWait(0);
        QCOMPARE(AppSettings::Current()->ToolbarLayout, u"brush,[text+arrow+|+counter],confirm"_qs);
    }

    void pressOutsideTheExpandedGroupFoldsIt()
    {
        CaptureWindow window;
        auto& e = window.Chrome().Elements();
        UseLayout(window, u"brush,[arrow+text],confirm"_qs);
        CaptureToolbar& toolbar = window.Chrome().Toolbar();
        toolbar.ToggleGroup(u"arrow"_qs);
        QVERIFY(toolbar.ExpandedGroup());
        // Inside the group: it stays open.
        toolbar.OnPointerPressedTunnel(e.BtnText);
        QVERIFY(toolbar.ExpandedGroup());
        toolbar.OnPointerPressedTunnel(e.BtnBrush);
        QVERIFY(!toolbar.ExpandedGroup());
    }

    void revealOpensTheGroupOfAFoldedMember()
    {
        CaptureWindow window;
        UseLayout(window, u"[arrow+text],confirm"_qs);
        CaptureToolbar& toolbar = window.Chrome().Toolbar();
        toolbar.RevealGroupOf(u"arrow"_qs);
        QVERIFY(!toolbar.ExpandedGroup());
        toolbar.RevealGroupOf(u"text"_qs);
        QVERIFY(toolbar.ExpandedGroup());
    }
};

QTEST_MAIN(tst_CaptureToolbar)
#include "tst_CaptureToolbar.moc"
