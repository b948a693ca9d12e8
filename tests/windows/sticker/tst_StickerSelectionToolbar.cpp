#include "StickerDesktop.h"
#include "StickerTestWindows.h"
#include "support/TestSupport.h"

#include "controls/StyledPath.h"
#include "core/settings/AppSettings.h"
#include "platform/clipboard/ClipboardService.h"
#include "themes/ThemeResolver.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerSelectionToolbar.h"
#include "windows/sticker/StickerTextBlock.h"
#include "windows/sticker/StickerTextSelectionController.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Controls::StyledPath;
using Ostrane::Core::ClipboardService;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::StickerFocusManager;
using Ostrane::Windows::StickerSelectionToolbar;
using Ostrane::Windows::StickerWindow;
using StickerDesktop::MouseTo;
using StickerDesktop::Picture;
using StickerDesktop::Settle;
using Tamrix::Test::RunXdotool;

namespace {

QAbstractButton* Button(StickerSelectionToolbar* toolbar, const QString& tip)
{
    for (QAbstractButton* button : toolbar->findChildren<QAbstractButton*>()) {
        if (button->toolTip() == tip)
            return button;
    }
    return nullptr;
}

} // namespace

class tst_StickerSelectionToolbar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void copyButtonCopiesTheTextSelection();
    void iconsFollowTheTheme();
    void barAndToastRecolourInPlace();
};

void tst_StickerSelectionToolbar::initTestCase()
{
    const std::shared_ptr<Ostrane::Core::AppSettings> settings = Ostrane::Core::AppSettings::Load();
    settings->StickerTextSelectable = true;
    settings->StickerSelectionToolbar = true;
    QVERIFY(settings->Save());
}

void tst_StickerSelectionToolbar::cleanup()
{
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    for (StickerWindow* sticker : Ostrane::Windows::StickerRegistry::All())
        delete sticker;
}

void tst_StickerSelectionToolbar::copyButtonCopiesTheTextSelection()
{
    ClipboardService::SetText(u"before"_qs);
    auto* sticker = StickerDesktop::OpenTwoLineTextSticker(Picture(300, 80), QPoint(200, 200));
    QVERIFY(sticker);
    QPointer<StickerWindow> guard(sticker);
    Settle();

    auto* text = sticker->TextBlock();
    const QList<QSizeF> lines = text->LineExtents();
    QCOMPARE(lines.size(), 2);
    const auto onText = [&](double x, double y) { return StickerDesktop::OnStickerText(*sticker, x, y); };
    const double firstLine = lines[0].height() / 2;
    const QPoint from = onText(2, firstLine), to = onText(lines[0].width() / 2, firstLine);
    QVERIFY(MouseTo(from.x(), from.y()));
    Settle();
    QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
    QVERIFY(MouseTo(to.x(), to.y()));
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QTRY_VERIFY(sticker->SelectedText().has_value());
    const QString selected = text->SelectedText();
    QVERIFY(!selected.isEmpty());

    StickerSelectionToolbar* toolbar = sticker->TextSelection().Toolbar();
    QTRY_VERIFY(toolbar->IsShown() && toolbar->isVisible());
    QAbstractButton* copy = Button(toolbar, u"复制选中文字 (Ctrl+C)"_qs);
    QVERIFY(copy);
    const QPoint center = copy->mapToGlobal(copy->rect().center());
    QVERIFY(MouseTo(center.x(), center.y()));
    Settle();
    QVERIFY(RunXdotool({u"click"_qs, u"1"_qs}));
    QTRY_COMPARE(ClipboardService::TryGetText(), std::optional<QString>(selected));
}

void tst_StickerSelectionToolbar::iconsFollowTheTheme()
{
    auto* sticker = new StickerWindow(Picture(120, 80));
    StickerSelectionToolbar* toolbar = sticker->TextSelection().Toolbar();
    const QList<QAbstractButton*> buttons = toolbar->findChildren<QAbstractButton*>();
    QCOMPARE(buttons.size(), 5);
    for (QAbstractButton* button : buttons)
        QVERIFY2(button->findChild<StyledPath*>(), qPrintable(button->toolTip()));
    // The highlight icon has its filled second path.
    QCOMPARE(Button(toolbar, u"荧光"_qs)->findChildren<StyledPath*>().size(), 2);

    StyledPath* icon = Button(toolbar, u"复制选中文字 (Ctrl+C)"_qs)->findChild<StyledPath*>();
    const auto expected = [&] {
        return ThemeResolver::Instance().ResolveBrush(icon, u"OztIconBrush"_qs).value_or(QBrush()).color();
    };
    QCOMPARE(icon->Stroke().color(), expected());
    const QColor light = icon->Stroke().color();
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QTRY_COMPARE(icon->Stroke().color(), expected());
    QVERIFY(icon->Stroke().color() != light);
}

void tst_StickerSelectionToolbar::barAndToastRecolourInPlace()
{
    ThemeResolver::Instance().ApplyThemeMode(u"浅色"_qs);
    auto* sticker = StickerDesktop::OpenTwoLineTextSticker(Picture(300, 80), QPoint(200, 200));
    QVERIFY(sticker);
    Settle();
    auto* text = sticker->TextBlock();
    const QList<QSizeF> lines = text->LineExtents();
    const double firstLine = lines[0].height() / 2;
    const QPoint from = StickerDesktop::OnStickerText(*sticker, 2, firstLine);
    const QPoint to = StickerDesktop::OnStickerText(*sticker, lines[0].width() / 2, firstLine);
    QVERIFY(MouseTo(from.x(), from.y()));
    Settle();
    QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
    QVERIFY(MouseTo(to.x(), to.y()));
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    StickerSelectionToolbar* toolbar = sticker->TextSelection().Toolbar();
    QTRY_VERIFY(toolbar->IsShown() && toolbar->isVisible());
    QPointer<QWidget> plate = toolbar->findChild<QWidget*>(u"SelectionToolbarPlate"_qs);
    QVERIFY(plate);
    QPointer<Ostrane::Windows::StickerToastWindow> toast =
        Ostrane::Windows::StickerToastWindow::ShowPendingAtTop(u"正在处理"_qs);
    QVERIFY(toast);
    QVERIFY(QTest::qWaitForWindowExposed(toast));

    // The bar's plate in the toolbar sheet's colours, the toast's surface in the palette's.
    for (const bool dark : {false, true, false}) {
        ThemeResolver::Instance().ApplyThemeMode(dark ? u"暗色"_qs : u"浅色"_qs);
        TAMRIX_WAIT_ROOT_COLOUR(plate.data(), QPoint(4, plate->height() / 2),
                                QColor::fromRgba(dark ? 0xFF292632 : 0xFFFFFFFF));
        TAMRIX_WAIT_ROOT_COLOUR(toast.data(), QPoint(6, toast->height() / 2),
                                QColor::fromRgba(dark ? 0xFF302C3B : 0xFFFFFFFF));
    }
    QVERIFY(plate && toast && toolbar->IsShown());
    toast->close();
}

QTEST_MAIN(tst_StickerSelectionToolbar)
#include "tst_StickerSelectionToolbar.moc"
