#include "windows/log/LogWindow.h"

#include "base/logging/AppLogger.h"
#include "base/logging/LogPrivacy.h"
#include "base/util/AtomicFile.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledCheckBox.h"
#include "controls/StyledComboBox.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/TitleCloseButton.h"
#include "themes/ListItemLook.h"
#include "themes/ThemeResolver.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceCheckBoxes.h"
#include "themes/WorkspaceLists.h"
#include "themes/WorkspaceMenus.h"
#include "themes/WorkspaceToolTips.h"
#include "windows/log/LogEntryViewModel.h"
#include "windows/sticker/StickerToastWindow.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QSizeGrip>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <stdexcept>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::LogEntry;

namespace {

struct LogColors
{
    QColor Danger;
    QColor Warn;
    QColor Badge;
    QColor Subtle;
    QColor Muted;
    QColor Primary;
};

bool IsDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

LogColors ColorsFor(const QPalette& palette)
{
    const bool dark = IsDark(palette);
    LogColors colors;
    colors.Danger = dark ? QColor(0xFF, 0x99, 0xA4) : QColor(0xC4, 0x2B, 0x1C);
    colors.Warn = dark ? QColor(0xFC, 0xE1, 0x00) : QColor(0x9D, 0x5D, 0x00);
    colors.Badge = dark ? QColor(0x60, 0xCD, 0xFF) : QColor(0x00, 0x5F, 0xB8);
    colors.Subtle = dark ? QColor(0x9E, 0x9E, 0x9E) : QColor(0x75, 0x75, 0x75);
    colors.Muted = palette.color(QPalette::PlaceholderText);
    colors.Primary = palette.color(QPalette::Text);
    return colors;
}

QFont SizedFont(const QFont& base, int pixelSize, int weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

} // namespace

// The shown entries.
class LogEntryListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const LogEntryViewModel& row = m_rows[index.row()];
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return row.Message();
        return {};
    }

    const LogEntryViewModel& Row(int row) const { return m_rows[row]; }
    const QList<LogEntryViewModel>& Rows() const { return m_rows; }

    void Clear()
    {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    }

    void Append(QList<LogEntryViewModel> rows)
    {
        if (rows.isEmpty())
            return;
        const int first = static_cast<int>(m_rows.size());
        beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
        m_rows.append(std::move(rows));
        endInsertRows();
    }

private:
    QList<LogEntryViewModel> m_rows;
};

// One row: time, level badge, message (wrapped).
class LogEntryDelegate : public QStyledItemDelegate
{
public:
    LogEntryDelegate(const LogEntryListModel* model, QListView* view)
        : QStyledItemDelegate(view)
        , m_model(model)
        , m_view(view)
    {
        SetFonts(view->font());
    }

    void SetColors(const LogColors& colors) { m_colors = colors; }

    void SetFonts(const QFont& base)
    {
        m_timeFont = SizedFont(base, 11);
        m_timeFont.setFamilies({QStringLiteral("Consolas"), QStringLiteral("Microsoft YaHei UI")});
        m_badgeFont = SizedFont(base, 10, QFont::DemiBold);
        m_messageFont = SizedFont(base, 12);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const LogEntryViewModel& row = m_model->Row(index.row());
        const Layout layout = LayoutFor(row, option.rect);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const std::optional<Themes::ListItemLook> look = RowLook(option);
        if (look && look->Background.style() != Qt::NoBrush && look->Background.color().alpha() != 0) {
            QPainterPath surface;
            surface.addRoundedRect(QRectF(option.rect).marginsRemoved(look->Margin), look->Radius, look->Radius);
            painter->fillPath(surface, look->Background);
        }
        const bool stateful = option.state & (QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_Sunken);
        const QColor primary = look && look->Foreground && stateful && (option.state & QStyle::State_Enabled)
                                   ? look->Foreground->color()
                                   : m_colors.Primary;

        painter->setFont(m_timeFont);
        painter->setPen(m_colors.Muted);
        painter->drawText(layout.Time, Qt::AlignLeft | Qt::AlignTop, row.TimeText);

        const QColor badge = BadgeColor(row);
        QColor badgeFill = badge;
        badgeFill.setAlpha(40);
        QPainterPath pill;
        pill.addRoundedRect(layout.Badge, 4, 4);
        painter->fillPath(pill, badgeFill);
        painter->setFont(m_badgeFont);
        painter->setPen(badge);
        painter->drawText(layout.Badge, Qt::AlignCenter, row.Level());

        painter->setFont(m_messageFont);
        painter->setPen(row.IsError ? m_colors.Danger : row.IsWarn ? m_colors.Warn : primary);
        painter->drawText(layout.Message, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, DisplayText(row));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const QRect area(0, 0, m_view->viewport()->width(), 0);
        const Layout layout = LayoutFor(m_model->Row(index.row()), area);
        const int bottom = std::max({layout.Time.bottom(), layout.Badge.bottom(), layout.Message.bottom()});
        return QSize(area.width(), bottom + 1 + PaddingY);
    }

private:
    static constexpr int PaddingX = 10;

