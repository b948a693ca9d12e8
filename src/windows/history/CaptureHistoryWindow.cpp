#include "windows/history/CaptureHistoryWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/SegmentedDivider.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/windows/WindowPresentationHelper.h"
#include "themes/ApplicationPalette.h"
#include "themes/ThemeResolver.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceMenus.h"
#include "themes/WorkspaceToolTips.h"
#include "windows/history/HistoryCardDelegate.h"
#include "windows/history/HistoryCardModel.h"
#include "windows/history/HistoryCardView.h"
#include "windows/history/HistoryEmptyState.h"
#include "windows/history/HistoryImageViewerWindow.h"
#include "windows/history/HistoryItemActions.h"
#include "windows/history/HistoryMarkedText.h"
#include "windows/history/HistoryPalette.h"
#include "windows/history/HistoryTitleBar.h"
#include "windows/saved/FileManagerOpener.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <QtConcurrent>

#include <cmath>
#include <typeinfo>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::CaptureHistorySource;
using Core::CaptureHistoryStore;
using Core::HistoryQuery;
using Core::HistoryQueryMode;

namespace {

CaptureHistoryWindow::Environment& DefaultEnvironment()
{
    static CaptureHistoryWindow::Environment environment;
    return environment;
}

struct Decoded
{
    QImage Image;
    QString Error;
};

// Decodes a thumbnail file with the file shared for reading; on the pool.
Decoded DecodeImageFile(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    Decoded decoded;
    decoded.Image = reader.read();
    if (decoded.Image.isNull())
        decoded.Error = QStringLiteral("ImageDecodeError: ") + reader.errorString();
    return decoded;
}

QString ModeName(HistoryQueryMode mode)
{
    switch (mode) {
    case HistoryQueryMode::Time:
        return QStringLiteral("Time");
    case HistoryQueryMode::Source:
        return QStringLiteral("Source");
    case HistoryQueryMode::Keyword:
        return QStringLiteral("Keyword");
    case HistoryQueryMode::Empty:
        break;
    }
    return QStringLiteral("Empty");
}

Controls::TextBlock* PlainLabel(const QString& text, const QString& name, double size, const QString& colorKey,
                                int weight = 400)
{
    auto* label = new Controls::TextBlock(text);
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->SetForegroundResource(colorKey);
    label->SetFontSize(size);
    label->SetFontWeight(weight);
    return label;
}

// A themed rectangle: a divider or a background that follows the variant.
Controls::ContinuousBorder* Filled(const QString& key, QWidget* parent = nullptr)
{
    auto* border = new Controls::ContinuousBorder(parent);
    border->SetBackgroundResource(key);
    return border;
}

enum class IconKind
{
    Clock,
    Magnifier,
    Cross,
};

// The window's single-colour icons on a 24 by 24 grid.
QPixmap IconPixmap(IconKind kind, int size, const QColor& color)
{
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
    case IconKind::Clock: {
        painter.drawArc(QRectF(3, 3, 18, 18), 100 * 16, 300 * 16);
        painter.drawLine(QPointF(12, 7.5), QPointF(12, 12));
        painter.drawLine(QPointF(12, 12), QPointF(15, 14));
        QPainterPath arrow;
        arrow.moveTo(7.8, 2.2);
        arrow.lineTo(10.8, 3.6);
        arrow.lineTo(8.6, 6.2);
        painter.drawPath(arrow);
        break;
    }
    case IconKind::Magnifier:
        painter.drawEllipse(QRectF(4, 4, 12, 12));
        painter.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        break;
    case IconKind::Cross:
        painter.drawLine(QPointF(6, 6), QPointF(18, 18));
        painter.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    }
    return pixmap;
}

QWidget* MetaRow(const QString& label, QLabel* value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(PlainLabel(label, {}, 12, QStringLiteral("OztTextTertiaryBrush")));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setMinimumWidth(0);
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(value, 1);
    return row;
}

QAbstractButton* ActionButton(const QString& text, const QString& name, bool primary)
{
    auto* button = new Controls::StyledButton;
    button->setObjectName(name);
    button->setText(text);
    button->setCursor(Qt::PointingHandCursor);
    if (primary)
        Controls::StyleClasses::Set(button, QStringLiteral("primary"));
    return button;
}

QAbstractButton* LinkButton(const QString& text, const QString& name)
{
    auto* button = new Controls::StyledButton;
    button->setObjectName(name);
    button->setText(text);
    button->setCursor(Qt::PointingHandCursor);
    Controls::StyleClasses::Set(button, QStringLiteral("link"));
    return button;
}

} // namespace

// ---- opening

void CaptureHistoryWindow::ShowHistory()
{
    if (Platform::UiDispatcher::IsUiThread()) {
        ShowHistoryCore();
        return;
    }
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Default, &CaptureHistoryWindow::ShowHistoryCore);
}

void CaptureHistoryWindow::ShowHistoryCore()
{
    try {
        if (CaptureHistoryWindow* open = s_instance.data()) {
            open->ReloadHistory();
            Services::WindowPresentationHelper::BringToForeground(open);
            return;
        }
        auto* window = new CaptureHistoryWindow(DefaultEnvironment());
        window->setAttribute(Qt::WA_DeleteOnClose);
        s_instance = window;
        Services::WindowPresentationHelper::ShowSmoothly(window, {}, {}, true, {},
                                                         Services::WindowPresentationHelper::DefaultFallbackMs);
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("CaptureHistoryWindow.ShowHistory 失败"), exception);
    }
}

CaptureHistoryWindow* CaptureHistoryWindow::Instance()
{
    return s_instance.data();
}

void CaptureHistoryWindow::SetEnvironment(Environment environment)
{
    DefaultEnvironment() = std::move(environment);
}

QString CaptureHistoryWindow::FormatBytes(qint64 bytes)
{
    const QLocale locale;
    if (bytes <= 0)
        return QStringLiteral("0 KB");
    if (bytes < 1024LL * 1024)
        return locale.toString(std::round(bytes / 1024.0), 'f', 0) + QStringLiteral(" KB");
    if (bytes < 1024LL * 1024 * 1024)
        return locale.toString(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
    return locale.toString(bytes / (1024.0 * 1024.0 * 1024.0), 'f', 2) + QStringLiteral(" GB");
}

// ---- construction

CaptureHistoryWindow::CaptureHistoryWindow(Environment environment)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_env(std::move(environment))
{
    setWindowTitle(QStringLiteral("截图历史 - Tamrix"));
    setMouseTracking(true);
    Themes::Workspace::IncludeInto(this);
    Themes::WorkspaceToolTips::IncludeInto(this);
    Themes::WorkspaceMenus::IncludeInto(this);
    QFont base = font();
    base.setFamilies({QStringLiteral("Microsoft YaHei UI"), base.family()});
    base.setPixelSize(13);
    setFont(base);
    BuildLayout();
    Themes::ApplicationPalette::FollowIn(this);
    RecolourStockWidgets();
    setMinimumSize(MinWidth, MinHeight);

    const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current();
    const double width = settings && settings->CaptureHistoryWindowWidth >= MinWidth
                             ? settings->CaptureHistoryWindowWidth
                             : DefaultWidth;
    const double height = settings && settings->CaptureHistoryWindowHeight >= MinHeight
                              ? settings->CaptureHistoryWindowHeight
                              : DefaultHeight;
    resize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));

    CaptureHistoryStore& store = CaptureHistoryStore::Instance();
    connect(
        &store, &CaptureHistoryStore::ItemRecorded, this, [this] { QueueMergeFromStore(); }, Qt::QueuedConnection);
    connect(
        &store, &CaptureHistoryStore::ItemUpdated, this,
        [this](const Core::CaptureHistoryItemPtr& item) { OnHistoryItemUpdated(item); }, Qt::QueuedConnection);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        m_markBrushCache.reset();
        RecolourStockWidgets();
        m_delegate->SetHighlight(m_lastHighlightTerm, m_lastHighlightTerm ? TryResolveMarkBrush() : std::nullopt);
        UpdateEmptyState();
        m_view->viewport()->update();
        update();
    });

    EnsureWindowSizeWithinScreen();
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    ReloadHistory();
    m_loaded = true;
}

