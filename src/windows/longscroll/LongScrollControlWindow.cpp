#include "windows/longscroll/LongScrollControlWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "controls/ContinuousBorder.h"
#include "controls/PathMarkup.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/ThemedContentControl.h"
#include "controls/ToolbarDivider.h"
#include "controls/ToolbarLayoutView.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/ToolbarRegistry.h"
#include "core/toolbar/ToolbarScene.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "themes/ControlResources.h"
#include "themes/ThemeResolver.h"
#include "themes/ToolbarStyleSheet.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QTransform>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <limits>

namespace Ostrane::Windows {
namespace {

using Controls::ContinuousBorder;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::StyledPath;
using Controls::TextBlock;
using Controls::ThemedContentControl;
using LongScroll::ScrollAxis;
using Platform::WindowHelper;
using Themes::ControlThemePtr;

const QString Waiting = QStringLiteral("等待接入采集循环...");
const QString Capturing = QStringLiteral("采集中...");
const QString AutoScrollTip = QStringLiteral("左键：开始/停止 · 右键：切换滚动方向");
const QString AxisBars = QStringLiteral("M5.5 6.5H18.5 M5.5 12H18.5 M5.5 17.5H18.5");
const QString VerticalChevrons = QStringLiteral("M7,11L12,6L17,11M7,13L12,18L17,13");
const QString HorizontalChevrons = QStringLiteral("M11,7L6,12L11,17M13,7L18,12L13,17");
const QString TriangleDown = QStringLiteral("M5,6 Q3.2,6 4,7.8 L10.2,17 Q11.4,19 12,19 Q12.6,19 13.8,17 L20,7.8 "
                                            "Q20.8,6 19,6 Z");
const QString TriangleUp = QStringLiteral("M5,18 Q3.2,18 4,16.2 L10.2,7 Q11.4,5 12,5 Q12.6,5 13.8,7 L20,16.2 "
                                          "Q20.8,18 19,18 Z");
const QString TriangleRight = QStringLiteral("M6,5 Q6,3.2 7.8,4 L17,10.2 Q19,11.4 19,12 Q19,12.6 17,13.8 L7.8,20 "
                                             "Q6,20.8 6,19 Z");
const QString TriangleLeft = QStringLiteral("M18,5 Q18,3.2 16.2,4 L7,10.2 Q5,11.4 5,12 Q5,12.6 7,13.8 L16.2,20 "
                                            "Q18,20.8 18,19 Z");
const char* const TagProperty = "Tag";
const Controls::BoxShadows BarShadow{Controls::BoxShadow{0, 5, 20, 0, QColor::fromRgba(0x33000000)}};

LongScrollControlWindow::SaveFileDialog& TheSaveFileDialog()
{
    static LongScrollControlWindow::SaveFileDialog dialog = [](QWidget* owner, const QString& title,
                                                               const QString& suggested, const QString& filters) {
        return QFileDialog::getSaveFileName(owner, title, suggested, filters);
    };
    return dialog;
}

std::function<qint64()>& TheTipClock()
{
    static std::function<qint64()> clock = [] {
        static QElapsedTimer timer = [] {
            QElapsedTimer started;
            started.start();
            return started;
        }();
        // Offset so that the first tip never counts as shown just now.
        return timer.elapsed() + 1'000'000;
    };
    return clock;
}

StyledPath* Path(const QString& markup, const char* fill, double size)
{
    auto* path = new StyledPath;
    path->SetData(markup);
    if (fill != nullptr)
        path->SetFillResource(QString::fromLatin1(fill));
    path->SetStretch(StyledPath::Stretch::Uniform);
    path->SetBoxSize(size, size);
    return path;
}

StyledPath* IconPath(const QString& markup, const QString& stroke = {})
{
    auto* path = new StyledPath;
    path->SetData(markup);
    StyleClasses::Set(path, QStringLiteral("icon"));
    if (!stroke.isEmpty())
        path->SetStroke(QColor::fromRgba(stroke.toUInt(nullptr, 16)));
    return path;
}

TextBlock* Text(const QString& text, const char* name, double size, const char* brush)
{
    auto* block = new TextBlock(text);
    block->setObjectName(QString::fromLatin1(name));
    block->SetFontSize(size);
    block->SetForegroundResource(QString::fromLatin1(brush));
    block->setMaximumWidth(190);
    return block;
}

ControlThemePtr SurfaceTheme(const QString& key)
{
    return Themes::ControlResources::Instance().Theme(key);
}

// An option surface with a margin around it, which a box layout keeps only
// as the margins of a host.
QWidget* OptionHost(const char* name, QWidget* content, int sideMargin)
{
    auto* host = new QWidget;
    host->setObjectName(QString::fromLatin1(name));
    auto* margin = new QHBoxLayout(host);
    margin->setContentsMargins(sideMargin, 0, sideMargin, 0);
    auto* surface = new ThemedContentControl(SurfaceTheme(QStringLiteral("OztToolbarOptionSurfaceTheme")));
    StyleClasses::Set(surface, QStringLiteral("toolOptionHost"));
    surface->SetContent(content);
    margin->addWidget(surface);
    host->hide();
    return host;
}

QPainterPath RotatedAboutCentre(const QString& markup, double degrees)
{
    const QPainterPath path = Controls::PathMarkup::Parse(markup).value_or(QPainterPath());
    const QPointF centre = path.boundingRect().center();
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotate(degrees);
    transform.translate(-centre.x(), -centre.y());
    return transform.map(path);
}

} // namespace

const QString LongScrollControlWindow::SaveAsTitle = QStringLiteral("长截图保存");

LongScrollControlWindow::LongScrollControlWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("LongScrollControlWindow"));
    setWindowTitle(QStringLiteral("Quelvora 2026"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    font.setPixelSize(12);
    setFont(font);

    auto* rootLayout = new QVBoxLayout(this);
    rootLayout->setContentsMargins(ShadowMargin);
    rootLayout->setSizeConstraint(QLayout::SetFixedSize);
    // Borders, not content controls, as the bar's two surfaces: with content
    // controls a press on the trim handle just after a trim was at times lost.
    auto* outer = new ContinuousBorder;
    outer->SetTheme(SurfaceTheme(QStringLiteral("OztContinuousToolbarSurfaceTheme")));
    outer->setObjectName(QStringLiteral("ControlBarSurface"));
    outer->SetBackgroundResource(QStringLiteral("OztControlBarOuterBrush"));
    outer->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbar"));
    outer->SetPadding(QMarginsF(1, 1, 1, 1));
    m_surface = outer;
    Themes::ToolbarStyleSheet::IncludeInto(outer);
    auto* inner = new ContinuousBorder;
    inner->SetTheme(SurfaceTheme(QStringLiteral("OztContinuousToolbarSurfaceTheme")));
    inner->SetBackgroundResource(QStringLiteral("OztPanelBrush"));
    inner->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbarInner"));
    inner->SetPadding(QMarginsF(8, 4, 8, 4));
    inner->setMinimumHeight(42);

    auto* grid = new QWidget;
    auto* columns = new QHBoxLayout(grid);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    auto* statusColumn = new QWidget;
    statusColumn->setMaximumWidth(190);
    auto* lines = new QVBoxLayout(statusColumn);
    lines->setContentsMargins(0, 0, 6, 0);
    lines->setSpacing(0);
    m_status = Text(QStringLiteral("初始化中..."), "TxtStatus", 12, "OztTextPrimaryBrush");
    m_status->SetFontWeight(700);
    m_metrics = Text(QString(), "TxtMetrics", 11, "OztTextSecondaryBrush");
    m_hint = Text(QString(), "TxtHint", 11, "OztTextSecondaryBrush");
    m_hint->hide();
    for (QWidget* line :
         {static_cast<QWidget*>(m_status), static_cast<QWidget*>(m_metrics), static_cast<QWidget*>(m_hint)})
        lines->addWidget(line);
    columns->addWidget(statusColumn, 0, Qt::AlignVCenter);

    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("ToolRow"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    BuildTools(row);
    columns->addWidget(row, 0, Qt::AlignVCenter);
    inner->SetChild(grid);
    outer->SetChild(inner);
    rootLayout->addWidget(outer);

    const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current();
    if (settings)
        m_layoutView->Apply(*settings);
    ConfigureAxis(ScrollAxis::Vertical);
}

LongScrollControlWindow::~LongScrollControlWindow() = default;

StyledButton* LongScrollControlWindow::ToolButton(const char* name, const QString& styleClass, QWidget* content)
{
    auto* button = new StyledButton;
    button->setObjectName(QString::fromLatin1(name));
    button->SetTheme(Themes::ControlResources::Instance().Theme(QStringLiteral("OztContinuousToolbarButtonTheme")));
    StyleClasses::Set(button, styleClass);
    button->setFocusPolicy(Qt::NoFocus);
    button->SetContent(content);
    return button;
}

void LongScrollControlWindow::BuildTools(QWidget* row)
{
    auto* leading = new Controls::ToolbarDivider(20, 4, row);
    leading->setObjectName(QStringLiteral("LeadingSeparator"));

    m_toggleAxisIcon = new StyledPath;
    m_toggleAxisIcon->setObjectName(QStringLiteral("ToggleAxisIcon"));
    m_toggleAxisIcon->SetStrokeResource(QStringLiteral("OztIconBrush"));
    m_toggleAxisIcon->SetStrokeThickness(3);
    m_toggleAxisIcon->SetLineCap(Qt::RoundCap);
    m_toggleAxisIcon->SetStretch(StyledPath::Stretch::Uniform);
    m_toggleAxisIcon->SetBoxSize(16, 16);
    m_toggleAxis = ToolButton("BtnToggleAxis", QStringLiteral("toolIcon"), m_toggleAxisIcon);
    connect(m_toggleAxis, &QAbstractButton::clicked, this, [this] { Raise(m_events.AxisToggleRequested); });

    auto* autoContent = new QWidget;
    auto* autoLayout = new QHBoxLayout(autoContent);
    autoLayout->setContentsMargins(0, 0, 0, 0);
    autoLayout->setSpacing(3);
    m_autoScrollText = Text(QStringLiteral("自动滚动"), "TxtAutoScroll", 12, "OztTextPrimaryBrush");
    m_autoScrollText->setAlignment(Qt::AlignCenter);
    m_directionIcon = Path(TriangleDown, "OztIconBrush", 9);
    m_directionIcon->setObjectName(QStringLiteral("AutoScrollDirectionIcon"));
    autoLayout->addWidget(m_autoScrollText, 0, Qt::AlignVCenter);
    autoLayout->addWidget(m_directionIcon, 0, Qt::AlignVCenter);
    m_autoScroll = ToolButton("BtnAutoScroll", QStringLiteral("tool"), autoContent);
    m_autoScroll->SetMinWidth(64);
    m_autoScroll->installEventFilter(this);
    connect(m_autoScroll, &QAbstractButton::clicked, this, [this] { Raise(m_events.AutoScrollRequested); });

    m_freqText = Text(QStringLiteral("频率：160ms"), "TxtAutoScrollFreq", 12, "OztTextPrimaryBrush");
    m_freqBox = OptionHost("AutoScrollFreqBox", m_freqText, 4);
    m_freqBox->installEventFilter(this);
    m_directionChipIcon = Path(TriangleDown, "OztIconBrush", 13);
    m_directionChipIcon->setObjectName(QStringLiteral("AutoScrollDirectionChipIcon"));
    m_directionBox = OptionHost("AutoScrollDirectionBox", m_directionChipIcon, 2);
    m_directionBox->setCursor(Qt::PointingHandCursor);
    m_directionBox->installEventFilter(this);

    auto* divider = new Controls::ToolbarDivider(20, 4, row);
    divider->setObjectName(QStringLiteral("TrimDivider"));

    m_manualOffsetIcon = new StyledPath;
    m_manualOffsetIcon->setObjectName(QStringLiteral("ManualOffsetIcon"));
    m_manualOffsetIcon->SetStrokeResource(QStringLiteral("OztIconBrush"));
    m_manualOffsetIcon->SetStrokeThickness(2);
    m_manualOffsetIcon->SetStretch(StyledPath::Stretch::Uniform);
    m_manualOffsetIcon->SetBoxSize(18, 18);
    m_manualOffsetIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_manualOffset = new ContinuousBorder;
    m_manualOffset->setObjectName(QStringLiteral("BtnManualOffset"));
    m_manualOffset->setFixedSize(28, 28);
    m_manualOffset->setContentsMargins(4, 0, 4, 0);
    m_manualOffset->SetCornerRadius(Controls::CornerRadius(6));
    m_manualOffset->SetChild(m_manualOffsetIcon);
    m_manualOffset->installEventFilter(this);

    m_sticker = ToolButton("BtnSticker", QStringLiteral("toolIcon"),
                           Path(Core::ToolbarRegistry::Find(QStringLiteral("sticker"))->Icon, "OztIconBrush", 16));
    m_sticker->setAccessibleName(QStringLiteral("完成并贴图"));
    connect(m_sticker, &QAbstractButton::clicked, this, [this] { Raise(m_events.StickerRequested); });
    m_quickSave = ToolButton("BtnQuickSave", QStringLiteral("toolIcon"),
                             IconPath(QStringLiteral("M 12 4 V 14 M 7 9 L 12 14 L 17 9 M 4 15 V 17 A 3 3 0 0 0 7 20 "
                                                     "H 17 A 3 3 0 0 0 20 17 V 15")));
    m_quickSave->setAccessibleName(QStringLiteral("快速保存"));
    connect(m_quickSave, &QAbstractButton::clicked, this, [this] { Raise(m_events.QuickSaveRequested); });
    m_saveAs = ToolButton("BtnSaveAs", QStringLiteral("toolIcon"),
                          Path(QStringLiteral("M15,9H5V5H15M12,19A3,3,0,0,1,9,16A3,3,0,0,1,12,13A3,3,0,0,1,15,16A3,"
                                              "3,0,0,1,12,19M17,3H5C3.89,3 3,3.9 3,5V19A2,2,0,0,0,5,21H19A2,2,0,0,0,"
                                              "21,19V7L17,3Z"),
                               "OztIconBrush", 16));
    connect(m_saveAs, &QAbstractButton::clicked, this, [this] { Raise(m_events.SaveAsRequested); });
    m_stop = ToolButton("BtnStop", QStringLiteral("toolIcon"),
                        IconPath(QStringLiteral("M 5 5 L 19 19 M 19 5 L 5 19"), QStringLiteral("FFFF5555")));
    connect(m_stop, &QAbstractButton::clicked, this, [this] { RequestCancel(); });
    m_finish = ToolButton("BtnFinish", QStringLiteral("toolIcon"),
                          IconPath(QStringLiteral("M 4 13 L 10 19 L 20 4"), QStringLiteral("FF07C160")));
    connect(m_finish, &QAbstractButton::clicked, this, [this] { RequestFinish(); });

    auto* layout = static_cast<QHBoxLayout*>(row->layout());
    const QList<QWidget*> children{leading,        m_toggleAxis, m_autoScroll, m_freqBox, m_directionBox, divider,
                                   m_manualOffset, m_sticker,    m_quickSave,  m_saveAs,  m_stop,         m_finish};
    for (QWidget* child : children)
        layout->addWidget(child, 0, Qt::AlignVCenter);

    SetTip(m_autoScroll, AutoScrollTip);
    SetTip(m_directionBox, QStringLiteral("点击切换滚动方向（右键自动滚动按钮同效）"));
    SetTip(m_sticker, QStringLiteral("完成并贴图"));
    SetTip(m_quickSave, QStringLiteral("快速保存"));
    SetTip(m_saveAs, QStringLiteral("另存为"));
    SetTip(m_stop, QStringLiteral("取消"));
    SetTip(m_finish, QStringLiteral("完成并复制到剪贴板"));
    m_tipSources = {m_toggleAxis, m_autoScroll, m_directionBox, m_manualOffset, m_sticker,
                    m_quickSave,  m_saveAs,     m_stop,         m_finish};
    for (QWidget* source : m_tipSources)
        source->installEventFilter(this);

    m_layoutView =
        new Controls::ToolbarLayoutView(row, Core::ToolbarScene::LongScroll,
                                        {{QStringLiteral("axis"), {m_toggleAxis}},
                                         {QStringLiteral("autoscroll"), {m_autoScroll, m_freqBox, m_directionBox}},
                                         {QStringLiteral("trim"), {m_manualOffset}},
                                         {QStringLiteral("sticker"), {m_sticker}},
                                         {QStringLiteral("quicksave"), {m_quickSave}},
                                         {QStringLiteral("saveas"), {m_saveAs}},
                                         {QStringLiteral("cancel"), {m_stop}},
                                         {QStringLiteral("finish"), {m_finish}}},
                                        {leading});
}

void LongScrollControlWindow::BuildTipPopup()
{
    // Most runs show no tip: the popup is built when the first one shows, so
    // the bar's show neither polishes nor lays it out.
    m_tipPopup = new QWidget(this, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    m_tipPopup->setObjectName(QStringLiteral("TipPopup"));
    m_tipPopup->setAttribute(Qt::WA_ShowWithoutActivating);
    m_tipPopup->setAttribute(Qt::WA_TranslucentBackground);
    auto* tipLayout = new QVBoxLayout(m_tipPopup);
    tipLayout->setContentsMargins(0, 0, 0, 0);
    auto* tipSurface = new ContinuousBorder;
    tipSurface->SetBackgroundResource(QStringLiteral("OztPanelBrush"));
    tipSurface->SetBorderBrushResource(QStringLiteral("OztBorderBrush"));
    tipSurface->SetBorderThickness(1);
    tipSurface->SetCornerRadiusResource(QStringLiteral("OztRadiusToolButton"));
    tipSurface->SetPadding(QMarginsF(8, 4, 8, 4));
    m_tipHost = new TextBlock;
    m_tipHost->setObjectName(QStringLiteral("TipHost"));
    m_tipHost->SetFontSize(12);
    tipSurface->SetChild(m_tipHost);
    tipLayout->addWidget(tipSurface);
}

void LongScrollControlWindow::SetTip(QWidget* source, const QString& tip)
{
    source->setProperty(TagProperty, tip);
    if (source == m_tipSource && IsTipOpen())
        m_tipHost->setText(tip);
}

void LongScrollControlWindow::Raise(const std::function<void()>& handler)
{
    if (handler)
        handler();
}

void LongScrollControlWindow::SetEvents(Events events)
{
    m_events = std::move(events);
}

void LongScrollControlWindow::SetDarkTheme(bool dark)
{
    m_dark = dark;
    Themes::ThemeResolver::SetRequestedVariant(this, dark ? Themes::ThemeVariant::Dark : Themes::ThemeVariant::Light);
}

void LongScrollControlWindow::ConfigureAxis(ScrollAxis axis)
{
    m_axis = axis;
    const bool horizontal = axis == ScrollAxis::Horizontal;
    m_manualOffset->setCursor(horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    SetTip(m_manualOffset,
           horizontal ? QStringLiteral("裁剪多余内容（左右拖动）") : QStringLiteral("裁剪多余内容（上下拖动）"));
    SetTip(m_autoScroll, AutoScrollTip);
    SetTip(m_toggleAxis, horizontal ? QStringLiteral("当前：横向长截图（点击切换为纵向）")
                                    : QStringLiteral("当前：纵向长截图（点击切换为横向）"));
    m_manualOffsetIcon->SetData(horizontal ? HorizontalChevrons : VerticalChevrons);
    m_toggleAxisIcon->SetPath(RotatedAboutCentre(AxisBars, horizontal ? 0 : 90));
    UpdateAutoScrollDirectionIcon();
    SetAutoScrollEnabled(false);
}

void LongScrollControlWindow::ConfigureCompletionShortcuts(const QString& cancelKey, const QString& finishKey)
{
    SetTip(m_stop, cancelKey.trimmed().isEmpty() ? QStringLiteral("取消")
                                                 : QStringLiteral("取消 (") + cancelKey + QLatin1Char(')'));
    SetTip(m_finish, finishKey.trimmed().isEmpty()
                         ? QStringLiteral("完成并复制到剪贴板")
                         : QStringLiteral("完成并复制到剪贴板 (") + finishKey + QLatin1Char(')'));
}

void LongScrollControlWindow::SetRegionInfo(const QRect& region)
{
    m_regionWidth = std::max(0, region.width());
    m_regionHeight = std::max(0, region.height());
    m_regionTop = region.y();
    m_regionBottom = region.y() + m_regionHeight;
    SetMetrics(QString());
    m_hint->clear();
}

void LongScrollControlWindow::SetStatus(const QString& text)
{
    m_status->setText(text.trimmed().isEmpty() ? Waiting : text);
}

QString LongScrollControlWindow::Status() const
{
    return m_status->text();
}

void LongScrollControlWindow::UpdateMetrics(int alongLength)
{
    const int length = std::max(0, alongLength);
    const bool vertical = m_axis == ScrollAxis::Vertical;
    const int width = vertical ? m_regionWidth : length;
    const int height = vertical ? length : m_regionHeight;
    m_status->setText(QString::number(width) + QStringLiteral(" × ") + QString::number(height) + QStringLiteral("px"));
    SetMetrics(QString());
    m_hint->clear();
}

void LongScrollControlWindow::SetState(const QString& status, const QString& metrics,
                                       const std::optional<QString>& hint, bool highlight, bool showHint)
{
    m_status->setText(status.trimmed().isEmpty() ? Capturing : status);
    SetMetrics(metrics);
    if (hint) {
        m_hint->setText(*hint);
        m_hint->setVisible(showHint && !hint->trimmed().isEmpty());
    }
    // An invalid colour gives the line back its brush.
    m_status->SetForeground(highlight ? QColor::fromRgba(0xFFE53935) : QColor());
}

void LongScrollControlWindow::SetMetrics(const QString& text)
{
    const bool blank = text.trimmed().isEmpty();
    m_metrics->setText(blank ? QString() : text);
    m_metrics->setVisible(!blank);
}

void LongScrollControlWindow::SetAutoScrollEnabled(bool running)
{
    m_autoScrollText->setText(running                            ? QStringLiteral("停止滚动")
                              : m_axis == ScrollAxis::Horizontal ? QStringLiteral("自动横滚")
                                                                 : QStringLiteral("自动滚动"));
    const bool boxes = running && m_layoutView->ContainsVisibleId(QStringLiteral("autoscroll"));
    m_freqBox->setVisible(boxes);
    m_directionBox->setVisible(boxes);
}

void LongScrollControlWindow::SetAutoScrollDirection(int direction)
{
    m_autoScrollDirection = direction < 0 ? -1 : 1;
}

void LongScrollControlWindow::UpdateAutoScrollDirectionIcon()
{
    const bool forward = m_autoScrollDirection > 0;
    const QString& triangle = m_axis == ScrollAxis::Horizontal ? (forward ? TriangleRight : TriangleLeft)
                                                               : (forward ? TriangleDown : TriangleUp);
    m_directionIcon->SetData(triangle);
    m_directionChipIcon->SetData(triangle);
}

void LongScrollControlWindow::SetAutoScrollIntervalMs(int intervalMs)
{
    m_freqText->setText(QStringLiteral("频率：") + QString::number(std::max(1, intervalMs)) + QStringLiteral("ms"));
}

void LongScrollControlWindow::RequestCancel()
{
    Raise(m_events.CancelRequested);
}

void LongScrollControlWindow::RequestFinish()
{
    Raise(m_events.FinishRequested);
}

// ---- tips

void LongScrollControlWindow::SetTipClock(std::function<qint64()> clock)
{
    if (clock)
        TheTipClock() = std::move(clock);
}

QString LongScrollControlWindow::CurrentTip() const
{
    return m_tipSource ? m_tipSource->property(TagProperty).toString() : QString();
}

bool LongScrollControlWindow::IsTipOpen() const
{
    return m_tipPopup != nullptr && m_tipPopup->isVisible();
}

void LongScrollControlWindow::OnTipSourceEntered(QWidget* source)
{
    if (source->property(TagProperty).toString().isEmpty())
        return;
    if (IsTipOpen() && source == m_tipSource)
        return;
    m_tipSource = source;
    if (!IsTipOpen() && TheTipClock()() - m_lastTipHideMs >= TipReshowWindowMs) {
        if (m_tipTimer == nullptr) {
            m_tipTimer = new QTimer(this);
            m_tipTimer->setObjectName(QStringLiteral("TipShowTimer"));
            m_tipTimer->setInterval(TipShowDelayMs);
            m_tipTimer->setSingleShot(true);
            connect(m_tipTimer, &QTimer::timeout, this, [this] { ShowTip(); });
        }
        m_tipTimer->stop();
        m_tipTimer->start();
        return;
    }
    ShowTip();
}

void LongScrollControlWindow::ShowTip()
{
    if (m_tipTimer != nullptr)
        m_tipTimer->stop();
    const QString tip = CurrentTip();
    if (tip.isEmpty())
        return;
    if (m_tipPopup == nullptr)
        BuildTipPopup();
    m_tipHost->setText(tip);
    const double scaling = DesktopScaling();
    const double barCentre = y() * scaling + height() * scaling / 2;
    m_tipAbove = m_regionBottom > m_regionTop && barCentre < (m_regionTop + m_regionBottom) / 2.0;
    m_tipPopup->adjustSize();
    const QPoint origin = m_tipSource->mapToGlobal(QPoint(0, 0));
    const int y = m_tipAbove ? origin.y() - 6 - m_tipPopup->height() : origin.y() + m_tipSource->height() + 6;
    m_tipPopup->move(origin.x(), y);
    m_tipPopup->show();
}

void LongScrollControlWindow::HideTip()
{
    if (m_tipTimer != nullptr)
        m_tipTimer->stop();
    if (IsTipOpen()) {
        m_tipPopup->hide();
        m_lastTipHideMs = TheTipClock()();
    }
    m_tipSource = nullptr;
}

// ---- trim drag

int LongScrollControlWindow::AlongOf(const QPoint& point) const
{
    return m_axis == ScrollAxis::Horizontal ? point.x() : point.y();
}

bool LongScrollControlWindow::OnManualOffsetEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton)
            return false;
        HideTip();
        m_dragging = true;
        m_pressAlong = AlongOf(mapFromGlobal(press->globalPosition().toPoint()));
        m_dragScaling = DesktopScaling();
        m_lastOffset = 0;
        QPoint cursor;
        m_cursorAtPress = Platform::NativeMethods::GetCursorPos(cursor);
        m_pressAlongPhysical =
            m_cursorAtPress ? AlongOf(cursor) : Core::SaturatingRoundToInt(m_pressAlong * m_dragScaling);
        Raise(m_events.ManualOffsetStarted);
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragging)
            return false;
        auto* move = static_cast<QMouseEvent*>(event);
        QPoint cursor;
        const int offset =
            m_cursorAtPress && Platform::NativeMethods::GetCursorPos(cursor)
                ? AlongOf(cursor) - m_pressAlongPhysical
                : Core::SaturatingRoundToInt((AlongOf(mapFromGlobal(move->globalPosition().toPoint())) - m_pressAlong) *
                                             m_dragScaling);
        if (offset == m_lastOffset)
            return false;
        m_lastOffset = offset;
        if (m_events.ManualOffsetChanged)
            m_events.ManualOffsetChanged(offset);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_dragging)
            return false;
        EndManualOffset(true);
        return true;
    case QEvent::Hide:
        EndManualOffset(false);
        return false;
    default:
        return false;
    }
}

