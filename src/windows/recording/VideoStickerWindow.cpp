#include "windows/recording/VideoStickerWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/ActionOnDispose.h"
#include "base/util/Numeric.h"
#include "controls/CachedPathFill.h"
#include "controls/ContinuousBorder.h"
#include "controls/LayoutMetrics.h"
#include "controls/MenuEntry.h"
#include "controls/RecentImages.h"
#include "controls/SelectionVisuals.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledCheckBox.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/ToolbarLayoutView.h"
#include "core/recording/FfmpegPlayerSurface.h"
#include "core/recording/TempSpace.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/ToolbarSceneDefinition.h"
#include "core/toolbar/ToolbarScenes.h"
#include "platform/monitors/MonitorHelper.h"
#include "platform/windows/WindowHelper.h"
#include "platform/windows/WindowPresentationHelper.h"
#include "platform/x11/NetWmStateEchoes.h"
#include "services/recording/IRecordOverlay.h"
#include "themes/ToolbarCorners.h"
#include "windows/recording/PreviewPlaybackControls.h"
#include "windows/recording/RecordWindowAlpha.h"
#include "windows/recording/RecordWindowPolish.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::LayoutMetrics;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::StyledPath;
using Controls::TextBlock;
using Core::AppLogger;
using Platform::WindowHelper;

namespace {

const QString NoPlaybackSuffix = QStringLiteral("（文件仍在，可直接保存或复制）");
constexpr int RevealFrameMs = 16;

// A layer of the plate that paints itself and lets the pointer through.
class PaintLayer final : public QWidget
{
public:
    using Painter = std::function<void(QPainter&, const QRect&)>;

    PaintLayer(const QString& name, Painter painter, QWidget* parent)
        : QWidget(parent)
        , m_painter(std::move(painter))
    {
        setObjectName(name);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_painter(painter, rect());
    }

private:
    Painter m_painter;
};

// The selection border around the plate, as the settings give it.
struct PlateFrame
{
    QSize Area;
    double PlateWidth = 0;
    double PlateHeight = 0;
    double Radius = 0;
    int Thickness = 0;
    QString Style;
    QRgb Color = 0;
    bool operator==(const PlateFrame& other) const = default;
};

void StrokePlateFrame(QPainter& painter, const PlateFrame& frame)
{
    const int t = frame.Thickness;
    const std::optional<QPen> pen = Controls::SelectionVisuals::BuildBorderPen(frame.Style, frame.Color, t);
    if (!pen)
        return;
    QPen stroke = *pen;
    stroke.setWidthF(t);
    const QVector<qreal> dash = Controls::SelectionVisuals::BuildBorderDash(frame.Style, t);
    if (!dash.isEmpty())
        stroke.setDashPattern(dash);
    const double margin = std::floor(t / 2.0);
    const QPainterPath path = Controls::SelectionVisuals::BuildRoundedOutline(
        QRectF(margin, margin, std::max(0.0, frame.PlateWidth - t), std::max(0.0, frame.PlateHeight - t)),
        std::max(0.0, frame.Radius - margin));
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

// The frame stroked onto a clear image of its layer, and the parts of the
// image that hold any of it.
struct PlateFrameLook
{
    QImage Image;
    QList<QRect> Parts;
};

// Tiles of this many pixels square: the frame's clear middle is left out.
constexpr int FrameTile = 32;

// The rows of tiles of the image, each cut to the run of tiles from its first
// to its last one with a pixel that is not clear.
QList<QRect> PaintedParts(const QImage& image)
{
    QList<QRect> parts;
    for (int top = 0; top < image.height(); top += FrameTile) {
        const int rows = std::min(FrameTile, image.height() - top);
        int first = -1;
        int last = -1;
        for (int left = 0; left < image.width(); left += FrameTile) {
            const int columns = std::min(FrameTile, image.width() - left);
            bool painted = false;
            for (int y = top; y < top + rows && !painted; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y)) + left;
                painted = std::any_of(line, line + columns, [](QRgb pixel) { return pixel != 0; });
            }
            if (!painted)
                continue;
            if (first >= 0 && left > last + FrameTile) {
                parts.append(QRect(first, top, last + FrameTile - first, rows).intersected(image.rect()));
                first = -1;
            }
            if (first < 0)
                first = left;
            last = left;
        }
        if (first >= 0)
            parts.append(QRect(first, top, last + FrameTile - first, rows).intersected(image.rect()));
    }
    return parts;
}

// The frame's look, kept for the last few: its parts blitted give the pixels
// of the stroke itself, and its clear middle costs nothing.
PlateFrameLook FrameLook(const PlateFrame& frame)
{
    static Controls::RecentImages<PlateFrame, PlateFrameLook> frames(4);
    QPointF unused;
    return frames.Get(frame, &unused, [&frame](QPointF*) {
        QImage image(frame.Area, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            StrokePlateFrame(painter, frame);
        }
        QList<QRect> parts = PaintedParts(image);
        return PlateFrameLook{std::move(image), std::move(parts)};
    });
}

