#include "windows/recording/RecordControlBarWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/FlagGuard.h"
#include "base/util/Numeric.h"
#include "controls/ContinuousBorder.h"
#include "controls/LayoutMetrics.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledCheckBox.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/ToolPopup.h"
#include "controls/ToolbarDivider.h"
#include "controls/ToolbarLayoutView.h"
#include "controls/TopLevelPressHook.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "controls/annotations/AnnotationToolbar.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "platform/windows/WindowPresentationHelper.h"
#include "platform/x11/ToolkitConnection.h"
#include "services/annotation/TextAnnotationController.h"
#include "services/recording/RecordFlow.h"
#include "themes/ToolbarCorners.h"
#include "windows/colorpicker/ColorPickerWindow.h"
#include "windows/recording/RecBlink.h"
#include "windows/recording/RecordDot.h"
#include "windows/recording/RecordToolbarParts.h"
#include "windows/recording/RecordWindowAlpha.h"
#include "windows/recording/RecordWindowPolish.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <QCoroTask>

#include <algorithm>
#include <exception>

namespace Ostrane::Windows {

using Controls::AnnotationToolButton;
using Controls::ContinuousBorder;
using Controls::LayoutMetrics;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::StyledPath;
using Core::AppLogger;
using Platform::WindowHelper;

namespace {

const QString Undo = QStringLiteral("undo");
const QString PauseGroup = QStringLiteral("pause");
const QString PauseText = QStringLiteral("暂停");
const QString ResumeText = QStringLiteral("继续");
const QString RestartText = QStringLiteral("重新录制（已录内容作废）");
const QString CompleteText = QStringLiteral("结束录制并预览");

// The plate's border and padding before the first child of the row.
constexpr double RowStart = 9;
constexpr double ArrowWidth = 14;

// A 24-unit icon path drawn into the 16 × 16 icon box.
StyledPath* IconPart(const QString& markup, bool fill, QWidget* parent = nullptr)
{
    auto* path = new StyledPath(parent);
    StyleClasses::Set(path, QStringLiteral("icon"));
    if (fill)
        StyleClasses::Set(path, QStringLiteral("iconFill"));
    path->SetData(markup);
    return path;
}

// Paths of one 24-unit drawing that must keep their places: scaled as one.
QWidget* LayeredIcon(const QList<std::pair<QString, bool>>& parts)
{
    auto* icon = new QWidget;
    icon->setFixedSize(16, 16);
    QTransform toBox;
    toBox.scale(16.0 / 24.0, 16.0 / 24.0);
    for (const auto& [markup, fill] : parts) {
        StyledPath* path = IconPart(markup, fill, icon);
        path->SetPath(toBox.map(path->Data()));
        path->SetBoxSize(16, 16);
        path->SetStretch(StyledPath::Stretch::None);
        path->setGeometry(0, 0, 16, 16);
    }
    return icon;
}

QWidget* Divider()
{
    return new Controls::ToolbarDivider(16, 8);
}

} // namespace

const QString RecordControlBarWindow::WaitingTip = QStringLiteral("正在重新起跑，请稍候");
const QString RecordControlBarWindow::OverRegionTip =
    QStringLiteral("控制条此时在录制区域内，标注会被录进画面，已禁用");

RecordControlBarWindow::RecordControlBarWindow(RecordControlBarPlacement placement)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_placement(std::move(placement))
{
    setObjectName(QStringLiteral("RecordControlBarWindow"));
    setWindowTitle(QStringLiteral("Tamrix 录屏控制条"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    RecordWindowAlpha::RequestWhereComposited(*this);
    setFont(QFont(QStringLiteral("Microsoft YaHei UI")));
    const QWidgetList windows = QApplication::topLevelWidgets();
    const QSet<QWidget*> windowsBefore(windows.cbegin(), windows.cend());
    BuildTree();
    // The annotation options bring popups and menus in windows of their own,
    // most never opened during a recording: they are polished as they open,
    // not in the pass that paints the bar's first frame.
    QList<QPointer<QWidget>> popups;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && !window->isVisible() && !windowsBefore.contains(window)) {
            RecordWindowPolish::DropPolishRequests(*window);
            popups.append(window);
        }
    }

    Themes::ToolbarCorners::IncludeInto(this);
    for (auto* button : findChildren<StyledButton*>())
        button->RefreshStyle();

    Controls::ToolbarLayoutView::ToolMap tools{
        {QStringLiteral("fx"), {m_fxCell}},
        {PauseGroup, {m_btnPause, m_btnResume}},
        {QStringLiteral("restart"), {m_btnRestart}},
        {QStringLiteral("finish"), {m_btnComplete}},
    };
    for (AnnotationToolButton* button : m_normalRow->findChildren<AnnotationToolButton*>(Qt::FindDirectChildrenOnly))
        tools.emplace_back(button->ToolKey(), QList<QWidget*>{button});
    const QList<QWidget*> leading{m_normalRow->layout()->itemAt(0)->widget(),
                                  m_normalRow->layout()->itemAt(1)->widget()};
    m_layoutView =
        new Controls::ToolbarLayoutView(m_normalRow, Core::ToolbarScene::RecordControl, std::move(tools), leading);
    m_layoutView->Apply(*Core::AppSettings::Current());

    // The clock keeps the width of its widest look, so it never jitters.
    m_txtBarTime->setMinimumWidth(LayoutMetrics::MeasureNow(m_txtBarTime).width());
    try {
        m_annoOptions->ApplyDefaults(Core::AppSettings::Load().get());
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("录屏标注恢复标注参数失败: ") + QString::fromUtf8(error.what()));
    }
    for (AnnotationToolButton* button : m_normalRow->findChildren<AnnotationToolButton*>()) {
        m_toolButtons.append(button);
        m_toolTips.append(button->toolTip());
    }
    ApplyShortcutHints();
    UpdatePauseButtons();

