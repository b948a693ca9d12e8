#include "base/logging/AppLogger.h"
#include "controls/AnchoredPopup.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledCheckBox.h"
#include "controls/TextBlock.h"
#include "controls/ToolPopup.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "controls/annotations/AnnotationToolbar.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "windows/colorpicker/ColorPickerWindow.h"
#include "windows/recording/RecordControlBarWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;
using Ostrane::Controls::AnnotationToolButton;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledButton;
using Ostrane::Controls::StyledCheckBox;
using Ostrane::Controls::TextBlock;
using Ostrane::Core::AppLogger;
using Ostrane::Core::AppSettings;
using Ostrane::Core::BuiltinShortcutsStore;
using Ostrane::Platform::MonitorAndWorkArea;
using Ostrane::Windows::ColorPickerWindow;
using Ostrane::Windows::RecordControlBarPlacement;
using Ostrane::Windows::RecordControlBarWindow;

namespace {

const QRect Screen(0, 0, 1280, 800);

template<typename T = QWidget> T* Named(const QWidget& root, const char* name)
{
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr)
        qWarning() << "no" << name;
    return found;
}

StyledButton* Button(const QWidget& bar, const char* name)
{
    return Named<StyledButton>(bar, name);
}

AnnotationToolButton* Tool(const RecordControlBarWindow& bar, const QString& key)
{
    for (AnnotationToolButton* button : bar.ToolButtons()) {
        if (button->ToolKey() == key)
            return button;
    }
    return nullptr;
}

// A placement whose one monitor is the test screen, its work area given.
RecordControlBarPlacement OnScreen(std::optional<QRect> work)
{
    return RecordControlBarPlacement({}, [work](const QRect&) {
        return work ? MonitorAndWorkArea{Screen, *work} : MonitorAndWorkArea{};
    });
}

QString RecordHint(const QString& text, const QString& id)
{
    const auto binding = BuiltinShortcutsStore::LoadGroupMap(QStringLiteral("record")).value(id);
    return text + QStringLiteral(" (") + BuiltinShortcutsStore::Format(binding) + u')';
}

int LoggedCount(const QString& text)
{
    int count = 0;
    for (const auto& entry : AppLogger::GetSnapshot())
        count += entry.Level == u"INFO" && entry.Message == text ? 1 : 0;
    return count;
}

// What each widget of a popup's content shows: its font and colours.
QStringList LookOf(const QWidget& content)
{
    QStringList look;
    for (const QWidget* widget : content.findChildren<QWidget*>()) {
        look.append(QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName() + u' ' +
                    widget->font().toString() + u' ' +
                    widget->palette().color(QPalette::WindowText).name(QColor::HexArgb) + u' ' +
                    widget->palette().color(QPalette::ButtonText).name(QColor::HexArgb));
    }
    return look;
}

ColorPickerWindow* OpenPicker()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* picker = qobject_cast<ColorPickerWindow*>(widget); picker && picker->isVisible())
            return picker;
    }
    return nullptr;
}

} // namespace

class tst_RecordControlBarWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void treeAndTexts();
    void toolTips_data();
    void toolTips();
    void runButtonsHintTheirRecordShortcuts();
    void runButtonWithoutBindingShowsItsTextAlone();
    void formatElapsed_data();
    void formatElapsed();
    void longerClockTextPlacesTheBarAgain();
    void openingAndClosingTheOptionsPlacesTheBarAgain();
    void waitingDisablesTheRunButtonsAndGivesTheirTipsBack();
    void finishingFreezesTheBar();
    void pauseButtonsFollowThePauseStateAndTheLayout_data();
    void pauseButtonsFollowThePauseStateAndTheLayout();
    void fxInitialRaisesWithoutRememberingAndAClickDoesBoth();
    void fxChoicesBeforeThePopupIsBuiltRaiseInTurnAndStartItsBoxes();
    void rowClicksAskForToolsUndoRestartAndFinish();
    void annotationToolMarksItsButtonAndPlacesItsOptions_data();
    void annotationToolMarksItsButtonAndPlacesItsOptions();
    void clearCurrentFromTheOptionsAsksToClear();
    void optionPopupsPolishedAsTheyOpenLookAsPolishedBefore();
    void customColourGoesThroughThePicker();
    void squeezedRegionDocksTheBar();
    void withoutMonitorTheAnnotationToolsAreDisabled();
};