    // The row's surface as the list's rules give it; the row under a held
    // button is pressed.
    std::optional<Themes::ListItemLook> RowLook(const QStyleOptionViewItem& option) const
    {
        QStringList states = Themes::ListItemLook::StatesOf(option);
        if ((option.state & QStyle::State_MouseOver) && (QGuiApplication::mouseButtons() & Qt::LeftButton))
            states << QStringLiteral("pressed");
        return Themes::ListItemLook::Of(m_view, states);
    }

    static constexpr int PaddingY = 4;
    static constexpr int Gap = 8;

    struct Layout
    {
        QRect Time;
        QRect Badge;
        QRect Message;
    };

    Layout LayoutFor(const LogEntryViewModel& row, const QRect& area) const
    {
        const QFontMetrics timeMetrics(m_timeFont);
        const QFontMetrics badgeMetrics(m_badgeFont);
        const QFontMetrics messageMetrics(m_messageFont);
        const int top = area.top() + PaddingY;
        Layout layout;
        layout.Time = QRect(area.left() + PaddingX, top + 2,
                            timeMetrics.horizontalAdvance(QStringLiteral("00:00:00.000")), timeMetrics.height());
        // Badges share one width so that messages line up.
        const int badgeWidth = badgeMetrics.horizontalAdvance(QStringLiteral("ERROR")) + 12;
        layout.Badge =
            QRect(layout.Time.right() + 1 + Gap, top + 1,
                  std::max(badgeWidth, badgeMetrics.horizontalAdvance(row.Level()) + 12), badgeMetrics.height() + 4);
        const int messageLeft = layout.Badge.right() + 1 + Gap;
        const int messageWidth = std::max(40, area.right() - PaddingX - messageLeft);
        const QRect bounds = messageMetrics.boundingRect(QRect(messageLeft, top, messageWidth, 100000),
                                                         Qt::AlignLeft | Qt::TextWordWrap, DisplayText(row));
        layout.Message = QRect(messageLeft, top, messageWidth, std::max(bounds.height(), messageMetrics.height()));
        return layout;
    }

    // Exception descriptions end lines with CR LF; one break per line on screen.
    static QString DisplayText(const LogEntryViewModel& row)
    {
        QString text = row.Message();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        while (text.endsWith(u'\n'))
            text.chop(1);
        return text;
    }

    QColor BadgeColor(const LogEntryViewModel& row) const
    {
        if (row.IsError)
            return m_colors.Danger;
        if (row.IsWarn)
            return m_colors.Warn;
        if (row.IsDebug)
            return m_colors.Subtle;
        return m_colors.Badge;
    }

    const LogEntryListModel* m_model;
    QListView* m_view;
    LogColors m_colors;
    QFont m_timeFont;
    QFont m_badgeFont;
    QFont m_messageFont;
};

namespace {

// The window's own title bar: pressing on it moves the window.
class LogTitleBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && window()->windowHandle()) {
            window()->windowHandle()->startSystemMove();
            event->accept();
            return;
        }
        QWidget::mousePressEvent(event);
    }
};

QPushButton* ToolButton(const QString& name, const QString& text, const QString& toolTip)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setAutoDefault(false);
    return button;
}

} // namespace

QPointer<LogWindow> LogWindow::s_current;