void LongScrollControlWindow::EndManualOffsetWithoutPointer()
{
    EndManualOffset(false);
}

void LongScrollControlWindow::EndManualOffset(bool)
{
    // The widget's implicit grab ends with the release; nothing to free.
    if (!m_dragging)
        return;
    m_dragging = false;
    Raise(m_events.ManualOffsetReleased);
}

// ---- events

bool LongScrollControlWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_manualOffset && OnManualOffsetEvent(event))
        return true;
    if (watched == m_freqBox && event->type() == QEvent::Wheel) {
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        const int along = m_axis == ScrollAxis::Horizontal ? delta.x() : delta.y();
        if (along != 0 && m_events.AutoScrollIntervalWheel)
            m_events.AutoScrollIntervalWheel(along > 0 ? 120 : -120);
        event->accept();
        return true;
    }
    if (watched == m_autoScroll && event->type() == QEvent::ContextMenu) {
        Raise(m_events.AutoScrollDirectionFlipRequested);
        event->accept();
        return true;
    }
    if (watched == m_directionBox && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Raise(m_events.AutoScrollDirectionFlipRequested);
        return true;
    }
    if (auto* source = qobject_cast<QWidget*>(watched); source != nullptr && m_tipSources.contains(source)) {
        if (event->type() == QEvent::Enter)
            OnTipSourceEntered(source);
        else if (event->type() == QEvent::Leave && source == m_tipSource)
            HideTip();
    }
    return QWidget::eventFilter(watched, event);
}

