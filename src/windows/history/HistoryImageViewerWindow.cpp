#include "windows/history/HistoryImageViewerWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "core/capture/ImageExportService.h"
#include "core/history/CaptureHistoryStore.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/windows/WindowPresentationHelper.h"
#include "services/capture/CaptureSession.h"
#include "themes/ApplicationPalette.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceHistory.h"
#include "themes/WorkspaceMenus.h"
#include "themes/WorkspaceToggleButtons.h"
#include "themes/WorkspaceToolTips.h"
#include "windows/history/HistoryBoxCache.h"
#include "windows/history/HistoryImageCanvas.h"
#include "windows/history/HistoryItemActions.h"
#include "windows/history/HistoryKeywordBoxes.h"
#include "windows/history/HistoryPalette.h"
#include "windows/history/HistoryTitleBar.h"
#include "windows/saved/FileManagerOpener.h"
#include "windows/sticker/StickerToastWindow.h"

#include <QCloseEvent>
#include <QCoroFuture>
#include <QCoroTask>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <QtConcurrent>

#include <algorithm>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::CaptureHistoryStore;
using Core::Capture::OcrLineRegion;

namespace {

// Stored boxes, else a recognition when the engine is ready. Any result of
// a recognition is cached, an empty one too, so a picture without text is
// not recognised again on every selection; one with lines is also stored.
// The file work runs on the pool; the recognition is awaited, not waited for.
QCoro::Task<QList<OcrLineRegion>> BoxesForAsync(QString path)
{
    struct Loaded
    {
        std::optional<QList<OcrLineRegion>> Stored;
        QImage Image;
    };
    const QString id = HistoryImageViewerWindow::HistoryIdOfImagePath(path);
    const bool recognise = Services::CaptureSession::IsSharedOcrReady();
    // Futures are awaited as named values: the compiler ends a temporary
    // of the await expression too early.
    QFuture<Loaded> loading = QtConcurrent::run([path, id, recognise] {
        Loaded found;
        found.Stored = CaptureHistoryStore::TryGetOcrBoxes(id);
        if (!found.Stored && recognise)
            found.Image = CaptureHistoryStore::LoadBitmapDetached(path);
        return found;
    });
    Loaded loaded = co_await loading;
    if (loaded.Stored) {
        HistoryBoxCache::Instance().Put(path, *loaded.Stored);
        co_return *loaded.Stored;
    }
    if (loaded.Image.isNull())
        co_return {};
    const std::shared_ptr<Core::Capture::OcrLineRecognizer> engine = Services::CaptureSession::GetSharedOcrService();
    if (!engine)
        co_return {};
    QFuture<QList<OcrLineRegion>> work = engine->ExtractLinesWithBoxesAsync(loaded.Image);
    loaded.Image = QImage();
    QFuture<void> recognised(work);
    co_await recognised;
    const QList<OcrLineRegion> lines = work.resultCount() > 0 ? work.result() : QList<OcrLineRegion>();
    HistoryBoxCache::Instance().Put(path, lines);
    if (!lines.isEmpty()) {
        QFuture<void> storing = QtConcurrent::run([id, lines] { CaptureHistoryStore::TrySetOcrBoxes(id, lines); });
        co_await storing;
    }
    co_return lines;
}

QToolButton* ToolButton(const QString& text, const QString& toolTip, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(32, 32);
    button->setProperty("viewerAction", true);
    return button;
}

QWidget* Divider(QWidget* parent)
{
    auto* line = new Controls::ContinuousBorder(parent);
    line->setFixedSize(1, 18);
    line->SetBackgroundResource(QStringLiteral("OztSoftBorderBrush"));
    return line;
}

Controls::TextBlock* Label(const QString& text, const QString& name, double size, const QString& colorKey,
                           QWidget* parent = nullptr, int weight = 400)
{
    auto* label = new Controls::TextBlock(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->SetForegroundResource(colorKey);
    label->SetFontSize(size);
    label->SetFontWeight(weight);
    return label;
}

} // namespace

HistoryImageViewerWindow* HistoryImageViewerWindow::Instance()
{
    return s_instance.data();
}

HistoryImageViewerWindow* HistoryImageViewerWindow::ShowFor(const QList<HistoryCardPtr>& cards, int startIndex,
                                                            const QString& keyword)
{
    if (cards.isEmpty())
        return nullptr;
    HistoryImageViewerWindow* viewer = s_instance.data();
    if (!viewer || !viewer->isVisible()) {
        if (viewer)
            viewer->deleteLater();
        viewer = new HistoryImageViewerWindow;
        s_instance = viewer;
        if (const QScreen* screen = viewer->screen())
            viewer->move(screen->availableGeometry().center() - viewer->rect().center());
    }
    viewer->m_cards = cards;
    const QString trimmed = keyword.trimmed();
    viewer->m_keyword = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    viewer->NavigateTo(std::clamp(startIndex, 0, static_cast<int>(cards.size()) - 1));
    if (!viewer->isVisible())
        viewer->show();
    Services::WindowPresentationHelper::BringToForeground(viewer);
    return viewer;
}

void HistoryImageViewerWindow::PreloadBoxes(const QString& imagePath)
{
    if (imagePath.isEmpty() || !QFileInfo(imagePath).isFile() || HistoryBoxCache::Instance().Contains(imagePath))
        return;
    const QString id = HistoryIdOfImagePath(imagePath);
    if (std::optional<QList<OcrLineRegion>> stored = CaptureHistoryStore::TryGetOcrBoxes(id)) {
        HistoryBoxCache::Instance().Put(imagePath, *stored);
        return;
    }
    // Browsing starts no recognition (nor the component's download) before
    // the engine is ready.
    if (!Services::CaptureSession::IsSharedOcrReady())
        return;
    [](QString path) -> QCoro::Task<void> {
        try {
            (void)co_await BoxesForAsync(path);
        } catch (...) {
            // Warming the cache is best effort.
        }
    }(imagePath);
}

QString HistoryImageViewerWindow::HistoryIdOfImagePath(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

QString HistoryImageViewerWindow::FormatBytes(qint64 bytes)
{
    if (bytes <= 0)
        return QStringLiteral("0 B");
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1024 * 1024)
        return QString::number(bytes / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return QString::number(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

HistoryImageViewerWindow::HistoryImageViewerWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("图片查看器"));
    setMinimumSize(600, 400);
    resize(1100, 760);
    setMouseTracking(true);
    Themes::Workspace::IncludeInto(this);
    Themes::WorkspaceHistory::IncludeInto(this);
    Themes::WorkspaceToolTips::IncludeInto(this);
    Themes::WorkspaceMenus::IncludeInto(this);
    Themes::WorkspaceToggleButtons::IncludeInto(this);
    // The highlight toggle's own text and hover, for both of its states.
    Themes::ThemeStyles::Of(this).Add(
        {Themes::StyleRule::Of(
             u"ToggleButton.toolToggle",
             {{QStringLiteral("Foreground"), Themes::StyleValue::Resource(QStringLiteral("OztTextPrimaryBrush"))}}),
         Themes::StyleRule::Of(
             u"ToggleButton.toolToggle:pointerover",
             {{QStringLiteral("Background"), Themes::StyleValue::Resource(QStringLiteral("OztButtonHoverBrush"))}})});
    BuildLayout();
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        RecolourBackground();
        update();
    });
}