StyledButton* ToolButton(const QString& name, const QStringList& classes, const QString& toolTip, QWidget* content)
{
    auto* button = new StyledButton;
    button->setObjectName(name);
    for (const QString& styleClass : classes)
        StyleClasses::Set(button, styleClass);
    button->setFocusPolicy(Qt::NoFocus);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    if (content)
        button->SetContent(content);
    return button;
}

StyledPath* IconPath(const QString& markup, bool fill = false)
{
    auto* path = new StyledPath;
    StyleClasses::Set(path, QStringLiteral("icon"));
    if (fill)
        StyleClasses::Set(path, QStringLiteral("iconFill"));
    path->SetData(markup);
    return path;
}

QWidget* Separator(const QString& name)
{
    auto* separator = new ContinuousBorder;
    separator->setObjectName(name);
    separator->SetBackgroundResource(QStringLiteral("OztSeparatorBrush"));
    separator->setFixedSize(1, 16);
    return separator;
}

TextBlock* Text(const QString& name, const QString& text, double size = 0)
{
    auto* block = new TextBlock(text);
    block->setObjectName(name);
    if (size > 0)
        block->SetFontSize(size);
    return block;
}

QHBoxLayout* Row(QWidget* host, int spacing)
{
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// A part shown in a shown window asks for its paint at the next pass of the
// event loop, which may come after the frame already due: it is painted
// with that frame instead, and no second frame repaints it.
void ShowInFrameDue(QWidget* part)
{
    part->show();
    RecordWindowPolish::DropPosted(*part, QEvent::UpdateLater);
    part->update();
}

int WidthOf(TextBlock* block, const QString& sample)
{
    const QString old = block->text();
    block->setText(sample);
    const int width = LayoutMetrics::MeasureNow(block).width();
    block->setText(old);
    return width;
}

} // namespace

VideoStickerWindow::VideoStickerWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("VideoStickerWindow"));
    setWindowTitle(QStringLiteral("Tamrix 录屏预览"));
    RecordWindowAlpha::RequestWhereComposited(*this);
    setFont(QFont(QStringLiteral("Microsoft YaHei UI")));
    setFocusPolicy(Qt::StrongFocus);
    m_playback = std::make_unique<PreviewPlaybackControls>(
        PreviewPlaybackControls::Host{[this] { return m_player.get(); }, [this] { return m_closed; },
                                      [this] { return m_noPlayback; }, [this] { return m_encoding; }});
    BuildLayout();
    Themes::ToolbarCorners::IncludeInto(this);
    for (auto* button : findChildren<StyledButton*>())
        button->RefreshStyle();
    ApplyCustomToolbar();
    // The clocks keep the width of their widest look, so they never jitter.
    for (TextBlock* clock : {m_playback->PositionText(), m_playback->DurationText()})
        clock->setMinimumWidth(WidthOf(clock, QStringLiteral("00:00")));
    if (auto* percent = findChild<TextBlock*>(QStringLiteral("TxtEncPct")))
        percent->setMinimumWidth(WidthOf(percent, QStringLiteral("100%")));
}

VideoStickerWindow::~VideoStickerWindow()
{
    ReleasePlayer();
}