CaptureHistoryWindow::~CaptureHistoryWindow()
{
    m_closed = true;
    if (s_instance == this)
        s_instance = nullptr;
}

void CaptureHistoryWindow::BuildLayout()
{
    auto* root = new QVBoxLayout(this);
    // The window's own edge, where a press resizes it.
    root->setContentsMargins(HistoryTitleBar::ResizeGrip, HistoryTitleBar::ResizeGrip, HistoryTitleBar::ResizeGrip,
                             HistoryTitleBar::ResizeGrip);
    root->setSpacing(0);
    root->addWidget(BuildTitleBar());
    root->addWidget(BuildToolRow());
    root->addWidget(BuildCardArea(), 1);
    root->addWidget(BuildStatusBar());
}

QWidget* CaptureHistoryWindow::BuildTitleBar()
{
    auto* bar = new HistoryTitleBar(this);
    auto* logo = new Controls::ContinuousBorder(bar);
    logo->setObjectName(QStringLiteral("ImgAppLogo"));
    logo->setFixedSize(18, 18);
    logo->SetBackgroundResource(QStringLiteral("OztAccentBrush"));
    logo->SetCornerRadiusResource(QStringLiteral("OztRadiusSmall"));
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* title = PlainLabel(QStringLiteral("截图历史"), {}, 13.5, QStringLiteral("OztTextPrimaryBrush"), 600);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->LeadingLayout()->setSpacing(10);
    bar->LeadingLayout()->addWidget(logo);
    bar->LeadingLayout()->addWidget(title);
    connect(bar->AddButton(QStringLiteral("—"), QStringLiteral("最小化"), QStringLiteral("BtnMinimize"), false),
            &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(bar->AddButton(QStringLiteral("✕"), QStringLiteral("关闭 (Esc)"), QStringLiteral("BtnClose"), true),
            &QAbstractButton::clicked, this, &QWidget::close);
    return bar;
}

QWidget* CaptureHistoryWindow::BuildToolRow()
{
    auto* row = Filled(QStringLiteral("OztBackgroundBrush"), this);
    row->setObjectName(QStringLiteral("PnlToolRow"));
    row->setFixedHeight(46);
    auto* content = new QWidget;
    row->SetChild(content);
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(16, 0, 16, 1);

    auto* group = new Controls::ContinuousBorder(content);
    group->setObjectName(QStringLiteral("segmentedGroup"));
    Controls::StyleClasses::Set(group, QStringLiteral("segmentedGroup"));
    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(0);
    m_filters = new QButtonGroup(this);
    const auto addFilter = [&](const QString& text, const QString& name, bool divider) {
        if (divider)
            buttonRow->addWidget(new Controls::SegmentedDivider);
        auto* button = new Controls::StyledButton(QStringLiteral("RadioButton"), nullptr);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setText(text);
        Controls::StyleClasses::Set(button, QStringLiteral("segmented"));
        button->setCursor(Qt::PointingHandCursor);
        m_filters->addButton(button);
        buttonRow->addWidget(button);
        connect(button, &QAbstractButton::toggled, this, [this](bool checked) {
            if (checked)
                OnFilterChanged();
        });
        return button;
    };
    m_filterAll = addFilter(QStringLiteral("全部"), QStringLiteral("RadFilterAll"), false);
    m_filterCapture = addFilter(QStringLiteral("截图"), QStringLiteral("RadFilterCapture"), true);
    m_filterSticker = addFilter(QStringLiteral("贴图"), QStringLiteral("RadFilterSticker"), true);
    m_filterLong = addFilter(QStringLiteral("长截图"), QStringLiteral("RadFilterLong"), true);
    m_filterAll->setChecked(true);
    group->SetChild(buttons);
    layout->addWidget(group, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    m_search = new Controls::StyledTextBox(QString(), content);
    m_search->setObjectName(QStringLiteral("TxtSearch"));
    m_search->setPlaceholderText(QStringLiteral("搜索时间 / 文字"));
    m_search->setFixedWidth(240);
    m_searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    m_searchClear = m_search->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_searchClear->setObjectName(QStringLiteral("BtnSearchClear"));
    m_searchClear->setToolTip(QStringLiteral("清空搜索 (Esc)"));
    m_searchClear->setVisible(false);
    connect(m_searchClear, &QAction::triggered, this, &CaptureHistoryWindow::OnSearchClearClick);
    connect(m_search, &QLineEdit::textChanged, this, &CaptureHistoryWindow::OnSearchTextChanged);
    m_search->installEventFilter(this);
    layout->addWidget(m_search, 0, Qt::AlignVCenter);
    layout->addSpacing(10);

    auto* clearAll = ActionButton(QStringLiteral("清空历史"), QStringLiteral("BtnClearAll"), false);
    clearAll->setToolTip(QStringLiteral("删除全部历史图片，不可恢复"));
    connect(clearAll, &QAbstractButton::clicked, this, &CaptureHistoryWindow::ClearAllHistory);
    layout->addWidget(clearAll, 0, Qt::AlignVCenter);
    return row;
}

QWidget* CaptureHistoryWindow::BuildCardArea()
{
    auto* grid = new QWidget(this);
    grid->setObjectName(QStringLiteral("GridMain"));
    auto* columns = new QHBoxLayout(grid);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    m_cardArea = new QWidget(grid);
    auto* stack = new QGridLayout(m_cardArea);
    stack->setContentsMargins(0, 0, 0, 0);
    m_model = new HistoryCardModel(this);
    m_view = new HistoryCardView(m_cardArea);
    m_delegate = new HistoryCardDelegate(m_view, [this] { return Now(); });
    m_view->SetCardDelegate(m_delegate);
    m_view->setModel(m_model);
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    m_view->setAutoFillBackground(true);
    connect(m_view, &QListView::customContextMenuRequested, this, &CaptureHistoryWindow::OnCardContextMenu);
    stack->addWidget(m_view, 0, 0);
    stack->addWidget(BuildEmptyState(m_cardArea), 0, 0);
    BuildToast(m_cardArea);
    columns->addWidget(m_cardArea, 1);

    m_sepDetail = Filled(QStringLiteral("OztSoftBorderBrush"), grid);
    m_sepDetail->setObjectName(QStringLiteral("SepDetail"));
    m_sepDetail->setFixedWidth(1);
    m_sepDetail->hide();
    columns->addWidget(m_sepDetail);
    columns->addWidget(BuildDetailPane());
    return grid;
}

QWidget* CaptureHistoryWindow::BuildEmptyState(QWidget* parent)
{
    auto* host = new QWidget(parent);
    m_emptyHost = host;
    host->setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(host);
    outer->addStretch(1);
    m_emptyState = new QWidget(host);
    m_emptyState->setObjectName(QStringLiteral("PnlEmptyState"));
    auto* panel = new QVBoxLayout(m_emptyState);
    panel->setSpacing(10);
    m_emptyIcon = new QLabel;
    m_emptyIcon->setObjectName(QStringLiteral("IconEmpty"));
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    panel->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    m_emptyTitle = PlainLabel(QStringLiteral("暂无截图历史"), QStringLiteral("TxtEmptyTitle"), 13.5,
                              QStringLiteral("OztTextSecondaryBrush"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    panel->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    m_emptyHint = new HistoryMarkedLabel;
    m_emptyHint->setObjectName(QStringLiteral("TxtEmptyHint"));
    QFont hintFont = font();
    hintFont.setPixelSize(12);
    m_emptyHint->setFont(hintFont);
    m_emptyHint->setFixedWidth(360);
    m_emptyHint->SetMaxLines(0);
    m_emptyHint->SetAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_emptyHint->SetText(QStringLiteral("截图历史当前已关闭，可在设置中开启。"));
    panel->addWidget(m_emptyHint, 0, Qt::AlignHCenter);
    m_emptyOpenSettings = LinkButton(QStringLiteral("打开设置"), QStringLiteral("BtnEmptyOpenSettings"));
    connect(m_emptyOpenSettings, &QAbstractButton::clicked, this, [this] {
        try {
            if (m_env.OpenSettings)
                m_env.OpenSettings();
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("CaptureHistoryWindow: 打开设置失败 — ") +
                            QString::fromUtf8(typeid(exception).name()));
        }
    });
    panel->addWidget(m_emptyOpenSettings, 0, Qt::AlignHCenter);
    m_emptyClearSearch = LinkButton(QStringLiteral("清空搜索条件"), QStringLiteral("BtnEmptyClearSearch"));
    m_emptyClearSearch->hide();
    connect(m_emptyClearSearch, &QAbstractButton::clicked, this, &CaptureHistoryWindow::OnSearchClearClick);
    panel->addWidget(m_emptyClearSearch, 0, Qt::AlignHCenter);
    outer->addWidget(m_emptyState, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    host->hide();
    return host;
}

QWidget* CaptureHistoryWindow::BuildDetailPane()
{
    m_detail = new QWidget(this);
    m_detail->setObjectName(QStringLiteral("PnlDetail"));
    m_detail->setFixedWidth(300);
    m_detail->setAutoFillBackground(true);
    auto* rows = new QVBoxLayout(m_detail);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* head = new QWidget;
    head->setFixedHeight(36);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(14, 0, 14, 0);
    headRow->addWidget(PlainLabel(QStringLiteral("详情"), {}, 13.5, QStringLiteral("OztSubTitleBrush"), 600));
    rows->addWidget(head);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ScrollDetail"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 16, 16, 20);
    stack->setSpacing(14);

    auto* thumbHost = new Controls::ContinuousBorder;
    thumbHost->setFixedHeight(180);
    thumbHost->SetBackgroundResource(QStringLiteral("OztInputBgBrush"));
    thumbHost->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    thumbHost->SetPadding(QMarginsF(4, 4, 4, 4));
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("ImgPreview"));
    m_preview->setAlignment(Qt::AlignCenter);
    thumbHost->SetChild(m_preview);
    stack->addWidget(thumbHost);

    const auto value = [](const QString& name) {
        return PlainLabel({}, name, 12, QStringLiteral("OztTextSecondaryBrush"));
    };
    auto* meta = new QVBoxLayout;
    meta->setSpacing(8);
    m_detailTime = value(QStringLiteral("TxtDetailTime"));
    m_detailSize = value(QStringLiteral("TxtDetailSize"));
    m_detailSource = value(QStringLiteral("TxtDetailSource"));
    m_detailBytes = value(QStringLiteral("TxtDetailBytes"));
    m_detailPath = value(QStringLiteral("TxtDetailPath"));
    meta->addWidget(MetaRow(QStringLiteral("时间"), m_detailTime));
    meta->addWidget(MetaRow(QStringLiteral("尺寸"), m_detailSize));
    meta->addWidget(MetaRow(QStringLiteral("来源"), m_detailSource));
    meta->addWidget(MetaRow(QStringLiteral("占用"), m_detailBytes));
    m_rowDetailPath = MetaRow(QStringLiteral("原文件"), m_detailPath);
    m_rowDetailPath->setObjectName(QStringLiteral("RowDetailPath"));
    meta->addWidget(m_rowDetailPath);
    stack->addLayout(meta);

    auto* divider = Filled(QStringLiteral("OztSoftBorderBrush"));
    divider->setFixedHeight(1);
    stack->addWidget(divider);

    auto* textBlock = new QVBoxLayout;
    textBlock->setSpacing(6);
    m_detailTextMeta = value(QStringLiteral("TxtDetailTextMeta"));
    textBlock->addWidget(MetaRow(QStringLiteral("识别文字"), m_detailTextMeta));
    m_detailText = new HistoryMarkedLabel;
    m_detailText->setObjectName(QStringLiteral("TxtDetailText"));
    QFont textFont = font();
    textFont.setPixelSize(12);
    m_detailText->setFont(textFont);
    m_detailText->SetMaxLines(3);
    m_detailText->SetLineHeight(18);
    textBlock->addWidget(m_detailText);
    stack->addLayout(textBlock);

    auto* actions = new QGridLayout;
    actions->setHorizontalSpacing(8);
    actions->setVerticalSpacing(8);
    auto* copy = ActionButton(QStringLiteral("复制到剪贴板"), QStringLiteral("BtnCopy"), true);
    auto* sticker = ActionButton(QStringLiteral("贴到屏幕"), QStringLiteral("BtnSticker"), false);
    sticker->setToolTip(QStringLiteral("双击卡片也可直接贴图"));
    auto* saveAs = ActionButton(QStringLiteral("另存为..."), QStringLiteral("BtnSaveAs"), false);
    auto* remove = ActionButton(QStringLiteral("删除这条记录"), QStringLiteral("BtnDelete"), false);
    connect(copy, &QAbstractButton::clicked, this, &CaptureHistoryWindow::CopyCurrent);
    connect(sticker, &QAbstractButton::clicked, this, &CaptureHistoryWindow::StickerCurrent);
    connect(saveAs, &QAbstractButton::clicked, this, &CaptureHistoryWindow::SaveAsCurrent);
    connect(remove, &QAbstractButton::clicked, this, &CaptureHistoryWindow::DeleteCurrent);
    actions->addWidget(copy, 0, 0);
    actions->addWidget(sticker, 0, 1);
    actions->addWidget(saveAs, 1, 0);
    actions->addWidget(remove, 1, 1);
    stack->addLayout(actions);
    stack->addStretch(1);
    scroll->setWidget(content);
    rows->addWidget(scroll, 1);
    m_detail->hide();
    return m_detail;
}

QWidget* CaptureHistoryWindow::BuildStatusBar()
{
    auto* bar = new QWidget(this);
    bar->setFixedHeight(30);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 1, 16, 0);
    row->setSpacing(4);
    const QString muted = QStringLiteral("OztTextMutedBrush");
    const QString secondary = QStringLiteral("OztTextSecondaryBrush");
    row->addWidget(PlainLabel(QStringLiteral("共"), {}, 12, muted));
    m_statusCount = PlainLabel(QStringLiteral("0"), QStringLiteral("TxtStatusCount"), 12, secondary, 600);
    row->addWidget(m_statusCount);
    row->addWidget(PlainLabel(QStringLiteral("张"), {}, 12, muted));
    m_statusHitPanel = new QWidget;
    m_statusHitPanel->setObjectName(QStringLiteral("PnlStatusHit"));
    auto* hit = new QHBoxLayout(m_statusHitPanel);
    hit->setContentsMargins(8, 0, 0, 0);
    hit->setSpacing(4);
    hit->addWidget(PlainLabel(QStringLiteral("· 命中"), {}, 12, muted));
    m_statusHit = PlainLabel(QStringLiteral("0"), QStringLiteral("TxtStatusHit"), 12, secondary, 600);
    hit->addWidget(m_statusHit);
    hit->addWidget(PlainLabel(QStringLiteral("条"), {}, 12, muted));
    m_statusHitPanel->hide();
    row->addWidget(m_statusHitPanel);
    row->addSpacing(18);
    m_statusUsage = PlainLabel({}, QStringLiteral("TxtStatusUsage"), 12, muted);
    row->addWidget(m_statusUsage);
    row->addStretch(1);
    m_statusHint = PlainLabel({}, QStringLiteral("TxtStatusHint"), 12, QStringLiteral("OztTextTertiaryBrush"));
    row->addWidget(m_statusHint);
    return bar;
}

void CaptureHistoryWindow::BuildToast(QWidget* parent)
{
    m_toast = new Controls::ContinuousBorder(parent);
    m_toast->setObjectName(QStringLiteral("ToastPanel"));
    m_toast->SetBackgroundResource(QStringLiteral("OztMenuBackgroundBrush"));
    m_toast->SetBorderBrushResource(QStringLiteral("OztBorderBrush"));
    m_toast->SetBorderThickness(1);
    m_toast->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    m_toast->SetPadding(QMarginsF(16, 8, 16, 8));
    m_toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_toastText = PlainLabel({}, QStringLiteral("TxtToast"), 13, QStringLiteral("OztTextPrimaryBrush"));
    m_toast->SetChild(m_toastText);
    m_toast->hide();
}

void CaptureHistoryWindow::PlaceToast()
{
    if (!m_toast || !m_cardArea)
        return;
    m_toast->adjustSize();
    m_toast->move((m_cardArea->width() - m_toast->width()) / 2, m_cardArea->height() - 30 - m_toast->height());
    m_toast->raise();
}

// ---- time

QDateTime CaptureHistoryWindow::Now() const
{
    return m_env.Now ? m_env.Now() : QDateTime::currentDateTime();
}

void CaptureHistoryWindow::Schedule(int ms, std::function<void()> fn)
{
    if (m_env.Schedule) {
        m_env.Schedule(ms, this, std::move(fn));
        return;
    }
    QTimer::singleShot(ms, this, std::move(fn));
}

// ---- loading

const QList<HistoryCardPtr>& CaptureHistoryWindow::VisibleCards() const
{
    return m_model->Cards();
}

void CaptureHistoryWindow::DisposeCardThumbnails()
{
    for (const HistoryCardPtr& card : m_allCards)
        card->SetThumbnail(QImage());
    m_model->SetCards({});
}

void CaptureHistoryWindow::ReloadHistory()
{
    try {
        DisposeCardThumbnails();
        m_allCards.clear();
        m_selected.reset();
        for (const Core::CaptureHistoryItemPtr& item : CaptureHistoryStore::LoadAll())
            m_allCards.append(std::make_shared<HistoryCardItem>(item));
        ApplyFilter();
        UpdateDetailPane();
        UpdateStatusBar();
        LoadThumbnailsAsync(m_allCards);
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("CaptureHistoryWindow.ReloadHistory 失败"), exception);
    }
}

void CaptureHistoryWindow::QueueMergeFromStore()
{
    if (m_mergeQueued || m_closed)
        return;
    m_mergeQueued = true;
    Schedule(MergeDelayMs, [this] {
        m_mergeQueued = false;
        if (!m_closed)
            MergeFromStore();
    });
}

void CaptureHistoryWindow::MergeFromStore()
{
    try {
        ++m_mergeCount;
        const QList<Core::CaptureHistoryItemPtr> items = CaptureHistoryStore::LoadAll();
        QHash<QString, HistoryCardPtr> existing;
        for (const HistoryCardPtr& card : m_allCards)
            existing.insert(card->Id(), card);
        QList<HistoryCardPtr> cards;
        QList<HistoryCardPtr> added;
        for (const Core::CaptureHistoryItemPtr& item : items) {
            const auto it = existing.find(item->Id());
            if (it != existing.end()) {
                HistoryCardPtr card = *it;
                existing.erase(it);
                const Core::CaptureHistoryItem& shown = *card->Item();
                if (shown.Width() != item->Width() || shown.Height() != item->Height() ||
                    shown.Bytes() != item->Bytes()) {
                    // Text changes arrive through ItemUpdated; keep the shown text.
                    card->SetItem(std::make_shared<const Core::CaptureHistoryItem>(
                        shown.WithImage(item->Width(), item->Height(), item->Bytes())));
                    ReloadSingleCardAsync(card);
                }
                cards.append(card);
            } else {
                auto card = std::make_shared<HistoryCardItem>(item);
                cards.append(card);
                added.append(card);
            }
        }
        for (const HistoryCardPtr& gone : std::as_const(existing))
            gone->SetThumbnail(QImage());
        m_allCards = cards;
        if (m_selected && !m_allCards.contains(m_selected)) {
            m_selected->SetSelected(false);
            m_selected.reset();
        }
        ApplyFilter();
        if (!m_selected)
            UpdateDetailPane();
        UpdateStatusBar();
        if (!added.isEmpty())
            LoadThumbnailsAsync(added);
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("CaptureHistoryWindow.MergeFromStore 失败"), exception);
    }
}

