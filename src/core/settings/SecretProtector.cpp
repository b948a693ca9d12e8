#include "core/settings/SecretProtector.h"

#include "base/logging/AppLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Ostrane::Core {
namespace {

constexpr int KeyBytes = 32;
constexpr int NonceBytes = 12;
constexpr int TagBytes = 16;
constexpr char FormatVersion = 1;
const QLatin1String Prefix("dp:");
// Binds every blob to its purpose: a setting's value never opens as a
// protected file, nor the other way round.
const QByteArray SettingAssociatedData("Tamrix settings secret v1");
const QByteArray FileAssociatedData("Tamrix protected file v1");

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void Throw(int error, const QString& what)
{
    throw std::system_error(error, std::generic_category(), what.toStdString());
}

unsigned char* Bytes(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

const unsigned char* Bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

void EnsurePrivateFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()))
        Throw(errno ? errno : EIO, QStringLiteral("无法创建文件夹：") + folder);
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        Throw(errno, QStringLiteral("无法创建文件夹：") + folder);
}

void WriteAll(int fd, const QByteArray& bytes, const QString& path)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Throw(errno, QStringLiteral("无法写入密钥文件：") + path);
        written += n;
    }
    if (::fsync(fd) != 0)
        Throw(errno, QStringLiteral("无法写入密钥文件：") + path);
}

// The blob of a stored text: version byte, nonce, cipher text and tag; empty
// unless the text has that form.
QByteArray BlobOf(const QString& stored)
{
    if (!stored.startsWith(Prefix))
        return {};
    const auto decoded =
        QByteArray::fromBase64Encoding(stored.mid(Prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < 1 + NonceBytes + TagBytes || decoded.decoded[0] != FormatVersion)
        return {};
    return decoded.decoded;
}

} // namespace

QString SecretProtector::DefaultKeyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tamrix/secret.key");
}

SecretProtector::SecretProtector(QString keyPath)
    : m_keyPath(std::move(keyPath))
{}

bool SecretProtector::IsProtected(const QString& stored)
{
    return stored.startsWith(Prefix);
}

bool SecretProtector::IsProtectedBlob(const QString& stored)
{
    return !BlobOf(stored).isEmpty();
}

SecretProtector::KeyState SecretProtector::ReadKey(QByteArray& key) const
{
    const QByteArray native = QFile::encodeName(m_keyPath);
    Descriptor fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.Get() < 0)
        return errno == ENOENT ? KeyState::Missing : KeyState::Unreadable;
    key.resize(KeyBytes + 1);
    qsizetype total = 0;
    while (total < key.size()) {
        const ssize_t n = ::read(fd.Get(), key.data() + total, static_cast<size_t>(key.size() - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return KeyState::Unreadable;
        if (n == 0)
            break;
        total += n;
    }
    if (total != KeyBytes)
        return KeyState::Unreadable;
    key.resize(KeyBytes);
    return KeyState::Present;
}

QByteArray SecretProtector::KeyForWriting() const
{
    QByteArray key;
    switch (ReadKey(key)) {
    case KeyState::Present:
        return key;
    case KeyState::Unreadable:
        Throw(EIO, QStringLiteral("无法读取密钥文件：") + m_keyPath);
    case KeyState::Missing:
        break;
    }

    // A complete key under a temporary name, then linked to its final name:
    // the link fails when another process created the key meanwhile, and
    // nobody ever reads a half-written key.
    const QString folder = QFileInfo(m_keyPath).absolutePath();
    EnsurePrivateFolder(folder);
    key.resize(KeyBytes);
    if (RAND_bytes(Bytes(key), KeyBytes) != 1)
        Throw(EIO, QStringLiteral("无法生成密钥"));
    QByteArray temporary = QFile::encodeName(m_keyPath + QStringLiteral(".XXXXXX"));
    {
        Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
        if (fd.Get() < 0)
            Throw(errno, QStringLiteral("无法创建密钥文件：") + m_keyPath);
        ::fchmod(fd.Get(), 0600);
        try {
            WriteAll(fd.Get(), key, m_keyPath);
        } catch (...) {
            ::unlink(temporary.constData());
            throw;
        }
    }
    const int linked = ::link(temporary.constData(), QFile::encodeName(m_keyPath).constData());
    const int linkError = errno;
    ::unlink(temporary.constData());
    if (linked != 0 && linkError != EEXIST)
        Throw(linkError, QStringLiteral("无法创建密钥文件：") + m_keyPath);
    if (linked != 0 && ReadKey(key) != KeyState::Present)
        Throw(EIO, QStringLiteral("无法读取密钥文件：") + m_keyPath);
    if (linked == 0)
        AppLogger::Info(QStringLiteral("SecretProtector: 已为当前用户创建设置密钥。"));
    return key;
}

QByteArray SecretProtector::Seal(const QByteArray& clear, const QByteArray& associatedData) const
{
    QByteArray key = KeyForWriting();
    QByteArray blob(1 + NonceBytes + clear.size() + TagBytes, '\0');
    blob[0] = FormatVersion;
    unsigned char* nonce = Bytes(blob) + 1;
    unsigned char* cipherText = nonce + NonceBytes;
    if (RAND_bytes(nonce, NonceBytes) != 1)
        Throw(EIO, QStringLiteral("无法生成随机数"));

    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    const bool ok =
        context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), nonce) == 1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &length, Bytes(associatedData),
                          static_cast<int>(associatedData.size())) == 1 &&
        EVP_EncryptUpdate(context.get(), cipherText, &length, Bytes(clear), static_cast<int>(clear.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), cipherText + length, &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagBytes, cipherText + clear.size()) == 1;
    key.fill('\0');
    if (!ok)
        Throw(EIO, QStringLiteral("无法加密设置中的密钥"));
    return blob;
}

