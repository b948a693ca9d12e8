// The layout of the result window, built in code: one builder per row and
// panel, every named control registered by its objectName.

#include "windows/ocr/OcrWindow.h"

#include "controls/ContinuousBorder.h"
#include "controls/ScaledImage.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/ocr/OcrHighlightOverlay.h"
#include "themes/ControlResources.h"
#include "themes/ThemeResolver.h"
#include "themes/ToolbarCorners.h"
#include "windows/capture/OcrIconGeometry.h"
#include "windows/ocr/OcrLineCardRows.h"
#include "windows/ocr/StyledEllipse.h"

#include <QAction>
#include <QButtonGroup>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::StyledPath;
using Controls::TextBlock;

namespace {

const QString CloseIcon = QStringLiteral(
    "M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59 13.41 12 19 6.41z");
const QString DocumentIcon = QStringLiteral(
    "M14 2H6c-1.1 0-1.99.9-1.99 2L4 20c0 1.1.89 2 1.99 2H18c1.1 0 2-.9 2-2V8l-6-6zm2 16H8v-2h8v2zm0-4H8v-"
    "2h8v2zm-3-5V3.5L18.5 9H13z");
const QString CompareIcon = QStringLiteral("M6.99 11L3 15l3.99 4v-3H14v-2H6.99v-3zM21 9l-3.99-4v3H10v2h7.01v3L21 13z");
const QString PictureIcon = QStringLiteral("M21 19V5c0-1.1-.9-2-2-2H5c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h14c1.1 0 2-.9 "
                                           "2-2zM8.5 13.5l2.5 3.01L14.5 12l4.5 6H5l3.5-4.5z");
const QString PlayIcon = QStringLiteral("M8 5v14l11-7z");
const QString CutIcon = QStringLiteral(
    "M 4 7 A 3 3 0 1 1 10 7 A 3 3 0 1 1 4 7 Z M 4 17 A 3 3 0 1 1 10 17 A 3 3 0 1 1 4 17 Z M 9 9 L 20 20 M 9 15 L 20 5");
const QString CopyIcon = QStringLiteral(
    "M 4 11.5 A 1.5 1.5 0 0 1 5.5 10 H 12.5 A 1.5 1.5 0 0 1 14 11.5 V 18.5 A 1.5 1.5 0 0 1 12.5 20 H 5.5 A 1.5 1.5 0 "
    "0 1 4 18.5 Z M 10 10 V 5.5 A 1.5 1.5 0 0 1 11.5 4 H 18.5 A 1.5 1.5 0 0 1 20 5.5 V 12.5 A 1.5 1.5 0 0 1 18.5 14 H "
    "14");
const QString PasteIcon = QStringLiteral(
    "M 11 6 H 7 A 3 3 0 0 0 4 9 V 17 A 3 3 0 0 0 7 20 H 17 A 3 3 0 0 0 20 17 V 9 A 3 3 0 0 0 17 6 H 13 M "
    "9 6 V 5 A 1 1 0 0 1 10 4 H 14 A 1 1 0 0 1 15 5 V 6");
const QString CaretIcon = QStringLiteral("M0,2 L4,6 L8,2");

QString Named(const char* name)
{
    return QString::fromLatin1(name);
}

// A text of the layout; without a brush key its colour comes from the styles.
TextBlock* Text(const QString& text, double size, int weight = 400, const char* brushKey = nullptr,
                const char* name = nullptr)
{
    auto* block = new TextBlock(text);
    block->setTextFormat(Qt::PlainText);
    block->SetFontSize(size);
    block->SetFontWeight(weight);
    if (brushKey != nullptr)
        block->SetForegroundResource(Named(brushKey));
    if (name != nullptr)
        block->setObjectName(Named(name));
    return block;
}

QWidget* Row(int spacing, std::initializer_list<QWidget*> children, QHBoxLayout** layoutOut = nullptr)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* child : children)
        layout->addWidget(child, 0, Qt::AlignVCenter);
    if (layoutOut != nullptr)
        *layoutOut = layout;
    return row;
}

ContinuousBorder* Border(QWidget* child = nullptr, const char* name = nullptr)
{
    auto* border = new ContinuousBorder;
    if (name != nullptr)
        border->setObjectName(Named(name));
    if (child != nullptr)
        border->SetChild(child);
    return border;
}

// A rectangle of one brush.
ContinuousBorder* Rectangle(int width, int height, const char* brushKey, const char* name = nullptr)
{
    auto* rectangle = Border(nullptr, name);
    rectangle->SetBackgroundResource(Named(brushKey));
    if (width > 0)
        rectangle->setFixedWidth(width);
    if (height > 0)
        rectangle->setFixedHeight(height);
    return rectangle;
}

