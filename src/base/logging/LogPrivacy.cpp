#include "base/logging/LogPrivacy.h"

#include <QByteArray>

#include <array>
#include <cxxabi.h>
#include <memory>
#include <system_error>
#include <typeinfo>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace Ostrane::Core {
namespace {

using Clock = std::chrono::steady_clock;

// How the replacement of one rule is built.
enum class Replacement
{
    Fixed,          // the replacement text alone
    GroupOnePrefix, // capture group 1, then the replacement text
};

struct RuleSpec
{
    const char16_t* Pattern;
    const char16_t* Text;
    Replacement Kind;
};

// Stored in the order they are applied.
constexpr std::array<RuleSpec, 8> RuleSpecs{{
    // User content: a label, the rest of its line and every following line that
    // does not start a new log line.
    {uR"re((User prompt:|AI analysis:|Generated search query:|User submitted prompt from input:|全文\s*[:：]|REC 解码结果\s*[:：]|竖向文本行\s*[:：])[^\r\n]*(?:\r?\n(?!\d{4}-\d{2}-\d{2}[^\r\n]*\[(?:INFO|WARN|ERROR|DEBUG)\])[^\r\n]*)*)re",
     u"[已脱敏]", Replacement::GroupOnePrefix},
    // Cookie headers, to the end of the line.
    {uR"re(\b(?:cookie|set-cookie)\s*[:=][^\r\n]+)re", u"Cookie: [已脱敏]", Replacement::Fixed},
    // Authorisation schemes; before the key-value rule so "Authorization: Bearer x"
    // ends in "[已脱敏]" right after the colon.
    {uR"re(\b(?:Bearer|Basic)\s+[A-Za-z0-9_+/.=\-]+)re", u"凭证 [已脱敏]", Replacement::Fixed},
    // Credentials in key-value form, also as quoted (and escaped) JSON keys.
    {uR"re(((?:\\?["'])?(?:api[\s_-]?key|access[_-]?token|refresh[_-]?token|id[_-]?token|token|password|passwd|secret|client[_-]?secret|authorization|cookie|set-cookie|密钥|密码|凭证)(?:\\?["'])?\s*[:=]\s*)(?:\\?"[^"\r\n]*"|'[^'\r\n]*'|[^\r\n,;}&]+))re",
     u"[已脱敏]", Replacement::GroupOnePrefix},
    // Secret API keys ("sk-" and at least 8 key characters) and JSON web tokens.
    {uR"re(\b(?:sk-[A-Za-z0-9_\-]{8,}|eyJ[A-Za-z0-9_\-]*\.[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]+)\b)re", u"[已脱敏]",
     Replacement::Fixed},
    {uR"re(https?://[^\s"'<>]+)re", u"[网络地址已脱敏]", Replacement::Fixed},
    // Local paths: drive letters, UNC prefixes, and the home and temporary trees
    // of both desktop families.
    {uR"re((?<![A-Za-z0-9])(?:[A-Za-z]:[\\/]|\\\\)[^\r\n"'<>|]*|/(?:Users|home|root|tmp|run/user)/[^\r\n"'<>|]*)re",
     u"[本地路径已脱敏]", Replacement::Fixed},
    {uR"re(\b[A-Z0-9._%+\-]+@[A-Z0-9.\-]+\.[A-Z]{2,}\b)re", u"[账号已脱敏]", Replacement::Fixed},
}};

struct CodeDeleter
{
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter
{
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextDeleter
{
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

using CodePtr = std::unique_ptr<pcre2_code, CodeDeleter>;
using MatchDataPtr = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;
using MatchContextPtr = std::unique_ptr<pcre2_match_context, MatchContextDeleter>;

struct CompiledRule
{
    CodePtr Code;
    QString Text;
    Replacement Kind;
};

// A callout at the start of every pattern runs once per start position: there
// the deadline is checked, so even a pattern that fails slowly at every
// position cannot outrun it.
constexpr char16_t CalloutPrefix[] = u"(?C1)";

struct MatchBudget
{
    Clock::time_point Deadline;
    quint32 Calls = 0;
};

int CheckDeadline(pcre2_callout_block*, void* data)
{
    auto* budget = static_cast<MatchBudget*>(data);
    if ((++budget->Calls & 0xFFu) != 0)
        return 0;
    return Clock::now() > budget->Deadline ? PCRE2_ERROR_CALLOUT : 0;
}

struct RuleSet
{
    std::array<CompiledRule, RuleSpecs.size()> Rules;
    bool Valid = true;

    RuleSet()
    {
        for (std::size_t i = 0; i < RuleSpecs.size(); ++i) {
            const std::u16string pattern = std::u16string(CalloutPrefix) + RuleSpecs[i].Pattern;
            int error = 0;
            PCRE2_SIZE errorOffset = 0;
            pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                             PCRE2_CASELESS | PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error,
                                             &errorOffset, nullptr);
            if (!code) {
                Valid = false;
                continue;
            }
            pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
            Rules[i] = CompiledRule{CodePtr(code), QString::fromUtf16(RuleSpecs[i].Text), RuleSpecs[i].Kind};
        }
    }
};

const RuleSet& Rules()
{
    static const RuleSet rules;
    return rules;
}

// Replaces every match of one rule. False when the rule did not finish with a
// clean "no more matches": the caller then discards the whole text.
bool ApplyRule(const CompiledRule& rule, QString& text, pcre2_match_context* context, MatchBudget& budget)
{
    MatchDataPtr matchData(pcre2_match_data_create_from_pattern(rule.Code.get(), nullptr));
    if (!matchData)
        return false;

    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.utf16());
    const auto length = static_cast<PCRE2_SIZE>(text.size());
    QString output;
    PCRE2_SIZE copiedUpTo = 0;
    PCRE2_SIZE start = 0;
    bool replaced = false;

    while (start <= length) {
        if (Clock::now() > budget.Deadline)
            return false;
        const int result = pcre2_match(rule.Code.get(), subject, length, start, 0, matchData.get(), context);
        if (result == PCRE2_ERROR_NOMATCH)
            break;
        if (result < 0)
            return false;

        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData.get());
        const PCRE2_SIZE matchStart = ovector[0];
        const PCRE2_SIZE matchEnd = ovector[1];
        if (matchEnd < matchStart)
            return false; // \K tricks; none of our patterns use them

        output.append(
            QStringView(text).mid(static_cast<qsizetype>(copiedUpTo), static_cast<qsizetype>(matchStart - copiedUpTo)));
        if (rule.Kind == Replacement::GroupOnePrefix && result > 1 && ovector[2] != PCRE2_UNSET)
            output.append(QStringView(text).mid(static_cast<qsizetype>(ovector[2]),
                                                static_cast<qsizetype>(ovector[3] - ovector[2])));
        output.append(rule.Text);
        copiedUpTo = matchEnd;
        replaced = true;
        start = matchEnd > matchStart ? matchEnd : matchEnd + 1;
    }

