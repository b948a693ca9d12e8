#include "core/HtmlToMarkdownConverter.h"

#include "core/textsticker/HtmlEntities.h"

#include <QRegularExpression>

#include <array>

namespace Ostrane::Core {
namespace {

using Options = QRegularExpression::PatternOptions;

// Unicode properties everywhere, so that \s and \b know more than ASCII.
constexpr Options Plain = QRegularExpression::UseUnicodePropertiesOption;
constexpr Options IgnoreCase = Plain | QRegularExpression::CaseInsensitiveOption;
constexpr Options IgnoreCaseDotAll = IgnoreCase | QRegularExpression::DotMatchesEverythingOption;

struct Rule
{
    QRegularExpression Pattern;
    QString Replacement;
};

const std::array<Rule, 21>& Rules()
{
    static const std::array<Rule, 21> rules{{
        {QRegularExpression(QStringLiteral(R"(<head[^>]*>[\s\S]*?</head>)"), IgnoreCase), QString()},
        {QRegularExpression(QStringLiteral(R"(<style[^>]*>[\s\S]*?</style>)"), IgnoreCase), QString()},
        {QRegularExpression(QStringLiteral(R"(<script[^>]*>[\s\S]*?</script>)"), IgnoreCase), QString()},
        {QRegularExpression(QStringLiteral(R"(<h1[^>]*>(.*?)</h1>)"), IgnoreCaseDotAll), QStringLiteral("\n# \\1\n")},
        {QRegularExpression(QStringLiteral(R"(<h2[^>]*>(.*?)</h2>)"), IgnoreCaseDotAll), QStringLiteral("\n## \\1\n")},
        {QRegularExpression(QStringLiteral(R"(<h3[^>]*>(.*?)</h3>)"), IgnoreCaseDotAll), QStringLiteral("\n### \\1\n")},
        {QRegularExpression(QStringLiteral(R"(<h4[^>]*>(.*?)</h4>)"), IgnoreCaseDotAll),
         QStringLiteral("\n#### \\1\n")},
        {QRegularExpression(QStringLiteral(R"(<h5[^>]*>(.*?)</h5>)"), IgnoreCaseDotAll),
         QStringLiteral("\n##### \\1\n")},
        {QRegularExpression(QStringLiteral(R"(<h6[^>]*>(.*?)</h6>)"), IgnoreCaseDotAll),
         QStringLiteral("\n###### \\1\n")},
        {QRegularExpression(QStringLiteral(R"(<b\b[^>]*>(.*?)</b>)"), IgnoreCaseDotAll), QStringLiteral("**\\1**")},
        {QRegularExpression(QStringLiteral(R"(<strong\b[^>]*>(.*?)</strong>)"), IgnoreCaseDotAll),
         QStringLiteral("**\\1**")},
        {QRegularExpression(QStringLiteral(R"(<i\b[^>]*>(.*?)</i>)"), IgnoreCaseDotAll), QStringLiteral("*\\1*")},
        {QRegularExpression(QStringLiteral(R"(<em\b[^>]*>(.*?)</em>)"), IgnoreCaseDotAll), QStringLiteral("*\\1*")},
        {QRegularExpression(QStringLiteral(R"(<code\b[^>]*>(.*?)</code>)"), IgnoreCaseDotAll), QStringLiteral("`\\1`")},
        {QRegularExpression(QStringLiteral(R"(<blockquote[^>]*>(.*?)</blockquote>)"), IgnoreCaseDotAll),
         QStringLiteral("\n> \\1\n")},
        {QRegularExpression(QStringLiteral(R"(<li[^>]*>(.*?)</li>)"), IgnoreCaseDotAll), QStringLiteral("\n- \\1")},
        {QRegularExpression(QStringLiteral(R"(<hr[^>]*>)"), IgnoreCase), QStringLiteral("\n---\n")},
        {QRegularExpression(QStringLiteral(R"(<br\s*/?>)"), IgnoreCase), QStringLiteral("\n")},
        {QRegularExpression(QStringLiteral(R"(<p[^>]*>(.*?)</p>)"), IgnoreCaseDotAll), QStringLiteral("\n\\1\n")},
        {QRegularExpression(QStringLiteral(R"(<div[^>]*>(.*?)</div>)"), IgnoreCaseDotAll), QStringLiteral("\n\\1\n")},
        {QRegularExpression(QStringLiteral(R"(<[^>]+>)"), Plain), QString()},
    }};
    return rules;
}

// The clipboard's HTML format wraps the copied part in two comments; the
// header and the surrounding context outside them are not content.
QString FragmentOf(const QString& html)
{
    static const QString Start = QStringLiteral("<!--StartFragment-->");
    static const QString End = QStringLiteral("<!--EndFragment-->");
    const qsizetype start = html.indexOf(Start, 0, Qt::CaseInsensitive);
    const qsizetype end = html.indexOf(End, 0, Qt::CaseInsensitive);
    if (start >= 0 && start < end)
        return html.mid(start + Start.size(), end - start - Start.size());
    return html;
}

} // namespace

QString HtmlToMarkdownConverter::Convert(const QString& html)
{
    if (html.isEmpty())
        return QString();
    QString text = FragmentOf(html);
    for (const Rule& rule : Rules())
        text.replace(rule.Pattern, rule.Replacement);
    text = TextSticker::HtmlEntities::DecodeReferences(text);
    static const QRegularExpression BlankRuns(QStringLiteral("\n{3,}"), Plain);
    text.replace(BlankRuns, QStringLiteral("\n\n"));
    return text.trimmed();
}

} // namespace Ostrane::Core
