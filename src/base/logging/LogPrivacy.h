#pragma once

#include <QString>

#include <chrono>
#include <exception>

namespace Ostrane::Core {

// Keeps private data out of the log: user content, credentials, cookies,
// authorisation schemes, key and token shapes, URLs, local paths, e-mail
// addresses. Fails closed: when a rule cannot finish cleanly the whole text
// becomes IncompletePlaceholder.
class LogPrivacy
{
public:
    static inline const QString IncompletePlaceholder = QStringLiteral("[日志已脱敏：过滤未完成]");

    LogPrivacy() = delete;

    static QString Redact(const QString& text);

    // Type name, code and message of the exception and of every nested one,
    // redacted.
    static QString DescribeException(const std::exception& exception);

    // Redact with explicit bounds: the time one rule may take over the whole
    // text, and the backtracking limit of one match attempt.
    struct Limits
    {
        std::chrono::microseconds RuleDeadline;
        quint32 MatchLimit;
    };
    static Limits DefaultLimits();
    static QString Redact(const QString& text, const Limits& limits);
};

} // namespace Ostrane::Core