StyledPath* Path(const QString& data, const char* styleClass)
{
    auto* path = new StyledPath;
    StyleClasses::Set(path, Named(styleClass));
    path->SetData(data);
    return path;
}

StyledButton* Button(const char* styleKey, QStringList classes, const char* name = nullptr)
{
    auto* button = new StyledButton(Named(styleKey), nullptr);
    for (const QString& styleClass : classes)
        StyleClasses::Set(button, styleClass);
    if (name != nullptr)
        button->setObjectName(Named(name));
    if (QLatin1String(styleKey) != QLatin1String("Button"))
        button->setCheckable(true);
    return button;
}

QGraphicsOpacityEffect* Transparent(QWidget* widget)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return effect;
}

QPlainTextEdit* MergedBox(const char* name, bool readOnly)
{
    auto* box = new QPlainTextEdit;
    box->setObjectName(Named(name));
    StyleClasses::Set(box, QStringLiteral("ocrMergedBox"));
    box->setFrameShape(QFrame::NoFrame);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setReadOnly(readOnly);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    return box;
}

QAction* MenuAction(QMenu* menu, const QString& text, const QKeySequence& gesture)
{
    QAction* action = menu->addAction(text);
    action->setShortcut(gesture);
    action->setShortcutVisibleInContextMenu(true);
    return action;
}

} // namespace

QScrollArea* OcrWindow::Scroller(QWidget* content, const char* name, bool horizontal)
{
    auto* scroller = new QScrollArea;
    scroller->setObjectName(Named(name));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setWidget(content);
    return scroller;
}

void OcrWindow::BuildLayout()
{
    auto* root = new QGridLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(BuildTitleBar(), 0, 0);
    root->addWidget(BuildToolBar(), 1, 0);
    root->addWidget(BuildBody(), 2, 0);
    root->addWidget(BuildToast(), 2, 0, Qt::AlignHCenter | Qt::AlignBottom);
    root->addWidget(BuildStatusBar(), 3, 0);
    root->setRowMinimumHeight(0, 36);
    root->setRowMinimumHeight(1, 46);
    root->setRowStretch(2, 1);
    root->setRowMinimumHeight(3, 30);
    FindNamedControls();
}

QWidget* OcrWindow::BuildTitleBar()
{
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("ImgAppLogo"));
    logo->setFixedSize(18, 18);
    logo->setScaledContents(true);
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* engine = Border(Row(4, {Text(QStringLiteral("引擎"), 11, 400, "OztBadgeTextBrush"),
                                  Text(QStringLiteral("PP-OCRv6"), 11, 600, "OztBadgeTextBrush")}));
    auto* elapsed = Border(Row(4, {Text(QStringLiteral("耗时"), 11, 400, "OztBadgeTextBrush"),
                                   Text(QStringLiteral("0.00s"), 11, 600, "OztBadgeTextBrush", "TxtMetaTime")}));
    for (ContinuousBorder* badge : {engine, elapsed})
        StyleClasses::Set(badge, QStringLiteral("badge"));
    auto* badges = Row(8, {engine, elapsed});
    badges->setContentsMargins(16, 0, 0, 0);

    auto* close = Button("Button", {QStringLiteral("titleCloseBtn")});
    close->SetTheme(Themes::ControlResources::Instance().Theme(QStringLiteral("OztContinuousToolbarButtonTheme")));
    close->setToolTip(QStringLiteral("关闭"));
    close->SetContent(Path(CloseIcon, "oztIcon"));
    connect(close, &QAbstractButton::clicked, this, &OcrWindow::OnCloseClick);

    auto* grid = new QWidget;
    auto* columns = new QHBoxLayout(grid);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(logo, 0, Qt::AlignVCenter);
    columns->addSpacing(10);
    auto* title = Text(QStringLiteral("OCR 识别结果"), 13.5, 600, "OztTextPrimaryBrush");
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    columns->addWidget(title, 0, Qt::AlignVCenter);
    columns->addWidget(badges, 0, Qt::AlignVCenter);
    columns->addStretch(1);
    columns->addWidget(close, 0, Qt::AlignVCenter);

    auto* bar = Border(grid);
    bar->setFixedHeight(36);
    bar->SetBackgroundResource(QStringLiteral("OztTitleBarBrush"));
    bar->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    bar->SetBorderThickness(QMarginsF(0, 0, 0, 1));
    bar->SetPadding(QMarginsF(14, 0, 0, 0));
    bar->installEventFilter(this);
    m_titleBar = bar;
    return bar;
}