    connect(m_annoOptions, &Controls::AnnotationToolbar::ToolRequested, this,
            &RecordControlBarWindow::OnOptionsToolRequested);
    connect(m_annoOptions, &Controls::AnnotationToolbar::LayoutChanged, this, [this] {
        UpdateStitchArrow();
        // Options hidden before and now take no room in the bar: nothing to
        // place again (their first layout comes with the bar's first paint).
        if (m_measuredWithOptions || m_optionsHost->isVisibleTo(this))
            Repin();
    });
    connect(m_annoOptions, &Controls::AnnotationToolbar::CustomColorRequested, this,
            &RecordControlBarWindow::OnCustomColorRequested);

    m_dockPollTimer = new QTimer(this);
    m_dockPollTimer->setInterval(RecordControlBarPlacement::DockPollMs);
    connect(m_dockPollTimer, &QTimer::timeout, this, &RecordControlBarWindow::PollDock);
    m_revealTimer = new QTimer(this);
    m_revealTimer->setInterval(RecordControlBarPlacement::RevealTickMs);
    connect(m_revealTimer, &QTimer::timeout, this, &RecordControlBarWindow::OnRevealTick);
    m_blinkTimer = RecBlink::StartTimer(*m_barDot, [this] { return m_isPaused; });
    // Polished and sized once built, as a measure before Present leaves it:
    // a show alone neither polishes the hidden options nor makes the native
    // window at a size it must change at once.
    RecordWindowPolish::PolishNow(*this);
    // Hidden, the options and the popups are laid out when they show: the
    // requests their building posted would each reach a hidden widget in the
    // pass before the bar's first frame and do nothing there.
    RecordWindowPolish::DropPosted(*m_optionsHost, QEvent::LayoutRequest);
    for (const QPointer<QWidget>& popup : popups) {
        if (popup && !popup->isVisible())
            RecordWindowPolish::DropPosted(*popup, QEvent::LayoutRequest);
    }
}

RecordControlBarWindow::~RecordControlBarWindow() = default;

void RecordControlBarWindow::BuildTree()
{
    auto* root = new QGridLayout(this);
    root->setObjectName(QStringLiteral("Root"));
    const QMarginsF inset = RecordControlBarPlacement::ShadowInset;
    root->setContentsMargins(qRound(inset.left()), qRound(inset.top()), qRound(inset.right()), qRound(inset.bottom()));
    root->setSpacing(0);
    root->setSizeConstraint(QLayout::SetFixedSize);

    m_barPlate = new ContinuousBorder;
    m_barPlate->setObjectName(QStringLiteral("BarPlate"));
    m_barPlate->SetBackgroundResource(QStringLiteral("OztControlBarOuterBrush"));
    m_barPlate->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbar"));
    m_barPlate->SetPadding(QMarginsF(1, 1, 1, 1));
    // Without alpha the window is cut to the plate, and the black shadow
    // would only lie on the black below its corners: the plate paints
    // straight instead of offscreen through a shadow that shows nothing.
    if (testAttribute(Qt::WA_TranslucentBackground))
        m_barPlate->SetBoxShadowResource(QStringLiteral("OztShadowOverlay"));
    auto* inner = new ContinuousBorder;
    inner->SetBackgroundResource(QStringLiteral("OztPanelBrush"));
    inner->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbarInner"));
    inner->SetPadding(QMarginsF(8, 4, 8, 4));
    inner->setMinimumHeight(42);
    inner->SetChild(BuildNormalRow());
    m_barPlate->SetChild(inner);
    root->addWidget(m_barPlate, 0, 0, Qt::AlignLeft);
    root->addWidget(BuildOptionsHost(), 1, 0, Qt::AlignLeft | Qt::AlignTop);
}