void VideoStickerWindow::BuildLayout()
{
    auto* root = new QGridLayout(this);
    root->setObjectName(QStringLiteral("Root"));
    root->setContentsMargins(int(SideMargin), int(TopMargin), int(SideMargin), int(VideoStickerGeometry::BottomMargin));
    root->setHorizontalSpacing(0);
    root->setVerticalSpacing(int(VideoStickerGeometry::ToolbarGap));

    m_plate = new ContinuousBorder;
    m_plate->setObjectName(QStringLiteral("VideoPlate"));
    m_plate->SetCornerRadius(Controls::CornerRadius(12));
    // Without alpha the plate's black shadow lies only on the window's black
    // (the toolbar, painted after it, covers the rest): it would show nothing.
    if (testAttribute(Qt::WA_TranslucentBackground))
        m_plate->SetBoxShadowResource(QStringLiteral("OztShadowOverlay"));
    m_plateInner = new ContinuousBorder;
    m_plateInner->setObjectName(QStringLiteral("VideoPlateInner"));
    m_plateInner->SetBackgroundResource(QStringLiteral("OztPlayerBgBrush"));
    m_plateInner->SetCornerRadius(Controls::CornerRadius(DefaultPlateRadius));
    m_videoArea = new QWidget;
    m_videoArea->setObjectName(QStringLiteral("VideoArea"));
    m_plateInner->SetChild(m_videoArea);
    m_plate->SetChild(m_plateInner);

    const auto outline = [this](const QRect& area) {
        return Controls::SelectionVisuals::BuildRoundedOutline(QRectF(area), m_plateRadius);
    };
    auto* backdrop = new PaintLayer(
        QStringLiteral("PlateBackdrop"),
        [this, outline](QPainter& painter, const QRect& area) {
            const QBrush background = m_plateInner->Background();
            // The inner box below fills the same brush to its own corners and
            // covers all else: an opaque one leaves only the corners to fill.
            if (background.isOpaque()) {
                const int corner = int(std::ceil(m_plateRadius)) + 2;
                QRegion corners;
                for (const QPoint& at : {area.topLeft(), QPoint(area.right() + 1 - corner, area.top()),
                                         QPoint(area.left(), area.bottom() + 1 - corner),
                                         QPoint(area.right() + 1 - corner, area.bottom() + 1 - corner)})
                    corners += QRect(at, QSize(corner, corner));
                painter.setClipRegion(corners, Qt::IntersectClip);
            }
            painter.fillPath(outline(area), background);
        },
        m_videoArea);
    m_playerHost = new PaintLayer(
        QStringLiteral("PlayerHost"),
        [this, outline](QPainter& painter, const QRect& area) {
            if (!m_player || m_player->Bitmap().isNull())
                return;
            const QImage& bitmap = m_player->Bitmap();
            // Uniform: the whole picture, centred, its aspect kept.
            QSizeF size = QSizeF(bitmap.size()).scaled(QSizeF(area.size()), Qt::KeepAspectRatio);
            const QRectF target(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
            painter.setClipPath(outline(area));
            painter.drawImage(target, bitmap);
        },
        m_videoArea);
    m_unavailable = new QWidget(m_videoArea);
    m_unavailable->setObjectName(QStringLiteral("UnavailablePanel"));
    auto* panel = new QVBoxLayout(m_unavailable);
    panel->setSpacing(6);
    panel->setAlignment(Qt::AlignCenter);
    TextBlock* title = Text(QStringLiteral("TxtUnavailableTitle"), QStringLiteral("预览不可用"));
    title->SetForegroundResource(QStringLiteral("OztTextSecondaryBrush"));
    m_txtUnavailable = Text(QStringLiteral("TxtUnavailable"), QString(), 12);
    m_txtUnavailable->SetForegroundResource(QStringLiteral("OztTextMutedBrush"));
    m_txtUnavailable->setWordWrap(true);
    m_txtUnavailable->setAlignment(Qt::AlignCenter);
    m_txtUnavailable->setMaximumWidth(320);
    title->setAlignment(Qt::AlignCenter);
    panel->addWidget(title, 0, Qt::AlignHCenter);
    panel->addWidget(m_txtUnavailable, 0, Qt::AlignHCenter);
    m_unavailable->hide();
    m_frameOverlay = new PaintLayer(
        QStringLiteral("FrameOverlay"),
        [this](QPainter& painter, const QRect& area) {
            const auto settings = Core::AppSettings::Current();
            const PlateFrame frame{area.size(),
                                   m_plateWidth,
                                   m_plateHeight,
                                   m_plateRadius,
                                   settings->SelectionBorderThickness,
                                   settings->SelectionBorderStyle,
                                   QRgb(settings->SelectionBorderColorArgb)};
            // Drawn from the image of its look where that blends alike: a
            // dashed outline around a large plate is many dashes to stroke
            // and fill at every new preview.
            if (painter.device()->devicePixelRatio() == 1 && Controls::CachedPathFill::BlitsExactly(painter)) {
                const PlateFrameLook look = FrameLook(frame);
                for (const QRect& part : look.Parts)
                    painter.drawImage(part.topLeft(), look.Image, part);
            } else {
                StrokePlateFrame(painter, frame);
            }
        },
        m_videoArea);
    for (QWidget* layer : {static_cast<QWidget*>(backdrop), m_playerHost, m_unavailable, m_frameOverlay})
        layer->setGeometry(0, 0, 120, 90);

    root->addWidget(m_plate, 0, 0, Qt::AlignHCenter | Qt::AlignTop);
    root->addWidget(BuildToolbar(), 1, 0, Qt::AlignRight | Qt::AlignTop);
}

QWidget* VideoStickerWindow::BuildToolbar()
{
    m_toolbarOuter = new ContinuousBorder;
    m_toolbarOuter->setObjectName(QStringLiteral("ToolbarOuter"));
    m_toolbarOuter->SetBackgroundResource(QStringLiteral("OztControlBarOuterBrush"));
    m_toolbarOuter->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbar"));
    m_toolbarOuter->SetBoxShadowResource(QStringLiteral("OztShadowOverlay"));
    m_toolbarOuter->SetPadding(QMarginsF(1, 1, 1, 1));
    auto* inner = new ContinuousBorder;
    inner->setObjectName(QStringLiteral("ToolbarInner"));
    inner->SetBackgroundResource(QStringLiteral("OztPanelBrush"));
    inner->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbarInner"));
    inner->SetPadding(QMarginsF(8, 4, 8, 4));
    inner->setMinimumHeight(42);
    m_row = new QWidget;
    m_row->setObjectName(QStringLiteral("ToolbarRow"));
    QHBoxLayout* row = Row(m_row, 4);
    row->setAlignment(Qt::AlignVCenter);
    m_sepActions = Separator(QStringLiteral("SepActions"));
    for (QWidget* child : {m_playback->Group(), BuildExportGroup(), m_sepActions, BuildActionGroup(), BuildEncRow()})
        row->addWidget(child, 0, Qt::AlignVCenter);
    inner->SetChild(m_row);
    m_toolbarOuter->SetChild(inner);
    return m_toolbarOuter;
}

QWidget* VideoStickerWindow::BuildExportGroup()
{
    m_exportGroup = new QWidget;
    m_exportGroup->setObjectName(QStringLiteral("ExportGroup"));
    QHBoxLayout* row = Row(m_exportGroup, 4);
    auto* content = new QWidget;
    QHBoxLayout* contentRow = Row(content, 4);
    m_txtFormat = Text(QStringLiteral("TxtFormat"), QStringLiteral("MP4"));
    contentRow->addWidget(m_txtFormat, 0, Qt::AlignVCenter);
    StyledPath* chevron = IconPath(QStringLiteral("M0,2 L4,6 L8,2"));
    chevron->SetBoxSize(8, 8);
    contentRow->addWidget(chevron, 0, Qt::AlignVCenter);
    StyledButton* format =
        ToolButton(QStringLiteral("BtnFormat"), {QStringLiteral("tool")}, QStringLiteral("选择导出格式"), content);
    connect(format, &QAbstractButton::clicked, this,
            [this, format] { Controls::MenuEntry::OpenUnder(FormatMenu(), format); });
    row->addWidget(format, 0, Qt::AlignVCenter);
    auto* burn = new Controls::StyledCheckBox(QStringLiteral("进度条"));
    m_chkBurn = burn;
    burn->setObjectName(QStringLiteral("ChkBurn"));
    StyleClasses::Set(burn, QStringLiteral("toolCheck"));
    burn->setFocusPolicy(Qt::NoFocus);
    burn->setToolTip(QStringLiteral("导出时在画面底部添加一条进度条（黑底轨＋蓝色进度，通栏贴底，不可逆）"));
    row->addWidget(burn, 0, Qt::AlignVCenter);
    connect(burn, &QAbstractButton::toggled, this, [this](bool on) { PersistBurn(on); });
    return m_exportGroup;
}

QWidget* VideoStickerWindow::BuildActionGroup()
{
    m_actionGroup = new QWidget;
    m_actionGroup->setObjectName(QStringLiteral("ActionGroup"));
    QHBoxLayout* row = Row(m_actionGroup, 0);
    StyledPath* saveAs =
        IconPath(QStringLiteral("M15,9H5V5H15M12,19A3,3 0 0,1 9,16A3,3 0 0,1 12,13A3,3 0 0,1 15,16A3,3 0 0,1 12,19M17,"
                                "3H5C3.89,3 3,3.9 3,5V19A2,2 0 0,0 5,21H19A2,2 0 0,0 21,19V7L17,3Z"),
                 true);
    saveAs->SetFillResource(QStringLiteral("OztIconBrush"));
    saveAs->SetBoxSize(16, 16);
    m_btnClose = ToolButton(QStringLiteral("BtnClose"), {QStringLiteral("toolIcon")},
                            QStringLiteral("关闭（忘掉本次录制）(Esc)"),
                            IconPath(QStringLiteral("M 4 4 L 20 20 M 20 4 L 4 20")));
    const QList<QWidget*> buttons{
        ToolButton(QStringLiteral("BtnCopy"), {QStringLiteral("toolIcon")},
                   QStringLiteral("复制视频文件到剪贴板 (Ctrl+Shift+C)"),
                   IconPath(QStringLiteral(
                       "M 4 11.5 A 1.5 1.5 0 0 1 5.5 10 H 12.5 A 1.5 1.5 0 0 1 14 11.5 V 18.5 A 1.5 1.5 0 0 1 12.5 20 "
                       "H 5.5 A 1.5 1.5 0 0 1 4 18.5 Z M 10 10 V 5.5 A 1.5 1.5 0 0 1 11.5 4 H 18.5 A 1.5 1.5 0 0 1 20 "
                       "5.5 V 12.5 A 1.5 1.5 0 0 1 18.5 14 H 14"))),
        ToolButton(QStringLiteral("BtnQuickSave"), {QStringLiteral("toolIcon")}, QStringLiteral("快速保存 (Ctrl+S)"),
                   IconPath(QStringLiteral("M 12 4 V 14 M 7 9 L 12 14 L 17 9 M 4 15 V 17 A 3 3 0 0 0 7 20 H 17 A 3 3 0 "
                                           "0 0 20 17 V 15"))),
        ToolButton(QStringLiteral("BtnSaveAs"), {QStringLiteral("toolIcon")}, QStringLiteral("另存为 (Ctrl+Shift+S)"),
                   saveAs),
        m_btnClose,
    };
    for (QWidget* button : buttons)
        row->addWidget(button, 0, Qt::AlignVCenter);
    connect(m_btnClose, &QAbstractButton::clicked, this, &VideoStickerWindow::OnCloseClick);
    connect(static_cast<StyledButton*>(buttons[0]), &QAbstractButton::clicked, this, [this] { CopyAsync(); });
    connect(static_cast<StyledButton*>(buttons[1]), &QAbstractButton::clicked, this, [this] { QuickSaveAsync(); });
    connect(static_cast<StyledButton*>(buttons[2]), &QAbstractButton::clicked, this, [this] { SaveAsAsync(); });
    return m_actionGroup;
}

QWidget* VideoStickerWindow::BuildEncRow()
{
    m_encRow = new QWidget;
    m_encRow->setObjectName(QStringLiteral("EncRow"));
    QHBoxLayout* row = Row(m_encRow, 8);
    m_txtEncPct = Text(QStringLiteral("TxtEncPct"), QStringLiteral("0%"));
    row->addWidget(m_txtEncPct, 0, Qt::AlignVCenter);
    auto* track = new ContinuousBorder;
    track->setObjectName(QStringLiteral("EncTrack"));
    track->SetBackgroundResource(QStringLiteral("OztSeparatorBrush"));
    track->setMinimumWidth(150);
    track->setFixedHeight(4);
    auto* fill = new ContinuousBorder(track);
    fill->setObjectName(QStringLiteral("EncFill"));
    fill->SetBackgroundResource(QStringLiteral("OztPlayerProgressBrush"));
    fill->setGeometry(0, 0, 0, 4);
    m_encTrack = track;
    m_encFill = fill;
    row->addWidget(track, 0, Qt::AlignVCenter);
    m_txtEncLabel = Text(QStringLiteral("TxtEncLabel"), QStringLiteral("正在转换…"), 12);
    row->addWidget(m_txtEncLabel, 0, Qt::AlignVCenter);
    auto* failRow = new QWidget;
    failRow->setObjectName(QStringLiteral("EncFailRow"));
    QHBoxLayout* fail = Row(failRow, 6);
    TextBlock* error = Text(QStringLiteral("TxtEncErr"), QStringLiteral("转换失败"), 12);
    m_txtEncErr = error;
    m_encFailRow = failRow;
    error->SetForegroundResource(QStringLiteral("OztPlayerDangerBrush"));
    error->setMaximumWidth(220);
    fail->addWidget(error, 0, Qt::AlignVCenter);
    const QStringList outlined{QStringLiteral("tool"), QStringLiteral("outlined")};
    StyledButton* retry = ToolButton(QStringLiteral("BtnEncRetry"), outlined, {}, Text({}, QStringLiteral("重试")));
    StyledButton* asMp4 = ToolButton(QStringLiteral("BtnEncMp4"), outlined, {}, Text({}, QStringLiteral("改存 MP4")));
    connect(retry, &QAbstractButton::clicked, this, &VideoStickerWindow::OnEncRetryClick);
    connect(asMp4, &QAbstractButton::clicked, this, &VideoStickerWindow::OnEncMp4Click);
    fail->addWidget(retry);
    fail->addWidget(asMp4);
    failRow->hide();
    row->addWidget(failRow, 0, Qt::AlignVCenter);
    StyledButton* minimize =
        ToolButton(QStringLiteral("BtnEncMinimize"), outlined, QStringLiteral("收进任务栏，转码不停，点任务栏图标回来"),
                   Text({}, QStringLiteral("最小化")));
    connect(minimize, &QAbstractButton::clicked, this, &VideoStickerWindow::OnEncMinimizeClick);
    row->addWidget(minimize, 0, Qt::AlignVCenter);
    m_encRow->hide();
    return m_encRow;
}

QWidget* VideoStickerWindow::CloseButton() const
{
    return m_btnClose;
}

void VideoStickerWindow::ApplyCustomToolbar()
{
    const auto settings = Core::AppSettings::Current();
    const Core::ToolbarSceneDefinition& scene = Core::ToolbarScenes::Definition(Core::ToolbarScene::VideoPreview);
    if (scene.Normalize(Core::ToolbarScenes::Read(*settings, Core::ToolbarScene::VideoPreview)) ==
        scene.DefaultLayout())
        return;
    QList<QWidget*> actions;
    for (const QString& name : {QStringLiteral("BtnCopy"), QStringLiteral("BtnQuickSave"), QStringLiteral("BtnSaveAs"),
                                QStringLiteral("BtnClose")})
        actions.append(m_actionGroup->findChild<QWidget*>(name));
    Controls::ToolbarLayoutView::ToolMap tools{
        {QStringLiteral("playback"), {m_playback->Group()}},
        {QStringLiteral("export"), {m_exportGroup}},
        {QStringLiteral("copy"), {actions[0]}},
        {QStringLiteral("quicksave"), {actions[1]}},
        {QStringLiteral("saveas"), {actions[2]}},
        {QStringLiteral("close"), {actions[3]}},
    };
    auto* row = static_cast<QHBoxLayout*>(m_row->layout());
    // The action buttons become tools of the row itself; their group stays, empty.
    for (QWidget* action : actions)
        row->addWidget(action, 0, Qt::AlignVCenter);
    row->removeWidget(m_actionGroup);
    row->removeWidget(m_encRow);
    QWidget* separator = m_playback->Separator();
    m_playback->Group()->layout()->removeWidget(separator);
    separator->setParent(m_row);
    row->insertWidget(1, separator, 0, Qt::AlignVCenter);
    m_layoutView = new Controls::ToolbarLayoutView(m_row, Core::ToolbarScene::VideoPreview, tools);
    m_layoutView->setParent(this);
    m_layoutView->Apply(*settings);
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* item = row->itemAt(i)->widget())
            m_toolbarItems.append(item);
    for (const auto& [id, controls] : tools)
        for (QWidget* control : controls)
            m_controlIds.insert(control, id);
    row->addWidget(m_actionGroup, 0, Qt::AlignVCenter);
    row->addWidget(m_encRow, 0, Qt::AlignVCenter);
}