QMenu* OcrWindow::BuildExportMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("MnuExport"));
    const QColor iconColor = Themes::ThemeResolver::Instance().BrushColorOr(this, QStringLiteral("OztMenuIconBrush"),
                                                                            QColor(0x55, 0x55, 0x55));
    const QIcon icon = OcrIconGeometry::CreateIcon(DocumentIcon, OcrIconGeometry::MenuIconClass, iconColor);
    const std::pair<const char*, void (OcrWindow::*)()> entries[] = {
        {"纯文本 TXT", &OcrWindow::OnExportTxtClick},
        {"Markdown", &OcrWindow::OnExportMdClick},
        {"Word 文档", &OcrWindow::OnExportDocxClick},
        {"带原图 PDF", &OcrWindow::OnExportPdfClick},
    };
    for (const auto& [text, handler] : entries)
        connect(menu->addAction(icon, QString::fromUtf8(text)), &QAction::triggered, this, handler);
    return menu;
}

QWidget* OcrWindow::BuildToolBar()
{
    auto* copy = Button("Button", {QStringLiteral("primary")}, "BtnCopy");
    copy->setText(QStringLiteral("复制"));
    connect(copy, &QAbstractButton::clicked, this, &OcrWindow::OnCopyAllClick);
    auto* reOcr = Button("Button", {QStringLiteral("secondary")}, "BtnReOcr");
    reOcr->setText(QStringLiteral("重新识别"));
    reOcr->setToolTip(QStringLiteral("基于原图重新进行文字识别"));
    connect(reOcr, &QAbstractButton::clicked, this, &OcrWindow::OnReOcrClick);
    auto* exporting = Button("Button", {QStringLiteral("secondary")}, "BtnExport");
    exporting->setText(QStringLiteral("导出 ▾"));
    QMenu* exportMenu = BuildExportMenu();
    connect(exporting, &QAbstractButton::clicked, this,
            [exporting, exportMenu] { exportMenu->popup(exporting->mapToGlobal(QPoint(0, exporting->height()))); });

    auto* linkage = Button("ToggleButton", {QStringLiteral("selectBtn")}, "TglLinkage");
    linkage->setText(QStringLiteral("联动高亮"));
    linkage->setChecked(true);
    linkage->setToolTip(QStringLiteral("原图-文本双向联动高亮（仅分行视图可用）"));
    connect(linkage, &QAbstractButton::toggled, this, &OcrWindow::OnLinkageSwitchChanged);
    auto* edit = Button("ToggleButton", {QStringLiteral("selectBtn")}, "TglEdit");
    edit->setText(QStringLiteral("文本编辑"));
    edit->setToolTip(QStringLiteral("全局文本编辑模式（仅分行视图可用）"));
    connect(edit, &QAbstractButton::toggled, this, &OcrWindow::OnEditSwitchChanged);

    auto* initMod = Button("ToggleButton", {QStringLiteral("cmpBtn"), QStringLiteral("workspaceToggle")}, "BtnInitMod");
    initMod->setEnabled(false);
    initMod->setToolTip(InitModToolTip(std::nullopt));
    auto* initModText = new TextBlock(QStringLiteral("对照查看"));
    StyleClasses::Set(initModText, QStringLiteral("cmpBtnText"));
    initModText->SetFontSize(12.5);
    initMod->SetContent(Row(6, {Path(CompareIcon, "oztIcon"), initModText}));
    connect(initMod, &QAbstractButton::toggled, this, &OcrWindow::OnInitModToggleChanged);

    auto* lines = Button("RadioButton", {QStringLiteral("segmented")}, "RadViewLines");
    lines->setText(QStringLiteral("分行"));
    auto* merged = Button("RadioButton", {QStringLiteral("segmented")}, "RadViewMerged");
    merged->setText(QStringLiteral("合并"));
    m_viewModeGroup = new QButtonGroup(this);
    m_viewModeGroup->setObjectName(QStringLiteral("GrpOcrViewMode"));
    m_viewModeGroup->setExclusive(true);
    m_viewModeGroup->addButton(lines);
    m_viewModeGroup->addButton(merged);
    lines->setChecked(true);
    for (StyledButton* radio : {lines, merged})
        connect(radio, &QAbstractButton::toggled, this, &OcrWindow::OnViewModeChanged);
    auto* segments = Border(Row(0, {lines, merged}));
    StyleClasses::Set(segments, QStringLiteral("segmentedGroup"));

    auto* reflow = Button("ToggleButton", {QStringLiteral("selectBtn")}, "BtnReflowView");
    reflow->setText(QStringLiteral("智能排版"));
    reflow->setToolTip(QStringLiteral("AI 结构化排版：标题/列表/代码/引用"));

    auto* switches = new QWidget;
    auto* switchRow = new QHBoxLayout(switches);
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->setSpacing(0);
    switchRow->addSpacing(14);
    switchRow->addWidget(Rectangle(1, 20, "OztSoftBorderBrush"), 0, Qt::AlignVCenter);
    switchRow->addSpacing(6 + 8);
    switchRow->addWidget(linkage, 0, Qt::AlignVCenter);
    switchRow->addSpacing(8);
    switchRow->addWidget(edit, 0, Qt::AlignVCenter);

    auto* grid = new QWidget;
    auto* columns = new QHBoxLayout(grid);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(Row(8, {copy, reOcr, exporting}), 0, Qt::AlignVCenter);
    columns->addWidget(switches, 0, Qt::AlignVCenter);
    columns->addStretch(1);
    columns->addWidget(Row(8, {initMod, segments, reflow}), 0, Qt::AlignVCenter);

    auto* bar = Border(grid);
    bar->setFixedHeight(46);
    bar->SetBackgroundResource(QStringLiteral("OztBackgroundBrush"));
    bar->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    bar->SetBorderThickness(QMarginsF(0, 0, 0, 1));
    bar->SetPadding(QMarginsF(16, 0, 16, 0));
    return bar;
}

