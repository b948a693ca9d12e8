#include "controls/StyledPath.h"
#include "windows/settings/SettingsPage.h"
#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Ostrane::Windows::SettingsLayout {
namespace {

using Builder = SettingsLayoutBuilder;

QLabel* Label(QWidget* parent, const QString& name, const QString& text, const QStringList& classes = {})
{
    auto* label = new QLabel(text, parent);
    Builder::Name(label, name, classes);
    return label;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& text, const QStringList& classes = {})
{
    auto* button = new QPushButton(text, parent);
    Builder::Name(button, name, classes);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QWidget* BuildTitleBar(QWidget* window)
{
    auto* bar = new QWidget(window);
    Builder::Name(bar, QStringLiteral("TitleBar"), {QStringLiteral("titleBar")});
    bar->setFixedHeight(40);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 0, 8, 0);
    layout->addWidget(Label(bar, QStringLiteral("TxtTitleProduct"), QStringLiteral("Tamrix")));
    layout->addWidget(Label(bar, {}, QStringLiteral("/"), {QStringLiteral("titleSeparator")}));
    layout->addWidget(Label(bar, QStringLiteral("TxtTitleSettings"), QStringLiteral("设置")));
    layout->addStretch();
    layout->addWidget(
        Button(bar, QStringLiteral("BtnTitleMinimize"), QStringLiteral("—"), {QStringLiteral("caption")}));
    layout->addWidget(Button(bar, QStringLiteral("BtnTitleClose"), QStringLiteral("✕"),
                             {QStringLiteral("caption"), QStringLiteral("close")}));
    return bar;
}

QWidget* BuildSidebar(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    Builder::Name(scroll, QStringLiteral("SidebarNavScroll"), {QStringLiteral("sidebar")});
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedWidth(200);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    QLabel* logo = Label(content, QStringLiteral("ImgSidebarLogo"), {});
    logo->setFixedSize(40, 40);
    layout->addWidget(logo);
    for (const SettingsPage page : SettingsPages::SidebarOrder()) {
        QPushButton* button = Button(content, SettingsPages::NavButtonName(page), SettingsPages::Breadcrumb(page),
                                     {QStringLiteral("navItem")});
        layout->addWidget(button);
    }
    layout->addStretch();
    scroll->setWidget(content);
    return scroll;
}

QWidget* BuildHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    Builder::Name(header, QStringLiteral("PageHeader"));
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(24, 12, 24, 8);
    auto* autoSave = new Controls::StyledPath(header);
    Builder::Name(autoSave, QStringLiteral("IconSettingsAutoSave"), {QStringLiteral("icon")});
    autoSave->setFixedSize(16, 16);
    autoSave->setToolTip(QStringLiteral("设置修改后自动保存"));
    layout->addWidget(autoSave);
    layout->addWidget(
        Label(header, QStringLiteral("TxtPageBreadcrumb"), QStringLiteral("概览"), {QStringLiteral("breadcrumb")}));
    layout->addStretch();
    auto* field = new QWidget(header);
    Builder::Name(field, QStringLiteral("BorderSearchField"));
    auto* fieldLayout = new QHBoxLayout(field);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    auto* search = new QLineEdit(field);
    Builder::Name(search, QStringLiteral("TxtSearchBox"));
    search->setPlaceholderText(QStringLiteral("搜索设置"));
    search->setMinimumWidth(220);
    fieldLayout->addWidget(search);
    layout->addWidget(field);
    return header;
}

QWidget* BuildStatusBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    Builder::Name(bar, QStringLiteral("PnlStatusBar"), {QStringLiteral("statusBar")});
    auto* effect = new QGraphicsOpacityEffect(bar);
    effect->setOpacity(0);
    bar->setGraphicsEffect(effect);
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* outer = new QHBoxLayout(bar);
    outer->setContentsMargins(24, 4, 24, 8);
    auto* surface = new QWidget(bar);
    Builder::Name(surface, QStringLiteral("StatusSurface"));
    auto* layout = new QHBoxLayout(surface);
    layout->setContentsMargins(12, 6, 6, 6);
    auto* icon = new Controls::StyledPath(surface);
    Builder::Name(icon, QStringLiteral("IconStatusBar"), {QStringLiteral("icon")});
    icon->setFixedSize(16, 16);
    layout->addWidget(icon);
    QLabel* text = Label(surface, QStringLiteral("TxtStatusBar"), {});
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(text, 1);
    QPushButton* close = Button(surface, QStringLiteral("BtnStatusClose"), QStringLiteral("✕"));
    close->setVisible(false);
    layout->addWidget(close);
    outer->addWidget(surface);
    return bar;
}

void BuildSearchPopup(QWidget* window)
{
    auto* scrim = new QWidget(window);
    Builder::Name(scrim, QStringLiteral("SearchScrim"));
    scrim->setVisible(false);
    auto* popup = new QWidget(window);
    Builder::Name(popup, QStringLiteral("SearchResultPopup"));
    popup->setVisible(false);
    auto* layout = new QVBoxLayout(popup);
    auto* headers = new QListWidget(popup);
    Builder::Name(headers, QStringLiteral("SearchResultHeaderList"));
    layout->addWidget(headers);
    auto* results = new QListWidget(popup);
    Builder::Name(results, QStringLiteral("SearchResultList"));
    layout->addWidget(results);
}

} // namespace

QWidget* BuildFrame(QWidget* window)
{
    auto* root = new QVBoxLayout(window);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(BuildTitleBar(window));

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(BuildSidebar(window));
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(BuildHeader(window));
    auto* scroll = new QScrollArea(window);
    Builder::Name(scroll, QStringLiteral("MainScrollViewer"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* pages = new QWidget(scroll);
    Builder::Name(pages, QStringLiteral("SettingsPages"));
    auto* pagesLayout = new QVBoxLayout(pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->setSpacing(0);
    scroll->setWidget(pages);
    column->addWidget(scroll, 1);
    column->addWidget(BuildStatusBar(window));
    body->addLayout(column, 1);
    root->addLayout(body, 1);
    BuildSearchPopup(window);
    return pages;
}

} // namespace Ostrane::Windows::SettingsLayout