void CaptureHistoryWindow::OnHistoryItemUpdated(const Core::CaptureHistoryItemPtr& item)
{
    if (m_closed || !item)
        return;
    const auto it = std::find_if(m_allCards.cbegin(), m_allCards.cend(),
                                 [&](const HistoryCardPtr& card) { return card->Id() == item->Id(); });
    if (it != m_allCards.cend()) {
        const HistoryCardPtr card = *it;
        card->SetItem(item);
        ReloadSingleCardAsync(card);
        ApplyFilter();
        if (!m_selected)
            UpdateDetailPane();
        AppLogger::Info(QStringLiteral("CaptureHistoryWindow: 条目文字更新，已重跑筛选 id=") + item->Id() +
                        QStringLiteral(" 字数=") + QString::number(item->Text().size()) + QStringLiteral(" 命中=") +
                        QString::number(VisibleCards().size()));
    }
    UpdateStatusBar();
}

void CaptureHistoryWindow::LoadThumbnailsAsync(QList<HistoryCardPtr> cards)
{
    ++m_pendingLoads;
    LoadNextThumbnail(std::make_shared<QList<HistoryCardPtr>>(std::move(cards)));
}

void CaptureHistoryWindow::LoadNextThumbnail(std::shared_ptr<QList<HistoryCardPtr>> queue)
{
    while (!queue->isEmpty() && !m_closed) {
        const HistoryCardPtr card = queue->takeFirst();
        const std::optional<QString> path =
            CaptureHistoryStore::FirstExisting(CaptureHistoryStore::ThumbCandidates(card->Id()));
        if (!path)
            continue;
        auto* watcher = new QFutureWatcher<Decoded>(this);
        connect(watcher, &QFutureWatcher<Decoded>::finished, this, [this, watcher, card, queue] {
            watcher->deleteLater();
            Decoded decoded = watcher->future().resultCount() > 0 ? watcher->result() : Decoded{};
            if (m_closed) {
                // Too late: the bitmap goes with this scope.
                FinishThumbnailList();
                return;
            }
            if (decoded.Image.isNull()) {
                AppLogger::Warn(QStringLiteral("CaptureHistoryWindow: 读取缩略图失败 ") + card->Id() +
                                QStringLiteral(" — ") + decoded.Error);
            } else {
                card->SetThumbnail(std::move(decoded.Image));
                m_model->NotifyCardChanged(card.get());
            }
            LoadNextThumbnail(queue);
        });
        watcher->setFuture(QtConcurrent::run(&DecodeImageFile, *path));
        return;
    }
    FinishThumbnailList();
}