QWidget* OcrWindow::BuildBody()
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("BodyGrid"));
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(BuildImagePane(), 0, 0);
    grid->addWidget(Rectangle(1, 0, "OztSoftBorderBrush", "BodySplitter"), 0, 1);
    grid->addWidget(BuildTextPane(), 0, 2);
    grid->setColumnStretch(0, 47);
    grid->setColumnStretch(2, 53);
    m_bodyGrid = grid;
    return body;
}

QWidget* OcrWindow::BuildImagePane()
{
    auto* head = Border(Row(8, {Text(QStringLiteral("原图预览"), 12.5, 600, "OztTextPrimaryBrush")}));
    StyleClasses::Set(head, QStringLiteral("ocrPaneHead"));
    head->setFixedHeight(36);

    // The image and its overlay share the container's full size, which the
    // zoom sets; the content around it keeps the scroll viewer's padding of 20
    // and centres it horizontally (LayoutImageContent).
    auto* padded = new QWidget;
    auto* container = new QWidget(padded);
    container->setObjectName(QStringLiteral("ImgContainer"));
    auto* preview = new Controls::ScaledImage(container);
    preview->setObjectName(QStringLiteral("ImgPreview"));
    auto* overlay = new Controls::OcrHighlightOverlay(container);
    overlay->setObjectName(QStringLiteral("HighlightOverlay"));
    auto* scroller = Scroller(padded, "ScrollImg", true);
    scroller->setWidgetResizable(false);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_imageContent = padded;

    auto* icon = Path(PictureIcon, "oztIcon");
    icon->SetBoxSize(36, 36);
    auto* iconDim = new QGraphicsOpacityEffect(icon);
    iconDim->setOpacity(0.4);
    icon->setGraphicsEffect(iconDim);
    auto* placeholder = new QWidget;
    placeholder->setObjectName(QStringLiteral("PanelNoImage"));
    auto* stack = new QVBoxLayout(placeholder);
    stack->setSpacing(8);
    stack->addWidget(icon, 0, Qt::AlignHCenter);
    stack->addWidget(Text(QStringLiteral("截图预览"), 12.5, 400, "OztTextMutedBrush"), 0, Qt::AlignHCenter);
    placeholder->hide();

    auto* overlaid = new QWidget;
    auto* cell = new QGridLayout(overlaid);
    cell->setContentsMargins(0, 0, 0, 0);
    cell->addWidget(scroller, 0, 0);
    cell->addWidget(placeholder, 0, 0, Qt::AlignCenter);
    auto* canvas = Border(overlaid, "CanvasHost");
    canvas->SetBackgroundResource(QStringLiteral("OztBackgroundBrush"));

    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("ImgPane"));
    auto* rows = new QVBoxLayout(pane);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(head);
    rows->addWidget(canvas, 1);
    return pane;
}