void tst_RecordControlBarWindow::init()
{
    const auto settings = AppSettings::Current();
    settings->RecordControlToolbarLayout.clear();
    settings->RecLastVisKeycap.reset();
    settings->RecLastVisRipple.reset();
    QVERIFY(settings->Save());
    BuiltinShortcutsStore::Save(BuiltinShortcutsStore::Load());
}

void tst_RecordControlBarWindow::treeAndTexts()
{
    RecordControlBarWindow bar;
    QCOMPARE(bar.windowTitle(), QStringLiteral("Tamrix 录屏控制条"));
    QVERIFY(bar.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(bar.windowFlags().testFlag(Qt::Tool));
    QVERIFY(bar.testAttribute(Qt::WA_ShowWithoutActivating));
    for (const char* name : {"BarPlate", "NormalRow", "BarDot", "TxtBarTime", "BtnFx", "OptionsHost", "AnnoOptions",
                             "OptionsArrow", "BtnAnnoUndo", "BtnPause", "BtnResume", "BtnRestart", "BtnComplete"})
        QVERIFY2(Named(bar, name) != nullptr, name);

    auto* clock = Named<TextBlock>(bar, "TxtBarTime");
    QCOMPARE(clock->text(), QStringLiteral("00:00"));
    QVERIFY(clock->minimumWidth() > 0);
    QCOMPARE(clock->minimumWidth(), clock->sizeHint().width());
    QCOMPARE(Button(bar, "BtnFx")->toolTip(), QStringLiteral("键鼠操作"));
    QCOMPARE(Button(bar, "BtnComplete")->findChild<TextBlock*>()->text(), QStringLiteral("结束录制"));
    QVERIFY(StyleClasses::Has(Button(bar, "BtnComplete"), QStringLiteral("primary")));
    QCOMPARE(bar.FxPopup()->Child()->findChild<StyledCheckBox*>(u"ChkKeycap"_qs)->text(),
             QStringLiteral("记录键盘操作"));
    QCOMPARE(bar.FxPopup()->Child()->findChild<StyledCheckBox*>(u"ChkRipple"_qs)->text(),
             QStringLiteral("记录鼠标操作"));
    QVERIFY(Named(bar, "BtnPause")->isVisibleTo(&bar));
    QVERIFY(!Named(bar, "BtnResume")->isVisibleTo(&bar));
    QVERIFY(!Named(bar, "OptionsHost")->isVisibleTo(&bar));
    QVERIFY(!Named(bar, "BtnAnnoUndo")->isEnabled());
    QVERIFY(bar.AnnotationOptions()->IsEmbedded());
    QVERIFY(bar.BlinkTimer()->isActive());
    // No compositor here: the window has no alpha, and its plate paints
    // straight, without the shadow only a compositor would show.
    QVERIFY(!bar.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(Named(bar, "BarPlate")->graphicsEffect(), nullptr);

    QStringList keys;
    for (AnnotationToolButton* button : bar.ToolButtons())
        keys.append(button->ToolKey());
    QCOMPARE(keys, QStringList({u"brush"_qs, u"arrow"_qs, u"text"_qs, u"rectangle"_qs, u"counter"_qs, u"spotlight"_qs,
                                u"eraser"_qs, u"clearall"_qs, u"undo"_qs}));
}

void tst_RecordControlBarWindow::toolTips_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("tip");
    QTest::newRow("brush") << u"brush"_qs << u"画笔"_qs;
    QTest::newRow("arrow") << u"arrow"_qs << u"箭头"_qs;
    QTest::newRow("text") << u"text"_qs << u"文本（双击已有文字可改字）"_qs;
    QTest::newRow("rectangle") << u"rectangle"_qs << u"矩形 / 椭圆（Shift 锁 1:1）"_qs;
    QTest::newRow("counter") << u"counter"_qs << u"序号"_qs;
    QTest::newRow("spotlight") << u"spotlight"_qs << u"聚光灯"_qs;
    QTest::newRow("eraser") << u"eraser"_qs << u"橡皮擦：局部擦除标注"_qs;
    QTest::newRow("clearall") << u"clearall"_qs << u"清除全部标注"_qs;
    QTest::newRow("undo") << u"undo"_qs << u"撤销上一笔"_qs;
}

void tst_RecordControlBarWindow::toolTips()
{
    QFETCH(QString, key);
    QFETCH(QString, tip);
    RecordControlBarWindow bar;
    QVERIFY(Tool(bar, key));
    QCOMPARE(Tool(bar, key)->toolTip(), tip);
}

void tst_RecordControlBarWindow::runButtonsHintTheirRecordShortcuts()
{
    RecordControlBarWindow bar;
    QCOMPARE(Button(bar, "BtnPause")->toolTip(), RecordHint(u"暂停"_qs, u"record.pause"_qs));
    QCOMPARE(Button(bar, "BtnResume")->toolTip(), RecordHint(u"继续"_qs, u"record.pause"_qs));
    QCOMPARE(Button(bar, "BtnRestart")->toolTip(), RecordHint(u"重新录制（已录内容作废）"_qs, u"record.restart"_qs));
    QCOMPARE(Button(bar, "BtnComplete")->toolTip(), RecordHint(u"结束录制并预览"_qs, u"record.stop"_qs));
    // The defaults are real keys.
    QVERIFY(Button(bar, "BtnPause")->toolTip().size() > u"暂停 ()"_qs.size());
}

void tst_RecordControlBarWindow::runButtonWithoutBindingShowsItsTextAlone()
{
    QList<BuiltinShortcutsStore::BuiltinShortcut> shortcuts = BuiltinShortcutsStore::Load();
    for (auto& shortcut : shortcuts) {
        if (shortcut.Id == u"record.pause" || shortcut.Id == u"record.stop") {
            shortcut.Key = 0;
            shortcut.Modifiers = 0;
        }
    }
    BuiltinShortcutsStore::Save(shortcuts);
    RecordControlBarWindow bar;
    QCOMPARE(Button(bar, "BtnPause")->toolTip(), u"暂停"_qs);
    QCOMPARE(Button(bar, "BtnResume")->toolTip(), u"继续"_qs);
    QCOMPARE(Button(bar, "BtnComplete")->toolTip(), u"结束录制并预览"_qs);
    QCOMPARE(Button(bar, "BtnRestart")->toolTip(), RecordHint(u"重新录制（已录内容作废）"_qs, u"record.restart"_qs));
}

void tst_RecordControlBarWindow::formatElapsed_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << u"00:00"_qs;
    QTest::newRow("a second less a bit") << qint64(999) << u"00:00"_qs;
    QTest::newRow("59:59") << qint64((59 * 60 + 59) * 1000) << u"59:59"_qs;
    QTest::newRow("one hour") << qint64(3600 * 1000) << u"1:00:00"_qs;
    QTest::newRow("10 h 5 min") << qint64((10 * 3600 + 5 * 60) * 1000) << u"10:05:00"_qs;
    QTest::newRow("100 h") << qint64(100LL * 3600 * 1000 + 7000) << u"100:00:07"_qs;
}

