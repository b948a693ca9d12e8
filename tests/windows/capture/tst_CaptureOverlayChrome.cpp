// The overlay's tools, option bars, pills and remembered defaults
// (offscreen): which panels each tool shows, the events of the buttons and
// options, the hints, the scan animation on a fake clock, and the round
// trip of the tool defaults through settings.ini.

#include "controls/CapturePathEditor.h"
#include "controls/CaptureSelectionToolbar.h"
#include "controls/ContinuousBorder.h"
#include "controls/SelectionLayer.h"
#include "controls/Slider.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledCheckBox.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/ToolPopup.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "controls/annotations/BrushOpacityControl.h"
#include "controls/annotations/CounterOptionsControl.h"
#include "controls/annotations/ShapeFillControl.h"
#include "controls/annotations/SpotlightOptionsControl.h"
#include "controls/annotations/StrokeThicknessControl.h"
#include "controls/annotations/TextLayerView.h"
#include "controls/annotations/WatermarkOptionsControl.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "services/annotation/TextAnnotationController.h"
#include "themes/ThemeResolver.h"
#include "windows/capture/CaptureOverlayChrome.h"
#include "windows/capture/CaptureToolOptions.h"
#include "windows/capture/CaptureWindow.h"
#include "windows/capture/OverlayClock.h"
#include "windows/recording/RecordOptionsControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <cmath>
#include <limits>

using Ostrane::Controls::StyleClasses;
using Ostrane::Core::AppSettings;
using Ostrane::Services::CaptureOverlayEvents;
using Ostrane::Services::OverlayButton;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeScope;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::CaptureWindow;
using Ostrane::Windows::OverlayClock;
using Ostrane::Windows::RecordOptionsControl;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

class FakeClock final : public OverlayClock
{
public:
    std::unique_ptr<QObject> After(int ms, std::function<void()> fn) override
    {
        auto handle = std::make_unique<QObject>();
        m_pending.push_back({m_now + ms, std::move(fn), handle.get()});
        return handle;
    }
    qint64 NowMs() const override { return m_now; }

    void Advance(int ms)
    {
        const qint64 until = m_now + ms;
        while (true) {
            auto next = std::min_element(m_pending.begin(), m_pending.end(),
                                         [](const Entry& a, const Entry& b) { return a.Due < b.Due; });
            if (next == m_pending.end() || next->Due > until)
                break;
            const Entry entry = std::move(*next);
            m_pending.erase(next);
            m_now = entry.Due;
            if (entry.Handle)
                entry.Fn();
        }
        m_now = until;
    }

private:
    struct Entry
    {
        qint64 Due;
        std::function<void()> Fn;
        QPointer<QObject> Handle;
    };
    qint64 m_now = 1000;
    std::vector<Entry> m_pending;
};

QStringList ShownPanels(CaptureWindow& window)
{
    const auto& e = window.Chrome().Elements();
    QStringList shown;
    for (QWidget* panel :
         {e.BrushOptionsPanel, e.ArrowOptionsPanel, e.RectangleOptionsPanel, e.TextToolsPanel, e.MosaicOptionsPanel,
          e.SpotlightOptionsPanel, e.CounterOptionsPanel, e.WatermarkOptionsPanel, e.RecordOptionsPanel,
          e.SepAfterStyle, e.CommonThicknessPanel, e.EraserOptionsPanel, e.SepAfterSize, e.CommonColorPanel,
          e.SepBeforeClear, static_cast<QWidget*>(e.BtnClearCurrentTool)}) {
        if (!panel->isHidden())
            shown.append(panel->objectName());
    }
    return shown;
}

// A settled selection, so the action bar shows.
void Select(CaptureWindow& window)
{
    window.resize(1600, 900);
    window.SetSelectionRegion(QRectF(300, 200, 500, 300));
    window.UpdateOverlay(QRectF(300, 200, 500, 300), QRect(300, 200, 500, 300), true, true);
}

// The shortcuts file with these lines in place of the defaults.
bool WriteShortcuts(const QByteArray& lines)
{
    const QString path = Ostrane::Core::BuiltinShortcutsStore::ShortcutsPath();
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(lines) == lines.size();
}

} // namespace

class tst_CaptureOverlayChrome : public QObject
{
    Q_OBJECT

private slots:
    void init() { AppSettings::Current()->ShowCaptureHints = true; }