QWidget* OcrWindow::BuildMergedEditor()
{
    QPlainTextEdit* box = MergedBox("TxtAllLines", false);
    auto* menu = new QMenu(box);
    MenuAction(menu, QStringLiteral("全选"), QKeySequence(QStringLiteral("Ctrl+A")));
    menu->addSeparator();
    MenuAction(menu, QStringLiteral("复制"), QKeySequence(QStringLiteral("Ctrl+C")));
    MenuAction(menu, QStringLiteral("粘贴"), QKeySequence(QStringLiteral("Ctrl+V")));
    menu->addSeparator();
    QMenu* clear = menu->addMenu(QStringLiteral("清除"));
    clear->setObjectName(QStringLiteral("MnuCtxClear"));
    QMenu* proof = menu->addMenu(QStringLiteral("校对"));
    proof->setObjectName(QStringLiteral("MnuCtxProof"));
    connect(box, &QWidget::customContextMenuRequested, menu,
            [box, menu](const QPoint& at) { menu->popup(box->viewport()->mapToGlobal(at)); });
    auto* editor = Border(box, "PanelMergedEditor");
    editor->SetBackgroundResource(QStringLiteral("OztBackgroundBrush"));
    editor->SetPadding(QMarginsF(16, 10, 16, 14));
    editor->hide();
    return editor;
}

QWidget* OcrWindow::BuildReflowToolbar()
{
    auto* start = Button("Button", {QStringLiteral("primary")}, "BtnStartReflow");
    start->setToolTip(QStringLiteral("AI 治理断句 / 空格 / 符号 / 段落结构，零改写保留原文"));
    auto* play = Path(PlayIcon, "oztIcon");
    play->SetFillResource(QStringLiteral("OztTitleBarCloseTextBrush"));
    start->SetContent(
        Row(6, {play, Text(QStringLiteral("开始排版"), 12.5, 600, "OztTitleBarCloseTextBrush", "TxtStartReflow")}));

    auto* lamp = new StyledEllipse(8, 8);
    lamp->setObjectName(QStringLiteral("ConnLamp"));
    StyleClasses::Set(lamp, QStringLiteral("lampChecking"));
    auto* connTexts = new QWidget;
    auto* connStack = new QVBoxLayout(connTexts);
    connStack->setContentsMargins(0, 0, 0, 0);
    connStack->setSpacing(0);
    connStack->addWidget(Text(QStringLiteral("检测中…"), 11.5, 600, "OztTextPrimaryBrush", "TxtConnState"));
    connStack->addWidget(Text(QStringLiteral("AI 智能排版服务"), 9.5, 400, "OztTextMutedBrush", "TxtConnSub"));
    auto* connection = Row(8, {lamp, connTexts});
    connection->setCursor(Qt::PointingHandCursor);
    connection->setToolTip(QStringLiteral("实时检测大模型连通性 · 点击重新检测"));
    m_connLampGroup = connection;

    const auto pill = [](const char* name, TextBlock* caption, const QString& tip) {
        caption->SetFontSize(12);
        auto* border = Border(Row(6, {new StyledEllipse(6, 6), caption}), name);
        StyleClasses::Set(border, QStringLiteral("rfPill"));
        border->setCursor(Qt::PointingHandCursor);
        border->setToolTip(tip);
        return border;
    };
    auto* polishCaption = new TextBlock(QStringLiteral("润色"));
    polishCaption->setObjectName(QStringLiteral("TxtPolishLabel"));
    auto* polish =
        pill("LampPolish", polishCaption,
             QStringLiteral("润色级别：轻度 仅修错字 · 中度 错字+补全 · 深度 全面治理（切换后重新排版生效）"));
    auto* markdown = pill("LampMd", new TextBlock(QStringLiteral("Markdown排版")),
                          QStringLiteral("开启后完成态显示并复制 Markdown 源码（# / - / ``` 语法）"));

    auto* dock = new QWidget;
    auto* row = new QHBoxLayout(dock);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Row(14, {connection, Rectangle(1, 20, "OztSoftBorderBrush"), polish, markdown}), 0,
                   Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(start, 0, Qt::AlignVCenter);
    auto* bar = Border(dock);
    StyleClasses::Set(bar, QStringLiteral("rfToolbar"));
    bar->setFixedHeight(46);
    return bar;
}