SecretProtector::OpenStatus SecretProtector::Unseal(const QByteArray& blob, const QByteArray& associatedData,
                                                    QByteArray& clear) const
{
    if (blob.size() < 1 + NonceBytes + TagBytes || blob[0] != FormatVersion)
        return OpenStatus::Unreadable;
    QByteArray key;
    switch (ReadKey(key)) {
    case KeyState::Missing:
        return OpenStatus::Unreadable; // from elsewhere: its key is not here
    case KeyState::Unreadable:
        return OpenStatus::KeyUnavailable;
    case KeyState::Present:
        break;
    }

    const unsigned char* nonce = Bytes(blob) + 1;
    const unsigned char* cipherText = nonce + NonceBytes;
    const int cipherLength = static_cast<int>(blob.size()) - 1 - NonceBytes - TagBytes;
    QByteArray tag = blob.right(TagBytes);
    clear = QByteArray(cipherLength, '\0');
    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    const bool ok = context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), nonce) == 1 &&
                    EVP_DecryptUpdate(context.get(), nullptr, &length, Bytes(associatedData),
                                      static_cast<int>(associatedData.size())) == 1 &&
                    EVP_DecryptUpdate(context.get(), Bytes(clear), &length, cipherText, cipherLength) == 1 &&
                    EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagBytes, Bytes(tag)) == 1 &&
                    EVP_DecryptFinal_ex(context.get(), Bytes(clear) + length, &length) == 1;
    key.fill('\0');
    if (!ok) {
        clear.fill('\0');
        clear.clear();
        return OpenStatus::Unreadable;
    }
    return OpenStatus::Opened;
}

QString SecretProtector::Protect(const QString& plain) const
{
    return Prefix + QString::fromLatin1(Seal(plain.toUtf8(), SettingAssociatedData).toBase64());
}

SecretProtector::OpenResult SecretProtector::Open(const QString& stored) const
{
    OpenResult result;
    const QByteArray blob = BlobOf(stored);
    if (blob.isEmpty())
        return result; // an earlier version's value or a damaged one
    QByteArray clear;
    result.Status = Unseal(blob, SettingAssociatedData, clear);
    if (result.Status == OpenStatus::Opened)
        result.Text = QString::fromUtf8(clear);
    clear.fill('\0');
    return result;
}

QByteArray SecretProtector::ProtectBytes(const QByteArray& plain) const
{
    return Seal(plain, FileAssociatedData);
}

SecretProtector::OpenBytesResult SecretProtector::OpenBytes(const QByteArray& stored) const
{
    OpenBytesResult result;
    result.Status = Unseal(stored, FileAssociatedData, result.Bytes);
    return result;
}

} // namespace Ostrane::Core
