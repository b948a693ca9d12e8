#pragma once

#include "core/toolbar/ToolbarButtonInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace Ostrane::Core {

// The grammar of toolbar layout strings ("," between tokens, "|" dividers,
// "[a+b]" groups whose first member is the head) and the catalogue of the
// capture toolbar's buttons. Pure functions over immutable tables.
class ToolbarRegistry
{
public:
    // Maps a member text to a button, or nullptr when unknown.
    using Resolver = std::function<const ToolbarButtonInfo*(const QString&)>;

    ToolbarRegistry() = delete;

    static const QString& DefaultLayout();
    static const QList<ToolbarButtonInfo>& Buttons();

    // Ignoring case; "save" is "quicksave".
    static const ToolbarButtonInfo* Find(const QString& id);
    static bool IsNoGroupId(const QString& id);
    static bool IsGroupToken(const QString& token);

    // Canonical ids and dividers of a group token, cleaned; empty for any other token.
    static QStringList GroupMembers(const QString& token, const Resolver& resolver = {});
    // No unknown or repeated ids, no leading, doubled or trailing divider.
    static QStringList CleanGroup(const QStringList& members, const Resolver& resolver = {});
    static QString MakeGroupToken(const QStringList& members, const Resolver& resolver = {});

    static QStringList ParseLibrary(const QString& library);
    static QString SerializeLibrary(const QStringList& groups);

    static bool HasId(const QStringList& tokens, const QString& id);
    static int SlotCount(const QStringList& tokens);

    // The normalised tokens of a capture layout; a blank or broken layout
    // gives the default.
    static QStringList Parse(const QString& layout);
    static QString Normalize(const QString& layout);

    // Inserts id after the first token matching one of the anchors (in their
    // order), else before the first divider, else at the end. False when the
    // list already holds the id. The list is not normalised.
    static bool InsertTokenAfter(QStringList* tokens, const QString& id, const QStringList& anchors);
    // Adds "matting" to a capture layout of an earlier version.
    static bool MigrateTokens(QStringList* tokens);
};

} // namespace Ostrane::Core