void CaptureHistoryWindow::FinishThumbnailList()
{
    if (--m_pendingLoads == 0)
        emit ThumbnailsLoaded();
}

void CaptureHistoryWindow::ReloadSingleCardAsync(const HistoryCardPtr& card)
{
    const auto finish = [this, card] {
        m_model->NotifyCardChanged(card.get());
        if (card == m_selected)
            UpdateDetailPane();
    };
    const std::optional<QString> path =
        CaptureHistoryStore::FirstExisting(CaptureHistoryStore::ThumbCandidates(card->Id()));
    if (!path) {
        finish();
        return;
    }
    ++m_pendingLoads;
    auto* watcher = new QFutureWatcher<Decoded>(this);
    connect(watcher, &QFutureWatcher<Decoded>::finished, this, [this, watcher, card, finish] {
        watcher->deleteLater();
        Decoded decoded = watcher->future().resultCount() > 0 ? watcher->result() : Decoded{};
        if (!m_closed) {
            if (decoded.Image.isNull())
                AppLogger::Warn(QStringLiteral("CaptureHistoryWindow: 重载卡片缩略图失败 ") + card->Id() +
                                QStringLiteral(" — ") + decoded.Error);
            else
                card->SetThumbnail(std::move(decoded.Image));
            finish();
        }
        FinishThumbnailList();
    });
    watcher->setFuture(QtConcurrent::run(&DecodeImageFile, *path));
}