void tst_RecordControlBarWindow::formatElapsed()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(RecordControlBarWindow::FormatElapsed(std::chrono::milliseconds(ms)), text);
    RecordControlBarWindow bar;
    bar.SetElapsed(std::chrono::milliseconds(ms));
    QCOMPARE(Named<TextBlock>(bar, "TxtBarTime")->text(), text);
}

void tst_RecordControlBarWindow::longerClockTextPlacesTheBarAgain()
{
    RecordControlBarWindow bar(OnScreen(Screen));
    bar.SetRegion(QRect(300, 200, 700, 300), Screen, 1.0);
    bar.Repin();
    const QPoint before = bar.pos();
    bar.SetElapsed(61s);
    QCOMPARE(bar.pos(), before);
    // A wider clock widens the plate; its right edge stays on the region's.
    bar.SetElapsed(10h + 5min);
    QVERIFY2(bar.pos().x() < before.x(), qPrintable(QString::number(bar.pos().x())));
    QCOMPARE(bar.pos().y(), before.y());
}

void tst_RecordControlBarWindow::openingAndClosingTheOptionsPlacesTheBarAgain()
{
    // Above a region on the bottom edge: a taller bar rises, its bottom stays.
    RecordControlBarWindow bar(OnScreen(Screen));
    bar.SetRegion(QRect(300, 500, 700, 300), Screen, 1.0);
    bar.Repin();
    const QPoint before = bar.pos();
    const int bottom = bar.geometry().bottom();
    bar.SetAnnotationTool(u"brush"_qs);
    QTRY_VERIFY2(bar.pos().y() < before.y(), qPrintable(QString::number(bar.pos().y())));
    QCOMPARE(bar.geometry().bottom(), bottom);
    bar.SetAnnotationTool(std::nullopt);
    QTRY_COMPARE(bar.pos(), before);
}