QSizeF VideoStickerWindow::MeasureToolbar() const
{
    return QSizeF(LayoutMetrics::MeasureNow(m_toolbarOuter));
}

void VideoStickerWindow::SetupPreview(const QString& masterPath, const QString& sessionDir, const QRect& region,
                                      const QString& presetId, double durationSec, double scale, QSize masterSize)
{
    m_setUp = true;
    m_masterPath = masterPath;
    m_sessionDir = sessionDir;
    m_presetId = presetId;
    m_durationSec = durationSec;
    m_fallbackDuration = std::max(0.1, durationSec);
    m_playback->SetFallbackDuration(m_fallbackDuration);
    m_scale = scale > 0 ? scale : 1.0;
    const auto settings = Core::AppSettings::Current();
    ReadExportChoices();

    m_workArea = Platform::MonitorHelper::GetMonitorAndWorkAreaForRegion(region).WorkArea;
    const VideoStickerPlacement placement = VideoStickerGeometry::Place(region, m_scale, masterSize, MeasureToolbar(),
                                                                        m_workArea, settings->CaptureCornerRadius);
    if (placement.MasterMissing)
        AppLogger::Warn(
            QStringLiteral("VideoStickerWindow: 母带尺寸没探到，画面卡回落到选区尺寸（可能露出一条底色缝）"));
    if (!placement.ScaleLog.isEmpty())
        AppLogger::Info(placement.ScaleLog);
    m_plateWidth = placement.PlateWidth;
    m_plateHeight = placement.PlateHeight;
    m_plateRadius = placement.PlateRadius;
    m_contentWidth = placement.ContentWidth;
    m_windowHeight = placement.WindowHeight;
    const QSize plate(VideoStickerGeometry::Round(m_plateWidth), VideoStickerGeometry::Round(m_plateHeight));
    m_plate->setFixedSize(plate);
    m_plate->SetCornerRadius(Controls::CornerRadius(m_plateRadius + 1));
    m_plateInner->SetCornerRadius(Controls::CornerRadius(m_plateRadius));
    for (QWidget* layer : m_videoArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        layer->setGeometry(0, 0, plate.width(), plate.height());
    ApplyPlateFrame();
    m_windowWidth = placement.WindowWidth;
    setFixedSize(VideoStickerGeometry::Round(m_windowWidth), VideoStickerGeometry::Round(m_windowHeight));
    MoveToPhysical(placement.Position);
    // Polished and laid out at its size once placed: the show only maps it.
    RecordWindowPolish::PolishNow(*this);
}

void VideoStickerWindow::ApplyPlateFrame()
{
    const int thickness = Core::AppSettings::Current()->SelectionBorderThickness;
    m_frameOverlay->setVisible(thickness > 0);
    m_frameOverlay->update();
}

void VideoStickerWindow::MoveToPhysical(QPoint position)
{
    m_physicalPos = position;
    move(VideoStickerGeometry::Round(position.x() / m_scale), VideoStickerGeometry::Round(position.y() / m_scale));
    if (testAttribute(Qt::WA_WState_Created) && m_scale != 1.0)
        WindowHelper::SetWindowBounds(winId(), QRect(position, QSize(VideoStickerGeometry::Round(width() * m_scale),
                                                                     VideoStickerGeometry::Round(height() * m_scale))));
}

void VideoStickerWindow::RepinWidth()
{
    if (!m_setUp)
        return;
    const double toolbarWidth = MeasureToolbar().width();
    const double target = m_actionGroup->isVisibleTo(this) ? m_contentWidth : std::max(m_contentWidth, toolbarWidth);
    if (std::abs(target - (m_windowWidth - 2 * SideMargin)) >= 0.5) {
        const double oldOffset = VideoStickerGeometry::PlateOffsetX(m_windowWidth, m_plateWidth);
        m_windowWidth = target + 2 * SideMargin;
        const double newOffset = VideoStickerGeometry::PlateOffsetX(m_windowWidth, m_plateWidth);
        setFixedSize(VideoStickerGeometry::Round(m_windowWidth), VideoStickerGeometry::Round(m_windowHeight));
        // The plate keeps its place on the screen.
        QPoint position = m_physicalPos;
        position.rx() +=
            VideoStickerGeometry::Round(m_scale * oldOffset) - VideoStickerGeometry::Round(m_scale * newOffset);
        MoveToPhysical(VideoStickerGeometry::ClampIntoWorkArea(position, m_windowWidth, m_windowHeight, m_plateWidth,
                                                               toolbarWidth, m_scale, m_workArea));
    }
    // The toolbar takes its new width now, not at the next pass of the event
    // loop: measured inside its old width, its groups were stretched to fill
    // it, and the next frame would show them so.
    layout()->activate();
}

void VideoStickerWindow::ShowActionGroup(bool show)
{
    m_actionGroup->setVisible(show);
    m_exportGroup->setVisible(show);
    m_sepActions->setVisible(show);
    m_playback->Group()->setVisible(show && !m_noPlayback);
    if (m_layoutView) {
        for (QWidget* item : m_toolbarItems) {
            const QString id = m_controlIds.value(item);
            const bool shown = show && (id.isEmpty() || m_layoutView->ContainsVisibleId(id)) &&
                               !(item == m_playback->Group() && m_noPlayback);
            item->setVisible(shown);
        }
        m_layoutView->SetPresented(
            show, [this](const QString& id) { return !(id == QStringLiteral("playback") && m_noPlayback); });
    }
    RepinWidth();
}

void VideoStickerWindow::ShowNoPlayback(const QString& reason)
{
    m_noPlayback = true;
    m_playback->Group()->hide();
    m_txtUnavailable->setText(reason + NoPlaybackSuffix);
    ShowInFrameDue(m_unavailable);
    AppLogger::Warn(QStringLiteral("VideoStickerWindow: 预览不可用——") + reason);
    RepinWidth();
}

void VideoStickerWindow::paintEvent(QPaintEvent* event)
{
    RecordWindowAlpha::PaintBackdrop(*this, *event);
}

void VideoStickerWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_opened || !m_setUp)
        return;
    m_opened = true;
    // About to be mapped: the toolkit wrote the stays-on-top states itself
    // and need not read them back before the first frame.
    if (QWindow* window = windowHandle())
        Platform::X11::NetWmStateEchoes::ExpectBeforeFirstMap(*window);
    OnOpenedAsync();
}

