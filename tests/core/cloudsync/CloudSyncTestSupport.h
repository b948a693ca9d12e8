#pragma once

#include "base/util/ExceptionText.h"
#include "base/util/UtcTimestamp.h"
#include "core/cloudsync/CloudRevision.h"

#include <QCoroTask>
#include <QString>
#include <QUuid>

#include <exception>
#include <optional>
#include <utility>

// Helpers of the cloud sync tests that run tasks and make revisions.
namespace Tamrix::Test::CloudSync {

// What a task gave: its value, or the exception it ended with.
template<typename T> struct TaskOutcome
{
    std::optional<T> Value;
    std::exception_ptr Error;

    QString ErrorText() const { return Error ? Ostrane::Core::ExceptionText(Error) : QStringLiteral("<no error>"); }
    // A copy of the exception when it is an E.
    template<typename E> std::optional<E> ErrorAs() const
    {
        if (!Error)
            return std::nullopt;
        try {
            std::rethrow_exception(Error);
        } catch (const E& error) {
            return error;
        } catch (...) {
            return std::nullopt;
        }
    }
};

struct Done
{};

template<typename T> TaskOutcome<T> Run(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            outcome.Value = co_await std::move(task);
        } catch (...) {
            outcome.Error = std::current_exception();
        }
    }());
    return outcome;
}

inline TaskOutcome<Done> Run(QCoro::Task<void> task)
{
    TaskOutcome<Done> outcome;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
            outcome.Value = Done{};
        } catch (...) {
            outcome.Error = std::current_exception();
        }
    }());
    return outcome;
}

inline QString NewRevisionId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// A full revision published minute minutes after a fixed start, whose
// configuration names its id; content pads it to about that many characters.
inline Ostrane::Core::CloudSync::CloudRevision MakeRevision(const QString& id, const QStringList& parents, int minute,
                                                            int content = 0)
{
    using Ostrane::Core::UtcTimestamp;
    using Ostrane::Core::CloudSync::CloudRevision;
    using Ostrane::Core::CloudSync::CloudSnapshot;
    const QString settings = QStringLiteral("ThemeMode=Dark\nHistoryLimit=") + QString::number(minute) +
                             QStringLiteral("\nTranslateTarget=") + id + QString(content, u'x') + u'\n';
    const CloudSnapshot snapshot({settings, {}, {}, {}}, false);
    const UtcTimestamp start = *UtcTimestamp::Parse(QStringLiteral("2026-03-01T08:00:00Z"));
    const UtcTimestamp published =
        UtcTimestamp::FromTicks(start.Ticks() + qint64(minute) * 60 * UtcTimestamp::TicksPerSecond);
    return CloudRevision(id, parents, QStringLiteral("测试机 · 0000abcd"), {published, 0}, snapshot);
}

// count revisions, each the parent of the next: the last is the one head.
inline QList<Ostrane::Core::CloudSync::CloudRevision> MakeChain(int count, int content = 0)
{
    QList<Ostrane::Core::CloudSync::CloudRevision> chain;
    for (int i = 0; i < count; ++i) {
        const QStringList parents = chain.isEmpty() ? QStringList() : QStringList{chain.constLast().Id()};
        chain.append(MakeRevision(NewRevisionId(), parents, i, content));
    }
    return chain;
}

} // namespace Tamrix::Test::CloudSync
