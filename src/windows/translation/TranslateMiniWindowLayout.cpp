// The popup's layout, built in code: the header with the language pair and
// the engine, the content (rows, translation, skeleton, error), the source
// and the footer inside the card.

#include "windows/translation/TranslateMiniWindow.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyleBatch.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "services/translation/MiniWindowPlacement.h"
#include "windows/translation/ColumnTextBlock.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::StyledPath;
using Controls::TextBlock;

namespace {

TextBlock* Meta(const QString& text, const char* name, const QString& brush, QWidget* parent, int weight = 400)
{
    // The format before the text: a format change sets the text again.
    auto* block = new TextBlock({}, parent);
    block->setTextFormat(Qt::PlainText);
    block->setText(text);
    if (name != nullptr)
        block->setObjectName(QString::fromLatin1(name));
    block->SetFontSize(12);
    block->SetFontWeight(weight);
    block->SetForegroundResource(brush);
    return block;
}

StyledPath* Icon(const char* name, const char* data, QSizeF size, QWidget* parent)
{
    auto* path = new StyledPath(parent);
    path->setObjectName(QString::fromLatin1(name));
    StyleClasses::Set(path, QStringLiteral("oztIcon"));
    path->SetData(QString::fromLatin1(data));
    path->SetBoxSize(size.width(), size.height());
    path->SetStretch(StyledPath::Stretch::Uniform);
    path->setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    path->setAttribute(Qt::WA_TransparentForMouseEvents);
    return path;
}

QBoxLayout* Bare(QBoxLayout* layout, int spacing)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

void TranslateMiniWindow::InsertColumnText(QBoxLayout* rows, int index, ColumnTextBlock* block)
{
    if (block->parentWidget() != rows->parentWidget())
        block->setParent(rows->parentWidget());
    rows->insertItem(index, new ColumnTextItem(block));
}

void TranslateMiniWindow::BuildLayout()
{
    auto* outer = Bare(new QVBoxLayout(this), 0);
    const int shadow = int(Services::MiniWindowPlacement::ShadowMargin);
    outer->setContentsMargins(shadow, shadow, shadow, shadow);

    RootBorder = new ContinuousBorder(this);
    RootBorder->setObjectName(QStringLiteral("RootBorder"));
    RootBorder->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    RootBorder->SetBackgroundResource(QStringLiteral("OztMenuBackgroundBrush"));
    RootBorder->SetBorderBrushResource(QStringLiteral("OztMenuBorderBrush"));
    RootBorder->SetBorderThickness(1);
    // Only a compositor shows the shadow's margin; without one it is black
    // whether the shadow is drawn into it or not.
    if (testAttribute(Qt::WA_TranslucentBackground))
        RootBorder->SetBoxShadowResource(QStringLiteral("OztShadowOverlay"));
    outer->addWidget(RootBorder);

    auto* grid = new QWidget(RootBorder);
    RootBorder->SetChild(grid);
    auto* rows = Bare(new QVBoxLayout(grid), 0);
    rows->setContentsMargins(16, 12, 16, 12);
    BuildHeader(grid, rows);
    rows->addSpacing(8);
    BuildContent(grid, rows);

    auto* dividerHost = new QWidget(grid);
    rows->addWidget(dividerHost);
    auto* dividerRow = Bare(new QVBoxLayout(dividerHost), 0);
    dividerRow->setContentsMargins(0, 10, 0, 8);
    auto* divider = new ContinuousBorder(dividerHost);
    divider->setObjectName(QStringLiteral("SourceDivider"));
    divider->setFixedHeight(1);
    divider->SetBackgroundResource(QStringLiteral("OztSeparatorBrush"));
    dividerRow->addWidget(divider);
    // The margins go with the line.
    SourceDivider = dividerHost;

    ColumnTextBlock* source = ColumnBlock(true, grid);
    TxtSource = source;
    TxtSource->setObjectName(QStringLiteral("TxtSource"));
    TxtSource->SetFontSize(12);
    TxtSource->SetForegroundResource(QStringLiteral("OztTextMutedBrush"));
    TxtSource->setMaximumHeight(2 * 19);
    InsertColumnText(rows, -1, source);
    rows->addSpacing(9);
    BuildFooter(grid, rows);
}

void TranslateMiniWindow::BuildHeader(QWidget* parent, QBoxLayout* rows)
{
    // A row of the card's layout, not a widget of its own: nothing shows,
    // hides or paints the header as a whole.
    auto* columns = Bare(new QHBoxLayout, 0);
    rows->addLayout(columns);
    auto* pair = Bare(new QHBoxLayout, 7);
    columns->addLayout(pair, 1);
    const QString meta = QStringLiteral("OztTextTertiaryBrush");
    TxtSourceLang = Meta(QStringLiteral("自动检测"), "TxtSourceLang", meta, parent);
    pair->addWidget(TxtSourceLang);
    pair->addWidget(Meta(QStringLiteral("→"), nullptr, meta, parent));
    TxtTargetLang = Meta(QStringLiteral("简体中文"), "TxtTargetLang", meta, parent);
    pair->addWidget(TxtTargetLang);
    EngineSep = Meta(QStringLiteral("·"), "EngineSep", meta, parent);
    pair->addWidget(EngineSep);
    TxtEngine = Meta(QStringLiteral("百度翻译"), "TxtEngine", QStringLiteral("OztBadgeTextBrush"), parent, 500);
    pair->addWidget(TxtEngine);
    pair->addStretch(1);

    BtnOpenEditor = new StyledButton(QStringLiteral("Button"), parent);
    BtnOpenEditor->setObjectName(QStringLiteral("BtnOpenEditor"));
    StyleClasses::Set(BtnOpenEditor, QStringLiteral("oztIconBtn"));
    BtnOpenEditor->setToolTip(QStringLiteral("在编辑窗口中打开（也可双击便签空白处）"));
    BtnOpenEditor->SetContent(Icon("IconOpenEditor",
                                   "M19 19H5V5h7V3H5c-1.11 0-2 .9-2 2v14c0 1.1.89 2 2 2h14c1.1 0 2-.9 2-2v-7h-2v7zM14 "
                                   "3v2h3.59l-9.83 9.83 1.41 1.41L19 6.41V10h2V3h-7z",
                                   QSizeF(14, 14), BtnOpenEditor));
    connect(BtnOpenEditor, &StyledButton::clicked, this, &TranslateMiniWindow::OpenEditor);
    columns->addWidget(BtnOpenEditor, 0, Qt::AlignTop);
}

void TranslateMiniWindow::BuildContent(QWidget* parent, QBoxLayout* rows)
{
    auto* content = new QWidget(parent);
    content->setMinimumHeight(24);
    rows->addWidget(content, 1);
    // The rows' scroll area, the translation and the skeleton come before
    // the error, in that order, once they are built.
    m_contentRows = Bare(new QVBoxLayout(content), 0);

    ErrorPanel = new ContinuousBorder(content);
    ErrorPanel->setObjectName(QStringLiteral("ErrorPanel"));
    ErrorPanel->SetBackgroundResource(QStringLiteral("OztWarnBgBrush"));
    ErrorPanel->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    ErrorPanel->SetPadding(QMarginsF(10, 7, 10, 7));
    ErrorPanel->hide();
    m_contentRows->addWidget(ErrorPanel);
    auto* errorRow = new QWidget(ErrorPanel);
    ErrorPanel->SetChild(errorRow);
    auto* errorColumns = Bare(new QHBoxLayout(errorRow), 0);
    StyledPath* warn = Icon("IconWarn", "M1 21h22L12 2 1 21zm12-3h-2v-2h2v2zm0-4h-2v-4h2v4z", QSizeF(13, 13), errorRow);
    StyleClasses::Set(warn, QStringLiteral("warn"));
    TxtError = Meta({}, "TxtError", QStringLiteral("OztWarnBrush"), errorRow);
    TxtError->setWordWrap(true);
    TxtError->setContentsMargins(7, 0, 7, 0);
    BtnRetry = new StyledButton(QStringLiteral("Button"), errorRow);
    BtnRetry->setObjectName(QStringLiteral("BtnRetry"));
    StyleClasses::Set(BtnRetry, QStringLiteral("link"));
    BtnRetry->setText(QStringLiteral("重试"));
    connect(BtnRetry, &StyledButton::clicked, this, &TranslateMiniWindow::OnRetryClick);
    errorColumns->addWidget(warn, 0, Qt::AlignVCenter);
    errorColumns->addWidget(TxtError, 1, Qt::AlignVCenter);
    errorColumns->addWidget(BtnRetry, 0, Qt::AlignVCenter);
}

void TranslateMiniWindow::BuildTarget()
{
    // Restyled once, in its place.
    const Controls::StyleBatch once;
    m_target = ColumnBlock(false, m_contentRows->parentWidget());
    m_target->setObjectName(QStringLiteral("TxtTarget"));
    m_target->SetFontWeight(500);
    m_target->SetForegroundResource(QStringLiteral("OztTextPrimaryBrush"));
    m_target->setMaximumHeight(4 * 24);
    m_target->hide();
    InsertColumnText(m_contentRows, m_streamScroll != nullptr ? m_contentRows->indexOf(m_streamScroll) + 1 : 0,
                     m_target);
    // Keys move from the translation to its source, as in the card.
    setTabOrder(m_target, TxtSource);
}

TextBlock* TranslateMiniWindow::TxtTarget()
{
    if (m_target == nullptr)
        BuildTarget();
    return m_target;
}

void TranslateMiniWindow::BuildStreamRows()
{
    m_streamPairs = new QWidget;
    m_streamPairs->setObjectName(QStringLiteral("StreamPairs"));
    m_rowsLayout = new QVBoxLayout(m_streamPairs);
    Bare(m_rowsLayout, 10);
    m_streamScroll = new QScrollArea;
    m_streamScroll->setObjectName(QStringLiteral("StreamScroll"));
    m_streamScroll->setFrameShape(QFrame::NoFrame);
    m_streamScroll->setWidgetResizable(true);
    m_streamScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_streamScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_streamScroll->setAttribute(Qt::WA_TranslucentBackground);
    m_streamScroll->viewport()->setAutoFillBackground(false);
    m_streamScroll->setWidget(m_streamPairs);
    m_streamPairs->setAutoFillBackground(false);
    m_streamScroll->setMaximumHeight(StreamMaxHeight);
    m_streamScroll->hide();
    m_contentRows->insertWidget(0, m_streamScroll);
    StyleClasses::RestyleDescendants(m_streamScroll);
}

void TranslateMiniWindow::BuildSkeleton()
{
    m_skeleton = new QWidget;
    m_skeleton->setObjectName(QStringLiteral("SkeletonPanel"));
    auto* bars = Bare(new QVBoxLayout(m_skeleton), 9);
    bars->setContentsMargins(0, 3, 0, 0);
    for (const int width : {260, 310, 170}) {
        auto* bar = new ContinuousBorder;
        StyleClasses::Set(bar, QStringLiteral("skeleton"));
        bar->setFixedSize(width, 12);
        bars->addWidget(bar, 0, Qt::AlignLeft);
    }
    m_skeleton->hide();
    m_contentRows->insertWidget(m_contentRows->indexOf(ErrorPanel), m_skeleton, 0, Qt::AlignTop);
    StyleClasses::RestyleDescendants(m_skeleton);
}

QWidget* TranslateMiniWindow::SkeletonPanel()
{
    if (m_skeleton == nullptr)
        BuildSkeleton();
    return m_skeleton;
}

QScrollArea* TranslateMiniWindow::StreamScroll()
{
    if (m_streamScroll == nullptr)
        BuildStreamRows();
    return m_streamScroll;
}

QWidget* TranslateMiniWindow::StreamPairs()
{
    if (m_streamScroll == nullptr)
        BuildStreamRows();
    return m_streamPairs;
}

void TranslateMiniWindow::BuildFooter(QWidget* parent, QBoxLayout* rows)
{
    // A row of the card's layout, as the header.
    m_footerRow = Bare(new QHBoxLayout, 6);
    rows->addLayout(m_footerRow);
    // The copied mark comes before the text once it is built.
    TxtFooter =
        Meta(QStringLiteral("双击空白处打开编辑窗"), "TxtFooter", QStringLiteral("OztTextTertiaryBrush"), parent);
    m_footerRow->addWidget(TxtFooter, 1, Qt::AlignVCenter);
}

void TranslateMiniWindow::BuildFooterIcon()
{
    // Restyled once, in its place.
    const Controls::StyleBatch once;
    m_footerIcon = Icon("IconFooter", "M9 16.17L4.83 12l-1.42 1.41L9 19 21 7l-1.41-1.41z", QSizeF(12, 12),
                        m_footerRow->parentWidget());
    m_footerIcon->hide();
    m_footerRow->insertWidget(0, m_footerIcon, 0, Qt::AlignVCenter);
}

StyledPath* TranslateMiniWindow::IconFooter()
{
    if (m_footerIcon == nullptr)
        BuildFooterIcon();
    return m_footerIcon;
}

} // namespace Ostrane::Windows