QCoro::Task<> VideoStickerWindow::OnOpenedAsync()
{
    const QPointer<VideoStickerWindow> guard(this);
    m_shown.start();
    // Mapped above by its flag: the guard keeps it there.
    if (winId())
        WindowHelper::GuardTopmost(winId());
    m_player = std::make_unique<Core::FfmpegPlayerSurface>(m_windowsEngine);
    Core::FfmpegPlayerSurface* player = m_player.get();
    bool ok = false;
    try {
        QCoro::Task<bool> init = player->InitAsync(m_masterPath, Core::AppSettings::Current()->RecPreviewLoop);
        ok = co_await std::move(init);
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("VideoStickerWindow: 预览引擎异常：") + QString::fromUtf8(error.what()));
        ok = false;
    }
    // Closed meanwhile: the player went with it and this result means nothing.
    if (!guard || m_closed || m_player.get() != player)
        co_return;
    if (ok && !player->Bitmap().isNull()) {
        connect(player, &Core::FfmpegPlayerSurface::FramePresented, this, [this] {
            m_playerHost->update();
            RevealAfterFrame();
        });
        player->Play();
        m_playback->StartPolling();
        co_return;
    }
    const QString reason = player->LastError().isEmpty() ? QStringLiteral("未知原因") : player->LastError();
    ShowNoPlayback(reason);
    RevealAfterFrame();
}