HistoryImageViewerWindow::~HistoryImageViewerWindow()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void HistoryImageViewerWindow::BuildLayout()
{
    auto* root = new QVBoxLayout(this);
    // The window's own edge, where a press resizes it.
    root->setContentsMargins(HistoryTitleBar::ResizeGrip, HistoryTitleBar::ResizeGrip, HistoryTitleBar::ResizeGrip,
                             HistoryTitleBar::ResizeGrip);
    root->setSpacing(0);
    root->addWidget(BuildTitleBar());
    m_canvas = new HistoryImageCanvas(this);
    root->addWidget(m_canvas, 1);
    BuildToolBar();
    BuildMatchToast();
    Themes::ApplicationPalette::FollowIn(this);
    RecolourBackground();
    setAutoFillBackground(true);
}

void HistoryImageViewerWindow::RecolourBackground()
{
    QPalette background = palette();
    background.setColor(QPalette::Window, HistoryPalette::Color(this, QStringLiteral("OztPanelBrush")));
    setPalette(background);
}

QWidget* HistoryImageViewerWindow::BuildTitleBar()
{
    auto* bar = new HistoryTitleBar(this);
    auto* tile = new Controls::ContinuousBorder(bar);
    tile->setFixedSize(18, 18);
    tile->SetBackgroundResource(QStringLiteral("OztAccentBrush"));
    tile->SetCornerRadiusResource(QStringLiteral("OztRadiusSmall"));
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title =
        Label(QStringLiteral("图片查看"), QStringLiteral("TxtTitle"), 13, QStringLiteral("OztTextPrimaryBrush"), bar);
    m_meta = Label({}, QStringLiteral("TxtMetaInfo"), 12, QStringLiteral("OztTextMutedBrush"), bar);
    for (QWidget* widget :
         {static_cast<QWidget*>(tile), static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_meta)}) {
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        bar->LeadingLayout()->addWidget(widget);
    }
    connect(bar->AddButton(QStringLiteral("—"), QStringLiteral("最小化"), QStringLiteral("BtnMin"), false),
            &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(bar->AddButton(QStringLiteral("□"), QStringLiteral("最大化/还原"), QStringLiteral("BtnMax"), false),
            &QAbstractButton::clicked, this, [this] { isMaximized() ? showNormal() : showMaximized(); });
    connect(bar->AddButton(QStringLiteral("✕"), QStringLiteral("关闭 (Esc)"), QStringLiteral("BtnClose"), true),
            &QAbstractButton::clicked, this, &QWidget::close);
    return bar;
}

