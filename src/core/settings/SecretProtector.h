#pragma once

#include <QByteArray>
#include <QString>

namespace Ostrane::Core {

// Protects secrets of the settings file for the current user: AES-256-GCM
// under a 256-bit key kept in the user's private data folder, outside the
// settings folder, so a copied settings file does not carry its key.
// Stored form: "dp:" + base64(version byte, 12-byte nonce, cipher text, 16-byte tag).
class SecretProtector
{
public:
    enum class OpenStatus
    {
        Opened,
        // The value cannot be opened with this user's key (another user or
        // machine, a damaged value, or no key at all): it is lost.
        Unreadable,
        // The key exists but could not be read now: the stored text is kept.
        KeyUnavailable,
    };

    struct OpenResult
    {
        OpenStatus Status = OpenStatus::Unreadable;
        QString Text;
    };

    // $XDG_DATA_HOME/Tamrix/secret.key
    static QString DefaultKeyPath();

    explicit SecretProtector(QString keyPath = DefaultKeyPath());

    // Whether a stored text claims to be protected (it may be damaged or foreign).
    static bool IsProtected(const QString& stored);
    // Whether it has the whole form of a protected text (prefix, base64 that
    // decodes, this version, room for nonce and tag): only such a text may be
    // written as it is; anything else, "dp:" or not, is a plain value.
    static bool IsProtectedBlob(const QString& stored);

    // Creates the key on first use (folder 0700, file 0600, created
    // exclusively). Throws std::system_error when no key can be had.
    QString Protect(const QString& plain) const;

    // For a text that IsProtected.
    OpenResult Open(const QString& stored) const;

    struct OpenBytesResult
    {
        OpenStatus Status = OpenStatus::Unreadable;
        QByteArray Bytes;
    };

    // A whole file's content: version byte, nonce, cipher text and tag, bound
    // to files so that neither form opens as the other.
    QByteArray ProtectBytes(const QByteArray& plain) const;
    OpenBytesResult OpenBytes(const QByteArray& stored) const;

private:
    enum class KeyState
    {
        Present,
        Missing,
        Unreadable,
    };
    KeyState ReadKey(QByteArray& key) const;
    QByteArray Seal(const QByteArray& clear, const QByteArray& associatedData) const;
    OpenStatus Unseal(const QByteArray& blob, const QByteArray& associatedData, QByteArray& clear) const;
    QByteArray KeyForWriting() const;

    QString m_keyPath;
};

} // namespace Ostrane::Core