void LogWindow::ShowLogs()
{
    if (LogWindow* open = s_current.data()) {
        if (open->isMinimized())
            open->showNormal();
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new LogWindow();
    s_current = window;
    window->show();
    window->raise();
    window->activateWindow();
    window->m_pollTimer->start();
}

LogWindow* LogWindow::Current()
{
    return s_current.data();
}

LogWindow::LogWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("logWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("运行日志 - Tamrix"));
    resize(920, 620);
    setMinimumSize(720, 440);
    Themes::Workspace::IncludeInto(this);
    Themes::WorkspaceMenus::IncludeInto(this);
    Themes::WorkspaceToolTips::IncludeInto(this);
    Themes::WorkspaceCheckBoxes::IncludeInto(this);
    Themes::WorkspaceLists::IncludeInto(this);

    m_pollTimer = new QTimer(this);
    m_pollTimer->setObjectName(QStringLiteral("pollTimer"));
    m_pollTimer->setInterval(PollIntervalMs);
    connect(m_pollTimer, &QTimer::timeout, this, &LogWindow::Poll);
    m_searchDelayTimer = new QTimer(this);
    m_searchDelayTimer->setObjectName(QStringLiteral("searchDelayTimer"));
    m_searchDelayTimer->setInterval(SearchDelayMs);
    m_searchDelayTimer->setSingleShot(true);
    connect(m_searchDelayTimer, &QTimer::timeout, this, &LogWindow::FullReload);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(BuildTitleBar());
    layout->addWidget(BuildToolRow());
    layout->addWidget(BuildList(), 1);
    layout->addWidget(BuildFooter());

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    ApplyTheme();
    FullReload();
}

LogWindow::~LogWindow() = default;

QWidget* LogWindow::BuildTitleBar()
{
    auto* bar = new LogTitleBar;
    bar->setObjectName(QStringLiteral("titleBar"));
    bar->setFixedHeight(36);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 4, 0);
    row->setSpacing(8);

    m_titleIcon = new QLabel;
    m_titleIcon->setObjectName(QStringLiteral("titleIcon"));
    m_titleIcon->setFixedSize(16, 16);
    auto* title = new QLabel(QStringLiteral("运行日志"));
    title->setObjectName(QStringLiteral("titleText"));
    title->setFont(SizedFont(font(), 13, QFont::DemiBold));

    auto* minimise = new QToolButton;
    minimise->setObjectName(QStringLiteral("minimizeButton"));
    minimise->setToolTip(QStringLiteral("最小化"));
    minimise->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
    minimise->setAutoRaise(true);
    connect(minimise, &QToolButton::clicked, this, &QWidget::showMinimized);
    // The close button of a workspace title bar: its cross turns to the
    // close colour under the pointer.
    auto* close = new Controls::StyledButton;
    close->setObjectName(QStringLiteral("closeButton"));
    close->setToolTip(QStringLiteral("关闭 (Esc)"));
    close->setAccessibleName(QStringLiteral("关闭"));
    for (const QString& styleClass :
         {QStringLiteral("titleIcon"), QStringLiteral("titleBarBtn"), QStringLiteral("closeBtn")})
        Controls::StyleClasses::Set(close, styleClass);
    close->SetContent(Controls::MakeWorkspaceCloseIcon());
    connect(close, &QAbstractButton::clicked, this, &QWidget::close);

    row->addWidget(m_titleIcon);
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(minimise);
    row->addWidget(close);
    return bar;
}