    void activeToolShowsItsPanels_data()
    {
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addColumn<QStringList>("panels");
        QTest::addColumn<QString>("clearTip");
        QTest::addColumn<QString>("activeButton");
        const QString common = u"SepAfterStyle,CommonThicknessPanel,SepAfterSize,CommonColorPanel,SepBeforeClear,"
                               "BtnClearCurrentTool"_qs;
        const auto list = [](const QString& text) { return text.split(u',', Qt::SkipEmptyParts); };
        // Tools without a clear button leave the tooltip of the last one.
        QTest::newRow("none") << std::optional<QString>() << QStringList() << u"清除所有画笔"_qs << QString();
        QTest::newRow("Brush") << std::optional<QString>(u"Brush"_qs) << list(u"BrushOptionsPanel,"_qs + common)
                               << u"清除所有画笔"_qs << u"BtnBrush"_qs;
        QTest::newRow("Arrow") << std::optional<QString>(u"Arrow"_qs) << list(u"ArrowOptionsPanel,"_qs + common)
                               << u"清除所有箭头"_qs << u"BtnArrow"_qs;
        QTest::newRow("Rectangle") << std::optional<QString>(u"Rectangle"_qs)
                                   << list(u"RectangleOptionsPanel,"_qs + common) << u"清除所有形状"_qs
                                   << u"BtnRectangle"_qs;
        QTest::newRow("Text")
            << std::optional<QString>(u"Text"_qs)
            << list(u"TextToolsPanel,SepAfterStyle,CommonColorPanel,SepBeforeClear,BtnClearCurrentTool"_qs)
            << u"清除所有文本"_qs << u"BtnText"_qs;
        QTest::newRow("Mosaic") << std::optional<QString>(u"Mosaic"_qs)
                                << list(u"MosaicOptionsPanel,SepBeforeClear,BtnClearCurrentTool"_qs)
                                << u"清除所有马赛克/模糊效果"_qs << u"BtnMosaic"_qs;
        QTest::newRow("Spotlight") << std::optional<QString>(u"Spotlight"_qs)
                                   << list(u"SpotlightOptionsPanel,SepAfterStyle,CommonColorPanel,SepBeforeClear,"
                                           "BtnClearCurrentTool"_qs)
                                   << u"清除所有聚光灯"_qs << u"BtnSpotlight"_qs;
        QTest::newRow("Counter") << std::optional<QString>(u"Counter"_qs)
                                 << list(u"CounterOptionsPanel,SepAfterStyle,CommonColorPanel,SepBeforeClear,"
                                         "BtnClearCurrentTool"_qs)
                                 << u"清除所有序号"_qs << u"BtnCounter"_qs;
        QTest::newRow("Eraser") << std::optional<QString>(u"Eraser"_qs) << list(u"EraserOptionsPanel"_qs)
                                << u"清除所有画笔"_qs << u"BtnEraser"_qs;
        QTest::newRow("Watermark") << std::optional<QString>(u"Watermark"_qs)
                                   << list(u"WatermarkOptionsPanel,SepAfterStyle,CommonColorPanel"_qs)
                                   << u"清除所有画笔"_qs << QString();
        QTest::newRow("Record") << std::optional<QString>(u"Record"_qs) << list(u"RecordOptionsPanel"_qs)
                                << u"清除所有画笔"_qs << QString();
    }
    void activeToolShowsItsPanels()
    {
        QFETCH(std::optional<QString>, key);
        QFETCH(QString, activeButton);
        CaptureWindow window;
        Select(window);
        int changed = 0;
        CaptureOverlayEvents events;
        events.ActiveToolChanged = [&] { ++changed; };
        window.SetEvents(events);
        // From another tool, so every panel of the last one must go.
        window.SetActiveTool(u"Brush"_qs);
        window.SetActiveTool(key);
        QCOMPARE(changed, 2);
        QCOMPARE(window.ActiveTool(), key);
        QTEST(ShownPanels(window), "panels");
        const auto& e = window.Chrome().Elements();
        QTEST(e.BtnClearCurrentTool->toolTip(), "clearTip");
        const bool hasOptions = window.HasToolOptions(key);
        QCOMPARE(e.ToolOptionsBar->isHidden(), !hasOptions);
        QCOMPARE(e.ToolOptionsArrow->isHidden(), !hasOptions);
        for (auto* button : {e.BtnBrush, e.BtnArrow, e.BtnRectangle, e.BtnText, e.BtnMosaic, e.BtnSpotlight,
                             e.BtnCounter, e.BtnEraser})
            QCOMPARE(StyleClasses::Has(button, u"active"_qs), button->objectName() == activeButton);
        QCOMPARE(StyleClasses::Has(e.BtnRecord, u"recOn"_qs), key == u"Record"_qs);
        QCOMPARE(window.Chrome().HintMode(), key ? 3 : 2);
    }