void HistoryImageViewerWindow::BuildToolBar()
{
    m_toolBar = new Controls::ContinuousBorder(m_canvas);
    m_toolBar->setObjectName(QStringLiteral("ViewerActionBar"));
    m_toolBar->SetBackgroundResource(QStringLiteral("OztHistoryViewerSurfaceBrush"));
    if (!Themes::ThemeResolver::Instance().ResolveBrush(this, QStringLiteral("OztHistoryViewerSurfaceBrush")))
        m_toolBar->SetBackground(HistoryPalette::Color(this, QStringLiteral("OztHistoryViewerSurfaceBrush")));
    m_toolBar->SetBorderBrushResource(QStringLiteral("OztBorderBrush"));
    m_toolBar->SetBorderThickness(1);
    m_toolBar->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    m_toolBar->SetBoxShadowResource(QStringLiteral("OztHistoryViewerShadow"));
    m_toolBar->SetPadding(QMarginsF(8, 5, 8, 5));
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    const auto add = [&](const QString& text, const QString& tip, const QString& name, auto slot) {
        QToolButton* button = ToolButton(text, tip, name, content);
        connect(button, &QToolButton::clicked, this, slot);
        row->addWidget(button);
        return button;
    };
    add(QStringLiteral("‹"), QStringLiteral("上一张 (Left / A)"), QStringLiteral("BtnPrev"),
        [this] { NavigatePrev(); });
    m_page = Label(QStringLiteral("0 / 0"), QStringLiteral("TxtPageIndicator"), 12,
                   QStringLiteral("OztTextPrimaryBrush"), content);
    m_page->setMinimumWidth(52);
    m_page->setAlignment(Qt::AlignCenter);
    row->addWidget(m_page);
    add(QStringLiteral("›"), QStringLiteral("下一张 (Right / D)"), QStringLiteral("BtnNext"),
        [this] { NavigateNext(); });
    row->addWidget(Divider(content));
    add(QStringLiteral("↺"), QStringLiteral("逆时针旋转 90°"), QStringLiteral("BtnRotateLeft"),
        [this] { RotateBy(-90); });
    add(QStringLiteral("↻"), QStringLiteral("顺时针旋转 90° (R)"), QStringLiteral("BtnRotateRight"),
        [this] { RotateBy(90); });
    add(QStringLiteral("⤢"), QStringLiteral("适应窗口 (空格)"), QStringLiteral("BtnFitWindow"),
        [this] { FitToWindow(); });
    add(QStringLiteral("1:1"), QStringLiteral("1:1 原始比例 (双击)"), QStringLiteral("BtnActualSize"),
        [this] { SetActualSize(); });
    row->addWidget(Divider(content));
    add(QStringLiteral("⊡"), QStringLiteral("贴到屏幕 (F3 / 钉屏)"), QStringLiteral("BtnPinSticker"),
        [this] { PinCurrentToSticker(); });
    add(QStringLiteral("⧉"), QStringLiteral("复制图片到剪贴板 (Ctrl+C)"), QStringLiteral("BtnCopyImage"),
        [this] { CopyCurrentImage(); });
    add(QStringLiteral("⤓"), QStringLiteral("另存为… (Ctrl+S)"), QStringLiteral("BtnSaveAs"),
        [this] { SaveCurrentImageAs(); });
    auto* highlight = new Controls::StyledButton(QStringLiteral("ToggleButton"), content);
    highlight->setObjectName(QStringLiteral("TglHighlight"));
    highlight->setText(QStringLiteral("✦"));
    highlight->setToolTip(QStringLiteral("切换关键词高亮显示"));
    highlight->setFixedSize(32, 32);
    highlight->setCheckable(true);
    highlight->setChecked(true);
    for (const char* name : {"toolToggle", "viewerHighlight", "workspaceToggle"})
        Controls::StyleClasses::Set(highlight, QString::fromLatin1(name));
    highlight->hide();
    m_highlight = highlight;
    connect(m_highlight, &QAbstractButton::toggled, this, [this](bool checked) { m_canvas->SetBoxesVisible(checked); });
    row->addWidget(m_highlight);
    m_toolBar->SetChild(content);
}