bool LongScrollControlWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        Raise(m_events.LayoutUpdated);
    return handled;
}

void LongScrollControlWindow::setVisible(bool visible)
{
    // Laid out before its native window is made, the bar is made at its
    // size: not made at a default one and resized, which the server reports
    // back before the map.
    if (visible && !testAttribute(Qt::WA_WState_Created) && !testAttribute(Qt::WA_Resized))
        LayOut();
    QWidget::setVisible(visible);
}

void LongScrollControlWindow::LayOut()
{
    // Polished first: the styles set the fonts that the size hints read.
    ensurePolished();
    // Deepest first: a layout first activated by the show tells its parent
    // that its hint changed, and the whole bar is laid out again, a level
    // per pass of the event loop, after the first paint.
    const QList<QWidget*> widgets = findChildren<QWidget*>();
    for (auto widget = widgets.crbegin(); widget != widgets.crend(); ++widget) {
        if ((*widget)->layout() != nullptr && !(*widget)->isWindow() && (*widget)->isVisibleTo(this))
            (*widget)->layout()->activate();
    }
    adjustSize();
    // The bar is laid out at its size now: the request its building left
    // would only tell the run so again.
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
}

void LongScrollControlWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // The frameless flag already keeps the window manager's frame away, and
    // the show's callers raise the bar once it is mapped: nothing here
    // waits for the server but the compositor query of the cut.
    UpdateShapeMask();
    Raise(m_events.Opened);
}

void LongScrollControlWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateShapeMask();
}

void LongScrollControlWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A compositor may come or go before the next show.
    m_shapedRect.reset();
}

void LongScrollControlWindow::UpdateShapeMask()
{
    // Without a compositor the transparent margin would show black: cut the
    // window to the bar itself.
    if (!testAttribute(Qt::WA_WState_Created))
        return;
    const double scaling = DesktopScaling();
    const QRect bar = rect().marginsRemoved(ShadowMargin);
    const QRect physical(Core::SaturatingRoundToInt(bar.x() * scaling), Core::SaturatingRoundToInt(bar.y() * scaling),
                         Core::SaturatingRoundToInt(bar.width() * scaling),
                         Core::SaturatingRoundToInt(bar.height() * scaling));
    // The show's resize and the show itself ask for the same cut: the
    // compositor query waits for the server.
    if (m_shapedRect == physical)
        return;
    m_shapedRect = physical;
    // A compositor that came since the last show blends the shadow: the
    // whole window shows.
    const bool blended = WindowHelper::HasCompositor();
    // The shadow lies in the margin, which only a compositor shows: without
    // one the bar draws none instead of drawing its content through it.
    if (m_surface->BoxShadow().isEmpty() == blended)
        m_surface->SetBoxShadow(blended ? BarShadow : Controls::BoxShadows());
    if (blended) {
        clearMask();
        return;
    }
    // The toolkit's mask is the window's bounding shape, scaled as above;
    // sent with the window's own requests, it is in place before the map
    // without a wait.
    const QRegion cut(bar);
    if (mask() == cut && m_maskScaling != scaling)
        clearMask(); // the same mask at a new scaling is sent anew
    m_maskScaling = scaling;
    setMask(cut);
}