void tst_RecordControlBarWindow::waitingDisablesTheRunButtonsAndGivesTheirTipsBack()
{
    RecordControlBarWindow bar;
    const QList<const char*> names{"BtnPause", "BtnResume", "BtnRestart", "BtnComplete"};
    QStringList tips;
    for (const char* name : names)
        tips.append(Button(bar, name)->toolTip());
    bar.SetWaiting(true);
    for (const char* name : names) {
        QVERIFY2(!Button(bar, name)->isEnabled(), name);
        QCOMPARE(Button(bar, name)->toolTip(), u"正在重新起跑，请稍候"_qs);
    }
    bar.SetWaiting(true);
    bar.SetWaiting(false);
    for (qsizetype i = 0; i < names.size(); ++i) {
        QVERIFY(Button(bar, names[i])->isEnabled());
        QCOMPARE(Button(bar, names[i])->toolTip(), tips[i]);
    }
}

void tst_RecordControlBarWindow::finishingFreezesTheBar()
{
    RecordControlBarWindow bar(OnScreen(QRect(0, 0, 1280, 760)));
    bar.SetRegion(Screen, Screen, 1.0);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.Repin();
    QVERIFY(bar.DockPollTimer()->isActive());
    QSignalSpy complete(&bar, &RecordControlBarWindow::CompleteRequested);
    QSignalSpy pause(&bar, &RecordControlBarWindow::PauseToggleRequested);
    QTest::mouseClick(Button(bar, "BtnComplete"), Qt::LeftButton);
    QCOMPARE(complete.size(), 1);

    bar.SetFinishing();
    bar.SetFinishing();
    auto* clock = Named<TextBlock>(bar, "TxtBarTime");
    QCOMPARE(clock->text(), u"保存"_qs);
    QCOMPARE(clock->toolTip(), u"正在保存…"_qs);
    QVERIFY(!Named(bar, "NormalRow")->isEnabled());
    QVERIFY(!Named(bar, "OptionsHost")->isEnabled());
    QVERIFY(!bar.BlinkTimer()->isActive());
    QVERIFY(!bar.DockPollTimer()->isActive());
    QVERIFY(!bar.RevealTimer()->isActive());
    QTest::mouseClick(Button(bar, "BtnComplete"), Qt::LeftButton);
    QTest::mouseClick(Button(bar, "BtnPause"), Qt::LeftButton);
    QCOMPARE(complete.size(), 1);
    QCOMPARE(pause.size(), 0);
    // Nothing changes the frozen bar any more.
    const QPoint at = bar.pos();
    bar.SetPaused(true);
    bar.SetElapsed(3h);
    bar.SetRegion(QRect(100, 100, 200, 200), Screen, 1.0);
    bar.Repin();
    QVERIFY(!bar.IsPaused());
    QCOMPARE(clock->text(), u"保存"_qs);
    QCOMPARE(bar.pos(), at);
}