QWidget* RecordControlBarWindow::BuildNormalRow()
{
    m_normalRow = new QWidget;
    m_normalRow->setObjectName(QStringLiteral("NormalRow"));
    auto* row = new QHBoxLayout(m_normalRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignVCenter);

    auto* clock = new QWidget;
    auto* clockRow = new QHBoxLayout(clock);
    clockRow->setContentsMargins(0, 0, 0, 0);
    clockRow->setSpacing(8);
    m_barDot = new RecordDot(6);
    m_barDot->setObjectName(QStringLiteral("BarDot"));
    m_txtBarTime = new Controls::TextBlock(QStringLiteral("00:00"));
    m_txtBarTime->setObjectName(QStringLiteral("TxtBarTime"));
    m_txtBarTime->SetFontSize(12);
    m_txtBarTime->SetFontWeight(600);
    m_txtBarTime->SetForegroundResource(QStringLiteral("OztTextPrimaryBrush"));
    clockRow->addWidget(m_barDot, 0, Qt::AlignVCenter);
    clockRow->addWidget(m_txtBarTime, 0, Qt::AlignVCenter);

    m_btnFx =
        RunButton(QStringLiteral("BtnFx"), {QStringLiteral("toolIcon")}, RecordToolbarParts::CreateKeyMouseIcon());
    m_btnFx->setToolTip(QStringLiteral("键鼠操作"));
    m_fxCell = new QWidget;
    m_fxCell->setObjectName(QStringLiteral("FxCell"));
    auto* fxLayout = new QHBoxLayout(m_fxCell);
    fxLayout->setContentsMargins(0, 0, 0, 0);
    fxLayout->addWidget(m_btnFx);
    connect(m_btnFx, &QAbstractButton::clicked, this, [this] {
        Controls::ToolPopup* popup = FxPopup();
        popup->SetOpen(!popup->IsOpen());
    });

    m_btnPause = RunButton(QStringLiteral("BtnPause"), {QStringLiteral("toolIcon")},
                           IconPart(QStringLiteral("M 7 4 L 7 20 M 16 4 L 16 20"), false));
    StyledPath* play = IconPart(QStringLiteral("M8 5v14l11-7z"), true);
    play->SetBoxSize(17.8, 17.8);
    m_btnResume = RunButton(QStringLiteral("BtnResume"), {QStringLiteral("toolIcon")}, play);
    m_btnResume->hide();
    m_btnRestart = RunButton(
        QStringLiteral("BtnRestart"), {QStringLiteral("toolIcon")},
        LayeredIcon({{QStringLiteral("M4.03,11.303 A8,8 0 1 0 6.343,6.343"), false},
                     {QStringLiteral("M4,4 H20 M20,4 V20 M12,12 m-2.5,0 a2.5,2.5 0 1 0 5,0 a2.5,2.5 0 1 0 -5,0 "
                                     "M4.08,8.606 L7.545,7.545 L5.141,5.141 Z"),
                      true}}));
    m_btnComplete = RunButton(QStringLiteral("BtnComplete"), {QStringLiteral("tool"), QStringLiteral("primary")},
                              new Controls::TextBlock(QStringLiteral("结束录制")));
    connect(m_btnPause, &QAbstractButton::clicked, this, [this] { emit PauseToggleRequested(); });
    connect(m_btnResume, &QAbstractButton::clicked, this, [this] { emit PauseToggleRequested(); });
    connect(m_btnRestart, &QAbstractButton::clicked, this, [this] {
        CloseFxPopup();
        emit RestartRequested();
    });
    connect(m_btnComplete, &QAbstractButton::clicked, this, [this] {
        if (!m_isFinishing)
            emit CompleteRequested();
    });

    const QList<QWidget*> children{
        clock,
        Divider(),
        m_fxCell,
        Divider(),
        ToolButton(QStringLiteral("brush"), QStringLiteral("画笔")),
        ToolButton(QStringLiteral("arrow"), QStringLiteral("箭头")),
        ToolButton(QStringLiteral("text"), QStringLiteral("文本（双击已有文字可改字）")),
        ToolButton(QStringLiteral("rectangle"), QStringLiteral("矩形 / 椭圆（Shift 锁 1:1）")),
        ToolButton(QStringLiteral("counter"), QStringLiteral("序号")),
        ToolButton(QStringLiteral("spotlight"), QStringLiteral("聚光灯")),
        ToolButton(QStringLiteral("eraser"), QStringLiteral("橡皮擦：局部擦除标注")),
        Divider(),
        ToolButton(QStringLiteral("clearall"), QStringLiteral("清除全部标注")),
        m_btnAnnoUndo = ToolButton(Undo, QStringLiteral("撤销上一笔")),
        Divider(),
        m_btnPause,
        m_btnResume,
        m_btnRestart,
        m_btnComplete,
    };
    m_btnAnnoUndo->setObjectName(QStringLiteral("BtnAnnoUndo"));
    m_btnAnnoUndo->setEnabled(false);
    for (QWidget* child : children)
        row->addWidget(child, 0, Qt::AlignVCenter);
    return m_normalRow;
}

