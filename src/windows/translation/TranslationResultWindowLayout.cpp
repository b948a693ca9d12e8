// The layout of the full translation window, built in code: one builder per
// row and pane, every named control registered by its objectName.

#include "windows/translation/TranslationResultWindow.h"

#include "controls/BandedScrollBar.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledCheckBox.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/text/PlainTextPane.h"
#include "windows/ocr/StyledEllipse.h"
#include "windows/translation/TranslationResultGeometry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::PlainTextPane;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::StyledPath;
using Controls::TextBlock;
using Geometry = TranslationResultGeometry;

namespace {

struct IconData
{
    const char* Name;
    const char* Data;
};

// Path data in a 24-unit box.
const IconData Icons[] = {
    {"IconMinimize", "M5 11.5h14v1H5z"},
    {"IconMaximize", "M3 3h18v18H3V3zm2 2v14h14V5H5z"},
    {"IconClose", "M6 6l12 12 M18 6L6 18"},
    {"IconSwap", "M6.99 11L3 15l3.99 4v-3H14v-2H6.99v-3zM21 9l-3.99-4v3H10v2h7.01v3L21 9z"},
    {"IconTitle",
     "M12.87 15.07l-2.54-2.51.03-.03c1.74-1.94 2.98-4.17 3.71-6.53H17V4h-7V2H8v2H1v1.99h11.17C11.5 7.92 10.44 9.75 9 "
     "11.35 8.07 10.32 7.3 9.19 6.69 8h-2c.73 1.63 1.73 3.17 2.98 4.56l-5.09 5.02L4 19l5-5 3.11 3.11.76-2.04zM18.5 "
     "10h-2L12 22h2l1.12-3h4.75L21 22h2l-4.5-12zm-2.62 7l1.62-4.33L19.12 17h-3.24z"},
    {"IconStatusEngineSpark",
     "M19 9l1.25-2.75L23 5l-2.75-1.25L19 1l-1.25 2.75L15 5l2.75 1.25L19 9zm-7.5.5L9 4 6.5 9.5 1 12l5.5 2.5L9 20l2.5-"
     "5.5L17 12l-5.5-2.5zM19 15l-1.25 2.75L15 19l2.75 1.25L19 23l1.25-2.75L23 19l-2.75-1.25L19 15z"},
    {"IconRefresh",
     "M17.65 6.35C16.2 4.9 14.21 4 12 4c-4.42 0-7.99 3.58-7.99 8s3.57 8 7.99 8c3.73 0 6.84-2.55 7.73-6h-2.08c-.82 2.33-"
     "3.04 4-5.65 4-3.31 0-6-2.69-6-6s2.69-6 6-6c1.66 0 3.14.69 4.22 1.78L13 11h7V4l-2.35 2.35z"},
    {"IconEmpty", "M14 2H6c-1.1 0-1.99.9-1.99 2L4 20c0 1.1.89 2 1.99 2H18c1.1 0 2-.9 2-2V8l-6-6zm2 "
                  "16H8v-2h8v2zm0-4H8v-2h8v2zm-3-5V3."
                  "5L18.5 9H13z"},
};

// The five placeholder rows of the skeleton: the bar's and the gap's shares.
const std::pair<int, int> SkeletonRows[] = {{88, 12}, {96, 4}, {72, 28}, {90, 10}, {54, 46}};

QString Named(const char* name)
{
    return QString::fromLatin1(name);
}

TextBlock* Text(const QString& text, double size, const char* styleClass = nullptr, const char* name = nullptr)
{
    // The format before the text: a format change sets the text again.
    auto* block = new TextBlock;
    block->setTextFormat(Qt::PlainText);
    block->setText(text);
    block->SetFontSize(size);
    if (styleClass != nullptr)
        StyleClasses::Set(block, Named(styleClass));
    if (name != nullptr)
        block->setObjectName(Named(name));
    return block;
}

// An icon path, sized by its classes unless a size is given.
StyledPath* Path(const char* name, QStringList classes, QSizeF size = {})
{
    auto* path = new StyledPath;
    path->setObjectName(Named(name));
    for (const QString& styleClass : classes)
        StyleClasses::Set(path, styleClass);
    if (!size.isEmpty()) {
        path->SetBoxSize(size.width(), size.height());
        path->SetStretch(StyledPath::Stretch::Uniform);
        path->setFixedSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
    }
    path->setAttribute(Qt::WA_TransparentForMouseEvents);
    return path;
}

StyledButton* Button(const char* name, QStringList classes, const QString& toolTip = {})
{
    auto* button = new StyledButton(QStringLiteral("Button"), nullptr);
    button->setObjectName(Named(name));
    for (const QString& styleClass : classes)
        StyleClasses::Set(button, styleClass);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    return button;
}

QHBoxLayout* Row(QWidget* owner, int spacing)
{
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

QScrollArea* Scroller(QWidget* content, const char* name)
{
    auto* scroller = new QScrollArea;
    scroller->setObjectName(Named(name));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A pane's bar is as tall as the pane: a plain bar's fills would go
    // through the raster engine's thread pool at every paint.
    scroller->setVerticalScrollBar(new Controls::BandedScrollBar(Qt::Vertical));
    scroller->setWidget(content);
    // The scroll area gives its content a filled background; the panes show
    // what lies behind them.
    content->setAutoFillBackground(false);
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setAutoFillBackground(false);
    return scroller;
}

// The body's grid; a closed side-by-side drawer lets the divider sit a few
// pixels into the target pane, beyond its own column.
class BodyLayout final : public QGridLayout
{
public:
    using QGridLayout::QGridLayout;

    void SetShiftedChild(QWidget* child, int shift)
    {
        m_child = child;
        if (m_shift == shift)
            return;
        m_shift = shift;
        invalidate();
    }

    void setGeometry(const QRect& rect) override
    {
        QGridLayout::setGeometry(rect);
        if (m_child != nullptr && m_shift != 0) {
            m_child->setGeometry(m_child->geometry().translated(m_shift, 0));
            m_child->raise();
        }
    }

private:
    QWidget* m_child = nullptr;
    int m_shift = 0;
};

int Pixels(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

void TranslationResultWindow::InitializeComponent()
{
    auto* root = new ContinuousBorder(this);
    root->setObjectName(QStringLiteral("RootBorder"));
    root->SetBackgroundResource(QStringLiteral("OztBackgroundBrush"));
    auto* rows = new QWidget;
    auto* grid = new QVBoxLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(BuildTitleBar());
    grid->addWidget(BuildToolBar());
    grid->addWidget(BuildBody(), 1);
    grid->addWidget(BuildStatusBar());
    root->SetChild(rows);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    FindNamedControls();

    connect(BtnMinimize, &QAbstractButton::clicked, this, &TranslationResultWindow::OnMinimizeClick);
    connect(BtnMaximize, &QAbstractButton::clicked, this, &TranslationResultWindow::ToggleMaximize);
    connect(BtnClose, &QAbstractButton::clicked, this, &QWidget::close);
    connect(BtnCopy, &QAbstractButton::clicked, this, &TranslationResultWindow::OnCopyClick);
    connect(CmbSourceLang, &QComboBox::currentIndexChanged, this, &TranslationResultWindow::OnSourceLangChanged);
    connect(CmbTargetLang, &QComboBox::currentIndexChanged, this, &TranslationResultWindow::OnTargetLangChanged);
    connect(BtnSwap, &QAbstractButton::clicked, this, &TranslationResultWindow::OnSwapClick);
    connect(BtnReTranslate, &QAbstractButton::clicked, this, &TranslationResultWindow::StartTranslation);
    connect(BtnTranslate, &QAbstractButton::clicked, this, &TranslationResultWindow::StartTranslation);
    connect(TxtSource, &QTextEdit::textChanged, this, &TranslationResultWindow::OnSourceTextChanged);
    connect(ChkSentenceLink, &QCheckBox::toggled, this, &TranslationResultWindow::OnSentenceLinkChanged);
    for (PlainTextPane* pane : {TxtSource, TxtTarget}) {
        const auto changed = [this, pane] { OnSentenceSelectionChanged(pane); };
        connect(pane, &QTextEdit::cursorPositionChanged, this, changed);
        connect(pane, &QTextEdit::selectionChanged, this, changed);
    }
    for (QScrollArea* scroller : {SrcScroll, TgtScroll})
        connect(scroller->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this, scroller] { OnScrollChanged(scroller); });
}

QWidget* TranslationResultWindow::BuildTitleBar()
{
    auto* title = Text(QStringLiteral("翻译"), 13.5);
    title->SetFontWeight(600);
    title->SetForegroundResource(QStringLiteral("OztTextPrimaryBrush"));
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* leading = new QWidget;
    QHBoxLayout* leadingRow = Row(leading, 8);
    leadingRow->setContentsMargins(16, 0, 0, 0);
    leadingRow->addWidget(Path("IconTitle", {QStringLiteral("oztIcon"), QStringLiteral("brand")}), 0, Qt::AlignVCenter);
    leadingRow->addWidget(title, 0, Qt::AlignVCenter);

    const auto captionButton = [](const char* name, const char* iconName, QSizeF iconSize, const char* toolTip,
                                  const char* accessibleName, bool close) {
        QStringList classes{QStringLiteral("titleBarBtn"), QStringLiteral("titleIcon")};
        if (close)
            classes << QStringLiteral("closeBtn");
        StyledButton* button = Button(name, classes, QString::fromUtf8(toolTip));
        button->setAccessibleName(QString::fromUtf8(accessibleName));
        StyledPath* icon = Path(iconName, {QStringLiteral("workspaceIcon")}, iconSize);
        // The bar and the square are filled glyphs; only the cross is drawn
        // with the class's stroke.
        if (!close) {
            icon->SetFillResource(QStringLiteral("OztTextMutedBrush"));
            icon->SetStrokeThickness(0);
        }
        button->SetContent(icon);
        return button;
    };
    auto* trailing = new QWidget;
    QHBoxLayout* trailingRow = Row(trailing, 0);
    trailingRow->addWidget(captionButton("BtnMinimize", "IconMinimize", QSizeF(12, 1), "最小化", "最小化", false));
    trailingRow->addWidget(
        captionButton("BtnMaximize", "IconMaximize", QSizeF(12, 12), "最大化", "最大化或还原", false));
    trailingRow->addWidget(captionButton("BtnClose", "IconClose", QSizeF(12, 12), "关闭", "关闭翻译窗口", true));

    auto* columns = new QWidget;
    QHBoxLayout* row = Row(columns, 0);
    row->addWidget(leading, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(trailing, 0, Qt::AlignTop);

    auto* bar = new ContinuousBorder;
    bar->setObjectName(QStringLiteral("TitleBar"));
    bar->SetBackgroundResource(QStringLiteral("OztTitleBarBrush"));
    bar->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    bar->SetBorderThickness(QMarginsF(0, 0, 0, 1));
    bar->setFixedHeight(36);
    bar->SetChild(columns);
    bar->installEventFilter(this);
    return bar;
}

QWidget* TranslationResultWindow::BuildToolBar()
{
    auto* copy = Button("BtnCopy", {QStringLiteral("primary")},
                        QStringLiteral("复制译文，有选区时优先复制选区（Ctrl+Shift+C）"));
    copy->setText(QStringLiteral("复制"));

    const auto picker = [](const char* name) {
        auto* combo = new QComboBox;
        combo->setObjectName(Named(name));
        StyleClasses::Set(combo, QStringLiteral("trLang"));
        combo->setMinimumWidth(132);
        // Its width is its minimum: measuring every language's name for its
        // size, and again at its first show, changes nothing it shows.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        QFont f = combo->font();
        f.setPixelSize(14);
        combo->setFont(f);
        combo->setCursor(Qt::PointingHandCursor);
        return combo;
    };

    auto* swap = Button("BtnSwap", {QStringLiteral("oztIconBtn")}, QStringLiteral("交换语言（Ctrl+S）"));
    swap->SetContent(Path("IconSwap", {QStringLiteral("oztIcon")}));

    auto* reTranslate = Button("BtnReTranslate", {QStringLiteral("secondary")}, QStringLiteral("重新翻译（Ctrl+R）"));
    auto* reContent = new QWidget;
    reContent->setAttribute(Qt::WA_TransparentForMouseEvents);
    QHBoxLayout* reRow = Row(reContent, 6);
    StyledPath* refresh = Path("IconRefresh", {}, QSizeF(13, 13));
    refresh->SetFillResource(QStringLiteral("OztTextSecondaryBrush"));
    reRow->addWidget(refresh, 0, Qt::AlignVCenter);
    TextBlock* reText = Text(QStringLiteral("重新翻译"), 13);
    reText->setAttribute(Qt::WA_TransparentForMouseEvents);
    reRow->addWidget(reText, 0, Qt::AlignVCenter);
    reTranslate->SetContent(reContent);

    auto* translate = Button("BtnTranslate", {QStringLiteral("primary")}, QStringLiteral("翻译（Ctrl+Enter）"));
    translate->setText(QStringLiteral("翻译"));

    auto* columns = new QWidget;
    QHBoxLayout* row = Row(columns, 0);
    row->addWidget(copy, 0, Qt::AlignVCenter);
    row->addSpacing(16);
    row->addWidget(picker("CmbSourceLang"), 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(swap, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(picker("CmbTargetLang"), 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addSpacing(10);
    row->addWidget(reTranslate, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(translate, 0, Qt::AlignVCenter);

    auto* bar = new ContinuousBorder;
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->SetBackgroundResource(QStringLiteral("OztBackgroundBrush"));
    bar->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    bar->SetBorderThickness(QMarginsF(0, 0, 0, 1));
    bar->SetPadding(QMarginsF(16, 0, 12, 0));
    bar->setFixedHeight(46);
    bar->SetChild(columns);
    return bar;
}

QWidget* TranslationResultWindow::BuildBody()
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("BodyGrid"));
    m_bodyGrid = new BodyLayout(body);
    m_bodyGrid->setContentsMargins(0, 0, 0, 0);
    m_bodyGrid->setSpacing(0);
    // ApplyLayout arranges them again by the window's width.
    m_bodyGrid->addWidget(BuildSourcePane(), 0, 0);
    m_bodyGrid->addWidget(BuildDivider(), 0, 1);
    m_bodyGrid->addWidget(BuildTargetPane(), 0, 2);
    return body;
}

QWidget* TranslationResultWindow::BuildSourcePane()
{
    auto* source = new PlainTextPane(QStringLiteral("TextBox"), false);
    source->setObjectName(QStringLiteral("TxtSource"));
    StyleClasses::Set(source, QStringLiteral("trSource"));
    source->setTabChangesFocus(false);

    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("SrcHost"));
    auto* rows = new QVBoxLayout(host);
    rows->setSpacing(0);
    TextBlock* label = Text(QStringLiteral("原文"), 12, "trLab", "TxtSourceLab");
    label->setContentsMargins(0, 0, 0, 8);
    rows->addWidget(label);
    rows->addWidget(Scroller(source, "SrcScroll"), 1);

    auto* pane = new ContinuousBorder;
    pane->setObjectName(QStringLiteral("SrcPane"));
    StyleClasses::Set(pane, QStringLiteral("trDrawer"));
    pane->SetChild(host);
    return pane;
}

QWidget* TranslationResultWindow::BuildDivider()
{
    auto* bar = new ContinuousBorder;
    bar->setObjectName(QStringLiteral("DividerGripBar"));
    bar->setFixedSize(3, 28);
    bar->SetCornerRadius(Controls::CornerRadius(1.5));
    bar->SetBackgroundResource(QStringLiteral("OztSoftBorderBrush"));
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* centre = new QWidget;
    centre->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* cell = new QVBoxLayout(centre);
    cell->setContentsMargins(0, 0, 0, 0);
    cell->addWidget(bar, 0, Qt::AlignCenter);

    auto* grip = new ContinuousBorder;
    grip->setObjectName(QStringLiteral("DividerGrip"));
    // Fully transparent, yet it takes the pointer.
    grip->SetBackground(QBrush(QColor::fromRgba(0x00FFFFFF)));
    grip->setToolTip(QStringLiteral("拖动调整宽度 · 点击收展原文 · 双击复位"));
    grip->SetChild(centre);
    return grip;
}

QWidget* TranslationResultWindow::BuildTargetPane()
{
    auto* target = new PlainTextPane(QStringLiteral("SelectableTextBlock"), true);
    target->setObjectName(QStringLiteral("TxtTarget"));
    StyleClasses::Set(target, QStringLiteral("trBody"));

    auto* skeleton = new QWidget;
    skeleton->setObjectName(QStringLiteral("SkeletonPanel"));
    auto* stack = new QVBoxLayout(skeleton);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    for (const auto& [bar, gap] : SkeletonRows) {
        auto* placeholder = new ContinuousBorder;
        StyleClasses::Set(placeholder, QStringLiteral("skeleton"));
        placeholder->setFixedHeight(12);
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(placeholder, bar);
        row->addStretch(gap);
        stack->addLayout(row);
    }
    stack->addStretch(1);
    skeleton->hide();

    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("EmptyPanel"));
    auto* centred = new QVBoxLayout(empty);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->setSpacing(10);
    centred->addStretch(1);
    centred->addWidget(Path("IconEmpty", {QStringLiteral("oztIcon")}, QSizeF(18, 18)), 0, Qt::AlignHCenter);
    centred->addWidget(Text(QStringLiteral("在左侧原文栏输入或粘贴文本 · Ctrl+Enter 翻译"), 12, "trLab"), 0,
                       Qt::AlignHCenter);
    centred->addStretch(1);
    empty->hide();

    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("TgtPane"));
    auto* grid = new QGridLayout(pane);
    grid->setSpacing(0);
    TextBlock* label = Text(QStringLiteral("译文"), 12, "trLab", "TxtTargetLab");
    label->setContentsMargins(0, 0, 0, 8);
    grid->addWidget(label, 0, 0);
    grid->addWidget(Scroller(target, "TgtScroll"), 1, 0);
    grid->addWidget(skeleton, 1, 0);
    grid->addWidget(empty, 1, 0);
    grid->setRowStretch(1, 1);
    return pane;
}

QWidget* TranslationResultWindow::BuildStatusBar()
{
    auto* dot = new StyledEllipse(5, 5);
    dot->setObjectName(QStringLiteral("StatusDot"));
    StyleClasses::Set(dot, QStringLiteral("status"));

    TextBlock* status = Text(QString(), 12, "trStatus", "TxtStatus");
    status->setContentsMargins(7, 0, 8, 0);
    // Takes what the other columns leave; a long message is cut there.
    status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* engine = new QWidget;
    QHBoxLayout* engineRow = Row(engine, 4);
    engineRow->addWidget(Path("IconStatusEngineSpark", {QStringLiteral("oztIcon")}, QSizeF(11, 11)), 0,
                         Qt::AlignVCenter);
    engineRow->addWidget(Text(QString(), 12, "badgeText", "TxtStatusEngine"), 0, Qt::AlignVCenter);
    auto* badge = new ContinuousBorder;
    badge->setObjectName(QStringLiteral("StatusEngineBadge"));
    StyleClasses::Set(badge, QStringLiteral("badge"));
    badge->SetCornerRadiusResource(QStringLiteral("OztRadiusSmall"));
    badge->SetChild(engine);
    badge->hide();

    auto* link = new Controls::StyledCheckBox(QStringLiteral("逐句联动"));
    link->setObjectName(QStringLiteral("ChkSentenceLink"));
    StyleClasses::Set(link, QStringLiteral("toolCheck"));
    QFont linkFont = link->font();
    linkFont.setPixelSize(12);
    link->setFont(linkFont);
    link->setFixedHeight(20);
    link->setContentsMargins(6, 0, 0, 0);
    link->setFocusPolicy(Qt::StrongFocus);
    link->setToolTip(QStringLiteral("仅切换已有原文与译文的定位高亮，不重新翻译；无可靠句对时保留原文与译文。"));
    auto* linkage = new QWidget;
    QHBoxLayout* linkageRow = Row(linkage, 10);
    linkageRow->addWidget(link, 0, Qt::AlignVCenter);
    linkageRow->addWidget(Text(QStringLiteral("同步滚动 开"), 12, "trStatus", "TxtSyncScroll"), 0, Qt::AlignVCenter);

    auto* columns = new QWidget;
    QHBoxLayout* row = Row(columns, 0);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    row->addWidget(status, 1);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    row->addWidget(linkage, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    row->addWidget(Text(QStringLiteral("Ctrl+Enter 翻译"), 12, "trStatus", "TxtHint"), 0, Qt::AlignVCenter);

    auto* bar = new ContinuousBorder;
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->SetBackgroundResource(QStringLiteral("OztTitleBarBrush"));
    bar->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    bar->SetBorderThickness(QMarginsF(0, 1, 0, 0));
    bar->SetPadding(QMarginsF(12, 0, 12, 0));
    bar->setFixedHeight(24);
    bar->SetChild(columns);
    return bar;
}

void TranslationResultWindow::FindNamedControls()
{
    const auto find = [this](auto*& member, const char* name) {
        using Kind = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
        member = findChild<Kind*>(Named(name));
        Q_ASSERT_X(member != nullptr, "TranslationResultWindow", name);
    };
    find(TitleBar, "TitleBar");
    find(IconTitle, "IconTitle");
    find(BtnMinimize, "BtnMinimize");
    find(BtnMaximize, "BtnMaximize");
    find(BtnClose, "BtnClose");
    find(IconMinimize, "IconMinimize");
    find(IconMaximize, "IconMaximize");
    find(IconClose, "IconClose");
    find(BtnCopy, "BtnCopy");
    find(CmbSourceLang, "CmbSourceLang");
    find(BtnSwap, "BtnSwap");
    find(IconSwap, "IconSwap");
    find(CmbTargetLang, "CmbTargetLang");
    find(BtnReTranslate, "BtnReTranslate");
    find(IconRefresh, "IconRefresh");
    find(BtnTranslate, "BtnTranslate");
    find(BodyGrid, "BodyGrid");
    find(SrcPane, "SrcPane");
    find(SrcHost, "SrcHost");
    find(TxtSourceLab, "TxtSourceLab");
    find(SrcScroll, "SrcScroll");
    find(TxtSource, "TxtSource");
    find(DividerGrip, "DividerGrip");
    find(DividerGripBar, "DividerGripBar");
    find(TgtPane, "TgtPane");
    find(TxtTargetLab, "TxtTargetLab");
    find(TgtScroll, "TgtScroll");
    find(TxtTarget, "TxtTarget");
    find(SkeletonPanel, "SkeletonPanel");
    find(EmptyPanel, "EmptyPanel");
    find(IconEmpty, "IconEmpty");
    find(StatusDot, "StatusDot");
    find(TxtStatus, "TxtStatus");
    find(StatusEngineBadge, "StatusEngineBadge");
    find(IconStatusEngineSpark, "IconStatusEngineSpark");
    find(TxtStatusEngine, "TxtStatusEngine");
    find(ChkSentenceLink, "ChkSentenceLink");
    find(TxtSyncScroll, "TxtSyncScroll");
    find(TxtHint, "TxtHint");
}

void TranslationResultWindow::ApplyIcons()
{
    for (const IconData& icon : Icons) {
        if (auto* path = findChild<StyledPath*>(Named(icon.Name)))
            path->SetData(Named(icon.Data));
    }
}

void TranslationResultWindow::ApplyLayout()
{
    if (m_skipDrawerCaptureOnce)
        m_skipDrawerCaptureOnce = false;
    else
        CaptureDrawerSize();
    m_isNarrow = Geometry::IsNarrow(CurrentWidth());
    for (int i = 0; i < 3; ++i) {
        m_bodyGrid->setColumnMinimumWidth(i, 0);
        m_bodyGrid->setColumnStretch(i, 0);
        m_bodyGrid->setRowMinimumHeight(i, 0);
        m_bodyGrid->setRowStretch(i, 0);
    }
    if (m_isNarrow) {
        m_bodyGrid->addWidget(SrcPane, 0, 0);
        m_bodyGrid->addWidget(DividerGrip, 1, 0);
        m_bodyGrid->addWidget(TgtPane, 2, 0);
        DividerGrip->setMinimumSize(0, 8);
        DividerGrip->setMaximumSize(QWIDGETSIZE_MAX, 8);
        m_bodyGrid->setRowMinimumHeight(2, 240);
        m_bodyGrid->setRowStretch(2, 1);
        m_bodyGrid->setColumnStretch(0, 1);
        SrcHost->layout()->setContentsMargins(14, 8, 14, 8);
        TgtPane->layout()->setContentsMargins(14, 9, 14, 10);
    } else {
        m_bodyGrid->addWidget(SrcPane, 0, 0);
        m_bodyGrid->addWidget(DividerGrip, 0, 1);
        m_bodyGrid->addWidget(TgtPane, 0, 2);
        DividerGrip->setMinimumSize(8, 0);
        DividerGrip->setMaximumSize(8, QWIDGETSIZE_MAX);
        m_bodyGrid->setColumnMinimumWidth(2, 240);
        m_bodyGrid->setColumnStretch(2, 1);
        m_bodyGrid->setRowStretch(0, 1);
        SrcHost->layout()->setContentsMargins(12, 10, 12, 12);
        TgtPane->layout()->setContentsMargins(18, 12, 18, 14);
    }
    UpdateDividerGripCursor();
    UpdateDividerGripVisual();
    ApplyDrawerSize();
    UpdateStatusBarHint();
}

void TranslationResultWindow::CaptureDrawerSize()
{
    // The drawer's pixel size as the grid holds it; a closed drawer keeps
    // the size it had.
    if (!m_isDrawerOpen || SrcPane->isHidden())
        return;
    if (m_isNarrow) {
        if (const int height = SrcPane->maximumHeight(); height > 0 && height < QWIDGETSIZE_MAX)
            m_drawerHeight = height;
    } else if (const int width = SrcPane->maximumWidth(); width > 0 && width < QWIDGETSIZE_MAX) {
        m_drawerWidth = width;
    }
}

void TranslationResultWindow::ApplyDrawerSize()
{
    SrcPane->setVisible(m_isDrawerOpen);
    if (m_isNarrow) {
        SrcPane->setMinimumWidth(0);
        SrcPane->setMaximumWidth(QWIDGETSIZE_MAX);
        SrcPane->setFixedHeight(Pixels(Geometry::ClampDrawerHeight(m_drawerHeight)));
        m_bodyGrid->setRowMinimumHeight(0, m_isDrawerOpen ? Pixels(Geometry::MinDrawerHeight) : 0);
    } else {
        SrcPane->setMinimumHeight(0);
        SrcPane->setMaximumHeight(QWIDGETSIZE_MAX);
        SrcPane->setFixedWidth(Pixels(Geometry::ClampDrawerWidth(m_drawerWidth)));
        m_bodyGrid->setColumnMinimumWidth(0, m_isDrawerOpen ? Pixels(Geometry::MinDrawerWidth) : 0);
    }
    static_cast<BodyLayout*>(m_bodyGrid)->SetShiftedChild(DividerGrip, !m_isNarrow && !m_isDrawerOpen ? 12 : 0);
}

void TranslationResultWindow::UpdateDividerGripCursor()
{
    DividerGrip->setCursor(!m_isDrawerOpen ? Qt::PointingHandCursor
                           : m_isNarrow    ? Qt::SizeVerCursor
                                           : Qt::SizeHorCursor);
}

void TranslationResultWindow::UpdateDividerGripVisual()
{
    const int across = m_isGripHovered ? 5 : 3;
    const int along = m_isGripHovered ? 40 : 28;
    if (m_isNarrow)
        DividerGripBar->setFixedSize(along, across);
    else
        DividerGripBar->setFixedSize(across, along);
}

} // namespace Ostrane::Windows
