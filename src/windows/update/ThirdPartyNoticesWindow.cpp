#include "windows/update/ThirdPartyNoticesWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/TitleCloseButton.h"
#include "controls/text/ShapedGlyphs.h"
#include "themes/AppIcon.h"
#include "themes/ThemeResolver.h"
#include "themes/Workspace.h"
#include "themes/WorkspaceLists.h"
#include "themes/WorkspaceMenus.h"
#include "themes/WorkspaceToolTips.h"
#include "windows/update/UpdateWindowText.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

#include <exception>
#include <typeinfo>

namespace Ostrane::Windows {
namespace {

using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::TextBlock;
using Core::AppLogger;
using Core::ThirdPartyNotices;

const QString Hint = QStringLiteral("fieldHint");

StyledButton* Button(const QString& text, const char* name, const QString& kind)
{
    auto* button = new StyledButton(QStringLiteral("Button"), nullptr);
    button->setText(text);
    button->setObjectName(QString::fromLatin1(name));
    StyleClasses::Set(button, kind);
    return button;
}

} // namespace

ThirdPartyNoticesWindow::ThirdPartyNoticesWindow(QWidget* owner, QList<ThirdPartyNotices::Component> components,
                                                 UrlOpener openUrl, ClipboardSource clipboard)
    : QWidget(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , m_components(std::move(components))
    , m_openUrl(std::move(openUrl))
    , m_clipboard(std::move(clipboard))
{
    if (!m_openUrl)
        m_openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!m_clipboard)
        m_clipboard = [] { return QGuiApplication::clipboard(); };
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ThirdPartyNoticesWindow"));
    setWindowTitle(QStringLiteral("开源组件与许可 - Tamrix"));
    setWindowIcon(Themes::AppIcon::ForWindow(true));
    QFont base = font();
    base.setFamilies({QStringLiteral("Microsoft YaHei UI")});
    base.setPixelSize(13);
    setFont(base);
    setMinimumSize(740, 480);
    resize(DefaultWidth, DefaultHeight);
    Themes::Workspace::IncludeInto(this);
    Themes::WorkspaceToolTips::IncludeInto(this);
    Themes::WorkspaceMenus::IncludeInto(this);
    Themes::WorkspaceLists::IncludeInto(this);
    BuildLayout();
    StyleClasses::RestyleDescendants(this);

    for (const ThirdPartyNotices::Component& component : std::as_const(m_components))
        ComponentList->addItem(component.Name);
    connect(ComponentList, &QListWidget::currentRowChanged, this, [this] { OnComponentChanged(); });
    connect(ProjectLink, &QAbstractButton::clicked, this, [this] { OnProjectLinkClick(); });
    connect(CopyNoticeButton, &QAbstractButton::clicked, this, [this] { OnCopyNoticeClick(); });
    connect(CloseButton, &QAbstractButton::clicked, this, &QWidget::close);
    connect(TitleCloseButton, &QAbstractButton::clicked, this, &QWidget::close);
    // Escape closes from anywhere in the window, the text box included.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    if (!m_components.isEmpty())
        ComponentList->setCurrentRow(0);
    // Styles and the layout are settled here, once the first component's
    // texts are in, rather than again at the show.
    for (QWidget* child : findChildren<QWidget*>())
        child->ensurePolished();
    MeasureRows();
    layout()->activate();

    const QWidget* centre = owner ? owner->window() : nullptr;
    const QRect area =
        centre ? centre->frameGeometry()
               : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect());
    if (area.isValid()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
}

void ThirdPartyNoticesWindow::BuildLayout()
{
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(0);
    rows->addWidget(BuildTitleBar());

    auto* header = new QWidget;
    auto* headerRows = new QVBoxLayout(header);
    headerRows->setContentsMargins(20, 8, 20, 12);
    headerRows->setSpacing(4);
    headerRows->addWidget(UpdateWindowText(QStringLiteral("感谢开源，让好用的工具成为可能。"), 15,
                                           QStringLiteral("OztTextPrimaryBrush"), nullptr, 600));
    TextBlock* intro =
        UpdateWindowText(QStringLiteral("Tamrix 使用了以下开源项目与第三方资源，感谢每一位作者与贡献者的付出。"
                                        "各项目的版权与许可声明保留如下。"),
                         12, QStringLiteral("OztTextTertiaryBrush"));
    StyleClasses::Set(intro, Hint);
    intro->setWordWrap(true);
    headerRows->addWidget(intro);
    rows->addWidget(header);

    ComponentList = new QListWidget;
    ComponentList->setObjectName(QStringLiteral("ComponentList"));
    ComponentList->setAccessibleName(QStringLiteral("第三方项目"));
    ComponentList->setFrameShape(QFrame::NoFrame);
    StyleClasses::Set(ComponentList, QStringLiteral("oztList"));
    auto* listBox = new Controls::ContinuousBorder;
    listBox->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    listBox->SetBorderThickness(1);
    listBox->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    listBox->SetPadding(QMarginsF(4, 4, 4, 4));
    listBox->SetChild(ComponentList);
    listBox->setFixedWidth(240);

    ComponentName = UpdateWindowText({}, 16, QStringLiteral("OztTextPrimaryBrush"), "ComponentName", 600);
    ComponentMeta = UpdateWindowText({}, 12, QStringLiteral("OztTextTertiaryBrush"), "ComponentMeta");
    StyleClasses::Set(ComponentMeta, Hint);
    ComponentMeta->setWordWrap(true);
    ComponentPurpose = UpdateWindowText({}, 12.5, QStringLiteral("OztTextSecondaryBrush"), "ComponentPurpose");
    ComponentPurpose->setWordWrap(true);
    ProjectLink = Button(QStringLiteral("访问项目与许可来源"), "ProjectLink", QStringLiteral("link"));
    NoticeText = new QPlainTextEdit;
    NoticeText->setObjectName(QStringLiteral("NoticeText"));
    NoticeText->setAccessibleName(QStringLiteral("版权与许可正文"));
    NoticeText->setReadOnly(true);
    NoticeText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    NoticeText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    NoticeText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    NoticeText->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont noticeFont = NoticeText->font();
    noticeFont.setPixelSize(12);
    NoticeText->setFont(noticeFont);
    auto* detail = new QWidget;
    auto* detailRows = new QVBoxLayout(detail);
    detailRows->setContentsMargins(0, 0, 0, 0);
    detailRows->setSpacing(6);
    detailRows->addWidget(ComponentName);
    detailRows->addWidget(ComponentMeta);
    detailRows->addWidget(ComponentPurpose);
    detailRows->addWidget(ProjectLink, 0, Qt::AlignLeft);
    detailRows->addWidget(NoticeText, 1);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(20, 0, 20, 12);
    body->setSpacing(16);
    body->addWidget(listBox);
    body->addWidget(detail, 1);
    rows->addLayout(body, 1);

    auto* footer = new Controls::ContinuousBorder;
    footer->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    footer->SetBorderThickness(QMarginsF(0, 1, 0, 0));
    footer->SetPadding(QMarginsF(20, 12, 20, 12));
    auto* footerRow = new QWidget;
    auto* footerLayout = new QHBoxLayout(footerRow);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->setSpacing(10);
    StatusText = UpdateWindowText({}, 12, QStringLiteral("OztTextTertiaryBrush"), "StatusText");
    StyleClasses::Set(StatusText, Hint);
    CopyNoticeButton = Button(QStringLiteral("复制本项声明"), "CopyNoticeButton", QStringLiteral("secondary"));
    CloseButton = Button(QStringLiteral("关闭"), "CloseButton", QStringLiteral("primary"));
    footerLayout->addWidget(StatusText, 1);
    footerLayout->addWidget(CopyNoticeButton);
    footerLayout->addWidget(CloseButton);
    footer->SetChild(footerRow);
    rows->addWidget(footer);
}

QWidget* ThirdPartyNoticesWindow::BuildTitleBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("TitleBar"));
    bar->setFixedHeight(36);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 0, 2, 0);
    TextBlock* caption =
        UpdateWindowText(QStringLiteral("开源组件与许可"), 12, QStringLiteral("OztTextPrimaryBrush"), nullptr, 600);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(caption, 1, Qt::AlignVCenter);
    TitleCloseButton = Controls::MakeTitleCloseButton(QStringLiteral("TitleCloseButton"),
                                                      {QStringLiteral("titleIcon"), QStringLiteral("closeBtn")},
                                                      QStringLiteral("关闭"));
    row->addWidget(TitleCloseButton, 0, Qt::AlignVCenter);
    m_titleBar = bar;
    return bar;
}