QWidget* RecordControlBarWindow::BuildOptionsHost()
{
    m_optionsHost = new QWidget;
    m_optionsHost->setObjectName(QStringLiteral("OptionsHost"));
    auto* column = new QVBoxLayout(m_optionsHost);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(0);
    m_annoOptions = new Controls::AnnotationToolbar;
    m_annoOptions->setObjectName(QStringLiteral("AnnoOptions"));
    m_annoOptions->SetIsEmbedded(true);
    column->addWidget(m_annoOptions, 0, Qt::AlignLeft | Qt::AlignTop);
    m_optionsArrow = new StyledPath(m_optionsHost);
    m_optionsArrow->setObjectName(QStringLiteral("OptionsArrow"));
    m_optionsArrow->SetData(QStringLiteral("M0,7 L7,0 L14,7 Z"));
    m_optionsArrow->SetFillResource(QStringLiteral("OztPanelBrush"));
    m_optionsArrow->SetBoxSize(ArrowWidth, 7);
    m_optionsArrow->SetStretch(StyledPath::Stretch::None);
    m_optionsArrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_optionsArrow->setGeometry(0, 2, int(ArrowWidth), 7);
    m_optionsArrow->hide();
    m_optionsHost->hide();
    return m_optionsHost;
}

void RecordControlBarWindow::BuildFxPopup()
{
    m_chkKeycap =
        RecordToolbarParts::CreateCheckBox(QStringLiteral("ChkKeycap"), QStringLiteral("记录键盘操作"), m_fxKeycap);
    m_chkRipple =
        RecordToolbarParts::CreateCheckBox(QStringLiteral("ChkRipple"), QStringLiteral("记录鼠标操作"), m_fxRipple);
    m_fxPanel = RecordToolbarParts::CreateCheckPanel(QStringLiteral("FxPanel"), m_chkKeycap, m_chkRipple);
    Themes::ToolbarCorners::IncludeInto(m_fxPanel);
    m_fxPopup = std::make_unique<Controls::ToolPopup>(m_fxPanel);
    m_fxPopup->setObjectName(QStringLiteral("FxPopup"));
    m_fxPopup->SetPlacementTarget(m_btnFx);
    m_fxPopup->SetPlacement(Controls::ToolPopup::Placement::BottomEdgeAlignedLeft);
    m_fxPopup->SetOffsets(0, 4);
    m_fxPopup->SetAlwaysOwnWindow(true);
    m_dismissHook = new Controls::TopLevelPressHook(this, [this](QWidget* pressed, QMouseEvent*) {
        using Controls::TopLevelPressHook;
        if (!TopLevelPressHook::IsInside(pressed, m_btnFx) && !TopLevelPressHook::IsInside(pressed, m_fxPanel))
            m_fxPopup->Close();
        return false;
    });
    connect(m_fxPopup.get(), &Controls::ToolPopup::Opened, m_dismissHook, &Controls::TopLevelPressHook::Install);
    connect(m_fxPopup.get(), &Controls::ToolPopup::Closed, m_dismissHook, &Controls::TopLevelPressHook::Remove);
    for (Controls::StyledCheckBox* check : {m_chkKeycap, m_chkRipple})
        connect(check, &QAbstractButton::toggled, this, &RecordControlBarWindow::OnFxToggled);
}

