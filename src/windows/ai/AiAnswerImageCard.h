#pragma once

#include <QDate>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;

namespace Ostrane::Windows {

// An answer laid out as a self-contained light or dark card: title and
// date, model badge and disclaimer, the captured picture when there is one,
// the answer's Markdown and the brand footer. It is built detached and
// never shown; Render draws it at the export scale. UI thread.
class AiAnswerImageCard
{
public:
    // The widths of one of the three layouts, and the picture's frame.
    struct Layout
    {
        QString Name;
        int TextWidth = 0;
        int ContentWidth = 0;
        int CardWidth = 0;
        int OuterWidth = 0;
        double ImageScale = 0;
        QSize Frame;
    };

    struct Input
    {
        // Already cleaned for the card; blank shows that there is nothing.
        QString Body;
        QString Model;
        // Null for a question about text.
        QImage Image;
        bool TextQuestion = false;
        bool Dark = false;
        QDate Date;
        // The brand icon; left out when absent.
        std::unique_ptr<QLabel> BrandIcon;
    };

    static constexpr int MaxExportPixels = 8000;
    static constexpr int LeftRightColumns[3] = {320, 24, 440};

    // The layout for a picture of this pixel size (none: text only).
    static Layout ChooseLayout(QSize imageSize);
    // Twice the size, unless that passes MaxExportPixels; never below 1.
    static double ExportScale(int cardHeight);
    // The left-right body's column widths as a column definition.
    static QString LeftRightColumnsText();

    explicit AiAnswerImageCard(Input input);
    ~AiAnswerImageCard();
    AiAnswerImageCard(const AiAnswerImageCard&) = delete;
    AiAnswerImageCard& operator=(const AiAnswerImageCard&) = delete;

    const Layout& ChosenLayout() const { return m_layout; }
    QWidget* Outer() const { return m_outer.get(); }
    int CardWidth() const { return m_layout.OuterWidth; }
    int CardHeight() const { return m_height; }

    // The card at scale, its device pixel ratio the scale. Throws when the
    // picture cannot be held.
    QImage Render(double scale) const;

private:
    QWidget* BuildHeader(const Input& input) const;
    QWidget* BuildBody(const Input& input) const;
    QWidget* BuildFooter(Input& input) const;
    QWidget* BuildFrame(const QImage& image) const;
    QWidget* Divider(int height, int width) const;

    Layout m_layout;
    bool m_dark = false;
    std::unique_ptr<QWidget> m_outer;
    int m_height = 0;
};

} // namespace Ostrane::Windows