void ThirdPartyNoticesWindow::MeasureRows()
{
    // Each row is measured once with the polished list's options: the list's
    // layout and every paint's row rectangles read the size kept here
    // rather than measuring the row's text again.
    for (int row = 0; row < ComponentList->count(); ++row) {
        QListWidgetItem* item = ComponentList->item(row);
        item->setData(Qt::SizeHintRole, QVariant());
        item->setSizeHint(ComponentList->sizeHintForIndex(ComponentList->indexFromItem(item)));
    }
}

const ThirdPartyNotices::Component* ThirdPartyNoticesWindow::Selected() const
{
    const int row = ComponentList->currentRow();
    return row >= 0 && row < m_components.size() ? &m_components.at(row) : nullptr;
}

void ThirdPartyNoticesWindow::OnComponentChanged()
{
    const ThirdPartyNotices::Component* component = Selected();
    if (!component)
        return;
    ComponentName->setText(component->Name);
    ComponentMeta->setText(component->Version + QStringLiteral(" · ") + component->License);
    ComponentPurpose->setText(component->Purpose);
    ProjectLink->setToolTip(component->Url);
    StatusText->setText(QStringLiteral("许可正文可离线查看、选中与复制。"));
    try {
        NoticeText->setPlainText(ThirdPartyNotices::ReadNotice(*component));
        // The paint draws what the layout shaped, and the show's relayout
        // finds every block's layout made.
        Controls::ShapedGlyphs::KeepIn(*NoticeText->document());
        CopyNoticeButton->setEnabled(true);
        QTextCursor start = NoticeText->textCursor();
        start.movePosition(QTextCursor::Start);
        NoticeText->setTextCursor(start);
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("第三方许可资源读取失败"), error);
        NoticeText->setPlainText(QStringLiteral("无法读取随附许可正文，请通过上方链接查看项目原始声明。"));
        CopyNoticeButton->setEnabled(false);
    }
}