// ---- placement

void LongScrollControlWindow::ShowBeside(const QRect&)
{
    LayOut();
    if (!m_parked)
        show();
    WindowHelper::MakeToolWindowNoActivate(winId(), false);
    if (m_topmostEnforced)
        WindowHelper::EnforceTopmost(winId());
}

double LongScrollControlWindow::DesktopScaling() const
{
    const QScreen* shown = screen();
    const double ratio = shown != nullptr ? shown->devicePixelRatio() : 1.0;
    return ratio > 0 ? ratio : 1.0;
}

QSize LongScrollControlWindow::LaidOutSize() const
{
    return isVisible() || testAttribute(Qt::WA_Resized) ? size() : sizeHint();
}

void LongScrollControlWindow::PlaceAt(const QRect& physical)
{
    const double scaling = DesktopScaling();
    m_placedAt =
        QPoint(Core::SaturatingRoundToInt(physical.x() / scaling), Core::SaturatingRoundToInt(physical.y() / scaling));
    m_placedAtPhysical = physical.topLeft();
    m_positionResyncs = 0;
    move(*m_placedAt);
    if (!m_parked && !isVisible())
        show();
    if (isVisible() && m_topmostEnforced)
        WindowHelper::ForceTopmost(winId());
}

void LongScrollControlWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (event->spontaneous() && m_placedAt && pos() != *m_placedAt)
        QMetaObject::invokeMethod(
            this, [this] { ResyncPosition(); }, Qt::QueuedConnection);
}