void HistoryImageViewerWindow::BuildMatchToast()
{
    m_matchToast = new Controls::ContinuousBorder(m_canvas);
    m_matchToast->setObjectName(QStringLiteral("PanelMatchToast"));
    m_matchToast->SetBackgroundResource(QStringLiteral("OztWorkspaceSelectedBrush"));
    m_matchToast->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    m_matchToast->SetBoxShadowResource(QStringLiteral("OztHistoryMatchShadow"));
    m_matchToast->SetPadding(QMarginsF(14, 6, 14, 6));
    m_matchToast->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_matchCount = Label({}, QStringLiteral("TxtMatchCount"), 12, QStringLiteral("OztTextPrimaryBrush"), nullptr, 600);
    m_matchToast->SetChild(m_matchCount);
    m_matchToast->hide();
}

void HistoryImageViewerWindow::PlaceFloatingPanels()
{
    m_toolBar->adjustSize();
    m_toolBar->move((m_canvas->width() - m_toolBar->width()) / 2, m_canvas->height() - 24 - m_toolBar->height());
    m_matchToast->adjustSize();
    m_matchToast->move((m_canvas->width() - m_matchToast->width()) / 2, 16);
    m_toolBar->raise();
    m_matchToast->raise();
}

void HistoryImageViewerWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceFloatingPanels();
}

QString HistoryImageViewerWindow::TitleText() const
{
    return m_title->text();
}

QString HistoryImageViewerWindow::MetaText() const
{
    return m_meta->text();
}

QString HistoryImageViewerWindow::PageText() const
{
    return m_page->text();
}

QString HistoryImageViewerWindow::MatchText() const
{
    return m_matchCount->text();
}

bool HistoryImageViewerWindow::MatchToastVisible() const
{
    return !m_matchToast->isHidden();
}

bool HistoryImageViewerWindow::HighlightToggleVisible() const
{
    return !m_highlight->isHidden();
}

void HistoryImageViewerWindow::SetHighlightToggle(bool checked)
{
    m_highlight->setChecked(checked);
}

const Core::CaptureHistoryItem* HistoryImageViewerWindow::CurrentRecord() const
{
    if (m_index < 0 || m_index >= m_cards.size())
        return nullptr;
    return m_cards[m_index]->Item().get();
}

void HistoryImageViewerWindow::NavigatePrev()
{
    if (m_cards.isEmpty())
        return;
    NavigateTo(m_index <= 0 ? static_cast<int>(m_cards.size()) - 1 : m_index - 1);
}

void HistoryImageViewerWindow::NavigateNext()
{
    if (m_cards.isEmpty())
        return;
    NavigateTo(m_index + 1 >= m_cards.size() ? 0 : m_index + 1);
}

void HistoryImageViewerWindow::NavigateTo(int index)
{
    if (index < 0 || index >= m_cards.size())
        return;
    m_index = index;
    const HistoryCardPtr card = m_cards[index];
    const Core::CaptureHistoryItem& record = *card->Item();
    m_page->setText(QString::number(index + 1) + QStringLiteral(" / ") + QString::number(m_cards.size()));
    m_title->setText(record.SourceDisplayName() + QStringLiteral(" - ") + card->TimeText(QDateTime::currentDateTime()));
    m_meta->setText(QString::number(record.Width()) + QStringLiteral(" × ") + QString::number(record.Height()) +
                    QStringLiteral(" px  (") + FormatBytes(record.Bytes()) + QStringLiteral(")"));
    if (m_canvas->View().Rotation != 0)
        m_canvas->RotateBy(-m_canvas->View().Rotation);
    LoadImageFor(record);
    PlaceFloatingPanels();
}