Controls::ToolPopup* RecordControlBarWindow::FxPopup()
{
    if (!m_fxPopup)
        BuildFxPopup();
    return m_fxPopup.get();
}

void RecordControlBarWindow::CloseFxPopup()
{
    if (m_fxPopup)
        m_fxPopup->Close();
}

bool RecordControlBarWindow::IsFxPopupOpen() const
{
    return m_fxPopup && m_fxPopup->IsOpen();
}

StyledButton* RecordControlBarWindow::RunButton(const QString& name, const QStringList& classes, QWidget* content)
{
    auto* button = new StyledButton;
    button->setObjectName(name);
    for (const QString& styleClass : classes)
        StyleClasses::Set(button, styleClass);
    button->setFocusPolicy(Qt::NoFocus);
    button->SetContent(content);
    return button;
}

AnnotationToolButton* RecordControlBarWindow::ToolButton(const QString& key, const QString& toolTip)
{
    auto* button = new AnnotationToolButton;
    button->SetToolKey(key);
    button->setToolTip(toolTip);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QAbstractButton::clicked, this, [this, button] {
        if (button->ToolKey() == Undo)
            emit AnnotationUndoRequested();
        else if (!button->ToolKey().isEmpty())
            emit AnnotationToolRequested(button->ToolKey());
    });
    return button;
}

QString RecordControlBarWindow::FormatElapsed(std::chrono::milliseconds elapsed)
{
    const qint64 totalSeconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    const qint64 hours = totalSeconds / 3600;
    const auto twoDigits = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    const QString minutesAndSeconds = twoDigits(totalSeconds / 60 % 60) + u':' + twoDigits(totalSeconds % 60);
    return hours >= 1 ? QString::number(hours) + u':' + minutesAndSeconds : minutesAndSeconds;
}

void RecordControlBarWindow::ApplyShortcutHints()
{
    const QMap<QString, Core::BuiltinShortcutsStore::BuiltinShortcut> bindings =
        Core::BuiltinShortcutsStore::LoadGroupMap(QStringLiteral("record"));
    const auto hinted = [&bindings](const QString& text, const QString& id) -> QString {
        const auto found = bindings.constFind(id);
        if (found == bindings.constEnd() || (found->Key == 0 && found->Modifiers == 0))
            return text;
        return text + QStringLiteral(" (") + Core::BuiltinShortcutsStore::Format(*found) + u')';
    };
    m_btnPause->setToolTip(hinted(PauseText, QStringLiteral("record.pause")));
    m_btnResume->setToolTip(hinted(ResumeText, QStringLiteral("record.pause")));
    m_btnRestart->setToolTip(hinted(RestartText, QStringLiteral("record.restart")));
    m_btnComplete->setToolTip(hinted(CompleteText, QStringLiteral("record.stop")));
}

QList<StyledButton*> RecordControlBarWindow::RunButtons() const
{
    return {m_btnPause, m_btnResume, m_btnRestart, m_btnComplete};
}

void RecordControlBarWindow::SetPaused(bool paused)
{
    if (m_isFinishing)
        return;
    m_isPaused = paused;
    UpdatePauseButtons();
    RecBlink::Apply(*m_barDot, paused);
    Repin();
}

void RecordControlBarWindow::UpdatePauseButtons()
{
    const bool shown = m_layoutView->ContainsVisibleId(PauseGroup);
    m_btnPause->setVisible(shown && !m_isPaused);
    m_btnResume->setVisible(shown && m_isPaused);
}

void RecordControlBarWindow::SetElapsed(std::chrono::milliseconds elapsed)
{
    if (m_isFinishing)
        return;
    const QString text = FormatElapsed(elapsed);
    m_txtBarTime->setText(text);
    if (text.size() == m_lastElapsedLength)
        return;
    m_lastElapsedLength = text.size();
    Repin();
}

void RecordControlBarWindow::SetWaiting(bool waiting)
{
    if (m_isFinishing || waiting == m_isWaiting)
        return;
    m_isWaiting = waiting;
    for (StyledButton* button : RunButtons()) {
        button->setEnabled(!waiting);
        if (!m_savedTips.contains(button))
            m_savedTips.insert(button, button->toolTip());
        button->setToolTip(waiting ? WaitingTip : m_savedTips.value(button));
    }
}