QWidget* OcrWindow::BuildReflowPanel()
{
    auto* stateHost = new QWidget;
    stateHost->setObjectName(QStringLiteral("ReflowStateHost"));
    new QVBoxLayout(stateHost);
    stateHost->layout()->setContentsMargins(0, 0, 0, 0);

    QPlainTextEdit* box = MergedBox("TxtReflowBox", true);
    auto* menu = new QMenu(box);
    menu->setObjectName(QStringLiteral("MnuReflowBox"));
    connect(MenuAction(menu, QStringLiteral("全选"), QKeySequence(QStringLiteral("Ctrl+A"))), &QAction::triggered, this,
            &OcrWindow::OnRfSelectAllClick);
    menu->addSeparator();
    connect(MenuAction(menu, QStringLiteral("复制"), QKeySequence(QStringLiteral("Ctrl+C"))), &QAction::triggered, this,
            &OcrWindow::OnRfCopyClick);
    connect(box, &QWidget::customContextMenuRequested, menu,
            [box, menu](const QPoint& at) { menu->popup(box->viewport()->mapToGlobal(at)); });
    auto* rich = new QWidget;
    rich->setObjectName(QStringLiteral("ReflowRichHost"));
    rich->hide();
    auto* overlaid = new QWidget;
    auto* cell = new QGridLayout(overlaid);
    cell->setContentsMargins(0, 0, 0, 0);
    cell->addWidget(box, 0, 0);
    cell->addWidget(rich, 0, 0);
    auto* filling = Border(overlaid);
    filling->SetBackgroundResource(QStringLiteral("OztBackgroundBrush"));
    filling->SetPadding(QMarginsF(16, 10, 16, 14));

    auto* panel = new ContinuousBorder;
    panel->setObjectName(QStringLiteral("PanelReflow"));
    panel->SetBackgroundResource(QStringLiteral("OztBackgroundBrush"));
    auto* docked = new QWidget;
    auto* rows = new QVBoxLayout(docked);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(filling, 1);
    rows->addWidget(stateHost);
    rows->addWidget(BuildReflowToolbar());
    panel->SetChild(docked);
    panel->hide();
    return panel;
}