void tst_RecordControlBarWindow::pauseButtonsFollowThePauseStateAndTheLayout_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("pauseShown");
    QTest::addColumn<bool>("resumeShown");
    const QString withoutPause =
        u"fx,|,brush,arrow,text,rectangle,counter,spotlight,eraser,|,clearall,undo,|,restart,finish"_qs;
    QTest::newRow("default, running") << QString() << false << true << false;
    QTest::newRow("default, paused") << QString() << true << false << true;
    QTest::newRow("no pause, running") << withoutPause << false << false << false;
    QTest::newRow("no pause, paused") << withoutPause << true << false << false;
}

void tst_RecordControlBarWindow::pauseButtonsFollowThePauseStateAndTheLayout()
{
    QFETCH(QString, layout);
    QFETCH(bool, paused);
    QFETCH(bool, pauseShown);
    QFETCH(bool, resumeShown);
    AppSettings::Current()->RecordControlToolbarLayout = layout;
    RecordControlBarWindow bar;
    bar.SetPaused(!paused);
    bar.SetPaused(paused);
    QCOMPARE(Named(bar, "BtnPause")->isVisibleTo(&bar), pauseShown);
    QCOMPARE(Named(bar, "BtnResume")->isVisibleTo(&bar), resumeShown);
    QVERIFY(Named(bar, "BtnRestart")->isVisibleTo(&bar));
}

void tst_RecordControlBarWindow::fxInitialRaisesWithoutRememberingAndAClickDoesBoth()
{
    RecordControlBarWindow bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy fx(&bar, &RecordControlBarWindow::FxChanged);
    bar.SetFxInitial(true, false);
    QCOMPARE(fx.size(), 1);
    QCOMPARE(fx.last(), QVariantList({true, false}));
    QVERIFY(!AppSettings::Load()->RecLastVisKeycap);

    // The effects button opens the popup; a click on a switch raises the
    // change and remembers both switches.
    QTest::mouseClick(Button(bar, "BtnFx"), Qt::LeftButton);
    QVERIFY(bar.FxPopup()->IsOpen());
    auto* ripple = bar.FxPopup()->Child()->findChild<StyledCheckBox*>(u"ChkRipple"_qs);
    QTRY_VERIFY(ripple->isVisible());
    const QString line = u"RecordFlow: 键鼠特效记为上次使用 键帽=True 涟漪=True"_qs;
    const int logged = LoggedCount(line);
    QTest::mouseClick(ripple, Qt::LeftButton, {}, QPoint(8, ripple->height() / 2));
    QCOMPARE(fx.size(), 2);
    QCOMPARE(fx.last(), QVariantList({true, true}));
    const auto saved = AppSettings::Load();
    QCOMPARE(saved->RecLastVisKeycap, std::optional<bool>(true));
    QCOMPARE(saved->RecLastVisRipple, std::optional<bool>(true));
    QCOMPARE(LoggedCount(line), logged + 1);

    // Choices equal to the remembered ones are not written again.
    bar.SetFxInitial(true, false);
    QTest::mouseClick(ripple, Qt::LeftButton, {}, QPoint(8, ripple->height() / 2));
    QCOMPARE(fx.last(), QVariantList({true, true}));
    QCOMPARE(LoggedCount(line), logged + 1);

    // Restart closes the popup first.
    QSignalSpy restart(&bar, &RecordControlBarWindow::RestartRequested);
    QTest::mouseClick(Button(bar, "BtnRestart"), Qt::LeftButton);
    QCOMPARE(restart.size(), 1);
    QVERIFY(!bar.FxPopup()->IsOpen());
}