void RecordControlBarWindow::SetFinishing()
{
    if (m_isFinishing)
        return;
    m_isFinishing = true;
    m_placement.SetFinishing();
    m_blinkTimer->stop();
    StopDockTimers();
    m_normalRow->setEnabled(false);
    m_optionsHost->setEnabled(false);
    CloseFxPopup();
    if (m_btnComplete->underMouse())
        QToolTip::hideText();
    const int width = std::max(m_txtBarTime->width(), LayoutMetrics::MeasureNow(m_txtBarTime).width());
    m_txtBarTime->setFixedWidth(width);
    m_txtBarTime->setText(QStringLiteral("保存"));
    m_txtBarTime->setToolTip(QStringLiteral("正在保存…"));
    UpdateUndoEnabled();
}

void RecordControlBarWindow::SetFxInitial(bool keycapOn, bool rippleOn)
{
    const Core::FlagGuard quiet(m_suppressFxEvents);
    if (m_fxPopup) {
        m_chkKeycap->setChecked(keycapOn);
        m_chkRipple->setChecked(rippleOn);
        return;
    }
    // Boxes not built yet change as built ones would, one after the other.
    if (keycapOn != m_fxKeycap) {
        m_fxKeycap = keycapOn;
        OnFxToggled();
    }
    if (rippleOn != m_fxRipple) {
        m_fxRipple = rippleOn;
        OnFxToggled();
    }
}

void RecordControlBarWindow::OnFxToggled()
{
    if (m_fxPopup) {
        m_fxKeycap = m_chkKeycap->isChecked();
        m_fxRipple = m_chkRipple->isChecked();
    }
    emit FxChanged(m_fxKeycap, m_fxRipple);
    if (!m_suppressFxEvents)
        Services::RecordFlow::RememberFxChoice(m_fxKeycap, m_fxRipple);
}

void RecordControlBarWindow::SetAnnotationTool(const std::optional<QString>& key)
{
    if (m_isFinishing)
        return;
    m_currentTool = key;
    for (AnnotationToolButton* button : m_toolButtons) {
        if (button->ToolKey() != Undo)
            StyleClasses::Set(button, QStringLiteral("active"), key && button->ToolKey() == *key);
    }
    m_optionsHost->setVisible(key.has_value());
    // Lays the options out again, which places the arrow and the bar.
    m_annoOptions->SetActiveTool(key);
}

void RecordControlBarWindow::SetCanUndo(bool canUndo)
{
    if (m_isFinishing)
        return;
    m_canUndo = canUndo;
    UpdateUndoEnabled();
}

void RecordControlBarWindow::UpdateUndoEnabled()
{
    m_btnAnnoUndo->setEnabled(m_canUndo && !m_isFinishing && !m_overRegion);
}

void RecordControlBarWindow::OnOptionsToolRequested(const QString& key)
{
    if (key == QStringLiteral("clearCurrent"))
        emit AnnotationClearRequested();
    else
        emit AnnotationToolRequested(key);
}

void RecordControlBarWindow::OnCustomColorRequested()
{
    if (Services::TextAnnotationController* text = m_annoOptions->TextController())
        text->EndActiveTextEditing(QStringLiteral("CustomColor"));
    [](QPointer<RecordControlBarWindow> bar) -> QCoro::Task<void> {
        const QColor initial = bar->m_annoOptions->GetCurrentTargetColor();
        QCoro::Task<std::optional<QColor>> pick = ColorPickerWindow::PickAsync(bar, initial, bar->m_annoOptions);
        const std::optional<QColor> chosen = co_await std::move(pick);
        if (bar && chosen)
            bar->m_annoOptions->ApplyColorToCurrentTarget(*chosen);
    }(QPointer<RecordControlBarWindow>(this));
}