QWidget* OcrWindow::BuildTextToolbar()
{
    auto* bar = Border(nullptr, "ToolbarTextTools");
    // Included before its buttons are built.
    Themes::ToolbarCorners::IncludeInto(bar);
    StyleClasses::Set(bar, QStringLiteral("selectionFloatBar"));
    bar->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbar"));

    QHBoxLayout* row = nullptr;
    auto* buttons = Row(0, {}, &row);
    const auto iconButton = [row](const QString& tip, const QString& pathData) {
        auto* button = Button("Button", {QStringLiteral("toolIcon")});
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(tip);
        button->SetContent(Path(pathData, "icon"));
        row->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    iconButton(QStringLiteral("剪切 (Ctrl+X)"), CutIcon);
    iconButton(QStringLiteral("复制 (Ctrl+C)"), CopyIcon);
    iconButton(QStringLiteral("粘贴 (Ctrl+V)"), PasteIcon);
    auto* divider = Rectangle(1, 16, "OztSeparatorBrush");
    row->addSpacing(4);
    row->addWidget(divider, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    const auto growButton = [row](const char* name, const QString& text, const char* caretName) {
        auto* button = Button("Button", {QStringLiteral("tool")}, name);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(text);
        auto* caret = new QWidget;
        caret->setObjectName(Named(caretName));
        caret->setFixedSize(8, 8);
        auto* caretPath = Path(CaretIcon, "icon");
        caretPath->SetBoxSize(8, 8);
        caretPath->SetStretch(StyledPath::Stretch::None);
        auto* caretLayout = new QHBoxLayout(caret);
        caretLayout->setContentsMargins(0, 0, 0, 0);
        caretLayout->addWidget(caretPath);
        auto* caption = new TextBlock(text);
        button->SetContent(Row(4, {caption, caret}));
        row->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    growButton("BtnTtClear", QStringLiteral("清除"), "TxtGrowCaretClear");
    growButton("BtnTtProof", QStringLiteral("校对"), "TxtGrowCaretProof");

    auto* plate = Border(buttons);
    StyleClasses::Set(plate, QStringLiteral("selectionFloatBarPlate"));
    plate->SetCornerRadiusResource(QStringLiteral("OztRadiusToolbarInner"));
    bar->SetChild(plate);
    Transparent(bar);
    return bar;
}

QWidget* OcrWindow::BuildGrowMenu()
{
    auto* plate = new ContinuousBorder;
    plate->setContentsMargins(-1, -1, -1, -1);
    plate->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    plate->SetBackgroundResource(QStringLiteral("OztMenuBackgroundBrush"));
    plate->SetBorderBrushResource(QStringLiteral("OztMenuBorderBrush"));
    plate->SetBorderThickness(1);
    plate->SetBoxShadowResource(QStringLiteral("OztOcrGrowShadow"));
    plate->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("GrowMenuBody"));
    auto* items = new QVBoxLayout(body);
    items->setContentsMargins(6, 6, 6, 6);
    items->setSpacing(2);
    auto* scroller = Scroller(body, "GrowMenuScroll", false);
    scroller->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);

    auto* layers = new QWidget;
    auto* cell = new QGridLayout(layers);
    cell->setContentsMargins(0, 0, 0, 0);
    cell->addWidget(plate, 0, 0);
    cell->addWidget(scroller, 0, 0);

    // A 10 x 10 box turned 45 degrees that sticks out of the menu's edge, so
    // the text tools place it beside the menu, not inside it.
    auto* stem = Border(nullptr, "GrowMenuStem");
    stem->setParent(layers);
    stem->setFixedSize(GrowStemSpan, GrowStemSpan);
    stem->SetTurnedBox(QSizeF(GrowStemBox, GrowStemBox), 45);
    stem->SetBackgroundResource(QStringLiteral("OztMenuBackgroundBrush"));
    stem->SetBorderBrushResource(QStringLiteral("OztMenuBorderBrush"));

    auto* host = Border(layers, "GrowMenuHost");
    StyleClasses::Set(host, QStringLiteral("ocrGrowMenu"));
    // The resting state the grow menu animates from: scaled, then lifted.
    m_growMenuTransform = QTransform::fromScale(0.9, 0.9) * QTransform::fromTranslate(0, -6);
    Transparent(host);
    return host;
}

QWidget* OcrWindow::BuildTextPane()
{
    auto* head = new ContinuousBorder;
    StyleClasses::Set(head, QStringLiteral("ocrPaneHead"));
    head->setFixedHeight(36);
    head->SetChild(Row(0, {Text(QStringLiteral("识别文本"), 12.5, 600, "OztTextPrimaryBrush")}));

    auto* items = new OcrLineRowsPanel;
    items->setObjectName(QStringLiteral("ItemsTextLines"));
    m_lineRows = new QVBoxLayout(items);
    m_lineRows->setContentsMargins(12, 10, 12, 14);
    // Cards keep their own gap below them, in which the drop markers lie.
    m_lineRows->setSpacing(0);
    m_lineRows->addStretch(1);
    auto* scroller = Scroller(items, "ScrollTxt", false);

    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("TxtContentHost"));
    auto* cell = new QGridLayout(host);
    cell->setContentsMargins(0, 0, 0, 0);
    cell->addWidget(scroller, 0, 0);
    cell->addWidget(BuildMergedEditor(), 0, 0);
    cell->addWidget(BuildReflowPanel(), 0, 0);
    // Outside the grid: the text tools place them at the selection.
    QWidget* tools = BuildTextToolbar();
    tools->setParent(host);
    QWidget* grow = BuildGrowMenu();
    grow->setParent(host);
    // Drawn above the views: the tool bar, then the grow menu on top.
    tools->raise();
    grow->raise();

    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("TxtPane"));
    auto* rows = new QVBoxLayout(pane);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(head);
    rows->addWidget(host, 1);
    return pane;
}

QWidget* OcrWindow::BuildStatusBar()
{
    const auto counter = [](const char* before, const char* name, const char* after, const char* brush,
                            const char* numberBrush) {
        auto* group = Row(4, {Text(QString::fromUtf8(before), 12, 400, brush),
                              Text(QStringLiteral("0"), 12, 600, numberBrush, name),
                              Text(QString::fromUtf8(after), 12, 400, brush)});
        group->setContentsMargins(0, 0, 18, 0);
        return group;
    };
    auto* edited = counter("已修改", "TxtEditedLines", "行", "OztBadgeTextBrush", "OztBadgeTextBrush");
    edited->setObjectName(QStringLiteral("PanelEditedCount"));
    edited->hide();
    auto* grid = new QWidget;
    auto* columns = new QHBoxLayout(grid);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(counter("共", "TxtTotalLines", "行", "OztTextMutedBrush", "OztTextSecondaryBrush"));
    columns->addWidget(counter("已选择", "TxtSelectedCount", "区域", "OztTextMutedBrush", "OztTextSecondaryBrush"));
    columns->addWidget(edited);
    columns->addStretch(1);
    auto* okDot = Rectangle(6, 6, "OztOcrOkBrush");
    okDot->SetCornerRadius(Controls::CornerRadius(3));
    columns->addWidget(Row(4, {okDot, Text(QStringLiteral("识别完成"), 12, 400, "OztTextSecondaryBrush")}));

    auto* bar = Border(grid);
    bar->setFixedHeight(30);
    bar->SetBackgroundResource(QStringLiteral("OztTitleBarBrush"));
    bar->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    bar->SetBorderThickness(QMarginsF(0, 1, 0, 0));
    bar->SetPadding(QMarginsF(16, 0, 16, 0));
    return bar;
}