QWidget* LogWindow::BuildToolRow()
{
    auto* tools = new QWidget;
    tools->setObjectName(QStringLiteral("toolRow"));
    auto* row = new QHBoxLayout(tools);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);

    m_levelFilter = new Controls::StyledComboBox;
    m_levelFilter->setObjectName(QStringLiteral("levelFilter"));
    m_levelFilter->addItems(
        {QStringLiteral("全部"), QStringLiteral("信息"), QStringLiteral("警告"), QStringLiteral("错误")});
    m_levelFilter->setCurrentIndex(0);
    connect(m_levelFilter, &QComboBox::currentIndexChanged, this, &LogWindow::FullReload);

    m_searchBox = new Controls::StyledTextBox;
    m_searchBox->setObjectName(QStringLiteral("searchBox"));
    m_searchBox->setPlaceholderText(QStringLiteral("搜索日志内容…"));
    m_searchBox->setClearButtonEnabled(true);
    connect(m_searchBox, &QLineEdit::textChanged, m_searchDelayTimer, qOverload<>(&QTimer::start));

    m_followLatest = new Controls::StyledCheckBox(QStringLiteral("滚动至最新"));
    m_followLatest->setObjectName(QStringLiteral("ChkAutoScroll"));
    m_followLatest->setFocusPolicy(Qt::StrongFocus);
    Controls::StyleClasses::Set(m_followLatest, QStringLiteral("workspaceCheck"));
    m_followLatest->setToolTip(QStringLiteral("有新日志进入时自动定位到底部"));
    m_followLatest->setChecked(true);

    QPushButton* copy = ToolButton(QStringLiteral("copyButton"), QStringLiteral("复制"),
                                   QStringLiteral("将当前过滤显示的日志复制到剪贴板"));
    connect(copy, &QPushButton::clicked, this, &LogWindow::OnCopyClick);
    QPushButton* exportButton = ToolButton(QStringLiteral("exportButton"), QStringLiteral("导出"),
                                           QStringLiteral("将当前过滤显示的日志保存为 txt 文件"));
    connect(exportButton, &QPushButton::clicked, this, &LogWindow::OnExportClick);
    // The log keeps no files, so there is no folder to open.
    m_openFolderButton = ToolButton(QStringLiteral("openFolderButton"), QStringLiteral("打开文件夹"),
                                    QStringLiteral("在文件资源管理器中定位日志文件"));
    m_openFolderButton->setVisible(false);
    QPushButton* clear = ToolButton(QStringLiteral("clearButton"), QStringLiteral("清空"),
                                    QStringLiteral("清空当前日志界面（重新打开或点击刷新可恢复）"));
    connect(clear, &QPushButton::clicked, this, &LogWindow::OnClearClick);

    row->addWidget(m_levelFilter);
    row->addWidget(m_searchBox, 1);
    row->addWidget(m_followLatest);
    row->addWidget(copy);
    row->addWidget(exportButton);
    row->addWidget(m_openFolderButton);
    row->addWidget(clear);
    return tools;
}

QWidget* LogWindow::BuildList()
{
    m_listStack = new QStackedWidget;
    m_listStack->setObjectName(QStringLiteral("listStack"));

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("LstLogs"));
    Controls::StyleClasses::Set(m_list, QStringLiteral("oztList"));
    Controls::StyleClasses::Set(m_list, QStringLiteral("logList"));
    m_list->setUniformItemSizes(false);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_model = new LogEntryListModel(m_list);
    m_list->setModel(m_model);
    m_delegate = new LogEntryDelegate(m_model, m_list);
    m_list->setItemDelegate(m_delegate);
    // A release ends the pressed look of the row under the pointer.
    m_list->viewport()->installEventFilter(this);

    auto* empty = new QLabel(QStringLiteral("暂无符合条件的日志记录"));
    empty->setObjectName(QStringLiteral("emptyText"));
    empty->setAlignment(Qt::AlignCenter);

    m_listStack->addWidget(m_list);
    m_listStack->addWidget(empty);
    return m_listStack;
}

QWidget* LogWindow::BuildFooter()
{
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("footer"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(12, 4, 0, 0);
    m_countLine = new Controls::TextBlock(QStringLiteral("—"));
    m_countLine->setObjectName(QStringLiteral("countLine"));
    Controls::StyleClasses::Set(m_countLine, QStringLiteral("fieldHint"));
    auto* mode = new Controls::TextBlock(QStringLiteral("模式：仅内存缓存（Release 构建）"));
    mode->setObjectName(QStringLiteral("modeLine"));
    Controls::StyleClasses::Set(mode, QStringLiteral("fieldHint"));
    row->addWidget(m_countLine);
    row->addStretch(1);
    row->addWidget(mode);
    row->addWidget(new QSizeGrip(footer), 0, Qt::AlignBottom | Qt::AlignRight);
    return footer;
}

void LogWindow::ApplyTheme()
{
    const QIcon icon = QApplication::windowIcon();
    setWindowIcon(icon);
    m_titleIcon->setPixmap(icon.pixmap(16, 16));
    const LogColors colors = ColorsFor(palette());
    m_delegate->SetColors(colors);
    m_list->viewport()->update();
}

void LogWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        ApplyTheme();
    else if (event->type() == QEvent::FontChange)
        m_delegate->SetFonts(font());
    QWidget::changeEvent(event);
}