void tst_RecordControlBarWindow::fxChoicesBeforeThePopupIsBuiltRaiseInTurnAndStartItsBoxes()
{
    RecordControlBarWindow bar;
    QSignalSpy fx(&bar, &RecordControlBarWindow::FxChanged);
    bar.SetFxInitial(true, true);
    QCOMPARE(fx.size(), 2);
    QCOMPARE(fx.at(0), QVariantList({true, false}));
    QCOMPARE(fx.at(1), QVariantList({true, true}));
    bar.SetFxInitial(true, true);
    QCOMPARE(fx.size(), 2);
    QVERIFY(!AppSettings::Load()->RecLastVisKeycap);
    QWidget* panel = bar.FxPopup()->Child();
    QVERIFY(panel->findChild<StyledCheckBox*>(u"ChkKeycap"_qs)->isChecked());
    QVERIFY(panel->findChild<StyledCheckBox*>(u"ChkRipple"_qs)->isChecked());
    bar.SetFxInitial(false, true);
    QCOMPARE(fx.size(), 3);
    QCOMPARE(fx.last(), QVariantList({false, true}));
}

void tst_RecordControlBarWindow::rowClicksAskForToolsUndoRestartAndFinish()
{
    RecordControlBarWindow bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy tool(&bar, &RecordControlBarWindow::AnnotationToolRequested);
    QSignalSpy undo(&bar, &RecordControlBarWindow::AnnotationUndoRequested);
    QSignalSpy pause(&bar, &RecordControlBarWindow::PauseToggleRequested);
    QTest::mouseClick(Tool(bar, u"arrow"_qs), Qt::LeftButton);
    QTest::mouseClick(Tool(bar, u"clearall"_qs), Qt::LeftButton);
    QCOMPARE(tool.size(), 2);
    QCOMPARE(tool[0][0].toString(), u"arrow"_qs);
    QCOMPARE(tool[1][0].toString(), u"clearall"_qs);
    QTest::mouseClick(Tool(bar, u"undo"_qs), Qt::LeftButton);
    QCOMPARE(undo.size(), 0);
    bar.SetCanUndo(true);
    QVERIFY(Tool(bar, u"undo"_qs)->isEnabled());
    QTest::mouseClick(Tool(bar, u"undo"_qs), Qt::LeftButton);
    QCOMPARE(undo.size(), 1);
    QTest::mouseClick(Button(bar, "BtnPause"), Qt::LeftButton);
    bar.SetPaused(true);
    QTest::mouseClick(Button(bar, "BtnResume"), Qt::LeftButton);
    QCOMPARE(pause.size(), 2);
}

void tst_RecordControlBarWindow::annotationToolMarksItsButtonAndPlacesItsOptions_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("brush") << u"brush"_qs;
    QTest::newRow("counter") << u"counter"_qs;
    QTest::newRow("eraser") << u"eraser"_qs;
}