// ---- filtering

bool CaptureHistoryWindow::MatchesFilter(CaptureHistorySource source) const
{
    if (m_filterSticker->isChecked())
        return source == CaptureHistorySource::Sticker;
    if (m_filterLong->isChecked())
        return source == CaptureHistorySource::LongScroll;
    if (m_filterCapture->isChecked())
        return source == CaptureHistorySource::Save || source == CaptureHistorySource::Clipboard;
    return true;
}

void CaptureHistoryWindow::SetFilter(Filter filter)
{
    QAbstractButton* buttons[] = {m_filterAll, m_filterCapture, m_filterSticker, m_filterLong};
    buttons[static_cast<int>(filter)]->setChecked(true);
}

void CaptureHistoryWindow::ApplyFilter()
{
    QList<HistoryCardPtr> filtered;
    for (const HistoryCardPtr& card : std::as_const(m_allCards)) {
        if (MatchesFilter(card->Item()->Source()) && m_query.Matches(card->Item().get()))
            filtered.append(card);
    }
    const std::optional<QString> term = m_query.HighlightTerm();
    const bool sameTerm = term == m_lastHighlightTerm;
    m_lastHighlightTerm = term;
    const bool sameList = filtered == VisibleCards();
    m_delegate->SetHighlight(term, term ? TryResolveMarkBrush() : std::nullopt);
    if (!sameList || !sameTerm) {
        const int offset = m_view->verticalScrollBar()->value();
        m_model->SetCards(filtered);
        if (!filtered.isEmpty())
            PreloadBoxesOf(*filtered.constFirst());
        RestoreScrollOffset(offset);
    }
    UpdateEmptyState();
}

void CaptureHistoryWindow::RecolourStockWidgets()
{
    const QColor panel = HistoryPalette::Color(this, QStringLiteral("OztPanelBrush"));
    const auto withWindow = [&](QWidget* widget, const QColor& colour, bool base) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, colour);
        if (base)
            palette.setColor(QPalette::Base, colour);
        widget->setPalette(palette);
    };
    withWindow(m_view, panel, true);
    withWindow(m_emptyHost, panel, false);
    withWindow(m_detail, HistoryPalette::Color(this, QStringLiteral("OztBackgroundBrush")), false);
    m_emptyHint->SetTextColor(HistoryPalette::Color(this, QStringLiteral("OztTextTertiaryBrush")));
    m_detailText->SetTextColor(HistoryPalette::Color(this, QStringLiteral("OztTextSecondaryBrush")));
    const QColor iconColor = HistoryPalette::Color(this, QStringLiteral("OztTextTertiaryBrush"));
    m_searchIcon->setIcon(QIcon(IconPixmap(IconKind::Magnifier, 16, iconColor)));
    m_searchClear->setIcon(QIcon(IconPixmap(IconKind::Cross, 11, iconColor)));
}

void CaptureHistoryWindow::RestoreScrollOffset(int offset)
{
    if (offset <= 0)
        return;
    QPointer<HistoryCardView> view(m_view);
    QTimer::singleShot(0, this, [view, offset] {
        if (!view)
            return;
        view->doItemsLayout();
        QScrollBar* bar = view->verticalScrollBar();
        bar->setValue(std::min(offset, std::max(0, bar->maximum())));
    });
}

void CaptureHistoryWindow::OnFilterChanged()
{
    if (!m_loaded)
        return;
    ApplyFilter();
    if (m_selected && !VisibleCards().contains(m_selected)) {
        m_selected->SetSelected(false);
        m_selected.reset();
        UpdateDetailPane();
    }
    UpdateStatusBar();
}