    if (replaced) {
        output.append(QStringView(text).mid(static_cast<qsizetype>(copiedUpTo)));
        text = std::move(output);
    }
    return true;
}

QString TypeName(const std::exception& exception)
{
    const char* mangled = typeid(exception).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : mangled);
}

quint32 ErrorCode(const std::exception& exception)
{
    if (const auto* systemError = dynamic_cast<const std::system_error*>(&exception))
        return static_cast<quint32>(systemError->code().value());
    return 0;
}

// What went wrong, in the exception's own words. A system error's reason
// ("File name too long") comes first: the path that often precedes it in
// what() is redacted up to the end of the line.
QString MessageOf(const std::exception& exception)
{
    QString message = QString::fromUtf8(exception.what());
    const auto* systemError = dynamic_cast<const std::system_error*>(&exception);
    if (!systemError)
        return message;
    const QString reason = QString::fromLocal8Bit(systemError->code().message());
    if (message == reason || reason.isEmpty())
        return message;
    if (message.endsWith(QStringLiteral(": ") + reason))
        message.chop(reason.size() + 2);
    return message.isEmpty() ? reason : reason + QStringLiteral(": ") + message;
}

// The description of one exception and, recursively, the one nested in it.
QString DescribeChain(const std::exception& exception, int depth)
{
    QString description = TypeName(exception) + QStringLiteral(" HResult=0x") +
                          QStringLiteral("%1").arg(ErrorCode(exception), 8, 16, QLatin1Char('0')).toUpper();
    if (const QString message = MessageOf(exception); !message.isEmpty())
        description += QStringLiteral(": ") + message;
    description += QStringLiteral("\r\n"); // no stack trace is kept for C++ exceptions

    const auto* nested = dynamic_cast<const std::nested_exception*>(&exception);
    if (!nested || !nested->nested_ptr() || depth >= 16)
        return description;
    try {
        nested->rethrow_nested();
    } catch (const std::exception& inner) {
        description += QStringLiteral("\r\n") + LogPrivacy::Redact(DescribeChain(inner, depth + 1));
    } catch (...) {
        description += QStringLiteral("\r\nunknown exception HResult=0x00000000\r\n");
    }
    return description;
}

} // namespace

LogPrivacy::Limits LogPrivacy::DefaultLimits()
{
    // The match limit bounds the backtracking of one attempt.
    return Limits{std::chrono::milliseconds(50), 1'000'000};
}

QString LogPrivacy::Redact(const QString& text)
{
    return Redact(text, DefaultLimits());
}

QString LogPrivacy::Redact(const QString& text, const Limits& limits)
{
    if (text.isEmpty())
        return QString();

    const RuleSet& rules = Rules();
    if (!rules.Valid)
        return IncompletePlaceholder;

    MatchBudget budget;
    MatchContextPtr context(pcre2_match_context_create(nullptr));
    if (!context)
        return IncompletePlaceholder;
    pcre2_set_match_limit(context.get(), limits.MatchLimit);
    pcre2_set_callout(context.get(), &CheckDeadline, &budget);

    QString result = text;
    for (const CompiledRule& rule : rules.Rules) {
        budget.Deadline = Clock::now() + limits.RuleDeadline;
        if (!ApplyRule(rule, result, context.get(), budget))
            return IncompletePlaceholder;
    }
    return result;
}

QString LogPrivacy::DescribeException(const std::exception& exception)
{
    return Redact(DescribeChain(exception, 0));
}

} // namespace Ostrane::Core