void tst_RecordControlBarWindow::annotationToolMarksItsButtonAndPlacesItsOptions()
{
    QFETCH(QString, key);
    RecordControlBarWindow bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.SetAnnotationTool(key);
    QCOMPARE(bar.CurrentTool(), std::optional<QString>(key));
    for (AnnotationToolButton* button : bar.ToolButtons())
        QCOMPARE(StyleClasses::Has(button, u"active"_qs), button->ToolKey() == key);
    QCOMPARE(bar.AnnotationOptions()->ActiveToolKey(), std::optional<QString>(key));
    QWidget* host = Named(bar, "OptionsHost");
    QTRY_VERIFY(host->isVisible());
    QVERIFY(Named(bar, "OptionsArrow")->isVisible());

    QWidget* plate = Named(bar, "BarPlate");
    QTRY_COMPARE(host->geometry().left(), plate->geometry().left());
    const double centre = Tool(bar, key)->mapTo(plate, QPointF(Tool(bar, key)->rect().center()) + QPointF(0.5, 0)).x();
    const double plateWidth = plate->width();
    const double optionsWidth = bar.AnnotationOptions()->width();
    QVERIFY(optionsWidth > 0);
    if (key == u"eraser") {
        const double expected = std::clamp(centre - optionsWidth / 2, 0.0, std::max(0.0, plateWidth - optionsWidth));
        QVERIFY2(std::abs(bar.OptionsLeft() - expected) <= 1, qPrintable(QString::number(bar.OptionsLeft())));
        QVERIFY(bar.AnnotationOptions()->geometry().right() <= plate->width());
    } else {
        QCOMPARE(bar.OptionsLeft(), 0);
    }
    // The arrow points at the button unless the panel's edge holds it back.
    const double arrowCentre = bar.OptionsLeft() + bar.ArrowOffset() + 7;
    const double arrowLimit = std::min(plateWidth - bar.OptionsLeft(), optionsWidth) - 14;
    if (bar.ArrowOffset() > 0 && bar.ArrowOffset() < arrowLimit)
        QVERIFY2(std::abs(arrowCentre - centre) <= 1, qPrintable(QString::number(arrowCentre - centre)));
    QCOMPARE(Named(bar, "OptionsArrow")->x(), bar.OptionsLeft() + bar.ArrowOffset());

    bar.SetAnnotationTool(std::nullopt);
    QVERIFY(!host->isVisibleTo(&bar));
    for (AnnotationToolButton* button : bar.ToolButtons())
        QVERIFY(!StyleClasses::Has(button, u"active"_qs));
}

void tst_RecordControlBarWindow::clearCurrentFromTheOptionsAsksToClear()
{
    RecordControlBarWindow bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.SetAnnotationTool(u"brush"_qs);
    QSignalSpy clear(&bar, &RecordControlBarWindow::AnnotationClearRequested);
    QSignalSpy tool(&bar, &RecordControlBarWindow::AnnotationToolRequested);
    auto* button = Named<StyledButton>(*bar.AnnotationOptions(), "BtnClearCurrentTool");
    QTRY_VERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clear.size(), 1);
    QCOMPARE(tool.size(), 0);
}

// The options' popups wait unpolished until they open; opened, they look as
// popups polished beforehand do.
void tst_RecordControlBarWindow::optionPopupsPolishedAsTheyOpenLookAsPolishedBefore()
{
    RecordControlBarWindow bar;
    RecordControlBarWindow polishedBefore;
    for (RecordControlBarWindow* shown : {&bar, &polishedBefore}) {
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
    }
    Ostrane::Controls::AnnotationToolbar* options = bar.AnnotationOptions();
    Ostrane::Controls::AnnotationToolbar* reference = polishedBefore.AnnotationOptions();
    QVERIFY(!options->BrushAdvancedPopup()->Frame()->testAttribute(Qt::WA_WState_Polished));
    for (auto* popup : {reference->BrushAdvancedPopup(), reference->BrushLineStylePopup()}) {
        popup->Frame()->ensurePolished();
        QVERIFY(popup->Content()->testAttribute(Qt::WA_WState_Polished));
    }
    bar.SetAnnotationTool(u"brush"_qs);
    polishedBefore.SetAnnotationTool(u"brush"_qs);
    const auto pairs = {std::pair{options->BrushAdvancedPopup(), reference->BrushAdvancedPopup()},
                        std::pair{options->BrushLineStylePopup(), reference->BrushLineStylePopup()}};
    for (const auto& [popup, referencePopup] : pairs) {
        popup->Open();
        referencePopup->Open();
        QVERIFY(popup->IsOpen());
        QCOMPARE(LookOf(*popup->Content()), LookOf(*referencePopup->Content()));
        QCOMPARE(popup->Content()->size(), referencePopup->Content()->size());
        popup->Close();
        referencePopup->Close();
    }
}