void CaptureHistoryWindow::UpdateEmptyState()
{
    const bool empty = VisibleCards().isEmpty();
    m_emptyHost->setVisible(empty);
    m_view->setVisible(!empty);
    if (!empty)
        return;
    const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current();
    const bool off = !settings || Core::AppSettings::NormalizeCaptureHistoryMode(settings->CaptureHistoryMode) ==
                                      QStringLiteral("Off");
    const HistoryEmptyState state = HistoryEmptyState::Describe(m_query, m_search->text(), m_allCards.isEmpty(), off);
    m_emptyClearSearch->setVisible(state.ShowClearSearch);
    m_emptyOpenSettings->setVisible(state.ShowOpenSettings);
    m_emptyIcon->setPixmap(IconPixmap(state.SearchIcon ? IconKind::Magnifier : IconKind::Clock, 40,
                                      HistoryPalette::Color(this, QStringLiteral("OztTextTertiaryBrush"))));
    m_emptyTitle->setText(state.Title);
    m_emptyHint->SetMarkBrush(TryResolveMarkBrush());
    m_emptyHint->SetText(state.Hint, state.MarkHint ? MarkSpans(state.Hint) : QList<HitSpan>());
}

void CaptureHistoryWindow::UpdateStatusBar()
{
    m_statusCount->setText(QString::number(m_allCards.size()));
    const bool searching = m_query.Mode() != HistoryQueryMode::Empty;
    m_statusHitPanel->setVisible(searching);
    if (searching)
        m_statusHit->setText(QString::number(VisibleCards().size()));
    qint64 bytes = 0;
    for (const HistoryCardPtr& card : std::as_const(m_allCards))
        bytes += card->Item()->Bytes();
    m_statusUsage->setText(QStringLiteral("占用 ") + FormatBytes(bytes));
    m_statusHint->setText(searching ? QStringLiteral("Enter 跳到下一个命中 · Esc 清空搜索")
                                    : (m_selected ? QStringLiteral("已选择 1 张") : QString()));
}

// ---- search and marks

std::optional<QBrush> CaptureHistoryWindow::TryResolveMarkBrush()
{
    if (m_markBrushMissing)
        return std::nullopt;
    const Themes::ThemeVariant variant = Themes::ThemeResolver::Instance().VariantOf(this);
    if (m_markBrushCache && m_markBrushCache->first == variant)
        return m_markBrushCache->second;
    const std::optional<QBrush> brush =
        Themes::ThemeResolver::Instance().ResolveBrush(this, QStringLiteral("OztSearchMarkBrush"));
    if (!brush) {
        m_markBrushMissing = true;
        AppLogger::Warn(QStringLiteral("CaptureHistoryWindow: 未找到 OztSearchMarkBrush，本轮不做命中高亮。"));
        return std::nullopt;
    }
    m_markBrushCache = std::make_pair(variant, *brush);
    return brush;
}

QList<HitSpan> CaptureHistoryWindow::MarkSpans(const QString& text)
{
    const std::optional<QString> term = m_query.HighlightTerm();
    if (!term || term->isEmpty() || text.isEmpty() || !TryResolveMarkBrush())
        return {};
    return HistoryHitSpans::Collect(*term, text);
}

void CaptureHistoryWindow::OnSearchTextChanged()
{
    if (!m_loaded)
        return;
    const HistoryQueryMode previous = m_query.Mode();
    m_query = HistoryQuery::Parse(m_search->text(), Now());
    m_searchClear->setVisible(!m_search->text().trimmed().isEmpty());
    ApplyFilter();
    ClearSelectionIfHidden();
    if (!m_selected)
        UpdateDetailPane();
    UpdateStatusBar();
    const QString count = QString::number(VisibleCards().size());
    if (m_query.Mode() != previous)
        AppLogger::Info(QStringLiteral("CaptureHistoryWindow: 搜索分支 → ") + ModeName(m_query.Mode()) +
                        QStringLiteral(" 命中 ") + count + QStringLiteral(" 条"));
    else if (m_query.Mode() == HistoryQueryMode::Time)
        AppLogger::Info(QStringLiteral("CaptureHistoryWindow: 时间查询命中 ") + count + QStringLiteral(" 条"));
    const bool isTime = m_query.Mode() == HistoryQueryMode::Time;
    if (isTime && !m_lastQueryWasTime)
        ShowToast(QStringLiteral("按时间命中 ") + count + QStringLiteral(" 条"));
    m_lastQueryWasTime = isTime;
}

void CaptureHistoryWindow::ClearSelectionIfHidden()
{
    if (m_selected && !VisibleCards().contains(m_selected)) {
        m_selected->SetSelected(false);
        m_selected.reset();
    }
}

void CaptureHistoryWindow::OnSearchClearClick()
{
    m_search->clear();
    m_search->setFocus();
}

bool CaptureHistoryWindow::OnSearchKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return MoveSelection(event->modifiers() & Qt::ShiftModifier);
    if (event->key() == Qt::Key_Escape) {
        if (m_search->text().isEmpty()) {
            // Leave the box; the window's own Esc then closes it.
            m_search->clearFocus();
            if (QWidget* focus = focusWidget())
                focus->clearFocus();
            return false;
        }
        m_search->clear();
        return true;
    }
    return false;
}

// ---- selection

void CaptureHistoryWindow::SelectItem(const HistoryCardPtr& card)
{
    if (m_selected) {
        m_selected->SetSelected(false);
        m_model->NotifyCardChanged(m_selected.get());
    }
    m_selected = card;
    if (card) {
        card->SetSelected(true);
        m_model->NotifyCardChanged(card.get());
    }
    UpdateDetailPane();
    UpdateStatusBar();
    if (card)
        PreloadBoxesOf(*card);
}

void CaptureHistoryWindow::PreloadBoxesOf(const HistoryCardItem& card)
{
    if (const std::optional<QString> path = HistoryItemActions::FullImagePath(card.Id()))
        HistoryImageViewerWindow::PreloadBoxes(*path);
}

bool CaptureHistoryWindow::MoveSelection(bool backwards)
{
    const QList<HistoryCardPtr>& visible = VisibleCards();
    if (visible.isEmpty())
        return false;
    const int count = static_cast<int>(visible.size());
    int index = m_selected ? static_cast<int>(visible.indexOf(m_selected)) : -1;
    if (backwards)
        index = (index <= 0 ? count : index) - 1;
    else
        index = index + 1 < count ? index + 1 : 0;
    const HistoryCardPtr card = visible[index];
    SelectItem(card);
    ScrollCardIntoView(card.get());
    return true;
}

QRect CaptureHistoryWindow::FindCardHost(const HistoryCardItem* card) const
{
    const int row = m_model->RowOf(card);
    return row < 0 ? QRect() : m_view->visualRect(m_model->index(row));
}

void CaptureHistoryWindow::ScrollCardIntoView(const HistoryCardItem* card)
{
    const QRect host = FindCardHost(card);
    if (host.isEmpty())
        return;
    QScrollBar* bar = m_view->verticalScrollBar();
    const int offset = bar->value();
    const int viewport = m_view->viewport()->height();
    // visualRect is in viewport coordinates; the content's are offset by the scroll value.
    const int top = host.top() + offset;
    const int bottom = top + host.height();
    int wanted = offset;
    if (top < offset + 8)
        wanted = top - 8;
    else if (bottom > offset + viewport - 8)
        wanted = bottom - viewport + 8;
    wanted = std::clamp(wanted, 0, std::max(0, bar->maximum()));
    if (wanted != offset)
        bar->setValue(wanted);
}