    // The loupe alone takes the workspace palette: its card border shows only inside it.
    void magnifierTakesTheWorkspacePalette_data()
    {
        QTest::addColumn<ThemeVariant>("variant");
        QTest::addColumn<QRgb>("inside");
        QTest::addColumn<QRgb>("outside");
        QTest::newRow("light") << ThemeVariant::Light << QRgb(0xFFE3DFED) << QRgb(0xFFE0E0E0);
        QTest::newRow("dark") << ThemeVariant::Dark << QRgb(0xFF403A4E) << QRgb(0x00FFFFFF);
    }
    void magnifierTakesTheWorkspacePalette()
    {
        QFETCH(ThemeVariant, variant);
        QFETCH(QRgb, inside);
        QFETCH(QRgb, outside);
        ThemeResolver::Instance().SetActualVariant(variant);
        CaptureWindow window;
        const auto& e = window.Chrome().Elements();
        QCOMPARE(ThemeResolver::IncludedBy(e.MagnifierHost), QList<ThemeScope>{ThemeScope::Workspace});
        QCOMPARE(e.MagnifierHost->Background().color(), QColor::fromRgba(inside));
        QCOMPARE(ThemeResolver::Instance().BrushColorOr(&window, u"OztCardBorderBrush"_qs, Qt::red),
                 QColor::fromRgba(outside));
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    }