void RecordControlBarWindow::UpdateStitchArrow()
{
    m_layoutView->SelectTool(m_currentTool);
    AnnotationToolButton* active = nullptr;
    for (AnnotationToolButton* button : m_toolButtons) {
        if (m_currentTool && button->ToolKey() != Undo && button->ToolKey() == *m_currentTool &&
            button->isVisibleTo(m_normalRow)) {
            active = button;
            break;
        }
    }
    m_optionsArrow->setVisible(m_currentTool && m_optionsHost->isVisibleTo(this) && active != nullptr);
    if (active == nullptr)
        return;
    const double plateWidth = LayoutMetrics::MeasureNow(m_barPlate).width();
    const double optionsWidth = LayoutMetrics::MeasureNow(m_annoOptions).width();
    QWidget* anchor = m_layoutView->Anchor(*m_currentTool);
    double x = RowStart;
    QLayout* row = m_normalRow->layout();
    for (int i = 0; i < row->count(); ++i) {
        QWidget* child = row->itemAt(i)->widget();
        if (child == nullptr || !child->isVisibleTo(m_normalRow))
            continue;
        const double width = LayoutMetrics::MeasureNow(child).width();
        if (child == anchor) {
            x += width / 2;
            break;
        }
        x += width;
    }
    double left = 0;
    if (*m_currentTool == QStringLiteral("eraser"))
        left = std::clamp(x - optionsWidth / 2, 0.0, std::max(0.0, plateWidth - optionsWidth));
    const double arrow = std::clamp(x - left - ArrowWidth / 2, 0.0,
                                    std::max(0.0, std::min(plateWidth - left, optionsWidth) - ArrowWidth));
    m_optionsLeft = Core::SaturatingRoundToInt(left);
    m_arrowOffset = Core::SaturatingRoundToInt(arrow);
    m_optionsHost->layout()->setContentsMargins(m_optionsLeft, 6, 0, 0);
    m_optionsArrow->move(m_optionsLeft + m_arrowOffset, 2);
    m_optionsArrow->raise();
}

void RecordControlBarWindow::SetRegion(const QRect& selection, const QRect& virtualScreen, double scale)
{
    m_placement.SetRegion(selection, virtualScreen, scale);
    UpdateShapeMask();
}

RecordControlBarPlacement::Measure RecordControlBarWindow::MeasureBar()
{
    m_measuredWithOptions = m_optionsHost->isVisibleTo(this);
    const QSize root = LayoutMetrics::MeasureNow(this);
    const QSize plate = LayoutMetrics::MeasureNow(m_barPlate);
    return {QSizeF(root), double(plate.width()), double(plate.height())};
}

void RecordControlBarWindow::Repin()
{
    if (m_isFinishing)
        return;
    if (const std::optional<RecordControlBarPlacement::Decision> decision = m_placement.Repin(MeasureBar()))
        ApplyDecision(*decision);
}

void RecordControlBarWindow::ApplyDecision(const RecordControlBarPlacement::Decision& decision)
{
    if (decision.Docked) {
        ApplyPlacementState(false);
        MoveToPhysical(decision.Position);
        if (!m_dockPollTimer->isActive())
            m_dockPollTimer->start();
        return;
    }
    StopDockTimers();
    MoveToPhysical(decision.Position);
    const bool optionsShown = m_optionsHost->isVisibleTo(this);
    ApplyPlacementState(decision.OverRegion);
    // Hiding the options made the bar shorter: its bottom edge moved.
    if (optionsShown && !m_optionsHost->isVisibleTo(this))
        Repin();
}

void RecordControlBarWindow::MoveToPhysical(const QPoint& physical)
{
    const double scale = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const QPoint target(Core::SaturatingRoundToInt(physical.x() / scale),
                        Core::SaturatingRoundToInt(physical.y() / scale));
    if (pos() != target)
        move(target);
}

void RecordControlBarWindow::ApplyPlacementState(bool overRegion)
{
    if (overRegion == m_overRegion)
        return;
    m_overRegion = overRegion;
    for (qsizetype i = 0; i < m_toolButtons.size(); ++i) {
        m_toolButtons[i]->setEnabled(!overRegion);
        m_toolButtons[i]->setToolTip(overRegion ? OverRegionTip : m_toolTips[i]);
    }
    UpdateUndoEnabled();
    if (overRegion)
        m_optionsHost->hide();
}

void RecordControlBarWindow::StopDockTimers()
{
    m_dockPollTimer->stop();
    m_revealTimer->stop();
}

void RecordControlBarWindow::PollDock()
{
    RecordControlBarPlacement::PollInput input;
    QPoint cursor;
    if (Platform::NativeMethods::GetCursorPos(cursor))
        input.Cursor = cursor;
    input.LeftButtonDown = (Platform::NativeMethods::GetAsyncKeyState(Platform::NativeMethods::VkLeftButton) &
                            Platform::NativeMethods::KeyDownBit) != 0;
    input.PopupOpen = IsFxPopupOpen();
    input.WindowVisible = isVisible();
    input.WindowSize = QSizeF(size());
    if (m_placement.PollDock(input) && !m_revealTimer->isActive())
        m_revealTimer->start();
}

void RecordControlBarWindow::OnRevealTick()
{
    if (m_isFinishing) {
        m_revealTimer->stop();
        return;
    }
    const RecordControlBarPlacement::SlideStep step = m_placement.RevealTick();
    MoveToPhysical(step.Position);
    if (step.Finished)
        m_revealTimer->stop();
}