bool CaptureHistoryWindow::OnCardPointerPressed(QMouseEvent* event, bool doubleClick)
{
    const QModelIndex index = m_view->indexAt(event->position().toPoint());
    HistoryCardItem* hit = m_model->CardAt(index);
    if (!hit)
        return false;
    try {
        const HistoryCardPtr card = VisibleCards()[index.row()];
        if (!doubleClick && event->button() == Qt::LeftButton && card == m_selected)
            SelectItem(nullptr);
        else if (card != m_selected)
            SelectItem(card);
        if (doubleClick && event->button() == Qt::LeftButton)
            OpenViewer(card);
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("CaptureHistoryWindow.OnCardPointerPressed 异常：") +
                        QString::fromUtf8(typeid(exception).name()));
    }
    return true;
}

void CaptureHistoryWindow::OpenViewer(const HistoryCardPtr& card)
{
    const int index = std::max(0, static_cast<int>(VisibleCards().indexOf(card)));
    QString term = m_query.HighlightTerm().value_or(QString());
    if (term.trimmed().isEmpty())
        term = m_search->text().trimmed();
    HistoryImageViewerWindow::ShowFor(VisibleCards(), index, term);
}

void CaptureHistoryWindow::OnCardContextMenu(const QPoint& pos)
{
    const QModelIndex index = m_view->indexAt(pos);
    if (!m_model->CardAt(index))
        return;
    const HistoryCardPtr card = VisibleCards()[index.row()];
    if (card != m_selected)
        SelectItem(card);
    // Opened without a nested event loop; it deletes itself once closed.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("复制到剪贴板"), this, &CaptureHistoryWindow::CopyCurrent);
    menu->addAction(QStringLiteral("贴到屏幕"), this, &CaptureHistoryWindow::StickerCurrent);
    menu->addAction(QStringLiteral("另存为..."), this, &CaptureHistoryWindow::SaveAsCurrent);
    menu->addSeparator();
    menu->addAction(QStringLiteral("打开文件位置"), this, &CaptureHistoryWindow::OpenLocationCurrent);
    menu->addSeparator();
    menu->addAction(QStringLiteral("删除\tDelete"), this, &CaptureHistoryWindow::DeleteCurrent);
    menu->popup(m_view->viewport()->mapToGlobal(pos));
}

// ---- detail pane

void CaptureHistoryWindow::UpdateDetailPane()
{
    try {
        const bool selected = static_cast<bool>(m_selected);
        m_sepDetail->setVisible(selected);
        m_detail->setVisible(selected);
        m_preview->clear();
        if (!selected)
            return;
        const Core::CaptureHistoryItem& item = *m_selected->Item();
        m_detailTime->setText(item.Time().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        m_detailSize->setText(QString::number(item.Width()) + QStringLiteral(" × ") + QString::number(item.Height()) +
                              QStringLiteral(" px"));
        m_detailSource->setText(item.SourceDisplayName());
        m_detailBytes->setText(FormatBytes(item.Bytes()));
        m_rowDetailPath->setVisible(!item.SourcePath().trimmed().isEmpty());
        m_detailPath->setText(item.SourcePath());
        m_detailPath->setToolTip(item.SourcePath().toHtmlEscaped());
        const QString text = item.Text().trimmed();
        m_detailText->setVisible(!text.isEmpty());
        m_detailTextMeta->setText(text.isEmpty() ? QStringLiteral("尚未识别")
                                                 : QString::number(text.size()) + QStringLiteral(" 字"));
        m_detailText->SetMarkBrush(TryResolveMarkBrush());
        m_detailText->SetText(text, MarkSpans(text));
        if (const std::optional<QString> path = HistoryItemActions::FullImagePath(item.Id())) {
            QImageReader reader(*path);
            const QImage image = reader.read();
            if (image.isNull()) {
                AppLogger::Warn(QStringLiteral("CaptureHistoryWindow: 加载预览图失败 — ImageDecodeError"));
            } else {
                const QSize box(300 - 32 - 8, 180 - 8);
                const qreal ratio = devicePixelRatioF();
                QPixmap pixmap =
                    QPixmap::fromImage(image.scaled(box * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
                pixmap.setDevicePixelRatio(ratio);
                m_preview->setPixmap(pixmap);
            }
        }
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("CaptureHistoryWindow.UpdateDetailPane 异常：") +
                        QString::fromUtf8(typeid(exception).name()));
    }
}

// ---- toast

void CaptureHistoryWindow::ShowToast(const QString& text)
{
    if (!m_toast || !m_toastText)
        return;
    m_toastText->setText(text);
    m_toast->show();
    PlaceToast();
    const int sequence = ++m_toastSequence;
    emit ToastShown(text);
    Schedule(ToastMs, [this, sequence] {
        if (sequence == m_toastSequence)
            m_toast->hide();
    });
}

// ---- actions

std::optional<QString> CaptureHistoryWindow::SelectedImageOrReload()
{
    std::optional<QString> path = HistoryItemActions::FullImagePath(m_selected->Id());
    if (!path) {
        ShowToast(QStringLiteral("图片文件已丢失"));
        ReloadHistory();
    }
    return path;
}

void CaptureHistoryWindow::RunOnSelected(const QString& failureLog, const QString& failureToast,
                                         const std::function<void()>& action)
{
    if (!m_selected)
        return;
    try {
        action();
    } catch (const std::exception& exception) {
        AppLogger::Error(failureLog, exception);
        ShowToast(failureToast);
    }
}

void CaptureHistoryWindow::CopyCurrent()
{
    RunOnSelected(QStringLiteral("CaptureHistoryWindow: 复制历史图片失败"), QStringLiteral("复制失败"), [&] {
        const std::optional<QString> path = SelectedImageOrReload();
        if (!path)
            return;
        const QImage image = CaptureHistoryStore::LoadBitmapDetached(*path);
        if (image.isNull())
            throw std::runtime_error("cannot decode the history image");
        auto* watcher = new QFutureWatcher<bool>(this);
        connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
            watcher->deleteLater();
            try {
                if (watcher->future().resultCount() > 0 && watcher->result())
                    ShowToast(QStringLiteral("已复制到剪贴板"));
            } catch (const std::exception& exception) {
                AppLogger::Error(QStringLiteral("CaptureHistoryWindow: 复制历史图片失败"), exception);
                ShowToast(QStringLiteral("复制失败"));
            }
        });
        watcher->setFuture(Core::ClipboardService::SetImageAsyncCore(image));
    });
}

void CaptureHistoryWindow::StickerCurrent()
{
    RunOnSelected(QStringLiteral("CaptureHistoryWindow: 从历史创建贴图失败"), QStringLiteral("贴图失败"), [&] {
        const Core::CaptureHistoryItemPtr item = m_selected->Item();
        switch (HistoryItemActions::PinAsSticker(*item, {})) {
        case HistoryItemActions::PinOutcome::Revealed:
            ShowToast(QStringLiteral("已置顶显示"));
            break;
        case HistoryItemActions::PinOutcome::ImageMissing:
            ShowToast(QStringLiteral("图片文件已丢失"));
            ReloadHistory();
            break;
        case HistoryItemActions::PinOutcome::LoadFailed:
            ShowToast(QStringLiteral("加载图片失败"));
            break;
        case HistoryItemActions::PinOutcome::Pinned:
            ShowToast(QStringLiteral("已贴到屏幕"));
            break;
        }
    });
}