void VideoStickerWindow::RevealAfterFrame()
{
    if (m_revealed || m_revealRequested)
        return;
    m_revealRequested = true;
    AppLogger::Info(
        QStringLiteral("VideoStickerWindow: 内容就绪，距 Show %1ms，再排一帧后揭开").arg(m_shown.elapsed()));
    QTimer::singleShot(RevealFrameMs, this, [this] {
        RevealNow();
        AppLogger::Info(QStringLiteral("VideoStickerWindow: 已揭开 cloak，距 Show %1ms").arg(m_shown.elapsed()));
    });
}

void VideoStickerWindow::RevealNow()
{
    m_revealed = true;
    if (const std::function<void()> gate = std::exchange(m_revealGate, {}))
        gate();
}

void VideoStickerWindow::TogglePlayback()
{
    if (!m_noPlayback)
        m_playback->OnPlayPauseClick();
}

void VideoStickerWindow::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (event->key() == Qt::Key_Space) {
        TogglePlayback();
        event->accept();
        return;
    }
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    if (ctrl && event->key() == Qt::Key_S) {
        if (shift)
            SaveAsAsync();
        else
            QuickSaveAsync();
        event->accept();
        return;
    }
    if (ctrl && shift && event->key() == Qt::Key_C) {
        CopyAsync();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape || (ctrl && event->key() == Qt::Key_Delete)) {
        OnCloseClick();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VideoStickerWindow::mousePressEvent(QMouseEvent* event)
{
    // A press no control took moves the window, as its title bar would.
    if (m_move.Filter(this, event)) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void VideoStickerWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_move.Filter(this, event)) {
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void VideoStickerWindow::mouseReleaseEvent(QMouseEvent* event)
{
    m_move.Filter(this, event);
    QWidget::mouseReleaseEvent(event);
}

std::unique_ptr<Core::ActionOnDispose> VideoStickerWindow::SuspendTopmostForDialog()
{
    const WId id = winId();
    const bool enforced = WindowHelper::IsEnforceTopmostActive(id);
    if (enforced)
        WindowHelper::StopEnforceTopmost(id);
    const bool topmost = WindowHelper::IsTopmost(id);
    if (topmost)
        WindowHelper::ClearTopmost(id);
    const QPointer<VideoStickerWindow> guard(this);
    return std::make_unique<Core::ActionOnDispose>([guard, enforced, topmost] {
        if (!guard || guard->m_closed)
            return;
        if (topmost)
            WindowHelper::ForceTopmost(guard->winId());
        if (enforced)
            WindowHelper::EnforceTopmost(guard->winId());
    });
}

void VideoStickerWindow::OnEncMinimizeClick()
{
    if (m_closed || m_minimisedToTaskbar || isMinimized())
        return;
    const WId id = winId();
    WindowHelper::StopEnforceTopmost(id);
    WindowHelper::ClearTopmost(id);
    m_minimisedToTaskbar = true;
    if (m_setMaskVisible)
        m_setMaskVisible(false);
    showMinimized();
    AppLogger::Info(QStringLiteral("VideoStickerWindow: 转码期已最小化到任务栏（hwnd=0x%1）")
                        .arg(QString::number(quint64(id), 16).toUpper()));
}

void VideoStickerWindow::RestoreFromTaskbar()
{
    if (!m_minimisedToTaskbar)
        return;
    m_minimisedToTaskbar = false;
    if (m_closed)
        return;
    WindowHelper::ForceTopmost(winId());
    WindowHelper::EnforceTopmost(winId());
    if (m_setMaskVisible)
        m_setMaskVisible(true);
    Services::WindowPresentationHelper::BringToForeground(this);
    AppLogger::Info(QStringLiteral("VideoStickerWindow: 已从任务栏回到台前"));
}

void VideoStickerWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Back from the taskbar, e.g. by a click on its button.
    if (event->type() == QEvent::WindowStateChange && m_minimisedToTaskbar && !isMinimized())
        RestoreFromTaskbar();
}

void VideoStickerWindow::OnCloseClick()
{
    if (m_encoding)
        return;
    close();
}

void VideoStickerWindow::ReleasePlayer()
{
    m_playback->StopPolling();
    if (m_player) {
        try {
            m_player->Dispose();
        } catch (...) {
        }
        m_player.reset();
    }
}

void VideoStickerWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (m_closed)
        return;
    m_closed = true;
    // The export stops; its late result finds the window closed.
    if (m_exportCancel)
        m_exportCancel->request_stop();
    // Closed without a save: the recording is forgotten at once.
    if (!m_saved && !m_sessionDir.isEmpty())
        Core::TempSpace::DeleteNow(m_sessionDir);
    if (winId())
        WindowHelper::StopEnforceTopmost(winId());
    ReleasePlayer();
    emit Closed();
    m_overlay.reset();
}

} // namespace Ostrane::Windows