void tst_RecordControlBarWindow::customColourGoesThroughThePicker()
{
    RecordControlBarWindow bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    bar.SetAnnotationTool(u"brush"_qs);
    auto* custom = Named<QWidget>(*bar.AnnotationOptions(), "CustomButton");
    QTRY_VERIFY(custom->isVisible());
    QTest::mouseClick(custom, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(OpenPicker() != nullptr, 20'000);
    ColorPickerWindow* picker = OpenPicker();
    auto* hex = picker->findChild<QLineEdit*>(u"HexBox"_qs);
    QVERIFY(hex);
    hex->setFocus();
    hex->setText(u"#FF22AA44"_qs);
    QTest::keyClick(hex, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(bar.AnnotationOptions()->GetCurrentTargetColor().rgba(), 0xFF22AA44u, 20'000);
}

void tst_RecordControlBarWindow::squeezedRegionDocksTheBar()
{
    RecordControlBarWindow bar(OnScreen(QRect(0, 0, 1280, 760)));
    bar.SetRegion(Screen, Screen, 1.0);
    bar.Repin();
    QVERIFY(bar.Placement().IsDocked());
    QVERIFY(!bar.Placement().DockAtTop());
    QVERIFY(bar.DockPollTimer()->isActive());
    QVERIFY(!bar.IsOverRegion());
    QCOMPARE(bar.pos(), bar.Placement().RevealedPos());
    QCOMPARE(bar.pos().x(), (1280 - bar.sizeHint().width()) / 2);
    for (AnnotationToolButton* button : bar.ToolButtons())
        QVERIFY(button->isEnabled() || button->ToolKey() == u"undo");

    // Room below a smaller region: the bar leaves the dock.
    bar.SetRegion(QRect(300, 200, 600, 300), Screen, 1.0);
    bar.Repin();
    QVERIFY(!bar.Placement().IsDocked());
    QVERIFY(!bar.DockPollTimer()->isActive());
}

void tst_RecordControlBarWindow::withoutMonitorTheAnnotationToolsAreDisabled()
{
    RecordControlBarWindow bar(OnScreen(std::nullopt));
    bar.SetCanUndo(true);
    bar.SetAnnotationTool(u"brush"_qs);
    const QStringList tips = [&] {
        QStringList all;
        for (AnnotationToolButton* button : bar.ToolButtons())
            all.append(button->toolTip());
        return all;
    }();
    bar.SetRegion(Screen, Screen, 1.0);
    bar.Repin();
    QVERIFY(bar.IsOverRegion());
    QVERIFY(!bar.Placement().IsDocked());
    QCOMPARE(bar.pos().y() + bar.sizeHint().height() - 26, Screen.height());
    for (AnnotationToolButton* button : bar.ToolButtons()) {
        QVERIFY2(!button->isEnabled(), qPrintable(button->ToolKey()));
        QCOMPARE(button->toolTip(), RecordControlBarWindow::OverRegionTip);
    }
    QCOMPARE(RecordControlBarWindow::OverRegionTip, u"控制条此时在录制区域内，标注会被录进画面，已禁用"_qs);
    QVERIFY(!Named(bar, "OptionsHost")->isVisibleTo(&bar));

    // Room again: the tools and their tips come back, undo as the history says.
    bar.SetRegion(QRect(300, 200, 600, 300), Screen, 1.0);
    bar.Repin();
    QVERIFY(!bar.IsOverRegion());
    for (qsizetype i = 0; i < bar.ToolButtons().size(); ++i) {
        QVERIFY(bar.ToolButtons()[i]->isEnabled());
        QCOMPARE(bar.ToolButtons()[i]->toolTip(), tips[i]);
    }
}

QTEST_MAIN(tst_RecordControlBarWindow)
#include "tst_RecordControlBarWindow.moc"