void CaptureHistoryWindow::SaveAsCurrent()
{
    RunOnSelected(QStringLiteral("CaptureHistoryWindow: 另存历史图片失败"), QStringLiteral("保存失败"), [&] {
        const std::optional<QString> path = SelectedImageOrReload();
        if (!path)
            return;
        HistoryItemActions::SaveFileRequest request;
        request.Title = QStringLiteral("另存为图片");
        request.SuggestedName = QStringLiteral("Tamrix_") +
                                m_selected->Item()->Time().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                                QStringLiteral(".png");
        request.DefaultSuffix = QStringLiteral("png");
        request.Filters = {QStringLiteral("PNG Image (*.png)"), QStringLiteral("JPEG Image (*.jpg *.jpeg)"),
                           QStringLiteral("Bitmap Image (*.bmp)")};
        const QPointer<CaptureHistoryWindow> self(this);
        HistoryItemActions::PickSaveFile(this, request, [self, source = *path](const QString& target) {
            if (!self || target.trimmed().isEmpty())
                return;
            // Decode and encode on the pool; the toast follows on this window, if it is still open.
            QtConcurrent::run([source, target] { HistoryItemActions::SaveImageFile(source, target); })
                .then(self.data(),
                      [self, target] {
                          AppLogger::Info(QStringLiteral("CaptureHistoryWindow: 历史图片已另存为 ") + target);
                          self->ShowToast(QStringLiteral("已保存"));
                      })
                .onFailed(self.data(), [self](const std::exception& exception) {
                    AppLogger::Error(QStringLiteral("CaptureHistoryWindow: 另存历史图片失败"), exception);
                    self->ShowToast(QStringLiteral("保存失败"));
                });
        });
    });
}

void CaptureHistoryWindow::OpenLocationCurrent()
{
    if (!m_selected)
        return;
    const std::optional<QString> path = HistoryItemActions::ResolveRevealPath(*m_selected->Item());
    if (!path) {
        ShowToast(QStringLiteral("图片文件已丢失"));
        ReloadHistory();
        return;
    }
    QPointer<CaptureHistoryWindow> self(this);
    FileManagerOpener::ShowItem(*path, [self](const QString& message) {
        AppLogger::Warn(QStringLiteral("CaptureHistoryWindow: 打开文件位置失败 — ") + message);
        if (self)
            self->ShowToast(QStringLiteral("无法打开文件位置"));
    });
}

void CaptureHistoryWindow::DeleteCurrent()
{
    RunOnSelected(QStringLiteral("CaptureHistoryWindow: 删除历史失败"), QStringLiteral("删除失败"), [&] {
        if (CaptureHistoryStore::Delete(m_selected->Id())) {
            ReloadHistory();
            ShowToast(QStringLiteral("已删除"));
        } else {
            ShowToast(QStringLiteral("删除失败"));
        }
    });
}

void CaptureHistoryWindow::ClearAllHistory()
{
    try {
        if (m_allCards.isEmpty()) {
            ShowToast(QStringLiteral("历史已是空的"));
            return;
        }
        CaptureHistoryStore::ClearAll();
        ReloadHistory();
        ShowToast(QStringLiteral("已清空截图历史"));
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("CaptureHistoryWindow: 清空历史失败"), exception);
        ShowToast(QStringLiteral("清空失败"));
    }
}

// ---- events

bool CaptureHistoryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        if (OnSearchKeyDown(static_cast<QKeyEvent*>(event)))
            return true;
        return false;
    }
    if (watched == m_view->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            return OnCardPointerPressed(static_cast<QMouseEvent*>(event), false);
        case QEvent::MouseButtonDblClick:
            return OnCardPointerPressed(static_cast<QMouseEvent*>(event), true);
        default:
            break;
        }
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        // The grid's own keys would move a selection of its own.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CaptureHistoryWindow::keyPressEvent(QKeyEvent* event)
{
    if (qobject_cast<QLineEdit*>(focusWidget())) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        if (!m_search->text().isEmpty())
            m_search->clear();
        else
            close();
        break;
    case Qt::Key_Delete:
        if (m_selected)
            DeleteCurrent();
        break;
    case Qt::Key_F:
        if (!(event->modifiers() & Qt::ControlModifier)) {
            QWidget::keyPressEvent(event);
            return;
        }
        m_search->setFocus();
        m_search->selectAll();
        break;
    case Qt::Key_Slash:
        if (event->modifiers() & Qt::ShiftModifier) {
            QWidget::keyPressEvent(event);
            return;
        }
        m_search->setFocus();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CaptureHistoryWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceToast();
    OnWindowSizeChanged();
}

void CaptureHistoryWindow::OnWindowSizeChanged()
{
    if (!m_loaded || windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const int sequence = ++m_sizeSaveSequence;
    QTimer::singleShot(SizeSaveDelayMs, this, [this, sequence] {
        if (sequence == m_sizeSaveSequence)
            SaveCurrentWindowSize();
    });
}

void CaptureHistoryWindow::SaveCurrentWindowSize()
{
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current();
    if (!settings)
        return;
    const double width = this->width();
    const double height = this->height();
    if (width < MinWidth || height < MinHeight)
        return;
    if (std::abs(width - settings->CaptureHistoryWindowWidth) <= 1 &&
        std::abs(height - settings->CaptureHistoryWindowHeight) <= 1)
        return;
    settings->CaptureHistoryWindowWidth = std::nearbyint(width);
    settings->CaptureHistoryWindowHeight = std::nearbyint(height);
    settings->Save();
}

void CaptureHistoryWindow::EnsureWindowSizeWithinScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().constFirst();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    if (area.width() <= 0 || area.height() <= 0)
        return;
    QSize size = this->size();
    if (area.width() < size.width())
        size.setWidth(std::max(area.width(), MinWidth));
    if (area.height() < size.height())
        size.setHeight(std::max(area.height(), MinHeight));
    resize(size);
}

void CaptureHistoryWindow::mousePressEvent(QMouseEvent* event)
{
    if (!HistoryTitleBar::HandleEdgePress(this, event))
        QWidget::mousePressEvent(event);
}

void CaptureHistoryWindow::mouseMoveEvent(QMouseEvent* event)
{
    HistoryTitleBar::UpdateEdgeCursor(this, event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CaptureHistoryWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), HistoryPalette::Color(this, QStringLiteral("OztTitleBarBrush")));
    painter.setPen(HistoryPalette::Color(this, QStringLiteral("OztSoftBorderBrush")));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CaptureHistoryWindow::closeEvent(QCloseEvent* event)
{
    m_closed = true;
    ++m_sizeSaveSequence;
    SaveCurrentWindowSize();
    if (s_instance == this)
        s_instance = nullptr;
    disconnect(&CaptureHistoryStore::Instance(), nullptr, this, nullptr);
    m_preview->clear();
    DisposeCardThumbnails();
    QWidget::closeEvent(event);
}

} // namespace Ostrane::Windows
