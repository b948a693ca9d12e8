#include "support/TestSupport.h"
#include "windows/saved/SavedNotificationContent.h"

#include <QDir>
#include <QFile>
#include <QTest>

using Ostrane::Windows::SavedNotificationContent;
using OpenKind = SavedNotificationContent::OpenKind;

Q_DECLARE_METATYPE(std::optional<QString>)

class tst_SavedNotificationContent : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void openTarget_data();
    void openTarget();
    void folderOf_data();
    void folderOf();
};

void tst_SavedNotificationContent::texts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<std::optional<QString>>("title");
    QTest::addColumn<QString>("titleText");
    QTest::addColumn<QString>("pathText");

    const QString saved = QStringLiteral("截图已保存");
    const QString unknown = QStringLiteral("保存路径未知");
    QTest::newRow("path, default title") << QStringLiteral("/home/u/a.png") << std::optional<QString>() << saved
                                         << QStringLiteral("/home/u/a.png");
    QTest::newRow("caller's title") << QStringLiteral("/v/clip.mp4") << std::optional(QStringLiteral("视频已保存"))
                                    << QStringLiteral("视频已保存") << QStringLiteral("/v/clip.mp4");
    QTest::newRow("blank title keeps the default")
        << QStringLiteral("/a.png") << std::optional(QStringLiteral(" ")) << saved << QStringLiteral("/a.png");
    QTest::newRow("null path") << QString() << std::optional<QString>() << saved << unknown;
    QTest::newRow("blank path") << QStringLiteral("  \t") << std::optional<QString>() << saved << unknown;
}

void tst_SavedNotificationContent::texts()
{
    QFETCH(QString, path);
    QFETCH(std::optional<QString>, title);
    QFETCH(QString, titleText);
    QFETCH(QString, pathText);
    const SavedNotificationContent content(path, title);
    QCOMPARE(content.TitleText(), titleText);
    QCOMPARE(content.PathText(), pathText);
    QVERIFY(!content.SavedPath().isNull());
    QCOMPARE(SavedNotificationContent::HintText(), QStringLiteral("点击打开所在位置 · 悬停暂停关闭"));
}

void tst_SavedNotificationContent::openTarget_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<OpenKind>("kind");
    QTest::addColumn<QString>("target");

    const QString folder = Tamrix::Test::ScratchPath(QStringLiteral("shots"));
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/a b;$(x).png");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.close();

    QTest::newRow("existing file is selected") << file << OpenKind::SelectFile << file;
    QTest::newRow("deleted file opens its folder")
        << folder + QStringLiteral("/gone.png") << OpenKind::OpenFolder << folder;
    QTest::newRow("folder gone too") << folder + QStringLiteral("/none/gone.png") << OpenKind::None << QString();
    QTest::newRow("blank path") << QString() << OpenKind::None << QString();
    QTest::newRow("bare name has no folder") << QStringLiteral("gone.png") << OpenKind::None << QString();
    QTest::newRow("a folder is not a saved file") << folder << OpenKind::OpenFolder << Tamrix::Test::ScratchPath();
}

void tst_SavedNotificationContent::openTarget()
{
    QFETCH(QString, path);
    QFETCH(OpenKind, kind);
    QFETCH(QString, target);
    const auto resolved = SavedNotificationContent(path).ResolveOpenTarget();
    QCOMPARE(resolved.Kind, kind);
    QCOMPARE(QDir::cleanPath(resolved.Path), QDir::cleanPath(target));
}

void tst_SavedNotificationContent::folderOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("nested") << QStringLiteral("/a/b/c.png") << QStringLiteral("/a/b");
    QTest::newRow("root") << QStringLiteral("/c.png") << QStringLiteral("/");
    QTest::newRow("bare") << QStringLiteral("c.png") << QString();
}

void tst_SavedNotificationContent::folderOf()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(SavedNotificationContent::FolderOf(path), folder);
}

QTEST_APPLESS_MAIN(tst_SavedNotificationContent)
#include "tst_SavedNotificationContent.moc"