void LogWindow::paintEvent(QPaintEvent*)
{
    // Frameless: draw the window's own edge.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool LogWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() &&
        (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress))
        m_list->viewport()->update();
    return QWidget::eventFilter(watched, event);
}

void LogWindow::closeEvent(QCloseEvent* event)
{
    m_pollTimer->stop();
    m_searchDelayTimer->stop();
    if (s_current == this)
        s_current = nullptr;
    QWidget::closeEvent(event);
}

Core::LogEntryFilter LogWindow::CurrentFilter() const
{
    return Core::LogEntryFilter(static_cast<Core::LogEntryFilter::Level>(std::max(0, m_levelFilter->currentIndex())),
                                m_searchBox->text());
}

void LogWindow::FullReload()
{
    m_searchDelayTimer->stop();
    const Core::LogFeed::Update update = m_feed.Reload(AppLogger::GetSnapshot());
    ShowEntries(update.Entries, true);
    UpdateCountLine();
    FollowNewest();
}

void LogWindow::Poll()
{
    const std::optional<Core::LogFeed::Update> update = m_feed.Poll(AppLogger::GetSnapshot());
    if (!update)
        return;
    const int before = m_model->rowCount();
    ShowEntries(update->Entries, update->FullReload);
    UpdateCountLine();
    if (update->FullReload || m_model->rowCount() > before)
        FollowNewest();
}

void LogWindow::ShowEntries(const QList<LogEntry>& entries, bool replace)
{
    const Core::LogEntryFilter filter = CurrentFilter();
    QList<LogEntryViewModel> rows;
    for (const LogEntry& entry : entries) {
        if (filter.Passes(entry))
            rows.append(LogEntryViewModel::From(entry));
    }
    if (replace)
        m_model->Clear();
    m_model->Append(std::move(rows));
}

void LogWindow::UpdateCountLine()
{
    const int shown = m_model->rowCount();
    m_countLine->setText(QStringLiteral("本次运行共 ") + QString::number(m_feed.LogCount()) +
                         QStringLiteral(" 条记录 · 当前显示 ") + QString::number(shown) + QStringLiteral(" 条"));
    m_listStack->setCurrentIndex(shown == 0 ? 1 : 0);
}

void LogWindow::FollowNewest()
{
    if (m_followLatest->isChecked() && m_model->rowCount() > 0)
        m_list->scrollToBottom();
}

QString LogWindow::ShownText() const
{
    QString text;
    for (const LogEntryViewModel& row : m_model->Rows()) {
        const LogEntry redacted{row.Entry.Time, row.Entry.Level, Core::LogPrivacy::Redact(row.Entry.Message)};
        text += redacted.ToLine() + QStringLiteral("\r\n");
    }
    return text;
}

void LogWindow::OnCopyClick()
{
    if (m_model->rowCount() == 0)
        return;
    QApplication::clipboard()->setText(ShownText());
    StickerToastWindow::Show(QStringLiteral("已将日志复制到剪贴板"), this);
}

void LogWindow::OnExportClick()
{
    if (m_model->rowCount() == 0)
        return;
    // Left to the event loop as the window's child: closing the window
    // meanwhile takes the dialog along.
    auto* picker = new QFileDialog(this, QStringLiteral("导出运行日志"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setAcceptMode(QFileDialog::AcceptSave);
    picker->setFileMode(QFileDialog::AnyFile);
    picker->setDefaultSuffix(QStringLiteral("txt"));
    picker->setNameFilter(QStringLiteral("文本文件 (*.txt)"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists())
        picker->setDirectory(documents);
    picker->selectFile(QStringLiteral("Tamrix_Log_") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                       QStringLiteral(".txt"));
    connect(picker, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (!path.isEmpty())
            ExportTo(path);
    });
    picker->open();
}

void LogWindow::ExportTo(const QString& path)
{
    try {
        Core::AtomicFile::Write(path, QByteArrayLiteral("\xEF\xBB\xBF") + ShownText().toUtf8());
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("LogWindow.OnLogExportClick 导出失败"), error);
        return;
    }
    StickerToastWindow::Show(QStringLiteral("日志已成功导出"), this);
}

void LogWindow::OnClearClick()
{
    m_model->Clear();
    UpdateCountLine();
    StickerToastWindow::Show(QStringLiteral("已清空当前日志界面"), this);
}

} // namespace Ostrane::Windows