QWidget* OcrWindow::BuildToast()
{
    auto* toast =
        Border(Text(QStringLiteral("已复制全部文本"), 13, 400, "OztTextPrimaryBrush", "TxtToast"), "ToastPanel");
    toast->SetBackgroundResource(QStringLiteral("OztMenuBackgroundBrush"));
    toast->SetBorderBrushResource(QStringLiteral("OztBorderBrush"));
    toast->SetBorderThickness(1);
    toast->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    toast->SetPadding(QMarginsF(16, 8, 16, 8));
    toast->SetBoxShadowResource(QStringLiteral("OztOcrToastShadow"));
    toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    toast->hide();
    // The toast's own effect draws its shadow; its opacity lives on a host.
    auto* host = new QWidget;
    host->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 30);
    layout->addWidget(toast);
    m_toastOpacity = Transparent(host);
    return host;
}

void OcrWindow::FindNamedControls()
{
    const auto find = [this](auto*& member, const char* name) {
        using Kind = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
        member = findChild<Kind*>(Named(name));
        Q_ASSERT_X(member != nullptr, "OcrWindow", name);
    };
    find(ImgAppLogo, "ImgAppLogo");
    find(TxtMetaTime, "TxtMetaTime");
    find(BtnCopy, "BtnCopy");
    find(BtnReOcr, "BtnReOcr");
    find(BtnExport, "BtnExport");
    find(TglLinkage, "TglLinkage");
    find(TglEdit, "TglEdit");
    find(BtnInitMod, "BtnInitMod");
    find(RadViewLines, "RadViewLines");
    find(RadViewMerged, "RadViewMerged");
    find(BtnReflowView, "BtnReflowView");
    find(BodyGrid, "BodyGrid");
    find(ImgPane, "ImgPane");
    find(CanvasHost, "CanvasHost");
    find(ScrollImg, "ScrollImg");
    find(ImgContainer, "ImgContainer");
    find(ImgPreview, "ImgPreview");
    find(HighlightOverlay, "HighlightOverlay");
    find(PanelNoImage, "PanelNoImage");
    find(BodySplitter, "BodySplitter");
    find(TxtPane, "TxtPane");
    find(TxtContentHost, "TxtContentHost");
    find(ScrollTxt, "ScrollTxt");
    find(ItemsTextLines, "ItemsTextLines");
    find(PanelMergedEditor, "PanelMergedEditor");
    find(TxtAllLines, "TxtAllLines");
    find(MnuCtxClear, "MnuCtxClear");
    find(MnuCtxProof, "MnuCtxProof");
    find(PanelReflow, "PanelReflow");
    find(BtnStartReflow, "BtnStartReflow");
    find(TxtStartReflow, "TxtStartReflow");
    find(ConnLamp, "ConnLamp");
    find(TxtConnState, "TxtConnState");
    find(TxtConnSub, "TxtConnSub");
    find(LampPolish, "LampPolish");
    find(TxtPolishLabel, "TxtPolishLabel");
    find(LampMd, "LampMd");
    find(ReflowStateHost, "ReflowStateHost");
    find(TxtReflowBox, "TxtReflowBox");
    find(ReflowRichHost, "ReflowRichHost");
    find(ToolbarTextTools, "ToolbarTextTools");
    find(BtnTtClear, "BtnTtClear");
    find(TxtGrowCaretClear, "TxtGrowCaretClear");
    find(BtnTtProof, "BtnTtProof");
    find(TxtGrowCaretProof, "TxtGrowCaretProof");
    find(GrowMenuHost, "GrowMenuHost");
    find(GrowMenuScroll, "GrowMenuScroll");
    find(GrowMenuBody, "GrowMenuBody");
    find(GrowMenuStem, "GrowMenuStem");
    find(TxtTotalLines, "TxtTotalLines");
    find(TxtSelectedCount, "TxtSelectedCount");
    find(PanelEditedCount, "PanelEditedCount");
    find(TxtEditedLines, "TxtEditedLines");
    find(ToastPanel, "ToastPanel");
    find(TxtToast, "TxtToast");
}

} // namespace Ostrane::Windows
