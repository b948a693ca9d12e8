#pragma once

#include "core/deps/DepPackageDef.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace Ostrane::Core {

class JsonTree;

// The component server's list of packages (deps.json). Every name in a parsed
// manifest is safe to use as one file-system name.
struct DepManifest
{
    int Schema = 1;
    // Free-form generation stamp; empty when absent.
    QString Generated;
    // At least one, in file order.
    QList<DepPackageDef> Packages;

    // The manifest when the text is a valid one; null otherwise. Invalid
    // packages and files are dropped; a manifest without any valid package,
    // or with a malformed number or type, is rejected whole. Never throws.
    static bool TryParse(const QByteArray& json, std::shared_ptr<const DepManifest>& manifest);

    // The first package whose id matches, ignoring case; null when none.
    const DepPackageDef* Find(const QString& id) const;

    // The member's value when it is a string; empty otherwise.
    static QString Str(const JsonTree& object, QStringView name);
    // True when the text can name one file or folder on any system: the
    // characters Windows forbids stay forbidden, since manifests are shared.
    static bool IsFileName(const QString& text);
};

} // namespace Ostrane::Core