void LongScrollControlWindow::ResyncPosition()
{
    // Openbox at times reports the frame's origin of before the map; the
    // server holds the window where it was put. Asking for the same spot
    // again brings the true one, without which the tips, the pointer test
    // and the group popups would work from the wrong place.
    constexpr int MaxResyncs = 3;
    if (!m_placedAt || pos() == *m_placedAt || !isVisible() || m_positionResyncs >= MaxResyncs)
        return;
    if (WindowHelper::GetWindowBounds(winId()).topLeft() != m_placedAtPhysical)
        return; // moved by the window manager: its place stands
    ++m_positionResyncs;
    move(*m_placedAt);
}

bool LongScrollControlWindow::IsPointerOver() const
{
    QPoint cursor;
    if (!isVisible() || !Platform::NativeMethods::GetCursorPos(cursor))
        return false;
    const double scaling = DesktopScaling();
    const QRect physical(Core::SaturatingRoundToInt(x() * scaling), Core::SaturatingRoundToInt(y() * scaling),
                         Core::SaturatingRoundToInt(width() * scaling), Core::SaturatingRoundToInt(height() * scaling));
    return physical.contains(cursor);
}

void LongScrollControlWindow::SetParked(bool parked)
{
    if (m_parked == parked)
        return;
    m_parked = parked;
    if (parked)
        hide();
}