void HistoryImageViewerWindow::LoadImageFor(const Core::CaptureHistoryItem& record)
{
    const int generation = ++*m_generation;
    try {
        const std::optional<QString> path = HistoryItemActions::FullImagePath(record.Id());
        m_canvas->SetImage(QImage());
        m_matchToast->hide();
        if (!path)
            return;
        m_canvas->SetImage(CaptureHistoryStore::LoadBitmapDetached(*path));
        if (std::optional<QList<OcrLineRegion>> cached = HistoryBoxCache::Instance().Find(*path))
            ApplyHighlightBoxes(*cached, generation);
        else
            CheckAndHighlightKeywordAsync(*path, generation);
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("HistoryImageViewerWindow.LoadImageFor 异常: ") +
                        QString::fromUtf8(exception.what()));
    }
}

void HistoryImageViewerWindow::CheckAndHighlightKeywordAsync(const QString& path, int generation)
{
    if (!m_keyword) {
        ApplyHighlightBoxes({}, generation);
        return;
    }
    [](QPointer<HistoryImageViewerWindow> self, QString imagePath, int wanted) -> QCoro::Task<void> {
        QList<OcrLineRegion> lines;
        try {
            lines = co_await BoxesForAsync(imagePath);
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("CheckAndHighlightKeywordAsync 失败: ") +
                            QString::fromUtf8(exception.what()));
        } catch (...) {
            AppLogger::Warn(QStringLiteral("CheckAndHighlightKeywordAsync 失败: 未知异常"));
        }
        // A newer load makes this result stale (ApplyHighlightBoxes checks).
        if (self)
            self->ApplyHighlightBoxes(lines, wanted);
    }(QPointer<HistoryImageViewerWindow>(this), path, generation);
}

void HistoryImageViewerWindow::ApplyHighlightBoxes(const QList<OcrLineRegion>& boxes, int generation)
{
    if (generation != LoadGeneration())
        return;
    const QList<QRectF> matched =
        m_keyword && !boxes.isEmpty() ? HistoryKeywordBoxes::Match(*m_keyword, boxes) : QList<QRectF>();
    m_canvas->SetBoxes(matched);
    if (matched.isEmpty()) {
        m_highlight->hide();
        m_matchToast->hide();
    } else {
        m_highlight->show();
        m_highlight->setChecked(true);
        m_canvas->SetBoxesVisible(true);
        m_matchCount->setText(QStringLiteral("找到 ") + QString::number(matched.size()) + QStringLiteral(" 处匹配「") +
                              *m_keyword + QStringLiteral("」"));
        m_matchToast->show();
        QTimer::singleShot(MatchToastMs, this, [this, generation] {
            if (generation == LoadGeneration())
                m_matchToast->hide();
        });
    }
    PlaceFloatingPanels();
    emit HighlightApplied(generation);
}

void HistoryImageViewerWindow::RotateBy(int degrees)
{
    m_canvas->RotateBy(degrees);
}

void HistoryImageViewerWindow::FitToWindow()
{
    m_canvas->FitToWindow();
}

void HistoryImageViewerWindow::SetActualSize()
{
    m_canvas->SetActualSize();
}

void HistoryImageViewerWindow::Toast(const QString& text)
{
    StickerToastWindow::ShowAtTop(text);
    emit ToastShown(text);
}

void HistoryImageViewerWindow::CopyCurrentImage()
{
    if (m_canvas->Image().isNull())
        return;
    try {
        const QImage copy = Core::ClipboardService::DetachPixels(m_canvas->Image());
        auto* watcher = new QFutureWatcher<bool>(this);
        connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
            watcher->deleteLater();
            if (watcher->future().resultCount() > 0 && watcher->result())
                Toast(QStringLiteral("已复制图片到剪贴板"));
        });
        watcher->setFuture(Core::ClipboardService::SetImageAsyncCore(copy));
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("CopyCurrentImage 失败: ") + QString::fromUtf8(exception.what()));
    }
}

void HistoryImageViewerWindow::PinCurrentToSticker()
{
    const Core::CaptureHistoryItem* record = CurrentRecord();
    if (!record)
        return;
    try {
        HistoryItemActions::PinOptions options;
        options.RevealSameImage = true;
        options.RevealReason = QStringLiteral("历史查看器贴图");
        if (HistoryItemActions::PinAsSticker(*record, options) == HistoryItemActions::PinOutcome::Pinned)
            Toast(QStringLiteral("已贴到屏幕"));
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("PinCurrentToSticker 失败: ") + QString::fromUtf8(exception.what()));
    }
}