void RecordControlBarWindow::Present()
{
    Repin();
    const QPointer<RecordControlBarWindow> self(this);
    Services::WindowPresentationHelper::ShowSmoothly(
        this,
        [self] {
            if (self)
                self->Repin();
        },
        {}, false);
}

void RecordControlBarWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_nativeStyled) {
        m_nativeStyled = true;
        // The frameless flag already gives the window manager the hints that
        // turn its decorations off, and the no-focus and stays-on-top flags
        // map the bar refusing the focus and above the others: of the
        // tool-window call only the task switchers' states are left, which
        // go out with the map instead of waiting for the server. The guard
        // keeps the bar above.
        try {
            WindowHelper::HideFromTaskSwitchers(winId());
            WindowHelper::GuardTopmost(winId());
        } catch (const std::exception& error) {
            // The bar still works; it may only lose its place above others.
            AppLogger::Warn(QStringLiteral("RecordControlBar: 置顶与免激活设置失败：") +
                            QString::fromUtf8(error.what()));
        }
    }
    UpdateShapeMask();
}

void RecordControlBarWindow::paintEvent(QPaintEvent* event)
{
    RecordWindowAlpha::PaintBackdrop(*this, *event);
}

void RecordControlBarWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateShapeMask();
}

void RecordControlBarWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    UpdateShapeMask();
}

void RecordControlBarWindow::UpdateShapeMask()
{
    if (!testAttribute(Qt::WA_WState_Created))
        return;
    const double scale = devicePixelRatioF();
    const auto physical = [scale](const QRect& r) {
        return QRect(Core::SaturatingRoundToInt(r.x() * scale), Core::SaturatingRoundToInt(r.y() * scale),
                     Core::SaturatingRoundToInt(r.width() * scale), Core::SaturatingRoundToInt(r.height() * scale));
    };
    QRegion parts;
    for (QWidget* part : {static_cast<QWidget*>(m_barPlate), m_optionsHost}) {
        if (part->isVisibleTo(this))
            parts += physical(part->geometry());
    }
    // Without alpha on screen the shadow room would show black: cut the window
    // to the plate and the options. With one, the shadow room may still reach
    // into the recorded region, and the grab would record it.
    QRegion shape = parts;
    const bool alpha = RecordWindowAlpha::IsShownWithAlpha(*this);
    if (alpha) {
        const QRect window = physical(geometry());
        const QRegion recorded = QRegion(m_placement.Selection().translated(-window.topLeft())) - parts;
        shape = QRegion(QRect(QPoint(), window.size())) - recorded;
    }
    // The server keeps the shape: the moves and resizes of one show give it
    // only once.
    const WId id = winId();
    if (id == m_shapedWindow && shape == m_appliedShape)
        return;
    // Cut to the parts at a whole scale, the shape is the toolkit's mask of
    // their rectangles, which goes out on its connection without waiting
    // for the server. Otherwise the helper gives it in pixels, with no mask
    // left at the toolkit to stand for the window's shape.
    QWindow* handle = windowHandle();
    if (!alpha && scale == 1.0 && handle != nullptr) {
        handle->setMask(shape);
    } else {
        if (handle != nullptr && !handle->mask().isEmpty())
            handle->setMask(QRegion());
        if (!WindowHelper::SetBoundingRegion(id, shape))
            return;
    }
    m_shapedWindow = id;
    m_appliedShape = shape;
}

void RecordControlBarWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    try {
        if (testAttribute(Qt::WA_WState_Created))
            WindowHelper::StopEnforceTopmost(winId());
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("RecordControlBar: 停止置顶失败：") + QString::fromUtf8(error.what()));
    }
    m_blinkTimer->stop();
    StopDockTimers();
    CloseFxPopup();
}

void RecordControlBarWindow::mousePressEvent(QMouseEvent* event)
{
    if (m_isFinishing || IsFxPopupOpen() || m_placement.IsDocked() || event->button() != Qt::LeftButton ||
        windowHandle() == nullptr) {
        QWidget::mousePressEvent(event);
        return;
    }
    for (QWidget* at = childAt(event->position().toPoint()); at != nullptr && at != this; at = at->parentWidget()) {
        if (qobject_cast<QAbstractButton*>(at) != nullptr) {
            QWidget::mousePressEvent(event);
            return;
        }
    }
    Platform::X11::ToolkitConnection::ReleasePointerGrab();
    windowHandle()->startSystemMove();
    m_placement.MarkUserMoved();
    event->accept();
}

} // namespace Ostrane::Windows