void LongScrollControlWindow::SetTopmostEnforced(bool enforced)
{
    m_topmostEnforced = enforced;
    if (!testAttribute(Qt::WA_WState_Created))
        return;
    if (enforced)
        WindowHelper::EnforceTopmost(winId());
    else
        WindowHelper::StopEnforceTopmost(winId());
}

void LongScrollControlWindow::BringToTop()
{
    if (isVisible())
        WindowHelper::ForceTopmost(winId());
}

Platform::NativeHandle LongScrollControlWindow::NativeWindowId() const
{
    return isVisible() ? Platform::NativeHandle(winId()) : 0;
}

bool LongScrollControlWindow::IsVisible() const
{
    return isVisible();
}

void LongScrollControlWindow::Close()
{
    close();
}

void LongScrollControlWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    try {
        HideTip();
    } catch (...) {
    }
    if (m_closed)
        return;
    m_closed = true;
    if (testAttribute(Qt::WA_WState_Created))
        WindowHelper::StopEnforceTopmost(winId());
    Raise(m_events.Closed);
}

QString LongScrollControlWindow::SuggestedSaveAsName()
{
    return QStringLiteral("LongScreenshot_") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".png");
}

QString LongScrollControlWindow::SaveAsFilters()
{
    return QStringLiteral("PNG Image (*.png);;JPEG Image (*.jpg *.jpeg);;Bitmap Image (*.bmp)");
}

void LongScrollControlWindow::SetSaveFileDialog(SaveFileDialog dialog)
{
    if (dialog)
        TheSaveFileDialog() = std::move(dialog);
}

QCoro::Task<std::optional<QString>> LongScrollControlWindow::PickSaveAsPathAsync()
{
    try {
        const QString path = TheSaveFileDialog()(this, SaveAsTitle, SuggestedSaveAsName(), SaveAsFilters());
        if (path.isEmpty())
            co_return std::nullopt;
        co_return path;
    } catch (const std::exception& exception) {
        Core::AppLogger::Warn(QStringLiteral("LegacyLongScrollSession: 保存文件对话框不可用：") +
                              QString::fromUtf8(exception.what()));
        co_return std::nullopt;
    }
}

std::unique_ptr<LongScroll::LongScrollControlBar> LongScrollControlWindowFactory::CreateControlWindow()
{
    return std::make_unique<LongScrollControlWindow>();
}

} // namespace Ostrane::Windows