    // The action bar's icons take the bar's own text colour as it is built,
    // the same a switch gives them.
    void actionBarIconsTakeTheBarsColourAsBuilt_data()
    {
        QTest::addColumn<ThemeVariant>("variant");
        QTest::newRow("light") << ThemeVariant::Light;
        QTest::newRow("dark") << ThemeVariant::Dark;
    }
    void actionBarIconsTakeTheBarsColourAsBuilt()
    {
        QFETCH(ThemeVariant, variant);
        const auto guard = qScopeGuard([] { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); });
        const QColor text =
            *ThemeResolver::Instance().ResolveColor(u"OztWorkspaceTextColor"_qs, variant, ThemeScope::Toolbar);
        const ThemeVariant other = variant == ThemeVariant::Light ? ThemeVariant::Dark : ThemeVariant::Light;
        ThemeResolver::Instance().SetActualVariant(variant);
        CaptureWindow window;
        Select(window);
        auto* icon = window.Chrome().Elements().IconOcr;
        QCOMPARE(icon->Stroke().color(), text);
        ThemeResolver::Instance().SetActualVariant(other);
        ThemeResolver::Instance().SetActualVariant(variant);
        QCOMPARE(icon->Stroke().color(), text);
    }

    void optionBarFollowsItsButton()
    {
        CaptureWindow window;
        Select(window);
        window.SetActiveTool(u"Arrow"_qs);
        const auto& e = window.Chrome().Elements();
        QVERIFY(!e.ToolOptionsBar->isHidden());
        // Below the selection, its arrow pointing up at the arrow button.
        QCOMPARE(e.ActionBar->y(), 510);
        QCOMPARE(e.ToolOptionsBar->y(), 510 + e.ActionBar->height() + 6);
        const int buttonCentre = e.BtnArrow->mapTo(&window, QPoint(e.BtnArrow->width() / 2, 0)).x();
        QVERIFY(std::abs(e.ToolOptionsArrow->x() + 7 - buttonCentre) <= 1);
        // The info pill stays clear of the bars.
        QVERIFY(!e.InfoPill->geometry().intersects(e.ActionBar->geometry()));
        const double outer = Ostrane::Controls::SelectionLayer::GetSelectionOuterOffset(
            window.SelectionLayerElement()->SelectionBorderThickness());
        QCOMPARE(e.InfoPill->geometry().right() + 1, qRound(800 + outer));
    }

    void quickSaveRaisesTwoEventsAndShortcutsNeedAUsableButton()
    {
        CaptureWindow window;
        Select(window);
        QStringList raised;
        CaptureOverlayEvents events;
        events.QuickSaveRequested = [&] { raised.append(u"QuickSave"_qs); };
        events.SaveRequested = [&] { raised.append(u"Save"_qs); };
        events.RecordRequested = [&] { raised.append(u"Record"_qs); };
        events.OcrRequested = [&] { raised.append(u"Ocr"_qs); };
        events.LongScrollRequested = [&](const Ostrane::Services::LongScrollRequestedEventArgs& args) {
            raised.append(args.Axis == Ostrane::Services::ScrollAxis::Vertical ? u"LongScroll"_qs : u"?"_qs);
        };
        window.SetEvents(events);
        const auto& e = window.Chrome().Elements();
        e.BtnQuickSave->click();
        QCOMPARE(raised, (QStringList{u"QuickSave"_qs, u"Save"_qs}));
        raised.clear();

        QVERIFY(window.FireIfUsable(OverlayButton::Record));
        e.BtnRecord->setEnabled(false);
        QVERIFY(!window.FireIfUsable(OverlayButton::Record));
        AppSettings::Current()->ToolbarLayout = u"brush,confirm"_qs;
        window.ApplyToolbarLayout();
        QVERIFY(!window.FireIfUsable(OverlayButton::Ocr));
        QVERIFY(!window.RequestLongScroll());
        AppSettings::Current()->ToolbarLayout = u"[longscroll+ocr],confirm"_qs;
        window.ApplyToolbarLayout();
        // A member folded in its group still answers its shortcut.
        QVERIFY(window.FireIfUsable(OverlayButton::Ocr));
        QVERIFY(window.RequestLongScroll());
        QCOMPARE(raised, (QStringList{u"Record"_qs, u"Ocr"_qs, u"LongScroll"_qs}));
        AppSettings::Current()->ToolbarLayout.clear();
    }

    void recordToolShowsTheOptionsStrip()
    {
        const auto settings = AppSettings::Current();
        settings->RecQuality = u"HighFps"_qs;
        settings->RecCountdownSec = 5;
        CaptureWindow window;
        Select(window);
        int starts = 0;
        CaptureOverlayEvents events;
        events.RecordStartRequested = [&] { ++starts; };
        window.SetEvents(events);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto& e = window.Chrome().Elements();
        QVERIFY(!window.TryStartRecordByKeyboard());
        QCOMPARE(window.Chrome().Options().ExistingRecordOptions(), nullptr);

        window.SetActiveTool(u"Record"_qs);
        RecordOptionsControl* strip = window.Chrome().Options().ExistingRecordOptions();
        QVERIFY(strip != nullptr);
        QCOMPARE(strip->parentWidget(), e.RecordOptionsHost);
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->CurrentPresetId(), u"HighFps"_qs);
        QCOMPARE(strip->CurrentCountdown(), 5);
        QVERIFY(window.TryStartRecordByKeyboard());
        QCOMPARE(starts, 1);
        QCOMPARE(strip->LastBuiltOptions()->PresetId, u"HighFps"_qs);
        QTest::mouseClick(strip->findChild<QWidget*>(u"BtnStart"_qs), Qt::LeftButton);
        QCOMPARE(starts, 2);

        // Another tool closes the strip's popups; the defaults are applied once.
        QTest::mouseClick(strip->findChild<QWidget*>(u"BtnAudio"_qs), Qt::LeftButton);
        QVERIFY(strip->AudioPopup()->IsOpen());
        window.SetActiveTool(u"Brush"_qs);
        QVERIFY(!strip->AudioPopup()->IsOpen());
        QVERIFY(!window.TryStartRecordByKeyboard());
        QCOMPARE(starts, 2);
        settings->RecQuality = u"Saver"_qs;
        window.SetActiveTool(u"Record"_qs);
        QCOMPARE(window.Chrome().Options().ExistingRecordOptions(), strip);
        QCOMPARE(strip->CurrentPresetId(), u"HighFps"_qs);
        settings->RecQuality = u"Standard"_qs;
        settings->RecCountdownSec = 3;
    }

    void buildRecordOptionsAppliesTheDefaultsFirst()
    {
        AppSettings::Current()->RecQuality = u"Native"_qs;
        CaptureWindow window;
        QVERIFY(!window.Chrome().Options().RecordOptionsInitialized());
        QCOMPARE(window.BuildRecordOptions().PresetId, u"Native"_qs);
        QVERIFY(window.Chrome().Options().RecordOptionsInitialized());
        AppSettings::Current()->RecQuality = u"Standard"_qs;
        QCOMPARE(window.BuildRecordOptions().PresetId, u"Native"_qs);
    }

    void recordKeysAndWatermarkToggle()
    {
        CaptureWindow window;
        Select(window);
        QVERIFY(!window.TryCancelRecordByKeyboard());
        window.SetActiveTool(u"Record"_qs);
        QVERIFY(window.TryCancelRecordByKeyboard());
        QCOMPARE(window.ActiveTool(), std::nullopt);

        const auto& e = window.Chrome().Elements();
        int requests = 0;
        CaptureOverlayEvents events;
        events.WatermarkRequested = [&] { ++requests; };
        window.SetEvents(events);
        QVERIFY(window.RequestWatermark());
        QVERIFY(StyleClasses::Has(e.BtnWatermark, u"active"_qs));
        // On and another tool active: stays on.
        window.SetActiveTool(u"Brush"_qs);
        QVERIFY(window.RequestWatermark());
        QVERIFY(window.Chrome().IsWatermarkOn());
        window.SetActiveTool(u"Watermark"_qs);
        QVERIFY(window.RequestWatermark());
        QVERIFY(!window.Chrome().IsWatermarkOn());
        QVERIFY(!StyleClasses::Has(e.BtnWatermark, u"active"_qs));
        QCOMPARE(requests, 3);
    }

    void syncRaisesNothingAndRaisesOnceOnAChange()
    {
        CaptureWindow window;
        int spotlight = 0;
        CaptureOverlayEvents events;
        events.SpotlightSettingsChanged = [&] { ++spotlight; };
        window.SetEvents(events);
        window.SetSpotlightDarknessPercent(55, true);
        QCOMPARE(spotlight, 0);
        window.SetSpotlightDarknessPercent(56, true);
        QCOMPARE(spotlight, 1);
        window.SetSpotlightDarknessPercent(70, false);
        QCOMPARE(spotlight, 1);
        QCOMPARE(window.SelectedSpotlightDarkness(), 0.7f);
    }

    void thicknessPreviewDot_data()
    {
        QTest::addColumn<double>("thickness");
        QTest::addColumn<int>("dot");
        QTest::newRow("30 draws 18") << 30.0 << 18;
        QTest::newRow("1 draws 2") << 1.0 << 2;
        QTest::newRow("7 draws 7") << 7.0 << 7;
    }
    void thicknessPreviewDot()
    {
        QFETCH(double, thickness);
        CaptureWindow window;
        const auto& e = window.Chrome().Elements();
        e.StrokeThicknessOptions->SizeSlider()->SetValue(thickness);
        QTEST(e.StrokeThicknessOptions->SizePreview()->width(), "dot");
    }

    void hintPillFollowsTheModeAndTheSetting()
    {
        CaptureWindow window;
        window.resize(1600, 900);
        window.show();
        const auto& e = window.Chrome().Elements();
        window.UpdateOverlay(QRectF(), QRect(), false, true);
        QCOMPARE(window.Chrome().HintMode(), 0);
        QVERIFY(!e.ShortcutHintPill->isHidden());
        QCOMPARE(e.ShortcutHintPill->x(), 16);
        QCOMPARE(e.ShortcutHintPill->geometry().bottom() + 1, window.height() - 16);
        window.BeginSelectionTransform(false);
        QCOMPARE(window.Chrome().HintMode(), 1);
        QCOMPARE(window.Chrome().HintRows().constFirst().Key, u"松开左键"_qs);
        // While selecting, a tool does not change the mode.
        window.SetActiveTool(u"Brush"_qs);
        QCOMPARE(window.Chrome().HintMode(), 1);
        Select(window);
        QCOMPARE(window.Chrome().HintMode(), 3);

        AppSettings::Current()->ShowCaptureHints = false;
        window.Chrome().EvaluateShortcutHintVisibility();
        QVERIFY(e.ShortcutHintPill->isHidden());
    }

    void emptyUndoBindingLeavesTheLabelAlone()
    {
        QVERIFY(WriteShortcuts("shortcut\tcapture.undo\t0\t0\r\n"));
        CaptureWindow window;
        const auto& e = window.Chrome().Elements();
        QFile::remove(Ostrane::Core::BuiltinShortcutsStore::ShortcutsPath());
        QCOMPARE(e.BtnUndo->toolTip(), u"撤销"_qs);
        QCOMPARE(e.BtnBrush->toolTip(), u"画笔 (Shift+B)"_qs);
        QCOMPARE(e.BtnConfirm->toolTip(), u"完成/保存 (Enter)"_qs);
        QCOMPARE(e.MagnifierHintText->text(), u"C复制。Shift切换格式。"_qs);
    }

    void hintPillKeepsItsBlocksUntilABindingChanges()
    {
        CaptureWindow window;
        const auto& e = window.Chrome().Elements();
        const auto blockAt = [&e](int index) {
            QLayoutItem* item = e.ShortcutHintGrid->layout()->itemAt(index);
            return QPointer<Ostrane::Controls::TextBlock>(
                item ? qobject_cast<Ostrane::Controls::TextBlock*>(item->widget()) : nullptr);
        };
        // The colour picker's key is the third row's key.
        const QPointer<Ostrane::Controls::TextBlock> picker = blockAt(4);
        QVERIFY(picker);
        QCOMPARE(picker->text(), u"C"_qs);
        const int count = e.ShortcutHintGrid->layout()->count();

        // A prepared overlay taken for a capture, shortcuts unchanged.
        window.RefreshPreparedCaptureSettings();
        QCOMPARE(e.ShortcutHintGrid->layout()->count(), count);
        QCOMPARE(blockAt(4), picker);

        QVERIFY(WriteShortcuts("shortcut\tcapture.colorpicker\t0\t67\r\n"));
        window.RefreshPreparedCaptureSettings();
        QFile::remove(Ostrane::Core::BuiltinShortcutsStore::ShortcutsPath());
        QCOMPARE(e.ShortcutHintGrid->layout()->count(), count);
        QVERIFY(blockAt(4) != picker);
        QCOMPARE(blockAt(4)->text(), u"X"_qs);
        QCOMPARE(window.Chrome().HintRows().at(2).Key, u"X"_qs);
    }

    void scanSweepsAndFadesOnTheClock()
    {
        auto clock = std::make_shared<FakeClock>();
        CaptureWindow window(clock);
        Select(window);
        auto& options = window.Chrome().Options();
        const auto& e = window.Chrome().Elements();
        options.SetAutoMosaicBusy(true);
        QVERIFY(!e.BtnMosaicAuto->isEnabled());
        QCOMPARE(e.TxtMosaicAuto->text(), u"识别中"_qs);
        QVERIFY(!e.AutoMosaicScanOverlay->isHidden());
        QCOMPARE(options.ScanTranslation(), -300.0);
        clock->Advance(400);
        // (1 - t)^3 of the way at t = 0.5 (the tick closest to 400 ms).
        QVERIFY(std::abs(options.ScanTranslation() + 300 * std::pow(1 - 400.0 / 800, 3)) < 300 * 0.1);
        clock->Advance(400);
        QCOMPARE(options.ScanTranslation(), 0.0);
        options.SetAutoMosaicBusy(false);
        QCOMPARE(e.TxtMosaicAuto->text(), u"自动"_qs);
        QVERIFY(!e.AutoMosaicScanOverlay->isHidden());
        clock->Advance(100);
        QVERIFY(!e.AutoMosaicScanOverlay->isHidden());
        clock->Advance(120);
        QVERIFY(e.AutoMosaicScanOverlay->isHidden());
        // Idle while nothing runs: nothing happens.
        options.SetAutoMosaicBusy(false);
        QVERIFY(e.AutoMosaicScanOverlay->isHidden());
    }

    void defaultsRoundTripThroughSettingsIni()
    {
        {
            const auto settings = AppSettings::Current();
            settings->AnnotationColor = static_cast<int>(0xFF00AA00);
            settings->StrokeThickness = 9;
            settings->BrushLineStyle = u"DashLarge"_qs;
            settings->BrushOpacity = 60;
            settings->BrushHardness = 40;
            settings->BrushTaperMode = u"Pressure"_qs;
            settings->BrushTaperStrength = 70;
            settings->ArrowStyle = u"notch"_qs;
            settings->ShapeKind = u"1"_qs;
            settings->BlurMode = u"Mosaic"_qs;
            settings->BlurUiLevel = 99;
            settings->SpotlightDarkness = 20;
            settings->ShapeCornerRadius = 500;
            settings->ShapeFill = false;
            settings->ShapeFillOpacity = 42;
            settings->LastAnnotationTool = u"Arrow"_qs;
            QVERIFY(settings->Save());
        }
        const auto loaded = AppSettings::Load();
        CaptureWindow window;
        window.ApplyAnnotationDefaults(*loaded);
        QCOMPARE(window.AnnotationColor(), QRgb(0xFF00AA00));
        QCOMPARE(window.SelectedStrokeThickness(), 9.0f);
        QCOMPARE(window.SelectedBlurUiLevel(), 30);
        QCOMPARE(window.SelectedShapeCornerRadius(), 200.0f);
        QCOMPARE(window.SelectedBlurMode(), Ostrane::Core::Capture::Annotations::BlurMode::Mosaic);

        window.SetActiveTool(u"Eraser"_qs);
        window.CaptureAnnotationDefaults(*loaded);
        QVERIFY(loaded->Save());
        const auto saved = AppSettings::Load();
        QCOMPARE(saved->AnnotationColor, static_cast<int>(0xFF00AA00));
        QCOMPARE(saved->StrokeThickness, 9.0);
        QCOMPARE(saved->BrushLineStyle, u"DashLarge"_qs);
        QCOMPARE(saved->BrushOpacity, 60.0);
        QCOMPARE(saved->BrushHardness, 100.0);
        QCOMPARE(saved->BrushTaperMode, u"Velocity"_qs);
        QCOMPARE(saved->BrushTaperStrength, 70.0);
        QCOMPARE(saved->ArrowStyle, u"Notch"_qs);
        QCOMPARE(saved->ShapeKind, u"Ellipse"_qs);
        QCOMPARE(saved->BlurUiLevel, 30);
        QCOMPARE(saved->ShapeCornerRadius, 200.0);
        QCOMPARE(saved->ShapeFill, false);
        QCOMPARE(saved->ShapeFillOpacity, 42.0);
        QCOMPARE(saved->LastAnnotationTool, u"Arrow"_qs);

        window.SetActiveTool(u"Counter"_qs);
        window.CaptureAnnotationDefaults(*saved);
        QCOMPARE(saved->LastAnnotationTool, u"Counter"_qs);
    }

    void unsoundValuesLeaveTheControls_data()
    {
        QTest::addColumn<QString>("arrowStyle");
        QTest::addColumn<double>("thickness");
        QTest::newRow("a number that names no member, NaN") << u"42"_qs << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("an unknown name, infinity") << u"Zigzag"_qs << std::numeric_limits<double>::infinity();
        QTest::newRow("empty, minus infinity") << QString() << -std::numeric_limits<double>::infinity();
    }
    void unsoundValuesLeaveTheControls()
    {
        QFETCH(QString, arrowStyle);
        QFETCH(double, thickness);
        CaptureWindow window;
        AppSettings good;
        good.ArrowStyle = u"Dot"_qs;
        good.StrokeThickness = 12;
        window.ApplyAnnotationDefaults(good);
        AppSettings bad = good;
        bad.ArrowStyle = arrowStyle;
        bad.StrokeThickness = thickness;
        window.ApplyAnnotationDefaults(bad);
        QCOMPARE(window.SelectedStrokeThickness(), 12.0f);
        AppSettings written;
        window.CaptureAnnotationDefaults(written);
        QCOMPARE(written.ArrowStyle, u"Dot"_qs);
        QCOMPARE(written.StrokeThickness, 12.0);
    }

    void optionsNotCreatedKeepTheirKeys()
    {
        CaptureWindow window;
        AppSettings settings;
        settings.CounterRadius = 23;
        settings.WatermarkText = u"mine"_qs;
        settings.TextFontSize = 31;
        window.CaptureAnnotationDefaults(settings);
        QCOMPARE(settings.CounterRadius, 23);
        QCOMPARE(settings.WatermarkText, u"mine"_qs);
        QCOMPARE(settings.TextFontSize, 31.0);
    }

    void textHostValidRect()
    {
        CaptureWindow window;
        window.resize(1600, 900);
        window.UpdateOverlay(QRectF(10, 10, 1, 200), QRect(10, 10, 1, 200), true, true);
        QCOMPARE(window.GetTextValidRect(),
                 QRectF(0, 0, window.OverlayCanvasElement()->width(), window.OverlayCanvasElement()->height()));
        window.UpdateOverlay(QRectF(10, 10, 300, 200), QRect(10, 10, 300, 200), true, true);
        QCOMPARE(window.GetTextValidRect(), QRectF(10, 10, 300, 200));
        QCOMPARE(window.ErasureToTextCanvasRect({10, 20, 30, 40}), QRectF(10, 20, 30, 40));

        int snapshots = 0;
        CaptureOverlayEvents events;
        events.TextSnapshotRequested = [&] { ++snapshots; };
        window.SetEvents(events);
        window.RequestTextSnapshot();
        QCOMPARE(snapshots, 1);
    }

    void textPopupsAreCanvasChildrenAndCloseWhenTheTextToolGoes()
    {
        CaptureWindow window;
        Select(window);
        window.InitTextToolControls();
        const auto& e = window.Chrome().Elements();
        window.SetActiveTool(u"Text"_qs);
        e.BtnTextStroke->click();
        QVERIFY(!e.TextStrokePopup->isHidden());
        QCOMPARE(e.TextStrokePopup->parentWidget(), window.OverlayCanvasElement());
        QVERIFY(!e.TextStrokePopup->isWindow());
        // Left edges aligned with its button, below it unless that leaves the canvas.
        QWidget* canvas = window.OverlayCanvasElement();
        const QPoint button = e.BtnTextStroke->mapTo(canvas, QPoint(0, e.BtnTextStroke->height()));
        QCOMPARE(e.TextStrokePopup->x(), button.x());
        const int below = button.y() + 4;
        const int lowest = canvas->height() - e.TextStrokePopup->height() - 12;
        QCOMPARE(e.TextStrokePopup->y(), std::max(12, std::min(below, lowest)));
        e.BtnTextBackground->click();
        QVERIFY(!e.TextBackgroundPopup->isHidden());
        QVERIFY(e.TextStrokePopup->isHidden());
        window.SetActiveTool(u"Brush"_qs);
        QVERIFY(e.TextBackgroundPopup->isHidden());
    }

    void brushMenusCloseOnAPressElsewhere()
    {
        CaptureWindow window;
        Select(window);
        window.show();
        window.SetActiveTool(u"Brush"_qs);
        const auto& e = window.Chrome().Elements();
        e.BtnBrushAdvanced->click();
        QVERIFY(!e.BrushAdvancedMenu->isHidden());
        QCOMPARE(e.BrushAdvancedMenu->parentWidget(), window.OverlayCanvasElement());
        // The other menu's button switches menus.
        e.BtnBrushLineStyle->click();
        QVERIFY(e.BrushAdvancedMenu->isHidden());
        QVERIFY(!e.BrushLineStyleMenu->isHidden());
        // A press inside the menu keeps it, one on the toolbar closes it.
        QTest::mousePress(e.BtnBrushSolidItem, Qt::LeftButton);
        QVERIFY(!e.BrushLineStyleMenu->isHidden());
        QTest::mouseRelease(e.BtnBrushSolidItem, Qt::LeftButton);
        QVERIFY(e.BrushLineStyleMenu->isHidden());
        e.BtnBrushLineStyle->click();
        QVERIFY(!e.BrushLineStyleMenu->isHidden());
        QTest::mousePress(e.BtnArrow, Qt::LeftButton);
        QVERIFY(e.BrushLineStyleMenu->isHidden());
        QTest::mouseRelease(e.BtnArrow, Qt::LeftButton);
        window.hide();
    }

    void selectionModeBarStandsAtTheTopOfTheMonitor()
    {
        CaptureWindow window;
        QVERIFY(!window.PathEditModel());
        window.InitializeSelectionModes(true);
        QVERIFY(window.PathEditModel());
        window.show();
        const auto& e = window.Chrome().Elements();
        QVERIFY(e.SelectionModeBar->isVisible());
        const QRect monitor = window.ModeBarMonitorRect().value();
        QCOMPARE(e.SelectionModeBar->y(), monitor.y() + 20);
        QVERIFY(std::abs(e.SelectionModeBar->geometry().center().x() - monitor.center().x()) <= 1);
        // The path editor is the canvas's last child, as large as the window.
        QCOMPARE(window.PathEditor()->size(), window.OverlayCanvasElement()->size());

        int fullScreen = 0;
        CaptureOverlayEvents events;
        events.FullScreenRequested = [&] { ++fullScreen; };
        window.SetEvents(events);
        emit e.SelectionModeBar->FullScreenRequested();
        QCOMPARE(fullScreen, 1);
        // A path mode shows its own hint rows.
        e.SelectionModeBar->SelectMode(Ostrane::Core::Capture::CaptureSelectionMode::Freehand);
        QCOMPARE(window.Chrome().HintRows().constFirst().Key, u"按住左键拖动"_qs);
        window.hide();
    }

    void captureEffectsClampAndDrawFourTimesTheRadius()
    {
        CaptureWindow window;
        int changed = 0;
        CaptureOverlayEvents events;
        events.CaptureEffectChanged = [&] { ++changed; };
        window.SetEvents(events);
        window.SyncCaptureEffectState({80, true, 30, 0xFF112233});
        QCOMPARE(changed, 0);
        const auto& e = window.Chrome().Elements();
        QCOMPARE(e.TxtCaptureRadius->text(), u"50"_qs);
        QCOMPARE(e.TxtCaptureStroke->text(), u"20"_qs);
        QCOMPARE(window.SelectionLayerElement()->EffectRadiusPx(), 200);
        window.SyncCaptureEffectState({-3, false, 0, 0xFF112233});
        QCOMPARE(e.TxtCaptureRadius->text(), u"0"_qs);
        window.Chrome().SetCaptureRadiusParam(5);
        window.Chrome().SetCaptureRadiusParam(5);
        QCOMPARE(changed, 1);
        e.ChkCaptureShadow->click();
        QCOMPARE(changed, 2);
    }
};

QTEST_MAIN(tst_CaptureOverlayChrome)
#include "tst_CaptureOverlayChrome.moc"