void HistoryImageViewerWindow::SaveCurrentImageAs()
{
    const Core::CaptureHistoryItem* record = CurrentRecord();
    if (!record || m_canvas->Image().isNull())
        return;
    try {
        HistoryItemActions::SaveFileRequest request;
        request.Title = QStringLiteral("另存为图片");
        request.SuggestedName = QStringLiteral("Tamrix_") + record->Id() + QStringLiteral(".png");
        request.DefaultSuffix = QStringLiteral("png");
        request.Filters = {QStringLiteral("PNG 图片 (*.png)"), QStringLiteral("JPEG 图片 (*.jpg *.jpeg)"),
                           QStringLiteral("BMP 图片 (*.bmp)")};
        const QPointer<HistoryImageViewerWindow> self(this);
        HistoryItemActions::PickSaveFile(this, request, [self, image = m_canvas->Image()](const QString& target) {
            if (!self || target.trimmed().isEmpty())
                return;
            // Encoded on the pool; the toast follows on this window, if it is still open.
            QtConcurrent::run([image, target] {
                Core::Capture::ImageExportService::Save(image, target);
            }).then(self.data(), [self] {
                  self->Toast(QStringLiteral("已保存图片"));
              }).onFailed(self.data(), [](const std::exception& exception) {
                AppLogger::Warn(QStringLiteral("SaveCurrentImageAs 失败: ") + QString::fromUtf8(exception.what()));
            });
        });
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("SaveCurrentImageAs 失败: ") + QString::fromUtf8(exception.what()));
    }
}

void HistoryImageViewerWindow::OpenCurrentLocation()
{
    const Core::CaptureHistoryItem* record = CurrentRecord();
    if (!record)
        return;
    const std::optional<QString> path = HistoryItemActions::ResolveRevealPath(*record);
    if (!path) {
        Toast(QStringLiteral("图片文件已丢失"));
        return;
    }
    QPointer<HistoryImageViewerWindow> self(this);
    FileManagerOpener::ShowItem(*path, [self](const QString& message) {
        AppLogger::Warn(QStringLiteral("HistoryImageViewerWindow.OnCtxOpenLocationClick 失败: ") + message);
        if (self)
            self->Toast(QStringLiteral("无法打开文件位置"));
    });
}

void HistoryImageViewerWindow::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_canvas->geometry().contains(event->pos()))
        return;
    // Opened without a nested event loop: the window may close from it.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("复制到剪贴板\tCtrl+C"), this, [this] { CopyCurrentImage(); });
    menu->addAction(QStringLiteral("贴到屏幕"), this, [this] { PinCurrentToSticker(); });
    menu->addAction(QStringLiteral("另存为...\tCtrl+S"), this, [this] { SaveCurrentImageAs(); });
    menu->addAction(QStringLiteral("打开文件位置"), this, [this] { OpenCurrentLocation(); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("关闭 (Esc)"), this, &QWidget::close);
    menu->popup(event->globalPos());
}

void HistoryImageViewerWindow::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_Space:
        FitToWindow();
        break;
    case Qt::Key_Left:
    case Qt::Key_A:
        NavigatePrev();
        break;
    case Qt::Key_Right:
    case Qt::Key_D:
        NavigateNext();
        break;
    case Qt::Key_C:
        if (ctrl)
            CopyCurrentImage();
        break;
    case Qt::Key_S:
        if (ctrl)
            SaveCurrentImageAs();
        break;
    case Qt::Key_R:
        RotateBy(event->modifiers() & Qt::ShiftModifier ? -90 : 90);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void HistoryImageViewerWindow::mousePressEvent(QMouseEvent* event)
{
    if (!HistoryTitleBar::HandleEdgePress(this, event))
        QWidget::mousePressEvent(event);
}

void HistoryImageViewerWindow::mouseMoveEvent(QMouseEvent* event)
{
    HistoryTitleBar::UpdateEdgeCursor(this, event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void HistoryImageViewerWindow::closeEvent(QCloseEvent* event)
{
    m_canvas->SetImage(QImage());
    if (s_instance == this)
        s_instance = nullptr;
    QWidget::closeEvent(event);
}

} // namespace Ostrane::Windows
