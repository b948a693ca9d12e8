#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

// The page the test window scrolls: every pixel row (or column, sideways)
// carries a code of its index, so no two rows are alike unless the page is
// asked to repeat itself.
namespace Tamrix::Test::ScrollPage {

struct PageOptions
{
    bool Horizontal = false;
    QSize Size{480, 3000};
    // Rows repeat with this period when above 0.
    int Period = 0;
    // Beside the code, lines come in groups of this many alike, as lines
    // of text do; 1: every line its own.
    int LineHeight = 1;
};

QImage Generate(const PageOptions& options);

// A light page whose only texture is small marks far apart, as icons and
// bullets on an empty document: one mark of 6..14 pixels in about every
// 160x160, each of a dark shade of its own.
QImage GenerateSparse(const QSize& size, quint32 seed = 31);

// The kinds of page the estimators meet, each as a window shows it.
enum class PageKind
{
    Plain,
    // Along-axis bands at both ends that stay put.
    StickyHeaderFooter,
    // A still band across the axis at its trailing side.
    FixedSidebar,
    // Still bands across the axis at both sides: toolbar and status rows.
    StillToolbarRows,
    Periodic,
    // Lines of one colour here and there.
    FlatAreas,
    // A small square in the middle that changes colour every frame.
    Spinner,
};

QString KindName(PageKind kind);
std::vector<PageKind> AllKinds();

// A page of one kind and the frames a viewport of the given size shows
// over it; lengths and offsets are along the axis.
class PageScene
{
public:
    static constexpr int HeaderLength = 64;
    static constexpr int FooterLength = 48;
    static constexpr int SidebarLength = 120;
    static constexpr int ToolbarRows = 60;
    static constexpr int StatusRows = 30;
    static constexpr int Period = 30;

    PageScene(PageKind kind, bool horizontal, const QSize& viewport, int length);

    PageKind Kind() const { return m_kind; }
    bool Horizontal() const { return m_horizontal; }
    int Along() const { return m_horizontal ? m_viewport.width() : m_viewport.height(); }
    int Cross() const { return m_horizontal ? m_viewport.height() : m_viewport.width(); }
    // The scrolling content alone.
    const QImage& Content() const { return m_page; }
    // What the viewport shows with its leading line at offset; index is the
    // frame's number (the spinner turns with it).
    QImage Frame(int offset, int index) const;
    // The still bands along the axis (leading, trailing) and across it.
    int StillLeading() const;
    int StillTrailing() const;
    int StillCrossLeading() const;
    int StillCrossTrailing() const;

private:
    PageKind m_kind;
    bool m_horizontal;
    QSize m_viewport;
    QImage m_page;
};

} // namespace Tamrix::Test::ScrollPage
