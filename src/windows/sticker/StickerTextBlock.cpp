#include "windows/sticker/StickerTextBlock.h"

#include <QTextCursor>

namespace Ostrane::Windows {

StickerTextBlock::StickerTextBlock(QWidget* parent)
    : SelectableDocumentBlock(parent)
{
    setObjectName(QStringLiteral("StickerTextBlock"));
    QFont base(QStringLiteral("Consolas, Courier New, Microsoft YaHei UI, monospace"));
    base.setPixelSize(FontPixelSize);
    base.setWeight(QFont::Weight(FontWeight));
    Document().setDefaultFont(base);
}

void StickerTextBlock::SetFontFamily(const QString& family)
{
    QFont base = Document().defaultFont();
    base.setFamilies({family});
    Document().setDefaultFont(base);
    RelayOut();
}

void StickerTextBlock::SetPlainText(const QString& text)
{
    ClearSelection();
    Document().setPlainText(text);
    RelayOut();
}

void StickerTextBlock::SetRuns(const QList<Core::HtmlLine>& lines, bool transparentRuns)
{
    ClearSelection();
    Document().clear();
    QTextCursor cursor(&Document());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertText(QString(QChar::LineSeparator));
        for (const Core::HtmlRun& run : lines.at(i).Runs) {
            QTextCharFormat format;
            QColor color = run.Color.ToColor();
            color.setAlpha(transparentRuns ? 0 : 255);
            format.setForeground(color);
            format.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
            format.setFontItalic(run.Italic);
            cursor.insertText(run.Text, format);
        }
    }
    RelayOut();
}

} // namespace Ostrane::Windows
