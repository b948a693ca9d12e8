#pragma once

#include <QImage>
#include <QSize>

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
};

QImage Generate(const PageOptions& options);

} // namespace Tamrix::Test::ScrollPage