void ThirdPartyNoticesWindow::OnProjectLinkClick()
{
    const ThirdPartyNotices::Component* component = Selected();
    if (!component)
        return;
    if (!m_openUrl(QUrl(component->Url))) {
        AppLogger::Warn(QStringLiteral("第三方项目链接打开失败：") + QStringLiteral("QDesktopServices::openUrl"));
        StatusText->setText(QStringLiteral("链接打开失败，可从正文中复制网址。"));
    }
}

void ThirdPartyNoticesWindow::OnCopyNoticeClick()
{
    try {
        QClipboard* clipboard = m_clipboard();
        if (!clipboard) {
            StatusText->setText(QStringLiteral("剪贴板暂不可用，可在正文中选中复制。"));
            return;
        }
        clipboard->setText(NoticeText->toPlainText());
        StatusText->setText(QStringLiteral("已复制本项版权与许可声明。"));
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("第三方声明复制失败：") + QString::fromLatin1(typeid(error).name()));
        StatusText->setText(QStringLiteral("复制失败，请重试。"));
    }
}

void ThirdPartyNoticesWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ComponentList->setFocus();
}

void ThirdPartyNoticesWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ThirdPartyNoticesWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (watched == ComponentList && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        MeasureRows();
    if (watched == m_titleBar && event->type() != QEvent::MouseButtonDblClick && m_titleMove.Filter(m_titleBar, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace Ostrane::Windows
